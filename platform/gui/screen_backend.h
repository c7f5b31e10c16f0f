#pragma once
// `TScreenBackend` and `TWindowDriver`: what the window system needs from a
// display. The window system keeps every window, its procedure, its state
// and the pixels of each top-level window (a bitmap the size of the window).
// The backend has two halves:
// - the screen (`TScreenBackend`): sizes, the pointer, the cursor shape,
//   the clipboard, the event source the message loop polls;
// - one window driver (`TWindowDriver`) per shown top-level window: it puts
//   the window on the display and talks to the desktop's window manager
//   for it (kind, frame, owner, state, stacking, activation).
// What the display or its window manager does on its own (a window moved,
// iconified, activated, a close asked for, input) comes back through the
// input functions of window_system.h. Geometry and state that came from
// the backend are never sent back to it. Child windows never reach the
// backend.
//
// Thread rule: the backend and every driver belong to the user-interface
// thread (the one that installed the backend); only it calls them.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/gui/messages.h"
#include "platform/gui/region.h"
#include "platform/gui/tray_host.h"

class TBitmap;

// How the desktop should treat a top-level window.
enum class TWindowKind {
  Normal,  // an application window: framed, in the task bar
  Dialog,  // a dialog: framed, kept above its owner, modal when the owner is disabled
  Tool,    // a tool window: a small frame, not in the task bar
  Popup,   // a menu, a drop-down list, a hint: not managed at all (no frame,
           // not in the task bar, never given the focus by the desktop)
};

struct TWindowTraits {
  TWindowKind Kind = TWindowKind::Normal;
  bool Decorated = true;     // the window manager draws a title bar and frame
  bool Resizable = true;     // the frame can be dragged to resize
  HWND Owner = 0;            // kept above this window (transient); 0: none
  bool Modal = false;        // blocks its owner (the owner is disabled)
  bool SkipTaskbar = false;  // no task-bar button
  bool Topmost = false;      // stays above normal windows
  // The smallest size the frame may be dragged to (0: no limit).
  int MinWidth = 0;
  int MinHeight = 0;
  friend bool operator==(const TWindowTraits&, const TWindowTraits&) = default;
};

// The show state a window manager can put a window in.
enum class TWindowShowState { Normal, Minimized, Maximized };

class TWindowDriver {
 public:
  virtual ~TWindowDriver() = default;

  // The kind, frame and relations changed (also called before the first
  // Show, and again whenever the styles or the owner change).
  virtual void SetTraits(const TWindowTraits& traits) = 0;
  // Moves and sizes the window (screen pixels of its client-side area, the
  // frame of the window manager outside it).
  virtual void SetBounds(const TRect& bounds) = 0;
  // Shows the window normally (also: restores it from the minimised
  // state), hides it (withdrawn), or minimises it through the window
  // manager (it stays reachable from the task bar).
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void Minimize() = 0;
  // Tells the window manager the window is maximised (or no longer); the
  // window system sizes it to the work area itself.
  virtual void SetMaximized(bool maximized) = 0;
  // Raises the window above its siblings (through the window manager).
  virtual void Raise() = 0;
  // Asks for the window to become the active one (raised, with the
  // keyboard focus).
  virtual void Activate() = 0;
  virtual void SetTitle(const std::string& title) = 0;
  // A shape (window coordinates); nullopt: rectangular.
  virtual void SetShape(const std::optional<TRegion>& shape) = 0;
  // The pixels in `dirty` (window coordinates) of the window's bitmap have
  // changed and should be shown.
  virtual void Present(const TBitmap& surface, const TRect& dirty) = 0;
  // While a menu loop runs: all pointer input goes to this window, wherever
  // the pointer is (clicks outside it end the menu). False when the display
  // refused.
  virtual bool GrabPointer() { return true; }
  // Hands a move (HTCAPTION) or a resize by an edge (HTLEFT ..
  // HTBOTTOMRIGHT) that a press at the screen point starts over to the
  // window manager, which then follows the pointer until the button is
  // let go. False when there is none that does so: the window system
  // follows the pointer itself.
  virtual bool BeginMoveResize(LRESULT /*hit*/, TPoint /*screenPt*/) { return false; }
  virtual void UngrabPointer() {}
};

