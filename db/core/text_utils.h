#pragma once
// Text, number, boolean, byte and date-time helpers shared by the whole
// database layer. SQL texts always use "." as the decimal separator and
// "yyyy-mm-dd hh:nn:ss" for date-times, whatever the user's settings are.
// Positions are 1-based; none of the routines keeps state between calls.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/datetime.h"

class TStrings;
class TStringList;
class Variant;

// The layer's binary values.
using TByteDynArray = std::vector<uint8_t>;

// --- Searching and comparing ------------------------------------------------

// Position of the first byte of `text` that is one of `delimiters`; 0 when
// there is none (also for an empty text or delimiter set).
int FirstDelimiterPos(std::string_view delimiters, std::string_view text);
// Position of the last byte of `text` that is one of `delimiters`; 0 when none.
int LastDelimiterPos(std::string_view delimiters, std::string_view text);
// Exact (case-sensitive) prefix and suffix tests; an empty prefix or suffix
// always matches.
bool StartsWithText(std::string_view text, std::string_view prefix);
bool EndsWithText(std::string_view text, std::string_view suffix);

// --- Numbers ----------------------------------------------------------------

// The number held by an SQL text ("." decimal separator); one leading "$" is
// dropped. Returns `defaultValue` when the text is no number.
long double SqlTextToFloatDef(std::string_view text, long double defaultValue);
// As SqlTextToFloatDef without dropping "$"; a text that is no number raises
// EConvertError "'%s' is not a valid floating point value".
long double SqlTextToFloat(std::string_view text);
// Adds the run of decimal digits that starts at `p` (and ends before `end`)
// to `digits`, times ten for each digit, and leaves `p` after the run, as a
// loop over the digits one by one would (wrapping past 2^64 alike); eight
// digits are taken in one step wherever eight are there.
inline void AccumulateDigits(const char*& p, const char* end, uint64_t& digits) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ULL, kZeros = 0x3030303030303030ULL;
    while (end - p >= 8) {
      uint64_t chunk;
      std::memcpy(&chunk, p, sizeof chunk);
      // Eight digits: every byte's high half is 3, and still 3 after adding 6
      // (no byte carries into the next: each is at most 0x3F then).
      if ((chunk & kHigh) != kZeros || ((chunk + 0x0606060606060606ULL) & kHigh) != kZeros) break;
      chunk -= kZeros;
      // The first digit is the lowest byte: pairs, then fours, then all eight.
      chunk = chunk * 10 + (chunk >> 8);
      chunk = ((chunk & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32)) +
               ((chunk >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32))) >>
              32;
      digits = digits * 100000000 + (chunk & 0xFFFFFFFFULL);
      p += 8;
    }
  }
  for (; p != end; ++p) {
    const unsigned d = static_cast<unsigned char>(*p) - unsigned{'0'};
    if (d > 9) break;
    digits = digits * 10 + d;
  }
}
// Reads a plain decimal text ("-123.45": an optional minus, digits, at most
// one point with digits after it) of at most 19 digits that form an integer
// below 2^53, exactly as a correctly rounding parser would, with one
// division. False (value untouched) for any other
// text; callers then use a general parser.
bool TryReadPlainDecimal(std::string_view text, double& value);
// The SQL literal of a number: general format, up to 15 significant digits,
// "." as the decimal separator, no thousands separators.
std::string FloatToSqlText(long double value);

// --- Booleans and addresses ---------------------------------------------------

// True for "Y", "YES", "T", "TRUE" (ASCII letters in any case) and for any
// text that reads as a non-zero integer; false otherwise.
bool TextToBoolean(std::string_view text);
// True for a dotted IPv4 address: four parts of 1 to 3 decimal digits, each
// at most 255. Never raises.
bool IsIpAddressText(std::string_view text);

// --- Splitting --------------------------------------------------------------

// Cuts `text` at every byte that is one of `delimiters`; empty parts are
// dropped. The caller owns (and deletes) the returned list.
TStringList* SplitText(std::string_view text, std::string_view delimiters);
// As SplitText, replacing the lines of the caller's list.
void AssignSplitText(TStrings* list, std::string_view text, std::string_view delimiters);
// Cuts `text` at every occurrence of the whole `delimiter`; empty parts
// before an occurrence are kept, an empty remainder is not. The caller owns
// the returned list.
TStringList* SplitTextAtString(std::string_view text, std::string_view delimiter);
// As SplitTextAtString, replacing the lines of the caller's list.
void AssignSplitTextAtString(TStrings* list, std::string_view text, std::string_view delimiter);

// --- Bytes ------------------------------------------------------------------

// Exactly `length` bytes from `buffer` (zero bytes included); "" for a null
// buffer or a length below 1.
std::string BufferToString(const char* buffer, int length);
std::string BytesToString(const TByteDynArray& bytes);
TByteDynArray StringToBytes(std::string_view text);
// A one-dimensional Variant array of bytes with bounds 0 .. length - 1.
Variant BytesToVariant(const TByteDynArray& bytes);
// The bytes of a one-dimensional Variant array of bytes; any other Variant
// raises Exception "Invalid VarByte array".
TByteDynArray VariantToBytes(const Variant& value);

// --- Date-time text ---------------------------------------------------------

// Reads "yyyy-mm-dd hh:nn:ss", "yyyy-mm-dd" or "hh:nn:ss" by fixed positions
// (the separators are not looked at). Unreadable or invalid parts are left
// out; nothing readable gives 0. Never raises.
TDateTime AnsiSqlTextToDateTime(std::string_view text);
// "yyyy-mm-dd hh:nn:ss"; fractions of a second are dropped.
std::string DateTimeToAnsiSqlText(TDateTime value);

// --- Backslash escaping of string literals -------------------------------------

// Writes each quote, double quote and backslash with a backslash before it
// and a zero byte as "\000"; every other byte is copied.
std::string EncodeBackslashText(std::string_view text);
// Undoes the escaping: "\n", "\r", "\t" give line feed, carriage return and
// tab, a backslash and three digits an octal byte, a backslash and any other
// character that character. An escape cut short by the end of the text (a
// lone trailing backslash, a digit with fewer than two characters after it)
// is copied as it stands; nothing beyond the text is read.
std::string DecodeBackslashText(std::string_view text);
