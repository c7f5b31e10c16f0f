// The catalog of a MariaDB or MySQL server, asked about a result's table.

#include "db/drivers/kit/mariadb_tables.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "db/dbc/dbc_utils.h"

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

bool MariaDbReturnsInsertedRows(const std::string& serverText) {
  if (serverText.find("MariaDB") == std::string::npos) return false;
  // The first "major.minor" of the text.
  for (size_t at = 0; at < serverText.size(); ++at) {
    if (!std::isdigit(static_cast<unsigned char>(serverText[at]))) continue;
    size_t end = at;
    int major = 0, minor = 0;
    while (end < serverText.size() && std::isdigit(static_cast<unsigned char>(serverText[end])))
      major = major * 10 + (serverText[end++] - '0');
    if (end >= serverText.size() || serverText[end] != '.') {
      at = end;
      continue;
    }
    ++end;
    while (end < serverText.size() && std::isdigit(static_cast<unsigned char>(serverText[end])))
      minor = minor * 10 + (serverText[end++] - '0');
    return major > 10 || (major == 10 && minor >= 5);
  }
  return false;
}

std::vector<std::string> MariaDbBeforeInsertTriggers(IDbConnection* connection,
                                                     const std::string& database,
                                                     const std::string& table) {
  return QueryFirstColumn(
      connection,
      "SELECT ACTION_STATEMENT FROM information_schema.TRIGGERS WHERE EVENT_OBJECT_SCHEMA = "
      "COALESCE(NULLIF(?, ''), DATABASE()) AND EVENT_OBJECT_TABLE = ? AND ACTION_TIMING = "
      "'BEFORE' AND EVENT_MANIPULATION = 'INSERT'",
      {database, table});
}

std::vector<std::string> MariaDbGeneratedColumns(IDbConnection* connection,
                                                 const std::string& database,
                                                 const std::string& table) {
  return QueryFirstColumn(connection,
                          "SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                          "COALESCE(NULLIF(?, ''), DATABASE()) AND TABLE_NAME = ? AND "
                          "COALESCE(GENERATION_EXPRESSION, '') <> ''",
                          {database, table});
}

std::string MariaDbStoredText(const std::string& text, int32_t width, bool fixed, bool utf8) {
  std::string stored = text;
  // The first `width` characters.
  size_t characters = 0, end = 0;
  for (; end < stored.size(); ++end) {
    const bool begins = !utf8 || (static_cast<unsigned char>(stored[end]) & 0xC0) != 0x80;
    if (begins && characters++ == static_cast<size_t>(std::max(width, 0))) break;
  }
  stored.resize(end);
  if (fixed)
    while (!stored.empty() && stored.back() == ' ') stored.pop_back();
  return stored;
}

std::string MariaDbInsertOfDefaults(const std::string& table, IDbResultSetMetadata* metadata,
                                    IDbIdentifierConvertor* convertor) {
  for (int32_t i = 1; metadata && convertor && i <= metadata->GetColumnCount(); ++i)
    if (!metadata->GetTableName(i).empty() && !metadata->GetColumnName(i).empty() &&
        metadata->IsWritable(i))
      return "INSERT INTO " + table + " (" + convertor->Quote(metadata->GetColumnName(i)) +
             ") VALUES (DEFAULT)";
  return "INSERT INTO " + table + " () VALUES ()";
}
