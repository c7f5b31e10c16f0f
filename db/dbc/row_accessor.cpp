// Row buffers: layout, buffer management, typed access with conversions and
// comparison.

#include "db/dbc/row_accessor.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "db/core/messages.h"
#include "db/core/text_utils.h"
#include "db/dbc/abstract_blob.h"
#include "db/dbc/column_info.h"
#include "db/dbc/dbc_utils.h"
#include "db/dbc/sql_exception.h"
#include "platform/rtl/arithmetic.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/text.h"

static_assert(LDBL_MANT_DIG == 64, "BigDecimal values are stored as 80-bit extended floats");

namespace {

constexpr int32_t kBigDecimalSize = 10;
// The count of a Bytes value is a signed 16-bit number.
constexpr int32_t kMaxBytesLength = 32767;

bool IsStreamType(TDbSQLType type) {
  return type == stAsciiStream || type == stUnicodeStream || type == stBinaryStream;
}

template <typename T>
T Load(const uint8_t* data) {
  T value;
  std::memcpy(&value, data, sizeof(T));
  return value;
}

template <typename T>
void Store(uint8_t* data, T value) {
  std::memcpy(data, &value, sizeof(T));
}

long double LoadExtended(const uint8_t* data) {
  long double value = 0;
  std::memcpy(&value, data, kBigDecimalSize);
  return value;
}

void StoreExtended(uint8_t* data, long double value) { std::memcpy(data, &value, kBigDecimalSize); }

IDbBlob* LoadBlob(const uint8_t* data) { return Load<IDbBlob*>(data); }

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

bool IsTrueText(const std::string& text) {
  const std::string upper = UpperCase(text);
  return upper == "T" || upper == "Y" || upper == "TRUE" || upper == "YES";
}

template <typename T>
int32_t Sign(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// A blob counts as empty when there is none or it holds no value.
bool BlobIsEmpty(IDbBlob* blob) { return blob == nullptr || blob->IsEmpty(); }

// The zero-terminated 8-bit text stored at `data` within `size` bytes.
std::string_view StoredText(const uint8_t* data, int32_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  return std::string_view(text, strnlen(text, static_cast<size_t>(size)));
}

// Length of a zero-terminated 16-bit text stored at `data` within `maxChars`.
size_t WideLength(const uint8_t* data, size_t maxChars) {
  size_t n = 0;
  while (n < maxChars && Load<char16_t>(data + 2 * n) != 0) ++n;
  return n;
}

}  // namespace

// --- Layout ------------------------------------------------------------------

int32_t TDbRowAccessor::GetColumnSize(const TDbColumnInfo& ColumnInfo) {
  // A negative precision is taken as 0 so that no slot can have a negative
  // size.
  const int32_t precision = ColumnInfo.Precision < 0 ? 0 : ColumnInfo.Precision;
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
      return kBigDecimalSize;
    case stString:
      return CheckedAdd(precision, 1);
    case stUnicodeString:
      return CheckedAdd(CheckedMul(precision, 2), 2);
    case stBytes:
      return CheckedAdd(precision, 2);
    case stDate:
    case stTime:
    case stTimestamp:
      return 8;
    case stAsciiStream:
    case stUnicodeStream:
    case stBinaryStream:
      return static_cast<int32_t>(sizeof(IDbBlob*));
    default:
      return 0;
  }
}

TDbRowAccessor::TDbRowAccessor(const TDbColumnInfoList& ColumnsInfo) {
  columnCount_ = ColumnsInfo.Count();
  columnTypes_.reserve(static_cast<size_t>(columnCount_));
  columnLengths_.reserve(static_cast<size_t>(columnCount_));
  columnOffsets_.reserve(static_cast<size_t>(columnCount_));
  int32_t total = 0;
  for (int i = 0; i < columnCount_; ++i) {
    const TDbColumnInfo& info = *ColumnsInfo.Column(i);
    const int32_t size = GetColumnSize(info);
    columnTypes_.push_back(info.ColumnType);
    convertible_.push_back(ConvertibleSqlTypes(info.ColumnType));
    columnLengths_.push_back(size);
    columnOffsets_.push_back(total);
    total = CheckedAdd(total, CheckedAdd(size, 1));
    if (IsStreamType(info.ColumnType)) hasBlobs_ = true;
  }
  columnsSize_ = total;
  rowSize_ = CheckedAdd(total, static_cast<int32_t>(sizeof(TDbRowBuffer)));
}

