#pragma once
// Small text routines of form storage: replacing a part, splitting a text
// into words, and the hexadecimal XOR scrambling of stored values. Texts are
// cp1250 bytes; positions count from 1.
//
// Thread rule: no state; any thread.

#include <string>
#include <string_view>

// Every occurrence of `Old` in `S`, searched case-sensitively from left to
// right, replaced by `New`; an inserted `New` is never searched again, and
// an empty `Old` leaves `S` unchanged.
std::string ReplaceSubstring(std::string_view S, std::string_view Old, std::string_view New);

// Words are the longest runs of characters that are not in `Delims` (the
// delimiter set, one character each); runs of delimiters separate, leading
// and trailing ones are ignored.
int WordCount(std::string_view S, std::string_view Delims);
// The position of the first character of word number `N` (from 1), or 0
// when there are fewer words.
int FindWordStart(int N, std::string_view S, std::string_view Delims);
// Word number `N`, or "" when there is none.
std::string WordAt(int N, std::string_view S, std::string_view Delims);

// Each byte of `S` XOR the key byte at the same position (the key repeated;
// an empty key leaves the bytes as they are), written as two lower-case
// hexadecimal digits: the result is twice as long as `S`.
std::string HexXorEncode(std::string_view Key, std::string_view S);
// The reverse: each pair of characters read as a hexadecimal byte (a pair
// that is no hexadecimal number gives a blank, 32), XOR the key byte; an odd
// last character is ignored.
std::string HexXorDecode(std::string_view Key, std::string_view H);
