/*
 * Ties a control to a window of its own: it makes the window when needed, carries bounds, text and
 * state between the two, and turns window messages into control calls and events. Messages enter
 * through MainWndProc and are sorted in WndProc, which passes mouse and paint messages on to
 * children without windows. As a parent the control keeps its children in creation order, in tab
 * order and by lost anchor base, with a count of aligned ones; adding or removing a child must
 * update them all. Layout goes through Realign, which can be held back and made good later.
 */
#include "platform/gui/win_control.h"

#include <algorithm>
#include <map>

#include "platform/gui/application.h"
#include "platform/gui/canvas.h"
#include "platform/gui/form.h"
#include "platform/gui/menus.h"

namespace {
// Finds the control of a window. An entry is made at the window's first message and erased at
// WM_NCDESTROY, so it lives as long as the control's handle_.
std::map<HWND, TWinControl*>& ControlWindows() {
  static std::map<HWND, TWinControl*> map;
  return map;
}

// Whether some of the control lies inside the client area of each control
// around it: one clipped away entirely (the content of a panel closed to a
// narrow strip) shows nothing, and the keys do not send the focus there.
bool ShowsOnScreen(TWinControl* Control) {
  // Without a window there is nothing to measure, so the control counts as showing.
  if (!Control->HandleAllocated()) return true;
  TRect r = GetWindowRect(Control->Handle());
  for (TWinControl* p = Control->Parent(); p; p = p->Parent()) {
    if (!p->HandleAllocated()) return true;
    const TRect client = GetClientRect(p->Handle());
    const TPoint origin = ::ClientToScreen(p->Handle(), {0, 0});
    // Both rectangles are in screen coordinates. The part left over shrinks from parent to parent,
    // so a control must show through all of them at once.
    r = IntersectRect(r, OffsetRect(client, origin.X, origin.Y));
    if (r.IsEmpty()) return false;
  }
  return true;
}
}  // namespace

TWinControl* FindControl(HWND Wnd) {
  auto it = ControlWindows().find(Wnd);
  return it == ControlWindows().end() ? nullptr : it->second;
}

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {
  // Only the procedure is made here; the window follows when Handle, HandleNeeded or a parent's
  // CreateWnd asks for it.
  objectProc_ = MakeWndProc([this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (!handle_) {
      handle_ = h;  // messages sent while the window is being made
      ControlWindows()[h] = this;
    }
    TMessage msg{m, w, l, 0};
    MainWndProc(msg);
    return msg.Result;
  });
}

TWinControl::~TWinControl() {
  // Out of the parent's tab order now: once this destructor has run, the
  // parent's RemoveControl no longer sees a windowed control.
  if (Parent()) std::erase(Parent()->tabList_, this);
  Destroying();
  // Owned components go while this object's child lists still exist for them to leave.
  DestroyComponents();
  // Children still listed here belong to another owner and live on; they must not keep a pointer
  // to a parent that is gone.
  for (TControl* c : controls_) c->parent_ = nullptr;
  controls_.clear();
  unanchored_.clear();
  DestroyHandle();
}

HWND TWinControl::Handle() {
  HandleNeeded();
  return handle_;
}

void TWinControl::HandleNeeded() {
  if (handle_) return;
  if (Parent()) Parent()->HandleNeeded();
  // Making the parent's window may already have made this one, since CreateWnd goes through the
  // children; without the second test there would be two.
  if (!handle_) CreateWnd();
}

void TWinControl::CreateParams(TCreateParams& Params) {
  Params.Caption = GetText();
  Params.X = Left();
  Params.Y = Top();
  Params.Width = Width();
  Params.Height = Height();
  Params.WinClassName = ClassName();
  if (Parent()) {
    Params.Style = WS_CHILD | WS_CLIPSIBLINGS;
    // Handle makes the parent's window if there is none yet, so a child window has its parent from
    // the start.
    Params.WndParent = Parent()->Handle();
  } else {
    Params.Style = WS_POPUP;
  }
  // SetEnabled and SetTabStop change a window that exists; values set earlier get into the style
  // here.
  if (!Enabled()) Params.Style |= WS_DISABLED;
  if (tabStop_) Params.Style |= WS_TABSTOP;
}

void TWinControl::SetTabStop(bool Value) {
  if (tabStop_ == Value) return;
  tabStop_ = Value;
  if (!handle_) return;
  auto style = static_cast<DWORD>(GetWindowLongPtr(handle_, GWL_STYLE));
  SetWindowLongPtr(handle_, GWL_STYLE, Value ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP));
}

