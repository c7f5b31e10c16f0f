/*
 * Moves values between the database layer and OCI, and wraps the life of a statement handle. A
 * variable gets its buffer in SetUpVariable, is filled by LoadParameterValues before an execution,
 * is restored by ReleaseParameterValues after it and ends in FreeVariableList. Statement handles
 * are allocated, prepared, executed, asked for their row count and freed, in that order, with one
 * error handle serving the steps between. MakeOracleResultSet instead takes a prepared handle
 * over. Statuses that are checked go through CheckOracleStatus, which logs a failure and throws.
 */
#include "db/drivers/oracle/oracle_utils.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "db/core/variant_manager.h"
#include "db/dbc/cached_result_set.h"
#include "db/dbc/driver_manager.h"
#include "db/dbc/generic_cached_resolver.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/oracle/oracle_blob.h"
#include "db/drivers/oracle/oracle_connection.h"
#include "db/drivers/oracle/oracle_result_set.h"
#include "platform/rtl/classes.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text.h"

namespace {

// Bytes of a long-data buffer whose described size is 0.
constexpr sb4 kLongDataBuffer = 131076;

// Releases one variable's buffer and whatever descriptor it holds. Both pointers end up null, so a
// second call does nothing.
void FreeBuffer(IDbOraclePlainDriver* plainDriver, TDbOracleVariable& variable) {
  // A parameter last loaded as null has no Data, and its buffer is then reachable only through
  // DataCopy.
  void* buffer = variable.Data ? variable.Data : variable.DataCopy;
  if (!buffer) return;
  if (variable.TypeCode == SQLT_CLOB || variable.TypeCode == SQLT_BLOB) {
    // For these types the buffer holds just a pointer to an OCI descriptor, which must be freed
    // before the memory that stores its address.
    if (void* locator = *static_cast<void**>(buffer))
      plainDriver->OCIDescriptorFree(locator, OCI_DTYPE_LOB);
  } else if (variable.TypeCode == SQLT_TIMESTAMP) {
    if (void* descriptor = *static_cast<void**>(buffer))
      plainDriver->OCIDescriptorFree(descriptor, OCI_DTYPE_TIMESTAMP);
  }
  std::free(buffer);
  variable.Data = nullptr;
  variable.DataCopy = nullptr;
}

}  // namespace

TDbOracleVariableList::TDbOracleVariableList(int32_t count) : allocated_(count) {
  if (count < 0 || count > kOracleMaxVariables) throw ERangeError("Range check error");
  // A count of 0 still allocates one element, but Variable cannot reach it because the count
  // limits the index.
  variables_.reset(new TDbOracleVariable[static_cast<size_t>(count > 0 ? count : 1)]);
}

TDbOracleVariableList::~TDbOracleVariableList() = default;

// A new list has a count of 0 whatever its capacity, so this must be called before Variable
// accepts an index. It never reallocates, which keeps the addresses given to OCI valid.
void TDbOracleVariableList::SetCount(int32_t count) {
  if (count < 0 || count > allocated_) throw ERangeError("Range check error");
  count_ = count;
}

// Positions start at 1, as OCI bind positions do: index 1 is element 0, and index 0 is refused.
TDbOracleVariable& TDbOracleVariableList::Variable(int32_t index) {
  if (index < 1 || index > count_) throw ERangeError("Range check error");
  return variables_[static_cast<size_t>(index - 1)];
}

void AllocateVariableList(std::unique_ptr<TDbOracleVariableList>& list, int32_t count) {
  list.reset(new TDbOracleVariableList(count));
}

// Visits the variables up to Count, not up to the allocated number, so the count must still cover
// each variable that has a buffer. An empty pointer is accepted.
void FreeVariableList(IDbOraclePlainDriver* plainDriver,
                      std::unique_ptr<TDbOracleVariableList>& list) {
  if (!list) return;
  for (int32_t i = 1; i <= list->Count(); ++i) {
    TDbOracleVariable& variable = list->Variable(i);
    // The large object was built on the locator inside the buffer, so its reference is dropped
    // while that locator still exists.
    variable.Blob = nullptr;
    FreeBuffer(plainDriver, variable);
  }
  list.reset();
}

