#include "platform/gui/backend/x11_backend.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>
#include <poll.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/gui/window_system.h"
#include "platform/rtl/code_page.h"

namespace {

int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

int ShiftOf(unsigned long mask) {
  int s = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++s;
  }
  return s;
}

// The virtual key of an X key symbol (0 when there is none).
int VirtualKeyOf(KeySym sym) {
  if (sym >= XK_a && sym <= XK_z) return static_cast<int>('A' + (sym - XK_a));
  if (sym >= XK_A && sym <= XK_Z) return static_cast<int>('A' + (sym - XK_A));
  if (sym >= XK_0 && sym <= XK_9) return static_cast<int>('0' + (sym - XK_0));
  if (sym >= XK_F1 && sym <= XK_F12) return static_cast<int>(VK_F1 + (sym - XK_F1));
  switch (sym) {
    case XK_BackSpace: return VK_BACK;
    case XK_Tab: case XK_ISO_Left_Tab: return VK_TAB;
    case XK_Return: case XK_KP_Enter: return VK_RETURN;
    case XK_Shift_L: case XK_Shift_R: return VK_SHIFT;
    case XK_Control_L: case XK_Control_R: return VK_CONTROL;
    case XK_Alt_L: case XK_Alt_R: case XK_Meta_L: case XK_Meta_R: return VK_MENU;
    case XK_Pause: return VK_PAUSE;
    case XK_Caps_Lock: return VK_CAPITAL;
    case XK_Escape: return VK_ESCAPE;
    case XK_space: return VK_SPACE;
    case XK_Prior: return VK_PRIOR;
    case XK_Next: return VK_NEXT;
    case XK_End: return VK_END;
    case XK_Home: return VK_HOME;
    case XK_Left: return VK_LEFT;
    case XK_Up: return VK_UP;
    case XK_Right: return VK_RIGHT;
    case XK_Down: return VK_DOWN;
    case XK_Insert: return VK_INSERT;
    case XK_Delete: return VK_DELETE;
    default: return 0;
  }
}

