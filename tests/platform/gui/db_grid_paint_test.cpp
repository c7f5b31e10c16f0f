// What a data grid puts on the screen: titles, the indicator, the cells'
// text and alignment, the highlighted current cell, owner drawing of a
// column (with and without the default drawing), hidden columns; and the
// mouse events the program uses (title click, double click, mouse-to-cell).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/gui/bitmap.h"
#include "platform/gui/canvas.h"
#include "platform/gui/custom_edit.h"
#include "tests/platform/gui/grid_fixture.h"

namespace {

class GridPaint : public GridFixture {
 protected:
  TBitmap Shot() {
    grid->Invalidate();
    Pump();
    return Screen();
  }
  // The screen rectangle of a cell, less a margin of one pixel.
  TRect ScreenCell(int col, int row) {
    TRect r = grid->CellRect(col, row);
    TPoint o = ScreenOf(grid, {0, 0});
    return InflateRect(OffsetRect(r, o.X, o.Y), -1, -1);
  }
  // The pixels of a cell's inside that are not of the colour `back`: their
  // count and the leftmost and rightmost column they were found in.
  struct Ink {
    int count = 0;
    int left = 1 << 20;
    int right = -1;
  };
  // The pixels on the edge of `r` that are not of the colour `back`.
  int EdgeInk(const TBitmap& shot, const TRect& r, TColor back) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x)
        if ((y == r.Top || y == r.Bottom - 1 || x == r.Left || x == r.Right - 1) &&
            shot.GetPixel(x, y) != back)
          ++n;
    return n;
  }
  Ink InkIn(const TBitmap& shot, const TRect& r, TColor back) {
    Ink ink;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x)
        if (shot.GetPixel(x, y) != back) {
          ++ink.count;
          ink.left = std::min(ink.left, x);
          ink.right = std::max(ink.right, x);
        }
    return ink;
  }
};

TEST_F(GridPaint, TitlesIndicatorTextAlignmentAndTheCurrentCell) {
  grid->Columns()->RebuildColumns();
  grid->Columns()->Items(1)->Title()->SetCaption("odrůda");
  grid->Columns()->Items(1)->Title()->SetAlignment(taRightJustify);
  TBitmap shot = Shot();
  // An artifact to look at: the grid as the headless screen shows it.
  std::filesystem::create_directories("artifacts");
  TBitmap part(460, 340, pf24bit);
  part.GetCanvas().CopyBitmapRect(Bounds(0, 0, 460, 340), shot, Bounds(10, 10, 460, 340),
                                  cmSrcCopy);
  part.SaveToFile("artifacts/db_grid.png");

  TColor window = ColorToRGB(clWindow), face = ColorToRGB(clBtnFace);
  // The titles: captions inside the fixed colour, the last one on the right.
  for (int col = 1; col <= 3; ++col)
    EXPECT_GT(InkIn(shot, InflateRect(ScreenCell(col, 0), -1, -1), face).count, 10) << col;
  TRect nameTitle = ScreenCell(2, 0), priceTitle = ScreenCell(3, 0);
  EXPECT_GT(InkIn(shot, InflateRect(nameTitle, -1, -1), face).left,
            (nameTitle.Left + nameTitle.Right) / 2)
      << "right-aligned title";
  EXPECT_LT(InkIn(shot, InflateRect(priceTitle, -1, -1), face).right,
            (priceTitle.Left + priceTitle.Right) / 2)
      << "titles are on the left unless set otherwise";
  // The indicator marks the current record only.
  EXPECT_GT(InkIn(shot, InflateRect(ScreenCell(0, 1), -1, -1), face).count, 5);
  EXPECT_EQ(InkIn(shot, InflateRect(ScreenCell(0, 2), -1, -1), face).count, 0);
  // Numbers on the right, text on the left (row 2 is not highlighted).
  TRect id = ScreenCell(1, 2), name = ScreenCell(2, 2);
  Ink idInk = InkIn(shot, id, window), nameInk = InkIn(shot, name, window);
  EXPECT_GT(idInk.left, (id.Left + id.Right) / 2);
  EXPECT_LT(nameInk.right, (name.Left + name.Right) / 2);
  // The current cell is highlighted while the grid has the focus, and not
  // after it lost it, unless the selection is always shown.
  TRect current = ScreenCell(1, 1);
  EXPECT_EQ(shot.GetPixel(current.Left + 2, current.Top + 2), ColorToRGB(clHighlight));
  TEdit other(form_);
  other.SetParent(form_);
  other.SetBounds(10, 300, 100, 20);
  other.SetFocus();
  shot = Shot();
  EXPECT_EQ(shot.GetPixel(current.Left + 2, current.Top + 2), window);
  grid->SetOptions(grid->Options() + TDBGridOptions{dgAlwaysShowSelection});
  shot = Shot();
  EXPECT_EQ(shot.GetPixel(current.Left + 2, current.Top + 2), ColorToRGB(clHighlight));
}

