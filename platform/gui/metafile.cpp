/*
 * Records drawing calls as a list of small structs in logical units and replays them later on a
 * canvas. The recording methods append to the target's list, skipping an unchanged pen, brush or
 * font and text or pictures with nothing to draw. Play walks the list in order and passes each
 * record to a Player, which maps it to device pixels and draws with the canvas's own tools. Since
 * unchanged state is not recorded again, a shape depends on the state records before it, and a
 * Player operation that alters a tool for its own use must put it back.
 */
#include "platform/gui/metafile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <variant>

#include "platform/gui/bitmap.h"
#include "platform/gui/canvas.h"

namespace {

struct PenRecord {
  TColor color;
  int width;
  TPenStyle style;
};
struct BrushRecord {
  TColor color;
  TBrushStyle style;
};
struct FontRecord {
  TFont font;
};
struct FillRecord {
  TRect rect;
};
enum class ShapeKind { Rectangle, RoundRect, Ellipse };
struct ShapeRecord {
  ShapeKind kind;
  TRect rect;
  int cornerWidth, cornerHeight;
};
struct LineRecord {
  TPoint a, b;
};
struct TextRecord {
  TPoint at;
  unsigned align;
  std::string text;
  bool clipped;
  TRect clip;
  int width;  // as laid out; 0: not given
};
// Shares ownership of the picture, so it stays alive as long as a recording or a copy of one
// refers to it.
struct PictureRecord {
  TRect rect;
  std::shared_ptr<const TGraphic> graphic;
};

int Round(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

// A struct around the variant lets the header declare the type without showing the record kinds. A
// new kind needs an alternative here and a matching operator() in Player, or std::visit does not
// compile.
struct TMetafile::Record {
  std::variant<PenRecord, BrushRecord, FontRecord, FillRecord, ShapeRecord, LineRecord, TextRecord,
               PictureRecord>
      op;
};

// Defaulted here rather than in the header because copying and destroying the vector needs the
// complete Record.
TMetafile::TMetafile() = default;
TMetafile::TMetafile(const TMetafile& other) = default;
TMetafile& TMetafile::operator=(const TMetafile& other) = default;
TMetafile::~TMetafile() = default;

std::size_t TMetafile::RecordCount() const { return records_.size(); }

void TMetafile::Clear() { records_.clear(); }

// Multiplies as double, so a large extent cannot overflow int. With 2540 units per inch, an extent
// of 21000 at 96 pixels per inch is 793.7, which gives 794. The setter keeps the divisor at 1 or
// more.
TSize TMetafile::SizeAt(int pixelsPerInch) const {
  return {Round(static_cast<double>(extent_.cx) * pixelsPerInch / unitsPerInch_),
          Round(static_cast<double>(extent_.cy) * pixelsPerInch / unitsPerInch_)};
}

int TMetafile::GetWidth() const { return SizeAt(ScreenPixelsPerInch).cx; }
int TMetafile::GetHeight() const { return SizeAt(ScreenPixelsPerInch).cy; }

void TMetafile::Draw(TCanvas& canvas, const TRect& rect) const {
  Play(canvas, TCanvasMapping::Stretch(extent_, rect));
}

void TMetafile::LoadFromFile(const std::string&) {
  throw EInvalidGraphicOperation("A recorded picture cannot be read from a file");
}

void TMetafile::SaveToFile(const std::string&) const {
  throw EInvalidGraphicOperation("A recorded picture cannot be written to a file");
}

namespace {

// Plays records onto a canvas; keeps the recorded pen width, which is
// scaled per operation.
class Player {
 public:
  Player(TCanvas& canvas, const TCanvasMapping& m) : c_(canvas), m_(m) {
    // Shapes played before any brush record stay unfilled instead of taking the caller's brush.
    c_.GetBrush().SetStyle(bsClear);
    c_.GetPen().SetColor(clBlack);
  }

  void operator()(const PenRecord& r) {
    TPen& pen = c_.GetPen();
    pen.SetColor(r.color);
    pen.SetStyle(r.style);
    // The caller may have left another drawing mode on the canvas, and the recording holds none.
    pen.SetMode(pmCopy);
    penWidth_ = r.width;
    pen.SetWidth(PenPixels());
  }
  void operator()(const BrushRecord& r) {
    TBrush& brush = c_.GetBrush();
    brush.SetColor(r.color);
    brush.SetStyle(r.style);
  }
  void operator()(const FontRecord& r) {
    TFont font = r.font;
    const int h = r.font.GetHeight();
    // Scales the size without its sign and puts the sign back below, since a negative height
    // measures the characters and a positive one the cell. At 600 pixels per inch and 2540 units,
    // -423 becomes -100. A tiny font stops at one pixel, because a height of 0 would ask for a
    // default size.
    const int pixels = std::max(1, Round(std::abs(h) * m_.ScaleY()));
    font.SetHeight(h < 0 ? -pixels : pixels);
    c_.SetFont(font);
  }
  void operator()(const FillRecord& r) { c_.FillRect(m_.Rect(r.rect)); }
  void operator()(const ShapeRecord& r) {
    const TRect d = m_.Rect(r.rect);
    // A wide solid pen stays inside the shape's rectangle.
    TPen& pen = c_.GetPen();
    const TPenStyle style = pen.GetStyle();
    // Changed for this shape only; the recorded style is set again at the end, as later lines and
    // shapes rely on it.
    if (style == psSolid) pen.SetStyle(psInsideFrame);
    switch (r.kind) {
      case ShapeKind::Rectangle:
        c_.Rectangle(d);
        break;
      case ShapeKind::RoundRect:
        c_.RoundRect(d.Left, d.Top, d.Right, d.Bottom, m_.Width(r.cornerWidth),
                     m_.Height(r.cornerHeight));
        break;
      case ShapeKind::Ellipse:
        c_.Ellipse(d);
        break;
    }
    pen.SetStyle(style);
  }
  void operator()(const LineRecord& r) {
    const TPen& pen = c_.GetPen();
    // The bars below are painted with the brush, so an invisible pen has to be caught here.
    if (pen.GetStyle() == psClear) return;
    const TPoint a = m_.Point(r.a), b = m_.Point(r.b);
    const int w = PenPixels();
    // A dashed or dotted pen one pixel wide goes on to LineTo, which keeps its pattern; a wider
    // one is drawn as a solid bar when horizontal or vertical.
    if ((a.X == b.X || a.Y == b.Y) && (w > 1 || pen.GetStyle() == psSolid)) {
      // Bars of the pen's width, exact at every scale.
      TBrush saved = c_.GetBrush();
      c_.GetBrush().SetColor(pen.GetColor());
      c_.GetBrush().SetStyle(bsSolid);
      // A 3-pixel bar at y = 10 covers rows 9 to 11; a 4-pixel one covers rows 8 to 11, the extra
      // row falling before the line.
      const int lo = w / 2;
      // Orders the ends and makes the span at least one pixel long, so a short line that scales to
      // a single point still shows: 5 and 5 give 5 to 6.
      auto span = [](int p, int q) {
        return std::pair{std::min(p, q), std::max(std::max(p, q), std::min(p, q) + 1)};
      };
      if (a.Y == b.Y) {
        auto [x0, x1] = span(a.X, b.X);
        c_.FillRect({x0, a.Y - lo, x1, a.Y - lo + w});
      } else {
        auto [y0, y1] = span(a.Y, b.Y);
        c_.FillRect({a.X - lo, y0, a.X - lo + w, y1});
      }
      c_.SetBrush(saved);
      return;
    }
    c_.MoveTo(a.X, a.Y);
    c_.LineTo(b.X, b.Y);
  }
  void operator()(const TextRecord& r) {
    TBrush saved = c_.GetBrush();
    c_.GetBrush().SetStyle(bsClear);
    int textWidth = c_.TextWidth(r.text);
    bool shrunk = false;
    TFont recorded;
    int lower = 0;  // a smaller font keeps the line's baseline
    if (r.width > 0) {
      // Glyphs hinted at a low resolution come out wider than the layout
      // measured them: the line takes a smaller font until it fits the
      // width it was laid out for (a font of one pixel at the least).
      const int room = std::max(1, m_.Width(r.width));
      if (textWidth > room) {
        recorded = c_.GetFont();
        const int ascent = c_.GetTextMetrics().tmAscent;
        // Takes one pixel off the height per step, keeping its sign, and measures again. It ends
        // when the text fits, at a height of one pixel, or after 64 steps even if the text is
        // still too wide.
        for (int step = 0; step < 64 && textWidth > room; ++step) {
          TFont smaller = c_.GetFont();
          const int h = smaller.GetHeight();
          if (std::abs(h) <= 1) break;
          smaller.SetHeight(h < 0 ? h + 1 : h - 1);
          c_.SetFont(smaller);
          textWidth = c_.TextWidth(r.text);
          shrunk = true;
        }
        // Text is placed by its cell top, so a smaller ascent would lift the baseline: if it drops
        // from 12 to 10, the line moves down by 2.
        lower = ascent - c_.GetTextMetrics().tmAscent;
      }
    }
    int x = m_.X(r.at.X);
    // Uses the width after any shrinking, so the recorded end or middle holds: with x = 200 and 57
    // pixels of text, right-aligned starts at 143 and centred at 172. The alignment is compared as
    // a whole value, not as bits, and other values start at x.
    if (r.align == TA_RIGHT)
      x -= textWidth;
    else if (r.align == TA_CENTER)
      x -= textWidth / 2;
    const int y = m_.Y(r.at.Y) + lower;
    if (r.clipped) {
      // A nested save keeps the clip to this one line; without the restore it would also cut off
      // later records.
      c_.SaveDC();
      c_.IntersectClipRect(m_.Rect(r.clip));
      c_.TextOut(x, y, r.text);
      c_.RestoreDC(-1);
    } else {
      c_.TextOut(x, y, r.text);
    }
    if (shrunk) c_.SetFont(recorded);
    c_.SetBrush(saved);
  }
  void operator()(const PictureRecord& r) {
    const TRect d = m_.Rect(r.rect);
    if (!r.graphic || d.IsEmpty()) return;
    // Averaging keeps a picture readable when it is made smaller.
    const bool smaller = d.Width() < r.graphic->GetWidth() || d.Height() < r.graphic->GetHeight();
    const int old = c_.SetStretchBltMode(smaller ? HALFTONE : COLORONCOLOR);
    c_.StretchDraw(d, *r.graphic);
    c_.SetStretchBltMode(old);
  }

 private:
  // A pen has one width, so the two scales are averaged when the picture is stretched unevenly. A
  // width of 50 at a scale of 0.0378 both ways is 1.89, drawn as 2 pixels; 0 or less gives 1.
  int PenPixels() const {
    if (penWidth_ <= 0) return 1;
    return std::max(1, Round(penWidth_ * (m_.ScaleX() + m_.ScaleY()) / 2));
  }

  TCanvas& c_;
  const TCanvasMapping& m_;
  // In logical units as recorded, not in pixels.
  int penWidth_ = 0;
};

}  // namespace

// The save and restore bracket the playback, so the tool changes made by the records do not reach
// the caller. RestoreDC(-1) undoes the latest save, and an exception is passed on after it.
void TMetafile::Play(TCanvas& canvas, const TCanvasMapping& mapping) const {
  canvas.SaveDC();
  try {
    Player player(canvas, mapping);
    for (const Record& r : records_) std::visit(player, r.op);
  } catch (...) {
    canvas.RestoreDC(-1);
    throw;
  }
  canvas.RestoreDC(-1);
}

// --- Recording ------------------------------------------------------------------

struct TMetafileCanvas::Current {
  bool hasPen = false, hasBrush = false, hasFont = false;
  PenRecord pen{};
  BrushRecord brush{};
  TFont font;
};

// Keeps a reference to the target, which must outlive this object.
TMetafileCanvas::TMetafileCanvas(TMetafile& target)
    : target_(target), current_(std::make_unique<Current>()) {}

TMetafileCanvas::~TMetafileCanvas() = default;

void TMetafileCanvas::SetPen(TColor color, int width, TPenStyle style) {
  Current& c = *current_;
  if (c.hasPen && c.pen.color == color && c.pen.width == width && c.pen.style == style) return;
  c.hasPen = true;
  c.pen = {color, width, style};
  target_.records_.push_back({c.pen});
}

void TMetafileCanvas::SetBrush(TColor color, TBrushStyle style) {
  Current& c = *current_;
  if (c.hasBrush && c.brush.color == color && c.brush.style == style) return;
  c.hasBrush = true;
  c.brush = {color, style};
  target_.records_.push_back({c.brush});
}

void TMetafileCanvas::SetFont(const TFont& font) {
  Current& c = *current_;
  if (c.hasFont && c.font == font) return;
  c.hasFont = true;
  c.font = font;
  target_.records_.push_back({FontRecord{font}});
}

void TMetafileCanvas::FillRect(const TRect& rect) {
  target_.records_.push_back({FillRecord{rect}});
}

void TMetafileCanvas::Rectangle(const TRect& rect) {
  target_.records_.push_back({ShapeRecord{ShapeKind::Rectangle, rect, 0, 0}});
}

void TMetafileCanvas::RoundRect(const TRect& rect, int cornerWidth, int cornerHeight) {
  target_.records_.push_back({ShapeRecord{ShapeKind::RoundRect, rect, cornerWidth, cornerHeight}});
}

void TMetafileCanvas::Ellipse(const TRect& rect) {
  target_.records_.push_back({ShapeRecord{ShapeKind::Ellipse, rect, 0, 0}});
}

void TMetafileCanvas::Line(TPoint a, TPoint b) { target_.records_.push_back({LineRecord{a, b}}); }

// A negative width is stored as 0, so playback treats it as not given and leaves the font alone.
void TMetafileCanvas::TextOut(int x, int y, const std::string& text, unsigned align, int width) {
  if (text.empty()) return;
  target_.records_.push_back({TextRecord{{x, y}, align, text, false, {}, std::max(0, width)}});
}

void TMetafileCanvas::TextRect(const TRect& clip, int x, int y, const std::string& text,
                               unsigned align, int width) {
  if (text.empty()) return;
  target_.records_.push_back({TextRecord{{x, y}, align, text, true, clip, std::max(0, width)}});
}

// Null and empty pictures are dropped now; playback checks again only for null and for a rectangle
// that maps to nothing.
void TMetafileCanvas::StretchDraw(const TRect& rect, std::shared_ptr<const TGraphic> graphic) {
  if (!graphic || graphic->Empty()) return;
  target_.records_.push_back({PictureRecord{rect, std::move(graphic)}});
}
