#pragma once
// TDbRowAccessor: rows kept as flat, fixed-layout byte buffers, read and
// written column by column with typed operations and conversions.
//
// A buffer is one packed block (no alignment padding):
//   Index (int32) | UpdateType (1 byte) | BookmarkFlag (1 byte) | columns
// Each column slot is a null-flag byte (1: no value) followed by the value
// area; value sizes follow the column type and precision P:
//   Boolean 2 (int16, -1 for true)  Byte 1  Short 2  Integer 4  Long 8
//   Float 4  Double 8  BigDecimal 10 (80-bit extended)
//   String P+1 (zero-terminated)  UnicodeString 2P+2 (zero-terminated)
//   Bytes P+2 (int16 count, then the bytes)  Date/Time/Timestamp 8 (double)
//   the three stream types: one counted IDbBlob pointer; other types 0.
// Values sit at unaligned offsets and are always copied with memcpy.
//
// For a stream column the null flag also marks who owns the slot: while it
// is not 0 the slot bytes are no reference and are never released; while it
// is 0 the slot holds one counted reference or none.
//
// A null flag of 1 means "no value yet" (a new or cleared buffer); the
// setters that make a column null on purpose (SetNull, SetPChar(null),
// SetBytes of nothing, SetBlob(null)) write kNullAssigned instead, so that a
// new row can tell a NULL the user chose from a column nobody set (the
// latter may take the column's default when the row is written).
//
// One accessor works on one current buffer (RowBuffer); the buffer
// operations take buffers as arguments, so one accessor serves any number
// of buffers of its layout. Every column operation raises EDbSQLException:
// "Row buffer is not assigned", "Column with index %d is not accessable",
// "Convertion is not possible for column %d from %s to %s" or "Cannot
// access blob record in column %d with type %s" (checked in this order).

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "db/dbc/dbc_interfaces.h"
#include "db/dbc/dbc_types.h"
#include "db/dbc/row_store.h"
#include "db/dbc/sql_type_dispatch.h"
#include "platform/rtl/classes.h"

class TDbColumnInfo;
class TDbColumnInfoList;
class TStream;

enum TDbRowUpdateType : uint8_t { utUnmodified, utModified, utInserted, utDeleted };

#pragma pack(push, 1)
// The fixed head of a row buffer; the column area follows it directly.
struct TDbRowBuffer {
  int32_t Index;
  TDbRowUpdateType UpdateType;
  uint8_t BookmarkFlag;

  uint8_t* Columns() { return reinterpret_cast<uint8_t*>(this) + sizeof(TDbRowBuffer); }
  const uint8_t* Columns() const {
    return reinterpret_cast<const uint8_t*>(this) + sizeof(TDbRowBuffer);
  }
};
#pragma pack(pop)
static_assert(sizeof(TDbRowBuffer) == 6, "the row head is six packed bytes");

class TDbRowAccessor;

// A native result set as a row cache reads it: it can copy its current row
// into a row buffer with one call instead of one typed getter call per
// value, and it tells whether it still keeps its connection busy.
class IDbRowSource {
 public:
  // Fills the accessor's current buffer (freshly initialised: every column
  // null) from the current row, each value as TDbRowAccessor::FetchFrom
  // would store it.
  virtual void FetchInto(TDbRowAccessor& Accessor) = 0;
  // True while rows of the result are still unread on the server
  // connection (a streamed result): no other statement can run on the
  // connection until they are read.
  virtual bool HoldsConnection() = 0;

 protected:
  ~IDbRowSource() = default;
};

class TDbRowAccessor : public TObject {
 public:
  // The null flag of a column made null on purpose.
  static constexpr uint8_t kNullAssigned = 2;

  // Computes the layout from the columns' types and precisions. A layout
  // larger than the signed 32-bit range raises EIntOverflow.
  explicit TDbRowAccessor(const TDbColumnInfoList& ColumnsInfo);
  // Frees only the accessor's own arrays, never a buffer.
  ~TDbRowAccessor() override;

  // From now on AllocateBuffer takes buffers from `Store` (which must be
  // made for RowSize and outlive the accessor) and DisposeBuffer gives them
  // back to it; every accessor of a cache uses the cache's store. Without a
  // store, buffers are heap blocks of their own.
  void UseStore(TDbRowStore* Store) { store_ = Store; }
  TDbRowStore* RowStore() const { return store_; }

