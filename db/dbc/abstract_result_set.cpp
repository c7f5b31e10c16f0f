// Base result-set behaviour: cursor rules built on MoveAbsolute, checked
// getters, by-name forwarding, tagged values and row comparison.

#include "db/dbc/abstract_result_set.h"

#include "db/core/messages.h"
#include "db/core/variant_manager.h"
#include "db/dbc/abstract_blob.h"
#include "db/dbc/abstract_result_set_metadata.h"
#include "db/dbc/abstract_statement.h"
#include "db/dbc/dbc_utils.h"
#include "db/dbc/sql_exception.h"
#include "db/dbc/sql_type_dispatch.h"
#include "platform/rtl/collation.h"
#include "platform/rtl/format.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/text.h"

namespace {

// Either step may come up empty, with no statement or a statement without a connection. The
// metadata object is then made with a null catalog instead of the constructor raising.
Ref<IDbDatabaseMetadata> CatalogOf(const Ref<IDbStatement>& statement) {
  if (!statement) return nullptr;
  Ref<IDbConnection> connection = statement->GetConnection();
  return connection ? connection->GetMetadata() : nullptr;
}

}  // namespace

TDbAbstractResultSet::TDbAbstractResultSet(const Ref<IDbStatement>& statement,
                                           const std::string& sql,
                                           TDbAbstractResultSetMetadata* metadata)
    : ColumnsInfo(std::make_unique<TDbColumnInfoList>()), Metadata(metadata) {
  // The settings are copied once, so a later change on the statement does not reach this result
  // set. Without a statement the field initialisers in the class stay in force.
  if (statement) {
    FetchDirection = statement->GetFetchDirection();
    FetchSize = statement->GetFetchSize();
    ResultSetType = statement->GetResultSetType();
    ResultSetConcurrency = statement->GetResultSetConcurrency();
    UpdateColumnsMode = statement->GetUpdateColumnsMode();
    UpdateWhereMode = statement->GetUpdateWhereMode();
    // Two members refer to the statement because they end at different times. The plain pointer
    // says which statement this result answers to, and the counted one keeps it alive and can be
    // dropped alone once the statement owns the result.
    statement_ = statement.Get();
    statementHold_ = statement;
    MaxRows = statement->GetMaxRows();
  }
  // Made in the body, when the fields above are filled in, because the metadata object receives
  // this result set as its owner.
  if (!Metadata)
    Metadata = std::make_unique<TDbAbstractResultSetMetadata>(CatalogOf(statement), sql, this);
}

// Defined here and not in the header because the unique_ptr to the metadata class needs its
// complete type, which the header only declares forward.
TDbAbstractResultSet::~TDbAbstractResultSet() = default;

// The settled types were read from the former metadata, so they go with it and the next checked
// access asks the new object. When this runs in a driver's constructor, SettledTypesChanged
// reaches no override of a class derived further.
void TDbAbstractResultSet::SetMetadata(TDbAbstractResultSetMetadata* metadata) {
  Metadata.reset(metadata);
  settledTypes_.clear();
  settledMasks_.clear();
  SettledTypesChanged();
}

// An open result gives up its statement through Close. One that was never opened, or whose Close
// failed before that point, does so in the direct ReleaseStatement call below. The count is read
// afresh after Close, since it may have changed meanwhile.
int TDbAbstractResultSet::Release() {
  // The last reference is going: close through the driver's Close while the
  // whole object still exists.
  if (!releasing_ && !Closed && RefCount() == 1) {
    // Set before Close, while Closed is still false, so that a nested Release cannot start a
    // second Close. It is not reset, so a Close that raised is not tried again from here.
    releasing_ = true;
    try {
      Close();
    } catch (...) {
      // A failing close must not keep the object alive.
    }
  }
  // A result that was never opened still holds its statement.
  if (RefCount() == 1 && statement_) ReleaseStatement();
  // No member may be touched after this call, because it can destroy the object.
  return TInterfacedObject::Release();
}

