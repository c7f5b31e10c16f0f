/*
 * Waits without freezing the user interface, and places windows on the screen. Delay alternates
 * between draining the message queue and sleeping in WaitMessage for the time left. CenterWindow
 * computes the middle position and lets KeepRectOnScreen correct it.
 */
#include "util/window_utils.h"

#include "platform/gui/application.h"
#include "util/unit_versions.h"

// This unit's version record, registered while the program runs.
const TUnitVersionInfo kWindowUtilsUnitVersion{"util/window_utils.cpp", MX_VERSION, "", "util"};
const TUnitVersionRegistration kWindowUtilsUnitRegistration(kWindowUtilsUnitVersion);

namespace {

void ProcessWaitingMessages() {
  if (Application) {
    Application->ProcessMessages();
    return;
  }
  MSG msg;
  // The limit makes the call return even if handling messages keeps producing new ones.
  for (int i = 0; i < 100000 && PeekMessage(msg, PM_REMOVE); ++i) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // left for the loop that owns it
      return;
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
  }
}

}  // namespace

void Delay(int Milliseconds) {
  std::uint32_t start = GetTickCount();
  for (;;) {
    ProcessWaitingMessages();
    if (Application && Application->Terminated()) return;
    std::uint32_t now = GetTickCount();
    if (now < start) return;  // the counter wrapped
    // Computed in 64 bits so that an overrun is negative: 50 ms asked and 70 passed gives -20,
    // which ends the wait.
    std::int64_t left = static_cast<std::int64_t>(Milliseconds) - (now - start);
    if (left <= 0) return;
    WaitMessage(static_cast<int>(left));
  }
}

void CenterWindow(HWND Wnd) {
  TRect r = GetWindowRect(Wnd);
  int width = r.Width(), height = r.Height();
  int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  TRect placed = Bounds(left, top, width, height);
  KeepRectOnScreen(placed);
  SetWindowPos(Wnd, 0, placed.Left, placed.Top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
}

void KeepRectOnScreen(TRect& R) {
  int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  // On a screen 1000 wide, 900 to 1100 becomes 800 to 1000. A rectangle 1200 wide ends at 0 to
  // 1200.
  if (R.Right > w) R = OffsetRect(R, w - R.Right, 0);
  if (R.Left < 0) R = OffsetRect(R, -R.Left, 0);
  if (R.Bottom > h) R = OffsetRect(R, 0, h - R.Bottom);
  if (R.Top < 0) R = OffsetRect(R, 0, -R.Top);
}
