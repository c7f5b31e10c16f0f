/*
 * Checks pixel by pixel how a canvas copies one bitmap onto another: stretched, mirrored, onto
 * itself, combined by a raster operation, or with one colour left out. Each test builds its own
 * small bitmaps, copies through a canvas and reads the result back with GetPixel or as text rows
 * from Picture, where '#' marks the colour asked for.
 */
#include <gtest/gtest.h>

#include "platform/gui/canvas.h"
#include "tests/platform/gui/pixels.h"

namespace {

// A 4x2 source: black and white columns alternating.
TBitmap Stripes() {
  TBitmap b(4, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) b.SetPixel(x, y, x % 2 ? clWhite : clBlack);
  return b;
}

TEST(StretchDraw, HalftoneAveragesNearestPicks) {
  TBitmap source = Stripes();
  TBitmap target(2, 1);
  TCanvas& canvas = target.GetCanvas();
  canvas.SetStretchBltMode(HALFTONE);
  canvas.StretchDraw({0, 0, 2, 1}, source);
  // Each target pixel covers a 2x2 source block of two black and two white pixels: 510 / 4 = 127.5
  // per channel, expected as 0x80.
  EXPECT_EQ(target.GetPixel(0, 0), 0x808080);
  EXPECT_EQ(target.GetPixel(1, 0), 0x808080);

  canvas.SetStretchBltMode(COLORONCOLOR);
  canvas.StretchDraw({0, 0, 2, 1}, source);
  EXPECT_TRUE(target.GetPixel(0, 0) == clBlack || target.GetPixel(0, 0) == clWhite);

  // Enlarging keeps whole source pixels away from their edges.
  TBitmap big(8, 2);
  big.GetCanvas().SetStretchBltMode(HALFTONE);
  big.GetCanvas().StretchDraw({0, 0, 8, 2}, source);
  EXPECT_EQ(Picture(big, clBlack)[0], "##..##..");
}

TEST(CopyRect, MirrorsAndCopiesWithinOneBitmap) {
  TBitmap bitmap = Stripes();
  TCanvas& canvas = bitmap.GetCanvas();
  // A destination running right to left mirrors the source.
  TBitmap mirrored(4, 2);
  // x runs from 3 down to 0, with -1 as the excluded end, so source column 0 lands in column 3.
  mirrored.GetCanvas().CopyRect({3, 0, -1, 2}, canvas, {0, 0, 4, 2});
  EXPECT_EQ(Picture(mirrored, clBlack)[0], ".#.#");
  // Overlapping copy inside one bitmap reads the pixels as they were.
  canvas.CopyRect({1, 0, 4, 2}, canvas, {0, 0, 3, 2});
  // Columns 0 to 2, "#.#", land in 1 to 3. A plain left-to-right copy would read column 1 after
  // overwriting it and give "####".
  EXPECT_EQ(Picture(bitmap, clBlack)[0], "##.#");
}

TEST(CopyRect, RasterOperations) {
  struct Case {
    TCopyMode mode;
    TColor expected;  // destination 0x00F0F0 under source 0x0F0FFF, brush 0x330000
  };
  for (const Case& c :
       {Case{cmSrcCopy, 0x0F0FFF}, Case{cmSrcAnd, 0x0000F0}, Case{cmSrcPaint, 0x0FFFFF},
        Case{cmSrcInvert, 0x0FFF0F}, Case{cmNotSrcCopy, 0xF0F000}, Case{cmPatCopy, 0x330000},
        Case{cmBlackness, 0x000000}, Case{cmDstInvert, 0xFF0F0F}}) {
    TBitmap source(1, 1), target(1, 1);
    source.SetPixel(0, 0, 0x0F0FFF);
    target.SetPixel(0, 0, 0x00F0F0);
    TCanvas& canvas = target.GetCanvas();
    canvas.GetBrush().SetColor(0x330000);
    canvas.SetCopyMode(c.mode);
    canvas.CopyRect({0, 0, 1, 1}, source.GetCanvas(), {0, 0, 1, 1});
    EXPECT_EQ(target.GetPixel(0, 0), c.expected) << std::hex << c.mode;
  }
}

TEST(Draw, TransparentBitmapLeavesOutItsColour) {
  TBitmap sprite(3, 2);
  sprite.GetCanvas().GetBrush().SetColor(clFuchsia);
  sprite.GetCanvas().FillRect({0, 0, 3, 2});
  sprite.SetPixel(1, 0, clBlue);
  sprite.SetTransparent(true);  // automatic: the bottom-left pixel's colour
  EXPECT_EQ(sprite.GetTransparentColor(), clFuchsia);
  TBitmap target(4, 3);
  target.GetCanvas().Draw(1, 1, sprite);
  // Clear pixels are marked here, so the one gap is sprite pixel (1, 0) moved by (1, 1) to (2, 1).
  EXPECT_EQ(Picture(target, clWhite), (std::vector<std::string>{"####", "##.#", "####"}));
  EXPECT_EQ(target.GetPixel(2, 1), clBlue);
}

}  // namespace
