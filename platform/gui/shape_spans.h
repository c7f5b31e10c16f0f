#pragma once
// The pixels of filled shapes as rows of column runs, shared by the region
// constructors and the canvas so that a shape and its region always cover
// the same pixels.

#include <vector>

#include "platform/gui/region.h"

struct TShapeSpans {
  int Top = 0;                                  // the row of Rows[0]
  std::vector<std::vector<TRegion::Run>> Rows;  // sorted, disjoint runs
};

// A polygon: a pixel (x, y) is inside when the point (x, y) is, by the
// even-odd rule (ALTERNATE) or the non-zero winding rule; points exactly on
// a left or top edge are inside, on a right or bottom edge outside.
TShapeSpans PolygonSpans(const TPoint* points, int count, int fillMode);

// A rectangle (left, top) - (right, bottom), right and bottom excluded,
// with corners cut by quarter ellipses of w x h pixels (an ellipse when w
// and h are the full size). A pixel is inside when its centre is.
TShapeSpans RoundRectSpans(int left, int top, int right, int bottom, int w, int h);
