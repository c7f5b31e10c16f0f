/*
 * Describes tables in two ways, once from the engine's system tables through its own client and
 * once from the layer's IDbDatabaseMetadata, in the same text forms so that the lists compare
 * directly. On the judge's side a method takes its family's query from the map, Read fills in the
 * placeholders, runs it and splits the rows, and the method builds its strings from the fields.
 * The Layer functions build matching strings from named result set columns. Lists come back
 * sorted, except primary keys, whose order is part of the answer. Names are cp1250 on both sides;
 * only Literal and Read convert to and from UTF-8.
 */
#include "tests/db/conformance/catalog_judge.h"

#include <algorithm>
#include <map>

#include "platform/rtl/code_page.h"

namespace catalog_judge {

namespace {

// The system tables' queries of each family: {name} is the table's name as
// a literal, {prefix} a prefix of names as one, {schema} the schema (the
// MariaDB database) the table is in. Each row starts with the
// table's name, which must equal the one asked for (the engines compare
// their catalog's names without regard to case or accents in places).
struct TQueries {
  // The order comes from the column's place in the key (ORDINAL_POSITION, the place in indkey, pk,
  // RDB$FIELD_POSITION), not in the table: a key declared as (b, a) gives b, then a. SQLite's pk
  // is that place counted from 1, and 0 for a column outside the key, hence its pk > 0.
  const char* PrimaryKey;   // table, column; in key order
  // A key of several columns must pair each column with its own counterpart. PostgreSQL does so by
  // unnesting conkey and confkey side by side, Firebird by joining the two indexes' segments on
  // equal RDB$FIELD_POSITION; without that, a key of two columns would give four rows.
  const char* ForeignKeys;  // table, column, referenced table, referenced column
  // PostgreSQL keeps system columns (attnum below 0) and dropped ones in pg_attribute as well, so
  // its query must leave both out.
  const char* Columns;      // table, column
  // The start of the name is compared by LEFT, substr or STARTING WITH rather than LIKE, so no
  // character of the prefix acts as a wildcard.
  const char* Tables;       // table
  // SQLite's origin = 'c' keeps the indexes made by CREATE INDEX. The other families' queries have
  // no such condition, so the index behind a primary key is among their rows.
  const char* UniqueIndexes;  // table, index, column (of the indexes made unique)
};

const std::map<std::string, TQueries>& Queries() {
  static const std::map<std::string, TQueries> queries = {
      {"MariaDB",
       {"SELECT TABLE_NAME, COLUMN_NAME FROM information_schema.KEY_COLUMN_USAGE WHERE "
        "TABLE_SCHEMA = {schema} AND TABLE_NAME = {name} AND CONSTRAINT_NAME = 'PRIMARY' "
        "ORDER BY ORDINAL_POSITION",
        "SELECT TABLE_NAME, COLUMN_NAME, REFERENCED_TABLE_NAME, REFERENCED_COLUMN_NAME FROM "
        "information_schema.KEY_COLUMN_USAGE WHERE TABLE_SCHEMA = {schema} AND TABLE_NAME = "
        "{name} AND REFERENCED_TABLE_NAME IS NOT NULL",
        "SELECT TABLE_NAME, COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
        "{schema} AND TABLE_NAME = {name}",
        "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = {schema} AND "
        "TABLE_TYPE = 'BASE TABLE' AND LEFT(TABLE_NAME, CHAR_LENGTH({prefix})) = {prefix}",
        "SELECT TABLE_NAME, INDEX_NAME, COLUMN_NAME FROM information_schema.STATISTICS WHERE "
        "TABLE_SCHEMA = {schema} AND TABLE_NAME = {name} AND NON_UNIQUE = 0"}},
      {"PostgreSQL",
       {"SELECT c.relname, a.attname FROM pg_index i JOIN pg_class c ON c.oid = i.indrelid "
        "JOIN pg_namespace n ON n.oid = c.relnamespace JOIN pg_attribute a ON a.attrelid = "
        "i.indrelid AND a.attnum = ANY(i.indkey) WHERE i.indisprimary AND n.nspname = "
        "{schema} AND c.relname = {name} ORDER BY array_position(i.indkey::int2[], "
        "a.attnum)",
        "SELECT t.relname, a.attname, r.relname, b.attname FROM pg_constraint k JOIN pg_class t "
        "ON t.oid = k.conrelid JOIN pg_namespace n ON n.oid = t.relnamespace JOIN pg_class r ON "
        "r.oid = k.confrelid CROSS JOIN LATERAL unnest(k.conkey, k.confkey) AS u(c, f) JOIN "
        "pg_attribute a ON a.attrelid = k.conrelid AND a.attnum = u.c JOIN pg_attribute b ON "
        "b.attrelid = k.confrelid AND b.attnum = u.f WHERE k.contype = 'f' AND n.nspname = "
        "{schema} AND t.relname = {name}",
        "SELECT c.relname, a.attname FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
        "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE a.attnum > 0 AND NOT "
        "a.attisdropped AND n.nspname = {schema} AND c.relname = {name}",
        "SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE "
        "c.relkind IN ('r', 'p') AND n.nspname = {schema} AND left(c.relname, "
        "length({prefix})) = {prefix}",
        "SELECT t.relname, c.relname, a.attname FROM pg_index i JOIN pg_class c ON c.oid = "
        "i.indexrelid JOIN pg_class t ON t.oid = i.indrelid JOIN pg_namespace n ON n.oid = "
        "t.relnamespace JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = "
        "ANY(i.indkey) WHERE i.indisunique AND n.nspname = {schema} AND t.relname = {name}"}},
      {"SQLite",
       {"SELECT {name}, name FROM pragma_table_info({name}) WHERE pk > 0 ORDER BY pk",
        "SELECT {name}, \"from\", \"table\", \"to\" FROM pragma_foreign_key_list({name})",
        "SELECT {name}, name FROM pragma_table_info({name})",
        "SELECT name FROM sqlite_master WHERE type = 'table' AND substr(name, 1, "
        "length({prefix})) = {prefix}",
        "SELECT {name}, l.name, i.name FROM pragma_index_list({name}) AS l JOIN "
        "pragma_index_info(l.name) AS i WHERE l.\"unique\" = 1 AND l.origin = 'c'"}},
      {"Firebird",
       {"SELECT TRIM(c.RDB$RELATION_NAME), TRIM(s.RDB$FIELD_NAME) FROM "
        "RDB$RELATION_CONSTRAINTS c JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = "
        "c.RDB$INDEX_NAME WHERE c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' AND c.RDB$RELATION_NAME = "
        "{name} ORDER BY s.RDB$FIELD_POSITION",
        "SELECT TRIM(c.RDB$RELATION_NAME), TRIM(s.RDB$FIELD_NAME), TRIM(p.RDB$RELATION_NAME), "
        "TRIM(ps.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS c JOIN RDB$REF_CONSTRAINTS r ON "
        "r.RDB$CONSTRAINT_NAME = c.RDB$CONSTRAINT_NAME JOIN RDB$RELATION_CONSTRAINTS p ON "
        "p.RDB$CONSTRAINT_NAME = r.RDB$CONST_NAME_UQ JOIN RDB$INDEX_SEGMENTS s ON "
        "s.RDB$INDEX_NAME = c.RDB$INDEX_NAME JOIN RDB$INDEX_SEGMENTS ps ON ps.RDB$INDEX_NAME = "
        "p.RDB$INDEX_NAME AND ps.RDB$FIELD_POSITION = s.RDB$FIELD_POSITION WHERE "
        "c.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY' AND c.RDB$RELATION_NAME = {name}",
        "SELECT TRIM(RDB$RELATION_NAME), TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE "
        "RDB$RELATION_NAME = {name}",
        "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS NULL AND "
        "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$RELATION_NAME STARTING WITH {prefix}",
        "SELECT TRIM(i.RDB$RELATION_NAME), TRIM(i.RDB$INDEX_NAME), TRIM(s.RDB$FIELD_NAME) FROM "
        "RDB$INDICES i JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = i.RDB$INDEX_NAME WHERE "
        "i.RDB$UNIQUE_FLAG = 1 AND i.RDB$RELATION_NAME = {name}"}}};
  return queries;
}

// Replaces every occurrence. The search goes on behind the inserted text, so a value that itself
// contains the word is not replaced again and the loop ends.
void Replace(std::string& text, const std::string& word, const std::string& by) {
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + by.size()))
    text.replace(at, word.size(), by);
}

