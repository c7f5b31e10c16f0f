// Row buffers: layout, buffer management, typed access with conversions and
// comparison.

#include "db/dbc/row_accessor.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "db/core/exact_text.h"
#include "db/core/messages.h"
#include "db/core/text_utils.h"
#include "db/dbc/abstract_blob.h"
#include "db/dbc/column_info.h"
#include "db/dbc/dbc_utils.h"
#include "db/dbc/packed_blob.h"
#include "db/dbc/sql_exception.h"
#include "platform/rtl/arithmetic.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/text.h"

static_assert(LDBL_MANT_DIG == 64, "BigDecimal values are stored as 80-bit extended floats");

namespace {

// The common decimal text "[-]digits[.digits]", told at once: such a text
// is a decimal number text (IsDecimalNumberText reads the others).
bool IsPlainDecimalText(std::string_view text) {
  size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
  const size_t start = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  if (i == start) return false;
  if (i == text.size()) return true;
  if (text[i] != '.') return false;
  const size_t fraction = ++i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  return i == text.size() && i > fraction;
}

// Text beyond the width kept for a BigDecimal's exact text.
constexpr int32_t kDecimalTextMinimum = 32;

// The size of a compact text area for texts of `width` characters: the
// length byte, up to 8..14 characters inline and their terminator (room
// for the kept text's pointer after the length byte at the least).
int32_t CompactTextAreaSize(int32_t width) { return std::clamp(width, 8, 14) + 2; }

bool IsStreamType(TDbSQLType type) {
  return type == stAsciiStream || type == stUnicodeStream || type == stBinaryStream;
}

template <typename T>
T Peek(const uint8_t* data) {
  T value;
  std::memcpy(&value, data, sizeof(T));
  return value;
}

template <typename T>
void Poke(uint8_t* data, T value) {
  std::memcpy(data, &value, sizeof(T));
}

IDbBlob* LoadBlob(const uint8_t* data) { return Peek<IDbBlob*>(data); }

// A text column's slot may hold, instead of a blob, a text kept by the row
// store (TDbRowStore::CopyText), marked by the lowest bit of the pointer
// (texts are 4-byte aligned, blob objects more).
constexpr uintptr_t kStoreTextTag = 1;

bool IsStoreText(const IDbBlob* blob) {
  return (reinterpret_cast<uintptr_t>(blob) & kStoreTextTag) != 0;
}

std::string_view StoreTextView(const IDbBlob* blob) {
  const auto* text =
      reinterpret_cast<const uint8_t*>(reinterpret_cast<uintptr_t>(blob) & ~kStoreTextTag);
  uint32_t length;
  std::memcpy(&length, text, sizeof length);
  return std::string_view(reinterpret_cast<const char*>(text + sizeof length), length);
}

// Lets go of what a stream slot holds (a store's text needs nothing).
void ReleaseSlotBlob(IDbBlob* blob) {
  if (blob && !IsStoreText(blob)) blob->Release();
}

// The value of a stream slot's content as text (none: empty).
std::string SlotString(IDbBlob* blob) {
  if (IsStoreText(blob)) return std::string(StoreTextView(blob));
  return blob ? blob->GetString() : std::string();
}

int32_t CheckedAdd(int32_t a, int32_t b) {
  int32_t result;
  if (__builtin_add_overflow(a, b, &result)) RaiseIntOverflow();
  return result;
}

int32_t CheckedMul(int32_t a, int32_t b) {
  int32_t result;
  if (__builtin_mul_overflow(a, b, &result)) RaiseIntOverflow();
  return result;
}

template <typename T>
int32_t Sign(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// A blob counts as empty when there is none or it holds no value.
bool BlobIsEmpty(IDbBlob* blob) {
  return blob == nullptr || (!IsStoreText(blob) && blob->IsEmpty());
}

constexpr long double kMicrosPerDay = 86400000000.0L;
constexpr int64_t kMicrosPerDayInt = 86400000000LL;

// The place of a day count on the calendar's time line in microseconds:
// the day's number times a day plus the time of day (for days before
// 1899-12-30 the time runs away from zero in the day count, forward on the
// time line).
int64_t TimeLineMicros(long double days) {
  const long double date = std::trunc(days);
  return static_cast<int64_t>(date) * kMicrosPerDayInt +
         DayFractionMicros(days);
}

long double DaysOfTimeLine(int64_t micros) {
  int64_t date = micros / kMicrosPerDayInt;
  int64_t time = micros % kMicrosPerDayInt;
  if (time < 0) {
    time += kMicrosPerDayInt;
    --date;
  }
  const long double fraction = static_cast<long double>(time) / kMicrosPerDay;
  return date >= 0 ? static_cast<long double>(date) + fraction
                   : static_cast<long double>(date) - fraction;
}

}  // namespace

namespace row_accessor_detail {

long double LoadTimestampArea(const uint8_t* data) {
  const double approximate = Peek<double>(data);
  const int32_t micros = Peek<int32_t>(data + 8);
  // The double is within a fraction of a millisecond of the value: it fixes
  // the whole seconds, the stored count the microseconds.
  const int64_t near = TimeLineMicros(approximate);
  const int64_t seconds =
      static_cast<int64_t>(std::llround(static_cast<long double>(near - micros) / 1000000.0L));
  return DaysOfTimeLine(seconds * 1000000 + micros);
}

void StoreTimestampArea(uint8_t* data, long double days) {
  const int64_t micros = TimeLineMicros(days);
  int64_t ofSecond = micros % 1000000;
  if (ofSecond < 0) ofSecond += 1000000;
  PokeTimestampArea(data, static_cast<double>(days), static_cast<int32_t>(ofSecond));
}

}  // namespace row_accessor_detail

// --- Layout ------------------------------------------------------------------

int32_t TDbRowAccessor::GetColumnSize(const TDbColumnInfo& ColumnInfo, TDbRowLayout Layout) {
  // A negative precision is taken as 0 so that no slot can have a negative
  // size.
  const int32_t precision = ColumnInfo.Precision < 0 ? 0 : ColumnInfo.Precision;
  if (Layout == TDbRowLayout::Compact) {
    // A decimal's text has its digits, a sign, a point and a leading zero.
    if (ColumnInfo.ColumnType == stBigDecimal)
      return row_accessor_detail::kExtendedSize + CompactTextAreaSize(std::min(precision, 14) + 3);
    if (ColumnInfo.ColumnType == stString) return CompactTextAreaSize(precision);
  }
  switch (ColumnInfo.ColumnType) {
    case stBoolean:
      return 2;
    case stByte:
      return 1;
    case stShort:
      return 2;
    case stInteger:
      return 4;
    case stLong:
      return 8;
    case stFloat:
      return 4;
    case stDouble:
      return 8;
    case stBigDecimal:
      return CheckedAdd(row_accessor_detail::kExtendedSize,
                        CheckedAdd(std::max(precision, kDecimalTextMinimum), 1));
    case stString:
      // An open area has room for the pointer to a text kept apart.
      return CheckedAdd(ColumnInfo.WidthBound ? precision : std::max(precision, 7), 1 + 4);
    case stUnicodeString:
      return CheckedAdd(CheckedMul(precision, 2), 2);
    case stBytes:
      return CheckedAdd(precision, 4);
    case stDate:
    case stTime:
      return 8;
    case stTimestamp:
      return 8 + 4;
    case stAsciiStream:
    case stUnicodeStream:
    case stBinaryStream:
      return static_cast<int32_t>(sizeof(IDbBlob*));
    default:
      return 0;
  }
}

TDbRowAccessor::TDbRowAccessor(const TDbColumnInfoList& ColumnsInfo, TDbRowLayout Layout)
    : compact_(Layout == TDbRowLayout::Compact) {
  columnCount_ = ColumnsInfo.Count();
  columnTypes_.reserve(static_cast<size_t>(columnCount_));
  columnLengths_.reserve(static_cast<size_t>(columnCount_));
  columnOffsets_.reserve(static_cast<size_t>(columnCount_));
  columnScales_.reserve(static_cast<size_t>(columnCount_));
  int32_t total = 0;
  for (int i = 0; i < columnCount_; ++i) {
    const TDbColumnInfo& info = *ColumnsInfo.Column(i);
    const int32_t size = GetColumnSize(info, Layout);
    columnTypes_.push_back(info.ColumnType);
    convertible_.push_back(ConvertibleSqlTypes(info.ColumnType));
    columnLengths_.push_back(size);
    columnOffsets_.push_back(total);
    columnScales_.push_back(info.Scale);
    const bool open = !compact_ && info.ColumnType == stString && !info.WidthBound;
    openTexts_.push_back(open ? 1 : 0);
    if (open) openTextColumns_.push_back(i + 1);
    total = CheckedAdd(total, CheckedAdd(size, 1));
    if (IsStreamType(info.ColumnType)) {
      hasBlobs_ = true;
      streamColumns_.push_back(i + 1);
    }
  }
  columnsSize_ = total;
  // Every accessor's layout gets a number of its own (never 0).
  static std::atomic<uint64_t> layouts{0};
  layoutId_ = ++layouts;
  rowSize_ = CheckedAdd(total, static_cast<int32_t>(sizeof(TDbRowBuffer)));
}

// --- Buffers --------------------------------------------------------------------

TDbRowAccessor::~TDbRowAccessor() {
  for (IDbBlob* blob : spareTexts_)
    if (blob) blob->Release();
}

TDbRowBuffer* TDbRowAccessor::AllocateBuffer() const {
  TDbRowBuffer* buffer;
  if (store_) {
    buffer = store_->Allocate();
  } else {
    void* block = std::malloc(static_cast<size_t>(rowSize_));
    if (!block) throw std::bad_alloc();
    buffer = static_cast<TDbRowBuffer*>(block);
  }
  InitBuffer(buffer);
  return buffer;
}

void TDbRowAccessor::InitBuffer(TDbRowBuffer* Buffer) const {
  Buffer->Index = 0;
  Buffer->UpdateType = utUnmodified;
  Buffer->BookmarkFlag = 0;
  std::memset(Buffer->Columns(), 1, static_cast<size_t>(columnsSize_));
}

void TDbRowAccessor::DropTextKeptApart(uint8_t* Slot, int32_t ColumnIndex) const {
  uint8_t* data = Slot + 1;
  const int32_t width = LengthOf(ColumnIndex) - 4;
  if (Slot[0] != 0 || Peek<uint32_t>(data + width) != row_accessor_detail::kTextKeptApart) return;
  delete Peek<std::string*>(data);
  data[0] = 0;
  Poke<uint32_t>(data + width, 0);
}

void TDbRowAccessor::ReleaseBlobs(TDbRowBuffer* Buffer) const {
  // (Every column becomes null below: a text kept apart only goes.)
  for (const int32_t i : openTextColumns_) {
    const uint8_t* slot = Slot(Buffer, i);
    if (slot[0] == 0 &&
        Peek<uint32_t>(slot + 1 + LengthOf(i) - 4) == row_accessor_detail::kTextKeptApart)
      delete Peek<std::string*>(slot + 1);
  }
  if (hasBlobs_) {
    for (const int32_t i : streamColumns_) {
      uint8_t* slot = Slot(Buffer, i);
      if (slot[0] == 0) {
        ReleaseSlotBlob(LoadBlob(slot + 1));
        Poke<IDbBlob*>(slot + 1, nullptr);
      }
      slot[0] = 1;
    }
  }
  std::memset(Buffer->Columns(), 1, static_cast<size_t>(columnsSize_));
}

void TDbRowAccessor::ClearBuffer(TDbRowBuffer* Buffer) const {
  Buffer->Index = -1;
  Buffer->UpdateType = utUnmodified;
  Buffer->BookmarkFlag = 0;
  ReleaseBlobs(Buffer);
}

void TDbRowAccessor::ClearBufferForRefill(TDbRowBuffer* Buffer) {
  if (hasBlobs_ && !store_) {
    spareTexts_.resize(static_cast<size_t>(columnCount_), nullptr);
    for (const int32_t i : streamColumns_) {
      if (TypeOf(i) != stAsciiStream) continue;
      uint8_t* slot = Slot(Buffer, i);
      IDbBlob*& spare = spareTexts_[static_cast<size_t>(i - 1)];
      if (slot[0] != 0 || spare) continue;
      IDbBlob* blob = LoadBlob(slot + 1);
      if (!blob || IsStoreText(blob)) continue;
      // The buffer's reference moves aside (Refill tells later whether the
      // blob can take another text: only when nobody else holds it).
      spare = blob;
      Poke<IDbBlob*>(slot + 1, nullptr);
      slot[0] = 1;
    }
  }
  ClearBuffer(Buffer);
}

void TDbRowAccessor::DisposeBuffer(TDbRowBuffer* Buffer) const {
  if (!Buffer) return;
  if (store_ && !store_->Owns(Buffer))
    throw EInvalidOperation("The row buffer belongs to another row store");
  ClearBuffer(Buffer);
  if (store_)
    store_->Dispose(Buffer);
  else
    std::free(Buffer);
}

void TDbRowAccessor::CopyBlobs(TDbRowBuffer* Source, TDbRowBuffer* Dest, bool Clone) const {
  // A text kept apart: Dest gets a copy of its own.
  for (const int32_t i : openTextColumns_) {
    uint8_t* data = Slot(Dest, i) + 1;
    if (Slot(Dest, i)[0] == 0 &&
        Peek<uint32_t>(data + LengthOf(i) - 4) == row_accessor_detail::kTextKeptApart)
      Poke<std::string*>(data, new std::string(*Peek<const std::string*>(data)));
  }
  if (!hasBlobs_) return;
  for (int32_t i = 1; i <= columnCount_; ++i) {
    if (!IsStreamType(TypeOf(i))) continue;
    uint8_t* slot = Slot(Dest, i);
    if (slot[0] != 0) continue;
    // The copied bytes are Source's reference, not one of Dest's own.
    slot[0] = 1;
    Ref<IDbBlob> blob = GetBlobObject(Source, i);
    if (Clone && blob) blob = blob->Clone();
    SetBlobObject(Dest, i, blob);
  }
}

void TDbRowAccessor::CopyBuffer(TDbRowBuffer* Source, TDbRowBuffer* Dest) const {
  if (Source == Dest) return;
  ClearBuffer(Dest);
  std::memcpy(Dest, Source, static_cast<size_t>(rowSize_));
  if (hasBlobs_ || !openTextColumns_.empty()) CopyBlobs(Source, Dest, false);
}

void TDbRowAccessor::CloneBuffer(TDbRowBuffer* Source, TDbRowBuffer* Dest) const {
  if (Source == Dest) return;
  ClearBuffer(Dest);
  std::memcpy(Dest, Source, static_cast<size_t>(rowSize_));
  if (hasBlobs_ || !openTextColumns_.empty()) CopyBlobs(Source, Dest, true);
}

void TDbRowAccessor::MoveBuffer(TDbRowBuffer* Source, TDbRowBuffer* Dest) const {
  if (Source == Dest) return;
  CopyBuffer(Source, Dest);
  ClearBuffer(Source);
}

int32_t TDbRowAccessor::CompareBuffers(TDbRowBuffer* Buffer1, TDbRowBuffer* Buffer2,
                                       const TDbIntegerDynArray& ColumnIndices,
                                       const TDbBooleanDynArray& ColumnDirs) const {
  for (size_t k = 0; k < ColumnIndices.size(); ++k) {
    const int32_t column = ColumnIndices[k];
    if (column < 1 || column > columnCount_)
      throw EDbSQLException(Format(SColumnIsNotAccessable, column));
    const bool ascending = k < ColumnDirs.size() ? ColumnDirs[k] : true;
    const TDbSQLType type = TypeOf(column);
    const uint8_t* slot1 = Slot(Buffer1, column);
    const uint8_t* slot2 = Slot(Buffer2, column);
    const bool null1 = slot1[0] != 0;
    const bool null2 = slot2[0] != 0;
    if (null1 && null2) continue;
    int32_t result = 0;
    if (null1 != null2 && !IsStreamType(type)) {
      result = null1 ? -1 : 1;
    } else {
      const uint8_t* data1 = slot1 + 1;
      const uint8_t* data2 = slot2 + 1;
      switch (type) {
        case stBoolean:
          result = Sign<int>(Peek<int16_t>(data1) != 0, Peek<int16_t>(data2) != 0);
          break;
        case stByte:
          result = Sign(Peek<int8_t>(data1), Peek<int8_t>(data2));
          break;
        case stShort:
          result = Sign(Peek<int16_t>(data1), Peek<int16_t>(data2));
          break;
        case stInteger:
          result = Sign(Peek<int32_t>(data1), Peek<int32_t>(data2));
          break;
        case stLong:
          result = Sign(Peek<int64_t>(data1), Peek<int64_t>(data2));
          break;
        case stFloat:
          result = Sign(Peek<float>(data1), Peek<float>(data2));
          break;
        case stDouble:
        case stDate:
        case stTime:
          result = Sign(Peek<double>(data1), Peek<double>(data2));
          break;
        case stTimestamp:
          result = Sign(row_accessor_detail::LoadTimestampArea(data1),
                        row_accessor_detail::LoadTimestampArea(data2));
          break;
        case stBigDecimal:
          // The exact texts decide (the floats may tie).
          result = CompareDecimalNumberTexts(Load<stBigDecimal>(Buffer1, column).ExactText(),
                                             Load<stBigDecimal>(Buffer2, column).ExactText());
          break;
        case stString:
          result = AnsiCompareStr(Load<stString>(Buffer1, column), Load<stString>(Buffer2, column));
          break;
        case stUnicodeString:
          result = WideCompareStr(Load<stUnicodeString>(Buffer1, column),
                                  Load<stUnicodeString>(Buffer2, column));
          break;
        case stBytes:
          result = CompareStr(BytesToString(Load<stBytes>(Buffer1, column)),
                              BytesToString(Load<stBytes>(Buffer2, column)));
          break;
        case stAsciiStream:
        case stUnicodeStream:
        case stBinaryStream: {
          IDbBlob* blob1 = null1 ? nullptr : LoadBlob(data1);
          IDbBlob* blob2 = null2 ? nullptr : LoadBlob(data2);
          const bool empty1 = BlobIsEmpty(blob1);
          const bool empty2 = BlobIsEmpty(blob2);
          if (empty1 || empty2) {
            result = empty1 == empty2 ? 0 : (empty1 ? -1 : 1);
          } else if (type == stAsciiStream) {
            result = AnsiCompareStr(SlotString(blob1), SlotString(blob2));
          } else if (type == stBinaryStream) {
            result = CompareStr(SlotString(blob1), SlotString(blob2));
          } else {
            result = WideCompareStr(blob1->GetUnicodeString(), blob2->GetUnicodeString());
          }
          break;
        }
        default:
          result = 0;
          break;
      }
    }
    if (result != 0) return ascending ? result : -result;
  }
  return 0;
}

bool TDbRowAccessor::SameValue(TDbRowBuffer* Buffer1, TDbRowBuffer* Buffer2,
                               int32_t ColumnIndex) const {
  if (ColumnIndex < 1 || ColumnIndex > columnCount_)
    throw EDbSQLException(Format(SColumnIsNotAccessable, ColumnIndex));
  const uint8_t* slot1 = Slot(Buffer1, ColumnIndex);
  const uint8_t* slot2 = Slot(Buffer2, ColumnIndex);
  const TDbSQLType type = TypeOf(ColumnIndex);
  if (IsStreamType(type)) {
    IDbBlob* blob1 = slot1[0] != 0 ? nullptr : LoadBlob(slot1 + 1);
    IDbBlob* blob2 = slot2[0] != 0 ? nullptr : LoadBlob(slot2 + 1);
    if (BlobIsEmpty(blob1) || BlobIsEmpty(blob2)) return BlobIsEmpty(blob1) == BlobIsEmpty(blob2);
    return blob1 == blob2 || SlotString(blob1) == SlotString(blob2);
  }
  // A no-date is the same only as the same no-date.
  if (slot1[0] == kNoDate || slot2[0] == kNoDate)
    return slot1[0] == slot2[0] &&
           std::memcmp(slot1 + 1, slot2 + 1, static_cast<size_t>(LengthOf(ColumnIndex))) == 0;
  if ((slot1[0] != 0) != (slot2[0] != 0)) return false;
  if (slot1[0] != 0) return true;
  switch (type) {
    case stString:
      return Load<stString>(Buffer1, ColumnIndex) == Load<stString>(Buffer2, ColumnIndex);
    case stBigDecimal:
      return Load<stBigDecimal>(Buffer1, ColumnIndex).Text ==
             Load<stBigDecimal>(Buffer2, ColumnIndex).Text;
    case stBytes:
      return Load<stBytes>(Buffer1, ColumnIndex) == Load<stBytes>(Buffer2, ColumnIndex);
    case stUnicodeString:
      return Load<stUnicodeString>(Buffer1, ColumnIndex) ==
             Load<stUnicodeString>(Buffer2, ColumnIndex);
    default:
      // Fixed-size values: the same bytes are the same value.
      return std::memcmp(slot1 + 1, slot2 + 1, static_cast<size_t>(LengthOf(ColumnIndex))) == 0;
  }
}

void TDbRowAccessor::FetchFrom(IDbResultSet* Source) {
  if (!rowBuffer_) throw EDbSQLException(SRowBufferIsNotAssigned);
  for (int32_t i = 1; i <= columnCount_; ++i) FetchColumnFrom(Source, i);
}

void TDbRowAccessor::FetchColumnFrom(IDbResultSet* Source, int32_t i) {
  // The value goes straight into its slot; a null value leaves the
  // initialised slot as it is.
  VisitSqlType(TypeOf(i), [&](auto tag) {
    constexpr TDbSQLType T = decltype(tag)::Type;
    if constexpr (T != stUnknown) {
      std::string text;
      const TDbSqlValue<T> value = GetExactSqlValue<T>(*Source, i, text);
      if (!Source->WasNull()) Put<T>(i, value);
    }
  });
}

bool TDbRowAccessor::SameLayoutAs(const TDbRowAccessor& Other) const {
  if (columnTypes_ != Other.columnTypes_) return false;
  // Between two fixed layouts rows are copied byte for byte; otherwise a
  // text or decimal is stored value by value (cut at a narrower text
  // column, as a fetch cuts it), and every other area must be alike.
  if (!compact_ && !Other.compact_) return columnLengths_ == Other.columnLengths_;
  for (size_t i = 0; i < columnTypes_.size(); ++i)
    if (columnTypes_[i] != stString && columnTypes_[i] != stBigDecimal &&
        columnLengths_[i] != Other.columnLengths_[i])
      return false;
  return true;
}

void TDbRowAccessor::PlanCopyFrom(const TDbRowAccessor& Source) {
  copyRuns_.clear();
  copyTexts_.clear();
  copyFlags_.clear();
  for (int32_t i = 1; i <= columnCount_; ++i) {
    const TDbSQLType type = TypeOf(i);
    // A text or decimal of either layout is stored value by value unless
    // both layouts are fixed (then its area is alike, as every other one),
    // and so is a text of an open area of either (which may be kept apart).
    const auto index = static_cast<size_t>(i - 1);
    if ((type == stString || type == stBigDecimal) &&
        (compact_ || Source.compact_ || openTexts_[index] || Source.openTexts_[index])) {
      copyTexts_.push_back(i);
      continue;
    }
    copyFlags_.push_back(i);
    const int32_t from = Source.columnOffsets_[static_cast<size_t>(i - 1)];
    const int32_t to = columnOffsets_[static_cast<size_t>(i - 1)];
    const int32_t bytes = 1 + LengthOf(i);
    if (!copyRuns_.empty() && copyRuns_.back().From + copyRuns_.back().Bytes == from &&
        copyRuns_.back().To + copyRuns_.back().Bytes == to)
      copyRuns_.back().Bytes += bytes;
    else
      copyRuns_.push_back({from, to, bytes});
  }
  copyPlanSource_ = Source.layoutId_;
}

void TDbRowAccessor::CopyRowFrom(const TDbRowAccessor& Source, const TDbRowBuffer* From) {
  if (!rowBuffer_) throw EDbSQLException(SRowBufferIsNotAssigned);
  if (copyPlanSource_ != Source.layoutId_) PlanCopyFrom(Source);
  // The areas alike in both layouts move as runs of bytes: the initialised
  // buffer holds no references, its bytes may be overwritten.
  uint8_t* to = rowBuffer_->Columns();
  const uint8_t* from = From->Columns();
  for (const TCopyRun& run : copyRuns_)
    std::memcpy(to + run.To, from + run.From, static_cast<size_t>(run.Bytes));
  for (const int32_t i : copyFlags_) {
    uint8_t* slot = Slot(rowBuffer_, i);
    if (slot[0] != 0) {
      // A no-date keeps its parts: the copy is written back as it.
      if (slot[0] != kNoDate) slot[0] = 1;
      continue;
    }
    const TDbSQLType type = TypeOf(i);
    if (type == stBoolean)
      Poke<int16_t>(slot + 1, Peek<int16_t>(slot + 1) != 0 ? -1 : 0);
    else if (IsStreamType(type))
      // The copied bytes are Source's, not a reference of this buffer: the
      // slot is null until its own value is stored below.
      slot[0] = 1;
  }
  // Texts laid out otherwise, or kept by Source's store: value by value.
  auto* source = const_cast<TDbRowBuffer*>(From);
  for (const int32_t i : copyTexts_) {
    if (Source.Slot(source, i)[0] != 0) continue;
    if (TypeOf(i) == stString)
      StoreText(i, Source.Load<stString>(source, i));
    else
      StoreCheckedDecimal(i, Source.Load<stBigDecimal>(source, i));
  }
  for (const int32_t i : streamColumns_) {
    const uint8_t* from = Source.Slot(const_cast<TDbRowBuffer*>(From), i);
    if (from[0] != 0) continue;
    IDbBlob* blob = LoadBlob(from + 1);
    if (IsStoreText(blob))
      PutText(i, StoreTextView(blob));
    else if (blob && !blob->IsEmpty())
      Put<stBinaryStream>(i, Ref<IDbBlob>(blob));
  }
}

TDbRowBuffer* TDbRowAccessor::AllocateRowBuffer() {
  rowBuffer_ = AllocateBuffer();
  return rowBuffer_;
}

void TDbRowAccessor::DisposeRowBuffer() {
  DisposeBuffer(rowBuffer_);
  rowBuffer_ = nullptr;
}

void TDbRowAccessor::MoveFrom(TDbRowBuffer* Source) { MoveBuffer(Source, rowBuffer_); }
void TDbRowAccessor::CloneFrom(TDbRowBuffer* Source) { CloneBuffer(Source, rowBuffer_); }
void TDbRowAccessor::ClearRowBuffer() { ClearBuffer(rowBuffer_); }

// --- Checks and blob slots ----------------------------------------------------------

void TDbRowAccessor::RaiseColumnCheck(int32_t ColumnIndex, TDbSQLType ResultType) {
  if (!rowBuffer_) throw EDbSQLException(SRowBufferIsNotAssigned);
  if (ColumnIndex < 1 || ColumnIndex > columnCount_)
    throw EDbSQLException(Format(SColumnIsNotAccessable, ColumnIndex));
  // With a buffer and a valid index only the conversion can have failed.
  const TDbSQLType type = TypeOf(ColumnIndex);
  throw EDbSQLException(Format(SConvertionIsNotPossible, ColumnIndex, GetSqlTypeName(type),
                               GetSqlTypeName(ResultType)));
}

void TDbRowAccessor::CheckBlobColumn(int32_t ColumnIndex) {
  CheckColumnIndex(ColumnIndex);
  const TDbSQLType type = TypeOf(ColumnIndex);
  if (!IsStreamType(type))
    throw EDbSQLException(Format(SCanNotAccessBlobRecord, ColumnIndex, GetSqlTypeName(type)));
}

Ref<IDbBlob> TDbRowAccessor::GetBlobObject(TDbRowBuffer* Buffer, int32_t ColumnIndex) const {
  const uint8_t* slot = Slot(Buffer, ColumnIndex);
  if (slot[0] != 0) return nullptr;
  IDbBlob* blob = LoadBlob(slot + 1);
  // A store's text: a blob of its own with a copy of the text.
  if (IsStoreText(blob)) {
    const std::string_view text = StoreTextView(blob);
    return TDbPackedBlob::Create(text.data(), static_cast<int32_t>(text.size()));
  }
  return Ref<IDbBlob>(blob);
}

int TDbRowAccessor::GetBlobText(int32_t ColumnIndex, std::string& Text) {
  if (IsNull(ColumnIndex)) return 0;
  if (!IsStreamType(TypeOf(ColumnIndex))) return -1;
  IDbBlob* blob = LoadBlob(Slot(rowBuffer_, ColumnIndex) + 1);
  if (IsStoreText(blob))
    Text.assign(StoreTextView(blob));
  else
    Text = blob->GetString();
  return 1;
}

bool TDbRowAccessor::StoreTextOf(int32_t ColumnIndex, std::string_view& Text) const {
  if (TypeOf(ColumnIndex) != stAsciiStream) return false;
  const uint8_t* slot = Slot(rowBuffer_, ColumnIndex);
  if (slot[0] != 0) return false;
  IDbBlob* blob = LoadBlob(slot + 1);
  if (!IsStoreText(blob)) return false;
  Text = StoreTextView(blob);
  return true;
}

void TDbRowAccessor::PutText(int32_t ColumnIndex, std::string_view Text) {
  if (store_) {
    if (const uint8_t* text = store_->CopyText(Text.data(), Text.size())) {
      const auto tagged =
          reinterpret_cast<IDbBlob*>(reinterpret_cast<uintptr_t>(text) | kStoreTextTag);
      std::memcpy(TakeValueArea(ColumnIndex), &tagged, sizeof tagged);
      return;
    }
  }
  // A blob kept aside from the buffer's last row takes the text when it
  // has room (no allocation per row).
  if (const auto index = static_cast<size_t>(ColumnIndex - 1); index < spareTexts_.size()) {
    if (IDbBlob*& spare = spareTexts_[index]; spare) {
      if (spare->Refill(Text.data(), RangeChecked<int32_t>(Text.size()))) {
        uint8_t* slot = Slot(rowBuffer_, ColumnIndex);
        if (slot[0] == 0) ReleaseSlotBlob(LoadBlob(slot + 1));
        Poke<IDbBlob*>(slot + 1, spare);
        slot[0] = 0;
        spare = nullptr;
        return;
      }
      // Too small or held elsewhere: it goes, and the roomier blob made
      // below takes its place next time.
      spare->Release();
      spare = nullptr;
    }
  }
  TDbBlobArena* arena = store_ ? &store_->BlobArena() : nullptr;
  const int32_t length = RangeChecked<int32_t>(Text.size());
  // Without a store the blob is made with room to spare, so that the
  // texts of the next rows fit it again (Refill).
  int32_t room = 0;
  if (!store_ && length <= (1 << 20))
    room =
        std::max<int32_t>(64, static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(length))));
  Put<stAsciiStream>(ColumnIndex, TDbPackedBlob::Create(Text.data(), length, arena, room));
}

