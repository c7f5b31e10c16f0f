// Text on a canvas: single lines and the formatted text of DrawText.

#include <algorithm>
#include <cmath>

#include "platform/gui/canvas.h"
#include "platform/gui/canvas_surface.h"
#include "platform/gui/font_engine.h"
#include "platform/rtl/text.h"

namespace {

std::u32string ToUnicode(const std::string& text) {
  std::u32string out;
  out.reserve(text.size());
  for (char c : text) out.push_back(Cp1250ToUnicode(c));
  return out;
}

// Blends `color` over the pixel by `coverage` (0..255).
TColor Blend(TColor dst, TColor color, int coverage) {
  // Rounded to the nearest either way, so that full coverage gives the
  // colour itself.
  auto mix = [&](int d, int c) {
    // The 127 takes the sign of t because integer division cuts towards zero. From 200 to 50 at
    // full coverage t is -38250, and (-38250 - 127) / 255 is -150, which gives 50; adding 127
    // instead would give -149 and leave 51.
    const int t = (c - d) * coverage;
    return d + (t >= 0 ? t + 127 : t - 127) / 255;
  };
  return RGB(mix(GetRValue(dst), GetRValue(color)), mix(GetGValue(dst), GetGValue(color)),
             mix(GetBValue(dst), GetBValue(color)));
}

}  // namespace

int TCanvas::LineWidth(const std::u32string& text) {
  TSizedFont& font = GetSizedFont(state_.font);
  int width = 0;
  for (char32_t c : text) width += font.Advance(c) + state_.charExtra;
  return width;
}

// Draws one upright line with (x, y) as the top left device pixel of its cell. `underline` may be
// shorter than the text or empty. With `glyphs` false the letters and the font's own underline and
// strike-out are left out, but flagged characters still get their bars, which DrawText uses for
// DT_PREFIXONLY.
void TCanvas::TextLine(Surface& s, int x, int y, const std::u32string& text,
                       const std::vector<bool>& underline, bool glyphs) {
  TSizedFont& font = GetSizedFont(state_.font);
  const TColor color = ColorToRGB(state_.font.GetColor());
  const int width = LineWidth(text);
  // Only a solid brush gives text an opaque background.
  if (state_.brush.GetStyle() == bsSolid) {
    // The whole background goes down before the first letter; filled character by character, it
    // would wipe out ink that reaches into the next cell.
    const TColor back = ColorToRGB(state_.brush.GetColor());
    for (int row = y; row < y + font.Height; ++row)
      s.Span(row, x, x + width, [&](int x0, int x1) {
        for (int px = x0; px < x1; ++px) s.Put(px, row, back);
      });
  }
  auto bar = [&](int x0, int x1, int top, int thickness) {
    for (int row = top; row < top + thickness; ++row)
      s.Span(row, x0, x1, [&](int a, int b) {
        for (int px = a; px < b; ++px) s.Put(px, row, color);
      });
  };
  const int baseline = y + font.Ascent;
  int pen = x;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int advance = font.Advance(text[i]) + state_.charExtra;
    if (glyphs) {
      const TGlyphImage& g = font.Glyph(text[i]);
      for (int gy = 0; gy < g.Height; ++gy) {
        const int row = baseline - g.Top + gy;
        for (int gx = 0; gx < g.Width; ++gx) {
          int coverage = g.Coverage[static_cast<std::size_t>(gy) * g.Width + gx];
          // Ink may fall outside the character's cell and the bitmap, and Get and Put check no
          // bounds, so each pixel is tested first.
          int px = pen + g.Left + gx;
          if (coverage && s.Visible(px, row))
            s.Put(px, row, Blend(s.Get(px, row), color, coverage));
        }
      }
    }
    if (i < underline.size() && underline[i])
      bar(pen, pen + advance, baseline + font.UnderlinePosition, font.UnderlineThickness);
    pen += advance;
  }
  if (glyphs && (state_.font.GetStyle() & fsUnderline))
    bar(x, x + width, baseline + font.UnderlinePosition, font.UnderlineThickness);
  if (glyphs && (state_.font.GetStyle() & fsStrikeOut))
    bar(x, x + width, baseline - font.StrikeOutPosition, font.UnderlineThickness);
}

