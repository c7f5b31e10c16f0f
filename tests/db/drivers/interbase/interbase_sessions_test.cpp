// Connections side by side against a real Firebird server: a connection
// that read and edited a table holds nothing another connection needs to
// drop it, a wait for a lock ends, a connection the server dropped says so
// once and opens again, and several threads editing through cached results
// lose no update.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "db/dbc/sql_exception.h"
#include "db/core/messages.h"
#include "db/drivers/interbase/interbase_utils.h"
#include "tests/db/drivers/interbase/fb_test_server.h"

namespace {

class FbSessionsTest : public FbFixture {
 protected:
  // A second connection of the driver whose transactions wait for a lock
  // a few seconds at most (the server's own garbage collector may hold an
  // edited table a moment).
  Ref<IDbConnection> Patient() { return FbTestServer::Get().Connect("isc_tpb_lock_timeout=10"); }
};

// The connection reads a table through a cached result set, edits a row
// through it and reads it to the end through a native one, then idles with
// both results still held: another connection drops the table, creates it
// anew and fills it (before, the first connection's transaction, retained
// for its life, held the table: the drop waited for ever); the first reads
// the new rows.
TEST_F(FbSessionsTest, AnIdleConnectionHoldsNoTable) {
  for (bool autoCommit : {true, false}) {
    SCOPED_TRACE(autoCommit ? "auto-commit" : "committed by hand");
    Connection->SetAutoCommit(true);
    Recreate("fb_idle", "id INT PRIMARY KEY, v VARCHAR(10)");
    Statement->ExecuteUpdate("INSERT INTO fb_idle VALUES (1, 'a')");
    Statement->ExecuteUpdate("INSERT INTO fb_idle VALUES (2, 'b')");
    Connection->SetAutoCommit(autoCommit);
    Ref<IDbStatement> updatable = Connection->CreateStatement();
    updatable->SetResultSetConcurrency(raUpdatable);
    Ref<IDbResultSet> cached = updatable->ExecuteQuery("SELECT id, v FROM fb_idle ORDER BY id");
    ASSERT_TRUE(cached->Next());
    cached->UpdateString(2, "edited");
    cached->UpdateRow();
    Ref<IDbStatement> forward = Connection->CreateStatement();
    forward->SetResultSetType(rkForwardOnly);
    Ref<IDbResultSet> native = forward->ExecuteQuery("SELECT v FROM fb_idle");
    while (native->Next()) {
    }
    if (!autoCommit) Connection->Commit();
    Ref<IDbConnection> other = Patient();
    Ref<IDbStatement> statement = other->CreateStatement();
    statement->ExecuteUpdate("DROP TABLE fb_idle");
    statement->ExecuteUpdate("CREATE TABLE fb_idle (id INT PRIMARY KEY, v VARCHAR(10))");
    statement->ExecuteUpdate("INSERT INTO fb_idle VALUES (7, 'new')");
    other->Close();

    Ref<IDbResultSet> again =
        Connection->CreateStatement()->ExecuteQuery("SELECT id, v FROM fb_idle");
    ASSERT_TRUE(again->Next());
    EXPECT_EQ(again->GetInt(1), 7);
    EXPECT_EQ(again->GetString(2), "new");
    EXPECT_FALSE(again->Next());
    if (!autoCommit) Connection->Commit();
  }
}

// In auto-commit mode an update while a native result is being read keeps
// that result's cursor (the commit is retained then), and is committed.
TEST_F(FbSessionsTest, UpdatesWhileReadingKeepTheCursor) {
  Recreate("fb_cursor", "n INT");
  for (int n = 1; n <= 5; ++n)
    Statement->ExecuteUpdate("INSERT INTO fb_cursor VALUES (" + std::to_string(n) + ")");
  Ref<IDbStatement> forward = Connection->CreateStatement();
  forward->SetResultSetType(rkForwardOnly);
  Ref<IDbResultSet> rs = forward->ExecuteQuery("SELECT n FROM fb_cursor ORDER BY n");
  int read = 0;
  while (rs->Next()) {
    ++read;
    Statement->ExecuteUpdate("UPDATE fb_cursor SET n = n + 10 WHERE n = " +
                             std::to_string(rs->GetInt(1)));
    EXPECT_EQ(Seen("SELECT COUNT(*) FROM fb_cursor WHERE n > 10"), std::to_string(read));
  }
  EXPECT_EQ(read, 5);
}

// While a transaction of the connection has the table in use, another
// connection's drop that waits gives up after its bounded wait with the
// server's word; once the transaction ends, the drop goes through.
TEST_F(FbSessionsTest, AWaitForALockEnds) {
  Recreate("fb_wait", "n INT");
  Statement->ExecuteUpdate("INSERT INTO fb_wait VALUES (1)");
  Connection->SetAutoCommit(false);
  Ref<IDbResultSet> rs = Statement->ExecuteQuery("SELECT n FROM fb_wait");
  ASSERT_TRUE(rs->Next());
  Ref<IDbConnection> waiting = FbTestServer::Get().Connect("isc_tpb_lock_timeout=2");
  Ref<IDbStatement> statement = waiting->CreateStatement();
  const auto started = std::chrono::steady_clock::now();
  EXPECT_THROW(statement->ExecuteUpdate("DROP TABLE fb_wait"), EDbSQLException);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
  waiting->Rollback();
  Connection->Commit();
  statement->ExecuteUpdate("DROP TABLE fb_wait");
  EXPECT_EQ(Seen("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'FB_WAIT'"), "0");
}

// The server drops the connection (its attachment deleted from the
// monitoring table): the next call raises once with the server's word and
// the SQL state of a lost connection; the connection is closed then, what
// was made on it says "Connection is not opened yet", and it opens again.
TEST_F(FbSessionsTest, ALostConnectionSaysSoOnceAndOpensAgain) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "statement" : "commit");
    Ref<IDbResultSet> id = Statement->ExecuteQuery("SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
    ASSERT_TRUE(id->Next());
    const std::string attachment = id->GetString(1);
    Ref<IDbConnection> killer = FbTestServer::Get().Connect();
    killer->CreateStatement()->ExecuteUpdate(
        "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = " + attachment);
    killer->Close();
    try {
      if (round == 0)
        Statement->ExecuteQuery("SELECT 1 FROM RDB$DATABASE");
      else
        Connection->Commit();
      FAIL() << "a dropped connection answered";
    } catch (const EDbSQLException& e) {
      EXPECT_EQ(e.SqlState(), kConnectionLostState) << e.Message();
      EXPECT_NE(e.ErrorCode(), 0) << e.Message();
    }
    EXPECT_TRUE(Connection->IsClosed());
    for (int i = 0; i < 2; ++i) {
      try {
        Statement->ExecuteUpdate("SELECT 1 FROM RDB$DATABASE");
        FAIL() << "a closed connection ran a statement";
      } catch (const EDbSQLException& e) {
        EXPECT_EQ(e.Message(), SConnectionIsNotOpened);
      }
    }
    Connection->Open();
    Statement = Connection->CreateStatement();
    EXPECT_EQ(Statement->ExecuteUpdate("SELECT 1 FROM RDB$DATABASE"), 1);
  }
}

