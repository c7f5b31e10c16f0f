/*
 * Shows a dataset's records as grid rows, with the data link holding the window of records on
 * screen. Link notices resize that window, move the current row to the active record and refresh
 * the editor; keys, wheel and vertical scroll bar move the dataset instead, and its notices then
 * move the grid. Typed text stays in the in-place editor, marked by editorModified_, until
 * UpdateData writes it to the field. Grid columns map to column items through visibleColumns_
 * after the indicator offset, rows to records after the title offset. LayoutChanged rebuilds this
 * from columns, fonts and options.
 */
#include "platform/gui/db_grid.h"

#include <algorithm>

#include "platform/data/data_link.h"
#include "platform/data/data_set.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"
#include "platform/gui/bitmap.h"
#include "platform/gui/canvas.h"
#include "platform/gui/grid_classes.h"
#include "platform/gui/form.h"
#include "platform/gui/inplace_edit.h"
#include "platform/gui/message_dialog.h"

// The grid's link to its data source: passes what the dataset tells on to
// the grid.
class TGridDataLink : public TDataLink {
 public:
  explicit TGridDataLink(TCustomDBGrid* Grid) : grid_(Grid) {}

 protected:
  void ActiveChanged() override { grid_->LinkActive(Active()); }
  void DataSetChanged() override { grid_->DataChanged(); }
  void DataSetScrolled(int Distance) override { grid_->Scroll(Distance); }
  void LayoutChanged() override {
    // The columns come first, because the layout takes its visible list and widths from them.
    grid_->DefaultColumns();
    grid_->LayoutChanged();
  }
  void RecordChanged(TField* Field) override { grid_->RecordChanged(Field); }
  void EditingChanged() override { grid_->EditingChanged(); }
  void UpdateData() override { grid_->UpdateData(); }
  void FocusControl(TField* Field) override {
    grid_->SetSelectedField(Field);
    if (grid_->CanFocus()) grid_->SetFocus();
  }

 private:
  TCustomDBGrid* grid_;
};

namespace {

// Makes a record of the link's window the dataset's active one while a
// cell of its row is drawn, and the current one again afterwards.
class TActiveRecordScope {
 public:
  // saved_ is read in the initialiser list, before the body switches records, so the destructor
  // can restore the old record even when a drawing handler throws.
  TActiveRecordScope(TDataLink& Link, int Record) : link_(Link), saved_(Link.ActiveRecord()) {
    link_.SetActiveRecord(Record);
  }
  ~TActiveRecordScope() { link_.SetActiveRecord(saved_); }
  TActiveRecordScope(const TActiveRecordScope&) = delete;
  TActiveRecordScope& operator=(const TActiveRecordScope&) = delete;

 private:
  TDataLink& link_;
  int saved_;
};

// Typical characters of a field's text, for the default column width.
int TypicalChars(const TField& Field) {
  switch (Field.DataType()) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
      // A field of size 200 counts as 40 characters, so one long text cannot take up the whole
      // grid, and size 0 counts as 1.
      return std::clamp(Field.Size(), 1, 40);
    case ftSmallint:
    case ftWord:
      return 6;
    case ftBoolean:
      return 5;
    case ftDateTime:
    case ftTimeStamp:
      return 18;
    default:
      return 10;
  }
}

// The text of a cell, inside a margin of 2 pixels, on the canvas's brush.
void WriteText(TCanvas& Canvas, const TRect& Rect, const std::string& Text, TAlignment Alignment) {
  // In a cell from 0 to 100, text 40 pixels wide starts at 2 when left-aligned, at 100 - 40 - 3 =
  // 57 when right-aligned and at 30 when centred.
  int x = Rect.Left + 2;
  if (Alignment != taLeftJustify) {
    int width = Canvas.TextWidth(Text);
    x = Alignment == taRightJustify ? Rect.Right - width - 3
                                    : Rect.Left + (Rect.Width() - width) / 2;
  }
  Canvas.TextRect(Rect, x, Rect.Top + 2, Text);
}

}  // namespace

TCustomDBGrid::TCustomDBGrid(TComponent* AOwner)
    : TCustomGrid(AOwner),
      dataLink_(std::make_unique<TGridDataLink>(this)),
      columns_(std::make_unique<TDBGridColumns>(this)),
      measure_(std::make_unique<TBitmap>(1, 1, pf24bit)) {
  RegisterGridClasses();
  titleFont_ = GetFont();
  // The link, the columns and the measuring bitmap exist by now, and the layout uses them. With no
  // data source it settles on one blank data column and one blank data row.
  LayoutChanged();
}

