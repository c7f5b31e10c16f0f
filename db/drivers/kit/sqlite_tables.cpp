// Queries of a SQLite engine about a result's table.

#include "db/drivers/kit/sqlite_tables.h"

std::string SQLiteNewRowQuery(const std::string& table, const std::string& columns) {
  return "SELECT " + columns + " FROM " + table + " WHERE rowid = last_insert_rowid()";
}
