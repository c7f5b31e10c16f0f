/*
 * Reduces 32-bit pixels to a limited palette and finds the palette entry nearest to a colour.
 * ChoosePalette returns the exact colours while they fit the limit and otherwise hands all pixels
 * to MedianCut, which counts them in a coarse histogram, splits it into boxes and averages each
 * box. TPaletteMapper works separately on a given palette and remembers its answers.
 */
#include "platform/gui/color_quantizer.h"

#include <algorithm>
#include <array>

namespace {

// The sums hold full 8-bit channel values, so averages are not bound to the histogram's steps of
// 8.
struct Bin {
  std::uint64_t count = 0;
  std::uint64_t r = 0, g = 0, b = 0;
};

// A box of the 32x32x32 histogram, bounds inclusive.
struct Box {
  int lo[3];
  int hi[3];
  std::uint64_t count;
};

// Each channel is 0 to 31 and takes five bits: (1, 2, 3) gives 1024 + 64 + 3 = 1091.
int BinIndex(int r, int g, int b) { return (r << 10) | (g << 5) | b; }

std::uint64_t BoxCount(const std::vector<Bin>& bins, const Box& box) {
  std::uint64_t n = 0;
  for (int r = box.lo[0]; r <= box.hi[0]; ++r)
    for (int g = box.lo[1]; g <= box.hi[1]; ++g)
      for (int b = box.lo[2]; b <= box.hi[2]; ++b) n += bins[BinIndex(r, g, b)].count;
  return n;
}

// Shrinks the box to the bins that hold pixels.
void Shrink(const std::vector<Bin>& bins, Box& box) {
  // The bounds start inside out. A box without pixels keeps lo 31 and hi 0, so loops over it do
  // nothing and it is not splittable.
  int lo[3] = {31, 31, 31}, hi[3] = {0, 0, 0};
  for (int r = box.lo[0]; r <= box.hi[0]; ++r)
    for (int g = box.lo[1]; g <= box.hi[1]; ++g)
      for (int b = box.lo[2]; b <= box.hi[2]; ++b)
        if (bins[BinIndex(r, g, b)].count) {
          int c[3] = {r, g, b};
          for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], c[i]);
            hi[i] = std::max(hi[i], c[i]);
          }
        }
  for (int i = 0; i < 3; ++i) {
    box.lo[i] = lo[i];
    box.hi[i] = hi[i];
  }
}

TColor MeanColor(const std::vector<Bin>& bins, const Box& box) {
  Bin sum;
  for (int r = box.lo[0]; r <= box.hi[0]; ++r)
    for (int g = box.lo[1]; g <= box.hi[1]; ++g)
      for (int b = box.lo[2]; b <= box.hi[2]; ++b) {
        const Bin& bin = bins[BinIndex(r, g, b)];
        sum.count += bin.count;
        sum.r += bin.r;
        sum.g += bin.g;
        sum.b += bin.b;
      }
  if (sum.count == 0) return clBlack;
  // Half the count is added to round to nearest: a sum of 7 over 2 pixels gives 4.
  auto mean = [&](std::uint64_t v) { return static_cast<int>((v + sum.count / 2) / sum.count); };
  return RGB(mean(sum.r), mean(sum.g), mean(sum.b));
}

