#include "platform/gui/backend/x11_tray.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/gui/backend/x11_backend.h"
#include "platform/gui/backend/x11_pixels.h"
#include "platform/gui/icon.h"
#include "platform/gui/shell_tray.h"
#include "platform/gui/window_system.h"
#include "platform/rtl/code_page.h"

namespace {

// The system-tray protocol's and XEMBED's numbers.
constexpr long kRequestDock = 0;
constexpr long kXEmbedMapped = 1;

// --- Errors -------------------------------------------------------------------------
// The tray's connections are known here; their errors are races with the
// tray host and are dropped. Others go to the handler found at the first
// connection.

std::mutex g_errorLock;
std::vector<Display*> g_trays;
XErrorHandler g_previous = nullptr;
thread_local bool t_forwarding = false;

int OnTrayError(Display* dpy, XErrorEvent* e) {
  {
    std::lock_guard<std::mutex> guard(g_errorLock);
    if (std::find(g_trays.begin(), g_trays.end(), dpy) != g_trays.end()) return 0;
  }
  // Another handler may forward to this one again: once is enough.
  if (t_forwarding || !g_previous) return 0;
  t_forwarding = true;
  int r = g_previous(dpy, e);
  t_forwarding = false;
  return r;
}

void AddConnection(Display* dpy) {
  std::lock_guard<std::mutex> guard(g_errorLock);
  if (g_trays.empty()) {
    XErrorHandler previous = XSetErrorHandler(OnTrayError);
    if (previous != OnTrayError) g_previous = previous;
  }
  g_trays.push_back(dpy);
}

void RemoveConnection(Display* dpy) {
  std::lock_guard<std::mutex> guard(g_errorLock);
  std::erase(g_trays, dpy);
  if (g_trays.empty()) {
    XErrorHandler current = XSetErrorHandler(g_previous);
    if (current != OnTrayError) XSetErrorHandler(current);
  }
}

}  // namespace

struct TX11Tray::Impl {
  Display* dpy = nullptr;
  int screen = 0;
  Window root = 0;
  Atom selection, manager, opcode, xembedInfo, netWmName, utf8, trayVisual;
  Window host = 0;  // the tray host's window; 0: none
  std::map<Window, Icon*> icons;
  std::uint64_t thread = 0;
  bool scheduled = false;  // a look at events already read is posted to the loop
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);

  ~Impl() {
    if (!dpy) return;
    XCloseDisplay(dpy);
    RemoveConnection(dpy);
  }

  void FindHost();
  void Process();
  // Events may have been read from the connection by a request that waited
  // for its answer: the loop would not see them on the socket, so a look at
  // them is posted.
  void LookLater();
  void HostGone();
};

// --- An icon ----------------------------------------------------------------------------

class TX11Tray::Icon : public TTrayIconDriver {
 public:
  Icon(std::shared_ptr<Impl> tray, HWND owner, UINT id, const TIcon& icon, const std::string& tip)
      : d_(std::move(tray)), owner_(owner), id_(id), icon_(icon) {
    Impl& d = *d_;
    Display* dpy = d.dpy;
    visual_ = DefaultVisual(dpy, d.screen);
    depth_ = DefaultDepth(dpy, d.screen);
    ChooseVisual();
    int size = std::clamp(std::max(icon.GetWidth(), icon.GetHeight()), 16, 64);
    width_ = height_ = size;
    XSetWindowAttributes a{};
    unsigned long mask = CWEventMask;
    a.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask |
                   PointerMotionMask | EnterWindowMask | LeaveWindowMask;
    if (argb_) {
      colormap_ = XCreateColormap(dpy, d.root, visual_, AllocNone);
      a.colormap = colormap_;
      a.border_pixel = 0;
      a.background_pixel = 0;
      mask |= CWColormap | CWBorderPixel | CWBackPixel;
    } else {
      // Masked pixels show the host's background.
      a.background_pixmap = ParentRelative;
      mask |= CWBackPixmap;
    }
    w_ = XCreateWindow(dpy, d.root, 0, 0, static_cast<unsigned>(size), static_cast<unsigned>(size),
                       0, depth_, InputOutput, visual_, mask, &a);
    gc_ = XCreateGC(dpy, w_, 0, nullptr);
    long info[2] = {0, kXEmbedMapped};  // XEMBED version 0: map the icon when embedded
    XChangeProperty(dpy, w_, d.xembedInfo, d.xembedInfo, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(info), 2);
    XClassHint cls{const_cast<char*>("mixolvar"), const_cast<char*>("Mixolvar")};
    XSetClassHint(dpy, w_, &cls);
    XSizeHints hints{};
    hints.flags = PBaseSize | PMinSize;
    hints.base_width = hints.base_height = hints.min_width = hints.min_height = size;
    XSetWMNormalHints(dpy, w_, &hints);
    SetTip(tip);
    d.icons[w_] = this;
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = d.host;
    ev.xclient.message_type = d.opcode;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = CurrentTime;
    ev.xclient.data.l[1] = kRequestDock;
    ev.xclient.data.l[2] = static_cast<long>(w_);
    XSendEvent(dpy, d.host, False, NoEventMask, &ev);
    XFlush(dpy);
  }

