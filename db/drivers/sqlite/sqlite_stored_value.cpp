#include "db/drivers/sqlite/sqlite_stored_value.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "db/core/exact_text.h"
#include "db/core/text_utils.h"
#include "db/core/wildcard.h"
#include "db/dbc/dbc_utils.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/kit/text_value.h"
#include "db/drivers/kit/timestamp_text.h"
#include "db/drivers/sqlite/sqlite_utils.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/format.h"

namespace {

// An integer beyond the range of the getter's type raises (the engine's
// integers are 64-bit, whatever width a column was declared with);
// booleans are whole numbers other than zero or the yes-words.
const TDbTextValuePolicy kStoredTextPolicy{ioRaise, false, false};

constexpr char SNotANumber[] = "The value of column %d is no number and cannot be read as %s: '%s'";

// A dashed date at the start ("2004-02-29..."), and a time anywhere.
constexpr char kDashedDatePattern[] = "?\?\?\?-?\?-?\?*";
constexpr char kColonTimePattern[] = "*?\?:?\?:?\?*";

[[noreturn]] void RaiseNotANumber(std::string_view text, int32_t column, TDbSQLType type) {
  // A long text is named by its start.
  std::string shown(text.substr(0, 40));
  if (text.size() > shown.size()) shown += "...";
  for (char& c : shown)
    if (c == '\0') c = ' ';
  throw EDbSQLException(Format(SNotANumber, column, GetSqlTypeName(type), shown));
}

}  // namespace

// Eight bytes at a time.
bool IsPlainAscii(const char* text, size_t length) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHighs = 0x8080808080808080ULL;
  size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t word;
    std::memcpy(&word, text + i, sizeof word);
    // A zero byte borrows into its high bit; a byte from 128 has it set.
    if (((word - kOnes) | word) & kHighs) return false;
  }
  for (; i < length; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == 0 || c >= 0x80) return false;
  }
  return true;
}

TSQLiteStoredValue::TSQLiteStoredValue(const TSQLiteValue& value) : Kind(value.Kind) {
  switch (value.Kind) {
    case svInteger:
      Integer = value.Integer;
      break;
    case svFloat:
      Float = value.Float;
      break;
    case svText:
    case svBlob:
      if (value.Bytes) Bytes.assign(value.Bytes, static_cast<size_t>(value.Length));
      break;
    default:
      Kind = svNull;
      break;
  }
}

TSQLiteValue TSQLiteStoredValue::View() const {
  TSQLiteValue value;
  value.Kind = Kind;
  value.Length = 0;
  value.Integer = 0;
  if (Kind == svInteger) {
    value.Integer = Integer;
  } else if (Kind == svFloat) {
    value.Float = Float;
  } else if (Kind == svText || Kind == svBlob) {
    value.Bytes = Bytes.c_str();
    value.Length = static_cast<int32_t>(Bytes.size());
  }
  return value;
}

void SQLiteFloatText(double value, std::string& text) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  text.assign(buffer, result.ptr);
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
}

std::string SQLiteStoredLiteral(const TSQLiteValue& value) {
  switch (value.Kind) {
    case svInteger: {
      char buffer[24];
      const auto result = std::to_chars(buffer, buffer + sizeof buffer, value.Integer);
      return std::string(buffer, result.ptr);
    }
    case svFloat: {
      // The engine reads an infinity from a literal beyond the double's
      // range, and stores no NaN (it becomes NULL).
      if (std::isnan(value.Float)) return "NULL";
      if (std::isinf(value.Float)) return value.Float > 0 ? "9e999" : "-9e999";
      std::string text;
      SQLiteFloatText(value.Float, text);
      return text;
    }
    case svText: {
      const std::string_view bytes(value.Bytes ? value.Bytes : "",
                                   static_cast<size_t>(value.Length));
      // Beyond plain ASCII, the bytes themselves: the statement's text is
      // converted to the file's encoding, a blob literal is not.
      if (IsPlainAscii(bytes.data(), bytes.size())) return QuoteSQLiteText(bytes);
      return "CAST(" + SQLiteBlobLiteral(bytes) + " AS TEXT)";
    }
    case svBlob:
      return SQLiteBlobLiteral(
          std::string_view(value.Bytes ? value.Bytes : "", static_cast<size_t>(value.Length)));
    default:
      return "NULL";
  }
}

std::string_view SQLiteLayerText(const TSQLiteValue& value, bool binaryColumn,
                                 std::string& buffer) {
  switch (value.Kind) {
    case svInteger: {
      char digits[24];
      const auto result = std::to_chars(digits, digits + sizeof digits, value.Integer);
      buffer.assign(digits, result.ptr);
      return buffer;
    }
    case svFloat:
      SQLiteFloatText(value.Float, buffer);
      return buffer;
    case svText: {
      const std::string_view text(value.Bytes ? value.Bytes : "",
                                  static_cast<size_t>(value.Length));
      if (binaryColumn || !IsSQLiteUtf8Text(text)) return text;
      buffer = Utf8ToCp1250(text);
      return buffer;
    }
    case svBlob:
      buffer.assign(value.Bytes ? value.Bytes : "", static_cast<size_t>(value.Length));
      return buffer;
    default:
      return std::string_view();
  }
}

