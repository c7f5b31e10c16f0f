// The window tree and its geometry: creation and destruction, procedures,
// styles, parents and owners, placement, show states, shapes, z-order and
// what the window driver is told of them.

#include <algorithm>
#include <cstring>

#include "platform/gui/canvas.h"
#include "platform/gui/desktop.h"

namespace desktop {

// Adds up, level by level, the window's place in its parent's client area and that client area's
// offset inside the parent. The root's own position is left out, so a top-level window gives (0,
// 0). A child at (10, 20) in a root whose client area starts at (2, 3) gives (12, 23), measured
// from the root's outer corner. If a parent cannot be found, the walk stops and root receives the
// last window reached.
TPoint OriginInRoot(const Window& w, HWND* root) {
  TPoint p{0, 0};
  const Window* cur = &w;
  while (cur->IsChild()) {
    p.X += cur->rect.Left;
    p.Y += cur->rect.Top;
    const Window* parent = Find(cur->parent);
    if (!parent) break;
    p.X += parent->client.Left;
    p.Y += parent->client.Top;
    cur = parent;
  }
  if (root) *root = cur->handle;
  return p;
}

// The root's rect is in screen coordinates, so adding its corner to the offset inside the root
// gives a screen position: an offset of (12, 23) in a root at (100, 50) becomes (112, 73). The
// result is the corner of the whole window, not of its client area.
TPoint OriginOnScreen(const Window& w) {
  HWND root = 0;
  TPoint p = OriginInRoot(w, &root);
  const Window& r = Get(root);
  return {p.X + r.rect.Left, p.Y + r.rect.Top};
}

// The window counts as shown only if it and each parent up to the top-level window are visible and
// not minimized. A parent that cannot be found ends the loop and the answer is false.
bool ShownChain(const Window& w) {
  const Window* cur = &w;
  while (cur) {
    if (!cur->visible || cur->minimized || cur->messageOnly) return false;
    if (!cur->IsChild()) return true;
    cur = Find(cur->parent);
  }
  return false;
}

// Nothing of w is read once the procedure has been entered, because the procedure may destroy the
// window.
LRESULT Call(Window& w, UINT msg, WPARAM wp, LPARAM lp) {
  WNDPROC proc = w.proc;  // the procedure may be replaced while it runs
  HWND h = w.handle;
  if (!proc) return DefWindowProc(h, msg, wp, lp);
  return (*proc)(h, msg, wp, lp);
}

// Walks each tree with an explicit stack, so a parent comes before its children and the tree at
// the bottom of the z-order comes first. The front of a children list is the top, and the last one
// pushed is popped first: children {A, B} with A on top come out as parent, B, A.
std::vector<Window*> ThreadWindowsPreorder(std::uint64_t thread) {
  std::vector<Window*> out;
  if (thread != GetCurrentThreadId()) return out;  // another thread's windows are its own
  std::vector<Window*> tops = OwnTopLevels();
  std::vector<Window*> stack;
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    stack.push_back(*it);
    while (!stack.empty()) {
      Window* x = stack.back();
      stack.pop_back();
      out.push_back(x);
      for (HWND c : x->children)  // the bottom child is walked first
        if (Window* cw = Find(c)) stack.push_back(cw);
    }
  }
  return out;
}

