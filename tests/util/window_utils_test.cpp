/*
 * Checks centring a window, moving a rectangle onto the screen, and waiting while messages are
 * still handled. The expected positions are worked out for a screen of 1024 by 768, which the
 * first test asserts and the second takes for granted. The delay test uses real timers and the
 * steady clock, so it checks bounds instead of exact values.
 */
#include "util/window_utils.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/gui/application.h"

namespace {

// The caller destroys the window.
HWND PlainWindow(TRect r) {
  return CreateWindowEx(0, "TTest", "", WS_POPUP, r.Left, r.Top, r.Width(), r.Height(), 0,
                        MakeWndProc(DefWindowProc));
}

TEST(WindowUtils, CenterWindowOnTheScreen) {
  ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  ASSERT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
  struct Case {
    TRect before;
    TPoint after;
  };
  // The first case gives (1024 - 300) / 2 = 362 and (768 - 200) / 2 = 284. Where the window
  // exceeds the screen the result would be negative, as in (1024 - 1500) / 2, and 0 is expected.
  const Case cases[] = {
      {Bounds(5, 5, 300, 200), {362, 284}},
      {Bounds(0, 0, 301, 201), {361, 283}},  // halves round toward zero
      {Bounds(10, 10, 1500, 900), {0, 0}},   // wider and taller than the screen
      {Bounds(-50, 900, 1024, 768), {0, 0}},
  };
  for (const Case& c : cases) {
    HWND wnd = PlainWindow(c.before);
    CenterWindow(wnd);
    TRect r = GetWindowRect(wnd);
    EXPECT_EQ(r.TopLeft(), c.after) << c.before.Width();
    EXPECT_EQ(r.Width(), c.before.Width());
    EXPECT_EQ(r.Height(), c.before.Height());
    DestroyWindow(wnd);
  }
}

TEST(WindowUtils, KeepRectOnScreenLetsLeftAndTopWin) {
  struct Case {
    TRect in, out;
  };
  // In the second case the right edge is 1100 - 1024 = 76 too far, so left becomes 1000 - 76 =
  // 924. A rectangle 1200 wide cannot fit: left is 0 and the right edge stays outside.
  const Case cases[] = {
      {Rect(10, 10, 110, 60), Rect(10, 10, 110, 60)},
      {Rect(1000, 700, 1100, 800), Rect(924, 668, 1024, 768)},
      {Rect(-30, -20, 70, 30), Rect(0, 0, 100, 50)},
      {Rect(100, 100, 1300, 900), Rect(0, 0, 1200, 800)},
      {Rect(-10, 300, 1100, 310), Rect(0, 300, 1110, 310)},
  };
  for (const Case& c : cases) {
    TRect r = c.in;
    KeepRectOnScreen(r);
    EXPECT_EQ(r, c.out) << c.in.Left << "," << c.in.Top;
  }
}

TEST(WindowUtils, DelayKeepsTheLoopRunning) {
  int handled = 0;
  HWND wnd = AllocateHWnd([&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_USER + 7) ++handled;
    return DefWindowProc(h, m, w, l);
  });
  PostMessage(wnd, WM_USER + 7);
  // Even a delay of zero must handle a message that is already queued.
  Delay(0);
  EXPECT_EQ(handled, 1);

  // A timer keeps posting while the delay lasts: each tick is handled.
  SetTimer(wnd, 1, 10);
  int ticks = 0;
  HWND timerWnd = AllocateHWnd([&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_TIMER) ++ticks;
    return DefWindowProc(h, m, w, l);
  });
  SetTimer(timerWnd, 1, 10);
  auto start = std::chrono::steady_clock::now();
  Delay(120);
  auto took = std::chrono::steady_clock::now() - start;
  // Allows 5 ms below the requested 120; the upper bound only catches a delay that hangs.
  EXPECT_GE(took, std::chrono::milliseconds(115));
  EXPECT_LT(took, std::chrono::milliseconds(1000));
  // About 12 ticks would fit in 120 ms, but timer messages can be merged under load, so few are
  // demanded.
  EXPECT_GE(ticks, 3);
  KillTimer(wnd, 1);
  KillTimer(timerWnd, 1);
  // The window handlers refer to the local counters, so both windows go before the test returns.
  DeallocateHWnd(wnd);
  DeallocateHWnd(timerWnd);
}

}  // namespace
