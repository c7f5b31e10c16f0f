#include "db/drivers/sqlite/sqlite_library_loader.h"

#include <iterator>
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
  std::string files;
  for (const std::string& name : Names())
    for (const std::string& file : LinuxLibraryNames(name)) {
      if (!files.empty()) files += ", ";
      files += file;
    }
  throw Exception(Format("Entry point %s not found in %s", SQLiteEntryName(entry), files));
}

TDbSQLiteNativeLibraryLoader& SQLiteLibraryLoader() {
  // Never destroyed: connections torn down late during exit still call in.
  static TDbSQLiteNativeLibraryLoader* const loader = new TDbSQLiteNativeLibraryLoader({"sqlite.dll"});
  return *loader;
}
