#pragma once
// A scenario of the generator: a table with its rows, a query over it, the
// path the layer takes (the cached result set or the dataset) and a script
// of edits. A scenario is plain data: the generator draws it from a seed,
// runs it, shrinks it when it fails, and prints it as a C++ initializer
// that a table of found cases runs again (generator_found_cases_test.cpp).

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/db/conformance/generator_shapes.h"

namespace generator {

// Whether the kind holds texts.
inline bool IsText(TKind kind) {
  return kind == TKind::kVarchar || kind == TKind::kChar || kind == TKind::kLongText;
}

// A value as the user types it: a text (cp1250, or UTF-8 where Utf8 says
// so: a text with letters beyond the code page, drawn for a UTF-8
// session), the digits of a number, "YYYY-MM-DD" or "YYYY-MM-DD
// HH:MM:SS[.ffffff][+HH]", the bytes of a binary value, or the text of a
// value of another kind; or NULL.
struct TGenValue {
  bool Null = true;
  std::string Text{};
  bool Utf8 = false;
  bool operator==(const TGenValue&) const = default;
};

inline TGenValue Null() { return {}; }
template <size_t N>
TGenValue V(const char (&text)[N]) {
  return {false, std::string(text, N - 1)};
}
inline TGenValue V(std::string text) { return {false, std::move(text)}; }
// A text in UTF-8.
inline TGenValue U(std::string text) { return {false, std::move(text), true}; }

// How the table and its columns are named: c0, c1, ... in order (kPlain),
// or names the engine's SQL must quote: in mixed case, with a space,
// reserved words ("order", "select", "key", ...), with Czech letters.
enum class TNaming : uint8_t { kPlain, kMixedCase, kSpaces, kReserved, kCzech };

// A column of the table (named as TGenTable::Naming says).
struct TGenColumn {
  TKind Kind = TKind::kInt;
  int Width = 0;  // characters of a VARCHAR or CHAR
  bool NotNull = false;
  // The column's DEFAULT: a constant (a value's text), "now" for
  // CURRENT_TIMESTAMP, "" for none.
  std::string Default{};
  // Computed as column ComputedFrom (an integer) minus 1, else -1.
  int ComputedFrom = -1;
  TCollation Collation = TCollation::kDefault;
};

struct TGenTable {
  std::vector<TGenColumn> Columns{};
  std::vector<int> Key{};           // the primary key's columns (none: no key)
  TKeyFill Fill = TKeyFill::kNone;  // how the server fills the first key column
  bool MyISAM = false;
  // An AFTER INSERT trigger writes a row to a second table whose key the
  // server numbers.
  bool LogTrigger = false;
  // A keyless table's nullable column with a UNIQUE index (-1: none).
  int Unique = -1;
  // SQLite: a table without the row's number (its key is its storage).
  bool WithoutRowid = false;
  TNaming Naming = TNaming::kPlain;
  // The layer reads and edits the table through a simple view of all its
  // columns; the table itself is judged.
  bool View = false;
  // The table lives in a schema of its own (MariaDB: a database), beside
  // a table of the same name in the default one, which stays empty.
  bool Qualified = false;
};

enum class TWhere : uint8_t {
  kAll,       // no WHERE
  kSubquery,  // the first column IN (a subquery of the table)
  kNotNull,   // a nullable column IS NOT NULL
};

enum class TJoin : uint8_t {
  kNone,
  kSelf,    // the table joined with itself (any post is refused)
  kSecond,  // the table joined with a second table (any post is refused)
};

struct TGenQuery {
  std::vector<int> Columns{};  // the select list, by column; empty: "*"
  bool Aliased = false;        // the table under an alias that qualifies the columns
  bool Expression = false;     // an expression column after the others
  TWhere Where = TWhere::kAll;
  int OrderBy = -1;  // the column sorted by (descending when Descending)
  bool Descending = false;
  int Limit = 0;      // the rows read at most (0: all)
  bool With = false;  // a WITH query names another relation first
  TJoin Join = TJoin::kNone;
};

enum class TStepKind : uint8_t {
  kEdit,     // set columns of a row and post
  kInsert,   // a new row with the columns set, posted
  kDelete,   // delete a row
  kCancel,   // set columns of a row and cancel
  kRefresh,  // read the query again
  // The modes (TGenModes): a transaction the connection starts, by
  // StartTransaction or by switching auto-commit off, ended by Commit or
  // Rollback (auto-commit is switched on again after the latter kind);
  // with cached updates, the posts held since the last of these two
  // written or dropped.
  kStartTransaction,
  kAutoCommitOff,
  kCommit,
  kRollback,
  kApplyUpdates,
  kCancelUpdates,
};

// Another program's change of the row a step aims at, made once the layer
// read it and before the layer posts.
enum class TOther : uint8_t { kNone, kChange, kDelete };

struct TGenStep {
  TStepKind Kind = TStepKind::kEdit;
  int Row = 1;  // the layer's row (from 1) an edit, delete or cancel aims at
  std::vector<std::pair<int, TGenValue>> Sets{};  // columns set, with their values
  TOther Other = TOther::kNone;
  std::pair<int, TGenValue> OtherSet{};  // the column the other program sets
};

// How the layer's session is set up.
struct TGenSession {
  bool StrictMode = false;  // sql_mode STRICT_ALL_TABLES
  bool Prague = false;      // TimeZone Europe/Prague
  // The connection's character set is UTF-8: the texts the program hands
  // the layer and reads from it are UTF-8 then.
  bool Utf8 = false;
  // The connection's "codepage" (one of the path's code pages, whose texts
  // Utf8 names); none: the profile's own, or the path's first of UTF-8
  // texts where Utf8 says so.
  std::optional<std::string> CodePage = std::nullopt;
};

// The UPDATE a post sends: the columns changed, or every writable one.
enum class TUpdateMode : uint8_t { kChanged, kAll };
// The WHERE that names the row: the key (all columns without one), or
// every column that can locate it.
enum class TWhereMode : uint8_t { kKeyOnly, kAll };
// The connection's isolation level: none chosen (tiNone) or
// tiReadCommitted.
enum class TLevel : uint8_t { kNone, kReadCommitted };

// The layer's modes a scenario runs in.
struct TGenModes {
  TUpdateMode Update = TUpdateMode::kChanged;
  TWhereMode Where = TWhereMode::kKeyOnly;
  TLevel Level = TLevel::kNone;
  // Posts are held until kApplyUpdates or kCancelUpdates.
  bool Cached = false;
  bool operator==(const TGenModes&) const = default;
};

struct TScenario {
  std::string Name{};
  // The engine paths the scenario runs on (profile names).
  std::vector<std::string> Engines{};
  TGenTable Table{};
  // The rows another program inserts first, every column's value in
  // order (NULL for a column the server fills or computes). A row the
  // engine refuses (a key twice under its comparison) is left out.
  std::vector<std::vector<TGenValue>> Rows{};
  bool Dataset = false;  // the dataset, else the cached result set
  TGenSession Session{};
  TGenQuery Query{};
  std::vector<TGenStep> Steps{};
  TGenModes Modes{};
};

// The names of the enumerators (as in C++ source).
const char* KeyFillName(TKeyFill fill);
const char* KindName(TKind kind);
const char* CollationName(TCollation collation);
const char* NamingName(TNaming naming);

// The scenario as a C++ initializer of TScenario (UTF-8 source text).
std::string ScenarioAsCase(const TScenario& scenario);

}  // namespace generator