// Works in two steps: the column type first settles the external type and the byte length, then
// the buffer is allocated from them. It overwrites Data without freeing it, so it expects a
// variable that has no buffer yet.
void SetUpVariable(IDbOraclePlainDriver* plainDriver, IDbOracleConnection* connection,
                   TDbOracleVariable& variable, TDbSQLType columnType, ub2 typeCode,
                   int64_t dataSize) {
  // The size is stored in an unsigned 16-bit field, so a larger one is refused before the cast
  // could cut it.
  if (dataSize < 0 || dataSize > 65535) throw ERangeError("Range check error");
  variable.ColumnType = columnType;
  variable.TypeCode = typeCode;
  variable.DataSize = static_cast<ub2>(dataSize);
  sb4 length = 0;
  switch (columnType) {
    // An unknown type keeps the caller's type code and gets no buffer; LoadParameterValues then
    // sends it as null.
    case stUnknown:
      return;
    case stByte:
    case stShort:
    case stInteger:
      variable.TypeCode = SQLT_INT;
      length = 4;
      break;
    case stLong:
      // Eight bytes: values of NUMBER(10) and more fit whole.
      variable.TypeCode = SQLT_INT;
      length = 8;
      break;
    case stFloat:
    case stDouble:
      variable.TypeCode = SQLT_FLT;
      length = 8;
      break;
    case stString:
      variable.TypeCode = SQLT_STR;
      // One byte more for the terminating zero of SQLT_STR: a size of 20 gives a buffer of 21.
      length = static_cast<sb4>(dataSize) + 1;
      break;
    case stDate:
    case stTime:
    case stTimestamp:
      variable.TypeCode = SQLT_TIMESTAMP;
      length = sizeof(void*);
      break;
    case stAsciiStream:
    case stBinaryStream:
      // Large objects keep the caller's type code and need room only for a locator pointer. Other
      // stream columns are long data fetched or bound in place.
      if (typeCode == SQLT_CLOB || typeCode == SQLT_BLOB) {
        length = sizeof(void*);
      } else {
        variable.TypeCode = columnType == stAsciiStream ? SQLT_LVC : SQLT_LVB;
        // The long types begin with a four-byte length, so a size of 100 takes 104 bytes. A size
        // of 0 selects the fixed buffer instead.
        length = dataSize == 0 ? kLongDataBuffer : static_cast<sb4>(dataSize) + 4;
      }
      break;
    default:
      break;
  }
  variable.Length = length;
  if (length == 0) return;
  // Zeroed memory matters for descriptor types: the pointer inside stays null until OCI fills it,
  // and FreeBuffer tests it for null.
  variable.Data = std::calloc(1, static_cast<size_t>(length));
  if (!variable.Data) throw EOutOfMemory("Out of memory");
  if (variable.TypeCode == SQLT_CLOB || variable.TypeCode == SQLT_BLOB) {
    plainDriver->OCIDescriptorAlloc(connection->GetEnvironmentHandle(),
                                    static_cast<POCIHandle*>(variable.Data), OCI_DTYPE_LOB, 0,
                                    nullptr);
  } else if (variable.TypeCode == SQLT_TIMESTAMP) {
    plainDriver->OCIDescriptorAlloc(connection->GetEnvironmentHandle(),
                                    static_cast<POCIHandle*>(variable.Data), OCI_DTYPE_TIMESTAMP, 0,
                                    nullptr);
  }
}

