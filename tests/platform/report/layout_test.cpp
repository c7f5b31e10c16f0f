// Where the engine puts bands and text: pages rendered at 254 pixels per
// inch, where one pixel is 0.1 mm, so the millimetres of the layout are
// pixel positions.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/data/field.h"
#include "tests/platform/report/report_fixtures.h"

namespace {

constexpr TColor kLayoutGrey = 15131875;

TEST(ReportLayout, PriceListBandsSitWhereTheirMillimetresSay) {
  auto f = MakePriceList(120);
  f->report->Prepare();
  // 297 - 2 x 10 margins - 24.6 header - 9.3 footer leaves 243.1 mm: 60
  // lines of 4.0 mm a page.
  ASSERT_EQ(f->report->Printer()->PageCount(), 2);
  TBitmap page = RenderTenthMillimetres(*f->report, 1);
  page.SaveToFile(ArtifactPath("price_list_page1.png"));
  EXPECT_EQ(page.GetWidth(), 2100);
  EXPECT_EQ(page.GetHeight(), 2970);
  // Line 1 (grey) from 10 + 24.6 = 34.6 mm, 4.0 mm high; line 2 white.
  const int x = 105;  // inside the band, left of its text at 1.3 mm
  EXPECT_EQ(page.GetPixel(x, 345), clWhite);
  EXPECT_EQ(RowsOfColor(page, x, 346, 386, kLayoutGrey), 40);
  EXPECT_EQ(RowsOfColor(page, x, 386, 426, kLayoutGrey), 0);
  EXPECT_EQ(RowsOfColor(page, x, 426, 466, kLayoutGrey), 40);
  // The band spans the margins: 10 .. 200 mm.
  EXPECT_EQ(page.GetPixel(99, 350), clWhite);
  EXPECT_EQ(page.GetPixel(100, 350), kLayoutGrey);
  EXPECT_EQ(page.GetPixel(1999, 350), kLayoutGrey);
  EXPECT_EQ(page.GetPixel(2000, 350), clWhite);
  // Line 60 ends at 34.6 + 240 = 274.6 mm; the footer's line at 297 - 10 -
  // 9.3 + 0.5 = 278.2 mm.
  EXPECT_EQ(RowsOfColor(page, x, 2706, 2746, clWhite), 40) << "line 60 is even: white";
  EXPECT_EQ(RowsOfColor(page, x, 2666, 2706, kLayoutGrey), 40);
  EXPECT_TRUE(Ink(page, 500, 2782));
  EXPECT_FALSE(Ink(page, 500, 2780));
  // Numbers end at their right edge (127.3 mm from the band's 10 mm).
  const int end = LastInkColumn(page, 1150, 1500, 350, 382);
  EXPECT_LE(end, 1373);
  EXPECT_GE(end, 1365);
}

// The rule under a row of column titles runs below the titles' letters,
// descenders included ("stupeň"), with white rows between them at the
// page's resolution and at a small preview zoom (96 pixels per inch at
// 50 %), so no title reads as struck through: the layouts put the rule
// inside the titles' lines, and the engine draws it under them.
TEST(ReportLayout, RulesUnderColumnTitlesKeepClearOfTheLetters) {
  struct Case {
    const char* what;
    std::unique_ptr<ReportFixture> fixture;
    double titleTop;                  // mm on the page
    std::vector<std::pair<double, double>> words;  // titles' columns, mm
    double gap;                       // a column of the rule between titles
  };
  Case cases[] = {
      // 8 pt titles at 10 + 19.3 mm, the rule at 21.7 mm of the header.
      {"price list", MakePriceList(3), 29.3, {{11.3, 16.0}, {66.9, 76.0}, {101.3, 110.0}}, 30.0},
      // 10 pt titles at 10 + 47.1 + 11.6 mm, the rule at 14.6 mm of the
      // group header.
      {"offer", MakeOffer(1, 2), 68.7, {{24.6, 30.0}, {80.1, 90.0}, {123.8, 134.0}}, 50.0},
  };
  for (Case& c : cases) {
    c.fixture->report->Prepare();
    for (int ppi : {254, 48}) {
      SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(ppi) + " ppi");
      TBitmap page = TRpPrinter::RenderPage(*c.fixture->report->Printer()->Pages(1), ppi);
      if (ppi == 254) page.SaveToFile(ArtifactPath(std::string("rule_") + c.what + ".png"));
      auto px = [ppi](double mm) { return static_cast<int>(mm * ppi / 25.4); };
      const int from = px(c.titleTop - 2), to = px(c.titleTop + 12);
      int ruleTop = -1, ruleBottom = -1;
      for (int y = from; y < to; ++y)
        if (Ink(page, px(c.gap), y)) {
          if (ruleTop < 0) ruleTop = y;
          ruleBottom = y;
        } else if (ruleTop >= 0) {
          break;
        }
      ASSERT_GT(ruleTop, 0);
      EXPECT_LE(ruleBottom - ruleTop, 3) << "one thin rule";
      for (auto [left, right] : c.words) {
        int textTop = -1, textBottom = -1;
        for (int y = from; y < to; ++y)
          for (int x = px(left); x < px(right); ++x)
            if (Ink(page, x, y) && (y < ruleTop || y > ruleBottom)) {
              if (textTop < 0) textTop = y;
              if (y < ruleTop) textBottom = y;
            }
        ASSERT_GT(textTop, 0) << left;
        EXPECT_LT(textTop, ruleTop) << left << ": the title stands above the rule";
        for (int y = ruleTop; y <= ruleBottom; ++y)
          for (int x = px(left); x < px(right); ++x) {
            EXPECT_TRUE(Ink(page, x, y)) << left << ": the rule is whole under the title";
          }
        EXPECT_LT(textBottom, ruleTop - 1) << left << ": letters reach the rule";
      }
    }
  }
}

}  // namespace

