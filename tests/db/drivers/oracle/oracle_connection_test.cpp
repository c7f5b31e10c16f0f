// The "oracle" driver's connection against the stand-in client: the order
// of the client calls that open and close a session, the client set up once,
// connect failures, statuses, isolation levels and auto-commit.

#include "db/drivers/oracle/oracle_connection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/dbc/logging_event.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/oracle/oracle_library_loader.h"
#include "platform/rtl/exceptions.h"
#include "tests/db/drivers/oracle/oracle_fixture.h"

namespace {

class LogCollector : public TInterfacedObject, public virtual IDbLoggingListener {
 public:
  void HandleLogEvent(const TDbLoggingEvent& event) override {
    Messages.push_back(event.Message());
  }
  std::vector<std::string> Messages;
};

// Runs before the stand-in is mapped (each case runs in a process of its
// own): no client library can be found, and the connect says which files
// it looked for.
TEST(OracleClientLibraryTest, MissingLibraryIsNamed) {
  if (OracleLibraryLoader().Loaded()) GTEST_SKIP() << "a client library is mapped already";
  for (const std::string& name : OracleLibraryLoader().Names())
    for (const std::string& file : LinuxLibraryNames(name))
      if (void* installed = dlopen(file.c_str(), RTLD_LAZY)) {
        // The probe's reference is given back first, because GTEST_SKIP returns from the test.
        dlclose(installed);
        GTEST_SKIP() << file << " is installed here";
      }
  RegisterOracleDriver();
  // The handler for EDbSQLException comes before the one for Exception, so that a database error
  // is told apart from the loader's complaint.
  try {
    DriverManager->GetConnection("dbc:oracle://dbhost/STOCK?UID=a;PWD=b");
    FAIL() << "connected without a client library";
  } catch (const EDbSQLException&) {
    FAIL() << "a database error instead of the missing library";
  } catch (const Exception& e) {
    // rfind from position 0 yields 0 only when the message begins with this text, so the file
    // names after the second are left open.
    EXPECT_EQ(
        std::string(e.what()).rfind("None of the dynamic libraries can be found: libclntsh.so, "
                                    "libclntsh.so.23.1",
                                    0),
        0u)
        << e.what();
  }
  EXPECT_FALSE(OracleLibraryLoader().Loaded());
}

using OracleConnectionTest = OracleFixture;

TEST_F(OracleConnectionTest, OpensAndClosesInHandleOrder) {
  Standin().ClearJournal();
  {
    // The inner block drops the last reference before the journal is read, which puts the calls of
    // the destruction into the comparison too.
    Ref<IDbConnection> connection = Connect();
    auto* oracle = dynamic_cast<TDbOracleConnection*>(connection.Get());
    ASSERT_NE(oracle, nullptr);
    // The URL carries port 0, and the connection reports 1521 in its place.
    EXPECT_EQ(oracle->Port(), 1521);
    EXPECT_EQ(oracle->HostName(), "dbhost");
    connection->Close();
    connection->Close();  // closing twice does nothing
    // On a closed connection these two must reach no client call. The expected journal has no
    // OCITransCommit, and just the one OCITransRollback made by the first Close.
    connection->Commit();
    connection->Rollback();
  }
  std::vector<std::string> journal = Standin().Journal();
  // The client was set up by this process's first connect, once.
  if (!journal.empty() && journal.front() == "OCIInitialize 1") journal.erase(journal.begin());
  // Kinds 2, 8, 3, 9 and 10 are allocated in that order and freed in exactly the reverse one.
  // Rollback, session end and detach each come while the handles they work on are still live. Kind
  // 1 outlasts Close and goes with the object, which is what lets a closed connection be opened
  // again.
  const std::vector<std::string> expected = {
      "OCIEnvInit", "OCIHandleAlloc 2", "OCIHandleAlloc 8", "OCIHandleAlloc 3",
      "OCIServerAttach " + File() + " 0", "OCIAttrSet 3/6", "OCIHandleAlloc 9", "OCIAttrSet 9/22",
      "OCIAttrSet 9/23", "OCISessionBegin 1 0", "OCIAttrSet 3/7", "OCIHandleAlloc 10",
      "OCIAttrSet 3/8", "OCITransStart 0 0",
      // close
      "OCITransRollback", "OCIHandleFree 10", "OCISessionEnd", "OCIServerDetach", "OCIHandleFree 9",
      "OCIHandleFree 3", "OCIHandleFree 8", "OCIHandleFree 2",
      // destruction
      "OCIHandleFree 1"};
  EXPECT_EQ(journal, expected);

  // A second connect, by the other protocol, sets the client up no more.
  Ref<IDbConnection> second = Connect("test.db", "oracle-9i");
  EXPECT_FALSE(second->IsClosed());
  EXPECT_EQ(Standin().InitializeCalls(), 1);
}

// The stand-in serves only the entry points the driver calls: the library
// still loads, and a call through an entry point it lacks is refused by
// name instead of jumping nowhere.
TEST_F(OracleConnectionTest, LibraryWithoutSomeEntryPointsLoads) {
  Ref<IDbConnection> connection = Connect();
  TDbOracleNativeLibraryLoader& loader = OracleLibraryLoader();
  EXPECT_TRUE(loader.Loaded());
  EXPECT_NE(loader.Address(TDbOracleEntry::OCIStmtExecute), nullptr);
  // Address answers null for an entry point the library lacks, while Require throws and names both
  // the entry point and the library.
  EXPECT_EQ(loader.Address(TDbOracleEntry::OCIPasswordChange), nullptr);
  try {
    loader.Require(TDbOracleEntry::OCIPasswordChange);
    ADD_FAILURE() << "a missing entry point was handed out";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()), "Entry point OCIPasswordChange not found in libclntsh.so");
  }
}

