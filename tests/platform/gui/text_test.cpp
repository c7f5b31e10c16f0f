/*
 * Checks text measuring and drawing by rendering into in-memory bitmaps and comparing numbers or
 * pixels. Most drawing cases render the same content twice, once through DrawText with flags and
 * once as plain TextOut lines at worked-out positions, and require both pictures to match, so
 * TextOut is the reference that DrawText is held to. The metric tests pin cell sizes and the
 * conversion between points and pixels. The coverage test asks the font engine for glyphs directly
 * and finally writes a sample picture below the working directory.
 */
#include "platform/rtl/text.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <functional>

#include "platform/gui/canvas.h"
#include "platform/gui/font_engine.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/format.h"
#include "tests/platform/gui/pixels.h"

namespace {

// The widths and heights come from the fixed font files; they are the same
// on every machine and must not change.
TEST(TextMetrics, FixedWidthsOfTheFaces) {
  struct Case {
    const char* face;
    TFontStyles style;
    int wWidth, height;
  };
  // The unknown face must still measure, with the same 11 by 13 cell as regular MS Sans Serif.
  for (const Case& c :
       {Case{"Tahoma", fsBold, 11, 13}, Case{"Tahoma", 0, 10, 13}, Case{"MS Sans Serif", 0, 11, 13},
        Case{"MS Sans Serif", fsBold, 12, 13}, Case{"Arial", 0, 10, 12},
        Case{"Courier New", 0, 7, 12}, Case{"No Such Face", 0, 11, 13}}) {
    TBitmap bitmap(1, 1);
    TCanvas& canvas = bitmap.GetCanvas();
    canvas.GetFont().SetName(c.face);
    canvas.GetFont().SetSize(8);
    canvas.GetFont().SetStyle(c.style);
    EXPECT_EQ(canvas.TextWidth("W"), c.wWidth) << c.face << c.style;
    EXPECT_EQ(canvas.TextHeight("W"), c.height) << c.face << c.style;
    // Two letters are exactly twice as wide as one, 22 for bold Tahoma, so widths add up without
    // kerning or rounding between characters.
    EXPECT_EQ(canvas.TextWidth("WW"), 2 * c.wWidth) << c.face << c.style;
  }
}

// Underline and strike-out add one line each inside the text cell, for
// outline faces and bitmap-only faces alike.
TEST(TextMetrics, UnderlineAndStrikeOutAreSingleRowsInTheCell) {
  for (const char* face : {"Tahoma", "MS Sans Serif", "Arial", "Courier New"})
    for (TFontStyles style : {fsUnderline, fsStrikeOut}) {
      TBitmap plain(80, 30), marked(80, 30);
      // The two bitmaps differ in nothing but the style, so a pixel that differs between them
      // belongs to the line.
      for (TBitmap* b : {&plain, &marked}) {
        TCanvas& c = b->GetCanvas();
        c.GetBrush().SetStyle(bsClear);
        c.GetFont().SetName(face);
        c.GetFont().SetStyle(b == &marked ? style : 0);
        c.TextOut(0, 5, "Hlava");
      }
      const int width = plain.GetCanvas().TextWidth("Hlava");
      const int height = plain.GetCanvas().TextHeight("Hlava");
      std::vector<int> rows;
      // Scanning row by row keeps equal y values together, so comparing with the last entry is
      // enough to list each row once.
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x)
          if (plain.GetPixel(x, y) != marked.GetPixel(x, y)) {
            EXPECT_LT(x, width) << face << style;
            if (rows.empty() || rows.back() != y) rows.push_back(y);
          }
      // An assertion rather than an expectation, because rows[0] is read next and must exist.
      ASSERT_EQ(rows.size(), 1u) << face << style;
      // The text was drawn at y 5, so its cell covers the rows from 5 up to, but not including, 5
      // + height.
      EXPECT_GE(rows[0], 5) << face << style;
      EXPECT_LT(rows[0], 5 + height) << face << style;
    }
}