// Duplicates stay: an entry that one side gives twice and the other once still makes the lists
// differ.
std::vector<std::string> Sorted(std::vector<std::string> list) {
  std::sort(list.begin(), list.end());
  return list;
}

}  // namespace

// For SQLite a"b becomes "a""b". The bytes are otherwise kept as given, with no change of code
// page, unlike in TCatalogJudge::Literal.
std::string Quoted(const std::string& family, const std::string& name) {
  const char quote = family == "MariaDB" ? '`' : '"';
  std::string quoted(1, quote);
  for (char c : name) {
    if (c == quote) quoted += quote;
    quoted += c;
  }
  return quoted + quote;
}

std::string DropQuoted(const std::string& family, const std::string& name) {
  if (family != "Firebird") return "DROP TABLE IF EXISTS " + Quoted(family, name);
  // A literal of the text, its quotes doubled.
  auto literal = [](const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
      if (c == '\'') quoted += c;
      quoted += c;
    }
    return quoted + "'";
  };
  // Firebird's procedural blocks take no DDL directly, so the DROP is run as text by EXECUTE
  // STATEMENT, behind a check of RDB$RELATIONS. The name is thus quoted twice, as an identifier
  // and then within a literal: O'x is looked up as 'O''x' and dropped through 'DROP TABLE "O''x"'.
  return "EXECUTE BLOCK AS BEGIN IF (EXISTS(SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = " +
         literal(name) + ")) THEN EXECUTE STATEMENT " + literal("DROP TABLE " + Quoted(family, name)) +
         "; END";
}

