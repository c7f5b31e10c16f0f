// The abstract result set (through the tests' scrollable result set and the
// bare base) and the in-memory blob.

#include <gtest/gtest.h>

#include <algorithm>

#include "db/core/variant_manager.h"
#include "db/dbc/abstract_blob.h"
#include "db/dbc/abstract_result_set_metadata.h"
#include "db/dbc/sql_exception.h"
#include "platform/rtl/streams.h"
#include "test_driver.h"

namespace {

// Runs queries against tables kept in a test driver and checks cursor moves, typed getters, column
// lookup, row comparison and lifetimes, then exercises the blob without a database. The fixture
// registers its tables before executing, so each of its tests starts with a fresh result of six
// columns and three rows, standing before the first. Expected errors go through a helper that
// turns a thrown EDbSQLException into its message and gives "no error" when nothing is thrown.
// Lifetime tests read the log shared with the driver and clear it first, so that older entries
// cannot satisfy a check.
std::string ErrorOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const EDbSQLException& e) {
    return e.Message();
  }
  return "no error";
}

class ResultSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The data serves several tests at once: the repeated and blank labels force deduplication,
    // rows 2 and 3 share the name "a" to give a tie, and the nulls are spread over columns 3 to 6.
    // Changing a cell shifts expectations in the comparison, null and lookup tests.
    driver->Tables["select *"] = TTestTable{
        {{"ID", stInteger},
         {"NAME", stString},
         {"ID", stLong},
         {"", stDouble},
         {"", stBoolean},
         {"DATA", stBinaryStream}},
        {{DbInteger(1), DbString("b"), DbInteger(int64_t{1} << 40), DbFloat(1.5), DbBoolean(true),
          TDbVariant()},
         {DbInteger(2), DbString("a"), DbInteger(0), TDbVariant(), DbBoolean(false),
          DbString("xy")},
         {DbInteger(3), DbString("a"), TDbVariant(), DbFloat(0.5), TDbVariant(), TDbVariant()}}};
    driver->Tables["select none"] = TTestTable{{{"ID", stInteger}}, {}};
    statement = connection->CreateStatement();
    resultSet = statement->ExecuteQuery("select *");
  }

  // Members are initialised in this order: the driver takes the log and the connection comes from
  // the driver, so the three must not be rearranged.
  std::shared_ptr<TTestLog> log = std::make_shared<TTestLog>();
  Ref<TTestDriver> driver{new TTestDriver(log)};
  Ref<IDbConnection> connection = driver->Connect("dbc:test:db", nullptr);
  Ref<IDbStatement> statement;
  Ref<IDbResultSet> resultSet;
};

TEST_F(ResultSetTest, FreshResultSetState) {
  EXPECT_TRUE(resultSet->IsBeforeFirst());
  EXPECT_EQ(resultSet->GetRow(), 0);
  // WasNull starts out true, before any getter has run.
  EXPECT_TRUE(resultSet->WasNull());
  EXPECT_FALSE(resultSet->IsAfterLast());
  EXPECT_TRUE(resultSet->GetStatement() == statement);

  Ref<IDbResultSet> empty = statement->ExecuteQuery("select none");
  EXPECT_TRUE(empty->IsBeforeFirst());
  // With no rows, the starting position counts as before the first and as the last at once;
  // IsAfterLast turns true only after Next has failed.
  EXPECT_TRUE(empty->IsLast());
  EXPECT_FALSE(empty->IsAfterLast());
  EXPECT_FALSE(empty->Next());
  EXPECT_TRUE(empty->IsAfterLast());
}