void TDbRowAccessor::SetBlobObject(TDbRowBuffer* Buffer, int32_t ColumnIndex,
                                   const Ref<IDbBlob>& Blob) const {
  uint8_t* slot = Slot(Buffer, ColumnIndex);
  if (slot[0] == 0) ReleaseSlotBlob(LoadBlob(slot + 1));
  IDbBlob* blob = Blob.Get();
  if (blob) blob->AddRef();
  Poke<IDbBlob*>(slot + 1, blob);
  slot[0] = blob ? 0 : 1;
}

// --- Writers of the column's own type ----------------------------------------------------

TDbRowStore& TDbRowAccessor::TextStore() {
  if (store_) return *store_;
  if (!ownTextStore_) ownTextStore_ = std::make_unique<TDbRowStore>(static_cast<size_t>(rowSize_));
  return *ownTextStore_;
}

void TDbRowAccessor::StoreCompactText(uint8_t* Area, int32_t AreaSize, std::string_view Text) {
  using row_accessor_detail::kKeptText;
  if (Text.size() <= static_cast<size_t>(AreaSize - 2)) {
    Area[0] = static_cast<uint8_t>(Text.size());
    if (!Text.empty()) std::memcpy(Area + 1, Text.data(), Text.size());
    Area[1 + Text.size()] = 0;
    return;
  }
  const uint8_t* kept = TextStore().KeepText(Text.data(), Text.size());
  Area[0] = kKeptText;
  std::memcpy(Area + 1, &kept, sizeof kept);
}

