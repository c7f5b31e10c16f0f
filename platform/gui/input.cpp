// Input: routing of mouse and keyboard input to windows, the key state,
// focus, capture and activation, and what the backend reports of the
// desktop (bounds, show state, activation, frame, close requests).

#include <algorithm>
#include <cstdlib>

#include "platform/gui/desktop.h"

namespace desktop {

void TrackKeyState(const MSG& msg) {
  Desktop& d = Desk();
  auto set = [&](int vk, bool down) {
    if (down && !d.keyDown[vk]) d.keyToggled[vk] ^= 1;
    d.keyDown[vk] = down;
  };
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      set(static_cast<int>(msg.wParam & 0xFF), true);
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      set(static_cast<int>(msg.wParam & 0xFF), false);
      break;
    default:
      if (msg.message >= WM_MOUSEMOVE && msg.message <= WM_MBUTTONDBLCLK) {
        set(VK_LBUTTON, msg.wParam & MK_LBUTTON);
        set(VK_RBUTTON, msg.wParam & MK_RBUTTON);
        set(VK_MBUTTON, msg.wParam & MK_MBUTTON);
      } else if (msg.message == WM_NCLBUTTONDOWN || msg.message == WM_NCLBUTTONUP) {
        set(VK_LBUTTON, msg.message == WM_NCLBUTTONDOWN);
      } else if (msg.message == WM_NCRBUTTONDOWN || msg.message == WM_NCRBUTTONUP) {
        set(VK_RBUTTON, msg.message == WM_NCRBUTTONDOWN);
      }
      break;
  }
}

void ForgetInputOf(const std::vector<HWND>& windows) {
  Desktop& d = Desk();
  auto gone = [&](HWND h) {
    return h && std::find(windows.begin(), windows.end(), h) != windows.end();
  };
  if (gone(d.focus)) d.focus = 0;
  if (gone(d.capture)) d.capture = 0;
  if (gone(d.moving)) d.moving = 0;
  if (gone(d.sizing)) d.sizing = 0;
  if (gone(d.trackLeave)) d.trackLeave = 0;
  if (gone(d.lastMouseWnd)) d.lastMouseWnd = 0;
  if (gone(d.lastClickWnd)) d.lastClickWnd = 0;
  if (gone(d.caret.wnd)) DestroyCaret();
  if (gone(d.menuWindow)) d.menuEnd = true;
}

}  // namespace desktop

using namespace desktop;

