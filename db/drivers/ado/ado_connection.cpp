// The ADO connection: opening, the transaction rules, catalog switching.

#include "db/drivers/ado/ado_connection.h"

#include <exception>

#include "db/core/messages.h"
#include "db/dbc/driver_manager.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/ado/ado_database_metadata.h"
#include "db/drivers/ado/ado_prepared_statement.h"
#include "db/drivers/ado/ado_statement.h"
#include "db/drivers/ado/ado_utils.h"
#include "db/drivers/kit/session_settings.h"
#include "platform/ado/ado_connection.h"
#include "platform/ado/ado_recordset.h"
#include "platform/rtl/format.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text.h"

// Runs one ADO connection and keeps track of the transaction begun on it in transactionPending_.
// While auto-commit is off, EnsureTransaction starts a transaction after opening and again after a
// commit, a rollback or a change of isolation level, so the program's statements run inside one.
// ADO errors in the opening, transaction and execution calls are logged where a log line exists
// and raised again through RaiseAdoError. The quoting rules of the session are asked once, kept in
// sessionRules_ and dropped when a statement may have changed them.
int32_t AdoIsolationLevel(TDbTransactIsolationLevel level) {
  switch (level) {
    case tiReadUncommitted: return adXactReadUncommitted;
    case tiReadCommitted: return adXactReadCommitted;
    case tiRepeatableRead: return adXactRepeatableRead;
    case tiSerializable: return adXactSerializable;
    // A level without a case of its own, tiNone among them, ends here.
    default: return adXactChaos;
  }
}

TDbAdoConnection::TDbAdoConnection(const Ref<IDbDriver>& driver, const std::string& url,
                                   const Ref<IDbPlainDriver>& plainDriver,
                                   const std::string& hostName, int32_t port,
                                   const std::string& database, const std::string& user,
                                   const std::string& password, TStrings* info)
    : TDbAbstractConnection(driver, url, hostName, port, database, user, password, info, nullptr),
      ado_(std::make_shared<TAdoConnection>()),
      plainDriver_(plainDriver) {
  // Nothing connects yet: the first Open does, or the first call that opens on demand.
  SetMetadata(new TDbAdoDatabaseMetadata(static_cast<IDbConnection*>(this), url, &Info()));
}

TDbAdoConnection::~TDbAdoConnection() = default;

void TDbAdoConnection::Open() {
  if (!IsClosed()) return;
  const std::string log = Format("CONNECT TO \"%s\" AS USER \"%s\"", Database(), User());
  try {
    // ADO takes the mode only while the connection is closed, so it is set before Open.
    ado_->SetMode(IsReadOnly() ? adModeRead : adModeUnknown);
    ado_->Open(Database(), User(), Password(), -1);
    // Applies to the recordsets opened from here on; a client-side cursor holds its rows in memory
    // and knows how many there are.
    ado_->SetCursorLocation(adUseClient);
    DriverManager->LogMessage(lgConnect, plainDriver_->GetProtocol(), log);
  } catch (const EComError& e) {
    DriverManager->LogError(lgConnect, plainDriver_->GetProtocol(), log, 0, e.Message());
    RaiseAdoError(e);
  }
  // The base class has to count the connection as open first, because EnsureTransaction does
  // nothing on a closed one. The pending flag and the session's rules may stem from an earlier
  // session and start afresh.
  TDbAbstractConnection::Open();
  transactionPending_ = false;
  sessionRules_.reset();
  try {
    // Set before the first transaction begins: ADO applies a new level only from the next
    // BeginTrans on.
    ado_->SetIsolationLevel(AdoIsolationLevel(GetTransactionIsolation()));
  } catch (const EComError& e) {
    RaiseAdoError(e);
  }
  EnsureTransaction();
}

void TDbAdoConnection::OpenTransaction() {
  try {
    ado_->BeginTrans();
    // Set only once BeginTrans has succeeded; after a failure no later call tries to end a
    // transaction that never began.
    transactionPending_ = true;
    DriverManager->LogMessage(lgExecute, plainDriver_->GetProtocol(), "BEGIN TRANSACTION");
  } catch (const EComError& e) {
    DriverManager->LogError(lgExecute, plainDriver_->GetProtocol(), "BEGIN TRANSACTION", 0,
                            e.Message());
    RaiseAdoError(e);
  }
}

void TDbAdoConnection::EnsureTransaction() {
  // At every level, tiNone too (the data source's own level): a rollback
  // the program asks for undoes what it wrote since auto-commit went off.
  if (!IsClosed() && !GetAutoCommit() && !transactionPending_) OpenTransaction();
}

void TDbAdoConnection::EndTransaction(bool commit) {
  const char* text = commit ? "COMMIT" : "ROLLBACK";
  try {
    if (commit)
      ado_->CommitTrans();
    else
      ado_->RollbackTrans();
    transactionPending_ = false;
    DriverManager->LogMessage(lgExecute, plainDriver_->GetProtocol(), text);
  } catch (const EComError& e) {
    DriverManager->LogError(lgExecute, plainDriver_->GetProtocol(), text, 0, e.Message());
    // A failed commit may or may not leave the transaction open, so ADO is asked.
    // EndOwnTransaction relies on this answer to decide whether a rollback is still due.
    transactionPending_ = ado_->InTransaction();
    RaiseAdoError(e);
  }
}