TCustomDBGrid::~TCustomDBGrid() {
  // The link is told of its leaving while the grid still exists; a grid
  // that is going away lays nothing out.
  Destroying();
  dataLink_->SetDataSource(nullptr);
  // The columns go after the link has let go of its source, because a closing notice can still run
  // DefaultColumns, which uses columns_ without a null check.
  columns_.reset();
}

// --- Properties ---------------------------------------------------------------------------

TDataSource* TCustomDBGrid::DataSource() const { return dataLink_->DataSource(); }

void TCustomDBGrid::SetDataSource(TDataSource* Value) {
  if (Value == dataLink_->DataSource()) return;
  dataLink_->SetDataSource(Value);
  LayoutChanged();
}

TDataSet* TCustomDBGrid::DataSet() const { return dataLink_->DataSet(); }

void TCustomDBGrid::SetOptions(TDBGridOptions Value) {
  if (Value == options_) return;
  options_ = Value;
  LayoutChanged();
}

void TCustomDBGrid::SetReadOnly(bool Value) {
  if (Value == readOnly_) return;
  readOnly_ = Value;
  LayoutChanged();
}

void TCustomDBGrid::SetTitleFont(const TFont& Value) {
  titleFont_ = Value;
  TitleFontChanged();
}

void TCustomDBGrid::TitleFontChanged() {
  // From here on LayoutChanged no longer copies the grid's font over the title font.
  titleFontSet_ = true;
  LayoutChanged();
}

// Returns a position in the column collection, not on screen. With an indicator offset of 1 and
// visibleColumns_ holding 0 and 2, Col() 2 is entry 1 and the result is 2. It is -1 when the
// current cell has no column.
int TCustomDBGrid::SelectedIndex() const {
  int index = Col() - IndicatorOffset();
  if (index < 0 || index >= static_cast<int>(visibleColumns_.size())) return -1;
  return visibleColumns_[static_cast<std::size_t>(index)];
}

void TCustomDBGrid::SetSelectedIndex(int Value) {
  auto it = std::find(visibleColumns_.begin(), visibleColumns_.end(), Value);
  // A hidden or unknown column leaves the current cell where it is.
  if (it == visibleColumns_.end()) return;
  FocusCell(IndicatorOffset() + static_cast<int>(it - visibleColumns_.begin()), Row());
}

TField* TCustomDBGrid::SelectedField() const {
  TColumn* column = ColumnAt(Col());
  return column ? column->Field() : nullptr;
}

void TCustomDBGrid::SetSelectedField(TField* Value) {
  if (!Value) return;
  // The first visible column that shows the field wins; when none does, the current cell stays.
  for (std::size_t i = 0; i < visibleColumns_.size(); ++i)
    if (columns_->Items(visibleColumns_[i])->Field() == Value) {
      FocusCell(IndicatorOffset() + static_cast<int>(i), Row());
      return;
    }
}

// Null for the indicator column and for the blank placeholder shown when no column is visible, so
// callers have to test the result.
TColumn* TCustomDBGrid::ColumnAt(int ACol) const {
  int index = ACol - IndicatorOffset();
  if (index < 0 || index >= static_cast<int>(visibleColumns_.size())) return nullptr;
  return columns_->Items(visibleColumns_[static_cast<std::size_t>(index)]);
}

bool TCustomDBGrid::DataReady() const { return dataLink_->Active() && dataLink_->DataSet(); }

// --- Layout -------------------------------------------------------------------------------

int TCustomDBGrid::DataRowHeight() const {
  // Measuring on the bitmap's canvas works before the grid has a window. The 4 extra pixels leave
  // 2 above the text, where WriteText starts it, and 2 below.
  TCanvas& c = measure_->GetCanvas();
  c.SetFont(GetFont());
  return c.GetTextMetrics().tmHeight + 4;
}

int TCustomDBGrid::TitleRowHeight() const {
  TCanvas& c = measure_->GetCanvas();
  c.SetFont(titleFont_);
  return c.GetTextMetrics().tmHeight + 4;
}