// --- Buffers --------------------------------------------------------------------

TDbRowAccessor::~TDbRowAccessor() = default;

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

void TDbRowAccessor::ReleaseBlobs(TDbRowBuffer* Buffer) const {
  if (hasBlobs_) {
    for (int32_t i = 1; i <= columnCount_; ++i) {
      if (!IsStreamType(TypeOf(i))) continue;
      uint8_t* slot = Slot(Buffer, i);
      if (slot[0] == 0) {
        if (IDbBlob* blob = LoadBlob(slot + 1)) blob->Release();
        Store<IDbBlob*>(slot + 1, nullptr);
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
  if (hasBlobs_) CopyBlobs(Source, Dest, false);
}

void TDbRowAccessor::CloneBuffer(TDbRowBuffer* Source, TDbRowBuffer* Dest) const {
  if (Source == Dest) return;
  ClearBuffer(Dest);
  std::memcpy(Dest, Source, static_cast<size_t>(rowSize_));
  if (hasBlobs_) CopyBlobs(Source, Dest, true);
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
          result = Sign<int>(Load<int16_t>(data1) != 0, Load<int16_t>(data2) != 0);
          break;
        case stByte:
          result = Sign(Load<int8_t>(data1), Load<int8_t>(data2));
          break;
        case stShort:
          result = Sign(Load<int16_t>(data1), Load<int16_t>(data2));
          break;
        case stInteger:
          result = Sign(Load<int32_t>(data1), Load<int32_t>(data2));
          break;
        case stLong:
          result = Sign(Load<int64_t>(data1), Load<int64_t>(data2));
          break;
        case stFloat:
          result = Sign(Load<float>(data1), Load<float>(data2));
          break;
        case stDouble:
        case stDate:
        case stTime:
        case stTimestamp:
          result = Sign(Load<double>(data1), Load<double>(data2));
          break;
        case stBigDecimal:
          result = Sign(LoadExtended(data1), LoadExtended(data2));
          break;
        case stString:
          result = AnsiCompareStr(StoredText(data1, LengthOf(column)),
                                  StoredText(data2, LengthOf(column)));
          break;
        case stUnicodeString: {
          const size_t maxChars = static_cast<size_t>(LengthOf(column) / 2);
          std::u16string text1(WideLength(data1, maxChars), u'\0');
          std::u16string text2(WideLength(data2, maxChars), u'\0');
          std::memcpy(text1.data(), data1, text1.size() * 2);
          std::memcpy(text2.data(), data2, text2.size() * 2);
          result = WideCompareStr(text1, text2);
          break;
        }
        case stBytes: {
          const auto text = [](const uint8_t* data) {
            const int16_t count = Load<int16_t>(data);
            return std::string(reinterpret_cast<const char*>(data + 2),
                               static_cast<size_t>(count < 0 ? 0 : count));
          };
          result = CompareStr(text(data1), text(data2));
          break;
        }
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
            result = AnsiCompareStr(blob1->GetString(), blob2->GetString());
          } else if (type == stBinaryStream) {
            result = CompareStr(blob1->GetString(), blob2->GetString());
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
      const TDbSqlValue<T> value = GetSqlValue<T>(*Source, i);
      if (!Source->WasNull()) Put<T>(i, value);
    }
  });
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
  return Ref<IDbBlob>(LoadBlob(slot + 1));
}

void TDbRowAccessor::SetBlobObject(TDbRowBuffer* Buffer, int32_t ColumnIndex,
                                   const Ref<IDbBlob>& Blob) const {
  uint8_t* slot = Slot(Buffer, ColumnIndex);
  if (slot[0] == 0) {
    if (IDbBlob* held = LoadBlob(slot + 1)) held->Release();
  }
  IDbBlob* blob = Blob.Get();
  if (blob) blob->AddRef();
  Store<IDbBlob*>(slot + 1, blob);
  slot[0] = blob ? 0 : 1;
}

// --- Raw readers and writers ----------------------------------------------------------

