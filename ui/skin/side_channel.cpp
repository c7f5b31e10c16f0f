/*
 * Implements a side panel that slides open from a narrow strip and closes again once the mouse has
 * left it, unless it is pinned. Mouse handlers call Pop, the timer calls Push, and the pin or
 * SetStayOn decides whether the timer may close it. popped_, moving_ and stayOn_ are shared by
 * these paths: moving_ marks a slide in progress, during which messages are still handled.
 * fullWidth_ remembers the open width while the panel is closed.
 */
#include "ui/skin/side_channel.h"

#include <algorithm>

#include "platform/gui/form.h"
#include "platform/gui/speed_button.h"
#include "platform/gui/timer.h"
#include "ui/skin/control_helpers.h"
#include "ui/skin/file_theme.h"
#include "ui/skin/look_pictures.h"
#include "ui/skin/picture_helpers.h"
#include "ui/skin/skin_control_classes.h"
#include "ui/skin/skin_panel.h"

namespace {

constexpr int kSkinFormColor = 2;                // "SKIN2_FORMCOLOR"
constexpr int kSkinChannelBorderColor = 31;      // "SKIN2_SIDECHANNELBORDERCOLOR"
constexpr int kSkinControlFontColor = 23;        // "SKIN2_CONTROLFONTCOLOR"
// Indexes count within their group, so this picture and the border colour above can both be 31.
constexpr int kSkinChannelBar = 31;              // picture "SKIN2_SIDECHANNELBAR"
constexpr int kSkinChannelTitle = 32;            // picture "SKIN2_SIDECHANNELTITLE"
// Pixels the panel grows or shrinks by in each step of a slide.
constexpr int kStep = 15;

// The pin: a flat speed button that lets the title bar show through its
// face, with a sunken frame while down and a raised one under the mouse.
class TPinButton : public TSpeedButton {
 public:
  using TSpeedButton::TSpeedButton;

 protected:
  void DrawFace(TCanvas& Canvas, bool Pushed) override {
    TRect r = ClientRect();
    if (Pushed || Down())
      Frame3D(Canvas, r, clBtnShadow, clBtnHighlight, 1);
    else if (MouseInControl() && Enabled())
      Frame3D(Canvas, r, clBtnHighlight, clBtnShadow, 1);
  }
};

}  // namespace

TscSideChannel::TscSideChannel(TComponent* AOwner)
    : TCustomPanel(AOwner), timer_(std::make_unique<TTimer>(nullptr)) {
  RegisterSkinControlClasses();
  SetBevelOuter(bvNone);
  SetBevelInner(bvNone);
  SetParentColor(false);
  SetColor(clBtnFace);
  Font()->SetName("Tahoma");
  FontChanged();
  SetAlign(alLeft);
  // The size is set before the pin exists, which is one reason why Resize and CanResize test pin_
  // for null.
  SetBounds(Left(), Top(), fullWidth_, Height());

  pin_ = new TPinButton(this);
  pin_->SetFlat(true);
  pin_->SetBounds(fullWidth_ - 20 - 1, 1, 20, 16);
  pin_->SetGroupIndex(1);
  // A group of one button that may also be up makes the pin a toggle.
  pin_->SetAllowAllUp(true);
  LoadPinGlyph();
  pin_->OnClick = [this](TObject*) { PinClicked(); };
  pin_->SetParent(this);

  timer_->SetEnabled(false);
  timer_->SetInterval(1000);
  timer_->OnTimer = [this](TObject*) { TimerTick(); };

  SetUIStyle(GetFormUIStyle(AOwner));
  // Outside the designer the channel starts closed. Push sets moving_, so Resize does not take the
  // strip's width for the open width.
  if (!ComponentState().Contains(csDesigning)) Push(true);
}

TscSideChannel::~TscSideChannel() {
  // The handler captures `this`, so it is detached before the members are destroyed.
  timer_->OnTimer = nullptr;
  if (fileTheme_) fileTheme_->RemoveFreeNotification(this);
}

void TscSideChannel::LoadPinGlyph() {
  TBitmap glyph;
  LoadBitmapResource(glyph, "SIDECHANNEL_BTN");
  // The picture is loaded afresh on each call, so a pressed pin shows exactly one quarter turn
  // however often it is toggled.
  if (pin_->Down()) RotateBitmapRight(glyph);
  pin_->SetGlyph(glyph);
}

