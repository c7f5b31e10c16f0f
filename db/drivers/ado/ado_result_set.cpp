// Reading an ADO record set as the layer's result set.

#include "db/drivers/ado/ado_result_set.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <type_traits>

#include "db/core/exact_text.h"
#include "db/core/messages.h"
#include "db/core/text_utils.h"
#include "db/dbc/abstract_blob.h"
#include "db/dbc/dbc_utils.h"
#include "db/dbc/sql_exception.h"
#include "db/dbc/sql_value_conversion.h"
#include "db/drivers/ado/ado_utils.h"
#include "platform/ado/ado_connection.h"
#include "platform/ado/ado_recordset.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text.h"

namespace {

[[noreturn]] void RaiseConversion(int32_t column, const char* from, TDbSQLType target) {
  throw EDbSQLException(Format("Convertion is not possible for column %d from %s to %s", column,
                               from, GetSqlTypeName(target)));
}

// The fraction digits of a date-time text: the column's scale (as the
// server writes it), more where the value has more.
std::string FractionText(uint32_t nanos, int32_t scale) {
  if (nanos == 0 && (scale <= 0 || scale > 9)) return std::string();
  char digits[10];
  std::snprintf(digits, sizeof digits, "%09u", nanos % 1000000000u);
  size_t n = 9;
  while (n > 0 && digits[n - 1] == '0') --n;
  if (scale > 0 && scale <= 9) n = std::max<size_t>(n, static_cast<size_t>(scale));
  if (n == 0) return std::string();
  return "." + std::string(digits, n);
}

std::string MomentText(const TAdoMoment& m, bool withTime, int32_t scale) {
  char text[64];
  if (!withTime) {
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", m.Year, m.Month, m.Day);
    return text;
  }
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02u:%02u:%02u", m.Year, m.Month, m.Day, m.Hour,
                m.Minute, m.Second);
  return text + FractionText(m.Fraction, scale);
}

// The exact day count of a moment; false for a date that does not exist.
TDbMomentParts PartsOf(const TAdoMoment& m) {
  TDbMomentParts parts;
  parts.Year = m.Year;
  parts.Month = m.Month;
  parts.Day = m.Day;
  parts.Hours = m.Hour;
  parts.Minutes = m.Minute;
  parts.Seconds = m.Second;
  parts.Micros = static_cast<int>(m.Fraction / 1000u);
  return parts;
}

bool MomentDays(const TAdoMoment& m, long double& days) {
  return MomentPartsToDays(PartsOf(m), days);
}

// The nearest TDateTime of an exact day count that stays on its day (late
// in the calendar 23:59:59.999999 would round to the next midnight).
TDateTime NearestDateTime(long double days) {
  TDateTime value = static_cast<TDateTime>(days);
  const TDateTime day = static_cast<TDateTime>(days >= 0 ? std::floor(days) : std::ceil(days));
  if (days >= 0 && value >= day + 1) value = std::nextafter(day + 1, day);
  if (days < 0 && value <= day - 1) value = std::nextafter(day - 1, day);
  return value;
}

// A time text as the layer writes it ("[-]hh:mm:ss[.ffffff]"), with the
// column's scale as its fraction digits at least.
std::string TimeTextOf(const TDbMomentParts& p, int32_t scale) {
  char text[48];
  std::snprintf(text, sizeof text, "%s%02d:%02d:%02d", p.Negative ? "-" : "", p.Hours, p.Minutes,
                p.Seconds);
  return text + FractionText(static_cast<uint32_t>(p.Micros) * 1000u, scale);
}

// A decimal text's value: a number, or NaN and the infinities as some
// servers write them. False for any other text.
bool DecimalValue(std::string_view text, long double& value) {
  if (IsDecimalNumberText(text)) {
    DecimalTextToFloat(text, value);
    return true;
  }
  const std::string upper = UpperCase(std::string(text));
  if (upper == "NAN") {
    value = std::numeric_limits<long double>::quiet_NaN();
    return true;
  }
  if (upper == "INFINITY" || upper == "+INFINITY" || upper == "INF") {
    value = std::numeric_limits<long double>::infinity();
    return true;
  }
  if (upper == "-INFINITY" || upper == "-INF") {
    value = -std::numeric_limits<long double>::infinity();
    return true;
  }
  return false;
}

