// The row cache over a native result: fetching on demand, scrolling, the
// editing protocol with immediate and cached updates, and the in-memory
// virtual result set.

#include "db/dbc/cached_result_set.h"

#include <gtest/gtest.h>

#include "db/dbc/column_info.h"
#include "db/dbc/row_accessor.h"
#include "db/dbc/sql_exception.h"
#include "db/dbc/virtual_result_set.h"
#include "memory_result_set.h"
#include "platform/rtl/datetime.h"
#include "test_driver.h"

namespace {

// Drives a row cache placed over a native result held in memory and watches it from both sides:
// the native result counts the rows read from it, and a logging resolver records each change
// posted to it. Rows come into the cache as the cursor reaches them, edits are made on the cached
// row, and UpdateRow, InsertRow or DeleteRow either posts them at once or, with cached updates on,
// keeps them until they are posted or cancelled. Failed posts are provoked by a switch on the
// resolver. The last test edits a virtual result set, which has neither a native result nor a
// resolver.
TDbVariant VText(const std::string& s) { return DbString(s); }

// Runs the operation and gives back its SQL error text, so an expected error is checked in one
// line. Exceptions of other types pass through and fail the test.
std::string ErrorOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const EDbSQLException& e) {
    return e.Message();
  }
  return "no error";
}

class CachedResultSetTest : public ::testing::Test {
 protected:
  // A cache over `count` native rows (ID = 1..count, NAME = "n<id>").
  Ref<TDbCachedResultSet> Open(int count, TDbResultSetKind kind = rkScrollInsensitive,
                               TDbResultSetAccess access = raUpdatable, int32_t maxRows = 0) {
    statement = connection->CreateStatement();
    // The cache is given only the native result, so kind, access and row limit reach it through
    // this statement and are set before the result is built.
    statement->SetResultSetType(kind);
    statement->SetResultSetConcurrency(access);
    statement->SetMaxRows(maxRows);
    std::vector<std::vector<TDbVariant>> rows;
    for (int i = 1; i <= count; ++i) rows.push_back({DbInteger(i), VText("n" + std::to_string(i))});
    native = Ref<TMemoryResultSet>(new TMemoryResultSet(
        statement, {{"ID", stInteger}, {"NAME", stString, 10}}, std::move(rows)));
    // The fixture keeps its own reference to the native result, so a test can ask how many rows
    // the cache has read so far.
    return Ref<TDbCachedResultSet>(
        new TDbCachedResultSet(Ref<IDbResultSet>(native.Get()), "select", resolver));
  }

  // The IDs of all rows with their state letters (m, i, d), e.g. "1 2m 3d".
  static std::string Rows(TDbCachedResultSet& rs) {
    std::string result;
    // The walk moves the cursor, so its row number is kept and restored at the end. Walking to the
    // end also fetches all remaining rows, so call this only after the checks that depend on how
    // many were read.
    const int32_t saved = rs.GetRow();
    rs.BeforeFirst();
    while (rs.Next()) {
      if (!result.empty()) result += " ";
      result += rs.GetString(1);
      // A flag letter is put right after the ID, and a row without pending or deleted state shows
      // its ID alone.
      if (rs.RowUpdated()) result += "m";
      if (rs.RowInserted()) result += "i";
      if (rs.RowDeleted()) result += "d";
    }
    rs.MoveAbsolute(saved);
    return result;
  }

  std::shared_ptr<TTestLog> log = std::make_shared<TTestLog>();
  Ref<TTestDriver> driver{new TTestDriver(log)};
  Ref<IDbConnection> connection = driver->Connect("dbc:test:db", nullptr);
  Ref<IDbStatement> statement;
  Ref<TMemoryResultSet> native;
  // The concrete object gives tests the log and the failure switch, while the interface reference
  // beside it is what the cache receives. A test may clear the latter before calling Open.
  Ref<TLoggingResolver> resolverObject{new TLoggingResolver};
  Ref<IDbCachedResolver> resolver{resolverObject.Get()};
};

