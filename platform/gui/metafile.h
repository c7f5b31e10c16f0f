#pragma once
// `TMetafile`: a recorded picture, a display list of canvas operations in
// logical units, played back onto any canvas at any scale; `TMetafileCanvas`
// records into one.
//
// The logical unit is fixed when recording (UnitsPerInch; 2540 by default,
// so one unit is 0.01 mm) and everything is kept in it: positions, pen
// widths and font heights. Playing maps the picture's extent onto a device
// rectangle (TCanvasMapping) and scales each of these, so one recording
// gives a screen preview at 96 pixels per inch and a print at 600 with the
// same layout. Text is kept as positioned single lines: where the text is
// broken into lines and where each line starts or ends is decided when
// recording; only the glyphs are made at the target resolution. A line
// recorded right-aligned (or centred) is placed by its width at the target,
// so its end (or middle) stays where it was recorded.
//
// GetWidth and GetHeight give the picture's size in screen pixels (96 per
// inch), as for other pictures. The picture is not written to files.
// A metafile is read-only once recorded and may then be shared between
// threads; recording is single-threaded.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/canvas_mapping.h"
#include "platform/gui/font.h"

class TCanvas;

// Where a recorded text line stands relative to its x position.
constexpr unsigned TA_LEFT = 0;
constexpr unsigned TA_RIGHT = 2;
constexpr unsigned TA_CENTER = 6;

class TMetafile : public TGraphic {
 public:
  TMetafile();
  TMetafile(const TMetafile& other);
  TMetafile& operator=(const TMetafile& other);
  ~TMetafile() override;

  // The picture's extent in logical units and the units per inch.
  TSize GetExtent() const { return extent_; }
  void SetExtent(TSize value) { extent_ = value; }
  int GetUnitsPerInch() const { return unitsPerInch_; }
  void SetUnitsPerInch(int value) { unitsPerInch_ = value > 0 ? value : 1; }

  // The size in pixels at `pixelsPerInch` (rounded to the nearest pixel).
  TSize SizeAt(int pixelsPerInch) const;
  int GetWidth() const override;
  int GetHeight() const override;

  // Number of recorded operations (state changes included).
  std::size_t RecordCount() const;
  // Drops the recording (the extent stays).
  void Clear();

  // Plays the picture stretched onto `rect` of the canvas. Operations only
  // draw on what is there: the page background is the caller's.
  void Draw(TCanvas& canvas, const TRect& rect) const override;
  // Plays the picture through a mapping of its logical units to the
  // canvas's device pixels. The canvas's pen, brush, font and clipping are
  // as before afterwards.
  void Play(TCanvas& canvas, const TCanvasMapping& mapping) const;

  // Raise EInvalidGraphicOperation: recorded pictures stay in memory.
  void LoadFromFile(const std::string& fileName) override;
  void SaveToFile(const std::string& fileName) const override;

  // One recorded operation (see metafile.cpp).
  struct Record;

 private:
  friend class TMetafileCanvas;
  TSize extent_;
  int unitsPerInch_ = 2540;
  std::vector<Record> records_;
};

// Records operations at the end of a metafile, in its logical units. Pen,
// brush and font are recorded only when they change.
class TMetafileCanvas {
 public:
  explicit TMetafileCanvas(TMetafile& target);
  ~TMetafileCanvas();
  TMetafileCanvas(const TMetafileCanvas&) = delete;
  TMetafileCanvas& operator=(const TMetafileCanvas&) = delete;

  // A pen `width` units wide; 0 is one device pixel at every scale.
  void SetPen(TColor color, int width = 0, TPenStyle style = psSolid);
  void SetBrush(TColor color, TBrushStyle style = bsSolid);
  // The font's Height is in logical units (negative: the character height
  // without internal leading, as for a screen font).
  void SetFont(const TFont& font);

  // Fills with the brush.
  void FillRect(const TRect& rect);
  // Shapes filled with the brush and outlined with the pen, inside `rect`.
  void Rectangle(const TRect& rect);
  void RoundRect(const TRect& rect, int cornerWidth, int cornerHeight);
  void Ellipse(const TRect& rect);
  // A line of the pen from `a` up to `b` (left out, as LineTo does);
  // horizontal and vertical ones are drawn as bars of the pen's width
  // centred on the line.
  void Line(TPoint a, TPoint b);
  // One line of text in the font, its cell's top at y, placed at x by
  // `align` (TA_LEFT: starts at x; TA_RIGHT: ends at x; TA_CENTER: centred
  // on x). The background shows through. `width` (0: not given) is the
  // line's width as its layout measured it: a target whose glyphs come out
  // wider (small letters hinted at a screen's resolution) draws the line in
  // a font a little smaller, so that it stays within that width whole.
  void TextOut(int x, int y, const std::string& text, unsigned align = TA_LEFT, int width = 0);
  // The same, clipped to `clip`.
  void TextRect(const TRect& clip, int x, int y, const std::string& text, unsigned align = TA_LEFT,
                int width = 0);
  // Draws the picture stretched onto `rect` (shared, not copied: the
  // caller keeps it unchanged).
  void StretchDraw(const TRect& rect, std::shared_ptr<const TGraphic> graphic);

 private:
  TMetafile& target_;
  struct Current;
  std::unique_ptr<Current> current_;
};
