/*
 * Shows menus in popup windows, one for each open level, and draws and tracks the bar across the
 * top of a form. TrackMenu and TrackMenuBar create a TMenuSession, whose Run opens a TMenuWindow
 * and then blocks in RunMenuLoop. The windows hand their mouse and key messages back to the
 * session, which opens and closes levels, records the result in chosen or switchTo and ends the
 * loop. Callers read that result once Run has returned. The session registers itself in g_session,
 * which keeps a second menu from opening and tells the bar code what is open.
 */
#include "platform/gui/menu_window.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/gui/canvas.h"
#include "platform/gui/control_text.h"
#include "platform/gui/custom_control.h"
#include "platform/gui/custom_panel.h"
#include "platform/gui/form.h"

namespace {

// Declared ahead because the windows and the session point at each other.
class TMenuSession;
// The live session, null when no menu is open. The constructor and destructor of TMenuSession set
// and restore it.
TMenuSession* g_session = nullptr;

// Disabled items pass too: the highlight can rest on them, but Take and Release refuse to choose
// them.
bool Selectable(const TMenuItem* item) { return item->Visible() && !item->IsLine(); }

// One level of an open menu: the sub-items of `item_`, one under another.
class TMenuWindow : public TCustomControl {
 public:
  // Layout runs once, here, so the sub-items must be complete before the window is made; Paint
  // later looks up rects_ by item index.
  TMenuWindow(TMenuSession* session, TMenuItem* item, HWND owner)
      : TCustomControl(nullptr), session_(session), item_(item), owner_(owner) {
    SetVisible(false);
    SetColor(clMenu);
    Layout();
  }

  TMenuItem* Item() const { return item_; }
  int Selected() const { return selected_; }
  void Select(int index) {
    if (index == selected_) return;
    selected_ = index;
    Invalidate();
  }
  TMenuItem* SelectedItem() const {
    return selected_ >= 0 && selected_ < item_->Count() ? item_->Items(selected_) : nullptr;
  }
  // The screen rectangle of a sub-item.
  TRect ItemScreenRect(int index) const {
    // rects_ holds client coordinates, hence the shift by the client origin. The index must be one
    // that Layout measured.
    TPoint o = ClientOrigin();
    return OffsetRect(rects_[static_cast<std::size_t>(index)], o.X, o.Y);
  }
  // The next selectable sub-item after `from` going `step`, wrapping; -1
  // when there is none.
  int Next(int from, int step) const {
    int n = item_->Count();
    if (n == 0) return -1;
    int i = from;
    // At most n tries, so a menu of nothing but lines and hidden items ends in -1. From a valid
    // start the last try is the start itself, so a sole selectable item finds itself again.
    for (int k = 0; k < n; ++k) {
      // With no start the first try is one end of the list: of 4 items, 0 going down and 3 going
      // up. Otherwise the added n keeps the remainder from going negative: from 0 with step -1, (0
      // - 1 + 4) % 4 = 3.
      i = from < 0 && k == 0 ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
      if (Selectable(item_->Items(i))) return i;
    }
    return -1;
  }
  void ShowAt(TPoint at) {
    // Kept on the screen.
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // Too far right, the window slides left until it fits; too low, it opens upwards from the
    // point instead. On an 800 by 600 screen a 200 by 150 window asked for at (700, 500) lands at
    // (600, 350).
    if (at.X + Width() > sw) at.X = std::max(0, sw - Width());
    if (at.Y + Height() > sh) at.Y = std::max(0, at.Y - Height());
    SetBounds(at.X, at.Y, Width(), Height());
    HandleNeeded();
    // Raised and shown without activation, so the form stays the active window while its menu is
    // open.
    SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(Handle(), SW_SHOWNA);
  }

