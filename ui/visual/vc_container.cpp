/*
 * Stores lists of bitmaps, image strips, waves and strings in streams and files, reads them back,
 * and serves and draws their pictures. An item writes a flags byte and its optional fields, and
 * its contents pass through the data block functions, packed or plain. A container file is a
 * signature, a count, a table of offsets and the items, so a single item can be read without the
 * others. Reading has to follow the order of writing exactly. Bitmap queries go through
 * ItemBitmap, which may load the picture from disk while the item is still empty.
 */
#include "ui/visual/vc_container.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "platform/gui/canvas.h"
#include "platform/rtl/streams.h"
#include "ui/visual/lzrw.h"
#include "ui/visual/vc_classes.h"
#include "ui/visual/vc_draw.h"

namespace {

// The source bytes of one compressed piece.
constexpr std::int64_t kPieceSize = 32781;
// The most a compressed block may unpack to: a few bytes of runs unpack to
// thousands, so damaged data must not make the reader allocate without end.
constexpr std::size_t kMaxBlockSize = std::size_t{64} << 20;

// The noreturn mark matters to callers: ReadDataBlock uses n after a catch block that ends here,
// and n is unset on that path.
[[noreturn]] void Damaged() { throw EVcContainerError("Container data is damaged"); }

// Negative when the position lies beyond the end, which is why TVcWave::LoadFromStream clamps the
// result to zero.
std::int64_t Remaining(TStream& stream) { return stream.Size() - stream.Position(); }

std::int32_t ReadInt(TStream& stream) {
  std::uint8_t b[4];
  if (stream.Read(b, 4) != 4) Damaged();
  // Low byte first, whatever the machine's own order: 01 02 00 00 gives 513. The top byte is
  // widened to unsigned before the shift so that it cannot overflow a signed int; FF FF FF FF
  // comes out as -1.
  return static_cast<std::int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t{b[3]} << 24));
}

void WriteInt(TStream& stream, std::int32_t value) {
  std::uint32_t v = static_cast<std::uint32_t>(value);
  std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                       static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
  stream.WriteBuffer(b, 4);
}

std::uint8_t ReadByte(TStream& stream) {
  std::uint8_t b;
  if (stream.Read(&b, 1) != 1) Damaged();
  return b;
}

// A length read from the data: never negative, never beyond what is left.
std::int32_t ReadLength(TStream& stream) {
  // The four bytes of the length are already consumed when Remaining is asked, so the limit covers
  // just the bytes after it.
  std::int32_t n = ReadInt(stream);
  if (n < 0 || n > Remaining(stream)) Damaged();
  return n;
}

// Allocates before it reads, so n has to be bounded first: the callers take it from ReadLength or
// from a single byte.
std::vector<std::uint8_t> ReadBytes(TStream& stream, std::int32_t n) {
  std::vector<std::uint8_t> data(static_cast<std::size_t>(n));
  if (n > 0 && stream.Read(data.data(), n) != n) Damaged();
  return data;
}

std::string ReadShortString(TStream& stream) {
  std::uint8_t n = ReadByte(stream);
  std::vector<std::uint8_t> b = ReadBytes(stream, n);
  return std::string(b.begin(), b.end());
}

void WriteShortString(TStream& stream, const std::string& s) {
  // The length has one byte, so a longer text is cut to its first 255 bytes.
  std::uint8_t n = static_cast<std::uint8_t>(std::min<std::size_t>(s.size(), 255));
  stream.WriteBuffer(&n, 1);
  if (n) stream.WriteBuffer(s.data(), n);
}

// Nine bytes: a length byte that is always 8, then the name padded with zeros. The names have
// seven characters, so the last byte stays zero.
void WriteSignature(TStream& stream, TVcContainerKind kind) {
  char sig[9] = {8, 0, 0, 0, 0, 0, 0, 0, 0};
  std::string name = ContainerSignature(kind);
  std::memcpy(sig + 1, name.data(), std::min<std::size_t>(name.size(), 8));
  stream.WriteBuffer(sig, 9);
}

// A short or foreign header gives false instead of an exception, so that the caller can name the
// file in its own error. The zero padding is compared too.
bool ReadSignature(TStream& stream, TVcContainerKind kind) {
  char sig[9];
  if (stream.Read(sig, 9) != 9 || sig[0] != 8) return false;
  char want[8] = {};
  std::string name = ContainerSignature(kind);
  std::memcpy(want, name.data(), std::min<std::size_t>(name.size(), 8));
  return std::memcmp(sig + 1, want, 8) == 0;
}

