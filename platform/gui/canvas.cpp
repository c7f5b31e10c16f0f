/*
 * Turns drawing calls into changed pixels of one bitmap, steered by the pen, brush, modes, origin
 * and clip kept in state_. Callers give logical coordinates; the methods add the viewport origin,
 * make a Surface from the bitmap and the device clip, and write through it. Lines are walked pixel
 * by pixel by PenLine and PenDot, while filled shapes become rows of runs that BrushSpans and
 * PenSpans paint. Picture copies walk the destination pixels and look up the source for them.
 * SaveDC and RestoreDC keep a stack of whole copies of state_.
 */
#include "platform/gui/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/gui/canvas_surface.h"
#include "platform/gui/shape_spans.h"

namespace {

// A pen mode applied to a destination and a pen colour (RGB).
TColor Rop2(TColor dst, TColor pen, TPenMode mode) {
  std::uint32_t d = static_cast<std::uint32_t>(dst), p = static_cast<std::uint32_t>(pen), r;
  switch (mode) {
    case pmBlack:
      r = 0;
      break;
    case pmWhite:
      r = 0xFFFFFF;
      break;
    case pmNop:
      r = d;
      break;
    case pmNot:
      r = ~d;
      break;
    case pmNotCopy:
      r = ~p;
      break;
    case pmMergePenNot:
      r = p | ~d;
      break;
    case pmMaskPenNot:
      r = p & ~d;
      break;
    case pmMergeNotPen:
      r = ~p | d;
      break;
    case pmMaskNotPen:
      r = ~p & d;
      break;
    case pmMerge:
      r = p | d;
      break;
    case pmNotMerge:
      r = ~(p | d);
      break;
    case pmMask:
      r = p & d;
      break;
    case pmNotMask:
      r = ~(p & d);
      break;
    case pmXor:
      r = p ^ d;
      break;
    case pmNotXor:
      r = ~(p ^ d);
      break;
    default:
      r = p;
      break;
  }
  // The complements above also set the top byte, so the mask brings the result back to a plain RGB
  // value: pmNot on 0x00FF00 gives 0xFF00FF.
  return static_cast<TColor>(r & 0xFFFFFF);
}

// A ternary raster operation: bit i of the operation's truth table (bits
// 16..23 of the code) gives the result for pattern bit (i & 4), source bit
// (i & 2) and destination bit (i & 1); evaluated on all 24 bits at once.
TColor Rop3(TColor dst, TColor src, TColor pat, TCopyMode rop) {
  // For the source copy code 0xCC0020 the table is 0xCC, with bits 2, 3, 6 and 7 set. Those are
  // the indices with the source bit set, so the loop below yields the source whatever the pattern
  // and destination are.
  const unsigned table = (rop >> 16) & 0xFF;
  const std::uint32_t d = dst, s = src, p = pat;
  std::uint32_t r = 0;
  for (unsigned i = 0; i < 8; ++i)
    if ((table >> i) & 1) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  return static_cast<TColor>(r & 0xFFFFFF);
}

// The colour a brush gives pixel (x, y) of the device; false where it
// leaves the pixel alone (clear brush, gaps of a hatch).
bool BrushColorAt(const TBrush& brush, int x, int y, TColor& color) {
  // A bitmap wins over the brush's colour and style, and at most its top left 8 by 8 pixels are
  // tiled.
  if (const TBitmap* pattern = brush.GetBitmap(); pattern && !pattern->Empty()) {
    int w = std::min(8, pattern->GetWidth()), h = std::min(8, pattern->GetHeight());
    // The second modulo keeps the index in range left of or above the origin: for x = -1 and w =
    // 8, -1 % 8 is -1, and adding 8 gives 7.
    color = pattern->GetPixel(((x % w) + w) % w, ((y % h) + h) % h);
    return true;
  }
  // The colour is set even when the result is false. CopyBitmapRect counts on this: it ignores the
  // result and uses the brush colour in hatch gaps.
  color = ColorToRGB(brush.GetColor());
  // Hatches repeat every 8 device pixels from the bitmap's corner, so neighbouring fills join
  // without a seam and moving the viewport origin does not shift the pattern.
  const int hx = x & 7, hy = y & 7;
  switch (brush.GetStyle()) {
    case bsSolid:
      return true;
    case bsClear:
      return false;
    case bsHorizontal:
      return hy == 0;
    case bsVertical:
      return hx == 0;
    case bsFDiagonal:
      return hx == hy;
    case bsBDiagonal:
      return hx == 7 - hy;
    case bsCross:
      return hx == 0 || hy == 0;
    case bsDiagCross:
      return hx == hy || hx == 7 - hy;
  }
  return true;
}

// Must agree with BrushColorAt, where a non-empty bitmap paints even if the style is bsClear.
bool BrushPaints(const TBrush& brush) {
  return brush.GetStyle() != bsClear || (brush.GetBitmap() && !brush.GetBitmap()->Empty());
}

// On/off run lengths of the dashed one-pixel pens.
const std::vector<int>& DashPattern(TPenStyle style) {
  // Runs alternate on and off, starting with on. The empty list means an unbroken line, and
  // PenLine tests for it before it calls DashOn.
  static const std::vector<int> kDash{18, 6}, kDot{3, 3}, kDashDot{9, 6, 3, 6},
      kDashDotDot{9, 3, 3, 3, 3, 3}, kSolid{};
  switch (style) {
    case psDash:
      return kDash;
    case psDot:
      return kDot;
    case psDashDot:
      return kDashDot;
    case psDashDotDot:
      return kDashDotDot;
    default:
      return kSolid;
  }
}

// Needs a non-empty pattern, since the period is a divisor, and a position of 0 or more. With {9,
// 6, 3, 6} the period is 24: position 40 becomes 16, less 9 and 6 leaves 1, which falls in the
// third run, so the pen is on.
bool DashOn(const std::vector<int>& pattern, int position) {
  int period = 0;
  for (int n : pattern) period += n;
  position %= period;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (position < pattern[i]) return i % 2 == 0;
    position -= pattern[i];
  }
  return true;
}

