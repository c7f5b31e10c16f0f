#pragma once
// TDbSQLiteCachedResolver: writes a cached SQLite result back with the
// generated INSERT, UPDATE and DELETE statements, and gives a row inserted
// with its auto-increment column (an INTEGER PRIMARY KEY) null the number
// the engine chose (SELECT LAST_INSERT_ROWID()). Column defaults of a new
// row are computed by one SELECT of the default expressions.

#include <string>

#include "db/dbc/generic_cached_resolver.h"
#include "db/drivers/sqlite/sqlite_stored_value.h"

class TDbSQLiteCachedResolver : public TDbGenericCachedResolver {
 public:
  TDbSQLiteCachedResolver(const Ref<IDbStatement>& statement,
                          const Ref<IDbResultSetMetadata>& metadata,
                          std::shared_ptr<TDbSQLiteHeldValues> held = nullptr);

  void PostRowUpdate(IDbCachedResultSet* Sender, TDbRowUpdateType UpdateType,
                     TDbRowAccessor* OldRowAccessor, TDbRowAccessor* NewRowAccessor) override;
  std::string BuildDefaultsQuery(const TDbResolverParameters& columns) override;
  // A text of any length compares with "=" (a TEXT key among them).
  bool ComparesLongTexts() override { return true; }
  bool BindHeldValue(TDbRowAccessor* accessor, int32_t column, IDbPreparedStatement* statement,
                     int32_t index) override;

 private:
  // The first auto-increment integer column (1-based), 0 when none; found
  // on first use.
  int32_t AutoIncrementColumn();

  int32_t autoIncrementColumn_ = -1;
  std::shared_ptr<TDbSQLiteHeldValues> held_;
};