std::vector<std::uint8_t> BitmapFileBytes(const TBitmap& bitmap, TVcSavePixelFormat format) {
  if (bitmap.GetWidth() <= 0 || bitmap.GetHeight() <= 0)
    throw EInvalidGraphic("Bitmap image is not valid");
  TPixelFormat want;
  switch (format) {
    case spfMono: want = pf1bit; break;
    case spf4bit: want = pf4bit; break;
    case spf8bit: want = pf8bit; break;
    default:
      // The default keeps 1, 4 and 8 bit bitmaps as they are and turns every other format into 24
      // bit.
      want = bitmap.GetPixelFormat();
      if (want != pf1bit && want != pf4bit && want != pf8bit) want = pf24bit;
      break;
  }
  if (want == bitmap.GetPixelFormat()) return bitmap.SaveToBytes();
  // The conversion works on a copy because saving must not alter the bitmap that the item holds.
  TBitmap copy(bitmap);
  copy.SetPixelFormat(want);
  return copy.SaveToBytes();
}

}  // namespace

std::string ContainerSignature(TVcContainerKind kind) {
  switch (kind) {
    case ckImageList: return "VcIML30";
    case ckBitmapList: return "VcBML30";
    case ckWaveList: return "VcWVL30";
    case ckStringList: return "VcSLL30";
  }
  return std::string();
}

// A plain block is a length and the bytes. A compressed one is a total, then pieces that each have
// their own length in front. The total counts those length fields too: pieces of 100 and 50 bytes
// give 4 + 100 + 4 + 50 = 158. Empty data gives a lone zero in both forms.
void WriteDataBlock(TStream& stream, const std::vector<std::uint8_t>& data, bool compressed) {
  if (!compressed) {
    WriteInt(stream, static_cast<std::int32_t>(data.size()));
    if (!data.empty()) stream.WriteBuffer(data.data(), static_cast<std::int32_t>(data.size()));
    return;
  }
  // The total is known only after the pieces are packed, so a zero holds its place and is
  // overwritten below. The stream must therefore be able to seek.
  const std::int64_t totalAt = stream.Position();
  WriteInt(stream, 0);
  std::vector<std::uint8_t> block(LZRWBufferSize(kPieceSize));
  std::int64_t total = 0;
  for (std::size_t at = 0; at < data.size(); at += kPieceSize) {
    std::size_t n = std::min<std::size_t>(kPieceSize, data.size() - at);
    std::size_t length = LZRWCompress(data.data() + at, block.data(), n);
    WriteInt(stream, static_cast<std::int32_t>(length));
    stream.WriteBuffer(block.data(), static_cast<std::int32_t>(length));
    total += 4 + static_cast<std::int64_t>(length);
  }
  // Go back to the end after patching the total, or the next write would land on the first piece.
  const std::int64_t end = stream.Position();
  stream.SetPosition(totalAt);
  WriteInt(stream, static_cast<std::int32_t>(total));
  stream.SetPosition(end);
}

// Counts the stored total down to zero, taking four bytes for each length field and then the piece
// itself. A piece that would run past the total is rejected, so the reader stops exactly where the
// block ends.
std::vector<std::uint8_t> ReadDataBlock(TStream& stream, bool compressed) {
  if (!compressed) return ReadBytes(stream, ReadLength(stream));
  std::int64_t total = ReadLength(stream);
  std::vector<std::uint8_t> out, piece(kPieceSize);
  while (total > 0) {
    if (total < 4) Damaged();
    std::int32_t length = ReadLength(stream);
    total -= 4;
    // The writer makes a piece from at least one source byte, so a zero length cannot come from
    // it.
    if (length == 0 || length > total) Damaged();
    std::vector<std::uint8_t> block = ReadBytes(stream, length);
    total -= length;
    std::size_t n;
    try {
      n = LZRWDecompress(block.data(), block.size(), piece.data(), piece.size());
    } catch (const ELZRWError&) {
      Damaged();
    }
    // Tested before the insert, so the output does not grow past the limit even by one piece.
    if (out.size() + n > kMaxBlockSize) Damaged();
    out.insert(out.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(n));
  }
  return out;
}

