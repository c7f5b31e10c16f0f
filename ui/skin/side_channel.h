#pragma once
// `TscSideChannel`: a panel docked to the left or right edge of its parent
// that collapses to a 10-pixel strip and opens to its full width when the
// user points at it (or clicks it, by PopupMode). Open, it closes on its
// own once the pointer has been outside it at a tick of a one-second timer,
// unless it is pinned with the pin button on its title bar. Closing moves
// a focus held inside it on to the form's next control.
// User-interface thread only.

#include <memory>

#include "platform/gui/bitmap.h"
#include "platform/gui/custom_panel.h"
#include "ui/skin/theme.h"

class TSpeedButton;
class TTimer;
class TscFileTheme;

enum TscSideChannelAlign { scLeft, scRight };
enum TscSideChannelPopupMode { scMouseOn, scMouseClick };

class TscSideChannel : public TCustomPanel {
 public:
  explicit TscSideChannel(TComponent* AOwner);
  ~TscSideChannel() override;

  // The width of the closed strip.
  static constexpr int kClosedWidth = 10;

  TscUIStyle UIStyle() const { return uiStyle_; }
  void SetUIStyle(TscUIStyle Value);
  TscFileTheme* FileTheme() const { return fileTheme_; }
  void SetFileTheme(TscFileTheme* Value);
  TColor BorderColor() const { return borderColor_; }
  void SetBorderColor(TColor Value);
  TColor SideBarColor() const { return sideBarColor_; }
  void SetSideBarColor(TColor Value);
  TColor CaptionFontColor() const { return captionFontColor_; }
  void SetCaptionFontColor(TColor Value);
  bool ShowButton() const { return showButton_; }
  void SetShowButton(bool Value);
  bool Popped() const { return popped_; }
  void SetPopped(bool) {}
  // The full (open) width; the control takes it only while open.
  int FullWidth() const { return fullWidth_; }
  void SetFullWidth(int Value);
  int SideBarWidth() const { return kClosedWidth; }
  void SetSideBarWidth(int) {}
  TscSideChannelAlign ChannelAlign() const { return align_; }
  void SetChannelAlign(TscSideChannelAlign Value);
  // Pinned open. True opens and pushes the pin down; False lifts it and
  // closes at once.
  bool StayOn() const { return stayOn_; }
  void SetStayOn(bool Value);
  TscSideChannelPopupMode PopupMode() const { return popupMode_; }
  void SetPopupMode(TscSideChannelPopupMode Value) { popupMode_ = Value; }
  bool QuickMove() const { return quickMove_; }
  void SetQuickMove(bool Value) { quickMove_ = Value; }

  // Opens (in steps of 15 pixels unless `Quick`) and starts the
  // auto-close timer; closes to the strip and stops it.
  void Pop(bool Quick);
  void Push(bool Quick);

  TSpeedButton* PinButton() const { return pin_; }
  TTimer* AutoCloseTimer() const { return timer_.get(); }
  bool Moving() const { return moving_; }
  const TBitmap& HandlePicture() const { return handle_; }
  const TBitmap& TitleBarPicture() const { return titleBar_; }

  TNotifyEvent OnPop;
  TNotifyEvent OnPush;
  TNotifyEvent OnPin;
  TNotifyEvent OnUnPin;

 protected:
  void AdjustClientRect(TRect& Rect) const override;
  bool CanResize(int& NewWidth, int& NewHeight) override;
  void Resize() override;
  void Paint() override;
  void WndProc(TMessage& Message) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void PinClicked();
  void TimerTick();
  void LoadPinGlyph();
  void StepTo(int Width);
  void LeaveWithTheFocus();

  TSpeedButton* pin_ = nullptr;
  std::unique_ptr<TTimer> timer_;
  TscUIStyle uiStyle_ = DeepBlue;
  TscFileTheme* fileTheme_ = nullptr;
  TColor borderColor_ = clBlack;
  TBitmap handle_;
  TBitmap titleBar_;
  TColor sideBarColor_ = clBtnFace;
  TColor captionFontColor_ = clBlack;
  bool popped_ = false;
  bool showButton_ = true;
  bool themeAssignment_ = false;
  int fullWidth_ = 185;
  TscSideChannelAlign align_ = scLeft;
  bool stayOn_ = false;
  TscSideChannelPopupMode popupMode_ = scMouseOn;
  bool quickMove_ = false;
  bool moving_ = false;
};
