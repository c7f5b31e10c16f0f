// Heap or mapped blocks (aligned and advised for large pages only when the
// program asks), with freed mapped blocks kept for reuse as far as the
// retention setting allows.

#include "db/dbc/large_block.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

namespace {

struct TRetainedBlocks {
  std::mutex Lock;
  std::vector<TDbLargeBlock> Free;
  size_t FreeBytes = 0;
  size_t Limit = 0;
};

// Whether new mapped blocks are aligned and advised for large pages.
std::atomic<bool> largePages{false};
// Whether the program keeps freed blocks (a retention above 0).
std::atomic<bool> retentionWanted{false};

// Never destroyed: blocks may be freed by static destructors at exit.
TRetainedBlocks& Retained() {
  static auto* retained = new TRetainedBlocks;
  return *retained;
}

TDbLargeBlock MapBlock(size_t rounded) {
  if (!largePages.load(std::memory_order_relaxed)) {
    // Ordinary memory: the kernel faults it in a small page at a time as it
    // is written, as it does the heap's.
    void* mapped =
        mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return {};
    return TDbLargeBlock{static_cast<uint8_t*>(mapped), rounded, true};
  }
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

// A mapped block of `rounded` bytes, a kept one when there is one of that
// size; null data when no mapping could be made.
TDbLargeBlock TakeMappedBlock(size_t rounded) {
  TRetainedBlocks& retained = Retained();
  {
    std::lock_guard<std::mutex> guard(retained.Lock);
    for (size_t i = retained.Free.size(); i-- > 0;) {
      if (retained.Free[i].Bytes != rounded) continue;
      const TDbLargeBlock block = retained.Free[i];
      retained.Free[i] = retained.Free.back();
      retained.Free.pop_back();
      retained.FreeBytes -= rounded;
      return block;
    }
  }
  return MapBlock(rounded);
}

// With the lock held: takes the kept blocks above the limit out of the list.
std::vector<TDbLargeBlock> TakeExcess(TRetainedBlocks& retained) {
  std::vector<TDbLargeBlock> excess;
  while (retained.FreeBytes > retained.Limit) {
    excess.push_back(retained.Free.back());
    retained.FreeBytes -= retained.Free.back().Bytes;
    retained.Free.pop_back();
  }
  return excess;
}

}  // namespace

TDbLargeBlock AllocateLargeBlock(size_t bytes) {
  // Mapped blocks only when they are to be kept for reuse or backed by
  // large pages; otherwise the heap's, which a program that reads query
  // after query reuses without faulting fresh memory in.
  if (bytes >= kDbLargePage && (largePages.load(std::memory_order_relaxed) ||
                                retentionWanted.load(std::memory_order_relaxed))) {
    const TDbLargeBlock block = TakeMappedBlock(RoundedToLargePages(bytes));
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
    if (retained.FreeBytes + block.Bytes <= retained.Limit) {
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
  const TDbLargeBlock block = TakeMappedBlock(RoundedToLargePages(bytes));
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

void SetLargeBlockRetention(size_t bytes) {
  std::vector<TDbLargeBlock> excess;
  {
    TRetainedBlocks& retained = Retained();
    std::lock_guard<std::mutex> guard(retained.Lock);
    retained.Limit = bytes;
    retentionWanted.store(bytes > 0, std::memory_order_relaxed);
    excess = TakeExcess(retained);
  }
  for (const TDbLargeBlock& block : excess) munmap(block.Data, block.Bytes);
}

size_t LargeBlockRetention() {
  TRetainedBlocks& retained = Retained();
  std::lock_guard<std::mutex> guard(retained.Lock);
  return retained.Limit;
}

size_t RetainedLargeBlockBytes() {
  TRetainedBlocks& retained = Retained();
  std::lock_guard<std::mutex> guard(retained.Lock);
  return retained.FreeBytes;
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

void SetLargeBlockPages(bool large) { largePages.store(large, std::memory_order_relaxed); }

bool LargeBlockPages() { return largePages.load(std::memory_order_relaxed); }