// Ownership turns round here: the statement holds the result, so the result keeps only the plain
// pointer. Two counted references would form a cycle and neither object would ever go.
void TDbAbstractResultSet::BecomeLastResultSetOf(TDbAbstractStatement* statement) {
  IDbStatement* owner = static_cast<IDbStatement*>(statement);
  // The former statement's reference goes last, when the new one holds this.
  Ref<IDbResultSet> formerReference;
  // If the result already belongs to this statement there is no former owner to ask. Otherwise the
  // former one hands over its reference, and the local variable keeps that until the function
  // returns, so this object survives the switch.
  if (statement_ != owner) {
    if (lastOfStatement_)
      if (auto* former = dynamic_cast<TDbAbstractStatement*>(statement_))
        formerReference = former->YieldLastResultSet(this);
    statement_ = owner;
  }
  // From now on ReleaseStatement tells the statement when this result closes.
  lastOfStatement_ = true;
  // Last: letting go may destroy the former statement.
  statementHold_ = nullptr;
}

// Works from a local copy with statement_ already null, so a call that comes back here while the
// owner is being told finds no statement. A second call does nothing, as dynamic_cast of a null
// pointer gives null.
void TDbAbstractResultSet::ReleaseStatement() {
  IDbStatement* statement = std::exchange(statement_, nullptr);
  // The flag is cleared before the owner is told, so the owner hears of it only once.
  if (lastOfStatement_) {
    lastOfStatement_ = false;
    if (auto* owner = dynamic_cast<TDbAbstractStatement*>(statement))
      owner->ForgetLastResultSet(this);
  }
  // Last: letting go may destroy the statement.
  statementHold_ = nullptr;
}

// Clears types left from an earlier opening, which may have had other columns. A driver that uses
// SettleColumnTypes must therefore call it after this method, or its types are lost.
void TDbAbstractResultSet::Open() {
  Closed = false;
  settledTypes_.clear();
  settledMasks_.clear();
  SettledTypesChanged();
}

// Returns the cursor and the column state to that of a fresh object. The fetch settings, result
// type and row limit stay. Closed is set before the hook and the statement's release, so code
// called from there already sees a closed result.
void TDbAbstractResultSet::Close() {
  LastWasNull = true;
  RowNo = 0;
  LastRowNo = 0;
  Closed = true;
  settledTypes_.clear();
  settledMasks_.clear();
  SettledTypesChanged();
  ColumnsInfo->Clear();
  ReleaseStatement();
}

// The typed getters of the base leave this flag alone; here only StreamOfColumn and Close set it.
// GetValue relies on it, so a driver's getter has to update it on each read.
bool TDbAbstractResultSet::WasNull() { return LastWasNull; }

// --- Checks --------------------------------------------------------------

void TDbAbstractResultSet::RaiseClosed() { throw EDbSQLException(SOperationIsNotAllowedClosed); }

// Until the types have settled each call asks the metadata. After that the answer comes from
// settledTypes_ without a metadata call.
TDbSQLType TDbAbstractResultSet::CheckedColumnType(int32_t columnIndex) {
  CheckClosed();
  // A negative index wraps to a large one and takes the checked path below.
  const size_t index = static_cast<size_t>(columnIndex) - 1;
  // Column 3 reads entry 2. Column 0 wraps to the largest size_t, misses the array and is refused
  // by the range check below.
  if (index < settledTypes_.size()) return settledTypes_[index];
  if (!Metadata || columnIndex < 1 || columnIndex > Metadata->GetColumnCount())
    throw EDbSQLException(Format(SColumnIsNotAccessable, columnIndex));
  const TDbSQLType type = Metadata->GetColumnType(columnIndex);
  // All columns are copied at once, not just the one asked for. Later calls then take the short
  // path above, and the inline check in the header has a mask for each column.
  if (Metadata->ColumnTypesSettled()) {
    const int32_t count = Metadata->GetColumnCount();
    settledTypes_.resize(static_cast<size_t>(count));
    settledMasks_.resize(static_cast<size_t>(count));
    for (int32_t i = 1; i <= count; ++i) {
      settledTypes_[static_cast<size_t>(i - 1)] = Metadata->GetColumnType(i);
      // One bit per result type: the header shifts the mask right by the asked type and tests the
      // lowest bit. Types and masks must keep the same length and order.
      settledMasks_[static_cast<size_t>(i - 1)] =
          ConvertibleSqlTypes(settledTypes_[static_cast<size_t>(i - 1)]);
    }
    // Called after both arrays are complete, so an override can read every column from them.
    SettledTypesChanged();
  }
  return type;
}

