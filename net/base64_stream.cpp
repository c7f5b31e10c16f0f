#include "net/base64_stream.h"

#include <algorithm>
#include <array>
#include <limits>

#include "platform/rtl/exceptions.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kLineChars = 76;  // Base64 characters per line
constexpr int kLineBytes = 57;  // bytes that fill one line

// Two Base64 characters for every 12-bit value: a group of 3 bytes is two
// look-ups instead of four.
struct PairTable {
  std::array<std::array<char, 2>, 4096> pair{};
  constexpr PairTable() {
    for (int v = 0; v < 4096; ++v) pair[v] = {kAlphabet[v >> 6], kAlphabet[v & 63]};
  }
};
constexpr PairTable kPairs;

// Decoding values: 0..63 for the alphabet, kFill for "=", kSkip for every
// other byte (line ends, blanks and stray characters are passed over, as
// RFC 2045 asks of a decoder).
constexpr uint8_t kFill = 64;
constexpr uint8_t kSkip = 0xFF;
struct DecodeTable {
  std::array<uint8_t, 256> value{};
  constexpr DecodeTable() {
    for (auto& v : value) v = kSkip;
    for (int i = 0; i < 64; ++i)
      value[static_cast<uint8_t>(kAlphabet[i])] = static_cast<uint8_t>(i);
    value['='] = kFill;
  }
};
constexpr DecodeTable kDecode;

[[noreturn]] void InvalidOperation() { throw EStreamError("Invalid stream operation"); }

inline char* EmitGroup(const uint8_t* in, char* out) {
  const uint32_t v = (uint32_t{in[0]} << 16) | (uint32_t{in[1]} << 8) | in[2];
  const auto& a = kPairs.pair[v >> 12];
  const auto& b = kPairs.pair[v & 0xFFF];
  out[0] = a[0];
  out[1] = a[1];
  out[2] = b[0];
  out[3] = b[1];
  return out + 4;
}

// Codes `groups` whole groups of 3 bytes, breaking lines after every 76
// characters when `lines` is set; `chars` is the running character count
// (it decides where lines end). Returns the end of the output.
char* EncodeGroups(const uint8_t* in, size_t groups, int64_t& chars, bool lines, char* out) {
  if (!lines) {
    for (size_t g = 0; g < groups; ++g, in += 3) out = EmitGroup(in, out);
    chars += static_cast<int64_t>(groups) * 4;
    return out;
  }
  int col = static_cast<int>(chars % kLineChars);
  chars += static_cast<int64_t>(groups) * 4;
  while (groups > 0) {
    if (col == 0 && groups >= kLineBytes / 3) {
      // A whole line at once.
      for (int g = 0; g < kLineBytes / 3; ++g, in += 3) out = EmitGroup(in, out);
      *out++ = '\r';
      *out++ = '\n';
      groups -= kLineBytes / 3;
      continue;
    }
    out = EmitGroup(in, out);
    in += 3;
    --groups;
    col += 4;
    if (col == kLineChars) {
      *out++ = '\r';
      *out++ = '\n';
      col = 0;
    }
  }
  return out;
}

// Decodes one full group of values (the rules for "=" fill).
inline uint8_t* DecodeGroup(const uint8_t* c, uint8_t* out) {
  if (c[0] == kFill || c[1] == kFill) return out;  // no byte in a group without two characters
  out[0] = static_cast<uint8_t>(c[0] << 2 | c[1] >> 4);
  if (c[2] == kFill) return out + 1;
  out[1] = static_cast<uint8_t>(c[1] << 4 | c[2] >> 2);
  if (c[3] == kFill) return out + 2;
  out[2] = static_cast<uint8_t>(c[2] << 6 | c[3]);
  return out + 3;
}

// Decodes `n` characters, continuing the partial group `group`/`count`.
// `out` has room for n / 4 * 3 + 3 bytes. Returns the end of the output.
uint8_t* DecodeChars(const uint8_t* in, size_t n, uint8_t* group, int& count, uint8_t* out) {
  const uint8_t* end = in + n;
  while (in < end) {
    if (count == 0) {
      // The common case: runs of four characters of the alphabet.
      while (end - in >= 4) {
        const uint8_t a = kDecode.value[in[0]], b = kDecode.value[in[1]], c = kDecode.value[in[2]],
                      d = kDecode.value[in[3]];
        if ((a | b | c | d) & 0xC0) break;
        out[0] = static_cast<uint8_t>(a << 2 | b >> 4);
        out[1] = static_cast<uint8_t>(b << 4 | c >> 2);
        out[2] = static_cast<uint8_t>(c << 6 | d);
        out += 3;
        in += 4;
      }
      if (in == end) break;
    }
    const uint8_t v = kDecode.value[*in++];
    if (v == kSkip) continue;
    group[count++] = v;
    if (count == 4) {
      out = DecodeGroup(group, out);
      count = 0;
    }
  }
  return out;
}

int32_t Clip32(int64_t v) {
  return static_cast<int32_t>(std::min<int64_t>(v, std::numeric_limits<int32_t>::max()));
}

}  // namespace

// --- Encoding ------------------------------------------------------------

TBase64EncodingStream::TBase64EncodingStream(TStream* Target) : target_(Target) {}