void WriteBitmapBlock(TStream& stream, const TBitmap& bitmap, TVcSavePixelFormat format,
                      bool compressed) {
  WriteDataBlock(stream, BitmapFileBytes(bitmap, format), compressed);
}

// A block that unpacks well may still hold no usable bitmap. That error is turned into the
// container's own, so callers see the same exception for both kinds of damage.
void ReadBitmapBlock(TStream& stream, TBitmap& bitmap, bool compressed) {
  std::vector<std::uint8_t> data = ReadDataBlock(stream, compressed);
  try {
    bitmap.LoadFromBytes(data.data(), data.size());
  } catch (const EInvalidGraphic&) {
    Damaged();
  }
}

// --- Wave --------------------------------------------------------------

void TVcWave::LoadFromBytes(const std::vector<std::uint8_t>& bytes) {
  // Empty input is valid and clears the wave; an item with an empty data block relies on it.
  if (bytes.empty()) {
    data_.clear();
    return;
  }
  // RIFF, size, WAVE, "fmt ", chunk size, format tag, channels, rate.
  if (bytes.size() < 28) throw EErrorCheckingWave("GetWaveData: Cannot open file %s");
  bool valid = std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
               std::memcmp(bytes.data() + 8, "WAVE", 4) == 0 &&
               std::memcmp(bytes.data() + 12, "fmt ", 4) == 0;
  if (!valid) throw EInvalidWave("TVcWave: Cannot open file %s");
  // Assigned after the checks have passed, so a failed load leaves the previous wave in place.
  data_ = bytes;
}

void TVcWave::LoadFromStream(TStream& stream) {
  std::int64_t n = std::max<std::int64_t>(0, Remaining(stream));
  // The stream calls take a 32-bit count, so a larger size must be refused before the cast.
  if (n > 0x7FFFFFFF) throw EInvalidWave("TVcWave: Cannot open file %s");
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n));
  if (n) stream.ReadBuffer(bytes.data(), static_cast<std::int32_t>(n));
  LoadFromBytes(bytes);
}

void TVcWave::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, fmOpenRead);
  LoadFromStream(file);
}

void TVcWave::SaveToStream(TStream& stream) const {
  if (!data_.empty()) stream.WriteBuffer(data_.data(), static_cast<std::int32_t>(data_.size()));
}

void TVcWave::SaveToFile(const std::string& fileName) const {
  TFileStream file(fileName, fmCreate);
  SaveToStream(file);
}

// --- Items -------------------------------------------------------------

void TVcListItem::WriteItem(TStream& stream) const {
  // The flags byte tells the reader which fields follow. An item with the description "ab", no
  // Ident and no contents takes four bytes: flags, length 2, and the two characters. The pixel
  // format bits come from the descendant.
  std::uint8_t flags = GetStoreFlags();
  if (Compressed) flags |= ifCompressed;
  if (!Description.empty()) flags |= ifDescription;
  if (Ident != 0) flags |= ifIdent;
  if (!IsEmpty()) flags |= ifData;
  stream.WriteBuffer(&flags, 1);
  if (flags & ifDescription) WriteShortString(stream, Description);
  if (flags & ifIdent) WriteInt(stream, Ident);
  if (flags & ifData) WriteData(stream);
}

void TVcListItem::ReadItem(TStream& stream) {
  std::uint8_t flags = ReadByte(stream);
  // Compressed has to be set before ReadData runs, because the descendants use it to choose how
  // the block is read.
  Compressed = (flags & ifCompressed) != 0;
  SetStoreFlags(flags);
  Description = (flags & ifDescription) ? ReadShortString(stream) : std::string();
  // Stored in four bytes, but only the low 16 bits are taken back: 65537 would read as 1.
  Ident = (flags & ifIdent) ? static_cast<std::uint16_t>(ReadInt(stream)) : 0;
  // Done even when no data follows, so that an item read a second time does not keep its old
  // contents.
  ClearData();
  if (flags & ifData) ReadData(stream);
}

void TVcBitmapListItem::ReadData(TStream& stream) { ReadBitmapBlock(stream, Bitmap, Compressed); }

void TVcBitmapListItem::WriteData(TStream& stream) const {
  WriteBitmapBlock(stream, Bitmap, PixelFormat, Compressed);
}

