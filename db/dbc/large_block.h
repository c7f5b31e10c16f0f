#pragma once
// Memory blocks for row and value caches. Small blocks come from the heap;
// blocks of 2 MB and more are page mappings of their own, aligned so that
// the kernel may back them with large pages: a big cache then faults its
// memory in a large page at a time instead of 4 KB at a time.
//
// Freed mapped blocks are kept for reuse, up to the most that was ever in
// use at once (and at most kDbRetainedLimit): a cache that is dropped and
// filled again (a refreshed query) then writes to memory that is already
// there instead of faulting every page in anew. While a cache grows, a
// helper thread maps and faults in the next blocks of the size it takes
// (AllocateLargeBlock; not for arrays, which grow by new sizes), so that the
// filling thread seldom waits for the kernel.

#include <cstddef>
#include <cstdint>

struct TDbLargeBlock {
  uint8_t* Data = nullptr;
  size_t Bytes = 0;
  bool Mapped = false;  // a page mapping of its own, else a heap block
};

// The size from which blocks are mapped (one large page).
constexpr size_t kDbLargePage = size_t{2} << 20;
// The most freed memory kept for reuse.
constexpr size_t kDbRetainedLimit = size_t{256} << 20;

// At least `bytes` bytes (a mapped block is rounded up to whole large
// pages; Bytes tells the usable size). Raises std::bad_alloc.
TDbLargeBlock AllocateLargeBlock(size_t bytes);
void FreeLargeBlock(const TDbLargeBlock& block);
// Memory for big arrays (row lists): `bytes` of 2 MB and more are mapped
// blocks as above (kept for reuse when freed), smaller ones heap blocks.
// FreeLargeArray takes the same byte count. Raises std::bad_alloc.
void* AllocateLargeArray(size_t bytes);
void FreeLargeArray(void* data, size_t bytes);

// A standard allocator over AllocateLargeArray.
template <class T>
struct TDbLargeArrayAllocator {
  using value_type = T;
  TDbLargeArrayAllocator() = default;
  template <class U>
  TDbLargeArrayAllocator(const TDbLargeArrayAllocator<U>&) {}
  T* allocate(size_t count) { return static_cast<T*>(AllocateLargeArray(count * sizeof(T))); }
  void deallocate(T* data, size_t count) { FreeLargeArray(data, count * sizeof(T)); }
  template <class U>
  bool operator==(const TDbLargeArrayAllocator<U>&) const {
    return true;
  }
};

// How many blocks of one size the helper keeps ready ahead (2 by default;
// 0: none, every new block is mapped when taken).
void SetLargeBlocksAhead(size_t count);
// Gives every kept block back to the system.
void ReleaseRetainedLargeBlocks();
// The bytes of freed blocks kept for reuse.
size_t RetainedLargeBlockBytes();
