#pragma once
// TDbRowStore: the memory of one row cache, and the memory policy of the
// layer in one place.
//
// A row store holds the row buffers of a cache, cut back to back from large
// blocks (no allocation per row; a disposed buffer is reused by the store's
// next one), the texts of its rows (one run of bytes with its length each,
// no object per value), the blob arena its fetched blobs are cut from, and
// the allocator of its row list. Blocks are ordinary heap memory; they are
// page mappings of their own only when the program keeps freed memory
// (SetRowStoreRetention) or asks for large pages (SetRowStoreLargePages).
// Every accessor of a cache works on the cache's store
// (TDbRowAccessor::UseStore), so a buffer is always disposed of by the
// store that made it; a buffer of another store is refused.
//
// Policy: the speed of the caches comes from this layout, not from
// background work: the layer starts no thread. Memory is given back when a
// store goes (its buffers' blocks) or when its last blob is released (the
// arena's chunks); freed mapped blocks are kept for later stores only as far
// as the program asks with SetRowStoreRetention, which is 0 by default, so a
// program that read a query keeps nothing once its cache is closed.
//
// Thread rule: a store belongs to its cache's thread; blobs may be released
// and the retention changed from any thread.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "db/dbc/large_block.h"
#include "db/dbc/packed_blob.h"

struct TDbRowBuffer;

class TDbRowStore {
 public:
  // Buffers of `rowSize` bytes.
  explicit TDbRowStore(size_t rowSize);
  // Gives the blocks back; the buffers' blobs must have been released
  // (TDbRowAccessor::ClearBuffer) before.
  ~TDbRowStore();
  TDbRowStore(const TDbRowStore&) = delete;
  TDbRowStore& operator=(const TDbRowStore&) = delete;

  size_t RowSize() const { return rowSize_; }
  // RowSize bytes, not initialised: a disposed buffer when there is one,
  // else the next one of the newest block.
  TDbRowBuffer* Allocate();
  // Keeps the buffer for the next Allocate; EInvalidOperation for a buffer
  // this store did not make.
  void Dispose(TDbRowBuffer* buffer);
  bool Owns(const TDbRowBuffer* buffer) const;
  // Where the blobs of the values fetched into this store's rows are cut
  // from (they may outlive the store).
  TDbBlobArena& BlobArena() { return blobArena_; }
  // A copy of `length` bytes of text kept until the store goes: its length
  // (uint32), then the bytes and a zero; 4-byte aligned. Null for a text
  // longer than kMaxStoreText (such a value stays a blob of its own).
  const uint8_t* CopyText(const char* data, size_t length);
  static constexpr size_t kMaxStoreText = size_t{64} << 10;
  // The same for a text of any length (up to 4 GB - 1), as the texts of a
  // compact row layout are kept.
  const uint8_t* KeepText(const char* data, size_t length);

  // The allocator of a cache's row list: big lists live in large blocks.
  template <class T>
  using ListAllocator = TDbLargeArrayAllocator<T>;

 private:
  size_t rowSize_;
  std::vector<TDbLargeBlock> blocks_;
  uint8_t* next_ = nullptr;
  size_t left_ = 0;
  size_t allocated_ = 0;
  std::vector<TDbRowBuffer*> free_;
  TDbBlobArena blobArena_;
  // The blocks texts are copied into, the free part of the newest.
  std::vector<TDbLargeBlock> textBlocks_;
  uint8_t* textNext_ = nullptr;
  size_t textLeft_ = 0;
};

// The row list of a cache.
template <class T>
using TDbRowList = std::vector<T, TDbRowStore::ListAllocator<T>>;

// How many bytes of the caches' freed large blocks the program keeps for
// later caches (0, the default: none; all memory of a closed cache goes back
// to the system). A program that opens and closes big queries again and
// again may keep some to save faulting fresh memory in each time.
void SetRowStoreRetention(size_t bytes);
size_t RowStoreRetention();
// The bytes kept now.
size_t RetainedRowStoreBytes();
// Gives the kept memory back at once (the setting stays).
void ReleaseRetainedRowStoreMemory();

// Whether the caches' big blocks are aligned and advised for the kernel's
// large pages from now on (false, the default: ordinary memory, nothing
// faulted in ahead). The cost of turning it on: the kernel zeroes each
// large page (2 MB) whole on its first touch, so a cache that is filled
// once and read a few times spends more system time than it saves in page
// faults, a partly filled last page still costs 2 MB of memory, and the
// large pages must be found (compaction) when memory is fragmented. It
// pays only for a program that keeps big caches long or reuses kept memory
// (SetRowStoreRetention) and reads them many times.
void SetRowStoreLargePages(bool large);
bool RowStoreLargePages();
