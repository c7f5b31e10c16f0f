/*
 * Joins a one-line field, a drop button and a list box into one control. The list is a child in
 * the simple style and a popup window in the others, and the edit field exists just in the styles
 * that need one. Keys from the field, the open list or the box itself meet in ComboKey, which
 * moves the highlight or opens and closes the list. A user's choice ends in TakeItem, which sets
 * index and text together and then fires the events. The text lives in the edit field while there
 * is one and in text_ otherwise. A change of style_ has to be followed by UpdateParts, which moves
 * the text and the list over.
 */
#include "platform/gui/combo_box.h"

#include <algorithm>

#include "platform/gui/canvas.h"
#include "platform/gui/font_engine.h"
#include "platform/rtl/text.h"

// The edit field of the edit styles: its keys are the combo box's first.
class TCustomComboBox::TComboEdit : public TCustomEdit {
 public:
  // The field has no border, size rule or tab stop of its own: the box draws the edge, LayoutParts
  // places the field, and Tab stops once at the box.
  explicit TComboEdit(TCustomComboBox* combo) : TCustomEdit(combo), combo_(combo) {
    SetBorderStyle(bsNone);
    SetAutoSize(false);
    SetTabStop(false);
    SetParentColor(true);
  }

 protected:
  // Keys are offered to the combo box before the edit control sees them, and a key it uses stops
  // here. The second switch runs after the inherited handling, so EditTyped finds the typed
  // character already in the text.
  void WndProc(TMessage& Message) override {
    switch (Message.Msg) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN: {
        auto key = static_cast<std::uint16_t>(Message.WParam);
        if (combo_->ComboKey(key, KeyboardShiftState())) return;
        break;
      }
      default:
        break;
    }
    TCustomEdit::WndProc(Message);
    switch (Message.Msg) {
      case WM_SETFOCUS:
        // The combo box is the form's control, not its field.
        if (TForm* form = GetParentForm(combo_)) form->SetFocusedControl(combo_);
        combo_->Invalidate();
        break;
      case WM_KILLFOCUS:
        combo_->Invalidate();
        break;
      case WM_CHAR:
        // Control characters and 127 are left out. Backspace arrives as 8, and completing after it
        // would put the removed letters straight back.
        if (Message.WParam >= 32 && Message.WParam != 127) combo_->EditTyped();
        break;
      default:
        break;
    }
  }
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override { combo_->KeyDown(Key, Shift); }
  void KeyPress(char& Key) override { combo_->KeyPress(Key); }
  void KeyUp(std::uint16_t& Key, TShiftState Shift) override { combo_->KeyUp(Key, Shift); }
  // While quietText_ is above zero the combo box is setting the text itself, and the change is not
  // reported as the user's.
  void Change() override {
    TCustomEdit::Change();
    if (combo_->quietText_ == 0) combo_->Change();
  }

 private:
  TCustomComboBox* combo_;
};

// The list: a popup of its own while dropped (a child of the combo box in
// the simple style).
class TCustomComboBox::TComboList : public TCustomListBox {
 public:
  explicit TComboList(TCustomComboBox* combo) : TCustomListBox(combo), combo_(combo) {
    SetTabStop(false);
    SetVisible(false);
    SetBorderWidth(1);
  }
  TCustomComboBox* Combo() const { return combo_; }