  ~Icon() override {
    Impl& d = *d_;
    d.icons.erase(w_);
    XFreeGC(d.dpy, gc_);
    XDestroyWindow(d.dpy, w_);
    if (colormap_) XFreeColormap(d.dpy, colormap_);
    XFlush(d.dpy);
  }

  std::pair<HWND, UINT> Key() const { return {owner_, id_}; }

  void SetIcon(const TIcon& icon) override {
    icon_ = icon;
    Paint();
  }

  void SetTip(const std::string& tip) override {
    std::string utf8 = Cp1250ToUtf8(tip);
    for (Atom name : {d_->netWmName, static_cast<Atom>(XA_WM_NAME)})
      XChangeProperty(d_->dpy, w_, name, d_->utf8, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(utf8.data()),
                      static_cast<int>(utf8.size()));
    XFlush(d_->dpy);
  }

  // Handles an event of the icon's window. The icon may be gone afterwards
  // (reported lost).
  void Handle(XEvent& e) {
    Display* dpy = d_->dpy;
    switch (e.type) {
      case Expose:
        if (e.xexpose.count == 0) Paint();
        break;
      case ConfigureNotify:
        if (e.xconfigure.width != width_ || e.xconfigure.height != height_) {
          width_ = e.xconfigure.width;
          height_ = e.xconfigure.height;
          Paint();
        }
        break;
      case ReparentNotify:
        // Back on the root window: the host put the icon out, or went and
        // the server gave the icon back.
        if (e.xreparent.parent == d_->root) InputTrayIconLost(owner_, id_);
        break;
      case ButtonPress:
      case ButtonRelease: {
        bool down = e.type == ButtonPress;
        if (down) {
          // The press grabbed the pointer for this connection; a menu the
          // program opens now must be able to take it.
          XUngrabPointer(dpy, e.xbutton.time);
          XFlush(dpy);
        }
        UINT msg = 0;
        if (e.xbutton.button == Button1) msg = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        if (e.xbutton.button == Button2) msg = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        if (e.xbutton.button == Button3) msg = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        if (msg) InputTrayMouse(owner_, id_, msg, {e.xbutton.x_root, e.xbutton.y_root});
        break;
      }
      case MotionNotify:
        InputTrayMouse(owner_, id_, WM_MOUSEMOVE, {e.xmotion.x_root, e.xmotion.y_root});
        break;
      case EnterNotify:
        InputTrayMouse(owner_, id_, WM_MOUSEMOVE, {e.xcrossing.x_root, e.xcrossing.y_root});
        break;
      case LeaveNotify:
        InputTrayMouseLeave(owner_, id_);
        break;
      default:
        break;
    }
  }

