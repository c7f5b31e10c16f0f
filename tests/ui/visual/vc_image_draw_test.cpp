// Image-list drawing by drawing style and into a rectangle, compared pixel
// for pixel with pictures painted independently.

#include <gtest/gtest.h>

#include "platform/gui/canvas.h"
#include "tests/ui/visual/picture_reference.h"
#include "ui/visual/vc_container.h"
#include "ui/visual/vc_draw.h"

namespace {

// Paints 4x4 test images from solid rectangles, draws them through image lists and container
// items, and compares the outcome with a reference picture built from plain colour fills, so the
// expectation does not come from the drawing code. Colours carry blue in the high byte and red in
// the low one, which is why red is 0x0000FF. Magenta serves as the transparent colour and must not
// reach the canvas where a mask or transparent colour is honoured. The last test copies a whole
// list and compares images and masks.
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
  // The patterns count x and y from the image's own corner, not the canvas: in style 1 the pixel
  // (0,0) has no odd coordinate and shows the background, though it lands on canvas (2,3). The
  // blend colour also covers the transparent top row, as in the 'gggg' of style 0. Style 3 leaves
  // the background colour out even when one is set.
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
    // The offset (2,3) leaves a yellow margin around the image, so a stray pixel outside the 4x4
    // area would fail the comparison too.
    list.DrawAt(b.GetCanvas(), 2, 3, 0);
    std::vector<RefFill> fills;
    for (int i = 0; i < 16; ++i) {
      const char p = k.pixels[i];
      // Any other letter, such as the 'm' of the unmasked case, ends as magenta.
      const TColor c = p == 'r' ? kRed : p == 'y' ? kYellow : p == 'b' ? kBlue : p == 'g' ? kGreen
                     : p == 'w' ? clWhite : p == 'k' ? clBlack : kMagenta;
      // One 1x1 fill per letter, row by row: i = 6 is x 2, y 1 of the image and becomes the
      // rectangle (4,4)-(5,5).
      fills.push_back({2 + i % 4, 3 + i / 4, 3 + i % 4, 4 + i / 4, c});
    }
    TBitmap expected = ReferencePicture(8, 8, kYellow, fills);
    ASSERT_GT(expected.GetWidth(), 0);
    EXPECT_EQ(ComparePictures(b, expected), "");
  }
}

TEST(VcImageDraw, DrawInRectThroughMaskOrBottomLeftColour) {
  // With a mask the magenta given to Add decides what is left out; without one the colour of the
  // image's bottom-left pixel does, and both must give the same picture.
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
    // Centring a 4x4 image in the 8x8 rectangle leaves 2 pixels on each side, so it starts at 1 +
    // 2 = 3. Its red centre begins one pixel further in, hence the expected fill from 4 to 6.
    const TRect painted = list.DrawInRect(b.GetCanvas(), TRect{1, 1, 9, 9}, 1, dbCenter);
    EXPECT_EQ(painted, (TRect{3, 3, 7, 7}));
    // Index 2 is one past the last image: the answer is an empty rectangle, and the comparison
    // below shows that nothing was painted.
    EXPECT_EQ(list.DrawInRect(b.GetCanvas(), TRect{1, 1, 9, 9}, 2, dbCenter), TRect{});
    TBitmap expected = ReferencePicture(10, 10, kYellow, {{4, 4, 6, 6, kRed}});
    ASSERT_GT(expected.GetWidth(), 0);
    EXPECT_EQ(ComparePictures(b, expected), "");
  }
}

