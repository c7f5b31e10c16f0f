#pragma once
// The skinned scroll bar: an arrow button at each end and between them a
// track whose slider is the thumb. The thumb picture is put together from
// three pieces (start cap, middle, end cap) to the length wanted: a fixed
// `LineButton` length (at least 16 pixels) or a share of the track given by
// `PageSize` per cent. The grid, list box and memo can lay one over their
// own scroll bars and keep it in step. User-interface thread only.

#include "platform/gui/bitmap.h"
#include "platform/gui/custom_panel.h"
#include "ui/skin/skin_track_bar.h"
#include "ui/skin/theme.h"

class TscImageButton;
class TscFileTheme;

class TscScrollBar : public TCustomPanel {
 public:
  explicit TscScrollBar(TComponent* AOwner);
  ~TscScrollBar() override;

  TscFileTheme* FileTheme() const { return fileTheme_; }
  void SetFileTheme(TscFileTheme* Value);
  TscUIStyle UIStyle() const { return uiStyle_; }
  void SetUIStyle(TscUIStyle Value);
  // The wanted thumb length; 0 derives it from PageSize. A new value is
  // taken only when the track is at least that long; below 16 it becomes 16.
  int LineButton() const { return lineButton_; }
  void SetLineButton(int Value);
  TscProgressBarOrientation Orientation() const { return orientation_; }
  void SetOrientation(TscProgressBarOrientation Value);
  int Max() const { return track_->Max(); }
  void SetMax(int Value) { track_->SetMax(Value); }
  int Min() const { return track_->Min(); }
  void SetMin(int Value) { track_->SetMin(Value); }
  int Position() const { return track_->Position(); }
  void SetPosition(int Value);
  int SmallChange() const { return smallChange_; }
  void SetSmallChange(int Value) { smallChange_ = static_cast<std::int16_t>(Value); }
  // The track's page size (low 16 bits); writing leaves the thumb as it is.
  int LargeChange() const { return static_cast<std::int16_t>(track_->PageSize()); }
  void SetLargeChange(int Value) { track_->SetPageSize(static_cast<std::int16_t>(Value)); }
  // The track's page size; writing also rebuilds the thumb.
  int PageSize() const { return track_->PageSize(); }
  void SetPageSize(int Value);
  void SetSliderVisible(bool Visible);

  TNotifyEvent OnChange;

  TscScrollTrackBar* Track() const { return track_; }
  TscImageButton* FirstButton() const { return buttons_[0]; }
  TscImageButton* SecondButton() const { return buttons_[1]; }
  const TBitmap& Thumb() const { return thumb_; }

  // The thumb length for a track of `TrackLength` pixels: LineButton when
  // set (at least 16), else PageSize per cent of it with a page size below
  // 10 or above 100 taken as 10.
  static int ThumbLength(int LineButton, int PageSize, int TrackLength);

 protected:
  void WndProc(TMessage& Message) override;
  void Resize() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void LoadLookPictures();
  void PlaceParts();
  void BuildThumb();

  TscScrollTrackBar* track_ = nullptr;
  TscImageButton* buttons_[2] = {nullptr, nullptr};
  TBitmap pieces_[3];
  TBitmap thumb_;
  TscFileTheme* fileTheme_ = nullptr;
  TscUIStyle uiStyle_ = DeepBlue;
  TscProgressBarOrientation orientation_ = scHorizontal;
  int lineButton_ = 0;
  std::int16_t smallChange_ = 1;
  bool fromFile_ = false;
  bool placing_ = false;
};
