// Statements, parameters, result sets and blobs against a real Firebird
// server: values through real prepared statements and back, update counts,
// the refusal of a command given as a query, procedures and generators.

#include <gtest/gtest.h>

#include <string>

#include "db/dbc/sql_exception.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/streams.h"
#include "db/drivers/interbase/interbase_prepared_statement.h"
#include "tests/db/drivers/interbase/fb_test_server.h"

namespace {

class FbStatementTest : public FbFixture {};

// Scaled integers of every width, fixed-length texts, BOOLEAN as Firebird 3
// reports it, dates with fractions of a second and nulls: each type is
// reported as the layer's type and its value comes back through the typed
// getters of the native and of the cached result.
TEST_F(FbStatementTest, ValuesRoundTripThroughPreparedStatements) {
  Recreate("fb_values",
           "id INT PRIMARY KEY, n52 NUMERIC(5,2), n152 NUMERIC(15,2), n186 NUMERIC(18,6), "
           "c10 CHAR(10), v VARCHAR(40), b BOOLEAN, d DATE, t TIME, ts TIMESTAMP, "
           "dp DOUBLE PRECISION, fl FLOAT, bi BIGINT, si SMALLINT");
  const TDateTime moment = EncodeDate(2005, 3, 15) + EncodeTime(12, 30, 45, 123);
  Ref<IDbPreparedStatement> insert = Connection->PrepareStatement(
      "INSERT INTO fb_values VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  insert->SetInt(1, 1);
  insert->SetBigDecimal(2, 456.78L);
  insert->SetBigDecimal(3, -1234567890123.45L);
  insert->SetBigDecimal(4, 1.234567L);
  insert->SetString(5, "ab");
  insert->SetString(6, "Příliš žluťoučký kůň");
  insert->SetBoolean(7, true);
  insert->SetDate(8, EncodeDate(1858, 11, 17));
  insert->SetTime(9, EncodeTime(23, 59, 58, 500));
  insert->SetTimestamp(10, moment);
  insert->SetDouble(11, 0.1);
  insert->SetFloat(12, 1.5f);
  insert->SetLong(13, -9000000000000000123LL);
  insert->SetShort(14, -32768);
  EXPECT_EQ(insert->ExecuteUpdatePrepared(), 1);
  insert->SetInt(1, 2);
  for (int i = 2; i <= 14; ++i) insert->SetNull(i, stString);
  EXPECT_EQ(insert->ExecuteUpdatePrepared(), 1);

  const TDbSQLType types[] = {stInteger, stDouble, stBigDecimal, stBigDecimal, stString,
                              stString,  stBoolean, stDate,  stTime,       stTimestamp,
                              stDouble,  stFloat,  stLong,   stShort};
  for (bool forwardOnly : {true, false}) {
    SCOPED_TRACE(forwardOnly ? "native" : "cached");
    Ref<IDbStatement> statement = Connection->CreateStatement();
    if (forwardOnly) statement->SetResultSetType(rkForwardOnly);
    Ref<IDbResultSet> rs = statement->ExecuteQuery("SELECT * FROM fb_values ORDER BY id");
    Ref<IDbResultSetMetadata> md = rs->GetMetadata();
    ASSERT_EQ(md->GetColumnCount(), 14);
    for (int i = 1; i <= 14; ++i) EXPECT_EQ(md->GetColumnType(i), types[i - 1]) << i;
    ASSERT_TRUE(rs->Next());
    EXPECT_DOUBLE_EQ(rs->GetDouble(2), 456.78);
    EXPECT_EQ(rs->GetInt(2), 456);
    EXPECT_EQ(rs->GetString(2), "456.78");
    EXPECT_EQ(rs->GetString(3), "-1234567890123.45");
    EXPECT_EQ(rs->GetString(4), "1.234567");
    EXPECT_EQ(rs->GetString(5), "ab");
    EXPECT_EQ(rs->GetString(6), "Příliš žluťoučký kůň");
    EXPECT_TRUE(rs->GetBoolean(7));
    EXPECT_EQ(rs->GetDate(8), EncodeDate(1858, 11, 17));
    EXPECT_NEAR(rs->GetTime(9), EncodeTime(23, 59, 58, 500), 1e-9);
    EXPECT_NEAR(rs->GetTimestamp(10), moment, 1e-9);
    EXPECT_DOUBLE_EQ(rs->GetDouble(11), 0.1);
    EXPECT_FLOAT_EQ(rs->GetFloat(12), 1.5f);
    EXPECT_EQ(rs->GetLong(13), -9000000000000000123LL);
    EXPECT_EQ(rs->GetShort(14), -32768);
    ASSERT_TRUE(rs->Next());
    for (int i = 2; i <= 14; ++i) {
      EXPECT_TRUE(rs->IsNull(i)) << i;
      EXPECT_EQ(rs->GetString(i), "") << i;
      EXPECT_TRUE(rs->WasNull()) << i;
    }
    EXPECT_FALSE(rs->Next());
  }
  // Firebird itself reads the values as they were meant.
  EXPECT_EQ(Seen("SELECT n52 FROM fb_values WHERE id = 1"), "456.78");
  EXPECT_EQ(Seen("SELECT CAST(n186 AS VARCHAR(30)) FROM fb_values WHERE id = 1"), "1.234567");
  EXPECT_EQ(Seen("SELECT CAST(ts AS VARCHAR(30)) FROM fb_values WHERE id = 1"),
            "2005-03-15 12:30:45.1230");
  EXPECT_EQ(Seen("SELECT COUNT(*) FROM fb_values WHERE b"), "1");
}

// A 40,000-byte blob goes out and comes back in its segments; a text blob
// reads as text; a null blob gives no blob; the lazy blob of "cashedblob"
// off reads its content when used.
TEST_F(FbStatementTest, BlobsInSegments) {
  Recreate("fb_blobs", "id INT, b BLOB SUB_TYPE 0, t BLOB SUB_TYPE TEXT");
  std::string bytes;
  for (int i = 0; i < 40000; ++i) bytes += static_cast<char>(i * 7 % 256);
  Ref<IDbPreparedStatement> insert =
      Connection->PrepareStatement("INSERT INTO fb_blobs VALUES (?, ?, ?)");
  insert->SetInt(1, 1);
  TStringStream stream(bytes);
  insert->SetBinaryStream(2, &stream);
  insert->SetString(3, std::string(5000, 't'));
  insert->ExecuteUpdatePrepared();
  insert->SetInt(1, 2);
  insert->SetBytes(2, TByteDynArray(bytes.begin(), bytes.begin() + 100));
  insert->SetNull(3, stAsciiStream);
  insert->ExecuteUpdatePrepared();
  EXPECT_EQ(Seen("SELECT OCTET_LENGTH(b) FROM fb_blobs WHERE id = 1"), "40000");

  for (const char* cached : {"true", "N"}) {
    SCOPED_TRACE(cached);
    TStringList options;
    options.Add(std::string("cashedblob=") + cached);
    Ref<IDbStatement> statement = Connection->CreateStatementWithParams(&options);
    statement->SetResultSetType(rkForwardOnly);
    Ref<IDbResultSet> rs = statement->ExecuteQuery("SELECT b, t FROM fb_blobs ORDER BY id");
    ASSERT_TRUE(rs->Next());
    EXPECT_EQ(rs->GetBlob(1)->GetString(), bytes);
    EXPECT_EQ(rs->GetString(2), std::string(5000, 't'));
    ASSERT_TRUE(rs->Next());
    EXPECT_EQ(BytesToString(rs->GetBytes(1)), bytes.substr(0, 100));
    EXPECT_FALSE(rs->GetBlob(2));
    EXPECT_TRUE(rs->WasNull());
  }
}

// Update counts of the statement kinds; a query counts its rows; a command
// given as a query is refused before it runs and leaves no server statement
// open.
TEST_F(FbStatementTest, CountsAndRefusedQueries) {
  Recreate("fb_rows", "n INT PRIMARY KEY, s VARCHAR(10)");
  EXPECT_EQ(Statement->ExecuteUpdate("INSERT INTO fb_rows SELECT 1, 'a' FROM RDB$DATABASE UNION "
                                     "ALL SELECT 2, 'b' FROM RDB$DATABASE"),
            2);
  EXPECT_EQ(Statement->ExecuteUpdate("UPDATE fb_rows SET s = 'x'"), 2);
  EXPECT_EQ(Statement->ExecuteUpdate("DELETE FROM fb_rows WHERE n = 99"), 0);
  EXPECT_EQ(Statement->ExecuteUpdate("SELECT n FROM fb_rows"), 2);
  EXPECT_EQ(Statement->ExecuteUpdate("COMMIT"), -1);
  EXPECT_FALSE(Statement->Execute("INSERT INTO fb_rows VALUES (3, 'c')"));
  EXPECT_EQ(Statement->GetUpdateCount(), 1);
  EXPECT_TRUE(Statement->Execute("SELECT n FROM fb_rows ORDER BY n"));
  Ref<IDbResultSet> rs = Statement->GetResultSet();
  ASSERT_TRUE(rs);
  EXPECT_TRUE(rs->Last());
  EXPECT_EQ(rs->GetInt(1), 3);

  const std::string open =
      "SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION";
  Ref<IDbStatement> fresh = Connection->CreateStatement();
  fresh->SetResultSetType(rkForwardOnly);
  auto openStatements = [&] {
    Ref<IDbResultSet> count = fresh->ExecuteQuery(open);
    count->Next();
    const int n = count->GetInt(1);
    count->Close();
    return n;
  };
  const int before = openStatements();
  try {
    Statement->ExecuteQuery("UPDATE fb_rows SET s = 'y'");
    FAIL() << "a command opened a result set";
  } catch (const EDbSQLException& e) {
    EXPECT_EQ(e.Message(), "Cannot retrieve Resultset data");
  }
  EXPECT_EQ(openStatements(), before);
  EXPECT_EQ(Seen("SELECT COUNT(*) FROM fb_rows WHERE s = 'y'"), "0");
  // A server error frees the statement too.
  EXPECT_THROW(Statement->ExecuteUpdate("INSERT INTO fb_rows VALUES (1, 'dup')"), EDbSQLException);
  EXPECT_EQ(openStatements(), before);
}

// A server error carries the server's text and SQL code, and the SQL.
TEST_F(FbStatementTest, ServerErrorsKeepTheServersWord) {
  try {
    Statement->ExecuteQuery("SELECT nothing FROM no_such_table");
    FAIL();
  } catch (const EDbSQLException& e) {
    EXPECT_EQ(e.Message().rfind("SQL Error: ", 0), 0u) << e.Message();
    EXPECT_NE(e.Message().find("NO_SUCH_TABLE"), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find(" The SQL: SELECT nothing FROM no_such_table; "),
              std::string::npos);
    EXPECT_EQ(e.ErrorCode(), -204);
  }
}

// A procedure called with its second input never set runs with the first
// and third; its outputs become the output parameters. A selectable
// procedure reads as rows.
TEST_F(FbStatementTest, CallableProcedureWithSkippedParameters) {
  Statement->ExecuteUpdate(
      "CREATE OR ALTER PROCEDURE fb_sum (a INT, b INT) RETURNS (total INT, label VARCHAR(20)) "
      "AS BEGIN total = a + b; label = 'sum'; SUSPEND; END");
  Ref<IDbCallableStatement> call = Connection->PrepareCall("fb_sum");
  call->SetInt(1, 40);
  call->SetInt(3, 2);
  auto* callable = dynamic_cast<TDbInterbase6CallableStatement*>(call.Get());
  ASSERT_TRUE(callable);
  EXPECT_EQ(callable->BuildCallText(false), "EXECUTE PROCEDURE fb_sum(?,?)");
  call->ExecuteUpdatePrepared();
  EXPECT_EQ(call->GetInt(1), 42);
  EXPECT_EQ(call->GetString(2), "sum");

  Ref<IDbCallableStatement> none = Connection->PrepareCall("fb_sum");
  EXPECT_EQ(dynamic_cast<TDbInterbase6CallableStatement*>(none.Get())->BuildCallText(false),
            "EXECUTE PROCEDURE fb_sum");

  Ref<IDbCallableStatement> rows = Connection->PrepareCall("fb_sum");
  rows->SetInt(1, 1);
  rows->SetInt(2, 2);
  Ref<IDbResultSet> rs = rows->ExecuteQueryPrepared();
  ASSERT_TRUE(rs && rs->Next());
  EXPECT_EQ(rs->GetInt(1), 3);
}

// Generators: the current value and the next by the block size; a name
// with a quote is read as it is.
TEST_F(FbStatementTest, Generators) {
  for (const char* name : {"FB_GEN", "fb \"odd\" gen"}) {
    SCOPED_TRACE(name);
    const std::string quoted = std::string(name) == "FB_GEN" ? "FB_GEN" : "\"fb \"\"odd\"\" gen\"";
    Statement->ExecuteUpdate("RECREATE SEQUENCE " + quoted);
    Statement->ExecuteUpdate("ALTER SEQUENCE " + quoted + " RESTART WITH 5");
    Ref<IDbSequence> sequence = Connection->CreateSequence(quoted, 10);
    EXPECT_EQ(sequence->GetCurrentValue(), 5);
    EXPECT_EQ(sequence->GetNextValue(), 15);
    EXPECT_EQ(sequence->GetCurrentValue(), 15);
  }
}

// A row inserted through the cached result takes the defaults the server
// would give: each column's own (also of a table whose name differs only
// where the other's has "_", and of a case-sensitive quoted name), the next
// identity key; a null chosen for the row stays null.
TEST_F(FbStatementTest, CachedInsertsTakeTheColumnDefaults) {
  Recreate("FB_DEF", "ID INT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, NAME VARCHAR(10), "
                     "QTY INT DEFAULT 7, \"Note\" VARCHAR(10) DEFAULT 'it''s', "
                     "PRICE NUMERIC(9,2) DEFAULT 1.25");
  Recreate("FBXDEF", "ID INT, QTY INT DEFAULT 99");
  Statement->ExecuteUpdate("INSERT INTO FB_DEF (NAME) VALUES ('first')");
  Ref<IDbStatement> statement = Connection->CreateStatement();
  statement->SetResultSetConcurrency(raUpdatable);
  Ref<IDbResultSet> rs =
      statement->ExecuteQuery("SELECT ID, NAME, QTY, \"Note\", PRICE FROM FB_DEF");
  rs->MoveToInsertRow();
  rs->UpdateString(2, "second");
  rs->InsertRow();
  EXPECT_EQ(rs->GetInt(1), 2);
  EXPECT_EQ(rs->GetInt(3), 7);
  EXPECT_EQ(rs->GetString(4), "it's");
  EXPECT_DOUBLE_EQ(rs->GetDouble(5), 1.25);
  EXPECT_EQ(Seen("SELECT QTY || '/' || \"Note\" || '/' || PRICE FROM FB_DEF WHERE ID = 2"),
            "7/it's/1.25");
  rs->MoveToInsertRow();
  rs->UpdateString(2, "third");
  rs->UpdateNull(3);
  rs->InsertRow();
  EXPECT_EQ(Seen("SELECT QTY FROM FB_DEF WHERE NAME = 'third'"), "<null>");
  EXPECT_EQ(Seen("SELECT \"Note\" FROM FB_DEF WHERE NAME = 'third'"), "it's");
  // A quoted name with a backslash before "_" is found as it is.
  Recreate("\"fb\\_x\"", "N INT, QTY INT DEFAULT 5");
  Ref<IDbResultSet> odd = statement->ExecuteQuery("SELECT N, QTY FROM \"fb\\_x\"");
  odd->MoveToInsertRow();
  odd->UpdateInt(1, 1);
  odd->InsertRow();
  EXPECT_EQ(odd->GetInt(2), 5);
  EXPECT_EQ(Seen("SELECT QTY FROM \"fb\\_x\""), "5");
  // The catalog names the identity's generator as the key's default.
  Ref<IDbResultSet> id = Connection->GetMetadata()->GetColumns("", "", "FB\\_DEF", "ID");
  ASSERT_TRUE(id->Next());
  EXPECT_TRUE(id->GetBooleanByName("AUTO_INCREMENT"));
  EXPECT_EQ(id->GetStringByName("COLUMN_DEF").rfind("NEXT VALUE FOR \"RDB$", 0), 0u)
      << id->GetStringByName("COLUMN_DEF");
  EXPECT_FALSE(id->Next());
}

}  // namespace