void TDbRowAccessor::CheckInPlaceArea(int32_t ColumnIndex) const {
  if ((compact_ && (TypeOf(ColumnIndex) == stString || TypeOf(ColumnIndex) == stBigDecimal)) ||
      IsOpenText(ColumnIndex))
    throw EDbSQLException(Format(
        "Column %d keeps its text apart from the row: it cannot be written in place", ColumnIndex));
}

void TDbRowAccessor::StoreText(int32_t ColumnIndex, std::string_view Value) {
  if (compact_) {
    // The store keeps what the area cannot hold: a text stays whole,
    // whatever its column's declared width (an engine may hold longer
    // texts; a text the user set goes whole to the server, whose rule
    // decides).
    StoreCompactText(TakeValueArea(ColumnIndex), LengthOf(ColumnIndex), Value);
    return;
  }
  // The text, zero-terminated within the width, then its length.
  const int32_t width = LengthOf(ColumnIndex) - 4;
  if (IsOpenText(ColumnIndex)) {
    const uint8_t* slot = Slot(rowBuffer_, ColumnIndex);
    if (Value.size() >= static_cast<size_t>(width) ||
        (slot[0] == 0 &&
         Peek<uint32_t>(slot + 1 + width) == row_accessor_detail::kTextKeptApart)) {
      StoreOpenText(ColumnIndex, Value);
      return;
    }
  }
  const size_t n = std::min(Value.size(), static_cast<size_t>(width - 1));
  uint8_t* data = TakeValueArea(ColumnIndex);
  std::memcpy(data, Value.data(), n);
  data[n] = 0;
  Poke<uint32_t>(data + width, static_cast<uint32_t>(n));
}

