/*
 * Turns the current result of a DB-Library handle into typed column values. The constructor opens
 * the set at once and records the native type of each column; Next then moves the handle on by one
 * row, and the getters read that row through Data, many of them by way of Read. The handle comes
 * from the connection and is shared with whatever else runs on it, so rows must be read before the
 * process is moved on. Client errors are raised through the connection after the calls.
 */
#include "db/drivers/dblib/dblib_result_set.h"

#include <cstring>

#include "db/core/messages.h"
#include "db/dbc/abstract_blob.h"
#include "db/dbc/column_info.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/dblib/dblib_utils.h"
#include "platform/rtl/format.h"

namespace {

constexpr int kRegularRow = -1;

// Only spaces are cut, not tabs or zero bytes: "ab" followed by two spaces, length 4, gives "ab".
// All blanks, or a length of zero or less, give an empty string.
std::string TrimRightBlanks(const char* data, int32_t length) {
  while (length > 0 && data[length - 1] == ' ') --length;
  return std::string(data, static_cast<size_t>(length > 0 ? length : 0));
}

}  // namespace

TDbDBLibResultSet::TDbDBLibResultSet(const Ref<IDbStatement>& statement, const std::string& sql)
    : TDbAbstractResultSet(statement, sql), sql_(sql) {
  connection_ = RefCast<IDbDBLibConnection>(statement->GetConnection());
  plainDriver_ = connection_->GetPlainDriver();
  handle_ = connection_->GetConnectionHandle();
  // Open uses the handle and the driver, so it comes last; if it throws, no object is created.
  Open();
}

TDbDBLibResultSet::~TDbDBLibResultSet() = default;

void TDbDBLibResultSet::Open() {
  if (plainDriver_->dbcmdrow(handle_) != 1)
    throw EDbSQLException("Cannot retrieve Resultset data");
  ColumnsInfo->Clear();
  columnCount_ = plainDriver_->dbnumcols(handle_);
  // The client counts columns from 1, so one extra slot lets its numbers index directly: three
  // columns give four entries, with slot 0 unused.
  columnTypes_.assign(static_cast<size_t>(columnCount_) + 1, 0);
  for (int i = 1; i <= columnCount_; ++i) {
    const int16_t type = static_cast<int16_t>(plainDriver_->dbcoltype(handle_, i));
    auto* column = new TDbColumnInfo;
    column->ColumnLabel = plainDriver_->dbcolname(handle_, i);
    column->ColumnName = column->ColumnLabel;
    column->ColumnType = DBLibTypeToSQLType(type);
    column->Currency = type == dbtMoney || type == dbtMoneyN || type == dbtMoney4;
    // This is the client's maximum length of the column in bytes, for numbers too, not a count of
    // digits.
    column->Precision = plainDriver_->dbcollen(handle_, i);
    column->Scale = 0;
    column->Signed = type != dbtInt1;
    // Money, decimals and the client's floats are read as doubles: not the
    // server's value exactly, so no row is found or written by them.
    column->Exact = !(column->Currency || type == dbtDecimal || type == dbtNumeric ||
                      type == dbtReal || type == dbtFloat8);
    ColumnsInfo->Add(column);
    columnTypes_[static_cast<size_t>(i)] = type;
  }
  TDbAbstractResultSet::Open();
}

bool TDbDBLibResultSet::Next() {
  CheckClosed();
  if (connection_->GetPlainDriver()->GetProtocol() == "mssql" && plainDriver_->dbdead(handle_))
    throw EDbSQLException(SDBLibConnectionLost);
  // Zero means no limit. With MaxRows 2 the third call stops here, without asking the client for
  // another row.
  if (MaxRows > 0 && RowNo >= MaxRows) return false;
  const int code = plainDriver_->dbnextrow(handle_);
  if (code == kRegularRow) {
    ++RowNo;
    LastRowNo = RowNo;
    return true;
  }
  if (code == 0) connection_->RaiseOnDBLibError(lgOther, "NEXT", "dbnextrow");
  // The position rests one past the last row: after three rows RowNo becomes 4, and further calls
  // keep it there.
  RowNo = LastRowNo + 1;
  return false;
}

void TDbDBLibResultSet::Close() {
  // The handle is only forgotten, not closed: the statement goes on using the same process.
  handle_ = nullptr;
  columnTypes_.clear();
  TDbAbstractResultSet::Close();
}

void TDbDBLibResultSet::CheckColumnIndex(int32_t columnIndex) {
  if (columnIndex < 1 || columnIndex > columnCount_)
    throw EDbSQLException(Format("Column with index %d is not accessable", columnIndex));
}

const uint8_t* TDbDBLibResultSet::Data(int32_t columnIndex, int32_t& length, int16_t& type) {
  CheckClosed();
  CheckColumnIndex(columnIndex);
  length = plainDriver_->dbdatlen(handle_, columnIndex);
  const uint8_t* data = plainDriver_->dbdata(handle_, columnIndex);
  type = columnTypes_[static_cast<size_t>(columnIndex)];
  // The pointer alone decides about NULL; the length plays no part.
  LastWasNull = data == nullptr;
  return data;
}

// For NULL the buffer is left untouched, so the getters preset their result, usually to 0. The
// size must be that of the target type, because the direct copy takes that many bytes without
// looking at the column's length.
bool TDbDBLibResultSet::Read(int32_t columnIndex, int target, void* buffer, int32_t size,
                             const char* checkText) {
  int32_t length;
  int16_t type;
  const uint8_t* data = Data(columnIndex, length, type);
  if (!data) return false;
  if (type == target) {
    std::memcpy(buffer, data, static_cast<size_t>(size));
  } else {
    std::memset(buffer, 0, static_cast<size_t>(size));
    plainDriver_->dbconvert(handle_, type, data, length, target, static_cast<uint8_t*>(buffer),
                            size);
  }
  connection_->RaiseOnDBLibError(lgOther, checkText);
  return true;
}

