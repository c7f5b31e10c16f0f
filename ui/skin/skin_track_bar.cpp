/*
 * Turns a position between min_ and max_ into a slider place and turns mouse and key input back
 * into a position. Input arrives at the track directly or is forwarded by the slider, becomes a
 * new position_, and ends in UpdateSlider, which moves the slider and raises OnChange. Look,
 * theme, orientation and size changes go through Rebuild instead, which loads the pictures, fits
 * the control to them and then places the slider. The slider is a child control that draws itself;
 * Paint covers the background, bar, focus frame and ticks.
 */
#include "ui/skin/skin_track_bar.h"

#include <algorithm>
#include <cmath>

#include "platform/gui/messages.h"
#include "platform/gui/timer.h"
#include "platform/gui/window_system.h"
#include "ui/skin/control_helpers.h"
#include "ui/skin/file_theme.h"
#include "ui/skin/picture_helpers.h"
#include "ui/skin/skin_control_classes.h"

namespace {

constexpr int kSkinTransColor = 0;     // "SKIN2_TRANSCOLOR"
constexpr int kSkinFormColor = 2;      // "SKIN2_FORMCOLOR"
constexpr int kSkinTrackBar = 23;      // picture "SKIN2_TRACKBAR"
constexpr int kSkinSlider = 24;        // picture "SKIN2_TRACKBARSLIDER"
constexpr int kSkinVSlider = 25;       // picture "SKIN2_TRACKBARVSLIDER"
constexpr int kLookBar = 28;
constexpr int kLookSlider = 29;
constexpr int kLookVSlider = 30;
constexpr unsigned kRepeatMs = 100;

// The slider hands its mouse to the track, in the track's coordinates.
class TscTrackSlider : public TscImagePanel {
 public:
  TscTrackSlider(TComponent* AOwner, TscTrackBar* Track) : TscImagePanel(AOwner), track_(Track) {}

 protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    // Adding the slider's corner turns its own coordinates into the track's: with the slider at
    // 30, a press at X = 4 arrives as 34.
    track_->SliderMouseDown(Button, Shift, X + Left(), Y + Top());
  }
  void MouseMove(TShiftState Shift, int X, int Y) override {
    track_->SliderMouseMove(Shift, X + Left(), Y + Top());
  }
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override {
    track_->SliderMouseUp(Button, Shift, X + Left(), Y + Top());
  }

 private:
  TscTrackBar* track_;
};

}  // namespace

TscTrackBar::TscTrackBar(TComponent* AOwner) : TCustomPanel(AOwner) {
  RegisterSkinControlClasses();
  SetBevelOuter(bvNone);
  SetBevelInner(bvNone);
  SetParentColor(true);
  SetTabStop(true);
  // The slider must exist before SetUIStyle, because Rebuild reads its size and sets its picture.
  slider_ = new TscTrackSlider(this, this);
  slider_->SetParent(this);
  slider_->SetAutoSize(true);
  SetUIStyle(GetFormUIStyle(AOwner));
}

TscTrackBar::~TscTrackBar() {
  if (fileTheme_) fileTheme_->RemoveFreeNotification(this);
}

int TscTrackBar::SliderLength() const {
  return orientation_ == scHorizontal ? slider_->Width() : slider_->Height();
}

// The slider travels over the control's length less its own. With a width of 110, a slider of 10
// and a range of 0 to 10, position 3 lands at 3 * 100 / 10 = 30. The 64-bit arithmetic keeps a
// very wide range from overflowing, and an empty range puts the slider at the start.
TPoint TscTrackBar::PositionToPoint() const {
  const int sw = slider_->Width(), sh = slider_->Height();
  const long long range = static_cast<long long>(max_) - min_;
  const long long offset = static_cast<long long>(position_) - min_;
  if (orientation_ == scHorizontal) {
    const int left = range == 0 ? 0 : static_cast<int>(offset * (Width() - sw) / range);
    return {left, std::max(Height() - sh, 0) / 2};
  }
  const int top = range == 0 ? 0 : static_cast<int>(offset * (Height() - sh) / range);
  return {std::max(Width() - sw, 0) / 2, top};
}

// The inverse of PositionToPoint, less the grab offset. With 100 pixels of travel, a range of 0 to
// 10 and grab_ 4, C = 38 gives 3.4 and so position 3. The result is not limited to the range;
// callers do that.
int TscTrackBar::PointToPosition(int C) const {
  const int free = Length() - SliderLength();
  if (free == 0) return 0;
  const double q = static_cast<double>(C - grab_) * (static_cast<double>(max_) - min_) / free;
  return static_cast<int>(min_ + std::nearbyint(q));  // ties to even
}

