/*
 * Writes statement parameters as SQLite literals, so that the finished text can run through a
 * plain statement. Setting a parameter keeps its value in the base class and drops any ready-made
 * literal held for that place. Rendering then tries the sources in a fixed order: the ready-made
 * literal, NULL, the exact text given beside the value, and last the value converted by its type.
 * Setters count parameters from 1, rendering from 0.
 */
#include "db/drivers/sqlite/sqlite_prepared_statement.h"

#include <charconv>
#include <cstdio>

#include "db/core/exact_text.h"
#include "db/core/messages.h"
#include "db/core/text_utils.h"
#include "db/core/variant_manager.h"
#include "db/dbc/sql_exception.h"
#include "db/dbc/sql_type_dispatch.h"
#include "db/drivers/kit/timestamp_text.h"
#include "db/drivers/sqlite/sqlite_statement.h"
#include "db/drivers/sqlite/sqlite_utils.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text.h"

namespace {

// The shortest text that reads back as the same double.
std::string ExactFloatText(double value) {
  // The longest shortest form of a double takes 24 characters, so to_chars cannot run out of room
  // here. It writes no terminator, hence the string built up to result.ptr.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  const std::string text(buffer, result.ptr);
  // Infinities and NaN have no literal: the engine reads these as such.
  if (text == "inf") return "9e999";
  if (text == "-inf") return "-9e999";
  if (text == "nan" || text == "-nan") return "NULL";
  return text;
}

}  // namespace

TDbSQLitePreparedStatement::TDbSQLitePreparedStatement(const Ref<IDbConnection>& connection,
                                                       const std::string& sql, TStrings* info)
    : TDbEmulatedPreparedStatement(connection, sql, info) {
  ResultSetType = rkScrollInsensitive;
}

Ref<IDbStatement> TDbSQLitePreparedStatement::CreatePlainStatement() {
  return Ref<IDbStatement>(new TDbSQLiteStatement(Connection, static_cast<TStrings*>(Info.get())));
}

void TDbSQLitePreparedStatement::SetInParam(int32_t parameterIndex, TDbSQLType sqlType,
                                            const TDbVariant& value) {
  TDbEmulatedPreparedStatement::SetInParam(parameterIndex, sqlType, value);
  // The list grows only in SetStoredLiteral, so a slot may not exist: with two slots, index 2
  // clears the second and index 3 has nothing to clear.
  if (static_cast<size_t>(parameterIndex) <= storedLiterals_.size())
    storedLiterals_[static_cast<size_t>(parameterIndex - 1)].clear();
}

void TDbSQLitePreparedStatement::SetStoredLiteral(int32_t parameterIndex,
                                                  const std::string& literal) {
  // The parameter counts as given (a text of no use but its place).
  SetString(parameterIndex, std::string());
  if (storedLiterals_.size() < static_cast<size_t>(parameterIndex))
    storedLiterals_.resize(static_cast<size_t>(parameterIndex));
  // Written last, because a set that passes through SetInParam clears this slot.
  storedLiterals_[static_cast<size_t>(parameterIndex - 1)] = literal;
}

std::string TDbSQLitePreparedStatement::RenderParamLiteral(int32_t paramIndex) {
  if (paramIndex >= InParamCount) throw EDbSQLException(SInvalidInputParameterCount);
  if (static_cast<size_t>(paramIndex) < storedLiterals_.size() &&
      !storedLiterals_[static_cast<size_t>(paramIndex)].empty())
    return storedLiterals_[static_cast<size_t>(paramIndex)];
  const TDbVariant& value = InParamValues[static_cast<size_t>(paramIndex)];
  // Tested before the type and the exact text, so a null of any type ends here.
  if (DefaultVariantManager()->IsNull(value)) return "NULL";
  const TDbSQLType type = InParamTypes[static_cast<size_t>(paramIndex)];
  // An exact number text given beside the value is written as it stands.
  const std::string& exact = InParamExactTexts[static_cast<size_t>(paramIndex)];
  if (!exact.empty()) {
    // Relies on the numeric types standing together in the enumeration. The text goes out
    // unquoted, so one that is no decimal number falls through to the converted value.
    if (type >= stByte && type <= stBigDecimal && IsDecimalNumberText(exact)) return exact;
    TDbMomentParts parts;
    // The parse only tests the text; the parts are dropped and the fraction keeps its digits as
    // given.
    if ((type == stDate || type == stTimestamp) && ReadDateTimeText(exact, parts))
      return QuoteSQLiteText(exact);
    if (type == stTime && ReadTimeText(exact, parts)) return QuoteSQLiteText(exact);
  }
  std::string text;
  return VisitSqlType(type, [&](auto tag) {
    constexpr TDbSQLType T = decltype(tag)::Type;
    if constexpr (T == stUnknown) {
      return QuoteSQLiteText(LenientVariantManager()->ToString(value));
    } else {
      // The buffer `text` is declared outside the lambda and so outlives `typed`.
      const TDbSqlValue<T> typed = SqlValueFromVariant<T>(*LenientVariantManager(), value, text);
      if constexpr (T == stBoolean) {
        return std::string(typed ? "'Y'" : "'N'");
      } else if constexpr (T == stByte || T == stShort || T == stInteger || T == stLong) {
        return IntToStr(typed);
      } else if constexpr (T == stFloat || T == stDouble) {
        return ExactFloatText(static_cast<double>(typed));
      } else if constexpr (T == stBigDecimal) {
        // Without a usable exact text the decimal is narrowed to a double, and digits beyond its
        // precision are lost.
        return ExactFloatText(static_cast<double>(typed.Value));
      } else if constexpr (T == stString) {
        return QuoteSQLiteText(std::string(typed));
      } else if constexpr (T == stUnicodeString) {
        return QuoteSQLiteText(Utf16ToCp1250(typed));
      } else if constexpr (T == stBytes) {
        return SQLiteBlobLiteral(BytesToString(typed));
      } else if constexpr (T == stDate) {
        return "'" + DateLiteralText(typed) + "'";
      } else if constexpr (T == stTime) {
        return "'" + TimeLiteralText(typed) + "'";
      } else if constexpr (T == stTimestamp) {
        return "'" + MomentLiteralText(typed) + "'";
      } else {
        // Only stream types get here. The reference is tested before IsEmpty is called on it.
        if (!typed || typed->IsEmpty()) return std::string("NULL");
        if constexpr (T == stBinaryStream) {
          return SQLiteBlobLiteral(typed->GetString());
        } else {
          return QuoteSQLiteText(typed->GetString());
        }
      }
    }
  });
}
