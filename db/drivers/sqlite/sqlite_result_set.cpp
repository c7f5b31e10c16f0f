#include "db/drivers/sqlite/sqlite_result_set.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "db/core/exact_text.h"
#include "db/core/messages.h"
#include "db/core/text_utils.h"
#include "db/core/wildcard.h"
#include "db/dbc/abstract_blob.h"
#include "db/dbc/column_info.h"
#include "db/dbc/dbc_utils.h"
#include "db/dbc/row_store.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/kit/text_value.h"
#include "db/drivers/kit/timestamp_text.h"
#include "db/drivers/sqlite/sqlite_result_set_metadata.h"
#include "db/drivers/sqlite/sqlite_utils.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/format.h"

namespace {

// An integer beyond the range of the getter's type raises (the engine's
// integers are 64-bit, whatever width a column was declared with);
// booleans are whole numbers other than zero or the yes-words.
const TDbTextValuePolicy kSQLiteTextPolicy{ioRaise, false, false};

// A dashed date at the start ("2004-02-29..."), and a time anywhere.
constexpr char kDashedDatePattern[] = "?\?\?\?-?\?-?\?*";
constexpr char kColonTimePattern[] = "*?\?:?\?:?\?*";

Ref<IDbDatabaseMetadata> CatalogOfStatement(const Ref<IDbStatement>& statement) {
  return statement->GetConnection()->GetMetadata();
}

template <typename T>
T ReadWhole(const char* text, int32_t column, TDbSQLType type) {
  if (!text) return 0;
  return static_cast<T>(ReadIntegerText(text, std::numeric_limits<T>::min(),
                                        std::numeric_limits<T>::max(), kSQLiteTextPolicy,
                                        TDbConversionContext{column, 0}, type));
}

bool IsAsciiText(const char* text) {
  for (; *text; ++text)
    if (static_cast<unsigned char>(*text) >= 0x80) return false;
  return true;
}

// Whether the `length` bytes are all plain ASCII (1 to 127: no zero byte,
// which would end the text early, and nothing to convert), eight at a time.
bool IsPlainAscii(const char* text, size_t length) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHighs = 0x8080808080808080ULL;
  size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t word;
    std::memcpy(&word, text + i, sizeof word);
    // A zero byte borrows into its high bit; a byte from 128 has it set.
    if (((word - kOnes) | word) & kHighs) return false;
  }
  for (; i < length; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == 0 || c >= 0x80) return false;
  }
  return true;
}

// Integers whose double is exact both ways: the double of such an integer
// is what reading its text gives.
constexpr int64_t kExactDoubleInteger = int64_t{1} << 53;

// The 2.8 interface's text of a float (the shortest text that reads back
// the same double; a whole value keeps a decimal point).
void FloatText(double value, std::string& text) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  text.assign(buffer, result.ptr);
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
}

// The decimal of a float as a decimal column of `scale` digits holds it,
// when that is quick to tell: the float's text (the shortest that reads
// back the same double) has at most `scale` decimals, a fraction and a
// magnitude from 0.01 (so that it is written plainly, with no exponent)
// below 2^51 units of the last place (so that no other decimal of that many
// places reads back the same double, and the shortest text is this one).
// Then `text` is that text and `value` its nearest extended float (the
// integer and the power of ten are exact, the one division rounds
// correctly). False for every other float, which is read from its text.
bool ScaledFloatDecimal(double number, int32_t scale, std::string& text, long double& value) {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
  static constexpr long double kExtendedPowers[] = {1e0L, 1e1L, 1e2L, 1e3L, 1e4L, 1e5L, 1e6L};
  if (scale < 1 || scale > 6 || !(std::fabs(number) >= 0.01)) return false;
  const double scaled = std::nearbyint(number * kPowers[scale]);
  if (!(std::fabs(scaled) < 0x1p51)) return false;
  const auto units = static_cast<int64_t>(scaled);
  if (static_cast<double>(units) / kPowers[scale] != number) return false;
  uint64_t magnitude = units < 0 ? static_cast<uint64_t>(-units) : static_cast<uint64_t>(units);
  int places = scale;
  while (places > 0 && magnitude % 10 == 0) {
    magnitude /= 10;
    --places;
  }
  // A whole float's text may take the exponent form.
  if (places == 0) return false;
  char digits[24];
  char* const end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
  const auto count = static_cast<int>(end - digits);
  text.clear();
  if (units < 0) text += '-';
  if (count <= places) {
    text += "0.";
    text.append(static_cast<size_t>(places - count), '0');
    text.append(digits, static_cast<size_t>(count));
  } else {
    text.append(digits, static_cast<size_t>(count - places));
    text += '.';
    text.append(end - places, static_cast<size_t>(places));
  }
  value = static_cast<long double>(units < 0 ? -static_cast<int64_t>(magnitude)
                                             : static_cast<int64_t>(magnitude)) /
          kExtendedPowers[places];
  return true;
}


}  // namespace

