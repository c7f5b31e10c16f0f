/*
 * Draws button glyphs whose bitmap holds up to five cells side by side, one per state, and builds
 * the arrow pictures. A glyph makes the image for a state on first use and stores it in an image
 * list shared with other glyphs of the same cell size. Changing the bitmap, cell count or style
 * first gives the stored images back, since they were made from the old settings. The shared cache
 * is created by a glyph's constructor and dropped by a destructor that finds it empty.
 */
#include "ui/visual/vc_glyph.h"

#include <algorithm>

#include "platform/gui/canvas.h"
#include "ui/visual/vc_draw.h"
#include "ui/visual/vc_gradient.h"

namespace {

std::unique_ptr<TVcGlyphCache> cache;
int glyphsAlive = 0;

}  // namespace

TVcGlyphList::TVcGlyphList(int width, int height) : TVcImageListItem(width, height) {
  SetMasked(true);
}

int TVcGlyphList::AddMasked(const TBitmap& image, TColor maskColor) {
  // A slot freed by Delete is refilled before the list grows, so used_ keeps one entry per image
  // in the list.
  auto free = std::find(used_.begin(), used_.end(), false);
  int index;
  if (free != used_.end()) {
    index = static_cast<int>(free - used_.begin());
    Replace(index, image, nullptr, maskColor);
  } else {
    index = Add(image, nullptr, maskColor);
    used_.resize(static_cast<std::size_t>(Count()), false);
  }
  used_[static_cast<std::size_t>(index)] = true;
  ++useCount_;
  return index;
}

void TVcGlyphList::Delete(int index) {
  if (index < 0 || index >= static_cast<int>(used_.size()) || !used_[static_cast<std::size_t>(index)])
    return;
  // The slot is only marked free. Removing the image would shift the indexes that other glyphs
  // hold.
  used_[static_cast<std::size_t>(index)] = false;
  --useCount_;
}

TVcGlyphList* TVcGlyphCache::GetList(int width, int height) {
  for (auto& l : lists_)
    if (l->Width() == width && l->Height() == height) return l.get();
  // Lists are held by pointer, so the addresses handed out stay valid when lists_ grows.
  lists_.push_back(std::make_unique<TVcGlyphList>(width, height));
  return lists_.back().get();
}

void TVcGlyphCache::ReturnList(TVcGlyphList* list) {
  // A list that still has images in use by another glyph is kept; otherwise it is destroyed and
  // the caller's pointer is dead.
  if (!list || list->UseCount() > 0) return;
  lists_.erase(std::remove_if(lists_.begin(), lists_.end(),
                              [&](const auto& l) { return l.get() == list; }),
               lists_.end());
}

TVcGlyphCache* GlyphCache() { return cache.get(); }

TVcGlyph::TVcGlyph() {
  std::fill(std::begin(indexes_), std::end(indexes_), -1);
  if (!cache) cache = std::make_unique<TVcGlyphCache>();
  ++glyphsAlive;
}

TVcGlyph::~TVcGlyph() {
  // Must come before the test below, because it is what returns this glyph's list to the cache.
  ReleaseImages();
  --glyphsAlive;
  if (cache && cache->Empty()) cache.reset();
}

void TVcGlyph::ReleaseImages() {
  for (int& index : indexes_) {
    // Images are deleted before the list is returned, as ReturnList keeps a list with a use count
    // above zero. Indexes and list_ are reset together, so a valid index implies a list.
    if (index >= 0 && list_) list_->Delete(index);
    index = -1;
  }
  if (list_ && cache) cache->ReturnList(list_);
  list_ = nullptr;
}

void TVcGlyph::SetBitmap(const TBitmap& value) {
  ReleaseImages();
  bitmap_.Assign(value);
  const int w = bitmap_.GetWidth(), h = bitmap_.GetHeight();
  if (w > 0 && h > 0) {
    // The bottom left pixel gives the transparent colour.
    transparentColor_ = bitmap_.GetPixel(0, h - 1);
    // Square cells are assumed when the width is a multiple of the height: 64x16 gives 4 glyphs,
    // while 96x16 would give 6 and is taken as 1. Other sizes, such as 40x16, keep the current
    // count. SetNumGlyphs therefore has to follow SetBitmap to override the result.
    if (w % h == 0) numGlyphs_ = w / h < 6 ? w / h : 1;
  }
  if (OnChange) OnChange(nullptr);
}

void TVcGlyph::SetNumGlyphs(int value) {
  // Accepts 1 to 5; anything else is ignored without a report.
  if (value <= 0 || value > 5 || value == numGlyphs_) return;
  ReleaseImages();
  numGlyphs_ = value;
}

void TVcGlyph::SetStyle(int value) {
  if (value == style_) return;
  ReleaseImages();
  style_ = value;
}

