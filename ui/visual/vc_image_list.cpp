// The image strip of an image-list item.
#include <algorithm>

#include "platform/gui/canvas.h"
#include "ui/visual/vc_container.h"
#include "ui/visual/vc_draw.h"

namespace {

// An image's offset in the strip is kept in the low 16 bits of its info_ entry, so the strip width
// must stay within what those bits can address.
constexpr int kMaxStripWidth = 32768;

[[noreturn]] void InvalidSize() { throw EInvalidGraphicOperation("Invalid image size"); }

}  // namespace

TVcImageListItem::TVcImageListItem() = default;

// Throws on a size that is not positive, whereas SetWidth and SetHeight silently ignore such a
// value.
TVcImageListItem::TVcImageListItem(int width, int height) {
  if (width <= 0 || height <= 0) InvalidSize();
  width_ = width;
  height_ = height;
}

// A real change of width drops the images, because the offsets in info_ and the strip itself are
// laid out for the old cell size.
void TVcImageListItem::SetWidth(int value) {
  if (value <= 0 || value == width_) return;
  width_ = value;
  Clear();
}

void TVcImageListItem::SetHeight(int value) {
  if (value <= 0 || value == height_) return;
  height_ = value;
  Clear();
}

void TVcImageListItem::SetMasked(bool value) {
  if (value == masked_) return;
  // Must be set before the slots are added again: AddEmpty and Grow read it to flag the entries
  // and to create the mask. The pictures are lost, but the indexes callers hold stay valid.
  masked_ = value;
  // The entries stay as empty slots at their offsets.
  const int n = Count();
  Clear();
  for (int i = 0; i < n; ++i) AddEmpty();
}

// Shrinking both bitmaps to nothing makes the next Grow start from width 0, so it blackens the
// whole new mask and no old transparency survives.
void TVcImageListItem::Clear() {
  info_.clear();
  used_ = 0;
  strip_.SetSize(0, 0);
  mask_.SetSize(0, 0);
}

// Makes room for `extra` more cells, widening the strip in steps of AllocBy cells to save
// reallocations. With width 16, AllocBy 4 and a full 64-pixel strip, one more cell needs 80 pixels
// and the strip becomes 128 wide. Throws before anything is changed when the limit would be
// passed.
void TVcImageListItem::Grow(int extra) {
  const long long needed = used_ + static_cast<long long>(extra) * width_;
  if (needed > kMaxStripWidth) throw EInvalidGraphicOperation("Too many images");
  long long width = strip_.GetWidth();
  // At least one cell per step; a step of zero would keep the loop below from ending.
  const int step = std::max(1, AllocBy) * width_;
  while (width < needed) width += step;
  width = std::min<long long>(width, kMaxStripWidth);
  if (width == strip_.GetWidth() && strip_.GetHeight() == height_) return;
  strip_.SetPixelFormat(pf24bit);
  strip_.SetSize(static_cast<int>(width), height_);
  if (masked_) {
    mask_.SetPixelFormat(pf24bit);
    // The old width is read before resizing so that the fill below covers just the added columns
    // and leaves the masks of existing images alone.
    const int old = mask_.GetWidth();
    mask_.SetSize(static_cast<int>(width), height_);
    // A new part of the mask is black (no transparent pixels).
    TCanvas& c = mask_.GetCanvas();
    c.GetBrush().SetStyle(bsSolid);
    c.GetBrush().SetColor(clBlack);
    c.FillRect(TRect{old, 0, static_cast<int>(width), height_});
  }
}

int TVcImageListItem::AddEmpty() {
  Grow(1);
  // The entry combines the offset with bit 16 as the mask flag: the third slot of a masked list 16
  // pixels wide is 0x10020.
  info_.push_back(static_cast<std::uint32_t>(used_) | (masked_ ? 0x10000u : 0u));
  used_ += width_;
  return Count() - 1;
}