 protected:
  void CreateParams(TCreateParams& Params) override {
    TCustomControl::CreateParams(Params);
    // A popup window takes screen coordinates, which is what ShowAt passes to SetBounds.
    Params.Style = WS_POPUP | WS_CLIPSIBLINGS;
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST;
    Params.WndParent = owner_;
  }
  void WndProc(TMessage& Message) override;
  void Paint() override {
    TCanvas& c = *Canvas();
    TRect r = ClientRect();
    c.GetBrush().SetColor(clMenu);
    c.FillRect(r);
    // Two nested one-pixel bevels; Layout starts the items 3 pixels in, so their painting does not
    // cover the frame.
    Frame3D(c, r, cl3DLight, cl3DDkShadow, 1);
    Frame3D(c, r, clBtnHighlight, clBtnShadow, 1);
    for (int i = 0; i < item_->Count(); ++i) {
      TMenuItem* sub = item_->Items(i);
      if (!sub->Visible()) continue;
      const TRect& ir = rects_[static_cast<std::size_t>(i)];
      // Saved and restored around each item, so the clip set for one, or changed by its OnDrawItem
      // handler, does not carry over to the next.
      int level = c.SaveDC();
      c.IntersectClipRect(ir);
      c.SetFont(MenuFont());
      sub->DrawItem(c, ir, i == selected_);
      c.RestoreDC(level);
    }
  }

 private:
  // Measures on a scratch bitmap, since the window has no handle yet. Two items 19 and 9 high with
  // a widest width of 100 give {3, 3, 103, 22} and {3, 22, 103, 31} in a window of 106 by 34.
  void Layout() {
    TBitmap scratch(1, 1);
    TCanvas& c = scratch.GetCanvas();
    int width = 80, y = 3;
    std::vector<int> heights;
    for (int i = 0; i < item_->Count(); ++i) {
      TMenuItem* sub = item_->Items(i);
      int w = 0, h = 0;
      // A hidden item still gets an entry, of height 0, so that an index into rects_ equals the
      // index of the item.
      if (sub->Visible()) {
        c.SetFont(MenuFont());
        sub->MeasureItem(c, w, h);
      }
      heights.push_back(h);
      width = std::max(width, w);
    }
    // A second pass, because the common width is known only after every item has been measured.
    for (int h : heights) {
      rects_.push_back(TRect{3, y, 3 + width, y + h});
      y += h;
    }
    TCustomControl::SetBounds(0, 0, width + 6, y + 3);
  }
  // Lines and disabled items are hits as well; the session decides what may be done with them.
  int IndexAt(TPoint p) const {
    for (std::size_t i = 0; i < rects_.size(); ++i)
      if (rects_[i].Contains(p.X, p.Y) && item_->Items(static_cast<int>(i))->Visible())
        return static_cast<int>(i);
    return -1;
  }

  TMenuSession* session_;
  TMenuItem* item_;
  HWND owner_;
  std::vector<TRect> rects_;
  int selected_ = -1;
};

// An open menu: its windows (the first is the menu loop's), the form whose
// bar it belongs to (if any), and what was chosen.
class TMenuSession {
 public:
  TMenuSession(HWND owner, bool system) : owner_(owner), system_(system) {
    outer_ = g_session;
    g_session = this;
  }
  // The windows go first, while g_session still names this session.
  ~TMenuSession() {
    CloseFrom(0);
    g_session = outer_;
  }

  // Null for popup and system menus; when set, the Right and Left keys can leave this menu for
  // another bar item.
  TForm* barForm = nullptr;
  int barIndex = -1;
  // The bar index asked for by SwitchBar, -1 for none. It may lie past the last item, as it is the
  // current index plus one for the Right key; TrackMenuBar brings it into range.
  int switchTo = -1;
  // Stays null when the menu is dismissed without a choice.
  TMenuItem* chosen = nullptr;

