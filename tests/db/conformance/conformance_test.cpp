// The engine-neutral conformance of the drivers: the same cases run against
// every engine whose test server the environment names, through the public
// interfaces only. Where an engine knowingly differs, its profile says so
// (engine_profile.h) and the case checks that engine's behaviour.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "db/components/connection.h"
#include "db/components/query.h"
#include "db/dbc/abstract_cached_result_set.h"
#include "db/dbc/exact_parameters.h"
#include "db/dbc/sql_exception.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/string_list.h"
#include "tests/db/conformance/conformance_fixture.h"
#include "tests/db/conformance/engine_profile.h"

const std::vector<TEngineProfile>& EngineProfiles() {
#define MX_ENGINE_PROFILE(Engine) Engine##Profile(),
  static const std::vector<TEngineProfile> profiles = {MX_CONFORMANCE_ENGINES(MX_ENGINE_PROFILE)};
#undef MX_ENGINE_PROFILE
  return profiles;
}

std::vector<TEngineProfile> ProfilesApart(const std::string& purpose) {
  std::vector<TEngineProfile> profiles;
  for (const TEngineProfile& engine : EngineProfiles())
    profiles.push_back(engine.Apart ? engine.Apart(purpose) : engine);
  return profiles;
}

const generator::TCodePage* CodePageOf(const TEngineProfile& engine, bool utf8) {
  for (const generator::TCodePage& page : engine.Generator.CodePages)
    if (page.Utf8 == utf8) return &page;
  return nullptr;
}

void SetCodePage(TDbConnection& connection, const generator::TCodePage& page) {
  TStringList properties;
  properties.Assign(connection.Properties());
  properties.SetValues("codepage", page.Name);
  connection.SetProperties(&properties);
}

std::string CodePageText(const generator::TCodePage& page) {
  return page.Name.empty() ? "no codepage" : "codepage=" + page.Name;
}

uint64_t GeneratorSeed() {
  if (const char* text = std::getenv("MX_GEN_SEED")) return std::strtoull(text, nullptr, 10);
  std::random_device device;
  return (static_cast<uint64_t>(device()) << 32) ^ device();
}

int EnvCount(const char* name, int fallback) {
  const char* text = std::getenv(name);
  const int count = text ? std::atoi(text) : 0;
  return count > 0 ? count : fallback;
}

bool GeneratorShrinks() {
  const char* text = std::getenv("MX_GEN_SHRINK");
  return !text || std::string(text) != "0";
}

