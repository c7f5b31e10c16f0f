#pragma once
// TDbInterbase6CachedResolver: the statements that write a cached result
// back to an Interbase/Firebird table. A new row is read back with
// INSERT ... RETURNING (see the generic resolver); column defaults
// otherwise come from "SELECT <defaults> FROM RDB$DATABASE".

#include "db/dbc/generic_cached_resolver.h"

class TDbInterbase6CachedResolver : public TDbGenericCachedResolver {
 public:
  using TDbGenericCachedResolver::TDbGenericCachedResolver;

  // A text blob compares with "=".
  bool ComparesLongTexts() override { return true; }
  // A binary value compares byte for byte with a bound one.
  bool ComparesBinaries() override { return true; }
  std::string BuildDefaultsQuery(const TDbResolverParameters& columns) override;
  TNewRowReading NewRowReading() override { return TNewRowReading::kReturning; }
  // A text written past its column's width by blanks alone is held as the
  // server stores it: cut to the width.
  void KeepStoredForm(TDbRowAccessor* newRowAccessor,
                      const TDbResolverParameters& written) override;
  // The sources of the table's triggers that run before a change.
  std::vector<std::string> BeforeInsertTriggers(const std::string& catalog,
                                                const std::string& schema,
                                                const std::string& table) override;
};
