#pragma once
// Text routines for the system's 8-bit text: std::string holding
// Windows-1250 bytes (it may contain zero bytes; lengths are byte counts).
// Positions are 1-based; 0 means "not found". Case mapping and collation use
// fixed cp1250 tables (Czech order) and never the process locale.
// Code-page conversions (code_page.h), collation (collation.h) and Format
// (format.h) come with this header.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/code_page.h"
#include "platform/rtl/collation.h"
#include "platform/rtl/format.h"

// A pointer to zero-terminated 8-bit text.
using PChar = char*;

// --- Substrings and search ----------------------------------------------

// The length in bytes.
inline int Length(std::string_view s) { return static_cast<int>(s.size()); }
// Up to `count` bytes from position `index`; an index below 1 counts as 1,
// a negative count as 0; the result is clipped to the text.
std::string Copy(std::string_view s, int index, int count);
// The position of the first occurrence of `sub` in `s`, or 0 (also for an
// empty `sub`).
int Pos(std::string_view sub, std::string_view s);
// As Pos, starting the search at position `offset` (1-based); 0 when the
// offset is outside the text.
int PosEx(std::string_view sub, std::string_view s, int offset = 1);
// Removes up to `count` bytes from position `index`; nothing happens for an
// index outside the text.
void Delete(std::string& s, int index, int count);
// Inserts `source` before position `index` (clipped to 1..length+1).
void Insert(std::string_view source, std::string& s, int index);
// Repeats `c` `count` times ("" for count <= 0).
std::string StringOfChar(char c, int count);

// --- Trimming: characters with codes <= 32 -------------------------------

std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

// --- Case mapping ---------------------------------------------------------

// ASCII only: a-z / A-Z change, every other byte stays.
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
// cp1250: ASCII and the accented letters (Š/š 0x8A/0x9A, Č/č 0xC8/0xE8, ...).
// ß (0xDF) and µ (0xB5) have no upper-case form in cp1250 and stay.
std::string AnsiUpperCase(std::string_view s);
std::string AnsiLowerCase(std::string_view s);
char AnsiUpperChar(char c);
char AnsiLowerChar(char c);
// UTF-16: characters that cp1250 holds are mapped by its table, the rest by
// the simple rules of Latin-1, Latin Extended-A, Greek and Cyrillic.
std::u16string WideUpperCase(std::u16string_view s);
std::u16string WideLowerCase(std::u16string_view s);
// UTF-8 by the UTF-16 rules; bytes that are no UTF-8 stay as they are.
std::string Utf8UpperCase(std::string_view s);

// --- Quoting --------------------------------------------------------------

// `quote` + s with every `quote` doubled + `quote`.
std::string AnsiQuotedStr(std::string_view s, char quote);
// Reads a quoted text at the start of `s`: the result is the text between
// the opening quote and the first single (not doubled) quote, each doubled
// quote turned into one. Without an opening quote the result is "" and
// nothing is consumed. `consumed` (when given) receives the number of bytes
// read, including both quotes.
std::string AnsiExtractQuotedStr(std::string_view s, char quote, int* consumed = nullptr);
// AnsiExtractQuotedStr when `s` starts with `quote`, otherwise `s` itself.
std::string AnsiDequotedStr(std::string_view s, char quote);

// --- Replacement ----------------------------------------------------------

enum TReplaceFlag : unsigned { rfReplaceAll = 1, rfIgnoreCase = 2 };
using TReplaceFlags = unsigned;
// Replaces the first occurrence of `oldPattern` (all with rfReplaceAll);
// rfIgnoreCase compares with the cp1250 case table. An empty pattern
// replaces nothing.
std::string StringReplace(std::string_view s, std::string_view oldPattern,
                          std::string_view newPattern, TReplaceFlags flags);

// --- Integers and text ----------------------------------------------------

std::string IntToStr(int64_t value);
// Upper-case hexadecimal with at least `digits` digits (zero-padded). A
// negative value is written as its 64-bit two's complement.
std::string IntToHex(int64_t value, int digits);

// Strict conversions: optional blanks, optional sign, then decimal digits,
// or hexadecimal digits after "$" or "0x". Anything else, or a value outside
// the type, raises EConvertError "'%s' is not a valid integer value".
int StrToInt(std::string_view s);
int64_t StrToInt64(std::string_view s);
// The same rules without raising: false (and value untouched) on failure.
bool TryStrToInt(std::string_view s, int& value);
bool TryStrToInt64(std::string_view s, int64_t& value);
// The same rules, returning `def` on failure (including out of range).
int StrToIntDef(std::string_view s, int def);
int64_t StrToInt64Def(std::string_view s, int64_t def);