namespace {

INSTANTIATE_TEST_SUITE_P(Engines, ConformanceTest, testing::ValuesIn(EngineProfiles()),
                         [](const testing::TestParamInfo<TEngineProfile>& info) {
                           return info.param.Name;
                         });

// Every kind of value goes in through its setter and comes back through its
// getter, on the native and on the cached result; a row of nulls reads as
// nulls everywhere.
TEST_P(ConformanceTest, TypedValuesAndNulls) {
  Exec({DropTable("cf_types"),
        "CREATE TABLE cf_types (id INT PRIMARY KEY, i INT, bi BIGINT, si SMALLINT, d {double}, "
        "nm DECIMAL(10,2), v VARCHAR(60), c CHAR(5), tx {text}, bl {binary}, dt DATE, tm TIME, "
        "ts {timestamp}, b {bool})"});
  const TDateTime moment = EncodeDate(2005, 3, 15) + EncodeTime(12, 30, 45, 0);
  const std::string binary = "bin\x01\x7f";
  Ref<IDbPreparedStatement> insert = Connection->PrepareStatement(
      "INSERT INTO cf_types VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  insert->SetInt(1, 1);
  insert->SetInt(2, -2147483647);
  insert->SetLong(3, 9000000000000000123LL);
  insert->SetShort(4, -32768);
  insert->SetDouble(5, 0.1);
  insert->SetDouble(6, 12.5);
  insert->SetString(7, kCzech);
  insert->SetString(8, "ab");
  insert->SetString(9, std::string(5000, 't'));
  insert->SetBytes(10, TByteDynArray(binary.begin(), binary.end()));
  insert->SetDate(11, EncodeDate(2005, 3, 15));
  insert->SetTime(12, EncodeTime(23, 59, 58, 0));
  insert->SetTimestamp(13, moment);
  insert->SetBoolean(14, true);
  EXPECT_EQ(insert->ExecuteUpdatePrepared(), 1);
  insert->SetInt(1, 2);
  for (int i = 2; i <= 14; ++i) insert->SetNull(i, stString);
  EXPECT_EQ(insert->ExecuteUpdatePrepared(), 1);

  const TDbSQLType types[] = {stInteger, stInteger, stLong,      stShort,       stDouble,
                              stDouble,  stString,  stString,    stAsciiStream, stBinaryStream,
                              stDate,    stTime,    stTimestamp, stBoolean};
  for (bool updatable : {false, true}) {
    SCOPED_TRACE(updatable ? "cached" : "native");
    Ref<IDbResultSet> rs = Open("SELECT * FROM cf_types ORDER BY id", updatable);
    Ref<IDbResultSetMetadata> md = rs->GetMetadata();
    ASSERT_EQ(md->GetColumnCount(), 14);
    for (int i = 1; i <= 14; ++i)
      EXPECT_EQ(md->GetColumnType(i), i == 6 ? GetParam().DecimalType : types[i - 1]) << i;
    ASSERT_TRUE(rs->Next());
    EXPECT_EQ(rs->GetInt(2), -2147483647);
    EXPECT_EQ(rs->GetLong(3), 9000000000000000123LL);
    EXPECT_EQ(rs->GetShort(4), -32768);
    EXPECT_DOUBLE_EQ(rs->GetDouble(5), 0.1);
    EXPECT_DOUBLE_EQ(rs->GetDouble(6), 12.5);
    EXPECT_EQ(rs->GetString(7), kCzech);
    EXPECT_EQ(rs->GetString(8), "ab");
    EXPECT_EQ(rs->GetString(9), std::string(5000, 't'));
    EXPECT_EQ(BytesToString(rs->GetBytes(10)), binary);
    EXPECT_EQ(rs->GetBlob(10)->GetString(), binary);
    EXPECT_EQ(rs->GetDate(11), EncodeDate(2005, 3, 15));
    EXPECT_NEAR(rs->GetTime(12), EncodeTime(23, 59, 58, 0), 1e-9);
    EXPECT_NEAR(rs->GetTimestamp(13), moment, 1e-9);
    EXPECT_TRUE(rs->GetBoolean(14));
    for (int i = 2; i <= 14; ++i) {
      EXPECT_FALSE(rs->IsNull(i)) << i;
      rs->GetString(i);
      EXPECT_FALSE(rs->WasNull()) << i;
    }
    ASSERT_TRUE(rs->Next());
    for (int i = 2; i <= 14; ++i) {
      EXPECT_TRUE(rs->IsNull(i)) << i;
      EXPECT_EQ(rs->GetString(i), "") << i;
      EXPECT_TRUE(rs->WasNull()) << i;
    }
    EXPECT_EQ(rs->GetInt(2), 0);
    EXPECT_EQ(rs->GetDate(11), 0);
    EXPECT_FALSE(rs->GetBoolean(14));
    EXPECT_TRUE(rs->GetBlob(10)->IsEmpty());
    EXPECT_FALSE(rs->Next());
  }
}

// Texts with quotes, backslashes and Czech letters arrive as they are: a
// second connection reads them, and a parameter finds exactly their row.
TEST_P(ConformanceTest, TextsArriveAsTheyAre) {
  Exec({DropTable("cf_texts"), "CREATE TABLE cf_texts (id INT, v VARCHAR(60))"});
  std::vector<std::string> values = {"it's",  "a\\b",     "\\'",     "'; DELETE FROM cf_texts; --",
                                     "\"q\"", "%_",       "\\\\x41", kCzech,
                                     "",      "tab\there"};
  if (GetParam().TextHoldsZeroByte) values.push_back(std::string("zero\0byte", 9));
  Ref<IDbPreparedStatement> insert =
      Connection->PrepareStatement("INSERT INTO cf_texts VALUES (?, ?)");
  for (size_t i = 0; i < values.size(); ++i) {
    insert->SetInt(1, static_cast<int32_t>(i));
    insert->SetString(2, values[i]);
    ASSERT_EQ(insert->ExecuteUpdatePrepared(), 1) << values[i];
  }
  Ref<IDbPreparedStatement> find =
      Connection->PrepareStatement("SELECT id FROM cf_texts WHERE v = ?");
  for (size_t i = 0; i < values.size(); ++i) {
    SCOPED_TRACE(values[i]);
    EXPECT_EQ(Seen("SELECT v FROM cf_texts WHERE id = " + std::to_string(i)), values[i]);
    find->SetString(1, values[i]);
    Ref<IDbResultSet> rs = find->ExecuteQueryPrepared();
    ASSERT_TRUE(rs->Next());
    EXPECT_EQ(rs->GetInt(1), static_cast<int32_t>(i));
    EXPECT_FALSE(rs->Next());
  }
  EXPECT_EQ(Seen("SELECT COUNT(*) FROM cf_texts"), std::to_string(values.size()));
}

// Binary values of every byte, and a large one, come back byte for byte.
TEST_P(ConformanceTest, BinaryValuesComeBackByteForByte) {
  Exec({DropTable("cf_bin"), "CREATE TABLE cf_bin (id INT PRIMARY KEY, b {binary})"});
  std::string every;
  for (int i = 0; i < 256; ++i)
    if (GetParam().BinaryExact || (i >= 32 && i < 127)) every += static_cast<char>(i);
  std::string large;
  for (int i = 0; i < 1 << 20; ++i) large += static_cast<char>(32 + i % 95);
  Ref<IDbPreparedStatement> insert =
      Connection->PrepareStatement("INSERT INTO cf_bin VALUES (?, ?)");
  insert->SetInt(1, 1);
  insert->SetBytes(2, TByteDynArray(every.begin(), every.end()));
  insert->ExecuteUpdatePrepared();
  TStringStream stream(large);
  insert->SetInt(1, 2);
  insert->SetBinaryStream(2, &stream);
  insert->ExecuteUpdatePrepared();
  for (bool updatable : {false, true}) {
    Ref<IDbResultSet> rs = Open("SELECT b FROM cf_bin ORDER BY id", updatable);
    ASSERT_TRUE(rs->Next());
    EXPECT_EQ(BytesToString(rs->GetBytes(1)), every);
    ASSERT_TRUE(rs->Next());
    EXPECT_EQ(rs->GetBlob(1)->GetString(), large);
  }
}

// A parameter given its exact text beside the value reaches the server
// digit for digit, beyond what a float holds; a wide decimal reads and
// writes back so.
TEST_P(ConformanceTest, ExactParameterTexts) {
  if (!GetParam().WideDecimalsExact) GTEST_SKIP() << "wide decimals are not stored exactly";
  Exec({DropTable("cf_exact"),
        "CREATE TABLE cf_exact (id INT PRIMARY KEY, d DECIMAL(38,12), ts {timestamp})"});
  const std::string digits = "-12345678901234567890.123456789012";
  Ref<IDbPreparedStatement> insert =
      Connection->PrepareStatement("INSERT INTO cf_exact VALUES (1, ?, ?)");
  Ref<IDbExactParameters> exact = RefCast<IDbExactParameters>(insert);
  ASSERT_TRUE(exact);
  insert->SetBigDecimal(1, -12345678901234567890.0L);
  exact->SetExactText(1, digits);
  insert->SetTimestamp(2, EncodeDate(2005, 3, 15));
  exact->SetExactText(2, "2005-03-15 12:30:45");
  EXPECT_EQ(insert->ExecuteUpdatePrepared(), 1);
  EXPECT_EQ(Seen("SELECT d FROM cf_exact"), digits);
  EXPECT_EQ(Seen("SELECT COUNT(*) FROM cf_exact WHERE ts = '2005-03-15 12:30:45'"), "1");
  // Read back digit for digit, and written back so from the cache.
  for (bool updatable : {false, true}) {
    SCOPED_TRACE(updatable ? "cached" : "native");
    Ref<IDbResultSet> rs = Open("SELECT id, d FROM cf_exact", updatable);
    ASSERT_TRUE(rs->Next());
    EXPECT_EQ(rs->GetString(2), digits);
  }
  Ref<IDbResultSet> rs = Open("SELECT id, d FROM cf_exact", true);
  ASSERT_TRUE(rs->Next());
  rs->UpdateString(2, "98765432109876543210.000000000001");
  rs->UpdateRow();
  EXPECT_EQ(Seen("SELECT d FROM cf_exact"), "98765432109876543210.000000000001");
}

TEST_P(ConformanceTest, AffectedRows) {
  Exec({DropTable("cf_rows"), "CREATE TABLE cf_rows (n INT PRIMARY KEY, s VARCHAR(10))"});
  EXPECT_EQ(Statement->ExecuteUpdate(InsertRows("cf_rows", {"1, 'a'", "2, 'b'", "3, 'c'"})), 3);
  // Matched rows count, also those left as they were.
  EXPECT_EQ(Statement->ExecuteUpdate("UPDATE cf_rows SET s = 'a' WHERE n <= 2"), 2);
  EXPECT_EQ(Statement->GetUpdateCount(), 2);
  EXPECT_EQ(Statement->ExecuteUpdate("DELETE FROM cf_rows WHERE n = 99"), 0);
  Ref<IDbPreparedStatement> remove =
      Connection->PrepareStatement("DELETE FROM cf_rows WHERE n >= ?");
  remove->SetInt(1, 2);
  EXPECT_EQ(remove->ExecuteUpdatePrepared(), 2);
  EXPECT_FALSE(Statement->Execute("DELETE FROM cf_rows"));
  EXPECT_EQ(Statement->GetUpdateCount(), 1);
  try {
    Statement->ExecuteQuery("DELETE FROM cf_rows");
    FAIL() << "a command opened a result set";
  } catch (const EDbSQLException& e) {
    EXPECT_EQ(e.Message(), GetParam().NoResultSetMessage);
  }
}

TEST_P(ConformanceTest, Scrolling) {
  Exec({DropTable("cf_scroll"), "CREATE TABLE cf_scroll (n INT PRIMARY KEY)",
        InsertRows("cf_scroll", {"1", "2", "3", "4", "5"})});
  struct Move {
    int32_t Row;
    bool Answer;
    int32_t RowAfter;
  };
  const Move moves[] = {{3, true, 3},  {-1, true, 5}, {-6, false, 0}, {2, true, 2},
                        {7, false, 2}, {6, false, 6}, {0, false, 0},  {-5, true, 1}};
  for (bool updatable : {false, true}) {
    SCOPED_TRACE(updatable ? "cached" : "native");
    Ref<IDbResultSet> rs = Open("SELECT n FROM cf_scroll ORDER BY n", updatable);
    for (const Move& move : moves) {
      const bool beyond = !updatable && move.Row > 6 && GetParam().MoveBeyondTheEndAnswersTrue;
      EXPECT_EQ(rs->MoveAbsolute(move.Row), move.Answer || beyond) << move.Row;
      EXPECT_EQ(rs->GetRow(), move.RowAfter) << move.Row;
      if (move.Answer) {
        EXPECT_EQ(rs->GetInt(1), move.RowAfter);
      }
    }
    EXPECT_TRUE(rs->Last());
    EXPECT_TRUE(rs->IsLast());
    EXPECT_TRUE(rs->Previous());
    EXPECT_EQ(rs->GetInt(1), 4);
    EXPECT_TRUE(rs->First());
    EXPECT_TRUE(rs->IsFirst());
    rs->AfterLast();
    EXPECT_TRUE(rs->IsAfterLast());
    EXPECT_FALSE(rs->Next());
    rs->BeforeFirst();
    EXPECT_TRUE(rs->IsBeforeFirst());
    EXPECT_TRUE(rs->Next());
    EXPECT_EQ(rs->GetInt(1), 1);
  }
}

// Inserted, changed and deleted rows of a cached result reach the server; the
// key the server numbers and the column defaults come back into the row.
TEST_P(ConformanceTest, CachedWriteBack) {
  Exec({DropTable("cf_wb"),
        "CREATE TABLE cf_wb (id {key}, name VARCHAR(20), qty INT DEFAULT 7, note {text})",
        "INSERT INTO cf_wb (name, note) VALUES ('first', 'it''s')"});
  Ref<IDbResultSet> rs = Open("SELECT id, name, qty, note FROM cf_wb", true);
  ASSERT_TRUE(Supports<IDbCachedResultSet>(rs));
  ASSERT_TRUE(rs->Next());

  rs->MoveToInsertRow();
  rs->UpdateString(2, kCzech.substr(0, 20));
  rs->InsertRow();
  EXPECT_EQ(rs->GetInt(1), 2);
  EXPECT_EQ(rs->GetInt(3), 7);
  EXPECT_EQ(Seen("SELECT name FROM cf_wb WHERE id = 2"), kCzech.substr(0, 20));
  EXPECT_EQ(Seen("SELECT qty FROM cf_wb WHERE id = 2"), "7");

  // A null chosen for a new row stays null.
  rs->MoveToInsertRow();
  rs->UpdateString(2, "third");
  rs->UpdateNull(3);
  rs->InsertRow();
  EXPECT_EQ(Seen("SELECT qty FROM cf_wb WHERE name = 'third'"), "<null>");

  ASSERT_TRUE(rs->First());
  rs->UpdateString(2, "ren'amed\\");
  rs->UpdateInt(3, 11);
  rs->UpdateRow();
  EXPECT_EQ(Seen("SELECT name FROM cf_wb WHERE id = 1"), "ren'amed\\");
  EXPECT_EQ(Seen("SELECT qty FROM cf_wb WHERE id = 1"), "11");

  rs->DeleteRow();
  EXPECT_EQ(Seen("SELECT COUNT(*) FROM cf_wb"), "2");
  EXPECT_EQ(Seen("SELECT COUNT(*) FROM cf_wb WHERE id = 1"), "0");

  // The catalog knows the key and the default.
  Ref<IDbResultSet> keys =
      Connection->GetMetadata()->GetPrimaryKeys("", "", StoredName("cf_wb"));
  ASSERT_TRUE(keys->Next());
  EXPECT_EQ(keys->GetStringByName("COLUMN_NAME"), StoredName("id"));
  EXPECT_FALSE(keys->Next());
  Ref<IDbResultSet> columns =
      Connection->GetMetadata()->GetColumns("", "", StoredName("cf_wb"), StoredName("qty"));
  ASSERT_TRUE(columns->Next());
  EXPECT_EQ(columns->GetStringByName("COLUMN_DEF"), "7");
}

// A value set in a column of no table (an expression of the query) cannot
// be written: the post is refused and nothing changes, on an edit and on a
// new row; the row's other columns post as long as it is left alone.
TEST_P(ConformanceTest, AValueSetInAnExpressionIsRefusedNotDropped) {
  Exec({DropTable("cf_ex"), "CREATE TABLE cf_ex (id {key}, qty INT)",
        "INSERT INTO cf_ex (qty) VALUES (3)"});
  Ref<IDbResultSet> rs = Open("SELECT id, qty, qty + 1 AS more FROM cf_ex", true);
  ASSERT_TRUE(rs->Next());
  rs->UpdateInt(2, 5);
  rs->UpdateInt(3, 99);
  EXPECT_THROW(rs->UpdateRow(), EDbSQLException);
  EXPECT_EQ(Seen("SELECT qty FROM cf_ex"), "3");

  rs->MoveToInsertRow();
  rs->UpdateInt(2, 8);
  rs->UpdateInt(3, 1);
  EXPECT_THROW(rs->InsertRow(), EDbSQLException);
  EXPECT_EQ(Seen("SELECT COUNT(*) FROM cf_ex"), "1");

  rs = Open("SELECT id, qty, qty + 1 AS more FROM cf_ex", true);
  ASSERT_TRUE(rs->Next());
  rs->UpdateInt(2, 6);
  rs->UpdateRow();
  EXPECT_EQ(Seen("SELECT qty FROM cf_ex"), "6");
}

// With auto-commit off, changes are seen by others only once committed,
// and a rollback takes them back; with it on, each statement is committed;
// at the default level and at read committed.
TEST_P(ConformanceTest, Transactions) {
  Exec({DropTable("cf_tx"), "CREATE TABLE cf_tx (n INT PRIMARY KEY)"});
  int n = 0;
  for (TDbTransactIsolationLevel level : {tiNone, tiReadCommitted}) {
    SCOPED_TRACE(level == tiNone ? "default level" : "read committed");
    Connection->SetTransactionIsolation(level);
    Connection->SetAutoCommit(false);
    Statement->ExecuteUpdate("INSERT INTO cf_tx VALUES (" + std::to_string(++n) + ")");
    EXPECT_EQ(Seen("SELECT COUNT(*) FROM cf_tx WHERE n = " + std::to_string(n)), "0");
    Connection->Rollback();
    EXPECT_EQ(Statement->ExecuteUpdate("SELECT n FROM cf_tx WHERE n = " + std::to_string(n)), 0);
    Statement->ExecuteUpdate("INSERT INTO cf_tx VALUES (" + std::to_string(++n) + ")");
    Connection->Commit();
    EXPECT_EQ(Seen("SELECT COUNT(*) FROM cf_tx WHERE n = " + std::to_string(n)), "1");
    Connection->SetAutoCommit(true);
    Statement->ExecuteUpdate("INSERT INTO cf_tx VALUES (" + std::to_string(++n) + ")");
    EXPECT_EQ(Seen("SELECT COUNT(*) FROM cf_tx WHERE n = " + std::to_string(n)), "1");
    // A command refused as a query either never ran or ran and is
    // committed as any other.
    EXPECT_THROW(Statement->ExecuteQuery("DELETE FROM cf_tx WHERE n = " + std::to_string(n)),
                 EDbSQLException);
    EXPECT_EQ(Seen("SELECT COUNT(*) FROM cf_tx WHERE n = " + std::to_string(n)),
              GetParam().CommandRefusedBeforeItRuns ? "1" : "0");
  }
}

// A server error is raised with the server's message; the connection goes
// on (inside a transaction, after its rollback where the engine needs one).
TEST_P(ConformanceTest, ErrorsKeepTheServersWord) {
  Exec({DropTable("cf_err"), "CREATE TABLE cf_err (n INT PRIMARY KEY)",
        "INSERT INTO cf_err VALUES (1)"});
  for (bool inTransaction : {false, true}) {
    SCOPED_TRACE(inTransaction ? "in a transaction" : "auto-commit");
    Connection->SetAutoCommit(!inTransaction);
    try {
      Statement->ExecuteUpdate("INSERT INTO cf_err VALUES (1)");
      FAIL() << "a duplicate key was accepted";
    } catch (const EDbSQLException& e) {
      EXPECT_EQ(e.Message().rfind("SQL Error: ", 0), 0u) << e.Message();
      EXPECT_GT(e.Message().size(), std::string("SQL Error: ").size() + 10);
      if (GetParam().ServerErrorNumbers && GetParam().ErrorNumbersNegative) {
        EXPECT_LT(e.ErrorCode(), -1);
      } else if (GetParam().ServerErrorNumbers) {
        EXPECT_GT(e.ErrorCode(), 0);
      } else {
        EXPECT_EQ(e.ErrorCode(), -1);
      }
    }
    if (inTransaction && GetParam().FailureAbortsTransaction) {
      EXPECT_THROW(Statement->ExecuteUpdate("SELECT 1"), EDbSQLException);
      Connection->Rollback();
    }
    EXPECT_EQ(Statement->ExecuteUpdate("SELECT n FROM cf_err"), 1);
    Connection->SetAutoCommit(true);
  }
  try {
    GetParam().ConnectWithPassword("surely wrong");
    FAIL() << "logged in with a wrong password";
  } catch (const EDbSQLException& e) {
    EXPECT_EQ(e.Message().rfind("SQL Error: ", 0), 0u) << e.Message();
    EXPECT_GT(e.Message().size(), std::string("SQL Error: ").size() + 10);
  }
}

// A time and a moment set directly through their setters keep their
// fraction of a second on the way to the server and back, on both paths.
TEST_P(ConformanceTest, FractionsOfASecondSetDirectlyArrive) {
  const TEngineProfile& engine = GetParam();
  if (engine.FractionTimeColumn.empty() || engine.FractionTimestampColumn.empty())
    GTEST_SKIP() << "no column with fractions of a second";
  Exec({DropTable("cf_fraction")});
  Statement->ExecuteUpdate("CREATE TABLE cf_fraction (id INT, t " + engine.FractionTimeColumn +
                           ", ts " + engine.FractionTimestampColumn + ")");
  struct Case {
    TDateTime Time;
    TDateTime Moment;
  };
  const Case cases[] = {
      {EncodeTime(10, 0, 0, 500), EncodeDate(2005, 3, 15) + EncodeTime(10, 0, 0, 250)},
      {EncodeTime(23, 59, 59, 999), EncodeDate(1999, 12, 31) + EncodeTime(23, 59, 59, 1)},
      {EncodeTime(0, 0, 1, 0), EncodeDate(2026, 1, 1)},
  };
  Ref<IDbPreparedStatement> insert =
      Connection->PrepareStatement("INSERT INTO cf_fraction VALUES (?, ?, ?)");
  for (size_t i = 0; i < std::size(cases); ++i) {
    insert->SetInt(1, static_cast<int32_t>(i));
    insert->SetTime(2, cases[i].Time);
    insert->SetTimestamp(3, cases[i].Moment);
    EXPECT_EQ(insert->ExecuteUpdatePrepared(), 1);
  }
  // Half a millisecond apart is another value.
  const double tolerance = 0.5 / 86400000.0;
  for (bool updatable : {false, true}) {
    SCOPED_TRACE(updatable ? "cached" : "native");
    Ref<IDbResultSet> rs = Open("SELECT t, ts FROM cf_fraction ORDER BY id", updatable);
    for (const Case& c : cases) {
      ASSERT_TRUE(rs->Next());
      EXPECT_NEAR(rs->GetTime(1), c.Time, tolerance) << rs->GetString(1);
      EXPECT_NEAR(rs->GetTimestamp(2), c.Moment, tolerance) << rs->GetString(2);
    }
  }
}

// Two rows that differ only in one column that may not tell them apart
// exactly (beyond a float's digits, a fraction of a second, trailing
// blanks or case under the collation, a decimal beyond a double, an offset):
// editing or deleting the first through the cached result set, and through
// the updatable dataset, reaches that one row, or is refused with the
// layer's error and changes nothing. The engine's profile names the pairs
// it refuses. With the column as the table's key (where the engine takes
// both rows as distinct keys) the same holds, refused or not. The table is
// re-created with each pair's type on the same connection: a catalog the
// connection read before must not type or locate the new table's rows.
TEST_P(ConformanceTest, RowPairsEditTheirOwnRowOrNone) {
  const TEngineProfile& engine = GetParam();
  struct Pair {
    const char* Name;
    std::string Column;
    const char* First;
    const char* Second;
  };
  const Pair pairs[] = {
      {"double digits", engine.DoubleColumn, "0.1", "0.10000000000000002"},
      {"double large", engine.DoubleColumn, "1.7976931348623157e308", "1.7976931348623155e308"},
      {"single digits", engine.SingleColumn, "0.1", "0.10000001"},
      {"time fraction", engine.FractionTimeColumn, "'10:00:00'", "'10:00:00.000001'"},
      {"timestamp fraction", engine.TimestampColumn, "'2005-03-15 10:00:00'",
       "'2005-03-15 10:00:00.5'"},
      {"trailing blanks", "VARCHAR(10)", "'ab'", "'ab  '"},
      {"letter case", "VARCHAR(10)", "'ab'", "'AB'"},
      {"wide decimal", engine.WideDecimalColumn, "100", "100.000000000000001"},
      {"offset", engine.OffsetTimestampColumn, "'2005-03-15 02:30:00+02'",
       "'2005-03-15 02:30:00+01'"},
      {"money", engine.MoneyColumn, "1234567.89", "1234567.88"},
  };
  // Every value of a query on the second connection, in the server's order.
  auto seenAll = [this](const std::string& sql) {
    if (!Other) Other = GetParam().Connect();
    Ref<IDbResultSet> rs = Other->CreateStatement()->ExecuteQuery(sql);
    std::vector<std::string> values;
    while (rs->Next()) values.push_back(rs->IsNull(1) ? "<null>" : rs->GetString(1));
    return values;
  };
  enum Path { kResultSet, kDataset };
  for (const Pair& pair : pairs) {
    if (pair.Column.empty()) continue;  // the engine has no such type
    if (std::find(engine.UnstorablePairs.begin(), engine.UnstorablePairs.end(), pair.Name) !=
        engine.UnstorablePairs.end())
      continue;
    const bool refused =
        std::find(engine.RefusedPairs.begin(), engine.RefusedPairs.end(), pair.Name) !=
        engine.RefusedPairs.end();
    for (Path path : {kResultSet, kDataset}) {
      if (path == kDataset && !engine.SetUpComponent) continue;
      for (bool key : {false, true}) {
        for (bool remove : {false, true}) {
          SCOPED_TRACE(std::string(pair.Name) + (path == kDataset ? ", dataset" : ", result set") +
                       (key ? ", key" : "") + (remove ? ", delete" : ", edit"));
          Statement->ExecuteUpdate(DropTable("cf_pair"));
          Statement->ExecuteUpdate("CREATE TABLE cf_pair (v " + pair.Column +
                                   (key ? " PRIMARY KEY" : "") + ", note VARCHAR(10))");
          try {
            Statement->ExecuteUpdate(InsertRows("cf_pair", {std::string(pair.First) + ", 'x'",
                                                            std::string(pair.Second) + ", 'x'"}));
          } catch (const EDbSQLException&) {
            ASSERT_TRUE(key) << "the pair could not be stored";
            continue;  // the engine takes both values for one key
          }
          const std::string select = "SELECT v, note FROM cf_pair";
          // The row the result stands on first, as the second connection
          // reads it by the same query (so in the same order).
          const std::vector<std::string> before = seenAll(select);
          ASSERT_EQ(before.size(), 2u);
          const std::string error = PostToRow(select, 1, remove, path == kDataset);
          const std::vector<std::string> changed =
              seenAll(remove ? "SELECT v FROM cf_pair" : "SELECT v FROM cf_pair WHERE note = 'y'");
          if (!error.empty()) {
            // Refused: nothing changed.
            EXPECT_EQ(changed.size(), remove ? 2u : 0u) << error;
          } else {
            // Never both rows, never nothing reported as done, never the
            // other row (where the two read differently).
            ASSERT_EQ(changed.size(), 1u);
            if (before[0] != before[1]) {
              EXPECT_EQ(changed[0], before[remove ? 1 : 0]);
            }
          }
          if (!key) {
            EXPECT_EQ(!error.empty(), refused) << error;
          }
        }
      }
    }
  }
}

}  // namespace