namespace {
// The default format sets no bit, so it reads back as the default through FlagsFormat.
std::uint8_t FormatFlags(TVcSavePixelFormat f) {
  return f == spfMono ? ifMono : f == spf4bit ? if4bit : f == spf8bit ? if8bit : 0;
}
// If several bits are set, the lowest depth wins.
TVcSavePixelFormat FlagsFormat(std::uint8_t flags) {
  return (flags & ifMono) ? spfMono : (flags & if4bit) ? spf4bit : (flags & if8bit) ? spf8bit : spfDefault;
}
}  // namespace

std::uint8_t TVcBitmapListItem::GetStoreFlags() const { return FormatFlags(PixelFormat); }
void TVcBitmapListItem::SetStoreFlags(std::uint8_t flags) { PixelFormat = FlagsFormat(flags); }
std::uint8_t TVcImageListItem::GetStoreFlags() const { return FormatFlags(PixelFormat); }
void TVcImageListItem::SetStoreFlags(std::uint8_t flags) { PixelFormat = FlagsFormat(flags); }

void TVcStringListItem::ReadData(TStream& stream) {
  std::vector<std::uint8_t> data = ReadDataBlock(stream, Compressed);
  Items.SetText(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

void TVcStringListItem::WriteData(TStream& stream) const {
  // The strings are stored as one text and split into lines again by SetText on reading.
  std::string text = Items.Text();
  WriteDataBlock(stream, std::vector<std::uint8_t>(text.begin(), text.end()), Compressed);
}

void TVcWaveListItem::ReadData(TStream& stream) {
  // Both wave exceptions mean bad stored bytes here, so they become the container's damage error.
  std::vector<std::uint8_t> data = ReadDataBlock(stream, Compressed);
  try {
    Wave.LoadFromBytes(data);
  } catch (const EInvalidWave&) {
    Damaged();
  } catch (const EErrorCheckingWave&) {
    Damaged();
  }
}

void TVcWaveListItem::WriteData(TStream& stream) const { WriteDataBlock(stream, Wave.Data(), Compressed); }

// Height comes before width, and the picture blocks are left out when there are no images.
// ReadData depends on this order.
void TVcImageListItem::WriteData(TStream& stream) const {
  WriteInt(stream, height_);
  WriteInt(stream, width_);
  WriteInt(stream, AllocBy);
  std::uint8_t m = masked_ ? 1 : 0;
  stream.WriteBuffer(&m, 1);
  WriteInt(stream, Count());
  if (Count() > 0) {
    // Only the used part of the strip is stored.
    TBitmap used(Count() * width_, height_);
    // The strip may be wider than the images in it, so Count() * width_ columns are copied from
    // its left edge.
    used.GetCanvas().CopyBitmapRect(TRect{0, 0, used.GetWidth(), height_}, strip_,
                                    TRect{0, 0, used.GetWidth(), height_}, cmSrcCopy);
    WriteBitmapBlock(stream, used, PixelFormat, Compressed);
    if (masked_) {
      TBitmap maskUsed(Count() * width_, height_);
      maskUsed.GetCanvas().CopyBitmapRect(TRect{0, 0, maskUsed.GetWidth(), height_}, mask_,
                                          TRect{0, 0, maskUsed.GetWidth(), height_}, cmSrcCopy);
      // The mask is written in 1 bit whatever PixelFormat says; its block follows the image block.
      WriteBitmapBlock(stream, maskUsed, spfMono, Compressed);
    }
  }
}

// The header is checked in full before the item takes it over. The product of count and width is
// formed in 64 bits so that it cannot overflow: 1000 images 32 wide make 32000 and pass, 1025 make
// 32800 and are refused.
void TVcImageListItem::ReadData(TStream& stream) {
  std::int32_t h = ReadInt(stream), w = ReadInt(stream), allocBy = ReadInt(stream);
  bool masked = ReadByte(stream) != 0;
  std::int32_t count = ReadInt(stream);
  if (h <= 0 || w <= 0 || h > 32768 || w > 32768 || count < 0 ||
      static_cast<std::int64_t>(count) * w > 32768)
    Damaged();
  Clear();
  width_ = w;
  height_ = h;
  masked_ = masked;
  // An allocation step out of range is corrected instead of refused: 0 becomes 1.
  AllocBy = std::clamp(allocBy, 1, 32768);
  if (count == 0) return;
  TBitmap image, mask;
  ReadBitmapBlock(stream, image, Compressed);
  if (image.GetHeight() != h || image.GetWidth() < count * w) Damaged();
  if (masked) {
    ReadBitmapBlock(stream, mask, Compressed);
    if (mask.GetHeight() != h || mask.GetWidth() < count * w) Damaged();
  }
  // A stored strip may be wider than needed but not narrower. The excess is cut off so that Add
  // receives exactly count images, with a mask of the same width.
  if (image.GetWidth() != count * w) image.SetWidth(count * w);
  if (masked && mask.GetWidth() != count * w) mask.SetWidth(count * w);
  Add(image, masked ? &mask : nullptr);
}

// --- Containers --------------------------------------------------------

TVcCustomContainer::TVcCustomContainer(TVcContainerKind kind, TComponent* AOwner)
    : TVcBaseController(AOwner), kind_(kind) {
  // Descriptions can then make the items by their class names.
  RegisterVcClasses();
}

TVcCustomContainer::~TVcCustomContainer() = default;

// Null for an index out of range. The picture methods build on this, since a dynamic_cast of null
// is null again.
TVcListItem* TVcCustomContainer::Item(int index) const {
  return index >= 0 && index < Count() ? items_[static_cast<std::size_t>(index)].get() : nullptr;
}

// Decides the item class for the container's kind. Add, Assign and ReadFromStream make their items
// here and AdoptItem compares with it, so the items always match kind_ and the static casts
// further down hold.
std::unique_ptr<TVcListItem> TVcCustomContainer::NewItem() const {
  std::unique_ptr<TVcListItem> item;
  switch (kind_) {
    case ckImageList: item = std::make_unique<TVcImageListItem>(); break;
    case ckBitmapList: item = std::make_unique<TVcBitmapListItem>(); break;
    case ckWaveList: item = std::make_unique<TVcWaveListItem>(); break;
    case ckStringList: item = std::make_unique<TVcStringListItem>(); break;
  }
  item->Compressed = DefaultCompressed;
  return item;
}

TVcListItem* TVcCustomContainer::Add() {
  items_.push_back(NewItem());
  NotifyChange();
  return items_.back().get();
}

// Takes ownership when it returns true; after false the item still belongs to the caller. The
// class must be exactly the one NewItem makes, so a descendant of it is refused as well.
bool TVcCustomContainer::AdoptItem(TVcListItem* item) {
  if (!item) return false;
  const std::unique_ptr<TVcListItem> probe = NewItem();
  const TVcListItem& own = *probe;
  const TVcListItem& given = *item;
  if (typeid(given) != typeid(own)) return false;
  // An item already held must not be added again, or two unique_ptr would delete it.
  for (const auto& own : items_)
    if (own.get() == item) return true;
  // Taken from its component owner first, so that the container alone deletes it.
  if (TComponent* owner = item->Owner()) owner->RemoveComponent(item);
  items_.emplace_back(item);
  NotifyChange();
  return true;
}

void TVcCustomContainer::ReleaseItem(TVcListItem* item) {
  for (auto it = items_.begin(); it != items_.end(); ++it)
    if (it->get() == item) {
      // Released before the erase, which would otherwise delete the item. The caller owns it from
      // here on. An item that is not in the list changes nothing and sends no notification.
      it->release();
      items_.erase(it);
      NotifyChange();
      return;
    }
}

void TVcCustomContainer::Clear() {
  items_.clear();
  NotifyChange();
}

void TVcCustomContainer::Assign(TPersistent* Source) {
  auto* from = dynamic_cast<TVcCustomContainer*>(Source);
  if (!from || from->Kind() != kind_) {
    TVcBaseController::Assign(Source);
    return;
  }
  // Assigning to itself would clear the items before they could be copied.
  if (from == this) return;
  BeginUpdate();
  try {
    items_.clear();
    DefaultCompressed = from->DefaultCompressed;
    auto* images = dynamic_cast<TVcCustomImageList*>(this);
    auto* sourceImages = dynamic_cast<TVcCustomImageList*>(from);
    if (images && sourceImages) images->DefaultPixelFormat = sourceImages->DefaultPixelFormat;
    // Copies travel through the stored form, so they carry what WriteItem keeps; a description
    // over 255 bytes arrives shortened.
    for (const auto& item : from->items_) {
      TMemoryStream data;
      item->WriteItem(data);
      // Writing left the position at the end, so reading needs the rewind.
      data.SetPosition(0);
      std::unique_ptr<TVcListItem> copy = NewItem();
      copy->ReadItem(data);
      items_.push_back(std::move(copy));
    }
  } catch (...) {
    // The update has to be ended on failure too, or later changes would stay silent. The items
    // copied so far remain, hence the notification.
    EndUpdate(true);
    throw;
  }
  EndUpdate(true);
}

// The table holds absolute stream positions, not distances from the table. In a file with two
// items the signature takes 9 bytes, the count 4 and the table 8, so the first offset is 21. The
// table is first filled with zeros and patched once the items are written.
void TVcCustomContainer::WriteToStream(TStream& stream, bool indexed) const {
  WriteInt(stream, Count());
  const std::int64_t table = stream.Position();
  if (indexed)
    for (int i = 0; i < Count(); ++i) WriteInt(stream, 0);
  std::vector<std::int32_t> offsets;
  for (const auto& item : items_) {
    offsets.push_back(static_cast<std::int32_t>(stream.Position()));
    item->WriteItem(stream);
  }
  if (!indexed) return;
  const std::int64_t end = stream.Position();
  stream.SetPosition(table);
  for (std::int32_t offset : offsets) WriteInt(stream, offset);
  stream.SetPosition(end);
}

void TVcCustomContainer::ReadFromStream(TStream& stream, bool indexed) {
  std::int32_t count = ReadInt(stream);
  // Every item takes at least its flags byte; an indexed one also 4 bytes.
  if (count < 0 || count > Remaining(stream) / (indexed ? 5 : 1)) Damaged();
  // The items lie one after another, so a full read needs no offsets and steps over the table.
  if (indexed) stream.Seek(static_cast<std::int64_t>(count) * 4, soFromCurrent);
  // Collected aside and moved in at the end: if an item is damaged, the container keeps its old
  // list and sends no notification.
  std::vector<std::unique_ptr<TVcListItem>> read;
  for (std::int32_t i = 0; i < count; ++i) {
    auto item = NewItem();
    item->ReadItem(stream);
    read.push_back(std::move(item));
  }
  items_ = std::move(read);
  NotifyChange();
}

void TVcCustomContainer::SaveToFile(const std::string& fileName) const {
  TFileStream file(fileName, fmCreate);
  WriteSignature(file, kind_);
  WriteToStream(file, true);
}

void TVcCustomContainer::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, fmOpenRead);
  // A wrong signature stops the load before the current items are touched.
  if (!ReadSignature(file, kind_)) throw Exception(fileName + ": Cannot open file %s");
  ReadFromStream(file, true);
}

