// Base connection behaviour: settings kept across open and close, factories
// refused until a driver provides them, closing before destruction.

#include "db/dbc/abstract_connection.h"

#include "db/core/messages.h"
#include "db/dbc/dbc_utils.h"
#include "db/dbc/sql_exception.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text.h"

namespace {
// Holds a connection's settings and its open flag, and supplies the defaults that a driver's
// connection class overrides. The public statement factories forward to three Create methods,
// which raise the unsupported-operation error until they are overridden, as Commit and Rollback
// do. Ending a transaction runs from EndOwnTransaction through EndUnitOfWrites to the virtual
// Commit or Rollback, and then turns auto-commit back on. The savepoint methods send plain SQL
// through CreateStatement, so they work only once CreateRegularStatement is overridden.
[[noreturn]] void RaiseUnsupported() { throw EDbSQLException(SUnsupportedOperation); }
}  // namespace

TDbAbstractConnection::TDbAbstractConnection(const Ref<IDbDriver>& driver, const std::string&,
                                             const std::string& hostName, int32_t port,
                                             const std::string& database, const std::string& user,
                                             const std::string& password, TStrings* info,
                                             TObject* metadata)
    : driver_(driver),
      hostName_(hostName),
      port_(port),
      database_(database),
      info_(std::make_unique<TStringList>()),
      metadata_(metadata) {
  // The settings are copied first because the two lookups below read from info_. A non-empty user
  // or password argument wins over the "username" or "password" setting.
  if (info) info_->AddStrings(info);
  user_ = user.empty() ? info_->Values("username") : user;
  password_ = password.empty() ? info_->Values("password") : password;
}

TDbAbstractConnection::~TDbAbstractConnection() = default;

// Takes over the object passed in and frees the one held before.
void TDbAbstractConnection::SetMetadata(TObject* metadata) { metadata_.reset(metadata); }

int TDbAbstractConnection::Release() {
  // The last reference is going: close through the driver's Close while the
  // whole object still exists. References taken meanwhile keep the count
  // above 0, so the object is not destroyed inside.
  if (RefCount() == 1 && !releasing_ && !closed_) {
    // Close may take and drop references to this object, bringing the count back to 1 and calling
    // Release again. The flag stops that nested call from starting a second Close.
    releasing_ = true;
    try {
      Close();
    } catch (...) {
      // A failed disconnect must not keep the object alive.
    }
  }
  return TInterfacedObject::Release();
}

Ref<IDbStatement> TDbAbstractConnection::CreateStatement() {
  return CreateRegularStatement(nullptr);
}

Ref<IDbPreparedStatement> TDbAbstractConnection::PrepareStatement(const std::string& sql) {
  return CreatePreparedStatement(sql, nullptr);
}

Ref<IDbCallableStatement> TDbAbstractConnection::PrepareCall(const std::string& sql) {
  return CreateCallableStatement(sql, nullptr);
}

Ref<IDbStatement> TDbAbstractConnection::CreateStatementWithParams(TStrings* info) {
  return CreateRegularStatement(info);
}

Ref<IDbPreparedStatement> TDbAbstractConnection::PrepareStatementWithParams(const std::string& sql,
                                                                            TStrings* info) {
  return CreatePreparedStatement(sql, info);
}

Ref<IDbCallableStatement> TDbAbstractConnection::PrepareCallWithParams(const std::string& sql,
                                                                       TStrings* info) {
  return CreateCallableStatement(sql, info);
}

// RaiseUnsupported is marked noreturn, which is why these factories need no return statement.
Ref<IDbStatement> TDbAbstractConnection::CreateRegularStatement(TStrings*) { RaiseUnsupported(); }

Ref<IDbPreparedStatement> TDbAbstractConnection::CreatePreparedStatement(const std::string&,
                                                                         TStrings*) {
  RaiseUnsupported();
}

Ref<IDbCallableStatement> TDbAbstractConnection::CreateCallableStatement(const std::string&,
                                                                         TStrings*) {
  RaiseUnsupported();
}

Ref<IInterface> TDbAbstractConnection::CreateNotification(const std::string&) {
  RaiseUnsupported();
}

Ref<IDbSequence> TDbAbstractConnection::CreateSequence(const std::string&, int32_t) {
  RaiseUnsupported();
}

std::string TDbAbstractConnection::NativeSQL(const std::string& sql) { return sql; }

void TDbAbstractConnection::SetAutoCommit(bool value) { autoCommit_ = value; }

bool TDbAbstractConnection::GetAutoCommit() { return autoCommit_; }

void TDbAbstractConnection::Commit() { RaiseUnsupported(); }

void TDbAbstractConnection::Rollback() { RaiseUnsupported(); }

// Only the flag changes here. Clearing it is also what makes the last Release call Close.
void TDbAbstractConnection::Open() { closed_ = false; }

