// The row cache: reading, moving, editing and posting.

#include "db/dbc/abstract_cached_result_set.h"

#include <exception>

#include "db/core/messages.h"
#include "db/dbc/column_info.h"
#include "db/dbc/dbc_utils.h"
#include "db/dbc/generic_cached_resolver.h"
#include "db/dbc/sql_exception.h"

// Keeps rows in memory, lets them be edited there and writes the changes through a resolver.
// RowsList holds the rows by position; InitialRowsList and CurrentRowsList form one queue of
// pending changes, where entry i of the first is the saved image of the row at entry i of the
// second. Column setters work on a scratch row, and UpdateRow, InsertRow and DeleteRow then queue
// the row and, unless CachedUpdates is on, post it at once. Open must come first, as it builds the
// accessors and the store that everything else uses.
TDbAbstractCachedResultSet::TDbAbstractCachedResultSet(const TDbColumnInfoList& ColumnsInfo,
                                                       const std::string& SQL)
    : TDbAbstractResultSet(nullptr, SQL) {
  // The columns must be in place before Open, which builds the row accessors from them.
  CopyColumnInfoList(ColumnsInfo, *this->ColumnsInfo);
  CachedUpdates = false;
  TDbAbstractCachedResultSet::Open();
}

TDbAbstractCachedResultSet::TDbAbstractCachedResultSet(const Ref<IDbStatement>& Statement,
                                                       const std::string& SQL)
    : TDbAbstractResultSet(Statement, SQL) {}

TDbAbstractCachedResultSet::~TDbAbstractCachedResultSet() {
  Resolver = nullptr;
  FreeRows();
}

// --- Opening and closing ------------------------------------------------------

void TDbAbstractCachedResultSet::Open() {
  if (!Closed) throw EDbSQLException(SResultSetIsAlreadyOpened);
  FreeRows();
  // Three accessors over one column list, so each can read a buffer filled through another.
  // Posting points the old and new ones at an image and its row, while RowAccessor stays on the
  // user's selection.
  RowAccessor = std::make_unique<TDbRowAccessor>(*ColumnsInfo, TDbRowLayout::Compact);
  OldRowAccessor = std::make_unique<TDbRowAccessor>(*ColumnsInfo, TDbRowLayout::Compact);
  NewRowAccessor = std::make_unique<TDbRowAccessor>(*ColumnsInfo, TDbRowLayout::Compact);
  Store = std::make_unique<TDbRowStore>(static_cast<size_t>(RowAccessor->RowSize()));
  for (TDbRowAccessor* accessor : {RowAccessor.get(), OldRowAccessor.get(), NewRowAccessor.get()})
    accessor->UseStore(Store.get());
  // Two scratch rows outside RowsList: one takes column edits of an existing row, the other the
  // values of a row to be inserted.
  UpdatedRow = RowAccessor->AllocateBuffer();
  InsertedRow = RowAccessor->AllocateBuffer();
  SelectedRow = nullptr;
  NextRowIndex = 0;
  // An updatable result writes its changes with generated SQL unless the
  // creator gave a resolver; without a statement there is nothing to write to.
  Ref<IDbStatement> statement = GetStatement();
  if (!Resolver && ResultSetConcurrency == raUpdatable && statement)
    Resolver = new TDbGenericCachedResolver(statement, GetMetadata());
  TDbAbstractResultSet::Open();
}

