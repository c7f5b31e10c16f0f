// Text on a canvas: single lines and the formatted text of DrawText.

#include <algorithm>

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
  auto mix = [&](int d, int c) { return d + ((c - d) * coverage + 127) / 255; };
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

void TCanvas::TextLine(Surface& s, int x, int y, const std::u32string& text,
                       const std::vector<bool>& underline, bool glyphs) {
  TSizedFont& font = GetSizedFont(state_.font);
  const TColor color = ColorToRGB(state_.font.GetColor());
  const int width = LineWidth(text);
  // Only a solid brush gives text an opaque background.
  if (state_.brush.GetStyle() == bsSolid) {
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

void TCanvas::TextOut(int x, int y, const std::string& text) {
  Surface s(bitmap_, state_.clip);
  std::u32string u = ToUnicode(text);
  TPoint d = ToDevice(x, y);
  TextLine(s, d.X, d.Y, u, {}, true);
  state_.penPos = {x + LineWidth(u), y};
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const std::string& text) {
  SaveDC();
  IntersectClipRect(rect);
  {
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
  return {f.Height,          f.Ascent,       f.Descent,     f.InternalLeading,
          f.ExternalLeading, f.AveCharWidth, f.MaxCharWidth};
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

int TCanvas::DrawText(const std::string& text, TRect& rect, unsigned flags) {
  int tabChars = 8;
  if (flags & DT_TABSTOP) {
    tabChars = static_cast<int>((flags >> 8) & 0xFF);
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
      std::size_t end = wordEnd(start);
      while (end < n) {
        std::size_t next = wordEnd(end);
        if (!fits(start, next)) break;
        end = next;
      }
      if ((flags & DT_EDITCONTROL) && !fits(start, end)) {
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
  if (singleLine && (flags & (DT_VCENTER | DT_BOTTOM))) return y - rect.Top + textHeight;
  return textHeight;
}
