/*
 * Moves a check box through its states and draws its mark. A click runs through Click, Toggle and
 * SetState, which stores the new state before it raises the base class's Click, so handlers
 * already see the new value.
 */
#include "platform/gui/check_box.h"

#include "platform/gui/canvas.h"
#include "platform/gui/custom_panel.h"

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TButtonControl(AOwner) {
  SetBounds(Left(), Top(), 97, 17);
}

void TCustomCheckBox::SetState(TCheckBoxState Value) {
  if (state_ == Value) return;
  state_ = Value;
  Invalidate();
  // The base class is named on purpose: the virtual Click would lead back into Toggle and change
  // the state again.
  if (!ComponentState().Contains(csLoading)) TButtonControl::Click();
}

void TCustomCheckBox::SetAlignment(TAlignment Value) {
  alignment_ = Value;
  Invalidate();
}

void TCustomCheckBox::Click() { Toggle(); }

void TCustomCheckBox::Toggle() {
  switch (state_) {
    case cbUnchecked:
      SetState(cbChecked);
      break;
    case cbChecked:
      SetState(allowGrayed_ ? cbGrayed : cbUnchecked);
      break;
    default:
      SetState(cbUnchecked);
      break;
  }
}

void TCustomCheckBox::Paint() { DrawMarkAndCaption(*Canvas(), alignment_ == taRightJustify); }

void TCustomCheckBox::DrawMark(TCanvas& Canvas, const TRect& Box) {
  TRect r = Box;
  Frame3D(Canvas, r, clBtnShadow, clBtnHighlight, 1);
  Frame3D(Canvas, r, cl3DDkShadow, cl3DLight, 1);
  bool grey = !Enabled() || Pressed() || state_ == cbGrayed;
  Canvas.GetBrush().SetColor(grey ? clBtnFace : clWindow);
  Canvas.FillRect(r);
  if (state_ == cbUnchecked) return;
  // The tick: seven columns, three pixels high, falling then rising.
  TColor ink = Enabled() && state_ == cbChecked ? clWindowText : clBtnShadow;
  // Row offsets per column: column 2 has 4, so its pixels cover r.Top + 6 to r.Top + 8, the lowest
  // point.
  static const int drop[7] = {2, 3, 4, 3, 2, 1, 0};
  for (int i = 0; i < 7; ++i)
    for (int k = 0; k < 3; ++k) Canvas.SetPixels(r.Left + 1 + i, r.Top + 2 + drop[i] + k, ink);
}