TEST_F(ResultSetTest, MovesAreBuiltOnMoveAbsolute) {
  EXPECT_TRUE(resultSet->Next());
  EXPECT_TRUE(resultSet->IsFirst());
  EXPECT_TRUE(resultSet->Last());
  EXPECT_EQ(resultSet->GetRow(), 3);
  EXPECT_TRUE(resultSet->IsLast());
  EXPECT_TRUE(resultSet->Previous());
  EXPECT_EQ(resultSet->GetRow(), 2);
  // From row 2 this aims at row 7 of 3. The move answers false but still changes the position,
  // leaving the cursor after the last row.
  EXPECT_FALSE(resultSet->MoveRelative(5));
  EXPECT_TRUE(resultSet->IsAfterLast());
  resultSet->BeforeFirst();
  EXPECT_TRUE(resultSet->IsBeforeFirst());
  resultSet->AfterLast();
  // The position after the last row is numbered row count plus one, here 3 + 1 = 4.
  EXPECT_EQ(resultSet->GetRow(), 4);
  EXPECT_TRUE(resultSet->First());
  EXPECT_EQ(resultSet->GetRow(), 1);
}

TEST_F(ResultSetTest, GettersCheckInTheGivenOrder) {
  resultSet->Next();
  EXPECT_EQ(ErrorOf([&] { resultSet->GetInt(0); }), "Column with index 0 is not accessable");
  EXPECT_EQ(ErrorOf([&] { resultSet->GetInt(7); }), "Column with index 7 is not accessable");
  EXPECT_EQ(ErrorOf([&] { resultSet->GetDate(1); }),
            "Convertion is not possible for column 1 from Integer to Date");
  EXPECT_EQ(ErrorOf([&] { resultSet->GetBlob(2); }),
            "Cannot access blob record in column 2 with type String");
  EXPECT_EQ(ErrorOf([&] { resultSet->GetStringByName("nothing"); }),
            "Column with name \"nothing\" was not found");
  resultSet->Close();
  // Index 99 is out of range as well, so the message shows that the closed check comes before the
  // index check.
  EXPECT_EQ(ErrorOf([&] { resultSet->GetInt(99); }), "Operation is not allowed for closed dataset");
  EXPECT_EQ(ErrorOf([&] { resultSet->FindColumn("ID"); }),
            "Operation is not allowed for closed dataset");
}

TEST_F(ResultSetTest, ReadsValuesAndTellsNulls) {
  resultSet->Next();
  EXPECT_EQ(resultSet->GetInt(1), 1);
  EXPECT_FALSE(resultSet->WasNull());
  EXPECT_EQ(resultSet->GetString(1), "1");
  // The third column is also called ID and is reached as ID_1. Its value 2^40 needs more than 32
  // bits, so a narrowed read would show.
  EXPECT_EQ(resultSet->GetLongByName("ID_1"), int64_t{1} << 40);
  EXPECT_EQ(resultSet->GetStringByName("name"), "b");
  resultSet->Next();
  // A null number reads as 0, which only WasNull, asked straight after the getter, tells from a
  // stored 0.
  EXPECT_EQ(resultSet->GetBigDecimal(4), 0);
  EXPECT_TRUE(resultSet->WasNull());

  const char* first = resultSet->GetPChar(2);
  EXPECT_STREQ(first, "a");
  EXPECT_STREQ(resultSet->GetPCharByName("ID"), "2");
}

TEST_F(ResultSetTest, GetValueFollowsTheColumnType) {
  resultSet->MoveAbsolute(3);
  EXPECT_EQ(resultSet->GetValue(1).Kind, vkInteger);
  EXPECT_EQ(resultSet->GetValue(2).Kind, vkString);
  EXPECT_EQ(resultSet->GetValue(3).Kind, vkNull);  // a null integer
  EXPECT_EQ(resultSet->GetValue(4).Kind, vkFloat);
  // "Column" is the label given to the unnamed fourth column, whose value in row 3 is 0.5.
  EXPECT_EQ(resultSet->GetValueByName("Column").Float, 0.5);
}

TEST_F(ResultSetTest, FindsColumnsByDeduplicatedLabels) {
  struct Case {
    const char* name;
    int32_t index;
  };
  // Indexes count from 1, so 0 can mean "not found". FindColumn answers it without throwing, while
  // the getters by name raise an error for the same unknown name.
  for (const Case& c :
       {Case{"ID", 1}, Case{"ID_1", 3}, Case{"id", 1}, Case{"Column", 4}, Case{"Column_1", 5},
        Case{"column_1", 5}, Case{"NAME", 2}, Case{"nothing", 0}})
    EXPECT_EQ(resultSet->FindColumn(c.name), c.index) << c.name;
}

