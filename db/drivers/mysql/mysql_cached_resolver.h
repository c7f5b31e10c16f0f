#pragma once
// TDbMySQLCachedResolver: the generic resolver for MySQL results. A server
// that has INSERT ... RETURNING (MariaDB 10.5 and later) hands the new row
// as it stored it (see the generic resolver); on an older one, after an
// inserted row is written without a value for its auto-increment column,
// the value the server assigned is read into the cached row. It writes in the
// server session the result was read in: once that session has ended, a
// post raises "Connection is not opened yet".
//
// Values the session cannot read exactly as the server holds them:
// - A text converted to a session character set that cannot carry every
//   character reads '?' for each one it lacks. A text read with a '?' may
//   so stand for others: it locates its row by the server's own
//   conversion of the stored texts (every row whose text reads so, the
//   post then undone or refused when that is more than its own), and is
//   not written back unless changed.
// - A TIMESTAMP reads in the session's time zone, where the hour the zone
//   turns its clocks back reads twice: it locates every moment that reads
//   so (MariaDbSessionMomentTerm).

#include <vector>

#include "db/dbc/generic_cached_resolver.h"
#include "db/drivers/mysql/mysql_result_set.h"
#include "db/drivers/mysql/mysql_session.h"

class TDbMySQLCachedResolver : public TDbGenericCachedResolver {
 public:
  // `forms`: the result's columns as the server sends them.
  TDbMySQLCachedResolver(const Ref<TDbMySQLSession>& session, const Ref<IDbStatement>& statement,
                         const Ref<IDbResultSetMetadata>& metadata,
                         std::vector<TDbMySQLValueForm> forms);

  void FillDefaultValues(IDbCachedResultSet* Sender, TDbRowAccessor* RowAccessor) override;
  void PostRowUpdate(IDbCachedResultSet* Sender, TDbRowUpdateType UpdateType,
                     TDbRowAccessor* OldRowAccessor, TDbRowAccessor* NewRowAccessor) override;
  // "SELECT <defaults>" without a table: a column default is a constant
  // expression, so the server computes the one row without reading any row
  // of the table, and an empty table gives its defaults too.
  std::string BuildDefaultsQuery(const TDbResolverParameters& columns) override;
  // The table's engine keeps transactions (MyISAM and Aria do not).
  bool TableRollsBack() override;
  int32_t LocatingTerm(int32_t column, const std::string& quotedName, TDbRowAccessor* accessor,
                       std::string& term) override;
  bool ValueReadExactly(TDbRowAccessor* accessor, int32_t column) override;
  // TEXT columns compare with "=" as VARCHAR ones do.
  bool ComparesLongTexts() override { return true; }
  // A binary value compares byte for byte with a bound one.
  bool ComparesBinaries() override { return true; }
  // INSERT ... RETURNING on a server that has it (MariaDB 10.5 and later).
  TNewRowReading NewRowReading() override;
  // An INSERT ... RETURNING is committed by itself in auto-commit.
  bool InsertNeedsOwnTransaction() override { return false; }
  // "INSERT INTO <table> () VALUES ()".
  std::string InsertOfDefaults(const std::string& table) override;
  std::vector<std::string> BeforeInsertTriggers(const std::string& catalog,
                                                const std::string& schema,
                                                const std::string& table) override;
  // A text written as the server stores it (MariaDbStoredText): the cache
  // then names its row as the table holds it.
  void KeepStoredForm(TDbRowAccessor* newRowAccessor,
                      const TDbResolverParameters& written) override;

 private:
  // The first auto-increment integer column (1-based), 0 when none; looked
  // for on the first insert, when the metadata is complete.
  int32_t AutoColumnIndex();

  // The column's form (1-based; none beyond the result's columns).
  TDbMySQLValueForm FormOf(int32_t column) const;

  Ref<TDbMySQLSession> Session;
  int32_t autoColumnIndex_ = -1;
  std::vector<TDbMySQLValueForm> forms_;
  // The session's character set carries every character.
  bool carriesEveryCharacter_;
  // The server ends an INSERT with RETURNING.
  bool returnsInsertedRows_;
};
