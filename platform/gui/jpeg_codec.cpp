// JPEG files through libjpeg. libjpeg reports errors through a callback
// that must not return; it long-jumps back here, and only plain C data
// lives between the jump target and the jump.

// jpeglib.h needs size_t and FILE declared before it.
// clang-format off
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
// clang-format on

#include "platform/gui/bitmap.h"
#include "platform/gui/image_codecs.h"

namespace {

// libjpeg sees only the base part; the jump target and the message travel behind it, where OnError
// reaches them through info->err.
struct ErrorManager {
  // Must stay the first member, because OnError casts the address of this part back to the whole
  // ErrorManager.
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr info) {
  auto* err = reinterpret_cast<ErrorManager*>(info->err);
  info->err->format_message(info, err->message);
  std::longjmp(err->jump, 1);
}

// Drops libjpeg's warnings and trace output, so only conditions raised through error_exit make
// Compress or Decompress fail by a jump.
void OnMessage(j_common_ptr, int) {}

// Compresses `rows` (width * components bytes each); false with `message`
// filled on failure. `out`/`outSize` receive a malloc'ed buffer.
bool Compress(const std::uint8_t* rows, int width, int height, int components, int quality,
              unsigned char** out, unsigned long* outSize, char* message) {
  jpeg_compress_struct info;
  ErrorManager err;
  info.err = jpeg_std_error(&err.base);
  err.base.error_exit = OnError;
  err.base.emit_message = OnMessage;
  // Set before the first libjpeg call that can raise an error, since OnError needs a valid target.
  // A jump arrives here with a nonzero value, and the text is copied out because err ends with
  // this function.
  if (setjmp(err.jump)) {
    std::strcpy(message, err.message);
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, out, outSize);
  info.image_width = width;
  info.image_height = height;
  info.input_components = components;
  info.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
  // The defaults depend on in_color_space, so that is set first; they also choose a quality of
  // their own, so jpeg_set_quality has to follow.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // Rows are packed without padding: at width 5 with 3 components, row 2 starts at byte 2 * 5 *
    // 3 = 30. The cast comes first so that the whole product is computed in size_t.
    JSAMPROW row = const_cast<JSAMPROW>(rows + static_cast<std::size_t>(info.next_scanline) *
                                                   width * components);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

// Reads the size first (pixels == nullptr), then the RGB pixels.
bool Decompress(const std::uint8_t* data, std::size_t size, int* width, int* height,
                std::uint8_t* pixels, char* message) {
  jpeg_decompress_struct info;
  ErrorManager err;
  info.err = jpeg_std_error(&err.base);
  err.base.error_exit = OnError;
  err.base.emit_message = OnMessage;
  if (setjmp(err.jump)) {
    std::strcpy(message, err.message);
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  // libjpeg has no conversion from these four-component spaces to the RGB output requested below,
  // so they are refused with a plain message before decompression starts.
  if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
    std::strcpy(message, "CMYK pictures are not supported");
    jpeg_destroy_decompress(&info);
    return false;
  }
  info.out_color_space = JCS_RGB;
  if (!pixels) {
    // Reading the header does not fill in the output size; this call computes it without starting
    // the decompression.
    jpeg_calc_output_dimensions(&info);
    *width = static_cast<int>(info.output_width);
    *height = static_cast<int>(info.output_height);
    jpeg_destroy_decompress(&info);
    return true;
  }
  jpeg_start_decompress(&info);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = pixels + static_cast<std::size_t>(info.output_scanline) * info.output_width * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

std::vector<std::uint8_t> EncodeJpeg(const TBitmap& bitmap, int quality, bool grayscale) {
  const int width = bitmap.GetWidth(), height = bitmap.GetHeight();
  if (width <= 0 || height <= 0) throw EInvalidGraphic("Cannot save an empty picture");
  const int n = grayscale ? 1 : 3;
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * height * n);
  std::uint8_t* dst = rows.data();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      TColor c = bitmap.GetPixel(x, y);
      // The weights add up to 1000 and the 500 rounds to the nearest level: pure red gives (76245
      // + 500) / 1000 = 76, and white stays 255.
      if (grayscale) {
        *dst++ = static_cast<std::uint8_t>(
            (GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114 + 500) / 1000);
      } else {
        *dst++ = GetRValue(c);
        *dst++ = GetGValue(c);
        *dst++ = GetBValue(c);
      }
    }
  // A null pointer with size zero tells jpeg_mem_dest to allocate the buffer itself.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  char message[JMSG_LENGTH_MAX] = "";
  bool ok = Compress(rows.data(), width, height, n, quality, &buffer, &size, message);
  std::vector<std::uint8_t> out;
  if (ok) out.assign(buffer, buffer + size);
  std::free(buffer);
  if (!ok) throw EInvalidGraphic(std::string("JPEG error: ") + message);
  return out;
}

void DecodeJpeg(const std::uint8_t* data, std::size_t size, TBitmap& bitmap) {
  int width = 0, height = 0;
  char message[JMSG_LENGTH_MAX] = "";
  if (!Decompress(data, size, &width, &height, nullptr, message))
    throw EInvalidGraphic(std::string("JPEG error: ") + message);
  // Checked between the two passes, so no pixel buffer is allocated for a size beyond
  // MaxPicturePixels. The product is taken in 64 bits, as 60000 * 60000 does not fit an int.
  if (width <= 0 || height <= 0 || static_cast<std::int64_t>(width) * height > MaxPicturePixels)
    throw EInvalidGraphic("JPEG error: bad picture size");
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3);
  if (!Decompress(data, size, &width, &height, pixels.data(), message))
    throw EInvalidGraphic(std::string("JPEG error: ") + message);
  TBitmap result(width, height, pf24bit);
  const std::uint8_t* src = pixels.data();
  for (int y = 0; y < height; ++y) {
    // Each pixel is written as one 32-bit word with the top byte set to 0xFF: red 255, green 128,
    // blue 0 becomes 0xFF0080FF.
    auto* dst = reinterpret_cast<std::uint32_t*>(result.ScanLine(y));
    for (int x = 0; x < width; ++x, src += 3)
      dst[x] = static_cast<std::uint32_t>(RGB(src[0], src[1], src[2])) | 0xFF000000u;
  }
  // The target changes only after the whole picture is decoded, so an error thrown above leaves it
  // as it was.
  bitmap.Assign(result);
}
