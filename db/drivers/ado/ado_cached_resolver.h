#pragma once
// TDbAdoCachedResolver: writes the changes of a cached ADO result back with
// the generic resolver's statements. A new row is read back as the data
// source's engine stored it (see the generic resolver): with INSERT ...
// RETURNING on PostgreSQL and MariaDB 10.5 and later, by its row number on
// SQLite. On other engines, after an insert that left the result's
// auto-increment column null, the value the data source gave it is read
// into the new row with the data source's own identity query ("SELECT
// @@IDENTITY"). A value of a column the source hands only rendered when
// it has a fraction (a SQLite NUMERIC or DECIMAL column: an integer's
// exact digits, a double's 15) locates no row: two stored doubles may read
// alike, and the rendering would name the other one; the row's other
// values, counted first, may. A MariaDB TIMESTAMP, shown in the
// session's time zone, locates every moment that reads as its value
// (MariaDbSessionMomentTerm). A SQLite text, which the ODBC driver hands
// only up to its first zero byte, locates every stored text that reads as
// it: two rows that read alike are then not posted to. A key of such
// values (a PostgreSQL date, which the ODBC driver reads without its
// "BC"; a SQLite moment stored in another form, a SQLite decimal with a
// fraction) locates its row among every stored value it may stand for,
// beside the row's other values (NamesCandidates).

#include <memory>
#include <vector>

#include "db/dbc/generic_cached_resolver.h"

class TAdoConnection;
class TAdoCommand;

class TDbAdoCachedResolver : public TDbGenericCachedResolver {
 public:
  TDbAdoCachedResolver(const std::shared_ptr<TAdoConnection>& connection,
                       const Ref<IDbStatement>& statement,
                       const Ref<IDbResultSetMetadata>& metadata,
                       std::vector<bool> fractionsRendered = {},
                       std::vector<bool> sessionMoments = {});
  ~TDbAdoCachedResolver() override;

  void PostRowUpdate(IDbCachedResultSet* Sender, TDbRowUpdateType UpdateType,
                     TDbRowAccessor* OldRowAccessor, TDbRowAccessor* NewRowAccessor) override;
  // The auto-increment column's default is not evaluated ahead of the
  // insert (a sequence would hand out a number the insert never uses): the
  // column stays null and its value is read back after the insert.
  std::string BuildDefaultsQuery(const TDbResolverParameters& columns) override;
  // On MariaDB and MySQL: the table's engine keeps transactions.
  bool TableRollsBack() override;
  int32_t LocatingTerm(int32_t column, const std::string& quotedName, TDbRowAccessor* accessor,
                       std::string& term) override;
  // Where the data source's engine compares a long text with "=" as a
  // shorter one (MariaDB or MySQL, PostgreSQL, SQLite).
  bool ComparesLongTexts() override { return comparesLongTexts_; }
  // And a binary value (the same engines), byte for byte.
  bool ComparesBinaries() override { return comparesLongTexts_; }

  TNewRowReading NewRowReading() override;
  // On SQLite, whose ODBC driver names no table for a computed column: a
  // column of the SELECT list that names a computed column of the one
  // table the query reads.
  std::string UnnamedColumnOfTable(int32_t columnIndex) override;
  // The data source commits an INSERT ... RETURNING by itself in auto-commit;
  // a SQLite row number is read on the same connection right after it.
  bool InsertNeedsOwnTransaction() override { return false; }
  std::string NewRowQuery(const std::string& table, const std::string& columns) override;
  std::string InsertOfDefaults(const std::string& table) override;
  std::vector<std::string> BeforeInsertTriggers(const std::string& catalog,
                                                const std::string& schema,
                                                const std::string& table) override;
  // On MariaDB or MySQL, and on PostgreSQL, a text written as the server
  // stores it (MariaDbStoredText, PostgreSqlStoredText).
  void KeepStoredForm(TDbRowAccessor* newRowAccessor,
                      const TDbResolverParameters& written) override;
  // A PostgreSQL or MariaDB column generated from others (the ODBC driver
  // reports it writable); the table's are read once.
  bool ServerComputes(int32_t columnIndex) override;
  bool ServerNumbers(int32_t columnIndex) override;

  // Not a value the source hands only rendered (a SQLite NUMERIC or
  // DECIMAL value with a fraction).
  bool ValueLocates(TDbRowAccessor* accessor, int32_t column) override;
  // A key column whose value as read stands for a few stored ones, which
  // LocatingTerm names: a PostgreSQL date (the driver reads a date before
  // Christ as the date of the same digits after him); a SQLite date, time
  // or moment stored in other forms than the layer writes (every form of
  // the same value); a SQLite NUMERIC or DECIMAL value with a fraction
  // (every double whose 15 digits read so).
  bool NamesCandidates(int32_t columnIndex) override;

  // The 1-based auto-increment column whose value is read back (0: none).
  int32_t AutoIncrementColumn();
  const std::string& IdentityQuery() const;

 private:
  std::shared_ptr<TAdoCommand> identityCommand_;
  // Per column (0-based): its values with a fraction are rendered.
  std::vector<bool> fractionsRendered_;
  // Per column (0-based): a moment shown in the session's time zone.
  std::vector<bool> sessionMoments_;
  int32_t autoColumn_ = -1;
  // The data source is a MariaDB or MySQL server, a PostgreSQL server, a
  // SQLite file.
  bool mariaDb_ = false;
  bool postgreSql_ = false;
  bool sqlite_ = false;
  // How the data source's engine tells a new row.
  TNewRowReading newRowReading_ = TNewRowReading::kNone;
  // The generated columns of a PostgreSQL or MariaDB table, once read.
  // The table's (or view's) columns the server computes, and those it
  // numbers, by name (read once; the driver reports neither of a view).
  std::vector<std::string> generated_;
  std::vector<std::string> numbered_;
  bool generatedRead_ = false;
  void ReadServerColumns(int32_t columnIndex);
  // SQLite: the computed columns of the one table the query reads, as the
  // SELECT list names them (UnnamedColumnOfTable).
  std::vector<std::string> unnamedComputed_;
  bool unnamedComputedRead_ = false;
  // The data source compares a long text with "=".
  bool comparesLongTexts_ = false;
};

// The query that answers the last identity value on a data source whose
// product name is `dbmsName`.
std::string IdentityQueryFor(const std::string& dbmsName);
// Whether the engine of a data source whose product name is `dbmsName`
// compares a long text with "=" as a shorter one.
bool ComparesLongTextsFor(const std::string& dbmsName);
