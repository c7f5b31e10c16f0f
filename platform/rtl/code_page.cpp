/*
 * Converts text between cp1250 bytes, UTF-8, UTF-16 and cp852. Unicode code points are the common
 * middle step: a reader turns input into a code point, and a writer turns that into the target
 * form. The cp1250 and cp852 pair instead uses direct byte-to-byte tables. The lookup tables
 * derived from the two constant arrays are built on first use and only read afterwards. Bytes
 * below 0x80 mean the same in both code pages, so the tables cover just the upper half and are
 * indexed by byte minus 0x80.
 */
#include "platform/rtl/code_page.h"

#include <array>
#include <cstdint>

namespace {

// Unicode characters of cp1250 bytes 0x80..0xFF. The five bytes the code page
// leaves unused map to the C1 control character of the same number, so such
// bytes survive a round trip.
constexpr char16_t kCp1250High[128] = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  //
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  //
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  //
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  //
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  //
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  //
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  //
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  //
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  //
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  //
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  //
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  //
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  //
};

// Unicode characters of cp852 bytes 0x80..0xFF.
constexpr char16_t kCp852High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x016F, 0x0107, 0x00E7,  //
    0x0142, 0x00EB, 0x0150, 0x0151, 0x00EE, 0x0179, 0x00C4, 0x0106,  //
    0x00C9, 0x0139, 0x013A, 0x00F4, 0x00F6, 0x013D, 0x013E, 0x015A,  //
    0x015B, 0x00D6, 0x00DC, 0x0164, 0x0165, 0x0141, 0x00D7, 0x010D,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x0104, 0x0105, 0x017D, 0x017E,  //
    0x0118, 0x0119, 0x00AC, 0x017A, 0x010C, 0x015F, 0x00AB, 0x00BB,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x011A,  //
    0x015E, 0x2563, 0x2551, 0x2557, 0x255D, 0x017B, 0x017C, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x0102, 0x0103,  //
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  //
    0x0111, 0x0110, 0x010E, 0x00CB, 0x010F, 0x0147, 0x00CD, 0x00CE,  //
    0x011B, 0x2518, 0x250C, 0x2588, 0x2584, 0x0162, 0x016E, 0x2580,  //
    0x00D3, 0x00DF, 0x00D4, 0x0143, 0x0144, 0x0148, 0x0160, 0x0161,  //
    0x0154, 0x00DA, 0x0155, 0x0170, 0x00FD, 0x00DD, 0x0163, 0x00B4,  //
    0x00AD, 0x02DD, 0x02DB, 0x02C7, 0x02D8, 0x00A7, 0x00F7, 0x00B8,  //
    0x00B0, 0x00A8, 0x02D9, 0x0171, 0x0158, 0x0159, 0x25A0, 0x00A0,  //
};

// Byte of the other code page for each high byte of one, or '?' when the
// other code page lacks the character. Built once from the two tables.
struct OemTables {
  std::array<char, 128> ansiToOem;
  std::array<char, 128> oemToAnsi;
  OemTables() {
    // Fill first, so a byte that finds no partner below keeps '?'. The euro sign, cp1250 byte
    // 0x80, is one such case.
    ansiToOem.fill('?');
    oemToAnsi.fill('?');
    for (int a = 0; a < 128; ++a) {
      for (int o = 0; o < 128; ++o) {
        if (kCp1250High[a] == kCp852High[o]) {
          // Both directions are set from the same match, so a matched pair converts back to
          // itself. For example U+0160 is at 0x8A in cp1250 and 0xE6 in cp852, giving
          // ansiToOem[0x0A] = 0xE6 and oemToAnsi[0x66] = 0x8A.
          ansiToOem[a] = static_cast<char>(0x80 + o);
          oemToAnsi[o] = static_cast<char>(0x80 + a);
        }
      }
    }
  }
};

const OemTables& Oem() {
  // A function-local static is built on the first call, and the language makes that initialization
  // thread-safe.
  static const OemTables tables;
  return tables;
}

// Appends one code point in its shortest UTF-8 form. It doesn't check for surrogates or values
// above U+10FFFF, so callers must pass valid code points; Utf16ToUtf8 replaces or restores lone
// surrogates before it gets here.
void AppendUtf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    // The lead byte carries the bits left above the low six. U+010D gives 0xC0 | 4 = 0xC4, then
    // 0x80 | 0x0D = 0x8D.
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

// Reads the character of the UTF-8 sequence at `i` into `u` and moves `i`
// past it. An invalid sequence (a stray continuation byte, an overlong
// form, a surrogate, a truncated sequence, anything above U+10FFFF) gives
// false and moves `i` past its first byte only.
bool ReadUtf8(std::string_view s, size_t& i, char32_t& u) {
  // The caller must ensure i < s.size(). The cast keeps bytes from 0x80 up from turning negative
  // where char is signed.
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) {
    u = b;
    ++i;
    return true;
  }
  // Length and minimum value of the sequence by its lead byte.
  int extra;
  char32_t minimum;
  if ((b & 0xE0) == 0xC0) {
    extra = 1, u = b & 0x1F, minimum = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    extra = 2, u = b & 0x0F, minimum = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    extra = 3, u = b & 0x07, minimum = 0x10000;
  } else {
    // Either a continuation byte (0x80..0xBF) or a lead byte from 0xF8 up, neither of which can
    // start a sequence.
    ++i;
    return false;
  }
  // A separate index leaves `i` on the lead byte until the whole sequence is accepted. On failure
  // the bytes after it are read again: E2 82 41 gives two failures and then 'A', so the valid
  // letter isn't swallowed.
  size_t j = i + 1;
  for (int k = 0; k < extra; ++k, ++j) {
    if (j >= s.size() || (static_cast<unsigned char>(s[j]) & 0xC0) != 0x80) {
      ++i;
      return false;
    }
    u = (u << 6) | (static_cast<unsigned char>(s[j]) & 0x3F);
  }
  // The range can only be judged once all bits are in. C0 80 decodes to 0, below the two-byte
  // minimum of 0x80, and is rejected as overlong. `u` has been overwritten by then, so callers
  // must ignore it when the result is false.
  if (u < minimum || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) {
    ++i;
    return false;
  }
  i = j;
  return true;
}