// Returns the index in list_ of the image for a state, making it on first use, or -1 if the state
// is out of range or there is no usable bitmap. With style 1, one cell and state 5, the state
// becomes 2, which has no cell either, so a copy of the first cell is stored under 2.
int TVcGlyph::GetStateImage(int state) {
  if (state < 0 || state > 8) return -1;
  // State 7 shares the image of state 1.
  if (state == 7) state = 1;
  // A state without its own cell borrows another's, except the disabled
  // state, which is made from the first cell below.
  if (state >= numGlyphs_ && state != 1) state = style_ == 1 ? (state == 6 ? 4 : 2) : 0;
  if (indexes_[state] >= 0) return indexes_[state];
  const int w = bitmap_.GetWidth(), h = bitmap_.GetHeight();
  if (w <= 0 || h <= 0 || !cache) return -1;
  const int cell = w / std::max(1, numGlyphs_);
  if (cell <= 0) return -1;
  if (!list_) list_ = cache->GetList(cell, h);
  TBitmap first(cell, h), image;
  first.GetCanvas().CopyBitmapRect(TRect{0, 0, cell, h}, bitmap_, TRect{0, 0, cell, h}, cmSrcCopy);
  first.SetTransparentColor(transparentColor_);
  // With style 1, state 0 is greyed from the first cell even though it has a cell of its own.
  if (state < numGlyphs_ && !(style_ == 1 && state == 0)) {
    image.SetPixelFormat(pf24bit);
    image.SetSize(cell, h);
    image.GetCanvas().CopyBitmapRect(TRect{0, 0, cell, h}, bitmap_,
                                     TRect{state * cell, 0, (state + 1) * cell, h}, cmSrcCopy);
  } else if (state == 0 && style_ == 1) {
    MakeGrayGlyph(image, first);
  } else if (state == 1) {
    MakeEmbossedGlyph(image, first, 0, 0);
  } else {
    image.Assign(first);
  }
  indexes_[state] = list_->AddMasked(image, transparentColor_);
  return indexes_[state];
}

void TVcGlyph::Draw(TCanvas& canvas, int x, int y, int state) {
  int index = GetStateImage(state);
  if (index >= 0) list_->DrawAt(canvas, x, y, index);
}

TRect TVcGlyph::Draw(TCanvas& canvas, const std::string& text, int state,
                     const TVcGlyphTextLayout* layout, TVc3DCaption* caption, unsigned flags,
                     const TRect& rect, unsigned format, bool wordWrap, TVcGlyphTextRects* rects) {
  TVcGlyphTextRects own;
  TVcGlyphTextRects& out = rects ? *rects : own;
  // Without an image the text is still laid out and drawn, with an empty glyph rectangle.
  const int index = GetStateImage(state);
  if (index < 0)
    return DrawGlyphAndText(canvas, text, caption, out, format, flags, 0, wordWrap, layout, clNone,
                            nullptr, TRect{}, nullptr, rect);
  return DrawGlyphAndText(canvas, text, caption, out, format, flags, 0, wordWrap, layout, clNone,
                          &list_->Strip(), list_->ImageBounds(index), &list_->MaskStrip(), rect);
}

namespace {

constexpr int kArrowCellWidth = 13;
constexpr int kArrowCellHeight = 14;
constexpr int kArrowCells = 8;

// One arrow in the cell at `left`: four rows (or columns) of 7, 5, 3 and 1
// pixels pointing the way given (0 down, 1 up, 2 left, 3 right), centred.
void PutArrow(TBitmap& strip, int left, int way, int dx, int dy, TColor color) {
  for (int step = 0; step < 4; ++step) {
    // For way 0, step 0 covers x 3 to 9 at y 5, and step 3 is the single pixel at 6, 8.
    const int half = 3 - step;  // the row's half width
    for (int k = -half; k <= half; ++k) {
      int x = 0, y = 0;
      switch (way) {
        case 0: x = 6 + k, y = 5 + step; break;
        case 1: x = 6 + k, y = 8 - step; break;
        case 2: x = 8 - step, y = 7 + k; break;
        default: x = 5 + step, y = 7 + k; break;
      }
      strip.SetPixel(left + x + dx, y + dy, color);
    }
  }
}

}  // namespace

TBitmap ArrowGlyphStrip() {
  TBitmap strip(kArrowCellWidth * kArrowCells, kArrowCellHeight, pf4bit);
  // The sixteen standard colours of 4-bit pictures.
  strip.SetPalette({0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000,
                    0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF,
                    0xFFFF00, 0xFFFFFF});
  for (int y = 0; y < kArrowCellHeight; ++y)
    for (int x = 0; x < strip.GetWidth(); ++x) strip.SetPixel(x, y, 0xC0C0C0);
  for (int cell = 0; cell < kArrowCells; ++cell) {
    const int left = cell * kArrowCellWidth;
    const int way = cell % 4;
    // Cells 0 to 3 are the black arrows, 4 to 7 the same directions in grey with a white edge.
    if (cell < 4) {
      PutArrow(strip, left, way, 0, 0, 0x000000);
    } else {
      // The white copy, one pixel right and down, goes first so that the grey arrow covers all but
      // its edge.
      PutArrow(strip, left, way, 1, 1, 0xFFFFFF);
      PutArrow(strip, left, way, 0, 0, 0x808080);
    }
  }
  return strip;
}

void LoadArrowGlyph(TBitmap& Bitmap, int Cell) {
  Bitmap.Assign(ArrowGlyphStrip());
  // Cell counts from 1. Cell 1 is already in place, and values out of range also leave the first
  // arrow. Cell 6 is copied from x 65.
  if (Cell > 1 && Cell <= kArrowCells) {
    const int from = (Cell - 1) * kArrowCellWidth;
    for (int y = 0; y < kArrowCellHeight; ++y)
      for (int x = 0; x < kArrowCellWidth; ++x) Bitmap.SetPixel(x, y, Bitmap.GetPixel(from + x, y));
  }
  // The strip is cut to one cell only now, because the copy above reads columns beyond it.
  Bitmap.SetWidth(kArrowCellWidth);
}
