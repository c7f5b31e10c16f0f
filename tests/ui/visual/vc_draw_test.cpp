// The drawing library on an off-screen canvas, compared pixel for pixel
// with pictures painted independently from the same geometry; and its
// arithmetic: ramps, alignment, placement, splitting.

#include "ui/visual/vc_draw.h"

#include <gtest/gtest.h>

#include "platform/gui/canvas.h"
#include "platform/gui/form.h"
#include "platform/gui/window_system.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/string_list.h"
#include "tests/ui/visual/picture_reference.h"
#include "ui/visual/vc_gradient.h"

namespace {

// Draws small pictures with the drawing library and compares them with reference pictures filled
// from rectangles worked out by hand. A table ties each draw function to a bitmap size and its
// expected fills, and one test walks through it; some draw functions also check the returned
// rectangle as they go. The later tests check plain results: colour ramps, alignment, text
// splitting, window placement, button style names, palettes and the frames of the explode effect.
// Colours hold red in the low byte, so 0x0000FF is red and 0xFF0000 is blue.
constexpr TColor kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00, kWhite = 0xFFFFFF;

struct PictureCase {
  const char* name;
  int width, height;
  void (*draw)(TCanvas&);
  // The fills are painted in order, so later ones cover earlier ones: a tile is a green area
  // followed by its red corner.
  std::vector<RefFill> expected;  // on white
};

// Two ways to get no bevel: width 0, and bvShadow even with width 3. Both return false, and the
// rectangle of the first is checked to be unchanged.
void NoBevel(TCanvas& c) {
  TRect r{2, 2, 18, 18};
  EXPECT_FALSE(DrawBevel(c, r, bvRaised, 0, kRed, kBlue));
  EXPECT_EQ(r.Left, 2);
  EXPECT_EQ(r.Right, 18);
  TRect s{2, 2, 18, 18};
  EXPECT_FALSE(DrawBevel(c, s, bvShadow, 3, kRed, kBlue));
}

void ThinBevel(TCanvas& c) {
  TRect r{2, 2, 12, 12};
  // The rectangle comes back shrunk by the bevel width on each side, here from 2 to 3 and from 12
  // to 11, ready for the content. For a raised bevel the first colour goes to the bottom and
  // right, the second to the top and left.
  EXPECT_TRUE(DrawBevel(c, r, bvRaised, 1, kRed, kBlue));
  EXPECT_EQ(r.Left, 3);
  EXPECT_EQ(r.Bottom, 11);
}

void LoweredFrame(TCanvas& c) {
  TRect r{1, 1, 9, 9};
  // A frame of width 1 uses two pixels on each side, so 1 becomes 3 and 9 becomes 7. It consists
  // of two outlines one pixel apart, with the red one over the blue.
  EXPECT_TRUE(DrawBevel(c, r, bvFrameLowered, 1, kRed, kBlue));
  EXPECT_EQ(r.Left, 3);
  EXPECT_EQ(r.Right, 7);
}

// Sizes 0, 1 and 16 must be ignored, not clamped to a nearby size: the expected picture has no
// fills at all.
void ArrowsOutOfRange(TCanvas& c) {
  DrawArrow(c, 1, 1, true, true, kRed, 1);
  DrawArrow(c, 1, 1, true, true, kRed, 16);
  DrawArrow(c, 1, 1, false, false, kRed, 0);
}

// The rows are 5, 3 and 1 pixels wide, 2 * 3 - 1 for the widest, starting at the given point.
void ArrowDown3(TCanvas& c) { DrawArrow(c, 2, 2, true, true, kRed, 3); }
// The rows grow from 1 to 7 pixels. The widest starts at x = 1, one to the left of the x passed
// in.
void ArrowUp4(TCanvas& c) { DrawArrow(c, 2, 2, true, false, kBlue, 4); }

// The red corner makes the tile asymmetric, so a wrong offset, scale or flip shows up in the
// comparison.
TBitmap Tile() {
  TBitmap t = WhitePicture(10, 10);
  TCanvas& c = t.GetCanvas();
  c.GetBrush().SetColor(kGreen);
  c.FillRect(TRect{0, 0, 10, 10});
  c.GetBrush().SetColor(kRed);
  c.FillRect(TRect{0, 0, 2, 2});
  return t;
}

void Tiled(TCanvas& c) {
  // Three tiles of 10 would reach 30; dbClip cuts them at 25, and the returned rectangle gives the
  // clipped area. The third row and column still show their red corners, at 20 to 22.
  TRect painted = DrawBitmapExt(c, TRect{0, 0, 25, 25}, Tile(), nullptr, clNone, dbTile | dbClip);
  EXPECT_EQ(painted.Right, 25);
  EXPECT_EQ(painted.Bottom, 25);
}

// The tile starts at (20 - 10) / 2 = 5 across and (16 - 10) / 2 = 3 down.
void Centred(TCanvas& c) { DrawBitmapExt(c, TRect{0, 0, 20, 16}, Tile(), nullptr, clNone, dbCenter); }

// A 10 pixel tile in a 20 pixel area doubles in size, so the red corner grows from 2 to 4 pixels.
void Stretched(TCanvas& c) {
  DrawBitmapExt(c, TRect{0, 0, 20, 20}, Tile(), nullptr, clNone, dbStretch);
}

void TransparentByColour(TCanvas& c) {
  c.GetBrush().SetColor(0x00FFFF);
  c.FillRect(TRect{0, 0, 12, 12});
  // A magenta square with a black 2 by 2 middle. Drawn at (4, 4), the black lands on 5 to 7, and
  // the magenta must let the yellow below show through.
  TBitmap b = WhitePicture(4, 4);
  b.GetCanvas().GetBrush().SetColor(0xFF00FF);
  b.GetCanvas().FillRect(TRect{0, 0, 4, 4});
  b.GetCanvas().GetBrush().SetColor(0x000000);
  b.GetCanvas().FillRect(TRect{1, 1, 3, 3});
  DrawBitmapExt(c, TRect{4, 4, 8, 8}, b, nullptr, 0xFF00FF, dbTransparentColor);
}

// Drawn at source size from (6, 5), clipped to (4, 4, 10, 9): the
// destination (6, 5, 8, 8) widened by 2 across and 1 down.
void ClippedWithMargins(TCanvas& c) {
  // The margins are packed into one number, across in the low 16 bits and down in the high ones.
  // The widened area ends at 8 + 2 = 10 and 8 + 1 = 9, which is where the green stops; the left
  // and top margins stay white because the tile itself starts at (6, 5).
  DrawBitmapClipped(c, TRect{6, 5, 8, 8}, Tile(), clNone, 2 | (1 << 16), 0, TRect{0, 0, 10, 10});
}

void Ramp3(TCanvas& c) {
  // Three colours over 30 pixels give bands of 10, with 0x808080 as the middle one.
  GradientFill(c, TRect{0, 0, 30, 6}, clBlack, 0, 0, gstHorizontal, 3, clWhite);
}

void VerticalTwo(TCanvas& c) {
  GradientFill(c, TRect{0, 0, 8, 100}, kRed, 0, 0, gstVertical, 2, kBlue);
}

void CornerGradient(TCanvas& c) {
  // The first colour belongs to the named corner: red fills the lower right quarter from (10, 5),
  // and green the rest.
  FillGradient(c, TRect{0, 0, 20, 10}, gstBottomRight, 0, gfOffscreen, {kRed, kGreen});
}

void ExplicitEdge(TCanvas& c) {
  TRect r{0, 0, 6, 6};
  // A single border takes one pixel on each side. Lowered means shadow at the top and left,
  // highlight at the bottom and right.
  EXPECT_TRUE(DrawBorder(c, r, lsSingleLowered, 0));
  EXPECT_EQ(r.Left, 1);
  EXPECT_EQ(r.Right, 5);
}

// Written as literals because DrawBorder is given no colours and picks these itself.
const TColor kShadow = 0x808080, kHighlight = 0xFFFFFF;

// Rectangles are left, top, right, bottom, with the last two lying outside the fill: {2, 2, 12, 3}
// is a line ten pixels long and one high.
const PictureCase kPictures[] = {
    {"bevel width 0 draws nothing", 20, 20, NoBevel, {}},
    {"bevel width 1 raised",
     14, 14, ThinBevel,
     {{2, 2, 12, 3, kBlue}, {2, 2, 3, 11, kBlue}, {2, 11, 12, 12, kRed}, {11, 3, 12, 12, kRed}}},
    {"frame bevel lowered",
     10, 10, LoweredFrame,
     {{2, 2, 9, 3, kBlue}, {2, 2, 3, 9, kBlue}, {8, 2, 9, 9, kBlue}, {2, 8, 9, 9, kBlue},
      {1, 1, 8, 2, kRed}, {1, 1, 2, 8, kRed}, {7, 1, 8, 8, kRed}, {1, 7, 8, 8, kRed}}},
    {"arrow sizes 1 and 16 draw nothing", 40, 40, ArrowsOutOfRange, {}},
    {"arrow down size 3", 10, 10, ArrowDown3, {{2, 2, 7, 3, kRed}, {3, 3, 6, 4, kRed}, {4, 4, 5, 5, kRed}}},
    {"arrow up size 4",
     12, 8, ArrowUp4,
     {{4, 2, 5, 3, kBlue}, {3, 3, 6, 4, kBlue}, {2, 4, 7, 5, kBlue}, {1, 5, 8, 6, kBlue}}},
    {"tiling 10x10 into 25x25 gives 3x3",
     30, 30, Tiled,
     {{0, 0, 25, 25, kGreen},
      {0, 0, 2, 2, kRed}, {10, 0, 12, 2, kRed}, {20, 0, 22, 2, kRed},
      {0, 10, 2, 12, kRed}, {10, 10, 12, 12, kRed}, {20, 10, 22, 12, kRed},
      {0, 20, 2, 22, kRed}, {10, 20, 12, 22, kRed}, {20, 20, 22, 22, kRed}}},
    {"clipped with margins", 20, 20, ClippedWithMargins, {{6, 5, 10, 9, kGreen}, {6, 5, 8, 7, kRed}}},
    {"bitmap centred", 20, 16, Centred, {{5, 3, 15, 13, kGreen}, {5, 3, 7, 5, kRed}}},
    {"bitmap stretched twice", 20, 20, Stretched, {{0, 0, 20, 20, kGreen}, {0, 0, 4, 4, kRed}}},
    {"transparent colour", 12, 12, TransparentByColour, {{0, 0, 12, 12, 0x00FFFF}, {5, 5, 7, 7, 0}}},
    {"colour ramp black to white of 3",
     30, 6, Ramp3,
     {{0, 0, 10, 6, 0x000000}, {10, 0, 20, 6, 0x808080}, {20, 0, 30, 6, 0xFFFFFF}}},
    {"vertical two-colour gradient of 100 px",
     8, 100, VerticalTwo, {{0, 0, 8, 50, kRed}, {0, 50, 8, 100, kBlue}}},
    {"bottom-right gradient off-screen",
     20, 10, CornerGradient, {{0, 0, 20, 10, kGreen}, {10, 5, 20, 10, kRed}}},
    {"single lowered border", 6, 6, ExplicitEdge,
     {{0, 0, 5, 1, kShadow}, {0, 0, 1, 5, kShadow}, {5, 0, 6, 6, kHighlight}, {0, 5, 6, 6, kHighlight}}},
};

TEST(VcDrawPictures, MatchIndependentReferences) {
  for (const PictureCase& pc : kPictures) {
    SCOPED_TRACE(pc.name);
    TBitmap actual = WhitePicture(pc.width, pc.height);
    pc.draw(actual.GetCanvas());
    TBitmap expected = ReferencePicture(pc.width, pc.height, kWhite, pc.expected);
    // A reference with no width means the painter failed, so the test stops here instead of
    // reporting a misleading difference.
    ASSERT_GT(expected.GetWidth(), 0) << "python3 did not paint the reference";
    EXPECT_EQ(ComparePictures(actual, expected), "");
  }
}

TEST(VcDrawColours, RampsAndInterpolation) {
  TVcColorList ramp;
  // The flag tells whether the list is emptied first: true replaces the contents, false adds to
  // them.
  BuildColorRamp(clBlack, clWhite, 3, true, &ramp);
  EXPECT_EQ(ramp, (TVcColorList{0x000000, 0x808080, 0xFFFFFF}));
  // A ramp of 3 adds just 2 entries here, because the start colour is left out when appending: 3 +
  // 2 = 5.
  BuildColorRamp(0x0000FF, 0xFF0000, 3, false, &ramp);  // appends 2
  EXPECT_EQ(ramp.size(), 5u);
  EXPECT_EQ(ramp.back(), 0xFF0000);
  BuildColorRamp(kRed, kBlue, 1, true, &ramp);
  EXPECT_EQ(ramp, (TVcColorList{kRed}));
  // A count of 0 returns before the list is emptied, so the single red entry from the call above
  // is still there.
  BuildColorRamp(kRed, kBlue, 0, true, &ramp);  // nothing
  EXPECT_EQ(ramp.size(), 1u);
  // A null list has to be accepted; reaching the next line is the check.
  BuildColorRamp(kRed, kBlue, 4, true, nullptr);
  // 10 * 1 / 3 is 3.33 in each channel.
  EXPECT_EQ(InterpolateColor(0x000000, 0x0A0A0A, 1, 3), 0x030303);  // truncated
  EXPECT_EQ(InterpolateColor(0x0A0A0A, 0x000000, 1, 3), 0x060606);  // 6.67 truncated

  TVcGradient g;
  EXPECT_EQ(g.Ramp().size(), 16u);
  g.SetTwoColors(false);
  g.SetColorList({0x000000, 0x0000FF, 0xFFFFFF});
  // Three colours make two stretches of four steps that share the middle colour: it sits at index
  // 4 and the last colour at 8, nine entries in all.
  ASSERT_EQ(g.Ramp().size(), 9u);
  EXPECT_EQ(g.Ramp()[4], 0x0000FF);
  EXPECT_EQ(g.Ramp()[8], 0xFFFFFF);
  // The text gives the colour count as set, 16, not the nine entries the ramp now has.
  EXPECT_EQ(g.DescribeSettings(), "vertical, Col: 16, mult. col mode");
}

TEST(VcDrawLayout, AlignPlaceAndSplit) {
  // The spare room is odd both ways, so centring has to truncate: (31 - 10) / 2 gives 10, so left
  // is 110, and (11 - 4) / 2 gives 3, so top is 53.
  const TRect size{0, 0, 10, 4}, area{100, 50, 131, 61};
  struct {
    TVcAlignment a;
    int left, top;
  } aligned[] = {{agTopLeft, 100, 50}, {agCenter, 110, 53}, {agBottomRight, 121, 57},
                 {agTopRight, 121, 50}, {agBottomCenter, 110, 57}};
  for (auto& c : aligned) {
    TRect r = AlignRect(c.a, size, area);
    EXPECT_EQ(r.Left, c.left) << c.a;
    EXPECT_EQ(r.Top, c.top) << c.a;
    EXPECT_EQ(r.Width(), 10);
  }
  const TRect screen{0, 0, 800, 600}, window{0, 0, 200, 100};
  // The bpCustom case starts at 650, and 650 + 200 passes the screen's 800, so the window is
  // aligned to the area's right edge: 900 - 200 = 700. Likewise 560 + 100 passes 600, and 660 -
  // 100 gives 560. Negative results are raised to 0.
  struct {
    TVcDlgPosition p;
    TRect area;
    int x, y;
  } placed[] = {{bpCenter, screen, 300, 250},
                {bpBottomRight, screen, 600, 500},
                {bpCustom, TRect{650, 560, 900, 660}, 700, 560},  // off screen: far edge of the area
                {bpTopLeft, TRect{-50, -20, 300, 300}, 0, 0}};
  for (auto& c : placed) {
    TPoint p = PlaceWindowPoint(window, c.area, c.p, screen);
    EXPECT_EQ(p.X, c.x) << c.p;
    EXPECT_EQ(p.Y, c.y) << c.p;
  }
  // A separator ends an item, and text after the last one is an item of its own, so "a;" gives one
  // item while ";a" gives two. The joined form puts a bar after each item, which makes blank items
  // visible.
  struct {
    const char* text;
    const char* lines;
  } split[] = {{"a;b;c", "a|b|c|"}, {"a;;b", "a||b|"}, {"a;", "a|"}, {";a", "|a|"}, {"", ""}};
  TStringList list;
  for (auto& c : split) {
    // The leftover entry proves that splitting replaces the contents of the list.
    list.Add("stale");
    SplitToList(c.text, ';', &list);
    std::string joined;
    for (int i = 0; i < list.Count(); ++i) joined += list[i] + "|";
    EXPECT_EQ(joined, c.lines) << c.text;
  }
  SplitToList("a;b", ';', nullptr);
  EXPECT_EQ(BorderWidth(lsNone), 0);
  EXPECT_EQ(BorderWidth(lsSingleRaised), 1);
  EXPECT_EQ(BorderWidth(lsDoubleLowered), 2);
  // With the first argument true, a width of 1 takes two pixels, as in LoweredFrame; a width of 0
  // still takes none.
  EXPECT_EQ(BevelExtent(true, 1, false), 2);
  EXPECT_EQ(BevelExtent(false, 1, false), 1);
  EXPECT_EQ(BevelExtent(true, 0, false), 0);
}

TEST(VcDraw, WindowsPlacedInTheirArea) {
  // The screen size is asked for, since this test does not install a screen of its own and must
  // not assume one.
  const TRect screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  EXPECT_EQ(PositionArea(brScreen), screen);
  EXPECT_EQ(PositionArea(brScreenWorkArea), GetWorkArea());
  TForm form(nullptr);
  form.SetBounds(5, 6, 200, 100);
  const TRect area{100, 50, 500, 350};
  struct Case {
    TRect area;
    TVcDlgPosition position;
    TPoint at;
  };
  // Centring in the area gives 100 + (400 - 200) / 2 = 200 and 50 + (300 - 100) / 2 = 150. One
  // form goes through all cases, so each placement starts from the previous one and must keep the
  // size of 200 by 100.
  const Case cases[] = {
      {area, bpCenter, {200, 150}},
      {area, bpTopRight, {300, 50}},
      {area, bpBottomLeft, {100, 250}},
      {area, bpCustom, {100, 50}},
      // Past the screen's right and bottom: aligned to the area's far edges.
      {TRect{screen.Right - 50, screen.Bottom - 20, screen.Right, screen.Bottom}, bpCustom,
       {screen.Right - 200, screen.Bottom - 100}},
      // Never negative.
      {TRect{-300, -300, 0, 0}, bpTopLeft, {0, 0}},
  };
  for (const Case& k : cases) {
    PlaceWindow(form, k.area, k.position);
    EXPECT_EQ(form.BoundsRect(), (TRect{k.at.X, k.at.Y, k.at.X + 200, k.at.Y + 100})) << k.position;
  }
}

TEST(VcDraw, ButtonStylesReadByNameAndOlderNames) {
  struct Case {
    const char* name;
    TVcUserButtonStyle style;
    bool platform;
  };
  // Names are matched without regard to case, as UBSOFFICE shows. The three XP names have no style
  // of their own: they map to a plain style and set the platform flag.
  const Case cases[] = {{"ubsWin31", ubsWin31, false},         {"ubsWin40Ext", ubsWin40Ext, false},
                        {"UBSOFFICE", ubsOffice, false},        {"ubsWinXP", ubsWin40, true},
                        {"ubsWinXPCombo", ubsCombo, true},      {"ubsWinXPTool", ubsExplorer, true}};
  for (const Case& k : cases) {
    bool platform = false;
    EXPECT_EQ(ReadButtonStyle(k.name, platform), k.style) << k.name;
    EXPECT_EQ(platform, k.platform) << k.name;
  }
  // Each style is turned into its name and read back. The loop relies on the enum values running
  // without gaps from ubsWin31 to ubsWin40Ext.
  for (int s = ubsWin31; s <= ubsWin40Ext; ++s) {
    bool platform = false;
    EXPECT_EQ(ReadButtonStyle(ButtonStyleName(static_cast<TVcUserButtonStyle>(s)), platform), s);
  }
  bool platform = false;
  EXPECT_THROW(ReadButtonStyle("ubsWin95", platform), EConvertError);
  // A failed read must leave the caller's flag as it was.
  EXPECT_FALSE(platform);
}

TEST(VcDraw, RampPalettes) {
  // An empty ramp gives no palette object, so callers have to expect null.
  EXPECT_EQ(CreateRampPalette({}), nullptr);
  auto p = CreateRampPalette({clBlack, 0x336699, clWhite});
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Version, 0x300);
  ASSERT_EQ(p->Entries.size(), 3u);
  // 0x336699 has red in its low byte, so red is 0x99 and blue is 0x33.
  EXPECT_EQ(p->Entries[1].Red, 0x99);
  EXPECT_EQ(p->Entries[1].Green, 0x66);
  EXPECT_EQ(p->Entries[1].Blue, 0x33);
  for (const auto& e : p->Entries) EXPECT_EQ(e.Flags, 4);
  // The gradient object keeps a palette of its ramp only when asked to.
  TVcGradient g;
  EXPECT_EQ(g.Palette(), nullptr);
  g.SetPaletteRealize(true);
  ASSERT_NE(g.Palette(), nullptr);
  EXPECT_EQ(g.Palette()->Entries.size(), g.Ramp().size());
  // Changing the colour count must rebuild the palette too, or it would keep the 16 entries of the
  // old ramp.
  g.SetColorCount(5);
  EXPECT_EQ(g.Palette()->Entries.size(), 5u);
  g.SetPaletteRealize(false);
  EXPECT_EQ(g.Palette(), nullptr);
}