std::string TDbRowAccessor::ReadString(int32_t ColumnIndex) {
  const uint8_t* data = Slot(rowBuffer_, ColumnIndex) + 1;
  switch (TypeOf(ColumnIndex)) {
    case stBoolean:
      return Load<int16_t>(data) != 0 ? "True" : "False";
    case stByte:
    case stShort:
    case stInteger:
    case stLong:
      return IntToStr(ReadInteger(ColumnIndex));
    case stFloat:
    case stDouble:
    case stBigDecimal:
      return FloatToSqlText(ReadFloat(ColumnIndex));
    case stString:
      return std::string(StoredText(data, LengthOf(ColumnIndex)));
    case stUnicodeString:
    case stUnicodeStream: {
      bool isNull;
      return Utf16ToCp1250(GetUnicodeString(ColumnIndex, isNull));
    }
    case stBytes: {
      const int16_t count = Load<int16_t>(data);
      return std::string(reinterpret_cast<const char*>(data + 2),
                         static_cast<size_t>(count < 0 ? 0 : count));
    }
    case stDate:
      return FormatDateTime("yyyy-mm-dd", Load<double>(data));
    case stTime:
      return FormatDateTime("hh:mm:ss", Load<double>(data));
    case stTimestamp:
      return FormatDateTime("yyyy-mm-dd hh:mm:ss", Load<double>(data));
    case stAsciiStream:
    case stBinaryStream: {
      IDbBlob* blob = LoadBlob(data);
      return BlobIsEmpty(blob) ? std::string() : blob->GetString();
    }
    default:
      return std::string();
  }
}

int64_t TDbRowAccessor::ReadInteger(int32_t ColumnIndex) {
  const uint8_t* data = Slot(rowBuffer_, ColumnIndex) + 1;
  switch (TypeOf(ColumnIndex)) {
    case stBoolean:
      return Load<int16_t>(data) != 0 ? 1 : 0;
    case stByte:
      return Load<int8_t>(data);
    case stShort:
      return Load<int16_t>(data);
    case stInteger:
      return Load<int32_t>(data);
    case stLong:
      return Load<int64_t>(data);
    case stFloat:
    case stDouble:
    case stBigDecimal:
      return Trunc(ReadFloat(ColumnIndex));
    case stString:
    case stUnicodeString:
      return StrToIntDef(ReadString(ColumnIndex), 0);
    default:
      return 0;
  }
}

long double TDbRowAccessor::ReadFloat(int32_t ColumnIndex) {
  const uint8_t* data = Slot(rowBuffer_, ColumnIndex) + 1;
  switch (TypeOf(ColumnIndex)) {
    case stFloat:
      return Load<float>(data);
    case stDouble:
      return Load<double>(data);
    case stBigDecimal:
      return LoadExtended(data);
    case stString:
    case stUnicodeString:
      return SqlTextToFloatDef(ReadString(ColumnIndex), 0);
    default:
      return static_cast<long double>(ReadInteger(ColumnIndex));
  }
}

TDateTime TDbRowAccessor::ReadDateTime(int32_t ColumnIndex) {
  switch (TypeOf(ColumnIndex)) {
    case stString:
    case stUnicodeString:
      return AnsiSqlTextToDateTime(ReadString(ColumnIndex));
    default:
      return Load<double>(Slot(rowBuffer_, ColumnIndex) + 1);
  }
}

void TDbRowAccessor::StoreInteger(int32_t ColumnIndex, int64_t Value) {
  uint8_t* slot = Slot(rowBuffer_, ColumnIndex);
  uint8_t* data = slot + 1;
  switch (TypeOf(ColumnIndex)) {
    case stBoolean:
      slot[0] = 0;
      Store<int16_t>(data, Value != 0 ? -1 : 0);
      break;
    case stByte:
      slot[0] = 0;
      Store<int8_t>(data, static_cast<int8_t>(Value));
      break;
    case stShort:
      slot[0] = 0;
      Store<int16_t>(data, static_cast<int16_t>(Value));
      break;
    case stInteger:
      slot[0] = 0;
      Store<int32_t>(data, static_cast<int32_t>(Value));
      break;
    case stLong:
      slot[0] = 0;
      Store<int64_t>(data, Value);
      break;
    case stFloat:
    case stDouble:
    case stBigDecimal:
      StoreFloat(ColumnIndex, static_cast<long double>(Value));
      break;
    case stString:
    case stUnicodeString:
      SetString(ColumnIndex, IntToStr(Value));
      break;
    default:
      break;
  }
}