// Unlike the getters, this does not change LastWasNull.
bool TDbDBLibResultSet::IsNull(int32_t columnIndex) {
  CheckClosed();
  CheckColumnIndex(columnIndex);
  return plainDriver_->dbdata(handle_, columnIndex) == nullptr;
}

std::string TDbDBLibResultSet::GetString(int32_t columnIndex) {
  int32_t length;
  int16_t type;
  const uint8_t* data = Data(columnIndex, length, type);
  if (!data) return std::string();
  std::string result;
  if (type == dbtChar || type == dbtText) {
    result = TrimRightBlanks(reinterpret_cast<const char*>(data), length);
  } else if (type == dbtImage) {
    // Image data keeps each byte, trailing blanks included.
    result.assign(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
  } else {
    // Other types are converted to text in this buffer. The return value is the text's length;
    // zero or a negative value leaves the result empty.
    char buffer[4001];
    const int32_t converted = plainDriver_->dbconvert(
        handle_, type, data, length, dbtChar, reinterpret_cast<uint8_t*>(buffer), sizeof buffer);
    if (converted > 0) result = TrimRightBlanks(buffer, converted);
  }
  connection_->RaiseOnDBLibError(lgOther, "GETSTRING");
  return result;
}

bool TDbDBLibResultSet::GetBoolean(int32_t columnIndex) {
  uint8_t value = 0;
  Read(columnIndex, dbtBit, &value, 1, "GETBOOLEAN");
  return value != 0;
}

int8_t TDbDBLibResultSet::GetByte(int32_t columnIndex) {
  uint8_t value = 0;
  Read(columnIndex, dbtInt1, &value, 1, "GETBYTE");
  // The bits are kept and the sign is not: a stored 200 leaves here as -56, and GetShort casts it
  // back to 200.
  return static_cast<int8_t>(value);
}

int16_t TDbDBLibResultSet::GetShort(int32_t columnIndex) {
  int32_t length;
  int16_t type;
  // Called for the column type only; the value is fetched again below.
  Data(columnIndex, length, type);
  // A one-byte column is unsigned: it is widened, not reinterpreted.
  if (type == dbtInt1) return static_cast<uint8_t>(GetByte(columnIndex));
  int16_t value = 0;
  Read(columnIndex, dbtInt2, &value, 2, "GETSHORT");
  return value;
}

int32_t TDbDBLibResultSet::GetInt(int32_t columnIndex) {
  int32_t value = 0;
  Read(columnIndex, dbtInt4, &value, 4, "GETINT");
  return value;
}

int64_t TDbDBLibResultSet::GetLong(int32_t columnIndex) {
  int32_t length;
  int16_t type;
  const uint8_t* data = Data(columnIndex, length, type);
  // A NULL also falls through to GetInt, which returns 0 with LastWasNull set.
  if (data && type == dbtInt8) {
    int64_t value;
    std::memcpy(&value, data, 8);
    return value;
  }
  return GetInt(columnIndex);
}

float TDbDBLibResultSet::GetFloat(int32_t columnIndex) {
  float value = 0;
  Read(columnIndex, dbtReal, &value, 4, "GETFLOAT");
  return value;
}

double TDbDBLibResultSet::GetDouble(int32_t columnIndex) {
  double value = 0;
  Read(columnIndex, dbtFloat8, &value, 8, "GETDOUBLE");
  return value;
}

long double TDbDBLibResultSet::GetBigDecimal(int32_t columnIndex) { return GetDouble(columnIndex); }

TByteDynArray TDbDBLibResultSet::GetBytes(int32_t columnIndex) {
  int32_t length;
  int16_t type;
  const uint8_t* data = Data(columnIndex, length, type);
  TByteDynArray bytes;
  connection_->RaiseOnDBLibError(lgOther, "GETBYTES");
  // The bytes are the native layout, without conversion: a dbtInt4 column gives its four raw
  // bytes.
  if (data && length > 0) bytes.assign(data, data + length);
  return bytes;
}

TDateTime TDbDBLibResultSet::GetTimestamp(int32_t columnIndex) {
  uint8_t value[8] = {};
  if (!Read(columnIndex, dbtDateTime, value, 8, "GETTIMESTAMP")) return 0;
  return DBLibDateTimeToDateTime(value);
}

TDateTime TDbDBLibResultSet::GetDate(int32_t columnIndex) {
  // The whole part counts days and the fraction is the time of day: 45000.75 gives 45000 here and
  // 0.75 in GetTime.
  return static_cast<double>(static_cast<int64_t>(GetTimestamp(columnIndex)));
}

TDateTime TDbDBLibResultSet::GetTime(int32_t columnIndex) {
  const double moment = GetTimestamp(columnIndex);
  return moment - static_cast<double>(static_cast<int64_t>(moment));
}

Ref<IDbBlob> TDbDBLibResultSet::GetBlob(int32_t columnIndex) {
  CheckClosed();
  CheckColumnIndex(columnIndex);
  CheckBlobColumn(columnIndex);
  int32_t length;
  int16_t type;
  const uint8_t* data = Data(columnIndex, length, type);
  // NULL gives a new blob object, not a null reference, so callers can use the result without a
  // check.
  if (!data) return Ref<IDbBlob>(new TDbAbstractBlob());
  return Ref<IDbBlob>(TDbAbstractBlob::CreateFromBuffer(data, length));
}

bool TDbDBLibResultSet::MoveAbsolute(int32_t) { RaiseForwardOnly(); }