TEST_F(CachedResultSetTest, FetchesOnlyAsFarAsTheCursorGoes) {
  Ref<TDbCachedResultSet> rs = Open(5);
  // Creating the cache reads nothing; the first move does.
  EXPECT_EQ(native->RowsRead(), 0);
  EXPECT_TRUE(rs->MoveAbsolute(2));
  EXPECT_EQ(native->RowsRead(), 2);
  EXPECT_EQ(rs->GetInt(1), 2);
  EXPECT_TRUE(rs->Previous());
  EXPECT_EQ(rs->GetString(2), "n1");
  // Going back is served from the cache, so the count stays at 2.
  EXPECT_EQ(native->RowsRead(), 2);
  EXPECT_TRUE(rs->MoveAbsolute(-1));  // everything, then the last row
  EXPECT_EQ(native->RowsRead(), 5);
  EXPECT_EQ(rs->GetRow(), 5);
  EXPECT_FALSE(rs->Next());
  EXPECT_TRUE(rs->IsAfterLast());
  // After five rows the position past the end is 6, one more than the last row.
  EXPECT_EQ(rs->GetRow(), 6);
  // Negative numbers count from the end, so -9 in five rows falls before the first one and the
  // cursor rests at 0.
  EXPECT_FALSE(rs->MoveAbsolute(-9));
  EXPECT_EQ(rs->GetRow(), 0);
  EXPECT_EQ(ErrorOf([&] { rs->GetInt(1); }), "Row data is not available");
}

TEST_F(CachedResultSetTest, EndRelativeOperationsReadEverything) {
  Ref<TDbCachedResultSet> rs = Open(3);
  EXPECT_TRUE(rs->Last());
  EXPECT_EQ(native->RowsRead(), 3);
  EXPECT_TRUE(rs->IsLast());
  // Needs the total number of rows, as Last does, because the position past the end depends on it.
  rs->AfterLast();
  EXPECT_TRUE(rs->IsAfterLast());
}

TEST_F(CachedResultSetTest, RowLimitKeepsTheCursorAndDropsExtraRows) {
  Ref<TDbCachedResultSet> rs = Open(12, rkScrollInsensitive, raUpdatable, 10);
  EXPECT_TRUE(rs->MoveAbsolute(10));
  EXPECT_FALSE(rs->Next());
  // At the limit Next fails without moving, so the cursor stays on row 10 instead of going on to
  // 11 as it does past a natural end.
  EXPECT_EQ(rs->GetRow(), 10);
  EXPECT_TRUE(rs->Last());
  // Last reads the native result to its end, all 12 rows, but the two beyond the limit are not
  // kept.
  EXPECT_EQ(native->RowsRead(), 12);
  EXPECT_EQ(rs->GetRow(), 10);
}

TEST_F(CachedResultSetTest, ForwardOnlyRefusesToGoBack) {
  Ref<TDbCachedResultSet> rs = Open(3, rkForwardOnly);
  EXPECT_TRUE(rs->Next());
  EXPECT_TRUE(rs->Next());
  EXPECT_EQ(ErrorOf([&] { rs->Previous(); }), "Operation is not allowed in FORWARD ONLY mode");
  // Comparing addresses rows by number and not by moving ahead, so this mode refuses it too.
  EXPECT_EQ(ErrorOf([&] { rs->CompareRows(1, 2, {1}, {true}); }),
            "Operation is not allowed in FORWARD ONLY mode");
}

