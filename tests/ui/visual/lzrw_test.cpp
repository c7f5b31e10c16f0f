// The block compressor: the block forms, round trips, and damaged blocks.
#include "ui/visual/lzrw.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Compress(const Bytes& in) {
  Bytes out(LZRWBufferSize(in.size()));
  out.resize(LZRWCompress(in.data(), out.data(), in.size()));
  return out;
}

Bytes Decompress(const Bytes& block, std::size_t room) {
  Bytes out(room);
  out.resize(LZRWDecompress(block.data(), block.size(), out.data(), room));
  return out;
}

TEST(Lzrw, BlockForms) {
  // A run of 100 equal bytes: one run item after the method byte and the
  // control word (first bit set).
  EXPECT_EQ(Compress(Bytes(100, 'x')), (Bytes{64, 0x80, 0x00, 0, 0, 84, 'x'}));
  // A repeated pattern: three literals, then one reference 3 bytes back of
  // 9 bytes (overlapping what it copies).
  Bytes abc = {'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c'};
  EXPECT_EQ(Compress(abc), (Bytes{64, 0x10, 0x00, 'a', 'b', 'c', 0x00, 0x36}));
  EXPECT_EQ(Decompress(Compress(abc), abc.size()), abc);
  // Too short to gain anything: stored.
  EXPECT_EQ(Compress(Bytes{}), Bytes{128});
  EXPECT_EQ(Compress(Bytes{7, 7}), (Bytes{128, 7, 7}));
}

TEST(Lzrw, IncompressibleDataIsStored) {
  std::mt19937 rng(7);
  Bytes data(1000);
  for (auto& b : data) b = static_cast<std::uint8_t>(rng());
  Bytes block = Compress(data);
  ASSERT_EQ(block.size(), data.size() + 1);
  EXPECT_EQ(block[0], 128);
  EXPECT_EQ(Bytes(block.begin() + 1, block.end()), data);
  EXPECT_EQ(Decompress(block, data.size()), data);
}

TEST(Lzrw, RoundTripsBuffersOfEveryKind) {
  std::mt19937 rng(42);
  // Sizes around the item and control-word boundaries, and the container
  // files' block size.
  for (std::size_t size : {1u, 3u, 4u, 15u, 16u, 17u, 100u, 4095u, 4096u, 5000u, 32781u, 70000u}) {
    for (int kind = 0; kind < 4; ++kind) {
      Bytes data(size);
      for (std::size_t i = 0; i < size; ++i) {
        switch (kind) {
          case 0:  // noise
            data[i] = static_cast<std::uint8_t>(rng());
            break;
          case 1:  // few symbols: many short references
            data[i] = static_cast<std::uint8_t>('a' + rng() % 4);
            break;
          case 2:  // runs of random length
            data[i] = i && rng() % 40 ? data[i - 1] : static_cast<std::uint8_t>(rng());
            break;
          default:  // text-like with distant repeats
            data[i] = static_cast<std::uint8_t>(" etaoinshrdlu"[(i * 7 + i / 300) % 13]);
        }
      }
      Bytes block = Compress(data);
      ASSERT_LE(block.size(), size + 1);
      ASSERT_EQ(Decompress(block, size), data) << size << " kind " << kind;
      if (kind == 2 && size >= 100) {
        EXPECT_LT(block.size(), size / 2) << size;
      }
    }
  }
}

TEST(Lzrw, DamagedBlocksFailWithoutTouchingOutsideTheBuffers) {
  struct Case {
    const char* what;
    Bytes block;
    std::size_t room;
  } cases[] = {
      {"empty", {}, 10},
      {"unknown method", {7, 1, 2}, 10},
      {"control word cut", {64, 0x80}, 10},
      {"reference cut", {64, 0x80, 0x00, 0x00}, 10},
      {"run cut", {64, 0x80, 0x00, 0x00, 0x00, 0x05}, 100},
      {"reference before the start", {64, 0x10, 0x00, 'a', 'b', 'c', 0x00, 0x46}, 100},
      {"reference beyond the room", {64, 0x10, 0x00, 'a', 'b', 'c', 0x00, 0x3F}, 10},
      {"run beyond the room", {64, 0x80, 0x00, 0x00, 0x0F, 0xFF, 'x'}, 4000},
      {"literal beyond the room", {64, 0x00, 0x00, 'a', 'b', 'c'}, 2},
      {"stored beyond the room", {128, 1, 2, 3}, 2},
  };
  for (const Case& c : cases) {
    Bytes out(c.room);
    EXPECT_THROW(LZRWDecompress(c.block.data(), c.block.size(), out.data(), out.size()), ELZRWError)
        << c.what;
  }
  // The largest run fits exactly.
  Bytes block = {64, 0x80, 0x00, 0x00, 0x0F, 0xFF, 'x'};
  EXPECT_EQ(Decompress(block, 4095 + 16), Bytes(4095 + 16, 'x'));
}

}  // namespace
