#include "db/drivers/interbase/interbase_cached_resolver.h"

std::string TDbInterbase6CachedResolver::BuildDefaultsQuery(const TDbResolverParameters& columns) {
  return columns.empty() ? std::string()
                         : "SELECT " + DefaultValuesList(columns) + " FROM RDB$DATABASE";
}
