// Names on their way from a query to the statements of a post, over ADO
// and natively on the same engines: a name holding a pattern character
// ("_") beside the table it would match as a pattern, a table of another
// schema or database beside one of the same name, names that differ only
// in letter case (tables, and PostgreSQL columns), and a name that needs
// quoting by the engine's own rules (a space and national letters). Each
// post reaches the named table's row alone, exactly as edited, or is
// refused with nothing changed; the engine's own client judges.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/db/conformance/client_judge.h"

namespace ado_names_conformance {

using client_judge::FamilyOf;
using client_judge::JudgedPostTest;
using client_judge::TJudgedCase;

// "Objednávky 2024" with its columns "Číslo" and "Poznámka" (cp1250).
const std::string kOrders = "Objedn\xE1vky 2024";
const std::string kNumber = "\xC8\xEDslo";
const std::string kNote = "Pozn\xE1mka";

// Two tables of one shape (id key, note), rows 1 and 2, made by the
// client (after `container`, when given: the database or schema the first
// lives in); the case reads the first and aims at its row 1.
TJudgedCase TwoTables(const std::string& name, const std::string& create, const std::string& first,
                      const std::string& second, const std::string& container = "") {
  TJudgedCase c;
  c.Name = name;
  if (!container.empty()) c.Setup.push_back(container);
  for (const std::string& table : {first, second})
    for (const std::string& sql :
         {"DROP TABLE IF EXISTS " + table, "CREATE TABLE " + table + " " + create,
          "INSERT INTO " + table + " VALUES (1, 'x'), (2, 'x')"})
      c.Setup.push_back(sql);
  c.Select = "SELECT id, note FROM " + first + " ORDER BY id";
  c.Watched = {"SELECT id, note FROM " + first + " ORDER BY id",
               "SELECT id, note FROM " + second + " ORDER BY id"};
  c.Before = "1|x";
  c.Edited = "1|y";
  return c;
}

// A table whose names need quoting by the engine's rules: quoted with
// `open` and `close`.
TJudgedCase QuotedNames(char open, char close, const std::string& tail = "") {
  const std::string table = open + kOrders + close;
  const std::string number = open + kNumber + close;
  const std::string note = open + kNote + close;
  TJudgedCase c;
  c.Name = "names that need quoting";
  c.Setup = {"DROP TABLE IF EXISTS " + table,
             "CREATE TABLE " + table + " (" + number + " INTEGER PRIMARY KEY, " + note +
                 " VARCHAR(10))" + tail,
             "INSERT INTO " + table + " VALUES (1, 'x'), (2, 'x')"};
  c.Select = "SELECT " + number + ", " + note + " FROM " + table + " ORDER BY " + number;
  c.Watched = {"SELECT " + number + ", " + note + " FROM " + table + " ORDER BY " + number};
  c.Before = "1|x";
  c.Edited = "1|y";
  return c;
}

std::vector<TJudgedCase> MariaDBCases() {
  const std::string shape = "(id INTEGER PRIMARY KEY, note VARCHAR(10))";
  return {
      TwoTables("a pattern character beside a digit", shape, "a_b", "a0b"),
      // A table that cannot undo a write: a post that reached the other
      // table would stay.
      TwoTables("a pattern character beside a letter, MyISAM", shape + " ENGINE=MyISAM", "a_b",
                "axb"),
      TwoTables("upper-case table beside lower-case", shape, "W", "w"),
      QuotedNames('`', '`'),
      // A table of another database beside one of the same name.
      TwoTables("another database", shape, "mxt_dbado_other.w", "w",
                "CREATE DATABASE IF NOT EXISTS mxt_dbado_other"),
  };
}

// The PostgreSQL cases share the server's test database with the driver
// suites that run beside them: their tables are named cf_*.
std::vector<TJudgedCase> PostgreSQLCases() {
  const std::string shape = "(id INTEGER PRIMARY KEY, note VARCHAR(10))";
  std::vector<TJudgedCase> cases = {
      TwoTables("a pattern character beside a digit", shape, "cf_a_b", "cf_a0b"),
      TwoTables("upper-case table beside lower-case", shape, "\"CF_W\"", "cf_w"),
      QuotedNames('"', '"'),
      TwoTables("another schema", shape, "zz.cf_w", "public.cf_w",
                "CREATE SCHEMA IF NOT EXISTS zz"),
  };
  // Two columns whose names differ only in letter case: the one edited is
  // written.
  TJudgedCase columns;
  columns.Name = "columns that differ in letter case";
  columns.Setup = {"DROP TABLE IF EXISTS cf_w",
                   "CREATE TABLE cf_w (id INTEGER PRIMARY KEY, \"Name\" VARCHAR(10), name "
                   "VARCHAR(10))",
                   "INSERT INTO cf_w VALUES (1, 'x', 'x'), (2, 'x', 'x')"};
  columns.Select = "SELECT id, \"Name\", name FROM cf_w ORDER BY id";
  columns.Watched = {"SELECT id, \"Name\", name FROM cf_w ORDER BY id"};
  columns.Before = "1|x|x";
  columns.Edited = "1|y|x";
  cases.push_back(columns);
  return cases;
}

std::vector<TJudgedCase> SQLiteCases() {
  const std::string shape = "(id INTEGER PRIMARY KEY, note VARCHAR(10))";
  return {
      TwoTables("a pattern character beside a digit", shape, "a_b", "a0b"),
      QuotedNames('"', '"'),
  };
}

class AdoNamesTest : public JudgedPostTest {};

TEST_P(AdoNamesTest, APostReachesTheNamedTableAndColumnOnly) {
  const std::string family = FamilyOf(GetParam());
  if (family == "MariaDB") RunCases(MariaDBCases());
  if (family == "PostgreSQL") RunCases(PostgreSQLCases());
  if (family == "SQLite") RunCases(SQLiteCases());
}

INSTANTIATE_TEST_SUITE_P(Engines, AdoNamesTest, testing::ValuesIn(EngineProfiles()),
                         [](const testing::TestParamInfo<TEngineProfile>& info) {
                           return info.param.Name;
                         });

}  // namespace ado_names_conformance
