#pragma once
// `TIcon`: a small picture with a mask; masked-out pixels are not drawn.
// Files hold an icon as a PNG picture whose alpha channel is the mask
// (alpha below 128 is masked out); a picture without alpha is opaque.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gui/bitmap.h"

class TIcon : public TGraphic {
 public:
  TIcon() = default;

  int GetWidth() const override { return image_.GetWidth(); }
  int GetHeight() const override { return image_.GetHeight(); }

  // The colours (pf24bit).
  const TBitmap& GetImage() const { return image_; }
  // True where the pixel is drawn.
  bool IsOpaque(int x, int y) const;

  // The picture with the pixels of `transparentColor` masked out (clNone:
  // none).
  void AssignMasked(const TBitmap& image, TColor transparentColor);
  // The picture with an explicit mask: `opaque` holds width * height
  // values, non-zero where the pixel is drawn.
  void Assign(const TBitmap& image, std::vector<std::uint8_t> opaque);
  void Assign(const TIcon& source) { *this = source; }

  // Draws the opaque pixels, stretched to `rect` when the sizes differ.
  void Draw(TCanvas& canvas, const TRect& rect) const override;
  void LoadFromFile(const std::string& fileName) override;
  void SaveToFile(const std::string& fileName) const override;

 private:
  TBitmap image_;
  std::vector<std::uint8_t> opaque_;
};
