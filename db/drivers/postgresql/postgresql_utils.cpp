// Type maps, literals, binary text and error checks of the PostgreSQL
// driver.

#include "db/drivers/postgresql/postgresql_utils.h"

#include <iterator>

#include "db/core/messages.h"
#include "db/dbc/dbc_interfaces.h"
#include "db/dbc/driver_manager.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/postgresql/postgresql_plain_driver.h"
#include "platform/rtl/arithmetic.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text.h"

namespace {

// Name must be in lower case: TypeNameToSqlType lowers its argument and then compares exactly.
struct NamedType {
  const char* Name;
  TDbSQLType Type;
};

// The types whose mapping does not depend on the oid-as-blob flag.
constexpr NamedType kNamedTypes[] = {
    {"interval", stString},
    {"char", stString},
    {"varchar", stString},
    {"text", stAsciiStream},
    {"name", stString},
    {"cidr", stString},
    {"inet", stString},
    {"macaddr", stString},
    {"int2", stShort},
    {"int4", stInteger},
    {"int8", stLong},
    {"float4", stFloat},
    {"float8", stDouble},
    {"decimal", stDouble},
    {"numeric", stDouble},
    {"money", stBigDecimal},
    {"bool", stBoolean},
    {"date", stDate},
    {"time", stTime},
    {"datetime", stTimestamp},
    {"timestamp", stTimestamp},
    {"timestamptz", stTimestamp},
    {"abstime", stTimestamp},
    {"regproc", stString},
    {"bpchar", stString},
    {"int2vector", stAsciiStream},
    {"oidvector", stAsciiStream},
    {"_aclitem", stAsciiStream},
};

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

// Returns -1 for a character that is no digit; DecodeByteaText tests for it before shifting the
// value into a byte.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Writes three digits even for small values, so a digit that follows in the data is not read into
// the escape: 39 gives 047, 255 gives 377. The unsigned parameter keeps bytes above 127 from
// shifting as negative numbers.
void AppendOctal(std::string& out, unsigned char byte) {
  out += static_cast<char>('0' + (byte >> 6));
  out += static_cast<char>('0' + ((byte >> 3) & 7));
  out += static_cast<char>('0' + (byte & 7));
}

}  // namespace

TDbSQLType TypeNameToSqlType(bool oidAsBlob, const std::string& typeName) {
  // Only whole names match: "INT4" gives stInteger, while "varchar(20)" gives stUnknown. The oid
  // and bytea tests stand outside the table because their result depends on the flag.
  const std::string name = LowerCase(typeName);
  // An oid is unsigned 32-bit: only a long holds every value.
  if (name == "oid") return oidAsBlob ? stBinaryStream : stLong;
  if (name == "bytea") return oidAsBlob ? stBytes : stBinaryStream;
  for (const NamedType& entry : kNamedTypes)
    if (name == entry.Name) return entry.Type;
  return stUnknown;
}

// Keep in step with TypeNameToSqlType: a type known to both maps, such as bytea, oid, money or
// numeric, gets the same column type from either. Identifiers not listed, kPgTimetzOid among them,
// give stUnknown.
TDbSQLType TypeOidToSqlType(bool oidAsBlob, Oid typeOid) {
  switch (typeOid) {
    case 16:
      return stBoolean;
    case 17:
      return oidAsBlob ? stBytes : stBinaryStream;
    case 18:
    case 19:
    case 24:
    case 1042:
    case 1043:
    case 1186:
      return stString;
    case 20:
      return stLong;
    case 21:
      return stShort;
    case 22:
    case 25:
    case 30:
      return stAsciiStream;
    case 23:
      return stInteger;
    case 26:
      return oidAsBlob ? stBinaryStream : stLong;
    case 700:
      return stFloat;
    case 790:
      return stBigDecimal;
    case 701:
    case 1700:
      return stDouble;
    case 702:
    case 1114:
    case 1184:
      return stTimestamp;
    case 1082:
      return stDate;
    case 1083:
      return stTime;
    default:
      return stUnknown;
  }
}

std::string EscapeQuotes(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (char c : text) {
    result += c;
    if (c == '\'') result += '\'';
  }
  return result;
}

std::string QuoteSqlString(std::string_view text, bool escapeStrings) {
  if (text.find('\\') == std::string_view::npos) return "'" + EscapeQuotes(text) + "'";
  // Backslashes are doubled here and quotes by EscapeQuotes; neither pass touches the other's
  // character. With escapeStrings, a\b'c becomes E'a\\b''c'.
  std::string doubled;
  doubled.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\\') doubled += '\\';
    doubled += c;
  }
  return (escapeStrings ? "E'" : "'") + EscapeQuotes(doubled) + "'";
}

std::string EncodeBinaryText(std::string_view text) {
  std::string result;
  result.reserve(text.size() + 2);
  result += '\'';
  for (char c : text) {
    // A raw zero byte would end a query passed as a C string, so it is escaped along with the
    // quote and the backslash: a'b becomes 'a\047b'.
    if (c == '\0' || c == '\'' || c == '\\') {
      result += '\\';
      AppendOctal(result, static_cast<unsigned char>(c));
    } else {
      result += c;
    }
  }
  result += '\'';
  return result;
}

std::string EncodeTextLiteral(std::string_view text, bool escapeStrings) {
  std::string literal = EncodeBinaryText(text);
  // The search runs on the encoded literal, not on the text: it's holds no backslash, but its
  // encoding 'it\047s' does and needs the E.
  if (escapeStrings && literal.find('\\') != std::string::npos) literal.insert(0, 1, 'E');
  return literal;
}

