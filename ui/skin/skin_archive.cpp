#include "ui/skin/skin_archive.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>

#include "platform/rtl/collation.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/streams.h"

namespace {

constexpr std::uint32_t kEndOfDirectory = 0x06054B50;
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kDirectoryEntrySize = 46;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kEncryptionHeaderSize = 12;

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The CRC-32 table (reflected polynomial 0xEDB88320) that drives the key
// schedule of the traditional PKWARE encryption.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

// The three keys of the traditional PKWARE stream cipher.
class ZipCipher {
 public:
  explicit ZipCipher(std::string_view password) {
    for (char c : password) Update(static_cast<std::uint8_t>(c));
  }
  std::uint8_t Decrypt(std::uint8_t c) {
    const std::uint32_t t = (key2_ | 2) & 0xFFFF;
    const auto plain = static_cast<std::uint8_t>(c ^ ((t * (t ^ 1)) >> 8));
    Update(plain);
    return plain;
  }

 private:
  static std::uint32_t Crc(std::uint32_t crc, std::uint8_t b) {
    return (crc >> 8) ^ kCrcTable[(crc ^ b) & 0xFF];
  }
  void Update(std::uint8_t c) {
    key0_ = Crc(key0_, c);
    key1_ = (key1_ + (key0_ & 0xFF)) * 134775813u + 1;
    key2_ = Crc(key2_, static_cast<std::uint8_t>(key1_ >> 24));
  }
  std::uint32_t key0_ = 0x12345678, key1_ = 0x23456789, key2_ = 0x34567890;
};

// Where the wanted entry's data lies and how it is stored.
struct EntryPlace {
  std::size_t data = 0;     // first byte after the local header
  std::uint16_t flags = 0;  // general-purpose flags of the directory entry
  std::uint16_t method = 0;
  std::uint16_t time = 0;
  std::uint32_t crc = 0;
  std::uint32_t compressed = 0;
  std::uint32_t uncompressed = 0;
};

// Finds the entry through the end record and the central directory.
bool FindEntry(const std::uint8_t* a, std::size_t size, std::string_view name, EntryPlace& e) {
  if (size < kEndRecordSize || a[0] != 'S' || a[1] != 'K') return false;
  const std::uint8_t* end = a + size - kEndRecordSize;
  if (U32(end) != kEndOfDirectory || U16(end + 20) != 0) return false;
  const std::size_t endPos = size - kEndRecordSize;
  std::size_t pos = U32(end + 16);
  if (pos > endPos) return false;
  while (pos < endPos) {
    if (endPos - pos < kDirectoryEntrySize) return false;
    const std::uint8_t* d = a + pos;
    const std::size_t nameLength = U16(d + 28);
    const std::size_t rest = nameLength + U16(d + 30) + U16(d + 32);  // name, extra, comment
    if (endPos - pos - kDirectoryEntrySize < rest) return false;
    const std::string_view entryName(reinterpret_cast<const char*>(d + kDirectoryEntrySize),
                                     nameLength);
    if (SameText(entryName, name)) {
      e.flags = U16(d + 8);
      e.method = U16(d + 10);
      e.time = U16(d + 12);
      e.crc = U32(d + 16);
      e.compressed = U32(d + 20);
      e.uncompressed = U32(d + 24);
      const std::size_t local = U32(d + 42);
      if (local > size || size - local < kLocalHeaderSize) return false;
      const std::size_t skip = kLocalHeaderSize + U16(a + local + 26) + U16(a + local + 28);
      if (size - local < skip) return false;
      e.data = local + skip;
      return true;
    }
    pos += kDirectoryEntrySize + rest;
  }
  return false;
}

// The entry's bytes, decrypted on the way when a cipher is given, in
// pieces.
class EntrySource {
 public:
  EntrySource(const std::uint8_t* data, std::size_t size, ZipCipher* cipher)
      : data_(data), size_(size), cipher_(cipher) {}
  std::size_t Remaining() const { return size_ - pos_; }
  // The next piece of at most `max` bytes (decrypted), or an empty span.
  std::pair<const std::uint8_t*, std::size_t> Next(std::size_t max) {
    const std::size_t n = std::min(max, Remaining());
    const std::uint8_t* p = data_ + pos_;
    pos_ += n;
    if (!cipher_) return {p, n};
    buffer_.resize(n);
    for (std::size_t i = 0; i < n; ++i) buffer_[i] = cipher_->Decrypt(p[i]);
    return {buffer_.data(), n};
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_, pos_ = 0;
  ZipCipher* cipher_;
  std::vector<std::uint8_t> buffer_;
};

// Inflates a raw deflate stream up to the end of its final block, straight
// into `out`, which starts at `sizeHint` bytes and doubles when full.
bool Inflate(EntrySource& source, std::size_t sizeHint, std::vector<std::uint8_t>& out) {
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
  constexpr std::size_t kPiece = 256 * 1024;
  out.resize(std::clamp<std::size_t>(sizeHint, 16 * 1024, kMaxSkinEntrySize));
  std::size_t produced = 0;
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    if (z.avail_in == 0) {
      if (source.Remaining() == 0) break;  // the data ends before the final block
      auto [p, n] = source.Next(kPiece);
      z.next_in = const_cast<Bytef*>(p);
      z.avail_in = static_cast<uInt>(n);
    }
    if (produced == out.size()) {
      if (out.size() >= kMaxSkinEntrySize) {
        status = Z_MEM_ERROR;
        break;
      }
      out.resize(std::min(out.size() * 2, kMaxSkinEntrySize));
    }
    const std::size_t room = std::min<std::size_t>(out.size() - produced, 1u << 30);
    z.next_out = out.data() + produced;
    z.avail_out = static_cast<uInt>(room);
    status = inflate(&z, Z_NO_FLUSH);
    produced += room - z.avail_out;
    // No progress for want of input or room: feed or grow on the next turn.
    if (status == Z_BUF_ERROR && (z.avail_in == 0 || z.avail_out == 0)) status = Z_OK;
    if (status != Z_OK && status != Z_STREAM_END) break;
  }
  inflateEnd(&z);
  out.resize(produced);
  return status == Z_STREAM_END;
}

}  // namespace