  // Opens the sub-items of `item` at the screen point and runs the loop
  // until the menu closes.
  void Run(TMenuItem* item, TPoint at, bool selectFirst) {
    Open(item, at, -1);
    if (selectFirst) windows_.back()->Select(windows_.back()->Next(-1, 1));
    HWND menu = windows_.front()->Handle();
    RunMenuLoop(menu, owner_);
  }
  // Called with the result of IndexAt, so index is -1 over the frame. Resting on an enabled item
  // with sub-items opens them without a click, with nothing highlighted in the new window.
  void Hover(TMenuWindow* w, int index) {
    std::size_t level = LevelOf(w);
    if (index < 0) {
      // Off the items: a sub-menu that is open stays, with its parent
      // item chosen.
      if (level + 1 >= windows_.size()) w->Select(-1);
      return;
    }
    CloseFrom(level + 1);
    w->Select(index);
    TMenuItem* item = w->Item()->Items(index);
    if (item->Enabled() && item->Count() > 0) OpenSub(w, index, false);
  }
  // Opens a sub-menu only from the deepest window; if a level is already open below this one, the
  // press leaves it alone.
  void Press(TMenuWindow* w, int index) {
    if (index < 0) return;
    TMenuItem* item = w->Item()->Items(index);
    if (item->Count() > 0 && item->Enabled() && LevelOf(w) + 1 >= windows_.size())
      OpenSub(w, index, false);
  }
  // Choosing waits for the button to come up. Releasing over a line, a disabled item or one with
  // sub-items leaves the menu open.
  void Release(TMenuWindow* w, int index) {
    if (index < 0) return;
    TMenuItem* item = w->Item()->Items(index);
    if (item->Enabled() && item->Count() == 0 && !item->IsLine()) Choose(item);
  }
  // Only records the item; clicking it or posting its command is left to the caller of Run.
  void Choose(TMenuItem* item) {
    chosen = item;
    End();
  }
  // Hides the windows and does not destroy them: the call may come up through WndProc of one of
  // them, whose object must outlive it. EndMenu then lets the loop finish.
  void End() {
    for (auto& w : windows_)
      if (w->HandleAllocated()) ShowWindow(w->Handle(), SW_HIDE);
    EndMenu();
  }
  // The keys of the loop (they all come to the first window).
  void Key(UINT msg, WPARAM wp) {
    if (windows_.empty()) return;
    // Whichever window receives the key, it acts on the deepest open level.
    TMenuWindow* w = windows_.back().get();
    if (msg == WM_CHAR || msg == WM_SYSCHAR) {
      char ch = static_cast<char>(wp);
      for (int i = 0; i < w->Item()->Count(); ++i) {
        TMenuItem* item = w->Item()->Items(i);
        // The first match wins. A disabled match is highlighted, but Take goes no further and
        // later items with the same letter are not tried.
        if (!Selectable(item) || !IsAccel(ch, item->Caption())) continue;
        w->Select(i);
        Take(w, i);
        return;
      }
      return;
    }
    // Pressing Alt again closes the whole menu with nothing chosen.
    if (msg == WM_SYSKEYDOWN && wp == static_cast<WPARAM>(VK_MENU)) {
      End();
      return;
    }
    if (msg != WM_KEYDOWN && msg != WM_SYSKEYDOWN) return;
    switch (wp) {
      case VK_UP:
      case VK_DOWN: {
        // With nothing highlighted yet, Selected is -1, so Down starts at the first item and Up at
        // the last.
        int next = w->Next(w->Selected(), wp == VK_DOWN ? 1 : -1);
        if (next >= 0) w->Select(next);
        break;
      }
      case VK_HOME:
      case VK_END: {
        // Starting from -1 makes Next search inwards from the first or the last item.
        int next = w->Next(-1, wp == VK_HOME ? 1 : -1);
        if (next >= 0) w->Select(next);
        break;
      }
      case VK_RIGHT: {
        TMenuItem* item = w->SelectedItem();
        if (item && item->Enabled() && item->Count() > 0)
          OpenSub(w, w->Selected(), true);
        else if (barForm)
          SwitchBar(barIndex + 1);
        break;
      }
      case VK_LEFT:
        if (windows_.size() > 1)
          CloseFrom(windows_.size() - 1);
        else if (barForm)
          SwitchBar(barIndex - 1);
        break;
      case VK_RETURN:
        if (w->Selected() >= 0) Take(w, w->Selected());
        break;
      case VK_ESCAPE:
        if (windows_.size() > 1)
          CloseFrom(windows_.size() - 1);
        else
          End();
        break;
      default:
        break;
    }
  }
  // The bar item `index` (wrapping round) opens instead of this one.
  void SwitchBar(int index) {
    // The next menu cannot open from here, as Run is still inside its loop; ending the loop lets
    // TrackMenuBar read switchTo and call Run again.
    switchTo = index;
    End();
  }
  static TMenuSession* Current() { return g_session; }

