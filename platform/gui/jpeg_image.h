#pragma once
// `TJPEGImage`: a JPEG picture. It holds the picture as a bitmap and the
// compressed file; assigning a bitmap compresses it (baseline JPEG, 4:2:0
// sampling, with `CompressionQuality`), loading a file keeps its bytes and
// decodes them.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gui/bitmap.h"

class TJPEGImage : public TGraphic {
 public:
  // The quality a new picture compresses with (1..100).
  static constexpr int DefaultCompressionQuality = 90;

  TJPEGImage() = default;

  int GetWidth() const override { return bitmap_.GetWidth(); }
  int GetHeight() const override { return bitmap_.GetHeight(); }

  int GetCompressionQuality() const { return quality_; }
  // Values outside 1..100 are clipped. Takes effect at the next Assign.
  void SetCompressionQuality(int value);
  bool GetGrayscale() const { return grayscale_; }
  // A greyscale picture has one component. Takes effect at the next Assign.
  void SetGrayscale(bool value) { grayscale_ = value; }

  // Compresses the bitmap (an indexed one through its palette).
  void Assign(const TBitmap& source);
  // The decoded picture as a 24-bit bitmap.
  void AssignTo(TBitmap& target) const { target.Assign(bitmap_); }
  const TBitmap& GetBitmap() const { return bitmap_; }

  // The JPEG file.
  const std::vector<std::uint8_t>& GetData() const { return data_; }
  void LoadFromBytes(const std::uint8_t* data, std::size_t size);
  void SaveToStream(TStream& stream) const;
  void LoadFromStream(TStream& stream);

  void Draw(TCanvas& canvas, const TRect& rect) const override;
  void LoadFromFile(const std::string& fileName) override;
  void SaveToFile(const std::string& fileName) const override;

 private:
  TBitmap bitmap_;
  std::vector<std::uint8_t> data_;
  int quality_ = DefaultCompressionQuality;
  bool grayscale_ = false;
};
