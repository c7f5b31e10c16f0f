// The SQLite binding, driver and connection against real database files:
// the library mapped once, both protocols, the transaction statements each
// isolation level and auto-commit mode sends, what closing keeps, and the
// engine's errors.

#include "db/drivers/sqlite/sqlite_connection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "db/dbc/logging_event.h"
#include "db/dbc/sql_exception.h"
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
  // The interface offers every operation of the old interface; those the
  // library serves answer, the others raise with the entry point's name.
  Ref<IDbSQLitePlainDriver> plain = RefCast<IDbSQLiteConnection>(a)->GetPlainDriver();
  TSQLiteHandle handle = RefCast<IDbSQLiteConnection>(a)->GetConnectionHandle();
  EXPECT_STREQ(plain->sqlite_libencoding(), "UTF-8");
  // The project's library reads rows typed as well.
  EXPECT_TRUE(plain->HasTypedRows());
  EXPECT_EQ(plain->sqlite_complete("SELECT 1;"), 1);
  EXPECT_EQ(plain->sqlite_last_statement_changes(handle), 1);
  char** table = nullptr;
  int rows = 0, columns = 0;
  try {
    plain->sqlite_get_table(handle, "SELECT 1", &table, &rows, &columns, nullptr);
    FAIL() << "an absent entry point was called";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Entry point sqlite_get_table not found in libsqlite.so.0");
  }
  EXPECT_THROW(plain->sqlite_create_function(handle, "f", 1, nullptr, nullptr), Exception);
  EXPECT_THROW(plain->sqlite_rekey(handle, "k", 1), Exception);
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

// Threads, each with its own connection to one file, read a counter row
// through a cached result set, write it back one higher and log the step
// in one transaction: every step that reported success is in the file
// exactly once, and every failure was an error of the layer.
// (No log listener of the tests here: the threads log at once.)
class SQLiteLoadTest : public SQLiteFixture {};

TEST_F(SQLiteLoadTest, ThreadsOwnConnectionsLoseNothing) {
  Exec(Connect(), {"CREATE TABLE counter (id INTEGER PRIMARY KEY, n INTEGER)",
                   "INSERT INTO counter VALUES (1, 0), (2, 0)",
                   "CREATE TABLE steps (id INTEGER PRIMARY KEY, worker INT, counter INT)"});
  constexpr int kThreads = 6;
  constexpr int kSteps = 25;
  std::atomic<int> done{0};
  std::atomic<int> failures{0};
  std::vector<std::string> strange(kThreads);
  std::vector<std::thread> threads;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (int w = 0; w < kThreads; ++w) {
    threads.emplace_back([&, w] {
      try {
        Ref<IDbConnection> c = Connect();
        c->SetAutoCommit(false);
        for (int step = 0; step < kSteps && std::chrono::steady_clock::now() < deadline; ++step) {
          const int id = 1 + (w + step) % 2;
          try {
            Ref<IDbStatement> s = c->CreateStatement();
            s->SetResultSetConcurrency(raUpdatable);
            Ref<IDbResultSet> rs =
                s->ExecuteQuery("SELECT id, n FROM counter WHERE id = " + std::to_string(id));
            if (!rs->Next()) throw Exception("counter row missing");
            rs->UpdateLong(2, rs->GetLong(2) + 1);
            rs->UpdateRow();
            c->CreateStatement()->ExecuteUpdate("INSERT INTO steps (worker, counter) VALUES (" +
                                                std::to_string(w) + ", " + std::to_string(id) +
                                                ")");
            c->Commit();
            ++done;
          } catch (const EDbSQLException&) {
            ++failures;
            c->Rollback();
          }
        }
        c->Close();
      } catch (const std::exception& e) {
        strange[static_cast<size_t>(w)] = e.what();
      } catch (...) {
        strange[static_cast<size_t>(w)] = "unknown failure";
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (const std::string& s : strange) EXPECT_EQ(s, "");
  Ref<IDbConnection> c = Connect();
  EXPECT_EQ(Value(c, "SELECT SUM(n) FROM counter"), std::to_string(done.load()));
  EXPECT_EQ(Value(c, "SELECT COUNT(*) FROM steps"), std::to_string(done.load()));
  for (int id : {1, 2})
    EXPECT_EQ(Value(c, "SELECT n FROM counter WHERE id = " + std::to_string(id)),
              Value(c, "SELECT COUNT(*) FROM steps WHERE counter = " + std::to_string(id)));
  EXPECT_GT(done.load(), 0);
  RecordProperty("failures", failures.load());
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
  // A statement of a closed connection says so, and so does a commit.
  Ref<IDbStatement> statement = c->CreateStatement();
  c->SetAutoCommit(false);
  c->Close();
  try {
    c->Commit();
    FAIL() << "a closed connection committed";
  } catch (const EDbSQLException& e) {
    EXPECT_EQ(e.Message(), "Connection is not opened yet");
  }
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
  // A "?" inside a name in backticks is no marker.
  Exec(c, {"CREATE TABLE q (`a?b` INT, id INT)", "INSERT INTO q VALUES (5, 1)"});
  Ref<IDbPreparedStatement> named = c->PrepareStatement("SELECT `a?b` FROM q WHERE id = ?");
  named->SetInt(1, 1);
  Ref<IDbResultSet> found = named->ExecuteQueryPrepared();
  ASSERT_TRUE(found->Next());
  EXPECT_EQ(found->GetInt(1), 5);
}

}  // namespace
