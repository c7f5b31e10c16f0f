/*
 * Keeps a compressed picture and its decoded bitmap in step. File and stream loading both end in
 * LoadFromBytes, and saving writes the stored bytes without compressing them again.
 */
#include "platform/gui/jpeg_image.h"

#include <algorithm>

#include "platform/gui/canvas.h"
#include "platform/gui/image_codecs.h"

void TJPEGImage::SetCompressionQuality(int value) { quality_ = std::clamp(value, 1, 100); }

void TJPEGImage::Assign(const TBitmap& source) {
  data_ = EncodeJpeg(source, quality_, grayscale_);
  // Decoding the new bytes makes the drawn picture show the same compression loss as the saved
  // one.
  DecodeJpeg(data_.data(), data_.size(), bitmap_);
}

void TJPEGImage::LoadFromBytes(const std::uint8_t* data, std::size_t size) {
  // A local bitmap takes the result first, so a throwing decode leaves the old picture and its
  // bytes in place.
  TBitmap decoded;
  DecodeJpeg(data, size, decoded);
  bitmap_ = std::move(decoded);
  data_.assign(data, data + size);
}

void TJPEGImage::Draw(TCanvas& canvas, const TRect& rect) const {
  canvas.StretchDraw(rect, bitmap_);
}

void TJPEGImage::LoadFromFile(const std::string& fileName) {
  std::vector<std::uint8_t> data = ReadImageFile(fileName);
  LoadFromBytes(data.data(), data.size());
}

void TJPEGImage::SaveToFile(const std::string& fileName) const {
  if (data_.empty()) throw EInvalidGraphic("Cannot save an empty picture");
  WriteImageFile(fileName, data_);
}

void TJPEGImage::LoadFromStream(TStream& stream) {
  std::vector<std::uint8_t> data = ReadImageStream(stream);
  LoadFromBytes(data.data(), data.size());
}

void TJPEGImage::SaveToStream(TStream& stream) const {
  if (data_.empty()) throw EInvalidGraphic("Cannot save an empty picture");
  WriteImageStream(stream, data_);
}