void TDbAdoConnection::SetAutoCommit(bool value) {
  if (value == GetAutoCommit()) return;
  // Turning auto-commit on commits what is pending. If that fails, the error leaves before the
  // next line and auto-commit stays off. EnsureTransaction below then acts only when auto-commit
  // was turned off.
  if (!IsClosed() && value && transactionPending_) EndTransaction(true);
  TDbAbstractConnection::SetAutoCommit(value);
  EnsureTransaction();
}

void TDbAdoConnection::Commit() {
  // A closed connection has nothing it could commit: that is no success.
  if (IsClosed() || ado_->State() != adStateOpen)
    throw EDbSQLException(SConnectionIsNotOpened);
  // Only a transaction this connection began is ended; with auto-commit on
  // every statement was committed on its own.
  if (!transactionPending_) return;
  EndTransaction(true);
  // With auto-commit off the next transaction begins at once, so the statements that follow can be
  // rolled back again.
  EnsureTransaction();
}

void TDbAdoConnection::Rollback() {
  // Unlike Commit, a closed connection is no error here: nothing is left to undo.
  if (IsClosed() || !transactionPending_) return;
  EndTransaction(false);
  EnsureTransaction();
}

void TDbAdoConnection::SetTransactionIsolation(TDbTransactIsolationLevel level) {
  if (level == GetTransactionIsolation()) return;
  // The running transaction keeps its old level, so it is committed and a new one begins under the
  // new level. On a closed connection the level is only stored, and Open applies it.
  if (!IsClosed() && transactionPending_) EndTransaction(true);
  TDbAbstractConnection::SetTransactionIsolation(level);
  if (!IsClosed()) {
    try {
      ado_->SetIsolationLevel(AdoIsolationLevel(level));
    } catch (const EComError& e) {
      RaiseAdoError(e);
    }
  }
  EnsureTransaction();
}

void TDbAdoConnection::Close() {
  if (IsClosed()) return;
  // Auto-commit goes on, which commits a pending transaction. When that
  // fails (the server may have gone), the connection closes all the same
  // (the data source's Close rolls back what is left) and the failure is
  // raised once, afterwards: the next Close has nothing to do, and Open
  // connects anew.
  std::exception_ptr failure;
  try {
    SetAutoCommit(true);
  } catch (...) {
    failure = std::current_exception();
    // The base class only stores the value, without trying the failed commit again; the next Open
    // then starts with auto-commit on.
    TDbAbstractConnection::SetAutoCommit(true);
  }
  transactionPending_ = false;
  const std::string log = Format("CLOSE CONNECTION TO \"%s\"", Database());
  try {
    // ADO may have closed the connection already, after a lost server for example.
    if (ado_->State() == adStateOpen) ado_->Close();
    DriverManager->LogMessage(lgExecute, plainDriver_->GetProtocol(), log);
  } catch (const EComError& e) {
    DriverManager->LogError(lgExecute, plainDriver_->GetProtocol(), log, 0, e.Message());
    // The first failure is the one reported. RaiseAdoError always throws, so its exception is
    // caught here to be kept until the closing is done.
    if (!failure) {
      try {
        RaiseAdoError(e);
      } catch (...) {
        failure = std::current_exception();
      }
    }
  }
  // The connection counts as closed before the failure goes out, so a caller that catches it can
  // call Open again.
  TDbAbstractConnection::Close();
  if (failure) std::rethrow_exception(failure);
}

bool TDbAdoConnection::BeginOwnTransaction() {
  // Opened when closed, as the statements are.
  if (IsClosed()) Open();
  // A failure to begin raises an error, so the true returned below means that a transaction was
  // started.
  OpenTransaction();
  return true;
}

void TDbAdoConnection::EndOwnTransaction(bool commit) {
  if (!transactionPending_) return;
  // The action may run twice, for a failed commit and then for a rollback. If ADO reported no
  // transaction after the failed commit, the rollback is skipped; otherwise it is carried out.
  EndUnitOfWrites(commit, [this](bool end) {
    if (!end && !transactionPending_) return;  // the failed commit ended it
    EndTransaction(end);
  });
}

// The answer comes from the product name, which only an open connection can tell; an engine not
// listed answers false.
bool TDbAdoConnection::SupportsSavepoints() {
  if (IsClosed()) return false;
  const std::string name = UpperCase(ado_->DbmsName());
  for (const char* engine : {"MARIADB", "MYSQL", "POSTGRES", "SQLITE", "FIREBIRD"})
    if (name.find(engine) != std::string::npos) return true;
  return false;
}

void TDbAdoConnection::SetCatalog(const std::string& name) {
  // On a closed connection the name is not kept for a later Open.
  if (IsClosed()) return;
  const std::string log = Format("SET CATALOG %s", name);
  try {
    ado_->SetDefaultDatabase(name);
    DriverManager->LogMessage(lgExecute, plainDriver_->GetProtocol(), log);
  } catch (const EComError& e) {
    DriverManager->LogError(lgExecute, plainDriver_->GetProtocol(), log, 0, e.Message());
    RaiseAdoError(e);
  }
}

