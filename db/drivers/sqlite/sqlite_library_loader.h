#pragma once
// The embedded engine's 2.8 client library, mapped at run time by its file
// name "sqlite.dll", which the platform's library loading maps to
// "libsqlite.so.0" (the project's own library of that interface over the
// installed version 3 engine, db/drivers/sqlite/shim), then that file in
// the folders of the program's own library search path. One loader, mapped
// on the first connect and kept until the program ends.

#include <array>
#include <string>
#include <vector>

#include "db/dbc/native_library_loader.h"

// The 37 entry points of the 2.8 interface, in table order, then the two of
// the typed row reading that the project's library adds (a library without
// them leaves the driver on the texts of sqlite_step).
// clang-format off
#define MX_SQLITE_ENTRY_POINTS(X)                                                          \
  X(sqlite_open) X(sqlite_close) X(sqlite_exec) X(sqlite_last_insert_rowid)               \
  X(sqlite_changes) X(sqlite_last_statement_changes) X(sqlite_error_string)               \
  X(sqlite_interrupt) X(sqlite_complete) X(sqlite_busy_handler) X(sqlite_busy_timeout)    \
  X(sqlite_get_table) X(sqlite_free_table) X(sqlite_freemem) X(sqlite_libversion)         \
  X(sqlite_libencoding) X(sqlite_create_function) X(sqlite_create_aggregate)              \
  X(sqlite_function_type) X(sqlite_set_result_string) X(sqlite_set_result_int)            \
  X(sqlite_set_result_double) X(sqlite_set_result_error) X(sqlite_user_data)              \
  X(sqlite_aggregate_context) X(sqlite_aggregate_count) X(sqlite_set_authorizer)          \
  X(sqlite_trace) X(sqlite_compile) X(sqlite_step) X(sqlite_finalize) X(sqlite_reset)     \
  X(sqlite_bind) X(sqlite_progress_handler) X(sqlite_commit_hook)                         \
  X(sqlite_open_encrypted) X(sqlite_rekey)                                                \
  X(sqlite_step_values) X(sqlite_row_values)
// clang-format on

enum class TDbSQLiteEntry {
#define MX_SQLITE_ENTRY_ENUM(name) name,
  MX_SQLITE_ENTRY_POINTS(MX_SQLITE_ENTRY_ENUM)
#undef MX_SQLITE_ENTRY_ENUM
};

inline constexpr int SQLiteEntryCount = 39;

// The name of an entry point ("sqlite_open").
const char* SQLiteEntryName(TDbSQLiteEntry entry);

class TDbSQLiteNativeLibraryLoader : public TDbNativeLibraryLoader {
 public:
  explicit TDbSQLiteNativeLibraryLoader(std::vector<std::string> names);

  // Maps the library, then looks up the entry points in list order; one
  // the library lacks stays empty and does not fail the load.
  bool LoadNativeLibrary() override;
  void FreeNativeLibrary() override;

  void* Address(TDbSQLiteEntry entry) const { return entries_[static_cast<int>(entry)]; }
  // The resolved address; raises Exception "Entry point %s not found in %s"
  // when the library lacks it, so that no call jumps through an empty
  // address.
  void* Require(TDbSQLiteEntry entry) const {
    void* address = entries_[static_cast<int>(entry)];
    if (!address) RaiseMissing(entry);
    return address;
  }

 private:
  [[noreturn]] void RaiseMissing(TDbSQLiteEntry entry) const;

  std::array<void*, SQLiteEntryCount> entries_{};
};

// The program's one loader of the 2.8 client ("sqlite.dll", then the file
// in the program's run-path folders); created on
// first use and kept, with the library mapped, until the process ends.
TDbSQLiteNativeLibraryLoader& SQLiteLibraryLoader();
