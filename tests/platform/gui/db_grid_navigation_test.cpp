// Moving through a data grid of 10,000 records by keys, mouse, wheel, the
// native scroll bar and the dataset itself: after every step the dataset's
// current record, the grid's current row, the row the grid paints as
// current and the scroll bar's position all agree.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "platform/gui/bitmap.h"
#include "platform/gui/canvas.h"
#include "tests/platform/gui/grid_fixture.h"

namespace {

class GridNavigation : public GridFixture {
 protected:
  void SetUp() override {
    GridFixture::SetUp();
    BuildRecording(10000);
  }

  // A colour of the program's own for the cells of the price column.
  static constexpr TColor kPriceBack = 0xCCFFCC;

  // The grid over `rows` rows, writing down which record each data row
  // showed at the last paint (by the row's top), with the price column
  // drawn by the program.
  void BuildRecording(int rows) {
    Build(rows);
    grid->OnDrawColumnCell = [this](TObject*, const TRect& r, int dataCol, TColumn* column,
                                    TGridDrawState state) {
      painted[r.Top] = Id();
      if (column->FieldName() != "price" || state.Contains(gdSelected)) return;
      grid->Canvas()->GetBrush().SetColor(kPriceBack);
      grid->DefaultDrawColumnCell(r, dataCol, column, state);
    };
  }

  // Repaints the whole grid and checks that everyone agrees on the current
  // record; `id` is the record expected.
  void ExpectInStep(int id, const std::string& step) {
    SCOPED_TRACE(step);
    painted.clear();
    grid->Invalidate();
    Pump();
    TBitmap shot = Screen();
    ASSERT_EQ(Id(), id);
    // The grid's current row is the dataset's current record ...
    TRect cell = grid->CellRect(grid->Col(), grid->Row());
    ASSERT_FALSE(cell.IsEmpty());
    EXPECT_GE(grid->Row(), grid->TitleOffset());
    EXPECT_EQ(painted[cell.Top], id) << "the current row shows the current record";
    // ... it is the one drawn highlighted ...
    TPoint inside = ScreenOf(grid, {cell.Left + 3, cell.Top + 3});
    EXPECT_EQ(shot.GetPixel(inside.X, inside.Y), ColorToRGB(clHighlight));
    // ... while the program draws its column in every other row ...
    int other = grid->Row() == grid->TitleOffset() ? grid->Row() + 1 : grid->TitleOffset();
    TRect price = grid->CellRect(3, other);
    if (!price.IsEmpty()) {
      TPoint p = ScreenOf(grid, {price.Left + 2, price.Top + 1});
      EXPECT_EQ(shot.GetPixel(p.X, p.Y), kPriceBack);
    }
    // ... and the scroll bar stands on its number.
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(grid->Handle(), SB_VERT, si));
    EXPECT_EQ(si.nPos, dataSet->RecNo());
    EXPECT_EQ(si.nMin, 1);
    EXPECT_EQ(si.nMax, dataSet->RecordCount() + static_cast<int>(si.nPage) - 1);
    EXPECT_EQ(static_cast<int>(si.nPage), grid->VisibleDataRowCount());
  }

  std::map<int, int> painted;
};

