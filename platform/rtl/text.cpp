/*
 * Implements the byte-based text routines and the UTF-16 case mapping that Utf8UpperCase also
 * uses. The 8-bit case functions look bytes up in one constant table pair, and the wide ones try
 * that table first and fall back to code-point ranges. Every integer conversion from text runs
 * through ParseInteger; the callers differ only in width and in whether a failure gives false, a
 * default or an exception. Positions are 1-based at the interface and turned into 0-based offsets
 * just before the std::string calls. Apart from Delete and Insert, which edit their argument in
 * place, the string functions return new strings.
 */
#include "platform/rtl/text.h"

#include <array>
#include <limits>

#include "platform/rtl/code_page.h"
#include "platform/rtl/exceptions.h"

namespace {

// The cp1250 case tables. Upper-case letters above 127 sit 0x10 below their
// lower-case forms in 0x8A..0x9F, 0x20 below them in 0xC0..0xFE (0xD7 × and
// 0xF7 ÷ are no letters), and pair irregularly in 0xA3..0xBF. ß (0xDF) and
// µ (0xB5) have no upper-case form in the code page.
struct CaseTables {
  std::array<unsigned char, 256> upper;
  std::array<unsigned char, 256> lower;
};

// Starts from the identity mapping, so a byte that is never paired maps to itself in both
// directions. Each pair call then writes both tables at once, which keeps them inverse to each
// other for letters.
constexpr CaseTables MakeCaseTables() {
  CaseTables t{};
  for (int b = 0; b < 256; ++b) t.upper[b] = t.lower[b] = static_cast<unsigned char>(b);
  auto pair = [&t](int upper, int lower) {
    t.upper[lower] = static_cast<unsigned char>(upper);
    t.lower[upper] = static_cast<unsigned char>(lower);
  };
  for (int c = 'a'; c <= 'z'; ++c) pair(c - 32, c);
  // 0x9B is missing from this list because it is a punctuation mark (›) and must not change.
  for (int c : {0x9A, 0x9C, 0x9D, 0x9E, 0x9F}) pair(c - 0x10, c);  // š ś ť ž ź
  pair(0xA3, 0xB3);                                                // Ł ł
  pair(0xA5, 0xB9);                                                // Ą ą
  pair(0xAA, 0xBA);                                                // Ş ş
  pair(0xBC, 0xBE);                                                // Ľ ľ
  pair(0xAF, 0xBF);                                                // Ż ż
  for (int c = 0xE0; c <= 0xFE; ++c) {
    if (c != 0xF7 && c != 0xFF) pair(c - 0x20, c);
  }
  return t;
}

// Built at compile time, so the case functions also work while other static objects are still
// being initialised.
constexpr CaseTables kCase = MakeCaseTables();

// The cast matters where char is signed: bytes from 0x80 up would be negative, count as blanks,
// and accented letters would be trimmed away.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// Simple case mapping of UTF-16 characters that cp1250 lacks: Latin-1,
// Latin Extended-A, basic Greek and Cyrillic.
char16_t WideUpperChar(char16_t u) {
  // The code page goes first so that wide and 8-bit mapping agree on every character cp1250 holds;
  // the ranges below see only the others, such as ñ (U+00F1), which becomes U+00D1.
  char c;
  if (UnicodeToCp1250(u, c))
    return Cp1250ToUnicode(static_cast<char>(kCase.upper[static_cast<unsigned char>(c)]));
  if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return u - 0x20;
  if (u == 0xFF) return 0x178;
  if (u == 0x131) return u'I';
  if (u == 0x17F) return u'S';
  // In these blocks the capital is the even code and the small letter the odd one after it: U+0101
  // gives U+0100. The next line handles the blocks where the capital is odd.
  if ((u >= 0x100 && u <= 0x137) || (u >= 0x14A && u <= 0x177)) return u & 1 ? u - 1 : u;
  if ((u >= 0x139 && u <= 0x148) || (u >= 0x179 && u <= 0x17E)) return u & 1 ? u : u - 1;
  // Final sigma shares its capital with the ordinary sigma, so lowering that capital gives U+03C3
  // and not U+03C2 again.
  if (u == 0x3C2) return 0x3A3;
  if ((u >= 0x3B1 && u <= 0x3C9)) return u - 0x20;
  if (u >= 0x430 && u <= 0x44F) return u - 0x20;
  if (u >= 0x450 && u <= 0x45F) return u - 0x50;
  return u;
}

char16_t WideLowerChar(char16_t u) {
  char c;
  if (UnicodeToCp1250(u, c))
    return Cp1250ToUnicode(static_cast<char>(kCase.lower[static_cast<unsigned char>(c)]));
  if (u >= 0xC0 && u <= 0xDE && u != 0xD7) return u + 0x20;
  if (u == 0x178) return 0xFF;
  // The dotted capital must be caught before the even/odd rule, which would turn it into U+0131,
  // the dotless i.
  if (u == 0x130) return u'i';
  if ((u >= 0x100 && u <= 0x137) || (u >= 0x14A && u <= 0x177)) return u & 1 ? u : u + 1;
  if ((u >= 0x139 && u <= 0x148) || (u >= 0x179 && u <= 0x17E)) return u & 1 ? u + 1 : u;
  if (u >= 0x391 && u <= 0x3A9 && u != 0x3A2) return u + 0x20;
  if (u >= 0x410 && u <= 0x42F) return u + 0x20;
  if (u >= 0x400 && u <= 0x40F) return u + 0x50;
  return u;
}

// Parses an integer of 32 or 64 bits by the platform's rules: optional
// blanks, optional sign, decimal digits, or hexadecimal digits after "$",
// "0x" or "x". Decimal values must fit the signed type; hexadecimal values
// may use the whole unsigned range of the width and are taken as two's
// complement, as the platform does ("$FFFFFFFF" is -1 for 32 bits).
bool ParseInteger(std::string_view s, int bits, int64_t& value) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  bool hex = false;
  if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
    hex = true, ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    hex = true, i += 2;
  }
  // Nothing left after the sign and prefix means no digits: "", "-" and "$" all fail here.
  if (i == s.size()) return false;
  const uint64_t signedMax =
      bits == 64 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int32_t>::max();
  // The largest magnitude accepted. For 32 bits that is 2147483647, one more after a minus sign,
  // and 4294967295 for hexadecimal.
  const uint64_t limit = hex ? signedMax * 2 + 1 : negative ? signedMax + 1 : signedMax;
  const unsigned base = hex ? 16 : 10;
  uint64_t magnitude = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return false;
    }
    // Tests before multiplying, so magnitude cannot overflow even at 64 bits. With limit
    // 2147483647 and magnitude 214748364, digit 7 passes (2147483640 / 10 = 214748364) but digit 8
    // fails (2147483639 / 10 = 214748363).
    if (magnitude > (limit - digit) / base) return false;
    magnitude = magnitude * base + digit;
  }
  // Negating as unsigned keeps the lowest value well defined: 2147483648 becomes the bits
  // 0x80000000, read back as -2147483648.
  const uint64_t bitsValue = negative ? 0 - magnitude : magnitude;
  value = bits == 64 ? static_cast<int64_t>(bitsValue)
                     : static_cast<int32_t>(static_cast<uint32_t>(bitsValue));
  return true;
}

