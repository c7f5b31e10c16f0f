// The set's labels: layout, painting, twinkle and links.
#include "ui/visual/vc_label.h"

#include "platform/gui/canvas.h"
#include "platform/gui/win_control.h"
#include "platform/gui/window_system.h"
#include "platform/os/shell.h"
#include "ui/visual/vc_classes.h"
#include "ui/visual/vc_string_utils.h"
#include "ui/visual/vc_timer.h"

unsigned LabelTextFlags(TVcLabelOptions Options) {
  unsigned f = 0;
  if (Options.Contains(loPathEllipsis)) f |= DT_PATH_ELLIPSIS;
  if (Options.Contains(loEndEllipsis)) f |= DT_END_ELLIPSIS;
  if (Options.Contains(loEditControl)) f |= DT_EDITCONTROL;
  return f;
}

// ---- TVcBaseLabel ----

TVcBaseLabel::TVcBaseLabel(TComponent* AOwner) : TVcBaseGraphicControl(AOwner) {}

// The timer's callback captures this, so the timer goes first, while the label is still whole.
TVcBaseLabel::~TVcBaseLabel() { timer_.reset(); }

void TVcBaseLabel::SetAlignment(TVcAlignment Value) {
  if (alignment_ == Value) return;
  alignment_ = Value;
  Redraw(nullptr);
}

void TVcBaseLabel::SetOptions(TVcLabelOptions Value) {
  if (options_ == Value) return;
  options_ = Value;
  Redraw(nullptr);
}

// One setter for four switches, chosen by index: 0 automatic size, 1 several lines, 2 accelerator
// character, 3 twinkling. Other indexes are ignored.
void TVcBaseLabel::SetSwitch(int Index, bool Value) {
  switch (Index) {
    case 0:
      autoSize_ = Value;
      AdjustSize();
      break;
    case 1:
      if (multiLine_ == Value) return;
      multiLine_ = Value;
      Redraw(nullptr);
      break;
    case 2:
      showAccelChar_ = Value;
      Repaint();
      break;
    case 3:
      if (twinkle_ == Value) return;
      twinkle_ = Value;
      // Any earlier timer is dropped before a new one is made or twinkling ends.
      timer_.reset();
      if (Value) {
        timer_ = std::make_unique<TVcTimer>(static_cast<std::uint16_t>(TwinkleVisible),
                                            [this](TObject* s) { TwinkleTick(s); }, Enabled(),
                                            UseGlobalTimer);
      } else {
        // Twinkling may stop in the hidden phase; without this reset the text would stay hidden.
        phaseVisible_ = true;
        Repaint();
      }
      break;
    default:
      break;
  }
}

// Flips the phase and then sets the interval to the length of the phase just begun. With
// TwinkleVisible 800 and TwinkleInVisible 200, the tick that hides the text sets 200 and the next
// one sets 800.
void TVcBaseLabel::TwinkleTick(TObject*) {
  phaseVisible_ = !phaseVisible_;
  if (timer_)
    timer_->SetInterval(static_cast<std::uint16_t>(phaseVisible_ ? TwinkleVisible : TwinkleInVisible));
  Repaint();
}

void TVcBaseLabel::SetFocusControl(TWinControl* Value) {
  focusControl_ = Value;
  // Asks to be told when the control goes away, so that Notification can clear the pointer before
  // it dangles.
  if (Value) Value->FreeNotification(this);
}

void TVcBaseLabel::Notification(TComponent* AComponent, TOperation Operation) {
  TVcBaseGraphicControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == focusControl_) focusControl_ = nullptr;
}

// `OwnFont` is true for a change of the label's font, which ends following the parent's font, and
// false for a change of the 3D options, which just needs a new layout. Nothing happens while
// loading; Loaded adjusts the size afterwards.
void TVcBaseLabel::FontChanged(bool OwnFont) {
  if (ComponentState().Contains(csLoading)) return;
  if (OwnFont) SetParentFont(false);
  Redraw(nullptr);
}

