// The price-writing locks against the demo database: the holder and its
// text for a free lock, an own stale table, another workstation's lock with
// and without its person and lock time; a refused workstation creates no
// lock table of its own.

#include "app/price_locks.h"

#include <memory>

#include "app/work_tables.h"
#include "db/components/connection.h"
#include "tests/app/app_support.h"
#include "tests/db/drivers/mysql/test_server.h"

namespace {

class PriceLocksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MX_REQUIRE_DEMO();
    connection_ = MakeConnection(SuiteDemo().Name());
    connection_->Connect();
  }
  void Clear() {
    for (const char* pc : {"01", "02", "05", "07"}) RemoveWorkTables(connection_.get(), pc);
  }
  std::string LockTables() {
    return SuiteDemo().Run(
        "select ifnull(group_concat(table_name order by table_name), '-') from "
        "information_schema.tables where table_schema = database() and table_name like "
        "'\\_%\\_zsmes'");
  }
  std::unique_ptr<TDbConnection> connection_;
};

TEST_F(PriceLocksTest, HolderTextAndDecisionForEachCase) {
  struct Case {
    const char* scenario;  // "" for none
    const char* ownPc;
    const char* text;
    bool allowed;
    const char* tablesAfter;  // the sale lock tables after taking
  } cases[] = {
      {"", "01", "", true, "_01_zsmes"},
      {"scenarios/stale_tables_07.sql", "07", "07, Miroslav Šťastný, od: 14.01.2026 16:47:30", true,
       "_07_zsmes"},
      {"scenarios/lock_held_02.sql", "01", "02, Petr Novotný, od: 15.01.2026 08:12:47", false,
       "_02_zsmes"},
      {"scenarios/lock_held_05.sql", "01", "05, , od: 16.01.2026 13:05:09", false, "_05_zsmes"},
      {"scenarios/lock_held_02_without_time.sql", "01", "02, Petr Novotný, od: čas neznámý", false,
       "_02_zsmes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scenario) + " as PC " + c.ownPc);
    Clear();
    if (*c.scenario) SuiteDemo().Apply(c.scenario);
    const TPriceLocks locks =
        TakePriceLocks(connection_.get(), SuiteDemo().Name(), c.ownPc, true, false);
    EXPECT_TRUE(locks.SaleChecked);
    EXPECT_FALSE(locks.PurchaseChecked);
    EXPECT_EQ(locks.SaleHolder.Text, c.text);
    EXPECT_EQ(locks.SaleAllowed, c.allowed);
    EXPECT_EQ(LockTables(), std::string(c.tablesAfter) + "\n");
    if (!c.allowed) {
      EXPECT_EQ(LockRefusedMessage(locks.SaleHolder),
                std::string("Nelze ukládat ceny, ceny uzamčeny!\r\nAktivní PC: ") + c.text + "!");
    }
  }
  Clear();
}

TEST_F(PriceLocksTest, OwnStaleTableDoesNotCountWhileAnotherHoldsTheLock) {
  Clear();
  SuiteDemo().Apply("scenarios/stale_tables_07.sql");
  SuiteDemo().Apply("scenarios/lock_held_02.sql");
  // Whatever order the server lists the tables in, PC 07 is refused and its
  // stale lock goes.
  const TPriceLocks locks = TakePriceLocks(connection_.get(), SuiteDemo().Name(), "07", true, true);
  EXPECT_FALSE(locks.SaleAllowed);
  EXPECT_EQ(locks.SaleHolder.PcNumber, "02");
  EXPECT_TRUE(locks.PurchaseAllowed);
  EXPECT_EQ(LockTables(), "_02_zsmes\n");
  EXPECT_EQ(SuiteDemo().Run("show tables like '\\_07\\_vsmes'"), "_07_vsmes\n");
  // The lock time is recorded by the decision of the last lock checked.
  EXPECT_TRUE(StoringAllowed(locks.LastHolder(), "07"));
  Clear();
}

// After a reconnect: a held lock whose table is still there stays, a lost
// table is taken again while the lock is free, and refused once another
// workstation holds it; a lock not held is not taken.
TEST_F(PriceLocksTest, RetakenAfterAReconnectWhenTheServerLostThem) {
  Clear();
  const TPriceLocks start = TakePriceLocks(connection_.get(), SuiteDemo().Name(), "05", true, true);
  ASSERT_TRUE(start.SaleAllowed);
  ASSERT_TRUE(start.PurchaseAllowed);
  SuiteDemo().Run("drop table _05_zsmes");
  TPriceLocks again = RetakePriceLocks(connection_.get(), SuiteDemo().Name(), "05", start);
  EXPECT_TRUE(again.SaleAllowed);
  EXPECT_TRUE(again.PurchaseAllowed);
  EXPECT_EQ(LockTables(), "_05_zsmes\n");

  SuiteDemo().Run("drop table _05_zsmes");
  SuiteDemo().Apply("scenarios/lock_held_02.sql");
  again = RetakePriceLocks(connection_.get(), SuiteDemo().Name(), "05", again);
  EXPECT_FALSE(again.SaleAllowed);
  EXPECT_EQ(again.SaleHolder.PcNumber, "02");
  EXPECT_TRUE(again.PurchaseAllowed);
  EXPECT_EQ(LockTables(), "_02_zsmes\n");

  // Refused stays refused, though the lock is free now.
  RemoveWorkTables(connection_.get(), "02");
  again = RetakePriceLocks(connection_.get(), SuiteDemo().Name(), "05", again);
  EXPECT_FALSE(again.SaleAllowed);
  EXPECT_EQ(LockTables(), "-\n");
  Clear();
}

TEST(PriceLockRuleTest, StoringAllowedByTheHoldersFirstTwoCharacters) {
  struct Case {
    const char* text;
    const char* own;
    bool allowed;
  } cases[] = {{"", "01", true},
               {"01, Jana, od: x", "01", true},
               {"02, Petr, od: x", "01", false},
               {"01, Jana, od: x", "1", false}};
  for (const Case& c : cases) {
    TLockHolder holder;
    holder.Text = c.text;
    EXPECT_EQ(StoringAllowed(holder, c.own), c.allowed) << c.text << " / " << c.own;
  }
}

}  // namespace
