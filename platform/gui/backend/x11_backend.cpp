#include "platform/gui/backend/x11_backend.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/shape.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/gui/backend/x11_keyboard.h"
#include "platform/gui/backend/x11_pixels.h"
#include "platform/gui/window_system.h"
#include "platform/rtl/code_page.h"

namespace {

unsigned int CursorShapeOf(int cursor) {
  switch (cursor) {
    case crIBeam:
      return XC_xterm;
    case crHourGlass:
      return XC_watch;
    case crHandPoint:
      return XC_hand2;
    case crCross:
      return XC_crosshair;
    case crSizeNS:
      return XC_sb_v_double_arrow;
    case crSizeWE:
      return XC_sb_h_double_arrow;
    case crSizeNWSE:
    case crSizeNESW:
      return XC_fleur;
    case crNo:
      return XC_X_cursor;
    default:
      return XC_left_ptr;
  }
}

// Latin-1 text of cp1250 text (the STRING target); characters outside
// Latin-1 become "?". And back: cp1250 text of Latin-1 text.
std::string Cp1250ToLatin1(const std::string& text) {
  std::string out;
  for (char c : text) {
    char16_t u = Cp1250ToUnicode(c);
    out += u <= 0xFF ? static_cast<char>(u) : '?';
  }
  return out;
}

// UTF-8 text as an X text property for the legacy window and icon names:
// compound text (ISO 2022: Latin-1, Latin-2 and the other sets, switched
// within the text). The conversion needs a UTF-8 locale whatever the
// process's locale is; the process's locale is put back at once.
bool LegacyText(Display* dpy, const std::string& utf8, XTextProperty& out) {
  std::string saved = std::setlocale(LC_CTYPE, nullptr) ? std::setlocale(LC_CTYPE, nullptr) : "C";
  bool switched = saved.find("UTF-8") == std::string::npos &&
                  saved.find("utf8") == std::string::npos &&
                  std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
  char* list[] = {const_cast<char*>(utf8.c_str())};
  int rc = XSupportsLocale()
               ? Xutf8TextListToTextProperty(dpy, list, 1, XCompoundTextStyle, &out)
               : XLocaleNotSupported;
  if (switched) std::setlocale(LC_CTYPE, saved.c_str());
  if (rc == Success) return true;
  if (rc > 0 && out.value) XFree(out.value);  // some characters were lost
  out = XTextProperty{};
  return false;
}

std::string Latin1ToCp1250(const std::string& text) {
  std::string out;
  for (char c : text) {
    char ch = '?';
    UnicodeToCp1250(static_cast<unsigned char>(c), ch);
    out += ch;
  }
  return out;
}

// Motif window-manager hints: whether the window manager draws a frame.
struct MotifHints {
  unsigned long flags;
  unsigned long functions;
  unsigned long decorations;
  long inputMode;
  unsigned long status;
};
constexpr unsigned long kMwmHintsDecorations = 2;

}  // namespace

struct TX11Backend::Impl {
  Display* dpy = nullptr;
  int screen = 0;
  Window root = 0;
  Visual* visual = nullptr;
  int depth = 24;
  GC gc = nullptr;
  int xkbEvent = -1;
  Atom wmProtocols, wmDelete, wmState, wmChangeState, clipboard, targets, utf8, text, netWmName,
      netWmIconName,
      transfer, netWmState, netWmMoveResize, netWmStateModal, netWmStateSkipTaskbar, netWmStateAbove, netWmStateMaxV,
      netWmStateMaxH, netWmStateHidden, netWmWindowType, netTypeNormal, netTypeDialog,
      netTypeUtility, netTypePopup, netActiveWindow, netSupported, netFrameExtents, motifHints,
      appTitleAtom, netWmIcon, netWmPid;
  Window selectionWindow = 0;
  std::map<Window, HWND> byX;
  std::map<HWND, Driver*> drivers;
  std::optional<std::string> clipboardText;  // cp1250, while we own the clipboard
  Cursor cursor = 0;
  // The cursors made so far, by their font shape: each is made once per
  // display (making one reads the cursor theme's files), and the shape
  // changes at every database statement.
  std::map<unsigned, Cursor> cursors;
  TPoint pointer;
  std::unique_ptr<TX11Keyboard> keyboard;
  // Errors: while `trapping`, an error is expected (a window the window
  // manager already destroyed, focus given to a window not yet shown).
  int trapping = 0;
  int trapped = 0;  // errors that came while trapping
  int errors = 0;
  // The application's title (UTF-8) on every top-level window; empty: none.
  std::string appTitle;
  // What the display says of another program's window.
  enum class OtherState { Gone, Withdrawn, Normal, Iconic };
  OtherState StateOf(Window w);
  // Modifier masks of Num Lock (found from the keyboard) and the hot keys
  // caught: each is grabbed with the lock modifiers in every combination.
  unsigned numLockMask = 0;
  struct Grab {
    UINT modifiers;
    UINT vk;
    std::vector<unsigned> codes;
  };
  std::vector<Grab> grabs;
  // The window of ours that has the pointer (a menu's, GrabPointer); the
  // grab goes with the window's hiding.
  Window grabWindow = 0;

  void WriteAppTitle(Window w) const;
  void WriteIcon(Window w) const;
  void WriteOwner(Window w) const;
  std::vector<unsigned long> icon;  // _NET_WM_ICON: width, height, ARGB rows
  unsigned LockVariant(int i) const;

  bool Supports(Atom atom) const;
  Driver* DriverOf(Window w) const;
};

// --- Errors --------------------------------------------------------------------

namespace {

std::mutex g_errorLock;
std::vector<TX11Backend::Impl*> g_connections;
XErrorHandler g_previousHandler = nullptr;

int OnXError(Display* dpy, XErrorEvent* e) {
  TX11Backend::Impl* ours = nullptr;
  {
    std::lock_guard<std::mutex> guard(g_errorLock);
    for (TX11Backend::Impl* c : g_connections)
      if (c->dpy == dpy) ours = c;
  }
  if (!ours) return g_previousHandler ? g_previousHandler(dpy, e) : 0;
  if (ours->trapping) {
    ++ours->trapped;
    return 0;
  }
  ++ours->errors;
  char text[128] = {};
  XGetErrorText(dpy, e->error_code, text, sizeof text);
  std::fprintf(stderr, "X error: %s (request %d.%d, resource 0x%lx)\n", text, e->request_code,
               e->minor_code, e->resourceid);
  return 0;
}

// Expects errors for the calls made while it lives (they are waited for
// at its end).
struct ErrorTrap {
  explicit ErrorTrap(TX11Backend::Impl& d) : d_(d) { ++d_.trapping; }
  ~ErrorTrap() {
    XSync(d_.dpy, False);
    --d_.trapping;
  }
  TX11Backend::Impl& d_;
};

}  // namespace

bool TX11Backend::Impl::Supports(Atom atom) const {
  Atom type;
  int format;
  unsigned long count = 0, rest;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(dpy, root, netSupported, 0, 4096, False, XA_ATOM, &type, &format, &count,
                         &rest, &data) == Success &&
      data) {
    auto* atoms = reinterpret_cast<Atom*>(data);
    found = std::find(atoms, atoms + count, atom) != atoms + count;
  }
  if (data) XFree(data);
  return found;
}

