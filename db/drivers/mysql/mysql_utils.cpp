// Column type mapping, compact timestamps and the client error check of the
// MySQL driver.

#include "db/drivers/mysql/mysql_utils.h"

#include "db/drivers/kit/timestamp_text.h"

#include "db/core/exact_text.h"
#include "db/core/messages.h"
#include "db/dbc/driver_manager.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/mysql/mysql_plain_driver.h"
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

// The type that holds every value of DECIMAL(precision, scale) exactly:
// integers while they fit, doubles while their digits round-trip, else the
// exact decimal.
TDbSQLType DecimalSqlType(int precision, int scale) {
  if (scale == 0) return precision <= 9 ? stInteger : precision <= 18 ? stLong : stBigDecimal;
  return precision <= 15 ? stDouble : stBigDecimal;
}

}  // namespace

TDbSQLType MySqlFieldToSqlType(IDbMySQLPlainDriver* plainDriver, MYSQL_FIELD* field,
                               int32_t flags) {
  const bool isUnsigned = (flags & kUnsignedFlag) != 0;
  switch (plainDriver->GetFieldType(field)) {
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL: {
      // The length counts the point and the sign besides the digits.
      const int decimals = plainDriver->GetFieldDecimals(field);
      const int length = static_cast<int>(plainDriver->GetFieldLength(field));
      return DecimalSqlType(length - (decimals > 0 ? 1 : 0) - (isUnsigned ? 0 : 1), decimals);
    }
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
    case MYSQL_TYPE_BIT:
      // The bits as the server sends them: bytes, most significant first.
      return stBytes;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
      return (flags & kBinaryFlag) != 0 ? stBinaryStream : stAsciiStream;
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_VARCHAR:
      // BINARY and VARBINARY hold bytes (the binary character set), as the
      // catalog types them; a text with a binary collation stays a text.
      return field->charsetnr == kBinaryCharset ? stBytes : stString;
    default:
      return stString;
  }
}

int32_t MySqlBytesPerCharacter(const std::string& characterSet) {
  static const std::pair<const char*, int32_t> kMultiByte[] = {
      {"utf8mb4", 4}, {"utf8mb3", 3}, {"utf8", 3},  {"utf16le", 4}, {"utf16", 4},
      {"utf32", 4},   {"ucs2", 2},    {"big5", 2},  {"sjis", 2},    {"cp932", 2},
      {"euckr", 2},   {"gb2312", 2},  {"gbk", 2},   {"gb18030", 4}, {"ujis", 3},
      {"eucjpms", 3}};
  const std::string name = LowerCase(Trim(characterSet));
  for (const auto& [set, bytes] : kMultiByte)
    if (name == set) return bytes;
  return 1;
}

TDbSQLType MySqlTypeNameToSqlType(const std::string& typeName, const std::string& typeText) {
  std::string name = AsciiUpper(typeName);
  const std::string text = AsciiUpper(typeText);
  const std::string::size_type blank = name.find(' ');
  if (blank != std::string::npos) name.erase(blank);
  // "unsigned" may be followed by "zerofill".
  const bool isUnsigned = text.find(" UNSIGNED") != std::string::npos;

  if (name == "TINYINT") return isUnsigned ? stShort : stByte;
  if (name == "YEAR") return stShort;
  if (name == "SMALLINT") return isUnsigned ? stInteger : stShort;
  if (name == "MEDIUMINT") return stInteger;
  // An unsigned INT of any display width goes up to 4294967295.
  if (name == "INT" || name == "INTEGER") return isUnsigned ? stLong : stInteger;
  // An unsigned BIGINT goes up to 18446744073709551615: an exact decimal.
  if (name == "BIGINT") return isUnsigned ? stBigDecimal : stLong;
  if (name == "INT24") return stLong;
  if (name == "REAL" || name == "FLOAT") return isUnsigned ? stDouble : stFloat;
  if (name == "DECIMAL" || name == "NUMERIC") {
    // "decimal(p,s)", "decimal(p)" or "decimal" (10,0); a text that is no
    // number there raises the conversion error.
    int precision = 10, scale = 0;
    const std::string::size_type open = text.find('(');
    if (open != std::string::npos) {
      const std::string::size_type close = text.find(')', open);
      const std::string inside = text.substr(open + 1, close - open - 1);
      const std::string::size_type comma = inside.find(',');
      precision = StrToInt(inside.substr(0, comma));
      if (comma != std::string::npos) scale = StrToInt(inside.substr(comma + 1));
    }
    return DecimalSqlType(precision, scale);
  }
  if (name == "BIT") return stBytes;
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
  if (name == "ENUM")
    return (text == "ENUM('Y','N')" || text == "ENUM('N','Y')") ? stBoolean : stString;
  if (name == "SET") return stString;
  return stUnknown;
}

TDateTime DecodeMySqlTimestampText(const std::string& text) {
  return DecodeCompactTimestampText(text);
}

void RaiseOnMySqlError(IDbMySQLPlainDriver* plainDriver, MYSQL* handle, TDbLogCategory category,
                       const std::string& logMessage) {
  // Trimmed of blanks and control characters at both ends.
  const std::string errorText = Trim(plainDriver->GetLastError(handle));
  const int32_t errorCode = plainDriver->GetLastErrorCode(handle);
  if (errorCode == 0 || errorText.empty()) return;
  DriverManager->LogError(category, plainDriver->GetProtocol(), logMessage, errorCode, errorText);
  throw EDbSQLException(errorCode, Format(SSQLError, errorText),
                        plainDriver->GetLastSqlState(handle));
}

void RaiseMySqlFailure(IDbMySQLPlainDriver* plainDriver, MYSQL* handle, TDbLogCategory category,
                       const std::string& logMessage) {
  RaiseOnMySqlError(plainDriver, handle, category, logMessage);
  std::string errorText = Trim(plainDriver->GetLastError(handle));
  if (errorText.empty()) errorText = SUnknownError;
  int32_t errorCode = plainDriver->GetLastErrorCode(handle);
  if (errorCode == 0) errorCode = -1;
  DriverManager->LogError(category, plainDriver->GetProtocol(), logMessage, errorCode, errorText);
  throw EDbSQLException(errorCode, Format(SSQLError, errorText),
                        plainDriver->GetLastSqlState(handle));
}
