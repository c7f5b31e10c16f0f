/*
 * Stands in for the display's user, the window manager and another program when GUI tests run
 * against an X server. The Send functions forge events with XSendEvent on the backend's own
 * connection, leaving the last one buffered until the caller flushes, so a test can queue several
 * before the program reads any. TOtherClient holds a second connection, through which it changes
 * the keyboard and focus and reads back what the server stores about a window. The error counter
 * is shared by every connection in the process, because Xlib has a single error handler.
 */
#include "tests/platform/gui/backend/x11_events.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <chrono>
#include <clocale>
#include <cstring>
#include <thread>

namespace {

// Finds a key by its XKB name, whatever symbols it currently carries. Returns 0 when nothing
// matches, which can't be mistaken for a key since X keycodes start at 8. Names are fixed
// four-byte fields without a guaranteed terminator, hence the bounded compare.
int KeycodeOfName(Display* dpy, const std::string& name) {
  int found = 0;
  XkbDescPtr desc = XkbGetMap(dpy, 0, XkbUseCoreKbd);
  if (!desc) return 0;
  if (XkbGetNames(dpy, XkbKeyNamesMask, desc) == Success && desc->names && desc->names->keys)
    for (int kc = desc->min_key_code; kc <= desc->max_key_code && !found; ++kc)
      if (std::strncmp(desc->names->keys[kc].name, name.c_str(), XkbKeyNameLength) == 0) found = kc;
  XkbFreeKeyboard(desc, 0, True);
  return found;
}

// With propagation off, the event reaches only clients that selected this mask on this very
// window.
void SendKeyEvent(Display* dpy, Window w, int type, unsigned keycode, unsigned state) {
  XEvent e{};
  e.xkey.type = type;
  e.xkey.display = dpy;
  e.xkey.window = w;
  e.xkey.root = DefaultRootWindow(dpy);
  e.xkey.keycode = keycode;
  e.xkey.state = state;
  e.xkey.same_screen = True;
  e.xkey.time = CurrentTime;
  XSendEvent(dpy, w, False, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
}

}  // namespace

namespace {
// A display busy with other clients' connections may refuse one now and
// then: a few tries.
Display* OpenWithRetries(const std::string& display) {
  Display* dpy = nullptr;
  // Five tries with 100 ms pauses wait about half a second in all; the result is still null if
  // each one fails.
  for (int i = 0; i < 5 && !dpy; ++i) {
    dpy = XOpenDisplay(display.c_str());
    if (!dpy) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return dpy;
}

int g_counted = 0;
// Returning lets the program go on, where Xlib's default handler would exit the process.
int CountError(Display*, XErrorEvent*) {
  ++g_counted;
  return 0;
}
void MapNothing(Display* dpy) {
  XMapWindow(dpy, 0x7FFFFF0);
  // Errors arrive asynchronously; the round trip makes sure the handler has counted this one
  // before returning.
  XSync(dpy, False);
}
}  // namespace

void InstallCountingErrorHandler() {
  g_counted = 0;
  XSetErrorHandler(CountError);
}

int CountedErrors() { return g_counted; }

void CauseBadWindow(TX11Backend& x11) { MapNothing(static_cast<Display*>(x11.NativeDisplay())); }

// Raises the error on a short-lived connection of its own. If that can't be opened, the count
// stays unchanged.
void CauseBadWindow(const std::string& display) {
  Display* dpy = OpenWithRetries(display);
  if (!dpy) return;
  MapNothing(dpy);
  XCloseDisplay(dpy);
}

void SendButtonPress(TX11Backend& x11, HWND wnd, TPoint client, TPoint screen) {
  SendButton(x11, wnd, client, screen, true);
}

// Both points must describe the same spot: for a window at (60, 60), client (70, 35) goes with
// screen (130, 95).
void SendButton(TX11Backend& x11, HWND wnd, TPoint client, TPoint screen, bool down) {
  auto* dpy = static_cast<Display*>(x11.NativeDisplay());
  Window w = x11.NativeWindow(wnd);
  XEvent e{};
  e.xbutton.type = down ? ButtonPress : ButtonRelease;
  e.xbutton.window = w;
  e.xbutton.button = Button1;
  e.xbutton.x = client.X;
  e.xbutton.y = client.Y;
  e.xbutton.x_root = screen.X;
  e.xbutton.y_root = screen.Y;
  e.xbutton.same_screen = True;
  XSendEvent(dpy, w, False, down ? ButtonPressMask : ButtonReleaseMask, &e);
}

// Sends a press without a release; state 0 means no modifiers, so two calls type "aa".
void SendKeyPressA(TX11Backend& x11, HWND wnd) {
  auto* dpy = static_cast<Display*>(x11.NativeDisplay());
  SendKeyEvent(dpy, x11.NativeWindow(wnd), KeyPress, XKeysymToKeycode(dpy, XK_a), 0);
}

void SendNamedKey(TX11Backend& x11, HWND wnd, const std::string& keyName, bool shift) {
  auto* dpy = static_cast<Display*>(x11.NativeDisplay());
  Window w = x11.NativeWindow(wnd);
  auto code = static_cast<unsigned>(KeycodeOfName(dpy, keyName));
  // Shift is only a bit in the event's state; no Shift key is pressed.
  SendKeyEvent(dpy, w, KeyPress, code, shift ? ShiftMask : 0);
  SendKeyEvent(dpy, w, KeyRelease, code, shift ? ShiftMask : 0);
}

void SendCloseRequest(TX11Backend& x11, HWND wnd) {
  auto* dpy = static_cast<Display*>(x11.NativeDisplay());
  Window w = x11.NativeWindow(wnd);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  // An empty mask delivers the message to the client that created the window, whatever events it
  // selected.
  XSendEvent(dpy, w, False, 0, &e);
}

#define DPY static_cast<Display*>(dpy_)

TOtherClient::TOtherClient(const std::string& display) : dpy_(OpenWithRetries(display)) {}

TOtherClient::~TOtherClient() {
  if (!dpy_) return;
  // Undoes changes newest first, so a key changed twice ends with the symbols it had before the
  // first change.
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    std::vector<KeySym> syms(it->syms.begin(), it->syms.end());
    XChangeKeyboardMapping(DPY, it->keycode, it->perKeycode, syms.data(), 1);
  }
  XCloseDisplay(DPY);
}

// The mapping belongs to the server, so the change affects all its clients until the destructor
// restores it. Unknown key names are skipped.
void TOtherClient::ChangeKeys(const std::vector<KeyLevels>& keys) {
  for (const KeyLevels& k : keys) {
    int code = KeycodeOfName(DPY, k.name);
    if (!code) continue;
    int per = 0;
    KeySym* old = XGetKeyboardMapping(DPY, static_cast<KeyCode>(code), 1, &per);
    saved_.push_back({code, per, std::vector<unsigned long>(old, old + per)});
    XFree(old);
    KeySym levels[2] = {XStringToKeysym(k.lower.c_str()), XStringToKeysym(k.upper.c_str())};
    XChangeKeyboardMapping(DPY, code, 2, levels, 1);
  }
  XSync(DPY, False);
}

// Maps the window's own origin to root coordinates, so a window manager's frame is not counted.
TPoint TOtherClient::Position(unsigned long window) {
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(DPY, window, DefaultRootWindow(DPY), 0, 0, &x, &y, &child);
  return {x, y};
}

std::optional<long> TOtherClient::WmState(unsigned long window) {
  Atom wmState = XInternAtom(DPY, "WM_STATE", False), type;
  int format;
  unsigned long count = 0, rest;
  unsigned char* data = nullptr;
  std::optional<long> state;
  if (XGetWindowProperty(DPY, window, wmState, 0, 2, False, wmState, &type, &format, &count, &rest,
                         &data) == Success &&
      data && count >= 1)
    state = reinterpret_cast<long*>(data)[0];
  if (data) XFree(data);
  return state;
}

bool TOtherClient::Viewable(unsigned long window) {
  XWindowAttributes a;
  return XGetWindowAttributes(DPY, window, &a) && a.map_state == IsViewable;
}

bool TOtherClient::OverrideRedirect(unsigned long window) {
  XWindowAttributes a;
  return XGetWindowAttributes(DPY, window, &a) && a.override_redirect;
}

// False once a window manager has reparented the window into a frame, and also when the query
// fails.
bool TOtherClient::ParentIsRoot(unsigned long window) {
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  if (!XQueryTree(DPY, window, &root, &parent, &children, &n)) return false;
  if (children) XFree(children);
  return parent == root;
}

std::optional<unsigned long> TOtherClient::MotifDecorations(unsigned long window) {
  Atom hints = XInternAtom(DPY, "_MOTIF_WM_HINTS", False), type;
  int format;
  unsigned long count = 0, rest;
  unsigned char* data = nullptr;
  std::optional<unsigned long> decorations;
  if (XGetWindowProperty(DPY, window, hints, 0, 5, False, AnyPropertyType, &type, &format, &count,
                         &rest, &data) == Success &&
      data && count >= 3)
    decorations = reinterpret_cast<unsigned long*>(data)[2];
  if (data) XFree(data);
  return decorations;
}

std::pair<int, int> TOtherClient::Size(unsigned long window) {
  XWindowAttributes a{};
  if (!XGetWindowAttributes(DPY, window, &a)) return {0, 0};
  return {a.width, a.height};
}

// Returns the property's encoding name and its text as UTF-8, with list elements joined without a
// separator.
std::optional<std::pair<std::string, std::string>> TOtherClient::LegacyText(
    unsigned long window, const std::string& property) {
  XTextProperty prop{};
  if (!XGetTextProperty(DPY, window, &prop, XInternAtom(DPY, property.c_str(), False)) ||
      !prop.value)
    return std::nullopt;
  std::pair<std::string, std::string> out;
  if (char* name = XGetAtomName(DPY, prop.encoding)) {
    out.first = name;
    XFree(name);
  }
  // Decoded as a UTF-8 program does, whatever this process's locale is.
  std::string saved = std::setlocale(LC_CTYPE, nullptr);
  std::setlocale(LC_CTYPE, "C.UTF-8");
  char** list = nullptr;
  int count = 0;
  // A positive result counts characters that couldn't be converted and still yields text; only
  // negative values are errors.
  if (Xutf8TextPropertyToTextList(DPY, &prop, &list, &count) >= Success && list) {
    for (int i = 0; i < count; ++i) out.second += list[i];
    XFreeStringList(list);
  }
  std::setlocale(LC_CTYPE, saved.c_str());
  XFree(prop.value);
  return out;
}

// The sync shows that the server has the request, not that the window manager has acted on it.
void TOtherClient::Iconify(unsigned long window) {
  XIconifyWindow(DPY, window, DefaultScreen(DPY));
  XSync(DPY, False);
}

void TOtherClient::Focus(unsigned long window) {
  XSetInputFocus(DPY, window, RevertToParent, CurrentTime);
  XSync(DPY, False);
}

void TOtherClient::FocusPointerRoot() {
  XSetInputFocus(DPY, PointerRoot, RevertToPointerRoot, CurrentTime);
  XSync(DPY, False);
}

// Returns 0 both for no focus and for focus that follows the pointer.
unsigned long TOtherClient::FocusedWindow() {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(DPY, &focus, &revert);
  return focus == PointerRoot ? 0 : focus;
}

void TOtherClient::Sync() { XSync(DPY, False); }
