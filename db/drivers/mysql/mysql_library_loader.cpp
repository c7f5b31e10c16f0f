#include "db/drivers/mysql/mysql_library_loader.h"

#include <iterator>
#include <type_traits>
#include <utility>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"

namespace {

constexpr const char* kEntryNames[] = {
#define MX_MYSQL_ENTRY_NAME(name) #name,
    MX_MYSQL_ENTRY_POINTS(MX_MYSQL_ENTRY_NAME)
#undef MX_MYSQL_ENTRY_NAME
};
static_assert(std::size(kEntryNames) == MySQLEntryCount);

// How many entry points, from the start of the list, each generation knows.
constexpr int kGenerationEntryCount[] = {35, 35, 64, 84};

// The client's handle and result structures are read through these calls on
// every generation (never by a fixed memory layout, which differs between
// client libraries), so the older generations look them up too.
constexpr TDbMySQLEntry kStructureReaders[] = {
    TDbMySQLEntry::mysql_error,       TDbMySQLEntry::mysql_errno,
    TDbMySQLEntry::mysql_thread_id,   TDbMySQLEntry::mysql_affected_rows,
    TDbMySQLEntry::mysql_field_count, TDbMySQLEntry::mysql_num_rows,
    TDbMySQLEntry::mysql_num_fields,
};

}  // namespace

const char* MySQLEntryName(TDbMySQLEntry entry) { return kEntryNames[static_cast<int>(entry)]; }

const char* MySQLClientLibraryName(TDbMySQLClientVersion version) {
  static constexpr const char* kNames[] = {"libmysql320.dll", "libmysql323.dll", "libmysql40.dll",
                                           "libmysql41.dll"};
  return kNames[version];
}

TDbMySQLNativeLibraryLoader::TDbMySQLNativeLibraryLoader(TDbMySQLClientVersion version,
                                                         std::vector<std::string> names)
    : TDbNativeLibraryLoader(std::move(names)), version_(version) {}

bool TDbMySQLNativeLibraryLoader::LoadNativeLibrary() {
  const bool result = TDbNativeLibraryLoader::LoadNativeLibrary();
  entries_.fill(nullptr);
  for (int i = 0; i < kGenerationEntryCount[version_]; ++i)
    entries_[i] = GetAddress(kEntryNames[i]);
  for (TDbMySQLEntry entry : kStructureReaders)
    entries_[static_cast<int>(entry)] = GetAddress(MySQLEntryName(entry));
  waitCalls_.reset();
  TDbMySQLWaitCalls calls{};
  bool all = true;
  auto find = [&](auto& call, const char* name) {
    call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(GetAddress(name));
    all = all && call;
  };
  find(calls.RealConnectStart, "mysql_real_connect_start");
  find(calls.RealConnectCont, "mysql_real_connect_cont");
  find(calls.RealQueryStart, "mysql_real_query_start");
  find(calls.RealQueryCont, "mysql_real_query_cont");
  find(calls.StoreResultStart, "mysql_store_result_start");
  find(calls.StoreResultCont, "mysql_store_result_cont");
  find(calls.GetSocket, "mysql_get_socket");
  find(calls.GetTimeoutValueMs, "mysql_get_timeout_value_ms");
  find(calls.Options, "mysql_options");
  if (all) waitCalls_ = calls;
  return result;
}

void TDbMySQLNativeLibraryLoader::FreeNativeLibrary() {
  entries_.fill(nullptr);
  waitCalls_.reset();
  TDbNativeLibraryLoader::FreeNativeLibrary();
}

void TDbMySQLNativeLibraryLoader::RaiseMissing(TDbMySQLEntry entry) const {
  if (!Loaded()) throw Exception("The MySQL client library is not loaded");
  throw Exception(Format("The MySQL client library has no entry point %s", MySQLEntryName(entry)));
}

TDbMySQLNativeLibraryLoader& MySQLLibraryLoader(TDbMySQLClientVersion version) {
  // Never destroyed: once mapped, the client library stays mapped until the
  // process ends, so connections that are torn down late during exit can
  // still call into it, and the client's own global state stays reachable.
  static TDbMySQLNativeLibraryLoader* const loaders[] = {
      new TDbMySQLNativeLibraryLoader(mcv320, {MySQLClientLibraryName(mcv320)}),
      new TDbMySQLNativeLibraryLoader(mcv323, {MySQLClientLibraryName(mcv323)}),
      new TDbMySQLNativeLibraryLoader(mcv40, {MySQLClientLibraryName(mcv40)}),
      new TDbMySQLNativeLibraryLoader(mcv41, {MySQLClientLibraryName(mcv41)}),
  };
  return *loaders[version];
}
