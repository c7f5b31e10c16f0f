/*
 * Translates between SQLite's conventions and the layer's: declared types to column types, result
 * codes to exceptions, bytes and texts to SQL literals, and cp1250 to UTF-8 and back. The routines
 * keep no state of their own. The literal writers build on each other: a default that is a bare
 * word is quoted as a text, and a text with a zero byte becomes a blob literal inside a cast.
 */
#include "db/drivers/sqlite/sqlite_utils.h"

#include <cctype>
#include <charconv>

#include "db/core/messages.h"
#include "db/core/text_utils.h"
#include "db/dbc/abstract_blob.h"
#include "db/dbc/dbc_utils.h"
#include "db/dbc/driver_manager.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/sqlite/sqlite_plain_driver.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/format.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/text.h"

namespace {

// Changes only a to z, whatever the locale, and leaves bytes from 128 up as they are.
std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

// The whole text as an integer; 0 when it is none.
int32_t NumberOrZero(std::string_view text) {
  // Trimming lets the " 2" of "DECIMAL(10, 2)" read as 2. Trailing characters, as in "12x", and a
  // number beyond 32 bits both give 0.
  const std::string trimmed = Trim(std::string(text));
  int32_t value = 0;
  const char* end = trimmed.data() + trimmed.size();
  const auto [last, error] = std::from_chars(trimmed.data(), end, value);
  return error == std::errc() && last == end ? value : 0;
}

}  // namespace

// Takes the size off the upper-cased name, picks a type by that name, then adjusts the result by
// the size. "DECIMAL(10,2)" gives stBigDecimal with precision 10 and decimals 2; "TIMESTAMP(3)"
// gives stTimestamp with decimals 3, and a plain "TIMESTAMP" gets 6.
TDbSQLType ConvertSQLiteTypeToSQLType(std::string_view typeName, int32_t& precision,
                                      int32_t& decimals) {
  std::string type = UpperAscii(typeName);
  TDbSQLType result = stString;
  precision = 0;
  decimals = 0;
  const size_t open = type.find('(');
  const size_t close = type.find(')');
  if (open != std::string::npos && close != std::string::npos) {
    // A ")" standing before the "(" would make the length wrap around, so it counts as an empty
    // size, which reads as 0.
    const std::string size = close > open ? type.substr(open + 1, close - open - 1) : "";
    const size_t comma = size.find(',');
    if (comma == std::string::npos) {
      precision = NumberOrZero(size);
    } else {
      precision = NumberOrZero(std::string_view(size).substr(0, comma));
      decimals = NumberOrZero(std::string_view(size).substr(comma + 1));
    }
    type.resize(open);
  }
  auto starts = [&](const char* prefix) { return type.rfind(prefix, 0) == 0; };
  // The first match wins, so the order counts: "INTEGER" without a size must be tested before the
  // "INT" prefix, which would make it stInteger. The searches for "BLOB" and "TEXT" anywhere in
  // the name come last and catch names such as "LONGTEXT".
  if (starts("BOOL"))
    result = stBoolean;
  else if (type == "TINYINT")
    result = stByte;
  else if (type == "SMALLINT")
    result = stShort;
  else if (type == "MEDIUMINT")
    result = stInteger;
  else if (type == "INTEGER" && precision == 0)
    // The engine's own name of its 64-bit integers (the row number of an
    // INTEGER PRIMARY KEY among them).
    result = stLong;
  else if (starts("INT"))
    result = stInteger;
  else if (type == "BIGINT")
    result = stLong;
  else if (type == "REAL" || type == "FLOAT")
    result = stDouble;
  else if (type == "NUMERIC" || type == "DECIMAL" || type == "NUMBER")
    // The engine keeps such a value as a 64-bit integer where it is whole
    // and fits, else as a double: a decimal holds either exactly.
    result = stBigDecimal;
  else if (type == "DOUBLE")
    result = stDouble;
  else if (type == "MONEY")
    result = stBigDecimal;
  else if (type == "CHAR" || type == "VARCHAR")
    result = stString;
  else if (type == "VARBINARY" || type == "BINARY")
    result = stBytes;
  else if (type == "DATE")
    result = stDate;
  else if (type == "TIME")
    result = stTime;
  else if (type == "TIMESTAMP" || type == "DATETIME")
    result = stTimestamp;
  else if (type.find("BLOB") != std::string::npos)
    result = stBinaryStream;
  else if (type.find("TEXT") != std::string::npos)
    result = stAsciiStream;
  // A size narrows or widens only what came out as stInteger: INT(2) is stByte, INT(4) stShort,
  // INT(9) stInteger and INTEGER(10) stLong. SMALLINT and BIGINT keep their types whatever their
  // size.
  if (result == stInteger && precision != 0) {
    if (precision <= 2)
      result = stByte;
    else if (precision <= 4)
      result = stShort;
    else if (precision <= 9)
      result = stInteger;
    else
      result = stLong;
  }
  if (result == stString && precision == 0) precision = 255;
  // A time or moment's text may carry a fraction of a second: its digits
  // (microseconds, what the layer's values hold, unless a size is given)
  // are the column's decimals, so that the text of a value keeps them.
  if (result == stTime || result == stTimestamp)
    decimals = precision > 0 && precision <= 6 ? precision : 6;
  return result;
}