// Fills the variables in order, the first value going to bind position 1. Conversions go through
// the lenient manager and may throw part way, leaving the earlier variables already loaded.
void LoadParameterValues(IDbOraclePlainDriver* plainDriver, IDbOracleConnection* connection,
                         POCIHandle statementHandle, POCIHandle errorHandle,
                         const TDbVariantDynArray& values, TDbOracleVariableList& list) {
  const Ref<IDbVariantManager>& manager = LenientVariantManager();
  for (int32_t i = 1; i <= list.Count(); ++i) {
    TDbOracleVariable& variable = list.Variable(i);
    // Remembers the buffer in DataCopy, or takes it back from there when the previous load left
    // Data null, so the same list can serve repeated executions.
    variable.DataCopy = variable.Data ? variable.Data : variable.DataCopy;
    variable.Data = variable.DataCopy;
    const TDbVariant empty;
    // A variable beyond the end of the values is treated as null.
    const TDbVariant& value = static_cast<size_t>(i - 1) < values.size() ? values[i - 1] : empty;
    if (manager->IsNull(value) || !variable.Data) {
      // An indicator of -1 tells OCI that the value is null, whatever the buffer contains. The
      // buffer itself stays in DataCopy.
      variable.Indicator = -1;
      variable.Data = nullptr;
      continue;
    }
    variable.Indicator = 0;
    switch (variable.TypeCode) {
      case SQLT_INT: {
        const int64_t number = manager->ToInteger(value);
        // The length chosen in SetUpVariable tells the two integer widths apart, since both carry
        // the type SQLT_INT.
        if (variable.Length == 8) {
          std::memcpy(variable.Data, &number, 8);
        } else {
          // A four-byte variable refuses a number such as 3000000000, which exceeds 2147483647,
          // instead of storing its lower half.
          if (number < std::numeric_limits<int32_t>::min() ||
              number > std::numeric_limits<int32_t>::max())
            throw ERangeError("Range check error");
          const int32_t narrow = static_cast<int32_t>(number);
          std::memcpy(variable.Data, &narrow, 4);
        }
        break;
      }
      case SQLT_FLT: {
        const double number = static_cast<double>(manager->ToFloat(value));
        std::memcpy(variable.Data, &number, 8);
        break;
      }
      case SQLT_STR: {
        const std::string text = manager->ToString(value);
        // With a buffer of 21 bytes, a text of 20 bytes fits exactly; one of 25 needs 26 and takes
        // this branch. The larger buffer is kept, so later texts of up to 25 bytes need no new
        // bind.
        if (static_cast<sb4>(text.size()) + 1 > variable.Length) {
          // The whole text goes: a buffer of its size, bound in place of
          // the old one.
          void* buffer = std::calloc(1, text.size() + 1);
          if (!buffer) throw EOutOfMemory("Out of memory");
          std::free(variable.Data);
          // Both pointers must change together, because the old buffer is gone and either one may
          // later be used to free or restore it.
          variable.Data = variable.DataCopy = buffer;
          variable.Length = static_cast<sb4>(text.size()) + 1;
          // OCI still knows the old address until this bind replaces it, so it has to happen
          // before the statement runs.
          CheckOracleStatus(plainDriver, errorHandle,
                            plainDriver->OCIBindByPos(
                                statementHandle, &variable.Bind, errorHandle, static_cast<ub4>(i),
                                variable.Data, variable.Length, variable.TypeCode,
                                &variable.Indicator, nullptr, nullptr, 0, nullptr, OCI_DEFAULT),
                            lgExecute, "BIND");
        }
        // The copy includes the terminating zero, which marks the end of the text because no
        // length is passed to the bind.
        std::memcpy(variable.Data, text.c_str(), text.size() + 1);
        break;
      }
      case SQLT_TIMESTAMP: {
        int year, month, day, hour, minute, second, msec;
        DecodeDateTime(manager->ToDateTime(value), year, month, day, hour, minute, second, msec);
        // The year is passed as a signed 16-bit number, so it is checked before the narrowing
        // cast.
        if (year < std::numeric_limits<sb2>::min() || year > std::numeric_limits<sb2>::max())
          throw ERangeError("Range check error");
        // Writes into the descriptor allocated by SetUpVariable. The fraction is in nanoseconds,
        // so 250 milliseconds become 250000000.
        CheckOracleStatus(
            plainDriver, errorHandle,
            plainDriver->OCIDateTimeConstruct(connection->GetEnvironmentHandle(), errorHandle,
                                              *static_cast<void**>(variable.Data),
                                              static_cast<sb2>(year), static_cast<ub1>(month),
                                              static_cast<ub1>(day), static_cast<ub1>(hour),
                                              static_cast<ub1>(minute), static_cast<ub1>(second),
                                              static_cast<ub4>(msec) * 1000000u, nullptr, 0),
            lgOther, "");
        break;
      }
      case SQLT_CLOB:
      case SQLT_BLOB: {
        Ref<IDbBlob> source = RefCast<IDbBlob>(manager->ToInterface(value));
        // An empty large object is sent as null, as is a value that does not hold one. DataCopy
        // keeps the buffer for the next load.
        if (!source || source->IsEmpty()) {
          variable.Indicator = -1;
          variable.Data = nullptr;
          break;
        }
        const std::string bytes = source->GetString();
        Ref<TDbOracleBlob> blob(new TDbOracleBlob(
            Ref<IDbOraclePlainDriver>(plainDriver), variable.ColumnType,
            *static_cast<POCIHandle*>(variable.Data), Ref<IDbConnection>(connection), bytes.data(),
            static_cast<int32_t>(bytes.size())));
        // The temporary object must exist before WriteLob can fill it.
        blob->CreateTemporaryLob();
        // The variable holds the reference from here on, so the object outlives this block and
        // stays available while the statement runs.
        variable.Blob = Ref<IDbBlob>(blob);
        blob->WriteLob();
        break;
      }
      default:
        break;
    }
  }
}

