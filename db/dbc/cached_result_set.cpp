// Row cache over a native result set: column descriptions, fetching on
// demand.

#include "db/dbc/cached_result_set.h"

#include <typeinfo>

#include "db/dbc/column_info.h"

// Reads rows from a native result set into RowsList as the cursor asks for them, leaving
// navigation to the base class. The moves and tests that depend on the end run FetchAll first, so
// LastRowNo is final when the base uses it. Open needs ResultSet already set, and after Close
// there is no native result left to fetch from.
TDbCachedResultSet::TDbCachedResultSet(const Ref<IDbResultSet>& ResultSet, const std::string& SQL,
                                       const Ref<IDbCachedResolver>& Resolver)
    : TDbAbstractCachedResultSet(ResultSet->GetStatement(), SQL) {
  this->ResultSet = ResultSet;
  // The statement is held here; the native result lives inside this one.
  if (auto* native = dynamic_cast<TDbAbstractResultSet*>(ResultSet.Get())) native->LetStatementGo();
  this->Resolver = Resolver;
  TDbCachedResultSet::Open();
}

void TDbCachedResultSet::Open() {
  ColumnsInfo->Clear();
  Ref<IDbResultSetMetadata> metadata = ResultSet->GetMetadata();
  const int32_t count = metadata->GetColumnCount();
  for (int32_t i = 1; i <= count; ++i) {
    auto* info = new TDbColumnInfo;
    info->Currency = metadata->IsCurrency(i);
    info->Signed = metadata->IsSigned(i);
    info->ColumnDisplaySize = metadata->GetColumnDisplaySize(i);
    info->ColumnLabel = metadata->GetColumnLabel(i);
    info->Precision = metadata->GetPrecision(i);
    info->Scale = metadata->GetScale(i);
    info->ColumnType = metadata->GetColumnType(i);
    ColumnsInfo->Add(info);
  }
  rowSource_ = dynamic_cast<IDbRowSource*>(ResultSet.Get());
  TDbAbstractCachedResultSet::Open();
}

void TDbCachedResultSet::Close() {
  TDbAbstractCachedResultSet::Close();
  ColumnsInfo->Clear();
  // A plain pointer into the object ResultSet holds, so it is cleared before that reference goes.
  rowSource_ = nullptr;
  ResultSet = nullptr;
}

Ref<IDbResultSetMetadata> TDbCachedResultSet::GetMetadata() {
  return ResultSet ? ResultSet->GetMetadata() : TDbAbstractCachedResultSet::GetMetadata();
}

bool TDbCachedResultSet::IsAfterLast() {
  FetchAll();
  return TDbAbstractCachedResultSet::IsAfterLast();
}

bool TDbCachedResultSet::IsLast() {
  FetchAll();
  return TDbAbstractCachedResultSet::IsLast();
}

void TDbCachedResultSet::AfterLast() {
  FetchAll();
  TDbAbstractCachedResultSet::AfterLast();
}

bool TDbCachedResultSet::Last() {
  FetchAll();
  return TDbAbstractCachedResultSet::Last();
}

bool TDbCachedResultSet::MoveAbsolute(int32_t row) {
  CheckClosed();
  // Besides refusing the move with the cursor unmoved, this bounds the loop below: at the limit
  // Fetch still answers true without raising LastRowNo, so a larger row would read the native
  // result to its end.
  if (MaxRows > 0 && row > MaxRows) return false;
  if (row < 0) {
    FetchAll();
    // With 10 rows, -1 gives 10 and -10 gives 1; -11 gives 0, and anything lower is clamped to 0.
    row = LastRowNo + row + 1;
    if (row < 0) row = 0;
  } else {
    while (LastRowNo < row && Fetch()) {
    }
  }
  return TDbAbstractCachedResultSet::MoveAbsolute(row);
}

void TDbCachedResultSet::PostUpdates() {
  CheckClosed();
  if (rowSource_ && rowSource_->HoldsConnection()) FetchAll();
  TDbAbstractCachedResultSet::PostUpdates();
}

bool TDbCachedResultSet::Fetch() {
  CheckClosed();
  if (!ResultSet->Next()) return false;
  // True means a native row was read, not that it was kept, so FetchAll goes on to the native end.
  if (MaxRows > 0 && LastRowNo >= MaxRows) return true;

  // The accessor's current buffer is put back on both ways out, so fetching ahead leaves the
  // current row alone.
  TDbRowBuffer* saved = RowAccessor->RowBuffer();
  TDbRowBuffer* row = RowAccessor->AllocateRowBuffer();
  try {
    row->Index = GetNextRowIndex();
    row->UpdateType = utUnmodified;
    if (rowSource_)
      rowSource_->FetchInto(*RowAccessor);
    else
      RowAccessor->FetchFrom(ResultSet.Get());
  } catch (...) {
    // The row is not yet in RowsList, so it must be freed here.
    RowAccessor->DisposeBuffer(row);
    RowAccessor->SetRowBuffer(saved);
    throw;
  }
  RowsList.push_back(row);
  LastRowNo = static_cast<int32_t>(RowsList.size());
  RowAccessor->SetRowBuffer(saved);
  return true;
}

void TDbCachedResultSet::FetchInto(TDbRowAccessor& accessor) {
  CheckAvailable();
  // Remembering the last matching pair of layouts spares the full comparison for each further
  // record.
  if (RowAccessor->LayoutId() != copySource_ || accessor.LayoutId() != copyTarget_) {
    // A derived cache may read its rows otherwise than the row accessor
    // does (getters of its own): it is read through them.
    if (typeid(*this) != typeid(TDbCachedResultSet) || !accessor.SameLayoutAs(*RowAccessor)) {
      accessor.FetchFrom(this);
      return;
    }
    copySource_ = RowAccessor->LayoutId();
    copyTarget_ = accessor.LayoutId();
  }
  accessor.CopyRowFrom(*RowAccessor, RowAccessor->RowBuffer());
}

void TDbCachedResultSet::FetchAll() {
  while (Fetch()) {
  }
}
