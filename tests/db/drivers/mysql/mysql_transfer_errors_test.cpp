// Errors the server raises while it sends the rows of a query (an error in
// a sub-query, the statement's time limit, a killed query, a lost
// connection) reach the caller with the server's code and message on every
// way of reading the result and from ExecuteUpdate; an interrupted update
// is never reported as done.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "db/dbc/sql_exception.h"
#include "tests/db/drivers/mysql/mysql_driver_fixture.h"
#include "tests/db/drivers/mysql/raw_client.h"
#include "tests/db/drivers/mysql/read_paths.h"

namespace {

// The code and message of the EDbSQLException `operation` raises.
std::string ErrorOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const EDbSQLException& e) {
    return std::to_string(e.ErrorCode()) + " " + e.Message();
  }
  return "no error";
}

class TransferErrorsTest : public MySQLServerTest {};

TEST_F(TransferErrorsTest, ErrorsWhileRowsArriveKeepTheServersWord) {
  // Rows that take 10 ms each: the second connection's command meets the
  // query while it sends them (at most about 3 s for the 300 rows).
  const std::string slow = "SELECT seq, SLEEP(0.01) FROM seq_1_to_300";
  struct Failure {
    const char* Name;
    std::string Sql;
    const char* Kill;  // a command of a second connection, or none
    const char* Error;
  };
  const Failure failures[] = {
      {"error in a sub-query",
       "SELECT s.seq, (SELECT 1 FROM seq_1_to_2 t WHERE s.seq > 3) FROM seq_1_to_10 s", nullptr,
       "1242 SQL Error: Subquery returns more than 1 row"},
      {"statement time limit", "SET STATEMENT max_statement_time=0.1 FOR " + slow, nullptr,
       "1969 SQL Error: Query execution was interrupted (max_statement_time exceeded)"},
      {"killed query", slow, "KILL QUERY", "1317 SQL Error: Query execution was interrupted"},
      {"lost connection", slow, "KILL", "2013 SQL Error: Lost connection to server during query"},
      // A table's rows: a cache whose catalog is read first takes them as a
      // stream.
      {"killed query over a table", "SELECT n, SLEEP(0.01) FROM slow_table", "KILL QUERY",
       "1317 SQL Error: Query execution was interrupted"},
  };
  Exec({"DROP TABLE IF EXISTS slow_table", "CREATE TABLE slow_table (n INT PRIMARY KEY)",
        "INSERT INTO slow_table SELECT seq FROM seq_1_to_300"});
  for (const Failure& f : failures) {
    for (int way = 0; way <= 4; ++way) {
      const bool update = way == 4;
      SCOPED_TRACE(std::string(f.Name) + ", " +
                   (update ? "ExecuteUpdate" : ReadPathName(static_cast<TReadPath>(way))));
      Ref<IDbConnection> connection = ConnectTo(Database());
      const auto read = [&] {
        if (update) {
          connection->CreateStatement()->ExecuteUpdate(f.Sql);
          return;
        }
        Ref<IDbResultSet> rs = OpenReadPath(connection, f.Sql, static_cast<TReadPath>(way));
        for (int rows = 0; rows < 1000 && rs->Next(); ++rows) {
        }
      };
      std::string error;
      if (f.Kill)
        WhileKilling(connection, f.Kill, [&] { error = ErrorOf(read); });
      else
        error = ErrorOf(read);
      EXPECT_EQ(error, f.Error);
    }
  }
}

// An update the server interrupts raises; nothing reports it as done.
TEST_F(TransferErrorsTest, AnInterruptedUpdateRaises) {
  Exec({"DROP TABLE IF EXISTS slow_rows", "CREATE TABLE slow_rows (n INT, v INT)",
        "INSERT INTO slow_rows SELECT seq, 0 FROM seq_1_to_300"});
  Ref<IDbConnection> connection = ConnectTo(Database());
  std::string error;
  WhileKilling(connection, "KILL QUERY", [&] {
    error = ErrorOf([&] {
      connection->CreateStatement()->ExecuteUpdate("UPDATE slow_rows SET v = 1 + SLEEP(0.01)");
    });
  });
  EXPECT_EQ(error, "1317 SQL Error: Query execution was interrupted");
  EXPECT_EQ(ErrorOf([&] {
              connection->CreateStatement()->ExecuteUpdate(
                  "SET STATEMENT max_statement_time=0.1 FOR "
                  "UPDATE slow_rows SET v = 2 + SLEEP(0.01)");
            }),
            "1969 SQL Error: Query execution was interrupted (max_statement_time exceeded)");
}

}  // namespace
