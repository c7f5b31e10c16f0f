#pragma once
// The skinned panels.
//   `TscCustomPanel` (published as `TscImagePanel`): a flicker-free panel
//   showing a picture (as is, stretched or tiled) and a one-line caption,
//   optionally over what its parent shows.
//   `TscPanel`: a captioned group panel with the look's caption bar, which a
//   small button on the bar collapses to the bar and expands again.
// User-interface thread only.

#include <memory>

#include "platform/gui/bitmap.h"
#include "platform/gui/custom_panel.h"
#include "platform/gui/picture.h"
#include "ui/skin/theme.h"

class TscFileTheme;

enum TscDrawStyle { scNormal, scStretch, scTile };

class TscCustomPanel : public TCustomPanel {
 public:
  explicit TscCustomPanel(TComponent* AOwner);
  ~TscCustomPanel() override;

  TPicture* Picture() const { return picture_.get(); }
  void SetPicture(const TBitmap& Value);
  bool Transparent() const { return transparent_; }
  virtual void SetTransparent(bool Value);
  // Sized from the picture by Align: none or custom both ways, top or
  // bottom the height, left or right the width, client not at all.
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool Value);
  TscDrawStyle DrawStyle() const { return drawStyle_; }
  void SetDrawStyle(TscDrawStyle Value);
  // Where the caption goes; (-1, -1) places it by Alignment.
  TPoint CaptionPosition() const { return captionAt_; }
  void SetCaptionPosition(TPoint Value);

 protected:
  virtual void RefreshBackground();
  virtual void CaptionChanged() {}
  virtual void PictureChanged();
  void ApplyAutoSize();
  void Paint() override;
  void WndProc(TMessage& Message) override;
  void Resize() override;

 private:
  std::unique_ptr<TPicture> picture_;
  bool transparent_ = false;
  bool autoSize_ = false;
  TscDrawStyle drawStyle_ = scNormal;
  TPoint captionAt_{-1, -1};
};

class TscImagePanel : public TscCustomPanel {
 public:
  using TscCustomPanel::TscCustomPanel;
};

class TscPanel : public TCustomPanel {
 public:
  explicit TscPanel(TComponent* AOwner);
  ~TscPanel() override;

  TColor BorderColor() const { return borderColor_; }
  void SetBorderColor(TColor Value);
  TColor CaptionFontColor() const { return captionFontColor_; }
  void SetCaptionFontColor(TColor Value);
  TscUIStyle UIStyle() const { return uiStyle_; }
  void SetUIStyle(TscUIStyle Value);
  TscFileTheme* FileTheme() const { return fileTheme_; }
  void SetFileTheme(TscFileTheme* Value);
  bool ShowButton() const { return showButton_; }
  void SetShowButton(bool Value);
  // The expanded height; setting it while collapsed only stores it.
  int PanelHeight() const { return expandedHeight_; }
  void SetPanelHeight(int Value);

  bool Opened() const { return opened_; }
  bool ButtonHot() const { return buttonHot_; }
  const TBitmap& CaptionBar() const { return captionBar_; }
  int BarHeight() const { return captionBar_.GetHeight(); }
  // The collapse button's rectangle on the bar (client coordinates).
  TRect ButtonRect() const;

  // Collapse to the bar (in steps of 15 pixels), expand to PanelHeight.
  // Collapsing raises Exception when Align is left, right or client.
  void Push();
  void Pop();

  TNotifyEvent OnPush;
  TNotifyEvent OnPop;

 protected:
  void AdjustClientRect(TRect& Rect) const override;
  void Paint() override;
  void WndProc(TMessage& Message) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Resize() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  bool ButtonShown() const;
  void StepTo(int Height);

  TBitmap captionBar_;
  TColor borderColor_ = clBlack;
  TscUIStyle uiStyle_ = DeepBlue;
  TscFileTheme* fileTheme_ = nullptr;
  bool showButton_ = true;
  bool buttonHot_ = false;
  bool opened_ = true;
  bool animating_ = false;
  bool themeAssignment_ = false;
  int expandedHeight_ = 100;
  TColor captionFontColor_ = clWhite;
};

// Lets the application handle what is queued (a step of an animation shows).
void ProcessPendingMessages();
