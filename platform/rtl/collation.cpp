#include "platform/rtl/collation.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/rtl/code_page.h"

namespace {

// Collation keys: a character (or the digraph "ch") has a primary weight (the
// letter), a secondary weight (its accent) and a tertiary weight (its case).
// Texts are compared by all primaries first, then by all secondaries, then
// by all tertiaries, so "cukr" < "čaj" because c < č, while "ďas" sorts by its
// first letter as d and only then after "das".
struct Key {
  uint32_t primary;
  uint8_t secondary;
  uint8_t tertiary;
};

enum Accent : uint8_t {
  kNone,
  kAcute,
  kCaron,
  kRing,
  kDiaeresis,
  kCircumflex,
  kBreve,
  kOgonek,
  kCedilla,
  kDoubleAcute,
  kDot,
  kStroke,
  kSharp
};

struct Accented {
  unsigned char byte;
  char base;  // the ASCII letter it is a form of; its case is the letter's case
  Accent accent;
};

// The letters of cp1250 above 127 as forms of ASCII letters.
constexpr Accented kAccented[] = {
    {0x8A, 'S', kCaron},        // Š
    {0x8C, 'S', kAcute},        // Ś
    {0x8D, 'T', kCaron},        // Ť
    {0x8E, 'Z', kCaron},        // Ž
    {0x8F, 'Z', kAcute},        // Ź
    {0x9A, 's', kCaron},        // š
    {0x9C, 's', kAcute},        // ś
    {0x9D, 't', kCaron},        // ť
    {0x9E, 'z', kCaron},        // ž
    {0x9F, 'z', kAcute},        // ź
    {0xA3, 'L', kStroke},       // Ł
    {0xA5, 'A', kOgonek},       // Ą
    {0xAA, 'S', kCedilla},      // Ş
    {0xAF, 'Z', kDot},          // Ż
    {0xB3, 'l', kStroke},       // ł
    {0xB9, 'a', kOgonek},       // ą
    {0xBA, 's', kCedilla},      // ş
    {0xBC, 'L', kCaron},        // Ľ
    {0xBE, 'l', kCaron},        // ľ
    {0xBF, 'z', kDot},          // ż
    {0xC0, 'R', kAcute},        // Ŕ
    {0xC1, 'A', kAcute},        // Á
    {0xC2, 'A', kCircumflex},   // Â
    {0xC3, 'A', kBreve},        // Ă
    {0xC4, 'A', kDiaeresis},    // Ä
    {0xC5, 'L', kAcute},        // Ĺ
    {0xC6, 'C', kAcute},        // Ć
    {0xC7, 'C', kCedilla},      // Ç
    {0xC8, 'C', kCaron},        // Č
    {0xC9, 'E', kAcute},        // É
    {0xCA, 'E', kOgonek},       // Ę
    {0xCB, 'E', kDiaeresis},    // Ë
    {0xCC, 'E', kCaron},        // Ě
    {0xCD, 'I', kAcute},        // Í
    {0xCE, 'I', kCircumflex},   // Î
    {0xCF, 'D', kCaron},        // Ď
    {0xD0, 'D', kStroke},       // Đ
    {0xD1, 'N', kAcute},        // Ń
    {0xD2, 'N', kCaron},        // Ň
    {0xD3, 'O', kAcute},        // Ó
    {0xD4, 'O', kCircumflex},   // Ô
    {0xD5, 'O', kDoubleAcute},  // Ő
    {0xD6, 'O', kDiaeresis},    // Ö
    {0xD8, 'R', kCaron},        // Ř
    {0xD9, 'U', kRing},         // Ů
    {0xDA, 'U', kAcute},        // Ú
    {0xDB, 'U', kDoubleAcute},  // Ű
    {0xDC, 'U', kDiaeresis},    // Ü
    {0xDD, 'Y', kAcute},        // Ý
    {0xDE, 'T', kCedilla},      // Ţ
    {0xDF, 's', kSharp},        // ß
    {0xE0, 'r', kAcute},        // ŕ
    {0xE1, 'a', kAcute},        // á
    {0xE2, 'a', kCircumflex},   // â
    {0xE3, 'a', kBreve},        // ă
    {0xE4, 'a', kDiaeresis},    // ä
    {0xE5, 'l', kAcute},        // ĺ
    {0xE6, 'c', kAcute},        // ć
    {0xE7, 'c', kCedilla},      // ç
    {0xE8, 'c', kCaron},        // č
    {0xE9, 'e', kAcute},        // é
    {0xEA, 'e', kOgonek},       // ę
    {0xEB, 'e', kDiaeresis},    // ë
    {0xEC, 'e', kCaron},        // ě
    {0xED, 'i', kAcute},        // í
    {0xEE, 'i', kCircumflex},   // î
    {0xEF, 'd', kCaron},        // ď
    {0xF0, 'd', kStroke},       // đ
    {0xF1, 'n', kAcute},        // ń
    {0xF2, 'n', kCaron},        // ň
    {0xF3, 'o', kAcute},        // ó
    {0xF4, 'o', kCircumflex},   // ô
    {0xF5, 'o', kDoubleAcute},  // ő
    {0xF6, 'o', kDiaeresis},    // ö
    {0xF8, 'r', kCaron},        // ř
    {0xF9, 'u', kRing},         // ů
    {0xFA, 'u', kAcute},        // ú
    {0xFB, 'u', kDoubleAcute},  // ű
    {0xFC, 'u', kDiaeresis},    // ü
    {0xFD, 'y', kAcute},        // ý
    {0xFE, 't', kCedilla},      // ţ
};

// Primary weights: symbols (by byte value) < digits < letters. Each ASCII
// letter has four slots so that the letters Czech puts right after it
// (č after c, ch after h, ř after r, š after s, ž after z) fit in between.
constexpr uint32_t kDigitBase = 300;
constexpr uint32_t kLetterBase = 400;
constexpr uint32_t kBeyondCp1250 = 1000;  // UTF-16 characters cp1250 lacks

constexpr uint32_t LetterWeight(char lower) { return kLetterBase + 4 * (lower - 'a'); }
constexpr uint32_t kPrimaryC = LetterWeight('c');
constexpr uint32_t kPrimaryH = LetterWeight('h');
constexpr uint32_t kPrimaryCH = kPrimaryH + 1;

constexpr bool IsCzechLetterOfItsOwn(unsigned char b) {
  // č Č ř Ř š Š ž Ž
  return b == 0xE8 || b == 0xC8 || b == 0xF8 || b == 0xD8 || b == 0x9A || b == 0x8A || b == 0x9E ||
         b == 0x8E;
}

constexpr std::array<Key, 256> MakeKeys() {
  std::array<Key, 256> keys{};
  for (int b = 0; b < 256; ++b) keys[b] = {static_cast<uint32_t>(1 + b), kNone, 0};
  for (int d = '0'; d <= '9'; ++d) keys[d] = {kDigitBase + (d - '0'), kNone, 0};
  for (int c = 'a'; c <= 'z'; ++c) {
    keys[c] = {LetterWeight(static_cast<char>(c)), kNone, 0};
    keys[c - 'a' + 'A'] = {LetterWeight(static_cast<char>(c)), kNone, 1};
  }
  for (const Accented& a : kAccented) {
    const bool upper = a.base >= 'A' && a.base <= 'Z';
    const char lower = upper ? static_cast<char>(a.base - 'A' + 'a') : a.base;
    if (IsCzechLetterOfItsOwn(a.byte)) {
      keys[a.byte] = {LetterWeight(lower) + 1, kNone, static_cast<uint8_t>(upper)};
    } else {
      keys[a.byte] = {LetterWeight(lower), a.accent, static_cast<uint8_t>(upper)};
    }
  }
  return keys;
}

constexpr std::array<Key, 256> kKeys = MakeKeys();

Key KeyOf(char c) { return kKeys[static_cast<unsigned char>(c)]; }

Key KeyOf(char16_t u) {
  char c;
  if (UnicodeToCp1250(u, c)) return KeyOf(c);
  return {kBeyondCp1250 + u, kNone, 0};
}

// Walks a text key by key, joining "ch" (any case, no accents) into one key.
template <typename Unit>
class KeyCursor {
 public:
  explicit KeyCursor(std::basic_string_view<Unit> s) : p_(s.data()), end_(s.data() + s.size()) {}

