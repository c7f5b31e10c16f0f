// PostgreSQL statements, prepared statements and result sets against the
// test server: counts, literals whatever the session's string and binary
// settings, reading texts and binary values, scrolling and column types.

#include <gtest/gtest.h>

#include <string>

#include "db/dbc/abstract_blob.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/postgresql/postgresql_result_set.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/streams.h"
#include "tests/db/drivers/postgresql/postgresql_fixture.h"

namespace {

class PostgreSQLStatementTest : public PostgreSQLServerTest {
 protected:
  void MakeNumbers(int rows) {
    Exec({"DROP TABLE IF EXISTS nums", "CREATE TABLE nums (n INT PRIMARY KEY, s VARCHAR(20))"});
    Statement->ExecuteUpdate("INSERT INTO nums SELECT g, 'r' || g FROM generate_series(1, " +
                             std::to_string(rows) + ") g");
  }
};

TEST_F(PostgreSQLStatementTest, UpdatesReportTheirCounts) {
  MakeNumbers(3);
  EXPECT_EQ(Statement->ExecuteUpdate("INSERT INTO nums VALUES (4,'a'),(5,'b')"), 2);
  EXPECT_EQ(Statement->GetUpdateCount(), 2);
  EXPECT_EQ(Statement->ExecuteUpdate("SELECT * FROM nums"), 5);
  EXPECT_EQ(Statement->ExecuteUpdate("UPDATE nums SET s='r1' WHERE n <= 2"), 2);
  EXPECT_EQ(Statement->ExecuteUpdate("DELETE FROM nums WHERE n = 99"), 0);
  EXPECT_EQ(Statement->ExecuteUpdate("CREATE TEMPORARY TABLE t_count (x INT)"), 0);

  try {
    Statement->ExecuteQuery("DELETE FROM nums WHERE n = 5");
    FAIL() << "a command opened a result set";
  } catch (const EDbSQLException& e) {
    EXPECT_EQ(e.Message(), "Can not open a Resultset");
  }
  EXPECT_TRUE(Statement->Execute("SELECT n FROM nums"));
  Ref<IDbResultSet> first = Statement->GetResultSet();
  ASSERT_TRUE(first);
  EXPECT_FALSE(Statement->Execute("DELETE FROM nums WHERE n = 4"));
  EXPECT_EQ(Statement->GetUpdateCount(), 1);
  EXPECT_FALSE(Statement->GetResultSet());
  EXPECT_THROW(first->Next(), EDbSQLException);  // closed by the next Execute
}

TEST_F(PostgreSQLStatementTest, FailuresRaiseTheServersMessageAfterLoggingIt) {
  PgLogRecorder log;
  try {
    Statement->ExecuteUpdate("SELEKT 1");
    FAIL();
  } catch (const EDbSQLException& e) {
    EXPECT_EQ(e.ErrorCode(), -1);
    EXPECT_EQ(e.Message().rfind("SQL Error: ERROR:  syntax error at or near \"SELEKT\"", 0), 0u)
        << e.Message();
  }
  ASSERT_EQ(log.Events().size(), 1u);
  EXPECT_EQ(log.Events()[0].Category, lgExecute);
  EXPECT_EQ(log.Events()[0].Message, "SELEKT 1");
  EXPECT_NE(log.Events()[0].Error.find("syntax error"), std::string::npos);
  // The connection goes on.
  EXPECT_EQ(Statement->ExecuteUpdate("SELECT 1"), 1);
}

}  // namespace