// --- The window driver ---------------------------------------------------------------

class TX11Backend::Driver : public TWindowDriver {
 public:
  Driver(TX11Backend::Impl& d, HWND wnd, const TRect& bounds, const TWindowTraits& traits)
      : d_(d), wnd_(wnd), traits_(traits), bounds_(bounds) {
    XSetWindowAttributes a{};
    a.background_pixmap = None;  // the window's own pixels are put there
    a.override_redirect = traits.Kind == TWindowKind::Popup;
    a.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                   ButtonReleaseMask | PointerMotionMask | StructureNotifyMask | FocusChangeMask |
                   PropertyChangeMask | LeaveWindowMask;
    w_ = XCreateWindow(d.dpy, d.root, bounds.Left, bounds.Top, std::max(bounds.Width(), 1),
                       std::max(bounds.Height(), 1), 0, CopyFromParent, InputOutput, CopyFromParent,
                       CWBackPixmap | CWEventMask | CWOverrideRedirect, &a);
    XSetWMProtocols(d.dpy, w_, &d.wmDelete, 1);
    XClassHint cls{const_cast<char*>("mixolvar"), const_cast<char*>("Mixolvar")};
    XSetClassHint(d.dpy, w_, &cls);
    SetHints(NormalState);
    if (d.cursor) XDefineCursor(d.dpy, w_, d.cursor);
    d.byX[w_] = wnd;
    d.drivers[wnd] = this;
    d.WriteAppTitle(w_);
    d.WriteIcon(w_);
    d.WriteOwner(w_);
    WriteTraits();
    d.keyboard->Attach(w_);
  }

  ~Driver() override {
    d_.keyboard->Forget(w_);
    if (d_.grabWindow == w_) d_.grabWindow = 0;
    {
      ErrorTrap trap(d_);
      XDestroyWindow(d_.dpy, w_);
    }
    d_.byX.erase(w_);
    d_.drivers.erase(wnd_);
  }

  Window XWindow() const { return w_; }
  HWND Handle() const { return wnd_; }
  bool Minimized() const { return minimized_; }

  void SetTraits(const TWindowTraits& traits) override {
    bool popupChanged = (traits.Kind == TWindowKind::Popup) != (traits_.Kind == TWindowKind::Popup);
    TWindowTraits old = traits_;
    traits_ = traits;
    if (popupChanged) {
      bool wasMapped = mapped_;
      if (wasMapped) XWithdrawWindow(d_.dpy, w_, d_.screen);
      XSetWindowAttributes a{};
      a.override_redirect = traits.Kind == TWindowKind::Popup;
      XChangeWindowAttributes(d_.dpy, w_, CWOverrideRedirect, &a);
      WriteTraits();
      if (wasMapped) XMapRaised(d_.dpy, w_);
      return;
    }
    WriteTraits();
    if (traits.Resizable != old.Resizable || traits.MinWidth != old.MinWidth ||
        traits.MinHeight != old.MinHeight)
      SetHints(minimized_ ? IconicState : NormalState);
    if (mapped_ && d_.Supports(d_.netWmState)) {
      // A mapped window's states change through the window manager.
      ChangeState(traits.Modal != old.Modal, traits.Modal, d_.netWmStateModal);
      ChangeState(traits.SkipTaskbar != old.SkipTaskbar, traits.SkipTaskbar,
                  d_.netWmStateSkipTaskbar);
      ChangeState(traits.Topmost != old.Topmost, traits.Topmost, d_.netWmStateAbove);
    }
  }

  void SetBounds(const TRect& bounds) override {
    bounds_ = bounds;
    SetHints(minimized_ ? IconicState : NormalState);
    XMoveResizeWindow(d_.dpy, w_, bounds.Left, bounds.Top, std::max(bounds.Width(), 1),
                      std::max(bounds.Height(), 1));
  }

  void Show() override {
    minimized_ = false;
    if (withdrawn_) WaitForTheManagersRelease();
    withdrawn_ = false;
    SetHints(NormalState);
    // A map request brings an iconified window back as well.
    mapSerial_ = NextRequest(d_.dpy);
    XMapRaised(d_.dpy, w_);
    mapped_ = true;
  }

  void Hide() override {
    focusPending_ = false;
    if (d_.grabWindow == w_) d_.grabWindow = 0;
    if (!mapped_) return;
    XWithdrawWindow(d_.dpy, w_, d_.screen);
    mapped_ = false;
    minimized_ = false;
    withdrawn_ = true;
  }

  void Minimize() override {
    minimized_ = true;
    if (!HasManager()) {
      // Nothing would show an icon: the window goes until it is restored.
      // Its hints say it is iconic, so other programs can tell it from a
      // hidden one (and map it to restore it).
      SetHints(IconicState);
      XUnmapWindow(d_.dpy, w_);
      return;
    }
    if (!mapped_) {
      SetHints(IconicState);
      mapSerial_ = NextRequest(d_.dpy);
      XMapWindow(d_.dpy, w_);
      mapped_ = true;
      return;
    }
    XIconifyWindow(d_.dpy, w_, d_.screen);
  }

  void SetMaximized(bool maximized) override {
    if (!mapped_) return;
    ChangeState(true, maximized, d_.netWmStateMaxV, d_.netWmStateMaxH);
  }

  void Raise() override {
    if (mapped_) XRaiseWindow(d_.dpy, w_);
  }

  void Activate() override {
    if (!mapped_ || traits_.Kind == TWindowKind::Popup) return;
    if (d_.Supports(d_.netActiveWindow)) {
      SendToManager(d_.netActiveWindow, 1, CurrentTime, 0);
      return;
    }
    XRaiseWindow(d_.dpy, w_);
    // A window just shown is not viewable while its map is on its way
    // through the window manager (long on a loaded machine): it takes the
    // focus once it is (FocusIfPending), or a dialog would come up without
    // the keyboard and its owner, disabled, would keep it.
    focusPending_ = true;
    FocusIfPending();
  }

  // Gives the focus asked for by Activate once the window is viewable.
  void FocusIfPending() {
    if (!focusPending_ || !mapped_) return;
    XWindowAttributes a;
    ErrorTrap trap(d_);
    if (XGetWindowAttributes(d_.dpy, w_, &a) && a.map_state == IsViewable) {
      XSetInputFocus(d_.dpy, w_, RevertToParent, CurrentTime);
      focusPending_ = false;
    }
  }

