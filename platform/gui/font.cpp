/*
 * Converts point sizes to signed pixel heights and back through a rounding MulDiv.
 */
#include "platform/gui/font.h"

#include <cstdint>

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  std::int64_t p = static_cast<std::int64_t>(a) * b;
  bool negative = (p < 0) != (c < 0);
  std::int64_t ap = p < 0 ? -p : p;
  std::int64_t ac = c < 0 ? -static_cast<std::int64_t>(c) : c;
  // Half the divisor is added to round: 8 points give (768 + 36) / 72 = 11.
  std::int64_t q = (ap + ac / 2) / ac;
  return static_cast<int>(negative ? -q : q);
}

int TFont::GetSize() const { return -MulDiv(height_, 72, ScreenPixelsPerInch); }

void TFont::SetSize(int points) { height_ = -MulDiv(points, ScreenPixelsPerInch, 72); }