 protected:
  // A list with a parent stays an ordinary child window. Without one it becomes a popup that does
  // not activate, so the form keeps its active look, and the form's window owns it, which keeps it
  // above the form.
  void CreateParams(TCreateParams& Params) override {
    TCustomListBox::CreateParams(Params);
    if (Parent()) return;
    Params.Style = WS_POPUP | WS_CLIPSIBLINGS;
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
    if (TForm* form = GetParentForm(combo_)) Params.WndParent = form->Handle();
  }
  void WndProc(TMessage& Message) override {
    // These cases serve the popup alone; in the simple style the list box handles its input
    // unaided.
    if (!Parent()) {
      switch (Message.Msg) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
          auto key = static_cast<std::uint16_t>(Message.WParam);
          TShiftState shift = KeyboardShiftState();
          if (key == VK_RETURN) {
            combo_->CloseList(true);
            return;
          }
          if (key == VK_ESCAPE) {
            combo_->CloseList(false);
            return;
          }
          // Enter and Escape are dealt with above, so what ComboKey gets here is movement and the
          // keys that toggle the list.
          if (combo_->ComboKey(key, shift)) return;
          break;
        }
        case WM_CHAR:
          // Typing goes to the field; a list without one looks items up.
          if (combo_->edit_) {
            // Sent to the window and not put into the text directly, so it passes through the
            // field's WndProc and gets completion like normal typing.
            SendMessage(combo_->edit_->Handle(), WM_CHAR, Message.WParam, Message.LParam);
            return;
          }
          break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
          // The popup never takes the focus: the press only highlights.
          int i = ItemAtPos({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)}, true);
          if (i >= 0) SetItemIndex(i);
          return;
        }
        case WM_MOUSEMOVE: {
          // The highlight follows the mouse.
          int i = ItemAtPos({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)}, true);
          if (i >= 0 && i != ItemIndex()) SetItemIndex(i);
          return;
        }
        case WM_LBUTTONUP: {
          int i = ItemAtPos({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)}, true);
          // A release outside the items leaves the list open with its highlight unchanged.
          if (i >= 0) {
            SetItemIndex(i);
            combo_->CloseList(true);
          }
          return;
        }
        case WM_NCPAINT: {
          // A popup has no frame from the desktop: a line of its own round
          // what the default draws there (the scroll bar of a long list).
          TCustomListBox::WndProc(Message);
          HDC dc = GetWindowDC(Handle());
          dc->GetBrush().SetColor(clWindowFrame);
          dc->FrameRect(Bounds(0, 0, Width(), Height()));
          ReleaseDC(Handle(), dc);
          return;
        }
        default:
          break;
      }
    }
    TCustomListBox::WndProc(Message);
  }
  void SelectionChanged() override {
    // Chosen in the list of the simple style: taken at once. While dropped
    // the highlight waits for Enter or the click's release.
    if (Parent()) combo_->TakeItem(ItemIndex());
  }
  void DrawItem(int Index, TRect Rect, TOwnerDrawState State) override {
    if (combo_->style_ == csOwnerDrawFixed || combo_->style_ == csOwnerDrawVariable) {
      // The combo's DrawItem and its handlers draw on Canvas(). Pointing itemCanvas_ at the list's
      // canvas sends that output to the list, and it must be cleared even after an exception, or
      // later painting of the box would land there too.
      combo_->itemCanvas_ = Canvas();
      try {
        combo_->DrawItem(Index, Rect, State);
      } catch (...) {
        combo_->itemCanvas_ = nullptr;
        throw;
      }
      combo_->itemCanvas_ = nullptr;
      return;
    }
    TCustomListBox::DrawItem(Index, Rect, State);
  }
  void MeasureItem(int Index, int& Height) override { combo_->MeasureItem(Index, Height); }

 private:
  TCustomComboBox* combo_;
};

TCustomComboBox::TCustomComboBox(TComponent* AOwner) : TCustomControl(AOwner) {
  SetControlStyle(TControlStyle{csSetCaption, csDoubleClicks, csFixedHeight, csOpaque});
  SetColor(clWindow);
  SetTabStop(true);
  // The list has to exist before UpdateParts, which uses it without a check.
  list_ = new TComboList(this);
  UpdateParts();
  SetBounds(Left(), Top(), 145, FieldHeight());
}

TCustomComboBox::~TCustomComboBox() {
  Destroying();
  // The list may be a window of its own: it goes first.
  delete list_;
  list_ = nullptr;
}

TCustomEdit* TCustomComboBox::EditControl() const { return edit_; }
TCustomListBox* TCustomComboBox::ListControl() const { return list_; }

// The outer height for one line of text: a font height of 13 gives 21. The 8 extra pixels cover
// the sunken edge and the space round the text.
int TCustomComboBox::FieldHeight() const { return GetSizedFont(GetFont()).Height + 8; }

TStrings* TCustomComboBox::Items() const { return list_->Items(); }

int TCustomComboBox::ItemIndex() const { return list_->ItemIndex(); }

// An index out of range counts as -1, which clears both the choice and the text. Setting the index
// from code goes through ShowText, not TakeItem, so OnSelect does not fire.
void TCustomComboBox::SetItemIndex(int Value) {
  if (Value < -1 || Value >= list_->Count()) Value = -1;
  list_->SetItemIndex(Value);
  ShowText(Value >= 0 ? list_->Items()->Strings(Value) : std::string());
}

