// Base callable statement: output parameters and their lenient getters.

#include "db/dbc/abstract_callable_statement.h"

#include "db/core/variant_manager.h"
#include "platform/rtl/format.h"

// Keeps the output parameters of a call in two parallel arrays, values and registered types, which
// SetOutParamCount always resizes together. Each typed getter ends up in GetOutParam, directly or
// through a wider getter. That method checks the 1-based index, notes in LastWasNull whether the
// value is null and hands back a copy, which the lenient variant manager then converts. WasNull
// therefore speaks of the latest successful read, so it has to be asked before the next one.
TDbAbstractCallableStatement::TDbAbstractCallableStatement(const Ref<IDbConnection>& connection,
                                                           const std::string& sql, TStrings* info)
    : TDbAbstractPreparedStatement(connection, sql, info) {
  // Within a constructor this virtual call runs this class's version, even when a derived class
  // overrides it.
  SetOutParamCount(0);
  LastWasNull = true;
}

void TDbAbstractCallableStatement::ClearParameters() {
  TDbAbstractPreparedStatement::ClearParameters();
  // The loop relies on the old OutParamCount, so it has to run before the count is set to 0.
  for (int32_t i = 0; i < OutParamCount; ++i) {
    OutParamValues[static_cast<size_t>(i)] = NullVariant();
    OutParamTypes[static_cast<size_t>(i)] = stUnknown;
  }
  SetOutParamCount(0);
}

// A negative count is treated as 0. Slots below the new size keep their contents, while added ones
// start as null with type stUnknown.
void TDbAbstractCallableStatement::SetOutParamCount(int32_t count) {
  const size_t size = count > 0 ? static_cast<size_t>(count) : 0;
  OutParamValues.resize(size, NullVariant());
  OutParamTypes.resize(size, stUnknown);
  OutParamCount = static_cast<int32_t>(size);
}

TDbVariant TDbAbstractCallableStatement::GetOutParam(int32_t parameterIndex) {
  if (parameterIndex < 1 || parameterIndex > OutParamCount)
    throw ERangeError(Format("Output parameter index %d is out of range", parameterIndex));
  TDbVariant value = OutParamValues[static_cast<size_t>(parameterIndex - 1)];
  // Set only after the range check, so a read that throws leaves the previous WasNull answer in
  // place.
  LastWasNull = DefaultVariantManager()->IsNull(value);
  return value;
}

void TDbAbstractCallableStatement::RegisterOutParameter(int32_t parameterIndex,
                                                        TDbSQLType sqlType) {
  if (parameterIndex < 1)
    throw ERangeError(Format("Output parameter index %d is out of range", parameterIndex));
  // Register in ascending order: 1 then 2 keeps both, but 2 then 1 leaves a count of 1, and
  // reading parameter 2 then raises ERangeError.
  SetOutParamCount(parameterIndex);
  OutParamTypes[static_cast<size_t>(parameterIndex - 1)] = sqlType;
}

bool TDbAbstractCallableStatement::WasNull() { return LastWasNull; }

bool TDbAbstractCallableStatement::IsNull(int32_t parameterIndex) {
  // Called only for its effect on LastWasNull; the returned copy is dropped.
  GetOutParam(parameterIndex);
  return LastWasNull;
}

const char* TDbAbstractCallableStatement::GetPChar(int32_t parameterIndex) {
  // GetString returns a temporary, so the text is stored in a member to keep the returned pointer
  // alive after the call.
  LastTextValue = GetString(parameterIndex);
  return LastTextValue.c_str();
}

std::string TDbAbstractCallableStatement::GetString(int32_t parameterIndex) {
  return LenientVariantManager()->ToString(GetOutParam(parameterIndex));
}

std::u16string TDbAbstractCallableStatement::GetUnicodeString(int32_t parameterIndex) {
  return LenientVariantManager()->ToUnicodeString(GetOutParam(parameterIndex));
}

bool TDbAbstractCallableStatement::GetBoolean(int32_t parameterIndex) {
  return LenientVariantManager()->ToBoolean(GetOutParam(parameterIndex));
}

int8_t TDbAbstractCallableStatement::GetByte(int32_t parameterIndex) {
  // Narrowing keeps the low bits: a value of 300 comes back as 44 (300 - 256).
  return static_cast<int8_t>(GetLong(parameterIndex));
}

int16_t TDbAbstractCallableStatement::GetShort(int32_t parameterIndex) {
  return static_cast<int16_t>(GetLong(parameterIndex));
}

int32_t TDbAbstractCallableStatement::GetInt(int32_t parameterIndex) {
  return static_cast<int32_t>(GetLong(parameterIndex));
}

int64_t TDbAbstractCallableStatement::GetLong(int32_t parameterIndex) {
  return LenientVariantManager()->ToInteger(GetOutParam(parameterIndex));
}

float TDbAbstractCallableStatement::GetFloat(int32_t parameterIndex) {
  return static_cast<float>(GetBigDecimal(parameterIndex));
}

double TDbAbstractCallableStatement::GetDouble(int32_t parameterIndex) {
  return static_cast<double>(GetBigDecimal(parameterIndex));
}

long double TDbAbstractCallableStatement::GetBigDecimal(int32_t parameterIndex) {
  return LenientVariantManager()->ToFloat(GetOutParam(parameterIndex));
}

TByteDynArray TDbAbstractCallableStatement::GetBytes(int32_t parameterIndex) {
  return StringToBytes(GetString(parameterIndex));
}

TDateTime TDbAbstractCallableStatement::GetDate(int32_t parameterIndex) {
  // The whole converted date and time is returned; nothing here cuts off the time part, nor the
  // date part in GetTime.
  return GetTimestamp(parameterIndex);
}

TDateTime TDbAbstractCallableStatement::GetTime(int32_t parameterIndex) {
  return GetTimestamp(parameterIndex);
}

TDateTime TDbAbstractCallableStatement::GetTimestamp(int32_t parameterIndex) {
  return LenientVariantManager()->ToDateTime(GetOutParam(parameterIndex));
}

TDbVariant TDbAbstractCallableStatement::GetValue(int32_t parameterIndex) {
  return GetOutParam(parameterIndex);
}
