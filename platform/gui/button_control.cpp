/*
 * Turns mouse, Space and accelerator input into a pressed state and clicks, and draws the mark and
 * caption for descendants that show one. `tracking_` and `spaceDown_` remember which input is
 * under way, while `pressed_` is only how the button looks. Messages update these first and then
 * mostly go on to TCustomControl; of the inputs handled here, Space and the accelerator call Click
 * directly.
 */
#include "platform/gui/button_control.h"

#include "platform/gui/canvas.h"
#include "platform/gui/control_text.h"

namespace {
constexpr int kMarkSize = 13;
}

TButtonControl::TButtonControl(TComponent* AOwner) : TCustomControl(AOwner) {
  SetControlStyle(TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csOpaque});
  SetTabStop(true);
}

void TButtonControl::SetPressed(bool Value) {
  if (pressed_ == Value) return;
  pressed_ = Value;
  Invalidate();
}

void TButtonControl::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (CanFocus() && !Focused()) SetFocus();
      tracking_ = true;
      SetPressed(true);
      break;
    case WM_MOUSEMOVE:
      // Tracking goes on outside the button, so it rises when the pointer leaves and sinks again
      // when it comes back.
      if (tracking_)
        SetPressed(
            ClientRect().Contains(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)));
      break;
    case WM_LBUTTONUP:
      tracking_ = false;
      SetPressed(false);
      break;
    case WM_CANCELMODE:
    case WM_KILLFOCUS:
      // Forgetting `spaceDown_` means a Space released later doesn't click.
      tracking_ = spaceDown_ = false;
      SetPressed(false);
      // SetPressed repaints only on a change, but the focus marking must go even if the button was
      // up.
      Invalidate();
      break;
    case WM_SETFOCUS:
      Invalidate();
      break;
    case WM_GETDLGCODE:
      Message.Result = DialogCode();
      return;
    case CM_DIALOGCHAR:
      if (IsAccel(static_cast<char>(Message.WParam), Caption()) && CanFocus()) {
        AcceleratorClick();
        Message.Result = 1;
        return;
      }
      break;
    case CM_TEXTCHANGED:
    case CM_ENABLEDCHANGED:
    case CM_FOCUSCHANGED:
      Invalidate();
      break;
    default:
      break;
  }
  TCustomControl::WndProc(Message);
}

void TButtonControl::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  // The inherited handler comes first because Key is passed by reference and may be changed there;
  // the test below sees the result.
  TCustomControl::KeyDown(Key, Shift);
  if (Key == VK_SPACE && !Shift.Contains(ssAlt)) {
    spaceDown_ = true;
    SetPressed(true);
  }
}

void TButtonControl::KeyUp(std::uint16_t& Key, TShiftState Shift) {
  TCustomControl::KeyUp(Key, Shift);
  if (Key == VK_SPACE && spaceDown_) {
    spaceDown_ = false;
    // Saved because the next line clears it. A button no longer pressed when Space comes up isn't
    // clicked.
    bool was = pressed_;
    SetPressed(false);
    if (was && Enabled()) Click();
  }
}

void TButtonControl::AcceleratorClick() {
  if (!Focused()) SetFocus();
  Click();
}

void TButtonControl::DrawMarkAndCaption(TCanvas& Canvas, bool MarkLeft) {
  TRect r = ClientRect();
  Canvas.GetBrush().SetColor(Color());
  Canvas.GetBrush().SetStyle(bsSolid);
  Canvas.FillRect(r);
  const bool boxLeft = MarkLeft;
  // Centres the mark vertically: a height of 17 gives (17 - 13) / 2 = 2.
  int top = (r.Height() - kMarkSize) / 2;
  TRect box = boxLeft ? Bounds(0, top, kMarkSize, kMarkSize)
                      : Bounds(r.Right - kMarkSize, top, kMarkSize, kMarkSize);
  DrawMark(Canvas, box);
  Canvas.SetFont(GetFont());
  Canvas.GetBrush().SetStyle(bsClear);
  TRect text = boxLeft ? Rect(kMarkSize + 4, 0, r.Right, r.Bottom)
                       : Rect(0, 0, r.Right - kMarkSize - 4, r.Bottom);
  const unsigned flags = DT_SINGLELINE | DT_VCENTER | (boxLeft ? DT_LEFT : DT_RIGHT);
  DrawControlText(Canvas, Caption(), text, flags, Enabled());
  if (Focused() && !Caption().empty()) {
    // DT_CALCRECT only measures, changing the rectangle it is given, so it works on a copy. The
    // frame then lies one pixel outside the caption: with height 25 and text height 13, y is 6 and
    // the frame runs from 5 to 20.
    TRect used = text;
    DrawControlText(Canvas, Caption(), used, flags | DT_CALCRECT, true);
    int h = used.Height();
    int y = (r.Height() - h) / 2;
    int x = boxLeft ? text.Left : text.Right - used.Width();
    Canvas.GetBrush().SetStyle(bsSolid);
    Canvas.DrawFocusRect(Rect(x - 1, y - 1, x + used.Width() + 1, y + h + 1));
  }
}
