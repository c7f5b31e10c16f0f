#pragma once
// TDbAdoCachedResolver: writes the changes of a cached ADO result back with
// the generic resolver's statements, and after an insert that left the
// result's auto-increment column null reads the value the data source
// gave it into the new row. The identity query is the data source's own
// ("SELECT @@IDENTITY" where the engine knows it, the last-value functions
// of the others). A row whose locating value of a column the source hands
// only rendered when it has a fraction (a SQLite NUMERIC or DECIMAL
// column: an integer's exact digits, a double's 15) has such a value is
// refused with nothing sent: two stored doubles may read alike, and the
// rendering would name the other one. A MariaDB TIMESTAMP, shown in the
// session's time zone, locates every moment that reads as its value
// (MariaDbSessionMomentTerm).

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

  // Raises when the statement that posts the change locates its row by a
  // rendered value (nothing is sent then).
  void CheckLocatingValues(TDbRowAccessor* oldRowAccessor) override;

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
  // The data source is a MariaDB or MySQL server.
  bool mariaDb_ = false;
  // The data source compares a long text with "=".
  bool comparesLongTexts_ = false;
};

// The query that answers the last identity value on a data source whose
// product name is `dbmsName`.
std::string IdentityQueryFor(const std::string& dbmsName);
// Whether the engine of a data source whose product name is `dbmsName`
// compares a long text with "=" as a shorter one.
bool ComparesLongTextsFor(const std::string& dbmsName);
