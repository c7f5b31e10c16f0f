#include "tests/platform/gui/backend/x11_events.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

void SendButtonPress(TX11Backend& x11, HWND wnd, TPoint client, TPoint screen) {
  auto* dpy = static_cast<Display*>(x11.NativeDisplay());
  Window w = x11.NativeWindow(wnd);
  XEvent e{};
  e.xbutton.type = ButtonPress;
  e.xbutton.window = w;
  e.xbutton.button = Button1;
  e.xbutton.x = client.X;
  e.xbutton.y = client.Y;
  e.xbutton.x_root = screen.X;
  e.xbutton.y_root = screen.Y;
  e.xbutton.same_screen = True;
  XSendEvent(dpy, w, False, ButtonPressMask, &e);
}

void SendKeyPressA(TX11Backend& x11, HWND wnd) {
  auto* dpy = static_cast<Display*>(x11.NativeDisplay());
  Window w = x11.NativeWindow(wnd);
  XEvent e{};
  e.xkey.type = KeyPress;
  e.xkey.window = w;
  e.xkey.keycode = XKeysymToKeycode(dpy, XK_a);
  e.xkey.same_screen = True;
  XSendEvent(dpy, w, False, KeyPressMask, &e);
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
  XSendEvent(dpy, w, False, 0, &e);
}
