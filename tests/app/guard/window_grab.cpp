/*
 * Copies a viewable window's pixels over the grabber's own X connection into packed RGB, three
 * bytes a pixel, row by row from the top left. A failed connection, lookup or image request ends
 * in false with the picture left empty.
 */
#include "tests/app/guard/window_grab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

namespace {

// A failed request (the window went meanwhile) fails the grab, not the
// test program.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

TWindowGrabber::TWindowGrabber(const std::string& Display) {
  display_ = XOpenDisplay(Display.c_str());
}

TWindowGrabber::~TWindowGrabber() {
  if (display_) XCloseDisplay(static_cast<::Display*>(display_));
}

bool TWindowGrabber::Grab(const std::string& Window, TWindowPicture& Picture) {
  Picture = TWindowPicture();
  auto* dpy = static_cast<::Display*>(display_);
  if (!dpy) return false;
  // Text that starts with no number gives 0, which is no window, so the attribute request below
  // fails.
  const ::Window window = std::strtoul(Window.c_str(), nullptr, 10);
  XErrorHandler old = XSetErrorHandler(IgnoreError);
  XWindowAttributes attributes;
  XImage* image = nullptr;
  // XGetImage on an unmapped window is a BadMatch error, hence the check of the map state first.
  if (XGetWindowAttributes(dpy, window, &attributes) && attributes.map_state == IsViewable)
    image = XGetImage(dpy, window, 0, 0, static_cast<unsigned>(attributes.width),
                      static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  // Waits for the server's replies, so a late error still meets IgnoreError and not the restored
  // handler.
  XSync(dpy, False);
  XSetErrorHandler(old);
  if (!image) return false;
  Picture.Width = image->width;
  Picture.Height = image->height;
  Picture.Rgb.resize(static_cast<std::size_t>(image->width) * image->height * 3);
  std::size_t at = 0;
  for (int y = 0; y < image->height; ++y)
    for (int x = 0; x < image->width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      // A true-colour visual of 24 bits: red, green, blue from the top.
      Picture.Rgb[at++] = static_cast<std::uint8_t>((pixel & image->red_mask) >> 16);
      Picture.Rgb[at++] = static_cast<std::uint8_t>((pixel & image->green_mask) >> 8);
      Picture.Rgb[at++] = static_cast<std::uint8_t>(pixel & image->blue_mask);
    }
  XDestroyImage(image);
  return true;
}
