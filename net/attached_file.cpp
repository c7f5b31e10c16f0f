/*
 * Holds mail attachments and moves their bytes between a file on disk, coded text lines and the
 * in-memory body. Encoding reads the file at FilePath and fills both lines and body; the decoders
 * turn lines, the item's own or a caller's, into the body, which SaveToFile writes out. Coded or
 * decoded output passes through a temporary stream first, and the members are touched only once
 * coding has finished. Window messages are handled along the way, so handlers can run in the
 * middle of a call.
 */
#include "net/attached_file.h"

#include <algorithm>

#include "platform/rtl/safe_file.h"
#include "net/base64_stream.h"
#include "net/message_pump.h"
#include "net/mime_error.h"
#include "net/mime_types.h"
#include "net/temp_file.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text.h"

namespace {

// Window messages are handled after this much coded input.
constexpr size_t kPumpInterval = 64 * 1024;
// Bytes read from the file per block while encoding.
constexpr int32_t kReadBlock = 64 * 1024;

// The 6-bit value of a uuencoded character: the grave accent and the blank
// are 0, "!" to "_" are 1 to 63.
int UUValue(char c) {
  if (c == '`' || c == ' ') return 0;
  if (c >= '!' && c <= '_') return c - ' ';
  throw EMimeError("Oops...");
}

// A line that ends a uuencoded block: "end" (any case, blanks around it) or
// a single grave accent.
bool IsUUEnd(std::string_view line) { return line == "`" || LowerCase(Trim(line)) == "end"; }

void DecodeBase64Lines(std::span<const std::string_view> lines, TStream* target) {
  TBase64DecodingStream decoder(target);
  size_t sincePump = 0;
  for (const std::string_view line : lines) {
    decoder.Write(line.data(), static_cast<int32_t>(line.size()));
    sincePump += line.size();
    if (sincePump >= kPumpInterval) {
      PumpMessages();
      sincePump = 0;
    }
  }
}

// The first character of a line gives its byte count n, the rest carry 6 bits each. "#0V%T" has n
// = 3 and the values 16, 54, 5, 52; the first two make 1078 in 12 bits, whose top 8 are 67 ("C")
// with 6 left over, and the line ends as "Cat".
void UUDecodeLines(std::span<const std::string_view> lines, TStream* target) {
  size_t sincePump = 0;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    // Tested before decoding, because the "e" of "end" lies outside the alphabet and would raise
    // EMimeError.
    if (IsUUEnd(line)) break;
    if (line.empty()) continue;
    const int n = UUValue(line[0]);
    // n is at most 63, so it fits; bytes the line does not supply stay zero.
    uint8_t bytes[64] = {};
    int produced = 0;
    uint32_t bits = 0;
    int bitCount = 0;
    // 60 characters make 45 bytes; what follows, such as a checksum character, is ignored.
    for (char c : line.substr(1, 60)) {
      bits = (bits << 6) | static_cast<uint32_t>(UUValue(c));
      bitCount += 6;
      if (bitCount >= 8) {
        bitCount -= 8;
        // Bytes past n are padding of the last group: counted but not stored.
        if (produced < n) bytes[produced] = static_cast<uint8_t>(bits >> bitCount);
        ++produced;
        bits &= (1u << bitCount) - 1;
      }
    }
    // A line cut short (senders strip trailing blanks, which stand for
    // zero bits) still gives its n bytes.
    target->WriteBuffer(bytes, n);
    sincePump += line.size();
    if (sincePump >= kPumpInterval) {
      PumpMessages();
      sincePump = 0;
    }
  }
}

// The lines of a string list as views (the list hands out copies).
struct ListLines {
  explicit ListLines(const TStringList& list) {
    copies.reserve(static_cast<size_t>(list.Count()));
    for (int i = 0; i < list.Count(); ++i) copies.push_back(list.Strings(i));
    // Made only when copies is complete, since the views point into its strings. A copied
    // ListLines would still view the original's strings.
    views.assign(copies.begin(), copies.end());
  }
  std::vector<std::string> copies;
  std::vector<std::string_view> views;
};

// The new stream replaces the old one last, so a failed load leaves the body as it was.
void LoadBody(std::unique_ptr<TMemoryStream>& body, TStream* source) {
  auto loaded = std::make_unique<TMemoryStream>();
  source->SetPosition(0);
  loaded->LoadFromStream(source);
  body = std::move(loaded);
}

}  // namespace

// --- TAttachedFile ----------------------------------------------------------

TAttachedFile::TAttachedFile() : encodedLines_(std::make_unique<TStringList>()) {}

TAttachedFile::~TAttachedFile() = default;

