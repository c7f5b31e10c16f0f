#pragma once
// `TCustomGrid`: a windowed control that shows cells in columns and rows.
// The first FixedCols columns and FixedRows rows stay in place (titles,
// indicators); the others scroll, starting at LeftCol and TopRow. One cell,
// (Col, Row), is the current cell. Each cell is drawn by DrawCell, which
// derived grids override; lines between cells follow the options. The
// non-client scroll bars show the scrollable range, a click selects a
// cell, the arrow keys move the current cell, and an in-place editor can
// be shown over the current cell (the editor itself comes from
// CreateEditor).
//
// Thread rule: user-interface thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gui/custom_control.h"
#include "platform/gui/form.h"

class TInplaceEdit;

enum TGridOption {
  goFixedVertLine,
  goFixedHorzLine,
  goVertLine,
  goHorzLine,
  goDrawFocusSelected,
  goEditing,
  goTabs,
  goRowSelect,
  goAlwaysShowEditor,
  goThumbTracking,
};
using TGridOptions = TSet<TGridOption>;

enum TGridDrawStateItem { gdSelected, gdFocused, gdFixed };
using TGridDrawState = TSet<TGridDrawStateItem>;

// A cell position: X the column, Y the row; -1 for none.
struct TGridCoord {
  int X = -1;
  int Y = -1;
  friend bool operator==(const TGridCoord&, const TGridCoord&) = default;
};

class TCustomGrid : public TCustomControl {
 public:
  explicit TCustomGrid(TComponent* AOwner);
  ~TCustomGrid() override;

  // --- Cells --------------------------------------------------------------
  int ColCount() const { return static_cast<int>(colWidths_.size()); }
  void SetColCount(int Value) { SetCount(true, Value); }
  int RowCount() const { return static_cast<int>(rowHeights_.size()); }
  void SetRowCount(int Value) { SetCount(false, Value); }
  int FixedCols() const { return fixedCols_; }
  void SetFixedCols(int Value) { SetFixed(true, Value); }
  int FixedRows() const { return fixedRows_; }
  void SetFixedRows(int Value) { SetFixed(false, Value); }
  int DefaultColWidth() const { return defaultColWidth_; }
  // Sets every column to the width.
  void SetDefaultColWidth(int Value) { SetDefaultSize(true, Value); }
  int DefaultRowHeight() const { return defaultRowHeight_; }
  // Sets every row to the height.
  void SetDefaultRowHeight(int Value) { SetDefaultSize(false, Value); }
  int ColWidths(int Index) const { return SizeOf(true, Index); }
  void SetColWidths(int Index, int Value) { SetSize(true, Index, Value); }
  int RowHeights(int Index) const { return SizeOf(false, Index); }
  void SetRowHeights(int Index, int Value) { SetSize(false, Index, Value); }
  int GridLineWidth() const { return gridLineWidth_; }
  void SetGridLineWidth(int Value);
  TGridOptions GridOptions() const { return options_; }
  void SetGridOptions(TGridOptions Value);