// Belongs after each execution that followed LoadParameterValues. Buffers and binds stay, so the
// list can be loaded again.
void ReleaseParameterValues(TDbOracleVariableList& list) {
  for (int32_t i = 1; i <= list.Count(); ++i) {
    TDbOracleVariable& variable = list.Variable(i);
    variable.Blob = nullptr;
    if (!variable.Data) variable.Data = variable.DataCopy;
  }
}

// Maps a type name regardless of letter case. Names are compared whole except for the timestamps,
// and an unlisted name gives stUnknown.
TDbSQLType OracleTypeNameToSQLType(const std::string& typeName, int32_t precision, int32_t scale) {
  const std::string name = UpperCase(typeName);
  if (name == "CHAR" || name == "VARCHAR2") return stString;
  if (name == "NCHAR" || name == "NVARCHAR2") return stUnicodeString;
  if (name == "FLOAT") return stDouble;
  if (name == "DATE") return stTimestamp;
  if (name == "BLOB" || name == "RAW" || name == "LONG RAW") return stBinaryStream;
  if (name == "CLOB" || name == "LONG") return stAsciiStream;
  if (name == "NCLOB") return stUnicodeStream;
  // A prefix test, because these names carry a precision or a zone, as in TIMESTAMP(6) WITH TIME
  // ZONE.
  if (name.rfind("TIMESTAMP", 0) == 0) return stTimestamp;
  if (name == "NUMBER") {
    // Any scale other than 0 gives a double, so NUMBER(10,2) is stDouble while NUMBER(10) is
    // stLong.
    if (scale != 0) return stDouble;
    // Nine digits reach at most 999999999 and fit 32 bits; ten can exceed 2147483647 and need the
    // long type. A precision of 0 counts as unlimited here.
    if (precision == 0 || precision >= 10) return stLong;
    if (precision <= 2) return stByte;
    if (precision <= 4) return stShort;
    return stInteger;
  }
  return stUnknown;
}

