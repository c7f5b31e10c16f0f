#include "db/drivers/interbase/interbase_cached_resolver.h"

bool TDbInterbase6CachedResolver::CheckKeyColumn(int32_t columnIndex) {
  if (Metadata->GetTableName(columnIndex).empty() || Metadata->GetColumnName(columnIndex).empty() ||
      !Metadata->IsSearchable(columnIndex))
    return false;
  const TDbSQLType type = Metadata->GetColumnType(columnIndex);
  return type != stUnknown && type != stAsciiStream && type != stUnicodeStream &&
         type != stBinaryStream && HoldsExactly(columnIndex);
}

std::string TDbInterbase6CachedResolver::BuildDefaultsQuery(const TDbResolverParameters& columns) {
  return columns.empty() ? std::string()
                         : "SELECT " + DefaultValuesList(columns) + " FROM RDB$DATABASE";
}