TRect Normalized(int left, int top, int right, int bottom) {
  return {std::min(left, right), std::min(top, bottom), std::max(left, right),
          std::max(top, bottom)};
}

// Row i of the result stands for y = Top + i. Rows between two bands of the region stay without
// runs, so gaps are kept.
TShapeSpans SpansOf(const TRegion& region) {
  TShapeSpans spans;
  if (region.IsEmpty()) return spans;
  TRect bounds = region.GetBounds();
  spans.Top = bounds.Top;
  spans.Rows.resize(bounds.Height());
  for (const auto& band : region.GetBands())
    for (int y = band.Top; y < band.Bottom; ++y) spans.Rows[y - bounds.Top] = band.Runs;
  return spans;
}

// Works on a copy, so the caller's region stays where it was.
TRegion Shifted(const TRegion& region, int dx, int dy) {
  TRegion r = region;
  r.Offset(dx, dy);
  return r;
}

// The pixels of a shape whose four neighbours are in it too; the rest of
// the shape is its one-pixel outline.
TRegion InsidePixels(const TRegion& shape) {
  // A pixel is in the shape shifted right by one exactly when its left neighbour is in the shape;
  // the other shifts test the other three sides. A 5 by 5 square keeps its inner 3 by 3, and a
  // shape two pixels wide keeps nothing, so it is all outline.
  return shape.Combined(Shifted(shape, 1, 0), RGN_AND)
      .Combined(Shifted(shape, -1, 0), RGN_AND)
      .Combined(Shifted(shape, 0, 1), RGN_AND)
      .Combined(Shifted(shape, 0, -1), RGN_AND);
}

// An empty rectangle gives no rows, which lets callers pass insets that have shrunk to nothing.
TShapeSpans RectSpans(const TRect& r) {
  TShapeSpans spans;
  if (r.IsEmpty()) return spans;
  spans.Top = r.Top;
  spans.Rows.assign(r.Height(), {{r.Left, r.Right}});
  return spans;
}

}  // namespace

// Only a reference is kept, so the bitmap must outlive the canvas.
TCanvas::TCanvas(TBitmap& bitmap) : bitmap_(bitmap) {}

TCanvas::~TCanvas() = default;

int TCanvas::SetStretchBltMode(int mode) {
  int old = state_.stretchMode;
  state_.stretchMode = mode;
  return old;
}

// --- Lines ----------------------------------------------------------------

