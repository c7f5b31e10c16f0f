#pragma once
// `TCanvas`: drawing on a bitmap, with the pixel rules of the classic
// graphics device interface, so that layouts drawn here look as the
// controls expect:
// - fills (FillRect, the inside of shapes) cover Left .. Right - 1 and
//   Top .. Bottom - 1; a shape outlined with a one-pixel pen covers
//   exactly its bounding rectangle;
// - lines leave out their end point;
// - polygons are filled by the even-odd rule (or winding), a pixel being
//   inside when its position is inside, left and top edges included, right
//   and bottom ones excluded; the outline is drawn over the fill;
// - shapes and lines are not antialiased; glyphs are drawn as the font
//   files give them (bitmap strikes, or antialiased outlines).
// Coordinates are logical: the device pixel is the logical position plus
// the viewport origin. Drawing is clipped to the bitmap, the clipping
// rectangles and the selected clip region (device coordinates).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/brush.h"
#include "platform/gui/font.h"
#include "platform/gui/pen.h"
#include "platform/gui/region.h"

class TBitmap;
class TGraphic;
struct TShapeSpans;

// DrawText flags.
constexpr unsigned DT_TOP = 0x0;
constexpr unsigned DT_LEFT = 0x0;
constexpr unsigned DT_CENTER = 0x1;
constexpr unsigned DT_RIGHT = 0x2;
constexpr unsigned DT_VCENTER = 0x4;
constexpr unsigned DT_BOTTOM = 0x8;
constexpr unsigned DT_WORDBREAK = 0x10;
constexpr unsigned DT_SINGLELINE = 0x20;
constexpr unsigned DT_EXPANDTABS = 0x40;
constexpr unsigned DT_TABSTOP = 0x80;
constexpr unsigned DT_NOCLIP = 0x100;
constexpr unsigned DT_EXTERNALLEADING = 0x200;
constexpr unsigned DT_CALCRECT = 0x400;
constexpr unsigned DT_NOPREFIX = 0x800;
constexpr unsigned DT_INTERNAL = 0x1000;
constexpr unsigned DT_EDITCONTROL = 0x2000;
constexpr unsigned DT_PATH_ELLIPSIS = 0x4000;
constexpr unsigned DT_END_ELLIPSIS = 0x8000;
constexpr unsigned DT_MODIFYSTRING = 0x10000;
constexpr unsigned DT_RTLREADING = 0x20000;
constexpr unsigned DT_WORD_ELLIPSIS = 0x40000;
constexpr unsigned DT_HIDEPREFIX = 0x100000;
constexpr unsigned DT_PREFIXONLY = 0x200000;

// The metrics of the canvas's font, in pixels.
struct TTextMetric {
  int tmHeight;  // ascent + descent
  int tmAscent;
  int tmDescent;
  int tmInternalLeading;  // tmHeight minus the em height
  int tmExternalLeading;
  int tmAveCharWidth;  // the width of "x"
  int tmMaxCharWidth;
  int tmPitchAndFamily;  // TMPF_TRUETYPE when the face is a TrueType outline font
};
constexpr int TMPF_TRUETYPE = 0x04;

class TCanvas {
 public:
  explicit TCanvas(TBitmap& bitmap);
  ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TBitmap& GetBitmap() { return bitmap_; }

  TPen& GetPen() { return state_.pen; }
  TBrush& GetBrush() { return state_.brush; }
  TFont& GetFont() { return state_.font; }
  void SetPen(const TPen& value) { state_.pen = value; }
  void SetBrush(const TBrush& value) { state_.brush = value; }
  void SetFont(const TFont& value) { state_.font = value; }
  TPoint GetPenPos() const { return state_.penPos; }
  void SetPenPos(TPoint value) { state_.penPos = value; }
  TCopyMode GetCopyMode() const { return state_.copyMode; }
  void SetCopyMode(TCopyMode value) { state_.copyMode = value; }
  int GetStretchBltMode() const { return state_.stretchMode; }
  // Returns the previous mode.
  int SetStretchBltMode(int mode);

