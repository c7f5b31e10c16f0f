// The ODBC environment, text conversion and diagnostics of the object model.

#include "platform/ado/odbc_support.h"

#include <cstring>
#include <mutex>

#include "platform/ado/ado_recordset.h"
#include "platform/ado/com_error.h"
#include "platform/rtl/code_page.h"

// Gives the object model its ODBC environment, sends statement texts to the driver and turns
// failed calls into EComError. Statement text passes from the code page to UTF-16 or UTF-8 just
// before the call, and diagnostic text comes back through FromWide. A return code goes to
// CheckOdbc together with the handle that holds its records, before another call on that handle
// replaces them. The environment is a function-local static: concurrent first callers wait for one
// initialisation, and if that throws, the next call tries again.
SQLHENV OdbcEnvironment() {
  static SQLHENV environment = [] {
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
      throw EComError(kComFail, "The ODBC driver manager could not make an environment");
    // The version has to be set before a connection handle is allocated on the environment; the
    // driver manager refuses the allocation otherwise.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    return env;
  }();
  return environment;
}

std::u16string ToWide(const std::string& text) { return Cp1250ToUtf16(text); }

// The length counts 16-bit units, not bytes, and no terminator is looked for.
std::string FromWide(const SQLWCHAR* text, size_t length) {
  return Utf16ToCp1250(std::u16string_view(reinterpret_cast<const char16_t*>(text), length));
}

SQLRETURN ExecDirectText(SQLHSTMT statement, const std::string& text, bool narrowUtf8) {
  if (narrowUtf8) {
    // The converted copy must outlive the call, which receives a bare pointer. SQL_NTS makes the
    // driver read up to the first zero, so a text with an embedded zero ends there.
    std::string narrow = Cp1250ToUtf8(text);
    return SQLExecDirect(statement, reinterpret_cast<SQLCHAR*>(narrow.data()), SQL_NTS);
  }
  std::u16string wide = ToWide(text);
  return SQLExecDirectW(statement, WidePtr(wide), SQL_NTS);
}

SQLRETURN PrepareText(SQLHSTMT statement, const std::string& text, bool narrowUtf8) {
  if (narrowUtf8) {
    std::string narrow = Cp1250ToUtf8(text);
    return SQLPrepare(statement, reinterpret_cast<SQLCHAR*>(narrow.data()), SQL_NTS);
  }
  std::u16string wide = ToWide(text);
  return SQLPrepareW(statement, WidePtr(wide), SQL_NTS);
}

void CheckOdbc(SQLRETURN ret, SQLSMALLINT handleType, SQLHANDLE handle, const char* what) {
  // SQL_NO_DATA and SQL_NEED_DATA are answers, not failures; the caller has to tell them from
  // success itself.
  if (ret == SQL_SUCCESS || ret == SQL_SUCCESS_WITH_INFO || ret == SQL_NO_DATA ||
      ret == SQL_NEED_DATA)
    return;
  std::string message;
  std::string firstState;
  SQLINTEGER firstNative = 0;
  // Records count from 1. At most eight are gathered, and a null handle skips the loop, leaving
  // the fallback message.
  for (SQLSMALLINT record = 1; record <= 8 && handle; ++record) {
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLWCHAR text[2048];
    SQLSMALLINT length = 0;
    const SQLRETURN r = SQLGetDiagRecW(handleType, handle, record, state, &native, text,
                                       static_cast<SQLSMALLINT>(sizeof(text) / sizeof(text[0])),
                                       &length);
    if (!SQL_SUCCEEDED(r)) break;
    // For a truncated message the length reported is that of the full text. With 3000 units
    // reported, only the 2047 that fit before the terminator are read.
    const size_t shown =
        std::min<size_t>(static_cast<size_t>(std::max<SQLSMALLINT>(length, 0)),
                         sizeof(text) / sizeof(text[0]) - 1);
    // The state and native number come from the first record alone; later records only add their
    // text after "; ".
    if (record == 1) {
      firstState = FromWide(state, 5);
      firstNative = native;
    } else {
      message += "; ";
    }
    message += FromWide(text, shown);
  }
  if (message.empty()) message = std::string(what) + " failed";
  throw EComError(kComFail, message, firstNative, firstState);
}

TOdbcStatement::TOdbcStatement(SQLHDBC connection) {
  const SQLRETURN ret = SQLAllocHandle(SQL_HANDLE_STMT, connection, &handle_);
  // No statement exists yet on failure, so the records are read from the connection.
  CheckOdbc(ret, SQL_HANDLE_DBC, connection, "SQLAllocHandle");
}

TOdbcStatement::~TOdbcStatement() {
  if (handle_) SQLFreeHandle(SQL_HANDLE_STMT, handle_);
}

uint32_t GetDataAbilities(void* connection) {
  if (!connection) return 0;
  SQLHDBC dbc = static_cast<SQLHDBC>(connection);
  SQLUINTEGER extensions = 0;
  if (!SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_GETDATA_EXTENSIONS, &extensions, sizeof extensions,
                                nullptr)))
    return 0;
  uint32_t abilities = 0;
  // One bit stands for both abilities, so a driver that reports only one of them does not get it.
  if ((extensions & SQL_GD_ANY_COLUMN) && (extensions & SQL_GD_ANY_ORDER))
    abilities |= TAdoRecordset::kGetDataAnyColumn;
  if (extensions & SQL_GD_BOUND) abilities |= TAdoRecordset::kGetDataBound;
  return abilities;
}