TEST_F(ResultSetTest, CompareRowsSortsNullsFirstAndRestoresPosition) {
  resultSet->MoveAbsolute(2);
  struct Case {
    int32_t row1, row2, column;
    bool ascending;
    int32_t result;
  };
  // Descending order flips the sign, for nulls too: row 3 against row 1 on column 3 gives -1
  // ascending and 1 descending. The low 32 bits of 2^40 are all zero, so a comparison cut to 32
  // bits would call it equal to 0.
  const Case cases[] = {
      {3, 1, 3, true, -1}, {3, 1, 3, false, 1},  // null in row 1
      {1, 2, 3, true, 1},                        // 2^40 against 0
      {1, 2, 2, true, 1},  {2, 3, 2, true, 0},  {1, 2, 1, false, 1},
      {1, 2, 5, true, 1},  {2, 2, 4, true, 0},  {1, 3, 4, true, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resultSet->CompareRows(c.row1, c.row2, {c.column}, {c.ascending}), c.result)
        << c.row1 << " " << c.row2 << " column " << c.column;
    // Row 2 was set before the loop; comparing other rows must not leave the cursor on one of
    // them.
    EXPECT_EQ(resultSet->GetRow(), 2);
  }
  // Equal on the first column: the next one decides.
  EXPECT_EQ(resultSet->CompareRows(2, 3, {2, 1}, {true, true}), -1);
  // An error restores the position too.
  EXPECT_THROW(resultSet->CompareRows(1, 2, {9}, {true}), EDbSQLException);
  EXPECT_EQ(resultSet->GetRow(), 2);
}

TEST_F(ResultSetTest, StreamsAndBlobsOfTheBase) {
  resultSet->Next();
  // A null cell still yields a blob object, one that reports itself empty, so the caller need not
  // test the reference.
  Ref<IDbBlob> blob = resultSet->GetBlob(6);
  EXPECT_TRUE(blob->IsEmpty());
  // The base IsNull answers true: no stream, and WasNull is set.
  EXPECT_EQ(resultSet->GetBinaryStream(6), nullptr);
  EXPECT_TRUE(resultSet->WasNull());
  EXPECT_EQ(ErrorOf([&] { resultSet->GetAsciiStream(6); }),
            "Convertion is not possible for column 6 from BinaryStream to AsciiStream");
}

TEST_F(ResultSetTest, BaseRefusesEditingAndScrollingDirections) {
  resultSet->Next();
  const std::string readOnly = "Operation is not allowed in READ ONLY mode";
  EXPECT_EQ(ErrorOf([&] { resultSet->UpdateInt(1, 5); }), readOnly);
  EXPECT_EQ(ErrorOf([&] { resultSet->UpdatePChar(2, "x"); }), readOnly);
  EXPECT_EQ(ErrorOf([&] { resultSet->UpdateValue(1, DbInteger(1)); }), readOnly);
  EXPECT_EQ(ErrorOf([&] { resultSet->UpdateNullByName("ID"); }), readOnly);
  EXPECT_EQ(ErrorOf([&] { resultSet->InsertRow(); }), readOnly);
  EXPECT_EQ(ErrorOf([&] { resultSet->MoveToInsertRow(); }), readOnly);
  EXPECT_EQ(ErrorOf([&] { resultSet->RefreshRow(); }), "Unsupported operation");
  // These two calls are accepted: they run outside ErrorOf, so an exception from either would fail
  // the test.
  resultSet->MoveToCurrentRow();
  resultSet->SetFetchDirection(foForward);
  EXPECT_EQ(ErrorOf([&] { resultSet->SetFetchDirection(static_cast<TDbFetchOrder>(1)); }),
            "Unsupported operation");
  EXPECT_FALSE(resultSet->RowUpdated());
}

