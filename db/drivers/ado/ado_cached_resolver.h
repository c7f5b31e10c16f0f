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
// rendering would name the other one.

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
                       std::vector<bool> fractionsRendered = {});
  ~TDbAdoCachedResolver() override;

  void PostRowUpdate(IDbCachedResultSet* Sender, TDbRowUpdateType UpdateType,
                     TDbRowAccessor* OldRowAccessor, TDbRowAccessor* NewRowAccessor) override;
  // The auto-increment column's default is not evaluated ahead of the
  // insert (a sequence would hand out a number the insert never uses): the
  // column stays null and its value is read back after the insert.
  std::string BuildDefaultsQuery(const TDbResolverParameters& columns) override;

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
  int32_t autoColumn_ = -1;
};

// The query that answers the last identity value on a data source whose
// product name is `dbmsName`.
std::string IdentityQueryFor(const std::string& dbmsName);
