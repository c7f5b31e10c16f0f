// The skinned data grid's bars follow the grid: after every way of moving
// (keys, wheel, the skinned thumb dragged with the mouse, the dataset moved
// by code), resizing and changing the data, the dataset's record, the
// grid's own scroll information and the skinned bar's position, range,
// thumb and place all agree.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/messages.h"
#include "platform/gui/window_system.h"
#include "tests/platform/data/test_support.h"
#include "tests/ui/skin/skin_control_fixture.h"
#include "ui/skin/control_helpers.h"
#include "ui/skin/skin_button.h"
#include "ui/skin/user_library.h"
#include "ui/skin/skin_db_grid.h"
#include "ui/skin/skin_panel.h"
#include "ui/skin/skin_scroll_bar.h"
#include "ui/skin/skin_track_bar.h"

namespace {

constexpr int kRows = 10000;

class SkinGridBars : public SkinControlTest {
 protected:
  void SetUp() override {
    SkinControlTest::SetUp();
    form_->SetBounds(20, 20, 520, 420);
    ds = MakeDataSet(kRows);
    source = new TDataSource(form_);
    source->SetDataSet(ds.get());
    ds->Open();
    grid = new TscDBGrid(form_);
    grid->SetParent(form_);
    grid->SetBounds(10, 10, 400, 300);
    grid->SetDataSource(source);
    vBar = new TscScrollBar(form_);
    vBar->SetParent(form_);
    hBar = new TscScrollBar(form_);
    hBar->SetParent(form_);
    grid->SetVScrollBar(vBar);
    grid->SetHScrollBar(hBar);
    grid->SetFocus();
    Pump();
  }

  // Everyone agrees on the current record, the range and the bar's place.
  void ExpectInStep(const std::string& step) {
    SCOPED_TRACE(step);
    Pump();
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(grid->Handle(), SB_VERT, si));
    EXPECT_EQ(si.nPos, ds->RecNo());
    EXPECT_EQ(vBar->Position(), ds->RecNo());
    EXPECT_EQ(vBar->Min(), 1);
    EXPECT_EQ(vBar->Max(), ds->RecordCount());
    // The native thumb's length is the skinned thumb's (at least 16).
    SCROLLBARINFO info;
    ASSERT_NE(CallGetScrollBarInfo(grid->Handle(), OBJID_VSCROLL, &info), 0);
    EXPECT_EQ(vBar->LineButton(), std::max(16, info.xyThumbBottom - info.xyThumbTop));
    EXPECT_TRUE(vBar->Visible());
    // Laid along the grid's right edge, above the horizontal bar.
    EXPECT_EQ(vBar->Left(), grid->Left() + grid->Width() - vBar->Width() - 1);
    EXPECT_EQ(vBar->Top(), grid->Top() + 1);
    EXPECT_EQ(vBar->Height(), grid->Height() - 1 - (hBar->Visible() ? hBar->Height() : 0));
    // The grid's current row is on the screen.
    EXPECT_GE(grid->Row(), grid->TitleOffset());
    EXPECT_LT(grid->Row(), grid->TitleOffset() + grid->VisibleDataRowCount());
    // The thumb stands where the position says.
    TscScrollTrackBar* track = vBar->Track();
    EXPECT_EQ(track->Slider()->Top(), track->PositionToPoint().Y);
  }

  // Drags the skinned thumb from its middle to `y` of the track.
  void DragThumb(int y) {
    TscScrollTrackBar* track = vBar->Track();
    TscImagePanel* slider = track->Slider();
    const TPoint from = ScreenOf(slider, {slider->Width() / 2, slider->Height() / 2});
    const TPoint to = ScreenOf(track, {track->Width() / 2, y});
    InputMouse(from, WM_LBUTTONDOWN);
    Pump();
    InputMouse({from.X, (from.Y + to.Y) / 2}, WM_MOUSEMOVE);
    Pump();
    InputMouse(to, WM_MOUSEMOVE);
    Pump();
    InputMouse(to, WM_LBUTTONUP);
    Pump();
  }

  std::unique_ptr<TMemoryDataSet> ds;
  TDataSource* source = nullptr;
  TscDBGrid* grid = nullptr;
  TscScrollBar* vBar = nullptr;
  TscScrollBar* hBar = nullptr;
};

TEST_F(SkinGridBars, FollowTheGridThroughEveryMove) {
  ExpectInStep("shown");
  EXPECT_EQ(vBar->Max(), kRows);
  const int page = grid->VisibleDataRowCount();
  struct Case {
    const char* step;
    std::function<int()> act;  // does the step, returns the record expected
  };
  const std::vector<Case> cases = {
      {"down", [&] { return Key(VK_DOWN), 2; }},
      {"page down", [&] { return Key(VK_NEXT), 2 + page; }},
      {"wheel towards the user, three notches",
       [&] {
         const int at = ds->RecNo() + 3;
         InputWheel(ScreenOf(grid, {100, 100}), -3 * WHEEL_DELTA);
         return at;
       }},
      {"ctrl+end", [&] { return Key(VK_END, Ctrl), kRows; }},
      {"page up at the end", [&] { return Key(VK_PRIOR), kRows - page; }},
      {"ctrl+home", [&] { return Key(VK_HOME, Ctrl), 1; }},
      {"skinned thumb dragged past the end",
       [&] { return DragThumb(vBar->Track()->Height() + 40), kRows; }},
      // The thumb's top at the track's top: the first record.
      {"skinned thumb dragged to the top",
       [&] { return DragThumb(vBar->Track()->Slider()->Height() / 2), 1; }},
      {"skinned thumb dragged to the middle",
       [&] {
         DragThumb(vBar->Track()->Height() / 2);
         EXPECT_GT(ds->RecNo(), kRows / 3);
         EXPECT_LT(ds->RecNo(), kRows * 2 / 3);
         return ds->RecNo();
       }},
      {"skinned bar set by code", [&] { return vBar->SetPosition(8000), 8000; }},
      {"dataset moved by code", [&] { return ds->MoveBy(-1000), 7000; }},
      {"grid made taller",
       [&] {
         const int at = ds->RecNo();
         grid->SetHeight(380);
         return at;
       }},
      {"grid moved and made narrower",
       [&] {
         const int at = ds->RecNo();
         grid->SetBounds(30, 5, 300, 380);
         return at;
       }},
      {"record appended",
       [&] {
         ds->AppendRecord({Variant(kRows + 1), Variant("new"), Variant(1.0)});
         return kRows + 1;
       }},
      {"record deleted", [&] { return ds->Delete(), kRows; }},
      {"grid made shorter", [&] { return grid->SetHeight(120), kRows; }},
  };
  for (const Case& c : cases) {
    const int expected = c.act();
    ExpectInStep(c.step);
    EXPECT_EQ(ds->RecNo(), expected) << c.step;
  }
}

// Closed and reopened data: the bar comes back with the range and place.
TEST_F(SkinGridBars, FollowADatasetClosedAndReopened) {
  ds->Close();
  Pump();
  ds->Open();
  ds->Last();
  ExpectInStep("reopened at the end");
  EXPECT_EQ(vBar->Position(), kRows);
}

}  // namespace
