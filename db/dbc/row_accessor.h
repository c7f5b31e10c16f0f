#pragma once
// TDbRowAccessor: rows kept as flat, fixed-layout byte buffers, read and
// written column by column with typed operations and conversions.
//
// A buffer is one packed block (no alignment padding):
//   Index (int32) | UpdateType (1 byte) | BookmarkFlag (1 byte) | columns
// Each column slot is a null-flag byte (1: no value) followed by the value
// area; value areas follow the column type and precision P:
//   Boolean 2 (int16, -1 for true)  Byte 1  Short 2  Integer 4  Long 8
//   Float 4  Double 8
//   BigDecimal 10 + T + 1: the nearest 80-bit extended float, then the
//     exact decimal text, zero-terminated (T = max(P, 32) characters)
//   String P+1+4: the text, zero-terminated, then its length (uint32): a
//     text may hold zero bytes (GetColumnDataSize gives P+1, the part a
//     caller writes; SetNotNull makes the text run to its terminator)
//   UnicodeString 2P+2 (zero-terminated)
//   Bytes 4+P (int32 count, then the bytes)
//   Date 8 (double)  Time 8 (double: a signed duration, which may exceed a
//     day)  Timestamp 8+4 (double, then the microseconds of its second
//     (int32), which the double alone loses late in the calendar)
//   the three stream types: one counted IDbBlob pointer; other types 0.
// So every value area begins as the Parts lay it out (a double for the date
// types, the extended float for BigDecimal, the zero-terminated text for
// String) and ends with what keeps the value exact. Values sit at unaligned
// offsets and are always copied with memcpy.
//
// That is the fixed layout, the one of a dataset's record buffers, whose
// fields are written in place (GetColumnData). A String column whose engine
// keeps texts longer than the column's width (TDbColumnInfo::WidthBound
// false) has an open area there: room for at least 7 characters, a text
// that fits kept in it as above, a longer one kept apart from the row (the
// area then begins with a pointer to the text, a std::string the buffer
// owns, and its length is kTextKeptApart); such an area is not written in
// place, and a copy of the buffer gets a copy of the text.
//
// The rows of a cache use the compact layout (TDbRowLayout::Compact), where
// a text takes the room of its value instead of its column's width: a
// String area and the text part of a BigDecimal area are a short text area
// of C+2 bytes (C from 8 to 14, after the column's width): a length byte,
// then the text zero-terminated when it has at most C bytes; else the byte
// 0xFF, then a pointer to the text kept by the row store (its length
// (uint32), the bytes, a zero). A text is so kept whole, whatever the
// column's declared width; the store keeps it until the store goes (a text
// replaced in a row is not reused).
//
// For a stream column the null flag also marks who owns the slot: while it
// is not 0 the slot bytes are no reference and are never released; while it
// is 0 the slot holds one counted reference or none.
//
// A null flag of 1 means "no value yet" (a new or cleared buffer); the
// setters that make a column null on purpose (SetNull, SetPChar(null),
// SetBytes of nothing, SetBlob(null)) write kNullAssigned instead, so that a
// new row can tell a NULL the user chose from a column nobody set (the
// latter may take the column's default when the row is written). A date
// the server holds that is no date is null with the flag kNoDate.
//
// Reading and writing convert between the column's type and the operation's
// type by the rules of sql_value_conversion.h: a value never changes
// silently; one that does not fit the operation's type raises.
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
#include "db/dbc/sql_value_conversion.h"
#include "platform/rtl/classes.h"

class TDbColumnInfo;
class TDbColumnInfoList;
struct TDbMomentParts;
class TStream;

enum TDbRowUpdateType : uint8_t { utUnmodified, utModified, utInserted, utDeleted };