std::vector<int> TscTrackBar::TickPositions() const {
  std::vector<int> ticks;
  if (min_ == max_) return ticks;
  // A frequency of zero or less would never end the loop, so the step is at least 1. The 64-bit
  // counter cannot overflow near the largest int. From 0 to 10 with frequency 3 the ticks are 0,
  // 3, 6, 9 and 10.
  const long long step = std::max(frequency_, 1);
  for (long long i = min_; i < max_ && ticks.size() < 100000; i += step)
    ticks.push_back(static_cast<int>(i));
  ticks.push_back(max_);
  return ticks;
}

int TscTrackBar::TickOffset(int Position) const {
  const long long range = static_cast<long long>(max_) - min_;
  if (range == 0) return 0;
  const int sl = SliderLength();
  // Half the slider is added so that a tick lines up with the slider's middle, not its leading
  // edge.
  return static_cast<int>((Length() - sl) * (static_cast<long long>(Position) - min_) / range) +
         sl / 2;
}

void TscTrackBar::UpdateSlider() {
  const TPoint at = PositionToPoint();
  slider_->SetBounds(at.X, at.Y, slider_->Width(), slider_->Height());
  Invalidate();
  // Setting an unchanged position raises no event. lastReported_ is updated before the call, so a
  // handler that sets the position again compares against the value just reported.
  if (position_ != lastReported_) {
    lastChange_ = position_ - lastReported_;
    lastReported_ = position_;
    if (OnChange) OnChange(this);
  }
}

void TscTrackBar::SetPosition(int Value) {
  // A value outside the sliding limits is dropped, while one inside them is clamped to the range.
  // With the default limits and a range of 0 to 10, 12 becomes 10 and -1 becomes 0, but -2 is
  // ignored.
  if (Value > slidingMax_ || Value < slidingMin_) return;
  position_ = std::clamp(Value, min_, std::max(min_, max_));
  UpdateSlider();
}

void TscTrackBar::SetMax(int Value) {
  if (Value == max_) return;
  // Max cannot pass below Min, so order matters when moving a range: from 0..10 to 20..30, Max
  // must be set first, or Min stops at 10.
  max_ = std::max(Value, min_);
  if (position_ > max_) position_ = max_;
  UpdateSlider();
}

void TscTrackBar::SetMin(int Value) {
  if (Value == min_) return;
  min_ = std::min(Value, max_);
  if (position_ < min_) position_ = min_;
  UpdateSlider();
}

void TscTrackBar::SetSlidingMax(int Value) {
  if (Value == slidingMax_) return;
  // The limit is held between slidingMin_ and the current max_; a later SetMax does not move it.
  slidingMax_ = std::max(std::min(Value, max_), slidingMin_);
  if (position_ > slidingMax_) position_ = slidingMax_;
  UpdateSlider();
}

void TscTrackBar::SetSlidingMin(int Value) {
  if (Value == slidingMin_) return;
  slidingMin_ = std::min(std::max(Value, min_), slidingMax_);
  if (position_ < slidingMin_) position_ = slidingMin_;
  UpdateSlider();
}

void TscTrackBar::SetPageSize(int Value) {
  if (Value >= 0 && Value <= max_) pageSize_ = Value;
}

void TscTrackBar::SetLineSize(int Value) {
  if (Value >= 0 && Value <= max_) lineSize_ = Value;
}

void TscTrackBar::SetShowTick(bool Value) {
  showTick_ = Value;
  Invalidate();
}

void TscTrackBar::SetTransparent(bool Value) {
  transparent_ = Value;
  Invalidate();
}

void TscTrackBar::SetFrequency(int Value) {
  frequency_ = Value;
  Invalidate();
}

void TscTrackBar::SetOrientation(TscProgressBarOrientation Value) {
  if (Value == orientation_) return;
  orientation_ = Value;
  Rebuild();
}

void TscTrackBar::SetUIStyle(TscUIStyle Value) {
  uiStyle_ = Value;
  Rebuild();
  // MacOS switches transparency on, but choosing another style afterwards does not switch it off.
  if (Value == MacOS) SetTransparent(true);
}

void TscTrackBar::SetFileTheme(TscFileTheme* Value) {
  if (fileTheme_) fileTheme_->RemoveFreeNotification(this);
  fileTheme_ = Value;
  if (fileTheme_) fileTheme_->FreeNotification(this);
  Rebuild();
}

void TscTrackBar::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomPanel::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == fileTheme_) {
    // Cleared before SetUIStyle, whose Rebuild would otherwise load pictures from the dying theme.
    fileTheme_ = nullptr;
    SetUIStyle(DeepBlue);
  }
}

