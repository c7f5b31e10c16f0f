// The "oracle" driver's statements against the stand-in client: marker
// rewriting, prepared statements run more than once, parameter buffers,
// counts and the status check.

#include <gtest/gtest.h>

#include <string>

#include "db/dbc/abstract_blob.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/oracle/oracle_connection.h"
#include "db/drivers/oracle/oracle_prepared_statement.h"
#include "db/drivers/oracle/oracle_tokenizer.h"
#include "db/drivers/oracle/oracle_utils.h"
#include "tests/db/drivers/oracle/oracle_fixture.h"

namespace {

// Only the markers change: every other character, line ends included, stays
// where it was, so a line comment ends where it ended.
TEST(OracleMarkersTest, RewritesMarkersOutsideStringsAndComments) {
  struct Case {
    const char* Sql;
    const char* Expected;
  };
  // One tokenizer serves the whole table, so state left over from one text would spoil the next.
  TDbOracleTokenizer tokenizer;
  for (const Case& c : {
           Case{"SELECT * FROM T WHERE A = ? AND B = '?'",
                "SELECT * FROM T WHERE A = :P1 AND B = '?'"},
           Case{"UPDATE T SET A=?, B=?  WHERE C=1", "UPDATE T SET A=:P1, B=:P2  WHERE C=1"},
           Case{"SELECT 1\n  FROM   DUAL", "SELECT 1\n  FROM   DUAL"},
           Case{"SELECT '?'\n  FROM   DUAL", "SELECT '?'\n  FROM   DUAL"},
           // A line comment keeps its line end: the WHERE after it stays SQL.
           Case{"UPDATE T SET A = ? -- set a\nWHERE ID = 1",
                "UPDATE T SET A = :P1 -- set a\nWHERE ID = 1"},
           Case{"UPDATE T SET A = ? -- it's ?\r\n\tWHERE ID = ?",
                "UPDATE T SET A = :P1 -- it's ?\r\n\tWHERE ID = :P2"},
           Case{"SELECT ? /* ? */ -- ?\n, ?", "SELECT :P1 /* ? */ -- ?\n, :P2"},
           Case{"SELECT ? FROM T -- last ?", "SELECT :P1 FROM T -- last ?"},
           Case{"SELECT ?\n/* a\n ? */?", "SELECT :P1\n/* a\n ? */:P2"},
           Case{"SELECT \"?\" FROM T WHERE A||?=?", "SELECT \"?\" FROM T WHERE A||:P1=:P2"},
           // Strings in the alternative quoting hide "?" and quotes, whatever
           // their delimiter.
           Case{"SELECT q'[it's ?]' FROM T WHERE A = ?", "SELECT q'[it's ?]' FROM T WHERE A = :P1"},
           Case{"SELECT Q'{a'?'}', q'(?)', q'<'?>', q'!?'!' , nq'|?|' FROM T WHERE A IN (?, ?)",
                "SELECT Q'{a'?'}', q'(?)', q'<'?>', q'!?'!' , nq'|?|' FROM T "
                "WHERE A IN (:P1, :P2)"},
           Case{"SELECT q'[a ] [']', ? FROM DUAL", "SELECT q'[a ] [']', :P1 FROM DUAL"},
           // A word q before an ordinary string, and an unclosed one.
           Case{"SELECT q '?', q, ? FROM T", "SELECT q '?', q, :P1 FROM T"},
           Case{"SELECT ? || q'[ ? ", "SELECT :P1 || q'[ ? "},
       }) {
    // Numbers run from 1 in the order of the real markers, and a "?" inside a string, a quoted
    // name or a comment uses none up. In the "it's ?" case the marker after the comment is
    // therefore :P2, not :P3.
    EXPECT_EQ(ConvertOracleParameterMarkers(&tokenizer, c.Sql), c.Expected) << c.Sql;
  }
}

using OracleStatementTest = OracleFixture;

TEST_F(OracleStatementTest, PreparedStatementRunsTwiceAndFreesOnce) {
  Ref<IDbConnection> connection = Connect();
  Exec(connection, {"CREATE TABLE ITEMS (ID NUMBER(9), NAME VARCHAR2(40), PRICE NUMBER(8,2))"});
  {
    // The inner block drops the insert statement before the query is prepared.
    Ref<IDbPreparedStatement> insert =
        connection->PrepareStatement("INSERT INTO ITEMS VALUES (?, ?, ?)");
    // The second pass overwrites the first one's parameters, and each run has to send the values
    // set last.
    for (int i = 1; i <= 2; ++i) {
      insert->SetInt(1, i);
      insert->SetString(2, "seed " + std::to_string(i));
      insert->SetDouble(3, i * 1.25);
      EXPECT_EQ(insert->ExecuteUpdatePrepared(), 1);
    }
    insert->SetInt(1, 3);
    // A null carries no type of its own, so the caller names one for the parameter.
    insert->SetNull(2, stString);
    insert->SetNull(3, stDouble);
    EXPECT_EQ(insert->ExecuteUpdatePrepared(), 1);
    // Three executions, yet a single prepare: later runs reuse the statement already prepared.
    EXPECT_EQ(Standin().Calls("OCIStmtPrepare INSERT INTO ITEMS VALUES (:P1, :P2, :P3)").size(),
              1u);
  }
  Ref<IDbPreparedStatement> query =
      connection->PrepareStatement("SELECT NAME, PRICE FROM ITEMS WHERE ID >= ? ORDER BY ID");
  // The narrower query runs first, so the second run has to return a row the first did not, and a
  // parameter or row count left over would show.
  for (int from : {2, 1}) {
    query->SetInt(1, from);
    Ref<IDbResultSet> rows = query->ExecuteQueryPrepared();
    std::string seen;
    while (rows->Next())
      seen += (rows->IsNull(1) ? "<null>" : rows->GetString(1)) + "=" + rows->GetString(2) + ";";
    // With 2 the rows are items 2 and 3, with 1 all three. Prices are 1 * 1.25 and 2 * 1.25, and
    // the null price of item 3 reads as an empty string.
    EXPECT_EQ(seen, from == 2 ? "seed 2=2.5;<null>=;" : "seed 1=1.25;seed 2=2.5;<null>=;");
    rows->Close();
  }
  // A query's count is the rows it delivered.
  query->SetInt(1, 1);
  EXPECT_EQ(query->ExecuteUpdatePrepared(), 3);
  query->SetInt(1, 9);
  // No ID reaches 9, so the query delivers nothing and the count is 0 instead of the 3 from the
  // run before.
  EXPECT_EQ(query->ExecuteUpdatePrepared(), 0);
  // True says that the statement is a query, not that it found rows; the result it leaves is
  // empty.
  EXPECT_TRUE(query->ExecutePrepared());
  EXPECT_FALSE(query->GetResultSet()->Next());
  // A result reading the statement's handles ends with the statement.
  query->SetInt(1, 1);
  Ref<IDbResultSet> open = query->ExecuteQueryPrepared();
  ASSERT_TRUE(open->Next());
  query->Close();
  // An exception rather than false, so a reader cannot take the closed statement for the end of
  // the rows.
  EXPECT_THROW(open->Next(), EDbSQLException);
}

// A marker before a line comment: the statement prepared keeps the comment's
// line end, so its WHERE still picks the one row.
TEST_F(OracleStatementTest, LineCommentAfterMarkerSwallowsNothing) {
  Ref<IDbConnection> connection = Connect();
  // Three rows with A at 0. Were the WHERE lost in the comment, the update would change them all
  // and report 3 instead of 1.
  Exec(connection, {"CREATE TABLE T (ID NUMBER(9), A NUMBER(9))",
                    "INSERT INTO T SELECT 1, 0 UNION ALL SELECT 2, 0 UNION ALL SELECT 3, 0"});
  Ref<IDbPreparedStatement> update =
      connection->PrepareStatement("UPDATE T SET A = ? -- set a\nWHERE ID = 1");
  update->SetInt(1, 7);
  EXPECT_EQ(update->ExecuteUpdatePrepared(), 1);
  // The journal holds a call a line: the text's own line break ends this one.
  EXPECT_EQ(Standin().Calls("OCIStmtPrepare UPDATE T SET A = :P1 -- set a").size(), 1u);
  // Had the line end been turned into a blank, the WHERE would stand on the same journal line,
  // still inside the comment.
  EXPECT_TRUE(Standin().Calls("OCIStmtPrepare UPDATE T SET A = :P1 -- set a WHERE").empty());
  Ref<IDbResultSet> rows =
      connection->CreateStatement()->ExecuteQuery("SELECT ID, A FROM T ORDER BY ID");
  std::string seen;
  while (rows->Next()) seen += rows->GetString(1) + "=" + rows->GetString(2) + ";";
  // Row 1 alone holds the new 7, which confirms the count from the table itself.
  EXPECT_EQ(seen, "1=7;2=0;3=0;");
}

TEST_F(OracleStatementTest, FailedFetchRaisesAndFreesTheQuery) {
  Ref<IDbConnection> connection = Connect();
  Exec(connection, {"CREATE TABLE T (N NUMBER(9))", "INSERT INTO T SELECT 1 UNION ALL SELECT 2"});
  Ref<IDbResultSet> rows = connection->CreateStatement()->ExecuteQuery("SELECT N FROM T");
  ASSERT_TRUE(rows->Next());
  // Scripted after the first row has arrived, so that the failure strikes in the middle of a
  // result and not when the query is executed.
  Standin().Script("OCIStmtFetch", -1, 20300, "connection lost");
  try {
    rows->Next();
    ADD_FAILURE() << "no error";
  } catch (const EDbSQLException& e) {
    // Code and text are the scripted ones, with just the driver's "SQL Error: " put in front.
    EXPECT_EQ(e.ErrorCode(), 20300);
    EXPECT_EQ(std::string(e.what()), "SQL Error: connection lost");
  }
  // Closing must still work, without a second error, after a fetch has failed.
  rows->Close();
}

TEST_F(OracleStatementTest, ParameterValuesArriveWhole) {
  Ref<IDbConnection> connection = Connect();
  Exec(connection, {"CREATE TABLE V (S VARCHAR2(4000), L NUMBER(18), D DATE, C CLOB)"});
  const std::string text(2000, 'x');
  // Needs more than 32 bits, so a parameter buffer of the wrong width would cut it.
  const int64_t big = 9876543210123LL;
  Ref<IDbPreparedStatement> insert = connection->PrepareStatement("INSERT INTO V VALUES (?,?,?,?)");
  // 2003 characters with an ending unlike the rest, so a value cut short cannot pass for the
  // whole.
  insert->SetString(1, text + "end");
  insert->SetLong(2, big);
  insert->SetTimestamp(3, EncodeDate(2024, 3, 5) + EncodeTime(14, 25, 36, 0));
  Ref<IDbBlob> clob(new TDbAbstractBlob(std::string(3000, 'c').data(), 3000));
  // The stream type tells the driver to send the bytes as character data, to match the CLOB
  // column.
  insert->SetBlob(4, stAsciiStream, clob);
  EXPECT_EQ(insert->ExecuteUpdatePrepared(), 1);
  // Checked while the statement is still open: the temporary object made for the parameter has to
  // go with the execution, not wait for Close.
  EXPECT_EQ(Standin().LiveTemporaryLobs(), 0);
  insert->Close();

  Ref<IDbResultSet> rows = connection->CreateStatement()->ExecuteQuery("SELECT S, L, D, C FROM V");
  ASSERT_TRUE(rows->Next());
  // Read through a fresh statement, so the values come from the table and not from the parameter
  // buffers.
  EXPECT_EQ(rows->GetString(1), text + "end");
  EXPECT_EQ(rows->GetLong(2), big);
  EXPECT_EQ(rows->GetString(3), "2024-03-05 14:25:36");
  EXPECT_EQ(rows->GetBlob(4)->Length(), 3000);
  rows->Close();
}

// Types the client has no buffer of their own for travel as numbers or
// text.
TEST_F(OracleStatementTest, ParametersWithoutABufferOfTheirOwn) {
  Ref<IDbConnection> connection = Connect();
  Exec(connection, {"CREATE TABLE P (B NUMBER(1), D NUMBER(10,3), U VARCHAR2(20), Y RAW(10))"});
  Ref<IDbPreparedStatement> insert = connection->PrepareStatement("INSERT INTO P VALUES (?,?,?,?)");
  insert->SetBoolean(1, true);
  // 12.125 is exact in binary and fits the column's three decimals, so no rounding can blur the
  // comparison.
  insert->SetBigDecimal(2, 12.125L);
  insert->SetUnicodeString(3, u"abc");
  insert->SetBytes(4, TByteDynArray{'h', 'i'});
  EXPECT_EQ(insert->ExecuteUpdatePrepared(), 1);
  insert->Close();
  // Joining the columns in SQL turns them into one text before the driver reads them, so the check
  // rests on what was stored and not on the driver's own conversions. The boolean appears as 1.
  EXPECT_EQ(Value(connection, "SELECT B || '/' || D || '/' || U || '/' || Y FROM P"),
            "1/12.125/abc/hi");
}

TEST_F(OracleStatementTest, ExecuteReportsQueriesAndCounts) {
  Ref<IDbConnection> connection = Connect();
  Ref<IDbStatement> statement = connection->CreateStatement();
  // False means that there is no result set, not that the statement failed; a failure would throw.
  EXPECT_FALSE(statement->Execute("CREATE TABLE T (N NUMBER(9))"));
  EXPECT_FALSE(statement->Execute("INSERT INTO T SELECT 1 UNION ALL SELECT 2"));
  // The count of the insert just run, which added two rows.
  EXPECT_EQ(statement->GetUpdateCount(), 2);
  EXPECT_TRUE(statement->Execute("SELECT N FROM T ORDER BY N"));
  Ref<IDbResultSet> rows = statement->GetResultSet();
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->GetInt(1), 1);
  statement->Close();
}

