#pragma once
// The MySQL client library, mapped at run time. Four client generations are
// known (3.20, 3.23, 4.0 and 4.1); each has its own loader object with its own
// table of entry points, mapped on the first initialisation of its plain
// driver and kept until the program ends.
//
// Each generation names its own library file ("libmysql320.dll",
// "libmysql323.dll", "libmysql40.dll", "libmysql41.dll"); on this platform
// every one of them stands for the installed client library, the first of
// "libmariadb.so.3", "libmariadb.so" and "libmysqlclient.so" that can be
// mapped. The loaders then only differ in the entry points they look up.

#include <mysql.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "db/dbc/native_library_loader.h"

// The client entry points, in the order of the generations that added them:
// 35 known to every generation, 29 added in 4.0, 20 added in 4.1.
// clang-format off
#define MX_MYSQL_ENTRY_POINTS(X)                                                          \
  X(mysql_debug) X(mysql_dump_debug_info) X(mysql_init) X(mysql_connect)                  \
  X(mysql_real_connect) X(mysql_close) X(mysql_select_db) X(mysql_create_db)              \
  X(mysql_drop_db) X(mysql_query) X(mysql_real_query) X(mysql_shutdown) X(mysql_refresh)  \
  X(mysql_kill) X(mysql_ping) X(mysql_stat) X(mysql_options) X(mysql_escape_string)       \
  X(mysql_get_server_info) X(mysql_get_client_info) X(mysql_get_host_info)                \
  X(mysql_get_proto_info) X(mysql_list_fields) X(mysql_list_processes) X(mysql_list_dbs)  \
  X(mysql_list_tables) X(mysql_data_seek) X(mysql_row_seek) X(mysql_field_seek)           \
  X(mysql_fetch_row) X(mysql_fetch_lengths) X(mysql_fetch_field) X(mysql_use_result)      \
  X(mysql_store_result) X(mysql_free_result)                                              \
                                                                                          \
  X(mysql_server_init) X(mysql_server_end) X(mysql_thread_init) X(mysql_thread_end)       \
  X(mysql_ssl_set) X(mysql_change_user) X(mysql_send_query) X(mysql_read_query_result)    \
  X(mysql_master_query) X(mysql_master_send_query) X(mysql_slave_query)                   \
  X(mysql_slave_send_query) X(mysql_enable_rpl_parse) X(mysql_disable_rpl_parse)          \
  X(mysql_rpl_parse_enabled) X(mysql_enable_reads_from_master)                            \
  X(mysql_disable_reads_from_master) X(mysql_reads_from_master_enabled)                   \
  X(mysql_rpl_query_type) X(mysql_rpl_probe) X(mysql_set_master) X(mysql_add_slave)       \
  X(mysql_real_escape_string) X(mysql_thread_safe) X(mysql_manager_init)                  \
  X(mysql_manager_connect) X(mysql_manager_close) X(mysql_manager_command)                \
  X(mysql_manager_fetch_line)                                                             \
                                                                                          \
  X(mysql_num_rows) X(mysql_num_fields) X(mysql_eof) X(mysql_fetch_field_direct)          \
  X(mysql_fetch_fields) X(mysql_row_tell) X(mysql_field_tell) X(mysql_field_count)        \
  X(mysql_affected_rows) X(mysql_insert_id) X(mysql_errno) X(mysql_error)                 \
  X(mysql_sqlstate) X(mysql_warning_count) X(mysql_info) X(mysql_thread_id)               \
  X(mysql_character_set_name) X(mysql_set_server_option) X(mysql_get_client_version)      \
  X(mysql_get_server_version)
// clang-format on

// One value per entry point, named after it.
enum class TDbMySQLEntry {
#define MX_MYSQL_ENTRY_ENUM(name) name,
  MX_MYSQL_ENTRY_POINTS(MX_MYSQL_ENTRY_ENUM)
#undef MX_MYSQL_ENTRY_ENUM
};

inline constexpr int MySQLEntryCount = 84;

// The client generations; each looks up the entry points from the start of
// the list up to those it added.
enum TDbMySQLClientVersion { mcv320, mcv323, mcv40, mcv41 };

// The name of an entry point ("mysql_init").
const char* MySQLEntryName(TDbMySQLEntry entry);

// The client's non-blocking calls: a statement started with one returns
// whenever the client would wait for the server's socket, and is carried on
// by its "cont" call once the socket is ready, so the caller waits in its
// own loop. Outside the generations' tables: they serve every generation as
// a way of waiting, not as calls of the client's interface.
struct TDbMySQLWaitCalls {
  decltype(&::mysql_real_connect_start) RealConnectStart;
  decltype(&::mysql_real_connect_cont) RealConnectCont;
  decltype(&::mysql_real_query_start) RealQueryStart;
  decltype(&::mysql_real_query_cont) RealQueryCont;
  decltype(&::mysql_store_result_start) StoreResultStart;
  decltype(&::mysql_store_result_cont) StoreResultCont;
  decltype(&::mysql_get_socket) GetSocket;
  decltype(&::mysql_get_timeout_value_ms) GetTimeoutValueMs;
  decltype(&::mysql_options) Options;
};

class TDbMySQLNativeLibraryLoader : public TDbNativeLibraryLoader {
 public:
  TDbMySQLNativeLibraryLoader(TDbMySQLClientVersion version, std::vector<std::string> names);

  // Maps the library, then looks up the generation's entry points. One that
  // the library lacks stays empty and does not fail the load.
  bool LoadNativeLibrary() override;
  // Also empties the table of entry points.
  void FreeNativeLibrary() override;

  TDbMySQLClientVersion Version() const { return version_; }
  // The resolved address, or nullptr when the library lacks the entry point
  // (or it is none of this generation's).
  void* Address(TDbMySQLEntry entry) const { return entries_[static_cast<int>(entry)]; }
  // The resolved address; raises Exception when there is none, so that a
  // call never goes through an empty address.
  // (The common case inline: a row fetch calls through it.)
  void* Require(TDbMySQLEntry entry) const {
    if (void* address = Address(entry)) return address;
    RaiseMissing(entry);
  }
  // The non-blocking calls, or nullptr when the library lacks any of them.
  const TDbMySQLWaitCalls* WaitCalls() const { return waitCalls_ ? &*waitCalls_ : nullptr; }

 private:
  [[noreturn]] void RaiseMissing(TDbMySQLEntry entry) const;

  std::optional<TDbMySQLWaitCalls> waitCalls_;
  TDbMySQLClientVersion version_;
  std::array<void*, MySQLEntryCount> entries_{};
};

// The client library file of the generation ("libmysql41.dll"); the
// platform's library loading maps it to the installed client library.
const char* MySQLClientLibraryName(TDbMySQLClientVersion version);

// The one loader of each generation; created on first use, mapped on the
// first initialisation of the generation's plain driver, and kept (with the
// library mapped) until the process ends.
TDbMySQLNativeLibraryLoader& MySQLLibraryLoader(TDbMySQLClientVersion version);
