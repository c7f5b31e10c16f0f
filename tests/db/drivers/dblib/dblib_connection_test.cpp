// Logging in through the real client library to the tests' own TDS server:
// the login items, the batches of opening and of the transaction modes, the
// errors the client and the server report.

#include <gtest/gtest.h>

#include "dblib_fixture.h"
#include "db/dbc/driver_manager.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/dblib/dblib_plain_driver.h"

namespace {

using Texts = std::vector<std::string>;

// Each test gets its own responder, folder and log from SetUp(), so nothing carries over between
// tests. Batch texts such as "raise_error" and "drop_me" are cues that choose the responder's
// reply, not SQL.
class DBLibConnectionTest : public DBLibFixture {};

TEST_F(DBLibConnectionTest, OpenLogsInAndSendsTheOpeningBatchesInOrder) {
  for (const char* protocol : {"mssql", "sybase"}) {
    SCOPED_TRACE(protocol);
    // Without this the second pass would find the login of the first protocol in log[0].
    ClearLog();
    // Getting the connection does not log in; that happens in Open(), hence the IsClosed() checks
    // on both sides of it.
    Ref<IDbConnection> connection =
        Connection(protocol,
                   "UID=sa;PWD=secret;appname=Mixolvar;workstation=desk7;language=czech");
    EXPECT_TRUE(connection->IsClosed());
    connection->Open();
    EXPECT_FALSE(connection->IsClosed());
    const std::vector<TResponderEntry> log = Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].Kind, "login");
    // The log line is searched as raw text, so these checks need the exact spacing the responder
    // writes, one space after the colon.
    EXPECT_NE(log[0].Json.find("\"user\": \"sa\""), std::string::npos) << log[0].Json;
    EXPECT_NE(log[0].Json.find("\"password\": \"secret\""), std::string::npos);
    EXPECT_NE(log[0].Json.find("\"app\": \"Mixolvar\""), std::string::npos);
    EXPECT_NE(log[0].Json.find("\"host\": \"desk7\""), std::string::npos);
    EXPECT_NE(log[0].Json.find("\"language\": \"czech\""), std::string::npos);
    const bool ms = std::string(protocol) == "mssql";
    // The database name comes from the fixture's default. Only the isolation batch differs between
    // the protocols: words for mssql, a level number for sybase.
    const Texts opening = {"use [shop]",
                           "set textsize 2147483647 set quoted_identifier on",
                           ms ? "SET TRANSACTION ISOLATION LEVEL READ COMMITTED"
                              : "SET TRANSACTION ISOLATION LEVEL 1"};
    Texts batches = Batches();
    // Whatever the client sends by itself around them, the driver's come in order.
    Texts ours;
    // Repeats are kept, so a batch sent twice, left out or sent out of order makes the comparison
    // below fail.
    for (const std::string& text : batches)
      if (std::find(opening.begin(), opening.end(), text) != opening.end()) ours.push_back(text);
    EXPECT_EQ(ours, opening);
    ClearLog();
    connection->Close();
    EXPECT_TRUE(connection->IsClosed());
    // The whole list is compared, so closing sends exactly this one batch. Its condition makes it
    // do nothing when no transaction is open.
    EXPECT_EQ(Batches(), Texts{"if @@trancount > 0 rollback"});
  }
}

TEST_F(DBLibConnectionTest, TransactionModesSendTheirBatches) {
  Ref<IDbConnection> connection = Open();
  // The inner handler checks the text and then rethrows, because EXPECT_THROW has to see the
  // exception itself.
  EXPECT_THROW(
      {
        try {
          connection->Commit();
        } catch (const Exception& e) {
          EXPECT_STREQ(e.what(), "You cannot use COMMIT in AUTOCOMMIT mode");
          throw;
        }
      },
      Exception);
  // Drops the login and the opening batches, so the list below can be compared as a whole.
  ClearLog();
  // In manual mode a transaction is always open. SetAutoCommit(false) begins one, Commit() and
  // Rollback() each end it and begin the next, and SetAutoCommit(true) commits the last. With the
  // isolation batch that makes 1 + 1 + 2 + 2 + 1 = 7 batches.
  connection->SetTransactionIsolation(tiSerializable);
  connection->SetAutoCommit(false);
  connection->Commit();
  connection->Rollback();
  connection->SetAutoCommit(true);
  EXPECT_EQ(Batches(), (Texts{"SET TRANSACTION ISOLATION LEVEL SERIALIZABLE", "begin transaction",
                              "commit", "begin transaction", "rollback", "begin transaction",
                              "commit"}));
}

