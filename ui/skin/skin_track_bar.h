#pragma once
// The skinned track bar: a bar picture stretched along the control and a
// slider (a picture panel) the user drags, clicks beside (with repeat while
// the button is held) or moves with the keys, with optional tick marks.
// `TscScrollTrackBar` is the track of the skinned scroll bar: no pictures
// of its own look, never focused, an opaque slider.
// User-interface thread only.

#include <memory>

#include "platform/gui/bitmap.h"
#include "platform/gui/custom_panel.h"
#include "platform/gui/picture.h"
#include "ui/skin/skin_panel.h"
#include "ui/skin/theme.h"

class TTimer;
class TscFileTheme;

enum TscProgressBarOrientation { scHorizontal, scVertical };

class TscTrackBar : public TCustomPanel {
 public:
  explicit TscTrackBar(TComponent* AOwner);
  ~TscTrackBar() override;

  TscProgressBarOrientation Orientation() const { return orientation_; }
  void SetOrientation(TscProgressBarOrientation Value);
  TscUIStyle UIStyle() const { return uiStyle_; }
  void SetUIStyle(TscUIStyle Value);
  TscFileTheme* FileTheme() const { return fileTheme_; }
  void SetFileTheme(TscFileTheme* Value);
  const TBitmap& BarImage() const { return barImage_; }
  void SetBarImage(const TBitmap& Value);
  TscImagePanel* Slider() const { return slider_; }
  virtual void SetSliderImage(const TBitmap& Value);

  int Max() const { return max_; }
  void SetMax(int Value);
  int Min() const { return min_; }
  void SetMin(int Value);
  int SlidingMax() const { return slidingMax_; }
  void SetSlidingMax(int Value);
  int SlidingMin() const { return slidingMin_; }
  void SetSlidingMin(int Value);
  int Position() const { return position_; }
  void SetPosition(int Value);
  int PageSize() const { return pageSize_; }
  void SetPageSize(int Value);
  int LineSize() const { return lineSize_; }
  void SetLineSize(int Value);
  bool ShowTick() const { return showTick_; }
  void SetShowTick(bool Value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool Value);
  int Frequency() const { return frequency_; }
  void SetFrequency(int Value);

  // The bar picture drawn over the control's length (turned when vertical).
  const TBitmap& PreparedBar() const { return preparedBar_; }
  // The difference between the last two positions OnChange reported.
  int LastChange() const { return lastChange_; }
  bool Dragging() const { return dragging_; }
  TTimer* RepeatTimer() const { return repeatTimer_.get(); }

  // Where the slider's top-left corner goes for the position.
  TPoint PositionToPoint() const;
  // The position under coordinate `C` along the direction, given where
  // inside the slider it was grabbed.
  int PointToPosition(int C) const;
  // The positions ticks are drawn at: Min, Min + Frequency, ... and Max;
  // none when Min = Max.
  std::vector<int> TickPositions() const;
  // Where tick `Position` is drawn along the direction.
  int TickOffset(int Position) const;

  TNotifyEvent OnChange;

  // The slider forwards its mouse here, in the track's coordinates.
  void SliderMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  void SliderMouseMove(TShiftState Shift, int X, int Y);
  void SliderMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);

 protected:
  virtual void LoadLookPictures();
  virtual bool UsesOwnPictures() const { return false; }
  virtual bool FocusOnClick() const { return true; }
  virtual bool SliderTransparent() const { return orientation_ == scHorizontal; }

  void Rebuild();
  void UpdateSlider();
  void Paint() override;
  void Resize() override;
  void WndProc(TMessage& Message) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void PrepareBar();
  void StepTowards(int C, int Step);
  void TakeFocus();
  void RepeatTick();
  int Along(int X, int Y) const { return orientation_ == scHorizontal ? X : Y; }
  int Length() const { return orientation_ == scHorizontal ? Width() : Height(); }
  int SliderLength() const;

  TscImagePanel* slider_ = nullptr;
  TBitmap barImage_;
  TBitmap preparedBar_;
  TscProgressBarOrientation orientation_ = scHorizontal;
  TscUIStyle uiStyle_ = DeepBlue;
  TscFileTheme* fileTheme_ = nullptr;
  int max_ = 10;
  int min_ = 0;
  int slidingMax_ = 2147483647;
  int slidingMin_ = -1;
  int position_ = 0;
  int pageSize_ = 2;
  int lineSize_ = 1;
  bool showTick_ = true;
  bool transparent_ = false;
  int frequency_ = 1;
  int lastReported_ = 0;
  int lastChange_ = 0;
  bool dragging_ = false;
  int grab_ = 0;
  bool rebuilding_ = false;
  std::unique_ptr<TTimer> repeatTimer_;
};

class TscScrollTrackBar : public TscTrackBar {
 public:
  explicit TscScrollTrackBar(TComponent* AOwner);
  bool SliderVisible() const;
  void SetSliderVisible(bool Value);
  // The slider takes the size of its picture.
  void SizeSliderToPicture();

 protected:
  bool UsesOwnPictures() const override { return true; }
  bool FocusOnClick() const override { return false; }
  bool SliderTransparent() const override { return false; }
};
