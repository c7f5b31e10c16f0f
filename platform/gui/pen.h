#pragma once
// `TPen`: how a canvas draws lines and outlines. Dashed and dotted styles
// apply to one-pixel pens; wider pens draw solid.

#include "platform/gui/graphics.h"

class TPen {
 public:
  TColor GetColor() const { return color_; }
  void SetColor(TColor value) { color_ = value; }
  int GetWidth() const { return width_; }
  // Widths below 1 count as 1.
  void SetWidth(int value) { width_ = value < 1 ? 1 : value; }
  TPenStyle GetStyle() const { return style_; }
  void SetStyle(TPenStyle value) { style_ = value; }
  TPenMode GetMode() const { return mode_; }
  void SetMode(TPenMode value) { mode_ = value; }

  friend bool operator==(const TPen&, const TPen&) = default;

 private:
  TColor color_ = clBlack;
  int width_ = 1;
  TPenStyle style_ = psSolid;
  TPenMode mode_ = pmCopy;
};
