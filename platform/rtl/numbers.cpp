#include "platform/rtl/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/format_settings.h"

namespace {

constexpr int kMaxDigits = 18;

// A finite value as decimal digits: value = 0.d1d2d3... * 10^exponent.
// `digits` holds no leading zeros; it is empty for zero.
struct Decimal {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

// The value's 18 significant digits, correctly rounded from its binary form.
Decimal ToDecimal(long double v) {
  Decimal d;
  d.negative = std::signbit(v);
  if (v == 0) return d;
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific,
                               kMaxDigits - 1);
  const std::string_view text(buf, r.ptr - buf);  // "d.ddddde+XX"
  const size_t e = text.find('e');
  d.digits = std::string(1, text[0]) + std::string(text.substr(2, e - 2));
  int exp10 = 0;
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+'), text.data() + text.size(), exp10);
  d.exponent = exp10 + 1;
  while (d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// Keeps `count` significant digits, rounding half away from zero; a carry
// out of the first digit raises the exponent. count <= 0 keeps nothing
// (rounding "0.5" at digit 0 up to one unit). The sign of a value that
// rounds to zero is dropped.
void RoundDigits(Decimal& d, int count) {
  if (count >= static_cast<int>(d.digits.size())) return;
  bool up = count >= 0 && d.digits[count] >= '5';
  if (count <= 0) {
    d.digits.clear();
    if (up) {
      d.digits = "1";
      d.exponent += 1;
    }
  } else {
    d.digits.resize(count);
    for (int i = count - 1; up && i >= 0; --i) {
      if (d.digits[i] == '9') {
        d.digits[i] = '0';
      } else {
        ++d.digits[i];
        up = false;
      }
    }
    if (up) {
      d.digits.insert(d.digits.begin(), '1');
      d.digits.pop_back();
      d.exponent += 1;
    }
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) d.negative = false;
}

// Rounds to `decimals` places after the decimal point (at most 18 digits).
void RoundDecimals(Decimal& d, int decimals) {
  if (d.digits.empty()) return;
  RoundDigits(d, std::min(d.exponent + decimals, kMaxDigits));
}

// "E" plus the exponent with at least `minDigits` digits; "+" only when
// `plusSign`.
std::string ExponentText(int exponent, int minDigits, bool plusSign) {
  std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
  if (static_cast<int>(digits.size()) < minDigits) digits.insert(0, minDigits - digits.size(), '0');
  return std::string("E") + (exponent < 0 ? "-" : plusSign ? "+" : "") + digits;
}

// The digits around a decimal point: the integer part ("0" when empty) and
// exactly `decimals` decimals (or, when decimals < 0, as many as there are).
void SplitFixed(const Decimal& d, int decimals, std::string& integer, std::string& fraction) {
  const int n = static_cast<int>(d.digits.size());
  integer.clear();
  fraction.clear();
  for (int i = 0; i < d.exponent; ++i) integer += i < n ? d.digits[i] : '0';
  if (integer.empty()) integer = "0";
  const int available = n - d.exponent;  // decimals the digits reach
  const int count = decimals < 0 ? std::max(available, 0) : decimals;
  for (int i = 0; i < count; ++i) {
    const int at = d.exponent + i;  // index of this decimal in digits
    fraction += at >= 0 && at < n ? d.digits[at] : '0';
  }
}

std::string WithThousands(const std::string& integer, char separator) {
  std::string out;
  const int n = static_cast<int>(integer.size());
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += separator;
    out += integer[i];
  }
  return out;
}

std::string NonFinite(long double v) {
  if (std::isnan(v)) return "NAN";
  return v < 0 ? "-INF" : "INF";
}

// General format: scientific when the exponent lies beyond the precision or
// the value is below 1e-5.
std::string General(long double v, int precision, int expDigits, char decimalSeparator) {
  Decimal d = ToDecimal(v);
  RoundDigits(d, precision);
  if (d.digits.empty()) return "0";
  std::string out = d.negative ? "-" : "";
  if (d.exponent > precision || d.exponent < -4) {
    out += d.digits[0];
    if (d.digits.size() > 1) out += decimalSeparator + d.digits.substr(1);
    return out + ExponentText(d.exponent - 1, expDigits, false);
  }
  std::string integer, fraction;
  SplitFixed(d, -1, integer, fraction);
  out += integer;
  if (!fraction.empty()) out += decimalSeparator + fraction;
  return out;
}

std::string Exponent(long double v, int precision, int expDigits, char decimalSeparator) {
  Decimal d = ToDecimal(v);
  RoundDigits(d, precision);
  std::string digits = d.digits.empty() ? "0" : d.digits;
  digits.resize(precision, '0');
  std::string out = d.negative ? "-" : "";
  out += digits[0];
  if (precision > 1) out += decimalSeparator + digits.substr(1);
  return out + ExponentText(d.digits.empty() ? 0 : d.exponent - 1, expDigits, true);
}

// The fixed forms (ffFixed, ffNumber) of |v|; `negative` tells whether the
// rounded value is below zero.
std::string FixedMagnitude(long double v, int precision, int decimals, bool thousands,
                           const TFormatSettings& settings, bool& negative) {
  Decimal d = ToDecimal(v);
  RoundDigits(d, precision);
  RoundDecimals(d, decimals);
  negative = d.negative;
  std::string integer, fraction;
  SplitFixed(d, decimals, integer, fraction);
  std::string out = thousands ? WithThousands(integer, settings.ThousandSeparator) : integer;
  if (decimals > 0) out += settings.DecimalSeparator + fraction;
  return out;
}

std::string Currency(const std::string& amount, bool negative, const TFormatSettings& settings) {
  static constexpr const char* kPositive[] = {"$1", "1$", "$ 1", "1 $"};
  static constexpr const char* kNegative[] = {"($1)", "-$1",  "$-1",   "$1-",  "(1$)", "-1$",
                                              "1-$",  "1$-",  "-1 $",  "-$ 1", "1 $-", "$ 1-",
                                              "$ -1", "1- $", "($ 1)", "(1 $)"};
  const std::string_view pattern = negative ? kNegative[std::clamp(settings.NegCurrFormat, 0, 15)]
                                            : kPositive[std::clamp(settings.CurrencyFormat, 0, 3)];
  std::string out;
  for (char c : pattern) {
    if (c == '$') {
      out += settings.CurrencyString;
    } else if (c == '1') {
      out += amount;
    } else {
      out += c;
    }
  }
  return out;
}

// Checks the text against the float grammar and copies it with "." as the
// decimal separator; false when it is no number.
bool NormalizeFloatText(std::string_view s, char decimalSeparator, std::string& out) {
  size_t i = 0, n = s.size();
  while (i < n && s[i] == ' ') ++i;
  while (n > i && s[n - 1] == ' ') --n;
  out.clear();
  if (i < n && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') out += '-';
    ++i;
  }
  bool digits = false, point = false;
  for (; i < n; ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      digits = true;
      out += c;
    } else if (c == decimalSeparator && !point) {
      point = true;
      out += '.';
    } else {
      break;
    }
  }
  if (!digits) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    out += 'e';
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) out += s[i++];
    bool expDigits = false;
    for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i) {
      expDigits = true;
      out += s[i];
    }
    if (!expDigits) return false;
  }
  return i == n;
}

}  // namespace