void TDbAbstractCachedResultSet::FreeRows() {
  // No accessor means no buffers, so a Close followed by the destructor frees only once.
  if (!RowAccessor) return;
  // The buffers go with the store below; only the blobs they hold need
  // releasing first.
  if (RowAccessor->HasBlobs()) {
    // CurrentRowsList needs no loop of its own: its entries are the same buffers as in RowsList,
    // and clearing them twice would release their blobs twice.
    for (TDbRowBuffer* row : RowsList) RowAccessor->ClearBuffer(row);
    for (TDbRowBuffer* row : InitialRowsList) RowAccessor->ClearBuffer(row);
    if (UpdatedRow) RowAccessor->ClearBuffer(UpdatedRow);
    if (InsertedRow) RowAccessor->ClearBuffer(InsertedRow);
  }
  // The lists give their memory back too (clearing alone keeps it).
  RowsList = TDbRowList<TDbRowBuffer*>();
  InitialRowsList.clear();
  CurrentRowsList.clear();
  UpdatedRow = nullptr;
  InsertedRow = nullptr;
  SelectedRow = nullptr;
  RowAccessor.reset();
  OldRowAccessor.reset();
  NewRowAccessor.reset();
  Store.reset();
}

void TDbAbstractCachedResultSet::Close() {
  TDbAbstractResultSet::Close();
  FreeRows();
}

// --- Checks -----------------------------------------------------------------

void TDbAbstractCachedResultSet::RaiseNotAvailable() {
  CheckClosed();
  throw EDbSQLException(SRowDataIsNotAvailable);
}

void TDbAbstractCachedResultSet::CheckUpdatable() {
  CheckAvailable();
  if (ResultSetConcurrency != raUpdatable) RaiseReadOnly();
}

int32_t TDbAbstractCachedResultSet::LocateRow(const std::deque<TDbRowBuffer*>& List,
                                              int32_t RowIndex) {
  // Compares the Index and not the pointer, because a row, its saved image and its scratch copy
  // are different buffers with the same Index.
  for (size_t i = 0; i < List.size(); ++i)
    if (List[i]->Index == RowIndex) return static_cast<int32_t>(i);
  return -1;
}

// --- Reading -------------------------------------------------------------------

bool TDbAbstractCachedResultSet::IsNull(int32_t columnIndex) {
  CheckAvailable();
  return RowAccessor->IsNull(columnIndex);
}

bool TDbAbstractCachedResultSet::NoDateText(int32_t columnIndex, std::string& text) {
  CheckAvailable();
  return RowAccessor->NoDateText(columnIndex, text);
}

// Each getter hands LastWasNull to the accessor, so the flag describes the latest value read;
// IsNull above leaves it alone.
#define MX_CACHED_GETTER(Type, Name)                           \
  Type TDbAbstractCachedResultSet::Name(int32_t columnIndex) { \
    CheckAvailable();                                          \
    return RowAccessor->Name(columnIndex, LastWasNull);        \
  }

MX_CACHED_GETTER(const char*, GetPChar)
MX_CACHED_GETTER(std::string, GetString)
MX_CACHED_GETTER(std::u16string, GetUnicodeString)
MX_CACHED_GETTER(bool, GetBoolean)
MX_CACHED_GETTER(int8_t, GetByte)
MX_CACHED_GETTER(int16_t, GetShort)
MX_CACHED_GETTER(int32_t, GetInt)
MX_CACHED_GETTER(int64_t, GetLong)
MX_CACHED_GETTER(float, GetFloat)
MX_CACHED_GETTER(double, GetDouble)
MX_CACHED_GETTER(long double, GetBigDecimal)
MX_CACHED_GETTER(TByteDynArray, GetBytes)
MX_CACHED_GETTER(TDateTime, GetDate)
MX_CACHED_GETTER(TDateTime, GetTime)
MX_CACHED_GETTER(TDateTime, GetTimestamp)
MX_CACHED_GETTER(Ref<IDbBlob>, GetBlob)

#undef MX_CACHED_GETTER

// --- Moving ---------------------------------------------------------------------

