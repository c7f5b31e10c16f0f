// Several threads, each with its own connection, edit the same rows
// through the row cache while their server sessions are ended under them:
// nothing committed is lost, nothing is written twice or to another row,
// and every failure is the layer's error with the server's word.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "db/dbc/sql_exception.h"
#include "tests/db/drivers/postgresql/postgresql_fixture.h"

namespace {

constexpr int kThreads = 4;
constexpr int kAccounts = 3;

// What one worker knows it did.
struct TWorkerRecord {
  // Per account: increments committed, and those whose commit was cut off
  // (which the server may or may not have kept).
  int Committed[kAccounts] = {};
  int Uncertain[kAccounts] = {};
  // The log rows of the worker the server must hold, and the ones it may.
  std::set<int> Kept;
  std::set<int> Maybe;
  int Faults = 0;
  std::vector<std::string> Unclear;
};

class PostgreSQLLoadTest : public PostgreSQLServerTest {};

TEST_F(PostgreSQLLoadTest, EditsUnderLoadWithSessionsEndedLoseNothing) {
  Exec({"DROP TABLE IF EXISTS load_acct", "DROP TABLE IF EXISTS load_log",
        "CREATE TABLE load_acct (id INT PRIMARY KEY, n INT NOT NULL)",
        "CREATE TABLE load_log (worker INT, seq INT, PRIMARY KEY (worker, seq))",
        "INSERT INTO load_acct VALUES (0, 0), (1, 0), (2, 0)"});
  std::atomic<int> pids[kThreads];
  for (auto& pid : pids) pid = 0;
  std::atomic<bool> stop{false};
  TWorkerRecord records[kThreads];
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);

  auto work = [&](int worker) {
    TWorkerRecord& record = records[worker];
    Ref<IDbConnection> connection;
    int seq = 0;
    for (int round = 0; round < 100000 && !stop; ++round) {
      const int account = round % kAccounts;
      bool committing = false;
      int inserted = -1, deleted = -1;
      try {
        if (!connection) {
          connection = PgConnect();
          connection->SetAutoCommit(false);
          Ref<IDbResultSet> pid =
              connection->CreateStatement()->ExecuteQuery("SELECT pg_backend_pid()");
          pid->Next();
          pids[worker] = pid->GetInt(1);
          connection->Commit();
        }
        Ref<IDbStatement> statement = connection->CreateStatement();
        statement->SetResultSetConcurrency(raUpdatable);
        Ref<IDbResultSet> rs = statement->ExecuteQuery(
            "SELECT id, n FROM load_acct WHERE id = " + std::to_string(account) + " FOR UPDATE");
        if (!rs->Next()) throw EDbSQLException("the account row is missing");
        rs->UpdateInt(2, rs->GetInt(2) + 1);
        rs->UpdateRow();
        Ref<IDbStatement> logStatement = connection->CreateStatement();
        logStatement->SetResultSetConcurrency(raUpdatable);
        Ref<IDbResultSet> log = logStatement->ExecuteQuery(
            "SELECT worker, seq FROM load_log WHERE worker = " + std::to_string(worker) +
            " ORDER BY seq");
        if (log->Next() && round % 2 == 0) {
          deleted = log->GetInt(2);
          log->DeleteRow();
        }
        log->MoveToInsertRow();
        log->UpdateInt(1, worker);
        log->UpdateInt(2, seq);
        log->InsertRow();
        inserted = seq++;
        committing = true;
        connection->Commit();
        ++record.Committed[account];
        record.Kept.insert(inserted);
        if (deleted >= 0) record.Kept.erase(deleted);
      } catch (const EDbSQLException& e) {
        ++record.Faults;
        if (e.Message().find("SQL Error: ") == std::string::npos &&
            e.Message().find("not opened") == std::string::npos)
          record.Unclear.push_back(e.Message());
        if (committing) {
          // The session ended while the commit was on its way.
          ++record.Uncertain[account];
          record.Maybe.insert(inserted);
          if (deleted >= 0) {
            record.Kept.erase(deleted);
            record.Maybe.insert(deleted);
          }
        }
        try {
          connection->Rollback();
        } catch (const EDbSQLException&) {
          // The session is gone: a new connection takes over.
          connection = nullptr;
        }
        if (connection && !committing) {
          // A failure inside the transaction may also have been the session's end.
          try {
            Ref<IDbResultSet> alive = connection->CreateStatement()->ExecuteQuery("SELECT 1");
            connection->Commit();
          } catch (const EDbSQLException&) {
            connection = nullptr;
          }
        }
      }
      if (std::chrono::steady_clock::now() > deadline) stop = true;
    }
    if (connection) connection->Close();
  };

  std::vector<std::thread> threads;
  for (int worker = 0; worker < kThreads; ++worker) threads.emplace_back(work, worker);
  // The server ends one worker's session after another.
  Ref<IDbConnection> killer = PgConnect();
  Ref<IDbStatement> kill = killer->CreateStatement();
  int kills = 0;
  for (int turn = 0; !stop && turn < 100; ++turn) {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    const int pid = pids[turn % kThreads];
    if (pid == 0) continue;
    kill->ExecuteQuery("SELECT pg_terminate_backend(" + std::to_string(pid) + ")");
    ++kills;
  }
  stop = true;
  for (std::thread& thread : threads) thread.join();

  int faults = 0, commits = 0;
  for (int account = 0; account < kAccounts; ++account) {
    int committed = 0, uncertain = 0;
    for (const TWorkerRecord& record : records) {
      committed += record.Committed[account];
      uncertain += record.Uncertain[account];
    }
    commits += committed;
    const int n = std::stoi(Seen("SELECT n FROM load_acct WHERE id = " + std::to_string(account)));
    EXPECT_GE(n, committed) << "account " << account << ": a committed edit was lost";
    EXPECT_LE(n, committed + uncertain) << "account " << account << ": an edit was written twice";
  }
  for (int worker = 0; worker < kThreads; ++worker) {
    const TWorkerRecord& record = records[worker];
    faults += record.Faults;
    EXPECT_TRUE(record.Unclear.empty()) << record.Unclear.front();
    std::set<int> held;
    Ref<IDbResultSet> rows = Other->CreateStatement()->ExecuteQuery(
        "SELECT seq FROM load_log WHERE worker = " + std::to_string(worker));
    while (rows->Next()) held.insert(rows->GetInt(1));
    for (int seq : record.Kept)
      EXPECT_TRUE(held.count(seq)) << "worker " << worker << " lost its row " << seq;
    for (int seq : held)
      EXPECT_TRUE(record.Kept.count(seq) || record.Maybe.count(seq))
          << "worker " << worker << " has a row it never kept: " << seq;
  }
  EXPECT_GT(commits, 0);
  EXPECT_GT(kills, 0);
  EXPECT_GT(faults, 0) << "no session was ended under a worker";
}

}  // namespace
