// Caption metrics of windows of several kinds: the caption bar's place in
// the frame and the room left for the text.
#include "ui/visual/caption_metrics.h"

#include <gtest/gtest.h>

#include "platform/gui/window_system.h"

namespace {

// Every window is 300 by 200. The rectangles expected below are relative to the window's own
// corner, so its position at 10, 10 does not enter into them.
HWND Window(DWORD style, DWORD ex) {
  HWND w = CreateWindowEx(ex, "Test", "Ceník", style, 10, 10, 300, 200, 0,
                          MakeWndProc([](HWND h, UINT m, WPARAM wp, LPARAM lp) {
                            return DefWindowProc(h, m, wp, lp);
                          }));
  ShowWindow(w, SW_SHOWNORMAL);
  return w;
}

TEST(VcCaptionMetrics, CaptionBarAndTextRoom) {
  // The expected values are built from the system metrics, so the test does not depend on one set
  // of sizes.
  const int cap = GetSystemMetrics(SM_CYCAPTION), frame = GetSystemMetrics(SM_CXFRAME);
  const int size = GetSystemMetrics(SM_CXSIZE);
  // For the dialog frame of 3 pixels the bar runs from 3 to 300 - 3 = 297, and each button in the
  // caption then takes its width off the right end of the text.
  struct Case {
    const char* what;
    DWORD style, ex;
    TRect bar;
    int textLeft, textRight;
    std::uint16_t flags;
  } cases[] = {
      {"sizeable with icon and three buttons",
       WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0,
       Rect(frame, frame, 300 - frame, frame + cap - 1),
       frame + GetSystemMetrics(SM_CXSMICON) + frame + 1, 300 - frame - (size + 3) - 2 * size, 8},
      {"dialog frame with close and help", WS_CAPTION | WS_SYSMENU,
       WS_EX_DLGMODALFRAME | WS_EX_CONTEXTHELP, Rect(3, 3, 297, 3 + cap - 1), 3 + 2,
       297 - (size + 3) - (size + 1), 0},
      {"no system menu", WS_CAPTION, 0, Rect(3, 3, 297, 2 + cap), 3 + 2, 297, 0},
      {"tool window", WS_CAPTION | WS_SYSMENU, WS_EX_TOOLWINDOW,
       Rect(3, 3, 297, 2 + GetSystemMetrics(SM_CYSMCAPTION)), 3 + 4,
       297 - (GetSystemMetrics(SM_CXSMSIZE) + 3) - 2, 4},
  };
  for (const Case& c : cases) {
    HWND w = Window(c.style, c.ex);
    TRect bar, text;
    // The flags are read as well as written, so they must be cleared before each window or the
    // last result would steer the next call.
    std::uint16_t flags = 0;
    SysCaptionMetrics(w, bar, text, flags);
    EXPECT_EQ(bar, c.bar) << c.what;
    EXPECT_EQ(text.Left, c.textLeft) << c.what;
    EXPECT_EQ(text.Right, c.textRight) << c.what;
    EXPECT_EQ(text.Bottom, bar.Bottom) << c.what;
    EXPECT_EQ(flags, c.flags) << c.what;
    DestroyWindow(w);
  }
}

TEST(VcCaptionMetrics, MinimisedHiddenAndCallerFlags) {
  HWND w = Window(WS_CAPTION | WS_THICKFRAME | WS_SYSMENU, 0);
  TRect bar, text;
  std::uint16_t flags = 1 | 2;  // the bar follows the text at both ends
  SysCaptionMetrics(w, bar, text, flags);
  EXPECT_EQ(bar.Right, text.Right);
  EXPECT_EQ(bar.Left + 2, text.Left);
  ShowWindow(w, SW_MINIMIZE);
  // Drops the two bits passed in above, so what comes back is the window's state alone.
  flags = 0;
  SysCaptionMetrics(w, bar, text, flags);
  // The sizeable window in the test above gave 8 as well; 16 is added by minimising.
  EXPECT_EQ(flags, 8 | 16);
  ShowWindow(w, SW_HIDE);
  // Arbitrary values that would show any write: a caller must set the rectangle itself, since a
  // hidden window leaves it as it was.
  text = Rect(1, 2, 3, 4);
  SysCaptionTextRect(w, bar, text, flags);
  EXPECT_EQ(text, Rect(1, 2, 3, 4));  // not visible: left alone
  DestroyWindow(w);
}

}  // namespace