 private:
  // The keyboard's way of choosing: a sub-menu opened this way gets its first item highlighted, so
  // the arrow keys can go on from there.
  void Take(TMenuWindow* w, int index) {
    TMenuItem* item = w->Item()->Items(index);
    if (!item->Enabled()) return;
    if (item->Count() > 0)
      OpenSub(w, index, true);
    else
      Choose(item);
  }
  // Returns the number of windows when w is not among them, which makes a CloseFrom on the next
  // level do nothing.
  std::size_t LevelOf(TMenuWindow* w) const {
    for (std::size_t i = 0; i < windows_.size(); ++i)
      if (windows_[i].get() == w) return i;
    return windows_.size();
  }
  void Open(TMenuItem* item, TPoint at, int indexInParent) {
    HWND owner = windows_.empty() ? owner_ : windows_.back()->Handle();
    // The parent item's OnClick runs first, so it may fill its sub-items.
    if (TMenu* m = item->GetParentMenu(); m && item->Parent()) m->DispatchPopup(item);
    // Sent before the window is built, like the OnClick above, since the window measures its items
    // in its constructor. A top-level menu has indexInParent -1 and is reported as position 0.
    if (owner_)
      SendMessage(owner_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(item),
                  MAKELPARAM(std::max(indexInParent, 0), system_ ? 1 : 0));
    auto w = std::make_unique<TMenuWindow>(this, item, owner);
    w->ShowAt(at);
    windows_.push_back(std::move(w));
  }
  void OpenSub(TMenuWindow* w, int index, bool selectFirst) {
    std::size_t level = LevelOf(w);
    // The sub-menu is already open: keep it, and at most move the highlight to its first item.
    if (level + 1 < windows_.size() && windows_[level + 1]->Item() == w->Item()->Items(index)) {
      if (selectFirst) windows_[level + 1]->Select(windows_[level + 1]->Next(-1, 1));
      return;
    }
    CloseFrom(level + 1);
    TRect r = w->ItemScreenRect(index);
    // The 3 pixels up match the top margin of the new window: for a parent item at y 100 the
    // window starts at 97 and its first item at 100. To the right it overlaps the parent window by
    // one pixel.
    Open(w->Item()->Items(index), {r.Right + 2, r.Top - 3}, index);
    if (selectFirst) windows_.back()->Select(windows_.back()->Next(-1, 1));
  }
  // Deepest first, so a sub-menu is gone before the window that owns it.
  void CloseFrom(std::size_t level) {
    while (windows_.size() > level) windows_.pop_back();
  }

  HWND owner_;
  bool system_;
  TMenuSession* outer_;
  // Deepest level last; each window is owned by the one before it.
  std::vector<std::unique_ptr<TMenuWindow>> windows_;
};

// Defined after TMenuSession because it calls into it. Positions arrive in client coordinates, as
// rects_ has them. Both mouse buttons act alike, and handled messages do not reach the base class.
void TMenuWindow::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_MOUSEMOVE:
      session_->Hover(this, IndexAt({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)}));
      return;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      session_->Press(this, IndexAt({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)}));
      return;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      session_->Release(this,
                        IndexAt({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)}));
      return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_CHAR:
    case WM_SYSCHAR:
      session_->Key(Message.Msg, Message.WParam);
      return;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      return;
    default:
      break;
  }
  TCustomControl::WndProc(Message);
}

// --- The bar --------------------------------------------------------------------------------

