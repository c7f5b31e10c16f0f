// Image-list drawing by drawing style and into a rectangle, compared pixel
// for pixel with pictures painted independently.

#include <gtest/gtest.h>

#include "platform/gui/canvas.h"
#include "tests/ui/visual/picture_reference.h"
#include "ui/visual/vc_container.h"
#include "ui/visual/vc_draw.h"

namespace {

constexpr TColor kRed = 0x0000FF, kYellow = 0x00FFFF, kBlue = 0xFF0000, kGreen = 0x00FF00,
                 kMagenta = 0xFF00FF;

// A 4x4 red image whose top row is transparent (magenta).
TBitmap Image() {
  TBitmap b = WhitePicture(4, 4);
  b.GetCanvas().GetBrush().SetColor(kRed);
  b.GetCanvas().FillRect(TRect{0, 0, 4, 4});
  b.GetCanvas().GetBrush().SetColor(kMagenta);
  b.GetCanvas().FillRect(TRect{0, 0, 4, 1});
  return b;
}

TEST(VcImageDraw, DrawingStyles) {
  struct Case {
    const char* name;
    int style, type;
    TColor bk, blend;
    bool masked;
    // Per pixel of the 4x4 image: 'r' red, 'y' canvas, 'b' background,
    // 'g' blend, 'w' white, 'k' black.
    const char* pixels;
  };
  const TColor none = TVcImageListItem::kNoColor;
  const Case cases[] = {
      {"masked directly", 3, 0, kBlue, kGreen, true, "yyyy" "rrrr" "rrrr" "rrrr"},
      {"style 2 without background", 2, 0, none, kGreen, true, "yyyy" "rrrr" "rrrr" "rrrr"},
      {"style 2 on its background", 2, 0, kBlue, kGreen, true, "bbbb" "rrrr" "rrrr" "rrrr"},
      {"style 1 dithers where one of x, y is odd", 1, 0, kBlue, kGreen, true, "bgbg" "grgr" "rgrg" "grgr"},
      {"style 0 dithers where x or y is even", 0, 0, kBlue, kGreen, true, "gggg" "grgr" "gggg" "grgr"},
      {"style 0 without background keeps the canvas", 0, 0, none, kGreen, true, "gggg" "grgr" "gggg" "grgr"},
      {"style 1 on the canvas", 1, 0, none, kGreen, true, "ygyg" "grgr" "rgrg" "grgr"},
      {"the mask", 3, 1, none, none, true, "wwww" "kkkk" "kkkk" "kkkk"},
      {"unmasked is a plain copy", 0, 0, kBlue, kGreen, false, "mmmm" "rrrr" "rrrr" "rrrr"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TVcImageListItem list(4, 4);
    list.SetMasked(k.masked);
    list.Add(Image(), nullptr, kMagenta);
    list.DrawingStyle = k.style;
    list.ImageType = k.type;
    list.BkColor = k.bk;
    list.BlendColor = k.blend;
    TBitmap b = WhitePicture(8, 8);
    b.GetCanvas().GetBrush().SetColor(kYellow);
    b.GetCanvas().FillRect(TRect{0, 0, 8, 8});
    list.DrawAt(b.GetCanvas(), 2, 3, 0);
    std::vector<RefFill> fills;
    for (int i = 0; i < 16; ++i) {
      const char p = k.pixels[i];
      const TColor c = p == 'r' ? kRed : p == 'y' ? kYellow : p == 'b' ? kBlue : p == 'g' ? kGreen
                     : p == 'w' ? clWhite : p == 'k' ? clBlack : kMagenta;
      fills.push_back({2 + i % 4, 3 + i / 4, 3 + i % 4, 4 + i / 4, c});
    }
    TBitmap expected = ReferencePicture(8, 8, kYellow, fills);
    ASSERT_GT(expected.GetWidth(), 0);
    EXPECT_EQ(ComparePictures(b, expected), "");
  }
}

TEST(VcImageDraw, DrawInRectThroughMaskOrBottomLeftColour) {
  for (bool masked : {true, false}) {
    SCOPED_TRACE(masked);
    TVcImageListItem list(4, 4);
    list.SetMasked(masked);
    TBitmap strip = WhitePicture(8, 4);
    strip.GetCanvas().GetBrush().SetColor(kGreen);
    strip.GetCanvas().FillRect(TRect{0, 0, 4, 4});
    // The second image: magenta (its bottom-left colour) with a red centre.
    strip.GetCanvas().GetBrush().SetColor(kMagenta);
    strip.GetCanvas().FillRect(TRect{4, 0, 8, 4});
    strip.GetCanvas().GetBrush().SetColor(kRed);
    strip.GetCanvas().FillRect(TRect{5, 1, 7, 3});
    list.Add(strip, nullptr, kMagenta);
    ASSERT_EQ(list.Count(), 2);
    TBitmap b = WhitePicture(10, 10);
    b.GetCanvas().GetBrush().SetColor(kYellow);
    b.GetCanvas().FillRect(TRect{0, 0, 10, 10});
    const TRect painted = list.DrawInRect(b.GetCanvas(), TRect{1, 1, 9, 9}, 1, dbCenter);
    EXPECT_EQ(painted, (TRect{3, 3, 7, 7}));
    EXPECT_EQ(list.DrawInRect(b.GetCanvas(), TRect{1, 1, 9, 9}, 2, dbCenter), TRect{});
    TBitmap expected = ReferencePicture(10, 10, kYellow, {{4, 4, 6, 6, kRed}});
    ASSERT_GT(expected.GetWidth(), 0);
    EXPECT_EQ(ComparePictures(b, expected), "");
  }
}

}  // namespace
