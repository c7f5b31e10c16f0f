/*
 * Drives one DB-Library process handle through its life: log-in, session settings, batches,
 * transactions and closing. ExecuteDirect sends the batches and takes its handle from
 * GetConnectionHandle, which may first replace a dead process. The shared state is handle_ and
 * transactionRunning_: the first decides whether a batch can be sent at all, the second whether a
 * lost process also means lost work. Abandon resets both and serves closing, a failed opening and
 * reconnecting alike.
 */
#include "db/drivers/dblib/dblib_connection.h"

#include "db/core/text_utils.h"
#include "db/dbc/driver_manager.h"
#include "db/drivers/dblib/dblib_database_metadata.h"
#include "db/drivers/dblib/dblib_prepared_statement.h"
#include "db/drivers/dblib/dblib_statement.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text.h"

const char* const SDBLibConnectionLost = "Connection to the server was lost";

namespace {

// The Microsoft server takes the level as words, Sybase as a digit. tiNone falls to the default
// and is sent as READ COMMITTED or 1; whether a transaction is begun for it is decided in
// StartTransactionIfNeeded.
const char* IsolationWord(TDbTransactIsolationLevel level, bool msSql) {
  switch (level) {
    case tiReadUncommitted: return msSql ? "READ UNCOMMITTED" : "0";
    case tiRepeatableRead: return msSql ? "REPEATABLE READ" : "2";
    case tiSerializable: return msSql ? "SERIALIZABLE" : "3";
    default: return msSql ? "READ COMMITTED" : "1";
  }
}

// A backslash right before a carriage return is a line continuation to the
// Microsoft server; it is doubled so that the text arrives as written.
std::string ProtectLineContinuations(const std::string& sql) {
  // For example, a line ending in one backslash before CR LF leaves here with two backslashes
  // before CR LF; a backslash elsewhere is copied once.
  std::string out;
  out.reserve(sql.size());
  for (size_t i = 0; i < sql.size(); ++i) {
    out += sql[i];
    if (sql[i] == '\\' && i + 1 < sql.size() && sql[i + 1] == '\r') out += '\\';
  }
  return out;
}

}  // namespace

TDbDBLibConnection::TDbDBLibConnection(const Ref<IDbDriver>& driver,
                                       const Ref<IDbDBLibPlainDriver>& plainDriver,
                                       const std::string& url, const std::string& hostName,
                                       int32_t port, const std::string& database,
                                       const std::string& user, const std::string& password,
                                       TStrings* info)
    : TDbAbstractConnection(driver, url, hostName, port, database, user, password, info, nullptr),
      plainDriver_(plainDriver) {
  // Any protocol other than "mssql" gets the Sybase catalogue queries.
  if (plainDriver_->GetProtocol() == "mssql")
    SetMetadata(new TDbMsSqlDatabaseMetadata(static_cast<IDbConnection*>(this), url, &Info()));
  else
    SetMetadata(new TDbSybaseDatabaseMetadata(static_cast<IDbConnection*>(this), url, &Info()));
}

TDbDBLibConnection::~TDbDBLibConnection() {
  // Normally closed by the last release; a process left open still goes.
  if (handle_) {
    dblib_records::UnregisterHandle(handle_);
    plainDriver_->dbclose(handle_);
  }
}

bool TDbDBLibConnection::IsMSSql() { return plainDriver_->GetProtocol() == "mssql"; }

std::string TDbDBLibConnection::NativeSQL(const std::string& sql) { return sql; }

// Returns quietly when nothing was collected and failedCall is null, so it doubles as the final
// check after calls that seemed to succeed. The exception is logged and passed on unchanged.
void TDbDBLibConnection::RaiseOnDBLibError(TDbLogCategory category, const std::string& logText,
                                           const char* failedCall) {
  try {
    plainDriver_->CheckError(handle_, failedCall);
  } catch (const Exception& e) {
    DriverManager->LogError(category, plainDriver_->GetProtocol(), logText, 0, e.Message());
    throw;
  }
}

