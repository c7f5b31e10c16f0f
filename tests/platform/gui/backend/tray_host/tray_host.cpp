// A small notification area for the tests: a program of its own that takes
// the system-tray selection of an X display, announces itself, and embeds
// the icons that ask to be docked, side by side in a strip of 32 by 32
// pixel places at the bottom right of the screen.
//
//   tray_host DISPLAY [--argb]
//
// With --argb it names a 32-bit visual for the icons (_NET_SYSTEM_TRAY_VISUAL).
// It prints its window's id on a line once it owns the selection, and ends
// when its standard input closes, when another host takes the selection,
// or after two minutes.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kPlace = 32;
constexpr unsigned long kBackground = 0x336699;  // what masked icon pixels show

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tray_host DISPLAY [--argb]\n");
    return 2;
  }
  Display* dpy = XOpenDisplay(argv[1]);
  if (!dpy) return 1;
  XSetErrorHandler(IgnoreErrors);
  int screen = DefaultScreen(dpy);
  Window root = RootWindow(dpy, screen);
  auto atom = [&](const std::string& name) { return XInternAtom(dpy, name.c_str(), False); };
  Atom selection = atom("_NET_SYSTEM_TRAY_S" + std::to_string(screen));
  Atom manager = atom("MANAGER"), opcode = atom("_NET_SYSTEM_TRAY_OPCODE"),
       xembed = atom("_XEMBED"), xembedInfo = atom("_XEMBED_INFO"),
       orientation = atom("_NET_SYSTEM_TRAY_ORIENTATION");

  const int width = 8 * kPlace;
  XSetWindowAttributes a{};
  a.override_redirect = True;
  a.background_pixel = kBackground;
  a.event_mask = SubstructureNotifyMask;
  Window host = XCreateWindow(dpy, root, DisplayWidth(dpy, screen) - width,
                              DisplayHeight(dpy, screen) - kPlace, width, kPlace, 0, CopyFromParent,
                              InputOutput, CopyFromParent,
                              CWOverrideRedirect | CWBackPixel | CWEventMask, &a);
  long horizontal = 0;
  XChangeProperty(dpy, host, orientation, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&horizontal), 1);
  XVisualInfo argb{};
  if (argc > 2 && std::strcmp(argv[2], "--argb") == 0 &&
      XMatchVisualInfo(dpy, screen, 32, TrueColor, &argb)) {
    long id = static_cast<long>(argb.visualid);
    XChangeProperty(dpy, host, atom("_NET_SYSTEM_TRAY_VISUAL"), XA_VISUALID, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&id), 1);
  }
  XMapRaised(dpy, host);
  XSetSelectionOwner(dpy, selection, host, CurrentTime);
  if (XGetSelectionOwner(dpy, selection) != host) return 3;

  XEvent announce{};
  announce.xclient.type = ClientMessage;
  announce.xclient.window = root;
  announce.xclient.message_type = manager;
  announce.xclient.format = 32;
  announce.xclient.data.l[0] = CurrentTime;
  announce.xclient.data.l[1] = static_cast<long>(selection);
  announce.xclient.data.l[2] = static_cast<long>(host);
  XSendEvent(dpy, root, False, StructureNotifyMask, &announce);
  XSync(dpy, False);
  std::printf("%lu\n", host);
  std::fflush(stdout);

  std::vector<Window> docked;
  auto place = [&] {
    for (std::size_t i = 0; i < docked.size(); ++i)
      XMoveWindow(dpy, docked[i], static_cast<int>(i) * kPlace, 0);
  };
  auto dock = [&](Window icon) {
    XSelectInput(dpy, icon, StructureNotifyMask | PropertyChangeMask);
    // Given back to the root window should this host die.
    XAddToSaveSet(dpy, icon);
    XReparentWindow(dpy, icon, host, static_cast<int>(docked.size()) * kPlace, 0);
    XResizeWindow(dpy, icon, kPlace, kPlace);
    docked.push_back(icon);
    XEvent notify{};
    notify.xclient.type = ClientMessage;
    notify.xclient.window = icon;
    notify.xclient.message_type = xembed;
    notify.xclient.format = 32;
    notify.xclient.data.l[0] = CurrentTime;
    notify.xclient.data.l[1] = 0;  // XEMBED_EMBEDDED_NOTIFY
    notify.xclient.data.l[3] = static_cast<long>(host);
    XSendEvent(dpy, icon, False, NoEventMask, &notify);
    Atom type;
    int format;
    unsigned long count = 0, rest;
    unsigned char* data = nullptr;
    bool mapped = false;
    if (XGetWindowProperty(dpy, icon, xembedInfo, 0, 2, False, AnyPropertyType, &type, &format,
                           &count, &rest, &data) == Success &&
        data && count == 2)
      mapped = reinterpret_cast<long*>(data)[1] & 1;
    if (data) XFree(data);
    if (mapped) XMapRaised(dpy, icon);
  };
  auto undock = [&](Window icon) {
    if (std::find(docked.begin(), docked.end(), icon) == docked.end()) return;
    std::erase(docked, icon);
    place();
  };

  auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (std::chrono::steady_clock::now() < end) {
    while (XPending(dpy)) {
      XEvent e;
      XNextEvent(dpy, &e);
      if (e.type == ClientMessage && e.xclient.message_type == opcode && e.xclient.data.l[1] == 0)
        dock(static_cast<Window>(e.xclient.data.l[2]));
      else if (e.type == DestroyNotify)
        undock(e.xdestroywindow.window);
      else if (e.type == ReparentNotify && e.xreparent.parent != host)
        undock(e.xreparent.window);
      else if (e.type == SelectionClear)
        return 0;
    }
    XFlush(dpy);
    pollfd fds[2] = {{ConnectionNumber(dpy), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    if (poll(fds, 2, 100) > 0 && (fds[1].revents & (POLLIN | POLLHUP))) {
      char c;
      if (read(STDIN_FILENO, &c, 1) <= 0) break;
    }
  }
  XCloseDisplay(dpy);
  return 0;
}
