#pragma once
// `TCustomDBGrid` and `TDBGrid`: a grid that shows the records of a data
// source's dataset, one record per row and one field per column. The grid
// asks its data link for as many records as fit; the current record is the
// current row, and moving the current row moves the dataset (and the other
// way round). A title row and an indicator column (which marks the current
// record and its state) are optional. The in-place editor writes what the
// user typed into the field when the cell is left, through the field's own
// text conversion, so a value the field refuses stays in the editor with
// the field's message, and nothing reaches the record.
//
// Keys: the arrows, Page Up/Down, Ctrl+Home/End move through the records
// (Down on the last record appends one when editing is allowed), Left,
// Right, Home, End and Tab through the columns; Enter and F2 show and hide
// the editor, Esc first undoes the editor's text and then cancels the
// record's changes, Insert inserts a record and Ctrl+Delete deletes one
// (after asking, with dgConfirmDelete). The wheel moves one record a notch.
// The native vertical scroll bar shows the dataset's position: range 1 ..
// RecordCount + page - 1, page the rows shown, position the record number.
//
// Drawing is done in overridable steps: DrawCell for every cell,
// DrawColumnCell (which raises OnDrawColumnCell) for data cells, and
// DefaultDrawColumnCell for the field's text.
//
// Thread rule: user-interface thread only.

#include <functional>
#include <memory>
#include <string>

#include "platform/gui/custom_grid.h"
#include "platform/gui/db_grid_columns.h"

class TBitmap;
class TDataSet;
class TDataSource;
class TField;
class TGridDataLink;

enum TDBGridOption {
  dgEditing,
  dgAlwaysShowEditor,
  dgTitles,
  dgIndicator,
  dgColLines,
  dgRowLines,
  dgTabs,
  dgRowSelect,
  dgAlwaysShowSelection,
  dgConfirmDelete,
  dgCancelOnExit,
};
using TDBGridOptions = TSet<TDBGridOption>;

using TDrawColumnCellEvent = std::function<void(TObject* Sender, const TRect& Rect, int DataCol,
                                                TColumn* Column, TGridDrawState State)>;
using TDBGridClickEvent = std::function<void(TColumn* Column)>;

class TCustomDBGrid : public TCustomGrid {
 public:
  // The width of the indicator column.
  static constexpr int IndicatorWidth = 11;
  static constexpr TDBGridOptions DefaultOptions{dgEditing,       dgTitles,      dgIndicator,
                                                 dgColLines,      dgRowLines,    dgTabs,
                                                 dgConfirmDelete, dgCancelOnExit};

