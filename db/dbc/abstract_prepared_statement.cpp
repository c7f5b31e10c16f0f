// Base prepared statement: input parameters as tagged values.

#include "db/dbc/abstract_prepared_statement.h"

#include "db/core/messages.h"
#include "db/core/variant_manager.h"
#include "db/dbc/abstract_blob.h"
#include "db/dbc/sql_exception.h"
#include "platform/rtl/format.h"

namespace {

void CheckParameterIndex(int32_t parameterIndex) {
  if (parameterIndex < 1)
    throw ERangeError(Format("Parameter index %d is out of range", parameterIndex));
}

}  // namespace

TDbAbstractPreparedStatement::TDbAbstractPreparedStatement(const Ref<IDbConnection>& connection,
                                                           const std::string& sql, TStrings* info)
    : TDbAbstractStatement(connection, info), SQL(sql) {
  SetInParamCount(0);
}

void TDbAbstractPreparedStatement::BeforeDestruction() {
  TDbAbstractStatement::BeforeDestruction();
  ClearParameters();
}

void TDbAbstractPreparedStatement::SetInParamCount(int32_t count) {
  const size_t size = count > 0 ? static_cast<size_t>(count) : 0;
  InParamValues.resize(size, NullVariant());
  InParamTypes.resize(size, stUnknown);
  InParamDefaultValues.resize(size);
  InParamCount = static_cast<int32_t>(size);
}

void TDbAbstractPreparedStatement::SetInParam(int32_t parameterIndex, TDbSQLType sqlType,
                                              const TDbVariant& value) {
  CheckParameterIndex(parameterIndex);
  if (parameterIndex >= InParamCount) SetInParamCount(parameterIndex);
  const size_t i = static_cast<size_t>(parameterIndex - 1);
  InParamTypes[i] = sqlType;
  InParamValues[i] = value;
}

Ref<IDbResultSet> TDbAbstractPreparedStatement::ExecuteQueryPrepared() {
  throw EDbSQLException(SUnsupportedOperation);
}

int32_t TDbAbstractPreparedStatement::ExecuteUpdatePrepared() {
  throw EDbSQLException(SUnsupportedOperation);
}

bool TDbAbstractPreparedStatement::ExecutePrepared() {
  throw EDbSQLException(SUnsupportedOperation);
}

void TDbAbstractPreparedStatement::SetDefaultValue(int32_t parameterIndex,
                                                   const std::string& value) {
  CheckParameterIndex(parameterIndex);
  if (parameterIndex >= InParamCount) SetInParamCount(parameterIndex);
  InParamDefaultValues[static_cast<size_t>(parameterIndex - 1)] = value;
}

void TDbAbstractPreparedStatement::SetNull(int32_t parameterIndex, TDbSQLType sqlType) {
  SetInParam(parameterIndex, sqlType, NullVariant());
}

void TDbAbstractPreparedStatement::SetBoolean(int32_t parameterIndex, bool value) {
  TDbVariant v;
  DefaultVariantManager()->SetBoolean(v, value);
  SetInParam(parameterIndex, stBoolean, v);
}

void TDbAbstractPreparedStatement::SetByte(int32_t parameterIndex, int8_t value) {
  TDbVariant v;
  DefaultVariantManager()->SetInteger(v, value);
  SetInParam(parameterIndex, stByte, v);
}

void TDbAbstractPreparedStatement::SetShort(int32_t parameterIndex, int16_t value) {
  TDbVariant v;
  DefaultVariantManager()->SetInteger(v, value);
  SetInParam(parameterIndex, stShort, v);
}

void TDbAbstractPreparedStatement::SetInt(int32_t parameterIndex, int32_t value) {
  TDbVariant v;
  DefaultVariantManager()->SetInteger(v, value);
  SetInParam(parameterIndex, stInteger, v);
}

void TDbAbstractPreparedStatement::SetLong(int32_t parameterIndex, int64_t value) {
  TDbVariant v;
  DefaultVariantManager()->SetInteger(v, value);
  SetInParam(parameterIndex, stLong, v);
}

void TDbAbstractPreparedStatement::SetFloat(int32_t parameterIndex, float value) {
  TDbVariant v;
  DefaultVariantManager()->SetFloat(v, value);
  SetInParam(parameterIndex, stFloat, v);
}

void TDbAbstractPreparedStatement::SetDouble(int32_t parameterIndex, double value) {
  TDbVariant v;
  DefaultVariantManager()->SetFloat(v, value);
  SetInParam(parameterIndex, stDouble, v);
}

