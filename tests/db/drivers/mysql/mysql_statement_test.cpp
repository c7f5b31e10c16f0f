// MySQL statements, prepared statements and result sets against the test
// server: counts, literals, scrolling, row limits, streaming, value reads
// and column types.

#include <gtest/gtest.h>

#include <string>

#include "db/dbc/abstract_blob.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/mysql/mysql_result_set.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/streams.h"
#include "tests/db/drivers/mysql/mysql_driver_fixture.h"

namespace {

class MySQLStatementTest : public MySQLServerTest {
 protected:
  void MakeNumbers(int rows) {
    Exec({"DROP TABLE IF EXISTS nums", "CREATE TABLE nums (n INT PRIMARY KEY, s VARCHAR(20))"});
    std::string sql = "INSERT INTO nums VALUES ";
    for (int i = 1; i <= rows; ++i)
      sql += (i > 1 ? ",(" : "(") + std::to_string(i) + ",'r" + std::to_string(i) + "')";
    Statement->ExecuteUpdate(sql);
  }
};

TEST_F(MySQLStatementTest, UpdatesReportTheirCounts) {
  MakeNumbers(3);
  EXPECT_EQ(Statement->ExecuteUpdate("INSERT INTO nums VALUES (4,'a'),(5,'b')"), 2);
  EXPECT_EQ(Statement->ExecuteUpdate("SELECT * FROM nums"), 5);
  EXPECT_EQ(Statement->ExecuteUpdate("DELETE FROM nums WHERE n > 3"), 2);
  EXPECT_EQ(Statement->GetUpdateCount(), 2);
  // Matched rows count, also those the update leaves as they were.
  EXPECT_EQ(Statement->ExecuteUpdate("UPDATE nums SET s='r1' WHERE n <= 2"), 2);
  EXPECT_EQ(Statement->ExecuteUpdate("UPDATE nums SET s='x' WHERE n = 99"), 0);

  // A statement that returns no rows is refused before it runs.
  for (const char* sql : {"UPDATE nums SET s='q' WHERE n = 3", "  /* c */ DELETE FROM nums",
                          "insert into nums values (9, 'q')", "DROP TABLE nums",
                          "-- note\nREPLACE INTO nums VALUES (3, 'q')"}) {
    try {
      Statement->ExecuteQuery(sql);
      FAIL() << "opened a result set: " << sql;
    } catch (const EDbSQLException& e) {
      EXPECT_EQ(e.Message(), "Can not open a Resultset") << sql;
    }
  }
  Ref<IDbResultSet> rs = Statement->ExecuteQuery("SELECT COUNT(*), MAX(s) FROM nums WHERE n <= 3");
  ASSERT_TRUE(rs->Next());
  EXPECT_EQ(rs->GetString(1), "3");
  EXPECT_EQ(rs->GetString(2), "r3");
  // One that returns its rows runs.
  rs = Statement->ExecuteQuery("DELETE FROM nums WHERE n = 3 RETURNING s");
  ASSERT_TRUE(rs->Next());
  EXPECT_EQ(rs->GetString(1), "r3");
  rs = nullptr;
  Statement->ExecuteUpdate("INSERT INTO nums VALUES (3, 'r3')");

  EXPECT_TRUE(Statement->Execute("SELECT n FROM nums"));
  Ref<IDbResultSet> first = Statement->GetResultSet();
  ASSERT_TRUE(first);
  EXPECT_TRUE(Statement->Execute("SELECT s FROM nums"));
  EXPECT_THROW(first->Next(), EDbSQLException);  // closed by the second Execute
  EXPECT_FALSE(Statement->Execute("DELETE FROM nums WHERE n = 3"));
  EXPECT_EQ(Statement->GetUpdateCount(), 1);
}

TEST_F(MySQLStatementTest, FailuresRaiseTheServersErrorAfterLoggingIt) {
  ScopedLogRecorder log;
  try {
    Statement->ExecuteUpdate("SELEKT 1");
    FAIL();
  } catch (const EDbSQLException& e) {
    EXPECT_EQ(e.ErrorCode(), 1064);
    ASSERT_EQ(log.Events().size(), 1u);
    EXPECT_EQ(log.Events()[0].Category, lgExecute);
    EXPECT_EQ(log.Events()[0].Message, "SELEKT 1");
    EXPECT_EQ(log.Events()[0].ErrorCode, 1064);
  }
  log.Events().clear();
  Statement->ExecuteUpdate("DO 1");
  ASSERT_EQ(log.Events().size(), 1u);
  EXPECT_EQ(log.Events()[0].Message, "DO 1");
  EXPECT_EQ(log.Events()[0].ErrorCode, 0);
}

TEST_F(MySQLStatementTest, ParametersAreWrittenAsMySQLLiterals) {
  Exec({"DROP TABLE IF EXISTS lit",
        "CREATE TABLE lit (s VARCHAR(40), b CHAR(1), d DOUBLE, dt DATE, t TIME, ts DATETIME, "
        "n INT, x DATE)"});
  const char decimalSeparator = FormatSettings.DecimalSeparator;
  FormatSettings.DecimalSeparator = ',';
  const char trickyText[] = "it's a \\ \"test\"\0\n\x9a";
  const std::string tricky(trickyText, sizeof trickyText - 1);
  Ref<IDbPreparedStatement> insert =
      Connection->PrepareStatement("INSERT INTO lit VALUES (?,?,?,?,?,?,?,?)");
  insert->SetString(1, tricky);
  insert->SetBoolean(2, true);
  insert->SetDouble(3, 1.5);
  insert->SetDate(4, EncodeDate(2004, 3, 5));
  insert->SetTime(5, EncodeTime(7, 5, 9, 750));
  insert->SetTimestamp(6, ComposeDateTime(EncodeDate(987, 1, 2), EncodeTime(3, 4, 5, 0)));
  insert->SetNull(7, stInteger);
  insert->SetNull(8, stDate);
  insert->SetDefaultValue(8, "CURRENT_DATE");
  EXPECT_EQ(insert->ExecuteUpdatePrepared(), 1);
  FormatSettings.DecimalSeparator = decimalSeparator;

  Ref<IDbResultSet> rs = Statement->ExecuteQuery(
      "SELECT s, b, d, CAST(dt AS CHAR), CAST(t AS CHAR), CAST(ts AS CHAR), n, x = CURRENT_DATE "
      "FROM lit");
  ASSERT_TRUE(rs->Next());
  EXPECT_EQ(rs->GetString(1), tricky);
  EXPECT_EQ(rs->GetString(2), "Y");
  EXPECT_EQ(rs->GetString(3), "1.5");
  EXPECT_EQ(rs->GetString(4), "2004-03-05");
  EXPECT_EQ(rs->GetString(5), "07:05:09");
  EXPECT_EQ(rs->GetString(6), "0987-01-02 03:04:05");
  EXPECT_TRUE(rs->IsNull(7));
  EXPECT_EQ(rs->GetString(8), "1");  // the default text, unquoted
}

// A line comment in a prepared text ends at its line break: the WHERE after
// it stays in force, so only the named rows go (the server, asked through a
// second connection, keeps the others).
TEST_F(MySQLStatementTest, ALineCommentBeforeAMarkerEndsAtItsLineBreak) {
  MakeNumbers(5);
  for (const auto& [sql, n] :
       {std::pair<const char*, int>{"DELETE FROM nums -- note\nWHERE n = ?", 2},
        {"DELETE FROM nums # why?\r\nWHERE n = ?", 4}}) {
    Ref<IDbPreparedStatement> remove = Connection->PrepareStatement(sql);
    remove->SetInt(1, n);
    EXPECT_EQ(remove->ExecuteUpdatePrepared(), 1) << sql;
  }
  Ref<IDbResultSet> rs = ConnectTo(Database())
                             ->CreateStatement()
                             ->ExecuteQuery("SELECT GROUP_CONCAT(n ORDER BY n) FROM nums");
  ASSERT_TRUE(rs->Next());
  EXPECT_EQ(rs->GetString(1), "1,3,5");
}

TEST_F(MySQLStatementTest, NullParametersAndMissingOnes) {
  Exec({"DROP TABLE IF EXISTS lit2", "CREATE TABLE lit2 (x DATE, b BLOB)"});
  TStringList options;
  options.Add("defaults=false");
  Ref<IDbPreparedStatement> insert =
      Connection->PrepareStatementWithParams("INSERT INTO lit2 VALUES (?,?)", &options);
  insert->SetNull(1, stDate);
  insert->SetDefaultValue(1, "CURRENT_DATE");
  insert->SetBlob(2, stBinaryStream, Ref<IDbBlob>(new TDbAbstractBlob()));
  EXPECT_EQ(insert->ExecuteUpdatePrepared(), 1);
  Ref<IDbResultSet> rs = Statement->ExecuteQuery("SELECT x IS NULL, b IS NULL FROM lit2");
  ASSERT_TRUE(rs->Next());
  EXPECT_EQ(rs->GetString(1), "1");
  EXPECT_EQ(rs->GetString(2), "1");

  Ref<IDbPreparedStatement> partial = Connection->PrepareStatement("SELECT ?, ?");
  partial->SetInt(1, 1);
  try {
    partial->ExecuteQueryPrepared();
    FAIL();
  } catch (const EDbSQLException& e) {
    EXPECT_EQ(e.Message(), "Input parameter count is less then expected");
  }
}

TEST_F(MySQLStatementTest, StoredResultsScrollAndHonourRowLimits) {
  MakeNumbers(3);
  Ref<IDbResultSet> rs = Statement->ExecuteQuery("SELECT n FROM nums ORDER BY n");
  EXPECT_TRUE(rs->Next());
  EXPECT_TRUE(rs->Next());
  EXPECT_TRUE(rs->Next());
  EXPECT_FALSE(rs->Next());
  EXPECT_TRUE(rs->IsAfterLast());
  EXPECT_EQ(rs->GetRow(), 4);
  EXPECT_TRUE(rs->MoveAbsolute(2));
  EXPECT_EQ(rs->GetString(1), "2");
  EXPECT_TRUE(rs->MoveAbsolute(-1));
  EXPECT_EQ(rs->GetInt(1), 3);
  EXPECT_TRUE(rs->Previous());
  EXPECT_EQ(rs->GetInt(1), 2);
  EXPECT_TRUE(rs->First());
  EXPECT_EQ(rs->GetInt(1), 1);
  EXPECT_FALSE(rs->MoveAbsolute(0));
  EXPECT_TRUE(rs->IsBeforeFirst());
  try {
    rs->GetString(1);
    FAIL();
  } catch (const EDbSQLException& e) {
    EXPECT_EQ(e.Message(), "Row data is not available");
  }
  rs->Close();
  EXPECT_THROW(rs->MoveAbsolute(1), EDbSQLException);

  Statement->SetMaxRows(2);
  rs = Statement->ExecuteQuery("SELECT n FROM nums ORDER BY n");
  EXPECT_TRUE(rs->Next());
  EXPECT_TRUE(rs->Next());
  EXPECT_FALSE(rs->Next());
  EXPECT_EQ(rs->GetRow(), 2);
  EXPECT_FALSE(rs->MoveAbsolute(3));
  EXPECT_EQ(rs->GetRow(), 2);
}

TEST_F(MySQLStatementTest, AnyRowOfALargeStoredResultIsReachedInAnyOrder) {
  MakeNumbers(1000);
  Ref<IDbResultSet> rs = Statement->ExecuteQuery("SELECT n FROM nums ORDER BY n");
  for (int row : {700, 3, 999, 1000, 1, 500, 501, 2, 1000, 250}) {
    ASSERT_TRUE(rs->MoveAbsolute(row));
    EXPECT_EQ(rs->GetInt(1), row);
  }
  ASSERT_TRUE(rs->MoveAbsolute(10));
  EXPECT_TRUE(rs->Next());
  EXPECT_EQ(rs->GetInt(1), 11);
  // Next continues from before the first row and stops after the last.
  rs->BeforeFirst();
  EXPECT_TRUE(rs->Next());
  EXPECT_EQ(rs->GetInt(1), 1);
  rs->AfterLast();
  EXPECT_FALSE(rs->Next());
}

TEST_F(MySQLStatementTest, StreamedResultsReadForwardOnly) {
  MakeNumbers(3);
  TStringList options;
  options.Add("useresult=true");
  Ref<IDbStatement> streaming = Connection->CreateStatementWithParams(&options);
  streaming->SetResultSetType(rkForwardOnly);
  Ref<IDbResultSet> rs = streaming->ExecuteQuery("SELECT n, s FROM nums ORDER BY n");
  ASSERT_TRUE(Supports<TDbMySQLResultSet>(rs));
  int rows = 0;
  while (rs->Next()) {
    ++rows;
    // Typed reads while rows are unread send nothing on the connection.
    EXPECT_EQ(rs->GetInt(1), rows);
    EXPECT_EQ(rs->GetString(2), "r" + std::to_string(rows));
    EXPECT_FALSE(rs->IsNull(2));
  }
  EXPECT_EQ(rows, 3);
  try {
    rs->First();
    FAIL();
  } catch (const EDbSQLException& e) {
    EXPECT_EQ(e.Message(), "Operation is not allowed in FORWARD ONLY mode");
  }
  rs->Close();
  EXPECT_EQ(Statement->ExecuteUpdate("SELECT 1"), 1);  // the connection is in step
}

TEST_F(MySQLStatementTest, AStreamCutOffByTheServerRaisesInsteadOfEnding) {
  Ref<IDbConnection> victim = ConnectTo(Database());
  Ref<IDbResultSet> id = victim->CreateStatement()->ExecuteQuery("SELECT CONNECTION_ID()");
  ASSERT_TRUE(id->Next());
  const int64_t victimId = id->GetLong(1);
  id->Close();
  TStringList options;
  options.Add("useresult=true");
  Ref<IDbStatement> streaming = victim->CreateStatementWithParams(&options);
  streaming->SetResultSetType(rkForwardOnly);
  Ref<IDbResultSet> rs = streaming->ExecuteQuery(
      "SELECT a.seq, REPEAT('x', 100) FROM seq_1_to_1000 a, seq_1_to_1000 b");
  ASSERT_TRUE(rs->Next());
  Statement->ExecuteUpdate("KILL " + std::to_string(victimId));
  // The rows already on their way are read, then the loss shows as an
  // error: never as an ordinary end of a result of a million rows.
  int rows = 1;
  try {
    while (rows < 1000000 && rs->Next()) ++rows;
    FAIL() << "the cut-off result ended normally after " << rows << " rows";
  } catch (const EDbSQLException& e) {
    EXPECT_NE(e.ErrorCode(), 0);
  }
  EXPECT_LT(rows, 1000000);
}

// A cached result fills its rows straight from the client's texts; every
// value must be what the native result's getter of the column's own type
// reads, nulls and zero dates included.
TEST_F(MySQLStatementTest, CachedRowsHoldWhatTheNativeGettersRead) {
  Exec({"SET SESSION sql_mode=''", "DROP TABLE IF EXISTS kinds",
        "CREATE TABLE kinds (id INT PRIMARY KEY, ti TINYINT, tu TINYINT UNSIGNED, si SMALLINT, "
        "iu INT UNSIGNED, bi BIGINT, bu BIGINT UNSIGNED, f FLOAT, d DOUBLE, dc DECIMAL(10,2), "
        "dz DECIMAL(12,0), c CHAR(5), v VARCHAR(20), t TEXT, b BLOB, dt DATE, tm TIME, "
        "ts DATETIME, y YEAR, e ENUM('Y','N'), vb VARBINARY(8))",
        "INSERT INTO kinds VALUES "
        "(1, 1, 2, 3, 4, 5, 6, 1.5, 2.25, 3.50, 7, 'abc', 'plain', 'text', 'blob', "
        "'2005-03-15', '12:30:45', '2005-03-15 12:30:45', 2005, 'Y', 'vb'),"
        "(2, -128, 255, -32768, 4294967295, -9223372036854775808, 18446744073709551615, "
        "-0.125, 1e300, -12345678.91, 123456789012, '', 'ÄŤřžý', REPEAT('t', 9000), "
        "REPEAT('b', 70000), '0000-00-00', '00:00:00', '0000-00-00 00:00:00', 0, 'N', ''),"
        "(3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
        "NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
        "(4, 0, 0, 0, 0, 0, 0, 0, 0.1, 0.01, 0, 'x', 'two words', '', '', '1999-12-31', "
        "'23:59:59', '1999-12-31 23:59:59', 1999, '', 'x')"});
  const std::string sql = "SELECT * FROM kinds ORDER BY id";
  Ref<IDbResultSet> native = Connection->CreateStatement()->ExecuteQuery(sql);
  Ref<IDbStatement> cachedStatement = Connection->CreateStatement();
  cachedStatement->SetResultSetConcurrency(raUpdatable);
  Ref<IDbResultSet> cached = cachedStatement->ExecuteQuery(sql);
  ASSERT_FALSE(Supports<TDbMySQLResultSet>(cached));
  Ref<IDbResultSetMetadata> metadata = cached->GetMetadata();
  const int32_t count = metadata->GetColumnCount();
  int rows = 0;
  while (native->Next()) {
    ASSERT_TRUE(cached->Next());
    ++rows;
    for (int32_t i = 1; i <= count; ++i) {
      SCOPED_TRACE("row " + std::to_string(rows) + ", column " + metadata->GetColumnLabel(i));
      const TDbSQLType type = metadata->GetColumnType(i);
      switch (type) {
        case stBoolean:
          EXPECT_EQ(cached->GetBoolean(i), native->GetBoolean(i));
          break;
        case stByte:
          EXPECT_EQ(cached->GetByte(i), native->GetByte(i));
          break;
        case stShort:
          EXPECT_EQ(cached->GetShort(i), native->GetShort(i));
          break;
        case stInteger:
          EXPECT_EQ(cached->GetInt(i), native->GetInt(i));
          break;
        case stLong:
          EXPECT_EQ(cached->GetLong(i), native->GetLong(i));
          break;
        case stFloat:
          EXPECT_EQ(cached->GetFloat(i), native->GetFloat(i));
          break;
        case stDouble:
          EXPECT_EQ(cached->GetDouble(i), native->GetDouble(i));
          break;
        case stBigDecimal:
          EXPECT_EQ(cached->GetBigDecimal(i), native->GetBigDecimal(i));
          break;
        case stDate:
          EXPECT_EQ(cached->GetDate(i), native->GetDate(i));
          break;
        case stTime:
          EXPECT_EQ(cached->GetTime(i), native->GetTime(i));
          break;
        case stTimestamp:
          EXPECT_EQ(cached->GetTimestamp(i), native->GetTimestamp(i));
          break;
        case stBytes:
          EXPECT_EQ(cached->GetBytes(i), native->GetBytes(i));
          break;
        default:
          EXPECT_EQ(cached->GetString(i), native->GetString(i));
          break;
      }
      // The cache keeps what the getter read, nulls as nulls.
      const bool nativeNull = native->WasNull();
      EXPECT_EQ(cached->WasNull(), nativeNull);
      EXPECT_EQ(cached->IsNull(i), nativeNull);
    }
  }
  EXPECT_EQ(rows, 4);
  EXPECT_FALSE(cached->Next());
}

// A column has the same type whether its result is stored, streamed or
// cached: bytes for the binary types, a text for a text with a binary
// collation, and each path reads the same value.
TEST_F(MySQLStatementTest, AColumnHasOneTypeOnEveryPath) {
  Exec({"DROP TABLE IF EXISTS bin_kinds",
        "CREATE TABLE bin_kinds (vb VARBINARY(8), b BINARY(3), vt VARCHAR(8) COLLATE cp1250_bin)",
        "INSERT INTO bin_kinds VALUES ('ab', 'x', 'Ab'), ('', '', '')"});
  const std::string sql = "SELECT vb, b, vt FROM bin_kinds ORDER BY vt DESC";
  const TDbSQLType expected[] = {stBytes, stBytes, stString};
  const TByteDynArray bytes[2][2] = {{{'a', 'b'}, {'x', 0, 0}}, {{}, {0, 0, 0}}};
  TStringList options;
  options.Add("useresult=true");
  Ref<IDbStatement> streaming = Connection->CreateStatementWithParams(&options);
  streaming->SetResultSetType(rkForwardOnly);
  Ref<IDbStatement> cachedStatement = Connection->CreateStatement();
  cachedStatement->SetResultSetConcurrency(raUpdatable);
  const struct {
    const char* Path;
    Ref<IDbStatement> Statement;
  } paths[] = {{"stored", Connection->CreateStatement()},
               {"streamed", streaming},
               {"cached", cachedStatement}};
  for (const auto& path : paths) {
    SCOPED_TRACE(path.Path);
    Ref<IDbResultSet> rs = path.Statement->ExecuteQuery(sql);
    for (int row = 0; row < 2; ++row) {
      ASSERT_TRUE(rs->Next());
      for (int32_t i = 1; i <= 3; ++i)
        EXPECT_EQ(rs->GetMetadata()->GetColumnType(i), expected[i - 1]) << "column " << i;
      EXPECT_EQ(rs->GetBytes(1), bytes[row][0]);
      EXPECT_EQ(rs->GetBytes(2), bytes[row][1]);
      EXPECT_EQ(rs->GetString(3), row == 0 ? "Ab" : "");
    }
    EXPECT_FALSE(rs->Next());
    rs->Close();
  }
}

// A prepared SELECT run again describes its columns as the catalog has them
// at each run: what one run learnt serves the next only while the catalog
// is not cleared (a table changed through this connection clears it) and
// the columns come back described alike (a parameter in the select list
// changes the label).
TEST_F(MySQLStatementTest, APreparedSelectDescribesItsColumnsAsTheyAreAtEachRun) {
  Exec({"DROP TABLE IF EXISTS learn",
        "CREATE TABLE learn (id INT PRIMARY KEY, flag ENUM('Y','N') DEFAULT 'N', note VARCHAR(9))",
        "INSERT INTO learn VALUES (1, 'Y', 'one'), (2, 'N', 'two')"});
  Ref<IDbPreparedStatement> select =
      Connection->PrepareStatement("SELECT id, flag, note AS n FROM learn WHERE id = ?");
  auto run = [&](int32_t id) {
    select->SetInt(1, id);
    Ref<IDbResultSet> rs = select->ExecuteQueryPrepared();
    EXPECT_TRUE(rs->Next());
    return rs;
  };
  for (int32_t id : {1, 2, 1}) {
    Ref<IDbResultSet> rs = run(id);
    Ref<IDbResultSetMetadata> m = rs->GetMetadata();
    EXPECT_EQ(m->GetColumnType(2), stBoolean);
    EXPECT_EQ(rs->GetBoolean(2), id == 1);
    EXPECT_EQ(m->GetColumnName(3), "note");
    EXPECT_EQ(m->GetTableName(3), "learn");
    EXPECT_EQ(m->GetDefaultValue(2), "'N'");
    rs->Close();
  }
  Statement->ExecuteUpdate("ALTER TABLE learn MODIFY flag VARCHAR(3) DEFAULT 'no'");
  Statement->ExecuteUpdate("ALTER TABLE learn CHANGE note remark VARCHAR(9)");
  // The SELECT names a column that is gone now: the server refuses it.
  EXPECT_THROW(run(1), EDbSQLException);
  select = Connection->PrepareStatement("SELECT id, flag, remark AS n FROM learn WHERE id = ?");
  for (int32_t id : {1, 2}) {
    Ref<IDbResultSet> rs = run(id);
    Ref<IDbResultSetMetadata> m = rs->GetMetadata();
    EXPECT_EQ(m->GetColumnType(2), stString);
    EXPECT_EQ(rs->GetString(2), id == 1 ? "Y" : "N");
    EXPECT_EQ(m->GetColumnName(3), "remark");
    EXPECT_EQ(m->GetDefaultValue(2), "'no'");
    rs->Close();
  }
  Statement->ExecuteUpdate("ALTER TABLE learn MODIFY flag ENUM('Y','N')");
  EXPECT_EQ(run(2)->GetMetadata()->GetColumnType(2), stBoolean);

  // The first column is the parameter itself: its label follows the value.
  Statement->ExecuteUpdate("ALTER TABLE learn CHANGE remark note VARCHAR(9)");
  Ref<IDbPreparedStatement> labelled =
      Connection->PrepareStatement("SELECT ?, note FROM learn WHERE id = 1");
  for (const char* value : {"note", "x", "note"}) {
    labelled->SetString(1, value);
    Ref<IDbResultSet> rs = labelled->ExecuteQueryPrepared();
    ASSERT_TRUE(rs->Next());
    Ref<IDbResultSetMetadata> m = rs->GetMetadata();
    EXPECT_EQ(m->GetColumnLabel(1), value);
    EXPECT_EQ(m->GetColumnName(2), "note");
    EXPECT_EQ(rs->GetString(1), value);
    EXPECT_EQ(rs->GetString(2), "one");
    rs->Close();
  }
}

// A cached result that was not asked to stream is read as a stream into
// the cache when the query runs: the catalog it is described from is read
// before the query (no catalog statement meets unread rows), the columns
// take the catalog's types, and the connection is free at once.
TEST_F(MySQLStatementTest, AnUpdatableResultIsReadOnceIntoTheCache) {
  Exec({"DROP TABLE IF EXISTS once",
        "CREATE TABLE once (id INT PRIMARY KEY, flag ENUM('Y','N'), price DECIMAL(10,2))",
        "INSERT INTO once VALUES (1, 'Y', 1.50), (2, 'N', 2.25), (3, 'Y', NULL)"});
  Ref<IDbStatement> statement = Connection->CreateStatement();
  statement->SetResultSetConcurrency(raUpdatable);
  ScopedLogRecorder log;
  const std::string query = "SELECT id, flag, price FROM once ORDER BY id";
  Ref<IDbResultSet> rs = statement->ExecuteQuery(query);
  bool catalogRead = false;
  for (const RecordedEvent& e : log.Events()) {
    EXPECT_EQ(e.ErrorCode, 0) << e.Message << ": " << e.Error;
    catalogRead = catalogRead || e.Message.rfind("SHOW COLUMNS", 0) == 0;
  }
  EXPECT_TRUE(catalogRead);
  ASSERT_FALSE(log.Events().empty());
  EXPECT_EQ(log.Events().back().Message, query);  // after the catalog statements
  EXPECT_EQ(rs->GetMetadata()->GetColumnType(2), stBoolean);
  EXPECT_EQ(rs->GetMetadata()->GetColumnName(3), "price");
  // Another statement runs while the result is still open.
  EXPECT_EQ(Statement->ExecuteUpdate("UPDATE once SET flag = 'N' WHERE id = 1"), 1);
  ASSERT_TRUE(rs->Next());
  EXPECT_TRUE(rs->GetBoolean(2));
  ASSERT_TRUE(rs->Last());
  EXPECT_EQ(rs->GetInt(1), 3);
  EXPECT_TRUE(rs->IsNull(3));
  ASSERT_TRUE(rs->Previous());
  EXPECT_EQ(rs->GetDouble(3), 2.25);
}

TEST_F(MySQLStatementTest, ZeroDatesReadAsNull) {
  Exec({"SET SESSION sql_mode=''", "DROP TABLE IF EXISTS zd",
        "CREATE TABLE zd (dt DATETIME, d DATE, t TIME, ts TIMESTAMP NULL)",
        "INSERT INTO zd VALUES ('0000-00-00 00:00:00', '0000-00-00', '00:00:00', "
        "'2005-03-15 12:30:45')"});
  Ref<IDbResultSet> rs =
      Statement->ExecuteQuery("SELECT dt, d, t, ts, DATE_FORMAT(ts, '%Y%m%d%H%i%s') FROM zd");
  ASSERT_TRUE(rs->Next());
  EXPECT_TRUE(rs->IsNull(1));
  EXPECT_EQ(rs->GetTimestamp(1), 0);
  EXPECT_TRUE(rs->WasNull());
  EXPECT_EQ(rs->GetDate(2), 0);
  EXPECT_TRUE(rs->WasNull());
  // A zero time is a time like any other.
  EXPECT_EQ(rs->GetTime(3), 0);
  EXPECT_FALSE(rs->WasNull());
  EXPECT_FALSE(rs->IsNull(3));
  EXPECT_EQ(rs->GetString(3), "00:00:00");
  // A zero date is null on every getter.
  EXPECT_EQ(rs->GetString(1), "");
  EXPECT_TRUE(rs->WasNull());
  EXPECT_EQ(rs->GetPChar(2), nullptr);
  const TDateTime moment = EncodeDate(2005, 3, 15) + EncodeTime(12, 30, 45, 0);
  EXPECT_NEAR(rs->GetTimestamp(4), moment, 1e-9);
  EXPECT_FALSE(rs->WasNull());
  EXPECT_EQ(rs->GetDate(4), EncodeDate(2005, 3, 15));
  EXPECT_NEAR(rs->GetTime(4), EncodeTime(12, 30, 45, 0), 1e-9);
  // A compact 14-digit text read as a time stamp.
  EXPECT_NEAR(rs->GetTimestamp(5), moment, 1e-9);
}

TEST_F(MySQLStatementTest, ValuesAreConvertedFromTheirText) {
  Exec({"DROP TABLE IF EXISTS bl", "CREATE TABLE bl (b BLOB)"});
  Ref<IDbPreparedStatement> insert = Connection->PrepareStatement("INSERT INTO bl VALUES (?)");
  const std::string bytes("a\0b\0", 4);
  insert->SetBytes(1, TByteDynArray(bytes.begin(), bytes.end()));
  insert->ExecuteUpdatePrepared();
  Ref<IDbResultSet> rs = Statement->ExecuteQuery("SELECT b FROM bl");
  ASSERT_TRUE(rs->Next());
  EXPECT_EQ(rs->GetString(1), bytes);
  EXPECT_EQ(rs->GetBytes(1).size(), 4u);
  EXPECT_EQ(rs->GetBlob(1)->GetString(), bytes);

  // A text column's text is read as a cache of it reads it: booleans by
  // their words, integers only from integer texts, and a value beyond the
  // getter's range raises.
  struct Case {
    const char* Text;
    bool Boolean;
    int8_t Byte;  // kRefused: GetByte raises
    int32_t Int;
  };
  constexpr int8_t kRefused = 99;
  const Case cases[] = {{"yes", true, 0, 0},    {"t", true, 0, 0},
                        {"1", false, 1, 1},     {"-3", false, -3, -3},
                        {"N", false, 0, 0},     {"0", false, 0, 0},
                        {"abc", false, 0, 0},   {"300", false, kRefused, 300},
                        {"12abc", false, 0, 0}, {"12.50", false, 0, 0}};
  for (const Case& c : cases) {
    rs = Statement->ExecuteQuery(std::string("SELECT '") + c.Text + "'");
    ASSERT_TRUE(rs->Next());
    EXPECT_EQ(rs->GetBoolean(1), c.Boolean) << c.Text;
    if (c.Byte == kRefused)
      EXPECT_THROW(rs->GetByte(1), EDbSQLException) << c.Text;
    else
      EXPECT_EQ(rs->GetByte(1), c.Byte) << c.Text;
    EXPECT_EQ(rs->GetInt(1), c.Int) << c.Text;
  }
  // Numbers of a numeric column are cut toward zero.
  rs = Statement->ExecuteQuery("SELECT CAST('12.50' AS DECIMAL(10,2)), -7.9e0, 300");
  ASSERT_TRUE(rs->Next());
  EXPECT_EQ(rs->GetInt(1), 12);
  EXPECT_EQ(rs->GetInt(2), -7);
  EXPECT_TRUE(rs->GetBoolean(3));
  EXPECT_THROW(rs->GetByte(3), EDbSQLException);
  rs = Statement->ExecuteQuery("SELECT '$2.5', NULL");
  ASSERT_TRUE(rs->Next());
  EXPECT_DOUBLE_EQ(rs->GetDouble(1), 2.5);
  EXPECT_EQ(rs->GetString(2), "");
  EXPECT_TRUE(rs->WasNull());
}

// The client's field descriptions, completed from the catalog on the first
// typed read: a column traced to a table column takes the catalog's type.
TEST_F(MySQLStatementTest, ColumnsAreDescribedFromFieldsAndCatalog) {
  Exec({"DROP TABLE IF EXISTS ty",
        "CREATE TABLE ty (id INT AUTO_INCREMENT PRIMARY KEY, tu TINYINT UNSIGNED, sm SMALLINT, "
        "bi BIGINT UNSIGNED, f FLOAT, d DOUBLE, dc DECIMAL(10,2), v VARCHAR(10) NOT NULL, "
        "tx TEXT, bb BLOB, dt DATE, tm TIME, dtt DATETIME, e ENUM('Y','N'))"});
  Ref<IDbResultSet> rs = Statement->ExecuteQuery("SELECT ty.*, 1.5 * 2 AS expr FROM ty");
  Ref<IDbResultSetMetadata> md = rs->GetMetadata();
  const TDbSQLType expected[] = {stInteger, stShort,  stShort,     stBigDecimal,  stFloat,
                                 stDouble,  stDouble, stString,    stAsciiStream, stBinaryStream,
                                 stDate,    stTime,   stTimestamp, stBoolean,     stDouble};
  ASSERT_EQ(md->GetColumnCount(), 15);
  for (int i = 1; i <= 15; ++i) EXPECT_EQ(md->GetColumnType(i), expected[i - 1]) << i;
  EXPECT_EQ(md->GetColumnLabel(1), "id");
  EXPECT_EQ(md->GetColumnName(1), "id");
  EXPECT_EQ(md->GetCatalogName(1), Database());
  EXPECT_TRUE(md->IsWritable(2));
  EXPECT_EQ(md->GetTableName(1), "ty");
  EXPECT_TRUE(md->IsAutoIncrement(1));
  EXPECT_EQ(md->IsNullable(1), nlNullable);  // the server fills it
  EXPECT_EQ(md->IsNullable(8), nlNoNulls);
  EXPECT_FALSE(md->IsSigned(2));
  EXPECT_TRUE(md->IsSigned(3));
  EXPECT_EQ(md->GetScale(7), 2);
  EXPECT_TRUE(md->IsReadOnly(15));  // an expression belongs to no table
  EXPECT_EQ(md->GetTableName(15), "");
}

// A failure carries the server's error number and its SQL state, so a
// program can tell a broken key from a syntax error or a missing table.
TEST_F(MySQLStatementTest, FailuresCarryTheServersSqlState) {
  Exec({"DROP TABLE IF EXISTS sqlstate_t", "CREATE TABLE sqlstate_t (n INT PRIMARY KEY)",
        "INSERT INTO sqlstate_t VALUES (1)"});
  const struct {
    const char* Sql;
    int32_t Code;
    const char* State;
  } cases[] = {
      {"INSERT INTO sqlstate_t VALUES (1)", 1062, "23000"},
      {"SELEC 1", 1064, "42000"},
      {"SELECT * FROM no_such_table", 1146, "42S02"},
  };
  for (const auto& c : cases) {
    try {
      Statement->ExecuteUpdate(c.Sql);
      ADD_FAILURE() << c.Sql << " did not fail";
    } catch (const EDbSQLException& e) {
      EXPECT_EQ(e.ErrorCode(), c.Code) << c.Sql;
      EXPECT_EQ(e.SqlState(), c.State) << c.Sql;
    }
  }
}

}  // namespace
