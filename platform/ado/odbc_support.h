#pragma once
// What the object model's sources share about the ODBC driver manager:
// the environment, text conversion between the system's code page and the
// driver manager's wide characters, and turning diagnostic records into
// EComError. Included only by the sources of this folder.

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <string>

// The process's one ODBC environment (ODBC 3 behaviour), made on first use.
SQLHENV OdbcEnvironment();

// cp1250 text to the driver manager's wide characters and back.
std::u16string ToWide(const std::string& text);
std::string FromWide(const SQLWCHAR* text, size_t length);
inline const SQLWCHAR* WidePtr(const std::u16string& text) {
  return reinterpret_cast<const SQLWCHAR*>(text.c_str());
}
inline SQLWCHAR* WidePtr(std::u16string& text) { return reinterpret_cast<SQLWCHAR*>(text.data()); }

// Runs or prepares a statement text (cp1250): as wide characters, or, for a
// driver whose texts are narrow UTF-8 (`narrowUtf8`), as those.
SQLRETURN ExecDirectText(SQLHSTMT statement, const std::string& text, bool narrowUtf8);
SQLRETURN PrepareText(SQLHSTMT statement, const std::string& text, bool narrowUtf8);

// Raises EComError with the handle's diagnostic records when `ret` is a
// failure (SQL_ERROR, SQL_INVALID_HANDLE); `what` names the call when the
// driver left no record.
void CheckOdbc(SQLRETURN ret, SQLSMALLINT handleType, SQLHANDLE handle, const char* what);

// What the connection's driver allows of SQLGetData, as
// TAdoRecordset::kGetData* bits (the driver is asked): unbound columns
// after bound ones and in any order; bound columns.
uint32_t GetDataAbilities(void* connection);

// A statement handle freed when it goes out of scope.
class TOdbcStatement {
 public:
  explicit TOdbcStatement(SQLHDBC connection);
  ~TOdbcStatement();
  TOdbcStatement(const TOdbcStatement&) = delete;
  TOdbcStatement& operator=(const TOdbcStatement&) = delete;
  SQLHSTMT Handle() const { return handle_; }
  void Check(SQLRETURN ret, const char* what) { CheckOdbc(ret, SQL_HANDLE_STMT, handle_, what); }

 private:
  SQLHSTMT handle_ = SQL_NULL_HSTMT;
};
