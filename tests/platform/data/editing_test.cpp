// Editing: the insert and append buffer protocol, cursor positioning by the
// bookmark flag, Post with its checks and error actions, Cancel, Delete,
// InsertRecord and AppendRecord.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

int Id(TDataSet& ds) { return ds.FieldByName("id")->AsInteger(); }

// Walks the stored rows by position, from 1 to StoredCount, without touching the cursor or the
// buffers, so a check with it can't move the dataset. Column 0 is id.
std::vector<int> StoredIds(TMemoryDataSet& ds) {
  std::vector<int> ids;
  for (int i = 1; i <= ds.StoredCount(); ++i) ids.push_back(ds.RowAt(i)[0].AsInteger());
  return ids;
}

TEST(Editing, InsertMarksTheBufferInsertedWithTheCurrentBookmark) {
  auto ds = MakeDataSet(5);
  ds->Open();
  // Opening stands on record 1, so two steps lead to id 3, and the posted 99 must land just before
  // it.
  ds->MoveBy(2);
  int32_t current = ds->ActiveBookmarkData();
  ds->Insert();
  EXPECT_EQ(ds->State(), dsInsert);
  EXPECT_EQ(ds->ActiveFlag(), bfInserted);
  EXPECT_EQ(ds->ActiveBookmarkData(), current);
  EXPECT_TRUE(ds->FieldByName("id")->IsNull());
  ds->FieldByName("id")->SetAsInteger(99);
  ds->Post();
  EXPECT_EQ(ds->State(), dsBrowse);
  EXPECT_EQ(StoredIds(*ds), (std::vector<int>{1, 2, 99, 3, 4, 5}));
  EXPECT_EQ(Id(*ds), 99);
}

TEST(Editing, AppendMarksTheBufferAtTheEndAndKeepsThePriorRecords) {
  auto ds = MakeDataSet(5);
  ds->Open();
  ds->Append();
  EXPECT_EQ(ds->ActiveFlag(), bfEOF);
  EXPECT_EQ(ds->BufferedRecordCount(), 1);  // one buffer: just the new record
  ds->FieldByName("id")->SetAsInteger(42);
  ds->Post();
  EXPECT_EQ(StoredIds(*ds), (std::vector<int>{1, 2, 3, 4, 5, 42}));
  EXPECT_EQ(Id(*ds), 42);
  ds->Prior();
  EXPECT_EQ(Id(*ds), 5);
}

