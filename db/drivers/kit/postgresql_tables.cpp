// The catalog of a PostgreSQL server, asked about a result's table.

#include "db/drivers/kit/postgresql_tables.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string_view>
#include <utility>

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

namespace {

// The number after `label` at `at`, `at` moved past it; false where the
// label is not there.
bool ReadPgNumberAfter(const std::string& text, size_t& at, const char* label,
                       std::string& number) {
  const std::string_view l(label);
  if (text.compare(at, l.size(), l) != 0) return false;
  size_t end = at + l.size();
  const size_t from = end;
  while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
  if (end == from) return false;
  number = text.substr(from, end - from);
  at = end;
  return true;
}

// The view's columns by their number (as its stored query's result
// columns), each with the table (by its oid) and the column of it the
// server traced it to: that query's target entries, which end
// ":resno N :resname ... :ressortgroupref N :resorigtbl OID :resorigcol N"
// (table 0 where the column is an expression). An entry of a query inside
// it (a subquery of its WHERE) comes before the outer ones, which replace
// it.
std::map<std::string, std::pair<std::string, std::string>> PgViewColumnOrigins(
    const std::string& query) {
  std::map<std::string, std::pair<std::string, std::string>> origins;
  constexpr char kOrigin[] = " :resorigtbl ";
  for (size_t at = query.find(kOrigin); at != std::string::npos;
       at = query.find(kOrigin, at + 1)) {
    const size_t entry = query.rfind(":resno ", at);
    if (entry == std::string::npos) continue;
    size_t from = entry;
    std::string resno, table, column;
    if (!ReadPgNumberAfter(query, from, ":resno ", resno)) continue;
    size_t origin = at;
    if (!ReadPgNumberAfter(query, origin, kOrigin, table) ||
        !ReadPgNumberAfter(query, origin, " :resorigcol ", column))
      continue;
    origins[resno] = {table, column};
  }
  // (Table 0: an expression, no column of a table.)
  std::erase_if(origins, [](const auto& entry) { return entry.second.first == "0"; });
  return origins;
}

// The view's (by its oid, as digits) server columns; a view over views is
// followed down a bounded number of them.
void LearnPgViewColumns(IDbConnection* connection, const std::string& view, int depth,
                        TDbPostgreSqlServerColumns& learnt) {
  const std::vector<std::string> rule = QueryFirstColumn(
      connection,
      "SELECT r.ev_action::text FROM pg_rewrite r JOIN pg_class c ON c.oid = r.ev_class WHERE "
      "c.relkind = 'v' AND r.rulename = '_RETURN' AND c.oid = '" +
          view + "'::oid",
      {});
  if (rule.empty()) return;
  const auto origins = PgViewColumnOrigins(rule.front());
  if (origins.empty()) return;
  std::string values;
  for (const auto& [resno, origin] : origins)
    values += (values.empty() ? "(" : ",(") + resno + ",'" + origin.first + "'::oid," +
              origin.second + ")";
  // (Each flag read from the row as a whole: a server without identity or
  // generated columns has none to read.)
  Ref<IDbStatement> statement = connection->CreateStatement();
  Ref<IDbResultSet> rs = statement->ExecuteQuery(
      "SELECT v.attname, c.relkind, c.oid::text, a.attname, "
      "COALESCE(to_jsonb(a)->>'attgenerated', ''), COALESCE(to_jsonb(a)->>'attidentity', '') "
      "FROM (VALUES " +
      values +
      ") AS m(resno, tbl, col) JOIN pg_attribute v ON v.attrelid = '" + view +
      "'::oid AND v.attnum = m.resno JOIN pg_class c ON c.oid = m.tbl JOIN pg_attribute a ON "
      "a.attrelid = m.tbl AND a.attnum = m.col");
  struct TRow {
    std::string Name, Kind, Table, Column, Generated, Identity;
  };
  std::vector<TRow> rows;
  while (rs->Next())
    rows.push_back({rs->GetString(1), rs->GetString(2), rs->GetString(3), rs->GetString(4),
                    rs->GetString(5), rs->GetString(6)});
  rs->Close();
  statement->Close();
  std::map<std::string, TDbPostgreSqlServerColumns> below;
  for (const TRow& row : rows) {
    if (row.Kind == "v") {
      if (depth >= 8) continue;
      auto found = below.find(row.Table);
      if (found == below.end()) {
        found = below.emplace(row.Table, TDbPostgreSqlServerColumns()).first;
        LearnPgViewColumns(connection, row.Table, depth + 1, found->second);
      }
      const auto has = [&](const std::vector<std::string>& names) {
        return std::find(names.begin(), names.end(), row.Column) != names.end();
      };
      if (has(found->second.Computed)) learnt.Computed.push_back(row.Name);
      if (has(found->second.NumberedAlways)) learnt.NumberedAlways.push_back(row.Name);
      if (has(found->second.Numbered)) learnt.Numbered.push_back(row.Name);
      continue;
    }
    if (!row.Generated.empty()) learnt.Computed.push_back(row.Name);
    if (row.Identity == "a") learnt.NumberedAlways.push_back(row.Name);
    if (!row.Identity.empty()) learnt.Numbered.push_back(row.Name);
  }
}

}  // namespace

TDbPostgreSqlServerColumns PostgreSqlViewServerColumns(IDbConnection* connection,
                                                       const std::string& schema,
                                                       const std::string& view) {
  TDbPostgreSqlServerColumns learnt;
  const std::vector<std::string> oid = QueryFirstColumn(
      connection,
      std::string("SELECT c.oid::text FROM pg_class c JOIN pg_namespace n ON n.oid = "
                  "c.relnamespace WHERE c.relkind = 'v' AND") +
          kTableCondition,
      {view, schema, schema});
  if (oid.size() == 1) LearnPgViewColumns(connection, oid.front(), 0, learnt);
  return learnt;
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