  explicit TCustomDBGrid(TComponent* AOwner);
  ~TCustomDBGrid() override;

  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* Value);
  // The data source's dataset, or null.
  TDataSet* DataSet() const;
  TDBGridOptions Options() const { return options_; }
  void SetOptions(TDBGridOptions Value);
  // A read-only grid edits nothing.
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool Value);
  TFont* TitleFont() { return &titleFont_; }
  const TFont& GetTitleFont() const { return titleFont_; }
  void SetTitleFont(const TFont& Value);
  // Call after changing TitleFont() in place.
  void TitleFontChanged();
  TDBGridColumns* Columns() const { return columns_.get(); }

  // The column of the current cell: its index in Columns (-1 when the grid
  // shows no column) and its field.
  int SelectedIndex() const;
  void SetSelectedIndex(int Value);
  TField* SelectedField() const;
  void SetSelectedField(TField* Value);
  // The column shown in grid column ACol, or null (indicator, none).
  TColumn* ColumnAt(int ACol) const;
  // The first grid row of records (1 with titles, else 0) and the grid
  // column of the first column (1 with the indicator, else 0).
  int TitleOffset() const { return options_.Contains(dgTitles) ? 1 : 0; }
  int IndicatorOffset() const { return options_.Contains(dgIndicator) ? 1 : 0; }
  // The records shown whole.
  int VisibleDataRowCount() const;

  // Writes the field's display text into the cell with the column's
  // alignment, on the canvas's brush.
  void DefaultDrawColumnCell(const TRect& Rect, int DataCol, TColumn* Column, TGridDrawState State);
  // The width a column gets when none is set: the field's typical text
  // or its title, whichever is wider.
  int DefaultColumnWidth(const TColumn* Column) const;

  TDrawColumnCellEvent OnDrawColumnCell;
  TDBGridClickEvent OnTitleClick;
  TDBGridClickEvent OnCellClick;
  // Asks whether the current record may be deleted (dgConfirmDelete); true
  // deletes. Without it the platform's message box asks "Delete record?".
  std::function<bool()> OnConfirmDelete;

 protected:
  friend class TGridDataLink;
  friend class TDBGridColumns;

  void Loaded() override;
  void WndProc(TMessage& Message) override;
  void GridKey(std::uint16_t& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

  void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
  // Draws a data cell after the default drawing; raises OnDrawColumnCell.
  virtual void DrawColumnCell(const TRect& Rect, int DataCol, TColumn* Column,
                              TGridDrawState State);
  // The title cell of a column and the indicator cell of a record row.
  virtual void DrawTitleCell(const TRect& Rect, TColumn* Column);
  virtual void DrawIndicatorCell(const TRect& Rect, int DataRow);
  virtual void TitleClick(TColumn* Column);
  // Asks whether the current record may be deleted (dgConfirmDelete).
  virtual bool ConfirmDelete();
  virtual void CellClick(TColumn* Column);

  void UpdateVertScrollBar() override;
  void VertScroll(unsigned Code, int Pos) override;
  bool MouseWheel(int WheelDelta, TShiftState Shift) override;

  bool CanEditShow() const override;
  std::string GetEditText(int ACol, int ARow) override;
  void SetEditText(int ACol, int ARow, const std::string& Value) override;
  bool ApplyEditText() override;
  void LoadEditorText() override;
  // Whether the current cell's field may be changed now; puts the dataset
  // into edit state (through the data source) when it can.
  bool CanEditModify() override;
  // Whether the character may be typed into the current cell's field.
  bool CanEditAcceptKey(char Key) const override;
  void EditorTextChanged() override;
  // Cancels a new record nobody changed (dgCancelOnExit), else writes the
  // editor's text into the field.
  void FocusLeft() override;

  // What the data link tells.
  virtual void LinkActive(bool Value);
  virtual void DataChanged();
  virtual void Scroll(int Distance);
  virtual void RecordChanged(TField* Field);
  virtual void EditingChanged();
  // Rebuilds the columns (by the dataset's fields while they are default),
  // the grid's columns and rows and their sizes.
  virtual void LayoutChanged() override;
  // Writes the editor's text into the field when the user changed it.
  virtual void UpdateData();
  // Esc: undoes the editor's changes, or, when there are none, cancels the
  // record's changes.
  void ResetEditing();
  // A column changed (or columns were added or removed).
  void ColumnsChanged();

 private:
  void ApplyOptions();
  void SyncRowCount();
  // Makes the grid's current row the dataset's current record.
  void SyncRow();
  int DataRowHeight() const;
  int TitleRowHeight() const;
  bool DataReady() const;
  int MoveBy(int Distance);
  void ConfirmAndDelete();
  void DefaultColumns();
  // The editor shows the current cell's value again, unless the user
  // changed its text.
  void ReloadEditor();

  std::unique_ptr<TGridDataLink> dataLink_;
  std::unique_ptr<TDBGridColumns> columns_;
  std::unique_ptr<TBitmap> measure_;  // text metrics without a window
  TDBGridOptions options_ = DefaultOptions;
  TFont titleFont_;
  bool titleFontSet_ = false;
  bool readOnly_ = false;
  bool editorModified_ = false;
  bool startingEdit_ = false;
  bool takingText_ = false;  // the editor's text is going into the field
  bool layoutBusy_ = false;
  bool layoutPending_ = false;
  int titlePressed_ = -1;
  int thumbTrack_ = -1;  // the scroll bar thumb's position while dragged            // the grid
                         // column whose title the mouse pressed
  std::vector<int> visibleColumns_;  // Columns index of each grid data column
};

// The data grid as forms use it.
class TDBGrid : public TCustomDBGrid {
 public:
  using TCustomDBGrid::TCustomDBGrid;
};
