// Streams: the generic read/write/copy helpers, a memory stream over a block
// from realloc, a string stream, and a file stream over a POSIX descriptor.

#include "platform/rtl/streams.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/rtl/format.h"
#include "platform/rtl/paths.h"

namespace {

// Serves the size limit as well as a failed allocation, in both the memory and the string stream.
// Callers test before they change anything, so the stream keeps its content.
[[noreturn]] void MemoryStreamError() {
  throw EStreamError("Out of memory while expanding memory stream");
}

// Copies up to `Count` bytes of `data` (`size` bytes long) from `position`
// on and advances the position; nothing when the position is outside it.
int32_t ReadBytes(const void* data, int64_t size, int64_t& position, void* Buffer, int32_t Count) {
  if (position < 0 || Count <= 0) return 0;
  // The subtraction goes negative when the position lies beyond the end, which the next test turns
  // into 0 bytes. With size 10, position 8 and Count 5, n is 2.
  const int64_t n = std::min<int64_t>(size - position, Count);
  if (n <= 0) return 0;
  std::memcpy(Buffer, static_cast<const char*>(data) + position, static_cast<std::size_t>(n));
  position += n;
  return static_cast<int32_t>(n);
}

// The position a seek in a stream of `size` bytes moves to from `position`.
int64_t SeekTarget(int64_t position, int64_t size, int64_t Offset, TSeekOrigin Origin) {
  // No range check here: TStringStream clamps the result, while TMemoryStream keeps it as it is.
  // With size 100, an Offset of -10 from the end gives 90.
  switch (Origin) {
    case soFromBeginning:
      return Offset;
    case soFromCurrent:
      return position + Offset;
    case soFromEnd:
      return size + Offset;
  }
  return position;
}

}  // namespace

// --- TStream ----------------------------------------------------------------------

int64_t TStream::Size() {
  // The position has to be saved before the seek to the end and restored after it. TFileStream
  // relies on this version.
  int64_t pos = Seek(0, soFromCurrent);
  int64_t size = Seek(0, soFromEnd);
  Seek(pos, soFromBeginning);
  return size;
}

void TStream::SetSize(int64_t) {}