// Reads one item by its table entry. The signature is checked against kind, but the class of item
// is not, so the caller must pass one that fits. The index is checked against the stored count
// before the entry is read.
void ReadContainerItem(TStream& stream, const std::string& name, TVcContainerKind kind, int index,
                       TVcListItem& item) {
  if (!ReadSignature(stream, kind)) throw Exception(name + ": Cannot open file %s");
  // Computed before the count is read, hence the 4. With the signature at the start of the file
  // the table begins at 13, and the entry for index 1 lies at 17.
  const std::int64_t tableStart = stream.Position() + 4;
  std::int32_t count = ReadInt(stream);
  if (count < 0 || count > Remaining(stream) / 5) Damaged();
  if (index < 0 || index >= count) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  stream.SetPosition(tableStart + static_cast<std::int64_t>(index) * 4);
  std::int32_t offset = ReadInt(stream);
  // An item starts after the offset table and inside the data.
  if (offset < tableStart + static_cast<std::int64_t>(count) * 4 || offset >= stream.Size())
    Damaged();
  stream.SetPosition(offset);
  item.ReadItem(stream);
}

void ReadContainerItem(const std::string& fileName, TVcContainerKind kind, int index,
                       TVcListItem& item) {
  TFileStream file(fileName, fmOpenRead);
  ReadContainerItem(file, fileName, kind, index, item);
}