TDbSQLiteResultSet::TDbSQLiteResultSet(const Ref<IDbSQLitePlainDriver>& plainDriver,
                                       const char** values, const char** names, int columnCount,
                                       TSQLiteMachine vm, const std::string& sql,
                                       const Ref<IDbStatement>& statement)
    : TDbAbstractResultSet(
          statement, sql, new TDbSQLiteResultSetMetadata(CatalogOfStatement(statement), sql, this)),
      PlainDriver(plainDriver),
      Machine(vm),
      ColumnCount(columnCount),
      ColumnNames(names),
      RowValues(nullptr),
      Typed(plainDriver->HasTypedRows()) {
  ResultSetConcurrency = raReadOnly;
  Open();
  // The first row came with the statement's step; a typed reading takes it
  // again from the machine, where it still is.
  if (Typed)
    TakeTypedRow(values && Machine ? PlainDriver->sqlite_row_values(Machine) : nullptr);
  else
    TakeRow(values);
}

TDbSQLiteResultSet::~TDbSQLiteResultSet() {
  if (Machine) {
    char* errorText = nullptr;
    PlainDriver->sqlite_finalize(Machine, &errorText);
    if (errorText) PlainDriver->sqlite_freemem(errorText);
  }
}

void TDbSQLiteResultSet::Open() {
  if (ResultSetConcurrency == raUpdatable) throw EDbSQLException(SLiveResultSetsAreNotSupported);
  LastRowNo = 0;
  ColumnsInfo->Clear();
  for (int i = 0; i < ColumnCount; ++i) {
    auto* column = new TDbColumnInfo;
    ColumnsInfo->Add(column);
    const char* label = ColumnNames ? ColumnNames[i] : nullptr;
    column->ColumnLabel = label ? SQLiteTextToLayer(label) : std::string();
    column->Nullable = nlNullable;
    const char* declared = ColumnNames ? ColumnNames[ColumnCount + i] : nullptr;
    int32_t precision = 0, decimals = 0;
    column->ColumnType = ConvertSQLiteTypeToSQLType(declared ? declared : "", precision, decimals);
    column->Precision = precision;
    column->Scale = decimals;
    column->ColumnDisplaySize = precision;
  }
  BinaryColumns.assign(static_cast<size_t>(ColumnCount), 0);
  for (int i = 0; i < ColumnCount; ++i)
    BinaryColumns[static_cast<size_t>(i)] = IsBinaryColumn(i + 1);
  DropRow();
  TDbAbstractResultSet::Open();
}

void TDbSQLiteResultSet::SettledTypesChanged() { BuildMasks(); }

void TDbSQLiteResultSet::BuildMasks() {
  masks_.clear();
  masksLoaded_ = Metadata && Metadata->IsLoaded();
  if (!Closed && Typed && ColumnsInfo->Count() == ColumnCount)
    for (int i = 0; i < ColumnCount; ++i)
      masks_.push_back(ConvertibleSqlTypes(ColumnsInfo->Column(i)->ColumnType));
  readyCount_ = TypedRow ? masks_.size() : 0;
}