  int32_t RowSize() const { return rowSize_; }
  int32_t ColumnsSize() const { return columnsSize_; }
  int32_t ColumnCount() const { return columnCount_; }
  const std::vector<TDbSQLType>& ColumnTypes() const { return columnTypes_; }
  const std::vector<int32_t>& ColumnLengths() const { return columnLengths_; }
  const std::vector<int32_t>& ColumnOffsets() const { return columnOffsets_; }
  bool HasBlobs() const { return hasBlobs_; }
  // The current buffer (not owned).
  TDbRowBuffer* RowBuffer() const { return rowBuffer_; }
  void SetRowBuffer(TDbRowBuffer* Value) { rowBuffer_ = Value; }

  // --- Buffers --------------------------------------------------------------
  // RowSize bytes, initialised (every column null, Index 0).
  TDbRowBuffer* AllocateBuffer() const;
  // Index 0, flags 0, every column null (no references are released).
  void InitBuffer(TDbRowBuffer* Buffer) const;
  // Index -1, flags 0; releases held blobs; every column null.
  void ClearBuffer(TDbRowBuffer* Buffer) const;
  // ClearBuffer, then frees the block (gives it back to the store);
  // nothing for null.
  void DisposeBuffer(TDbRowBuffer* Buffer) const;
  // Dest becomes a byte copy of Source; both then share Source's blobs.
  void CopyBuffer(TDbRowBuffer* Source, TDbRowBuffer* Dest) const;
  // As CopyBuffer, with independent copies of the blobs.
  void CloneBuffer(TDbRowBuffer* Source, TDbRowBuffer* Dest) const;
  // CopyBuffer, then ClearBuffer of Source.
  void MoveBuffer(TDbRowBuffer* Source, TDbRowBuffer* Dest) const;
  // Orders two buffers by the columns (1-based) in ColumnIndices, each
  // ascending where ColumnDirs is true; only the sign is meaningful. Nulls,
  // false and empty blobs sort first in ascending order.
  int32_t CompareBuffers(TDbRowBuffer* Buffer1, TDbRowBuffer* Buffer2,
                         const TDbIntegerDynArray& ColumnIndices,
                         const TDbBooleanDynArray& ColumnDirs) const;

  // Fills RowBuffer, freshly initialised (every column null), from the
  // current row of Source: each column is read with the getter of its own
  // type and stored as the matching setter would; a value Source reports
  // null (WasNull) leaves the column null.
  void FetchFrom(IDbResultSet* Source);
  // The same for one column (1-based, unchecked).
  void FetchColumnFrom(IDbResultSet* Source, int32_t ColumnIndex);

  // --- Filling RowBuffer directly (for an IDbRowSource; no checks) ---------------
  // The column's value area, with its null flag cleared.
  uint8_t* TakeValueArea(int32_t ColumnIndex) {
    uint8_t* slot = Slot(rowBuffer_, ColumnIndex);
    slot[0] = 0;
    return slot + 1;
  }
  // A stream column takes over the counted reference `Blob` (not null).
  void AdoptBlob(int32_t ColumnIndex, IDbBlob* Blob) {
    std::memcpy(TakeValueArea(ColumnIndex), &Blob, sizeof Blob);
  }
  // The value size of the column's slot.
  int32_t ColumnLength(int32_t ColumnIndex) const { return LengthOf(ColumnIndex); }
  // Stores `Value` as the bytes of the column's value area (null flag
  // cleared).
  template <typename V>
  void StoreRaw(int32_t ColumnIndex, V Value) {
    std::memcpy(TakeValueArea(ColumnIndex), &Value, sizeof Value);
  }

  TDbRowBuffer* AllocateRowBuffer();
  void DisposeRowBuffer();
  void MoveFrom(TDbRowBuffer* Source);
  void CloneFrom(TDbRowBuffer* Source);
  void ClearRowBuffer();

  // --- Column access on RowBuffer (1-based indexes) -----------------------------
  // The column's value area inside RowBuffer; IsNull receives the null flag.
  void* GetColumnData(int32_t ColumnIndex, bool& IsNull);
  int32_t GetColumnDataSize(int32_t ColumnIndex);
  // Also true for a stream column without a blob or with an empty one.
  bool IsNull(int32_t ColumnIndex);

