#pragma once
// The skinned message and input dialogs: two non-visual components that
// build a modal dialog form at each Execute, show it and return the modal
// result of the button that closed it.
//   `TscMessageDialog` a text, an optional icon and one to three buttons,
//                      laid out right to left; Esc and Enter go to the
//                      buttons whose modal results are Cancel and OK;
//                      Ctrl+C copies the whole dialog as text;
//   `TscInputDialog`   a prompt, one edit field and two buttons; the typed
//                      text becomes ValueText only when OK closed it.
// The dialog forms are skinned forms: a `TscForm` named `scForm1` fills
// each, draws its title bar with the caption and its frame in the
// dialog's look, and holds all the dialog's controls.
// User-interface thread only; Execute runs a nested modal loop.

#include <memory>
#include <string>

#include "platform/gui/font.h"
#include "platform/gui/form.h"
#include "ui/skin/theme.h"

class TscFileTheme;
class TscButton;
class TscEdit;
class TLabel;
class TImage;
class TscForm;

enum TscIconType { scNone, scWarning, scStop, scInformation, scHelp };

// The private message a skinned form answers with its frame width.
constexpr UINT SCM_GETFRAMEWIDTH = 9923;

// Where the message dialog puts its parts, from the form's designed width,
// the bottoms of its text and of its (designed) image, the icon and the
// number of buttons.
struct TscMessageLayout {
  int FormWidth = 0;
  int FormHeight = 0;
  int ContentBottom = 0;  // B: the lower of the text's and the image's bottoms
  int LabelLeft = 0;
  bool ImageVisible = false;
  int ButtonTop = 0;
  int ButtonLeft[3] = {0, 0, 0};  // button k (1..3) at ButtonLeft[k - 1]
};
TscMessageLayout MessageDialogLayout(int DesignedWidth, int LabelBottom, int ImageBottom,
                                     TscIconType Icon, int ButtonCount);

// The text Ctrl+C puts on the clipboard: the caption, the message and the
// button captions (as given, separated by three blanks) between lines of
// 27 hyphens, lines ending in CR LF, the last line without one.
std::string MessageDialogClipboardText(const std::string& Caption, const std::string& Text,
                                       const std::vector<std::string>& ButtonCaptions);

class TscDialog : public TComponent {
 public:
  explicit TscDialog(TComponent* AOwner);
  ~TscDialog() override;

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& Value) { caption_ = Value; }
  TPosition Position() const { return position_; }
  void SetPosition(TPosition Value) { position_ = Value; }
  TscUIStyle UIStyle() const { return uiStyle_; }
  // Recolours the two fonts for the look.
  void SetUIStyle(TscUIStyle Value);
  TscFileTheme* FileTheme() const { return fileTheme_; }
  void SetFileTheme(TscFileTheme* Value);
  TFont* Font() { return &font_; }
  const TFont& GetFont() const { return font_; }
  void SetFont(const TFont& Value) { font_.Assign(Value); }
  TFont* CaptionFont() { return &captionFont_; }
  const TFont& GetCaptionFont() const { return captionFont_; }
  void SetCaptionFont(const TFont& Value) { captionFont_.Assign(Value); }
  int ButtonCursor() const { return buttonCursor_; }
  void SetButtonCursor(int Value) { buttonCursor_ = static_cast<std::int16_t>(Value); }

  // Shows the dialog modally; the modal result it closed with.
  virtual TModalResult Execute() = 0;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Gives the dialog form its position and its skinned form the caption,
  // the look and the title font.
  void DressForm(TForm* Form, TscForm* SkinForm) const;

 private:
  std::string caption_ = "scDialog";
  TPosition position_ = poScreenCenter;
  TscUIStyle uiStyle_ = DeepBlue;
  TscFileTheme* fileTheme_ = nullptr;
  TFont font_;
  TFont captionFont_;
  std::int16_t buttonCursor_ = -21;  // crHandPoint
};

class TscMessageDialog : public TscDialog {
 public:
  explicit TscMessageDialog(TComponent* AOwner);

