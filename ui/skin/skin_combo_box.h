#pragma once
// `TscComboBox`: the platform's combo box with a flat look. After the
// platform painted it, the control frames itself in its border colour,
// hides the platform's edge under a second frame in its own colour, frames
// the dropped list, and draws its own drop-down button with a small
// triangle (grey with a white shadow while disabled). The simple style
// keeps the platform's look. Editing, the list and the choice are the
// platform's. User-interface thread only.

#include "platform/gui/combo_box.h"
#include "ui/skin/theme.h"

class TscFileTheme;

class TscCustomComboBox : public TCustomComboBox {
 public:
  explicit TscCustomComboBox(TComponent* AOwner);
  ~TscCustomComboBox() override;

  TscUIStyle UIStyle() const { return uiStyle_; }
  void SetUIStyle(TscUIStyle Value);
  TscFileTheme* FileTheme() const { return fileTheme_; }
  void SetFileTheme(TscFileTheme* Value);
  TColor BorderColor() const { return borderColor_; }
  void SetBorderColor(TColor Value);
  TColor ArrowColor() const { return arrowColor_; }
  void SetArrowColor(TColor Value);
  TColor ButtonColor() const { return buttonColor_; }
  void SetButtonColor(TColor Value);
  void SetEnabled(bool Value) override;

 protected:
  void Paint() override;
  void WndProc(TMessage& Message) override;
  void CloseUp() override;
  void DropDown() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  // The frame, the button and the arrow over what the platform painted.
  void DrawSkin(TCanvas& Canvas);
  void FrameDroppedList();

  TscUIStyle uiStyle_ = DeepBlue;
  TscFileTheme* fileTheme_ = nullptr;
  TColor borderColor_ = clBlack;
  TColor arrowColor_ = clBlack;
  TColor buttonColor_ = clBtnFace;
};

class TscComboBox : public TscCustomComboBox {
 public:
  using TscCustomComboBox::TscCustomComboBox;
};