TEST_F(OracleConnectionTest, ReopenedConnectionKeepsItsEnvironment) {
  Ref<IDbConnection> connection = Connect();
  connection->Close();
  // Cleared after the close, so the journal holds the calls of the two Open calls alone. A single
  // OCISessionBegin then shows that the second one did nothing.
  Standin().ClearJournal();
  connection->Open();
  connection->Open();  // already open: nothing
  EXPECT_TRUE(Standin().Calls("OCIEnvInit").empty());
  EXPECT_EQ(Standin().Calls("OCISessionBegin").size(), 1u);
  EXPECT_EQ(Value(connection, "SELECT 7"), "7");
}

TEST_F(OracleConnectionTest, FailedConnectFreesEveryHandle) {
  struct Case {
    const char* Call;
    int Code;
    const char* Message;
  };
  // The two failures strike at different depths: at the attach the kinds 2, 8 and 3 are allocated,
  // at the session begin kind 9 as well. The second round gets as far as OCISessionBegin only if
  // the first round's script no longer applies.
  for (const Case& c : {Case{"OCIServerAttach", 20005, "cannot open the connect string"},
                        Case{"OCISessionBegin", 20007, "logon refused"}}) {
    Standin().Script(c.Call, -1, c.Code, c.Message);
    try {
      Connect();
      ADD_FAILURE() << c.Call << " failed, yet the connect went on";
    } catch (const EDbSQLException& e) {
      EXPECT_EQ(e.ErrorCode(), c.Code);
      EXPECT_EQ(std::string(e.what()), std::string("SQL Error: ") + c.Message);
    }
    // The connect threw and handed out no connection, so a handle still live here would have no
    // owner left to free it.
    EXPECT_EQ(Standin().LiveHandles(), 0) << c.Call;
  }
}

TEST_F(OracleConnectionTest, SuccessWithInformationConnectsAndIsLogged) {
  Ref<LogCollector> log(new LogCollector);
  // The listener is added before the connect because the message is logged while the session
  // opens, and removed straight after it, since the driver manager is shared by the tests of the
  // process.
  DriverManager->AddLoggingListener(Ref<IDbLoggingListener>(log));
  Standin().Script("OCISessionBegin", 1, 20200, "the password runs out in 7 days");
  Ref<IDbConnection> connection = Connect();
  DriverManager->RemoveLoggingListener(Ref<IDbLoggingListener>(log));
  EXPECT_FALSE(connection->IsClosed());
  bool warned = false;
  for (const std::string& message : log->Messages)
    warned = warned || message.find("the password runs out in 7 days") != std::string::npos;
  EXPECT_TRUE(warned);
}