// The nearest F (double or long double) of a plain decimal text
// ("[-]digits[.digits]", at most 18 digits): the quotient of its digits and
// a power of ten, both exact in F, rounded once, which is the nearest value
// the general reader finds too (zero without a sign, as there). False for
// any other text, which the general reader takes.
template <class F>
bool PlainDecimalNearest(std::string_view text, F& value) {
  constexpr bool kDouble = std::is_same_v<F, double>;
  // 10^k is exact in F up to these powers; the digits up to 2^53 in a
  // double, any 18 digits in a long double.
  constexpr int kScaleLimit = kDouble ? 22 : 27;
  constexpr uint64_t kDigitLimit = kDouble ? (uint64_t{1} << 53) : ~uint64_t{0};
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) i = 1;
  uint64_t digits = 0;
  int count = 0;
  int scale = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      if (++count > 18) return false;
      digits = digits * 10 + static_cast<uint64_t>(c - '0');
      if (point) ++scale;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (count == 0 || digits > kDigitLimit || scale > kScaleLimit) return false;
  if (digits == 0) {
    value = 0;
    return true;
  }
  F power = 1;
  for (int k = 0; k < scale; ++k) power *= 10;
  const F quotient = static_cast<F>(digits) / power;
  value = negative ? -quotient : quotient;
  return true;
}

constexpr bool IsIntegerGetter(TDbSQLType t) {
  return t == stByte || t == stShort || t == stInteger || t == stLong;
}

}  // namespace

void TDbAdoResultSetMetadata::LoadColumn(int32_t position, TDbColumnInfo& column,
                                         const Ref<IDbSelectSchema>& schema) {
  const TDbSQLType own = column.ColumnType;
  TDbAbstractResultSetMetadata::LoadColumn(position, column, schema);
  column.ColumnType = own;
}

TDbAdoResultSet::TDbAdoResultSet(const Ref<IDbStatement>& statement,
                                 const std::shared_ptr<TAdoRecordset>& recordset,
                                 const std::string& sql)
    : TDbAbstractResultSet(statement, sql), recordset_(recordset) {
  Ref<IDbConnection> connection = statement ? statement->GetConnection() : nullptr;
  SetMetadata(new TDbAdoResultSetMetadata(connection ? connection->GetMetadata() : nullptr, sql,
                                          this));
  SetType(rkScrollInsensitive);
  Open();
}

bool TDbAdoResultSet::SizesBoundValues() {
  const std::vector<TAdoColumnDesc>& descriptions = recordset_->ColumnInfo();
  const std::shared_ptr<TAdoConnection>& connection = recordset_->ActiveConnection();
  const bool bound = connection && connection->DeclaredSizesBoundValues();
  for (int32_t i = 0; i < static_cast<int32_t>(descriptions.size()); ++i) {
    const TAdoColumnDesc& d = descriptions[static_cast<size_t>(i)];
    if (d.Flags & kColumnLong) continue;  // kept as a stream
    // Stored texts read as dates: of any length, and (but a MariaDB
    // server's own forms) whether each names its row is known only from
    // all of them.
    if ((d.Flags & kColumnStoredTexts) && !mariaDb_) return false;
    // Where the source's sizes are no bound, only values of a fixed size
    // are described without them.
    if (!bound) {
      switch (d.Type) {
        case adBoolean: case adTinyInt: case adUnsignedTinyInt: case adSmallInt:
        case adUnsignedSmallInt: case adInteger: case adUnsignedInt: case adBigInt:
        case adUnsignedBigInt: case adSingle: case adDouble: case adCurrency: case adDate:
        case adDBDate:
          continue;
        default:
          return false;
      }
    }
    switch (d.Type) {
      case adDecimal:
      case adNumeric:
      case adVarNumeric:
        if (d.DefinedSize <= 0 ||
            recordset_->LongestBytes(i) > static_cast<size_t>(d.DefinedSize) + 2)
          return false;
        break;
      case adDBTime:
      case adDBTimeStamp:
      case adFileTime:
        if (recordset_->FractionDigits(i) > d.Scale) return false;
        break;
      default:
        if (recordset_->LongestBytes(i) > 0 || recordset_->ColumnKeepsBytes(i))
          if (d.DefinedSize <= 0 ||
              recordset_->LongestBytes(i) > static_cast<size_t>(d.DefinedSize))
            return false;
        break;
    }
  }
  return true;
}

