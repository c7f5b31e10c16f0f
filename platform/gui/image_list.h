#pragma once
// `TImageList`: a row of equally sized images, each with a mask, drawn
// masked and, for disabled controls, greyed: the image's ink (its opaque
// pixels that are not white) is drawn in the button highlight colour one
// pixel right and down, then in the button shadow colour in place.

#include <cstdint>
#include <vector>

#include "platform/gui/bitmap.h"

class TCanvas;
class TIcon;

class TImageList {
 public:
  explicit TImageList(int width = 16, int height = 16);

  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  // Changing the size removes all images.
  void SetSize(int width, int height);
  int GetCount() const { return static_cast<int>(images_.size()); }

  // Adds the images of `image` cut into pieces of the list's width (a
  // narrower picture gives one image). `mask` (optional) has white where
  // pixels are transparent. Returns the index of the first image added.
  int Add(const TBitmap& image, const TBitmap* mask);
  // As Add, with the pixels of `maskColor` transparent.
  int AddMasked(const TBitmap& image, TColor maskColor);
  int AddIcon(const TIcon& icon);
  // Raises EInvalidOperation for an index outside the list.
  void Delete(int index);
  void Clear() { images_.clear(); }

  // Draws image `index` at (x, y); nothing for an index outside the list.
  void Draw(TCanvas& canvas, int x, int y, int index, bool enabled = true) const;
  // The image's colours, its transparent pixels black.
  void GetBitmap(int index, TBitmap& target) const;
  void GetIcon(int index, TIcon& target) const;

 private:
  struct Image {
    TBitmap colors;
    std::vector<std::uint8_t> opaque;
  };
  const Image& At(int index) const;
  int AddPieces(const TBitmap& image, const std::vector<std::uint8_t>& opaque);

  int width_, height_;
  std::vector<Image> images_;
};