TEST_F(CachedResultSetTest, CopiesEveryColumnTypeAndNull) {
  statement = connection->CreateStatement();
  const TDateTime moment = EncodeDate(2004, 5, 6) + EncodeTime(13, 45, 0, 0);
  TDbVariant when;
  when.Kind = vkDateTime;
  when.DateTime = moment;
  // The single row has one value per column in the same order, and the last one is an empty
  // variant that stands for null.
  native = Ref<TMemoryResultSet>(new TMemoryResultSet(
      statement,
      {{"B", stBoolean},
       {"S", stShort},
       {"L", stLong},
       {"D", stDouble},
       {"X", stBigDecimal},
       {"U", stUnicodeString, 8},
       {"Y", stBytes, 8},
       {"T", stTimestamp},
       {"M", stAsciiStream},
       {"N", stInteger}},
      {{DbBoolean(true), DbInteger(-7), DbInteger(int64_t{1} << 40), DbFloat(2.5), DbFloat(1.25),
        VText("Žluťoučký"), VText("ab"), when, VText("memo"), TDbVariant()}}));
  Ref<TDbCachedResultSet> rs(new TDbCachedResultSet(Ref<IDbResultSet>(native.Get()), "", nullptr));
  ASSERT_TRUE(rs->Next());
  EXPECT_TRUE(rs->GetBoolean(1));
  EXPECT_EQ(rs->GetShort(2), -7);
  // A value of 2 to the power of 40 does not fit in 32 bits, so a narrowed copy would show here.
  EXPECT_EQ(rs->GetLong(3), int64_t{1} << 40);
  EXPECT_EQ(rs->GetDouble(4), 2.5);
  EXPECT_EQ(rs->GetBigDecimal(5), 1.25L);
  // The column is 8 wide and the text has 9 characters, so the last one is cut. The width counts
  // characters and not bytes, since accented letters take more than one byte in UTF-8.
  EXPECT_EQ(rs->GetString(6), "Žluťoučk");
  EXPECT_EQ(rs->GetBytes(7), (TByteDynArray{'a', 'b'}));
  EXPECT_EQ(rs->GetTimestamp(8), moment);
  EXPECT_EQ(rs->GetString(9), "memo");
  // WasNull tells about the latest getter call, so it has to be asked before the next read.
  EXPECT_FALSE(rs->WasNull());
  // A null number reads as 0, and only WasNull tells it from a stored 0.
  EXPECT_EQ(rs->GetInt(10), 0);
  EXPECT_TRUE(rs->WasNull());
  EXPECT_EQ(rs->GetMetadata()->GetColumnLabel(6), "U");
  // The column list counts from 0 and the getters from 1, so index 5 here is column 6 above.
  EXPECT_EQ(rs->GetColumnsInfo().Column(5)->Precision, 8);
}

// A dataset over the cache loads its record with one call (the cache as a
// row source): what it gets is what the getters give, row by row, every
// kind of null a plain null, and the record's blobs are its own references.
TEST_F(CachedResultSetTest, RowSourceFillsTheRowAsTheGettersRead) {
  statement = connection->CreateStatement();
  statement->SetResultSetConcurrency(raUpdatable);
  TDbVariant when;
  when.Kind = vkDateTime;
  // The 250 milliseconds make a time cut to whole seconds show up as a difference.
  when.DateTime = EncodeDate(2004, 5, 6) + EncodeTime(13, 45, 0, 250);
  native = Ref<TMemoryResultSet>(
      new TMemoryResultSet(statement,
                           {{"B", stBoolean},
                            {"S", stShort},
                            {"X", stBigDecimal},
                            {"V", stString, 6},
                            {"Y", stBytes, 8},
                            {"T", stTimestamp},
                            {"M", stAsciiStream},
                            {"N", stInteger}},
                           {{DbBoolean(true), DbInteger(-7), VText("12.340"), VText("abc"),
                             VText("ab"), when, VText("memo"), DbInteger(5)},
                            {DbBoolean(false), TDbVariant(), TDbVariant(), VText(""), TDbVariant(),
                             TDbVariant(), TDbVariant(), TDbVariant()}}));
  Ref<TDbCachedResultSet> rs(new TDbCachedResultSet(Ref<IDbResultSet>(native.Get()), "", resolver));
  auto* source = dynamic_cast<IDbRowSource*>(rs.Get());
  ASSERT_NE(source, nullptr);
  EXPECT_FALSE(source->HoldsConnection());
  // Two row buffers with the same layout: one is filled in a single call, the other through the
  // getters, and both must come out equal.
  TDbRowAccessor copied(rs->GetColumnsInfo());
  TDbRowAccessor fetched(rs->GetColumnsInfo());
  copied.AllocateRowBuffer();
  fetched.AllocateRowBuffer();
  const int32_t columns = copied.ColumnCount();
  // Call this with the cursor on a row. Both buffers are cleared first, so a value left from the
  // row before cannot pass for a fresh one.
  auto agree = [&](const std::string& what) {
    SCOPED_TRACE(what);
    copied.ClearBufferForRefill(copied.RowBuffer());
    source->FetchInto(copied);
    fetched.ClearBuffer(fetched.RowBuffer());
    fetched.FetchFrom(rs.Get());
    for (int32_t i = 1; i <= columns; ++i) {
      bool copiedNull = false, fetchedNull = false;
      EXPECT_EQ(copied.GetString(i, copiedNull), fetched.GetString(i, fetchedNull)) << i;
      EXPECT_EQ(copiedNull, fetchedNull) << i;
      EXPECT_EQ(copied.IsAssignedNull(i), fetched.IsAssignedNull(i)) << i;
    }
    bool isNull = false;
    // These types are also compared in their own form, because equal texts alone might hide a
    // difference in the value.
    EXPECT_EQ(copied.GetBigDecimal(3, isNull), fetched.GetBigDecimal(3, isNull));
    EXPECT_EQ(copied.GetTimestamp(6, isNull), fetched.GetTimestamp(6, isNull));
    EXPECT_EQ(copied.GetBoolean(1, isNull), fetched.GetBoolean(1, isNull));
  };
  ASSERT_TRUE(rs->Next());
  agree("first row");
  // The record's text blob is its own: the cached row keeps its text when
  // the record goes.
  copied.ClearBuffer(copied.RowBuffer());
  EXPECT_EQ(rs->GetString(7), "memo");
  ASSERT_TRUE(rs->Next());
  agree("second row");
  // A null set on purpose in the cache reads as a plain null.
  rs->UpdateNull(8);
  // UpdateRow is not called, so this also shows that the row source sees an edit still in
  // progress, as the getters do.
  rs->UpdateNull(4);
  agree("nulls set in the cache");
  // The buffers were allocated by hand and are released by hand.
  copied.DisposeRowBuffer();
  fetched.DisposeRowBuffer();
}

