#include "tests/app/guard/drawn_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <map>

#include "platform/gui/colors.h"
#include "platform/gui/font.h"
#include "platform/gui/font_engine.h"

bool ReadPpmPicture(const std::string& Bytes, TWindowPicture& Picture) {
  if (Bytes.compare(0, 2, "P6") != 0) return false;
  std::size_t at = 2;
  // The header's numbers, blanks and comments between them.
  auto number = [&]() {
    while (at < Bytes.size()) {
      if (Bytes[at] == '#')
        while (at < Bytes.size() && Bytes[at] != '\n') ++at;
      else if (std::isspace(static_cast<unsigned char>(Bytes[at])))
        ++at;
      else
        break;
    }
    int value = -1;
    for (; at < Bytes.size() && std::isdigit(static_cast<unsigned char>(Bytes[at])); ++at) {
      value = std::max(value, 0) * 10 + (Bytes[at] - '0');
      if (value > 100000) return -1;
    }
    return value;
  };
  const int width = number(), height = number(), maximum = number();
  if (width <= 0 || height <= 0 || (maximum != 255 && maximum != 65535) || at >= Bytes.size())
    return false;
  ++at;  // the single blank that ends the header
  // Two bytes a sample (most significant first) above 255: their high byte.
  const std::size_t bytes = maximum == 255 ? 1 : 2;
  const std::size_t samples = static_cast<std::size_t>(width) * height * 3;
  if (Bytes.size() - at < samples * bytes) return false;
  Picture.Width = width;
  Picture.Height = height;
  Picture.Rgb.resize(samples);
  for (std::size_t i = 0; i < samples; ++i)
    Picture.Rgb[i] = static_cast<std::uint8_t>(Bytes[at + i * bytes]);
  return true;
}

namespace {

using TRgb = std::array<int, 3>;
// How far a pixel may be from the colour the glyphs give it (the blend of
// a smoothed edge rounds).
constexpr int kTolerance = 40;
// A line longer than this is not a label's.
constexpr std::size_t kLongest = 40;

// Reads a line inside the box: a search, character by character from the
// first column with ink, for a row of glyphs on one baseline that explains
// the columns it covers, accepted only when it explains the whole box.
class TLineReader {
 public:
  TLineReader(const TWindowPicture& Picture, int Left, int Top, int Width, int Height,
              TSizedFont& Font, TRgb Ink, const std::string& Alphabet)
      : picture_(Picture),
        left_(Left),
        top_(Top),
        width_(Width),
        height_(Height),
        font_(Font),
        ink_(Ink),
        alphabet_(Alphabet) {
    // The background: the colour most pixels of the box have.
    std::map<TRgb, int> counts;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) ++counts[Pixel(x, y)];
    int most = 0;
    for (const auto& [colour, count] : counts)
      if (count > most) most = count, back_ = colour;
    for (int x = 0; x < width_; ++x)
      for (int y = 0; y < height_; ++y)
        if (!Matches(x, y, 0)) {
          firstInk_ = firstInk_ < 0 ? x : firstInk_;
          lastInk_ = x;
        }
  }

  std::string Read() {
    if (firstInk_ < 0) return "";
    // The first character's pen: where each glyph would put its first
    // column of ink on the first column with ink.
    std::vector<int> pens;
    for (char c : alphabet_) {
      const TGlyphImage& g = font_.Glyph(static_cast<unsigned char>(c));
      for (int gx = 0; gx < g.Width; ++gx)
        if (ColumnInked(g, gx)) {
          pens.push_back(firstInk_ - g.Left - gx);
          break;
        }
    }
    std::sort(pens.begin(), pens.end());
    pens.erase(std::unique(pens.begin(), pens.end()), pens.end());
    for (int baseline = 0; baseline < height_ + font_.Descent; ++baseline)
      for (int pen : pens) {
        std::string text;
        if (Search(std::vector<int>(static_cast<std::size_t>(width_) * height_, 0), pen, baseline,
                   text))
          return text;
      }
    return "";
  }

