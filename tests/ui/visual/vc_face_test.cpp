// Button faces by style and glyph-and-text layout on an off-screen canvas,
// compared pixel for pixel with pictures painted independently from the
// geometry the faces are made of.

#include <gtest/gtest.h>

#include "platform/gui/canvas.h"
#include "tests/ui/visual/picture_reference.h"
#include "ui/visual/vc_draw.h"
#include "ui/visual/vc_gradient.h"

namespace {

// Draws button faces, glyphs and captions on small white bitmaps and checks both the pixels and
// the rectangles handed back for the content. The faces are compared with a table of reference
// fills, one entry for each style and state. The focus dots are found by drawing the same button
// in two looks and comparing the results. Glyph placement uses a table of fixed positions, while
// the text arrangements are only measured, against positions computed from the caption's own size
// because that depends on the font.
constexpr TColor kFace = 0x00C0C0;

struct FaceCase {
  const char* name;
  TVcUserButtonStyle style;
  // In this table 0 stands for resting, 3 for checked and 4 for pressed.
  int state;
  bool hot;
  unsigned flags;
  // What DrawButtonFace returns: true in the cases whose content rectangle is inset, false for the
  // office styles, which hand back the full face.
  bool result;
  // The face (1, 1, 11, 9) shrinks by 3 on each side to (4, 4, 8, 6). Pressed and checked faces
  // move the content by one pixel right and down, to (5, 5, 9, 7).
  TRect content;
  std::vector<RefFill> fills;  // on white, in order
};

std::vector<FaceCase> FaceCases() {
  // The system colours are resolved when the test runs, so the expected pictures follow whatever
  // the platform reports.
  const TColor hl = ColorToRGB(clBtnHighlight), sh = ColorToRGB(clBtnShadow),
               dk = ColorToRGB(cl3DDkShadow), lt = ColorToRGB(cl3DLight);
  // Gives the four one-pixel lines of a closed outline. Right and bottom lie outside the shape,
  // hence the - 1 on those two sides.
  auto frame = [](int l, int t, int r, int b, TColor c) {
    return std::vector<RefFill>{{l, t, r, t + 1, c}, {l, b - 1, r, b, c}, {l, t, l + 1, b, c}, {r - 1, t, r, b, c}};
  };
  // Puts the parts one after another, and the order matters: a face fill placed after its frame
  // would cover it.
  auto join = [](std::initializer_list<std::vector<RefFill>> parts) {
    std::vector<RefFill> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  std::vector<RefFill> checker;
  // Fills the pixels where one coordinate is odd and the other even; the rest keep the white of
  // the reference. The loops cover the face from (1, 1) up to (11, 9).
  for (int y = 1; y < 9; ++y)
    for (int x = 1; x < 11; ++x)
      if (x % 2 != y % 2) checker.push_back({x, y, x + 1, y + 1, kFace});
  // In the raised cases the light top line stops at 10 while the dark right line covers 10 to 11
  // over the full height, so the top right corner belongs to the dark edge. The lower left corner
  // goes to the dark bottom line in the same way.
  return {
      {"flat Win40 raised", ubsWin40, 0, false, bfAlways | bfFlatFocus, true, {4, 4, 8, 6},
       {{1, 1, 11, 9, kFace}, {1, 1, 10, 2, hl}, {1, 1, 2, 8, hl}, {10, 1, 11, 9, dk}, {1, 8, 11, 9, dk},
        {9, 2, 10, 8, sh}, {2, 7, 10, 8, sh}}},
      {"Win40 pressed", ubsWin40, 4, false, bfAlways, true, {5, 5, 9, 7},
       join({{{1, 1, 11, 9, kFace}}, frame(1, 1, 11, 9, clBlack), frame(2, 2, 10, 8, 0x808080)})},
      {"flat hot", ubsFlat, 0, true, bfAlways, true, {4, 4, 8, 6},
       {{1, 1, 11, 9, kFace}, {1, 1, 10, 2, hl}, {1, 1, 2, 8, hl}, {10, 1, 11, 9, sh}, {1, 8, 11, 9, sh}}},
      {"flat resting draws the face only", ubsFlat, 0, false, bfAlways, true, {4, 4, 8, 6},
       {{1, 1, 11, 9, kFace}}},
      {"Kestra", ubsKestra, 0, false, bfAlways, true, {4, 4, 8, 6},
       join({{{1, 1, 11, 9, kFace}}, frame(1, 1, 11, 9, clBlack),
             {{2, 2, 9, 3, hl}, {2, 2, 3, 7, hl}, {9, 2, 10, 8, sh}, {2, 7, 10, 8, sh}}})},
      {"office hot", ubsOffice, 0, true, bfAlways, false, {1, 1, 11, 9},
       join({{{2, 2, 10, 8, 0xEFD3C6}}, frame(1, 1, 11, 9, 0xC66931)})},
      {"office pressed", ubsOffice, 4, false, bfAlways, false, {2, 2, 12, 10},
       join({{{2, 2, 10, 8, 0xF7DFD6}}, frame(1, 1, 11, 9, 0xC66931)})},
      {"transparent office resting draws nothing", ubsOfficeTransp, 0, false, bfAlways, false, {1, 1, 11, 9}, {}},
      {"checked Win40Ext: pattern and sunken edge", ubsWin40Ext, 3, false, bfAlways, true, {5, 5, 9, 7},
       join({checker,
             {{1, 1, 10, 2, sh}, {1, 1, 2, 8, sh}, {10, 1, 11, 9, hl}, {1, 8, 11, 9, hl},
              {2, 2, 9, 3, dk}, {2, 2, 3, 7, dk}, {9, 2, 10, 8, lt}, {2, 7, 10, 8, lt}}})},
  };
}

TEST(VcFace, ButtonFacesByStyle) {
  for (const FaceCase& k : FaceCases()) {
    SCOPED_TRACE(k.name);
    // The bitmap is one pixel larger than the face on each side, so painting outside the face
    // shows up as a difference.
    TBitmap b = WhitePicture(12, 10);
    TRect r{1, 1, 11, 9};
    // The rectangle goes in as the face and comes back as the room for the content, so it has to
    // be set afresh for each case.
    EXPECT_EQ(DrawButtonFace(b.GetCanvas(), k.hot, kFace, k.flags, k.state, k.style, r), k.result);
    EXPECT_EQ(r, k.content);
    TBitmap expected = ReferencePicture(12, 10, clWhite, k.fills);
    ASSERT_GT(expected.GetWidth(), 0);
    EXPECT_EQ(ComparePictures(b, expected), "");
  }
}

TEST(VcFace, DefaultButtonGetsFocusDotsThreeInside) {
  // The default look against the focused look (both framed once more when
  // not pressed): they differ only on the dotted ring three pixels inside
  // (four when pressed), every other pixel.
  for (int state : {0, 4}) {
    TBitmap a = WhitePicture(20, 16), d = WhitePicture(20, 16);
    TRect ra{0, 0, 20, 16}, rd{0, 0, 20, 16};
    DrawClassicButtonFace(a.GetCanvas(), false, ra, kFace, bfAlways | bfFlatFocus | bfFocused, state, ubsWin40);
    DrawClassicButtonFace(d.GetCanvas(), false, rd, kFace, bfAlways | bfFlatFocus | bfDefault, state, ubsWin40);
    const int in = state ? 4 : 3;
    int differing = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 20; ++x) {
        // The pixel has to lie on one of the four lines and also within their ends; without the
        // second part the lines would run on to the bitmap's edges.
        const bool ring = (x == in || x == 19 - in || y == in || y == 15 - in) && x >= in && x <= 19 - in &&
                          y >= in && y <= 15 - in;
        // Only differing pixels are tested against the ring. The reverse is not required, since
        // the dots leave every other ring pixel alike.
        if (a.GetPixel(x, y) != d.GetPixel(x, y)) {
          ++differing;
          EXPECT_TRUE(ring) << x << "," << y;
        }
      }
    // Guards against a pass with no dots at all. At three pixels inside, the ring is 14 by 10 with
    // 44 pixels on it, so about 22 should differ; when pressed it is 12 by 8, with about 18.
    EXPECT_GT(differing, 10);
  }
}

TBitmap Glyph() {
  TBitmap g = WhitePicture(6, 4);
  g.GetCanvas().GetBrush().SetColor(0x0000FF);
  g.GetCanvas().FillRect(TRect{0, 0, 6, 4});
  // One transparent pixel in the corner shows whether the colour is masked out; the references
  // expect white there.
  g.GetCanvas().SetPixels(0, 0, 0xFF00FF);  // the transparent colour
  return g;
}

TEST(VcFace, GlyphPlacedByAlignmentAndArrowRoom) {
  const TBitmap glyph = Glyph();
  struct Case {
    const char* name;
    TVcAlignment alignment;
    bool arrow;
    TVcArrowPosition position;
    TRect glyphAt;
    TPoint arrowAt;
  };
  // In a 20 by 12 area the 6 by 4 glyph is centred at (7, 4). With the arrow the block is 6 + 8 =
  // 14 wide and starts at 3, so the glyph ends at 9 and the arrow follows at 9 + 3 = 12. With the
  // arrow on the left, it takes 5 pixels and a gap of 3, which puts the glyph at 8.
  const Case cases[] = {
      {"centred", agCenter, false, apRightText, {7, 4, 13, 8}, {}},
      {"bottom right", agBottomRight, false, apRightText, {14, 8, 20, 12}, {}},
      // Arrow room 2 * 3 - 1 + 3 = 8 beside the glyph.
      {"arrow right of the glyph", agCenter, true, apRightGlyph, {3, 4, 9, 8}, {12, 5}},
      {"arrow left of the glyph", agTopLeft, true, apLeftGlyph, {8, 0, 14, 4}, {0, 1}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TVcButtonLayout layout;
    layout.SetAlignment(k.alignment);
    layout.SetArrow(k.arrow);
    layout.ArrowPosition = k.position;
    layout.ArrowColor = 0x00FF00;
    TBitmap b = WhitePicture(20, 12);
    TVcGlyphTextRects rects;
    DrawGlyphAndText(b.GetCanvas(), "", nullptr, rects, 0, dcEnabled, 0, false, &layout, 0xFF00FF, &glyph,
                     TRect{0, 0, 6, 4}, nullptr, TRect{0, 0, 20, 12});
    EXPECT_EQ(rects.Glyph, k.glyphAt);
    const TRect& g = k.glyphAt;
    TBitmap expected = ReferencePicture(20, 12, clWhite, {{g.Left, g.Top, g.Right, g.Bottom, 0x0000FF},
                                                          {g.Left, g.Top, g.Left + 1, g.Top + 1, clWhite}});
    ASSERT_GT(expected.GetWidth(), 0);
    // The arrow is painted into the reference with the library's own DrawArrow, so this checks its
    // position, size and colour against that function, not its shape.
    if (k.arrow) DrawArrow(expected.GetCanvas(), k.arrowAt.X, k.arrowAt.Y, true, true, 0x00FF00, 3);
    EXPECT_EQ(ComparePictures(b, expected), "");
  }
}

TEST(VcFace, TextAndGlyphArrangements) {
  TBitmap b = WhitePicture(120, 60);
  TCanvas& c = b.GetCanvas();
  TRect m{0, 0, 0, 0};
  // The text size is measured first, because the expected rectangles below are built from it.
  MeasureCaption(c, "Osivo", nullptr, m, 0, false, false);
  const int tw = m.Width(), th = m.Height(), sp = 2;
  const TBitmap glyph = Glyph();
  struct Case {
    TVcTextArrange arrange;
    TRect text, glyph;  // with the block at (0, 0)
  };
  // The block is as high or as wide as the larger of text and glyph, and the smaller one is
  // centred in it. The glyph is 6 by 4.
  const int H = std::max(th, 4), W = std::max(tw, 6);
  // Worked example for taLeft with a text of 30 by 13: H is 13, the text is at (1, 1, 31, 14), and
  // the glyph starts at 30 + 2 = 32 and (13 - 4) / 2 = 4. The text sits one pixel in from the
  // block's corner in all rows. Mind the top variants: taLeftTop puts the glyph at y = 0, but
  // taRightTop at y = 1.
  const Case cases[] = {
      {taLeft, {1, 1 + (H - th) / 2, 1 + tw, 1 + (H - th) / 2 + th}, {tw + sp, (H - 4) / 2, tw + sp + 6, (H - 4) / 2 + 4}},
      {taLeftTop, {1, 1 + (H - th) / 2, 1 + tw, 1 + (H - th) / 2 + th}, {tw + sp, 0, tw + sp + 6, 4}},
      {taRight, {6 + sp + 1, 1 + (H - th) / 2, 6 + sp + 1 + tw, 1 + (H - th) / 2 + th}, {0, (H - 4) / 2, 6, (H - 4) / 2 + 4}},
      {taRightTop, {6 + sp + 1, 1 + (H - th) / 2, 6 + sp + 1 + tw, 1 + (H - th) / 2 + th}, {0, 1, 6, 5}},
      {taTop, {1 + (W - tw) / 2, 1, 1 + (W - tw) / 2 + tw, 1 + th}, {(W - 6) / 2, th + sp, (W - 6) / 2 + 6, th + sp + 4}},
      {taBottomLeft, {1 + (W - tw) / 2, 4 + sp + 1, 1 + (W - tw) / 2 + tw, 4 + sp + 1 + th}, {0, 0, 6, 4}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.arrange));
    TVcGlyphTextLayout layout;
    layout.SetAlignText2Glyph(k.arrange);
    // Index 0 moves the block across and 1 moves it down. The two values differ so that a mix-up
    // would be caught.
    layout.SetOffset(0, 5);
    layout.SetOffset(1, 7);
    TVcGlyphTextRects rects;
    // The same bitmap serves all the arrangements, which works because gtMeasureOnly leaves it
    // blank; the comparison after the loop confirms that.
    const TRect focus = DrawGlyphAndText(c, "Osivo", nullptr, rects, 0, dcEnabled | gtMeasureOnly | gtFocusBoth, 0,
                                         false, &layout, 0xFF00FF, &glyph, TRect{0, 0, 6, 4}, nullptr,
                                         TRect{0, 0, 120, 60});
    EXPECT_EQ(rects.Text, OffsetRect(k.text, 5, 7));
    EXPECT_EQ(rects.Glyph, OffsetRect(k.glyph, 5, 7));
    // The smallest rectangle around text and glyph, computed here from the two returned parts.
    const TRect both{std::min(rects.Text.Left, rects.Glyph.Left), std::min(rects.Text.Top, rects.Glyph.Top),
                     std::max(rects.Text.Right, rects.Glyph.Right), std::max(rects.Text.Bottom, rects.Glyph.Bottom)};
    EXPECT_EQ(rects.Both, both);
    EXPECT_EQ(focus, InflateRect(both, 2, 2));  // measure only grows it once more
  }
  // Measuring draws nothing.
  EXPECT_EQ(ComparePictures(b, WhitePicture(120, 60)), "");
}

}  // namespace
