#pragma once
// The control set's drawing routines: bevels and borders, the drop-down
// arrow, bitmaps drawn once, centred, stretched, tiled or transparent,
// disabled-glyph effects, colour ramps and gradient fills, rectangle
// alignment, window placement and splitting a text into a list.
//
// Stateless: everything comes in as arguments. Colours are TColor values
// (system colours allowed). User-interface thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/colors.h"
#include "platform/gui/geometry.h"
#include "ui/visual/vc_dlg_position.h"

class TBitmap;
class TCanvas;
class TFont;
class TForm;
class TStrings;
class TWinControl;

enum TVcBevelStyle { bvNone, bvLowered, bvRaised, bvFrameLowered, bvFrameRaised, bvNormal, bvShadow };
enum TVcBorderStyle {
  lsNone, lsSingle, lsLowered, lsRaised, lsRaisedspb, lsLoweredspb, lsRaisedExt, lsLoweredExt,
  lsFrameInset, lsFrameOffset, lsWindowBorder, lsSingleRaised, lsSingleLowered, lsDoubleRaised,
  lsDoubleLowered
};
enum TVcGradientStyle {
  gstHorizontal, gstVertical, gstSquare, gstElliptic, gstTopLeft, gstTopRight, gstBottomLeft,
  gstBottomRight, gstTopLeftDiagonal, gstTopRightDiagonal
};
enum TVcAlignment {
  agTopLeft, agTopCenter, agTopRight, agCenterLeft, agCenter, agCenterRight, agBottomLeft,
  agBottomCenter, agBottomRight
};
enum TVcUserButtonStyle {
  ubsWin31, ubsWin40, ubsKestra, ubsKestraFlat, ubsFlat, ubsFlatUnColored, ubsNavigator, ubsExplorer,
  ubsExplorerColored, ubsIntegrated, ubsCombo, ubsOffice, ubsOfficeTransp, ubsWin40Ext
};

using TVcColorList = std::vector<TColor>;

// Flags of DrawBitmapExt and of the routines that pass them on.
constexpr unsigned dbClip = 0x1;
constexpr unsigned dbCenter = 0x8;
constexpr unsigned dbStretch = 0x10;
constexpr unsigned dbTile = 0x20;
constexpr unsigned dbTransparentColor = 0x40;
constexpr unsigned dbBrushCopy = 0x80;
constexpr unsigned dbMasked = 0x100;
constexpr unsigned dbAspectHeight = 0x200;
constexpr unsigned dbAspectWidth = 0x400;
constexpr unsigned dbPalette = 0x1000;
// FillGradient: paint into an off-screen bitmap first.
constexpr unsigned gfOffscreen = 0x4;

// Draws a bevel of `width` pixels into `rect` and shrinks the rectangle by
// it; false (nothing drawn, rect unchanged) for width 0, bvNone and
// bvShadow. `colorA` is the bottom-right colour of a raised bevel,
// `colorB` the top-left one.
bool DrawBevel(TCanvas& canvas, TRect& rect, TVcBevelStyle style, int width, TColor colorA,
               TColor colorB);
// 0 for lsNone, 1 for the single styles, else 2.
int BorderWidth(TVcBorderStyle style);
// Draws the border style with platform edges; `rect` shrinks by it.
bool DrawBorder(TCanvas& canvas, TRect& rect, TVcBorderStyle style, unsigned extraFlags);
// The width of a list-box-style border.
int BevelExtent(bool ctl3D, int borderStyle, bool themed);
// The drop-down arrow: a downward triangle of `size` - 1 rows whose top
// row starts at (x, y) and is 2 * size - 1 pixels wide, or with `down`
// false an upward one; nothing unless 2 <= size <= 15.
void DrawArrow(TCanvas& canvas, int x, int y, bool enabled, bool down, TColor color, int size);

