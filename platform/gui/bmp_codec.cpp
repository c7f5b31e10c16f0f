// BMP files: the 14-byte file header, an info header (12, 40, 52, 56, 108
// or 124 bytes), a colour table for 1, 4 and 8 bits, then the rows from the
// bottom up (top down for a negative height), each padded to 4 bytes.

#include <algorithm>
#include <cstring>

#include "platform/gui/bitmap.h"
#include "platform/gui/image_codecs.h"

namespace {

constexpr int kPixelsPerMetre = 3780;  // 96 dpi

// Writes the low byte first whatever the byte order of the machine, as BMP fields need; bits above
// the sixteenth are dropped.
void Put16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

[[noreturn]] void Invalid() { throw EInvalidGraphic("Bitmap image is not valid"); }

// Bounds-checked little-endian reading.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint32_t U16(std::size_t at) const {
    Need(at, 2);
    return data_[at] | (data_[at + 1] << 8);
  }
  std::uint32_t U32(std::size_t at) const {
    Need(at, 4);
    return U16(at) | (U16(at + 2) << 16);
  }
  std::uint8_t U8(std::size_t at) const {
    Need(at, 1);
    return data_[at];
  }
  // Tests `n` against the bytes left rather than testing `at + n`, which could wrap round for a
  // huge offset. With 10 bytes, at 8 and n 4: 4 > 2, so it raises EInvalidGraphic.
  void Need(std::size_t at, std::size_t n) const {
    if (at > size_ || n > size_ - at) Invalid();
  }
  // Unchecked, for the pixel loops: the caller must first pass the whole range it will read to
  // Need.
  const std::uint8_t* At(std::size_t at) const { return data_ + at; }
  std::size_t Size() const { return size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

// Bits per pixel in the saved file. The direct formats other than pf32bit are written as 24 bits
// and so lose their alpha byte.
int BitCount(TPixelFormat format) {
  switch (format) {
    case pf1bit:
      return 1;
    case pf4bit:
      return 4;
    case pf8bit:
      return 8;
    case pf32bit:
      return 32;
    default:
      return 24;
  }
}

// Decodes RLE8 or RLE4 data into one index per pixel (rows bottom-up as
// stored; absent pixels stay 0).
void DecodeRle(const Reader& in, std::size_t at, std::size_t end, int bits, int width, int height,
               std::vector<std::uint8_t>& indices) {
  int x = 0, y = 0;
  // Pixels beyond the right edge are dropped, but x still counts them, so an overlong run neither
  // spills into the next row nor writes outside `indices`.
  auto put = [&](int v) {
    if (x < width && y < height) indices[static_cast<std::size_t>(y) * width + x] = v;
    ++x;
  };
  // Each step needs a two-byte pair. Data that stops early between pairs is accepted and leaves
  // the remaining pixels at index 0, while a run cut short inside its own bytes raises.
  while (at + 1 < end && y < height) {
    int count = in.U8(at), value = in.U8(at + 1);
    at += 2;
    if (count > 0) {
      // An encoded run. For RLE4 the two halves of the value alternate, high half first: count 5
      // with value 0x12 gives 1, 2, 1, 2, 1.
      for (int i = 0; i < count; ++i)
        put(bits == 8 ? value : (i % 2 == 0 ? value >> 4 : value & 0x0F));
    } else if (value == 0) {
      x = 0;
      ++y;
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      // A delta moves the position right and on by whole stored rows; the pixels skipped keep
      // index 0.
      x += in.U8(at);
      y += in.U8(at + 1);
      at += 2;
    } else {
      // A literal run of `value` pixels, padded in the file to an even length. Five RLE4 pixels
      // take (5 + 1) / 2 = 3 bytes, and `at` then moves on by 4.
      int bytes = bits == 8 ? value : (value + 1) / 2;
      in.Need(at, bytes);
      for (int i = 0; i < value; ++i) {
        int b = in.U8(at + (bits == 8 ? i : i / 2));
        put(bits == 8 ? b : (i % 2 == 0 ? b >> 4 : b & 0x0F));
      }
      at += (bytes + 1) & ~1;
    }
  }
}

// The shift and width of a bit mask, for BI_BITFIELDS.
void MaskShape(std::uint32_t mask, int& shift, int& bits) {
  shift = 0;
  bits = 0;
  // Without this return the loop below would never end for a zero mask. The width of 0 makes
  // Channel give 0. For 0x03E0 the results are shift 5 and bits 5; only the lowest unbroken run of
  // ones is counted.
  if (!mask) return;
  while (!(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  while (mask & 1) {
    mask >>= 1;
    ++bits;
  }
}

// Scales a masked field to 0..255, rounding to nearest by adding half of `max`. A 5-bit value of
// 16 gives (16 * 255 + 15) / 31 = 132, and 31 gives 255.
int Channel(std::uint32_t v, std::uint32_t mask, int shift, int bits) {
  if (!bits) return 0;
  std::uint32_t c = (v & mask) >> shift;
  std::uint32_t max = (bits >= 32) ? 0xFFFFFFFFu : ((1u << bits) - 1);
  return static_cast<int>((c * 255 + max / 2) / max);
}

}  // namespace

std::vector<std::uint8_t> EncodeBmp(const TBitmap& bitmap) {
  const int bits = BitCount(bitmap.GetPixelFormat());
  const int width = bitmap.GetWidth(), height = bitmap.GetHeight();
  // Row length rounded up to whole 32-bit units: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 =
  // 3 units, so 12 bytes with 3 of filler.
  const int stride = ((width * bits + 31) / 32) * 4;
  const int colors = bits <= 8 ? (1 << bits) : 0;
  // Where the pixels start: both headers, then four bytes per colour. An 8-bit picture gives 54 +
  // 1024 = 1078.
  const std::uint32_t offset = 14 + 40 + colors * 4;
  const std::uint32_t imageSize = static_cast<std::uint32_t>(stride) * height;

  std::vector<std::uint8_t> out;
  out.reserve(offset + imageSize);
  out.push_back('B');
  out.push_back('M');
  Put32(out, offset + imageSize);
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, width);
  // The height is written positive, which declares the rows bottom-up; the loop below must keep to
  // that order.
  Put32(out, height);
  Put16(out, 1);
  Put16(out, bits);
  Put32(out, 0);  // BI_RGB
  Put32(out, imageSize);
  Put32(out, kPixelsPerMetre);
  Put32(out, kPixelsPerMetre);
  Put32(out, colors);
  Put32(out, 0);
  for (int i = 0; i < colors; ++i) {
    // The table must have exactly `colors` entries because `offset` counts on it, so a shorter
    // palette is filled up with black.
    TColor c = i < static_cast<int>(bitmap.GetPalette().size()) ? bitmap.GetPalette()[i] : 0;
    out.push_back(GetBValue(c));
    out.push_back(GetGValue(c));
    out.push_back(GetRValue(c));
    out.push_back(0);
  }
  std::vector<std::uint8_t> row(stride);
  for (int y = height - 1; y >= 0; --y) {
    // The 1- and 4-bit cases only OR bits in, so the previous row must be cleared first; this also
    // keeps the filler bytes zero.
    std::fill(row.begin(), row.end(), 0);
    const std::uint8_t* src = bitmap.ScanLine(y);
    for (int x = 0; x < width; ++x) {
      switch (bits) {
        case 1:
          // The leftmost pixel goes in the highest bit: x = 10 lands in byte 1, shifted left by 5.
          row[x / 8] |= (src[x] & 1) << (7 - x % 8);
          break;
        case 4:
          row[x / 2] |= (src[x] & 0x0F) << (x % 2 ? 0 : 4);
          break;
        case 8:
          row[x] = src[x];
          break;
        case 24:
          // ScanLine holds R, G, B, A while the file wants B, G, R, so the first and third bytes
          // change places.
          row[x * 3] = src[x * 4 + 2];
          row[x * 3 + 1] = src[x * 4 + 1];
          row[x * 3 + 2] = src[x * 4];
          break;
        default:
          row[x * 4] = src[x * 4 + 2];
          row[x * 4 + 1] = src[x * 4 + 1];
          row[x * 4 + 2] = src[x * 4];
          row[x * 4 + 3] = src[x * 4 + 3];
          break;
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

void DecodeBmp(const std::uint8_t* data, std::size_t size, TBitmap& bitmap) {
  Reader in(data, size);
  // The letters "BM" read as a little-endian number. Reads through U8, U16 and U32 raise
  // EInvalidGraphic when the file is too short.
  if (in.U16(0) != 0x4D42) Invalid();
  const std::uint32_t offset = in.U32(10);
  const std::uint32_t headerSize = in.U32(14);
  int width, height, bits;
  std::uint32_t compression = 0, colorsUsed = 0;
  std::size_t paletteAt = 14 + headerSize;
  int paletteEntrySize = 4;
  if (headerSize == 12) {
    // The 12-byte header has 16-bit sizes, no compression or colour count, and three-byte colour
    // entries. `colorsUsed` stays 0, so a full table is expected.
    width = static_cast<std::int16_t>(in.U16(18));
    height = static_cast<std::int16_t>(in.U16(20));
    bits = in.U16(24);
    paletteEntrySize = 3;
  } else if (headerSize >= 40 && headerSize <= 124) {
    width = static_cast<std::int32_t>(in.U32(18));
    height = static_cast<std::int32_t>(in.U32(22));
    bits = in.U16(28);
    compression = in.U32(30);
    colorsUsed = in.U32(46);
  } else {
    Invalid();
  }
  const bool topDown = height < 0;
  // Taken in 64 bits: the most negative height has no positive int.
  const std::int64_t rows = height < 0 ? -static_cast<std::int64_t>(height) : height;
  // `rows` is 64 bits wide, so the product is too and cannot wrap before the limit is tested. This
  // must come before any buffer is sized from the dimensions.
  if (width <= 0 || rows <= 0 || width * rows > MaxPicturePixels) Invalid();
  height = static_cast<int>(rows);
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) Invalid();

  // Masks of 16- and 32-bit pictures.
  std::uint32_t masks[3] = {0, 0, 0};
  if (bits == 16) {
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  } else if (bits == 32) {
    masks[0] = 0xFF0000;
    masks[1] = 0x00FF00;
    masks[2] = 0x0000FF;
  }
  if (compression == 3) {  // BI_BITFIELDS: masks after a 40-byte header
    // Longer headers hold the masks inside themselves at this same offset, 54, so only the 40-byte
    // header pushes the colour table back.
    for (int i = 0; i < 3; ++i) masks[i] = in.U32(14 + 40 + 4 * i);
    if (headerSize == 40) paletteAt += 12;
  } else if (compression == 1 && bits != 8) {
    Invalid();
  } else if (compression == 2 && bits != 4) {
    Invalid();
  } else if (compression > 3) {
    throw EInvalidGraphic("Bitmap compression not supported");
  }

  // Decoding fills a separate bitmap that is assigned at the very end, so an exception on the way
  // leaves the caller's `bitmap` as it was.
  TBitmap result;
  if (bits <= 8) {
    const int max = 1 << bits;
    // A count of 0 means a full table, and a larger one is cut to what the bits can address. A
    // 4-bit file with 10 colours reads 10 entries; the other 6 are added below as black.
    int count = colorsUsed ? static_cast<int>(std::min<std::uint32_t>(colorsUsed, max)) : max;
    std::vector<TColor> palette(count);
    for (int i = 0; i < count; ++i) {
      std::size_t at = paletteAt + static_cast<std::size_t>(i) * paletteEntrySize;
      palette[i] = RGB(in.U8(at + 2), in.U8(at + 1), in.U8(at));
    }
    result.SetPixelFormat(bits == 1 ? pf1bit : bits == 4 ? pf4bit : pf8bit);
    result.SetSize(width, height);
    palette.resize(1 << bits, clBlack);
    result.SetPalette(palette);
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(width) * height, 0);
    if (compression == 1 || compression == 2) {
      DecodeRle(in, offset, size, bits, width, height, indices);
    } else {
      const std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
      // Covers every stored row at once, since the loop below reads through At without checks.
      in.Need(offset, stride * height);
      for (int y = 0; y < height; ++y) {
        const std::uint8_t* src = in.At(offset + stride * y);
        std::uint8_t* dst = &indices[static_cast<std::size_t>(y) * width];
        for (int x = 0; x < width; ++x) {
          int v = bits == 8   ? src[x]
                  : bits == 4 ? (src[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F
                              : (src[x / 8] >> (7 - x % 8)) & 1;
          // An index past the colours the file supplied becomes 0: with 10 entries, 12 is stored
          // as 0.
          dst[x] = static_cast<std::uint8_t>(v < count ? v : 0);
        }
      }
    }
    for (int y = 0; y < height; ++y) {
      // `indices` is in stored order. For a bottom-up picture of height 3, stored row 0 goes to
      // row 2.
      int row = topDown ? y : height - 1 - y;
      std::memcpy(result.ScanLine(row), &indices[static_cast<std::size_t>(y) * width], width);
    }
  } else {
    result.SetPixelFormat(bits == 32 ? pf32bit : pf24bit);
    result.SetSize(width, height);
    const std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    in.Need(offset, stride * height);
    int shift[3], width3[3];
    for (int i = 0; i < 3; ++i) MaskShape(masks[i], shift[i], width3[i]);
    // A 32-bit file whose fourth bytes are all zero has no alpha.
    bool alpha = false;
    // The search stops at the first fourth byte that isn't zero; from then on each pixel takes its
    // own. BI_BITFIELDS pictures are left out and come out opaque.
    if (bits == 32 && compression != 3)
      for (int y = 0; y < height && !alpha; ++y)
        for (int x = 0; x < width && !alpha; ++x) alpha = in.At(offset + stride * y)[x * 4 + 3];
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* src = in.At(offset + stride * y);
      auto* dst = reinterpret_cast<std::uint32_t*>(result.ScanLine(topDown ? y : height - 1 - y));
      for (int x = 0; x < width; ++x) {
        int r, g, b, a = 0xFF;
        if (bits == 24) {
          b = src[x * 3];
          g = src[x * 3 + 1];
          r = src[x * 3 + 2];
        } else {
          std::uint32_t v = bits == 16
                                ? (src[x * 2] | (src[x * 2 + 1] << 8))
                                : (src[x * 4] | (src[x * 4 + 1] << 8) | (src[x * 4 + 2] << 16) |
                                   (static_cast<std::uint32_t>(src[x * 4 + 3]) << 24));
          r = Channel(v, masks[0], shift[0], width3[0]);
          g = Channel(v, masks[1], shift[1], width3[1]);
          b = Channel(v, masks[2], shift[2], width3[2]);
          if (alpha) a = src[x * 4 + 3];
        }
        // Packs the pixel as TBitmap keeps it, red in the low byte and alpha in the top one.
        dst[x] = static_cast<std::uint32_t>(RGB(r, g, b)) | (static_cast<std::uint32_t>(a) << 24);
      }
    }
  }
  bitmap.Assign(result);
}
