// Desktop services: system metrics, the work area, cursors, the clipboard,
// the bell, system-wide hot keys and the windows of other programs.

#include <algorithm>

#include "platform/gui/desktop.h"

using namespace desktop;

// Sizes of the screen and the work area come from the backend; the rest are fixed pixel sizes. An
// index not listed gives 0, which cannot be told from a metric that is 0.
int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
      return Backend().ScreenSize().cx;
    case SM_CYSCREEN:
      return Backend().ScreenSize().cy;
    case SM_CXFULLSCREEN:
      return GetWorkArea().Width();
    case SM_CYFULLSCREEN:
      // The height left under a caption: a work area 1040 high gives 1040 - 19 = 1021.
      return GetWorkArea().Height() - GetSystemMetrics(SM_CYCAPTION);
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
      return 17;
    case SM_CYCAPTION:
    case SM_CYMENU:
      return 19;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXEDGE:
    case SM_CYEDGE:
      return 2;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
      return 4;
    case SM_CXSIZE:
    case SM_CYSIZE:
      return 18;
    case SM_CXSMICON:
    case SM_CYSMICON:
      return 16;
    case SM_CYSMCAPTION:
      return 15;
    case SM_CXSMSIZE:
      return 12;
    case SM_CYSMSIZE:
      return 14;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    case SM_CXMIN:
    case SM_CXMINTRACK:
      return 112;
    case SM_CYMIN:
    case SM_CYMINTRACK:
      return 27;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
      return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING:
      return 75;
    case SM_SERVERR2:
      return 0;
    default:
      return 0;
  }
}

UINT GetDoubleClickTime() { return 500; }

TRect GetWorkArea() { return Backend().WorkArea(); }

int SetCursor(int cursor) {
  Desktop& d = Desk();
  int old = d.cursor;
  if (cursor != d.cursor) {
    d.cursor = cursor;
    // While a screen cursor is set, the new shape is only remembered; SetScreenCursor(crDefault)
    // shows it later. Testing `backend` directly, instead of calling Backend(), avoids creating a
    // headless one just for a cursor.
    if (d.backend && IsGuiThread() && d.screenCursor == crDefault)
      d.backend->SetCursorShape(cursor);
  }
  return old;
}

int GetCursor() { return Desk().cursor; }

int SetScreenCursor(int cursor) {
  Desktop& d = Desk();
  int old = d.screenCursor;
  if (cursor == old) return old;
  d.screenCursor = cursor;
  if (d.backend && IsGuiThread()) {
    // Going back to crDefault brings back the shape last given to SetCursor, including one set in
    // the meantime.
    d.backend->SetCursorShape(cursor != crDefault ? cursor : d.cursor);
    // Shown at once: the program is about to keep the loop waiting.
    FlushWindows();
    d.backend->Flush();
  }
  return old;
}

int GetScreenCursor() { return Desk().screenCursor; }

bool OpenClipboard(HWND) {
  Desktop& d = Desk();
  // The clipboard does not nest: a second open fails until CloseClipboard, even for the same
  // window, as the handle is ignored. The calls that empty, set or read the text fail unless it is
  // open.
  if (d.clipboardOpen) return false;
  d.clipboardOpen = true;
  return true;
}

bool CloseClipboard() {
  Desktop& d = Desk();
  bool was = d.clipboardOpen;
  d.clipboardOpen = false;
  return was;
}

bool EmptyClipboard() {
  if (!Desk().clipboardOpen) return false;
  // Emptying puts an empty string on the backend's clipboard.
  Backend().SetClipboardText(std::string());
  return true;
}

bool SetClipboardText(const std::string& text) {
  if (!Desk().clipboardOpen) return false;
  Backend().SetClipboardText(text);
  return true;
}

std::optional<std::string> GetClipboardText() {
  if (!Desk().clipboardOpen) return std::nullopt;
  return Backend().ClipboardText();
}

bool MessageBeep(UINT) {
  // The result is true even when there is no backend or the caller is on another thread, and
  // nothing sounds.
  if (Desk().backend && IsGuiThread()) Desk().backend->Beep();
  return true;
}

// --- Hot keys ----------------------------------------------------------------------------

namespace desktop {

void ForgetHotKeysOf(const std::vector<HWND>& windows) {
  Desktop& d = Desk();
  // `erase` returns the next entry, so the iterator is advanced by hand only for entries that
  // stay.
  for (auto it = d.hotKeys.begin(); it != d.hotKeys.end();) {
    if (std::find(windows.begin(), windows.end(), it->wnd) == windows.end()) {
      ++it;
      continue;
    }
    if (d.backend && IsGuiThread()) d.backend->UngrabHotKey(it->modifiers, it->vk);
    it = d.hotKeys.erase(it);
  }
}

}  // namespace desktop

namespace {
constexpr UINT kHotKeyModifiers = MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN;
}

