#pragma once
// The in-memory row cache behind updatable and scrollable results.
//
// IDbCachedResultSet adds cached updates to a result set; IDbCachedResolver
// writes single changed rows back to the database. TDbAbstractCachedResultSet
// keeps every row as a row buffer (db/dbc/row_accessor.h) of its own row
// store (db/dbc/row_store.h), scrolls both ways and implements the editing
// protocol:
//
//  - the first change of a column copies the current row into UpdatedRow;
//    UpdateRow copies it back into the row, InsertRow moves the row built in
//    InsertedRow (after MoveToInsertRow) to the end of the rows, DeleteRow
//    marks the row deleted (deleted rows keep their row numbers);
//  - a changed row becomes pending: its image before the first change is
//    kept in InitialRowsList beside the row itself in CurrentRowsList;
//  - without cached updates every change is posted at once through the
//    resolver; when that fails the rows are put back as they were before
//    the operation and the failure is raised as EDbSQLException. With
//    cached updates changes accumulate until PostUpdates, CancelUpdates or
//    RevertRecord.
//
// A row's identity is its buffer's Index, given once and never reused.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/dbc/abstract_result_set.h"
#include "db/dbc/row_accessor.h"
#include "db/dbc/row_store.h"

class IDbCachedResultSet;

// Writes the changes of a cached result set to the database, row by row.
class IDbCachedResolver : public virtual IInterface {
 public:
  MX_INTERFACE_ID("{546ED716-BB88-468C-8CCE-D7111CF5E1EF}")

  // Fills the server's default values into the row RowAccessor points at.
  virtual void FillDefaultValues(IDbCachedResultSet* Sender, TDbRowAccessor* RowAccessor) = 0;
  // Writes one changed row: OldRowAccessor points at its image before the
  // first change, NewRowAccessor at its current image.
  virtual void PostRowUpdate(IDbCachedResultSet* Sender, TDbRowUpdateType UpdateType,
                             TDbRowAccessor* OldRowAccessor, TDbRowAccessor* NewRowAccessor) = 0;
};
MX_REGISTER_INTERFACE(IDbCachedResolver);

class IDbCachedResultSet : public virtual IDbResultSet {
 public:
  MX_INTERFACE_ID("{BAF24A92-C8CE-4AB4-AEBC-3D4A9BCB0946}")

  virtual Ref<IDbCachedResolver> GetResolver() = 0;
  virtual void SetResolver(const Ref<IDbCachedResolver>& Value) = 0;
  virtual bool IsCachedUpdates() = 0;
  // Switching cached updates off posts the pending changes first.
  virtual void SetCachedUpdates(bool Value) = 0;
  virtual bool IsPendingUpdates() = 0;
  // Posts the pending rows in the order they became pending; a failing row
  // and all after it stay pending.
  virtual void PostUpdates() = 0;
  // Restores every pending row to its image before the first change; an
  // inserted row stays in place, marked deleted.
  virtual void CancelUpdates() = 0;
  // CancelUpdates for the current row only.
  virtual void RevertRecord() = 0;
  // Reads of the current row return its values before the first change
  // until the cursor moves.
  virtual void MoveToInitialRow() = 0;
};
MX_REGISTER_INTERFACE(IDbCachedResultSet);

class TDbAbstractCachedResultSet : public TDbAbstractResultSet, public virtual IDbCachedResultSet {
 public:
  // An open, empty, forward-only, read-only cache with copies of the column
  // descriptions (the caller keeps its list). SQL is the query text.
  TDbAbstractCachedResultSet(const TDbColumnInfoList& ColumnsInfo, const std::string& SQL);
  ~TDbAbstractCachedResultSet() override;

  // Raises "Resultset is already open" on an open result set.
  void Open() override;
  // Frees every row buffer (releasing their blobs) and the accessors.
  void Close() override;

  bool IsNull(int32_t columnIndex) override;
  // The server's text of the date that is none (read as null) the current
  // row holds in the column; false when it holds none.
  bool NoDateText(int32_t columnIndex, std::string& text);
  const char* GetPChar(int32_t columnIndex) override;
  std::string GetString(int32_t columnIndex) override;
  std::u16string GetUnicodeString(int32_t columnIndex) override;
  bool GetBoolean(int32_t columnIndex) override;
  int8_t GetByte(int32_t columnIndex) override;
  int16_t GetShort(int32_t columnIndex) override;
  int32_t GetInt(int32_t columnIndex) override;
  int64_t GetLong(int32_t columnIndex) override;
  float GetFloat(int32_t columnIndex) override;
  double GetDouble(int32_t columnIndex) override;
  long double GetBigDecimal(int32_t columnIndex) override;
  TByteDynArray GetBytes(int32_t columnIndex) override;
  TDateTime GetDate(int32_t columnIndex) override;
  TDateTime GetTime(int32_t columnIndex) override;
  TDateTime GetTimestamp(int32_t columnIndex) override;
  Ref<IDbBlob> GetBlob(int32_t columnIndex) override;

  bool MoveAbsolute(int32_t row) override;
  bool RowUpdated() override;
  bool RowInserted() override;
  bool RowDeleted() override;

