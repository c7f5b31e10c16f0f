/*
 * Forwards each client call to the address that the generation's loader found for it. MX_PQ_CALL
 * takes the function's type from the client's header and its slot from the enum entry of the same
 * name, so the two cannot drift apart. Initialize has to run first, since it fills the loader's
 * table. Arguments, results and ownership pass through unchanged: what the client library
 * allocates is released by its own calls, such as PQclear and PQfinish.
 */
#include "db/drivers/postgresql/postgresql_plain_driver.h"

// Entry<type>(entry) of a call that the client's header declares.
#define MX_PQ_CALL(name) Entry<decltype(&::name)>(TDbPostgreSQLEntry::name)

void TDbPostgreSQLBasePlainDriver::Initialize() { Loader().LoadIfNeeded(); }

PGconn* TDbPostgreSQLBasePlainDriver::PQconnectdb(const char* conninfo) {
  return MX_PQ_CALL(PQconnectdb)(conninfo);
}

// The port is text, not a number. A failed login still returns a connection object: PQstatus tells
// the outcome, and PQfinish must release it either way.
PGconn* TDbPostgreSQLBasePlainDriver::PQsetdbLogin(const char* host, const char* port,
                                                   const char* options, const char* tty,
                                                   const char* database, const char* login,
                                                   const char* password) {
  return MX_PQ_CALL(PQsetdbLogin)(host, port, options, tty, database, login, password);
}

// The array has no count; it ends at the entry whose keyword is null.
PQconninfoOption* TDbPostgreSQLBasePlainDriver::PQconndefaults() {
  return MX_PQ_CALL(PQconndefaults)();
}

// Strings obtained from the connection, such as those of PQdb and PQerrorMessage, are dead after
// this.
void TDbPostgreSQLBasePlainDriver::PQfinish(PGconn* conn) { MX_PQ_CALL(PQfinish)(conn); }

void TDbPostgreSQLBasePlainDriver::PQreset(PGconn* conn) { MX_PQ_CALL(PQreset)(conn); }

// Only asks the server to cancel. The command may still complete, and its result has to be read as
// usual.
int TDbPostgreSQLBasePlainDriver::PQrequestCancel(PGconn* conn) {
  return MX_PQ_CALL(PQrequestCancel)(conn);
}

char* TDbPostgreSQLBasePlainDriver::PQdb(const PGconn* conn) { return MX_PQ_CALL(PQdb)(conn); }

char* TDbPostgreSQLBasePlainDriver::PQuser(const PGconn* conn) { return MX_PQ_CALL(PQuser)(conn); }

char* TDbPostgreSQLBasePlainDriver::PQpass(const PGconn* conn) { return MX_PQ_CALL(PQpass)(conn); }

char* TDbPostgreSQLBasePlainDriver::PQhost(const PGconn* conn) { return MX_PQ_CALL(PQhost)(conn); }

char* TDbPostgreSQLBasePlainDriver::PQport(const PGconn* conn) { return MX_PQ_CALL(PQport)(conn); }

char* TDbPostgreSQLBasePlainDriver::PQtty(const PGconn* conn) { return MX_PQ_CALL(PQtty)(conn); }

char* TDbPostgreSQLBasePlainDriver::PQoptions(const PGconn* conn) {
  return MX_PQ_CALL(PQoptions)(conn);
}

ConnStatusType TDbPostgreSQLBasePlainDriver::PQstatus(const PGconn* conn) {
  return MX_PQ_CALL(PQstatus)(conn);
}

// The text belongs to the connection and changes with later calls on it, so copy it before doing
// anything else there.
char* TDbPostgreSQLBasePlainDriver::PQerrorMessage(const PGconn* conn) {
  return MX_PQ_CALL(PQerrorMessage)(conn);
}

int TDbPostgreSQLBasePlainDriver::PQsocket(const PGconn* conn) {
  return MX_PQ_CALL(PQsocket)(conn);
}

int TDbPostgreSQLBasePlainDriver::PQbackendPID(const PGconn* conn) {
  return MX_PQ_CALL(PQbackendPID)(conn);
}

void TDbPostgreSQLBasePlainDriver::PQtrace(PGconn* conn, FILE* debugPort) {
  MX_PQ_CALL(PQtrace)(conn, debugPort);
}

