#pragma once
// TDbPostgreSQLCachedResolver: the generic resolver for PostgreSQL results.
// Text columns (the server's text type, an ASCII stream here) may locate a
// row in a WHERE over all columns; the defaults of a new row are computed
// once, without reading the table (a default that takes a sequence's next
// value takes exactly one). It writes in the server session the result was
// read in: once that session has ended, a post raises "Connection is not
// opened yet".
//
// A new row is written with the columns it was given and read back with
// RETURNING (see the generic resolver).

#include "db/dbc/generic_cached_resolver.h"
#include "db/drivers/postgresql/postgresql_session.h"

class TDbPostgreSQLCachedResolver : public TDbGenericCachedResolver {
 public:
  TDbPostgreSQLCachedResolver(const Ref<TDbPostgreSQLSession>& session,
                              const Ref<IDbStatement>& statement,
                              const Ref<IDbResultSetMetadata>& metadata);

  void FillDefaultValues(IDbCachedResultSet* Sender, TDbRowAccessor* RowAccessor) override;
  void PostRowUpdate(IDbCachedResultSet* Sender, TDbRowUpdateType UpdateType,
                     TDbRowAccessor* OldRowAccessor, TDbRowAccessor* NewRowAccessor) override;
  // A column with a table and a name, searchable, that locates its row.
  bool CheckKeyColumn(int32_t columnIndex) override;
  // A column held exactly, of a known type other than the wide and binary
  // streams and money (which the server compares with no number literal).
  bool LocatesExactly(int32_t columnIndex) override;
  // "SELECT <defaults>" without a table.
  std::string BuildDefaultsQuery(const TDbResolverParameters& columns) override;
  // INSERT ... RETURNING.
  TNewRowReading NewRowReading() override;
  // Not a large object's number.
  bool ReadsBackColumn(int32_t columnIndex) override;
  std::vector<std::string> BeforeInsertTriggers(const std::string& catalog,
                                                const std::string& schema,
                                                const std::string& table) override;

 private:
  Ref<TDbPostgreSQLSession> Session;
};
