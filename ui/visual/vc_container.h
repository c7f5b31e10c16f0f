#pragma once
// Containers of named items that controls refer to by list and item index:
// bitmaps, strips of equal-sized images with masks, wave sounds and string
// lists, and the files and streams that hold them.
//
// A container file starts with its kind's signature (a length byte 8 and
// eight characters, the name padded with zero bytes), then the item count
// and, in the indexed form, one offset per item, then the items. An item is
// a flags byte, its description and ident when present, then its data as
// blocks stored plainly or compressed (lzrw.h).
//
// Every length, count and offset read is checked against the data: damaged
// input raises EVcContainerError and never reads outside it.
//
// User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/bitmap.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/string_list.h"
#include "ui/visual/base_controller.h"
#include "ui/visual/vc_utils.h"

class TStream;

MX_DECLARE_EXCEPTION(EVcContainerError, EReadError);
MX_DECLARE_EXCEPTION(EInvalidWave, Exception);
MX_DECLARE_EXCEPTION(EErrorCheckingWave, Exception);

enum TVcSavePixelFormat { spfDefault, spfMono, spf4bit, spf8bit };
enum TVcContainerKind { ckImageList, ckBitmapList, ckWaveList, ckStringList };

// The signature of a kind: "VcIML30", "VcBML30", "VcWVL30", "VcSLL30".
std::string ContainerSignature(TVcContainerKind kind);

// Item header flags.
constexpr std::uint8_t ifCompressed = 0x01;
constexpr std::uint8_t ifDescription = 0x02;
constexpr std::uint8_t ifIdent = 0x04;
constexpr std::uint8_t ifData = 0x08;
constexpr std::uint8_t ifMono = 0x10;
constexpr std::uint8_t if4bit = 0x20;
constexpr std::uint8_t if8bit = 0x40;

// Blocks: a 32-bit length and the bytes, or compressed: a 32-bit total and
// pieces of a 32-bit length and an LZRW block of up to 32781 source bytes.
void WriteDataBlock(TStream& stream, const std::vector<std::uint8_t>& data, bool compressed);
std::vector<std::uint8_t> ReadDataBlock(TStream& stream, bool compressed);
// A bitmap as a bitmap file of the pixel format (spfDefault: the bitmap's
// own, 16 and 32 bits as 24); an empty bitmap fails with "Bitmap image is
// not valid".
void WriteBitmapBlock(TStream& stream, const TBitmap& bitmap, TVcSavePixelFormat format,
                      bool compressed);
void ReadBitmapBlock(TStream& stream, TBitmap& bitmap, bool compressed);

// A wave sound held in memory.
class TVcWave {
 public:
  bool Empty() const { return data_.empty(); }
  const std::vector<std::uint8_t>& Data() const { return data_; }
  // Replaces the sound by the bytes when they start with a RIFF/WAVE
  // header; an empty source clears it. EInvalidWave keeps the old sound.
  void LoadFromBytes(const std::vector<std::uint8_t>& bytes);
  void LoadFromStream(TStream& stream);  // from the position to the end
  void LoadFromFile(const std::string& fileName);
  void SaveToStream(TStream& stream) const;
  void SaveToFile(const std::string& fileName) const;

 private:
  std::vector<std::uint8_t> data_;
};

// An item: description, ident and whether its data is stored compressed.
class TVcListItem : public TVcCustomComponent {
 public:
  TVcListItem() : TVcCustomComponent(nullptr) {}
  // Made by a form reader: the container it is read into takes it over.
  explicit TVcListItem(TComponent* AOwner) : TVcCustomComponent(AOwner) {}
  std::string Description;
  std::uint16_t Ident = 0;
  bool Compressed = false;

  virtual void ClearData() = 0;
  virtual bool IsEmpty() const = 0;
  virtual void ReadData(TStream& stream) = 0;
  virtual void WriteData(TStream& stream) const = 0;
  // Header flags beyond compressed/description/ident/data.
  virtual std::uint8_t GetStoreFlags() const { return 0; }
  virtual void SetStoreFlags(std::uint8_t) {}