  // Each getter stores in IsNull whether the value was null; a null reads
  // as its type's empty value.
  // Points into RowBuffer for a String column, else into TextBuffer (valid
  // until the next such call); null for a null value.
  const char* GetPChar(int32_t ColumnIndex, bool& IsNull);
  std::string GetString(int32_t ColumnIndex, bool& IsNull);
  std::u16string GetUnicodeString(int32_t ColumnIndex, bool& IsNull);
  bool GetBoolean(int32_t ColumnIndex, bool& IsNull);
  int8_t GetByte(int32_t ColumnIndex, bool& IsNull);
  int16_t GetShort(int32_t ColumnIndex, bool& IsNull);
  int32_t GetInt(int32_t ColumnIndex, bool& IsNull);
  int64_t GetLong(int32_t ColumnIndex, bool& IsNull);
  float GetFloat(int32_t ColumnIndex, bool& IsNull);
  double GetDouble(int32_t ColumnIndex, bool& IsNull);
  long double GetBigDecimal(int32_t ColumnIndex, bool& IsNull);
  TByteDynArray GetBytes(int32_t ColumnIndex, bool& IsNull);
  TDateTime GetDate(int32_t ColumnIndex, bool& IsNull);
  TDateTime GetTime(int32_t ColumnIndex, bool& IsNull);
  TDateTime GetTimestamp(int32_t ColumnIndex, bool& IsNull);
  // A new stream with a copy of the blob (owned by the caller), or null.
  std::unique_ptr<TStream> GetAsciiStream(int32_t ColumnIndex, bool& IsNull);
  std::unique_ptr<TStream> GetBinaryStream(int32_t ColumnIndex, bool& IsNull);
  // The held blob; without one a new empty blob is stored and returned (the
  // column is then no longer null) and IsNull reports true.
  Ref<IDbBlob> GetBlob(int32_t ColumnIndex, bool& IsNull);

  void SetNull(int32_t ColumnIndex);
  // True when the column was made null by one of the null-making setters
  // (not merely never set).
  bool IsAssignedNull(int32_t ColumnIndex);
  void SetNotNull(int32_t ColumnIndex);
  void SetBoolean(int32_t ColumnIndex, bool Value);
  void SetByte(int32_t ColumnIndex, int8_t Value);
  void SetShort(int32_t ColumnIndex, int16_t Value);
  void SetInt(int32_t ColumnIndex, int32_t Value);
  void SetLong(int32_t ColumnIndex, int64_t Value);
  void SetFloat(int32_t ColumnIndex, float Value);
  void SetDouble(int32_t ColumnIndex, double Value);
  void SetBigDecimal(int32_t ColumnIndex, long double Value);
  // Null makes a String column null and stores "" into other types.
  void SetPChar(int32_t ColumnIndex, const char* Value);
  void SetString(int32_t ColumnIndex, const std::string& Value);
  void SetUnicodeString(int32_t ColumnIndex, const std::u16string& Value);
  // An empty array makes the column null.
  void SetBytes(int32_t ColumnIndex, const TByteDynArray& Value);
  void SetDate(int32_t ColumnIndex, TDateTime Value);
  void SetTime(int32_t ColumnIndex, TDateTime Value);
  void SetTimestamp(int32_t ColumnIndex, TDateTime Value);
  // The stream is read whole into the column's blob.
  void SetAsciiStream(int32_t ColumnIndex, TStream* Value);
  void SetUnicodeStream(int32_t ColumnIndex, TStream* Value);
  void SetBinaryStream(int32_t ColumnIndex, TStream* Value);
  // A null blob makes the column null.
  void SetBlob(int32_t ColumnIndex, const Ref<IDbBlob>& Value);

  // The getter of type T (see sql_type_dispatch.h): a text as a view into
  // the buffer or into TextBuffer; a stream column's blob without making
  // one (none for a null column).
  template <TDbSQLType T>
  TDbSqlValue<T> Get(int32_t ColumnIndex, bool& IsNull);
  // The setter of type T.
  template <TDbSQLType T>
  void Set(int32_t ColumnIndex, const TDbSqlValue<T>& Value);
  // Stores a value of the column's own type T into RowBuffer without
  // checks, exactly as the setter of T would (the fill paths: a cache row
  // from a result). A text is cut at a zero byte and at the column's width;
  // a stream column takes a reference to the blob (none: stays null).
  template <TDbSQLType T>
  void Put(int32_t ColumnIndex, const TDbSqlValue<T>& Value);