void TDbRowAccessor::StoreFloat(int32_t ColumnIndex, long double Value) {
  uint8_t* slot = Slot(rowBuffer_, ColumnIndex);
  uint8_t* data = slot + 1;
  switch (TypeOf(ColumnIndex)) {
    case stBoolean:
      StoreInteger(ColumnIndex, Value != 0 ? 1 : 0);
      break;
    case stByte:
    case stShort:
    case stInteger:
    case stLong:
      StoreInteger(ColumnIndex, Trunc(Value));
      break;
    case stFloat:
      slot[0] = 0;
      Store<float>(data, static_cast<float>(Value));
      break;
    case stDouble:
      slot[0] = 0;
      Store<double>(data, static_cast<double>(Value));
      break;
    case stBigDecimal:
      slot[0] = 0;
      StoreExtended(data, Value);
      break;
    case stString:
    case stUnicodeString:
      SetString(ColumnIndex, FloatToSqlText(Value));
      break;
    default:
      break;
  }
}

// --- Getters -------------------------------------------------------------------------

void* TDbRowAccessor::GetColumnData(int32_t ColumnIndex, bool& IsNull) {
  CheckColumnConversion(ColumnIndex, stString);
  uint8_t* slot = Slot(rowBuffer_, ColumnIndex);
  IsNull = slot[0] != 0;
  return slot + 1;
}

int32_t TDbRowAccessor::GetColumnDataSize(int32_t ColumnIndex) {
  CheckColumnConversion(ColumnIndex, stString);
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
  if (TypeOf(ColumnIndex) == stString) return reinterpret_cast<const char*>(slot + 1);
  textBuffer_ = ReadString(ColumnIndex);
  return textBuffer_.c_str();
}

std::string TDbRowAccessor::GetString(int32_t ColumnIndex, bool& IsNull) {
  CheckColumnConversion(ColumnIndex, stString);
  IsNull = Slot(rowBuffer_, ColumnIndex)[0] != 0;
  return IsNull ? std::string() : ReadString(ColumnIndex);
}

std::u16string TDbRowAccessor::GetUnicodeString(int32_t ColumnIndex, bool& IsNull) {
  CheckColumnConversion(ColumnIndex, stUnicodeString);
  const uint8_t* slot = Slot(rowBuffer_, ColumnIndex);
  IsNull = slot[0] != 0;
  if (IsNull) return std::u16string();
  const uint8_t* data = slot + 1;
  switch (TypeOf(ColumnIndex)) {
    case stUnicodeString: {
      std::u16string text(WideLength(data, static_cast<size_t>(LengthOf(ColumnIndex) / 2)), u'\0');
      std::memcpy(text.data(), data, text.size() * 2);
      return text;
    }
    case stUnicodeStream: {
      IDbBlob* blob = LoadBlob(data);
      return BlobIsEmpty(blob) ? std::u16string() : blob->GetUnicodeString();
    }
    default:
      return Cp1250ToUtf16(ReadString(ColumnIndex));
  }
}

bool TDbRowAccessor::GetBoolean(int32_t ColumnIndex, bool& IsNull) {
  CheckColumnConversion(ColumnIndex, stBoolean);
  IsNull = Slot(rowBuffer_, ColumnIndex)[0] != 0;
  if (IsNull) return false;
  switch (TypeOf(ColumnIndex)) {
    case stString:
    case stUnicodeString:
      return IsTrueText(ReadString(ColumnIndex));
    case stFloat:
    case stDouble:
    case stBigDecimal:
      return ReadFloat(ColumnIndex) != 0;
    default:
      return ReadInteger(ColumnIndex) != 0;
  }
}

int8_t TDbRowAccessor::GetByte(int32_t ColumnIndex, bool& IsNull) {
  CheckColumnConversion(ColumnIndex, stByte);
  IsNull = Slot(rowBuffer_, ColumnIndex)[0] != 0;
  return IsNull ? 0 : static_cast<int8_t>(ReadInteger(ColumnIndex));
}

int16_t TDbRowAccessor::GetShort(int32_t ColumnIndex, bool& IsNull) {
  CheckColumnConversion(ColumnIndex, stShort);
  IsNull = Slot(rowBuffer_, ColumnIndex)[0] != 0;
  return IsNull ? 0 : static_cast<int16_t>(ReadInteger(ColumnIndex));
}

