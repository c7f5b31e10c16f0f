/*
 * Keeps a temporary file as a seekable stream that collects small writes in memory and deletes the
 * file when destroyed. position_ is the logical position, and the bytes in buffer_ always end
 * there. Reading, moving, measuring and resizing therefore call Flush first. All file access names
 * its offset, so the descriptor's own offset plays no part.
 */
#include "net/temp_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/rtl/safe_file.h"
#include "platform/os/temp_files.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/paths.h"

namespace {
constexpr size_t kBufferSize = 64 * 1024;
}

TTempFileStream::TTempFileStream(std::string_view Prefix) {
  try {
    name_ = CreateTempFile(Prefix, "");
  } catch (const EInOutError& E) {
    throw EFCreateError(E.Message());
  }
  path_ = MapFilePath(name_);
  // The file was made new and private; it is opened again without following
  // a link, and must still be the regular file of this user.
  fd_ = ::open(path_.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  // The open descriptor is examined, not the path, so the answer is about the very file that will
  // be used.
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    const int error = errno;
    // The destructor does not run when a constructor throws, so the descriptor is closed here;
    // errno was saved first because close may change it.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    throw EFCreateError(Format("Cannot create a temporary file in \"%s\". %s", GetTempDir(),
                               SystemErrorText(error)));
  }
}

// Buffered bytes are not flushed, since the file is deleted anyway.
TTempFileStream::~TTempFileStream() {
  if (fd_ >= 0) ::close(fd_);
  ::unlink(path_.c_str());
}

void TTempFileStream::Flush() {
  size_t done = 0;
  while (done < buffer_.size()) {
    // The start is counted back from position_: at position 100 with 30 bytes buffered the write
    // goes to 70, and after 10 of them to 80.
    const ssize_t n = ::pwrite(fd_, buffer_.data() + done, buffer_.size() - done,
                               position_ - static_cast<int64_t>(buffer_.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = errno;
      // The bytes are dropped, so a later call does not try the failed write again.
      buffer_.clear();
      throw EWriteError(Format("Cannot write file \"%s\". %s", name_, SystemErrorText(error)));
    }
    done += static_cast<size_t>(n);
  }
  buffer_.clear();
}

int32_t TTempFileStream::Write(const void* Buffer, int32_t Count) {
  if (Count <= 0) return 0;
  if (buffer_.size() + static_cast<size_t>(Count) > kBufferSize) Flush();
  // The buffer is empty here: any bytes in it plus a block of this size exceed the limit and were
  // flushed above.
  if (static_cast<size_t>(Count) >= kBufferSize) {
    // Large blocks go straight to the file.
    const char* p = static_cast<const char*>(Buffer);
    int32_t left = Count;
    while (left > 0) {
      const ssize_t n = ::pwrite(fd_, p, static_cast<size_t>(left), position_);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        const int error = errno;
        throw EWriteError(Format("Cannot write file \"%s\". %s", name_, SystemErrorText(error)));
      }
      p += n;
      left -= static_cast<int32_t>(n);
      // Moved with each partial write, so after an error it stands behind the bytes that were
      // written.
      position_ += n;
    }
    return Count;
  }
  buffer_.append(static_cast<const char*>(Buffer), static_cast<size_t>(Count));
  position_ += Count;
  return Count;
}

// May return fewer bytes than asked for, and 0 at the end of the file.
int32_t TTempFileStream::Read(void* Buffer, int32_t Count) {
  Flush();
  if (Count <= 0) return 0;
  ssize_t n;
  do {
    n = ::pread(fd_, Buffer, static_cast<size_t>(Count), position_);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    const int error = errno;
    throw EReadError(Format("Cannot read file \"%s\". %s", name_, SystemErrorText(error)));
  }
  position_ += n;
  return static_cast<int32_t>(n);
}

int64_t TTempFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  // Asking for the position costs no flush.
  if (Origin == soFromCurrent && Offset == 0) return position_;
  Flush();
  switch (Origin) {
    case soFromBeginning:
      position_ = Offset;
      break;
    case soFromCurrent:
      position_ += Offset;
      break;
    case soFromEnd:
      position_ = Size() + Offset;
      break;
  }
  // A position before the start becomes 0; one past the end is kept.
  if (position_ < 0) position_ = 0;
  return position_;
}

// Gives 0 when the size cannot be read.
int64_t TTempFileStream::Size() {
  Flush();
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return 0;
  return st.st_size;
}

void TTempFileStream::SetSize(int64_t NewSize) {
  // Bytes written after the cut could make the file longer again. position_ stays as it is, even
  // past the new end.
  Flush();
  if (::ftruncate(fd_, NewSize) != 0) {
    const int error = errno;
    throw EStreamError(
        Format("Cannot change the size of \"%s\". %s", name_, SystemErrorText(error)));
  }
}
