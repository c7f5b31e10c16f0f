/*
 * Reads the rows of an Oracle query one at a time and converts the current row's column buffers to
 * the type a caller asks for. The constructor opens the result, which describes the columns and
 * ties one variable to each; Next then makes the client fill those variables. A getter first
 * checks the conversion, then gets its variable through Value, which also checks the row and
 * records whether the value was null, and finally converts by the buffer's type code. The
 * converters call one another for types they do not handle themselves. Since the buffers are
 * shared by all rows, a variable's content holds only until the next fetch.
 */
#include "db/drivers/oracle/oracle_result_set.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "db/core/messages.h"
#include "db/core/text_utils.h"
#include "db/dbc/column_info.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/oracle/oracle_blob.h"
#include "db/drivers/oracle/oracle_connection.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"

namespace {

// Yields null for a connection without the Oracle interface. Callers use the result directly, so
// the statement passed to the constructor must belong to an Oracle connection.
IDbOracleConnection* OracleConnection(const Ref<IDbConnection>& connection) {
  return dynamic_cast<IDbOracleConnection*>(connection.Get());
}

// Raises an error where a plain cast would change the value: 200 asked for as int8_t throws
// instead of turning into -56. Both limits of the target type are accepted.
template <typename T>
T Narrow(int64_t value) {
  if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
    throw ERangeError("Range check error");
  return static_cast<T>(value);
}

}  // namespace

TDbOracleResultSet::TDbOracleResultSet(const Ref<IDbOraclePlainDriver>& plainDriver,
                                       const Ref<IDbStatement>& statement, const std::string& sql,
                                       POCIHandle statementHandle, POCIHandle errorHandle,
                                       bool ownsHandles)
    : TDbAbstractResultSet(statement, sql),
      sql_(sql),
      statementHandle_(statementHandle),
      errorHandle_(errorHandle),
      ownsHandles_(ownsHandles),
      plainDriver_(plainDriver),
      connection_(statement->GetConnection()) {
  // The rows are read only here; an updatable result is a cached one
  // around this (MakeOracleResultSet).
  ResultSetConcurrency = raReadOnly;
  // A destructor does not run for an object whose constructor throws, so the column buffers are
  // freed here.
  try {
    Open();
  } catch (...) {
    // The handles given stay the caller's to free when opening fails.
    FreeVariableList(plainDriver_.Get(), variables_);
    statementHandle_ = errorHandle_ = nullptr;
    throw;
  }
}

TDbOracleResultSet::~TDbOracleResultSet() { ReleaseHandles(); }

// Shared by Close and the destructor. The handles are forgotten even when they belong to someone
// else, so the destructor's run after Close no longer refers to them.
void TDbOracleResultSet::ReleaseHandles() {
  FreeVariableList(plainDriver_.Get(), variables_);
  if (ownsHandles_) FreeStatementHandles(plainDriver_.Get(), statementHandle_, errorHandle_);
  statementHandle_ = errorHandle_ = nullptr;
}

