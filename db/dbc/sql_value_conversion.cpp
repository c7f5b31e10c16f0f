// The conversions of column values for the getters of other types.

#include "db/dbc/sql_value_conversion.h"

#include "db/dbc/dbc_utils.h"
#include "db/dbc/sql_exception.h"
#include "platform/rtl/format.h"

namespace {

// A value that does not fit the getter it is read with.
constexpr char SValueOutOfRange[] = "Value %s of column %d is out of range for %s";

}  // namespace

void RaiseValueOutOfRange(const TDbConversionContext& context, std::string_view value,
                          TDbSQLType to) {
  throw EDbSQLException(
      Format(SValueOutOfRange, std::string(value), context.Column, GetSqlTypeName(to)));
}

int64_t TextToInteger(std::string_view text, int64_t minimum, int64_t maximum,
                      const TDbConversionContext& context, TDbSQLType to) {
  size_t i = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  // An empty text or a lone sign has no digits and reads 0.
  if (i == text.size()) return 0;
  // "12.5" or " 12" stops here and reads 0, so only a text of pure digits can reach the range
  // error.
  for (; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return 0;
  int64_t value = 0;
  // With a byte's range of -128..127, "200" raises here instead of wrapping when the caller
  // narrows the result.
  if (DecimalTextToInteger(text, minimum, maximum, value) != ifFits)
    RaiseValueOutOfRange(context, text, to);
  return value;
}

double TextToDouble(std::string_view text) {
  double value = 0;
  if (TryReadPlainDecimal(text, value)) return value;
  if (IsDecimalNumberText(text) && DecimalTextToFloat(text, value)) return value;
  return static_cast<double>(SqlTextToFloatDef(text, 0));
}

// Leaves out the plain reading that TextToDouble tries first: it fills a double, so "0.1" would
// lose precision before being widened.
long double TextToExtended(std::string_view text) {
  long double value = 0;
  if (IsDecimalNumberText(text) && DecimalTextToFloat(text, value)) return value;
  return SqlTextToFloatDef(text, 0);
}

std::string FloatColumnText(double value, bool single, int32_t scale) {
  if (scale >= 1 && scale <= 30) return FixedFloatText(value, scale);
  // A float 0.1 widened to double is about 0.100000001490116; narrowing it back first gives the
  // text "0.1".
  return single ? ShortestFloatText(static_cast<float>(value)) : ShortestFloatText(value);
}

bool IsTrueText(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // The whole text must match, so "1" and " true" are false.
  return upper == "T" || upper == "Y" || upper == "TRUE" || upper == "YES";
}
