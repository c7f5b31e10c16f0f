#include "net/message_pump.h"

#include <algorithm>

#include "platform/gui/application.h"
#include "platform/gui/window_system.h"

namespace {
// What one pass handles at most: a handler that keeps posting cannot hold
// the caller for ever.
constexpr int kMaxMessagesPerPass = 100000;
}  // namespace

bool HasApplicationLoop() {
  return Application && GetWindowThreadId(Application->Handle()) == GetCurrentThreadId();
}

void PumpMessages() {
  if (HasApplicationLoop()) Application->ProcessMessages();
}

bool PumpThreadMessages() {
  MSG msg;
  for (int i = 0; i < kMaxMessagesPerPass && PeekMessage(msg, PM_REMOVE); ++i) {
    if (msg.message == WM_QUIT) {
      // Put back, so that the loop that owns the thread still ends.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
  }
  return true;
}

bool ApplicationTerminating() { return Application && Application->Terminated(); }

uint32_t DeadlineIn(int seconds) {
  return GetTickCount() + static_cast<uint32_t>(std::clamp(seconds, 0, kMaxLimitSeconds)) * 1000u;
}