int32_t TDbRowAccessor::GetInt(int32_t ColumnIndex, bool& IsNull) {
  CheckColumnConversion(ColumnIndex, stInteger);
  IsNull = Slot(rowBuffer_, ColumnIndex)[0] != 0;
  return IsNull ? 0 : static_cast<int32_t>(ReadInteger(ColumnIndex));
}

int64_t TDbRowAccessor::GetLong(int32_t ColumnIndex, bool& IsNull) {
  CheckColumnConversion(ColumnIndex, stLong);
  IsNull = Slot(rowBuffer_, ColumnIndex)[0] != 0;
  return IsNull ? 0 : ReadInteger(ColumnIndex);
}

float TDbRowAccessor::GetFloat(int32_t ColumnIndex, bool& IsNull) {
  CheckColumnConversion(ColumnIndex, stFloat);
  IsNull = Slot(rowBuffer_, ColumnIndex)[0] != 0;
  return IsNull ? 0 : static_cast<float>(ReadFloat(ColumnIndex));
}

double TDbRowAccessor::GetDouble(int32_t ColumnIndex, bool& IsNull) {
  CheckColumnConversion(ColumnIndex, stDouble);
  IsNull = Slot(rowBuffer_, ColumnIndex)[0] != 0;
  return IsNull ? 0 : static_cast<double>(ReadFloat(ColumnIndex));
}

long double TDbRowAccessor::GetBigDecimal(int32_t ColumnIndex, bool& IsNull) {
  CheckColumnConversion(ColumnIndex, stBigDecimal);
  IsNull = Slot(rowBuffer_, ColumnIndex)[0] != 0;
  return IsNull ? 0 : ReadFloat(ColumnIndex);
}

TByteDynArray TDbRowAccessor::GetBytes(int32_t ColumnIndex, bool& IsNull) {
  CheckColumnConversion(ColumnIndex, stBytes);
  const uint8_t* slot = Slot(rowBuffer_, ColumnIndex);
  IsNull = slot[0] != 0;
  if (IsNull) return {};
  if (TypeOf(ColumnIndex) == stBytes) {
    const int16_t count = Load<int16_t>(slot + 1);
    return TByteDynArray(slot + 3, slot + 3 + (count < 0 ? 0 : count));
  }
  return StringToBytes(ReadString(ColumnIndex));
}

TDateTime TDbRowAccessor::GetDate(int32_t ColumnIndex, bool& IsNull) {
  CheckColumnConversion(ColumnIndex, stDate);
  IsNull = Slot(rowBuffer_, ColumnIndex)[0] != 0;
  return IsNull ? 0 : std::trunc(ReadDateTime(ColumnIndex));
}

TDateTime TDbRowAccessor::GetTime(int32_t ColumnIndex, bool& IsNull) {
  CheckColumnConversion(ColumnIndex, stTime);
  IsNull = Slot(rowBuffer_, ColumnIndex)[0] != 0;
  if (IsNull) return 0;
  const TDateTime value = ReadDateTime(ColumnIndex);
  return value - std::trunc(value);
}

TDateTime TDbRowAccessor::GetTimestamp(int32_t ColumnIndex, bool& IsNull) {
  CheckColumnConversion(ColumnIndex, stTimestamp);
  IsNull = Slot(rowBuffer_, ColumnIndex)[0] != 0;
  return IsNull ? 0 : ReadDateTime(ColumnIndex);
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
  Ref<IDbBlob> blob = GetBlobObject(rowBuffer_, ColumnIndex);
  IsNull = !blob;
  if (!blob) {
    blob = Ref<IDbBlob>(new TDbAbstractBlob(nullptr));
    SetBlobObject(rowBuffer_, ColumnIndex, blob);
  }
  return blob;
}

// --- Setters -------------------------------------------------------------------------

void TDbRowAccessor::SetNull(int32_t ColumnIndex) {
  CheckColumnConversion(ColumnIndex, stString);
  uint8_t* slot = Slot(rowBuffer_, ColumnIndex);
  if (IsStreamType(TypeOf(ColumnIndex)) && slot[0] == 0) {
    if (IDbBlob* blob = LoadBlob(slot + 1)) blob->Release();
    Store<IDbBlob*>(slot + 1, nullptr);
  }
  slot[0] = kNullAssigned;
}

