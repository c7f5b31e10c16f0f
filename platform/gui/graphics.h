#pragma once
// The common vocabulary of the drawing classes: pixel formats, pen, brush
// and font styles, raster modes, and `TGraphic`, the base of every picture
// class (bitmap, JPEG picture, icon).

#include <string>

#include "platform/gui/colors.h"
#include "platform/gui/geometry.h"
#include "platform/rtl/exceptions.h"

// A picture file or picture data that cannot be read, or a picture
// operation that cannot be done.
MX_DECLARE_EXCEPTION(EInvalidGraphic, Exception);
MX_DECLARE_EXCEPTION(EInvalidGraphicOperation, Exception);

class TCanvas;

enum TPixelFormat {
  pfDevice,
  pf1bit,
  pf4bit,
  pf8bit,
  pf15bit,
  pf16bit,
  pf24bit,
  pf32bit,
  pfCustom
};

enum TTransparentMode { tmAuto, tmFixed };

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

// How a pen or a brush combines with the pixels under it (the classic
// binary raster operations). pmCopy writes the colour; pmXor and pmNotXor
// mix; pmNot inverts what is there.
enum TPenMode {
  pmBlack,
  pmWhite,
  pmNop,
  pmNot,
  pmCopy,
  pmNotCopy,
  pmMergePenNot,
  pmMaskPenNot,
  pmMergeNotPen,
  pmMaskNotPen,
  pmMerge,
  pmNotMerge,
  pmMask,
  pmNotMask,
  pmXor,
  pmNotXor
};

enum TBrushStyle {
  bsSolid,
  bsClear,
  bsHorizontal,
  bsVertical,
  bsFDiagonal,
  bsBDiagonal,
  bsCross,
  bsDiagCross
};

enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
// A set of TFontStyle bits.
using TFontStyles = unsigned;

using TFontCharset = unsigned char;
constexpr TFontCharset ANSI_CHARSET = 0;
constexpr TFontCharset DEFAULT_CHARSET = 1;
constexpr TFontCharset SYMBOL_CHARSET = 2;
constexpr TFontCharset EASTEUROPE_CHARSET = 238;

// Block transfer raster operations (the values of the copy modes).
using TCopyMode = unsigned;
constexpr TCopyMode cmBlackness = 0x00000042;
constexpr TCopyMode cmDstInvert = 0x00550009;
constexpr TCopyMode cmMergeCopy = 0x00C000CA;
constexpr TCopyMode cmMergePaint = 0x00BB0226;
constexpr TCopyMode cmNotSrcCopy = 0x00330008;
constexpr TCopyMode cmNotSrcErase = 0x001100A6;
constexpr TCopyMode cmPatCopy = 0x00F00021;
constexpr TCopyMode cmPatInvert = 0x005A0049;
constexpr TCopyMode cmPatPaint = 0x00FB0A09;
constexpr TCopyMode cmSrcAnd = 0x008800C6;
constexpr TCopyMode cmSrcCopy = 0x00CC0020;
constexpr TCopyMode cmSrcErase = 0x00440328;
constexpr TCopyMode cmSrcInvert = 0x00660046;
constexpr TCopyMode cmSrcPaint = 0x00EE0086;
constexpr TCopyMode cmWhiteness = 0x00FF0062;

// Stretch modes of a canvas: COLORONCOLOR picks the nearest source pixel,
// HALFTONE averages the source pixels that fall on a destination pixel.
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;

// The screen's logical pixels per inch.
constexpr int ScreenPixelsPerInch = 96;

// A picture that can be drawn on a canvas and read from or written to a
// file. File names are system paths (cp1250, "\" allowed).
class TGraphic {
 public:
  virtual ~TGraphic() = default;

  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  bool Empty() const { return GetWidth() <= 0 || GetHeight() <= 0; }

  virtual bool GetTransparent() const { return transparent_; }
  virtual void SetTransparent(bool value) { transparent_ = value; }

  // Draws the picture stretched onto `rect` of the canvas.
  virtual void Draw(TCanvas& canvas, const TRect& rect) const = 0;

  virtual void LoadFromFile(const std::string& fileName) = 0;
  virtual void SaveToFile(const std::string& fileName) const = 0;

 protected:
  TGraphic() = default;
  TGraphic(const TGraphic&) = default;
  TGraphic& operator=(const TGraphic&) = default;

 private:
  bool transparent_ = false;
};