// Replaces both arrays without asking the metadata. A column index beyond the given list still
// falls through to the metadata path in CheckedColumnType.
void TDbAbstractResultSet::SettleColumnTypes(const std::vector<TDbSQLType>& types) {
  settledTypes_ = types;
  settledMasks_.resize(types.size());
  for (size_t i = 0; i < types.size(); ++i) settledMasks_[i] = ConvertibleSqlTypes(types[i]);
  SettledTypesChanged();
}

// Reached when the inline check cannot say yes: the result is closed, the types are not settled,
// or the mask bit is clear. It may therefore still succeed, and its call to CheckedColumnType can
// settle the types so that later checks stay inline.
void TDbAbstractResultSet::CheckColumnConversionSlow(int32_t columnIndex, TDbSQLType resultType) {
  TDbSQLType columnType = CheckedColumnType(columnIndex);
  if (!CanConvertSqlType(columnType, resultType))
    throw EDbSQLException(Format(SConvertionIsNotPossible, columnIndex, GetSqlTypeName(columnType),
                                 GetSqlTypeName(resultType)));
}

// Looks at the column's own type, not at what it converts to, so a column that is merely
// convertible to a stream type is refused.
void TDbAbstractResultSet::CheckBlobColumn(int32_t columnIndex) {
  TDbSQLType columnType = CheckedColumnType(columnIndex);
  if (columnType != stAsciiStream && columnType != stUnicodeStream && columnType != stBinaryStream)
    throw EDbSQLException(Format(SCanNotAccessBlobRecord, columnIndex, GetSqlTypeName(columnType)));
}

void TDbAbstractResultSet::RaiseUnsupported() { throw EDbSQLException(SUnsupportedOperation); }

void TDbAbstractResultSet::RaiseForwardOnly() {
  throw EDbSQLException(SOperationIsNotAllowedForwardOnly);
}

void TDbAbstractResultSet::RaiseReadOnly() {
  throw EDbSQLException(SOperationIsNotAllowedReadOnly);
}

// The by-name methods go through here, so an unknown name raises before the by-index twin is
// called.
int32_t TDbAbstractResultSet::GetColumnIndex(const std::string& columnName) {
  int32_t index = FindColumn(columnName);
  if (index <= 0) throw EDbSQLException(Format(SColumnWasNotFound, columnName));
  return index;
}

// --- Getters by index ------------------------------------------------------

bool TDbAbstractResultSet::IsNull(int32_t) { return true; }

// The pointer refers to TextBuffer, so it lasts only until the next GetPChar on this object or
// until the object goes. Callers that need two texts at once must copy the first. GetString is
// virtual, so a driver's override supplies the text.
const char* TDbAbstractResultSet::GetPChar(int32_t columnIndex) {
  TextBuffer = GetString(columnIndex);
  return TextBuffer.c_str();
}

std::string TDbAbstractResultSet::GetString(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stString);
  return std::string();
}

std::u16string TDbAbstractResultSet::GetUnicodeString(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stUnicodeString);
  return std::u16string();
}

bool TDbAbstractResultSet::GetBoolean(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stBoolean);
  return false;
}

