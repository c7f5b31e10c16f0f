#pragma once
// An engine as the conformance cases see it: how to reach its test server,
// the column types to create a table with, and, in one place per engine,
// where its behaviour knowingly differs from the others.

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "db/dbc/dbc_interfaces.h"
#include "tests/db/conformance/generator_shapes.h"

class TDbConnection;

struct TEngineProfile {
  std::string Name;
  // Whether the environment names a server of this engine.
  std::function<bool()> Available;
  // A new connection to the suite's database (made on first use).
  std::function<Ref<IDbConnection>()> Connect;
  // A new connection with the test account and another password.
  std::function<Ref<IDbConnection>(const std::string& password)> ConnectWithPassword;

  // Points a connection component at the suite's database (empty: the
  // dataset cases are not run for the engine).
  std::function<void(TDbConnection&)> SetUpComponent;

  // The profile on a database of its own, named by `name` and made on first
  // use, for cases that run beside the suite's other cases (CTest runs them
  // without the suite's lock), where the engine's server cannot keep one
  // connection's DDL from another's in one database even under other names
  // (empty: such cases share the suite's database, in tables of their own).
  std::function<TEngineProfile(const std::string& name)> Apart;

  // Column types of the case tables.
  std::string AutoKeyColumn;  // an integer key the server numbers itself
  std::string BooleanColumn;  // the column the layer reads as stBoolean
  std::string DoubleColumn;
  std::string TimestampColumn;
  std::string BinaryColumn;  // a binary value of any length
  // Column types of the row pairs (empty: the engine has no such type).
  std::string SingleColumn;      // a single-precision float
  std::string FractionTimeColumn;  // a time of day with fractions of a second
  std::string FractionTimestampColumn;  // a moment with fractions of a second
  std::string OffsetTimestampColumn;  // a moment with its offset from UTC
  std::string MoneyColumn;  // an amount of money
  std::string WideDecimalColumn = "DECIMAL(30,15)";  // more digits than a double holds
  std::string TextColumn = "TEXT";  // a text of any length

  // Statements the engine spells its own way (empty: the spelling the
  // others share, "DROP TABLE IF EXISTS <table>" and "INSERT INTO <table>
  // VALUES (<row>), (<row>)...").
  std::function<std::string(const std::string& table)> DropTableIfExists;
  // One statement inserting the rows (each the text of its values).
  std::function<std::string(const std::string& table, const std::vector<std::string>& rows)>
      InsertRows;

  // The known differences.
  // The error code of a server error is the server's number (else -1).
  bool ServerErrorNumbers = false;
  // The server's numbers are negative (SQL codes).
  bool ErrorNumbersNegative = false;
  // A text value may hold a zero byte.
  bool TextHoldsZeroByte = true;
  // Binary parameters reach the server byte for byte, whatever the
  // connection's character set.
  bool BinaryExact = true;
  // A failed statement spoils the running transaction until it is rolled
  // back.
  bool FailureAbortsTransaction = false;
  // Moving the native result's cursor beyond the row after the last answers
  // true (the cursor stays where it was).
  bool MoveBeyondTheEndAnswersTrue = false;
  // A text that returns no rows, given as a query, is refused before it
  // runs (else it runs, is committed as any other, and is refused then).
  bool CommandRefusedBeforeItRuns = false;
  // A decimal of more digits than a double holds is stored digit for digit.
  bool WideDecimalsExact = true;
  // The type a DECIMAL column is read as.
  TDbSQLType DecimalType = stDouble;
  // The catalog stores unquoted names in upper case (else as written).
  bool CatalogNamesInUpperCase = false;
  // The message of a query refused for a text that returns no rows.
  std::string NoResultSetMessage = "Can not open a Resultset";
  // Row pairs (two rows differing only in one column) whose edits the
  // engine refuses rather than reaching the one row: by the pair's name.
  std::vector<std::string> RefusedPairs;
  // Row pairs whose values the engine cannot store at all: by the pair's
  // name (not run).
  std::vector<std::string> UnstorablePairs;
  // Cases that cannot apply to the engine, by name, each with the reason.
  std::vector<std::pair<std::string, std::string>> SkippedCases;

  // What the generator of random scripts draws for the engine.
  TGeneratorShapes Generator;
};

inline void PrintTo(const TEngineProfile& profile, std::ostream* os) { *os << profile.Name; }

// Every engine of the layer, in a fixed order: one line each. An engine's
// profile is the function <Engine>Profile() of its file <engine>_profile.cpp;
// the suite links every driver (db_drivers), so a new engine is its profile
// file and its line here.
#define MX_CONFORMANCE_ENGINES(X) \
  X(MySQL)                        \
  X(PostgreSQL)                   \
  X(SQLite)                       \
  X(AdoMariaDB)                   \
  X(AdoPostgreSQL)                \
  X(AdoSQLite)                    \
  X(Firebird)

#define MX_DECLARE_ENGINE_PROFILE(Engine) TEngineProfile Engine##Profile();
MX_CONFORMANCE_ENGINES(MX_DECLARE_ENGINE_PROFILE)
#undef MX_DECLARE_ENGINE_PROFILE

// The profiles of MX_CONFORMANCE_ENGINES, in its order.
const std::vector<TEngineProfile>& EngineProfiles();

// The profiles, each on tables of its own for <purpose> (and on a database
// of its own where the engine needs that, TEngineProfile::Apart): the
// random generators run beside the suite's other cases, which CTest starts
// without the suite's lock.
std::vector<TEngineProfile> ProfilesApart(const std::string& purpose);

// The path's first code page whose texts are UTF-8 (utf8) or cp1250 (null:
// it has none).
const generator::TCodePage* CodePageOf(const TEngineProfile& engine, bool utf8);
// Sets the connection component's "codepage" to the page's name, or leaves
// the property out for none.
void SetCodePage(TDbConnection& connection, const generator::TCodePage& page);
// "codepage=<name>" of the page, or "no codepage", for traces.
std::string CodePageText(const generator::TCodePage& page);

// The random generators' seed: MX_GEN_SEED when set, else a fresh one.
uint64_t GeneratorSeed();

// The whole number above 0 that the environment variable <name> holds,
// else <fallback>.
int EnvCount(const char* name, int fallback);

// Whether a random generator shrinks the failing case it reports: unless
// MX_GEN_SHRINK=0 (scripts/mutants needs only whether a case fails).
bool GeneratorShrinks();