void TDbRowAccessor::StoreOpenText(int32_t ColumnIndex, std::string_view Value) {
  const int32_t width = LengthOf(ColumnIndex) - 4;
  uint8_t* slot = Slot(rowBuffer_, ColumnIndex);
  // Copied before the text kept apart (which Value may show) goes.
  if (Value.size() < static_cast<size_t>(width)) {
    const std::string text(Value);
    DropTextKeptApart(slot, ColumnIndex);
    StoreText(ColumnIndex, text);
    return;
  }
  auto* kept = new std::string(Value);
  DropTextKeptApart(slot, ColumnIndex);
  uint8_t* data = TakeValueArea(ColumnIndex);
  Poke(data, kept);
  Poke<uint32_t>(data + width, row_accessor_detail::kTextKeptApart);
}

void TDbRowAccessor::StoreBytes(int32_t ColumnIndex, const uint8_t* Data, size_t Count) {
  const size_t n = std::min(Count, static_cast<size_t>(LengthOf(ColumnIndex) - 4));
  uint8_t* data = TakeValueArea(ColumnIndex);
  Poke<int32_t>(data, static_cast<int32_t>(n));
  if (n > 0) std::memcpy(data + 4, Data, n);
}

void TDbRowAccessor::StoreDecimal(int32_t ColumnIndex, const TDbDecimal& Value) {
  if (IsPlainDecimalText(Value.Text) || IsDecimalNumberText(Value.Text)) {
    StoreCheckedDecimal(ColumnIndex, Value);
    return;
  }
  // Without a decimal text, the float's own text (which always fits).
  const std::string text = DecimalTextOf(Value.Value);
  StoreCheckedDecimal(ColumnIndex, TDbDecimal(Value.Value, text));
}

