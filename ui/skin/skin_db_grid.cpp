#include "ui/skin/skin_db_grid.h"

#include "platform/gui/messages.h"
#include "ui/skin/control_helpers.h"
#include "ui/skin/file_theme.h"
#include "ui/skin/skin_control_classes.h"

namespace {

constexpr int kSkinFixed = 13;          // "SKIN2_SELECTEDMENUCOLOR"
constexpr int kSkinTitleFont = 15;      // "SKIN2_SELECTEDMENUFONTCOLOR"
constexpr int kSkinColor = 21;          // "SKIN2_CONTROLCOLOR"
constexpr int kSkinBorder = 22;         // "SKIN2_CONTROLBORDERCOLOR"
constexpr int kSkinFont = 23;           // "SKIN2_CONTROLFONTCOLOR"
constexpr int kLookFixed = 19;
constexpr int kLookTitleFont = 20;
constexpr int kLookFont = 22;
constexpr int kLookBorder = 25;
constexpr int kLookColor = 26;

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
  TscUIStyle effective;
  if (TscFileTheme::UsesFileTheme(fileTheme_, Value, effective)) {
    borderColor_ = fileTheme_->GetColor(kSkinBorder);
    SetFixedColor(fileTheme_->GetColor(kSkinFixed));
    SetColor(fileTheme_->GetColor(kSkinColor));
    Font()->SetColor(fileTheme_->GetColor(kSkinFont));
    TitleFont()->SetColor(fileTheme_->GetColor(kSkinTitleFont));
  } else {
    borderColor_ = GetBuiltinThemeColor(effective, kLookBorder);
    SetFixedColor(GetBuiltinThemeColor(effective, kLookFixed));
    SetColor(GetBuiltinThemeColor(effective, kLookColor));
    TitleFont()->SetColor(GetBuiltinThemeColor(effective, kLookTitleFont));
    const TColor font = GetBuiltinThemeColor(effective, kLookFont);
    // A white font on the look's light cells would not show.
    Font()->SetColor(font == 0xFFFFFF ? clBlack : font);
  }
  TitleFontChanged();
  Invalidate();
}

void TscDBGrid::SetFileTheme(TscFileTheme* Value) {
  if (fileTheme_) fileTheme_->RemoveFreeNotification(this);
  fileTheme_ = Value;
  if (fileTheme_) fileTheme_->FreeNotification(this);
  SetUIStyle(uiStyle_);
}

void TscDBGrid::Notification(TComponent* AComponent, TOperation Operation) {
  TDBGrid::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == fileTheme_) {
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

TColor TscDBGrid::CellFillColor(TGridDrawState State) const {
  TColor c = Color();
  if (State.Contains(gdSelected)) c = selectedColor_;
  if (State.Contains(gdFocused)) c = focusedColor_;
  return c;
}

void TscDBGrid::Paint() {
  TDBGrid::Paint();
  DrawControlBorder(this, borderColor_, Color(), true);
}

void TscDBGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
  if (ACol < 0 || ARow < 0) return;
  if (!AState.Contains(gdFixed)) {
    TCanvas* c = Canvas();
    c->GetBrush().SetColor(CellFillColor(AState));
    c->FillRect(ARect);
  }
  TDBGrid::DrawCell(ACol, ARow, ARect, AState);
}

void TscDBGrid::DrawColumnCell(const TRect& Rect, int DataCol, TColumn* Column,
                               TGridDrawState State) {
  if (State.Contains(gdSelected) || State.Contains(gdFocused)) {
    TCanvas* c = Canvas();
    c->GetFont().SetColor(GetFont().GetColor());
    c->GetBrush().SetColor(CellFillColor(State));
    c->FillRect(Rect);
    DefaultDrawColumnCell(Rect, DataCol, Column, State);
  }
  TDBGrid::DrawColumnCell(Rect, DataCol, Column, State);
}

void TscDBGrid::WndProc(TMessage& Message) {
  if (Message.Msg == WM_ERASEBKGND) {
    Message.Result = 1;
    return;
  }
  TDBGrid::WndProc(Message);
}
