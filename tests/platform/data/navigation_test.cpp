// Navigation through the buffer window: First/Next/Prior/Last/MoveBy, the
// Bof/Eof flags, and the window a data link sees while scrolling.

#include <gtest/gtest.h>

#include <vector>

#include "platform/data/fields.h"
#include "test_support.h"

namespace {

// Moves an in-memory dataset with ids 1 to n through its rows and checks the ids met, the
// distances returned, the Bof and Eof flags and the events raised. The two reading helpers walk
// all rows in either direction, while WindowTest attaches a five-record link and follows which
// rows its window holds. Expectations build on the cursor position left by earlier moves, so steps
// within a test cannot be reordered.
std::vector<int> ReadForward(TDataSet& ds) {
  std::vector<int> ids;
  for (ds.First(); !ds.Eof(); ds.Next()) ids.push_back(ds.FieldByName("id")->AsInteger());
  return ids;
}

// Bof turns true when Prior finds no earlier row, so the first row is still collected; with no
// rows it is already true after Last.
std::vector<int> ReadBackward(TDataSet& ds) {
  std::vector<int> ids;
  for (ds.Last(); !ds.Bof(); ds.Prior()) ids.push_back(ds.FieldByName("id")->AsInteger());
  return ids;
}

TEST(Navigation, WalksZeroOneAndManyRowsBothWays) {
  for (int count : {0, 1, 7}) {
    SCOPED_TRACE(count);
    auto ds = MakeDataSet(count);
    ds->Open();
    EXPECT_EQ(ds->IsEmpty(), count == 0);
    EXPECT_TRUE(ds->Bof());
    EXPECT_EQ(ds->Eof(), count == 0);
    std::vector<int> forward, backward;
    for (int i = 1; i <= count; ++i) forward.push_back(i);
    for (int i = count; i >= 1; --i) backward.push_back(i);
    EXPECT_EQ(ReadForward(*ds), forward);
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(ReadBackward(*ds), backward);
    EXPECT_TRUE(ds->Bof());
    EXPECT_EQ(ds->RecordCount(), count);
  }
}

TEST(Navigation, MoveByStopsAtTheEndsAndReportsTheDistance) {
  auto ds = MakeDataSet(5);
  ds->Open();
  EXPECT_EQ(ds->MoveBy(3), 3);
  EXPECT_EQ(ds->FieldByName("id")->AsInteger(), 4);
  // From row 4 only one row is left, so a request for ten returns 1; from row 5 the way back is
  // four rows, hence -4.
  EXPECT_EQ(ds->MoveBy(10), 1);
  EXPECT_TRUE(ds->Eof());
  EXPECT_EQ(ds->FieldByName("id")->AsInteger(), 5);
  EXPECT_EQ(ds->MoveBy(-10), -4);
  EXPECT_TRUE(ds->Bof());
  EXPECT_EQ(ds->RecNo(), 1);
}

TEST(Navigation, ScrollEventsSurroundEachMove) {
  auto ds = MakeDataSet(3);
  std::vector<std::string> events;
  ds->BeforeScroll = [&](TDataSet*) { events.push_back("before"); };
  ds->AfterScroll = [&](TDataSet*) { events.push_back("after"); };
  ds->Open();
  // Drops whatever opening the dataset recorded, so that only the three moves below count.
  events.clear();
  ds->Next();
  ds->Last();
  ds->Next();  // at the end: only the before-scroll event
  EXPECT_EQ(events, (std::vector<std::string>{"before", "after", "before", "after", "before"}));
}

// A grid-like link with a window of five records over twenty rows.
class WindowTest : public ::testing::Test {
 protected:
  // The link gets its size and source before Open, so the window of five is in place when the
  // first rows are read.
  void SetUp() override {
    ds = MakeDataSet(20);
    source = std::make_unique<TDataSource>(nullptr);
    source->SetDataSet(ds.get());
    link.SetBufferCount(5);
    link.SetDataSource(source.get());
    ds->Open();
  }
  // The ids of the records in the link's window, read the way a grid
  // draws its rows.
  std::vector<int> Window() {
    std::vector<int> ids;
    int active = link.ActiveRecord();
    for (int i = 0; i < link.RecordCount(); ++i) {
      // Field reads follow the link's active record, so each slot can be read without moving the
      // cursor. The old index must be put back, or later checks would start from the wrong record.
      link.SetActiveRecord(i);
      ids.push_back(ds->FieldByName("id")->AsInteger());
    }
    link.SetActiveRecord(active);
    return ids;
  }
  // Members are destroyed in reverse order: the link goes before its source, and the source before
  // its dataset.
  std::unique_ptr<TMemoryDataSet> ds;
  std::unique_ptr<TDataSource> source;
  RecordingLink link;
};

TEST_F(WindowTest, ScrollsForwardAndBackKeepingTheActiveRecordInside) {
  EXPECT_EQ(ds->BufferCount(), 5);
  EXPECT_EQ(Window(), (std::vector<int>{1, 2, 3, 4, 5}));
  // Row 1 plus 9 is row 10. The window scrolls only as far as needed, so row 10 takes the last
  // slot, index 4.
  ds->MoveBy(9);
  EXPECT_EQ(ds->FieldByName("id")->AsInteger(), 10);
  EXPECT_EQ(Window(), (std::vector<int>{6, 7, 8, 9, 10}));
  EXPECT_EQ(link.ActiveRecord(), 4);
  // Row 3 lies above the window 6 to 10, so it becomes the first slot and the window starts there.
  ds->MoveBy(-7);
  EXPECT_EQ(ds->FieldByName("id")->AsInteger(), 3);
  EXPECT_EQ(Window(), (std::vector<int>{3, 4, 5, 6, 7}));
  EXPECT_EQ(link.ActiveRecord(), 0);
  ds->Last();
  EXPECT_EQ(Window(), (std::vector<int>{16, 17, 18, 19, 20}));
  EXPECT_EQ(link.ActiveRecord(), 4);
  // Row 19 is still inside 16 to 20, so only the active index changes.
  ds->Prior();
  EXPECT_EQ(link.ActiveRecord(), 3);
  ds->First();
  EXPECT_EQ(Window(), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(link.ActiveRecord(), 0);
}

TEST_F(WindowTest, OneStepPastTheWindowScrollsTheLinkByOne) {
  ds->MoveBy(4);
  link.Events.clear();
  ds->Next();
  EXPECT_EQ(link.Events, (std::vector<std::string>{"scrolled 1"}));
  // The window is now 2 to 6 with row 6 active; four steps back reach row 2, its first slot, and
  // the next Prior has to scroll.
  ds->MoveBy(-4);
  link.Events.clear();
  ds->Prior();
  EXPECT_EQ(link.Events, (std::vector<std::string>{"scrolled -1"}));
}

TEST_F(WindowTest, ShrinkingTheWindowKeepsTheActiveRecord) {
  ds->MoveBy(12);
  link.SetBufferCount(2);
  EXPECT_EQ(ds->BufferCount(), 2);
  EXPECT_EQ(ds->FieldByName("id")->AsInteger(), 13);
  ds->Next();
  EXPECT_EQ(ds->FieldByName("id")->AsInteger(), 14);
  EXPECT_EQ(Window(), (std::vector<int>{13, 14}));
}

TEST(Navigation, AWindowThatGrowsWhileOpenFillsAfterTheCurrentRecord) {
  auto ds = MakeDataSet(20);
  ds->Open();
  ds->MoveBy(10);
  // The link is attached only once row 11 is current, so the window has to grow around it: index 0
  // of five records.
  TDataSource source(nullptr);
  source.SetDataSet(ds.get());
  RecordingLink link;
  link.SetBufferCount(5);
  link.SetDataSource(&source);
  EXPECT_EQ(ds->BufferCount(), 5);
  EXPECT_EQ(link.RecordCount(), 5);
  EXPECT_EQ(link.ActiveRecord(), 0);
  EXPECT_EQ(ds->FieldByName("id")->AsInteger(), 11);
  ds->Last();
  EXPECT_EQ(link.ActiveRecord(), 4);
}

TEST(Navigation, FieldLookupIgnoresCaseAndNamesTheDataSetWhenMissing) {
  auto ds = MakeDataSet(1);
  ds->Open();
  EXPECT_EQ(ds->FieldByName("NAME")->AsString(), "row 1");
  EXPECT_EQ(ds->FindField("nope"), nullptr);
  try {
    ds->FieldByName("nope");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Items: Field 'nope' not found");
  }
  std::vector<TField*> list;
  // The blank after the semicolon is ignored, and the result follows the order of the string, not
  // that of the columns.
  ds->GetFieldList(list, "price; id");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->FieldName(), "price");
  EXPECT_EQ(list[1]->FieldName(), "id");
}

TEST(Navigation, ClosedDataSetRefusesToMove) {
  auto ds = MakeDataSet(2);
  try {
    ds->First();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Items: Cannot perform this operation on a closed dataset");
  }
}

}  // namespace
