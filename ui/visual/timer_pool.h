#pragma once
// `TVcTimerPool`: many timers served by one window timer. The pool ticks
// every MinInterval milliseconds (a timer of its own hidden window); each
// item fires on the ticks whose count is a multiple of its interval in
// ticks, so every interval is a multiple of MinInterval. An item may fire a
// given number of times (CallCount) and then switches itself off. The
// window timer runs only while some item is enabled.
//
// Items are kept in the order they were added and fire in that order. A
// handler may add, remove or switch items; an item removed during a tick
// does not fire afterwards. An exception from a handler goes to the
// application's exception handler and the pool keeps ticking.
//
// User-interface thread only: ticks arrive through the thread's message
// loop.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gui/messages.h"
#include "ui/visual/vc_component.h"

class TVcTimerPool;

// Pool-wide event of items without their own callback.
using TVcTimerPoolEvent = std::function<void(TObject* Sender, std::uint16_t Ident, int Counter)>;

class TVcTimerItem : public TObject {
 public:
  TVcTimerItem(TVcTimerPool* Pool, std::uint16_t Ident);

  std::uint16_t Ident() const { return ident_; }
  // -1: without limit. An item that reached its count stays off.
  int CallCount() const { return callCount_; }
  void SetCallCount(int Value) { callCount_ = Value; }
  // Times fired since it was (re)started.
  int Counter() const { return counter_; }
  bool Enabled() const { return enabled_; }
  // Switching on is refused when CallCount is 0; any change restarts the
  // count.
  void SetEnabled(bool Value);
  std::uint16_t Interval() const { return interval_; }
  // Refused unless a multiple of the pool's MinInterval; 0 means
  // MinInterval. Restarts the count.
  void SetInterval(std::uint16_t Value);
  int Ticks() const { return ticks_; }

  TNotifyEvent Callback;
  std::intptr_t CallbackData = 0;

 private:
  friend class TVcTimerPool;
  // Counts the firing, switches off at CallCount and calls the item's
  // callback (or the pool's OnTimer).
  void Fire();

  TVcTimerPool* pool_;
  std::uint64_t serial_;  // tells an item from a later one at the same address
  std::uint16_t ident_;
  int callCount_ = -1;
  int counter_ = 0;
  bool enabled_ = true;
  std::uint16_t interval_ = 1000;
  int ticks_ = 1;
};

class TVcTimerPool : public TVcCustomComponent {
 public:
  // A pool placed on a form ticks every 1000 ms unless its description
  // says otherwise; the application's pool is made with 50.
  explicit TVcTimerPool(TComponent* AOwner, std::uint16_t MinInterval = 1000);
  ~TVcTimerPool() override;

  // Adds an item and starts the pool; returns its index. Raises Exception
  // "List index out of bounds (%d)" for an ident in use and "Interval not
  // compatible with MinInterval property!" for an interval that is not a
  // positive multiple of MinInterval; EOutOfResources "Not enough timers
  // available" when the window timer cannot be made.
  int AddItem(std::uint16_t Ident, std::uint16_t Interval, TNotifyEvent Callback,
              std::intptr_t CallbackData = 0);
  // Removes the item of that ident (nothing when there is none); the pool
  // stops with its last item.
  void RemoveItem(std::uint16_t Ident);
  void ClearTimers();
  TVcTimerItem* FindItem(std::uint16_t Ident) const;
  int ItemCount() const { return static_cast<int>(items_.size()); }
  TVcTimerItem* Items(int Index) const { return items_.at(static_cast<std::size_t>(Index)).get(); }
  int ActiveTimerCount() const;
  // Whether the window timer runs.
  bool Active() const { return active_; }

  std::uint16_t MinInterval() const { return minInterval_; }
  // Takes effect only while the pool is being loaded (or designed).
  void SetMinInterval(std::uint16_t Value);
  TVcTimerPoolEvent OnTimer;

  // Starts the window timer when On and some item is enabled; stops it
  // otherwise.
  void UpdateActive(bool On);
  // One tick, as the window timer gives it.
  void Tick();

 private:
  friend class TVcTimerItem;
  LRESULT WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);

  std::vector<std::unique_ptr<TVcTimerItem>> items_;
  HWND window_ = 0;
  bool active_ = false;
  std::int32_t pCounter_ = 0;
  bool busy_ = false;
  bool updating_ = false;
  std::uint16_t minInterval_ = 1000;
};
