// The picture routines of the skinned controls, compared pixel for pixel
// with reference pictures made by other means: ImageMagick crops, scales,
// turns, tiles and lays the pieces together; Python computes the gradients.

#include "ui/skin/picture_helpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/gui/bitmap.h"
#include "tests/export/external_tools.h"
#include "ui/skin/color_helpers.h"

namespace {

// A picture whose pixels differ from their neighbours, so that a piece
// taken from the wrong place shows; with `magenta`, some pixels of the
// transparent colour scattered over it.
TBitmap Pattern(int w, int h, bool magenta = false) {
  TBitmap b(w, h, pf24bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      TColor c = RGB((x * 37 + y * 11) & 0xFF, (x * 5 + y * 53) & 0xFF, (x * y * 3 + 40) & 0xFF);
      if (c == kMaskColor) c = 0x010101;
      if (magenta && (x * 7 + y * 3) % 5 == 0) c = kMaskColor;
      b.SetPixel(x, y, c);
    }
  return b;
}

class ImageMagick {
 public:
  // Saves the picture for the reference commands to read.
  std::string Save(const TBitmap& b, const std::string& name) {
    const std::string file = dir_.Path() + name + ".png";
    b.SaveToFile(file);
    return ShellQuote(file);
  }
  // Runs `convert <args> out.png` and loads the result.
  TBitmap Make(const std::string& args) {
    const std::string out = dir_.Path() + "out.png";
    const CommandResult r =
        RunCommand("convert " + args + " -alpha off -type TrueColor " + ShellQuote("PNG24:" + out));
    EXPECT_EQ(r.status, 0) << args << "\n" << r.output;
    TBitmap b;
    if (r.status == 0) b.LoadFromFile(out);
    return b;
  }
  const std::string& Dir() const { return dir_.Path(); }

