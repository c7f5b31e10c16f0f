/*
 * Gives the platform's edits a flat frame and adds number and spin rules on top. Each edit lets
 * the platform handle a message first and then paints its frame in a colour taken from the look or
 * the skin file; a theme change runs through SetUIStyle, which recomputes that colour. The number
 * edit filters keys, reads each changed text into value_ and formats it on leaving. The spin edit
 * keeps its number only in the text, so its buttons and arrow keys parse, step, clamp and write it
 * back.
 */
#include "ui/skin/skin_edit.h"

#include <algorithm>

#include "platform/gui/messages.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"
#include "ui/skin/control_helpers.h"
#include "ui/skin/file_theme.h"
#include "ui/skin/look_values.h"
#include "ui/skin/skin_button.h"
#include "ui/skin/skin_control_classes.h"

namespace {

constexpr int kLookBorder = 25;  // built-in colour item of control borders
constexpr int kSkinBorder = 22;  // "SKIN2_CONTROLBORDERCOLOR"

bool ContainsNoCase(const std::string& Text, const std::string& Part) {
  return UpperCase(Text).find(UpperCase(Part)) != std::string::npos;
}

// The flat frame, after the platform painted the window or its frame.
bool IsBorderMessage(UINT Msg) {
  return Msg == WM_PAINT || Msg == WM_ERASEBKGND || Msg == WM_NCPAINT;
}

}  // namespace

bool NumberEditAcceptsKey(char Key, const std::string& Mask, const std::string& Text, int Caret,
                          char DecimalSeparator) {
  if (Key >= '0' && Key <= '9') return true;
  // The mask marks decimals with "." whatever the locale, while key and text use the locale's
  // separator. With mask "0.00" and separator ",", a typed "," is taken in "12" and refused in
  // "1,2".
  if (Key == DecimalSeparator)
    return ContainsNoCase(Mask, ".") && !ContainsNoCase(Text, std::string(1, DecimalSeparator));
  if (Key == 8) return true;
  if (Key == '-') return ContainsNoCase(Mask, "-") && Caret == 0 && !ContainsNoCase(Text, "-");
  return false;
}

bool NumberEditTextValue(const std::string& Text, char DecimalSeparator, char ThousandSeparator,
                         double& Value) {
  // Blanks are never part of a number: a mask such as "# ##0.00" puts
  // plain blanks between the thousands whatever the separator setting is.
  std::string digits;
  // With "." between thousands and "," for decimals, "1.234,50" becomes "1234,50" and is read as
  // 1234.5.
  for (char c : Text)
    if (c != ThousandSeparator && c != ' ' && c != '\xA0') digits += c;
  // A copy is changed, so the program-wide settings keep their separators.
  TFormatSettings settings = FormatSettings;
  settings.DecimalSeparator = DecimalSeparator;
  settings.ThousandSeparator = ThousandSeparator;
  return TryStrToFloat(digits, Value, settings);
}

// Equal limits mean no limit, which is also the state of a new spin edit (0 and 0). Limits given
// the wrong way round are put in order first, because std::clamp is undefined when the lower bound
// exceeds the upper: Value 12 with Min 10 and Max 0 gives 10.
int SpinEditClamp(int Value, int Min, int Max) {
  if (Min == Max) return Value;
  return std::clamp(Value, std::min(Min, Max), std::max(Min, Max));
}

// --- TscEdit --------------------------------------------------------------------

TscEdit::TscEdit(TComponent* AOwner) : TCustomEdit(AOwner) {
  RegisterSkinControlClasses();
  // csOpaque says that the control fills its whole area, so the parent need not paint behind it.
  SetControlStyle(ControlStyle() + TControlStyle{csOpaque});
  SetBorderStyle(bsNone);
  SetBorderWidth(2);
  uiStyle_ = GetFormUIStyle(AOwner);
  // Worked out here directly: during construction a virtual call would not reach a derived
  // UIStyleChanged, which is why TscSpinEdit hands the look to its buttons itself.
  borderColor_ = LookColor(fileTheme_, uiStyle_, kLookBorder, kSkinBorder);
}

TscEdit::~TscEdit() {
  // The theme is not owned. Without this it would keep a pointer to a destroyed control and notify
  // it later.
  if (fileTheme_) fileTheme_->RemoveFreeNotification(this);
}

// Replaces a colour given by SetBorderColor, so a custom border colour has to be set after the
// look. The hook runs once the new style and colour are in place.
void TscEdit::SetUIStyle(TscUIStyle Value) {
  uiStyle_ = Value;
  borderColor_ = LookColor(fileTheme_, uiStyle_, kLookBorder, kSkinBorder);
  UIStyleChanged();
  Invalidate();
}