  void UpdateNull(int32_t columnIndex) override;
  void UpdateBoolean(int32_t columnIndex, bool value) override;
  void UpdateByte(int32_t columnIndex, int8_t value) override;
  void UpdateShort(int32_t columnIndex, int16_t value) override;
  void UpdateInt(int32_t columnIndex, int32_t value) override;
  void UpdateLong(int32_t columnIndex, int64_t value) override;
  void UpdateFloat(int32_t columnIndex, float value) override;
  void UpdateDouble(int32_t columnIndex, double value) override;
  void UpdateBigDecimal(int32_t columnIndex, long double value) override;
  void UpdatePChar(int32_t columnIndex, const char* value) override;
  void UpdateString(int32_t columnIndex, const std::string& value) override;
  void UpdateUnicodeString(int32_t columnIndex, const std::u16string& value) override;
  void UpdateBytes(int32_t columnIndex, const TByteDynArray& value) override;
  void UpdateDate(int32_t columnIndex, TDateTime value) override;
  void UpdateTime(int32_t columnIndex, TDateTime value) override;
  void UpdateTimestamp(int32_t columnIndex, TDateTime value) override;
  void UpdateAsciiStream(int32_t columnIndex, TStream* value) override;
  void UpdateUnicodeStream(int32_t columnIndex, TStream* value) override;
  void UpdateBinaryStream(int32_t columnIndex, TStream* value) override;

  void InsertRow() override;
  void UpdateRow() override;
  void DeleteRow() override;
  // Drops the edits of the current row (re-selects it).
  void CancelRowUpdates() override;
  void MoveToInsertRow() override;
  void MoveToCurrentRow() override;
  // Compares two fetched rows without moving the cursor.
  int32_t CompareRows(int32_t row1, int32_t row2, const TDbIntegerDynArray& columnIndices,
                      const TDbBooleanDynArray& columnDirs) override;

  Ref<IDbCachedResolver> GetResolver() override { return Resolver; }
  void SetResolver(const Ref<IDbCachedResolver>& Value) override { Resolver = Value; }
  bool IsCachedUpdates() override { return CachedUpdates; }
  void SetCachedUpdates(bool Value) override;

  // Hooks a derived class may replace: both raise "Resolver is not
  // specified for this ResultSet" without a resolver.
  virtual void CalculateRowDefaults(TDbRowAccessor* RowAccessor);
  virtual void PostRowUpdates(TDbRowAccessor* OldRowAccessor, TDbRowAccessor* NewRowAccessor);
  bool IsPendingUpdates() override;
  void PostUpdates() override;
  // Posts every pending row as one unit: when a row fails, every row stays
  // pending with the values it had before (defaults or generated keys the
  // resolver wrote into inserted rows are taken back), and the failure
  // propagates; the caller undoes what reached the database by rolling back
  // its transaction. BeforeDone runs once every row is written and before
  // they are marked so (a commit); when it fails, the rows stay pending too.
  void PostUpdatesAsUnit(const std::function<void()>& BeforeDone = {});
  void CancelUpdates() override;
  void RevertRecord() override;
  void MoveToInitialRow() override;

 protected:
  // For caches filled from a statement's result: base construction only; the
  // derived constructor fills the column descriptions and opens.
  TDbAbstractCachedResultSet(const Ref<IDbStatement>& Statement, const std::string& SQL);

  // The closed check, then "Row data is not available" without a current
  // buffer.
  void CheckAvailable() {
    if (Closed || !RowAccessor || !RowAccessor->RowBuffer()) RaiseNotAvailable();
  }
  [[noreturn]] void RaiseNotAvailable();
  // CheckAvailable, then the read-only error unless the result is updatable.
  void CheckUpdatable();
  int32_t GetNextRowIndex() { return NextRowIndex++; }
  // Position of the first buffer of `List` with that Index, or -1.
  static int32_t LocateRow(const std::deque<TDbRowBuffer*>& List, int32_t RowIndex);
  void AppendPendingRow(TDbRowBuffer* Row);
  void PrepareRowForUpdates();

  bool CachedUpdates = false;
  // The memory of the rows: every buffer below comes from it, through any
  // of the three accessors.
  std::unique_ptr<TDbRowStore> Store;
  TDbRowList<TDbRowBuffer*> RowsList;
  std::deque<TDbRowBuffer*> InitialRowsList;
  std::deque<TDbRowBuffer*> CurrentRowsList;
  TDbRowBuffer* SelectedRow = nullptr;
  TDbRowBuffer* UpdatedRow = nullptr;
  TDbRowBuffer* InsertedRow = nullptr;
  std::unique_ptr<TDbRowAccessor> RowAccessor;
  std::unique_ptr<TDbRowAccessor> NewRowAccessor;
  std::unique_ptr<TDbRowAccessor> OldRowAccessor;
  int32_t NextRowIndex = 0;
  Ref<IDbCachedResolver> Resolver;

 private:
  bool RowInRange() const { return RowNo >= 1 && RowNo <= LastRowNo; }
  void FreeRows();
  // Writes the first pending row through the resolver.
  void PostFirstPendingRow();
  // Marks the first pending row written and drops its entry.
  void DropFirstPendingRow();
  // Restores pending entry `Position` to its initial image, frees the image
  // and drops the entry.
  void RestorePendingRow(size_t Position);
  // Frees an initial image; a selection resting on it moves to `Row`.
  void DisposeInitialImage(TDbRowBuffer* Image, TDbRowBuffer* Row);
  // After a failed immediate post of an update or delete: the row at the
  // current row number is freed and its last pending entry's initial image
  // takes its place, selected.
  void RestoreRowAfterFailedPost();
};