// The item keeps ownership; the pointer is dead once a decoder, SetBody or EncodeBase64 replaces
// the body.
TMemoryStream* TAttachedFile::GetBody() {
  if (body_) body_->SetPosition(0);
  return body_.get();
}

void TAttachedFile::SetBody(std::string_view Bytes) {
  auto body = std::make_unique<TMemoryStream>();
  body->SetSize(static_cast<int64_t>(Bytes.size()));
  if (!Bytes.empty()) std::copy(Bytes.begin(), Bytes.end(), static_cast<char*>(body->Memory()));
  // The old body is freed only here, so Bytes may be a view into it.
  body_ = std::move(body);
}

void TAttachedFile::SaveToFile(const std::string& AFileName) const {
  if (!body_) throw EMimeError("AttachedFile.Body = nil");
  WriteFileSafely(AFileName, std::string_view(static_cast<const char*>(body_->Memory()),
                                              static_cast<size_t>(body_->Size())));
}

void TAttachedFile::EncodeBase64() {
  // A request made before the call is dropped; only one set during PumpMessages counts.
  CancelEncoding = false;
  TFileStream file(FilePath, fmOpenRead | fmShareDenyNone);
  TTempFileStream temp("sak_b64e_");
  TBase64EncodingStream encoder(&temp);
  auto bytes = std::make_unique<TMemoryStream>();
  std::string block(kReadBlock, '\0');
  while (true) {
    PumpMessages();
    if (CancelEncoding) return;  // the streams and the temporary file go with the scope
    const int32_t n = file.Read(block.data(), kReadBlock);
    encoder.Write(block.data(), n);
    bytes->WriteBuffer(block.data(), n);
    // A short read ends the file. One of exactly 65536 bytes takes a second round that reads 0.
    if (n < kReadBlock) break;
  }
  // Ends the coded text, so it must come before temp is rewound and read.
  encoder.Finish();
  temp.SetPosition(0);
  encodedLines_->LoadFromStream(&temp);
  bytes->SetPosition(0);
  body_ = std::move(bytes);
}

// The temporary ListLines lives until the full call returns, which keeps the views valid.
void TAttachedFile::DecodeBase64() { DecodeBase64(ListLines(*encodedLines_).views); }

void TAttachedFile::DecodeBase64(std::span<const std::string_view> Lines) {
  TTempFileStream temp("sak_b64d_");
  DecodeBase64Lines(Lines, &temp);
  LoadBody(body_, &temp);
}

void TAttachedFile::UUDecode() { UUDecode(ListLines(*encodedLines_).views); }

void TAttachedFile::UUDecode(std::span<const std::string_view> Lines) {
  TTempFileStream temp("sak_uud_");
  UUDecodeLines(Lines, &temp);
  LoadBody(body_, &temp);
}

// --- TAttachedFiles -----------------------------------------------------------

TAttachedFiles::TAttachedFiles() = default;

TAttachedFiles::~TAttachedFiles() = default;

TAttachedFile* TAttachedFiles::Add(const std::string& Path) {
  auto item = std::make_unique<TAttachedFile>();
  item->FileName = ExtractFileName(Path);
  item->FilePath = Path;
  item->ContentType = MimeTypeOfFile(Path);
  items_.push_back(std::move(item));
  // Items are held by pointer, so this one stays valid as the list grows, until Delete or Clear.
  return items_.back().get();
}

TAttachedFile* TAttachedFiles::GetItem(int Index) const {
  if (Index < 0 || Index >= Count())
    throw EListError(Format("List index out of bounds (%d)", Index));
  return items_[static_cast<size_t>(Index)].get();
}

void TAttachedFiles::Delete(int Index) {
  // Called for its range check alone; erase has none.
  GetItem(Index);
  items_.erase(items_.begin() + Index);
}

void TAttachedFiles::Clear() { items_.clear(); }

std::string CleanFileName(std::string_view Name) {
  std::string result;
  result.reserve(Name.size());
  for (char c : Name) {
    // Without the cast, bytes from 128 up would be negative where char is signed and be dropped as
    // control characters.
    if (static_cast<unsigned char>(c) < 32 || c == 127) continue;
    switch (c) {
      case '\\':
      case '/':
      case ':':
      case '*':
      case '?':
      case '"':
      case '<':
      case '>':
      case '|':
        continue;
      default:
        result += c;
    }
  }
  // Trimmed after the removal, which can bare new blanks: "* a" becomes " a", then "a".
  result = Trim(result);
  // An empty name gives npos as well, so one test covers both cases.
  if (result.find_first_not_of('.') == std::string::npos) result = "attachment";
  return result;
}
