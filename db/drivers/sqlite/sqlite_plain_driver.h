#pragma once
// The 2.8 client binding of the embedded engine: IDbSQLitePlainDriver
// forwards each operation to the library's entry point of the same name
// with the same arguments and returns its result unchanged. Everything
// above it (connection, statements, result sets, catalog) calls the library
// only through it. An operation whose entry point the library lacks raises
// "Entry point %s not found in %s".

#include <string>

#include "db/core/abstract_object.h"
#include "db/dbc/plain_driver.h"
#include "db/drivers/sqlite/sqlite_typed_row.h"
#include "db/drivers/sqlite/sqlite_library_loader.h"

// The library's handles, opaque to the driver.
using TSQLiteHandle = void*;
using TSQLiteMachine = void*;
// The context of a call of a function or aggregate of the program's own.
using TSQLiteFunction = void*;
// The library's callbacks: a row of sqlite_exec (argument, column count,
// values, names; non-zero stops), a wait for a locked table (argument,
// table, times called; zero gives up), a function or an aggregate's step
// (context, argument count, arguments as texts), an aggregate's end, an
// authorization (argument, action, four texts of it; 0 allows), a trace of
// each SQL text, the progress of a long statement and a commit (non-zero
// stops it, or turns it into a rollback).
using TSQLiteCallback = int (*)(void*, int, char**, char**);
using TSQLiteBusyCallback = int (*)(void*, const char*, int);
using TSQLiteFunctionCallback = void (*)(TSQLiteFunction, int, const char**);
using TSQLiteFinalizeCallback = void (*)(TSQLiteFunction);
using TSQLiteAuthorizerCallback = int (*)(void*, int, const char*, const char*, const char*,
                                          const char*);
using TSQLiteTraceCallback = void (*)(void*, const char*);
using TSQLiteProgressCallback = int (*)(void*);
using TSQLiteCommitCallback = int (*)(void*);


// The library's result codes the driver knows.
inline constexpr int SQLITE_28_OK = 0;
inline constexpr int SQLITE_28_ROW = 100;
inline constexpr int SQLITE_28_DONE = 101;

class IDbSQLitePlainDriver : public virtual IDbPlainDriver {
 public:
  MX_INTERFACE_ID("{6B0F2A61-0D0C-4F84-9A4C-3E0B0F1B8C51}")

  virtual TSQLiteHandle sqlite_open(const char* filename, int mode, char** errorText) = 0;
  virtual void sqlite_close(TSQLiteHandle db) = 0;
  virtual int sqlite_exec(TSQLiteHandle db, const char* sql, TSQLiteCallback callback,
                          void* argument, char** errorText) = 0;
  virtual int sqlite_last_insert_rowid(TSQLiteHandle db) = 0;
  virtual int sqlite_changes(TSQLiteHandle db) = 0;
  virtual int sqlite_last_statement_changes(TSQLiteHandle db) = 0;
  virtual const char* sqlite_error_string(int code) = 0;
  virtual void sqlite_interrupt(TSQLiteHandle db) = 0;
  virtual int sqlite_complete(const char* sql) = 0;
  virtual void sqlite_busy_handler(TSQLiteHandle db, TSQLiteBusyCallback callback,
                                   void* argument) = 0;
  virtual void sqlite_busy_timeout(TSQLiteHandle db, int milliseconds) = 0;
  virtual int sqlite_get_table(TSQLiteHandle db, const char* sql, char*** result, int* rowCount,
                               int* columnCount, char** errorText) = 0;
  virtual void sqlite_free_table(char** result) = 0;
  virtual void sqlite_freemem(void* pointer) = 0;
  virtual const char* sqlite_libversion() = 0;
  virtual const char* sqlite_libencoding() = 0;
  virtual int sqlite_create_function(TSQLiteHandle db, const char* name, int argumentCount,
                                     TSQLiteFunctionCallback function, void* userData) = 0;
  virtual int sqlite_create_aggregate(TSQLiteHandle db, const char* name, int argumentCount,
                                      TSQLiteFunctionCallback step,
                                      TSQLiteFinalizeCallback finalize, void* userData) = 0;
  virtual int sqlite_function_type(TSQLiteHandle db, const char* name, int dataType) = 0;
  virtual char* sqlite_set_result_string(TSQLiteFunction function, const char* value,
                                         int length) = 0;
  virtual void sqlite_set_result_int(TSQLiteFunction function, int value) = 0;
  virtual void sqlite_set_result_double(TSQLiteFunction function, double value) = 0;
  virtual void sqlite_set_result_error(TSQLiteFunction function, const char* message,
                                       int length) = 0;
  virtual void* sqlite_user_data(TSQLiteFunction function) = 0;
  virtual void* sqlite_aggregate_context(TSQLiteFunction function, int size) = 0;
  virtual int sqlite_aggregate_count(TSQLiteFunction function) = 0;
  virtual int sqlite_set_authorizer(TSQLiteHandle db, TSQLiteAuthorizerCallback callback,
                                    void* userData) = 0;
  virtual void* sqlite_trace(TSQLiteHandle db, TSQLiteTraceCallback callback, void* argument) = 0;
  virtual int sqlite_compile(TSQLiteHandle db, const char* sql, const char** tail,
                             TSQLiteMachine* vm, char** errorText) = 0;
  virtual int sqlite_step(TSQLiteMachine vm, int* columnCount, const char*** values,
                          const char*** names) = 0;
  virtual int sqlite_finalize(TSQLiteMachine vm, char** errorText) = 0;
  virtual int sqlite_reset(TSQLiteMachine vm, char** errorText) = 0;
  virtual int sqlite_bind(TSQLiteMachine vm, int index, const char* value, int length,
                          int copy) = 0;
  virtual void sqlite_progress_handler(TSQLiteHandle db, int instructions,
                                       TSQLiteProgressCallback callback, void* argument) = 0;
  virtual void* sqlite_commit_hook(TSQLiteHandle db, TSQLiteCommitCallback callback,
                                   void* argument) = 0;
  virtual TSQLiteHandle sqlite_open_encrypted(const char* filename, const void* key, int keyLength,
                                              int* errorCode, char** errorText) = 0;
  virtual int sqlite_rekey(TSQLiteHandle db, const void* key, int keyLength) = 0;