void TscSideChannel::SetFileTheme(TscFileTheme* Value) {
  if (fileTheme_) fileTheme_->RemoveFreeNotification(this);
  fileTheme_ = Value;
  if (fileTheme_) fileTheme_->FreeNotification(this);
  // While this flag is set, SetUIStyle returns early for a built-in style, so assigning a theme
  // does not reset colours set by hand.
  themeAssignment_ = true;
  SetUIStyle(uiStyle_);
  themeAssignment_ = false;
}

void TscSideChannel::SetUIStyle(TscUIStyle Value) {
  uiStyle_ = Value;
  if (themeAssignment_ && Value != FromThemeFile) return;
  SetColor(0xFFFFFF);
  TscUIStyle effective;
  if (TscFileTheme::UsesFileTheme(fileTheme_, Value, effective)) {
    sideBarColor_ = fileTheme_->GetColor(kSkinFormColor);
    fileTheme_->GetBitmapPart(kSkinChannelBar, &handle_, 0, 0);
    // Each picture falls back to DeepBlue on its own, so a skin file with only one of the two
    // still has that one used.
    if (handle_.Empty()) GetBuiltinThemeBitmap(DeepBlue, 41, &handle_);
    fileTheme_->GetBitmapPart(kSkinChannelTitle, &titleBar_, 0, 0);
    if (titleBar_.Empty()) GetBuiltinThemeBitmap(DeepBlue, 42, &titleBar_);
    borderColor_ = fileTheme_->GetColor(kSkinChannelBorderColor);
    captionFontColor_ = fileTheme_->GetColor(kSkinControlFontColor);
  } else {
    sideBarColor_ = GetBuiltinThemeColor(effective, 15);
    GetBuiltinThemeBitmap(effective, 41, &handle_);
    GetBuiltinThemeBitmap(effective, 42, &titleBar_);
    borderColor_ = GetBuiltinThemeColor(effective, 25);
    captionFontColor_ = effective == MacOS ? 0 : GetBuiltinThemeColor(effective, 20);
  }
  if (showButton_) {
    // Centred in the title bar but never lower than 5: with a pin 16 high, a bar of 24 gives 4 and
    // a bar of 40 gives 12, cut to 5.
    pin_->SetTop(std::min((titleBar_.GetHeight() - pin_->Height()) / 2, 5));
  } else {
    // Moves the pin out of view above the panel. With no pin to click, the channel counts as
    // pinned, so TimerTick does not close it.
    pin_->SetTop(-50);
    stayOn_ = true;
  }
  SpreadUIStyle(this, effective, fileTheme_);
  Realign();
  Invalidate();
}

void TscSideChannel::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomPanel::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == fileTheme_) {
    // Cleared first, so that the SetUIStyle call below no longer reaches the theme being
    // destroyed. The channel then stays DeepBlue.
    fileTheme_ = nullptr;
    SpreadUIStyle(this, DeepBlue, nullptr);
    SetUIStyle(DeepBlue);
  }
  if (Operation == opRemove && AComponent == pin_) pin_ = nullptr;
}

void TscSideChannel::SetBorderColor(TColor Value) {
  borderColor_ = Value;
  Invalidate();
}

void TscSideChannel::SetSideBarColor(TColor Value) {
  sideBarColor_ = Value;
  Invalidate();
}

void TscSideChannel::SetCaptionFontColor(TColor Value) {
  captionFontColor_ = Value;
  Invalidate();
}

void TscSideChannel::SetShowButton(bool Value) {
  showButton_ = Value;
  if (Value) {
    pin_->SetTop(1);
  } else {
    pin_->SetTop(-50);
    SetStayOn(true);
  }
}

void TscSideChannel::SetFullWidth(int Value) {
  fullWidth_ = Value;
  // A closed channel only remembers the value, and the next Pop opens to it.
  if (popped_ || ComponentState().Contains(csDesigning)) SetWidth(Value);
}

void TscSideChannel::SetChannelAlign(TscSideChannelAlign Value) {
  align_ = Value;
  SetAlign(Value == scLeft ? alLeft : alRight);
}

