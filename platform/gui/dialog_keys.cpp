// Keys of dialog boxes (tab order, default and cancel buttons),
// accelerator tables and menu loops.

#include <algorithm>

#include "platform/gui/desktop.h"

using namespace desktop;

namespace {

// The style bits are the control's own, while ShownChain decides whether it can be seen. A handle
// that Find does not know counts as not tabbable.
bool Tabbable(HWND h) {
  Window* w = Find(h);
  return w && (w->style & WS_TABSTOP) && !(w->style & WS_DISABLED) && ShownChain(*w);
}

// Every descendant of `dlg` in tab order: z-order from the top, depth first.
void TabOrder(HWND dlg, std::vector<HWND>& out) {
  Window* w = Find(dlg);
  if (!w) return;
  for (HWND c : w->children) {
    out.push_back(c);
    TabOrder(c, out);
  }
}

}  // namespace

// Flattens the dialog into tab order, then walks it as a ring from `ctl`. `ctl` stays in the list
// even when it is disabled or no tab stop, so that the walk has a place to start from. 0 means
// nothing can take the focus.
HWND GetNextDlgTabItem(HWND dlg, HWND ctl, bool previous) {
  std::vector<HWND> all;
  TabOrder(dlg, all);
  std::vector<HWND> order;
  for (HWND h : all)
    if (Tabbable(h) || h == ctl) order.push_back(h);
  if (order.empty()) return 0;
  auto at = std::find(order.begin(), order.end(), ctl);
  std::size_t n = order.size();
  // A control outside the dialog starts one place before the wanted end: with three controls,
  // forward starts at 2 and first tries 0, backward starts at 0 and first tries 2.
  std::size_t start =
      at == order.end() ? (previous ? 0 : n - 1) : static_cast<std::size_t>(at - order.begin());
  for (std::size_t step = 1; step <= n; ++step) {
    // Adding n before subtracting keeps the unsigned value from wrapping. With n = 3 and start =
    // 0, going back tries 2, 1, 0; the last step is the start itself, so a lone tab stop finds
    // itself again.
    std::size_t i = previous ? (start + n - step % n) % n : (start + step) % n;
    if (Tabbable(order[i])) return order[i];
  }
  return 0;
}

// True means the message is used up and must not be dispatched as well.
bool IsDialogMessage(HWND dlg, const MSG& msg) {
  if (!msg.hwnd || (msg.hwnd != dlg && !IsChild(dlg, msg.hwnd))) return false;
  if (msg.message != WM_KEYDOWN && msg.message != WM_CHAR) return false;
  auto key = static_cast<int>(msg.wParam);
  if (key != VK_TAB && key != VK_RETURN && key != VK_ESCAPE && key != '\t' && key != '\r' &&
      key != 27)
    return false;
  // The control that has the key is asked first, so one that wants all keys or this message keeps
  // Enter, Escape and Tab for itself.
  LRESULT code = SendMessage(msg.hwnd, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&msg));
  if (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) return false;
  if (msg.message == WM_CHAR) return true;  // its key was handled here
  switch (key) {
    case VK_TAB: {
      if (code & DLGC_WANTTAB) return false;
      HWND next = GetNextDlgTabItem(dlg, msg.hwnd, GetKeyState(VK_SHIFT) < 0);
      if (next) SetFocus(next);
      return true;
    }
    case VK_RETURN: {
      // The high word tells whether the dialog named a default button; without that mark the low
      // word means nothing and IDOK is sent.
      LRESULT def = SendMessage(dlg, DM_GETDEFID);
      int id =
          HIWORD(static_cast<WPARAM>(def)) == DC_HASDEFID ? static_cast<int>(LOWORD(def)) : IDOK;
      SendMessage(dlg, WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id), 0), 0);
      return true;
    }
    // Escape is the one key left after the filter above.
    default:
      SendMessage(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
      return true;
  }
}

bool TranslateAccelerator(HWND wnd, const std::vector<ACCEL>& table, const MSG& msg) {
  bool key = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
  bool chr = msg.message == WM_CHAR || msg.message == WM_SYSCHAR;
  if (!key && !chr) return false;
  std::uint8_t shift = (GetKeyState(VK_SHIFT) < 0 ? FSHIFT : 0) |
                       (GetKeyState(VK_CONTROL) < 0 ? FCONTROL : 0) |
                       (GetKeyState(VK_MENU) < 0 ? FALT : 0);
  for (const ACCEL& a : table) {
    bool virt = a.fVirt & FVIRTKEY;
    // Virtual-key entries answer key-down messages and the others answer character messages, so
    // one key press is not matched against the wrong kind of code.
    if (virt != key || a.key != static_cast<std::uint16_t>(msg.wParam)) continue;
    // The modifiers must be exactly those of the entry: Ctrl+Shift+S does not fire an entry for
    // Ctrl+S. Character entries skip this test.
    if (virt && (a.fVirt & (FSHIFT | FCONTROL | FALT)) != shift) continue;
    SendMessage(wnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
    return true;
  }
  return false;
}

void RunMenuLoop(HWND menu, HWND owner) {
  Desktop& d = Desk();
  if (!IsWindow(menu)) return;
  // Menu loops can nest; the outer menu is kept here and put back at the end.
  HWND outerMenu = d.menuWindow;
  d.menuWindow = menu;
  d.menuEnd = false;
  if (owner) SendMessage(owner, WM_ENTERMENULOOP, 0, 0);
  Window* mw = Find(menu);
  bool grabbed = mw && mw->driver && mw->driver->GrabPointer();
  HWND ownerRoot = owner ? GetAncestorRoot(owner) : 0;
  // The menu's own popups (submenus) are top-level windows it owns.
  auto inMenu = [&](HWND h) {
    for (HWND r = GetAncestorRoot(h); r; r = GetParent(r))
      if (r == menu) return true;
    return false;
  };
  MSG msg;
  for (;;) {
    if (d.menuEnd || !IsWindow(menu)) break;
    if (ownerRoot && GetActiveWindow() != ownerRoot && !inMenu(GetActiveWindow())) break;
    // The quit message is posted again, so that the loop around this one ends too.
    if (!GetMessage(msg)) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    bool press = msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN ||
                 msg.message == WM_MBUTTONDOWN || msg.message == WM_NCLBUTTONDOWN ||
                 msg.message == WM_NCRBUTTONDOWN;
    if (press && !inMenu(msg.hwnd)) break;  // the press that ends the loop is not passed on
    if (msg.message == WM_KEYDOWN && msg.wParam == static_cast<WPARAM>(VK_ESCAPE) &&
        msg.hwnd == menu) {
      DispatchMessage(msg);  // the menu may close a submenu first
      continue;
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
  }
  // The menu is looked up again because a dispatched message may have destroyed it, which would
  // leave the earlier pointer dangling.
  if ((mw = Find(menu)) && grabbed && mw->driver) mw->driver->UngrabPointer();
  d.menuWindow = outerMenu;
  d.menuEnd = false;
  if (owner && IsWindow(owner)) SendMessage(owner, WM_EXITMENULOOP, 0, 0);
}

// Just raises a flag; RunMenuLoop tests it before it takes its next message.
void EndMenu() {
  if (Desk().menuWindow) Desk().menuEnd = true;
}
