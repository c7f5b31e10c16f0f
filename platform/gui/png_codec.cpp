// PNG files through libpng's simplified interface (no long jumps).

#include <png.h>

#include <cstring>

#include "platform/gui/bitmap.h"
#include "platform/gui/image_codecs.h"

namespace {

// Frees the libpng image on every path.
struct PngImage {
  png_image image;
  PngImage() {
    // libpng requires a zeroed structure with the version set before its first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
  }
  ~PngImage() { png_image_free(&image); }
};

// The message is copied into the exception before unwinding frees the image it belongs to.
[[noreturn]] void Fail(const png_image& image) {
  throw EInvalidGraphic(std::string("PNG image is not valid: ") + image.message);
}

}  // namespace

// Gathers the rows into one packed buffer in a layout libpng knows, then writes it in two passes.
// A bitmap without area throws.
std::vector<std::uint8_t> EncodePng(const TBitmap& bitmap) {
  const int width = bitmap.GetWidth(), height = bitmap.GetHeight();
  if (width <= 0 || height <= 0) throw EInvalidGraphic("Cannot save an empty picture");
  PngImage png;
  png.image.width = width;
  png.image.height = height;
  std::vector<std::uint8_t> pixels;
  std::vector<std::uint8_t> colormap;
  if (bitmap.IsIndexed()) {
    png.image.format = PNG_FORMAT_RGB_COLORMAP;
    const auto& palette = bitmap.GetPalette();
    // The entry count must match the colormap, which holds three bytes per colour: 16 colours make
    // 48 bytes.
    png.image.colormap_entries = static_cast<png_uint_32>(palette.size());
    for (TColor c : palette) {
      colormap.push_back(GetRValue(c));
      colormap.push_back(GetGValue(c));
      colormap.push_back(GetBValue(c));
    }
    pixels.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
      std::memcpy(&pixels[static_cast<std::size_t>(y) * width], bitmap.ScanLine(y), width);
  } else {
    const bool alpha = bitmap.GetPixelFormat() == pf32bit;
    // Rows that are not indexed take four bytes per pixel in the bitmap. Without alpha only the
    // first three are copied: bytes 0 to 2, then 4 to 6.
    const int n = alpha ? 4 : 3;
    png.image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    pixels.resize(static_cast<std::size_t>(width) * height * n);
    std::uint8_t* dst = pixels.data();
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* src = bitmap.ScanLine(y);
      for (int x = 0; x < width; ++x, dst += n, src += 4) std::memcpy(dst, src, n);
    }
  }
  // With a null buffer libpng only reports the size needed; the second call writes the data. The
  // row stride of 0 tells it that the rows are packed.
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&png.image, nullptr, &size, 0, pixels.data(), 0,
                                 colormap.empty() ? nullptr : colormap.data()))
    Fail(png.image);
  std::vector<std::uint8_t> out(size);
  if (!png_image_write_to_memory(&png.image, out.data(), &size, 0, pixels.data(), 0,
                                 colormap.empty() ? nullptr : colormap.data()))
    Fail(png.image);
  // The second call sets the size really written, so the vector is trimmed to it.
  out.resize(size);
  return out;
}

// Decodes into a local bitmap that is assigned at the very end, so failing input leaves the
// caller's bitmap unchanged.
void DecodePng(const std::uint8_t* data, std::size_t size, TBitmap& bitmap) {
  PngImage png;
  if (!png_image_begin_read_from_memory(&png.image, data, size)) Fail(png.image);
  // The header alone gives the size, so the limit applies before pixel buffers are allocated. The
  // product is taken in 64 bits: 70000 by 70000 is 4.9 billion, too much for 32.
  if (static_cast<std::int64_t>(png.image.width) * png.image.height > MaxPicturePixels)
    throw EInvalidGraphic("PNG image is too large");
  const int width = static_cast<int>(png.image.width), height = static_cast<int>(png.image.height);
  const bool alpha = png.image.format & PNG_FORMAT_FLAG_ALPHA;
  // A palette with transparency is read as RGBA instead, since the palette built here has only
  // red, green and blue.
  const bool indexed = (png.image.format & PNG_FORMAT_FLAG_COLORMAP) && !alpha;
  TBitmap result;
  if (indexed) {
    // The format must be set before the buffers are sized, because the size macros compute from
    // it.
    png.image.format = PNG_FORMAT_RGB_COLORMAP;
    std::vector<std::uint8_t> indices(PNG_IMAGE_SIZE(png.image));
    std::vector<std::uint8_t> colormap(PNG_IMAGE_COLORMAP_SIZE(png.image));
    if (!png_image_finish_read(&png.image, nullptr, indices.data(), 0, colormap.data()))
      Fail(png.image);
    std::vector<TColor> palette;
    // Finishing the read has set colormap_entries to the number of colours in use, so unused room
    // in the buffer is not copied.
    for (png_uint_32 i = 0; i < png.image.colormap_entries; ++i)
      palette.push_back(RGB(colormap[i * 3], colormap[i * 3 + 1], colormap[i * 3 + 2]));
    result.SetPixelFormat(pf8bit);
    result.SetSize(width, height);
    result.SetPalette(palette);
    for (int y = 0; y < height; ++y)
      std::memcpy(result.ScanLine(y), &indices[static_cast<std::size_t>(y) * width], width);
  } else {
    // Read with four bytes per pixel even without alpha, matching the bitmap's rows: at width 300
    // each row is 1200 bytes. The pixel format then records whether alpha counts.
    png.image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(png.image));
    if (!png_image_finish_read(&png.image, nullptr, pixels.data(), 0, nullptr)) Fail(png.image);
    result.SetPixelFormat(alpha ? pf32bit : pf24bit);
    result.SetSize(width, height);
    for (int y = 0; y < height; ++y)
      std::memcpy(result.ScanLine(y), &pixels[static_cast<std::size_t>(y) * width * 4],
                  static_cast<std::size_t>(width) * 4);
  }
  bitmap.Assign(result);
}