int8_t TDbAbstractResultSet::GetByte(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stByte);
  return 0;
}

int16_t TDbAbstractResultSet::GetShort(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stShort);
  return 0;
}

int32_t TDbAbstractResultSet::GetInt(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stInteger);
  return 0;
}

int64_t TDbAbstractResultSet::GetLong(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stLong);
  return 0;
}

float TDbAbstractResultSet::GetFloat(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stFloat);
  return 0;
}

double TDbAbstractResultSet::GetDouble(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stDouble);
  return 0;
}

long double TDbAbstractResultSet::GetBigDecimal(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stBigDecimal);
  return 0;
}

TByteDynArray TDbAbstractResultSet::GetBytes(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stBytes);
  return {};
}

TDateTime TDbAbstractResultSet::GetDate(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stDate);
  return 0;
}

TDateTime TDbAbstractResultSet::GetTime(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stTime);
  return 0;
}

TDateTime TDbAbstractResultSet::GetTimestamp(int32_t columnIndex) {
  CheckColumnConversion(columnIndex, stTimestamp);
  return 0;
}

// The conversion check comes first, so a wrong column raises even when its value is null. For a
// value that is not null, GetBlob adds its own check for a stream column. As the base IsNull
// answers true, a driver must override it to get any stream.
std::unique_ptr<TStream> TDbAbstractResultSet::StreamOfColumn(int32_t columnIndex,
                                                              TDbSQLType streamType) {
  CheckColumnConversion(columnIndex, streamType);
  std::unique_ptr<TStream> result;
  if (!IsNull(columnIndex)) {
    Ref<IDbBlob> blob = GetBlob(columnIndex);
    if (blob) result = blob->GetStream();
  }
  // Set last because IsNull and GetBlob may change the flag themselves. A blob that yields no
  // stream also counts as null.
  LastWasNull = result == nullptr;
  return result;
}

std::unique_ptr<TStream> TDbAbstractResultSet::GetAsciiStream(int32_t columnIndex) {
  return StreamOfColumn(columnIndex, stAsciiStream);
}

std::unique_ptr<TStream> TDbAbstractResultSet::GetUnicodeStream(int32_t columnIndex) {
  return StreamOfColumn(columnIndex, stUnicodeStream);
}

std::unique_ptr<TStream> TDbAbstractResultSet::GetBinaryStream(int32_t columnIndex) {
  return StreamOfColumn(columnIndex, stBinaryStream);
}

Ref<IDbBlob> TDbAbstractResultSet::GetBlob(int32_t columnIndex) {
  CheckBlobColumn(columnIndex);
  return Ref<IDbBlob>(new TDbAbstractBlob(nullptr));
}

namespace {

// The type whose getter reads a column of `type` into a tagged value: the
// widest of its kind for numbers and dates, its own for the rest.
TDbSQLType ValueGetterType(TDbSQLType type) {
  // A stShort column is read with GetLong and a stDate column with GetTimestamp, so a driver's
  // wide getters must also accept the narrower columns. Types not listed use their own getter.
  switch (type) {
    case stByte:
    case stShort:
    case stInteger:
      return stLong;
    case stFloat:
    case stDouble:
      return stBigDecimal;
    case stDate:
    case stTime:
      return stTimestamp;
    default:
      return type;
  }
}

}  // namespace

TDbVariant TDbAbstractResultSet::GetValue(int32_t columnIndex) {
  // The tagged value of the column's kind, null when the value was.
  std::string text;
  // VisitSqlType turns the run-time type into a compile-time tag, so the matching getter is picked
  // by template. The stUnknown case is split off with if constexpr, so no getter is instantiated
  // for it.
  TDbVariant result = VisitSqlType(ValueGetterType(CheckedColumnType(columnIndex)), [&](auto tag) {
    constexpr TDbSQLType T = decltype(tag)::Type;
    if constexpr (T == stUnknown)
      return TDbVariant();
    else
      return SqlValueToVariant<T>(GetSqlValue<T>(*this, columnIndex, text));
  });
  // Must follow the getter, which sets the flag. Only Kind is changed, so callers have to test
  // Kind before they read a value field.
  if (WasNull()) result.Kind = vkNull;
  return result;
}

