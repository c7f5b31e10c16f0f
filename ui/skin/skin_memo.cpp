/*
 * Keeps skinned scroll bars and the memo's own bars in step, in both directions. Messages that may
 * scroll or resize the memo go through WndProc to UpdateScrollBars, where SyncBar copies the
 * native bar's state to the skinned one; a move of a skinned bar goes through BarChanged, which
 * sends the memo a scroll message. The flags synchronising_ and applying_ each mark one direction
 * as running, so that neither sets off the other. Placing the bars ends with an update, so the
 * native bar style has to be set before they are placed.
 */
#include "ui/skin/skin_memo.h"

#include <cstdlib>

#include "platform/gui/messages.h"
#include "ui/skin/control_helpers.h"
#include "ui/skin/file_theme.h"
#include "ui/skin/look_values.h"
#include "ui/skin/skin_control_classes.h"
#include "ui/skin/skin_scroll_bar.h"
#include "ui/skin/user_library.h"

namespace {

constexpr int kMemoLookBorder = 25;  // built-in colour item of control borders
constexpr int kMemoSkinBorder = 22;  // "SKIN2_CONTROLBORDERCOLOR"

}  // namespace

TscMemo::TscMemo(TComponent* AOwner) : TCustomMemo(AOwner) {
  RegisterSkinControlClasses();
  SetBorderStyle(bsNone);
  SetBorderWidth(2);
  SetUIStyle(GetFormUIStyle(AOwner));
}

TscMemo::~TscMemo() {
  if (fileTheme_) fileTheme_->RemoveFreeNotification(this);
  for (TscScrollBar* bar : {vBar_, hBar_})
    if (bar) bar->RemoveFreeNotification(this);
}

// Works out the border colour anew, so a colour given to SetBorderColor lasts only until the next
// change of style or theme.
void TscMemo::SetUIStyle(TscUIStyle Value) {
  uiStyle_ = Value;
  borderColor_ = LookColor(fileTheme_, uiStyle_, kMemoLookBorder, kMemoSkinBorder);
  TscUIStyle effective = DeepBlue;
  TscFileTheme::UsesFileTheme(fileTheme_, uiStyle_, effective);
  for (TscScrollBar* bar : {vBar_, hBar_})
    if (bar) bar->SetUIStyle(effective);
  Invalidate();
}

void TscMemo::SetFileTheme(TscFileTheme* Value) {
  if (fileTheme_) fileTheme_->RemoveFreeNotification(this);
  fileTheme_ = Value;
  if (fileTheme_) fileTheme_->FreeNotification(this);
  for (TscScrollBar* bar : {vBar_, hBar_})
    if (bar) bar->SetFileTheme(Value);
  SetUIStyle(uiStyle_);
}

void TscMemo::SetBorderColor(TColor Value) {
  borderColor_ = Value;
  Invalidate();
}

void TscMemo::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomMemo::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // The slot is emptied first, so that SyncScrollBars counts only the bar that remains. While the
  // memo itself is being destroyed its bar style is left alone.
  if (AComponent == vBar_ || AComponent == hBar_) {
    (AComponent == vBar_ ? vBar_ : hBar_) = nullptr;
    if (!ComponentState().Contains(csDestroying)) SyncScrollBars();
  }
  if (AComponent == fileTheme_) {
    // Cleared before SetUIStyle, which would otherwise look up colours in the theme being removed.
    fileTheme_ = nullptr;
    SetUIStyle(DeepBlue);
  }
}

void TscMemo::SyncScrollBars() {
  SetScrollBars(vBar_ && hBar_ ? ssBoth : vBar_ ? ssVertical : hBar_ ? ssHorizontal : ssNone);
}

void TscMemo::SetVScrollBar(TscScrollBar* Value) { Attach(vBar_, Value, true); }
void TscMemo::SetHScrollBar(TscScrollBar* Value) { Attach(hBar_, Value, false); }

void TscMemo::Attach(TscScrollBar*& Slot, TscScrollBar* Value, bool Vertical) {
  if (Slot == Value) return;
  if (Slot) {
    // Slot refers to vBar_ or hBar_ itself. The old bar loses its handler before its values are
    // reset, so no change raised by the resets can reach BarChanged.
    Slot->OnChange = nullptr;
    Slot->SetLineButton(0);
    Slot->SetMax(100);
    Slot->SetEnabled(true);
    Slot->RemoveFreeNotification(this);
  }
  Slot = Value;
  if (!Value) {
    SyncScrollBars();
    return;
  }
  Value->FreeNotification(this);
  Value->SetOrientation(Vertical ? scVertical : scHorizontal);
  Value->OnChange = [this, Vertical](TObject*) { BarChanged(Vertical); };
  Value->BringToFront();
  SyncScrollBars();
  PlaceScrollBars();
}

