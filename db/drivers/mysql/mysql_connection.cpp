// The MySQL connection: connecting through the client library and the
// transaction statements.

#include "db/drivers/mysql/mysql_connection.h"

#include "db/core/messages.h"
#include "db/core/text_utils.h"
#include "db/dbc/dbc_utils.h"
#include "db/dbc/driver_manager.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/mysql/mysql_database_metadata.h"
#include "db/drivers/mysql/mysql_prepared_statement.h"
#include "db/drivers/mysql/mysql_statement.h"
#include "db/drivers/mysql/mysql_utils.h"
#include "platform/rtl/arithmetic.h"
#include "platform/rtl/format.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text.h"

namespace {

constexpr int32_t kDefaultPort = 3306;

// Writes `text` inside double quotes, its own double quotes as \".
std::string LogQuoted(const std::string& text) {
  return StringReplace(text, "\"", "\\\"", rfReplaceAll);
}

}  // namespace

TDbMySQLConnection::TDbMySQLConnection(const Ref<IDbDriver>& driver, const std::string& url,
                                       const Ref<IDbMySQLPlainDriver>& plainDriver,
                                       const std::string& hostName, int32_t port,
                                       const std::string& database, const std::string& user,
                                       const std::string& password, TStrings* info)
    : TDbAbstractConnection(driver, url, hostName, port, database, user, password, info, nullptr),
      plainDriver_(plainDriver) {
  SetMetadata(new TDbMySQLDatabaseMetadata(static_cast<IDbConnection*>(this), url, &Info()));
  TDbAbstractConnection::SetAutoCommit(true);
  TDbAbstractConnection::SetTransactionIsolation(tiNone);
  clientCodePage_ = Trim(Info().Values("codepage"));
  Open();
}

TDbMySQLConnection::~TDbMySQLConnection() {
  // Normally closed by the last release; a connection destroyed otherwise
  // still ends its session.
  if (session_) session_->Close();
}

Ref<IDbMySQLPlainDriver> TDbMySQLConnection::GetPlainDriver() { return plainDriver_; }

MYSQL* TDbMySQLConnection::GetConnectionHandle() {
  return session_ && session_->IsOpen() ? session_->Handle() : nullptr;
}

Ref<TDbMySQLSession> TDbMySQLConnection::GetSession() {
  if (IsClosed()) Open();
  return session_;
}

std::string TDbMySQLConnection::GetClientCodePage() {
  return session_ && session_->IsOpen() ? session_->CodePage() : clientCodePage_;
}

TDbTextRules TDbMySQLConnection::GetTextRules() {
  TDbTextRules rules = TDbAbstractConnection::GetTextRules();
  if (session_ && session_->IsOpen()) {
    rules.Strings = session_->TakesBackslashEscapes() ? srBackslash : srStandard;
    rules.DoubleQuotes = session_->AnsiQuotes() ? dqName : dqString;
  }
  return rules;
}

