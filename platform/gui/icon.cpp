/*
 * Holds a colour bitmap and a separate mask with one byte per pixel, row by row. AssignMasked and
 * LoadFromFile each build a mask, from a key colour or from alpha, and hand it to Assign, which
 * sets picture and mask together so that their sizes agree. Drawing and saving then read the mask
 * through IsOpaque.
 */
#include "platform/gui/icon.h"

#include "platform/gui/canvas.h"
#include "platform/gui/image_codecs.h"

bool TIcon::IsOpaque(int x, int y) const {
  if (x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight()) return false;
  return opaque_[static_cast<std::size_t>(y) * GetWidth() + x] != 0;
}

void TIcon::AssignMasked(const TBitmap& image, TColor transparentColor) {
  std::vector<std::uint8_t> opaque(static_cast<std::size_t>(image.GetWidth()) * image.GetHeight());
  const TColor key = transparentColor == clNone ? -1 : ColorToRGB(transparentColor);
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x)
      opaque[static_cast<std::size_t>(y) * image.GetWidth() + x] = image.GetPixel(x, y) != key;
  Assign(image, std::move(opaque));
}

void TIcon::Assign(const TBitmap& image, std::vector<std::uint8_t> opaque) {
  image_ = image;
  image_.SetPixelFormat(pf24bit);
  image_.SetTransparent(false);
  // A mask that is too short is filled up with opaque pixels and one too long is cut: three values
  // for a 2 by 2 picture leave the fourth pixel drawn.
  opaque.resize(static_cast<std::size_t>(image.GetWidth()) * image.GetHeight(), 1);
  opaque_ = std::move(opaque);
}

void TIcon::Draw(TCanvas& canvas, const TRect& rect) const {
  if (Empty() || rect.IsEmpty()) return;
  const int w = rect.Width(), h = rect.Height();
  for (int y = 0; y < h; ++y) {
    // Samples at the middle of each target pixel. Shrinking 32 rows to 16 takes row 1 for y = 0
    // and row 31 for y = 15; the result stays below the source height. The 64-bit factors keep the
    // product from overflowing.
    const int sy = static_cast<int>((2LL * y + 1) * GetHeight() / (2LL * h));
    for (int x = 0; x < w; ++x) {
      const int sx = static_cast<int>((2LL * x + 1) * GetWidth() / (2LL * w));
      if (IsOpaque(sx, sy)) canvas.SetPixels(rect.Left + x, rect.Top + y, image_.GetPixel(sx, sy));
    }
  }
}

void TIcon::LoadFromFile(const std::string& fileName) {
  TBitmap picture;
  picture.LoadFromFile(fileName);
  std::vector<std::uint8_t> opaque(
      static_cast<std::size_t>(picture.GetWidth()) * picture.GetHeight(), 1);
  // Only a 32-bit picture has alpha, the fourth byte of each pixel: 127 is masked out, 128 is
  // drawn.
  if (picture.GetPixelFormat() == pf32bit)
    for (int y = 0; y < picture.GetHeight(); ++y)
      for (int x = 0; x < picture.GetWidth(); ++x)
        opaque[static_cast<std::size_t>(y) * picture.GetWidth() + x] =
            picture.ScanLine(y)[x * 4 + 3] >= 128;
  Assign(picture, std::move(opaque));
}

void TIcon::SaveToFile(const std::string& fileName) const {
  TBitmap picture = image_;
  picture.SetPixelFormat(pf32bit);
  for (int y = 0; y < picture.GetHeight(); ++y)
    for (int x = 0; x < picture.GetWidth(); ++x)
      picture.ScanLine(y)[x * 4 + 3] = IsOpaque(x, y) ? 0xFF : 0;
  WriteImageFile(fileName, EncodePng(picture));
}