// Takes one or more cells side by side: a 48-pixel image in a list of width 16 adds three entries,
// and the index of the first is returned. The size checks and Grow come before the first entry is
// pushed, so when they throw no entry has been added.
int TVcImageListItem::Add(const TBitmap& image, const TBitmap* mask, TColor maskColor) {
  if (image.GetHeight() != height_ || image.GetWidth() <= 0 || image.GetWidth() % width_ != 0)
    InvalidSize();
  if (mask && (mask->GetHeight() != height_ || mask->GetWidth() < image.GetWidth())) InvalidSize();
  const int n = image.GetWidth() / width_;
  Grow(n);
  const int first = Count();
  for (int i = 0; i < n; ++i) {
    // The entry has to exist before PutImage runs, which reads the target offset from it.
    info_.push_back(static_cast<std::uint32_t>(used_) | (masked_ ? 0x10000u : 0u));
    used_ += width_;
    PutImage(first + i, image, i * width_, mask, maskColor);
  }
  return first;
}

void TVcImageListItem::Assign(TPersistent* Source) {
  auto* from = dynamic_cast<TVcImageListItem*>(Source);
  if (!from) {
    TVcListItem::Assign(Source);
    return;
  }
  // Assigning an item to itself must stop here, since the Clear below would wipe the source.
  if (from == this) return;
  Compressed = from->Compressed;
  Description = from->Description;
  PixelFormat = from->PixelFormat;
  Ident = from->Ident;
  AllocBy = from->AllocBy;
  BkColor = from->BkColor;
  BlendColor = from->BlendColor;
  DrawingStyle = from->DrawingStyle;
  SetHeight(from->height_);
  ImageType = from->ImageType;
  SetMasked(from->masked_);
  SetWidth(from->width_);
  // The setters clear just on a real change, and SetMasked puts empty slots back, so leftovers are
  // removed here before the images are added.
  Clear();
  const int n = from->Count();
  if (n == 0) return;
  // The images side by side as they are found in the source's strip.
  TBitmap images, mask;
  images.SetPixelFormat(pf24bit);
  images.SetSize(n * from->width_, from->height_);
  if (from->masked_) mask.SetSize(n * from->width_, from->height_);
  for (int i = 0; i < n; ++i) {
    const TRect src = from->ImageBounds(i);
    const TRect dst{i * from->width_, 0, (i + 1) * from->width_, from->height_};
    images.GetCanvas().CopyBitmapRect(dst, from->strip_, src, cmSrcCopy);
    if (from->masked_) mask.GetCanvas().CopyBitmapRect(dst, from->mask_, src, cmSrcCopy);
  }
  // The collected cells go in with a single Add, which numbers them from 0 and so keeps the
  // source's indexes.
  Add(images, masked_ && from->masked_ ? &mask : nullptr);
}

// Overwrites one cell in place; its index and offset stay the same. The image must be exactly one
// cell in size.
void TVcImageListItem::Replace(int index, const TBitmap& image, const TBitmap* mask,
                               TColor maskColor) {
  if (!IsValidIndex(index)) throw EInvalidGraphicOperation("Invalid image index");
  if (image.GetHeight() != height_ || image.GetWidth() != width_) InvalidSize();
  PutImage(index, image, 0, mask, maskColor);
}

// Copies one cell into the strip and, in a masked list, derives its mask pixel by pixel. A given
// mask takes precedence over `maskColor`; without a mask, clNone makes the whole cell opaque.
void TVcImageListItem::PutImage(int index, const TBitmap& image, int sourceX, const TBitmap* mask,
                                TColor maskColor) {
  const int x = static_cast<int>(info_[static_cast<std::size_t>(index)] & 0xFFFF);
  const TRect to{x, 0, x + width_, height_};
  const TRect from{sourceX, 0, sourceX + width_, height_};
  strip_.GetCanvas().CopyBitmapRect(to, image, from, cmSrcCopy);
  if (!masked_) return;
  // Resolved to a plain RGB value without the high byte, so that it compares equal to the masked
  // pixels read below.
  const TColor key = maskColor == clNone ? clNone : (ColorToRGB(maskColor) & 0xFFFFFF);
  for (int y = 0; y < height_; ++y)
    for (int i = 0; i < width_; ++i) {
      bool transparent;
      if (mask) {
        transparent = (mask->GetPixel(sourceX + i, y) & 0xFFFFFF) == 0xFFFFFF;
      } else {
        transparent = key != clNone && (image.GetPixel(sourceX + i, y) & 0xFFFFFF) == key;
      }
      // White keeps the background when the mask is ANDed onto it, black clears the place for the
      // image pixel.
      mask_.SetPixel(x + i, y, transparent ? clWhite : clBlack);
      // Transparent image pixels are black so that OR-painting keeps the
      // background.
      if (transparent) strip_.SetPixel(x + i, y, clBlack);
    }
}