// handle_ is set only once the log-in has fully succeeded. Until then the checks run against a
// null handle, and the catch block releases the local handle and the login record.
void TDbDBLibConnection::Login() {
  std::string logText = Format("CONNECT TO \"%s\"", HostName());
  TDBLibLogin login = plainDriver_->dblogin();
  if (!login) RaiseOnDBLibError(lgConnect, logText, "dblogin");
  TDBLibHandle handle = nullptr;
  try {
    TStringList& info = Info();
    if (const std::string v = info.Values("workstation"); !v.empty())
      plainDriver_->dbsetlhost(login, v.c_str());
    if (const std::string v = info.Values("appname"); !v.empty())
      plainDriver_->dbsetlapp(login, v.c_str());
    if (const std::string v = info.Values("language"); !v.empty())
      plainDriver_->dbsetlnatlang(login, v.c_str());
    // A value that is not a number counts as 60 seconds. The call takes no login record, so the
    // limit is not tied to this log-in.
    if (const std::string v = info.Values("timeout"); !v.empty())
      plainDriver_->dbsetlogintime(StrToIntDef(v, 60));
    bool secure = false;
    if (IsMSSql()) {
      // Any one of the three names with a true value is enough; a false one does not cancel
      // another.
      for (const char* name : {"NTAuth", "trusted", "secure"}) {
        const std::string v = info.Values(name);
        if (!v.empty() && TextToBoolean(v)) secure = true;
      }
    } else if (const std::string v = info.Values("codepage"); !v.empty()) {
      plainDriver_->dbsetlcharset(login, v.c_str());
    }
    if (secure) {
      plainDriver_->dbsetlsecure(login);
      logText += " USING WINDOWS AUTHENTICATION";
    } else {
      plainDriver_->dbsetluser(login, User().c_str());
      plainDriver_->dbsetlpwd(login, Password().c_str());
      logText += Format(" AS USER \"%s\"", User());
    }
    RaiseOnDBLibError(lgConnect, logText);
    handle = plainDriver_->dbopen(login, HostName().c_str());
    RaiseOnDBLibError(lgConnect, logText, handle ? nullptr : "dbopen");
  } catch (...) {
    if (handle) plainDriver_->dbclose(handle);
    plainDriver_->dbloginfree(login);
    throw;
  }
  plainDriver_->dbloginfree(login);
  handle_ = handle;
  dblib_records::RegisterHandle(handle_);
  DriverManager->LogMessage(lgConnect, plainDriver_->GetProtocol(), logText);
}

void TDbDBLibConnection::Abandon() {
  if (handle_) {
    dblib_records::UnregisterHandle(handle_);
    plainDriver_->dbclose(handle_);
    handle_ = nullptr;
  }
  transactionRunning_ = false;
  TDbAbstractConnection::Close();
}

void TDbDBLibConnection::Open() {
  if (!IsClosed()) return;
  Login();
  try {
    if (!Database().empty()) {
      const std::string logText = Format("USE %s", Database());
      if (plainDriver_->dbuse(handle_, Database().c_str()) != DBLIB_SUCCEED)
        RaiseOnDBLibError(lgConnect, logText, "dbuse");
      DriverManager->LogMessage(lgConnect, plainDriver_->GetProtocol(), logText);
    }
    const std::string limitText = "set textlimit=2147483647";
    if (plainDriver_->dbsetopt(handle_, DBLIB_TEXTLIMIT, "2147483647", -1) != DBLIB_SUCCEED)
      RaiseOnDBLibError(lgConnect, limitText, "dbsetopt");
    DriverManager->LogMessage(lgConnect, plainDriver_->GetProtocol(), limitText);
    // ExecuteDirect works here although the base class still reports the connection as closed,
    // because GetConnectionHandle looks at handle_ and not at IsClosed.
    ExecuteDirect("set textsize 2147483647 set quoted_identifier on");
    // From here on IsClosed is false, which StartTransactionIfNeeded requires. The isolation level
    // is sent first so that the transaction begins under it.
    TDbAbstractConnection::Open();
    transactionRunning_ = false;
    SendIsolationLevel();
    StartTransactionIfNeeded();
  } catch (...) {
    Abandon();
    throw;
  }
}

void TDbDBLibConnection::SendIsolationLevel() {
  ExecuteDirect(std::string("SET TRANSACTION ISOLATION LEVEL ") +
                IsolationWord(GetTransactionIsolation(), IsMSSql()));
}

void TDbDBLibConnection::StartTransaction() {
  ExecuteDirect("begin transaction");
  transactionRunning_ = true;
}

void TDbDBLibConnection::StartTransactionIfNeeded() {
  if (!IsClosed() && !GetAutoCommit() && GetTransactionIsolation() != tiNone) StartTransaction();
}

TDBLibHandle TDbDBLibConnection::GetConnectionHandle() {
  if (IsMSSql() && handle_ && plainDriver_->dbdead(handle_)) {
    // Abandon clears transactionRunning_, so its value is saved first.
    const bool workLost = transactionRunning_;
    Abandon();
    // What the dying process collected belongs to no one now.
    try {
      plainDriver_->CheckError(nullptr);
    } catch (const Exception&) {
    }
    if (workLost) throw EDbSQLException(SDBLibConnectionLost);
    Open();
  }
  if (!handle_) throw EDbSQLException(SDBLibConnectionLost);
  return handle_;
}