void TWinControl::SetBorderWidth(int Value) {
  Value = std::max(0, Value);
  if (borderWidth_ == Value) return;
  borderWidth_ = Value;
  // The border lies outside the client area. A frame change has the window work that area out
  // again, through WM_NCCALCSIZE; without a window the children are just laid out anew.
  if (handle_)
    SetWindowPos(handle_, 0, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  else
    Realign();
}

void TWinControl::CreateWnd() {
  TCreateParams p;
  CreateParams(p);
  if ((p.Style & WS_CHILD) && !p.WndParent)
    throw EInvalidOperation("Control '" + Name() + "' has no parent window");
  // WS_VISIBLE is held back, so that the window does not appear before its children are made and
  // laid out.
  HWND h = CreateWindowEx(p.ExStyle, p.WinClassName, p.Caption, p.Style & ~WS_VISIBLE, p.X, p.Y,
                          p.Width, p.Height, p.WndParent, objectProc_, this);
  handle_ = h;
  if (ControlStyle().Contains(csDoubleClicks)) SetWindowLongPtr(h, GCL_STYLE, CS_DBLCLKS);
  // Children added before this window existed get their windows now, and through the same call
  // their own children too.
  for (TControl* c : controls_)
    if (auto* w = dynamic_cast<TWinControl*>(c); w && !w->handle_) w->CreateWnd();
  // No client area has this size, so Realign makes a full pass instead of the short one for an
  // unchanged size.
  lastClientSize_ = {-1, -1};
  Realign();
  // Showing a window that has no parent is left to others, such as RecreateWnd.
  if (Parent() && Visible()) ShowWindow(handle_, SW_SHOWNA);
}

void TWinControl::DestroyWnd() {
  HWND h = handle_;
  if (!h) return;
  DestroyWindow(h);
  handle_ = 0;
}

void TWinControl::DestroyHandle() {
  if (!handle_) return;
  // From the bottom up: the children give up their windows through their own DestroyWnd before the
  // window around them goes.
  for (TControl* c : controls_)
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->DestroyHandle();
  DestroyWnd();
}

void TWinControl::RecreateWnd() {
  if (!handle_) return;
  Perform(CM_RECREATEWND);
  bool wasVisible = IsWindowVisible(handle_);
  // The focus in this window or one of its children goes to the new window
  // of the same control (it would otherwise be lost with the old one).
  HWND focus = GetFocus();
  // Remembers the control, not the window: the handles change below, while the control objects
  // stay.
  TWinControl* focused =
      focus && (focus == handle_ || IsChild(handle_, focus)) ? FindControl(focus) : nullptr;
  DestroyHandle();
  HandleNeeded();
  // CreateWnd shows a window with a parent itself; one without is shown again here if it was
  // visible before.
  if (!Parent() && wasVisible) ShowWindow(handle_, SW_SHOWNA);
  if (focused && focused->HandleAllocated() && IsWindowVisible(focused->Handle()))
    ::SetFocus(focused->Handle());
}

void TWinControl::InsertControl(TControl* AControl) {
  AControl->parent_ = this;
  controls_.push_back(AControl);
  if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
    tabList_.push_back(w);
    // A place asked for before there was a parent waits in tabOrder_. It is used once and reset to
    // -1; while loading it stays for Loaded to sort by.
    if (w->tabOrder_ >= 0 && !w->ComponentState().Contains(csLoading)) {
      int wanted = w->tabOrder_;
      w->tabOrder_ = -1;
      w->SetTabOrder(wanted);
    }
  }
  if (!AControl->ComponentState().Contains(csLoading)) {
    // Colour and font are taken over before the window is made below.
    if (AControl->ParentColor()) AControl->ParentColorChanged();
    if (AControl->ParentFont()) AControl->ParentFontChanged();
  }
  if (auto* w = dynamic_cast<TWinControl*>(AControl); w && handle_) {
    // A window the control already had was made without this parent, so it is replaced by a child
    // window.
    w->DestroyHandle();
    w->CreateWnd();
  }
  // A negative base means "not measured yet": the next layout takes its client size as the
  // reference. The entry in unanchored_ lets the short pass find the child without looking through
  // all of them.
  AControl->anchorBase_ = {-1, -1};
  unanchored_.push_back(AControl);
  if (AControl->Align() != alNone) ++alignedChildren_;
  Realign();
  AControl->Invalidate();
}

namespace {
// Drops an item from a list, looking from the end (children mostly go the
// last first).
template <typename T>
void DropFromEnd(std::vector<T*>& list, const T* item) {
  auto it = std::find(list.rbegin(), list.rend(), item);
  // The base of a reverse iterator points one past its item, hence the step before it. In a list
  // a, b, c a search for c stops at rbegin, whose base is the end; one further gives c itself.
  if (it != list.rend()) list.erase(std::next(it).base());
}
}  // namespace

