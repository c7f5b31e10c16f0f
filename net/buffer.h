#pragma once
// One block of a socket's send queue. Bytes a caller sends are copied into
// blocks at once, so the caller's data need not live on; the socket hands
// the unsent part of the first block to the network as often as it takes
// data, and frees blocks that went out completely. A block is filled from
// the front only and never wraps around: once every written byte is sent,
// both counts go back to 0 and the whole area is free again.
// Thread rule: a block belongs to the thread of its socket.

#include <cstdint>
#include <memory>

class TBuffer {
 public:
  // A block of `Capacity` bytes (0 or less: 1514).
  explicit TBuffer(int32_t Capacity);

  // Gives the area `Capacity` bytes (0 or less: 1514). Written bytes that
  // are not yet sent are kept; the area never becomes smaller than the
  // bytes written into it, so nothing unsent is lost.
  void Resize(int32_t Capacity);
  // Copies as many of `Count` bytes as fit behind the written ones; returns
  // the count copied (0 when the block is full).
  int32_t Write(const void* Data, int32_t Count);
  // The first unsent byte and the count of unsent bytes; null and 0 when
  // nothing is unsent.
  const char* Peek(int32_t& Count) const;
  // Marks up to `Count` unsent bytes as sent and returns how many it marked.
  int32_t Remove(int32_t Count);

  int32_t Size() const { return size_; }
  int32_t WriteCount() const { return writeCount_; }
  int32_t ReadCount() const { return readCount_; }
  // Bytes written and not yet sent.
  int32_t Unsent() const { return writeCount_ - readCount_; }

 private:
  std::unique_ptr<char[]> data_;
  int32_t size_ = 0;
  int32_t writeCount_ = 0;
  int32_t readCount_ = 0;
};