// --- Getters by name -------------------------------------------------------

#define MX_BY_NAME(Result, Name)                                             \
  Result TDbAbstractResultSet::Name##ByName(const std::string& columnName) { \
    return Name(GetColumnIndex(columnName));                                 \
  }

// Each line defines one method, for example GetInt gives GetIntByName. The look-up checks for a
// closed result, so IsNullByName raises there although the base IsNull does not.
MX_BY_NAME(bool, IsNull)
MX_BY_NAME(const char*, GetPChar)
MX_BY_NAME(std::string, GetString)
MX_BY_NAME(std::u16string, GetUnicodeString)
MX_BY_NAME(bool, GetBoolean)
MX_BY_NAME(int8_t, GetByte)
MX_BY_NAME(int16_t, GetShort)
MX_BY_NAME(int32_t, GetInt)
MX_BY_NAME(int64_t, GetLong)
MX_BY_NAME(float, GetFloat)
MX_BY_NAME(double, GetDouble)
MX_BY_NAME(long double, GetBigDecimal)
MX_BY_NAME(TByteDynArray, GetBytes)
MX_BY_NAME(TDateTime, GetDate)
MX_BY_NAME(TDateTime, GetTime)
MX_BY_NAME(TDateTime, GetTimestamp)
MX_BY_NAME(std::unique_ptr<TStream>, GetAsciiStream)
MX_BY_NAME(std::unique_ptr<TStream>, GetUnicodeStream)
MX_BY_NAME(std::unique_ptr<TStream>, GetBinaryStream)
MX_BY_NAME(Ref<IDbBlob>, GetBlob)
MX_BY_NAME(TDbVariant, GetValue)

#undef MX_BY_NAME

// --- Description and column look-up ---------------------------------------------

EDbSQLWarning* TDbAbstractResultSet::GetWarnings() { return nullptr; }
void TDbAbstractResultSet::ClearWarnings() {}
std::string TDbAbstractResultSet::GetCursorName() { return std::string(); }

Ref<IDbResultSetMetadata> TDbAbstractResultSet::GetMetadata() {
  return Ref<IDbResultSetMetadata>(Metadata.get());
}

// Two passes let labels that differ only in case be told apart. With the labels "id" and "ID",
// asking for "ID" gives 2 by the exact pass, while "Id" gives 1, the leftmost match of the second
// pass.
int32_t TDbAbstractResultSet::FindColumn(const std::string& columnName) {
  CheckClosed();
  const int32_t count = Metadata->GetColumnCount();
  for (int32_t i = 1; i <= count; ++i)
    if (Metadata->GetColumnLabel(i) == columnName) return i;
  const std::string upperName = AnsiUpperCase(columnName);
  for (int32_t i = 1; i <= count; ++i)
    if (AnsiUpperCase(Metadata->GetColumnLabel(i)) == upperName) return i;
  return 0;
}

// --- Cursor ----------------------------------------------------------------

bool TDbAbstractResultSet::IsBeforeFirst() { return RowNo == 0; }
// With LastRowNo 3, row 3 is the last and row 4 is after the last.
bool TDbAbstractResultSet::IsAfterLast() { return RowNo > LastRowNo; }
bool TDbAbstractResultSet::IsFirst() { return RowNo == 1; }
bool TDbAbstractResultSet::IsLast() { return RowNo == LastRowNo; }
void TDbAbstractResultSet::BeforeFirst() { MoveAbsolute(0); }

// Next starts from wherever Last left RowNo: with three rows the cursor goes to 3 and then to 4. A
// forward-only result raises at the first step.
void TDbAbstractResultSet::AfterLast() {
  Last();
  Next();
}