// Renders the line into a row-major mask of width * height bytes, 0 for no ink and 255 for full
// ink, and hands the two sizes back through the references. Clip and colour play no part yet, so
// the mask can be turned or outlined before it reaches the canvas. Ink outside the cell is cut
// off.
std::vector<std::uint8_t> TCanvas::LineCoverage(const std::u32string& text, int& width,
                                                 int& height) {
  TSizedFont& font = GetSizedFont(state_.font);
  width = std::max(0, LineWidth(text));
  height = font.Height;
  std::vector<std::uint8_t> cov(static_cast<std::size_t>(width) * height, 0);
  auto put = [&](int px, int row, int c) {
    if (px < 0 || row < 0 || px >= width || row >= height) return;
    std::uint8_t& v = cov[static_cast<std::size_t>(row) * width + px];
    // Where glyphs overlap, the stronger coverage wins; plain overwriting would let the empty
    // pixels of one glyph erase its neighbour.
    v = static_cast<std::uint8_t>(std::max<int>(v, c));
  };
  auto bar = [&](int x0, int x1, int top, int thickness) {
    for (int row = top; row < top + thickness; ++row)
      for (int px = x0; px < x1; ++px) put(px, row, 255);
  };
  int pen = 0;
  for (char32_t c : text) {
    const TGlyphImage& g = font.Glyph(c);
    for (int gy = 0; gy < g.Height; ++gy)
      for (int gx = 0; gx < g.Width; ++gx)
        put(pen + g.Left + gx, font.Ascent - g.Top + gy,
            g.Coverage[static_cast<std::size_t>(gy) * g.Width + gx]);
    pen += font.Advance(c) + state_.charExtra;
  }
  if (state_.font.GetStyle() & fsUnderline)
    bar(0, width, font.Ascent + font.UnderlinePosition, font.UnderlineThickness);
  if (state_.font.GetStyle() & fsStrikeOut)
    bar(0, width, font.Ascent - font.StrikeOutPosition, font.UnderlineThickness);
  return cov;
}

