/*
 * Paints the platform's data grid in the colours of a look and keeps up to two skinned scroll bars
 * in step with the grid's own. SetUIStyle is where a look becomes colours, for the grid, its fonts
 * and the bars. Scrolling runs both ways: window messages and dataset changes lead to
 * UpdateScrollBars, which copies the grid's state into the bars, while a bar's OnChange scrolls
 * the grid or moves the dataset. The flags synchronising_ and applying_ keep one direction from
 * setting off the other.
 */
#include "ui/skin/skin_db_grid.h"

#include "platform/gui/messages.h"
#include "ui/skin/control_helpers.h"
#include "ui/skin/file_theme.h"
#include "platform/data/data_set.h"
#include "platform/gui/window_system.h"
#include "ui/skin/skin_control_classes.h"
#include "ui/skin/skin_scroll_bar.h"
#include "ui/skin/user_library.h"

#include <cstdlib>

namespace {

// The kSkin numbers index a file theme and the kLook numbers the built-in table. The two
// numberings are unrelated: 22 is the border in the first and the font in the second.
constexpr int kSkinFixed = 13;          // "SKIN2_SELECTEDMENUCOLOR"
constexpr int kSkinTitleFont = 15;      // "SKIN2_SELECTEDMENUFONTCOLOR"
constexpr int kSkinColor = 21;          // "SKIN2_CONTROLCOLOR"
constexpr int kGridSkinBorder = 22;         // "SKIN2_CONTROLBORDERCOLOR"
constexpr int kSkinFont = 23;           // "SKIN2_CONTROLFONTCOLOR"
constexpr int kLookFixed = 19;
constexpr int kLookTitleFont = 20;
constexpr int kLookFont = 22;
constexpr int kGridLookBorder = 25;
constexpr int kGridLookColor = 26;

}  // namespace

TscDBGrid::TscDBGrid(TComponent* AOwner) : TDBGrid(AOwner) {
  RegisterSkinControlClasses();
  SetUIStyle(GetFormUIStyle(AOwner));
}

TscDBGrid::~TscDBGrid() {
  if (fileTheme_) fileTheme_->RemoveFreeNotification(this);
}

void TscDBGrid::SetUIStyle(TscUIStyle Value) {
  uiStyle_ = Value;
  // Filled in by UsesFileTheme and read whichever way the test goes, while uiStyle_ keeps the
  // style that was asked for. Colours set one by one earlier are overwritten here, except
  // focusedColor_ and selectedColor_, which no look touches.
  TscUIStyle effective;
  if (TscFileTheme::UsesFileTheme(fileTheme_, Value, effective)) {
    borderColor_ = fileTheme_->GetColor(kGridSkinBorder);
    SetFixedColor(fileTheme_->GetColor(kSkinFixed));
    SetColor(fileTheme_->GetColor(kSkinColor));
    Font()->SetColor(fileTheme_->GetColor(kSkinFont));
    TitleFont()->SetColor(fileTheme_->GetColor(kSkinTitleFont));
  } else {
    borderColor_ = GetBuiltinThemeColor(effective, kGridLookBorder);
    SetFixedColor(GetBuiltinThemeColor(effective, kLookFixed));
    SetColor(GetBuiltinThemeColor(effective, kGridLookColor));
    TitleFont()->SetColor(GetBuiltinThemeColor(effective, kLookTitleFont));
    // Only exact white is replaced: 0xFFFFFF becomes clBlack, while 0xFEFEFE would be used as it
    // is.
    const TColor font = GetBuiltinThemeColor(effective, kLookFont);
    // A white font on the look's light cells would not show.
    Font()->SetColor(font == 0xFFFFFF ? clBlack : font);
  }
  TitleFontChanged();
  for (TscScrollBar* bar : {vBar_, hBar_})
    if (bar) bar->SetUIStyle(effective);
  Invalidate();
}

void TscDBGrid::SetFileTheme(TscFileTheme* Value) {
  if (fileTheme_) fileTheme_->RemoveFreeNotification(this);
  fileTheme_ = Value;
  if (fileTheme_) fileTheme_->FreeNotification(this);
  // Applies the requested style again, so passing the same theme a second time refreshes the
  // colours.
  SetUIStyle(uiStyle_);
}

void TscDBGrid::Notification(TComponent* AComponent, TOperation Operation) {
  TDBGrid::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == vBar_) vBar_ = nullptr;
  if (Operation == opRemove && AComponent == hBar_) hBar_ = nullptr;
  if (Operation == opRemove && AComponent == fileTheme_) {
    // Cleared before SetUIStyle, which would otherwise read colours from a theme that is being
    // destroyed.
    fileTheme_ = nullptr;
    SetUIStyle(DeepBlue);
  }
}

