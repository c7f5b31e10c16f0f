#include "db/components/abstract_dataset.h"

#include <algorithm>

#include "db/components/connection.h"
#include "db/components/database_error.h"
#include "db/components/sequence.h"
#include "db/components/update_sql.h"
#include "db/core/messages.h"
#include "db/dbc/abstract_connection.h"
#include "db/dbc/generic_cached_resolver.h"
#include "platform/data/db_error.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"
#include "platform/data/numeric_fields.h"
#include "platform/rtl/string_list.h"

namespace {

// Runs a row operation of the cached result set; its failures become the
// dataset's error with the same message and code.
template <typename F>
void RunRowOperation(F&& Operation) {
  try {
    Operation();
  } catch (const EDbSQLThrowable& e) {
    throw EDbDatabaseError(e);
  }
}

}  // namespace

TDbAbstractDataset::TDbAbstractDataset(TComponent* AOwner) : TDbAbstractRODataset(AOwner) {
  RequestLive = true;
}

TDbAbstractDataset::~TDbAbstractDataset() {
  // Going away discards what is pending: nothing could write it later.
  Destroying();
  try {
    if (Active()) Close();
  } catch (...) {
  }
  if (updateObject_) updateObject_->RemoveFreeNotification(this);
  if (sequence_) sequence_->RemoveFreeNotification(this);
}

// --- Properties ------------------------------------------------------------------

void TDbAbstractDataset::SetUpdateMode(TDbUpdateMode Value) {
  if (Value == updateMode_) return;
  if (Active()) Close();
  updateMode_ = Value;
}

void TDbAbstractDataset::SetWhereMode(TDbWhereMode Value) {
  if (Value == whereMode_) return;
  if (Active()) Close();
  whereMode_ = Value;
}

void TDbAbstractDataset::SetReadOnly(bool Value) {
  if (Value == !RequestLive) return;
  if (Active()) Close();
  RequestLive = !Value;
}

void TDbAbstractDataset::SetSequence(TDbSequence* Value) {
  if (Value == sequence_) return;
  if (sequence_) sequence_->RemoveFreeNotification(this);
  sequence_ = Value;
  if (sequence_) sequence_->FreeNotification(this);
}

void TDbAbstractDataset::ReplaceResolver() {
  if (!Active() || !cachedRows_) return;
  if (updateObject_)
    cachedRows_->SetResolver(
        Ref<IDbCachedResolver>(static_cast<IDbCachedResolver*>(updateObject_)));
  else
    cachedRows_->SetResolver(defaultResolver_);
}

void TDbAbstractDataset::SetUpdateObject(TDbUpdateSQL* Value) {
  if (Value == updateObject_) return;
  if (updateObject_) updateObject_->RemoveFreeNotification(this);
  updateObject_ = Value;
  if (updateObject_) {
    updateObject_->FreeNotification(this);
    updateObject_->BindDataset(this);
  }
  ReplaceResolver();
}

void TDbAbstractDataset::SetCachedUpdates(bool Value) {
  if (Value == cachedUpdates_) return;
  if (Active() && cachedRows_) {
    // Switching off writes what is pending, as one unit.
    if (!Value) ApplyUpdates();
    RunRowOperation([&] { cachedRows_->SetCachedUpdates(Value); });
  }
  cachedUpdates_ = Value;
}

void TDbAbstractDataset::Notification(TComponent* AComponent, TOperation Operation) {
  TDbAbstractRODataset::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (updateObject_ && AComponent == static_cast<TComponent*>(updateObject_)) UpdateObjectRemoved();
  if (sequence_ && AComponent == static_cast<TComponent*>(sequence_)) sequence_ = nullptr;
}

void TDbAbstractDataset::UpdateObjectRemoved() {
  if (!updateObject_) return;
  try {
    if (Active()) Close();
  } catch (...) {
    // Pending changes keep the dataset open; they are written by the
    // driver's resolver from now on.
  }
  updateObject_->RemoveFreeNotification(this);
  updateObject_ = nullptr;
  ReplaceResolver();
}

// --- Opening and closing -----------------------------------------------------------

Ref<IDbPreparedStatement> TDbAbstractDataset::PrepareQueryStatement(const std::string& SQLText,
                                                                    TStrings* StatementProperties) {
  TStringList options;
  if (StatementProperties) options.Assign(StatementProperties);
  options.SetValues("update", updateMode_ == umUpdateAll ? "all" : "changed");
  options.SetValues("where", whereMode_ == wmWhereAll ? "all" : "keyonly");
  return TDbAbstractRODataset::PrepareQueryStatement(SQLText, &options);
}

