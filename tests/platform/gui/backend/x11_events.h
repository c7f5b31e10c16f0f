#pragma once
// Events sent to a window through the X server, as a user's input would
// arrive, and what a second X client sees of the program's windows (kept
// apart from the tests: the X headers' macros clash with the test
// framework's names).

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/backend/x11_backend.h"

void SendButtonPress(TX11Backend& x11, HWND wnd, TPoint client, TPoint screen);
// A press (down) or release of the left button.
void SendButton(TX11Backend& x11, HWND wnd, TPoint client, TPoint screen, bool down);
// A press of the key that types a lower-case "a".
void SendKeyPressA(TX11Backend& x11, HWND wnd);
void SendCloseRequest(TX11Backend& x11, HWND wnd);
// A press and release of the key with that XKB name ("AE02"), with Shift.
void SendNamedKey(TX11Backend& x11, HWND wnd, const std::string& keyName, bool shift);

// An X error handler of the test's own that counts what reaches it, and
// errors made on purpose (a request naming a window that does not exist).
void InstallCountingErrorHandler();
int CountedErrors();
// On the backend's connection, or on a connection of its own to `display`.
void CauseBadWindow(TX11Backend& x11);
void CauseBadWindow(const std::string& display);

// A second connection to a display: what another program sees.
class TOtherClient {
 public:
  explicit TOtherClient(const std::string& display);
  ~TOtherClient();
  TOtherClient(const TOtherClient&) = delete;
  TOtherClient& operator=(const TOtherClient&) = delete;
  bool Open() const { return dpy_ != nullptr; }

  struct KeyLevels {
    std::string name;          // XKB key name
    std::string lower, upper;  // key symbol names ("ecaron", "dead_acute", "2")
  };
  // Gives the named keys these two levels; the former ones come back when
  // the client goes.
  void ChangeKeys(const std::vector<KeyLevels>& keys);

  // The window's position on the root window, its WM_STATE (1 normal, 3
  // iconic, nullopt withdrawn), whether it is viewable, whether it is an
  // unmanaged (override-redirect) window and whether its parent is the root.
  TPoint Position(unsigned long window);
  // The window's own size (without a frame), width and height.
  std::pair<int, int> Size(unsigned long window);
  std::optional<long> WmState(unsigned long window);
  bool Viewable(unsigned long window);
  bool OverrideRedirect(unsigned long window);
  bool ParentIsRoot(unsigned long window);
  // The decorations word of the window's Motif hints (nullopt: none set).
  std::optional<unsigned long> MotifDecorations(unsigned long window);
  // A text property of the window as an older window manager reads it
  // ("WM_NAME", "WM_ICON_NAME"): the name of its type ("COMPOUND_TEXT",
  // "STRING") and its text decoded to UTF-8; nullopt when not set.
  std::optional<std::pair<std::string, std::string>> LegacyText(unsigned long window,
                                                               const std::string& property);
  // As a user would through the window manager.
  void Iconify(unsigned long window);
  void Focus(unsigned long window);
  // The focus given to whichever window the pointer is in, as a window
  // manager whose focus follows the pointer does when it leaves a frame.
  void FocusPointerRoot();
  // The window that has the keyboard focus (0 when none).
  unsigned long FocusedWindow();
  void Sync();

 private:
  void* dpy_ = nullptr;
  struct Saved {
    int keycode;
    int perKeycode;
    std::vector<unsigned long> syms;
  };
  std::vector<Saved> saved_;
};
