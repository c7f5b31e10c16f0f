// The connection: session, texts, the explicit transaction and its settings.

#include "platform/ado/ado_connection.h"

#include <algorithm>
#include <vector>

#include "platform/ado/ado_recordset.h"
#include "platform/ado/com_error.h"
#include "platform/ado/odbc_support.h"
#include "platform/rtl/text.h"

namespace {

// Keeps one ODBC connection handle and the state that hangs on it: the transaction flag, the
// isolation level, and what the driver told of itself. Open connects, asks the driver for its
// name, naming rules and abilities, and stores them; Execute then hands these to the record set
// that reads a statement's results. The helpers above the class turn driver answers into narrow
// text and numbers, with empty or zero standing for no answer. A null handle means closed, and one
// flag says whether an explicit transaction must be ended before the session goes. Driver failures
// mostly pass through CheckOdbc; informational queries and teardown go on without it.
SQLHDBC Dbc(void* handle) { return static_cast<SQLHDBC>(handle); }

// A value for the connection string, braced when it holds a separator.
std::string ConnectionValue(const std::string& value) {
  // A blank or "=" also calls for braces. Within them a closing brace is doubled so that it
  // doesn't end the value early: "a;b}" becomes "{a;b}}}".
  if (value.find_first_of(";{}= ") == std::string::npos) return value;
  std::string braced = "{";
  for (char c : value) {
    braced += c;
    if (c == '}') braced += '}';
  }
  return braced + "}";
}

// A text answer of the driver (empty when it gives none).
std::string InfoText(SQLHDBC dbc, SQLUSMALLINT info) {
  SQLSMALLINT length = 0;
  // The first call passes no buffer and only learns the length, which ODBC counts in bytes, not
  // characters.
  if (!SQL_SUCCEEDED(SQLGetInfoW(dbc, info, nullptr, 0, &length)) || length <= 0)
    return std::string();
  // One element more than the text for its ending zero: with two-byte characters, 10 bytes make 5
  // characters and a room of 6.
  std::vector<SQLWCHAR> text(static_cast<size_t>(length) / sizeof(SQLWCHAR) + 1);
  if (!SQL_SUCCEEDED(SQLGetInfoW(dbc, info, text.data(),
                                 static_cast<SQLSMALLINT>(text.size() * sizeof(SQLWCHAR)),
                                 &length)))
    return std::string();
  // The second call may report another length than the first, so the count is held to what the
  // buffer can contain.
  return FromWide(text.data(),
                  std::min(static_cast<size_t>(length) / sizeof(SQLWCHAR), text.size() - 1));
}

// T must have exactly the width ODBC defines for the item asked (SQLUSMALLINT for the case
// answers, SQLUINTEGER for the usage masks), since the driver writes through the bare pointer. A
// failed call gives 0, which reads as no bits set.
template <class T>
T InfoNumber(SQLHDBC dbc, SQLUSMALLINT info) {
  T value = 0;
  if (!SQL_SUCCEEDED(SQLGetInfoW(dbc, info, &value, sizeof value, nullptr))) return 0;
  return value;
}

TAdoNaming::TCase NameCase(SQLUSMALLINT answer) {
  if (answer == SQL_IC_UPPER) return TAdoNaming::kUpper;
  if (answer == SQL_IC_LOWER) return TAdoNaming::kLower;
  // Case-sensitive and mixed-case sources land here, and so does the 0 of a failed query.
  return TAdoNaming::kAsWritten;
}

TAdoNaming ReadNaming(SQLHDBC dbc) {
  TAdoNaming naming;
  // A blank stands for "names are not quoted".
  naming.Quote = InfoText(dbc, SQL_IDENTIFIER_QUOTE_CHAR);
  if (naming.Quote == " ") naming.Quote.clear();
  naming.PatternEscape = InfoText(dbc, SQL_SEARCH_PATTERN_ESCAPE);
  naming.Unquoted = NameCase(InfoNumber<SQLUSMALLINT>(dbc, SQL_IDENTIFIER_CASE));
  naming.Quoted = NameCase(InfoNumber<SQLUSMALLINT>(dbc, SQL_QUOTED_IDENTIFIER_CASE));
  naming.CatalogsInStatements =
      (InfoNumber<SQLUINTEGER>(dbc, SQL_CATALOG_USAGE) & SQL_CU_DML_STATEMENTS) != 0;
  naming.SchemasInStatements =
      (InfoNumber<SQLUINTEGER>(dbc, SQL_SCHEMA_USAGE) & SQL_SU_DML_STATEMENTS) != 0;
  naming.Keywords = InfoText(dbc, SQL_KEYWORDS);
  return naming;
}

// The file name of the ODBC driver a connection reached ("" when it tells
// none).
std::string DriverNameOf(SQLHDBC dbc) {
  SQLWCHAR driver[256] = {};
  SQLSMALLINT driverLength = 0;
  if (!SQL_SUCCEEDED(SQLGetInfoW(dbc, SQL_DRIVER_NAME, driver, sizeof driver, &driverLength)))
    return std::string();
  // A name cut to fit still reports its full length, so the count is limited to the 255 characters
  // that stand before the ending zero.
  return FromWide(driver, std::min<size_t>(driverLength / sizeof(SQLWCHAR), 255));
}

}  // namespace