void TscDBGrid::SetBorderColor(TColor Value) {
  borderColor_ = Value;
  Invalidate();
}

void TscDBGrid::SetFocusedColor(TColor Value) {
  focusedColor_ = Value;
  Invalidate();
}

void TscDBGrid::SetSelectedColor(TColor Value) {
  selectedColor_ = Value;
  Invalidate();
}

void TscDBGrid::SetFontColor(TColor Value) {
  Font()->SetColor(Value);
  FontChanged();  // the grid's own font from now on, not its parent's
}

void TscDBGrid::SetTitleFontColor(TColor Value) {
  TitleFont()->SetColor(Value);
  TitleFontChanged();
  Invalidate();
}

TColor TscDBGrid::CellFillColor(TGridDrawState State) const {
  TColor c = Color();
  if (State.Contains(gdSelected)) c = selectedColor_;
  if (State.Contains(gdFocused)) c = focusedColor_;
  return c;
}

void TscDBGrid::Paint() {
  TDBGrid::Paint();
  // Comes after the platform's painting, so that the cells do not cover the border.
  DrawControlBorder(this, borderColor_, Color(), true);
}

void TscDBGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
  if (ACol < 0 || ARow < 0) return;
  if (!AState.Contains(gdFixed)) {
    TCanvas* c = Canvas();
    // Fixed cells are left to the platform and its fixed colour. For the others the fill must come
    // before the inherited call, which draws on top of it.
    c->GetBrush().SetColor(CellFillColor(AState));
    c->FillRect(ARect);
  }
  TDBGrid::DrawCell(ACol, ARow, ARect, AState);
}

void TscDBGrid::DrawColumnCell(const TRect& Rect, int DataCol, TColumn* Column,
                               TGridDrawState State) {
  if (State.Contains(gdSelected)) {
    TCanvas* c = Canvas();
    // Sets the text back to the grid's own font colour, whatever the platform's highlight left on
    // the canvas.
    c->GetFont().SetColor(GetFont().GetColor());
    c->GetBrush().SetColor(selectedColor_);
    c->FillRect(Rect);
    DefaultDrawColumnCell(Rect, DataCol, Column, State);
  }
  TDBGrid::DrawColumnCell(Rect, DataCol, Column, State);
}

void TscDBGrid::SetVScrollBar(TscScrollBar* Value) { Attach(vBar_, Value, true); }
void TscDBGrid::SetHScrollBar(TscScrollBar* Value) { Attach(hBar_, Value, false); }

// Slot refers to vBar_ or hBar_ itself, so one routine serves both. A null Value only detaches the
// old bar.
void TscDBGrid::Attach(TscScrollBar*& Slot, TscScrollBar* Value, bool Vertical) {
  if (Slot == Value) return;
  if (Slot) {
    // Unhooked first, so that nothing the following setters do to the old bar can reach the grid.
    Slot->OnChange = nullptr;
    Slot->SetLineButton(0);
    Slot->SetMax(100);
    Slot->SetEnabled(true);
    Slot->RemoveFreeNotification(this);
  }
  // Must be set before the handler can run and before PlaceScrollBars, since both work through the
  // members.
  Slot = Value;
  if (!Value) return;
  Value->FreeNotification(this);
  Value->SetOrientation(Vertical ? scVertical : scHorizontal);
  Value->OnChange = [this, Vertical](TObject*) {
    if (Vertical)
      VScrollBarChanged();
    else
      HScrollBarChanged();
  };
  Value->BringToFront();
  PlaceScrollBars();
}

void TscDBGrid::SyncBar(TscScrollBar* Bar, bool Vertical) {
  if (!Bar) return;
  SCROLLBARINFO info;
  const bool got =
      CallGetScrollBarInfo(Handle(), Vertical ? OBJID_VSCROLL : OBJID_HSCROLL, &info) != 0;
  if (!got || (info.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_UNAVAILABLE))) {
    Bar->SetLineButton(0);
    Bar->SetEnabled(false);
    Bar->SetVisible(false);
  } else if (Enabled()) {
    // The thumb's length, taken as the distance between its ends: 20 and 65 give 45.
    Bar->SetLineButton(std::abs(info.xyThumbBottom - info.xyThumbTop));
    Bar->SetEnabled(true);
    Bar->SetVisible(true);
  } else {
    Bar->SetEnabled(false);
  }
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  if (!GetScrollInfo(Handle(), Vertical ? SB_VERT : SB_HORZ, si)) return;
  // The last position that still shows a full page: nMax 29 with nPage 10 gives 20. The cast keeps
  // the subtraction signed. The position is set last, when the new range is in place.
  Bar->SetMax(si.nMax - static_cast<int>(si.nPage) + 1);
  Bar->SetMin(si.nMin);
  Bar->SetPosition(si.nPos);
}