// Puts the text where the current style keeps it. quietText_ is a counter and not a flag, so
// nested quiet sections end correctly.
void TCustomComboBox::ShowText(const std::string& Text) {
  ++quietText_;
  if (edit_) {
    edit_->SetText(Text);
    edit_->SelectAll();
  } else {
    text_ = Text;
  }
  --quietText_;
  Invalidate();
}

std::string TCustomComboBox::GetText() const {
  if (edit_) return edit_->GetText();
  return text_;
}

// With a field, free text is accepted and the index follows it, becoming -1 when no item matches
// exactly. Without a field the text can only be that of an item, so an unknown one ends as index
// -1 and an empty text.
void TCustomComboBox::SetText(const std::string& Value) {
  if (edit_) {
    ++quietText_;
    edit_->SetText(Value);
    --quietText_;
    int found = static_cast<int>(list_->Perform(LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                reinterpret_cast<LPARAM>(Value.c_str())));
    list_->SetItemIndex(found);
  } else {
    int found = static_cast<int>(list_->Perform(LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                reinterpret_cast<LPARAM>(Value.c_str())));
    SetItemIndex(found);
  }
  Perform(CM_TEXTCHANGED);
}

bool TCustomComboBox::Sorted() const { return list_->Sorted(); }
void TCustomComboBox::SetSorted(bool Value) { list_->SetSorted(Value); }

void TCustomComboBox::SetMaxLength(int Value) {
  // Kept here as well as in the field, because the field is created and deleted with the style and
  // UpdateParts gives a new one this value.
  maxLength_ = std::max(0, Value);
  if (edit_) edit_->SetMaxLength(maxLength_);
}

void TCustomComboBox::SetCharCase(TEditCharCase Value) {
  charCase_ = Value;
  if (edit_) edit_->SetCharCase(Value);
}

int TCustomComboBox::ItemHeight() const { return list_->ItemHeight(); }
void TCustomComboBox::SetItemHeight(int Value) { list_->SetItemHeight(Value); }

int TCustomComboBox::SelStart() const { return edit_ ? edit_->SelStart() : 0; }
void TCustomComboBox::SetSelStart(int Value) {
  if (edit_) edit_->SetSelStart(Value);
}
int TCustomComboBox::SelLength() const { return edit_ ? edit_->SelLength() : 0; }
void TCustomComboBox::SetSelLength(int Value) {
  if (edit_) edit_->SetSelLength(Value);
}
std::string TCustomComboBox::SelText() const { return edit_ ? edit_->SelText() : std::string(); }
void TCustomComboBox::SelectAll() {
  if (edit_) edit_->SelectAll();
}

// The keyboard focus normally sits in the field's window, which counts as focus of the whole
// control.
bool TCustomComboBox::Focused() const {
  return TCustomControl::Focused() || (edit_ && edit_->Focused());
}

void TCustomComboBox::SetFocus() {
  if (edit_) {
    if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
    edit_->SetFocus();
    return;
  }
  TCustomControl::SetFocus();
}

void TCustomComboBox::SetStyle(TComboBoxStyle Value) {
  if (style_ == Value) return;
  std::string text = GetText();
  // The list must close before style_ changes: SetDroppedDown does nothing in the simple style, so
  // a list still open then would stay marked as dropped.
  SetDroppedDown(false);
  style_ = Value;
  UpdateParts();
  // The old text is shown again unchecked, so it can remain even where the new style has no field
  // and no item matches it.
  ShowText(text);
  if (style_ != csSimple) SetHeight(FieldHeight());
}

// Brings the child controls in line with style_. It can be repeated without harm: the field is
// created or deleted only when its presence does not match the style.
void TCustomComboBox::UpdateParts() {
  if (HasEdit() && !edit_) {
    edit_ = new TComboEdit(this);
    edit_->SetMaxLength(maxLength_);
    edit_->SetCharCase(charCase_);
    edit_->SetParent(this);
    ++quietText_;
    edit_->SetText(text_);
    --quietText_;
  } else if (!HasEdit() && edit_) {
    // The text has to be saved before the field is deleted, since text_ is not kept up to date
    // while a field exists.
    text_ = edit_->GetText();
    delete edit_;
    edit_ = nullptr;
  }
  if (style_ == csSimple) {
    list_->SetParent(this);
    list_->SetBorderWidth(0);
    list_->SetVisible(true);
  } else if (list_->Parent()) {
    // Hidden before it loses its parent, so that it does not show up as a window of its own until
    // it is dropped.
    list_->SetVisible(false);
    list_->SetParent(nullptr);
    list_->SetBorderWidth(1);
  }
  list_->SetStyle(style_ == csOwnerDrawFixed      ? lbOwnerDrawFixed
                  : style_ == csOwnerDrawVariable ? lbOwnerDrawVariable
                                                  : lbStandard);
  LayoutParts();
  Invalidate();
}

