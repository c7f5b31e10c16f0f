// Row buffers cut from large blocks, and the retention setting of freed
// blocks.

#include "db/dbc/row_store.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/arithmetic.h"
#include "platform/rtl/exceptions.h"

namespace {

// Blocks grow with the number of buffers given out, up to this size, so
// that a few buffers cost little and many cost one allocation per block.
constexpr size_t kMaxBlockBytes = 2 * kDbLargePage;
constexpr size_t kFirstBlockRows = 16;

}  // namespace

TDbRowStore::TDbRowStore(size_t rowSize) : rowSize_(rowSize) {}

TDbRowStore::~TDbRowStore() {
  for (const TDbLargeBlock& block : blocks_) FreeLargeBlock(block);
  for (const TDbLargeBlock& block : textBlocks_) FreeLargeBlock(block);
}

const uint8_t* TDbRowStore::CopyText(const char* data, size_t length) {
  if (length > kMaxStoreText) return nullptr;
  return KeepText(data, length);
}

const uint8_t* TDbRowStore::KeepText(const char* data, size_t length) {
  if (length > UINT32_MAX - 8) RaiseIntOverflow();
  const size_t bytes = (sizeof(uint32_t) + length + 1 + 3) & ~size_t{3};
  if (bytes > textLeft_) {
    // Blocks grow with the texts taken, up to the block size of the rows.
    size_t size = textBlocks_.empty() ? size_t{16} << 10 : textBlocks_.back().Bytes * 2;
    size = std::max(std::min(size, kMaxBlockBytes), bytes);
    textBlocks_.reserve(textBlocks_.size() + 1);
    const TDbLargeBlock block = AllocateLargeBlock(size);
    textBlocks_.push_back(block);
    textNext_ = block.Data;
    textLeft_ = block.Bytes;
  }
  uint8_t* text = textNext_;
  const uint32_t count = static_cast<uint32_t>(length);
  std::memcpy(text, &count, sizeof count);
  if (length > 0) std::memcpy(text + sizeof count, data, length);
  text[sizeof count + length] = 0;
  textNext_ += bytes;
  textLeft_ -= bytes;
  return text;
}

TDbRowBuffer* TDbRowStore::Allocate() {
  if (!free_.empty()) {
    TDbRowBuffer* buffer = free_.back();
    free_.pop_back();
    return buffer;
  }
  if (left_ == 0) {
    // Buffers are packed back to back, as their values are unaligned anyway.
    const size_t cap = std::max<size_t>(1, kMaxBlockBytes / rowSize_);
    const size_t count = std::min(cap, std::max(kFirstBlockRows, allocated_));
    blocks_.reserve(blocks_.size() + 1);
    const TDbLargeBlock block = AllocateLargeBlock(count * rowSize_);
    blocks_.push_back(block);
    next_ = block.Data;
    left_ = block.Bytes / rowSize_;
  }
  auto* buffer = reinterpret_cast<TDbRowBuffer*>(next_);
  next_ += rowSize_;
  --left_;
  ++allocated_;
  return buffer;
}

bool TDbRowStore::Owns(const TDbRowBuffer* buffer) const {
  const auto* address = reinterpret_cast<const uint8_t*>(buffer);
  for (const TDbLargeBlock& block : blocks_)
    if (address >= block.Data && address < block.Data + block.Bytes &&
        static_cast<size_t>(address - block.Data) % rowSize_ == 0)
      return true;
  return false;
}

void TDbRowStore::Dispose(TDbRowBuffer* buffer) {
  if (!Owns(buffer)) throw EInvalidOperation("The row buffer belongs to another row store");
  free_.push_back(buffer);
}

void SetRowStoreRetention(size_t bytes) { SetLargeBlockRetention(bytes); }

size_t RowStoreRetention() { return LargeBlockRetention(); }

size_t RetainedRowStoreBytes() { return RetainedLargeBlockBytes(); }

void ReleaseRetainedRowStoreMemory() { ReleaseRetainedLargeBlocks(); }

void SetRowStoreLargePages(bool large) { SetLargeBlockPages(large); }

bool RowStoreLargePages() { return LargeBlockPages(); }