TEST_F(GridNavigation, RecordAndCurrentRowStayInStep) {
  int page = grid->VisibleDataRowCount();
  ASSERT_GT(page, 5);
  TRect titleRect = grid->CellRect(1, 0);
  // The record in the first data row.
  auto top = [&] { return Id() - (grid->Row() - grid->TitleOffset()); };
  struct Step {
    const char* name;
    // Acts and returns the record that must be current afterwards.
    std::function<int()> act;
  };
  const Step steps[] = {
      {"start", [] { return 1; }},
      {"up at the first record", [&] { return Key(VK_UP), 1; }},
      {"down three times", [&] { return Key(VK_DOWN), Key(VK_DOWN), Key(VK_DOWN), 4; }},
      {"page down", [&] { return Key(VK_NEXT), 4 + page; }},
      {"page up", [&] { return Key(VK_PRIOR), 4; }},
      {"click on the fifth data row",
       [&] {
         int id = top() + 4;
         ClickCell(2, grid->TitleOffset() + 4);
         return id;
       }},
      {"wheel towards the user, three notches",
       [&] {
         int id = Id() + 3;
         Wheel(-3 * WHEEL_DELTA);
         return id;
       }},
      {"wheel away, half a notch twice",
       [&] {
         int id = Id() - 1;
         Wheel(WHEEL_DELTA / 2);
         Wheel(WHEEL_DELTA / 2);
         return id;
       }},
      {"ctrl+end", [&] { return Key(VK_END, Ctrl), 10000; }},
      {"ctrl+home", [&] { return Key(VK_HOME, Ctrl), 1; }},
      {"scroll bar: one line down, the record below the last row",
       [&] {
         int id = top() + page;
         SendMessage(grid->Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
         return id;
       }},
      {"scroll bar: one line up, the record above the first row",
       [&] {
         int id = top() - 1;
         SendMessage(grid->Handle(), WM_VSCROLL, SB_LINEUP, 0);
         return id;
       }},
      {"scroll bar: page down",
       [&] {
         int id = Id() + page;
         SendMessage(grid->Handle(), WM_VSCROLL, SB_PAGEDOWN, 0);
         return id;
       }},
      {"scroll bar: thumb dropped at 5000",
       [&] {
         SendMessage(grid->Handle(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 5000), 0);
         return 5000;
       }},
      {"scroll bar: thumb dropped past the end",
       [&] {
         SendMessage(grid->Handle(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 60000), 0);
         return 10000;
       }},
      {"scroll bar: thumb dropped at 1",
       [&] {
         SendMessage(grid->Handle(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 1), 0);
         return 1;
       }},
      {"a press on the bar's lower arrow",
       [&] {
         int id = top() + page;
         SCROLLBARINFO bar;
         GetScrollBarInfo(grid->Handle(), OBJID_VSCROLL, bar);
         TPoint arrow{(bar.rcScrollBar.Left + bar.rcScrollBar.Right) / 2,
                      bar.rcScrollBar.Bottom - bar.dxyLineButton / 2};
         InputMouse(arrow, WM_LBUTTONDOWN);
         InputMouse(arrow, WM_LBUTTONUP);
         Pump();
         return id;
       }},
      {"the dataset moved by code",
       [&] {
         int id = Id() + 1234;
         dataSet->MoveBy(1234);
         return id;
       }},
      {"a name typed and posted by moving on",
       [&] {
         int id = Id();
         Key(VK_HOME);
         Key(VK_RIGHT);
         Type("Jetel");
         Key(VK_DOWN);
         Key(VK_ESCAPE);  // closes the editor, which followed the record
         EXPECT_EQ(dataSet->State(), dsBrowse);
         EXPECT_EQ(dataSet->RowAt(id)[1].AsString(), "Jetel");
         return id + 1;
       }},
      {"typing taken back with Esc, then the record's editing",
       [&] {
         int id = Id();
         Type("xyz");
         Key(VK_ESCAPE);
         Key(VK_ESCAPE);
         EXPECT_EQ(dataSet->State(), dsBrowse);
         EXPECT_EQ(dataSet->RowAt(id)[1].AsString(), "seed " + std::to_string(id));
         return id;
       }},
      {"the dataset placed by code", [&] { return dataSet->Last(), dataSet->MoveBy(-2), 9998; }},
      {"tab through the columns and on to the next record",
       [&] {
         Key(VK_HOME);
         for (int i = 0; i < 4; ++i) Key(VK_TAB);
         return 9999;
       }},
      {"shift+tab back over the record boundary", [&] { return Key(VK_TAB, Shift), 9998; }},
      {"a click on a title moves nothing",
       [&] {
         return Click(grid, {titleRect.Left + 5, 5}), 9998;
       }},
  };
  for (const Step& step : steps) ExpectInStep(step.act(), step.name);
}

// The scroll messages carry 16 bits of the position: a thumb dragged past
// record 65,535 must still land where it was let go.
TEST_F(GridNavigation, DraggingTheThumbReachesRecordsPastSixteenBits) {
  BuildRecording(70000);
  SCROLLBARINFO bar;
  ASSERT_TRUE(GetScrollBarInfo(grid->Handle(), OBJID_VSCROLL, bar));
  int x = (bar.rcScrollBar.Left + bar.rcScrollBar.Right) / 2;
  int grip = bar.rcScrollBar.Top + (bar.xyThumbTop + bar.xyThumbBottom) / 2;
  int track =
      bar.rcScrollBar.Height() - 2 * bar.dxyLineButton - (bar.xyThumbBottom - bar.xyThumbTop);
  // To the last pixel but two of the track: past record 65,535.
  int to = grip + track - 2;
  // The button is let go from within the bar's drag loop, after the move.
  HWND helper = AllocateHWnd([&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_USER) InputMouse({x, to}, WM_LBUTTONUP);
    return DefWindowProc(h, m, w, l);
  });
  InputMouse({x, grip}, WM_LBUTTONDOWN);
  InputMouse({x, to}, WM_MOUSEMOVE);
  PostMessage(helper, WM_USER);
  Pump();
  DeallocateHWnd(helper);
  EXPECT_GT(Id(), 65535);
  ExpectInStep(Id(), "after the drag");
}

