#pragma once
// `TVcTimer`: the timer controls use (blinking labels, auto-repeating
// buttons). With UseGlobal it takes a slot of the application's timer pool,
// its interval rounded up to the pool's 50 ms steps; without, it has a
// window timer of its own. OnTimer gets the TVcTimer as sender.
//
// User-interface thread only.

#include <cstdint>

#include "platform/gui/messages.h"
#include "platform/rtl/classes.h"

class TVcTimer : public TObject {
 public:
  // Starts the timer. With UseGlobal an interval that rounds to 0 raises
  // "Interval not compatible with MinInterval property!", and no free slot
  // raises EOutOfResources "Not enough timers available".
  TVcTimer(std::uint16_t Interval, TNotifyEvent OnTimer, bool Enabled, bool UseGlobal);
  ~TVcTimer() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool Value);
  std::uint16_t Interval() const { return interval_; }
  // A pool timer takes a new interval only when it is a multiple of the
  // pool's step.
  void SetInterval(std::uint16_t Value);
  bool UseGlobal() const { return useGlobal_; }
  // The pool timer's id (0 for none).
  std::uint16_t TimerID() const { return timerId_; }

  TNotifyEvent OnTimer;

 private:
  void Start();
  void Stop();
  void TimerFired();
  void UpdatePrivateTimer();

  std::uint16_t timerId_ = 0;
  bool useGlobal_;
  bool enabled_;
  std::uint16_t interval_;
  HWND window_ = 0;  // the private timer's window
};