void TCanvas::PenDot(Surface& s, int x, int y) {
  const TColor color = ColorToRGB(state_.pen.GetColor());
  const int w = state_.pen.GetWidth();
  if (w == 1) {
    if (s.Visible(x, y)) s.Put(x, y, Rop2(s.Get(x, y), color, state_.pen.GetMode()));
    return;
  }
  // A round dot of the pen's width.
  const int lo = -(w - 1) / 2, hi = w / 2;
  // For even widths the centre lies between pixels and the dot leans right and down. Width 4
  // covers offsets -1 to 2 around 0.5 with r2 = 4.25: a corner is at 1.5² + 1.5² = 4.5 and is left
  // out, while its neighbours at 2.5 are drawn, giving 12 pixels.
  const double c = (lo + hi) / 2.0, r2 = w * w / 4.0 + 0.25;
  for (int dy = lo; dy <= hi; ++dy)
    for (int dx = lo; dx <= hi; ++dx)
      if ((dx - c) * (dx - c) + (dy - c) * (dy - c) <= r2 && s.Visible(x + dx, y + dy))
        s.Put(x + dx, y + dy, Rop2(s.Get(x + dx, y + dy), color, state_.pen.GetMode()));
}

void TCanvas::PenLine(Surface& s, TPoint a, TPoint b, bool includeEnd, int& dash) {
  if (state_.pen.GetStyle() == psClear) return;
  // Dashes apply to one-pixel pens; wider pens draw an unbroken line whatever their style.
  const auto& pattern =
      state_.pen.GetWidth() == 1 ? DashPattern(state_.pen.GetStyle()) : DashPattern(psSolid);
  // Gaps of a dashed line show the background: the brush colour when the
  // brush is solid, else nothing.
  const bool gapsOpaque = state_.brush.GetStyle() == bsSolid;
  // Gap pixels get this colour directly, without the pen mode.
  const TColor gapColor = ColorToRGB(state_.brush.GetColor());
  // Bresenham's algorithm with dy held negative, so that err combines both axes and one loop
  // serves all directions.
  int dx = std::abs(b.X - a.X), dy = -std::abs(b.Y - a.Y);
  int sx = a.X < b.X ? 1 : -1, sy = a.Y < b.Y ? 1 : -1;
  int err = dx + dy;
  int x = a.X, y = a.Y;
  while (true) {
    // Tested before drawing, so a line of zero length paints one pixel with includeEnd and none
    // without it.
    bool last = x == b.X && y == b.Y;
    if (last && !includeEnd) break;
    if (pattern.empty() || DashOn(pattern, dash))
      PenDot(s, x, y);
    else if (gapsOpaque && s.Visible(x, y))
      s.Put(x, y, gapColor);
    // Counts clipped pixels too, so the dash pattern does not shift with the clip.
    ++dash;
    if (last) break;
    // Both tests use the same e2, so one pass can step diagonally. From (0, 0) to (4, 2), dx = 4,
    // dy = -2 and err starts at 2; the pixels visited are (0,0), (1,1), (2,1), (3,2) and (4,2).
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

void TCanvas::MoveTo(int x, int y) { state_.penPos = {x, y}; }

// The dash pattern starts afresh on each call, whereas Polyline carries it across its corners. The
// pen position is kept in logical coordinates, so a change of origin between calls moves the start
// of the next line.
void TCanvas::LineTo(int x, int y) {
  Surface s(bitmap_, state_.clip);
  int dash = 0;
  TPoint from = state_.penPos;
  PenLine(s, ToDevice(from.X, from.Y), ToDevice(x, y), false, dash);
  state_.penPos = {x, y};
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
  Surface s(bitmap_, state_.clip);
  int dash = 0;
  // Each segment leaves out its end and the next begins there, so a joint is not drawn twice,
  // which would undo an inverting pen mode. Writing i + 1 < size() avoids the unsigned wrap of
  // size() - 1 on an empty list.
  for (std::size_t i = 0; i + 1 < points.size(); ++i)
    PenLine(s, ToDevice(points[i].X, points[i].Y), ToDevice(points[i + 1].X, points[i + 1].Y),
            false, dash);
}

// --- Fills ----------------------------------------------------------------

void TCanvas::BrushSpans(Surface& s, const TShapeSpans& spans, bool useMode) {
  if (!BrushPaints(state_.brush)) return;
  // Without useMode the fill simply replaces pixels, as FillRect, FrameRect and FillRgn need;
  // shape interiors follow the pen's mode.
  const TPenMode mode = useMode ? state_.pen.GetMode() : pmCopy;
  for (std::size_t i = 0; i < spans.Rows.size(); ++i) {
    const int y = spans.Top + static_cast<int>(i);
    for (const auto& run : spans.Rows[i])
      s.Span(y, run.Left, run.Right, [&](int x0, int x1) {
        // There is no Visible test here: the loop relies on Span to pass only drawable stretches
        // of the run.
        for (int x = x0; x < x1; ++x) {
          TColor c;
          if (BrushColorAt(state_.brush, x, y, c))
            s.Put(x, y, mode == pmCopy ? c : Rop2(s.Get(x, y), c, mode));
        }
      });
  }
}

void TCanvas::BrushRect(Surface& s, const TRect& device) {
  BrushSpans(s, RectSpans(device), false);
}

void TCanvas::FillRect(const TRect& rect) {
  Surface s(bitmap_, state_.clip);
  TRect r = rect;
  BrushRect(s, OffsetRect(r, state_.origin.X, state_.origin.Y));
}

void TCanvas::FrameRect(const TRect& rect) {
  if (rect.IsEmpty()) return;
  Surface s(bitmap_, state_.clip);
  TRect r = OffsetRect(rect, state_.origin.X, state_.origin.Y);
  // The four strips do not overlap: top and bottom take the full width, the sides the rows
  // between. A 5 by 4 frame paints 5 + 5 + 2 + 2 = 14 pixels.
  BrushRect(s, {r.Left, r.Top, r.Right, r.Top + 1});
  if (r.Height() > 1) BrushRect(s, {r.Left, r.Bottom - 1, r.Right, r.Bottom});
  BrushRect(s, {r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1});
  if (r.Width() > 1) BrushRect(s, {r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1});
}

void TCanvas::FillRgn(const TRegion& region) {
  Surface s(bitmap_, state_.clip);
  TShapeSpans spans = SpansOf(Shifted(region, state_.origin.X, state_.origin.Y));
  BrushSpans(s, spans, false);
}

void TCanvas::DrawFocusRect(const TRect& rect) {
  if (rect.IsEmpty()) return;
  Surface s(bitmap_, state_.clip);
  TRect r = OffsetRect(rect, state_.origin.X, state_.origin.Y);
  auto invert = [&](int x, int y) {
    // The parity comes from device coordinates, so a second call erases the first only if it lands
    // on the same device pixels under the same clip.
    if (((x + y) & 1) == 0 && s.Visible(x, y)) s.Put(x, y, s.Get(x, y) ^ 0xFFFFFF);
  };
  for (int x = r.Left; x < r.Right; ++x) {
    invert(x, r.Top);
    // In a rectangle one pixel high, top and bottom are the same row; inverting it twice would
    // leave nothing visible. The test in the column loop does the same for one pixel of width.
    if (r.Bottom - 1 > r.Top) invert(x, r.Bottom - 1);
  }
  for (int y = r.Top + 1; y < r.Bottom - 1; ++y) {
    invert(r.Left, y);
    if (r.Right - 1 > r.Left) invert(r.Right - 1, y);
  }
}

// --- Shapes ---------------------------------------------------------------

void TCanvas::PenSpans(Surface& s, const TShapeSpans& spans) {
  // Takes colour and mode from the pen but not its dash style, so outlines painted here are
  // unbroken.
  const TColor color = ColorToRGB(state_.pen.GetColor());
  const TPenMode mode = state_.pen.GetMode();
  for (std::size_t i = 0; i < spans.Rows.size(); ++i) {
    const int y = spans.Top + static_cast<int>(i);
    for (const auto& run : spans.Rows[i])
      s.Span(y, run.Left, run.Right, [&](int x0, int x1) {
        for (int x = x0; x < x1; ++x) s.Put(x, y, Rop2(s.Get(x, y), color, mode));
      });
  }
}

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
  TRect box = Normalized(left, top, right, bottom);
  box = OffsetRect(box, state_.origin.X, state_.origin.Y);
  Surface s(bitmap_, state_.clip);
  const TPen& pen = state_.pen;
  if (pen.GetStyle() == psClear) {
    // Without a pen the fill is one pixel smaller to the right and bottom.
    BrushRect(s, {box.Left, box.Top, box.Right - 1, box.Bottom - 1});
    return;
  }
  if (box.IsEmpty()) return;
  const int w = pen.GetWidth();
  if (w == 1) {
    // The fill stops one pixel inside the border, so no pixel goes through the pen mode twice,
    // once for the brush and once for the pen.
    BrushSpans(s, RectSpans(InflateRect(box, -1, -1)), true);
    const TPoint corners[4] = {{box.Left, box.Top},
                               {box.Right - 1, box.Top},
                               {box.Right - 1, box.Bottom - 1},
                               {box.Left, box.Bottom - 1}};
    // Walking four sides here would pass over the same pixels twice, and an inverting mode would
    // cancel itself.
    if (box.Width() == 1 || box.Height() == 1) {
      // A single line: draw it once.
      int dash = 0;
      PenLine(s, corners[0], corners[2], true, dash);
      return;
    }
    int dash = 0;
    // Each side leaves its last corner to the next one, so a 10 by 10 box draws 4 × 9 = 36 pixels,
    // each once, with the dashes running on round the corners.
    for (int i = 0; i < 4; ++i) PenLine(s, corners[i], corners[(i + 1) % 4], false, dash);
    return;
  }
  // A wide pen: a solid band of the pen's width centred on the border, or
  // inside it for psInsideFrame.
  TRect outer = pen.GetStyle() == psInsideFrame ? box : InflateRect(box, (w - 1) / 2, (w - 1) / 2);
  // With a pen 3 wide and the box 0..10, outer is -1..11 and inner is 2..8, so the band covers
  // pixels -1, 0 and 1 around the border pixel 0.
  TRect inner = InflateRect(outer, -w, -w);
  BrushSpans(s, RectSpans(inner), true);
  PenSpans(s, SpansOf(TRegion(outer).Combined(TRegion(inner), RGN_DIFF)));
}

void TCanvas::DrawSpanShape(int left, int top, int right, int bottom, int w, int h) {
  TRect box = OffsetRect(Normalized(left, top, right, bottom), state_.origin.X, state_.origin.Y);
  Surface s(bitmap_, state_.clip);
  const TPen& pen = state_.pen;
  if (pen.GetStyle() == psClear) {
    BrushSpans(s, RoundRectSpans(box.Left, box.Top, box.Right - 1, box.Bottom - 1, w, h), true);
    return;
  }
  const int pw = pen.GetWidth();
  if (pw > 1 && pen.GetStyle() != psInsideFrame) {
    // The box grows on both sides, so the corner diameters grow by twice as much, which keeps the
    // curves centred where they were.
    const int grow = (pw - 1) / 2;
    box = InflateRect(box, grow, grow);
    w += 2 * grow;
    h += 2 * grow;
  }
  TRegion shape = TRegion::FromRows(
      box.Top, RoundRectSpans(box.Left, box.Top, box.Right, box.Bottom, w, h).Rows);
  TRegion inner;
  if (pw == 1) {
    // A neighbour test, not a smaller ellipse, gives the one-pixel outline, so it has no gaps
    // where the curve is steep.
    inner = InsidePixels(shape);
  } else {
    // Corner diameters shrink by the pen width on both sides and stop at 0, a square corner: 12
    // with a pen of 3 becomes 6. If nothing is left inside, inner stays empty and the pen covers
    // the whole shape.
    TRect in = InflateRect(box, -pw, -pw);
    if (!in.IsEmpty())
      inner =
          TRegion::FromRows(in.Top, RoundRectSpans(in.Left, in.Top, in.Right, in.Bottom,
                                                   std::max(0, w - 2 * pw), std::max(0, h - 2 * pw))
                                        .Rows);
  }
  BrushSpans(s, SpansOf(inner), true);
  PenSpans(s, SpansOf(shape.Combined(inner, RGN_DIFF)));
}

void TCanvas::RoundRect(int left, int top, int right, int bottom, int w, int h) {
  DrawSpanShape(left, top, right, bottom, w, h);
}

void TCanvas::Ellipse(int left, int top, int right, int bottom) {
  // Corners as large as the box leave no straight edges between them, which makes the rounded
  // rectangle an ellipse.
  DrawSpanShape(left, top, right, bottom, std::abs(right - left), std::abs(bottom - top));
}

void TCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  if (state_.pen.GetStyle() == psClear) return;
  TRect box = Normalized(x1, y1, x2, y2);
  TRegion shape = TRegion::FromRows(
      box.Top,
      RoundRectSpans(box.Left, box.Top, box.Right, box.Bottom, box.Width(), box.Height()).Rows);
  // The outline is found in logical coordinates, the same as the two ray points; pixels are moved
  // to the device just before they are drawn.
  TShapeSpans outline = SpansOf(shape.Combined(InsidePixels(shape), RGN_DIFF));
  // Angles counter-clockwise on the screen (y grows downwards), measured
  // between pixel positions from the middle pixel position of the box.
  const double cx = (box.Left + box.Right - 1) / 2.0, cy = (box.Top + box.Bottom - 1) / 2.0;
  const double twoPi = 2 * std::acos(-1.0);
  auto angle = [&](double x, double y) {
    // cy - y turns the downward y axis up, so angles grow counter-clockwise; negative results are
    // moved into the range 0 to 2π.
    double a = std::atan2(cy - y, x - cx);
    return a < 0 ? a + twoPi : a;
  };
  const double start = angle(x3, y3), end = angle(x4, y4);
  double sweep = end - start;
  // From 270° to 90° the difference is -180°, which becomes a sweep of 180°. Equal rays give 0,
  // which becomes a full turn.
  if (sweep <= 0) sweep += twoPi;
  Surface s(bitmap_, state_.clip);
  for (std::size_t i = 0; i < outline.Rows.size(); ++i) {
    const int y = outline.Top + static_cast<int>(i);
    for (const auto& run : outline.Rows[i])
      for (int x = run.Left; x < run.Right; ++x) {
        double a = angle(x, y) - start;
        if (a < 0) a += twoPi;
        // The small allowance keeps pixels lying on the end ray from being lost to rounding.
        if (a <= sweep + 1e-9) {
          TPoint d = ToDevice(x, y);
          PenDot(s, d.X, d.Y);
        }
      }
  }
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
  if (points.empty()) return;
  std::vector<TPoint> device;
  for (const auto& p : points) device.push_back(ToDevice(p.X, p.Y));
  Surface s(bitmap_, state_.clip);
  // The fill comes first because it may reach pixels of the border, which the outline then has to
  // cover.
  BrushSpans(s, PolygonSpans(device.data(), static_cast<int>(device.size()), state_.polyFillMode),
             true);
  int dash = 0;
  if (device.size() == 1) {
    // The loop below would draw nothing for a single point, as it leaves out the end of each side,
    // so the end is included here.
    PenLine(s, device[0], device[0], true, dash);
    return;
  }
  for (std::size_t i = 0; i < device.size(); ++i)
    PenLine(s, device[i], device[(i + 1) % device.size()], false, dash);
}

