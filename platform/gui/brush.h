#pragma once
// `TBrush`: how a canvas fills areas. A brush with a bitmap tiles the
// bitmap's top-left 8x8 pixels from the canvas's device origin whatever its
// style; hatch styles draw lines of the brush colour and leave the rest;
// bsClear fills nothing (and makes text backgrounds transparent).

#include <memory>

#include "platform/gui/bitmap.h"

class TBrush {
 public:
  TColor GetColor() const { return color_; }
  // Setting a colour turns a clear brush solid.
  void SetColor(TColor value) {
    color_ = value;
    if (style_ == bsClear) style_ = bsSolid;
  }
  TBrushStyle GetStyle() const { return style_; }
  void SetStyle(TBrushStyle value) { style_ = value; }
  // The pattern; nullptr for none. The brush keeps its own copy.
  const TBitmap* GetBitmap() const { return bitmap_.get(); }
  void SetBitmap(const TBitmap* value) {
    bitmap_ = value ? std::make_shared<const TBitmap>(*value) : nullptr;
  }

 private:
  TColor color_ = clWhite;
  TBrushStyle style_ = bsSolid;
  std::shared_ptr<const TBitmap> bitmap_;
};
