#pragma once
// TDbCachedResultSet: the row cache filled on demand from a driver's
// native, forward-only result set. Moving to row n reads native rows only
// up to n; the end-relative operations (IsAfterLast, IsLast, AfterLast,
// Last, negative positions) read the whole native result. The statement's
// row limit (MaxRows) caps the rows kept. A native result set that is also
// an IDbRowSource fills each row with one call; the cache is one itself
// (a dataset over it loads each record by copying the cached row).

#include <string>

#include "db/dbc/abstract_cached_result_set.h"
#include "db/dbc/row_accessor.h"

class TDbCachedResultSet : public TDbAbstractCachedResultSet, public IDbRowSource {
 public:
  // Takes its options (type, concurrency, row limit) from the native result
  // set's statement; Resolver may be null.
  TDbCachedResultSet(const Ref<IDbResultSet>& ResultSet, const std::string& SQL,
                     const Ref<IDbCachedResolver>& Resolver);

  // Describes the columns from the native metadata (label, type, precision,
  // scale, display size, signed and currency flags), then opens the cache.
  void Open() override;
  // Also forgets the column descriptions and releases the native result.
  void Close() override;
  // The native result set's metadata.
  Ref<IDbResultSetMetadata> GetMetadata() override;
  bool IsAfterLast() override;
  bool IsLast() override;
  void AfterLast() override;
  bool Last() override;
  bool MoveAbsolute(int32_t row) override;
  // Posting runs statements on the connection: a native result that still
  // keeps the connection busy (a streamed one) is read to its end into the
  // cache first.
  void PostUpdates() override;
  // The rows not yet cached come from the native result set: in memory
  // when that one has them there.
  bool RowsInClientMemory() override { return ResultSet && ResultSet->RowsInClientMemory(); }
  // The current row (as the getters read it) into the accessor's buffer: a
  // copy of the cached row when the accessor has the cache's layout, else
  // (and for a derived cache, whose getters may be its own) by the getters
  // (TDbRowAccessor::FetchFrom).
  void FetchInto(TDbRowAccessor& accessor) override;
  // The native result's rows not yet cached keep its connection busy.
  bool HoldsConnection() override { return rowSource_ && rowSource_->HoldsConnection(); }

  // Reads one native row into a new row buffer; false when the native
  // result has no more rows. Beyond the row limit rows are read, not kept.
  virtual bool Fetch();
  virtual void FetchAll();

 protected:
  Ref<IDbResultSet> ResultSet;

 private:
  // The native result set as a row source when it is one (held through
  // ResultSet).
  IDbRowSource* rowSource_ = nullptr;
  // The layouts (the cache's accessor's, the target accessor's) FetchInto
  // found to be the same (0: none yet).
  uint64_t copySource_ = 0;
  uint64_t copyTarget_ = 0;
};