// Draws a mask turned counter-clockwise about `origin` by `tenths` tenths of a degree; ox and oy
// place its top left relative to that point before the turn. It walks the device pixels of the
// turned rectangle's bounding box and looks up the mask pixel under each, since going from mask to
// device could leave holes at slanted angles.
void TCanvas::CoverageOut(Surface& s, TPoint origin, const std::vector<std::uint8_t>& coverage,
                          int width, int height, int ox, int oy, int tenths, TColor color) {
  if (width <= 0 || height <= 0) return;
  tenths %= 3600;
  // The remainder keeps the sign, so -900 has to become 2700 to reach its exact case.
  if (tenths < 0) tenths += 3600;
  // Quarter turns exactly; other angles through the trigonometric functions.
  double c, n;
  switch (tenths) {
    case 0: c = 1, n = 0; break;
    case 900: c = 0, n = 1; break;
    case 1800: c = -1, n = 0; break;
    case 2700: c = 0, n = -1; break;
    default: {
      const double a = tenths * 3.14159265358979323846 / 1800.0;
      c = std::cos(a);
      n = std::sin(a);
    }
  }
  // A point (u, v) of the text's axes lies at origin + (u c + v n, v c - u n);
  // the image covers u in [ox, ox + width), v in [oy, oy + height).
  double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
  // A 10 by 4 mask without offset at 900 (c = 0, n = 1) has its corners at (0, 0), (0, -10), (4,
  // 0) and (4, -10), so the box spans x 0 to 4 and y -10 to 0.
  for (int corner = 0; corner < 4; ++corner) {
    const double u = ox + ((corner & 1) ? width : 0), v = oy + ((corner & 2) ? height : 0);
    const double dx = u * c + v * n, dy = v * c - u * n;
    minX = std::min(minX, dx), maxX = std::max(maxX, dx);
    minY = std::min(minY, dy), maxY = std::max(maxY, dy);
  }
  const int x0 = origin.X + static_cast<int>(std::floor(minX)),
            x1 = origin.X + static_cast<int>(std::ceil(maxX));
  const int y0 = origin.Y + static_cast<int>(std::floor(minY)),
            y1 = origin.Y + static_cast<int>(std::ceil(maxY));
  for (int py = y0; py < y1; ++py)
    s.Span(py, x0, x1, [&](int a, int b) {
      for (int px = a; px < b; ++px) {
        // The pixel's centre taken back into the text's axes.
        const double dx = px + 0.5 - origin.X, dy = py + 0.5 - origin.Y;
        // The inverse of the turn above. In the 900 example, the pixel at (0, -1) from the origin
        // has its centre at (0.5, -0.5), which gives u = 0 and v = 0. A plain cast instead of
        // floor would take -0.5 to 0 and add a stray edge.
        const int u = static_cast<int>(std::floor(dx * c - dy * n)) - ox;
        const int v = static_cast<int>(std::floor(dx * n + dy * c)) - oy;
        if (u < 0 || v < 0 || u >= width || v >= height) continue;
        const int k = coverage[static_cast<std::size_t>(v) * width + u];
        if (k && s.Visible(px, py)) s.Put(px, py, Blend(s.Get(px, py), color, k));
      }
    });
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
  Surface s(bitmap_, state_.clip);
  std::u32string u = ToUnicode(text);
  TPoint d = ToDevice(x, y);
  const int tenths = state_.font.GetOrientation() % 3600;
  const int width = LineWidth(u);
  if (tenths == 0) {
    TextLine(s, d.X, d.Y, u, {}, true);
    state_.penPos = {x + width, y};
    return;
  }
  int w = 0, h = 0;
  std::vector<std::uint8_t> cov = LineCoverage(u, w, h);
  if (state_.brush.GetStyle() == bsSolid) {
    // A fully covered mask of the same size, turned the same way, is the background; it has to go
    // down before the letters.
    std::vector<std::uint8_t> cell(cov.size(), 255);
    CoverageOut(s, d, cell, w, h, 0, 0, tenths, ColorToRGB(state_.brush.GetColor()));
  }
  CoverageOut(s, d, cov, w, h, 0, 0, tenths, ColorToRGB(state_.font.GetColor()));
  const double a = tenths * 3.14159265358979323846 / 1800.0;
  // The pen follows the direction of the text, with y growing downwards: a width of 40 at 900
  // leaves it at (x, y - 40).
  state_.penPos = {x + static_cast<int>(std::lround(width * std::cos(a))),
                   y - static_cast<int>(std::lround(width * std::sin(a)))};
}