const char* TDbSQLiteResultSet::LayerText(size_t index, const char* text) {
  // As TakeRow: binary values as they are, well-formed UTF-8 beyond ASCII
  // converted.
  if (BinaryColumns[index] || IsAsciiText(text)) return text;
  const std::string_view view(text);
  if (!IsValidUtf8(view)) return text;
  LayerTexts[index] = Utf8ToCp1250(view);
  return LayerTexts[index].c_str();
}

const char* TDbSQLiteResultSet::TypedText(size_t index) {
  const TSQLiteValue& value = TypedRow[index];
  if (LayerTexts.size() != static_cast<size_t>(ColumnCount))
    LayerTexts.resize(static_cast<size_t>(ColumnCount));
  std::string& text = LayerTexts[index];
  switch (value.Kind) {
    case svInteger: {
      char buffer[24];
      const auto result = std::to_chars(buffer, buffer + sizeof buffer, value.Integer);
      text.assign(buffer, result.ptr);
      return text.c_str();
    }
    case svFloat:
      FloatText(value.Float, text);
      return text.c_str();
    case svText:
      if (!BinaryColumns[index] && IsPlainAscii(value.Bytes, static_cast<size_t>(value.Length)))
        return value.Bytes;
      return LayerText(index, value.Bytes);
    case svBlob: {
      SQLiteBlobText(value.Bytes, static_cast<size_t>(value.Length), text);
      return LayerText(index, text.c_str());
    }
    default:
      return nullptr;
  }
}

template <typename V>
bool TDbSQLiteResultSet::StraightWhole(size_t index, V& value) {
  const TSQLiteValue& typed = TypedRow[index];
  if (typed.Kind == svInteger) {
    if (typed.Integer < std::numeric_limits<V>::min() ||
        typed.Integer > std::numeric_limits<V>::max())
      return false;
    value = static_cast<V>(typed.Integer);
    LastWasNull = false;
    return true;
  }
  if (typed.Kind != svNull) return false;
  value = 0;
  LastWasNull = true;
  return true;
}

void TDbSQLiteResultSet::TakeRow(const char** values) {
  RowValues = values;
  if (!values) return;
  // Texts of the file are UTF-8; those that are not well-formed UTF-8 come
  // from files of earlier versions of the driver, which stored the layer's
  // cp1250 bytes, and are taken as they stand. Binary values are bytes.
  bool converted = false;
  for (int i = 0; i < ColumnCount; ++i) {
    const char* value = values[i];
    if (!value || BinaryColumns[static_cast<size_t>(i)] || IsAsciiText(value)) continue;
    const std::string_view text(value);
    if (!IsValidUtf8(text)) continue;
    if (!converted) {
      converted = true;
      LayerValues.assign(values, values + ColumnCount);
      LayerTexts.resize(static_cast<size_t>(ColumnCount));
    }
    LayerTexts[static_cast<size_t>(i)] = Utf8ToCp1250(text);
    LayerValues[static_cast<size_t>(i)] = LayerTexts[static_cast<size_t>(i)].c_str();
  }
  if (converted) RowValues = LayerValues.data();
}

void TDbSQLiteResultSet::FinalizeMachine() {
  if (!Machine) return;
  char* errorText = nullptr;
  const int code = PlainDriver->sqlite_finalize(Machine, &errorText);
  Machine = nullptr;
  CheckSQLiteError(PlainDriver.Get(), code, errorText, "FINALIZE SQLite VM", lgOther);
}

bool TDbSQLiteResultSet::Next() {
  CheckClosed();
  if (MaxRows > 0 && RowNo >= MaxRows) {
    // The rows beyond the limit are never read: the machine ends here, so
    // that it holds no lock on the file.
    FinalizeMachine();
    return false;
  }
  bool found = false;
  if (LastRowNo == 0 && RowNo == 0) {
    if (HasRow()) {
      RowNo = LastRowNo = 1;
      return true;
    }
  } else if (RowNo <= LastRowNo) {
    DropRow();
    if (Machine) {
      int code;
      if (Typed) {
        const TSQLiteValue* values = nullptr;
        code = PlainDriver->sqlite_step_values(Machine, &values);
        TakeTypedRow(values);
      } else {
        int count = 0;
        const char** values = nullptr;
        code = PlainDriver->sqlite_step(Machine, &count, &values, &ColumnNames);
        TakeRow(values);
      }
      if (code != SQLITE_28_ROW && code != SQLITE_28_DONE) {
        char* errorText = nullptr;
        PlainDriver->sqlite_finalize(Machine, &errorText);
        Machine = nullptr;
        DropRow();
        CheckSQLiteError(PlainDriver.Get(), code, errorText, "FETCH", lgOther);
      }
    }
    if (HasRow()) {
      ++RowNo;
      if (LastRowNo < RowNo) LastRowNo = RowNo;
      found = true;
    }
  }
  if (!found) {
    RowNo = LastRowNo + 1;
    DropRow();
    FinalizeMachine();
  }
  return found;
}

