/*
 * Wraps a grid's mouse-down handler so that a right click first focuses the grid and moves its
 * data set to the clicked row.
 */
#include "app/grid_menu.h"

#include "platform/data/data_set.h"
#include "platform/gui/db_grid.h"

void MoveToRowOnRightButton(TCustomDBGrid* Grid) {
  if (!Grid) return;
  TMouseEvent previous = Grid->OnMouseDown;
  Grid->OnMouseDown = [Grid, previous](TObject* Sender, TMouseButton Button, TShiftState Shift,
                                       int X, int Y) {
    if (Button == mbRight) {
      if (Grid->CanFocus() && !Grid->Focused()) Grid->SetFocus();
      const TGridCoord cell = Grid->MouseCoord(X, Y);
      TDataSet* data = Grid->DataSet();
      if (cell.Y >= Grid->FixedRows() && data && data->Active() && !data->IsEmpty())
        if (const int rows = cell.Y - Grid->Row()) data->MoveBy(rows);
    }
    if (previous) previous(Sender, Button, Shift, X, Y);
  };
}