// A string field of size 20 with a "0" 7 pixels wide gives 20 * 7 + 4 = 144; a title 150 pixels
// wide raises that to 154. A column without a field starts from 64.
int TCustomDBGrid::DefaultColumnWidth(const TColumn* Column) const {
  TCanvas& c = measure_->GetCanvas();
  int width = 64;
  if (TField* field = Column->Field()) {
    c.SetFont(GetFont());
    width = TypicalChars(*field) * c.TextWidth("0") + 4;
  }
  if (options_.Contains(dgTitles)) {
    c.SetFont(titleFont_);
    width = std::max(width, c.TextWidth(Column->Title()->Caption()) + 4);
  }
  return width;
}

// Counts whole rows: a client height of 200 less a title extent of 21 leaves 179, and with rows of
// 18 that makes 9. The title row must have its height before this is called. The result is at
// least 1, even in a grid too low for a row.
int TCustomDBGrid::VisibleDataRowCount() const {
  int room = ClientHeight() - (options_.Contains(dgTitles) ? RowExtent(0) : 0);
  int extent = DataRowHeight() + HorzLineWidth();
  return std::max(1, extent > 0 ? room / extent : 1);
}

void TCustomDBGrid::DefaultColumns() {
  for (int i = 0; i < columns_->Count(); ++i) columns_->Items(i)->ForgetField();
  // Columns in another state than the default one are kept; they just look up their fields anew
  // after ForgetField.
  if (columns_->State() != csDefault) return;
  columns_->defaulting_ = true;
  columns_->BeginUpdate();
  try {
    columns_->Clear();
    // With no active dataset the collection stays empty, and LayoutChanged then shows one blank
    // column.
    if (TDataSet* ds = DataSet(); ds && dataLink_->Active())
      for (int i = 0; i < ds->FieldCount(); ++i) {
        TField* field = ds->Fields()->Fields(i);
        if (field->Visible()) columns_->Add()->SetFieldName(field->FieldName());
      }
  } catch (...) {
    columns_->defaulting_ = false;
    columns_->EndUpdate();
    throw;
  }
  columns_->defaulting_ = false;
  columns_->EndUpdate();
}

void TCustomDBGrid::ApplyOptions() {
  TGridOptions grid;
  if (options_.Contains(dgColLines)) grid += TGridOptions{goFixedVertLine, goVertLine};
  if (options_.Contains(dgRowLines)) grid += TGridOptions{goFixedHorzLine, goHorzLine};
  if (options_.Contains(dgTabs)) grid.Include(goTabs);
  if (options_.Contains(dgRowSelect)) grid.Include(goRowSelect);
  // readOnly_ holds back goEditing without touching options_, so clearing it brings editing back
  // as the options had it.
  if (options_.Contains(dgEditing) && !readOnly_) grid.Include(goEditing);
  if (options_.Contains(dgAlwaysShowEditor)) grid.Include(goAlwaysShowEditor);
  SetGridOptions(grid);
}

void TCustomDBGrid::LayoutChanged() {
  // Setting counts and sizes below can call back into LayoutChanged, and layoutBusy_ stops that
  // from starting a second pass inside the first. A grid without columns_ or on its way out has
  // nothing to lay out.
  if (layoutBusy_ || !columns_ || ComponentState().Contains(csDestroying)) return;
  // While properties are still being read the layout is only noted down; Loaded carries it out
  // once they are complete.
  if (ComponentState().Contains(csLoading)) {
    layoutPending_ = true;
    return;
  }
  layoutBusy_ = true;
  try {
    if (!titleFontSet_) titleFont_ = GetFont();
    visibleColumns_.clear();
    for (int i = 0; i < columns_->Count(); ++i)
      if (columns_->Items(i)->Visible()) visibleColumns_.push_back(i);
    ApplyOptions();
    int indicator = IndicatorOffset(), titles = TitleOffset();
    // One data column is kept even when no column is visible, so there is a cell beside the fixed
    // indicator.
    SetColCount(indicator + std::max<int>(1, static_cast<int>(visibleColumns_.size())));
    SetFixedCols(indicator);
    if (indicator) SetColWidths(0, IndicatorWidth);
    for (std::size_t i = 0; i < visibleColumns_.size(); ++i)
      SetColWidths(indicator + static_cast<int>(i), columns_->Items(visibleColumns_[i])->Width());
    if (visibleColumns_.empty()) SetColWidths(indicator, 64);
    // This sets every row, the title row included, so the title's own height must follow it. Both
    // must be in place before SyncRowCount, which divides the client height by them.
    SetDefaultRowHeight(DataRowHeight());
    // The count is raised before the title row becomes fixed, so that a data row is left below it.
    SetRowCount(std::max(RowCount(), titles + 1));
    SetFixedRows(titles);
    if (titles) SetRowHeights(0, TitleRowHeight());
    SyncRowCount();
    SyncRow();
  } catch (...) {
    layoutBusy_ = false;
    throw;
  }
  layoutBusy_ = false;
  TCustomGrid::LayoutChanged();
}

