/*
 * Builds pixel regions and combines them by sweeping over their edges. Shapes and bitmaps arrive
 * as rows of runs, which FromRows normalises and AppendBand stacks into bands; Combined does the
 * same with two finished regions. The rest relies on the form this leaves: bands sorted and
 * disjoint, none without runs, runs sorted with a gap between them, and touching bands with equal
 * runs merged. Right and bottom edges are exclusive throughout.
 */
#include "platform/gui/region.h"

#include <algorithm>

#include "platform/gui/bitmap.h"
#include "platform/gui/shape_spans.h"

namespace {

using Runs = std::vector<TRegion::Run>;

// Sorts runs and joins those that overlap or touch.
Runs Normalized(Runs runs) {
  std::sort(runs.begin(), runs.end(),
            [](const TRegion::Run& a, const TRegion::Run& b) { return a.Left < b.Left; });
  Runs out;
  for (const auto& r : runs) {
    if (r.Right <= r.Left) continue;
    // Touching counts as overlapping because Right is exclusive: {5,8}, {0,3}, {3,5} come out as
    // the single run {0,8}.
    if (!out.empty() && r.Left <= out.back().Right)
      out.back().Right = std::max(out.back().Right, r.Right);
    else
      out.push_back(r);
  }
  return out;
}

// `at` is a cursor that only moves forward, so one sweep costs linear time. It needs sorted,
// disjoint runs and calls with x ascending.
bool Covers(const Runs& runs, std::size_t& at, int x) {
  while (at < runs.size() && runs[at].Right <= x) ++at;
  return at < runs.size() && runs[at].Left <= x;
}

// Cuts the axis at every edge of both lists. Between two neighbouring edges membership cannot
// change, so testing the left one decides the whole piece. For {0,10} and {5,15} the edges are 0,
// 5, 10, 15: RGN_AND keeps {5,10}, RGN_XOR keeps {0,5} and {10,15}.
Runs CombineRuns(const Runs& a, const Runs& b, int mode) {
  std::vector<int> xs;
  for (const auto& r : a) {
    xs.push_back(r.Left);
    xs.push_back(r.Right);
  }
  for (const auto& r : b) {
    xs.push_back(r.Left);
    xs.push_back(r.Right);
  }
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  Runs out;
  std::size_t ia = 0, ib = 0;
  for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
    bool inA = Covers(a, ia, xs[i]), inB = Covers(b, ib, xs[i]);
    bool in = mode == RGN_AND   ? inA && inB
              : mode == RGN_OR  ? inA || inB
              : mode == RGN_XOR ? inA != inB
                                : inA && !inB;
    if (!in) continue;
    // Joins neighbouring pieces again, so that RGN_OR of the example gives one run {0,15} and
    // equal regions stay equal in form.
    if (!out.empty() && out.back().Right == xs[i])
      out.back().Right = xs[i + 1];
    else
      out.push_back({xs[i], xs[i + 1]});
  }
  return out;
}

// Appends a band, joining it to the previous one when they touch and have
// the same runs.
void AppendBand(std::vector<TRegion::Band>& bands, int top, int bottom, Runs runs) {
  // Callers pass bands from top to bottom. Dropping those without runs lets other methods call
  // front() and back() on Runs unchecked.
  if (runs.empty() || bottom <= top) return;
  if (!bands.empty() && bands.back().Bottom == top && bands.back().Runs == runs) {
    bands.back().Bottom = bottom;
    return;
  }
  bands.push_back({top, bottom, std::move(runs)});
}

// The same forward cursor as in Covers, for bands, with y ascending. A gap between bands gives the
// shared empty list, so the result is never null; it points into `bands` otherwise.
const Runs* RunsAt(const std::vector<TRegion::Band>& bands, std::size_t& at, int y) {
  static const Runs kNone;
  while (at < bands.size() && bands[at].Bottom <= y) ++at;
  if (at < bands.size() && bands[at].Top <= y) return &bands[at].Runs;
  return &kNone;
}

TRegion FromSpans(const TShapeSpans& spans) { return TRegion::FromRows(spans.Top, spans.Rows); }

}  // namespace

TRegion::TRegion(const TRect& rect) {
  // An empty rectangle adds no band, which is what IsEmpty and GetKind test for.
  if (!rect.IsEmpty()) bands_.push_back({rect.Top, rect.Bottom, {{rect.Left, rect.Right}}});
}

TRegion TRegion::FromRows(int top, const std::vector<std::vector<Run>>& rows) {
  TRegion region;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    int y = top + static_cast<int>(i);
    AppendBand(region.bands_, y, y + 1, Normalized(rows[i]));
  }
  return region;
}