bool TDbRowAccessor::IsAssignedNull(int32_t ColumnIndex) {
  CheckColumnIndex(ColumnIndex);
  return Slot(rowBuffer_, ColumnIndex)[0] == kNullAssigned;
}

void TDbRowAccessor::SetNotNull(int32_t ColumnIndex) {
  CheckColumnConversion(ColumnIndex, stString);
  uint8_t* slot = Slot(rowBuffer_, ColumnIndex);
  // The value area of a null column holds no value; it is zeroed so that the
  // column reads as its type's empty value (an empty text is terminated).
  if (slot[0] != 0) std::memset(slot + 1, 0, static_cast<size_t>(LengthOf(ColumnIndex)));
  slot[0] = 0;
}

void TDbRowAccessor::SetBoolean(int32_t ColumnIndex, bool Value) {
  CheckColumnConversion(ColumnIndex, stBoolean);
  switch (TypeOf(ColumnIndex)) {
    case stString:
    case stUnicodeString:
      SetString(ColumnIndex, Value ? "True" : "False");
      break;
    default:
      StoreInteger(ColumnIndex, Value ? 1 : 0);
      break;
  }
}

void TDbRowAccessor::SetByte(int32_t ColumnIndex, int8_t Value) {
  CheckColumnConversion(ColumnIndex, stByte);
  StoreInteger(ColumnIndex, Value);
}

void TDbRowAccessor::SetShort(int32_t ColumnIndex, int16_t Value) {
  CheckColumnConversion(ColumnIndex, stShort);
  StoreInteger(ColumnIndex, Value);
}

void TDbRowAccessor::SetInt(int32_t ColumnIndex, int32_t Value) {
  CheckColumnConversion(ColumnIndex, stInteger);
  StoreInteger(ColumnIndex, Value);
}

void TDbRowAccessor::SetLong(int32_t ColumnIndex, int64_t Value) {
  CheckColumnConversion(ColumnIndex, stLong);
  StoreInteger(ColumnIndex, Value);
}

void TDbRowAccessor::SetFloat(int32_t ColumnIndex, float Value) {
  CheckColumnConversion(ColumnIndex, stFloat);
  StoreFloat(ColumnIndex, Value);
}

void TDbRowAccessor::SetDouble(int32_t ColumnIndex, double Value) {
  CheckColumnConversion(ColumnIndex, stDouble);
  StoreFloat(ColumnIndex, Value);
}

void TDbRowAccessor::SetBigDecimal(int32_t ColumnIndex, long double Value) {
  CheckColumnConversion(ColumnIndex, stBigDecimal);
  StoreFloat(ColumnIndex, Value);
}

void TDbRowAccessor::SetPChar(int32_t ColumnIndex, const char* Value) {
  CheckColumnConversion(ColumnIndex, stString);
  if (TypeOf(ColumnIndex) == stString) {
    uint8_t* slot = Slot(rowBuffer_, ColumnIndex);
    if (!Value) {
      slot[0] = kNullAssigned;
      return;
    }
    // Copied straight from the characters: this is the fetch path of text.
    const size_t n = strnlen(Value, static_cast<size_t>(LengthOf(ColumnIndex) - 1));
    slot[0] = 0;
    std::memcpy(slot + 1, Value, n);
    slot[1 + n] = 0;
    return;
  }
  SetString(ColumnIndex, Value ? std::string(Value) : std::string());
}