void TDbOracleResultSet::Open() {
  if (ResultSetConcurrency == raUpdatable) throw EDbSQLException(SLiveResultSetsAreNotSupported);
  if (!statementHandle_ || !errorHandle_) throw EDbSQLException(SCanNotRetrieveResultSetData);
  IDbOracleConnection* connection = OracleConnection(connection_);
  IDbOraclePlainDriver* plain = plainDriver_.Get();
  // Describe-only execution supplies the column descriptions without running the query, so columns
  // can be examined and buffers defined before the first row is asked for.
  CheckOracleStatus(plain, errorHandle_,
                    plain->OCIStmtExecute(connection->GetContextHandle(), statementHandle_,
                                          errorHandle_, 1, 0, nullptr, nullptr, OCI_DESCRIBE_ONLY),
                    lgExecute, sql_);
  ub4 count = 0;
  plain->OCIAttrGet(statementHandle_, OCI_HTYPE_STMT, &count, nullptr, OCI_ATTR_PARAM_COUNT,
                    errorHandle_);
  AllocateVariableList(variables_, static_cast<int32_t>(count));
  variables_->SetCount(static_cast<int32_t>(count));
  // Cleared first, so opening again does not append a second set of columns.
  ColumnsInfo->Clear();
  for (int32_t i = 1; i <= static_cast<int32_t>(count); ++i) {
    TDbOracleVariable& variable = variables_->Variable(i);
    variable.Handle = nullptr;
    plain->OCIParamGet(statementHandle_, OCI_HTYPE_STMT, errorHandle_, &variable.Handle,
                       static_cast<ub4>(i));
    ub2 size = 0, type = 0;
    plain->OCIAttrGet(variable.Handle, OCI_DTYPE_PARAM, &size, nullptr, OCI_ATTR_DATA_SIZE,
                      errorHandle_);
    plain->OCIAttrGet(variable.Handle, OCI_DTYPE_PARAM, &type, nullptr, OCI_ATTR_DATA_TYPE,
                      errorHandle_);
    variable.DataType = type;
    variable.DataSize = size;
    variable.Precision = 0;
    variable.Scale = 0;
    // Precision and scale are read for data type 2 only; for other types both stay 0 in the
    // mapping to a column type below.
    if (type == 2) {
      sb2 precision = 0;
      sb1 scale = 0;
      plain->OCIAttrGet(variable.Handle, OCI_DTYPE_PARAM, &precision, nullptr, OCI_ATTR_PRECISION,
                        errorHandle_);
      plain->OCIAttrGet(variable.Handle, OCI_DTYPE_PARAM, &scale, nullptr, OCI_ATTR_SCALE,
                        errorHandle_);
      variable.Precision = precision;
      variable.Scale = scale;
    }
    // Changes only the size passed to the buffer setup. DataSize has already taken the described
    // size and keeps it for the column information.
    if (type == 11 || type == 104) size = 20;
    const TDbSQLType columnType = OracleDataTypeToSQLType(type, variable.Precision, variable.Scale);
    // Must precede the define, which passes on the variable's data address, length and type code;
    // this method sets none of these itself.
    SetUpVariable(plain, connection, variable, columnType, type, size);
    // The client keeps these addresses and writes each fetched row and its null indicator there,
    // so the variable list must not be moved or freed while rows are still being fetched.
    CheckOracleStatus(
        plain, errorHandle_,
        plain->OCIDefineByPos(statementHandle_, &variable.Define, errorHandle_, static_cast<ub4>(i),
                              variable.Data, variable.Length, variable.TypeCode,
                              &variable.Indicator, nullptr, nullptr, OCI_DEFAULT),
        lgExecute, sql_);
    auto* column = new TDbColumnInfo;
    ColumnsInfo->Add(column);
    char* name = nullptr;
    ub4 nameLength = 0;
    plain->OCIAttrGet(variable.Handle, OCI_DTYPE_PARAM, &name, &nameLength, OCI_ATTR_NAME,
                      errorHandle_);
    // The name comes with a separate length and is not relied on to end in a zero byte. A missing
    // name gives an empty label.
    column->ColumnLabel = name ? std::string(name, nameLength) : std::string();
    column->Signed = true;
    column->Nullable = nlNullable;
    column->ColumnType = columnType;
    column->Scale = variable.Scale;
    // For text columns the precision carries the described size: a text column of size 30 reports
    // 30, a number with 10 digits reports 10.
    column->Precision = columnType == stString || columnType == stUnicodeString
                            ? variable.DataSize
                            : variable.Precision;
  }
  TDbAbstractResultSet::Open();
}

// RowNo is 0 before the first row and LastRowNo + 1 after the end. With two rows, successive calls
// give RowNo 1, 2 and then 3 with false; further calls stop at the first test without asking the
// client again. A MaxRows of 0 means no limit. When the limit stops the reading, RowNo does not
// move, so the last row delivered stays current.
bool TDbOracleResultSet::Next() {
  CheckClosed();
  if (RowNo > LastRowNo || (MaxRows > 0 && RowNo >= MaxRows)) return false;
  IDbOraclePlainDriver* plain = plainDriver_.Get();
  sword status;
  // Executing with an iteration count of 1 also fetches the first row into the defined buffers, so
  // a separate fetch is needed only from the second row on.
  if (RowNo == 0) {
    status =
        plain->OCIStmtExecute(OracleConnection(connection_)->GetContextHandle(), statementHandle_,
                              errorHandle_, 1, 0, nullptr, nullptr, OCI_DEFAULT);
  } else {
    status = plain->OCIStmtFetch(statementHandle_, errorHandle_, 1, OCI_FETCH_NEXT, OCI_DEFAULT);
  }
  // No data is the normal end and not an error. If the check returns for another status without
  // raising, the row counts as fetched.
  if (status != OCI_SUCCESS && status != OCI_NO_DATA)
    CheckOracleStatus(plain, errorHandle_, status, lgOther, "FETCH ROW");
  if (status != OCI_NO_DATA) {
    ++RowNo;
    if (LastRowNo < RowNo) LastRowNo = RowNo;
    return true;
  }
  // Moves past the last row, so CheckRow refuses further reading. An empty result goes from 0 to 1
  // with LastRowNo still 0.
  if (LastRowNo >= RowNo) RowNo = LastRowNo + 1;
  return false;
}

