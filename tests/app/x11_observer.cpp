/*
 * Works on an X display through a connection of its own, addressing the root window, so
 * coordinates are the screen's and a read takes in whatever windows show there. The methods share
 * the connection opened in the constructor and need Open() to be true first. Those that change the
 * screen end their requests with XSync, which waits for the server but not for other clients to
 * react.
 */
#include "tests/app/x11_observer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {
Display* D(void* dpy) { return static_cast<Display*>(dpy); }
}  // namespace

const unsigned TX11Observer::kHourGlass = XC_watch;
const unsigned TX11Observer::kArrow = XC_left_ptr;

TX11Observer::TX11Observer(const std::string& display) : dpy_(XOpenDisplay(display.c_str())) {}

TX11Observer::~TX11Observer() {
  if (dpy_) XCloseDisplay(D(dpy_));
}

std::vector<unsigned long> TX11Observer::CursorAt(int x, int y) {
  Display* dpy = D(dpy_);
  XWarpPointer(dpy, None, DefaultRootWindow(dpy), 0, 0, 0, 0, x, y);
  XSync(dpy, False);
  // The server changes the cursor it shows a moment after the pointer
  // moved: it is read until it stays the same.
  std::vector<unsigned long> look, last;
  // At most 20 reads, 25 ms apart, so about half a second in all. The first read has no
  // predecessor, hence the earliest exit is after the second; a cursor that keeps changing yields
  // the last read.
  for (int i = 0; i < 20; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    last = look;
    look.clear();
    if (XFixesCursorImage* image = XFixesGetCursorImage(dpy)) {
      look = {image->width, image->height, image->xhot, image->yhot, image->atom};
      XFree(image);
    }
    if (i > 0 && look == last) break;
  }
  return look;
}

void TX11Observer::CursorWindow(int x, int y, unsigned shape) {
  Display* dpy = D(dpy_);
  // Unmanaged: a window manager would place and frame it elsewhere.
  XSetWindowAttributes a{};
  a.override_redirect = True;
  Window w = XCreateWindow(dpy, DefaultRootWindow(dpy), x, y, 40, 40, 0, CopyFromParent,
                           InputOutput, CopyFromParent, CWOverrideRedirect, &a);
  XDefineCursor(dpy, w, XCreateFontCursor(dpy, shape));
  // The window stays mapped after the return and goes when the destructor closes the connection.
  XMapRaised(dpy, w);
  XSync(dpy, False);
}

void TX11Observer::CoverAndUncover(int x, int y, int width, int height) {
  Display* dpy = D(dpy_);
  XSetWindowAttributes a{};
  a.override_redirect = True;
  a.background_pixel = 0xFF00FF;
  Window w = XCreateWindow(dpy, DefaultRootWindow(dpy), x, y, static_cast<unsigned>(width),
                           static_cast<unsigned>(height), 0, CopyFromParent, InputOutput,
                           CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
  XMapRaised(dpy, w);
  XSync(dpy, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  XDestroyWindow(dpy, w);
  XSync(dpy, False);
}

std::vector<unsigned long> TX11Observer::Pixels(int x, int y, int width, int height) {
  Display* dpy = D(dpy_);
  std::vector<unsigned long> pixels;
  XImage* image = XGetImage(dpy, DefaultRootWindow(dpy), x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return pixels;
  // Row by row: with a width of 10, pixel (3, 2) lands at index 23. The mask drops whatever the
  // server keeps above the 24 colour bits.
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) pixels.push_back(XGetPixel(image, i, j) & 0xFFFFFF);
  XDestroyImage(image);
  return pixels;
}

double TX11Observer::Share(int x, int y, int width, int height, unsigned long rgb) {
  const std::vector<unsigned long> pixels = Pixels(x, y, width, height);
  // Without pixels the division below would be 0 by 0.
  if (pixels.empty()) return 0;
  return static_cast<double>(std::count(pixels.begin(), pixels.end(), rgb)) /
         static_cast<double>(pixels.size());
}
