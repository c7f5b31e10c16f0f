/*
 * Keeps one engine handle and at most one explicit transaction on it, and creates the statements
 * that work through it. transactionOpen_ records whether a BEGIN is in force; StartTransaction and
 * EndTransaction keep it in step with the engine, and the public calls go through them. After a
 * commit or rollback the next transaction begins at once if the mode asks for one. Open must
 * succeed before SQL can run, and the statement factories call it when needed.
 */
#include "db/drivers/sqlite/sqlite_connection.h"

#include <cstdlib>

#include "db/core/messages.h"
#include "db/dbc/driver_manager.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/sqlite/sqlite_database_metadata.h"
#include "db/drivers/sqlite/sqlite_prepared_statement.h"
#include "db/drivers/sqlite/sqlite_statement.h"
#include "db/drivers/sqlite/sqlite_utils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/string_list.h"

namespace {

// How long a statement waits for another connection's lock on the file.
constexpr int kBusyTimeoutMilliseconds = 10000;

}  // namespace

TDbSQLiteConnection::TDbSQLiteConnection(const Ref<IDbDriver>& driver, const std::string& url,
                                         const Ref<IDbSQLitePlainDriver>& plainDriver,
                                         const std::string& hostName, int32_t port,
                                         const std::string& database, const std::string& user,
                                         const std::string& password, TStrings* info)
    : TDbAbstractConnection(driver, url, hostName, port, database, user, password, info, nullptr),
      plainDriver_(plainDriver) {
  SetMetadata(new TDbSQLiteDatabaseMetadata(static_cast<IDbConnection*>(this), url, &Info()));
  // The base version is called directly because there is no handle yet, so no transaction to end
  // or begin.
  TDbAbstractConnection::SetTransactionIsolation(tiNone);
}

TDbSQLiteConnection::~TDbSQLiteConnection() {
  // Normally closed by the last release; a handle left open is still closed.
  if (handle_) plainDriver_->sqlite_close(handle_);
}

Ref<IDbSQLitePlainDriver> TDbSQLiteConnection::GetPlainDriver() { return plainDriver_; }

TSQLiteHandle TDbSQLiteConnection::GetConnectionHandle() {
  if (!handle_) throw EDbSQLException(SConnectionIsNotOpened);
  return handle_;
}

// Only auto-commit without an isolation level runs with no explicit transaction. Any other level,
// or auto-commit switched off, needs one.
bool TDbSQLiteConnection::TransactionRuns() {
  return GetTransactionIsolation() != tiNone || !GetAutoCommit();
}

// Needs an open handle, which the callers check. The statement is logged as done only after the
// error check has passed.
void TDbSQLiteConnection::Run(const char* sql, TDbLogCategory category) {
  char* errorText = nullptr;
  const int code = plainDriver_->sqlite_exec(handle_, sql, nullptr, nullptr, &errorText);
  CheckSQLiteError(plainDriver_.Get(), code, errorText, sql, category);
  DriverManager->LogMessage(category, plainDriver_->GetProtocol(), sql);
}

void TDbSQLiteConnection::StartTransaction() {
  if (!handle_ || !TransactionRuns() || transactionOpen_) return;
  Run("BEGIN TRANSACTION", lgTransaction);
  // Set after Run, so a BEGIN that throws leaves the flag false.
  transactionOpen_ = true;
}

void TDbSQLiteConnection::EndTransaction(const char* sql) {
  if (!handle_ || !transactionOpen_) return;
  // Cleared before Run: whether the statement succeeds or the rollback below follows, this
  // transaction counts as over, and a later StartTransaction can begin another.
  transactionOpen_ = false;
  try {
    Run(sql, lgTransaction);
  } catch (...) {
    // A failed COMMIT leaves the engine's transaction open: it is rolled
    // back, so the connection does not go on inside it unknowingly.
    char* ignored = nullptr;
    plainDriver_->sqlite_exec(handle_, "ROLLBACK TRANSACTION", nullptr, nullptr, &ignored);
    if (ignored) plainDriver_->sqlite_freemem(ignored);
    throw;
  }
}

void TDbSQLiteConnection::Open() {
  if (!IsClosed()) return;
  const std::string logText = Format("CONNECT TO \"%s\" AS USER \"%s\"", Database(), User());
  char* errorText = nullptr;
  // File names, as every text of the engine, are UTF-8.
  TSQLiteHandle handle =
      plainDriver_->sqlite_open(SQLiteSqlText(Database()).c_str(), 0, &errorText);
  // Without a handle there is no result code, so 1 is passed to report the failure.
  if (!handle) CheckSQLiteError(plainDriver_.Get(), 1, errorText, logText, lgConnect);
  // The engine may hand back a text even with a valid handle, and it has to be freed.
  if (errorText) plainDriver_->sqlite_freemem(errorText);
  // Run and StartTransaction work on handle_, so it is set before the setup statements.
  handle_ = handle;
  DriverManager->LogMessage(lgConnect, plainDriver_->GetProtocol(), logText);
  try {
    plainDriver_->sqlite_busy_timeout(handle_, kBusyTimeoutMilliseconds);
    // With this setting the engine adds the columns' declared types to the column names it
    // delivers with a row.
    Run("PRAGMA show_datatypes = ON", lgExecute);
    transactionOpen_ = false;
    StartTransaction();
  } catch (...) {
    plainDriver_->sqlite_close(handle_);
    handle_ = nullptr;
    transactionOpen_ = false;
    throw;
  }
  // The base is told last, so a setup that fails above never marks the connection as open.
  TDbAbstractConnection::Open();
}

