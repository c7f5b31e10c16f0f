/*
 * Writes back column values that the row buffer could not hold, from a store keyed by row Index
 * and column that may be absent. BindHeldValue puts such a value into a statement as a literal,
 * and the two query builders supply the SELECTs for a new row and for column defaults.
 */
#include "db/drivers/sqlite/sqlite_cached_resolver.h"

#include <utility>

#include "db/dbc/row_accessor.h"
#include "db/drivers/kit/sqlite_tables.h"
#include "db/drivers/sqlite/sqlite_prepared_statement.h"

TDbSQLiteCachedResolver::TDbSQLiteCachedResolver(const Ref<IDbStatement>& statement,
                                                 const Ref<IDbResultSetMetadata>& metadata,
                                                 std::shared_ptr<TDbSQLiteHeldValues> held)
    : TDbGenericCachedResolver(statement, metadata), held_(std::move(held)) {}

// With a null statement this only tells whether a kept value exists and binds nothing. A column
// set since the fetch, to a value or to null, gives false.
bool TDbSQLiteCachedResolver::BindHeldValue(TDbRowAccessor* accessor, int32_t column,
                                            IDbPreparedStatement* statement, int32_t index) {
  if (!held_ || held_->Empty() || !accessor->IsNull(column) || accessor->IsAssignedNull(column))
    return false;
  const TSQLiteStoredValue* value = held_->Find(accessor->RowBuffer()->Index, column);
  if (!value) return false;
  if (statement) {
    auto* own = dynamic_cast<TDbSQLitePreparedStatement*>(statement);
    // The driver's statements are its own; any other cannot take the value
    // as stored, and the row is not written otherwise.
    if (!own) return false;
    own->SetStoredLiteral(index, SQLiteStoredLiteral(value->View()));
  }
  return true;
}

std::string TDbSQLiteCachedResolver::NewRowQuery(const std::string& table,
                                                 const std::string& columns) {
  return SQLiteNewRowQuery(table, columns);
}

std::string TDbSQLiteCachedResolver::BuildDefaultsQuery(const TDbResolverParameters& columns) {
  return columns.empty() ? std::string() : "SELECT " + DefaultValuesList(columns);
}
