// Text helpers of the database layer. Numbers are converted with the
// invariant settings so that the process's own decimal separator is never
// read or changed.

#include "db/core/text_utils.h"

#include <algorithm>
#include <memory>

#include "db/core/messages.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text.h"
#include "platform/rtl/variant.h"

namespace {

// Built on the first call and shared by the later ones; C++ guarantees that concurrent first calls
// still build it only once.
const TFormatSettings& SqlSettings() {
  static const TFormatSettings settings = TFormatSettings::Invariant();
  return settings;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An unsigned decimal number made of the whole of `part`; 0 when it is not one.
int ReadUnsigned(std::string_view part) {
  if (part.empty()) return 0;
  int value = 0;
  for (char c : part) {
    // One wrong byte voids the whole part instead of ending it: "1x" gives 0, not 1. A sign or a
    // blank is a wrong byte too.
    if (!IsDigit(c)) return 0;
    // There is no overflow check: the callers pass at most four characters, so the value stays
    // below 10000.
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

// --- Searching and comparing ------------------------------------------------

int FirstDelimiterPos(std::string_view delimiters, std::string_view text) {
  if (delimiters.empty()) return 0;
  const size_t i = text.find_first_of(delimiters);
  // The index is shifted by one so that 0 is free to mean "not found": the ";" in "ab;c" has index
  // 2 and gives 3.
  return i == std::string_view::npos ? 0 : static_cast<int>(i) + 1;
}

int LastDelimiterPos(std::string_view delimiters, std::string_view text) {
  if (delimiters.empty()) return 0;
  const size_t i = text.find_last_of(delimiters);
  return i == std::string_view::npos ? 0 : static_cast<int>(i) + 1;
}

bool StartsWithText(std::string_view text, std::string_view prefix) {
  // substr cuts its length to what the text has, so a text shorter than the prefix compares
  // unequal and nothing is raised.
  return text.substr(0, prefix.size()) == prefix;
}

bool EndsWithText(std::string_view text, std::string_view suffix) {
  // The size test has to come first: with a longer suffix the unsigned subtraction would wrap and
  // substr would throw.
  return suffix.size() <= text.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// --- Numbers ----------------------------------------------------------------

long double SqlTextToFloatDef(std::string_view text, long double defaultValue) {
  // Only a "$" at the very front is taken. The view is a copy, so narrowing it leaves the caller's
  // text as it was.
  if (!text.empty() && text.front() == '$') text.remove_prefix(1);
  return StrToFloatDef(text, defaultValue, SqlSettings());
}

long double SqlTextToFloat(std::string_view text) { return StrToFloat(text, SqlSettings()); }

// Powers of ten that are exact doubles.
static constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Both the integer and the power of ten are exact doubles, so the one
// division is the correctly rounded value of the text.
bool TryReadPlainDecimal(std::string_view text, double& value) {
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  uint64_t digits = 0;
  // AccumulateDigits moves `p` past the run it reads, so the distance from this mark is the number
  // of digits.
  const char* const whole = p;
  AccumulateDigits(p, end, digits);
  size_t count = static_cast<size_t>(p - whole);
  size_t fraction = 0;
  // `digits` runs on across the point: "123.45" gives 12345 with fraction 2, and 12345 / 100 is
  // the result.
  if (p != end && *p == '.') {
    const char* const part = ++p;
    AccumulateDigits(p, end, digits);
    fraction = static_cast<size_t>(p - part);
    // A point needs a digit after it, so "5." is refused; ".5" passes, since no digit is required
    // before the point.
    if (fraction == 0) return false;
  }
  // Leading zeros count as well, so a long text can be refused although its value is small. The
  // limit of 19 also keeps `fraction` inside the table of powers.
  count += fraction;
  // At most 19 digits cannot overflow the 64-bit accumulator.
  if (p != end || count == 0 || count > 19 || digits >= (uint64_t{1} << 53)) return false;
  double result = static_cast<double>(digits);
  if (fraction > 0) result /= kExactPowersOfTen[fraction];
  // `value` is written only here, after the last check, which is what leaves it untouched on a
  // refusal. "-0" gives a negative zero.
  value = negative ? -result : result;
  return true;
}

std::string FloatToSqlText(long double value) { return FloatToStr(value, SqlSettings()); }

// --- Booleans and addresses ---------------------------------------------------

bool TextToBoolean(std::string_view text) {
  const std::string upper = UpperCase(text);
  if (upper == "Y" || upper == "YES" || upper == "T" || upper == "TRUE") return true;
  // A text that is none of the words counts by its integer value: "2" is true, while "0", "no" and
  // the empty text give 0 and so false.
  return StrToInt64Def(upper, 0) != 0;
}

bool IsIpAddressText(std::string_view text) {
  int parts = 0;
  size_t start = 0;
  while (true) {
    const size_t dot = text.find('.', start);
    const std::string_view part =
        text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // The length limit refuses empty parts, as in "1..2.3", and keeps `value` at 999 or less, so
    // it cannot overflow. Leading zeros pass: "001" is a valid part.
    if (part.empty() || part.size() > 3) return false;
    int value = 0;
    for (char c : part) {
      if (!IsDigit(c)) return false;
      value = value * 10 + (c - '0');
    }
    if (value > 255) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    if (parts == 4) return false;  // a fourth dot
    start = dot + 1;
  }
  // Too few parts are caught here: "1.2.3" leaves the loop with 3.
  return parts == 4;
}

// --- Splitting --------------------------------------------------------------

TStringList* SplitText(std::string_view text, std::string_view delimiters) {
  // The unique_ptr frees the list if an Add throws; release() passes it to the caller only once it
  // is complete.
  auto list = std::make_unique<TStringList>();
  while (true) {
    const int pos = FirstDelimiterPos(delimiters, text);
    if (pos == 0) break;
    // `pos` is 1-based, so pos - 1 bytes lie before the delimiter, and removing `pos` bytes takes
    // the delimiter along. For "a,,b" cut at "," the second turn finds pos 1 and adds nothing,
    // which leaves "a" and "b".
    if (pos > 1) list->Add(std::string(text.substr(0, pos - 1)));
    text.remove_prefix(pos);
  }
  if (!text.empty()) list->Add(std::string(text));
  return list.release();
}

void AssignSplitText(TStrings* list, std::string_view text, std::string_view delimiters) {
  std::unique_ptr<TStringList> parts(SplitText(text, delimiters));
  list->Assign(parts.get());
}

TStringList* SplitTextAtString(std::string_view text, std::string_view delimiter) {
  auto list = std::make_unique<TStringList>();
  // An empty delimiter would be found at position 0 again and again without shortening the text,
  // so the loop is skipped and the whole text becomes one line.
  if (!delimiter.empty()) {
    size_t pos;
    while ((pos = text.find(delimiter)) != std::string_view::npos) {
      // Cut at "--", the text "a----b" gives "a", "" and "b", while "a--" gives just "a".
      list->Add(std::string(text.substr(0, pos)));
      text.remove_prefix(pos + delimiter.size());
    }
  }
  if (!text.empty()) list->Add(std::string(text));
  return list.release();
}

void AssignSplitTextAtString(TStrings* list, std::string_view text, std::string_view delimiter) {
  std::unique_ptr<TStringList> parts(SplitTextAtString(text, delimiter));
  // The list is cleared only after the split is complete, so a failure while splitting leaves its
  // lines alone.
  list->Clear();
  list->AddStrings(parts.get());
}

// --- Bytes ------------------------------------------------------------------

std::string BufferToString(const char* buffer, int length) {
  if (buffer == nullptr || length <= 0) return std::string();
  return std::string(buffer, static_cast<size_t>(length));
}

std::string BytesToString(const TByteDynArray& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

TByteDynArray StringToBytes(std::string_view text) {
  return TByteDynArray(text.begin(), text.end());
}

// --- Date-time text ---------------------------------------------------------

TDateTime AnsiSqlTextToDateTime(std::string_view text) {
  // Stays 0 when the date is missing or invalid; a readable time is then the whole result.
  TDateTime result = 0;
  std::string_view rest = text;
  if (text.size() >= 10) {
    const int year = ReadUnsigned(text.substr(0, 4));
    const int month = ReadUnsigned(text.substr(5, 2));
    const int day = ReadUnsigned(text.substr(8, 2));
    if (year != 0 && month != 0 && day != 0) {
      TDateTime date;
      if (TryEncodeDate(year, month, day, date)) result = date;
    }
    // The time starts at index 11, behind the date and one separator. substr throws for a start
    // past the end, so min holds it at the text's size: a bare date of 10 characters leaves `rest`
    // empty.
    rest = text.substr(std::min<size_t>(11, text.size()), 8);
  }
  if (rest.size() >= 8) {
    const int hour = ReadUnsigned(rest.substr(0, 2));
    const int minute = ReadUnsigned(rest.substr(3, 2));
    const int second = ReadUnsigned(rest.substr(6, 2));
    TDateTime time;
    if (TryEncodeTime(hour, minute, second, 0, time)) {
      // Below 0 the fraction of a TDateTime counts away from zero: 1899-12-29 is -1, and 06:00 on
      // that day is -1.25, so the time is subtracted.
      result = result >= 0 ? result + time : result - time;
    }
  }
  return result;
}

std::string DateTimeToAnsiSqlText(TDateTime value) {
  return FormatDateTime("yyyy-mm-dd hh:nn:ss", value, SqlSettings());
}

// --- Backslash escaping -------------------------------------------------------

std::string EncodeBackslashText(std::string_view text) {
  // The first pass works out the exact size, so the second appends without reallocating. Both
  // passes must treat the same characters alike.
  size_t length = 0;
  for (char c : text) {
    length += (c == '"' || c == '\'' || c == '\\') ? 2 : c == '\0' ? 4 : 1;
  }
  std::string result;
  result.reserve(length);
  for (char c : text) {
    if (c == '"' || c == '\'' || c == '\\') {
      result += '\\';
      result += c;
    } else if (c == '\0') {
      // With three digits each time, a digit that follows in the text is not drawn into the
      // escape: a zero byte and "7" become "\0007", which DecodeBackslashText turns back into the
      // same two bytes.
      result += "\\000";
    } else {
      result += c;
    }
  }
  return result;
}

std::string DecodeBackslashText(std::string_view text) {
  std::string result;
  // No escape decodes to more bytes than it is written with, so the size of the input is enough.
  result.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c != '\\' || i + 1 >= text.size()) {
      result += c;  // a plain byte, or a lone trailing backslash
      ++i;
      continue;
    }
    const char next = text[i + 1];
    if (!IsDigit(next)) {
      result += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next;
      // Three characters must follow the backslash: "\101" gives 64 + 0 + 1 = 65, the letter "A",
      // while "\12" at the end of the text goes to the last branch.
      i += 2;
    } else if (i + 3 < text.size()) {
      // Octal escape: the second and third characters are taken as digits
      // unchecked; the byte keeps the low 8 bits.
      const int value = ((next - '0') << 6) | ((text[i + 2] - '0') << 3) | (text[i + 3] - '0');
      result += static_cast<char>(value & 0xFF);
      i += 4;
    } else {
      result.append(text.substr(i));  // octal escape cut short: kept as written
      break;
    }
  }
  return result;
}

// --- Bytes and Variant arrays ---------------------------------------------------

Variant BytesToVariant(const TByteDynArray& bytes) {
  // An empty array gets the bounds 0 .. -1, for which VariantToBytes computes a count of 0 and
  // returns an empty array again.
  Variant result = VarArrayCreate({0, static_cast<int>(bytes.size()) - 1}, varByte);
  if (!bytes.empty()) std::copy(bytes.begin(), bytes.end(), result.Array()->Bytes());
  return result;
}

TByteDynArray VariantToBytes(const Variant& value) {
  const TVarArray* array = value.Array();
  // Elements 0 .. high bound are read, so an array whose low bound lies above
  // 0 lacks some of them and is refused like any other wrong Variant.
  if (array == nullptr || array->DimCount() != 1 || array->ElementType() != varByte ||
      array->LowBound(1) > 0) {
    throw Exception(SInvalidVarByteArray);
  }
  const int low = array->LowBound(1);
  // Elements below 0 are not returned. Bounds -2 .. 3 give a count of 4, and subtracting the low
  // bound moves the pointer 2 bytes on, to element 0.
  const int count = array->HighBound(1) + 1;
  if (count <= 0) return TByteDynArray();
  const uint8_t* bytes = array->Bytes() - low;  // bytes[i] is element i
  return TByteDynArray(bytes, bytes + count);
}
