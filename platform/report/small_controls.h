#pragma once
// Small drawn controls of the report engine's own windows (the preview
// window and the progress windows): a push button, a line of text and a
// progress bar. They stand in until the platform's standard controls
// exist; the windows make them in one place each, so they can be swapped.

#include <string>

#include "platform/gui/graphic_control.h"

// A push button: a raised face with its caption, sunken while pressed;
// OnClick when released over it.
class TRpButton : public TGraphicControl {
 public:
  explicit TRpButton(TComponent* AOwner);

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  bool pressed_ = false;
};

// One line of text on the parent's background, left-aligned and
// vertically centred.
class TRpStaticText : public TGraphicControl {
 public:
  explicit TRpStaticText(TComponent* AOwner);

 protected:
  void Paint() override;
};

// A sunken bar filled in proportion to Position between Min and Max.
class TRpProgressBar : public TGraphicControl {
 public:
  explicit TRpProgressBar(TComponent* AOwner);
  int Min() const { return min_; }
  int Max() const { return max_; }
  int Position() const { return position_; }
  int Step() const { return step_; }
  void SetMin(int Value);
  void SetMax(int Value);
  // Kept between Min and Max.
  void SetPosition(int Value);
  void SetStep(int Value) { step_ = Value; }
  void StepIt() { SetPosition(position_ + step_); }

 protected:
  void Paint() override;

 private:
  int min_ = 0, max_ = 100, position_ = 0, step_ = 10;
};
