#pragma once
// Caption, layout and gradient option objects: how a caption, a glyph and
// a gradient look. The drawing routines are in vc_draw.h.

#include <memory>
#include <string>
#include <vector>

#include "ui/visual/vc_draw.h"
#include "ui/visual/vc_object.h"

enum TVcTextArrange { taLeft, taLeftTop, taRight, taRightTop, taTop, taTopLeft, taBottom, taBottomLeft };
enum TVcArrowPosition { apRightText, apLeftText, apRightGlyph, apLeftGlyph };
enum TVcThreeDStyle {
  tdNone, tdSunken, tdRaised, tdSunkenShadow, tdRaisedShadow, tdPColorSunken, tdPColorRaised,
  tdShadow, tdOutline, tdExtrude, tdExtrudeEnh
};
enum TVcThreeDOrientation { toBottomLeft, toBottomRight, toTopLeft, toTopRight };
enum TVcDisabledStyle { dsAuto, dsStandard, ds3d, dsNone };

// Placement of glyph and text.
class TVcGlyphTextLayout : public TVcObject {
 public:
  TVcGlyphTextLayout() = default;
  TVcAlignment Alignment = agTopLeft;
  TVcTextArrange AlignText2Glyph = taRight;
  int OffsetX = 0, OffsetY = 0, Spacing = 2;
  void SetAlignment(TVcAlignment v) { SetField(Alignment, v); }
  void SetAlignText2Glyph(TVcTextArrange v) { SetField(AlignText2Glyph, v); }
  void SetOffset(int index, int v) { SetField(index == 0 ? OffsetX : OffsetY, v); }
  void SetSpacing(int v) { SetField(Spacing, v); }

 protected:
  bool CopyFrom(TPersistent* Source) override;
};

// Adds the drop-down arrow.
class TVcButtonLayout : public TVcGlyphTextLayout {
 public:
  TVcButtonLayout() { Alignment = agCenter; }
  bool Arrow = false;
  TColor ArrowColor = clBlack;
  int ArrowIndent = 3;
  TVcArrowPosition ArrowPosition = apRightText;
  int ArrowSize = 3;  // 2..10
  void SetArrow(bool v) { SetField(Arrow, v); }
  void SetArrowSize(int v) { SetField(ArrowSize, std::clamp(v, 2, 10)); }

 protected:
  bool CopyFrom(TPersistent* Source) override;
};

// Three-dimensional text.
class TVc3DCaption : public TVcObject {
 public:
  TVcDisabledStyle DisabledStyle = dsAuto;
  int LightDepth = 1, ShadowDepth = 1;
  TColor LightColor = clBtnHighlight, ShadowColor = clBtnShadow;
  TVcThreeDOrientation Orientation = toTopLeft;
  TVcThreeDStyle Style = tdNone;
  int Tracing = 0;
  void SetStyle(TVcThreeDStyle v) { SetField(Style, v); }
  void SetDepth(int index, int v) { SetField(index == 0 ? LightDepth : ShadowDepth, v & 0xFF); }
  std::string DescribeSettings() const override;

 protected:
  bool CopyFrom(TPersistent* Source) override;
};

// Adds rotation: Angle in degrees 0..359 (360 is stored as 0).
class TVcFxCaption : public TVc3DCaption {
 public:
  int Angle() const { return angle_; }
  void SetAngle(int v);
  int PosX = 0, PosY = 0;
  // Sets the text origin without a notification.
  void SetTextOrigin(int x, int y);
  std::string DescribeSettings() const override;

 protected:
  bool CopyFrom(TPersistent* Source) override;

 private:
  int angle_ = 0;
};