TAdoConnection::TAdoConnection() = default;

TAdoConnection::~TAdoConnection() {
  if (!connection_) return;
  // ODBC refuses to disconnect while a transaction is open, so it is rolled back first. Results
  // are ignored here, as a destructor must not throw.
  if (inTransaction_) SQLEndTran(SQL_HANDLE_DBC, Dbc(connection_), SQL_ROLLBACK);
  SQLDisconnect(Dbc(connection_));
  SQLFreeHandle(SQL_HANDLE_DBC, Dbc(connection_));
}

void TAdoConnection::Open(const std::string& connectionString, const std::string& user,
                          const std::string& password, int32_t) {
  if (connection_)
    throw EComError(kComIllegalOperation, "Operation is not allowed when the object is open.");
  SQLHDBC dbc = SQL_NULL_HDBC;
  CheckOdbc(SQLAllocHandle(SQL_HANDLE_DBC, OdbcEnvironment(), &dbc), SQL_HANDLE_ENV,
            OdbcEnvironment(), "SQLAllocHandle");
  try {
    // Set on the handle before it connects, so the session starts read-only; other modes leave the
    // driver's default.
    if (mode_ == adModeRead)
      CheckOdbc(SQLSetConnectAttrW(dbc, SQL_ATTR_ACCESS_MODE,
                                   reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0),
                SQL_HANDLE_DBC, dbc, "SQLSetConnectAttr");
    std::string text = connectionString;
    // A ";" is added only where the text lacks one: "DSN=x" with user "bob" gives "DSN=x;UID=bob".
    // An empty user or password adds nothing, leaving whatever the connection string itself says.
    if (!user.empty()) text += (text.empty() || text.back() == ';' ? "" : ";") +
                               std::string("UID=") + ConnectionValue(user);
    if (!password.empty()) text += (text.empty() || text.back() == ';' ? "" : ";") +
                                   std::string("PWD=") + ConnectionValue(password);
    // Connects the handle of this Open, and may run twice on it. With SQL_DRIVER_NOPROMPT missing
    // details fail instead of opening a dialog; the completed string the driver writes to `out` is
    // not used.
    const auto connect = [dbc](const std::string& with) {
      std::u16string wide = ToWide(with);
      SQLWCHAR out[1024];
      SQLSMALLINT outLength = 0;
      CheckOdbc(SQLDriverConnectW(dbc, nullptr, WidePtr(wide), SQL_NTS, out, 1024, &outLength,
                                  SQL_DRIVER_NOPROMPT),
                SQL_HANDLE_DBC, dbc, "SQLDriverConnect");
    };
    connect(text);
    // The PostgreSQL driver takes back a statement that fails inside a
    // transaction by a savepoint of its own, and in some states (after an
    // earlier transaction of the connection used one) by rolling back the
    // whole transaction instead, earlier writes with it. Its own rollback
    // is switched off ("Protocol=7.4-0"): a failed statement leaves the
    // transaction aborted, as the server does, and the caller's savepoint
    // takes it back.
    if (LowerCase(DriverNameOf(dbc)).find("psqlodbc") != std::string::npos) {
      // The driver can be named only once connected, hence the second connect. The same handle is
      // used again, and attributes set on it, such as the access mode, persist until it is freed.
      SQLDisconnect(dbc);
      connect(text + (text.empty() || text.back() == ';' ? "" : ";") + "Protocol=7.4-0");
    }
  } catch (...) {
    // The member is not assigned yet, so after a failure the object stays closed and only this
    // local handle needs freeing.
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    throw;
  }
  // From here the object counts as open, which the Execute and ApplyIsolation calls below depend
  // on.
  connection_ = dbc;
  inTransaction_ = false;
  // Close leaves these flags as they were, so a reopened connection must not inherit them from the
  // earlier driver.
  narrowUtf8_ = false;
  narrowStatements_ = false;
  const std::string driverName = LowerCase(DriverNameOf(dbc));
  naming_ = ReadNaming(dbc);
  const bool sqliteSource = driverName.find("sqlite3odbc") != std::string::npos;
  const bool mariaDbSource = driverName.find("maodbc") != std::string::npos;
  const bool postgreSqlSource = driverName.find("psqlodbc") != std::string::npos;
  sizesBound_ = !sqliteSource && mariaDbSource;
  // The driver's own SQLGetData abilities and the source bits share one mask. It has to be
  // complete before the character set query below, because Execute passes it to the record set.
  dataAbilities_ = GetDataAbilities(dbc) | (sqliteSource ? TAdoRecordset::kSQLiteSource : 0) |
                   (mariaDbSource ? TAdoRecordset::kMariaDBSource : 0) |
                   (postgreSqlSource ? TAdoRecordset::kPostgreSQLSource : 0) |
                   (sizesBound_ ? TAdoRecordset::kDeclaredSizesBound : 0);
  if (sqliteSource) {
    // The SQLite driver: texts are UTF-8 by the file format.
    narrowUtf8_ = true;
    narrowStatements_ = true;
  } else if (driverName.find("maodbc") != std::string::npos) {
    // The MariaDB driver: its narrow texts are in the connection's
    // character set.
    try {
      int64_t ignored = 0;
      // Runs while narrowUtf8_ is still false, so this answer itself is read as wide text.
      std::shared_ptr<TAdoRecordset> rs =
          Execute("SELECT @@character_set_results", ignored, -1);
      if (rs && rs->State() == adStateOpen && !rs->EOF_()) {
        const std::string charset = LowerCase(rs->Fields().Item(0).Value().AsString());
        // A prefix test, so "utf8", "utf8mb3" and "utf8mb4" all count as UTF-8, while "latin1"
        // does not.
        narrowUtf8_ = charset.rfind("utf8", 0) == 0;
      }
    } catch (const EComError&) {
      // Not being able to ask doesn't fail the Open; texts are then read as wide characters.
      narrowUtf8_ = false;
    }
  }
  // Only a level given through SetIsolationLevel is applied. Without one the source keeps its own
  // default, whatever IsolationLevel answers.
  if (isolationSet_) {
    try {
      ApplyIsolation();
    } catch (...) {
      // A session that can't have the requested level is not kept: Close ends it, and the caller
      // sees the original error.
      Close();
      throw;
    }
  }
}