bool TDbAdoResultSet::StoredTextsAreWritten(int32_t column, TNative native) {
  if (native != nkTime && (!recordset_->KeepsStoredTexts(column) ||
                           recordset_->UnreadStoredTexts(column) > 0))
    return false;
  const TAdoRecordset::TColumnCells cells = recordset_->Cells(column);
  const int64_t rows = recordset_->RecordCount();
  for (int64_t k = 0; k < rows; ++k) {
    const size_t row = static_cast<size_t>(k);
    if (cells.IsNull(row)) continue;
    const std::string_view text = cells.Bytes(row);
    std::string written;
    if (native == nkTime) {
      TDbMomentParts parts;
      if (!ReadTimeText(text, parts)) return false;
      written = TimeText(DurationPartsToDays(parts), -1);
    } else {
      const TAdoMoment& m = cells.Moments[row];
      long double days = 0;
      if (!MomentDays(m, days)) return false;
      if (native == nkDate) {
        written = MomentText(m, false, 0);
      } else {
        if (m.Fraction % 1000 != 0) return false;  // beyond the microsecond
        written = TimestampText(days, -1);
      }
    }
    if (written != text) return false;
  }
  return true;
}

void TDbAdoResultSet::TakeCells() {
  cells_.clear();
  for (int32_t i = 0; i < fieldCount_; ++i) cells_.push_back(recordset_->Cells(i));
  generation_ = recordset_->RowsGeneration();
}

TDbAdoResultSet::~TDbAdoResultSet() = default;

