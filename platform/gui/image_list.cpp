/*
 * Keeps equally sized pictures, each as a 24-bit bitmap plus one opacity byte per pixel, row by
 * row. The Add methods differ only in how they work out which source pixels are opaque; AddPieces
 * then cuts picture and mask into list entries. Draw plots pixel by pixel and skips transparent
 * ones. Indexes are positions in the vector, so deleting an image shifts the later ones down.
 */
#include "platform/gui/image_list.h"

#include <algorithm>

#include "platform/gui/canvas.h"
#include "platform/gui/icon.h"

TImageList::TImageList(int width, int height)
    : width_(std::max(width, 1)), height_(std::max(height, 1)) {}

// Stored masks are indexed with the current width, so images of the old size cannot stay. They are
// removed even when the size is unchanged.
void TImageList::SetSize(int width, int height) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  images_.clear();
}

const TImageList::Image& TImageList::At(int index) const {
  if (index < 0 || index >= GetCount())
    throw EInvalidOperation("Invalid image list index " + std::to_string(index));
  return images_[index];
}

// `opaque` must hold one byte per pixel of `image`, in rows of the image's own width. Leftover
// columns are dropped: a picture 40 wide in a list 16 wide gives two pieces, and columns 32 to 39
// are lost.
int TImageList::AddPieces(const TBitmap& image, const std::vector<std::uint8_t>& opaque) {
  const int first = GetCount();
  const int pieces = std::max(1, image.GetWidth() / width_);
  for (int p = 0; p < pieces; ++p) {
    Image piece{TBitmap(width_, height_, pf24bit),
                std::vector<std::uint8_t>(static_cast<std::size_t>(width_) * height_, 0)};
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        const int sx = p * width_ + x;
        // Cells beyond a picture smaller than the list's size become transparent; the bounds tests
        // must come before the mask lookup.
        const bool on = y < image.GetHeight() && sx < image.GetWidth() &&
                        opaque[static_cast<std::size_t>(y) * image.GetWidth() + sx] != 0;
        piece.opaque[static_cast<std::size_t>(y) * width_ + x] = on;
        piece.colors.SetPixel(x, y, on ? image.GetPixel(sx, y) : clBlack);
      }
    images_.push_back(std::move(piece));
  }
  return first;
}

int TImageList::Add(const TBitmap& image, const TBitmap* mask) {
  std::vector<std::uint8_t> opaque(static_cast<std::size_t>(image.GetWidth()) * image.GetHeight(),
                                   1);
  if (mask)
    for (int y = 0; y < image.GetHeight(); ++y)
      for (int x = 0; x < image.GetWidth(); ++x)
        opaque[static_cast<std::size_t>(y) * image.GetWidth() + x] =
            mask->GetPixel(x, y) != clWhite;
  return AddPieces(image, opaque);
}

int TImageList::AddMasked(const TBitmap& image, TColor maskColor) {
  // Resolved to plain RGB first, since it is compared with the pixel values.
  const TColor key = ColorToRGB(maskColor);
  std::vector<std::uint8_t> opaque(static_cast<std::size_t>(image.GetWidth()) * image.GetHeight());
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x)
      opaque[static_cast<std::size_t>(y) * image.GetWidth() + x] = image.GetPixel(x, y) != key;
  return AddPieces(image, opaque);
}

int TImageList::AddIcon(const TIcon& icon) {
  std::vector<std::uint8_t> opaque(static_cast<std::size_t>(icon.GetWidth()) * icon.GetHeight());
  for (int y = 0; y < icon.GetHeight(); ++y)
    for (int x = 0; x < icon.GetWidth(); ++x)
      opaque[static_cast<std::size_t>(y) * icon.GetWidth() + x] = icon.IsOpaque(x, y);
  const int first = GetCount();
  AddPieces(icon.GetImage(), opaque);
  // An icon is one image whatever its width.
  images_.resize(first + 1);
  return first;
}

void TImageList::Delete(int index) {
  // Called only for its range check, which throws before the erase.
  At(index);
  images_.erase(images_.begin() + index);
}

void TImageList::Draw(TCanvas& canvas, int x, int y, int index, bool enabled) const {
  if (index < 0 || index >= GetCount()) return;
  const Image& image = images_[index];
  auto opaque = [&](int px, int py) {
    return image.opaque[static_cast<std::size_t>(py) * width_ + px] != 0;
  };
  if (enabled) {
    for (int py = 0; py < height_; ++py)
      for (int px = 0; px < width_; ++px)
        if (opaque(px, py)) canvas.SetPixels(x + px, y + py, image.colors.GetPixel(px, py));
    return;
  }
  auto ink = [&](int px, int py) {
    return opaque(px, py) && image.colors.GetPixel(px, py) != clWhite;
  };
  // The highlight pass must come first, so that the shadow pass covers it where the two overlap
  // and only the offset rim stays light.
  for (int pass = 0; pass < 2; ++pass) {
    const int offset = pass == 0 ? 1 : 0;
    const TColor color = pass == 0 ? clBtnHighlight : clBtnShadow;
    for (int py = 0; py < height_; ++py)
      for (int px = 0; px < width_; ++px)
        if (ink(px, py)) canvas.SetPixels(x + px + offset, y + py + offset, color);
  }
}

void TImageList::GetBitmap(int index, TBitmap& target) const { target.Assign(At(index).colors); }

void TImageList::GetIcon(int index, TIcon& target) const {
  const Image& image = At(index);
  target.Assign(image.colors, image.opaque);
}
