/*
 * Turns single values into pieces of statement text, working byte by byte and without the
 * connection.
 */
#include "app/sql_text.h"

#include <charconv>

std::string SqlString(std::string_view Text) {
  std::string out;
  out.reserve(Text.size() + 2);
  out += '"';
  for (char c : Text) {
    switch (c) {
      case '\0':
        out += "\\0";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\x1a':
        out += "\\Z";
        break;
      case '"':
      case '\'':
      case '\\':
        out += '\\';
        out += c;
        break;
      default:
        out += c;
    }
  }
  out += '"';
  return out;
}

std::string SqlInteger(std::string_view Text) {
  std::size_t i = (!Text.empty() && Text[0] == '-') ? 1 : 0;
  // At most 18 digits pass, which always fit a signed 64-bit integer; 19 digits, a lone "-" and an
  // empty text become quoted literals. "007" passes with its zeros.
  bool digits = i < Text.size() && Text.size() - i <= 18;
  for (std::size_t k = i; digits && k < Text.size(); ++k) digits = Text[k] >= '0' && Text[k] <= '9';
  return digits ? std::string(Text) : SqlString(Text);
}

std::string SqlNumber(double Value) {
  char buf[64];
  // The shortest form of a double needs at most 24 characters, so the buffer cannot overflow.
  // Large values may come out with an exponent, such as 1e+30.
  auto r = std::to_chars(buf, buf + sizeof buf, Value);
  std::string out(buf, r.ptr);
  // Infinity and NaN have no literal; a price cannot be either.
  if (out.find_first_not_of("0123456789.-e+") != std::string::npos) return "0";
  return out;
}

std::string SqlIdentifier(std::string_view Name) {
  std::string out = "`";
  for (char c : Name) {
    if (c == '`') out += '`';
    // A zero byte is dropped, as it has no escape inside backticks.
    if (c != '\0') out += c;
  }
  return out + "`";
}