TEST(VcDraw, ExplodeFramesGrowToTheWindowAndLeaveNoTrace) {
  const TRect window{100, 50, 300, 150};
  std::vector<TRect> frames = ExplodeFrames({0, 0}, window, 40);
  ASSERT_EQ(frames.size(), 40u);
  EXPECT_EQ(frames[0], (TRect{2, 1, 7, 3}));  // trunc(100/40), trunc(50/40), 200/40, 100/40
  // The twentieth of 40 frames is halfway: half the window's offset from the mouse and half its
  // size.
  EXPECT_EQ(frames[19], (TRect{50, 25, 150, 75}));
  EXPECT_EQ(frames[39], window);
  // Three steps are too few and are replaced by 40, while 4 is accepted as given.
  EXPECT_EQ(ExplodeFrames({0, 0}, window, 3).size(), 40u);
  EXPECT_EQ(ExplodeFrames({0, 0}, window, 4).size(), 4u);

  std::vector<TRect> two = ExplodeFramesExt({400, 300}, window, 10);
  ASSERT_EQ(two.size(), 20u);
  // The last frame has the window's corner but nine tenths of its size: 200 becomes 180 and 100
  // becomes 90, so it ends at 280 and 140.
  EXPECT_EQ(two[19], (TRect{100, 50, 280, 140}));
  // The second phase starts where the first ended, and every frame grows.
  EXPECT_EQ(two[9].Left, (400 + 100) / 2);
  // The first phase ends midway between the mouse and the last frame: 250 for the left edge and
  // 220 for the bottom.
  EXPECT_EQ(two[9].Bottom, (300 + 140) / 2);
  for (std::size_t i = 1; i < two.size(); ++i) {
    EXPECT_GE(two[i].Width(), two[i - 1].Width()) << i;
    EXPECT_GE(two[i].Height(), two[i - 1].Height()) << i;
  }

  TBitmap screen = WhitePicture(400, 320);
  // The background has two colours, and the frames cross the border between them at x = 200, so
  // restoring with a single colour would be noticed.
  screen.GetCanvas().GetBrush().SetColor(0x336699);
  screen.GetCanvas().FillRect(TRect{0, 0, 200, 320});
  TBitmap before = WhitePicture(400, 320);
  before.GetCanvas().CopyRect(TRect{0, 0, 400, 320}, screen.GetCanvas(), TRect{0, 0, 400, 320});
  ExplodeFramesOn(screen.GetCanvas(), two, 0);
  EXPECT_EQ(ComparePictures(screen, before), "");
}

}  // namespace