  // --- Lines and shapes -------------------------------------------------
  void MoveTo(int x, int y);
  // A line from the pen position to (x, y), leaving (x, y) out; the pen
  // position moves there.
  void LineTo(int x, int y);
  // Lines through the points; the last point is left out. The pen
  // position does not change.
  void Polyline(const std::vector<TPoint>& points);
  // A closed polygon filled with the brush and outlined with the pen.
  void Polygon(const std::vector<TPoint>& points);
  // ALTERNATE (even-odd, the starting mode) or WINDING (non-zero).
  void SetPolyFillMode(int mode) { state_.polyFillMode = mode; }
  void Rectangle(int left, int top, int right, int bottom);
  void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
  // A rectangle whose corners are quarter ellipses of w x h pixels.
  void RoundRect(int left, int top, int right, int bottom, int w, int h);
  void Ellipse(int left, int top, int right, int bottom);
  void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
  // The part of the outline of the ellipse in the rectangle (x1, y1,
  // x2, y2) from the ray towards (x3, y3) counter-clockwise to the ray
  // towards (x4, y4); the same point twice draws the whole ellipse.
  void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  // Fills with the brush (no outline).
  void FillRect(const TRect& rect);
  // A one-pixel frame of the brush on the inside border of the rectangle.
  void FrameRect(const TRect& rect);
  // Inverts every other pixel of the rectangle's inside border (drawing
  // it twice restores the pixels).
  void DrawFocusRect(const TRect& rect);
  // Fills the region (logical coordinates) with the brush.
  void FillRgn(const TRegion& region);

  TColor GetPixels(int x, int y) const;
  void SetPixels(int x, int y, TColor color);

  // --- Text (cp1250) ----------------------------------------------------
  // Draws at (x, y), the top left of the text cell, on the brush colour
  // when the brush is solid; the pen position moves to the end. A font with
  // an orientation turns the whole cell about (x, y) (glyphs sampled at
  // the nearest pixel, so quarter turns are exact), and the pen position
  // moves along the turned baseline.
  void TextOut(int x, int y, const std::string& text);
  // As TextOut, clipped to `rect`, whose inside is filled with the brush
  // first.
  void TextRect(const TRect& rect, int x, int y, const std::string& text);
  // The outline of the letters TextOut would draw at (x, y), as stroked by
  // a round pen `width` pixels wide (at least 1) in the font colour: the
  // pixels within width / 2 outside the letters' edge and (width + 1) / 2
  // inside it (a letter pixel is one the glyph covers at least half).
  // Honours the font's orientation; no background is drawn.
  void TextOutline(int x, int y, const std::string& text, int width);
  int TextWidth(const std::string& text);
  int TextHeight(const std::string& text);
  TSize TextExtent(const std::string& text);
  TTextMetric GetTextMetrics();
  // Extra pixels after every character (0 at start).
  void SetTextCharacterExtra(int extra) { state_.charExtra = extra; }
  int GetTextCharacterExtra() const { return state_.charExtra; }
  // Formats and draws text in `rect` by the DT_xxx flags; returns the
  // height of the text drawn. With DT_CALCRECT nothing is drawn and `rect`
  // gets the size the text needs (Right and Bottom change).
  int DrawText(const std::string& text, TRect& rect, unsigned flags);

  // --- Pictures ---------------------------------------------------------
  // Draws a picture unscaled at (x, y); a transparent bitmap leaves out its
  // transparent colour.
  void Draw(int x, int y, const TGraphic& graphic);
  // Draws a picture stretched onto `rect` (by the stretch mode).
  void StretchDraw(const TRect& rect, const TGraphic& graphic);
  // Copies `sourceRect` of `source` onto `destRect` with the copy mode,
  // stretched by the stretch mode when the sizes differ.
  void CopyRect(const TRect& destRect, TCanvas& source, const TRect& sourceRect);
  // The same from a bitmap without going through its canvas.
  void CopyBitmapRect(const TRect& destRect, const TBitmap& source, const TRect& sourceRect,
                      TCopyMode mode);
  // Copies `sourceRect` of `source` unscaled to (x, y), leaving out the
  // pixels of the colour `key` (RGB).
  void DrawTransparent(int x, int y, const TBitmap& source, const TRect& sourceRect, TColor key);

