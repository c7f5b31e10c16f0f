#pragma once
// The multi-state glyph of buttons: a bitmap of up to five cells side by
// side (normal, disabled, down, ...) whose state images are kept in masked
// image lists shared by every glyph of the same cell size through one
// process-wide cache.

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/bitmap.h"
#include "ui/visual/vc_container.h"

// A masked image list of one glyph size with a record of used slots.
class TVcGlyphList : public TVcImageListItem {
 public:
  TVcGlyphList(int width, int height);
  // Adds the image with `maskColor` transparent, reusing a free slot.
  int AddMasked(const TBitmap& image, TColor maskColor);
  // Frees the slot of `index`.
  void Delete(int index);
  // Slots in use.
  int UseCount() const { return useCount_; }

 private:
  std::vector<bool> used_;
  int useCount_ = 0;
};

// The process-wide cache of glyph lists. It exists while any TVcGlyph
// holds a list or is alive with cached images.
class TVcGlyphCache {
 public:
  // The list of the cell size, created when missing.
  TVcGlyphList* GetList(int width, int height);
  // Drops the list and frees it when no slot of it is in use.
  void ReturnList(TVcGlyphList* list);
  bool Empty() const { return lists_.empty(); }
  int ListCount() const { return static_cast<int>(lists_.size()); }

 private:
  std::vector<std::unique_ptr<TVcGlyphList>> lists_;
};

// The process-wide cache, or null when none exists.
TVcGlyphCache* GlyphCache();

class TVcGlyphTextLayout;
class TVc3DCaption;
struct TVcGlyphTextRects;

class TVcGlyph {
 public:
  TVcGlyph();
  ~TVcGlyph();
  TVcGlyph(const TVcGlyph&) = delete;
  TVcGlyph& operator=(const TVcGlyph&) = delete;

  const TBitmap& Bitmap() const { return bitmap_; }
  // Copies the bitmap; a width that is a multiple of the height gives
  // NumGlyphs = width / height when below 6, else 1.
  void SetBitmap(const TBitmap& value);
  int NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(int value);
  int Style() const { return style_; }
  void SetStyle(int value);
  TColor TransparentColor() const { return transparentColor_; }
  // The image index of the state (0..8) in the shared list, or -1.
  int GetStateImage(int state);
  // The shared list the images are in (null before the first image).
  TVcGlyphList* List() const { return list_; }
  // Draws the state image at (x, y).
  void Draw(TCanvas& canvas, int x, int y, int state);
  // Lays the state image and the text out in `rect` by the layout and
  // draws them (DrawGlyphAndText, through the shared list's mask); without
  // an image the text alone. Returns the focus rectangle the flags ask for.
  TRect Draw(TCanvas& canvas, const std::string& text, int state, const TVcGlyphTextLayout* layout,
             TVc3DCaption* caption, unsigned flags, const TRect& rect, unsigned format,
             bool wordWrap, TVcGlyphTextRects* rects = nullptr);

  TNotifyEvent OnChange;

 private:
  void ReleaseImages();

  TBitmap bitmap_;
  TColor transparentColor_ = clNone;
  int numGlyphs_ = 1;
  int style_ = 0;
  int indexes_[9];
  TVcGlyphList* list_ = nullptr;
};

// The arrow glyph strip (the picture named "VcBMPGLYPH"): eight cells of
// 13 x 14 pixels side by side, 104 x 14 at 4 bits per pixel, on the button
// face grey: black arrows down, up, left and right, then the same four
// disabled (dark grey with a white relief). Drawn here in code.
TBitmap ArrowGlyphStrip();
// Loads the strip into `Bitmap`, copies cell `Cell` (1-based) to the left
// unless it is cell 1, and cuts the bitmap to 13 pixels width: that cell
// alone. A cell outside 1..8 leaves cell 1.
void LoadArrowGlyph(TBitmap& Bitmap, int Cell);