bool TDbAbstractCachedResultSet::MoveAbsolute(int32_t row) {
  CheckClosed();
  // Staying on the same row is allowed even for a forward-only result; CancelRowUpdates needs
  // that.
  if (ResultSetType == rkForwardOnly && row < RowNo) RaiseForwardOnly();
  // Rows count from 1, with one position before the first and one after the last. With LastRowNo
  // 3, rows 0 and 4 are taken but select nothing, while row 5 returns false and leaves RowNo as it
  // was.
  if (row < 0 || row > LastRowNo + 1) return false;
  RowNo = row;
  if (row == 0 || row == LastRowNo + 1) {
    SelectedRow = nullptr;
    RowAccessor->SetRowBuffer(nullptr);
    return false;
  }
  // Selecting the cached row itself abandons any scratch copy, and with it column edits not yet
  // taken over by UpdateRow.
  SelectedRow = RowsList[static_cast<size_t>(row - 1)];
  RowAccessor->SetRowBuffer(SelectedRow);
  return true;
}

bool TDbAbstractCachedResultSet::RowUpdated() {
  // Asks the entry in RowsList, not the selected buffer, so the answer is the same while the
  // selection rests on a scratch copy or a saved image.
  return RowInRange() && RowsList[static_cast<size_t>(RowNo - 1)]->UpdateType == utModified;
}

bool TDbAbstractCachedResultSet::RowInserted() {
  return RowInRange() && RowsList[static_cast<size_t>(RowNo - 1)]->UpdateType == utInserted;
}

bool TDbAbstractCachedResultSet::RowDeleted() {
  return RowInRange() && RowsList[static_cast<size_t>(RowNo - 1)]->UpdateType == utDeleted;
}

// --- Column updates ---------------------------------------------------------------

void TDbAbstractCachedResultSet::PrepareRowForUpdates() {
  // Only the first edit of a row makes the copy; later ones find the scratch row selected and add
  // to it. On the insert row the accessor's buffer is not SelectedRow, so values go straight into
  // InsertedRow.
  if (RowAccessor->RowBuffer() == SelectedRow && SelectedRow != UpdatedRow) {
    SelectedRow = UpdatedRow;
    RowAccessor->SetRowBuffer(UpdatedRow);
    // Blobs are cloned so that edits never reach the row's own blobs.
    RowAccessor->CloneFrom(RowsList[static_cast<size_t>(RowNo - 1)]);
  }
}

void TDbAbstractCachedResultSet::UpdateNull(int32_t columnIndex) {
  CheckUpdatable();
  PrepareRowForUpdates();
  RowAccessor->SetNull(columnIndex);
}

// The row must be prepared before the setter runs, or the value would land in the cached row and
// AppendPendingRow would save an image that is already changed.
#define MX_CACHED_UPDATE(Type, Name, Setter)                               \
  void TDbAbstractCachedResultSet::Name(int32_t columnIndex, Type value) { \
    CheckUpdatable();                                                      \
    PrepareRowForUpdates();                                                \
    RowAccessor->Setter(columnIndex, value);                               \
  }

MX_CACHED_UPDATE(bool, UpdateBoolean, SetBoolean)
MX_CACHED_UPDATE(int8_t, UpdateByte, SetByte)
MX_CACHED_UPDATE(int16_t, UpdateShort, SetShort)
MX_CACHED_UPDATE(int32_t, UpdateInt, SetInt)
MX_CACHED_UPDATE(int64_t, UpdateLong, SetLong)
MX_CACHED_UPDATE(float, UpdateFloat, SetFloat)
MX_CACHED_UPDATE(double, UpdateDouble, SetDouble)
MX_CACHED_UPDATE(long double, UpdateBigDecimal, SetBigDecimal)
MX_CACHED_UPDATE(const char*, UpdatePChar, SetPChar)
MX_CACHED_UPDATE(const std::string&, UpdateString, SetString)
MX_CACHED_UPDATE(const std::u16string&, UpdateUnicodeString, SetUnicodeString)
MX_CACHED_UPDATE(const TByteDynArray&, UpdateBytes, SetBytes)
MX_CACHED_UPDATE(TDateTime, UpdateDate, SetDate)
MX_CACHED_UPDATE(TDateTime, UpdateTime, SetTime)
MX_CACHED_UPDATE(TDateTime, UpdateTimestamp, SetTimestamp)
MX_CACHED_UPDATE(TStream*, UpdateAsciiStream, SetAsciiStream)
MX_CACHED_UPDATE(TStream*, UpdateUnicodeStream, SetUnicodeStream)
MX_CACHED_UPDATE(TStream*, UpdateBinaryStream, SetBinaryStream)

