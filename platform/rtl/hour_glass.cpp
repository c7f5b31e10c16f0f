#include "platform/rtl/hour_glass.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace {

// The depth moves without the guard while it stays above 0 or while no
// service is installed: a statement's fetch brackets every row, and a
// nested or service-less bracket has nothing to save or show. The guard
// is taken when a bracket may reach the screen (the outermost one with a
// service) and when the service changes.
struct THourGlassState {
  std::mutex Guard;
  TScreenCursorService Service;
  std::atomic<bool> Installed{false};
  std::atomic<int> Depth{0};
  TScreenCursorKind SavedCursor = sckDefault;

  bool HasService() const { return Service.GetCursor && Service.SetCursor; }
};

THourGlassState& State() {
  static THourGlassState* state = new THourGlassState;  // lives until the process ends
  return *state;
}

// Moves the depth by one upwards when it is above 0 already (or always,
// `always`); true when it moved.
bool RaiseDepth(std::atomic<int>& depth, bool always) {
  int d = depth.load(std::memory_order_relaxed);
  while (always || d > 0)
    if (depth.compare_exchange_weak(d, d + 1, std::memory_order_acq_rel)) return true;
  return false;
}

// Moves the depth by one downwards when it stays above 0 (or, `always`,
// when it is above 0 at all); true when it moved.
bool LowerDepth(std::atomic<int>& depth, bool always) {
  int d = depth.load(std::memory_order_relaxed);
  while (d > (always ? 0 : 1))
    if (depth.compare_exchange_weak(d, d - 1, std::memory_order_acq_rel)) return true;
  return false;
}

}  // namespace

void SetScreenCursorService(TScreenCursorService Service) {
  THourGlassState& s = State();
  std::lock_guard lock(s.Guard);
  s.Service = std::move(Service);
  s.Installed.store(s.HasService(), std::memory_order_release);
}

void BeginSqlHourGlass() {
  THourGlassState& s = State();
  if (!s.Installed.load(std::memory_order_acquire)) {
    RaiseDepth(s.Depth, true);
    return;
  }
  if (RaiseDepth(s.Depth, false)) return;
  std::lock_guard lock(s.Guard);
  if (s.Depth.fetch_add(1, std::memory_order_acq_rel) == 0 && s.HasService()) {
    s.SavedCursor = s.Service.GetCursor();
    if (s.SavedCursor != sckOther) s.Service.SetCursor(sckSQLWait);
  }
}

void EndSqlHourGlass() {
  THourGlassState& s = State();
  if (!s.Installed.load(std::memory_order_acquire)) {
    LowerDepth(s.Depth, true);
    return;
  }
  if (LowerDepth(s.Depth, false)) return;
  std::lock_guard lock(s.Guard);
  LowerDepth(s.Depth, true);
  if (s.Depth.load(std::memory_order_acquire) == 0 && s.SavedCursor != sckOther && s.HasService())
    s.Service.SetCursor(s.SavedCursor);
}

int SqlHourGlassDepth() { return State().Depth.load(std::memory_order_acquire); }