  // The value size of one column description.
  static int32_t GetColumnSize(const TDbColumnInfo& ColumnInfo);

 private:
  // The checks run on every value access: the common case is decided
  // inline, the failing one raises the exact error out of line.
  void CheckColumnIndex(int32_t ColumnIndex) {
    if (!rowBuffer_ ||
        static_cast<uint32_t>(ColumnIndex - 1) >= static_cast<uint32_t>(columnCount_))
      RaiseColumnCheck(ColumnIndex, stUnknown);
  }
  void CheckColumnConversion(int32_t ColumnIndex, TDbSQLType ResultType) {
    const size_t index = static_cast<size_t>(ColumnIndex - 1);
    if (!rowBuffer_ || index >= convertible_.size() ||
        ((convertible_[index] >> ResultType) & 1) == 0)
      RaiseColumnCheck(ColumnIndex, ResultType);
  }
  [[noreturn]] void RaiseColumnCheck(int32_t ColumnIndex, TDbSQLType ResultType);
  void CheckBlobColumn(int32_t ColumnIndex);
  // The stored reference (counted), or null when the null flag is set.
  Ref<IDbBlob> GetBlobObject(TDbRowBuffer* Buffer, int32_t ColumnIndex) const;
  void SetBlobObject(TDbRowBuffer* Buffer, int32_t ColumnIndex, const Ref<IDbBlob>& Blob) const;
  // Releases the held references and marks every column null.
  void ReleaseBlobs(TDbRowBuffer* Buffer) const;
  void CopyBlobs(TDbRowBuffer* Source, TDbRowBuffer* Dest, bool Clone) const;

  uint8_t* Slot(TDbRowBuffer* Buffer, int32_t ColumnIndex) const {
    return Buffer->Columns() + columnOffsets_[static_cast<size_t>(ColumnIndex - 1)];
  }
  TDbSQLType TypeOf(int32_t ColumnIndex) const {
    return columnTypes_[static_cast<size_t>(ColumnIndex - 1)];
  }
  int32_t LengthOf(int32_t ColumnIndex) const {
    return columnLengths_[static_cast<size_t>(ColumnIndex - 1)];
  }
  // Value readers without checks; the null flag is the caller's business.
  int64_t ReadInteger(int32_t ColumnIndex);
  long double ReadFloat(int32_t ColumnIndex);
  TDateTime ReadDateTime(int32_t ColumnIndex);
  std::string ReadString(int32_t ColumnIndex);
  // Writers into the column's own type (null flag cleared), converting.
  void StoreInteger(int32_t ColumnIndex, int64_t Value);
  void StoreFloat(int32_t ColumnIndex, long double Value);

  int32_t rowSize_ = 0;
  int32_t columnsSize_ = 0;
  int32_t columnCount_ = 0;
  std::vector<TDbSQLType> columnTypes_;
  // Per column: the result types its value can be read as (bit per type).
  std::vector<uint32_t> convertible_;
  std::vector<int32_t> columnLengths_;
  std::vector<int32_t> columnOffsets_;
  TDbRowBuffer* rowBuffer_ = nullptr;
  bool hasBlobs_ = false;
  std::string textBuffer_;
  TDbRowStore* store_ = nullptr;
};

// --- Typed access by column type -------------------------------------------------

template <TDbSQLType T>
TDbSqlValue<T> TDbRowAccessor::Get(int32_t ColumnIndex, bool& IsNull) {
  if constexpr (T == stBoolean)
    return GetBoolean(ColumnIndex, IsNull);
  else if constexpr (T == stByte)
    return GetByte(ColumnIndex, IsNull);
  else if constexpr (T == stShort)
    return GetShort(ColumnIndex, IsNull);
  else if constexpr (T == stInteger)
    return GetInt(ColumnIndex, IsNull);
  else if constexpr (T == stLong)
    return GetLong(ColumnIndex, IsNull);
  else if constexpr (T == stFloat)
    return GetFloat(ColumnIndex, IsNull);
  else if constexpr (T == stDouble)
    return GetDouble(ColumnIndex, IsNull);
  else if constexpr (T == stBigDecimal)
    return GetBigDecimal(ColumnIndex, IsNull);
  else if constexpr (T == stString) {
    const char* text = GetPChar(ColumnIndex, IsNull);
    return text ? std::string_view(text) : std::string_view();
  } else if constexpr (T == stUnicodeString)
    return GetUnicodeString(ColumnIndex, IsNull);
  else if constexpr (T == stBytes)
    return GetBytes(ColumnIndex, IsNull);
  else if constexpr (T == stDate)
    return GetDate(ColumnIndex, IsNull);
  else if constexpr (T == stTime)
    return GetTime(ColumnIndex, IsNull);
  else if constexpr (T == stTimestamp)
    return GetTimestamp(ColumnIndex, IsNull);
  else if constexpr (IsStreamSqlType(T)) {
    CheckBlobColumn(ColumnIndex);
    Ref<IDbBlob> blob = GetBlobObject(rowBuffer_, ColumnIndex);
    IsNull = !blob;
    return blob;
  } else {
    IsNull = true;
    return TDbNoSqlValue{};
  }
}