namespace {

// Visibility is not looked at: a hidden top-level window passes too, and only children and
// message-only windows are turned away.
bool IsShownTopLevel(const Window& w) { return !w.IsChild() && !w.messageOnly; }

// The traits a driver is given: with the smallest size the window takes
// (its WM_GETMINMAXINFO answer), for the window manager's frame.
TWindowTraits SentTraitsOf(Window& w) {
  TWindowTraits t = TraitsOf(w);
  // Popups and windows of fixed size are not asked, so their traits keep the default smallest
  // size. For the others this runs the window's procedure.
  if (t.Resizable && t.Kind != TWindowKind::Popup) {
    MINMAXINFO mmi{};
    mmi.ptMinTrackSize = {0, 0};
    TSize screen = Backend().ScreenSize();
    mmi.ptMaxTrackSize = {std::max(screen.cx, 32767), std::max(screen.cy, 32767)};
    SendMessage(w.handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    // A negative answer counts as zero. Only the smallest size is taken over into the traits; the
    // largest one is offered to the procedure but not passed on.
    t.MinWidth = std::max(mmi.ptMinTrackSize.X, 0);
    t.MinHeight = std::max(mmi.ptMinTrackSize.Y, 0);
  }
  return t;
}

// The window's driver, made on first use for a top-level window of the
// user-interface thread.
TWindowDriver* DriverOf(Window& w) {
  if (w.driver) return w.driver.get();
  // Callers must be ready for a null result, which is what children, message-only windows, windows
  // of another thread and calls outside the user-interface thread get.
  if (!IsShownTopLevel(w) || w.thread != GetCurrentThreadId() || !IsGuiThread()) return nullptr;
  TWindowTraits traits = SentTraitsOf(w);
  w.driver = Backend().CreateWindowDriver(w.handle, w.rect, traits);
  // Remembered so that SyncTraits can tell later whether anything differs from what the driver was
  // created with.
  w.traitsSent = traits;
  // Title and shape may have been set while there was no driver; they were then only stored in the
  // window, so the new driver is given them here.
  w.driver->SetTitle(w.text);
  if (w.shape) w.driver->SetShape(w.shape);
  return w.driver.get();
}

// A window is listed in exactly one place, its parent's children or the desktop's top-level list,
// and the child bit decides which. A parent that is already gone leaves nothing to erase.
void RemoveFromParentList(Window& w) {
  std::lock_guard<std::recursive_mutex> guard(Desk().Lock);
  if (w.IsChild()) {
    if (Window* p = Find(w.parent)) std::erase(p->children, w.handle);
  } else {
    std::erase(Desk().topLevels, w.handle);
  }
}

// The back of either list is the bottom of the z-order and the front is the top.
void PlaceAtBottom(Window& w) {
  std::lock_guard<std::recursive_mutex> guard(Desk().Lock);
  std::vector<HWND>& list = w.IsChild() ? Get(w.parent).children : Desk().topLevels;
  std::erase(list, w.handle);
  list.push_back(w.handle);
}

// Puts the window on top and, for a top-level window, tells the driver to
// raise it and the windows it owns (which stay above their owner).
void RaiseTopLevel(Window& w, bool tellDriver) {
  // The desktop's own order is settled first, because the raising below follows that order.
  PlaceOnTop(w);
  if (!tellDriver) return;
  std::vector<Window*> order = OwnTopLevels();
  // Bottom first, from the window up.
  auto self = std::find(order.begin(), order.end(), &w);
  if (self == order.end()) return;
  // The reversed iterator starts at the window itself and runs towards the front of the list. With
  // the order {D, W, X} and W raised, the driver raises W and then D, so D ends up above W again
  // and X is not touched.
  for (auto it = std::make_reverse_iterator(self + 1); it != order.rend(); ++it)
    if ((*it)->visible && (*it)->driver) (*it)->driver->Raise();
}

// Lets the window's procedure adjust the limits and then forces the size into them. Children and
// message-only windows keep the size they were given.
void ApplyMinMax(Window& w, int& cx, int& cy) {
  if (w.IsChild() || w.messageOnly) return;
  MINMAXINFO mmi;
  TRect work = GetWorkArea();
  mmi.ptMaxSize = {work.Width(), work.Height()};
  mmi.ptMaxPosition = {work.Left, work.Top};
  mmi.ptMinTrackSize = {0, 0};
  TSize screen = Backend().ScreenSize();
  // The largest size offered is at least 32767 each way, so a window may be bigger than the
  // screen: on a screen 1920 wide the limit is still 32767.
  mmi.ptMaxTrackSize = {std::max(screen.cx, 32767), std::max(screen.cy, 32767)};
  SendMessage(w.handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  // std::clamp needs a lower bound that does not exceed the upper one, so the upper bound is
  // lifted when a procedure answers with a minimum above its maximum. A minimum of 300 with a
  // maximum of 200 gives a width of 300.
  cx = std::clamp(cx, mmi.ptMinTrackSize.X, std::max(mmi.ptMinTrackSize.X, mmi.ptMaxTrackSize.X));
  cy = std::clamp(cy, mmi.ptMinTrackSize.Y, std::max(mmi.ptMinTrackSize.Y, mmi.ptMaxTrackSize.Y));
}

// Owned windows that are shown and enabled, the topmost first; without
// such a window, the modal window shown above that blocks this one (a
// window owned by another window the modal loop disabled, or by a window
// owned by this one).
std::vector<HWND> EnabledWindowsOver(HWND owner) {
  std::vector<HWND> out;
  // Only windows that could take the activation count; popups are left out because they are shown
  // without being activated.
  auto takes = [](const Window& o) {
    return o.visible && !o.minimized && !(o.style & WS_DISABLED) &&
           TraitsOf(o).Kind != TWindowKind::Popup;
  };
  for (Window* o : OwnTopLevels())
    if (o->owner == owner && takes(*o)) out.push_back(o->handle);
  // The second search runs only when the first found nothing, and it yields one window at most,
  // the first modal one in z-order.
  if (out.empty())
    for (Window* o : OwnTopLevels())
      if (o->handle != owner && takes(*o) && TraitsOf(*o).Modal) {
        out.push_back(o->handle);
        break;
      }
  return out;
}

// Whether `owner` owns `w`, itself or through the windows that own `w`.
bool OwnedBy(const Window& w, HWND owner) {
  // The search starts at the owner of w, so a window is not counted as owning itself.
  int depth = 0;  // an owner chain is short; a loop in it is no owner
  for (const Window* o = Find(w.owner); o && depth < 64; o = Find(o->owner), ++depth)
    if (o->handle == owner) return true;
  return false;
}

}  // namespace

// Moves the window to the front of its list, as far as the topmost windows allow, and then brings
// the windows it owns up after it. For a child only the order among its siblings changes.
void PlaceOnTop(Window& w) {
  {
    std::lock_guard<std::recursive_mutex> guard(Desk().Lock);
    std::vector<HWND>& list = w.IsChild() ? Get(w.parent).children : Desk().topLevels;
    std::erase(list, w.handle);
    // With {T1, T2, A, B}, where T1 and T2 are topmost, raising B gives {T1, T2, B, A}. If T2 owns
    // B, the search stops at T2 and the result is {T1, B, T2, A}.
    auto pos = list.begin();
    if (!w.IsChild() && !(w.exStyle & WS_EX_TOPMOST)) {
      // Below the topmost windows (of this thread: the fields of another
      // thread's windows are that thread's), but never below a window that
      // owns it: a message shown over a stay-on-top dialog is above that
      // dialog, where it is drawn and where clicks look for it.
      while (pos != list.end()) {
        Window* o = Find(*pos);
        if (!o || o->thread != w.thread || !(o->exStyle & WS_EX_TOPMOST) || OwnedBy(w, *pos)) break;
        ++pos;
      }
    }
    list.insert(pos, w.handle);
  }
  if (w.IsChild()) return;
  // Owned windows stay above their owner, in the order they had.
  std::vector<HWND> owned;
  {
    std::lock_guard<std::recursive_mutex> guard(Desk().Lock);
    // The list is read from the bottom up, and each window is then put on top in turn, so the one
    // that was highest is placed last and stays highest. Handles are collected first because the
    // calls below rearrange the list being read.
    for (auto it = Desk().topLevels.rbegin(); it != Desk().topLevels.rend(); ++it)
      if (Window* o = Find(*it); o && o->owner == w.handle && !o->messageOnly) owned.push_back(*it);
  }
  for (HWND h : owned)
    if (Window* o = Find(h)) PlaceOnTop(*o);
}

// Passes the activation on when the active window is hidden, minimized or destroyed. Nothing
// happens if the given window was not the active one, and if no window qualifies, none is active
// afterwards.
void ActivateNextAfter(HWND gone) {
  Desktop& d = Desk();
  if (d.active != gone) return;
  // Cleared before another window is activated, so that the one going away is no longer taken for
  // the window to be deactivated.
  d.active = 0;
  for (Window* w : OwnTopLevels()) {
    if (w->handle != gone && w->visible && !w->minimized && !w->messageOnly && !w->destroying &&
        !(w->style & WS_DISABLED) && TraitsOf(*w).Kind != TWindowKind::Popup) {
      SetActiveWindow(w->handle);
      return;
    }
  }
}

TWindowTraits TraitsOf(const Window& w) {
  TWindowTraits t;
  // WS_CAPTION is made of two bits, so both must be present; a window with only WS_BORDER is not
  // decorated.
  t.Decorated = (w.style & WS_CAPTION) == WS_CAPTION;
  t.Resizable = (w.style & WS_THICKFRAME) != 0;
  t.Owner = w.owner;
  // A window owned by a topmost window stays above it, so it is topmost
  // too.
  t.Topmost = (w.exStyle & WS_EX_TOPMOST) != 0;
  int depth = 0;  // an owner chain is short; a loop in it is no owner
  for (Window* o = Find(w.owner); o && !t.Topmost && depth < 64; o = Find(o->owner), ++depth)
    t.Topmost = (o->exStyle & WS_EX_TOPMOST) != 0;
  // The order of the tests matters: a tool window without a caption and with WS_POPUP is a popup,
  // while the same window with a caption falls through to the tool kind. An owner alone is enough
  // to make the remaining windows dialogs.
  if ((w.style & WS_POPUP) && !t.Decorated && (w.exStyle & (WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE)))
    t.Kind = TWindowKind::Popup;
  else if (w.exStyle & WS_EX_TOOLWINDOW)
    t.Kind = TWindowKind::Tool;
  else if ((w.exStyle & WS_EX_DLGMODALFRAME) || w.owner)
    t.Kind = TWindowKind::Dialog;
  Window* owner = Find(w.owner);
  // Modality is not stored anywhere; it follows from the owner being disabled. The traits of owned
  // windows therefore change when their owner is enabled or disabled, and EnableWindow sends them
  // again.
  t.Modal = owner && (owner->style & WS_DISABLED) && t.Kind != TWindowKind::Popup;
  // An owned window is left off the taskbar unless it carries WS_EX_APPWINDOW, and taskbarHidden
  // only counts while a tray icon is shown.
  t.SkipTaskbar = t.Kind == TWindowKind::Tool || t.Kind == TWindowKind::Popup ||
                  (w.owner && !(w.exStyle & WS_EX_APPWINDOW)) ||
                  (w.taskbarHidden && TrayIconShown());
  return t;
}

// Must be called after a change that TraitsOf depends on. Without a driver there is nothing to do,
// since DriverOf works the traits out afresh when it makes one.
void SyncTraits(Window& w) {
  if (!w.driver) return;
  TWindowTraits t = SentTraitsOf(w);
  // The comparison includes the smallest size the window has just answered, so a new minimum
  // reaches the driver even when no style changed.
  if (w.traitsSent && *w.traitsSent == t) return;
  w.traitsSent = t;
  w.driver->SetTraits(t);
}

// Carries out placement, z-order and showing in one pass. With fromBackend set the change was
// reported by the display, so the driver is not told of it again, except when a size is refused.
bool SetWindowPosFrom(HWND wnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags,
                      bool fromBackend) {
  Window* w = Find(wnd);
  if (!w) return false;
  WINDOWPOS pos{wnd, insertAfter, x, y, cx, cy, flags};
  // The current position and size stand in for the ignored arguments, so the procedure sees real
  // numbers in WM_WINDOWPOSCHANGING and the comparison with the old rect finds no change.
  if (flags & SWP_NOMOVE) {
    pos.x = w->rect.Left;
    pos.y = w->rect.Top;
  }
  if (flags & SWP_NOSIZE) {
    pos.cx = w->rect.Width();
    pos.cy = w->rect.Height();
  }
  SendMessage(wnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  // The procedure may have destroyed the window, so the pointer is looked up anew instead of being
  // reused.
  w = Find(wnd);
  if (!w) return false;
  bool giveBack = false;
  if (!(pos.flags & SWP_NOSIZE) && !fromBackend) ApplyMinMax(*w, pos.cx, pos.cy);
  if (!(pos.flags & SWP_NOSIZE) && fromBackend && !w->maximized && !w->minimized) {
    // A size below the smallest the window takes, set by another program
    // past the window manager's hints: the window keeps its smallest size
    // and tells the display, once for that size.
    int cx = pos.cx, cy = pos.cy;
    ApplyMinMax(*w, cx, cy);
    // Taking the larger value undoes any reduction by the upper limit, so a reported size is only
    // ever raised here.
    cx = std::max(cx, pos.cx);
    cy = std::max(cy, pos.cy);
    const TSize asked{pos.cx, pos.cy};
    if ((cx != pos.cx || cy != pos.cy) &&
        !(w->refusedSize && w->refusedSize->cx == asked.cx && w->refusedSize->cy == asked.cy)) {
      // With a smallest size of 200 by 100, a report of 150 by 120 becomes 200 by 120 and is sent
      // back. If 150 by 120 is reported again right after, it is accepted as it is, which keeps
      // the two sides from answering each other without end.
      w->refusedSize = asked;
      pos.cx = cx;
      pos.cy = cy;
      giveBack = true;
    }
  }
  TRect old = w->rect;
  // Negative sizes end up as zero.
  TRect now = Bounds(pos.x, pos.y, std::max(pos.cx, 0), std::max(pos.cy, 0));
  bool moved = now.Left != old.Left || now.Top != old.Top;
  bool sized = now.Width() != old.Width() || now.Height() != old.Height();
  bool visible = w->visible;
  if (moved || sized) {
    ++Desk().geometrySerial;
    // Done while w->rect still holds the old placement, because the area being left has to be
    // repainted by what lies beneath.
    if (visible) InvalidateCovered(*w, old);
    w->rect = now;
    // The normal rectangle follows the window only while it is neither minimized nor maximized;
    // SW_RESTORE later returns to it.
    if (!w->minimized && !w->maximized) w->normalRect = now;
  }
  if (sized || (pos.flags & SWP_FRAMECHANGED)) CalcClient(*w);
  if (!(w = Find(wnd))) return false;
  if (pos.flags & SWP_FRAMECHANGED) {
    ++Desk().geometrySerial;
    SyncTraits(*w);
  }
  if (!(pos.flags & SWP_NOZORDER)) {
    if (insertAfter == HWND_BOTTOM) {
      PlaceAtBottom(*w);
    } else {
      // The topmost bit is changed first because both the traits and the place in the list are
      // worked out from it.
      if (insertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
      if (insertAfter == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
      if (IsShownTopLevel(*w)) {
        SyncTraits(*w);
        RaiseTopLevel(*w, !fromBackend);
      } else {
        PlaceOnTop(*w);
      }
    }
    ++Desk().geometrySerial;
    if (visible) InvalidateRect(wnd, nullptr, true);
  }
  if (IsShownTopLevel(*w) && (moved || sized || giveBack)) {
    // The surface keeps at least one pixel each way even when the window itself has a width or
    // height of zero.
    if (sized) w->surface->SetSize(std::max(now.Width(), 1), std::max(now.Height(), 1));
    if (!fromBackend || giveBack)
      if (TWindowDriver* driver = DriverOf(*w)) driver->SetBounds(now);
  }
  if ((moved || sized || (pos.flags & SWP_FRAMECHANGED)) && w->visible) {
    w->ncInvalid = true;
    InvalidateRect(wnd, nullptr, true);
  }
  if (pos.flags & SWP_SHOWWINDOW)
    ShowWindowFrom(wnd, (pos.flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW, fromBackend);
  if (pos.flags & SWP_HIDEWINDOW) ShowWindowFrom(wnd, SW_HIDE, fromBackend);
  // The flags passed on tell what really changed rather than what was asked. If a call gives both
  // position and size but only the position differs, SWP_NOSIZE is added, and DefWindowProc then
  // sends WM_MOVE without WM_SIZE.
  WINDOWPOS done = pos;
  done.flags = (pos.flags & ~(SWP_NOMOVE | SWP_NOSIZE)) | (moved ? 0 : SWP_NOMOVE) |
               (sized ? 0 : SWP_NOSIZE);
  if (moved || sized) SendMessage(wnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
  return true;
}

// Returns whether the window was visible before the call, not whether the call worked. The pointer
// w is shared with the two lambdas and may become null while messages are sent, so it is tested
// again after setShown.
bool ShowWindowFrom(HWND wnd, int cmd, bool fromBackend) {
  Window* w = Find(wnd);
  if (!w) return false;
  Desktop& d = Desk();
  bool was = w->visible;
  bool top = IsShownTopLevel(*w);
  // Gives no driver when the display itself reported the change, which keeps the state from being
  // sent back to where it came from.
  auto driver = [&]() -> TWindowDriver* { return fromBackend || !w ? nullptr : DriverOf(*w); };
  auto setShown = [&](bool show) {
    // A window already in the wanted state gets no message and no repaint.
    if (w->visible == show) return;
    // Sent while the old visibility still holds; the procedure may destroy the window, hence the
    // lookup that follows.
    SendMessage(wnd, WM_SHOWWINDOW, show ? 1 : 0);
    if (!(w = Find(wnd))) return;
    ++d.geometrySerial;
    w->visible = show;
    if (show) {
      w->ncInvalid = true;
      InvalidateRect(wnd, nullptr, true);
    } else {
      if (w->IsChild()) InvalidateCovered(*w, w->rect);
      // Focus inside a hidden child moves to its top-level window; when the top-level window
      // itself is hidden, the focus is dropped.
      if (d.focus && (d.focus == wnd || IsChild(wnd, d.focus))) {
        HWND root = GetAncestorRoot(wnd);
        SetFocus(root != wnd ? root : 0);
      }
      if (d.capture && (d.capture == wnd || IsChild(wnd, d.capture))) ReleaseCapture();
      if (d.caret.wnd && (d.caret.wnd == wnd || IsChild(wnd, d.caret.wnd))) HideCaretPixels();
    }
    if (!top) return;
    if (TWindowDriver* drv = driver()) {
      if (show) {
        SyncTraits(*w);
        drv->Show();
      } else {
        drv->Hide();
      }
    }
  };
  switch (cmd) {
    case SW_HIDE:
      setShown(false);
      if (w && top) ActivateNextAfter(wnd);
      break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
      // Minimizing a hidden window makes it visible first, so the minimized state applies to a
      // shown window.
      if (!w->visible) setShown(true);
      if (!w || w->minimized) break;
      w->minimized = true;
      ++d.geometrySerial;
      // Through the window manager: the window stays reachable (task bar,
      // icon), it is not withdrawn.
      if (top)
        if (TWindowDriver* drv = driver()) drv->Minimize();
      SendMessage(wnd, WM_SIZE, SIZE_MINIMIZED, 0);
      if (top) ActivateNextAfter(wnd);
      break;
    case SW_MAXIMIZE: {
      bool wasMin = w->minimized;
      w->minimized = false;
      // The normal rectangle is saved only on the first maximize, so repeating the command does
      // not overwrite it with the maximized one. The flag is set before the resize below, which
      // for that reason leaves the saved rectangle alone.
      if (!w->maximized) {
        w->normalRect = w->rect;
        w->maximized = true;
      }
      setShown(true);
      if (!w) break;
      if (top)
        if (TWindowDriver* drv = driver()) {
          // A minimized window still counts as visible, so setShown did nothing for it and the
          // driver has to be shown separately.
          if (wasMin) drv->Show();
          drv->SetMaximized(true);
        }
      if (!fromBackend) {
        // A maximized child fills its parent's client area, and a top-level window fills the work
        // area. When the display did the maximizing, no size is imposed from here.
        TRect work = w->IsChild() ? GetClientRect(w->parent) : GetWorkArea();
        SetWindowPosFrom(wnd, 0, work.Left, work.Top, work.Width(), work.Height(),
                         SWP_NOZORDER | SWP_NOACTIVATE, false);
      }
      if (top && (w = Find(wnd))) {
        // The window manager sized it: the program hears of the new state.
        if (fromBackend)
          SendMessage(wnd, WM_SIZE, SIZE_MAXIMIZED,
                      MAKELPARAM(w->client.Width(), w->client.Height()));
        SetActiveWindowFrom(wnd, fromBackend);
      }
      break;
    }
    case SW_RESTORE:
    case SW_SHOWNORMAL: {
      // Both states are noted before they are cleared, because the later steps depend on which of
      // them the window is leaving.
      bool wasMin = w->minimized, wasMax = w->maximized;
      w->minimized = false;
      w->maximized = false;
      if (wasMin) ++d.geometrySerial;
      setShown(true);
      if (!w) break;
      if (top)
        if (TWindowDriver* drv = driver()) {
          if (wasMin) drv->Show();
          if (wasMax) drv->SetMaximized(false);
        }
      if (wasMax && !fromBackend) {
        TRect n = w->normalRect;
        SetWindowPosFrom(wnd, 0, n.Left, n.Top, n.Width(), n.Height(),
                         SWP_NOZORDER | SWP_NOACTIVATE, false);
      }
      // When the program leaves the maximized state, the resize above already leads to WM_SIZE by
      // way of WM_WINDOWPOSCHANGED. Leaving the minimized state does not change the rect, and a
      // change by the display skips that resize, so those cases send the message here.
      if ((w = Find(wnd)) && (wasMin || (wasMax && fromBackend))) {
        SendMessage(wnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->client.Width(), w->client.Height()));
        w->ncInvalid = true;
        InvalidateRect(wnd, nullptr, true);
      }
      if (top && (w = Find(wnd))) SetActiveWindowFrom(wnd, fromBackend);
      break;
    }
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
      setShown(true);
      break;
    default:  // SW_SHOW
      setShown(true);
      if (w && top && TraitsOf(*w).Kind != TWindowKind::Popup)
        SetActiveWindowFrom(wnd, fromBackend);
      break;
  }
  return was;
}

// Takes a child's handle for that of its top-level window and returns the window that was active
// before. The old window is told first, then the focus is taken from it, and only then does the
// new one become active.
HWND SetActiveWindowFrom(HWND wnd, bool fromBackend) {
  Desktop& d = Desk();
  HWND old = d.active;
  if (wnd) wnd = GetAncestorRoot(wnd);
  Window* w = Find(wnd);
  if (wnd && (!w || w->messageOnly)) return 0;
  // A window disabled by a modal one passes the activation on to it.
  if (w && (w->style & WS_DISABLED)) {
    std::vector<HWND> over = EnabledWindowsOver(wnd);
    // If form A is disabled by dialog B, activating A activates B instead. The recursion ends
    // there because only enabled windows are returned. False is passed so that the driver is told,
    // since the display may have activated the disabled window. If nothing qualifies, the disabled
    // window is activated itself.
    if (!over.empty()) return SetActiveWindowFrom(over.front(), false);
  }
  // Activating the active window again only raises it; no messages are sent.
  if (wnd == old) {
    if (w && w->visible && !fromBackend) RaiseTopLevel(*w, true);
    return old;
  }
  // No window is active while the old one handles its deactivation, so its handlers do not find
  // themselves still active.
  d.active = 0;
  if (old && IsWindow(old)) {
    SendMessage(old, WM_NCACTIVATE, 0);
    SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old) ? 1 : 0),
                static_cast<LPARAM>(wnd));
  }
  if (d.focus && GetAncestorRoot(d.focus) == old) {
    HWND f = d.focus;
    // Cleared before the message, so a handler asking for the focus during WM_KILLFOCUS no longer
    // finds the old window.
    d.focus = 0;
    if (IsWindow(f)) SendMessage(f, WM_KILLFOCUS, 0);
  }
  // The handlers above may have destroyed the window that was to be activated; in that case none
  // is left active.
  if (!wnd || !(w = Find(wnd))) return old;
  d.active = wnd;
  if (w->visible) {
    RaiseTopLevel(*w, !fromBackend);
    // A minimized window becomes active here without the driver being asked to activate it.
    if (!fromBackend && !w->minimized)
      if (TWindowDriver* drv = DriverOf(*w)) drv->Activate();
  }
  SendMessage(wnd, WM_NCACTIVATE, 1);
  // Comes last, once d.active is set: the default handling of this message gives the window the
  // focus unless it already lies inside.
  SendMessage(wnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, IsIconic(wnd) ? 1 : 0),
              static_cast<LPARAM>(old));
  return old;
}

}  // namespace desktop

using namespace desktop;

// --- Windows --------------------------------------------------------------------

HWND CreateWindowEx(DWORD exStyle, const std::string& className, const std::string& windowName,
                    DWORD style, int x, int y, int width, int height, HWND parent, WNDPROC proc,
                    void* createParam) {
  auto w = std::make_unique<Window>();
  // Checked before anything is registered, so the exception leaves nothing to undo.
  if ((style & WS_CHILD) && !Find(parent))
    throw EWindowError("A child window needs a parent window");
  w->cls = className;
  w->text = windowName;
  // Visibility is kept in its own field, not in the style. A window asked for with WS_VISIBLE is
  // shown at the very end, after WM_CREATE has succeeded.
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  w->proc = std::move(proc);
  w->createParam = createParam;
  w->thread = GetCurrentThreadId();
  width = std::max(width, 0);
  height = std::max(height, 0);
  w->rect = Bounds(x, y, width, height);
  w->client = Bounds(0, 0, width, height);
  w->normalRect = w->rect;
  InitScrollBars(*w);
  // The same argument means the parent for a child and the owner for a top-level window.
  if (style & WS_CHILD)
    w->parent = parent;
  else
    w->owner = parent;
  Window* raw = w.get();
  MyQueue();
  {
    std::lock_guard<std::recursive_mutex> guard(Desk().Lock);
    HWND h = Desk().Insert(std::move(w));
    if (raw->IsChild())
      Get(parent).children.insert(Get(parent).children.begin(), h);
    else
      Desk().topLevels.insert(Desk().topLevels.begin(), h);
  }
  HWND h = raw->handle;
  if (!raw->IsChild()) {
    // The new window was put at the very front, which is right only for a topmost one; others are
    // moved down below the topmost windows.
    if (!(exStyle & WS_EX_TOPMOST)) PlaceOnTop(*raw);
    raw->surface = std::make_shared<TBitmap>(std::max(width, 1), std::max(height, 1), pf24bit);
    // Made before the creation messages, so that on the user-interface thread a handler of
    // WM_NCCREATE or WM_CREATE already has a driver to work with.
    DriverOf(*raw);
  }
  // Zero from WM_NCCREATE or -1 from WM_CREATE refuses the creation; the window is then destroyed
  // and the caller gets an exception instead of a handle.
  if (!SendMessage(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(createParam))) {
    DestroyWindow(h);
    throw EWindowError("Cannot create window");
  }
  if (Window* again = Find(h)) CalcClient(*again);
  if (SendMessage(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(createParam)) == -1) {
    DestroyWindow(h);
    throw EWindowError("Cannot create window");
  }
  // The WM_CREATE handler may have destroyed the window even though it answered with success.
  if (!IsWindow(h)) throw EWindowError("Cannot create window");
  if (style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
  return h;
}

// Takes down the owned windows, then the window with all its children. Only the thread that
// created the window may do this, and a window already being destroyed gives false, which stops
// handlers from starting a second destruction.
bool DestroyWindow(HWND h) {
  Window* w = Find(h);
  if (!w || w->destroying) return false;
  if (w->thread != GetCurrentThreadId()) return false;
  Desktop& d = Desk();
  // Owned top-level windows go first.
  std::vector<HWND> owned;
  for (Window* o : OwnTopLevels())
    if (o->owner == h) owned.push_back(o->handle);
  {
    // Marked first, so that an owned window going away neither activates
    // its owner nor comes back here through it; and no thread posts to it.
    std::lock_guard<std::recursive_mutex> guard(d.Lock);
    w->destroying = true;
  }
  for (HWND o : owned) DestroyWindow(o);
  std::vector<HWND> tree;
  {
    std::lock_guard<std::recursive_mutex> guard(d.Lock);
    std::vector<Window*> stack{w};
    while (!stack.empty()) {
      Window* x = stack.back();
      stack.pop_back();
      x->destroying = true;
      // Parents are recorded before their children. For P with child C and grandchild G the list
      // is P, C, G; WM_DESTROY is sent in that order and WM_NCDESTROY in the reverse one, G, C, P.
      tree.push_back(x->handle);
      for (auto it = x->children.rbegin(); it != x->children.rend(); ++it)
        if (Window* cw = Find(*it)) stack.push_back(cw);
    }
  }
  bool wasVisible = w->visible;
  TRect oldRect = w->rect;
  // Asked before the input state of these windows is forgotten, since the answer depends on that
  // state.
  const bool hadKeyboard =
      std::find(tree.begin(), tree.end(), KeyboardTarget()) != tree.end();
  ForgetInputOf(tree);
  ForgetHotKeysOf(tree);
  if (w->driver) w->driver->Hide();
  w->visible = false;
  ++d.geometrySerial;
  if (w->IsChild() && wasVisible) InvalidateCovered(*w, oldRect);
  ActivateNextAfter(h);
  for (HWND x : tree)  // parents before children
    if (Find(x)) SendMessage(x, WM_DESTROY);
  for (auto it = tree.rbegin(); it != tree.rend(); ++it)  // children before parents
    if (Find(*it)) SendMessage(*it, WM_NCDESTROY);
  // Follows the last message, so that device contexts taken by the handlers of WM_DESTROY and
  // WM_NCDESTROY are covered as well.
  ForgetDCsOf(tree);
  ForgetTrayIconsOf(tree);
  Queue& q = MyQueue();
  std::erase_if(q.timers, [&](const Timer& t) {
    return std::find(tree.begin(), tree.end(), t.wnd) != tree.end();
  });
  {
    std::lock_guard<std::mutex> guard(q.lock);
    auto gone = [&](const MSG& m) {
      // Messages without a window belong to the thread and stay in the queue.
      if (!m.hwnd || std::find(tree.begin(), tree.end(), m.hwnd) == tree.end()) return false;
      // A key or button let go over a window that went away is still up.
      TrackKeyState(m);
      return true;
    };
    std::erase_if(q.posted, gone);
    std::erase_if(q.translated, gone);
    // A key let go while the window that had the keyboard goes is up from
    // now on; its release still goes to where the keyboard goes next.
    if (hadKeyboard)
      for (const MSG& m : q.posted)
        if (m.hwnd == kKeyboardTarget && (m.message == WM_KEYUP || m.message == WM_SYSKEYUP))
          TrackKeyState(m);
  }
  w->driver.reset();
  RemoveFromParentList(*w);
  // Ownership moves out of the desktop's table into this list, so the window objects are freed
  // only on return, when the whole tree has been removed from the table.
  std::vector<std::unique_ptr<Window>> doomed;
  for (HWND x : tree) doomed.push_back(d.Remove(x));
  return true;
}

void* GetCreateParam(HWND wnd) { return Get(wnd).createParam; }

WNDPROC GetWindowProc(HWND wnd) { return Get(wnd).proc; }

// Returns the previous procedure so that the new one can pass messages on to it through
// CallWindowProc.
WNDPROC SetWindowProc(HWND wnd, WNDPROC proc) {
  Window& w = Get(wnd);
  WNDPROC old = std::move(w.proc);
  w.proc = std::move(proc);
  return old;
}

LRESULT CallWindowProc(const WNDPROC& proc, HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!proc) return DefWindowProc(wnd, msg, wParam, lParam);
  return (*proc)(wnd, msg, wParam, lParam);
}

std::intptr_t GetWindowLongPtr(HWND wnd, int index) {
  Window& w = Get(wnd);
  switch (index) {
    case GWL_STYLE:
      // These three bits are not kept in w.style; they are put together from the live state on
      // each reading.
      return static_cast<std::intptr_t>(w.style | (w.visible ? WS_VISIBLE : 0) |
                                        (w.minimized ? WS_MINIMIZE : 0) |
                                        (w.maximized ? WS_MAXIMIZE : 0));
    case GWL_EXSTYLE:
      return w.exStyle;
    case GWL_ID:
      return w.id;
    case GWL_USERDATA:
      return w.userData;
    case GCL_STYLE:
      return w.classStyle;
    default:
      throw EWindowError("Invalid window value index");
  }
}

std::intptr_t SetWindowLongPtr(HWND wnd, int index, std::intptr_t value) {
  Window& w = Get(wnd);
  // Reading the old value first also checks the index: an unknown one throws here before anything
  // is changed, so the default case below is not reached.
  std::intptr_t old = GetWindowLongPtr(wnd, index);
  switch (index) {
    case GWL_STYLE:
      // The child bit is fixed at creation; visibility and the show state
      // go through ShowWindow.
      w.style = (static_cast<DWORD>(value) & ~(WS_VISIBLE | WS_CHILD | WS_MINIMIZE | WS_MAXIMIZE)) |
                (w.style & WS_CHILD);
      break;
    case GWL_EXSTYLE:
      w.exStyle = static_cast<DWORD>(value);
      break;
    case GWL_ID:
      w.id = value;
      break;
    case GWL_USERDATA:
      w.userData = value;
      break;
    case GCL_STYLE:
      w.classStyle = static_cast<DWORD>(value);
      break;
    default:
      break;
  }
  return old;
}

std::string GetClassName(HWND wnd) { return Get(wnd).cls; }

HWND GetParent(HWND wnd) {
  Window* w = Find(wnd);
  if (!w) return 0;
  return w->IsChild() ? w->parent : w->owner;
}

HWND SetParent(HWND wnd, HWND newParent) {
  Window& w = Get(wnd);
  HWND old = GetParent(wnd);
  if (!w.IsChild() || !newParent) {
    // An owner chain may not come back to the window.
    for (HWND o = newParent; o; o = Find(o) && !Find(o)->IsChild() ? Find(o)->owner : 0)
      if (o == wnd) throw EWindowError("Invalid owner window");
    w.owner = newParent;
    SyncTraits(w);
    if (w.visible && newParent)
      if (Window* o = Find(newParent)) PlaceOnTop(*o);
    return old;
  }
  // A window placed inside itself or one of its own descendants would make the parent chain a
  // loop, and the walks up to the root would never finish.
  if (newParent == wnd || IsChild(wnd, newParent)) throw EWindowError("Invalid parent window");
  if (!Find(newParent)) throw EWindowError("Invalid window handle");
  // Done while the window still belongs to the old parent, where the uncovered area has to be
  // repainted.
  if (w.visible) InvalidateCovered(w, w.rect);
  RemoveFromParentList(w);
  ++Desk().geometrySerial;
  w.parent = newParent;
  {
    std::lock_guard<std::recursive_mutex> guard(Desk().Lock);
    // The window becomes the topmost child of its new parent. Its rect keeps the same numbers, now
    // counted from the new parent's client area.
    Get(newParent).children.insert(Get(newParent).children.begin(), wnd);
  }
  if (w.visible) InvalidateRect(wnd, nullptr, true);
  return old;
}

HWND GetAncestorRoot(HWND wnd) {
  Window* w = Find(wnd);
  if (!w) return 0;
  HWND root = 0;
  OriginInRoot(*w, &root);
  return root;
}

std::vector<HWND> GetChildWindows(HWND wnd) { return Get(wnd).children; }

// Returns a copy made under the lock, so a caller can go through it while windows come and go; a
// handle in it may be stale by then.
std::vector<HWND> GetTopLevelWindows() {
  std::lock_guard<std::recursive_mutex> guard(Desk().Lock);
  return Desk().topLevels;
}

// Looks at all levels below the parent, not just direct children. Owned windows do not count, nor
// does the window itself.
bool IsChild(HWND parent, HWND wnd) {
  Window* w = Find(wnd);
  while (w && w->IsChild()) {
    if (w->parent == parent) return true;
    w = Find(w->parent);
  }
  return false;
}

// An empty class name or title matches any window. The first match in z-order wins, and only the
// calling thread's own top-level windows are searched.
HWND FindWindow(const std::string& className, const std::string& windowName) {
  for (Window* w : OwnTopLevels())
    if ((className.empty() || w->cls == className) && (windowName.empty() || w->text == windowName))
      return w->handle;
  return 0;
}

// Registers a window that only receives messages: it gets no surface and no driver, and no
// creation messages are sent to its procedure. It belongs to the calling thread, and DestroyWindow
// accepts it only from there.
HWND AllocateHWnd(TWndProcFn proc) {
  auto w = std::make_unique<Window>();
  w->cls = "TUtilityWindow";
  w->style = WS_POPUP;
  w->exStyle = WS_EX_TOOLWINDOW;
  w->messageOnly = true;
  w->thread = GetCurrentThreadId();
  w->proc = MakeWndProc(std::move(proc));
  MyQueue();
  std::lock_guard<std::recursive_mutex> guard(Desk().Lock);
  HWND h = Desk().Insert(std::move(w));
  Desk().topLevels.push_back(h);
  return h;
}

void DeallocateHWnd(HWND wnd) { DestroyWindow(wnd); }

// --- Text, geometry ---------------------------------------------------------------

bool SetWindowText(HWND wnd, const std::string& text) {
  if (!IsWindow(wnd)) return false;
  return SendMessage(wnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())) != 0;
}

