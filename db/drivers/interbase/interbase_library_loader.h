#pragma once
// The Interbase/Firebird client library, mapped at run time. Four client
// generations are known (Interbase 5, Interbase 6, Firebird 1.0 and
// Firebird 1.5); each has its own loader with its own table of entry
// points, mapped on the first initialisation of its plain driver and kept
// until the program ends. The tables are separate even though every
// generation maps the same library file ("gds32.dll", which the platform's
// library loading maps to the installed client, "libfbclient.so.2").

#include <array>
#include <string>
#include <vector>

#include "db/dbc/native_library_loader.h"

// The client entry points: the 45 every generation binds, in table order,
// then the 7 date, time and rollback calls that all but Interbase 5 bind.
// clang-format off
#define MX_IB_ENTRY_POINTS(X)                                                                 \
  X(isc_sqlcode) X(isc_sql_interprete) X(isc_interprete) X(isc_vax_integer)                   \
  X(isc_array_gen_sdl) X(isc_array_get_slice) X(isc_array_lookup_bounds)                      \
  X(isc_array_lookup_desc) X(isc_array_set_desc) X(isc_array_put_slice) X(isc_blob_info)      \
  X(isc_open_blob2) X(isc_close_blob) X(isc_cancel_blob) X(isc_get_segment) X(isc_put_segment) \
  X(isc_create_blob2) X(isc_decode_date) X(isc_encode_date) X(isc_dsql_free_statement)        \
  X(isc_dsql_execute2) X(isc_dsql_execute) X(isc_dsql_set_cursor_name) X(isc_dsql_fetch)      \
  X(isc_dsql_sql_info) X(isc_dsql_allocate_statement) X(isc_dsql_alloc_statement2)            \
  X(isc_dsql_prepare) X(isc_dsql_describe_bind) X(isc_dsql_describe)                          \
  X(isc_dsql_execute_immediate) X(isc_drop_database) X(isc_detach_database)                   \
  X(isc_attach_database) X(isc_database_info) X(isc_start_multiple) X(isc_start_transaction)  \
  X(isc_commit_transaction) X(isc_commit_retaining) X(isc_rollback_transaction)               \
  X(isc_cancel_events) X(isc_que_events) X(isc_event_counts) X(isc_event_block) X(isc_free)   \
                                                                                              \
  X(isc_rollback_retaining) X(isc_decode_sql_date) X(isc_decode_sql_time)                     \
  X(isc_decode_timestamp) X(isc_encode_sql_date) X(isc_encode_sql_time)                       \
  X(isc_encode_timestamp)
// clang-format on

// One value per entry point, named after it.
enum class TDbInterbaseEntry {
#define MX_IB_ENTRY_ENUM(name) name,
  MX_IB_ENTRY_POINTS(MX_IB_ENTRY_ENUM)
#undef MX_IB_ENTRY_ENUM
};

// The entry points every generation binds, and all of them.
inline constexpr int InterbaseCommonEntryCount = 45;
inline constexpr int InterbaseEntryCount = 52;

// The name of an entry point ("isc_attach_database").
const char* InterbaseEntryName(TDbInterbaseEntry entry);

// The client generations.
enum TDbInterbaseClientVersion { icvInterbase5, icvInterbase6, icvFirebird10, icvFirebird15 };

class TDbInterbaseNativeLibraryLoader : public TDbNativeLibraryLoader {
 public:
  TDbInterbaseNativeLibraryLoader(TDbInterbaseClientVersion version,
                                  std::vector<std::string> names);

  // Maps the library, then looks up the generation's entry points in list
  // order (Interbase 5: the first 45). One that the library lacks stays
  // empty and does not fail the load.
  bool LoadNativeLibrary() override;
  // Also empties the table of entry points.
  void FreeNativeLibrary() override;

  TDbInterbaseClientVersion Version() const { return version_; }
  // The number of entry points the generation binds.
  int BoundCount() const {
    return version_ == icvInterbase5 ? InterbaseCommonEntryCount : InterbaseEntryCount;
  }
  // The resolved address, or nullptr (not bound, or not exported).
  void* Address(TDbInterbaseEntry entry) const { return entries_[static_cast<int>(entry)]; }
  // The resolved address; raises Exception "Entry point %s not found in %s"
  // when there is none, so that a call never goes through an empty address.
  void* Require(TDbInterbaseEntry entry) const {
    void* address = entries_[static_cast<int>(entry)];
    if (!address) RaiseMissing(entry);
    return address;
  }

 private:
  [[noreturn]] void RaiseMissing(TDbInterbaseEntry entry) const;

  TDbInterbaseClientVersion version_;
  std::array<void*, InterbaseEntryCount> entries_{};
};

// The one loader of each generation; created on first use and kept (with
// the library mapped) until the process ends.
TDbInterbaseNativeLibraryLoader& InterbaseLibraryLoader(TDbInterbaseClientVersion version);
