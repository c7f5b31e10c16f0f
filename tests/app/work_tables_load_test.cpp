// The work-table script on a stock of some thousands of batches: the
// workstation's tables it leaves are, row for row and in the order the price
// grid reads them, those of its statements run as plain text by the mariadb
// client on the same data; the stock selection gets its key on the catalogue
// number, the work tables their scratch engine, and the session its default
// engine back, also when the script fails.

#include <unistd.h>

#include <memory>
#include <string>

#include "app/sql_helpers.h"
#include "app/work_tables.h"
#include "db/components/connection.h"
#include "db/components/sql_processor.h"
#include "tests/app/app_support.h"
#include "tests/db/drivers/mysql/test_server.h"

namespace {

// The demo data with its stock batches copied twice under new batch
// numbers ("01" and "02" in place of the country code) and purchase prices
// a cent apart: 6,000 batches. (Copies equal in every column the selection
// sorts by would come in any order, in the plain statements' tables too.)
class WorkTablesLoadTest : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { demo_.reset(); }

  void SetUp() override {
    MX_REQUIRE_TEST_SERVER();
    if (!demo_) {
      demo_ = std::make_unique<DemoDatabase>();
      ASSERT_TRUE(demo_->Loaded());
      demo_->Run(
          "insert into skarta select concat(lpad(n.seq, 2, '0'), substr(partiecela, 3)), lomeni, "
          "nc + n.seq / 100, zustatek, rezervace, nomenkla, druh, odruda, stupen, mj from skarta, seq_1_to_2 n");
    }
    ASSERT_EQ(demo_->Run("select count(*) from skarta"), "6000\n");
    connection_ = MakeConnection(demo_->Name());
    connection_->Connect();
    RunStatement(connection_.get(), "set sql_mode=\"\"");
    // "tt.txt" goes to the current folder: a scratch one.
    ASSERT_TRUE(getcwd(previous_, sizeof previous_));
    ASSERT_TRUE(mkdtemp(folder_));
    ASSERT_EQ(chdir(folder_), 0);
  }
  void TearDown() override {
    if (*previous_) {
      std::remove((std::string(folder_) + "/tt.txt").c_str());
      EXPECT_EQ(chdir(previous_), 0);
      rmdir(folder_);
    }
  }

  // The statements with their parameters written in, as a person would run
  // "tt.txt" by hand.
  static std::string WithValues(std::string script, const std::string& ico) {
    for (const auto& [marker, value] :
         {std::pair<std::string, std::string>{":merj", "'kg'"}, {":ico", "'" + ico + "'"}})
      for (size_t at = script.find(marker); at != std::string::npos; at = script.find(marker))
        script.replace(at, marker.size(), value);
    return "set sql_mode='';\n" + script;
  }

  std::string SessionEngine() {
    return FirstColumn(connection_.get(), "select @@session.default_storage_engine").at(0);
  }

  static std::unique_ptr<DemoDatabase> demo_;
  std::unique_ptr<TDbConnection> connection_;
  char folder_[32] = "/tmp/work_load_XXXXXX";
  char previous_[4096] = "";
};

std::unique_ptr<DemoDatabase> WorkTablesLoadTest::demo_;

TEST_F(WorkTablesLoadTest, TablesAreThoseOfThePlainStatementsRowForRow) {
  struct Case {
    bool purchaseAccess;
    bool lockTime;
    const char* ico;
  } cases[] = {{false, true, "26012341"}, {true, false, ""}};
  const std::string engine = SessionEngine();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("purchase access ") + (c.purchaseAccess ? "yes" : "no") +
                 ", customer '" + c.ico + "'");
    TWorkTableOptions options;
    options.WorkPrefix = "_71";
    options.PriceTable = "kceny";
    options.PurchaseAccess = c.purchaseAccess;
    options.RecordLockTime = c.lockTime;
    options.StartTime = 46000.5;
    TDbSQLProcessor processor(nullptr);
    processor.SetConnection(connection_.get());
    TWorkTableScript script(&processor, options, "kg");
    script.Run(c.ico);

    options.WorkPrefix = "_72";
    demo_->Run(WithValues(BuildWorkTableScript(options), c.ico));
    // No order given: the rows come as stored, which is what the price
    // grid's "select *" shows.
    for (const char* table : {"_kvyber2", "_kvyber"}) {
      const std::string ours = demo_->Run("select * from _71" + std::string(table));
      EXPECT_GT(Lines(ours).size(), c.purchaseAccess ? 900u : 5000u) << table;
      EXPECT_TRUE(ours == demo_->Run("select * from _72" + std::string(table)))
          << table << " differs from the plain statements' one";
    }
    if (c.lockTime) {
      EXPECT_EQ(demo_->Run("select kdy from _71_kzmeny"), demo_->Run("select kdy from _72_kzmeny"));
    }
    EXPECT_EQ(demo_->Run("select count(*) from information_schema.statistics where table_schema "
                         "= database() and table_name = '_71_kvyber' and column_name = "
                         "'nomenkla' and seq_in_index = 1"),
              "1\n");
    EXPECT_EQ(demo_->Run("select engine from information_schema.tables where table_schema = "
                         "database() and table_name = '_71_kvyber2'"),
              "Aria\n");
    EXPECT_EQ(SessionEngine(), engine) << "the session keeps the work tables' engine";
  }
}

TEST_F(WorkTablesLoadTest, FailingScriptGivesTheSessionItsEngineBack) {
  const std::string engine = SessionEngine();
  TWorkTableOptions options;
  options.WorkPrefix = "_73";
  options.PriceTable = "kceny_missing";
  TDbSQLProcessor processor(nullptr);
  processor.SetConnection(connection_.get());
  TWorkTableScript script(&processor, options, "kg");
  EXPECT_ANY_THROW(script.Run(""));
  EXPECT_EQ(SessionEngine(), engine);
  RunStatement(connection_.get(), "create table _73_after (a int)");
  EXPECT_EQ(demo_->Run("select engine = @@global.default_storage_engine from "
                       "information_schema.tables where table_schema = database() and "
                       "table_name = '_73_after'"),
            "1\n");
}

}  // namespace