// The button takes the width of a vertical scroll bar at the right edge. With a client width of
// 141 and a bar of 16 it starts at 125; in a narrower box than the bar it takes the whole width.
TRect TCustomComboBox::ButtonRect() const {
  if (!HasButton()) return TRect{};
  TRect r = ClientRect();
  r.Left = std::max(r.Left, r.Right - GetSystemMetrics(SM_CXVSCROLL));
  return r;
}

TRect TCustomComboBox::FieldRect() const {
  TRect r = ClientRect();
  if (style_ == csSimple) {
    // FieldHeight is an outer height, so the 2-pixel edge at top and bottom comes off.
    r.Bottom = std::min(r.Bottom, FieldHeight() - 4);
    return r;
  }
  r.Right = ButtonRect().Left;
  return r;
}

// Positions depend on the client size, so this runs again when the window is created, resized or
// given another font. In the simple style with a font height of 13 the field ends at 17 and the
// list starts at 19; a client height of 100 leaves it 81. Sizes stop at zero in a small box.
void TCustomComboBox::LayoutParts() {
  TRect f = FieldRect();
  if (edit_)
    edit_->SetBounds(f.Left + 2, f.Top + 1, std::max(0, f.Width() - 3),
                     std::max(0, f.Height() - 2));
  if (style_ == csSimple) {
    TRect c = ClientRect();
    list_->SetBounds(0, f.Bottom + 2, c.Width(), std::max(0, c.Height() - f.Bottom - 2));
  }
}

void TCustomComboBox::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.ExStyle |= WS_EX_CLIENTEDGE;
  // Keeps Paint, which fills the whole client area, from drawing over the field and the child
  // list.
  Params.Style |= WS_CLIPCHILDREN;
}

void TCustomComboBox::CreateWnd() {
  TCustomControl::CreateWnd();
  LayoutParts();
}

// --- Choosing --------------------------------------------------------------------

void TCustomComboBox::Change() {
  if (OnChange) OnChange(this);
}

void TCustomComboBox::Select() {
  if (OnSelect) OnSelect(this);
}

void TCustomComboBox::DropDown() {
  if (OnDropDown) OnDropDown(this);
}

void TCustomComboBox::CloseUp() {
  if (OnCloseUp) OnCloseUp(this);
}

void TCustomComboBox::TakeItem(int Index) {
  if (Index < 0 || Index >= list_->Count()) return;
  // Compared before anything is set. The text counts too, because the list has often moved to
  // Index already, by a click or by the highlight, and the index alone would then show no change.
  bool changed = Index != list_->ItemIndex() || GetText() != list_->Items()->Strings(Index);
  list_->SetItemIndex(Index);
  ShowText(list_->Items()->Strings(Index));
  if (changed) Change();
  // Fires for each valid choice, even when the same item is taken again; Change fires only for a
  // different one.
  Select();
}