int ExtractZipEntryData(const std::uint8_t* Archive, std::size_t Size, std::string_view EntryName,
                        std::string_view Password, std::vector<std::uint8_t>& Data) {
  Data.clear();
  EntryPlace e;
  if (!Archive || !FindEntry(Archive, Size, EntryName, e)) return zeFailed;
  const std::uint8_t* data = Archive + e.data;
  std::size_t available = Size - e.data;
  // A stored entry is exactly its recorded size; a deflate stream ends
  // itself, so it may run to the end of the archive.
  const bool stored = e.method == 0;
  if (stored) {
    if (e.compressed > available) return zeFailed;
    available = e.compressed;
  }
  ZipCipher cipher(Password);
  ZipCipher* decrypt = nullptr;
  if (e.flags & 1) {
    if (Password.empty()) return zeBadPassword;
    if (available < kEncryptionHeaderSize) return zeFailed;
    std::uint8_t header[kEncryptionHeaderSize];
    for (std::size_t i = 0; i < kEncryptionHeaderSize; ++i) header[i] = cipher.Decrypt(data[i]);
    const std::uint8_t check = e.flags & 8 ? e.time >> 8 : e.crc >> 24;
    if (header[kEncryptionHeaderSize - 1] != check) return zeBadPassword;
    data += kEncryptionHeaderSize;
    available -= kEncryptionHeaderSize;
    decrypt = &cipher;
  }
  EntrySource source(data, available, decrypt);
  if (stored) {
    if (available > kMaxSkinEntrySize) return zeFailed;
    auto [p, n] = source.Next(available);
    Data.assign(p, p + n);
    return zeExtracted;
  }
  // The recorded size only sizes the first buffer; deflate expands at most
  // about a thousandfold, so a forged size cannot make it larger than that.
  const std::size_t hint = std::min<std::size_t>(e.uncompressed, available * std::size_t{1032});
  if (!Inflate(source, hint, Data)) {
    Data.clear();
    return zeFailed;
  }
  return zeExtracted;
}

bool ReadSkinArchive(const std::string& FileName, std::vector<std::uint8_t>& Data) {
  Data.clear();
  if (!FileExists(FileName)) return false;
  try {
    TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
    const std::int64_t size = file.Size();
    if (size < 0 || static_cast<std::uint64_t>(size) > kMaxSkinEntrySize) return false;
    Data.resize(static_cast<std::size_t>(size));
    file.ReadBuffer(Data.data(), static_cast<std::int32_t>(Data.size()));
    return true;
  } catch (const Exception&) {
    Data.clear();
    return false;
  }
}

int ExtractZipEntry(const std::string& ArchiveName, const std::string& EntryName,
                    const std::string& TargetName, const std::string& Password) {
  std::vector<std::uint8_t> archive;
  if (!ReadSkinArchive(ArchiveName, archive)) return zeFailed;
  std::vector<std::uint8_t> entry;
  const int result =
      ExtractZipEntryData(archive.data(), archive.size(), EntryName, Password, entry);
  if (result != zeExtracted) return result;
  try {
    TFileStream target(TargetName, fmCreate);
    target.WriteBuffer(entry.data(), static_cast<std::int32_t>(entry.size()));
  } catch (const Exception&) {
    return zeFailed;
  }
  return zeExtracted;
}
