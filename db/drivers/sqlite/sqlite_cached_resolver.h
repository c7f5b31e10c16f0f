#pragma once
// TDbSQLiteCachedResolver: writes a cached SQLite result back with the
// generated INSERT, UPDATE and DELETE statements. A new row is read back
// by the row number the engine gave it (LAST_INSERT_ROWID()), after its
// triggers ran: so it shows the number of an INTEGER PRIMARY KEY, the
// defaults and what a trigger after the INSERT changed (see the generic
// resolver). A row a trigger gave another row number is found no more and
// stays read-only. A table WITHOUT ROWID has no row numbers: its new row is
// read back by the primary key the user set.

#include <string>

#include "db/dbc/generic_cached_resolver.h"
#include "db/drivers/sqlite/sqlite_stored_value.h"

class TDbSQLiteCachedResolver : public TDbGenericCachedResolver {
 public:
  TDbSQLiteCachedResolver(const Ref<IDbStatement>& statement,
                          const Ref<IDbResultSetMetadata>& metadata,
                          std::shared_ptr<TDbSQLiteHeldValues> held = nullptr);

  std::string BuildDefaultsQuery(const TDbResolverParameters& columns) override;
  // A text of any length compares with "=" (a TEXT key among them).
  bool ComparesLongTexts() override { return true; }
  // A binary value compares byte for byte with a bound one.
  bool ComparesBinaries() override { return true; }
  bool BindHeldValue(TDbRowAccessor* accessor, int32_t column, IDbPreparedStatement* statement,
                     int32_t index) override;
  TNewRowReading NewRowReading() override { return TNewRowReading::kQuery; }
  std::string NewRowQuery(const std::string& table, const std::string& columns) override;

 private:
  std::shared_ptr<TDbSQLiteHeldValues> held_;
};
