// The published properties of the skinned edits, combo box, list box and
// memo and of the message and input dialogs, registered with the other
// skinned controls.

#include "platform/gui/property_helpers.h"
#include "ui/skin/file_theme.h"
#include "ui/skin/skin_combo_box.h"
#include "ui/skin/skin_control_classes.h"
#include "ui/skin/skin_dialogs.h"
#include "ui/skin/skin_edit.h"
#include "ui/skin/skin_list_box.h"
#include "ui/skin/skin_memo.h"
#include "ui/skin/skin_scroll_bar.h"

namespace {

// The names go by position and must follow the order of TAlignment's values.
const std::vector<std::string> kAlignments = {"taLeftJustify", "taRightJustify", "taCenter"};

// Works for any class that has these four accessors, related or not; a class without them does not
// compile. No default is given for the style.
template <class C>
void EditLook(TClassRegistrar<C>& r) {
  r.Enum("UIStyle", &C::UIStyle, &C::SetUIStyle, UIStyleNames(), std::optional<TscUIStyle>(),
         "TscUIStyle")
      .Component("FileTheme", &C::FileTheme, &C::SetFileTheme, "TscFileTheme");
}

template <class C>
void Colour(TClassRegistrar<C>& r, const std::string& name, TColor (C::*get)() const,
            void (C::*set)(TColor)) {
  // The member pointers are captured by value because the lambdas outlive this call. The casts are
  // unchecked, so the property may only be used on objects of class C.
  r.Info().AddProperty(ColorProperty(
      name, [get](const TObject* o) { return (static_cast<const C*>(o)->*get)(); },
      [set](TObject* o, TColor c) { (static_cast<C*>(o)->*set)(c); }, std::nullopt));
}

template <class C>
void DialogBase(TClassRegistrar<C>& r) {
  // The dialogs share the accessor names of the edits, so the same helper serves them. The
  // position names below must keep the order of TPosition's values.
  EditLook(r);
  r.Prop("Caption", &C::Caption, &C::SetCaption)
      .Enum("Position", &C::Position, &C::SetPosition,
            {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter",
             "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"},
            std::optional<TPosition>(), "TPosition")
      .Prop("ButtonCursor", &C::ButtonCursor, &C::SetButtonCursor);
}

}  // namespace

