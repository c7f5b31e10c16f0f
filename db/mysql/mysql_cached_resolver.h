#pragma once
// TDbMySQLCachedResolver: the generic resolver for MySQL results; after an
// inserted row is written without a value for its auto-increment column, it
// reads the value the server assigned into the cached row.

#include <mysql.h>

#include "db/dbc/generic_cached_resolver.h"
#include "db/mysql/mysql_plain_driver.h"

class TDbMySQLCachedResolver : public TDbGenericCachedResolver {
 public:
  TDbMySQLCachedResolver(const Ref<IDbMySQLPlainDriver>& plainDriver, MYSQL* handle,
                         const Ref<IDbStatement>& statement,
                         const Ref<IDbResultSetMetadata>& metadata);

  void PostRowUpdate(IDbCachedResultSet* Sender, TDbRowUpdateType UpdateType,
                     TDbRowAccessor* OldRowAccessor, TDbRowAccessor* NewRowAccessor) override;
  // "SELECT <defaults>" without a table: a column default is a constant
  // expression, so the server computes the one row without reading any row
  // of the table, and an empty table gives its defaults too.
  std::string BuildDefaultsQuery(const TDbResolverParameters& columns) override;

 private:
  MYSQL* Handle;
  Ref<IDbMySQLPlainDriver> PlainDriver;
  // The first auto-increment integer column (1-based), 0 when none.
  int32_t AutoColumnIndex = 0;
};