 private:
  ScratchDir dir_;
};

std::string Hex(TColor c) {
  char s[16];
  snprintf(s, sizeof s, "'#%02X%02X%02X'", GetRValue(c), GetGValue(c), GetBValue(c));
  return s;
}

// The first pixel where the two pictures differ, as text; "" when they are
// the same.
std::string Difference(const TBitmap& got, const TBitmap& want) {
  if (got.GetWidth() != want.GetWidth() || got.GetHeight() != want.GetHeight())
    return "size " + std::to_string(got.GetWidth()) + "x" + std::to_string(got.GetHeight()) +
           ", want " + std::to_string(want.GetWidth()) + "x" + std::to_string(want.GetHeight());
  for (int y = 0; y < got.GetHeight(); ++y)
    for (int x = 0; x < got.GetWidth(); ++x)
      if (got.GetPixel(x, y) != want.GetPixel(x, y)) {
        std::ostringstream s;
        s << "pixel (" << x << ", " << y << ") is " << std::hex << got.GetPixel(x, y) << ", want "
          << want.GetPixel(x, y);
        return s.str();
      }
  return "";
}

// A piece of a reference: `source` of the picture cropped, scaled to
// `dest`'s size when `stretched`, its magenta left out when `masked`, and
// laid at `dest`'s place.
struct RefPiece {
  TRect source, dest;
  bool stretched, masked;
};

std::string Compose(const std::string& picture, const std::vector<RefPiece>& pieces) {
  std::string args;
  for (const RefPiece& p : pieces) {
    if (p.source.IsEmpty() || p.dest.IsEmpty()) continue;
    args += " \\( " + picture + " -crop " + std::to_string(p.source.Width()) + "x" +
            std::to_string(p.source.Height()) + "+" + std::to_string(p.source.Left) + "+" +
            std::to_string(p.source.Top) + " +repage";
    if (p.stretched)
      args += " -filter point -resize " + std::to_string(p.dest.Width()) + "x" +
              std::to_string(p.dest.Height()) + "!";
    if (p.masked) args += " -transparent " + Hex(kMaskColor);
    args += " \\) -geometry +" + std::to_string(p.dest.Left) + "+" + std::to_string(p.dest.Top) +
            " -composite";
  }
  return args;
}

TRect Clip(const TRect& r, int w, int h) { return IntersectRect(r, {0, 0, w, h}); }

// The nine pieces as the skinned button draws them: corners are the part of
// their quarter of the picture that fits their quarter of the rectangle,
// taken from the outer corner; edges and centre stretch between them.
std::vector<RefPiece> NinePieces(int W, int H, int DW, int DH, bool transparent) {
  const int hw = W / 2, hh = H / 2;
  auto fit = [](int a, int b) { return std::max(0, std::min(a, b)); };
  const int lw = fit(hw, DW / 2), rw = fit(hw - 1, DW / 2 - 1);
  const int th = fit(hh, DH / 2), bh = fit(hh - 1, DH / 2 - 1);
  const TRect TL{0, 0, lw, th}, BL{0, DH - bh, lw, DH}, TR{DW - rw, 0, DW, th},
      BR{DW - rw, DH - bh, DW, DH};
  std::vector<RefPiece> p;
  p.push_back({{0, 0, lw, th}, TL, false, transparent});
  p.push_back({{0, H - bh, lw, H}, BL, false, transparent});
  const TRect left{0, TL.Bottom, TL.Right, BL.Top};
  p.push_back({{0, hh, std::min(hw, left.Width()), H - hh}, left, true, true});
  p.push_back({{W - rw, 0, W, th}, TR, false, transparent});
  p.push_back({{W - rw, H - bh, W, H}, BR, false, transparent});
  const TRect right{TR.Left, TR.Bottom, TR.Right, BR.Top};
  p.push_back({{W - std::min(hw - 1, right.Width()), H - hh, W, hh + 2}, right, true, true});
  const TRect top{TL.Right, 0, TR.Left, TL.Bottom};
  p.push_back({{hw, 0, W - hw + 1, std::min(hh, top.Height())}, top, true, true});
  p.push_back(
      {{hw, hh, W - hw + 1, H - hh}, {TL.Right, TL.Bottom, TR.Left, BR.Top - 1}, true, true});
  const TRect bottom{TL.Right - 1, BL.Top - 1, BR.Left, BR.Bottom};
  p.push_back({{hw, H - std::min(hh, bottom.Height()), W - hw + 1, H}, bottom, true, true});
  for (RefPiece& piece : p) piece.source = Clip(piece.source, W, H);
  return p;
}

const TColor kBackground = 0x604020;

TBitmap Canvas(int w, int h) {
  TBitmap b(w, h, pf24bit);
  b.GetCanvas().GetBrush().SetColor(kBackground);
  b.GetCanvas().FillRect({0, 0, w, h});
  return b;
}

}  // namespace

TEST(PictureHelpers, GetSubBitmapCutsEqualPiecesTheLastFromTheRightEdge) {
  const TBitmap strip = Pattern(74, 5);
  struct Case {
    int count, index, width, firstColumn;
  };
  const Case cases[] = {{3, 1, 24, 0}, {3, 2, 24, 24},  {3, 3, 24, 50},
                        {1, 1, 74, 0}, {74, 74, 1, 73}, {2, 2, 37, 37}};
  for (const Case& c : cases) {
    TBitmap piece;
    GetSubBitmap(&strip, &piece, c.count, c.index);
    ASSERT_EQ(piece.GetWidth(), c.width) << c.count << "/" << c.index;
    ASSERT_EQ(piece.GetHeight(), 5);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < c.width; ++x)
        ASSERT_EQ(piece.GetPixel(x, y), strip.GetPixel(c.firstColumn + x, y));
  }
  // Nothing to cut: the target ends up empty.
  const TBitmap tiny = Pattern(2, 5);
  for (auto [source, count, index] : {std::tuple<const TBitmap*, int, int>{nullptr, 3, 1},
                                      {&strip, 0, 1},
                                      {&strip, 3, 0},
                                      {&strip, 3, 4},
                                      {&tiny, 3, 1}}) {
    TBitmap target = Pattern(4, 4);
    GetSubBitmap(source, &target, count, index);
    EXPECT_TRUE(target.Empty());
  }
}