// A colour ramp of two colours, or through a list of colours.
class TVcGradient : public TVcObject {
 public:
  TVcGradient();
  TColor Color() const { return color_; }
  int ColorCount() const { return colorCount_; }
  TVcGradientStyle Style() const { return style_; }
  TColor EndColor() const { return endColor_; }
  bool TwoColors() const { return twoColors_; }
  bool PaletteRealize() const { return paletteRealize_; }
  void SetColor(TColor v);
  void SetColorCount(int v) { SetField(colorCount_, std::clamp(v, 2, 236)); }
  void SetStyle(TVcGradientStyle v) { SetField(style_, v); }
  void SetEndColor(TColor v) { SetField(endColor_, v); }
  void SetTwoColors(bool v) { SetField(twoColors_, v); }
  void SetPaletteRealize(bool v) { SetField(paletteRealize_, v); }
  // The listed colours of the multi-colour mode.
  const TVcColorList& ColorList() const { return colorList_; }
  void SetColorList(const TVcColorList& v);
  // The ramp built from the settings.
  const TVcColorList& Ramp() const { return ramp_; }
  // With PaletteRealize, the palette of the ramp (else null).
  const TVcLogPalette* Palette() const { return palette_.get(); }
  void NotifyChange() override;
  std::string DescribeSettings() const override;
  // Fills the rectangle with the ramp.
  void Fill(TCanvas& canvas, const TRect& rect, unsigned flags = 0) const;

 protected:
  bool CopyFrom(TPersistent* Source) override;

 private:
  void BuildRamp();
  TColor color_ = 0xFF0000;
  int colorCount_ = 16;
  TVcGradientStyle style_ = gstVertical;
  TColor endColor_ = 0;
  bool paletteRealize_ = false;
  bool twoColors_ = true;
  TVcColorList colorList_, ramp_;
  std::shared_ptr<const TVcLogPalette> palette_;
};

// Flags of DrawCaptionText.
constexpr unsigned dcEnabled = 0x2;
constexpr unsigned dcSunkenDisabled = 0x4;
constexpr unsigned dcClip = 0x8;

// The size the caption needs: `rect` gets Right and Bottom for the text
// (measured with the canvas font and DrawText's calculate mode), the
// style's depth and (margin + 1) * 2. An empty text is measured as " ".
// A turned caption (TVcFxCaption with an angle) measures the bounding box
// of its turned line and gets the text origin (PosX, PosY) that centres
// the line in it; an unturned one has its origin reset to (0, 0).
void MeasureCaption(TCanvas& canvas, const std::string& text, TVc3DCaption* caption, TRect& rect,
                    int margin, bool wordWrap, bool prefix);
// Draws the text into `rect` with the DrawText format, in the passes of
// the caption's 3D style (one pass without a caption object). A turned
// caption draws one line from (Left + PosX, Top + PosY) with the font
// turned by its angle; tdOutline strokes the letters' outline
// ShadowDepth pixels wide (single line, placed as the format places it).
void DrawCaptionText(TCanvas& canvas, const std::string& text, const TVc3DCaption* caption,
                     unsigned flags, unsigned format, const TRect& rect);

// Flags of DrawGlyphAndText (with dcEnabled and dcSunkenDisabled passed on
// to DrawCaptionText).
constexpr unsigned gtTopLeft = 0x20;      // place the block at the top left
constexpr unsigned gtFocusText = 0x40;    // focus rectangle: the text's
constexpr unsigned gtFocusGlyph = 0x80;   // the glyph's
constexpr unsigned gtFocusBoth = 0x100;   // both
constexpr unsigned gtMeasureOnly = 0x200;  // lay out, draw nothing
constexpr unsigned gtGlyphRoom = 0x400;   // reserve the glyph rect without a glyph
constexpr unsigned gtLimitText = 0x800;   // keep the text rectangle inside the area

// Where DrawGlyphAndText put the text and the glyph.
struct TVcGlyphTextRects {
  TRect Text, Glyph, Both;
};

// Lays a caption and a glyph (`glyphRect` of `glyph`, drawn through `mask`
// when given, else without its `transparentColor`) out in `area` by the
// layout (null: the layout's defaults), with the drop-down arrow of a
// TVcButtonLayout, and draws them unless gtMeasureOnly. Returns the focus
// rectangle the flags ask for (else the area less one pixel).
TRect DrawGlyphAndText(TCanvas& canvas, const std::string& text, TVc3DCaption* caption,
                       TVcGlyphTextRects& rects, unsigned format, unsigned flags, int margin,
                       bool wordWrap, const TVcGlyphTextLayout* layout, TColor transparentColor,
                       const TBitmap* glyph, const TRect& glyphRect, const TBitmap* mask,
                       const TRect& area);
