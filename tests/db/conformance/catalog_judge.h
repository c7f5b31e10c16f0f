#pragma once
// Catalogs judged: what the engine's system tables say of a table (its
// primary key, its foreign keys, its columns, the tables there are), read
// by the engine's own client, beside what the layer's catalog calls give
// for the same names and patterns. Names are the system's texts (cp1250);
// the client's UTF-8 is converted both ways. Both sides give sorted lists
// of texts, so that they compare as they are.

#include <string>
#include <vector>

#include "db/dbc/dbc_interfaces.h"
#include "tests/db/conformance/client_judge.h"

namespace catalog_judge {

// The name quoted as an identifier of the family ("MariaDB": in backticks,
// else in double quotes; the quote inside doubled).
std::string Quoted(const std::string& family, const std::string& name);
// The family's statement that drops the table of that exact name (quoted)
// when it exists.
std::string DropQuoted(const std::string& family, const std::string& name);

// What the engine's system tables hold, read by its client.
class TCatalogJudge {
 public:
  // `schema`: the schema (MariaDB: database) the tables are in; empty for
  // the connection's own.
  TCatalogJudge(client_judge::TClientJudge& client, std::string family, std::string schema = "")
      : client_(client), family_(std::move(family)), schema_(std::move(schema)) {}
  // The columns of the table's primary key, in key order.
  std::vector<std::string> PrimaryKey(const std::string& table);
  // "column>table.column" of each column of the table's foreign keys.
  std::vector<std::string> ForeignKeys(const std::string& table);
  // The table's columns.
  std::vector<std::string> Columns(const std::string& table);
  // "index.column" of each column of the table's unique indexes (on
  // SQLite those it made for constraints aside, as the layer gives them).
  std::vector<std::string> UniqueIndexes(const std::string& table);
  // The tables (not views) whose names begin with the prefix (letters and
  // digits only).
  std::vector<std::string> Tables(const std::string& prefix);

 private:
  // The rows of a query on the client, the name given as a literal where
  // {name} stands; each row's fields in the system's code page.
  std::vector<std::vector<std::string>> Read(const std::string& sql, const std::string& name);
  // A text as the client's literal.
  std::string Literal(const std::string& text) const;
  client_judge::TClientJudge& client_;
  std::string family_;
  std::string schema_;
};

// The catalog and schema arguments of the layer's catalog calls.
struct TWhere {
  std::string Catalog;
  std::string Schema;
};

// What the layer's catalog calls give (by a table's name, or by a pattern).
std::vector<std::string> LayerPrimaryKey(IDbDatabaseMetadata& catalog, const std::string& table,
                                         const TWhere& where = {});
std::vector<std::string> LayerForeignKeys(IDbDatabaseMetadata& catalog, const std::string& table,
                                          const TWhere& where = {});
// The columns of the tables the pattern names (of every table when
// `withTable`, as "table.column").
std::vector<std::string> LayerColumns(IDbDatabaseMetadata& catalog, const std::string& pattern,
                                      const TWhere& where = {}, bool withTable = false);
// "index.column" of each column of the table's indexes (the unique ones
// alone when `unique`).
std::vector<std::string> LayerIndexes(IDbDatabaseMetadata& catalog, const std::string& table,
                                      bool unique);
std::vector<std::string> LayerTables(IDbDatabaseMetadata& catalog, const std::string& pattern,
                                     const TWhere& where = {});

// The pattern that names exactly `name`: its "_", "%" and escape characters
// each after the escape.
std::string ExactPattern(const std::string& name, const std::string& escape);

}  // namespace catalog_judge
