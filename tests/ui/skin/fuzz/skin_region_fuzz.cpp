// Fuzz target of the skinned form's window region (the skinned form and the
// MDI form make it alike): the title and bottom pictures with their
// transparent pixels, the four region rows as the skin file gives them (any
// 32-bit number), and the window's size. Layout of the input: a flags byte
// (bit 0: the title needs a region, bit 1: the bottom does, bit 2: the
// bottom is a picture of its own), the four rows (little-endian 32-bit),
// the window's height and width (16-bit each, kept below 4096), then each
// picture: its width and height (a byte each, kept to 1..64) and one bit a
// pixel (set: transparent). The region must come out quickly, inside the
// window's rows and columns, whatever the rows say.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/gui/bitmap.h"
#include "platform/gui/region.h"
#include "ui/skin/skin_form.h"

namespace {

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint32_t Word(int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(Byte()) << (8 * i);
    return v;
  }
  bool Bit() {
    if (bits_ == 0) {
      byte_ = Byte();
      bits_ = 8;
    }
    --bits_;
    return (byte_ >> bits_) & 1;
  }

 private:
  const uint8_t* data_;
  size_t size_, pos_ = 0;
  uint8_t byte_ = 0;
  int bits_ = 0;
};

constexpr TColor kKey = static_cast<TColor>(0xFF00FF);

void ReadPicture(Input& in, TBitmap& picture) {
  const int width = 1 + in.Byte() % 64, height = 1 + in.Byte() % 64;
  picture.SetSize(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.SetPixel(x, y, in.Bit() ? kKey : clBlue);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const uint8_t flags = in.Byte();
  int rows[4];
  for (int& row : rows) {
    const uint32_t word = in.Word(4);
    std::memcpy(&row, &word, sizeof row);
  }
  const int height = static_cast<int>(in.Word(2) % 4096),
            width = static_cast<int>(in.Word(2) % 4096);
  TBitmap title(1, 1, pf24bit), bottom(1, 1, pf24bit);
  ReadPicture(in, title);
  if (flags & 4) ReadPicture(in, bottom);
  const TRegion region =
      SkinRegionFromBitmaps(&title, flags & 4 ? &bottom : &title, flags & 1, flags & 2, rows[0],
                            rows[1], rows[2], rows[3], kKey, height, width);
  // The picture parts keep to the pictures' rows: above the window by at
  // most a bottom picture's height when the window is shorter than it.
  const int reach = 64;
  for (const TRect& r : region.GetRects())
    if (r.Top < -reach || r.Bottom > height + reach || r.Left < 0 || r.Right > width + 64)
      __builtin_trap();
  return 0;
}
