/*
 * Draws a list with its own border and selection colours and keeps a separate skinned scroll bar
 * in step with the native one. WndProc lets the base class act first, then repaints the border or
 * reads the native scroll state again. UpdateScrollBars copies the native range and position to
 * the bar, while VScrollBarChanged sends the bar's position back as WM_VSCROLL; synchronising_
 * keeps the first from setting off the second. Bar and theme are not owned, and Notification
 * clears the pointers when either is destroyed.
 */
#include "ui/skin/skin_list_box.h"

#include <algorithm>
#include <cstdlib>

#include "platform/gui/messages.h"
#include "ui/skin/control_helpers.h"
#include "ui/skin/file_theme.h"
#include "ui/skin/look_values.h"
#include "ui/skin/skin_control_classes.h"
#include "ui/skin/skin_scroll_bar.h"
#include "ui/skin/user_library.h"

namespace {

constexpr int kListLookBorder = 25;  // built-in colour item of control borders
constexpr int kListSkinBorder = 22;  // "SKIN2_CONTROLBORDERCOLOR"
constexpr int kMostItemHeight = 255;

unsigned AlignmentFlags(TAlignment Alignment) {
  switch (Alignment) {
    case taRightJustify:
      return DT_RIGHT;
    case taCenter:
      return DT_CENTER;
    default:
      return DT_LEFT;
  }
}

}  // namespace

int MeasureListItemHeight(TCanvas& Canvas, const std::string& Text, int ClientWidth,
                          TAlignment Alignment) {
  int height = 0;
  if (ClientWidth <= 0) {
    height = Canvas.TextWidth(Text);
  } else {
    // DT_CALCRECT draws nothing and stretches the one-pixel-high rectangle to the height of the
    // text, which is then read back. The width leaves out the 2-pixel margin that DefaultDrawItem
    // keeps beside the text.
    TRect r{0, 0, ClientWidth - 2, 1};
    Canvas.DrawText(
        Text, r,
        DT_CALCRECT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | AlignmentFlags(Alignment));
    height = r.Height();
  }
  return std::min(height, kMostItemHeight);
}

TscListBox::TscListBox(TComponent* AOwner) : TCustomListBox(AOwner) {
  RegisterSkinControlClasses();
  SetControlStyle(ControlStyle() + TControlStyle{csOpaque});
  SetBorderStyle(bsNone);
  // Leaves a margin round the items; the native border is off because WndProc has its own drawn.
  SetBorderWidth(2);
  SetStyle(lbOwnerDrawFixed);
  SetUIStyle(GetFormUIStyle(AOwner));
}

TscListBox::~TscListBox() {
  if (fileTheme_) fileTheme_->RemoveFreeNotification(this);
  if (vBar_) vBar_->RemoveFreeNotification(this);
}

void TscListBox::SetUIStyle(TscUIStyle Value) {
  uiStyle_ = Value;
  // Replaces a colour set through SetBorderColor, so a custom border has to be set after the style
  // or theme.
  borderColor_ = LookColor(fileTheme_, uiStyle_, kListLookBorder, kListSkinBorder);
  TscUIStyle effective = DeepBlue;
  // Called for `effective` alone. The bar gets the resolved style, while uiStyle_ keeps the
  // requested one so that a later theme change can resolve it afresh.
  TscFileTheme::UsesFileTheme(fileTheme_, uiStyle_, effective);
  if (vBar_) vBar_->SetUIStyle(effective);
  Invalidate();
}

void TscListBox::SetFileTheme(TscFileTheme* Value) {
  if (fileTheme_) fileTheme_->RemoveFreeNotification(this);
  fileTheme_ = Value;
  if (fileTheme_) fileTheme_->FreeNotification(this);
  if (vBar_) vBar_->SetFileTheme(Value);
  SetUIStyle(uiStyle_);
}

void TscListBox::SetBorderColor(TColor Value) {
  borderColor_ = Value;
  Invalidate();
}

void TscListBox::SetAlignment(TAlignment Value) {
  if (alignment_ == Value) return;
  alignment_ = Value;
  Invalidate();
}