void TDbAdoResultSet::Open() {
  if (!recordset_ || recordset_->State() == adStateClosed)
    throw EDbSQLException(SCanNotRetrieveResultSetData);
  const std::shared_ptr<TAdoConnection>& connection = recordset_->ActiveConnection();
  mariaDb_ = connection && (connection->DataAbilities() & TAdoRecordset::kMariaDBSource) != 0;
  const bool postgreSql =
      connection && (connection->DataAbilities() & TAdoRecordset::kPostgreSQLSource) != 0;
  if (recordset_->ForwardOnly() && !SizesBoundValues()) recordset_->KeepAllRows();
  forwardOnly_ = recordset_->ForwardOnly();
  SetType(forwardOnly_ ? rkForwardOnly : rkScrollInsensitive);
  const std::vector<TAdoColumnDesc>& descriptions = recordset_->ColumnInfo();
  ColumnsInfo->Clear();
  TAdoFields& fields = recordset_->Fields();
  fieldCount_ = fields.Count();
  adoTypes_.assign(static_cast<size_t>(fieldCount_), 0);
  fractionsRendered_.assign(static_cast<size_t>(fieldCount_), false);
  sessionMoments_.assign(static_cast<size_t>(fieldCount_), false);
  natives_.assign(static_cast<size_t>(fieldCount_), nkText);
  scales_.assign(static_cast<size_t>(fieldCount_), 0);
  bool hasAutoIncrement = false;
  if (fieldCount_ > 0) {
    const TAdoProperties& properties = fields.Item(0).Properties();
    for (int32_t i = 0; i < properties.Count(); ++i)
      if (properties.Item(i).Name() == "ISAUTOINCREMENT") {
        hasAutoIncrement = true;
        break;
      }
  }
  for (int32_t i = 0; i < fieldCount_; ++i) {
    TAdoField& field = fields.Item(i);
    auto* column = new TDbColumnInfo;
    const int32_t type = field.Type();
    const int32_t size = field.DefinedSize();
    column->ColumnLabel = field.Name();
    column->ColumnName = field.Name();
    column->ColumnType = AdoTypeToSqlType(type);
    column->ColumnDisplaySize = size < 0 ? 0 : size;
    column->Precision = size < 0 ? 0 : size;
    column->Scale = descriptions[static_cast<size_t>(i)].Scale;
    TNative native = nkText;
    switch (type) {
      case adBoolean:
        native = nkBoolean;
        break;
      case adUnsignedBigInt:
        native = nkUnsigned64;
        break;
      case adSmallInt:
      case adInteger:
      case adTinyInt:
      case adUnsignedTinyInt:
      case adUnsignedSmallInt:
      case adUnsignedInt:
      case adBigInt:
        native = nkInteger;
        break;
      case adSingle:
      case adDouble:
      case adCurrency:
        // Floats have no fixed decimals: their text is the shortest one.
        native = nkDouble;
        column->Scale = 0;
        break;
      case adDecimal:
      case adNumeric:
      case adVarNumeric:
        native = nkDecimal;
        break;
      case adDate:
      case adDBDate:
        native = nkDate;
        break;
      case adDBTime:
        native = nkTime;
        break;
      case adDBTimeStamp:
      case adFileTime:
        native = nkTimestamp;
        break;
      case adBinary:
      case adVarBinary:
      case adLongVarBinary:
        native = nkBytes;
        break;
      default:
        native = nkText;
        break;
    }
    // The result's own texts have the fraction digits the source reports
    // at least (and as many as a value needs); a time or timestamp whose
    // source reports fewer than its values have (a file's texts) is
    // described with as many as they need, so that the row cache's texts
    // keep them too.
    scales_[static_cast<size_t>(i)] = column->Scale;
    if (native == nkTime || native == nkTimestamp)
      column->Scale = std::max(column->Scale, std::min(recordset_->FractionDigits(i), 6));
    natives_[static_cast<size_t>(i)] = native;
    // The row cache keeps decimals and texts in room of the column's
    // precision: a decimal's text has its sign and point beside its
    // digits, a 64-bit unsigned integer up to 20 digits, and a column whose
    // values are longer than declared (a numeric without a precision, a
    // driver that counts the size otherwise) is sized by its values.
    if (native == nkUnsigned64) column->Precision = std::max(column->Precision, 20);
    // (So does a decimal the source describes as text: a SQLite DECIMAL.)
    if (native == nkDecimal ||
        (descriptions[static_cast<size_t>(i)].Flags & kColumnFractionsRendered) != 0)
      column->Precision = column->Precision + 2;
    // PostgreSQL's driver describes a numeric without a precision (any
    // number of digits) as one of 28 digits, 6 of them decimals: such a
    // column's precision bounds no value written.
    if (native == nkDecimal && postgreSql && size == 28 && column->Scale == 6)
      column->WidthBound = false;
    if (native == nkDecimal || native == nkText || native == nkBytes)
      column->Precision = std::max<int32_t>(
          column->Precision,
          static_cast<int32_t>(std::min<size_t>(recordset_->LongestBytes(i), 0x7fffffff)));
    column->Currency = type == adCurrency;
    column->Signed = type == adSmallInt || type == adInteger || type == adSingle ||
                     type == adDouble || type == adCurrency || type == adDecimal ||
                     type == adTinyInt || type == adBigInt || type == adNumeric;
    if (hasAutoIncrement)
      column->AutoIncrement = field.Properties().Item("ISAUTOINCREMENT").Value().AsBoolean();
    const uint32_t flags = descriptions[static_cast<size_t>(i)].Flags;
    // A value the source hands only as a rendering of the stored one does
    // not name its row: two stored values may read alike.
    if (flags & kColumnRendered) column->Exact = false;
    // A date or time column names its rows only where each stored text is
    // the one a write of its value gives (another form of the same moment,
    // "2024-01-01T10:00:00" or "10:00:00.000", would be missed, or another
    // row holding the written form found instead); a forward-only cursor
    // has not seen its later texts.
    // A MariaDB server's texts are its own forms of the values its
    // columns hold (a zero date kept as the server holds it).
    if (flags & kColumnStoredTexts)
      column->Exact = mariaDb_ || (!forwardOnly_ && StoredTextsAreWritten(i, native));
    fractionsRendered_[static_cast<size_t>(i)] = (flags & kColumnFractionsRendered) != 0;
    sessionMoments_[static_cast<size_t>(i)] = (flags & kColumnSessionMoment) != 0;
    if (flags & (kColumnWritable | kColumnWriteUnknown)) {
      column->Writable =
          !field.Properties().Item("BASECOLUMNNAME").Value().IsNull() && !column->AutoIncrement;
      column->ReadOnly = column->AutoIncrement;
    } else {
      column->Writable = false;
      column->ReadOnly = true;
    }
    column->Searchable = (flags & kColumnLong) == 0;
    if (flags & kColumnLong) {
      if (column->ColumnType == stString) column->ColumnType = stAsciiStream;
      if (column->ColumnType == stUnicodeString) column->ColumnType = stUnicodeStream;
    }
    column->Nullable = descriptions[static_cast<size_t>(i)].Nullable ? nlNullable : nlNoNulls;
    ColumnsInfo->Add(column);
    adoTypes_[static_cast<size_t>(i)] = type;
  }
  TakeCells();
  wide_.assign(static_cast<size_t>(fieldCount_), false);
  textRoom_.assign(static_cast<size_t>(fieldCount_), 0);
  for (int32_t i = 0; i < fieldCount_; ++i) {
    if (natives_[static_cast<size_t>(i)] == nkText)
      textRoom_[static_cast<size_t>(i)] = ColumnsInfo->Column(i)->Precision;
    // A text column the record set keeps otherwise than as bytes (a wide
    // one) reads through its variant.
    wide_[static_cast<size_t>(i)] =
        natives_[static_cast<size_t>(i)] == nkText && !recordset_->ColumnKeepsBytes(i);
  }
  settledLayout_ = 0;
  // A forward-only cursor's rows are counted as they are read.
  LastRowNo = forwardOnly_ ? 0 : static_cast<int32_t>(recordset_->RecordCount());
  RowNo = 0;
  firstFetch_ = true;
  TDbAbstractResultSet::Open();
}

