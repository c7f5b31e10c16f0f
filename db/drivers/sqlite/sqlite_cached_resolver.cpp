#include "db/drivers/sqlite/sqlite_cached_resolver.h"

#include <utility>

#include "db/dbc/row_accessor.h"
#include "db/drivers/sqlite/sqlite_prepared_statement.h"

TDbSQLiteCachedResolver::TDbSQLiteCachedResolver(const Ref<IDbStatement>& statement,
                                                 const Ref<IDbResultSetMetadata>& metadata,
                                                 std::shared_ptr<TDbSQLiteHeldValues> held)
    : TDbGenericCachedResolver(statement, metadata), held_(std::move(held)) {}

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

int32_t TDbSQLiteCachedResolver::AutoIncrementColumn() {
  if (autoIncrementColumn_ >= 0) return autoIncrementColumn_;
  autoIncrementColumn_ = 0;
  const int32_t count = Metadata->GetColumnCount();
  for (int32_t i = 1; i <= count; ++i) {
    const TDbSQLType type = Metadata->GetColumnType(i);
    if (Metadata->IsAutoIncrement(i) &&
        (type == stByte || type == stShort || type == stInteger || type == stLong)) {
      autoIncrementColumn_ = i;
      break;
    }
  }
  return autoIncrementColumn_;
}

void TDbSQLiteCachedResolver::PostRowUpdate(IDbCachedResultSet* Sender,
                                            TDbRowUpdateType UpdateType,
                                            TDbRowAccessor* OldRowAccessor,
                                            TDbRowAccessor* NewRowAccessor) {
  TDbGenericCachedResolver::PostRowUpdate(Sender, UpdateType, OldRowAccessor, NewRowAccessor);
  if (UpdateType != utInserted) return;
  const int32_t column = AutoIncrementColumn();
  if (column == 0 || !NewRowAccessor->IsNull(column)) return;
  Ref<IDbStatement> statement = Connection->CreateStatement();
  Ref<IDbResultSet> rs;
  try {
    rs = statement->ExecuteQuery("SELECT LAST_INSERT_ROWID()");
    if (rs->Next()) NewRowAccessor->SetLong(column, rs->GetLong(1));
  } catch (...) {
    if (rs) rs->Close();
    statement->Close();
    throw;
  }
  rs->Close();
  statement->Close();
}

std::string TDbSQLiteCachedResolver::BuildDefaultsQuery(const TDbResolverParameters& columns) {
  return columns.empty() ? std::string() : "SELECT " + DefaultValuesList(columns);
}
