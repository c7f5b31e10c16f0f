#pragma once
// TDbPackedBlob: an in-memory blob that keeps the bytes it was made with in
// the same block as the object, so that a fetched value costs one small
// allocation. It behaves exactly as TDbAbstractBlob; a change of the value
// moves the bytes to a block of their own.
//
// TDbBlobArena: where the blobs of one result are cut from. Blobs are taken
// from shared chunks one after another instead of one heap block each; a
// chunk is freed once the arena has moved past it (or is gone) and the last
// blob in it has been released, so a blob may outlive its arena and its
// result. Taking blobs is for one thread (the result's); releasing them is
// safe from any thread.

#include <atomic>
#include <cstdint>
#include <string>

#include "db/dbc/dbc_interfaces.h"
#include "db/dbc/large_block.h"
#include "platform/rtl/interfaces.h"

class TDbBlobArena {
 public:
  TDbBlobArena() = default;
  ~TDbBlobArena();
  TDbBlobArena(const TDbBlobArena&) = delete;
  TDbBlobArena& operator=(const TDbBlobArena&) = delete;
  // Lets go of the current chunk: the next blob starts a new one.
  void Reset();

 private:
  friend class TDbPackedBlob;
  struct TChunk {
    std::atomic<int64_t> Holders;  // blobs in it, plus one while current
    TDbLargeBlock Block;
  };
  // `bytes` (a multiple of 16) from the current chunk, opening a new one
  // when it is full; null when the request is too big to share a chunk.
  // `chunk` tells where it was taken from (one more holder).
  void* Take(size_t bytes, TChunk*& chunk);
  static void Drop(TChunk* chunk);

  TChunk* current_ = nullptr;
  uint8_t* next_ = nullptr;
  size_t left_ = 0;
  size_t nextChunkBytes_ = size_t{16} << 10;
};

class TDbPackedBlob final : public TInterfacedObject, public virtual IDbBlob {
 public:
  // A copy of `length` bytes; a negative length gives an empty blob. With
  // an arena, a small blob is taken from it.
  // `room`: at least that many inline bytes (for Refill; not with an arena).
  static Ref<IDbBlob> Create(const void* buffer, int32_t length, TDbBlobArena* arena = nullptr,
                             int32_t room = 0);
  ~TDbPackedBlob() override;

  // The block begins with a head naming the arena chunk it came from (none:
  // a heap block of its own).
  static void operator delete(void* block);

  bool IsEmpty() override;
  bool IsUpdated() override;
  int32_t Length() override;
  std::string GetString() override;
  void SetString(const std::string& value) override;
  std::u16string GetUnicodeString() override;
  void SetUnicodeString(const std::u16string& value) override;
  TByteDynArray GetBytes() override;
  void SetBytes(const TByteDynArray& value) override;
  std::unique_ptr<TStream> GetStream() override;
  void SetStream(TStream* value) override;
  void Clear() override;
  Ref<IDbBlob> Clone() override;
  // Takes `length` bytes (0..) as the value of a blob that nobody else holds
  // (one reference) and whose own block has room for them, as if it were
  // made anew with them; false (nothing changed) otherwise. A record buffer
  // reloaded row after row keeps its text blobs this way instead of making
  // one per row.
  bool Refill(const void* buffer, int32_t length) override;

 private:
  TDbPackedBlob(const void* buffer, int32_t length);
  char* Inline() { return reinterpret_cast<char*>(this + 1); }
  // Drops a separately held value and points back at the (empty) inline
  // bytes.
  void FreeData();
  // Takes `size` bytes from `data` as the new value, held separately.
  void Assign(const char* data, int32_t size);

  // The value's bytes: the inline bytes after the object, or a block of
  // their own once the value has changed.
  char* data_;
  int32_t size_ = -1;
  // The inline bytes the block has room for.
  int32_t room_ = 0;
  bool updated_ = false;
};
