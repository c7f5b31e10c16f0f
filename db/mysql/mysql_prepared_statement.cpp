// MySQL literals of prepared-statement parameters.

#include "db/mysql/mysql_prepared_statement.h"

#include <cstdio>
#include <vector>

#include "db/core/messages.h"
#include "db/core/text_utils.h"
#include "db/core/variant_manager.h"
#include "db/dbc/dbc_utils.h"
#include "db/dbc/sql_exception.h"
#include "db/mysql/mysql_statement.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text.h"

namespace {

std::string QuotedDateTime(const char* format, int a, int b, int c) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, a, b, c);
  return buffer;
}

}  // namespace

TDbMySQLPreparedStatement::TDbMySQLPreparedStatement(const Ref<TDbMySQLSession>& session,
                                                     const Ref<IDbConnection>& connection,
                                                     const std::string& sql, TStrings* info)
    : TDbEmulatedPreparedStatement(connection, sql, info), Session(session) {
  ResultSetType = rkScrollInsensitive;
}

Ref<IDbStatement> TDbMySQLPreparedStatement::CreatePlainStatement() {
  return Ref<IDbStatement>(
      new TDbMySQLStatement(Session, Connection, static_cast<TStrings*>(Info.get())));
}

std::string TDbMySQLPreparedStatement::QuoteString(const std::string& text) {
  std::vector<char> buffer(2 * text.size() + 1);
  const unsigned long written = Session->PlainDriver()->EscapeString(
      buffer.data(), text.data(), static_cast<unsigned long>(text.size()));
  std::string result;
  result.reserve(written + 2);
  result += '\'';
  result.append(buffer.data(), written);
  result += '\'';
  return result;
}

std::string TDbMySQLPreparedStatement::RenderParamLiteral(int32_t paramIndex) {
  if (paramIndex >= InParamCount) throw EDbSQLException(SInvalidInputParameterCount);
  const TDbVariant& value = InParamValues[static_cast<size_t>(paramIndex)];
  if (DefaultVariantManager()->IsNull(value)) {
    const std::string& defaultText = InParamDefaultValues[static_cast<size_t>(paramIndex)];
    if (!defaultText.empty() && TextToBoolean(GetStatementProperty(this, "defaults", "true")))
      return defaultText;
    return "NULL";
  }
  const Ref<IDbVariantManager>& lenient = LenientVariantManager();
  switch (InParamTypes[static_cast<size_t>(paramIndex)]) {
    case stBoolean:
      return lenient->ToBoolean(value) ? "'Y'" : "'N'";
    case stByte:
    case stShort:
    case stInteger:
    case stLong:
      return IntToStr(lenient->ToInteger(value));
    case stFloat:
    case stDouble:
    case stBigDecimal:
      return FloatToSqlText(lenient->ToFloat(value));
    case stDate: {
      int year, month, day;
      DecodeDate(lenient->ToDateTime(value), year, month, day);
      return QuotedDateTime("'%04d-%02d-%02d'", year, month, day);
    }
    case stTime: {
      int hour, minute, second, msec;
      DecodeTime(lenient->ToDateTime(value), hour, minute, second, msec);
      return QuotedDateTime("'%02d:%02d:%02d'", hour, minute, second);
    }
    case stTimestamp: {
      int year, month, day, hour, minute, second, msec;
      DecodeDateTime(lenient->ToDateTime(value), year, month, day, hour, minute, second, msec);
      return QuotedDateTime("'%04d-%02d-%02d", year, month, day) +
             QuotedDateTime(" %02d:%02d:%02d'", hour, minute, second);
    }
    case stAsciiStream:
    case stUnicodeStream:
    case stBinaryStream: {
      Ref<IDbBlob> blob = RefCast<IDbBlob>(DefaultVariantManager()->ToInterface(value));
      if (!blob || blob->IsEmpty()) return "NULL";
      return QuoteString(blob->GetString());
    }
    default:
      // Strings and bytes; a wide string or an untyped value is written as
      // its text too.
      return QuoteString(lenient->ToString(value));
  }
}
