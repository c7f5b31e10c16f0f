/*
 * Pins down which pixels a canvas touches when it draws shapes, lines, fills and clipped areas.
 * The first part is a table: each case carries a drawing function and the picture it must leave,
 * and one test body runs them all on a fresh bitmap. The later tests check what a fixed picture
 * shows less well, such as symmetry, pattern alignment, drawing that undoes itself, and saving and
 * restoring the canvas state. Rectangles leave out their right and bottom edges throughout, which
 * the expected rows depend on.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/gui/canvas.h"
#include "tests/platform/gui/pixels.h"

namespace {

// One row of the table. The name also becomes the last part of the test's name through the
// generator at the end of the instantiation, so it must be unique and hold only characters that
// googletest accepts there.
struct ShapeCase {
  const char* name;
  std::function<void(TCanvas&)> draw;
  std::vector<std::string> expected;  // rows 0..5, columns 0..9
};

// googletest finds this overload by argument type and prints the case's name in messages instead
// of the raw bytes of the struct.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

// Black pen and brush on white unless the case says otherwise.
class ShapeTest : public ::testing::TestWithParam<ShapeCase> {};

// Pen and brush are set before the case runs, so a case changes only what it needs. The whole
// bitmap is compared, so a stray pixel outside the shape fails as surely as a missing one.
TEST_P(ShapeTest, DrawsExactPixels) {
  TBitmap bitmap(10, 6);
  TCanvas& canvas = bitmap.GetCanvas();
  canvas.GetPen().SetColor(clBlack);
  canvas.GetBrush().SetColor(clBlack);
  GetParam().draw(canvas);
  EXPECT_EQ(Picture(bitmap, clBlack), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Gdi, ShapeTest,
                         ::testing::Values(ShapeCase{"FrameRectOnTheBorder",
                                                     [](TCanvas& c) {
                                                       // Right 6 and bottom 5 are excluded, so the frame
                                                       // lies on columns 1 to 5 and rows 1 to 4.
                                                       c.FrameRect({1, 1, 6, 5});
                                                     },
                                                     {"..........", ".#####....", ".#...#....",
                                                      ".#...#....", ".#####....", ".........."}},
                                           ShapeCase{"FillRectLeavesRightAndBottom",
                                                     [](TCanvas& c) {
                                                       c.FillRect({1, 1, 6, 5});
                                                     },
                                                     {"..........", ".#####....", ".#####....",
                                                      ".#####....", ".#####....", ".........."}},
                                           ShapeCase{"RectangleOutlineCoversItsRect",
                                                     [](TCanvas& c) {
                                                       c.GetBrush().SetStyle(bsClear);
                                                       // With a pen the outline ends at column 5 and row 4,
                                                       // the same pixels as FrameRect gives for these
                                                       // coordinates.
                                                       c.Rectangle(1, 1, 6, 5);
                                                     },
                                                     {"..........", ".#####....", ".#...#....",
                                                      ".#...#....", ".#####....", ".........."}},
                                           ShapeCase{"RectangleWithoutPenIsOnePixelSmaller",
                                                     [](TCanvas& c) {
                                                       c.GetPen().SetStyle(psClear);
                                                       // Without a pen the fill does not grow into the
                                                       // place of the missing outline on the right and
                                                       // bottom: it covers columns 1 to 4 and rows 1 to 3.
                                                       c.Rectangle(1, 1, 6, 5);
                                                     },
                                                     {"..........", ".####.....", ".####.....",
                                                      ".####.....", "..........", ".........."}},
                                           ShapeCase{"WidePenInsideFrame",
                                                     [](TCanvas& c) {
                                                       c.GetBrush().SetStyle(bsClear);
                                                       c.GetPen().SetWidth(2);
                                                       c.GetPen().SetStyle(psInsideFrame);
                                                       // Both pixels of the pen's width must stay inside
                                                       // columns 1 to 8 and rows 0 to 5, which leaves a
                                                       // hole of 4 by 2.
                                                       c.Rectangle(1, 0, 9, 6);
                                                     },
                                                     {".########.", ".########.", ".##....##.",
                                                      ".##....##.", ".########.", ".########."}},
                                           ShapeCase{"ArrowOfSevenPixels",
                                                     [](TCanvas& c) {
                                                       // The last point is joined to the first without
                                                       // being repeated. Fill and outline together give
                                                       // rows of 7, 5, 3 and 1 pixels, corners included.
                                                       c.Polygon({{1, 1}, {7, 1}, {4, 4}});
                                                     },
                                                     {"..........", ".#######..", "..#####...",
                                                      "...###....", "....#.....", ".........."}},
                                           ShapeCase{"PolygonFillAloneLeavesRightAndBottomEdges",
                                                     [](TCanvas& c) {
                                                       c.GetPen().SetStyle(psClear);
                                                       // The corners at x = 5 and y = 4 would be covered by
                                                       // a pen; the fill alone stops at column 4 and row 3.
                                                       c.Polygon({{1, 1}, {5, 1}, {5, 4}, {1, 4}});
                                                     },
                                                     {"..........", ".####.....", ".####.....",
                                                      ".####.....", "..........", ".........."}},
                                           ShapeCase{"LineLeavesItsEndPoint",
                                                     [](TCanvas& c) {
                                                       c.MoveTo(1, 1);
                                                       // Draws columns 1 to 5 only. The corner (6, 1) is
                                                       // painted by the next line, which starts there and
                                                       // in turn leaves out (6, 4).
                                                       c.LineTo(6, 1);
                                                       c.LineTo(6, 4);
                                                     },
                                                     {"..........", ".######...", "......#...",
                                                      "......#...", "..........", ".........."}},
                                           ShapeCase{"DiagonalLine",
                                                     [](TCanvas& c) {
                                                       // The turning point (4, 4) is drawn as the start of
                                                       // the second segment, but the final point (8, 0)
                                                       // stays white.
                                                       c.Polyline({{0, 0}, {4, 4}, {8, 0}});
                                                     },
                                                     {"#.........", ".#.....#..", "..#...#...",
                                                      "...#.#....", "....#.....", ".........."}},
                                           ShapeCase{"DottedPenOnClearBrush",
                                                     [](TCanvas& c) {
                                                       c.GetBrush().SetStyle(bsClear);
                                                       c.GetPen().SetStyle(psDot);
                                                       c.MoveTo(0, 0);
                                                       // Three pixels on and three off: columns 0 to 2 and
                                                       // 6 to 8 are black, and column 9 begins the next
                                                       // gap. The clear brush leaves the gaps as they were.
                                                       c.LineTo(10, 0);
                                                     },
                                                     {"###...###.", "..........", "..........",
                                                      "..........", "..........", ".........."}},
                                           ShapeCase{"ClearBrushFillsNothing",
                                                     [](TCanvas& c) {
                                                       c.GetBrush().SetStyle(bsClear);
                                                       c.FillRect({0, 0, 10, 6});
                                                     },
                                                     {"..........", "..........", "..........",
                                                      "..........", "..........", ".........."}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A shape outlined with a one-pixel pen touches every side of its
// rectangle, stays inside it and is mirror-symmetric.
TEST(ShapeOutline, EllipseAndRoundRectFitTheirRectangle) {
  // The unary plus turns each lambda into a plain function pointer, since the list needs both
  // elements to have one type.
  for (auto draw : {+[](TCanvas& c) { c.Ellipse(2, 1, 13, 9); },
                    +[](TCanvas& c) { c.RoundRect(2, 1, 13, 9, 6, 4); }}) {
    TBitmap bitmap(16, 12);
    TCanvas& canvas = bitmap.GetCanvas();
    // A red fill keeps the inside apart from the black outline, so Picture marks the outline
    // alone.
    canvas.GetBrush().SetColor(clRed);
    draw(canvas);
    auto rows = Picture(bitmap, clBlack);
    // Starts inside out, beyond the 16x12 bitmap on each side, so the first black pixel sets all
    // four edges.
    TRect ink{99, 99, -1, -1};
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 16; ++x) {
        if (rows[y][x] != '#') continue;
        // Right and Bottom are kept one past the last pixel, to compare directly with the
        // rectangle given to the drawing call.
        ink = {std::min(ink.Left, x), std::min(ink.Top, y), std::max(ink.Right, x + 1),
               std::max(ink.Bottom, y + 1)};
        // The rectangle's columns run from 2 to 12, so x pairs with 14 - x and column 7 is its own
        // mirror. Rows 1 to 8 pair as y with 9 - y.
        EXPECT_EQ(rows[y][2 + 12 - x], '#') << x << "," << y;     // left-right mirror
        EXPECT_EQ(rows[1 + 9 - 1 - y][x], '#') << x << "," << y;  // top-bottom mirror
      }
    EXPECT_EQ(ink, (TRect{2, 1, 13, 9}));
    EXPECT_EQ(bitmap.GetPixel(7, 5), clRed);    // filled inside
    EXPECT_EQ(bitmap.GetPixel(2, 1), clWhite);  // corner cut
  }
}

TEST(ShapeOutline, QuarterArcStaysInItsQuadrant) {
  TBitmap bitmap(24, 24);
  TCanvas& canvas = bitmap.GetCanvas();
  // The top-left quarter of a circle of radius 11: from the top counter-
  // clockwise to the left.
  canvas.Arc(0, 0, 22, 22, 11, 0, 0, 11);
  auto rows = Picture(bitmap, clBlack);
  int count = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x)
      if (rows[y][x] == '#') {
        ++count;
        EXPECT_LE(x, 11);
        EXPECT_LE(y, 11);
      }
  // The limits above would also hold for an empty picture, so a minimum of ink is required.
  EXPECT_GT(count, 10);
  // Both ends of the arc must be reached: the top at (11, 0) and the left at (0, 11).
  EXPECT_EQ(rows[0][11], '#');
  EXPECT_EQ(rows[11][0], '#');
}

// The period of 3 does not divide the tile size of 8, so a wrong origin shows at the tile seams.
// Pixel (8, 3) must be pattern pixel (0, 3), blue; tiling from the filled corner (3, 3) would give
// (5, 0), white.
TEST(Brushes, PatternBitmapTilesFromTheOrigin) {
  TBitmap pattern(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) pattern.SetPixel(x, y, (x + y) % 3 ? clWhite : clBlue);
  TBitmap bitmap(20, 20);
  TCanvas& canvas = bitmap.GetCanvas();
  canvas.GetBrush().SetBitmap(&pattern);
  canvas.FillRect({3, 3, 20, 20});
  for (int y = 3; y < 20; ++y)
    for (int x = 3; x < 20; ++x) ASSERT_EQ(bitmap.GetPixel(x, y), pattern.GetPixel(x % 8, y % 8));
  // Outside the filled rectangle nothing is painted, although pattern pixel (0, 0) is blue.
  EXPECT_EQ(bitmap.GetPixel(0, 0), clWhite);
}

TEST(PenModes, XorTwiceRestoresAndFocusRectToggles) {
  TBitmap bitmap(12, 8);
  TCanvas& canvas = bitmap.GetCanvas();
  canvas.GetBrush().SetColor(clGreen);
  canvas.FillRect({0, 0, 12, 8});
  // Taken before any inverting, as the reference for both round trips below.
  TBitmap before = bitmap;
  canvas.GetPen().SetMode(pmXor);
  canvas.GetPen().SetColor(clWhite);
  canvas.MoveTo(0, 3);
  // The end point is left out, so 12 is needed to cover the row up to column 11.
  canvas.LineTo(12, 3);
  // White inverts every bit of the green 0x008000, and 0x80 becomes 0x7F.
  EXPECT_EQ(bitmap.GetPixel(5, 3), 0xFF7FFF);
  canvas.MoveTo(0, 3);
  canvas.LineTo(12, 3);
  EXPECT_TRUE(SamePixels(bitmap, before));

  canvas.DrawFocusRect({1, 1, 9, 6});
  EXPECT_EQ(bitmap.GetPixel(1, 1), 0xFF7FFF);  // every other border pixel inverted
  EXPECT_EQ(bitmap.GetPixel(2, 1), clGreen);
  EXPECT_EQ(bitmap.GetPixel(4, 3), clGreen);  // inside untouched
  canvas.DrawFocusRect({1, 1, 9, 6});
  EXPECT_TRUE(SamePixels(bitmap, before));
}

TEST(CanvasState, ClipViewportAndRestore) {
  TBitmap bitmap(10, 6);
  TCanvas& canvas = bitmap.GetCanvas();
  // Set before SaveDC, so black is part of the saved state and the fill after the restore still
  // uses it.
  canvas.GetBrush().SetColor(clBlack);
  const int level = canvas.SaveDC();
  // The origin has to move first: the clip calls below take logical coordinates, which it shifts
  // by (2, 1).
  canvas.SetViewportOrg(2, 1);
  canvas.IntersectClipRect({0, 0, 4, 3});  // device (2,1)-(6,4)
  canvas.ExcludeClipRect({1, 1, 2, 2});    // device (3,2)
  canvas.GetBrush().SetColor(clBlack);
  canvas.FillRect({-5, -5, 20, 20});
  // The clip box is given in logical coordinates, and the excluded pixel does not shrink it.
  EXPECT_EQ(canvas.GetClipRect(), (TRect{0, 0, 4, 3}));
  ASSERT_TRUE(canvas.RestoreDC(level));
  EXPECT_EQ(canvas.GetViewportOrg(), (TPoint{0, 0}));
  EXPECT_FALSE(canvas.GetClipRgn().has_value());
  // The first restore used the saved level up, so the same number is refused now.
  EXPECT_FALSE(canvas.RestoreDC(level));
  EXPECT_EQ(Picture(bitmap, clBlack),
            (std::vector<std::string>{"..........", "..####....", "..#.##....", "..####....",
                                      "..........", ".........."}));
  // After the restore the whole bitmap is drawable again.
  canvas.FillRect({0, 5, 10, 6});
  EXPECT_EQ(Picture(bitmap, clBlack)[5], "##########");
}

TEST(CanvasState, ClipRegionLimitsDrawing) {
  TBitmap bitmap(10, 10);
  TCanvas& canvas = bitmap.GetCanvas();
  TRegion region = CreateEllipticRgn(0, 0, 10, 10);
  canvas.SelectClipRgn(&region);
  canvas.GetBrush().SetColor(clBlack);
  canvas.FillRect({0, 0, 10, 10});
  // Compares every pixel with the region's own answer, so the test needs no hand-drawn ellipse.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x)
      EXPECT_EQ(bitmap.GetPixel(x, y) == clBlack, PtInRegion(region, x, y)) << x << "," << y;
  // Reading through the canvas obeys the clip, while the bitmap's GetPixel above reads the pixel
  // regardless.
  EXPECT_EQ(canvas.GetPixels(0, 0), -1);  // outside the clip
}

}  // namespace