class TScreenBackend {
 public:
  virtual ~TScreenBackend() = default;

  // The size of the screen and the part of it free for windows.
  virtual TSize ScreenSize() const = 0;
  virtual TRect WorkArea() const = 0;

  // A driver for a new top-level window (hidden), with its bounds in screen
  // pixels and its traits.
  virtual std::unique_ptr<TWindowDriver> CreateWindowDriver(HWND wnd, const TRect& bounds,
                                                            const TWindowTraits& traits) = 0;

  // The mouse cursor shape (a cursor constant of window_system.h) and the
  // pointer position in screen pixels.
  virtual void SetCursorShape(int cursor) = 0;
  virtual TPoint CursorPos() const = 0;

  // Text on the clipboard (cp1250); nullopt when there is none.
  virtual void SetClipboardText(const std::string& text) = 0;
  virtual std::optional<std::string> ClipboardText() = 0;

  // The notification area of the desktop (tray_host.h); null: the window
  // system records the icons itself.
  virtual std::unique_ptr<TTrayHost> CreateTrayHost() { return nullptr; }

  // The file descriptor the message loop polls for input from the display
  // (-1 when there is none), and the reading of whatever arrived, which
  // feeds the input functions of window_system.h.
  virtual int EventFd() const = 0;
  virtual void ProcessEvents() = 0;
  // Whether events were already read from the display and wait in the
  // backend's own queue (the descriptor then shows nothing new to read);
  // the loop must not sleep while there are.
  virtual bool HasQueuedEvents() const { return false; }
  // Reads what arrived from the display but handles only the requests to
  // show uncovered parts again (through InputExpose); every other event
  // stays queued, in its order, for ProcessEvents. Sends out what is queued
  // for the display.
  virtual void ProcessExposures() {}
  // Makes everything presented visible (waits until the display has it).
  virtual void Flush() = 0;
  // A short sound.
  virtual void Beep() {}

  // System-wide hot keys (MOD_ flags and a virtual key): catches the
  // combination for this program whichever window has the focus, reporting
  // presses through InputHotKey. False when the display refuses (another
  // program holds it). Without a display there is nothing to catch: the
  // presses come from InputHotKey alone.
  virtual bool GrabHotKey(UINT /*modifiers*/, UINT /*virtualKey*/) { return true; }
  virtual void UngrabHotKey(UINT /*modifiers*/, UINT /*virtualKey*/) {}

  // The desktop's settings, and the lights of the lock keys (VK_NUMLOCK,
  // VK_CAPITAL, VK_SCROLL; nullopt when the display does not say) with the
  // switching of a lock (false when the display does not let it).
  virtual TDesktopSettings DesktopSettings() const { return {}; }
  virtual std::optional<bool> LockKeyState(int /*virtualKey*/) const { return std::nullopt; }
  virtual bool SetLockKeyState(int /*virtualKey*/, bool /*on*/) { return false; }

  // Other programs of the same display (window_system.h): the title that
  // labels this program's top-level windows, and another program's window
  // found by its title (an id of the display's, 0: none), its state, and
  // requests to restore or activate it. Without a display no other program
  // is seen.
  virtual void SetApplicationTitle(const std::string& /*title*/) {}
  // The icon of every top-level window (SetApplicationIcon).
  virtual void SetApplicationIcon(const TBitmap& /*icon*/) {}
  virtual std::uint64_t FindOtherApplicationWindow(const std::string& /*title*/) { return 0; }
  virtual bool OtherWindowIconic(std::uint64_t /*wnd*/) { return false; }
  virtual bool RestoreOtherWindow(std::uint64_t /*wnd*/) { return false; }
  virtual bool ActivateOtherWindow(std::uint64_t /*wnd*/) { return false; }
};
