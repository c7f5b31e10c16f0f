#include "platform/data/string_fields.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/data/data_set.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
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

// Reads an ISO date "yyyy-mm-dd", with a time "hh:nn:ss" and a fraction
// of a second (rounded to the millisecond) when `withTime`, as a TDateTime;
// false for any other text (a date before Christ, an endless date).
bool ReadIsoMoment(const std::string& text, bool withTime, TDateTime& value) {
  auto number = [&](size_t at, size_t length, int& out) {
    if (at + length > text.size()) return false;
    out = 0;
    for (size_t i = at; i < at + length; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      out = out * 10 + (text[i] - '0');
    }
    return true;
  };
  int year = 0, month = 0, day = 0;
  if (text.size() < 10 || text[4] != '-' || text[7] != '-' || !number(0, 4, year) ||
      !number(5, 2, month) || !number(8, 2, day) || !TryEncodeDate(year, month, day, value))
    return false;
  if (text.size() == 10) return true;
  int hour = 0, minute = 0, second = 0;
  if (!withTime || text.size() < 19 || text[10] != ' ' || text[13] != ':' || text[16] != ':' ||
      !number(11, 2, hour) || !number(14, 2, minute) || !number(17, 2, second))
    return false;
  double fraction = 0;
  if (text.size() > 19) {
    if (text[19] != '.' || text.size() == 20 || text.size() > 29) return false;
    int digits = 0;
    if (!number(20, text.size() - 20, digits)) return false;
    fraction = digits / std::pow(10.0, static_cast<double>(text.size() - 20));
  }
  int msec = static_cast<int>(std::lround(fraction * 1000));
  // (A fraction that rounds up to a whole second stays in its second.)
  if (msec > 999) msec = 999;
  TDateTime time = 0;
  if (!TryEncodeTime(hour, minute, second, msec, time)) return false;
  value = ComposeDateTime(value, time);
  return true;
}

}  // namespace

TFieldType TStringField::TextsMoment() const {
  const TDataSet* dataSet = DataSet();
  return dataSet ? dataSet->FieldTextsMoment(this) : ftUnknown;
}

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

TDateTime TStringField::GetAsDateTime() const {
  const TFieldType moment = TextsMoment();
  if (moment == ftUnknown) return Variant(GetAsString()).AsDateTime();
  // The server's text of a date-time, read by its fixed form; one no
  // TDateTime holds is refused, never read as another date.
  std::string text;
  if (!GetValue(text)) return 0;
  TDateTime value = 0;
  if (!ReadIsoMoment(text, moment == ftDateTime, value))
    throw EConvertError(Format("'%s' is not a valid date", text));
  return value;
}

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
void TStringField::SetAsDateTime(TDateTime Value) {
  const TFieldType moment = TextsMoment();
  if (moment == ftUnknown) {
    SetAsString(DateTimeToStr(Value));
    return;
  }
  // The ISO form, which the server reads as this very date whatever its
  // settings; a value outside years 1..9999 is refused.
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
  DecodeDateTime(Value, year, month, day, hour, minute, second, msec);
  if (!std::isfinite(Value) || year < 1)
    throw EConvertError(Format("'%s' is not a valid date", FloatToStr(Value)));
  char text[40];
  if (moment == ftDate)
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  else
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", year, month, day, hour,
                  minute, second, msec);
  SetAsString(text);
}
void TStringField::SetAsBoolean(bool Value) { SetAsString(Value ? "True" : "False"); }
void TStringField::SetVarValue(const Variant& Value) {
  if (Value.VarType() == varDate && TextsMoment() != ftUnknown)
    SetAsDateTime(Value.AsDateTime());
  else
    SetAsString(Value.AsString());
}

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
