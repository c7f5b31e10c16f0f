#pragma once
// Helpers of the test programs that show windows on the X displays of the
// test command: the displays' names, the program's loop run so that what it
// paints reaches the display (once, or until a condition holds, bounded in
// time), a shell command (xdotool) run on the display while the loop serves
// it, and the wait until another client sees a window. The second client
// itself is TOtherClient (tests/platform/gui/backend/x11_events.h), which
// this library carries.

#include <functional>
#include <string>

#include "platform/gui/window_system.h"

class TApplication;
class TOtherClient;

// An X server of the test's own (Xvfb), with twm on it
// when asked, as a user's desktop: the keys xdotool types go to the window
// the manager gives them, and no other suite's windows or pointer moves
// come in between. Both end with the object. Name() is empty when the
// server did not start (it has 20 s to name its display).
class TPrivateDisplay {
 public:
  // `Screen`: Xvfb's screen, width x height x depth. twm places a window
  // that names no position of its own at random, or, with
  // `ClickPlacement`, as on a user's desktop: it waits (holding the
  // pointer) until a click places the window.
  explicit TPrivateDisplay(bool WithWindowManager, const std::string& Screen = "1280x1024x24",
                           bool ClickPlacement = false);
  ~TPrivateDisplay();
  TPrivateDisplay(const TPrivateDisplay&) = delete;
  TPrivateDisplay& operator=(const TPrivateDisplay&) = delete;
  const std::string& Name() const { return name_; }

 private:
  int xvfb_ = -1, twm_ = -1;  // process ids
  std::string name_;
  std::string twmrc_;
};

// The display with a window manager (MX_TEST_WM_DISPLAY) and the plain one
// (MX_TEST_DISPLAY); null when the variable names none.
const char* WmTestDisplay();
const char* PlainTestDisplay();
// Whether a program of that name is on the path.
bool HaveProgram(const std::string& Name);

// Three rounds of the application's loop, each followed by showing what
// was painted and sending the display's queue out.
void PumpDisplay(TApplication& App);
// Pumps until `Done` answers true, trying every 10 ms for at most `Ms`
// milliseconds; Done's last answer.
bool PumpDisplayUntil(TApplication& App, const std::function<bool()>& Done, int Ms = 3000);
// Pumps for `Ms` milliseconds: the display and the window manager settle.
void SettleDisplay(TApplication& App, int Ms);
// Runs a shell script with DISPLAY set to `Display` on a thread of its
// own while the loop serves the display (for at most about 5 s, then it
// waits for the script to end), and pumps once more.
void RunOnDisplay(TApplication& App, const std::string& Display, const std::string& Script);
// What another client of the display `Display` reads of two top-level
// windows (ids as xdotool gives them): the window that `Window` is
// transient for (WM_TRANSIENT_FOR, 0: none), and whether `Upper` is stacked
// above `Lower` (their frames compared, where a window manager framed them).
unsigned long TransientFor(const std::string& Display, unsigned long Window);
bool StackedAbove(const std::string& Display, unsigned long Upper, unsigned long Lower);

// Pumps until `Other` sees the window (of the installed X backend)
// viewable; false when it does not within `Ms` milliseconds.
bool WaitForWindow(TApplication& App, TOtherClient& Other, HWND Wnd, int Ms = 3000);
