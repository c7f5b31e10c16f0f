#pragma once
// `TRegion`: a set of pixels made of rectangles, used for clipping and for
// the shape of windows. It is held as horizontal bands, each band a sorted
// list of disjoint column runs, bands sorted and merged where equal, so two
// regions covering the same pixels compare equal.
// The free functions carry the classic names of the region API.

#include <vector>

#include "platform/gui/graphics.h"

class TBitmap;

// Combine modes and region kinds.
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;
constexpr int RGN_ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
// Polygon fill modes.
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;

class TRegion {
 public:
  struct Run {
    int Left;
    int Right;  // exclusive
    friend bool operator==(const Run&, const Run&) = default;
  };
  struct Band {
    int Top;
    int Bottom;  // exclusive
    std::vector<Run> Runs;
    friend bool operator==(const Band&, const Band&) = default;
  };

  TRegion() = default;
  explicit TRegion(const TRect& rect);
  // From rows of runs: rows[i] holds the runs of row top + i (any order,
  // may overlap).
  static TRegion FromRows(int top, const std::vector<std::vector<Run>>& rows);

  bool IsEmpty() const { return bands_.empty(); }
  // The smallest rectangle around the region (all zero when empty).
  TRect GetBounds() const;
  // NULLREGION, SIMPLEREGION (one rectangle) or COMPLEXREGION.
  int GetKind() const;
  bool Contains(int x, int y) const;
  // The region as disjoint rectangles, top to bottom, left to right.
  std::vector<TRect> GetRects() const;
  const std::vector<Band>& GetBands() const { return bands_; }
  void Offset(int dx, int dy);
  // This region combined with `other` (RGN_AND, RGN_OR, RGN_XOR,
  // RGN_DIFF: this minus other; RGN_COPY: this).
  TRegion Combined(const TRegion& other, int mode) const;

  friend bool operator==(const TRegion&, const TRegion&) = default;

 private:
  std::vector<Band> bands_;
};

TRegion CreateRectRgn(int left, int top, int right, int bottom);
// A rectangle with corners rounded by quarter ellipses of w x h pixels, as
// the window shapes use.
TRegion CreateRoundRectRgn(int left, int top, int right, int bottom, int w, int h);
TRegion CreateEllipticRgn(int left, int top, int right, int bottom);
TRegion CreatePolygonRgn(const TPoint* points, int count, int fillMode);
// dest = a combined with b (see TRegion::Combined); returns the kind of the
// result.
int CombineRgn(TRegion& dest, const TRegion& a, const TRegion& b, int mode);
inline bool PtInRegion(const TRegion& region, int x, int y) { return region.Contains(x, y); }
inline void OffsetRgn(TRegion& region, int dx, int dy) { region.Offset(dx, dy); }
// The pixels of `bitmap` whose colour differs from `transparentColor`,
// offset by (x, y): each run of such pixels in a row is one rectangle.
TRegion RegionFromBitmap(const TBitmap& bitmap, TColor transparentColor, int x = 0, int y = 0);
