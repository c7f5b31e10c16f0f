#pragma once
// `TX11Backend`: shows the top-level windows of the window system as real
// windows on an X display, under whatever window manager runs there (or
// none). Each top-level window is an X window of the same bounds; its
// pixels are put there from the window's bitmap; shapes use the shape
// extension. Its window driver tells the window manager the window's kind
// (normal, dialog, tool, or an unmanaged popup), frame, owner, modality,
// task-bar button and state (minimised through the window manager, not
// withdrawn), and reports back what the window manager did: moves and
// resizes, the show state, the activation (focus in and out) and the frame
// widths. Hot keys are passive key grabs on the root window (also with
// Caps Lock and Num Lock on, so that those do not break them); a grab
// another client holds is refused. Every top-level window carries the
// application's title in the property _MX_APPLICATION_TITLE, by which
// another program finds it; such a window of another program is restored
// and activated through the window manager (EWMH where it is supported,
// else by mapping, raising and focusing it as ICCCM lets any client do).
// Keyboard input goes through the table-driven keyboard module
// (x11_keyboard.h); the clipboard is the CLIPBOARD selection (UTF-8, and
// Latin-1 for the plain STRING target).
//
// X errors of the backend's own connection are reported on the standard
// error stream (those that races with the window manager make are
// expected and quiet); errors of other connections go to the handler that
// was installed before.
//
// Thread rule: user-interface thread only.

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
  std::unique_ptr<TWindowDriver> CreateWindowDriver(HWND wnd, const TRect& bounds,
                                                    const TWindowTraits& traits) override;
  void SetCursorShape(int cursor) override;
  TPoint CursorPos() const override;
  void SetClipboardText(const std::string& text) override;
  std::optional<std::string> ClipboardText() override;
  // The system tray of the display (x11_tray.h), on a connection of its own.
  std::unique_ptr<TTrayHost> CreateTrayHost() override;
  int EventFd() const override;
  // Handles the display's events up to and including the next mouse button
  // or key event: each input goes where the window state left by the one
  // before it sends it (a dialog the first click opened takes the second).
  void ProcessEvents() override;
  void ProcessExposures() override;
  bool HasQueuedEvents() const override;
  void Flush() override;
  void Beep() override;
  TDesktopSettings DesktopSettings() const override;
  std::optional<bool> LockKeyState(int virtualKey) const override;
  bool SetLockKeyState(int virtualKey, bool on) override;
  bool GrabHotKey(UINT modifiers, UINT virtualKey) override;
  void UngrabHotKey(UINT modifiers, UINT virtualKey) override;
  void SetApplicationTitle(const std::string& title) override;
  // _NET_WM_ICON of every top-level window.
  void SetApplicationIcon(const TBitmap& icon) override;
  std::uint64_t FindOtherApplicationWindow(const std::string& title) override;
  bool OtherWindowIconic(std::uint64_t wnd) override;
  bool RestoreOtherWindow(std::uint64_t wnd) override;
  bool ActivateOtherWindow(std::uint64_t wnd) override;

  // What the display shows in a screen rectangle (read back from the X
  // server).
  TBitmap CaptureScreen(const TRect& rect) const;
  // The X display (a Display*) and the X window of a top-level window (0
  // when it has none), for code that talks to the display itself.
  void* NativeDisplay() const { return display_; }
  unsigned long NativeWindow(HWND wnd) const;
  // Whether a window manager runs on the display.
  bool HasWindowManager() const;
  // The number of unexpected X errors of this connection so far.
  int ErrorCount() const;

  struct Impl;

 private:
  class Driver;
  void HandleEvent(void* event);

  void* display_ = nullptr;
  Impl* impl_ = nullptr;
};

// Installs the X11 backend as the window system's screen when the DISPLAY
// variable names a display that can be opened; otherwise the headless
// screen stays. Call at program start, before the first window. Returns
// whether the X11 backend was installed.
bool InstallX11BackendIfDisplay();