namespace {

WPARAM MouseKeyFlags() {
  Desktop& d = Desk();
  WPARAM f = 0;
  if (d.asyncDown[VK_LBUTTON]) f |= MK_LBUTTON;
  if (d.asyncDown[VK_RBUTTON]) f |= MK_RBUTTON;
  if (d.asyncDown[VK_MBUTTON]) f |= MK_MBUTTON;
  if (d.asyncDown[VK_SHIFT]) f |= MK_SHIFT;
  if (d.asyncDown[VK_CONTROL]) f |= MK_CONTROL;
  return f;
}

HWND ChildAt(Window& w, TPoint clientPt) {
  for (HWND c : w.children) {
    Window* cw = Find(c);
    if (!cw || !cw->visible || !cw->rect.Contains(clientPt.X, clientPt.Y)) continue;
    TPoint local{clientPt.X - cw->rect.Left, clientPt.Y - cw->rect.Top};
    if (cw->shape && !cw->shape->Contains(local.X, local.Y)) continue;
    TPoint inner{local.X - cw->client.Left, local.Y - cw->client.Top};
    if (cw->client.Contains(local.X, local.Y)) {
      HWND deeper = ChildAt(*cw, inner);
      if (deeper) return deeper;
    }
    return c;
  }
  return 0;
}

// Moves a window to a place given on the screen (a child window to the
// same place within its parent).
void PlaceOnScreen(HWND wnd, int x, int y, int cx, int cy, UINT flags) {
  Window* w = Find(wnd);
  if (w && w->IsChild()) {
    TPoint p = ScreenToClient(w->parent, {x, y});
    x = p.X;
    y = p.Y;
  }
  SetWindowPos(wnd, 0, x, y, cx, cy, flags | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A press inside a multiple-document child makes it the active child of
// its client window.
void ActivateMDIChildOf(HWND target) {
  for (HWND h = target; h; h = GetParent(h)) {
    Window* w = Find(h);
    if (!w || !w->IsChild()) return;
    if (w->exStyle & WS_EX_MDICHILD) {
      if (SendMessage(w->parent, WM_MDIGETACTIVE) != static_cast<LRESULT>(h))
        SendMessage(w->parent, WM_MDIACTIVATE, static_cast<WPARAM>(h));
      return;
    }
  }
}

// The mouse went over another window: the one that asked hears it left.
void MouseOver(HWND now) {
  Desktop& d = Desk();
  d.lastMouseWnd = now;
  if (d.trackLeave && d.trackLeave != now) {
    HWND left = d.trackLeave;
    d.trackLeave = 0;
    PostMessage(left, WM_MOUSELEAVE);
  }
}

}  // namespace

// --- Focus, capture, activation --------------------------------------------------------

HWND SetFocus(HWND wnd) {
  Desktop& d = Desk();
  HWND old = d.focus;
  if (wnd == old) return old;
  if (wnd) {
    Window* w = Find(wnd);
    if (!w || (w->style & WS_DISABLED) || w->messageOnly) return 0;
    // Nothing in a window that a modal one disabled takes the keyboard.
    HWND root = GetAncestorRoot(wnd);
    if (!IsWindowEnabled(root)) return 0;
    if (root != d.active) {
      SetActiveWindow(root);
      if (d.focus == wnd) return old;
    }
  }
  old = d.focus;
  d.focus = 0;
  if (old && IsWindow(old)) {
    SendMessage(old, WM_KILLFOCUS, wnd);
    // The leaving window's handling gave the focus elsewhere (a message it
    // showed gave the focus back to it when it closed): that stands, and
    // the window it holds keeps hearing when it goes.
    if (d.focus) return old;
  }
  if (wnd && IsWindow(wnd)) {
    d.focus = wnd;
    SendMessage(wnd, WM_SETFOCUS, old);
  }
  return old;
}

HWND GetFocus() { return IsWindow(Desk().focus) ? Desk().focus : 0; }

HWND SetCapture(HWND wnd) {
  Desktop& d = Desk();
  HWND old = d.capture;
  if (old == wnd) return old;
  d.capture = wnd;
  if (old && IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, static_cast<LPARAM>(wnd));
  return old;
}

bool ReleaseCapture() {
  Desktop& d = Desk();
  HWND old = d.capture;
  d.capture = 0;
  if (old && IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return true;
}

HWND GetCapture() { return IsWindow(Desk().capture) ? Desk().capture : 0; }

HWND SetActiveWindow(HWND wnd) { return SetActiveWindowFrom(wnd, false); }

HWND GetActiveWindow() { return IsWindow(Desk().active) ? Desk().active : 0; }

bool SetForegroundWindow(HWND wnd) {
  SetActiveWindow(wnd);
  return Desk().active == GetAncestorRoot(wnd);
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

HWND WindowFromPoint(TPoint pt) {
  for (Window* w : OwnTopLevels()) {
    HWND h = w->handle;
    if (!w->visible || w->minimized || w->messageOnly || !w->rect.Contains(pt.X, pt.Y)) continue;
    if (w->exStyle & WS_EX_TRANSPARENT) continue;
    TPoint local{pt.X - w->rect.Left, pt.Y - w->rect.Top};
    if (w->shape && !w->shape->Contains(local.X, local.Y)) continue;
    if (w->client.Contains(local.X, local.Y)) {
      HWND c = ChildAt(*w, {local.X - w->client.Left, local.Y - w->client.Top});
      if (c) return c;
    }
    return h;
  }
  return 0;
}

std::int16_t GetKeyState(int vk) {
  Desktop& d = Desk();
  vk &= 0xFF;
  return static_cast<std::int16_t>((d.keyDown[vk] ? 0x8000 : 0) | (d.keyToggled[vk] ? 1 : 0));
}

std::int16_t GetAsyncKeyState(int vk) {
  return static_cast<std::int16_t>(Desk().asyncDown[vk & 0xFF] ? 0x8000 : 0);
}

TPoint GetCursorPos() { return CursorPoint(); }

bool TrackMouseEvent(HWND wnd, DWORD flags) {
  Desktop& d = Desk();
  if (!IsWindow(wnd)) return false;
  if (flags & TME_CANCEL) {
    if (d.trackLeave == wnd) d.trackLeave = 0;
    return true;
  }
  if (!(flags & TME_LEAVE)) return true;
  if (d.lastMouseWnd != wnd) {
    // Not under the mouse now: it has already left.
    PostMessage(wnd, WM_MOUSELEAVE);
    return true;
  }
  d.trackLeave = wnd;
  return true;
}

// --- Input -----------------------------------------------------------------------------------

void InputMouse(TPoint pt, UINT msg) {
  Desktop& d = Desk();
  SetCursorPoint(pt);
  int button = 0;
  bool down = false;
  switch (msg) {
    case WM_LBUTTONDOWN:
      button = VK_LBUTTON;
      down = true;
      break;
    case WM_LBUTTONUP:
      button = VK_LBUTTON;
      break;
    case WM_RBUTTONDOWN:
      button = VK_RBUTTON;
      down = true;
      break;
    case WM_RBUTTONUP:
      button = VK_RBUTTON;
      break;
    case WM_MBUTTONDOWN:
      button = VK_MBUTTON;
      down = true;
      break;
    case WM_MBUTTONUP:
      button = VK_MBUTTON;
      break;
    default:
      break;
  }
  if (button) d.asyncDown[button] = down;
  if (d.sizing) {
    if (!IsWindow(d.sizing) || (button == VK_LBUTTON && !down)) {
      d.sizing = 0;
    } else if (msg == WM_MOUSEMOVE) {
      // The edges held follow the pointer; the others stay.
      TRect r = d.sizeStart;
      const int dx = pt.X - d.sizeGrip.X, dy = pt.Y - d.sizeGrip.Y;
      const LRESULT e = d.sizeEdge;
      const bool left = e == HTLEFT || e == HTTOPLEFT || e == HTBOTTOMLEFT;
      const bool right = e == HTRIGHT || e == HTTOPRIGHT || e == HTBOTTOMRIGHT;
      const bool top = e == HTTOP || e == HTTOPLEFT || e == HTTOPRIGHT;
      const bool bottom = e == HTBOTTOM || e == HTBOTTOMLEFT || e == HTBOTTOMRIGHT;
      if (left) r.Left += dx;
      if (right) r.Right += dx;
      if (top) r.Top += dy;
      if (bottom) r.Bottom += dy;
      PlaceOnScreen(d.sizing, r.Left, r.Top, std::max(r.Width(), 1), std::max(r.Height(), 1), 0);
      // Held at its smallest size, the moved edge stops where the size
      // stopped (the opposite edge stays put).
      TRect now = GetWindowRect(d.sizing);
      if (left && now.Width() != r.Width())
        PlaceOnScreen(d.sizing, d.sizeStart.Right - now.Width(), now.Top, 0, 0, SWP_NOSIZE);
      now = GetWindowRect(d.sizing);
      if (top && now.Height() != r.Height())
        PlaceOnScreen(d.sizing, now.Left, d.sizeStart.Bottom - now.Height(), 0, 0, SWP_NOSIZE);
    }
    if (d.sizing) return;
  }
  if (d.moving) {
    if (!IsWindow(d.moving) || (button == VK_LBUTTON && !down)) {
      d.moving = 0;
    } else if (msg == WM_MOUSEMOVE) {
      PlaceOnScreen(d.moving, pt.X - d.moveGrip.X, pt.Y - d.moveGrip.Y, 0, 0, SWP_NOSIZE);
    }
    if (d.moving) return;
  }
  HWND target = GetCapture();
  LRESULT hit = HTCLIENT;
  if (!target) {
    target = WindowFromPoint(pt);
    if (!target) {
      MouseOver(0);
      // A press outside every window of the program ends a menu loop.
      if (down && d.menuWindow) d.menuEnd = true;
      return;
    }
    hit = SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(pt.X, pt.Y));
    if (hit == HTNOWHERE || hit == HTTRANSPARENT) return;
  }
  MouseOver(target);
  // Input goes nowhere while the window or its top-level window is disabled
  // (a modal form disables the others); a press there brings the modal
  // window forward instead.
  HWND root = GetAncestorRoot(target);
  if (!IsWindowEnabled(target) || !IsWindowEnabled(root)) {
    if (down) {
      MessageBeep(0);
      if (!IsWindowEnabled(root)) SetActiveWindow(root);
    }
    return;
  }
  Window* rw = Find(root);
  if (down && root != d.active && rw && TraitsOf(*rw).Kind != TWindowKind::Popup)
    SetActiveWindow(root);
  if (down) ActivateMDIChildOf(target);
  if (!IsWindow(target)) return;
  if (msg == WM_MOUSEMOVE && !GetCapture())
    SendMessage(target, WM_SETCURSOR, target,
                MAKELPARAM(static_cast<int>(hit), static_cast<int>(msg)));
  if (down) {
    // A second press of the same button on the same window, soon and near
    // enough, is a double click for windows that want them.
    std::uint32_t now = NowMs();
    bool dbl = d.lastClickMsg == msg && d.lastClickWnd == target &&
               now - d.lastClickTime <= GetDoubleClickTime() &&
               std::abs(pt.X - d.lastClickPt.X) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
               std::abs(pt.Y - d.lastClickPt.Y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    Window* tw = Find(target);
    if (dbl && tw && (tw->classStyle & CS_DBLCLKS)) {
      msg += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
      d.lastClickMsg = 0;  // a third press starts again
    } else {
      d.lastClickMsg = msg;
      d.lastClickWnd = target;
      d.lastClickPt = pt;
      d.lastClickTime = now;
    }
  }
  if (hit == HTCLIENT) {
    TPoint c = ScreenToClient(target, pt);
    PostMessage(target, msg, MouseKeyFlags(), MAKELPARAM(c.X, c.Y));
  } else {
    PostMessage(target, msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE, static_cast<WPARAM>(hit),
                MAKELPARAM(pt.X, pt.Y));
  }
}

void InputWheel(TPoint pt, int delta) {
  SetCursorPoint(pt);
  HWND target = GetFocus();
  if (!target) target = WindowFromPoint(pt);
  if (!target || !IsWindowEnabled(GetAncestorRoot(target))) return;
  WPARAM keys = MouseKeyFlags() | (static_cast<WPARAM>(static_cast<std::uint16_t>(delta)) << 16);
  PostMessage(target, WM_MOUSEWHEEL, keys, MAKELPARAM(pt.X, pt.Y));
}

void InputMouseLeave() { MouseOver(0); }

HWND desktop::KeyboardTarget() {
  Desktop& d = Desk();
  HWND target = d.menuWindow && IsWindow(d.menuWindow) ? d.menuWindow : GetFocus();
  if (!target) target = GetActiveWindow();
  // Keys go nowhere while the window's top-level window is disabled (a
  // modal form disables the others), as clicks do.
  return target && IsWindowEnabled(GetAncestorRoot(target)) ? target : 0;
}

namespace {

// Queues a key message of the display behind what is queued already; its
// window is chosen when it is taken (kKeyboardTarget).
void QueueKeyInput(UINT msg, WPARAM wp, LPARAM lp) {
  Queue& q = MyQueue();
  std::lock_guard<std::mutex> guard(q.lock);
  if (q.closed) return;
  q.posted.push_back(MSG{kKeyboardTarget, msg, wp, lp, GetTickCount(), CursorPoint()});
  q.Wake();
}

}  // namespace

void InputKey(int vk, bool down, char ch) {
  Desktop& d = Desk();
  vk &= 0xFF;
  d.asyncDown[vk] = down;
  bool alt = d.asyncDown[VK_MENU] && !d.asyncDown[VK_CONTROL];
  UINT msg = down ? (alt || vk == VK_MENU ? WM_SYSKEYDOWN : WM_KEYDOWN)
                  : (alt || vk == VK_MENU ? WM_SYSKEYUP : WM_KEYUP);
  // The character the key types travels in bits 16..23 of lParam (where a
  // keyboard scan code would be), for TranslateMessage.
  LPARAM lp = 1 | (static_cast<LPARAM>(static_cast<unsigned char>(down ? ch : 0)) << 16) |
              (alt ? (1 << 29) : 0) | (down ? 0 : static_cast<LPARAM>(0xC0000000u));
  QueueKeyInput(msg, static_cast<WPARAM>(vk), lp);
}

void InputChar(char ch) {
  if (!ch) return;
  QueueKeyInput(WM_CHAR, static_cast<unsigned char>(ch), 1);
}

void InputExpose(HWND wnd, const TRect& rect) {
  Window* w = Find(wnd);
  if (!w || !w->surface) return;
  // The pixels are kept, so an exposed part only needs to be shown again.
  MarkDirty(*w, rect);
}

void InputBounds(HWND wnd, const TRect& bounds) {
  Window* w = Find(wnd);
  if (!w || w->IsChild() || w->rect == bounds) return;
  SetWindowPosFrom(wnd, 0, bounds.Left, bounds.Top, bounds.Width(), bounds.Height(),
                   SWP_NOZORDER | SWP_NOACTIVATE, true);
}

void InputShowState(HWND wnd, TWindowShowState state) {
  Window* w = Find(wnd);
  if (!w || w->IsChild() || !w->visible) return;
  switch (state) {
    case TWindowShowState::Minimized:
      if (!w->minimized) ShowWindowFrom(wnd, SW_SHOWMINNOACTIVE, true);
      break;
    case TWindowShowState::Maximized:
      if (!w->maximized) ShowWindowFrom(wnd, SW_MAXIMIZE, true);
      break;
    case TWindowShowState::Normal:
      if (w->minimized || w->maximized) ShowWindowFrom(wnd, SW_RESTORE, true);
      break;
  }
}

void InputActivate(HWND wnd, bool active) {
  Desktop& d = Desk();
  Window* w = Find(wnd);
  if (!w || w->IsChild()) return;
  if (active) {
    if (d.active != wnd) SetActiveWindowFrom(wnd, true);
  } else if (d.active == wnd) {
    // The focus went to another program (or nowhere): no window of ours
    // is active until one is given the focus again.
    if (d.menuWindow) d.menuEnd = true;
    SetActiveWindowFrom(0, true);
  }
}

void InputFrameExtents(HWND wnd, const TRect& extents) {
  if (Window* w = Find(wnd); w && !w->IsChild()) w->frameExtents = extents;
}

void InputClose(HWND wnd) {
  if (IsWindow(wnd)) PostMessage(wnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}