std::string TDbAdoConnection::GetCatalog() {
  try {
    return ado_->DefaultDatabase();
  } catch (const EComError& e) {
    RaiseAdoError(e);
  }
}

// Starts from the base class's rules and replaces just the three that a session can change. The
// server is asked at the first call and again after TextRan has dropped the answer; a closed
// connection gets the base rules.
TDbTextRules TDbAdoConnection::GetTextRules() {
  TDbTextRules rules = TDbAbstractConnection::GetTextRules();
  if (IsClosed() || ado_->State() != adStateOpen) return rules;
  if (!sessionRules_) sessionRules_ = ReadSessionRules();
  rules.Strings = sessionRules_->Strings;
  rules.DoubleQuotes = sessionRules_->DoubleQuotes;
  rules.PostgreSQLStrings = sessionRules_->PostgreSQLStrings;
  return rules;
}

TDbTextRules TDbAdoConnection::ReadSessionRules() {
  TDbTextRules rules;
  // Asked apart from the program's statements (not logged); a source that
  // cannot answer keeps the dialect's rules.
  auto ask = [this](const char* sql, std::string& value) {
    // The value counts only when true is returned. An error, a closed recordset and an empty
    // answer all give false, and the caller then leaves its rule as it was.
    try {
      int64_t affected = 0;
      std::shared_ptr<TAdoRecordset> rows = ado_->Execute(sql, affected, adCmdText);
      if (!rows || rows->State() == adStateClosed || rows->EOF_()) return false;
      value = rows->Fields().Item(0).Value().AsString();
      rows->Close();
      return true;
    } catch (const EComError&) {
      return false;
    }
  };
  const std::string source = UpperCase(ado_->DbmsName());
  std::string value;
  if (source.find("MARIADB") != std::string::npos || source.find("MYSQL") != std::string::npos) {
    if (ask("SELECT @@SESSION.sql_mode", value)) {
      // For "ANSI_QUOTES" alone the backslash still escapes and double quotes enclose a name. With
      // NO_BACKSLASH_ESCAPES added, a backslash is an ordinary character.
      const bool backslashes = !SqlModeHas(value, "NO_BACKSLASH_ESCAPES");
      const bool ansiQuotes = SqlModeHas(value, "ANSI_QUOTES");
      rules.Strings = backslashes ? srBackslash : srStandard;
      rules.DoubleQuotes = ansiQuotes ? dqName : dqString;
    }
  } else if (source.find("POSTGRES") != std::string::npos) {
    // Holds for the engine whatever the server answers; only the meaning of a backslash depends on
    // the setting, and only "off" makes it an escape.
    rules.PostgreSQLStrings = true;
    if (ask("SHOW standard_conforming_strings", value))
      rules.Strings = LowerCase(Trim(value)) == "off" ? srBackslash : srStandard;
  }
  return rules;
}

// The rules are dropped, not read again here: the next GetTextRules asks the server. With nothing
// kept yet the text need not be examined.
void TDbAdoConnection::TextRan(const std::string& sql) {
  if (sessionRules_ &&
      (MayChangeSessionSetting(sql, "sql_mode") ||
       MayChangeSessionSetting(sql, "standard_conforming_strings")))
    sessionRules_.reset();
}

void TDbAdoConnection::ExecuteDirect(const std::string& sql) {
  if (IsClosed()) Open();
  try {
    int64_t affected = 0;
    ado_->Execute(sql, affected, adExecuteNoRecords);
    // Reached only when the statement succeeded, so a failed one leaves the kept rules in place.
    TextRan(sql);
    DriverManager->LogMessage(lgExecute, plainDriver_->GetProtocol(), sql);
  } catch (const EComError& e) {
    DriverManager->LogError(lgExecute, plainDriver_->GetProtocol(), sql, 0, e.Message());
    RaiseAdoError(e);
  }
}

Ref<IDbStatement> TDbAdoConnection::CreateRegularStatement(TStrings* info) {
  // Opened on demand, as in the two methods below, so a program may create statements without
  // calling Open first.
  if (IsClosed()) Open();
  return Ref<IDbStatement>(
      new TDbAdoStatement(plainDriver_, "", info, Ref<IDbConnection>(this)));
}

Ref<IDbPreparedStatement> TDbAdoConnection::CreatePreparedStatement(const std::string& sql,
                                                                    TStrings* info) {
  if (IsClosed()) Open();
  return Ref<IDbPreparedStatement>(
      new TDbAdoPreparedStatement(plainDriver_, sql, info, Ref<IDbConnection>(this)));
}

Ref<IDbCallableStatement> TDbAdoConnection::CreateCallableStatement(const std::string& sql,
                                                                    TStrings* info) {
  if (IsClosed()) Open();
  return Ref<IDbCallableStatement>(
      new TDbAdoCallableStatement(plainDriver_, sql, info, Ref<IDbConnection>(this)));
}
