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

namespace {

// Translates a text between the system and the OEM code page in place, a
// zero-terminated piece at a time (the dataset's translation stops at a
// zero byte; the text may hold several).
void TranslatePieces(TDataSet* DataSet, std::string& Text, bool ToOem) {
  for (size_t start = 0; start < Text.size();) {
    // std::string keeps a terminator after its last byte.
    DataSet->Translate(Text.data() + start, Text.data() + start, ToOem);
    const size_t end = Text.find('\0', start);
    start = end == std::string::npos ? Text.size() : end + 1;
  }
}

}  // namespace

bool TStringField::GetValue(std::string& Value) const {
  // Straight from the dataset's record when it can show it: the whole
  // text, zero bytes included, as long as the record keeps it (an engine
  // may keep a text longer than its column's width).
  std::string_view text;
  const int view = GetTextView(text);
  if (view >= 0) {
    if (view == 0) return false;
    Value.assign(text);
    if (transliterate_ && DataSet()->TranslatesText()) TranslatePieces(DataSet(), Value, false);
    return true;
  }
  std::vector<char> buffer(DataSize() + 1, '\0');
  if (!GetData(buffer.data())) return false;
  if (transliterate_) DataSet()->Translate(buffer.data(), buffer.data(), false);
  Value.assign(buffer.data(), strnlen(buffer.data(), Size()));
  return true;
}

std::string TStringField::GetAsString() const {
  // The record's text made into the result at once when nothing is
  // translated; otherwise as GetValue reads it.
  std::string_view text;
  const int view = GetTextView(text);
  if (view == 0) return std::string();
  if (view > 0 && !(transliterate_ && DataSet()->TranslatesText())) return std::string(text);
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
  // The whole text where the dataset keeps its length: the dataset decides
  // what a text longer than the field's size does. Elsewhere it is cut to
  // the size.
  if (TDataSet* dataSet = DataSet()) {
    std::string text = Value;
    if (transliterate_) TranslatePieces(dataSet, text, true);
    if (dataSet->SetFieldText(this, text)) return;
  }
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
