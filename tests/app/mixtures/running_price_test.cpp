// The running price of a mixture: the sums of individually rounded rows,
// the percentage a new seed gets and the colours of the percentage column,
// as tables of cases; then the editor on the workstation's mixture table of
// the demo database: additions, a percentage edit, a deleted row and the
// prices following the selection.

#include "app/mixture_editor.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/saved_mixtures.h"
#include "app/sql_helpers.h"
#include "db/components/connection.h"
#include "db/components/query.h"
#include "platform/data/field.h"
#include "tests/app/main_form/form_support.h"
#include "tests/db/drivers/mysql/test_server.h"

namespace {

struct TotalsCase {
  const char* what;
  std::vector<TMixtureLine> lines;
  double percent, nc, pc;
};

TEST(RunningPrice, SumsRowsRoundedOneByOne) {
  const std::vector<TotalsCase> cases = {
      {"three thirds of 10.00", {{33.33, 10.0, 10.0}, {33.33, 10.0, 10.0}, {33.33, 10.0, 10.0}},
       99.99, 9.99, 9.99},
      {"a row rounds half up", {{33, 12.35, 20.0}}, 33, 4.08, 6.6},
      {"rows round before the sum", {{50, 0.01, 0.05}, {50, 0.01, 0.05}}, 100, 0.02, 0.06},
      {"a row without a price adds 0", {{60, std::nullopt, 100.0}, {40, 10.0, std::nullopt}},
       100, 4.0, 60.0},
      {"an empty mixture", {}, 0, 0, 0},
      {"shares over 100", {{80, 10.0, 20.0}, {30, 10.0, 20.0}}, 110, 11.0, 22.0},
  };
  for (const TotalsCase& c : cases) {
    const TRunningPrice r = SumRunningPrice(c.lines);
    EXPECT_DOUBLE_EQ(r.PercentTotal, c.percent) << c.what;
    EXPECT_DOUBLE_EQ(r.Nc, c.nc) << c.what;
    EXPECT_DOUBLE_EQ(r.Pc, c.pc) << c.what;
  }
  EXPECT_EQ(RunningPriceText(1234567.891), "1 234 567.89");
  EXPECT_EQ(RunningPriceText(9.99), "9.99");
}

TEST(RunningPrice, MissingPercentAndColours) {
  struct Case {
    double total, missing;
    bool own;
    TColor background;
  };
  const Case cases[] = {{0, 100, false, 32768},       {60, 40, false, 32768},
                        {99.5, 0.5, false, 32768},     {33.33 * 3, 0.01, false, 32768},
                        {33.33 + 33.33 + 33.34, 0, true, 0}, {100, 0, true, 0},
                        {100.5, 0, false, 255}};
  for (const Case& c : cases) {
    EXPECT_NEAR(MissingPercent(c.total), c.missing, 1e-9) << c.total;
    const TPercentColours colours = PercentCellColours(c.total);
    EXPECT_EQ(colours.Own, c.own) << c.total;
    if (!c.own) {
      EXPECT_EQ(colours.Background, c.background) << c.total;
      EXPECT_EQ(colours.Text, TColor(65535)) << c.total;
    }
  }
}

class MixtureEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MX_REQUIRE_FORM_DEMO();
    connection_ = ConnectDemo();
    BuildSelection(connection_.get(), "_51", "kceny", "26012341");
    EmptyMixture(connection_.get(), "_51");
    smes_ = std::make_unique<TDbQuery>(nullptr);
    smes_->SetConnection(connection_.get());
    editor_ = std::make_unique<TMixtureEditor>(connection_.get(), smes_.get(), "_51", state_);
    editor_->OnTotals = [this](const std::string& nc, const std::string& pc) {
      shownNc_ = nc;
      shownPc_ = pc;
    };
    editor_->Reopen();
  }
  void TearDown() override {
    editor_.reset();
    smes_.reset();
  }
  // A seed of the selection by its catalogue number.
  TSeedValues Seed(const std::string& nomenkla) {
    TSeedValues s;
    const std::vector<std::string> v = Lines(FormDemo().RunCp1250(
        "select druh, odruda, stupen, naz_dru, naz_odru, nc, pc from _51_kvyber2 where nomenkla "
        "= '" + nomenkla + "' limit 1"));
    EXPECT_EQ(v.size(), 1u) << nomenkla;
    if (v.empty()) return s;
    std::vector<std::string> f;
    std::string cell;
    for (char c : v[0] + "\t") {
      if (c == '\t') {
        f.push_back(cell);
        cell.clear();
      } else {
        cell += c;
      }
    }
    s = {f[0], f[1], f[2], f[3], f[4], nomenkla, std::stod(f[5]), std::stod(f[6])};
    return s;
  }

  std::unique_ptr<TDbConnection> connection_;
  std::unique_ptr<TDbQuery> smes_;
  TMixtureState state_;
  std::unique_ptr<TMixtureEditor> editor_;
  std::string shownNc_, shownPc_;
};