void TCustomDBGrid::SyncRowCount() {
  int titles = TitleOffset();
  if (!DataReady()) {
    SetRowCount(titles + 1);
    return;
  }
  // The buffer is sized before RecordCount is read, because it limits how many records the link
  // holds. If 9 rows fit but the dataset has 4 records, a grid with a title row gets 1 + 4 = 5
  // rows; an empty dataset still gets one data row.
  dataLink_->SetBufferCount(VisibleDataRowCount());
  SetRowCount(titles + std::max(1, dataLink_->RecordCount()));
}

// Makes the grid follow the dataset's active record. MoveCurrent is used rather than FocusCell,
// because the dataset has already moved and neither SelectCell nor the editor may refuse. Both the
// old and the new row are repainted, as the indicator and the highlight change place.
void TCustomDBGrid::SyncRow() {
  int row = TitleOffset() + (DataReady() ? dataLink_->ActiveRecord() : 0);
  if (row != Row()) {
    InvalidateRow(Row());
    InvalidateRow(row);
  }
  MoveCurrent(Col(), row);
}

void TCustomDBGrid::ColumnsChanged() { LayoutChanged(); }

void TCustomDBGrid::Loaded() {
  TCustomGrid::Loaded();
  if (layoutPending_) {
    layoutPending_ = false;
    DefaultColumns();
    LayoutChanged();
  }
}

// --- What the data link tells ----------------------------------------------------------------

void TCustomDBGrid::LinkActive(bool Value) {
  if (!Value) {
    HideEditor();
    // Text not yet written is dropped, since no active record is left to take it.
    editorModified_ = false;
  }
  DefaultColumns();
  LayoutChanged();
  Invalidate();
}

void TCustomDBGrid::DataChanged() {
  // LayoutChanged syncs the rows itself, so a notice arriving in the middle of it is skipped.
  if (layoutBusy_) return;
  SyncRowCount();
  SyncRow();
  ReloadEditor();
  UpdateVertScrollBar();
  Invalidate();
}

void TCustomDBGrid::Scroll(int Distance) {
  if (Distance != 0) Invalidate();  // every row shows another record now
  // With a distance of 0 the window shows the same records, and the two rows that SyncRow repaints
  // are enough.
  SyncRow();
  ReloadEditor();
  UpdateVertScrollBar();
}

void TCustomDBGrid::RecordChanged(TField* Field) {
  InvalidateRow(Row());
  // A null field stands for the whole record; a change to a field other than the selected one
  // leaves the editor alone.
  if (!Field || Field == SelectedField()) ReloadEditor();
}

void TCustomDBGrid::EditingChanged() {
  if (options_.Contains(dgIndicator)) InvalidateCell(0, Row());
}

void TCustomDBGrid::ReloadEditor() {
  // Unsaved typing is not overwritten, and neither is the editor while a key is just starting an
  // edit.
  if (EditorMode() && !editorModified_ && !startingEdit_) LoadEditorText();
}

void TCustomDBGrid::LoadEditorText() {
  TCustomGrid::LoadEditorText();
  editorModified_ = false;
}

void TCustomDBGrid::UpdateData() {
  // A field's change that posts the record asks for the editor's text again
  // from inside its taking: the text is being taken, and stays the editor's
  // to take again when the change (its post) fails.
  if (!editorModified_ || !EditorMode() || !InplaceEditor() || takingText_) return;
  takingText_ = true;
  try {
    SetEditText(Col(), Row(), InplaceEditor()->GetText());
  } catch (...) {
    takingText_ = false;
    throw;
  }
  takingText_ = false;
  editorModified_ = false;
}

// Undoes one step per call: first the typed text goes back to the field's value, and the next call
// cancels the record's changes. LoadEditorText clears the flag too; the line after it covers a
// hidden editor.
void TCustomDBGrid::ResetEditing() {
  if (editorModified_) {
    if (EditorMode()) LoadEditorText();
    editorModified_ = false;
  } else if (DataReady() && IsEditState(DataSet()->State())) {
    DataSet()->Cancel();
  }
  if (!options_.Contains(dgAlwaysShowEditor)) HideEditor();
}