void TDbSQLiteResultSet::Close() {
  DropRow();
  TDbAbstractResultSet::Close();
  FinalizeMachine();
}

const char* TDbSQLiteResultSet::RawText(int32_t columnIndex) {
  CheckClosed();
  if (RowNo < 1 || RowNo > LastRowNo || !HasRow()) throw EDbSQLException(SRowDataIsNotAvailable);
  if (columnIndex < 1 || columnIndex > ColumnCount)
    throw EDbSQLException(Format(SColumnIsNotAccessable, columnIndex));
  const size_t index = static_cast<size_t>(columnIndex - 1);
  const char* text = Typed ? TypedText(index) : RowValues[index];
  LastWasNull = text == nullptr;
  return text;
}

bool TDbSQLiteResultSet::IsBinaryColumn(int32_t columnIndex) {
  const TDbSQLType type = ColumnsInfo->Column(columnIndex - 1)->ColumnType;
  return type == stBinaryStream || type == stBytes;
}

bool TDbSQLiteResultSet::IsNull(int32_t columnIndex) {
  const size_t index = static_cast<size_t>(columnIndex) - 1;
  if (index < readyCount_) return LastWasNull = TypedRow[index].Kind == svNull;
  return RawText(columnIndex) == nullptr;
}

const char* TDbSQLiteResultSet::GetPChar(int32_t columnIndex) { return RawText(columnIndex); }

std::string TDbSQLiteResultSet::GetString(int32_t columnIndex) {
  const size_t index = static_cast<size_t>(columnIndex) - 1;
  if (index < readyCount_) {
    const TSQLiteValue& value = TypedRow[index];
    if (value.Kind == svText && !BinaryColumns[index] &&
        IsPlainAscii(value.Bytes, static_cast<size_t>(value.Length))) {
      LastWasNull = false;
      return std::string(value.Bytes, static_cast<size_t>(value.Length));
    }
  }
  const char* text = RawText(columnIndex);
  return text ? std::string(text) : std::string();
}

bool TDbSQLiteResultSet::GetBoolean(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stBoolean);
  const char* text = RawText(columnIndex);
  return text && ReadBooleanText(text, kSQLiteTextPolicy);
}

int8_t TDbSQLiteResultSet::GetByte(int32_t columnIndex) {
  int8_t value;
  if (Straight<stByte>(static_cast<size_t>(columnIndex) - 1) &&
      StraightWhole(static_cast<size_t>(columnIndex) - 1, value))
    return value;
  CheckColumnConversion(columnIndex, stByte);
  return ReadWhole<int8_t>(RawText(columnIndex), columnIndex, stByte);
}

int16_t TDbSQLiteResultSet::GetShort(int32_t columnIndex) {
  int16_t value;
  if (Straight<stShort>(static_cast<size_t>(columnIndex) - 1) &&
      StraightWhole(static_cast<size_t>(columnIndex) - 1, value))
    return value;
  CheckColumnConversion(columnIndex, stShort);
  return ReadWhole<int16_t>(RawText(columnIndex), columnIndex, stShort);
}

int32_t TDbSQLiteResultSet::GetInt(int32_t columnIndex) {
  int32_t value;
  if (Straight<stInteger>(static_cast<size_t>(columnIndex) - 1) &&
      StraightWhole(static_cast<size_t>(columnIndex) - 1, value))
    return value;
  CheckColumnConversion(columnIndex, stInteger);
  return ReadWhole<int32_t>(RawText(columnIndex), columnIndex, stInteger);
}