void TCustomComboBox::SetDroppedDown(bool Value) {
  if (Value == dropped_ || style_ == csSimple) return;
  if (!Value) {
    CloseList(false);
    return;
  }
  if (!HandleAllocated() || !Visible()) return;
  // Comes before the list is measured, so a handler can still fill it and the new items count in
  // its size.
  DropDown();
  // The list below the combo box, or above it when the screen ends.
  const int count = std::max(1, std::min(dropDownCount_, list_->Count()));
  // Rows are added up one by one because owner-drawn items can differ in height.
  int rows = 0;
  for (int i = 0; i < count; ++i) rows += list_->Perform(LB_GETITEMHEIGHT, static_cast<WPARAM>(i));
  // An empty list still opens one row high.
  if (list_->Count() == 0) rows = list_->ItemHeight();
  int h = rows + 2;
  // Client coordinates start inside the 2-pixel edge, so -2 lines the list up with the outer
  // frame.
  TPoint below = ClientToScreen({-2, Height() - 2});
  TPoint above = ClientToScreen({-2, -2 - h});
  // Above is used only if below does not fit and above does. With a box 21 high, a list of 106 and
  // a screen of 768, below.Y of 700 would end at 806, so the list goes to 573.
  TPoint at = below.Y + h > GetSystemMetrics(SM_CYSCREEN) && above.Y >= 0 ? above : below;
  // As wide as the widest item (with the scroll bar a long list has), at
  // least as wide as the box, at most as wide as the screen.
  int width = Width();
  {
    TCanvas& canvas = *Canvas();
    // This canvas belongs to the combo box, so the list's font has to be set before its items are
    // measured.
    canvas.SetFont(list_->GetFont());
    int widest = 0;
    for (int i = 0; i < list_->Count(); ++i)
      widest = std::max(widest, canvas.TextWidth(list_->Items()->Strings(i)));
    widest += 8 + 2 * 2;  // the item's margins and the list's border
    if (list_->Count() > count) widest += GetSystemMetrics(SM_CXVSCROLL);
    const int screen = GetSystemMetrics(SM_CXSCREEN);
    width = std::min(std::max(width, widest), screen);
    // A list running off the right edge is moved left: 200 wide at 900 on a screen of 1024 starts
    // at 824.
    if (at.X + width > screen) at.X = std::max(0, screen - width);
  }
  list_->SetBounds(at.X, at.Y, width, h);
  list_->HandleNeeded();
  // Scrolls so that the chosen item is on the last visible row: index 10 with 8 rows gives top
  // index 3. An item among the first rows leaves the list at its top.
  list_->SetTopIndex(std::max(0, list_->ItemIndex() - count + 1));
  SetWindowPos(list_->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ShowWindow(list_->Handle(), SW_SHOWNA);
  dropped_ = true;
  Invalidate();
  // The list may close and open again before the posted call runs; the flag keeps a second loop
  // from being queued.
  if (!loopPending_) {
    // The loop starts once this message is done, before any input queued
    // after it.
    loopPending_ = true;
    // The call carries the window handle and not the object, since the combo box may be gone by
    // the time it runs. It is looked up again then, and the cast rejects anything that is not a
    // combo box.
    HWND self = Handle();
    PostThreadCall(GetCurrentThreadId(), [self] {
      if (auto* combo = dynamic_cast<TCustomComboBox*>(FindControl(self))) combo->RunListLoop();
    });
  }
}

void TCustomComboBox::RunListLoop() {
  loopPending_ = false;
  // The list can have closed between the posting and this call, and then there is nothing to run.
  if (!dropped_ || !list_->HandleAllocated()) return;
  RunMenuLoop(list_->Handle(), Handle());
  // Ended by a press outside, a lost activation or the end of the program.
  if (dropped_) CloseList(false);
}

void TCustomComboBox::CloseList(bool Take) {
  if (!dropped_) return;
  // Cleared first, so a nested call returns at once and RunListLoop does not close the list a
  // second time when its loop ends.
  dropped_ = false;
  int chosen = list_->ItemIndex();
  if (list_->HandleAllocated()) ShowWindow(list_->Handle(), SW_HIDE);
  // Ends the loop that RunListLoop is in.
  EndMenu();
  Invalidate();
  // Taking with nothing highlighted is treated like a cancel.
  if (Take && chosen >= 0) {
    TakeItem(chosen);
  } else {
    // Closed unchanged: the highlight goes back to the choice of the text.
    int current = static_cast<int>(list_->Perform(LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                  reinterpret_cast<LPARAM>(GetText().c_str())));
    list_->SetItemIndex(current);
  }
  // Fires last, after any Change and Select of the choice, so a handler sees the final text and
  // index.
  CloseUp();
}

// Returns true when the key is used up and must not go any further. F4 (VK_F1 + 3) and Alt with Up
// or Down toggle the list, and closing it this way takes the highlighted item.
bool TCustomComboBox::ComboKey(std::uint16_t Key, TShiftState Shift) {
  const bool alt = Shift.Contains(ssAlt);
  if (Key == VK_F1 + 3 || ((Key == VK_DOWN || Key == VK_UP) && alt)) {
    if (style_ == csSimple) return false;
    if (dropped_)
      CloseList(true);
    else
      SetDroppedDown(true);
    return true;
  }
  if (alt) return false;
  if (dropped_ && (Key == VK_RETURN || Key == VK_ESCAPE)) {
    CloseList(Key == VK_RETURN);
    return true;
  }
  const int n = list_->Count();
  int cur = list_->ItemIndex();
  int to;
  // One row less than is visible, so a page keeps a row in common with the last: 8 rows of 20
  // items move by 7.
  int page = std::max(1, std::min(dropDownCount_, n) - 1);
  switch (Key) {
    case VK_UP:
      to = cur - 1;
      break;
    case VK_DOWN:
      to = cur + 1;
      break;
    case VK_PRIOR:
      // With the list closed the paging keys belong to the edit field.
      if (edit_ && !dropped_) return false;
      to = cur - page;
      break;
    case VK_NEXT:
      if (edit_ && !dropped_) return false;
      to = cur + page;
      break;
    case VK_HOME:
    case VK_END:
      if (edit_) return false;  // the field's keys
      to = Key == VK_HOME ? 0 : n - 1;
      break;
    default:
      return false;
  }
  // Movement keys are used up even when there is nothing to move to.
  if (n == 0) return true;
  // Stops at the ends: 17 plus a page of 7 among 20 items gives 19. With no choice (-1) both Up
  // and Down lead to the first item.
  to = std::clamp(to, 0, n - 1);
  // In an open list only the highlight moves, and the choice waits until it closes. Otherwise the
  // item is taken at once, unless it is already chosen and its text shown, so a key held at the
  // end fires no events.
  if (dropped_)
    list_->SetItemIndex(to);
  else if (to != cur || GetText() != list_->Items()->Strings(to))
    TakeItem(to);
  return true;
}

// Runs after the field has taken in a typed character. It opens the list if asked to, completes
// the text and then matches the list to it.
void TCustomComboBox::EditTyped() {
  if (autoDropDown_ && !dropped_ && style_ != csSimple) SetDroppedDown(true);
  if (!edit_) return;
  std::string text = edit_->GetText();
  int caret = edit_->SelStart() + edit_->SelLength();
  int found = -1;
  if (!text.empty())
    found = static_cast<int>(list_->Perform(LB_FINDSTRING, static_cast<WPARAM>(-1),
                                            reinterpret_cast<LPARAM>(text.c_str())));
  // Completes only with the caret at the end; typing in the middle of the text must not add to it.
  // For "ap" and an item "apple" the field becomes "apple" with three characters selected from
  // position 2.
  if (autoComplete_ && found >= 0 && caret == static_cast<int>(text.size())) {
    // The rest of the first item that starts with what was typed, selected
    // so that the next letter replaces it.
    std::string item = list_->Items()->Strings(found);
    if (item.size() > text.size()) {
      ++quietText_;
      edit_->SetText(item);
      edit_->SetSelStart(static_cast<int>(text.size()));
      edit_->SetSelLength(static_cast<int>(item.size() - text.size()));
      --quietText_;
      // Reported by hand, because quietText_ held back the field's own notice.
      Change();
    }
  }
  // A visible list highlights the first item starting with the text, or none. With a closed list
  // the index must stand for the shown text, so only an exact match counts.
  if (dropped_ || style_ == csSimple) {
    list_->SetItemIndex(found);
  } else {
    int exact =
        static_cast<int>(list_->Perform(LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                        reinterpret_cast<LPARAM>(edit_->GetText().c_str())));
    list_->SetItemIndex(exact);
  }
}

// --- Messages ------------------------------------------------------------------------

void TCustomComboBox::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
}

