// PostgreSQL connections against the test server: the connection text,
// logging in, the transaction statements each isolation level and
// auto-commit mode send, server facts, sequences and notices.

#include "db/drivers/postgresql/postgresql_connection.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "db/dbc/sql_exception.h"
#include "db/drivers/postgresql/postgresql_driver.h"
#include "platform/rtl/exceptions.h"
#include "tests/db/drivers/postgresql/postgresql_fixture.h"

namespace {

// A connection of the driver, made closed, for the given host, port and
// properties.
Ref<TDbPostgreSQLConnection> ClosedConnection(const std::string& host, int32_t port,
                                              const std::string& password,
                                              std::initializer_list<const char*> properties) {
  // Nothing here reaches a server or opens the connection. The database name "db" and the user "u"
  // are fixed, so the texts that callers compare differ only in host, port, password and the given
  // properties.
  Ref<TDbPostgreSQLDriver> driver(new TDbPostgreSQLDriver);
  Ref<IDbPostgreSQLPlainDriver> plain(new TDbPostgreSQL8xPlainDriver);
  TStringList info;
  for (const char* property : properties) info.Add(property);
  return Ref<TDbPostgreSQLConnection>(
      new TDbPostgreSQLConnection(Ref<IDbDriver>(driver.Get()), "dbc:postgresql://" + host + "/db",
                                  plain, host, port, "db", "u", password, &info));
}

TEST(PostgreSQLConnectionTextTest, ValuesAreQuotedAndAddressesUseHostaddr) {
  struct Case {
    const char* Host;
    int32_t Port;
    const char* Password;
    // Null means that the property is not given at all, which is a different case from a value
    // such as 0 or abc.
    const char* Timeout;
    const char* Text;
  };
  const Case cases[] = {
      {"127.0.0.1", 0, "pw", nullptr,
       "hostaddr='127.0.0.1' port=5432 dbname='db' user='u' password='pw'"},
      {"db.example", 6000, "a b'c\\d", "timeout=0",
       "host='db.example' port=6000 dbname='db' user='u' password='a b\\'c\\\\d' "
       "connect_timeout=0"},
      {"256.1.1.1", 1, "", "timeout=abc",
       "host='256.1.1.1' port=1 dbname='db' user='u' password=''"},
      {"localhost", 7, "x", "timeout=5",
       "host='localhost' port=7 dbname='db' user='u' password='x' connect_timeout=5"},
  };
  for (const Case& c : cases) {
    // The null has to be sorted out here, because ClosedConnection hands each property straight to
    // the string list.
    Ref<TDbPostgreSQLConnection> connection =
        c.Timeout ? ClosedConnection(c.Host, c.Port, c.Password, {c.Timeout})
                  : ClosedConnection(c.Host, c.Port, c.Password, {});
    EXPECT_EQ(connection->BuildConnectionText(), c.Text);
    EXPECT_TRUE(connection->IsClosed());
  }
}

TEST(PostgreSQLConnectionTextTest, OnlyTheThreeSupportedLevelsAreAccepted) {
  Ref<TDbPostgreSQLConnection> connection = ClosedConnection("localhost", 0, "", {});
  // A refused level must leave the old one in place, so the connection still reports tiNone, the
  // level it was made with, after each attempt.
  for (auto level : {tiReadUncommitted, tiRepeatableRead}) {
    try {
      connection->SetTransactionIsolation(level);
      FAIL();
    } catch (const EDbSQLException& e) {
      EXPECT_EQ(e.Message(), "Transaction isolation level is not supported");
    }
    EXPECT_EQ(connection->GetTransactionIsolation(), tiNone);
  }
  connection->SetTransactionIsolation(tiSerializable);  // nothing is sent while closed
  EXPECT_EQ(connection->GetTransactionIsolation(), tiSerializable);
  EXPECT_THROW(connection->PrepareCall("SELECT 1"), EDbSQLException);
}

// The empty subclass gives these tests a suite name of their own on top of the server fixture's
// set-up.
class PostgreSQLConnectionTest : public PostgreSQLServerTest {};

TEST_F(PostgreSQLConnectionTest, AWrongPasswordRaisesTheServersMessage) {
  // The recorder has to exist before the login is tried, or the CONNECT event checked below would
  // be missed.
  PgLogRecorder log;
  const PgTestServer& server = PgTestServer::Get();
  RegisterPostgreSQLDriver();
  try {
    // The bare URL carries no UID or PWD, so the user and the wrong password passed here are the
    // only login given.
    DriverManager->GetConnectionWithLogin(server.BareUrl(server.Database), server.User, "wrong");
    FAIL() << "logged in with a wrong password";
  } catch (const EDbSQLException& e) {
    EXPECT_NE(e.Message().find("SQL Error: "), std::string::npos);
    // The user mx, and the database mxtest further down, are written out, so the test server must
    // be set up with these names. It must also ask for a password and answer in English.
    EXPECT_NE(e.Message().find("password authentication failed for user \"mx\""), std::string::npos)
        << e.Message();
  }
  // This one is an ASSERT because back() on an empty list is undefined.
  ASSERT_FALSE(log.Events().empty());
  EXPECT_EQ(log.Events().back().Category, lgConnect);
  EXPECT_EQ(log.Events().back().Message, "CONNECT TO \"mxtest\" AS USER \"mx\"");
  // A failed login is logged like a successful one, with the error text filled in.
  EXPECT_FALSE(log.Events().back().Error.empty());
}

// A password with blanks, quotes and backslashes logs in (it is quoted in
// the connection text, not pasted into it).
TEST_F(PostgreSQLConnectionTest, APasswordWithBlanksAndQuotesLogsIn) {
  const std::string password = "it's a \\ pass";
  // Roles belong to the whole server and outlive a test run that broke off, so a leftover is
  // dropped before the role is created.
  Exec({"DROP ROLE IF EXISTS \"mx odd\""});
  Statement->ExecuteUpdate("CREATE ROLE \"mx odd\" LOGIN PASSWORD E'it\\'s a \\\\ pass'");
  const PgTestServer& server = PgTestServer::Get();
  Ref<IDbConnection> odd =
      DriverManager->GetConnectionWithLogin(server.BareUrl(server.Database), "mx odd", password);
  Ref<IDbResultSet> rs = odd->CreateStatement()->ExecuteQuery("SELECT current_user");
  ASSERT_TRUE(rs->Next());
  EXPECT_EQ(rs->GetString(1), "mx odd");
  // The result set and then the connection are let go before the role they logged in with is
  // dropped.
  rs = nullptr;
  odd = nullptr;
  Exec({"DROP ROLE \"mx odd\""});
}

// The transaction statements each change sends, in order.
TEST_F(PostgreSQLConnectionTest, IsolationLevelsSendTheirStatements) {
  struct Case {
    const char* Name;
    // An initializer_list does not own its elements. They live as long as the table only because
    // Case is an aggregate initialized in place; with a constructor, or filled in later, the list
    // would dangle.
    std::initializer_list<const char*> Properties;
    // This is a plain function pointer, so the lambdas in the table cannot capture anything.
    void (*Run)(IDbConnection&);
    std::vector<std::string> Sent;
  };
  const Case cases[] = {
      {"open without BEGIN",
       {"beginreq=false"},
       [](IDbConnection& c) {
         // With beginreq=false the level is sent on its own, without the BEGIN that the other
         // cases expect before it.
         c.SetTransactionIsolation(tiReadCommitted);
         c.Open();
       },
       {"SET TRANSACTION ISOLATION LEVEL READ COMMITTED"}},
      {"a level set while closed is sent on open",
       {},
       [](IDbConnection& c) {
         c.SetTransactionIsolation(tiSerializable);
         c.Open();
       },
       {"BEGIN", "SET TRANSACTION ISOLATION LEVEL SERIALIZABLE"}},
      {"leaving a level ends its transaction",
       {},
       [](IDbConnection& c) {
         c.SetTransactionIsolation(tiReadCommitted);
         c.Open();
         // END closes the transaction that the level had opened. No BEGIN follows, as auto-commit
         // without a level keeps no transaction open.
         c.SetTransactionIsolation(tiNone);
       },
       {"BEGIN", "SET TRANSACTION ISOLATION LEVEL READ COMMITTED", "END"}},
      {"a level from none ends nothing",
       {},
       [](IDbConnection& c) {
         c.Open();
         c.SetTransactionIsolation(tiSerializable);
       },
       {"BEGIN", "SET TRANSACTION ISOLATION LEVEL SERIALIZABLE"}},
      {"auto-commit commits each update",
       {},
       [](IDbConnection& c) {
         c.SetTransactionIsolation(tiReadCommitted);
         c.Open();
         // The COMMIT comes from auto-commit. A level needs a running transaction to apply to, so
         // a new BEGIN and the level follow at once.
         c.CreateStatement()->ExecuteUpdate("SELECT 1");
       },
       {"BEGIN", "SET TRANSACTION ISOLATION LEVEL READ COMMITTED", "SELECT 1", "COMMIT", "BEGIN",
        "SET TRANSACTION ISOLATION LEVEL READ COMMITTED"}},
      {"no level, no auto-commit: a plain transaction",
       {},
       [](IDbConnection& c) {
         c.Open();
         // Switching auto-commit off sends the first BEGIN. Rollback sends ROLLBACK and the next
         // BEGIN, and switching auto-commit on again sends COMMIT without opening another
         // transaction.
         c.SetAutoCommit(false);
         c.Rollback();
         c.SetAutoCommit(true);
       },
       {"BEGIN", "ROLLBACK", "BEGIN", "COMMIT"}},
      {"no level, auto-commit: nothing",
       {},
       [](IDbConnection& c) {
         c.Open();
         // On an open connection in this mode, Commit and Rollback are accepted and send nothing.
         c.Commit();
         c.Rollback();
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Ref<IDbConnection> connection = PgConnect(c.Properties);
    // PgConnect returns an open connection. It is closed before the recorder starts, so that the
    // log holds only what Run causes, including its own Open.
    connection->Close();
    PgLogRecorder log;
    c.Run(*connection);
    std::vector<std::string> sent = log.Messages(lgExecute);
    // The client encoding of the fixture's connections comes first.
    ASSERT_FALSE(sent.empty() && !c.Sent.empty());
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix,
    // whatever encoding name follows.
    if (!sent.empty() && sent.front().rfind("SET CLIENT_ENCODING", 0) == 0)
      sent.erase(sent.begin());
    EXPECT_EQ(sent, c.Sent);
  }
}

TEST_F(PostgreSQLConnectionTest, ATransactionWithoutALevelCommitsAndRollsBack) {
  Exec({"DROP TABLE IF EXISTS tx", "CREATE TABLE tx (n INT)"});
  Connection->SetAutoCommit(false);
  Statement->ExecuteUpdate("INSERT INTO tx VALUES (1)");
  // The inserted row is not committed yet, and a count of 0 shows that Seen looks from outside
  // this connection's transaction.
  EXPECT_EQ(Seen("SELECT count(*) FROM tx"), "0");
  Connection->Rollback();
  Statement->ExecuteUpdate("INSERT INTO tx VALUES (2)");
  Connection->Commit();
  // Row 1 went with the rollback, which also opened the transaction that row 2 was committed in.
  EXPECT_EQ(Seen("SELECT string_agg(n::text, ',') FROM tx"), "2");
  Statement->ExecuteUpdate("INSERT INTO tx VALUES (3)");
  Connection->SetAutoCommit(true);  // commits the running transaction
  EXPECT_EQ(Seen("SELECT string_agg(n::text, ',' ORDER BY n) FROM tx"), "2,3");
}

TEST_F(PostgreSQLConnectionTest, ServerFactsAndProtocols) {
  Ref<IDbPostgreSQLConnection> pg = RefCast<IDbPostgreSQLConnection>(Connection);
  ASSERT_TRUE(pg);
  // The expected major version ties this test to a server of version 15.
  EXPECT_EQ(pg->GetServerMajorVersion(), 15);
  EXPECT_GE(pg->GetServerMinorVersion(), 0);
  EXPECT_EQ(pg->GetTypeNameForOid(23), "int4");
  EXPECT_EQ(pg->GetTypeNameForOid(1043), "varchar");
  // An unknown type number gives an empty name instead of raising.
  EXPECT_EQ(pg->GetTypeNameForOid(10000), "");
  EXPECT_NE(pg->GetConnectionHandle(), nullptr);
  EXPECT_EQ(pg->GetPlainDriver()->GetProtocol(), "postgresql-8.x");

  Ref<IDbConnection> old = PgConnect({}, "postgresql-7.4");
  EXPECT_EQ(RefCast<IDbPostgreSQLConnection>(old)->GetPlainDriver()->GetProtocol(),
            "postgresql-7.4");
  try {
    // This counts on libpq73.so not being installed on the machine that runs the tests.
    PgConnect({}, "postgresql-7.3");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "None of the dynamic libraries can be found: libpq73.so");
  }
  // Only the driver is looked up for this URL, so no database named x has to exist.
  EXPECT_EQ(DriverManager->GetDriver(PgTestServer::Get().Url("x"))->GetSupportedProtocols(),
            (std::vector<std::string>{"postgresql", "postgresql-7.3", "postgresql-7.4",
                                      "postgresql-8.x"}));
  const std::vector<std::string> protocols = DriverManager->GetProtocols();
  EXPECT_NE(std::find(protocols.begin(), protocols.end(), "postgresql-8.x"), protocols.end());

  // A statement made before a reopen belongs to the old session.
  Connection->Close();
  Connection->Open();
  try {
    Statement->ExecuteQuery("SELECT 1");
    FAIL();
  } catch (const EDbSQLException& e) {
    EXPECT_EQ(e.Message(), "Connection is not opened yet");
  }
  // A statement made after the reopen works. The one row that the SELECT returns is reported as
  // the count 1.
  EXPECT_EQ(Connection->CreateStatement()->ExecuteUpdate("SELECT 1"), 1);
}

// Sequence names are written as literals: a quote in one is safe.
TEST_F(PostgreSQLConnectionTest, SequencesOfAnyName) {
  // The double quotes are part of the name handed to the driver, and the single quote inside tests
  // how it is put into a literal.
  Exec({"DROP SEQUENCE IF EXISTS \"it's\"", "CREATE SEQUENCE \"it's\" START 5"});
  Ref<IDbSequence> sequence = Connection->CreateSequence("\"it's\"", 1);
  EXPECT_EQ(sequence->GetName(), "\"it's\"");
  // The server keeps a sequence's current value per session, and it is undefined until that
  // session has taken a value.
  EXPECT_THROW(sequence->GetCurrentValue(), EDbSQLException);  // none taken yet
  EXPECT_EQ(sequence->GetNextValue(), 5);
  EXPECT_EQ(sequence->GetNextValue(), 6);
  EXPECT_EQ(sequence->GetCurrentValue(), 6);
  // Pasted in unquoted, this name would end the literal and start a second statement. As a literal
  // it is just a name that matches no sequence, so taking a value raises.
  Ref<IDbSequence> missing = Connection->CreateSequence("x'); DROP TABLE nums; --", 1);
  EXPECT_THROW(missing->GetNextValue(), EDbSQLException);
}

// The server's notices go to the log, not to the process's error output.
TEST_F(PostgreSQLConnectionTest, NoticesAreLogged) {
  PgLogRecorder log;
  // The client library prints notices to the error output by default, so an empty capture shows
  // that the driver has taken them over.
  testing::internal::CaptureStderr();
  Statement->ExecuteUpdate("DROP TABLE IF EXISTS surely_not_there");
  const std::string errorOutput = testing::internal::GetCapturedStderr();
  EXPECT_EQ(errorOutput, "");
  const std::vector<std::string> notices = log.Messages(lgOther);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("\"surely_not_there\" does not exist"), std::string::npos);
}

}  // namespace