void TscListBox::SetSelectedColor(TColor Value) {
  if (selectedColor_ == Value) return;
  selectedColor_ = Value;
  Invalidate();
}

void TscListBox::SetSelectedTextColor(TColor Value) {
  if (selectedTextColor_ == Value) return;
  selectedTextColor_ = Value;
  Invalidate();
}

void TscListBox::SetDisabledTextColor(TColor Value) {
  if (disabledTextColor_ == Value) return;
  disabledTextColor_ = Value;
  Invalidate();
}

void TscListBox::SetShowFocusRect(bool Value) {
  showFocusRect_ = Value;
  // The focus rectangle is drawn only for a focused item, so without the focus there is nothing to
  // repaint.
  if (Focused()) Invalidate();
}

void TscListBox::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomListBox::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == vBar_) vBar_ = nullptr;
  if (AComponent == fileTheme_) {
    // Cleared first, because SetUIStyle looks the border colour up through fileTheme_.
    fileTheme_ = nullptr;
    SetUIStyle(DeepBlue);
  }
}

void TscListBox::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
  TCanvas& c = *Canvas();
  // A negative index stands for no item, as when an empty list has the focus; the colours then
  // stay as they are.
  if (Index >= 0) {
    if (State.Contains(odSelected)) {
      c.GetBrush().SetColor(selectedColor_);
      c.GetFont().SetColor(selectedTextColor_);
    }
    // Tested after the selection, so the disabled text colour wins on an item that is both. The
    // colours are on the canvas before either path below draws, so an OnDrawItem handler starts
    // with them.
    if (State.Contains(odGrayed) || State.Contains(odDisabled) || !Enabled())
      c.GetFont().SetColor(disabledTextColor_);
  }
  if (Style() != lbStandard && OnDrawItem)
    TCustomListBox::DrawItem(Index, Rect, State);
  else
    DefaultDrawItem(Index, Rect, State);
}

void TscListBox::DefaultDrawItem(int Index, TRect Rect, TOwnerDrawState State) {
  TCanvas& c = *Canvas();
  c.GetBrush().SetStyle(bsSolid);
  c.FillRect(Rect);
  if (Index >= 0 && Index < Count()) {
    TRect text = Rect;
    if (alignment_ == taRightJustify)
      text.Right -= 2;
    else
      text.Left += 2;
    // The background is already filled, so the text is drawn with a clear brush and does not paint
    // over it.
    c.GetBrush().SetStyle(bsClear);
    c.DrawText(Items()->Strings(Index), text,
               DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | AlignmentFlags(alignment_));
    c.GetBrush().SetStyle(bsSolid);
  }
  if (showFocusRect_ && State.Contains(odFocused)) c.DrawFocusRect(Rect);
}

void TscListBox::MeasureItem(int Index, int& Height) {
  if (OnMeasureItem || Index < 0 || Index >= Count()) {
    TCustomListBox::MeasureItem(Index, Height);
    return;
  }
  TCanvas& c = *Canvas();
  // DrawText measures with the canvas font, which need not be the list's at this point.
  c.SetFont(GetFont());
  Height = MeasureListItemHeight(c, Items()->Strings(Index), ClientRect().Width(), alignment_);
}

void TscListBox::SetVScrollBar(TscScrollBar* Value) {
  if (vBar_ == Value) return;
  if (vBar_) {
    // Detached first, so that resetting the old bar's range cannot scroll this list.
    vBar_->OnChange = nullptr;
    vBar_->SetLineButton(0);
    vBar_->SetMax(100);
    vBar_->SetEnabled(true);
    vBar_->RemoveFreeNotification(this);
  }
  vBar_ = Value;
  if (!vBar_) return;
  vBar_->FreeNotification(this);
  vBar_->SetOrientation(scVertical);
  vBar_->OnChange = [this](TObject*) { VScrollBarChanged(); };
  vBar_->BringToFront();
  PlaceScrollBars();
}

