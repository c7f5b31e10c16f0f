#pragma once
// `TGraphicControl`: a control without a window. It paints on its parent's
// canvas (moved to the control's position and clipped to it) when the parent
// paints, and gets its mouse messages from the parent.

#include "platform/gui/control.h"

class TGraphicControl : public TControl {
 public:
  explicit TGraphicControl(TComponent* AOwner);

  // The canvas being painted on; null outside Paint.
  TCanvas* Canvas() const { return canvas_; }

  void WndProc(TMessage& Message) override;

 protected:
  virtual void Paint() {}

 private:
  TCanvas* canvas_ = nullptr;
};
