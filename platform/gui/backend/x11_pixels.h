#pragma once
// The window system's pixels (0x00BBGGRR) in the layout of an X TrueColor
// visual, given by its colour masks.

#include <cstdint>

// The position of the lowest set bit of a colour mask.
inline int MaskShift(unsigned long mask) {
  int s = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++s;
  }
  return s;
}

class TX11PixelPacker {
 public:
  // `extra` is set in every pixel (the alpha bits of an opaque pixel).
  TX11PixelPacker(unsigned long redMask, unsigned long greenMask, unsigned long blueMask,
                  std::uint32_t extra = 0)
      : rs_(MaskShift(redMask)),
        gs_(MaskShift(greenMask)),
        bs_(MaskShift(blueMask)),
        extra_(extra) {}
  std::uint32_t operator()(std::uint32_t p) const {
    return extra_ | ((p & 0xFF) << rs_) | (((p >> 8) & 0xFF) << gs_) | (((p >> 16) & 0xFF) << bs_);
  }

 private:
  int rs_, gs_, bs_;
  std::uint32_t extra_;
};