// Post moves the cursor before it stores, and the flag of the buffer picks the move: First, Last
// or SetToRecord with the row number. The calls logged by TMemoryDataSet show which one was made.
TEST(Editing, CursorPositioningDispatchesOnTheBookmarkFlag) {
  struct Case {
    const char* name;
    int rows;
    bool append;
    std::string expected;
  };
  const Case cases[] = {
      {"insert into an empty dataset (bfBOF)", 0, false, "First"},
      {"append (bfEOF)", 3, true, "Last"},
      {"insert before a record (bfInserted)", 3, false, "SetToRecord 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto ds = MakeDataSet(c.rows);
    ds->Open();
    if (c.append)
      ds->Append();
    else
      ds->Insert();
    // id is required; without a value Post would raise before storing.
    ds->FieldByName("id")->SetAsInteger(7);
    // Drops the entries of Open and of Insert or Append, so that entry 0 is the first call made by
    // Post.
    ds->Calls.clear();
    ds->Post();
    // ASSERT ends the test here when the list is too short; the two lines below would read past
    // its end.
    ASSERT_GE(ds->Calls.size(), 2u);
    EXPECT_EQ(ds->Calls[0], c.expected);
    EXPECT_EQ(ds->Calls[1], "Post");
  }
}

// The failed check leaves the dataset in insert state with nothing stored, so a caller could still
// fill in the field and post again.
TEST(Editing, ARequiredFieldWithoutValueStopsPost) {
  auto ds = MakeDataSet(2);
  ds->Open();
  ds->Insert();
  ds->FieldByName("name")->SetAsString("nameless");
  try {
    ds->Post();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Field 'id' must have a value");
  }
  EXPECT_EQ(ds->State(), dsInsert);
  EXPECT_EQ(ds->StoredCount(), 2);
}

TEST(Editing, PostErrorActions) {
  // failures is the number of attempts the dataset makes fail, posts the number of attempts
  // expected in total. With daRetry and 2 failures the handler runs twice and the third attempt
  // stores, so posts is 3.
  struct Case {
    TDataAction action;
    int failures;
    bool raises;
    int posts;
  };
  const Case cases[] = {{daFail, 1, true, 1}, {daAbort, 1, true, 1}, {daRetry, 2, false, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    auto ds = MakeDataSet(2);
    ds->Open();
    ds->PostFailures = c.failures;
    int handled = 0;
    ds->OnPostError = [&](TDataSet*, EDatabaseError& e, TDataAction& action) {
      EXPECT_EQ(e.Message(), "post failed");
      ++handled;
      action = c.action;
    };
    ds->Edit();
    ds->FieldByName("name")->SetAsString("changed");
    ds->Calls.clear();
    if (c.raises) {
      if (c.action == daAbort)
        EXPECT_THROW(ds->Post(), EAbort);
      else
        EXPECT_THROW(ds->Post(), EDatabaseError);
      EXPECT_EQ(ds->State(), dsEdit);
    } else {
      ds->Post();
      EXPECT_EQ(ds->State(), dsBrowse);
      EXPECT_EQ(ds->RowAt(1)[1].AsString(), "changed");
    }
    EXPECT_EQ(handled, c.failures);
    EXPECT_EQ(std::count(ds->Calls.begin(), ds->Calls.end(), "Post"), c.posts);
  }
}

TEST(Editing, CancelDropsAnInsertAndRestoresAnEdit) {
  auto ds = MakeDataSet(3);
  ds->Open();
  ds->Next();
  // Insert opens at record 2, and Cancel must come back to it, not to the first record.
  ds->Insert();
  ds->FieldByName("id")->SetAsInteger(50);
  ds->Cancel();
  EXPECT_EQ(ds->State(), dsBrowse);
  EXPECT_EQ(Id(*ds), 2);
  EXPECT_EQ(ds->StoredCount(), 3);
  ds->Edit();
  ds->FieldByName("name")->SetAsString("temporary");
  ds->Cancel();
  EXPECT_EQ(ds->FieldByName("name")->AsString(), "row 2");
}

TEST(Editing, DeleteMovesToTheNextRecordOrTheNewLast) {
  auto ds = MakeDataSet(3);
  ds->Open();
  ds->Next();
  ds->Delete();
  // Ids go 1, 2, 3: deleting 2 moves on to 3; deleting 3 finds no next record and falls back to 1.
  EXPECT_EQ(Id(*ds), 3);
  ds->Delete();
  EXPECT_EQ(Id(*ds), 1);
  ds->Delete();
  EXPECT_TRUE(ds->IsEmpty());
  try {
    ds->Delete();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Items: Cannot perform this operation on an empty dataset");
  }
}

TEST(Editing, CheckBrowseModePostsAChangedRecordAndCancelsAnUnchangedOne) {
  auto ds = MakeDataSet(2);
  ds->Open();
  ds->Edit();
  ds->FieldByName("name")->SetAsString("posted");
  ds->Next();  // leaves the edit state through CheckBrowseMode
  EXPECT_EQ(ds->RowAt(1)[1].AsString(), "posted");
  // Nothing is written into this new record. An attempt to post it would raise for the missing id,
  // so the quiet return to browse state shows it was cancelled.
  ds->Insert();
  ds->CheckBrowseMode();
  EXPECT_EQ(ds->State(), dsBrowse);
  EXPECT_EQ(ds->StoredCount(), 2);
}

TEST(Editing, InsertRecordReachesTheAddRecordOperationDirectly) {
  auto ds = MakeDataSet(3);
  int beforePost = 0, newRecord = 0;
  ds->BeforePost = [&](TDataSet*) { ++beforePost; };
  ds->OnNewRecord = [&](TDataSet* d) {
    ++newRecord;
    d->FieldByName("price")->SetAsFloat(9.5);
  };
  ds->Open();
  ds->Next();
  ds->Calls.clear();
  // The values fill the fields in order, id then name. price gets none here and keeps the 9.5 that
  // OnNewRecord set.
  ds->InsertRecord({Variant(77), Variant("inserted")});
  // No "Post" entry appears: InternalAddRecord is reached without passing through InternalPost.
  EXPECT_EQ(ds->Calls, (std::vector<std::string>{"SetToRecord 2", "AddRecord insert"}));
  EXPECT_EQ(beforePost, 0);
  EXPECT_EQ(newRecord, 1);
  EXPECT_EQ(ds->State(), dsBrowse);
  EXPECT_EQ(StoredIds(*ds), (std::vector<int>{1, 77, 2, 3}));
  EXPECT_EQ(Id(*ds), 77);
  EXPECT_DOUBLE_EQ(ds->FieldByName("price")->AsFloat(), 9.5);

  ds->Calls.clear();
  ds->AppendRecord({Variant(78)});
  EXPECT_EQ(ds->Calls.back(), "AddRecord append");
  EXPECT_EQ(StoredIds(*ds), (std::vector<int>{1, 77, 2, 3, 78}));
  EXPECT_EQ(Id(*ds), 78);
}

TEST(Editing, FieldWritesOutsideEditingAreRefused) {
  auto ds = MakeDataSet(1);
  ds->Open();
  try {
    ds->FieldByName("name")->SetAsString("x");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Items: Dataset not in edit or insert mode");
  }
  EXPECT_THROW(ds->Post(), EDatabaseError);
}

TEST(Editing, OnValidateSeesTheNewValueAndCanRefuseIt) {
  auto ds = MakeDataSet(1);
  ds->Open();
  TField* price = ds->FieldByName("price");
  price->OnValidate = [](TField* f) {
    // Inside the handler the field reads as the incoming value. The throw comes before
    // SetFieldData changes the slot, which is why 2.25 survives.
    if (f->AsFloat() < 0) throw EDatabaseError("negative price");
  };
  ds->Edit();
  price->SetAsFloat(2.25);
  EXPECT_THROW(price->SetAsFloat(-1), EDatabaseError);
  EXPECT_DOUBLE_EQ(price->AsFloat(), 2.25);
}

TEST(Editing, OldNewAndCurrentValuesSeeTheirStates) {
  auto ds = MakeDataSet(2);
  ds->Open();
  TField* name = ds->FieldByName("name");
  // The steps run in this order on one dataset, each starting from the state the one before left;
  // "browse" does nothing but check the opened record.
  struct Case {
    const char* step;
    TDataSetState state;  // after the step
    Variant value, oldValue, newValue, curValue;
  };
  const Case cases[] = {
      {"browse", dsBrowse, Variant("row 1"), Variant("row 1"), Variant("row 1"), Variant("row 1")},
      {"edit", dsEdit, Variant("new"), Variant("row 1"), Variant("new"), Variant("row 1")},
      {"post", dsBrowse, Variant("new"), Variant("new"), Variant("new"), Variant("new")},
      {"insert", dsInsert, Variant("added"), Null(), Variant("added"), Null()},
  };
  for (const Case& c : cases) {
    std::string step = c.step;
    if (step == "edit") {
      ds->Edit();
      name->SetAsString("new");
    } else if (step == "post") {
      ds->Post();
    } else if (step == "insert") {
      ds->Insert();
      name->SetAsString("added");
    }
    EXPECT_EQ(ds->State(), c.state) << step;
    // OldValue and CurValue make CurrentBuffer load the stored row instead of the edited buffer.
    // In the edit step that gives "row 1" beside "new"; a new record has no stored row, hence
    // Null.
    const Variant got[] = {name->Value(), name->OldValue(), name->NewValue(), name->CurValue()};
    const Variant* want[] = {&c.value, &c.oldValue, &c.newValue, &c.curValue};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(VarIsNull(got[i]), VarIsNull(*want[i])) << step << " " << i;
      if (!VarIsNull(*want[i])) {
        EXPECT_EQ(got[i].AsString(), want[i]->AsString()) << step << " " << i;
      }
    }
    // Reading a value state switches back to the state before.
    EXPECT_EQ(ds->State(), c.state) << step;
  }
  ds->Cancel();
}

}  // namespace
