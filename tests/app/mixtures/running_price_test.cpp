// The running price of a mixture: the sums of individually rounded rows,
// the percentage a new seed gets and the colours of the percentage column,
// as tables of cases; then the editor on the workstation's mixture table of
// the demo database: additions, a percentage edit, a deleted row and the
// prices following the selection.

#include "app/mixture_editor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>

#include "app/price_grid.h"
#include "app/saved_mixtures.h"
#include "app/sql_helpers.h"
#include "db/components/connection.h"
#include "db/components/query.h"
#include "platform/data/field.h"
#include "platform/rtl/exceptions.h"
#include "tests/app/main_form/form_support.h"
#include "tests/db/drivers/mysql/test_server.h"

namespace {

struct TotalsCase {
  const char* what;
  std::vector<TMixtureLine> lines;
  double percent;
  const char *nc, *pc;  // as the panel shows them
};

// Each row's price / 100 x share rounded to two places, halves away from
// zero, as decimals: a binary product would round 9.675 down (9.67).
TEST(RunningPrice, SumsRowsRoundedOneByOne) {
  const std::vector<TotalsCase> cases = {
      {"three thirds of 10.00",
       {{33.33, 10.0, 10.0}, {33.33, 10.0, 10.0}, {33.33, 10.0, 10.0}},
       99.99,
       "9.99",
       "9.99"},
      {"a row rounds half up", {{33, 12.35, 20.0}}, 33, "4.08", "6.60"},
      {"15 % of 64.50 is 9.675", {{15, 64.50, 64.50}}, 15, "9.68", "9.68"},
      {"33 % of 1.50 is 0.495", {{33, 1.50, 1.50}}, 33, "0.50", "0.50"},
      {"three rows, each rounded up",
       {{50, 72.30, 72.30}, {15, 64.50, 64.50}, {35, 10.10, 10.10}},
       100,
       "49.37",
       "49.37"},
      {"halves of a share", {{12.5, 0.02, 2.68}, {87.5, 9999.99, 1.01}}, 100, "8 749.99", "1.22"},
      {"rows round before the sum", {{50, 0.01, 0.05}, {50, 0.01, 0.05}}, 100, "0.02", "0.06"},
      {"a row without a price adds 0",
       {{60, std::nullopt, 100.0}, {40, 10.0, std::nullopt}},
       100,
       "4.00",
       "60.00"},
      {"an empty mixture", {}, 0, "0.00", "0.00"},
      {"shares over 100", {{80, 10.0, 20.0}, {30, 10.0, 20.0}}, 110, "11.00", "22.00"},
      {"a thousand and more", {{100, 1234567.891, 1234.5}}, 100, "1 234 567.89", "1 234.50"},
  };
  for (const TotalsCase& c : cases) {
    const TRunningPrice r = SumRunningPrice(c.lines);
    EXPECT_DOUBLE_EQ(r.PercentTotal, c.percent) << c.what;
    EXPECT_EQ(RunningPriceText(r.Nc), c.nc) << c.what;
    EXPECT_EQ(RunningPriceText(r.Pc), c.pc) << c.what;
  }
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

// The running price of up to three rows (price, share) worked out in whole
// hundredths of a haléř: the prices have two places, the shares none.
std::string ShownOfThree(double p1, int s1, double p2, int s2, double p3, int s3) {
  long long cents = 0;
  for (const auto& [price, share] : {std::pair{p1, s1}, {p2, s2}, {p3, s3}})
    cents += (std::llround(price * 100) * share + 50) / 100;
  return RunningPriceText(TDecimal(cents).Shifted(2));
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
  EXPECT_EQ(shownNc_, ShownOfThree(duna.Nc, 50, topas.Nc, 40, ludmila.Nc, 10));
  EXPECT_EQ(shownPc_, ShownOfThree(duna.Pc, 50, topas.Pc, 40, ludmila.Pc, 10));
  EXPECT_EQ(RunningPriceText(state_.Totals.Pc), shownPc_);
  EXPECT_EQ(FormDemo().Run("select group_concat(procent order by id) from _51_psmes"),
            "50,40,10\n");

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
  EXPECT_EQ(shownPc_, "200.00");
  EXPECT_EQ(shownNc_, "150.00");
}

// A price typed into the mixture grid enters both running prices at once,
// as a share does, and leaves the mixture as saved.
TEST_F(MixtureEditorTest, PricesTypedInTheGridEnterTheTotalsAtOnce) {
  TSeedValues seed = Seed("1010011");
  seed.Nc = 10;
  seed.Pc = 72;
  editor_->AddSeed(seed);
  seed.Pc = 64.5;
  smes_->Edit();
  smes_->FieldByName("procent")->SetAsString("85");
  smes_->CheckBrowseMode();
  ASSERT_TRUE(editor_->AddSeed(seed));
  ASSERT_EQ(shownPc_, "70.88") << "72.00 x 85 % + 64.50 x 15 % (9.675)";
  state_.Unsaved = false;
  struct Edit {
    const char* field;
    const char* typed;
    const char* nc;
    const char* pc;
  };
  const Edit edits[] = {{"pc", "80", "10.00", "77.68"},      // 68.00 + 9.68
                        {"pc", "80.01", "10.00", "77.69"},   // 68.0085 + 9.68
                        {"cena", "1.50", "2.78", "77.69"}};  // 1.275 + 1.50
  for (const Edit& e : edits) {
    smes_->First();
    smes_->Edit();
    smes_->FieldByName(e.field)->SetAsString(e.typed);
    smes_->Next();  // the grid's Down
    EXPECT_EQ(shownNc_, e.nc) << e.field << " " << e.typed;
    EXPECT_EQ(shownPc_, e.pc) << e.field << " " << e.typed;
    EXPECT_EQ(RunningPriceText(state_.Totals.Pc), shownPc_);
  }
  EXPECT_EQ(FormDemo().Run("select group_concat(cena, '/', pc order by id) from _51_psmes"),
            "1.5/80.01,10/64.5\n");
  EXPECT_FALSE(state_.Unsaved) << "a price is no change of the composition";
}

// A price beyond what a price column keeps exactly (1e300, more whole
// digits than 13) or with a part of a haléř is refused in the program's
// words before it is set, as typed into the grid (its text) and as set by
// value: the row, both running prices and the mixture table stay as they
// were. The largest price taken is summed to the haléř.
TEST_F(MixtureEditorTest, PricesTooLargeAreRefusedWithNothingChanged) {
  TSeedValues seed = Seed("1010011");
  seed.Nc = 10;
  seed.Pc = 72;
  ASSERT_TRUE(editor_->AddSeed(seed));
  ASSERT_EQ(shownPc_, "72.00");
  const struct {
    const char* typed;
    const char* refusal;
  } cases[] = {
      {"1e300", kPriceTooLargeText},
      {"-1e300", kPriceTooLargeText},
      {"12345678901234567890.12", kPriceTooLargeText},
      {"10000000000000", kPriceTooLargeText},
      {"8.705", kPriceDecimalsText},
      {"0.999", kPriceDecimalsText},
      {"1e-3", kPriceDecimalsText},
      // Beyond the digits a double tells apart: judged as typed.
      {"4555408826769.339", kPriceDecimalsText},
  };
  for (const char* field : {"pc", "cena"})
    for (const auto& [typed, expected] : cases) {
      smes_->First();
      smes_->Edit();
      std::string refusal = "(none)";
      try {
        smes_->FieldByName(field)->SetText(typed);  // as the grid sets it
      } catch (const Exception& e) {
        refusal = e.Message();
      }
      EXPECT_EQ(refusal, expected) << field << " " << typed;
      if (std::string(typed) != "4555408826769.339") {
        refusal = "(none)";
        try {
          smes_->FieldByName(field)->SetAsString(typed);
        } catch (const Exception& e) {
          refusal = e.Message();
        }
        EXPECT_EQ(refusal, expected) << field << " " << typed << " by value";
      }
      smes_->Next();  // the grid's Down
      EXPECT_EQ(shownNc_, "10.00") << field << " " << typed;
      EXPECT_EQ(shownPc_, "72.00") << field << " " << typed;
    }
  EXPECT_EQ(FormDemo().Run("select group_concat(cena, '/', pc) from _51_psmes"), "10/72\n");
  smes_->First();
  smes_->Edit();
  smes_->FieldByName("pc")->SetText("9999999999999.990");
  smes_->Next();
  EXPECT_EQ(shownPc_, "9 999 999 999 999.99");
}

}  // namespace
