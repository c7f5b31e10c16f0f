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
#include "db/drivers/sqlite/sqlite_library_loader.h"

// The library's handles, opaque to the driver.
using TSQLiteHandle = void*;
using TSQLiteMachine = void*;

// The library's result codes the driver knows.
inline constexpr int SQLITE_28_OK = 0;
inline constexpr int SQLITE_28_ROW = 100;
inline constexpr int SQLITE_28_DONE = 101;

class IDbSQLitePlainDriver : public virtual IDbPlainDriver {
 public:
  MX_INTERFACE_ID("{6B0F2A61-0D0C-4F84-9A4C-3E0B0F1B8C51}")

  virtual TSQLiteHandle sqlite_open(const char* filename, int mode, char** errorText) = 0;
  virtual void sqlite_close(TSQLiteHandle db) = 0;
  virtual int sqlite_exec(TSQLiteHandle db, const char* sql, void* callback, void* argument,
                          char** errorText) = 0;
  virtual int sqlite_last_insert_rowid(TSQLiteHandle db) = 0;
  virtual int sqlite_changes(TSQLiteHandle db) = 0;
  virtual const char* sqlite_error_string(int code) = 0;
  virtual void sqlite_interrupt(TSQLiteHandle db) = 0;
  virtual int sqlite_complete(const char* sql) = 0;
  virtual void sqlite_busy_timeout(TSQLiteHandle db, int milliseconds) = 0;
  virtual void sqlite_freemem(void* pointer) = 0;
  virtual const char* sqlite_libversion() = 0;
  virtual int sqlite_compile(TSQLiteHandle db, const char* sql, const char** tail,
                             TSQLiteMachine* vm, char** errorText) = 0;
  virtual int sqlite_step(TSQLiteMachine vm, int* columnCount, const char*** values,
                          const char*** names) = 0;
  virtual int sqlite_finalize(TSQLiteMachine vm, char** errorText) = 0;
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
  int sqlite_exec(TSQLiteHandle db, const char* sql, void* callback, void* argument,
                  char** errorText) override;
  int sqlite_last_insert_rowid(TSQLiteHandle db) override;
  int sqlite_changes(TSQLiteHandle db) override;
  const char* sqlite_error_string(int code) override;
  void sqlite_interrupt(TSQLiteHandle db) override;
  int sqlite_complete(const char* sql) override;
  void sqlite_busy_timeout(TSQLiteHandle db, int milliseconds) override;
  void sqlite_freemem(void* pointer) override;
  const char* sqlite_libversion() override;
  int sqlite_compile(TSQLiteHandle db, const char* sql, const char** tail, TSQLiteMachine* vm,
                     char** errorText) override;
  int sqlite_step(TSQLiteMachine vm, int* columnCount, const char*** values,
                  const char*** names) override;
  int sqlite_finalize(TSQLiteMachine vm, char** errorText) override;

 private:
  // The address of the entry point as a function of type F; raises when the
  // library lacks it.
  template <typename F>
  F Entry(TDbSQLiteEntry entry) {
    return reinterpret_cast<F>(SQLiteLibraryLoader().Require(entry));
  }
};