void TCustomComboBox::KeyPress(char& Key) {
  // The inherited call comes first so that a key handler can swallow the character by setting it
  // to 0.
  TCustomControl::KeyPress(Key);
  if (Key == 0 || edit_ || static_cast<unsigned char>(Key) < 32) return;
  // A drop-down list finds the next item that starts with the letters.
  if (autoDropDown_ && !dropped_) SetDroppedDown(true);
  int before = list_->ItemIndex();
  // Without a field the list's WndProc passes WM_CHAR on to the list box's own lookup. If the list
  // is closed, a newly found item is taken at once; if open, it is just highlighted.
  list_->Perform(WM_CHAR, static_cast<unsigned char>(Key));
  int now = list_->ItemIndex();
  if (!dropped_ && now >= 0 && now != before) TakeItem(now);
  Key = 0;
}

bool TCustomComboBox::FillComboBoxInfo(COMBOBOXINFO& Info) {
  // The caller must fill in cbSize beforehand; with another size nothing is written.
  if (Info.cbSize != sizeof(COMBOBOXINFO)) return false;
  Info.rcItem = FieldRect();
  if (HasButton()) {
    Info.rcButton = ButtonRect();
    Info.stateButton = dropped_ ? STATE_SYSTEM_PRESSED : 0;
  } else {
    Info.rcButton = TRect{};
    Info.stateButton = STATE_SYSTEM_INVISIBLE;
  }
  Info.hwndCombo = Handle();
  Info.hwndItem = edit_ ? edit_->Handle() : Handle();
  Info.hwndList = list_->Handle();
  return true;
}