 private:
  bool Search(const std::vector<int>& Coverage, int Pen, int Baseline, std::string& Text) {
    if (Pen > lastInk_) return !Text.empty() && ColumnsMatch(Coverage, 0, width_);
    if (Text.size() >= kLongest) return false;
    for (char c : alphabet_) {
      if (c == ' ' && Text.empty()) continue;
      const int advance = font_.Advance(static_cast<unsigned char>(c));
      if (advance <= 0) continue;
      std::vector<int> next = Coverage;
      if (!Place(next, c, Pen, Baseline)) continue;
      if (!ColumnsMatch(next, std::max(Pen, 0), std::min(Pen + advance, width_))) continue;
      Text.push_back(c);
      if (Search(next, Pen + advance, Baseline, Text)) return true;
      Text.pop_back();
    }
    return false;
  }
  // The glyph of `C` drawn into `Coverage` as the canvas draws it; false
  // when some of its ink falls outside the box.
  bool Place(std::vector<int>& Coverage, char C, int Pen, int Baseline) {
    const TGlyphImage& g = font_.Glyph(static_cast<unsigned char>(C));
    for (int gy = 0; gy < g.Height; ++gy)
      for (int gx = 0; gx < g.Width; ++gx) {
        const int c = g.Coverage[static_cast<std::size_t>(gy) * g.Width + gx];
        if (!c) continue;
        const int x = Pen + g.Left + gx, y = Baseline - g.Top + gy;
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
        int& v = Coverage[static_cast<std::size_t>(y) * width_ + x];
        v = std::max(v, c);
      }
    return true;
  }
  static bool ColumnInked(const TGlyphImage& G, int X) {
    for (int gy = 0; gy < G.Height; ++gy)
      if (G.Coverage[static_cast<std::size_t>(gy) * G.Width + X]) return true;
    return false;
  }
  bool ColumnsMatch(const std::vector<int>& Coverage, int From, int To) const {
    for (int x = From; x < To; ++x)
      for (int y = 0; y < height_; ++y)
        if (!Matches(x, y, Coverage[static_cast<std::size_t>(y) * width_ + x])) return false;
    return true;
  }
  // Whether the pixel is the background blended with the ink by `Coverage`.
  bool Matches(int X, int Y, int Coverage) const {
    const TRgb p = Pixel(X, Y);
    for (int i = 0; i < 3; ++i) {
      const int expected = back_[i] + (ink_[i] - back_[i]) * Coverage / 255;
      if (std::abs(p[i] - expected) > kTolerance) return false;
    }
    return true;
  }
  TRgb Pixel(int X, int Y) const {
    const int x = left_ + X, y = top_ + Y;
    if (x < 0 || y < 0 || x >= picture_.Width || y >= picture_.Height) return {-999, -999, -999};
    const std::size_t at = (static_cast<std::size_t>(y) * picture_.Width + x) * 3;
    return {picture_.Rgb[at], picture_.Rgb[at + 1], picture_.Rgb[at + 2]};
  }

  const TWindowPicture& picture_;
  int left_, top_, width_, height_;
  TSizedFont& font_;
  TRgb ink_, back_{};
  const std::string& alphabet_;
  int firstInk_ = -1, lastInk_ = -1;
};

}  // namespace

std::string ReadDrawnText(const TWindowPicture& Picture, int Left, int Top, int Width, int Height,
                          const TFont& Font, const std::string& Alphabet) {
  if (Width <= 0 || Height <= 0) return "";
  const TColor ink = ColorToRGB(Font.GetColor());
  TLineReader reader(Picture, Left, Top, Width, Height, GetSizedFont(Font),
                     {GetRValue(ink), GetGValue(ink), GetBValue(ink)}, Alphabet);
  return reader.Read();
}
