#pragma once
// TDbAbstractResultSet: the base of every result set. It keeps the cursor
// (row 0 before the first row, LastRowNo + 1 after the last), the column
// descriptions and the metadata object, turns every by-name operation into
// its by-index twin, converts a column to a tagged value and compares rows.
// What a driver does not override has a default: getters check that the
// column may be read as the asked type and return an empty value, moving is
// refused as forward-only (MoveAbsolute is the one positioning primitive;
// every other move is built on it), editing is refused as read-only.
//
// A result set is created closed; the driver fills ColumnsInfo and calls
// Open. It holds its statement until it is closed, except while something
// that keeps the statement alive anyway owns the result: the statement
// itself (its last result, while the statement is held; see
// TDbAbstractStatement) or a cached result set wrapping this one. When the last reference goes, an
// open result set is closed (the driver's Close) first.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/dbc/column_info.h"
#include "db/dbc/dbc_interfaces.h"
#include "platform/rtl/interfaces.h"

class TDbAbstractResultSetMetadata;
class TDbAbstractStatement;

class TDbAbstractResultSet : public TInterfacedObject, public virtual IDbResultSet {
 public:
  // `statement` may be null: the result set is then forward-only, read-only
  // and without row limit. `metadata` (may be null) is taken over; without
  // one a TDbAbstractResultSetMetadata over the statement's connection's
  // catalog is made. A driver with a metadata class of its own replaces it
  // with SetMetadata in its constructor.
  TDbAbstractResultSet(const Ref<IDbStatement>& statement, const std::string& sql,
                       TDbAbstractResultSetMetadata* metadata = nullptr);
  ~TDbAbstractResultSet() override;

  int Release() override;

  // Marks the result set open; a driver's Open fills ColumnsInfo and then
  // calls this one.
  virtual void Open();

  bool Next() override;
  // Forgets the rows and the column descriptions and releases the
  // statement.
  void Close() override;
  bool WasNull() override;

  // The base answers true for any column, even when closed.
  bool IsNull(int32_t columnIndex) override;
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
  std::unique_ptr<TStream> GetAsciiStream(int32_t columnIndex) override;
  std::unique_ptr<TStream> GetUnicodeStream(int32_t columnIndex) override;
  std::unique_ptr<TStream> GetBinaryStream(int32_t columnIndex) override;
  Ref<IDbBlob> GetBlob(int32_t columnIndex) override;
  TDbVariant GetValue(int32_t columnIndex) override;

  bool IsNullByName(const std::string& columnName) override;
  const char* GetPCharByName(const std::string& columnName) override;
  std::string GetStringByName(const std::string& columnName) override;
  std::u16string GetUnicodeStringByName(const std::string& columnName) override;
  bool GetBooleanByName(const std::string& columnName) override;
  int8_t GetByteByName(const std::string& columnName) override;
  int16_t GetShortByName(const std::string& columnName) override;
  int32_t GetIntByName(const std::string& columnName) override;
  int64_t GetLongByName(const std::string& columnName) override;
  float GetFloatByName(const std::string& columnName) override;
  double GetDoubleByName(const std::string& columnName) override;
  long double GetBigDecimalByName(const std::string& columnName) override;
  TByteDynArray GetBytesByName(const std::string& columnName) override;
  TDateTime GetDateByName(const std::string& columnName) override;
  TDateTime GetTimeByName(const std::string& columnName) override;
  TDateTime GetTimestampByName(const std::string& columnName) override;
  std::unique_ptr<TStream> GetAsciiStreamByName(const std::string& columnName) override;
  std::unique_ptr<TStream> GetUnicodeStreamByName(const std::string& columnName) override;
  std::unique_ptr<TStream> GetBinaryStreamByName(const std::string& columnName) override;
  Ref<IDbBlob> GetBlobByName(const std::string& columnName) override;
  TDbVariant GetValueByName(const std::string& columnName) override;

  EDbSQLWarning* GetWarnings() override;
  void ClearWarnings() override;
  std::string GetCursorName() override;
  Ref<IDbResultSetMetadata> GetMetadata() override;
  // Searches the de-duplicated labels, first exactly, then without regard
  // to letter case; 0 when none matches.
  int32_t FindColumn(const std::string& columnName) override;