void TCustomComboBox::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // With a field the keys are examined in the field's own WndProc, so the box handles them
      // only without one.
      if (!edit_ && ComboKey(static_cast<std::uint16_t>(Message.WParam), KeyboardShiftState()))
        return;
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      TPoint p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
      if (CanFocus() && !Focused()) SetFocus();
      // Without a field the whole box acts as the button; with one, only the button area does.
      if (HasButton() && (!edit_ || ButtonRect().Contains(p.X, p.Y))) {
        if (dropped_)
          CloseList(false);
        else
          SetDroppedDown(true);
      }
      break;
    }
    case WM_GETDLGCODE:
      // While the list is open all keys are claimed, so Enter and Escape reach the list's handling
      // and not the default buttons of a dialog.
      Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | (dropped_ ? DLGC_WANTALLKEYS : 0);
      return;
    case WM_MOUSEWHEEL:
      // The wheel goes to the focused box (or up from its field): while the
      // list is dropped, it scrolls the list.
      if (dropped_ && list_->HandleAllocated()) {
        Message.Result =
            SendMessage(list_->Handle(), WM_MOUSEWHEEL, Message.WParam, Message.LParam);
        return;
      }
      break;
    case WM_SETFOCUS:
      // Focus given to the box's window is handed on to the field, where typing takes place.
      if (edit_) {
        edit_->SetFocus();
        return;
      }
      Invalidate();
      break;
    case WM_KILLFOCUS:
    case WM_CANCELMODE:
      Invalidate();
      break;
    case CB_GETCOUNT:
      Message.Result = list_->Count();
      return;
    case CB_GETCOMBOBOXINFO:
      Message.Result = FillComboBoxInfo(*reinterpret_cast<COMBOBOXINFO*>(Message.LParam)) ? 1 : 0;
      return;
    case CB_GETCURSEL:
      Message.Result = ItemIndex();
      return;
    case CB_SETCURSEL:
      // The cast goes through a signed type so that -1, meaning no choice, survives the unsigned
      // WParam.
      SetItemIndex(static_cast<int>(static_cast<std::intptr_t>(Message.WParam)));
      Message.Result = ItemIndex();
      return;
    case CB_SHOWDROPDOWN:
      SetDroppedDown(Message.WParam != 0);
      return;
    case CB_GETDROPPEDSTATE:
      Message.Result = dropped_ ? 1 : 0;
      return;
    case WM_SIZE:
      LayoutParts();
      break;
    case CM_ENABLEDCHANGED:
      if (edit_) edit_->SetEnabled(Enabled());
      Invalidate();
      break;
    case CM_FONTCHANGED:
    case CM_PARENTFONTCHANGED:
      // The inherited handling goes first so that the height is worked out from the new font. The
      // simple style keeps its height, since that includes the list.
      TCustomControl::WndProc(Message);
      if (style_ != csSimple) SetHeight(FieldHeight());
      LayoutParts();
      return;
    case CM_COLORCHANGED:
      // The constructor sets the colour before it creates the list, hence the test.
      if (list_) list_->SetColor(Color());
      break;
    default:
      break;
  }
  TCustomControl::WndProc(Message);
}

// --- Drawing -------------------------------------------------------------------------

void TCustomComboBox::Paint() {
  TCanvas& c = *Canvas();
  c.GetBrush().SetColor(Color());
  c.GetBrush().SetStyle(bsSolid);
  c.FillRect(ClientRect());
  if (!edit_) DrawField(c, FieldRect());
  if (HasButton()) DrawButton(c, ButtonRect(), dropped_);
}

