/*
 * Carries the driver's calls into the 2.8 client library through addresses looked up at run time.
 * A call names its entry point and C signature, Entry fetches the address from the process-wide
 * loader and casts it, and the arguments pass through untouched. Initialize has to run first,
 * because the addresses stay null until the library is loaded. The object holds no state of its
 * own: handles, machines and buffers belong to the library and go back to it through sqlite_close,
 * sqlite_finalize, sqlite_free_table and sqlite_freemem.
 */
#include "db/drivers/sqlite/sqlite_plain_driver.h"

// Entry<type>(entry) of the 2.8 call `name` with the given signature.
#define MX_SQLITE_CALL(name, signature) Entry<signature>(TDbSQLiteEntry::name)

// TDbSQLiteDriver lists this text as its second protocol, so changing it changes which URLs the
// driver accepts.
std::string TDbSQLite28PlainDriver::GetProtocol() { return "sqlite-2.8"; }

std::string TDbSQLite28PlainDriver::GetDescription() {
  return "Native Plain Driver for SQLite 2.8";
}

// The loader is shared by the whole process, so a second plain driver object finds the library
// already mapped.
void TDbSQLite28PlainDriver::Initialize() { SQLiteLibraryLoader().LoadIfNeeded(); }

TSQLiteHandle TDbSQLite28PlainDriver::sqlite_open(const char* filename, int mode,
                                                  char** errorText) {
  // The macro turns this into Entry<signature>(TDbSQLiteEntry::sqlite_open). The cast checks
  // nothing, so a signature that differs from the library's C function still compiles and then
  // corrupts the call; keep the two in step.
  return MX_SQLITE_CALL(sqlite_open, TSQLiteHandle(*)(const char*, int, char**))(filename, mode,
                                                                                 errorText);
}

void TDbSQLite28PlainDriver::sqlite_close(TSQLiteHandle db) {
  MX_SQLITE_CALL(sqlite_close, void (*)(TSQLiteHandle))(db);
}

int TDbSQLite28PlainDriver::sqlite_exec(TSQLiteHandle db, const char* sql, TSQLiteCallback callback,
                                        void* argument, char** errorText) {
  return MX_SQLITE_CALL(sqlite_exec, int (*)(TSQLiteHandle, const char*, TSQLiteCallback, void*,
                                             char**))(db, sql, callback, argument, errorText);
}

int TDbSQLite28PlainDriver::sqlite_last_insert_rowid(TSQLiteHandle db) {
  return MX_SQLITE_CALL(sqlite_last_insert_rowid, int (*)(TSQLiteHandle))(db);
}

int TDbSQLite28PlainDriver::sqlite_changes(TSQLiteHandle db) {
  return MX_SQLITE_CALL(sqlite_changes, int (*)(TSQLiteHandle))(db);
}

int TDbSQLite28PlainDriver::sqlite_last_statement_changes(TSQLiteHandle db) {
  return MX_SQLITE_CALL(sqlite_last_statement_changes, int (*)(TSQLiteHandle))(db);
}

// The text belongs to the library and is not to be released, unlike the messages handed back
// through errorText.
const char* TDbSQLite28PlainDriver::sqlite_error_string(int code) {
  return MX_SQLITE_CALL(sqlite_error_string, const char* (*)(int))(code);
}

// Meant to be called while another call on the same handle is still running; that call then ends
// early with an error.
void TDbSQLite28PlainDriver::sqlite_interrupt(TSQLiteHandle db) {
  MX_SQLITE_CALL(sqlite_interrupt, void (*)(TSQLiteHandle))(db);
}

int TDbSQLite28PlainDriver::sqlite_complete(const char* sql) {
  return MX_SQLITE_CALL(sqlite_complete, int (*)(const char*))(sql);
}

// A handle has one busy handler, and sqlite_busy_timeout installs its own in that place, so the
// later of the two calls wins.
void TDbSQLite28PlainDriver::sqlite_busy_handler(TSQLiteHandle db, TSQLiteBusyCallback callback,
                                                 void* argument) {
  MX_SQLITE_CALL(sqlite_busy_handler, void (*)(TSQLiteHandle, TSQLiteBusyCallback, void*))
  (db, callback, argument);
}

void TDbSQLite28PlainDriver::sqlite_busy_timeout(TSQLiteHandle db, int milliseconds) {
  MX_SQLITE_CALL(sqlite_busy_timeout, void (*)(TSQLiteHandle, int))(db, milliseconds);
}

// The result is one flat array with the column names first, then the rows. With 2 rows of 3
// columns it holds (2 + 1) * 3 = 9 texts, and the last column of the second row is at index 2 * 3
// + 2 = 8. Release it with sqlite_free_table, not sqlite_freemem.
int TDbSQLite28PlainDriver::sqlite_get_table(TSQLiteHandle db, const char* sql, char*** result,
                                             int* rowCount, int* columnCount, char** errorText) {
  return MX_SQLITE_CALL(sqlite_get_table,
                        int (*)(TSQLiteHandle, const char*, char***, int*, int*, char**))(
      db, sql, result, rowCount, columnCount, errorText);
}