// How a row buffer lays its texts out (see above): fixed-width areas that
// can be written in place, or areas sized to the value (a cache's rows).
enum class TDbRowLayout : uint8_t { Fixed, Compact };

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
  // The null flag of a date the server holds that is no date (its zero date
  // "0000-00-00", a date with a zero month or day): the column reads as
  // null, and the date's parts stay in the value area so that the row is
  // written back and located as the server holds it.
  static constexpr uint8_t kNoDate = 3;

  // Computes the layout from the columns' types, precisions and scales. A
  // layout larger than the signed 32-bit range raises EIntOverflow. A
  // compact accessor keeps its long texts in its row store (UseStore), or
  // without one in a store of its own that lives as long as the accessor.
  explicit TDbRowAccessor(const TDbColumnInfoList& ColumnsInfo,
                          TDbRowLayout Layout = TDbRowLayout::Fixed);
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
  // Whether a buffer of this accessor's layout is one of `Other`'s: the
  // same columns at the same places, with their texts and blobs kept alike
  // (so that either accessor may fill, clear and dispose of it).
  bool SameLayout(const TDbRowAccessor& Other) const {
    return rowSize_ == Other.rowSize_ && columnTypes_ == Other.columnTypes_ &&
           columnLengths_ == Other.columnLengths_ && columnOffsets_ == Other.columnOffsets_ &&
           openTextColumns_ == Other.openTextColumns_ && streamColumns_ == Other.streamColumns_;
  }
  // A number no other accessor of this process has: a reader that checked
  // this accessor's layout once can tell it again by it.
  uint64_t LayoutId() const { return layoutId_; }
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
  // ClearBuffer before the buffer is filled again (a dataset's record
  // reloaded row after row): a text column's blob is kept aside for the
  // column's next PutText, which refills it when nobody else holds it,
  // instead of freeing it and making another.
  void ClearBufferForRefill(TDbRowBuffer* Buffer);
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
  // True when the column (1-based) holds the same in both buffers: both
  // null, or the very same value (texts byte for byte, blobs by content).
  // Unlike CompareBuffers, no two different values are the same.
  bool SameValue(TDbRowBuffer* Buffer1, TDbRowBuffer* Buffer2, int32_t ColumnIndex) const;

  // Fills RowBuffer, freshly initialised (every column null), from the
  // current row of Source: each column is read exactly with the getter of
  // its own type (GetExactSqlValue) and stored as Put stores it; a value
  // Source reports null (WasNull) leaves the column null.
  void FetchFrom(IDbResultSet* Source);
  // The same for one column (1-based, unchecked).
  void FetchColumnFrom(IDbResultSet* Source, int32_t ColumnIndex);
  // True when rows of `Other` can be copied into this accessor's buffers
  // by CopyRowFrom: the same column types and value areas, where texts and
  // decimals may differ in width unless both layouts are fixed.
  bool SameLayoutAs(const TDbRowAccessor& Other) const;
  // Fills RowBuffer, freshly initialised (every column null), from the
  // buffer `From` of `Source` (SameLayoutAs), as FetchFrom fills it from a
  // result reading that buffer, without a getter per value: the values as
  // they are (between two fixed layouts the value areas byte for byte),
  // every kind of null as plain null, a boolean as -1 or 0, a text this
  // accessor keeps in its own store, and for a stream column a new
  // reference to the blob (none for an empty one) or, for a text kept by
  // Source's store, the text (PutText).
  void CopyRowFrom(const TDbRowAccessor& Source, const TDbRowBuffer* From);

  TDbRowBuffer* AllocateRowBuffer();
  void DisposeRowBuffer();
  void MoveFrom(TDbRowBuffer* Source);
  void CloneFrom(TDbRowBuffer* Source);
  void ClearRowBuffer();

  // --- Column access on RowBuffer (1-based indexes) -----------------------------
  // The column's value area inside RowBuffer; IsNull receives the null flag.
  // Not for a String or BigDecimal column of the compact layout, whose
  // area is no place to write a text in (raises).
  // Nor for an open String column of the fixed layout.
  void* GetColumnData(int32_t ColumnIndex, bool& IsNull);
  int32_t GetColumnDataSize(int32_t ColumnIndex);
  // Also true for a stream column without a blob or with an empty one.
  bool IsNull(int32_t ColumnIndex);

  // Each getter stores in IsNull whether the value was null; a null reads
  // as its type's empty value.
  // Points into RowBuffer for a String column, else into TextBuffer (valid
  // until the next such call); null for a null value. A C string: it ends
  // at a zero byte of the text (GetString has the whole text).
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
  // The content of a stream column's value as text, without a blob object
  // or stream on the way: 1 with Text set, 0 when IsNull would answer true,
  // -1 when the column holds no stream type (GetBlob decides then).
  int GetBlobText(int32_t ColumnIndex, std::string& Text);

  void SetNull(int32_t ColumnIndex);
  // True when the column was made null by one of the null-making setters
  // (not merely never set).
  bool IsAssignedNull(int32_t ColumnIndex);
  // True when nobody set the column: it holds no value and was not made
  // null (a new or cleared buffer's column).
  bool IsUnset(int32_t ColumnIndex);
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
  // A decimal number text into a BigDecimal column, a time text
  // ("[-]hh:mm:ss[.f]") into a Time column and a date-time text with
  // fractions into a Timestamp column are kept exactly.
  void SetString(int32_t ColumnIndex, const std::string& Value);
  void SetUnicodeString(int32_t ColumnIndex, const std::u16string& Value);
  // An empty array makes the column null.
  void SetBytes(int32_t ColumnIndex, const TByteDynArray& Value);
  // SetDate keeps the whole days of the value, SetTime its time of day.
  void SetDate(int32_t ColumnIndex, TDateTime Value);
  void SetTime(int32_t ColumnIndex, TDateTime Value);
  void SetTimestamp(int32_t ColumnIndex, TDateTime Value);
  // The stream is read whole into the column's blob.
  void SetAsciiStream(int32_t ColumnIndex, TStream* Value);
  void SetUnicodeStream(int32_t ColumnIndex, TStream* Value);
  void SetBinaryStream(int32_t ColumnIndex, TStream* Value);
  // A null blob makes the column null.
  void SetBlob(int32_t ColumnIndex, const Ref<IDbBlob>& Value);

  // The value of type T (see sql_type_dispatch.h): a text as a view into
  // the buffer or into TextBuffer; a column of type T gives its value
  // exactly (a BigDecimal with its text, a time's whole duration, a
  // timestamp to the microsecond); a stream column's blob without making
  // one (none for a null column).
  template <TDbSQLType T>
  TDbSqlValue<T> Get(int32_t ColumnIndex, bool& IsNull);
  // The setter of type T; a value of the column's own type is kept exactly
  // (a time's whole duration among them).
  template <TDbSQLType T>
  void Set(int32_t ColumnIndex, const TDbSqlValue<T>& Value);
  // Stores a value of the column's own type T into RowBuffer without
  // checks (the fill paths: a cache row from a result), exactly: a text
  // whole (the fixed layout cuts it at the column's width, all the room it
  // has); an empty byte value as empty, not null; a stream column takes a
  // reference to the blob (none, or one without a value: stays null).
  template <TDbSQLType T>
  void Put(int32_t ColumnIndex, const TDbSqlValue<T>& Value);

  // Stores a text into a text stream column (AsciiStream) of RowBuffer
  // without checks (a fill path, as Put): kept by the accessor's row store
  // as text with its length, not as a blob object (a blob is made only when
  // one is asked for); without a store, or for a very long text, a blob.
  void PutText(int32_t ColumnIndex, std::string_view Text);

  // Stores into a Timestamp column of RowBuffer what Put<stTimestamp>(Days)
  // stores, for a day count that holds a whole second (the reader of a
  // date-time text without a fraction knows it; unchecked, as Put): the
  // microsecond of the second is then 0 and is not worked out again.
  void PutWholeSecondTimestamp(int32_t ColumnIndex, long double Days);

  // Marks a Date or Timestamp column of RowBuffer as holding the no-date
  // `Parts` (unchecked, as Put); a column of another type is left null.
  void PutNoDate(int32_t ColumnIndex, const TDbMomentParts& Parts);
  // The server's text of the no-date the column of RowBuffer holds
  // ("yyyy-mm-dd", or "yyyy-mm-dd hh:mm:ss[.ffffff]" in a Timestamp
  // column); false when it holds none.
  bool NoDateText(int32_t ColumnIndex, std::string& Text);

  // The value size of one column description in the given layout.
  static int32_t GetColumnSize(const TDbColumnInfo& ColumnInfo,
                               TDbRowLayout Layout = TDbRowLayout::Fixed);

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
  // The stored reference (counted), or null when the null flag is set; for
  // a text kept by the store, a new blob with a copy of it.
  Ref<IDbBlob> GetBlobObject(TDbRowBuffer* Buffer, int32_t ColumnIndex) const;
  // True when RowBuffer's column is a text stream column holding a text
  // kept by the store (not null):
  // `Text` is set to it.
  bool StoreTextOf(int32_t ColumnIndex, std::string_view& Text) const;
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
  TDbConversionContext ContextOf(int32_t ColumnIndex) const {
    return {ColumnIndex, columnScales_[static_cast<size_t>(ColumnIndex - 1)]};
  }
  // The column's value area, its null flag cleared.
  uint8_t* TakeValueArea(int32_t ColumnIndex) {
    uint8_t* slot = Slot(rowBuffer_, ColumnIndex);
    slot[0] = 0;
    return slot + 1;
  }
  template <typename V>
  void StoreRaw(int32_t ColumnIndex, V Value) {
    std::memcpy(TakeValueArea(ColumnIndex), &Value, sizeof Value);
  }
  // The value of the column's own type T in a buffer's slot (no checks; the
  // null flag is the caller's business).
  template <TDbSQLType T>
  TDbSqlValue<T> Load(TDbRowBuffer* Buffer, int32_t ColumnIndex) const;
  // The getter of To on RowBuffer's column after the checks (not null).
  template <TDbSQLType To>
  TDbGetterValue<To> Read(int32_t ColumnIndex) const;
  // A value of type From stored into the column, converted into the
  // column's type (the setters after their check).
  template <TDbSQLType From>
  void Assign(int32_t ColumnIndex, const TDbSqlValue<From>& Value);
  // Writers of the column's own type into RowBuffer (null flag cleared).
  // A text is kept whole where the layout can (compact: the server decides
  // what a text longer than its column becomes; an open area of the fixed
  // layout); the fixed layout cuts it at the room of its other areas.
  void StoreText(int32_t ColumnIndex, std::string_view Value);
  // StoreText into an open area that keeps a text apart or is to keep one.
  void StoreOpenText(int32_t ColumnIndex, std::string_view Value);
  void StoreBytes(int32_t ColumnIndex, const uint8_t* Data, size_t Count);
  void StoreDecimal(int32_t ColumnIndex, const TDbDecimal& Value);
  // A decimal whose text is a decimal number (checked, or read from another
  // row): the float and the text as they are, refused only where the text
  // does not fit the area.
  void StoreCheckedDecimal(int32_t ColumnIndex, const TDbDecimal& Value);
  void StoreTimestamp(int32_t ColumnIndex, long double Value);
  // The compact text area `area` of the column takes `Text` (inline or
  // kept by the store).
  void StoreCompactText(uint8_t* Area, int32_t AreaSize, std::string_view Text);
  // Where a compact accessor keeps its long texts.
  TDbRowStore& TextStore();
  // Raises for a column whose area cannot be written in place.
  void CheckInPlaceArea(int32_t ColumnIndex) const;
  bool IsOpenText(int32_t ColumnIndex) const {
    return openTexts_[static_cast<size_t>(ColumnIndex - 1)] != 0;
  }
  // Frees the text an open area of `Slot` keeps apart, if any (the slot
  // holding a value); the area then holds no text.
  void DropTextKeptApart(uint8_t* Slot, int32_t ColumnIndex) const;
  // Settles how CopyRowFrom copies rows of Source's layout.
  void PlanCopyFrom(const TDbRowAccessor& Source);

  int32_t rowSize_ = 0;
  int32_t columnsSize_ = 0;
  int32_t columnCount_ = 0;
  std::vector<TDbSQLType> columnTypes_;
  // Per column: the result types its value can be read as (bit per type).
  std::vector<uint32_t> convertible_;
  std::vector<int32_t> columnLengths_;
  std::vector<int32_t> columnOffsets_;
  std::vector<int32_t> columnScales_;
  bool compact_ = false;
  // Per column: 1 for an open String area of the fixed layout; and those
  // columns (1-based).
  std::vector<uint8_t> openTexts_;
  std::vector<int32_t> openTextColumns_;
  // The texts of a compact accessor without a row store.
  std::unique_ptr<TDbRowStore> ownTextStore_;
  // How rows of the accessor with the layout number copyPlanSource_ are
  // copied in: runs of bytes alike in both layouts, the columns among them
  // whose null flags are settled after, the texts stored value by value.
  struct TCopyRun {
    int32_t From;
    int32_t To;
    int32_t Bytes;
  };
  uint64_t copyPlanSource_ = 0;
  std::vector<TCopyRun> copyRuns_;
  std::vector<int32_t> copyFlags_;
  std::vector<int32_t> copyTexts_;
  TDbRowBuffer* rowBuffer_ = nullptr;
  bool hasBlobs_ = false;
  // The stream columns (1-based), whose slots may hold references.
  std::vector<int32_t> streamColumns_;
  uint64_t layoutId_ = 0;
  std::string textBuffer_;
  TDbRowStore* store_ = nullptr;
  // Per column: a text blob kept aside by ClearBufferForRefill (one
  // reference each), taken again by PutText.
  std::vector<IDbBlob*> spareTexts_;
};

