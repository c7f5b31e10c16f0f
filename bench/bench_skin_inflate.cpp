// Reading a skin file's entry: a 10 MB deflated "SKINDATA.SK2" taken out of
// a skin archive held in memory (the archive walk, the checks and zlib's
// inflate into a growing buffer), against zlib's raw inflate of the same
// stream into a buffer of the known size, in the same run. Also the whole
// reader over a skin of many pictures.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gui/bitmap.h"
#include "tests/ui/skin/memory_archive.h"
#include "ui/skin/skin_archive.h"
#include "ui/skin/skin_file_reader.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Picture-like data: rows of smooth gradients with a little noise, which
// deflates about as well as the pictures of a skin.
Bytes PictureData(std::size_t size) {
  Bytes d(size);
  std::uint32_t noise = 12345;
  for (std::size_t i = 0; i < size; ++i) {
    noise = noise * 1103515245u + 12345u;
    const std::size_t x = i % 3000, y = i / 3000;
    d[i] = static_cast<std::uint8_t>((x / 3 + y * 2) + ((noise >> 28) & 3));
  }
  return d;
}

Bytes RawDeflate(const Bytes& data) {
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  Bytes out(deflateBound(&z, data.size()));
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

Bytes SkinArchive(const Bytes& deflated, std::size_t size) {
  return MemorySkinArchive(deflated.data(), deflated.size(), 8, size);
}

constexpr std::size_t kEntrySize = 10 * 1024 * 1024;

struct Fixture {
  Bytes data = PictureData(kEntrySize);
  Bytes deflated = RawDeflate(data);
  Bytes archive = SkinArchive(deflated, data.size());
};

const Fixture& Data() {
  static const Fixture f;
  return f;
}

void BM_ZlibInflate(benchmark::State& state) {
  const Fixture& f = Data();
  Bytes out(f.data.size());
  for (auto _ : state) {
    z_stream z{};
    inflateInit2(&z, -MAX_WBITS);
    z.next_in = const_cast<Bytef*>(f.deflated.data());
    z.avail_in = static_cast<uInt>(f.deflated.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    if (inflate(&z, Z_FINISH) != Z_STREAM_END) state.SkipWithError("inflate failed");
    inflateEnd(&z);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.data.size()));
  state.counters["compressed_MB"] = static_cast<double>(f.deflated.size()) / (1 << 20);
}
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);

void BM_ExtractSkinEntry(benchmark::State& state) {
  const Fixture& f = Data();
  Bytes out;
  for (auto _ : state) {
    if (ExtractZipEntryData(f.archive.data(), f.archive.size(), "SKINDATA.SK2", "", out) !=
            zeExtracted ||
        out.size() != f.data.size())
      state.SkipWithError("extraction failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.data.size()));
}
BENCHMARK(BM_ExtractSkinEntry)->Unit(benchmark::kMillisecond);

// A skin of 200 pictures of 120 x 30 pixels and a few numbers: the whole
// load, pictures decoded.
void BM_LoadSkin(benchmark::State& state) {
  static const Bytes archive = [] {
    Bytes items(24, 0);
    items[12] = 24;
    items[20] = 24;
    const int pictures = 200;
    std::vector<Bytes> files;
    for (int i = 0; i < pictures; ++i) {
      TBitmap b(120, 30, pf24bit);
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x) b.SetPixel(x, y, RGB(x + i, y * 4, (x ^ y) + i));
      files.push_back(b.SaveToBytes());
    }
    const std::size_t records = pictures + 1;
    items.resize(24 + records * 77, 0);
    for (int i = 0; i < pictures; ++i) {
      const std::size_t at = 24 + static_cast<std::size_t>(i) * 77, offset = items.size();
      items.insert(items.end(), files[i].begin(), files[i].end());
      const std::string name = "SKIN2_PICTURE" + std::to_string(i);
      std::copy(name.begin(), name.end(), items.begin() + static_cast<std::ptrdiff_t>(at));
      auto put = [&](std::size_t p, std::uint32_t v) {
        for (int k = 0; k < 4; ++k) items[p + k] = static_cast<std::uint8_t>(v >> (8 * k));
      };
      items[at + 64] = 0;
      put(at + 65, static_cast<std::uint32_t>(offset));
      put(at + 69, static_cast<std::uint32_t>(files[i].size()));
      put(at + 73, static_cast<std::uint32_t>(at + 77));
    }
    return SkinArchive(RawDeflate(items), items.size());
  }();
  for (auto _ : state) {
    Tsk2SkinFileReader reader;
    reader.LoadFromData(archive.data(), archive.size(), "");
    if (!reader.GetBitmap("SKIN2_PICTURE199")) state.SkipWithError("load failed");
  }
  state.counters["archive_MB"] = static_cast<double>(archive.size()) / (1 << 20);
}
BENCHMARK(BM_LoadSkin)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
