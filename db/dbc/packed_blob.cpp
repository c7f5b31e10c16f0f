// In-memory blob with its initial bytes in the object's own block.

#include "db/dbc/packed_blob.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "db/dbc/sql_exception.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/text.h"

namespace {

// The head in front of every packed blob object; 16 bytes, so that the
// object keeps the heap's alignment.
struct alignas(16) TBlobHead {
  void* Chunk;  // TDbBlobArena::TChunk*, or null for a heap block
};
// Create puts the object one head after the block's start and operator delete steps one head back.
static_assert(sizeof(TBlobHead) == 16);

// The largest blob block taken from an arena chunk; bigger values get a heap
// block of their own.
constexpr size_t kMaxArenaBlob = size_t{8} << 10;
// Chunks grow from 16 KB to this size as a result takes more blobs.
constexpr size_t kMaxChunkBytes = kDbLargePage;

}  // namespace

// Gives up only the arena's own hold; a chunk with living blobs outlasts the arena.
TDbBlobArena::~TDbBlobArena() { Reset(); }

// With left_ at 0 the next Take starts a new chunk. The grown chunk size is kept.
void TDbBlobArena::Reset() {
  if (current_) Drop(current_);
  current_ = nullptr;
  next_ = nullptr;
  left_ = 0;
}

// Returns null above 8 KB, and Create then uses the heap. Sizes must be multiples of 16, as Create
// makes them, or the next blob would be misaligned.
void* TDbBlobArena::Take(size_t bytes, TChunk*& chunk) {
  if (bytes > kMaxArenaBlob) return nullptr;
  if (bytes > left_) {
    constexpr size_t head = (sizeof(TChunk) + 15) / 16 * 16;
    // Allocated before Reset, so that a failure leaves the current chunk in use.
    const TDbLargeBlock block = AllocateLargeBlock(nextChunkBytes_);
    Reset();
    // The count starts at 1 for the arena itself, so the chunk can't vanish while blobs are still
    // being taken from it.
    current_ = new (block.Data) TChunk{{1}, block};
    next_ = block.Data + head;
    left_ = block.Bytes - head;
    // Doubles per chunk: 16 KB, 32 KB, 64 KB and so on up to 2 MB.
    nextChunkBytes_ = std::min(nextChunkBytes_ * 2, kMaxChunkBytes);
  }
  void* taken = next_;
  next_ += bytes;
  left_ -= bytes;
  current_->Holders.fetch_add(1, std::memory_order_relaxed);
  chunk = current_;
  return taken;
}

void TDbBlobArena::Drop(TChunk* chunk) {
  if (chunk->Holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    // The block's description lies inside the memory to be freed, so it is copied out first.
    const TDbLargeBlock block = chunk->Block;
    chunk->~TChunk();
    FreeLargeBlock(block);
  }
}

// A negative length makes a null blob, 0 an empty one. Spare room is honoured only without an
// arena.
Ref<IDbBlob> TDbPackedBlob::Create(const void* buffer, int32_t length, TDbBlobArena* arena,
                                   int32_t room) {
  const size_t extra = static_cast<size_t>(std::max(std::max(length, 0), arena ? 0 : room));
  // Rounded up to 16: a total of 100 bytes becomes 112, and the 12 spare bytes count towards
  // room_.
  const size_t bytes = (sizeof(TBlobHead) + sizeof(TDbPackedBlob) + extra + 15) / 16 * 16;
  TDbBlobArena::TChunk* chunk = nullptr;
  void* block = arena ? arena->Take(bytes, chunk) : nullptr;
  if (!block) block = ::operator new(bytes);
  auto* head = new (block) TBlobHead{chunk};
  auto* blob = new (head + 1) TDbPackedBlob(buffer, length);
  blob->room_ = static_cast<int32_t>(bytes - sizeof(TBlobHead) - sizeof(TDbPackedBlob));
  return Ref<IDbBlob>(blob);
}

// Reuses the object only for its sole holder and when the value fits the inline room; otherwise it
// returns false with the blob unchanged. The buffer must lie outside this blob, whose separate
// data is freed before the copy.
bool TDbPackedBlob::Refill(const void* buffer, int32_t length) {
  if (RefCount() != 1 || length < 0 || length > room_) return false;
  FreeData();
  if (length > 0) std::memcpy(data_, buffer, static_cast<size_t>(length));
  size_ = length;
  updated_ = false;
  return true;
}

