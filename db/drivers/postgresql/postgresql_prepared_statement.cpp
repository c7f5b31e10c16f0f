// PostgreSQL literals of prepared-statement parameters.

#include "db/drivers/kit/timestamp_text.h"
#include "db/drivers/postgresql/postgresql_prepared_statement.h"

#include <cmath>
#include <cstdio>

#include "db/core/exact_text.h"
#include "db/core/messages.h"
#include "db/core/text_utils.h"
#include "db/core/variant_manager.h"
#include "db/dbc/dbc_utils.h"
#include "db/dbc/sql_exception.h"
#include "db/dbc/sql_type_dispatch.h"
#include "db/drivers/postgresql/postgresql_blob.h"
#include "db/drivers/postgresql/postgresql_connection.h"
#include "db/drivers/postgresql/postgresql_driver.h"
#include "db/drivers/postgresql/postgresql_statement.h"
#include "db/drivers/postgresql/postgresql_utils.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text.h"

TDbPostgreSQLPreparedStatement::TDbPostgreSQLPreparedStatement(
    const Ref<TDbPostgreSQLSession>& session, const Ref<IDbConnection>& connection,
    const std::string& sql, TStrings* info)
    : TDbEmulatedPreparedStatement(connection, sql, info), Session(session) {
  ResultSetType = rkScrollInsensitive;
}

Ref<IDbStatement> TDbPostgreSQLPreparedStatement::CreatePlainStatement() {
  // Datasets read through prepared statements and must never meet a
  // stream (it keeps the connection from every other statement).
  auto* statement =
      new TDbPostgreSQLStatement(Session, Connection, static_cast<TStrings*>(Info.get()));
  statement->NeverStream();
  return Ref<IDbStatement>(statement);
}

std::string TDbPostgreSQLPreparedStatement::TextLiteral(const std::string& text) {
  return EncodeTextLiteral(text, Session->KnowsEscapeStrings());
}

std::string TDbPostgreSQLPreparedStatement::BinaryLiteral(const std::string& bytes) {
  return EncodeByteaLiteral(bytes, Session->KnowsHexBytea(), Session->KnowsEscapeStrings());
}

std::string TDbPostgreSQLPreparedStatement::RenderParamLiteral(int32_t paramIndex) {
  if (paramIndex >= InParamCount) throw EDbSQLException(SInvalidInputParameterCount);
  const TDbVariant& value = InParamValues[static_cast<size_t>(paramIndex)];
  if (DefaultVariantManager()->IsNull(value)) {
    const std::string& defaultText = InParamDefaultValues[static_cast<size_t>(paramIndex)];
    if (!defaultText.empty() && TextToBoolean(GetStatementProperty(this, "defaults", "true")))
      return defaultText;
    return "NULL";
  }
  // An exact text given beside the value is written instead of it: a number
  // as it stands (it is checked to be one), a date or time as its literal.
  const TDbSQLType type = InParamTypes[static_cast<size_t>(paramIndex)];
  const std::string& exact = InParamExactTexts[static_cast<size_t>(paramIndex)];
  if (!exact.empty()) {
    TDbMomentParts parts;
    if (type >= stByte && type <= stBigDecimal && IsDecimalNumberText(exact)) return exact;
    if (type == stDate && ReadDateTimeText(exact, parts)) return "'" + exact + "'::date";
    if (type == stTime && ReadTimeText(exact, parts)) return "'" + exact + "'::time";
    if (type == stTimestamp && ReadDateTimeText(exact, parts)) return "'" + exact + "'::timestamp";
  }
  // The value is read as the parameter's type (converting leniently) and
  // written as the PostgreSQL literal of that type; a parameter without a
  // type is written as its text.
  std::string text;
  return VisitSqlType(type, [&](auto tag) {
    constexpr TDbSQLType T = decltype(tag)::Type;
    if constexpr (T == stUnknown) {
      return TextLiteral(LenientVariantManager()->ToString(value));
    } else {
      const TDbSqlValue<T> typed = SqlValueFromVariant<T>(*LenientVariantManager(), value, text);
      if constexpr (T == stBoolean) {
        return std::string(typed ? "TRUE" : "FALSE");
      } else if constexpr (T == stByte || T == stShort || T == stInteger || T == stLong) {
        return IntToStr(typed);
      } else if constexpr (T == stFloat || T == stDouble) {
        // The shortest text that reads back as the same value; NaN, the
        // infinities and minus zero quoted (the number -0 is the integer 0).
        const std::string number = ShortestFloatText(typed);
        if (std::isfinite(typed) && !(typed == 0 && std::signbit(typed))) return number;
        return "'" + number + (T == stFloat ? "'::float4" : "'::float8");
      } else if constexpr (T == stBigDecimal) {
        const std::string number = DecimalTextOf(typed.Value);
        if (std::isfinite(typed.Value)) return number;
        return "'" + number + "'::numeric";
      } else if constexpr (T == stString) {
        return TextLiteral(std::string(typed));
      } else if constexpr (T == stUnicodeString) {
        return TextLiteral(Utf16ToCp1250(typed));
      } else if constexpr (T == stBytes) {
        return BinaryLiteral(BytesToString(typed));
      } else if constexpr (T == stDate) {
        return "'" + DateLiteralText(typed) + "'::date";
      } else if constexpr (T == stTime) {
        return "'" + TimeLiteralText(typed) + "'::time";
      } else if constexpr (T == stTimestamp) {
        return "'" + MomentLiteralText(typed) + "'::timestamp";
      } else {
        // A stream: NULL for an empty one.
        if (!typed || typed->IsEmpty()) return std::string("NULL");
        if constexpr (T == stBinaryStream) {
          if (RefCast<IDbPostgreSQLConnection>(Connection)->GetOidAsBlob()) {
            Ref<TDbPostgreSQLBlob> object(new TDbPostgreSQLBlob(Session, 0));
            object->SetString(typed->GetString());
            object->WriteBlob();
            return IntToStr(static_cast<int64_t>(object->GetBlobOid()));
          }
          return BinaryLiteral(typed->GetString());
        } else {
          return TextLiteral(typed->GetString());
        }
      }
    }
  });
}
