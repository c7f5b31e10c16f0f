#pragma once
// `TVcCustomButton`: the push button of the set: its face painted in one
// of fourteen styles, a multi-state glyph from a bitmap or an image list,
// 3D or rotated caption text, a hot (mouse-over) look, transparency over
// the parent's picture for the see-through styles, clicks repeated while
// it is held down, and an optional drop-down menu (`TVcButton`).
//
// Repetition: a held button with RepeatedClick clicks after
// RepeatingDelay ms and then every RepeatingInterval ms while the mouse is
// over it; moving off pauses it, letting go, hiding or destroying stops
// it. Starting it can fail with "Not enough timers available".
//
// User-interface thread only.

#include <cstdint>
#include <memory>

#include "platform/gui/button.h"
#include "ui/visual/vc_control_base.h"
#include "ui/visual/vc_gradient.h"
#include "ui/visual/vc_glyph.h"

class TPopupMenu;
class TVcTimer;

// Face states.
constexpr int vfsNormal = 0, vfsDisabled = 1, vfsHot = 2, vfsPressed = 4;
// Face flags (those of DrawButtonFace).
constexpr unsigned vffEnabled = bfAlways, vffDefault = bfDefault, vffFocused = bfFocused,
                   vffHot = bfHot, vffXP = bfPlatformStyle;

class TVcCustomButton : public TButton, public IVcXPControl, public IVcBackground {
 public:
  explicit TVcCustomButton(TComponent* AOwner);
  ~TVcCustomButton() override;

  bool GetCtlXP() override { return ctlXP_; }
  void SetCtlXP(bool Value) override;
  bool XPCapable() override { return true; }
  virtual void ThemeChanged() { Invalidate(); }

  TBitmap* BackgroundBitmap() override { return ParentBackgroundBitmap(this); }
  bool HasBackground() override { return ParentHasBackground(this); }
  bool DrawBackground(TCanvas& Canvas, const TRect& Rect, TPoint Offset) override;
  bool IsBackgroundTransparent() override { return IsTransparentStyle(); }
  TPoint MapToBackground(TPoint P) override { return MapToParentBackground(this, P); }
  HPALETTE BackgroundPalette() override { return ParentBackgroundPalette(this); }
  void UpdateBackground() override { Invalidate(); }
  TControl* BackgroundClient(int) override { return nullptr; }
  int BackgroundClientCount() override { return 0; }

  bool IsTransparentStyle();

  TVcButtonLayout& ButtonLayout() { return layout_; }
  TVcFxCaption& FontFX() { return fontFX_; }
  TVcUserButtonStyle ButtonStyle() const { return buttonStyle_; }
  void SetButtonStyle(TVcUserButtonStyle Value);
  const TBitmap& Glyph() const { return glyph_.Bitmap(); }
  // Removes the image list first (outside loading).
  void SetGlyph(const TBitmap& Value);
  int NumGlyphs() const { return glyph_.NumGlyphs(); }
  void SetNumGlyphs(int Value);
  bool HideHint = true;
  bool UseCaption() const { return useCaption_; }
  void SetUseCaption(bool Value);
  bool MultiLine() const { return multiLine_; }
  void SetMultiLine(bool Value);
  TVcCustomContainer* ImageList() const { return imageList_; }
  void SetImageList(TVcCustomContainer* Value);
  int ImageIndex() const { return imageIndex_; }
  int ListIndex() const { return listIndex_; }
  // Index 0 ImageIndex, 1 ListIndex; negative or unchanged values are
  // ignored.
  void SetIndex(int Index, int Value);
  bool RepeatedClick = false;
  std::uint16_t RepeatingDelay = 500;
  std::uint16_t RepeatingInterval = 100;
  bool UseGlobalTimer = false;

  TPopupMenu* DropDownMenu() const { return dropDownMenu_; }
  void SetDropDownMenu(TPopupMenu* Value);
  int DropDownIndent = 0;
  bool DropDownRight = false;
  TNotifyEvent OnDropDown;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseExit;

  void SetVisible(bool Value) override;
  void Click() override;

  bool Hot() const { return hot_; }
  int FaceState() const { return faceState_; }
  bool DroppedDown() const { return droppedDown_; }
  // The running repeat timer, or null.
  TVcTimer* RepeatTimer() const { return repeatTimer_.get(); }
  // Where the drop-down menu opens, in screen coordinates.
  TPoint DropDownPoint();

 protected:
  void WndProc(TMessage& Message) override;
  void DrawButton(TCanvas& Canvas) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;
  virtual void DrawContent(TCanvas& Canvas, const TRect& Rect, unsigned TextFlags);
  virtual void RepeatClick();
  // Opens the drop-down menu and waits for it to close.
  virtual void DropDown();
  void FontChanged(TObject* Sender);
  void UpdateGlyph(TObject* Sender);

 private:
  bool XPLook();
  void StopRepeat();
  void RepeatTick(TObject* Sender);

  bool ctlXP_ = true;
  TVcButtonLayout layout_;
  TVcFxCaption fontFX_;
  TVcGlyph glyph_;
  TVcUserButtonStyle buttonStyle_ = ubsWin40;
  bool useCaption_ = true;
  bool multiLine_ = false;
  TVcCustomContainer* imageList_ = nullptr;
  int imageIndex_ = 0, listIndex_ = 0;
  TVcChangeLink link_;
  TPopupMenu* dropDownMenu_ = nullptr;
  bool hot_ = false;
  int faceState_ = vfsNormal;
  bool droppedDown_ = false;
  std::unique_ptr<TVcTimer> repeatTimer_;
};

// Publishes the drop-down properties.
class TVcButton : public TVcCustomButton {
 public:
  using TVcCustomButton::TVcCustomButton;
};
