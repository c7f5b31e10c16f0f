// The "oracle" driver's result sets and type maps against the stand-in
// client: NUMBER by precision and scale, dates with their time of day,
// large objects read in pieces, row limits.

#include "db/drivers/oracle/oracle_result_set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "db/dbc/sql_exception.h"
#include "db/drivers/oracle/oracle_connection.h"
#include "db/drivers/oracle/oracle_utils.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "tests/db/drivers/oracle/oracle_fixture.h"

namespace {

TEST(OracleTypeMapTest, TypeNames) {
  struct Case {
    const char* Name;
    int Precision, Scale;
    TDbSQLType Expected;
  };
  // For a NUMBER with scale 0 the precision picks the integer type: 2 digits give stByte, 4
  // stShort, 9 stInteger and 10 stLong. A scale above 0 gives stDouble, as with (5, 2). The
  // lower-case first name shows that case does not matter there.
  for (const Case& c :
       {Case{"number", 0, 0, stLong}, Case{"NUMBER", 5, 2, stDouble}, Case{"NUMBER", 2, 0, stByte},
        Case{"NUMBER", 4, 0, stShort}, Case{"NUMBER", 9, 0, stInteger},
        Case{"NUMBER", 10, 0, stLong}, Case{"VARCHAR2", 0, 0, stString},
        Case{"NCHAR", 0, 0, stUnicodeString}, Case{"FLOAT", 0, 0, stDouble},
        Case{"DATE", 0, 0, stTimestamp}, Case{"LONG RAW", 0, 0, stBinaryStream},
        Case{"CLOB", 0, 0, stAsciiStream}, Case{"NCLOB", 0, 0, stUnicodeStream},
        Case{"TIMESTAMP(6) WITH TIME ZONE", 0, 0, stTimestamp}, Case{"XMLTYPE", 0, 0, stUnknown}})
    EXPECT_EQ(OracleTypeNameToSQLType(c.Name, c.Precision, c.Scale), c.Expected) << c.Name;
}

TEST(OracleTypeMapTest, VariableBuffers) {
  struct Case {
    TDbSQLType Type;
    ub2 GivenCode;
    int64_t Size;
    ub2 Code;
    sb4 Length;
  };
  // Length is the buffer's size, not the value's. A string of 40 gets 41 bytes, one for its
  // terminator; a binary stream of 100 gets 104, four for the length stored in front; a text
  // stream of size 0 gets 131072 + 4. The last two types keep the given code and get no buffer.
  for (const Case& c :
       {Case{stShort, 2, 22, SQLT_INT, 4}, Case{stLong, 2, 22, SQLT_INT, 8},
        Case{stDouble, 2, 22, SQLT_FLT, 8}, Case{stString, 1, 40, SQLT_STR, 41},
        Case{stAsciiStream, 8, 0, SQLT_LVC, 131076}, Case{stBinaryStream, 24, 100, SQLT_LVB, 104},
        Case{stBoolean, 5, 1024, 5, 0}, Case{stUnknown, 77, 10, 77, 0}}) {
    TDbOracleVariable variable;
    SetUpVariable(nullptr, nullptr, variable, c.Type, c.GivenCode, c.Size);
    EXPECT_EQ(variable.TypeCode, c.Code) << c.Type;
    EXPECT_EQ(variable.Length, c.Length) << c.Type;
    EXPECT_EQ(variable.Data != nullptr, c.Length > 0) << c.Type;
    // The buffer is the caller's to release, with free. For the cases without one the pointer is
    // null, which free accepts.
    std::free(variable.Data);
  }
  TDbOracleVariable variable;
  EXPECT_THROW(SetUpVariable(nullptr, nullptr, variable, stString, 1, 65536), ERangeError);
  EXPECT_THROW(TDbOracleVariableList(1025), ERangeError);
  TDbOracleVariableList list(2);
  list.SetCount(2);
  // Capacity and count are both 2, so index 3 is out of range whichever of them is checked.
  EXPECT_THROW(list.Variable(3), ERangeError);
}

using OracleResultSetTest = OracleFixture;

TEST_F(OracleResultSetTest, NumbersByPrecisionAndDatesWithTime) {
  Ref<IDbConnection> connection = Connect();
  Exec(connection,
       {"CREATE TABLE N (A NUMBER, B NUMBER(4), C NUMBER(8,2), D NUMBER(12), E NUMBER(2), "
        "F VARCHAR2(10), G DATE)",
        "INSERT INTO N VALUES (1.5, 1234, 12.25, 98765432109, 42, 'abc', "
        "'2024-03-05 14:25:36')"});
  // The statement is a temporary that the test does not hold, so the rows have to stay readable
  // without it.
  Ref<IDbResultSet> rows = connection->CreateStatement()->ExecuteQuery("SELECT * FROM N");
  Ref<IDbResultSetMetadata> metadata = rows->GetMetadata();
  // The plain NUMBER of column A comes out as stDouble and so keeps its 1.5, whereas the type map
  // above gives stLong for precision and scale 0.
  const TDbSQLType expected[] = {stDouble, stShort,  stDouble,   stLong,
                                 stByte,   stString, stTimestamp};
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(metadata->GetColumnType(i), expected[i - 1]) << i;
  EXPECT_EQ(metadata->GetPrecision(6), 10);
  ASSERT_TRUE(rows->Next());
  EXPECT_DOUBLE_EQ(rows->GetDouble(1), 1.5);
  EXPECT_EQ(rows->GetShort(2), 1234);
  EXPECT_EQ(rows->GetString(3), "12.25");
  // Too large for 32 bits, so a narrower read on the way would change it.
  EXPECT_EQ(rows->GetLong(4), 98765432109LL);
  EXPECT_EQ(rows->GetByte(5), 42);
  EXPECT_EQ(rows->GetString(6), "abc");
  // The date keeps its time of day.
  EXPECT_EQ(rows->GetString(7), "2024-03-05 14:25:36");
  const TDateTime moment = EncodeDate(2024, 3, 5) + EncodeTime(14, 25, 36, 0);
  // The time is a fraction that need not be exact in binary, hence the tolerance; the date alone
  // is compared exactly.
  EXPECT_NEAR(rows->GetTimestamp(7), moment, 1e-9);
  EXPECT_EQ(rows->GetDate(7), EncodeDate(2024, 3, 5));
  EXPECT_NEAR(rows->GetTime(7), EncodeTime(14, 25, 36, 0), 1e-9);
  EXPECT_FALSE(rows->Next());
  // Asking again past the end keeps answering false rather than raising an error.
  EXPECT_FALSE(rows->Next());
  EXPECT_THROW(rows->GetString(1), EDbSQLException);
  rows->Close();
}

TEST_F(OracleResultSetTest, LargeObjectReadInPieces) {
  Ref<IDbConnection> connection = Connect();
  std::string text;
  // The alphabet repeats every 26 characters and 1024 leaves a remainder of 10, so the second
  // piece starts at "k". A piece repeated or misplaced would show in the text.
  for (int i = 0; i < 2500; ++i) text += static_cast<char>('a' + i % 26);
  Exec(connection, {"CREATE TABLE L (ID NUMBER(9), C CLOB, B BLOB)"});
  Exec(connection, {("INSERT INTO L VALUES (1, '" + text + "', x'00FF10')").c_str(),
                    "INSERT INTO L VALUES (2, NULL, NULL)"});
  Ref<IDbResultSet> rows =
      connection->CreateStatement()->ExecuteQuery("SELECT C, B FROM L ORDER BY ID");
  ASSERT_TRUE(rows->Next());
  // Cleared once the row is fetched, so the reads listed next are those made by GetBlob itself.
  Standin().ClearJournal();
  Ref<IDbBlob> clob = rows->GetBlob(1);
  // Offsets count from 1 and a piece holds at most 1024: 2500 is 1024 + 1024 + 452, which puts the
  // last piece at 2049.
  EXPECT_EQ(Standin().Calls("OCILobRead"),
            (std::vector<std::string>{"OCILobRead 1 1024", "OCILobRead 1025 1024",
                                      "OCILobRead 2049 452"}));
  EXPECT_EQ(clob->GetString(), text);
  // The length is given because the first byte is zero and would otherwise end the string at once.
  EXPECT_EQ(rows->GetBlob(2)->GetString(), std::string("\x00\xFF\x10", 3));
  ASSERT_TRUE(rows->Next());
  Standin().ClearJournal();
  // A null value still yields a blob object that can be asked, but nothing is read from the client
  // for it.
  Ref<IDbBlob> none = rows->GetBlob(1);
  EXPECT_TRUE(Standin().Calls("OCILobRead").empty());
  EXPECT_TRUE(rows->IsNull(1));
  EXPECT_TRUE(none->IsEmpty());
  rows->Close();
  // Read before the next fetch, the blob outlives its row and result.
  EXPECT_EQ(clob->Length(), 2500);
}

TEST_F(OracleResultSetTest, RowLimitAndEmptyResult) {
  Ref<IDbConnection> connection = Connect();
  Exec(connection, {"CREATE TABLE R (N NUMBER(9))",
                    "INSERT INTO R SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3"});
  Ref<IDbStatement> statement = connection->CreateStatement();
  statement->SetMaxRows(2);
  Ref<IDbResultSet> rows = statement->ExecuteQuery("SELECT N FROM R ORDER BY N");
  EXPECT_TRUE(rows->Next());
  EXPECT_TRUE(rows->Next());
  Standin().ClearJournal();
  EXPECT_FALSE(rows->Next());
  // The table has a third row, but the limit of 2 ends the result without another fetch.
  EXPECT_TRUE(Standin().Calls("OCIStmtFetch").empty());
  rows->Close();
  // A scrollable result is a cache over the forward-only rows.
  Ref<IDbStatement> scrolling = connection->CreateStatement();
  scrolling->SetResultSetType(rkScrollInsensitive);
  Ref<IDbResultSet> cached = scrolling->ExecuteQuery("SELECT N FROM R ORDER BY N");
  ASSERT_TRUE(cached->Last());
  EXPECT_EQ(cached->GetInt(1), 3);
  ASSERT_TRUE(cached->First());
  EXPECT_EQ(cached->GetInt(1), 1);
  cached->Close();
  Ref<IDbResultSet> empty =
      connection->CreateStatement()->ExecuteQuery("SELECT N FROM R WHERE N > 9");
  EXPECT_FALSE(empty->Next());
  EXPECT_FALSE(empty->Next());
  // Even the question whether a value is null needs a current row.
  EXPECT_THROW(empty->IsNull(1), EDbSQLException);
  empty->Close();
}

}  // namespace
