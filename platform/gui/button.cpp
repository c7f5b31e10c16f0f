/*
 * Keeps two facts apart: `default_`, the setting, and `activeDefault_`, whether Enter clicks this
 * button at the moment. Focus messages recompute the second from the first, and the dialog key
 * handling, the dialog code and the painting all go by it. Keys that match end in Click, which
 * hands the modal result to the form.
 */
#include "platform/gui/button.h"

#include "platform/gui/canvas.h"
#include "platform/gui/control_text.h"
#include "platform/gui/custom_panel.h"

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) { SetBounds(Left(), Top(), 75, 25); }

void TButton::SetDefault(bool Value) {
  if (default_ == Value) return;
  default_ = Value;
  // Every button of the form looks again at who answers Enter.
  if (TForm* form = GetParentForm(this); form && HandleAllocated()) {
    TWinControl* focused = FindControl(GetFocus());
    form->Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(focused));
  } else {
    activeDefault_ = Value;
  }
}

void TButton::CreateWnd() {
  TButtonControl::CreateWnd();
  // Takes up the setting again, since SetDefault changes only `default_` and `activeDefault_`
  // directly while there is no handle.
  activeDefault_ = default_;
}

LRESULT TButton::DialogCode() const {
  return DLGC_BUTTON | (activeDefault_ ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

void TButton::Click() {
  // The result is set before the inherited click, so code run from there finds it in place and may
  // replace it. mrNone leaves the form's result alone.
  if (TForm* form = GetParentForm(this); form && modalResult_ != mrNone)
    form->SetModalResult(modalResult_);
  TButtonControl::Click();
}

void TButton::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CM_DIALOGKEY: {
      auto key = static_cast<int>(Message.WParam);
      // GetKeyState is negative while a key is held, so Enter or Esc with Shift, Ctrl or Alt goes
      // on to the inherited handling.
      bool plain =
          GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0;
      if (plain && ((key == VK_RETURN && activeDefault_) || (key == VK_ESCAPE && cancel_)) &&
          CanFocus()) {
        Click();
        Message.Result = 1;
        return;
      }
      break;
    }
    case CM_FOCUSCHANGED: {
      auto* focused = reinterpret_cast<TWinControl*>(Message.LParam);
      // A focused TButton takes Enter over from the default one; when the focus is on another kind
      // of control, or nowhere, the cast gives null and `default_` decides again.
      bool now = dynamic_cast<TButton*>(focused) ? focused == this : default_;
      if (now != activeDefault_) {
        activeDefault_ = now;
        Invalidate();
      }
      break;
    }
    default:
      break;
  }
  TButtonControl::WndProc(Message);
}

void TButton::Paint() { DrawButton(*Canvas()); }

void TButton::DrawButton(TCanvas& Canvas) {
  TRect r = ClientRect();
  const bool focused = Focused();
  if (activeDefault_ || focused) {
    // The button Enter clicks has a black frame.
    Canvas.GetBrush().SetColor(clWindowFrame);
    Canvas.FrameRect(r);
    r = InflateRect(r, -1, -1);
  }
  const bool down = Pressed();
  if (down) {
    Canvas.GetBrush().SetColor(clBtnShadow);
    Canvas.FrameRect(r);
    r = InflateRect(r, -1, -1);
  } else {
    Frame3D(Canvas, r, clBtnHighlight, cl3DDkShadow, 1);
    Frame3D(Canvas, r, cl3DLight, clBtnShadow, 1);
  }
  Canvas.GetBrush().SetColor(Color());
  Canvas.GetBrush().SetStyle(bsSolid);
  Canvas.FillRect(r);
  TRect text = ClientRect();
  // The caption moves with the sunken face, one pixel right and down.
  if (down) text = OffsetRect(text, 1, 1);
  Canvas.SetFont(GetFont());
  Canvas.GetBrush().SetStyle(bsClear);
  DrawControlText(Canvas, Caption(), text, DT_CENTER | DT_VCENTER | DT_SINGLELINE, Enabled());
  if (focused) {
    Canvas.GetBrush().SetStyle(bsSolid);
    Canvas.DrawFocusRect(InflateRect(ClientRect(), -4, -4));
  }
}
