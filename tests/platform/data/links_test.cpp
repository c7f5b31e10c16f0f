// Bookmarks, data sources and data links: what the links are told and how
// often, controls disabled and enabled, and the master link.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/data/master_data_link.h"
#include "test_support.h"

namespace {

using Events = std::vector<std::string>;

int LinkedId(TDataSet& ds) { return ds.FieldByName("id")->AsInteger(); }

TEST(Bookmarks, RoundTripThroughTheirStringForm) {
  auto ds = MakeDataSet(10);
  ds->Open();
  // From record 1 six steps lead to id 7, the record both bookmark forms must find again.
  ds->MoveBy(6);
  TBookmarkStr mark = ds->Bookmark();
  // A bookmark is the row number as a 32-bit integer, hence four bytes.
  EXPECT_EQ(mark.size(), 4u);
  TBookmark copy = ds->GetBookmark();
  ds->First();
  ds->SetBookmark(mark);
  EXPECT_EQ(LinkedId(*ds), 7);
  ds->Last();
  ds->GotoBookmark(copy);
  EXPECT_EQ(LinkedId(*ds), 7);
  EXPECT_TRUE(ds->BookmarkValid(copy));
  ds->FreeBookmark(copy);
  EXPECT_TRUE(copy.empty());
  ds->SetBookmark("");  // no bookmark: nothing happens
  EXPECT_EQ(LinkedId(*ds), 7);
}

TEST(Bookmarks, NoneForAnEmptyOrClosedDataSetOrANewRecord) {
  auto ds = MakeDataSet(0);
  EXPECT_EQ(ds->Bookmark(), "");
  ds->Open();
  EXPECT_EQ(ds->Bookmark(), "");
  // The new record has no stored row to point to yet, so it has no bookmark.
  ds->Insert();
  EXPECT_EQ(ds->Bookmark(), "");
}

TEST(Bookmarks, AMissingRecordRaises) {
  auto ds = MakeDataSet(3);
  ds->Open();
  // Has the right size of four bytes, so the error comes from the search among the rows and not
  // from a malformed bookmark.
  int32_t gone = 999;
  EXPECT_THROW(ds->SetBookmark(std::string(reinterpret_cast<char*>(&gone), 4)), EDatabaseError);
}

// Source and link are joined while the dataset is still closed, so a test hears the opening as the
// first event. Members are destroyed in reverse order: the link goes before the source, and the
// source before the dataset.
class LinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ds = MakeDataSet(5);
    source = std::make_unique<TDataSource>(nullptr);
    source->SetDataSet(ds.get());
    link.SetDataSource(source.get());
  }
  std::unique_ptr<TMemoryDataSet> ds;
  std::unique_ptr<TDataSource> source;
  RecordingLink link;
};