  void SetTitle(const std::string& title) override {
    std::string utf8 = Cp1250ToUtf8(title);
    XChangeProperty(d_.dpy, w_, d_.netWmName, d_.utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()),
                    static_cast<int>(utf8.size()));
    XChangeProperty(d_.dpy, w_, d_.netWmIconName, d_.utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()),
                    static_cast<int>(utf8.size()));
    // The legacy names, which older window managers read alone: compound
    // text carries every letter of the title (Latin-1 has no "ě" or "ž");
    // Latin-1 only when the title cannot be converted.
    XTextProperty legacy{};
    if (LegacyText(d_.dpy, utf8, legacy)) {
      XSetWMName(d_.dpy, w_, &legacy);
      XSetWMIconName(d_.dpy, w_, &legacy);
      XFree(legacy.value);
    } else {
      std::string latin1 = Cp1250ToLatin1(title);
      XStoreName(d_.dpy, w_, latin1.c_str());
      XSetIconName(d_.dpy, w_, latin1.c_str());
    }
  }

  void SetShape(const std::optional<TRegion>& shape) override {
    if (!shape) {
      XShapeCombineMask(d_.dpy, w_, ShapeBounding, 0, 0, None, ShapeSet);
      return;
    }
    std::vector<XRectangle> rects;
    for (const TRect& r : shape->GetRects())
      rects.push_back({static_cast<short>(r.Left), static_cast<short>(r.Top),
                       static_cast<unsigned short>(r.Width()),
                       static_cast<unsigned short>(r.Height())});
    XShapeCombineRectangles(d_.dpy, w_, ShapeBounding, 0, 0, rects.data(),
                            static_cast<int>(rects.size()), ShapeSet, Unsorted);
  }

  void Present(const TBitmap& surface, const TRect& dirty) override {
    TRect r = IntersectRect(dirty, Bounds(0, 0, surface.GetWidth(), surface.GetHeight()));
    if (r.IsEmpty()) return;
    TX11PixelPacker pack(d_.visual->red_mask, d_.visual->green_mask, d_.visual->blue_mask);
    auto* data = static_cast<std::uint32_t*>(
        std::malloc(static_cast<std::size_t>(r.Width()) * r.Height() * 4));
    if (!data) return;
    for (int y = 0; y < r.Height(); ++y) {
      const std::uint32_t* src =
          surface.Pixels32() + static_cast<std::size_t>(r.Top + y) * surface.GetWidth() + r.Left;
      std::uint32_t* dst = data + static_cast<std::size_t>(y) * r.Width();
      for (int x = 0; x < r.Width(); ++x) dst[x] = pack(src[x]);
    }
    XImage* image = XCreateImage(d_.dpy, d_.visual, static_cast<unsigned>(d_.depth), ZPixmap, 0,
                                 reinterpret_cast<char*>(data), static_cast<unsigned>(r.Width()),
                                 static_cast<unsigned>(r.Height()), 32, 0);
    if (!image) {
      std::free(data);
      return;
    }
    XPutImage(d_.dpy, w_, d_.gc, image, 0, 0, r.Left, r.Top, static_cast<unsigned>(r.Width()),
              static_cast<unsigned>(r.Height()));
    XDestroyImage(image);  // frees the pixels too
  }

  bool GrabPointer() override {
    const bool grabbed =
        XGrabPointer(d_.dpy, w_, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                     GrabModeAsync, GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
    d_.grabWindow = grabbed ? w_ : 0;
    return grabbed;
  }

  void UngrabPointer() override {
    XUngrabPointer(d_.dpy, CurrentTime);
    d_.grabWindow = 0;
  }

  // Through _NET_WM_MOVERESIZE where the window manager supports it: the
  // implicit grab of the press is given up so that it can take the pointer.
  bool BeginMoveResize(LRESULT hit, TPoint screenPt) override {
    if (!mapped_ || traits_.Kind == TWindowKind::Popup || !d_.Supports(d_.netWmMoveResize))
      return false;
    long direction;
    switch (hit) {
      case HTCAPTION: direction = 8; break;
      case HTTOPLEFT: direction = 0; break;
      case HTTOP: direction = 1; break;
      case HTTOPRIGHT: direction = 2; break;
      case HTRIGHT: direction = 3; break;
      case HTBOTTOMRIGHT: direction = 4; break;
      case HTBOTTOM: direction = 5; break;
      case HTBOTTOMLEFT: direction = 6; break;
      case HTLEFT: direction = 7; break;
      default: return false;
    }
    XUngrabPointer(d_.dpy, CurrentTime);
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w_;
    ev.xclient.message_type = d_.netWmMoveResize;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = screenPt.X;
    ev.xclient.data.l[1] = screenPt.Y;
    ev.xclient.data.l[2] = direction;
    ev.xclient.data.l[3] = Button1;
    ev.xclient.data.l[4] = 1;  // a normal application
    XSendEvent(d_.dpy, d_.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XFlush(d_.dpy);
    return true;
  }

  // The window manager's frame around the window, from its property or,
  // for window managers that do not set it, from the frame window.
  void ReadFrame() {
    TRect extents;
    Atom type;
    int format;
    unsigned long count = 0, rest;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d_.dpy, w_, d_.netFrameExtents, 0, 4, False, XA_CARDINAL, &type, &format,
                           &count, &rest, &data) == Success &&
        data && count == 4) {
      auto* v = reinterpret_cast<long*>(data);
      extents = {static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]),
                 static_cast<int>(v[3])};
    } else {
      Window frame = w_, parent = 0, rootWindow, *children = nullptr;
      unsigned n = 0;
      ErrorTrap trap(d_);
      while (XQueryTree(d_.dpy, frame, &rootWindow, &parent, &children, &n)) {
        if (children) XFree(children);
        if (parent == d_.root || !parent) break;
        frame = parent;
      }
      if (frame != w_) {
        int fx, fy, x, y;
        unsigned fw, fh, border, depth;
        Window child;
        if (XGetGeometry(d_.dpy, frame, &rootWindow, &fx, &fy, &fw, &fh, &border, &depth) &&
            XTranslateCoordinates(d_.dpy, w_, d_.root, 0, 0, &x, &y, &child)) {
          int outerW = static_cast<int>(fw + 2 * border),
              outerH = static_cast<int>(fh + 2 * border);
          extents = {x - fx, y - fy, fx + outerW - (x + bounds_.Width()),
                     fy + outerH - (y + bounds_.Height())};
        }
      }
    }
    if (data) XFree(data);
    InputFrameExtents(wnd_, extents);
  }

  void NoteConfigured(const TRect& bounds) { bounds_ = bounds; }
  // An unmap the display reports; `serial` is the event's. One that
  // comes from before the window was mapped again (a hide and a show in
  // quick succession) says nothing of the window now.
  void NoteUnmapped(unsigned long serial) {
    if (serial < mapSerial_) return;
    if (!minimized_) mapped_ = false;
  }
  // A hidden window the display shows all the same: a window manager that
  // took the map request before the withdrawal maps the window, and may
  // leave it mapped on the root when it lets it go. It is withdrawn again.
  void WithdrawIfHidden() {
    if (mapped_ || minimized_) return;
    XWindowAttributes a;
    ErrorTrap trap(d_);
    if (XGetWindowAttributes(d_.dpy, w_, &a) && a.map_state != IsUnmapped)
      XWithdrawWindow(d_.dpy, w_, d_.screen);
  }
  // Mapped again without a window manager while minimised: another
  // program restored it.
  bool NoteMappedWhileMinimized() {
    if (!minimized_ || HasManager()) return false;
    minimized_ = false;
    mapped_ = true;
    SetHints(NormalState);
    return true;
  }

 private:
  // A window withdrawn a moment ago may still be in the window manager's
  // frame: mapped again before the manager has let it go (taken it out of
  // its frame, back onto the root), it races the manager, which may destroy
  // the frame with the window still inside. As a client reusing a
  // withdrawn window must, the show waits for the manager's release: at
  // most about 200 ms (a manager that never answers does not hold the
  // program up longer).
  void WaitForTheManagersRelease() {
    if (!HasManager()) return;
    ErrorTrap trap(d_);
    for (int i = 0; i < 100; ++i) {
      Window root = 0, parent = 0, *children = nullptr;
      unsigned count = 0;
      if (!XQueryTree(d_.dpy, w_, &root, &parent, &children, &count)) return;
      if (children) XFree(children);
      if (parent == root) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  bool HasManager() const {
    XWindowAttributes a;
    return XGetWindowAttributes(d_.dpy, d_.root, &a) &&
           (a.all_event_masks & SubstructureRedirectMask);
  }

  // Placement and initial-state hints: the position asked for is where the
  // window's own area goes, the frame around it (static gravity), so the
  // window manager reports back the position it was given.
  void SetHints(int initialState) {
    XSizeHints hints{};
    hints.flags = USPosition | USSize | PWinGravity;
    hints.x = bounds_.Left;
    hints.y = bounds_.Top;
    hints.width = bounds_.Width();
    hints.height = bounds_.Height();
    hints.win_gravity = StaticGravity;
    if (!traits_.Resizable && traits_.Kind != TWindowKind::Popup) {
      hints.flags |= PMinSize | PMaxSize;
      hints.min_width = hints.max_width = std::max(bounds_.Width(), 1);
      hints.min_height = hints.max_height = std::max(bounds_.Height(), 1);
    } else if (traits_.MinWidth > 0 || traits_.MinHeight > 0) {
      // The smallest size that keeps the window's controls reachable.
      hints.flags |= PMinSize;
      hints.min_width = std::max(traits_.MinWidth, 1);
      hints.min_height = std::max(traits_.MinHeight, 1);
    }
    XSetWMNormalHints(d_.dpy, w_, &hints);
    XWMHints wm{};
    wm.flags = InputHint | StateHint;
    wm.input = traits_.Kind != TWindowKind::Popup;
    wm.initial_state = initialState;
    XSetWMHints(d_.dpy, w_, &wm);
  }

  void WriteTraits() {
    Atom type = d_.netTypeNormal;
    switch (traits_.Kind) {
      case TWindowKind::Dialog:
        type = d_.netTypeDialog;
        break;
      case TWindowKind::Tool:
        type = d_.netTypeUtility;
        break;
      case TWindowKind::Popup:
        type = d_.netTypePopup;
        break;
      default:
        break;
    }
    XChangeProperty(d_.dpy, w_, d_.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
    MotifHints motif{kMwmHintsDecorations, 0, traits_.Decorated ? 1ul : 0ul, 0, 0};
    XChangeProperty(d_.dpy, w_, d_.motifHints, d_.motifHints, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&motif), 5);
    Window owner = 0;
    if (auto it = d_.drivers.find(traits_.Owner); it != d_.drivers.end())
      owner = it->second->XWindow();
    if (owner)
      XSetTransientForHint(d_.dpy, w_, owner);
    else
      XDeleteProperty(d_.dpy, w_, XA_WM_TRANSIENT_FOR);
    // A window manager that keeps the states changes them on request (see
    // SetTraits); without one they are written here, where task bars read
    // them.
    if (!mapped_ || !d_.Supports(d_.netWmState)) {
      std::vector<Atom> states;
      if (traits_.Modal) states.push_back(d_.netWmStateModal);
      if (traits_.SkipTaskbar) states.push_back(d_.netWmStateSkipTaskbar);
      if (traits_.Topmost) states.push_back(d_.netWmStateAbove);
      XChangeProperty(d_.dpy, w_, d_.netWmState, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(states.data()),
                      static_cast<int>(states.size()));
    }
  }

  void SendToManager(Atom type, long a, long b, long c, long e = 0) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w_;
    ev.xclient.message_type = type;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = a;
    ev.xclient.data.l[1] = b;
    ev.xclient.data.l[2] = c;
    ev.xclient.data.l[3] = e;
    XSendEvent(d_.dpy, d_.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
  }

  void ChangeState(bool changed, bool on, Atom first, Atom second = 0) {
    if (!changed) return;
    SendToManager(d_.netWmState, on ? 1 : 0, static_cast<long>(first), static_cast<long>(second),
                  1);
  }

  TX11Backend::Impl& d_;
  HWND wnd_;
  Window w_ = 0;
  TWindowTraits traits_;
  TRect bounds_;
  bool mapped_ = false;
  unsigned long mapSerial_ = 0;  // the request that last mapped the window
  // Withdrawn by Hide since the last show.
  bool withdrawn_ = false;
  bool minimized_ = false;
  bool focusPending_ = false;  // activated before it was viewable
};

TX11Backend::Driver* TX11Backend::Impl::DriverOf(Window w) const {
  auto it = byX.find(w);
  if (it == byX.end()) return nullptr;
  auto d = drivers.find(it->second);
  return d == drivers.end() ? nullptr : d->second;
}

// --- The screen ------------------------------------------------------------------------

TX11Backend::TX11Backend(const std::string& displayName) {
  Display* dpy = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
  if (!dpy) throw EWindowError("Cannot open display \"" + displayName + "\"");
  display_ = dpy;
  impl_ = new Impl;
  Impl& d = *impl_;
  d.dpy = dpy;
  {
    std::lock_guard<std::mutex> guard(g_errorLock);
    if (g_connections.empty()) {
      XErrorHandler previous = XSetErrorHandler(OnXError);
      if (previous != OnXError) g_previousHandler = previous;
    }
    g_connections.push_back(&d);
  }
  d.screen = DefaultScreen(dpy);
  d.root = RootWindow(dpy, d.screen);
  d.visual = DefaultVisual(dpy, d.screen);
  d.depth = DefaultDepth(dpy, d.screen);
  d.gc = XCreateGC(dpy, d.root, 0, nullptr);
  auto atom = [&](const char* name) { return XInternAtom(dpy, name, False); };
  d.wmProtocols = atom("WM_PROTOCOLS");
  d.wmDelete = atom("WM_DELETE_WINDOW");
  d.wmState = atom("WM_STATE");
  d.wmChangeState = atom("WM_CHANGE_STATE");
  d.clipboard = atom("CLIPBOARD");
  d.targets = atom("TARGETS");
  d.utf8 = atom("UTF8_STRING");
  d.text = atom("TEXT");
  d.netWmName = atom("_NET_WM_NAME");
  d.netWmIconName = atom("_NET_WM_ICON_NAME");
  d.transfer = atom("MX_SELECTION");
  d.netWmState = atom("_NET_WM_STATE");
  d.netWmMoveResize = atom("_NET_WM_MOVERESIZE");
  d.netWmStateModal = atom("_NET_WM_STATE_MODAL");
  d.netWmStateSkipTaskbar = atom("_NET_WM_STATE_SKIP_TASKBAR");
  d.netWmStateAbove = atom("_NET_WM_STATE_ABOVE");
  d.netWmStateMaxV = atom("_NET_WM_STATE_MAXIMIZED_VERT");
  d.netWmStateMaxH = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
  d.netWmStateHidden = atom("_NET_WM_STATE_HIDDEN");
  d.netWmWindowType = atom("_NET_WM_WINDOW_TYPE");
  d.netTypeNormal = atom("_NET_WM_WINDOW_TYPE_NORMAL");
  d.netTypeDialog = atom("_NET_WM_WINDOW_TYPE_DIALOG");
  d.netTypeUtility = atom("_NET_WM_WINDOW_TYPE_UTILITY");
  d.netTypePopup = atom("_NET_WM_WINDOW_TYPE_POPUP_MENU");
  d.netActiveWindow = atom("_NET_ACTIVE_WINDOW");
  d.netSupported = atom("_NET_SUPPORTED");
  d.netFrameExtents = atom("_NET_FRAME_EXTENTS");
  d.motifHints = atom("_MOTIF_WM_HINTS");
  d.appTitleAtom = atom("_MX_APPLICATION_TITLE");
  d.netWmIcon = atom("_NET_WM_ICON");
  d.netWmPid = atom("_NET_WM_PID");
  d.selectionWindow = XCreateSimpleWindow(dpy, d.root, 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(dpy, d.selectionWindow, PropertyChangeMask);
  int opcode = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
  if (XkbQueryExtension(dpy, &opcode, &d.xkbEvent, &error, &major, &minor))
    XkbSelectEventDetails(dpy, XkbUseCoreKbd, XkbMapNotify, XkbAllMapComponentsMask,
                          XkbAllMapComponentsMask);
  else
    d.xkbEvent = -1;
  d.keyboard = std::make_unique<TX11Keyboard>(dpy);
}

TX11Backend::~TX11Backend() {
  Impl& d = *impl_;
  d.keyboard.reset();
  XDestroyWindow(d.dpy, d.selectionWindow);
  for (const auto& [shape, cursor] : d.cursors) XFreeCursor(d.dpy, cursor);
  XFreeGC(d.dpy, d.gc);
  XCloseDisplay(d.dpy);
  {
    // The last connection gone, the handler found at the first is put back
    // (unless someone installed another meanwhile).
    std::lock_guard<std::mutex> guard(g_errorLock);
    std::erase(g_connections, &d);
    if (g_connections.empty()) {
      XErrorHandler current = XSetErrorHandler(g_previousHandler);
      if (current != OnXError) XSetErrorHandler(current);
    }
  }
  delete impl_;
}

TSize TX11Backend::ScreenSize() const {
  return {DisplayWidth(impl_->dpy, impl_->screen), DisplayHeight(impl_->dpy, impl_->screen)};
}

TRect TX11Backend::WorkArea() const {
  TSize s = ScreenSize();
  return Bounds(0, 0, s.cx, s.cy);
}

std::unique_ptr<TWindowDriver> TX11Backend::CreateWindowDriver(HWND wnd, const TRect& bounds,
                                                               const TWindowTraits& traits) {
  return std::make_unique<Driver>(*impl_, wnd, bounds, traits);
}

bool TX11Backend::HasWindowManager() const {
  XWindowAttributes a;
  return XGetWindowAttributes(impl_->dpy, impl_->root, &a) &&
         (a.all_event_masks & SubstructureRedirectMask);
}

int TX11Backend::ErrorCount() const { return impl_->errors; }

void TX11Backend::SetCursorShape(int cursor) {
  Impl& d = *impl_;
  const unsigned shape = CursorShapeOf(cursor);
  Cursor& c = d.cursors[shape];
  if (!c) c = XCreateFontCursor(d.dpy, shape);
  if (c == d.cursor) return;
  for (auto& [x, h] : d.byX) XDefineCursor(d.dpy, x, c);
  d.cursor = c;
}

TPoint TX11Backend::CursorPos() const { return impl_->pointer; }

void TX11Backend::Beep() { XBell(impl_->dpy, 0); }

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
  Window owner = XGetSelectionOwner(d.dpy, d.clipboard);
  if (owner == d.selectionWindow) return d.clipboardText;
  if (owner == None) return std::nullopt;
  // UTF-8 first; an owner that has no UTF-8 gives Latin-1 as STRING.
  for (Atom target : {d.utf8, static_cast<Atom>(XA_STRING)}) {
    XConvertSelection(d.dpy, d.clipboard, target, d.transfer, d.selectionWindow, CurrentTime);
    XFlush(d.dpy);
    // The owner answers with a SelectionNotify; wait for it a bounded
    // while, handling other events meanwhile.
    bool answered = false, refused = false;
    std::string text;
    for (int round = 0; round < 100 && !answered; ++round) {
      XEvent e;
      while (!answered && XPending(d.dpy)) {
        XNextEvent(d.dpy, &e);
        if (e.type == SelectionNotify && e.xselection.requestor == d.selectionWindow &&
            e.xselection.selection == d.clipboard) {
          answered = true;
          if (e.xselection.property == None) {
            refused = true;
            break;
          }
          Atom type;
          int format;
          unsigned long count, rest;
          unsigned char* data = nullptr;
          XGetWindowProperty(d.dpy, d.selectionWindow, d.transfer, 0, 1 << 24, True,
                             AnyPropertyType, &type, &format, &count, &rest, &data);
          if (data) text.assign(reinterpret_cast<char*>(data), count);
          if (data) XFree(data);
          if (type == XA_STRING) text = Cp1250ToUtf8(Latin1ToCp1250(text));
        } else {
          HandleEvent(&e);
        }
      }
      if (!answered) {
        pollfd p{ConnectionNumber(d.dpy), POLLIN, 0};
        poll(&p, 1, 20);
      }
    }
    if (!answered) return std::nullopt;
    if (!refused) return Utf8ToCp1250(text);
  }
  return std::nullopt;
}

int TX11Backend::EventFd() const { return ConnectionNumber(impl_->dpy); }

void TX11Backend::ProcessEvents() {
  Impl& d = *impl_;
  while (XPending(d.dpy)) {
    XEvent e;
    XNextEvent(d.dpy, &e);
    const bool input = e.type == ButtonPress || e.type == ButtonRelease || e.type == KeyPress ||
                       e.type == KeyRelease;
    HandleEvent(&e);
    if (input) break;
  }
}

void TX11Backend::ProcessExposures() {
  Impl& d = *impl_;
  XEvent e;
  auto isExpose = [](Display*, XEvent* event, XPointer) -> Bool { return event->type == Expose; };
  while (XCheckIfEvent(d.dpy, &e, isExpose, nullptr)) HandleEvent(&e);
  XFlush(d.dpy);
}

bool TX11Backend::HasQueuedEvents() const { return XEventsQueued(impl_->dpy, QueuedAlready) > 0; }

void TX11Backend::Flush() { XSync(impl_->dpy, False); }

unsigned long TX11Backend::NativeWindow(HWND wnd) const {
  auto it = impl_->drivers.find(wnd);
  return it == impl_->drivers.end() ? 0 : it->second->XWindow();
}

void TX11Backend::HandleEvent(void* event) {
  Impl& d = *impl_;
  XEvent& e = *static_cast<XEvent*>(event);
  if (d.xkbEvent >= 0 && e.type == d.xkbEvent) {
    auto& xkb = reinterpret_cast<XkbEvent&>(e);
    if (xkb.any.xkb_type == XkbMapNotify) {
      XkbRefreshKeyboardMapping(&xkb.map);
      d.keyboard->Refresh();
    }
    return;
  }
  if (e.type == KeyPress && e.xkey.window == d.root) {
    // A hot key: the grab gives it to the root window.
    UINT modifiers = 0;
    if (e.xkey.state & ControlMask) modifiers |= MOD_CONTROL;
    if (e.xkey.state & Mod1Mask) modifiers |= MOD_ALT;
    if (e.xkey.state & ShiftMask) modifiers |= MOD_SHIFT;
    if (e.xkey.state & Mod4Mask) modifiers |= MOD_WIN;
    if (int vk = d.keyboard->VirtualKeyOfCode(e.xkey.keycode))
      InputHotKey(modifiers, static_cast<UINT>(vk));
    return;
  }
  if (e.type == KeyPress || e.type == KeyRelease) {
    HWND h = 0;
    if (auto it = d.byX.find(e.xkey.window); it != d.byX.end()) h = it->second;
    if (!h) return;
    bool press = e.type == KeyPress;
    XEvent before = e;  // the input method may rewrite the event it takes
    if (d.keyboard->Filter(&e)) {
      // A dead key or a part of a compose sequence: the program hears of
      // the key, the input method makes the letter later.
      if (press && before.xkey.keycode)
        if (int vk = d.keyboard->Translate(&before).virtualKey) InputKey(vk, true, 0);
      return;
    }
    TX11Keyboard::Key key = d.keyboard->Translate(&e);
    std::size_t first = 0;
    if (key.virtualKey) {
      char ch = press && key.text.size() == 1 ? key.text[0] : 0;
      InputKey(key.virtualKey, press, ch);
      first = ch ? 1 : 0;
    }
    if (press)
      for (std::size_t i = first; i < key.text.size(); ++i) InputChar(key.text[i]);
    return;
  }
  switch (e.type) {
    case Expose:
      if (auto it = d.byX.find(e.xexpose.window); it != d.byX.end())
        InputExpose(it->second,
                    Bounds(e.xexpose.x, e.xexpose.y, e.xexpose.width, e.xexpose.height));
      // The first exposure of a window shows it is viewable at last (its
      // own map may come before the window manager's frame is mapped).
      if (Driver* drv = d.DriverOf(e.xexpose.window)) drv->FocusIfPending();
      break;
    case ConfigureNotify: {
      Driver* drv = d.DriverOf(e.xconfigure.window);
      if (!drv) break;
      int x = e.xconfigure.x, y = e.xconfigure.y;
      if (!e.xconfigure.send_event) {
        // A real event is relative to the parent (the window manager's
        // frame): the root position is asked for.
        Window child;
        ErrorTrap trap(d);
        XTranslateCoordinates(d.dpy, e.xconfigure.window, d.root, 0, 0, &x, &y, &child);
      }
      TRect bounds = Bounds(x, y, e.xconfigure.width, e.xconfigure.height);
      drv->NoteConfigured(bounds);
      HWND h = drv->Handle();
      drv->ReadFrame();
      InputBounds(h, bounds);
      break;
    }
    case ReparentNotify:
      if (Driver* drv = d.DriverOf(e.xreparent.window)) {
        drv->ReadFrame();
        drv->WithdrawIfHidden();
      }
      break;
    case UnmapNotify:
      if (Driver* drv = d.DriverOf(e.xunmap.window)) drv->NoteUnmapped(e.xunmap.serial);
      break;
    case MapNotify:
      if (Driver* drv = d.DriverOf(e.xmap.window)) {
        drv->WithdrawIfHidden();
        if (drv->NoteMappedWhileMinimized()) InputShowState(drv->Handle(), TWindowShowState::Normal);
        drv->FocusIfPending();
      }
      break;
    case PropertyNotify: {
      Driver* drv = d.DriverOf(e.xproperty.window);
      if (!drv) break;
      HWND h = drv->Handle();
      if (e.xproperty.atom == d.wmState) {
        Atom type;
        int format;
        unsigned long count = 0, rest;
        unsigned char* data = nullptr;
        long state = -1;
        if (XGetWindowProperty(d.dpy, e.xproperty.window, d.wmState, 0, 2, False, d.wmState, &type,
                               &format, &count, &rest, &data) == Success &&
            data && count >= 1)
          state = reinterpret_cast<long*>(data)[0];
        if (data) XFree(data);
        if (state == IconicState)
          InputShowState(h, TWindowShowState::Minimized);
        else if (state == NormalState && IsIconic(h))
          InputShowState(h, TWindowShowState::Normal);
      } else if (e.xproperty.atom == d.netFrameExtents) {
        drv->ReadFrame();
      } else if (e.xproperty.atom == d.netWmState) {
        Atom type;
        int format;
        unsigned long count = 0, rest;
        unsigned char* data = nullptr;
        bool maxV = false, maxH = false, hidden = false;
        if (XGetWindowProperty(d.dpy, e.xproperty.window, d.netWmState, 0, 64, False, XA_ATOM,
                               &type, &format, &count, &rest, &data) == Success &&
            data) {
          auto* atoms = reinterpret_cast<Atom*>(data);
          for (unsigned long i = 0; i < count; ++i) {
            maxV = maxV || atoms[i] == d.netWmStateMaxV;
            maxH = maxH || atoms[i] == d.netWmStateMaxH;
            hidden = hidden || atoms[i] == d.netWmStateHidden;
          }
        }
        if (data) XFree(data);
        if (!hidden) {
          if (maxV && maxH && !IsZoomed(h))
            InputShowState(h, TWindowShowState::Maximized);
          else if (!(maxV && maxH) && IsZoomed(h))
            InputShowState(h, TWindowShowState::Normal);
        }
      }
      break;
    }
    case FocusIn:
    case FocusOut: {
      if (e.xfocus.mode != NotifyNormal && e.xfocus.mode != NotifyWhileGrabbed) break;
      if (e.xfocus.detail == NotifyInferior || e.xfocus.detail == NotifyPointer) break;
      // While a menu of ours has the pointer, a window manager whose focus
      // follows the pointer lets the focus go (to the pointer's root, or
      // nowhere) when the pointer goes onto the menu: the keys still come
      // to us, and the menu stays. Focus given to another window does end it.
      if (e.type == FocusOut && d.grabWindow) {
        Window now = None;
        int revert = 0;
        XGetInputFocus(d.dpy, &now, &revert);
        if (now == PointerRoot || now == None || d.byX.count(now)) break;
      }
      if (auto it = d.byX.find(e.xfocus.window); it != d.byX.end())
        InputActivate(it->second, e.type == FocusIn);
      break;
    }
    case ButtonPress:
    case ButtonRelease: {
      bool down = e.type == ButtonPress;
      d.pointer = {e.xbutton.x_root, e.xbutton.y_root};
      UINT msg = 0;
      switch (e.xbutton.button) {
        case Button1:
          msg = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
          break;
        case Button2:
          msg = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
          break;
        case Button3:
          msg = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
          break;
        case Button4:
          if (down) InputWheel(d.pointer, WHEEL_DELTA);
          break;
        case Button5:
          if (down) InputWheel(d.pointer, -WHEEL_DELTA);
          break;
        default:
          break;
      }
      if (msg) InputMouse(d.pointer, msg);
      break;
    }
    case MotionNotify:
      d.pointer = {e.xmotion.x_root, e.xmotion.y_root};
      InputMouse(d.pointer, WM_MOUSEMOVE);
      break;
    case LeaveNotify:
      if (e.xcrossing.mode == NotifyNormal && e.xcrossing.detail != NotifyInferior)
        InputMouseLeave();
      break;
    case MappingNotify:
      XRefreshKeyboardMapping(&e.xmapping);
      d.keyboard->Refresh();
      break;
    case ClientMessage:
      if (e.xclient.message_type == d.wmProtocols &&
          static_cast<Atom>(e.xclient.data.l[0]) == d.wmDelete)
        if (auto it = d.byX.find(e.xclient.window); it != d.byX.end()) InputClose(it->second);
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
        ErrorTrap trap(d);  // the requestor may be gone
        if (r.target == d.targets) {
          Atom offered[] = {d.targets, d.utf8, d.text, XA_STRING};
          XChangeProperty(d.dpy, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                          reinterpret_cast<unsigned char*>(offered), 4);
          reply.property = property;
        } else if (r.target == d.utf8 || r.target == d.text) {
          std::string text = Cp1250ToUtf8(*d.clipboardText);
          XChangeProperty(d.dpy, r.requestor, property, d.utf8, 8, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<int>(text.size()));
          reply.property = property;
        } else if (r.target == XA_STRING) {
          std::string text = Cp1250ToLatin1(*d.clipboardText);
          XChangeProperty(d.dpy, r.requestor, property, XA_STRING, 8, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<int>(text.size()));
          reply.property = property;
        }
        XSendEvent(d.dpy, r.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
      } else {
        XSendEvent(d.dpy, r.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
      }
      break;
    }
    default:
      break;
  }
}

// --- Desktop settings and lock keys -------------------------------------------------------------

TDesktopSettings TX11Backend::DesktopSettings() const {
  Impl& d = *impl_;
  TDesktopSettings s;
  s.ColorDepth = d.depth;
  int timeout = 0, interval = 0, blanking = 0, exposures = 0;
  XGetScreenSaver(d.dpy, &timeout, &interval, &blanking, &exposures);
  s.ScreenSaverSeconds = std::max(timeout, 0);
  if (XkbDescPtr desc = XkbGetMap(d.dpy, 0, XkbUseCoreKbd)) {
    if (XkbGetControls(d.dpy, XkbRepeatKeysMask, desc) == Success && desc->ctrls) {
      s.KeyRepeatDelayMs = desc->ctrls->repeat_delay;
      if (desc->ctrls->repeat_interval)
        s.KeyRepeatRate = static_cast<int>(1000 / desc->ctrls->repeat_interval);
    }
    XkbFreeKeyboard(desc, 0, True);
  }
  return s;
}

namespace {
const char* LockIndicatorName(int virtualKey) {
  switch (virtualKey) {
    case VK_NUMLOCK:
      return "Num Lock";
    case VK_CAPITAL:
      return "Caps Lock";
    case VK_SCROLL:
      return "Scroll Lock";
    default:
      return nullptr;
  }
}
}  // namespace

std::optional<bool> TX11Backend::LockKeyState(int virtualKey) const {
  const char* name = LockIndicatorName(virtualKey);
  if (!name) return std::nullopt;
  Impl& d = *impl_;
  Bool on = False;
  if (!XkbGetNamedIndicator(d.dpy, XInternAtom(d.dpy, name, False), nullptr, &on, nullptr, nullptr))
    return std::nullopt;
  return on == True;
}

bool TX11Backend::SetLockKeyState(int virtualKey, bool on) {
  Impl& d = *impl_;
  // Caps Lock and Num Lock are modifiers that can be locked; Scroll Lock
  // has none.
  unsigned mask = virtualKey == VK_CAPITAL   ? LockMask
                  : virtualKey == VK_NUMLOCK ? XkbKeysymToModifiers(d.dpy, XK_Num_Lock)
                                             : 0;
  if (!mask) return false;
  if (!XkbLockModifiers(d.dpy, XkbUseCoreKbd, mask, on ? mask : 0)) return false;
  XSync(d.dpy, False);
  return true;
}

// --- Hot keys ------------------------------------------------------------------------------

unsigned TX11Backend::Impl::LockVariant(int i) const {
  return ((i & 1) ? LockMask : 0) | ((i & 2) ? numLockMask : 0);
}

bool TX11Backend::GrabHotKey(UINT modifiers, UINT virtualKey) {
  Impl& d = *impl_;
  std::vector<unsigned> codes = d.keyboard->KeyCodesOf(static_cast<int>(virtualKey));
  if (codes.empty()) return false;
  d.numLockMask = XkbKeysymToModifiers(d.dpy, XK_Num_Lock);
  unsigned mods =
      ((modifiers & MOD_CONTROL) ? ControlMask : 0) | ((modifiers & MOD_ALT) ? Mod1Mask : 0) |
      ((modifiers & MOD_SHIFT) ? ShiftMask : 0) | ((modifiers & MOD_WIN) ? Mod4Mask : 0);
  int before = d.trapped;
  {
    ErrorTrap trap(d);  // a grab another client holds fails with BadAccess
    for (unsigned code : codes)
      for (int i = 0; i < 4; ++i)
        XGrabKey(d.dpy, static_cast<int>(code), mods | d.LockVariant(i), d.root, False,
                 GrabModeAsync, GrabModeAsync);
  }
  if (d.trapped != before) {
    ErrorTrap trap(d);
    for (unsigned code : codes)
      for (int i = 0; i < 4; ++i)
        XUngrabKey(d.dpy, static_cast<int>(code), mods | d.LockVariant(i), d.root);
    return false;
  }
  d.grabs.push_back({modifiers, virtualKey, std::move(codes)});
  return true;
}

void TX11Backend::UngrabHotKey(UINT modifiers, UINT virtualKey) {
  Impl& d = *impl_;
  auto it = std::find_if(d.grabs.begin(), d.grabs.end(), [&](const Impl::Grab& g) {
    return g.modifiers == modifiers && g.vk == virtualKey;
  });
  if (it == d.grabs.end()) return;
  unsigned mods =
      ((modifiers & MOD_CONTROL) ? ControlMask : 0) | ((modifiers & MOD_ALT) ? Mod1Mask : 0) |
      ((modifiers & MOD_SHIFT) ? ShiftMask : 0) | ((modifiers & MOD_WIN) ? Mod4Mask : 0);
  {
    ErrorTrap trap(d);
    for (unsigned code : it->codes)
      for (int i = 0; i < 4; ++i)
        XUngrabKey(d.dpy, static_cast<int>(code), mods | d.LockVariant(i), d.root);
  }
  d.grabs.erase(it);
}

// --- Other programs ---------------------------------------------------------------------------

void TX11Backend::Impl::WriteAppTitle(Window w) const {
  if (appTitle.empty()) {
    XDeleteProperty(dpy, w, appTitleAtom);
    return;
  }
  XChangeProperty(dpy, w, appTitleAtom, utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(appTitle.data()),
                  static_cast<int>(appTitle.size()));
}

// The process and the machine the window belongs to: a desktop (and any
// other program) tells this copy's windows from those of other copies by
// them.
void TX11Backend::Impl::WriteOwner(Window w) const {
  const unsigned long pid = static_cast<unsigned long>(getpid());
  XChangeProperty(dpy, w, netWmPid, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0 || !host[0]) return;
  char* names[] = {host};
  XTextProperty machine;
  if (!XStringListToTextProperty(names, 1, &machine)) return;
  XSetWMClientMachine(dpy, w, &machine);
  XFree(machine.value);
}

void TX11Backend::Impl::WriteIcon(Window w) const {
  if (icon.empty()) {
    XDeleteProperty(dpy, w, netWmIcon);
    return;
  }
  XChangeProperty(dpy, w, netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(icon.data()),
                  static_cast<int>(icon.size()));
}

TX11Backend::Impl::OtherState TX11Backend::Impl::StateOf(Window w) {
  ErrorTrap trap(*this);  // the window may go at any moment
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy, w, &a)) return OtherState::Gone;
  // A window manager keeps the ICCCM state of the windows it manages.
  Atom type;
  int format;
  unsigned long count = 0, rest;
  unsigned char* data = nullptr;
  long state = -1;
  if (XGetWindowProperty(dpy, w, wmState, 0, 2, False, wmState, &type, &format, &count, &rest,
                         &data) == Success &&
      data && count >= 1)
    state = reinterpret_cast<long*>(data)[0];
  if (data) XFree(data);
  if (state == NormalState) return OtherState::Normal;
  if (state == IconicState) return OtherState::Iconic;
  if (state == WithdrawnState) return OtherState::Withdrawn;
  // Without one: a mapped window is shown; an unmapped one is minimised
  // when its hints say so (the program unmapped it to minimise it).
  if (a.map_state != IsUnmapped) return OtherState::Normal;
  XWMHints* hints = XGetWMHints(dpy, w);
  bool iconic = hints && (hints->flags & StateHint) && hints->initial_state == IconicState;
  if (hints) XFree(hints);
  return iconic ? OtherState::Iconic : OtherState::Withdrawn;
}