TEST_F(MixtureEditorTest, AddsSeedsWithTheMissingShareAndFollowsEdits) {
  const std::vector<std::string> priced = Lines(FormDemo().RunCp1250(
      "select distinct nomenkla from _51_kvyber2 where pc > 0 and nc > 0 order by nomenkla "
      "limit 3"));
  ASSERT_EQ(priced.size(), 3u);
  const TSeedValues duna = Seed(priced[0]), topas = Seed(priced[1]), ludmila = Seed(priced[2]);
  ASSERT_GT(duna.Pc, 0);
  // The first seed takes 100 %; a second is not added while 100 % is full.
  EXPECT_TRUE(editor_->AddSeed(duna));
  EXPECT_TRUE(state_.Unsaved);
  EXPECT_FALSE(editor_->AddSeed(topas));
  EXPECT_EQ(smes_->RecordCount(), 1);
  EXPECT_EQ(state_.LastRowId, 1);

  // The percentage edited in the grid's data set: 60, then the next gets 40.
  state_.Unsaved = false;
  smes_->First();
  smes_->Edit();
  smes_->FieldByName("procent")->SetAsFloat(60);
  smes_->CheckBrowseMode();  // the handler posted the edit already
  EXPECT_TRUE(state_.Unsaved) << "a percentage edit marks the mixture unsaved";
  EXPECT_DOUBLE_EQ(state_.PercentTotal, 60);
  EXPECT_TRUE(editor_->AddSeed(topas));
  EXPECT_DOUBLE_EQ(state_.PercentTotal, 100);
  EXPECT_EQ(smes_->RecNo(), 2) << "the mixture goes to its last row";

  // 60 -> 50 leaves 10 for the third.
  smes_->First();
  smes_->Edit();
  smes_->FieldByName("procent")->SetAsFloat(50);
  smes_->CheckBrowseMode();  // the handler posted the edit already
  EXPECT_TRUE(editor_->AddSeed(ludmila));
  EXPECT_EQ(FormDemo().Run("select group_concat(concat(id, ':', nomenkla) order by id) from "
                           "_51_psmes"),
            "1:" + priced[0] + ",2:" + priced[1] + ",3:" + priced[2] + "\n");
  auto expect = [](double price, double share) {
    return std::round(price / 100 * share * 100) / 100;
  };
  const double nc = expect(duna.Nc, 50) + expect(topas.Nc, 40) + expect(ludmila.Nc, 10);
  const double pc = expect(duna.Pc, 50) + expect(topas.Pc, 40) + expect(ludmila.Pc, 10);
  EXPECT_NEAR(state_.Totals.Nc, nc, 1e-9);
  EXPECT_NEAR(state_.Totals.Pc, pc, 1e-9);
  EXPECT_EQ(shownPc_, RunningPriceText(pc));
  EXPECT_EQ(shownNc_, RunningPriceText(nc));
  EXPECT_EQ(FormDemo().Run("select group_concat(procent order by id) from _51_psmes"), "50,40,10\n");

  // Deleting the middle row: 60 % remain, and the next seed gets 40 again
  // with the next id.
  smes_->SetRecNo(2);
  EXPECT_TRUE(editor_->DeleteCurrentRow());
  EXPECT_DOUBLE_EQ(state_.PercentTotal, 60);
  EXPECT_EQ(FormDemo().Run("select group_concat(id order by id) from _51_psmes"), "1,3\n");
  EXPECT_TRUE(editor_->AddSeed(topas));
  EXPECT_EQ(FormDemo().Run("select group_concat(concat(id, ':', procent) order by id) from _51_psmes"),
            "1:50,3:10,4:40\n");
}

TEST_F(MixtureEditorTest, PricesFollowTheSelectionInPlace) {
  const TSeedValues duna = Seed("1010011");
  editor_->AddSeed(duna);
  state_.Name.clear();  // the name box emptied after a save: nothing is rebuilt from it
  RunStatement(connection_.get(), "update _51_kvyber2 set pc = 200, nc = 150 where nomenkla = '1010011'");
  editor_->Reprice();
  EXPECT_EQ(smes_->RecordCount(), 1) << "the mixture keeps its rows";
  EXPECT_DOUBLE_EQ(state_.Totals.Pc, 200);
  EXPECT_DOUBLE_EQ(state_.Totals.Nc, 150);
  EXPECT_EQ(shownPc_, "200.00");
}

}  // namespace