TEST_F(CachedResultSetTest, ImmediateUpdatesGoThroughTheResolver) {
  Ref<TDbCachedResultSet> rs = Open(3);
  rs->MoveAbsolute(2);
  // Reaches the resolver only if a column was set, which the empty log below confirms.
  rs->UpdateRow();  // nothing changed, nothing posted
  rs->UpdateString(2, "changed");
  EXPECT_EQ(rs->GetString(2), "changed");
  rs->Next();  // moving away drops the edit
  rs->Previous();
  EXPECT_EQ(rs->GetString(2), "n2");
  EXPECT_TRUE(resolverObject->Log.empty());

  rs->UpdateInt(1, 20);
  rs->UpdateString(2, "x");
  rs->UpdateRow();
  // The log shows the old ID, which finds the row, and then the new values.
  EXPECT_EQ(resolverObject->Log, (std::vector<std::string>{"update 2->20,x"}));
  EXPECT_FALSE(rs->RowUpdated());  // posted
  EXPECT_FALSE(rs->IsPendingUpdates());

  // The resolver supplies this text for the name left unset on insert; the log shows the defaults
  // being asked for before the insert is posted.
  resolverObject->DefaultText = "dflt";
  rs->MoveToInsertRow();
  rs->UpdateInt(1, 9);
  rs->InsertRow();
  EXPECT_EQ(rs->GetRow(), 4);  // after the rows fetched so far
  EXPECT_EQ(rs->GetString(2), "dflt");
  rs->MoveAbsolute(1);
  rs->DeleteRow();
  // A deleted row keeps its place and its mark even after the delete was posted, while posted
  // updates and inserts lose theirs.
  EXPECT_EQ(Rows(*rs), "1d 20 3 9");
  EXPECT_EQ(resolverObject->Log, (std::vector<std::string>{"update 2->20,x", "defaults",
                                                           "insert -->9,dflt", "delete 1->1,n1"}));
  // Rows put the cursor back on row 1, which is the deleted one.
  EXPECT_EQ(ErrorOf([&] { rs->UpdateRow(); }), "Cannot update a deleted row");
}

