// Storing a customer's prices into the shared price table, checked from
// outside with the mariadb client: one row per seed, rows priced only in the
// second pair of bounds kept, notes with quotes, backslashes, ";" and Czech
// letters unchanged, the general prices replaced alone, and a store that
// fails midway leaving the customer's previous prices.

#include "app/price_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/sql_helpers.h"
#include "db/components/connection.h"
#include "tests/app/main_form/form_support.h"
#include "tests/db/drivers/mysql/test_server.h"

namespace {

constexpr const char* kStoreCustomerX = "26012341";  // prices seed 1010011 (three batches)

class PriceStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MX_REQUIRE_FORM_DEMO();
    connection_ = ConnectDemo();
    // Each test stores into a copy of the sale prices of its own.
    table_ =
        "kceny_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
    RunStatement(connection_.get(), "drop table if exists " + table_);
    RunStatement(connection_.get(), "create table " + table_ + " like kceny");
    RunStatement(connection_.get(), "insert into " + table_ + " select * from kceny");
  }
  void TearDown() override {
    if (connection_) RunStatement(connection_.get(), "drop table if exists " + table_);
  }

  std::string Count(const std::string& where) {
    return ClientValue("select count(*) from " + table_ + " where " + where);
  }

  std::unique_ptr<TDbConnection> connection_;
  std::string table_;
};

TEST_F(PriceStoreTest, StoresOnePricedRowPerSeedWithTheTextsUnchanged) {
  BuildSelection(connection_.get(), "_07", "kceny", kStoreCustomerX);
  const std::string note = "Pozn. \"A\" \\ ; ' žluťoučký";
  RunStatement(connection_.get(),
               "update _07_kvyber2 set ncpopis = :note where nomenkla = '1010011'",
               {{"note", note}});
  // A seed priced only by the second pair of bounds.
  RunStatement(connection_.get(),
               "update _07_kvyber2 set ncd2 = 4.5, nch2 = 6 where pc = 0 and ec = 0 and ncd = 0 "
               "and nch = 0 and nomenkla = (select min(nomenkla) from (select nomenkla from "
               "_07_kvyber2 where pc = 0 and partiecela <> '') as t)");
  const std::string secondOnly =
      ClientValue("select nomenkla from _07_kvyber2 where ncd2 = 4.5 limit 1");
  ASSERT_FALSE(secondOnly.empty());
  const std::string file = ::testing::TempDir() + "dotaz.txt";
  std::vector<TPriceRow> rows = ReadPriceSelection(connection_.get(), "_07_kvyber2");
  StoreCustomerPrices(connection_.get(), table_, kStoreCustomerX, rows, file);
  // A note with a NUL byte in it is stored and read back whole.
  const std::string withNul("p\xF8" "ed\0za", 7);
  RunStatement(connection_.get(),
               "update _07_kvyber2 set ncpopis = :note where nomenkla = '1010011'",
               {{"note", withNul}});
  int found = 0;
  for (const TPriceRow& r : ReadPriceSelection(connection_.get(), "_07_kvyber2"))
    if (r.Nomenkla == "1010011") {
      EXPECT_EQ(r.Note, withNul);
      ++found;
    }
  EXPECT_GT(found, 0);

  const std::string ofX = std::string("ico = '") + kStoreCustomerX + "'";
  EXPECT_EQ(ClientValue("select count(*) - count(distinct druh, odruda, stupen) from " + table_ +
                        " where " + ofX),
            "0");
  EXPECT_EQ(Count(ofX + " and nomenkla = '1010011'"), "1");
  EXPECT_EQ(
      ClientValue("select ncpopis from " + table_ + " where " + ofX + " and nomenkla = '1010011'"),
      "Pozn. \"A\" \\\\ ; ' žluťoučký");  // the client writes a backslash as \\ .
  EXPECT_EQ(ClientValue("select ncd2, nch2, pc from " + table_ + " where " + ofX +
                        " and nomenkla = '" + secondOnly + "'"),
            "4.5\t6\t0");
  // Every seed of the selection that carries a price is in the table.
  EXPECT_EQ(ClientValue("select count(distinct druh, odruda, stupen) from _07_kvyber2 where pc "
                        "<> 0 or ec <> 0 or ncd <> 0 or nch <> 0 or ncd2 <> 0 or nch2 <> 0"),
            Count(ofX));
  // The script copy: the transaction's bounds around the statements.
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str().rfind("start transaction;", 0), 0u);
  EXPECT_NE(text.str().find("commit;"), std::string::npos);
  EXPECT_NE(text.str().find("delete from `" + table_ + "` where ico = \"26012341\";"),
            std::string::npos);

  // A link planted under the script copy's name is not written through,
  // and nothing is stored then.
  const std::string victim = ::testing::TempDir() + "victim.txt";
  std::ofstream(victim) << "keep";
  std::filesystem::remove(file);
  std::filesystem::create_symlink(victim, file);
  const std::string before = Count("ico = '43078907'");
  EXPECT_THROW(StoreCustomerPrices(connection_.get(), table_, "43078907", rows, file),
               EFCreateError);
  std::filesystem::remove(file);
  std::ifstream kept(victim);
  std::stringstream keptText;
  keptText << kept.rdbuf();
  EXPECT_EQ(keptText.str(), "keep");
  EXPECT_EQ(Count("ico = '43078907'"), before);
}

TEST_F(PriceStoreTest, GeneralPricesReplaceOnlyTheEmptyCustomer) {
  const std::string others = Count("ico <> ''");
  BuildSelection(connection_.get(), "_07", "kceny", "");
  StoreCustomerPrices(connection_.get(), table_, "",
                      ReadPriceSelection(connection_.get(), "_07_kvyber2"), "");
  EXPECT_EQ(Count("ico <> ''"), others);
  EXPECT_EQ(ClientValue("select count(*) - count(distinct druh, odruda, stupen) from " + table_ +
                        " where ico = ''"),
            "0");
  // A customer whose selection has no priced row loses every row.
  BuildSelection(connection_.get(), "_07", "kceny", "43078907");
  StoreCustomerPrices(connection_.get(), table_, kStoreCustomerX, {}, "");
  EXPECT_EQ(Count(std::string("ico = '") + kStoreCustomerX + "'"), "0");
}

TEST_F(PriceStoreTest, AFailingStoreKeepsThePreviousPrices) {
  const std::string ofX = std::string("ico = '") + kStoreCustomerX + "'";
  const std::string before =
      ClientValue("select count(*), sum(pc) from " + table_ + " where " + ofX);
  ASSERT_NE(before.substr(0, 2), "0\t");
  // The inserts name a column the table no longer has: the delete runs,
  // the first insert fails.
  RunStatement(connection_.get(), "alter table " + table_ + " drop column ncpopis");
  BuildSelection(connection_.get(), "_07", "kceny", kStoreCustomerX);
  EXPECT_THROW(StoreCustomerPrices(connection_.get(), table_, kStoreCustomerX,
                                   ReadPriceSelection(connection_.get(), "_07_kvyber2"), ""),
               EPriceStoreError);
  EXPECT_EQ(ClientValue("select count(*), sum(pc) from " + table_ + " where " + ofX), before);
  // The connection is usable again and back in auto-commit mode: a later
  // statement is not swallowed by a transaction left open.
  EXPECT_TRUE(connection_->AutoCommit());
  RunStatement(connection_.get(), "delete from " + table_ + " where " + ofX);
  EXPECT_EQ(Count(ofX), "0");
}

}  // namespace
