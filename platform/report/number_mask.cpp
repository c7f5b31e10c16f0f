#include "platform/report/number_mask.h"

#include <cmath>

#include "platform/rtl/format_settings.h"
#include "platform/rtl/numbers.h"

std::string FormatNumberMask(std::string_view mask, double value) {
  const std::size_t point = mask.find('.');
  const std::string_view decimalMask =
      point == std::string_view::npos ? std::string_view() : mask.substr(point + 1);

  // Rounding and decimals through the general picture formatter: at least
  // one integer digit, the mask's decimals.
  std::string picture = "0";
  std::string decimals;
  for (char c : decimalMask)
    if (c == '0' || c == '#') decimals += c;
  if (!decimals.empty()) picture += "." + decimals;
  // Numbers beyond 18 digits (and infinities) in the general format, as
  // the picture formatter gives them.
  if (!std::isfinite(value) || std::fabs(value) >= 1e18)
    return FloatToStr(value, TFormatSettings::Invariant());
  return FormatNumberTextMask(mask, FormatFloat(picture, value, TFormatSettings::Invariant()));
}

std::string FormatNumberTextMask(std::string_view mask, std::string_view text) {
  const std::size_t point = mask.find('.');
  const std::string_view integerMask = mask.substr(0, point);
  std::string number(text);
  bool negative = false;
  if (!number.empty() && number[0] == '-') {
    negative = true;
    number.erase(0, 1);
  }
  const std::size_t dot = number.find('.');
  std::string digits = number.substr(0, dot);
  // No integer digit for a zero integer part unless the mask asks for one
  // ("#.##" of 0.5 is ".5").
  if (digits == "0" && integerMask.find('0') == std::string_view::npos) digits.clear();
  const std::string fraction = dot == std::string::npos ? std::string() : number.substr(dot);

  // Places the digits from the right into the integer mask.
  std::string out;  // built backwards
  std::size_t left = digits.size();
  std::string pendingSeparator;
  char separator = ' ';
  bool haveSeparator = false;
  int group = 0, leftmostGroup = 0;
  bool printedDigit = false;
  for (std::size_t i = integerMask.size(); i-- > 0;) {
    const char c = integerMask[i];
    if (c == '#' || c == '0') {
      ++group;
      if (left > 0 || c == '0') {
        if (printedDigit) out += pendingSeparator;
        pendingSeparator.clear();
        out += left > 0 ? digits[--left] : '0';
        printedDigit = true;
      }
    } else {
      if (group > 0) leftmostGroup = group;
      group = 0;
      if (!haveSeparator) separator = c;
      haveSeparator = true;
      pendingSeparator = c + pendingSeparator;
    }
  }
  // Digits the mask has no place for: in front, grouped as the mask groups
  // its leftmost whole group (plainly when the mask has no separator).
  const int width = leftmostGroup > 0 ? leftmostGroup : 3;
  int inGroup = group;
  while (left > 0) {
    if (haveSeparator && printedDigit && inGroup >= width) {
      out += separator;
      inGroup = 0;
    }
    out += digits[--left];
    printedDigit = true;
    ++inGroup;
  }
  std::string result(out.rbegin(), out.rend());
  result += fraction;
  bool zero = true;
  for (char c : result)
    if (c >= '1' && c <= '9') zero = false;
  return (negative && !zero ? "-" : "") + result;
}