// --- Slot formats ---------------------------------------------------------------

namespace row_accessor_detail {

// The extended float at the head of a BigDecimal value area.
constexpr int32_t kExtendedSize = 10;
// The length of a String value written through GetColumnData: none kept,
// the text runs to its terminator.
constexpr uint32_t kTextToTerminator = 0xFFFFFFFF;
// The length of an open String area whose text is kept apart: the area
// begins with a pointer to it (a std::string the buffer owns).
constexpr uint32_t kTextKeptApart = 0xFFFFFFFE;
// The length byte of a compact text area whose text the store keeps.
constexpr uint8_t kKeptText = 0xFF;

// The text of a compact text area.
inline std::string_view LoadCompactText(const uint8_t* area) {
  if (area[0] != kKeptText)
    return std::string_view(reinterpret_cast<const char*>(area + 1), area[0]);
  const uint8_t* kept;
  std::memcpy(&kept, area + 1, sizeof kept);
  uint32_t length;
  std::memcpy(&length, kept, sizeof length);
  return std::string_view(reinterpret_cast<const char*>(kept + sizeof length), length);
}

template <typename V>
V LoadRaw(const uint8_t* data) {
  V value;
  std::memcpy(&value, data, sizeof(V));
  return value;
}

// The exact day count of a Timestamp value area: its double fixes the
// second (its error is far below half a second in every year), the stored
// microseconds the rest.
long double LoadTimestampArea(const uint8_t* data);
void StoreTimestampArea(uint8_t* data, long double days);
// The area's two parts: the nearest double, then the microsecond of the
// second.
inline void PokeTimestampArea(uint8_t* data, double approximate, int32_t microsOfSecond) {
  std::memcpy(data, &approximate, sizeof approximate);
  std::memcpy(data + sizeof approximate, &microsOfSecond, sizeof microsOfSecond);
}

}  // namespace row_accessor_detail

