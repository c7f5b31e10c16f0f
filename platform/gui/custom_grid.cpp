/*
 * Lays out, scrolls and paints a grid of cells and runs the in-place editor over its current cell;
 * the cell text itself comes from and goes to the hooks GetEditText and SetEditText. Geometry is
 * written once for both axes, with a `Horz` flag choosing columns or rows, and rests on the size
 * lists, the fixed counts and the first scrolled cell of each axis. Setters that alter this state
 * end in LayoutChanged, which brings the scroll position, the scroll bars and the editor back in
 * line. Keys and mouse clicks go through FocusCell, which may be refused, then MoveCurrent, which
 * scrolls by MoveTopLeft. Text typed in the editor must be handed over by ApplyEditText before the
 * current cell changes, because it is stored under col_ and row_.
 */
#include "platform/gui/custom_grid.h"

#include <algorithm>
#include <climits>

#include "platform/gui/canvas.h"
#include "platform/gui/custom_panel.h"
#include "platform/gui/inplace_edit.h"

namespace {

// CellStart's answer for a cell that is not on screen. Real positions start at 0, so the two
// cannot be confused.
constexpr int kNone = INT_MIN;
constexpr int kKeyF2 = VK_F1 + 1;

}  // namespace

// Starts with five columns and five rows, one of each fixed, so the current cell and the first
// scrolled cell are both (1, 1), the first cell that is not fixed.
TCustomGrid::TCustomGrid(TComponent* AOwner) : TCustomControl(AOwner) {
  SetControlStyle(ControlStyle() + TControlStyle{csOpaque, csDoubleClicks, csCaptureMouse} -
                  TControlStyle{csSetCaption, csAcceptsControls});
  SetColor(clWindow);
  SetTabStop(true);
  colWidths_.assign(5, defaultColWidth_);
  rowHeights_.assign(5, defaultRowHeight_);
  fixedCols_ = fixedRows_ = 1;
  col_ = leftCol_ = 1;
  row_ = topRow_ = 1;
  SetBounds(0, 0, 320, 120);
}

TCustomGrid::~TCustomGrid() = default;

// --- Cells -------------------------------------------------------------------------

// Columns and rows are the two axes of one layout: each setter of a pair
// works on its axis.

std::vector<int>& TCustomGrid::Sizes(bool Horz) { return Horz ? colWidths_ : rowHeights_; }

// Cells that remain keep their sizes and new ones get the default. The fixed count drops to at
// most Value - 1, so at least one cell can still scroll: 5 columns with 2 fixed, cut to 2, leave 1
// fixed. If the current cell had to move, CellChanged runs from ClampCurrent, before the layout is
// refreshed.
void TCustomGrid::SetCount(bool Horz, int Value) {
  Value = std::max(Value, 1);
  if (Value == Count(Horz)) return;
  Sizes(Horz).resize(static_cast<std::size_t>(Value), Horz ? defaultColWidth_ : defaultRowHeight_);
  int& fixed = Horz ? fixedCols_ : fixedRows_;
  fixed = std::min(fixed, Value - 1);
  ClampCurrent();
  LayoutChanged();
}

// The upper limit of Count - 1 keeps one cell outside the fixed area, which the clamps in
// ClampCurrent and MoveTopLeft build on.
void TCustomGrid::SetFixed(bool Horz, int Value) {
  Value = std::clamp(Value, 0, Count(Horz) - 1);
  int& fixed = Horz ? fixedCols_ : fixedRows_;
  if (Value == fixed) return;
  fixed = Value;
  ClampCurrent();
  LayoutChanged();
}

// Overwrites the size of every existing cell too, including those set one by one through SetSize.
void TCustomGrid::SetDefaultSize(bool Horz, int Value) {
  int& size = Horz ? defaultColWidth_ : defaultRowHeight_;
  size = std::max(Value, 0);
  std::fill(Sizes(Horz).begin(), Sizes(Horz).end(), size);
  LayoutChanged();
}

// The checked way to read a size: an index outside the grid gives 0, while CellSize indexes the
// list directly.
int TCustomGrid::SizeOf(bool Horz, int Index) const {
  return Index >= 0 && Index < Count(Horz) ? CellSize(Horz, Index) : 0;
}

void TCustomGrid::SetSize(bool Horz, int Index, int Value) {
  if (Index < 0 || Index >= Count(Horz)) return;
  int& size = Sizes(Horz)[static_cast<std::size_t>(Index)];
  Value = std::max(Value, 0);
  if (size == Value) return;
  size = Value;
  LayoutChanged();
}

void TCustomGrid::SetGridLineWidth(int Value) {
  Value = std::max(Value, 0);
  if (Value == gridLineWidth_) return;
  gridLineWidth_ = Value;
  LayoutChanged();
}

void TCustomGrid::SetGridOptions(TGridOptions Value) {
  if (Value == options_) return;
  options_ = Value;
  // Closing the editor here does not hand its text to SetEditText.
  if (!options_.Contains(goEditing)) HideEditor();
  LayoutChanged();
  // Done after LayoutChanged, so the editor is placed by the new line widths and scroll position.
  if (options_.Contains(goAlwaysShowEditor) && HasFocus()) ShowEditor();
}

