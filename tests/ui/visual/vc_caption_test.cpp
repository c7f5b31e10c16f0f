// Three-dimensional captions: measured sizes grow by the style's depth and
// the margin; each pass lands at its offset.

#include <gtest/gtest.h>

#include "platform/gui/canvas.h"
#include "tests/ui/visual/picture_reference.h"
#include "ui/visual/vc_gradient.h"

namespace {

// The bounding box of the pixels near one colour (glyphs may be
// antialiased).
TRect Box(const TBitmap& b, TColor color) {
  // Adds up the differences of the three channels. Against black, 0x202020 gives 96 and counts as
  // near, 0x303030 gives 144 and does not; pure red is 255 away, so text and shadow stay apart.
  auto near = [](TColor p, TColor q) {
    int d = 0;
    for (int shift : {0, 8, 16}) d += std::abs(((p >> shift) & 0xFF) - ((q >> shift) & 0xFF));
    return d < 120;
  };
  // An inside-out box that the first match turns into a real one. With no match Right stays -1,
  // which the callers test for.
  TRect r{1 << 20, 1 << 20, -1, -1};
  for (int y = 0; y < b.GetHeight(); ++y)
    for (int x = 0; x < b.GetWidth(); ++x)
      if (near(b.GetPixel(x, y) & 0xFFFFFF, color)) {
        r.Left = std::min(r.Left, x);
        r.Top = std::min(r.Top, y);
        // Right and Bottom are exclusive, one past the last matching pixel.
        r.Right = std::max(r.Right, x + 1);
        r.Bottom = std::max(r.Bottom, y + 1);
      }
  return r;
}

TEST(VcCaption, MeasureAddsDepthAndMargin) {
  TBitmap b = WhitePicture(200, 60);
  TCanvas& c = b.GetCanvas();
  TVc3DCaption plain, raised;
  raised.SetStyle(tdRaisedShadow);
  raised.SetDepth(0, 2);
  raised.SetDepth(1, 3);
  TRect a{0, 0, 0, 0}, d{0, 0, 0, 0}, e{0, 0, 0, 0}, amp{0, 0, 0, 0}, space{0, 0, 0, 0};
  MeasureCaption(c, "Osivo", &plain, a, 0, false, false);
  MeasureCaption(c, "Osivo", &raised, d, 2, false, false);
  // The two depths add up to 5, and the margin of 2 counts on both sides.
  EXPECT_EQ(d.Right - a.Right, 5 + 4);
  EXPECT_EQ(d.Bottom - a.Bottom, 5 + 4);
  // An empty caption and a lone prefix character measure as wide as a space, so neither collapses
  // to nothing.
  MeasureCaption(c, "", nullptr, e, 0, false, false);
  MeasureCaption(c, "&", nullptr, amp, 0, false, true);
  MeasureCaption(c, " ", nullptr, space, 0, false, false);
  EXPECT_EQ(e.Right, space.Right);
  EXPECT_EQ(amp.Right, space.Right);
  EXPECT_GT(space.Right, 2);

  TVcFxCaption fx;
  fx.SetAngle(360);
  // A full turn wraps round to 0.
  EXPECT_EQ(fx.Angle(), 0);
  fx.SetAngle(90);
  EXPECT_EQ(fx.DescribeSettings(), "{ rot: 90\xB0}");
  fx.SetStyle(tdShadow);
  EXPECT_EQ(fx.DescribeSettings(), "{shadow, rot: 90\xB0}");
}

TEST(VcCaption, ShadowPassLandsAtItsOffset) {
  TBitmap b = WhitePicture(120, 40);
  TCanvas& c = b.GetCanvas();
  c.GetFont().SetColor(0x000000);
  TVc3DCaption shadow;
  shadow.Style = tdShadow;
  shadow.ShadowDepth = 3;
  shadow.ShadowColor = 0x0000FF;
  DrawCaptionText(c, "MIX", &shadow, dcEnabled, DT_SINGLELINE | DT_NOPREFIX, TRect{5, 5, 115, 35});
  TRect text = Box(b, 0x000000), red = Box(b, 0x0000FF);
  ASSERT_GE(text.Right, 0);
  ASSERT_GE(red.Right, 0);
  // Right and bottom edges are compared because the shadow sticks out there; at the left and top
  // the text may cover it.
  EXPECT_EQ(red.Right - text.Right, 3);
  EXPECT_EQ(red.Bottom - text.Bottom, 3);

  TBitmap d = WhitePicture(120, 40);
  d.GetCanvas().GetFont().SetColor(0x000000);
  TVc3DCaption auto3d;
  DrawCaptionText(d.GetCanvas(), "MIX", &auto3d, dcSunkenDisabled, DT_SINGLELINE, TRect{5, 5, 115, 35});
  EXPECT_LT(Box(d, 0x000000).Right, 0);  // disabled: no text colour at all
}

}  // namespace