TEST_F(CachedResultSetTest, RowsFetchedLaterFollowAnInsertedRow) {
  Ref<TDbCachedResultSet> rs = Open(3);
  rs->Next();
  rs->MoveToInsertRow();
  rs->UpdateInt(1, 7);
  rs->InsertRow();
  // One row was fetched when 7 was inserted, so 7 takes position 2 and the native rows 2 and 3 are
  // added behind it.
  EXPECT_EQ(Rows(*rs), "1 7 2 3");
}

TEST_F(CachedResultSetTest, FailedImmediatePostsLeaveTheRowsAsTheyWere) {
  Ref<TDbCachedResultSet> rs = Open(2);
  rs->Last();
  // From here on each post throws, so the update, the delete and the insert are tried in turn and
  // each must be undone.
  resolverObject->FailPosts = true;

  rs->First();
  rs->UpdateString(2, "bad");
  // Written out instead of using ErrorOf because the error code is checked as well as the message.
  try {
    rs->UpdateRow();
    // Reached only if nothing was thrown; without it a post that succeeded would skip the checks
    // in the handler.
    FAIL() << "the update should fail";
  } catch (const EDbSQLException& e) {
    EXPECT_EQ(e.Message(), "Duplicate entry");
    EXPECT_EQ(e.ErrorCode(), 1062);
  }
  EXPECT_EQ(rs->GetString(2), "n1");
  EXPECT_FALSE(rs->RowUpdated());

  EXPECT_EQ(ErrorOf([&] { rs->DeleteRow(); }), "Duplicate entry");
  EXPECT_FALSE(rs->RowDeleted());
  EXPECT_EQ(rs->GetString(2), "n1");

  rs->MoveToInsertRow();
  rs->UpdateInt(1, 5);
  EXPECT_EQ(ErrorOf([&] { rs->InsertRow(); }), "Duplicate entry");
  rs->MoveToInsertRow();
  EXPECT_TRUE(rs->IsNull(1));  // the built values are gone
  EXPECT_FALSE(rs->IsPendingUpdates());
  EXPECT_EQ(Rows(*rs), "1 2");
}

TEST_F(CachedResultSetTest, CachedUpdatesKeepOneImagePerRow) {
  Ref<TDbCachedResultSet> rs = Open(3);
  // From here on UpdateRow, InsertRow and DeleteRow only change the cache, and nothing goes to the
  // resolver.
  rs->SetCachedUpdates(true);
  rs->MoveAbsolute(2);
  rs->UpdateString(2, "a");
  rs->UpdateRow();
  rs->UpdateString(2, "b");
  rs->UpdateRow();
  EXPECT_TRUE(rs->RowUpdated());
  rs->MoveToInitialRow();
  // After two edits the initial image is still the fetched n2 and not the a in between, so a
  // revert goes all the way back.
  EXPECT_EQ(rs->GetString(2), "n2");
  rs->MoveToCurrentRow();
  rs->MoveAbsolute(2);
  EXPECT_EQ(rs->GetString(2), "b");

  // Deleting while the initial image is shown deletes the row itself.
  rs->MoveAbsolute(3);
  rs->UpdateString(2, "c");
  rs->UpdateRow();
  rs->MoveToInitialRow();
  rs->DeleteRow();
  EXPECT_EQ(Rows(*rs), "1 2m 3d");
  rs->MoveAbsolute(3);
  // Undoes both the delete and the update made before it, which is why the name is n3 again and
  // not c.
  rs->RevertRecord();
  EXPECT_EQ(Rows(*rs), "1 2m 3");
  EXPECT_EQ(rs->GetString(2), "n3");

  rs->MoveToInsertRow();
  rs->UpdateInt(1, 8);
  rs->InsertRow();
  rs->DeleteRow();  // an unposted insert is simply reverted
  EXPECT_EQ(Rows(*rs), "1 2m 3 8d");
  EXPECT_TRUE(resolverObject->Log.empty());

  rs->SetCachedUpdates(false);  // posts what is pending
  // The inserted and then deleted row 8 is not posted, because the database never knew of it.
  EXPECT_EQ(resolverObject->Log, (std::vector<std::string>{"update 2->2,b"}));
  EXPECT_EQ(Rows(*rs), "1 2 3 8d");
}