void TDbAdoResultSet::Close() {
  recordset_.reset();
  cells_.clear();
  TDbAbstractResultSet::Close();
}

void TDbAdoResultSet::SyncRow() {
  if (recordset_->RowsGeneration() != generation_) TakeCells();
  if (recordset_->EOF_()) {
    RowNo = LastRowNo + 1;
  } else if (recordset_->BOF()) {
    RowNo = 0;
  } else {
    RowNo = static_cast<int32_t>(recordset_->AbsolutePosition());
    if (forwardOnly_ && RowNo > LastRowNo) LastRowNo = RowNo;
  }
}

bool TDbAdoResultSet::Next() {
  CheckClosed();
  if (recordset_->BOF() && recordset_->EOF_()) {
    RowNo = LastRowNo + 1;
    return false;
  }
  if (RowNo == 0 && !firstFetch_) {
    recordset_->MoveFirst();
  } else if (recordset_->BOF()) {
    recordset_->MoveFirst();
  } else if (!recordset_->EOF_() && !firstFetch_) {
    // (A forward-only cursor fetches its next rows here.)
    try {
      recordset_->MoveNext();
    } catch (const EComError& e) {
      RaiseAdoError(e);
    }
  }
  firstFetch_ = false;
  SyncRow();
  return !recordset_->EOF_();
}

bool TDbAdoResultSet::MoveAbsolute(int32_t row) {
  CheckClosed();
  if (forwardOnly_) {
    // Forward only: on to a later row by reading the rows before it.
    if (row < 0 || row < RowNo) RaiseForwardOnly();
    while (RowNo < row && RowNo <= LastRowNo && Next()) {
    }
    return RowNo == row && RowNo >= 1 && RowNo <= LastRowNo;
  }
  const int64_t target = row >= 0 ? row : static_cast<int64_t>(LastRowNo) + 1 + row;
  if (target < 0 || target > LastRowNo + 1) return false;
  firstFetch_ = false;
  if (LastRowNo == 0) {
    RowNo = static_cast<int32_t>(target);
    return false;
  }
  if (target == 0) {
    recordset_->Move(-1, adBookmarkFirst);
  } else {
    recordset_->Move(target - 1, adBookmarkFirst);
  }
  RowNo = static_cast<int32_t>(target);
  return target >= 1 && target <= LastRowNo;
}

Variant TDbAdoResultSet::ReadValue(int32_t columnIndex) {
  CheckCell(columnIndex);
  Variant v = recordset_->CellValue(columnIndex - 1);
  LastWasNull = v.IsNull() || v.IsEmpty();
  return v;
}

bool TDbAdoResultSet::IsNull(int32_t columnIndex) {
  CheckCell(columnIndex);
  if (recordset_->CellIsNull(columnIndex - 1)) return true;
  TDbMomentParts parts;
  return HoldsNoDate(static_cast<size_t>(columnIndex - 1), CellRow(columnIndex), parts);
}

bool TDbAdoResultSet::HoldsNoDate(size_t column, size_t row, TDbMomentParts& parts) const {
  if (natives_[column] != nkDate && natives_[column] != nkTimestamp) return false;
  const TAdoRecordset::TColumnCells& cells = cells_[column];
  if (cells.IsNull(row)) return false;
  parts = PartsOf(cells.Moments[row]);
  long double days = 0;
  return !MomentPartsToDays(parts, days);
}

void TDbAdoResultSet::PutNoDates(TDbRowAccessor& accessor, size_t row) const {
  TDbMomentParts parts;
  for (size_t k = 0; k < static_cast<size_t>(fieldCount_); ++k)
    if (HoldsNoDate(k, row, parts)) accessor.PutNoDate(static_cast<int32_t>(k + 1), parts);
}

bool TDbAdoResultSet::CheckCell(int32_t columnIndex) {
  CheckClosed();
  if (columnIndex < 1 || columnIndex > fieldCount_)
    throw EDbSQLException(Format("Column with index %d is not accessable", columnIndex));
  if (RowNo < 1 || RowNo > LastRowNo) throw EDbSQLException(SCanNotRetrieveResultSetData);
  return true;
}

inline size_t TDbAdoResultSet::CellRow(int32_t columnIndex) {
  if (Closed || columnIndex < 1 || columnIndex > fieldCount_ || RowNo < 1 || RowNo > LastRowNo)
    CheckCell(columnIndex);
  const int64_t row = recordset_->CurrentRowIndex();
  // No current record: the record set's own error.
  if (row < 0) recordset_->CellIsNull(columnIndex - 1);
  return static_cast<size_t>(row);
}