std::string TCatalogJudge::Literal(const std::string& text) const {
  std::string literal = "'";
  for (char c : Cp1250ToUtf8(text)) {
    // A backslash starts an escape in MariaDB's literals and must be doubled there; doubling it
    // for the other families would change the name. The text a\b becomes 'a\\b' on MariaDB and
    // stays 'a\b' elsewhere.
    if (c == '\'' || (c == '\\' && family_ == "MariaDB")) literal += c;
    literal += c;
  }
  return literal + "'";
}

// The one argument fills both {name} and {prefix}; each query uses one of the two. The result has
// a row for each row of the client, with at least one field in it.
std::vector<std::vector<std::string>> TCatalogJudge::Read(const std::string& query,
                                                          const std::string& name) {
  std::string sql = query;
  Replace(sql, "{name}", Literal(name));
  Replace(sql, "{prefix}", Literal(name));
  // With no schema given, an SQL function names the connection's own, put in unquoted so that the
  // engine evaluates it. The SQLite and Firebird queries have no {schema}, so for them this
  // replaces nothing.
  Replace(sql, "{schema}", !schema_.empty()             ? Literal(schema_)
                           : family_ == "MariaDB"       ? std::string("DATABASE()")
                                                        : std::string("current_schema()"));
  std::vector<std::vector<std::string>> rows;
  for (const std::string& row : client_.Rows(sql)) {
    std::vector<std::string> fields;
    size_t from = 0;
    // A row is one text with bars between its fields, so n bars give n + 1 fields. From "t|id|"
    // the loop takes "t" and "id", and the push after it adds the empty last field.
    for (size_t bar = row.find('|'); bar != std::string::npos; bar = row.find('|', from)) {
      fields.push_back(Utf8ToCp1250(row.substr(from, bar - from)));
      from = bar + 1;
    }
    fields.push_back(Utf8ToCp1250(row.substr(from)));
    rows.push_back(fields);
  }
  return rows;
}

// Not sorted, so a key with its columns in the wrong order counts as a difference. A table without
// a primary key gives an empty list.
std::vector<std::string> TCatalogJudge::PrimaryKey(const std::string& table) {
  std::vector<std::string> columns;
  for (const auto& row : Read(Queries().at(family_).PrimaryKey, table))
    if (row.size() == 2 && row[0] == table) columns.push_back(row[1]);
  return columns;
}

// A key of two columns gives two entries, such as "pid>parent.id". Neither the constraint's name
// nor the referenced table's schema is part of the text, here or in LayerForeignKeys.
std::vector<std::string> TCatalogJudge::ForeignKeys(const std::string& table) {
  std::vector<std::string> keys;
  for (const auto& row : Read(Queries().at(family_).ForeignKeys, table))
    if (row.size() == 4 && row[0] == table) keys.push_back(row[1] + ">" + row[2] + "." + row[3]);
  return Sorted(keys);
}

std::vector<std::string> TCatalogJudge::Columns(const std::string& table) {
  std::vector<std::string> columns;
  for (const auto& row : Read(Queries().at(family_).Columns, table))
    if (row.size() == 2 && row[0] == table) columns.push_back(row[1]);
  return Sorted(columns);
}

// Sorting loses the order of columns within an index, so this tells which columns an index has,
// not their sequence.
std::vector<std::string> TCatalogJudge::UniqueIndexes(const std::string& table) {
  std::vector<std::string> columns;
  for (const auto& row : Read(Queries().at(family_).UniqueIndexes, table))
    if (row.size() == 3 && row[0] == table) columns.push_back(row[1] + "." + row[2]);
  return Sorted(columns);
}

