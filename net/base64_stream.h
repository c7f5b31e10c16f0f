#pragma once
// Base64 filters of the mail library: write-only streams that code what is
// written into them and pass the result on to a target stream.
//
//   TBase64EncodingStream  bytes in, Base64 text out, in lines of 76
//                          characters separated by CR LF (no line end after
//                          the last line); Finish (or the destructor) writes
//                          the last group with its "=" fill.
//   TBase64DecodingStream  Base64 text in, bytes out; line ends and every
//                          other character outside the alphabet are skipped,
//                          so text may be fed in pieces of any size.
//
// Both hold at most one partial group between writes. Reading, and seeking
// other than asking for the position, raise EStreamError "Invalid stream
// operation". A target that fails raises out of Write; the filter is then
// spent and should be discarded. The target is not owned.
// Thread rule: one filter belongs to one thread at a time.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/streams.h"

class TBase64EncodingStream : public TStream {
 public:
  explicit TBase64EncodingStream(TStream* Target);
  // Writes the last group unless Finish did; errors of the target are
  // swallowed here (call Finish to see them).
  ~TBase64EncodingStream() override;

  // Codes Count bytes; returns the number of Base64 characters produced so
  // far (line ends not counted), clipped to the 32-bit range.
  int32_t Write(const void* Buffer, int32_t Count) override;
  int32_t Read(void* Buffer, int32_t Count) override;
  // The character count for a move of 0 from the current position or the
  // end, or for a move from the beginning to exactly the character count.
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;

  // Writes the bytes left over with their fill: one byte gives two
  // characters and "==", two bytes three characters and "=". Further
  // writes after it are an error (EStreamError).
  void Finish();

  int64_t CharCount() const { return chars_; }
  int64_t ByteCount() const { return bytes_; }

 private:
  TStream* target_;
  uint8_t pending_[2] = {0, 0};  // bytes not yet forming a group of 3
  int pendingCount_ = 0;
  int64_t bytes_ = 0;  // bytes written into the filter
  int64_t chars_ = 0;  // Base64 characters produced, line ends not counted
  bool finished_ = false;
};

class TBase64DecodingStream : public TStream {
 public:
  explicit TBase64DecodingStream(TStream* Target);
  // A partial group left at the end is dropped.
  ~TBase64DecodingStream() override = default;

  // Decodes Count characters; returns the number of bytes this call
  // produced.
  int32_t Write(const void* Buffer, int32_t Count) override;
  int32_t Read(void* Buffer, int32_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;

 private:
  TStream* target_;
  uint8_t group_[4] = {0, 0, 0, 0};  // values of the characters of a partial group
  int groupCount_ = 0;
};

// The Base64 form of `Data` without line breaks (for encoded header words).
std::string EncodeBase64Text(std::string_view Data);
// The bytes of Base64 text, with the decoding stream's rules.
std::string DecodeBase64Text(std::string_view Text);
