// The database guard against the demo database of the test server: a
// session the server dropped is made again before a step; a step that loses
// its session part way is run once more only when it may be, and a write
// that may have reached the server is never written twice; a server that
// does not answer leaves the datasets of the old session open and is said
// in Czech; errors that are not a lost connection pass through untouched.

#include "app/database_guard.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/sql_helpers.h"
#include "db/components/connection.h"
#include "db/components/query.h"
#include "db/dbc/sql_exception.h"
#include "tests/app/app_support.h"
#include "tests/db/drivers/mysql/test_server.h"

namespace {

class DatabaseGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MX_REQUIRE_DEMO();
    SuiteDemo().Run("create table if not exists guard_rows (n int); delete from guard_rows");
    connection_ = MakeConnection(SuiteDemo().Name());
    connection_->Connect();
    guard_ = std::make_unique<TDatabaseGuard>(connection_.get());
    guard_->SetActive(true);
    guard_->BeforeReconnect = [this] { ++noted_; };
    guard_->AfterReconnect = [this] { ++reconnects_; };
    guard_->OnMessage = [this](const std::string& text) { said_.push_back(text); };
  }

  std::string SessionId() { return FirstColumn(connection_.get(), "select connection_id()")[0]; }
  // The server drops the session, as a server restarted meanwhile leaves it.
  void DropSession(const std::string& id) { SuiteDemo().Run("kill " + id); }
  std::string Rows() { return SuiteDemo().Run("select count(*) from guard_rows"); }

  std::unique_ptr<TDbConnection> connection_;
  std::unique_ptr<TDatabaseGuard> guard_;
  int noted_ = 0, reconnects_ = 0;
  std::vector<std::string> said_;
};

TEST_F(DatabaseGuardTest, ASessionTheServerDroppedIsMadeAgainBeforeTheStepWrites) {
  DropSession(SessionId());
  int runs = 0;
  EXPECT_TRUE(guard_->Run(
      [&] {
        ++runs;
        RunStatement(connection_.get(), "insert into guard_rows values (1)");
      },
      TStepKind::WritesOnce));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(reconnects_, 1);
  EXPECT_EQ(Rows(), "1\n");
  EXPECT_TRUE(said_.empty()) << said_.front();
  EXPECT_FALSE(guard_->Lost());
}

// The step writes a row, then its session goes: a repeatable step runs once
// more on a new session, a step that writes once does not (its row is
// there once), is said, and the next step reconnects.
TEST_F(DatabaseGuardTest, AStepThatLosesItsSessionIsRunAgainOnlyWhenItMayBe) {
  for (const TStepKind kind : {TStepKind::Repeatable, TStepKind::WritesOnce}) {
    const bool repeatable = kind == TStepKind::Repeatable;
    SCOPED_TRACE(repeatable ? "repeatable" : "writes once");
    SuiteDemo().Run("delete from guard_rows");
    said_.clear();
    reconnects_ = 0;
    int runs = 0;
    const bool done = guard_->Run(
        [&] {
          ++runs;
          RunStatement(connection_.get(), "insert into guard_rows values (1)");
          if (runs == 1) DropSession(SessionId());
          FirstColumn(connection_.get(), "select count(*) from guard_rows");
        },
        kind);
    EXPECT_EQ(done, repeatable);
    EXPECT_EQ(runs, repeatable ? 2 : 1);
    EXPECT_EQ(Rows(), repeatable ? "2\n" : "1\n");
    if (repeatable) {
      EXPECT_TRUE(said_.empty()) << said_.front();
      EXPECT_EQ(reconnects_, 1);
      continue;
    }
    ASSERT_EQ(said_.size(), 1u);
    EXPECT_EQ(said_[0].rfind("Spojení s databázovým serverem bylo přerušeno během zápisu", 0), 0u)
        << said_[0];
    EXPECT_NE(said_[0].find("\r\n\r\nPodrobnosti: "), std::string::npos) << said_[0];
    EXPECT_TRUE(guard_->Lost());
    EXPECT_EQ(reconnects_, 0);
    std::vector<std::string> rows;
    EXPECT_TRUE(guard_->Run(
        [&] { rows = FirstColumn(connection_.get(), "select count(*) from guard_rows"); },
        TStepKind::Repeatable));
    EXPECT_EQ(rows, std::vector<std::string>{"1"});
    EXPECT_EQ(reconnects_, 1);
  }
}

// While the server does not answer, the old session's datasets stay open
// (the screen keeps what it shows) and nothing of the step runs; the
// failure is said in Czech with the client's text, or handed to the caller.
TEST_F(DatabaseGuardTest, AServerThatDoesNotAnswerLeavesTheDatasetsOpenAndIsSaid) {
  TDbQuery shown(nullptr);
  shown.SetConnection(connection_.get());
  shown.SQL()->Add("select 1 as n union select 2");
  shown.Open();
  const int port = connection_->Port();
  connection_->SetPort(1);  // taken at the next connect: nobody listens there
  guard_->MarkLost();
  int runs = 0;
  EXPECT_FALSE(guard_->Run([&] { ++runs; }, TStepKind::Repeatable));
  std::string failure;
  EXPECT_FALSE(guard_->Ready(&failure));
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(noted_, 0);
  EXPECT_TRUE(shown.Active());
  EXPECT_EQ(shown.RecordCount(), 2);
  ASSERT_EQ(said_.size(), 1u);
  EXPECT_EQ(failure, said_[0]);
  EXPECT_EQ(said_[0].rfind(kConnectionLostText, 0), 0u) << said_[0];
  // The client's text comes as the detail, never in the Czech sentence.
  EXPECT_NE(said_[0].find("Připojení se nezdařilo.\r\n\r\nPodrobnosti: "), std::string::npos)
      << said_[0];

  connection_->SetPort(port);
  EXPECT_TRUE(guard_->Run([&] { ++runs; }, TStepKind::Repeatable));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(noted_, 1);
  EXPECT_EQ(reconnects_, 1);
  EXPECT_FALSE(guard_->Lost());
}

// Another error of the server is not a lost connection: raised as it is,
// the step run once, nothing reconnected.
TEST_F(DatabaseGuardTest, OtherErrorsPassThroughUntouched) {
  int runs = 0;
  EXPECT_THROW(guard_->Run(
                   [&] {
                     ++runs;
                     RunStatement(connection_.get(), "select * from no_such_table_here");
                   },
                   TStepKind::Repeatable),
               EDbSQLException);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(reconnects_, 0);
  EXPECT_FALSE(guard_->Lost());
  EXPECT_TRUE(said_.empty());
}

}  // namespace