inline void TDbRowAccessor::PutWholeSecondTimestamp(int32_t ColumnIndex, long double Days) {
  row_accessor_detail::PokeTimestampArea(TakeValueArea(ColumnIndex), static_cast<double>(Days), 0);
}

template <TDbSQLType T>
TDbSqlValue<T> TDbRowAccessor::Load(TDbRowBuffer* Buffer, int32_t ColumnIndex) const {
  using namespace row_accessor_detail;
  const uint8_t* data = Slot(Buffer, ColumnIndex) + 1;
  if constexpr (T == stBoolean) {
    return LoadRaw<int16_t>(data) != 0;
  } else if constexpr (T == stByte || T == stShort || T == stInteger || T == stLong ||
                       T == stFloat || T == stDouble || T == stDate || T == stTime) {
    return LoadRaw<TDbSqlValue<T>>(data);
  } else if constexpr (T == stBigDecimal) {
    long double value = 0;
    std::memcpy(&value, data, kExtendedSize);
    if (compact_) return TDbDecimal(value, LoadCompactText(data + kExtendedSize));
    return TDbDecimal(value, std::string_view(reinterpret_cast<const char*>(data + kExtendedSize)));
  } else if constexpr (T == stString) {
    if (compact_) return LoadCompactText(data);
    const int32_t width = LengthOf(ColumnIndex) - 4;
    const uint32_t stored = LoadRaw<uint32_t>(data + width);
    if (stored == kTextKeptApart) return *LoadRaw<const std::string*>(data);
    const char* text = reinterpret_cast<const char*>(data);
    // A length that cannot be one (kTextToTerminator among them): the text
    // was written through GetColumnData and runs to its terminator.
    return std::string_view(text, stored < static_cast<uint32_t>(width)
                                      ? stored
                                      : strnlen(text, static_cast<size_t>(width - 1)));
  } else if constexpr (T == stUnicodeString) {
    const size_t maxChars = static_cast<size_t>(LengthOf(ColumnIndex) / 2);
    size_t n = 0;
    while (n < maxChars && LoadRaw<char16_t>(data + 2 * n) != 0) ++n;
    std::u16string text(n, u'\0');
    std::memcpy(text.data(), data, n * 2);
    return text;
  } else if constexpr (T == stBytes) {
    const int32_t count = LoadRaw<int32_t>(data);
    return TByteDynArray(data + 4, data + 4 + (count < 0 ? 0 : count));
  } else if constexpr (T == stTimestamp) {
    return LoadTimestampArea(data);
  } else if constexpr (IsStreamSqlType(T)) {
    return GetBlobObject(Buffer, ColumnIndex);
  } else {
    return TDbNoSqlValue{};
  }
}