// Unlike the destructor, this raises when already closed, so a second Close is an error.
// Uncommitted work is rolled back.
void TAdoConnection::Close() {
  if (!connection_)
    throw EComError(kComIllegalOperation,
                    "Operation is not allowed when the object is closed.");
  if (inTransaction_) SQLEndTran(SQL_HANDLE_DBC, Dbc(connection_), SQL_ROLLBACK);
  inTransaction_ = false;
  SQLDisconnect(Dbc(connection_));
  SQLFreeHandle(SQL_HANDLE_DBC, Dbc(connection_));
  connection_ = nullptr;
  naming_ = TAdoNaming();
}

// The connection must be owned by a shared_ptr, since shared_from_this is called on it. The
// statement is local and freed on return, so LoadResults reads all rows, and any further results,
// before that.
std::shared_ptr<TAdoRecordset> TAdoConnection::Execute(const std::string& text,
                                                       int64_t& recordsAffected,
                                                       int32_t options) {
  if (!connection_)
    throw EComError(kComIllegalOperation,
                    "Operation is not allowed when the object is closed.");
  TOdbcStatement statement(Dbc(connection_));
  statement.Check(ExecDirectText(statement.Handle(), text, narrowStatements_), "SQLExecDirect");
  auto result = std::make_shared<TAdoRecordset>();
  result->SetActiveConnection(shared_from_this());
  // A maximum of 0 records means no limit.
  result->LoadResults(statement.Handle(), 0,
                      dataAbilities_, narrowUtf8_);
  // Tells of the first result only: -1 when it has rows, otherwise the driver's count of changed
  // rows.
  recordsAffected = result->State() == adStateOpen ? -1 : result->RecordsAffected();
  // The value -1 has every bit set and would pass the mask test, so it is ruled out first. The
  // results have been read by now even when they are dropped.
  if (options != -1 && (options & adExecuteNoRecords)) return nullptr;
  return result;
}

void TAdoConnection::SetAutoCommitAttribute(bool on) {
  CheckOdbc(SQLSetConnectAttrW(Dbc(connection_), SQL_ATTR_AUTOCOMMIT,
                               reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(
                                   on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)),
                               0),
            SQL_HANDLE_DBC, connection_, "SQLSetConnectAttr");
}

int32_t TAdoConnection::BeginTrans() {
  if (!connection_)
    throw EComError(kComIllegalOperation,
                    "Operation is not allowed when the object is closed.");
  if (inTransaction_)
    throw EComError(kComIllegalOperation, "A transaction is already running on this connection.");
  // ODBC has no call to begin a transaction: with auto-commit off, the next statement starts one.
  // The flag is set only after this succeeds.
  SetAutoCommitAttribute(false);
  inTransaction_ = true;
  return 1;
}

