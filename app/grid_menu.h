#pragma once
// The right button in the program's grids that have a menu: it makes the
// row under the pointer current (and gives the grid the focus) before the
// menu opens on its release, so that the menu's commands act on the row the
// user pointed at, as a left click would have chosen it.
//
// User-interface thread only.

class TCustomDBGrid;

// Hooks the grid's mouse-down event; a handler already there still runs
// after the move.
void MoveToRowOnRightButton(TCustomDBGrid* Grid);
