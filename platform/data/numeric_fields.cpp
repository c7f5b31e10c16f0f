/*
 * Converts between the native buffers of number and boolean fields and the strings, numbers and
 * variants callers use. Reads go through GetValue, which fetches the raw bytes with GetData and
 * reports null by returning false, so the getters can substitute 0 or empty text. Integer writes
 * meet in SetInt64, where the range is checked and the value narrowed to the field's width; float
 * and boolean writes end in SetAsFloat and SetAsBoolean. The smallint, auto-increment and large
 * integer classes reuse the integer code and differ mainly in limits and DataSize.
 */
#include "platform/data/numeric_fields.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/data/data_set.h"
#include "platform/data/db_error.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/text.h"

// --- TIntegerField ---------------------------------------------------------------------

TIntegerField::TIntegerField(TComponent* AOwner)
    : TIntegerField(AOwner, ftInteger, std::numeric_limits<int32_t>::min(),
                    std::numeric_limits<int32_t>::max()) {}

TIntegerField::TIntegerField(TComponent* AOwner, TFieldType DataType, int64_t MinValue,
                             int64_t MaxValue)
    : TNumericField(AOwner), minValue_(MinValue), maxValue_(MaxValue) {
  SetDataType(DataType);
}

bool TIntegerField::IsValidChar(char InputChar) const {
  return (InputChar >= '0' && InputChar <= '9') || InputChar == '+' || InputChar == '-';
}

// Value is left untouched for null, so callers must test the result before using it. The buffer
// fits the widest field, and the virtual DataSize decides how many of its bytes count.
bool TIntegerField::GetValue(int64_t& Value) const {
  char buffer[8] = {};
  if (!GetData(buffer)) return false;
  switch (DataSize()) {
    case 2: {
      int16_t v;
      std::memcpy(&v, buffer, sizeof v);
      // Widening from the signed type keeps the sign: two bytes of FF read as -1, not 65535.
      Value = v;
      break;
    }
    case 4: {
      int32_t v;
      std::memcpy(&v, buffer, sizeof v);
      Value = v;
      break;
    }
    default:
      std::memcpy(&Value, buffer, sizeof Value);
      break;
  }
  return true;
}

void TIntegerField::SetInt64(int64_t Value) {
  // The check must come before the narrowing below: 40000 in a smallint field raises here, whereas
  // the cast would store -25536.
  if (Value < minValue_ || Value > maxValue_)
    DatabaseErrorFmt(SFieldRangeError,
                     {IntToStr(Value), DisplayName(), IntToStr(minValue_), IntToStr(maxValue_)});
  char buffer[8] = {};
  switch (DataSize()) {
    case 2: {
      auto v = static_cast<int16_t>(Value);
      std::memcpy(buffer, &v, sizeof v);
      break;
    }
    case 4: {
      auto v = static_cast<int32_t>(Value);
      std::memcpy(buffer, &v, sizeof v);
      break;
    }
    default:
      std::memcpy(buffer, &Value, sizeof Value);
      break;
  }
  SetData(buffer);
}

std::string TIntegerField::GetAsString() const {
  int64_t value;
  return GetValue(value) ? IntToStr(value) : std::string();
}

int32_t TIntegerField::GetAsInteger() const {
  int64_t value;
  return GetValue(value) ? static_cast<int32_t>(value) : 0;
}

double TIntegerField::GetAsFloat() const {
  int64_t value;
  return GetValue(value) ? static_cast<double>(value) : 0.0;
}

Variant TIntegerField::GetAsVariant() const { return Variant(GetAsInteger()); }

void TIntegerField::SetAsString(const std::string& Value) {
  // Empty text stores null rather than 0, the reverse of GetAsString, which gives empty text for
  // null.
  if (Value.empty())
    Clear();
  else
    SetInt64(StrToInt64(Value));
}

void TIntegerField::SetAsInteger(int32_t Value) { SetInt64(Value); }

void TIntegerField::SetAsFloat(double Value) {
  // In the default rounding mode ties go to the even number: 2.5 becomes 2 and 3.5 becomes 4.
  double rounded = std::nearbyint(Value);
  // This limit lies just under 2^63 (about 9.22e18), so the cast to int64_t below is defined. The
  // test is written negated so that NaN, for which both comparisons are false, raises too. The
  // field's own, often narrower, range is checked afterwards in SetInt64.
  if (!(rounded >= -9.2e18 && rounded <= 9.2e18))
    DatabaseErrorFmt(SFieldRangeError,
                     {FloatToStr(Value), DisplayName(), IntToStr(minValue_), IntToStr(maxValue_)});
  SetInt64(static_cast<int64_t>(rounded));
}

void TIntegerField::SetVarValue(const Variant& Value) { SetInt64(Value.AsInt64()); }

TSmallintField::TSmallintField(TComponent* AOwner)
    : TIntegerField(AOwner, ftSmallint, -32768, 32767) {}

TAutoIncField::TAutoIncField(TComponent* AOwner)
    : TIntegerField(AOwner, ftAutoInc, std::numeric_limits<int32_t>::min(),
                    std::numeric_limits<int32_t>::max()) {}

TLargeintField::TLargeintField(TComponent* AOwner)
    : TIntegerField(AOwner, ftLargeint, std::numeric_limits<int64_t>::min(),
                    std::numeric_limits<int64_t>::max()) {}

int64_t TLargeintField::AsLargeInt() const {
  int64_t value;
  return GetValue(value) ? value : 0;
}

// For example 4294967301, which is 2^32 + 5, gives 5; AsLargeInt and the variant form keep the
// whole value.
int32_t TLargeintField::GetAsInteger() const { return static_cast<int32_t>(AsLargeInt()); }