template <TDbSQLType To>
auto TDbAdoResultSet::Read(int32_t columnIndex) {
  using R = TDbGetterValue<To>;
  const size_t row = CellRow(columnIndex);
  const int32_t column = columnIndex - 1;
  const size_t i = static_cast<size_t>(column);
  const TAdoRecordset::TColumnCells& cells = cells_[i];
  const TDbConversionContext context{columnIndex, scales_[i]};
  bool isNull = cells.IsNull(row);
  switch (natives_[i]) {
    case nkInteger:
    case nkUnsigned64:
    case nkBoolean: {
      const int64_t n = cells.Ints[row];
      LastWasNull = isNull;
      if (isNull) return R{};
      if (natives_[i] == nkBoolean) return ConvertSqlValue<stBoolean, To>(n != 0, context);
      if (natives_[i] == nkUnsigned64 && n < 0) {
        // Beyond the signed range: its exact decimal.
        const std::string text = std::to_string(static_cast<uint64_t>(n));
        return ConvertSqlValue<stBigDecimal, To>(
            TDbDecimal(static_cast<long double>(static_cast<uint64_t>(n)), text), context);
      }
      return ConvertSqlValue<stLong, To>(n, context);
    }
    case nkDouble: {
      const double d = cells.Reals[row];
      LastWasNull = isNull;
      if (isNull) return R{};
      if constexpr (To == stString) {
        // A negative zero keeps its sign.
        if (d == 0 && std::signbit(d)) return R("-0");
      }
      return ConvertSqlValue<stDouble, To>(d, context);
    }
    case nkDecimal: {
      LastWasNull = isNull;
      if (isNull) return R{};
      const std::string_view text = cells.Bytes(row);
      if constexpr (To == stDouble) {
        // A plain number's nearest double straight from its text.
        double result = 0;
        if (PlainDecimalNearest(text, result)) return result;
      }
      long double value = 0;
      if (!PlainDecimalNearest(text, value) && !DecimalValue(text, value)) {
        if constexpr (To == stString) return R(text);
        RaiseConversion(columnIndex, "String", To);
      }
      if constexpr (IsIntegerGetter(To)) {
        if (!std::isfinite(value)) RaiseValueOutOfRange(context, text, To);
      }
      return ConvertSqlValue<stBigDecimal, To>(TDbDecimal(value, text), context);
    }
    case nkDate:
    case nkTimestamp: {
      const TAdoMoment& moment = cells.Moments[row];
      long double days = 0;
      // A date that is none reads as null.
      LastWasNull = isNull || !MomentDays(moment, days);
      if (LastWasNull) return R{};
      if constexpr (To == stString) {
        return MomentText(moment, natives_[i] == nkTimestamp, scales_[i]);
      } else {
        const TDateTime nearest = NearestDateTime(days);
        if constexpr (To == stTimestamp) {
          return nearest;
        } else if constexpr (To == stDate || To == stTime) {
          return ConvertSqlValue<stTimestamp, To>(static_cast<long double>(nearest), context);
        } else if constexpr (To == stUnicodeString) {
          return Cp1250ToUtf16(MomentText(moment, natives_[i] == nkTimestamp, scales_[i]));
        } else if constexpr (To == stBytes) {
          return StringToBytes(MomentText(moment, natives_[i] == nkTimestamp, scales_[i]));
        } else {
          RaiseConversion(columnIndex, natives_[i] == nkDate ? "Date" : "Timestamp", To);
        }
      }
    }
    case nkTime: {
      LastWasNull = isNull;
      if (isNull) return R{};
      const std::string_view text = cells.Bytes(row);
      TDbMomentParts parts;
      if (!ReadTimeText(text, parts)) {
        // A date-time text in a time column (a file written with a
        // timestamp there): its time of day.
        if (!ReadDateTimeText(text, parts)) return ConvertSqlValue<stString, To>(text, context);
        parts.Year = parts.Month = parts.Day = 0;
        parts.Negative = false;
      }
      if constexpr (To == stString) {
        return TimeTextOf(parts, scales_[i]);
      } else if constexpr (To == stUnicodeString) {
        return Cp1250ToUtf16(TimeTextOf(parts, scales_[i]));
      } else if constexpr (To == stDate || To == stTime || To == stTimestamp) {
        return ConvertSqlValue<stTime, To>(DurationPartsToDays(parts), context);
      } else {
        RaiseConversion(columnIndex, "Time", To);
      }
    }
    case nkBytes: {
      LastWasNull = isNull;
      if (isNull) return R{};
      const std::string_view bytes = cells.Bytes(row);
      if constexpr (To == stString) {
        return R(bytes);
      } else if constexpr (To == stBytes) {
        return TByteDynArray(bytes.begin(), bytes.end());
      } else {
        RaiseConversion(columnIndex, "Bytes", To);
      }
    }
    case nkText:
    default: {
      if (wide_[i]) {
        // A wide text.
        const Variant v = ReadValue(columnIndex);
        if (LastWasNull) return R{};
        const std::string narrow = v.AsString();
        return ConvertSqlValue<stString, To>(std::string_view(narrow), context);
      }
      LastWasNull = isNull;
      if (isNull) return R{};
      std::string_view text = cells.Bytes(row);
      // The padding of fixed-width text is no part of the value.
      if (adoTypes_[i] == adChar || adoTypes_[i] == adWChar)
        while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
      if constexpr (IsIntegerGetter(To) || To == stFloat || To == stDouble || To == stBigDecimal) {
        // A text that is no number at all is refused, not read as zero.
        const std::string number = Trim(std::string(text));
        long double ignored = 0;
        if (!DecimalValue(number, ignored)) RaiseConversion(columnIndex, "String", To);
        return ConvertSqlValue<stString, To>(std::string_view(number), context);
      }
      return ConvertSqlValue<stString, To>(text, context);
    }
  }
}