  // The item with its header.
  void WriteItem(TStream& stream) const;
  void ReadItem(TStream& stream);
};

class TVcBitmapListItem : public TVcListItem {
 public:
  using TVcListItem::TVcListItem;
  TBitmap Bitmap;
  TVcSavePixelFormat PixelFormat = spfDefault;
  void ClearData() override { Bitmap.SetSize(0, 0); }
  bool IsEmpty() const override { return Bitmap.GetWidth() == 0 || Bitmap.GetHeight() == 0; }
  void ReadData(TStream& stream) override;
  void WriteData(TStream& stream) const override;
  std::uint8_t GetStoreFlags() const override;
  void SetStoreFlags(std::uint8_t flags) override;
};

class TVcStringListItem : public TVcListItem {
 public:
  using TVcListItem::TVcListItem;
  TStringList Items;
  void ClearData() override { Items.Clear(); }
  bool IsEmpty() const override { return Items.Count() == 0; }
  void ReadData(TStream& stream) override;
  void WriteData(TStream& stream) const override;
};

class TVcWaveListItem : public TVcListItem {
 public:
  using TVcListItem::TVcListItem;
  TVcWave Wave;
  void ClearData() override { Wave = TVcWave(); }
  bool IsEmpty() const override { return Wave.Empty(); }
  void ReadData(TStream& stream) override;
  void WriteData(TStream& stream) const override;
};

// A strip of Width x Height images side by side with a monochrome mask
// strip; see vc_image_list.cpp.
class TVcImageListItem : public TVcListItem {
 public:
  TVcImageListItem();
  explicit TVcImageListItem(TComponent* AOwner) : TVcListItem(AOwner) {}
  // Fails with "Invalid image size" for a size of 0 or less.
  TVcImageListItem(int width, int height);

  int AllocBy = 4;
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Masked() const { return masked_; }
  // Changing the size clears the images; 0 or less is ignored.
  void SetWidth(int value);
  void SetHeight(int value);
  // Changing the mask keeps the number of entries.
  void SetMasked(bool value);
  TVcSavePixelFormat PixelFormat = spfDefault;

  int Count() const { return static_cast<int>(info_.size()); }
  // The strip's allocated width in pixels.
  int StripWidth() const { return strip_.GetWidth(); }
  const TBitmap& Strip() const { return strip_; }
  const TBitmap& MaskStrip() const { return mask_; }
  // Adds the images of a bitmap `Height` high and a multiple of `Width`
  // wide; the mask from `mask`, else from the image's pixels of
  // `maskColor` (clNone: no transparent pixels). Returns the first index.
  // "Invalid image size" / "Too many images" (EInvalidGraphicOperation).
  int Add(const TBitmap& image, const TBitmap* mask, TColor maskColor = clNone);
  // Adds an empty slot; returns its index.
  int AddEmpty();
  void Replace(int index, const TBitmap& image, const TBitmap* mask, TColor maskColor = clNone);
  void Clear();
  bool IsValidIndex(int index) const { return index >= 0 && index < Count(); }
  // The image (Width x Height) into `target`; false for an invalid index.
  bool GetImage(int index, TBitmap& target) const;
  TRect ImageBounds(int index) const;
  // The bottom-left pixel of the image.
  TColor TransparentColor(int index) const;
  // No background or blend colour.
  static constexpr TColor kNoColor = 0x1FFFFFFF;
  TColor BkColor = kNoColor;
  TColor BlendColor = kNoColor;
  // 0 and 1: through a bitmap of the background colour (the canvas's own
  // pixels when there is none), dithered with the blend colour (0: every
  // pixel with x or y even, 1: every pixel with exactly one of them odd);
  // 2: masked onto the canvas, through the background colour when set;
  // 3: masked onto the canvas.
  int DrawingStyle = 2;
  // 0 the images, 1 their masks.
  int ImageType = 0;
  // Draws the image at (x, y) by the drawing style: masked lists through
  // their mask, unmasked lists and masks as plain copies.
  void DrawAt(TCanvas& canvas, int x, int y, int index) const;
  // Draws the image into `rect` by the DrawBitmapExt flags, through the
  // mask strip when masked, else without the image's bottom-left colour;
  // returns the painted rectangle (empty for an invalid index).
  TRect DrawInRect(TCanvas& canvas, const TRect& rect, int index, unsigned flags) const;