Ref<TDbMySQLSession> TDbMySQLConnection::Connect() {
  const std::string logMessage =
      Format("CONNECT TO \"%s\" AS USER \"%s\"", LogQuoted(Database()), LogQuoted(User()));
  // The session owns the handle from here: a failure below frees it.
  Ref<TDbMySQLSession> session(new TDbMySQLSession(plainDriver_));
  MYSQL* handle = session->Handle();
  const int32_t port = Port() == 0 ? kDefaultPort : Port();
  if (TextToBoolean(Info().Values("compress")))
    plainDriver_->SetOptions(handle, MYSQL_OPT_COMPRESS, nullptr);
  const int timeoutValue = StrToIntDef(Info().Values("timeout"), 0);
  if (timeoutValue >= 0) {
    const unsigned int timeout = static_cast<unsigned int>(timeoutValue);
    plainDriver_->SetOptions(handle, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
  }
  // With a port in the URL the connection goes over TCP, even to
  // "localhost" (which the client would otherwise take as its local socket
  // and ignore the port).
  if (Port() != 0) {
    const unsigned int protocol = MYSQL_PROTOCOL_TCP;
    plainDriver_->SetOptions(handle, MYSQL_OPT_PROTOCOL, &protocol);
  }
  if (port < 0) RaiseRangeError();
  // Found rows: an UPDATE reports the rows it matched, also those it left
  // unchanged, so a write-back can tell whether it reached its row.
  MYSQL* connected;
  if (TextToBoolean(Info().Values("dbless")))
    connected = plainDriver_->RealConnect(
        handle, HostName().c_str(), User().c_str(), Password().c_str(), nullptr,
        static_cast<unsigned int>(port), nullptr, CLIENT_FOUND_ROWS);
  else
    connected = plainDriver_->RealConnect(
        handle, HostName().c_str(), User().c_str(), Password().c_str(), Database().c_str(),
        static_cast<unsigned int>(port), nullptr, CLIENT_CONNECT_WITH_DB | CLIENT_FOUND_ROWS);
  if (!connected) {
    RaiseOnMySqlError(plainDriver_.Get(), handle, lgConnect, logMessage);
    DriverManager->LogError(lgConnect, session->Protocol(), logMessage, 0, SUnknownError);
    throw EDbSQLException(SCanNotConnectToServer);
  }
  DriverManager->LogMessage(lgConnect, session->Protocol(), logMessage);
  return session;
}

void TDbMySQLConnection::Open() {
  if (!IsClosed()) return;
  Ref<TDbMySQLSession> session = Connect();
  session_ = session;
  try {
    if (!clientCodePage_.empty()) session_->Run(Format("SET CHARACTER SET %s", clientCodePage_));
    session_->SetCodePage(clientCodePage_.empty()
                              ? std::string(plainDriver_->GetCharacterSetName(session_->Handle()))
                              : clientCodePage_);
    ApplySettings();
  } catch (...) {
    session_ = nullptr;
    session->Close();
    throw;
  }
  TDbAbstractConnection::Open();
}

void TDbMySQLConnection::ApplySettings() {
  // A fresh server session runs with auto-commit on and the server's
  // isolation level: only what differs is sent, so the first connect sends
  // nothing and a reconnect restores what the connection had sent before.
  if (!GetAutoCommit()) session_->Run("SET AUTOCOMMIT=0");
  if (isolationSent_ || GetTransactionIsolation() != tiNone) SendIsolationLevel();
}

void TDbMySQLConnection::Close() {
  if (!IsClosed() && session_) {
    Ref<TDbMySQLSession> session = std::move(session_);
    session_ = nullptr;
    session->Close();
    DriverManager->LogMessage(lgDisconnect, plainDriver_->GetProtocol(),
                              Format("DISCONNECT FROM \"%s\"", LogQuoted(Database())));
  }
  TDbAbstractConnection::Close();
}

void TDbMySQLConnection::SetAutoCommit(bool value) {
  if (value == GetAutoCommit()) return;
  TDbAbstractConnection::SetAutoCommit(value);
  if (!IsClosed()) session_->Run(value ? "SET AUTOCOMMIT=1" : "SET AUTOCOMMIT=0");
}

void TDbMySQLConnection::SendIsolationLevel() {
  isolationSent_ = true;
  switch (GetTransactionIsolation()) {
    case tiNone:
    case tiReadUncommitted:
      session_->Run("SET SESSION TRANSACTION ISOLATION LEVEL READ UNCOMMITTED");
      break;
    case tiReadCommitted:
      session_->Run("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED");
      break;
    case tiRepeatableRead:
      session_->Run("SET SESSION TRANSACTION ISOLATION LEVEL REPEATABLE READ");
      break;
    case tiSerializable:
      session_->Run("SET SESSION TRANSACTION ISOLATION LEVEL SERIALIZABLE");
      break;
  }
}

void TDbMySQLConnection::SetTransactionIsolation(TDbTransactIsolationLevel level) {
  if (level == GetTransactionIsolation()) return;
  TDbAbstractConnection::SetTransactionIsolation(level);
  if (!IsClosed()) SendIsolationLevel();
}

void TDbMySQLConnection::Commit() {
  // A closed connection has nothing it could commit: whatever was pending
  // went with its session, which the caller must hear.
  if (IsClosed()) TDbMySQLSession::RaiseClosed();
  if (!GetAutoCommit()) session_->Run("COMMIT");
}

void TDbMySQLConnection::Rollback() {
  if (!GetAutoCommit() && !IsClosed()) session_->Run("ROLLBACK");
}

bool TDbMySQLConnection::BeginOwnTransaction() {
  GetSession()->Run("START TRANSACTION");
  return true;
}

void TDbMySQLConnection::EndOwnTransaction(bool commit) {
  EndUnitOfWrites(commit, [this](bool end) {
    if (IsClosed() || !session_) TDbMySQLSession::RaiseClosed();
    session_->Run(end ? "COMMIT" : "ROLLBACK");
  });
}

void TDbMySQLConnection::SetCatalog(const std::string& name) { catalog_ = name; }

std::string TDbMySQLConnection::GetCatalog() { return catalog_; }

Ref<IDbStatement> TDbMySQLConnection::CreateRegularStatement(TStrings* info) {
  Ref<TDbMySQLSession> session = GetSession();
  return Ref<IDbStatement>(new TDbMySQLStatement(session, Ref<IDbConnection>(this), info));
}

Ref<IDbPreparedStatement> TDbMySQLConnection::CreatePreparedStatement(const std::string& sql,
                                                                      TStrings* info) {
  Ref<TDbMySQLSession> session = GetSession();
  return Ref<IDbPreparedStatement>(
      new TDbMySQLPreparedStatement(session, Ref<IDbConnection>(this), sql, info));
}