// An opaque label without text does not count as empty, because its background still has to be
// painted.
bool TVcBaseLabel::IsEmpty() {
  std::string text;
  GetLabelText(text);
  return Transparent() && text.empty();
}

void TVcBaseLabel::Redraw(TObject* Sender) {
  // The size is settled before the base class redraws, since new options can change the space the
  // text needs.
  AdjustSize();
  TVcBaseGraphicControl::Redraw(Sender);
}

void TVcBaseLabel::Loaded() {
  TVcBaseGraphicControl::Loaded();
  AdjustSize();
}

void TVcBaseLabel::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CM_DIALOGCHAR:
      // The accelerator moves the focus to the linked control. Result 1 marks the key as handled,
      // and the base class does not see it; if one condition fails, the message takes the normal
      // way.
      if (showAccelChar_ && focusControl_ && Enabled() &&
          IsAccel(static_cast<char>(Message.WParam), Caption()) && focusControl_->CanFocus()) {
        focusControl_->SetFocus();
        Message.Result = 1;
        return;
      }
      break;
    case CM_FONTCHANGED:
      // The base class handles the message first, and the return keeps it from getting the same
      // message again at the end.
      TVcBaseGraphicControl::WndProc(Message);
      FontChanged(true);
      return;
    case CM_TEXTCHANGED:
      TVcBaseGraphicControl::WndProc(Message);
      AdjustSize();
      Repaint();
      return;
    case CM_ENABLEDCHANGED:
      TVcBaseGraphicControl::WndProc(Message);
      // Keeps a disabled label from twinkling; SetSwitch likewise passes Enabled() when it creates
      // the timer.
      if (timer_) timer_->SetEnabled(Enabled());
      return;
    default:
      break;
  }
  TVcBaseGraphicControl::WndProc(Message);
}

// ---- TVcCustomSimpleLabel ----

TVcCustomSimpleLabel::TVcCustomSimpleLabel(TComponent* AOwner) : TVcBaseLabel(AOwner) {
  RegisterVcClasses();
  // Depth and style of the 3D text affect the measured size, so a change there has to go through
  // Redraw and not just a repaint.
  font3D_.OnChange = [this](TObject*) { FontChanged(false); };
  SetParentColor(true);
}

void TVcCustomSimpleLabel::SetInActiveColor(TColor Value) {
  inActiveColor_ = Value;
  if (useAsJump_) {
    Font()->SetColor(Value);
    TControl::FontChanged();
  }
}

void TVcCustomSimpleLabel::SetJumpUnderline(bool Value) {
  jumpUnderline_ = Value;
  if (useAsJump_) {
    Font()->SetStyle(Font()->GetStyle() | fsUnderline);
    TControl::FontChanged();
  }
}

// Switches the link look on or off. Leaving a jump mode sets the default cursor and black text;
// the colour from before the jump mode is not remembered. While loading, jmNone is stored without
// touching font or cursor.
void TVcCustomSimpleLabel::SetJumpMode(TVcJumpModes Value) {
  if (jumpMode_ == Value) return;
  jumpMode_ = Value;
  if (Value == jmNone) {
    if (ComponentState().Contains(csLoading)) return;
    SetCursor(crDefault);
    Font()->SetColor(clBlack);
    if (jumpUnderline_) Font()->SetStyle(Font()->GetStyle() & ~static_cast<unsigned>(fsUnderline));
  } else {
    clickCount_ = 0;
    Font()->SetColor(inActiveColor_);
    if (jumpUnderline_) Font()->SetStyle(Font()->GetStyle() | fsUnderline);
    SetCursor(crHandPoint);
  }
  TControl::FontChanged();
}

void TVcCustomSimpleLabel::Loaded() {
  TVcBaseLabel::Loaded();
  if (useAsJump_) SetJumpMode(jmInternet);
}

// A Jump text that is not blank wins and is returned untrimmed. Otherwise the label's text is the
// target, with mailto: put in front in jmInternet when it contains an @.
std::string TVcCustomSimpleLabel::JumpTarget() {
  if (!IsBlank(TrimText(Jump))) return Jump;
  std::string text;
  GetLabelText(text);
  if (jumpMode_ == jmInternet && text.find('@') != std::string::npos) return "mailto:" + text;
  return text;
}

