// Column type mapping, compact timestamps and the client error check of the
// MySQL driver.

#include "db/mysql/mysql_utils.h"

#include "db/core/messages.h"
#include "db/dbc/driver_manager.h"
#include "db/dbc/sql_exception.h"
#include "db/mysql/mysql_plain_driver.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text.h"

namespace {

constexpr int32_t kUnsignedFlag = 32;
constexpr int32_t kBinaryFlag = 128;

// Upper-cases ASCII letters only.
std::string AsciiUpper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

bool EndsWith(const std::string& text, const std::string& suffix) {
  // The size test comes first because the subtraction would wrap around for a text shorter than
  // the suffix.
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// `count` characters from 1-based position `pos` as a decimal number; 0
// when they are no number.
int NumberAt(const std::string& text, int pos, int count) {
  return StrToIntDef(Copy(text, pos, count), 0);
}

}  // namespace

// Unsigned integer columns move to a wider type because the signed one of the same size lacks
// their upper half: an unsigned TINY can hold 255, so it becomes stShort instead of stByte.
TDbSQLType MySqlFieldToSqlType(IDbMySQLPlainDriver* plainDriver, MYSQL_FIELD* field,
                               int32_t flags) {
  const bool isUnsigned = (flags & kUnsignedFlag) != 0;
  switch (plainDriver->GetFieldType(field)) {
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
      // With no decimals the column is an integer, and the reported length picks its size: 11
      // gives stLong, 10 gives stInteger.
      if (plainDriver->GetFieldDecimals(field) != 0) return stDouble;
      return plainDriver->GetFieldLength(field) >= 11 ? stLong : stInteger;
    case MYSQL_TYPE_TINY:
      return isUnsigned ? stShort : stByte;
    case MYSQL_TYPE_SHORT:
      return isUnsigned ? stInteger : stShort;
    case MYSQL_TYPE_LONG:
      return isUnsigned ? stLong : stInteger;
    case MYSQL_TYPE_FLOAT:
      return stFloat;
    case MYSQL_TYPE_DOUBLE:
      return stDouble;
    case MYSQL_TYPE_NULL:
      return stString;
    case MYSQL_TYPE_TIMESTAMP:
      return stTimestamp;
    case MYSQL_TYPE_LONGLONG:
      return isUnsigned ? stBigDecimal : stLong;
    case MYSQL_TYPE_INT24:
      return isUnsigned ? stLong : stInteger;
    case MYSQL_TYPE_DATE:
      return stDate;
    case MYSQL_TYPE_TIME:
      return stTime;
    case MYSQL_TYPE_DATETIME:
      return stTimestamp;
    case MYSQL_TYPE_YEAR:
      return isUnsigned ? stInteger : stShort;
    case MYSQL_TYPE_NEWDATE:
      return stDate;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
      // The server reports TEXT columns under the BLOB types too; the binary flag tells them
      // apart.
      return (flags & kBinaryFlag) != 0 ? stBinaryStream : stAsciiStream;
    default:
      return stString;
  }
}

// Works from declared type names rather than a live field: typeName selects the branch, while
// typeText supplies the sign, precision and ENUM values. Both are upper-cased first, so case does
// not matter, and an unlisted name gives stUnknown.
TDbSQLType MySqlTypeNameToSqlType(const std::string& typeName, const std::string& typeText) {
  std::string name = AsciiUpper(typeName);
  const std::string text = AsciiUpper(typeText);
  const std::string::size_type blank = name.find(' ');
  // "INT UNSIGNED" is cut to "INT" so that the exact comparisons below match.
  if (blank != std::string::npos) name.erase(blank);
  const bool isUnsigned = EndsWith(text, "UNSIGNED");

  if (name == "TINYINT") return isUnsigned ? stShort : stByte;
  if (name == "YEAR") return stShort;
  if (name == "SMALLINT") return isUnsigned ? stInteger : stShort;
  if (name == "MEDIUMINT") return stInteger;
  if (name == "INT") {
    if (StartsWith(text, "INT(10)") || StartsWith(text, "INT(11)"))
      return isUnsigned ? stLong : stInteger;
    return stInteger;
  }
  if (name == "INTEGER") return isUnsigned ? stLong : stInteger;
  if (name == "BIGINT") return stLong;
  if (name == "INT24") return stLong;
  if (name == "REAL" || name == "FLOAT") return isUnsigned ? stDouble : stFloat;
  if (name == "DECIMAL") {
    if (EndsWith(text, ",0)")) {
      // The precision between "DECIMAL(" and ",0)"; a text that is no
      // number there raises the conversion error.
      const int precision = StrToInt(Copy(text, 9, Length(text) - 11));
      // "DECIMAL(10,0)" has 13 characters, so 2 are copied and 10 gives stLong; "DECIMAL(9,0)"
      // gives stInteger, as nine digits fit 32 bits.
      return precision >= 10 ? stLong : stInteger;
    }
    return stDouble;
  }
  if (name == "DOUBLE") return stDouble;
  if (name == "CHAR" || name == "VARCHAR") return stString;
  if (name == "VARBINARY" || name == "BINARY") return stBytes;
  if (name == "DATE") return stDate;
  if (name == "TIME") return stTime;
  if (name == "TIMESTAMP" || name == "DATETIME") return stTimestamp;
  if (name == "TINYBLOB" || name == "BLOB" || name == "MEDIUMBLOB" || name == "LONGBLOB")
    return stBinaryStream;
  if (name == "TINYTEXT" || name == "TEXT" || name == "MEDIUMTEXT" || name == "LONGTEXT")
    return stAsciiStream;
  // Only a two-value Y/N list, in either order and without spaces, counts as a boolean.
  if (name == "ENUM")
    return (text == "ENUM('Y','N')" || text == "ENUM('N','Y')") ? stBoolean : stString;
  if (name == "SET") return stString;
  return stUnknown;
}

// The text has no separators, so its length decides which fields exist and where they start.
// "20240315123045" has 14 characters: year 2024, month 03 at position 5, day 15 at 7 and 12:30:45
// from 9. With 12 characters the year takes two and the month starts at 3.
TDateTime DecodeMySqlTimestampText(const std::string& text) {
  const int length = Length(text);
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  int monthPos;
  if (length == 14 || length == 8) {
    year = NumberAt(text, 1, 4);
    monthPos = 5;
  } else {
    year = NumberAt(text, 1, 2);
    monthPos = 3;
  }
  if (length > 2) month = NumberAt(text, monthPos, 2);
  if (length > 4) day = NumberAt(text, monthPos + 2, 2);
  // Eight characters hold only a date, yet pass this test: the copy at position 9 is empty and the
  // hour stays 0.
  if (length > 6) hour = NumberAt(text, monthPos + 4, 2);
  if (length > 8) minute = NumberAt(text, monthPos + 6, 2);
  if (length > 10) second = NumberAt(text, monthPos + 8, 2);

  TDateTime datePart = 0;
  // A zero date, or one the calendar lacks such as 31 February, leaves the date part at 0.
  if (year != 0 && month != 0 && day != 0) {
    TDateTime value;
    if (TryEncodeDate(year, month, day, value)) datePart = value;
  }
  TDateTime timePart;
  // A TDateTime counts days, with the time as a fraction: 12:00 adds 0.5. An impossible time is
  // dropped and the date kept.
  if (TryEncodeTime(hour, minute, second, 0, timePart)) return datePart + timePart;
  return datePart;
}

void RaiseOnMySqlError(IDbMySQLPlainDriver* plainDriver, MYSQL* handle, TDbLogCategory category,
                       const std::string& logMessage) {
  // Trimmed of blanks and control characters at both ends.
  const std::string errorText = Trim(plainDriver->GetLastError(handle));
  const int32_t errorCode = plainDriver->GetLastErrorCode(handle);
  if (errorCode == 0 || errorText.empty()) return;
  // Logged before the throw together with logMessage, which the exception itself does not carry.
  DriverManager->LogError(category, plainDriver->GetProtocol(), logMessage, errorCode, errorText);
  throw EDbSQLException(errorCode, Format(SSQLError, errorText));
}
