#pragma once
// `TCustomControl`: a windowed control that draws itself in Paint on its
// Canvas.

#include <memory>

#include "platform/gui/device_context.h"
#include "platform/gui/win_control.h"

class TCustomControl : public TWinControl {
 public:
  explicit TCustomControl(TComponent* AOwner);
  ~TCustomControl() override;

  // The canvas being painted on during Paint; outside painting, a canvas on
  // the control's window where it is now: what is drawn on it is shown
  // when the loop takes its next message (the canvas keeps its pen, brush
  // and font; call Canvas() again after the loop ran).
  TCanvas* Canvas();

 protected:
  virtual void Paint() {}
  void PaintWindow(TCanvas& Canvas) override;
  void DestroyWnd() override;

 private:
  TCanvas* paintCanvas_ = nullptr;
  std::unique_ptr<TDeviceContext> canvasDC_;  // outside painting
};
