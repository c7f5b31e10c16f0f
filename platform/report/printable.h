#pragma once
// `TRpPrintable`: the base of the controls printed on a report band
// (labels, data fields, memos, images, shapes, system data). A printable
// sits on one band at Left, Top (millimetres from the band's top left
// corner) with a Width and Height in millimetres, and draws itself into the
// page being recorded when its band prints.
//
// Units: pages are recorded in hundredths of a millimetre (the page
// pictures' logical unit); RpUnits converts millimetres to them exactly
// (rounded once, at the end). Text is measured at one reference resolution
// (TRpTextMeasurer), so where lines break and where right-aligned text
// starts is the same in the preview, the print and the PDF.
//
// All of this belongs to the user-interface thread.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/bitmap.h"
#include "platform/gui/metafile.h"
#include "platform/rtl/classes.h"
#include "platform/rtl/datetime.h"

class TBandRep;
class TRpBand;

// Millimetres to page units (hundredths of a millimetre), to the nearest.
inline int RpUnits(double mm) { return static_cast<int>(std::lround(mm * 100.0)); }

// The report's default font: Tahoma 10 pt, black.
const TFont& RpDefaultFont();

// Font sizes and text widths at the reference resolution, in page units.
class TRpTextMeasurer {
 public:
  // The resolution at which text is measured.
  static constexpr int ReferencePixelsPerInch = 600;

  TRpTextMeasurer();
  // Every measure below takes the font at its point size, or, where
  // `height` is given (not 0), at that em height in pixels of the
  // reference resolution: a text made smaller to fit its box.

  // The font's em height in pixels of the reference resolution.
  static int ReferenceHeight(const TFont& font);
  // The font as recorded on a page: the face, style and colour of `font`,
  // its point size (or `height`) as a height in page units.
  static TFont PageFont(const TFont& font, int height = 0);
  // The width of one line of text in page units.
  int TextWidth(const TFont& font, const std::string& text, int height = 0);
  // The height of a line (the font's cell) in page units.
  int LineHeight(const TFont& font, int height = 0);
  // The font's internal leading in page units: the part of the cell above
  // the em box, where the accents of capitals sit. A text's em box starts
  // at its Top (a font of n points fills n points below Top, its baseline
  // n points minus the descent below Top), so the layouts' rules placed
  // just under a line of text stay clear of its letters.
  int InternalLeading(const TFont& font, int height = 0);
  // The font's ascent in page units: from the cell's top to the baseline.
  int Ascent(const TFont& font, int height = 0);
  // Breaks text into lines no wider than `width` (page units): at line
  // ends, and with `wordWrap` between words; blanks at a break are
  // dropped, and a word wider than the line keeps a line of its own.
  std::vector<std::string> BreakLines(const TFont& font, const std::string& text, int width,
                                      bool wordWrap, int height = 0);

 private:
  void Select(const TFont& font, int height);
  TBitmap bitmap_;
};

// What a printable needs while its band prints.
struct TRpPrintContext {
  TBandRep* Report = nullptr;
  TMetafileCanvas* Canvas = nullptr;
  TRpTextMeasurer* Measurer = nullptr;
  int PageNumber = 0;
  int RecordNumber = 0;
  TDateTime PrintTime = 0;
  // The band's top left corner and size on the page (page units).
  int BandLeft = 0;
  int BandTop = 0;
  int BandWidth = 0;
  int BandHeight = 0;
};

class TRpPrintable : public TComponent {
 public:
  explicit TRpPrintable(TComponent* AOwner);
  ~TRpPrintable() override;

  // The band the control prints on (null: none).
  TRpBand* Band() const { return band_; }
  void SetBand(TRpBand* Value);

  double Left() const { return left_; }
  double Top() const { return top_; }
  double Width() const { return width_; }
  double Height() const { return height_; }
  void SetLeft(double Value) { left_ = Value; }
  void SetTop(double Value) { top_ = Value; }
  void SetWidth(double Value) { width_ = Value; }
  void SetHeight(double Value) { height_ = Value; }
  void SetBounds(double ALeft, double ATop, double AWidth, double AHeight);

  // A control that is not enabled does not print.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool Value) { enabled_ = Value; }

  // The font: the report's (ParentFont) until the font is asked for to be
  // changed: Font() then gives the control its own copy of the report's
  // font to change.
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool Value) { parentFont_ = Value; }
  TFont* Font();
  void SetFont(const TFont& Value);
  // The font the control prints with.
  const TFont& PrintFont() const;

  // The page units the control needs below the band's top when printed
  // now (its bottom; more than Top + Height for a stretching memo).
  virtual int NeededBottom(TRpPrintContext& Context);
  // Records the control onto the page.
  virtual void Print(TRpPrintContext& Context) = 0;

 protected:
  // The control's box on the page.
  TRect PageRect(const TRpPrintContext& Context) const;

 private:
  TRpBand* band_ = nullptr;
  double left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool enabled_ = true;
  bool parentFont_ = true;
  TFont font_;
};
