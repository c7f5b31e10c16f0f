/*
 * Gives windowed and windowless controls their shared behaviour: geometry, colour and font taken
 * from the parent, message dispatch, mouse events and caption accelerators. Messages enter through
 * WindowProc, which Perform calls directly, and WndProc sorts them into mouse handling, context
 * menus and DefaultHandler. The colour, font, text and enabled setters store the value before they
 * send their CM_ notice, so its handlers see the new state. Changes of place or visibility end in
 * RequestAlign, which makes the parent lay out its controls again.
 */
#include "platform/gui/control.h"

#include <algorithm>

#include "platform/gui/gui_classes.h"
#include "platform/gui/menus.h"
#include "platform/gui/win_control.h"
#include "platform/rtl/text.h"

char GetHotkey(const std::string& Caption) {
  // Stopping one short keeps Caption[i + 1] valid, so a trailing "&" marks nothing. In "A&&B&C"
  // the pair at 1 and 2 is skipped whole and the "&" at 4 yields 'C'.
  for (std::size_t i = 0; i + 1 < Caption.size(); ++i) {
    if (Caption[i] != '&') continue;
    if (Caption[i + 1] != '&') return Caption[i + 1];
    ++i;
  }
  return 0;
}

bool IsAccel(char Key, const std::string& Caption) {
  char hot = GetHotkey(Caption);
  // Both must be nonzero, or key 0 would match every caption without an accelerator.
  return hot && Key && AnsiUpperChar(hot) == AnsiUpperChar(Key);
}

std::string StripHotkey(const std::string& Caption) {
  std::string out;
  for (std::size_t i = 0; i < Caption.size(); ++i) {
    // Drops the "&" and copies whatever follows it, even another "&": "Save && E&xit" becomes
    // "Save & Exit". A lone "&" at the end is kept.
    if (Caption[i] == '&' && i + 1 < Caption.size()) ++i;
    out += Caption[i];
  }
  return out;
}

TShiftState ShiftStateFromMouseKeys(WPARAM keys) {
  TShiftState s;
  if (keys & MK_SHIFT) s.Include(ssShift);
  if (keys & MK_CONTROL) s.Include(ssCtrl);
  if (keys & MK_LBUTTON) s.Include(ssLeft);
  if (keys & MK_RBUTTON) s.Include(ssRight);
  if (keys & MK_MBUTTON) s.Include(ssMiddle);
  // Mouse messages carry no flag for Alt, so it is read from the keyboard; a negative state means
  // the key is down.
  if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  return s;
}

TShiftState KeyboardShiftState() {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
  if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  return s;
}

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
  RegisterGuiClasses();
  // A control's notices only drop its popup menu: a control without one
  // need not hear of its siblings.
  static bool referencesOnly = false;
  if (!referencesOnly) {
    NotifiesOfReferencesOnly();
    referencesOnly = true;
  }
  // The call is virtual, so once construction is complete messages reach the most derived WndProc.
  WindowProc = [this](TMessage& m) { WndProc(m); };
}

TControl::~TControl() {
  if (parent_) parent_->RemoveControl(this);
}

void TControl::SetParent(TWinControl* AParent) {
  if (AParent == parent_) return;
  if (AParent == this) throw EInvalidOperation("A control cannot have itself as its parent");
  // The old parent lets go before the new one takes the control, so it is never in two lists.
  // parent_ is not assigned here; that is left to the two parents' methods.
  if (parent_) parent_->RemoveControl(this);
  if (AParent) AParent->InsertControl(this);
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // The handler gets the local sizes by reference and may adjust them. A refusal restores the old
  // size only; the move still goes ahead.
  if (!CanResize(AWidth, AHeight)) {
    AWidth = width_;
    AHeight = height_;
  }
  if (ALeft == left_ && ATop == top_ && AWidth == width_ && AHeight == height_) return;
  // Invalidated before and after the change, so that both the area left behind and the new one are
  // repainted.
  Invalidate();
  bool sized = AWidth != width_ || AHeight != height_;
  left_ = ALeft;
  top_ = ATop;
  width_ = AWidth;
  height_ = AHeight;
  Invalidate();
  RequestAlign();
  if (sized && !ComponentState().Contains(csLoading)) Resize();
}

// Does not call CanResize or RequestAlign: the parent calls this while aligning, and a request
// from here would start the alignment again. The anchor base is also left as it was.
void TControl::UpdateBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  bool sized = AWidth != width_ || AHeight != height_;
  left_ = ALeft;
  top_ = ATop;
  width_ = AWidth;
  height_ = AHeight;
  if (sized) Resize();
}

TRect TControl::ClientRect() const { return Bounds(0, 0, width_, height_); }

// Adds the difference between outer and client size to the wanted value: with width 200 and client
// width 196, asking for 100 sets the width to 104.
void TControl::SetClientWidth(int Value) { SetWidth(width_ - ClientWidth() + Value); }
void TControl::SetClientHeight(int Value) { SetHeight(height_ - ClientHeight() + Value); }