  // The typed row reading, beyond the 2.8 interface: true when the library
  // has it. sqlite_step_values steps as sqlite_step does, without the
  // texts: `values` receives the row's ColumnCount values (null when there
  // is no row). sqlite_row_values gives the current row (the one the last
  // step of either kind gave) the same way.
  virtual bool HasTypedRows() = 0;
  virtual int sqlite_step_values(TSQLiteMachine vm, const TSQLiteValue** values) = 0;
  virtual const TSQLiteValue* sqlite_row_values(TSQLiteMachine vm) = 0;
};
MX_REGISTER_INTERFACE(IDbSQLitePlainDriver);

class TDbSQLite28PlainDriver : public TDbAbstractObject, public IDbSQLitePlainDriver {
 public:
  // "sqlite-2.8"
  std::string GetProtocol() override;
  // "Native Plain Driver for SQLite 2.8"
  std::string GetDescription() override;
  // Maps the library and binds its entry points, once per run.
  void Initialize() override;

  TSQLiteHandle sqlite_open(const char* filename, int mode, char** errorText) override;
  void sqlite_close(TSQLiteHandle db) override;
  int sqlite_exec(TSQLiteHandle db, const char* sql, TSQLiteCallback callback, void* argument,
                  char** errorText) override;
  int sqlite_last_insert_rowid(TSQLiteHandle db) override;
  int sqlite_changes(TSQLiteHandle db) override;
  int sqlite_last_statement_changes(TSQLiteHandle db) override;
  const char* sqlite_error_string(int code) override;
  void sqlite_interrupt(TSQLiteHandle db) override;
  int sqlite_complete(const char* sql) override;
  void sqlite_busy_handler(TSQLiteHandle db, TSQLiteBusyCallback callback, void* argument) override;
  void sqlite_busy_timeout(TSQLiteHandle db, int milliseconds) override;
  int sqlite_get_table(TSQLiteHandle db, const char* sql, char*** result, int* rowCount,
                       int* columnCount, char** errorText) override;
  void sqlite_free_table(char** result) override;
  void sqlite_freemem(void* pointer) override;
  const char* sqlite_libversion() override;
  const char* sqlite_libencoding() override;
  int sqlite_create_function(TSQLiteHandle db, const char* name, int argumentCount,
                             TSQLiteFunctionCallback function, void* userData) override;
  int sqlite_create_aggregate(TSQLiteHandle db, const char* name, int argumentCount,
                              TSQLiteFunctionCallback step, TSQLiteFinalizeCallback finalize,
                              void* userData) override;
  int sqlite_function_type(TSQLiteHandle db, const char* name, int dataType) override;
  char* sqlite_set_result_string(TSQLiteFunction function, const char* value, int length) override;
  void sqlite_set_result_int(TSQLiteFunction function, int value) override;
  void sqlite_set_result_double(TSQLiteFunction function, double value) override;
  void sqlite_set_result_error(TSQLiteFunction function, const char* message, int length) override;
  void* sqlite_user_data(TSQLiteFunction function) override;
  void* sqlite_aggregate_context(TSQLiteFunction function, int size) override;
  int sqlite_aggregate_count(TSQLiteFunction function) override;
  int sqlite_set_authorizer(TSQLiteHandle db, TSQLiteAuthorizerCallback callback,
                            void* userData) override;
  void* sqlite_trace(TSQLiteHandle db, TSQLiteTraceCallback callback, void* argument) override;
  int sqlite_compile(TSQLiteHandle db, const char* sql, const char** tail, TSQLiteMachine* vm,
                     char** errorText) override;
  int sqlite_step(TSQLiteMachine vm, int* columnCount, const char*** values,
                  const char*** names) override;
  int sqlite_finalize(TSQLiteMachine vm, char** errorText) override;
  int sqlite_reset(TSQLiteMachine vm, char** errorText) override;
  int sqlite_bind(TSQLiteMachine vm, int index, const char* value, int length, int copy) override;
  void sqlite_progress_handler(TSQLiteHandle db, int instructions, TSQLiteProgressCallback callback,
                               void* argument) override;
  void* sqlite_commit_hook(TSQLiteHandle db, TSQLiteCommitCallback callback,
                           void* argument) override;
  TSQLiteHandle sqlite_open_encrypted(const char* filename, const void* key, int keyLength,
                                      int* errorCode, char** errorText) override;
  int sqlite_rekey(TSQLiteHandle db, const void* key, int keyLength) override;
  bool HasTypedRows() override;
  int sqlite_step_values(TSQLiteMachine vm, const TSQLiteValue** values) override;
  const TSQLiteValue* sqlite_row_values(TSQLiteMachine vm) override;

 private:
  // The address of the entry point as a function of type F; raises when the
  // library lacks it.
  template <typename F>
  F Entry(TDbSQLiteEntry entry) {
    return reinterpret_cast<F>(SQLiteLibraryLoader().Require(entry));
  }
};
