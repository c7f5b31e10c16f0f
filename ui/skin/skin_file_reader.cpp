/*
 * Reads the item entry of a skin archive and sorts its records into four lists of named pictures,
 * integers, booleans and strings. A load clears the old items, extracts the entry, walks a chain
 * of fixed-size records and sets loaded_ only when everything was read. Damaged data raises
 * ESkinFileError, while a wrong password just leaves the reader empty and not loaded. Lookups
 * ignore case and take the first item of a name.
 */
#include "ui/skin/skin_file_reader.h"

#include <cstring>
#include <unordered_set>

#include "platform/gui/bitmap.h"
#include "platform/rtl/collation.h"
#include "ui/skin/skin_archive.h"

namespace {

constexpr const char* kItemEntry = "SKINDATA.SK2";
// 64 bytes of name, one byte of kind at 64, then offset, length and next record at 65, 69 and 73,
// four bytes each.
constexpr std::size_t kRecordSize = 77;
constexpr std::size_t kNameSize = 64;
// All pictures of a file together hold at most this many pixels (a small
// compressed picture may claim a huge size, and many records may point at
// it): a skin's pictures are a few hundred thousand pixels.
constexpr std::uint64_t kPixelBudget = 32u * 1024 * 1024;

[[noreturn]] void Fail() { throw ESkinFileError("Failed to read skin file!"); }

std::uint32_t U32(const std::uint8_t* p) {
  // Put together byte by byte, lowest first, because the fields lie at odd offsets such as 65 and
  // the result must not depend on the machine.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The first item of that name in a list of (name, value) pairs.
template <class List>
auto FindItem(const List& list, std::string_view name) -> decltype(&list.front()) {
  for (const auto& item : list)
    if (SameText(item.first, name)) return &item;
  return nullptr;
}

}  // namespace

Tsk2SkinFileReader::Tsk2SkinFileReader() = default;

Tsk2SkinFileReader::Tsk2SkinFileReader(const std::string& FileName, const std::string& Password) {
  LoadFromFile(FileName, Password);
}

Tsk2SkinFileReader::~Tsk2SkinFileReader() = default;

void Tsk2SkinFileReader::Clear() {
  loaded_ = false;
  // Destroys the pictures, so pointers obtained from GetBitmap end here and with every new load.
  bitmaps_.clear();
  integers_.clear();
  booleans_.clear();
  strings_.clear();
}

void Tsk2SkinFileReader::LoadFromFile(const std::string& FileName, const std::string& Password) {
  // Cleared here too, so that a file that cannot be read leaves nothing of the former skin.
  Clear();
  std::vector<std::uint8_t> archive;
  if (!ReadSkinArchive(FileName, archive)) Fail();
  LoadFromData(archive.data(), archive.size(), Password);
}

void Tsk2SkinFileReader::LoadFromData(const std::uint8_t* Data, std::size_t Size,
                                      const std::string& Password) {
  Clear();
  std::vector<std::uint8_t> items;
  const int result = ExtractZipEntryData(Data, Size, kItemEntry, Password, items);
  if (result == zeBadPassword) return;
  if (result != zeExtracted) Fail();
  try {
    ReadItems(items);
  } catch (...) {
    // Items read before the error are dropped, so no half-read skin remains.
    Clear();
    throw;
  }
  loaded_ = true;
}

void Tsk2SkinFileReader::ReadItems(const std::vector<std::uint8_t>& data) {
  const std::uint8_t* base = data.data();
  const std::size_t size = data.size();
  if (size < 16) Fail();
  const std::uint32_t headerLength = U32(base + 12);
  // The first record's offset lies in bytes 20 to 23, so a header under 24 bytes could not hold
  // it.
  if (headerLength < 24 || headerLength > size) Fail();
  // Checks that `length` bytes at `offset` lie inside the data.
  auto inside = [&](std::uint64_t offset, std::uint64_t length) {
    // The offset is tested first, so the subtraction cannot wrap. With size 100 and offset 90, a
    // length of 20 exceeds the remaining 10 and fails.
    if (offset > size || length > size - offset) Fail();
  };

  std::unordered_set<std::uint32_t> visited;
  std::uint64_t pixels = 0;
  std::uint32_t at = U32(base + 20);
  for (;;) {
    inside(at, kRecordSize);
    if (!visited.insert(at).second) Fail();  // the chain runs in a circle
    const std::uint8_t* record = base + at;
    const std::uint32_t next = U32(record + 73);
    // The record whose next offset is 0 only ends the chain; its own name and value are not taken.
    if (next == 0) break;
    const char* rawName = reinterpret_cast<const char*>(record);
    // A name that fills all 64 bytes has no closing zero, so the length is bounded.
    std::string name(rawName, strnlen(rawName, kNameSize));
    const std::uint8_t kind = record[64];
    const std::uint32_t offset = U32(record + 65), length = U32(record + 69);
    switch (kind) {
      case 0: {
        inside(offset, length);
        auto bitmap = std::make_unique<TBitmap>();
        try {
          bitmap->LoadFromBytes(base + offset, length);
        } catch (const Exception&) {
          Fail();
        }
        // Widened before multiplying, as 70000 by 70000 would not fit in 32 bits. The sum runs
        // over all pictures: two of 4096 by 4096 just fill the budget, and any further pixel
        // fails.
        pixels += static_cast<std::uint64_t>(bitmap->GetWidth()) *
                  static_cast<std::uint64_t>(bitmap->GetHeight());
        if (pixels > kPixelBudget) Fail();
        bitmaps_.emplace_back(std::move(name), std::move(bitmap));
        break;
      }
      case 1:
        if (length != 4) Fail();
        inside(offset, 4);
        // The bits are taken as a signed number, so four bytes of 255 give -1.
        integers_.emplace_back(std::move(name), static_cast<std::int32_t>(U32(base + offset)));
        break;
      case 2:
        if (length != 1) Fail();
        inside(offset, 1);
        booleans_.emplace_back(std::move(name), base[offset]);
        break;
      case 3:
        inside(offset, length);
        strings_.emplace_back(std::move(name),
                              std::string(reinterpret_cast<const char*>(base + offset), length));
        break;
      default:
        break;  // a kind this reader does not know is passed over
    }
    at = next;
  }
}

// The reader keeps ownership of the picture; null means that there is none of that name.
TBitmap* Tsk2SkinFileReader::GetBitmap(std::string_view Name) const {
  const auto* item = FindItem(bitmaps_, Name);
  return item ? item->second.get() : nullptr;
}

int Tsk2SkinFileReader::GetInteger(std::string_view Name) const {
  const auto* item = FindItem(integers_, Name);
  // A missing name gives -1, the same as a stored -1.
  return item ? item->second : -1;
}

bool Tsk2SkinFileReader::GetBool(std::string_view Name) const {
  const auto* item = FindItem(booleans_, Name);
  return item && item->second != 0;
}

std::string Tsk2SkinFileReader::GetString(std::string_view Name) const {
  const auto* item = FindItem(strings_, Name);
  return item ? item->second : std::string();
}