void TscListBox::UpdateScrollBars() {
  if (!vBar_ || !HandleAllocated() || ComponentState().Contains(csLoading)) return;
  // Setting the bar's range and position can raise its OnChange; the flag makes VScrollBarChanged
  // ignore those calls instead of scrolling the list again.
  synchronising_ = true;
  SCROLLBARINFO info;
  const bool got = CallGetScrollBarInfo(Handle(), OBJID_VSCROLL, &info) != 0;
  // Element 0 describes the scroll bar as a whole. Invisible or unavailable means there is nothing
  // to scroll, so the skinned bar is hidden too.
  if (!got || (info.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_UNAVAILABLE))) {
    vBar_->SetLineButton(0);
    vBar_->SetEnabled(false);
    vBar_->SetVisible(false);
  } else if (Enabled()) {
    vBar_->SetLineButton(std::abs(info.xyThumbBottom - info.xyThumbTop));
    vBar_->SetEnabled(true);
    vBar_->SetVisible(true);
  } else {
    // A disabled list leaves the bar's visibility alone and only disables it.
    vBar_->SetEnabled(false);
  }
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  if (GetScrollInfo(Handle(), SB_VERT, si)) {
    vBar_->SetMax(si.nMax - static_cast<int>(si.nPage) + 1);
    vBar_->SetMin(si.nMin);
    vBar_->SetPosition(si.nPos);
  }
  synchronising_ = false;
}

void TscListBox::PlaceScrollBars() {
  if (!vBar_ || ComponentState().Contains(csLoading)) return;
  const int L = Left(), T = Top(), W = Width(), H = Height();
  // The bar is placed in the coordinates of the list's parent, lying over the list's right edge. A
  // list at 10 and 200 wide with a bar of 16 gives 10 + 200 - 16 - 2 = 192, so the bar ends 2
  // pixels inside the edge. A bar wider than the list starts at the list's left.
  const int left = vBar_->Width() > W ? L : L + W - vBar_->Width() - 2;
  vBar_->SetBounds(left, T + 1, vBar_->Width(), H - 2);
  UpdateScrollBars();
}

void TscListBox::VScrollBarChanged() {
  if (synchronising_ || !vBar_) return;
  // WM_VSCROLL carries the position in the high word and the action in the low word. The state is
  // read back afterwards, so the bar shows the position the list really took.
  Perform(WM_VSCROLL, (static_cast<WPARAM>(vBar_->Position()) << 16) | SB_THUMBPOSITION, 0);
  UpdateScrollBars();
}

void TscListBox::CreateWnd() {
  TCustomListBox::CreateWnd();
  // UpdateScrollBars does nothing without a window handle, so the bar is first synchronised here.
  PlaceScrollBars();
}

void TscListBox::Loaded() {
  TCustomListBox::Loaded();
  // Placement is skipped while the form is being read and is made up for here.
  PlaceScrollBars();
}

void TscListBox::WndProc(TMessage& Message) {
  TCustomListBox::WndProc(Message);
  switch (Message.Msg) {
    case WM_PAINT:
    case WM_ERASEBKGND:
    case WM_NCPAINT:
      // Drawn after the base class has painted, which could otherwise cover the border.
      if (HandleAllocated()) DrawControlBorder(this, borderColor_, Color(), true);
      break;
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_DELETESTRING:
    case LB_RESETCONTENT:
    case LB_SETCOUNT:
    case WM_CREATE:
    case WM_DELETEITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_KEYDOWN:
    case WM_MOUSEWHEEL:
    case CM_ENABLEDCHANGED:
      UpdateScrollBars();
      break;
    case WM_LBUTTONDOWN:
      // Dragging with the button held can scroll the list without a WM_VSCROLL, so mouse moves
      // update the bar until the button is released.
      leftDown_ = true;
      UpdateScrollBars();
      break;
    case WM_LBUTTONUP:
      leftDown_ = false;
      break;
    case WM_MOUSEMOVE:
      if (leftDown_) UpdateScrollBars();
      break;
    case WM_MOVE:
    case WM_SIZE:
      PlaceScrollBars();
      break;
    // The bar is a control of its own and does not vanish with the list, so it has to be hidden by
    // hand. On showing, PlaceScrollBars decides from the native state whether it appears.
    case CM_VISIBLECHANGED:
      if (Visible())
        PlaceScrollBars();
      else if (vBar_)
        vBar_->SetVisible(false);
      break;
    default:
      break;
  }
}
