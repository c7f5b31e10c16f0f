#pragma once
// The Interbase/Firebird routines every part of the driver shares: the
// database and transaction parameter blocks built from property lists, the
// server's type codes mapped to the layer's column types, the status check
// that turns a failed client call into a logged EDbSQLException, and the
// small client conversations every statement repeats (prepare, describe,
// ask the statement type and the affected rows, free the handle).

#include <ibase.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/dbc/dbc_interfaces.h"
#include "db/dbc/dbc_types.h"
#include "db/drivers/interbase/interbase_plain_driver.h"

class TStrings;
class TDbResultSQLDA;

// The client's statement types as the server reports them.
enum : uint8_t {
  ibStatementNone = 0,
  ibStatementSelect = 1,
  ibStatementInsert = 2,
  ibStatementUpdate = 3,
  ibStatementDelete = 4,
  ibStatementDdl = 5,
  ibStatementGetSegment = 6,
  ibStatementPutSegment = 7,
  ibStatementExecProcedure = 8,
  ibStatementStartTransaction = 9,
  ibStatementCommit = 10,
  ibStatementRollback = 11,
  ibStatementSelectForUpdate = 12,
  ibStatementSetGenerator = 13,
};

// The code of a database parameter name ("isc_dpb_lc_ctype", any letter
// case), 0 when it is none; likewise for transaction parameter names.
int DatabaseParamCode(const std::string& name);
int TransactionParamCode(const std::string& name);

// The database parameter block of a property list: the version byte, then
// one entry per line "name=value" (or "name value") whose name is a known
// database parameter. The line "isc_dpb_set_db_sql_dialect=<n>" sets
// `dialect` and adds no bytes. A string value longer than 255 characters
// raises EDbSQLException (its length would not fit its length byte); a
// value that should be a number and is not raises the platform's conversion
// error.
std::string BuildDatabaseParamBlock(TStrings* properties, uint16_t& dialect);

// The transaction parameter block of a list of option names: their codes
// (a lock option with the line's own text; "isc_tpb_lock_timeout=<s>" with
// its seconds, 1 or more, else EDbSQLException), or empty when no isolation
// option (consistency, concurrency, read committed) is among them: the
// client's default transaction then.
std::string BuildTransactionBlock(const std::vector<std::string>& options);

// The layer's type of a field type and subtype as the system tables report
// them.
TDbSQLType FieldTypeToSqlType(int fieldType, int subType);
// The name of a descriptor type code (nullable flag cleared): "SQL_LONG".
std::string SqlTypeName(int sqlType);

// The SQL state of an error that ended the connection to the server (the
// network gone, the attachment shut down): the connection is lost.
inline constexpr char kConnectionLostState[] = "08006";
// Whether the status vector reports that the connection to the server is
// gone (a network error, the attachment or the database shut down).
bool StatusConnectionLost(const ISC_STATUS* status);

// Raises when the status vector reports an error: logs it (`category`,
// the plain driver's protocol) and raises EDbSQLException "SQL Error: %s.
// Error Code: %d. %s" with the server's texts and SQL code, followed by
// " The SQL: %s; " when `sql` is not empty. An error the client has no text
// for raises with its code ("client error 335544321"); one that ended the
// connection carries the SQL state kConnectionLostState.
void CheckStatusVector(IDbInterbasePlainDriver* plainDriver, const ISC_STATUS* status,
                       TDbLogCategory category, const std::string& sql);
// Whether the status vector reports an error.
inline bool StatusFailed(const ISC_STATUS* status) { return status[0] == 1 && status[1] > 0; }

// Allocates a statement handle on the database and prepares `sql` in the
// transaction; returns the statement type. A type the driver refuses
// (none, blob segments, start transaction) frees the handle and raises
// "Statement is not allowed"; a server error frees it too.
uint8_t PrepareSqlStatement(IDbInterbasePlainDriver* plainDriver, isc_db_handle* database,
                            isc_tr_handle* transaction, uint16_t dialect, const std::string& sql,
                            isc_stmt_handle* statement);
// Describes the output columns of a prepared statement into `result`,
// growing it as needed, and lays out its value buffers.
void DescribeOutput(IDbInterbasePlainDriver* plainDriver, uint16_t dialect, TDbResultSQLDA& result,
                    isc_stmt_handle* statement, const std::string& sql);
// The statement type the server reports for the handle (0 when none).
uint8_t QueryStatementType(IDbInterbasePlainDriver* plainDriver, isc_stmt_handle* statement);
// Frees (drops) the statement handle; nothing for a handle of 0.
void ReleaseStatement(IDbInterbasePlainDriver* plainDriver, isc_stmt_handle statement);
// The rows the last run of the handle inserted (type 2), updated (3) or
// deleted (4); -1 for any other type or when the server says nothing.
int32_t QueryAffectedRows(IDbInterbasePlainDriver* plainDriver, isc_stmt_handle* statement,
                          uint8_t statementType);
// A text of `length` decimal digits drawn at random.
std::string MakeRandomDigits(int length);
// The version text the server reports for the database.
std::string QueryDatabaseVersion(IDbInterbasePlainDriver* plainDriver, isc_db_handle* database);
