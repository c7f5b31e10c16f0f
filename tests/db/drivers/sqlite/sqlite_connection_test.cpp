// The SQLite binding, driver and connection against real database files:
// the library mapped once, both protocols, the transaction statements each
// isolation level and auto-commit mode sends, what closing keeps, and the
// engine's errors.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/dbc/logging_event.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/sqlite/sqlite_connection.h"
#include "db/drivers/sqlite/sqlite_library_loader.h"
#include "tests/db/drivers/sqlite/sqlite_fixture.h"

namespace {

// Remembers the texts of the transaction statements logged.
class TransactionLog : public TInterfacedObject, public virtual IDbLoggingListener {
 public:
  void HandleLogEvent(const TDbLoggingEvent& event) override {
    if (event.Category() == lgTransaction) Texts.push_back(event.Message());
  }
  std::vector<std::string> Texts;
};

class SQLiteConnectionTest : public SQLiteFixture {
 protected:
  void SetUp() override {
    SQLiteFixture::SetUp();
    Log = new TransactionLog;
    DriverManager->AddLoggingListener(Ref<IDbLoggingListener>(Log.Get()));
  }
  void TearDown() override {
    DriverManager->RemoveLoggingListener(Ref<IDbLoggingListener>(Log.Get()));
    SQLiteFixture::TearDown();
  }
  std::vector<std::string> Sent() {
    std::vector<std::string> texts = Log->Texts;
    Log->Texts.clear();
    return texts;
  }