void TDbSQLite28PlainDriver::sqlite_free_table(char** result) {
  MX_SQLITE_CALL(sqlite_free_table, void (*)(char**))(result);
}

// Error texts come from the library's allocator, so they must be released here and not with the
// program's own free or delete.
void TDbSQLite28PlainDriver::sqlite_freemem(void* pointer) {
  MX_SQLITE_CALL(sqlite_freemem, void (*)(void*))(pointer);
}

const char* TDbSQLite28PlainDriver::sqlite_libversion() {
  return MX_SQLITE_CALL(sqlite_libversion, const char* (*)())();
}

const char* TDbSQLite28PlainDriver::sqlite_libencoding() {
  return MX_SQLITE_CALL(sqlite_libencoding, const char* (*)())();
}

// The library keeps the function pointer and userData for later SQL, so both must stay valid while
// the handle is open.
int TDbSQLite28PlainDriver::sqlite_create_function(TSQLiteHandle db, const char* name,
                                                   int argumentCount,
                                                   TSQLiteFunctionCallback function,
                                                   void* userData) {
  return MX_SQLITE_CALL(sqlite_create_function,
                        int (*)(TSQLiteHandle, const char*, int, TSQLiteFunctionCallback, void*))(
      db, name, argumentCount, function, userData);
}

// The step callback runs once per row and the finalize callback once per group; they share their
// running state through sqlite_aggregate_context.
int TDbSQLite28PlainDriver::sqlite_create_aggregate(TSQLiteHandle db, const char* name,
                                                    int argumentCount, TSQLiteFunctionCallback step,
                                                    TSQLiteFinalizeCallback finalize,
                                                    void* userData) {
  return MX_SQLITE_CALL(sqlite_create_aggregate,
                        int (*)(TSQLiteHandle, const char*, int, TSQLiteFunctionCallback,
                                TSQLiteFinalizeCallback, void*))(db, name, argumentCount, step,
                                                                 finalize, userData);
}

int TDbSQLite28PlainDriver::sqlite_function_type(TSQLiteHandle db, const char* name, int dataType) {
  return MX_SQLITE_CALL(sqlite_function_type, int (*)(TSQLiteHandle, const char*, int))(db, name,
                                                                                        dataType);
}

char* TDbSQLite28PlainDriver::sqlite_set_result_string(TSQLiteFunction function, const char* value,
                                                       int length) {
  return MX_SQLITE_CALL(sqlite_set_result_string, char* (*)(TSQLiteFunction, const char*, int))(
      function, value, length);
}

void TDbSQLite28PlainDriver::sqlite_set_result_int(TSQLiteFunction function, int value) {
  MX_SQLITE_CALL(sqlite_set_result_int, void (*)(TSQLiteFunction, int))(function, value);
}

void TDbSQLite28PlainDriver::sqlite_set_result_double(TSQLiteFunction function, double value) {
  MX_SQLITE_CALL(sqlite_set_result_double, void (*)(TSQLiteFunction, double))(function, value);
}

void TDbSQLite28PlainDriver::sqlite_set_result_error(TSQLiteFunction function, const char* message,
                                                     int length) {
  MX_SQLITE_CALL(sqlite_set_result_error, void (*)(TSQLiteFunction, const char*, int))
  (function, message, length);
}

// Gives back the userData pointer registered with the function or aggregate, which is how a plain
// C callback reaches the program's objects.
void* TDbSQLite28PlainDriver::sqlite_user_data(TSQLiteFunction function) {
  return MX_SQLITE_CALL(sqlite_user_data, void* (*)(TSQLiteFunction))(function);
}

// The first call in a group allocates size zeroed bytes and later calls return the same block, so
// a step can read zeros as "not started". The library frees the block after the finalize callback.
void* TDbSQLite28PlainDriver::sqlite_aggregate_context(TSQLiteFunction function, int size) {
  return MX_SQLITE_CALL(sqlite_aggregate_context, void* (*)(TSQLiteFunction, int))(function, size);
}

int TDbSQLite28PlainDriver::sqlite_aggregate_count(TSQLiteFunction function) {
  return MX_SQLITE_CALL(sqlite_aggregate_count, int (*)(TSQLiteFunction))(function);
}

// The callback is consulted while a statement is compiled, not for each row it steps through.
int TDbSQLite28PlainDriver::sqlite_set_authorizer(TSQLiteHandle db,
                                                  TSQLiteAuthorizerCallback callback,
                                                  void* userData) {
  return MX_SQLITE_CALL(sqlite_set_authorizer, int (*)(TSQLiteHandle, TSQLiteAuthorizerCallback,
                                                       void*))(db, callback, userData);
}

void* TDbSQLite28PlainDriver::sqlite_trace(TSQLiteHandle db, TSQLiteTraceCallback callback,
                                           void* argument) {
  return MX_SQLITE_CALL(sqlite_trace, void* (*)(TSQLiteHandle, TSQLiteTraceCallback, void*))(
      db, callback, argument);
}

