/*
 * Draws a captioned frame around child controls and keeps their layout in step with the caption.
 * CaptionHeight, taken from the current font, ties the parts together: AdjustClientRect reserves
 * that much at the top, Paint puts the upper frame line at half of it, and WndProc realigns when
 * the text or font changes.
 */
#include "platform/gui/group_box.h"

#include "platform/gui/canvas.h"
#include "platform/gui/control_text.h"
#include "platform/gui/font_engine.h"

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
  SetControlStyle(TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption,
                                csDoubleClicks, csOpaque, csReplicatable});
  SetBounds(Left(), Top(), 185, 105);
}

int TCustomGroupBox::CaptionHeight() const { return GetSizedFont(GetFont()).Height; }

void TCustomGroupBox::AdjustClientRect(TRect& Rect) const {
  // With a caption line of 13, a 185 by 105 rectangle at the origin becomes (2, 15, 183, 103).
  Rect.Top += CaptionHeight();
  Rect = InflateRect(Rect, -2, -2);
}

void TCustomGroupBox::WndProc(TMessage& Message) {
  if (Message.Msg == CM_DIALOGCHAR && IsAccel(static_cast<char>(Message.WParam), Caption()) &&
      CanFocus()) {
    if (TWinControl* c = FindNextControl(nullptr, true, true, false)) {
      c->SetFocus();
      Message.Result = 1;
      return;
    }
  }
  if (Message.Msg == CM_TEXTCHANGED || Message.Msg == CM_FONTCHANGED ||
      Message.Msg == CM_PARENTFONTCHANGED) {
    Realign();
    Invalidate();
  }
  TCustomControl::WndProc(Message);
}

void TCustomGroupBox::Paint() {
  TCanvas& c = *Canvas();
  TRect r = ClientRect();
  c.GetBrush().SetColor(Color());
  c.GetBrush().SetStyle(bsSolid);
  c.FillRect(r);
  const int h = CaptionHeight();
  // The etched frame: a shadow line with a highlight line inside it.
  TRect frame = Rect(r.Left, r.Top + h / 2, r.Right, r.Bottom);
  c.GetBrush().SetColor(clBtnHighlight);
  // Drawn first, so the shadow frame wins where the two overlap.
  c.FrameRect(OffsetRect(Rect(frame.Left, frame.Top, frame.Right - 1, frame.Bottom - 1), 1, 1));
  c.GetBrush().SetColor(clBtnShadow);
  c.FrameRect(Rect(frame.Left, frame.Top, frame.Right - 1, frame.Bottom - 1));
  if (Caption().empty()) return;
  c.SetFont(GetFont());
  TRect text = Rect(8, 0, r.Right - 8, h);
  TRect used = text;
  DrawControlText(c, Caption(), used, DT_SINGLELINE | DT_LEFT | DT_CALCRECT, true);
  c.GetBrush().SetColor(Color());
  // Clears the frame line behind the caption, one pixel wider than the text on each side;
  // DT_CALCRECT only measured it.
  c.FillRect(Rect(text.Left - 1, 0, text.Left + used.Width() + 1, h));
  c.GetBrush().SetStyle(bsClear);
  DrawControlText(c, Caption(), text, DT_SINGLELINE | DT_LEFT, Enabled());
}
