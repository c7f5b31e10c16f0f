// Write-back of MySQL results with the server-assigned auto-increment value.

#include "db/mysql/mysql_cached_resolver.h"

// Picks the column to refresh once, at construction, and after an insert that left it null copies
// the server's generated key into the cached row. The base class does the writing itself. Another
// method supplies the query for column defaults.
TDbMySQLCachedResolver::TDbMySQLCachedResolver(const Ref<IDbMySQLPlainDriver>& plainDriver,
                                               MYSQL* handle, const Ref<IDbStatement>& statement,
                                               const Ref<IDbResultSetMetadata>& metadata)
    : TDbGenericCachedResolver(statement, metadata), Handle(handle), PlainDriver(plainDriver) {
  for (int32_t i = 1; i <= Metadata->GetColumnCount(); ++i) {
    if (!Metadata->IsAutoIncrement(i)) continue;
    const TDbSQLType type = Metadata->GetColumnType(i);
    // The result set also flags TIMESTAMP columns as auto-increment; the type test keeps them out.
    if (type == stByte || type == stShort || type == stInteger || type == stLong) {
      AutoColumnIndex = i;
      break;
    }
  }
}

void TDbMySQLCachedResolver::PostRowUpdate(IDbCachedResultSet* Sender, TDbRowUpdateType UpdateType,
                                           TDbRowAccessor* OldRowAccessor,
                                           TDbRowAccessor* NewRowAccessor) {
  // The base goes first: LAST_INSERT_ID() is kept per connection and covers this row only after
  // its INSERT has run.
  TDbGenericCachedResolver::PostRowUpdate(Sender, UpdateType, OldRowAccessor, NewRowAccessor);
  if (UpdateType != utInserted || AutoColumnIndex <= 0 || !OldRowAccessor->IsNull(AutoColumnIndex))
    return;
  Ref<IDbStatement> statement = Connection->CreateStatement();
  Ref<IDbResultSet> rs;
  try {
    rs = statement->ExecuteQuery("SELECT LAST_INSERT_ID()");
    if (rs->Next()) NewRowAccessor->SetLong(AutoColumnIndex, rs->GetLong(1));
  } catch (...) {
    // Still empty when ExecuteQuery itself raised.
    if (rs) rs->Close();
    statement->Close();
    throw;
  }
  rs->Close();
  statement->Close();
}

std::string TDbMySQLCachedResolver::BuildDefaultsQuery(const TDbResolverParameters& columns) {
  return columns.empty() ? std::string() : "SELECT " + DefaultValuesList(columns);
}
