#pragma once
// `TProgressBar`: how far a long piece of work has come: Position between
// Min and Max, shown as a row of blocks (or one smooth bar) in a sunken
// frame, horizontally or vertically. Drawn in DrawBar.

#include "platform/gui/custom_control.h"

enum TProgressBarOrientation { pbHorizontal, pbVertical };

class TProgressBar : public TCustomControl {
 public:
  explicit TProgressBar(TComponent* AOwner);

  int Min() const { return min_; }
  void SetMin(int Value);
  int Max() const { return max_; }
  void SetMax(int Value);
  // Kept between Min and Max.
  int Position() const { return position_; }
  void SetPosition(int Value);
  int Step() const { return step_; }
  void SetStep(int Value) { step_ = Value; }
  void StepIt() { SetPosition(position_ + step_); }
  void StepBy(int Delta) { SetPosition(position_ + Delta); }
  TProgressBarOrientation Orientation() const { return orientation_; }
  void SetOrientation(TProgressBarOrientation Value);
  bool Smooth() const { return smooth_; }
  void SetSmooth(bool Value);

 protected:
  void Paint() override;
  virtual void DrawBar(TCanvas& Canvas, TRect Inside, int Filled);

 private:
  int min_ = 0, max_ = 100, position_ = 0, step_ = 10;
  TProgressBarOrientation orientation_ = pbHorizontal;
  bool smooth_ = false;
};
