#pragma once
// Streams of bytes: TStream (position, size, seek, read, write, copy),
// TMemoryStream (a growable block in memory), TStringStream (over a
// std::string) and TFileStream (a file).
//
// Memory and string streams hold at most MaxStreamSize bytes (2,147,483,647);
// growing beyond raises EStreamError "Out of memory while expanding memory
// stream". A single Read or Write moves at most that many bytes.

#include <cstdint>
#include <string>
#include <utility>

#include "platform/rtl/classes.h"

inline constexpr int64_t MaxStreamSize = 2147483647;

enum TSeekOrigin { soFromBeginning = 0, soFromCurrent = 1, soFromEnd = 2 };
inline constexpr TSeekOrigin soBeginning = soFromBeginning;
inline constexpr TSeekOrigin soCurrent = soFromCurrent;
inline constexpr TSeekOrigin soEnd = soFromEnd;

class TStream : public TObject {
 public:
  // Reads up to Count bytes at the position and advances it; returns the
  // number read (0 at the end).
  virtual int32_t Read(void* Buffer, int32_t Count) = 0;
  // Writes Count bytes at the position and advances it; returns the number
  // written.
  virtual int32_t Write(const void* Buffer, int32_t Count) = 0;
  // Moves the position to Offset from the origin (negative offsets move
  // back) and returns the new position.
  virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;

  int64_t Position() { return Seek(0, soFromCurrent); }
  void SetPosition(int64_t Pos) { Seek(Pos, soFromBeginning); }
  // The base finds the size by seeking to the end and back.
  virtual int64_t Size();
  // The base does nothing; streams that can change their size override it.
  virtual void SetSize(int64_t NewSize);

  // Read/Write that must move exactly Count bytes: EReadError "Stream read
  // error" / EWriteError "Stream write error" otherwise.
  void ReadBuffer(void* Buffer, int32_t Count);
  void WriteBuffer(const void* Buffer, int32_t Count);
  // Copies Count bytes from Source's position (Count 0: the whole of Source
  // from its start) and returns the number copied. A short source raises
  // EReadError.
  int64_t CopyFrom(TStream* Source, int64_t Count);
};

// A growable block of memory. Memory() is null while the stream holds no
// block (new, or after Clear / SetSize(0)); the bytes between the old end
// and a position written beyond it are zero. The position may be set
// outside 0..Size: reading there gives nothing, writing past the end
// extends the stream.
class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  ~TMemoryStream() override;

  int32_t Read(void* Buffer, int32_t Count) override;
  int32_t Write(const void* Buffer, int32_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override { return size_; }
  // Changes the size (new bytes are zero); the position stays unless it is
  // beyond the new end, then it moves to the end.
  void SetSize(int64_t NewSize) override;

  void* Memory() const { return memory_; }
  // Frees the block; size and position 0.
  void Clear();

  // Replaces the content with the whole of Stream (from its start) or of
  // the file; the position is 0 afterwards.
  void LoadFromStream(TStream* Stream);
  void LoadFromFile(const std::string& FileName);
  // Writes the whole content (the position does not matter).
  void SaveToStream(TStream* Stream) const;
  void SaveToFile(const std::string& FileName) const;

 protected:
  // Gives the block room for NewCapacity bytes (0 frees it); returns the
  // block. Blocks grow in steps of 8 KiB.
  virtual void* Realloc(int64_t& NewCapacity);
  // Sets the block, size and capacity directly.
  void SetPointer(void* Ptr, int64_t Size);
  void SetCapacity(int64_t NewCapacity);
  int64_t Capacity() const { return capacity_; }

 private:
  char* memory_ = nullptr;
  int64_t size_ = 0;
  int64_t position_ = 0;
  int64_t capacity_ = 0;
};

// A stream over a std::string (cp1250 text or any bytes). Seeking clips the
// position to 0..Size. Writing overwrites from the position and extends the
// text when it reaches the end.
class TStringStream : public TStream {
 public:
  explicit TStringStream(std::string AString = std::string()) : data_(std::move(AString)) {}

  int32_t Read(void* Buffer, int32_t Count) override;
  int32_t Write(const void* Buffer, int32_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override { return static_cast<int64_t>(data_.size()); }
  void SetSize(int64_t NewSize) override;

  const std::string& DataString() const { return data_; }
  // Up to Count bytes from the position, which advances.
  std::string ReadString(int32_t Count);
  void WriteString(const std::string& AString);

 private:
  std::string data_;
  int64_t position_ = 0;
};

// File modes: one of fmCreate, fmOpenRead, fmOpenWrite, fmOpenReadWrite,
// optionally combined with a share mode (accepted and ignored: files are not
// locked on this platform).
inline constexpr uint16_t fmCreate = 0xFFFF;
inline constexpr uint16_t fmOpenRead = 0x0000;
inline constexpr uint16_t fmOpenWrite = 0x0001;
inline constexpr uint16_t fmOpenReadWrite = 0x0002;
inline constexpr uint16_t fmShareCompat = 0x0000;
inline constexpr uint16_t fmShareExclusive = 0x0010;
inline constexpr uint16_t fmShareDenyWrite = 0x0020;
inline constexpr uint16_t fmShareDenyRead = 0x0030;
inline constexpr uint16_t fmShareDenyNone = 0x0040;

// A file opened by system path (mapped by MapFilePath). fmCreate creates or
// empties the file for reading and writing; failure raises EFCreateError
// "Cannot create file %s". The open modes need an existing file; failure
// raises EFOpenError "Cannot open file %s".
class TFileStream : public TStream {
 public:
  TFileStream(const std::string& FileName, uint16_t Mode);
  ~TFileStream() override;

  int32_t Read(void* Buffer, int32_t Count) override;
  int32_t Write(const void* Buffer, int32_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  // Truncates or extends the file; EStreamError on failure.
  void SetSize(int64_t NewSize) override;

  const std::string& FileName() const { return file_name_; }
  int Handle() const { return fd_; }

 private:
  std::string file_name_;
  int fd_ = -1;
};
