// The MySQL connection: connecting through the client library and the
// transaction statements.

#include "db/mysql/mysql_connection.h"

#include "db/core/messages.h"
#include "db/core/text_utils.h"
#include "db/dbc/driver_manager.h"
#include "db/dbc/sql_exception.h"
#include "db/mysql/mysql_database_metadata.h"
#include "db/mysql/mysql_prepared_statement.h"
#include "db/mysql/mysql_statement.h"
#include "db/mysql/mysql_utils.h"
#include "platform/rtl/arithmetic.h"
#include "platform/rtl/format.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text.h"

namespace {

// Keeps one client handle in step with the base class's open or closed state and turns transaction
// settings into SQL sent over it. The constructor records the starting modes and connects. Open
// creates the handle, sets its options, connects and only then calls the base Open, so a failed
// connect leaves no handle behind. Commit, rollback and mode changes send their SQL through
// ExecuteControl while the connection is open; creating a statement reopens a closed one first.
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
  // These go to the base directly, past the overrides that send SQL, as there is no client handle
  // yet.
  TDbAbstractConnection::SetAutoCommit(true);
  TDbAbstractConnection::SetTransactionIsolation(tiNone);
  clientCodePage_ = Trim(Info().Values("codepage"));
  Open();
}

TDbMySQLConnection::~TDbMySQLConnection() {
  // Normally closed by the last release; a connection destroyed otherwise
  // still gives its client handle back.
  if (handle_) {
    plainDriver_->Close(handle_);
    plainDriver_->Despose(handle_);
  }
}

Ref<IDbMySQLPlainDriver> TDbMySQLConnection::GetPlainDriver() { return plainDriver_; }

MYSQL* TDbMySQLConnection::GetConnectionHandle() { return handle_; }

void TDbMySQLConnection::ExecuteControl(const std::string& sql) {
  // The outcome is read from the handle by the next call, so the success log is reached only when
  // no error was raised.
  plainDriver_->ExecQuery(handle_, sql.c_str());
  RaiseOnMySqlError(plainDriver_.Get(), handle_, lgExecute, sql);
  DriverManager->LogMessage(lgExecute, plainDriver_->GetProtocol(), sql);
}

