/*
 * Appends at writeCount_ and sends from readCount_ in one flat area, with 0 <= readCount_ <=
 * writeCount_ <= size_ holding throughout. Remove sets both counts back to 0 once they meet, which
 * makes the full area writable again.
 */
#include "net/buffer.h"

#include <algorithm>
#include <cstring>

namespace {
// A full Ethernet frame: the size a block gets when none is asked for.
constexpr int32_t kDefaultCapacity = 1514;
}  // namespace

TBuffer::TBuffer(int32_t Capacity) { Resize(Capacity); }

void TBuffer::Resize(int32_t Capacity) {
  if (Capacity <= 0) Capacity = kDefaultCapacity;
  Capacity = std::max(Capacity, writeCount_);
  if (Capacity == size_) return;
  auto area = std::make_unique<char[]>(static_cast<size_t>(Capacity));
  // Bytes already sent are copied along with the unsent ones so that readCount_ stays a valid
  // offset: with 100 written and 40 sent, all 100 move.
  if (Unsent() > 0)
    std::memcpy(area.get(), data_.get(), static_cast<size_t>(writeCount_));
  else
    writeCount_ = readCount_ = 0;
  data_ = std::move(area);
  size_ = Capacity;
}

int32_t TBuffer::Write(const void* Data, int32_t Count) {
  const int32_t n = std::min(Count, size_ - writeCount_);
  if (n <= 0) return 0;
  std::memcpy(data_.get() + writeCount_, Data, static_cast<size_t>(n));
  writeCount_ += n;
  return n;
}

const char* TBuffer::Peek(int32_t& Count) const {
  Count = Unsent();
  return Count > 0 ? data_.get() + readCount_ : nullptr;
}

int32_t TBuffer::Remove(int32_t Count) {
  const int32_t n = std::clamp(Count, 0, Unsent());
  readCount_ += n;
  if (readCount_ == writeCount_) readCount_ = writeCount_ = 0;
  return n;
}
