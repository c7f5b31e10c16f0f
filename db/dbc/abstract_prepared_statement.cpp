// Base prepared statement: input parameters as tagged values.

#include "db/dbc/abstract_prepared_statement.h"

#include "db/core/messages.h"
#include "db/core/variant_manager.h"
#include "db/dbc/abstract_blob.h"
#include "db/dbc/sql_exception.h"
#include "platform/rtl/format.h"

namespace {

// Keeps the input parameters of a prepared statement in parallel arrays of value, type, default
// and exact text, addressed from outside by a 1-based index. The typed setters wrap their argument
// in a variant and pass through SetInParam, which grows the arrays on demand and stores value and
// type together. Executing and describing the statement raise an unsupported-operation error here,
// so an engine's statement has to override them and read the arrays.
void CheckParameterIndex(int32_t parameterIndex) {
  // Only the lower bound is checked, because the setters grow the arrays up to whatever index they
  // are given.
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

// Resizes the four arrays together so that one index is valid in all of them. Growing keeps the
// parameters already set and fills new slots with null and stUnknown; shrinking drops the tail. A
// negative count is taken as 0.
void TDbAbstractPreparedStatement::SetInParamCount(int32_t count) {
  const size_t size = count > 0 ? static_cast<size_t>(count) : 0;
  InParamValues.resize(size, NullVariant());
  InParamTypes.resize(size, stUnknown);
  InParamDefaultValues.resize(size);
  InParamExactTexts.resize(size);
  InParamCount = static_cast<int32_t>(size);
}

void TDbAbstractPreparedStatement::SetInParam(int32_t parameterIndex, TDbSQLType sqlType,
                                              const TDbVariant& value) {
  CheckParameterIndex(parameterIndex);
  // Setting parameter 3 while the count is 1 grows it to 3 and leaves parameter 2 null with type
  // stUnknown. At an equal index the resize changes nothing, so this call never shrinks the
  // arrays.
  if (parameterIndex >= InParamCount) SetInParamCount(parameterIndex);
  const size_t i = static_cast<size_t>(parameterIndex - 1);
  InParamTypes[i] = sqlType;
  InParamValues[i] = value;
  // An exact text belongs to the value it was given with, so a new value drops it. The default
  // value stays.
  InParamExactTexts[i].clear();
}

// Must be called after the setter of the same parameter, since SetInParam clears the text. Value
// and type are left as they are.
void TDbAbstractPreparedStatement::SetExactText(int32_t parameterIndex, const std::string& text) {
  CheckParameterIndex(parameterIndex);
  if (parameterIndex >= InParamCount) SetInParamCount(parameterIndex);
  InParamExactTexts[static_cast<size_t>(parameterIndex - 1)] = text;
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

// Independent of the value: it may be set before or after it, and stays until ClearParameters or a
// shrinking count removes it.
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
  SetInParam(parameterIndex, stBoolean, DbBoolean(value));
}

void TDbAbstractPreparedStatement::SetByte(int32_t parameterIndex, int8_t value) {
  SetInParam(parameterIndex, stByte, DbInteger(value));
}

void TDbAbstractPreparedStatement::SetShort(int32_t parameterIndex, int16_t value) {
  SetInParam(parameterIndex, stShort, DbInteger(value));
}

void TDbAbstractPreparedStatement::SetInt(int32_t parameterIndex, int32_t value) {
  SetInParam(parameterIndex, stInteger, DbInteger(value));
}

void TDbAbstractPreparedStatement::SetLong(int32_t parameterIndex, int64_t value) {
  SetInParam(parameterIndex, stLong, DbInteger(value));
}

void TDbAbstractPreparedStatement::SetFloat(int32_t parameterIndex, float value) {
  SetInParam(parameterIndex, stFloat, DbFloat(value));
}

void TDbAbstractPreparedStatement::SetDouble(int32_t parameterIndex, double value) {
  SetInParam(parameterIndex, stDouble, DbFloat(value));
}

void TDbAbstractPreparedStatement::SetBigDecimal(int32_t parameterIndex, long double value) {
  SetInParam(parameterIndex, stBigDecimal, DbFloat(value));
}

// A null pointer is stored as an empty string, not as SQL null; use SetNull for that.
void TDbAbstractPreparedStatement::SetPChar(int32_t parameterIndex, const char* value) {
  SetInParam(parameterIndex, stString, DbString(value ? std::string(value) : std::string()));
}

void TDbAbstractPreparedStatement::SetString(int32_t parameterIndex, const std::string& value) {
  SetInParam(parameterIndex, stString, DbString(value));
}

void TDbAbstractPreparedStatement::SetUnicodeString(int32_t parameterIndex,
                                                    const std::u16string& value) {
  SetInParam(parameterIndex, stUnicodeString, DbUnicodeString(value));
}

// The bytes travel in a string variant, so only the type stBytes tells them from text.
void TDbAbstractPreparedStatement::SetBytes(int32_t parameterIndex, const TByteDynArray& value) {
  SetInParam(parameterIndex, stBytes, DbString(BytesToString(value)));
}

void TDbAbstractPreparedStatement::SetDate(int32_t parameterIndex, TDateTime value) {
  SetInParam(parameterIndex, stDate, DbDateTime(value));
}

void TDbAbstractPreparedStatement::SetTime(int32_t parameterIndex, TDateTime value) {
  SetInParam(parameterIndex, stTime, DbDateTime(value));
}

void TDbAbstractPreparedStatement::SetTimestamp(int32_t parameterIndex, TDateTime value) {
  SetInParam(parameterIndex, stTimestamp, DbDateTime(value));
}

// The three stream setters differ only in the type tag; each wraps its stream in a blob and leaves
// the storing to SetBlob.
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
  // Checked before anything is stored, so a wrong type leaves the parameter as it was.
  if (sqlType != stAsciiStream && sqlType != stUnicodeStream && sqlType != stBinaryStream)
    throw EDbSQLException(SWrongTypeForBlobParameter);
  TDbVariant v;
  DefaultVariantManager()->SetInterface(v, Ref<IInterface>(value));
  SetInParam(parameterIndex, sqlType, v);
}

// Derives the SQL type from the variant's kind, choosing the wide type of a family: an integer 7
// is recorded as stLong here, but as stInteger through SetInt.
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
    // Kinds without a case of their own are tagged stString; the value itself is passed on
    // unconverted.
    default:
      sqlType = stString;
      break;
  }
  SetInParam(parameterIndex, sqlType, value);
}

void TDbAbstractPreparedStatement::ClearParameters() {
  // The loop bound holds because SetInParam and SetDefaultValue do not change the count for an
  // index within it.
  for (int32_t i = 1; i <= InParamCount; ++i) {
    SetInParam(i, stUnknown, NullVariant());
    SetDefaultValue(i, std::string());
  }
  SetInParamCount(0);
}

// Accepts the call and does nothing, where the Execute methods raise an error.
void TDbAbstractPreparedStatement::AddBatchPrepared() {}

Ref<IDbResultSetMetadata> TDbAbstractPreparedStatement::GetMetadata() {
  throw EDbSQLException(SUnsupportedOperation);
}