template <TDbSQLType To>
TDbGetterValue<To> TDbRowAccessor::Read(int32_t ColumnIndex) const {
  return VisitSqlType(TypeOf(ColumnIndex), [&](auto tag) -> TDbGetterValue<To> {
    constexpr TDbSQLType From = decltype(tag)::Type;
    return ConvertSqlValue<From, To>(Load<From>(rowBuffer_, ColumnIndex), ContextOf(ColumnIndex));
  });
}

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
  else if constexpr (T == stString) {
    CheckColumnConversion(ColumnIndex, stString);
    IsNull = Slot(rowBuffer_, ColumnIndex)[0] != 0;
    if (IsNull) return std::string_view();
    if (TypeOf(ColumnIndex) == stString) return Load<stString>(rowBuffer_, ColumnIndex);
    if (std::string_view text; StoreTextOf(ColumnIndex, text)) return text;
    textBuffer_ = Read<stString>(ColumnIndex);
    return std::string_view(textBuffer_);
  } else if constexpr (T == stUnicodeString)
    return GetUnicodeString(ColumnIndex, IsNull);
  else if constexpr (T == stBytes)
    return GetBytes(ColumnIndex, IsNull);
  else if constexpr (T == stDate)
    return GetDate(ColumnIndex, IsNull);
  else if constexpr (T == stBigDecimal || T == stTime || T == stTimestamp) {
    // A column of the type itself gives its exact value.
    CheckColumnConversion(ColumnIndex, T);
    IsNull = Slot(rowBuffer_, ColumnIndex)[0] != 0;
    if (IsNull) return TDbSqlValue<T>{};
    if (TypeOf(ColumnIndex) == T) return Load<T>(rowBuffer_, ColumnIndex);
    return Read<T>(ColumnIndex);
  } else if constexpr (IsStreamSqlType(T)) {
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
  else if constexpr (T == stString)
    SetString(ColumnIndex, std::string(Value));
  else if constexpr (T == stUnicodeString)
    SetUnicodeString(ColumnIndex, Value);
  else if constexpr (T == stBytes)
    SetBytes(ColumnIndex, Value);
  else if constexpr (T == stDate)
    SetDate(ColumnIndex, Value);
  else if constexpr (T == stBigDecimal || T == stTime || T == stTimestamp) {
    CheckColumnConversion(ColumnIndex, T);
    Assign<T>(ColumnIndex, Value);
  } else if constexpr (IsStreamSqlType(T))
    SetBlob(ColumnIndex, Value);
}