void TAdoConnection::CommitTrans() {
  if (!connection_ || !inTransaction_)
    throw EComError(kComNoTransaction, "No transaction is active.");
  CheckOdbc(SQLEndTran(SQL_HANDLE_DBC, Dbc(connection_), SQL_COMMIT), SQL_HANDLE_DBC,
            connection_, "SQLEndTran");
  // Reached only when the commit succeeded. After a failed one the flag stays set, so the caller
  // can still roll back.
  inTransaction_ = false;
  SetAutoCommitAttribute(true);
}

void TAdoConnection::RollbackTrans() {
  if (!connection_ || !inTransaction_)
    throw EComError(kComNoTransaction, "No transaction is active.");
  // The rollback must come before auto-commit is turned on again, because in ODBC turning it on
  // commits an open transaction.
  CheckOdbc(SQLEndTran(SQL_HANDLE_DBC, Dbc(connection_), SQL_ROLLBACK), SQL_HANDLE_DBC,
            connection_, "SQLEndTran");
  inTransaction_ = false;
  SetAutoCommitAttribute(true);
}

void TAdoConnection::SetIsolationLevel(int32_t level) {
  // Stored before it is applied: if the source refuses the level, the error is raised but the next
  // Open tries this level again.
  isolationLevel_ = level;
  isolationSet_ = true;
  if (connection_) ApplyIsolation();
}

// Needs an open connection, which both callers make sure of. ODBC expects no transaction to be
// open when the level changes.
void TAdoConnection::ApplyIsolation() {
  SQLULEN value = 0;
  switch (isolationLevel_) {
    case adXactReadUncommitted: value = SQL_TXN_READ_UNCOMMITTED; break;
    case adXactReadCommitted: value = SQL_TXN_READ_COMMITTED; break;
    case adXactRepeatableRead: value = SQL_TXN_REPEATABLE_READ; break;
    case adXactSerializable: value = SQL_TXN_SERIALIZABLE; break;
    default: return;  // chaos: the data source's own level
  }
  CheckOdbc(SQLSetConnectAttrW(Dbc(connection_), SQL_ATTR_TXN_ISOLATION,
                               reinterpret_cast<SQLPOINTER>(value), 0),
            SQL_HANDLE_DBC, connection_, "SQLSetConnectAttr");
}

std::string TAdoConnection::DefaultDatabase() {
  if (!connection_) return std::string();
  SQLWCHAR name[512];
  SQLINTEGER length = 0;
  CheckOdbc(SQLGetConnectAttrW(Dbc(connection_), SQL_ATTR_CURRENT_CATALOG, name, sizeof(name),
                               &length),
            SQL_HANDLE_DBC, connection_, "SQLGetConnectAttr");
  // The length is in bytes. A negative one counts as 0, and a name longer than the buffer is held
  // to 511 characters.
  return FromWide(name, std::min<size_t>(static_cast<size_t>(std::max<SQLINTEGER>(length, 0)) /
                                             sizeof(SQLWCHAR),
                                         511));
}

void TAdoConnection::SetDefaultDatabase(const std::string& name) {
  if (!connection_)
    throw EComError(kComIllegalOperation,
                    "Operation is not allowed when the object is closed.");
  // Zero-terminated, with room to spare: some drivers convert a few
  // characters beyond the given length.
  std::u16string wide = ToWide(name);
  wide.append(4, u'\0');
  CheckOdbc(SQLSetConnectAttrW(Dbc(connection_), SQL_ATTR_CURRENT_CATALOG, WidePtr(wide),
                               SQL_NTS),
            SQL_HANDLE_DBC, connection_, "SQLSetConnectAttr");
}

std::string TAdoConnection::DbmsName() {
  if (!connection_) return std::string();
  std::string result;
  // Name first, then version, joined by a blank. An item the driver doesn't answer is skipped, so
  // a version alone has no leading blank.
  for (SQLUSMALLINT info : {static_cast<SQLUSMALLINT>(SQL_DBMS_NAME),
                            static_cast<SQLUSMALLINT>(SQL_DBMS_VER)}) {
    SQLWCHAR text[256];
    SQLSMALLINT length = 0;
    if (SQL_SUCCEEDED(SQLGetInfoW(Dbc(connection_), info, text, sizeof(text), &length))) {
      if (!result.empty()) result += ' ';
      result += FromWide(text, std::min<size_t>(static_cast<size_t>(length) / sizeof(SQLWCHAR), 255));
    }
  }
  return result;
}
