// Scripts the generator found failing, shrunk and kept as cases: each runs
// on the engine paths it names, judged by the engine's own client as the
// generator judges it (generator_runner.h), and must keep the model.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/db/conformance/client_judge.h"
#include "tests/db/conformance/generator_runner.h"

namespace generator {
namespace {

using client_judge::JudgedTest;

const std::vector<std::string> kEveryPath = {"MySQL",      "PostgreSQL",    "SQLite",   "Firebird",
                                             "AdoMariaDB", "AdoPostgreSQL", "AdoSQLite"};
const std::vector<std::string> kEveryPathButFirebird = {"MySQL",      "PostgreSQL",
                                                        "SQLite",     "AdoMariaDB",
                                                        "AdoPostgreSQL", "AdoSQLite"};

const std::vector<TScenario>& FoundCases() {
  static const std::vector<TScenario> cases = {
      // A CHAR is padded with blanks only: a control byte before them is
      // the value's own, shown and located by.
      {.Name = "a CHAR ending in a control byte",
       .Engines = {"PostgreSQL"},
       .Table = {.Columns = {{.Kind = TKind::kChar, .Width = 4}, {.Kind = TKind::kInt}}},
       .Rows = {{V("a\031"), V("1")}},
       .Query = {},
       .Steps = {{.Kind = TStepKind::kEdit, .Sets = {{1, V("2")}}}}},
      // A text past its width by blanks only, which the server stores cut:
      // the layer holds it as stored.
      {.Name = "an edit to a text past its width by blanks",
       .Engines = {"PostgreSQL", "AdoPostgreSQL", "Firebird"},
       .Table = {.Columns = {{.Kind = TKind::kInt}, {.Kind = TKind::kVarchar, .Width = 3}},
                 .Key = {0}},
       .Rows = {{V("1"), V("a")}},
       .Query = {},
       .Steps = {{.Kind = TStepKind::kEdit, .Sets = {{1, V("abc  ")}}}}},
      // In a UTF-8 session a text of as many bytes as its column has (one
      // character, four bytes): stored cut to its width, or refused, never
      // whole.
      {.Name = "an edit to a UTF-8 text past its width by blanks",
       .Engines = {"Firebird"},
       .Table = {.Columns = {{.Kind = TKind::kInt}, {.Kind = TKind::kVarchar, .Width = 1}},
                 .Key = {0}},
       .Rows = {{V("1"), U("b")}},
       .Session = {.Utf8 = true},
       .Query = {},
       .Steps = {{.Kind = TStepKind::kEdit, .Sets = {{1, U("A   ")}}}}},
      {.Name = "an edit to a UTF-8 text past its width by blanks, dataset",
       .Engines = {"Firebird"},
       .Table = {.Columns = {{.Kind = TKind::kInt}, {.Kind = TKind::kVarchar, .Width = 1}},
                 .Key = {0}},
       .Rows = {{V("1"), U("b")}},
       .Dataset = true,
       .Session = {.Utf8 = true},
       .Query = {},
       .Steps = {{.Kind = TStepKind::kEdit, .Sets = {{1, U("A   ")}}}}},
      // A dataset insert refused (its key is taken) leaves the cache on its
      // empty insert row: the record the cursor returns to read blank, and
      // an edit of it posted blanks or nothing.
      {.Name = "an edit of the current record after a refused insert",
       .Engines = kEveryPath,
       .Table = {.Columns = {{.Kind = TKind::kInt}, {.Kind = TKind::kDouble}}, .Key = {0}},
       .Rows =
           {{V("0"), V("-1.5")}, {V("4"), V("-1.5")}, {V("9"), V("-1.5")}, {V("5"), V("-0.001")}},
       .Dataset = true,
       .Query = {},
       .Steps = {{.Kind = TStepKind::kInsert, .Sets = {{0, V("2")}, {1, V("-1.5")}}},
                 {.Kind = TStepKind::kInsert, .Sets = {{0, V("4")}, {1, V("1234567.125")}}},
                 {.Kind = TStepKind::kEdit, .Row = 5, .Sets = {{0, V("1")}}}}},
      // A zero date in a NOT NULL column reads as null in the dataset, yet
      // the row holds it: an edit of another column posts.
      {.Name = "an edit of a row with a zero date in a NOT NULL column",
       .Engines = {"MySQL", "AdoMariaDB"},
       .Table = {.Columns = {{.Kind = TKind::kDate},
                             {.Kind = TKind::kVarchar, .Width = 9},
                             {.Kind = TKind::kTimestamp, .NotNull = true}},
                 .Key = {0}},
       .Rows = {{V("1970-01-01"), V("a"), V("0000-00-00 00:00:00")}},
       .Dataset = true,
       .Query = {},
       .Steps = {{.Kind = TStepKind::kEdit, .Sets = {{1, V("b")}}}}},
      // An edit of a key the server numbers, which the ADO paths report
      // read-only: written, or refused, never dropped with success.
      {.Name = "an edit of an AUTO_INCREMENT key",
       .Engines = {"MySQL", "AdoMariaDB"},
       .Table = {.Columns = {{.Kind = TKind::kInt}, {.Kind = TKind::kChar, .Width = 3}},
                 .Key = {0},
                 .Fill = TKeyFill::kAutoIncrement},
       .Rows = {{Null(), V("a")}, {Null(), V("b")}},
       .Query = {},
       .Steps = {{.Kind = TStepKind::kEdit, .Row = 2, .Sets = {{0, V("1000")}}}}},
      {.Name = "an edit of a SERIAL key",
       .Engines = {"PostgreSQL", "AdoPostgreSQL"},
       .Table = {.Columns = {{.Kind = TKind::kInt}, {.Kind = TKind::kChar, .Width = 3}},
                 .Key = {0},
                 .Fill = TKeyFill::kSerial},
       .Rows = {{Null(), V("a")}, {Null(), V("b")}},
       .Dataset = true,
       .Query = {},
       .Steps = {{.Kind = TStepKind::kEdit, .Row = 2, .Sets = {{0, V("1000")}}}}},
      {.Name = "an edit of an AUTOINCREMENT key",
       .Engines = {"SQLite", "AdoSQLite"},
       .Table = {.Columns = {{.Kind = TKind::kInt}, {.Kind = TKind::kChar, .Width = 3}},
                 .Key = {0},
                 .Fill = TKeyFill::kRowidAutoincrement},
       .Rows = {{Null(), V("a")}, {Null(), V("b")}},
       .Query = {},
       .Steps = {{.Kind = TStepKind::kEdit, .Row = 2, .Sets = {{0, V("1000")}}}}},
      // Moments far from today, whose day count in a double is coarser
      // than a microsecond: written as set, on both cursors.
      {.Name = "moments far from today, typed",
       .Engines = kEveryPath,
       .Table = {.Columns = {{.Kind = TKind::kInt}, {.Kind = TKind::kTimestamp}}, .Key = {0}},
       .Rows = {{V("1"), V("2024-01-01 10:00:00")}},
       .Query = {},
       .Steps = {{.Kind = TStepKind::kInsert, .Sets = {{0, V("2")}, {1, V("0001-01-01 10:00:00")}}},
                 {.Kind = TStepKind::kEdit, .Sets = {{1, V("2100-03-01 12:30:45")}}}}},
      {.Name = "moments far from today, typed, dataset",
       .Engines = kEveryPath,
       .Table = {.Columns = {{.Kind = TKind::kInt}, {.Kind = TKind::kTimestamp}}, .Key = {0}},
       .Rows = {{V("1"), V("2024-01-01 10:00:00")}},
       .Dataset = true,
       .Query = {},
       .Steps = {{.Kind = TStepKind::kInsert, .Sets = {{0, V("2")}, {1, V("0001-01-01 10:00:00")}}},
                 {.Kind = TStepKind::kEdit, .Sets = {{1, V("2100-03-01 12:30:45")}}}}},
      // Day 0 of the day count (1899-12-30) is a date, shown and kept.
      {.Name = "day zero",
       .Engines = {"SQLite", "AdoSQLite"},
       .Table = {.Columns = {{.Kind = TKind::kInt},
                             {.Kind = TKind::kDate},
                             {.Kind = TKind::kTimestamp}},
                 .Key = {0}},
       .Rows = {{V("5"), V("1899-12-30"), V("1899-12-30 00:00:00")}},
       .Query = {},
       .Steps = {{.Kind = TStepKind::kInsert,
                  .Sets = {{0, V("6")}, {1, V("1899-12-30")}, {2, V("1899-12-30 00:00:00")}}}}},
      {.Name = "day zero, dataset",
       .Engines = {"SQLite", "AdoSQLite"},
       .Table = {.Columns = {{.Kind = TKind::kInt},
                             {.Kind = TKind::kDate},
                             {.Kind = TKind::kTimestamp}},
                 .Key = {0}},
       .Rows = {{V("5"), V("1899-12-30"), V("1899-12-30 00:00:00")}},
       .Dataset = true,
       .Query = {},
       .Steps = {{.Kind = TStepKind::kInsert,
                  .Sets = {{0, V("6")}, {1, V("1899-12-30")}, {2, V("1899-12-30 00:00:00")}}}}},
      // Texts with control bytes and characters of the code page past the
      // Czech letters, inserted and set by an edit: stored as set, located.
      {.Name = "texts with control bytes and the code page's last character",
       .Engines = {"AdoMariaDB"},
       .Table = {.Columns = {{.Kind = TKind::kInt}, {.Kind = TKind::kVarchar, .Width = 9}},
                 .Key = {0}},
       .Rows = {{V("1"), V("a\001")}, {V("2"), V("\u02d9")}},
       .Query = {},
       .Steps = {{.Kind = TStepKind::kEdit, .Sets = {{1, V("\037b\u02d9")}}},
                 {.Kind = TStepKind::kInsert, .Sets = {{0, V("3")}, {1, V("\u02d9\002")}}},
                 {.Kind = TStepKind::kEdit, .Row = 2, .Sets = {{0, V("4")}}}}},
      // A computed column of a new row: shown as the table holds it.
      {.Name = "a computed column after an insert",
       .Engines = {"AdoSQLite"},
       .Table = {.Columns = {{.Kind = TKind::kInt}, {.Kind = TKind::kInt, .ComputedFrom = 0}},
                 .Key = {0}},
       .Rows = {{V("1"), Null()}},
       .Query = {},
       .Steps = {{.Kind = TStepKind::kInsert, .Sets = {{0, V("10")}}},
                 {.Kind = TStepKind::kEdit, .Sets = {{0, V("11")}}}}},
      // An insert refused inside a transaction (its key is taken) leaves
      // the transaction as it was: the edit before it is committed.
      {.Name = "a refused insert inside a transaction",
       .Engines = kEveryPath,
       .Table = {.Columns = {{.Kind = TKind::kInt}, {.Kind = TKind::kVarchar, .Width = 5}},
                 .Key = {0}},
       .Rows = {{V("1"), V("a")}},
       .Query = {},
       .Steps = {{.Kind = TStepKind::kStartTransaction},
                 {.Kind = TStepKind::kEdit, .Sets = {{1, V("b")}}},
                 {.Kind = TStepKind::kInsert, .Sets = {{0, V("1")}, {1, V("c")}}},
                 {.Kind = TStepKind::kCommit}},
       .Modes = {.Level = TLevel::kReadCommitted}},
      {.Name = "a refused insert inside a transaction, dataset",
       .Engines = kEveryPath,
       .Table = {.Columns = {{.Kind = TKind::kInt}, {.Kind = TKind::kVarchar, .Width = 5}},
                 .Key = {0}},
       .Rows = {{V("1"), V("a")}},
       .Dataset = true,
       .Query = {},
       .Steps = {{.Kind = TStepKind::kAutoCommitOff},
                 {.Kind = TStepKind::kEdit, .Sets = {{1, V("b")}}},
                 {.Kind = TStepKind::kInsert, .Sets = {{0, V("1")}, {1, V("c")}}},
                 {.Kind = TStepKind::kCommit}}},
      // A post the server refuses inside a transaction (a key taken) is
      // taken back to its savepoint alone: the transaction goes on, the
      // posts after it are committed. (Over ADO to
      // PostgreSQL a transaction of the connection before, here that of an
      // edit in auto-commit, made the ODBC driver roll back the whole
      // transaction on the refusal.)
      {.Name = "a refused edit inside a transaction after an edit in auto-commit",
       .Engines = kEveryPath,
       .Table = {.Columns = {{.Kind = TKind::kInt},
                             {.Kind = TKind::kVarchar, .Width = 5},
                             {.Kind = TKind::kInt}},
                 .Key = {0}},
       .Rows = {{V("1"), V("a"), V("1")}, {V("2"), V("b"), V("2")}},
       .Query = {},
       .Steps = {{.Kind = TStepKind::kEdit, .Sets = {{2, V("3")}}},
                 {.Kind = TStepKind::kStartTransaction},
                 {.Kind = TStepKind::kEdit, .Row = 2, .Sets = {{0, V("1")}}},
                 {.Kind = TStepKind::kEdit, .Sets = {{1, V("c")}}},
                 {.Kind = TStepKind::kEdit, .Row = 2, .Sets = {{2, V("4")}}},
                 {.Kind = TStepKind::kCommit}},
       .Modes = {.Level = TLevel::kReadCommitted}},
      {.Name = "a refused insert inside a transaction after an edit in auto-commit, dataset",
       .Engines = kEveryPath,
       .Table = {.Columns = {{.Kind = TKind::kBigInt}, {.Kind = TKind::kVarchar, .Width = 5}},
                 .Key = {0}},
       .Rows = {{V("2"), V("a")}, {V("1"), V("b")}},
       .Dataset = true,
       .Query = {},
       .Steps = {{.Kind = TStepKind::kEdit, .Sets = {{1, Null()}}},
                 {.Kind = TStepKind::kAutoCommitOff},
                 {.Kind = TStepKind::kInsert, .Sets = {{0, V("2")}}},
                 {.Kind = TStepKind::kEdit, .Row = 2, .Sets = {{1, V("c")}}},
                 {.Kind = TStepKind::kCommit}},
       .Modes = {.Level = TLevel::kReadCommitted}},
      // Where every column names the row, the key the server numbers (a
      // column the result cannot write over ADO) is among them: the edit
      // reaches its row, not refused for two rows alike in the others.
      {.Name = "an edit in the where-all mode of a row with a numbered key",
       .Engines = {"PostgreSQL", "AdoPostgreSQL"},
       .Table = {.Columns = {{.Kind = TKind::kInt}, {.Kind = TKind::kBigInt}},
                 .Key = {0},
                 .Fill = TKeyFill::kIdentityAlways},
       .Rows = {{Null(), V("1")}, {Null(), V("1")}},
       .Query = {},
       .Steps = {{.Kind = TStepKind::kEdit, .Sets = {{1, V("9223372036854775807")}}}},
       .Modes = {.Where = TWhereMode::kAll}},
      {.Name = "an edit in the where-all mode of a row with an AUTO_INCREMENT key",
       .Engines = {"MySQL", "AdoMariaDB"},
       .Table = {.Columns = {{.Kind = TKind::kInt}, {.Kind = TKind::kBigInt}},
                 .Key = {0},
                 .Fill = TKeyFill::kAutoIncrement},
       .Rows = {{Null(), V("1")}, {Null(), V("1")}},
       .Dataset = true,
       .Query = {},
       .Steps = {{.Kind = TStepKind::kEdit, .Sets = {{1, V("2")}}}},
       .Modes = {.Where = TWhereMode::kAll}},
      // A NULL in another column of such a row is matched by IS NULL beside
      // the key (not taken for a NULL in the key, which would leave the key
      // out of the WHERE).
      {.Name = "an edit in the where-all mode of a row with a numbered key and a NULL",
       .Engines = {"MySQL", "AdoMariaDB"},
       .Table = {.Columns = {{.Kind = TKind::kInt}, {.Kind = TKind::kTime}},
                 .Key = {0},
                 .Fill = TKeyFill::kAutoIncrement},
       .Rows = {{Null(), Null()}, {Null(), Null()}},
       .Query = {},
       .Steps = {{.Kind = TStepKind::kEdit, .Row = 2, .Sets = {{1, V("25:00:00")}}},
                 {.Kind = TStepKind::kInsert, .Sets = {{1, Null()}}},
                 {.Kind = TStepKind::kEdit, .Row = 3, .Sets = {{1, V("01:00:00")}}}},
       .Modes = {.Where = TWhereMode::kAll}},
      {.Name = "an edit in the where-all mode of a row with an identity key and a NULL, dataset",
       .Engines = {"PostgreSQL", "AdoPostgreSQL"},
       .Table = {.Columns = {{.Kind = TKind::kInt}, {.Kind = TKind::kBigInt}},
                 .Key = {0},
                 .Fill = TKeyFill::kIdentityAlways},
       .Rows = {{Null(), Null()}, {Null(), Null()}},
       .Dataset = true,
       .Query = {},
       .Steps = {{.Kind = TStepKind::kEdit, .Row = 2, .Sets = {{1, V("2")}}},
                 {.Kind = TStepKind::kInsert, .Sets = {{1, Null()}}},
                 {.Kind = TStepKind::kEdit, .Row = 3, .Sets = {{1, V("3")}}}},
       .Modes = {.Where = TWhereMode::kAll}},
      {.Name = "an edit in the where-all mode of a row with an AUTOINCREMENT key and a NULL",
       .Engines = {"SQLite", "AdoSQLite"},
       .Table = {.Columns = {{.Kind = TKind::kInt}, {.Kind = TKind::kBigInt}},
                 .Key = {0},
                 .Fill = TKeyFill::kRowidAutoincrement},
       .Rows = {{Null(), Null()}, {Null(), Null()}},
       .Query = {},
       .Steps = {{.Kind = TStepKind::kEdit, .Row = 2, .Sets = {{1, V("2")}}},
                 {.Kind = TStepKind::kInsert, .Sets = {{1, Null()}}},
                 {.Kind = TStepKind::kEdit, .Row = 3, .Sets = {{1, V("3")}}}},
       .Modes = {.Where = TWhereMode::kAll}},
      // An apply refused at its second row where no transaction holds the
      // writes (ADO at tiNone): the first row is written and no longer
      // held, the dataset shows the table as it is.
      {.Name = "an apply refused at its second row without a transaction",
       .Engines = {"AdoMariaDB", "AdoSQLite", "AdoPostgreSQL"},
       .Table = {.Columns = {{.Kind = TKind::kInt}, {.Kind = TKind::kVarchar, .Width = 5}},
                 .Key = {0}},
       .Rows = {{V("1"), V("a")}, {V("2"), V("b")}},
       .Dataset = true,
       .Query = {},
       .Steps = {{.Kind = TStepKind::kEdit, .Row = 2, .Sets = {{1, V("c")}}},
                 {.Kind = TStepKind::kEdit, .Sets = {{1, V("d")}}, .Other = TOther::kDelete},
                 {.Kind = TStepKind::kApplyUpdates}},
       .Modes = {.Cached = true}},
      // A zero date is shown as none, never alike a date: a held edit of
      // the row with the date stays on that row.
      {.Name = "a held edit beside a zero date in a keyless table",
       .Engines = {"MySQL", "AdoMariaDB"},
       .Table = {.Columns = {{.Kind = TKind::kTimestamp}}},
       .Rows = {{V("0000-00-00 00:00:00")},
                {V("2005-03-15 23:59:59")},
                {V("9999-12-31 00:00:00")}},
       .Query = {},
       .Steps = {{.Kind = TStepKind::kEdit, .Row = 3, .Sets = {{0, V("2038-01-19 23:59:59")}}}},
       .Modes = {.Cached = true}},
      // Two held edits of rows alike in a keyless table: each is shown on
      // the row the user edited (once held, the first is no longer alike
      // the second).
      {.Name = "held edits of two alike rows in a keyless table, dataset",
       .Engines = kEveryPath,
       .Table = {.Columns = {{.Kind = TKind::kInt, .NotNull = true}}},
       .Rows = {{V("42")}, {V("3")}, {V("5")}, {V("-1")}, {V("0")}, {V("5")}},
       .Dataset = true,
       .Query = {},
       .Steps = {{.Kind = TStepKind::kEdit, .Row = 3, .Sets = {{0, V("-2147483647")}}},
                 {.Kind = TStepKind::kEdit, .Row = 6, .Sets = {{0, V("2")}}}},
       .Modes = {.Cached = true}},
      {.Name = "held edits of two alike rows in a keyless table",
       .Engines = kEveryPath,
       .Table = {.Columns = {{.Kind = TKind::kInt, .NotNull = true}}},
       .Rows = {{V("42")}, {V("5")}, {V("5")}},
       .Query = {},
       .Steps = {{.Kind = TStepKind::kEdit, .Row = 3, .Sets = {{0, V("7")}}},
                 {.Kind = TStepKind::kEdit, .Row = 2, .Sets = {{0, V("2")}}},
                 {.Kind = TStepKind::kApplyUpdates}},
       .Modes = {.Cached = true}},
      // A value of the UNIQUE column an earlier post of the transaction
      // took from its row: the edit posts.
      {.Name = "a unique value freed earlier in the transaction, dataset",
       .Engines = kEveryPath,
       .Table = {.Columns = {{.Kind = TKind::kInt}}, .Unique = 0},
       .Rows = {{Null()}, {V("9")}, {V("1")}, {V("42")}},
       .Dataset = true,
       .Query = {},
       .Steps = {{.Kind = TStepKind::kAutoCommitOff},
                 {.Kind = TStepKind::kEdit, .Row = 4, .Sets = {{0, V("5")}}},
                 {.Kind = TStepKind::kEdit, .Row = 3, .Sets = {{0, V("42")}}},
                 {.Kind = TStepKind::kCommit}}},
      // A held edit of a row another program deleted, after a held insert
      // that may take the row's number when the posts are written.
      {.Name = "a held edit of a deleted row whose number a held insert takes",
       .Engines = {"SQLite", "AdoSQLite"},
       .Table = {.Columns = {{.Kind = TKind::kInt}}, .Key = {0}, .Fill = TKeyFill::kRowid},
       .Rows = {{V("5")}, {Null()}},
       .Dataset = true,
       .Query = {},
       .Steps = {{.Kind = TStepKind::kInsert},
                 {.Kind = TStepKind::kEdit,
                  .Row = 2,
                  .Sets = {{0, V("1019")}},
                  .Other = TOther::kDelete},
                 {.Kind = TStepKind::kApplyUpdates}},
       .Modes = {.Cached = true}},
      // An edit in a transaction of a zero date's row beside a NULL, which
      // the result shows alike: shown on the row the user edited.
      {.Name = "an edit of a zero date beside a NULL in a transaction, dataset",
       .Engines = {"MySQL", "AdoMariaDB"},
       .Table = {.Columns = {{.Kind = TKind::kTimestamp}}},
       .Rows = {{Null()}, {V("0000-00-00 00:00:00")}},
       .Dataset = true,
       .Query = {},
       .Steps = {{.Kind = TStepKind::kAutoCommitOff},
                 {.Kind = TStepKind::kEdit, .Row = 2, .Sets = {{0, V("2024-02-29 23:59:59")}}},
                 {.Kind = TStepKind::kEdit, .Sets = {{0, V("2100-03-01 23:59:59")}}},
                 {.Kind = TStepKind::kCommit}}},
      {.Name = "a held edit of a deleted row whose key a held insert takes",
       .Engines = kEveryPath,
       .Table = {.Columns = {{.Kind = TKind::kDate}, {.Kind = TKind::kDecimal}}, .Key = {0}},
       .Rows = {{V("1970-01-01"), Null()}},
       .Dataset = true,
       .Query = {},
       .Steps = {{.Kind = TStepKind::kInsert, .Sets = {{0, V("1970-01-01")}}},
                 {.Kind = TStepKind::kEdit, .Sets = {{1, V("-0.50")}}, .Other = TOther::kDelete},
                 {.Kind = TStepKind::kApplyUpdates}},
       .Modes = {.Cached = true}},
      // Another program's change of a text past its zero byte, which the
      // path may not read: the WHERE of every column may find the row no
      // longer.
      {.Name = "a delete in the where-all mode after a change past a zero byte",
       .Engines = {"MySQL", "AdoMariaDB"},
       .Table = {.Columns = {{.Kind = TKind::kVarchar,
                              .Width = 1,
                              .Collation = TCollation::kExact},
                             {.Kind = TKind::kChar, .Width = 5}},
                 .Key = {0}},
       .Rows = {{V("%"), V("")}, {V("_"), V("\000")}},
       .Dataset = true,
       .Query = {},
       .Steps = {{.Kind = TStepKind::kDelete,
                  .Row = 2,
                  .Other = TOther::kChange,
                  .OtherSet = {1, V("")}}},
       .Modes = {.Where = TWhereMode::kAll}},
      // A keyless table whose nullable UNIQUE column the driver reports as
      // its key: a row whose value there is NULL is located by its other
      // values, in a delete and an edit alike.
      {.Name = "a NULL in a UNIQUE column taken for the key",
       .Engines = kEveryPath,
       .Table = {.Columns = {{.Kind = TKind::kVarchar, .Width = 2},
                             {.Kind = TKind::kVarchar, .Width = 6}},
                 .Unique = 0},
       .Rows = {{Null(), V("a")}, {Null(), V("b")}, {Null(), V("c")}},
       .Dataset = true,
       .Query = {},
       .Steps = {{.Kind = TStepKind::kDelete, .Row = 2},
                 {.Kind = TStepKind::kEdit, .Row = 1, .Sets = {{1, V("d")}}}}},
      // Doubles beyond the numbers, typed into a new row and by an edit:
      // stored as set (not as a text that reads as 0), on both cursors.
      {.Name = "infinite doubles, typed",
       .Engines = {"SQLite", "AdoSQLite"},
       .Table = {.Columns = {{.Kind = TKind::kInt}, {.Kind = TKind::kDouble}}, .Key = {0}},
       .Rows = {{V("1"), V("1.5")}},
       .Query = {},
       .Steps = {{.Kind = TStepKind::kInsert, .Sets = {{0, V("2")}, {1, V("9e999")}}},
                 {.Kind = TStepKind::kEdit, .Sets = {{1, V("-9e999")}}}}},
      {.Name = "infinite doubles, typed, dataset",
       .Engines = {"SQLite", "AdoSQLite"},
       .Table = {.Columns = {{.Kind = TKind::kInt}, {.Kind = TKind::kDouble}}, .Key = {0}},
       .Rows = {{V("1"), V("1.5")}},
       .Dataset = true,
       .Query = {},
       .Steps = {{.Kind = TStepKind::kInsert, .Sets = {{0, V("2")}, {1, V("9e999")}}},
                 {.Kind = TStepKind::kEdit, .Sets = {{1, V("-9e999")}}}}},
      {.Name = "NaN, infinite doubles and minus zero, typed",
       .Engines = {"PostgreSQL", "AdoPostgreSQL"},
       .Table = {.Columns = {{.Kind = TKind::kInt}, {.Kind = TKind::kDouble}}, .Key = {0}},
       .Rows = {{V("1"), V("1.5")}},
       .Query = {},
       .Steps = {{.Kind = TStepKind::kInsert, .Sets = {{0, V("2")}, {1, V("Infinity")}}},
                 {.Kind = TStepKind::kEdit, .Sets = {{1, V("NaN")}}},
                 {.Kind = TStepKind::kInsert, .Sets = {{0, V("3")}, {1, V("-Infinity")}}},
                 {.Kind = TStepKind::kInsert, .Sets = {{0, V("4")}, {1, V("-0")}}}}},
      // A new row of a table without row numbers is read back by its key,
      // a float too: the default shows.
      {.Name = "a default beside a float key in a table without row numbers",
       .Engines = {"SQLite", "AdoSQLite"},
       .Table = {.Columns = {{.Kind = TKind::kSingle},
                             {.Kind = TKind::kVarchar, .Width = 4, .Default = "x"}},
                 .Key = {0},
                 .WithoutRowid = true},
       .Rows = {},
       .Query = {},
       .Steps = {{.Kind = TStepKind::kInsert, .Sets = {{0, V("65536")}}}}},
      // A row of only the server's values, inserted through a view.
      {.Name = "a row of defaults through a view",
       .Engines = {"MySQL", "AdoMariaDB"},
       .Table = {.Columns = {{.Kind = TKind::kInt}, {.Kind = TKind::kInt, .Default = "5"}},
                 .Key = {0},
                 .Fill = TKeyFill::kAutoIncrement,
                 .View = true},
       .Rows = {},
       .Dataset = true,
       .Query = {},
       .Steps = {{.Kind = TStepKind::kInsert, .Row = 2}}},
      // A view's column its table computes: read-only as the table's, out
      // of the WHERE that names the row (a view tells no key), so a second
      // edit of the row still finds it.
      {.Name = "two edits of a row through a view with a computed column",
       .Engines = {"MySQL", "PostgreSQL", "AdoMariaDB", "AdoPostgreSQL"},
       .Table = {.Columns = {{.Kind = TKind::kInt}, {.Kind = TKind::kInt, .ComputedFrom = 0}},
                 .View = true},
       .Rows = {{V("-1"), Null()}},
       .Query = {},
       .Steps = {{.Kind = TStepKind::kEdit, .Sets = {{0, V("42")}}},
                 {.Kind = TStepKind::kEdit, .Sets = {{0, V("-100")}}}}},
      {.Name = "two edits of a row through a view with a computed column, dataset",
       .Engines = {"MySQL", "PostgreSQL", "AdoMariaDB", "AdoPostgreSQL"},
       .Table = {.Columns = {{.Kind = TKind::kInt},
                             {.Kind = TKind::kInt, .ComputedFrom = 0},
                             {.Kind = TKind::kVarchar, .Width = 5}},
                 .View = true},
       .Rows = {{V("-1"), Null(), V("a")}, {V("7"), Null(), V("a")}},
       .Dataset = true,
       .Query = {},
       .Steps = {{.Kind = TStepKind::kEdit, .Sets = {{0, V("42")}}},
                 {.Kind = TStepKind::kEdit, .Sets = {{2, V("b")}}},
                 {.Kind = TStepKind::kInsert, .Sets = {{0, V("3")}}},
                 {.Kind = TStepKind::kEdit, .Row = 3, .Sets = {{0, V("4")}}}}},
      // A view's column its table numbers GENERATED ALWAYS: read-only as the
      // table's, never written back by an update of every column, and kept
      // in the WHERE that names the row.
      {.Name = "an edit in the update-all mode through a view with an identity key",
       .Engines = {"PostgreSQL", "AdoPostgreSQL"},
       .Table = {.Columns = {{.Kind = TKind::kInt}, {.Kind = TKind::kInt}},
                 .Key = {0},
                 .Fill = TKeyFill::kIdentityAlways,
                 .View = true},
       .Rows = {{Null(), V("1")}, {Null(), V("1")}},
       .Query = {},
       .Steps = {{.Kind = TStepKind::kEdit, .Row = 2, .Sets = {{1, V("3")}}}},
       .Modes = {.Update = TUpdateMode::kAll}},
      // A view's column its table numbers: unique, it stays in the WHERE
      // that names the row, and a row alike another in the other columns
      // is reached alone.
      {.Name = "an edit through a view of a row alike another but for its number",
       .Engines = {"MySQL", "AdoMariaDB"},
       .Table = {.Columns = {{.Kind = TKind::kInt}, {.Kind = TKind::kInt}},
                 .Key = {0},
                 .Fill = TKeyFill::kAutoIncrement,
                 .View = true},
       .Rows = {{Null(), V("1")}, {Null(), V("1")}},
       .Query = {},
       .Steps = {{.Kind = TStepKind::kEdit, .Row = 2, .Sets = {{1, V("2")}}},
                 {.Kind = TStepKind::kDelete}}},
      {.Name = "a row of defaults through a view of a numbered key alone",
       .Engines = {"MySQL", "AdoMariaDB"},
       .Table = {.Columns = {{.Kind = TKind::kInt}},
                 .Key = {0},
                 .Fill = TKeyFill::kAutoIncrement,
                 .View = true},
       .Rows = {},
       .Query = {},
       .Steps = {{.Kind = TStepKind::kInsert, .Row = 3}}},
      // An aliased query over a table whose name needs quotes: the layer
      // finds the table behind the alias, and posts to it.
      {.Name = "an aliased table whose name has a space",
       .Engines = kEveryPathButFirebird,
       .Table = {.Columns = {{.Kind = TKind::kInt}, {.Kind = TKind::kInt}},
                 .Key = {0},
                 .Naming = TNaming::kSpaces},
       .Rows = {{V("1"), V("2")}},
       .Dataset = true,
       .Query = {.Aliased = true},
       .Steps = {{.Kind = TStepKind::kEdit, .Sets = {{1, V("3")}}},
                 {.Kind = TStepKind::kInsert, .Sets = {{0, V("4")}}},
                 {.Kind = TStepKind::kDelete}}},
      {.Name = "an aliased table whose name has a Czech letter",
       .Engines = kEveryPathButFirebird,
       .Table = {.Columns = {{.Kind = TKind::kInt}, {.Kind = TKind::kInt}},
                 .Key = {0},
                 .Naming = TNaming::kCzech},
       .Rows = {{V("1"), V("2")}},
       .Query = {.Aliased = true},
       .Steps = {{.Kind = TStepKind::kEdit, .Sets = {{1, V("3")}}},
                 {.Kind = TStepKind::kInsert, .Sets = {{0, V("4")}}},
                 {.Kind = TStepKind::kDelete}}},
      // A join of a table in mixed case with another: no post.
      {.Name = "a join of a table named in mixed case",
       .Engines = kEveryPathButFirebird,
       .Table = {.Columns = {{.Kind = TKind::kInt}, {.Kind = TKind::kVarchar, .Width = 3}},
                 .Key = {0, 1},
                 .Naming = TNaming::kMixedCase},
       .Rows = {},
       .Query = {.Join = TJoin::kSecond},
       .Steps = {{.Kind = TStepKind::kInsert, .Row = 2, .Sets = {{1, V("a")}}}}},
      // A row whose key the path cannot locate by (a date over ADO to
      // PostgreSQL; a SQLite decimal with a fraction or a moment stored in
      // another form than the layer writes), once another program changed
      // or deleted it: its other values as read single out another row,
      // which no post may write.
      {.Name = "another program's change beside a date key",
       .Engines = {"AdoPostgreSQL", "AdoSQLite"},
       .Table = {.Columns = {{.Kind = TKind::kDate}, {.Kind = TKind::kInt}}, .Key = {0}},
       .Rows = {{V("2024-01-01"), V("1")}, {V("2024-01-02"), V("1")}},
       .Query = {},
       .Steps = {{.Kind = TStepKind::kEdit,
                  .Sets = {{1, V("2")}},
                  .Other = TOther::kChange,
                  .OtherSet = {1, V("5")}}}},
      {.Name = "another program's delete beside a date key, dataset",
       .Engines = {"AdoPostgreSQL"},
       .Table = {.Columns = {{.Kind = TKind::kDate},
                             {.Kind = TKind::kInt},
                             {.Kind = TKind::kVarchar, .Width = 5}},
                 .Key = {0}},
       .Rows = {{V("0044-03-15 BC"), V("1"), V("a")}, {V("2024-01-02"), V("1"), V("a")}},
       .Dataset = true,
       .Query = {},
       .Steps = {{.Kind = TStepKind::kEdit, .Sets = {{2, V("b")}}, .Other = TOther::kDelete},
                 {.Kind = TStepKind::kDelete, .Row = 2}}},
      {.Name = "another program's delete beside a decimal key",
       .Engines = {"AdoSQLite"},
       .Table = {.Columns = {{.Kind = TKind::kDecimal},
                             {.Kind = TKind::kInt},
                             {.Kind = TKind::kVarchar, .Width = 5}},
                 .Key = {0, 1}},
       .Rows = {{V("1.50"), V("1"), V("a")}, {V("2.50"), V("1"), V("a")}},
       .Query = {},
       .Steps = {{.Kind = TStepKind::kEdit, .Sets = {{2, V("b")}}, .Other = TOther::kDelete}}},
      {.Name = "another program's change beside a moment key stored with a T",
       .Engines = {"AdoSQLite"},
       .Table = {.Columns = {{.Kind = TKind::kTimestamp}, {.Kind = TKind::kInt}}, .Key = {0}},
       .Rows = {{V("2024-01-01T10:00:00"), V("1")}, {V("2024-01-02 10:00:00"), V("1")}},
       .Query = {},
       .Steps = {{.Kind = TStepKind::kEdit,
                  .Sets = {{1, V("2")}},
                  .Other = TOther::kChange,
                  .OtherSet = {1, V("5")}}}},
      // A held edit that sets an empty text over an empty text, in the
      // where-all mode, after another program changed another column of
      // the row: the WHERE names that column's old value, so the apply is
      // refused and the other program's value stays.
      {.Name = "a held edit of an empty text after another program's change, where-all",
       .Engines = kEveryPath,
       .Table = {.Columns = {{.Kind = TKind::kInt},
                             {.Kind = TKind::kInt, .NotNull = true, .Default = "42"},
                             {.Kind = TKind::kVarchar, .Width = 1, .NotNull = true}},
                 .Key = {0}},
       .Rows = {{V("1"), V("42"), V("")}, {V("5"), V("2147483647"), V("")}},
       .Dataset = true,
       .Query = {},
       .Steps = {{.Kind = TStepKind::kEdit,
                  .Row = 2,
                  .Sets = {{2, V("")}},
                  .Other = TOther::kChange,
                  .OtherSet = {1, V("-1")}},
                 {.Kind = TStepKind::kApplyUpdates}},
       .Modes = {.Where = TWhereMode::kAll, .Cached = true}},
      // A date no TDateTime holds (infinity) is not judged where it is
      // shown, so its row matches the place of a row alike but for that
      // date too: each place still stands for a row of its own, and the
      // edit of the last row is shown there.
      {.Name = "an edit of a row whose date is infinity, beside a row alike but for the date",
       .Engines = {"PostgreSQL", "AdoPostgreSQL"},
       .Table = {.Columns = {{.Kind = TKind::kDate}, {.Kind = TKind::kFractionTimestamp}}},
       .Rows = {{V("2005-03-15"), V("2024-01-15 10:20:30.123456")},
                {V("infinity"), V("2005-03-15 08:00:00.25")},
                {V("2024-01-01"), V("2005-03-15 08:00:00.25")}},
       .Query = {.OrderBy = 0},
       .Steps = {{.Kind = TStepKind::kEdit,
                  .Row = 3,
                  .Sets = {{1, V("1999-12-31 23:59:59.999")}}}}},
      // The client reads the largest double as a text past it: the row
      // that holds it is the one the layer shows it on (and no other), and
      // an edit of it changes that row.
      {.Name = "an edit of the largest double in a table without a key",
       .Engines = {"Firebird"},
       .Table = {.Columns = {{.Kind = TKind::kDouble}}},
       .Rows = {{V("-0.001")}, {V("0.1")}, {V("1.7976931348623157e308")}, {V("3")}},
       .Query = {.OrderBy = 0},
       .Steps = {{.Kind = TStepKind::kEdit, .Row = 4, .Sets = {{0, V("0.10000000000000002")}}}}},
      // A held edit of a row another program deleted, after a held edit
      // that gave another row its key: the key names that row when the
      // apply reaches the second edit.
      {.Name = "a held edit of a deleted row whose key a held key edit takes, dataset",
       .Engines = kEveryPath,
       .Table = {.Columns = {{.Kind = TKind::kInt}, {.Kind = TKind::kChar, .Width = 6}},
                 .Key = {0}},
       .Rows = {{V("3"), V("a")}, {V("4"), V("")}, {V("7"), Null()}},
       .Dataset = true,
       .Query = {.OrderBy = 0},
       .Steps = {{.Kind = TStepKind::kEdit, .Row = 1, .Sets = {{0, V("7")}}},
                 {.Kind = TStepKind::kEdit, .Row = 3, .Sets = {{1, V("")}}, .Other = TOther::kDelete},
                 {.Kind = TStepKind::kApplyUpdates}},
       .Modes = {.Cached = true}},
      // Where every column names the row, another program's change of a
      // column the edit leaves alone makes the edit refused.
      {.Name = "an edit in the where-all mode after another program changed another column",
       .Engines = kEveryPath,
       .Table = {.Columns = {{.Kind = TKind::kInt}, {.Kind = TKind::kInt}, {.Kind = TKind::kInt}},
                 .Key = {0}},
       .Rows = {{V("1"), V("10"), V("20")}, {V("2"), V("30"), V("40")}},
       .Query = {.OrderBy = 0},
       .Steps = {{.Kind = TStepKind::kEdit,
                  .Sets = {{2, V("21")}},
                  .Other = TOther::kChange,
                  .OtherSet = {1, V("11")}}},
       .Modes = {.Where = TWhereMode::kAll}},
      // Two held edits of two rows applied in the caller's isolation level:
      // both are written.
      {.Name = "two held edits of two rows applied at read committed, dataset",
       .Engines = kEveryPath,
       .Table = {.Columns = {{.Kind = TKind::kInt}, {.Kind = TKind::kInt}}, .Key = {0}},
       .Rows = {{V("1"), V("10")}, {V("2"), V("20")}, {V("3"), V("30")}},
       .Dataset = true,
       .Query = {.OrderBy = 0},
       .Steps = {{.Kind = TStepKind::kEdit, .Row = 1, .Sets = {{1, V("11")}}},
                 {.Kind = TStepKind::kEdit, .Row = 2, .Sets = {{1, V("21")}}},
                 {.Kind = TStepKind::kEdit, .Row = 3, .Sets = {{1, V("31")}}},
                 {.Kind = TStepKind::kApplyUpdates}},
       .Modes = {.Level = TLevel::kReadCommitted, .Cached = true}},
      // An apply refused at its second row where no transaction holds the
      // writes: the first row is written, and the layer shows its computed
      // column as the server stored it.
      {.Name = "a computed column of a row written before an apply was refused, dataset",
       .Engines = kEveryPath,
       .Table = {.Columns = {{.Kind = TKind::kInt},
                             {.Kind = TKind::kInt},
                             {.Kind = TKind::kInt, .ComputedFrom = 1}},
                 .Key = {0}},
       .Rows = {{V("6"), V("9"), Null()}, {V("1"), V("42"), Null()}},
       .Dataset = true,
       .Query = {.OrderBy = 0},
       .Steps = {{.Kind = TStepKind::kEdit, .Row = 2, .Sets = {{1, V("2147483647")}}},
                 {.Kind = TStepKind::kInsert, .Sets = {{0, V("1")}}},
                 {.Kind = TStepKind::kApplyUpdates}},
       .Modes = {.Cached = true}},
      // A self-join shows the joined row's key beside the row: a key of
      // bytes or of text longer than two hundred, read whole.
      {.Name = "a self-join on a key of bytes longer than two hundred",
       .Engines = kEveryPath,
       .Table = {.Columns = {{.Kind = TKind::kBinary, .NotNull = true}, {.Kind = TKind::kInt}}},
       .Rows = {{V(std::string(300, 'b')), V("1")}},
       .Dataset = true,
       .Session = {.Utf8 = true},
       .Query = {.Join = TJoin::kSelf},
       .Steps = {{.Kind = TStepKind::kEdit, .Sets = {{1, V("2")}}}}},
      {.Name = "a self-join on a key of text longer than two hundred letters",
       .Engines = kEveryPath,
       .Table = {.Columns = {{.Kind = TKind::kVarchar, .Width = 250, .NotNull = true},
                             {.Kind = TKind::kInt}}},
       .Rows = {{V(std::string(240, '\x9e')), V("1")}},  // cp1250 letters
       .Query = {.Join = TJoin::kSelf}},
  };
  return cases;
}

class GeneratorCasesTest : public JudgedTest {};

INSTANTIATE_TEST_SUITE_P(Engines, GeneratorCasesTest, testing::ValuesIn(EngineProfiles()),
                         [](const testing::TestParamInfo<TEngineProfile>& info) {
                           return info.param.Name;
                         });

TEST_P(GeneratorCasesTest, FoundScriptsKeepTheModel) {
  const TEngineProfile& engine = GetParam();
  TGenRunner runner(engine, *Judge, PathTag(engine.Name) + "c");
  for (const TScenario& scenario : FoundCases()) {
    if (std::find(scenario.Engines.begin(), scenario.Engines.end(), engine.Name) ==
        scenario.Engines.end())
      continue;
    const TVerdict verdict = runner.Run(scenario);
    EXPECT_FALSE(verdict.Failed) << scenario.Name << ": " << verdict.Class << "\n"
                                 << verdict.Detail;
  }
  runner.CleanUp();
}

}  // namespace
}  // namespace generator