TEST_F(GridNavigation, TabMovesThroughColumnsAndTheArrowsAlongThem) {
  struct Step {
    const char* name;
    std::function<void()> action;
    int column;  // the selected column afterwards
    int id;
  };
  const Step steps[] = {
      {"start", [] {}, 0, 1},
      {"right", [&] { Key(VK_RIGHT); }, 1, 1},
      {"end", [&] { Key(VK_END); }, 3, 1},
      {"right at the last column", [&] { Key(VK_RIGHT); }, 3, 1},
      {"tab at the last column", [&] { Key(VK_TAB); }, 0, 2},
      {"shift+tab at the first column", [&] { Key(VK_TAB, Shift); }, 3, 1},
      {"home", [&] { Key(VK_HOME); }, 0, 1},
      {"shift+tab at the first record's first column", [&] { Key(VK_TAB, Shift); }, 0, 1},
      {"a click on the third column", [&] { ClickCell(3, 2); }, 2, 2},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.action();
    EXPECT_EQ(grid->SelectedIndex(), step.column);
    EXPECT_EQ(grid->SelectedField(), dataSet->Fields()->Fields(step.column));
    EXPECT_EQ(Id(), step.id);
  }
}

TEST_F(GridNavigation, ColumnsOutOfSightScrollIntoIt) {
  grid->SetWidth(200);
  Pump();
  ASSERT_EQ(grid->LeftCol(), 1);
  SCROLLBARINFO bar;
  ASSERT_TRUE(GetScrollBarInfo(grid->Handle(), OBJID_HSCROLL, bar));
  EXPECT_FALSE(bar.rgstate[0] & STATE_SYSTEM_INVISIBLE) << "the columns do not fit";
  Key(VK_END);
  EXPECT_EQ(grid->SelectedIndex(), 3);
  EXPECT_GT(grid->LeftCol(), 1);
  EXPECT_FALSE(grid->CellRect(grid->Col(), grid->Row()).IsEmpty());
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(grid->Handle(), SB_HORZ, si));
  EXPECT_EQ(si.nPos, grid->LeftCol() - grid->FixedCols());
  Key(VK_HOME);
  EXPECT_EQ(grid->LeftCol(), 1);
  // Wide again: every column fits and the bar goes.
  grid->SetWidth(600);
  Pump();
  ASSERT_TRUE(GetScrollBarInfo(grid->Handle(), OBJID_HSCROLL, bar));
  EXPECT_TRUE(bar.rgstate[0] & STATE_SYSTEM_INVISIBLE);
}

TEST_F(GridNavigation, ControlsDisabledMeanNoPaintingUntilEnabled) {
  int draws = 0;
  auto record = grid->OnDrawColumnCell;
  grid->OnDrawColumnCell = [&](TObject* s, const TRect& r, int d, TColumn* c, TGridDrawState g) {
    ++draws;
    record(s, r, d, c, g);
  };
  dataSet->DisableControls();
  for (int i = 0; i < 50; ++i) dataSet->Next();
  Pump();
  EXPECT_EQ(draws, 0);
  EXPECT_EQ(grid->Row(), grid->TitleOffset()) << "the grid has not moved yet";
  dataSet->EnableControls();
  Pump();
  EXPECT_GT(draws, 0);
  ExpectInStep(51, "after enabling");
}

TEST_F(GridNavigation, ASmallDataSetFitsAndTheBarStillShowsThePosition) {
  BuildRecording(3);
  EXPECT_EQ(grid->RowCount(), grid->TitleOffset() + 3);
  Key(VK_DOWN);
  Key(VK_DOWN);
  ExpectInStep(3, "last of three");
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  GetScrollInfo(grid->Handle(), SB_VERT, si);
  EXPECT_EQ(si.nMax, 3 + static_cast<int>(si.nPage) - 1);
}

TEST_F(GridNavigation, AnEmptyOrClosedDataSetLeavesTheBarWithNothingToScroll) {
  for (int rows : {0, -1}) {
    SCOPED_TRACE(rows);
    Build(std::max(rows, 0));
    if (rows < 0) dataSet->Close();
    Pump();
    SCROLLBARINFO bar;
    ASSERT_TRUE(GetScrollBarInfo(grid->Handle(), OBJID_VSCROLL, bar));
    EXPECT_TRUE(bar.rgstate[0] & STATE_SYSTEM_UNAVAILABLE);
    Key(VK_DOWN);
    Key(VK_NEXT);
    EXPECT_EQ(grid->SelectedIndex(), rows < 0 ? -1 : 0);
  }
}

}  // namespace