void TDbPostgreSQLBasePlainDriver::PQuntrace(PGconn* conn) { MX_PQ_CALL(PQuntrace)(conn); }

// Returns the previous processor, which allows restoring it. A null `proc` changes nothing and
// just reports the current one.
PQnoticeProcessor TDbPostgreSQLBasePlainDriver::PQsetNoticeProcessor(PGconn* conn,
                                                                     PQnoticeProcessor proc,
                                                                     void* arg) {
  return MX_PQ_CALL(PQsetNoticeProcessor)(conn, proc, arg);
}

// Blocks until the command is done. When the text holds several statements, only the last result
// comes back; a null result means a serious failure such as lack of memory.
PGresult* TDbPostgreSQLBasePlainDriver::PQexec(PGconn* conn, const char* query) {
  return MX_PQ_CALL(PQexec)(conn, query);
}

// Hands out notifications already read from the socket and null when none waits; PQconsumeInput
// brings in new ones. Each is released with PQfreeNotify.
PGnotify* TDbPostgreSQLBasePlainDriver::PQnotifies(PGconn* conn) {
  return MX_PQ_CALL(PQnotifies)(conn);
}

void TDbPostgreSQLBasePlainDriver::PQfreeNotify(PGnotify* notify) {
  // The signature is spelled out because the client's header offers this name as a macro over
  // PQfreemem, leaving no declared function to take the type from.
  Entry<void (*)(PGnotify*)>(TDbPostgreSQLEntry::PQfreeNotify)(notify);
}

// Returns 1 once the query is sent, which says nothing of its success. PQgetResult must then be
// called until it returns null before another command can start.
int TDbPostgreSQLBasePlainDriver::PQsendQuery(PGconn* conn, const char* query) {
  return MX_PQ_CALL(PQsendQuery)(conn, query);
}

PGresult* TDbPostgreSQLBasePlainDriver::PQgetResult(PGconn* conn) {
  return MX_PQ_CALL(PQgetResult)(conn);
}

// 1 means that PQgetResult would block. This call reads nothing itself, so a waiting loop needs
// PQconsumeInput to make progress.
int TDbPostgreSQLBasePlainDriver::PQisBusy(PGconn* conn) { return MX_PQ_CALL(PQisBusy)(conn); }

int TDbPostgreSQLBasePlainDriver::PQconsumeInput(PGconn* conn) {
  return MX_PQ_CALL(PQconsumeInput)(conn);
}

int TDbPostgreSQLBasePlainDriver::PQgetline(PGconn* conn, char* buffer, int length) {
  return MX_PQ_CALL(PQgetline)(conn, buffer, length);
}

int TDbPostgreSQLBasePlainDriver::PQputline(PGconn* conn, const char* text) {
  return MX_PQ_CALL(PQputline)(conn, text);
}

// Does not wait: 0 means no row is ready yet, -1 the end of the copy, and a positive number the
// bytes stored, without a terminating zero.
int TDbPostgreSQLBasePlainDriver::PQgetlineAsync(PGconn* conn, char* buffer, int length) {
  return MX_PQ_CALL(PQgetlineAsync)(conn, buffer, length);
}

int TDbPostgreSQLBasePlainDriver::PQputnbytes(PGconn* conn, const char* buffer, int count) {
  return MX_PQ_CALL(PQputnbytes)(conn, buffer, count);
}

// 0 is success here, the reverse of PQsendQuery and PQconsumeInput.
int TDbPostgreSQLBasePlainDriver::PQendcopy(PGconn* conn) { return MX_PQ_CALL(PQendcopy)(conn); }

PGresult* TDbPostgreSQLBasePlainDriver::PQfn(PGconn* conn, int functionId, int* resultBuffer,
                                             int* resultLength, int resultIsInt,
                                             const PQArgBlock* args, int argCount) {
  return MX_PQ_CALL(PQfn)(conn, functionId, resultBuffer, resultLength, resultIsInt, args,
                          argCount);
}

ExecStatusType TDbPostgreSQLBasePlainDriver::PQresultStatus(const PGresult* res) {
  return MX_PQ_CALL(PQresultStatus)(res);
}

char* TDbPostgreSQLBasePlainDriver::PQresultErrorMessage(const PGresult* res) {
  return MX_PQ_CALL(PQresultErrorMessage)(res);
}

