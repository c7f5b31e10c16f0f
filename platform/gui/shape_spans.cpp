/*
 * Turns a polygon or rounded rectangle into runs of pixel columns, one list per row, with Rows[0]
 * at row Top. Polygons are scanned row by row: edge crossings are found in whole numbers, sorted,
 * and paired by the fill rule. Rounded rectangles need at most one run per row, shortened at both
 * ends by an inset taken from the ellipse equation.
 */
#include "platform/gui/shape_spans.h"

#include <algorithm>
#include <cmath>

namespace {

// The smallest integer >= num / den (den > 0).
long long CeilDiv(long long num, long long den) {
  long long q = num / den;
  // Division truncates toward zero, which already rounds negatives up: -7 / 2 is -3, while 7 / 2
  // is 3 and needs the step to 4.
  if (num % den != 0 && num > 0) ++q;
  return q;
}

}  // namespace

TShapeSpans PolygonSpans(const TPoint* points, int count, int fillMode) {
  TShapeSpans spans;
  if (count < 3) return spans;
  int top = points[0].Y, bottom = points[0].Y;
  for (int i = 1; i < count; ++i) {
    top = std::min(top, points[i].Y);
    bottom = std::max(bottom, points[i].Y);
  }
  spans.Top = top;
  spans.Rows.resize(bottom - top);
  struct Crossing {
    int x;  // first pixel column at or right of the crossing
    int dir;
  };
  std::vector<Crossing> crossings;
  for (int y = top; y < bottom; ++y) {
    crossings.clear();
    for (int i = 0; i < count; ++i) {
      TPoint a = points[i], b = points[(i + 1) % count];
      if (a.Y == b.Y) continue;
      int dir = b.Y > a.Y ? 1 : -1;
      if (a.Y > b.Y) std::swap(a, b);
      // The bottom end is left out, so a vertex where one edge continues another counts once, not
      // twice.
      if (y < a.Y || y >= b.Y) continue;
      // x = a.X + (y - a.Y) * (b.X - a.X) / (b.Y - a.Y), rounded up.
      long long num =
          static_cast<long long>(a.X) * (b.Y - a.Y) + static_cast<long long>(y - a.Y) * (b.X - a.X);
      crossings.push_back({static_cast<int>(CeilDiv(num, b.Y - a.Y)), dir});
    }
    std::sort(crossings.begin(), crossings.end(),
              [](const Crossing& p, const Crossing& q) { return p.x < q.x; });
    auto& row = spans.Rows[y - top];
    int winding = 0;
    for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
      bool inside;
      if (fillMode == WINDING) {
        winding += crossings[i].dir;
        inside = winding != 0;
      } else {
        inside = i % 2 == 0;
      }
      if (!inside || crossings[i].x >= crossings[i + 1].x) continue;
      // Touching runs are joined, which keeps the row's runs disjoint.
      if (!row.empty() && row.back().Right >= crossings[i].x)
        row.back().Right = std::max(row.back().Right, crossings[i + 1].x);
      else
        row.push_back({crossings[i].x, crossings[i + 1].x});
    }
  }
  return spans;
}

TShapeSpans RoundRectSpans(int left, int top, int right, int bottom, int w, int h) {
  TShapeSpans spans;
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  spans.Top = top;
  const int height = bottom - top, width = right - left;
  if (height <= 0 || width <= 0) return spans;
  w = std::clamp(w, 0, width);
  h = std::clamp(h, 0, height);
  const double a = w / 2.0, b = h / 2.0;
  spans.Rows.resize(height);
  for (int i = 0; i < height; ++i) {
    // Rows in the corner zones are mirrored, so the shape is symmetric.
    int k = std::min(i, height - 1 - i);
    int inset = 0;
    if (b > 0 && a > 0 && k + 0.5 < b) {
      double dy = b - (k + 0.5);
      double dx = a * std::sqrt(std::max(0.0, 1.0 - (dy * dy) / (b * b)));
      // For a 4 x 4 ellipse, row 0 has dy 1.5 and dx about 1.32, so the inset is ceil(0.18) = 1
      // and columns 1 and 2 are filled. The 1e-9 keeps rounding from dropping a pixel whose centre
      // is on the edge.
      inset = static_cast<int>(std::ceil(a - dx - 0.5 - 1e-9));
      inset = std::max(inset, 0);
    }
    if (left + inset < right - inset) spans.Rows[i].push_back({left + inset, right - inset});
  }
  return spans;
}