void TCanvas::TextOutline(int x, int y, const std::string& text, int width) {
  width = std::max(1, width);
  int w = 0, h = 0;
  std::vector<std::uint8_t> cov = LineCoverage(ToUnicode(text), w, h);
  // The stroke: within `out` pixels of a letter pixel, and not with every
  // pixel within `in` pixels a letter pixel (round neighbourhoods).
  const int out = width / 2, in = (width + 1) / 2, pad = out;
  // `out` and `in` add up to the width: 3 gives one pixel outside the letter and two inside, 1
  // only the letter's own edge pixels. The padding makes room for the outer part.
  const int W = w + 2 * pad, H = h + 2 * pad;
  auto letter = [&](int px, int py) {  // in padded coordinates
    // Coverage from 128 up counts as letter. Points outside the mask do not, so ink touching the
    // cell's border is stroked there too.
    const int u = px - pad, v = py - pad;
    return u >= 0 && v >= 0 && u < w && v < h && cov[static_cast<std::size_t>(v) * w + u] >= 128;
  };
  auto any = [&](int px, int py, int r, bool want) {
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx)
        if (dx * dx + dy * dy <= r * r && letter(px + dx, py + dy) == want) return true;
    return false;
  };
  std::vector<std::uint8_t> ring(static_cast<std::size_t>(std::max(0, W)) * std::max(0, H), 0);
  for (int py = 0; py < H; ++py)
    for (int px = 0; px < W; ++px)
      if (any(px, py, out, true) && any(px, py, in, false))
        ring[static_cast<std::size_t>(py) * W + px] = 255;
  Surface s(bitmap_, state_.clip);
  // The offset of -pad undoes the padding before the turn, so the letters stand where TextOut
  // would put them at any angle.
  CoverageOut(s, ToDevice(x, y), ring, W, H, -pad, -pad, state_.font.GetOrientation(),
              ColorToRGB(state_.font.GetColor()));
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const std::string& text) {
  SaveDC();
  IntersectClipRect(rect);
  {
    // The surface keeps a pointer to the clip region, so it is made after IntersectClipRect and
    // ends with this block, before RestoreDC replaces the state.
    Surface s(bitmap_, state_.clip);
    BrushRect(s, OffsetRect(rect, state_.origin.X, state_.origin.Y));
    TPoint d = ToDevice(x, y);
    TextLine(s, d.X, d.Y, ToUnicode(text), {}, true);
  }
  RestoreDC(-1);
}

int TCanvas::TextWidth(const std::string& text) { return LineWidth(ToUnicode(text)); }

int TCanvas::TextHeight(const std::string&) { return GetSizedFont(state_.font).Height; }

TSize TCanvas::TextExtent(const std::string& text) { return {TextWidth(text), TextHeight(text)}; }

TTextMetric TCanvas::GetTextMetrics() {
  TSizedFont& f = GetSizedFont(state_.font);
  return {f.Height,          f.Ascent,       f.Descent,      f.InternalLeading,
          f.ExternalLeading, f.AveCharWidth, f.MaxCharWidth, f.TrueType ? TMPF_TRUETYPE : 0};
}

namespace {

// A line of DrawText: characters with their prefix-underline flags.
struct Line {
  std::u32string text;
  std::vector<bool> underline;
};

// Removes the "&" prefixes: "&x" underlines x, "&&" is one "&", a final
// "&" is dropped.
Line StripPrefixes(const std::u32string& text, bool prefixes) {
  Line line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool mark = false;
    if (prefixes && text[i] == U'&') {
      // Moves on to the marked character: "Save &As" becomes "Save As" with the flag at index 5.
      if (++i >= text.size()) break;
      mark = text[i] != U'&';
    }
    line.text.push_back(text[i]);
    line.underline.push_back(mark);
  }
  return line;
}

Line Slice(const Line& line, std::size_t from, std::size_t to) {
  return {line.text.substr(from, to - from),
          std::vector<bool>(line.underline.begin() + from, line.underline.begin() + to)};
}

}  // namespace