template <TDbSQLType T>
void TDbRowAccessor::Put(int32_t ColumnIndex, const TDbSqlValue<T>& Value) {
  if constexpr (T == stBoolean) {
    StoreRaw<int16_t>(ColumnIndex, Value ? -1 : 0);
  } else if constexpr (T == stByte || T == stShort || T == stInteger || T == stLong ||
                       T == stFloat || T == stDouble || T == stTime) {
    StoreRaw(ColumnIndex, Value);
  } else if constexpr (T == stBigDecimal) {
    StoreDecimal(ColumnIndex, Value);
  } else if constexpr (T == stString) {
    StoreText(ColumnIndex, Value);
  } else if constexpr (T == stUnicodeString) {
    SetUnicodeString(ColumnIndex, Value);
  } else if constexpr (T == stBytes) {
    StoreBytes(ColumnIndex, Value.data(), Value.size());
  } else if constexpr (T == stDate) {
    StoreRaw<double>(ColumnIndex, std::trunc(Value));
  } else if constexpr (T == stTimestamp) {
    StoreTimestamp(ColumnIndex, Value);
  } else if constexpr (IsStreamSqlType(T)) {
    // A blob without a value leaves the column null.
    if (IDbBlob* blob = Value.Get(); blob && !blob->IsEmpty()) {
      blob->AddRef();
      std::memcpy(TakeValueArea(ColumnIndex), &blob, sizeof blob);
    }
  }
}