void TscSideChannel::SetStayOn(bool Value) {
  stayOn_ = Value;
  const bool designing = ComponentState().Contains(csDesigning);
  if (Value) {
    if (!designing) Pop(quickMove_);
    pin_->SetDown(true);
  } else {
    pin_->SetDown(false);
    if (!designing) Push(true);
  }
  Resize();
  // PinClicked reads the pin's state, so this comes after SetDown. It also stops the timer that
  // Pop has just started, and raises OnPin or OnUnPin.
  if (!designing) PinClicked();
}

void TscSideChannel::StepTo(int Width) {
  SetWidth(Width);
  Refresh();
  // Other handlers can run here in the middle of a slide; moving_ keeps the mouse and timer
  // handlers from starting a second one.
  ProcessPendingMessages();
}

void TscSideChannel::Pop(bool Quick) {
  // Stops Resize from storing each step's width in fullWidth_, which is the target of the loop
  // below.
  moving_ = true;
  pin_->SetVisible(true);
  // From 175 towards 200 there is one step to 190; 205 would overshoot, so SetWidth does the rest.
  // The guard ends the loop if the width refuses to change.
  if (!Quick)
    for (int guard = 0; Width() + kStep < fullWidth_ && guard < 10000; ++guard)
      StepTo(Width() + kStep);
  SetWidth(fullWidth_);
  Refresh();
  timer_->SetEnabled(true);
  moving_ = false;
  popped_ = true;
  Invalidate();
  if (OnPop) OnPop(this);
}

void TscSideChannel::Push(bool Quick) {
  moving_ = true;
  popped_ = false;
  timer_->SetEnabled(false);
  if (!Quick)
    for (int guard = 0; Width() - kStep > kClosedWidth && guard < 10000; ++guard)
      StepTo(Width() - kStep);
  SetWidth(kClosedWidth);
  Refresh();
  // The pin must be hidden before moving_ is cleared, because CanResize refuses small widths while
  // a visible pin is at rest.
  pin_->SetVisible(false);
  moving_ = false;
  Invalidate();
  LeaveWithTheFocus();
  // Raised last, so the handler sees a channel that is fully closed.
  if (OnPush) OnPush(this);
}

void TscSideChannel::LeaveWithTheFocus() {
  // The strip hides what the channel holds: the focus does not stay there
  // unseen, taking the keys, but goes on to the form's next control.
  if (!HandleAllocated()) return;
  const HWND focus = GetFocus();
  // IsChild is true only for windows below the channel, so focus on the channel itself is left
  // alone.
  if (!focus || !IsChild(Handle(), focus)) return;
  TForm* form = GetParentForm(this);
  if (!form) return;
  if (TWinControl* next = form->FindNextControl(FindControl(focus), true, true, false))
    next->SetFocus();
  else if (form->CanFocus())
    form->SetFocus();
}

void TscSideChannel::PinClicked() {
  const bool down = pin_->Down();
  // The timer runs only while the pin is up.
  timer_->SetEnabled(!down);
  LoadPinGlyph();
  stayOn_ = down;
  if (down) {
    if (OnPin) OnPin(this);
  } else if (OnUnPin) {
    OnUnPin(this);
  }
}

void TscSideChannel::TimerTick() {
  // Only an open channel that is not pinned closes by itself (the timer
  // may still run after a pin or a close from code).
  if (moving_ || stayOn_ || !popped_) return;
  // Without a parent there is no screen position to compare the mouse with.
  if (!Parent()) {
    Push(quickMove_);
    return;
  }
  const TPoint topLeft = ClientToScreen({0, 0});
  const TPoint bottomRight = ClientToScreen({Width(), Height()});
  const TPoint p = GetCursorPos();
  // The comparisons are strict, so a mouse exactly on the left or top edge counts as outside. With
  // the interval of 1000 ms, closing can follow about a second after the mouse leaves.
  const bool inside = topLeft.X < p.X && p.X < bottomRight.X && topLeft.Y < p.Y &&
                      p.Y < bottomRight.Y;
  if (!inside) Push(quickMove_);
}

void TscSideChannel::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomPanel::MouseMove(Shift, X, Y);
  if (popped_ || moving_ || popupMode_ != scMouseOn) return;
  TForm* form = GetParentForm(this);
  // Moving the mouse across a form that is not active does not open the channel.
  if (form && (form->Active() || form->FormStyle() == fsMDIForm) && IsFormActive(form))
    Pop(quickMove_);
}

