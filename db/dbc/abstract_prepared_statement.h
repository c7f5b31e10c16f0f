#pragma once
// TDbAbstractPreparedStatement: the base of the engines' prepared
// statements. It keeps the statement text and the input parameters (a
// tagged value, an SQL type, a default text and an exact text per
// parameter; indexes are 1-based). Setting a parameter beyond the current count grows the
// parameter list; the new entries are null, of type stUnknown, with an empty
// default. The execution operations raise "Unsupported operation" until a
// driver overrides them.

#include <string>
#include <vector>

#include "db/dbc/abstract_statement.h"
#include "db/dbc/exact_parameters.h"

class TDbAbstractPreparedStatement : public TDbAbstractStatement,
                                     public virtual IDbPreparedStatement,
                                     public virtual IDbExactParameters {
 public:
  TDbAbstractPreparedStatement(const Ref<IDbConnection>& connection, const std::string& sql,
                               TStrings* info);

  Ref<IDbResultSet> ExecuteQueryPrepared() override;
  int32_t ExecuteUpdatePrepared() override;
  bool ExecutePrepared() override;
  // The text a driver writes for the parameter when it is null.
  void SetDefaultValue(int32_t parameterIndex, const std::string& value) final;
  void SetNull(int32_t parameterIndex, TDbSQLType sqlType) override;
  void SetBoolean(int32_t parameterIndex, bool value) override;
  void SetByte(int32_t parameterIndex, int8_t value) override;
  void SetShort(int32_t parameterIndex, int16_t value) override;
  void SetInt(int32_t parameterIndex, int32_t value) override;
  void SetLong(int32_t parameterIndex, int64_t value) override;
  void SetFloat(int32_t parameterIndex, float value) override;
  void SetDouble(int32_t parameterIndex, double value) override;
  void SetBigDecimal(int32_t parameterIndex, long double value) override;
  void SetPChar(int32_t parameterIndex, const char* value) override;
  void SetString(int32_t parameterIndex, const std::string& value) override;
  void SetUnicodeString(int32_t parameterIndex, const std::u16string& value) override;
  void SetBytes(int32_t parameterIndex, const TByteDynArray& value) override;
  void SetDate(int32_t parameterIndex, TDateTime value) override;
  void SetTime(int32_t parameterIndex, TDateTime value) override;
  void SetTimestamp(int32_t parameterIndex, TDateTime value) override;
  void SetAsciiStream(int32_t parameterIndex, TStream* value) override;
  void SetUnicodeStream(int32_t parameterIndex, TStream* value) override;
  void SetBinaryStream(int32_t parameterIndex, TStream* value) override;
  // Only the three stream types are accepted; any other raises
  // EDbSQLException "Wrong type for Blob parameter" and changes nothing.
  void SetBlob(int32_t parameterIndex, TDbSQLType sqlType, const Ref<IDbBlob>& value) override;
  // The type follows the value's kind: stBoolean, stLong, stBigDecimal,
  // stUnicodeString, stTimestamp, else stString.
  void SetValue(int32_t parameterIndex, const TDbVariant& value) override;
  // Kept beside the value until the parameter is set again.
  void SetExactText(int32_t parameterIndex, const std::string& text) override;
  // Drops every parameter.
  void ClearParameters() override;
  void AddBatchPrepared() override;
  Ref<IDbResultSetMetadata> GetMetadata() override;

  const std::string& GetSQL() const { return SQL; }

 protected:
  // Resizes the three parameter arrays; new entries are null, stUnknown and
  // an empty default.
  virtual void SetInParamCount(int32_t count);
  // Stores a copy of the value and its type (forgetting an exact text),
  // growing the list first when needed. An index below 1 raises ERangeError
  // and stores nothing.
  virtual void SetInParam(int32_t parameterIndex, TDbSQLType sqlType, const TDbVariant& value);
  void BeforeDestruction() override;

  std::string SQL;
  TDbVariantDynArray InParamValues;
  TDbSQLTypeArray InParamTypes;
  std::vector<std::string> InParamDefaultValues;
  // The exact text of a value (IDbExactParameters), empty when none.
  std::vector<std::string> InParamExactTexts;
  int32_t InParamCount = 0;
};