void TDbDBLibConnection::ExecuteDirect(const std::string& text) {
  TDBLibHandle handle = GetConnectionHandle();
  // Drops whatever an earlier batch left pending on the handle, as the process takes a new batch
  // only when the old results are done with.
  if (plainDriver_->dbcancel(handle) != DBLIB_SUCCEED) RaiseOnDBLibError(lgExecute, text, "dbcancel");
  const std::string sql = IsMSSql() ? ProtectLineContinuations(text) : text;
  if (plainDriver_->dbcmd(handle, sql.c_str()) != DBLIB_SUCCEED)
    RaiseOnDBLibError(lgExecute, sql, "dbcmd");
  if (plainDriver_->dbsqlexec(handle) != DBLIB_SUCCEED) RaiseOnDBLibError(lgExecute, sql, "dbsqlexec");
  // Every result of the batch is read and dropped.
  while (plainDriver_->dbresults(handle) == DBLIB_SUCCEED) plainDriver_->dbcanquery(handle);
  // The loop above also ends when dbresults fails, so errors met while reading the results surface
  // only in this check.
  RaiseOnDBLibError(lgExecute, sql);
  DriverManager->LogMessage(lgExecute, plainDriver_->GetProtocol(), sql);
}

void TDbDBLibConnection::SetAutoCommit(bool value) {
  if (value == GetAutoCommit()) return;
  // Turning auto-commit on keeps the work of the running transaction by committing it; turning it
  // off begins a new one below.
  if (value && !IsClosed() && transactionRunning_) {
    ExecuteDirect("commit");
    transactionRunning_ = false;
  }
  TDbAbstractConnection::SetAutoCommit(value);
  StartTransactionIfNeeded();
}

void TDbDBLibConnection::SetTransactionIsolation(TDbTransactIsolationLevel level) {
  if (level == GetTransactionIsolation()) return;
  // The running transaction is committed before the level changes, so its work is kept. A new one
  // begins under the new level unless the level is tiNone.
  if (!IsClosed() && !GetAutoCommit() && transactionRunning_) {
    ExecuteDirect("commit");
    transactionRunning_ = false;
  }
  TDbAbstractConnection::SetTransactionIsolation(level);
  if (!IsClosed()) SendIsolationLevel();
  StartTransactionIfNeeded();
}

void TDbDBLibConnection::Commit() {
  if (GetAutoCommit()) throw Exception("You cannot use COMMIT in AUTOCOMMIT mode");
  ExecuteDirect("commit");
  // Cleared before StartTransaction, so that a failure to begin leaves the connection recorded as
  // having no transaction.
  transactionRunning_ = false;
  StartTransaction();
}

void TDbDBLibConnection::Rollback() {
  if (GetAutoCommit()) throw Exception("You cannot use ROLLBACK in AUTOCOMMIT mode");
  ExecuteDirect("rollback");
  transactionRunning_ = false;
  StartTransaction();
}

void TDbDBLibConnection::Close() {
  if (IsClosed()) return;
  try {
    // A dead process is not asked to roll back: ExecuteDirect would go through
    // GetConnectionHandle, which on "mssql" would log in again or raise. The @@trancount test
    // avoids a rollback with no transaction to end.
    if (handle_ && !plainDriver_->dbdead(handle_)) ExecuteDirect("if @@trancount > 0 rollback");
  } catch (...) {
    Abandon();
    throw;
  }
  const std::string logText = Format("CLOSE CONNECTION TO \"%s\" DATABASE \"%s\"", HostName(), Database());
  Abandon();
  DriverManager->LogMessage(lgDisconnect, plainDriver_->GetProtocol(), logText);
}

void TDbDBLibConnection::SetCatalog(const std::string& name) {
  if (name.empty() || IsClosed()) return;
  const std::string logText = Format("SET CATALOG %s", name);
  if (plainDriver_->dbuse(GetConnectionHandle(), name.c_str()) != DBLIB_SUCCEED)
    RaiseOnDBLibError(lgOther, logText, "dbuse");
  DriverManager->LogMessage(lgOther, plainDriver_->GetProtocol(), logText);
}

std::string TDbDBLibConnection::GetCatalog() {
  // Uses handle_ directly, so asking for the name does not set off a new log-in.
  if (IsClosed() || !handle_) return std::string();
  const std::string name = plainDriver_->dbname(handle_);
  RaiseOnDBLibError(lgOther, "GETCATALOG");
  return name;
}

Ref<IDbStatement> TDbDBLibConnection::CreateRegularStatement(TStrings* info) {
  if (IsClosed()) Open();
  return Ref<IDbStatement>(new TDbDBLibStatement(Ref<IDbConnection>(this), info));
}

Ref<IDbPreparedStatement> TDbDBLibConnection::CreatePreparedStatement(const std::string& sql,
                                                                      TStrings* info) {
  if (IsClosed()) Open();
  return Ref<IDbPreparedStatement>(
      new TDbDBLibPreparedStatementEmulated(Ref<IDbConnection>(this), sql, info));
}

Ref<IDbCallableStatement> TDbDBLibConnection::CreateCallableStatement(const std::string& sql,
                                                                      TStrings* info) {
  if (IsClosed()) Open();
  return Ref<IDbCallableStatement>(
      new TDbDBLibCallableStatement(Ref<IDbConnection>(this), sql, info));
}
