#pragma once
// `TExGraphicControl`: a graphic control that turns the framework's control
// notifications into operations a descendant overrides, and adds mouse
// enter and leave events, a parent-colour event and a hint colour. Each
// operation's default hands the notification to the platform's control
// handling, so a descendant that overrides none behaves like a plain
// graphic control.
//
// Thread rule: user-interface thread only.

#include <functional>
#include <string>

#include "platform/gui/colors.h"
#include "platform/gui/graphic_control.h"
#include "platform/gui/messages.h"

// What CM_HINTSHOW carries (its LParam points to one): the colour the hint
// is drawn in and, when not empty, the window class that shows it.
struct TExHintInfo {
  TColor HintColor = clDefault;
  std::string HintWindowClass;
};

// Asks a control whether it offers the control extensions (result 1).
constexpr UINT CM_EXTENSIONQUERY = 0xB7D0;

class TExGraphicControl : public TGraphicControl {
 public:
  explicit TExGraphicControl(TComponent* AOwner);

  // clDefault (the start) asks the parent; clNone takes the application's
  // hint colour; any other colour is used as it is.
  TColor HintColor() const { return hintColor_; }
  void SetHintColor(TColor Value) { hintColor_ = Value; }
  // The window class of this control's hints; empty for the usual one.
  const std::string& HintWindowClass() const { return hintWindowClass_; }
  void SetHintWindowClass(const std::string& Value) { hintWindowClass_ = Value; }
  // True between the mouse's entering and leaving the control.
  bool MouseOver() const { return mouseOver_; }

  std::function<void(TObject*)> OnMouseEnter;
  std::function<void(TObject*)> OnMouseLeave;
  std::function<void(TObject*)> OnParentColorChange;

  void WndProc(TMessage& Message) override;

 protected:
  // The operations, one for each notification; the message being handled
  // is at hand, and each default passes it to the platform's handling.
  virtual bool WantKey(int Key, TShiftState Shift, const std::string& Text);
  virtual void FocusChanged();
  virtual void ParentFontChange();
  virtual void ParentColorChange();
  virtual void ParentShowHintChange();
  virtual LRESULT HitTest(int X, int Y);
  virtual void VisibleChange();
  virtual void EnabledChange();
  virtual void ColorChange();
  virtual void FontChange();
  virtual void TextChange();
  virtual void MouseEnter();
  virtual void MouseLeave();
  virtual LRESULT HintShow(TExHintInfo& Info);

 private:
  // The platform's handling of the message being dispatched; its result.
  LRESULT Inherited();

  TColor hintColor_ = clDefault;
  std::string hintWindowClass_;
  bool mouseOver_ = false;
  TMessage* current_ = nullptr;
};