void TscDBGrid::UpdateScrollBars() {
  if (ComponentState().Contains(csLoading) || (!vBar_ && !hBar_) || !HandleAllocated()) return;
  // Setting range and position may fire OnChange; with this flag up the handlers return at once
  // instead of scrolling the grid.
  synchronising_ = true;
  SyncBar(vBar_, true);
  SyncBar(hBar_, false);
  synchronising_ = false;
}

void TscDBGrid::UpdateVertScrollBar() {
  TDBGrid::UpdateVertScrollBar();
  // While a bar's move is being applied, the dataset's change arrives here too and must not write
  // back into that bar.
  if (!applying_) UpdateScrollBars();
}

void TscDBGrid::PlaceScrollBars() {
  if (ComponentState().Contains(csLoading)) return;
  // The grid's own vertical bar is brought up to date first (it follows the
  // dataset only once the grid has a window); the skinned bars follow it.
  if (HandleAllocated()) UpdateVertScrollBar();
  // Decides whether each bar is visible, which the sizes below depend on.
  UpdateScrollBars();
  const int L = Left(), T = Top(), W = Width(), H = Height();
  if (hBar_) {
    if (hBar_->Height() > H) {
      hBar_->SetTop(T);
    } else {
      // The bars are placed from the grid's Left and Top, so they must share its parent. With W
      // 200 and a visible vertical bar 16 wide, w is 183; without one it is 198, clear of the
      // border on both sides.
      const int w = vBar_ && vBar_->Visible() ? W - 1 - vBar_->Width() : W - 2;
      hBar_->SetBounds(L + 1, T + H - hBar_->Height() - 1, w, hBar_->Height());
    }
  }
  if (vBar_) {
    if (vBar_->Width() > W) {
      vBar_->SetLeft(L);
    } else {
      const int h = hBar_ && hBar_->Visible() ? H - 1 - hBar_->Height() : H - 1;
      vBar_->SetBounds(L + W - vBar_->Width() - 1, T + 1, vBar_->Width(), h);
    }
  }
}

void TscDBGrid::HScrollBarChanged() {
  if (synchronising_) return;
  applying_ = true;
  // The message carries the position in the high word and the scroll code in the low word:
  // position 3 gives 0x00030004.
  Perform(WM_HSCROLL, (static_cast<WPARAM>(hBar_->Position()) << 16) | SB_THUMBPOSITION, 0);
  Invalidate();
  applying_ = false;
}

void TscDBGrid::VScrollBarChanged() {
  if (synchronising_) return;
  applying_ = true;
  TDataSet* d = DataSet();
  // Positions stand for record numbers counted from 1. With 50 records, 1 goes to the first, 50 to
  // the last and 20 to record 20; if the dataset stays at 12, it is moved by 8.
  const int p = vBar_->Position();
  if (!d) {
    Perform(WM_VSCROLL, (static_cast<WPARAM>(p) << 16) | SB_THUMBPOSITION, 0);
  } else if (p <= 1) {
    d->First();
  } else if (d->RecordCount() <= p) {
    d->Last();
  } else {
    d->CheckBrowseMode();
    d->SetRecNo(p);
    // A dataset that cannot be placed by number is moved there.
    if (d->RecNo() != p) d->MoveBy(p - d->RecNo());
  }
  Invalidate();
  applying_ = false;
}

void TscDBGrid::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_ERASEBKGND:
      // Reports the background as erased without erasing it, which avoids flicker before the cells
      // are painted.
      Message.Result = 1;
      return;
    default:
      break;
  }
  // The platform acts first, so the bars are read from the state the message leaves behind.
  TDBGrid::WndProc(Message);
  switch (Message.Msg) {
    case WM_KEYDOWN:
    case WM_MOUSEWHEEL:
    case CM_ENABLEDCHANGED:
    case WM_SETTEXT:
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
      // Dragging with the button held can scroll the grid, so the bars follow each move.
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
        // The bars are not children of the grid and would stay on screen without it. When it is
        // shown again, PlaceScrollBars works out their visibility afresh.
        if (vBar_) vBar_->SetVisible(false);
        if (hBar_) hBar_->SetVisible(false);
      }
      break;
    default:
      break;
  }
}