TEST_F(CachedResultSetTest, CancelAndRevertRestoreInitialImages) {
  Ref<TDbCachedResultSet> rs = Open(3);
  rs->SetCachedUpdates(true);
  rs->First();
  rs->UpdateString(2, "x");
  rs->UpdateRow();
  rs->Next();
  rs->DeleteRow();
  rs->MoveToInsertRow();
  rs->UpdateInt(1, 4);
  rs->InsertRow();
  // Two rows had been fetched when 4 was inserted, so it stands before row 3.
  EXPECT_EQ(Rows(*rs), "1m 2d 4i 3");

  rs->MoveAbsolute(2);
  // Reverts the current row alone; the changes to the others stay pending.
  rs->RevertRecord();
  EXPECT_EQ(Rows(*rs), "1m 2 4i 3");
  rs->First();
  rs->MoveToInitialRow();  // the selection rests on the image being cancelled
  rs->CancelUpdates();
  EXPECT_EQ(rs->GetString(2), "n1");
  // A cancelled insert has no earlier state to return to, so its row stays in place marked as
  // deleted.
  EXPECT_EQ(Rows(*rs), "1 2 4d 3");
  EXPECT_FALSE(rs->IsPendingUpdates());
  EXPECT_TRUE(resolverObject->Log.empty());
}

TEST_F(CachedResultSetTest, FailedPostKeepsTheFailingRowAndTheRestPending) {
  Ref<TDbCachedResultSet> rs = Open(2);
  rs->SetCachedUpdates(true);
  rs->First();
  rs->UpdateInt(1, 10);
  rs->UpdateRow();
  rs->Next();
  rs->UpdateInt(1, 20);
  rs->UpdateRow();
  resolverObject->FailPosts = true;
  // Switching cached updates off posts what is pending first. When that fails the mode stays on,
  // so the edits are still there to be posted again.
  EXPECT_EQ(ErrorOf([&] { rs->SetCachedUpdates(false); }), "Duplicate entry");
  EXPECT_TRUE(rs->IsCachedUpdates());
  EXPECT_TRUE(rs->IsPendingUpdates());
  resolverObject->FailPosts = false;
  rs->MoveToInitialRow();  // the selection rests on an image that posting frees
  EXPECT_EQ(rs->GetInt(1), 2);
  rs->PostUpdates();
  // After posting, the row shows its current value 20 again instead of the initial 2 selected
  // before.
  EXPECT_EQ(rs->GetInt(1), 20);
  // Rows are posted in the order they were edited, and the failed attempt left no entry in the
  // log.
  EXPECT_EQ(resolverObject->Log, (std::vector<std::string>{"update 1->10,n1", "update 2->20,n2"}));
  EXPECT_FALSE(rs->IsPendingUpdates());
}

TEST_F(CachedResultSetTest, EditingNeedsAnUpdatableResultARowAndAResolver) {
  // Without a resolver passed in, the cache makes its own for an updatable result and has none for
  // a read-only one, as the checks below show.
  resolver = nullptr;
  Ref<TDbCachedResultSet> rs = Open(2, rkScrollInsensitive, raReadOnly);
  rs->Next();
  EXPECT_EQ(ErrorOf([&] { rs->UpdateInt(1, 1); }), "Operation is not allowed in READ ONLY mode");
  EXPECT_EQ(ErrorOf([&] { rs->InsertRow(); }), "Operation is not allowed in READ ONLY mode");

  EXPECT_FALSE(rs->GetResolver());
  rs = Open(2);
  EXPECT_TRUE(rs->GetResolver());  // the generic one
  rs->SetResolver(nullptr);
  rs->Next();
  rs->UpdateInt(1, 3);
  // The edit itself is accepted, and the resolver is first needed when the row is posted. The
  // failure also drops the edit, so the ID reads 1 again.
  EXPECT_EQ(ErrorOf([&] { rs->UpdateRow(); }), "Resolver is not specified for this ResultSet");
  EXPECT_EQ(rs->GetInt(1), 1);
  rs->AfterLast();
  EXPECT_EQ(ErrorOf([&] { rs->UpdateInt(1, 3); }), "Row data is not available");
  rs->Close();
  // After Close even moving the cursor is refused.
  EXPECT_EQ(ErrorOf([&] { rs->Next(); }), "Operation is not allowed for closed dataset");
}

