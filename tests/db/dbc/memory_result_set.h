#pragma once
// A native, forward-only result set of the tests' own over rows of tagged
// values, with a counter of the rows it has handed out; and a resolver of
// the tests' own that logs the rows it is asked to write and can be told to
// fail.

#include <string>
#include <utility>
#include <vector>

#include "db/core/db_variant.h"
#include "db/dbc/abstract_cached_result_set.h"
#include "db/dbc/abstract_result_set.h"

struct TMemoryColumn {
  std::string Label;
  TDbSQLType Type;
  int32_t Precision = 20;
};

class TMemoryResultSet : public TDbAbstractResultSet {
 public:
  // `statement` may be null.
  TMemoryResultSet(const Ref<IDbStatement>& statement, std::vector<TMemoryColumn> columns,
                   std::vector<std::vector<TDbVariant>> rows);

  bool Next() override;
  bool IsNull(int32_t columnIndex) override;
  const char* GetPChar(int32_t columnIndex) override;
  std::string GetString(int32_t columnIndex) override;
  std::u16string GetUnicodeString(int32_t columnIndex) override;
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

  // Rows handed out by Next so far.
  int RowsRead() const { return static_cast<int>(current_); }

 private:
  // The cell of the current row; LastWasNull tells whether it is null.
  const TDbVariant& Cell(int32_t columnIndex);

  std::vector<std::vector<TDbVariant>> rows_;
  size_t current_ = 0;
};

// Logs "insert|update|delete old->new" with the first column of each image
// (old as "-" for an insert), and "defaults" for each default request.
// Fails every post while FailPosts is set.
class TLoggingResolver : public TInterfacedObject, public virtual IDbCachedResolver {
 public:
  void FillDefaultValues(IDbCachedResultSet* Sender, TDbRowAccessor* RowAccessor) override;
  void PostRowUpdate(IDbCachedResultSet* Sender, TDbRowUpdateType UpdateType,
                     TDbRowAccessor* OldRowAccessor, TDbRowAccessor* NewRowAccessor) override;

  std::vector<std::string> Log;
  bool FailPosts = false;
  // Written into a null column 2 of an inserted row.
  std::string DefaultText;
};