void CheckSQLiteError(IDbSQLitePlainDriver* plainDriver, int code, char* errorText,
                      const std::string& sql, TDbLogCategory category) {
  std::string message;
  // The text is copied before it is freed, and this happens ahead of the test for success, so a
  // text that comes with a passing code is released too. The caller must not use errorText
  // afterwards.
  if (errorText) {
    message = SQLiteTextToLayer(Trim(std::string(errorText)));
    plainDriver->sqlite_freemem(errorText);
  }
  if (code == SQLITE_28_OK || code == SQLITE_28_ROW || code == SQLITE_28_DONE) return;
  // Also reached when the library's text was only blanks, since it was trimmed above.
  if (message.empty()) {
    const char* text = plainDriver->sqlite_error_string(code);
    message = text ? text : "";
  }
  // Logged before the throw, so the failure is on record even if a caller swallows the exception.
  DriverManager->LogError(category, plainDriver->GetProtocol(), sql, code, message);
  throw EDbSQLException(code, Format(SSQLError, message));
}

// The bytes a, zero, % and ' become 'a%0%%'''. Doubling "%" is what keeps a real "%0" in the data
// apart from a coded zero byte.
std::string EncodeSQLiteString(std::string_view bytes) {
  std::string literal = "'";
  literal.reserve(bytes.size() + 2);
  for (char c : bytes) {
    if (c == '\0')
      literal += "%0";
    else if (c == '%')
      literal += "%%";
    else if (c == '\'')
      literal += "''";
    else
      literal += c;
  }
  return literal + "'";
}

std::string DecodeSQLiteString(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // The character after "%" is consumed together with it, so "%%0" reads as "%" and then "0",
    // not as a zero byte. A "%" at the very end has no partner and stays as it is.
    if (text[i] == '%' && i + 1 < text.size()) {
      ++i;
      bytes += text[i] == '0' ? '\0' : text[i];
    } else {
      bytes += text[i];
    }
  }
  return bytes;
}

std::string SQLiteBlobLiteral(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string literal;
  literal.reserve(2 * bytes.size() + 3);
  literal += "X'";
  for (char c : bytes) {
    // Plain char may be signed; without the cast a byte from 128 up could give a negative index
    // into kDigits. The byte 175 gives "af".
    const auto b = static_cast<unsigned char>(c);
    literal += kDigits[b >> 4];
    literal += kDigits[b & 15];
  }
  return literal + "'";
}

namespace {

// A zero byte counts as ASCII here, so callers that cannot take one must look for it themselves,
// as QuoteSQLiteText does.
bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

std::string SQLiteSqlText(std::string_view text) {
  // ASCII bytes are the same in cp1250 and UTF-8, so such a text needs no conversion.
  return IsAscii(text) ? std::string(text) : Cp1250ToUtf8(text);
}

bool IsSQLiteUtf8Text(std::string_view text) { return !IsAscii(text) && IsValidUtf8(text); }

std::string SQLiteTextToLayer(std::string_view text) {
  return IsSQLiteUtf8Text(text) ? Utf8ToCp1250(text) : std::string(text);
}

// The two forms differ in encoding: the quoted one keeps the bytes of `text`, while the cast form
// converts them to UTF-8 first, because hex digits are untouched by any later conversion of the
// statement.
std::string QuoteSQLiteText(std::string_view text) {
  // A statement's text ends at a zero byte: a text holding one goes as its
  // bytes in the file's encoding, made a text again.
  if (text.find('\0') != std::string_view::npos)
    return "CAST(" + SQLiteBlobLiteral(SQLiteSqlText(text)) + " AS TEXT)";
  std::string literal = "'";
  literal.reserve(text.size() + 2);
  for (char c : text) {
    if (c == '\'') literal += '\'';
    literal += c;
  }
  return literal + "'";
}

// Decides by the first character, then by whole keywords or an X'..' prefix in either case. The
// text returned keeps its own case: current_date stays as written, while active becomes 'active'.
// An empty or blank default comes back empty, not as ''.
std::string SQLiteDefaultExpression(std::string_view text) {
  const std::string trimmed = Trim(std::string(text));
  if (trimmed.empty()) return trimmed;
  const char first = trimmed.front();
  if (first == '\'' || first == '"' || first == '(' || first == '-' || first == '+' ||
      first == '.' || (first >= '0' && first <= '9'))
    return trimmed;
  const std::string upper = UpperAscii(trimmed);
  if (upper == "NULL" || upper == "CURRENT_TIME" || upper == "CURRENT_DATE" ||
      upper == "CURRENT_TIMESTAMP" || upper == "TRUE" || upper == "FALSE" ||
      (upper.size() > 2 && upper[0] == 'X' && upper[1] == '\''))
    return trimmed;
  return QuoteSQLiteText(trimmed);
}

Ref<IDbBlob> SQLiteBytesBlob(const TByteDynArray& bytes) {
  return Ref<IDbBlob>(
      TDbAbstractBlob::CreateFromBuffer(bytes.data(), static_cast<int32_t>(bytes.size())));
}

std::unique_ptr<TStream> SQLiteBytesStream(const TByteDynArray& bytes, bool isNull) {
  // Only the flag makes a null: an empty array with isNull false still goes through a blob, which
  // keeps an empty value apart from NULL.
  if (isNull) return nullptr;
  return SQLiteBytesBlob(bytes)->GetStream();
}