  Ref<TransactionLog> Log;
};

using Texts = std::vector<std::string>;

TEST_F(SQLiteConnectionTest, BothProtocolsThroughOnePlainDriverLoadedOnce) {
  Ref<IDbConnection> a = Connect("a.db", "sqlite");
  Ref<IDbConnection> b = Connect("a.db", "sqlite-2.8");
  EXPECT_TRUE(SQLiteLibraryLoader().Loaded());
  EXPECT_EQ(RefCast<IDbSQLiteConnection>(a)->GetPlainDriver().Get(),
            RefCast<IDbSQLiteConnection>(b)->GetPlainDriver().Get());
  EXPECT_EQ(RefCast<IDbSQLiteConnection>(a)->GetPlainDriver()->GetProtocol(), "sqlite-2.8");
  EXPECT_STREQ(RefCast<IDbSQLiteConnection>(a)->GetPlainDriver()->sqlite_libversion(),
               "2.8.17-compat");
  // The shim serves only part of the old interface: the rest is absent and
  // raises instead of being called.
  EXPECT_NE(SQLiteLibraryLoader().Address(TDbSQLiteEntry::sqlite_step), nullptr);
  EXPECT_EQ(SQLiteLibraryLoader().Address(TDbSQLiteEntry::sqlite_get_table), nullptr);
  try {
    SQLiteLibraryLoader().Require(TDbSQLiteEntry::sqlite_get_table);
    FAIL() << "an absent entry point was handed out";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Entry point sqlite_get_table not found in libsqlite.so.0");
  }
  Exec(a, {"CREATE TABLE t (n INT)", "INSERT INTO t VALUES (1)"});
  EXPECT_EQ(Value(b, "SELECT COUNT(*) FROM t"), "1");
  EXPECT_THROW(DriverManager->GetConnection("dbc:sqlite-3:" + File()), EDbSQLException);
}

TEST_F(SQLiteConnectionTest, TransactionStatementsOfEachMode) {
  Ref<IDbConnection> c = Connect();
  Exec(c, {"CREATE TABLE t (n INT)"});
  // The default level in auto-commit mode: the engine commits each
  // statement, nothing is sent.
  c->Commit();
  c->Rollback();
  EXPECT_EQ(Sent(), Texts{});

  c->SetTransactionIsolation(tiSerializable);
  EXPECT_EQ(Sent(), Texts{"BEGIN TRANSACTION"});
  c->Commit();
  EXPECT_EQ(Sent(), (Texts{"COMMIT TRANSACTION", "BEGIN TRANSACTION"}));
  // The same level again: the open transaction is rolled back first.
  c->SetTransactionIsolation(tiSerializable);
  EXPECT_EQ(Sent(), (Texts{"ROLLBACK TRANSACTION", "BEGIN TRANSACTION"}));
  // Auto-commit is honoured: each update is committed at once.
  Exec(c, {"INSERT INTO t VALUES (1)"});
  EXPECT_EQ(Sent(), (Texts{"COMMIT TRANSACTION", "BEGIN TRANSACTION"}));
  Ref<IDbConnection> other = Connect();
  EXPECT_EQ(Value(other, "SELECT COUNT(*) FROM t"), "1");

  c->SetTransactionIsolation(tiNone);
  EXPECT_EQ(Sent(), Texts{"ROLLBACK TRANSACTION"});
  c->SetAutoCommit(false);
  EXPECT_EQ(Sent(), Texts{"BEGIN TRANSACTION"});
  Exec(c, {"INSERT INTO t VALUES (2)"});
  EXPECT_EQ(Value(other, "SELECT COUNT(*) FROM t"), "1");
  c->Rollback();
  EXPECT_EQ(Value(c, "SELECT COUNT(*) FROM t"), "1");
  c->SetAutoCommit(true);
  Sent();
  EXPECT_THROW(c->PrepareCall("SELECT 1"), EDbSQLException);
}

// Closing keeps what auto-commit mode did and drops what a caller who
// commits himself left uncommitted; a statement made later reopens.
TEST_F(SQLiteConnectionTest, CloseKeepsCommittedWork) {
  Ref<IDbConnection> c = Connect();
  c->SetTransactionIsolation(tiReadCommitted);
  Exec(c, {"CREATE TABLE t (n INT)", "INSERT INTO t VALUES (1)"});
  c->Close();
  Ref<IDbConnection> other = Connect();
  EXPECT_EQ(Value(other, "SELECT COUNT(*) FROM t"), "1");

  Ref<IDbConnection> manual = Connect();
  manual->SetAutoCommit(false);
  Exec(manual, {"INSERT INTO t VALUES (2)"});
  manual->Close();
  EXPECT_TRUE(manual->IsClosed());
  EXPECT_EQ(Value(other, "SELECT COUNT(*) FROM t"), "1");
  // Reopened by the statement factory, with declared types switched on.
  Ref<IDbResultSet> rs = manual->CreateStatement()->ExecuteQuery("SELECT n FROM t");
  EXPECT_FALSE(manual->IsClosed());
  EXPECT_EQ(rs->GetMetadata()->GetColumnType(1), stInteger);
}

TEST_F(SQLiteConnectionTest, ErrorsCarryTheEnginesMessageAndCode) {
  Ref<IDbConnection> c = Connect();
  try {
    c->CreateStatement()->ExecuteUpdate("SELEKT 1");
    FAIL() << "a syntax error passed";
  } catch (const EDbSQLException& e) {
    EXPECT_EQ(e.Message(), "SQL Error: near \"SELEKT\": syntax error");
    EXPECT_EQ(e.ErrorCode(), 1);
  }
  Exec(c, {"CREATE TABLE t (n INT NOT NULL)"});
  try {
    c->CreateStatement()->ExecuteUpdate("INSERT INTO t VALUES (NULL)");
    FAIL() << "a null passed NOT NULL";
  } catch (const EDbSQLException& e) {
    EXPECT_EQ(e.Message(), "SQL Error: NOT NULL constraint failed: t.n");
    EXPECT_EQ(e.ErrorCode(), 19);
  }
  try {
    DriverManager->GetConnection("dbc:sqlite:" + Folder + "/no/such/folder.db");
    FAIL() << "a file in a missing folder opened";
  } catch (const EDbSQLException& e) {
    EXPECT_EQ(e.Message(), "SQL Error: unable to open database file");
    EXPECT_EQ(e.ErrorCode(), 1);
  }
  // A statement of a closed connection says so.
  Ref<IDbStatement> statement = c->CreateStatement();
  c->Close();
  try {
    statement->ExecuteUpdate("SELECT 1");
    FAIL() << "a closed connection ran a statement";
  } catch (const EDbSQLException& e) {
    EXPECT_EQ(e.Message(), "Connection is not opened yet");
  }
}

TEST_F(SQLiteConnectionTest, StatementsAndCounts) {
  Ref<IDbConnection> c = Connect();
  Ref<IDbStatement> s = c->CreateStatement();
  EXPECT_FALSE(s->Execute("CREATE TABLE t (n INTEGER PRIMARY KEY, v TEXT)"));
  EXPECT_EQ(s->GetUpdateCount(), 0);
  // Several statements in one text: the count of the last.
  EXPECT_EQ(s->ExecuteUpdate("INSERT INTO t (v) VALUES ('a'); INSERT INTO t (v) VALUES ('b'), "
                             "('c');"),
            2);
  EXPECT_EQ(s->ExecuteUpdate("CREATE INDEX t_v ON t (v)"), 0);
  EXPECT_EQ(s->ExecuteUpdate("SELECT * FROM t"), 3);
  EXPECT_TRUE(s->Execute("SELECT v FROM t ORDER BY n"));
  Ref<IDbResultSet> rs = s->GetResultSet();
  ASSERT_TRUE(rs->Last());
  EXPECT_EQ(rs->GetString(1), "c");
  EXPECT_TRUE(rs->First());
  EXPECT_EQ(rs->GetString(1), "a");

  // A prepared statement with a text and a null.
  Ref<IDbPreparedStatement> p = c->PrepareStatement("INSERT INTO t (v, n) VALUES (?, ?)");
  p->SetString(1, "x'y");
  p->SetNull(2, stInteger);
  EXPECT_EQ(p->ExecuteUpdatePrepared(), 1);
  EXPECT_EQ(Value(c, "SELECT v FROM t WHERE n = 4"), "x'y");
  Ref<IDbPreparedStatement> few = c->PrepareStatement("SELECT ? + ?");
  few->SetInt(1, 1);
  EXPECT_THROW(few->ExecuteQueryPrepared(), EDbSQLException);
}

}  // namespace
