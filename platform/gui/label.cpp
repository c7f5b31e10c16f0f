/*
 * Draws a caption and keeps the control's size fitted to it. Setters that can change the text's
 * extent call AdjustBounds, as do the text and font messages in WndProc. Measuring and painting
 * both take their flags from TextFlags, so the fitted size follows the same wrapping and prefix
 * rules as the drawing.
 */
#include "platform/gui/label.h"

#include "platform/gui/canvas.h"
#include "platform/gui/control_text.h"
#include "platform/gui/win_control.h"

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetControlStyle(
      TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csReplicatable});
  SetParentColor(true);
  TGraphicControl::SetBounds(Left(), Top(), 65, 17);
}

void TCustomLabel::SetAlignment(TAlignment Value) {
  alignment_ = Value;
  Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout Value) {
  layout_ = Value;
  Invalidate();
}

void TCustomLabel::SetAutoSize(bool Value) {
  autoSize_ = Value;
  AdjustBounds();
}

void TCustomLabel::SetWordWrap(bool Value) {
  wordWrap_ = Value;
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetTransparent(bool Value) {
  transparent_ = Value;
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool Value) {
  showAccelChar_ = Value;
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetFocusControl(TWinControl* Value) {
  focusControl_ = Value;
  // Asks Value to report its removal to this label; Notification then clears the pointer, so an
  // accelerator cannot reach a destroyed control.
  if (Value) Value->FreeNotification(this);
}

void TCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == focusControl_) focusControl_ = nullptr;
}

unsigned TCustomLabel::TextFlags() const {
  unsigned flags = DT_EXPANDTABS;
  // A word wider than the label (a file's path in a message) goes on over
  // the next lines rather than being cut off at the label's edge.
  if (wordWrap_) flags |= DT_WORDBREAK | DT_EDITCONTROL;
  if (!showAccelChar_) flags |= DT_NOPREFIX;
  if (alignment_ == taCenter) flags |= DT_CENTER;
  if (alignment_ == taRightJustify) flags |= DT_RIGHT;
  return flags;
}

void TCustomLabel::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TGraphicControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  // A new width can change the number of wrapped lines, so the height is measured again;
  // adjusting_ keeps a resize made by AdjustBounds from starting another.
  if (!adjusting_ && wordWrap_) AdjustBounds();
}

void TCustomLabel::AdjustBounds() {
  // While the label is loading its properties may be incomplete, so the fitting waits for Loaded.
  if (!autoSize_ || adjusting_ || ComponentState().Contains(csLoading)) return;
  TSize s = MeasureControlText(GetFont(), Caption(), TextFlags(), wordWrap_ ? Width() : 0);
  int w = wordWrap_ ? Width() : s.cx;
  int h = s.cy;
  int left = Left();
  // A right-aligned label keeps its right edge, a centred one its middle.
  if (!wordWrap_ && alignment_ == taRightJustify) left += Width() - w;
  // When the width goes from 100 to 60, a centred label moves right by 20 and a right-aligned one
  // by 40.
  if (!wordWrap_ && alignment_ == taCenter) left += (Width() - w) / 2;
  adjusting_ = true;
  TGraphicControl::SetBounds(left, Top(), w, h);
  adjusting_ = false;
}

void TCustomLabel::Loaded() {
  TGraphicControl::Loaded();
  AdjustBounds();
}

void TCustomLabel::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
    case CM_PARENTFONTCHANGED:
      AdjustBounds();
      Invalidate();
      break;
    case CM_DIALOGCHAR:
      // The key counts as handled only when the focus can really move; otherwise the message goes
      // on to the base class.
      if (focusControl_ && showAccelChar_ && Enabled() &&
          IsAccel(static_cast<char>(Message.WParam), Caption()) && focusControl_->CanFocus()) {
        focusControl_->SetFocus();
        Message.Result = 1;
        return;
      }
      break;
    default:
      break;
  }
  TGraphicControl::WndProc(Message);
}

void TCustomLabel::Paint() {
  TCanvas& c = *Canvas();
  TRect r = ClientRect();
  if (!transparent_) {
    c.GetBrush().SetColor(Color());
    c.GetBrush().SetStyle(bsSolid);
    c.FillRect(r);
  }
  c.GetBrush().SetStyle(bsClear);
  c.SetFont(GetFont());
  unsigned flags = TextFlags();
  // A measuring pass finds the free height: with 40 pixels for a text 16 high, the top moves down
  // by 12 for tlCenter and by 24 for tlBottom.
  if (layout_ != tlTop) {
    TRect calc = r;
    DrawControlText(c, Caption(), calc, flags | DT_CALCRECT, true);
    int spare = r.Height() - calc.Height();
    r.Top += layout_ == tlCenter ? spare / 2 : spare;
  }
  DrawControlText(c, Caption(), r, flags, Enabled());
}
