// The PostgreSQL connection: the client's connection text, sessions, the
// transaction statements, the server's type names and version.

#include "db/drivers/postgresql/postgresql_connection.h"

#include <charconv>

#include "db/core/messages.h"
#include "db/core/text_utils.h"
#include "db/dbc/driver_manager.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/postgresql/postgresql_database_metadata.h"
#include "db/drivers/postgresql/postgresql_prepared_statement.h"
#include "db/drivers/postgresql/postgresql_sequence.h"
#include "db/drivers/postgresql/postgresql_statement.h"
#include "db/drivers/postgresql/postgresql_utils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text.h"

namespace {

// Manages one PostgreSQL connection and the transaction that runs on it. Open builds the
// connection text, connects a new session, sets the client encoding and starts a transaction if
// the mode asks for one; Close drops that session. TransactionRuns derives from the isolation
// level and auto-commit whether a transaction should be running, and the methods that end one call
// StartTransactionMode to begin the next. A COMMIT the server answers with a rollback is raised as
// an error. Type names and the server version are fetched on first need and then kept.
constexpr int32_t kDefaultPort = 5432;

// A value of the client's connection text: in single quotes, its quotes
// and backslashes escaped with a backslash.
std::string ConnectionValue(const std::string& value) {
  // The value it's becomes 'it\'s'. Without the escapes a quote in a password would end the value
  // early, and the rest would be read as further connection settings.
  std::string result = "'";
  for (char c : value) {
    if (c == '\'' || c == '\\') result += '\\';
    result += c;
  }
  return result + "'";
}

// A boolean property: `absent` when the property is missing or empty.
bool BooleanProperty(TStringList& info, const char* name, bool absent) {
  const std::string value = info.Values(name);
  return value.empty() ? absent : TextToBoolean(value);
}

// The whole text as a decimal number, or `fallback`.
int32_t IntegerOr(const std::string& text, int32_t fallback) {
  int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [last, error] = std::from_chars(text.data(), end, value);
  // All of the text must be used: "15" gives 15, while "15s", " 15", an empty text and a number
  // too large for 32 bits give the fallback.
  return error == std::errc() && last == end && !text.empty() ? value : fallback;
}

}  // namespace

TDbPostgreSQLConnection::TDbPostgreSQLConnection(const Ref<IDbDriver>& driver,
                                                 const std::string& url,
                                                 const Ref<IDbPostgreSQLPlainDriver>& plainDriver,
                                                 const std::string& hostName, int32_t port,
                                                 const std::string& database,
                                                 const std::string& user,
                                                 const std::string& password, TStrings* info)
    : TDbAbstractConnection(driver, url, hostName, port == 0 ? kDefaultPort : port, database, user,
                            password, info, nullptr),
      plainDriver_(plainDriver) {
  // The base was given a null metadata because this object needs the connection itself and its
  // Info(), which exist only once the base is constructed.
  SetMetadata(new TDbPostgreSQLDatabaseMetadata(static_cast<IDbConnection*>(this), url, &Info()));
  // These properties are read once, here, so changing them later has no effect on this connection;
  // "timeout" is read anew whenever the connection text is built.
  beginRequired_ = BooleanProperty(Info(), "beginreq", true);
  oidAsBlob_ = BooleanProperty(Info(), "oidasblob", false);
  clientCodePage_ = Trim(Info().Values("codepage"));
  TDbAbstractConnection::SetTransactionIsolation(tiNone);
}

TDbPostgreSQLConnection::~TDbPostgreSQLConnection() {
  // Normally closed by the last release; a connection destroyed otherwise
  // still ends its session.
  if (session_) session_->Close();
}

bool TDbPostgreSQLConnection::GetOidAsBlob() { return oidAsBlob_; }

Ref<IDbPostgreSQLPlainDriver> TDbPostgreSQLConnection::GetPlainDriver() { return plainDriver_; }

PGconn* TDbPostgreSQLConnection::GetConnectionHandle() {
  // Unlike GetSession, this never opens the connection.
  return session_ && session_->IsOpen() ? session_->Handle() : nullptr;
}

Ref<TDbPostgreSQLSession> TDbPostgreSQLConnection::GetSession() {
  // A call on a closed connection connects to the server, so any method that starts with
  // GetSession may raise a connect error.
  if (IsClosed()) Open();
  return session_;
}