void TDbRowAccessor::StoreCheckedDecimal(int32_t ColumnIndex, const TDbDecimal& Value) {
  using row_accessor_detail::kExtendedSize;
  if (compact_) {
    uint8_t* data = TakeValueArea(ColumnIndex);
    std::memcpy(data, &Value.Value, kExtendedSize);
    StoreCompactText(data + kExtendedSize, LengthOf(ColumnIndex) - kExtendedSize, Value.Text);
    return;
  }
  // A number longer than the column's room is refused: its float would
  // round it silently (a compact area keeps every text whole).
  const size_t capacity = static_cast<size_t>(LengthOf(ColumnIndex) - kExtendedSize - 1);
  if (Value.Text.size() > capacity)
    RaiseValueOutOfRange(ContextOf(ColumnIndex), Value.Text, stBigDecimal);
  uint8_t* data = TakeValueArea(ColumnIndex);
  std::memcpy(data, &Value.Value, kExtendedSize);
  std::memcpy(data + kExtendedSize, Value.Text.data(), Value.Text.size());
  data[kExtendedSize + Value.Text.size()] = 0;
}

void TDbRowAccessor::StoreTimestamp(int32_t ColumnIndex, long double Value) {
  row_accessor_detail::StoreTimestampArea(TakeValueArea(ColumnIndex), Value);
}