// The bar's items and where each is, in the form's window coordinates.
std::vector<std::pair<int, TRect>> BarItems(TForm& form) {
  std::vector<std::pair<int, TRect>> out;
  TMainMenu* menu = form.Menu();
  if (!menu || !form.HandleAllocated()) return out;
  TRect w = GetWindowRect(form.Handle());
  TPoint c = ClientToScreen(form.Handle(), {0, 0});
  // The bar lies directly above the client area. With the window at (100, 100), the client origin
  // at (104, 142) and a bar of 20, top is 22 and x starts at 4.
  int top = c.Y - w.Top - MenuBarHeight(menu);
  int x = c.X - w.Left;
  TBitmap scratch(1, 1);
  TCanvas& canvas = scratch.GetCanvas();
  canvas.SetFont(MenuFont());
  for (int i = 0; i < menu->Items()->Count(); ++i) {
    TMenuItem* item = menu->Items()->Items(i);
    if (!item->Visible()) continue;
    TRect t;
    DrawControlText(canvas, item->Caption(), t, DT_SINGLELINE | DT_CALCRECT, true);
    int width = t.Width() + 16;
    // The item index is kept with the rectangle, because hidden items are skipped and the position
    // in this list may differ from it.
    out.push_back({i, TRect{x, top, x + width, top + MenuBarHeight(menu)}});
    x += width;
  }
  return out;
}

}  // namespace

// The extra pixel is the light line that PaintMenuBar draws along the bottom, so an SM_CYMENU of
// 19 gives 20.
int MenuBarHeight(const TMainMenu* Menu) {
  if (!Menu) return 0;
  for (int i = 0; i < Menu->Items()->Count(); ++i)
    if (Menu->Items()->Items(i)->Visible()) return GetSystemMetrics(SM_CYMENU) + 1;
  return 0;
}

void PaintMenuBar(TForm& Form) {
  TMainMenu* menu = Form.Menu();
  int height = MenuBarHeight(menu);
  if (!height || !Form.HandleAllocated()) return;
  HWND h = Form.Handle();
  // The bar is outside the client area, so it needs the DC of the whole window, in whose
  // coordinates BarItems also works.
  HDC dc = GetWindowDC(h);
  TRect w = GetWindowRect(h);
  TPoint c = ClientToScreen(h, {0, 0});
  TRect bar{c.X - w.Left, c.Y - w.Top - height, c.X - w.Left + Form.ClientWidth(), c.Y - w.Top};
  dc->GetBrush().SetColor(clMenu);
  dc->FillRect(bar);
  dc->GetBrush().SetColor(clBtnHighlight);
  dc->FillRect(TRect{bar.Left, bar.Bottom - 1, bar.Right, bar.Bottom});
  TMenuSession* s = TMenuSession::Current();
  // The item whose menu is open is drawn pressed: sunken frame, text moved one pixel right and
  // down.
  int open = s && s->barForm == &Form ? s->barIndex : -1;
  for (auto& [index, r] : BarItems(Form)) {
    TMenuItem* item = menu->Items()->Items(index);
    bool pressed = index == open;
    if (pressed) {
      TRect f = r;
      Frame3D(*dc, f, clBtnShadow, clBtnHighlight, 1);
    }
    dc->SetFont(MenuFont());
    dc->GetFont().SetColor(item->Enabled() ? clMenuText : clGrayText);
    dc->GetBrush().SetStyle(bsClear);
    TRect t = OffsetRect(r, pressed ? 1 : 0, pressed ? 1 : 0);
    DrawControlText(*dc, item->Caption(), t, DT_SINGLELINE | DT_VCENTER | DT_CENTER,
                    item->Enabled());
    dc->GetBrush().SetStyle(bsSolid);
  }
  ReleaseDC(h, dc);
}

// Gives the index within the menu, not the place on the bar; disabled items count as hits.
int MenuBarItemAt(TForm& Form, TPoint ScreenPt) {
  if (!Form.HandleAllocated()) return -1;
  TRect w = GetWindowRect(Form.Handle());
  for (auto& [index, r] : BarItems(Form))
    if (r.Contains(ScreenPt.X - w.Left, ScreenPt.Y - w.Top)) return index;
  return -1;
}