TEST_F(DBLibConnectionTest, ServerErrorsComeWithTheirNumbersAndSeverities) {
  Ref<IDbConnection> connection = Open();
  Ref<IDbStatement> statement = connection->CreateStatement();
  try {
    statement->ExecuteUpdate("raise_error");
    FAIL() << "no exception";
  } catch (const EDbDBLibException& e) {
    // The code is that of the first message that counts as an error, not of the first one
    // received: 2627 is at index 1, behind the informational message.
    EXPECT_EQ(e.ErrorCode(), 2627);
    const std::string message = e.what();
    EXPECT_NE(message.find("Violation of PRIMARY KEY constraint 'pk'. \r"), std::string::npos)
        << message;
    EXPECT_NE(message.find("The statement has been terminated. \r"), std::string::npos);
    // The informational message is kept with the others but not in the text.
    EXPECT_EQ(message.find("Changed database context"), std::string::npos);
    // Stops the test here if the list is too short, since the lines below index into it.
    ASSERT_GE(e.Messages().size(), 3u);
    EXPECT_EQ(e.Messages()[1].MessageNumber, 2627);
    EXPECT_EQ(e.Messages()[1].Severity, 14);
    EXPECT_EQ(e.Messages()[2].Severity, 16);
  }
  // Informational messages alone raise nothing; the connection goes on.
  EXPECT_NO_THROW(statement->ExecuteUpdate("print_only"));
  EXPECT_EQ(statement->ExecuteUpdate("update two set x = 1 select a from two"), 3);
}

// DB-Library's error and message handlers are set for the whole process, not per connection, so
// what both connections report arrives in one place and has to be sorted by handle.
TEST_F(DBLibConnectionTest, OneConnectionsErrorIsNeverRaisedOnAnother) {
  Ref<IDbConnection> first = Open();
  Ref<IDbConnection> second = Open();
  Ref<IDbStatement> failing = first->CreateStatement();
  EXPECT_THROW(failing->ExecuteUpdate("raise_error"), EDbDBLibException);
  EXPECT_NO_THROW(second->CreateStatement()->ExecuteUpdate("print_only"));
}

TEST_F(DBLibConnectionTest, ARefusedLoginOrAClosedPortRaisesTheClientsText) {
  // The user name is the cue here: the responder turns down the login of "refused", and its text
  // must reach the caller.
  Ref<IDbConnection> refused = Connection("mssql", "UID=refused;PWD=x");
  try {
    refused->Open();
    FAIL() << "no exception";
  } catch (const EDbSQLException& e) {
    EXPECT_NE(std::string(e.what()).find("Login failed for user 'refused'."), std::string::npos)
        << e.what();
  }
  EXPECT_TRUE(refused->IsClosed());
  // "closed" is a server name from the fixture's freetds.conf whose port nobody listens on. The
  // URL is written out because Connection() always uses the host "resp". No server answers, so the
  // client library's own report fills Errors().
  Ref<IDbConnection> closed =
      DriverManager->GetConnection("dbc:sybase://closed/shop?UID=sa;PWD=x;timeout=2");
  try {
    closed->Open();
    FAIL() << "no exception";
  } catch (const EDbDBLibException& e) {
    EXPECT_FALSE(e.Errors().empty());
    EXPECT_NE(std::string(e.what()).find(" \r"), std::string::npos);
    EXPECT_FALSE(e.Errors()[0].DbErrorString.empty()) << e.what();
  }
  EXPECT_TRUE(closed->IsClosed());
}

TEST_F(DBLibConnectionTest, WindowsAuthenticationIsRefusedPlainly) {
  // Getting the connection stands outside EXPECT_THROW, so the refusal has to come from Open().
  Ref<IDbConnection> connection = Connection("mssql", "NTAuth=true");
  EXPECT_THROW(connection->Open(), EDbSQLException);
  EXPECT_TRUE(connection->IsClosed());
}

TEST_F(DBLibConnectionTest, ADroppedConnectionIsADeadProcess) {
  // Open() leaves the connection in auto-commit mode, which the first half of this test depends
  // on.
  Ref<IDbConnection> connection = Open();
  Ref<IDbStatement> statement = connection->CreateStatement();
  EXPECT_THROW(statement->ExecuteUpdate("drop_me"), EDbSQLException);
  // Auto-commit: nothing was pending, so the next batch logs in again.
  ClearLog();
  // The same statement object is used again, so it has to work with the new login rather than the
  // handle that died.
  EXPECT_EQ(statement->ExecuteUpdate("update two set x = 1 select a from two"), 3);
  EXPECT_EQ(Log().front().Kind, "login");

  // Inside a transaction the lost work is reported, not papered over.
  connection->SetTransactionIsolation(tiReadCommitted);
  // This begins a transaction, so the drop below loses work that was pending on the server.
  connection->SetAutoCommit(false);
  EXPECT_THROW(statement->ExecuteUpdate("drop_me"), EDbSQLException);
  try {
    // A silent new login would run this batch outside the lost transaction, and the caller would
    // believe the earlier work was still there. So the call fails and the connection ends up
    // closed.
    statement->ExecuteUpdate("update two set x = 1 select a from two");
    FAIL() << "no exception";
  } catch (const EDbSQLException& e) {
    EXPECT_STREQ(e.what(), "Connection to the server was lost");
  }
  EXPECT_TRUE(connection->IsClosed());
}

}  // namespace
