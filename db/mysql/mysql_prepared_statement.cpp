// MySQL literals of prepared-statement parameters.

#include "db/mysql/mysql_prepared_statement.h"

#include <cstdio>
#include <vector>

#include "db/core/messages.h"
#include "db/core/text_utils.h"
#include "db/core/variant_manager.h"
#include "db/dbc/dbc_utils.h"
#include "db/dbc/sql_exception.h"
#include "db/dbc/sql_type_dispatch.h"
#include "db/mysql/mysql_statement.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text.h"

namespace {

// Turns each bound parameter into the text of a MySQL literal, for a prepared statement that is
// emulated on the client side. RenderParamLiteral handles null and defaults first, then chooses
// the literal's form by the parameter's declared type, not by the type of the value bound to it.
// Character and binary content passes through QuoteString, which needs the session's plain driver
// for escaping; numbers, dates and times are formatted directly.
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
  // The client's escape call can double every byte and adds a terminating zero. For a'b that means
  // room for 7 bytes; 4 are written, and the quoted result has 6.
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
  // Indexes start at 0: with InParamCount 2, index 1 passes and index 2 raises.
  if (paramIndex >= InParamCount) throw EDbSQLException(SInvalidInputParameterCount);
  const TDbVariant& value = InParamValues[static_cast<size_t>(paramIndex)];
  if (DefaultVariantManager()->IsNull(value)) {
    const std::string& defaultText = InParamDefaultValues[static_cast<size_t>(paramIndex)];
    // The default is inserted as SQL text without quoting, so it must already be a complete
    // expression. Setting the statement property "defaults" to false gives NULL instead.
    if (!defaultText.empty() && TextToBoolean(GetStatementProperty(this, "defaults", "true")))
      return defaultText;
    return "NULL";
  }
  // The value is read as the parameter's type (converting leniently) and
  // written as the MySQL literal of that type; a parameter without a type
  // is written as its text.
  std::string text;
  // The lambda is compiled once per SQL type, and its branches all return std::string; that is why
  // bare literals are wrapped explicitly.
  return VisitSqlType(InParamTypes[static_cast<size_t>(paramIndex)], [&](auto tag) {
    constexpr TDbSQLType T = decltype(tag)::Type;
    if constexpr (T == stUnknown) {
      return QuoteString(LenientVariantManager()->ToString(value));
    } else {
      const TDbSqlValue<T> typed = SqlValueFromVariant<T>(*LenientVariantManager(), value, text);
      if constexpr (T == stBoolean) {
        // Written as a letter, which the result set's ReadBoolean reads back as true for Y and
        // false for N.
        return std::string(typed ? "'Y'" : "'N'");
      } else if constexpr (T == stByte || T == stShort || T == stInteger || T == stLong) {
        return IntToStr(typed);
      } else if constexpr (T == stFloat || T == stDouble || T == stBigDecimal) {
        return FloatToSqlText(typed);
      } else if constexpr (T == stString) {
        return QuoteString(std::string(typed));
      } else if constexpr (T == stUnicodeString) {
        // Sent as code page 1250 bytes, the encoding the result set assumes when it reads Unicode
        // strings.
        return QuoteString(Utf16ToCp1250(typed));
      } else if constexpr (T == stBytes) {
        return QuoteString(BytesToString(typed));
      } else if constexpr (T == stDate) {
        int year, month, day;
        DecodeDate(typed, year, month, day);
        return QuotedDateTime("'%04d-%02d-%02d'", year, month, day);
      } else if constexpr (T == stTime) {
        int hour, minute, second, msec;
        DecodeTime(typed, hour, minute, second, msec);
        // Milliseconds are dropped: 09:05:07.250 becomes '09:05:07'.
        return QuotedDateTime("'%02d:%02d:%02d'", hour, minute, second);
      } else if constexpr (T == stTimestamp) {
        int year, month, day, hour, minute, second, msec;
        DecodeDateTime(typed, year, month, day, hour, minute, second, msec);
        // The first part carries only the opening quote and the second only the closing one, so
        // they join into one literal such as '2024-03-05 09:05:07'.
        return QuotedDateTime("'%04d-%02d-%02d", year, month, day) +
               QuotedDateTime(" %02d:%02d:%02d'", hour, minute, second);
      } else {
        // A stream: its whole content, NULL for an empty one.
        if (!typed || typed->IsEmpty()) return std::string("NULL");
        return QuoteString(typed->GetString());
      }
    }
  });
}
