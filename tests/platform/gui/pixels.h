#pragma once
// Pictures of drawn pixels as text, for comparing drawings row by row.

#include <string>
#include <vector>

#include "platform/gui/bitmap.h"

// The pixels of `area` as rows: '#' where the pixel has the colour `ink`,
// '.' elsewhere.
inline std::vector<std::string> Picture(const TBitmap& bitmap, TColor ink, const TRect& area) {
  std::vector<std::string> rows;
  for (int y = area.Top; y < area.Bottom; ++y) {
    std::string row;
    for (int x = area.Left; x < area.Right; ++x) row += bitmap.GetPixel(x, y) == ink ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

inline std::vector<std::string> Picture(const TBitmap& bitmap, TColor ink) {
  return Picture(bitmap, ink, {0, 0, bitmap.GetWidth(), bitmap.GetHeight()});
}

// True when both bitmaps have the same size and pixels.
inline bool SamePixels(const TBitmap& a, const TBitmap& b) {
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return false;
  for (int y = 0; y < a.GetHeight(); ++y)
    for (int x = 0; x < a.GetWidth(); ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
  return true;
}
