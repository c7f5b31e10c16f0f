// Library loading over dlopen/dlsym/dlclose and the table that maps the
// Windows library file names callers use to the Linux libraries with the
// same API.

#include "platform/rtl/library_loader.h"

#include <dlfcn.h>

#include <map>
#include <memory>
#include <mutex>

#include "platform/rtl/collation.h"
#include "platform/rtl/paths.h"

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

// A module served by the platform itself: its entry points by name.
struct BuiltinModule {
  std::string name;
  std::map<std::string, void*> entries;
};

struct BuiltinModules {
  std::mutex mutex;
  std::vector<std::unique_ptr<BuiltinModule>> modules;  // never shrinks: handles stay valid
};

BuiltinModules& Builtins() {
  static BuiltinModules* builtins = new BuiltinModules;  // lives until the process ends
  return *builtins;
}

BuiltinModule* FindBuiltin(std::string_view file_name) {
  BuiltinModules& b = Builtins();
  std::lock_guard lock(b.mutex);
  for (const auto& m : b.modules)
    if (SameText(m->name, file_name)) return m.get();
  return nullptr;
}

BuiltinModule* AsBuiltin(HMODULE module) {
  BuiltinModules& b = Builtins();
  std::lock_guard lock(b.mutex);
  for (const auto& m : b.modules)
    if (m.get() == module) return m.get();
  return nullptr;
}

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
  } else if (FileName.find_first_of("/\\") != std::string_view::npos) {
    // A file named by its path: the file system's spelling of it.
    names.push_back(MapFilePath(FileName));
  } else if (!FileName.empty()) {
    names.emplace_back(FileName);
  }
  return names;
}

HMODULE LoadLibrary(std::string_view FileName) {
  if (BuiltinModule* builtin = FindBuiltin(FileName)) {
    last_error.clear();
    return builtin;
  }
  return OpenByNames(FileName, RTLD_NOW | RTLD_LOCAL);
}

HMODULE GetModuleHandle(std::string_view FileName) {
  if (BuiltinModule* builtin = FindBuiltin(FileName)) return builtin;
  return OpenByNames(FileName, RTLD_NOW | RTLD_NOLOAD);
}

void* GetProcAddress(HMODULE Module, std::string_view ProcName) {
  if (!Module) return nullptr;
  if (BuiltinModule* builtin = AsBuiltin(Module)) {
    std::lock_guard lock(Builtins().mutex);
    auto it = builtin->entries.find(std::string(ProcName));
    return it == builtin->entries.end() ? nullptr : it->second;
  }
  return ::dlsym(Module, std::string(ProcName).c_str());
}

bool FreeLibrary(HMODULE Module) {
  if (!Module) return false;
  if (AsBuiltin(Module)) return true;
  return ::dlclose(Module) == 0;
}

void RegisterBuiltinLibrary(std::string_view FileName,
                            const std::vector<std::pair<std::string, void*>>& Entries) {
  BuiltinModules& b = Builtins();
  std::lock_guard lock(b.mutex);
  BuiltinModule* module = nullptr;
  for (const auto& m : b.modules)
    if (SameText(m->name, FileName)) module = m.get();
  if (!module) {
    b.modules.push_back(std::make_unique<BuiltinModule>());
    module = b.modules.back().get();
    module->name = std::string(FileName);
  }
  for (const auto& [name, address] : Entries) module->entries[name] = address;
}

std::string LastLibraryError() { return last_error; }
