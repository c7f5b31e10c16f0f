#pragma once
// Case-insensitive wildcard matching: "*" matches any run of characters, "?"
// one character, "[...]" one character of a set ("[!...]" or "[^...]" one
// that is not in it; members are characters or ranges "a-z" written either
// way round). Every other pattern character matches itself; there is no
// escape character. Pattern and text are lower-cased with the cp1250 table
// first.

#include <string_view>

// The results of MatchWildcardCode.
inline constexpr int MATCH_VALID = 1;    // the text matches
inline constexpr int MATCH_END = 2;      // pattern used up, text left over
inline constexpr int MATCH_ABORT = 3;    // text used up, pattern left over
inline constexpr int MATCH_RANGE = 4;    // a set does not admit the character
inline constexpr int MATCH_LITERAL = 5;  // a literal character differs
inline constexpr int MATCH_PATTERN = 6;  // malformed character set

// True exactly when MatchWildcardCode gives MATCH_VALID.
bool MatchWildcard(std::string_view pattern, std::string_view text);
// One of the results above; never raises.
int MatchWildcardCode(std::string_view pattern, std::string_view text);