bool TDbAbstractResultSet::Next() { return MoveAbsolute(RowNo + 1); }
bool TDbAbstractResultSet::First() { return MoveAbsolute(1); }
bool TDbAbstractResultSet::Last() { return MoveAbsolute(LastRowNo); }
int32_t TDbAbstractResultSet::GetRow() { return RowNo; }
// No return value is needed, because RaiseForwardOnly is declared noreturn.
bool TDbAbstractResultSet::MoveAbsolute(int32_t) { RaiseForwardOnly(); }
// From row 5, a step of -2 asks for row 3. The target is not clamped, so from row 1 the same step
// passes -1 on, and the MoveAbsolute override decides what that means.
bool TDbAbstractResultSet::MoveRelative(int32_t rows) { return MoveAbsolute(RowNo + rows); }
bool TDbAbstractResultSet::Previous() { return MoveAbsolute(RowNo - 1); }

void TDbAbstractResultSet::SetFetchDirection(TDbFetchOrder value) {
  if (value != foForward) RaiseUnsupported();
}

TDbFetchOrder TDbAbstractResultSet::GetFetchDirection() { return FetchDirection; }
void TDbAbstractResultSet::SetFetchSize(int32_t value) { FetchSize = value; }
int32_t TDbAbstractResultSet::GetFetchSize() { return FetchSize; }
TDbResultSetKind TDbAbstractResultSet::GetType() { return ResultSetType; }
TDbResultSetAccess TDbAbstractResultSet::GetConcurrency() { return ResultSetConcurrency; }
uint8_t TDbAbstractResultSet::GetUpdateColumnsMode() { return UpdateColumnsMode; }
uint8_t TDbAbstractResultSet::GetUpdateWhereMode() { return UpdateWhereMode; }
void TDbAbstractResultSet::SetType(TDbResultSetKind value) { ResultSetType = value; }
void TDbAbstractResultSet::SetConcurrency(TDbResultSetAccess value) {
  ResultSetConcurrency = value;
}

bool TDbAbstractResultSet::RowUpdated() { return false; }
bool TDbAbstractResultSet::RowInserted() { return false; }
bool TDbAbstractResultSet::RowDeleted() { return false; }

// --- Updates ---------------------------------------------------------------

void TDbAbstractResultSet::UpdateNull(int32_t) { RaiseReadOnly(); }
void TDbAbstractResultSet::UpdateBoolean(int32_t, bool) { RaiseReadOnly(); }
void TDbAbstractResultSet::UpdateByte(int32_t, int8_t) { RaiseReadOnly(); }
void TDbAbstractResultSet::UpdateShort(int32_t, int16_t) { RaiseReadOnly(); }
void TDbAbstractResultSet::UpdateInt(int32_t, int32_t) { RaiseReadOnly(); }
void TDbAbstractResultSet::UpdateLong(int32_t, int64_t) { RaiseReadOnly(); }
void TDbAbstractResultSet::UpdateFloat(int32_t, float) { RaiseReadOnly(); }
void TDbAbstractResultSet::UpdateDouble(int32_t, double) { RaiseReadOnly(); }
void TDbAbstractResultSet::UpdateBigDecimal(int32_t, long double) { RaiseReadOnly(); }

// A null pointer is written as an empty text, not as an SQL null; UpdateNull is the call for that.
// A driver that overrides UpdateString gets this one too.
void TDbAbstractResultSet::UpdatePChar(int32_t columnIndex, const char* value) {
  UpdateString(columnIndex, value ? std::string(value) : std::string());
}