// The steps run in a fixed order: paragraphs, prefixes, word breaks, ellipses, then measuring or
// drawing. DT_CALCRECT therefore measures the lines as already broken and shortened for the given
// width.
int TCanvas::DrawText(const std::string& text, TRect& rect, unsigned flags) {
  int tabChars = 8;
  if (flags & DT_TABSTOP) {
    tabChars = static_cast<int>((flags >> 8) & 0xFF);
    // Bits 8 to 15 hold the tab count here (0x0400 means 4 characters), so they are cleared before
    // the tests below can take them for options.
    flags &= ~0xFF00u;
  }
  TSizedFont& font = GetSizedFont(state_.font);
  const int lineHeight = font.Height + ((flags & DT_EXTERNALLEADING) ? font.ExternalLeading : 0);
  const int width = rect.Width();
  const bool singleLine = flags & DT_SINGLELINE;
  if (text.empty()) {
    // Nothing to draw; a single line still measures one line high.
    if (flags & DT_CALCRECT) {
      rect.Right = rect.Left;
      rect.Bottom = rect.Top + (singleLine ? lineHeight : 0);
    }
    return 0;
  }
  const bool prefixes = !(flags & DT_NOPREFIX);

  // Tabs: to the next stop of tabChars average characters, or a space.
  std::u32string source = ToUnicode(text);
  auto widthOf = [&](const std::u32string& s) {
    int w = 0;
    for (char32_t c : s) {
      if (c == U'\t' && (flags & DT_EXPANDTABS)) {
        int stop = std::max(1, tabChars * font.AveCharWidth);
        // With stops every 48 pixels, text ending at 50 moves on to 96, and so does text ending
        // exactly at 48. Stops count from the start of the string passed in, so a tab's position
        // is right only when the line is measured from its beginning.
        w = (w / stop + 1) * stop;
      } else {
        w += font.Advance(c == U'\t' ? U' ' : c) + state_.charExtra;
      }
    }
    return w;
  };

  // Paragraphs at line ends (none for a single line, where CR and LF are
  // left out).
  std::vector<std::u32string> paragraphs(1);
  for (std::size_t i = 0; i < source.size(); ++i) {
    char32_t c = source[i];
    if (c == U'\r' || c == U'\n') {
      if (singleLine) continue;
      // CR LF ends one paragraph, not two. A line end at the very end of the text leaves an empty
      // last paragraph, which still counts as a line.
      if (c == U'\r' && i + 1 < source.size() && source[i + 1] == U'\n') ++i;
      paragraphs.emplace_back();
      continue;
    }
    paragraphs.back().push_back(c);
  }

  std::vector<Line> lines;
  for (const auto& paragraph : paragraphs) {
    Line all = StripPrefixes(paragraph, prefixes);
    if (!(flags & DT_WORDBREAK) || singleLine) {
      lines.push_back(all);
      continue;
    }
    // Greedy breaking at blanks; blanks at a break are dropped. A word
    // wider than the rectangle keeps a line of its own, broken by
    // characters only in edit-control mode.
    const std::size_t n = all.text.size();
    auto wordEnd = [&](std::size_t p) {
      while (p < n && all.text[p] == U' ') ++p;
      while (p < n && all.text[p] != U' ') ++p;
      return p;
    };
    auto fits = [&](std::size_t from, std::size_t to) {
      return widthOf(all.text.substr(from, to - from)) <= width;
    };
    std::size_t start = 0;
    do {
      // The first word is taken without a fit test, so a word that is too wide still moves the
      // loop on. If "one two" fits and "one two three" does not, `end` goes from 3 to 7 and stops;
      // the line is [0, 7) and the next starts at 8.
      std::size_t end = wordEnd(start);
      while (end < n) {
        std::size_t next = wordEnd(end);
        if (!fits(start, next)) break;
        end = next;
      }
      if ((flags & DT_EDITCONTROL) && !fits(start, end)) {
        // At least one character is taken, or a rectangle narrower than a letter would hold the
        // loop in place.
        std::size_t fit = start + 1;
        while (fit < end && fits(start, fit + 1)) ++fit;
        end = fit;
      }
      std::size_t trimmed = end;
      while (trimmed > start && all.text[trimmed - 1] == U' ') --trimmed;
      lines.push_back(Slice(all, start, trimmed));
      start = end;
      while (start < n && all.text[start] == U' ') ++start;
    } while (start < n);
  }

  // Ellipses for lines that do not fit: the end of the line, or with a
  // path the middle (the part from the last "\" or "/" is kept, and
  // shortened at its end only when it cannot fit whole).
  if (flags & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) {
    auto joined = [](const Line& head, const Line& tail) {
      Line l = head;
      l.text += U"...";
      l.underline.resize(l.text.size(), false);
      l.text += tail.text;
      l.underline.insert(l.underline.end(), tail.underline.begin(), tail.underline.end());
      return l;
    };
    // The longest start of `line` before `tailFrom` that fits with "..."
    // and the tail; 0 when none does.
    auto fitting = [&](const Line& line, std::size_t tailFrom) {
      const Line tail = Slice(line, tailFrom, line.text.size());
      std::size_t keep = tailFrom;
      while (keep > 0 && widthOf(joined(Slice(line, 0, keep), tail).text) > width) --keep;
      if ((flags & DT_WORD_ELLIPSIS) && keep < tailFrom) {
        // Cuts back to the last blank: a `keep` of 12 in "alpha beta gamma" becomes 10 and gives
        // "alpha beta...". Without a blank the cut stays inside the word.
        std::size_t blank = line.text.substr(0, keep).find_last_of(U' ');
        if (blank != std::u32string::npos) keep = blank;
      }
      return joined(Slice(line, 0, keep), tail);
    };
    for (Line& line : lines) {
      if (widthOf(line.text) <= width) continue;
      std::size_t sep = line.text.find_last_of(U"\\/");
      if ((flags & DT_PATH_ELLIPSIS) && sep != std::u32string::npos) {
        Line shortened = fitting(line, sep);
        // Even with nothing kept before the dots the tail may be too wide; then the front is
        // dropped and the tail is shortened at its end below.
        if (widthOf(shortened.text) <= width) {
          line = shortened;
          continue;
        }
        line = Slice(line, sep, line.text.size());
      }
      line = fitting(line, line.text.size());
    }
  }

  int textWidth = 0;
  for (const Line& line : lines) textWidth = std::max(textWidth, widthOf(line.text));
  const int textHeight = lineHeight * static_cast<int>(lines.size());
  if (flags & DT_CALCRECT) {
    rect.Right = rect.Left + textWidth;
    rect.Bottom = rect.Top + textHeight;
    return textHeight;
  }

  int y = rect.Top;
  // Only a single line is placed vertically. One 16 high in a rectangle 30 high starts 7 below the
  // top; one taller than the rectangle and centred starts above it.
  if (singleLine && (flags & DT_VCENTER))
    y = rect.Top + (rect.Height() - textHeight) / 2;
  else if (singleLine && (flags & DT_BOTTOM))
    y = rect.Bottom - textHeight;

  SaveDC();
  if (!(flags & DT_NOCLIP)) IntersectClipRect(rect);
  {
    Surface s(bitmap_, state_.clip);
    const bool glyphs = !(flags & DT_PREFIXONLY);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      Line line = lines[i];
      if (flags & DT_HIDEPREFIX) line.underline.assign(line.text.size(), false);
      const int lw = widthOf(line.text);
      int x = rect.Left;
      if (flags & DT_CENTER)
        x = rect.Left + (width - lw) / 2;
      else if (flags & DT_RIGHT)
        x = rect.Right - lw;
      const TPoint d = ToDevice(x, y + lineHeight * static_cast<int>(i));
      // The parts between tabs, each where the text before it ends.
      std::size_t from = 0;
      // "ab", a tab and "cd" give the parts [0, 2) and [3, 5), the second drawn at the width of
      // the first three characters. The tab itself never reaches TextLine. The last part ends at
      // the line's length, which puts `from` one past it and ends the loop.
      while (from <= line.text.size()) {
        std::size_t to = std::min(line.text.find(U'\t', from), line.text.size());
        if (to > from) {
          Line part = Slice(line, from, to);
          TextLine(s, d.X + widthOf(line.text.substr(0, from)), d.Y, part.text, part.underline,
                   glyphs);
        }
        from = to + 1;
      }
    }
  }
  RestoreDC(-1);
  // Measured from the rectangle's top to the bottom of the text: 7 + 16 = 23 for the centred line
  // above.
  if (singleLine && (flags & (DT_VCENTER | DT_BOTTOM))) return y - rect.Top + textHeight;
  return textHeight;
}