TEST(PictureHelpers, NineSliceMatchesReferenceLayouts) {
  ImageMagick im;
  struct Case {
    int W, H, DW, DH;
    bool transparent;
  };
  // Odd and even pictures, rectangles larger, smaller, equal, one pixel
  // and zero pixels.
  const Case cases[] = {
      {84, 23, 80, 21, false}, {84, 23, 80, 21, true},  {18, 21, 80, 21, false},
      {18, 21, 200, 60, true}, {74, 21, 16, 10, false}, {74, 21, 74, 21, false},
      {77, 27, 1, 1, false},   {77, 27, 1, 27, true},   {77, 27, 120, 1, false},
      {1, 1, 30, 20, false},   {6, 4, 9, 7, true},      {74, 21, 0, 21, false},
      {74, 21, 80, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H) + " over " + std::to_string(c.DW) +
                 "x" + std::to_string(c.DH) + (c.transparent ? " transparent" : ""));
    const TBitmap picture = Pattern(c.W, c.H, true);
    const int cw = std::max(c.DW, 4), ch = std::max(c.DH, 4);
    TBitmap got = Canvas(cw, ch);
    DrawNineSliceBitmap(picture, got.GetCanvas(), {0, 0, c.DW, c.DH}, c.transparent);
    const std::string file = im.Save(picture, "nine");
    const TBitmap want = im.Make("-size " + std::to_string(cw) + "x" + std::to_string(ch) +
                                 " xc:" + Hex(kBackground) +
                                 Compose(file, NinePieces(c.W, c.H, c.DW, c.DH, c.transparent)));
    EXPECT_EQ(Difference(got, want), "");
  }
}

TEST(PictureHelpers, ThreePartPicturesMatchReferences) {
  ImageMagick im;
  const TBitmap picture = Pattern(45, 6, true);
  const std::string file = im.Save(picture, "three");
  const int pw = 15;
  for (int width : {0, 1, 14, 15, 30, 31, 200}) {
    for (bool masked : {false, true}) {
      SCOPED_TRACE("width " + std::to_string(width) + (masked ? " masked" : ""));
      TBitmap got = Canvas(210, 10);
      DrawThreePartBitmap(picture, got.GetCanvas(), {3, 2, 3 + width, 8}, kMaskColor, masked);
      std::vector<RefPiece> pieces;
      if (width < pw) {
        pieces.push_back({{0, 0, width, 6}, Bounds(3, 2, width, 6), false, masked});
      } else {
        pieces.push_back({{0, 0, pw, 6}, Bounds(3, 2, pw, 6), false, masked});
        pieces.push_back({{30, 0, 45, 6}, Bounds(3 + width - pw, 2, pw, 6), false, masked});
        pieces.push_back({{pw, 0, 2 * pw, 6}, {3 + pw, 2, 3 + width - pw, 8}, true, masked});
      }
      EXPECT_EQ(
          Difference(got, im.Make("-size 210x10 xc:" + Hex(kBackground) + Compose(file, pieces))),
          "");
    }
  }
  // The bar: caps masked with the colour of the top-left pixel (or of the
  // bottom-left one), the middle laid over the fill colour first.
  TBitmap bar = Pattern(45, 6, true);
  const TColor top = bar.GetPixel(0, 0), bottom = bar.GetPixel(0, 5);
  const std::string barFile = im.Save(bar, "bar");
  for (auto [topRow, cornerMask, key] :
       {std::tuple{true, true, top}, {false, true, bottom}, {true, false, kMaskColor}}) {
    SCOPED_TRACE(std::string(topRow ? "top" : "bottom") + (cornerMask ? " corner mask" : ""));
    TBitmap got = Canvas(120, 8);
    DrawThreePartBar(bar, got.GetCanvas(), {0, 1, 100, 7}, topRow, 0x00C000, cornerMask);
    const std::string crop = [&](int x) {
      return barFile + " -crop 15x6+" + std::to_string(x) + "+0 +repage -transparent " + Hex(key);
    }(0);
    const std::string args =
        "-size 120x8 xc:" + Hex(kBackground) + " \\( " + crop + " \\) -geometry +0+1 -composite" +
        " \\( " + barFile + " -crop 15x6+30+0 +repage -transparent " + Hex(key) +
        " \\) -geometry +85+1 -composite \\( -size 15x6 xc:'#00C000' \\( " + barFile +
        " -crop 15x6+15+0 +repage -transparent " + Hex(key) +
        " \\) -composite -filter point -resize 70x6! \\) -geometry +15+1 -composite";
    EXPECT_EQ(Difference(got, im.Make(args)), "");
  }
}

