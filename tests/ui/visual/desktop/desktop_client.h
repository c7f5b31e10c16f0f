#pragma once
// What another program of the X display sees and does (kept apart from the
// tests: the X headers' macros clash with the test framework's names).

#include <string>

class TDesktopClient {
 public:
  explicit TDesktopClient(const std::string& display);
  ~TDesktopClient();
  TDesktopClient(const TDesktopClient&) = delete;
  TDesktopClient& operator=(const TDesktopClient&) = delete;
  bool Open() const { return dpy_ != nullptr; }

  // The program window whose application-title property is `title` (UTF-8),
  // 0 when none; whether it is viewable.
  unsigned long FindByTitle(const std::string& title);
  bool Viewable(unsigned long window);
  // Whether the keyboard focus is on the window (or inside it).
  bool HasFocus(unsigned long window);
  // Shows a window of this client and gives it the focus.
  void TakeFocus();
  // Catches a key combination as a hot key would ("F6" with Ctrl and
  // Alt); false when another client holds it.
  bool GrabKey(const std::string& keysym, bool ctrl, bool alt);
  void UngrabKey(const std::string& keysym, bool ctrl, bool alt);
  void Sync();
  // The desktop's settings as the X server holds them.
  void SetScreenSaver(int seconds);
  bool LockLight(const std::string& name);  // "Caps Lock", "Num Lock"
  int RepeatDelayMs();
  int RepeatRate();  // repeats a second
  int Depth();

 private:
  void* dpy_ = nullptr;
  unsigned long own_ = 0;
};
