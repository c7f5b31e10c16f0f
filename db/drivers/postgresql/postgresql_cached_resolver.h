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

#include <vector>

#include "db/dbc/generic_cached_resolver.h"
#include "db/drivers/postgresql/postgresql_session.h"

class TDbPostgreSQLCachedResolver : public TDbGenericCachedResolver {
 public:
  // `sessionMoments`: per column, a moment with a time zone read as the
  // session's local time.
  TDbPostgreSQLCachedResolver(const Ref<TDbPostgreSQLSession>& session,
                              const Ref<IDbStatement>& statement,
                              const Ref<IDbResultSetMetadata>& metadata,
                              std::vector<bool> sessionMoments = {});

  void FillDefaultValues(IDbCachedResultSet* Sender, TDbRowAccessor* RowAccessor) override;
  void PostRowUpdate(IDbCachedResultSet* Sender, TDbRowUpdateType UpdateType,
                     TDbRowAccessor* OldRowAccessor, TDbRowAccessor* NewRowAccessor) override;
  // A column with a table and a name, searchable, that locates its row.
  bool CheckKeyColumn(int32_t columnIndex) override;
  // A column held exactly, of a known type other than the wide stream, a
  // large object's number and money (which the server compares with no
  // number literal); a moment with a time zone too (LocatingTerm).
  bool LocatesExactly(int32_t columnIndex) override;
  // A moment with a time zone, read as the session's local time, names
  // every stored moment that reads so (two where the session's zone turns
  // its clocks back: the post is then undone or refused): the column's
  // index finds the moments within three hours of the value, and each is
  // compared as it reads. Three markers, each taking the value.
  int32_t LocatingTerm(int32_t column, const std::string& quotedName, TDbRowAccessor* accessor,
                       std::string& term) override;
  // "SELECT <defaults>" without a table.
  std::string BuildDefaultsQuery(const TDbResolverParameters& columns) override;
  // INSERT ... RETURNING.
  TNewRowReading NewRowReading() override;
  // Not a large object's number.
  bool ReadsBackColumn(int32_t columnIndex) override;
  std::vector<std::string> BeforeInsertTriggers(const std::string& catalog,
                                                const std::string& schema,
                                                const std::string& table) override;
  // A text written as the server stores it (PostgreSqlStoredText: blanks
  // past the column's width dropped).
  void KeepStoredForm(TDbRowAccessor* newRowAccessor,
                      const TDbResolverParameters& written) override;

 private:
  // A moment with a time zone: the column is such a moment.
  bool SessionMoment(int32_t columnIndex) const;

  Ref<TDbPostgreSQLSession> Session;
  std::vector<bool> sessionMoments_;
};