// --- Look ------------------------------------------------------------------------------

void TCustomGrid::SetFixedColor(TColor Value) {
  if (Value == fixedColor_) return;
  fixedColor_ = Value;
  Invalidate();
}

void TCustomGrid::SetDefaultDrawing(bool Value) {
  if (Value == defaultDrawing_) return;
  defaultDrawing_ = Value;
  Invalidate();
}

void TCustomGrid::SetScrollBars(TScrollStyle Value) {
  if (Value == scrollBars_) return;
  scrollBars_ = Value;
  // Without a window there is nothing to show or hide yet; CreateWnd calls LayoutChanged, which
  // sets up the bars.
  if (!HandleAllocated()) return;
  // Bars the new style excludes go first, so that LayoutChanged already measures the client area
  // without them.
  if (Value != ssBoth && Value != ssHorizontal) ShowScrollBar(Handle(), SB_HORZ, false);
  if (Value != ssBoth && Value != ssVertical) ShowScrollBar(Handle(), SB_VERT, false);
  LayoutChanged();
}

void TCustomGrid::SetBorderStyle(TBorderStyle Value) {
  if (Value == borderStyle_) return;
  borderStyle_ = Value;
  // A window created later gets the edge from CreateParams.
  if (!HandleAllocated()) return;
  auto ex = static_cast<DWORD>(GetWindowLongPtr(Handle(), GWL_EXSTYLE));
  ex = Value == bsSingle ? (ex | WS_EX_CLIENTEDGE) : (ex & ~WS_EX_CLIENTEDGE);
  SetWindowLongPtr(Handle(), GWL_EXSTYLE, static_cast<std::intptr_t>(ex));
  // SWP_FRAMECHANGED makes the window recompute its frame; a changed style alone does not alter
  // the border of an existing window.
  SetWindowPos(Handle(), 0, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// --- Layout of one axis -------------------------------------------------------------------

int TCustomGrid::VertLineWidth() const {
  // One of the two options is enough to reserve the width, and it is then reserved in the fixed
  // and the scrolled area alike, so cells line up. DrawLines paints the part whose option is off
  // in the background colour.
  return options_.Contains(goVertLine) || options_.Contains(goFixedVertLine) ? gridLineWidth_ : 0;
}

int TCustomGrid::HorzLineWidth() const {
  return options_.Contains(goHorzLine) || options_.Contains(goFixedHorzLine) ? gridLineWidth_ : 0;
}

// No range check: the caller must pass an index from 0 to Count - 1.
int TCustomGrid::CellSize(bool Horz, int Index) const {
  return Horz ? colWidths_[static_cast<std::size_t>(Index)]
              : rowHeights_[static_cast<std::size_t>(Index)];
}

int TCustomGrid::ColExtent(int Index) const { return ColWidths(Index) + VertLineWidth(); }

int TCustomGrid::RowExtent(int Index) const { return RowHeights(Index) + HorzLineWidth(); }

int TCustomGrid::FixedExtent(bool Horz) const {
  int sum = 0;
  for (int i = 0; i < Fixed(Horz); ++i) sum += CellSize(Horz, i) + LineWidth(Horz);
  return sum;
}

int TCustomGrid::AreaExtent(bool Horz) const {
  TRect r = ClientRect();
  return Horz ? r.Width() : r.Height();
}

// The furthest useful scroll position: the lowest first cell from which all the cells to the end
// fit. It walks back from the last cell. With 10 columns, 1 fixed, each 30 wide with a line of 1,
// and room for 100, the need grows 30, 61, 92, then 123 is too much, so the answer is 7.
int TCustomGrid::MaxFirst(bool Horz) const {
  int room = AreaExtent(Horz) - FixedExtent(Horz);
  int first = Count(Horz);
  int used = 0;
  while (first > Fixed(Horz)) {
    int size = CellSize(Horz, first - 1);
    // The last cell needs no line after it to be seen whole.
    int need = used + size + (used > 0 ? LineWidth(Horz) : 0);
    // The last cell is taken even when it is larger than the room; otherwise the answer could be
    // Count, which is no cell at all.
    if (need > room && first < Count(Horz)) break;
    used = need;
    --first;
  }
  return std::max(first, Fixed(Horz));
}

// Counts the cells that fit whole from the first scrolled one; the line after the last need not
// fit. With room 61, cells of 30 and a line of 1, two fit (0 to 30, 31 to 61). A single cell too
// large for the room still counts as 1, so paging and MoveCurrent have something to step by.
int TCustomGrid::VisibleCount(bool Horz) const {
  int room = AreaExtent(Horz) - FixedExtent(Horz);
  int n = 0;
  int pos = 0;
  for (int i = First(Horz); i < Count(Horz); ++i) {
    if (pos + CellSize(Horz, i) > room) break;
    pos += CellSize(Horz, i) + LineWidth(Horz);
    ++n;
  }
  return n == 0 && First(Horz) < Count(Horz) ? 1 : n;
}

// Gives kNone for an index outside the grid, a cell scrolled off before the first one, and a cell
// that would begin at or past the far edge. A cell that is only partly visible still has a start.
int TCustomGrid::CellStart(bool Horz, int Index) const {
  if (Index < 0 || Index >= Count(Horz)) return kNone;
  int pos = 0;
  if (Index < Fixed(Horz)) {
    for (int i = 0; i < Index; ++i) pos += CellSize(Horz, i) + LineWidth(Horz);
  } else {
    if (Index < First(Horz)) return kNone;
    pos = FixedExtent(Horz);
    for (int i = First(Horz); i < Index; ++i) {
      pos += CellSize(Horz, i) + LineWidth(Horz);
      if (pos >= AreaExtent(Horz)) return kNone;
    }
  }
  return pos < AreaExtent(Horz) ? pos : kNone;
}

// The line after a cell belongs to that cell: with a width of 30 and a line of 1, pixel 30 is
// still cell 0 and pixel 31 is cell 1. Pixels outside the area or past the last cell give -1.
int TCustomGrid::CellAt(bool Horz, int Pixel) const {
  if (Pixel < 0 || Pixel >= AreaExtent(Horz)) return -1;
  int pos = 0;
  for (int i = 0; i < Fixed(Horz); ++i) {
    pos += CellSize(Horz, i) + LineWidth(Horz);
    if (Pixel < pos) return i;
  }
  for (int i = First(Horz); i < Count(Horz); ++i) {
    pos += CellSize(Horz, i) + LineWidth(Horz);
    if (Pixel < pos) return i;
  }
  return -1;
}

// The lowest first cell that still shows `Index` whole, which puts it at the far end of the area.
// With cells of 30, a line of 1 and room for 100, index 8 gives 6: cells 6, 7 and 8 take 92. A
// cell larger than the room gives itself.
int TCustomGrid::FirstShowingAtEnd(bool Horz, int Index) const {
  int room = AreaExtent(Horz) - FixedExtent(Horz);
  int first = Index;
  int used = CellSize(Horz, Index);
  while (first > Fixed(Horz)) {
    int need = used + CellSize(Horz, first - 1) + LineWidth(Horz);
    if (need > room) break;
    used = need;
    --first;
  }
  return first;
}

// The cell without its grid lines, cut to the client area, so a partly visible cell gives only its
// visible part. A cell that is not shown gives an empty rectangle, which callers test with
// IsEmpty.
TRect TCustomGrid::CellRect(int ACol, int ARow) const {
  int x = CellStart(true, ACol), y = CellStart(false, ARow);
  if (x == kNone || y == kNone) return TRect{};
  TRect r = Bounds(x, y, ColWidths(ACol), RowHeights(ARow));
  return IntersectRect(r, ClientRect());
}

TGridCoord TCustomGrid::MouseCoord(int X, int Y) const {
  TGridCoord c{CellAt(true, X), CellAt(false, Y)};
  // A miss on one axis discards the other as well, so no half-valid coordinate gets out.
  if (c.X < 0 || c.Y < 0) return TGridCoord{};
  return c;
}

void TCustomGrid::MouseToCell(int X, int Y, int& ACol, int& ARow) const {
  TGridCoord c = MouseCoord(X, Y);
  ACol = c.X;
  ARow = c.Y;
}

// --- The current cell and scrolling -------------------------------------------------------

void TCustomGrid::ClampCurrent() {
  int oldCol = col_, oldRow = row_;
  // std::clamp needs its low bound not above the high one, hence the inner min. When 5 columns
  // become 3, a current column of 4 becomes 2.
  col_ = std::clamp(col_, std::min(fixedCols_, ColCount() - 1), ColCount() - 1);
  row_ = std::clamp(row_, std::min(fixedRows_, RowCount() - 1), RowCount() - 1);
  leftCol_ = std::clamp(leftCol_, fixedCols_, std::max(fixedCols_, ColCount() - 1));
  topRow_ = std::clamp(topRow_, fixedRows_, std::max(fixedRows_, RowCount() - 1));
  // The move is forced by the new counts, so SelectCell is not asked; descendants still hear of it
  // here.
  if (col_ != oldCol || row_ != oldRow) CellChanged(oldCol, oldRow);
}

bool TCustomGrid::SelectCell(int, int) { return true; }

// The way for the user's moves: the target is clamped to the cells that are not fixed, then
// SelectCell and ApplyEditText may each refuse by returning false, and the current cell stays
// where it was.
void TCustomGrid::FocusCell(int ACol, int ARow) {
  if (ColCount() <= fixedCols_ || RowCount() <= fixedRows_) return;  // nothing scrollable
  ACol = std::clamp(ACol, fixedCols_, ColCount() - 1);
  ARow = std::clamp(ARow, fixedRows_, RowCount() - 1);
  if (ACol == col_ && ARow == row_) return;
  if (!SelectCell(ACol, ARow)) return;
  bool editing = editorMode_;
  // Must come before MoveCurrent: ApplyEditText stores the text under col_ and row_, which still
  // name the cell being left.
  if (editing && !ApplyEditText()) return;
  int oldCol = col_, oldRow = row_;
  MoveCurrent(ACol, ARow);
  CellChanged(oldCol, oldRow);
  // The editor cell now differs from the current cell, so ShowEditor loads the new text and
  // selects it.
  if (editing || options_.Contains(goAlwaysShowEditor)) ShowEditor();
}

// Moves without asking and without calling CellChanged; FocusCell does both around it. Even when
// the cell is already current, it is scrolled into view.
void TCustomGrid::MoveCurrent(int ACol, int ARow) {
  ACol = std::clamp(ACol, std::min(fixedCols_, ColCount() - 1), ColCount() - 1);
  ARow = std::clamp(ARow, std::min(fixedRows_, RowCount() - 1), RowCount() - 1);
  if (ACol != col_ || ARow != row_) {
    InvalidateCell(col_, row_);
    if (options_.Contains(goRowSelect)) InvalidateRow(row_);
    col_ = ACol;
    row_ = ARow;
    // The new cell is located by the old scroll position; if MoveTopLeft then scrolls, it repaints
    // the whole grid anyway.
    InvalidateCell(col_, row_);
    if (options_.Contains(goRowSelect)) InvalidateRow(row_);
  }
  // Scroll the cell into sight.
  int left = leftCol_, top = topRow_;
  // Fixed cells do not scroll, so they need no move. Otherwise a cell before the first one becomes
  // the first, and a cell past the visible ones is brought to the far end, which scrolls no
  // further than needed.
  if (col_ >= fixedCols_) {
    if (col_ < left) left = col_;
    if (col_ >= left + VisibleColCount()) left = FirstShowingAtEnd(true, col_);
  }
  if (row_ >= fixedRows_) {
    if (row_ < top) top = row_;
    if (row_ >= top + VisibleRowCount()) top = FirstShowingAtEnd(false, row_);
  }
  MoveTopLeft(left, top);
  // MoveTopLeft returns early when nothing scrolls, so the editor has to be placed here as well.
  UpdateEditorBounds();
}

// Callers may pass positions beyond either end; they are held between the fixed count and
// MaxFirst. TopLeftChanged runs last, when the bars and the editor already match the new position.
void TCustomGrid::MoveTopLeft(int ALeftCol, int ATopRow) {
  ALeftCol = std::clamp(ALeftCol, fixedCols_, std::max(fixedCols_, MaxFirst(true)));
  ATopRow = std::clamp(ATopRow, fixedRows_, std::max(fixedRows_, MaxFirst(false)));
  if (ALeftCol == leftCol_ && ATopRow == topRow_) return;
  leftCol_ = ALeftCol;
  topRow_ = ATopRow;
  Invalidate();
  UpdateScrollBars();
  UpdateEditorBounds();
  TopLeftChanged();
}

// A hook for descendants. The arguments are the cell that was left; col_ and row_ already name the
// new one.
void TCustomGrid::CellChanged(int, int) {}

// A hook that MoveTopLeft calls after scrolling. ClampCurrent and LayoutChanged may shift the
// first cell without calling it.
void TCustomGrid::TopLeftChanged() {}

void TCustomGrid::LayoutChanged() {
  // Cells may have grown or shrunk: keep the scroll position inside the
  // range that still fills the area.
  int left = std::min(leftCol_, std::max(fixedCols_, MaxFirst(true)));
  int top = std::min(topRow_, std::max(fixedRows_, MaxFirst(false)));
  leftCol_ = std::max(left, fixedCols_);
  topRow_ = std::max(top, fixedRows_);
  // Repeats what MoveTopLeft does, since a changed size needs a repaint even when the first cell
  // stays the same.
  Invalidate();
  UpdateScrollBars();
  UpdateEditorBounds();
}

// A focused child, such as the open editor, counts as the grid having the focus.
bool TCustomGrid::HasFocus() const {
  if (!HandleAllocated()) return false;
  HWND focus = GetFocus();
  HWND self = const_cast<TCustomGrid*>(this)->Handle();
  return focus && (focus == self || IsChild(self, focus));
}

// --- Scroll bars --------------------------------------------------------------------------

void TCustomGrid::SetAxisBar(int Bar, bool Horz) {
  bool wanted = Horz ? (scrollBars_ == ssBoth || scrollBars_ == ssHorizontal)
                     : (scrollBars_ == ssBoth || scrollBars_ == ssVertical);
  int maxFirst = MaxFirst(Horz);
  bool needed = wanted && maxFirst > Fixed(Horz);
  ShowScrollBar(Handle(), Bar, needed);
  if (!needed) return;
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  si.nMin = 0;
  // The bar counts only cells that scroll, from 0. A bar's highest position is nMax - nPage + 1,
  // and this makes it match MaxFirst: with 10 columns, 1 fixed and MaxFirst 7, nMax is 8 and nPage
  // 3, so the bar ends at 6, and 6 + 1 fixed is column 7.
  si.nMax = Count(Horz) - Fixed(Horz) - 1;
  si.nPage = static_cast<UINT>(Count(Horz) - maxFirst);
  si.nPos = First(Horz) - Fixed(Horz);
  SetScrollInfo(Handle(), Bar, si, true);
}

void TCustomGrid::UpdateScrollBars() {
  // Showing a bar can resize the client area and lead back here through WM_SIZE and LayoutChanged;
  // the flag stops that inner call. It is also cleared when an exception passes, or the bars would
  // not be updated again.
  if (!HandleAllocated() || updatingBars_) return;
  updatingBars_ = true;
  TRect start = ClientRect();
  try {
    // Showing one bar takes room from the other axis: a second round settles it.
    for (int round = 0; round < 2; ++round) {
      TRect before = ClientRect();
      SetAxisBar(SB_HORZ, true);
      UpdateVertScrollBar();
      if (ClientRect() == before) break;
    }
  } catch (...) {
    updatingBars_ = false;
    throw;
  }
  updatingBars_ = false;
  // A bar shown or hidden changed the room for the cells.
  if (ClientRect() != start) LayoutChanged();
}

void TCustomGrid::UpdateVertScrollBar() { SetAxisBar(SB_VERT, false); }

// Both axes share these codes, as the horizontal ones have the same values as their vertical
// twins. The steps may run past either end, because MoveTopLeft clamps the result.
void TCustomGrid::ScrollAxis(bool Horz, unsigned Code, int Pos) {
  int first = First(Horz);
  int page = std::max(1, VisibleCount(Horz));
  switch (Code) {
    case SB_LINEUP:
      --first;
      break;
    case SB_LINEDOWN:
      ++first;
      break;
    case SB_PAGEUP:
      first -= page;
      break;
    case SB_PAGEDOWN:
      first += page;
      break;
    case SB_THUMBTRACK:
      // Without goThumbTracking the cells stay still during the drag and move once, on
      // SB_THUMBPOSITION.
      if (!options_.Contains(goThumbTracking)) return;
      first = Fixed(Horz) + Pos;
      break;
    case SB_THUMBPOSITION:
      // The reverse of the nPos that SetAxisBar sets: bar position 0 is the first cell after the
      // fixed ones.
      first = Fixed(Horz) + Pos;
      break;
    case SB_TOP:
      first = Fixed(Horz);
      break;
    case SB_BOTTOM:
      first = MaxFirst(Horz);
      break;
    default:
      return;
  }
  if (Horz)
    MoveTopLeft(first, topRow_);
  else
    MoveTopLeft(leftCol_, first);
}

void TCustomGrid::HorzScroll(unsigned Code, int Pos) { ScrollAxis(true, Code, Pos); }

void TCustomGrid::VertScroll(unsigned Code, int Pos) { ScrollAxis(false, Code, Pos); }

// Keeps the part of a notch that is left over, so fine-grained wheels add up. With 120 to a notch,
// three turns of 50 give 0, 0 and 1, and 30 remains. Division rounds toward zero, so turning the
// other way works alike.
int TCustomGrid::TakeWheelNotches(int WheelDelta) {
  wheelRest_ += WheelDelta;
  int notches = wheelRest_ / WHEEL_DELTA;
  wheelRest_ -= notches * WHEEL_DELTA;
  return notches;
}

// One row for each notch, up for a positive delta. The answer is true even when the grid is at its
// end or no full notch has built up, so WndProc treats the message as handled.
bool TCustomGrid::MouseWheel(int WheelDelta, TShiftState) {
  int notches = TakeWheelNotches(WheelDelta);
  for (; notches > 0; --notches) VertScroll(SB_LINEUP, 0);
  for (; notches < 0; ++notches) VertScroll(SB_LINEDOWN, 0);
  return true;
}

// --- Painting -------------------------------------------------------------------------------

TGridDrawState TCustomGrid::CellState(int ACol, int ARow) const {
  TGridDrawState state;
  // A fixed cell is never selected or focused, even if it is current or lies in the selected row.
  if (ACol < fixedCols_ || ARow < fixedRows_) {
    state.Include(gdFixed);
    return state;
  }
  bool current = ACol == col_ && ARow == row_;
  // With goRowSelect the whole row is selected, but only the current cell can be focused.
  if (current || (options_.Contains(goRowSelect) && ARow == row_)) state.Include(gdSelected);
  if (current && HasFocus()) state.Include(gdFocused);
  return state;
}

// Draws the background, plus a raised edge on fixed cells, with the brush that Paint has set; text
// is left to descendants.
void TCustomGrid::DrawCell(int, int, const TRect& ARect, TGridDrawState AState) {
  TCanvas& c = *Canvas();
  if (AState.Contains(gdFixed)) {
    c.FillRect(ARect);
    TRect r = ARect;
    Frame3D(c, r, clBtnHighlight, clBtnShadow, 1);
    return;
  }
  c.FillRect(ARect);
}

// Lists the cells that begin inside the area, fixed ones first, stepping by size plus line just as
// CellStart and CellAt do; the three must agree, or clicks and repaints miss what is drawn. `End`
// is where the last cell and its line stop, at most the area's edge.
std::vector<TCustomGrid::Span> TCustomGrid::ShownSpans(bool Horz, int& End) const {
  std::vector<Span> list;
  int limit = AreaExtent(Horz);
  int pos = 0;
  auto add = [&](int i) {
    list.push_back({i, pos});
    pos += CellSize(Horz, i) + LineWidth(Horz);
  };
  for (int i = 0; i < Fixed(Horz) && pos < limit; ++i) add(i);
  for (int i = First(Horz); i < Count(Horz) && pos < limit; ++i) add(i);
  End = std::min(pos, limit);
  return list;
}

void TCustomGrid::DrawLines(TCanvas& Canvas, const std::vector<Span>& Cols,
                            const std::vector<Span>& Rows, int Right, int Bottom) {
  int vw = VertLineWidth(), hw = HorzLineWidth();
  // Splits each line where the fixed area ends. The line after column 3, with one fixed column,
  // takes the fixed colour beside the fixed rows and the ordinary colour below them.
  int fixedRight = std::min(FixedExtent(true), Right);
  int fixedBottom = std::min(FixedExtent(false), Bottom);
  // A line that the options leave out shows the background of its area.
  auto colour = [&](bool fixedArea, bool vertical) {
    bool on = vertical ? options_.Contains(fixedArea ? goFixedVertLine : goVertLine)
                       : options_.Contains(fixedArea ? goFixedHorzLine : goHorzLine);
    if (!on) return fixedArea ? fixedColor_ : Color();
    return fixedArea ? clBtnShadow : clSilver;
  };
  if (vw > 0) {
    for (const Span& c : Cols) {
      int x = c.Start + ColWidths(c.Index);
      Canvas.GetBrush().SetColor(colour(true, true));
      Canvas.FillRect(Rect(x, 0, x + vw, fixedBottom));
      Canvas.GetBrush().SetColor(colour(c.Index < fixedCols_, true));
      Canvas.FillRect(Rect(x, fixedBottom, x + vw, Bottom));
    }
  }
  // Painted after the column lines, so the row lines win where they cross.
  if (hw > 0) {
    for (const Span& r : Rows) {
      int y = r.Start + RowHeights(r.Index);
      Canvas.GetBrush().SetColor(colour(true, false));
      Canvas.FillRect(Rect(0, y, fixedRight, y + hw));
      Canvas.GetBrush().SetColor(colour(r.Index < fixedRows_, false));
      Canvas.FillRect(Rect(fixedRight, y, Right, y + hw));
    }
  }
}

// Covers the whole client area itself (cells, lines, then the strips left over), since the control
// is declared csOpaque and its repaints are requested without erasing.
void TCustomGrid::Paint() {
  TCanvas& c = *Canvas();
  TRect area = ClientRect();
  TRect clip = c.GetClipRect();
  int right = 0, bottom = 0;
  std::vector<Span> cols = ShownSpans(true, right);
  std::vector<Span> rows = ShownSpans(false, bottom);
  for (const Span& row : rows) {
    int h = RowHeights(row.Index);
    // Skips rows that do not touch the area to repaint. The test leaves out the lines, which
    // DrawLines paints for all shown cells.
    if (row.Start >= clip.Bottom || row.Start + h <= clip.Top) continue;
    for (const Span& col : cols) {
      int w = ColWidths(col.Index);
      if (col.Start >= clip.Right || col.Start + w <= clip.Left) continue;
      TGridDrawState state = CellState(col.Index, row.Index);
      // Each cell is drawn between a save and a restore, so a DrawCell override can change the
      // font, colours or clipping without affecting the next cell. The catch keeps the pair
      // balanced when it throws.
      int level = c.SaveDC();
      c.SetFont(GetFont());
      c.GetBrush().SetColor(state.Contains(gdFixed) ? fixedColor_ : Color());
      c.GetPen().SetColor(clBlack);
      TRect cell = Bounds(col.Start, row.Start, w, h);
      c.IntersectClipRect(cell);
      try {
        DrawCell(col.Index, row.Index, cell, state);
      } catch (...) {
        c.RestoreDC(level);
        throw;
      }
      c.RestoreDC(level);
    }
  }
  DrawLines(c, cols, rows, right, bottom);
  // What no cell covers shows the grid's colour.
  c.GetBrush().SetColor(Color());
  // The right strip takes the full height and the bottom one stops at `right`, so they do not
  // overlap.
  if (right < area.Right) c.FillRect(Rect(right, area.Top, area.Right, area.Bottom));
  if (bottom < area.Bottom) c.FillRect(Rect(area.Left, bottom, right, area.Bottom));
}

void TCustomGrid::InvalidateCell(int ACol, int ARow) {
  if (!HandleAllocated()) return;
  TRect r = CellRect(ACol, ARow);
  if (r.IsEmpty()) return;
  // CellRect leaves out the lines, so they are added to have them repainted with the cell.
  r.Right += VertLineWidth();
  r.Bottom += HorzLineWidth();
  InvalidateRect(Handle(), &r, false);
}

// Covers the full width, because with goRowSelect the look of every cell in the row changes.
void TCustomGrid::InvalidateRow(int ARow) {
  if (!HandleAllocated()) return;
  int y = CellStart(false, ARow);
  if (y == kNone) return;
  TRect r = Rect(0, y, ClientRect().Right, y + RowExtent(ARow));
  InvalidateRect(Handle(), &r, false);
}

void TCustomGrid::InvalidateCol(int ACol) {
  if (!HandleAllocated()) return;
  int x = CellStart(true, ACol);
  if (x == kNone) return;
  TRect r = Rect(x, 0, x + ColExtent(ACol), ClientRect().Bottom);
  InvalidateRect(Handle(), &r, false);
}

// --- The editor ---------------------------------------------------------------------------------

TInplaceEdit* TCustomGrid::CreateEditor() { return new TInplaceEdit(this); }

bool TCustomGrid::CanEditModify() { return options_.Contains(goEditing); }

bool TCustomGrid::CanEditAcceptKey(char) const { return true; }

void TCustomGrid::EditorTextChanged() {}

void TCustomGrid::FocusLeft() {}

void TCustomGrid::FocusLost(HWND To) {
  const HWND root = GetAncestorRoot(Handle());
  // Reports a departure in two cases: the focus goes to another control under the same top-level
  // window, or it goes nowhere and that window is no longer visible. Moves between the grid and
  // its editor, or to another top-level window, do not count, nor does losing the focus to nothing
  // while the window still shows.
  if (To ? To == Handle() || IsChild(Handle(), To) || GetAncestorRoot(To) != root
         : IsWindowVisible(root))
    return;
  FocusLeft();
}

bool TCustomGrid::CanEditShow() const {
  return options_.Contains(goEditing) && !options_.Contains(goRowSelect) && col_ >= fixedCols_ &&
         row_ >= fixedRows_;
}

// The grid keeps no cell text: a descendant that does supplies it here and takes it back in
// SetEditText.
std::string TCustomGrid::GetEditText(int, int) { return std::string(); }

void TCustomGrid::SetEditText(int, int, const std::string&) {}

// Stores the text under the current cell, so it must run before col_ or row_ change. This version
// always agrees; callers take false as a refusal and leave the editor open.
bool TCustomGrid::ApplyEditText() {
  if (editor_ && editorMode_) SetEditText(col_, row_, editor_->GetText());
  return true;
}

void TCustomGrid::SetEditorMode(bool Value) {
  if (Value)
    ShowEditor();
  else if (editorMode_ && ApplyEditText())
    HideEditor();
}

void TCustomGrid::ShowEditor() {
  if (!CanEditShow()) return;
  // Created on first use and then reused, hidden in between. If CreateEditor gives null, editing
  // mode stays off.
  if (!editor_) {
    editor_ = CreateEditor();
    if (!editor_) return;
  }
  // Read before anything is shown. The editor takes the focus only if the grid or a child had it,
  // so opening it from code does not pull the focus from another control.
  bool focus = HasFocus();
  // The editor keeps what was typed while it stays on its cell.
  bool reload = !editorMode_ || editorCell_ != TGridCoord{col_, row_};
  // Set before UpdateEditorBounds, which does nothing outside editing mode.
  editorMode_ = true;
  if (reload) {
    // A new cell's text is selected whole, so typing replaces it.
    editorCell_ = {col_, row_};
    LoadEditorText();
    editor_->SelectAll();
  }
  UpdateEditorBounds();
  editor_->Show();
  InvalidateCell(col_, row_);
  if (focus && editor_->CanFocus()) editor_->SetFocus();
}

void TCustomGrid::LoadEditorText() {
  if (editor_) editor_->SetText(GetEditText(col_, row_));
}

// Drops the editor's text; a caller that wants it kept calls ApplyEditText first, as SetEditorMode
// does.
void TCustomGrid::HideEditor() {
  if (!editorMode_) return;
  editorMode_ = false;
  if (!editor_) return;
  // Asked before hiding, as a hidden window cannot keep the focus; the grid then takes it back so
  // that keys go on working.
  bool hadFocus = editor_->Focused();
  editor_->Hide();
  InvalidateCell(col_, row_);
  if (hadFocus && CanFocus()) SetFocus();
}

void TCustomGrid::UpdateEditorBounds() {
  if (!editor_ || !editorMode_) return;
  // The rectangle is cut to the client area, so the editor of a partly visible cell covers only
  // the visible part.
  TRect r = CellRect(col_, row_);
  if (r.IsEmpty()) {
    // Moved away rather than hidden, so that editing goes on and the editor returns with its text
    // when the cell is scrolled back.
    editor_->SetBounds(-r.Width() - 100, 0, 0, 0);  // scrolled away: out of sight
    return;
  }
  editor_->SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

// --- Window, keys and mouse ---------------------------------------------------------------------

void TCustomGrid::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  if (borderStyle_ == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomGrid::CreateWnd() {
  TCustomControl::CreateWnd();
  // Only now is there a window to carry scroll bars: UpdateScrollBars does nothing before.
  LayoutChanged();
}

void TCustomGrid::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
      // Tab moves from cell to cell; Ctrl+Tab leaves the grid for the
      // form's next control, so that the keys can always get out of it.
      if (options_.Contains(goTabs) && GetKeyState(VK_CONTROL) >= 0) code |= DLGC_WANTTAB;
      // Enter opens the editor rather than pressing the form's default button.
      if (options_.Contains(goEditing) && Message.WParam == VK_RETURN) code |= DLGC_WANTALLKEYS;
      Message.Result = code;
      return;
    }
    case WM_SIZE:
      // The base class goes first, so that the layout is measured after it has dealt with the new
      // size.
      TCustomControl::WndProc(Message);
      LayoutChanged();
      return;
    case WM_HSCROLL:
      HorzScroll(LOWORD(Message.WParam), static_cast<int>(HIWORD(Message.WParam)));
      return;
    case WM_VSCROLL:
      VertScroll(LOWORD(Message.WParam), static_cast<int>(HIWORD(Message.WParam)));
      return;
    case WM_MOUSEWHEEL: {
      // The delta is signed: one notch down arrives as 65416 in the high word and must become
      // -120.
      auto delta = static_cast<std::int16_t>(HIWORD(Message.WParam));
      if (MouseWheel(delta, ShiftStateFromMouseKeys(LOWORD(Message.WParam)))) {
        Message.Result = 1;
        return;
      }
      break;
    }
    case WM_SETFOCUS:
      InvalidateCell(col_, row_);
      if (options_.Contains(goRowSelect)) InvalidateRow(row_);
      TCustomControl::WndProc(Message);
      // After the base handler, when the grid has the focus and ShowEditor can pass it on to the
      // editor.
      if (options_.Contains(goAlwaysShowEditor)) ShowEditor();
      return;
    case WM_KILLFOCUS: {
      InvalidateCell(col_, row_);
      if (options_.Contains(goRowSelect)) InvalidateRow(row_);
      // Read before the base handler, which receives the message by reference and could alter it.
      auto to = static_cast<HWND>(Message.WParam);
      TCustomControl::WndProc(Message);
      FocusLost(to);
      return;
    }
    default:
      break;
  }
  TCustomControl::WndProc(Message);
}

void TCustomGrid::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  // The base class runs first, and a key it has set to 0 is taken as used up.
  if (Key != 0) GridKey(Key, Shift);
}