TEST(TextMetrics, PointSizeAndPixelHeight) {
  struct Case {
    int points, height;
  };
  TFont font;
  // A negative height counts the character's pixels without the internal leading. A new font
  // already has the height that 8 points give.
  EXPECT_EQ(font.GetHeight(), -11);
  // The heights are points * 96 / 72, rounded: 8 gives 10.67 and so 11, 10 gives 13.33 and so 13,
  // 14 gives 18.67 and so 19.
  for (const Case& c : {Case{8, -11}, Case{9, -12}, Case{10, -13}, Case{12, -16}, Case{14, -19}}) {
    font.SetSize(c.points);
    EXPECT_EQ(font.GetHeight(), c.height);
    // The way back has to round too: 13 pixels are 9.75 points, which must read as 10 and not 9.
    EXPECT_EQ(font.GetSize(), c.points);
  }
  // MulDiv rounds halves away from zero, 7.5 to 8 and -7.5 to -8, and answers a zero divisor with
  // -1 instead of dividing.
  EXPECT_EQ(MulDiv(5, 3, 2), 8);
  EXPECT_EQ(MulDiv(-5, 3, 2), -8);
  EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

// Canvases with Tahoma 8 in black on a clear brush.
class TextDrawing : public ::testing::Test {
 protected:
  TBitmap Blank(int width, int height) {
    TBitmap b(width, height);
    b.GetCanvas().GetFont().SetName("Tahoma");
    b.GetCanvas().GetFont().SetColor(clBlack);
    b.GetCanvas().GetBrush().SetStyle(bsClear);
    return b;
  }
  // DrawText of `text` in `rect` with `flags`.
  TBitmap Drawn(const std::string& text, TRect rect, unsigned flags) {
    // Drawn and Lines both use a canvas of 200 by 60, whatever the rectangle, so that their
    // results can be compared pixel for pixel.
    TBitmap b = Blank(200, 60);
    b.GetCanvas().DrawText(text, rect, flags);
    return b;
  }
  // TextOut of each line at (x, 13 * index + y).
  TBitmap Lines(const std::vector<std::string>& lines, int x = 0, int y = 0) {
    TBitmap b = Blank(200, 60);
    // 13 is the line height of Tahoma at the default size, so the third line of a picture with y 0
    // starts at row 26.
    for (std::size_t i = 0; i < lines.size(); ++i)
      b.GetCanvas().TextOut(x, y + 13 * static_cast<int>(i), lines[i]);
    return b;
  }
};

TEST_F(TextDrawing, WordBreakWrapsACzechSentenceAtFixedWords) {
  const std::string sentence = "Příliš žluťoučký kůň úpěl ďábelské ódy a pak skočil přes plot.";
  TBitmap bitmap = Blank(1, 1);
  TRect calc{0, 0, 120, 0};
  // DT_CALCRECT only measures, so a bitmap of one pixel will do. The result is three lines of 13,
  // and the rectangle's right edge shrinks from the 120 allowed to 112, the widest line.
  EXPECT_EQ(bitmap.GetCanvas().DrawText(sentence, calc, DT_WORDBREAK | DT_CALCRECT), 39);
  EXPECT_EQ(calc, (TRect{0, 0, 112, 39}));
  EXPECT_TRUE(
      SamePixels(Drawn(sentence, {0, 0, 120, 60}, DT_WORDBREAK | DT_NOCLIP),
                 Lines({"Příliš žluťoučký kůň úpěl", "ďábelské ódy a pak", "skočil přes plot."})));
  // A word wider than the rectangle keeps a line of its own.
  EXPECT_TRUE(
      SamePixels(Drawn("a nejnepravděpodobnější b", {0, 0, 40, 60}, DT_WORDBREAK | DT_NOCLIP),
                 Lines({"a", "nejnepravděpodobnější", "b"})));
  // Empty text measures one line only as a single line.
  TRect empty{5, 5, 50, 50};
  // Without DT_SINGLELINE empty text has no line at all: the height is 0 and the rectangle
  // collapses onto its top left corner.
  EXPECT_EQ(bitmap.GetCanvas().DrawText("", empty, DT_CALCRECT), 0);
  EXPECT_EQ(empty, (TRect{5, 5, 5, 5}));
  // Starts from the rectangle the call before collapsed to 5, 5, 5, 5. One line of 13 moves only
  // the bottom, to 18.
  bitmap.GetCanvas().DrawText("", empty, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(empty, (TRect{5, 5, 5, 18}));
  // Line ends always break.
  EXPECT_TRUE(
      SamePixels(Drawn("jedna\r\ndvě\ntři", {0, 0, 200, 60}, 0), Lines({"jedna", "dvě", "tři"})));
}

TEST_F(TextDrawing, AmpersandUnderlinesTheNextLetter) {
  TBitmap prefixed = Drawn("&Soubor", {0, 0, 200, 20}, DT_SINGLELINE);
  TBitmap plain = Lines({"Soubor"});
  const int underlineRow = 12;  // ascent 11 + 1
  const int sWidth = plain.GetCanvas().TextWidth("S");
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x) {
      // The expected picture is the plain word with a black row laid over it, as wide as the S and
      // no wider.
      bool underlined = y == underlineRow && x < sWidth;
      EXPECT_EQ(prefixed.GetPixel(x, y), underlined ? clBlack : plain.GetPixel(x, y))
          << x << "," << y;
    }
  // A doubled ampersand draws one. DT_NOPREFIX draws the character as it stands, and DT_HIDEPREFIX
  // drops it without underlining the letter.
  EXPECT_TRUE(SamePixels(Drawn("A&&B", {0, 0, 200, 20}, DT_SINGLELINE), Lines({"A&B"})));
  EXPECT_TRUE(SamePixels(Drawn("&Soubor", {0, 0, 200, 20}, DT_SINGLELINE | DT_NOPREFIX),
                         Lines({"&Soubor"})));
  EXPECT_TRUE(SamePixels(Drawn("&Soubor", {0, 0, 200, 20}, DT_SINGLELINE | DT_HIDEPREFIX),
                         Lines({"Soubor"})));
}

TEST_F(TextDrawing, AlignmentAndEllipses) {
  const std::string word = "Nabídka";
  const int w = Blank(1, 1).GetCanvas().TextWidth(word);
  struct Case {
    unsigned flags;
    TRect rect;
    std::string shown;
    int x, y;
  };
  const std::string sentence = "Příliš žluťoučký kůň úpěl ďábelské ódy";
  const std::string path = "C:\\Program\\Tervan\\objednavka.txt";
  // With a line of 13 in a height of 40, centring gives 27 / 2 = 13 and the bottom gives 27. In
  // the cut cases, the end ellipsis may split a word, the word ellipsis stops at a whole word, and
  // the path ellipsis gives up the middle to keep the file name.
  for (const Case& c :
       {Case{DT_SINGLELINE | DT_CENTER | DT_VCENTER, {0, 0, 100, 40}, word, (100 - w) / 2, 13},
        Case{DT_SINGLELINE | DT_RIGHT | DT_BOTTOM, {0, 0, 100, 40}, word, 100 - w, 27},
        Case{DT_SINGLELINE | DT_END_ELLIPSIS, {0, 0, 60, 20}, "Příliš žluťo...", 0, 0},
        Case{DT_SINGLELINE | DT_WORD_ELLIPSIS, {0, 0, 60, 20}, "Příliš...", 0, 0},
        Case{DT_SINGLELINE | DT_PATH_ELLIPSIS, {0, 0, 110, 20}, "C:\\...\\objednavka.txt", 0, 0}}) {
    // The input follows from the expectation: the aligned cases show the word uncut, the path flag
    // goes with the path, and what remains shortens the sentence.
    const std::string& text = c.shown == word                ? word
                              : (c.flags & DT_PATH_ELLIPSIS) ? path
                                                             : sentence;
    EXPECT_TRUE(SamePixels(Drawn(text, c.rect, c.flags), Lines({c.shown}, c.x, c.y))) << c.shown;
  }
}

TEST_F(TextDrawing, TabsExpandToStopsOfEightAverageCharacters) {
  TBitmap expected = Lines({"a"});
  // Stops are multiples of this width counted from the left of the text, not gaps added after each
  // piece, so "b" lands on the first stop and "c" on the second.
  const int stop = 8 * expected.GetCanvas().GetTextMetrics().tmAveCharWidth;
  expected.GetCanvas().TextOut(stop, 0, "b");
  expected.GetCanvas().TextOut(2 * stop, 0, "c");
  EXPECT_TRUE(SamePixels(
      Drawn("a\tb\tc", {0, 0, 200, 20}, DT_SINGLELINE | DT_EXPANDTABS | DT_NOCLIP), expected));
}

TEST_F(TextDrawing, TextOutFillsTheCellWithASolidBrushAndClips) {
  TBitmap b = Blank(60, 20);
  TCanvas& canvas = b.GetCanvas();
  // Blank left the brush clear. Setting a colour is expected to make it solid again, so that
  // TextOut fills behind the letters.
  canvas.GetBrush().SetColor(clYellow);
  canvas.TextOut(2, 3, "Ab");
  const int w = canvas.TextWidth("Ab");
  // TextOut leaves the pen at the right end of the text, still at its top.
  EXPECT_EQ(canvas.GetPenPos(), (TPoint{2 + w, 3}));
  auto cell = Picture(b, clWhite);
  // The dots must cover the cell exactly, letters and background alike: columns 2 to 2 + w - 1 and
  // the 13 rows 3 to 15.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x)
      EXPECT_EQ(cell[y][x] == '.', x >= 2 && x < 2 + w && y >= 3 && y < 16) << x << "," << y;
  // DrawText clips to its rectangle unless told not to.
  TBitmap clipped = Drawn("Nabídka", {0, 0, 10, 20}, DT_SINGLELINE);
  for (int y = 0; y < 20; ++y)
    for (int x = 10; x < 60; ++x) EXPECT_EQ(clipped.GetPixel(x, y), clWhite);
}

}  // namespace