#undef MX_CACHED_UPDATE

// --- Row operations ----------------------------------------------------------------

void TDbAbstractCachedResultSet::AppendPendingRow(TDbRowBuffer* Row) {
  // A row already queued keeps its first image. If a value goes from 1 to 2 and then to 3 before
  // posting, the image still holds 1, and that is what CancelUpdates brings back. Callers must
  // therefore queue a row before they overwrite it.
  if (LocateRow(InitialRowsList, Row->Index) >= 0) return;
  TDbRowBuffer* image = RowAccessor->AllocateBuffer();
  RowAccessor->CopyBuffer(Row, image);
  InitialRowsList.push_back(image);
  CurrentRowsList.push_back(Row);
}

void TDbAbstractCachedResultSet::InsertRow() {
  CheckClosed();
  // A read-only result accepts no rows, as it accepts no column updates.
  if (ResultSetConcurrency != raUpdatable) RaiseReadOnly();
  // Kept for the failure path, since the accessor moves to the new row's buffer.
  TDbRowBuffer* saved = RowAccessor->RowBuffer();
  TDbRowBuffer* row = RowAccessor->AllocateRowBuffer();
  RowAccessor->MoveFrom(InsertedRow);
  // Type and Index are set before queuing: the image copies both, and LocateRow would take a
  // repeated Index for a row already pending.
  row->UpdateType = utInserted;
  row->Index = GetNextRowIndex();
  AppendPendingRow(row);
  if (!CachedUpdates) {
    try {
      PostUpdates();
    } catch (const std::exception& error) {
      // The new row and its image are dropped; the built values go with them.
      RowAccessor->DisposeBuffer(InitialRowsList.back());
      RowAccessor->DisposeBuffer(CurrentRowsList.back());
      InitialRowsList.pop_back();
      CurrentRowsList.pop_back();
      RowAccessor->SetRowBuffer(saved);
      ReraiseAsSqlException(error);
    }
  }
  // The row joins the list only after a successful post, so a failed insert leaves RowsList and
  // LastRowNo untouched.
  RowsList.push_back(row);
  LastRowNo = static_cast<int32_t>(RowsList.size());
  MoveAbsolute(LastRowNo);
}

void TDbAbstractCachedResultSet::RestoreRowAfterFailedPost() {
  // A reference to the slot, because the image itself takes the row's place instead of being
  // copied back. The selection and the accessor may still point at the disposed buffer, so both
  // are moved to the image. Taking the back entry is right because with immediate posting the
  // failed row is the last one queued.
  TDbRowBuffer*& entry = RowsList[static_cast<size_t>(RowNo - 1)];
  RowAccessor->DisposeBuffer(entry);
  entry = InitialRowsList.back();
  InitialRowsList.pop_back();
  CurrentRowsList.pop_back();
  SelectedRow = entry;
  RowAccessor->SetRowBuffer(entry);
}

void TDbAbstractCachedResultSet::UpdateRow() {
  CheckUpdatable();
  if (!RowInRange()) throw EDbSQLException(SCanNotUpdateEmptyRow);
  TDbRowBuffer* entry = RowsList[static_cast<size_t>(RowNo - 1)];
  if (entry->UpdateType == utDeleted) throw EDbSQLException(SCanNotUpdateDeletedRow);
  // No column was edited since the row was selected, so there is nothing to queue or post.
  if (SelectedRow != UpdatedRow) return;

  AppendPendingRow(entry);
  SelectedRow = entry;
  RowAccessor->CopyBuffer(UpdatedRow, entry);
  RowAccessor->SetRowBuffer(SelectedRow);
  // An inserted row that is still pending keeps its type, so it is posted once, as an insert with
  // the latest values.
  if (entry->UpdateType == utUnmodified) entry->UpdateType = utModified;
  if (!CachedUpdates) {
    try {
      PostUpdates();
    } catch (const std::exception& error) {
      RestoreRowAfterFailedPost();
      ReraiseAsSqlException(error);
    }
  }
}

