// Statements of a thread with a wait service wait in the driver's own loop:
// the service's pump runs while the server works (every interval, and at
// once when the service's descriptor has something), never on other
// threads, never inside itself, and never after the statement; answers and
// the server's errors are those of the blocking calls.

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "db/dbc/database_wait.h"
#include "db/dbc/sql_exception.h"
#include "tests/db/drivers/mysql/mysql_driver_fixture.h"
#include "tests/db/drivers/mysql/raw_client.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

class MySQLWaitTest : public MySQLServerTest {
 protected:
  void SetUp() override {
    MySQLServerTest::SetUp();
    ASSERT_EQ(pipe2(pipe_, O_NONBLOCK | O_CLOEXEC), 0);
  }
  void TearDown() override {
    SetDbWaitService({});
    close(pipe_[0]);
    close(pipe_[1]);
    MySQLServerTest::TearDown();
  }
  // Installs a service on this thread whose descriptor is the pipe's read
  // end; the pump records its times and empties the pipe.
  void Install() {
    SetDbWaitService({[this] { return pipe_[0]; },
                      [this] {
                        pumps_.push_back(Clock::now());
                        char buffer[64];
                        while (read(pipe_[0], buffer, sizeof buffer) > 0) {
                        }
                        if (duringPump_) duringPump_();
                      }});
  }
  std::string Value(const std::string& sql) {
    Ref<IDbResultSet> rs = Statement->ExecuteQuery(sql);
    return rs->Next() ? rs->GetString(1) : "(none)";
  }
  int pipe_[2] = {-1, -1};
  std::vector<Clock::time_point> pumps_;
  std::function<void()> duringPump_;
};

TEST_F(MySQLWaitTest, ALongStatementPumpsEveryIntervalAndAtOnceWhenTheDescriptorSpeaks) {
  Install();
  const Clock::time_point start = Clock::now();
  // A byte on the descriptor in the middle of the wait: the pump runs for
  // it before the next interval is due.
  std::atomic<double> wroteAt{0};
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    wroteAt = Since(start);
    [[maybe_unused]] auto n = write(pipe_[1], "x", 1);
  });
  EXPECT_EQ(Value("SELECT CONCAT(SLEEP(1.5), 'done')"), "0done");
  const double took = Since(start);
  writer.join();
  const std::size_t afterStatement = pumps_.size();
  EXPECT_EQ(Value("SELECT 'quick'"), "quick");  // a quick answer costs no pump
  EXPECT_EQ(pumps_.size(), afterStatement);

  ASSERT_GE(pumps_.size(), 5u) << "1.5 s at one pump each " << kDbWaitPumpIntervalMs << " ms";
  EXPECT_LT(pumps_.size(), 60u) << "the wait does not spin";
  double longestGap = std::chrono::duration<double, std::milli>(pumps_[0] - start).count();
  for (std::size_t i = 1; i < pumps_.size(); ++i)
    longestGap = std::max(
        longestGap, std::chrono::duration<double, std::milli>(pumps_[i] - pumps_[i - 1]).count());
  EXPECT_LT(longestGap, 3.0 * kDbWaitPumpIntervalMs);
  bool answered = false;
  for (const Clock::time_point& p : pumps_) {
    const double at = std::chrono::duration<double, std::milli>(p - start).count();
    if (at >= wroteAt && at < wroteAt + 0.5 * kDbWaitPumpIntervalMs) answered = true;
  }
  EXPECT_TRUE(answered) << "a pump soon after the byte at " << wroteAt << " ms";
  EXPECT_GE(took, 1400.0);
}

// Other threads block as before; a statement the pump runs (on another
// connection) does not run the pump again; without a service nothing runs.
TEST_F(MySQLWaitTest, OtherThreadsAndThePumpItselfBlockAsBefore) {
  Install();
  int nested = 0;
  Ref<IDbConnection> second = ConnectTo(Database());
  duringPump_ = [&] {
    const std::size_t before = pumps_.size();
    Ref<IDbResultSet> rs = second->CreateStatement()->ExecuteQuery("SELECT SLEEP(0.3)");
    if (pumps_.size() != before) ++nested;
    duringPump_ = nullptr;
  };
  EXPECT_EQ(Value("SELECT SLEEP(0.6)"), "0");
  EXPECT_GE(pumps_.size(), 1u);
  EXPECT_EQ(nested, 0) << "the pump ran inside itself";

  pumps_.clear();
  std::thread other([&] {
    Ref<IDbConnection> connection = ConnectTo(Database());
    Ref<IDbResultSet> rs = connection->CreateStatement()->ExecuteQuery("SELECT SLEEP(0.5)");
  });
  other.join();
  EXPECT_TRUE(pumps_.empty()) << "a statement of another thread ran this thread's pump";

  SetDbWaitService({});
  EXPECT_EQ(Value("SELECT SLEEP(0.5)"), "0");
  EXPECT_TRUE(pumps_.empty());
}

// The server's errors while a statement waits reach the caller as they do
// from the blocking calls, and the connection goes on (or is lost) alike.
TEST_F(MySQLWaitTest, ErrorsDuringTheWaitKeepTheServersWord) {
  struct Case {
    const char* Name;
    const char* Kill;  // a command of a second connection once the statement runs, or none
    const char* Sql;
    const char* Error;  // its start
  };
  const Case cases[] = {
      {"statement time limit", nullptr, "SET STATEMENT max_statement_time=0.5 FOR SELECT SLEEP(3)",
       "1969 SQL Error: Query execution was interrupted (max_statement_time exceeded)"},
      {"syntax", nullptr, "SELECT FROM WHERE",
       "1064 SQL Error: You have an error in your SQL syntax"},
      {"killed query", "KILL QUERY", "SELECT * FROM seq_1_to_5 WHERE SLEEP(1) = 0",
       "1317 SQL Error: Query execution was interrupted"},
      {"lost connection", "KILL", "SELECT * FROM seq_1_to_5 WHERE SLEEP(1) = 0",
       "2013 SQL Error: Lost connection to server during query"},
  };
  for (bool service : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (service ? ", with a service" : ", blocking"));
      pumps_.clear();
      if (service)
        Install();
      else
        SetDbWaitService({});
      Ref<IDbConnection> connection = ConnectTo(Database());
      std::string error = "no error";
      const auto run = [&] {
        try {
          Ref<IDbResultSet> rs = connection->CreateStatement()->ExecuteQuery(c.Sql);
          while (rs->Next()) {
          }
        } catch (const EDbSQLException& e) {
          error = std::to_string(e.ErrorCode()) + " " + e.Message();
        }
      };
      if (c.Kill)
        WhileKilling(connection, c.Kill, run);
      else
        run();
      EXPECT_EQ(error.substr(0, std::string(c.Error).size()), c.Error);
      if (std::string(c.Name) != "syntax") {
        EXPECT_EQ(!pumps_.empty(), service) << "the wait went through the service";
      }
    }
  }
}

}  // namespace
