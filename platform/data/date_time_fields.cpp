/*
 * Converts date, time and date-time fields between TDateTime values, variants and text. Reads go
 * through GetValue and most writes through SetAsDateTime, both asking for the dataset's
 * conversion, so the text and variant methods work on TDateTime rather than native bytes. The time
 * field differs for values outside one day: its GetText writes them as a length in hours, and its
 * SetAsString parses such text into signed milliseconds and stores them in native form directly.
 */
#include "platform/data/date_time_fields.h"

#include <cmath>
#include <cstdio>

#include "platform/rtl/format_settings.h"

namespace {

// Reads "[-]h+:mm:ss[.f+]" (at most three digits of the fraction) as a
// signed count of milliseconds; false for any other text.
bool ReadDurationText(const std::string& text, double& msecs) {
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++i;
  // Consumes up to "most" digits from position i and fails when fewer than "least" were there. The
  // cap of six hour digits also keeps the later multiplications far from overflow.
  auto digits = [&](size_t least, size_t most, long long& value) {
    const size_t from = i;
    value = 0;
    while (i < text.size() && i - from < most && text[i] >= '0' && text[i] <= '9')
      value = value * 10 + (text[i++] - '0');
    return i - from >= least;
  };
  long long hours = 0, minutes = 0, seconds = 0, fraction = 0;
  if (!digits(1, 6, hours) || i >= text.size() || text[i++] != ':' || !digits(2, 2, minutes) ||
      i >= text.size() || text[i++] != ':' || !digits(2, 2, seconds) || minutes > 59 ||
      seconds > 59)
    return false;
  if (i < text.size()) {
    if (text[i++] != '.') return false;
    const size_t from = i;
    if (!digits(1, 3, fraction) || i != text.size()) return false;
    // Scales a short fraction to milliseconds: ".5" reads as 5, then becomes 50 and 500.
    for (size_t n = i - from; n < 3; ++n) fraction *= 10;
  }
  // "100:30:00" gives 6030 minutes, 361800 seconds and so 361800000 milliseconds. The sign is
  // applied last, so it covers every part.
  const double length =
      static_cast<double>(((hours * 60 + minutes) * 60 + seconds) * 1000 + fraction);
  msecs = negative ? -length : length;
  return true;
}

}  // namespace

double TimeFieldMSecs(TDateTime Value) {
  // 1.5 days stays a length of 129600000 milliseconds, while 40.25 is past the limit and keeps
  // only its 06:00 part, 21600000.
  if (std::fabs(Value) < kTimeFieldDays) return std::round(Value * MSecsPerDay);
  return DateTimeToTimeStamp(Value).Time;
}

TDateTime TimeFieldValue(double MSecs) { return MSecs / MSecsPerDay; }

TDateTimeField::TDateTimeField(TComponent* AOwner) : TDateTimeField(AOwner, ftDateTime) {}

TDateTimeField::TDateTimeField(TComponent* AOwner, TFieldType DataType) : TField(AOwner) {
  SetDataType(DataType);
}

bool TDateTimeField::GetValue(TDateTime& Value) const { return GetData(&Value, false); }

TDateTime TDateTimeField::GetAsDateTime() const {
  // GetValue fills this only for a non-null field, so it must not be used when the call returns
  // false.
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

void TTimeField::GetText(std::string& Text, bool DisplayText) const {
  TDateTime value;
  // Null also goes to the base, which clears the text. Exactly 1 is already a duration and shows
  // as "24:00:00".
  if (!GetValue(value) || (value >= 0 && value < 1)) {
    TDateTimeField::GetText(Text, DisplayText);
    return;
  }
  // A duration: no format of a time of day shows its whole hours.
  const auto msecs = static_cast<long long>(std::llround(std::fabs(value) * MSecsPerDay));
  char text[48];
  // The sign is written separately because msecs is absolute: -1.5 days gives 129600000 and shows
  // as "-36:00:00".
  std::snprintf(text, sizeof text, "%s%02lld:%02lld:%02lld", value < 0 ? "-" : "",
                msecs / 3600000, msecs / 60000 % 60, msecs / 1000 % 60);
  Text = text;
  if (msecs % 1000 != 0) {
    std::snprintf(text, sizeof text, ".%03lld", msecs % 1000);
    Text += text;
  }
}

void TTimeField::SetAsString(const std::string& Value) {
  // A duration's text sets the duration; a time of day's text (any form
  // the text of a date-time takes) reads as before.
  double msecs = 0;
  // "08:30:00" parses too, but its 30600000 milliseconds lie within one day, so it goes on to the
  // base. Lengths of 840 hours or more either way also go there.
  if (ReadDurationText(Value, msecs) && std::fabs(msecs) < kTimeFieldDays * MSecsPerDay &&
      (msecs < 0 || msecs >= MSecsPerDay)) {
    // The value is already in native form, so it is written without conversion.
    SetData(&msecs, true);
    return;
  }
  TDateTimeField::SetAsString(Value);
}

void TTimeField::SetVarValue(const Variant& Value) {
  const TVarType type = Value.VarType();
  // Text must go through SetAsString, or a duration such as "100:30:00" would skip the duration
  // parser.
  if (type == varString || type == varOleStr)
    SetAsString(Value.AsString());
  else
    TDateTimeField::SetVarValue(Value);
}