// A commit that cannot reach a transaction raises; a rollback of a closed
// connection has nothing to undo and returns, as on the other engines.
TEST_F(FbSessionsTest, CommitOnAClosedConnectionRaises) {
  Connection->Close();
  EXPECT_THROW(Connection->Commit(), EDbSQLException);
  EXPECT_NO_THROW(Connection->Rollback());
}

// Threads, each with its own connection and snapshot transactions, add to
// shared counters through cached results (read, add one, write back,
// commit): every addition that was committed is in the table, and none
// that failed; failures are clear errors (a conflict with another
// thread's edit).
TEST_F(FbSessionsTest, ThreadsEditingThroughCachedResultsLoseNothing) {
  Recreate("fb_load", "id INT PRIMARY KEY, n INT");
  for (int id = 1; id <= 3; ++id)
    Statement->ExecuteUpdate("INSERT INTO fb_load VALUES (" + std::to_string(id) + ", 0)");
  constexpr int kThreads = 4;
  constexpr int kRounds = 40;
  std::atomic<int> done{0};
  std::atomic<int> unclear{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      Ref<IDbConnection> connection;
      try {
        connection = FbTestServer::Get().Connect();
        connection->SetAutoCommit(false);
        connection->SetTransactionIsolation(tiRepeatableRead);
      } catch (const Exception&) {
        ++unclear;
        return;
      }
      for (int round = 0; round < kRounds; ++round) {
        const int id = 1 + (t + round) % 3;
        try {
          Ref<IDbStatement> statement = connection->CreateStatement();
          statement->SetResultSetConcurrency(raUpdatable);
          Ref<IDbResultSet> rs =
              statement->ExecuteQuery("SELECT id, n FROM fb_load WHERE id = " + std::to_string(id));
          if (!rs->Next()) {
            ++unclear;
            continue;
          }
          rs->UpdateInt(2, rs->GetInt(2) + 1);
          rs->UpdateRow();
          connection->Commit();
          ++done;
        } catch (const EDbSQLException& e) {
          if (e.Message().empty()) ++unclear;
          try {
            connection->Rollback();
          } catch (const EDbSQLException&) {
            ++unclear;
          }
        }
      }
      try {
        connection->Close();
      } catch (const Exception&) {
        ++unclear;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(unclear.load(), 0);
  EXPECT_GT(done.load(), 0);
  EXPECT_EQ(Seen("SELECT SUM(n) FROM fb_load"), std::to_string(done.load()));
}

}  // namespace
