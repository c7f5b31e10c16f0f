#pragma once
// The set's labels: window-less text drawn through the 3D-caption
// routines, transparent over the parent's picture, sized to their text,
// blinking ("twinkle"), focusing a partner control on their accelerator,
// and acting as links that hand a web or mail address, or a program, to
// the desktop's opener (`TVcCustomSimpleLabel`).
//
// A link the desktop cannot open switches the label to jmNone and
// disables it; nothing is reported. Starting the twinkle can fail with
// "Not enough timers available".
//
// User-interface thread only.

#include <memory>
#include <string>

#include "ui/visual/vc_control_base.h"
#include "ui/visual/vc_draw.h"
#include "ui/visual/vc_gradient.h"

class TVcTimer;

enum TVcLabelOption { loPathEllipsis, loEndEllipsis, loEditControl };
using TVcLabelOptions = TSet<TVcLabelOption>;
enum TVcJumpModes { jmInternet, jmApplication, jmNone, jmCustom };

// The DrawText flags of the label options.
unsigned LabelTextFlags(TVcLabelOptions Options);

class TVcBaseLabel : public TVcBaseGraphicControl {
 public:
  explicit TVcBaseLabel(TComponent* AOwner);
  ~TVcBaseLabel() override;

  TVcAlignment Alignment() const { return alignment_; }
  void SetAlignment(TVcAlignment Value);
  bool AutoSize() const { return autoSize_; }
  bool MultiLine() const { return multiLine_; }
  bool ShowAccelChar() const { return showAccelChar_; }
  bool Twinkle() const { return twinkle_; }
  // Index 0 AutoSize, 1 MultiLine, 2 ShowAccelChar, 3 Twinkle.
  void SetSwitch(int Index, bool Value);
  void SetAutoSize(bool Value) { SetSwitch(0, Value); }
  void SetMultiLine(bool Value) { SetSwitch(1, Value); }
  void SetShowAccelChar(bool Value) { SetSwitch(2, Value); }
  void SetTwinkle(bool Value) { SetSwitch(3, Value); }
  int TwinkleVisible = 700;
  int TwinkleInVisible = 700;
  TColor TwinkleColor = clNone;
  bool UseGlobalTimer = false;
  TWinControl* FocusControl() const { return focusControl_; }
  void SetFocusControl(TWinControl* Value);
  TVcLabelOptions Options() const { return options_; }
  void SetOptions(TVcLabelOptions Value);
  bool FontSmoothing() const { return fontSmoothing_; }
  void SetFontSmoothing(bool Value) { fontSmoothing_ = Value; }

  // The twinkle phase: whether the text shows now.
  bool TwinkleShown() const { return phaseVisible_; }
  TVcTimer* TwinkleTimer() const { return timer_.get(); }
  // One period of the twinkle ended.
  void TwinkleTick(TObject* Sender);

  virtual void GetLabelText(std::string& Text) { Text = Caption(); }
  // OwnFont: the label's own font changed (not the 3D caption).
  virtual void FontChanged(bool OwnFont);
  virtual void AdjustSize() {}
  bool IsEmpty() override;
  void Redraw(TObject* Sender) override;
  void WndProc(TMessage& Message) override;

 protected:
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TVcAlignment alignment_ = agTopLeft;
  bool autoSize_ = true, multiLine_ = false, showAccelChar_ = true, twinkle_ = false;
  TWinControl* focusControl_ = nullptr;
  TVcLabelOptions options_;
  bool fontSmoothing_ = false;
  std::unique_ptr<TVcTimer> timer_;
  bool phaseVisible_ = true;
};

class TVcCustomSimpleLabel : public TVcBaseLabel {
 public:
  explicit TVcCustomSimpleLabel(TComponent* AOwner);

  TVc3DCaption& Font3D() { return font3D_; }
  std::string Jump;
  TColor ActiveColor() const { return activeColor_; }
  void SetActiveColor(TColor Value) { activeColor_ = Value; }
  TColor InActiveColor() const { return inActiveColor_; }
  void SetInActiveColor(TColor Value);
  bool JumpUnderline() const { return jumpUnderline_; }
  void SetJumpUnderline(bool Value);
  TVcJumpModes JumpMode() const { return jumpMode_; }
  void SetJumpMode(TVcJumpModes Value);
  // Presses of the link since the mode was set.
  int ClickCount() const { return clickCount_; }
  // A label read from an older description with "UseAsJump" set: it
  // becomes a link when loaded.
  void SetUseAsJump(bool Value) { useAsJump_ = Value; }

  // The address a jmInternet or jmApplication click opens.
  std::string JumpTarget();
  void AdjustSize() override;
  void Click() override;

 protected:
  void Paint() override;
  void Loaded() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  unsigned PaintFlags();

  TVc3DCaption font3D_;
  TColor activeColor_ = 0x800080;
  TColor inActiveColor_ = 0xFF0000;
  bool jumpUnderline_ = true;
  TVcJumpModes jumpMode_ = jmNone;
  int clickCount_ = 0;
  bool useAsJump_ = false;
  bool painting_ = false;
};

class TVcSimpleLabel : public TVcCustomSimpleLabel {
 public:
  using TVcCustomSimpleLabel::TVcCustomSimpleLabel;
};
