#pragma once
// TDbDBLibCachedResolver: writes a cached result back with the generated
// statements and gives a row inserted with its identity column null the
// value the server chose ("SELECT @@IDENTITY").

#include "db/dbc/generic_cached_resolver.h"

class TDbDBLibCachedResolver : public TDbGenericCachedResolver {
 public:
  TDbDBLibCachedResolver(const Ref<IDbStatement>& statement,
                         const Ref<IDbResultSetMetadata>& metadata);

  void PostRowUpdate(IDbCachedResultSet* Sender, TDbRowUpdateType UpdateType,
                     TDbRowAccessor* OldRowAccessor, TDbRowAccessor* NewRowAccessor) override;

 private:
  int32_t autoIncrementColumn_ = -1;
};
