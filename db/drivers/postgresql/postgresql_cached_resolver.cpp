// Write-back of PostgreSQL results.

#include "db/drivers/postgresql/postgresql_cached_resolver.h"

#include <utility>

#include "db/dbc/dbc_utils.h"
#include "db/drivers/kit/postgresql_tables.h"
#include "db/drivers/postgresql/postgresql_connection.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text.h"

// Adapts the generic write-back to PostgreSQL: which columns may locate a row, how they are
// compared, and which are read back after an insert. Posting and filling defaults first check that
// the session is still open, then hand over to the generic resolver. The per-column flags in
// sessionMoments_ link two decisions: LocatesExactly accepts a flagged column because LocatingTerm
// writes a special comparison for it. Binary columns depend on the connection's GetOidAsBlob
// setting, since they may hold bytes or a large object's number.
TDbPostgreSQLCachedResolver::TDbPostgreSQLCachedResolver(const Ref<TDbPostgreSQLSession>& session,
                                                         const Ref<IDbStatement>& statement,
                                                         const Ref<IDbResultSetMetadata>& metadata,
                                                         std::vector<bool> sessionMoments)
    : TDbGenericCachedResolver(statement, metadata),
      Session(session),
      sessionMoments_(std::move(sessionMoments)) {}

bool TDbPostgreSQLCachedResolver::SessionMoment(int32_t columnIndex) const {
  // Columns count from 1. Column 0 becomes -1, which the cast turns into a huge index, so the
  // bounds check answers false for it as for a column past the end or an empty vector.
  const auto index = static_cast<size_t>(columnIndex - 1);
  return index < sessionMoments_.size() && sessionMoments_[index];
}

int32_t TDbPostgreSQLCachedResolver::LocatingTerm(int32_t column, const std::string& quotedName,
                                                  TDbRowAccessor* accessor, std::string& term) {
  if (!SessionMoment(column))
    return TDbGenericCachedResolver::LocatingTerm(column, quotedName, accessor, term);
  // The range leaves the bare column on one side so that an index can serve it; the AT TIME ZONE
  // comparison then decides. Where clocks go back one hour, two stored moments both read 01:30,
  // and both lie inside the window and match.
  term = "(" + quotedName + " BETWEEN CAST(? AS TIMESTAMPTZ) - INTERVAL '3 hours' AND CAST(? AS " +
         "TIMESTAMPTZ) + INTERVAL '3 hours' AND (" + quotedName +
         " AT TIME ZONE current_setting('TimeZone')) = CAST(? AS TIMESTAMP))";
  // The count must equal the number of ? markers in the term, or the values bound after it would
  // shift.
  return 3;
}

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
  TDbGenericCachedResolver::PostRowUpdate(Sender, UpdateType, OldRowAccessor, NewRowAccessor);
}

TDbGenericCachedResolver::TNewRowReading TDbPostgreSQLCachedResolver::NewRowReading() {
  return TNewRowReading::kReturning;
}

bool TDbPostgreSQLCachedResolver::ReadsBackColumn(int32_t columnIndex) {
  // A large object's number is no value of the row to read back.
  auto pg = RefCast<IDbPostgreSQLConnection>(Connection);
  // The type alone does not tell bytea from a large object; only with GetOidAsBlob on is a binary
  // column left out.
  if (Metadata->GetColumnType(columnIndex) == stBinaryStream && pg && pg->GetOidAsBlob())
    return false;
  return TDbGenericCachedResolver::ReadsBackColumn(columnIndex);
}

std::vector<std::string> TDbPostgreSQLCachedResolver::BeforeInsertTriggers(
    const std::string&, const std::string& schema, const std::string& table) {
  return PostgreSqlBeforeInsertTriggers(Connection.Get(), schema, table);
}

bool TDbPostgreSQLCachedResolver::CheckKeyColumn(int32_t columnIndex) {
  // A computed column has no table or column name that a WHERE clause could use.
  if (Metadata->GetTableName(columnIndex).empty() || Metadata->GetColumnName(columnIndex).empty() ||
      !Metadata->IsSearchable(columnIndex))
    return false;
  return LocatesExactly(columnIndex);
}

bool TDbPostgreSQLCachedResolver::LocatesExactly(int32_t columnIndex) {
  const TDbSQLType type = Metadata->GetColumnType(columnIndex);
  // Answered before the HoldsExactly test, because LocatingTerm compares such a column by how it
  // reads.
  if (SessionMoment(columnIndex)) return true;
  // A bytea value compares byte for byte; a large object's number does not.
  if (type == stBinaryStream) {
    auto pg = RefCast<IDbPostgreSQLConnection>(Connection);
    return !(pg && pg->GetOidAsBlob()) && HoldsExactly(columnIndex);
  }
  return type != stUnknown && type != stUnicodeStream && !Metadata->IsCurrency(columnIndex) &&
         HoldsExactly(columnIndex);
}

std::string TDbPostgreSQLCachedResolver::BuildDefaultsQuery(const TDbResolverParameters& columns) {
  // No columns give an empty text instead of a SELECT with nothing to select.
  return columns.empty() ? std::string() : "SELECT " + DefaultValuesList(columns);
}

void TDbPostgreSQLCachedResolver::KeepStoredForm(TDbRowAccessor* newRowAccessor,
                                                 const TDbResolverParameters& written) {
  const bool utf8 = IsUtf8CodePage(Connection->GetClientCodePage());
  HoldStoredTexts(newRowAccessor, written, [utf8](const std::string& text, int32_t width, bool) {
    return PostgreSqlStoredText(text, width, utf8);
  });
}