// Moves the free notification from the old theme to the new one, then applies the unchanged style
// again so that the border colour comes from the new source. Null is allowed and leaves the
// built-in colours.
void TscEdit::SetFileTheme(TscFileTheme* Value) {
  if (fileTheme_) fileTheme_->RemoveFreeNotification(this);
  fileTheme_ = Value;
  if (fileTheme_) fileTheme_->FreeNotification(this);
  SetUIStyle(uiStyle_);
}

void TscEdit::SetBorderColor(TColor Value) {
  borderColor_ = Value;
  Invalidate();
}

void TscEdit::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomEdit::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == fileTheme_) {
    // Cleared before the look is set, since SetUIStyle would otherwise ask a theme that is being
    // destroyed for a colour.
    fileTheme_ = nullptr;
    SetUIStyle(DeepBlue);
  }
}

void TscEdit::WndProc(TMessage& Message) {
  // The platform paints first, or it would cover the frame. The handle is tested afterwards
  // because drawing needs a window.
  TCustomEdit::WndProc(Message);
  if (IsBorderMessage(Message.Msg) && HandleAllocated())
    DrawControlBorder(this, borderColor_, Color(), true);
}

// --- TscMaskEdit ----------------------------------------------------------------

TscMaskEdit::TscMaskEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {
  // The mask edit has another platform base class and so carries its own copy of TscEdit's look
  // handling; a change to one belongs in the other too. It has no UIStyleChanged hook.
  RegisterSkinControlClasses();
  SetControlStyle(ControlStyle() + TControlStyle{csOpaque});
  SetBorderStyle(bsNone);
  SetBorderWidth(2);
  uiStyle_ = GetFormUIStyle(AOwner);
  borderColor_ = LookColor(fileTheme_, uiStyle_, kLookBorder, kSkinBorder);
}

TscMaskEdit::~TscMaskEdit() {
  if (fileTheme_) fileTheme_->RemoveFreeNotification(this);
}

void TscMaskEdit::SetUIStyle(TscUIStyle Value) {
  uiStyle_ = Value;
  borderColor_ = LookColor(fileTheme_, uiStyle_, kLookBorder, kSkinBorder);
  Invalidate();
}

void TscMaskEdit::SetFileTheme(TscFileTheme* Value) {
  if (fileTheme_) fileTheme_->RemoveFreeNotification(this);
  fileTheme_ = Value;
  if (fileTheme_) fileTheme_->FreeNotification(this);
  SetUIStyle(uiStyle_);
}

void TscMaskEdit::SetBorderColor(TColor Value) {
  borderColor_ = Value;
  Invalidate();
}

void TscMaskEdit::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomMaskEdit::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == fileTheme_) {
    // As in TscEdit, the pointer goes first so that the colour lookup no longer sees the theme.
    fileTheme_ = nullptr;
    SetUIStyle(DeepBlue);
  }
}

void TscMaskEdit::WndProc(TMessage& Message) {
  TCustomMaskEdit::WndProc(Message);
  if (IsBorderMessage(Message.Msg) && HandleAllocated())
    DrawControlBorder(this, borderColor_, Color(), true);
}

// --- TscNumberEdit --------------------------------------------------------------

TscNumberEdit::TscNumberEdit(TComponent* AOwner) : TscEdit(AOwner) { SetValue(0); }

void TscNumberEdit::CreateParams(TCreateParams& Params) {
  TscEdit::CreateParams(Params);
  Params.Style |= ES_RIGHT;
}

void TscNumberEdit::SetValue(double Value) {
  // Stored before the text is set. Where the new text runs Change, value_ is read back from it, so
  // 1.239 shown as "1.24" would then be kept as 1.24.
  value_ = Value;
  SetText(FormatFloat(mask_, Value));
}

void TscNumberEdit::KeyPress(char& Key) {
  TscEdit::KeyPress(Key);
  // The inherited handler may already have swallowed the key by setting it to 0.
  if (Key == 0) return;
  if (!NumberEditAcceptsKey(Key, mask_, GetText(), SelStart(), FormatSettings.DecimalSeparator)) {
    // A zero key drops the character; Abort then raises the platform's silent exception, which
    // ends the handling of this key without an error message.
    Key = 0;
    MessageBeep(0);
    Abort();
  }
}

void TscNumberEdit::Change() {
  const std::string text = GetText();
  // An empty field and a lone "-" are steps on the way to a number, so they are let through and
  // value_ keeps its former number until the field is left.
  if (!restoring_ && !text.empty() && text != "-") {
    double v = 0;
    if (NumberEditTextValue(text, FormatSettings.DecimalSeparator, FormatSettings.ThousandSeparator,
                            v)) {
      value_ = v;
    } else {
      // The former value comes back, and the error goes to whoever
      // reports the platform's errors.
      restoring_ = true;
      // Setting the text can run Change again; restoring_ keeps that nested call from parsing. It
      // is reset on both paths, since a flag left on would stop later input from being read.
      try {
        SetText(FormatFloat(mask_, value_));
      } catch (...) {
        restoring_ = false;
        throw;
      }
      restoring_ = false;
      std::string message = "'";
      message.append(text).append("' is not a valid floating point value");
      // Leaves before the inherited Change below, which is therefore not run for the refused text.
      throw EConvertError(message);
    }
  }
  TscEdit::Change();
}