void TDbOracleResultSet::Close() {
  ReleaseHandles();
  TDbAbstractResultSet::Close();
}

// Passes only while a fetched row is current: before the first Next RowNo is 0, and after the end
// it exceeds LastRowNo.
void TDbOracleResultSet::CheckRow() {
  CheckClosed();
  if (RowNo < 1 || RowNo > LastRowNo) throw EDbSQLException(SRowDataIsNotAvailable);
}

// Reads the indicator directly, where a negative value marks null, and leaves LastWasNull as the
// last getter set it.
bool TDbOracleResultSet::IsNull(int32_t columnIndex) {
  CheckRow();
  if (!variables_ || columnIndex < 1 || columnIndex > variables_->Count())
    throw EDbSQLException(Format(SColumnIsNotAccessable, columnIndex));
  return variables_->Variable(columnIndex).Indicator < 0;
}

// Returns null for a null value, which each getter turns into its own default such as 0 or an
// empty string; LastWasNull tells that apart from a real 0. The pointer leads into the shared row
// buffers, so it must not be kept across Next or Close.
TDbOracleVariable* TDbOracleResultSet::Value(int32_t columnIndex) {
  CheckRow();
  TDbOracleVariable& variable = variables_->Variable(columnIndex);
  LastWasNull = variable.Indicator < 0 || !variable.Data;
  return LastWasNull ? nullptr : &variable;
}

std::string TDbOracleResultSet::ValueText(TDbOracleVariable& variable, int32_t columnIndex) {
  switch (variable.TypeCode) {
    case SQLT_INT:
      return std::to_string(ValueInteger(variable, columnIndex));
    case SQLT_FLT:
      return FloatToSqlText(*static_cast<double*>(variable.Data));
    case SQLT_STR:
      return static_cast<const char*>(variable.Data);
    case SQLT_TIMESTAMP:
      return DateTimeToAnsiSqlText(ValueDateTime(variable, columnIndex));
    case SQLT_LVC:
    case SQLT_LVB: {
      // Long data starts with a four-byte length followed by the content. The length is limited to
      // what the buffer can hold: with a buffer length of 104, a stored 200 is cut to 100 and a
      // negative one to 0. Building the string by length keeps zero bytes inside the data.
      sb4 length;
      std::memcpy(&length, variable.Data, 4);
      if (length < 0) length = 0;
      if (length > variable.Length - 4) length = variable.Length - 4;
      return std::string(static_cast<const char*>(variable.Data) + 4, static_cast<size_t>(length));
    }
    case SQLT_CLOB:
    case SQLT_BLOB:
      // GetBlob handles these two type codes without calling ValueText, so the two methods do not
      // call each other endlessly.
      return GetBlob(columnIndex)->GetString();
    default:
      return std::string();
  }
}

int64_t TDbOracleResultSet::ValueInteger(TDbOracleVariable& variable, int32_t columnIndex) {
  if (variable.TypeCode == SQLT_INT) {
    // Integer buffers are eight or four bytes wide, and the width decides how many bytes may be
    // read.
    if (variable.Length == 8) {
      int64_t value;
      std::memcpy(&value, variable.Data, 8);
      return value;
    }
    int32_t value;
    std::memcpy(&value, variable.Data, 4);
    return value;
  }
  const long double number = variable.TypeCode == SQLT_FLT
                                 ? *static_cast<double*>(variable.Data)
                                 : SqlTextToFloatDef(ValueText(variable, columnIndex), 0);
  // Cuts the fraction towards zero: 3.9 becomes 3 and -3.9 becomes -3.
  const long double whole = std::trunc(number);
  // Tested before the cast because converting a floating-point value outside the target's range is
  // undefined. The negated form also rejects NaN, for which both comparisons are false.
  if (!(whole >= -9.2233720368547758e18L && whole < 9.2233720368547758e18L))
    throw ERangeError("Range check error");
  return static_cast<int64_t>(whole);
}