bool RegisterHotKey(HWND wnd, int id, UINT modifiers, UINT virtualKey) {
  Desktop& d = Desk();
  // Both values are cut to the bits compared later, so that InputHotKey, which masks its input the
  // same way, finds the entry.
  modifiers &= kHotKeyModifiers;
  virtualKey &= 0xFF;
  if (!IsWindow(wnd) || !virtualKey) return false;
  auto same = [&](const Desktop::HotKey& k) { return k.wnd == wnd && k.id == id; };
  auto old = std::find_if(d.hotKeys.begin(), d.hotKeys.end(), same);
  // Registering the same combination again under the same window and id succeeds without a second
  // grab.
  if (old != d.hotKeys.end() && old->modifiers == modifiers && old->vk == virtualKey) return true;
  // The entry's own unchanged combination was handled above, so a match here belongs to another
  // window or id and the request is refused. This keeps each combination in the list once.
  for (const Desktop::HotKey& k : d.hotKeys)
    if (k.modifiers == modifiers && k.vk == virtualKey) return false;
  // The new combination first: when it cannot be had, the old one stays.
  if (!Backend().GrabHotKey(modifiers, virtualKey)) return false;
  // Looked up again after the backend call instead of relying on the earlier iterator. If id 1
  // moves from Ctrl+F5 to Ctrl+F6, F6 is already grabbed here, then F5 is released and its entry
  // replaced.
  old = std::find_if(d.hotKeys.begin(), d.hotKeys.end(), same);
  if (old != d.hotKeys.end()) {
    Backend().UngrabHotKey(old->modifiers, old->vk);
    d.hotKeys.erase(old);
  }
  d.hotKeys.push_back({wnd, id, modifiers, virtualKey});
  return true;
}

bool UnregisterHotKey(HWND wnd, int id) {
  Desktop& d = Desk();
  auto it = std::find_if(d.hotKeys.begin(), d.hotKeys.end(),
                         [&](const Desktop::HotKey& k) { return k.wnd == wnd && k.id == id; });
  if (it == d.hotKeys.end()) return false;
  Backend().UngrabHotKey(it->modifiers, it->vk);
  d.hotKeys.erase(it);
  return true;
}

void InputHotKey(UINT modifiers, UINT virtualKey) {
  // Combinations are unique in the list, so the first match is the only one and the search ends
  // there.
  for (const Desktop::HotKey& k : Desk().hotKeys)
    if (k.modifiers == (modifiers & kHotKeyModifiers) && k.vk == (virtualKey & 0xFF)) {
      // Posted, not sent, so the window handles it when its thread takes the message. The low word
      // holds the modifiers and the high word the key: MOD_CONTROL (2) with key 0x74 gives
      // 0x00740002.
      PostMessage(k.wnd, WM_HOTKEY, static_cast<WPARAM>(k.id),
                  MAKELPARAM(static_cast<int>(k.modifiers), static_cast<int>(k.vk)));
      return;
    }
}

// --- Other programs ----------------------------------------------------------------------

void PublishApplicationTitle(const std::string& title) {
  Desktop& d = Desk();
  // Kept even when no backend can take it now; SetScreenBackend hands a title that is not empty to
  // the backend it installs.
  d.applicationTitle = title;
  if (d.backend && IsGuiThread()) d.backend->SetApplicationTitle(title);
}

void SetApplicationIcon(const TBitmap& icon) {
  Desktop& d = Desk();
  d.applicationIcon = std::make_shared<TBitmap>(icon);
  if (d.backend && IsGuiThread()) d.backend->SetApplicationIcon(icon);
}

HOTHERWND FindOtherApplicationWindow(const std::string& title) {
  // An empty title is answered with 0 without asking the backend.
  if (title.empty()) return 0;
  return Backend().FindOtherApplicationWindow(title);
}

// A handle of 0 gives false here and in the two calls below, so a failed search can be passed
// straight on.
bool IsOtherWindowIconic(HOTHERWND wnd) { return wnd && Backend().OtherWindowIconic(wnd); }

bool RestoreOtherWindow(HOTHERWND wnd) { return wnd && Backend().RestoreOtherWindow(wnd); }

bool ActivateOtherWindow(HOTHERWND wnd) { return wnd && Backend().ActivateOtherWindow(wnd); }

// --- Desktop settings and lock keys ----------------------------------------------------------

bool GetLockKeyState(int virtualKey) {
  // The backend's answer comes first; when it has none, or the caller is on another thread, the
  // key state tracked by the program decides.
  if (Desk().backend && IsGuiThread())
    if (std::optional<bool> on = Desk().backend->LockKeyState(virtualKey)) return *on;
  // The low bit of the key state is the toggle, the high bit tells whether the key is held down.
  return (GetKeyState(virtualKey) & 1) != 0;
}

bool SetLockKeyState(int virtualKey, bool on) {
  // False also means that the key already was in the wanted state, so it is not by itself a
  // failure.
  if (GetLockKeyState(virtualKey) == on) return false;
  return Backend().SetLockKeyState(virtualKey, on);
}

TDesktopSettings GetDesktopSettings() { return Backend().DesktopSettings(); }