int64_t TDbSQLiteResultSet::GetLong(int32_t columnIndex) {
  int64_t value;
  if (Straight<stLong>(static_cast<size_t>(columnIndex) - 1) &&
      StraightWhole(static_cast<size_t>(columnIndex) - 1, value))
    return value;
  CheckColumnConversion(columnIndex, stLong);
  return ReadWhole<int64_t>(RawText(columnIndex), columnIndex, stLong);
}

float TDbSQLiteResultSet::GetFloat(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stFloat);
  const char* text = RawText(columnIndex);
  // The engine's floating values are doubles: the single nearest the
  // double, and an error for one beyond the single's range.
  return text ? sql_value_conversion_detail::NarrowFloat<float>(
                    ReadDoubleText(text), TDbConversionContext{columnIndex, 0}, stFloat)
              : 0.0f;
}

double TDbSQLiteResultSet::GetDouble(int32_t columnIndex) {
  const size_t index = static_cast<size_t>(columnIndex) - 1;
  if (Straight<stDouble>(index)) {
    // What the value's text reads as: the float itself (its text is the
    // shortest that reads back the same), an integer's exact double.
    const TSQLiteValue& value = TypedRow[index];
    if (value.Kind == svFloat && std::isfinite(value.Float)) {
      LastWasNull = false;
      return value.Float;
    }
    if (value.Kind == svInteger && value.Integer <= kExactDoubleInteger &&
        value.Integer >= -kExactDoubleInteger) {
      LastWasNull = false;
      return static_cast<double>(value.Integer);
    }
    if (value.Kind == svNull) {
      LastWasNull = true;
      return 0.0;
    }
  }
  CheckColumnConversion(columnIndex, stDouble);
  const char* text = RawText(columnIndex);
  return text ? ReadDoubleText(text) : 0.0;
}

long double TDbSQLiteResultSet::GetBigDecimal(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stBigDecimal);
  const char* text = RawText(columnIndex);
  if (!text) return 0;
  // A decimal text exactly; the engine's other number texts (a double's
  // exponent form, infinities) as the double they stand for.
  long double value = 0;
  const std::string_view number(text);
  if (IsDecimalNumberText(number) && DecimalTextToFloat(number, value)) return value;
  return ReadDoubleText(number);
}

bool TDbSQLiteResultSet::StraightBlob(int32_t columnIndex, std::string_view& bytes) {
  const size_t index = static_cast<size_t>(columnIndex) - 1;
  if (index >= readyCount_ || TypedRow[index].Kind != svBlob || !BinaryColumns[index] ||
      !IsBinaryColumn(columnIndex))
    return false;
  const TSQLiteValue& value = TypedRow[index];
  bytes = std::string_view(value.Bytes ? value.Bytes : "", static_cast<size_t>(value.Length));
  LastWasNull = false;
  return true;
}

TByteDynArray TDbSQLiteResultSet::GetBytes(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stBytes);
  if (std::string_view bytes; StraightBlob(columnIndex, bytes)) return StringToBytes(bytes);
  const char* text = RawText(columnIndex);
  if (!text) return {};
  if (IsBinaryColumn(columnIndex)) return StringToBytes(DecodeSQLiteString(text));
  return StringToBytes(text);
}

TDateTime TDbSQLiteResultSet::ReadMoment(const char* text, const char* pattern) {
  if (!text) return 0;
  // The texts this layer writes ("yyyy-mm-dd hh:mm:ss.fff", "hh:mm:ss.fff")
  // are read exactly, fraction included; other texts by fixed positions.
  TDbMomentParts parts;
  if (pattern == kColonTimePattern && ReadTimeText(text, parts)) return DurationPartsToDays(parts);
  long double days = 0;
  // The common whole-second text first: the same day count, read at once.
  if (pattern == kDashedDatePattern && ReadWholeSecondMomentText(text, days))
    return static_cast<TDateTime>(days);
  if (pattern == kDashedDatePattern && ReadDateTimeText(text, parts) &&
      MomentPartsToDays(parts, days))
    return static_cast<TDateTime>(days);
  if (MatchWildcard(pattern, text)) return AnsiSqlTextToDateTime(text);
  return DecodeCompactTimestampText(text);
}

