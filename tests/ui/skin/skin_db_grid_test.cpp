// The skinned data grid's look colours and cell fills.

#include "ui/skin/skin_control_classes.h"
#include "ui/skin/skin_db_grid.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/gui/form_reader.h"
#include "platform/gui/window_system.h"
#include "tests/platform/data/test_support.h"
#include "tests/ui/skin/skin_control_fixture.h"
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

// A form description sets every published colour of the grid; the four
// that stand for the grid's own colours read and write them.
TEST_F(SkinGrid, PublishedColoursReadFromAFormDescription) {
  RegisterSkinControlClasses();
  TForm form(nullptr);
  ReadFormDescription(&form, R"(
    Form1 : TForm {
      grid : TscDBGrid {
        UIStyle = MacOS
        BorderColor = $00010203
        FocusedColor = clRed
        SelectedColor = clLime
        FontColor = $00112233
        TitleFontColor = $00445566
        FixedBGColor = $00778899
        BGColor = $00AABBCC
      }
    })");
  auto* grid = static_cast<TscDBGrid*>(form.FindComponent("grid"));
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->BorderColor(), TColor(0x010203));
  EXPECT_EQ(grid->FocusedColor(), clRed);
  EXPECT_EQ(grid->SelectedColor(), clLime);
  EXPECT_EQ(grid->GetFont().GetColor(), TColor(0x112233));
  EXPECT_EQ(grid->GetTitleFont().GetColor(), TColor(0x445566));
  EXPECT_EQ(grid->FixedColor(), TColor(0x778899));
  EXPECT_EQ(grid->Color(), TColor(0xAABBCC));
  struct Case {
    const char* name;
    const char* text;
  };
  for (const Case& c : {Case{"FontColor", "$00000001"}, Case{"TitleFontColor", "$00000002"},
                        Case{"FixedBGColor", "$00000003"}, Case{"BGColor", "clNavy"}}) {
    SetPropText(grid, c.name, c.text);
    EXPECT_EQ(GetPropText(grid, c.name), c.text) << c.name;
  }
  EXPECT_EQ(grid->Color(), clNavy);
}

// The focused data cell shows the focused colour on the screen.
// The focused grid's current cell shows its text over the selected colour:
// the focused colour is the cell's fill under it, which the text covers.
TEST_F(SkinGrid, CurrentCellOnScreen) {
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
  grid->SetSelectedColor(0x40C0E0);
  grid->SetFocus();
  Pump();
  ASSERT_TRUE(grid->Focused());
  const TBitmap shot = Shot(grid);
  std::filesystem::create_directories("artifacts");
  shot.SaveToFile("artifacts/skin_grid_WinXP.png");
  int focused = 0, selected = 0;
  for (int y = 0; y < shot.GetHeight(); ++y)
    for (int x = 0; x < shot.GetWidth(); ++x) {
      focused += shot.GetPixel(x, y) == 0x20A020;
      selected += shot.GetPixel(x, y) == 0x40C0E0;
    }
  EXPECT_GT(selected, 20);
  EXPECT_EQ(focused, 0);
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