TPoint TControl::ClientOrigin() const {
  // Without a parent the position is already in screen coordinates; otherwise the offsets add up
  // along the chain of parents.
  if (!parent_) return {left_, top_};
  TPoint p = parent_->ClientOrigin();
  return {p.X + left_, p.Y + top_};
}

TPoint TControl::ClientToScreen(TPoint Point) const {
  TPoint o = ClientOrigin();
  return {Point.X + o.X, Point.Y + o.Y};
}

TPoint TControl::ScreenToClient(TPoint Point) const {
  TPoint o = ClientOrigin();
  return {Point.X - o.X, Point.Y - o.Y};
}

void TControl::SetAlign(TAlign Value) {
  if (align_ == Value) return;
  if (parent_) parent_->ChildAlignChanged(align_, Value);
  align_ = Value;
  // Anchors set earlier are lost here, so SetAnchors has to come after SetAlign.
  anchors_ = TAnchors{akLeft, akTop};
  RequestAlign();
}

void TControl::SetAnchors(TAnchors Value) {
  anchors_ = Value;
  anchorBase_ = {-1, -1};
  if (parent_) parent_->ChildUnanchored(this);
}

void TControl::SetVisible(bool Value) {
  if (visible_ == Value) return;
  // Invalidate ignores a hidden control, so hiding must invalidate while visible_ is still true,
  // and showing only after it is set.
  if (!Value) Invalidate();
  visible_ = Value;
  Perform(CM_VISIBLECHANGED, Value ? 1 : 0);
  if (Value) Invalidate();
  RequestAlign();
}

bool TControl::Showing() const { return visible_ && parent_ && parent_->Showing(); }

void TControl::SetEnabled(bool Value) {
  if (enabled_ == Value) return;
  enabled_ = Value;
  Perform(CM_ENABLEDCHANGED);
  Invalidate();
}

void TControl::SetColor(TColor Value) {
  // An equal colour still goes through while it is the parent's, because parentColor_ has to be
  // cleared.
  if (color_ == Value && !parentColor_) return;
  color_ = Value;
  parentColor_ = false;
  Perform(CM_COLORCHANGED);
  Changed();
}

void TControl::SetParentColor(bool Value) {
  parentColor_ = Value;
  // Without a parent only the flag is stored. Turning the flag off keeps the current colour.
  if (Value && parent_) ParentColorChanged();
}

void TControl::ParentColorChanged() {
  if (parentColor_ && parent_) {
    color_ = parent_->Color();
    Perform(CM_PARENTCOLORCHANGED);
    Changed();
  }
}

void TControl::SetFont(const TFont& Value) {
  font_ = Value;
  FontChanged();
}

void TControl::FontChanged() {
  // A font of its own ends the link to the parent's font. ParentFontChanged therefore writes font_
  // directly and does not come through here.
  parentFont_ = false;
  Perform(CM_FONTCHANGED);
  Changed();
}

void TControl::SetParentFont(bool Value) {
  parentFont_ = Value;
  if (Value && parent_) ParentFontChanged();
}

void TControl::ParentFontChanged() {
  if (parentFont_ && parent_) {
    font_ = parent_->GetFont();
    Perform(CM_PARENTFONTCHANGED);
    Changed();
  }
}

void TControl::SetText(const std::string& Value) {
  if (text_ == Value) return;
  text_ = Value;
  Perform(CM_TEXTCHANGED);
  Changed();
}

LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
  // Runs synchronously, without the message queue or a window; the result stays 0 unless a handler
  // sets it.
  TMessage m{Msg, WParam, LParam, 0};
  WindowProc(m);
  return m.Result;
}

void TControl::WndProc(TMessage& Message) {
  // Relies on the mouse codes from WM_MOUSEMOVE to WM_MBUTTONDBLCLK being consecutive. The wheel
  // message lies just above them and goes to DefaultHandler.
  if (Message.Msg >= WM_MOUSEMOVE && Message.Msg <= WM_MBUTTONDBLCLK) {
    HandleMouse(Message);
    return;
  }
  // Forgets a press in progress, so the later release raises no Click.
  if (Message.Msg == WM_CANCELMODE) mouseDown_ = false;
  if (Message.Msg == WM_CONTEXTMENU) {
    // These macros keep the sign, which screen points left of or above the main monitor and the
    // keyboard's (-1, -1) need.
    TPoint p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
    if (DoContextPopup(p)) {
      Message.Result = 1;
      return;
    }
    // Up to the parent (a control without a menu of its own).
    if (parent_) {
      // The point is in screen coordinates, so it passes up unchanged until some control opens a
      // menu.
      Message.Result = parent_->Perform(WM_CONTEXTMENU, Message.WParam, Message.LParam);
      return;
    }
  }
  DefaultHandler(Message);
}

void TControl::DefaultHandler(TMessage&) {}

