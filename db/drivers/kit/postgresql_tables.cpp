// The catalog of a PostgreSQL server, asked about a result's table.

#include "db/drivers/kit/postgresql_tables.h"

#include <algorithm>

#include "db/dbc/dbc_utils.h"

namespace {

// The condition on the table `c` of the catalog joined to its schema `n`,
// with markers for the table and twice for the schema.
constexpr char kTableCondition[] =
    " c.relname = ? AND (n.nspname = ? OR (? = '' AND pg_table_is_visible(c.oid)))";

}  // namespace

std::vector<std::string> PostgreSqlBeforeInsertTriggers(IDbConnection* connection,
                                                        const std::string& schema,
                                                        const std::string& table) {
  // Type bits 2 (before) and 4 (insert).
  return QueryFirstColumn(connection,
                          std::string("SELECT p.prosrc FROM pg_trigger t JOIN pg_class c ON "
                                      "c.oid = t.tgrelid JOIN pg_namespace n ON n.oid = "
                                      "c.relnamespace JOIN pg_proc p ON p.oid = t.tgfoid WHERE "
                                      "(t.tgtype & 6) = 6 AND") +
                              kTableCondition,
                          {table, schema, schema});
}

std::vector<std::string> PostgreSqlGeneratedColumns(IDbConnection* connection,
                                                    const std::string& schema,
                                                    const std::string& table) {
  return QueryFirstColumn(connection,
                          std::string("SELECT a.attname FROM pg_attribute a JOIN pg_class c ON "
                                      "c.oid = a.attrelid JOIN pg_namespace n ON n.oid = "
                                      "c.relnamespace WHERE a.attgenerated <> '' AND") +
                              kTableCondition,
                          {table, schema, schema});
}

std::string PostgreSqlStoredText(const std::string& text, int32_t width, bool utf8) {
  // Where the first `width` characters end.
  size_t characters = 0, end = 0;
  for (; end < text.size(); ++end) {
    const bool begins = !utf8 || (static_cast<unsigned char>(text[end]) & 0xC0) != 0x80;
    if (begins && characters++ == static_cast<size_t>(std::max(width, 0))) break;
  }
  if (text.find_first_not_of(' ', end) != std::string::npos) return text;
  return text.substr(0, end);
}