TBase64EncodingStream::~TBase64EncodingStream() {
  try {
    Finish();
  } catch (...) {
    // A destructor cannot report; Finish called by the owner does.
  }
}

int32_t TBase64EncodingStream::Write(const void* Buffer, int32_t Count) {
  if (finished_) InvalidOperation();
  if (Count <= 0) return Clip32(chars_);
  bytes_ += Count;
  const auto* in = static_cast<const uint8_t*>(Buffer);
  size_t left = static_cast<size_t>(Count);

  // Input is coded in slices so the output buffer stays small.
  constexpr size_t kSliceGroups = 16 * 1024;
  char out[kSliceGroups * 4 + (kSliceGroups * 4 / kLineChars + 2) * 2];
  try {
    if (pendingCount_ > 0) {
      // Complete the group left over from the previous write.
      uint8_t group[3] = {pending_[0], pending_[1], 0};
      int n = pendingCount_;
      while (n < 3 && left > 0) {
        group[n++] = *in++;
        --left;
      }
      pendingCount_ = 0;
      if (n < 3) {
        pending_[0] = group[0];
        pending_[1] = group[1];
        pendingCount_ = n;
        return Clip32(chars_);
      }
      char* end = EncodeGroups(group, 1, chars_, true, out);
      target_->WriteBuffer(out, static_cast<int32_t>(end - out));
    }
    while (left >= 3) {
      const size_t groups = std::min(left / 3, kSliceGroups);
      char* end = EncodeGroups(in, groups, chars_, true, out);
      target_->WriteBuffer(out, static_cast<int32_t>(end - out));
      in += groups * 3;
      left -= groups * 3;
    }
    while (left > 0) {
      pending_[pendingCount_++] = *in++;
      --left;
    }
  } catch (...) {
    chars_ = 0;
    throw;
  }
  return Clip32(chars_);
}

void TBase64EncodingStream::Finish() {
  if (finished_) return;
  finished_ = true;
  if (pendingCount_ == 0) return;
  const uint8_t b1 = pending_[0];
  const uint8_t b2 = pendingCount_ == 2 ? pending_[1] : 0;
  char out[4];
  out[0] = kAlphabet[b1 >> 2];
  out[1] = kAlphabet[((b1 & 3) << 4) | (b2 >> 4)];
  out[2] = pendingCount_ == 2 ? kAlphabet[(b2 & 15) << 2] : '=';
  out[3] = '=';
  pendingCount_ = 0;
  target_->WriteBuffer(out, 4);
  chars_ += 4;
}

int32_t TBase64EncodingStream::Read(void*, int32_t) { InvalidOperation(); }

int64_t TBase64EncodingStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  if ((Offset == 0 && (Origin == soFromCurrent || Origin == soFromEnd)) ||
      (Origin == soFromBeginning && Offset == chars_))
    return chars_;
  InvalidOperation();
}

// --- Decoding --------------------------------------------------------------

TBase64DecodingStream::TBase64DecodingStream(TStream* Target) : target_(Target) {}

int32_t TBase64DecodingStream::Write(const void* Buffer, int32_t Count) {
  if (Count <= 0) return 0;
  const auto* in = static_cast<const uint8_t*>(Buffer);
  size_t left = static_cast<size_t>(Count);
  constexpr size_t kSlice = 64 * 1024;
  uint8_t out[kSlice / 4 * 3 + 3];
  int64_t produced = 0;
  while (left > 0) {
    const size_t n = std::min(left, kSlice);
    uint8_t* end = DecodeChars(in, n, group_, groupCount_, out);
    if (end > out) target_->WriteBuffer(out, static_cast<int32_t>(end - out));
    produced += end - out;
    in += n;
    left -= n;
  }
  return static_cast<int32_t>(produced);
}

int32_t TBase64DecodingStream::Read(void*, int32_t) { InvalidOperation(); }

int64_t TBase64DecodingStream::Seek(int64_t, TSeekOrigin) { InvalidOperation(); }

// --- Whole texts -------------------------------------------------------------

std::string EncodeBase64Text(std::string_view Data) {
  std::string result((Data.size() + 2) / 3 * 4, '\0');
  const auto* in = reinterpret_cast<const uint8_t*>(Data.data());
  const size_t groups = Data.size() / 3;
  int64_t chars = 0;
  char* out = EncodeGroups(in, groups, chars, false, result.data());
  const size_t rest = Data.size() - groups * 3;
  if (rest > 0) {
    const uint8_t b1 = in[groups * 3];
    const uint8_t b2 = rest == 2 ? in[groups * 3 + 1] : 0;
    *out++ = kAlphabet[b1 >> 2];
    *out++ = kAlphabet[((b1 & 3) << 4) | (b2 >> 4)];
    *out++ = rest == 2 ? kAlphabet[(b2 & 15) << 2] : '=';
    *out++ = '=';
  }
  return result;
}

std::string DecodeBase64Text(std::string_view Text) {
  std::string result(Text.size() / 4 * 3 + 3, '\0');
  uint8_t group[4];
  int count = 0;
  auto* begin = reinterpret_cast<uint8_t*>(result.data());
  uint8_t* end =
      DecodeChars(reinterpret_cast<const uint8_t*>(Text.data()), Text.size(), group, count, begin);
  result.resize(static_cast<size_t>(end - begin));
  return result;
}