// The counterpart for numeric type codes of described columns. Its result decides the buffer when
// it is passed on to SetUpVariable.
TDbSQLType OracleDataTypeToSQLType(ub2 dataType, int32_t precision, int32_t scale) {
  switch (dataType) {
    case 1:
    case 5:
    case 9:
    case 96:
    case 97:
    case 155:
    case 11:
    case 104:
      return stString;
    case 2:
      // Unlike the mapping by name, a described NUMBER without precision becomes a double even
      // when its scale is 0, since it may hold fractions.
      if (scale != 0 || precision == 0) return stDouble;
      if (precision <= 2) return stByte;
      if (precision <= 4) return stShort;
      if (precision <= 9) return stInteger;
      return stLong;
    case 3:
    case 29:
      return stInteger;
    case 8:
    case 94:
    case 112:
      return stAsciiStream;
    case 23:
    case 24:
    case 113:
      return stBinaryStream;
    case 12:
    case 184:
      // A date of the engine carries its time of day.
      return stTimestamp;
    case 185:
    case 186:
      return stTime;
    case 187:
    case 188:
    case 232:
      return stTimestamp;
    default:
      return stUnknown;
  }
}

// Returns normally for success, success with information and unlisted statuses; the listed
// failures end in a log entry and an exception. The error handle must be the one used in the
// failed call, because OCI keeps the message there.
void CheckOracleStatus(IDbOraclePlainDriver* plainDriver, POCIHandle errorHandle, sword status,
                       TDbLogCategory category, const std::string& logText) {
  // The statuses without a message of their own report the status itself as the error code.
  sb4 code = status;
  std::string message;
  switch (status) {
    case OCI_SUCCESS:
      return;
    case OCI_SUCCESS_WITH_INFO: {
      // The call succeeded; its warning is logged and the work goes on.
      char buffer[256] = {};
      sb4 infoCode = 0;
      // The limit of 255 leaves the last of the 256 zeroed bytes as terminator. Without an error
      // handle only the status name is logged.
      if (errorHandle)
        plainDriver->OCIErrorGet(errorHandle, 1, nullptr, &infoCode, buffer, 255, OCI_HTYPE_ERROR);
      DriverManager->LogMessage(category, plainDriver->GetProtocol(),
                                logText + " -- OCI_SUCCESS_WITH_INFO" +
                                    (buffer[0] ? std::string(": ") + buffer : std::string()));
      return;
    }
    case OCI_NEED_DATA:
      message = "OCI_NEED_DATA";
      break;
    case OCI_NO_DATA:
      message = "OCI_NO_DATA";
      break;
    case OCI_CONTINUE:
      message = "OCI_CONTINUE";
      break;
    case OCI_STILL_EXECUTING:
      message = "OCI_STILL_EXECUTING";
      break;
    case OCI_INVALID_HANDLE:
      message = "OCI_INVALID_HANDLE";
      break;
    case OCI_ERROR: {
      char buffer[256] = {};
      // Set to 0 so that a call that delivers no error can be recognised below.
      code = 0;
      if (errorHandle)
        plainDriver->OCIErrorGet(errorHandle, 1, nullptr, &code, buffer, 255, OCI_HTYPE_ERROR);
      message = buffer;
      // Trailing line ends and blanks from the client are cut, so they reach neither the log nor
      // the exception text; a message of nothing else becomes empty and counts as unexplained.
      while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
      if (code == 0 || message.empty()) {
        // A failure the client does not explain is still a failure.
        code = status;
        message = "OCI_ERROR";
      }
      break;
    }
    default:
      // Another status the client does not document as a failure.
      return;
  }
  DriverManager->LogError(category, plainDriver->GetProtocol(), logText, code, message);
  throw EDbSQLException(code, Format("SQL Error: %s", message));
}

// Both handles are children of the connection's environment handle. The caller owns them and
// passes them to FreeStatementHandles or to a result set.
void AllocateStatementHandles(IDbOraclePlainDriver* plainDriver, IDbOracleConnection* connection,
                              POCIHandle& statementHandle, POCIHandle& errorHandle) {
  plainDriver->OCIHandleAlloc(connection->GetEnvironmentHandle(), &errorHandle, OCI_HTYPE_ERROR, 0,
                              nullptr);
  plainDriver->OCIHandleAlloc(connection->GetEnvironmentHandle(), &statementHandle, OCI_HTYPE_STMT,
                              0, nullptr);
}

