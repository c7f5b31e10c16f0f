// MySQL literals of prepared-statement parameters.

#include "db/drivers/kit/timestamp_text.h"
#include "db/drivers/mysql/mysql_prepared_statement.h"

#include <cmath>
#include <cstdio>
#include <string_view>
#include <type_traits>
#include <vector>

#include "db/core/exact_text.h"
#include "db/core/messages.h"
#include "db/core/text_utils.h"
#include "db/core/variant_manager.h"
#include "db/dbc/dbc_utils.h"
#include "db/dbc/sql_exception.h"
#include "db/dbc/sql_type_dispatch.h"
#include "db/drivers/mysql/mysql_statement.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/format.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text.h"

namespace {

// A hexadecimal literal: bytes the server takes as they are, never
// converting them through the connection's character set. The 0x form (a
// binary string where a string is meant, a number where a number is, as
// for a BIT column); an empty value as the empty binary string.
std::string HexLiteral(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  if (bytes.empty()) return "X''";
  std::string result;
  result.reserve(bytes.size() * 2 + 2);
  result += "0x";
  for (unsigned char c : bytes) {
    result += kDigits[c >> 4];
    result += kDigits[c & 15];
  }
  return result;
}

bool IsNumberType(TDbSQLType type) { return type >= stByte && type <= stBigDecimal; }
bool IsMomentType(TDbSQLType type) { return type >= stDate && type <= stTimestamp; }

// The literal of a float: the shortest digits that read back as the same
// value (a single float as the double it is, so that a comparison with its
// column, which the server makes in doubles, finds it).
template <typename F>
std::string FloatLiteral(F value, int32_t paramIndex) {
  if (!std::isfinite(value))
    throw EDbSQLException(Format("Parameter %d holds no number the server can store: %s",
                                 paramIndex + 1, ShortestFloatText(static_cast<double>(value))));
  if constexpr (std::is_same_v<F, long double>)
    return DecimalTextOf(value);
  else
    return ShortestFloatText(static_cast<double>(value));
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
  // The session's own escaping: it knows the connection's character set
  // and whether the session takes backslashes as escapes at all.
  const unsigned long written = Session->PlainDriver()->RealEscapeString(
      Session->Handle(), buffer.data(), text.data(), static_cast<unsigned long>(text.size()));
  std::string result;
  result.reserve(written + 2);
  result += '\'';
  result.append(buffer.data(), written);
  result += '\'';
  return result;
}

std::string TDbMySQLPreparedStatement::RenderParamLiteral(int32_t paramIndex) {
  if (paramIndex >= InParamCount) throw EDbSQLException(SInvalidInputParameterCount);
  const size_t index = static_cast<size_t>(paramIndex);
  const TDbVariant& value = InParamValues[index];
  if (DefaultVariantManager()->IsNull(value)) {
    const std::string& defaultText = InParamDefaultValues[index];
    if (!defaultText.empty() && TextToBoolean(GetStatementProperty(this, "defaults", "true")))
      return defaultText;
    return "NULL";
  }
  const TDbSQLType type = InParamTypes[index];
  // An exact text given beside the value is written instead of it: a number
  // as it stands (it is checked to be one), a date or time quoted.
  const std::string& exact = InParamExactTexts[index];
  if (!exact.empty()) {
    TDbMomentParts parts;
    if (IsNumberType(type) && IsDecimalNumberText(exact)) return exact;
    if (IsMomentType(type) && (ReadDateTimeText(exact, parts) || ReadTimeText(exact, parts)))
      return QuoteString(exact);
  }
  // The value is read as the parameter's type (converting leniently) and
  // written as the MySQL literal of that type; a parameter without a type
  // is written as its text.
  std::string text;
  return VisitSqlType(type, [&](auto tag) {
    constexpr TDbSQLType T = decltype(tag)::Type;
    if constexpr (T == stUnknown) {
      return QuoteString(LenientVariantManager()->ToString(value));
    } else {
      const TDbSqlValue<T> typed = SqlValueFromVariant<T>(*LenientVariantManager(), value, text);
      if constexpr (T == stBoolean) {
        return std::string(typed ? "'Y'" : "'N'");
      } else if constexpr (T == stByte || T == stShort || T == stInteger || T == stLong) {
        return IntToStr(typed);
      } else if constexpr (T == stFloat || T == stDouble) {
        return FloatLiteral(typed, paramIndex);
      } else if constexpr (T == stBigDecimal) {
        return FloatLiteral(typed.Value, paramIndex);
      } else if constexpr (T == stString) {
        return QuoteString(std::string(typed));
      } else if constexpr (T == stUnicodeString) {
        return QuoteString(Utf16ToCp1250(typed));
      } else if constexpr (T == stBytes) {
        return HexLiteral(BytesToString(typed));
      } else if constexpr (T == stDate) {
        return "'" + DateLiteralText(typed) + "'";
      } else if constexpr (T == stTime) {
        return "'" + TimeLiteralText(typed) + "'";
      } else if constexpr (T == stTimestamp) {
        return "'" + MomentLiteralText(static_cast<TDateTime>(typed)) + "'";
      } else {
        // A stream: its whole content, NULL for an empty one; binary content
        // as bytes.
        if (!typed || typed->IsEmpty()) return std::string("NULL");
        if constexpr (T == stBinaryStream)
          return HexLiteral(typed->GetString());
        else
          return QuoteString(typed->GetString());
      }
    }
  });
}