// Compiles only the first statement and points tail at what follows it: for "SELECT 1;SELECT 2"
// tail starts at "SELECT 2". A caller with several statements loops on tail, and each machine
// received must end in sqlite_finalize.
int TDbSQLite28PlainDriver::sqlite_compile(TSQLiteHandle db, const char* sql, const char** tail,
                                           TSQLiteMachine* vm, char** errorText) {
  return MX_SQLITE_CALL(sqlite_compile,
                        int (*)(TSQLiteHandle, const char*, const char**, TSQLiteMachine*, char**))(
      db, sql, tail, vm, errorText);
}

// Returns SQLITE_28_ROW (100) for a row and SQLITE_28_DONE (101) at the end. The arrays belong to
// the machine and last only until its next step, reset or finalize, so copy what must be kept.
int TDbSQLite28PlainDriver::sqlite_step(TSQLiteMachine vm, int* columnCount, const char*** values,
                                        const char*** names) {
  return MX_SQLITE_CALL(sqlite_step, int (*)(TSQLiteMachine, int*, const char***, const char***))(
      vm, columnCount, values, names);
}

// Uses Address, which returns null for an absent entry, where Require would raise. Both entries
// must be present, and before Initialize the answer is false.
bool TDbSQLite28PlainDriver::HasTypedRows() {
  const TDbSQLiteNativeLibraryLoader& loader = SQLiteLibraryLoader();
  return loader.Address(TDbSQLiteEntry::sqlite_step_values) &&
         loader.Address(TDbSQLiteEntry::sqlite_row_values);
}

// Ask HasTypedRows first; without the entry point this raises instead of falling back to
// sqlite_step.
int TDbSQLite28PlainDriver::sqlite_step_values(TSQLiteMachine vm, const TSQLiteValue** values) {
  return MX_SQLITE_CALL(sqlite_step_values, int (*)(TSQLiteMachine, const TSQLiteValue**))(vm,
                                                                                           values);
}

const TSQLiteValue* TDbSQLite28PlainDriver::sqlite_row_values(TSQLiteMachine vm) {
  return MX_SQLITE_CALL(sqlite_row_values, const TSQLiteValue* (*)(TSQLiteMachine))(vm);
}

// Destroys the machine, so vm must not be used afterwards, whatever code comes back.
int TDbSQLite28PlainDriver::sqlite_finalize(TSQLiteMachine vm, char** errorText) {
  return MX_SQLITE_CALL(sqlite_finalize, int (*)(TSQLiteMachine, char**))(vm, errorText);
}

// Rewinds the machine but keeps it compiled, so it can be stepped again without another
// sqlite_compile.
int TDbSQLite28PlainDriver::sqlite_reset(TSQLiteMachine vm, char** errorText) {
  return MX_SQLITE_CALL(sqlite_reset, int (*)(TSQLiteMachine, char**))(vm, errorText);
}

// Parameters count from 1. With copy zero the library keeps the caller's pointer, so value must
// outlive its use by the machine; non-zero makes it take a private copy.
int TDbSQLite28PlainDriver::sqlite_bind(TSQLiteMachine vm, int index, const char* value, int length,
                                        int copy) {
  return MX_SQLITE_CALL(sqlite_bind, int (*)(TSQLiteMachine, int, const char*, int, int))(
      vm, index, value, length, copy);
}

// The callback runs about once per the given number of engine instructions, so a small number
// reacts sooner but slows the statement.
void TDbSQLite28PlainDriver::sqlite_progress_handler(TSQLiteHandle db, int instructions,
                                                     TSQLiteProgressCallback callback,
                                                     void* argument) {
  MX_SQLITE_CALL(sqlite_progress_handler,
                 void (*)(TSQLiteHandle, int, TSQLiteProgressCallback, void*))
  (db, instructions, callback, argument);
}

void* TDbSQLite28PlainDriver::sqlite_commit_hook(TSQLiteHandle db, TSQLiteCommitCallback callback,
                                                 void* argument) {
  return MX_SQLITE_CALL(sqlite_commit_hook, void* (*)(TSQLiteHandle, TSQLiteCommitCallback, void*))(
      db, callback, argument);
}

// The key travels as raw bytes with its length, so it may contain zero bytes and needs no
// terminator.
TSQLiteHandle TDbSQLite28PlainDriver::sqlite_open_encrypted(const char* filename, const void* key,
                                                            int keyLength, int* errorCode,
                                                            char** errorText) {
  return MX_SQLITE_CALL(sqlite_open_encrypted,
                        TSQLiteHandle(*)(const char*, const void*, int, int*, char**))(
      filename, key, keyLength, errorCode, errorText);
}

// Works on a database that is already open, so db must come from one of the open calls.
int TDbSQLite28PlainDriver::sqlite_rekey(TSQLiteHandle db, const void* key, int keyLength) {
  return MX_SQLITE_CALL(sqlite_rekey, int (*)(TSQLiteHandle, const void*, int))(db, key, keyLength);
}
