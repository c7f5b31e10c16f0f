#pragma once
// TDbAbstractCallableStatement: the base of the engines' callable
// statements: output parameters with their registered types and typed
// getters. A driver fills the output values after execution; the getters
// convert them leniently (a null gives false, 0, empty text or the zero
// date, and WasNull tells). Output indexes are 1-based.

#include <string>

#include "db/dbc/abstract_prepared_statement.h"

class TDbAbstractCallableStatement : public TDbAbstractPreparedStatement,
                                     public virtual IDbCallableStatement {
 public:
  TDbAbstractCallableStatement(const Ref<IDbConnection>& connection, const std::string& sql,
                               TStrings* info);

  // Drops every input and every output parameter.
  void ClearParameters() override;

  // The output count becomes exactly `parameterIndex` (it may shrink).
  void RegisterOutParameter(int32_t parameterIndex, TDbSQLType sqlType) override;
  bool WasNull() override;
  bool IsNull(int32_t parameterIndex) override;
  // Valid until the next GetPChar on this statement.
  const char* GetPChar(int32_t parameterIndex) override;
  std::string GetString(int32_t parameterIndex) override;
  std::u16string GetUnicodeString(int32_t parameterIndex) override;
  bool GetBoolean(int32_t parameterIndex) override;
  // The integer's low 8, 16 or 32 bits; no range check.
  int8_t GetByte(int32_t parameterIndex) override;
  int16_t GetShort(int32_t parameterIndex) override;
  int32_t GetInt(int32_t parameterIndex) override;
  int64_t GetLong(int32_t parameterIndex) override;
  float GetFloat(int32_t parameterIndex) override;
  double GetDouble(int32_t parameterIndex) override;
  long double GetBigDecimal(int32_t parameterIndex) override;
  TByteDynArray GetBytes(int32_t parameterIndex) override;
  TDateTime GetDate(int32_t parameterIndex) override;
  TDateTime GetTime(int32_t parameterIndex) override;
  TDateTime GetTimestamp(int32_t parameterIndex) override;
  TDbVariant GetValue(int32_t parameterIndex) override;

 protected:
  virtual void SetOutParamCount(int32_t count);
  // A copy of the output value; sets WasNull. An index outside
  // 1..OutParamCount raises ERangeError.
  virtual TDbVariant GetOutParam(int32_t parameterIndex);

  TDbVariantDynArray OutParamValues;
  TDbSQLTypeArray OutParamTypes;
  int32_t OutParamCount = 0;
  bool LastWasNull = true;
  std::string LastTextValue;
};
