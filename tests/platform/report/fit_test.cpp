// Texts made to fit their boxes (ShrinkToFit): a figure or a name too wide
// for its column, a long title across the band. Each prints whole inside
// its box, at the page's resolution and at the preview's: no ink beyond
// the box, as many pieces of ink as the text drawn large, as many lines as
// the rules give; a text that fits prints as it always did, and a line made
// smaller keeps the baseline of its neighbours.

#include <gtest/gtest.h>

#include "tests/platform/report/report_fixtures.h"

namespace {

// One line of 4 mm at the page's top margin (10 mm), one text on it.
struct FitCase {
  const char* what;
  std::string text;
  double left, width, height;
  int size;
  TAlignment alignment;
  bool alignToBand, wordWrap;
  int minFontSize;
  int lines;  // lines of ink expected
};

std::unique_ptr<ReportFixture> LineWith(const FitCase& c, bool shrink, TRpLabel** label) {
  auto f = std::make_unique<ReportFixture>();
  f->data->SetColumns({{"id", ftInteger}});
  f->data->AddRow({Variant(1)});
  TRpBand* band = f->AddBand(rbDetail, std::max(4.0, c.height));
  *label = f->AddLabel(band, c.left, 0, c.text, c.size);
  (*label)->SetBounds(c.left, 0, c.width, c.height);
  (*label)->SetAlignment(c.alignment);
  (*label)->SetAlignToBand(c.alignToBand);
  (*label)->SetWordWrap(c.wordWrap);
  (*label)->SetMinFontSize(c.minFontSize);
  (*label)->SetShrinkToFit(shrink);
  f->report->Prepare();
  return f;
}

// Groups of rows with ink: the lines of a text without accents.
int InkLines(const TBitmap& picture) {
  int lines = 0;
  bool inLine = false;
  for (int y = 0; y < picture.GetHeight(); ++y) {
    bool ink = false;
    for (int x = 0; x < picture.GetWidth() && !ink; ++x) ink = Ink(picture, x, y);
    if (ink && !inLine) ++lines;
    inLine = ink;
  }
  return lines;
}

TEST(TextFit, TooWideTextsPrintWholeInsideTheirBoxes) {
  const std::string longTitle =
      "CENY PRO: ZEMEDELSKE OBCHODNI DRUZSTVO ZDAR NAD SAZAVOU A VELKE MEZIRICI, "
      "NOVOMESTSKA 1234, 591 01 ZDAR NAD SAZAVOU";
  const FitCase cases[] = {
      {"a figure wider than its column", "9 999 999 999 999.99", 129.3, 17.8, 4.0, 9,
       taRightJustify, false, false, 0, 1},
      {"a title a little too wide: one line, smaller", "CENY PRO: ZEMEDELSKE DRUZSTVO ZDAR, 591 01",
       0, 0, 8.0, 30, taCenter, true, true, 10, 1},
      {"a title too wide for the floor: two lines", longTitle, 0, 0, 8.0, 15, taCenter, true, true,
       10, 2},
      {"a word wider than its box", "HODNOTA12345678901234567890", 1.3, 20, 4.0, 9, taLeftJustify,
       false, true, 6, 1},
      {"a name broken below the floor", "ODOLNOST 1234 MIMO 5678 OBEC 9012 HODNOTA 3456", 56.9,
       33.4, 4.0, 9, taLeftJustify, false, true, 6, 2},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.what);
    TRpLabel* label;
    auto f = LineWith(c, true, &label);
    const double left = c.alignToBand ? 10 : 10 + c.left;
    const double right = c.alignToBand ? 200 : 10 + c.left + c.width;
    const double bottom = 10 + std::max(c.height, c.size * 25.4 / 72);
    // At the page's resolution, and at the preview's (96 pixels per inch,
    // zoom 100): nothing past the box, one pixel given for the rounding of
    // the coarse one.
    for (const auto& [dpi, zoom] : {std::pair{600, 100}, {96, 100}}) {
      SCOPED_TRACE(std::to_string(dpi) + " pixels per inch, zoom " + std::to_string(zoom));
      const int scaled = dpi * zoom / 100;
      const double px = scaled / 25.4;
      const TBitmap region = RenderRegion(*f->report->Printer()->Pages(1), scaled, 0, 5, 210, 25);
      const InkArea ink = InkAreaOf(region);
      ASSERT_TRUE(ink.Any());
      const int slack = dpi == 600 ? 0 : 1;
      EXPECT_GE(ink.left + slack, left * px);
      EXPECT_LE(ink.right - slack, right * px);
      EXPECT_GE(ink.top + slack, (10 - 5) * px);
      EXPECT_LE(ink.bottom - slack, (bottom - 5) * px);
      if (dpi == 600) {
        EXPECT_EQ(ink.pieces, WholePieces(c.text, label->PrintFont())) << "not whole";
        EXPECT_EQ(InkLines(region), c.lines);
      }
    }
  }
}

TEST(TextFit, TextThatFitsPrintsAsWithoutFitting) {
  const FitCase c{"fits", "12 345.67", 106.3, 21, 4.0, 9, taRightJustify, false, false, 0, 1};
  TRpLabel* label;
  auto fitted = LineWith(c, true, &label);
  auto plain = LineWith(c, false, &label);
  const TBitmap a = RenderRegion(*fitted->report->Printer()->Pages(1), 600, 0, 5, 210, 25);
  const TBitmap b = RenderRegion(*plain->report->Printer()->Pages(1), 600, 0, 5, 210, 25);
  ASSERT_TRUE(InkAreaOf(a).Any());
  EXPECT_EQ(CompareBlocks(a, b, 1).max, 0);
}

// A figure made smaller stands on the line's baseline: its digits end
// where those of its neighbour of the font's own size end.
TEST(TextFit, SmallerLineKeepsTheBaseline) {
  auto f = std::make_unique<ReportFixture>();
  f->data->SetColumns({{"id", ftInteger}});
  f->data->AddRow({Variant(1)});
  TRpBand* band = f->AddBand(rbDetail, 4.0);
  for (const auto& [left, text] : {std::pair{106.3, "0.01"}, {129.3, "9 999 999 999 999.99"}}) {
    TRpLabel* figure = f->AddLabel(band, left, 0, text, 9);
    figure->SetBounds(left, 0, 17.8, 4.0);
    figure->SetAlignment(taRightJustify);
    figure->SetShrinkToFit(true);
  }
  f->report->Prepare();
  const TMetafile& page = *f->report->Printer()->Pages(1);
  const InkArea own = InkAreaOf(RenderRegion(page, 600, 10 + 106.3, 5, 10 + 124.1, 25));
  const InkArea smaller = InkAreaOf(RenderRegion(page, 600, 10 + 129.3, 5, 10 + 147.1, 25));
  ASSERT_TRUE(own.Any() && smaller.Any());
  EXPECT_LT(smaller.bottom - smaller.top, (own.bottom - own.top) * 3 / 4) << "made smaller";
  EXPECT_NEAR(smaller.bottom, own.bottom, 1);
}

}  // namespace
