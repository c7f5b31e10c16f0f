// PostgreSQL statements, prepared statements and result sets against the
// test server: counts, literals whatever the session's string and binary
// settings, reading texts and binary values, scrolling and column types.

#include <gtest/gtest.h>

#include <string>

#include "db/dbc/abstract_blob.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/postgresql/postgresql_result_set.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/streams.h"
#include "tests/db/drivers/postgresql/postgresql_fixture.h"

namespace {

class PostgreSQLStatementTest : public PostgreSQLServerTest {
 protected:
  void MakeNumbers(int rows) {
    Exec({"DROP TABLE IF EXISTS nums", "CREATE TABLE nums (n INT PRIMARY KEY, s VARCHAR(20))"});
    Statement->ExecuteUpdate("INSERT INTO nums SELECT g, 'r' || g FROM generate_series(1, " +
                             std::to_string(rows) + ") g");
  }
};

TEST_F(PostgreSQLStatementTest, UpdatesReportTheirCounts) {
  MakeNumbers(3);
  EXPECT_EQ(Statement->ExecuteUpdate("INSERT INTO nums VALUES (4,'a'),(5,'b')"), 2);
  EXPECT_EQ(Statement->GetUpdateCount(), 2);
  EXPECT_EQ(Statement->ExecuteUpdate("SELECT * FROM nums"), 5);
  EXPECT_EQ(Statement->ExecuteUpdate("UPDATE nums SET s='r1' WHERE n <= 2"), 2);
  EXPECT_EQ(Statement->ExecuteUpdate("DELETE FROM nums WHERE n = 99"), 0);
  EXPECT_EQ(Statement->ExecuteUpdate("CREATE TEMPORARY TABLE t_count (x INT)"), 0);

  try {
    Statement->ExecuteQuery("DELETE FROM nums WHERE n = 5");
    FAIL() << "a command opened a result set";
  } catch (const EDbSQLException& e) {
    EXPECT_EQ(e.Message(), "Can not open a Resultset");
  }
  EXPECT_TRUE(Statement->Execute("SELECT n FROM nums"));
  Ref<IDbResultSet> first = Statement->GetResultSet();
  ASSERT_TRUE(first);
  EXPECT_FALSE(Statement->Execute("DELETE FROM nums WHERE n = 4"));
  EXPECT_EQ(Statement->GetUpdateCount(), 1);
  EXPECT_FALSE(Statement->GetResultSet());
  EXPECT_THROW(first->Next(), EDbSQLException);  // closed by the next Execute
}

TEST_F(PostgreSQLStatementTest, FailuresRaiseTheServersMessageAfterLoggingIt) {
  PgLogRecorder log;
  try {
    Statement->ExecuteUpdate("SELEKT 1");
    FAIL();
  } catch (const EDbSQLException& e) {
    EXPECT_EQ(e.ErrorCode(), -1);
    EXPECT_EQ(e.Message().rfind("SQL Error: ERROR:  syntax error at or near \"SELEKT\"", 0), 0u)
        << e.Message();
  }
  ASSERT_EQ(log.Events().size(), 1u);
  EXPECT_EQ(log.Events()[0].Category, lgExecute);
  EXPECT_EQ(log.Events()[0].Message, "SELEKT 1");
  EXPECT_NE(log.Events()[0].Error.find("syntax error"), std::string::npos);
  // The connection goes on.
  EXPECT_EQ(Statement->ExecuteUpdate("SELECT 1"), 1);
}

// Text parameters reach the server exactly whether the session reads
// backslashes in plain literals or not; a second connection sees them.
TEST_F(PostgreSQLStatementTest, TextParametersArriveExactlyWhateverTheStringSetting) {
  Exec({"DROP TABLE IF EXISTS lit", "CREATE TABLE lit (id INT, s TEXT)"});
  const std::string values[] = {
      "it's", "back\\slash", "\\'", "''\\\\", "\\101 and \\x41", "Příliš žluťoučký kůň",
      "",     "a\"b"};
  PgLogRecorder log;
  int id = 0;
  for (const char* setting : {"on", "off"}) {
    Statement->ExecuteUpdate(std::string("SET standard_conforming_strings = ") + setting);
    for (const std::string& value : values) {
      Ref<IDbPreparedStatement> insert =
          Connection->PrepareStatement("INSERT INTO lit VALUES (?, ?)");
      insert->SetInt(1, ++id);
      insert->SetString(2, value);
      ASSERT_EQ(insert->ExecuteUpdatePrepared(), 1);
      SCOPED_TRACE(std::string(setting) + ": " + value);
      EXPECT_EQ(Seen("SELECT s FROM lit WHERE id = " + std::to_string(id)), value);
      Ref<IDbResultSet> rs =
          Statement->ExecuteQuery("SELECT s, length(s) FROM lit WHERE id = " + std::to_string(id));
      ASSERT_TRUE(rs->Next());
      EXPECT_EQ(rs->GetString(1), value);  // read back as it stands, never decoded
      EXPECT_EQ(rs->GetInt(2), static_cast<int>(value.size()));
    }
  }
  // A quote is written as its octal escape.
  bool seen = false;
  for (const std::string& message : log.Messages(lgExecute))
    seen = seen || message.find("(1, E'it\\047s')") != std::string::npos;
  EXPECT_TRUE(seen);
}

// Binary values go to the server and come back byte for byte, whichever of
// its two output formats the session uses, through every reading path.
TEST_F(PostgreSQLStatementTest, BinaryValuesRoundTripInBothOutputFormats) {
  Exec({"DROP TABLE IF EXISTS bin", "CREATE TABLE bin (id INT, b BYTEA)"});
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  const std::string values[] = {all, "\\\\\\000'", std::string(70000, '\\'), ""};
  int id = 0;
  for (const char* format : {"hex", "escape"}) {
    Statement->ExecuteUpdate(std::string("SET bytea_output = ") + format);
    for (const std::string& value : values) {
      SCOPED_TRACE(std::string(format) + ", " + std::to_string(value.size()) + " bytes");
      Ref<IDbPreparedStatement> insert =
          Connection->PrepareStatement("INSERT INTO bin VALUES (?, ?)");
      insert->SetInt(1, ++id);
      insert->SetBytes(2, TByteDynArray(value.begin(), value.end()));
      ASSERT_EQ(insert->ExecuteUpdatePrepared(), 1);
      EXPECT_EQ(Seen("SELECT length(b) FROM bin WHERE id = " + std::to_string(id)),
                std::to_string(value.size()));
      Ref<IDbResultSet> rs =
          Statement->ExecuteQuery("SELECT b FROM bin WHERE id = " + std::to_string(id));
      ASSERT_TRUE(rs->Next());
      EXPECT_EQ(rs->GetString(1), value);
      EXPECT_EQ(BytesToString(rs->GetBytes(1)), value);
      EXPECT_EQ(rs->GetBlob(1)->GetString(), value);  // decoded once, not twice
      EXPECT_EQ(rs->GetBlob(1)->Length(), static_cast<int32_t>(value.size()));
    }
  }
  // The same through a stream parameter.
  Ref<IDbPreparedStatement> insert = Connection->PrepareStatement("INSERT INTO bin VALUES (?, ?)");
  TStringStream stream(all);
  insert->SetInt(1, 100);
  insert->SetBinaryStream(2, &stream);
  insert->ExecuteUpdatePrepared();
  EXPECT_EQ(Seen("SELECT md5(b) = md5(decode(string_agg(lpad(to_hex(g), 2, '0'), ''), 'hex')) "
                 "FROM bin, generate_series(0, 255) g WHERE id = 100 GROUP BY b"),
            "True");
}

TEST_F(PostgreSQLStatementTest, ParametersOfEveryKindAndMissingOnes) {
  Exec({"DROP TABLE IF EXISTS kinds",
        "CREATE TABLE kinds (b BOOLEAN, i INT, l BIGINT, d DOUBLE PRECISION, dt DATE, t TIME, "
        "ts TIMESTAMP, n INT, x DATE DEFAULT CURRENT_DATE)"});
  Ref<IDbPreparedStatement> insert =
      Connection->PrepareStatement("INSERT INTO kinds VALUES (?,?,?,?,?,?,?,?,?)");
  insert->SetBoolean(1, true);
  insert->SetInt(2, -7);
  insert->SetLong(3, 9000000000123LL);
  insert->SetDouble(4, 1.5);
  insert->SetDate(5, EncodeDate(2005, 3, 1));
  insert->SetTime(6, EncodeTime(7, 5, 9, 0));
  insert->SetTimestamp(7, ComposeDateTime(EncodeDate(987, 1, 2), EncodeTime(3, 4, 5, 0)));
  insert->SetNull(8, stInteger);
  insert->SetNull(9, stDate);
  insert->SetDefaultValue(9, "CURRENT_DATE");
  EXPECT_EQ(insert->ExecuteUpdatePrepared(), 1);
  EXPECT_EQ(Seen("SELECT b || '|' || i || '|' || l || '|' || d || '|' || dt || '|' || t || '|' "
                 "|| ts || '|' || (n IS NULL) || '|' || (x = CURRENT_DATE) FROM kinds"),
            "true|-7|9000000000123|1.5|2005-03-01|07:05:09|0987-01-02 03:04:05|true|true");

  Ref<IDbPreparedStatement> partial = Connection->PrepareStatement("SELECT ?, ?");
  partial->SetInt(1, 1);
  try {
    partial->ExecuteQueryPrepared();
    FAIL();
  } catch (const EDbSQLException& e) {
    EXPECT_EQ(e.Message(), "Input parameter count is less then expected");
  }
  // "$1" is no marker, nor is a "?" in a string or a comment.
  Ref<IDbPreparedStatement> text =
      Connection->PrepareStatement("SELECT '?' || ? /* ? */ -- ?\n, ?");
  text->SetString(1, "a");
  text->SetInt(2, 2);
  Ref<IDbResultSet> rs = text->ExecuteQueryPrepared();
  ASSERT_TRUE(rs->Next());
  EXPECT_EQ(rs->GetString(1), "?a");
  EXPECT_EQ(rs->GetInt(2), 2);
}

TEST_F(PostgreSQLStatementTest, ResultsScrollAndHonourRowLimits) {
  MakeNumbers(5);
  Ref<IDbResultSet> rs = Statement->ExecuteQuery("SELECT n FROM nums ORDER BY n");
  struct Move {
    int32_t Row;
    bool Answer;
    int32_t RowAfter;
  };
  // Negative rows count from the end; a row beyond the one after the last
  // leaves the position.
  const Move moves[] = {{3, true, 3},  {-1, true, 5}, {-6, false, 0}, {2, true, 2},
                        {7, false, 2}, {6, false, 6}, {0, false, 0},  {-5, true, 1}};
  for (const Move& move : moves) {
    EXPECT_EQ(rs->MoveAbsolute(move.Row), move.Answer) << move.Row;
    EXPECT_EQ(rs->GetRow(), move.RowAfter) << move.Row;
    if (move.Answer) {
      EXPECT_EQ(rs->GetInt(1), move.RowAfter);
    }
  }
  EXPECT_TRUE(rs->Last());
  EXPECT_TRUE(rs->Previous());
  EXPECT_EQ(rs->GetInt(1), 4);
  rs->AfterLast();
  EXPECT_TRUE(rs->IsAfterLast());
  try {
    rs->GetInt(1);
    FAIL();
  } catch (const EDbSQLException& e) {
    EXPECT_EQ(e.Message(), "Row data is not available");
  }

  Statement->SetMaxRows(2);
  rs = Statement->ExecuteQuery("SELECT n FROM nums ORDER BY n");
  EXPECT_TRUE(rs->Next());
  EXPECT_TRUE(rs->Next());
  EXPECT_FALSE(rs->Next());
  EXPECT_FALSE(rs->MoveAbsolute(3));
  EXPECT_EQ(rs->GetRow(), 2);

  // A forward-only result reads forward and refuses every other move.
  Ref<IDbStatement> forward = Connection->CreateStatement();
  forward->SetResultSetType(rkForwardOnly);
  rs = forward->ExecuteQuery("SELECT n FROM nums ORDER BY n");
  int rows = 0;
  while (rs->Next()) EXPECT_EQ(rs->GetInt(1), ++rows);
  EXPECT_EQ(rows, 5);
  EXPECT_THROW(rs->First(), EDbSQLException);
}

// A result read after its connection was closed raises the layer's error;
// it never touches the freed client result.
TEST_F(PostgreSQLStatementTest, AResultOutlivingItsSessionRefuses) {
  MakeNumbers(2);
  Ref<IDbResultSet> rs = Statement->ExecuteQuery("SELECT n FROM nums ORDER BY n");
  ASSERT_TRUE(rs->Next());
  Connection->Close();
  for (auto read : {+[](IDbResultSet& r) { r.GetInt(1); }, +[](IDbResultSet& r) { r.Next(); },
                    +[](IDbResultSet& r) { r.IsNull(1); }}) {
    try {
      read(*rs);
      FAIL();
    } catch (const EDbSQLException& e) {
      EXPECT_EQ(e.Message(), "Connection is not opened yet");
    }
  }
  EXPECT_THROW(Statement->ExecuteQuery("SELECT 1"), EDbSQLException);
}

TEST_F(PostgreSQLStatementTest, ColumnsAreDescribedByTheirServerTypes) {
  Exec({"DROP TABLE IF EXISTS ty",
        "CREATE TABLE ty (id SERIAL PRIMARY KEY, b BOOLEAN, sm SMALLINT, bi BIGINT, r REAL, "
        "d DOUBLE PRECISION, nm NUMERIC(10,2), m MONEY, c CHAR(6), v VARCHAR(10) NOT NULL, "
        "tx TEXT, by BYTEA, dt DATE, tm TIME, ts TIMESTAMP, tz TIMESTAMPTZ, iv INTERVAL, "
        "p POINT, o OID)",
        "INSERT INTO ty (c, v, p) VALUES ('ab', 'ab  ', '(1,2)')"});
  Ref<IDbResultSet> rs = Statement->ExecuteQuery("SELECT ty.*, 1.5 * 2 AS expr FROM ty");
  Ref<IDbResultSetMetadata> md = rs->GetMetadata();
  // A numeric of up to 15 digits is a double, one without a declared
  // precision and money a decimal (its exact text kept); an oid is a long.
  const TDbSQLType expected[] = {stInteger,     stBoolean,      stShort,      stLong,   stFloat,
                                 stDouble,      stDouble,       stBigDecimal, stString, stString,
                                 stAsciiStream, stBinaryStream, stDate,   stTime,  stTimestamp,
                                 stTimestamp,   stString,       stString, stLong,  stBigDecimal};
  ASSERT_EQ(md->GetColumnCount(), 20);
  for (int i = 1; i <= 20; ++i) EXPECT_EQ(md->GetColumnType(i), expected[i - 1]) << i;
  EXPECT_EQ(md->GetPrecision(9), 6);
  EXPECT_EQ(md->GetPrecision(10), 10);
  EXPECT_TRUE(md->IsCurrency(8));
  // A time with a time zone is read as local time: not exact.
  EXPECT_FALSE(md->IsExact(16));
  EXPECT_TRUE(md->IsExact(15));
  EXPECT_EQ(md->GetPrecision(17), 32);  // interval
  // A type the layer has no type for reads as text, written from its text;
  // a point has no equality: it locates no row.
  EXPECT_EQ(md->GetPrecision(18), 255);
  EXPECT_FALSE(md->IsReadOnly(18));
  EXPECT_TRUE(md->IsWritable(18));
  EXPECT_FALSE(md->IsSearchable(18));
  EXPECT_EQ(md->GetPrecision(20), 255);  // labelled "expr"
  // The names come from the catalog.
  EXPECT_EQ(md->GetTableName(10), "ty");
  EXPECT_EQ(md->GetColumnName(10), "v");
  EXPECT_EQ(md->GetSchemaName(10), "public");
  EXPECT_EQ(md->IsNullable(10), nlNoNulls);
  EXPECT_EQ(md->GetDefaultValue(1), "nextval('ty_id_seq'::regclass)");
  EXPECT_TRUE(md->IsWritable(2));
  EXPECT_EQ(md->GetTableName(20), "");
  // A blank-padded value loses its padding; a varchar keeps its blanks.
  ASSERT_TRUE(rs->Next());
  EXPECT_EQ(rs->GetString(9), "ab");
  EXPECT_EQ(rs->GetString(10), "ab  ");
  EXPECT_EQ(rs->GetString(18), "(1,2)");
}

TEST_F(PostgreSQLStatementTest, ValuesAreConvertedFromTheirText) {
  struct Case {
    const char* Text;
    bool Boolean;
    int8_t Byte;
    int32_t Int;
    double Double;
  };
  const Case cases[] = {{"t", true, 0, 0, 0},          {"f", false, 0, 0, 0},
                        {"yes", true, 0, 0, 0},        {"1", true, 1, 1, 1},
                        {"-3", true, -3, -3, -3},      {"300", true, 44, 300, 300},
                        {"12abc", false, 0, 0, 0},     {"$2.5", false, 0, 0, 2.5},
                        {"1e300", false, 0, 0, 1e300}, {"0.1", false, 0, 0, 0.1}};
  for (const Case& c : cases) {
    Ref<IDbResultSet> rs = Statement->ExecuteQuery(std::string("SELECT '") + c.Text + "'::varchar");
    ASSERT_TRUE(rs->Next());
    EXPECT_EQ(rs->GetBoolean(1), c.Boolean) << c.Text;
    EXPECT_EQ(rs->GetByte(1), c.Byte) << c.Text;
    EXPECT_EQ(rs->GetInt(1), c.Int) << c.Text;
    EXPECT_DOUBLE_EQ(rs->GetDouble(1), c.Double) << c.Text;
  }
  Ref<IDbResultSet> rs = Statement->ExecuteQuery(
      "SELECT TIMESTAMP '2005-03-15 12:30:45', DATE '1999-12-31', TIME '23:59:58', "
      "'20050315123045'::varchar, NULL::int, 9223372036854775807::int8");
  ASSERT_TRUE(rs->Next());
  const TDateTime moment = EncodeDate(2005, 3, 15) + EncodeTime(12, 30, 45, 0);
  EXPECT_NEAR(rs->GetTimestamp(1), moment, 1e-9);
  EXPECT_EQ(rs->GetDate(1), EncodeDate(2005, 3, 15));
  EXPECT_NEAR(rs->GetTime(1), EncodeTime(12, 30, 45, 0), 1e-9);
  EXPECT_EQ(rs->GetDate(2), EncodeDate(1999, 12, 31));
  EXPECT_NEAR(rs->GetTime(3), EncodeTime(23, 59, 58, 0), 1e-9);
  // A compact digit text takes the other reading.
  EXPECT_NEAR(rs->GetTimestamp(4), moment, 1e-9);
  EXPECT_NEAR(rs->GetTime(4), EncodeTime(12, 30, 45, 0), 1e-9);
  EXPECT_EQ(rs->GetInt(5), 0);
  EXPECT_TRUE(rs->WasNull());
  EXPECT_TRUE(rs->IsNull(5));
  EXPECT_EQ(rs->GetLong(6), INT64_MAX);
  EXPECT_FALSE(rs->WasNull());
  // A money value reads as its number, also above a thousand, natively and
  // from a cache.
  for (bool updatable : {false, true}) {
    Ref<IDbStatement> statement = Connection->CreateStatement();
    if (updatable) statement->SetResultSetConcurrency(raUpdatable);
    Ref<IDbResultSet> money = statement->ExecuteQuery("SELECT '-1234.5'::money, '7'::money");
    ASSERT_TRUE(money->Next());
    EXPECT_FLOAT_EQ(money->GetFloat(1), -1234.5f);
    EXPECT_DOUBLE_EQ(money->GetDouble(2), 7);
    // Its number, the same on every path.
    EXPECT_EQ(money->GetString(1), "-1234.50");
  }
  try {
    rs->GetDate(6);
    FAIL();
  } catch (const EDbSQLException& e) {
    EXPECT_EQ(e.Message(), "Convertion is not possible for column 6 from Long to Date");
  }
}

// An updatable result takes its rows as the server sends them: values of
// any length stay whole, a failure half-way raises the server's error, a
// row limit keeps the first rows, and the connection is free afterwards.
TEST_F(PostgreSQLStatementTest, CachedResultsAreReadAsTheServerSendsThem) {
  Exec({"DROP TABLE IF EXISTS stream",
        "CREATE TABLE stream (n INT PRIMARY KEY, v VARCHAR, b VARCHAR(3), t TEXT)",
        "INSERT INTO stream SELECT g, repeat('v', g * 100), 'b' || g, repeat('t', g) "
        "FROM generate_series(1, 5) g"});
  Ref<IDbStatement> cached = Connection->CreateStatement();
  cached->SetResultSetConcurrency(raUpdatable);
  for (const char* sql :
       {"SELECT n, v, b, t FROM stream ORDER BY n", "SELECT n, b FROM stream ORDER BY n",
        "SELECT n, v FROM stream WHERE n > 9"}) {
    SCOPED_TRACE(sql);
    Ref<IDbResultSet> rs = cached->ExecuteQuery(sql);
    int rows = 0;
    while (rs->Next()) {
      ++rows;
      EXPECT_EQ(rs->GetInt(1), rows);
      const std::string expected = rs->GetMetadata()->GetColumnLabel(2) == "v"
                                       ? std::string(static_cast<size_t>(rows) * 100, 'v')
                                       : "b" + std::to_string(rows);
      EXPECT_EQ(rs->GetString(2), expected);
    }
    EXPECT_EQ(rows, std::string(sql).find("> 9") == std::string::npos ? 5 : 0);
    EXPECT_TRUE(rs->Last() || rows == 0);
  }
  try {
    cached->ExecuteQuery("SELECT 10 / (n - 3) FROM stream ORDER BY n");
    FAIL();
  } catch (const EDbSQLException& e) {
    EXPECT_NE(e.Message().find("division by zero"), std::string::npos) << e.Message();
  }
  cached->SetMaxRows(2);
  Ref<IDbResultSet> limited = cached->ExecuteQuery("SELECT n FROM stream ORDER BY n");
  EXPECT_TRUE(limited->Last());
  EXPECT_EQ(limited->GetRow(), 2);
  // Commands before the rows only count; a command alone opens nothing.
  cached->SetMaxRows(0);
  Ref<IDbResultSet> after = cached->ExecuteQuery(
      "UPDATE stream SET b = 'x' WHERE n = 1; SELECT b FROM stream WHERE n = 1");
  ASSERT_TRUE(after->Next());
  EXPECT_EQ(after->GetString(1), "x");
  EXPECT_THROW(cached->ExecuteQuery("DELETE FROM stream WHERE n = 5"), EDbSQLException);
  EXPECT_EQ(Seen("SELECT count(*) FROM stream"), "4");
  EXPECT_FALSE(cached->Execute("DELETE FROM stream WHERE n = 4"));
  EXPECT_EQ(cached->GetUpdateCount(), 1);
  EXPECT_EQ(Statement->ExecuteUpdate("SELECT 1"), 1);
}

// Columns named by words the server reserves are quoted in the statements
// that write a cached row back.
TEST_F(PostgreSQLStatementTest, KeyWordColumnsAreWrittenBackInQuotes) {
  Exec({"DROP TABLE IF EXISTS kw",
        "CREATE TABLE kw (\"check\" INT PRIMARY KEY, \"desc\" VARCHAR(10), \"limit\" INT, "
        "\"end\" INT, \"default\" INT, \"column\" INT)",
        "INSERT INTO kw VALUES (1, 'a', 2, 3, 4, 5)"});
  Ref<IDbStatement> cached = Connection->CreateStatement();
  cached->SetResultSetConcurrency(raUpdatable);
  Ref<IDbResultSet> rs = cached->ExecuteQuery("SELECT * FROM kw");
  ASSERT_TRUE(rs->Next());
  rs->UpdateString(2, "b");
  rs->UpdateInt(3, 20);
  rs->UpdateRow();
  rs->MoveToInsertRow();
  rs->UpdateInt(1, 2);
  rs->UpdateString(2, "c");
  rs->UpdateInt(6, 50);
  rs->InsertRow();
  EXPECT_EQ(Seen("SELECT string_agg(concat_ws(':', \"check\", \"desc\", \"limit\", \"end\", "
                 "\"default\", \"column\"), ',' ORDER BY \"check\") FROM kw"),
            "1:b:20:3:4:5,2:c:50");
  rs->First();
  rs->DeleteRow();
  EXPECT_EQ(Seen("SELECT count(*) FROM kw"), "1");
}

// Parameter markers are found as the server reads the text: a backslash
// ends no string, and a marker inside a dollar-quoted string is text.
TEST_F(PostgreSQLStatementTest, MarkersAreFoundByTheServersQuotingRules) {
  struct Case {
    const char* Sql;
    const char* Expected;
  };
  const Case cases[] = {
      {"SELECT CASE WHEN 'a_b' LIKE ? ESCAPE '\\' THEN 'yes' ELSE 'no' END", "yes"},
      {"SELECT 'x\\' || ?", "x\\p"},
      {"SELECT $q$?$q$ || ?", "?p"},
      {"SELECT $$'?$$ || ?", "'?p"},
      {"SELECT E'\\'?' || ?", "'?p"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Sql);
    Ref<IDbPreparedStatement> prepared = Connection->PrepareStatement(c.Sql);
    prepared->SetString(1, std::string(c.Sql).find("LIKE") != std::string::npos ? "a\\_b" : "p");
    Ref<IDbResultSet> rs = prepared->ExecuteQueryPrepared();
    ASSERT_TRUE(rs->Next());
    EXPECT_EQ(rs->GetString(1), c.Expected);
  }
  // A session that turns standard strings off reads a backslash in '...' as
  // an escape: the same statement, prepared before, is split again.
  Ref<IDbPreparedStatement> prepared = Connection->PrepareStatement("SELECT 'a\\'?' || ?");
  prepared->SetString(1, "p");
  Exec({"SET standard_conforming_strings = off", "SET escape_string_warning = off"});
  Ref<IDbResultSet> rs = prepared->ExecuteQueryPrepared();
  ASSERT_TRUE(rs->Next());
  EXPECT_EQ(rs->GetString(1), "a'?p");
  Exec({"SET standard_conforming_strings = on"});
  prepared = Connection->PrepareStatement("SELECT 'a\\' || ?");
  prepared->SetString(1, "p");
  rs = prepared->ExecuteQueryPrepared();
  ASSERT_TRUE(rs->Next());
  EXPECT_EQ(rs->GetString(1), "a\\p");
}

// Values a double or an integer cannot hold arrive exactly on every path:
// the statement's own result and the cached copy.
TEST_F(PostgreSQLStatementTest, NumericsAndOidsArriveExactly) {
  const std::string sql =
      "SELECT 12345678901234567890.123::numeric, 3000000000::oid, 100.000000000000001::numeric, "
      "0.30000000000000004::float8";
  Ref<IDbStatement> cached = Connection->CreateStatement();
  cached->SetResultSetConcurrency(raUpdatable);
  for (const Ref<IDbStatement>& statement : {Statement, cached}) {
    Ref<IDbResultSet> rs = statement->ExecuteQuery(sql);
    ASSERT_TRUE(rs->Next());
    EXPECT_EQ(rs->GetString(1), "12345678901234567890.123");
    EXPECT_EQ(rs->GetLong(2), 3000000000LL);
    EXPECT_EQ(rs->GetString(3), "100.000000000000001");
    EXPECT_EQ(rs->GetDouble(4), 0.30000000000000004);
  }
}

}  // namespace
