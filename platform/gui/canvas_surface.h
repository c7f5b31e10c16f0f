#pragma once
// The pixel access of a canvas: reading and writing device pixels of the
// bitmap, limited to the bitmap and the clip region. Private to the canvas
// sources.

#include <optional>

#include "platform/gui/bitmap.h"
#include "platform/gui/canvas.h"
#include "platform/gui/color_quantizer.h"

class TCanvas::Surface {
 public:
  Surface(TBitmap& bitmap, const std::optional<TRegion>& clip)
      : bitmap_(bitmap),
        clip_(clip ? &*clip : nullptr),
        width_(bitmap.GetWidth()),
        height_(bitmap.GetHeight()),
        direct_(bitmap.IsIndexed() ? nullptr : bitmap.Pixels32()) {}

  int Width() const { return width_; }
  int Height() const { return height_; }

  // Calls f(x0, x1) for each visible part [x0, x1) of the row run.
  template <class F>
  void Span(int y, int x0, int x1, F&& f) const {
    if (y < 0 || y >= height_) return;
    x0 = x0 < 0 ? 0 : x0;
    x1 = x1 > width_ ? width_ : x1;
    if (x0 >= x1) return;
    if (!clip_) {
      f(x0, x1);
      return;
    }
    for (const auto& band : clip_->GetBands()) {
      if (band.Bottom <= y) continue;
      if (band.Top > y) break;
      for (const auto& run : band.Runs) {
        int a = run.Left > x0 ? run.Left : x0, b = run.Right < x1 ? run.Right : x1;
        if (a < b) f(a, b);
      }
      break;
    }
  }

  bool Visible(int x, int y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_ && (!clip_ || clip_->Contains(x, y));
  }

  // The RGB colour of a pixel inside the bitmap.
  TColor Get(int x, int y) const {
    if (direct_)
      return static_cast<TColor>(direct_[static_cast<std::size_t>(y) * width_ + x] & 0xFFFFFF);
    return bitmap_.GetPalette()[bitmap_.ScanLine(y)[x]];
  }

  // Writes an RGB colour to a pixel inside the bitmap.
  void Put(int x, int y, TColor rgb) {
    if (direct_) {
      direct_[static_cast<std::size_t>(y) * width_ + x] =
          static_cast<std::uint32_t>(rgb & 0xFFFFFF) | 0xFF000000u;
      return;
    }
    if (!mapper_) mapper_.emplace(bitmap_.GetPalette());
    bitmap_.ScanLine(y)[x] = mapper_->IndexOf(rgb);
  }

 private:
  TBitmap& bitmap_;
  const TRegion* clip_;
  int width_, height_;
  std::uint32_t* direct_;
  std::optional<TPaletteMapper> mapper_;
};
