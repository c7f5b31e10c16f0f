#pragma once
// The platform's tool bar drawn in the colours of a look: the bar's
// background a top-to-bottom gradient (skin files) or a plain colour, and
// buttons that are hot, pressed or checked drawn as rectangles in the
// look's button colours with their image and caption. Layout, wrapping,
// menus and hints stay the platform's. User-interface thread only.

#include "platform/gui/tool_bar.h"
#include "ui/skin/theme.h"

class TscFileTheme;

class TscToolBar : public TToolBar {
 public:
  explicit TscToolBar(TComponent* AOwner);
  ~TscToolBar() override;

  TscUIStyle UIStyle() const { return uiStyle_; }
  void SetUIStyle(TscUIStyle Value);
  TscFileTheme* FileTheme() const { return fileTheme_; }
  void SetFileTheme(TscFileTheme* Value);
  TColor ButtonColor() const { return buttonColor_; }
  void SetButtonColor(TColor Value);
  TColor ButtonBorderColor() const { return buttonBorderColor_; }
  void SetButtonBorderColor(TColor Value);
  TColor ButtonDownColor() const { return buttonDownColor_; }
  void SetButtonDownColor(TColor Value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool Value);
  TColor GradientStart() const { return gradientStart_; }
  TColor GradientEnd() const { return gradientEnd_; }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void ApplyLook();
  void DrawBar(const TRect& Rect, bool& DefaultDraw);
  void DrawButton(TToolButton* Button, TCustomDrawState State, bool& DefaultDraw);
  void PaintButton(TToolButton* Button, bool Pressed);

  TscUIStyle uiStyle_ = DeepBlue;
  TscFileTheme* fileTheme_ = nullptr;
  TColor buttonColor_ = clBtnFace;
  TColor buttonBorderColor_ = clBlack;
  TColor buttonDownColor_ = clBtnShadow;
  TColor gradientStart_ = clWindow;
  TColor gradientEnd_ = clWindow;
  bool transparent_ = false;
};