// A transaction a failed statement spoiled is rolled back by the server
// whatever ends it; each way of committing it raises, and the connection
// goes on with a new transaction.
TEST_F(PostgreSQLConnectionTest, ACommitTheServerAnswersWithRollbackRaises) {
  Exec({"DROP TABLE IF EXISTS txr", "CREATE TABLE txr (n INT)"});
  // Changing the level belongs here because it has to commit the running transaction before the
  // new level can start.
  const std::function<void(IDbConnection&)> commits[] = {
      [](IDbConnection& c) { c.Commit(); },
      [](IDbConnection& c) { c.SetAutoCommit(true); },
      [](IDbConnection& c) { c.SetTransactionIsolation(tiSerializable); },
  };
  int way = 0;
  for (const auto& commit : commits) {
    SCOPED_TRACE(way++);
    Connection->SetAutoCommit(false);
    Statement->ExecuteUpdate("INSERT INTO txr VALUES (1)");
    // The text 'x' is no integer. From this error on, the server answers a COMMIT with ROLLBACK
    // and reports no error of its own, so the driver has to notice the different answer.
    EXPECT_THROW(Statement->ExecuteUpdate("INSERT INTO txr VALUES ('x')"), EDbSQLException);
    try {
      commit(*Connection);
      ADD_FAILURE() << "the commit reported success";
    } catch (const EDbSQLException& e) {
      EXPECT_EQ(e.SqlState(), "40000");
      EXPECT_NE(std::string(e.what()).find("ROLLBACK"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Seen("SELECT count(*) FROM txr"), "0");
    // The connection works on: what is committed now stays.
    Connection->SetTransactionIsolation(tiNone);
    // This opens a fresh transaction on the same connection after the failed commit.
    Connection->SetAutoCommit(false);
    Statement->ExecuteUpdate("INSERT INTO txr VALUES (2)");
    Connection->Commit();
    EXPECT_EQ(Seen("SELECT count(*) FROM txr"), "1");
    // Each round has to leave auto-commit on and the table empty, since the next one starts by
    // expecting a count of 0 after its failed commit.
    Connection->SetAutoCommit(true);
    Statement->ExecuteUpdate("DELETE FROM txr");
  }
}

// A failure carries the server's SQL state, so a program can tell a
// deadlock or a time-out from a broken constraint.
TEST_F(PostgreSQLConnectionTest, FailuresCarryTheServersSqlState) {
  Exec({"DROP TABLE IF EXISTS txs", "CREATE TABLE txs (n INT PRIMARY KEY)",
        "INSERT INTO txs VALUES (1)"});
  // In the last pair the limit is 1 millisecond and the sleep lasts 1 second, so the server
  // cancels the statement.
  const std::pair<const char*, const char*> cases[] = {
      {"INSERT INTO txs VALUES (1)", "23505"},
      {"SELECT 1/0", "22012"},
      {"SELEC 1", "42601"},
      {"SELECT * FROM no_such_table", "42P01"},
      {"SET statement_timeout = 1; SELECT pg_sleep(1)", "57014"},
  };
  for (const auto& [sql, state] : cases) {
    try {
      Statement->Execute(sql);
      ADD_FAILURE() << sql << " did not fail";
    } catch (const EDbSQLException& e) {
      EXPECT_EQ(e.SqlState(), state) << sql;
      // The error code is -1 for each of these failures, so only the SQL state tells them apart.
      EXPECT_EQ(e.ErrorCode(), -1) << sql;
    }
  }
  Statement->Execute("SET statement_timeout = 0");
}

// The SQL state also reaches a program through the row cache's posts, and
// a deadlock between two connections says it is one.
TEST_F(PostgreSQLConnectionTest, TheSqlStateReachesEveryCaller) {
  Exec({"DROP TABLE IF EXISTS txc", "CREATE TABLE txc (n INT PRIMARY KEY, v INT NOT NULL)",
        "INSERT INTO txc VALUES (1, 1), (2, 2)"});
  Ref<IDbStatement> cached = Connection->CreateStatement();
  // An updatable result set takes changes row by row and posts them with UpdateRow and InsertRow,
  // which is the path tested first.
  cached->SetResultSetConcurrency(raUpdatable);
  Ref<IDbResultSet> rs = cached->ExecuteQuery("SELECT n, v FROM txc ORDER BY n");
  // A call that unexpectedly succeeds gives "no error", which then shows up in the failed
  // comparison. Exceptions of other types pass through.
  const auto stateOf = [](const std::function<void()>& operation) {
    try {
      operation();
    } catch (const EDbSQLException& e) {
      return e.SqlState();
    }
    return std::string("no error");
  };
  ASSERT_TRUE(rs->Next());
  // Column 2 is v, declared NOT NULL, so the server refuses the update when the row is posted.
  rs->UpdateNull(2);
  EXPECT_EQ(stateOf([&] { rs->UpdateRow(); }), "23502");
  // The refused change is still pending and is dropped before moving to the insert row.
  rs->CancelRowUpdates();
  rs->MoveToInsertRow();
  // Key 2 is already taken by the second row, so the insert breaks the primary key.
  rs->UpdateInt(1, 2);
  rs->UpdateInt(2, 0);
  EXPECT_EQ(stateOf([&] { rs->InsertRow(); }), "23505");
  // Two transactions that each wait for the other's row: the server ends
  // one of them as a deadlock.
  Ref<IDbConnection> second = PgConnect();
  Connection->SetAutoCommit(false);
  second->SetAutoCommit(false);
  // Each transaction first locks its own row, this one n = 1 and the second n = 2. Both locks must
  // be held before either asks for the other's row, or there would be no deadlock.
  Statement->ExecuteUpdate("UPDATE txc SET v = 10 WHERE n = 1");
  Ref<IDbStatement> secondStatement = second->CreateStatement();
  secondStatement->ExecuteUpdate("UPDATE txc SET v = 20 WHERE n = 2");
  std::string secondState = "no error";
  // Both crossing updates block, so one needs a thread of its own. The thread uses only the second
  // connection, while this one goes on with the first.
  std::thread other([&] {
    secondState =
        stateOf([&] { secondStatement->ExecuteUpdate("UPDATE txc SET v = 21 WHERE n = 1"); });
  });
  const std::string firstState =
      stateOf([&] { Statement->ExecuteUpdate("UPDATE txc SET v = 11 WHERE n = 2"); });
  if (firstState == "40P01") Connection->Rollback();
  // secondState is written by the thread and may be read only after the join.
  other.join();
  // Exactly one side must be the victim. The inequality of the two tests fails both when neither
  // reports a deadlock and when both do.
  EXPECT_TRUE((firstState == "40P01") != (secondState == "40P01"))
      << firstState << " " << secondState;
  // Both transactions are rolled back before auto-commit is switched on, because that switch
  // commits a running transaction and raises if a failed statement has spoiled it.
  Connection->Rollback();
  second->Rollback();
  Connection->SetAutoCommit(true);
}

// A commit on a connection that is closed has nothing it could commit: it
// raises instead of returning as if it had, in either mode.
TEST_F(PostgreSQLConnectionTest, ACommitOnAClosedConnectionRaises) {
  // The auto-commit round matters because there a Commit on an open connection without a level
  // silently does nothing; a closed one must raise all the same.
  for (bool autoCommit : {false, true}) {
    Ref<IDbConnection> connection = PgConnect();
    connection->SetAutoCommit(autoCommit);
    connection->Close();
    try {
      connection->Commit();
      ADD_FAILURE() << "the commit reported success";
    } catch (const EDbSQLException& e) {
      EXPECT_NE(e.Message().find("not opened"), std::string::npos) << e.Message();
    }
  }
}