  bool IsBeforeFirst() override;
  bool IsAfterLast() override;
  bool IsFirst() override;
  bool IsLast() override;
  void BeforeFirst() override;
  void AfterLast() override;
  bool First() override;
  bool Last() override;
  int32_t GetRow() override;
  // The base refuses: "Operation is not allowed in FORWARD ONLY mode".
  bool MoveAbsolute(int32_t row) override;
  bool MoveRelative(int32_t rows) override;
  bool Previous() override;

  // Only foForward is accepted.
  void SetFetchDirection(TDbFetchOrder value) override;
  TDbFetchOrder GetFetchDirection() override;
  void SetFetchSize(int32_t value) override;
  int32_t GetFetchSize() override;
  TDbResultSetKind GetType() override;
  TDbResultSetAccess GetConcurrency() override;
  uint8_t GetUpdateColumnsMode() final;
  uint8_t GetUpdateWhereMode() final;

  bool RowUpdated() override;
  bool RowInserted() override;
  bool RowDeleted() override;

  // The base refuses every update: "Operation is not allowed in READ ONLY
  // mode"; UpdatePChar goes to UpdateString and UpdateValue to the update
  // of the value's kind.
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
  void UpdateValue(int32_t columnIndex, const TDbVariant& value) override;

  void UpdateNullByName(const std::string& columnName) override;
  void UpdateBooleanByName(const std::string& columnName, bool value) override;
  void UpdateByteByName(const std::string& columnName, int8_t value) override;
  void UpdateShortByName(const std::string& columnName, int16_t value) override;
  void UpdateIntByName(const std::string& columnName, int32_t value) override;
  void UpdateLongByName(const std::string& columnName, int64_t value) override;
  void UpdateFloatByName(const std::string& columnName, float value) override;
  void UpdateDoubleByName(const std::string& columnName, double value) override;
  void UpdateBigDecimalByName(const std::string& columnName, long double value) override;
  void UpdatePCharByName(const std::string& columnName, const char* value) override;
  void UpdateStringByName(const std::string& columnName, const std::string& value) override;
  void UpdateUnicodeStringByName(const std::string& columnName,
                                 const std::u16string& value) override;
  void UpdateBytesByName(const std::string& columnName, const TByteDynArray& value) override;
  void UpdateDateByName(const std::string& columnName, TDateTime value) override;
  void UpdateTimeByName(const std::string& columnName, TDateTime value) override;
  void UpdateTimestampByName(const std::string& columnName, TDateTime value) override;
  void UpdateAsciiStreamByName(const std::string& columnName, TStream* value) override;
  void UpdateUnicodeStreamByName(const std::string& columnName, TStream* value) override;
  void UpdateBinaryStreamByName(const std::string& columnName, TStream* value) override;
  void UpdateValueByName(const std::string& columnName, const TDbVariant& value) override;

  void InsertRow() override;
  void UpdateRow() override;
  void DeleteRow() override;
  // The base: "Unsupported operation".
  void RefreshRow() override;
  void CancelRowUpdates() override;
  void MoveToInsertRow() override;
  // The base does nothing.
  void MoveToCurrentRow() override;
  // Nulls sort first; the cursor position is restored, also on an error.
  int32_t CompareRows(int32_t row1, int32_t row2, const TDbIntegerDynArray& columnIndices,
                      const TDbBooleanDynArray& columnDirs) override;
  Ref<IDbStatement> GetStatement() override;

  // Set by the creator right after creation.
  void SetType(TDbResultSetKind value);
  void SetConcurrency(TDbResultSetAccess value);

  // The column descriptions the metadata reads.
  TDbColumnInfoList& GetColumnsInfo() { return *ColumnsInfo; }

  // Forgets the statement: a cached result set that wraps this one answers
  // for it (and holds it) from now on.
  void LetStatementGo() {
    statement_ = nullptr;
    statementHold_ = nullptr;
  }