void TscTrackBar::SetBarImage(const TBitmap& Value) {
  barImage_.Assign(Value);
  Rebuild();
}

void TscTrackBar::SetSliderImage(const TBitmap& Value) {
  slider_->SetPicture(Value);
  Invalidate();
}

void TscTrackBar::LoadLookPictures() {
  if (UsesOwnPictures()) {
    // Pictures supplied from outside are kept; only the stretched copy is renewed for the current
    // length.
    PrepareBar();
    return;
  }
  TscUIStyle effective;
  TBitmap slider;
  if (TscFileTheme::UsesFileTheme(fileTheme_, uiStyle_, effective)) {
    fileTheme_->GetBitmapPart(kSkinTrackBar, &barImage_, 0, 0);
    fileTheme_->GetBitmapPart(orientation_ == scHorizontal ? kSkinSlider : kSkinVSlider, &slider,
                              0, 0);
    if (!slider.Empty())
      ReplaceBitmapColor(slider, fileTheme_->GetColor(kSkinTransColor),
                         fileTheme_->GetColor(kSkinFormColor));
  } else {
    GetBuiltinThemeBitmapPart(effective, kLookBar, &barImage_, 0, 0);
    GetBuiltinThemeBitmapPart(effective, orientation_ == scHorizontal ? kLookSlider : kLookVSlider,
                              &slider, 0, 0);
  }
  PrepareBar();
  slider_->SetTransparent(SliderTransparent());
  slider_->SetPicture(slider);
}

void TscTrackBar::PrepareBar() {
  if (barImage_.Empty()) {
    preparedBar_ = TBitmap();
    return;
  }
  const int length = std::max(Length(), 1);
  preparedBar_ = TBitmap(length, barImage_.GetHeight(), pf24bit);
  TCanvas& c = preparedBar_.GetCanvas();
  c.GetBrush().SetColor(Color());
  c.FillRect(Rect(0, 0, length, barImage_.GetHeight()));
  DrawThreePartBar(barImage_, c, Rect(0, 0, length, barImage_.GetHeight()), true, Color(), false);
  // The bar is composed lying down and then turned, so barImage_ is horizontal in both
  // orientations. A vertical control 200 high with a picture 6 high gets 200 by 6, turned to 6 by
  // 200.
  if (orientation_ == scVertical) RotateBitmapLeft(preparedBar_);
}

void TscTrackBar::Rebuild() {
  // SetBounds below can lead back here through Resize, and the flag stops that recursion.
  if (rebuilding_) return;
  rebuilding_ = true;
  LoadLookPictures();
  // The thickness needs the pictures loaded first. Fitting it leaves the length alone, so the bar
  // already prepared still matches.
  const int across = std::max(barImage_.GetHeight(), orientation_ == scHorizontal
                                                         ? slider_->Height()
                                                         : slider_->Width());
  // The scroll bar's track is placed by its bar; only a track bar of its
  // own look fits itself to its pictures.
  if (across > 0 && !UsesOwnPictures()) {
    if (orientation_ == scHorizontal)
      SetBounds(Left(), Top(), Width(), across);
    else
      SetBounds(Left(), Top(), across, Height());
  }
  UpdateSlider();
  rebuilding_ = false;
  Invalidate();
}

void TscTrackBar::Resize() {
  TCustomPanel::Resize();
  Rebuild();
}

void TscTrackBar::Paint() {
  const int w = std::max(Width(), 1), h = std::max(Height(), 1);
  // Everything is composed off screen and copied in one step, which together with the suppressed
  // background erase avoids flicker.
  TBitmap off(w, h, pf24bit);
  TCanvas& c = off.GetCanvas();
  if (transparent_) {
    DrawParentBackground(c, this);
  } else {
    c.GetBrush().SetColor(Color());
    c.FillRect(Rect(0, 0, w, h));
  }
  if (!preparedBar_.Empty()) {
    if (orientation_ == scHorizontal)
      c.Draw(0, (Height() - preparedBar_.GetHeight()) / 2, preparedBar_);
    else
      c.Draw((Width() - preparedBar_.GetWidth()) / 2, 0, preparedBar_);
  }
  if (Focused() && TabStop()) c.DrawFocusRect(Rect(0, 0, Width(), Height()));
  if (showTick_)
    for (int i : TickPositions()) {
      const int at = TickOffset(i);
      if (orientation_ == scHorizontal) {
        c.MoveTo(at, Height() - 3);
        c.LineTo(at, Height());
      } else {
        c.MoveTo(0, at);
        c.LineTo(3, at);
        c.MoveTo(Width() - 3, at);
        c.LineTo(Width(), at);
      }
    }
  Canvas()->Draw(0, 0, off);
}

