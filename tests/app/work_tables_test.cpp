// The workstation's work tables against the demo database: the work-table
// script gives the same "_NN_kvyber2" as its statements run by the mariadb
// client, with the demo's edge rows where they belong; "tt.txt" is written
// before the first run only; the shared price tables are de-duplicated in
// place and survive a failure; removal drops exactly one workstation's
// tables.

#include "app/work_tables.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "app/sql_helpers.h"
#include "db/components/connection.h"
#include "db/components/sql_processor.h"
#include "db/dbc/sql_exception.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "tests/app/app_support.h"
#include "tests/db/drivers/mysql/test_server.h"

namespace {

// Each test has a connection of its own to the demo database, which the whole suite shares. The
// tests therefore use different work prefixes, from "_61" to "_65", so that no test reads tables
// another one left. Results are read back through SuiteDemo(), not through the connection under
// test.
class WorkTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MX_REQUIRE_DEMO();
    connection_ = MakeConnection(SuiteDemo().Name());
    connection_->Connect();
    // The same empty mode that WithValues() puts before the client's script, so both sides run
    // their statements under equal rules.
    RunStatement(connection_.get(), "set sql_mode=\"\"");
  }

  // The statements of the script with its parameters written in, as a
  // person would run "tt.txt" by hand.
  static std::string WithValues(std::string script, const std::string& ico) {
    for (const auto& [marker, value] :
         {std::pair<std::string, std::string>{":merj", "'kg'"}, {":ico", "'" + ico + "'"}}) {
      // Searches from the start after each replacement and ends because no value contains its own
      // marker. "skarta.mj = :merj" becomes "skarta.mj = 'kg'".
      for (size_t at = script.find(marker); at != std::string::npos; at = script.find(marker))
        script.replace(at, marker.size(), value);
    }
    return "set sql_mode='';\n" + script;
  }

  std::unique_ptr<TDbConnection> connection_;
};

TEST_F(WorkTablesTest, ScriptGivesTheSelectionOfItsStatementsRunByTheClient) {
  struct Case {
    bool purchaseAccess;
    // Purchase access and customer are combined in all four ways; "" stands for no customer.
    const char* ico;
  } cases[] = {{false, ""}, {false, "26012341"}, {true, ""}, {true, "26012341"}};
  const std::string columns =
      "partiecela, lomeni, nc, dzustatek, nomenkla, naz_dru, naz_odru, stupen, druh, odruda, "
      "pc, ec, ncd, nch, ncd2, nch2, ncpopis";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("purchase access ") + (c.purchaseAccess ? "yes" : "no") +
                 ", customer '" + c.ico + "'");
    TWorkTableOptions options;
    // The script under test fills the "_61" tables and the client the "_62" ones, from the same
    // options, so the two results can be compared directly.
    options.WorkPrefix = "_61";
    options.PriceTable = "kceny";
    options.PurchaseAccess = c.purchaseAccess;
    TDbSQLProcessor processor(nullptr);
    processor.SetConnection(connection_.get());
    TWorkTableScript script(&processor, options, "kg");
    script.Run(c.ico);
    // Done for one of the four cases, without purchase access and with a customer. The comparison
    // below then sees the tables after the second run.
    if (!c.purchaseAccess && *c.ico) script.Run(c.ico);  // a second run changes nothing

    options.WorkPrefix = "_62";
    SuiteDemo().Run(WithValues(BuildWorkTableScript(options), c.ico));
    // There is no "order by", so the comparison covers the order of the stored rows too.
    const std::string ours = SuiteDemo().Run("select " + columns + " from _61_kvyber2");
    // Guards against two empty results, which would also be equal.
    EXPECT_GT(Lines(ours).size(), 900u);
    EXPECT_EQ(ours, SuiteDemo().Run("select " + columns + " from _62_kvyber2"));

    // Batches that are never offered, and the columns made whole.
    EXPECT_EQ(
        SuiteDemo().Run("select count(*) from _61_kvyber2 where partiecela in ('CZ2410500110001', "
                        "'CZ241050011000002', 'CZ25000007000008', 'CZ23105000000009', "
                        "'CZ24210001100010', 'CZ25210001100011');\n"
                        "select count(*) from _61_kvyber2 where pc is null or ncpopis is null;"),
        "0\n0\n");
    // With purchase access each catalogue number has a single row, so both counts agree. Without
    // it the batches stay separate and the counts differ.
    EXPECT_EQ(SuiteDemo().Run("select count(*) = count(distinct nomenkla) from _61_kvyber where "
                              "dzustatek is not null"),
              c.purchaseAccess ? "1\n" : "0\n");
    // The priced seed without stock: once, for its customer only, named
    // from the catalogue.
    EXPECT_EQ(SuiteDemo().RunCp1250("select concat_ws('|', partiecela, dzustatek, naz_dru, "
                                    "naz_odru, stupen) from _61_kvyber2 where nomenkla = "
                                    "'2070011'"),
              *c.ico ? "|0|Štírovník růžkatý|Ilona|C1\n" : "");
    // Three batches of one seed, by available stock, largest first (one
    // row per catalogue number with purchase access).
    using Rows = std::vector<std::string>;
    const Rows batches =
        Lines(SuiteDemo().Run("select dzustatek from _61_kvyber2 where nomenkla = '1010011'"));
    // The three batches shrink to one row with purchase access; without it they come as 1200, 800,
    // 400.
    if (c.purchaseAccess)
      EXPECT_EQ(batches.size(), 1u);
    else
      EXPECT_EQ(batches, (Rows{"1200", "800", "400"}));
  }
}

