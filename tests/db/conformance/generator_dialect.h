#pragma once
// The SQL of the generator's scenarios in each engine family's spelling:
// the statements that make and drop a scenario's table with its keys,
// defaults, computed columns, sequences and triggers; literals of values;
// and the query, as the layer runs it and as the engine's own client
// reads it.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/db/conformance/generator_scenario.h"

struct TEngineProfile;

namespace generator {

enum class TFamily : uint8_t { kMariaDB, kPostgreSQL, kSQLite, kFirebird };

// A name as the family's SQL quotes it.
std::string QuotedName(TFamily family, const std::string& name);

// The family of the engine behind a profile's path.
TFamily FamilyFor(const TEngineProfile& engine);

// The names of a scenario's objects, made from a tag of the run (a few
// letters: runs with different tags never meet).
struct TGenNames {
  explicit TGenNames(const std::string& tag);
  // The names of a scenario of `table`: its table named as the table's
  // naming says (quoted where it needs it; Firebird's stays plain), in
  // the schema Schema when it is qualified.
  TGenNames For(const TGenTable& table, TFamily family) const;
  std::string Tag;
  std::string Table;                // the scenario's table (UTF-8, quoted as needed)
  std::string View;                 // the view of it (TGenTable::View)
  std::string Schema;               // the schema (MariaDB: database) of a qualified table
  std::string Twin;                 // the table of the same name in the default schema ("": none)
  std::string Scratch;              // its twin without constraints, where values are tried
  std::string Log;                  // the table the log trigger writes to
  std::string Second;               // the second table of a join
  std::string Sequence;             // the sequence of a key
  std::string Trigger, LogTrigger;  // (PostgreSQL: also their functions' names)
  // PostgreSQL's nondeterministic collations of the texts that ignore case,
  // and case and accents.
  std::string CaseInsensitive, AccentInsensitive;
};

class TGenDialect {
 public:
  explicit TGenDialect(TFamily family) : family_(family) {}
  TFamily Family() const { return family_; }

  // The column's name in messages.
  static std::string ColumnName(int column) { return "c" + std::to_string(column); }
  // The column's name in SQL (UTF-8), as the table's naming says.
  std::string Column(const TGenTable& table, int column) const;
  // Statements that drop what a scenario of these names made; each may be
  // refused when there is nothing to drop.
  std::vector<std::string> Drop(const TGenNames& names) const;
  // Statements that make the scenario's objects (the table, its scratch
  // twin, and what the table's shapes need), in order.
  std::vector<std::string> Create(const TGenTable& table, const TGenNames& names) const;
  // The value as a literal of the column's type (UTF-8), for the engine's
  // client.
  std::string Literal(const TGenColumn& column, const TGenValue& value) const;
  // An expression as the client reads it in a select list (a text or a
  // binary value escaped, see Read's body).
  std::string Read(const TGenColumn& column, const std::string& expression) const;
  // The bytes of a binary value from the client's cell of it.
  std::string Bytes(const std::string& cell) const;
  // The statement that inserts a row of the table's columns (NULL where
  // the server fills or computes the column is left to the server).
  std::string InsertRow(const TGenTable& table, const std::string& tableName,
                        const std::vector<TGenValue>& row) const;
  // The scenario's query: as the layer runs it, or as the client reads the
  // same rows in the same order (its columns read as texts).
  std::string Select(const TGenTable& table, const TGenQuery& query, const TGenNames& names,
                     bool forJudge) const;
  // The table's rows as the client reads them (every column, in order).
  std::string SelectAll(const TGenTable& table, const std::string& tableName) const;
  // The column named in the query's WHERE (kSubquery, kNotNull).
  static int WhereColumn(const TGenTable& table, TWhere where);

 private:
  std::string TypeOf(const TGenColumn& column) const;
  std::string ColumnDefinition(const TGenTable& table, int column, bool scratch,
                               const TGenNames& names) const;
  std::string DropTable(const std::string& name) const;

  TFamily family_;
};

}  // namespace generator
