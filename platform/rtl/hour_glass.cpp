#include "platform/rtl/hour_glass.h"

#include <mutex>
#include <utility>

namespace {

struct THourGlassState {
  std::mutex Guard;
  TScreenCursorService Service;
  int Depth = 0;
  TScreenCursorKind SavedCursor = sckDefault;

  bool HasService() const { return Service.GetCursor && Service.SetCursor; }
};

THourGlassState& State() {
  static THourGlassState* state = new THourGlassState;  // lives until the process ends
  return *state;
}

}  // namespace

void SetScreenCursorService(TScreenCursorService Service) {
  THourGlassState& s = State();
  std::lock_guard lock(s.Guard);
  s.Service = std::move(Service);
}

void BeginSqlHourGlass() {
  THourGlassState& s = State();
  std::lock_guard lock(s.Guard);
  if (s.Depth == 0 && s.HasService()) {
    s.SavedCursor = s.Service.GetCursor();
    if (s.SavedCursor != sckOther) s.Service.SetCursor(sckSQLWait);
  }
  ++s.Depth;
}

void EndSqlHourGlass() {
  THourGlassState& s = State();
  std::lock_guard lock(s.Guard);
  if (s.Depth > 0) --s.Depth;
  if (s.Depth == 0 && s.SavedCursor != sckOther && s.HasService())
    s.Service.SetCursor(s.SavedCursor);
}

int SqlHourGlassDepth() {
  THourGlassState& s = State();
  std::lock_guard lock(s.Guard);
  return s.Depth;
}