namespace {

// Every letter of cp1250, as Unicode characters.
std::vector<char32_t> Cp1250Letters() {
  std::vector<char32_t> letters;
  for (int b = 0x20; b < 0x100; ++b) {
    const std::string ch(1, static_cast<char>(b));
    // A byte is a letter if its upper and lower case differ. 0xDF, the sharp s, has no capital in
    // cp1250 and would fail that test, so it is named.
    if (AnsiUpperCase(ch) != AnsiLowerCase(ch) || b == 0xDF)
      letters.push_back(static_cast<char32_t>(Cp1250ToUnicode(ch[0])));
  }
  return letters;
}

// Adds up the coverage of a glyph's pixels, a measure of its weight that lets bold be compared
// with regular.
long Ink(const TGlyphImage& g) {
  long sum = 0;
  for (std::uint8_t v : g.Coverage) sum += v;
  return sum;
}

// For every face the forms name, at the sizes they use, every cp1250 letter
// has a glyph, its bold form is heavier than the regular one, and bold text
// keeps the face's line metrics.
TEST(FontCoverage, EveryLetterOfEveryFaceIsDrawnAndBoldIsBold) {
  const std::vector<char32_t> letters = Cp1250Letters();
  // Guards the loops below, which would pass without checking anything if the list were empty.
  ASSERT_GT(letters.size(), 100u);
  for (const char* face : {"Tahoma", "MS Sans Serif", "Arial", "Courier New"})
    for (int size : {8, 9, 10, 12, 14}) {
      TFont regular, bold;
      for (TFont* f : {&regular, &bold}) {
        f->SetName(face);
        f->SetSize(size);
      }
      bold.SetStyle(fsBold);
      // Both references are used side by side below, so the second lookup must leave the first one
      // valid.
      TSizedFont& r = GetSizedFont(regular);
      TSizedFont& b = GetSizedFont(bold);
      EXPECT_EQ(b.Height, r.Height) << face << " " << size;
      EXPECT_EQ(b.Ascent, r.Ascent) << face << " " << size;
      // Letters that fail are gathered, so that one message names them together for a face and
      // size.
      std::string notBold;
      for (char32_t c : letters) {
        const long ir = Ink(r.Glyph(c)), ib = Ink(b.Glyph(c));
        EXPECT_GT(ir, 0) << face << " " << size << " U+" << std::hex << static_cast<unsigned>(c);
        EXPECT_GT(r.Advance(c), 0) << face << " " << size;
        if (ib <= ir) notBold += " U+" + IntToHex(static_cast<std::uint32_t>(c), 4);
      }
      EXPECT_EQ(notBold, "") << face << " " << size << ": bold no heavier than regular";
    }
  // At the small sizes of the forms the accented letters are smoothed in
  // grey, so that ring, caron and acute stay apart from the letter.
  for (int size : {8, 9}) {
    TFont small;
    small.SetName("Tahoma");
    small.SetSize(size);
    TSizedFont& f = GetSizedFont(small);
    for (char32_t c : {U'ů', U'ř', U'í', U'ě', U'č', U'ž', U'Ř', U'Ů'}) {
      const TGlyphImage& g = f.Glyph(c);
      // Only partial coverage counts as grey; 0 is an untouched pixel and 255 a full one.
      const long grey = std::count_if(g.Coverage.begin(), g.Coverage.end(),
                                      [](std::uint8_t v) { return v > 0 && v < 255; });
      EXPECT_GT(grey, 2) << size << " U+" << std::hex << static_cast<unsigned>(c);
    }
  }
  // The Czech letters of both styles as a reader sees them, kept as a build
  // artifact.
  TBitmap sample(420, 140, pf24bit);
  TCanvas& c = sample.GetCanvas();
  c.GetBrush().SetColor(clWhite);
  c.FillRect(Bounds(0, 0, 420, 140));
  int y = 4;
  for (int size : {8, 10, 12})
    for (TFontStyles style : {TFontStyles(0), TFontStyles(fsBold)}) {
      c.GetFont().SetName("Tahoma");
      c.GetFont().SetSize(size);
      c.GetFont().SetStyle(style);
      c.TextOut(4, y, "Příliš žluťoučký kůň úpěl ďábelské ódy ĚŠČŘŽ");
      // Each line moves on by its own height and a gap of 4, so the first, 13 high at y 4, puts
      // the second at 21.
      y += c.TextHeight("W") + 4;
    }
  // The folder has to exist before the picture is saved; one left from an earlier run is no error.
  std::filesystem::create_directories("artifacts");
  sample.SaveToFile("artifacts/tahoma_regular_and_bold.png");
}

}  // namespace
