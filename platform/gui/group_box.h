#pragma once
// `TCustomGroupBox`: an etched frame with a caption at its top left that
// holds other controls; aligned children fill the inside of the frame.
// The caption's accelerator moves the focus into the box. `TGroupBox`
// publishes it.

#include "platform/gui/custom_control.h"

class TCustomGroupBox : public TCustomControl {
 public:
  explicit TCustomGroupBox(TComponent* AOwner);

 protected:
  void AdjustClientRect(TRect& Rect) const override;
  void WndProc(TMessage& Message) override;
  void Paint() override;
  // The height of the caption's line (the font's cell).
  int CaptionHeight() const;
};

class TGroupBox : public TCustomGroupBox {
 public:
  using TCustomGroupBox::TCustomGroupBox;
};