void TDbAbstractConnection::Close() { closed_ = true; }

bool TDbAbstractConnection::IsClosed() { return closed_; }

Ref<IDbDriver> TDbAbstractConnection::GetDriver() { return driver_; }

Ref<IDbDatabaseMetadata> TDbAbstractConnection::GetMetadata() {
  // The cast gives null when no metadata object is held or when it doesn't implement
  // IDbDatabaseMetadata, and the returned reference is then empty.
  return Ref<IDbDatabaseMetadata>(dynamic_cast<IDbDatabaseMetadata*>(metadata_.get()));
}

TStrings* TDbAbstractConnection::GetParameters() { return info_.get(); }

void TDbAbstractConnection::SetReadOnly(bool value) { readOnly_ = value; }

bool TDbAbstractConnection::IsReadOnly() { return readOnly_; }

// The base ignores the catalog, and GetCatalog returns empty text whatever was set.
void TDbAbstractConnection::SetCatalog(const std::string&) {}

std::string TDbAbstractConnection::GetCatalog() { return std::string(); }

void TDbAbstractConnection::SetTransactionIsolation(TDbTransactIsolationLevel level) {
  transactIsolationLevel_ = level;
}

TDbTransactIsolationLevel TDbAbstractConnection::GetTransactionIsolation() {
  return transactIsolationLevel_;
}

EDbSQLWarning* TDbAbstractConnection::GetWarnings() { return nullptr; }

void TDbAbstractConnection::ClearWarnings() {}

Ref<IDbTokenizer> TDbAbstractConnection::GetTokenizer() {
  // The tokenizer depends on the client code page, since GetTextRules derives its Utf8 flag from
  // it. Without a driver the result is an empty reference.
  return driver_ ? driver_->GetTokenizerFor(GetTextRules()) : Ref<IDbTokenizer>();
}

std::string TDbAbstractConnection::GetClientCodePage() {
  // The driver decides the code page when there is one; otherwise the "codepage" setting is used
  // with surrounding blanks removed.
  return driver_ ? driver_->GetClientCodePage(info_.get()) : Trim(info_->Values("codepage"));
}

TDbTextRules TDbAbstractConnection::GetTextRules() {
  TDbTextRules rules;
  rules.Utf8 = IsUtf8CodePage(GetClientCodePage());
  return rules;
}

// Judged by the auto-commit mode alone: with auto-commit off this is true even before any
// statement has run.
bool TDbAbstractConnection::InTransaction() { return !GetAutoCommit(); }

// The base starts no transaction and reports that with false.
bool TDbAbstractConnection::BeginOwnTransaction() { return false; }

// Calls `end` once with the wanted outcome. If a commit throws, `end` is called again with false
// to roll back, and an error from that second call is swallowed so that the caller sees the
// commit's own failure. A failed rollback isn't retried.
void TDbAbstractConnection::EndUnitOfWrites(bool commit,
                                            const std::function<void(bool commit)>& end) {
  try {
    end(commit);
  } catch (...) {
    // A commit that failed leaves nothing of the unit behind.
    if (commit) {
      try {
        end(false);
      } catch (...) {
      }
    }
    // Rethrows the first exception; the one caught in the inner block is already finished with by
    // this point.
    throw;
  }
}

void TDbAbstractConnection::EndOwnTransaction(bool commit) {
  try {
    // When Commit fails, the order is Commit, Rollback, SetAutoCommit(true), and then the Commit
    // error leaves this method.
    EndUnitOfWrites(commit, [this](bool end) {
      if (end)
        Commit();
      else
        Rollback();
    });
  } catch (...) {
    // Auto-commit is on again before the failure passes on.
    try {
      // An error here is dropped so that it can't replace the failure being passed on.
      SetAutoCommit(true);
    } catch (...) {
    }
    throw;
  }
  // Reached only after Commit or Rollback has succeeded. An exception from this call reaches the
  // caller although the transaction has already ended.
  SetAutoCommit(true);
}

// A derived class that returns true can keep the three methods below if its database accepts these
// statements as spelled; otherwise it has to override them too.
bool TDbAbstractConnection::SupportsSavepoints() { return false; }

void TDbAbstractConnection::SetSavepoint(const std::string& name) {
  // The name is placed in the statement unquoted, so it has to be a valid identifier as it stands,
  // and the same spelling must be used to roll back or release.
  CreateStatement()->ExecuteUpdate("SAVEPOINT " + name);
}

void TDbAbstractConnection::RollbackToSavepoint(const std::string& name) {
  CreateStatement()->ExecuteUpdate("ROLLBACK TO SAVEPOINT " + name);
}

void TDbAbstractConnection::ReleaseSavepoint(const std::string& name) {
  CreateStatement()->ExecuteUpdate("RELEASE SAVEPOINT " + name);
}
