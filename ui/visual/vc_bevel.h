#pragma once
// `TVcBevel`: the frame of a control — an outer and an inner bevel with a
// band between them, a standard border style, a platform edge on chosen
// sides, or the window border — and how many pixels it takes.

#include <string>

#include "ui/visual/vc_draw.h"
#include "ui/visual/vc_object.h"

enum TVcBevelMode { bmCustom, bmStandard, bmEdge, bmWindows };
enum TVcEdgeStyle {
  etRaisedInner, etRaisedOuter, etSunkenInner, etSunkenOuter, etBump, etEtched, etRaised, etSunken
};
// Frame sides, as bits.
constexpr unsigned fsBottom = 1, fsLeft = 2, fsRight = 4, fsTop = 8;
constexpr unsigned fsAll = fsBottom | fsLeft | fsRight | fsTop;

class TVcBevel : public TVcObject {
 public:
  TVcBevel() = default;

  TVcBevelStyle StyleInner() const { return styleInner_; }
  TVcBevelStyle StyleOuter() const { return styleOuter_; }
  // Shadow is always both styles or neither.
  void SetStyleInner(TVcBevelStyle v) { SetStyle(styleInner_, styleOuter_, v); }
  void SetStyleOuter(TVcBevelStyle v) { SetStyle(styleOuter_, styleInner_, v); }
  int WidthInner() const { return widthInner_; }
  int WidthOuter() const { return widthOuter_; }
  void SetWidthInner(int v) { SetField(widthInner_, std::clamp(v, 0, 50)); }
  void SetWidthOuter(int v) { SetField(widthOuter_, std::clamp(v, 0, 50)); }
  int BorderWidth() const { return borderWidth_; }
  int BorderInnerWidth() const { return borderInnerWidth_; }
  void SetBorderWidth(int v) { SetField(borderWidth_, std::clamp(v, 0, 255)); }
  void SetBorderInnerWidth(int v) { SetField(borderInnerWidth_, std::clamp(v, 0, 255)); }
  unsigned BorderSides() const { return borderSides_; }
  void SetBorderSides(unsigned v) { SetField(borderSides_, v & fsAll); }
  TVcEdgeStyle EdgeStyle() const { return edgeStyle_; }
  void SetEdgeStyle(TVcEdgeStyle v) { SetField(edgeStyle_, v); }
  TVcBevelMode Mode() const { return mode_; }
  void SetMode(TVcBevelMode v) { SetField(mode_, v); }
  TVcBorderStyle StandardStyle() const { return standardStyle_; }
  // Notifies only in bmStandard, where it matters.
  void SetStandardStyle(TVcBorderStyle v);
  TColor BorderColor() const { return colors_[0]; }
  TColor LightColor() const { return colors_[1]; }
  TColor ShadowColor() const { return colors_[2]; }
  // Index 0 BorderColor, 1 LightColor, 2 ShadowColor; another index only
  // notifies.
  void SetColorByIndex(int index, TColor value);

  bool WindowsBorderSupported = false;
  int ExtentLeftTop() const { return extentLeftTop_; }
  int ExtentRightBottom() const { return extentRightBottom_; }

  void NotifyChange() override;
  std::string DescribeSettings() const override;
  // Paints the frame into `rect` and returns what is left inside it.
  TRect PaintBevel(TCanvas& canvas, const TRect& rect, bool transparent) const;

 protected:
  bool CopyFrom(TPersistent* Source) override;

 private:
  void SetStyle(TVcBevelStyle& field, TVcBevelStyle& other, TVcBevelStyle value);
  void ComputeExtents();
  void Band(TCanvas& canvas, TRect& r, int n, bool transparent) const;

  TVcBevelStyle styleInner_ = bvNone, styleOuter_ = bvNone;
  int widthInner_ = 1, widthOuter_ = 1, borderWidth_ = 0, borderInnerWidth_ = 0;
  unsigned borderSides_ = fsAll;
  TVcEdgeStyle edgeStyle_ = etEtched;
  TVcBevelMode mode_ = bmCustom;
  TVcBorderStyle standardStyle_ = lsSingleLowered;
  TColor colors_[3] = {clBtnFace, clBtnHighlight, clBtnShadow};
  int extentLeftTop_ = 0, extentRightBottom_ = 0;
};
