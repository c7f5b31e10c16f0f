// Fuzz target of the block decompressor: any input either decompresses
// within the room given or fails with ELZRWError; and every input
// compresses and comes back unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ui/visual/lzrw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 70000) return 0;
  // The first byte chooses the room, so that tight rooms are tried too.
  std::size_t room = size ? static_cast<std::size_t>(data[0]) * 160 : 0;
  std::vector<std::uint8_t> out(room);
  try {
    std::size_t n = LZRWDecompress(data, size, out.data(), out.size());
    if (n > room) std::abort();
  } catch (const ELZRWError&) {
  }
  std::vector<std::uint8_t> block(LZRWBufferSize(size));
  std::size_t length = LZRWCompress(data, block.data(), size);
  if (length > size + 1) std::abort();
  std::vector<std::uint8_t> back(size + 1);
  std::size_t n = LZRWDecompress(block.data(), length, back.data(), size);
  if (n != size || (size && std::memcmp(back.data(), data, size) != 0)) std::abort();
  return 0;
}