// Sizes the bitmap to the rectangle and fills it with the colour.
void MakeSolidBitmap(TBitmap& bitmap, const TRect& rect, TColor color);
// The four-tone disabled look of a glyph whose pixel (0, 0) is its
// background.
void MakeGrayGlyph(TBitmap& target, const TBitmap& source);
// The embossed disabled look: the shape in the highlight colour one pixel
// down and right, and in the shadow colour at (x, y), on the source's
// transparent colour.
void MakeEmbossedGlyph(TBitmap& target, const TBitmap& source, int x, int y);
// Copies the rectangle of the canvas into `image` and makes `mask` a
// monochrome bitmap that is white where the image has `color` (those
// image pixels become black) and black elsewhere.
void MakeTransparentMask(TCanvas& canvas, const TRect& rect, TBitmap& image, TColor color,
                         TBitmap& mask);

// Draws `sourceRect` of `source` (all of it when empty) into `dest` by the
// flags (dbXxx); `mask` is used with dbMasked, `color` is the transparent
// colour of dbTransparentColor / dbBrushCopy; `clipMargins` widens the
// dbClip rectangle (low word x, high word y). Returns the painted
// rectangle (empty when nothing was drawn).
TRect DrawBitmapExt(TCanvas& canvas, const TRect& dest, const TBitmap& source, const TBitmap* mask,
                    TColor color, unsigned flags, TRect sourceRect = TRect{},
                    unsigned clipMargins = 0);

// DrawBitmapExt clipped to the destination widened by the margins.
TRect DrawBitmapClipped(TCanvas& canvas, const TRect& dest, const TBitmap& source, TColor color,
                        unsigned clipMargins, unsigned flags, TRect sourceRect = TRect{});
// The whole bitmap into the rectangle by the flags with its palette
// selected (dbPalette; the canvases here hold true colour, so the palette
// changes no pixel), the colour being the transparent one.
TRect DrawBitmapFlags(TCanvas& canvas, const TRect& rect, const TBitmap& source, TColor color,
                      unsigned flags);
// The same without a transparent colour, clipped with the margins when
// dbClip is given.
TRect DrawBitmapPalette(TCanvas& canvas, const TRect& rect, const TBitmap& source,
                        unsigned clipMargins, unsigned flags);

// One channel at a time: Trunc(step * (B - A) / steps + A).
TColor InterpolateColor(TColor colorA, TColor colorB, int step, int steps);
// Appends a ramp of `count` colours from A to B to the list (with `clear`
// the list is emptied first; without it the first colour is taken as
// present and only count - 1 are added). Nothing for a null list or 0.
void BuildColorRamp(TColor colorA, TColor colorB, int count, bool clear, TVcColorList* list);
// Fills the rectangle with the colours as bands or shapes of the style.
void FillGradient(TCanvas& canvas, const TRect& rect, TVcGradientStyle style, unsigned clipMargins,
                  unsigned flags, const TVcColorList& colors);
// A ramp of `count` colours from A to B filled by FillGradient.
void GradientFill(TCanvas& canvas, const TRect& rect, TColor colorA, unsigned clipMargins,
                  unsigned flags, TVcGradientStyle style, int count, TColor colorB);

// Places a rectangle of `size`'s width and height in `area` by the
// alignment.
TRect AlignRect(TVcAlignment alignment, const TRect& size, const TRect& area);
// The top-left corner for a window of `window`'s size placed in `area`
// at `position` on a screen of `screen`: kept inside the screen by aligning
// to the area's far edge, never negative.
TPoint PlaceWindowPoint(const TRect& window, const TRect& area, TVcDlgPosition position,
                        const TRect& screen);

// Flags of the button faces.
constexpr unsigned bfAlways = 0x1;       // set by every button
constexpr unsigned bfDefault = 0x2;      // the default-button look
constexpr unsigned bfFlatFocus = 0x4;    // ubsWin40: the flatter kind
constexpr unsigned bfSunkenPress = 0x8;  // ubsWin40: pressed as a sunken edge
constexpr unsigned bfFilledFrame = 0x10;  // the outer frame fills its middle
constexpr unsigned bfFocused = 0x20;
constexpr unsigned bfHot = 0x40;
constexpr unsigned bfSplit = 0x80;
constexpr unsigned bfSplitDrop = 0x100;
constexpr unsigned bfPlatformStyle = 0x200;

