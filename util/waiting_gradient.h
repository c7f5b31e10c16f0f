#pragma once
// `TWaitingGradient`: a thin band of colour (a gradient from StartColor to
// EndColor) sliding back and forth to say the program is busy, and
// `TImageDrawThread`, the worker that paces it.
//
// The worker only waits: every Interval milliseconds it hands one step to
// the user-interface thread and waits until that thread has run it, so all
// moving and painting happens on the user-interface thread and the band
// stands still while that thread handles no messages. The worker is paused
// with a flag and a condition variable (never suspended where it happens
// to be) and ended by a signal and a join; a step handed over and not yet
// run when the control goes does nothing. A paused worker uses no CPU.
//
// Thread rule: the control's operations on the user-interface thread only.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/gui/bitmap.h"
#include "platform/gui/colors.h"
#include "util/ex_graphic_control.h"

class TImageDrawThread {
 public:
  // `draw` runs on the thread that makes the object (the user-interface
  // thread), once per step. The worker starts paused.
  explicit TImageDrawThread(std::function<void()> draw);
  // Clears the step, signals the worker and joins it.
  ~TImageDrawThread();
  TImageDrawThread(const TImageDrawThread&) = delete;
  TImageDrawThread& operator=(const TImageDrawThread&) = delete;

  void SetPaused(bool Value);
  bool Paused() const;
  unsigned StepDelay() const { return stepDelay_.load(); }
  void SetStepDelay(unsigned Value) { stepDelay_.store(Value); }
  // Steps handed over and run so far (for tests and measurements).
  unsigned long long Steps() const;

 private:
  struct Shared;
  void Execute();
  std::shared_ptr<Shared> shared_;
  std::atomic<unsigned> stepDelay_{50};
  std::thread thread_;
};

class TWaitingGradient : public TExGraphicControl {
 public:
  explicit TWaitingGradient(TComponent* AOwner);
  ~TWaitingGradient() override;

  bool Active() const { return !thread_->Paused(); }
  void SetActive(bool Value);
  unsigned Interval() const { return thread_->StepDelay(); }
  void SetInterval(unsigned Value) { thread_->SetStepDelay(Value); }
  int GradientWidth() const { return gradientWidth_; }
  void SetGradientWidth(int Value);
  TColor StartColor() const { return startColor_; }
  void SetStartColor(TColor Value);
  TColor EndColor() const { return endColor_; }
  void SetEndColor(TColor Value);
  bool AlwaysRestart() const { return alwaysRestart_; }
  void SetAlwaysRestart(bool Value) { alwaysRestart_ = Value; }

  // One step of the band (run by the drawing thread's hand-over).
  void StepBand();
  // The band beyond the left edge again.
  void RestartBand();
  // Draws the band bitmap for the direction.
  void BuildBand();

  // The band's state.
  int Position() const { return position_; }
  bool MovingRight() const { return movingRight_; }
  const TBitmap& Band() const { return band_; }
  TRect TargetRect() const { return target_; }
  // Strips the last BuildBand drew (n + 1, the last beyond the bitmap).
  int StripCount() const { return strips_; }
  const TImageDrawThread& DrawThread() const { return *thread_; }

 protected:
  void Paint() override;
  void Resize() override;
  void Loaded() override;

 private:
  int gradientWidth_ = 50;
  TColor startColor_ = clBtnFace;
  TColor endColor_ = clBlack;
  bool alwaysRestart_ = false;
  TBitmap band_;
  int position_ = -50;
  bool movingRight_ = true;
  TRect source_, target_;
  int strips_ = 0;
  std::unique_ptr<TImageDrawThread> thread_;
};
