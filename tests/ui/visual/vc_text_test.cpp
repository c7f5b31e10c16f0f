// Turned and outlined text: quarter turns against the plain line turned by
// ImageMagick, the outline against ImageMagick's morphology of the plain
// letters, and a turned caption measured around its ink.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/gui/canvas.h"
#include "tests/ui/visual/picture_reference.h"
#include "ui/visual/vc_draw.h"
#include "ui/visual/vc_gradient.h"

namespace {

TFont TestFont(const char* name, int height) {
  TFont f;
  f.SetName(name);
  f.SetHeight(height);
  f.SetColor(clBlack);
  return f;
}

// The plain line drawn on white, exactly its cell.
TBitmap PlainLine(const TFont& font, const std::string& text, TColor back = clWhite) {
  TBitmap probe = WhitePicture(1, 1);
  probe.GetCanvas().SetFont(font);
  const int w = probe.GetCanvas().TextWidth(text), h = probe.GetCanvas().TextHeight(text);
  TBitmap line = WhitePicture(w, h);
  TCanvas& c = line.GetCanvas();
  c.SetFont(font);
  c.GetBrush().SetColor(back);
  c.TextOut(0, 0, text);
  return line;
}

TEST(VcText, QuarterTurnsAreThePlainLineTurned) {
  struct Case {
    const char* face;
    int height, tenths;
    const char* rotate;  // ImageMagick turns clockwise
  };
  const Case cases[] = {{"MS Sans Serif", -11, 900, "-rotate -90"},
                        {"Arial", -15, 1800, "-rotate 180"},
                        {"Arial", -15, 2700, "-rotate 90"},
                        {"Tahoma", -11, -900, "-rotate 90"}};
  const std::string text = "Osivo Mix &7";
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.face) + " " + std::to_string(k.tenths));
    TFont font = TestFont(k.face, k.height);
    TBitmap plain = PlainLine(font, text, 0xC0FFFF);  // the cell's background turns too
    const int w = plain.GetWidth(), h = plain.GetHeight();
    const bool side = k.tenths % 1800 != 0;
    TBitmap turned = WhitePicture(side ? h : w, side ? w : h);
    TCanvas& c = turned.GetCanvas();
    font.SetOrientation(k.tenths);
    c.SetFont(font);
    c.GetBrush().SetColor(0xC0FFFF);
    // The origin (the cell's top left before the turn) in the corner it
    // turns to.
    const int t = (k.tenths + 3600) % 3600;
    const TPoint origin = t == 900 ? TPoint{0, w} : t == 1800 ? TPoint{w, h} : TPoint{h, 0};
    c.TextOut(origin.X, origin.Y, text);
    TBitmap expected = ConvertPicture(plain, k.rotate);
    ASSERT_GT(expected.GetWidth(), 0);
    EXPECT_EQ(ComparePictures(turned, expected), "");
    // The pen moves along the turned baseline.
    const TPoint end = c.GetPenPos();
    EXPECT_EQ(end.X, t == 900 ? 0 : t == 1800 ? 0 : h);
    EXPECT_EQ(end.Y, t == 900 ? 0 : t == 1800 ? h : w);
  }
}

