/*
 * After the base class has written a row, asks the same connection for the identity value that the
 * insert produced and stores it in the new row's accessor, so the cached row carries its key
 * without being read again.
 */
#include "db/drivers/dblib/dblib_cached_resolver.h"

#include "db/dbc/row_accessor.h"

TDbDBLibCachedResolver::TDbDBLibCachedResolver(const Ref<IDbStatement>& statement,
                                               const Ref<IDbResultSetMetadata>& metadata)
    : TDbGenericCachedResolver(statement, metadata) {}

void TDbDBLibCachedResolver::PostRowUpdate(IDbCachedResultSet* Sender,
                                           TDbRowUpdateType UpdateType,
                                           TDbRowAccessor* OldRowAccessor,
                                           TDbRowAccessor* NewRowAccessor) {
  TDbGenericCachedResolver::PostRowUpdate(Sender, UpdateType, OldRowAccessor, NewRowAccessor);
  // -1 means not looked up yet and 0 means no identity column, so the metadata is scanned once per
  // resolver. Columns count from 1, which keeps 0 free for this.
  if (autoIncrementColumn_ == -1) {
    autoIncrementColumn_ = 0;
    for (int32_t i = 1; i <= Metadata->GetColumnCount(); ++i) {
      if (Metadata->IsAutoIncrement(i)) {
        autoIncrementColumn_ = i;
        break;
      }
    }
  }
  if (UpdateType != utInserted || autoIncrementColumn_ <= 0 ||
      !NewRowAccessor->IsNull(autoIncrementColumn_))
    return;
  Ref<IDbStatement> statement = Connection->CreateStatement();
  Ref<IDbResultSet> rows;
  try {
    rows = statement->ExecuteQuery("SELECT @@IDENTITY");
    if (rows && rows->Next()) NewRowAccessor->SetLong(autoIncrementColumn_, rows->GetLong(1));
  } catch (...) {
    if (rows) rows->Close();
    statement->Close();
    throw;
  }
  if (rows) rows->Close();
  statement->Close();
}