void TDbAbstractResultSet::UpdateString(int32_t, const std::string&) { RaiseReadOnly(); }
void TDbAbstractResultSet::UpdateUnicodeString(int32_t, const std::u16string&) { RaiseReadOnly(); }
void TDbAbstractResultSet::UpdateBytes(int32_t, const TByteDynArray&) { RaiseReadOnly(); }
void TDbAbstractResultSet::UpdateDate(int32_t, TDateTime) { RaiseReadOnly(); }
void TDbAbstractResultSet::UpdateTime(int32_t, TDateTime) { RaiseReadOnly(); }
void TDbAbstractResultSet::UpdateTimestamp(int32_t, TDateTime) { RaiseReadOnly(); }
void TDbAbstractResultSet::UpdateAsciiStream(int32_t, TStream*) { RaiseReadOnly(); }
void TDbAbstractResultSet::UpdateUnicodeStream(int32_t, TStream*) { RaiseReadOnly(); }
void TDbAbstractResultSet::UpdateBinaryStream(int32_t, TStream*) { RaiseReadOnly(); }

// Kinds go to the widest update of their group, mirroring GetValue, so a driver's UpdateLong may
// be called for a narrower integer column. A null value and any kind not listed become UpdateNull.
void TDbAbstractResultSet::UpdateValue(int32_t columnIndex, const TDbVariant& value) {
  switch (value.Kind) {
    case vkBoolean:
      UpdateBoolean(columnIndex, value.Boolean);
      break;
    case vkInteger:
      UpdateLong(columnIndex, value.Integer);
      break;
    case vkFloat:
      UpdateBigDecimal(columnIndex, value.Float);
      break;
    case vkString:
      UpdateString(columnIndex, value.String);
      break;
    case vkUnicodeString:
      UpdateUnicodeString(columnIndex, value.UnicodeString);
      break;
    case vkDateTime:
      UpdateTimestamp(columnIndex, value.DateTime);
      break;
    default:
      UpdateNull(columnIndex);
      break;
  }
}

// Written out because UpdateNull takes no value and does not fit the macro below.
void TDbAbstractResultSet::UpdateNullByName(const std::string& columnName) {
  UpdateNull(GetColumnIndex(columnName));
}

#define MX_UPDATE_BY_NAME(Type, Name)                                                  \
  void TDbAbstractResultSet::Name##ByName(const std::string& columnName, Type value) { \
    Name(GetColumnIndex(columnName), value);                                           \
  }

// The value passes through as given, pointers included. The name is resolved first, so a closed
// result or an unknown column is reported before the read-only refusal.
MX_UPDATE_BY_NAME(bool, UpdateBoolean)
MX_UPDATE_BY_NAME(int8_t, UpdateByte)
MX_UPDATE_BY_NAME(int16_t, UpdateShort)
MX_UPDATE_BY_NAME(int32_t, UpdateInt)
MX_UPDATE_BY_NAME(int64_t, UpdateLong)
MX_UPDATE_BY_NAME(float, UpdateFloat)
MX_UPDATE_BY_NAME(double, UpdateDouble)
MX_UPDATE_BY_NAME(long double, UpdateBigDecimal)
MX_UPDATE_BY_NAME(const char*, UpdatePChar)
MX_UPDATE_BY_NAME(const std::string&, UpdateString)
MX_UPDATE_BY_NAME(const std::u16string&, UpdateUnicodeString)
MX_UPDATE_BY_NAME(const TByteDynArray&, UpdateBytes)
MX_UPDATE_BY_NAME(TDateTime, UpdateDate)
MX_UPDATE_BY_NAME(TDateTime, UpdateTime)
MX_UPDATE_BY_NAME(TDateTime, UpdateTimestamp)
MX_UPDATE_BY_NAME(TStream*, UpdateAsciiStream)
MX_UPDATE_BY_NAME(TStream*, UpdateUnicodeStream)
MX_UPDATE_BY_NAME(TStream*, UpdateBinaryStream)
MX_UPDATE_BY_NAME(const TDbVariant&, UpdateValue)

#undef MX_UPDATE_BY_NAME

