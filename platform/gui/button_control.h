#pragma once
// `TButtonControl`: what push buttons, check boxes and radio buttons share:
// a caption with an accelerator, a pressed state while the left button or
// Space is held (Space's release clicks), the focus taken on a press, the
// accelerator character (CM_DIALOGCHAR), and the dialog code of a button.
// Descendants draw in Paint and react in Click.

#include "platform/gui/custom_control.h"

class TButtonControl : public TCustomControl {
 public:
  explicit TButtonControl(TComponent* AOwner);

  // Whether the button is held down now (mouse or Space).
  bool Pressed() const { return pressed_; }

 protected:
  void WndProc(TMessage& Message) override;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void KeyUp(std::uint16_t& Key, TShiftState Shift) override;
  // An accelerator of the caption was typed: the base focuses the control
  // (when it can) and clicks it.
  virtual void AcceleratorClick();
  // WM_GETDLGCODE's answer.
  virtual LRESULT DialogCode() const { return DLGC_BUTTON; }
  void SetPressed(bool Value);
  // Check boxes and radio buttons: the mark (13 by 13 pixels, drawn by
  // DrawMark) on the left or right, the caption beside it, and the focus
  // rectangle around the caption.
  void DrawMarkAndCaption(TCanvas& Canvas, bool MarkLeft);
  virtual void DrawMark(TCanvas&, const TRect&) {}

 private:
  bool pressed_ = false;
  bool tracking_ = false;  // the left button went down on the control
  bool spaceDown_ = false;
};