void TDbAbstractCachedResultSet::DeleteRow() {
  CheckUpdatable();
  if (!RowInRange() || !SelectedRow) throw EDbSQLException(SCanNotDeleteEmptyRow);
  // The row itself is marked, whatever the selection rests on: after
  // MoveToInitialRow that is the row's saved image, which must stay as it
  // was (it names the row to delete).
  TDbRowBuffer* entry = RowsList[static_cast<size_t>(RowNo - 1)];
  // The insert was never posted, so taking it out of the queue is enough and no deletion is
  // written.
  if (entry->UpdateType == utInserted) {
    RevertRecord();
    return;
  }
  AppendPendingRow(entry);
  if (SelectedRow == UpdatedRow) {
    // Pending column changes travel with the deletion.
    RowAccessor->CopyBuffer(UpdatedRow, entry);
  }
  // Set after the image was saved and the scratch row copied, because a copy brings its source's
  // type along.
  entry->UpdateType = utDeleted;
  SelectedRow = entry;
  RowAccessor->SetRowBuffer(entry);
  if (!CachedUpdates) {
    try {
      PostUpdates();
    } catch (const std::exception& error) {
      RestoreRowAfterFailedPost();
      ReraiseAsSqlException(error);
    }
  }
}

// Edits live only in the scratch row, so selecting the same row again is all it takes to drop
// them.
void TDbAbstractCachedResultSet::CancelRowUpdates() { MoveAbsolute(RowNo); }

void TDbAbstractCachedResultSet::MoveToInsertRow() {
  CheckClosed();
  // SelectedRow and RowNo stay as they are, so MoveToCurrentRow can return to the row together
  // with its unfinished edits.
  RowAccessor->SetRowBuffer(InsertedRow);
}

void TDbAbstractCachedResultSet::MoveToCurrentRow() {
  CheckClosed();
  RowAccessor->SetRowBuffer(RowInRange() ? SelectedRow : nullptr);
}

int32_t TDbAbstractCachedResultSet::CompareRows(int32_t row1, int32_t row2,
                                                const TDbIntegerDynArray& columnIndices,
                                                const TDbBooleanDynArray& columnDirs) {
  CheckClosed();
  if (ResultSetType == rkForwardOnly) RaiseForwardOnly();
  // Only cached rows can be compared and none are fetched here: with LastRowNo 10, row 11 raises.
  const auto fetched = [&](int32_t row) { return row >= 1 && row <= LastRowNo; };
  if (!fetched(row1) || !fetched(row2)) throw EDbSQLException(SRowDataIsNotAvailable);
  return RowAccessor->CompareBuffers(RowsList[static_cast<size_t>(row1 - 1)],
                                     RowsList[static_cast<size_t>(row2 - 1)], columnIndices,
                                     columnDirs);
}

// --- Cached updates ------------------------------------------------------------

void TDbAbstractCachedResultSet::SetCachedUpdates(bool Value) {
  if (Value == CachedUpdates) return;
  // Switching off posts first: should posting fail, cached updates stay on
  // with the rows still pending, so that no row is pending while every
  // change is meant to be posted at once.
  if (!Value) PostUpdates();
  CachedUpdates = Value;
}

void TDbAbstractCachedResultSet::CalculateRowDefaults(TDbRowAccessor* RowAccessor) {
  if (!Resolver) throw EDbSQLException(SResolverIsNotSpecified);
  // The parameter hides the member of the same name: defaults go into the row being posted, not
  // into the selected one.
  Resolver->FillDefaultValues(this, RowAccessor);
}