[[noreturn]] void RaiseNotInteger(std::string_view s) {
  throw EConvertError(Format("'%s' is not a valid integer value", s));
}

}  // namespace

std::string Copy(std::string_view s, int index, int count) {
  if (index < 1) index = 1;
  if (count <= 0 || static_cast<size_t>(index) > s.size()) return std::string();
  // substr clips a count that runs past the end: Copy("abcd", 3, 10) gives "cd".
  return std::string(s.substr(index - 1, static_cast<size_t>(count)));
}

int Pos(std::string_view sub, std::string_view s) { return PosEx(sub, s, 1); }

int PosEx(std::string_view sub, std::string_view s, int offset) {
  // find would report an empty pattern as a match at the start offset, so it is turned away here.
  if (sub.empty() || offset < 1 || static_cast<size_t>(offset) > s.size()) return 0;
  const size_t at = s.find(sub, offset - 1);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

void Delete(std::string& s, int index, int count) {
  // erase throws when its start lies beyond the end; this check makes such calls do nothing
  // instead.
  if (index < 1 || static_cast<size_t>(index) > s.size() || count <= 0) return;
  s.erase(index - 1, static_cast<size_t>(count));
}

void Insert(std::string_view source, std::string& s, int index) {
  if (index < 1) index = 1;
  if (static_cast<size_t>(index) > s.size() + 1) index = static_cast<int>(s.size()) + 1;
  s.insert(index - 1, source);
}

std::string StringOfChar(char c, int count) {
  return count > 0 ? std::string(static_cast<size_t>(count), c) : std::string();
}

// The temporary from TrimRight lives until the whole expression ends, and TrimLeft returns a copy,
// so no view outlives its text.
std::string Trim(std::string_view s) { return TrimLeft(TrimRight(s)); }

std::string TrimLeft(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && IsBlank(s[n - 1])) --n;
  return std::string(s.substr(0, n));
}

std::string UpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return out;
}

std::string LowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return out;
}