void TDbMySQLConnection::Open() {
  if (!IsClosed()) return;
  const std::string logMessage =
      Format("CONNECT TO \"%s\" AS USER \"%s\"", LogQuoted(Database()), LogQuoted(User()));
  // The options below must be set between Init and RealConnect, since the client library applies
  // them while connecting.
  plainDriver_->Init(handle_);
  const int32_t port = Port() == 0 ? kDefaultPort : Port();
  try {
    if (TextToBoolean(Info().Values("compress")))
      plainDriver_->SetOptions(handle_, MYSQL_OPT_COMPRESS, nullptr);
    unsigned int timeout = 0;
    // A missing or unreadable timeout counts as 0 and is still passed on; a negative one, such as
    // -1, sets no option.
    const int timeoutValue = StrToIntDef(Info().Values("timeout"), 0);
    if (timeoutValue >= 0) {
      timeout = static_cast<unsigned int>(timeoutValue);
      plainDriver_->SetOptions(handle_, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    }
    // With a port in the URL the connection goes over TCP, even to
    // "localhost" (which the client would otherwise take as its local
    // socket and ignore the port).
    if (Port() != 0) {
      const unsigned int protocol = MYSQL_PROTOCOL_TCP;
      plainDriver_->SetOptions(handle_, MYSQL_OPT_PROTOCOL, &protocol);
    }
    // Checked inside the try so that the handle from Init is released; a port of -1 would
    // otherwise become 4294967295 in the unsigned casts below.
    if (port < 0) RaiseRangeError();
    // Found rows: an UPDATE reports the rows it matched, also those it left
    // unchanged, so a write-back can tell whether it reached its row.
    MYSQL* connected;
    // With "dbless" no database is selected: the name goes in as null and CLIENT_CONNECT_WITH_DB
    // is left out.
    if (TextToBoolean(Info().Values("dbless")))
      connected = plainDriver_->RealConnect(
          handle_, HostName().c_str(), User().c_str(), Password().c_str(), nullptr,
          static_cast<unsigned int>(port), nullptr, CLIENT_FOUND_ROWS);
    else
      connected = plainDriver_->RealConnect(
          handle_, HostName().c_str(), User().c_str(), Password().c_str(), Database().c_str(),
          static_cast<unsigned int>(port), nullptr, CLIENT_CONNECT_WITH_DB | CLIENT_FOUND_ROWS);
    if (!connected) {
      // Raises when the handle holds a client error; the two lines after it cover a failed connect
      // for which none is reported.
      RaiseOnMySqlError(plainDriver_.Get(), handle_, lgConnect, logMessage);
      DriverManager->LogError(lgConnect, plainDriver_->GetProtocol(), logMessage, 0, SUnknownError);
      throw EDbSQLException(SCanNotConnectToServer);
    }
    DriverManager->LogMessage(lgConnect, plainDriver_->GetProtocol(), logMessage);
    // Still inside the try, so a code page the server rejects undoes the whole connect.
    if (!clientCodePage_.empty()) ExecuteControl(Format("SET CHARACTER SET %s", clientCodePage_));
  } catch (...) {
    // An exception leaving the constructor skips the destructor, so the handle has to be released
    // here. Nulling it keeps a later Close from releasing it again.
    plainDriver_->Close(handle_);
    plainDriver_->Despose(handle_);
    handle_ = nullptr;
    throw;
  }
  TDbAbstractConnection::Open();
}

void TDbMySQLConnection::Close() {
  if (!IsClosed() && handle_) {
    plainDriver_->Close(handle_);
    plainDriver_->Despose(handle_);
    handle_ = nullptr;
    DriverManager->LogMessage(lgDisconnect, plainDriver_->GetProtocol(),
                              Format("DISCONNECT FROM \"%s\"", LogQuoted(Database())));
  }
  TDbAbstractConnection::Close();
}

void TDbMySQLConnection::SetAutoCommit(bool value) {
  if (value == GetAutoCommit()) return;
  TDbAbstractConnection::SetAutoCommit(value);
  // In MySQL, switching from 0 to 1 also commits the transaction in progress.
  if (!IsClosed()) ExecuteControl(value ? "SET AUTOCOMMIT=1" : "SET AUTOCOMMIT=0");
}

void TDbMySQLConnection::SetTransactionIsolation(TDbTransactIsolationLevel level) {
  if (level == GetTransactionIsolation()) return;
  TDbAbstractConnection::SetTransactionIsolation(level);
  if (IsClosed()) return;
  switch (level) {
    // tiNone shares the weakest level. It is also the starting mode, so asking for it on a new
    // connection returns above and sends nothing.
    case tiNone:
    case tiReadUncommitted:
      ExecuteControl("SET SESSION TRANSACTION ISOLATION LEVEL READ UNCOMMITTED");
      break;
    case tiReadCommitted:
      ExecuteControl("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED");
      break;
    case tiRepeatableRead:
      ExecuteControl("SET SESSION TRANSACTION ISOLATION LEVEL REPEATABLE READ");
      break;
    case tiSerializable:
      ExecuteControl("SET SESSION TRANSACTION ISOLATION LEVEL SERIALIZABLE");
      break;
  }
}

void TDbMySQLConnection::Commit() {
  if (!GetAutoCommit() && !IsClosed()) ExecuteControl("COMMIT");
}

void TDbMySQLConnection::Rollback() {
  if (!GetAutoCommit() && !IsClosed()) ExecuteControl("ROLLBACK");
}

void TDbMySQLConnection::SetCatalog(const std::string& name) { catalog_ = name; }

std::string TDbMySQLConnection::GetCatalog() { return catalog_; }

Ref<IDbStatement> TDbMySQLConnection::CreateRegularStatement(TStrings* info) {
  // Open comes before handle_ is read: Close sets it to null, and the statement is given its value
  // at this moment.
  if (IsClosed()) Open();
  return Ref<IDbStatement>(
      new TDbMySQLStatement(plainDriver_, Ref<IDbConnection>(this), info, handle_));
}

Ref<IDbPreparedStatement> TDbMySQLConnection::CreatePreparedStatement(const std::string& sql,
                                                                      TStrings* info) {
  if (IsClosed()) Open();
  return Ref<IDbPreparedStatement>(
      new TDbMySQLPreparedStatement(plainDriver_, Ref<IDbConnection>(this), sql, info, handle_));
}
