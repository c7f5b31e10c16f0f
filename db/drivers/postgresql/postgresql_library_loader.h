#pragma once
// The PostgreSQL client library, mapped at run time. Three client
// generations are known (7.3, 7.4 and 8.x); each has its own loader object
// with its own table of entry points, mapped on the first initialisation of
// its plain driver and kept until the program ends. The tables are separate
// even where two generations map the same library file.
//
// Each generation names its own library files ("libpq73.dll"; "libpq74.dll"
// then "libpq.dll"; "libpq8x.dll" then "libpq.dll"); the platform's library
// loading maps them to the installed client library ("libpq.so.5"). The 7.3
// client has no library on this platform, so connecting with it fails naming
// its file.

#include <array>
#include <string>
#include <vector>

#include "db/dbc/native_library_loader.h"

// The client entry points: the 62 of every generation's table, in table
// order, then those that the driver also uses where the library has them
// (truncating a large object, the session's transaction state and its
// reported settings, and reading a result row by row as the server sends
// it).
// clang-format off
#define MX_PQ_ENTRY_POINTS(X)                                                                \
  X(PQconnectdb) X(PQsetdbLogin) X(PQconndefaults) X(PQfinish) X(PQreset)                    \
  X(PQrequestCancel) X(PQdb) X(PQuser) X(PQpass) X(PQhost) X(PQport) X(PQtty) X(PQoptions)   \
  X(PQstatus) X(PQerrorMessage) X(PQsocket) X(PQbackendPID) X(PQtrace) X(PQuntrace)          \
  X(PQsetNoticeProcessor) X(PQexec) X(PQnotifies) X(PQfreeNotify) X(PQsendQuery)             \
  X(PQgetResult) X(PQisBusy) X(PQconsumeInput) X(PQgetline) X(PQputline) X(PQgetlineAsync)   \
  X(PQputnbytes) X(PQendcopy) X(PQfn) X(PQresultStatus) X(PQresultErrorMessage)              \
  X(PQntuples) X(PQnfields) X(PQbinaryTuples) X(PQfname) X(PQfnumber) X(PQftype) X(PQfsize)  \
  X(PQfmod) X(PQcmdStatus) X(PQoidValue) X(PQoidStatus) X(PQcmdTuples) X(PQgetvalue)         \
  X(PQgetlength) X(PQgetisnull) X(PQclear) X(PQmakeEmptyPGresult) X(lo_open) X(lo_close)     \
  X(lo_read) X(lo_write) X(lo_lseek) X(lo_creat) X(lo_tell) X(lo_unlink) X(lo_import)        \
  X(lo_export)                                                                               \
                                                                                             \
  X(lo_truncate) X(PQtransactionStatus) X(PQparameterStatus) X(PQsetSingleRowMode)         \
  X(PQcopyResult) X(PQsetvalue) X(PQresultErrorField)
// clang-format on

// One value per entry point, named after it.
enum class TDbPostgreSQLEntry {
#define MX_PQ_ENTRY_ENUM(name) name,
  MX_PQ_ENTRY_POINTS(MX_PQ_ENTRY_ENUM)
#undef MX_PQ_ENTRY_ENUM
};

// The entry points of a generation's table, and all that are looked up.
inline constexpr int PostgreSQLTableEntryCount = 62;
inline constexpr int PostgreSQLEntryCount = 69;

// The name of an entry point ("PQexec").
const char* PostgreSQLEntryName(TDbPostgreSQLEntry entry);

// The client generations.
enum TDbPostgreSQLClientVersion { pcv73, pcv74, pcv8x };

class TDbPostgreSQLNativeLibraryLoader : public TDbNativeLibraryLoader {
 public:
  TDbPostgreSQLNativeLibraryLoader(TDbPostgreSQLClientVersion version,
                                   std::vector<std::string> names);

  // Maps the library, then looks up every entry point in list order. One
  // that the library lacks stays empty and does not fail the load.
  bool LoadNativeLibrary() override;
  // Also empties the table of entry points.
  void FreeNativeLibrary() override;

  TDbPostgreSQLClientVersion Version() const { return version_; }
  // The resolved address, or nullptr when the library lacks the entry point.
  void* Address(TDbPostgreSQLEntry entry) const { return entries_[static_cast<int>(entry)]; }
  // The resolved address; raises Exception "Entry point %s not found in %s"
  // (the entry point and the library's file names) when there is none, so
  // that a call never goes through an empty address.
  void* Require(TDbPostgreSQLEntry entry) const {
    void* address = entries_[static_cast<int>(entry)];
    if (!address) RaiseMissing(entry);
    return address;
  }

 private:
  [[noreturn]] void RaiseMissing(TDbPostgreSQLEntry entry) const;

  TDbPostgreSQLClientVersion version_;
  std::array<void*, PostgreSQLEntryCount> entries_{};
};

// The library files of the generation, in the order they are tried.
std::vector<std::string> PostgreSQLClientLibraryNames(TDbPostgreSQLClientVersion version);

// The one loader of each generation; created on first use, mapped on the
// first initialisation of the generation's plain driver, and kept (with the
// library mapped) until the process ends.
TDbPostgreSQLNativeLibraryLoader& PostgreSQLLibraryLoader(TDbPostgreSQLClientVersion version);