void TCustomComboBox::DrawField(TCanvas& Canvas, TRect Rect) {
  TRect r = InflateRect(Rect, -2, -2);
  // While the list is open it shows the highlight, so the field is drawn without one.
  const bool focused = Focused() && !dropped_;
  TOwnerDrawState state{odComboBoxEdit};
  if (focused) state += TOwnerDrawState{odSelected, odFocused};
  if (!Enabled()) state.Include(odDisabled);
  if (style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable) {
    // With no item chosen the handler is not called, and the field keeps the background filled by
    // Paint.
    if (ItemIndex() >= 0) {
      itemCanvas_ = &Canvas;
      try {
        DrawItem(ItemIndex(), r, state);
      } catch (...) {
        itemCanvas_ = nullptr;
        throw;
      }
      itemCanvas_ = nullptr;
    }
    return;
  }
  Canvas.GetBrush().SetColor(focused ? clHighlight : Color());
  Canvas.FillRect(r);
  Canvas.SetFont(GetFont());
  Canvas.GetFont().SetColor(!Enabled() ? clGrayText
                            : focused  ? clHighlightText
                                       : GetFont().GetColor());
  // Text is drawn without a background of its own, so the fill beneath it stays.
  Canvas.GetBrush().SetStyle(bsClear);
  TRect text = r;
  text.Left += 1;
  Canvas.DrawText(text_, text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (focused) {
    Canvas.GetBrush().SetStyle(bsSolid);
    Canvas.DrawFocusRect(r);
  }
}

void TCustomComboBox::DrawButton(TCanvas& Canvas, TRect Rect, bool Pressed) {
  TRect r = Rect;
  if (Pressed) {
    Canvas.GetBrush().SetColor(clBtnShadow);
    Canvas.FrameRect(r);
    r = InflateRect(r, -1, -1);
  } else {
    // Draws a one-pixel bevel and shrinks r by a pixel, so the two calls below nest into a
    // two-pixel raised edge. LineTo leaves out its end point, which is why the last line runs to
    // Left - 1.
    auto frame = [&](TColor topLeft, TColor bottomRight) {
      Canvas.GetPen().SetColor(topLeft);
      Canvas.MoveTo(r.Left, r.Bottom - 1);
      Canvas.LineTo(r.Left, r.Top);
      Canvas.LineTo(r.Right - 1, r.Top);
      Canvas.GetPen().SetColor(bottomRight);
      Canvas.LineTo(r.Right - 1, r.Bottom - 1);
      Canvas.LineTo(r.Left - 1, r.Bottom - 1);
      r = InflateRect(r, -1, -1);
    };
    frame(cl3DLight, cl3DDkShadow);
    frame(clBtnHighlight, clBtnShadow);
  }
  Canvas.GetBrush().SetColor(clBtnFace);
  Canvas.FillRect(r);
  // The arrow: a filled triangle seven pixels wide.
  int x = Rect.Left + (Rect.Width() - 7) / 2 + (Pressed ? 1 : 0);
  int y = Rect.Top + (Rect.Height() - 4) / 2 + (Pressed ? 1 : 0);
  TColor ink = Enabled() ? clBtnText : clGrayText;
  // The rows are 7, 5, 3 and 1 pixels wide, each starting one pixel further right. A pressed
  // button moves the arrow one pixel right and down.
  for (int row = 0; row < 4; ++row)
    for (int col = row; col < 7 - row; ++col) Canvas.SetPixels(x + col, y + row, ink);
}

// While an item is being drawn this is the canvas it goes to, the list's or the field's; at other
// times it is the control's own.
TCanvas* TCustomComboBox::Canvas() { return itemCanvas_ ? itemCanvas_ : TCustomControl::Canvas(); }

void TCustomComboBox::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // Outside the simple style the height follows from the font, and a requested height is ignored.
  if (style_ != csSimple) AHeight = FieldHeight();
  TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

// A handler replaces the default drawing completely, background included. The same code serves the
// list rows and the closed field, since Canvas() leads to whichever is being drawn.
void TCustomComboBox::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
  if (OnDrawItem) {
    OnDrawItem(this, Index, Rect, State);
    return;
  }
  TCanvas& c = *Canvas();
  bool chosen = State.Contains(odSelected);
  c.GetBrush().SetStyle(bsSolid);
  c.GetBrush().SetColor(chosen ? clHighlight : Color());
  c.FillRect(Rect);
  c.GetFont().SetColor(chosen ? clHighlightText : GetFont().GetColor());
  c.GetBrush().SetStyle(bsClear);
  TRect t = Rect;
  t.Left += 2;
  if (Index >= 0 && Index < list_->Count())
    c.DrawText(list_->Items()->Strings(Index), t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

void TCustomComboBox::MeasureItem(int Index, int& Height) {
  if (OnMeasureItem) OnMeasureItem(this, Index, Height);
}
