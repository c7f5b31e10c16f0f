// The catalogue side channel's list and its additions to the workstation's
// price selection, checked with the mariadb client in _NN_kvyber2: only
// catalogue seeds with a variety name and no price in kceny are listed, an
// added seed gets zero prices and its texts unchanged, twice added gives two
// rows; and the grade filter's expression on the selection.

#include "app/catalogue_channel.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/sql_helpers.h"
#include "db/components/connection.h"
#include "db/components/query.h"
#include "db/components/read_only_query.h"
#include "platform/data/field.h"
#include "tests/app/main_form/form_support.h"
#include "tests/db/drivers/mysql/test_server.h"

namespace {

// Every test gets its own connection and calls BuildSelection for the prefix "_56", then works on
// _56_kvyber2. Expected values come from ClientValue, so a fault in the components under test
// cannot hide itself on both sides of a comparison.
class CatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MX_REQUIRE_FORM_DEMO();
    connection_ = ConnectDemo();
    BuildSelection(connection_.get(), "_56", "kceny", "26012341");
  }
  std::unique_ptr<TDbConnection> connection_;
};

TEST_F(CatalogueTest, ListsUnpricedSeedsWithAVarietyName) {
  TDbReadOnlyQuery cenosivo(nullptr);
  cenosivo.SetConnection(connection_.get());
  cenosivo.SQL()->SetText(CatalogueListSql());
  cenosivo.Open();
  // An assertion rather than an expectation: with no rows the loop below would check nothing and
  // the final "in ()" would not be valid SQL.
  ASSERT_GT(cenosivo.RecordCount(), 50);
  // Seeds that share species, variety and grade count as one, hence the distinct over the three
  // texts.
  EXPECT_EQ(std::to_string(cenosivo.RecordCount()),
            ClientValue("select count(distinct naz_dru, naz_odru, stupen) from cenik where "
                        "naz_odru <> '' and nomenkla not in (select nomenkla from kceny)"));
  std::string listed;
  for (cenosivo.First(); !cenosivo.Eof(); cenosivo.Next()) {
    const std::string nomenkla = cenosivo.FieldByName("nomenkla")->AsString();
    EXPECT_FALSE(cenosivo.FieldByName("naz_odru")->AsString().empty()) << nomenkla;
    // Builds the quoted list for the closing query; only the first entry goes without a comma, as
    // in '111','222'.
    listed += (listed.empty() ? "'" : ",'") + nomenkla + "'";
    EXPECT_EQ(cenosivo.FieldByName("nazev")->AsString(),
              cenosivo.FieldByName("naz_dru")->AsString() + ", " +
                  cenosivo.FieldByName("naz_odru")->AsString() + ", " +
                  cenosivo.FieldByName("stupen")->AsString());
  }
  EXPECT_EQ(ClientValue("select count(*) from kceny where nomenkla in (" + listed + ")"), "0");
}

TEST_F(CatalogueTest, AddedSeedsJoinTheSelectionWithZeroPrices) {
  const std::string before = ClientValue("select count(*) from _56_kvyber2");
  // The quotes, backslash, semicolon and accented letters would break or alter an insert that did
  // not escape its texts.
  TCatalogueSeed seed{"9990001", "999", "1", "C1", "Jetel \"luční\" 'X'", "Odrůda \\ ; ž"};
  AddCatalogueSeed(connection_.get(), "_56", seed);
  AddCatalogueSeed(connection_.get(), "_56", seed);
  EXPECT_EQ(ClientValue("select count(*) from _56_kvyber2"), std::to_string(std::stoi(before) + 2));
  // Adding the prices tests all seven at once, since a single NULL would turn the sum into NULL
  // instead of 0. The client separates columns by tabs and prints the one stored backslash
  // doubled.
  EXPECT_EQ(ClientValue("select naz_dru, naz_odru, druh, odruda, stupen, nc + pc + ec + ncd + nch "
                        "+ ncd2 + nch2, dzustatek, lomeni, partiecela, ncpopis from _56_kvyber2 "
                        "where nomenkla = '9990001' limit 1"),
            "Jetel \"luční\" 'X'\tOdrůda \\\\ ; ž\t999\t1\tC1\t0\t0\t0\t\t");
}

TEST_F(CatalogueTest, GradeFilterShowsOneGrade) {
  TDbQuery osivo(nullptr);
  osivo.SetConnection(connection_.get());
  osivo.SQL()->SetText("select * from _56_kvyber2");
  osivo.Open();
  const int all = osivo.RecordCount();
  osivo.SetFilter(GradeFilter("C2"));
  osivo.SetFiltered(true);
  int shown = 0;
  for (osivo.First(); !osivo.Eof(); osivo.Next(), ++shown)
    EXPECT_EQ(osivo.FieldByName("stupen")->AsString(), "C2");
  EXPECT_EQ(std::to_string(shown), ClientValue("select count(*) from _56_kvyber2 where stupen = 'C2'"));
  // Without rows of other grades a filter that does nothing would pass the checks above.
  EXPECT_LT(shown, all);
  // The filter text stays set; switching it off alone must bring all rows back.
  osivo.SetFiltered(false);
  EXPECT_EQ(osivo.RecordCount(), all);
  EXPECT_EQ(GradeFilterCaption("Z"), "Filtr na stupeň Z");
}

}  // namespace