TDateTime TDbSQLiteResultSet::GetDate(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stDate);
  const TDateTime value = std::trunc(ReadMoment(RawText(columnIndex), kDashedDatePattern));
  if (value == 0) LastWasNull = true;
  return value;
}

TDateTime TDbSQLiteResultSet::GetTime(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stTime);
  const TDateTime value = ReadMoment(RawText(columnIndex), kColonTimePattern);
  return value - std::trunc(value);
}

TDateTime TDbSQLiteResultSet::GetTimestamp(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stTimestamp);
  const TDateTime value = ReadMoment(RawText(columnIndex), kDashedDatePattern);
  if (value == 0) LastWasNull = true;
  return value;
}

Ref<IDbBlob> TDbSQLiteResultSet::GetBlob(int32_t columnIndex) {
  CheckBlobColumn(columnIndex);
  if (std::string_view bytes; StraightBlob(columnIndex, bytes))
    return Ref<IDbBlob>(
        TDbAbstractBlob::CreateFromBuffer(bytes.data(), static_cast<int32_t>(bytes.size())));
  const char* text = RawText(columnIndex);
  if (!text) return Ref<IDbBlob>(TDbAbstractBlob::CreateFromBuffer(nullptr, 0));
  const std::string value = IsBinaryColumn(columnIndex) ? DecodeSQLiteString(text) : text;
  return Ref<IDbBlob>(
      TDbAbstractBlob::CreateFromBuffer(value.data(), static_cast<int32_t>(value.size())));
}

