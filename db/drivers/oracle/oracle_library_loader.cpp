/*
 * Maps the client library and keeps a table of its entry-point addresses, indexed by the entry
 * enumeration. Loading fills the table, freeing clears it, and Require in the header reads it
 * before each client call. Names, enumerators and slots come from one macro list, so their order
 * agrees.
 */
#include "db/drivers/oracle/oracle_library_loader.h"

#include <iterator>
#include <utility>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"

namespace {

constexpr const char* kOracleEntryNames[] = {
#define MX_ORACLE_ENTRY_NAME(name) #name,
    MX_ORACLE_ENTRY_POINTS(MX_ORACLE_ENTRY_NAME)
#undef MX_ORACLE_ENTRY_NAME
};
// The address table is sized by this constant, so a new entry point needs the constant raised too.
static_assert(std::size(kOracleEntryNames) == OracleEntryCount);

// The library by its plain name first, then the versioned names an
// installed client carries without the plain name's link.
std::vector<std::string> OracleLibraryNames() {
  return {"oci.dll",           "libclntsh.so.23.1", "libclntsh.so.21.1", "libclntsh.so.19.1",
          "libclntsh.so.18.1", "libclntsh.so.12.1", "libclntsh.so.11.1", "libclntsh.so.10.1"};
}

}  // namespace

const char* OracleEntryName(TDbOracleEntry entry) {
  return kOracleEntryNames[static_cast<int>(entry)];
}

TDbOracleNativeLibraryLoader::TDbOracleNativeLibraryLoader(std::vector<std::string> names)
    : TDbNativeLibraryLoader(std::move(names)) {}

bool TDbOracleNativeLibraryLoader::LoadNativeLibrary() {
  const bool result = TDbNativeLibraryLoader::LoadNativeLibrary();
  // A name that is not found leaves its slot empty, and the error appears when that entry is first
  // required.
  for (int i = 0; i < OracleEntryCount; ++i) entries_[i] = GetAddress(kOracleEntryNames[i]);
  return result;
}

void TDbOracleNativeLibraryLoader::FreeNativeLibrary() {
  // Cleared before unmapping, so that a later Require raises instead of returning a dead address.
  entries_.fill(nullptr);
  TDbNativeLibraryLoader::FreeNativeLibrary();
}

void TDbOracleNativeLibraryLoader::RaiseMissing(TDbOracleEntry entry) const {
  std::string files;
  for (const std::string& file : LinuxLibraryNames(Names().front())) {
    if (!files.empty()) files += ", ";
    files += file;
  }
  throw Exception(Format("Entry point %s not found in %s", OracleEntryName(entry), files));
}

TDbOracleNativeLibraryLoader& OracleLibraryLoader() {
  // Never destroyed: connections torn down late during exit still call in.
  static TDbOracleNativeLibraryLoader* const loader =
      new TDbOracleNativeLibraryLoader(OracleLibraryNames());
  return *loader;
}