 protected:
  // Replaces the metadata object (made with this result set as owner); the
  // result set takes it over.
  void SetMetadata(TDbAbstractResultSetMetadata* metadata);
  // EDbSQLException "Operation is not allowed for closed dataset" when
  // closed.
  void CheckClosed() {
    if (Closed) RaiseClosed();
  }
  // Closed check, column index check ("Column with index %d is not
  // accessable") and the conversion rule ("Convertion is not possible for
  // column %d from %s to %s"). Once the metadata has settled the types the
  // check is decided inline.
  void CheckColumnConversion(int32_t columnIndex, TDbSQLType resultType) {
    const size_t index = static_cast<size_t>(columnIndex) - 1;
    if (Closed || index >= settledMasks_.size() || ((settledMasks_[index] >> resultType) & 1) == 0)
      CheckColumnConversionSlow(columnIndex, resultType);
  }
  // Closed and index checks; the column must be a stream column ("Cannot
  // access blob record in column %d with type %s").
  void CheckBlobColumn(int32_t columnIndex);
  // The column's type once the metadata has settled it (see
  // ColumnTypesSettled of the metadata), else stUnknown; no other checks.
  TDbSQLType SettledColumnType(int32_t columnIndex) const {
    const size_t index = static_cast<size_t>(columnIndex) - 1;
    return index < settledTypes_.size() ? settledTypes_[index] : stUnknown;
  }
  // Every column's settled type (empty before the types settled).
  const std::vector<TDbSQLType>& SettledTypes() const { return settledTypes_; }
  // Per column: the getter types its settled type converts to (a bit per
  // type; empty before the types settled).
  const std::vector<uint32_t>& SettledMasks() const { return settledMasks_; }
  // Settles the column types the getters read by (one per column) before
  // the metadata has: a driver whose result describes its own columns
  // (a streamed result, which may not ask the catalog while its rows are
  // unread) decides the conversions once per result instead of per call.
  void SettleColumnTypes(const std::vector<TDbSQLType>& types);
  // Told whenever the settled types change (settled, or cleared by Open,
  // Close or a new metadata object): a driver that settles its per-column
  // readers once per result makes them anew here.
  virtual void SettledTypesChanged() {}
  [[noreturn]] void RaiseUnsupported();
  [[noreturn]] void RaiseForwardOnly();
  [[noreturn]] void RaiseReadOnly();
  // FindColumn, raising "Column with name "%s" was not found" for 0.
  int32_t GetColumnIndex(const std::string& columnName);

  std::string TextBuffer;
  int32_t RowNo = 0;
  int32_t LastRowNo = 0;
  int32_t MaxRows = 0;
  bool Closed = true;
  TDbFetchOrder FetchDirection = foForward;
  int32_t FetchSize = 0;
  TDbResultSetKind ResultSetType = rkForwardOnly;
  TDbResultSetAccess ResultSetConcurrency = raReadOnly;
  uint8_t UpdateColumnsMode = 0;
  uint8_t UpdateWhereMode = 0;
  std::unique_ptr<TDbColumnInfoList> ColumnsInfo;
  std::unique_ptr<TDbAbstractResultSetMetadata> Metadata;
  bool LastWasNull = true;

 private:
  friend class TDbAbstractStatement;
  // Becomes the last result of `statement`, which owns it now (see
  // TDbAbstractStatement): it answers to that statement from now on (also
  // when another statement made it: the plain statement behind a prepared
  // one), lets go of its statement and tells the statement when it closes.
  void BecomeLastResultSetOf(TDbAbstractStatement* statement);
  // Takes the statement over when the statement's last reference goes:
  // holds it from now on.
  void HoldStatement() { statementHold_ = statement_; }
  // Forgets the statement (telling it when this is its last result), then
  // lets go of it.
  void ReleaseStatement();

  [[noreturn]] void RaiseClosed();
  void CheckColumnConversionSlow(int32_t columnIndex, TDbSQLType resultType);
  // The column's type after the closed and index checks.
  TDbSQLType CheckedColumnType(int32_t columnIndex);
  std::unique_ptr<TStream> StreamOfColumn(int32_t columnIndex, TDbSQLType streamType);
  // The statement that made this result (valid while set) and, unless an
  // owner of this result keeps it alive, a counted reference to it.
  IDbStatement* statement_ = nullptr;
  Ref<IDbStatement> statementHold_;
  bool lastOfStatement_ = false;
  bool releasing_ = false;
  // The column types once the metadata has settled them (empty before):
  // the typed getters then check conversions without asking the metadata.
  std::vector<TDbSQLType> settledTypes_;
  // The result types each column can be read as, once the types settled.
  std::vector<uint32_t> settledMasks_;
};