void TWinControl::RemoveControl(TControl* AControl) {
  // Has to come before DestroyHandle, since a windowed child without a handle has nothing to
  // invalidate.
  AControl->Invalidate();
  if (auto* w = dynamic_cast<TWinControl*>(AControl)) w->DestroyHandle();
  // Otherwise the next mouse message would go to a control that has left.
  if (mouseControl_ == AControl) mouseControl_ = nullptr;
  DropFromEnd(controls_, AControl);
  if (auto* w = dynamic_cast<TWinControl*>(AControl)) DropFromEnd(tabList_, w);
  std::erase(unanchored_, AControl);
  if (AControl->Align() != alNone) --alignedChildren_;
  AControl->parent_ = nullptr;
  if (!ComponentState().Contains(csDestroying)) Realign();
}

// Keeps the count right when a child changes its alignment; AlignControls takes its short way when
// the count is 0, so a wrong one would leave aligned children unplaced.
void TWinControl::ChildAlignChanged(TAlign Old, TAlign New) {
  if (Old != alNone) --alignedChildren_;
  if (New != alNone) ++alignedChildren_;
}

void TWinControl::ChildUnanchored(TControl* AControl) { unanchored_.push_back(AControl); }

void TWinControl::Broadcast(TMessage& Message) {
  // Goes over a copy, because a handler may add or remove children and so upset a loop over
  // controls_. The first non-zero Result ends the round.
  for (TControl* c : std::vector<TControl*>(controls_)) {
    c->WindowProc(Message);
    if (Message.Result != 0) return;
  }
}

TControl* TWinControl::ControlAtPos(TPoint Pos, bool AllowDisabled) const {
  // From the last child to the first, because PaintControls draws later ones over earlier ones.
  // Pos is in client coordinates, like the children's bounds.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    TControl* c = *it;
    if (c->Visible() && (c->Enabled() || AllowDisabled) && c->BoundsRect().Contains(Pos.X, Pos.Y))
      return c;
  }
  return nullptr;
}

void TWinControl::EnableAlign() {
  // Calls nest: after two DisableAlign the first EnableAlign takes the count from 2 to 1, and the
  // second runs one layout if any was asked for meanwhile. A call too many does nothing.
  if (alignDisabled_ > 0 && --alignDisabled_ == 0 && alignPending_) Realign();
}

void TWinControl::Realign() {
  if (alignDisabled_ > 0 || ComponentState().Contains(csLoading) ||
      ComponentState().Contains(csDestroying)) {
    // The request is noted rather than lost: EnableAlign makes it good, and Loaded lays out again
    // after reading.
    alignPending_ = true;
    return;
  }
  alignPending_ = false;
  TRect r = ClientRect();
  AdjustClientRect(r);
  // Moving the children can ask for another layout of this control; during the pass such a request
  // is just noted.
  DisableAlign();
  AlignControls(nullptr, r);
  // Not EnableAlign, which would find the requests made by the pass itself and start another one.
  alignDisabled_--;
  alignPending_ = false;
}

void TWinControl::AdjustClientRect(TRect&) const {}

namespace {
void PlaceChild(TControl* c, const TRect& r) {
  // A child already in place is neither moved nor repainted.
  if (c->BoundsRect() == r) return;
  c->Invalidate();
  c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
}
}  // namespace

