#pragma once
// Small text routines shared by the control set: tokens, the blank test,
// path separators, the scrambler of stored ini values and a printable
// six-bit encoding. All work on cp1250 bytes; none keeps state.
//
// Separators: these routines are written for the platform's "\" paths and
// keep them so; a path spelled with "/" (a path of this machine) gets and
// loses "/" instead, so both kinds stay consistent.

#include <cstdint>
#include <string>
#include <string_view>

// Part N of S split at Sep: N = 0 the text before the first Sep (all of S
// when there is none), N >= 1 the text between the N-th and the (N+1)-th
// Sep (to the end when there is no (N+1)-th); empty when S has fewer than N
// separators.
std::string GetToken(std::string_view S, char Sep, int N);
// S is empty or only spaces.
bool IsBlank(std::string_view S);
// The platform's trim: leading and trailing spaces and control characters
// removed.
std::string TrimText(std::string_view S);
// Every From replaced by To.
std::string ReplaceChar(std::string_view S, char From, char To);

// The separator a path uses: "/" when it has a "/" and no "\", else "\".
char PathSeparatorOf(std::string_view S);
// S with a separator appended unless it already ends with "\" or "/"; a
// blank S gets "\".
std::string AppendBackslash(std::string_view S);
// S without one final "\" or "/"; a blank S unchanged.
std::string RemoveBackslash(std::string_view S);

// The ini-value scrambler: same length as S; a 16-bit register starts with
// Key, each character is xor-ed with the register's high byte and the
// register then advances with the scrambled character, so Unscramble with
// the same key gives S back.
std::string ScrambleString(std::string_view S, std::uint16_t Key);
std::string UnscrambleString(std::string_view S, std::uint16_t Key);

// Printable form of any bytes: the decimal length of S, ":", then every
// three bytes (S padded with spaces; an empty S as two spaces and a zero
// byte) as four characters "0".."o".
std::string EncodeText6(std::string_view S);
// The bytes back. The length before ":" is read with StrToInt, so a text
// without it raises EConvertError; characters outside "0".."o" or a cut
// group give garbage bytes, never more than the groups hold.
std::string DecodeText6(std::string_view T);