// Draws a button's face for its state (3, 4, 6, 7 pressed; 1, 7
// disabled; 3 checked) in the style and returns in `rect` the room for its
// content. The office styles return false (they leave the face as given
// when not hot or pressed); the others go to DrawClassicButtonFace. The
// platform's visual styles (bfPlatformStyle) are not available here, so
// the classic face is drawn for them too.
bool DrawButtonFace(TCanvas& canvas, bool hot, TColor color, unsigned flags, int state,
                    TVcUserButtonStyle style, TRect& rect);
// The classic faces by style: fill, frames and edges, the default
// button's focus rectangle; `rect` becomes the face less 3 pixels, one
// pixel down and right when pressed.
bool DrawClassicButtonFace(TCanvas& canvas, bool hot, TRect& rect, TColor color, unsigned flags,
                           int state, TVcUserButtonStyle style);

// The button style named by a stored identifier: the enumeration's names,
// and the older "ubsWinXP" (ubsWin40), "ubsWinXPCombo" (ubsCombo) and
// "ubsWinXPTool" (ubsExplorer), which also set `platformStyle`. Any other
// name raises EConvertError "Invalid property value".
TVcUserButtonStyle ReadButtonStyle(const std::string& identifier, bool& platformStyle);
// The style's identifier.
std::string ButtonStyleName(TVcUserButtonStyle style);

// A logical palette: version $300, one entry per colour with the
// no-collapse flag (4).
struct TVcPaletteEntry {
  std::uint8_t Red, Green, Blue, Flags;
};
struct TVcLogPalette {
  std::uint16_t Version = 0x300;
  std::vector<TVcPaletteEntry> Entries;
};
// The palette of a ramp; null for an empty list. Canvases here hold true
// colour, so selecting and realising a palette changes no pixel; the
// palette is kept for callers that hand it on.
std::unique_ptr<TVcLogPalette> CreateRampPalette(const TVcColorList& colors);

// True when the font's text metrics say it is a TrueType outline font.
bool IsTrueTypeFont(const TFont& font);

// The area a dialog is placed in: the screen, its work area, the main
// form's or the active form's bounds (the screen when there is none).
TRect PositionArea(TVcDlgPosRel relation);
// Moves the window (its size kept) to its place in `area` by
// PlaceWindowPoint on this screen.
void PlaceWindow(TWinControl& window, const TRect& area, TVcDlgPosition position);

// The explode effect of dialogs: the frames growing from `from` to the
// window rectangle in `steps` steps (3 or fewer give 40): frame i of n
// (i = 1..n) has its top left at from + i * (window's top left - from) / n
// and i / n of the window's size, each truncated. The two-phase variant
// grows first to a frame half-way toward the window's left edge and
// bottom, then from there to the window less 20 x 10 pixels.
std::vector<TRect> ExplodeFrames(TPoint from, const TRect& window, int steps);
std::vector<TRect> ExplodeFramesExt(TPoint from, const TRect& window, int steps);
// Draws the frames on `screen` as inverting focus rectangles, waiting
// `delay` x 10000 empty iterations (at least 1) before each, then the same
// sequence again, which takes them all away. Blocks its thread throughout.
void ExplodeFramesOn(TCanvas& screen, const std::vector<TRect>& frames, int delay);
// The explode effects of a dialog form about to be shown: the frames grow
// from the mouse position to the form's window rectangle (ExplodeFrames,
// or ExplodeFramesExt for the Ext variant, 40 steps) at the application
// object's EffectDelay. No canvas spans the whole screen here, so they are
// drawn on the window they grow over, the active window (the dialog's
// owner), each shown as it is drawn; they leave no trace. Nothing is drawn
// without an active window other than the form.
void ExplodeWindow(TForm& Form);
void ExplodeWindowExt(TForm& Form);

// Clears the list and adds the parts of the text between separators;
// consecutive separators give empty parts, a trailing one none.
void SplitToList(const std::string& text, char separator, TStrings* list);