// --- Getters -------------------------------------------------------------------------

void* TDbRowAccessor::GetColumnData(int32_t ColumnIndex, bool& IsNull) {
  CheckColumnConversion(ColumnIndex, stString);
  CheckInPlaceArea(ColumnIndex);
  uint8_t* slot = Slot(rowBuffer_, ColumnIndex);
  IsNull = slot[0] != 0;
  return slot + 1;
}

int32_t TDbRowAccessor::GetColumnDataSize(int32_t ColumnIndex) {
  CheckColumnConversion(ColumnIndex, stString);
  // A String column's area for a caller is its zero-terminated text; the
  // length kept after it is the accessor's own.
  if (TypeOf(ColumnIndex) == stString) return LengthOf(ColumnIndex) - 4;
  return LengthOf(ColumnIndex);
}

bool TDbRowAccessor::IsNull(int32_t ColumnIndex) {
  CheckColumnConversion(ColumnIndex, stString);
  const uint8_t* slot = Slot(rowBuffer_, ColumnIndex);
  if (slot[0] != 0) return true;
  if (IsStreamType(TypeOf(ColumnIndex))) return BlobIsEmpty(LoadBlob(slot + 1));
  return false;
}

const char* TDbRowAccessor::GetPChar(int32_t ColumnIndex, bool& IsNull) {
  CheckColumnConversion(ColumnIndex, stString);
  uint8_t* slot = Slot(rowBuffer_, ColumnIndex);
  IsNull = slot[0] != 0;
  if (IsNull) return nullptr;
  // A text of either layout is zero-terminated where it lies (a text kept
  // apart too).
  if (TypeOf(ColumnIndex) == stString)
    return compact_ || IsOpenText(ColumnIndex) ? Load<stString>(rowBuffer_, ColumnIndex).data()
                                               : reinterpret_cast<const char*>(slot + 1);
  std::string_view text;
  if (StoreTextOf(ColumnIndex, text))
    textBuffer_.assign(text);
  else
    textBuffer_ = Read<stString>(ColumnIndex);
  return textBuffer_.c_str();
}

// The getters: the conversion check, the null flag, then the column's value
// read as the getter's type.
#define MX_ROW_GETTER(Result, Name, Type, Empty)                          \
  Result TDbRowAccessor::Name(int32_t ColumnIndex, bool& IsNull) {        \
    CheckColumnConversion(ColumnIndex, Type);                             \
    IsNull = Slot(rowBuffer_, ColumnIndex)[0] != 0;                       \
    return IsNull ? Empty : static_cast<Result>(Read<Type>(ColumnIndex)); \
  }

std::string TDbRowAccessor::GetString(int32_t ColumnIndex, bool& IsNull) {
  CheckColumnConversion(ColumnIndex, stString);
  IsNull = Slot(rowBuffer_, ColumnIndex)[0] != 0;
  if (IsNull) return std::string();
  std::string_view text;
  if (StoreTextOf(ColumnIndex, text)) return std::string(text);
  return Read<stString>(ColumnIndex);
}

