// The control set's block compressor on the container files' blocks
// (32781 bytes) of picture-like data, against zlib's fastest level on the
// same blocks in the same run; and decompression against zlib's inflate.
// Bytes per second of source data; the counters give the compressed sizes.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "ui/visual/lzrw.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t kBlock = 32781;

// Rows of an image list: flat areas, gradients and a little noise.
Bytes PictureBlock() {
  Bytes d(kBlock);
  std::uint32_t noise = 12345;
  for (std::size_t i = 0; i < d.size(); ++i) {
    noise = noise * 1103515245u + 12345u;
    const std::size_t x = i % 64, y = i / 64;
    d[i] = x < 20 ? 0xC0 : static_cast<std::uint8_t>(x * 3 + y + ((noise >> 29) & 1));
  }
  return d;
}

void BM_LzrwCompress(benchmark::State& state) {
  const Bytes src = PictureBlock();
  Bytes out(LZRWBufferSize(src.size()));
  std::size_t n = 0;
  for (auto _ : state) {
    n = LZRWCompress(src.data(), out.data(), src.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * src.size()));
  state.counters["size"] = static_cast<double>(n);
}
BENCHMARK(BM_LzrwCompress);

void BM_ZlibFastestCompress(benchmark::State& state) {
  const Bytes src = PictureBlock();
  // One stream reset per block, so that zlib's set-up is not counted.
  z_stream z{};
  deflateInit(&z, Z_BEST_SPEED);
  Bytes out(deflateBound(&z, src.size()));
  for (auto _ : state) {
    deflateReset(&z);
    z.next_in = const_cast<Bytef*>(src.data());
    z.avail_in = static_cast<uInt>(src.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * src.size()));
  state.counters["size"] = static_cast<double>(z.total_out);
  deflateEnd(&z);
}
BENCHMARK(BM_ZlibFastestCompress);

void BM_LzrwDecompress(benchmark::State& state) {
  const Bytes src = PictureBlock();
  Bytes block(LZRWBufferSize(src.size()));
  block.resize(LZRWCompress(src.data(), block.data(), src.size()));
  Bytes out(src.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(LZRWDecompress(block.data(), block.size(), out.data(), out.size()));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * src.size()));
}
BENCHMARK(BM_LzrwDecompress);

void BM_ZlibInflate(benchmark::State& state) {
  const Bytes src = PictureBlock();
  Bytes packed(compressBound(src.size()));
  uLongf n = packed.size();
  compress2(packed.data(), &n, src.data(), src.size(), Z_BEST_SPEED);
  packed.resize(n);
  Bytes out(src.size());
  for (auto _ : state) {
    uLongf len = out.size();
    uncompress(out.data(), &len, packed.data(), packed.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * src.size()));
}
BENCHMARK(BM_ZlibInflate);

}  // namespace

BENCHMARK_MAIN();