TEST_F(OracleConnectionTest, IsolationLevelsStartTheirTransactions) {
  Ref<IDbConnection> connection = Connect();
  Exec(connection, {"CREATE TABLE T (N NUMBER(9))"});
  // All cases run on one connection, so each level must differ from the one before it. tiNone
  // comes last: a new session already begins with OCITransStart 0 0, and setting the level it has
  // records nothing.
  struct Case {
    TDbTransactIsolationLevel Level;
    const char* Start;
  };
  // Read-committed is the engine's normal read-write transaction.
  for (const Case& c :
       {Case{tiReadCommitted, "OCITransStart 0 512"}, Case{tiRepeatableRead, "OCITransStart 0 512"},
        Case{tiSerializable, "OCITransStart 0 1024"}, Case{tiNone, "OCITransStart 0 0"}}) {
    Standin().ClearJournal();
    connection->SetTransactionIsolation(c.Level);
    // The prefix also matches OCITransCommit, so the equality shows that the change of level
    // commits nothing.
    EXPECT_EQ(Standin().Calls("OCITrans"), (std::vector<std::string>{"OCITransRollback", c.Start}))
        << c.Start;
    // Every level writes.
    EXPECT_EQ(connection->CreateStatement()->ExecuteUpdate("INSERT INTO T VALUES (1)"), 1);
    Standin().ClearJournal();
    connection->SetTransactionIsolation(c.Level);  // the same again: nothing
    EXPECT_TRUE(Standin().Journal().empty());
  }
  EXPECT_THROW(connection->SetTransactionIsolation(tiReadUncommitted), EDbSQLException);
  // The refused level leaves the one set by the last round in force.
  EXPECT_EQ(connection->GetTransactionIsolation(), tiNone);
  // One row from each of the four rounds: each insert was committed on its own, so the rollback at
  // the next change of level took none away.
  EXPECT_EQ(Value(connection, "SELECT COUNT(*) FROM T"), "4");
}

TEST_F(OracleConnectionTest, LevelChangeRollsBackPendingWork) {
  Ref<IDbConnection> connection = Connect();
  Exec(connection, {"CREATE TABLE T (N NUMBER(9))"});
  // Switched off only after the table exists, so the later rollback takes the row and leaves the
  // table.
  connection->SetAutoCommit(false);
  Exec(connection, {"INSERT INTO T VALUES (1)"});
  EXPECT_EQ(Value(connection, "SELECT COUNT(*) FROM T"), "1");
  connection->SetTransactionIsolation(tiSerializable);
  EXPECT_EQ(Value(connection, "SELECT COUNT(*) FROM T"), "0");
}

TEST_F(OracleConnectionTest, ExecuteUpdateCommitsInAutoCommitMode) {
  Ref<IDbConnection> writer = Connect();
  Exec(writer, {"CREATE TABLE T (N NUMBER(9))"});
  // A second session on the same file, which sees the writer's rows once they are committed.
  Ref<IDbConnection> reader = Connect();

  Standin().ClearJournal();
  EXPECT_EQ(writer->CreateStatement()->ExecuteUpdate("INSERT INTO T VALUES (1)"), 1);
  EXPECT_EQ(Standin().Calls("OCITransCommit").size(), 1u);
  EXPECT_EQ(Value(reader, "SELECT COUNT(*) FROM T"), "1");
  // Ends the transaction the reader's count ran in, so that its next count starts from a new one.
  reader->Commit();

  writer->SetAutoCommit(false);
  Standin().ClearJournal();
  Exec(writer, {"INSERT INTO T VALUES (2)"});
  EXPECT_TRUE(Standin().Calls("OCITransCommit").empty());
  writer->Commit();
  EXPECT_EQ(Value(reader, "SELECT COUNT(*) FROM T"), "2");
  reader->Commit();

  // Uncommitted work goes at close.
  Exec(writer, {"INSERT INTO T VALUES (3)"});
  writer->Close();
  // Still 2 and not 3, as Close rolls back before it ends the session.
  EXPECT_EQ(Value(reader, "SELECT COUNT(*) FROM T"), "2");
}

}  // namespace