TEST(PictureHelpers, TurningTilingAndStretchingMatchReferences) {
  ImageMagick im;
  for (auto [w, h] : {std::pair{1, 1}, {1, 7}, {9, 1}, {16, 22}, {33, 16}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const TBitmap picture = Pattern(w, h);
    const std::string file = im.Save(picture, "turn");
    TBitmap left = picture, right = picture;
    RotateBitmapLeft(left);
    RotateBitmapRight(right);
    EXPECT_EQ(Difference(left, im.Make(file + " -rotate -90")), "");
    EXPECT_EQ(Difference(right, im.Make(file + " -rotate 90")), "");
  }
  const TBitmap tile = Pattern(8, 5);
  const std::string tileFile = im.Save(tile, "tile");
  for (auto [w, h] : {std::pair{1, 1}, {8, 5}, {37, 23}}) {
    TBitmap got = Canvas(w, h);
    TilePicture(got.GetCanvas(), &tile, {0, 0, w, h});
    EXPECT_EQ(Difference(got, im.Make("-size " + std::to_string(w) + "x" + std::to_string(h) +
                                      " tile:" + tileFile)),
              "")
        << w << "x" << h;
  }
  TBitmap untouched = Canvas(4, 4);
  TBitmap empty;
  TilePicture(untouched.GetCanvas(), &empty, {0, 0, 4, 4});
  TilePicture(untouched.GetCanvas(), nullptr, {0, 0, 4, 4});
  EXPECT_EQ(Difference(untouched, Canvas(4, 4)), "");

  // Halftone stretching averages what falls on a pixel: halving a picture
  // gives the mean of each 2 x 2 block (to within the rounding of the mean).
  const TBitmap big = Pattern(16, 10);
  TBitmap half = Canvas(8, 5);
  StretchDrawBitmap(big, half.GetCanvas(), {0, 0, 8, 5});
  const TBitmap want = im.Make(im.Save(big, "big") + " -scale 8x5!");
  ASSERT_EQ(want.GetWidth(), 8);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 8; ++x)
      for (int shift : {0, 8, 16})
        EXPECT_NEAR((half.GetPixel(x, y) >> shift) & 0xFF, (want.GetPixel(x, y) >> shift) & 0xFF, 1)
            << x << "," << y;
}

TEST(PictureHelpers, ReplaceBitmapColorChangesOnlyThatColour) {
  TBitmap b(3, 1, pf8bit);
  std::vector<TColor> palette(256, 0);
  palette[1] = 0x123456;
  palette[2] = 0x654321;
  b.SetPalette(palette);
  b.SetPixel(0, 0, 0x123456);
  b.SetPixel(1, 0, 0x654321);
  b.SetPixel(2, 0, 0x123456);
  ReplaceBitmapColor(b, 0x123456, 0x00FF00);
  EXPECT_EQ(b.GetPixelFormat(), pf24bit);
  EXPECT_EQ(b.GetPixel(0, 0), 0x00FF00);
  EXPECT_EQ(b.GetPixel(1, 0), 0x654321);
  EXPECT_EQ(b.GetPixel(2, 0), 0x00FF00);
}