 private:
  // The host's ARGB visual, when it names one, gives real transparency.
  void ChooseVisual() {
    Impl& d = *d_;
    Atom type;
    int format;
    unsigned long count = 0, rest;
    unsigned char* data = nullptr;
    VisualID id = 0;
    if (XGetWindowProperty(d.dpy, d.host, d.trayVisual, 0, 1, False, XA_VISUALID, &type, &format,
                           &count, &rest, &data) == Success &&
        data && count == 1)
      id = static_cast<VisualID>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    if (!id) return;
    XVisualInfo want{};
    want.visualid = id;
    want.screen = d.screen;
    int n = 0;
    XVisualInfo* found = XGetVisualInfo(d.dpy, VisualIDMask | VisualScreenMask, &want, &n);
    if (found && n > 0 && found->depth == 32 && found->c_class == TrueColor) {
      visual_ = found->visual;
      depth_ = 32;
      argb_ = true;
    }
    if (found) XFree(found);
  }

  // The picture, scaled to fit the window and centred: grown by whole
  // multiples, shrunk to fit.
  void Paint() {
    Impl& d = *d_;
    if (width_ <= 0 || height_ <= 0) return;
    int iw = icon_.GetWidth(), ih = icon_.GetHeight();
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width_) * height_, 0);
    std::vector<unsigned char> opaque(pixels.size(), 0);
    if (iw > 0 && ih > 0) {
      int dw, dh;
      if (iw <= width_ && ih <= height_) {
        int k = std::min(width_ / iw, height_ / ih);
        dw = iw * k;
        dh = ih * k;
      } else {
        double k = std::min(static_cast<double>(width_) / iw, static_cast<double>(height_) / ih);
        dw = std::max(1, static_cast<int>(iw * k));
        dh = std::max(1, static_cast<int>(ih * k));
      }
      int ox = (width_ - dw) / 2, oy = (height_ - dh) / 2;
      const TBitmap& image = icon_.GetImage();
      unsigned long rm = visual_->red_mask, gm = visual_->green_mask, bm = visual_->blue_mask;
      TX11PixelPacker pack(rm, gm, bm, argb_ ? static_cast<std::uint32_t>(~(rm | gm | bm)) : 0);
      for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
          int sx = x * iw / dw, sy = y * ih / dh;
          if (!icon_.IsOpaque(sx, sy)) continue;
          std::uint32_t p = image.Pixels32()[static_cast<std::size_t>(sy) * iw + sx];
          std::size_t at = static_cast<std::size_t>(oy + y) * width_ + ox + x;
          pixels[at] = pack(p);
          opaque[at] = 1;
        }
    }
    if (!argb_) XClearWindow(d.dpy, w_);
    Pixmap mask = 0;
    if (!argb_) {
      // Only the opaque pixels are put: a one-bit clip mask of them.
      int stride = (width_ + 7) / 8;
      std::vector<char> bits(static_cast<std::size_t>(stride) * height_, 0);
      for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
          if (opaque[static_cast<std::size_t>(y) * width_ + x])
            bits[static_cast<std::size_t>(y) * stride + x / 8] |= static_cast<char>(1 << (x % 8));
      mask = XCreateBitmapFromData(d.dpy, w_, bits.data(), static_cast<unsigned>(width_),
                                   static_cast<unsigned>(height_));
      XSetClipMask(d.dpy, gc_, mask);
    }
    XImage* image =
        XCreateImage(d.dpy, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                     reinterpret_cast<char*>(pixels.data()), static_cast<unsigned>(width_),
                     static_cast<unsigned>(height_), 32, 0);
    if (image) {
      XPutImage(d.dpy, w_, gc_, image, 0, 0, 0, 0, static_cast<unsigned>(width_),
                static_cast<unsigned>(height_));
      image->data = nullptr;  // the pixels are the vector's
      XDestroyImage(image);
    }
    if (mask) {
      XSetClipMask(d.dpy, gc_, None);
      XFreePixmap(d.dpy, mask);
    }
    XFlush(d.dpy);
  }

  std::shared_ptr<Impl> d_;
  HWND owner_;
  UINT id_;
  TIcon icon_;
  Window w_ = 0;
  GC gc_ = nullptr;
  Visual* visual_ = nullptr;
  int depth_ = 24;
  bool argb_ = false;
  Colormap colormap_ = 0;
  int width_ = 0, height_ = 0;
};

