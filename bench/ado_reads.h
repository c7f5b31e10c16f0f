#pragma once
// What the ADO benchmarks share: the 1,000,000-row table of the MySQL
// benchmarks (database mxt_mysql_bench, table big: ten mixed columns; made
// here when missing) on the private MariaDB server, reached through the
// MariaDB ODBC driver; the ODBC driver called directly with bound columns;
// and the layer's connection and read-only query dataset over the ADO
// driver. The server is named by MX_TEST_DB_* and the ODBC driver
// "MariaDB" by the odbcinst.ini under ODBCSYSINI (as scripts/test writes
// it).

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bench/dataset_reads.h"
#include "bench/typed_reads.h"
#include "db/components/connection.h"
#include "db/components/read_only_query.h"
#include "db/dbc/dbc_interfaces.h"
#include "db/dbc/driver_manager.h"
#include "db/drivers/ado/ado_driver.h"
#include "platform/data/field.h"
#include "platform/data/numeric_fields.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/datetime.h"
#include "tests/platform/ado/odbc_sources.h"

namespace ado_reads {

using namespace typed_reads;

constexpr int kRows = 1000000;
constexpr char kDatabase[] = "mxt_mysql_bench";
constexpr char kQuery[] =
    "SELECT id, qty, name, price, made, note, ratio, big, small, code FROM big";

// A connection of the layer's ADO driver to `database`.
inline Ref<IDbConnection> Connect(const std::string& database) {
  RegisterAdoDriver();
  return DriverManager->GetConnection("dbc:ado:" + odbc_sources::MariaDB(database) + "?UID=" +
                                      odbc_sources::MariaDBUser() +
                                      ";PWD=" + odbc_sources::MariaDBPassword());
}

// Makes the table when it is missing or has another row count.
inline void EnsureTable() {
  static bool done = false;
  if (done) return;
  Connect(odbc_sources::MariaDBDatabase())
      ->CreateStatement()
      ->ExecuteUpdate(std::string("CREATE DATABASE IF NOT EXISTS ") + kDatabase);
  EnsureMariaDbTable(*Connect(kDatabase));
  done = true;
}

// The rows one fetch of the raw reads brings (SQL_ATTR_ROW_ARRAY_SIZE).
constexpr SQLULEN kRawBlock = 256;

// The ODBC driver directly: every column bound to an array of its type
// (a block of rows a fetch), texts as the driver's narrow characters in the
// connection's character set (UTF-8, which the driver passes through; its
// wide conversion costs more and loses letters), and each value converted
// as the layer's typed getters would (texts into the system's code page);
// the rows read, -1 when the connection or the query fails. With `held`,
// the rows are kept there first and read from there after the last one.
inline int64_t ReadOdbc(Sink& sink, const std::string& sql = kQuery, HeldRows* held = nullptr) {
  SQLHENV env;
  SQLHDBC dbc;
  SQLHSTMT stmt;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  std::u16string text = Cp1250ToUtf16(odbc_sources::MariaDB(kDatabase) +
                                      ";UID=" + odbc_sources::MariaDBUser() +
                                      ";PWD=" + odbc_sources::MariaDBPassword());
  if (!SQL_SUCCEEDED(SQLDriverConnectW(dbc, nullptr, reinterpret_cast<SQLWCHAR*>(text.data()),
                                       SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)))
    return -1;
  SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
  struct Row {
    SQLINTEGER Id, Qty;
    char Name[164], Price[32], Note[1024], Code[44];
    SQL_TIMESTAMP_STRUCT Made;
    double Ratio;
    SQLBIGINT Big;
    SQLSMALLINT Small;
    SQLLEN Ind[10];
  };
  std::vector<Row> rows(kRawBlock);
  SQLULEN fetched = 0;
  SQLSetStmtAttr(stmt, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(sizeof(Row)), 0);
  SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kRawBlock), 0);
  SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
  std::u16string query = Cp1250ToUtf16(sql);
  if (!SQL_SUCCEEDED(SQLExecDirectW(stmt, reinterpret_cast<SQLWCHAR*>(query.data()), SQL_NTS)))
    return -1;
  Row& r = rows[0];
  SQLBindCol(stmt, 1, SQL_C_SLONG, &r.Id, 0, &r.Ind[0]);
  SQLBindCol(stmt, 2, SQL_C_SLONG, &r.Qty, 0, &r.Ind[1]);
  SQLBindCol(stmt, 3, SQL_C_CHAR, r.Name, sizeof r.Name, &r.Ind[2]);
  SQLBindCol(stmt, 4, SQL_C_CHAR, r.Price, sizeof r.Price, &r.Ind[3]);
  SQLBindCol(stmt, 5, SQL_C_TYPE_TIMESTAMP, &r.Made, sizeof r.Made, &r.Ind[4]);
  SQLBindCol(stmt, 6, SQL_C_CHAR, r.Note, sizeof r.Note, &r.Ind[5]);
  SQLBindCol(stmt, 7, SQL_C_DOUBLE, &r.Ratio, 0, &r.Ind[6]);
  SQLBindCol(stmt, 8, SQL_C_SBIGINT, &r.Big, 0, &r.Ind[7]);
  SQLBindCol(stmt, 9, SQL_C_SSHORT, &r.Small, 0, &r.Ind[8]);
  SQLBindCol(stmt, 10, SQL_C_CHAR, r.Code, sizeof r.Code, &r.Ind[9]);
  auto narrow = [](const char* text, SQLLEN indicator) {
    if (indicator == SQL_NULL_DATA) return std::string();
    return Utf8ToCp1250(std::string_view(text, static_cast<size_t>(indicator)));
  };
  int64_t count = 0;
  while (SQL_SUCCEEDED(SQLFetch(stmt))) {
    for (SQLULEN k = 0; k < fetched; ++k) {
      const Row& row = rows[k];
      ++count;
      TDateTime date = 0, time = 0;
      TryEncodeDate(row.Made.year, row.Made.month, row.Made.day, date);
      TryEncodeTime(row.Made.hour, row.Made.minute, row.Made.second, 0, time);
      std::string code = narrow(row.Code, row.Ind[9]);
      while (!code.empty() && code.back() == ' ') code.pop_back();
      TakeRow(sink, held, row.Id, row.Qty, narrow(row.Name, row.Ind[2]),
              ParseDouble(row.Price,
                          row.Ind[3] == SQL_NULL_DATA ? 0 : static_cast<size_t>(row.Ind[3])),
              date + time, narrow(row.Note, row.Ind[5]), row.Ratio, row.Big,
              static_cast<int32_t>(row.Small), code);
    }
  }
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  SQLDisconnect(dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  if (held) held->Read(sink);
  return count;
}