TEST(BareResultSetTest, WithoutStatementIsForwardOnlyAndReadOnly) {
  Ref<TDbAbstractResultSet> resultSet(new TDbAbstractResultSet(nullptr, "select 1"));
  EXPECT_EQ(resultSet->GetType(), rkForwardOnly);
  EXPECT_EQ(resultSet->GetConcurrency(), raReadOnly);
  EXPECT_EQ(resultSet->GetUpdateColumnsMode(), 0);
  EXPECT_FALSE(resultSet->GetStatement());
  // The base IsNull answers true for any column, even when closed.
  EXPECT_TRUE(resultSet->IsNull(3));
  resultSet->Open();
  // Even Next is refused here, and the refused move leaves the row number at 0.
  EXPECT_EQ(ErrorOf([&] { resultSet->Next(); }), "Operation is not allowed in FORWARD ONLY mode");
  EXPECT_EQ(resultSet->GetRow(), 0);
}

TEST_F(ResultSetTest, TakesTheStatementsSettings) {
  // The settings must be in place before ExecuteQuery, since the new result set is expected to
  // report them.
  statement->SetResultSetType(rkScrollInsensitive);
  statement->SetResultSetConcurrency(raUpdatable);
  statement->SetFetchSize(50);
  statement->SetUpdateWhereMode(2);
  Ref<IDbResultSet> other = statement->ExecuteQuery("select none");
  EXPECT_EQ(other->GetType(), rkScrollInsensitive);
  EXPECT_EQ(other->GetConcurrency(), raUpdatable);
  EXPECT_EQ(other->GetFetchSize(), 50);
  EXPECT_EQ(other->GetUpdateWhereMode(), 2);
  other->Close();
  EXPECT_FALSE(other->GetStatement());
  // The table has one column, but a closed result set reports none; asking for the metadata itself
  // still works.
  EXPECT_EQ(other->GetMetadata()->GetColumnCount(), 0);
}

// --- Lifetimes ---------------------------------------------------------------------

bool Logged(const TTestLog& log, const std::string& entry) {
  return std::find(log.begin(), log.end(), entry) != log.end();
}

TEST_F(ResultSetTest, ResultSetHoldsItsStatementUntilClosed) {
  log->clear();
  // This drops the fixture's own handle, so the result set's reference is what keeps the statement
  // alive until Close.
  statement = nullptr;
  EXPECT_FALSE(Logged(*log, "statement destroyed"));
  resultSet->Close();
  EXPECT_TRUE(Logged(*log, "statement destroyed"));
  resultSet = nullptr;
  EXPECT_TRUE(Logged(*log, "result set destroyed"));
}

TEST_F(ResultSetTest, MetadataKeepsItsResultSetAlive) {
  Ref<IDbResultSetMetadata> metadata = resultSet->GetMetadata();
  log->clear();
  resultSet = nullptr;
  EXPECT_FALSE(Logged(*log, "result set destroyed"));
  EXPECT_EQ(metadata->GetColumnCount(), 6);
  EXPECT_EQ(metadata->GetColumnLabel(3), "ID_1");
  metadata = nullptr;
  // The whole log is compared: closing comes before destruction, and no statement entry appears
  // because the fixture still holds the statement.
  EXPECT_EQ(*log, (TTestLog{"result set closed", "result set destroyed"}));
}

TEST_F(ResultSetTest, StatementAndItsLastResultAreFreedWhenNobodyHoldsThem) {
  // The result set from SetUp holds the statement too, so it has to go first or releasing the
  // statement below would free nothing.
  resultSet = nullptr;
  // Execute leaves the result with the statement, and the result refers back to its statement. If
  // each kept the other alive, neither would be freed once the caller lets go.
  ASSERT_TRUE(statement->Execute("select *"));
  log->clear();
  statement = nullptr;
  EXPECT_TRUE(Logged(*log, "statement destroyed"));
  EXPECT_TRUE(Logged(*log, "result set destroyed"));

  // The same when the result set is the last one held.
  statement = connection->CreateStatement();
  ASSERT_TRUE(statement->Execute("select *"));
  Ref<IDbResultSet> last = statement->GetResultSet();
  statement = nullptr;
  // Clearing after the statement handle is gone proves the timing: had the statement died at that
  // point, its entry would be wiped and the check below would fail.
  log->clear();
  EXPECT_TRUE(last->Next());
  last = nullptr;
  EXPECT_TRUE(Logged(*log, "statement destroyed"));
  EXPECT_TRUE(Logged(*log, "result set destroyed"));

  // The statement answers its last result as often as asked, also when the
  // caller keeps none of the answers.
  statement = connection->CreateStatement();
  ASSERT_TRUE(statement->Execute("select *"));
  EXPECT_TRUE(statement->GetResultSet()->Next());
  EXPECT_TRUE(statement->GetResultSet()->Next());
  // Each call answers the same result set, so the two moves through separate temporary references
  // add up to row 2.
  EXPECT_EQ(statement->GetResultSet()->GetRow(), 2);
  log->clear();
  statement = nullptr;
  EXPECT_TRUE(Logged(*log, "result set destroyed"));
}