TRect TVcImageListItem::ImageBounds(int index) const {
  if (!IsValidIndex(index)) return TRect{};
  const int x = static_cast<int>(info_[static_cast<std::size_t>(index)] & 0xFFFF);
  return TRect{x, 0, x + width_, height_};
}

// Delivers the picture without its mask, so pixels that were made transparent in a masked list
// come out black. False for an invalid index, with `target` untouched.
bool TVcImageListItem::GetImage(int index, TBitmap& target) const {
  if (!IsValidIndex(index)) return false;
  target.SetPixelFormat(pf24bit);
  target.SetSize(width_, height_);
  target.GetCanvas().CopyBitmapRect(TRect{0, 0, width_, height_}, strip_, ImageBounds(index),
                                    cmSrcCopy);
  return true;
}

// Takes the bottom left pixel of the cell as its transparent colour; DrawInRect uses this for
// lists without a mask.
TColor TVcImageListItem::TransparentColor(int index) const {
  if (!IsValidIndex(index)) return clWhite;
  return strip_.GetPixel(ImageBounds(index).Left, height_ - 1);
}

void TVcImageListItem::DrawAt(TCanvas& canvas, int x, int y, int index) const {
  if (!IsValidIndex(index)) return;
  const TRect from = ImageBounds(index);
  const TRect to{x, y, x + width_, y + height_};
  // ImageType 1 shows the mask itself when there is one. A list without a mask is copied as an
  // opaque rectangle.
  if (!masked_ || ImageType == 1) {
    canvas.CopyBitmapRect(to, ImageType == 1 && masked_ ? mask_ : strip_, from, cmSrcCopy);
    return;
  }
  const bool throughBitmap = DrawingStyle == 0 || DrawingStyle == 1 || (DrawingStyle == 2 && BkColor != kNoColor);
  if (!throughBitmap) {
    // The AND must come before the OR. At a transparent pixel white leaves the background and OR
    // with black changes nothing; at an opaque one black clears it and OR sets the image colour.
    // In reverse order the AND would wipe the image.
    canvas.CopyBitmapRect(to, mask_, from, cmSrcAnd);
    canvas.CopyBitmapRect(to, strip_, from, cmSrcPaint);
    return;
  }
  TBitmap temp;
  temp.SetPixelFormat(pf24bit);
  temp.SetSize(width_, height_);
  TCanvas& t = temp.GetCanvas();
  const TRect all{0, 0, width_, height_};
  if (BkColor != kNoColor) {
    t.GetBrush().SetStyle(bsSolid);
    t.GetBrush().SetColor(BkColor);
    t.FillRect(all);
  } else {
    // Without a background colour the cell starts from what the canvas already shows, so
    // transparent pixels keep it.
    t.CopyRect(all, canvas, to);
  }
  t.CopyBitmapRect(all, mask_, from, cmSrcAnd);
  t.CopyBitmapRect(all, strip_, from, cmSrcPaint);
  if ((DrawingStyle == 0 || DrawingStyle == 1) && BlendColor != kNoColor) {
    const TColor blend = ColorToRGB(BlendColor);
    for (int py = 0; py < height_; ++py)
      for (int px = 0; px < width_; ++px) {
        // In a block of 2 x 2 pixels, style 1 colours two in a checkerboard and style 0 colours
        // three, sparing the one with odd x and odd y. The mask is not consulted, so transparent
        // places are dotted as well.
        const bool dot = DrawingStyle == 1 ? ((px & 1) != (py & 1)) : ((px & 1) == 0 || (py & 1) == 0);
        if (dot) t.SetPixels(px, py, blend);
      }
  }
  canvas.CopyBitmapRect(to, temp, all, cmSrcCopy);
}

TRect TVcImageListItem::DrawInRect(TCanvas& canvas, const TRect& rect, int index, unsigned flags) const {
  if (!IsValidIndex(index)) return TRect{};
  const TRect from = ImageBounds(index);
  // The mask decides what is transparent here, hence clNone as the colour.
  if (masked_) return DrawBitmapExt(canvas, rect, strip_, &mask_, clNone, flags | dbMasked, from);
  return DrawBitmapExt(canvas, rect, strip_, nullptr, TransparentColor(index), flags | dbTransparentColor, from);
}