char ToCp1250OrQuestion(char32_t u) {
  char c;
  return UnicodeToCp1250(u, c) ? c : '?';
}

}  // namespace

char16_t Cp1250ToUnicode(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 0x80 ? static_cast<char16_t>(b) : kCp1250High[b - 0x80];
}

// Leaves `c` untouched when it returns false.
bool UnicodeToCp1250(char32_t u, char& c) {
  if (u < 0x80) {
    c = static_cast<char>(u);
    return true;
  }
  // Every cp1250 character lies in the basic plane: one table over it, built
  // once, with 0 for "none" (zero is ASCII and handled above).
  static const std::array<char, 0x10000> reverse = [] {
    std::array<char, 0x10000> table{};
    for (int i = 0; i < 128; ++i) table[kCp1250High[i]] = static_cast<char>(0x80 + i);
    return table;
  }();
  // The range test must come first, as it keeps the index inside the 0x10000 entries.
  if (u > 0xFFFF || reverse[u] == 0) return false;
  c = reverse[u];
  return true;
}

std::string Cp1250ToUtf8(std::string_view s) {
  // The reserved size is only a lower bound, since a high byte takes two or three bytes in UTF-8.
  std::string out;
  out.reserve(s.size());
  for (char c : s) AppendUtf8(out, Cp1250ToUnicode(c));
  return out;
}

std::string Utf8ToCp1250(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  // Set by ReadUtf8 and read only when that returns true. Each failed byte yields its own '?', so
  // a broken sequence can give several.
  char32_t u;
  while (i < s.size()) out += ReadUtf8(s, i, u) ? ToCp1250OrQuestion(u) : '?';
  return out;
}

std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  size_t i = 0;
  char32_t u;
  while (i < s.size()) {
    // ReadUtf8 moves `i` even on failure, so the position of the offending byte is kept here.
    const size_t at = i;
    if (!ReadUtf8(s, i, u)) {
      // Only bytes from 0x80 up can fail, so the result lies in U+DC80..U+DCFF, the range
      // Utf16ToUtf8 recognizes.
      out += static_cast<char16_t>(0xDC00 | static_cast<unsigned char>(s[at]));
    } else if (u >= 0x10000) {
      // Splits the 20 bits above 0x10000 into two halves. U+1F600 leaves 0xF600, giving 0xD83D and
      // 0xDE00.
      out += static_cast<char16_t>(0xD800 + ((u - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((u - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(u);
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t u = s[i];
    // Pairs are tested before lone surrogates, so a low half in U+DC80..U+DCFF that completes a
    // pair isn't mistaken for an escaped byte.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] <= 0xDFFF) {
      // The increment consumes the low half, and the loop then steps past it. D83D DE00 gives
      // 0x10000 + 0xF400 + 0x200 = U+1F600.
      AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (s[++i] - 0xDC00));
    } else if (u >= 0xDC80 && u <= 0xDCFF) {
      out += static_cast<char>(u & 0xFF);  // a byte Utf8ToUtf16 could not read
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      AppendUtf8(out, 0xFFFD);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

std::u16string Cp1250ToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (char c : s) out += Cp1250ToUnicode(c);
  return out;
}

std::string Utf16ToCp1250(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t u = s[i];
    // Handling the pair as a unit gives one '?' per character rather than one per half.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] <= 0xDFFF) {
      ++i;  // a pair: a character beyond the basic plane, which cp1250 lacks
      out += '?';
    } else {
      out += ToCp1250OrQuestion(u);  // lone surrogates are not in the table
    }
  }
  return out;
}

// Replaces bytes in place, so the length never changes. Characters missing from cp852 become '?'
// and can't be recovered by OemToAnsi.
std::string AnsiToOem(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80) c = Oem().ansiToOem[b - 0x80];
  }
  return out;
}

std::string OemToAnsi(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80) c = Oem().oemToAnsi[b - 0x80];
  }
  return out;
}

// Applies the same acceptance rules as ReadUtf8, so keep the two in step: TextFileToCp1250 relies
// on this check before decoding. Empty input is valid.
bool IsValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    int extra;
    char32_t min;
    char32_t u;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, min = 0x80, u = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, min = 0x800, u = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, min = 0x10000, u = c & 0x07;
    } else {
      return false;
    }
    // Rejects a truncated sequence up front, so the loop below can read its continuation bytes
    // without a bounds check.
    if (i + static_cast<std::size_t>(extra) >= s.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      auto d = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((d & 0xC0) != 0x80) return false;
      u = (u << 6) | (d & 0x3F);
    }
    if (u < min || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return false;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

std::string TextFileToCp1250(std::string_view bytes) {
  // The mark is removed before the validity test, so it is dropped even when the rest is then
  // taken as cp1250. Input shorter than three bytes just fails the comparison.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  return IsValidUtf8(bytes) ? Utf8ToCp1250(bytes) : std::string(bytes);
}