namespace {

struct GradientCase {
  bool vertical;
  int w, h;
  TColor from, to;
};

// The gradients as Python computes them (its round() takes halves to
// even), written as BMP files by one run of the interpreter.
std::vector<TBitmap> PythonGradients(ImageMagick& im, const std::vector<GradientCase>& cases) {
  std::ostringstream script;
  script << "cases = [\n";
  for (const GradientCase& c : cases)
    script << "  (" << (c.vertical ? "True" : "False") << ", " << c.w << ", " << c.h << ", ("
           << GetRValue(c.from) << ", " << GetGValue(c.from) << ", " << GetBValue(c.from) << "), ("
           << GetRValue(c.to) << ", " << GetGValue(c.to) << ", " << GetBValue(c.to) << ")),\n";
  script << "]\n"
         << R"PY(
import struct, sys
for number, (vertical, w, h, a, b) in enumerate(cases):
    n = h if vertical else w
    def colour(i):
        if i == n - 1: return b
        if i == 0: return a
        k = i - 1 if vertical else i
        return tuple(round(a[c] + (b[c] - a[c]) / n * k) for c in range(3))
    pad = (4 - w * 3 % 4) % 4
    rows = []
    for y in range(h):
        row = b''
        for x in range(w):
            r, g, bl = colour(y if vertical else x)
            row += bytes((bl, g, r))
        rows.append(row + b'\0' * pad)
    data = b''.join(reversed(rows))
    header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    open(sys.argv[1] + str(number) + '.bmp', 'wb').write(header + info + data)
)PY";
  const std::string scriptFile = im.Dir() + "gradients.py";
  {
    std::FILE* f = std::fopen(scriptFile.c_str(), "w");
    std::fputs(script.str().c_str(), f);
    std::fclose(f);
  }
  const CommandResult r =
      RunCommand("python3 " + ShellQuote(scriptFile) + " " + ShellQuote(im.Dir() + "gradient"));
  EXPECT_EQ(r.status, 0) << r.output;
  std::vector<TBitmap> out(cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i)
    if (r.status == 0) out[i].LoadFromFile(im.Dir() + "gradient" + std::to_string(i) + ".bmp");
  return out;
}

}  // namespace

TEST(ColorHelpers, GradientsMatchAReferenceRoundingHalvesToEven) {
  ImageMagick im;
  // 0 -> 255 over 10 lines puts several lines exactly on .5; 2 lines show
  // only the two end colours.
  std::vector<GradientCase> cases;
  for (auto [extent, from, to] : {std::tuple{2, 0x000000, 0xFFFFFF},
                                  {3, 0x102030, 0xF0E0D0},
                                  {10, 0x000000, 0xFFFFFF},
                                  {10, 0xFF00FF, 0x00FF00},
                                  {255, 0x0A80FF, 0xFF800A}})
    for (bool vertical : {true, false})
      cases.push_back({vertical, vertical ? 3 : extent, vertical ? extent : 3, from, to});
  const std::vector<TBitmap> want = PythonGradients(im, cases);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const GradientCase& c = cases[i];
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    TBitmap got = Canvas(c.w, c.h);
    if (c.vertical)
      DrawVerticalGradient(got.GetCanvas(), {0, 0, c.w, c.h}, c.from, c.to);
    else
      DrawHorizontalGradient(got.GetCanvas(), {0, 0, c.w, c.h}, c.from, c.to);
    EXPECT_EQ(Difference(got, want[i]), "");
  }
  // No height (or width): nothing drawn; one line: the second colour.
  TBitmap b = Canvas(4, 4);
  DrawVerticalGradient(b.GetCanvas(), {0, 2, 4, 2}, 0x000000, 0xFFFFFF);
  DrawHorizontalGradient(b.GetCanvas(), {1, 0, 1, 4}, 0x000000, 0xFFFFFF);
  EXPECT_EQ(Difference(b, Canvas(4, 4)), "");
  DrawVerticalGradient(b.GetCanvas(), {0, 1, 4, 2}, 0x0000FF, 0x00FF00);
  EXPECT_EQ(b.GetPixel(2, 1), 0x00FF00);
  EXPECT_EQ(b.GetPixel(2, 2), kBackground);
}

TEST(ColorHelpers, MakeAndSplitColours) {
  EXPECT_EQ(MakeColor(0x11, 0x22, 0x33), 0x332211);
  EXPECT_EQ(MakeColor(0x111, -1, 0x133), 0x33FF11);  // each part one byte
  int r, g, b;
  SplitColor(0x332211, r, g, b);
  EXPECT_EQ((std::vector{r, g, b}), (std::vector{0x11, 0x22, 0x33}));
  SplitColor(clBtnFace, r, g, b);  // a system colour is resolved first
  EXPECT_EQ(MakeColor(r, g, b), ColorToRGB(clBtnFace));
}