// Runs after the destructor. The head tells whether to drop a hold on the chunk or free a heap
// block.
void TDbPackedBlob::operator delete(void* block) {
  TBlobHead* head = static_cast<TBlobHead*>(block) - 1;
  if (head->Chunk)
    TDbBlobArena::Drop(static_cast<TDbBlobArena::TChunk*>(head->Chunk));
  else
    ::operator delete(head);
}

TDbPackedBlob::TDbPackedBlob(const void* buffer, int32_t length) {
  data_ = Inline();
  size_ = length < 0 ? -1 : length;
  if (length > 0) std::memcpy(data_, buffer, static_cast<size_t>(length));
}

TDbPackedBlob::~TDbPackedBlob() { FreeData(); }

// Leaves size_ alone, so each caller that goes on using the blob must set it.
void TDbPackedBlob::FreeData() {
  if (data_ != Inline()) delete[] data_;
  data_ = Inline();
}

// Copies before freeing, so a failed allocation keeps the old data. Even a value that would fit
// inline gets its own array.
void TDbPackedBlob::Assign(const char* data, int32_t size) {
  char* copy = size > 0 ? new char[static_cast<size_t>(size)] : nullptr;
  if (size > 0) std::memcpy(copy, data, static_cast<size_t>(size));
  FreeData();
  if (copy) data_ = copy;
  size_ = size;
}

bool TDbPackedBlob::IsEmpty() { return size_ < 0; }

bool TDbPackedBlob::IsUpdated() { return updated_; }

int32_t TDbPackedBlob::Length() { return size_; }

// Null and empty both give an empty string; IsEmpty tells them apart, being true only for null.
std::string TDbPackedBlob::GetString() {
  return size_ > 0 ? std::string(data_, static_cast<size_t>(size_)) : std::string();
}

void TDbPackedBlob::SetString(const std::string& value) {
  // Cleared before the length check, so a value that is too long leaves the blob null.
  Clear();
  if (value.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    throw EDbSQLException("Blob data is too long: " + IntToStr(static_cast<int64_t>(value.size())) +
                          " bytes");
  Assign(value.data(), static_cast<int32_t>(value.size()));
  updated_ = true;
}

std::u16string TDbPackedBlob::GetUnicodeString() { return Cp1250ToUtf16(GetString()); }

void TDbPackedBlob::SetUnicodeString(const std::u16string& value) {
  SetString(Utf16ToCp1250(value));
}

TByteDynArray TDbPackedBlob::GetBytes() {
  if (IsEmpty()) return {};
  return TByteDynArray(data_, data_ + size_);
}

void TDbPackedBlob::SetBytes(const TByteDynArray& value) {
  // Empty bytes are a value of length 0, not a null.
  SetString(std::string(value.begin(), value.end()));
}

// The stream holds its own copy, so later changes to the blob don't reach it.
std::unique_ptr<TStream> TDbPackedBlob::GetStream() {
  auto stream = std::make_unique<TMemoryStream>();
  if (size_ > 0) stream->WriteBuffer(data_, size_);
  stream->SetPosition(0);
  return stream;
}

// A null stream makes the blob null, while a stream of size 0 makes it empty. Reading starts at 0
// whatever the stream's position was.
void TDbPackedBlob::SetStream(TStream* value) {
  Clear();
  if (value) {
    const int64_t size = value->Size();
    if (size > std::numeric_limits<int32_t>::max())
      throw EDbSQLException("Blob data is too long: " + IntToStr(size) + " bytes");
    std::string data(static_cast<size_t>(size), '\0');
    if (size > 0) {
      value->SetPosition(0);
      value->ReadBuffer(data.data(), static_cast<int32_t>(size));
    }
    Assign(data.data(), static_cast<int32_t>(size));
  }
  updated_ = true;
}

// Makes the blob null, not empty, and marks it updated.
void TDbPackedBlob::Clear() {
  FreeData();
  size_ = -1;
  updated_ = true;
}

// Passing size_ as it is keeps a null (-1) null in the copy.
Ref<IDbBlob> TDbPackedBlob::Clone() { return Create(data_, size_); }