// An empty grid that has the focus shows it on its blank row (the keys
// reach it, and a stop that shows nothing looks as if the keys were lost);
// without the focus the row is blank.
TEST_F(GridPaint, AnEmptyGridShowsWhereItsFocusIs) {
  Build(0);
  const TPoint o = ScreenOf(grid, {0, 0});
  const TRect cell = OffsetRect(grid->CellRect(1, 1), o.X, o.Y);
  const TColor window = ColorToRGB(clWindow);
  EXPECT_GT(EdgeInk(Shot(), cell, window), 20) << "no focus mark";
  TEdit other(form_);
  other.SetParent(form_);
  other.SetBounds(10, 300, 100, 20);
  other.SetFocus();
  EXPECT_EQ(InkIn(Shot(), cell, window).count, 0);
}

TEST_F(GridPaint, IndicatorShowsBrowseEditAndInsert) {
  auto glyph = [&] {
    TBitmap shot = Shot();
    TRect r = InflateRect(ScreenCell(0, grid->Row()), -1, -1);
    std::vector<std::string> rows;
    for (int y = r.Top; y < r.Bottom; ++y) {
      std::string row;
      for (int x = r.Left; x < r.Right; ++x)
        row += shot.GetPixel(x, y) == ColorToRGB(clBtnFace) ? '.' : '#';
      rows.push_back(row);
    }
    return rows;
  };
  std::vector<std::string> browse = glyph();
  dataSet->Edit();
  std::vector<std::string> edit = glyph();
  dataSet->Cancel();
  dataSet->Insert();
  std::vector<std::string> insert = glyph();
  EXPECT_NE(browse, edit);
  EXPECT_NE(edit, insert);
  EXPECT_NE(browse, insert);
}

TEST_F(GridPaint, OwnerDrawnColumnOverTheDefaultDrawing) {
  std::vector<int> dataCols;
  grid->OnDrawColumnCell = [&](TObject*, const TRect& r, int dataCol, TColumn* column,
                               TGridDrawState state) {
    dataCols.push_back(dataCol);
    EXPECT_EQ(column, grid->Columns()->Items(dataCol));
    EXPECT_FALSE(state.Contains(gdFixed));
    if (column->FieldName() != "price") return;
    TCanvas& c = *grid->Canvas();
    c.GetBrush().SetColor(clRed);
    c.GetFont().SetColor(clYellow);
    grid->DefaultDrawColumnCell(r, dataCol, column, state);
  };
  TBitmap shot = Shot();
  TRect price = ScreenCell(3, 2), name = ScreenCell(2, 2);
  EXPECT_EQ(shot.GetPixel(price.Left + 2, price.Top + 1), clRed);
  EXPECT_GT(InkIn(shot, price, clRed).count, 5) << "the text on top";
  EXPECT_EQ(shot.GetPixel(name.Right - 2, name.Top + 1), ColorToRGB(clWindow));
  EXPECT_NE(std::find(dataCols.begin(), dataCols.end(), 3), dataCols.end());
}