// The UTF-8 text of a code point.
std::string Utf8Of(unsigned long cp) {
  std::string s;
  if (cp < 0x80) s += static_cast<char>(cp);
  else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | ((cp >> 12) & 0x0F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

// The cp1250 character a key symbol types (0 for none). Latin-1 symbols are
// their code points, 0x1000000 + n is the code point n; the Czech letters
// of the Latin-2 range are listed.
char CharOf(KeySym sym) {
  unsigned long cp = 0;
  if (sym >= 0x20 && sym <= 0xFF) cp = sym;
  else if (sym >= 0x1000000 && sym <= 0x100FFFF) cp = sym - 0x1000000;
  else {
    switch (sym) {
      case XK_ecaron: cp = 0x11B; break;
      case XK_Ecaron: cp = 0x11A; break;
      case XK_scaron: cp = 0x161; break;
      case XK_Scaron: cp = 0x160; break;
      case XK_ccaron: cp = 0x10D; break;
      case XK_Ccaron: cp = 0x10C; break;
      case XK_rcaron: cp = 0x159; break;
      case XK_Rcaron: cp = 0x158; break;
      case XK_zcaron: cp = 0x17E; break;
      case XK_Zcaron: cp = 0x17D; break;
      case XK_uring: cp = 0x16F; break;
      case XK_Uring: cp = 0x16E; break;
      case XK_dcaron: cp = 0x10F; break;
      case XK_Dcaron: cp = 0x10E; break;
      case XK_tcaron: cp = 0x165; break;
      case XK_Tcaron: cp = 0x164; break;
      case XK_ncaron: cp = 0x148; break;
      case XK_Ncaron: cp = 0x147; break;
      case XK_Return: case XK_KP_Enter: cp = 13; break;
      case XK_BackSpace: cp = 8; break;
      case XK_Tab: cp = 9; break;
      case XK_Escape: cp = 27; break;
      default: return 0;
    }
  }
  if (cp < 0x20) return static_cast<char>(cp);
  std::string c = Utf8ToCp1250(Utf8Of(cp));
  return c.size() == 1 && c != "?" ? c[0] : 0;
}

unsigned int CursorShapeOf(int cursor) {
  switch (cursor) {
    case crIBeam: return XC_xterm;
    case crHourGlass: return XC_watch;
    case crHandPoint: return XC_hand2;
    case crCross: return XC_crosshair;
    case crSizeNS: return XC_sb_v_double_arrow;
    case crSizeWE: return XC_sb_h_double_arrow;
    case crSizeNWSE:
    case crSizeNESW: return XC_fleur;
    case crNo: return XC_X_cursor;
    default: return XC_left_ptr;
  }
}

}  // namespace

struct TX11Backend::Impl {
  Display* dpy = nullptr;
  int screen = 0;
  Window root = 0;
  Visual* visual = nullptr;
  int depth = 24;
  GC gc = nullptr;
  Atom wmProtocols = 0, wmDelete = 0, clipboard = 0, targets = 0, utf8 = 0, netWmName = 0, transfer = 0;
  Window selectionWindow = 0;
  std::map<HWND, Window> windows;
  std::map<Window, HWND> byX;
  std::optional<std::string> clipboardText;  // cp1250, while we own the clipboard
  Cursor cursor = 0;
  TPoint pointer;
};

TX11Backend::TX11Backend(const std::string& displayName) {
  Display* dpy = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
  if (!dpy) throw EWindowError("Cannot open display \"" + displayName + "\"");
  XSetErrorHandler(IgnoreXErrors);
  display_ = dpy;
  impl_ = new Impl;
  Impl& d = *impl_;
  d.dpy = dpy;
  d.screen = DefaultScreen(dpy);
  d.root = RootWindow(dpy, d.screen);
  d.visual = DefaultVisual(dpy, d.screen);
  d.depth = DefaultDepth(dpy, d.screen);
  d.gc = XCreateGC(dpy, d.root, 0, nullptr);
  d.wmProtocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
  d.wmDelete = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
  d.clipboard = XInternAtom(dpy, "CLIPBOARD", False);
  d.targets = XInternAtom(dpy, "TARGETS", False);
  d.utf8 = XInternAtom(dpy, "UTF8_STRING", False);
  d.netWmName = XInternAtom(dpy, "_NET_WM_NAME", False);
  d.transfer = XInternAtom(dpy, "MX_SELECTION", False);
  d.selectionWindow = XCreateSimpleWindow(dpy, d.root, 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(dpy, d.selectionWindow, PropertyChangeMask);
}

TX11Backend::~TX11Backend() {
  Impl& d = *impl_;
  for (auto& [h, w] : d.windows) XDestroyWindow(d.dpy, w);
  XDestroyWindow(d.dpy, d.selectionWindow);
  if (d.cursor) XFreeCursor(d.dpy, d.cursor);
  XFreeGC(d.dpy, d.gc);
  XCloseDisplay(d.dpy);
  delete impl_;
}

TSize TX11Backend::ScreenSize() const {
  return {DisplayWidth(impl_->dpy, impl_->screen), DisplayHeight(impl_->dpy, impl_->screen)};
}

TRect TX11Backend::WorkArea() const {
  TSize s = ScreenSize();
  return Bounds(0, 0, s.cx, s.cy);
}

void TX11Backend::CreateTopLevel(HWND wnd, const TRect& bounds, bool) {
  Impl& d = *impl_;
  XSetWindowAttributes a{};
  a.background_pixmap = None;  // the window's own pixels are put there
  a.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                 PointerMotionMask | StructureNotifyMask;
  Window w = XCreateWindow(d.dpy, d.root, bounds.Left, bounds.Top, std::max(bounds.Width(), 1),
                           std::max(bounds.Height(), 1), 0, CopyFromParent, InputOutput, CopyFromParent,
                           CWBackPixmap | CWEventMask, &a);
  XSetWMProtocols(d.dpy, w, &d.wmDelete, 1);
  XSizeHints hints{};
  hints.flags = USPosition | USSize;
  hints.x = bounds.Left;
  hints.y = bounds.Top;
  hints.width = bounds.Width();
  hints.height = bounds.Height();
  XSetWMNormalHints(d.dpy, w, &hints);
  if (d.cursor) XDefineCursor(d.dpy, w, d.cursor);
  d.windows[wnd] = w;
  d.byX[w] = wnd;
}

void TX11Backend::DestroyTopLevel(HWND wnd) {
  Impl& d = *impl_;
  auto it = d.windows.find(wnd);
  if (it == d.windows.end()) return;
  XDestroyWindow(d.dpy, it->second);
  d.byX.erase(it->second);
  d.windows.erase(it);
}

void TX11Backend::MoveTopLevel(HWND wnd, const TRect& bounds) {
  if (Window w = NativeWindow(wnd))
    XMoveResizeWindow(impl_->dpy, w, bounds.Left, bounds.Top, std::max(bounds.Width(), 1),
                      std::max(bounds.Height(), 1));
}

void TX11Backend::ShowTopLevel(HWND wnd, bool visible) {
  if (Window w = NativeWindow(wnd)) {
    if (visible) XMapRaised(impl_->dpy, w);
    else XUnmapWindow(impl_->dpy, w);
  }
}

void TX11Backend::RaiseTopLevel(HWND wnd) {
  if (Window w = NativeWindow(wnd)) XRaiseWindow(impl_->dpy, w);
}

void TX11Backend::SetTopLevelShape(HWND wnd, const std::optional<TRegion>& shape) {
  Window w = NativeWindow(wnd);
  if (!w) return;
  if (!shape) {
    XShapeCombineMask(impl_->dpy, w, ShapeBounding, 0, 0, None, ShapeSet);
    return;
  }
  std::vector<XRectangle> rects;
  for (const TRect& r : shape->GetRects())
    rects.push_back({static_cast<short>(r.Left), static_cast<short>(r.Top),
                     static_cast<unsigned short>(r.Width()), static_cast<unsigned short>(r.Height())});
  XShapeCombineRectangles(impl_->dpy, w, ShapeBounding, 0, 0, rects.data(), static_cast<int>(rects.size()),
                          ShapeSet, Unsorted);
}

void TX11Backend::SetTopLevelTitle(HWND wnd, const std::string& title) {
  Window w = NativeWindow(wnd);
  if (!w) return;
  std::string utf8 = Cp1250ToUtf8(title);
  XChangeProperty(impl_->dpy, w, impl_->netWmName, impl_->utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
  XStoreName(impl_->dpy, w, utf8.c_str());
}

void TX11Backend::Present(HWND wnd, const TBitmap& surface, const TRect& dirty) {
  Impl& d = *impl_;
  Window w = NativeWindow(wnd);
  if (!w) return;
  TRect r = IntersectRect(dirty, Bounds(0, 0, surface.GetWidth(), surface.GetHeight()));
  if (r.IsEmpty()) return;
  int rs = ShiftOf(d.visual->red_mask), gs = ShiftOf(d.visual->green_mask), bs = ShiftOf(d.visual->blue_mask);
  auto* data = static_cast<std::uint32_t*>(std::malloc(static_cast<std::size_t>(r.Width()) * r.Height() * 4));
  if (!data) return;
  for (int y = 0; y < r.Height(); ++y) {
    const std::uint32_t* src = surface.Pixels32() + static_cast<std::size_t>(r.Top + y) * surface.GetWidth() + r.Left;
    std::uint32_t* dst = data + static_cast<std::size_t>(y) * r.Width();
    for (int x = 0; x < r.Width(); ++x) {
      std::uint32_t p = src[x];
      dst[x] = ((p & 0xFF) << rs) | (((p >> 8) & 0xFF) << gs) | (((p >> 16) & 0xFF) << bs);
    }
  }
  XImage* image = XCreateImage(d.dpy, d.visual, static_cast<unsigned>(d.depth), ZPixmap, 0,
                               reinterpret_cast<char*>(data), static_cast<unsigned>(r.Width()),
                               static_cast<unsigned>(r.Height()), 32, 0);
  if (!image) {
    std::free(data);
    return;
  }
  XPutImage(d.dpy, w, d.gc, image, 0, 0, r.Left, r.Top, static_cast<unsigned>(r.Width()),
            static_cast<unsigned>(r.Height()));
  XDestroyImage(image);  // frees the pixels too
}

void TX11Backend::SetCursorShape(int cursor) {
  Impl& d = *impl_;
  Cursor c = XCreateFontCursor(d.dpy, CursorShapeOf(cursor));
  for (auto& [h, w] : d.windows) XDefineCursor(d.dpy, w, c);
  if (d.cursor) XFreeCursor(d.dpy, d.cursor);
  d.cursor = c;
}

TPoint TX11Backend::CursorPos() const { return impl_->pointer; }

void TX11Backend::SetClipboardText(const std::string& text) {
  Impl& d = *impl_;
  if (text.empty()) {
    d.clipboardText.reset();
    XSetSelectionOwner(d.dpy, d.clipboard, None, CurrentTime);
    return;
  }
  d.clipboardText = text;
  XSetSelectionOwner(d.dpy, d.clipboard, d.selectionWindow, CurrentTime);
}

std::optional<std::string> TX11Backend::ClipboardText() {
  Impl& d = *impl_;
  if (XGetSelectionOwner(d.dpy, d.clipboard) == d.selectionWindow) return d.clipboardText;
  if (XGetSelectionOwner(d.dpy, d.clipboard) == None) return std::nullopt;
  XConvertSelection(d.dpy, d.clipboard, d.utf8, d.transfer, d.selectionWindow, CurrentTime);
  XFlush(d.dpy);
  // The owner answers with a SelectionNotify; wait for it a bounded while,
  // handling other events meanwhile.
  for (int round = 0; round < 50; ++round) {
    XEvent e;
    while (XPending(d.dpy)) {
      XNextEvent(d.dpy, &e);
      if (e.type == SelectionNotify && e.xselection.requestor == d.selectionWindow) {
        if (e.xselection.property == None) return std::nullopt;
        Atom type;
        int format;
        unsigned long count, rest;
        unsigned char* data = nullptr;
        XGetWindowProperty(d.dpy, d.selectionWindow, d.transfer, 0, 1 << 24, True, AnyPropertyType, &type,
                           &format, &count, &rest, &data);
        std::string text = data ? std::string(reinterpret_cast<char*>(data), count) : std::string();
        if (data) XFree(data);
        return Utf8ToCp1250(text);
      }
      HandleEvent(&e);
    }
    pollfd p{ConnectionNumber(d.dpy), POLLIN, 0};
    poll(&p, 1, 20);
  }
  return std::nullopt;
}

int TX11Backend::EventFd() const { return ConnectionNumber(impl_->dpy); }

void TX11Backend::ProcessEvents() {
  Impl& d = *impl_;
  while (XPending(d.dpy)) {
    XEvent e;
    XNextEvent(d.dpy, &e);
    HandleEvent(&e);
  }
}

void TX11Backend::Flush() { XSync(impl_->dpy, False); }

HWND TX11Backend::WindowOf(unsigned long xwindow) const {
  auto it = impl_->byX.find(xwindow);
  return it == impl_->byX.end() ? 0 : it->second;
}

unsigned long TX11Backend::NativeWindow(HWND wnd) const {
  auto it = impl_->windows.find(wnd);
  return it == impl_->windows.end() ? 0 : it->second;
}

void TX11Backend::HandleEvent(void* event) {
  Impl& d = *impl_;
  XEvent& e = *static_cast<XEvent*>(event);
  switch (e.type) {
    case Expose:
      if (HWND h = WindowOf(e.xexpose.window))
        InputExpose(h, Bounds(e.xexpose.x, e.xexpose.y, e.xexpose.width, e.xexpose.height));
      break;
    case ConfigureNotify: {
      HWND h = WindowOf(e.xconfigure.window);
      if (!h) break;
      int x = 0, y = 0;
      Window child;
      XTranslateCoordinates(d.dpy, e.xconfigure.window, d.root, 0, 0, &x, &y, &child);
      InputBounds(h, Bounds(x, y, e.xconfigure.width, e.xconfigure.height));
      break;
    }
    case ButtonPress:
    case ButtonRelease: {
      bool down = e.type == ButtonPress;
      UINT msg = 0;
      switch (e.xbutton.button) {
        case Button1: msg = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
        case Button2: msg = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
        case Button3: msg = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
        default: break;
      }
      d.pointer = {e.xbutton.x_root, e.xbutton.y_root};
      if (msg) InputMouse(d.pointer, msg);
      break;
    }
    case MotionNotify:
      d.pointer = {e.xmotion.x_root, e.xmotion.y_root};
      InputMouse(d.pointer, WM_MOUSEMOVE);
      break;
    case KeyPress:
    case KeyRelease: {
      char buffer[16];
      KeySym sym = 0;
      XLookupString(&e.xkey, buffer, sizeof buffer, &sym, nullptr);
      int vk = VirtualKeyOf(sym);
      if (!vk) vk = VirtualKeyOf(XLookupKeysym(&e.xkey, 0));
      if (vk) InputKey(vk, e.type == KeyPress, e.type == KeyPress ? CharOf(sym) : 0);
      break;
    }
    case ClientMessage:
      if (e.xclient.message_type == d.wmProtocols && static_cast<Atom>(e.xclient.data.l[0]) == d.wmDelete)
        if (HWND h = WindowOf(e.xclient.window)) InputClose(h);
      break;
    case SelectionClear:
      if (e.xselectionclear.selection == d.clipboard) d.clipboardText.reset();
      break;
    case SelectionRequest: {
      XSelectionRequestEvent& r = e.xselectionrequest;
      XSelectionEvent reply{};
      reply.type = SelectionNotify;
      reply.requestor = r.requestor;
      reply.selection = r.selection;
      reply.target = r.target;
      reply.time = r.time;
      reply.property = None;
      if (r.selection == d.clipboard && d.clipboardText) {
        Atom property = r.property ? r.property : r.target;
        if (r.target == d.targets) {
          Atom offered[] = {d.targets, d.utf8, XA_STRING};
          XChangeProperty(d.dpy, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                          reinterpret_cast<unsigned char*>(offered), 3);
          reply.property = property;
        } else if (r.target == d.utf8 || r.target == XA_STRING) {
          std::string text = Cp1250ToUtf8(*d.clipboardText);
          XChangeProperty(d.dpy, r.requestor, property, r.target, 8, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
          reply.property = property;
        }
      }
      XSendEvent(d.dpy, r.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
      break;
    }
    default:
      break;
  }
}

TBitmap TX11Backend::CaptureScreen(const TRect& rect) const {
  Impl& d = *impl_;
  TBitmap out(rect.Width(), rect.Height(), pf24bit);
  XImage* image = XGetImage(d.dpy, d.root, rect.Left, rect.Top, static_cast<unsigned>(rect.Width()),
                            static_cast<unsigned>(rect.Height()), AllPlanes, ZPixmap);
  if (!image) throw EWindowError("Cannot read the screen");
  int rs = ShiftOf(image->red_mask), gs = ShiftOf(image->green_mask), bs = ShiftOf(image->blue_mask);
  for (int y = 0; y < rect.Height(); ++y)
    for (int x = 0; x < rect.Width(); ++x) {
      unsigned long p = XGetPixel(image, x, y);
      int r = static_cast<int>((p & image->red_mask) >> rs);
      int g = static_cast<int>((p & image->green_mask) >> gs);
      int b = static_cast<int>((p & image->blue_mask) >> bs);
      out.SetPixel(x, y, RGB(r, g, b));
    }
  XDestroyImage(image);
  return out;
}

bool InstallX11BackendIfDisplay() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return false;
  try {
    SetScreenBackend(std::make_unique<TX11Backend>(name));
  } catch (const EWindowError&) {
    return false;
  }
  return true;
}