void TrackMenuBar(TForm& Form, int Index, bool Keyboard) {
  TMainMenu* menu = Form.Menu();
  if (!menu || TMenuSession::Current()) return;
  TMenuItem* chosen = nullptr;
  {
    // The inner block ends the session before the item is clicked, so an OnClick handler can open
    // a menu of its own; TrackMenu refuses while a session exists.
    TMenuSession session(Form.Handle(), false);
    session.barForm = &Form;
    std::vector<int> shown;
    for (auto& [index, r] : BarItems(Form)) shown.push_back(index);
    for (int rounds = 0; rounds < 1000 && Index >= 0; ++rounds) {
      TMenuItem* item = menu->Items()->Items(Index);
      if (item->Count() == 0) {
        // A bar item without a menu is chosen at once.
        if (item->Enabled()) session.chosen = item;
        break;
      }
      session.barIndex = Index;
      // Cleared before each round, or the request that ended the last one would be read again.
      session.switchTo = -1;
      PaintMenuBar(Form);
      TRect w = GetWindowRect(Form.Handle());
      TRect r;
      for (auto& [i, rect] : BarItems(Form))
        if (i == Index) r = rect;
      session.Run(item, {w.Left + r.Left, w.Top + r.Bottom}, Keyboard);
      // Done when an item was chosen or the menu closed without asking for another bar item.
      if (session.chosen || session.switchTo < 0 || shown.empty()) break;
      // Left and right (or the mouse over another item) go round the bar.
      auto at = std::find(shown.begin(), shown.end(), Index);
      int pos = at == shown.end() ? 0 : static_cast<int>(at - shown.begin());
      int target = session.switchTo;
      // A step of one goes to the neighbour among the visible items. With items 0 and 2 shown,
      // Right on 0 asks for 1 and opens 2; Right on 2 asks for 3 and comes round to 0. Any other
      // target came from the mouse and is used as it is.
      if (target == Index + 1 || target == Index - 1) {
        int n = static_cast<int>(shown.size());
        pos = (pos + (target > Index ? 1 : -1) + n) % n;
        Index = shown[static_cast<std::size_t>(pos)];
      } else {
        Index = target;
      }
    }
    chosen = session.chosen;
    session.barIndex = -1;
  }
  // Repainted after the session is gone, so that no item is drawn pressed.
  PaintMenuBar(Form);
  if (chosen) chosen->Click();
}

// Ignored when the open menu is not this form's bar, and for the item already open, which would
// otherwise close and reopen.
void MenuBarHover(TForm& Form, int Index) {
  TMenuSession* s = TMenuSession::Current();
  if (!s || s->barForm != &Form || Index < 0 || Index == s->barIndex) return;
  s->SwitchBar(Index);
}

void ShowSystemMenu(TForm& Form) {
  HWND h = Form.Handle();
  HMENU menu = GetSystemMenu(h, false);
  if (!menu) return;
  // The window commands that make no sense in the window's state now.
  bool iconic = IsIconic(h), zoomed = IsZoomed(h);
  // Set afresh on each call, because GetSystemMenu returns the same stored menu for the window
  // every time.
  auto set = [&](WPARAM command, bool on) {
    EnableMenuItem(menu, static_cast<UINT>(command), MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
  };
  set(SC_RESTORE, iconic || zoomed);
  set(SC_MOVE, !iconic && !zoomed);
  set(SC_SIZE, !iconic && !zoomed && Form.BorderStyle() == bsSizeable);
  set(SC_MINIMIZE, !iconic && Form.BorderIcons().Contains(biMinimize));
  set(SC_MAXIMIZE, !zoomed && Form.BorderIcons().Contains(biMaximize));
  // A negative y reaches above the client area: with a bar of 20 the point is (0, -20), so the
  // menu starts at the top of the bar.
  TPoint at = ClientToScreen(h, {0, -MenuBarHeight(Form.Menu())});
  TMenuItem* chosen = TrackMenu(menu, at, h, true);
  // Posted, not sent, so the command is handled after this call, from the message queue.
  if (chosen && chosen->Command()) PostMessage(h, WM_SYSCOMMAND, chosen->Command(), 0);
}

// Returns the chosen item without clicking it, with the menu windows already destroyed. Null means
// an empty menu, one already open, or a menu closed without a choice.
TMenuItem* TrackMenu(TMenuItem* Items, TPoint ScreenPt, HWND Owner, bool System) {
  if (!Items || Items->Count() == 0 || TMenuSession::Current()) return nullptr;
  TMenuSession session(Owner, System);
  session.Run(Items, ScreenPt, false);
  return session.chosen;
}