  void ClearData() override { Clear(); }
  bool IsEmpty() const override { return Count() == 0; }
  void ReadData(TStream& stream) override;
  void WriteData(TStream& stream) const override;
  std::uint8_t GetStoreFlags() const override;
  void SetStoreFlags(std::uint8_t flags) override;
  // From another image-list item: its settings, then its images appended
  // in one block (with their mask when both lists are masked).
  void Assign(TPersistent* Source) override;

 private:
  void Grow(int extra);
  void PutImage(int index, const TBitmap& image, int sourceX, const TBitmap* mask, TColor maskColor);

  int width_ = 16;
  int height_ = 16;
  bool masked_ = false;
  TBitmap strip_;
  TBitmap mask_;
  std::vector<std::uint32_t> info_;  // x offset in the low 16 bits, bit 16 masked
  int used_ = 0;  // used strip width
};

// Where a bitmap list's items find their bitmaps when they are empty.
enum TVcItemSource : std::uint8_t {
  isInternal,       // stored with the item
  isContainerFile,  // the item numbered Ident of a container file
  isResources,      // the program's bitmap resources (programs here carry none)
  isLibrary,        // a library file: only opened and released
  isBitmapFiles     // one bitmap file per item
};

// A container of items of one kind.
class TVcCustomContainer : public TVcBaseController {
 public:
  explicit TVcCustomContainer(TVcContainerKind kind, TComponent* AOwner = nullptr);
  ~TVcCustomContainer() override;

  TVcItemSource ItemSource = isInternal;
  std::string FileName;
  TVcPathPrefix Prefix = ppProgram;
  // The bitmap of item `index` of a bitmap list, read on first use from
  // the item source when it is empty: the container file's item Ident
  // (the prefix's folder + FileName), or the bitmap file named by the
  // prefix's folder, the first three characters of FileName, Ident and
  // ".bmp". Null for an invalid index or another kind of list. Errors of
  // reading propagate; the bitmap stays empty then.
  TBitmap* ItemBitmap(int index);
  // The file of an item for the library and bitmap-file sources.
  std::string ItemFileName(const TVcListItem& item) const;

  // The images of a bitmap list (one per non-empty bitmap, never masked)
  // or of an image list (its strip's images), by list (item) index and
  // image index; other kinds hold no images.
  // The number of images of a list; -1 for an invalid list index.
  int ImageCount(int list);
  bool IsValidIndex(int list, int index);
  // The image's rectangle in its bitmap or strip (empty when invalid).
  TRect ImageBounds(int list, int index);
  // 0: width, 1: height of the list's images (0 when invalid).
  int ImageSize(int list, int which);
  bool IsMasked(int list);
  bool GetImage(int list, int index, TBitmap& target);
  // The bitmap's transparent colour, the image's bottom-left pixel;
  // white for an invalid index.
  TColor TransparentColor(int list, int index);
  // A pixel of the image (clNone outside it or for an invalid index).
  TColor PixelColor(TPoint point, int list, int index);
  void DrawAt(TCanvas& canvas, int x, int y, int list, int index);
  // Into `rect` by the DrawBitmapExt flags without the transparent colour
  // (image lists: through their mask when masked); the painted rectangle.
  TRect DrawInRect(TCanvas& canvas, const TRect& rect, int list, int index, unsigned flags);
  // The same with the given transparent colour and clip margins.
  TRect DrawInRectEx(TCanvas& canvas, const TRect& rect, int list, int index, TColor color,
                     unsigned margins, unsigned flags);

