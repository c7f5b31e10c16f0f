#pragma once
// The edits of the skinned controls, each with a flat border: a one-pixel
// frame in the look's border colour and one inside it in the control's
// colour, drawn in the two-pixel window border.
//   `TscEdit`        the platform's single-line edit;
//   `TscMaskEdit`    the platform's mask edit;
//   `TscNumberEdit`  a right-aligned number field that refuses keys its
//                    format mask does not allow and formats its value by
//                    the mask when it is left;
//   `TscSpinEdit`    an integer field with up and down buttons
//                    (`TscSpinButtons`), kept within MinValue..MaxValue.
// The number and spin rules are also offered as plain functions, so that
// they can be checked without a window. User-interface thread only.

#include <string>

#include "platform/gui/custom_edit.h"
#include "platform/gui/mask_edit.h"
#include "ui/skin/theme.h"

class TscArrowButton;
class TscFileTheme;

// Whether a number edit takes the typed character `Key` with format mask
// `Mask`, field text `Text` and the caret at `Caret`: digits and backspace
// always; the decimal separator `DecimalSeparator` when the mask has a "."
// and the text no separator yet; "-" when the mask has a "-", the caret is
// at 0 and the text holds no "-" yet. Nothing else.
bool NumberEditAcceptsKey(char Key, const std::string& Mask, const std::string& Text, int Caret,
                          char DecimalSeparator);
// The value a number edit reads from its text: every `ThousandSeparator`
// and every blank (plain or no-break) removed, then the text as a float with `DecimalSeparator`.
// False when it is no number.
bool NumberEditTextValue(const std::string& Text, char DecimalSeparator, char ThousandSeparator,
                         double& Value);
// A spin edit's value stored: within Min..Max, unless the two are equal
// (then as it is).
int SpinEditClamp(int Value, int Min, int Max);

class TscEdit : public TCustomEdit {
 public:
  explicit TscEdit(TComponent* AOwner);
  ~TscEdit() override;

  TscUIStyle UIStyle() const { return uiStyle_; }
  void SetUIStyle(TscUIStyle Value);
  TscFileTheme* FileTheme() const { return fileTheme_; }
  void SetFileTheme(TscFileTheme* Value);
  TColor BorderColor() const { return borderColor_; }
  void SetBorderColor(TColor Value);

 protected:
  // Runs after every change of look.
  virtual void UIStyleChanged() {}
  void WndProc(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TscUIStyle uiStyle_ = DeepBlue;
  TscFileTheme* fileTheme_ = nullptr;
  TColor borderColor_ = clBlack;
};

class TscMaskEdit : public TCustomMaskEdit {
 public:
  explicit TscMaskEdit(TComponent* AOwner);
  ~TscMaskEdit() override;

  TscUIStyle UIStyle() const { return uiStyle_; }
  void SetUIStyle(TscUIStyle Value);
  TscFileTheme* FileTheme() const { return fileTheme_; }
  void SetFileTheme(TscFileTheme* Value);
  TColor BorderColor() const { return borderColor_; }
  void SetBorderColor(TColor Value);

 protected:
  void WndProc(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TscUIStyle uiStyle_ = DeepBlue;
  TscFileTheme* fileTheme_ = nullptr;
  TColor borderColor_ = clBlack;
};

class TscNumberEdit : public TscEdit {
 public:
  explicit TscNumberEdit(TComponent* AOwner);

  // The format of the value (the platform's float formatting); "0.00".
  const std::string& Mask() const { return mask_; }
  void SetMask(const std::string& Value) { mask_ = Value; }
  double Value() const { return value_; }
  // Stores the value and shows it formatted with Mask.
  void SetValue(double Value);
  // How many characters at the end are selected on entering and on a
  // click (with AutoSelect); 2.
  int AutoSelectSigns() const { return autoSelectSigns_; }
  void SetAutoSelectSigns(int Value) { autoSelectSigns_ = Value; }

 protected:
  void CreateParams(TCreateParams& Params) override;
  void KeyPress(char& Key) override;
  // Reads the value from every new text; a text that is no number is
  // replaced by the former value and the conversion error raised.
  void Change() override;
  void WndProc(TMessage& Message) override;

 private:
  void SelectSigns();

  std::string mask_ = "0.00";
  double value_ = 0;
  int autoSelectSigns_ = 2;
  bool restoring_ = false;  // the former value is being shown again
};

class TscSpinButtons : public TWinControl {
 public:
  explicit TscSpinButtons(TComponent* AOwner);

  TscUIStyle UIStyle() const;
  void SetUIStyle(TscUIStyle Value);
  TscFileTheme* FileTheme() const;
  void SetFileTheme(TscFileTheme* Value);
  TscArrowButton* UpButton() const { return up_; }
  TscArrowButton* DownButton() const { return down_; }
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

  TNotifyEvent OnUpClick;
  TNotifyEvent OnDownClick;

 protected:
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void Loaded() override;

 private:
  // Lays the buttons out; false when the size had to be enlarged.
  void PlaceButtons();
  TscArrowButton* up_ = nullptr;
  TscArrowButton* down_ = nullptr;
};

class TscSpinEdit : public TscEdit {
 public:
  explicit TscSpinEdit(TComponent* AOwner);

  // The text as an integer, or MinValue when it is none.
  int Value() const;
  void SetValue(int Value);
  int MinValue() const { return minValue_; }
  void SetMinValue(int Value) { minValue_ = Value; }
  int MaxValue() const { return maxValue_; }
  void SetMaxValue(int Value) { maxValue_ = Value; }
  int Increment() const { return increment_; }
  void SetIncrement(int Value) { increment_ = Value; }
  // Off: the field takes no typing, only the buttons and arrow keys.
  bool EditorEnabled() const { return editorEnabled_; }
  void SetEditorEnabled(bool Value) { editorEnabled_ = Value; }
  TscSpinButtons* Button() const { return buttons_; }

  virtual bool IsValidChar(char Key) const;
  virtual void UpClick();
  virtual void DownClick();

 protected:
  void UIStyleChanged() override;
  void CreateWnd() override;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void WndProc(TMessage& Message) override;

 private:
  void SetEditRect();
  void PlaceButtons();

  TscSpinButtons* buttons_ = nullptr;
  int minValue_ = 0;
  int maxValue_ = 0;
  int increment_ = 1;
  bool editorEnabled_ = true;
};