std::string TVcCustomContainer::ItemFileName(const TVcListItem& item) const {
  // The name is the first three characters of FileName followed by Ident: "buttons.dat" with Ident
  // 12 gives "but12.bmp" after the path prefix.
  return PathPrefix(Prefix, true) + FileName.substr(0, 3) + std::to_string(item.Ident) + ".bmp";
}

// Null means there is no such bitmap item; a bitmap that is still empty is returned as such. An
// item with a picture is returned without touching the disk, otherwise ItemSource decides where to
// load from. Errors from opening or reading the file pass to the caller.
TBitmap* TVcCustomContainer::ItemBitmap(int index) {
  auto* item = dynamic_cast<TVcBitmapListItem*>(Item(index));
  if (!item) return nullptr;
  if (!item->IsEmpty()) return &item->Bitmap;
  switch (ItemSource) {
    case isContainerFile: {
      // Read into a temporary item so that only the bitmap is taken over; the Ident and
      // description stored in the file do not replace those of this item. Ident serves as the
      // index in that file.
      TVcBitmapListItem stored;
      ReadContainerItem(PathPrefix(Prefix, true) + FileName, ckBitmapList, item->Ident, stored);
      item->Bitmap.Assign(stored.Bitmap);
      break;
    }
    case isLibrary: {
      // Opened and released only: a library holds no bitmaps of ours.
      TFileStream probe(ItemFileName(*item), fmOpenRead | fmShareDenyNone);
      break;
    }
    case isBitmapFiles: item->Bitmap.LoadFromFile(ItemFileName(*item)); break;
    default: break;
  }
  return &item->Bitmap;
}

