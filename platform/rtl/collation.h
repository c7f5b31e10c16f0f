#pragma once
// Comparison of the system's text: ordinal, ASCII case-insensitive, and the
// fixed Czech collation of cp1250 (and of UTF-16) text.

#include <string>
#include <string_view>

// Every compare returns a value < 0, 0 or > 0 (here always -1, 0 or 1).

// Ordinal, byte by byte (unsigned), then by length.
int CompareStr(std::string_view a, std::string_view b);
inline bool SameStr(std::string_view a, std::string_view b) { return a == b; }
// Ordinal after ASCII case folding.
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);

// Czech collation of cp1250 text: letters in the order
// a b c č d e f g h ch i j k l m n o p q r ř s š t u v w x y z ž, accented
// forms of other letters (á, ď, é, ě, ů, ä, ł, ...) equal to their base letter
// at first and ordered after it at a second level, lower case before upper
// case at a third level; blanks, punctuation and symbols before digits,
// digits before letters. Texts that collate equal at all levels are ordered
// by their bytes, so only identical texts compare equal.
int AnsiCompareStr(std::string_view a, std::string_view b);
// As AnsiCompareStr without the case level; equal texts differ only in case.
int AnsiCompareText(std::string_view a, std::string_view b);
inline bool AnsiSameStr(std::string_view a, std::string_view b) { return a == b; }
bool AnsiSameText(std::string_view a, std::string_view b);
// Compare the first `maxLen` bytes of each text (the Czech collation).
int AnsiStrLComp(std::string_view a, std::string_view b, int maxLen);
int AnsiStrLIComp(std::string_view a, std::string_view b, int maxLen);
// The same collation for UTF-16 text. Characters outside cp1250 collate
// after every cp1250 character, by code unit.
int WideCompareStr(std::u16string_view a, std::u16string_view b);
int WideCompareText(std::u16string_view a, std::u16string_view b);