std::string TDbPostgreSQLConnection::GetClientCodePage() {
  if (session_ && session_->IsOpen()) {
    // What the server reports wins over the property, as the encoding may have been changed by a
    // statement since the connection was opened.
    const std::string encoding = session_->ClientEncoding();
    if (!encoding.empty()) return encoding;
  }
  return clientCodePage_;
}

TDbTextRules TDbPostgreSQLConnection::GetTextRules() {
  TDbTextRules rules = TDbAbstractConnection::GetTextRules();
  if (session_ && session_->IsOpen())
    rules.Strings = session_->StandardConformingStrings() ? srStandard : srBackslash;
  return rules;
}

std::string TDbPostgreSQLConnection::BuildConnectionText() {
  // hostaddr lets the client library skip the name lookup that host would need.
  std::string text = IsIpAddressText(HostName()) ? "hostaddr=" : "host=";
  text += ConnectionValue(HostName());
  text += " port=" + IntToStr(Port());
  text += " dbname=" + ConnectionValue(Database());
  text += " user=" + ConnectionValue(User());
  text += " password=" + ConnectionValue(Password());
  // The fallback -1 leaves the setting out, so a missing or malformed timeout means the client's
  // default. " 15 " is trimmed and gives connect_timeout=15.
  const int32_t timeout = IntegerOr(Trim(Info().Values("timeout")), -1);
  if (timeout >= 0) text += " connect_timeout=" + IntToStr(timeout);
  return text;
}

namespace {

constexpr char kCommitRolledBack[] =
    "COMMIT answered ROLLBACK: a statement of the transaction had failed, so the server "
    "rolled the whole transaction back and nothing of it was committed";

}  // namespace

void TDbPostgreSQLConnection::RaiseRolledBack() {
  const std::string message = Format(SSQLError, std::string(kCommitRolledBack));
  // Logged before the throw, so that the failure reaches the log even if the caller swallows the
  // exception.
  DriverManager->LogError(lgExecute, plainDriver_->GetProtocol(), "COMMIT", 0, message);
  throw EDbSQLException(-1, message, "40000");
}

bool TDbPostgreSQLConnection::TransactionRuns() {
  // False only for tiNone with auto-commit on. The answer follows the current settings, so callers
  // that change a setting must ask before the change about the old transaction and after it about
  // the next.
  return GetTransactionIsolation() != tiNone || !GetAutoCommit();
}

void TDbPostgreSQLConnection::StartTransactionMode() {
  if (!TransactionRuns()) return;
  // BEGIN has to come first: SET TRANSACTION acts on the current transaction alone and must
  // precede its first query. For tiNone with auto-commit off, BEGIN is all that is sent and the
  // server's default level applies.
  if (beginRequired_) session_->Run("BEGIN");
  switch (GetTransactionIsolation()) {
    case tiReadCommitted:
      session_->Run("SET TRANSACTION ISOLATION LEVEL READ COMMITTED");
      break;
    case tiSerializable:
      session_->Run("SET TRANSACTION ISOLATION LEVEL SERIALIZABLE");
      break;
    default:
      break;
  }
}

void TDbPostgreSQLConnection::Open() {
  if (!IsClosed()) return;
  // Names just the database and the user; the connection text also carries the password and must
  // not be logged in its place.
  const std::string logMessage = Format("CONNECT TO \"%s\" AS USER \"%s\"", Database(), User());
  Ref<TDbPostgreSQLSession> session(new TDbPostgreSQLSession(plainDriver_));
  session->Connect(BuildConnectionText(), logMessage);
  // Set before the startup statements because StartTransactionMode uses session_ directly.
  // GetSession would not do there: the connection still counts as closed and Open would be entered
  // again.
  session_ = session;
  try {
    // Sent before BEGIN, since a SET made inside a transaction is undone when that transaction
    // rolls back.
    if (!clientCodePage_.empty())
      session_->Run("SET CLIENT_ENCODING = " +
                    QuoteSqlString(clientCodePage_, session_->KnowsEscapeStrings()));
    StartTransactionMode();
  } catch (...) {
    // A failed startup must not leave a half-prepared session behind. The base class's Open has
    // not run yet, so the connection stays closed and a later Open starts afresh.
    session_ = nullptr;
    session->Close();
    throw;
  }
  TDbAbstractConnection::Open();
}