TRect TRegion::GetBounds() const {
  if (bands_.empty()) return {};
  TRect r{bands_.front().Runs.front().Left, bands_.front().Top, bands_.front().Runs.back().Right,
          bands_.back().Bottom};
  // Top and bottom follow from the order of the bands, but any band may reach furthest left or
  // right.
  for (const auto& band : bands_) {
    r.Left = std::min(r.Left, band.Runs.front().Left);
    r.Right = std::max(r.Right, band.Runs.back().Right);
  }
  return r;
}

int TRegion::GetKind() const {
  if (bands_.empty()) return NULLREGION;
  return bands_.size() == 1 && bands_[0].Runs.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

bool TRegion::Contains(int x, int y) const {
  // Finds the first band ending below y; it may also start below y, when y lies in a gap, hence
  // the test of Top. The runs are searched the same way.
  auto band = std::upper_bound(bands_.begin(), bands_.end(), y,
                               [](int v, const Band& b) { return v < b.Bottom; });
  if (band == bands_.end() || band->Top > y) return false;
  auto run = std::upper_bound(band->Runs.begin(), band->Runs.end(), x,
                              [](int v, const Run& r) { return v < r.Right; });
  return run != band->Runs.end() && run->Left <= x;
}

std::vector<TRect> TRegion::GetRects() const {
  std::vector<TRect> rects;
  for (const auto& band : bands_)
    for (const auto& run : band.Runs) rects.push_back({run.Left, band.Top, run.Right, band.Bottom});
  return rects;
}

// Moving everything by the same amount keeps order and gaps, so nothing needs to be normalised
// again.
void TRegion::Offset(int dx, int dy) {
  for (auto& band : bands_) {
    band.Top += dy;
    band.Bottom += dy;
    for (auto& run : band.Runs) {
      run.Left += dx;
      run.Right += dx;
    }
  }
}

TRegion TRegion::Combined(const TRegion& other, int mode) const {
  if (mode == RGN_COPY) return *this;
  std::vector<int> ys;
  for (const auto& b : bands_) {
    ys.push_back(b.Top);
    ys.push_back(b.Bottom);
  }
  for (const auto& b : other.bands_) {
    ys.push_back(b.Top);
    ys.push_back(b.Bottom);
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  TRegion result;
  std::size_t ia = 0, ib = 0;
  // Between two neighbouring edges both regions have constant runs, so one row stands for the
  // whole strip. AppendBand then merges strips that came out equal.
  for (std::size_t i = 0; i + 1 < ys.size(); ++i) {
    const Runs* a = RunsAt(bands_, ia, ys[i]);
    const Runs* b = RunsAt(other.bands_, ib, ys[i]);
    AppendBand(result.bands_, ys[i], ys[i + 1], CombineRuns(*a, *b, mode));
  }
  return result;
}

TRegion CreateRectRgn(int left, int top, int right, int bottom) {
  // Corners may come in either order: left 10 and right 2 cover columns 2 to 9. Equal sides give
  // an empty region.
  return TRegion(TRect{std::min(left, right), std::min(top, bottom), std::max(left, right),
                       std::max(top, bottom)});
}

TRegion CreateRoundRectRgn(int left, int top, int right, int bottom, int w, int h) {
  return FromSpans(RoundRectSpans(left, top, right, bottom, w, h));
}

TRegion CreateEllipticRgn(int left, int top, int right, int bottom) {
  // An ellipse is a rounded rectangle whose corner ellipse is as large as the whole box.
  return FromSpans(
      RoundRectSpans(left, top, right, bottom, std::abs(right - left), std::abs(bottom - top)));
}

TRegion CreatePolygonRgn(const TPoint* points, int count, int fillMode) {
  return FromSpans(PolygonSpans(points, count, fillMode));
}

// An unknown mode leaves dest untouched. Combined builds a new region before the assignment, so
// dest may be the same object as a or b.
int CombineRgn(TRegion& dest, const TRegion& a, const TRegion& b, int mode) {
  if (mode < RGN_AND || mode > RGN_COPY) return RGN_ERROR;
  dest = a.Combined(b, mode);
  return dest.GetKind();
}

TRegion RegionFromBitmap(const TBitmap& bitmap, TColor transparentColor, int x, int y) {
  const TColor key = ColorToRGB(transparentColor);
  std::vector<std::vector<TRegion::Run>> rows(bitmap.GetHeight());
  for (int row = 0; row < bitmap.GetHeight(); ++row) {
    int start = -1;
    // Runs one column past the right edge, where `opaque` is false without reading a pixel, so
    // that a run reaching the edge is closed. With x = 0, opaque pixels in columns 1 and 2 give
    // {1,3}.
    for (int col = 0; col <= bitmap.GetWidth(); ++col) {
      bool opaque = col < bitmap.GetWidth() && bitmap.GetPixel(col, row) != key;
      if (opaque && start < 0) start = col;
      if (!opaque && start >= 0) {
        rows[row].push_back({x + start, x + col});
        start = -1;
      }
    }
  }
  return TRegion::FromRows(y, rows);
}
