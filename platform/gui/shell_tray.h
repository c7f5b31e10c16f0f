#pragma once
// The desktop shell's notification area and task bar, as programs use them:
// - Shell_NotifyIcon puts an icon of the program into the notification
//   area, changes it and takes it away. What the mouse does on the icon is
//   posted to the icon's window as its callback message (wParam the icon's
//   id, lParam the mouse message; a second press of a button within the
//   double-click time arrives as WM_xBUTTONDBLCLK). While the pointer rests
//   on an icon, its tip text is shown beside it.
// - ShowTaskbarEntry hides and shows the task-bar button of a top-level
//   window (a minimised program that lives in the notification area).
//
// Where the icons go is the tray host (tray_host.h) that the screen
// backend offers; a backend without one (the headless screen) gets the
// recorded tray of headless_tray.h. A desktop may have no notification area
// at all, or lose it while the program runs: an icon is then kept and put
// there as soon as a notification area appears.
//
// Thread rule: user-interface thread only (calls from other threads fail).

#include <cstdint>
#include <memory>

#include "platform/gui/messages.h"

class TIcon;
class TTrayHost;

constexpr DWORD NIM_ADD = 0x0;
constexpr DWORD NIM_MODIFY = 0x1;
constexpr DWORD NIM_DELETE = 0x2;

constexpr UINT NIF_MESSAGE = 0x1;
constexpr UINT NIF_ICON = 0x2;
constexpr UINT NIF_TIP = 0x4;

// What an icon is: its window and id (together they name it), and the
// parts `uFlags` says are given. The icon's picture is copied by the call;
// a null `hIcon` gives an empty place. `szTip` holds at most 63 characters
// (cp1250) and its terminator; anything past the 63rd is not read.
struct NOTIFYICONDATA {
  DWORD cbSize = 88;
  HWND hWnd = 0;
  UINT uID = 0;
  UINT uFlags = 0;
  UINT uCallbackMessage = 0;
  const TIcon* hIcon = nullptr;
  char szTip[64] = {};
};

// NIM_ADD adds the icon (its window must exist; the same window and id
// again fail), NIM_MODIFY changes the parts `uFlags` names of an icon added
// before, NIM_DELETE takes it away. For NIM_ADD and NIM_MODIFY the result
// says whether the icon is in the notification area now: false when there
// is none (the icon is kept all the same and shown when one appears), and
// false, with nothing done, for an unknown or duplicate icon. NIM_DELETE
// gives false for an unknown icon. An icon also goes with its window.
bool Shell_NotifyIcon(DWORD message, const NOTIFYICONDATA& data);

// Hides or shows the task-bar button of a top-level window (a child window
// has none: false). A button asked hidden goes only while the program has
// an icon in the notification area: without one the window would be out of
// reach, so the button stays (or comes back when the notification area
// goes) and is hidden again when an icon is shown.
bool ShowTaskbarEntry(HWND wnd, bool show);

// Installs the tray host the icons go to (the icons shown move there).
// Without a call, the screen backend's tray host is used, else the
// recorded tray; a new screen backend brings its own.
void SetTrayHost(std::unique_ptr<TTrayHost> host);
TTrayHost& GetTrayHost();

// --- From the tray host ---------------------------------------------------------------
// A mouse action on an icon at a screen point: WM_MOUSEMOVE,
// WM_LBUTTONDOWN/UP, WM_RBUTTONDOWN/UP, WM_MBUTTONDOWN/UP. The cursor
// position becomes that point, and the icon's window gets the callback.
void InputTrayMouse(HWND owner, UINT id, UINT msg, TPoint screenPt);
// The pointer left the icon.
void InputTrayMouseLeave(HWND owner, UINT id);
// The notification area let go of the icon (it went away, or put the icon
// out): it is kept, waiting for a notification area.
void InputTrayIconLost(HWND owner, UINT id);
// A notification area appeared: the waiting icons go there.
void InputTrayAvailable();
