// Refresh, the filter and search hooks, and the published properties.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/data/data_classes.h"
#include "test_support.h"

namespace {

// Checks that a refresh keeps its place, that the search and filter calls arrive at the
// overridable methods, and that properties can be set by name. SearchingDataSet logs each request
// instead of searching, so its test compares the log with the calls made.
TEST(Refresh, RereadsAroundTheCurrentRecordWithItsEvents) {
  auto ds = MakeDataSet(3);
  std::vector<std::string> events;
  ds->BeforeRefresh = [&](TDataSet*) { events.push_back("before"); };
  ds->AfterRefresh = [&](TDataSet*) { events.push_back("after"); };
  ds->Open();
  ds->Next();
  ds->AddRow({Variant(4), Variant("row 4"), Variant(6.0)});
  ds->Edit();
  ds->FieldByName("name")->SetAsString("kept");
  ds->Refresh();  // posts the pending edit first
  EXPECT_EQ(events, (std::vector<std::string>{"before", "after"}));
  EXPECT_EQ(ds->FieldByName("id")->AsInteger(), 2);
  // Reads the stored row, not the record buffer, which shows that the edit was really posted.
  // Positions count from 1 and columns from 0.
  EXPECT_EQ(ds->RowAt(2)[1].AsString(), "kept");
  EXPECT_EQ(ds->RecordCount(), 4);
}

// A dataset whose searches write down how they were asked.
class SearchingDataSet : public TMemoryDataSet {
 public:
  std::vector<std::string> Searches;
  bool FindRecord(bool Restart, bool GoForward) override {
    Searches.push_back(std::string(Restart ? "restart " : "continue ") +
                       (GoForward ? "forward" : "backward"));
    // Forward searches succeed and backward ones fail, so both outcomes can be told apart in the
    // result and in Found.
    SetFound(GoForward);
    return GoForward;
  }
  void SetFiltered(bool Value) override {
    Searches.push_back(Value ? "filter on" : "filter off");
    // The qualified call avoids recursion and lets the base class keep the flag.
    TMemoryDataSet::SetFiltered(Value);
  }
};

TEST(Search, FindCallsReachFindRecordAndSetFound) {
  SearchingDataSet ds;
  EXPECT_TRUE(ds.FindFirst());
  EXPECT_FALSE(ds.FindLast());
  EXPECT_FALSE(ds.Found());
  EXPECT_TRUE(ds.FindNext());
  EXPECT_FALSE(ds.FindPrior());
  ds.SetFilter("stupen = 'K'");
  ds.SetFiltered(true);
  EXPECT_EQ(ds.Filter(), "stupen = 'K'");
  EXPECT_TRUE(ds.Filtered());
  EXPECT_EQ(ds.Searches,
            (std::vector<std::string>{"restart forward", "restart backward", "continue forward",
                                      "continue backward", "filter on"}));
}

TEST(Search, TheBaseLocateAndLookupFindNothing) {
  auto ds = MakeDataSet(2);
  ds->Open();
  // Naming TDataSet bypasses the overrides, so nothing is found although a row with id 2 exists.
  EXPECT_FALSE(ds->TDataSet::Locate("id", Variant(2), {}));
  EXPECT_TRUE(VarIsNull(ds->TDataSet::Lookup("id", Variant(2), "name")));
  EXPECT_EQ(ds->PSGetKeyFields(), "");
  // The key list is built from the fields' provider flags, so it changes from empty to "id".
  ds->FieldByName("id")->SetProviderFlags({pfInKey});
  EXPECT_EQ(ds->PSGetKeyFields(), "id");
}

TEST(PublishedProperties, DataSourcesAndDataSetsAreReadByName) {
  // Registration has to come before the component is created by its class name.
  RegisterDataClasses();
  TComponent form(nullptr);
  // The form owns this dataset and the source created below, so the test deletes neither.
  auto* ds = new TMemoryDataSet(&form);
  ds->SetColumns({{"id", ftInteger}});
  TComponent* created = CreateComponentByClassName("TDataSource", &form);
  auto* source = dynamic_cast<TDataSource*>(created);
  ASSERT_NE(source, nullptr);
  GetPropInfo(source, "DataSet")->SetObject(source, ds);
  SetPropText(source, "Enabled", "False");
  EXPECT_EQ(source->DataSet(), ds);
  EXPECT_FALSE(source->Enabled());
  SetPropText(ds, "Filtered", "True");
  EXPECT_TRUE(ds->Filtered());
  EXPECT_EQ(GetPropText(ds, "AutoCalcFields"), "True");
}

}  // namespace