// With 2 signs, "12.50" gets a selection from position 3, the "50", so typing replaces the
// decimals. A shorter text is selected whole, and 0 or less turns this off.
void TscNumberEdit::SelectSigns() {
  if (autoSelectSigns_ <= 0 || !AutoSelect()) return;
  const int length = static_cast<int>(GetText().size());
  const int n = std::min(autoSelectSigns_, length);
  SetSelStart(length - n);
  SetSelLength(n);
}

void TscNumberEdit::WndProc(TMessage& Message) {
  TscEdit::WndProc(Message);
  switch (Message.Msg) {
    // Leaving the field brings the text into the mask's form: with "0.00", "3.5" becomes "3.50",
    // and an empty text or a lone "-" becomes "0.00". A text that cannot be read gives way to the
    // last stored value.
    case WM_KILLFOCUS: {
      const std::string text = GetText();
      const bool blank = text.empty() || text == "-";
      double v = 0;
      if (blank)
        SetValue(0);
      else if (NumberEditTextValue(text, FormatSettings.DecimalSeparator,
                                   FormatSettings.ThousandSeparator, v))
        SetValue(v);
      else
        SetValue(value_);
      break;
    }
    case WM_SETFOCUS:
    case WM_LBUTTONUP:
      // Runs after the inherited handling, which on focus or a click places the caret itself and
      // would undo the selection.
      SelectSigns();
      break;
    default:
      break;
  }
}

// --- TscSpinButtons --------------------------------------------------------------

TscSpinButtons::TscSpinButtons(TComponent* AOwner) : TWinControl(AOwner) {
  // Replaces the inherited style set instead of adding to it, unlike the edits above.
  SetControlStyle(TControlStyle{csFramed, csOpaque});
  up_ = new TscArrowButton(this);
  down_ = new TscArrowButton(this);
  for (TscArrowButton* b : {up_, down_}) {
    b->SetParent(this);
    b->SetTabStop(false);
    b->SetMouseContinuouslyDownInterval(400);
  }
  up_->SetArrow(scUp);
  down_->SetArrow(scDown);
  // The event is looked up at the time of the click, so it can be assigned after construction, as
  // TscSpinEdit does. The same handler serves a button held down.
  up_->OnClick = [this](TObject*) {
    if (OnUpClick) OnUpClick(this);
  };
  up_->OnMouseContinuouslyDown = up_->OnClick;
  down_->OnClick = [this](TObject*) {
    if (OnDownClick) OnDownClick(this);
  };
  down_->OnMouseContinuouslyDown = down_->OnClick;
  SetBounds(0, 0, 20, 25);
}

// The upper button speaks for both, because the setters give the two the same look and theme.
TscUIStyle TscSpinButtons::UIStyle() const { return up_ ? up_->UIStyle() : DeepBlue; }

void TscSpinButtons::SetUIStyle(TscUIStyle Value) {
  up_->SetUIStyle(Value);
  down_->SetUIStyle(Value);
}

TscFileTheme* TscSpinButtons::FileTheme() const { return up_ ? up_->FileTheme() : nullptr; }

void TscSpinButtons::SetFileTheme(TscFileTheme* Value) {
  up_->SetFileTheme(Value);
  down_->SetFileTheme(Value);
}

void TscSpinButtons::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TWinControl::SetBounds(ALeft, ATop, std::max(AWidth, 15), AHeight);
  // While the control is being loaded the layout waits; Loaded then calls SetBounds again with the
  // final size.
  if (!ComponentState().Contains(csLoading)) PlaceButtons();
}

void TscSpinButtons::Loaded() {
  TWinControl::Loaded();
  SetBounds(Left(), Top(), Width(), Height());
}

void TscSpinButtons::PlaceButtons() {
  if (!up_ || !down_) return;
  const int w = Width(), h = Height();
  // The buttons share one row, so their borders meet in a single line. At height 25 the upper one
  // takes rows 0 to 12 and the lower one starts at row 12 and is 13 high, ending at 25.
  const int upHeight = h / 2 + 1;
  up_->SetBounds(0, 0, w, upHeight);
  down_->SetBounds(0, upHeight - 1, w, h - upHeight + 1);
}

void TscSpinButtons::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  if (Key == VK_UP) up_->Click();
  if (Key == VK_DOWN) down_->Click();
  TWinControl::KeyDown(Key, Shift);
}