void TDbSQLiteResultSet::FetchInto(TDbRowAccessor& accessor) {
  CheckClosed();
  if (RowNo < 1 || RowNo > LastRowNo || !HasRow()) throw EDbSQLException(SRowDataIsNotAvailable);
  const std::vector<TDbSQLType>& types = accessor.ColumnTypes();
  // The direct path needs the buffer's columns to be this result's columns
  // with their own types; anything else goes the getters' way. A layout
  // found to be so is known again by its number while the column types
  // stay (they change only when the metadata loads).
  const bool loaded = Metadata->IsLoaded();
  if (accessor.LayoutId() != sameLayout_ || loaded != sameLoaded_) {
    bool same = types.size() == static_cast<size_t>(ColumnCount);
    for (int i = 0; same && i < ColumnCount; ++i)
      same = ColumnsInfo->Column(i)->ColumnType == types[static_cast<size_t>(i)];
    if (!same) {
      accessor.FetchFrom(this);
      return;
    }
    sameLayout_ = accessor.LayoutId();
    sameLoaded_ = loaded;
  }
  TDbBlobArena* arena = accessor.RowStore() ? &accessor.RowStore()->BlobArena() : nullptr;
  std::string decoded;
  std::string decimalText;
  for (int i = 0; i < ColumnCount; ++i) {
    const int32_t column = i + 1;
    const TDbSQLType type = types[static_cast<size_t>(i)];
    const char* value;
    // The column's blob bytes, when taken straight.
    bool straightBlob = false;
    std::string_view blobBytes;
    if (Typed) {
      // The values whose text would read as the value itself are stored
      // straight; the others are read from that text below.
      const TSQLiteValue& typed = TypedRow[i];
      if (typed.Kind == svNull) continue;
      if (typed.Kind == svInteger) {
        const int64_t whole = typed.Integer;
        switch (type) {
          case stShort:
            if (whole >= INT16_MIN && whole <= INT16_MAX) {
              accessor.Put<stShort>(column, static_cast<int16_t>(whole));
              continue;
            }
            break;
          case stInteger:
            if (whole >= INT32_MIN && whole <= INT32_MAX) {
              accessor.Put<stInteger>(column, static_cast<int32_t>(whole));
              continue;
            }
            break;
          case stLong:
            accessor.Put<stLong>(column, whole);
            continue;
          case stBigDecimal: {
            // An integer's text, and its extended float exactly.
            char digits[24];
            const char* const end = std::to_chars(digits, digits + sizeof digits, whole).ptr;
            accessor.Put<stBigDecimal>(
                column, TDbDecimal(static_cast<long double>(whole),
                                   std::string_view(digits, static_cast<size_t>(end - digits))));
            continue;
          }
          case stDouble:
            if (whole <= kExactDoubleInteger && whole >= -kExactDoubleInteger) {
              accessor.Put<stDouble>(column, static_cast<double>(whole));
              continue;
            }
            break;
          default:
            break;
        }
      } else if (typed.Kind == svFloat) {
        if (type == stDouble && std::isfinite(typed.Float)) {
          accessor.Put<stDouble>(column, typed.Float);
          continue;
        }
        long double exact;
        if (type == stBigDecimal &&
            ScaledFloatDecimal(typed.Float, ColumnsInfo->Column(i)->Scale, decimalText, exact)) {
          accessor.Put<stBigDecimal>(column, TDbDecimal(exact, decimalText));
          continue;
        }
      } else if (typed.Kind == svText && !BinaryColumns[static_cast<size_t>(i)] &&
                 IsPlainAscii(typed.Bytes, static_cast<size_t>(typed.Length))) {
        const std::string_view text(typed.Bytes, static_cast<size_t>(typed.Length));
        if (type == stString) {
          accessor.Put<stString>(column, text);
          continue;
        }
        if (type == stAsciiStream) {
          accessor.PutText(column, text);
          continue;
        }
        long double days;
        if (type == stTimestamp && ReadWholeSecondMomentText(text, days)) {
          accessor.PutWholeSecondTimestamp(column, days);
          continue;
        }
      }
      if (typed.Kind == svBlob && BinaryColumns[static_cast<size_t>(i)] &&
          (type == stBytes || type == stBinaryStream)) {
        // The blob's own bytes: what decoding its coded text gives.
        blobBytes =
            std::string_view(typed.Bytes ? typed.Bytes : "", static_cast<size_t>(typed.Length));
        value = blobBytes.data();
        straightBlob = true;
      } else {
        value = TypedText(static_cast<size_t>(i));
      }
    } else {
      value = RowValues[i];
    }
    if (!value) continue;
    std::string_view text(value);
    switch (type) {
      case stBinaryStream:
      case stBytes:
        if (straightBlob) {
          text = blobBytes;
          break;
        }
        decoded = DecodeSQLiteString(text);
        text = decoded;
        break;
      case stAsciiStream:
        accessor.PutText(column, text);
        continue;
      case stDate:
      case stTimestamp: {
        // The dashed text exactly (every digit of its fraction: the
        // cache's moments hold microseconds beside the nearest double).
        TDbMomentParts parts;
        long double days = 0;
        if (type == stTimestamp && ReadDateTimeText(text, parts) &&
            MomentPartsToDays(parts, days)) {
          accessor.Put<stTimestamp>(column, days);
          continue;
        }
        // A text that is no date stays null, as the getters read it.
        TDateTime moment = ReadMoment(value, kDashedDatePattern);
        if (type == stDate) moment = std::trunc(moment);
        if (moment == 0) continue;
        if (type == stDate)
          accessor.Put<stDate>(column, moment);
        else
          accessor.Put<stTimestamp>(column, moment);
        continue;
      }
      case stTime: {
        const TDateTime moment = ReadMoment(value, kColonTimePattern);
        accessor.Put<stTime>(column, moment - std::trunc(moment));
        continue;
      }
      default:
        break;
    }
    VisitSqlType(type, [&](auto tag) {
      constexpr TDbSQLType T = decltype(tag)::Type;
      if constexpr (T != stUnknown) {
        bool isNull = false;
        const TDbSqlValue<T> converted =
            ReadTextValue<T>(text, kSQLiteTextPolicy, isNull, arena, TDbConversionContext{});
        if (!isNull) accessor.Put<T>(column, converted);
      }
    });
  }
}