// The ADO driver through the layer's public API (a forward-only result set
// over a forward-only record set), the same typed reads of every value;
// the rows read. `cached`: through the cached result set of an updatable
// query.
inline int64_t ReadAdo(Sink& sink, const std::string& sql = kQuery, bool cached = false) {
  Ref<IDbStatement> statement = Connect(kDatabase)->CreateStatement();
  statement->SetResultSetType(rkForwardOnly);
  if (cached) statement->SetResultSetConcurrency(raUpdatable);
  Ref<IDbResultSet> rs = statement->ExecuteQuery(sql);
  ReadAll(*rs, sink);
  const int64_t rows = rs->GetRow() - 1;
  rs->Close();
  return rows;
}

// A read-only query dataset over the ADO driver: the connection string
// stands as the component's database.
struct QueryDataset : TQueryWalk {
  explicit QueryDataset(const std::string& sql = kQuery) {
    RegisterAdoDriver();
    Connection.SetProtocol("ado");
    Connection.SetHostName("");
    Connection.SetDatabase(odbc_sources::MariaDB(kDatabase));
    Connection.SetUser(odbc_sources::MariaDBUser());
    Connection.SetPassword(odbc_sources::MariaDBPassword());
    UseQuery(sql);
  }
};

}  // namespace ado_reads