int TDbPostgreSQLBasePlainDriver::PQntuples(const PGresult* res) {
  return MX_PQ_CALL(PQntuples)(res);
}

int TDbPostgreSQLBasePlainDriver::PQnfields(const PGresult* res) {
  return MX_PQ_CALL(PQnfields)(res);
}

int TDbPostgreSQLBasePlainDriver::PQbinaryTuples(const PGresult* res) {
  return MX_PQ_CALL(PQbinaryTuples)(res);
}

char* TDbPostgreSQLBasePlainDriver::PQfname(const PGresult* res, int field) {
  return MX_PQ_CALL(PQfname)(res, field);
}

// The name is folded to lower case unless it is in double quotes: Foo finds column foo, "Foo"
// finds column Foo. An unknown name gives -1.
int TDbPostgreSQLBasePlainDriver::PQfnumber(const PGresult* res, const char* name) {
  return MX_PQ_CALL(PQfnumber)(res, name);
}

Oid TDbPostgreSQLBasePlainDriver::PQftype(const PGresult* res, int field) {
  return MX_PQ_CALL(PQftype)(res, field);
}

int TDbPostgreSQLBasePlainDriver::PQfsize(const PGresult* res, int field) {
  return MX_PQ_CALL(PQfsize)(res, field);
}

// The modifier is the raw one of the type: varchar(20) gives 24, as 4 is added to the length. -1
// means there is none.
int TDbPostgreSQLBasePlainDriver::PQfmod(const PGresult* res, int field) {
  return MX_PQ_CALL(PQfmod)(res, field);
}

char* TDbPostgreSQLBasePlainDriver::PQcmdStatus(PGresult* res) {
  return MX_PQ_CALL(PQcmdStatus)(res);
}

Oid TDbPostgreSQLBasePlainDriver::PQoidValue(const PGresult* res) {
  return MX_PQ_CALL(PQoidValue)(res);
}

char* TDbPostgreSQLBasePlainDriver::PQoidStatus(const PGresult* res) {
  return MX_PQ_CALL(PQoidStatus)(res);
}

char* TDbPostgreSQLBasePlainDriver::PQcmdTuples(PGresult* res) {
  return MX_PQ_CALL(PQcmdTuples)(res);
}

// The pointer leads into the result and dies with PQclear. A NULL field reads as an empty string,
// so PQgetisnull is needed to tell them apart.
char* TDbPostgreSQLBasePlainDriver::PQgetvalue(const PGresult* res, int row, int field) {
  return MX_PQ_CALL(PQgetvalue)(res, row, field);
}

int TDbPostgreSQLBasePlainDriver::PQgetlength(const PGresult* res, int row, int field) {
  return MX_PQ_CALL(PQgetlength)(res, row, field);
}

int TDbPostgreSQLBasePlainDriver::PQgetisnull(const PGresult* res, int row, int field) {
  return MX_PQ_CALL(PQgetisnull)(res, row, field);
}

// Looks the six functions up once, so that a loop over rows can call them directly. The order must
// match the fields of TDbPostgreSQLRowCalls: PQgetlength and PQgetisnull have the same signature,
// so swapping them would still compile.
TDbPostgreSQLRowCalls TDbPostgreSQLBasePlainDriver::RowCalls() {
  return {MX_PQ_CALL(PQgetvalue),  MX_PQ_CALL(PQgetlength),    MX_PQ_CALL(PQgetisnull),
          MX_PQ_CALL(PQgetResult), MX_PQ_CALL(PQresultStatus), MX_PQ_CALL(PQclear)};
}

void TDbPostgreSQLBasePlainDriver::PQclear(PGresult* res) { MX_PQ_CALL(PQclear)(res); }

PGresult* TDbPostgreSQLBasePlainDriver::PQmakeEmptyPGresult(PGconn* conn, ExecStatusType status) {
  return MX_PQ_CALL(PQmakeEmptyPGresult)(conn, status);
}

// The descriptor is valid only within the current transaction; a failure gives -1.
int TDbPostgreSQLBasePlainDriver::lo_open(PGconn* conn, Oid object, int mode) {
  return MX_PQ_CALL(lo_open)(conn, object, mode);
}

