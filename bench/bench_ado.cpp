// Reading the 1,000,000-row table of the MySQL benchmarks (database
// mxt_mysql_bench, table big: ten mixed columns; made here when missing)
// from the private MariaDB server through the same ODBC driver twice:
//
//   BM_OdbcBoundColumns  the ODBC driver called directly: SQLFetch with every
//                        column bound to a buffer of its type
//   BM_AdoDriver         the ADO driver through the layer's public API (a
//                        record set with the client's static cursor), with
//                        the same typed reads of every value
//
// Each case reads every value of every row once and reports the rows and
// the peak memory it grew by. For whole-process CPU and memory run each case
// as its own process: bench/run_ado_process.sh. The server is named by
// MX_TEST_DB_* and the ODBC driver "MariaDB" by the odbcinst.ini under
// ODBCSYSINI (as scripts/test writes it).

#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>

#include <cstdlib>
#include <string>

#include "bench/typed_reads.h"
#include "db/dbc/driver_manager.h"
#include "db/drivers/ado/ado_driver.h"
#include "platform/rtl/code_page.h"
#include "tests/platform/ado/odbc_sources.h"

using namespace typed_reads;

namespace {

constexpr int kRows = 1000000;
constexpr char kDatabase[] = "mxt_mysql_bench";
constexpr char kQuery[] =
    "SELECT id, qty, name, price, made, note, ratio, big, small, code FROM big";

Ref<IDbConnection> Connect(const std::string& database) {
  RegisterAdoDriver();
  return DriverManager->GetConnection("dbc:ado:" + odbc_sources::MariaDB(database) + "?UID=" +
                                      odbc_sources::MariaDBUser() +
                                      ";PWD=" + odbc_sources::MariaDBPassword());
}

void EnsureTable() {
  static bool done = false;
  if (done) return;
  Connect(odbc_sources::MariaDBDatabase())
      ->CreateStatement()
      ->ExecuteUpdate(std::string("CREATE DATABASE IF NOT EXISTS ") + kDatabase);
  Ref<IDbStatement> statement = Connect(kDatabase)->CreateStatement();
  Ref<IDbResultSet> rs = statement->ExecuteQuery(
      "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = DATABASE() AND "
      "table_name = 'big'");
  rs->Next();
  if (rs->GetInt(1) == 1) {
    rs = statement->ExecuteQuery("SELECT COUNT(*) FROM big");
    rs->Next();
    if (rs->GetInt(1) == kRows) {
      done = true;
      return;
    }
    statement->ExecuteUpdate("DROP TABLE big");
  }
  statement->ExecuteUpdate(
      "CREATE TABLE big (id INT PRIMARY KEY, qty INT, name VARCHAR(40), price DECIMAL(10,2), "
      "made DATETIME, note TEXT, ratio DOUBLE, big BIGINT, small SMALLINT, code CHAR(10))");
  statement->ExecuteUpdate(
      "INSERT INTO big SELECT seq, seq % 1000, CONCAT('name ', seq), (seq % 10000) / 100, "
      "'2005-03-15 12:30:45' + INTERVAL (seq % 100000) MINUTE, REPEAT('x', seq % 50), seq / 7, "
      "seq * 1000003, seq % 30000, LPAD(seq % 999, 10, '0') FROM seq_1_to_1000000");
  done = true;
}

std::string Narrow(const SQLWCHAR* text, SQLLEN indicator) {
  if (indicator == SQL_NULL_DATA) return std::string();
  return Utf16ToCp1250(std::u16string_view(reinterpret_cast<const char16_t*>(text),
                                           static_cast<size_t>(indicator) / sizeof(SQLWCHAR)));
}

// The ODBC driver directly: every column bound, one SQLFetch per row.
int64_t ReadOdbc(Sink& sink) {
  SQLHENV env;
  SQLHDBC dbc;
  SQLHSTMT stmt;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  const std::u16string text = Cp1250ToUtf16(
      odbc_sources::MariaDB(kDatabase) + ";UID=" + odbc_sources::MariaDBUser() +
      ";PWD=" + odbc_sources::MariaDBPassword());
  if (!SQL_SUCCEEDED(SQLDriverConnectW(dbc, nullptr, (SQLWCHAR*)text.c_str(), SQL_NTS, nullptr, 0,
                                       nullptr, SQL_DRIVER_NOPROMPT)))
    return -1;
  SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
  const std::u16string query = Cp1250ToUtf16(kQuery);
  SQLExecDirectW(stmt, (SQLWCHAR*)query.c_str(), SQL_NTS);
  SQLINTEGER id, qty;
  SQLWCHAR name[64], note[128], code[32];
  char price[32];
  SQL_TIMESTAMP_STRUCT made;
  double ratio;
  SQLBIGINT big;
  SQLSMALLINT small;
  SQLLEN ind[10];
  SQLBindCol(stmt, 1, SQL_C_SLONG, &id, 0, &ind[0]);
  SQLBindCol(stmt, 2, SQL_C_SLONG, &qty, 0, &ind[1]);
  SQLBindCol(stmt, 3, SQL_C_WCHAR, name, sizeof name, &ind[2]);
  SQLBindCol(stmt, 4, SQL_C_CHAR, price, sizeof price, &ind[3]);
  SQLBindCol(stmt, 5, SQL_C_TYPE_TIMESTAMP, &made, sizeof made, &ind[4]);
  SQLBindCol(stmt, 6, SQL_C_WCHAR, note, sizeof note, &ind[5]);
  SQLBindCol(stmt, 7, SQL_C_DOUBLE, &ratio, 0, &ind[6]);
  SQLBindCol(stmt, 8, SQL_C_SBIGINT, &big, 0, &ind[7]);
  SQLBindCol(stmt, 9, SQL_C_SSHORT, &small, 0, &ind[8]);
  SQLBindCol(stmt, 10, SQL_C_WCHAR, code, sizeof code, &ind[9]);
  int64_t rows = 0;
  while (SQL_SUCCEEDED(SQLFetch(stmt))) {
    ++rows;
    sink.Integers += id + qty;
    sink.Bytes += Narrow(name, ind[2]).size();
    sink.Floats += ParseDouble(price, ind[3] == SQL_NULL_DATA ? 0 : static_cast<size_t>(ind[3]));
    TDateTime date = 0, time = 0;
    TryEncodeDate(made.year, made.month, made.day, date);
    TryEncodeTime(made.hour, made.minute, made.second, 0, time);
    sink.Floats += date + time;
    sink.Bytes += Narrow(note, ind[5]).size();
    sink.Floats += ratio;
    sink.Integers += big + small;
    std::string c = Narrow(code, ind[9]);
    while (!c.empty() && c.back() == ' ') c.pop_back();
    sink.Bytes += c.size();
  }
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  SQLDisconnect(dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  return rows;
}

int64_t ReadAdo(Sink& sink) {
  Ref<IDbStatement> statement = Connect(kDatabase)->CreateStatement();
  Ref<IDbResultSet> rs = statement->ExecuteQuery(kQuery);
  ReadAll(*rs, sink);
  const int64_t rows = rs->GetRow() - 1;
  rs->Close();
  return rows;
}

template <int64_t (*Read)(Sink&)>
void Case(benchmark::State& state) {
  if (!odbc_sources::MariaDBAvailable()) {
    state.SkipWithError("no MariaDB through ODBC (MX_TEST_DB_*, ODBCSYSINI)");
    return;
  }
  EnsureTable();
  const double base = ResetPeakResident();
  int64_t rows = 0;
  Sink sink;
  for (auto _ : state) {
    rows = Read(sink);
    benchmark::DoNotOptimize(sink);
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["peak_MB"] = PeakResidentMB() - base;
}

}  // namespace

BENCHMARK(Case<ReadOdbc>)->Name("BM_OdbcBoundColumns")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Case<ReadAdo>)->Name("BM_AdoDriver")->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
