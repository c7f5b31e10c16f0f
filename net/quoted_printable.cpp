#include "net/quoted_printable.h"

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string Decode(std::string_view text, bool underscoreIsBlank) {
  std::string result;
  result.reserve(text.size());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const char c = text[i];
    if (c == '_' && underscoreIsBlank) {
      result += ' ';
      ++i;
      continue;
    }
    if (c != '=') {
      // Copy the run up to the next special character in one step.
      size_t j = i + 1;
      while (j < n && text[j] != '=' && !(underscoreIsBlank && text[j] == '_')) ++j;
      result.append(text.substr(i, j - i));
      i = j;
      continue;
    }
    if (i + 2 >= n) break;  // "=" as the last or last but one character
    const char a = text[i + 1], b = text[i + 2];
    if (a == '\r' && b == '\n') {
      i += 3;  // soft line break written as CR LF
    } else if (a == '\r' || a == '\n') {
      i += 2;  // soft line break with a lone line-end character
    } else if (HexValue(a) >= 0 && HexValue(b) >= 0) {
      result += static_cast<char>(HexValue(a) * 16 + HexValue(b));
      i += 3;
    } else {
      result += '=';  // not an escape: the sender meant the character
      ++i;
    }
  }
  return result;
}

}  // namespace

std::string DecodeQuotedPrintable(std::string_view Text) { return Decode(Text, true); }

std::string DecodeQuotedPrintableBody(std::string_view Text) { return Decode(Text, false); }