// --- Editing
// --------------------------------------------------------------------------------------

bool TCustomDBGrid::CanEditShow() const {
  // DataReady also guarantees the dataset that CanModify is called on below.
  if (!TCustomGrid::CanEditShow() || !DataReady() || readOnly_) return false;
  TColumn* column = ColumnAt(Col());
  TField* field = column ? column->Field() : nullptr;
  // The column, the field and the dataset must each allow changes, and fkData keeps out calculated
  // and lookup fields, which store nothing of their own.
  return field && !column->ReadOnly() && !field->ReadOnly() && field->FieldKind() == fkData &&
         dataLink_->DataSet()->CanModify();
}

bool TCustomDBGrid::CanEditModify() {
  if (!CanEditShow() || dataLink_->ReadOnly()) return false;
  if (!dataLink_->Editing()) {
    // The record's change that starts editing must not reload the editor
    // under the key being typed.
    startingEdit_ = true;
    try {
      dataLink_->Edit();
    } catch (...) {
      startingEdit_ = false;
      throw;
    }
    startingEdit_ = false;
  }
  // The state is read back, so the key is refused if Edit did not bring the dataset into editing.
  return dataLink_->Editing();
}

bool TCustomDBGrid::CanEditAcceptKey(char Key) const {
  TField* field = SelectedField();
  return field && field->IsValidChar(Key);
}

void TCustomDBGrid::EditorTextChanged() { editorModified_ = true; }

// The row is ignored here and in SetEditText: SyncRow keeps the current row on the active record,
// whose values the field gives. This is the field's text for editing, while drawing uses
// DisplayText.
std::string TCustomDBGrid::GetEditText(int ACol, int) {
  TColumn* column = ColumnAt(ACol);
  TField* field = column ? column->Field() : nullptr;
  return field ? field->Text() : std::string();
}

void TCustomDBGrid::SetEditText(int ACol, int, const std::string& Value) {
  TColumn* column = ColumnAt(ACol);
  TField* field = column ? column->Field() : nullptr;
  if (!field) return;
  if (!dataLink_->Editing()) dataLink_->Edit();
  field->SetText(Value);
}

// The link passes the request on to UpdateData, which writes the editor's text. A refused value
// shows up as an exception, not as false.
bool TCustomDBGrid::ApplyEditText() {
  if (DataReady()) dataLink_->UpdateRecord();
  return true;
}

// --- Moving
// -----------------------------------------------------------------------------------------

int TCustomDBGrid::MoveBy(int Distance) {
  if (!DataReady() || Distance == 0) return 0;
  return DataSet()->MoveBy(Distance);
}

void TCustomDBGrid::UpdateVertScrollBar() {
  if (!HandleAllocated()) return;
  bool wanted = ScrollBars() == ssBoth || ScrollBars() == ssVertical;
  ShowScrollBar(Handle(), SB_VERT, wanted);
  if (!wanted) return;
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  TDataSet* ds = DataSet();
  if (DataReady() && !ds->IsEmpty()) {
    int count = ds->IsSequenced() ? ds->RecordCount() : -1;
    if (count > 0) {
      int page = std::max(1, dataLink_->BufferCount());
      si.nMin = 1;
      // A thumb of nPage units stops at nMax - nPage + 1. With 100 records and a page of 10, nMax
      // is 109 and the last stop is 109 - 10 + 1 = 100, so a thumb position is a record number.
      si.nMax = count + page - 1;
      si.nPage = static_cast<UINT>(page);
      si.nPos = std::clamp(ds->RecNo(), 1, count);
    } else {
      // The position is unknown: beginning, middle or end.
      si.nMax = 4;
      si.nPos = ds->Bof() ? 0 : ds->Eof() ? 4 : 2;
    }
  }
  SetScrollInfo(Handle(), SB_VERT, si, true);
}