char AnsiUpperChar(char c) { return static_cast<char>(kCase.upper[static_cast<unsigned char>(c)]); }

char AnsiLowerChar(char c) { return static_cast<char>(kCase.lower[static_cast<unsigned char>(c)]); }

std::string AnsiUpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AnsiUpperChar(c);
  return out;
}

std::string AnsiLowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AnsiLowerChar(c);
  return out;
}

std::u16string WideUpperCase(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out) c = WideUpperChar(c);
  return out;
}

std::u16string WideLowerCase(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out) c = WideLowerChar(c);
  return out;
}

std::string Utf8UpperCase(std::string_view s) { return Utf16ToUtf8(WideUpperCase(Utf8ToUtf16(s))); }

std::string AnsiQuotedStr(std::string_view s, char quote) {
  std::string out;
  out.reserve(s.size() + 2);
  out += quote;
  for (char c : s) {
    out += c;
    if (c == quote) out += quote;
  }
  out += quote;
  return out;
}

// For "a""b",c with quote '"' the result is a"b and consumed is 6. If the closing quote is
// missing, everything up to the end is taken and consumed equals the length of s.
std::string AnsiExtractQuotedStr(std::string_view s, char quote, int* consumed) {
  std::string out;
  size_t i = 0;
  if (!s.empty() && s[0] == quote) {
    for (i = 1; i < s.size(); ++i) {
      if (s[i] != quote) {
        out += s[i];
      } else if (i + 1 < s.size() && s[i + 1] == quote) {
        out += quote;
        ++i;
      } else {
        ++i;  // the closing quote
        break;
      }
    }
  }
  if (consumed) *consumed = static_cast<int>(i);
  return out;
}

std::string AnsiDequotedStr(std::string_view s, char quote) {
  if (s.empty() || s[0] != quote) return std::string(s);
  // Text after the closing quote is dropped, because the consumed count is not asked for.
  return AnsiExtractQuotedStr(s, quote);
}

std::string StringReplace(std::string_view s, std::string_view oldPattern,
                          std::string_view newPattern, TReplaceFlags flags) {
  if (oldPattern.empty()) return std::string(s);
  // Case-insensitive search runs on upper-cased copies; the case table maps
  // byte to byte, so positions in the copies are positions in the text.
  std::string upperText, upperPattern;
  std::string_view text = s, pattern = oldPattern;
  if (flags & rfIgnoreCase) {
    upperText = AnsiUpperCase(s);
    upperPattern = AnsiUpperCase(oldPattern);
    text = upperText;
    pattern = upperPattern;
  }
  std::string out;
  size_t from = 0;
  for (;;) {
    const size_t at = text.find(pattern, from);
    if (at == std::string_view::npos) break;
    // Pieces are copied from s, not from the upper-cased text, so unmatched parts keep their case.
    out.append(s.substr(from, at - from));
    out.append(newPattern);
    // The search resumes behind the match and never looks at inserted text, so replacing "aa" by
    // "b" in "aaa" gives "ba". It moves before the break so that the tail is copied correctly
    // after a single replacement too.
    from = at + pattern.size();
    if (!(flags & rfReplaceAll)) break;
  }
  out.append(s.substr(from));
  return out;
}

std::string IntToStr(int64_t value) { return std::to_string(value); }

std::string IntToHex(int64_t value, int digits) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // As unsigned, the shift brings in zeros and the loop ends for negative values; -1 gives sixteen
  // F digits.
  auto v = static_cast<uint64_t>(value);
  std::string out;
  // The body runs at least once, so zero yields "0".
  do {
    out.insert(out.begin(), kHex[v & 15]);
    v >>= 4;
  } while (v != 0);
  if (static_cast<int>(out.size()) < digits) out.insert(0, digits - out.size(), '0');
  return out;
}

bool TryStrToInt(std::string_view s, int& value) {
  int64_t v;
  if (!ParseInteger(s, 32, v)) return false;
  value = static_cast<int>(v);
  return true;
}

bool TryStrToInt64(std::string_view s, int64_t& value) { return ParseInteger(s, 64, value); }

int StrToInt(std::string_view s) {
  int v;
  // RaiseNotInteger never returns, so v is read only after a successful parse.
  if (!TryStrToInt(s, v)) RaiseNotInteger(s);
  return v;
}

int64_t StrToInt64(std::string_view s) {
  int64_t v;
  if (!TryStrToInt64(s, v)) RaiseNotInteger(s);
  return v;
}

int StrToIntDef(std::string_view s, int def) {
  int v;
  return TryStrToInt(s, v) ? v : def;
}

int64_t StrToInt64Def(std::string_view s, int64_t def) {
  int64_t v;
  return TryStrToInt64(s, v) ? v : def;
}