void TDbSQLiteConnection::Close() {
  if (!IsClosed() && handle_) {
    // Work done in auto-commit mode is kept; an uncommitted transaction of
    // a caller who commits himself goes.
    try {
      EndTransaction(GetAutoCommit() ? "COMMIT TRANSACTION" : "ROLLBACK TRANSACTION");
    } catch (...) {
      // A failed commit still closes the handle and the base before the error goes on, so the
      // caller is not left with a half-open connection.
      plainDriver_->sqlite_close(handle_);
      handle_ = nullptr;
      TDbAbstractConnection::Close();
      throw;
    }
    plainDriver_->sqlite_close(handle_);
    handle_ = nullptr;
    DriverManager->LogMessage(lgDisconnect, plainDriver_->GetProtocol(),
                              Format("DISCONNECT FROM \"%s\"", Database()));
  }
  TDbAbstractConnection::Close();
}

void TDbSQLiteConnection::Commit() {
  // A commit that cannot commit says so.
  if (IsClosed() || !handle_) throw EDbSQLException(SConnectionIsNotOpened);
  // Without an explicit transaction there is nothing left to commit, so this is no error.
  if (!transactionOpen_) return;
  EndTransaction("COMMIT TRANSACTION");
  StartTransaction();
}

void TDbSQLiteConnection::Rollback() {
  if (IsClosed() || !transactionOpen_) return;
  EndTransaction("ROLLBACK TRANSACTION");
  StartTransaction();
}

// Compares the engine's schema number with the one seen by the previous call and remembers the new
// one. With 7 remembered, reading 7 gives false; reading 8 gives true once, and false after that.
// If no number can be read, version stays -1 and the answer is true, so the caller looks again.
bool TDbSQLiteConnection::SchemaChangedSinceLastLook() {
  TSQLiteHandle handle = GetConnectionHandle();
  TSQLiteMachine vm = nullptr;
  char* errorText = nullptr;
  const char* sql = "PRAGMA schema_version";
  int code = plainDriver_->sqlite_compile(handle, sql, nullptr, &vm, &errorText);
  CheckSQLiteError(plainDriver_.Get(), code, errorText, sql, lgOther);
  int columnCount = 0;
  const char** values = nullptr;
  const char** names = nullptr;
  long long version = -1;
  // The row's values belong to the statement, so the number is taken before finalize. A failed
  // step is not checked here, as finalize reports its error.
  if (plainDriver_->sqlite_step(vm, &columnCount, &values, &names) == SQLITE_28_ROW &&
      columnCount > 0 && values && values[0])
    version = std::atoll(values[0]);
  errorText = nullptr;
  code = plainDriver_->sqlite_finalize(vm, &errorText);
  CheckSQLiteError(plainDriver_.Get(), code, errorText, sql, lgOther);
  const bool changed = version < 0 || version != schemaVersion_;
  schemaVersion_ = version;
  return changed;
}

void TDbSQLiteConnection::CommitIfAutoCommit() {
  if (GetAutoCommit() && transactionOpen_) Commit();
}

void TDbSQLiteConnection::SetAutoCommit(bool value) {
  if (value == GetAutoCommit()) return;
  // Set first, because TransactionRuns below must see the new mode.
  TDbAbstractConnection::SetAutoCommit(value);
  if (IsClosed()) return;
  // Switching auto-commit on commits the work so far, as the statements
  // would have.
  if (value) {
    // Without an isolation level no transaction may follow in auto-commit mode, so the open one is
    // just ended. With a level, Commit also begins the next.
    if (GetTransactionIsolation() == tiNone) {
      EndTransaction("COMMIT TRANSACTION");
    } else {
      Commit();
    }
  } else {
    // Does nothing if an isolation level already keeps a transaction open.
    StartTransaction();
  }
}

void TDbSQLiteConnection::SetTransactionIsolation(TDbTransactIsolationLevel level) {
  // Uncommitted work is rolled back and not carried over to the new level. This has to come before
  // the level changes, and the new start after it, as the level decides whether a transaction runs
  // at all.
  if (!IsClosed()) EndTransaction("ROLLBACK TRANSACTION");
  TDbAbstractConnection::SetTransactionIsolation(level);
  if (!IsClosed()) StartTransaction();
}

// The name is only remembered for GetCatalog; nothing is sent to the engine.
void TDbSQLiteConnection::SetCatalog(const std::string& name) { catalog_ = name; }

std::string TDbSQLiteConnection::GetCatalog() { return catalog_; }

Ref<IDbStatement> TDbSQLiteConnection::CreateRegularStatement(TStrings* info) {
  if (IsClosed()) Open();
  return Ref<IDbStatement>(new TDbSQLiteStatement(Ref<IDbConnection>(this), info));
}

Ref<IDbPreparedStatement> TDbSQLiteConnection::CreatePreparedStatement(const std::string& sql,
                                                                       TStrings* info) {
  if (IsClosed()) Open();
  return Ref<IDbPreparedStatement>(
      new TDbSQLitePreparedStatement(Ref<IDbConnection>(this), sql, info));
}