TEST_F(OracleStatementTest, StatusCheck) {
  Ref<IDbConnection> connection = Connect();
  auto* oracle = dynamic_cast<IDbOracleConnection*>(connection.Get());
  IDbOraclePlainDriver* plain = oracle->GetPlainDriver().Get();
  POCIHandle error = oracle->GetErrorHandle();
  struct Case {
    sword Status;
    int32_t Code;  // 0: no exception
    const char* Message;
  };
  // Statuses 0, 1 and 5 pass without an exception. The others raise one whose code is the status
  // itself and whose text names it. OCI_ERROR is left out, because its code and text come from the
  // client and are tried below.
  for (const Case& c :
       {Case{0, 0, ""}, Case{1, 0, ""}, Case{5, 0, ""}, Case{99, 99, "SQL Error: OCI_NEED_DATA"},
        Case{100, 100, "SQL Error: OCI_NO_DATA"}, Case{-24200, -24200, "SQL Error: OCI_CONTINUE"},
        Case{-3123, -3123, "SQL Error: OCI_STILL_EXECUTING"},
        Case{-2, -2, "SQL Error: OCI_INVALID_HANDLE"}}) {
    try {
      CheckOracleStatus(plain, error, c.Status, lgOther, "TEST");
      // Reached just when nothing was thrown, so a status that should have raised fails here. One
      // that should not have raised fails in the handler, where its expected code is 0.
      EXPECT_EQ(c.Code, 0) << c.Status;
    } catch (const EDbSQLException& e) {
      EXPECT_EQ(e.ErrorCode(), c.Code) << c.Status;
      EXPECT_EQ(std::string(e.what()), c.Message);
    }
  }
  // A failure of the client: its own code and text.
  try {
    // Goes through a real statement, so the error handle holds a genuine failure to report: the
    // code 20100 and the client's own message.
    connection->CreateStatement()->ExecuteQuery("SELECT * FROM NOWHERE");
    ADD_FAILURE() << "no error";
  } catch (const EDbSQLException& e) {
    EXPECT_EQ(e.ErrorCode(), 20100);
    EXPECT_EQ(std::string(e.what()), "SQL Error: ERR-20100: no such table: NOWHERE");
  }
  // A failed update frees its handles and leaves the connection working.
  EXPECT_THROW(connection->CreateStatement()->ExecuteUpdate("UPDATE NOWHERE SET A=1"),
               EDbSQLException);
  // A new query on the same connection, which would fail if the broken update had left it
  // unusable.
  EXPECT_EQ(Value(connection, "SELECT 5"), "5");
}

}  // namespace
