#pragma once
// `TX11Backend`: shows the top-level windows of the window system as real
// windows on an X display. Each top-level window is an X window of the same
// bounds; its pixels are put there from the window's bitmap; shapes use the
// shape extension. Keyboard, mouse, expose, move and resize, and close
// requests come back through the input functions of window_system.h; the
// clipboard is the CLIPBOARD selection (text, UTF-8 outside).

#include <map>
#include <optional>
#include <string>

#include "platform/gui/bitmap.h"
#include "platform/gui/screen_backend.h"

class TX11Backend : public TScreenBackend {
 public:
  // Opens the display (the DISPLAY variable when empty); raises EWindowError
  // when it cannot be opened.
  explicit TX11Backend(const std::string& displayName = std::string());
  ~TX11Backend() override;
  TX11Backend(const TX11Backend&) = delete;
  TX11Backend& operator=(const TX11Backend&) = delete;

  TSize ScreenSize() const override;
  TRect WorkArea() const override;
  void CreateTopLevel(HWND wnd, const TRect& bounds, bool popup) override;
  void DestroyTopLevel(HWND wnd) override;
  void MoveTopLevel(HWND wnd, const TRect& bounds) override;
  void ShowTopLevel(HWND wnd, bool visible) override;
  void RaiseTopLevel(HWND wnd) override;
  void SetTopLevelShape(HWND wnd, const std::optional<TRegion>& shape) override;
  void SetTopLevelTitle(HWND wnd, const std::string& title) override;
  void Present(HWND wnd, const TBitmap& surface, const TRect& dirty) override;
  void SetCursorShape(int cursor) override;
  TPoint CursorPos() const override;
  void SetClipboardText(const std::string& text) override;
  std::optional<std::string> ClipboardText() override;
  int EventFd() const override;
  void ProcessEvents() override;
  void Flush() override;

  // What the display shows in a screen rectangle (read back from the X
  // server).
  TBitmap CaptureScreen(const TRect& rect) const;
  // The X display (a Display*) and the X window of a top-level window (0
  // when it has none), for code that talks to the display itself.
  void* NativeDisplay() const { return display_; }
  unsigned long NativeWindow(HWND wnd) const;

 private:
  struct Impl;
  void HandleEvent(void* event);
  HWND WindowOf(unsigned long xwindow) const;

  void* display_ = nullptr;
  Impl* impl_ = nullptr;
};

// Installs the X11 backend as the window system's screen when the DISPLAY
// variable names a display that can be opened; otherwise the headless
// screen stays. Call at program start, before the first window. Returns
// whether the X11 backend was installed.
bool InstallX11BackendIfDisplay();
