// Where the engine puts bands and text: pages rendered at 254 pixels per
// inch, where one pixel is 0.1 mm, so the millimetres of the layout are
// pixel positions.

#include <gtest/gtest.h>

#include "platform/data/field.h"
#include "tests/platform/report/report_fixtures.h"

namespace {

constexpr TColor kGrey = 15131875;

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
  EXPECT_EQ(RowsOfColor(page, x, 346, 386, kGrey), 40);
  EXPECT_EQ(RowsOfColor(page, x, 386, 426, kGrey), 0);
  EXPECT_EQ(RowsOfColor(page, x, 426, 466, kGrey), 40);
  // The band spans the margins: 10 .. 200 mm.
  EXPECT_EQ(page.GetPixel(99, 350), clWhite);
  EXPECT_EQ(page.GetPixel(100, 350), kGrey);
  EXPECT_EQ(page.GetPixel(1999, 350), kGrey);
  EXPECT_EQ(page.GetPixel(2000, 350), clWhite);
  // Line 60 ends at 34.6 + 240 = 274.6 mm; the footer's line at 297 - 10 -
  // 9.3 + 0.5 = 278.2 mm.
  EXPECT_EQ(RowsOfColor(page, x, 2706, 2746, clWhite), 40) << "line 60 is even: white";
  EXPECT_EQ(RowsOfColor(page, x, 2666, 2706, kGrey), 40);
  EXPECT_TRUE(Ink(page, 500, 2782));
  EXPECT_FALSE(Ink(page, 500, 2780));
  // Numbers end at their right edge (127.3 mm from the band's 10 mm).
  const int end = LastInkColumn(page, 1150, 1500, 350, 382);
  EXPECT_LE(end, 1373);
  EXPECT_GE(end, 1365);
}

// The rule under a row of column titles runs below the titles' letters (a
// letter without a descender keeps clear of it): text fills its font size
// from its Top, so the baseline sits above a rule the layout puts just
// under the titles.
TEST(ReportLayout, RulesUnderColumnTitlesKeepClearOfTheLetters) {
  struct Case {
    const char* what;
    std::unique_ptr<ReportFixture> fixture;
    int wordLeft, wordRight;  // columns of a title without descenders
    int gap;                  // a column of the rule between titles
    int from;                 // a row above the titles
  };
  Case cases[] = {
      // "druh" at 10 + 1.3 mm, 8 pt at 19.3, the rule at 21.7 mm.
      {"price list", MakePriceList(3), 113, 160, 300, 280},
      // "druh" at 10 + 14.6 mm in the group header at 10 + 47.1 mm, 10 pt
      // at 11.6, the rule at 14.6 mm.
      {"offer", MakeOffer(1, 2), 246, 300, 500, 660},
  };
  for (Case& c : cases) {
    c.fixture->report->Prepare();
    TBitmap page = RenderTenthMillimetres(*c.fixture->report, 1);
    page.SaveToFile(ArtifactPath(std::string("rule_") + c.what + ".png"));
    int rule = -1;
    for (int y = c.from; y < c.from + 80 && rule < 0; ++y)
      if (Ink(page, c.gap, y)) rule = y;
    ASSERT_GT(rule, 0) << c.what;
    int textTop = -1, textBottom = -1;
    for (int y = c.from; y < rule + 10; ++y)
      for (int x = c.wordLeft; x < c.wordRight; ++x)
        if (Ink(page, x, y) && !Ink(page, c.gap, y)) {
          if (textTop < 0) textTop = y;
          textBottom = y;
        }
    ASSERT_GT(textTop, 0) << c.what;
    EXPECT_LT(textBottom, rule - 1) << c.what << ": letters reach the rule";
    EXPECT_GT(rule - textTop, 15) << c.what << ": the title stands above the rule";
  }
}

}  // namespace

