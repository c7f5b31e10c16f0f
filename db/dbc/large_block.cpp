// Heap or large-page-aligned mapped blocks, with freed mapped blocks kept
// for reuse and new ones prepared ahead by a helper thread.

#include "db/dbc/large_block.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace {

struct TRetainedBlocks {
  std::mutex Lock;
  std::vector<TDbLargeBlock> Free;
  size_t FreeBytes = 0;
  size_t InUse = 0;
  size_t Peak = 0;
  // Sizes the helper thread is to map and fault in ahead of use, so that a
  // growing cache does not wait for the kernel at every new large page.
  std::deque<size_t> Wanted;
  std::condition_variable WantedAdded;
  bool HelperStarted = false;
  // How many blocks of one size are kept ready ahead of a growing cache.
  size_t Ahead = 2;
};

// Never destroyed: blocks may be freed by static destructors at exit, and
// the helper thread uses it until the process ends.
TRetainedBlocks& Retained() {
  static auto* retained = new TRetainedBlocks;
  return *retained;
}

TDbLargeBlock MapBlock(size_t rounded) {
  // Map one large page more than needed and cut the ends away, so that the
  // block starts on a large-page boundary.
  const size_t span = rounded + kDbLargePage;
  void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return {};
  const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t aligned = (start + kDbLargePage - 1) & ~(uintptr_t{kDbLargePage} - 1);
  if (aligned > start) munmap(mapped, aligned - start);
  const size_t tail = span - (aligned - start) - rounded;
  if (tail > 0) munmap(reinterpret_cast<void*>(aligned + rounded), tail);
  madvise(reinterpret_cast<void*>(aligned), rounded, MADV_HUGEPAGE);
  return TDbLargeBlock{reinterpret_cast<uint8_t*>(aligned), rounded, true};
}

size_t RoundedToLargePages(size_t bytes) {
  return (bytes + kDbLargePage - 1) / kDbLargePage * kDbLargePage;
}

// The helper thread: maps each wanted block, writes a zero byte into every
// page so that the kernel provides the memory now, and keeps the block for
// the next taker.
void PrepareBlocks() {
  TRetainedBlocks& retained = Retained();
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  std::unique_lock<std::mutex> guard(retained.Lock);
  for (;;) {
    retained.WantedAdded.wait(guard, [&] { return !retained.Wanted.empty(); });
    const size_t bytes = retained.Wanted.front();
    guard.unlock();
    const TDbLargeBlock block = MapBlock(bytes);
    if (block.Data) {
      volatile uint8_t* data = block.Data;
      for (size_t offset = 0; offset < block.Bytes; offset += page) data[offset] = 0;
    }
    guard.lock();
    retained.Wanted.pop_front();
    if (block.Data) {
      retained.Free.push_back(block);
      retained.FreeBytes += block.Bytes;
    }
  }
}

// With the lock held: asks the helper for blocks of `bytes` until Ahead of
// them are kept or on their way.
void WantAhead(TRetainedBlocks& retained, size_t bytes) {
  size_t coming =
      static_cast<size_t>(std::count(retained.Wanted.begin(), retained.Wanted.end(), bytes));
  for (const TDbLargeBlock& block : retained.Free) coming += block.Bytes == bytes ? 1 : 0;
  if (coming >= retained.Ahead) return;
  if (!retained.HelperStarted) {
    try {
      std::thread(PrepareBlocks).detach();
    } catch (const std::exception&) {
      return;  // no helper: blocks are then mapped when taken
    }
    retained.HelperStarted = true;
  }
  for (; coming < retained.Ahead; ++coming) retained.Wanted.push_back(bytes);
  retained.WantedAdded.notify_one();
}

// A mapped block of `rounded` bytes, a kept one when there is one of that
// size; null data when no mapping could be made. `ahead`: more blocks of
// the size are likely to follow (a cache's blocks, not a growing array).
TDbLargeBlock TakeMappedBlock(size_t rounded, bool ahead) {
  TRetainedBlocks& retained = Retained();
  {
    std::lock_guard<std::mutex> guard(retained.Lock);
    retained.InUse += rounded;
    retained.Peak = std::max(retained.Peak, retained.InUse);
    // A cache takes its blocks one after another: have the next ones ready.
    if (ahead) WantAhead(retained, rounded);
    for (size_t i = retained.Free.size(); i-- > 0;) {
      if (retained.Free[i].Bytes != rounded) continue;
      const TDbLargeBlock block = retained.Free[i];
      retained.Free[i] = retained.Free.back();
      retained.Free.pop_back();
      retained.FreeBytes -= rounded;
      return block;
    }
  }
  const TDbLargeBlock block = MapBlock(rounded);
  if (!block.Data) {
    std::lock_guard<std::mutex> guard(retained.Lock);
    retained.InUse -= rounded;
  }
  return block;
}

}  // namespace

TDbLargeBlock AllocateLargeBlock(size_t bytes) {
  if (bytes >= kDbLargePage) {
    const TDbLargeBlock block = TakeMappedBlock(RoundedToLargePages(bytes), true);
    if (block.Data) return block;
  }
  TDbLargeBlock block;
  block.Data = static_cast<uint8_t*>(std::malloc(bytes));
  if (!block.Data) throw std::bad_alloc();
  block.Bytes = bytes;
  return block;
}

void FreeLargeBlock(const TDbLargeBlock& block) {
  if (!block.Data) return;
  if (!block.Mapped) {
    std::free(block.Data);
    return;
  }
  TRetainedBlocks& retained = Retained();
  {
    std::lock_guard<std::mutex> guard(retained.Lock);
    retained.InUse -= block.Bytes;
    const size_t limit = std::min(retained.Peak, kDbRetainedLimit);
    if (retained.FreeBytes + block.Bytes <= limit) {
      retained.Free.push_back(block);
      retained.FreeBytes += block.Bytes;
      return;
    }
  }
  munmap(block.Data, block.Bytes);
}

void* AllocateLargeArray(size_t bytes) {
  if (bytes < kDbLargePage) {
    void* data = std::malloc(bytes == 0 ? 1 : bytes);
    if (!data) throw std::bad_alloc();
    return data;
  }
  const TDbLargeBlock block = TakeMappedBlock(RoundedToLargePages(bytes), false);
  if (!block.Data) throw std::bad_alloc();
  return block.Data;
}

void FreeLargeArray(void* data, size_t bytes) {
  if (!data) return;
  if (bytes < kDbLargePage) {
    std::free(data);
    return;
  }
  FreeLargeBlock(TDbLargeBlock{static_cast<uint8_t*>(data), RoundedToLargePages(bytes), true});
}

void SetLargeBlocksAhead(size_t count) {
  TRetainedBlocks& retained = Retained();
  std::lock_guard<std::mutex> guard(retained.Lock);
  retained.Ahead = count;
}

void ReleaseRetainedLargeBlocks() {
  std::vector<TDbLargeBlock> blocks;
  {
    TRetainedBlocks& retained = Retained();
    std::lock_guard<std::mutex> guard(retained.Lock);
    blocks.swap(retained.Free);
    retained.FreeBytes = 0;
  }
  for (const TDbLargeBlock& block : blocks) munmap(block.Data, block.Bytes);
}

size_t RetainedLargeBlockBytes() {
  TRetainedBlocks& retained = Retained();
  std::lock_guard<std::mutex> guard(retained.Lock);
  return retained.FreeBytes;
}