void TDbPostgreSQLConnection::Close() {
  if (!IsClosed() && session_) {
    // The member is cleared before the session is closed, so it does not point to a session that
    // is ending. No COMMIT is sent here: pending work has to be committed before Close.
    Ref<TDbPostgreSQLSession> session = std::move(session_);
    session_ = nullptr;
    session->Close();
    DriverManager->LogMessage(lgDisconnect, plainDriver_->GetProtocol(),
                              Format("DISCONNECT FROM \"%s\"", Database()));
  }
  TDbAbstractConnection::Close();
}

void TDbPostgreSQLConnection::SetAutoCommit(bool value) {
  if (value == GetAutoCommit()) return;
  // With an isolation level a transaction runs in either mode, so only at tiNone does the switch
  // have to start or end one.
  const bool open = !IsClosed() && GetTransactionIsolation() == tiNone;
  // The new mode is stored first because StartTransactionMode asks TransactionRuns, which reads
  // it. If the COMMIT below raises, auto-commit is therefore already on.
  TDbAbstractConnection::SetAutoCommit(value);
  if (!open) return;
  if (value) {
    if (session_->EndTransaction("COMMIT")) RaiseRolledBack();
  } else {
    StartTransactionMode();
  }
}

void TDbPostgreSQLConnection::SetTransactionIsolation(TDbTransactIsolationLevel level) {
  // Refused before anything is sent, so an unsupported level leaves the running transaction and
  // the old level untouched.
  if (level != tiNone && level != tiReadCommitted && level != tiSerializable)
    throw EDbSQLException(SIsolationIsNotSupported);
  // Evaluated under the old level, as TransactionRuns must describe the transaction that is
  // running now. END is the server's other word for COMMIT, so pending work is committed, not
  // dropped.
  const bool rolledBack =
      !IsClosed() && TransactionRuns() && session_->EndTransaction("END");
  TDbAbstractConnection::SetTransactionIsolation(level);
  if (!IsClosed()) StartTransactionMode();
  // Raised last, so that the new level is in force and its transaction started even when the old
  // one was rolled back.
  if (rolledBack) RaiseRolledBack();
}

void TDbPostgreSQLConnection::Commit() {
  // A closed connection has nothing it could commit: whatever was pending
  // went with its session, which the caller must hear.
  if (IsClosed()) TDbPostgreSQLSession::RaiseClosed();
  if (!TransactionRuns()) return;
  const bool rolledBack = session_->EndTransaction("COMMIT");
  // The next transaction starts before the error is raised; otherwise a caller that catches it
  // would go on without the transaction that the mode promises.
  StartTransactionMode();
  if (rolledBack) RaiseRolledBack();
}

void TDbPostgreSQLConnection::Rollback() {
  // Rolling back on a closed connection is quietly accepted, unlike Commit: the caller wanted the
  // work gone.
  if (IsClosed() || !TransactionRuns()) return;
  session_->Run("ROLLBACK");
  StartTransactionMode();
}

bool TDbPostgreSQLConnection::BeginOwnTransaction() {
  // Called first because it may open the connection, and with an isolation level Open already
  // starts the transaction that is then taken over.
  Ref<TDbPostgreSQLSession> session = GetSession();
  ownInRunning_ = TransactionRuns();
  // The base class's setter is called because this class's override could send statements. Here
  // only the mode changes, which keeps the statements from committing one by one; without a
  // running transaction a plain BEGIN is needed.
  if (ownInRunning_)
    TDbAbstractConnection::SetAutoCommit(false);
  else
    session->Run("BEGIN");
  return true;
}

void TDbPostgreSQLConnection::EndOwnTransaction(bool commit) {
  if (ownInRunning_) {
    // Auto-commit is restored before the end. Commit and Rollback still find a transaction to
    // finish, because the isolation level alone makes TransactionRuns true, and they start the
    // next one.
    TDbAbstractConnection::SetAutoCommit(true);
    if (commit)
      Commit();
    else
      Rollback();
    return;
  }
  // This branch uses session_ directly. GetSession would open a new session here, and its COMMIT
  // would have nothing to do with the lost transaction.
  if (IsClosed() || !session_) TDbPostgreSQLSession::RaiseClosed();
  if (!commit) {
    session_->Run("ROLLBACK");
  } else if (session_->EndTransaction("COMMIT")) {
    RaiseRolledBack();
  }
}

