#pragma once
// `TCustomCheckBox`: a box that is checked, unchecked or (with AllowGrayed)
// grayed, beside its caption. A click (mouse, Space, accelerator) moves to
// the next state; every change of the state, also by code, raises OnClick
// (not while the form is being read). `TCheckBox` publishes it.

#include "platform/gui/button_control.h"

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
// Where the caption is: right of the box (taRightJustify) or left of it.
enum TLeftRight { lrLeftJustify, lrRightJustify };

class TCustomCheckBox : public TButtonControl {
 public:
  explicit TCustomCheckBox(TComponent* AOwner);

  TCheckBoxState State() const { return state_; }
  void SetState(TCheckBoxState Value);
  bool Checked() const { return state_ == cbChecked; }
  void SetChecked(bool Value) { SetState(Value ? cbChecked : cbUnchecked); }
  bool AllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool Value) { allowGrayed_ = Value; }
  // taRightJustify: the caption right of the box (the usual place).
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment Value);

 protected:
  void Click() override;
  // The next state: unchecked, checked, grayed (when allowed), unchecked.
  virtual void Toggle();
  void Paint() override;
  void DrawMark(TCanvas& Canvas, const TRect& Box) override;

 private:
  TCheckBoxState state_ = cbUnchecked;
  bool allowGrayed_ = false;
  TAlignment alignment_ = taRightJustify;
};

class TCheckBox : public TCustomCheckBox {
 public:
  using TCustomCheckBox::TCustomCheckBox;
};
