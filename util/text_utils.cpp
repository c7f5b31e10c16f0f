/*
 * Splits text into words and turns stored values into XORed hexadecimal and back. FindWord does
 * the scanning for FindWordStart and WordAt with 0-based offsets; the first adds 1 for its
 * callers, the second copies the range. WordCount scans by itself under the same word rule, so
 * numbers 1 to its result can be found.
 */
#include "util/text_utils.h"

#include "platform/rtl/text.h"
#include "util/unit_versions.h"

// This unit's version record, registered while the program runs.
const TUnitVersionInfo kTextUtilsUnitVersion{"util/text_utils.cpp", MX_VERSION, "", "util"};
const TUnitVersionRegistration kTextUtilsUnitRegistration(kTextUtilsUnitVersion);

std::string ReplaceSubstring(std::string_view S, std::string_view Old, std::string_view New) {
  return StringReplace(S, Old, New, rfReplaceAll);
}

namespace {

bool IsDelim(char c, std::string_view delims) { return delims.find(c) != std::string_view::npos; }

// The 0-based offsets of word `n`'s first character and of the character
// after it; false when there are fewer words.
bool FindWord(int n, std::string_view s, std::string_view delims, std::size_t& start,
              std::size_t& end) {
  std::size_t i = 0;
  // With n of 0 or less the loop never runs and the result is false. Example: word 2 of "ab, cd"
  // with delimiters ", " passes offsets 0 and 2, then returns 4 and 6.
  for (int count = 0; n > 0;) {
    while (i < s.size() && IsDelim(s[i], delims)) ++i;
    if (i == s.size()) return false;
    start = i;
    while (i < s.size() && !IsDelim(s[i], delims)) ++i;
    end = i;
    if (++count == n) return true;
  }
  return false;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

int WordCount(std::string_view S, std::string_view Delims) {
  int count = 0;
  bool inWord = false;
  for (char c : S) {
    bool delim = IsDelim(c, Delims);
    if (!delim && !inWord) ++count;
    inWord = !delim;
  }
  return count;
}

int FindWordStart(int N, std::string_view S, std::string_view Delims) {
  std::size_t start = 0, end = 0;
  return FindWord(N, S, Delims, start, end) ? static_cast<int>(start) + 1 : 0;
}

std::string WordAt(int N, std::string_view S, std::string_view Delims) {
  std::size_t start = 0, end = 0;
  if (!FindWord(N, S, Delims, start, end)) return {};
  return std::string(S.substr(start, end - start));
}

std::string HexXorEncode(std::string_view Key, std::string_view S) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(S.size() * 2);
  for (std::size_t i = 0; i < S.size(); ++i) {
    // Unsigned, so that bytes from 128 up still give digit indexes of 0 to 15. Example: "A" (0x41)
    // with key "a" (0x61) becomes 0x20, written "20".
    auto c = static_cast<unsigned char>(S[i]);
    if (!Key.empty()) c ^= static_cast<unsigned char>(Key[i % Key.size()]);
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

std::string HexXorDecode(std::string_view Key, std::string_view H) {
  std::string out;
  out.reserve(H.size() / 2);
  for (std::size_t i = 0; i < H.size() / 2; ++i) {
    int hi = HexDigit(H[2 * i]), lo = HexDigit(H[2 * i + 1]);
    // One bad digit replaces the whole pair by 32, which is still XORed with the key byte below.
    unsigned c = hi < 0 || lo < 0 ? 32u : static_cast<unsigned>(hi * 16 + lo);
    if (!Key.empty()) c ^= static_cast<unsigned char>(Key[i % Key.size()]);
    out += static_cast<char>(c & 0xFF);
  }
  return out;
}