std::string TDbPostgreSQLConnection::GetTypeNameForOid(Oid typeOid) {
  Ref<TDbPostgreSQLSession> session = GetSession();
  if (!typesLoaded_) {
    TDbPostgreSQLResult result;
    // Loads the built-in types in one query rather than asking for each identifier. Type 23, for
    // example, is found as int4; a type a user created has a higher number and gives an empty
    // name.
    session->Execute("SELECT oid, typname FROM pg_type WHERE oid < 10000", result, this);
    IDbPostgreSQLPlainDriver* plain = session->PlainDriver();
    const int rows = plain->PQntuples(result.Get());
    for (int row = 0; row < rows; ++row) {
      const Oid oid = static_cast<Oid>(IntegerOr(plain->PQgetvalue(result.Get(), row, 0), 0));
      typeNames_.emplace(oid, plain->PQgetvalue(result.Get(), row, 1));
    }
    // Set only after the rows are stored, so a query that fails is tried again at the next call.
    typesLoaded_ = true;
  }
  const auto found = typeNames_.find(typeOid);
  return found == typeNames_.end() ? std::string() : found->second;
}

void TDbPostgreSQLConnection::ReadServerVersion() {
  Ref<TDbPostgreSQLSession> session = GetSession();
  TDbPostgreSQLResult result;
  session->Execute("SELECT version()", result, this);
  IDbPostgreSQLPlainDriver* plain = session->PlainDriver();
  const std::string text = plain->PQntuples(result.Get()) > 0 && plain->PQnfields(result.Get()) > 0
                               ? plain->PQgetvalue(result.Get(), 0, 0)
                               : std::string();
  // The version was copied into a std::string above, because the pointer from PQgetvalue dies with
  // the result.
  result.Free();
  std::unique_ptr<TStringList> words(SplitText(text, " "));
  if (words->Count() < 2) throw EDbSQLException(Format("Unknown server version: %s", text));
  // From "PostgreSQL X.Y.Z on ..." the second word is split at its dots: X becomes the major and Y
  // the minor version. With no dot in the word the minor version is 0.
  std::unique_ptr<TStringList> parts(SplitText(words->Strings(1), "."));
  serverMajorVersion_ = parts->Count() > 0 ? IntegerOr(parts->Strings(0), 0) : 0;
  serverMinorVersion_ = parts->Count() > 1 ? LeadingNumber(parts->Strings(1)) : 0;
}

int32_t TDbPostgreSQLConnection::GetServerMajorVersion() {
  // Both numbers at 0 mean not read yet. One query fills both, so asking for the minor version
  // afterwards costs no further round trip.
  if (serverMajorVersion_ == 0 && serverMinorVersion_ == 0) ReadServerVersion();
  return serverMajorVersion_;
}

int32_t TDbPostgreSQLConnection::GetServerMinorVersion() {
  if (serverMajorVersion_ == 0 && serverMinorVersion_ == 0) ReadServerVersion();
  return serverMinorVersion_;
}

Ref<IDbSequence> TDbPostgreSQLConnection::CreateSequence(const std::string& name,
                                                         int32_t blockSize) {
  return Ref<IDbSequence>(new TDbPostgreSQLSequence(Ref<IDbConnection>(this), name, blockSize));
}

Ref<IDbStatement> TDbPostgreSQLConnection::CreateRegularStatement(TStrings* info) {
  // The statement is tied to the session open at this moment. After a reopen a new statement has
  // to be made, as the old one keeps its ended session.
  Ref<TDbPostgreSQLSession> session = GetSession();
  return Ref<IDbStatement>(new TDbPostgreSQLStatement(session, Ref<IDbConnection>(this), info));
}

Ref<IDbPreparedStatement> TDbPostgreSQLConnection::CreatePreparedStatement(const std::string& sql,
                                                                           TStrings* info) {
  Ref<TDbPostgreSQLSession> session = GetSession();
  return Ref<IDbPreparedStatement>(
      new TDbPostgreSQLPreparedStatement(session, Ref<IDbConnection>(this), sql, info));
}
