// Write-back of PostgreSQL results.

#include "db/drivers/postgresql/postgresql_cached_resolver.h"

#include "db/dbc/row_accessor.h"
#include "db/dbc/sql_exception.h"
#include "db/dbc/sql_type_dispatch.h"
#include "db/drivers/postgresql/postgresql_connection.h"
#include "platform/rtl/format.h"

namespace {

constexpr char SNoWritableColumn[] = "Cannot post the row: no column of it can be written";
constexpr char SNoRowReturned[] = "Cannot post the row: the server returned no row of it";

}  // namespace

TDbPostgreSQLCachedResolver::TDbPostgreSQLCachedResolver(const Ref<TDbPostgreSQLSession>& session,
                                                         const Ref<IDbStatement>& statement,
                                                         const Ref<IDbResultSetMetadata>& metadata)
    : TDbGenericCachedResolver(statement, metadata), Session(session) {}

void TDbPostgreSQLCachedResolver::FillDefaultValues(IDbCachedResultSet* Sender,
                                                    TDbRowAccessor* RowAccessor) {
  Session->CheckOpen();
  TDbGenericCachedResolver::FillDefaultValues(Sender, RowAccessor);
}

void TDbPostgreSQLCachedResolver::PostRowUpdate(IDbCachedResultSet* Sender,
                                                TDbRowUpdateType UpdateType,
                                                TDbRowAccessor* OldRowAccessor,
                                                TDbRowAccessor* NewRowAccessor) {
  Session->CheckOpen();
  if (UpdateType == utInserted) {
    InsertAndReadBack(NewRowAccessor);
    return;
  }
  TDbGenericCachedResolver::PostRowUpdate(Sender, UpdateType, OldRowAccessor, NewRowAccessor);
}

void TDbPostgreSQLCachedResolver::InsertAndReadBack(TDbRowAccessor* newRowAccessor) {
  const std::string table = DefineTableName();
  TDbResolverParameters all;
  DefineInsertColumns(all);
  if (all.empty()) throw EDbSQLException(SNoWritableColumn);
  // The columns the row was given: a NULL the user chose is written, a
  // column nobody set (and no catalog default filled) is the server's.
  TDbResolverParameters columns;
  for (const TDbResolverParameter& p : all)
    if (!newRowAccessor->IsNull(p.ColumnIndex) || newRowAccessor->IsAssignedNull(p.ColumnIndex))
      columns.push_back(p);
  // The result's columns of the table, read back as the server stored them.
  std::vector<int32_t> returned;
  std::string returning;
  for (int32_t i = 1; i <= Metadata->GetColumnCount(); ++i) {
    if (Metadata->GetTableName(i).empty() || Metadata->GetColumnName(i).empty()) continue;
    const TDbSQLType type = Metadata->GetColumnType(i);
    if (type == stUnknown || type == stUnicodeStream ||
        (type == stBinaryStream && RefCast<IDbPostgreSQLConnection>(Connection) &&
         RefCast<IDbPostgreSQLConnection>(Connection)->GetOidAsBlob()))
      continue;
    returning +=
        (returning.empty() ? "" : ",") + IdentifierConvertor->Quote(Metadata->GetColumnName(i));
    returned.push_back(i);
  }
  std::string sql;
  if (columns.empty()) {
    sql = Format("INSERT INTO %s DEFAULT VALUES", table);
  } else {
    std::string names, markers;
    for (const TDbResolverParameter& p : columns) {
      names += (names.empty() ? "" : ",") + IdentifierConvertor->Quote(p.ColumnName);
      markers += markers.empty() ? "?" : ",?";
    }
    sql = Format("INSERT INTO %s (%s) VALUES (%s)", table, names, markers);
  }
  if (!returning.empty()) sql += " RETURNING " + returning;
  Ref<IDbPreparedStatement> statement = Connection->PrepareStatement(sql);
  FillStatement(statement.Get(), columns, nullptr, newRowAccessor, false);
  if (returning.empty()) {
    statement->ExecuteUpdatePrepared();
    return;
  }
  Ref<IDbResultSet> rs = statement->ExecuteQueryPrepared();
  // A statement that returns rows is not committed by the statement itself.
  if (Connection->GetAutoCommit()) Connection->Commit();
  if (!rs->Next()) throw EDbSQLException(SNoRowReturned);
  for (size_t position = 0; position < returned.size(); ++position) {
    const int32_t column = returned[position];
    const auto from = static_cast<int32_t>(position) + 1;
    // Streams arrive as the server's texts (binary ones decoded).
    TDbSQLType type = Metadata->GetColumnType(column);
    if (type == stAsciiStream || type == stBinaryStream) type = stString;
    VisitSqlType(type, [&](auto tag) {
      constexpr TDbSQLType T = decltype(tag)::Type;
      if constexpr (T != stUnknown && T != stUnicodeStream) {
        std::string text;
        const auto value = GetExactSqlValue<T>(*rs, from, text);
        if (rs->WasNull())
          newRowAccessor->SetNull(column);
        else
          newRowAccessor->Set<T>(column, value);
      }
    });
  }
  rs->Close();
  statement->Close();
}

bool TDbPostgreSQLCachedResolver::CheckKeyColumn(int32_t columnIndex) {
  if (Metadata->GetTableName(columnIndex).empty() || Metadata->GetColumnName(columnIndex).empty() ||
      !Metadata->IsSearchable(columnIndex))
    return false;
  return LocatesExactly(columnIndex);
}

bool TDbPostgreSQLCachedResolver::LocatesExactly(int32_t columnIndex) {
  const TDbSQLType type = Metadata->GetColumnType(columnIndex);
  return type != stUnknown && type != stUnicodeStream && type != stBinaryStream &&
         !Metadata->IsCurrency(columnIndex) && HoldsExactly(columnIndex);
}

std::string TDbPostgreSQLCachedResolver::BuildDefaultsQuery(const TDbResolverParameters& columns) {
  return columns.empty() ? std::string() : "SELECT " + DefaultValuesList(columns);
}
