#pragma once
// TDbInterbase6CachedResolver: the statements that write a cached result
// back to an Interbase/Firebird table. Column defaults are read back with
// "SELECT <defaults> FROM RDB$DATABASE".

#include "db/dbc/generic_cached_resolver.h"

class TDbInterbase6CachedResolver : public TDbGenericCachedResolver {
 public:
  using TDbGenericCachedResolver::TDbGenericCachedResolver;

  // A text blob compares with "=".
  bool ComparesLongTexts() override { return true; }
  std::string BuildDefaultsQuery(const TDbResolverParameters& columns) override;
};
