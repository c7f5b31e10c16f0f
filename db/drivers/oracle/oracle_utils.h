#pragma once
// What the connection, statements, result sets and catalog of the "oracle"
// driver share: the variable buffers through which columns are fetched and
// parameters bound, the client data type and buffer size for each
// database-layer type, the copying of parameter values into bound buffers,
// the map of the engine's type names, the status check and the statement
// handle wrappers.

#include <cstdint>
#include <memory>
#include <string>

#include "db/dbc/dbc_interfaces.h"
#include "db/dbc/dbc_types.h"
#include "db/drivers/oracle/oracle_plain_driver.h"

class IDbOracleConnection;

// One column or parameter buffer. The client keeps the addresses of the
// buffer and of the indicator from the define or bind on, so a variable
// never moves while its list lives.
struct TDbOracleVariable {
  POCIHandle Handle = nullptr;  // the column's descriptor (result sets)
  POCIHandle Define = nullptr;
  POCIHandle Bind = nullptr;
  void* Data = nullptr;
  void* DataCopy = nullptr;  // the buffer while Data is null for a null value
  ub2 DataType = 0;          // the described type
  ub2 DataSize = 0;          // the described size, or the size asked for
  sb4 Length = 0;            // bytes of the buffer
  sb4 Precision = 0;
  sb4 Scale = 0;
  TDbSQLType ColumnType = stUnknown;
  ub2 TypeCode = 0;  // the external type of the define or bind
  sb2 Indicator = 0;
  Ref<IDbBlob> Blob;  // a parameter's large object while a statement runs
};

inline constexpr int32_t kOracleMaxVariables = 1024;

class TDbOracleVariableList {
 public:
  // Room for `count` variables; more than 1024 raise ERangeError.
  explicit TDbOracleVariableList(int32_t count);
  ~TDbOracleVariableList();
  TDbOracleVariableList(const TDbOracleVariableList&) = delete;
  TDbOracleVariableList& operator=(const TDbOracleVariableList&) = delete;

  int32_t AllocatedCount() const { return allocated_; }
  int32_t Count() const { return count_; }
  void SetCount(int32_t count);
  // Variable 1 to Count; another index raises ERangeError.
  TDbOracleVariable& Variable(int32_t index);

 private:
  int32_t allocated_;
  int32_t count_ = 0;
  std::unique_ptr<TDbOracleVariable[]> variables_;
};

// A new list for `count` variables (the old one, when any, goes without
// freeing its buffers).
void AllocateVariableList(std::unique_ptr<TDbOracleVariableList>& list, int32_t count);

// Frees the buffers with the descriptors they hold, then the list.
void FreeVariableList(IDbOraclePlainDriver* plainDriver,
                      std::unique_ptr<TDbOracleVariableList>& list);

// Chooses the external type and buffer of a variable for a column type and
// allocates the buffer (with its descriptor for large objects and times).
// A data size beyond 65535 raises ERangeError.
void SetUpVariable(IDbOraclePlainDriver* plainDriver, IDbOracleConnection* connection,
                   TDbOracleVariable& variable, TDbSQLType columnType, ub2 typeCode,
                   int64_t dataSize);

// Copies the values (one per variable) into the bound buffers. A text
// longer than its buffer gets a buffer of its size, bound again on
// `statementHandle`, so nothing is cut. Large objects become temporary
// ones of the session, written whole.
void LoadParameterValues(IDbOraclePlainDriver* plainDriver, IDbOracleConnection* connection,
                         POCIHandle statementHandle, POCIHandle errorHandle,
                         const TDbVariantDynArray& values, TDbOracleVariableList& list);

// After an execution: drops the parameters' large objects (freeing the
// temporary ones) and gives null values their buffers back.
void ReleaseParameterValues(TDbOracleVariableList& list);

// The layer's type of one of the engine's type names. DATE carries a time
// of day and maps to stTimestamp.
TDbSQLType OracleTypeNameToSQLType(const std::string& typeName, int32_t precision, int32_t scale);

// The layer's type of a described column type (NUMBER by its precision and
// scale).
TDbSQLType OracleDataTypeToSQLType(ub2 dataType, int32_t precision, int32_t scale);

// Raises EDbSQLException "SQL Error: %s" (logged first with the category
// and text) for a failed status. Success with information is success: its
// message is logged and the call goes on.
void CheckOracleStatus(IDbOraclePlainDriver* plainDriver, POCIHandle errorHandle, sword status,
                       TDbLogCategory category, const std::string& logText);

void AllocateStatementHandles(IDbOraclePlainDriver* plainDriver, IDbOracleConnection* connection,
                              POCIHandle& statementHandle, POCIHandle& errorHandle);
void FreeStatementHandles(IDbOraclePlainDriver* plainDriver, POCIHandle& statementHandle,
                          POCIHandle& errorHandle);
void PrepareStatementText(IDbOraclePlainDriver* plainDriver, const std::string& sql,
                          POCIHandle statementHandle, POCIHandle errorHandle);
void ExecuteStatementHandle(IDbOraclePlainDriver* plainDriver, IDbOracleConnection* connection,
                            const std::string& sql, POCIHandle statementHandle,
                            POCIHandle errorHandle);
int32_t ReadUpdateCount(IDbOraclePlainDriver* plainDriver, POCIHandle statementHandle,
                        POCIHandle errorHandle);
// The statement type (1 a query); 0 when it cannot be read.
ub2 ReadStatementType(IDbOraclePlainDriver* plainDriver, POCIHandle statementHandle,
                      POCIHandle errorHandle);

// A result set over a prepared statement handle. With `ownsHandles` it
// frees both handles when closed; a prepared statement keeps its own. A
// statement asking for an updatable or scrollable result gets a cached
// result set over it.
Ref<IDbResultSet> MakeOracleResultSet(const Ref<IDbOraclePlainDriver>& plainDriver,
                                      const Ref<IDbStatement>& statement, const std::string& sql,
                                      POCIHandle statementHandle, POCIHandle errorHandle,
                                      bool ownsHandles);
