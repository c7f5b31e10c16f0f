#include "platform/gui/metafile.h"

#include <gtest/gtest.h>

#include "platform/gui/bitmap.h"
#include "platform/gui/canvas.h"
#include "tests/platform/gui/pixels.h"

namespace {

// A 100 x 50 unit picture at 100 units per inch: a red box, a black bar,
// a line of text ending at x = 90 and a text clipped to a box.
TMetafile Sample() {
  TMetafile m;
  m.SetUnitsPerInch(100);
  m.SetExtent({100, 50});
  TMetafileCanvas c(m);
  c.SetBrush(clRed);
  c.FillRect({10, 10, 30, 20});
  c.SetPen(clBlack, 2);
  c.Line({10, 40}, {90, 40});
  TFont font;
  font.SetName("Arial");
  font.SetHeight(-10);
  font.SetColor(clBlue);
  c.SetFont(font);
  c.TextOut(90, 5, "Hlava", TA_RIGHT);
  c.TextRect({40, 20, 50, 30}, 40, 20, "Žluťoučký kůň");
  return m;
}

int Count(const TBitmap& b, TColor color, const TRect& area) {
  int n = 0;
  for (int y = area.Top; y < area.Bottom; ++y)
    for (int x = area.Left; x < area.Right; ++x) n += b.GetPixel(x, y) == color;
  return n;
}

TEST(Metafile, PlaysAtAnyScaleWithTheSameLayout) {
  const TMetafile m = Sample();
  EXPECT_EQ(m.GetWidth(), 96) << "screen pixels: 1 inch";
  EXPECT_EQ(m.GetHeight(), 48);
  for (int scale : {1, 3, 8}) {
    TBitmap b(100 * scale, 50 * scale, pf24bit);
    m.Draw(b.GetCanvas(), {0, 0, 100 * scale, 50 * scale});
    // The box covers exactly its scaled rectangle.
    const TRect box{10 * scale, 10 * scale, 30 * scale, 20 * scale};
    EXPECT_EQ(Count(b, clRed, box), box.Width() * box.Height()) << scale;
    EXPECT_EQ(Count(b, clRed, {0, 0, b.GetWidth(), b.GetHeight()}), box.Width() * box.Height());
    // The bar is 2 units thick, centred on y = 40, from x = 10 to 90.
    EXPECT_EQ(Count(b, clBlack, {0, 0, b.GetWidth(), b.GetHeight()}), 80 * scale * 2 * scale);
    EXPECT_EQ(b.GetPixel(10 * scale, 40 * scale), clBlack);
    EXPECT_EQ(b.GetPixel(90 * scale, 40 * scale), clWhite);
    // The right-aligned text ends at x = 90 whatever its width at the
    // scale; the clipped text stays in its box.
    int right = -1;
    for (int x = 0; x < b.GetWidth(); ++x)
      for (int y = 0; y < 20 * scale; ++y)
        if (b.GetPixel(x, y) != clWhite) right = x;
    EXPECT_LE(right, 90 * scale) << scale;
    EXPECT_GE(right, 90 * scale - 2 * scale) << scale;
    int outside = 0;
    for (int y = 20 * scale; y < 38 * scale; ++y)
      for (int x = 50 * scale; x < b.GetWidth(); ++x) outside += b.GetPixel(x, y) != clWhite;
    EXPECT_EQ(outside, 0) << scale;
  }
}

TEST(Metafile, StretchesEachAxisOnItsOwn) {
  const TMetafile m = Sample();
  TBitmap b(300, 100, pf24bit);
  m.Draw(b.GetCanvas(), {0, 0, 200, 100});
  EXPECT_EQ(Count(b, clRed, {0, 0, 300, 100}), 40 * 20);
  EXPECT_EQ(b.GetPixel(20, 20), clRed);
  EXPECT_EQ(b.GetPixel(59, 39), clRed);
  // Played at an offset through a mapping.
  TBitmap c(120, 70, pf24bit);
  TCanvasMapping map;
  map.WindowExt = {100, 50};
  map.ViewportOrg = {20, 20};
  map.ViewportExt = {100, 50};
  m.Play(c.GetCanvas(), map);
  EXPECT_EQ(Count(c, clRed, {30, 30, 50, 40}), 200);
  EXPECT_EQ(c.GetPixel(29, 30), clWhite);
  // The canvas's own state is as before.
  EXPECT_EQ(c.GetCanvas().GetBrush().GetColor(), clWhite);
}

TEST(Metafile, IsNotWrittenToFiles) {
  TMetafile m = Sample();
  EXPECT_THROW(m.SaveToFile("/tmp/x.emf"), EInvalidGraphicOperation);
  EXPECT_THROW(m.LoadFromFile("/tmp/x.emf"), EInvalidGraphicOperation);
  const std::size_t n = m.RecordCount();
  TMetafile copy = m;
  m.Clear();
  EXPECT_EQ(copy.RecordCount(), n);
  EXPECT_EQ(m.RecordCount(), 0u);
}

}  // namespace