void TDbAbstractCachedResultSet::PostRowUpdates(TDbRowAccessor* OldRowAccessor,
                                                TDbRowAccessor* NewRowAccessor) {
  if (!Resolver) throw EDbSQLException(SResolverIsNotSpecified);
  // The new row's type tells the resolver which kind of change to write.
  Resolver->PostRowUpdate(this, NewRowAccessor->RowBuffer()->UpdateType, OldRowAccessor,
                          NewRowAccessor);
}

// Counts queued rows only; column edits that UpdateRow has not taken over do not show here.
bool TDbAbstractCachedResultSet::IsPendingUpdates() { return !InitialRowsList.empty(); }

void TDbAbstractCachedResultSet::DisposeInitialImage(TDbRowBuffer* Image, TDbRowBuffer* Row) {
  // After MoveToInitialRow the selection may rest on the image.
  if (SelectedRow == Image) SelectedRow = Row;
  if (RowAccessor->RowBuffer() == Image) RowAccessor->SetRowBuffer(Row);
  RowAccessor->DisposeBuffer(Image);
}

void TDbAbstractCachedResultSet::PostUpdates() {
  CheckClosed();
  // Each row leaves the queue as soon as it is written. If the third of five fails, two are done
  // and three stay pending, and the next call starts with the failed one.
  while (!InitialRowsList.empty()) {
    PostFirstPendingRow();
    DropFirstPendingRow();
  }
}

// Unlike PostUpdates, keeps every entry queued until all rows are written and BeforeDone has
// returned; on any exception the rows and the queue are put back and the exception goes on to the
// caller. Only the cache is restored here: statements already run are not undone. BeforeDone is
// called even when nothing is pending.
void TDbAbstractCachedResultSet::PostUpdatesAsUnit(const std::function<void()>& BeforeDone) {
  CheckClosed();
  const size_t count = InitialRowsList.size();
  std::vector<TDbRowBuffer*> saved;
  // With the room reserved, push_back cannot throw and lose a buffer just allocated.
  saved.reserve(count);
  auto disposeSaved = [&] {
    for (TDbRowBuffer* copy : saved) RowAccessor->DisposeBuffer(copy);
  };
  try {
    for (size_t i = 0; i < count; ++i) {
      saved.push_back(RowAccessor->AllocateBuffer());
      // Posting can change a row, for example by filling in defaults, so its present content is
      // copied first.
      RowAccessor->CopyBuffer(CurrentRowsList[i], saved.back());
    }
    // The entries rotate through the front: each is written, then moved to
    // the back, so that after a full turn they stand in their first order.
    size_t written = 0;
    try {
      for (; written < count; ++written) {
        PostFirstPendingRow();
        InitialRowsList.push_back(InitialRowsList.front());
        InitialRowsList.pop_front();
        CurrentRowsList.push_back(CurrentRowsList.front());
        CurrentRowsList.pop_front();
      }
      if (BeforeDone) BeforeDone();
    } catch (...) {
      OldRowAccessor->SetRowBuffer(nullptr);
      // Completes the turn. If C fails in A B C D E, written is 2 and the queue stands at C D E A
      // B; three more steps restore the first order. If BeforeDone threw, written equals count and
      // no step is needed.
      for (size_t i = 0; i < count - written; ++i) {
        InitialRowsList.push_back(InitialRowsList.front());
        InitialRowsList.pop_front();
        CurrentRowsList.push_back(CurrentRowsList.front());
        CurrentRowsList.pop_front();
      }
      // Matching by position works only because the queue is back in the order in which the copies
      // were made.
      for (size_t i = 0; i < count; ++i) RowAccessor->CopyBuffer(saved[i], CurrentRowsList[i]);
      throw;
    }
  } catch (...) {
    disposeSaved();
    throw;
  }
  disposeSaved();
  for (size_t i = 0; i < count; ++i) DropFirstPendingRow();
}