Ref<IDbResultSet> TDbAbstractDataset::OpenQueryResult(const std::string& SQLText, int32_t MaxRows) {
  Ref<IDbResultSet> result = TDbAbstractRODataset::OpenQueryResult(SQLText, MaxRows);
  // A result opened only to read field definitions (MaxRows 0) is not kept.
  if (MaxRows == 0) return result;
  cachedRows_ = nullptr;
  defaultResolver_ = nullptr;
  if (auto* cached = dynamic_cast<IDbCachedResultSet*>(result.Get())) {
    cachedRows_ = Ref<IDbCachedResultSet>(cached);
    defaultResolver_ = cachedRows_->GetResolver();
    cachedRows_->SetCachedUpdates(cachedUpdates_);
    if (updateObject_)
      cachedRows_->SetResolver(
          Ref<IDbCachedResolver>(static_cast<IDbCachedResolver*>(updateObject_)));
  }
  return result;
}

void TDbAbstractDataset::InternalClose() {
  TDbAbstractRODataset::InternalClose();
  cachedRows_ = nullptr;
  defaultResolver_ = nullptr;
}

void TDbAbstractDataset::RequireNoPendingUpdates() {
  if (!cachedRows_ || ComponentState().Contains(csDestroying)) return;
  TDbConnection* connection = Connection();
  if (connection && connection->ComponentState().Contains(csDestroying)) return;
  if (cachedRows_->IsPendingUpdates()) throw EDbDatabaseError(SPendingUpdates);
}

// --- Editing -------------------------------------------------------------------------

TDbRowBuffer* TDbAbstractDataset::RequireCurrentBuffer() {
  TDbRowBuffer* buffer = GetCurrentRecordBuffer();
  if (!buffer) throw EDbDatabaseError(SInternalError);
  return buffer;
}

void TDbAbstractDataset::InternalPost() {
  if (!sequenceField_.empty() && sequence_) {
    TField* field = FieldByName(sequenceField_);
    if (field->IsNull()) {
      const int64_t value = sequence_->GetNextValue();
      if (auto* large = dynamic_cast<TLargeintField*>(field))
        large->SetAsLargeInt(value);
      else
        field->SetValue(Variant(value));
    }
  }
  CheckRequiredValues();
  TDbRowBuffer* buffer = RequireCurrentBuffer();
  TDbHourGlassBracket hourGlass(Connection());
  if (State() == dsInsert)
    InternalAddRecord(reinterpret_cast<TRecordBuffer>(buffer), false);
  else
    PostEditedRow();
}

void TDbAbstractDataset::CheckRequiredValues() {
  TDbRowBuffer* buffer = RequireCurrentBuffer();
  RecordAccessor->SetRowBuffer(buffer);
  std::string noDate;
  for (int i = 0; i < Fields()->Count(); ++i) {
    TField* field = Fields()->Fields(i);
    if (!field->Required() || field->ReadOnly() || field->FieldKind() != fkData || !field->IsNull())
      continue;
    // A date the server holds that is no date (a zero date) reads as null,
    // yet the row has its value.
    const int32_t column = ColumnOf(field);
    if (column >= 1 && RecordAccessor->NoDateText(column, noDate)) continue;
    // A new row leaves a column the server may fill to the server.
    if (State() == dsInsert && ServerMayFill(field->FieldNo())) continue;
    field->FocusControl();
    DatabaseErrorFmt(SFieldRequired, {field->DisplayName()});
  }
}

bool TDbAbstractDataset::ServerMayFill(int32_t Column) {
  if (!cachedRows_ || Column < 1) return false;
  if (auto* resolver = dynamic_cast<TDbGenericCachedResolver*>(defaultResolver_.Get()))
    return resolver->ServerMayFill(Column);
  const Ref<IDbResultSetMetadata> metadata = cachedRows_->GetMetadata();
  return Column <= metadata->GetColumnCount() &&
         (metadata->IsAutoIncrement(Column) || !metadata->GetDefaultValue(Column).empty());
}

