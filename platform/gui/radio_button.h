#pragma once
// `TRadioButton`: one of a set of choices. Checking it (click, Space,
// accelerator, or the arrow keys moving the focus onto it) unchecks the
// other radio buttons of the same parent; becoming checked raises OnClick
// (not while the form is being read), a click on a checked one does
// nothing. Only the checked one of a set is a tab stop, so Tab enters the
// set at its choice and the arrows move within it.

#include "platform/gui/button_control.h"

class TRadioButton : public TButtonControl {
 public:
  explicit TRadioButton(TComponent* AOwner);

  bool Checked() const { return checked_; }
  void SetChecked(bool Value);
  // taRightJustify: the caption right of the circle.
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment Value);

 protected:
  void Click() override;
  void WndProc(TMessage& Message) override;
  void Paint() override;
  void DrawMark(TCanvas& Canvas, const TRect& Box) override;

 private:
  bool checked_ = false;
  TAlignment alignment_ = taRightJustify;
};
