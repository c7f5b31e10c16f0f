/*
 * Recognises picture formats by their leading bytes and moves whole encoded files between byte
 * vectors and disk or a TStream, without decoding pixels. File paths go through MapFilePath before
 * opening, while error messages keep the name the caller gave. Failures are reported by
 * exceptions.
 */
#include "platform/gui/image_codecs.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/gui/graphics.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/streams.h"

TImageFileFormat DetectImageFormat(const std::uint8_t* data, std::size_t size) {
  static const std::uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // Each test checks the size first, so a short or empty buffer falls through to Unknown without
  // being read past its end.
  if (size >= 8 && std::memcmp(data, png, 8) == 0) return TImageFileFormat::Png;
  if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
    return TImageFileFormat::Jpeg;
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') return TImageFileFormat::Bmp;
  return TImageFileFormat::Unknown;
}

std::vector<std::uint8_t> ReadImageFile(const std::string& fileName) {
  std::ifstream in(MapFilePath(fileName), std::ios::binary);
  if (!in) throw EFOpenError("Cannot open file \"" + fileName + "\"");
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteImageFile(const std::string& fileName, const std::vector<std::uint8_t>& data) {
  std::ofstream out(MapFilePath(fileName), std::ios::binary | std::ios::trunc);
  if (!out) throw EFCreateError("Cannot create file \"" + fileName + "\"");
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  // Flushing here brings out a failed write of buffered bytes; the stream's destructor would lose
  // it silently.
  if (!out.flush()) throw EWriteError("Cannot write file \"" + fileName + "\"");
}

std::vector<std::uint8_t> ReadImageStream(TStream& stream) {
  const std::int64_t available = stream.Size() - stream.Position();
  if (available <= 0) throw EInvalidGraphic("Bitmap image is not valid");
  std::vector<std::uint8_t> data(14);
  std::int64_t length = available;
  if (available >= 14) {
    stream.ReadBuffer(data.data(), 14);
    if (data[0] == 'B' && data[1] == 'M') {
      // The size is little-endian: bytes 36 10 00 00 (hex) give 0x1036 = 4150. The 64-bit cast
      // keeps a top byte of 0x80 or more from turning it negative.
      std::int64_t size =
          data[2] | (data[3] << 8) | (data[4] << 16) | (static_cast<std::int64_t>(data[5]) << 24);
      // With 5000 bytes available, a size of 1000 leaves the stream just after the picture; a size
      // of 0 or 6000 is ignored and all 5000 are read.
      if (size >= 14 && size <= available) length = size;
    }
  } else {
    data.resize(available);
    stream.ReadBuffer(data.data(), static_cast<std::int32_t>(available));
    return data;
  }
  data.resize(static_cast<std::size_t>(length));
  if (length > 14) stream.ReadBuffer(data.data() + 14, static_cast<std::int32_t>(length - 14));
  return data;
}

void WriteImageStream(TStream& stream, const std::vector<std::uint8_t>& data) {
  stream.WriteBuffer(data.data(), static_cast<std::int32_t>(data.size()));
}
