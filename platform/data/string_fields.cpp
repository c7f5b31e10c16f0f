#include "platform/data/string_fields.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/data/data_set.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"

// --- TStringField -------------------------------------------------------------------

TStringField::TStringField(TComponent* AOwner) : TField(AOwner) {
  SetDataType(ftString);
  SetSize(20);
}

bool TStringField::GetValue(std::string& Value) const {
  // Straight from the dataset's record when it can show it.
  if (!transliterate_) {
    std::string_view text;
    const int view = GetTextView(text);
    if (view >= 0) {
      if (view == 0) return false;
      Value.assign(text.data(), strnlen(text.data(), std::min<size_t>(text.size(), Size())));
      return true;
    }
  }
  std::vector<char> buffer(DataSize() + 1, '\0');
  if (!GetData(buffer.data())) return false;
  if (transliterate_) DataSet()->Translate(buffer.data(), buffer.data(), false);
  Value.assign(buffer.data(), strnlen(buffer.data(), Size()));
  return true;
}

std::string TStringField::GetAsString() const {
  std::string value;
  GetValue(value);
  return value;
}

int32_t TStringField::GetAsInteger() const { return StrToInt(GetAsString()); }

double TStringField::GetAsFloat() const { return static_cast<double>(StrToFloat(GetAsString())); }

TDateTime TStringField::GetAsDateTime() const { return Variant(GetAsString()).AsDateTime(); }

bool TStringField::GetAsBoolean() const {
  std::string value = GetAsString();
  return !value.empty() && std::strchr("TtYy", value[0]) != nullptr;
}

Variant TStringField::GetAsVariant() const { return Variant(GetAsString()); }

void TStringField::SetAsString(const std::string& Value) {
  std::vector<char> buffer(DataSize(), '\0');
  std::memcpy(buffer.data(), Value.data(), std::min<size_t>(Value.size(), Size()));
  if (transliterate_) DataSet()->Translate(buffer.data(), buffer.data(), true);
  SetData(buffer.data());
}

void TStringField::SetAsInteger(int32_t Value) { SetAsString(IntToStr(Value)); }
void TStringField::SetAsFloat(double Value) { SetAsString(FloatToStr(Value)); }
void TStringField::SetAsDateTime(TDateTime Value) { SetAsString(DateTimeToStr(Value)); }
void TStringField::SetAsBoolean(bool Value) { SetAsString(Value ? "True" : "False"); }
void TStringField::SetVarValue(const Variant& Value) { SetAsString(Value.AsString()); }

// --- TWideStringField ---------------------------------------------------------------

TWideStringField::TWideStringField(TComponent* AOwner) : TField(AOwner) {
  SetDataType(ftWideString);
  SetSize(20);
}

bool TWideStringField::GetValue(std::u16string& Value) const {
  std::u16string value;
  if (!GetData(&value)) return false;
  Value = std::move(value);
  return true;
}

std::u16string TWideStringField::AsWideString() const {
  std::u16string value;
  GetValue(value);
  return value;
}

void TWideStringField::SetAsWideString(const std::u16string& Value) { SetData(&Value); }

std::string TWideStringField::GetAsString() const { return Utf16ToCp1250(AsWideString()); }

void TWideStringField::SetAsString(const std::string& Value) {
  SetAsWideString(Cp1250ToUtf16(Value));
}

Variant TWideStringField::GetAsVariant() const { return Variant(AsWideString()); }

void TWideStringField::SetVarValue(const Variant& Value) { SetAsWideString(Value.AsWideString()); }

void TWideStringField::CopyData(const void* Source, void* Dest) const {
  *static_cast<std::u16string*>(Dest) = *static_cast<const std::u16string*>(Source);
}
