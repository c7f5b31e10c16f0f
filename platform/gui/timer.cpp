/*
 * Turns an interval and an on/off switch into WM_TIMER messages of a hidden window, whose
 * procedure passes them to OnTimer. The setters and the end of loading share one routine, which
 * stops a running timer and starts a new one if the settings allow it.
 */
#include "platform/gui/timer.h"

#include "platform/gui/application.h"
#include "platform/gui/window_system.h"

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {
  window_ = AllocateHWnd([this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_TIMER) {
      try {
        Timer();
      } catch (...) {
        // Reported here, so that an exception from OnTimer does not leave the window procedure.
        HandleApplicationException(this);
      }
      return 0;
    }
    return DefWindowProc(h, m, w, l);
  });
  UpdateTimer();
}

TTimer::~TTimer() {
  if (running_) KillTimer(window_, 1);
  DeallocateHWnd(window_);
}

void TTimer::SetEnabled(bool Value) {
  if (enabled_ == Value) return;
  enabled_ = Value;
  UpdateTimer();
}

void TTimer::SetInterval(unsigned Value) {
  if (interval_ == Value) return;
  interval_ = Value;
  UpdateTimer();
}

void TTimer::Loaded() {
  TComponent::Loaded();
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  if (running_) KillTimer(window_, 1);
  running_ = false;
  // While the component is being read no timer starts; Loaded comes back here afterwards.
  if (!enabled_ || interval_ == 0 || ComponentState().Contains(csLoading)) return;
  running_ = SetTimer(window_, 1, interval_) != 0;
}

void TTimer::Timer() {
  if (OnTimer) OnTimer(this);
}
