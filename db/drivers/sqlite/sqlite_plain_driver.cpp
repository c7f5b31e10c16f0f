#include "db/drivers/sqlite/sqlite_plain_driver.h"

// Entry<type>(entry) of the 2.8 call `name` with the given signature.
#define MX_SQLITE_CALL(name, signature) Entry<signature>(TDbSQLiteEntry::name)

std::string TDbSQLite28PlainDriver::GetProtocol() { return "sqlite-2.8"; }

std::string TDbSQLite28PlainDriver::GetDescription() {
  return "Native Plain Driver for SQLite 2.8";
}

void TDbSQLite28PlainDriver::Initialize() { SQLiteLibraryLoader().LoadIfNeeded(); }

TSQLiteHandle TDbSQLite28PlainDriver::sqlite_open(const char* filename, int mode,
                                                  char** errorText) {
  return MX_SQLITE_CALL(sqlite_open, void* (*)(const char*, int, char**))(filename, mode,
                                                                          errorText);
}

void TDbSQLite28PlainDriver::sqlite_close(TSQLiteHandle db) {
  MX_SQLITE_CALL(sqlite_close, void (*)(void*))(db);
}

int TDbSQLite28PlainDriver::sqlite_exec(TSQLiteHandle db, const char* sql, void* callback,
                                        void* argument, char** errorText) {
  return MX_SQLITE_CALL(sqlite_exec, int (*)(void*, const char*, void*, void*, char**))(
      db, sql, callback, argument, errorText);
}

int TDbSQLite28PlainDriver::sqlite_last_insert_rowid(TSQLiteHandle db) {
  return MX_SQLITE_CALL(sqlite_last_insert_rowid, int (*)(void*))(db);
}

int TDbSQLite28PlainDriver::sqlite_changes(TSQLiteHandle db) {
  return MX_SQLITE_CALL(sqlite_changes, int (*)(void*))(db);
}

const char* TDbSQLite28PlainDriver::sqlite_error_string(int code) {
  return MX_SQLITE_CALL(sqlite_error_string, const char* (*)(int))(code);
}

void TDbSQLite28PlainDriver::sqlite_interrupt(TSQLiteHandle db) {
  MX_SQLITE_CALL(sqlite_interrupt, void (*)(void*))(db);
}

int TDbSQLite28PlainDriver::sqlite_complete(const char* sql) {
  return MX_SQLITE_CALL(sqlite_complete, int (*)(const char*))(sql);
}

void TDbSQLite28PlainDriver::sqlite_busy_timeout(TSQLiteHandle db, int milliseconds) {
  MX_SQLITE_CALL(sqlite_busy_timeout, void (*)(void*, int))(db, milliseconds);
}

void TDbSQLite28PlainDriver::sqlite_freemem(void* pointer) {
  MX_SQLITE_CALL(sqlite_freemem, void (*)(void*))(pointer);
}

const char* TDbSQLite28PlainDriver::sqlite_libversion() {
  return MX_SQLITE_CALL(sqlite_libversion, const char* (*)())();
}

int TDbSQLite28PlainDriver::sqlite_compile(TSQLiteHandle db, const char* sql, const char** tail,
                                           TSQLiteMachine* vm, char** errorText) {
  return MX_SQLITE_CALL(sqlite_compile,
                        int (*)(void*, const char*, const char**, void**, char**))(db, sql, tail,
                                                                                    vm, errorText);
}

int TDbSQLite28PlainDriver::sqlite_step(TSQLiteMachine vm, int* columnCount, const char*** values,
                                        const char*** names) {
  return MX_SQLITE_CALL(sqlite_step, int (*)(void*, int*, const char***, const char***))(
      vm, columnCount, values, names);
}

int TDbSQLite28PlainDriver::sqlite_finalize(TSQLiteMachine vm, char** errorText) {
  return MX_SQLITE_CALL(sqlite_finalize, int (*)(void*, char**))(vm, errorText);
}