std::vector<TColor> MedianCut(const std::uint32_t* pixels, std::size_t count, int maxColors) {
  std::vector<Bin> bins(32 * 32 * 32);
  for (std::size_t i = 0; i < count; ++i) {
    int r = GetRValue(pixels[i]), g = GetGValue(pixels[i]), b = GetBValue(pixels[i]);
    Bin& bin = bins[BinIndex(r >> 3, g >> 3, b >> 3)];
    ++bin.count;
    bin.r += r;
    bin.g += g;
    bin.b += b;
  }
  std::vector<Box> boxes;
  Box all{{0, 0, 0}, {31, 31, 31}, count};
  Shrink(bins, all);
  boxes.push_back(all);
  while (static_cast<int>(boxes.size()) < maxColors) {
    // Split the most populous box that spans more than one bin.
    int pick = -1;
    for (int i = 0; i < static_cast<int>(boxes.size()); ++i) {
      const Box& b = boxes[i];
      bool splittable = b.hi[0] > b.lo[0] || b.hi[1] > b.lo[1] || b.hi[2] > b.lo[2];
      if (splittable && (pick < 0 || b.count > boxes[pick].count)) pick = i;
    }
    if (pick < 0) break;
    Box box = boxes[pick];
    int axis = 0;
    for (int i = 1; i < 3; ++i)
      if (box.hi[i] - box.lo[i] > box.hi[axis] - box.lo[axis]) axis = i;
    // The median plane along the axis.
    std::uint64_t half = box.count / 2, seen = 0;
    int cut = box.lo[axis];
    // Stops before the last plane so that the second half keeps at least one; as the box is
    // shrunk, its outer planes hold pixels and neither half is empty. With planes of 10, 50 and 40
    // pixels, half is 50, `seen` goes 10, 60, and the cut falls after the second plane.
    for (int v = box.lo[axis]; v < box.hi[axis]; ++v) {
      Box slice = box;
      slice.lo[axis] = slice.hi[axis] = v;
      seen += BoxCount(bins, slice);
      cut = v;
      if (seen >= half) break;
    }
    Box first = box, second = box;
    first.hi[axis] = cut;
    second.lo[axis] = cut + 1;
    Shrink(bins, first);
    Shrink(bins, second);
    first.count = BoxCount(bins, first);
    second.count = BoxCount(bins, second);
    boxes[pick] = first;
    boxes.push_back(second);
  }
  std::vector<TColor> palette;
  for (const Box& box : boxes) palette.push_back(MeanColor(bins, box));
  return palette;
}

}  // namespace

std::vector<TColor> ChoosePalette(const std::uint32_t* pixels, std::size_t count, int maxColors) {
  std::vector<TColor> distinct;
  std::unordered_map<std::uint32_t, int> seen;
  // Not a colour seen yet: the test for i > 0 keeps a black first pixel from passing as a repeat.
  std::uint32_t previous = 0;
  for (std::size_t i = 0; i < count; ++i) {
    std::uint32_t c = pixels[i] & 0xFFFFFF;
    // Runs of one colour (most of a page) are looked up once.
    if (i > 0 && c == previous) continue;
    previous = c;
    if (seen.emplace(c, 0).second) {
      distinct.push_back(static_cast<TColor>(c));
      if (static_cast<int>(distinct.size()) > maxColors) return MedianCut(pixels, count, maxColors);
    }
  }
  return distinct;
}

// Tries the last colour, then the cache, then scans the palette for the smallest squared RGB
// distance; on a tie the lower index wins. The result is one byte, so the palette may have at most
// 256 entries, and cached answers hold only while it stays unchanged.
std::uint8_t TPaletteMapper::IndexOf(TColor color) {
  std::uint32_t key = static_cast<std::uint32_t>(color) & 0xFFFFFF;
  if (hasLast_ && key == lastKey_) return lastIndex_;
  auto found = cache_.find(key);
  if (found != cache_.end()) {
    hasLast_ = true;
    lastKey_ = key;
    return lastIndex_ = found->second;
  }
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < static_cast<int>(palette_.size()); ++i) {
    long dr = GetRValue(palette_[i]) - GetRValue(color);
    long dg = GetGValue(palette_[i]) - GetGValue(color);
    long db = GetBValue(palette_[i]) - GetBValue(color);
    long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
      if (d == 0) break;
    }
  }
  auto index = static_cast<std::uint8_t>(best);
  cache_.emplace(key, index);
  hasLast_ = true;
  lastKey_ = key;
  return lastIndex_ = index;
}