template <TDbSQLType T>
void TDbRowAccessor::Set(int32_t ColumnIndex, const TDbSqlValue<T>& Value) {
  if constexpr (T == stBoolean)
    SetBoolean(ColumnIndex, Value);
  else if constexpr (T == stByte)
    SetByte(ColumnIndex, Value);
  else if constexpr (T == stShort)
    SetShort(ColumnIndex, Value);
  else if constexpr (T == stInteger)
    SetInt(ColumnIndex, Value);
  else if constexpr (T == stLong)
    SetLong(ColumnIndex, Value);
  else if constexpr (T == stFloat)
    SetFloat(ColumnIndex, Value);
  else if constexpr (T == stDouble)
    SetDouble(ColumnIndex, Value);
  else if constexpr (T == stBigDecimal)
    SetBigDecimal(ColumnIndex, Value);
  else if constexpr (T == stString)
    SetString(ColumnIndex, std::string(Value));
  else if constexpr (T == stUnicodeString)
    SetUnicodeString(ColumnIndex, Value);
  else if constexpr (T == stBytes)
    SetBytes(ColumnIndex, Value);
  else if constexpr (T == stDate)
    SetDate(ColumnIndex, Value);
  else if constexpr (T == stTime)
    SetTime(ColumnIndex, Value);
  else if constexpr (T == stTimestamp)
    SetTimestamp(ColumnIndex, Value);
  else if constexpr (IsStreamSqlType(T))
    SetBlob(ColumnIndex, Value);
}

template <TDbSQLType T>
void TDbRowAccessor::Put(int32_t ColumnIndex, const TDbSqlValue<T>& Value) {
  if constexpr (T == stBoolean) {
    StoreRaw<int16_t>(ColumnIndex, Value ? -1 : 0);
  } else if constexpr (T == stByte || T == stShort || T == stInteger || T == stLong ||
                       T == stFloat || T == stDouble) {
    StoreRaw(ColumnIndex, Value);
  } else if constexpr (T == stBigDecimal) {
    uint8_t* slot = Slot(rowBuffer_, ColumnIndex);
    slot[0] = 0;
    std::memcpy(slot + 1, &Value, 10);
  } else if constexpr (T == stString) {
    const size_t width = static_cast<size_t>(LengthOf(ColumnIndex) - 1);
    const void* end = std::memchr(Value.data(), 0, Value.size());
    size_t n =
        end ? static_cast<size_t>(static_cast<const char*>(end) - Value.data()) : Value.size();
    if (n > width) n = width;
    uint8_t* slot = Slot(rowBuffer_, ColumnIndex);
    slot[0] = 0;
    std::memcpy(slot + 1, Value.data(), n);
    slot[1 + n] = 0;
  } else if constexpr (T == stUnicodeString) {
    SetUnicodeString(ColumnIndex, Value);
  } else if constexpr (T == stBytes) {
    SetBytes(ColumnIndex, Value);
  } else if constexpr (T == stDate) {
    StoreRaw<double>(ColumnIndex, std::trunc(Value));
  } else if constexpr (T == stTime) {
    StoreRaw<double>(ColumnIndex, Value - std::trunc(Value));
  } else if constexpr (T == stTimestamp) {
    StoreRaw<double>(ColumnIndex, static_cast<double>(Value));
  } else if constexpr (IsStreamSqlType(T)) {
    if (IDbBlob* blob = Value.Get()) {
      blob->AddRef();
      AdoptBlob(ColumnIndex, blob);
    }
  }
}