long double TDbOracleResultSet::ValueFloat(TDbOracleVariable& variable, int32_t columnIndex) {
  if (variable.TypeCode == SQLT_INT)
    return static_cast<long double>(ValueInteger(variable, columnIndex));
  if (variable.TypeCode == SQLT_FLT) return *static_cast<double*>(variable.Data);
  return SqlTextToFloatDef(ValueText(variable, columnIndex), 0);
}

TDateTime TDbOracleResultSet::ValueDateTime(TDbOracleVariable& variable, int32_t columnIndex) {
  // Other types are parsed from their text. ValueText calls back here only for SQLT_TIMESTAMP, so
  // this cannot loop.
  if (variable.TypeCode != SQLT_TIMESTAMP)
    return AnsiSqlTextToDateTime(ValueText(variable, columnIndex));
  IDbOracleConnection* connection = OracleConnection(connection_);
  IDbOraclePlainDriver* plain = plainDriver_.Get();
  // For a timestamp the buffer holds a pointer to a descriptor, not the date itself, so the parts
  // are asked for through the client.
  POCIHandle descriptor = *static_cast<POCIHandle*>(variable.Data);
  TDateTime date = 0;
  // A pure time column keeps 0 as its day, and a date column skips the time part below. If the
  // client cannot supply a part, that part adds nothing.
  if (variable.ColumnType != stTime) {
    sb2 year = 0;
    ub1 month = 0, day = 0;
    if (plain->OCIDateTimeGetDate(connection->GetEnvironmentHandle(), errorHandle_, descriptor,
                                  &year, &month, &day) == OCI_SUCCESS)
      TryEncodeDate(year, month, day, date);
  }
  if (variable.ColumnType == stTime || variable.ColumnType == stTimestamp) {
    ub1 hour = 0, minute = 0, second = 0;
    ub4 fraction = 0;
    if (plain->OCIDateTimeGetTime(connection->GetEnvironmentHandle(), errorHandle_, descriptor,
                                  &hour, &minute, &second, &fraction) == OCI_SUCCESS) {
      // The fraction is in nanoseconds.
      const TDateTime time =
          EncodeTime(hour, minute, second, static_cast<int>(fraction / 1000000u % 1000u));
      // In a TDateTime the fraction is the time of day even when the day number is negative, so
      // the time is moved away from zero. Day -2 at 06:00 is -2.25; adding would give -1.75, which
      // means 18:00 on day -1.
      date = date < 0 ? date - time : date + time;
    }
  }
  return date;
}

std::string TDbOracleResultSet::GetString(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stString);
  TDbOracleVariable* variable = Value(columnIndex);
  return variable ? ValueText(*variable, columnIndex) : std::string();
}

bool TDbOracleResultSet::GetBoolean(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stBoolean);
  TDbOracleVariable* variable = Value(columnIndex);
  if (!variable) return false;
  if (variable->TypeCode == SQLT_INT || variable->TypeCode == SQLT_FLT)
    return ValueFloat(*variable, columnIndex) != 0;
  // Text that is a whole number from start to end is judged by its value, so "0" is false and "2"
  // is true. Something like "1x" stops before the end and goes to TextToBoolean, as does empty
  // text, which the explicit test keeps from passing as a number.
  const std::string text = ValueText(*variable, columnIndex);
  char* end = nullptr;
  const long long number = std::strtoll(text.c_str(), &end, 10);
  if (!text.empty() && end && *end == 0) return number != 0;
  return TextToBoolean(text);
}

// Like GetShort and GetInt, goes through the 64-bit value and then checks the narrower range, so a
// value that does not fit raises an error.
int8_t TDbOracleResultSet::GetByte(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stByte);
  TDbOracleVariable* variable = Value(columnIndex);
  return variable ? Narrow<int8_t>(ValueInteger(*variable, columnIndex)) : 0;
}