std::string DecodeBinaryText(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  const size_t size = text.size();
  for (size_t i = 0; i < size; ++i) {
    const char c = text[i];
    if (c == '\\' && i + 1 < size) {
      const char next = text[i + 1];
      // Consuming both characters keeps the second backslash from starting a new escape: two
      // backslashes and 101 decode to one backslash and 101, not to a backslash and "A".
      if (next == '\\' || next == '\'') {
        result += next;
        ++i;
        continue;
      }
      // The last digit sits at i + 3, so an escape cut short by the end of the text is copied as
      // it stands. \134 gives 64 + 24 + 4 = 92, a backslash.
      if (i + 3 < size && IsOctal(next) && IsOctal(text[i + 2]) && IsOctal(text[i + 3])) {
        result += static_cast<char>(((next - '0') << 6) | ((text[i + 2] - '0') << 3) |
                                    (text[i + 3] - '0'));
        i += 3;
        continue;
      }
    }
    result += c;
  }
  return result;
}

std::string DecodeByteaText(std::string_view text) {
  // The prefix alone selects the format: \x4a gives "J", and \x with nothing after it gives an
  // empty value.
  if (text.size() < 2 || text[0] != '\\' || text[1] != 'x') return DecodeBinaryText(text);
  const std::string_view digits = text.substr(2);
  if (digits.size() % 2 != 0) throw EDbSQLException(SConvertionError);
  std::string result;
  result.resize(digits.size() / 2);
  for (size_t i = 0; i < result.size(); ++i) {
    const int high = HexValue(digits[2 * i]);
    const int low = HexValue(digits[2 * i + 1]);
    if (high < 0 || low < 0) throw EDbSQLException(SConvertionError);
    result[i] = static_cast<char>((high << 4) | low);
  }
  return result;
}

std::string EncodeByteaLiteral(std::string_view bytes, bool hexInput, bool escapeStrings) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string result;
  if (escapeStrings) result += 'E';
  result += '\'';
  if (hexInput) {
    result.reserve(bytes.size() * 2 + 16);
    // Two readings follow on the server: the E'...' literal turns the doubled backslash into one,
    // then the bytea input sees \x and the digits.
    result += "\\\\x";
    for (char c : bytes) {
      const auto byte = static_cast<unsigned char>(c);
      result += kHex[byte >> 4];
      result += kHex[byte & 15];
    }
  } else {
    result.reserve(bytes.size() + 16);
    for (char c : bytes) {
      const auto byte = static_cast<unsigned char>(c);
      // Byte 10 becomes \\012, with the backslash doubled for the same two readings as in the
      // hexadecimal form.
      if (byte < 0x20 || byte > 0x7e || c == '\'' || c == '\\') {
        result += "\\\\";
        AppendOctal(result, byte);
      } else {
        result += c;
      }
    }
  }
  result += "'::bytea";
  return result;
}

int32_t LeadingNumber(std::string_view text) {
  int32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    // Testing after each digit keeps the next product within int32_t however long the run is: at
    // most 65535 * 10 + 9. "9.6" gives 9.
    if (value > 65535) RaiseRangeError();
  }
  return value;
}

std::string PostgreSqlResultError(IDbPostgreSQLPlainDriver* plainDriver, PGconn* handle,
                                  const PGresult* result) {
  if (result) {
    switch (plainDriver->PQresultStatus(result)) {
      case PGRES_BAD_RESPONSE:
      case PGRES_NONFATAL_ERROR:
      case PGRES_FATAL_ERROR:
        break;
      // An empty string is the success signal, so a failure must yield some text; that is why the
      // last line falls back to SUnknownError.
      default:
        return std::string();
    }
    const char* text = plainDriver->PQresultErrorMessage(result);
    std::string message = text ? Trim(text) : std::string();
    if (!message.empty()) return message;
  }
  // Also reached with a null result, which counts as a failure even when the connection has no
  // message.
  const char* text = handle ? plainDriver->PQerrorMessage(handle) : nullptr;
  std::string message = text ? Trim(text) : std::string();
  return message.empty() ? std::string(SUnknownError) : message;
}

std::string PostgreSqlResultState(IDbPostgreSQLPlainDriver* plainDriver, const PGresult* result) {
  // The loaded client library may lack this function, so its presence is tested before the call.
  if (!result || !plainDriver->HasEntry(TDbPostgreSQLEntry::PQresultErrorField)) return {};
  const char* state = plainDriver->PQresultErrorField(result, PG_DIAG_SQLSTATE);
  return state ? std::string(state) : std::string();
}

void RaisePostgreSqlError(IDbConnection* connection, IDbPostgreSQLPlainDriver* plainDriver,
                          const std::string& errorText, const std::string& logMessage,
                          TDbLogCategory category, const std::string& sqlState) {
  // With auto-commit off, the transaction is left for the caller to end. The error text was
  // already copied into a string, so a rollback that changes the connection's message does not
  // alter what is reported.
  if (connection && connection->GetAutoCommit()) {
    try {
      connection->Rollback();
    } catch (...) {
      // The statement's own error is the one the caller must see.
    }
  }
  // plainDriver is needed here even when connection is null. The log takes the bare error text,
  // the exception the formatted one.
  DriverManager->LogError(category, plainDriver->GetProtocol(), logMessage, 0, errorText);
  throw EDbSQLException(-1, Format(SSQLError, errorText), sqlState);
}
