/*
 * A timer runs either on a slot of the application's shared pool or on a hidden window that
 * receives WM_TIMER, and useGlobal_ picks the branch in Start, Stop and the setters. Ticks from
 * both sources end in TimerFired. Pool items are looked up by id on each use instead of being kept
 * as pointers.
 */
#include "ui/visual/vc_timer.h"

#include <algorithm>

#include "platform/gui/application.h"
#include "platform/gui/window_system.h"
#include "ui/visual/timer_pool.h"
#include "ui/visual/vc_application.h"

namespace {
constexpr UINT kPrivateTimerId = 1;
constexpr std::uint16_t kPoolStep = 50;
}  // namespace

TVcTimer::TVcTimer(std::uint16_t Interval, TNotifyEvent OnTimer, bool Enabled, bool UseGlobal)
    : OnTimer(std::move(OnTimer)), useGlobal_(UseGlobal), enabled_(Enabled), interval_(Interval) {
  Start();
}

TVcTimer::~TVcTimer() { Stop(); }

void TVcTimer::Start() {
  Stop();
  if (useGlobal_) {
    // Integer division rounds up to the next step: 120 becomes 150, and 0 stays 0. The cap of
    // 65500 is the largest multiple of 50 that fits 16 bits.
    const unsigned rounded = (interval_ + kPoolStep - 1u) / kPoolStep * kPoolStep;
    const std::uint16_t id = VcApplication()->AllocGlobalTimer(
        static_cast<std::uint16_t>(std::min(rounded, 65500u)), [this](TObject*) { TimerFired(); });
    if (!id) throw EOutOfResources("Not enough timers available");
    timerId_ = id;
    if (TVcTimerItem* item = VcApplication()->FindGlobalTimer(id)) item->SetEnabled(enabled_);
    return;
  }
  window_ = AllocateHWnd([this](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m != WM_TIMER) return DefWindowProc(w, m, wp, lp);
    try {
      TimerFired();
    } catch (...) {
      // An exception must not travel out through the window procedure, so it is reported here.
      HandleApplicationException(this);
    }
    return 0;
  });
  UpdatePrivateTimer();
}

void TVcTimer::Stop() {
  if (useGlobal_) {
    if (!timerId_) return;
    if (TVcTimerItem* item = VcApplication()->FindGlobalTimer(timerId_)) {
      // The callback captures this, so it is disabled and cleared before the slot goes back to the
      // pool.
      item->SetEnabled(false);
      item->Callback = nullptr;
    }
    VcApplication()->ReleaseGlobalTimer(timerId_);
    timerId_ = 0;
    return;
  }
  if (!window_) return;
  KillTimer(window_, kPrivateTimerId);
  DeallocateHWnd(window_);
  window_ = 0;
}

void TVcTimer::UpdatePrivateTimer() {
  // The old timer always goes first, so a disabled timer or an interval of 0 ends up with none
  // running.
  KillTimer(window_, kPrivateTimerId);
  if (enabled_ && interval_ > 0 && !SetTimer(window_, kPrivateTimerId, interval_))
    throw EOutOfResources("Not enough timers available");
}

void TVcTimer::SetEnabled(bool Value) {
  if (Value == enabled_) return;
  enabled_ = Value;
  if (useGlobal_) {
    if (TVcTimerItem* item = VcApplication()->FindGlobalTimer(timerId_)) item->SetEnabled(Value);
  } else if (window_) {
    UpdatePrivateTimer();
  }
}

void TVcTimer::SetInterval(std::uint16_t Value) {
  if (Value == interval_) return;
  interval_ = Value;
  if (useGlobal_) {
    if (TVcTimerItem* item = VcApplication()->FindGlobalTimer(timerId_)) item->SetInterval(Value);
  } else if (window_) {
    UpdatePrivateTimer();
  }
}

void TVcTimer::TimerFired() {
  if (OnTimer) OnTimer(this);
}