void TDbAbstractPreparedStatement::SetBigDecimal(int32_t parameterIndex, long double value) {
  TDbVariant v;
  DefaultVariantManager()->SetFloat(v, value);
  SetInParam(parameterIndex, stBigDecimal, v);
}

void TDbAbstractPreparedStatement::SetPChar(int32_t parameterIndex, const char* value) {
  TDbVariant v;
  DefaultVariantManager()->SetString(v, value ? std::string(value) : std::string());
  SetInParam(parameterIndex, stString, v);
}

void TDbAbstractPreparedStatement::SetString(int32_t parameterIndex, const std::string& value) {
  TDbVariant v;
  DefaultVariantManager()->SetString(v, value);
  SetInParam(parameterIndex, stString, v);
}

void TDbAbstractPreparedStatement::SetUnicodeString(int32_t parameterIndex,
                                                    const std::u16string& value) {
  TDbVariant v;
  DefaultVariantManager()->SetUnicodeString(v, value);
  SetInParam(parameterIndex, stUnicodeString, v);
}

void TDbAbstractPreparedStatement::SetBytes(int32_t parameterIndex, const TByteDynArray& value) {
  TDbVariant v;
  DefaultVariantManager()->SetString(v, BytesToString(value));
  SetInParam(parameterIndex, stBytes, v);
}

void TDbAbstractPreparedStatement::SetDate(int32_t parameterIndex, TDateTime value) {
  TDbVariant v;
  DefaultVariantManager()->SetDateTime(v, value);
  SetInParam(parameterIndex, stDate, v);
}

void TDbAbstractPreparedStatement::SetTime(int32_t parameterIndex, TDateTime value) {
  TDbVariant v;
  DefaultVariantManager()->SetDateTime(v, value);
  SetInParam(parameterIndex, stTime, v);
}

void TDbAbstractPreparedStatement::SetTimestamp(int32_t parameterIndex, TDateTime value) {
  TDbVariant v;
  DefaultVariantManager()->SetDateTime(v, value);
  SetInParam(parameterIndex, stTimestamp, v);
}

void TDbAbstractPreparedStatement::SetAsciiStream(int32_t parameterIndex, TStream* value) {
  SetBlob(parameterIndex, stAsciiStream, TDbAbstractBlob::CreateFromStream(value));
}

void TDbAbstractPreparedStatement::SetUnicodeStream(int32_t parameterIndex, TStream* value) {
  SetBlob(parameterIndex, stUnicodeStream, TDbAbstractBlob::CreateFromStream(value));
}

void TDbAbstractPreparedStatement::SetBinaryStream(int32_t parameterIndex, TStream* value) {
  SetBlob(parameterIndex, stBinaryStream, TDbAbstractBlob::CreateFromStream(value));
}

void TDbAbstractPreparedStatement::SetBlob(int32_t parameterIndex, TDbSQLType sqlType,
                                           const Ref<IDbBlob>& value) {
  if (sqlType != stAsciiStream && sqlType != stUnicodeStream && sqlType != stBinaryStream)
    throw EDbSQLException(SWrongTypeForBlobParameter);
  TDbVariant v;
  DefaultVariantManager()->SetInterface(v, Ref<IInterface>(value));
  SetInParam(parameterIndex, sqlType, v);
}

void TDbAbstractPreparedStatement::SetValue(int32_t parameterIndex, const TDbVariant& value) {
  TDbSQLType sqlType;
  switch (value.Kind) {
    case vkBoolean:
      sqlType = stBoolean;
      break;
    case vkInteger:
      sqlType = stLong;
      break;
    case vkFloat:
      sqlType = stBigDecimal;
      break;
    case vkUnicodeString:
      sqlType = stUnicodeString;
      break;
    case vkDateTime:
      sqlType = stTimestamp;
      break;
    default:
      sqlType = stString;
      break;
  }
  SetInParam(parameterIndex, sqlType, value);
}

void TDbAbstractPreparedStatement::ClearParameters() {
  for (int32_t i = 1; i <= InParamCount; ++i) {
    SetInParam(i, stUnknown, NullVariant());
    SetDefaultValue(i, std::string());
  }
  SetInParamCount(0);
}

void TDbAbstractPreparedStatement::AddBatchPrepared() {}

Ref<IDbResultSetMetadata> TDbAbstractPreparedStatement::GetMetadata() {
  throw EDbSQLException(SUnsupportedOperation);
}
