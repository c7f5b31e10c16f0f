/*
 * Checks which pixels a region holds when it is built from a bitmap, from rectangles or with
 * rounded corners, and what each combine mode leaves. Expected results come from the source
 * bitmap, from worked areas or from mirror symmetry. Right and bottom edges are exclusive
 * throughout.
 */
#include "platform/gui/region.h"

#include <gtest/gtest.h>

#include "platform/gui/bitmap.h"

namespace {

TEST(Region, FromOpaquePixelsOfABitmap) {
  // An irregular picture: magenta is transparent.
  TBitmap b(9, 5);
  // In row 0 the formula gives 0, 2, 4, 1, 3, 0, 2, 4, 1, so column 8 starts out magenta and is
  // painted black for the last-column check.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 9; ++x) b.SetPixel(x, y, (x * 7 + y * 3) % 5 < 2 ? clFuchsia : clBlack);
  TRegion region = RegionFromBitmap(b, clFuchsia, 10, 20);
  for (int y = -1; y <= 5; ++y)
    for (int x = -1; x <= 9; ++x)
      EXPECT_EQ(PtInRegion(region, x + 10, y + 20), b.GetPixel(x, y) == clBlack) << x << "," << y;
  // A run reaching the last column is included.
  b.SetPixel(8, 0, clBlack);
  EXPECT_TRUE(RegionFromBitmap(b, clFuchsia).Contains(8, 0));
}

TEST(Region, CombineModes) {
  const TRegion a = CreateRectRgn(0, 0, 4, 4), b = CreateRectRgn(2, 2, 6, 6);
  struct Case {
    int mode;
    int kind;
    int pixels;
    bool at33, at11, at55;
  };
  // The two 16-pixel squares share 4 pixels: OR gives 16 + 16 - 4 = 28, XOR 24 and DIFF 12.
  for (const Case& c : {Case{RGN_AND, SIMPLEREGION, 4, true, false, false},
                        Case{RGN_OR, COMPLEXREGION, 28, true, true, true},
                        Case{RGN_XOR, COMPLEXREGION, 24, false, true, true},
                        Case{RGN_DIFF, COMPLEXREGION, 12, false, true, false},
                        Case{RGN_COPY, SIMPLEREGION, 16, true, true, false}}) {
    TRegion r;
    EXPECT_EQ(CombineRgn(r, a, b, c.mode), c.kind) << c.mode;
    int pixels = 0;
    // The sum equals the area only if the rectangles do not overlap.
    for (const TRect& rect : r.GetRects()) pixels += rect.Width() * rect.Height();
    EXPECT_EQ(pixels, c.pixels) << c.mode;
    EXPECT_EQ(r.Contains(3, 3), c.at33) << c.mode;
    EXPECT_EQ(r.Contains(1, 1), c.at11) << c.mode;
    EXPECT_EQ(r.Contains(5, 5), c.at55) << c.mode;
  }
  TRegion none;
  EXPECT_EQ(CombineRgn(none, a, CreateRectRgn(10, 10, 12, 12), RGN_AND), NULLREGION);
}

TEST(Region, SamePixelsCompareEqual) {
  TRegion halves = CreateRectRgn(0, 0, 3, 5).Combined(CreateRectRgn(3, 0, 8, 5), RGN_OR);
  EXPECT_EQ(halves, CreateRectRgn(0, 0, 8, 5));
  EXPECT_EQ(halves.GetKind(), SIMPLEREGION);
  EXPECT_EQ(halves.GetBounds(), (TRect{0, 0, 8, 5}));
}

TEST(Region, RoundedCornersAreCutSymmetrically) {
  TRegion r = CreateRoundRectRgn(0, 0, 20, 12, 8, 8);
  EXPECT_EQ(r.GetBounds(), (TRect{0, 0, 20, 12}));
  for (TPoint corner : {TPoint{0, 0}, TPoint{19, 0}, TPoint{0, 11}, TPoint{19, 11}})
    EXPECT_FALSE(r.Contains(corner.X, corner.Y));
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 20; ++x) {
      EXPECT_EQ(r.Contains(x, y), r.Contains(19 - x, y));
      EXPECT_EQ(r.Contains(x, y), r.Contains(x, 11 - y));
    }
  // Corner ellipses 8 wide and high have a radius of 4, so the cut ends before pixel 4 on these
  // edges.
  EXPECT_TRUE(r.Contains(4, 0));
  EXPECT_TRUE(r.Contains(0, 4));
}

}  // namespace