std::string FloatToStr(long double v) { return FloatToStr(v, FormatSettings); }

std::string FloatToStr(long double v, const TFormatSettings& settings) {
  return FloatToStrF(v, ffGeneral, 15, 0, settings);
}

std::string FloatToStrF(long double v, TFloatFormat format, int precision, int digits) {
  return FloatToStrF(v, format, precision, digits, FormatSettings);
}

std::string FloatToStrF(long double v, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& settings) {
  if (!std::isfinite(v)) return NonFinite(v);
  precision = std::clamp(precision, 1, kMaxDigits);
  digits = std::clamp(digits, 0, kMaxDigits);
  switch (format) {
    case ffGeneral:
      return General(v, precision, digits, settings.DecimalSeparator);
    case ffExponent:
      return Exponent(v, precision, digits, settings.DecimalSeparator);
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
      if (std::fabs(v) >= std::pow(10.0L, precision)) {
        return General(v, precision, 0, settings.DecimalSeparator);
      }
      bool negative;
      const std::string amount =
          FixedMagnitude(v, precision, digits, format != ffFixed, settings, negative);
      if (format == ffCurrency) return Currency(amount, negative, settings);
      return negative ? "-" + amount : amount;
    }
  }
  return std::string();
}

namespace {

// Parses straight into the target type, so a double is rounded once from the
// decimal text.
template <typename Float>
bool ParseFloat(std::string_view s, const TFormatSettings& settings, Float& value) {
  std::string text;
  if (!NormalizeFloatText(s, settings.DecimalSeparator, text)) return false;
  Float v;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) {
    // Out of range: underflow gives 0 (as the platform does), overflow fails.
    if (r.ec != std::errc::result_out_of_range) return false;
    const size_t e = text.find('e');
    if (e == std::string::npos || text[e + 1] != '-') return false;
    v = 0;
  }
  value = v;
  return true;
}

}  // namespace

