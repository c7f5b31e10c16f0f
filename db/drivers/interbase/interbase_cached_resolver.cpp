#include "db/drivers/interbase/interbase_cached_resolver.h"

#include "db/dbc/dbc_utils.h"
#include "db/drivers/kit/postgresql_tables.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text.h"

std::string TDbInterbase6CachedResolver::BuildDefaultsQuery(const TDbResolverParameters& columns) {
  return columns.empty() ? std::string()
                         : "SELECT " + DefaultValuesList(columns) + " FROM RDB$DATABASE";
}

std::vector<std::string> TDbInterbase6CachedResolver::BeforeInsertTriggers(
    const std::string&, const std::string&, const std::string& table) {
  // Odd trigger types run before their action (those of several actions
  // among them); the database's own triggers have no table.
  return QueryFirstColumn(Connection.Get(),
                          "SELECT RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS WHERE RDB$RELATION_NAME = "
                          "? AND MOD(RDB$TRIGGER_TYPE, 2) = 1 AND "
                          "COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0",
                          {table});
}

void TDbInterbase6CachedResolver::KeepStoredForm(TDbRowAccessor* newRowAccessor,
                                                 const TDbResolverParameters& written) {
  // The server cuts such a text as PostgreSQL does (blanks past the width
  // only; other characters past it are refused); a UTF8 session counts the
  // width in characters.
  const bool utf8 = IsUtf8CodePage(Connection->GetClientCodePage());
  HoldStoredTexts(newRowAccessor, written, [utf8](const std::string& text, int32_t width, bool) {
    return PostgreSqlStoredText(text, width, utf8);
  });
}