TEST_F(LinkTest, SeesEveryChangeOnce) {
  ds->Open();
  EXPECT_EQ(link.Events, (Events{"active"}));
  struct Step {
    const char* name;
    std::function<void()> action;
    Events expected;
  };
  // The steps build on each other. Moving one record is told as a scroll, while Last is told as a
  // change of the dataset. Where the state changes too, the editing event comes first.
  const Step steps[] = {
      {"next", [&] { ds->Next(); }, {"scrolled 1"}},
      {"last", [&] { ds->Last(); }, {"dataset"}},
      {"edit", [&] { ds->Edit(); }, {"editing", "record"}},
      {"field", [&] { ds->FieldByName("name")->SetAsString("x"); }, {"field name"}},
      {"post", [&] { ds->Post(); }, {"not editing", "dataset"}},
      {"insert", [&] { ds->Insert(); }, {"editing", "dataset"}},
      {"cancel", [&] { ds->Cancel(); }, {"not editing", "dataset"}},
      {"delete", [&] { ds->Delete(); }, {"dataset"}},
      {"insert record", [&] { ds->InsertRecord({Variant(9)}); }, {"dataset"}},
      {"close", [&] { ds->Close(); }, {"inactive"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    link.Events.clear();
    step.action();
    EXPECT_EQ(link.Events, step.expected);
  }
}

TEST_F(LinkTest, HearsNothingWhileControlsAreDisabledThenOneChange) {
  ds->Open();
  link.Events.clear();
  ds->DisableControls();
  // Disabling is counted: two calls need two calls of EnableControls, and after the first the link
  // must still hear nothing.
  ds->DisableControls();
  ds->Next();
  ds->Edit();
  ds->FieldByName("name")->SetAsString("quiet");
  ds->Post();
  ds->Last();
  ds->EnableControls();
  EXPECT_TRUE(link.Events.empty());
  ds->EnableControls();
  // The move, the edit, the write and the post melt into one event, and the state is browse again
  // as before, so no editing event is due.
  EXPECT_EQ(link.Events, (Events{"dataset"}));
  EXPECT_EQ(LinkedId(*ds), 5);
}

TEST_F(LinkTest, ADisabledControlsPeriodThatChangesTheStateReportsIt) {
  ds->Open();
  link.Events.clear();
  ds->DisableControls();
  // The state differs between disabling and enabling, browse before and edit after, so the link
  // hears of the editing as well as of the dataset.
  ds->Edit();
  ds->EnableControls();
  EXPECT_EQ(link.Events, (Events{"editing", "dataset"}));
}

TEST_F(LinkTest, DisabledSourceAndCircularLinks) {
  ds->Open();
  source->SetEnabled(false);
  EXPECT_FALSE(link.Active());
  EXPECT_EQ(source->State(), dsInactive);
  source->SetEnabled(true);
  EXPECT_TRUE(link.Active());
  EXPECT_EQ(link.DataSet(), ds.get());
}

// A detail dataset whose source answers the master's data source, for the
// circular-link test.
class DetailDataSet : public TMemoryDataSet {
 public:
  TDataSource* Master = nullptr;
  TDataSource* GetDataSource() override { return Master; }
};

TEST(DataSource, RefusesACircularLink) {
  DetailDataSet detail;
  detail.SetName("Detail");
  TDataSource source(nullptr);
  source.SetName("DetailSource");
  // Closes the loop beforehand: detail takes its master from the source that is about to be given
  // detail as its dataset.
  detail.Master = &source;
  try {
    source.SetDataSet(&detail);
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "DetailSource: Circular datalinks are not allowed");
  }
  EXPECT_TRUE(source.IsLinkedTo(&detail));
}

TEST(DataSource, ForgetsADataSetThatGoesAway) {
  TComponent form(nullptr);
  auto* ds = new TMemoryDataSet(&form);
  ds->SetColumns({{"id", ftInteger}});
  TDataSource source(nullptr);
  RecordingLink link;
  link.SetDataSource(&source);
  source.SetDataSet(ds);
  ds->Open();
  // The form owns the dataset; a component deleted by hand takes itself off its owner's list, so
  // the form doesn't delete it a second time.
  delete ds;
  EXPECT_EQ(source.DataSet(), nullptr);
  EXPECT_FALSE(link.Active());
}

// A link moved to another open dataset (by either end) must hear the old
// one close and the new one open: its controls hold the old fields.
TEST(DataSource, MovingBetweenOpenDataSetsIsToldAsCloseAndOpen) {
  auto first = MakeDataSet(2, "First");
  auto second = MakeDataSet(3, "Second");
  first->Open();
  second->Open();
  TDataSource source(nullptr), other(nullptr);
  source.SetDataSet(first.get());
  other.SetDataSet(second.get());
  RecordingLink link;
  link.SetDataSource(&source);
  ASSERT_EQ(link.Events, (Events{"active"}));
  link.Events.clear();
  source.SetDataSet(second.get());
  EXPECT_EQ(link.Events, (Events{"inactive", "active"}));
  EXPECT_EQ(link.DataSet(), second.get());
  source.SetDataSet(first.get());
  // Drops the pair of events from moving back to first, leaving those of the source change.
  link.Events.clear();
  link.SetDataSource(&other);
  EXPECT_EQ(link.Events, (Events{"inactive", "active"}));
  EXPECT_EQ(link.DataSet(), second.get());
}

// A data navigator's buttons follow its link alone: the move buttons and
// Delete on each change of the dataset or its position, the edit buttons on
// each change of editing, all of them when the dataset opens or closes.
// Letters of the enabled buttons: First, Prior, Next, Last, Insert, Delete,
// Edit, post (S), Cancel, Refresh.
class NavigatorLink : public TDataLink {
 public:
  std::string Buttons = "----------";

 protected:
  void ActiveChanged() override {
    Moves();
    Edits();
  }
  void DataSetChanged() override { Moves(); }
  void EditingChanged() override { Edits(); }

 private:
  void Set(int i, char letter, bool on) {
    Buttons[static_cast<std::size_t>(i)] = on ? letter : '-';
  }
  void Moves() {
    TDataSet* ds = Active() ? DataSet() : nullptr;
    bool modify = ds && ds->CanModify();
    Set(0, 'F', ds && !ds->Bof());
    Set(1, 'P', ds && !ds->Bof());
    Set(2, 'N', ds && !ds->Eof());
    Set(3, 'L', ds && !ds->Eof());
    // Both flags set together stand for a dataset without records, where there is nothing to
    // delete.
    Set(5, 'D', modify && !(ds->Bof() && ds->Eof()));
  }
  void Edits() {
    TDataSet* ds = Active() ? DataSet() : nullptr;
    bool modify = ds && ds->CanModify();
    Set(4, 'I', modify);
    Set(9, 'R', modify);
    // Edit and the pair Post and Cancel exclude each other: while the dataset can be modified,
    // Editing decides which side is on.
    Set(6, 'E', modify && !Editing());
    Set(7, 'S', modify && Editing());
    Set(8, 'C', modify && Editing());
  }
};

TEST(NavigatorLink, ButtonsFollowTheDataSetThroughTheLinkAlone) {
  auto ds = MakeDataSet(3);
  auto other = MakeDataSet(0, "Other");
  // Holds no records but is open, so moving the source there still leaves Insert, Edit and Refresh
  // on.
  other->Open();
  TDataSource source(nullptr);
  source.SetDataSet(ds.get());
  NavigatorLink link;
  link.SetDataSource(&source);
  struct Step {
    const char* name;
    std::function<void()> action;
    const char* buttons;
  };
  const Step steps[] = {
      {"open", [&] { ds->Open(); }, "--NLIDE--R"},
      {"next", [&] { ds->Next(); }, "FPNLIDE--R"},
      {"last", [&] { ds->Last(); }, "FP--IDE--R"},
      {"edit", [&] { ds->Edit(); }, "FP--ID-SCR"},
      // Posting re-reads the records around the current one: neither end is
      // known to be reached any more.
      {"post", [&] { ds->FieldByName("name")->SetAsString("x"), ds->Post(); }, "FPNLIDE--R"},
      {"first, controls disabled",
       [&] {
         // While controls are disabled the link hears nothing. EnableControls then sends the
         // editing event as well as the dataset event, and both groups of buttons catch up: First
         // and Prior off, Post and Cancel on.
         ds->DisableControls();
         ds->First();
         ds->Edit();
         ds->EnableControls();
       },
       "--NLID-SCR"},
      {"cancel", [&] { ds->Cancel(); }, "FPNLIDE--R"},
      {"another dataset, empty", [&] { source.SetDataSet(other.get()); }, "----I-E--R"},
      {"back", [&] { source.SetDataSet(ds.get()); }, "FPNLIDE--R"},
      {"close", [&] { ds->Close(); }, "----------"},
  };
  // Buttons isn't cleared between steps, so a letter left over from an event that went missing
  // would show.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.action();
    EXPECT_EQ(link.Buttons, step.buttons);
  }
}

