// The skinned data navigator over the in-memory dataset: which buttons the
// dataset's state enables, the buttons' sizes, the actions, the repeat of
// Prior and Next while held, and the keys.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/timer.h"
#include "tests/platform/data/test_support.h"
#include "tests/ui/skin/skin_control_fixture.h"
#include "ui/skin/skin_db_navigator.h"
#include "ui/skin/skin_panel.h"

namespace {

class SkinNavigator : public SkinControlTest {
 protected:
  void SetUp() override {
    SkinControlTest::SetUp();
    ds = MakeDataSet(20);
    source = std::make_unique<TDataSource>(nullptr);
    source->SetDataSet(ds.get());
    nav = new TscDBNavigator(form_);
    nav->SetParent(form_);
    nav->SetBounds(10, 10, 250, 30);
    nav->SetDataSource(source.get());
  }
  void TearDown() override {
    delete nav;
    source.reset();
    ds.reset();
    SkinControlTest::TearDown();
  }
  // The enabled buttons as a string of ten 0/1 in button order.
  std::string Enabled() const {
    std::string s;
    for (int i = 0; i < 10; ++i) s += nav->Button(static_cast<TNavigateBtn>(i))->Enabled() ? '1' : '0';
    return s;
  }
  std::unique_ptr<TMemoryDataSet> ds;
  std::unique_ptr<TDataSource> source;
  TscDBNavigator* nav = nullptr;
};

//                    first prior next last insert delete edit post cancel refresh
TEST_F(SkinNavigator, ButtonsFollowTheDataset) {
  EXPECT_EQ(Enabled(), "0000000000");  // closed dataset
  ds->Open();
  EXPECT_EQ(Enabled(), "0011111001");  // at the first row
  ds->Next();
  EXPECT_EQ(Enabled(), "1111111001");
  ds->Last();
  EXPECT_EQ(Enabled(), "1100111001");
  ds->Edit();
  EXPECT_EQ(Enabled(), "1100110111");
  // Cancel re-reads the row, after which the dataset no longer knows it is
  // at the end (as after any resync); a step further tells it again.
  ds->Cancel();
  EXPECT_EQ(Enabled(), "1111111001");
  ds->Next();
  EXPECT_EQ(Enabled(), "1100111001");
  nav->SetEnabled(false);
  EXPECT_EQ(Enabled(), "0000000000");
  nav->SetEnabled(true);
  EXPECT_EQ(Enabled(), "1100111001");
  ds->Close();
  EXPECT_EQ(Enabled(), "0000000000");
  // An empty dataset: nothing to move to or delete.
  auto empty = MakeDataSet(0);
  source->SetDataSet(empty.get());
  empty->Open();
  EXPECT_EQ(Enabled(), "0000101001");
  source->SetDataSet(ds.get());
}

// Button widths share the navigator's width: without alignment the width
// is cut to a multiple of the visible count; aligned, the remainder is
// spread one pixel at a time; never below 20 x 18 a button.
TEST_F(SkinNavigator, Sizing) {
  nav->SetVisibleButtons({nbFirst, nbNext, nbLast});
  nav->SetBounds(10, 10, 100, 30);
  EXPECT_EQ(nav->ButtonWidth(), 33);
  EXPECT_EQ(nav->Width(), 99);
  int x = 0;
  for (TNavigateBtn b : {nbFirst, nbNext, nbLast}) {
    EXPECT_EQ(nav->Button(b)->Left(), x);
    EXPECT_EQ(nav->Button(b)->Width(), 33);
    EXPECT_EQ(nav->Button(b)->Height(), 30);
    x += 33;
  }
  EXPECT_EQ(nav->Button(nbPrior)->Left(), 100);  // hidden: just right of it
  nav->SetBounds(10, 10, 30, 5);
  EXPECT_EQ(nav->Width(), 60);
  EXPECT_EQ(nav->Height(), 18);

  struct Case {
    int width;
    std::vector<int> widths;
  };
  // Aligned to the top of a holder of the given width.
  auto* holder = new TscImagePanel(form_);
  holder->SetParent(form_);
  holder->SetBounds(0, 100, 100, 40);
  nav->SetParent(holder);
  nav->SetAlign(alTop);
  for (const Case& c : {Case{100, {33, 34, 33}}, Case{101, {34, 33, 34}}, Case{99, {33, 33, 33}},
                        Case{104, {35, 34, 35}}}) {
    holder->SetBounds(0, 100, c.width, 40);
    Pump();
    ASSERT_EQ(nav->Width(), c.width);
    std::vector<int> got;
    for (TNavigateBtn b : {nbFirst, nbNext, nbLast}) got.push_back(nav->Button(b)->Width());
    EXPECT_EQ(got, c.widths) << c.width;
  }
  nav->SetAlign(alNone);
  nav->SetParent(form_);
}

// The actions move and edit the dataset; OnClick comes also without a data
// source; Delete with ConfirmDelete off deletes without asking.
TEST_F(SkinNavigator, ActionsMoveAndEdit) {
  ds->Open();
  std::vector<TNavigateBtn> before, clicked;
  nav->BeforeAction = [&](TObject*, TNavigateBtn b) { before.push_back(b); };
  nav->OnClick = [&](TObject*, TNavigateBtn b) { clicked.push_back(b); };
  Click(nav->Button(nbLast), {5, 5});
  EXPECT_EQ(ds->FieldByName("id")->AsInteger(), 20);
  Click(nav->Button(nbPrior), {5, 5});
  EXPECT_EQ(ds->FieldByName("id")->AsInteger(), 19);
  Click(nav->Button(nbEdit), {5, 5});
  EXPECT_EQ(ds->State(), dsEdit);
  ds->FieldByName("name")->SetAsString("změna");
  Click(nav->Button(nbPost), {5, 5});
  EXPECT_EQ(ds->State(), dsBrowse);
  EXPECT_EQ(ds->RowAt(19)[1].AsString(), "změna");
  nav->SetConfirmDelete(false);
  Click(nav->Button(nbDelete), {5, 5});
  EXPECT_EQ(ds->StoredCount(), 19);
  Click(nav->Button(nbFirst), {5, 5});
  EXPECT_EQ(ds->FieldByName("id")->AsInteger(), 1);
  EXPECT_EQ(before, (std::vector<TNavigateBtn>{nbLast, nbPrior, nbEdit, nbPost, nbDelete, nbFirst}));
  EXPECT_EQ(clicked, before);
  nav->SetDataSource(nullptr);
  nav->BtnClick(nbNext);
  EXPECT_EQ(clicked.back(), nbNext);
  EXPECT_EQ(before.size(), 6u);
}

// Next held repeats: first after 400 ms, then every 100 ms; the release
// ends it. The arrow keys move the focused button; Space clicks it.
TEST_F(SkinNavigator, RepeatAndKeys) {
  ds->Open();
  // The times are taken as each action begins: the repeat timer starts its
  // next period before the action, so the time an action takes (the move
  // and its repaint, slow in a sanitizer build) is not counted against the
  // period.
  std::vector<std::uint32_t> at;
  nav->BeforeAction = [&](TObject*, TNavigateBtn) { at.push_back(GetTickCount()); };
  TscNavButton* next = nav->Button(nbNext);
  const std::uint32_t start = GetTickCount();
  Press(next, {5, 5});
  ASSERT_NE(next->NavRepeatTimer(), nullptr);
  ASSERT_TRUE(RunUntil([&] { return at.size() >= 3; }));
  Release(next, {5, 5});
  EXPECT_GE(at[0] - start, 395u);
  EXPECT_GE(at[1] - at[0], 95u);
  EXPECT_LT(at[1] - at[0], 395u);
  const int id = ds->FieldByName("id")->AsInteger();
  EXPECT_GE(id, 4);  // three repeats and the click on release
  EXPECT_FALSE(next->NavRepeatTimer()->Enabled());

  nav->SetTabStop(true);
  nav->SetFocus();
  Pump();
  EXPECT_EQ(nav->FocusedButton(), nbNext);  // the last button pressed
  Key(VK_LEFT);
  Key(VK_LEFT);
  Key(VK_LEFT);
  EXPECT_EQ(nav->FocusedButton(), nbFirst);
  Key(VK_RIGHT);
  Key(VK_RIGHT);
  EXPECT_EQ(nav->FocusedButton(), nbNext);
  Key(VK_SPACE);
  EXPECT_EQ(ds->FieldByName("id")->AsInteger(), id + 1);
}

}  // namespace