// --- TscSpinEdit ------------------------------------------------------------------

TscSpinEdit::TscSpinEdit(TComponent* AOwner) : TscEdit(AOwner) {
  buttons_ = new TscSpinButtons(this);
  buttons_->SetBounds(0, 0, 15, 20);
  buttons_->SetParent(this);
  // The lambdas call virtual methods, so a descendant's UpClick and DownClick are used.
  buttons_->OnUpClick = [this](TObject*) { UpClick(); };
  buttons_->OnDownClick = [this](TObject*) { DownClick(); };
  buttons_->SetUIStyle(UIStyle());
  SetText("0");
}

int TscSpinEdit::Value() const {
  int v = 0;
  return TryStrToInt(GetText(), v) ? v : minValue_;
}

// This is where the limits are applied: with 0..10, 12 is written as "10". Setting MinValue or
// MaxValue does not touch a text already shown.
void TscSpinEdit::SetValue(int Value) {
  SetText(IntToStr(SpinEditClamp(Value, minValue_, maxValue_)));
}

bool TscSpinEdit::IsValidChar(char Key) const {
  // Compared as unsigned, since a char above 127 may be negative and would pass as a control
  // character.
  const auto k = static_cast<unsigned char>(Key);
  // Control characters pass, apart from Enter (13).
  bool valid = Key == '-' || (Key >= '0' && Key <= '9') || (k < 32 && Key != 13);
  // With typing off, digits, "-" and backspace are refused as well, while other control
  // characters, such as Ctrl+C (3), still pass.
  if (!editorEnabled_ && valid && (k >= 32 || Key == 8)) valid = false;
  return valid;
}

// Counts from the number in the text, or from MinValue when there is none. With limits 0..10 and
// an increment of 3, 9 steps to 12 and is stored as 10.
void TscSpinEdit::UpClick() {
  if (ReadOnly())
    MessageBeep(0);
  else
    SetValue(Value() + increment_);
}

void TscSpinEdit::DownClick() {
  if (ReadOnly())
    MessageBeep(0);
  else
    SetValue(Value() - increment_);
}

void TscSpinEdit::UIStyleChanged() {
  if (!buttons_) return;
  // The theme is handed on even when null, so the buttons let go of a removed theme together with
  // the edit.
  buttons_->SetFileTheme(FileTheme());
  buttons_->SetUIStyle(UIStyle());
}

void TscSpinEdit::CreateWnd() {
  TscEdit::CreateWnd();
  SetEditRect();
  PlaceButtons();
}

void TscSpinEdit::SetEditRect() {
  if (!HandleAllocated() || !buttons_) return;
  const TRect client = ClientRect();
  TRect r{0, 0, client.Width() - buttons_->Width() - 2, client.Height() + 1};
  Perform(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
}

void TscSpinEdit::PlaceButtons() {
  if (!buttons_) return;
  // The 4 is the two-pixel border on both sides. At width 100 with 15-pixel buttons they start at
  // 81 and end at 96, the edge of the client area.
  buttons_->SetBounds(Width() - buttons_->Width() - 4, 0, buttons_->Width(),
                      std::max(Height() - 4, 0));
}

void TscSpinEdit::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  // Arrow keys step even when typing is off. The key is not cleared, so the inherited handler gets
  // it too.
  if (Key == VK_UP) UpClick();
  if (Key == VK_DOWN) DownClick();
  TscEdit::KeyDown(Key, Shift);
}

void TscSpinEdit::KeyPress(char& Key) {
  if (!IsValidChar(Key)) {
    Key = 0;
    MessageBeep(0);
  }
  // A refused key does not reach the inherited handler.
  if (Key != 0) TscEdit::KeyPress(Key);
}

void TscSpinEdit::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_CUT:
    case WM_PASTE:
      // Cutting and pasting change the text without passing KeyPress, so they are dropped here,
      // before the platform sees them.
      if (!editorEnabled_ || ReadOnly()) return;
      break;
    default:
      break;
  }
  TscEdit::WndProc(Message);
  switch (Message.Msg) {
    case WM_SIZE:
      SetEditRect();
      PlaceButtons();
      break;
    case WM_SETFOCUS:
      // The high bit tells that the left button is down. Focus then came with a click, which
      // places the caret, so the text is not selected.
      if (AutoSelect() && !(GetKeyState(VK_LBUTTON) & 0x8000)) SelectAll();
      break;
    case WM_KILLFOCUS: {
      const int v = Value();
      // Written only when clamping changes the number, so with 0..10 a typed "007" stays as it is
      // and "12" becomes "10".
      if (SpinEditClamp(v, minValue_, maxValue_) != v) SetValue(v);
      break;
    }
    default:
      break;
  }
}