  bool Next(Key& key) {
    if (p_ == end_) return false;
    key = KeyOf(*p_++);
    if (key.primary == kPrimaryC && key.secondary == kNone && p_ != end_) {
      const Key next = KeyOf(*p_);
      if (next.primary == kPrimaryH && next.secondary == kNone) {
        key.primary = kPrimaryCH;
        key.tertiary = static_cast<uint8_t>(key.tertiary | (next.tertiary << 1));
        ++p_;
      }
    }
    return true;
  }

 private:
  const Unit* p_;
  const Unit* end_;
};

int Sign(int64_t d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

int64_t LevelValue(const Key& k, int level) {
  return level == 0 ? k.primary : level == 1 ? k.secondary : k.tertiary;
}

template <typename Unit>
int Collate(std::basic_string_view<Unit> a, std::basic_string_view<Unit> b, bool caseSensitive) {
  const int levels = caseSensitive ? 3 : 2;
  for (int level = 0; level < levels; ++level) {
    KeyCursor<Unit> ca(a), cb(b);
    Key ka, kb;
    for (;;) {
      const bool hasA = ca.Next(ka), hasB = cb.Next(kb);
      if (!hasA || !hasB) {
        if (hasA != hasB) return hasA ? 1 : -1;
        break;
      }
      if (const int d = Sign(LevelValue(ka, level) - LevelValue(kb, level))) return d;
    }
  }
  if (!caseSensitive) return 0;
  // Equal at every level: order by the code units, so only identical texts
  // compare equal and sorting is deterministic.
  return a < b ? -1 : a > b ? 1 : 0;
}

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

}  // namespace

int CompareStr(std::string_view a, std::string_view b) {
  // string_view compares chars as unsigned (char_traits<char>::compare).
  const int d = a.compare(b);
  return d < 0 ? -1 : d > 0 ? 1 : 0;
}

int CompareText(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(AsciiUpper(a[i]));
    const auto y = static_cast<unsigned char>(AsciiUpper(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareText(a, b) == 0;
}

int AnsiCompareStr(std::string_view a, std::string_view b) { return Collate(a, b, true); }

int AnsiCompareText(std::string_view a, std::string_view b) { return Collate(a, b, false); }

bool AnsiSameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && AnsiCompareText(a, b) == 0;
}

int AnsiStrLComp(std::string_view a, std::string_view b, int maxLen) {
  const size_t n = maxLen < 0 ? 0 : static_cast<size_t>(maxLen);
  return Collate(a.substr(0, n), b.substr(0, n), true);
}

int AnsiStrLIComp(std::string_view a, std::string_view b, int maxLen) {
  const size_t n = maxLen < 0 ? 0 : static_cast<size_t>(maxLen);
  return Collate(a.substr(0, n), b.substr(0, n), false);
}

int WideCompareStr(std::u16string_view a, std::u16string_view b) { return Collate(a, b, true); }

int WideCompareText(std::u16string_view a, std::u16string_view b) { return Collate(a, b, false); }
