#pragma once
// `TPicture`: the picture of an image control: empty, or one graphic (a
// bitmap, an icon, a JPEG picture). Whoever changes the picture through
// Bitmap() in place calls Changed() afterwards, so the control showing it
// follows.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/graphics.h"

class TBitmap;

class TPicture {
 public:
  TPicture();
  ~TPicture();
  TPicture(const TPicture&) = delete;
  TPicture& operator=(const TPicture&) = delete;

  // The graphic, or null when the picture is empty.
  TGraphic* Graphic() const { return graphic_.get(); }
  void SetGraphic(std::unique_ptr<TGraphic> Value);
  // The picture as a bitmap: the graphic when it is one, else a new empty
  // bitmap replacing it.
  TBitmap* Bitmap();
  // A copy of `Source` becomes the picture.
  void Assign(const TBitmap& Source);
  int Width() const;
  int Height() const;
  bool Empty() const;
  void Clear();
  // Reads a BMP, PNG or JPEG file or file in memory (recognised by its
  // first bytes).
  void LoadFromFile(const std::string& FileName);
  void LoadFromBytes(const std::vector<std::uint8_t>& Bytes);
  // The picture as a PNG file in memory (empty when the picture is).
  std::vector<std::uint8_t> SaveToBytes() const;

  void Changed();
  std::function<void()> OnChange;

 private:
  std::unique_ptr<TGraphic> graphic_;
};