  // --- Clipping and saved state -----------------------------------------
  // Saves pens, brush, font, pen position, modes, viewport origin and
  // clipping; returns the level of the saved state (1, 2, ...).
  int SaveDC();
  // Restores the state saved at `level` (a negative level counts back from
  // the last: -1 is the last) and drops the states saved after it. False
  // when there is no such state.
  bool RestoreDC(int level);
  TPoint GetViewportOrg() const { return state_.origin; }
  // Sets the viewport origin; returns the previous one.
  TPoint SetViewportOrg(int x, int y);
  // Limits drawing to the part of the current clip inside `rect` (logical).
  void IntersectClipRect(const TRect& rect);
  // Removes `rect` (logical) from the drawable area.
  void ExcludeClipRect(const TRect& rect);
  // Replaces the clip by the region (device coordinates); nullptr removes
  // any clip.
  void SelectClipRgn(const TRegion* region);
  // The drawable area in logical coordinates, bounded by the bitmap.
  TRect GetClipRect() const;
  // The clip region (device coordinates), if any.
  const std::optional<TRegion>& GetClipRgn() const { return state_.clip; }

 private:
  struct State {
    TPen pen;
    TBrush brush;
    TFont font;
    TPoint penPos;
    TCopyMode copyMode = cmSrcCopy;
    int stretchMode = COLORONCOLOR;
    int polyFillMode = ALTERNATE;
    int charExtra = 0;
    TPoint origin;
    std::optional<TRegion> clip;
  };
  class Surface;

  TPoint ToDevice(int x, int y) const { return {x + state_.origin.X, y + state_.origin.Y}; }
  // A line of the pen in device coordinates; `dash` carries the position
  // in the dash pattern from one segment to the next.
  void PenLine(Surface& s, TPoint a, TPoint b, bool includeEnd, int& dash);
  void PenDot(Surface& s, int x, int y);
  // Fills device rows of runs with the brush, through the pen mode when
  // `useMode` is set.
  void BrushSpans(Surface& s, const TShapeSpans& spans, bool useMode);
  void BrushRect(Surface& s, const TRect& device);
  // Paints device rows of runs in the pen colour through the pen mode.
  void PenSpans(Surface& s, const TShapeSpans& spans);
  // A closed shape given by its spans: the pen outline and the brush fill.
  void DrawSpanShape(int left, int top, int right, int bottom, int w, int h);
  // One line of text at device (x, y) (top left of the cell): the cell on
  // the brush unless the brush is clear, then the glyphs (unless
  // `glyphs` is false), the underlines of the characters flagged in
  // `underline` (may be empty) and the font's underline and strike-out.
  void TextLine(Surface& s, int x, int y, const std::u32string& text,
                const std::vector<bool>& underline, bool glyphs);
  int LineWidth(const std::u32string& text);
  // The coverage (0..255) of a text line's glyphs, underline and
  // strike-out, `width` x `height` from the top left of the cell.
  std::vector<std::uint8_t> LineCoverage(const std::u32string& text, int& width, int& height);
  // Blends `color` by the coverage image over the device pixels, the image
  // sitting at (ox, oy) in the text's own axes from device `origin`, turned
  // by `tenths` of a degree counter-clockwise about `origin`.
  void CoverageOut(Surface& s, TPoint origin, const std::vector<std::uint8_t>& coverage, int width,
                   int height, int ox, int oy, int tenths, TColor color);

  TBitmap& bitmap_;
  State state_;
  std::vector<State> saved_;
};