  // --- Look -------------------------------------------------------------------
  TColor FixedColor() const { return fixedColor_; }
  void SetFixedColor(TColor Value);
  // Whether cells get the grid's own drawing before derived drawing.
  bool DefaultDrawing() const { return defaultDrawing_; }
  void SetDefaultDrawing(bool Value);
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle Value);
  // bsSingle gives a sunken edge; bsNone none.
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle Value);

  // --- The current cell and the scrolled part --------------------------------
  int Col() const { return col_; }
  void SetCol(int Value) { FocusCell(Value, row_); }
  int Row() const { return row_; }
  void SetRow(int Value) { FocusCell(col_, Value); }
  int LeftCol() const { return leftCol_; }
  void SetLeftCol(int Value) { MoveTopLeft(Value, topRow_); }
  int TopRow() const { return topRow_; }
  void SetTopRow(int Value) { MoveTopLeft(leftCol_, Value); }
  // The scrollable columns and rows shown whole from LeftCol and TopRow
  // (at least 1 when there is any).
  int VisibleColCount() const { return VisibleCount(true); }
  int VisibleRowCount() const { return VisibleCount(false); }

  // The rectangle of a cell in client coordinates; empty when the cell is
  // scrolled out of sight or does not exist.
  TRect CellRect(int ACol, int ARow) const;
  // The cell under a client point; X and Y -1 where there is none.
  TGridCoord MouseCoord(int X, int Y) const;
  void MouseToCell(int X, int Y, int& ACol, int& ARow) const;

  // --- The in-place editor ------------------------------------------------------
  bool EditorMode() const { return editorMode_; }
  // Shows or hides the editor over the current cell (showing only when
  // CanEditShow allows it).
  void SetEditorMode(bool Value);
  // The editor, once it was made; null before.
  TInplaceEdit* InplaceEditor() const { return editor_; }

 protected:
  friend class TInplaceEdit;

  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void WndProc(TMessage& Message) override;
  void Paint() override;
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  // The grid's keys, after OnKeyDown: moving the current cell, F2. Sets
  // Key to 0 when it was used.
  virtual void GridKey(std::uint16_t& Key, TShiftState Shift);
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

  // Draws one cell; the canvas has the grid's font and the brush of the
  // cell's background (FixedColor for fixed cells, Color for the others).
  // The base fills fixed cells with a raised look and the others plainly.
  virtual void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState);
  // The state a cell is drawn with.
  virtual TGridDrawState CellState(int ACol, int ARow) const;
  // Whether the cell may become current; the base allows every cell.
  virtual bool SelectCell(int ACol, int ARow);
  // Makes (ACol, ARow) current (within the scrollable cells), scrolling it
  // into sight, when SelectCell allows it and the editor's text was taken.
  void FocusCell(int ACol, int ARow);
  // Makes the cell current without asking anyone (the grid follows a
  // position kept elsewhere).
  void MoveCurrent(int ACol, int ARow);
  // Scrolls so that LeftCol and TopRow are as given (clamped).
  void MoveTopLeft(int ALeftCol, int ATopRow);
  // Told after the current cell moved; the base does nothing.
  virtual void CellChanged(int OldCol, int OldRow);
  // Told after LeftCol or TopRow changed; the base does nothing.
  virtual void TopLeftChanged();
  // Told when the client size or the cell sizes changed; the base updates
  // the scroll bars.
  virtual void LayoutChanged();
  // Sets the native scroll bars from the scroll position; the DB grid's
  // vertical bar follows its dataset instead (UpdateVertScrollBar).
  virtual void UpdateScrollBars();
  virtual void UpdateVertScrollBar();
  // WM_HSCROLL and WM_VSCROLL: Code is SB_LINEUP .. SB_BOTTOM, Pos the
  // thumb position of SB_THUMBTRACK and SB_THUMBPOSITION.
  virtual void HorzScroll(unsigned Code, int Pos);
  virtual void VertScroll(unsigned Code, int Pos);
  // One notch (or part of one) of the wheel; true when the grid used it.
  virtual bool MouseWheel(int WheelDelta, TShiftState Shift);

  // The editor: made by CreateEditor when first needed, placed over the
  // current cell, filled by GetEditText; its text goes back through
  // SetEditText.
  virtual TInplaceEdit* CreateEditor();
  virtual bool CanEditShow() const;
  virtual std::string GetEditText(int ACol, int ARow);
  virtual void SetEditText(int ACol, int ARow, const std::string& Value);
  // Shows the editor (when allowed) with the current cell's text, or
  // hides it and gives the keyboard back to the grid.
  void ShowEditor();
  void HideEditor();
  // Places the editor over the current cell again (after scrolling).
  void UpdateEditorBounds();
  // Hands the editor's text to SetEditText; true when it was taken (the
  // base always takes it).
  virtual bool ApplyEditText();
  // Fills the editor with the current cell's text (GetEditText).
  virtual void LoadEditorText();
  // What the editor asks before it changes its text: whether the cell may
  // be changed now (the base: when the options allow editing), and whether
  // a typed character is accepted (the base: any).
  virtual bool CanEditModify();
  virtual bool CanEditAcceptKey(char Key) const;
  // The user changed the editor's text; the base does nothing.
  virtual void EditorTextChanged();
  // The focus went from the grid and its editor to another control of its
  // form, or the form went away; the base does nothing.
  virtual void FocusLeft();
  // The grid or its editor lost the focus to `To`: FocusLeft unless the
  // focus stays within the grid, or another window of the program (a
  // message, another form) only took the activation for a while.
  void FocusLost(HWND To);
  // The whole notches in the wheel turns so far (positive: away from the
  // user); the rest is kept for the next turn.
  int TakeWheelNotches(int WheelDelta);

  void InvalidateCell(int ACol, int ARow);
  void InvalidateRow(int ARow);
  void InvalidateCol(int ACol);
  void InvalidateGrid() { Invalidate(); }
  // Whether the keyboard focus is on the grid or on its editor.
  bool HasFocus() const;

  // The width and height of a cell plus the line after it.
  int ColExtent(int Index) const;
  int RowExtent(int Index) const;
  int VertLineWidth() const;
  int HorzLineWidth() const;

 private:
  // Layout of one axis: horizontal (columns) or vertical (rows).
  std::vector<int>& Sizes(bool Horz);
  void SetCount(bool Horz, int Value);
  void SetFixed(bool Horz, int Value);
  void SetDefaultSize(bool Horz, int Value);
  int SizeOf(bool Horz, int Index) const;
  void SetSize(bool Horz, int Index, int Value);
  int CellSize(bool Horz, int Index) const;
  int Count(bool Horz) const { return Horz ? ColCount() : RowCount(); }
  int Fixed(bool Horz) const { return Horz ? fixedCols_ : fixedRows_; }
  int First(bool Horz) const { return Horz ? leftCol_ : topRow_; }
  int LineWidth(bool Horz) const { return Horz ? VertLineWidth() : HorzLineWidth(); }
  int FixedExtent(bool Horz) const;
  int AreaExtent(bool Horz) const;
  // The largest first scrollable index that still fills the area.
  int MaxFirst(bool Horz) const;
  int VisibleCount(bool Horz) const;
  // The start of the cell (client pixels) when shown, else INT_MIN.
  int CellStart(bool Horz, int Index) const;
  // The cell at a client pixel, -1 when none.
  int CellAt(bool Horz, int Pixel) const;
  // The first index that shows `Index` whole at the far end of the area.
  int FirstShowingAtEnd(bool Horz, int Index) const;
  void ClampCurrent();
  void SetAxisBar(int Bar, bool Horz);
  void ScrollAxis(bool Horz, unsigned Code, int Pos);
  // A column or row on screen: its index and its first pixel.
  struct Span {
    int Index;
    int Start;
  };
  // The fixed, then the scrolled cells of an axis that reach into the
  // area, and the end of the last one (at most the area's extent).
  std::vector<Span> ShownSpans(bool Horz, int& End) const;
  void DrawLines(TCanvas& Canvas, const std::vector<Span>& Cols, const std::vector<Span>& Rows,
                 int Right, int Bottom);

  std::vector<int> colWidths_;
  std::vector<int> rowHeights_;
  int fixedCols_ = 0;
  int fixedRows_ = 0;
  int defaultColWidth_ = 64;
  int defaultRowHeight_ = 24;
  int gridLineWidth_ = 1;
  TGridOptions options_{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine};
  TColor fixedColor_ = clBtnFace;
  bool defaultDrawing_ = true;
  TScrollStyle scrollBars_ = ssBoth;
  TBorderStyle borderStyle_ = bsSingle;
  int col_ = 0;
  int row_ = 0;
  int leftCol_ = 0;
  int topRow_ = 0;
  bool editorMode_ = false;
  TInplaceEdit* editor_ = nullptr;
  TGridCoord editorCell_;  // the cell whose text the editor holds
  bool updatingBars_ = false;
  int wheelRest_ = 0;
};
