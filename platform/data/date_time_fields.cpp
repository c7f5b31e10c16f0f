#include "platform/data/date_time_fields.h"

#include "platform/rtl/format_settings.h"

TDateTimeField::TDateTimeField(TComponent* AOwner) : TDateTimeField(AOwner, ftDateTime) {}

TDateTimeField::TDateTimeField(TComponent* AOwner, TFieldType DataType) : TField(AOwner) {
  SetDataType(DataType);
}

bool TDateTimeField::GetValue(TDateTime& Value) const { return GetData(&Value, false); }

TDateTime TDateTimeField::GetAsDateTime() const {
  TDateTime value;
  return GetValue(value) ? value : 0.0;
}

Variant TDateTimeField::GetAsVariant() const { return Variant::FromDateTime(GetAsDateTime()); }

std::string TDateTimeField::GetAsString() const {
  std::string text;
  GetText(text, false);
  return text;
}

std::string TDateTimeField::DefaultFormat() const { return "c"; }

void TDateTimeField::GetText(std::string& Text, bool DisplayText) const {
  TDateTime value;
  if (!GetValue(value)) {
    Text.clear();
    return;
  }
  std::string format = DisplayText && !displayFormat_.empty() ? displayFormat_ : DefaultFormat();
  Text = FormatDateTime(format, value);
}

void TDateTimeField::SetAsDateTime(TDateTime Value) { SetData(&Value, false); }

void TDateTimeField::SetAsString(const std::string& Value) {
  if (Value.empty())
    Clear();
  else
    SetAsDateTime(Variant(Value).AsDateTime());
}

void TDateTimeField::SetVarValue(const Variant& Value) { SetAsDateTime(Value.AsDateTime()); }

TDateField::TDateField(TComponent* AOwner) : TDateTimeField(AOwner, ftDate) {}

std::string TDateField::DefaultFormat() const { return FormatSettings.ShortDateFormat; }

TTimeField::TTimeField(TComponent* AOwner) : TDateTimeField(AOwner, ftTime) {}

std::string TTimeField::DefaultFormat() const { return FormatSettings.LongTimeFormat; }