void TWinControl::AlignControls(TControl*, TRect& Rect) {
  TSize now{ClientWidth(), ClientHeight()};
  // Nothing aligned and the size of the last pass: only the controls whose
  // anchors lost their base take the size as the new one (a control added
  // to a parent of thousands costs no pass over them all).
  if (alignedChildren_ == 0 && now == lastClientSize_) {
    for (TControl* c : unanchored_)
      if (c->parent_ == this && c->Align() == alNone && c->anchorBase_.cx < 0) c->anchorBase_ = now;
    unanchored_.clear();
    return;
  }
  unanchored_.clear();
  // Anchored controls keep their distance to the anchored edges.
  for (TControl* c : controls_) {
    if (c->Align() != alNone) continue;
    if (c->anchorBase_.cx < 0) {
      c->anchorBase_ = now;
      continue;
    }
    int dx = now.cx - c->anchorBase_.cx, dy = now.cy - c->anchorBase_.cy;
    if (dx == 0 && dy == 0) continue;
    TRect b = c->BoundsRect();
    TAnchors a = c->Anchors();
    // If the client area grew from 200 to 260, dx is 60: a control anchored left and right becomes
    // 60 wider, one anchored right alone moves by 60, and one without akRight stays. Bottom and
    // height work alike.
    if (a.Contains(akRight)) {
      if (a.Contains(akLeft))
        b.Right += dx;
      else
        b = OffsetRect(b, dx, 0);
    }
    if (a.Contains(akBottom)) {
      if (a.Contains(akTop))
        b.Bottom += dy;
      else
        b = OffsetRect(b, 0, dy);
    }
    PlaceChild(c, b);
    // The next difference is measured from this size; keeping the old base would add the same
    // change again.
    c->anchorBase_ = now;
  }
  auto take = [&](TAlign align) {
    std::vector<TControl*> list;
    for (TControl* c : controls_)
      if (c->Align() == align && c->Visible()) list.push_back(c);
    // Present positions decide the order, so the control nearest its edge is placed first: for
    // alBottom that is the one whose lower edge is lowest. The stable sort leaves equal ones in
    // the order they were added.
    std::stable_sort(list.begin(), list.end(), [align](TControl* a, TControl* b) {
      switch (align) {
        case alTop:
          return a->Top() < b->Top();
        case alBottom:
          return a->Top() + a->Height() > b->Top() + b->Height();
        case alLeft:
          return a->Left() < b->Left();
        case alRight:
          return a->Left() + a->Width() > b->Left() + b->Width();
        default:
          return false;
      }
    });
    return list;
  };
  // The order settles the corners: top and bottom take the full width, left and right the height
  // between them, alClient the rest. In 300 x 200, a top bar of 30 and a bottom bar of 20 leave
  // 150 of height for the sides.
  for (TControl* c : take(alTop)) {
    int h = c->Height();
    PlaceChild(c, Bounds(Rect.Left, Rect.Top, Rect.Width(), h));
    // Asks for the height again, since a control may have kept another one than it was given.
    Rect.Top += c->Height();
  }
  for (TControl* c : take(alBottom)) {
    int h = c->Height();
    PlaceChild(c, Bounds(Rect.Left, Rect.Bottom - h, Rect.Width(), h));
    Rect.Bottom -= c->Height();
  }
  for (TControl* c : take(alLeft)) {
    int w = c->Width();
    PlaceChild(c, Bounds(Rect.Left, Rect.Top, w, std::max(Rect.Height(), 0)));
    Rect.Left += c->Width();
  }
  for (TControl* c : take(alRight)) {
    int w = c->Width();
    PlaceChild(c, Bounds(Rect.Right - w, Rect.Top, w, std::max(Rect.Height(), 0)));
    Rect.Right -= c->Width();
  }
  for (TControl* c : take(alClient))
    PlaceChild(c,
               Bounds(Rect.Left, Rect.Top, std::max(Rect.Width(), 0), std::max(Rect.Height(), 0)));
  lastClientSize_ = now;
}

int TWinControl::TabOrder() const {
  // The place is worked out from the parent's list; tabOrder_ holds no more than a wish not yet
  // carried out.
  if (!Parent()) return -1;
  const auto& list = Parent()->tabList_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int Value) {
  if (!Parent() || ComponentState().Contains(csLoading)) {
    tabOrder_ = Value;  // placed when the parent has it (or is loaded)
    return;
  }
  auto& list = Parent()->tabList_;
  std::erase(list, this);
  // The control has been taken out already, so among three children the size is 2: a wish of 9
  // puts it last, a negative one first.
  int at = std::clamp(Value, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + at, this);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) const {
  // Depth first: a container is followed by the controls inside it, and then by its next sibling.
  for (TWinControl* c : tabList_) {
    List.push_back(c);
    c->GetTabOrderList(List);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward,
                                          bool CheckTabStop, bool CheckParent) const {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  const int n = static_cast<int>(list.size());
  if (n == 0) return nullptr;
  auto at = std::find(list.begin(), list.end(), CurControl);
  // If CurControl is not in the list, the search starts one step outside: forward from n - 1, so
  // the first step gives 0, and backward from 0, so it gives n - 1.
  int i = at == list.end() ? (GoForward ? n - 1 : 0) : static_cast<int>(at - list.begin());
  for (int step = 0; step < n; ++step) {
    i = GoForward ? (i + 1) % n : (i + n - 1) % n;
    TWinControl* c = list[static_cast<std::size_t>(i)];
    // Back at the start nothing else was fit, and the answer is null, not the control itself.
    if (c == CurControl) break;
    if ((!CheckTabStop || c->TabStop()) && (!CheckParent || c->Parent() == this) && c->CanFocus() &&
        ShowsOnScreen(c))
      return c;
  }
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
  // With tab stops the search covers all levels; without them it stays among the direct children
  // of this control.
  if (TWinControl* c = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop))
    c->SetFocus();
}

