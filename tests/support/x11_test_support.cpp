/*
 * Lets GUI tests run against a real X server. TPrivateDisplay starts an Xvfb, with twm on request,
 * and stops them when it is destroyed. The pump functions keep the application handling messages
 * while a test waits for a condition, a window or a shell script. The last functions ask the
 * server directly, over a connection of their own, about a window's owner and the stacking order,
 * so they see the server's state and not the toolkit's.
 */
#include "tests/support/x11_test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/gui/application.h"
#include "platform/gui/backend/x11_backend.h"
#include "tests/platform/gui/backend/x11_events.h"

// Last: its macros (Bool, None) would meet the names of the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// A variable set to an empty string counts as not set.
const char* Named(const char* variable) {
  const char* name = std::getenv(variable);
  return name && *name ? name : nullptr;
}

}  // namespace

TPrivateDisplay::TPrivateDisplay(bool WithWindowManager, const std::string& Screen,
                                 bool ClickPlacement) {
  // The pipe carries the display number back. An early return before name_ is set leaves the
  // object without a display name.
  int fds[2];
  if (pipe(fds) != 0) return;
  xvfb_ = fork();
  if (xvfb_ == 0) {
    // The server writes its display number to descriptor 3.
    close(fds[0]);
    dup2(fds[1], 3);
    // If the pipe's write end already is descriptor 3, dup2 changes nothing and closing it would
    // take away the server's only way to answer.
    if (fds[1] != 3) close(fds[1]);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", Screen.c_str(), "-nolisten", "tcp",
           "-noreset", static_cast<char*>(nullptr));
    // Reached only when exec fails. _exit skips the exit handlers and buffered output copied from
    // the test process.
    _exit(127);
  }
  // The parent has to drop its copy of the write end, or read would never see the end of the pipe
  // when the child dies.
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  char c = 0;
  // Reads byte by byte up to the newline, so "99\n" gives ":99". Without the newline the number
  // may be incomplete and is rejected. A poll waits at most 20 seconds.
  for (int i = 0; i < 8 && poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n'; ++i)
    number += c;
  close(fds[0]);
  if (number.empty() || c != '\n') return;
  name_ = ":" + number;
  if (!WithWindowManager) return;
  // The server is never grabbed; windows without a position are placed
  // without waiting for a click unless the test asks for the click.
  char path[] = "/tmp/mx-twmrc.XXXXXX";
  const int file = mkstemp(path);
  if (file < 0) return;
  close(file);
  twmrc_ = path;
  // The temporary stream closes at the end of the statement, so the settings are on disk before
  // twm starts.
  std::ofstream(twmrc_) << (ClickPlacement ? "NoGrabServer\n" : "NoGrabServer\nRandomPlacement\n");
  twm_ = fork();
  if (twm_ == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    setenv("DISPLAY", name_.c_str(), 1);
    execlp("twm", "twm", "-f", twmrc_.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
}

TPrivateDisplay::~TPrivateDisplay() {
  // twm goes before the server it is connected to. The test for a positive pid matters, since kill
  // with -1 would signal every process the user may signal. waitpid keeps the children from
  // staying behind as zombies.
  for (pid_t pid : {twm_, xvfb_})
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  if (!twmrc_.empty()) std::remove(twmrc_.c_str());
}

const char* WmTestDisplay() { return Named("MX_TEST_WM_DISPLAY"); }

const char* PlainTestDisplay() { return Named("MX_TEST_DISPLAY"); }

bool HaveProgram(const std::string& Name) {
  return std::system(("command -v " + Name + " >/dev/null 2>&1").c_str()) == 0;
}

void PumpDisplay(TApplication& App) {
  for (int i = 0; i < 3; ++i) {
    App.ProcessMessages();
    FlushWindows();
    GetScreenBackend().Flush();
  }
}

// Counts only the 10 ms sleeps, so the time spent pumping comes on top of Ms. Done is asked once
// more at the end; with Ms of 0 that is the only check and nothing is pumped.
bool PumpDisplayUntil(TApplication& App, const std::function<bool()>& Done, int Ms) {
  for (int waited = 0; waited < Ms; waited += 10) {
    PumpDisplay(App);
    if (Done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return Done();
}

// The condition is never true, so the pumping lasts the full time.
void SettleDisplay(TApplication& App, int Ms) {
  PumpDisplayUntil(App, [] { return false; }, Ms);
}

// std::system blocks until the script ends, so it runs in a thread of its own while the calling
// thread keeps the windows responsive to what the script does.
void RunOnDisplay(TApplication& App, const std::string& Display, const std::string& Script) {
  std::atomic<bool> done{false};
  const std::string command = "export DISPLAY=" + Display + "; " + Script;
  std::thread runner([&] {
    [[maybe_unused]] int status = std::system(command.c_str());
    done = true;
  });
  for (int i = 0; i < 1000 && !done; ++i) {
    PumpDisplay(App);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // After 1000 rounds the pumping stops, but the join still waits for the script, as the thread
  // uses the local command and flag.
  runner.join();
  PumpDisplay(App);
}

bool WaitForWindow(TApplication& App, TOtherClient& Other, HWND Wnd, int Ms) {
  auto* x11 = dynamic_cast<TX11Backend*>(&GetScreenBackend());
  if (!x11) return false;
  return PumpDisplayUntil(
      App, [&] { return Other.Viewable(x11->NativeWindow(Wnd)); }, Ms);
}

namespace {

// The display, opened for one question and closed with the object.
struct OpenDisplay {
  explicit OpenDisplay(const std::string& name) : dpy(XOpenDisplay(name.c_str())) {}
  ~OpenDisplay() {
    if (dpy) XCloseDisplay(dpy);
  }
  Display* dpy;
};

// The child of the root that holds the window (its frame, or the window).
::Window TopOf(Display* dpy, ::Window w) {
  // Climbs from parent to parent until the next one is the root. A window manager may put a window
  // inside a frame, and then the frame is what the root stacks. Returns 0 when a query fails.
  for (;;) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy, w, &root, &parent, &children, &count)) return 0;
    if (children) XFree(children);
    if (parent == root || !parent) return w;
    w = parent;
  }
}

}  // namespace

// Returns 0 both when the display cannot be opened and when the window names no owner. The
// parameter names hide Xlib's types Display and Window, hence the ::Window inside.
unsigned long TransientFor(const std::string& Display, unsigned long Window) {
  OpenDisplay d(Display);
  ::Window owner = 0;
  if (!d.dpy || !XGetTransientForHint(d.dpy, Window, &owner)) return 0;
  return owner;
}

bool StackedAbove(const std::string& Display, unsigned long Upper, unsigned long Lower) {
  OpenDisplay d(Display);
  if (!d.dpy) return false;
  // Only children of the same parent have a stacking order, so the two windows are compared
  // through their top-level ancestors.
  const ::Window upper = TopOf(d.dpy, Upper), lower = TopOf(d.dpy, Lower);
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!upper || !lower ||
      !XQueryTree(d.dpy, DefaultRootWindow(d.dpy), &root, &parent, &children, &count))
    return false;
  // The root's children come from the bottom up.
  int upperAt = -1, lowerAt = -1;
  for (unsigned i = 0; i < count; ++i) {
    if (children[i] == upper) upperAt = static_cast<int>(i);
    if (children[i] == lower) lowerAt = static_cast<int>(i);
  }
  if (children) XFree(children);
  // A window not found among the root's children keeps -1 and makes the answer false, as do two
  // windows inside the same frame.
  return upperAt >= 0 && lowerAt >= 0 && upperAt > lowerAt;
}