TVcContainer::TVcContainer(TComponent* AOwner)
    : TVcBaseController(AOwner),
      bitmaps_(ckBitmapList),
      images_(ckImageList),
      strings_(ckStringList),
      waves_(ckWaveList) {}

TVcContainer& VcGlobalContainer() {
  // Made on first use and not deleted, so references to its lists stay valid until the process
  // ends.
  static TVcContainer* global = new TVcContainer();
  return *global;
}

// Covers the bitmap and image lists; the global string and wave lists give false, as does null.
bool IsGlobalList(const TVcCustomContainer* list) {
  TVcContainer& g = VcGlobalContainer();
  return list && (list == &g.BitmapList() || list == &g.ImageList());
}

// A global list is written as its signature, which ReadListReference turns back into the pointer.
// Null and other lists give an empty string.
std::string WriteListReference(const TVcCustomContainer* list) {
  if (!list) return std::string();
  TVcContainer& g = VcGlobalContainer();
  if (list == &g.BitmapList()) return ContainerSignature(ckBitmapList);
  if (list == &g.ImageList()) return ContainerSignature(ckImageList);
  return std::string();
}

TVcCustomContainer* ReadListReference(const std::string& reference) {
  TVcContainer& g = VcGlobalContainer();
  if (reference == ContainerSignature(ckBitmapList)) return &g.BitmapList();
  if (reference == ContainerSignature(ckImageList)) return &g.ImageList();
  return nullptr;
}

// Returns -1 when there is no such list or the kind has no pictures, and 0 for an empty one. A
// bitmap item counts as a single image. Asking may load the bitmap from its file.
int TVcCustomContainer::ImageCount(int list) {
  if (kind_ == ckBitmapList) {
    TBitmap* b = ItemBitmap(list);
    return b ? (b->Empty() ? 0 : 1) : -1;
  }
  auto* strip = kind_ == ckImageList ? dynamic_cast<TVcImageListItem*>(Item(list)) : nullptr;
  return strip ? strip->Count() : -1;
}

// A count of -1 or 0 lets no index through. After true, Item or ItemBitmap for this list is not
// null, and the methods below use it without another check.
bool TVcCustomContainer::IsValidIndex(int list, int index) {
  return index >= 0 && index < ImageCount(list);
}

TRect TVcCustomContainer::ImageBounds(int list, int index) {
  if (!IsValidIndex(list, index)) return TRect{};
  if (kind_ == ckBitmapList) {
    const TBitmap* b = ItemBitmap(list);
    return TRect{0, 0, b->GetWidth(), b->GetHeight()};
  }
  return static_cast<TVcImageListItem*>(Item(list))->ImageBounds(index);
}

