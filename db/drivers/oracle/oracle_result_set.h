#pragma once
// TDbOracleResultSet: the rows of a prepared query of the call-interface
// client, forward-only and read-only. Opening describes the columns and
// defines one buffer per column (NUMBER by its precision and scale, dates
// and times as timestamp descriptors, character and binary large objects
// as locators, long data in long buffers); the query runs at the first
// Next, which fetches the first row, and every further Next fetches one
// row into the same buffers.

#include <memory>
#include <string>

#include "db/dbc/abstract_result_set.h"
#include "db/drivers/oracle/oracle_plain_driver.h"
#include "db/drivers/oracle/oracle_utils.h"

class TDbOracleResultSet : public TDbAbstractResultSet {
 public:
  // With `ownsHandles` the statement and error handles are freed at Close
  // (a plain statement's); without, they stay the prepared statement's.
  // Raises "Live query is not supported by this class" for an updatable
  // statement and "Cannot retrieve Resultset data" without handles.
  TDbOracleResultSet(const Ref<IDbOraclePlainDriver>& plainDriver,
                     const Ref<IDbStatement>& statement, const std::string& sql,
                     POCIHandle statementHandle, POCIHandle errorHandle, bool ownsHandles);
  ~TDbOracleResultSet() override;

  void Open() override;
  bool Next() override;
  void Close() override;
  bool IsNull(int32_t columnIndex) override;
  std::string GetString(int32_t columnIndex) override;
  bool GetBoolean(int32_t columnIndex) override;
  int8_t GetByte(int32_t columnIndex) override;
  int16_t GetShort(int32_t columnIndex) override;
  int32_t GetInt(int32_t columnIndex) override;
  int64_t GetLong(int32_t columnIndex) override;
  float GetFloat(int32_t columnIndex) override;
  double GetDouble(int32_t columnIndex) override;
  long double GetBigDecimal(int32_t columnIndex) override;
  TByteDynArray GetBytes(int32_t columnIndex) override;
  TDateTime GetDate(int32_t columnIndex) override;
  TDateTime GetTime(int32_t columnIndex) override;
  TDateTime GetTimestamp(int32_t columnIndex) override;
  // A large object is read whole here, while its row is current.
  Ref<IDbBlob> GetBlob(int32_t columnIndex) override;

 private:
  void CheckRow();
  // The column's variable after the row checks; null value: LastWasNull.
  TDbOracleVariable* Value(int32_t columnIndex);
  std::string ValueText(TDbOracleVariable& variable, int32_t columnIndex);
  int64_t ValueInteger(TDbOracleVariable& variable, int32_t columnIndex);
  long double ValueFloat(TDbOracleVariable& variable, int32_t columnIndex);
  TDateTime ValueDateTime(TDbOracleVariable& variable, int32_t columnIndex);
  void ReleaseHandles();

  std::string sql_;
  POCIHandle statementHandle_;
  POCIHandle errorHandle_;
  bool ownsHandles_;
  Ref<IDbOraclePlainDriver> plainDriver_;
  Ref<IDbConnection> connection_;
  std::unique_ptr<TDbOracleVariableList> variables_;
};
