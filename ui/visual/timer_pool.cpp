/*
 * Drives many timer items from one WM_TIMER of a hidden window. WndProc passes each message to
 * Tick, which fires the enabled items whose tick count divides the pool's running count; Fire then
 * does the counting and calls the handler. Adding an item restarts the window timer through
 * UpdateActive, and removing the last one stops it. The flags busy_ and updating_ keep a tick from
 * running inside another tick or a removal.
 */
#include "ui/visual/timer_pool.h"

#include <algorithm>
#include <climits>

#include "platform/gui/application.h"
#include "platform/gui/window_system.h"
#include "platform/rtl/format.h"
#include "ui/visual/vc_classes.h"

namespace {
constexpr UINT kPoolTimerId = 1;
std::uint64_t g_nextSerial = 1;
}  // namespace

// The starting ticks_ match the default interval of 1000: 20 for a pool of 50 ms. AddItem relies
// on this, since SetInterval(1000) returns early on an unchanged value.
TVcTimerItem::TVcTimerItem(TVcTimerPool* Pool, std::uint16_t Ident)
    : pool_(Pool),
      serial_(g_nextSerial++),
      ident_(Ident),
      ticks_(std::max(1, 1000 / Pool->MinInterval())) {}

void TVcTimerItem::SetEnabled(bool Value) {
  if (Value == enabled_) return;
  if (Value && callCount_ == 0) return;
  enabled_ = Value;
  counter_ = 0;
}

void TVcTimerItem::SetInterval(std::uint16_t Value) {
  const std::uint16_t min = pool_->MinInterval();
  if (Value == interval_ || Value % min != 0) return;
  // Zero passes the multiple test above and becomes one tick. With a minimum of 50, a value of 200
  // gives 4 ticks.
  if (Value == 0) Value = min;
  interval_ = Value;
  ticks_ = Value / min;
  counter_ = 0;
}

void TVcTimerItem::Fire() {
  if (!enabled_) return;
  counter_ = counter_ == INT_MAX ? 0 : counter_ + 1;
  // The handler hears the count of this firing, also on the last one,
  // whose switching off restarts the count.
  const int count = counter_;
  // Switched off before the handler runs, so a handler can switch the item on again. The count is
  // never negative, so a CallCount of -1 never matches.
  if (count == callCount_) SetEnabled(false);
  if (Callback)
    Callback(pool_);
  else if (pool_->OnTimer)
    pool_->OnTimer(pool_, ident_, count);
}

TVcTimerPool::TVcTimerPool(TComponent* AOwner, std::uint16_t MinInterval)
    : TVcCustomComponent(AOwner), minInterval_(MinInterval ? MinInterval : 1000) {
  RegisterVcClasses();
}

TVcTimerPool::~TVcTimerPool() {
  ClearTimers();
  if (window_) DeallocateHWnd(window_);
}

TVcTimerItem* TVcTimerPool::FindItem(std::uint16_t Ident) const {
  for (const auto& item : items_)
    if (item->ident_ == Ident) return item.get();
  return nullptr;
}

int TVcTimerPool::AddItem(std::uint16_t Ident, std::uint16_t Interval, TNotifyEvent Callback,
                          std::intptr_t CallbackData) {
  if (!items_.empty() && FindItem(Ident))
    throw Exception(Format("List index out of bounds (%d)", {static_cast<int>(Ident)}));
  // The second test catches 0, which is a multiple of everything. Both checks come before the
  // insertion, so a refusal leaves the pool as it was.
  if (Interval % minInterval_ != 0 || Interval < minInterval_)
    throw Exception("Interval not compatible with MinInterval property!");
  auto item = std::make_unique<TVcTimerItem>(this, Ident);
  TVcTimerItem* p = item.get();
  items_.push_back(std::move(item));
  p->SetInterval(Interval);
  p->Callback = std::move(Callback);
  p->CallbackData = CallbackData;
  try {
    UpdateActive(true);
  } catch (...) {
    // The new item is still the last one, so this takes back just the failed addition.
    items_.pop_back();
    throw;
  }
  return static_cast<int>(items_.size()) - 1;
}

void TVcTimerPool::RemoveItem(std::uint16_t Ident) {
  // The old value is restored at the end, so a removal nested in another does not let ticks
  // through early.
  const bool was = updating_;
  updating_ = true;
  auto it = std::find_if(items_.begin(), items_.end(),
                         [&](const auto& item) { return item->ident_ == Ident; });
  if (it != items_.end()) {
    (*it)->SetEnabled(false);
    (*it)->Callback = nullptr;
    items_.erase(it);
    if (items_.empty()) UpdateActive(false);
  }
  updating_ = was;
}

void TVcTimerPool::ClearTimers() {
  UpdateActive(false);
  while (!items_.empty()) items_.pop_back();
}

int TVcTimerPool::ActiveTimerCount() const {
  return static_cast<int>(
      std::count_if(items_.begin(), items_.end(), [](const auto& item) { return item->enabled_; }));
}

void TVcTimerPool::SetMinInterval(std::uint16_t Value) {
  if (!ComponentState().Contains(csLoading) && !ComponentState().Contains(csDesigning)) return;
  // Interval checks take remainders by this value, so it must not become 0.
  if (Value == 0) return;
  SetField(minInterval_, Value);
}

void TVcTimerPool::UpdateActive(bool On) {
  if (On && !window_)
    window_ = AllocateHWnd(
        [this](HWND w, UINT m, WPARAM wp, LPARAM lp) { return WndProc(w, m, wp, lp); });
  active_ = false;
  if (window_) KillTimer(window_, kPoolTimerId);
  if (!On || ActiveTimerCount() == 0) return;
  if (!SetTimer(window_, kPoolTimerId, minInterval_))
    throw EOutOfResources("Not enough timers available");
  // Counting from 1 makes an item of 4 ticks fire first on the fourth tick after the start.
  pCounter_ = 1;
  active_ = true;
}

void TVcTimerPool::Tick() {
  if (updating_) return;
  // Handlers may add and remove items: walk the items as they were, and
  // fire only those still in the pool.
  std::vector<std::uint64_t> serials;
  serials.reserve(items_.size());
  for (const auto& item : items_) serials.push_back(item->serial_);
  // Copied because a handler that adds an item resets pCounter_ to 1 in the middle of the walk.
  const std::int32_t tick = pCounter_;
  for (std::uint64_t serial : serials) {
    auto it = std::find_if(items_.begin(), items_.end(),
                           [&](const auto& p) { return p->serial_ == serial; });
    if (it == items_.end()) continue;
    TVcTimerItem* item = it->get();
    if (item->enabled_ && tick % item->ticks_ == 0) item->Fire();
  }
  pCounter_ = pCounter_ == INT32_MAX ? 0 : pCounter_ + 1;
}

LRESULT TVcTimerPool::WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (Msg != WM_TIMER) return DefWindowProc(Wnd, Msg, WParam, LParam);
  // A handler that runs its own message loop can bring WM_TIMER back here; such ticks are dropped
  // and not counted.
  if (busy_) return 0;
  busy_ = true;
  try {
    Tick();
  } catch (...) {
    // Cleared before the exception is handed over, so ticks arriving meanwhile are still served.
    busy_ = false;
    HandleApplicationException(this);
    return 0;
  }
  busy_ = false;
  return 0;
}