TEST_F(WorkTablesTest, CustomerWithoutPricesGetsZeroPrices) {
  TWorkTableOptions options;
  options.WorkPrefix = "_63";
  options.PriceTable = "kceny";
  TDbSQLProcessor processor(nullptr);
  processor.SetConnection(connection_.get());
  TWorkTableScript script(&processor, options, "kg");
  script.Run("43078907");
  // The sums must be 0 and not NULL, which is what sum gives when it finds no value. The third
  // column shows that there were rows to add up.
  EXPECT_EQ(SuiteDemo().Run("select sum(pc + ec + ncd + nch + ncd2 + nch2), "
                            "sum(ncpopis <> ''), count(*) > 0 from _63_kvyber2"),
            "0\t0\t1\n");
}

TEST_F(WorkTablesTest, LockTimeIsTheStartTimeAndTtTxtIsWrittenBeforeTheFirstRunOnly) {
  // "tt.txt" is written to the current folder, so the test moves into a scratch one and returns to
  // the old one before the end.
  ScratchDir dir;
  char old[4096];
  ASSERT_TRUE(getcwd(old, sizeof old));
  ASSERT_EQ(chdir(dir.Path().c_str()), 0);
  TWorkTableOptions options;
  options.WorkPrefix = "_64";
  options.PriceTable = "kcenyn";
  options.RecordLockTime = true;
  // 7:05:09 has one-digit parts in hour, minute and second, so the saved text also shows that each
  // is padded to two digits.
  options.StartTime = EncodeDate(2026, 3, 2) + EncodeTime(7, 5, 9, 0);
  TDbSQLProcessor processor(nullptr);
  processor.SetConnection(connection_.get());
  TWorkTableScript script(&processor, options, "kg");
  script.Run("");
  const std::string saved = ReadWholeFile(dir.Path() + "tt.txt");
  EXPECT_NE(saved.find("insert into _64_kzmeny set kdy = \"2026-03-02 07:05:09\";"),
            std::string::npos)
      << saved;
  // The file keeps the parameter markers; their values are supplied when the script runs.
  EXPECT_NE(saved.find("skarta.mj = :merj"), std::string::npos);
  // Changed by hand between the runs: if the second run wrote the file again, this text would be
  // gone.
  std::ofstream(dir.Path() + "tt.txt") << "changed";
  script.Run("26012341");
  EXPECT_EQ(ReadWholeFile(dir.Path() + "tt.txt"), "changed");
  // A link planted under the name is not written through.
  std::ofstream(dir.Path() + "victim") << "keep";
  std::filesystem::remove(dir.Path() + "tt.txt");
  std::filesystem::create_symlink(dir.Path() + "victim", dir.Path() + "tt.txt");
  {
    // A new object is needed, because `script` has had its first run and would not write the file
    // any more.
    TWorkTableScript again(&processor, options, "kg");
    EXPECT_THROW(again.Run(""), EFCreateError);
  }
  EXPECT_EQ(ReadWholeFile(dir.Path() + "victim"), "keep");
  EXPECT_EQ(chdir(old), 0);
  // A single line, so the table holds one row although the script ran twice.
  EXPECT_EQ(SuiteDemo().Run("select kdy from _64_kzmeny"), "2026-03-02 07:05:09\n");
}