// Works out a target cell and leaves the limits to FocusCell, so Up in the top row changes nothing
// yet still uses up the key. Keys not handled here keep their value.
void TCustomGrid::GridKey(std::uint16_t& Key, TShiftState Shift) {
  bool ctrl = Shift.Contains(ssCtrl);
  int col = col_, row = row_;
  switch (Key) {
    case VK_UP:
      --row;
      break;
    case VK_DOWN:
      ++row;
      break;
    case VK_LEFT:
      --col;
      break;
    case VK_RIGHT:
      ++col;
      break;
    case VK_PRIOR:
      row -= VisibleRowCount();
      break;
    case VK_NEXT:
      row += VisibleRowCount();
      break;
    case VK_HOME:
      if (ctrl)
        row = fixedRows_;
      else
        col = fixedCols_;
      break;
    case VK_END:
      if (ctrl)
        row = RowCount() - 1;
      else
        col = ColCount() - 1;
      break;
    case VK_TAB:
      if (!options_.Contains(goTabs) || Shift.Contains(ssAlt) || ctrl) return;
      if (Shift.Contains(ssShift)) {
        // Tab runs through the cells row by row. With 5 columns, 1 fixed, Tab in column 4 of row 2
        // goes to column 1 of row 3, and Shift+Tab goes back the same way.
        if (--col < fixedCols_) {
          col = ColCount() - 1;
          --row;
        }
      } else if (++col >= ColCount()) {
        col = fixedCols_;
        ++row;
      }
      // Checked here because FocusCell would clamp only the row: Tab on the last cell would jump
      // back to the first column of the same row. The key is used up and the cell stays.
      if (row < fixedRows_ || row >= RowCount()) {
        Key = 0;
        return;
      }
      break;
    case kKeyF2:
      ShowEditor();
      Key = 0;
      return;
    default:
      return;
  }
  Key = 0;
  FocusCell(col, row);
}