// --- Pixels ---------------------------------------------------------------

TColor TCanvas::GetPixels(int x, int y) const {
  TPoint d = ToDevice(x, y);
  // -1 marks a position outside the bitmap or the clip, and cannot be mistaken for an RGB value.
  if (d.X < 0 || d.Y < 0 || d.X >= bitmap_.GetWidth() || d.Y >= bitmap_.GetHeight()) return -1;
  if (state_.clip && !state_.clip->Contains(d.X, d.Y)) return -1;
  return bitmap_.GetPixel(d.X, d.Y);
}

void TCanvas::SetPixels(int x, int y, TColor color) {
  Surface s(bitmap_, state_.clip);
  TPoint d = ToDevice(x, y);
  if (s.Visible(d.X, d.Y)) s.Put(d.X, d.Y, ColorToRGB(color));
}

// --- Pictures -------------------------------------------------------------

void TCanvas::Draw(int x, int y, const TGraphic& graphic) {
  // The canvas passes itself and a logical rectangle to the picture, which does its own drawing;
  // the origin must not be added here, as the canvas methods it calls add it.
  if (graphic.Empty()) return;
  graphic.Draw(*this, Bounds(x, y, graphic.GetWidth(), graphic.GetHeight()));
}

void TCanvas::StretchDraw(const TRect& rect, const TGraphic& graphic) {
  if (graphic.Empty()) return;
  graphic.Draw(*this, rect);
}