void TDbAbstractCachedResultSet::PostFirstPendingRow() {
  TDbRowBuffer* image = InitialRowsList.front();
  TDbRowBuffer* row = CurrentRowsList.front();
  OldRowAccessor->SetRowBuffer(image);
  NewRowAccessor->SetRowBuffer(row);
  // Defaults must be in the row before the resolver writes it, and they remain visible in the
  // cached row afterwards.
  if (row->UpdateType == utInserted) CalculateRowDefaults(NewRowAccessor.get());
  PostRowUpdates(OldRowAccessor.get(), NewRowAccessor.get());
}

void TDbAbstractCachedResultSet::DropFirstPendingRow() {
  TDbRowBuffer* image = InitialRowsList.front();
  TDbRowBuffer* row = CurrentRowsList.front();
  // A deleted row keeps its mark after posting, so RowDeleted still reports it and UpdateRow still
  // refuses it.
  if (row->UpdateType != utDeleted) {
    row->UpdateType = utUnmodified;
    // The selection may be a scratch copy of this row. Left at utInserted, it would be copied back
    // by the next UpdateRow and the row would be inserted a second time.
    if (SelectedRow && SelectedRow->Index == row->Index) SelectedRow->UpdateType = utUnmodified;
  }
  OldRowAccessor->SetRowBuffer(nullptr);
  DisposeInitialImage(image, row);
  InitialRowsList.pop_front();
  CurrentRowsList.pop_front();
}

void TDbAbstractCachedResultSet::RestorePendingRow(size_t Position) {
  TDbRowBuffer* image = InitialRowsList[Position];
  TDbRowBuffer* row = CurrentRowsList[Position];
  // An inserted row has no earlier state to return to, so it ends up marked deleted. It stays in
  // RowsList, which keeps the numbers of the other rows unchanged.
  if (row->UpdateType == utInserted) image->UpdateType = utDeleted;
  RowAccessor->CopyBuffer(image, row);
  // A scratch copy of the same row is reset as well, so unfinished column edits go with the queued
  // change.
  if (SelectedRow == UpdatedRow && SelectedRow->Index == image->Index)
    RowAccessor->CopyBuffer(image, SelectedRow);
  DisposeInitialImage(image, row);
  InitialRowsList.erase(InitialRowsList.begin() + static_cast<std::ptrdiff_t>(Position));
  CurrentRowsList.erase(CurrentRowsList.begin() + static_cast<std::ptrdiff_t>(Position));
}

void TDbAbstractCachedResultSet::CancelUpdates() {
  // Needs no resolver, as nothing is written; each restore removes the front entry, which ends the
  // loop.
  CheckClosed();
  while (!InitialRowsList.empty()) RestorePendingRow(0);
}

void TDbAbstractCachedResultSet::RevertRecord() {
  CheckClosed();
  if (!RowInRange() || !SelectedRow) return;
  // For a row that is not queued this gives -1 and nothing happens, so edits still in the scratch
  // row survive.
  const int32_t position = LocateRow(InitialRowsList, SelectedRow->Index);
  if (position >= 0) RestorePendingRow(static_cast<size_t>(position));
}

void TDbAbstractCachedResultSet::MoveToInitialRow() {
  CheckClosed();
  if (RowInRange() && SelectedRow) {
    const int32_t position = LocateRow(InitialRowsList, SelectedRow->Index);
    if (position >= 0) {
      // Only the buffer changes, not RowNo: getters now read the values from before the first
      // pending change. A row without pending changes keeps its present selection.
      SelectedRow = InitialRowsList[static_cast<size_t>(position)];
      RowAccessor->SetRowBuffer(SelectedRow);
    }
  } else {
    RowAccessor->SetRowBuffer(nullptr);
  }
}