MX_ROW_GETTER(std::u16string, GetUnicodeString, stUnicodeString, std::u16string())
MX_ROW_GETTER(bool, GetBoolean, stBoolean, false)
MX_ROW_GETTER(int8_t, GetByte, stByte, 0)
MX_ROW_GETTER(int16_t, GetShort, stShort, 0)
MX_ROW_GETTER(int32_t, GetInt, stInteger, 0)
MX_ROW_GETTER(int64_t, GetLong, stLong, 0)
MX_ROW_GETTER(float, GetFloat, stFloat, 0)
MX_ROW_GETTER(double, GetDouble, stDouble, 0)
MX_ROW_GETTER(long double, GetBigDecimal, stBigDecimal, 0)
MX_ROW_GETTER(TByteDynArray, GetBytes, stBytes, TByteDynArray())
MX_ROW_GETTER(TDateTime, GetDate, stDate, 0)
MX_ROW_GETTER(TDateTime, GetTime, stTime, 0)

#undef MX_ROW_GETTER

TDateTime TDbRowAccessor::GetTimestamp(int32_t ColumnIndex, bool& IsNull) {
  CheckColumnConversion(ColumnIndex, stTimestamp);
  const uint8_t* slot = Slot(rowBuffer_, ColumnIndex);
  IsNull = slot[0] != 0;
  if (IsNull) return 0;
  // A timestamp's area begins with its nearest double: the getter's value.
  if (TypeOf(ColumnIndex) == stTimestamp) return Peek<double>(slot + 1);
  return Read<stTimestamp>(ColumnIndex);
}

std::unique_ptr<TStream> TDbRowAccessor::GetAsciiStream(int32_t ColumnIndex, bool& IsNull) {
  CheckColumnConversion(ColumnIndex, stAsciiStream);
  Ref<IDbBlob> blob = GetBlobObject(rowBuffer_, ColumnIndex);
  std::unique_ptr<TStream> result;
  if (blob && !blob->IsEmpty()) result = blob->GetStream();
  IsNull = result == nullptr;
  return result;
}

std::unique_ptr<TStream> TDbRowAccessor::GetBinaryStream(int32_t ColumnIndex, bool& IsNull) {
  CheckColumnConversion(ColumnIndex, stBinaryStream);
  Ref<IDbBlob> blob = GetBlobObject(rowBuffer_, ColumnIndex);
  std::unique_ptr<TStream> result;
  if (blob && !blob->IsEmpty()) result = blob->GetStream();
  IsNull = result == nullptr;
  return result;
}

Ref<IDbBlob> TDbRowAccessor::GetBlob(int32_t ColumnIndex, bool& IsNull) {
  CheckBlobColumn(ColumnIndex);
  std::string_view text;
  const bool storeText = StoreTextOf(ColumnIndex, text);
  Ref<IDbBlob> blob = GetBlobObject(rowBuffer_, ColumnIndex);
  // The caller may change the blob to change the row: a store's text
  // becomes the row's blob object from now on.
  if (storeText) SetBlobObject(rowBuffer_, ColumnIndex, blob);
  IsNull = !blob;
  if (!blob) {
    blob = Ref<IDbBlob>(new TDbAbstractBlob(nullptr));
    SetBlobObject(rowBuffer_, ColumnIndex, blob);
  }
  return blob;
}

// --- Dates that are none ----------------------------------------------------------------

// A no-date keeps its parts as one 64-bit number yyyymmddhhnnss, and in a
// Timestamp column its microseconds after it.
void TDbRowAccessor::PutNoDate(int32_t ColumnIndex, const TDbMomentParts& Parts) {
  const TDbSQLType type = TypeOf(ColumnIndex);
  if (type != stDate && type != stTimestamp) return;
  uint8_t* slot = Slot(rowBuffer_, ColumnIndex);
  const int64_t day = (int64_t{Parts.Year} * 100 + Parts.Month) * 100 + Parts.Day;
  const int64_t packed =
      type == stDate ? day
                     : ((day * 100 + Parts.Hours) * 100 + Parts.Minutes) * 100 + Parts.Seconds;
  std::memcpy(slot + 1, &packed, sizeof packed);
  if (type == stTimestamp) {
    const int32_t micros = Parts.Micros;
    std::memcpy(slot + 1 + sizeof packed, &micros, sizeof micros);
  }
  slot[0] = kNoDate;
}

bool TDbRowAccessor::NoDateText(int32_t ColumnIndex, std::string& Text) {
  CheckColumnIndex(ColumnIndex);
  const uint8_t* slot = Slot(rowBuffer_, ColumnIndex);
  if (slot[0] != kNoDate) return false;
  int64_t packed = 0;
  std::memcpy(&packed, slot + 1, sizeof packed);
  char buffer[40];
  if (TypeOf(ColumnIndex) == stDate) {
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", static_cast<int>(packed / 10000),
                  static_cast<int>(packed / 100 % 100), static_cast<int>(packed % 100));
  } else {
    int32_t micros = 0;
    std::memcpy(&micros, slot + 1 + sizeof packed, sizeof micros);
    const int64_t day = packed / 1000000;
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%06d",
                  static_cast<int>(day / 10000), static_cast<int>(day / 100 % 100),
                  static_cast<int>(day % 100), static_cast<int>(packed / 10000 % 100),
                  static_cast<int>(packed / 100 % 100), static_cast<int>(packed % 100),
                  static_cast<int>(micros));
  }
  Text = buffer;
  return true;
}

// --- Setters -------------------------------------------------------------------------

void TDbRowAccessor::SetNull(int32_t ColumnIndex) {
  CheckColumnConversion(ColumnIndex, stString);
  uint8_t* slot = Slot(rowBuffer_, ColumnIndex);
  if (IsStreamType(TypeOf(ColumnIndex)) && slot[0] == 0) {
    ReleaseSlotBlob(LoadBlob(slot + 1));
    Poke<IDbBlob*>(slot + 1, nullptr);
  }
  if (IsOpenText(ColumnIndex)) DropTextKeptApart(slot, ColumnIndex);
  slot[0] = kNullAssigned;
}

bool TDbRowAccessor::IsAssignedNull(int32_t ColumnIndex) {
  CheckColumnIndex(ColumnIndex);
  return Slot(rowBuffer_, ColumnIndex)[0] == kNullAssigned;
}

bool TDbRowAccessor::IsUnset(int32_t ColumnIndex) {
  CheckColumnIndex(ColumnIndex);
  return Slot(rowBuffer_, ColumnIndex)[0] == 1;
}