Variant TLargeintField::GetAsVariant() const {
  return Variant(static_cast<long long>(AsLargeInt()));
}

// --- TFloatField ------------------------------------------------------------------------

TFloatField::TFloatField(TComponent* AOwner) : TFloatField(AOwner, ftFloat) {}

TFloatField::TFloatField(TComponent* AOwner, TFieldType DataType) : TNumericField(AOwner) {
  SetDataType(DataType);
}

bool TFloatField::IsValidChar(char InputChar) const {
  return (InputChar >= '0' && InputChar <= '9') || InputChar == '+' || InputChar == '-' ||
         InputChar == 'E' || InputChar == 'e' || InputChar == FormatSettings.DecimalSeparator;
}

void TFloatField::SetPrecision(int Value) {
  // Out-of-range requests are pulled to the nearest limit instead of raising: 0 becomes 2 and 20
  // becomes 15.
  if (Value < 2) Value = 2;
  if (Value > 15) Value = 15;
  precision_ = Value;
}

bool TFloatField::GetValue(double& Value) const { return GetData(&Value); }

std::string TFloatField::GetAsString() const {
  double value;
  return GetValue(value) ? FloatToStr(value) : std::string();
}

int32_t TFloatField::GetAsInteger() const {
  double value = GetAsFloat();
  double rounded = std::nearbyint(value);
  // The rounded value is tested, not the original: 2147483647.4 rounds to 2147483647 and passes,
  // while 2147483647.6 rounds to 2147483648 and raises. NaN fails the negated test as well, so the
  // cast below stays within int32_t.
  if (!(rounded >= std::numeric_limits<int32_t>::min() &&
        rounded <= std::numeric_limits<int32_t>::max()))
    DatabaseErrorFmt(SFieldRangeError, {FloatToStr(value), DisplayName(),
                                        IntToStr(std::numeric_limits<int32_t>::min()),
                                        IntToStr(std::numeric_limits<int32_t>::max())});
  return static_cast<int32_t>(rounded);
}

double TFloatField::GetAsFloat() const {
  double value;
  return GetValue(value) ? value : 0.0;
}

Variant TFloatField::GetAsVariant() const { return Variant(GetAsFloat()); }

void TFloatField::SetAsString(const std::string& Value) {
  if (Value.empty()) {
    Clear();
    return;
  }
  // A dataset that keeps the column's number whole takes its digits as
  // typed, not the double nearest to them.
  if (TDataSet* dataSet = DataSet(); dataSet && dataSet->SetFieldText(this, Value)) return;
  // Reached when the field has no dataset or SetFieldText returned false; the text is then parsed
  // and stored as a double.
  SetAsFloat(static_cast<double>(StrToFloat(Value)));
}

void TFloatField::SetAsFloat(double Value) { SetData(&Value); }

void TFloatField::SetVarValue(const Variant& Value) {
  // A text is a number as typed (see SetAsString).
  if (Value.VarType() == varString || Value.VarType() == varOleStr)
    SetAsString(Value.AsString());
  else
    SetAsFloat(Value.AsDouble());
}

void TFloatField::GetText(std::string& Text, bool) const {
  double value;
  // Only this text form follows precision_; GetAsString converts with FloatToStr and ignores it.
  Text = GetValue(value) ? FloatToStrF(value, ffGeneral, precision_, 0) : std::string();
}

TCurrencyField::TCurrencyField(TComponent* AOwner) : TFloatField(AOwner, ftCurrency) {}

Variant TCurrencyField::GetAsVariant() const { return Variant::FromCurrency(GetAsFloat()); }

// Both forms use the currency decimals from the format settings. The one for display adds the
// currency format, while the one for editing is a plain fixed-point number.
void TCurrencyField::GetText(std::string& Text, bool DisplayText) const {
  double value;
  if (!GetValue(value))
    Text.clear();
  else if (DisplayText)
    Text = FloatToStrF(value, ffCurrency, 15, FormatSettings.CurrencyDecimals);
  else
    Text = FloatToStrF(value, ffFixed, 15, FormatSettings.CurrencyDecimals);
}

// --- TBooleanField ----------------------------------------------------------------------

TBooleanField::TBooleanField(TComponent* AOwner) : TField(AOwner) { SetDataType(ftBoolean); }

bool TBooleanField::GetValue(bool& Value) const {
  int16_t raw = 0;
  if (!GetData(&raw)) return false;
  Value = raw != 0;
  return true;
}

bool TBooleanField::GetAsBoolean() const {
  bool value;
  // The order of the operands matters: for null, value is never set and must not be read.
  return GetValue(value) && value;
}

std::string TBooleanField::GetAsString() const {
  bool value;
  if (!GetValue(value)) return std::string();
  return value ? "True" : "False";
}

Variant TBooleanField::GetAsVariant() const { return Variant(GetAsBoolean()); }

void TBooleanField::SetAsBoolean(bool Value) {
  int16_t raw = Value ? -1 : 0;
  SetData(&raw);
}

void TBooleanField::SetAsString(const std::string& Value) {
  if (Value.empty()) {
    Clear();
    return;
  }
  int length = static_cast<int>(Value.size());
  // Cutting each word to the length of the input makes any prefix match: "t" is compared with "T",
  // "fal" with "Fal". Longer input such as "Truex" is compared with the whole word and raises.
  // Empty text has to be handled earlier, since it would match the empty prefix of "False".
  if (AnsiSameText(Value, Copy("False", 1, length)))
    SetAsBoolean(false);
  else if (AnsiSameText(Value, Copy("True", 1, length)))
    SetAsBoolean(true);
  else
    DatabaseErrorFmt(SNotABoolean, {Value, DisplayName()});
}

void TBooleanField::SetVarValue(const Variant& Value) { SetAsBoolean(Value.AsBoolean()); }