bool TWinControl::DialogKey(std::uint16_t Key) {
  LRESULT mask = 0;
  switch (Key) {
    case VK_TAB:
      mask = DLGC_WANTTAB;
      break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
      mask = DLGC_WANTARROWS;
      break;
    case VK_RETURN:
    case VK_ESCAPE:
      mask = DLGC_WANTALLKEYS;
      break;
    default:
      return false;
  }
  // The control is asked first whether it wants the key. One answering DLGC_WANTARROWS keeps the
  // arrows, while Tab still goes to the form. The result true means that the form used the key.
  if (Perform(WM_GETDLGCODE, Key) & (mask | DLGC_WANTALLKEYS)) return false;
  TForm* form = GetParentForm(this);
  return form && form->Perform(CM_DIALOGKEY, Key) != 0;
}

bool TWinControl::DialogChar(char Ch) {
  TForm* form = GetParentForm(this);
  // Without the cast a character above 127 could become negative where char is signed; 0xE1 has to
  // arrive as 225.
  return form && form->Perform(CM_DIALOGCHAR, static_cast<unsigned char>(Ch)) != 0;
}

bool TWinControl::IsMenuKey(std::uint16_t Key, TShiftState Shift) {
  // The context-menu key and Shift+F10 open the control's menu.
  if (Key == VK_APPS || (Key == VK_F1 + 9 && Shift.Contains(ssShift) && !Shift.Contains(ssCtrl))) {
    // The position -1, -1 marks a menu asked for by key, with no mouse position.
    Perform(WM_CONTEXTMENU, handle_, MAKELPARAM(-1, -1));
    return true;
  }
  // The short-cuts of the menus of this control and its parents, then the
  // form's.
  for (TControl* c = this; c; c = c->Parent())
    if (c->PopupMenu() && c->PopupMenu()->IsShortCut(Key, Shift)) return true;
  TForm* form = GetParentForm(this);
  return form && form->IsShortCut(Key, Shift);
}

bool TWinControl::CanFocus() const {
  const TControl* c = this;
  while (c) {
    // The control and all its parents must be visible and enabled. Whether there is a window does
    // not matter, as SetFocus makes it through Handle.
    if (!c->Visible() || !c->Enabled()) return false;
    if (!c->Parent()) return true;
    c = c->Parent();
  }
  return true;
}

bool TWinControl::Focused() const { return handle_ && GetFocus() == handle_; }

void TWinControl::SetFocus() {
  if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  ::SetFocus(Handle());
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  bool sized = AWidth != Width() || AHeight != Height();
  // The control takes the new bounds first; the window is then moved to match them.
  TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (handle_) {
    // The window's bounds in the parent's client coordinates.
    auto windowBounds = [this] {
      TRect r = GetWindowRect(handle_);
      TPoint p = r.TopLeft();
      if (Parent() && Parent()->HandleAllocated())
        p = ::ScreenToClient(Parent()->handle_, p);
      else if (GetWindowLongPtr(handle_, GWL_STYLE) & WS_CHILD)  // a child form
        p = ::ScreenToClient(::GetParent(handle_), p);
      return Bounds(p.X, p.Y, r.Width(), r.Height());
    };
    // Bounds the window has already are not sent to it again.
    if (windowBounds() != BoundsRect()) {
      SetWindowPos(handle_, 0, Left(), Top(), Width(), Height(), SWP_NOZORDER | SWP_NOACTIVATE);
      // The window may have kept another size (its size limits): the
      // control takes the bounds the window has.
      TRect now = windowBounds();
      if (now != BoundsRect()) UpdateBounds(now.Left, now.Top, now.Width(), now.Height());
    }
  } else if (sized) {
    // A window reports its new size with WM_SIZE, which leads to Realign; without one the layout
    // has to be started here.
    Realign();
  }
}

void TWinControl::SetVisible(bool Value) {
  if (Value == Visible()) return;
  TControl::SetVisible(Value);
  if (handle_ && Parent()) ShowWindow(handle_, Value ? SW_SHOWNA : SW_HIDE);
}

void TWinControl::SetEnabled(bool Value) {
  TControl::SetEnabled(Value);
  if (handle_) EnableWindow(handle_, Value);
}

void TWinControl::SetText(const std::string& Value) {
  TControl::SetText(Value);
  if (handle_) ::SetWindowText(handle_, Value);
}

void TWinControl::SetParent(TWinControl* AParent) { TControl::SetParent(AParent); }

