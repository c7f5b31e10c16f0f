#pragma once
// `THeadlessBackend`: a screen that exists only in memory. Top-level windows
// are kept with their bounds, visibility, shape, traits and last presented
// pixels; the screen is composed from them on request (bottom window
// first), so tests can read what a user would see and save it as a
// picture. Input is fed through the input functions of window_system.h;
// the clipboard is a string in the process. A minimised window is not on
// the screen; there is no window manager, so nothing is framed.

#include <map>
#include <memory>

#include "platform/gui/bitmap.h"
#include "platform/gui/screen_backend.h"

class THeadlessBackend : public TScreenBackend {
 public:
  // A screen of that size; the work area is the whole screen.
  explicit THeadlessBackend(TSize screenSize = {1280, 1024}, TColor background = clBlack);

  TSize ScreenSize() const override { return size_; }
  TRect WorkArea() const override { return Bounds(0, 0, size_.cx, size_.cy); }
  std::unique_ptr<TWindowDriver> CreateWindowDriver(HWND wnd, const TRect& bounds,
                                                    const TWindowTraits& traits) override;
  void SetCursorShape(int cursor) override { cursor_ = cursor; }
  TPoint CursorPos() const override;
  void SetClipboardText(const std::string& text) override { clipboard_ = text; }
  std::optional<std::string> ClipboardText() override;
  int EventFd() const override { return -1; }
  void ProcessEvents() override {}
  void Flush() override {}

  // The screen as a user would see it: the background, then every shown
  // top-level window from the bottom up, cut to its shape.
  TBitmap Capture() const;
  // The title and the traits the backend was given for a window.
  std::string Title(HWND wnd) const;
  TWindowTraits Traits(HWND wnd) const;
  // Whether the window is on the screen, and minimised.
  bool Shown(HWND wnd) const;
  bool Minimized(HWND wnd) const;
  int Cursor() const { return cursor_; }

 private:
  class Driver;
  struct Placed {
    TRect bounds;
    bool visible = false;
    bool minimized = false;
    std::optional<TRegion> shape;
    std::string title;
    TWindowTraits traits;
    std::unique_ptr<TBitmap> pixels;
    unsigned long long order = 0;  // higher is above
  };
  TSize size_;
  TColor background_;
  std::map<HWND, Placed> windows_;
  unsigned long long nextOrder_ = 1;
  int cursor_ = 0;
  std::optional<std::string> clipboard_;
};
