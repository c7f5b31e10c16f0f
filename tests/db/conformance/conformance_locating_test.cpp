// Rows a post must find by values the layer may hold otherwise than the
// engine: two keys a float's last digit or a zero byte apart, a moment with
// its offset as the key, a table named with its database, and a table
// without a key whose one inexact column (a single float) the others make
// needless. Each edit or delete reaches its own row alone, exactly as
// edited, or is refused with nothing changed; where the values do locate
// the row, the post goes. The engine's own client judges.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/db/conformance/client_judge.h"

namespace locating {

using client_judge::FamilyOf;
using client_judge::JudgedPostTest;
using client_judge::TJudgedCase;

// A table without a key: a single float, a text that tells the rows apart
// and the column edited. Counted first, the text locates the row.
TJudgedCase KeylessSingleFloat(const TEngineProfile& engine, const std::string& drop) {
  TJudgedCase c;
  c.Name = "no key, a single float beside a text";
  c.Setup = {drop,
             "CREATE TABLE cf_nf (f " + engine.SingleColumn + ", s VARCHAR(10), note VARCHAR(10))",
             "INSERT INTO cf_nf (f, s, note) VALUES (0.1, 'a', 'x')",
             "INSERT INTO cf_nf (f, s, note) VALUES (2.5, 'b', 'x')"};
  c.Select = "SELECT f, s, note FROM cf_nf ORDER BY s";
  c.Column = 3;
  c.Watched = {"SELECT s, note FROM cf_nf ORDER BY s"};
  c.Before = "a|x";
  c.Edited = "a|y";
  return c;
}

// Two text keys a zero byte apart: 'a' and 'a' <zero> 'b' (`zeroText`
// the engine's expression of the second, `row` its place in the keys'
// order), the second edited.
TJudgedCase KeysAZeroByteApart(const std::string& type, const std::string& zeroText, int row,
                               TJudgedCase::TOutcome outcome) {
  TJudgedCase zero;
  zero.Name = "text keys a zero byte apart";
  zero.Setup = {"DROP TABLE IF EXISTS cf_tk",
                "CREATE TABLE cf_tk (k " + type + " PRIMARY KEY, note VARCHAR(10))",
                "INSERT INTO cf_tk VALUES ('a', 'x'), (" + zeroText + ", 'x')"};
  zero.Select = "SELECT k, note FROM cf_tk ORDER BY k";
  zero.Row = row;
  zero.Watched = {"SELECT HEX(k), note FROM cf_tk ORDER BY k"};
  zero.Before = "610062|x";
  zero.Edited = "610062|y";
  zero.Outcome = outcome;
  return zero;
}

std::vector<TJudgedCase> MariaDBCases(bool ado) {
  // A text compared with blanks padded sorts the zero byte first.
  return {KeysAZeroByteApart("VARCHAR(10)", "CONCAT('a', CHAR(0), 'b')", 1,
                             ado ? TJudgedCase::kEither : TJudgedCase::kPosts)};
}

std::vector<TJudgedCase> SQLiteCases(bool ado) {
  TJudgedCase real;
  real.Name = "REAL keys a last digit apart";
  real.Setup = {"DROP TABLE IF EXISTS cf_rk",
                "CREATE TABLE cf_rk (x REAL PRIMARY KEY, note VARCHAR(10))",
                "INSERT INTO cf_rk VALUES (0.1, 'x'), (0.10000000000000002, 'x')"};
  real.Select = "SELECT x, note FROM cf_rk ORDER BY x";
  real.Row = 2;
  real.Watched = {"SELECT printf('%!.17g', x), note FROM cf_rk ORDER BY x"};
  real.Before = "0.10000000000000002|x";
  real.Edited = "0.10000000000000002|y";
  // The ODBC driver reads both keys as 0.1.
  real.Outcome = ado ? TJudgedCase::kRefused : TJudgedCase::kPosts;

  const TJudgedCase zero = KeysAZeroByteApart("TEXT", "'a' || char(0) || 'b'", 2,
                                              // The ODBC driver's text ends at the zero
                                              // byte: both keys read 'a'.
                                              ado ? TJudgedCase::kRefused : TJudgedCase::kPosts);

  TJudgedCase named;
  named.Name = "a table named with its database";
  named.Setup = {"DROP TABLE IF EXISTS cf_mw",
                 "CREATE TABLE cf_mw (id INTEGER PRIMARY KEY, note VARCHAR(10))",
                 "INSERT INTO cf_mw VALUES (1, 'x'), (2, 'x')"};
  named.Select = "SELECT id, note FROM main.cf_mw ORDER BY id";
  named.Watched = {"SELECT id, note FROM cf_mw ORDER BY id"};
  named.Before = "1|x";
  named.Edited = "1|y";
  // A decimal the ODBC driver hands rendered locates no row; the text
  // beside it does.
  TJudgedCase decimal;
  decimal.Name = "no key, a decimal beside a text";
  decimal.Setup = {"DROP TABLE IF EXISTS cf_nd",
                   "CREATE TABLE cf_nd (s VARCHAR(5), d DECIMAL(10,2), note VARCHAR(10))",
                   "INSERT INTO cf_nd VALUES ('a', -0.5, 'x'), ('b', 0.01, 'x')"};
  decimal.Select = "SELECT s, d, note FROM cf_nd ORDER BY s";
  decimal.Row = 2;
  decimal.Column = 3;
  decimal.Watched = {"SELECT s, note FROM cf_nd ORDER BY s"};
  decimal.Before = "b|x";
  decimal.Edited = "b|y";
  return {real, zero, named, decimal};
}

std::vector<TJudgedCase> PostgreSQLCases(bool ado) {
  TJudgedCase moment;
  moment.Name = "a moment with its offset as the key";
  moment.Setup = {"DROP TABLE IF EXISTS cf_tz",
                  "CREATE TABLE cf_tz (ts TIMESTAMPTZ PRIMARY KEY, note VARCHAR(10))",
                  "INSERT INTO cf_tz VALUES ('2005-03-15 12:00:00+01', 'x'), "
                  "('2005-06-15 12:00:00+02', 'x')"};
  moment.LayerSetup = {"SET TIME ZONE 'Europe/Prague'"};
  moment.Select = "SELECT ts, note FROM cf_tz ORDER BY ts";
  moment.Watched = {
      "SELECT to_char(ts AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI'), note FROM cf_tz ORDER BY ts"};
  moment.Before = "2005-03-15 11:00|x";
  moment.Edited = "2005-03-15 11:00|y";
  moment.Outcome = ado ? TJudgedCase::kEither : TJudgedCase::kPosts;
  return {moment};
}

class LocatingTest : public JudgedPostTest {};

TEST_P(LocatingTest, APostFindsItsRowByWhatLocatesIt) {
  const TEngineProfile& engine = GetParam();
  const std::string family = FamilyOf(engine);
  const bool ado = engine.Name.rfind("Ado", 0) == 0;
  std::vector<TJudgedCase> cases = {KeylessSingleFloat(engine, DropTable("cf_nf"))};
  if (family == "MariaDB")
    for (const TJudgedCase& c : MariaDBCases(ado)) cases.push_back(c);
  if (family == "SQLite")
    for (const TJudgedCase& c : SQLiteCases(ado)) cases.push_back(c);
  if (family == "PostgreSQL")
    for (const TJudgedCase& c : PostgreSQLCases(ado)) cases.push_back(c);
  RunCases(cases);
}

INSTANTIATE_TEST_SUITE_P(Engines, LocatingTest, testing::ValuesIn(EngineProfiles()),
                         [](const testing::TestParamInfo<TEngineProfile>& info) {
                           return info.param.Name;
                         });

}  // namespace locating
