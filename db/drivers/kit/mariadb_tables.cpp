// The catalog of a MariaDB or MySQL server, asked about a result's table.

#include "db/drivers/kit/mariadb_tables.h"

#include <utility>

bool TDbMariaDbTableEngines::RollsBack(IDbConnection* connection, IDbResultSetMetadata* metadata) {
  for (int32_t i = 1; i <= metadata->GetColumnCount(); ++i) {
    const std::string table = metadata->GetTableName(i);
    if (table.empty()) continue;
    // The server names a column's database as its catalog (some clients
    // as its schema); none: the connection's own.
    std::string database = metadata->GetCatalogName(i);
    if (database.empty()) database = metadata->GetSchemaName(i);
    const auto key = std::make_pair(database, table);
    if (const auto known = known_.find(key); known != known_.end()) return known->second;
    Ref<IDbPreparedStatement> query = connection->PrepareStatement(
        "SELECT e.TRANSACTIONS FROM information_schema.TABLES t JOIN information_schema.ENGINES e "
        "ON e.ENGINE = t.ENGINE WHERE t.TABLE_SCHEMA = COALESCE(NULLIF(?, ''), DATABASE()) AND "
        "t.TABLE_NAME = ?");
    query->SetString(1, database);
    query->SetString(2, table);
    Ref<IDbResultSet> rs = query->ExecuteQueryPrepared();
    const bool rollsBack = rs->Next() && rs->GetString(1) == "YES";
    rs->Close();
    query->Close();
    known_.emplace(key, rollsBack);
    return rollsBack;
  }
  return true;
}

std::string MariaDbSessionMomentTerm(const std::string& quotedName) {
  return "(" + quotedName + " BETWEEN ? - INTERVAL 3 HOUR AND ? + INTERVAL 3 HOUR AND CAST(" +
         quotedName + " AS DATETIME(6))=?)";
}