void TDbAbstractResultSet::InsertRow() { RaiseReadOnly(); }
void TDbAbstractResultSet::UpdateRow() { RaiseReadOnly(); }
void TDbAbstractResultSet::DeleteRow() { RaiseReadOnly(); }
void TDbAbstractResultSet::RefreshRow() { RaiseUnsupported(); }
void TDbAbstractResultSet::CancelRowUpdates() { RaiseReadOnly(); }
void TDbAbstractResultSet::MoveToInsertRow() { RaiseReadOnly(); }
// The base cannot enter the insert row, since MoveToInsertRow raises, so there is nothing to come
// back from.
void TDbAbstractResultSet::MoveToCurrentRow() {}

// --- Row comparison ----------------------------------------------------------

namespace {

// Needs only the less-than operator: Sign(2, 5) is -1 and Sign(5, 2) is 1. A floating NaN is
// neither below nor above anything, so it compares as equal.
template <typename T>
int32_t Sign(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// Compares two values of which neither is null, by the first one's kind.
int32_t CompareValues(const TDbVariant& value1, const TDbVariant& value2) {
  // The second value is read from the field of the first one's kind, so both must come from the
  // same column, as CompareRows ensures. A kind without a case here counts as equal.
  switch (value1.Kind) {
    case vkBoolean:
      if (value1.Boolean == value2.Boolean) return 0;
      return value1.Boolean ? 1 : -1;
    case vkInteger:
      return Sign(value1.Integer, value2.Integer);
    case vkFloat:
      return Sign(value1.Float, value2.Float);
    case vkDateTime:
      return Sign(value1.DateTime, value2.DateTime);
    case vkString:
      return AnsiCompareStr(value1.String, value2.String);
    case vkUnicodeString:
      return WideCompareStr(value1.UnicodeString, value2.UnicodeString);
    default:
      return 0;
  }
}

}  // namespace

// Goes through the columns in the given order, and the first difference decides. An empty column
// list gives 0. It positions with MoveAbsolute, so it needs a driver that can move in both
// directions.
int32_t TDbAbstractResultSet::CompareRows(int32_t row1, int32_t row2,
                                          const TDbIntegerDynArray& columnIndices,
                                          const TDbBooleanDynArray& columnDirs) {
  int32_t result = 0;
  const int32_t savedRowNo = RowNo;
  try {
    for (size_t i = 0; i < columnIndices.size(); ++i) {
      // There is one cursor, so the rows are visited in turn for each column. GetValue returns a
      // value of its own, which is kept while the cursor moves to the other row.
      MoveAbsolute(row1);
      const TDbVariant value1 = GetValue(columnIndices[i]);
      MoveAbsolute(row2);
      const TDbVariant value2 = GetValue(columnIndices[i]);
      const bool null1 = value1.Kind == vkNull;
      const bool null2 = value2.Kind == vkNull;
      // Two nulls tie, and the next column decides.
      if (null1 && null2) continue;
      if (null1 || null2)
        result = null2 ? 1 : -1;
      else
        result = CompareValues(value1, value2);
      if (result != 0) {
        // A false entry means descending and a missing one ascending. Values 5 and 9 compare as -1
        // and become 1 when descending. The flip covers nulls too, so in a descending column they
        // come last.
        if (i < columnDirs.size() && !columnDirs[i]) result = -result;
        break;
      }
    }
  } catch (...) {
    // An error while moving back is swallowed here, so the throw below passes on the original one.
    try {
      MoveAbsolute(savedRowNo);
    } catch (...) {
    }
    throw;
  }
  // Outside the try block, so an error from this move reaches the caller.
  MoveAbsolute(savedRowNo);
  return result;
}

// Built from the plain pointer, so it also answers when the statement owns this result and
// statementHold_ is empty. After Close or LetStatementGo it is null.
Ref<IDbStatement> TDbAbstractResultSet::GetStatement() { return Ref<IDbStatement>(statement_); }
