// Write-back of MySQL results with the server-assigned auto-increment value.

#include "db/drivers/mysql/mysql_cached_resolver.h"

#include "db/drivers/kit/mariadb_tables.h"

TDbMySQLCachedResolver::TDbMySQLCachedResolver(const Ref<TDbMySQLSession>& session,
                                               const Ref<IDbStatement>& statement,
                                               const Ref<IDbResultSetMetadata>& metadata)
    : TDbGenericCachedResolver(statement, metadata), Session(session) {}

int32_t TDbMySQLCachedResolver::AutoColumnIndex() {
  if (autoColumnIndex_ >= 0) return autoColumnIndex_;
  autoColumnIndex_ = 0;
  for (int32_t i = 1; i <= Metadata->GetColumnCount(); ++i) {
    if (!Metadata->IsAutoIncrement(i)) continue;
    const TDbSQLType type = Metadata->GetColumnType(i);
    if (type == stByte || type == stShort || type == stInteger || type == stLong) {
      autoColumnIndex_ = i;
      break;
    }
  }
  return autoColumnIndex_;
}

void TDbMySQLCachedResolver::FillDefaultValues(IDbCachedResultSet* Sender,
                                               TDbRowAccessor* RowAccessor) {
  Session->CheckOpen();
  TDbGenericCachedResolver::FillDefaultValues(Sender, RowAccessor);
}

void TDbMySQLCachedResolver::PostRowUpdate(IDbCachedResultSet* Sender, TDbRowUpdateType UpdateType,
                                           TDbRowAccessor* OldRowAccessor,
                                           TDbRowAccessor* NewRowAccessor) {
  Session->CheckOpen();
  TDbGenericCachedResolver::PostRowUpdate(Sender, UpdateType, OldRowAccessor, NewRowAccessor);
  const int32_t autoColumn = UpdateType == utInserted ? AutoColumnIndex() : 0;
  if (autoColumn <= 0 || !OldRowAccessor->IsNull(autoColumn)) return;
  Ref<IDbStatement> statement = Connection->CreateStatement();
  Ref<IDbResultSet> rs;
  try {
    rs = statement->ExecuteQuery("SELECT LAST_INSERT_ID()");
    if (rs->Next()) NewRowAccessor->SetLong(autoColumn, rs->GetLong(1));
  } catch (...) {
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

bool TDbMySQLCachedResolver::TableRollsBack() {
  return MariaDbTableRollsBack(Connection.Get(), Metadata.Get());
}