void TscTrackBar::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_ERASEBKGND:
      Message.Result = 1;
      return;
    case WM_GETDLGCODE:
      // The value 1 asks for the arrow keys, which a dialog would otherwise use to move the focus
      // before KeyDown saw them.
      Message.Result = 1;
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      TCustomPanel::WndProc(Message);
      Invalidate();
      return;
    default:
      break;
  }
  TCustomPanel::WndProc(Message);
}

void TscTrackBar::TakeFocus() {
  if (FocusOnClick() && CanFocus() && Enabled()) SetFocus();
}

void TscTrackBar::SliderMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Remembers where inside the slider it was gripped, so it does not jump when the drag begins: at
  // 30 and pressed at 34, grab_ is 4.
  grab_ = Along(X, Y) - Along(slider_->Left(), slider_->Top());
  dragging_ = true;
  TakeFocus();
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TscTrackBar::SliderMouseMove(TShiftState Shift, int X, int Y) { MouseMove(Shift, X, Y); }

void TscTrackBar::SliderMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  repeatTimer_.reset();
  dragging_ = false;
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TscTrackBar::StepTowards(int C, int Step) {
  const int lead = Along(slider_->Left(), slider_->Top());
  if (C == lead) return;
  const int target = PointToPosition(C);
  // Moves by at most Step and stops at the pointer's position. With grab_ 0, position 3, step 2
  // and target 8, repeated calls give 5, 7 and 8.
  if (C > lead)
    SetPosition(std::min(position_ + Step, target));
  else
    SetPosition(std::max(position_ - Step, target));
}

void TscTrackBar::RepeatTick() {
  // A timer tick carries no mouse coordinates, so the cursor is read afresh and the slider follows
  // a pointer moved while the button is held.
  const TPoint p = ScreenToClient(GetCursorPos());
  StepTowards(Along(p.X, p.Y), orientation_ == scHorizontal ? 3 * pageSize_ : pageSize_);
}

void TscTrackBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomPanel::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  StepTowards(Along(X, Y), pageSize_);
  // The first step has already been taken; the timer adds one every kRepeatMs until the button is
  // released or the pointer leaves the track.
  if (!repeatTimer_) {
    repeatTimer_ = std::make_unique<TTimer>(nullptr);
    repeatTimer_->SetInterval(kRepeatMs);
    repeatTimer_->OnTimer = [this](TObject*) { RepeatTick(); };
  }
  TakeFocus();
}

void TscTrackBar::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomPanel::MouseMove(Shift, X, Y);
  if (dragging_) {
    const int p = PointToPosition(Along(X, Y));
    // Beyond a sliding limit the slider stays at its last accepted place instead of moving to the
    // limit.
    if (p < slidingMin_ || p > slidingMax_) return;
    position_ = std::clamp(p, min_, max_);
    UpdateSlider();
  } else if (X < 0 || Y < 0 || X >= Width() || Y >= Height()) {
    repeatTimer_.reset();
  }
}

void TscTrackBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  repeatTimer_.reset();
  dragging_ = false;
  TCustomPanel::MouseUp(Button, Shift, X, Y);
}

void TscTrackBar::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  TCustomPanel::KeyDown(Key, Shift);
  switch (Key) {
    case VK_PRIOR: SetPosition(position_ - pageSize_); break;
    case VK_NEXT: SetPosition(position_ + pageSize_); break;
    case VK_END: SetPosition(max_); break;
    case VK_HOME: SetPosition(min_); break;
    case VK_LEFT:
    case VK_UP: SetPosition(position_ - lineSize_); break;
    case VK_RIGHT:
    case VK_DOWN: SetPosition(position_ + lineSize_); break;
    default: break;
  }
}

// --- TscScrollTrackBar ----------------------------------------------------------------

TscScrollTrackBar::TscScrollTrackBar(TComponent* AOwner) : TscTrackBar(AOwner) {
  // Clearing the tab stop also keeps Paint from drawing the focus frame.
  SetTabStop(false);
  Slider()->SetTabStop(false);
  Slider()->SetControlStyle(ControlStyle());
}

bool TscScrollTrackBar::SliderVisible() const { return Slider()->Visible(); }

void TscScrollTrackBar::SetSliderVisible(bool Value) { Slider()->SetVisible(Value); }

void TscScrollTrackBar::SizeSliderToPicture() {
  TscImagePanel* s = Slider();
  if (!s->Picture()->Empty())
    s->SetBounds(s->Left(), s->Top(), s->Picture()->Width(), s->Picture()->Height());
  // A new slider length changes the travel, so the same position needs a new place: halfway along
  // 110 pixels is 50 for a slider of 10 but 40 for one of 30.
  UpdateSlider();
}