std::string TDbAdoResultSet::GetString(int32_t columnIndex) { return Read<stString>(columnIndex); }

std::u16string TDbAdoResultSet::GetUnicodeString(int32_t columnIndex) {
  return Read<stUnicodeString>(columnIndex);
}

bool TDbAdoResultSet::GetBoolean(int32_t columnIndex) { return Read<stBoolean>(columnIndex); }
int8_t TDbAdoResultSet::GetByte(int32_t columnIndex) { return Read<stByte>(columnIndex); }
int16_t TDbAdoResultSet::GetShort(int32_t columnIndex) { return Read<stShort>(columnIndex); }
int32_t TDbAdoResultSet::GetInt(int32_t columnIndex) { return Read<stInteger>(columnIndex); }
int64_t TDbAdoResultSet::GetLong(int32_t columnIndex) { return Read<stLong>(columnIndex); }
float TDbAdoResultSet::GetFloat(int32_t columnIndex) { return Read<stFloat>(columnIndex); }
double TDbAdoResultSet::GetDouble(int32_t columnIndex) { return Read<stDouble>(columnIndex); }
long double TDbAdoResultSet::GetBigDecimal(int32_t columnIndex) {
  return Read<stBigDecimal>(columnIndex);
}
TDateTime TDbAdoResultSet::GetDate(int32_t columnIndex) { return Read<stDate>(columnIndex); }
TDateTime TDbAdoResultSet::GetTime(int32_t columnIndex) { return Read<stTime>(columnIndex); }
TDateTime TDbAdoResultSet::GetTimestamp(int32_t columnIndex) {
  return Read<stTimestamp>(columnIndex);
}

TByteDynArray TDbAdoResultSet::GetBytes(int32_t columnIndex) { return Read<stBytes>(columnIndex); }

Ref<IDbBlob> TDbAdoResultSet::GetBlob(int32_t columnIndex) {
  CheckCell(columnIndex);
  const int32_t column = columnIndex - 1;
  std::string_view bytes;
  bool isNull = false;
  // A null reads as an empty blob, as on the other engines; an empty value
  // as a blob of no bytes (which is no null).
  if (recordset_->CellBytes(column, bytes, isNull)) {
    LastWasNull = isNull;
    if (isNull) return Ref<IDbBlob>(TDbAbstractBlob::CreateFromStream(nullptr));
    if (bytes.size() > 0x7fffffff) throw EDbSQLException("The value is too long for a blob");
    return Ref<IDbBlob>(
        TDbAbstractBlob::CreateFromBuffer(bytes.data(), static_cast<int32_t>(bytes.size())));
  }
  const std::string text = GetString(columnIndex);
  if (LastWasNull) return Ref<IDbBlob>(TDbAbstractBlob::CreateFromStream(nullptr));
  return Ref<IDbBlob>(
      TDbAbstractBlob::CreateFromBuffer(text.data(), static_cast<int32_t>(text.size())));
}