TRect TWinControl::ClientRect() const {
  if (handle_) return GetClientRect(handle_);
  TRect r = TControl::ClientRect();
  // Before there is a window the client area is reckoned from the control's size: 100 wide with a
  // border of 5 gives 90, and a size too small gives 0.
  r.Right = std::max(0, r.Right - 2 * borderWidth_);
  r.Bottom = std::max(0, r.Bottom - 2 * borderWidth_);
  return r;
}

TPoint TWinControl::ClientOrigin() const {
  if (handle_) return ::ClientToScreen(handle_, {0, 0});
  TPoint p = TControl::ClientOrigin();
  return {p.X + borderWidth_, p.Y + borderWidth_};
}

void TWinControl::Invalidate() {
  // An opaque control covers its whole area when painting, so the background need not be erased
  // first.
  if (handle_) InvalidateRect(handle_, nullptr, !ControlStyle().Contains(csOpaque));
}

void TWinControl::Update() {
  if (handle_) UpdateWindow(handle_);
}

void TWinControl::MainWndProc(TMessage& Message) {
  if (Message.Msg == CM_RELEASE) {
    // A form asked to be freed once its own messages were done (posted).
    delete this;
    // After the delete no member may be touched, so the code below must not run.
    return;
  }
  try {
    WindowProc(Message);
  } catch (...) {
    // Handled at this border, so that an exception does not pass through the window system's code.
    HandleApplicationException(this);
  }
  // Done after WindowProc, so that handlers of this last message still find the handle. The map
  // entry goes first because it is looked up by handle_.
  if (Message.Msg == WM_NCDESTROY) {
    ControlWindows().erase(handle_);
    handle_ = 0;
  }
}

namespace {

// Whether the button of a press is still held. A press handled after its
// release was taken elsewhere (a modal window shown on the way, say a
// message from the focus leaving another control, dropped the release)
// must not take the capture: no release would ever end it, and every
// later click would go to this window.
bool PressHeld(UINT Msg) {
  // The key state is negative while the button is down. The default branch serves the left
  // button's messages.
  switch (Msg) {
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      return GetAsyncKeyState(VK_RBUTTON) < 0;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      return GetAsyncKeyState(VK_MBUTTON) < 0;
    default:
      return GetAsyncKeyState(VK_LBUTTON) < 0;
  }
}

}  // namespace

bool TWinControl::IsControlMouseMsg(TMessage& Message) {
  // A child that took a press gets the following mouse messages wherever the mouse is, until
  // mouseControl_ is cleared.
  TControl* target = mouseControl_;
  TPoint p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
  if (!target) {
    TControl* c = ControlAtPos(p);
    // A child with a window gets its mouse messages directly; false lets this window treat the
    // message as its own.
    if (!c || dynamic_cast<TWinControl*>(c)) return false;
    target = c;
  }
  bool down = Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_RBUTTONDOWN ||
              Message.Msg == WM_MBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK ||
              Message.Msg == WM_RBUTTONDBLCLK || Message.Msg == WM_MBUTTONDBLCLK;
  bool up =
      Message.Msg == WM_LBUTTONUP || Message.Msg == WM_RBUTTONUP || Message.Msg == WM_MBUTTONUP;
  if (down && target->ControlStyle().Contains(csCaptureMouse) && PressHeld(Message.Msg)) {
    mouseControl_ = target;
    SetCapture(handle_);
  }
  TMessage m = Message;
  // The child counts from its own corner: a mouse at 50, 30 over a child at 40, 20 arrives as 10,
  // 10. The copy keeps the original coordinates in Message.
  m.LParam = MAKELPARAM(p.X - target->Left(), p.Y - target->Top());
  target->WindowProc(m);
  Message.Result = m.Result;
  // A modal window shown by the press took the capture and the release
  // with it: the child holds the mouse no longer.
  if (down && mouseControl_ == target && GetCapture() != handle_) mouseControl_ = nullptr;
  // WParam of a release names the buttons still down, so with two pressed the capture lasts until
  // the second is let go.
  if (up && mouseControl_ == target && !(Message.WParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))) {
    mouseControl_ = nullptr;
    if (GetCapture() == handle_) ReleaseCapture();
  }
  return true;
}