TEST_F(WorkTablesTest, DeduplicationKeepsTheTableAndLosesNothingOnFailure) {
  // The first query gives the number of rows and of distinct keys, the second the number of keys
  // that occur more than once. Together they show both lost rows and remaining duplicates.
  const std::string counts =
      "select count(*), count(distinct ico, druh, odruda, stupen) from kcenyn;\n"
      "select count(*) from (select 1 from kcenyn group by ico, druh, odruda, stupen "
      "having count(*) > 1) d;";
  const std::string before = SuiteDemo().Run(counts);
  const std::string definition = SuiteDemo().Run("show create table kcenyn");
  // Without duplicates in the data the test would prove nothing, so it stops here.
  ASSERT_NE(Lines(before).at(1), "0") << "the demo has duplicate purchase prices";

  // A failure between the removal and the re-insertion changes nothing.
  SuiteDemo().Run(
      "create trigger kcenyn_refuse before insert on kcenyn for each row "
      "signal sqlstate '45000' set message_text = 'refused';");
  // The trigger refuses each insert, so the call fails after it has begun its work. The equal
  // counts below show that the removed rows are back.
  EXPECT_ANY_THROW(DeduplicatePriceTable(connection_.get(), "kcenyn", "_65"));
  SuiteDemo().Run("drop trigger kcenyn_refuse");
  EXPECT_EQ(SuiteDemo().Run(counts), before);

  DeduplicatePriceTable(connection_.get(), "kcenyn", "_65");
  // The part behind the tab is the number of distinct keys. If the first line was "120", tab,
  // "100", the table must now count 100 rows and 100 keys, with 0 duplicated keys.
  const std::string distinct = Lines(before).at(0).substr(Lines(before).at(0).find('\t') + 1);
  EXPECT_EQ(SuiteDemo().Run(counts), distinct + "\t" + distinct + "\n0\n");
  // The same definition as before shows that columns and indexes came through the de-duplication
  // unchanged.
  EXPECT_EQ(SuiteDemo().Run("show create table kcenyn"), definition);
  // The grower's second bounds survive.
  EXPECT_EQ(SuiteDemo().Run("select ncd2 > 0 and nch2 > 0 from kcenyn where ico = '42067898' "
                            "and nomenkla = '1030082'"),
            "1\n");
}

TEST_F(WorkTablesTest, RemovalDropsExactlyTheWorkstationsTables) {
  struct Case {
    const char* pc;
    const char* scenario;
  } cases[] = {{"07", "scenarios/stale_tables_07.sql"}, {"00", "scenarios/stale_tables_00.sql"}};
  // Names close to the prefixes "_07_" and "_00_": another workstation, one digit fewer and one
  // digit more.
  SuiteDemo().Run(
      "create table _08_psmes (a int); create table _0_x (a int); create table _070_x (a int);");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pc);
    SuiteDemo().Apply(c.scenario);
    // In a LIKE pattern a bare "_" matches any character, so it is escaped. For "07" the pattern
    // is '\_07\_%', which "_070_x" does not match.
    const std::string pattern = std::string("'\\_") + c.pc + "\\_%'";
    const int before = std::stoi(SuiteDemo().Run(
        "select count(*) from information_schema.tables where table_schema = database() "
        "and table_name like " +
        pattern));
    // Makes sure the scenario really left tables to remove.
    ASSERT_GT(before, 3);
    // The return value is the number of dropped tables and must equal the count taken just before.
    EXPECT_EQ(RemoveWorkTables(connection_.get(), c.pc), before);
    EXPECT_EQ(SuiteDemo().Run("select count(*) from information_schema.tables where "
                              "table_schema = database() and table_name like " +
                              pattern),
              "0\n");
  }
  // Other workstations' tables, and names that only look alike, stay.
  EXPECT_EQ(SuiteDemo().Run("select group_concat(table_name order by table_name) from "
                            "information_schema.tables where table_schema = database() and "
                            "table_name in ('_070_x', '_08_psmes', '_0_x')"),
            "_070_x,_08_psmes,_0_x\n");
}

}  // namespace