void TDbAbstractDataset::InternalAddRecord(TRecordBuffer Buffer, bool Append) {
  TDbRowBuffer* buffer = GetCurrentRecordBuffer();
  if (!buffer || reinterpret_cast<TRecordBuffer>(buffer) != Buffer)
    throw EDbDatabaseError(SInternalError);
  // The cache numbers a new row after every row it holds: rows still on
  // the server are fetched first, so that they keep the numbers before it.
  FetchUpTo(0);
  if (!cachedRows_) return;
  RunRowOperation([&] {
    cachedRows_->MoveToInsertRow();
    try {
      RecordAccessor->SetRowBuffer(buffer);
      StoreRowToResultSet(cachedRows_.Get(), FieldTable(), RecordAccessor.get());
      cachedRows_->InsertRow();
    } catch (...) {
      // A refused row leaves the cache on its empty insert row: back to the
      // current row, which the records read next (else they read blanks,
      // and an edit of them would post blanks or nothing).
      cachedRows_->MoveToCurrentRow();
      throw;
    }
  });
  const int32_t row = cachedRows_->GetRow();
  ++FetchedRowCount;
  buffer->Index = row;
  if (OldValueBuffer) OldValueBuffer->Index = -1;
  if (NewValueBuffer) NewValueBuffer->Index = -1;
  if (!RowIsVisible(row)) return;
  const auto count = static_cast<int32_t>(VisibleRows.size());
  if (Append) {
    VisibleRows.push_back(row);
    CurrentPosition = count + 1;
  } else {
    // Before the record that was current; after the last one when the
    // cursor stood past the end (an appended record).
    CurrentPosition = std::clamp<int32_t>(CurrentPosition, 1, count + 1);
    VisibleRows.insert(VisibleRows.begin() + (CurrentPosition - 1), row);
  }
}

void TDbAbstractDataset::PostEditedRow() {
  TDbRowBuffer* buffer = GetCurrentRecordBuffer();
  if (!cachedRows_ || !buffer) return;
  if (CurrentPosition < 1 || CurrentPosition > static_cast<int32_t>(VisibleRows.size()))
    throw EDbDatabaseError(SInternalError);
  const int32_t row = VisibleRows[static_cast<size_t>(CurrentPosition - 1)];
  RunRowOperation([&] {
    if (!MoveResultTo(row)) throw EDbDatabaseError(SInternalError);
    RecordAccessor->SetRowBuffer(buffer);
    StoreRowToResultSet(cachedRows_.Get(), FieldTable(), RecordAccessor.get());
    cachedRows_->UpdateRow();
  });
  if (OldValueBuffer) OldValueBuffer->Index = -1;
  if (NewValueBuffer) NewValueBuffer->Index = -1;
  if (!RowIsVisible(row)) {
    VisibleRows.erase(VisibleRows.begin() + (CurrentPosition - 1));
    CurrentPosition = std::min<int32_t>(static_cast<int32_t>(VisibleRows.size()), CurrentPosition);
  }
}

void TDbAbstractDataset::InternalDelete() {
  TDbRowBuffer* buffer = GetCurrentRecordBuffer();
  if (!cachedRows_ || !buffer) return;
  if (CurrentPosition < 1 || CurrentPosition > static_cast<int32_t>(VisibleRows.size()))
    throw EDbDatabaseError(SInternalError);
  TDbHourGlassBracket hourGlass(Connection());
  const int32_t row = VisibleRows[static_cast<size_t>(CurrentPosition - 1)];
  RunRowOperation([&] {
    if (!MoveResultTo(row)) throw EDbDatabaseError(SInternalError);
    cachedRows_->DeleteRow();
  });
  if (OldValueBuffer) OldValueBuffer->Index = -1;
  if (NewValueBuffer) NewValueBuffer->Index = -1;
  if (!RowIsVisible(row)) {
    VisibleRows.erase(VisibleRows.begin() + (CurrentPosition - 1));
    if (!FetchUpTo(CurrentPosition))
      CurrentPosition =
          std::min<int32_t>(static_cast<int32_t>(VisibleRows.size()), CurrentPosition);
  }
}

void TDbAbstractDataset::InternalCancel() {
  TDbRowBuffer* buffer = GetCurrentRecordBuffer();
  if (!cachedRows_ || !buffer || CurrentPosition < 1 || State() != dsEdit ||
      CurrentPosition > static_cast<int32_t>(VisibleRows.size()))
    return;
  if (!MoveResultTo(VisibleRows[static_cast<size_t>(CurrentPosition - 1)])) return;
  RecordAccessor->SetRowBuffer(buffer);
  LoadCurrentRow();
}

// --- Cached updates ---------------------------------------------------------------------

bool TDbAbstractDataset::UpdatesPending() { return cachedRows_ && cachedRows_->IsPendingUpdates(); }