void TscSideChannel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Closed when the button was released: a handler of the release that
  // closes the channel does not open it again at once.
  const bool closed = !popped_ && !moving_;
  TCustomPanel::MouseUp(Button, Shift, X, Y);
  // Tested again because the inherited call may have run a handler that opened the channel.
  if (closed && !popped_ && !moving_ && popupMode_ == scMouseClick) Pop(quickMove_);
}

void TscSideChannel::AdjustClientRect(TRect& Rect) const {
  // Paint uses column 0 for the border, 1..8 for the side bar and 9 for the line; children start
  // at 13, three columns further on.
  Rect.Left += 13;
  Rect.Top += titleBar_.GetHeight() + 3;
  Rect.Right -= 3;
  Rect.Bottom -= 3;
}

bool TscSideChannel::CanResize(int& NewWidth, int& NewHeight) {
  // Keeps an open channel from being squeezed to 49 pixels or less. Pop and Push get past this
  // because they set moving_.
  if (pin_ && pin_->Visible() && !moving_ && NewWidth <= 49) return false;
  return TCustomPanel::CanResize(NewWidth, NewHeight);
}

void TscSideChannel::Resize() {
  TCustomPanel::Resize();
  // A width set from outside while open becomes the new open width; the closed strip's width is
  // excluded.
  if (!moving_ && Width() > kClosedWidth) fullWidth_ = Width();
  // Placed by the open width and not the current one, so the pin keeps its place within the panel
  // during a slide.
  if (pin_) pin_->SetLeft(fullWidth_ - pin_->Width() - 1);
  Invalidate();
}

void TscSideChannel::Paint() {
  const int w = std::max(std::max(fullWidth_, Width()), 1);
  const int h = std::max(Height(), 1);
  // Everything is drawn here and copied in one go at the end; together with the skipped background
  // erase this avoids flicker.
  TBitmap off(w, h, pf24bit);
  TCanvas& c = off.GetCanvas();
  c.GetBrush().SetStyle(bsSolid);
  c.GetBrush().SetColor(Color());
  c.GetPen().SetColor(borderColor_);
  c.Rectangle(0, 0, Width(), Height());
  const int bar = titleBar_.GetHeight();
  if (!titleBar_.Empty()) StretchDrawBitmap(titleBar_, c, Rect(1, 0, Width() - 1, bar));

  if (popped_ || ComponentState().Contains(csDesigning)) {
    c.SetFont(GetFont());
    c.GetFont().SetColor(captionFontColor_);
    c.GetBrush().SetStyle(bsClear);
    const int pinWidth = pin_ ? pin_->Width() : 0;
    // The pin's width is left free on both sides, so a centred caption is centred in the whole
    // channel.
    TRect text = Rect(pinWidth, 0, Width() - pinWidth, bar);
    const unsigned align = Alignment() == taLeftJustify    ? DT_LEFT
                           : Alignment() == taRightJustify ? DT_RIGHT
                                                           : DT_CENTER;
    c.DrawText(Caption(), text, DT_SINGLELINE | DT_VCENTER | align);
  }

  c.GetBrush().SetStyle(bsSolid);
  c.GetBrush().SetColor(sideBarColor_);
  c.FillRect(Rect(1, bar, 9, Height() - 1));
  c.GetPen().SetColor(0x808080);
  c.MoveTo(9, bar);
  c.LineTo(9, Height() - 1);
  // The handle is centred in the full height but stays below the title bar: height 300, handle 60
  // and bar 24 give row 120.
  if (!handle_.Empty())
    c.Draw(1, std::max((Height() - handle_.GetHeight()) / 2, bar + 1), handle_);
  Canvas()->Draw(0, 0, off);
}

void TscSideChannel::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_ERASEBKGND:
      // A result of 1 tells Windows the background is done, since Paint covers the whole area.
      Message.Result = 1;
      return;
    case CM_TEXTCHANGED:
      // The caption is drawn by Paint, so new text needs a repaint; the message still goes on to
      // the base class.
      Invalidate();
      break;
    default:
      break;
  }
  TCustomPanel::WndProc(Message);
}
