#pragma once
// The palette choice for converting direct-colour pictures to indexed ones.
// The choice is deterministic: the same picture always gives the same
// palette and the same indices.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/gui/colors.h"

// A palette of at most `maxColors` colours for `count` pixels (TColor
// layout; the top byte is ignored). A picture with at most `maxColors`
// distinct colours gets exactly those, in the order they first appear (rows
// from the top); a richer one gets the median-cut palette of its colours
// (boxes of a 5-bit-per-channel histogram split at the median of their
// longest side, each entry the mean colour of its box).
std::vector<TColor> ChoosePalette(const std::uint32_t* pixels, std::size_t count, int maxColors);

// Maps colours to the nearest entry of a palette (smallest squared RGB
// distance, the first entry of equals), remembering earlier answers.
class TPaletteMapper {
 public:
  explicit TPaletteMapper(const std::vector<TColor>& palette) : palette_(palette) {}
  std::uint8_t IndexOf(TColor color);

 private:
  const std::vector<TColor>& palette_;
  std::unordered_map<std::uint32_t, std::uint8_t> cache_;
  // The last answer, for runs of one colour.
  bool hasLast_ = false;
  std::uint32_t lastKey_ = 0;
  std::uint8_t lastIndex_ = 0;
};
