// The MySQL driver and connection against the test server: connecting with
// the application's properties, refused connects, auto-commit, isolation
// levels, commit and rollback.

#include "db/drivers/mysql/mysql_connection.h"

#include <gtest/gtest.h>

#include "db/dbc/sql_exception.h"
#include "db/drivers/mysql/mysql_driver.h"
#include "tests/db/drivers/mysql/mysql_driver_fixture.h"

namespace {

// Gives the first column of the first row as text; columns count from 1. The statement is a
// temporary that the caller lets go of at once, so the result set has to stay readable without it.
std::string QueryText(const Ref<IDbConnection>& connection, const std::string& sql) {
  Ref<IDbResultSet> rs = connection->CreateStatement()->ExecuteQuery(sql);
  EXPECT_TRUE(rs->Next()) << sql;
  return rs->GetString(1);
}

TEST(MySQLDriverTest, ProtocolsAndVersion) {
  Ref<IDbDriver> driver = MySQLDriver();
  EXPECT_EQ(
      driver->GetSupportedProtocols(),
      (std::vector<std::string>{"mysql", "mysql-3.20", "mysql-3.23", "mysql-4.0", "mysql-4.1"}));
  EXPECT_EQ(driver->GetMajorVersion(), 1);
  EXPECT_EQ(driver->GetMinorVersion(), 1);
  EXPECT_TRUE(driver->AcceptsURL("dbc:mysql-4.1://host/db"));
  EXPECT_FALSE(driver->AcceptsURL("dbc:postgresql://host/db"));
  // The driver manager must hand back the very object MySQLDriver() gives, not another instance.
  EXPECT_EQ(DriverManager->GetDriver("dbc:mysql://host/db"), driver);
  EXPECT_TRUE(driver->GetTokenizer());
}

TEST(MySQLDriverTest, SelectsThePlainDriverOfTheProtocol) {
  Ref<TDbMySQLDriver> driver(new TDbMySQLDriver);
  // A URL without a version selects the 4.1 driver; the others select exactly the generation they
  // name.
  const std::pair<const char*, const char*> cases[] = {
      {"dbc:mysql://h/d", "mysql-4.1"},       {"dbc:mysql-4.1://h/d", "mysql-4.1"},
      {"dbc:mysql-4.0://h/d", "mysql-4.0"},   {"dbc:mysql-3.23://h/d", "mysql-3.23"},
      {"dbc:mysql-3.20://h/d", "mysql-3.20"},
  };
  for (const auto& [url, protocol] : cases)
    EXPECT_EQ(driver->SelectPlainDriver(url)->GetProtocol(), protocol) << url;
  // An unlisted version raises and doesn't fall back to the nearest generation.
  EXPECT_THROW(driver->SelectPlainDriver("dbc:mysql-5.0://h/d"), EDbSQLException);
}

class MySQLConnectionTest : public MySQLServerTest {};

TEST_F(MySQLConnectionTest, ConnectsAndSendsTheCodePageFirst) {
  // The recorder must exist before the connection is made, or the first two events would be
  // missed.
  ScopedLogRecorder log;
  Ref<IDbConnection> connection = ConnectTo(Database());
  // Stops the test if events are missing, since entries 0 and 1 are read next.
  ASSERT_GE(log.Events().size(), 2u);
  EXPECT_EQ(log.Events()[0].Category, lgConnect);
  EXPECT_EQ(log.Events()[0].Protocol, "mysql-4.1");
  EXPECT_EQ(log.Events()[0].Message,
            "CONNECT TO \"" + Database() + "\" AS USER \"" + TestServer::Get().User + "\"");
  EXPECT_EQ(log.Events()[1].Category, lgExecute);
  EXPECT_EQ(log.Events()[1].Message, "SET CHARACTER SET cp1250");
  EXPECT_EQ(QueryText(connection, "SELECT @@character_set_client"), "cp1250");
  EXPECT_EQ(QueryText(connection, "SELECT DATABASE()"), Database());
  // A fresh connection sends no auto-commit or isolation statement.
  for (const RecordedEvent& e : log.Events()) {
    EXPECT_EQ(e.Message.find("AUTOCOMMIT"), std::string::npos);
    EXPECT_EQ(e.Message.find("ISOLATION"), std::string::npos);
  }

  // Drops the events so far, so that the count below covers Close alone.
  log.Events().clear();
  connection->Close();
  EXPECT_TRUE(connection->IsClosed());
  // Once closed, the connection must no longer hand out a client handle. The cast is reached only
  // if the interface is supported.
  EXPECT_FALSE(Supports<IDbMySQLConnection>(connection) &&
               RefCast<IDbMySQLConnection>(connection)->GetConnectionHandle());
  ASSERT_EQ(log.Events().size(), 1u);
  EXPECT_EQ(log.Events()[0].Category, lgDisconnect);
  EXPECT_EQ(log.Events()[0].Message, "DISCONNECT FROM \"" + Database() + "\"");
  // A statement factory opens the connection again.
  EXPECT_EQ(QueryText(connection, "SELECT 1"), "1");
}

TEST_F(MySQLConnectionTest, RefusedConnectsRaiseTheServersError) {
  {
    // The block ends the recorder's life before the second refused connect, which isn't checked
    // against the log.
    ScopedLogRecorder log;
    try {
      TStringList properties;
      AddApplicationProperties(properties);
      DriverManager->GetConnectionWithParams(TestServerUrl(Database(), "mysql", "wrong-password"),
                                             &properties);
      FAIL() << "a wrong password connected";
    } catch (const EDbSQLException& e) {
      EXPECT_EQ(e.ErrorCode(), 1045);
      // A search anchored at position 0: the message must start with this text; the rest, such as
      // user and host, varies.
      EXPECT_EQ(e.Message().rfind("SQL Error: Access denied", 0), 0u) << e.Message();
      // A single event shows that no code-page statement was tried after the refusal.
      ASSERT_EQ(log.Events().size(), 1u);
      EXPECT_EQ(log.Events()[0].Category, lgConnect);
      EXPECT_EQ(log.Events()[0].ErrorCode, 1045);
      EXPECT_EQ(log.Events()[0].Protocol, "mysql-4.1");
      // The log holds the server's bare text; the exception puts "SQL Error: " before it.
      EXPECT_EQ("SQL Error: " + log.Events()[0].Error, e.Message());
    }
  }
  // Port 1 is closed on the test machine.
  TStringList properties;
  AddApplicationProperties(properties);
  // The password is right this time, so the closed port alone makes the connect fail.
  EXPECT_THROW(
      DriverManager->GetConnectionWithParams(
          TestServerUrl(Database(), "mysql-4.1", TestServer::Get().Password, 1), &properties),
      EDbSQLException);
}

TEST_F(MySQLConnectionTest, SettingsReachTheServerOnlyWhenTheyChange) {
  ScopedLogRecorder log;
  Connection->SetAutoCommit(false);
  // Repeats the current setting and must send nothing, which is why the list below has "SET
  // AUTOCOMMIT=0" only once.
  Connection->SetAutoCommit(false);
  EXPECT_EQ(QueryText(Connection, "SELECT @@autocommit"), "0");
  Connection->SetAutoCommit(true);
  EXPECT_EQ(QueryText(Connection, "SELECT @@autocommit"), "1");

  // The order matters. tiNone and tiReadUncommitted both map to READ UNCOMMITTED on the server,
  // but they are different settings, so moving from one to the other still sends the statement.
  // That is why it closes the list twice.
  const std::pair<TDbTransactIsolationLevel, const char*> levels[] = {
      {tiSerializable, "SERIALIZABLE"},        {tiReadCommitted, "READ-COMMITTED"},
      {tiRepeatableRead, "REPEATABLE-READ"},   {tiNone, "READ-UNCOMMITTED"},
      {tiReadUncommitted, "READ-UNCOMMITTED"},
  };
  for (const auto& [level, name] : levels) {
    Connection->SetTransactionIsolation(level);
    EXPECT_EQ(Connection->GetTransactionIsolation(), level);
    EXPECT_EQ(QueryText(Connection, "SELECT @@tx_isolation"), name);
  }
  std::vector<std::string> sent;
  // Keeps messages that begin with "SET " and so leaves out the queries made by QueryText. Two
  // auto-commit changes and five levels make seven statements.
  for (const RecordedEvent& e : log.Events())
    if (e.Message.rfind("SET ", 0) == 0) sent.push_back(e.Message);
  EXPECT_EQ(sent,
            (std::vector<std::string>{"SET AUTOCOMMIT=0", "SET AUTOCOMMIT=1",
                                      "SET SESSION TRANSACTION ISOLATION LEVEL SERIALIZABLE",
                                      "SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED",
                                      "SET SESSION TRANSACTION ISOLATION LEVEL REPEATABLE READ",
                                      "SET SESSION TRANSACTION ISOLATION LEVEL READ UNCOMMITTED",
                                      "SET SESSION TRANSACTION ISOLATION LEVEL READ UNCOMMITTED"}));
}

TEST_F(MySQLConnectionTest, CommitAndRollbackEndTheTransactionWhateverTheIsolationLevel) {
  // The engine is named because rollback needs a transactional table; on a non-transactional one
  // the inserted row would stay.
  Exec({"DROP TABLE IF EXISTS tx", "CREATE TABLE tx (id INT PRIMARY KEY) ENGINE=InnoDB"});
  // A second session sees only what the first has committed, so its count tells whether a row
  // really reached the table.
  Ref<IDbConnection> other = ConnectTo(Database());
  auto count = [&] { return QueryText(other, "SELECT COUNT(*) FROM tx"); };

  // The isolation level stays at its default (none chosen).
  ASSERT_EQ(Connection->GetTransactionIsolation(), tiNone);
  Connection->SetAutoCommit(false);
  Exec({"INSERT INTO tx VALUES (1)"});
  // If this sent nothing because no level was chosen, switching auto-commit on would commit the
  // open transaction and the count would be 1.
  Connection->Rollback();
  Connection->SetAutoCommit(true);  // must not commit the rolled-back row
  EXPECT_EQ(count(), "0");

  Connection->SetAutoCommit(false);
  Exec({"INSERT INTO tx VALUES (2)"});
  // The insert has succeeded but isn't committed, so the other session must not see it yet.
  EXPECT_EQ(count(), "0");
  Connection->Commit();
  EXPECT_EQ(count(), "1");

  // With auto-commit on there is no transaction: nothing is sent.
  Connection->SetAutoCommit(true);
  // Recording starts after auto-commit is switched on, whose own statement would otherwise spoil
  // the check for an empty log.
  ScopedLogRecorder log;
  Connection->Commit();
  Connection->Rollback();
  EXPECT_TRUE(log.Events().empty());
}

// A reconnect puts the new server session in the state the connection's
// settings describe: a transaction begun after it can still be rolled back
// (the row never reaches a second connection), and the isolation level set
// before holds.
TEST_F(MySQLConnectionTest, AReconnectedSessionKeepsTheConnectionsSettings) {
  Exec({"DROP TABLE IF EXISTS tx", "CREATE TABLE tx (id INT PRIMARY KEY) ENGINE=InnoDB"});
  Ref<IDbConnection> other = ConnectTo(Database());
  Connection->SetAutoCommit(false);
  Connection->SetTransactionIsolation(tiSerializable);
  Connection->SetReadOnly(false);
  Connection->SetCatalog("kept");
  // The two passes differ only in who opens the connection: Open() itself, or the first
  // CreateStatement inside QueryText.
  for (bool explicitOpen : {true, false}) {
    Connection->Close();
    if (explicitOpen) Connection->Open();  // else the statement factory opens it
    // Reads both settings from the server and not from the connection object, so it shows they
    // were sent to the new session.
    EXPECT_EQ(QueryText(Connection, "SELECT CONCAT(@@autocommit + 0, ' ', @@tx_isolation)"),
              "0 SERIALIZABLE");
    // Both passes insert the same key. Had the new session been left at auto-commit, the row would
    // have survived the rollback and been counted below.
    Connection->CreateStatement()->ExecuteUpdate("INSERT INTO tx VALUES (1)");
    Connection->Rollback();
    EXPECT_EQ(QueryText(other, "SELECT COUNT(*) FROM tx"), "0");
  }
  // Read-only and catalog must survive the reconnects as well.
  EXPECT_FALSE(Connection->IsReadOnly());
  EXPECT_EQ(Connection->GetCatalog(), "kept");

  // Back at auto-commit, a reconnect sends the code page and the level last
  // sent (no level chosen reads as READ UNCOMMITTED once a level was set).
  Connection->SetAutoCommit(true);
  Connection->SetTransactionIsolation(tiNone);
  // Created after the two settings, so that only statements sent by the reconnect are collected;
  // the category test below drops the disconnect and connect events.
  ScopedLogRecorder log;
  Connection->Close();
  Connection->Open();
  std::vector<std::string> sent;
  for (const RecordedEvent& e : log.Events())
    if (e.Category == lgExecute) sent.push_back(e.Message);
  // There is no auto-commit statement, because a new server session already starts with it on.
  EXPECT_EQ(sent,
            (std::vector<std::string>{"SET CHARACTER SET cp1250",
                                      "SET SESSION TRANSACTION ISOLATION LEVEL READ UNCOMMITTED"}));
}

TEST_F(MySQLConnectionTest, CatalogIsOnlyStoredAndCallsAreUnsupported) {
  ScopedLogRecorder log;
  Connection->SetCatalog("elsewhere");
  EXPECT_EQ(Connection->GetCatalog(), "elsewhere");
  // Checked before the query below, which would add an event of its own.
  EXPECT_TRUE(log.Events().empty());
  // The session is still in its original database, although the connection reports the catalog
  // just set.
  EXPECT_EQ(QueryText(Connection, "SELECT DATABASE()"), Database());
  EXPECT_THROW(Connection->PrepareCall("CALL p()"), EDbSQLException);
  EXPECT_EQ(Connection->NativeSQL("SELECT 1"), "SELECT 1");
}

}  // namespace
