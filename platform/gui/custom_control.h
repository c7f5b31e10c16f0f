#pragma once
// `TCustomControl`: a windowed control that draws itself in Paint on its
// Canvas.

#include "platform/gui/win_control.h"

class TCustomControl : public TWinControl {
 public:
  explicit TCustomControl(TComponent* AOwner);
  ~TCustomControl() override;

  // The canvas being painted on during Paint; outside painting, a canvas on
  // the control's window.
  TCanvas* Canvas();

 protected:
  virtual void Paint() {}
  void PaintWindow(TCanvas& Canvas) override;
  void DestroyWnd() override;

 private:
  void ReleaseOwnCanvas();
  TCanvas* paintCanvas_ = nullptr;
  HDC ownDC_ = nullptr;
};