  int ButtonCount() const { return buttonCount_; }
  // 1 to 3.
  void SetButtonCount(int Value);
  const std::string& Button1Caption() const { return captions_[0]; }
  void SetButton1Caption(const std::string& Value) { captions_[0] = Value; }
  const std::string& Button2Caption() const { return captions_[1]; }
  void SetButton2Caption(const std::string& Value) { captions_[1] = Value; }
  const std::string& Button3Caption() const { return captions_[2]; }
  void SetButton3Caption(const std::string& Value) { captions_[2] = Value; }
  TModalResult Button1ModalResult() const { return results_[0]; }
  void SetButton1ModalResult(TModalResult Value) { results_[0] = Value; }
  TModalResult Button2ModalResult() const { return results_[1]; }
  void SetButton2ModalResult(TModalResult Value) { results_[1] = Value; }
  TModalResult Button3ModalResult() const { return results_[2]; }
  void SetButton3ModalResult(TModalResult Value) { results_[2] = Value; }
  TscIconType IconType() const { return iconType_; }
  void SetIconType(TscIconType Value) { iconType_ = Value; }
  const std::string& Text() const { return text_; }
  void SetText(const std::string& Value) { text_ = Value; }
  // The button (1 to ButtonCount) that Enter presses and that has the focus
  // when the dialog opens, for a question whose OK answer gives something
  // up; 0 (the start value): the buttons' modal results decide, the OK
  // button being the default and button 1 having the focus. Not stored with
  // the form.
  int DefaultButton() const { return defaultButton_; }
  void SetDefaultButton(int Value) { defaultButton_ = Value; }

  TModalResult Execute() override;
  // Called with the dialog form once it is built, before it is shown (for
  // tests and pictures).
  std::function<void(TForm* Form)> OnFormBuilt;

 private:
  int buttonCount_ = 1;
  std::string captions_[3] = {"OK", "Cancel", "Cancel"};
  TModalResult results_[3] = {mrOk, mrCancel, mrCancel};
  TscIconType iconType_ = scNone;
  std::string text_ = "Hello world!";
  int defaultButton_ = 0;
};

class TscInputDialog : public TscDialog {
 public:
  explicit TscInputDialog(TComponent* AOwner);

  char PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(char Value) { passwordChar_ = Value; }
  const std::string& PromptText() const { return promptText_; }
  void SetPromptText(const std::string& Value) { promptText_ = Value; }
  // After an OK: what the user typed; otherwise as it was.
  const std::string& ValueText() const { return valueText_; }
  void SetValueText(const std::string& Value) { valueText_ = Value; }
  const std::string& ButtonOKCaption() const { return okCaption_; }
  void SetButtonOKCaption(const std::string& Value) { okCaption_ = Value; }
  const std::string& ButtonCancelCaption() const { return cancelCaption_; }
  void SetButtonCancelCaption(const std::string& Value) { cancelCaption_ = Value; }

  TModalResult Execute() override;
  std::function<void(TForm* Form)> OnFormBuilt;

 private:
  char passwordChar_ = 0;
  std::string promptText_ = "Prompt text:";
  std::string valueText_;
  std::string okCaption_ = "OK";
  std::string cancelCaption_ = "Cancel";
};

// The message dialog's form: the skinned form `scForm1`, the text `lbl` and the
// icon `Image1`; Ctrl+C copies the dialog.
class TfrmMsg : public TForm {
 public:
  explicit TfrmMsg(TComponent* AOwner);
  TscForm* scForm1 = nullptr;
  TLabel* lbl = nullptr;
  TImage* Image1 = nullptr;

 private:
  void FormKeyDown(std::uint16_t& Key, TShiftState Shift);
};

// The input dialog's form: the skinned form `scForm1`, the prompt `lbl_prompt`,
// the field `edt_value` and the buttons `btn1` (OK) and `btn2` (cancel).
class TfrmInput : public TForm {
 public:
  explicit TfrmInput(TComponent* AOwner);
  TscForm* scForm1 = nullptr;
  TLabel* lbl_prompt = nullptr;
  TscEdit* edt_value = nullptr;
  TscButton* btn1 = nullptr;
  TscButton* btn2 = nullptr;

 private:
  void FormShow();
};