TEST_F(GridPaint, WithoutDefaultDrawingTheHandlerPaintsRowsByRecordNumber) {
  // The program's price grid: white odd records, light grey even ones,
  // grey the selected cell, then the text as usual.
  grid->SetDefaultDrawing(false);
  grid->OnDrawColumnCell = [&](TObject*, const TRect& r, int dataCol, TColumn* column,
                               TGridDrawState state) {
    TCanvas& c = *grid->Canvas();
    c.GetBrush().SetColor(dataSet->RecNo() % 2 ? TColor(16777215) : TColor(12632256));
    if (state.Contains(gdSelected)) c.GetBrush().SetColor(TColor(8421504));
    grid->DefaultDrawColumnCell(r, dataCol, column, state);
  };
  Key(VK_DOWN);
  Key(VK_DOWN);
  TBitmap shot = Shot();
  struct Probe {
    int col, row;
    TColor colour;
  };
  const Probe probes[] = {
      {2, 1, TColor(16777215)}, {2, 2, TColor(12632256)}, {1, 3, TColor(8421504)},
      {2, 3, TColor(16777215)}, {2, 4, TColor(12632256)}, {3, 5, TColor(16777215)},
  };
  for (const Probe& p : probes) {
    TRect r = ScreenCell(p.col, p.row);
    EXPECT_EQ(shot.GetPixel(r.Right - 2, r.Top + 1), p.colour) << p.col << "," << p.row;
  }
  // The handler paints the current cell grey with and without the focus:
  // the grid's focus mark on its edge tells them apart.
  const TPoint o = ScreenOf(grid, {0, 0});
  const TRect current = OffsetRect(grid->CellRect(1, 3), o.X, o.Y);
  EXPECT_GT(EdgeInk(shot, current, TColor(8421504)), 20) << "no focus mark";
  TEdit other(form_);
  other.SetParent(form_);
  other.SetBounds(10, 300, 100, 20);
  other.SetFocus();
  shot = Shot();
  EXPECT_EQ(EdgeInk(shot, current, TColor(8421504)), 0) << "a mark without the focus";
}

TEST_F(GridPaint, HiddenColumnsAreLeftOut) {
  grid->Columns()->RebuildColumns();
  grid->Columns()->Items(1)->SetVisible(false);
  EXPECT_EQ(grid->ColCount(), 4);
  EXPECT_EQ(grid->ColumnAt(2)->FieldName(), "price");
  Key(VK_RIGHT);
  EXPECT_EQ(grid->SelectedIndex(), 2);
  EXPECT_EQ(grid->SelectedField()->FieldName(), "price");
  grid->Columns()->Items(1)->SetVisible(true);
  EXPECT_EQ(grid->ColCount(), 5);
  EXPECT_EQ(grid->SelectedField()->FieldName(), "name") << "the same grid column";
}

TEST_F(GridPaint, TitleClickDoubleClickAndTheCellUnderTheMouse) {
  std::vector<std::string> events;
  grid->OnTitleClick = [&](TColumn* c) { events.push_back("title " + c->FieldName()); };
  grid->OnDblClick = [&](TObject*) { events.push_back("double " + std::to_string(Id())); };
  // The program's hand over the title row.
  grid->OnMouseMove = [&](TObject*, TShiftState, int x, int y) {
    grid->SetCursor(grid->MouseCoord(x, y).Y == 0 ? crHandPoint : crDefault);
  };
  TPoint title = CellCentre(3, 0);
  Click(grid, title);
  InputMouse(ScreenOf(grid, CellCentre(2, 4)), WM_MOUSEMOVE);
  Pump();
  EXPECT_EQ(grid->Cursor(), crDefault);
  InputMouse(ScreenOf(grid, title), WM_MOUSEMOVE);
  Pump();
  EXPECT_EQ(grid->Cursor(), crHandPoint);
  DoubleClick(grid, CellCentre(2, 4));
  // Pressed on one title and let go on another: no click.
  InputMouse(ScreenOf(grid, CellCentre(1, 0)), WM_LBUTTONDOWN);
  InputMouse(ScreenOf(grid, title), WM_LBUTTONUP);
  Pump();
  EXPECT_EQ(events, (std::vector<std::string>{"title price", "double 4"}));
  struct Probe {
    TPoint at;
    TGridCoord cell;
  };
  TRect last = grid->CellRect(4, 3);
  const Probe probes[] = {
      {{1, 1}, {0, 0}},
      {CellCentre(2, 3), {2, 3}},
      {{last.Right - 1, last.Bottom - 1}, {4, 3}},
      {{-1, 5}, {-1, -1}},
      {{grid->ClientWidth() - 1, grid->ClientHeight() + 5}, {-1, -1}},
  };
  for (const Probe& p : probes)
    EXPECT_EQ(grid->MouseCoord(p.at.X, p.at.Y), p.cell) << p.at.X << "," << p.at.Y;
}

}  // namespace
