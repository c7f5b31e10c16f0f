// Library loading over dlopen/dlsym/dlclose and the table that maps the
// Windows library file names callers use to the Linux libraries with the
// same API.

#include "platform/rtl/library_loader.h"

#include <dlfcn.h>

#include "platform/rtl/collation.h"

namespace {

struct LibraryRow {
  const char* windows_name;
  const char* linux_names[4];  // tried in this order; unused places are null
};

// The MySQL client API of every generation is served by the MariaDB client
// library (libmariadb3, with the -dev package's symlink as a fallback), or
// by a MySQL client library where one is installed.
#define MX_MYSQL_CLIENT \
  { "libmariadb.so.3", "libmariadb.so", "libmysqlclient.so" }

const LibraryRow kLibraries[] = {
    // MySQL client, one file per client generation.
    {"libmysql.dll", MX_MYSQL_CLIENT},
    {"libmysql320.dll", MX_MYSQL_CLIENT},
    {"libmysql323.dll", MX_MYSQL_CLIENT},
    {"libmysql40.dll", MX_MYSQL_CLIENT},
    {"libmysql41.dll", MX_MYSQL_CLIENT},
    {"libmysql50.dll", MX_MYSQL_CLIENT},
    {"libmysql51.dll", MX_MYSQL_CLIENT},

    // ---- Client libraries of the other database drivers: add their rows
    // ---- here as the drivers are written.
    // PostgreSQL: libpq 15 speaks protocol 3, so it serves 7.4 and later;
    // the 7.3 client has no Linux library and must fail naming its file.
    {"libpq.dll", {"libpq.so.5", "libpq.so"}},
    {"libpq8x.dll", {"libpq.so.5", "libpq.so"}},
    {"libpq74.dll", {"libpq.so.5"}},
    {"libpq73.dll", {"libpq73.so"}},
    // Interbase / Firebird client.
    {"gds32.dll", {"libfbclient.so.2", "libgds.so"}},
    // DB-Library (Sybase and Microsoft SQL Server): FreeTDS.
    {"libsybdb.dll", {"libsybdb.so.5"}},
    {"ntwdblib.dll", {"libsybdb.so.5"}},
    // SQLite 2.8 API: the project's own library over SQLite 3.
    {"sqlite.dll", {"libsqlite.so.0"}},
    // Oracle Call Interface of a user-installed client.
    {"oci.dll", {"libclntsh.so"}},
};

#undef MX_MYSQL_CLIENT

const LibraryRow* FindRow(std::string_view file_name) {
  for (const LibraryRow& row : kLibraries)
    if (SameText(row.windows_name, file_name)) return &row;
  return nullptr;
}

thread_local std::string last_error;

// Tries each Linux name of the file name with the flags; the first handle.
HMODULE OpenByNames(std::string_view file_name, int flags) {
  for (const std::string& name : LinuxLibraryNames(file_name)) {
    if (void* handle = ::dlopen(name.c_str(), flags)) {
      last_error.clear();
      return handle;
    }
    const char* error = ::dlerror();
    last_error = error ? error : name + ": cannot be loaded";
  }
  if (file_name.empty()) last_error = "empty library name";
  return nullptr;
}

}  // namespace

std::vector<std::string> LinuxLibraryNames(std::string_view FileName) {
  std::vector<std::string> names;
  if (const LibraryRow* row = FindRow(FileName)) {
    for (const char* name : row->linux_names)
      if (name) names.emplace_back(name);
  } else if (!FileName.empty()) {
    names.emplace_back(FileName);
  }
  return names;
}

HMODULE LoadLibrary(std::string_view FileName) {
  return OpenByNames(FileName, RTLD_NOW | RTLD_LOCAL);
}

HMODULE GetModuleHandle(std::string_view FileName) {
  return OpenByNames(FileName, RTLD_NOW | RTLD_NOLOAD);
}

void* GetProcAddress(HMODULE Module, std::string_view ProcName) {
  if (!Module) return nullptr;
  return ::dlsym(Module, std::string(ProcName).c_str());
}

bool FreeLibrary(HMODULE Module) { return Module && ::dlclose(Module) == 0; }

std::string LastLibraryError() { return last_error; }