TEST(VcText, OutlineIsTheLettersEdgeStroked) {
  struct Case {
    const char* face;
    int height, width;
    const char* dilate;  // ImageMagick's round kernels for width / 2 and (width + 1) / 2
    const char* erode;
  };
  const Case cases[] = {{"Arial", -22, 2, "Disk:1", "Disk:1"},
                        {"Arial", -22, 3, "Disk:1", "Disk:2"},
                        {"MS Sans Serif", -11, 1, "Disk:0.5", "Disk:1"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.face) + " width " + std::to_string(k.width));
    const TFont font = TestFont(k.face, k.height);
    const int W = 160, H = 40, x = 6, y = 5;
    // The caption object's way: tdOutline with ShadowDepth as the pen width.
    TBitmap drawn = WhitePicture(W, H);
    drawn.GetCanvas().SetFont(font);
    TVc3DCaption caption;
    caption.SetStyle(tdOutline);
    caption.SetDepth(1, k.width);
    DrawCaptionText(drawn.GetCanvas(), "Sm\xECs Aw", &caption, dcEnabled, DT_SINGLELINE | DT_NOPREFIX,
                    TRect{x, y, W, H});
    // The plain letters where the outline is stroked, morphed by ImageMagick.
    TBitmap plain = WhitePicture(W, H);
    plain.GetCanvas().SetFont(font);
    plain.GetCanvas().GetBrush().SetStyle(bsClear);
    plain.GetCanvas().TextOut(x + k.width / 2, y + k.width / 2, "Sm\xECs Aw");
    TBitmap expected = ConvertPicture(
        plain, std::string("-threshold 50% -negate \\( -clone 0 -morphology Dilate ") + k.dilate +
                   " \\) \\( -clone 0 -morphology Erode " + k.erode +
                   " \\) -delete 0 -compose Difference -composite -negate");
    ASSERT_GT(expected.GetWidth(), 0);
    EXPECT_EQ(ComparePictures(drawn, expected), "");
  }
}

// The bounding box of the non-white pixels.
TRect Ink(const TBitmap& b) {
  TRect r{1 << 20, 1 << 20, -1, -1};
  for (int y = 0; y < b.GetHeight(); ++y)
    for (int x = 0; x < b.GetWidth(); ++x)
      if ((b.GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
        r.Left = std::min(r.Left, x);
        r.Top = std::min(r.Top, y);
        r.Right = std::max(r.Right, x + 1);
        r.Bottom = std::max(r.Bottom, y + 1);
      }
  return r;
}

TEST(VcText, TurnedCaptionIsCentredInItsMeasure) {
  for (int angle : {30, 90, 135, 200, 315}) {
    SCOPED_TRACE(angle);
    TBitmap b = WhitePicture(200, 200);
    TCanvas& c = b.GetCanvas();
    c.SetFont(TestFont("Arial", -16));
    TVcFxCaption caption;
    caption.SetAngle(angle);
    caption.SetStyle(tdShadow);
    caption.SetDepth(1, 4);
    TRect area{20, 30, 20, 30};
    MeasureCaption(c, "Osivo 12", &caption, area, 0, false, false);
    // The margin of 0 adds 2 to each side's total.
    area.Right -= 2;
    area.Bottom -= 2;
    DrawCaptionText(c, "Osivo 12", &caption, dcEnabled, 0, area);
    const TRect ink = Ink(b);
    // The ink (text and shadow) stays inside the measure, with its middle
    // near the measure's middle.
    EXPECT_GE(ink.Left, area.Left - 1);
    EXPECT_GE(ink.Top, area.Top - 1);
    EXPECT_LE(ink.Right, area.Right + 1);
    EXPECT_LE(ink.Bottom, area.Bottom + 1);
    EXPECT_NEAR(ink.Left + ink.Right, area.Left + area.Right, 6);
    EXPECT_NEAR(ink.Top + ink.Bottom, area.Top + area.Bottom, 6);
  }
  // Unturned, the origin goes back to (0, 0).
  TBitmap b = WhitePicture(10, 10);
  TVcFxCaption level;
  level.SetTextOrigin(7, 9);
  TRect r{0, 0, 0, 0};
  MeasureCaption(b.GetCanvas(), "x", &level, r, 0, false, false);
  EXPECT_EQ(level.PosX, 0);
  EXPECT_EQ(level.PosY, 0);
}

TEST(VcText, TrueTypeFaces) {
  EXPECT_TRUE(IsTrueTypeFont(TestFont("Arial", -12)));
  EXPECT_TRUE(IsTrueTypeFont(TestFont("Courier New", -12)));
  TBitmap b = WhitePicture(1, 1);
  b.GetCanvas().SetFont(TestFont("Arial", -12));
  EXPECT_EQ(b.GetCanvas().GetTextMetrics().tmPitchAndFamily, TMPF_TRUETYPE);
}

}  // namespace