void TX11Backend::SetApplicationTitle(const std::string& title) {
  Impl& d = *impl_;
  d.appTitle = Cp1250ToUtf8(title);
  for (const auto& [x, h] : d.byX) d.WriteAppTitle(x);
}

void TX11Backend::SetApplicationIcon(const TBitmap& picture) {
  Impl& d = *impl_;
  d.icon.clear();
  const int w = picture.GetWidth(), h = picture.GetHeight();
  if (w > 0 && h > 0) {
    d.icon.reserve(2 + static_cast<std::size_t>(w) * h);
    d.icon.push_back(static_cast<unsigned long>(w));
    d.icon.push_back(static_cast<unsigned long>(h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // The picture's colour has red in the low byte; the property wants
        // alpha, red, green, blue from the high byte down.
        const auto c = static_cast<std::uint32_t>(picture.GetPixel(x, y));
        const unsigned long argb = 0xFF000000ul | ((c & 0xFFu) << 16) | (c & 0xFF00u) |
                                   ((c >> 16) & 0xFFu);
        d.icon.push_back(argb);
      }
  }
  for (const auto& [x, h2] : d.byX) d.WriteIcon(x);
  XFlush(d.dpy);
}

std::uint64_t TX11Backend::FindOtherApplicationWindow(const std::string& title) {
  Impl& d = *impl_;
  const std::string wanted = Cp1250ToUtf8(title);
  auto children = [&](Window w) {
    std::vector<Window> out;
    Window rootWindow, parent, *list = nullptr;
    unsigned n = 0;
    ErrorTrap trap(d);
    if (XQueryTree(d.dpy, w, &rootWindow, &parent, &list, &n)) out.assign(list, list + n);
    if (list) XFree(list);
    return out;  // bottom first
  };
  auto matches = [&](Window w) {
    if (d.byX.count(w)) return false;  // this program's own
    Atom type;
    int format;
    unsigned long count = 0, rest;
    unsigned char* data = nullptr;
    std::string found;
    XWindowAttributes a;
    Window owner = 0;
    ErrorTrap trap(d);
    if (XGetWindowProperty(d.dpy, w, d.appTitleAtom, 0, 4096, False, d.utf8, &type, &format, &count,
                           &rest, &data) == Success &&
        data)
      found.assign(reinterpret_cast<char*>(data), count);
    if (data) XFree(data);
    // The program's normal windows only: no popup, no dialog.
    if (found != wanted || !XGetWindowAttributes(d.dpy, w, &a) || a.override_redirect) return false;
    if (XGetTransientForHint(d.dpy, w, &owner) && owner) return false;
    Impl::OtherState state = d.StateOf(w);
    return state == Impl::OtherState::Normal || state == Impl::OtherState::Iconic;
  };
  // The windows on the root, topmost first, each with the window inside
  // the frame a window manager may have put around it.
  std::vector<Window> top = children(d.root);
  for (auto it = top.rbegin(); it != top.rend(); ++it) {
    std::vector<Window> level{*it};
    for (int depth = 0; depth < 3 && !level.empty(); ++depth) {
      std::vector<Window> next;
      for (Window w : level) {
        if (matches(w)) return w;
        for (Window c : children(w)) next.push_back(c);
      }
      level = std::move(next);
    }
  }
  return 0;
}

bool TX11Backend::OtherWindowIconic(std::uint64_t wnd) {
  return impl_->StateOf(static_cast<Window>(wnd)) == Impl::OtherState::Iconic;
}

bool TX11Backend::RestoreOtherWindow(std::uint64_t wnd) {
  Impl& d = *impl_;
  Window w = static_cast<Window>(wnd);
  if (d.StateOf(w) == Impl::OtherState::Gone) return false;
  {
    // Mapping an iconic window is how ICCCM asks its window manager to
    // restore it; without one it simply shows it again.
    ErrorTrap trap(d);
    XMapRaised(d.dpy, w);
  }
  return ActivateOtherWindow(wnd);
}

bool TX11Backend::ActivateOtherWindow(std::uint64_t wnd) {
  Impl& d = *impl_;
  Window w = static_cast<Window>(wnd);
  if (d.StateOf(w) == Impl::OtherState::Gone) return false;
  ErrorTrap trap(d);
  if (d.Supports(d.netActiveWindow)) {
    // As a pager asks (source 2): the window manager restores and raises it.
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = d.netActiveWindow;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = 2;
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(d.dpy, d.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XFlush(d.dpy);
    return true;
  }
  XRaiseWindow(d.dpy, w);
  // The focus can go only to a viewable window; the map of a restored
  // window may still be on its way through the window manager.
  for (int i = 0; i < 50; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(d.dpy, w, &a) && a.map_state == IsViewable) {
      XSetInputFocus(d.dpy, w, RevertToParent, CurrentTime);
      XFlush(d.dpy);
      return true;
    }
    XSync(d.dpy, False);
    pollfd p{ConnectionNumber(d.dpy), 0, 0};
    poll(&p, 1, 20);
  }
  return false;
}

TBitmap TX11Backend::CaptureScreen(const TRect& rect) const {
  Impl& d = *impl_;
  TBitmap out(rect.Width(), rect.Height(), pf24bit);
  XImage* image = XGetImage(d.dpy, d.root, rect.Left, rect.Top, static_cast<unsigned>(rect.Width()),
                            static_cast<unsigned>(rect.Height()), AllPlanes, ZPixmap);
  if (!image) throw EWindowError("Cannot read the screen");
  int rs = MaskShift(image->red_mask), gs = MaskShift(image->green_mask),
      bs = MaskShift(image->blue_mask);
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