TEST(MasterDataLink, FollowsTheMasterRecordAndItsFields) {
  auto master = MakeDataSet(3, "Master");
  auto detail = MakeDataSet(1, "Detail");
  TDataSource source(nullptr);
  source.SetDataSet(master.get());
  TMasterDataLink link(detail.get());
  Events events;
  link.OnMasterChange = [&](TObject*) { events.push_back("change"); };
  link.OnMasterDisable = [&](TObject*) { events.push_back("disable"); };
  // The names are given while the master is closed; they are turned into fields when it opens,
  // which sends a single change event.
  link.SetFieldNames("id");
  detail->Open();
  link.SetDataSource(&source);
  master->Open();
  EXPECT_EQ(events, (Events{"change"}));
  ASSERT_EQ(link.Fields().size(), 1u);
  EXPECT_EQ(link.Fields()[0]->FieldName(), "id");

  struct Step {
    const char* name;
    std::function<void()> action;
    Events expected;
  };
  // A write to a field outside the link's list stays silent; a write to id is a new master value
  // and counts as a change, just like a scroll. Closing the master brings the disable event
  // instead.
  const Step steps[] = {
      {"scroll", [&] { master->Next(); }, {"change"}},
      {"edit", [&] { master->Edit(); }, {"change"}},
      {"other field", [&] { master->FieldByName("name")->SetAsString("n"); }, {}},
      {"master field", [&] { master->FieldByName("id")->SetAsInteger(20); }, {"change"}},
      {"close", [&] { master->Close(); }, {"disable"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    events.clear();
    step.action();
    EXPECT_EQ(events, step.expected);
  }
}

TEST(MasterDataLink, AnUnknownMasterFieldRaises) {
  auto master = MakeDataSet(1, "Master");
  auto detail = MakeDataSet(1, "Detail");
  TDataSource source(nullptr);
  source.SetDataSet(master.get());
  // The master is open, so the name is looked up at once and the error comes from SetFieldNames
  // itself.
  master->Open();
  TMasterDataLink link(detail.get());
  link.SetDataSource(&source);
  EXPECT_THROW(link.SetFieldNames("nope"), EDatabaseError);
  EXPECT_TRUE(link.Fields().empty());
}

}  // namespace
