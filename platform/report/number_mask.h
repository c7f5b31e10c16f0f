#pragma once
// The number masks of printed data fields: "# ### ##0.00", "## ##0.00",
// "0.00", "### ##0.000" and their kin. In the integer part "#" is a digit
// printed only when the number has one there and "0" a digit always
// printed; any other character (normally a blank) separates digit groups
// and is printed only between two printed digits, so a mask's leading
// blanks never show. The decimals after "." are rounded half away from
// zero ("0" decimals always printed, "#" ones only when not zero) and the
// decimal separator is always ".". A number with more integer digits than
// the mask has places keeps all of them: the extra ones go in front, in
// groups as wide as the mask's leftmost whole group (three digits when the
// mask has none) separated by the mask's separator. A negative number
// gets "-" in front unless it rounds to zero. Numbers of 1e18 and more are
// printed in the general format ("1E20").
//   "# ### ##0.00", 1234.5   -> "1 234.50"
//   "## ##0.00",    0.5      -> "0.50"
//   "## ##0.00",    1234567  -> "1 234 567.00"

#include <string>
#include <string_view>

std::string FormatNumberMask(std::string_view mask, double value);

// The same for a number given as its text, rounded already to the mask's
// decimals ("[-]digits[.digits]", "-1234.50"): every digit it has is
// placed, however many (no general format), and its decimals are printed
// as they are.
//   "# ### ##0.00", "99999999999999.90" -> "99 999 999 999 999.90"
std::string FormatNumberTextMask(std::string_view mask, std::string_view number);