// --- Blob ---------------------------------------------------------------------------

TEST(AbstractBlobTest, TellsEmptyFromZeroLength) {
  // A null stream makes a null blob, told from a zero-length one by IsEmpty and by a length of -1
  // instead of 0.
  Ref<IDbBlob> none(new TDbAbstractBlob(nullptr));
  EXPECT_TRUE(none->IsEmpty());
  EXPECT_EQ(none->Length(), -1);
  EXPECT_FALSE(none->IsUpdated());
  EXPECT_TRUE(none->GetBytes().empty());

  TMemoryStream emptyStream;
  Ref<IDbBlob> zero(new TDbAbstractBlob(&emptyStream));
  EXPECT_FALSE(zero->IsEmpty());
  EXPECT_EQ(zero->Length(), 0);

  // Starting from two bytes ensures that the length of 0 below comes from the setter and not from
  // the initial state.
  Ref<IDbBlob> blob = TDbAbstractBlob::CreateFromBuffer("ab", 2);
  blob->SetString("");
  EXPECT_FALSE(blob->IsEmpty());
  EXPECT_EQ(blob->Length(), 0);
  EXPECT_TRUE(blob->IsUpdated());
  // Empty bytes are a value of length 0, as an empty text; Clear makes null.
  blob->SetBytes({});
  EXPECT_FALSE(blob->IsEmpty());
  EXPECT_EQ(blob->Length(), 0);
  blob->Clear();
  EXPECT_TRUE(blob->IsEmpty());
  EXPECT_TRUE(TDbAbstractBlob::CreateFromBuffer(nullptr, -5)->IsEmpty());
}

TEST(AbstractBlobTest, CopiesBytesInAndOut) {
  TMemoryStream stream;
  stream.WriteBuffer("a\0b", 3);
  Ref<IDbBlob> blob(new TDbAbstractBlob(&stream));
  // The length is given because a string built from the bare literal would end at the embedded
  // zero byte.
  EXPECT_EQ(blob->GetString(), std::string("a\0b", 3));
  EXPECT_EQ(blob->GetBytes(), (TByteDynArray{'a', 0, 'b'}));
  std::unique_ptr<TStream> copy = blob->GetStream();
  EXPECT_EQ(copy->Position(), 0);
  EXPECT_EQ(copy->Size(), 3);

  blob->SetUnicodeString(u"\u017dlu\u0165");  // Žluť
  // The text is stored with one byte per character in Windows-1250, where U+017D is 8E and U+0165
  // is 9D; reading it back as Unicode reverses this.
  EXPECT_EQ(blob->GetString(), "\x8Elu\x9D");
  EXPECT_EQ(blob->GetUnicodeString(), u"\u017dlu\u0165");
  // The stream was already read once by the constructor and still yields all three bytes, so the
  // caller need not rewind it between uses.
  blob->SetStream(&stream);
  EXPECT_EQ(blob->Length(), 3);

  Ref<IDbBlob> clone = blob->Clone();
  EXPECT_TRUE(blob->IsUpdated());
  // Cloning copies the value but not the updated mark, so the clone counts as unchanged although
  // its source was modified.
  EXPECT_FALSE(clone->IsUpdated());
  EXPECT_EQ(clone->GetString(), blob->GetString());
  blob->Clear();
  EXPECT_TRUE(blob->IsEmpty());
  EXPECT_TRUE(blob->Clone()->IsEmpty());
}

}  // namespace