bool TryStrToFloat(std::string_view s, long double& value, const TFormatSettings& settings) {
  return ParseFloat(s, settings, value);
}

bool TryStrToFloat(std::string_view s, long double& value) {
  return TryStrToFloat(s, value, FormatSettings);
}

bool TryStrToFloat(std::string_view s, double& value, const TFormatSettings& settings) {
  return ParseFloat(s, settings, value);
}

bool TryStrToFloat(std::string_view s, double& value) {
  return TryStrToFloat(s, value, FormatSettings);
}

long double StrToFloat(std::string_view s, const TFormatSettings& settings) {
  long double v;
  if (!TryStrToFloat(s, v, settings)) {
    throw EConvertError(Format("'%s' is not a valid floating point value", s));
  }
  return v;
}

long double StrToFloat(std::string_view s) { return StrToFloat(s, FormatSettings); }

long double StrToFloatDef(std::string_view s, long double def, const TFormatSettings& settings) {
  long double v;
  return TryStrToFloat(s, v, settings) ? v : def;
}

long double StrToFloatDef(std::string_view s, long double def) {
  return StrToFloatDef(s, def, FormatSettings);
}

// --- FormatFloat ------------------------------------------------------------

namespace {

// One section of a picture, analysed.
struct Picture {
  std::string prefix, suffix;  // literal text before and after the placeholders
  int integerZeros = 0;        // "0" placeholders before the decimal point
  int integerPlaces = 0;       // "0" and "#" before the decimal point
  int minDecimals = 0;         // decimals up to the last "0" after the point
  int maxDecimals = 0;         // "0" and "#" after the point
  bool thousands = false;
  bool scientific = false;
  bool exponentPlus = false;
  int exponentDigits = 0;
};

// Splits a picture into its sections at ";" outside quotes.
std::vector<std::string_view> Sections(std::string_view format) {
  std::vector<std::string_view> out;
  size_t start = 0;
  char quote = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      out.push_back(format.substr(start, i - start));
      start = i + 1;
    }
  }
  out.push_back(format.substr(start));
  return out;
}