std::string GetWindowText(HWND wnd) {
  if (!IsWindow(wnd)) return {};
  auto n = static_cast<std::size_t>(SendMessage(wnd, WM_GETTEXTLENGTH));
  // The extra byte is for the terminating zero: for "Hello" the length is 5 and the buffer holds
  // 6.
  std::string buffer(n + 1, '\0');
  auto got = static_cast<std::size_t>(
      SendMessage(wnd, WM_GETTEXT, n + 1, reinterpret_cast<LPARAM>(buffer.data())));
  // The two messages are answered separately, so the count is limited to the length first
  // announced in case the procedure reports more.
  buffer.resize(std::min(got, n));
  return buffer;
}

TRect GetWindowRect(HWND wnd) {
  Window& w = Get(wnd);
  TPoint o = OriginOnScreen(w);
  return Bounds(o.X, o.Y, w.rect.Width(), w.rect.Height());
}

TRect GetClientRect(HWND wnd) {
  Window& w = Get(wnd);
  return Bounds(0, 0, w.client.Width(), w.client.Height());
}

TPoint ClientToScreen(HWND wnd, TPoint pt) {
  Window& w = Get(wnd);
  TPoint o = OriginOnScreen(w);
  // OriginOnScreen gives the outer corner, so the client area's offset inside the window is added;
  // ScreenToClient subtracts the same two parts.
  return {pt.X + o.X + w.client.Left, pt.Y + o.Y + w.client.Top};
}

