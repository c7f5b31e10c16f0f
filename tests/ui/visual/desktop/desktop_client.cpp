/*
 * Opens its own connection to an X display and uses it to look at and act on windows as a separate
 * program would. The connection is held as an untyped pointer that DPY casts back, and apart from
 * the destructor the methods use it unchecked, so Open must be true before they are called. X
 * requests are buffered and their errors arrive late, so the methods that change something on the
 * server end their requests with XSync. TakeFocus creates one window on first use, which is kept
 * until the destructor.
 */
#include "tests/ui/visual/desktop/desktop_client.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <vector>

#define DPY static_cast<Display*>(dpy_)

namespace {

int g_errors = 0;
// Xlib's default handler ends the program on a protocol error; this one only counts, so a refused
// grab can be reported as a result.
int CountError(Display*, XErrorEvent*) {
  ++g_errors;
  return 0;
}

}  // namespace

TDesktopClient::TDesktopClient(const std::string& display) {
  // Up to 20 attempts 50 ms apart give a server that is still starting about a second.
  for (int i = 0; i < 20 && !dpy_; ++i) {
    dpy_ = XOpenDisplay(display.c_str());
    if (!dpy_) usleep(50000);
  }
}

TDesktopClient::~TDesktopClient() {
  if (!dpy_) return;
  if (own_) XDestroyWindow(DPY, own_);
  XCloseDisplay(DPY);
}

unsigned long TDesktopClient::FindByTitle(const std::string& title) {
  Atom property = XInternAtom(DPY, "_MX_APPLICATION_TITLE", False);
  std::vector<Window> level{DefaultRootWindow(DPY)};
  // Searches level by level, the root and three levels below it, because a window manager may have
  // put the program's window inside a frame.
  for (int depth = 0; depth < 4 && !level.empty(); ++depth) {
    std::vector<Window> next;
    for (Window w : level) {
      Atom type;
      int format;
      unsigned long count = 0, rest;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(DPY, w, property, 0, 1024, False, AnyPropertyType, &type, &format,
                             &count, &rest, &data) == Success &&
          data) {
        // Xlib allocates the data even for an empty property, so it is copied and freed before the
        // comparison can return.
        std::string found(reinterpret_cast<char*>(data), count);
        XFree(data);
        if (found == title) return w;
      }
      Window root, parent, *children = nullptr;
      unsigned n = 0;
      if (XQueryTree(DPY, w, &root, &parent, &children, &n) && children) {
        next.insert(next.end(), children, children + n);
        XFree(children);
      }
    }
    level = std::move(next);
  }
  return 0;
}

bool TDesktopClient::Viewable(unsigned long window) {
  XWindowAttributes a;
  return XGetWindowAttributes(DPY, window, &a) && a.map_state == IsViewable;
}

bool TDesktopClient::HasFocus(unsigned long window) {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(DPY, &focus, &revert);
  // The focus may sit on a child, so the walk goes up through the parents. None and PointerRoot
  // are not windows and cannot be queried.
  while (focus && focus != PointerRoot) {
    if (focus == window) return true;
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(DPY, focus, &root, &parent, &children, &n)) return false;
    if (children) XFree(children);
    if (parent == root) return false;
    focus = parent;
  }
  return false;
}

void TDesktopClient::TakeFocus() {
  if (!own_) {
    XSetWindowAttributes a{};
    a.override_redirect = True;  // no window manager in the way
    own_ = XCreateWindow(DPY, DefaultRootWindow(DPY), 600, 500, 50, 50, 0, CopyFromParent,
                         InputOutput, CopyFromParent, CWOverrideRedirect, &a);
    XMapRaised(DPY, own_);
    XSync(DPY, False);
    // Setting the focus to a window that is not viewable is a protocol error, so this waits up to
    // 50 times 20 ms for the mapping.
    for (int i = 0; i < 50 && !Viewable(own_); ++i) usleep(20000);
  }
  XSetInputFocus(DPY, own_, RevertToParent, CurrentTime);
  XSync(DPY, False);
}

bool TDesktopClient::GrabKey(const std::string& keysym, bool ctrl, bool alt) {
  KeyCode code = XKeysymToKeycode(DPY, XStringToKeysym(keysym.c_str()));
  unsigned mods = (ctrl ? ControlMask : 0) | (alt ? Mod1Mask : 0);
  // Lets errors of earlier requests arrive before the counter is cleared, so they are not taken
  // for a refused grab.
  XSync(DPY, False);
  g_errors = 0;
  XErrorHandler old = XSetErrorHandler(CountError);
  XGrabKey(DPY, code, mods, DefaultRootWindow(DPY), False, GrabModeAsync, GrabModeAsync);
  // XGrabKey has no reply; a refusal arrives only as an error event, which must be in before the
  // old handler returns.
  XSync(DPY, False);
  XSetErrorHandler(old);
  return g_errors == 0;
}

void TDesktopClient::UngrabKey(const std::string& keysym, bool ctrl, bool alt) {
  KeyCode code = XKeysymToKeycode(DPY, XStringToKeysym(keysym.c_str()));
  // Key and modifiers must be the same as in GrabKey, or the grab stays in place.
  XUngrabKey(DPY, code, (ctrl ? ControlMask : 0) | (alt ? Mod1Mask : 0), DefaultRootWindow(DPY));
  XSync(DPY, False);
}

void TDesktopClient::Sync() { XSync(DPY, False); }

void TDesktopClient::SetScreenSaver(int seconds) {
  XSetScreenSaver(DPY, seconds, 0, DefaultBlanking, DefaultExposures);
  XSync(DPY, False);
}

bool TDesktopClient::LockLight(const std::string& name) {
  Bool on = False;
  XkbGetNamedIndicator(DPY, XInternAtom(DPY, name.c_str(), False), nullptr, &on, nullptr, nullptr);
  return on == True;
}

int TDesktopClient::RepeatDelayMs() {
  XkbDescPtr desc = XkbGetMap(DPY, 0, XkbUseCoreKbd);
  int delay = -1;
  if (desc && XkbGetControls(DPY, XkbRepeatKeysMask, desc) == Success)
    delay = desc->ctrls->repeat_delay;
  if (desc) XkbFreeKeyboard(desc, 0, True);
  return delay;
}

int TDesktopClient::RepeatRate() {
  XkbDescPtr desc = XkbGetMap(DPY, 0, XkbUseCoreKbd);
  // The server holds the interval in milliseconds: 40 gives 1000 / 40 = 25 repeats a second. An
  // interval of 0 would divide by zero, so it yields -1, like a failed query.
  int rate = -1;
  if (desc && XkbGetControls(DPY, XkbRepeatKeysMask, desc) == Success &&
      desc->ctrls->repeat_interval)
    rate = 1000 / desc->ctrls->repeat_interval;
  if (desc) XkbFreeKeyboard(desc, 0, True);
  return rate;
}

int TDesktopClient::Depth() { return DefaultDepth(DPY, DefaultScreen(DPY)); }