// Accepts null handles and sets both references to null, so it also suits a partly finished
// allocation and repeated calls.
void FreeStatementHandles(IDbOraclePlainDriver* plainDriver, POCIHandle& statementHandle,
                          POCIHandle& errorHandle) {
  if (errorHandle) plainDriver->OCIHandleFree(errorHandle, OCI_HTYPE_ERROR);
  errorHandle = nullptr;
  if (statementHandle) plainDriver->OCIHandleFree(statementHandle, OCI_HTYPE_STMT);
  statementHandle = nullptr;
}

// Hands the text over with its length in bytes. The text also goes to the status check, so a
// failure is logged with its SQL.
void PrepareStatementText(IDbOraclePlainDriver* plainDriver, const std::string& sql,
                          POCIHandle statementHandle, POCIHandle errorHandle) {
  CheckOracleStatus(
      plainDriver, errorHandle,
      plainDriver->OCIStmtPrepare(statementHandle, errorHandle, sql.c_str(),
                                  static_cast<ub4>(sql.size()), OCI_NTV_SYNTAX, OCI_DEFAULT),
      lgExecute, sql);
}

// The iteration count of 1 runs the statement once. The mode is OCI_DEFAULT, so OCI does not
// commit by itself and the caller decides when to.
void ExecuteStatementHandle(IDbOraclePlainDriver* plainDriver, IDbOracleConnection* connection,
                            const std::string& sql, POCIHandle statementHandle,
                            POCIHandle errorHandle) {
  CheckOracleStatus(plainDriver, errorHandle,
                    plainDriver->OCIStmtExecute(connection->GetContextHandle(), statementHandle,
                                                errorHandle, 1, 0, nullptr, nullptr, OCI_DEFAULT),
                    lgExecute, sql);
}

// Meaningful only after an execution on the same handle. The status is not checked, and the count
// stays 0 when OCI writes nothing.
int32_t ReadUpdateCount(IDbOraclePlainDriver* plainDriver, POCIHandle statementHandle,
                        POCIHandle errorHandle) {
  ub4 count = 0;
  plainDriver->OCIAttrGet(statementHandle, OCI_HTYPE_STMT, &count, nullptr, OCI_ATTR_ROW_COUNT,
                          errorHandle);
  return static_cast<int32_t>(count);
}

// Needs a prepared handle but no execution, which lets a caller choose between a result set and an
// immediate run.
ub2 ReadStatementType(IDbOraclePlainDriver* plainDriver, POCIHandle statementHandle,
                      POCIHandle errorHandle) {
  ub2 type = 0;
  plainDriver->OCIAttrGet(statementHandle, OCI_HTYPE_STMT, &type, nullptr, OCI_ATTR_STMT_TYPE,
                          errorHandle);
  return type;
}

Ref<IDbResultSet> MakeOracleResultSet(const Ref<IDbOraclePlainDriver>& plainDriver,
                                      const Ref<IDbStatement>& statement, const std::string& sql,
                                      POCIHandle statementHandle, POCIHandle errorHandle,
                                      bool ownsHandles) {
  Ref<TDbOracleResultSet> native(new TDbOracleResultSet(plainDriver, statement, sql,
                                                        statementHandle, errorHandle, ownsHandles));
  // The native result set is returned alone only when both conditions hold; a forward-only request
  // that is updatable still gets the cache.
  if (statement->GetResultSetConcurrency() != raUpdatable &&
      statement->GetResultSetType() == rkForwardOnly)
    return Ref<IDbResultSet>(native);
  // The resolver works from the metadata of the native result set, so that one must be built
  // first.
  Ref<IDbCachedResolver> resolver(new TDbGenericCachedResolver(statement, native->GetMetadata()));
  Ref<TDbCachedResultSet> cached(new TDbCachedResultSet(Ref<IDbResultSet>(native), sql, resolver));
  // Applies to every cached result, including one wanted only for scrolling.
  cached->SetConcurrency(raUpdatable);
  return Ref<IDbResultSet>(cached);
}
