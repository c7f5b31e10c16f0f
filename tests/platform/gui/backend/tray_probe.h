#pragma once
// The tests' side of the notification area: a tray host started as a
// program of its own (tray_host/tray_host.cpp), and what another X client
// sees of the icons and windows (kept apart from the tests: the X headers'
// macros clash with the test framework's names).

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/gui/backend/x11_backend.h"

// The tray host program on a display. It owns the tray selection from the
// constructor on (Window() is 0 when it could not start) until it is
// stopped, killed or destroyed.
class TTrayHostProcess {
 public:
  // `argb`: the host names a 32-bit visual for the icons.
  explicit TTrayHostProcess(const std::string& display, bool argb = false);
  ~TTrayHostProcess();
  TTrayHostProcess(const TTrayHostProcess&) = delete;
  TTrayHostProcess& operator=(const TTrayHostProcess&) = delete;
  unsigned long Window() const { return window_; }
  // Ends it as a crash would (SIGKILL), and waits for it.
  void Kill();

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  unsigned long window_ = 0;
};

// A second connection to a display.
class TTrayProbe {
 public:
  explicit TTrayProbe(const std::string& display);
  ~TTrayProbe();
  TTrayProbe(const TTrayProbe&) = delete;
  TTrayProbe& operator=(const TTrayProbe&) = delete;
  bool Open() const { return dpy_ != nullptr; }

  // The owner of the notification-area selection of the screen (0: none).
  unsigned long TrayOwner();
  std::vector<unsigned long> Children(unsigned long window);
  bool Exists(unsigned long window);
  bool Viewable(unsigned long window);
  TRect RootRect(unsigned long window);
  int Depth(unsigned long window);
  // The window's _NET_WM_NAME as it is stored (UTF-8).
  std::string Name(unsigned long window);
  // Whether the window's _NET_WM_STATE holds the named state.
  bool HasState(unsigned long window, const std::string& state);

 private:
  void* dpy_ = nullptr;
};

// Grabs the pointer for the program's window on the backend's connection,
// as a menu does; false when another client holds it. And lets it go.
bool GrabPointerFor(TX11Backend& x11, HWND wnd);
void UngrabPointer(TX11Backend& x11);
