/*
 * Runs a tray host as a child process over two pipes and looks at windows through a second X
 * connection. The child reports its window id on its standard output, and closing its standard
 * input tells it to end. Children and Exists swap Xlib's process-wide error handler for the length
 * of a query, between XSync calls, so that a missing window can be asked about. The pointer
 * functions at the end work on the backend's own connection instead.
 */
#include "tests/platform/gui/backend/tray_probe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

extern char** environ;

// A failed pipe or spawn leaves pid_ at -1 and window_ at 0. A host that starts but prints no id
// within the time leaves only window_ at 0, and the destructor still ends it.
TTrayHostProcess::TTrayHostProcess(const std::string& display, bool argb) {
  int in[2], out[2];
  if (pipe(in) != 0) return;
  if (pipe(out) != 0) {
    close(in[0]);
    close(in[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  // The child must not keep the writing end of its own input, or closing input_ would never reach
  // it as the end of that input.
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string path = MX_TRAY_HOST_PATH;
  // Without argb the third entry is null and ends the list there.
  char* argv[] = {path.data(), const_cast<char*>(display.c_str()),
                  argb ? const_cast<char*>("--argb") : nullptr, nullptr};
  if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  // With this end closed here, a host that dies shows as the end of its output, and the loop below
  // stops early.
  close(out[1]);
  input_ = in[1];
  // Its window's id, once it owns the selection: within five seconds.
  std::string line;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (pid_ > 0 && std::chrono::steady_clock::now() < end) {
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char c;
    if (read(out[0], &c, 1) != 1) break;
    if (c == '\n') {
      window_ = std::strtoul(line.c_str(), nullptr, 10);
      break;
    }
    line += c;
  }
  close(out[0]);
}

// After Kill only the pipe is left to close. Otherwise the host gets about two seconds, 100 rounds
// of 20 ms, to end by itself.
TTrayHostProcess::~TTrayHostProcess() {
  if (input_ >= 0) close(input_);  // asks it to end
  if (pid_ <= 0) return;
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  Kill();
}

void TTrayHostProcess::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
  window_ = 0;
}

#define DPY static_cast<Display*>(dpy_)

TTrayProbe::TTrayProbe(const std::string& display) : dpy_(XOpenDisplay(display.c_str())) {}

TTrayProbe::~TTrayProbe() {
  if (dpy_) XCloseDisplay(DPY);
}

unsigned long TTrayProbe::TrayOwner() {
  std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(DPY));
  return XGetSelectionOwner(DPY, XInternAtom(DPY, name.c_str(), False));
}

namespace {
// Only Exists reads this count, and it resets it first.
int g_errors = 0;
int CountTrayError(Display*, XErrorEvent*) {
  ++g_errors;
  return 0;
}
}  // namespace

std::vector<unsigned long> TTrayProbe::Children(unsigned long window) {
  // A window that is gone has no children (the default handler would end
  // the test program).
  XSync(DPY, False);
  XErrorHandler previous = XSetErrorHandler(CountTrayError);
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  std::vector<unsigned long> out;
  if (XQueryTree(DPY, window, &root, &parent, &children, &n))
    for (unsigned i = 0; i < n; ++i) out.push_back(children[i]);
  if (children) XFree(children);
  XSync(DPY, False);
  XSetErrorHandler(previous);
  return out;
}

bool TTrayProbe::Exists(unsigned long window) {
  // Asked with a handler of its own: a missing window is the answer, not a
  // fault.
  XSync(DPY, False);
  // The XSync before this has earlier errors reported to the previous handler, so that only this
  // query's errors are counted.
  XErrorHandler previous = XSetErrorHandler(CountTrayError);
  g_errors = 0;
  XWindowAttributes a;
  XGetWindowAttributes(DPY, window, &a);
  XSync(DPY, False);
  XSetErrorHandler(previous);
  return g_errors == 0;
}

bool TTrayProbe::Viewable(unsigned long window) {
  XWindowAttributes a;
  return XGetWindowAttributes(DPY, window, &a) && a.map_state == IsViewable;
}

// The attributes give a position within the parent, so the window's own 0,0 is translated to the
// root; for an icon inside the tray host the two differ.
TRect TTrayProbe::RootRect(unsigned long window) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(DPY, window, &a)) return {};
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(DPY, window, DefaultRootWindow(DPY), 0, 0, &x, &y, &child);
  return Bounds(x, y, a.width, a.height);
}

int TTrayProbe::Depth(unsigned long window) {
  XWindowAttributes a;
  return XGetWindowAttributes(DPY, window, &a) ? a.depth : 0;
}

std::string TTrayProbe::Name(unsigned long window) {
  Atom name = XInternAtom(DPY, "_NET_WM_NAME", False), type;
  int format;
  unsigned long count = 0, rest;
  unsigned char* data = nullptr;
  std::string out;
  // The length counts 32-bit units, so up to 4096 bytes of the name are read.
  if (XGetWindowProperty(DPY, window, name, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                         &rest, &data) == Success &&
      data)
    out.assign(reinterpret_cast<char*>(data), count);
  if (data) XFree(data);
  return out;
}

bool TTrayProbe::HasState(unsigned long window, const std::string& state) {
  Atom property = XInternAtom(DPY, "_NET_WM_STATE", False),
       wanted = XInternAtom(DPY, state.c_str(), False), type;
  int format;
  unsigned long count = 0, rest;
  unsigned char* data = nullptr;
  bool found = false;
  // Xlib hands out format 32 items as longs, which is why the data is read as Atom and not as
  // 32-bit numbers.
  if (XGetWindowProperty(DPY, window, property, 0, 64, False, XA_ATOM, &type, &format, &count,
                         &rest, &data) == Success &&
      data)
    for (unsigned long i = 0; i < count; ++i)
      found = found || reinterpret_cast<Atom*>(data)[i] == wanted;
  if (data) XFree(data);
  return found;
}

bool GrabPointerFor(TX11Backend& x11, HWND wnd) {
  auto* dpy = static_cast<Display*>(x11.NativeDisplay());
  return XGrabPointer(dpy, x11.NativeWindow(wnd), True, ButtonPressMask | ButtonReleaseMask,
                      GrabModeAsync, GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
}

void UngrabPointer(TX11Backend& x11) {
  auto* dpy = static_cast<Display*>(x11.NativeDisplay());
  XUngrabPointer(dpy, CurrentTime);
  // Sends the release at once; otherwise it could wait in Xlib's buffer while other clients still
  // find the pointer held.
  XSync(dpy, False);
}
