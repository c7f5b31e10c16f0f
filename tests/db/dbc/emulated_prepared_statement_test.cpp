// The emulated prepared statement: markers, literals, the plain statement.

#include <gtest/gtest.h>

#include <algorithm>

#include "db/dbc/sql_exception.h"
#include "test_driver.h"

namespace {

class EmulatedPreparedStatementTest : public ::testing::Test {
 protected:
  std::shared_ptr<TTestLog> log = std::make_shared<TTestLog>();
  Ref<TTestDriver> driver{new TTestDriver(log)};
  Ref<IDbConnection> connection = driver->Connect("dbc:test:db", nullptr);

  Ref<TTestPreparedStatement> Prepared(const std::string& sql) {
    return Ref<TTestPreparedStatement>(
        dynamic_cast<TTestPreparedStatement*>(connection->PrepareStatement(sql).Get()));
  }
  // The text the plain statement received for one update.
  std::string Sent(const Ref<TTestPreparedStatement>& statement) {
    log->clear();
    statement->ExecuteUpdatePrepared();
    return log->empty() ? std::string() : log->front().substr(7);  // after "update "
  }
  // One update that must fail with the database error `message` before
  // anything reaches the plain statement.
  void ExpectRefused(const Ref<TTestPreparedStatement>& statement, const std::string& message) {
    log->clear();
    try {
      statement->ExecuteUpdatePrepared();
      ADD_FAILURE() << "no exception";
    } catch (const EDbSQLException& e) {
      EXPECT_EQ(e.Message(), message);
    }
    EXPECT_TRUE(log->empty());
  }
};

TEST_F(EmulatedPreparedStatementTest, WritesParametersAsLiterals) {
  struct Case {
    const char* sql;
    const char* sent;
  };
  const Case cases[] = {
      {"update t set a = ? where b = ?", "update t set a = 1 where b = 'it''s'"},
      {"update t set a=?,b=?", "update t set a=1,b='it''s'"},
      {"? + ?", "1 + 'it''s'"},
      // A "?" in a quoted text or a comment is no marker.
      {"update t set  a = '?' ,  b = ?", "update t set  a = '?' ,  b = 1"},
      {"update t /* why? */ set a = ?", "update t /* why? */ set a = 1"},
      // The text around the markers goes out as written: a line comment
      // ends at its line break and the clause after it stays in force.
      {"delete from t // why?\nwhere a = ?", "delete from t // why?\nwhere a = 1"},
      {"delete from t // note\r\n  where a = ? /* or ? */\n and b = ?",
       "delete from t // note\r\n  where a = 1 /* or ? */\n and b = 'it''s'"},
      {"update t\r\n   set a = 1", "update t\r\n   set a = 1"},
      {"update t set a = '?'  ", "update t set a = '?'  "},
  };
  for (const Case& c : cases) {
    Ref<TTestPreparedStatement> statement = Prepared(c.sql);
    statement->SetInt(1, 1);
    statement->SetString(2, "it's");
    EXPECT_EQ(Sent(statement), c.sent) << c.sql;
  }
}

TEST_F(EmulatedPreparedStatementTest, NullParametersUseTheirDefaultText) {
  Ref<TTestPreparedStatement> statement = Prepared("update t set a = ?, b = ?");
  statement->SetNull(1, stInteger);
  statement->SetDefaultValue(2, "'x'");
  EXPECT_EQ(Sent(statement), "update t set a = NULL, b = 'x'");
}

TEST_F(EmulatedPreparedStatementTest, MissingParameterIsTheDriversError) {
  Ref<TTestPreparedStatement> statement = Prepared("update t set a = ? where b = ?");
  statement->SetInt(1, 1);
  ExpectRefused(statement, "Input parameter count is less then expected");
}

TEST_F(EmulatedPreparedStatementTest, MarkersNeedTheDriversTokenizer) {
  driver->NoTokenizer = true;
  Ref<TTestPreparedStatement> statement = Prepared("update t set a = ?");
  statement->SetInt(1, 1);
  ExpectRefused(statement, "Tokenizer is not defined");
  // A text without markers needs none.
  EXPECT_EQ(Sent(Prepared("update t set a = 1")), "update t set a = 1");
}

TEST_F(EmulatedPreparedStatementTest, ReusesThePlainStatementWithTheFirstSettings) {
  Ref<TTestPreparedStatement> statement = Prepared("update t set a = 1");
  statement->SetMaxRows(7);
  EXPECT_EQ(statement->ExecuteUpdatePrepared(), 18);
  EXPECT_EQ(statement->GetUpdateCount(), 18);
  IDbStatement* plain = statement->PlainStatement();
  ASSERT_NE(plain, nullptr);
  statement->SetMaxRows(9);
  statement->ExecuteUpdatePrepared();
  EXPECT_EQ(statement->PlainStatement(), plain);
  EXPECT_EQ(plain->GetMaxRows(), 7);
  // Any text runs unchanged on the same plain statement.
  EXPECT_EQ(statement->ExecuteUpdate("update u"), 8);
  EXPECT_EQ(log->back(), "update update u");
}

TEST_F(EmulatedPreparedStatementTest, ExecuteKeepsThePlainStatementsResult) {
  driver->Tables["select a from t where a = 1"] = TTestTable{{{"A", stInteger}}, {{DbInteger(1)}}};
  Ref<TTestPreparedStatement> statement = Prepared("select a from t where a = ?");
  statement->SetInt(1, 1);
  ASSERT_TRUE(statement->ExecutePrepared());
  Ref<IDbResultSet> first = statement->GetResultSet();
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->Next());

  // The next execution closes the previous result first.
  ASSERT_TRUE(statement->ExecutePrepared());
  EXPECT_THROW(first->Next(), EDbSQLException);
  Ref<IDbResultSet> second = statement->GetResultSet();
  EXPECT_TRUE(second->Next());

  // Close, then execute again on the same plain statement.
  IDbStatement* plain = statement->PlainStatement();
  statement->Close();
  EXPECT_FALSE(statement->GetResultSet());
  EXPECT_FALSE(statement->Execute("update t set a = 2"));
  EXPECT_EQ(statement->GetUpdateCount(), 18);
  EXPECT_EQ(statement->PlainStatement(), plain);
}

TEST_F(EmulatedPreparedStatementTest, QueriesReturnTheResultWithoutKeepingIt) {
  driver->Tables["select 1"] = TTestTable{{{"A", stInteger}}, {{DbInteger(1)}}};
  Ref<TTestPreparedStatement> statement = Prepared("select 1");
  Ref<IDbResultSet> resultSet = statement->ExecuteQueryPrepared();
  EXPECT_TRUE(resultSet->Next());
  EXPECT_FALSE(statement->GetResultSet());
}

TEST_F(EmulatedPreparedStatementTest, EverythingIsFreedWithTheLastReference) {
  driver->Tables["select 1"] = TTestTable{{{"A", stInteger}}, {{DbInteger(1)}}};
  {
    Ref<TTestPreparedStatement> statement = Prepared("select ?");
    statement->SetInt(1, 1);
    statement->ExecutePrepared();
    log->clear();
  }
  // The prepared statement, its plain statement and the result set are all
  // gone; the sanitizer build checks that nothing leaks.
  EXPECT_NE(std::find(log->begin(), log->end(), "prepared destroyed"), log->end());
  EXPECT_NE(std::find(log->begin(), log->end(), "statement destroyed"), log->end());
  EXPECT_NE(std::find(log->begin(), log->end(), "result set destroyed"), log->end());
}

}  // namespace