template <TDbSQLType From>
void TDbRowAccessor::Assign(int32_t ColumnIndex, const TDbSqlValue<From>& Value) {
  VisitSqlType(TypeOf(ColumnIndex), [&](auto tag) {
    constexpr TDbSQLType To = decltype(tag)::Type;
    if constexpr (To == stUnknown) {
      // Holds nothing: left as it is.
    } else if constexpr (IsStreamSqlType(To)) {
      bool isNull;
      GetBlob(ColumnIndex, isNull)->SetString(ConvertSqlValue<From, stString>(Value, {}));
    } else if constexpr (To == From && To != stString) {
      Put<To>(ColumnIndex, Value);
    } else if constexpr (To == stBigDecimal) {
      // The decimal text of the value at its own precision ("0.1" for the
      // double 0.1, not its every binary digit).
      std::string text;
      if constexpr (From == stBoolean)
        text.assign(1, Value ? '1' : '0');
      else if constexpr (From == stFloat || From == stDouble)
        text = ShortestFloatText(Value);
      else if constexpr (From == stString || From == stUnicodeString)
        text = DecimalTextOf(ConvertSqlValue<From, stBigDecimal>(Value, ContextOf(ColumnIndex)));
      else
        text = ConvertSqlValue<From, stString>(Value, ContextOf(ColumnIndex));
      long double value = 0;
      DecimalTextToFloat(text, value);
      StoreDecimal(ColumnIndex, TDbDecimal(value, text));
    } else if constexpr (To == stTimestamp) {
      StoreTimestamp(ColumnIndex, ConvertSqlValue<From, To>(Value, ContextOf(ColumnIndex)));
    } else if constexpr (To == stString && From == stString) {
      StoreText(ColumnIndex, Value);
    } else if constexpr (To == stString) {
      const std::string text = ConvertSqlValue<From, To>(Value, ContextOf(ColumnIndex));
      StoreText(ColumnIndex, text);
    } else if constexpr (To == stBytes) {
      const TByteDynArray bytes = ConvertSqlValue<From, To>(Value, ContextOf(ColumnIndex));
      StoreBytes(ColumnIndex, bytes.data(), bytes.size());
    } else {
      Put<To>(ColumnIndex, ConvertSqlValue<From, To>(Value, ContextOf(ColumnIndex)));
    }
  });
}