int TDbPostgreSQLBasePlainDriver::lo_close(PGconn* conn, int descriptor) {
  return MX_PQ_CALL(lo_close)(conn, descriptor);
}

// May return fewer bytes than asked for; 0 means the end of the object and a negative number a
// failure.
int TDbPostgreSQLBasePlainDriver::lo_read(PGconn* conn, int descriptor, char* buffer,
                                          size_t length) {
  return MX_PQ_CALL(lo_read)(conn, descriptor, buffer, length);
}

int TDbPostgreSQLBasePlainDriver::lo_write(PGconn* conn, int descriptor, const char* buffer,
                                           size_t length) {
  return MX_PQ_CALL(lo_write)(conn, descriptor, buffer, length);
}

// The offset is an int, so positions from 2 GB on are out of reach.
int TDbPostgreSQLBasePlainDriver::lo_lseek(PGconn* conn, int descriptor, int offset, int whence) {
  return MX_PQ_CALL(lo_lseek)(conn, descriptor, offset, whence);
}

Oid TDbPostgreSQLBasePlainDriver::lo_creat(PGconn* conn, int mode) {
  return MX_PQ_CALL(lo_creat)(conn, mode);
}

int TDbPostgreSQLBasePlainDriver::lo_tell(PGconn* conn, int descriptor) {
  return MX_PQ_CALL(lo_tell)(conn, descriptor);
}

int TDbPostgreSQLBasePlainDriver::lo_unlink(PGconn* conn, Oid object) {
  return MX_PQ_CALL(lo_unlink)(conn, object);
}

Oid TDbPostgreSQLBasePlainDriver::lo_import(PGconn* conn, const char* fileName) {
  return MX_PQ_CALL(lo_import)(conn, fileName);
}

int TDbPostgreSQLBasePlainDriver::lo_export(PGconn* conn, Oid object, const char* fileName) {
  return MX_PQ_CALL(lo_export)(conn, object, fileName);
}

// From here on come the entry points outside the 62 of the common table. A library may lack them,
// which HasEntry tells beforehand.
int TDbPostgreSQLBasePlainDriver::lo_truncate(PGconn* conn, int descriptor, size_t length) {
  return MX_PQ_CALL(lo_truncate)(conn, descriptor, length);
}

PGTransactionStatusType TDbPostgreSQLBasePlainDriver::PQtransactionStatus(const PGconn* conn) {
  return MX_PQ_CALL(PQtransactionStatus)(conn);
}

// Answers from what the server has already reported, without a query; a setting it does not report
// gives null.
const char* TDbPostgreSQLBasePlainDriver::PQparameterStatus(const PGconn* conn, const char* name) {
  return MX_PQ_CALL(PQparameterStatus)(conn, name);
}

// Works only right after PQsendQuery, before the first PQgetResult; otherwise it returns 0 and the
// mode stays off. Rows then come one per result, closed by a result without rows.
int TDbPostgreSQLBasePlainDriver::PQsetSingleRowMode(PGconn* conn) {
  return MX_PQ_CALL(PQsetSingleRowMode)(conn);
}

// The copy is independent of its source and needs its own PQclear. `flags` decides what is taken
// along; with 0 the rows are left out.
PGresult* TDbPostgreSQLBasePlainDriver::PQcopyResult(const PGresult* src, int flags) {
  return MX_PQ_CALL(PQcopyResult)(src, flags);
}

// A row equal to the current row count appends: on a result of 2 rows, row 2 adds the third. A
// length of -1 stores NULL.
int TDbPostgreSQLBasePlainDriver::PQsetvalue(PGresult* res, int row, int field, char* value,
                                             int length) {
  return MX_PQ_CALL(PQsetvalue)(res, row, field, value, length);
}

// Null when the result is no error or the server did not send that field.
char* TDbPostgreSQLBasePlainDriver::PQresultErrorField(const PGresult* res, int fieldCode) {
  return MX_PQ_CALL(PQresultErrorField)(res, fieldCode);
}

// Uses Address rather than Require, so a lacking entry point gives false instead of an exception.
// Before the library is mapped the table is empty and the answer is false too.
bool TDbPostgreSQLBasePlainDriver::HasEntry(TDbPostgreSQLEntry entry) {
  return Loader().Address(entry) != nullptr;
}
