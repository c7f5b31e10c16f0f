// The skinned data grid's look colours and cell fills.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "tests/platform/data/test_support.h"
#include "tests/ui/skin/skin_control_fixture.h"
#include "platform/gui/window_system.h"
#include "ui/skin/skin_db_grid.h"
#include "ui/skin/skin_scroll_bar.h"

namespace {

using SkinGrid = SkinControlTest;

TEST_F(SkinGrid, LookColoursAndCellFill) {
  auto* grid = new TscDBGrid(form_);
  grid->SetParent(form_);
  for (TscUIStyle look : {MacOS, WinXP, DeepBlue, Protein, BlueGlass}) {
    SCOPED_TRACE(UIStyleNames()[look]);
    grid->SetUIStyle(look);
    EXPECT_EQ(grid->BorderColor(), GetBuiltinThemeColor(look, 25));
    EXPECT_EQ(grid->FixedColor(), GetBuiltinThemeColor(look, 19));
    EXPECT_EQ(grid->Color(), GetBuiltinThemeColor(look, 26));
    EXPECT_EQ(grid->GetTitleFont().GetColor(), GetBuiltinThemeColor(look, 20));
    const TColor font = GetBuiltinThemeColor(look, 22);
    EXPECT_EQ(grid->GetFont().GetColor(), font == 0xFFFFFF ? clBlack : font);
  }
  EXPECT_EQ(grid->FocusedColor(), clGreen);
  EXPECT_EQ(grid->SelectedColor(), clYellow);
  struct Case {
    TGridDrawState state;
    TColor fill;
  };
  for (const Case& c : {Case{{}, grid->Color()}, Case{{gdSelected}, clYellow},
                        Case{{gdFocused}, clGreen}, Case{{gdSelected, gdFocused}, clGreen}})
    EXPECT_EQ(grid->CellFillColor(c.state), c.fill);
}

// The focused data cell shows the focused colour on the screen.
TEST_F(SkinGrid, FocusedCellOnScreen) {
  auto ds = MakeDataSet(5);
  TDataSource source(nullptr);
  source.SetDataSet(ds.get());
  ds->Open();
  auto* grid = new TscDBGrid(form_);
  grid->SetParent(form_);
  grid->SetUIStyle(WinXP);
  grid->SetBounds(10, 10, 300, 150);
  grid->SetDataSource(&source);
  grid->SetBorderColor(0x0000C0);
  grid->SetFocusedColor(0x20A020);
  grid->SetFocus();
  Pump();
  const TBitmap shot = Shot(grid);
  std::filesystem::create_directories("artifacts");
  shot.SaveToFile("artifacts/skin_grid_WinXP.png");
  int focused = 0;
  for (int y = 0; y < shot.GetHeight(); ++y)
    for (int x = 0; x < shot.GetWidth(); ++x) focused += shot.GetPixel(x, y) == 0x20A020;
  EXPECT_GT(focused, 20);
  delete grid;
}

// A skinned vertical bar attached to a grid whose own vertical bar is
// hidden is hidden and disabled too; attached, it is laid along the grid's
// right edge; taken off again, it is set free.
TEST_F(SkinGrid, AttachedScrollBarFollowsAHiddenNativeBar) {
  auto ds = MakeDataSet(100);
  TDataSource source(nullptr);
  source.SetDataSet(ds.get());
  ds->Open();
  auto* grid = new TscDBGrid(form_);
  grid->SetParent(form_);
  grid->SetBounds(10, 10, 300, 200);
  grid->SetDataSource(&source);
  grid->SetScrollBars(ssNone);
  auto* bar = new TscScrollBar(form_);
  bar->SetParent(form_);
  grid->SetVScrollBar(bar);
  Pump();
  EXPECT_EQ(bar->Orientation(), scVertical);
  EXPECT_FALSE(bar->Visible());
  EXPECT_FALSE(bar->Enabled());
  EXPECT_EQ(bar->LineButton(), 0);
  EXPECT_EQ(bar->Left(), 10 + 300 - bar->Width() - 1);
  EXPECT_EQ(bar->Top(), 11);
  EXPECT_EQ(bar->Height(), 199);
  grid->SetVScrollBar(nullptr);
  EXPECT_TRUE(bar->Enabled());
  EXPECT_EQ(bar->Max(), 100);
  EXPECT_EQ(bar->OnChange, nullptr);
  delete grid;
  delete bar;
}

}  // namespace