void TCanvas::CopyRect(const TRect& destRect, TCanvas& source, const TRect& sourceRect) {
  // The source rectangle is shifted by the source canvas's origin, and CopyBitmapRect adds this
  // canvas's origin to the destination. The source's clip plays no part.
  CopyBitmapRect(destRect, source.bitmap_,
                 OffsetRect(sourceRect, source.state_.origin.X, source.state_.origin.Y),
                 state_.copyMode);
}

void TCanvas::CopyBitmapRect(const TRect& destRect, const TBitmap& source, const TRect& sourceRect,
                             TCopyMode mode) {
  TRect d = OffsetRect(destRect, state_.origin.X, state_.origin.Y);
  const int dw = std::abs(d.Width()), dh = std::abs(d.Height());
  const int sw = std::abs(sourceRect.Width()), sh = std::abs(sourceRect.Height());
  // Also protects the divisions by dw and dh below.
  if (!dw || !dh || !sw || !sh) return;
  // Opposite directions of the two rectangles mirror the picture.
  const bool flipX = (d.Width() < 0) != (sourceRect.Width() < 0);
  const bool flipY = (d.Height() < 0) != (sourceRect.Height() < 0);
  // A negative extent runs from its start back to one past its end: a
  // width of -4 from 3 covers 3, 2, 1 and 0.
  const int dl = d.Width() < 0 ? d.Right + 1 : d.Left;
  const int dt = d.Height() < 0 ? d.Bottom + 1 : d.Top;
  const int sl = sourceRect.Width() < 0 ? sourceRect.Right + 1 : sourceRect.Left;
  const int st = sourceRect.Height() < 0 ? sourceRect.Bottom + 1 : sourceRect.Top;
  // Copying within one bitmap reads from a copy, so overlaps come out right.
  std::optional<TBitmap> copy;
  const TBitmap* src = &source;
  if (&source == &bitmap_) src = &copy.emplace(source);
  Surface s(bitmap_, state_.clip);
  const TColor brush = ColorToRGB(state_.brush.GetColor());
  const bool plain = mode == cmSrcCopy;
  auto put = [&](int x, int y, TColor c) {
    if (!s.Visible(x, y)) return;
    if (plain) {
      s.Put(x, y, c);
      return;
    }
    TColor pat = brush;
    // For a clear brush or a hatch gap the pattern operand is still the plain brush colour.
    BrushColorAt(state_.brush, x, y, pat);
    s.Put(x, y, Rop3(s.Get(x, y), c, pat, mode));
  };
  // Averaging is pointless at equal sizes, so these take the nearest-pixel path, mirrored or not.
  const bool halftone = state_.stretchMode == HALFTONE && (dw != sw || dh != sh);
  if (!halftone) {
    for (int j = 0; j < dh; ++j) {
      // Samples at the middle of the destination pixel: shrinking 4 rows to 2 reads rows 1 and 3,
      // not 0 and 2. The 64-bit arithmetic keeps the products from overflowing.
      int sy = st + static_cast<int>((2LL * (flipY ? dh - 1 - j : j) + 1) * sh / (2LL * dh));
      for (int i = 0; i < dw; ++i) {
        int sx = sl + static_cast<int>((2LL * (flipX ? dw - 1 - i : i) + 1) * sw / (2LL * dw));
        TColor c = src->GetPixel(sx, sy);
        // Positions outside the source read as -1 and leave the destination as it was.
        if (c != -1) put(dl + i, dt + j, c);
      }
    }
    return;
  }
  // Halftone: each destination pixel is the area-weighted mean of the
  // source pixels it covers. Weights are in units of 1/(source extent).
  struct Weight {
    int index;
    long long weight;
  };
  auto weights = [](int dstLen, int srcLen, int i) {
    std::vector<Weight> out;
    // Here a source pixel is dstLen units long and a destination pixel srcLen units. Shrinking 3
    // to 2, pixel 0 spans 0..3 and takes weight 2 from source 0 and 1 from source 1; pixel 1 spans
    // 3..6 and takes 1 from source 1 and 2 from source 2.
    long long lo = static_cast<long long>(i) * srcLen, hi = lo + srcLen;  // in units of 1/dstLen
    for (long long j = lo / dstLen; j * dstLen < hi; ++j) {
      long long w = std::min((j + 1) * dstLen, hi) - std::max(j * dstLen, lo);
      if (w > 0) out.push_back({static_cast<int>(j), w});
    }
    return out;
  };
  for (int j = 0; j < dh; ++j) {
    auto wy = weights(dh, sh, flipY ? dh - 1 - j : j);
    for (int i = 0; i < dw; ++i) {
      auto wx = weights(dw, sw, flipX ? dw - 1 - i : i);
      long long r = 0, g = 0, b = 0, total = 0;
      for (const auto& y : wy)
        for (const auto& x : wx) {
          TColor c = src->GetPixel(sl + x.index, st + y.index);
          // Pixels outside the source add no weight, so the mean is taken over those that exist
          // and edges do not darken.
          if (c == -1) continue;
          long long w = x.weight * y.weight;
          r += GetRValue(c) * w;
          g += GetGValue(c) * w;
          b += GetBValue(c) * w;
          total += w;
        }
      // With no source pixel found the destination stays untouched. Adding total / 2 rounds each
      // channel to the nearest value.
      if (total)
        put(dl + i, dt + j,
            RGB(static_cast<int>((r + total / 2) / total),
                static_cast<int>((g + total / 2) / total),
                static_cast<int>((b + total / 2) / total)));
    }
  }
}

