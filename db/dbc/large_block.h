#pragma once
// Memory blocks for the row store (db/dbc/row_store.h, where the policy of
// this memory is set and explained). Blocks come from the heap, unless the
// program keeps freed blocks (a retention above 0) or asks for large pages
// (SetLargeBlockPages): then blocks of 2 MB and more are page mappings of
// their own, with large pages aligned and advised so that the kernel may
// back them with them. Freed mapped blocks
// are kept for reuse only as far as the retention setting allows (none by
// default). Nothing is done in the background.
//
// Thread rule: blocks may be taken and freed from any thread (the kept
// blocks are shared under a lock).

#include <cstddef>
#include <cstdint>

struct TDbLargeBlock {
  uint8_t* Data = nullptr;
  size_t Bytes = 0;
  bool Mapped = false;  // a page mapping of its own, else a heap block
};

// The size from which blocks are mapped (one large page).
constexpr size_t kDbLargePage = size_t{2} << 20;

// At least `bytes` bytes (a mapped block is rounded up to whole large
// pages; Bytes tells the usable size). Raises std::bad_alloc.
TDbLargeBlock AllocateLargeBlock(size_t bytes);
void FreeLargeBlock(const TDbLargeBlock& block);
// Memory for big arrays (row lists): `bytes` of 2 MB and more are mapped
// blocks as above, smaller ones heap blocks. FreeLargeArray takes the same
// byte count. Raises std::bad_alloc.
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

// How many bytes of freed mapped blocks are kept for reuse (0: none, every
// freed block is given back at once). Lowering it gives back what is above.
void SetLargeBlockRetention(size_t bytes);
size_t LargeBlockRetention();
// The bytes of freed blocks kept for reuse now.
size_t RetainedLargeBlockBytes();
// Gives every kept block back to the system.
void ReleaseRetainedLargeBlocks();
// Whether blocks mapped from now on are aligned and advised for large pages
// (false by default; see SetRowStorePages in row_store.h for the cost).
void SetLargeBlockPages(bool large);
bool LargeBlockPages();
