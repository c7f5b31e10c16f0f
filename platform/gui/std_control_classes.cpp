#include "platform/gui/std_control_classes.h"

#include "platform/gui/custom_edit.h"
#include "platform/gui/property_helpers.h"

namespace {

// A one-character property written as the character itself ("" for none).
template <class C>
TPropertyInfo CharProperty(const std::string& name, char (C::*getter)() const,
                           void (C::*setter)(char)) {
  return ValueProperty(
      name, pkString, "Char",
      [getter](const TObject* o) {
        char c = (static_cast<const C*>(o)->*getter)();
        return c ? std::string(1, c) : std::string();
      },
      [setter](TObject* o, const std::string& t) {
        if (t.size() > 1) throw EConvertError("Invalid property value");
        (static_cast<C*>(o)->*setter)(t.empty() ? '\0' : t[0]);
      },
      std::string());
}

const std::vector<std::string> kBorderStyles = {"bsNone", "bsSingle"};

void RegisterEdits() {
  TClassRegistrar<TWinControl>("TWinControl", "TControl")
      .Prop("BorderWidth", &TWinControl::BorderWidth, &TWinControl::SetBorderWidth, 0);
  TClassRegistrar<TCustomEdit> edit("TCustomEdit", "TWinControl");
  edit.Prop("Text", &TCustomEdit::GetText, &TCustomEdit::SetText, "")
      .Prop("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength, 0)
      .Enum("CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase,
            {"ecNormal", "ecUpperCase", "ecLowerCase"}, std::optional{ecNormal}, "TEditCharCase")
      .Prop("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly, false)
      .Prop("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect, true)
      .Prop("AutoSize", &TCustomEdit::AutoSize, &TCustomEdit::SetAutoSize, true)
      .Prop("HideSelection", &TCustomEdit::HideSelection, &TCustomEdit::SetHideSelection, true)
      .Enum("BorderStyle", &TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle, kBorderStyles,
            std::optional{bsSingle}, "TBorderStyle");
  edit.Info().AddProperty(CharProperty<TCustomEdit>("PasswordChar", &TCustomEdit::PasswordChar,
                                                    &TCustomEdit::SetPasswordChar));
  TClassRegistrar<TEdit>("TEdit", "TCustomEdit");
}

}  // namespace

void RegisterStdControlClasses() { RegisterEdits(); }