void TscMemo::SyncBar(TscScrollBar* Bar, bool Vertical) {
  if (!Bar) return;
  SCROLLBARINFO info;
  if (CallGetScrollBarInfo(Handle(), Vertical ? OBJID_VSCROLL : OBJID_HSCROLL, &info) == 0) {
    Bar->SetVisible(false);
    return;
  }
  if (!(info.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_UNAVAILABLE)) && Enabled()) {
    // The native thumb's length along the bar, whichever its direction.
    Bar->SetLineButton(std::abs(info.xyThumbBottom - info.xyThumbTop));
    Bar->SetEnabled(true);
    Bar->SetSliderVisible(true);
    if (!Vertical) Bar->SetSmallChange(3 * Bar->PageSize());
  } else {
    Bar->SetLineButton(0);
    Bar->SetEnabled(false);
    Bar->SetSliderVisible(false);
  }
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  if (!GetScrollInfo(Handle(), Vertical ? SB_VERT : SB_HORZ, si)) return;
  // A native bar stops one page short of its maximum: with nMax 99 and nPage 20 the last position
  // is 99 - 20 + 1 = 80. The position is set last, when its range is in place.
  Bar->SetMax(si.nMax - static_cast<int>(si.nPage) + 1);
  Bar->SetMin(si.nMin);
  Bar->SetPosition(si.nPos);
}

void TscMemo::UpdateScrollBars() {
  if (applying_ || (!vBar_ && !hBar_) || !HandleAllocated() || ComponentState().Contains(csLoading))
    return;
  // Setting a bar's position may raise its OnChange; with the flag set BarChanged ignores it and
  // the memo is not scrolled again.
  synchronising_ = true;
  SyncBar(hBar_, false);
  SyncBar(vBar_, true);
  synchronising_ = false;
}

void TscMemo::PlaceScrollBars() {
  if (ComponentState().Contains(csLoading)) return;
  // The bars are siblings, so these are the parent's coordinates. For a 200 by 100 memo at (10,
  // 10) with both bars 16 thick, the horizontal bar gets (11, 92, 183, 16) and the vertical one
  // (192, 11, 16, 82).
  const int L = Left(), T = Top(), W = Width(), H = Height();
  if (hBar_) {
    const int h = hBar_->Height();
    hBar_->SetVisible(H >= h);
    hBar_->SetBounds(L + 1, T + H - h - 2, vBar_ ? W - vBar_->Width() - 1 : W - 1, h);
  }
  if (vBar_) {
    const int w = vBar_->Width();
    vBar_->SetVisible(W >= w);
    vBar_->SetBounds(L + W - w - 2, T + 1, w, hBar_ ? H - hBar_->Height() - 2 : H - 2);
  }
  UpdateScrollBars();
}

void TscMemo::BarChanged(bool Vertical) {
  if (synchronising_) return;
  TscScrollBar* bar = Vertical ? vBar_ : hBar_;
  if (!bar) return;
  // Perform runs WndProc before it returns, and the scroll message would start an update there;
  // the flag holds it back. The position travels in the high word: position 5 gives 0x50004.
  applying_ = true;
  Perform(Vertical ? WM_VSCROLL : WM_HSCROLL,
          (static_cast<WPARAM>(bar->Position()) << 16) | SB_THUMBPOSITION, 0);
  Invalidate();
  applying_ = false;
}

void TscMemo::CreateWnd() {
  TCustomMemo::CreateWnd();
  PlaceScrollBars();
}

void TscMemo::Loaded() {
  TCustomMemo::Loaded();
  PlaceScrollBars();
}

void TscMemo::WndProc(TMessage& Message) {
  // The inherited handling comes first, so the border is drawn over its painting and the bars read
  // the state the message left behind.
  TCustomMemo::WndProc(Message);
  switch (Message.Msg) {
    case WM_PAINT:
    case WM_ERASEBKGND:
    case WM_NCPAINT:
      if (HandleAllocated()) DrawControlBorder(this, borderColor_, Color(), true);
      break;
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO:
    case WM_SETTEXT:
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_MOUSEWHEEL:
    case CM_ENABLEDCHANGED:
      UpdateScrollBars();
      break;
    case WM_LBUTTONDOWN:
      leftDown_ = true;
      UpdateScrollBars();
      break;
    case WM_LBUTTONUP:
      leftDown_ = false;
      break;
    case WM_MOUSEMOVE:
      // Dragging a selection can scroll the text, hence the update while the button is held.
      if (leftDown_) UpdateScrollBars();
      break;
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (!applying_) UpdateScrollBars();
      break;
    case WM_MOVE:
    case WM_SIZE:
      PlaceScrollBars();
      break;
    case CM_VISIBLECHANGED:
      if (Visible()) {
        PlaceScrollBars();
      } else {
        // As siblings the bars don't vanish with the memo and have to be hidden one by one.
        if (vBar_) vBar_->SetVisible(false);
        if (hBar_) hBar_->SetVisible(false);
      }
      break;
    default:
      break;
  }
}
