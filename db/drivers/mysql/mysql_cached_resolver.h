#pragma once
// TDbMySQLCachedResolver: the generic resolver for MySQL results; after an
// inserted row is written without a value for its auto-increment column, it
// reads the value the server assigned into the cached row. It writes in the
// server session the result was read in: once that session has ended, a
// post raises "Connection is not opened yet".

#include "db/dbc/generic_cached_resolver.h"
#include "db/drivers/mysql/mysql_session.h"

class TDbMySQLCachedResolver : public TDbGenericCachedResolver {
 public:
  TDbMySQLCachedResolver(const Ref<TDbMySQLSession>& session, const Ref<IDbStatement>& statement,
                         const Ref<IDbResultSetMetadata>& metadata);

  void FillDefaultValues(IDbCachedResultSet* Sender, TDbRowAccessor* RowAccessor) override;
  void PostRowUpdate(IDbCachedResultSet* Sender, TDbRowUpdateType UpdateType,
                     TDbRowAccessor* OldRowAccessor, TDbRowAccessor* NewRowAccessor) override;
  // "SELECT <defaults>" without a table: a column default is a constant
  // expression, so the server computes the one row without reading any row
  // of the table, and an empty table gives its defaults too.
  std::string BuildDefaultsQuery(const TDbResolverParameters& columns) override;
  // TEXT columns compare with "=" as VARCHAR ones do.
  bool ComparesLongTexts() override { return true; }

 private:
  // The first auto-increment integer column (1-based), 0 when none; looked
  // for on the first insert, when the metadata is complete.
  int32_t AutoColumnIndex();

  Ref<TDbMySQLSession> Session;
  int32_t autoColumnIndex_ = -1;
};