void TVcCustomSimpleLabel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft && jumpMode_ != jmNone) {
    ++clickCount_;
    Font()->SetColor(activeColor_);
    TControl::FontChanged();
  }
  TVcBaseLabel::MouseDown(Button, Shift, X, Y);
}

void TVcCustomSimpleLabel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft && useAsJump_) {
    Font()->SetColor(inActiveColor_);
    TControl::FontChanged();
  }
  TVcBaseLabel::MouseUp(Button, Shift, X, Y);
}

void TVcCustomSimpleLabel::Click() {
  switch (jumpMode_) {
    case jmInternet:
      // ShellExecute reports success with a value above 32. If an internet link fails to open, the
      // label leaves the jump mode and disables itself; a failed application start is ignored.
      if (ShellExecute(0, "open", JumpTarget(), "", "", SW_SHOWNORMAL) <= 32) {
        jumpMode_ = jmNone;
        SetEnabled(false);
      }
      return;
    case jmApplication:
      ShellExecute(0, "open", JumpTarget(), "", "", SW_SHOWNORMAL);
      return;
    default:
      TVcBaseLabel::Click();
  }
}

unsigned TVcCustomSimpleLabel::PaintFlags() {
  // Indexed by the label's alignment, so the nine entries must stay in the order of that enum.
  static const unsigned kAlign[] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
  unsigned f = kAlign[Alignment()] | DT_EXPANDTABS | DT_WORDBREAK | LabelTextFlags(Options());
  if (!MultiLine()) f |= DT_SINGLELINE;
  if (!ShowAccelChar()) f |= DT_NOPREFIX;
  return f;
}

// Fits the label to its text. It does nothing without a parent or while loading, which is why
// Loaded calls it again.
void TVcCustomSimpleLabel::AdjustSize() {
  if (!AutoSize() || ComponentState().Contains(csLoading) || !Parent()) return;
  std::string text;
  GetLabelText(text);
  // A one-pixel bitmap supplies a canvas to measure with, so the size can be found outside of
  // painting.
  TBitmap scratch(1, 1);
  TCanvas& c = scratch.GetCanvas();
  c.SetFont(GetFont());
  TRect r = ClientRect();
  // A single line must not be limited by the present width, so it is measured against a very wide
  // rectangle.
  if (!MultiLine()) r.Right = 10000;
  // Margin -1 adds no border, since the measurement adds (margin + 1) * 2, here 0.
  MeasureCaption(c, text, &font3D_, r, -1, MultiLine(), ShowAccelChar());
  // Bounds are set just on a difference, which spares a needless resize when the text still fits.
  if (r.Right != Width() || r.Bottom != Height()) SetBounds(Left(), Top(), r.Right, r.Bottom);
}

void TVcCustomSimpleLabel::Paint() {
  TCanvas* c = Canvas();
  // painting_ stops a nested call, should drawing lead back into Paint.
  if (!c || painting_ || ComponentState().Contains(csLoading)) return;
  painting_ = true;
  if (!IsEmpty()) {
    if (!Transparent()) FillBackground(*c);
    c->GetBrush().SetColor(Color());
    c->SetFont(GetFont());
    std::string text;
    GetLabelText(text);
    const TRect r = ClientRect();
    const unsigned flags = Enabled() ? dcEnabled : dcSunkenDisabled;
    if (TwinkleShown()) {
      // In the hidden twinkle phase the text is drawn in TwinkleColor instead, or left out when
      // that is clNone.
      DrawCaptionText(*c, text, &font3D_, flags, PaintFlags(), r);
    } else if (TwinkleColor != clNone) {
      c->GetFont().SetColor(TwinkleColor);
      DrawCaptionText(*c, text, &font3D_, flags, PaintFlags(), r);
    }
  }
  painting_ = false;
}
