/*
 * Packs a block in one pass and unpacks it again. The compressor tries at each position a long
 * run, then a back reference found through a hash table of earlier positions, then a literal, and
 * records the choice as one bit of a control word placed ahead of its up to 16 items. The
 * decompressor reads those bits from the top to tell the items apart, so both sides must agree on
 * the limits below.
 */
#include "ui/visual/lzrw.h"

#include <array>
#include <cstring>

namespace {

// A distance has 12 bits of the two-byte item.
constexpr std::size_t kMaxDistance = 4095;
// The length less kMinMatch has the low 4 bits of the item, so 15 + 3 = 18 is the longest match.
constexpr std::size_t kMaxMatch = 18;
constexpr std::size_t kMinMatch = 3;
constexpr std::size_t kMinRun = 16;
// Keeps the count field at 4095 - 16 = 4079 or less. Its high byte then stays below 16, which
// leaves the distance bits of the item zero, the mark of a run.
constexpr std::size_t kMaxRun = 4095;
constexpr std::int64_t kEmpty = -1;

[[noreturn]] void Damaged() { throw ELZRWError("Compressed data is damaged"); }

std::size_t Stored(const std::uint8_t* Source, std::uint8_t* Dest, std::size_t Length) {
  Dest[0] = kLZRWStored;
  if (Length) std::memcpy(Dest + 1, Source, Length);
  return Length + 1;
}

}  // namespace

std::size_t LZRWCompress(const std::uint8_t* Source, std::uint8_t* Dest, std::size_t Length) {
  const std::size_t n = Length;
  // Whole positions, not 16-bit ones, so blocks of any length stay correct.
  std::array<std::int64_t, 4096> table;
  table.fill(kEmpty);

  // Every write below is checked against n first: once the block would grow
  // past n bytes it is stored instead, so Dest never needs more than n + 1.
  if (n < 3) return Stored(Source, Dest, n);
  Dest[0] = kLZRWCompressed;
  std::size_t control = 1, out = 3, i = 0;
  unsigned bits = 0;
  std::uint16_t word = 0;
  // A short group is shifted up so that its first item sits in the top bit: three items with bits
  // 101 give 0xA000.
  auto flush = [&](unsigned used) {
    auto w = static_cast<std::uint16_t>(word << (16 - used));
    Dest[control] = static_cast<std::uint8_t>(w >> 8);
    Dest[control + 1] = static_cast<std::uint8_t>(w);
  };

  while (i < n) {
    if (bits == 16) {
      if (out + 2 > n) return Stored(Source, Dest, n);
      flush(16);
      // The two bytes of the next control word are reserved now and filled once its items are
      // known.
      control = out;
      out += 2;
      bits = 0;
      word = 0;
    }
    const std::uint8_t b0 = Source[i];
    std::size_t run = 1;
    while (run < kMaxRun && i + run < n && Source[i + run] == b0) ++run;
    if (run >= kMinRun) {
      if (out + 4 > n) return Stored(Source, Dest, n);
      const std::size_t count = run - kMinRun;
      // A run of 300 has count 284, or 0x011C, and is written as 00 01 1C and the repeated byte.
      Dest[out] = 0;
      Dest[out + 1] = static_cast<std::uint8_t>(count >> 8);
      Dest[out + 2] = static_cast<std::uint8_t>(count);
      Dest[out + 3] = b0;
      out += 4;
      word = static_cast<std::uint16_t>(word << 1 | 1);
      ++bits;
      i += run;
      continue;
    }
    std::size_t match = 0, distance = 0;
    if (i + 2 < n) {
      const std::uint32_t key =
          ((static_cast<std::uint32_t>(b0) << 4 ^ Source[i + 1]) << 4) ^ Source[i + 2];
      const std::uint32_t h = (key * 40543u >> 4) & 4095u;
      const std::int64_t p = table[h];
      // Positions are entered only where an item starts, not inside a match or run. The old entry
      // is read first, so a candidate lies before i and its distance is never 0.
      table[h] = static_cast<std::int64_t>(i);
      if (p != kEmpty && i - static_cast<std::size_t>(p) <= kMaxDistance) {
        const std::size_t from = static_cast<std::size_t>(p);
        // The bytes themselves are compared, so a hash collision can cost a match but not give a
        // wrong one. The match may run past i into its own bytes.
        while (match < kMaxMatch && i + match < n && Source[from + match] == Source[i + match])
          ++match;
        distance = i - from;
      }
    }
    if (match >= kMinMatch) {
      if (out + 2 > n) return Stored(Source, Dest, n);
      // Distance 5 with length 7 gives 5 << 4 | 4 = 0x54, written as 00 54.
      const std::size_t item = distance << 4 | (match - kMinMatch);
      Dest[out] = static_cast<std::uint8_t>(item >> 8);
      Dest[out + 1] = static_cast<std::uint8_t>(item);
      out += 2;
      word = static_cast<std::uint16_t>(word << 1 | 1);
      i += match;
    } else {
      if (out + 1 > n) return Stored(Source, Dest, n);
      Dest[out++] = b0;
      word = static_cast<std::uint16_t>(word << 1);
      ++i;
    }
    ++bits;
  }
  // At least one item is pending here: n is 3 or more, and a full word is flushed only when
  // another item follows.
  flush(bits);
  return out;
}

std::size_t LZRWDecompress(const std::uint8_t* Source, std::size_t Length, std::uint8_t* Dest,
                           std::size_t DestSize) {
  if (Length < 1) Damaged();
  if (Source[0] == kLZRWStored) {
    if (Length - 1 > DestSize) Damaged();
    if (Length > 1) std::memcpy(Dest, Source + 1, Length - 1);
    return Length - 1;
  }
  if (Source[0] != kLZRWCompressed) Damaged();
  std::size_t in = 1, out = 0;
  while (in < Length) {
    if (in + 2 > Length) Damaged();
    std::uint16_t word = static_cast<std::uint16_t>(Source[in] << 8 | Source[in + 1]);
    in += 2;
    // The end of the input also ends the group, so the filler bits of a short last word are not
    // taken for items.
    for (int k = 0; k < 16 && in < Length; ++k, word = static_cast<std::uint16_t>(word << 1)) {
      if (!(word & 0x8000)) {
        if (out >= DestSize) Damaged();
        Dest[out++] = Source[in++];
        continue;
      }
      if (in + 2 > Length) Damaged();
      const std::size_t item = static_cast<std::size_t>(Source[in]) << 8 | Source[in + 1];
      in += 2;
      const std::size_t distance = item >> 4;
      if (distance) {
        const std::size_t count = (item & 15) + kMinMatch;
        // out never exceeds DestSize, so the subtraction cannot wrap, whereas out + count is not
        // needed at all.
        if (distance > out || count > DestSize - out) Damaged();
        // Byte by byte: an overlapping reference repeats what it copies.
        for (std::size_t j = 0; j < count; ++j, ++out) Dest[out] = Dest[out - distance];
      } else {
        if (in + 2 > Length) Damaged();
        // The second item byte, already passed, is the high part of the count; two more bytes hold
        // its low part and the value.
        const std::size_t count =
            (static_cast<std::size_t>(Source[in - 1]) << 8 | Source[in]) + kMinRun;
        const std::uint8_t value = Source[in + 1];
        in += 2;
        if (count > DestSize - out) Damaged();
        std::memset(Dest + out, value, count);
        out += count;
      }
    }
  }
  return out;
}
