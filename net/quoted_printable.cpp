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

std::vector<std::string> EncodeQuotedPrintableLine(std::string_view Line) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // A coded line holds at most 76 characters, the "=" of a soft break
  // included.
  constexpr size_t kMaxLine = 76;
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < Line.size(); ++i) {
    const auto u = static_cast<unsigned char>(Line[i]);
    const bool last = i + 1 == Line.size();
    char token[3];
    size_t size = 1;
    if ((u >= 33 && u <= 126 && u != '=') || ((u == ' ' || u == '\t') && !last)) {
      token[0] = static_cast<char>(u);
    } else {
      token[0] = '=';
      token[1] = kHex[u >> 4];
      token[2] = kHex[u & 15];
      size = 3;
    }
    // The last token may fill the line; any other leaves room for the "=".
    if (lines.back().size() + size > (last ? kMaxLine : kMaxLine - 1)) {
      lines.back() += '=';
      lines.emplace_back();
    }
    lines.back().append(token, size);
  }
  return lines;
}