// A which of 0 asks for the width, other values for the height. For an image list this is the size
// of one image, not of the strip.
int TVcCustomContainer::ImageSize(int list, int which) {
  if (kind_ == ckBitmapList) {
    const TBitmap* b = ItemBitmap(list);
    return b ? (which == 0 ? b->GetWidth() : b->GetHeight()) : 0;
  }
  auto* strip = kind_ == ckImageList ? dynamic_cast<TVcImageListItem*>(Item(list)) : nullptr;
  return strip ? (which == 0 ? strip->Width() : strip->Height()) : 0;
}

bool TVcCustomContainer::IsMasked(int list) {
  auto* strip = kind_ == ckImageList ? dynamic_cast<TVcImageListItem*>(Item(list)) : nullptr;
  return strip && strip->Masked();
}

bool TVcCustomContainer::GetImage(int list, int index, TBitmap& target) {
  if (!IsValidIndex(list, index)) return false;
  if (kind_ == ckImageList) return static_cast<TVcImageListItem*>(Item(list))->GetImage(index, target);
  target.Assign(*ItemBitmap(list));
  return true;
}

TColor TVcCustomContainer::TransparentColor(int list, int index) {
  if (!IsValidIndex(list, index)) return clWhite;
  if (kind_ == ckImageList) return static_cast<TVcImageListItem*>(Item(list))->TransparentColor(index);
  return ItemBitmap(list)->GetTransparentColor();
}

TColor TVcCustomContainer::PixelColor(TPoint point, int list, int index) {
  // The point is relative to the image. Adding the corner of its bounds finds it in the strip:
  // with bounds starting at 32, X = 5 reads column 37. The final mask keeps the low 24 bits.
  const TRect r = ImageBounds(list, index);
  if (r.IsEmpty() || point.X < 0 || point.Y < 0 || point.X >= r.Width() || point.Y >= r.Height())
    return clNone;
  const TBitmap& source =
      kind_ == ckImageList ? static_cast<TVcImageListItem*>(Item(list))->Strip() : *ItemBitmap(list);
  return source.GetPixel(r.Left + point.X, r.Top + point.Y) & 0xFFFFFF;
}

void TVcCustomContainer::DrawAt(TCanvas& canvas, int x, int y, int list, int index) {
  if (!IsValidIndex(list, index)) return;
  if (kind_ == ckImageList) {
    static_cast<TVcImageListItem*>(Item(list))->DrawAt(canvas, x, y, index);
    return;
  }
  const TBitmap& b = *ItemBitmap(list);
  // Bitmaps are copied as they are, without transparency; DrawInRect is the call that applies it.
  canvas.CopyBitmapRect(TRect{x, y, x + b.GetWidth(), y + b.GetHeight()}, b,
                        TRect{0, 0, b.GetWidth(), b.GetHeight()}, cmSrcCopy);
}

TRect TVcCustomContainer::DrawInRect(TCanvas& canvas, const TRect& rect, int list, int index,
                                     unsigned flags) {
  if (!IsValidIndex(list, index)) return TRect{};
  if (kind_ == ckImageList) return static_cast<TVcImageListItem*>(Item(list))->DrawInRect(canvas, rect, index, flags);
  // For bitmaps the transparent colour is always switched on, whatever flags the caller gave.
  return DrawBitmapFlags(canvas, rect, *ItemBitmap(list), TransparentColor(list, index), flags | dbTransparentColor);
}

// The image's bounds select the source part, so a strip is drawn one image at a time. A masked
// strip also passes its mask with dbMasked, an unmasked one passes none, and a bitmap adds
// dbPalette.
TRect TVcCustomContainer::DrawInRectEx(TCanvas& canvas, const TRect& rect, int list, int index, TColor color,
                                       unsigned margins, unsigned flags) {
  if (!IsValidIndex(list, index)) return TRect{};
  const TRect from = ImageBounds(list, index);
  if (kind_ == ckImageList) {
    auto* strip = static_cast<TVcImageListItem*>(Item(list));
    if (strip->Masked())
      return DrawBitmapExt(canvas, rect, strip->Strip(), &strip->MaskStrip(), color, flags | dbMasked, from, margins);
    return DrawBitmapExt(canvas, rect, strip->Strip(), nullptr, color, flags, from, margins);
  }
  return DrawBitmapExt(canvas, rect, *ItemBitmap(list), nullptr, color, flags | dbPalette, from, margins);
}