TEST_F(CachedResultSetTest, EditsNeverReachTheRowsOwnBlob) {
  statement = connection->CreateStatement();
  statement->SetResultSetType(rkScrollInsensitive);
  statement->SetResultSetConcurrency(raUpdatable);
  native = Ref<TMemoryResultSet>(new TMemoryResultSet(
      statement, {{"ID", stInteger}, {"MEMO", stAsciiStream}}, {{DbInteger(1), VText("old")}}));
  Ref<TDbCachedResultSet> rs(
      new TDbCachedResultSet(Ref<IDbResultSet>(native.Get()), "select", resolver));
  rs->SetCachedUpdates(true);
  ASSERT_TRUE(rs->Next());
  // Keeps hold of the row's own blob to see whether later edits write into it.
  Ref<IDbBlob> original = rs->GetBlob(2);
  rs->UpdateString(2, "new");
  EXPECT_EQ(rs->GetString(2), "new");
  // The edit works on a blob of its own; writing into the shared one would destroy the text needed
  // for cancelling.
  EXPECT_EQ(original->GetString(), "old");
  rs->CancelRowUpdates();
  EXPECT_EQ(rs->GetString(2), "old");
  rs->UpdateString(2, "newer");
  // Now the edit becomes part of the cached row, and the old text lives on only in the initial
  // image.
  rs->UpdateRow();
  rs->MoveToInitialRow();
  EXPECT_EQ(rs->GetString(2), "old");
  rs->CancelUpdates();
  EXPECT_EQ(rs->GetString(2), "old");
  // Cancelling brings back the very same blob object and not just an equal text.
  EXPECT_TRUE(rs->GetBlob(2) == original);
}

TEST_F(CachedResultSetTest, CompareRowsKeepsTheCursor) {
  Ref<TDbCachedResultSet> rs = Open(3);
  // Loads all three rows, so rows 1 and 3 can both be compared by number.
  rs->Last();
  rs->MoveAbsolute(2);
  EXPECT_LT(rs->CompareRows(1, 3, {1}, {true}), 0);
  // The flag gives the direction: ID 1 against 3 is negative when ascending and turns positive
  // when descending.
  EXPECT_GT(rs->CompareRows(1, 3, {1}, {false}), 0);
  EXPECT_EQ(rs->GetRow(), 2);
}

TEST(VirtualResultSet, EditsInMemoryWithoutResolver) {
  TDbColumnInfoList columns;
  auto* info = new TDbColumnInfo;
  info->ColumnLabel = "NAME";
  info->ColumnType = stString;
  info->Precision = 255;
  columns.Add(info);
  Ref<TDbVirtualResultSet> rs(new TDbVirtualResultSet(columns, ""));
  EXPECT_EQ(rs->GetType(), rkForwardOnly);
  EXPECT_EQ(rs->GetConcurrency(), raReadOnly);
  // A new virtual result set is forward-only and read-only, so both settings are changed before
  // the first edit.
  rs->SetType(rkScrollInsensitive);
  rs->SetConcurrency(raUpdatable);
  rs->MoveToInsertRow();
  // A text longer than the column's width stays whole.
  rs->UpdateString(1, std::string(300, 'a'));
  rs->InsertRow();
  EXPECT_EQ(rs->GetString(1), std::string(300, 'a'));
  rs->UpdateInt(1, 42);
  rs->UpdateRow();
  // A number written to a text column is stored as its text.
  EXPECT_EQ(rs->GetStringByName("NAME"), "42");
  // There is nothing to post to, so an edit is final at once and does not stay pending.
  EXPECT_FALSE(rs->IsPendingUpdates());
}

}  // namespace
