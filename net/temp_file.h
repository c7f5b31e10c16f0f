#pragma once
// A temporary file of the mail library: a new file with a unique name in the
// temporary folder, made by the system's CreateTempFile (it never opens a
// file or a link that was there before) and readable and writable by its
// owner only. Writes are buffered; reads and seeks see everything written.
// The file is deleted when the stream is destroyed.
// Thread rule: one stream belongs to one thread at a time.

#include <string>
#include <string_view>

#include "platform/rtl/streams.h"

class TTempFileStream : public TStream {
 public:
  // A new empty file in the temporary folder named Prefix followed by a
  // random part. EFCreateError "Cannot create a temporary file in ..." when
  // it cannot be made.
  explicit TTempFileStream(std::string_view Prefix);
  ~TTempFileStream() override;

  int32_t Read(void* Buffer, int32_t Count) override;
  int32_t Write(const void* Buffer, int32_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override;
  void SetSize(int64_t NewSize) override;

  // Writes the buffered bytes to the file; EWriteError on failure.
  void Flush();
  // The file's system path.
  const std::string& FileName() const { return name_; }

 private:
  int fd_ = -1;
  std::string name_;      // system path
  std::string path_;      // platform path
  std::string buffer_;    // written bytes not yet in the file
  int64_t position_ = 0;  // where the next read or write goes
};