bool IsSQLiteNumberText(std::string_view text) {
  if (text.empty()) return false;
  if (IsDecimalNumberText(text)) return true;
  const char* const end = text.data() + text.size();
  double value;
  const auto [last, error] = std::from_chars(text.data(), end, value);
  return last == end && (error == std::errc() || error == std::errc::result_out_of_range);
}

int64_t SQLiteWholeOf(std::string_view text, int64_t minimum, int64_t maximum, int32_t column,
                      TDbSQLType type) {
  int64_t value;
  if (TryReadPlainIntegerText(text, minimum, maximum, value)) return value;
  if (!IsSQLiteNumberText(text)) RaiseNotANumber(text, column, type);
  // Any other number as the layer reads a number into an integer: its
  // whole part, and an error beyond the type's range.
  const TDbConversionContext context{column, 0};
  if (IsDecimalNumberText(text)) {
    if (DecimalTextToInteger(text, minimum, maximum, value) == ifOutOfRange)
      RaiseValueOutOfRange(context, text, type);
    return value;
  }
  const double truncated = std::trunc(SQLiteDoubleOf(text, column, type));
  if (!(truncated >= static_cast<double>(minimum) && truncated <= static_cast<double>(maximum) &&
        truncated < 0x1p63))
    RaiseValueOutOfRange(context, text, type);
  return static_cast<int64_t>(truncated);
}

double SQLiteDoubleOf(std::string_view text, int32_t column, TDbSQLType type) {
  if (!IsSQLiteNumberText(text)) RaiseNotANumber(text, column, type);
  double value = 0;
  if (IsDecimalNumberText(text)) {
    if (!DecimalTextToFloat(text, value))
      RaiseValueOutOfRange(TDbConversionContext{column, 0}, text, type);
    return value;
  }
  const auto [last, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc()) RaiseValueOutOfRange(TDbConversionContext{column, 0}, text, type);
  return value;
}

long double SQLiteDecimalOf(std::string_view text, int32_t column) {
  if (!IsSQLiteNumberText(text)) RaiseNotANumber(text, column, stBigDecimal);
  // A decimal text exactly; the engine's other number texts (a double's
  // exponent form, infinities) as the double they stand for.
  long double value = 0;
  if (IsDecimalNumberText(text)) {
    if (!DecimalTextToFloat(text, value))
      RaiseValueOutOfRange(TDbConversionContext{column, 0}, text, stBigDecimal);
    return value;
  }
  return SQLiteDoubleOf(text, column, stBigDecimal);
}

bool SQLiteBooleanOf(std::string_view text) {
  // A number is true when it is not zero (as the layer reads a number as
  // a boolean); other texts by the yes-words.
  if (IsDecimalNumberText(text)) return CompareDecimalNumberTexts(text, "0") != 0;
  if (IsSQLiteNumberText(text)) {
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value != 0;
  }
  return ReadBooleanText(text, kStoredTextPolicy);
}

TDateTime SQLiteMomentOf(std::string_view text, bool timeOfDay) {
  // The texts this layer writes ("yyyy-mm-dd hh:mm:ss.fff", "hh:mm:ss.fff")
  // are read exactly, fraction included; other texts by fixed positions.
  TDbMomentParts parts;
  if (timeOfDay && ReadTimeText(text, parts)) return DurationPartsToDays(parts);
  long double days = 0;
  if (!timeOfDay) {
    // The common whole-second text first: the same day count, read at once.
    if (ReadWholeSecondMomentText(text, days)) return static_cast<TDateTime>(days);
    if (ReadDateTimeText(text, parts) && MomentPartsToDays(parts, days))
      return static_cast<TDateTime>(days);
  }
  // A text with a zero byte is no date.
  if (text.find('\0') != std::string_view::npos) return 0;
  if (MatchWildcard(timeOfDay ? kColonTimePattern : kDashedDatePattern, text))
    return AnsiSqlTextToDateTime(text);
  return DecodeCompactTimestampText(text);
}

bool SQLiteMomentReads(std::string_view text, bool timeOfDay, TDateTime& value) {
  value = SQLiteMomentOf(text, timeOfDay);
  if (value != 0) return true;
  TDbMomentParts parts;
  long double days = 0;
  return !timeOfDay && ReadDateTimeText(text, parts) && MomentPartsToDays(parts, days);
}

std::string SQLiteBytesOf(TSQLiteValueKind kind, std::string_view text, bool binaryColumn) {
  if (kind == svText && binaryColumn) return DecodeSQLiteString(text);
  return std::string(text);
}

void TDbSQLiteHeldValues::Hold(int32_t row, int32_t column, const TSQLiteValue& value) {
  values_[Key(row, column)] = TSQLiteStoredValue(value);
  rows_.insert(row);
}

const TSQLiteStoredValue* TDbSQLiteHeldValues::Find(int32_t row, int32_t column) const {
  if (values_.empty()) return nullptr;
  const auto found = values_.find(Key(row, column));
  return found == values_.end() ? nullptr : &found->second;
}