void TCustomDBGrid::VertScroll(unsigned Code, int Pos) {
  if (!DataReady()) return;
  TDataSet* ds = DataSet();
  switch (Code) {
    case SB_LINEUP:
      // Goes to the record just above the window, so the rows scroll at once wherever the active
      // record is: with active record 3 the distance is -4.
      MoveBy(-dataLink_->ActiveRecord() - 1);
      break;
    case SB_LINEDOWN:
      // Goes one past the last record held: with 9 held and active record 3 the distance is 6,
      // which leads to index 9.
      MoveBy(dataLink_->RecordCount() - dataLink_->ActiveRecord());
      break;
    case SB_PAGEUP:
      MoveBy(-VisibleDataRowCount());
      break;
    case SB_PAGEDOWN:
      MoveBy(VisibleDataRowCount());
      break;
    case SB_THUMBTRACK: {
      // The message carries 16 bits of the position; the bar's track
      // position, known while the thumb is dragged, has all of them.
      SCROLLINFO si;
      si.fMask = SIF_TRACKPOS;
      if (GetScrollInfo(Handle(), SB_VERT, si)) thumbTrack_ = si.nTrackPos;
      break;
    }
    case SB_THUMBPOSITION: {
      // Record 70000 arrives as 70000 - 65536 = 4464; when the tracked position has the same low
      // 16 bits, its full value is used. Tracking itself moves nothing, so the dataset jumps once,
      // on release.
      if (thumbTrack_ >= 0 && (thumbTrack_ & 0xFFFF) == Pos) Pos = thumbTrack_;
      thumbTrack_ = -1;
      int count = ds->IsSequenced() ? ds->RecordCount() : -1;
      if (count > 0) {
        if (Pos <= 1) {
          ds->First();
        } else if (Pos >= count) {
          ds->Last();
        } else {
          // Pending changes are settled before the record is left.
          ds->CheckBrowseMode();
          ds->SetRecNo(Pos);
          // A dataset that cannot be placed by number is moved there.
          if (ds->RecNo() != Pos) MoveBy(Pos - ds->RecNo());
        }
      } else if (Pos == 0) {
        ds->First();
      } else if (Pos == 4) {
        ds->Last();
      }
      break;
    }
    case SB_TOP:
      ds->First();
      break;
    case SB_BOTTOM:
      ds->Last();
      break;
    default:
      break;
  }
}

bool TCustomDBGrid::MouseWheel(int WheelDelta, TShiftState) {
  if (!DataReady()) return false;
  // Turning away from the user gives positive notches and so moves to earlier records. Less than a
  // notch moves by 0 but still counts as used.
  MoveBy(-TakeWheelNotches(WheelDelta));
  return true;
}

// Needs a dataset, which GridKey has checked. The conditions come before the question, so the user
// is not asked about a deletion that cannot happen.
void TCustomDBGrid::ConfirmAndDelete() {
  TDataSet* ds = DataSet();
  if (readOnly_ || !ds->CanModify() || ds->IsEmpty()) return;
  if (options_.Contains(dgConfirmDelete) && !ConfirmDelete()) return;
  ds->Delete();
}

// Cases that break reach the last line, which sets Key to 0 to mark it as used; cases that return
// early leave that to the base grid or to whoever handles the key next.
void TCustomDBGrid::GridKey(std::uint16_t& Key, TShiftState Shift) {
  if (!DataReady()) {
    TCustomGrid::GridKey(Key, Shift);
    return;
  }
  TDataSet* ds = DataSet();
  bool ctrl = Shift.Contains(ssCtrl);
  bool canAdd = !readOnly_ && options_.Contains(dgEditing) && ds->CanModify();
  // A new record nobody changed yet.
  auto untouchedInsert = [&] {
    return ds->State() == dsInsert && !ds->Modified() && !editorModified_;
  };
  switch (Key) {
    case VK_UP:
      if (untouchedInsert())
        ds->Cancel();
      else
        MoveBy(-1);
      break;
    case VK_DOWN:
      if (untouchedInsert()) {
        // At the end of the data the blank record stays, so holding Down neither drops it nor adds
        // another.
        if (!dataLink_->DataSet()->Eof()) ds->Cancel();
      } else {
        MoveBy(1);
        // Stepping down from the last record sets Eof, and that is what opens a new record.
        if (ds->Eof() && canAdd) ds->Append();
      }
      break;
    case VK_PRIOR:
      MoveBy(-VisibleDataRowCount());
      break;
    case VK_NEXT:
      MoveBy(VisibleDataRowCount());
      break;
    case VK_HOME:
    case VK_END:
      if (!ctrl) {
        TCustomGrid::GridKey(Key, Shift);
        return;
      }
      if (Key == VK_HOME)
        ds->First();
      else
        ds->Last();
      break;
    case VK_INSERT:
      if (!canAdd) return;
      ds->Insert();
      break;
    case VK_DELETE:
      if (!ctrl) return;
      ConfirmAndDelete();
      break;
    case VK_ESCAPE:
      // Esc undoes editing; with nothing to undo it is the form's.
      if (!EditorMode() && !IsEditState(ds->State())) return;
      ResetEditing();
      break;
    case VK_TAB: {
      if (!options_.Contains(dgTabs) || Shift.Contains(ssAlt)) return;
      int first = IndicatorOffset(), last = ColCount() - 1;
      // Past the first cell of the first record or the last cell of the last
      // one the key leaves the grid for the form's next control.
      bool leave = false;
      if (Shift.Contains(ssShift)) {
        if (Col() > first)
          FocusCell(Col() - 1, Row());
        else if (!ds->Bof() && MoveBy(-1) != 0)
          FocusCell(last, Row());
        else
          leave = true;
      } else {
        if (Col() < last)
          FocusCell(Col() + 1, Row());
        else if (MoveBy(1) != 0 && !ds->Eof())
          FocusCell(first, Row());
        else
          leave = true;
      }
      if (leave)
        if (TForm* form = GetParentForm(this))
          form->SelectNext(this, !Shift.Contains(ssShift), true);
      break;
    }
    default:
      TCustomGrid::GridKey(Key, Shift);
      return;
  }
  Key = 0;
}