void TDbRowAccessor::SetNotNull(int32_t ColumnIndex) {
  CheckColumnConversion(ColumnIndex, stString);
  uint8_t* slot = Slot(rowBuffer_, ColumnIndex);
  // A text kept apart goes: the column holds the empty text.
  if (IsOpenText(ColumnIndex)) DropTextKeptApart(slot, ColumnIndex);
  // The value area of a null column holds no value; it is zeroed so that the
  // column reads as its type's empty value (an empty text is terminated, a
  // BigDecimal's text empty).
  if (slot[0] != 0) {
    std::memset(slot + 1, 0, static_cast<size_t>(LengthOf(ColumnIndex)));
    if (TypeOf(ColumnIndex) == stBigDecimal) {
      // The decimal "0" (a compact area's text after its length byte).
      uint8_t* text = slot + 1 + row_accessor_detail::kExtendedSize;
      if (compact_) *text++ = 1;
      *text = '0';
    }
  }
  // A caller that marks a String column not null writes its text through
  // GetColumnData next: the text then runs to its terminator.
  if (TypeOf(ColumnIndex) == stString && !compact_)
    Poke<uint32_t>(slot + 1 + LengthOf(ColumnIndex) - 4, row_accessor_detail::kTextToTerminator);
  slot[0] = 0;
}

#define MX_ROW_SETTER(Name, Value, Type)                        \
  void TDbRowAccessor::Name(int32_t ColumnIndex, Value value) { \
    CheckColumnConversion(ColumnIndex, Type);                   \
    Assign<Type>(ColumnIndex, value);                           \
  }

MX_ROW_SETTER(SetBoolean, bool, stBoolean)
MX_ROW_SETTER(SetByte, int8_t, stByte)
MX_ROW_SETTER(SetShort, int16_t, stShort)
MX_ROW_SETTER(SetInt, int32_t, stInteger)
MX_ROW_SETTER(SetLong, int64_t, stLong)
MX_ROW_SETTER(SetFloat, float, stFloat)
MX_ROW_SETTER(SetDouble, double, stDouble)

#undef MX_ROW_SETTER

void TDbRowAccessor::SetBigDecimal(int32_t ColumnIndex, long double Value) {
  CheckColumnConversion(ColumnIndex, stBigDecimal);
  Assign<stBigDecimal>(ColumnIndex, TDbDecimal(Value));
}

void TDbRowAccessor::SetPChar(int32_t ColumnIndex, const char* Value) {
  CheckColumnConversion(ColumnIndex, stString);
  if (TypeOf(ColumnIndex) == stString) {
    if (!Value) {
      Slot(rowBuffer_, ColumnIndex)[0] = kNullAssigned;
      return;
    }
    StoreText(ColumnIndex, Value);
    return;
  }
  SetString(ColumnIndex, Value ? std::string(Value) : std::string());
}

void TDbRowAccessor::SetString(int32_t ColumnIndex, const std::string& Value) {
  CheckColumnConversion(ColumnIndex, stString);
  // Texts that name a value exactly are kept exactly.
  TDbMomentParts parts;
  switch (TypeOf(ColumnIndex)) {
    case stBigDecimal: {
      long double value = 0;
      if (IsDecimalNumberText(Value) && DecimalTextToFloat(Value, value)) {
        StoreDecimal(ColumnIndex, TDbDecimal(value, Value));
        return;
      }
      break;
    }
    case stTime:
      if (ReadTimeText(Value, parts)) {
        StoreRaw<double>(ColumnIndex, DurationPartsToDays(parts));
        return;
      }
      break;
    case stTimestamp: {
      long double days = 0;
      if (ReadDateTimeText(Value, parts) && MomentPartsToDays(parts, days)) {
        StoreTimestamp(ColumnIndex, days);
        return;
      }
      break;
    }
    default:
      break;
  }
  Assign<stString>(ColumnIndex, std::string_view(Value));
}

void TDbRowAccessor::SetUnicodeString(int32_t ColumnIndex, const std::u16string& Value) {
  CheckColumnConversion(ColumnIndex, stString);
  if (TypeOf(ColumnIndex) != stUnicodeString) {
    SetString(ColumnIndex, Utf16ToCp1250(Value));
    return;
  }
  uint8_t* slot = Slot(rowBuffer_, ColumnIndex);
  const size_t maxChars = static_cast<size_t>((LengthOf(ColumnIndex) - 2) / 2);
  const size_t n = Value.size() < maxChars ? Value.size() : maxChars;
  slot[0] = 0;
  std::memcpy(slot + 1, Value.data(), n * 2);
  Poke<char16_t>(slot + 1 + 2 * n, u'\0');
}

void TDbRowAccessor::SetBytes(int32_t ColumnIndex, const TByteDynArray& Value) {
  CheckColumnConversion(ColumnIndex, stBytes);
  // Empty bytes are a value of length 0, not a null.
  if (TypeOf(ColumnIndex) != stBytes) {
    SetString(ColumnIndex, BytesToString(Value));
    return;
  }
  StoreBytes(ColumnIndex, Value.data(), Value.size());
}

void TDbRowAccessor::SetDate(int32_t ColumnIndex, TDateTime Value) {
  CheckColumnConversion(ColumnIndex, stDate);
  Assign<stDate>(ColumnIndex, std::trunc(Value));
}

void TDbRowAccessor::SetTime(int32_t ColumnIndex, TDateTime Value) {
  CheckColumnConversion(ColumnIndex, stTime);
  Assign<stTime>(ColumnIndex, std::fabs(Value - std::trunc(Value)));
}

void TDbRowAccessor::SetTimestamp(int32_t ColumnIndex, TDateTime Value) {
  CheckColumnConversion(ColumnIndex, stTimestamp);
  Assign<stTimestamp>(ColumnIndex, Value);
}

void TDbRowAccessor::SetAsciiStream(int32_t ColumnIndex, TStream* Value) {
  CheckColumnConversion(ColumnIndex, stAsciiStream);
  bool isNull;
  GetBlob(ColumnIndex, isNull)->SetStream(Value);
}

void TDbRowAccessor::SetUnicodeStream(int32_t ColumnIndex, TStream* Value) {
  CheckColumnConversion(ColumnIndex, stUnicodeStream);
  bool isNull;
  GetBlob(ColumnIndex, isNull)->SetStream(Value);
}

void TDbRowAccessor::SetBinaryStream(int32_t ColumnIndex, TStream* Value) {
  CheckColumnConversion(ColumnIndex, stBinaryStream);
  bool isNull;
  GetBlob(ColumnIndex, isNull)->SetStream(Value);
}

void TDbRowAccessor::SetBlob(int32_t ColumnIndex, const Ref<IDbBlob>& Value) {
  CheckBlobColumn(ColumnIndex);
  SetBlobObject(rowBuffer_, ColumnIndex, Value);
  if (!Value) Slot(rowBuffer_, ColumnIndex)[0] = kNullAssigned;
}