void TDbAbstractDataset::ApplyUpdates() {
  CheckActive();
  CheckBrowseMode();
  if (!UpdatesPending()) return;
  TDbConnection* connection = Connection();
  // Its own transaction only in auto-commit mode; inside the caller's, the
  // caller commits or rolls back.
  const bool ownTransaction = connection && connection->AutoCommit();
  TDbHourGlassBracket hourGlass(connection);
  if (ownTransaction) connection->StartTransaction();
  // Where no transaction holds the writes (a connection whose statements
  // commit themselves), a failing row cannot take back
  // the rows written before it: those are marked written, and only the
  // failing row and the rows after it stay pending (rather than rows the
  // table holds already being written again by the next apply).
  auto* dbc = connection ? dynamic_cast<TDbAbstractConnection*>(connection->DbcConnection().Get())
                         : nullptr;
  const bool unit = !dbc || dbc->InTransaction();
  auto* cache = unit ? dynamic_cast<TDbAbstractCachedResultSet*>(cachedRows_.Get()) : nullptr;
  try {
    RunRowOperation([&] {
      if (cache) {
        // The commit comes before the rows are marked written: a failing
        // commit leaves them pending too.
        cache->PostUpdatesAsUnit([&] {
          if (ownTransaction) connection->Commit();
        });
      } else {
        cachedRows_->PostUpdates();
        if (ownTransaction) connection->Commit();
      }
    });
  } catch (...) {
    if (ownTransaction && !connection->AutoCommit()) {
      try {
        connection->Rollback();
      } catch (...) {
        // The failure of the write is the one to report.
      }
    }
    RebuildVisibleRows();
    throw;
  }
  RebuildVisibleRows();
}

void TDbAbstractDataset::CommitUpdates() {
  if (UpdatesPending()) ApplyUpdates();
}

void TDbAbstractDataset::CancelUpdates() {
  if (!Active() || !cachedRows_) return;
  Cancel();
  cachedRows_->CancelUpdates();
  RebuildVisibleRows();
}

void TDbAbstractDataset::RevertRecord() {
  if (!Active() || !cachedRows_) return;
  Cancel();
  if (!IsEmpty()) UpdateCursorPos();
  if (CurrentPosition < 1 || CurrentPosition > static_cast<int32_t>(VisibleRows.size())) return;
  if (!MoveResultTo(VisibleRows[static_cast<size_t>(CurrentPosition - 1)])) return;
  cachedRows_->RevertRecord();
  RebuildVisibleRows();
}

// --- Provider support ---------------------------------------------------------------------

bool TDbAbstractDataset::LocateDeltaRecord(TDataSet* Delta) {
  std::string keyFields = Properties()->Values("KeyFields");
  if (keyFields.empty()) keyFields = BuildKeyFieldList(FieldTable());
  bool onlyDataFields = true;
  const std::vector<TField*> keys = ParseFieldList(this, keyFields, onlyDataFields);
  if (keys.empty()) return false;
  // Key values keep their full width: a 64-bit key is not narrowed.
  std::vector<Variant> values;
  for (TField* key : keys) values.push_back(Delta->FieldByName(key->FieldName())->OldValue());
  return Locate(keyFields, values.size() == 1 ? values[0] : VarArrayOf(values), TLocateOptions());
}

void TDbAbstractDataset::ApplyDeltaValues(TDataSet* Delta) {
  for (int i = 0; i < Fields()->Count(); ++i) {
    TField* field = Fields()->Fields(i);
    if (field->FieldKind() != fkData) continue;
    const Variant value = Delta->FieldByName(field->FieldName())->NewValue();
    if (VarIsEmpty(value)) continue;
    if (VarIsNull(value))
      field->Clear();
    else if (auto* large = dynamic_cast<TLargeintField*>(field))
      large->SetAsLargeInt(value.AsInt64());
    else
      field->SetValue(value);
  }
}

bool TDbAbstractDataset::PSUpdateRecord(TUpdateKind UpdateKind, TDataSet* Delta) {
  const bool wasActive = Active();
  const bool wasLive = RequestLive;
  RequestLive = true;
  bool result = false;
  TBookmark bookmark;
  try {
    if (!Active()) Open();
    CheckBrowseMode();
    DisableControls();
    bookmark = GetBookmark();
  } catch (...) {
    RequestLive = wasLive;
    return false;
  }
  try {
    switch (UpdateKind) {
      case ukModify:
        if (LocateDeltaRecord(Delta)) {
          Edit();
          ApplyDeltaValues(Delta);
          Post();
          result = true;
        }
        break;
      case ukInsert:
        Append();
        ApplyDeltaValues(Delta);
        Post();
        result = true;
        break;
      case ukDelete:
        if (LocateDeltaRecord(Delta)) {
          Delete();
          result = true;
        }
        break;
    }
  } catch (...) {
    result = false;
    try {
      Cancel();
    } catch (...) {
    }
  }
  try {
    if (!bookmark.empty() && BookmarkValid(bookmark))
      GotoBookmark(bookmark);
    else
      First();
  } catch (...) {
    try {
      First();
    } catch (...) {
    }
  }
  EnableControls();
  RequestLive = wasLive;
  if (!wasActive) {
    try {
      Close();
    } catch (...) {
    }
  }
  return result;
}
