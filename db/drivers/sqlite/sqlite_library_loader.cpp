#include "db/drivers/sqlite/sqlite_library_loader.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <iterator>
#include <memory>
#include <utility>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"

namespace {

constexpr const char* kSQLiteEntryNames[] = {
#define MX_SQLITE_ENTRY_NAME(name) #name,
    MX_SQLITE_ENTRY_POINTS(MX_SQLITE_ENTRY_NAME)
#undef MX_SQLITE_ENTRY_NAME
};
static_assert(std::size(kSQLiteEntryNames) == SQLiteEntryCount);

// The library's file in each folder of the program's own library search
// path (its run path) where it exists. A lookup by name alone searches
// these only when the program itself maps the library; an interposed
// dlopen (a sanitizer's) searches from its own library instead.
std::vector<std::string> FilesOnProgramPath(const char* file) {
  std::vector<std::string> files;
  void* program = dlopen(nullptr, RTLD_NOW);
  if (!program) return files;
  Dl_serinfo size;
  if (dlinfo(program, RTLD_DI_SERINFOSIZE, &size) == 0 && size.dls_size > 0) {
    std::unique_ptr<char[]> buffer(new char[size.dls_size]);
    auto* info = reinterpret_cast<Dl_serinfo*>(buffer.get());
    *info = size;
    if (dlinfo(program, RTLD_DI_SERINFO, info) == 0) {
      for (unsigned i = 0; i < info->dls_cnt; ++i) {
        const std::string path = std::string(info->dls_serpath[i].dls_name) + "/" + file;
        if (access(path.c_str(), R_OK) == 0) files.push_back(path);
      }
    }
  }
  dlclose(program);
  return files;
}

std::vector<std::string> SQLiteLibraryNames() {
  std::vector<std::string> names{"sqlite.dll"};
  for (const std::string& file : LinuxLibraryNames("sqlite.dll"))
    for (std::string& path : FilesOnProgramPath(file.c_str())) names.push_back(std::move(path));
  return names;
}

}  // namespace

const char* SQLiteEntryName(TDbSQLiteEntry entry) {
  return kSQLiteEntryNames[static_cast<int>(entry)];
}

TDbSQLiteNativeLibraryLoader::TDbSQLiteNativeLibraryLoader(std::vector<std::string> names)
    : TDbNativeLibraryLoader(std::move(names)) {}

bool TDbSQLiteNativeLibraryLoader::LoadNativeLibrary() {
  const bool result = TDbNativeLibraryLoader::LoadNativeLibrary();
  for (int i = 0; i < SQLiteEntryCount; ++i) entries_[i] = GetAddress(kSQLiteEntryNames[i]);
  return result;
}

void TDbSQLiteNativeLibraryLoader::FreeNativeLibrary() {
  entries_.fill(nullptr);
  TDbNativeLibraryLoader::FreeNativeLibrary();
}

void TDbSQLiteNativeLibraryLoader::RaiseMissing(TDbSQLiteEntry entry) const {
  // The library's own file name (the paths it was looked for are the
  // loader's business).
  std::string files;
  for (const std::string& file : LinuxLibraryNames(Names().front())) {
    if (!files.empty()) files += ", ";
    files += file;
  }
  throw Exception(Format("Entry point %s not found in %s", SQLiteEntryName(entry), files));
}

TDbSQLiteNativeLibraryLoader& SQLiteLibraryLoader() {
  // Never destroyed: connections torn down late during exit still call in.
  static TDbSQLiteNativeLibraryLoader* const loader = new TDbSQLiteNativeLibraryLoader(SQLiteLibraryNames());
  return *loader;
}