  TVcContainerKind Kind() const { return kind_; }
  bool DefaultCompressed = false;
  int Count() const { return static_cast<int>(items_.size()); }
  bool IsEmpty() const { return items_.empty(); }
  // The item at `index`, or null.
  TVcListItem* Item(int index) const;
  // Creates an item of the container's kind, appends it and notifies.
  TVcListItem* Add();
  void Clear();
  // Takes an item of its kind over (from a form reader): it leaves its
  // owner and is appended. False for an item of another kind.
  bool AdoptItem(TVcListItem* item);
  // Gives an item back without freeing it.
  void ReleaseItem(TVcListItem* item);

  // The container: count, in the indexed form an offset per item, items.
  void WriteToStream(TStream& stream, bool indexed) const;
  void ReadFromStream(TStream& stream, bool indexed);
  // The whole file with its signature (indexed form).
  void SaveToFile(const std::string& fileName) const;
  void LoadFromFile(const std::string& fileName);

  std::unique_ptr<TVcListItem> NewItem() const;

  // From a container of the same kind: cleared, DefaultCompressed copied
  // (image lists also DefaultPixelFormat) and one item made per source
  // item with its header and data, in one notification. Other sources go
  // to the base.
  void Assign(TPersistent* Source) override;

 private:
  TVcContainerKind kind_;
  std::vector<std::unique_ptr<TVcListItem>> items_;
};

// The base of the containers that hold images (image and bitmap lists):
// the pixel format new items are stored in by default. Like
// DefaultCompressed it is only stored and copied; the items carry their
// own settings.
class TVcCustomImageList : public TVcCustomContainer {
 public:
  using TVcCustomContainer::TVcCustomContainer;
  TVcSavePixelFormat DefaultPixelFormat = spfDefault;
};

// The containers by kind, as form descriptions name them.
class TVcImageList : public TVcCustomImageList {
 public:
  explicit TVcImageList(TComponent* AOwner = nullptr) : TVcCustomImageList(ckImageList, AOwner) {}
};
class TVcBitmapList : public TVcCustomImageList {
 public:
  explicit TVcBitmapList(TComponent* AOwner = nullptr) : TVcCustomImageList(ckBitmapList, AOwner) {}
};
class TVcWaveList : public TVcCustomContainer {
 public:
  explicit TVcWaveList(TComponent* AOwner = nullptr) : TVcCustomContainer(ckWaveList, AOwner) {}
};
class TVcStringList : public TVcCustomContainer {
 public:
  explicit TVcStringList(TComponent* AOwner = nullptr) : TVcCustomContainer(ckStringList, AOwner) {}
};

// One container of each kind, owned together; one process-wide instance
// (VcGlobalContainer) that controls' image-list references may name.
class TVcContainer : public TVcBaseController {
 public:
  explicit TVcContainer(TComponent* AOwner = nullptr);
  TVcCustomContainer& BitmapList() { return bitmaps_; }
  TVcCustomContainer& ImageList() { return images_; }
  TVcCustomContainer& StringList() { return strings_; }
  TVcCustomContainer& WaveList() { return waves_; }

 private:
  TVcCustomContainer bitmaps_, images_, strings_, waves_;
};

// The process-wide container, made on first use and kept for the
// program's life.
TVcContainer& VcGlobalContainer();
// True for the process-wide container's bitmap list or image list.
bool IsGlobalList(const TVcCustomContainer* list);
// What a stored reference to a list says: "VcBML30" for the process-wide
// bitmap list, "VcIML30" for its image list, "" for any other list (stored
// as an ordinary component reference).
std::string WriteListReference(const TVcCustomContainer* list);
// The process-wide list a stored reference names, else null.
TVcCustomContainer* ReadListReference(const std::string& reference);
inline bool IsValidList(const TVcCustomContainer* list) { return list != nullptr; }

// Reads the item `index` of a container file of `kind` into `item` by its
// offset, without reading the others. A wrong signature fails with
// "<file>: Cannot open file %s".
void ReadContainerItem(const std::string& fileName, TVcContainerKind kind, int index,
                       TVcListItem& item);
// The same from a stream holding a container file.
void ReadContainerItem(TStream& stream, const std::string& name, TVcContainerKind kind, int index,
                       TVcListItem& item);