void TCanvas::DrawTransparent(int x, int y, const TBitmap& source, const TRect& sourceRect,
                              TColor key) {
  TPoint d = ToDevice(x, y);
  std::optional<TBitmap> copy;
  const TBitmap* src = &source;
  if (&source == &bitmap_) src = &copy.emplace(source);
  Surface s(bitmap_, state_.clip);
  // Resolved to RGB first, because it is compared with stored pixel values; the match is exact, so
  // near shades are drawn.
  key = ColorToRGB(key);
  for (int j = 0; j < sourceRect.Height(); ++j)
    for (int i = 0; i < sourceRect.Width(); ++i) {
      TColor c = src->GetPixel(sourceRect.Left + i, sourceRect.Top + j);
      if (c != -1 && c != key && s.Visible(d.X + i, d.Y + j)) s.Put(d.X + i, d.Y + j, c);
    }
}

// --- State and clipping ---------------------------------------------------

int TCanvas::SaveDC() {
  saved_.push_back(state_);
  return static_cast<int>(saved_.size());
}

bool TCanvas::RestoreDC(int level) {
  // With three states saved, -1 becomes 3 + 1 - 1 = 3, the newest. Level 0 is refused by the next
  // test.
  if (level < 0) level = static_cast<int>(saved_.size()) + 1 + level;
  if (level < 1 || level > static_cast<int>(saved_.size())) return false;
  // Copied before the resize, which drops this saved state as well as the later ones: restoring
  // level 2 of 3 leaves one.
  state_ = saved_[level - 1];
  saved_.resize(level - 1);
  return true;
}