TEST(VcImageDraw, BitmapAndImageListsAnswerTheImageOperations) {
  TVcCustomContainer bitmaps(ckBitmapList);
  auto* full = static_cast<TVcBitmapListItem*>(bitmaps.Add());
  full->Bitmap = Image();
  full->Bitmap.SetTransparentColor(kMagenta);
  bitmaps.Add();  // empty
  TVcCustomContainer images(ckImageList);
  auto* strip = static_cast<TVcImageListItem*>(images.Add());
  strip->SetWidth(4);
  strip->SetHeight(4);
  strip->SetMasked(true);
  strip->Add(Image(), nullptr, kMagenta);
  strip->Add(Image(), nullptr, kMagenta);
  TVcCustomContainer strings(ckStringList);
  strings.Add();

  struct Case {
    TVcCustomContainer* list;
    int item, count, width;
    bool masked;
  };
  // A count of 0 means the item exists but holds an empty bitmap; -1 stands for an item index past
  // the end or a container kind without images.
  const Case cases[] = {{&bitmaps, 0, 1, 4, false}, {&bitmaps, 1, 0, 0, false}, {&bitmaps, 2, -1, 0, false},
                        {&images, 0, 2, 4, true},   {&images, 1, -1, 0, false}, {&strings, 0, -1, 0, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.list->Kind()) + "/" + std::to_string(k.item));
    EXPECT_EQ(k.list->ImageCount(k.item), k.count);
    EXPECT_EQ(k.list->ImageSize(k.item, 0), k.width);
    EXPECT_EQ(k.list->IsMasked(k.item), k.masked);
    EXPECT_EQ(k.list->IsValidIndex(k.item, 0), k.count > 0);
    EXPECT_FALSE(k.list->IsValidIndex(k.item, k.count < 0 ? 0 : k.count));
  }
  EXPECT_EQ(images.ImageBounds(0, 1), (TRect{4, 0, 8, 4}));
  EXPECT_EQ(bitmaps.TransparentColor(0, 0), kMagenta);
  EXPECT_EQ(bitmaps.TransparentColor(1, 0), clWhite);
  // The point is relative to the chosen image: (1,2) lies in its red rows, while x = 4 is already
  // outside the width of 4 and gives clNone.
  EXPECT_EQ(images.PixelColor({1, 2}, 0, 1), kRed);
  EXPECT_EQ(images.PixelColor({4, 0}, 0, 1), clNone);
  TBitmap copy;
  ASSERT_TRUE(bitmaps.GetImage(0, 0, copy));
  EXPECT_EQ(ComparePictures(copy, Image()), "");

  // A bitmap drawn into a rectangle leaves out its transparent colour.
  TBitmap b = WhitePicture(8, 8);
  b.GetCanvas().GetBrush().SetColor(kYellow);
  b.GetCanvas().FillRect(TRect{0, 0, 8, 8});
  EXPECT_EQ(bitmaps.DrawInRect(b.GetCanvas(), TRect{0, 0, 8, 8}, 0, 0, dbCenter), (TRect{2, 2, 6, 6}));
  images.DrawAt(b.GetCanvas(), 4, 4, 0, 1);
  // The two images overlap. Each one's red starts a row below its top edge, at y 3 and y 5, and
  // the second's transparent row at y 4 lets the first one's red show through.
  TBitmap expected = ReferencePicture(8, 8, kYellow, {{2, 3, 6, 6, kRed}, {4, 5, 8, 8, kRed}});
  ASSERT_GT(expected.GetWidth(), 0);
  EXPECT_EQ(ComparePictures(b, expected), "");
}

TEST(VcImageDraw, AssignedImageListTakesTheSettingsAndEveryImageWithItsMask) {
  TVcImageListItem source(4, 4);
  source.SetMasked(true);
  source.Description = "Ikony";
  source.Ident = 7;
  source.Compressed = true;
  source.AllocBy = 2;
  source.DrawingStyle = 3;
  source.BkColor = kBlue;
  // Three images: red, yellow, green, each with the transparent top row.
  for (TColor c : {kRed, kYellow, kGreen}) {
    TBitmap b = Image();
    b.GetCanvas().GetBrush().SetColor(c);
    b.GetCanvas().FillRect(TRect{0, 1, 4, 4});
    source.Add(b, nullptr, kMagenta);
  }
  TVcImageListItem target(8, 2);  // another size, unmasked, with an image of its own
  target.Add(WhitePicture(8, 2), nullptr);
  target.Assign(&source);
  EXPECT_EQ(target.Width(), 4);
  EXPECT_EQ(target.Height(), 4);
  EXPECT_TRUE(target.Masked());
  EXPECT_EQ(target.Description, "Ikony");
  EXPECT_EQ(target.Ident, 7);
  EXPECT_TRUE(target.Compressed);
  EXPECT_EQ(target.AllocBy, 2);
  EXPECT_EQ(target.DrawingStyle, 3);
  EXPECT_EQ(target.BkColor, kBlue);
  ASSERT_EQ(target.Count(), 3);
  for (int i = 0; i < 3; ++i) {
    TBitmap a, b;
    ASSERT_TRUE(source.GetImage(i, a));
    ASSERT_TRUE(target.GetImage(i, b));
    const TRect sa = source.ImageBounds(i), sb = target.ImageBounds(i);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(b.GetPixel(x, y), a.GetPixel(x, y)) << i << " " << x << "," << y;
        EXPECT_EQ(target.MaskStrip().GetPixel(sb.Left + x, y),
                  source.MaskStrip().GetPixel(sa.Left + x, y))
            << i << " " << x << "," << y;
      }
  }
  // Drawn masked: the top row keeps the canvas.
  TBitmap canvas = WhitePicture(4, 4);
  target.DrawingStyle = 3;
  target.DrawAt(canvas.GetCanvas(), 0, 0, 2);
  // Only the three colour bytes count here; the top byte of the pixel is masked off.
  EXPECT_EQ(canvas.GetPixel(1, 0) & 0xFFFFFF, 0xFFFFFF);
  EXPECT_EQ(canvas.GetPixel(1, 2) & 0xFFFFFF, kGreen);

  // An unmasked source gives an unmasked copy; an empty one an empty list.
  TVcImageListItem plain(4, 4), empty(2, 2);
  plain.Add(Image(), nullptr);
  // The same target is reused, so its mask and its three images have to go when the plain list's
  // single image comes in.
  target.Assign(&plain);
  EXPECT_FALSE(target.Masked());
  EXPECT_EQ(target.Count(), 1);
  target.Assign(&empty);
  EXPECT_EQ(target.Width(), 2);
  EXPECT_EQ(target.Count(), 0);
}

}  // namespace