void TStream::ReadBuffer(void* Buffer, int32_t Count) {
  // A short read raises only after Read has advanced the position, so the bytes it did get are
  // already consumed.
  if (Count != 0 && Read(Buffer, Count) != Count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* Buffer, int32_t Count) {
  if (Count != 0 && Write(Buffer, Count) != Count) throw EWriteError("Stream write error");
}

int64_t TStream::CopyFrom(TStream* Source, int64_t Count) {
  // Count is replaced by the real size, so the loop and the returned number both use it. An empty
  // source gives 0 and copies nothing.
  if (Count == 0) {
    Source->SetPosition(0);
    Count = Source->Size();
  }
  constexpr int64_t kBufSize = 0xF000;
  // Large copies go in pieces of at most 61,440 bytes: a Count of 100,000 moves 61,440 and then
  // 38,560. If the source runs short, the pieces already written stay in this stream.
  std::vector<char> buffer(static_cast<std::size_t>(std::min(Count, kBufSize)));
  int64_t left = Count;
  while (left > 0) {
    auto n = static_cast<int32_t>(std::min(left, kBufSize));
    Source->ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    left -= n;
  }
  return Count;
}

// --- TMemoryStream -------------------------------------------------------------------

TMemoryStream::~TMemoryStream() { Clear(); }

// NewCapacity is passed by reference because the rounded value goes back to SetCapacity, which
// stores it.
void* TMemoryStream::Realloc(int64_t& NewCapacity) {
  constexpr int64_t kMemoryDelta = 0x2000;
  // Rounds up to a multiple of 8192, so 10,000 becomes 16,384; near the limit the result is capped
  // at MaxStreamSize. A request equal to the current size is not rounded, which lets a caller trim
  // the block to its exact content.
  if (NewCapacity > 0 && NewCapacity != size_)
    NewCapacity = std::min((NewCapacity + kMemoryDelta - 1) & ~(kMemoryDelta - 1), MaxStreamSize);
  if (NewCapacity == capacity_) return memory_;
  if (NewCapacity == 0) {
    std::free(memory_);
    return nullptr;
  }
  // When realloc fails the old block remains valid, and the exception leaves before SetCapacity
  // assigns anything.
  void* p = std::realloc(capacity_ == 0 ? nullptr : memory_, static_cast<std::size_t>(NewCapacity));
  if (!p) MemoryStreamError();
  return p;
}

// Realloc is virtual, but during this class's destructor the call reaches this class's own
// version, not a descendant's.
void TMemoryStream::SetCapacity(int64_t NewCapacity) {
  memory_ = static_cast<char*>(Realloc(NewCapacity));
  capacity_ = NewCapacity;
}

// Changes only the block and the size; capacity_ and position_ keep their values. While capacity_
// is 0, Realloc neither frees the block nor hands it to realloc.
void TMemoryStream::SetPointer(void* Ptr, int64_t Size) {
  memory_ = static_cast<char*>(Ptr);
  size_ = Size;
}

void TMemoryStream::SetSize(int64_t NewSize) {
  if (NewSize < 0 || NewSize > MaxStreamSize) MemoryStreamError();
  int64_t old = size_;
  // Runs before size_ changes, because Realloc compares the request with the old size and a
  // failure must leave size_ matching the block.
  SetCapacity(NewSize);
  size_ = NewSize;
  // Room beyond the old end may hold bytes from an earlier, longer content, so it is cleared here.
  if (NewSize > old) std::memset(memory_ + old, 0, static_cast<std::size_t>(NewSize - old));
  if (position_ > NewSize) position_ = NewSize;
}

void TMemoryStream::Clear() {
  SetCapacity(0);
  size_ = 0;
  position_ = 0;
}

int32_t TMemoryStream::Read(void* Buffer, int32_t Count) {
  return ReadBytes(memory_, size_, position_, Buffer, Count);
}

int32_t TMemoryStream::Write(const void* Buffer, int32_t Count) {
  // A negative position writes nothing and returns 0, which WriteBuffer reports as an error.
  if (position_ < 0 || Count <= 0) return 0;
  int64_t end = position_ + Count;
  if (end > MaxStreamSize) MemoryStreamError();
  // Size 10, position 15 and Count 5 give end 20: bytes 10 to 14 are zeroed and 15 to 19 written.
  // Growth can raise, so it comes before size_ and position_ change.
  if (end > size_) {
    if (end > capacity_) SetCapacity(end);
    // A gap between the old end and the position reads as zeros.
    if (position_ > size_)
      std::memset(memory_ + size_, 0, static_cast<std::size_t>(position_ - size_));
    size_ = end;
  }
  std::memcpy(memory_ + position_, Buffer, static_cast<std::size_t>(Count));
  position_ = end;
  return Count;
}

int64_t TMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  position_ = SeekTarget(position_, size_, Offset, Origin);
  return position_;
}

void TMemoryStream::LoadFromStream(TStream* Stream) {
  Stream->SetPosition(0);
  int64_t count = Stream->Size();
  // Also rejects anything above MaxStreamSize, so the cast to int32_t below cannot lose bits. The
  // old content is gone even if the read then fails.
  SetSize(count);
  if (count != 0) Stream->ReadBuffer(memory_, static_cast<int32_t>(count));
  position_ = 0;
}

void TMemoryStream::LoadFromFile(const std::string& FileName) {
  TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&file);
}

void TMemoryStream::SaveToStream(TStream* Stream) const {
  if (size_ != 0) Stream->WriteBuffer(memory_, static_cast<int32_t>(size_));
}

void TMemoryStream::SaveToFile(const std::string& FileName) const {
  TFileStream file(FileName, fmCreate);
  SaveToStream(&file);
}

// --- TStringStream ----------------------------------------------------------------------

int32_t TStringStream::Read(void* Buffer, int32_t Count) {
  return ReadBytes(data_.data(), Size(), position_, Buffer, Count);
}

int32_t TStringStream::Write(const void* Buffer, int32_t Count) {
  if (Count <= 0) return 0;
  int64_t end = position_ + Count;
  if (end > MaxStreamSize) MemoryStreamError();
  // The position lies within 0..Size, so extending leaves no gap to fill.
  if (end > Size()) data_.resize(static_cast<std::size_t>(end));
  std::memcpy(data_.data() + position_, Buffer, static_cast<std::size_t>(Count));
  position_ = end;
  return Count;
}

