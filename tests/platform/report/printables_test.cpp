// The printable controls on a page: pictures sized to their picture,
// shapes, and word-wrapped text that breaks the same at every resolution.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/gui/canvas.h"
#include "tests/platform/report/report_fixtures.h"

namespace {

// The groups of rows with ink in columns [x0, x1): one per line of text.
int TextLines(const TBitmap& page, int x0, int x1, int y0, int y1) {
  int lines = 0;
  bool inLine = false;
  for (int y = y0; y < y1; ++y) {
    bool ink = false;
    for (int x = x0; x < x1 && !ink; ++x) ink = Ink(page, x, y);
    if (ink && !inLine) ++lines;
    inLine = ink;
  }
  return lines;
}

TEST(Printables, ImageIsAsLargeAsItsPictureOnTheScreen) {
  // A logo of 85 x 80 pixels is 22.5 x 21.2 mm at 96 pixels per inch.
  const std::string file = ArtifactPath("logo.png");
  {
    TBitmap logo(85, 80, pf24bit);
    logo.GetCanvas().GetBrush().SetColor(clRed);
    logo.GetCanvas().FillRect({0, 0, 85, 80});
    logo.SaveToFile(file);
  }
  auto f = MakeOffer(1, 1);
  TRpBand* title = dynamic_cast<TRpBand*>(f->owner->FindComponent("RpBand1"));
  auto* image = new TRpImage(f->owner.get());
  image->SetBand(title);
  image->SetBounds(4.2, 1.1, 10, 10);
  EXPECT_THROW(image->LoadFromFile(ArtifactPath("no-such-logo.bmp")), Exception);
  image->LoadFromFile(file);
  auto* frame = new TRpShape(f->owner.get());
  frame->SetBand(title);
  frame->SetBounds(100, 1.1, 50, 20);
  frame->Pen()->SetColor(clBlue);
  frame->Pen()->SetWidth(2);  // 2/96 inch: 0.5 mm
  frame->Brush()->SetStyle(bsClear);
  f->report->Prepare();
  const TBitmap page = RenderTenthMillimetres(*f->report, 1);
  // The logo from (10 + 4.2, 10 + 1.1) mm, 22.5 x 21.2 mm.
  EXPECT_EQ(page.GetPixel(142, 111), clRed);
  EXPECT_EQ(page.GetPixel(141, 111), clWhite);
  EXPECT_EQ(page.GetPixel(142 + 224, 111 + 211), clRed);
  EXPECT_EQ(page.GetPixel(142 + 226, 111 + 100), clWhite);
  EXPECT_EQ(page.GetPixel(142 + 100, 111 + 213), clWhite);
  // The frame's pen is half a millimetre wide, inside its box.
  EXPECT_EQ(page.GetPixel(1100, 111), clBlue);
  EXPECT_EQ(page.GetPixel(1104, 150), clBlue);
  EXPECT_EQ(page.GetPixel(1106, 150), clWhite) << "not filled";
}

TEST(Printables, WrappedTextBreaksAlikeAtEveryResolution) {
  auto f = MakeOffer(1, 1);
  auto* memo = dynamic_cast<TRpMemo*>(f->owner->FindComponent("RpMemo1"));
  memo->SetWidth(60);
  memo->SetAutoStretch(true);
  f->report->Prepare();
  // The summary follows the title (47.1), the group header (18.5), one
  // line (5.3) and the footer (14.6): 10 + 85.5 mm; the memo 2.6 mm lower.
  auto lines = [&](int dpi) {
    const TBitmap part = RenderRegion(*f->report->Printer()->Pages(1), dpi, 15.3, 98.1, 75.3, 150);
    return TextLines(part, 0, part.GetWidth(), 0, part.GetHeight());
  };
  const int atScreen = lines(96);
  EXPECT_GE(atScreen, 4) << "the memo's text is longer than four lines of 60 mm";
  EXPECT_EQ(lines(150), atScreen);
  EXPECT_EQ(lines(300), atScreen);
  EXPECT_EQ(lines(600), atScreen);
}

// The lines of a long text are laid out once for the page; every
// resolution the page is drawn at (the preview's zooms at 96 pixels per
// inch, a print) shows each line whole, as a page that does not clip the
// text shows it: nothing runs past the box the lines were broken for.
TEST(Printables, WrappedLinesAreWholeAtEveryResolution) {
  auto render = [](bool clipped, int dpi, int zoom) {
    auto f = MakeOffer(1, 1);
    auto* memo = dynamic_cast<TRpMemo*>(f->owner->FindComponent("RpMemo1"));
    memo->Lines()->Clear();
    memo->Lines()->Add(
        "Osivo dodáme do Žďáru nad Sázavou, Brtnice a Nového Města na Moravě do čtrnácti dnů "
        "od objednávky; žluťoučký kůň úpěl ďábelské ódy pro Žďár, Brtnici i Třebíč. Ceny platí "
        "do konce sezóny, bez DPH a bez dopravy, pro odběr nejméně jedné palety. Nabídka "
        "platí třicet dní ode dne vystavení, pokud se strany nedohodnou jinak.");
    memo->SetWidth(120);  // room beside it for what would run past
    memo->Font()->SetSize(7);  // the letterhead's small bold lines
    memo->Font()->SetStyle({fsBold});
    memo->SetAutoStretch(!clipped);  // a stretching memo does not clip its lines
    f->report->Prepare();
    return RenderRegion(*f->report->Printer()->Pages(1), dpi * zoom / 100, 15.3, 97.5, 185, 122);
  };
  const std::pair<int, int> scales[] = {{96, 50},  {96, 75},  {96, 100}, {96, 125},
                                        {96, 150}, {96, 200}, {150, 100}, {300, 100}};
  for (auto [dpi, zoom] : scales) {
    SCOPED_TRACE("at " + std::to_string(dpi) + " pixels per inch, zoom " + std::to_string(zoom));
    const TBitmap clipped = render(true, dpi, zoom), whole = render(false, dpi, zoom);
    ASSERT_EQ(clipped.GetWidth(), whole.GetWidth());
    EXPECT_EQ(CompareBlocks(clipped, whole, 1).max, 0) << "a line's end was cut at its box";
  }
}

}  // namespace