// Each registrar names its class and its parent class, and a descendant lists only what it adds. A
// parent that belongs to this function is registered before its descendants, so keep that order
// when adding a class.
void RegisterSkinEditClasses() {
  TClassRegistrar<TscEdit> edit("TscEdit", "TCustomEdit");
  EditLook(edit);
  // Listed after the look on purpose of order: SetUIStyle and SetFileTheme recompute the border
  // colour, so a colour applied before them would be lost.
  Colour(edit, "BorderColor", &TscEdit::BorderColor, &TscEdit::SetBorderColor);
  TClassRegistrar<TscMaskEdit> mask("TscMaskEdit", "TCustomMaskEdit");
  EditLook(mask);
  Colour(mask, "BorderColor", &TscMaskEdit::BorderColor, &TscMaskEdit::SetBorderColor);
  // Look and border colour come from TscEdit's entry. Mask stands before Value because SetMask
  // does not format the text again; applied in this order, the value is shown with its own mask.
  TClassRegistrar<TscNumberEdit>("TscNumberEdit", "TscEdit")
      .Prop("Mask", &TscNumberEdit::Mask, &TscNumberEdit::SetMask)
      .Prop("Value", &TscNumberEdit::Value, &TscNumberEdit::SetValue)
      .Prop("AutoSelectSigns", &TscNumberEdit::AutoSelectSigns, &TscNumberEdit::SetAutoSelectSigns);
  // Value stands before the limits. Applied in this order to a new control, it meets the limits 0
  // and 0, which mean no limit, and is stored unchanged. The default true of EditorEnabled matches
  // the field's initial value.
  TClassRegistrar<TscSpinEdit>("TscSpinEdit", "TscEdit")
      .Prop("Value", &TscSpinEdit::Value, &TscSpinEdit::SetValue)
      .Prop("MinValue", &TscSpinEdit::MinValue, &TscSpinEdit::SetMinValue)
      .Prop("MaxValue", &TscSpinEdit::MaxValue, &TscSpinEdit::SetMaxValue)
      .Prop("Increment", &TscSpinEdit::Increment, &TscSpinEdit::SetIncrement)
      .Prop("EditorEnabled", &TscSpinEdit::EditorEnabled, &TscSpinEdit::SetEditorEnabled, true);
  TClassRegistrar<TscSpinButtons> spin("TscSpinButtons", "TWinControl");
  // The button pair descends from TWinControl, so it inherits no look properties from TscEdit's
  // entry and needs its own.
  EditLook(spin);

  TClassRegistrar<TscCustomComboBox> combo("TscCustomComboBox", "TCustomComboBox");
  EditLook(combo);
  Colour(combo, "BorderColor", &TscCustomComboBox::BorderColor, &TscCustomComboBox::SetBorderColor);
  Colour(combo, "ArrowColor", &TscCustomComboBox::ArrowColor, &TscCustomComboBox::SetArrowColor);
  Colour(combo, "ButtonColor", &TscCustomComboBox::ButtonColor, &TscCustomComboBox::SetButtonColor);
  // Adds nothing of its own: the look and the three colours are registered on the custom class.
  TClassRegistrar<TscComboBox>("TscComboBox", "TscCustomComboBox");

  TClassRegistrar<TscListBox> list("TscListBox", "TCustomListBox");
  EditLook(list);
  Colour(list, "BorderColor", &TscListBox::BorderColor, &TscListBox::SetBorderColor);
  Colour(list, "SelectedColor", &TscListBox::SelectedColor, &TscListBox::SetSelectedColor);
  Colour(list, "SelectedTextColor", &TscListBox::SelectedTextColor,
         &TscListBox::SetSelectedTextColor);
  Colour(list, "DisabledTextColor", &TscListBox::DisabledTextColor,
         &TscListBox::SetDisabledTextColor);
  // Unlike the enumerations without a default, Alignment names one, taLeftJustify. The scroll bar
  // is a reference to another component, with its expected class given by name.
  list.Enum("Alignment", &TscListBox::Alignment, &TscListBox::SetAlignment, kAlignments,
            std::optional{taLeftJustify}, "TAlignment")
      .Prop("ShowFocusRect", &TscListBox::ShowFocusRect, &TscListBox::SetShowFocusRect, true)
      .Component("VScrollBar", &TscListBox::VScrollBar, &TscListBox::SetVScrollBar, "TscScrollBar");

  TClassRegistrar<TscMemo> memo("TscMemo", "TCustomMemo");
  EditLook(memo);
  Colour(memo, "BorderColor", &TscMemo::BorderColor, &TscMemo::SetBorderColor);
  // The memo refers to a bar for each direction, where the list box has only the vertical one.
  memo.Component("VScrollBar", &TscMemo::VScrollBar, &TscMemo::SetVScrollBar, "TscScrollBar")
      .Component("HScrollBar", &TscMemo::HScrollBar, &TscMemo::SetHScrollBar, "TscScrollBar");

  TClassRegistrar<TscDialog> dialog("TscDialog", "TComponent");
  DialogBase(dialog);
  TClassRegistrar<TscMessageDialog> message("TscMessageDialog", "TscDialog");
  // The three buttons are separate properties, each with a caption and a modal result. The icon
  // names must keep the order of TscIconType's values. This source includes the dialogs' header,
  // so the skinned form's header must stay out of it, as both declare scHelp.
  message.Prop("ButtonCount", &TscMessageDialog::ButtonCount, &TscMessageDialog::SetButtonCount)
      .Prop("Button1Caption", &TscMessageDialog::Button1Caption,
            &TscMessageDialog::SetButton1Caption)
      .Prop("Button2Caption", &TscMessageDialog::Button2Caption,
            &TscMessageDialog::SetButton2Caption)
      .Prop("Button3Caption", &TscMessageDialog::Button3Caption,
            &TscMessageDialog::SetButton3Caption)
      .Prop("Button1ModalResult", &TscMessageDialog::Button1ModalResult,
            &TscMessageDialog::SetButton1ModalResult)
      .Prop("Button2ModalResult", &TscMessageDialog::Button2ModalResult,
            &TscMessageDialog::SetButton2ModalResult)
      .Prop("Button3ModalResult", &TscMessageDialog::Button3ModalResult,
            &TscMessageDialog::SetButton3ModalResult)
      .Enum("IconType", &TscMessageDialog::IconType, &TscMessageDialog::SetIconType,
            {"scNone", "scWarning", "scStop", "scInformation", "scHelp"},
            std::optional<TscIconType>(), "TscIconType")
      .Prop("Text", &TscMessageDialog::Text, &TscMessageDialog::SetText);
  TClassRegistrar<TscInputDialog> input("TscInputDialog", "TscDialog");
  // The input dialog takes caption, look, position and button cursor from TscDialog's entry and
  // adds its texts here.
  input.Prop("PromptText", &TscInputDialog::PromptText, &TscInputDialog::SetPromptText)
      .Prop("ValueText", &TscInputDialog::ValueText, &TscInputDialog::SetValueText)
      .Prop("ButtonOKCaption", &TscInputDialog::ButtonOKCaption,
            &TscInputDialog::SetButtonOKCaption)
      .Prop("ButtonCancelCaption", &TscInputDialog::ButtonCancelCaption,
            &TscInputDialog::SetButtonCancelCaption);
  // One character, written as itself ("" for plain entry).
  input.Info().AddProperty(ValueProperty(
      "PasswordChar", pkString, "Char",
      [](const TObject* o) {
        const char c = static_cast<const TscInputDialog*>(o)->PasswordChar();
        // A zero character means plain entry and is written as an empty string, not as a string
        // holding a zero; '*' is written as "*".
        return c ? std::string(1, c) : std::string();
      },
      [](TObject* o, const std::string& t) {
        // Refused before the dialog is changed. The size counts bytes, so "**" fails, and so does
        // a character stored in more than one byte.
        if (t.size() > 1) throw EConvertError("Invalid property value");
        // Mirrors the reading side: an empty text turns back into the zero character.
        static_cast<TscInputDialog*>(o)->SetPasswordChar(t.empty() ? '\0' : t[0]);
      },
      std::string()));
}
