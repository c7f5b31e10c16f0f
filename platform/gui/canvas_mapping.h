#pragma once
// `TCanvasMapping`: a scaling mapping mode from logical coordinates to the
// device pixels of a canvas, as the anisotropic mapping mode does it: the
// window (a logical origin and extent) is mapped onto the viewport (a device
// origin and extent), each axis with its own scale:
//   device x = ViewportOrg.X + (x - WindowOrg.X) * ViewportExt.cx / WindowExt.cx
// rounded to the nearest pixel (halves away from zero). Recorded pictures
// (metafile.h) are played through one, so a page kept in fine logical units
// is drawn at any resolution.

#include <cmath>

#include "platform/gui/geometry.h"

struct TCanvasMapping {
  TPoint WindowOrg;
  TSize WindowExt{1, 1};
  TPoint ViewportOrg;
  TSize ViewportExt{1, 1};

  // The mapping that puts the logical rectangle (0, 0, extent) onto the
  // device rectangle `device`.
  static TCanvasMapping Stretch(TSize logicalExtent, const TRect& device) {
    TCanvasMapping m;
    m.WindowExt = {logicalExtent.cx > 0 ? logicalExtent.cx : 1,
                   logicalExtent.cy > 0 ? logicalExtent.cy : 1};
    m.ViewportOrg = device.TopLeft();
    m.ViewportExt = {device.Width(), device.Height()};
    return m;
  }

  // Device pixels per logical unit.
  double ScaleX() const { return static_cast<double>(ViewportExt.cx) / WindowExt.cx; }
  double ScaleY() const { return static_cast<double>(ViewportExt.cy) / WindowExt.cy; }

  int X(int x) const { return ViewportOrg.X + Round((x - WindowOrg.X) * ScaleX()); }
  int Y(int y) const { return ViewportOrg.Y + Round((y - WindowOrg.Y) * ScaleY()); }
  TPoint Point(TPoint p) const { return {X(p.X), Y(p.Y)}; }
  // Corners are mapped one by one, so rectangles that share an edge in
  // logical units share it in pixels too.
  TRect Rect(const TRect& r) const { return {X(r.Left), Y(r.Top), X(r.Right), Y(r.Bottom)}; }
  // Lengths in device pixels.
  int Width(int w) const { return Round(w * ScaleX()); }
  int Height(int h) const { return Round(h * ScaleY()); }

 private:
  static int Round(double v) { return static_cast<int>(std::lround(v)); }
};