int64_t TStringStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  position_ = SeekTarget(position_, Size(), Offset, Origin);
  // Write and ReadString index data_ by this position without checking it; substr would throw if
  // it were beyond the end.
  position_ = std::clamp<int64_t>(position_, 0, Size());
  return position_;
}

void TStringStream::SetSize(int64_t NewSize) {
  if (NewSize < 0 || NewSize > MaxStreamSize) MemoryStreamError();
  data_.resize(static_cast<std::size_t>(NewSize));
  if (position_ > NewSize) position_ = NewSize;
}

std::string TStringStream::ReadString(int32_t Count) {
  // A negative Count becomes 0. With size 10, position 7 and Count 5, three characters are
  // returned.
  int64_t n = std::clamp<int64_t>(std::min<int64_t>(Size() - position_, Count), 0, MaxStreamSize);
  std::string s = data_.substr(static_cast<std::size_t>(position_), static_cast<std::size_t>(n));
  position_ += n;
  return s;
}

void TStringStream::WriteString(const std::string& AString) {
  if (AString.size() > static_cast<std::size_t>(MaxStreamSize)) MemoryStreamError();
  Write(AString.data(), static_cast<int32_t>(AString.size()));
}

// --- TFileStream ---------------------------------------------------------------------------

TFileStream::TFileStream(const std::string& FileName, uint16_t Mode) : file_name_(FileName) {
  std::string path = MapFilePath(FileName);
  // Compared as a whole value before the mask below: 0xFFFF & 3 is 3, which would otherwise open
  // the file read-only.
  if (Mode == fmCreate) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) throw EFCreateError(Format("Cannot create file %s", FileName));
    return;
  }
  int flags = O_CLOEXEC;
  // The mask drops the share bits, so fmOpenWrite | fmShareDenyWrite (0x0021) gives 1.
  switch (Mode & 0x3) {
    case fmOpenWrite:
      flags |= O_WRONLY;
      break;
    case fmOpenReadWrite:
      flags |= O_RDWR;
      break;
    default:
      flags |= O_RDONLY;
      break;
  }
  fd_ = ::open(path.c_str(), flags);
  struct stat st;
  // A folder opens for reading on Linux but is no file to stream.
  if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode))) {
    ::close(fd_);
    // Sends a folder to the same error as a failed open. The destructor does not run when a
    // constructor throws, so the descriptor had to be closed here.
    fd_ = -1;
  }
  if (fd_ < 0) throw EFOpenError(Format("Cannot open file %s", FileName));
}

TFileStream::~TFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

int32_t TFileStream::Read(void* Buffer, int32_t Count) {
  int32_t done = 0;
  auto* p = static_cast<char*>(Buffer);
  // One read may deliver fewer bytes than asked, so it repeats until Count is reached, the file
  // ends or an error occurs. An error shows only as a short count, which ReadBuffer turns into an
  // exception.
  while (done < Count) {
    ssize_t n = ::read(fd_, p + done, static_cast<std::size_t>(Count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<int32_t>(n);
  }
  return done;
}

int32_t TFileStream::Write(const void* Buffer, int32_t Count) {
  int32_t done = 0;
  auto* p = static_cast<const char*>(Buffer);
  // Repeats after partial writes and interrupted calls; a full disk ends the loop with a short
  // count.
  while (done < Count) {
    ssize_t n = ::write(fd_, p + done, static_cast<std::size_t>(Count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<int32_t>(n);
  }
  return done;
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int whence = Origin == soFromCurrent ? SEEK_CUR : Origin == soFromEnd ? SEEK_END : SEEK_SET;
  off_t pos = ::lseek(fd_, static_cast<off_t>(Offset), whence);
  // A failed lseek, such as one to before the start, returns -1 and leaves the position where it
  // was.
  return pos < 0 ? -1 : static_cast<int64_t>(pos);
}

void TFileStream::SetSize(int64_t NewSize) {
  if (NewSize < 0 || ::ftruncate(fd_, static_cast<off_t>(NewSize)) != 0)
    throw EWriteError("Stream write error");
  // ftruncate does not move the file offset. Left beyond the new end, the next write would extend
  // the file again with a gap of zeros.
  if (Position() > NewSize) Seek(NewSize, soFromBeginning);
}
