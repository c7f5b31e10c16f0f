/*
 * Keeps, for each client generation, a table of function addresses looked up by name in the mapped
 * library. One macro list yields the enum, the names and the table order, so a single index serves
 * all three. Loading maps the library first and then fills the table; callers read it through
 * Address or Require, and the latter ends in RaiseMissing when a slot is empty.
 */
#include "db/drivers/postgresql/postgresql_library_loader.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"

namespace {

constexpr const char* kEntryNames[] = {
#define MX_PQ_ENTRY_NAME(name) #name,
    MX_PQ_ENTRY_POINTS(MX_PQ_ENTRY_NAME)
#undef MX_PQ_ENTRY_NAME
};
// A list that grows without the constant stops the build here; entries_ is sized by that constant.
// Now 62 table entries and 7 further ones make 69.
static_assert(std::size(kEntryNames) == PostgreSQLEntryCount);

}  // namespace

const char* PostgreSQLEntryName(TDbPostgreSQLEntry entry) {
  return kEntryNames[static_cast<int>(entry)];
}

std::vector<std::string> PostgreSQLClientLibraryNames(TDbPostgreSQLClientVersion version) {
  switch (version) {
    case pcv73:
      return {"libpq73.dll"};
    case pcv74:
      return {"libpq74.dll", "libpq.dll"};
    case pcv8x:
      // Leaves the switch for the return below, which gives every path a result.
      break;
  }
  return {"libpq8x.dll", "libpq.dll"};
}

TDbPostgreSQLNativeLibraryLoader::TDbPostgreSQLNativeLibraryLoader(
    TDbPostgreSQLClientVersion version, std::vector<std::string> names)
    : TDbNativeLibraryLoader(std::move(names)), version_(version) {}

bool TDbPostgreSQLNativeLibraryLoader::LoadNativeLibrary() {
  const bool result = TDbNativeLibraryLoader::LoadNativeLibrary();
  // Each slot is written on every load, so no address from an earlier mapping survives.
  for (int i = 0; i < PostgreSQLEntryCount; ++i) entries_[i] = GetAddress(kEntryNames[i]);
  return result;
}

void TDbPostgreSQLNativeLibraryLoader::FreeNativeLibrary() {
  // Emptied before the unmapping, so that no slot points into a library that is gone.
  entries_.fill(nullptr);
  TDbNativeLibraryLoader::FreeNativeLibrary();
}

void TDbPostgreSQLNativeLibraryLoader::RaiseMissing(TDbPostgreSQLEntry entry) const {
  // The files the loader's names stand for, each once.
  std::vector<std::string> seen;
  std::string files;
  for (const std::string& name : Names()) {
    for (const std::string& file : LinuxLibraryNames(name)) {
      // Different names can stand for one installed file, as "libpq74.dll" and "libpq.dll" may;
      // the message lists it once.
      if (std::find(seen.begin(), seen.end(), file) != seen.end()) continue;
      seen.push_back(file);
      if (!files.empty()) files += ", ";
      files += file;
    }
  }
  throw Exception(Format("Entry point %s not found in %s", PostgreSQLEntryName(entry), files));
}

TDbPostgreSQLNativeLibraryLoader& PostgreSQLLibraryLoader(TDbPostgreSQLClientVersion version) {
  // Never destroyed: once mapped, the client library stays mapped until the
  // process ends, so connections torn down late during exit can still call
  // into it.
  static TDbPostgreSQLNativeLibraryLoader* const loaders[] = {
      new TDbPostgreSQLNativeLibraryLoader(pcv73, PostgreSQLClientLibraryNames(pcv73)),
      new TDbPostgreSQLNativeLibraryLoader(pcv74, PostgreSQLClientLibraryNames(pcv74)),
      new TDbPostgreSQLNativeLibraryLoader(pcv8x, PostgreSQLClientLibraryNames(pcv8x)),
  };
  // The version is the index, so the array must keep the enum's order: pcv73 is 0, pcv74 is 1,
  // pcv8x is 2.
  return *loaders[version];
}
