// The bevel, fill, alpha and effect option objects: extents, coupling,
// notifications, copying and their descriptions.

#include <gtest/gtest.h>

#include "platform/gui/canvas.h"
#include "tests/ui/visual/picture_reference.h"
#include "ui/visual/vc_bevel.h"
#include "ui/visual/vc_fill.h"

namespace {

// Changes the settings of bevel, fill, alpha and effect objects step by step and checks the values
// read back, the sizes and the number of change notifications. A small counter supplies the
// OnChange handler; the handler captures the counter's address, so the counter must stay in place
// while the handler is in use. Several checks are about calls that must stay silent or must not
// take the new value.
struct Counter {
  int n = 0;
  TNotifyEvent Handler() {
    return [this](TObject*) { ++n; };
  }
};

TEST(VcBevel, ExtentsCouplingAndNotifications) {
  TVcBevel b;
  Counter c;
  b.OnChange = c.Handler();
  EXPECT_EQ(b.ExtentLeftTop(), 0);
  TBitmap sheet = WhitePicture(10, 10);
  TRect inner = b.PaintBevel(sheet.GetCanvas(), TRect{0, 0, 10, 10}, false);
  EXPECT_EQ(inner.Left, 0);
  EXPECT_EQ(ComparePictures(sheet, WhitePicture(10, 10)), "");

  // bvShadow is set for both sides at once, and choosing another style for one side takes it off
  // the other, which falls back to bvNone.
  b.SetStyleOuter(bvShadow);
  EXPECT_EQ(b.StyleInner(), bvShadow);
  b.SetStyleInner(bvRaised);
  EXPECT_EQ(b.StyleOuter(), bvNone);

  b.SetStyleOuter(bvFrameRaised);
  b.SetWidthOuter(2);
  b.SetStyleInner(bvLowered);
  b.SetBorderWidth(3);
  EXPECT_EQ(b.ExtentLeftTop(), 7);
  EXPECT_EQ(b.ExtentRightBottom(), 7);
  TBitmap framed = WhitePicture(30, 30);
  TRect left = b.PaintBevel(framed.GetCanvas(), TRect{0, 0, 30, 30}, false);
  EXPECT_EQ(left.Left, 7);
  // The same extent of 7 is taken off the far side: 30 - 7 = 23.
  EXPECT_EQ(left.Right, 23);

  b.SetMode(bmEdge);
  b.SetBorderInnerWidth(1);
  EXPECT_EQ(b.ExtentLeftTop(), 3);
  b.SetBorderSides(0);
  EXPECT_EQ(b.ExtentLeftTop(), 1);

  const int before = c.n;
  b.SetColorByIndex(0, b.BorderColor());
  EXPECT_EQ(c.n, before);
  b.SetColorByIndex(5, clRed);
  EXPECT_EQ(c.n, before + 1);
  b.SetStandardStyle(lsRaised);  // not in bmStandard: stored quietly
  EXPECT_EQ(c.n, before + 1);
  EXPECT_EQ(b.StandardStyle(), lsRaised);
  EXPECT_EQ(b.DescribeSettings(), "{Edged style}");

  TVcBevel copy;
  copy.Assign(&b);
  EXPECT_EQ(copy.ExtentLeftTop(), 1);
  EXPECT_EQ(copy.Mode(), bmEdge);
}

TEST(VcFill, DefaultsQuietOffsetsAndCopying) {
  TVcFillObject f;
  EXPECT_EQ(f.Style(), sfNone);
  EXPECT_EQ(f.DescribeSettings(), "{Disabled}");
  Counter c;
  f.OnChange = c.Handler();
  f.SetStyle(sfBrush);
  EXPECT_EQ(c.n, 1);
  f.SetOffset(0, 5);
  EXPECT_EQ(f.OffsetX(), 5);
  EXPECT_EQ(c.n, 1);
  f.SetStyle(sfBitmap);
  f.SetTileMode(tmNone);
  // Counted here, unlike the offset set under sfBrush: the two style changes, the tile mode and
  // this offset make 4.
  f.SetOffset(1, 3);
  EXPECT_EQ(c.n, 4);

  TVcFillObject source;
  source.SetStyle(sfGradient);
  source.SetOffset(0, 40);
  source.SetAlignment(agCenter);
  Counter t;
  TVcFillObject target;
  target.SetOffset(0, 9);
  target.OnChange = t.Handler();
  // The copy takes the style but leaves the offset and the alignment as the target had them, and
  // reports once, not per property.
  target.Assign(&source);
  EXPECT_EQ(t.n, 1);
  EXPECT_EQ(target.Style(), sfGradient);
  EXPECT_EQ(target.OffsetX(), 9);
  EXPECT_EQ(target.Alignment(), agTopLeft);
}

TEST(VcEffects, SettingsCannotBeSwitchedOn) {
  TVcBitmapEffectObject e;
  Counter c;
  e.OnChange = c.Handler();
  for (int i = 0; i < 6; ++i) e.SetSwitch(i, true);
  e.SetBrightness(100);
  EXPECT_EQ(e.Brightness(), 0);
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(e.Switch(i));
  EXPECT_EQ(c.n, 0);
  EXPECT_EQ(e.DescribeSettings(), "{Disabled}");

  TVcAlphaObject& a = e.AlphaBlend();
  // 0.9 is given but 0 is stored. The alpha object's change is passed on to the effect object,
  // whose counter goes to 1.
  a.SetStrength(0.9f);
  EXPECT_EQ(a.Strength(), 0.0f);
  EXPECT_EQ(c.n, 1);  // it was 0.6
  a.SetIndex(0, 7);
  EXPECT_EQ(a.ImageIndex(), 0);
  TVcImageListItem list(4, 4);
  a.SetImageList(&list);
  EXPECT_EQ(a.ImageList(), nullptr);
  a.FillObject().SetStyle(sfBrush);
  EXPECT_EQ(a.DescribeSettings(), "{Enabled (brush), strength: 0.000}");
  EXPECT_EQ(e.DescribeSettings(), "{alpha}");

  TVcColorObject colour;
  EXPECT_EQ(colour.DescribeSettings(), "clBtnFace");
  TVcCtlSettings settings;
  EXPECT_TRUE(settings.Get(1));
  EXPECT_FALSE(settings.Get(0));

  const auto& states = FaceStateTable();
  ASSERT_EQ(states.size(), 8u);
  EXPECT_EQ(states.front().Name, "Disabled");
  EXPECT_EQ(states.back().Name, "Normal");
  for (std::size_t i = 0; i + 1 < states.size(); ++i) {
    int ones = 0;
    // Each state but the last is marked by exactly one condition equal to 1; the loop stops before
    // Normal.
    for (std::uint8_t v : states[i].Conditions) ones += v == 1;
    EXPECT_EQ(ones, 1) << states[i].Name;
  }
}

}  // namespace
