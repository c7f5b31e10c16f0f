/*
 * Keeps one choice per parent and draws the round mark. Clicks, and focus arriving while an arrow
 * key is held, go through the virtual Click to SetChecked, which unchecks the siblings and then
 * raises the click event. Painting reads the state left there, so a change of it calls Invalidate.
 */
#include "platform/gui/radio_button.h"

#include "platform/gui/canvas.h"

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {
  SetBounds(Left(), Top(), 113, 17);
  SetTabStop(false);
}

// The two early returns bound the recursion: a sibling called with false stops before it looks at
// its own siblings, and raises nothing.
void TRadioButton::SetChecked(bool Value) {
  if (checked_ == Value) return;
  checked_ = Value;
  SetTabStop(Value);
  Invalidate();
  if (!Value) return;
  if (TWinControl* parent = Parent())
    for (int i = 0; i < parent->ControlCount(); ++i)
      if (auto* other = dynamic_cast<TRadioButton*>(parent->Controls(i)); other && other != this)
        other->SetChecked(false);
  // The siblings are already unchecked when a handler runs. The call must be qualified, because
  // this class's own Click does nothing once checked_ is true.
  if (!ComponentState().Contains(csLoading)) TButtonControl::Click();
}

void TRadioButton::SetAlignment(TAlignment Value) {
  alignment_ = Value;
  Invalidate();
}

void TRadioButton::Click() {
  if (!checked_) SetChecked(true);
}

void TRadioButton::WndProc(TMessage& Message) {
  // A negative GetKeyState below means the key is down, so focus gained by Tab alone checks
  // nothing.
  TButtonControl::WndProc(Message);
  // Moving through a set with the arrow keys chooses as it goes.
  if (Message.Msg == WM_SETFOCUS && !checked_ &&
      (GetKeyState(VK_LEFT) < 0 || GetKeyState(VK_RIGHT) < 0 || GetKeyState(VK_UP) < 0 ||
       GetKeyState(VK_DOWN) < 0))
    Click();
}

void TRadioButton::Paint() { DrawMarkAndCaption(*Canvas(), alignment_ == taRightJustify); }

void TRadioButton::DrawMark(TCanvas& Canvas, const TRect& Box) {
  // Two half rings (shadow above, highlight below) around a round well.
  const int l = Box.Left, t = Box.Top;
  Canvas.GetPen().SetWidth(1);
  Canvas.GetPen().SetColor(clBtnShadow);
  Canvas.Arc(l, t, l + 12, t + 12, l + 10, t + 2, l + 2, t + 10);
  Canvas.GetPen().SetColor(clBtnHighlight);
  Canvas.Arc(l, t, l + 12, t + 12, l + 2, t + 10, l + 10, t + 2);
  Canvas.GetPen().SetColor(cl3DDkShadow);
  Canvas.Arc(l + 1, t + 1, l + 11, t + 11, l + 9, t + 3, l + 3, t + 9);
  Canvas.GetPen().SetColor(cl3DLight);
  Canvas.Arc(l + 1, t + 1, l + 11, t + 11, l + 3, t + 9, l + 9, t + 3);
  bool grey = !Enabled() || Pressed();
  Canvas.GetBrush().SetColor(grey ? clBtnFace : clWindow);
  // The pen takes the fill colour too, or the well would get an outline in cl3DLight.
  Canvas.GetPen().SetColor(grey ? clBtnFace : clWindow);
  Canvas.Ellipse(l + 2, t + 2, l + 10, t + 10);
  if (checked_) {
    TColor ink = Enabled() ? clWindowText : clBtnShadow;
    Canvas.GetBrush().SetColor(ink);
    Canvas.GetPen().SetColor(ink);
    Canvas.Ellipse(l + 4, t + 4, l + 8, t + 8);
  }
}