void TWinControl::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_PAINT:
      PaintHandler(Message);
      return;
    case WM_ERASEBKGND: {
      // In this message, and in WM_PAINT below, WParam carries the address of a canvas.
      if (!ControlStyle().Contains(csOpaque) && Message.WParam) {
        TCanvas& c = *reinterpret_cast<TCanvas*>(Message.WParam);
        c.GetBrush().SetColor(Color());
        c.FillRect(ClientRect());
      }
      Message.Result = 1;
      return;
    }
    case WM_SIZE:
      // HandleAllocated is tested because a layout without a window has no client area to read.
      if (HandleAllocated()) Realign();
      break;
    case WM_NCCALCSIZE:
      // The default handling sets the client rectangle first, and the border is then taken off it.
      // From 0 to 6 with a border of 5 gives 5 to 1, which the limits below turn into an empty 5
      // to 5.
      TControl::WndProc(Message);
      if (Message.WParam && borderWidth_ > 0) {
        auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam);
        TRect& r = p->rgrc[0];
        r = InflateRect(r, -borderWidth_, -borderWidth_);
        r.Right = std::max(r.Left, r.Right);
        r.Bottom = std::max(r.Top, r.Bottom);
      }
      return;
    case WM_NCPAINT:
      if (borderWidth_ > 0) {
        // The border in the control's colour, under the edges and bars the
        // default drawing puts on top.
        HDC dc = GetWindowDC(handle_);
        TRect w = GetWindowRect(handle_);
        TPoint c = ::ClientToScreen(handle_, {0, 0});
        TRect client = GetClientRect(handle_);
        // Cuts the client area out of the clip, so that filling the whole window colours the
        // border alone. The coordinates count from the window's corner, hence the difference of
        // the two origins.
        dc->ExcludeClipRect(OffsetRect(client, c.X - w.Left, c.Y - w.Top));
        dc->GetBrush().SetColor(Color());
        dc->GetBrush().SetStyle(bsSolid);
        dc->FillRect(Bounds(0, 0, w.Width(), w.Height()));
        ReleaseDC(handle_, dc);
      }
      break;
    case WM_SETCURSOR:
      // The cursor of the control under the mouse, when it has one.
      if (LOWORD(static_cast<WPARAM>(Message.LParam)) == HTCLIENT) {
        TPoint p = ::ScreenToClient(handle_, GetCursorPos());
        TControl* c = ControlAtPos(p);
        // No child, or one with a window of its own: this control's cursor counts.
        if (!c || dynamic_cast<TWinControl*>(c)) c = this;
        if (c->Cursor() != crDefault) {
          ::SetCursor(c->Cursor());
          Message.Result = 1;
          return;
        }
      }
      break;
    case WM_WINDOWPOSCHANGED: {
      TRect r = GetWindowRect(handle_);
      TPoint p = r.TopLeft();
      if (Parent() && Parent()->HandleAllocated())
        p = ::ScreenToClient(Parent()->handle_, p);
      else if (GetWindowLongPtr(handle_, GWL_STYLE) & WS_CHILD)  // a child form
        p = ::ScreenToClient(::GetParent(handle_), p);
      // Takes over moves made by the window system. After a SetBounds that the window followed
      // exactly, the two agree and nothing happens.
      if (p.X != Left() || p.Y != Top() || r.Width() != Width() || r.Height() != Height())
        UpdateBounds(p.X, p.Y, r.Width(), r.Height());
      break;
    }
    case WM_SETFOCUS:
      // The form learns of the new focus before OnEnter runs, so a handler finds it up to date.
      if (TForm* form = GetParentForm(this)) form->SetFocusedControl(this);
      if (OnEnter) OnEnter(this);
      break;
    case WM_KILLFOCUS:
      if (OnExit) OnExit(this);
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      auto key = static_cast<std::uint16_t>(Message.WParam);
      TWinControl* top = this;
      while (top->Parent()) top = top->Parent();
      // The outermost parent sees the key before the control does and can use it up with a
      // non-zero answer.
      if (top != this && top->Perform(CM_CHILDKEY, key, reinterpret_cast<LPARAM>(this)) != 0)
        return;
      TShiftState shift = KeyboardShiftState();
      KeyDown(key, shift);
      // KeyDown takes the key by reference: a handler that sets it to 0 ends the matter, and one
      // that changes it has the new key used in the steps below. Menu short-cuts come next, then
      // dialog keys, and last the default handling.
      if (key == 0) return;
      if (IsMenuKey(key, shift)) return;
      if (Message.Msg == WM_KEYDOWN && DialogKey(key)) return;
      Message.WParam = key;
      break;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      auto key = static_cast<std::uint16_t>(Message.WParam);
      KeyUp(key, KeyboardShiftState());
      if (key == 0) return;
      break;
    }
    case WM_CHAR: {
      char ch = static_cast<char>(Message.WParam);
      KeyPress(ch);
      if (ch == 0) return;
      // A control that takes no typing lets a letter click the control
      // whose caption has it as its accelerator.
      if (!(Perform(WM_GETDLGCODE) & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) &&
          static_cast<unsigned char>(ch) >= 32 && DialogChar(ch))
        return;
      Message.WParam = static_cast<unsigned char>(ch);
      break;
    }
    case WM_SYSCHAR:
      // Alt and a letter: an accelerator first, else the form's menu.
      if (DialogChar(static_cast<char>(Message.WParam))) return;
      break;
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR:
    case CM_FOCUSCHANGED:
      // Sent to a form, these go down from parent to children until one of them answers non-zero.
      Broadcast(Message);
      if (Message.Result) return;
      break;
    case CM_COLORCHANGED:
    case CM_PARENTCOLORCHANGED:
      for (TControl* c : controls_) c->ParentColorChanged();
      break;
    case CM_FONTCHANGED:
    case CM_PARENTFONTCHANGED:
      for (TControl* c : controls_) c->ParentFontChanged();
      break;
    default:
      if (Message.Msg >= WM_MOUSEMOVE && Message.Msg <= WM_MBUTTONDBLCLK) {
        if (IsControlMouseMsg(Message)) return;
        // Captures for the control itself, so that the release comes back here even when the mouse
        // has left the window.
        if ((Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK) &&
            ControlStyle().Contains(csCaptureMouse) && PressHeld(Message.Msg))
          SetCapture(handle_);
        if ((Message.Msg == WM_LBUTTONUP) && GetCapture() == handle_) ReleaseCapture();
      }
      break;
  }
  TControl::WndProc(Message);
}