// The catalog and schema are passed empty, as there is no TWhere here. The choice of unique
// indexes is left to the layer: rows are taken as they come, without a check.
std::vector<std::string> LayerIndexes(IDbDatabaseMetadata& catalog, const std::string& table,
                                      bool unique) {
  std::vector<std::string> columns;
  Ref<IDbResultSet> rows = catalog.GetIndexInfo("", "", table, unique, true);
  while (rows->Next())
    columns.push_back(rows->GetStringByName("INDEX_NAME") + "." +
                      rows->GetStringByName("COLUMN_NAME"));
  return Sorted(columns);
}

// Rows are not held against one name as in the other methods, since the argument is a prefix and
// many names may match. Reading row[0] needs no size check, as Read gives each row a field.
std::vector<std::string> TCatalogJudge::Tables(const std::string& prefix) {
  std::vector<std::string> tables;
  for (const auto& row : Read(Queries().at(family_).Tables, prefix)) tables.push_back(row[0]);
  return Sorted(tables);
}

// KEY_SEQ decides the order, whatever order the layer returns its rows in: (2, "a"), (1, "b")
// gives b, a, to match TCatalogJudge::PrimaryKey. Rows are not filtered by table, so a key column
// of another table that the call lets in shows up as an extra entry.
std::vector<std::string> LayerPrimaryKey(IDbDatabaseMetadata& catalog, const std::string& table,
                                         const TWhere& where) {
  std::vector<std::pair<int, std::string>> columns;
  Ref<IDbResultSet> rows = catalog.GetPrimaryKeys(where.Catalog, where.Schema, table);
  while (rows->Next())
    columns.push_back({rows->GetIntByName("KEY_SEQ"), rows->GetStringByName("COLUMN_NAME")});
  std::stable_sort(columns.begin(), columns.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> names;
  for (const auto& column : columns) names.push_back(column.second);
  return names;
}

// The text must keep the exact form that TCatalogJudge::ForeignKeys builds, or equal keys would
// compare as different.
std::vector<std::string> LayerForeignKeys(IDbDatabaseMetadata& catalog, const std::string& table,
                                          const TWhere& where) {
  std::vector<std::string> keys;
  Ref<IDbResultSet> rows = catalog.GetImportedKeys(where.Catalog, where.Schema, table);
  while (rows->Next())
    keys.push_back(rows->GetStringByName("FKCOLUMN_NAME") + ">" +
                   rows->GetStringByName("PKTABLE_NAME") + "." +
                   rows->GetStringByName("PKCOLUMN_NAME"));
  return Sorted(keys);
}

// If a pattern matches two tables that both have a column id, the list holds "id" twice, so the
// extra match shows even without table names; withTable tells which table each came from.
std::vector<std::string> LayerColumns(IDbDatabaseMetadata& catalog, const std::string& pattern,
                                      const TWhere& where, bool withTable) {
  std::vector<std::string> columns;
  Ref<IDbResultSet> rows = catalog.GetColumns(where.Catalog, where.Schema, pattern, "");
  while (rows->Next())
    columns.push_back((withTable ? rows->GetStringByName("TABLE_NAME") + "." : std::string()) +
                      rows->GetStringByName("COLUMN_NAME"));
  return Sorted(columns);
}

// Asking for the type "TABLE" alone matches the judge's query, which leaves views out.
std::vector<std::string> LayerTables(IDbDatabaseMetadata& catalog, const std::string& pattern,
                                     const TWhere& where) {
  std::vector<std::string> tables;
  Ref<IDbResultSet> rows = catalog.GetTables(where.Catalog, where.Schema, pattern, {"TABLE"});
  while (rows->Next()) tables.push_back(rows->GetStringByName("TABLE_NAME"));
  return Sorted(tables);
}

// With the escape "\", the name a_b\c becomes a\_b\\c. The escape character needs its own escape,
// or it would be read as applying to the character after it. With an empty escape the name comes
// back unchanged, and its "_" and "%" remain wildcards.
std::string ExactPattern(const std::string& name, const std::string& escape) {
  std::string pattern;
  for (char c : name) {
    if (c == '_' || c == '%' || (!escape.empty() && escape.find(c) != std::string::npos))
      pattern += escape;
    pattern += c;
  }
  return pattern;
}

}  // namespace catalog_judge