void TDbRowAccessor::SetString(int32_t ColumnIndex, const std::string& Value) {
  CheckColumnConversion(ColumnIndex, stString);
  uint8_t* slot = Slot(rowBuffer_, ColumnIndex);
  switch (TypeOf(ColumnIndex)) {
    case stBoolean:
      StoreInteger(ColumnIndex, IsTrueText(Value) ? 1 : 0);
      break;
    case stByte:
    case stShort:
    case stInteger:
    case stLong:
      StoreInteger(ColumnIndex, StrToIntDef(Value, 0));
      break;
    case stFloat:
    case stDouble:
    case stBigDecimal:
      StoreFloat(ColumnIndex, SqlTextToFloatDef(Value, 0));
      break;
    case stString: {
      const size_t maxChars = static_cast<size_t>(LengthOf(ColumnIndex) - 1);
      const size_t n = Value.size() < maxChars ? Value.size() : maxChars;
      slot[0] = 0;
      std::memcpy(slot + 1, Value.data(), n);
      slot[1 + n] = 0;
      break;
    }
    case stUnicodeString:
      SetUnicodeString(ColumnIndex, Cp1250ToUtf16(Value));
      break;
    case stBytes:
      SetBytes(ColumnIndex, StringToBytes(Value));
      break;
    case stDate:
      SetDate(ColumnIndex, AnsiSqlTextToDateTime(Value));
      break;
    case stTime:
      SetTime(ColumnIndex, AnsiSqlTextToDateTime(Value));
      break;
    case stTimestamp:
      SetTimestamp(ColumnIndex, AnsiSqlTextToDateTime(Value));
      break;
    case stAsciiStream:
    case stUnicodeStream:
    case stBinaryStream: {
      bool isNull;
      GetBlob(ColumnIndex, isNull)->SetString(Value);
      break;
    }
    default:
      break;
  }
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
  Store<char16_t>(slot + 1 + 2 * n, u'\0');
}

void TDbRowAccessor::SetBytes(int32_t ColumnIndex, const TByteDynArray& Value) {
  CheckColumnConversion(ColumnIndex, stBytes);
  if (Value.empty()) {
    SetNull(ColumnIndex);
    return;
  }
  if (TypeOf(ColumnIndex) != stBytes) {
    SetString(ColumnIndex, BytesToString(Value));
    return;
  }
  uint8_t* slot = Slot(rowBuffer_, ColumnIndex);
  int32_t limit = LengthOf(ColumnIndex) - 2;
  if (limit > kMaxBytesLength) limit = kMaxBytesLength;
  const int32_t length = static_cast<int32_t>(Value.size());
  const int32_t n = length < limit ? length : limit;
  slot[0] = 0;
  Store<int16_t>(slot + 1, static_cast<int16_t>(n));
  std::memcpy(slot + 3, Value.data(), static_cast<size_t>(n));
}

void TDbRowAccessor::SetDate(int32_t ColumnIndex, TDateTime Value) {
  CheckColumnConversion(ColumnIndex, stDate);
  switch (TypeOf(ColumnIndex)) {
    case stString:
    case stUnicodeString:
      SetString(ColumnIndex, FormatDateTime("yyyy-mm-dd", Value));
      break;
    case stDate: {
      uint8_t* slot = Slot(rowBuffer_, ColumnIndex);
      slot[0] = 0;
      Store<double>(slot + 1, std::trunc(Value));
      break;
    }
    case stTimestamp:
      SetTimestamp(ColumnIndex, std::trunc(Value));
      break;
    default:
      break;
  }
}

void TDbRowAccessor::SetTime(int32_t ColumnIndex, TDateTime Value) {
  CheckColumnConversion(ColumnIndex, stTime);
  switch (TypeOf(ColumnIndex)) {
    case stString:
    case stUnicodeString:
      SetString(ColumnIndex, FormatDateTime("hh:nn:ss", Value));
      break;
    case stTime: {
      uint8_t* slot = Slot(rowBuffer_, ColumnIndex);
      slot[0] = 0;
      Store<double>(slot + 1, Value - std::trunc(Value));
      break;
    }
    case stTimestamp:
      SetTimestamp(ColumnIndex, Value - std::trunc(Value));
      break;
    default:
      break;
  }
}

void TDbRowAccessor::SetTimestamp(int32_t ColumnIndex, TDateTime Value) {
  CheckColumnConversion(ColumnIndex, stTimestamp);
  switch (TypeOf(ColumnIndex)) {
    case stString:
    case stUnicodeString:
      SetString(ColumnIndex, FormatDateTime("yyyy-mm-dd hh:nn:ss", Value));
      break;
    case stDate:
      SetDate(ColumnIndex, Value);
      break;
    case stTime:
      SetTime(ColumnIndex, Value);
      break;
    case stTimestamp: {
      uint8_t* slot = Slot(rowBuffer_, ColumnIndex);
      slot[0] = 0;
      Store<double>(slot + 1, Value);
      break;
    }
    default:
      break;
  }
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