void TCustomGrid::KeyPress(char& Key) {
  TCustomControl::KeyPress(Key);
  if (Key == '\r') {
    // Enter shows the editor, or hands its text over and closes it.
    Key = 0;
    // With goAlwaysShowEditor, Enter in the editor only stores the text and the editor stays open.
    if (!editorMode_)
      ShowEditor();
    else if (ApplyEditText() && !options_.Contains(goAlwaysShowEditor))
      HideEditor();
  } else if (static_cast<unsigned char>(Key) >= 32 || Key == '\b') {
    if (editorMode_ && editor_) {
      // Typed before the editor took the focus: it belongs to the editor.
      editor_->Perform(WM_CHAR, static_cast<unsigned char>(Key));
      Key = 0;
    } else if (Key != '\b' && options_.Contains(goEditing)) {
      // Typing on the grid starts the editor with what was typed.
      ShowEditor();
      // ShowEditor may have declined, for example with goRowSelect; the key then keeps its value.
      if (editorMode_ && editor_) {
        editor_->SelectAll();
        editor_->Perform(WM_CHAR, static_cast<unsigned char>(Key));
        Key = 0;
      }
    }
  }
}

void TCustomGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The focus comes first, because ShowEditor passes it to the editor only when the grid has it.
  // If the editor is already focused, HasFocus is true and nothing is taken from it.
  if (Button == mbLeft && CanFocus() && !HasFocus()) SetFocus();
  TGridCoord c = MouseCoord(X, Y);
  if (Button == mbLeft && c.X >= fixedCols_ && c.Y >= fixedRows_) {
    // A click on another cell makes it current; a click on the current cell opens the editor.
    // Clicks on fixed cells change nothing here and only reach the base class.
    if (c.X == col_ && c.Y == row_) {
      if (options_.Contains(goEditing)) ShowEditor();
    } else {
      FocusCell(c.X, c.Y);
    }
  }
  // Called last, so that what the base class runs for the click already finds the new current
  // cell.
  TCustomControl::MouseDown(Button, Shift, X, Y);
}