// --- The tray -------------------------------------------------------------------------

void TX11Tray::Impl::FindHost() {
  // The server is held while the host is looked up and watched, so that it
  // cannot go away unseen in between.
  XGrabServer(dpy);
  host = XGetSelectionOwner(dpy, selection);
  if (host) XSelectInput(dpy, host, StructureNotifyMask);
  XUngrabServer(dpy);
  XFlush(dpy);
}

void TX11Tray::Impl::HostGone() {
  host = 0;
  // Reporting an icon lost drops it: the list is taken first.
  std::vector<std::pair<HWND, UINT>> lost;
  for (const auto& entry : icons) lost.push_back(entry.second->Key());
  for (auto [owner, id] : lost) InputTrayIconLost(owner, id);
}

void TX11Tray::Impl::LookLater() {
  if (scheduled || XEventsQueued(dpy, QueuedAlready) == 0) return;
  scheduled = true;
  PostThreadCall(thread, [alive = alive, this] {
    if (*alive) Process();
  });
}

void TX11Tray::Impl::Process() {
  scheduled = false;
  std::shared_ptr<bool> live = alive;
  while (*live && XPending(dpy)) {
    XEvent e;
    XNextEvent(dpy, &e);
    if (e.type == ClientMessage && e.xclient.window == root && e.xclient.message_type == manager &&
        static_cast<Atom>(e.xclient.data.l[1]) == selection) {
      // A tray host took the selection (the one found already, announcing
      // itself late, changes nothing).
      if (host && static_cast<Window>(e.xclient.data.l[2]) == host) continue;
      if (host) HostGone();
      FindHost();
      if (host) InputTrayAvailable();
      continue;
    }
    if (e.type == DestroyNotify && host && e.xdestroywindow.window == host) {
      HostGone();
      // Another host may have taken over already.
      FindHost();
      if (host) InputTrayAvailable();
      continue;
    }
    if (auto it = icons.find(e.xany.window); it != icons.end()) it->second->Handle(e);
  }
}

TX11Tray::TX11Tray(const std::string& displayName) : impl_(std::make_shared<Impl>()) {
  Impl& d = *impl_;
  d.dpy = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
  if (!d.dpy) return;
  AddConnection(d.dpy);
  d.screen = DefaultScreen(d.dpy);
  d.root = RootWindow(d.dpy, d.screen);
  d.thread = GetCurrentThreadId();
  auto atom = [&](const std::string& name) { return XInternAtom(d.dpy, name.c_str(), False); };
  d.selection = atom("_NET_SYSTEM_TRAY_S" + std::to_string(d.screen));
  d.manager = atom("MANAGER");
  d.opcode = atom("_NET_SYSTEM_TRAY_OPCODE");
  d.xembedInfo = atom("_XEMBED_INFO");
  d.netWmName = atom("_NET_WM_NAME");
  d.utf8 = atom("UTF8_STRING");
  d.trayVisual = atom("_NET_SYSTEM_TRAY_VISUAL");
  // A host that starts later announces itself to the root window.
  XSelectInput(d.dpy, d.root, StructureNotifyMask);
  d.FindHost();
  loopFd_ =
      AddLoopFd(ConnectionNumber(d.dpy), POLLIN, [alive = d.alive, impl = impl_.get()](short) {
        if (*alive) impl->Process();
      });
  d.LookLater();
}

TX11Tray::~TX11Tray() {
  *impl_->alive = false;
  if (loopFd_) RemoveLoopFd(loopFd_);
  // The display closes when the last icon has gone too.
}

std::unique_ptr<TTrayIconDriver> TX11Tray::Dock(HWND owner, UINT id, const TIcon& icon,
                                                const std::string& tip) {
  Impl& d = *impl_;
  if (!d.dpy || !d.host) return nullptr;
  auto made = std::make_unique<Icon>(impl_, owner, id, icon, tip);
  d.LookLater();
  return made;
}

std::unique_ptr<TTrayHost> TX11Backend::CreateTrayHost() {
  return std::make_unique<TX11Tray>(DisplayString(static_cast<Display*>(display_)));
}
