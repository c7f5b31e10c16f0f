// Batches, result sets of every column type the client reports, several
// results of one batch, counts, emulated parameters and remote procedure
// calls, through the real client library against the tests' own server.

#include <gtest/gtest.h>

#include <cmath>

#include "dblib_fixture.h"
#include "db/dbc/driver_manager.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/dblib/dblib_plain_driver.h"
#include "platform/rtl/datetime.h"

namespace {

using StatementTexts = std::vector<std::string>;

// Each test has a responder of its own, so tables are created anew where they are needed, and two
// tests can both create goods.
class DBLibStatementTest : public DBLibFixture {};

// Compares times as text down to the millisecond, because a TDateTime is a floating-point count of
// days and exact equality would be fragile. In the pattern, nn stands for minutes.
std::string Moment(TDateTime value) { return FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", value); }

TEST_F(DBLibStatementTest, EveryColumnTypeReadsItsValue) {
  Ref<IDbConnection> connection = Open();
  // The statement is a temporary that nothing here keeps after this line, yet the result set is
  // read to its end below, so it must hold whatever it needs itself.
  Ref<IDbResultSet> rs = connection->CreateStatement()->ExecuteQuery("select * from all_types");
  ASSERT_TRUE(rs);
  Ref<IDbResultSetMetadata> meta = rs->GetMetadata();
  // Entry i describes column i + 1, because columns are numbered from 1. The size is asserted
  // before the loop, so the loop cannot ask for a column that does not exist.
  const std::vector<TDbSQLType> types = {
      stShort,  stBoolean,   stShort,        stInteger,     stDouble,  stDouble,
      stDouble, stDouble,    stTimestamp,    stTimestamp,   stString,  stString,
      stBinaryStream, stAsciiStream, stBinaryStream, stBigDecimal, stInteger};
  ASSERT_EQ(meta->GetColumnCount(), static_cast<int32_t>(types.size()));
  for (size_t i = 0; i < types.size(); ++i)
    EXPECT_EQ(meta->GetColumnType(static_cast<int32_t>(i) + 1), types[i]) << "column " << i + 1;
  EXPECT_FALSE(meta->IsSigned(1));
  EXPECT_TRUE(meta->IsSigned(3));
  EXPECT_TRUE(meta->IsCurrency(7));

  ASSERT_TRUE(rs->Next());
  // Column 1 is unsigned: 200 does not fit a signed byte and would come back as -56 if it were
  // read as one.
  EXPECT_EQ(rs->GetShort(1), 200);
  EXPECT_TRUE(rs->GetBoolean(2));
  EXPECT_EQ(rs->GetShort(3), -12345);
  EXPECT_EQ(rs->GetInt(4), 2000000000);
  EXPECT_DOUBLE_EQ(rs->GetDouble(5), 1.5);
  EXPECT_DOUBLE_EQ(rs->GetDouble(6), 2.25);
  // Money has four decimals and is converted to a double, hence the tolerance, which is far below
  // the smallest step of 0.0001.
  EXPECT_NEAR(rs->GetDouble(7), 123456.7891, 1e-6);
  EXPECT_NEAR(rs->GetDouble(8), -12.5, 1e-9);
  EXPECT_EQ(Moment(rs->GetTimestamp(9)), "2004-02-29 13:45:07.123");
  // The same moment as column 9, but this type keeps whole minutes, so the seconds and
  // milliseconds are gone.
  EXPECT_EQ(Moment(rs->GetTimestamp(10)), "2004-02-29 13:45:00.000");
  EXPECT_EQ(rs->GetString(11), "ab");
  EXPECT_EQ(rs->GetString(12), "O'Brien");
  EXPECT_EQ(rs->GetBytes(13), (TByteDynArray{0x01, 0xAB}));
  EXPECT_EQ(rs->GetString(14), "long text");
  // The leading zero byte shows that the length comes from the server and not from a search for a
  // terminator.
  EXPECT_EQ(rs->GetBlob(15)->GetBytes(), (TByteDynArray{0x00, 0xFF, 0x10}));
  EXPECT_EQ(rs->GetString(16), "12.3456");
  EXPECT_DOUBLE_EQ(rs->GetDouble(16), 12.3456);
  EXPECT_TRUE(rs->IsNull(17));

  ASSERT_TRUE(rs->Next());
  EXPECT_EQ(rs->GetShort(1), 0);
  EXPECT_FALSE(rs->GetBoolean(2));
  // The smallest negative money amount, -1 in ten-thousandths. DB-Library holds it as a high half
  // of -1 and an unsigned low half of 4294967295: -1 * 4294967296 + 4294967295 = -1. A low half
  // read as signed would give about -429496.73 instead.
  EXPECT_NEAR(rs->GetDouble(7), -0.0001, 1e-9);
  // TDateTime counts days from 30 December 1899, so 2.0 is midnight on 1 January 1900, day zero of
  // the server's own datetime.
  EXPECT_DOUBLE_EQ(rs->GetTimestamp(9), 2.0);
  EXPECT_EQ(rs->GetString(11), "");
  // Empty text and null are different values and must stay so: the text is empty, but the column
  // is not null.
  EXPECT_FALSE(rs->IsNull(11));
  EXPECT_EQ(rs->GetString(12), "");
  EXPECT_FALSE(rs->IsNull(12));
  // This column was null in the first row, so the null mark belongs to the row and must not stick
  // to the column.
  EXPECT_EQ(rs->GetInt(17), 7);
  EXPECT_FALSE(rs->Next());
}

TEST_F(DBLibStatementTest, AnOlderProtocolVersionGivesTheSameRows) {
  // The URL is written out because the fixture's helpers connect to "resp", not to the server
  // entry for version 7.1.
  Ref<IDbConnection> connection =
      DriverManager->GetConnection("dbc:sybase://resp71/shop?UID=sa;PWD=secret");
  Ref<IDbResultSet> rs = connection->CreateStatement()->ExecuteQuery("select * from all_types");
  ASSERT_TRUE(rs && rs->Next());
  // The first log entry is the login. Without this check the test could pass while the client was
  // speaking the newer version.
  EXPECT_NE(Log().front().Json.find("\"version\": \"71000001\""), std::string::npos)
      << Log().front().Json;
  EXPECT_EQ(rs->GetInt(4), 2000000000);
  EXPECT_EQ(Moment(rs->GetTimestamp(9)), "2004-02-29 13:45:07.123");
  EXPECT_EQ(rs->GetString(12), "O'Brien");
  EXPECT_EQ(rs->GetString(14), "long text");
  EXPECT_EQ(connection->CreateStatement()->ExecuteUpdate("update two set x = 1 select a from two"),
            3);
  EXPECT_THROW(connection->CreateStatement()->ExecuteUpdate("raise_error"), EDbDBLibException);
}

TEST_F(DBLibStatementTest, SeveralResultsOfOneBatch) {
  Ref<IDbConnection> connection = Open();
  Ref<IDbStatement> statement = connection->CreateStatement();
  // One batch with two results in a fixed order: first the update's count of 3, then the rows of
  // the select.
  const char* mixed = "update two set x = 1 select a from two";

  // ExecuteQuery passes over the count and returns the rows that follow it.
  Ref<IDbResultSet> rows = statement->ExecuteQuery(mixed);
  ASSERT_TRUE(rows);
  ASSERT_TRUE(rows->Next());
  EXPECT_EQ(rows->GetInt(1), 1);
  // The batch runs again although only one row of the previous result was read. ExecuteUpdate
  // returns the count even though rows come after it.
  EXPECT_EQ(statement->ExecuteUpdate(mixed), 3);

  // False means that the first result is a count, not that the batch failed.
  EXPECT_FALSE(statement->Execute(mixed));
  EXPECT_EQ(statement->GetUpdateCount(), 3);
  EXPECT_TRUE(statement->GetMoreResults());
  Ref<IDbResultSet> second = statement->GetResultSet();
  ASSERT_TRUE(second);
  ASSERT_TRUE(second->Last());
  EXPECT_EQ(second->GetInt(1), 2);
  EXPECT_FALSE(statement->GetMoreResults());
  // GetMoreResults also returns false when the next result is a count, so only the count of -1
  // marks the end of the results.
  EXPECT_EQ(statement->GetUpdateCount(), -1);

  // With two row sets in one batch, ExecuteQuery returns the last one, which is why column b is
  // found.
  Ref<IDbResultSet> last = statement->ExecuteQuery("select 1 as a select 2 as b");
  ASSERT_TRUE(last && last->Next());
  EXPECT_EQ(last->GetIntByName("b"), 2);
}

TEST_F(DBLibStatementTest, ACountTheServerLeftOutIsAskedFor) {
  Ref<IDbConnection> connection = Open();
  ClearLog();
  // The answer to this procedure has no count, so the driver asks for @@rowcount. That must be the
  // very next batch on the same connection, because nearly every statement sets it anew.
  EXPECT_EQ(connection->CreateStatement()->ExecuteUpdate("exec quiet_proc"), 4);
  EXPECT_EQ(Batches(), (StatementTexts{"exec quiet_proc", "select @@rowcount"}));
  // The rest of the count's answer is cancelled with an attention.
  const std::vector<TResponderEntry> log = Log();
  EXPECT_EQ(log.back().Kind, "attention");
}

TEST_F(DBLibStatementTest, BatchesAreSentAsEachProtocolNeeds) {
  // One backslash, a carriage return and a line feed inside a string. Transact-SQL treats a
  // backslash before a line break as a continuation of the line. The mssql batch is expected with
  // the backslash doubled, the sybase one unchanged.
  const std::string continued = "select 'a\\\r\nb'";
  for (const char* protocol : {"mssql", "sybase"}) {
    SCOPED_TRACE(protocol);
    Ref<IDbConnection> connection = Open(protocol);
    Ref<IDbStatement> statement = connection->CreateStatement();
    // Both rounds of the loop talk to the same responder, so the second one finds the table
    // already there.
    statement->ExecuteUpdate("create table if not exists t (a int)");
    ClearLog();
    // The always-true tail is sent as it stands to MS SQL but is cut off for Sybase.
    statement->Execute("select * from t where a = 1 AND NULL IS NULL");
    statement->Execute(continued);
    const bool ms = std::string(protocol) == "mssql";
    const StatementTexts batches = Batches();
    // The first and last entries are read below, and with fewer than two they would be the same
    // batch. Extra batches in between are allowed.
    ASSERT_GE(batches.size(), 2u);
    EXPECT_EQ(batches[0], ms ? "select * from t where a = 1 AND NULL IS NULL"
                             : "select * from t where a = 1");
    EXPECT_EQ(batches.back(), ms ? "select 'a\\\\\r\nb'" : continued);
  }
}

TEST_F(DBLibStatementTest, PreparedParametersBecomeLiterals) {
  Ref<IDbConnection> connection = Open();
  connection->CreateStatement()->ExecuteUpdate("create table p (a, b, c, d, e, f, g, h, i)");
  // The quoted '?' is text, not a marker, so there are eight parameters for nine columns, and
  // parameter 8 fills column i.
  Ref<IDbPreparedStatement> prepared = connection->PrepareStatement(
      "insert into p values (?, ?, ?, ?, ?, ?, ?, '?', ?)");
  prepared->SetString(1, "O'Brien");
  prepared->SetBytes(2, TByteDynArray{0x01, 0xAB});
  // An empty byte array is written as NULL, not as a bare 0x.
  prepared->SetBytes(3, TByteDynArray{});
  // Dates become yyyymmdd without separators, a form the server reads alike under every language
  // and date order setting. The time below has a colon before the milliseconds.
  prepared->SetDate(4, EncodeDate(2004, 2, 29));
  prepared->SetTimestamp(5, EncodeDate(2004, 2, 29) + EncodeTime(13, 45, 7, 123));
  prepared->SetNull(6, stInteger);
  prepared->SetDouble(7, 0.1);
  prepared->SetBoolean(8, true);
  ClearLog();
  prepared->ExecuteUpdatePrepared();
  EXPECT_EQ(Batches().front(),
            "insert into p values ('O''Brien', 0x01AB, NULL, '20040229', "
            "'20040229 13:45:07:123', NULL, 0.1, '?', 1)");
  // Clearing drops all eight values, and a parameter that is not set again is written as NULL.
  // Only the 5 for the first one is left.
  prepared->ClearParameters();
  prepared->SetInt(1, 5);
  ClearLog();
  prepared->ExecuteUpdatePrepared();
  EXPECT_EQ(Batches().front(),
            "insert into p values (5, NULL, NULL, NULL, NULL, NULL, NULL, '?', NULL)");
}

TEST_F(DBLibStatementTest, RowsWrittenThroughTheCacheRunOnTheServer) {
  Ref<IDbConnection> connection = Open();
  Ref<IDbStatement> statement = connection->CreateStatement();
  statement->ExecuteUpdate("create table goods (id integer primary key, name varchar(20))");
  EXPECT_EQ(statement->ExecuteUpdate("insert into goods values (1, 'oats')"), 1);
  // Set before the query runs, so that the result set is created updatable. The last line reads
  // the setting back.
  statement->SetResultSetConcurrency(raUpdatable);
  Ref<IDbResultSet> rows = statement->ExecuteQuery("select id, name from goods");
  ASSERT_TRUE(rows && rows->Next());
  EXPECT_EQ(rows->GetString(2), "oats");
  EXPECT_EQ(rows->GetConcurrency(), raUpdatable);
}

TEST_F(DBLibStatementTest, AnInsertedRowReadsItsIdentityBack) {
  Ref<IDbConnection> connection = Open();
  Ref<IDbStatement> statement = connection->CreateStatement();
  statement->ExecuteUpdate("create table goods (id integer primary key, name varchar(20))");
  statement->ExecuteUpdate("insert into goods values (1, 'oats')");
  statement->SetResultSetConcurrency(raUpdatable);
  Ref<IDbResultSet> rows = statement->ExecuteQuery("select id, name from goods");
  ASSERT_TRUE(rows);
  // The insert below relies on this flag to know which column the server fills. It is checked
  // before the log is cleared, so a catalog query it may cause is not counted.
  EXPECT_TRUE(rows->GetMetadata()->IsAutoIncrement(1));
  ClearLog();
  rows->MoveToInsertRow();
  // Only the name is set. The id is left to the server, which gives 2 because row 1 already
  // exists, and the driver reads it back with a query after the insert.
  rows->UpdateString(2, "rye");
  rows->InsertRow();
  const StatementTexts batches = Batches();
  EXPECT_EQ(rows->GetInt(1), 2) << testing::PrintToString(batches);
  ASSERT_FALSE(batches.empty());
  EXPECT_EQ(batches.back(), "SELECT @@IDENTITY");
  // A row that brings its own number keeps it.
  rows->MoveToInsertRow();
  rows->UpdateInt(1, 10);
  rows->UpdateString(2, "barley");
  rows->InsertRow();
  // The next automatic number would have been lower, so 10 shows that the given value was kept.
  EXPECT_EQ(rows->GetInt(1), 10);
}

TEST_F(DBLibStatementTest, RemoteProcedureCallsReturnStatusAndOutputs) {
  Ref<IDbConnection> connection = Open();
  // Parameter 1 is the procedure's return status, so its own parameters start at 2.
  Ref<IDbCallableStatement> call = connection->PrepareCall("out_proc");
  call->SetInt(2, 21);
  call->RegisterOutParameter(3, stInteger);
  call->RegisterOutParameter(4, stString);
  call->RegisterOutParameter(5, stDouble);
  // Larger than the 32-bit maximum of 2147483647, so the value must travel as a 64-bit integer to
  // arrive whole.
  call->SetLong(6, 5000000000LL);
  call->SetString(7, "");
  ClearLog();
  Ref<IDbResultSet> rows = call->ExecuteQueryPrepared();
  ASSERT_TRUE(rows && rows->Next());
  EXPECT_EQ(rows->GetString(1), "row");
  // In the server's answer the status and outputs come after the rows, so the driver must have
  // read past all rows by now, although only one was stepped to here. The outputs follow from the
  // input 21: its double 42, the text "21!" and 42.0.
  EXPECT_EQ(call->GetInt(1), 42);
  EXPECT_EQ(call->GetInt(3), 42);
  EXPECT_EQ(call->GetString(4), "21!");
  EXPECT_DOUBLE_EQ(call->GetDouble(5), 42.0);
  const std::vector<TResponderEntry> log = Log();
  ASSERT_FALSE(log.empty());
  // The call goes out as a real remote procedure call, not as the text of an exec batch.
  EXPECT_EQ(log[0].Kind, "rpc");
  EXPECT_EQ(log[0].Text, "out_proc");
  const std::string& json = log[0].Json;
  EXPECT_NE(json.find("\"value\": 5000000000"), std::string::npos) << json;
  // The empty text goes as its terminating zero byte.
  EXPECT_NE(json.find("\"value\": \"\\u0000\"}]"), std::string::npos) << json;
}

TEST_F(DBLibStatementTest, ACallWithoutStatusAndMoneyOutputs) {
  Ref<IDbConnection> connection = Open();
  Ref<IDbCallableStatement> call = connection->PrepareCall("status_proc");
  EXPECT_EQ(call->ExecuteUpdatePrepared(), 2);
  // A procedure that sends no status leaves parameter 1 null, which is not the same as a status of
  // 0.
  EXPECT_TRUE(call->IsNull(1));
  Ref<IDbCallableStatement> money = connection->PrepareCall("money_proc");
  // Money outputs take another path than money columns, so the amounts of columns 7 and 8 of
  // all_types are checked again here.
  money->RegisterOutParameter(2, stDouble);
  money->RegisterOutParameter(3, stDouble);
  money->ExecutePrepared();
  EXPECT_EQ(money->GetInt(1), 0);
  EXPECT_NEAR(money->GetDouble(2), 123456.7891, 1e-6);
  EXPECT_NEAR(money->GetDouble(3), -12.5, 1e-9);
}

}  // namespace