void TControl::HandleMouse(TMessage& Message) {
  int x = GET_X_LPARAM(Message.LParam), y = GET_Y_LPARAM(Message.LParam);
  TShiftState shift = ShiftStateFromMouseKeys(Message.WParam);
  auto down = [&](TMouseButton b) {
    if (b == mbLeft && controlStyle_.Contains(csClickEvents)) mouseDown_ = true;
    MouseDown(b, shift, x, y);
  };
  auto up = [&](TMouseButton b) {
    // Decided before MouseUp runs, since its handler may move or resize the control. A click needs
    // both the press and the release inside: pressed at (5, 5) and released at (-3, 5), it raises
    // none.
    bool click = b == mbLeft && mouseDown_ && ClientRect().Contains(x, y);
    if (b == mbLeft) mouseDown_ = false;
    MouseUp(b, shift, x, y);
    if (click) Click();
    if (b == mbRight && ClientRect().Contains(x, y)) {
      TPoint s = ClientToScreen({x, y});
      // Goes through Perform, so a replaced WindowProc sees the request too, and converts to the
      // screen coordinates that WndProc expects.
      Perform(WM_CONTEXTMENU, 0, MAKELPARAM(s.X, s.Y));
    }
  };
  switch (Message.Msg) {
    case WM_MOUSEMOVE:
      MouseMove(shift, x, y);
      break;
    case WM_LBUTTONDOWN:
      down(mbLeft);
      break;
    case WM_RBUTTONDOWN:
      down(mbRight);
      break;
    case WM_MBUTTONDOWN:
      down(mbMiddle);
      break;
    case WM_LBUTTONUP:
      up(mbLeft);
      break;
    case WM_RBUTTONUP:
      up(mbRight);
      break;
    case WM_MBUTTONUP:
      up(mbMiddle);
      break;
    case WM_LBUTTONDBLCLK:
      // The second press of a double click: the double click, then a press.
      if (controlStyle_.Contains(csDoubleClicks)) DblClick();
      // The lambda holds shift by reference, so MouseDown sees ssDouble. A full double click gives
      // MouseDown, MouseUp, Click, DblClick, MouseDown with ssDouble, MouseUp, Click.
      shift.Include(ssDouble);
      down(mbLeft);
      break;
    case WM_RBUTTONDBLCLK:
      shift.Include(ssDouble);
      down(mbRight);
      break;
    case WM_MBUTTONDBLCLK:
      shift.Include(ssDouble);
      down(mbMiddle);
      break;
    default:
      DefaultHandler(Message);
      break;
  }
}

void TControl::Invalidate() {
  if (!parent_ || !visible_) return;
  if (parent_->HandleAllocated()) {
    TRect r = BoundsRect();
    // The rectangle is in the parent's client coordinates and marks the parent's window. The
    // background is erased first unless the control is csOpaque and paints its whole area.
    InvalidateRect(parent_->Handle(), &r, !controlStyle_.Contains(csOpaque));
  }
}

void TControl::Update() {
  if (parent_) parent_->Update();
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

void TControl::BringToFront() {
  if (!parent_) return;
  auto& list = parent_->controls_;
  std::erase(list, this);
  // The end of the list is the front and its start the back. Controls with a window also need
  // their window order changed to match.
  list.push_back(this);
  if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated())
    SetWindowPos(w->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Invalidate();
  RequestAlign();
}

void TControl::SendToBack() {
  if (!parent_) return;
  auto& list = parent_->controls_;
  std::erase(list, this);
  list.insert(list.begin(), this);
  if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated())
    SetWindowPos(w->Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Invalidate();
  RequestAlign();
}

void TControl::SetPopupMenu(TPopupMenu* Value) {
  popupMenu_ = Value;
  if (Value) {
    // Asks the menu to report its destruction, so that Notification can clear popupMenu_ before it
    // dangles.
    Value->FreeNotification(this);
    NotifyOfSiblings();
  }
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == popupMenu_) popupMenu_ = nullptr;
}

bool TControl::DoContextPopup(TPoint ScreenPt) {
  // False, also for a menu with AutoPopup off, makes WndProc pass the request to the parent.
  if (!popupMenu_ || !popupMenu_->AutoPopup()) return false;
  if (ScreenPt.X == -1 && ScreenPt.Y == -1) ScreenPt = ClientToScreen({0, 0});
  popupMenu_->SetPopupComponent(this);
  popupMenu_->Popup(ScreenPt.X, ScreenPt.Y);
  return true;
}

void TControl::Loaded() {
  TComponent::Loaded();
  if (parent_) {
    // Picks up the parent's colour and font now, as they may have been unknown when the flags were
    // set.
    if (parentColor_) ParentColorChanged();
    if (parentFont_) ParentFontChanged();
  }
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

bool TControl::CanResize(int& NewWidth, int& NewHeight) {
  bool resize = true;
  if (OnCanResize) OnCanResize(this, NewWidth, NewHeight, resize);
  return resize;
}

void TControl::RequestAlign() {
  // The control's own position is the new base of its anchors.
  anchorBase_ = {-1, -1};
  if (parent_) {
    // The parent must drop the old anchor base before Realign, or it would place the control by
    // its former position.
    parent_->ChildUnanchored(this);
    parent_->Realign();
  }
}