TPoint TCanvas::SetViewportOrg(int x, int y) {
  TPoint old = state_.origin;
  // The clip is held in device coordinates, so it stays in place when the origin moves.
  state_.origin = {x, y};
  return old;
}

void TCanvas::IntersectClipRect(const TRect& rect) {
  TRegion r(OffsetRect(rect, state_.origin.X, state_.origin.Y));
  state_.clip = state_.clip ? state_.clip->Combined(r, RGN_AND) : r;
}

void TCanvas::ExcludeClipRect(const TRect& rect) {
  // Subtracting needs an area to start from, so without a clip the whole bitmap is taken.
  TRegion all =
      state_.clip ? *state_.clip : TRegion(TRect{0, 0, bitmap_.GetWidth(), bitmap_.GetHeight()});
  state_.clip = all.Combined(TRegion(OffsetRect(rect, state_.origin.X, state_.origin.Y)), RGN_DIFF);
}

void TCanvas::SelectClipRgn(const TRegion* region) {
  if (region)
    state_.clip = *region;
  else
    state_.clip.reset();
}

TRect TCanvas::GetClipRect() const {
  TRect r{0, 0, bitmap_.GetWidth(), bitmap_.GetHeight()};
  // Uses the clip's bounding rectangle, so holes cut by ExcludeClipRect may lie inside the result.
  if (state_.clip) r = IntersectRect(r, state_.clip->GetBounds());
  // Subtracting the origin undoes the shift applied when drawing, giving a rectangle that can be
  // passed straight to the drawing methods.
  return OffsetRect(r, -state_.origin.X, -state_.origin.Y);
}