void TDbAdoResultSet::FetchInto(TDbRowAccessor& accessor) {
  const int64_t current =
      Closed || RowNo < 1 || RowNo > LastRowNo ? -1 : recordset_->CurrentRowIndex();
  // The direct path needs the buffer's columns to be this result's columns
  // with their own types (decided once per buffer layout); anything else,
  // and a read without a current record, goes the getters' way.
  if (current >= 0 && settledLayout_ != accessor.LayoutId()) {
    const std::vector<TDbSQLType>& types = accessor.ColumnTypes();
    bool same = types.size() == static_cast<size_t>(fieldCount_) && fieldCount_ > 0;
    for (int32_t i = 0; same && i < fieldCount_; ++i)
      same = ColumnsInfo->Column(i)->ColumnType == types[static_cast<size_t>(i)];
    if (same) settledLayout_ = accessor.LayoutId();
  }
  if (current < 0 || settledLayout_ != accessor.LayoutId()) {
    accessor.FetchFrom(this);
    // The getters read a date that is none as null; the cache keeps it.
    if (current >= 0) PutNoDates(accessor, static_cast<size_t>(current));
    return;
  }
  const size_t row = static_cast<size_t>(current);
  const std::vector<TDbSQLType>& types = accessor.ColumnTypes();
  for (int32_t i = 0; i < fieldCount_; ++i) {
    const size_t k = static_cast<size_t>(i);
    const TAdoRecordset::TColumnCells& cells = cells_[k];
    if (cells.IsNull(row)) continue;  // the column stays null
    const int32_t column = i + 1;
    const TDbConversionContext context{column, scales_[k]};
    switch (natives_[k]) {
      case nkInteger: {
        const int64_t n = cells.Ints[row];
        if (types[k] == stLong) {
          accessor.Put<stLong>(column, n);
          continue;
        }
        if (types[k] == stInteger) {
          accessor.Put<stInteger>(column, ConvertSqlValue<stLong, stInteger>(n, context));
          continue;
        }
        if (types[k] == stShort) {
          accessor.Put<stShort>(column, ConvertSqlValue<stLong, stShort>(n, context));
          continue;
        }
        break;
      }
      case nkBoolean:
        if (types[k] == stBoolean) {
          accessor.Put<stBoolean>(column, cells.Ints[row] != 0);
          continue;
        }
        break;
      case nkDouble:
        if (types[k] == stDouble) {
          accessor.Put<stDouble>(column, cells.Reals[row]);
          continue;
        }
        break;
      case nkDecimal:
        if (types[k] == stBigDecimal) {
          // The exact text beside its nearest extended float.
          const std::string_view text = cells.Bytes(row);
          long double value = 0;
          if (PlainDecimalNearest(text, value) ||
              (IsDecimalNumberText(text) && DecimalTextToFloat(text, value))) {
            accessor.Put<stBigDecimal>(column, TDbDecimal(value, text));
            continue;
          }
        }
        break;
      case nkTimestamp:
        if (types[k] == stTimestamp && scales_[k] <= 6) {
          // The exact day count of a moment its text would give.
          const TAdoMoment& m = cells.Moments[row];
          long double days = 0;
          if (m.Year >= 1 && m.Year <= 9999 && m.Month <= 12 && m.Day <= 31 && m.Hour <= 23 &&
              m.Minute <= 59 && m.Second <= 59 && m.Fraction % 1000 == 0 &&
              MomentDays(m, days)) {
            if (m.Fraction == 0)
              accessor.PutWholeSecondTimestamp(column, days);
            else
              accessor.Put<stTimestamp>(column, days);
            continue;
          }
        }
        break;
      case nkText:
        if (!wide_[k]) {
          std::string_view text = cells.Bytes(row);
          if (types[k] == stString) {
            // The padding of fixed-width text is no part of the value.
            if (adoTypes_[k] == adChar || adoTypes_[k] == adWChar)
              while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
            // A forward-only cursor's columns are described by their first
            // rows: a later value longer than the room they gave is refused,
            // not cut short.
            if (text.size() > static_cast<size_t>(textRoom_[k])) [[unlikely]]
              throw EDbSQLException(Format(
                  "A value of column %d is longer than the column's size (%d characters)",
                  column, textRoom_[k]));
            accessor.Put<stString>(column, text);
            continue;
          }
          if (types[k] == stAsciiStream) {
            // Kept by the cache's row store as text.
            accessor.PutText(column, text);
            continue;
          }
        }
        break;
      default:
        break;
    }
    // (A date that is none takes no direct way: read as null, kept as the
    // server holds it.)
    TDbMomentParts parts;
    if (HoldsNoDate(k, row, parts))
      accessor.PutNoDate(column, parts);
    else
      accessor.FetchColumnFrom(this, column);
  }
}