TPoint ScreenToClient(HWND wnd, TPoint pt) {
  Window& w = Get(wnd);
  TPoint o = OriginOnScreen(w);
  return {pt.X - o.X - w.client.Left, pt.Y - o.Y - w.client.Top};
}

TRect GetWindowFrameExtents(HWND wnd) {
  Window* w = Find(wnd);
  return w && !w->IsChild() ? w->frameExtents : TRect{};
}

bool SetWindowPos(HWND wnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  return SetWindowPosFrom(wnd, insertAfter, x, y, cx, cy, flags, false);
}

bool MoveWindow(HWND wnd, int x, int y, int width, int height, bool repaint) {
  return SetWindowPos(wnd, 0, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

bool BringWindowToTop(HWND wnd) {
  // The zeros are ignored because of the flags; the current position and size are used in their
  // place.
  return SetWindowPos(wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

bool ShowWindow(HWND wnd, int cmd) { return ShowWindowFrom(wnd, cmd, false); }

bool IsWindowVisible(HWND wnd) {
  Window* w = Find(wnd);
  return w && ShownChain(*w);
}

bool EnableWindow(HWND wnd, bool enable) {
  Window* w = Find(wnd);
  if (!w) return false;
  Desktop& d = Desk();
  bool wasDisabled = (w->style & WS_DISABLED) != 0;
  // Nothing is sent when the state does not change. The result here and below is whether the
  // window was disabled before the call.
  if (wasDisabled == !enable) return wasDisabled;
  if (enable) {
    w->style &= ~WS_DISABLED;
  } else {
    w->style |= WS_DISABLED;
    // A disabled window may not keep the keyboard, so the focus is dropped if it lies in the
    // window or in one of its descendants.
    if (d.focus && (d.focus == wnd || IsChild(wnd, d.focus))) SetFocus(0);
    if (d.capture == wnd) ReleaseCapture();
  }
  // Windows it owns become modal or stop being so.
  if (!w->IsChild())
    for (Window* o : OwnTopLevels())
      if (o->owner == wnd) SyncTraits(*o);
  SendMessage(wnd, WM_ENABLE, enable ? 1 : 0);
  return wasDisabled;
}

bool IsWindowEnabled(HWND wnd) {
  Window* w = Find(wnd);
  return w && !(w->style & WS_DISABLED);
}

bool IsIconic(HWND wnd) {
  Window* w = Find(wnd);
  return w && w->minimized;
}

bool IsZoomed(HWND wnd) {
  Window* w = Find(wnd);
  return w && w->maximized;
}

int SetWindowRgn(HWND wnd, std::optional<TRegion> region, bool redraw) {
  Window* w = Find(wnd);
  if (!w) return 0;
  // Invalidated with the old shape still in force, so the parts of the parent that the new shape
  // uncovers are repainted too.
  if (w->visible && w->IsChild()) InvalidateCovered(*w, w->rect);
  w->shape = std::move(region);
  ++Desk().geometrySerial;
  if (w->driver) w->driver->SetShape(w->shape);
  if (redraw && w->visible) {
    w->ncInvalid = true;
    InvalidateRect(wnd, nullptr, true);
  }
  return 1;
}

std::optional<TRegion> GetWindowRgn(HWND wnd) { return Get(wnd).shape; }

bool GetWindowPlacement(HWND wnd, WINDOWPLACEMENT& p) {
  Window* w = Find(wnd);
  if (!w) return false;
  p.length = 44;
  p.flags = 0;
  // Minimized is tested before maximized, so a window with both states reports the minimized one,
  // whether or not it is visible.
  p.showCmd = w->minimized   ? SW_SHOWMINIMIZED
              : w->maximized ? SW_SHOWMAXIMIZED
              : w->visible   ? SW_SHOWNORMAL
                             : SW_HIDE;
  p.ptMinPosition = w->minPos;
  p.ptMaxPosition = w->maxPos;
  p.rcNormalPosition = (w->minimized || w->maximized) ? w->normalRect : w->rect;
  return true;
}

bool SetWindowPlacement(HWND wnd, const WINDOWPLACEMENT& p) {
  Window* w = Find(wnd);
  if (!w || p.length != 44) return false;
  if (p.flags & WPF_SETMINPOSITION) w->minPos = p.ptMinPosition;
  w->maxPos = p.ptMaxPosition;
  const TRect& n = p.rcNormalPosition;
  w->normalRect = n;
  // For a minimized or maximized window the rectangle is only stored and takes effect on
  // restoring. The show command follows last, so restoring here already uses the new rectangle.
  if (!w->minimized && !w->maximized)
    SetWindowPos(wnd, 0, n.Left, n.Top, n.Width(), n.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  if (p.showCmd != SW_HIDE || w->visible) ShowWindow(wnd, static_cast<int>(p.showCmd));
  return true;
}

// --- Default handling -------------------------------------------------------------------

namespace {

// A top-level window that can be sized but has no frame from the window
// manager (its caption bits cleared: it draws a frame of its own) is sized
// by its non-client border: the edges, and the corners within 12 pixels.
LRESULT HitOwnFrame(const Window& w, TPoint local) {
  if (w.IsChild() || !(w.style & WS_THICKFRAME) || (w.style & WS_CAPTION) == WS_CAPTION ||
      w.maximized || w.minimized)
    return 0;
  const int width = w.rect.Width(), height = w.rect.Height();
  const int left = w.client.Left, top = w.client.Top;
  // The border widths are what the client area leaves free on each side; a side without a border
  // cannot be hit.
  const int right = width - w.client.Right, bottom = height - w.client.Bottom;
  const bool onLeft = left > 0 && local.X < left, onRight = right > 0 && local.X >= width - right;
  const bool onTop = top > 0 && local.Y < top, onBottom = bottom > 0 && local.Y >= height - bottom;
  if (!onLeft && !onRight && !onTop && !onBottom) return 0;
  constexpr int corner = 12;
  const bool nearLeft = local.X < corner, nearRight = local.X >= width - corner;
  const bool nearTop = local.Y < corner, nearBottom = local.Y >= height - corner;
  // Corners are tested before plain edges, since a point near a corner also lies on an edge. With
  // a border of 4, the point (8, 2) gives HTTOPLEFT, while (50, 2) in a wide window gives HTTOP.
  if ((onTop && nearLeft) || (onLeft && nearTop)) return HTTOPLEFT;
  if ((onTop && nearRight) || (onRight && nearTop)) return HTTOPRIGHT;
  if ((onBottom && nearLeft) || (onLeft && nearBottom)) return HTBOTTOMLEFT;
  if ((onBottom && nearRight) || (onRight && nearBottom)) return HTBOTTOMRIGHT;
  if (onLeft) return HTLEFT;
  if (onRight) return HTRIGHT;
  if (onTop) return HTTOP;
  return HTBOTTOM;
}

}  // namespace

LRESULT DefWindowProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = Find(wnd);
  if (!w) return 0;
  Desktop& d = Desk();
  switch (msg) {
    case WM_NCCREATE:
      return 1;
    case WM_NCCALCSIZE: {
      if (!wp) return 0;
      auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(lp);
      // Top-level windows are framed by the desktop's window manager, so
      // only child windows have a frame of their own; scroll bars are
      // inside the frame of either.
      if (w->IsChild()) {
        // The two borders add up: with both, a child of 100 by 50 is left with a client area of 94
        // by 44 before scroll bars are taken off.
        int inset = 0;
        if (w->style & WS_BORDER) inset += 1;
        if (w->exStyle & WS_EX_CLIENTEDGE) inset += 2;
        p->rgrc[0] = InflateRect(p->rgrc[0], -inset, -inset);
      }
      if (w->style & WS_VSCROLL)
        p->rgrc[0].Right =
            std::max(p->rgrc[0].Left, p->rgrc[0].Right - GetSystemMetrics(SM_CXVSCROLL));
      if (w->style & WS_HSCROLL)
        p->rgrc[0].Bottom =
            std::max(p->rgrc[0].Top, p->rgrc[0].Bottom - GetSystemMetrics(SM_CYHSCROLL));
      return 0;
    }
    case WM_NCHITTEST: {
      TPoint pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      TPoint org = OriginOnScreen(*w);
      TPoint local{pt.X - org.X, pt.Y - org.Y};
      if (!Bounds(0, 0, w->rect.Width(), w->rect.Height()).Contains(local.X, local.Y))
        return HTNOWHERE;
      // The client area is tested first, then the scroll bars and the window's own sizing frame;
      // whatever is left inside the window is plain border.
      if (w->client.Contains(local.X, local.Y)) return HTCLIENT;
      if (LRESULT bar = HitScrollBars(*w, local)) return bar;
      if (LRESULT edge = HitOwnFrame(*w, local)) return edge;
      return HTBORDER;
    }
    case WM_NCPAINT:
      DrawNonClient(*w);
      return 0;
    case WM_NCACTIVATE:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(wnd, ps);
      EndPaint(wnd, ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 0;
    case WM_ACTIVATE:
      // A focus that already lies in the window or one of its descendants is kept, so activation
      // does not take it away from a control.
      if (LOWORD(wp) != WA_INACTIVE && !(d.focus && (d.focus == wnd || IsChild(wnd, d.focus))))
        SetFocus(wnd);
      return 0;
    case WM_SETTEXT:
      w->text = lp ? reinterpret_cast<const char*>(lp) : "";
      if (w->driver) w->driver->SetTitle(w->text);
      return 1;
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
    case WM_GETTEXT: {
      if (wp == 0 || !lp) return 0;
      // The size in wp includes the terminating zero. For "Hello" and a size of 4, "Hel" and a
      // zero are written and 3 is returned.
      std::size_t n = std::min<std::size_t>(w->text.size(), wp - 1);
      std::memcpy(reinterpret_cast<char*>(lp), w->text.data(), n);
      reinterpret_cast<char*>(lp)[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_CLOSE:
      DestroyWindow(wnd);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits do not take part in the comparison, so 0xF061 is handled like SC_CLOSE,
      // 0xF060.
      switch (wp & 0xFFF0) {
        case SC_CLOSE:
          // A window that takes no input (a modal form runs over it) is not
          // closed under that form: the form's loop would outlive the
          // windows it was shown over. The close asked meanwhile is refused.
          if (IsWindowEnabled(wnd)) SendMessage(wnd, WM_CLOSE);
          break;
        case SC_MINIMIZE:
          ShowWindow(wnd, SW_MINIMIZE);
          break;
        case SC_MAXIMIZE:
          ShowWindow(wnd, SW_MAXIMIZE);
          break;
        case SC_RESTORE:
          ShowWindow(wnd, SW_RESTORE);
          break;
        default:
          break;
      }
      return 0;
    case WM_SYSCHAR:
      // Alt+letter opens the menu of that letter: the top-level window is
      // asked (a menu bar answers SC_KEYMENU).
      if (w->IsChild()) return SendMessage(GetAncestorRoot(wnd), msg, wp, lp);
      SendMessage(wnd, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wp));
      return 0;
    case WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
      if (!(pos->flags & SWP_NOMOVE)) {
        // WM_MOVE reports the corner of the client area, not of the window: on the screen for a
        // top-level window, in the parent's client area for a child.
        TPoint c{w->rect.Left + w->client.Left, w->rect.Top + w->client.Top};
        SendMessage(wnd, WM_MOVE, 0, MAKELPARAM(c.X, c.Y));
      }
      if (!(pos->flags & SWP_NOSIZE) && (w = Find(wnd))) {
        WPARAM kind = w->minimized ? SIZE_MINIMIZED : w->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
        SendMessage(wnd, WM_SIZE, kind, MAKELPARAM(w->client.Width(), w->client.Height()));
      }
      return 0;
    }
    case WM_SETCURSOR:
      // The parent is asked first and its default handling asks its own parent, so the outermost
      // window has the first say; an answer other than zero stops the arrow from being set.
      if (w->IsChild() && SendMessage(w->parent, WM_SETCURSOR, wp, lp)) return 1;
      if (LOWORD(static_cast<WPARAM>(lp)) == HTCLIENT) SetCursor(crArrow);
      return 0;
    case WM_MOUSEWHEEL:
      // Unhandled wheel turns go up to the parent.
      if (w->IsChild()) return SendMessage(w->parent, msg, wp, lp);
      return 0;
    case WM_CANCELMODE:
      if (d.capture == wnd) ReleaseCapture();
      return 0;
    case WM_QUERYENDSESSION:
      return 1;
    case WM_MOUSEACTIVATE:
      return 1;
    case WM_NCLBUTTONDOWN:
      // A press on the caption moves the window with the mouse until the
      // button is released.
      if (wp == static_cast<WPARAM>(HTCAPTION) && GetAsyncKeyState(VK_LBUTTON) < 0) {
        // Held where the last press was (the pointer may have gone on
        // since the press was read).
        // A multiple-document child moves inside its parent's client window.
        HWND root = (w->exStyle & WS_EX_MDICHILD) ? wnd : GetAncestorRoot(wnd);
        TRect r = GetWindowRect(root);
        TPoint at = d.lastClickPt;
        Window* rw = Find(root);
        // The driver is offered the move first. Only if it declines does the desktop drag the
        // window itself, using the fields set below.
        if (rw && rw->driver && rw->driver->BeginMoveResize(HTCAPTION, at)) return 0;
        d.moving = root;
        // The grip is the distance from the window's corner to the press: a window at (100, 50)
        // pressed at (130, 60) gives (30, 10).
        d.moveGrip = {at.X - r.Left, at.Y - r.Top};
      } else if (static_cast<LRESULT>(wp) >= HTLEFT && static_cast<LRESULT>(wp) <= HTBOTTOMRIGHT &&
                 (!w->IsChild() || (w->exStyle & WS_EX_MDICHILD)) &&
                 GetAsyncKeyState(VK_LBUTTON) < 0) {
        // A press on the frame a window draws itself sizes it.
        TPoint at = d.lastClickPt;
        if (w->driver && w->driver->BeginMoveResize(static_cast<LRESULT>(wp), at)) return 0;
        d.sizing = wnd;
        d.sizeEdge = static_cast<LRESULT>(wp);
        // Sizing keeps the whole starting rectangle and the press in screen coordinates, whereas
        // moving needs just the offset from the corner.
        d.sizeStart = GetWindowRect(wnd);
        d.sizeGrip = at;
      } else if (wp == static_cast<WPARAM>(HTHSCROLL) || wp == static_cast<WPARAM>(HTVSCROLL)) {
        // The message carries a screen position, and PressScrollBar is given one counted from the
        // window's outer corner.
        TPoint o = OriginOnScreen(*w);
        PressScrollBar(wnd, wp == static_cast<WPARAM>(HTHSCROLL) ? SB_HORZ : SB_VERT,
                       {GET_X_LPARAM(lp) - o.X, GET_Y_LPARAM(lp) - o.Y});
      }
      return 0;
    default:
      return 0;
  }
}