int16_t TDbOracleResultSet::GetShort(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stShort);
  TDbOracleVariable* variable = Value(columnIndex);
  return variable ? Narrow<int16_t>(ValueInteger(*variable, columnIndex)) : 0;
}

int32_t TDbOracleResultSet::GetInt(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stInteger);
  TDbOracleVariable* variable = Value(columnIndex);
  return variable ? Narrow<int32_t>(ValueInteger(*variable, columnIndex)) : 0;
}

int64_t TDbOracleResultSet::GetLong(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stLong);
  TDbOracleVariable* variable = Value(columnIndex);
  return variable ? ValueInteger(*variable, columnIndex) : 0;
}

float TDbOracleResultSet::GetFloat(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stFloat);
  TDbOracleVariable* variable = Value(columnIndex);
  return variable ? static_cast<float>(ValueFloat(*variable, columnIndex)) : 0.0f;
}

double TDbOracleResultSet::GetDouble(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stDouble);
  TDbOracleVariable* variable = Value(columnIndex);
  return variable ? static_cast<double>(ValueFloat(*variable, columnIndex)) : 0.0;
}

long double TDbOracleResultSet::GetBigDecimal(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stBigDecimal);
  TDbOracleVariable* variable = Value(columnIndex);
  return variable ? ValueFloat(*variable, columnIndex) : 0.0L;
}

// Delivers the bytes of the value's text form, not of its buffer: an integer 12 gives the two
// characters "1" and "2".
TByteDynArray TDbOracleResultSet::GetBytes(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stBytes);
  TDbOracleVariable* variable = Value(columnIndex);
  if (!variable) return {};
  const std::string text = ValueText(*variable, columnIndex);
  return TByteDynArray(text.begin(), text.end());
}

TDateTime TDbOracleResultSet::GetDate(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stDate);
  TDbOracleVariable* variable = Value(columnIndex);
  // Truncation fits the sign rule of ValueDateTime: -2.25 gives day -2, where rounding down would
  // give -3.
  return variable ? std::trunc(ValueDateTime(*variable, columnIndex)) : 0;
}

TDateTime TDbOracleResultSet::GetTime(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stTime);
  TDbOracleVariable* variable = Value(columnIndex);
  if (!variable) return 0;
  const TDateTime value = ValueDateTime(*variable, columnIndex);
  // The absolute value restores the time of day for negative days: -2.25 gives 0.25, which is
  // 06:00.
  return std::fabs(value - std::trunc(value));
}

TDateTime TDbOracleResultSet::GetTimestamp(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stTimestamp);
  TDbOracleVariable* variable = Value(columnIndex);
  return variable ? ValueDateTime(*variable, columnIndex) : 0;
}

Ref<IDbBlob> TDbOracleResultSet::GetBlob(int32_t columnIndex) {
  CheckBlobColumn(columnIndex);
  TDbOracleVariable* variable = Value(columnIndex);
  const TDbSQLType type = ColumnsInfo->Column(columnIndex - 1)->ColumnType;
  if (variable && (variable->TypeCode == SQLT_CLOB || variable->TypeCode == SQLT_BLOB)) {
    // The locator lies in the row buffer that the next fetch reuses, so the content is read before
    // the blob is handed out.
    Ref<TDbOracleBlob> blob(new TDbOracleBlob(
        plainDriver_, type, *static_cast<POCIHandle*>(variable->Data), connection_, nullptr, 0));
    blob->ReadLob();
    return Ref<IDbBlob>(blob);
  }
  if (!variable) {
    // The type code is looked up in the list again because Value returned null. A null large
    // object is created with size 0, a null of another type with size -1, both without data.
    const bool lob = variables_->Variable(columnIndex).TypeCode == SQLT_CLOB ||
                     variables_->Variable(columnIndex).TypeCode == SQLT_BLOB;
    return Ref<IDbBlob>(
        new TDbOracleBlob(plainDriver_, type, nullptr, connection_, nullptr, lob ? 0 : -1));
  }
  // Columns of other types are offered as a blob of their text, with the length given explicitly
  // so that zero bytes inside do not end it.
  const std::string text = ValueText(*variable, columnIndex);
  return Ref<IDbBlob>(new TDbOracleBlob(plainDriver_, type, nullptr, connection_, text.data(),
                                        static_cast<int32_t>(text.size())));
}
