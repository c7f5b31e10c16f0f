#pragma once
// TDbInterbase6CachedResolver: the statements that write a cached result
// back to an Interbase/Firebird table. Column defaults are read back with
// "SELECT <defaults> FROM RDB$DATABASE".

#include "db/dbc/generic_cached_resolver.h"

class TDbInterbase6CachedResolver : public TDbGenericCachedResolver {
 public:
  using TDbGenericCachedResolver::TDbGenericCachedResolver;

  // A column with a table and a name that is not a blob and is held
  // exactly.
  bool CheckKeyColumn(int32_t columnIndex) override;
  std::string BuildDefaultsQuery(const TDbResolverParameters& columns) override;
};
