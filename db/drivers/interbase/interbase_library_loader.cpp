/*
 * Binds the Interbase client library's functions to a table indexed by entry number. The names
 * come from the same macro list that the header supplies, and loading looks each bound one up once
 * the base class has done its part. Freeing runs the other way round, and a missing entry is
 * reported with the library files it was sought in. One loader exists per client version.
 */
#include "db/drivers/interbase/interbase_library_loader.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/library_loader.h"

namespace {

constexpr const char* kEntryNames[] = {
#define MX_IB_ENTRY_NAME(name) #name,
    MX_IB_ENTRY_POINTS(MX_IB_ENTRY_NAME)
#undef MX_IB_ENTRY_NAME
};
// Entry numbers index this table directly; the check catches a differing count, not a differing
// order.
static_assert(std::size(kEntryNames) == InterbaseEntryCount);

}  // namespace

const char* InterbaseEntryName(TDbInterbaseEntry entry) {
  return kEntryNames[static_cast<int>(entry)];
}

TDbInterbaseNativeLibraryLoader::TDbInterbaseNativeLibraryLoader(
    TDbInterbaseClientVersion version, std::vector<std::string> names)
    : TDbNativeLibraryLoader(std::move(names)), version_(version) {}

bool TDbInterbaseNativeLibraryLoader::LoadNativeLibrary() {
  const bool result = TDbNativeLibraryLoader::LoadNativeLibrary();
  // Only the first BoundCount() entries are looked up; later slots are left as they were.
  for (int i = 0; i < BoundCount(); ++i) entries_[i] = GetAddress(kEntryNames[i]);
  return result;
}

void TDbInterbaseNativeLibraryLoader::FreeNativeLibrary() {
  // Cleared before the base class frees the library, so no slot still points into unmapped code.
  entries_.fill(nullptr);
  TDbNativeLibraryLoader::FreeNativeLibrary();
}

void TDbInterbaseNativeLibraryLoader::RaiseMissing(TDbInterbaseEntry entry) const {
  std::vector<std::string> seen;
  std::string files;
  for (const std::string& name : Names()) {
    for (const std::string& file : LinuxLibraryNames(name)) {
      // Different names can expand to the same file; each is listed once, in first-seen order.
      if (std::find(seen.begin(), seen.end(), file) != seen.end()) continue;
      seen.push_back(file);
      if (!files.empty()) files += ", ";
      files += file;
    }
  }
  throw Exception(Format("Entry point %s not found in %s", InterbaseEntryName(entry), files));
}

TDbInterbaseNativeLibraryLoader& InterbaseLibraryLoader(TDbInterbaseClientVersion version) {
  // Never destroyed: once mapped, the client library stays mapped until the
  // process ends, so connections torn down late during exit can still call
  // into it.
  static TDbInterbaseNativeLibraryLoader* const loaders[] = {
      new TDbInterbaseNativeLibraryLoader(icvInterbase5, {"gds32.dll"}),
      new TDbInterbaseNativeLibraryLoader(icvInterbase6, {"gds32.dll"}),
      new TDbInterbaseNativeLibraryLoader(icvFirebird10, {"gds32.dll"}),
      new TDbInterbaseNativeLibraryLoader(icvFirebird15, {"gds32.dll"}),
  };
  // The version is the array index, so the loaders must stay in the order of the enumerator
  // values.
  return *loaders[version];
}
