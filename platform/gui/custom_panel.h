#pragma once
// `TCustomPanel`: a control that holds other controls, with an outer and an
// inner bevel, a border between them, a background colour and a caption.
// Aligned children share the area inside the bevels and the border.
// `TPanel` publishes it.

#include "platform/gui/custom_control.h"

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

class TCustomPanel : public TCustomControl {
 public:
  explicit TCustomPanel(TComponent* AOwner);

  TBevelCut BevelInner() const { return bevelInner_; }
  void SetBevelInner(TBevelCut Value);
  TBevelCut BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TBevelCut Value);
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int Value);
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int Value);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment Value);

 protected:
  void AdjustClientRect(TRect& Rect) const override;
  void Paint() override;

 private:
  void BordersChanged();
  TBevelCut bevelInner_ = bvNone;
  TBevelCut bevelOuter_ = bvRaised;
  int bevelWidth_ = 1;
  int borderWidth_ = 0;
  TAlignment alignment_ = taCenter;
};

class TPanel : public TCustomPanel {
 public:
  using TCustomPanel::TCustomPanel;
};

// Draws a frame of `Width` lines inside `Rect`: the top and left sides in
// `TopColor`, the bottom and right ones in `BottomColor`; `Rect` shrinks by
// the frame.
void Frame3D(TCanvas& Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, int Width);
