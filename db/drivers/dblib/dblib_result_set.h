#pragma once
// TDbDBLibResultSet: the current result of a DB-Library process, read row
// by row (forward only). The statements wrap it at once in a cached result
// set that reads every row, so the process is free for the next result.
// Values are read in the client's own layouts: integers, floats and
// date-times directly when the column has that type, anything else through
// the client's conversion.

#include <string>
#include <vector>

#include "db/dbc/abstract_result_set.h"
#include "db/drivers/dblib/dblib_connection.h"

class TDbDBLibResultSet : public TDbAbstractResultSet {
 public:
  // Opens over the process's current result: EDbSQLException "Cannot
  // retrieve Resultset data" when it returns no rows.
  TDbDBLibResultSet(const Ref<IDbStatement>& statement, const std::string& sql);
  ~TDbDBLibResultSet() override;

  void Open() override;
  // On "mssql" a dead process raises "Connection to the server was lost"
  // rather than ending the rows early.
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
  Ref<IDbBlob> GetBlob(int32_t columnIndex) override;
  bool MoveAbsolute(int32_t row) override;

 private:
  void CheckColumnIndex(int32_t columnIndex);
  // The value of the column in the current row (null pointer for NULL,
  // LastWasNull set), its length and native type.
  const uint8_t* Data(int32_t columnIndex, int32_t& length, int16_t& type);
  // The value as the client's type `target` of `size` bytes into `buffer`:
  // copied when the column has that type, converted otherwise. False for
  // NULL.
  bool Read(int32_t columnIndex, int target, void* buffer, int32_t size, const char* checkText);

  std::string sql_;
  TDBLibHandle handle_ = nullptr;
  std::vector<int16_t> columnTypes_;
  int32_t columnCount_ = 0;
  Ref<IDbDBLibConnection> connection_;
  Ref<IDbDBLibPlainDriver> plainDriver_;
};
