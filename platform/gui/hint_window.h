#pragma once
// `THintWindow`: the small window that shows a hint text at a screen
// place: the hint colours, a thin frame, the text with a margin. It never
// takes the focus, and the mouse passes through it to what lies below. CalcHintRect gives the size a text needs (wrapped at
// MaxWidth); ActivateHint shows the text in a rectangle of the screen.
//
// Thread rule: user-interface thread only.

#include <string>

#include "platform/gui/custom_control.h"

class THintWindow : public TCustomControl {
 public:
  // `Control`: the control the hints are for (its form owns the window on
  // the screen).
  THintWindow(TComponent* AOwner, TWinControl* Control);

  // The rectangle (at 0, 0) the text needs, at most MaxWidth wide.
  TRect CalcHintRect(int MaxWidth, const std::string& Text);
  // Shows the text in the screen rectangle.
  void ActivateHint(const TRect& Rect, const std::string& Text);
  void ReleaseHint();
  bool Active() const { return HandleAllocated() && Visible(); }

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;

 private:
  static void KeepActivation(HWND Active, HWND Focus);
  TWinControl* control_;
};
