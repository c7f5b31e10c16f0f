// The wildcard matcher walks pattern and text side by side; a "*" hands the
// rest to MatchStarRun, which tries every text position where the character
// after the star run could start a match, until a try runs out of text.

#include "db/core/wildcard.h"

#include <string>

#include "platform/rtl/text.h"

namespace {

int MatchCode(std::string_view pattern, std::string_view text);

// Checks the set that starts at pattern[p] ("[") against character `c`.
// On success `p` is left on the closing "]" and MATCH_VALID is returned.
int MatchSet(std::string_view pattern, size_t& p, char c) {
  const size_t n = pattern.size();
  ++p;  // skip "["
  bool invert = false;
  if (p < n && (pattern[p] == '!' || pattern[p] == '^')) {
    invert = true;
    ++p;
  }
  if (p >= n || pattern[p] == ']') return MATCH_PATTERN;

  const auto uc = static_cast<unsigned char>(c);
  bool found = false;
  while (p < n && pattern[p] != ']') {
    if (found) {
      ++p;  // a member already admitted the character: skip to "]"
      continue;
    }
    unsigned char first = static_cast<unsigned char>(pattern[p]);
    unsigned char last = first;
    if (p + 1 < n && pattern[p + 1] == '-') {
      if (p + 2 >= n || pattern[p + 2] == ']') return MATCH_PATTERN;
      last = static_cast<unsigned char>(pattern[p + 2]);
      p += 3;
    } else {
      ++p;
    }
    const unsigned char low = first < last ? first : last;
    const unsigned char high = first < last ? last : first;
    if (uc >= low && uc <= high) found = true;
  }
  if (p >= n) return MATCH_PATTERN;  // the set is never closed
  if (found == invert) return MATCH_RANGE;
  return MATCH_VALID;
}

// The star step on a pattern rest that starts with "*" and a non-empty text.
int MatchStarRun(std::string_view pattern, std::string_view text) {
  size_t p = 0;
  size_t t = 0;
  while (p < pattern.size() && (pattern[p] == '*' || pattern[p] == '?')) {
    if (pattern[p] == '?') {
      if (t >= text.size()) return MATCH_ABORT;
      ++t;
    }
    ++p;
  }
  if (p >= pattern.size()) return MATCH_VALID;
  const char next = pattern[p];
  for (; t < text.size(); ++t) {
    if (text[t] == next || next == '[') {
      const int r = MatchCode(pattern.substr(p), text.substr(t));
      if (r == MATCH_VALID) return MATCH_VALID;
      // The text ran out before the pattern: a later start leaves even
      // less text, so no later start can match. Stopping here keeps the
      // work polynomial however many stars the pattern has.
      if (r == MATCH_ABORT) return MATCH_ABORT;
    }
  }
  return MATCH_ABORT;
}

// The matcher proper, on texts already lower-cased.
int MatchCode(std::string_view pattern, std::string_view text) {
  size_t p = 0;
  size_t t = 0;
  while (p < pattern.size()) {
    if (t >= text.size()) {
      return (pattern[p] == '*' && p + 1 == pattern.size()) ? MATCH_VALID : MATCH_ABORT;
    }
    switch (pattern[p]) {
      case '*':
        return MatchStarRun(pattern.substr(p), text.substr(t));
      case '[': {
        const int r = MatchSet(pattern, p, text[t]);
        if (r != MATCH_VALID) return r;
        break;
      }
      case '?':
        break;
      default:
        if (pattern[p] != text[t]) return MATCH_LITERAL;
    }
    ++p;
    ++t;
  }
  return t >= text.size() ? MATCH_VALID : MATCH_END;
}

}  // namespace

int MatchWildcardCode(std::string_view pattern, std::string_view text) {
  const std::string lowerPattern = AnsiLowerCase(pattern);
  const std::string lowerText = AnsiLowerCase(text);
  return MatchCode(lowerPattern, lowerText);
}

bool MatchWildcard(std::string_view pattern, std::string_view text) {
  return MatchWildcardCode(pattern, text) == MATCH_VALID;
}