// --- Mouse
// --------------------------------------------------------------------------------------------

void TCustomDBGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  titlePressed_ = -1;
  TGridCoord cell = MouseCoord(X, Y);
  if (Button != mbLeft || !DataReady() || cell.Y < 0) {
    TCustomGrid::MouseDown(Button, Shift, X, Y);
    return;
  }
  if (CanFocus() && !HasFocus()) SetFocus();
  if (cell.Y < TitleOffset()) {
    if (cell.X >= IndicatorOffset()) titlePressed_ = cell.X;
  } else if (cell.Y != Row()) {
    // Another record: the dataset moves, taking the editor's text first.
    MoveBy(cell.Y - Row());
    if (cell.X >= IndicatorOffset()) FocusCell(cell.X, Row());
  } else if (cell.X >= IndicatorOffset()) {
    TCustomGrid::MouseDown(Button, Shift, X, Y);
    return;
  }
  // Skips the base grid's own handling, which would select the clicked cell without asking the
  // dataset.
  TControl::MouseDown(Button, Shift, X, Y);
}

void TCustomDBGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGridCoord cell = MouseCoord(X, Y);
  int pressed = titlePressed_;
  // The press is forgotten before handlers run. A title click counts when the button went down and
  // came up over the same title.
  titlePressed_ = -1;
  TCustomGrid::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft || !DataReady() || cell.Y < 0) return;
  if (cell.Y < TitleOffset()) {
    if (pressed >= 0 && pressed == cell.X)
      if (TColumn* column = ColumnAt(cell.X)) TitleClick(column);
  } else if (TColumn* column = ColumnAt(cell.X)) {
    CellClick(column);
  }
}

bool TCustomDBGrid::ConfirmDelete() {
  if (OnConfirmDelete) return OnConfirmDelete();
  return MessageDlg("Delete record?", mtConfirmation, {mbOK, mbCancel}, 0) == mrOk;
}

void TCustomDBGrid::TitleClick(TColumn* Column) {
  if (OnTitleClick) OnTitleClick(Column);
}

void TCustomDBGrid::CellClick(TColumn* Column) {
  if (OnCellClick) OnCellClick(Column);
}

// --- Drawing
// --------------------------------------------------------------------------------------------

void TCustomDBGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
  TCanvas& c = *Canvas();
  if (AState.Contains(gdFixed)) {
    TCustomGrid::DrawCell(ACol, ARow, ARect, AState);
    if (ARow < TitleOffset()) {
      if (TColumn* column = ColumnAt(ACol)) DrawTitleCell(ARect, column);
    } else if (DataReady()) {
      DrawIndicatorCell(ARect, ARow - TitleOffset());
    }
    return;
  }
  TColumn* column = ColumnAt(ACol);
  int record = ARow - TitleOffset();
  // Covers the placeholder column and the one row shown for an empty dataset.
  if (!column || !DataReady() || record >= dataLink_->RecordCount()) {
    c.GetBrush().SetColor(Color());
    c.FillRect(ARect);
    return;
  }
  // The scope lasts to the end of the method, so field values read by OnDrawColumnCell handlers
  // come from this row's record too.
  TActiveRecordScope scope(*dataLink_, record);
  bool highlight = AState.Contains(gdSelected) &&
                   (options_.Contains(dgAlwaysShowSelection) || HasFocus()) &&
                   !(EditorMode() && ARow == Row() && ACol == Col());
  if (highlight) {
    c.GetBrush().SetColor(clHighlight);
    c.GetFont().SetColor(clHighlightText);
  }
  // Set after the highlight colours, so a disabled grid shows grey text in selected cells as well.
  if (!Enabled()) c.GetFont().SetColor(clGrayText);
  if (DefaultDrawing())
    DefaultDrawColumnCell(ARect, column->Index(), column, AState);
  else
    c.FillRect(ARect);
  // The handler runs after the default drawing and can paint over it.
  DrawColumnCell(ARect, column->Index(), column, AState);
  if (DefaultDrawing() && AState.Contains(gdFocused) && !options_.Contains(dgRowSelect) &&
      !EditorMode())
    c.DrawFocusRect(ARect);
}

void TCustomDBGrid::DefaultDrawColumnCell(const TRect& Rect, int, TColumn* Column, TGridDrawState) {
  TField* field = Column ? Column->Field() : nullptr;
  WriteText(*Canvas(), Rect, field ? field->DisplayText() : std::string(),
            Column ? Column->Alignment() : taLeftJustify);
}

void TCustomDBGrid::DrawColumnCell(const TRect& Rect, int DataCol, TColumn* Column,
                                   TGridDrawState State) {
  if (OnDrawColumnCell) OnDrawColumnCell(this, Rect, DataCol, Column, State);
}

void TCustomDBGrid::DrawTitleCell(const TRect& Rect, TColumn* Column) {
  TCanvas& c = *Canvas();
  c.SetFont(titleFont_);
  // A clear brush keeps the raised background that the base has just drawn.
  c.GetBrush().SetStyle(bsClear);
  WriteText(c, Rect, Column->Title()->Caption(), Column->Title()->Alignment());
}

void TCustomDBGrid::DrawIndicatorCell(const TRect& Rect, int DataRow) {
  // Fixed cells are drawn outside TActiveRecordScope, so this is the dataset's real active record.
  if (DataRow != dataLink_->ActiveRecord()) return;
  TCanvas& c = *Canvas();
  int cx = (Rect.Left + Rect.Right) / 2, cy = (Rect.Top + Rect.Bottom) / 2;
  c.GetPen().SetColor(clBtnText);
  c.GetBrush().SetColor(clBtnText);
  switch (DataSet()->State()) {
    case dsEdit:
      // A text cursor: the record is being edited.
      c.MoveTo(cx, cy - 4);
      c.LineTo(cx, cy + 5);
      c.MoveTo(cx - 2, cy - 4);
      c.LineTo(cx + 3, cy - 4);
      c.MoveTo(cx - 2, cy + 4);
      c.LineTo(cx + 3, cy + 4);
      break;
    case dsInsert:
      // A star: a new record.
      c.MoveTo(cx, cy - 3);
      c.LineTo(cx, cy + 4);
      c.MoveTo(cx - 3, cy - 2);
      c.LineTo(cx + 4, cy + 3);
      c.MoveTo(cx - 3, cy + 2);
      c.LineTo(cx + 4, cy - 3);
      break;
    default:
      // An arrow: the current record.
      c.Polygon({{cx - 2, cy - 4}, {cx - 2, cy + 4}, {cx + 2, cy}});
      break;
  }
}

// --- Window
// -------------------------------------------------------------------------------------------------

void TCustomDBGrid::FocusLeft() {
  if (!DataReady()) return;
  TDataSet* ds = DataSet();
  if (options_.Contains(dgCancelOnExit) && ds->State() == dsInsert && !ds->Modified() &&
      !editorModified_)
    ds->Cancel();
  else
    UpdateData();
}

void TCustomDBGrid::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CM_FONTCHANGED:
    case CM_PARENTFONTCHANGED:
      // The base goes first, so that the layout measures with the new font.
      TCustomGrid::WndProc(Message);
      LayoutChanged();
      return;
    case CM_ENABLEDCHANGED:
      TCustomGrid::WndProc(Message);
      Invalidate();
      return;
    default:
      break;
  }
  TCustomGrid::WndProc(Message);
}