Picture Analyse(std::string_view section) {
  Picture p;
  bool inNumber = false, afterNumber = false, point = false;
  for (size_t i = 0; i < section.size(); ++i) {
    const char c = section[i];
    std::string& literal = inNumber || afterNumber ? p.suffix : p.prefix;
    if (c == '"' || c == '\'') {
      const size_t end = section.find(c, i + 1);
      const size_t stop = end == std::string_view::npos ? section.size() : end;
      if (!(inNumber && !afterNumber)) literal.append(section.substr(i + 1, stop - i - 1));
      i = stop;
    } else if ((c == '0' || c == '#') && !afterNumber) {
      inNumber = true;
      if (point) {
        ++p.maxDecimals;
        if (c == '0') p.minDecimals = p.maxDecimals;
      } else {
        ++p.integerPlaces;
        if (c == '0') ++p.integerZeros;
      }
    } else if (c == '.' && !afterNumber && !point) {
      point = true;
      inNumber = true;
    } else if (c == ',' && !afterNumber) {
      p.thousands = true;
    } else if ((c == 'E' || c == 'e') && inNumber && !afterNumber && i + 1 < section.size() &&
               (section[i + 1] == '+' || section[i + 1] == '-')) {
      p.scientific = true;
      p.exponentPlus = section[i + 1] == '+';
      i += 2;
      while (i < section.size() && section[i] == '0') ++p.exponentDigits, ++i;
      --i;
      afterNumber = true;
    } else {
      if (inNumber) afterNumber = true;
      literal += c;
    }
  }
  return p;
}

std::string Render(long double v, const Picture& p, bool withSign,
                   const TFormatSettings& settings) {
  std::string number;
  bool negative = false;
  if (p.scientific) {
    Decimal d = ToDecimal(v);
    const int places = std::max(p.integerPlaces, 1);
    RoundDigits(d, places + p.maxDecimals);
    negative = d.negative;
    const int exponent = d.digits.empty() ? 0 : d.exponent - places;
    d.exponent = d.digits.empty() ? 0 : places;
    std::string integer, fraction;
    SplitFixed(d, p.maxDecimals, integer, fraction);
    while (static_cast<int>(fraction.size()) > p.minDecimals && fraction.back() == '0') {
      fraction.pop_back();
    }
    number = integer;
    if (!fraction.empty()) number += settings.DecimalSeparator + fraction;
    std::string exp = ExponentText(exponent, p.exponentDigits, p.exponentPlus);
    number += exp;
  } else {
    Decimal d = ToDecimal(v);
    RoundDecimals(d, p.maxDecimals);
    negative = d.negative;
    std::string integer, fraction;
    SplitFixed(d, p.maxDecimals, integer, fraction);
    while (static_cast<int>(fraction.size()) > p.minDecimals && fraction.back() == '0') {
      fraction.pop_back();
    }
    if (integer == "0" && p.integerZeros == 0) integer.clear();
    if (static_cast<int>(integer.size()) < p.integerZeros) {
      integer.insert(0, p.integerZeros - integer.size(), '0');
    }
    number = p.thousands ? WithThousands(integer, settings.ThousandSeparator) : integer;
    if (!fraction.empty()) number += settings.DecimalSeparator + fraction;
  }
  return (withSign && negative ? "-" : "") + p.prefix + number + p.suffix;
}

}  // namespace

std::string FormatFloat(std::string_view format, long double v) {
  return FormatFloat(format, v, FormatSettings);
}

std::string FormatFloat(std::string_view format, long double v, const TFormatSettings& settings) {
  if (!std::isfinite(v)) return NonFinite(v);
  // An empty picture, and values with more than 18 digits before the point,
  // give the general format.
  if (format.empty() || std::fabs(v) >= 1e18L) return FloatToStr(v, settings);
  const std::vector<std::string_view> sections = Sections(format);
  // The negative section (when present and not empty) shows |v| without a
  // sign; the zero section is used for a value that is 0.
  if (v == 0 && sections.size() >= 3 && !sections[2].empty()) {
    return Render(0, Analyse(sections[2]), false, settings);
  }
  if (v < 0 && sections.size() >= 2 && !sections[1].empty()) {
    return Render(-v, Analyse(sections[1]), false, settings);
  }
  return Render(v, Analyse(sections[0]), true, settings);
}
