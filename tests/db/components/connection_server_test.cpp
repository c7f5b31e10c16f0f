// The connection component against the test server: the program's settings
// reach the session, logins (also with separators in the password) and
// their failures, and transactions as a second connection sees them.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "db/components/connection.h"
#include "db/dbc/sql_exception.h"
#include "tests/db/components/server_support.h"

namespace {

class ConnectionServerTest : public ComponentsServerTest {
 protected:
  void SetUp() override {
    ComponentsServerTest::SetUp();
    if (IsSkipped()) return;
    Execute(observer_,
            "CREATE TABLE IF NOT EXISTS t (id INT PRIMARY KEY, name VARCHAR(40)) "
            "ENGINE=InnoDB");
    Execute(observer_, "DELETE FROM t");
  }

  // The rows of t as the second connection sees them.
  std::string ObservedCount() { return QueryValue(observer_, "SELECT COUNT(*) FROM t"); }
};

TEST_F(ConnectionServerTest, SessionTakesTheSettingsInOrder) {
  std::vector<std::string> events;
  connection_.BeforeConnect = [&](TObject*) { events.push_back("BeforeConnect"); };
  connection_.AfterConnect = [&](TObject*) { events.push_back("AfterConnect"); };
  connection_.SetAutoCommit(false);
  connection_.SetTransactIsolationLevel(tiSerializable);
  Ref<ScopedStatementLog> log = ScopedStatementLog::Start();
  connection_.Connect();
  log->Stop();
  EXPECT_EQ(events, (std::vector<std::string>{"BeforeConnect", "AfterConnect"}));
  EXPECT_EQ(log->Statements,
            (std::vector<std::string>{"SET CHARACTER SET cp1250", "SET AUTOCOMMIT=0",
                                      "SET SESSION TRANSACTION ISOLATION LEVEL SERIALIZABLE"}));

  // What the server says of the session.
  EXPECT_EQ(QueryValue(connection_, "SELECT @@character_set_client"), "cp1250");
  EXPECT_EQ(QueryValue(connection_,
                       "SELECT VARIABLE_VALUE FROM information_schema.SESSION_STATUS "
                       "WHERE VARIABLE_NAME = 'COMPRESSION'"),
            "ON");
  EXPECT_EQ(QueryValue(connection_, "SELECT @@autocommit"), "0");
  EXPECT_EQ(QueryValue(connection_, "SELECT @@tx_isolation"), "SERIALIZABLE");
}

// A refused login, an unknown database and a server that cannot be reached
// raise the layer's exception with the code of the server or client, and
// leave the component disconnected, ready for the next attempt.
TEST_F(ConnectionServerTest, FailedConnectsRaiseWithTheServersCode) {
  bool after = false;
  connection_.AfterConnect = [&](TObject*) { after = true; };
  struct Case {
    const char* Setting;
    int32_t Code;
    int32_t OtherCode;  // of another client library generation
  };
  for (const Case& c :
       {Case{"password", 1045, 1045}, Case{"database", 1049, 1049}, Case{"port", 2002, 2003}}) {
    SCOPED_TRACE(c.Setting);
    SetUpForTestServer(connection_);
    const std::string setting = c.Setting;
    if (setting == "password") connection_.SetPassword("not the password");
    if (setting == "database") connection_.SetDatabase("mxt_no_such_database");
    if (setting == "port") connection_.SetPort(1);
    try {
      connection_.Connect();
      ADD_FAILURE() << "connected";
    } catch (const EDbSQLException& e) {
      EXPECT_TRUE(e.ErrorCode() == c.Code || e.ErrorCode() == c.OtherCode)
          << e.ErrorCode() << " " << e.Message();
    }
    EXPECT_FALSE(connection_.Connected());
    EXPECT_EQ(connection_.DbcConnection(), nullptr);
  }
  EXPECT_FALSE(after);
  SetUpForTestServer(connection_);
  connection_.Connect();
  EXPECT_TRUE(after);
}

// A password with ";", "=" and blanks would be cut short inside the URL; it
// travels beside it.
TEST_F(ConnectionServerTest, PasswordWithSeparatorsLogsIn) {
  const std::string password = "pa;ss= w=rd;UID=x";
  for (const char* host : {"127.0.0.1", "localhost"}) {
    Execute(observer_, std::string("DROP USER IF EXISTS 'mxt_odd'@'") + host + "'");
    Execute(observer_,
            std::string("CREATE USER 'mxt_odd'@'") + host + "' IDENTIFIED BY '" + password + "'");
    Execute(observer_, std::string("GRANT SELECT ON ") + kComponentsDatabase + ".* TO 'mxt_odd'@'" +
                           host + "'");
  }
  connection_.SetUser("mxt_odd");
  connection_.SetPassword(password);
  connection_.Connect();
  EXPECT_EQ(QueryValue(connection_, "SELECT SUBSTRING_INDEX(CURRENT_USER(), '@', 1)"), "mxt_odd");
  connection_.Disconnect();
  for (const char* host : {"127.0.0.1", "localhost"})
    Execute(observer_, std::string("DROP USER 'mxt_odd'@'") + host + "'");
}

TEST_F(ConnectionServerTest, NestedTransactionsCommitOnceOnTheServer) {
  connection_.Connect();
  Ref<ScopedStatementLog> log = ScopedStatementLog::Start();
  connection_.StartTransaction();
  connection_.StartTransaction();
  Execute(connection_, "INSERT INTO t VALUES (1, 'a')");
  connection_.Commit();
  EXPECT_EQ(ObservedCount(), "0");
  connection_.Commit();
  EXPECT_EQ(ObservedCount(), "1");
  log->Stop();
  EXPECT_EQ(std::count(log->Statements.begin(), log->Statements.end(), "COMMIT"), 1);
  // Back in auto-commit mode: the next row is visible at once.
  Execute(connection_, "INSERT INTO t VALUES (2, 'b')");
  EXPECT_EQ(ObservedCount(), "2");
}

TEST_F(ConnectionServerTest, RollbackUndoesOnTheServer) {
  connection_.Connect();
  Execute(connection_, "INSERT INTO t VALUES (1, 'kept')");
  Ref<ScopedStatementLog> log = ScopedStatementLog::Start();
  connection_.StartTransaction();
  Execute(connection_, "INSERT INTO t VALUES (2, 'undone')");
  Execute(connection_, "UPDATE t SET name = 'changed' WHERE id = 1");
  connection_.Rollback();
  log->Stop();
  EXPECT_EQ(ObservedCount(), "1");
  EXPECT_EQ(QueryValue(observer_, "SELECT name FROM t WHERE id = 1"), "kept");
  EXPECT_EQ(QueryValue(connection_, "SELECT COUNT(*) FROM t"), "1");
  // The rollback reached the server before auto-commit mode came back.
  const auto rollback = std::find(log->Statements.begin(), log->Statements.end(), "ROLLBACK");
  const auto autoCommit =
      std::find(log->Statements.begin(), log->Statements.end(), "SET AUTOCOMMIT=1");
  ASSERT_NE(rollback, log->Statements.end());
  EXPECT_LT(rollback, autoCommit);
  Execute(connection_, "INSERT INTO t VALUES (3, 'c')");
  EXPECT_EQ(ObservedCount(), "2");
}

// When the server drops the session in the middle of a transaction, the
// rollback fails; nothing of the transaction is committed, and the next
// Connect opens a new session in auto-commit mode.
TEST_F(ConnectionServerTest, RollbackOfADroppedSessionCommitsNothing) {
  connection_.Connect();
  connection_.StartTransaction();
  Execute(connection_, "INSERT INTO t VALUES (1, 'lost')");
  Execute(observer_, "KILL " + QueryValue(connection_, "SELECT CONNECTION_ID()"));
  try {
    connection_.Rollback();
    ADD_FAILURE() << "rolled back a dropped session";
  } catch (const EDbSQLException& e) {
    EXPECT_TRUE(e.ErrorCode() == 2006 || e.ErrorCode() == 2013) << e.ErrorCode();
  }
  EXPECT_FALSE(connection_.Connected());
  EXPECT_TRUE(connection_.AutoCommit());
  EXPECT_EQ(ObservedCount(), "0");

  connection_.Connect();
  EXPECT_TRUE(connection_.Connected());
  EXPECT_EQ(QueryValue(connection_, "SELECT @@autocommit"), "1");
  Execute(connection_, "INSERT INTO t VALUES (2, 'kept')");
  EXPECT_EQ(ObservedCount(), "1");
}

}  // namespace