void TWinControl::DefaultHandler(TMessage& Message) {
  // The end of the chain: what no handler used goes to the window's default procedure. Without a
  // window Result stays as it is.
  if (handle_)
    Message.Result =
        CallWindowProc(DefWndProc, handle_, Message.Msg, Message.WParam, Message.LParam);
}

void TWinControl::PaintHandler(TMessage& Message) {
  // A caller that brings its own canvas gets the same drawing, without BeginPaint and EndPaint,
  // which belong to the window's own paint cycle.
  if (Message.WParam) {
    TCanvas& c = *reinterpret_cast<TCanvas*>(Message.WParam);
    PaintWindow(c);
    PaintControls(c);
    return;
  }
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(handle_, ps);
  try {
    PaintWindow(*dc);
    PaintControls(*dc);
  } catch (...) {
    // The paint cycle is closed on a failure too; the exception then goes on to the caller.
    EndPaint(handle_, ps);
    throw;
  }
  EndPaint(handle_, ps);
}

void TWinControl::PaintWindow(TCanvas&) {}

void TWinControl::PaintControls(TCanvas& Canvas) {
  for (TControl* c : std::vector<TControl*>(controls_)) {
    // Windowed children get paint messages of their own.
    if (dynamic_cast<TWinControl*>(c) || !c->Visible()) continue;
    int level = Canvas.SaveDC();
    TPoint o = Canvas.GetViewportOrg();
    // Moves the origin so that the child draws from 0, 0. This has to come before the clip, whose
    // rectangle is given in the child's coordinates; RestoreDC takes both back before the next
    // child.
    Canvas.SetViewportOrg(o.X + c->Left(), o.Y + c->Top());
    Canvas.IntersectClipRect(Bounds(0, 0, c->Width(), c->Height()));
    if (!Canvas.GetClipRect().IsEmpty()) c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(&Canvas));
    Canvas.RestoreDC(level);
  }
}

void TWinControl::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyPress(char& Key) {
  if (OnKeyPress) OnKeyPress(this, Key);
}

void TWinControl::KeyUp(std::uint16_t& Key, TShiftState Shift) {
  if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

void TWinControl::Loaded() {
  TControl::Loaded();
  // The places asked for while reading, the others keeping their order.
  std::vector<std::pair<int, TWinControl*>> order;
  for (std::size_t i = 0; i < tabList_.size(); ++i) {
    TWinControl* c = tabList_[i];
    // A child without a wish sorts by its present place. If the first of three wants 2 and the
    // third wants 0, the keys are 2, 1, 0 and the order is turned round. Each wish is then used
    // up.
    order.push_back({c->tabOrder_ >= 0 ? c->tabOrder_ : static_cast<int>(i), c});
    c->tabOrder_ = -1;
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < order.size(); ++i) tabList_[i] = order[i].second;
  // Makes good the layouts that Realign held back during loading.
  Realign();
}

void TWinControl::ParentColorChanged() { TControl::ParentColorChanged(); }

void TWinControl::ParentFontChanged() { TControl::ParentFontChanged(); }
