#pragma once
// The DB-Library client, mapped at run time on the first connect. On Linux
// one library serves both protocols: the Sybase file name "libsybdb.dll"
// and the Microsoft one "ntwdblib.dll" both map "libsybdb.so.5", so the
// program has one loader, one pair of installed handlers and one store of
// collected errors and messages.
//
// The handlers collect every client error and server message with the
// process handle it belongs to. A connection takes out only its own records
// and those of no live connection (a login that failed before it had a
// handle), so one connection's failure is never raised on another.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "db/dbc/native_library_loader.h"

// The 141 names bound from the client, in binding order.
// clang-format off
#define MX_DBLIB_ENTRY_POINTS(X)                                                          \
  X(db12hour) X(dberrhandle) X(dbmsghandle) X(abort_xact) X(build_xact_string)           \
  X(close_commit) X(commit_xact) X(open_commit) X(remove_xact) X(scan_xact) X(start_xact) \
  X(stat_xact) X(bcp_batch) X(bcp_bind) X(bcp_colfmt) X(bcp_collen) X(bcp_colptr)        \
  X(bcp_columns) X(bcp_control) X(bcp_done) X(bcp_exec) X(bcp_init) X(bcp_moretext)      \
  X(bcp_readfmt) X(bcp_sendrow) X(bcp_writefmt) X(dbadata) X(dbadlen) X(dbaltbind)       \
  X(dbaltcolid) X(dbaltlen) X(dbaltop) X(dbalttype) X(dbaltutype) X(dbanullbind)         \
  X(dbbind) X(dbbylist) X(dbcancel) X(dbcanquery) X(dbchange) X(dbclose) X(dbclrbuf)     \
  X(dbclropt) X(dbcmd) X(dbcmdrow) X(dbcolbrowse) X(dbcollen) X(dbcolname)               \
  X(dbcolsource) X(dbcoltype) X(dbcolutype) X(dbconvert) X(dbcount) X(dbcurcmd)          \
  X(dbcurrow) X(dbcursor) X(dbcursorbind) X(dbcursorclose) X(dbcursorcolinfo)            \
  X(dbcursorfetch) X(dbcursorinfo) X(dbcursoropen) X(dbdata) X(dbdatecrack) X(dbdatlen)  \
  X(dbdead) X(dbexit) X(dbfcmd) X(dbfirstrow) X(dbfreebuf) X(dbloginfree) X(dbfreequal)  \
  X(dbgetchar) X(dbgetmaxprocs) X(dbgetoff) X(dbgetpacket) X(dbgetrow) X(dbgetuserdata)  \
  X(dbhasretstat) X(dbinit) X(dbisavail) X(dbisopt) X(dblastrow) X(dblogin)              \
  X(dbmorecmds) X(dbmoretext) X(dbname) X(dbnextrow) X(dbnullbind) X(dbnumalts)          \
  X(dbnumcols) X(dbnumcompute) X(dbnumorders) X(dbnumrets) X(dbopen) X(dbordercol)       \
  X(dbprhead) X(dbprrow) X(dbprtype) X(dbqual) X(dbreadtext) X(dbresults) X(dbretdata)   \
  X(dbretlen) X(dbretname) X(dbretstatus) X(dbrettype) X(dbrows) X(dbrowtype)            \
  X(dbrpcinit) X(dbrpcparam) X(dbrpcsend) X(dbrpwclr) X(dbsetavail) X(dbsetmaxprocs)     \
  X(dbsetlname) X(dbsetlogintime) X(dbsetnull) X(dbsetopt) X(dbsettime)                  \
  X(dbsetuserdata) X(dbsqlexec) X(dbsqlok) X(dbsqlsend) X(dbstrcpy) X(dbstrlen)          \
  X(dbtabbrowse) X(dbtabcount) X(dbtabname) X(dbtabsource) X(dbtsnewlen) X(dbtsnewval)   \
  X(dbtsput) X(dbtxptr) X(dbtxtimestamp) X(dbtxtsnewval) X(dbtxtsput) X(dbuse)           \
  X(dbvarylen) X(dbwillconvert) X(dbwritetext)
// clang-format on

enum class TDbDBLibEntry {
#define MX_DBLIB_ENTRY_ENUM(name) name,
  MX_DBLIB_ENTRY_POINTS(MX_DBLIB_ENTRY_ENUM)
#undef MX_DBLIB_ENTRY_ENUM
};

inline constexpr int DBLibEntryCount = 141;

const char* DBLibEntryName(TDbDBLibEntry entry);

// One client error, as the error handler receives it.
struct TDBLibError {
  void* Handle = nullptr;
  int32_t Severity = 0;
  int32_t DbErrorCode = 0;
  int32_t OsErrorCode = 0;
  std::string DbErrorString;
  std::string OsErrorString;
};

// One server message, as the message handler receives it.
struct TDBLibMessage {
  void* Handle = nullptr;
  int32_t MessageNumber = 0;
  int32_t MessageState = 0;
  int32_t Severity = 0;
  std::string MessageText;
  std::string ServerName;
  std::string ProcedureName;
  uint16_t Line = 0;
};

class TDbDBLibNativeLibraryLoader : public TDbNativeLibraryLoader {
 public:
  explicit TDbDBLibNativeLibraryLoader(std::vector<std::string> names);
  ~TDbDBLibNativeLibraryLoader() override;

  // Maps the library, binds the names (one the library lacks stays empty),
  // calls dbinit and installs the collecting handlers, keeping the ones
  // they replace.
  bool LoadNativeLibrary() override;
  // Reinstalls the kept handlers, calls dbexit and releases the library.
  void FreeNativeLibrary() override;

  // The address; raises Exception "Entry point %s not found in %s" when
  // the library lacks it.
  void* Require(TDbDBLibEntry entry) const;
  void* Address(TDbDBLibEntry entry) const { return entries_[static_cast<int>(entry)]; }

 private:
  std::array<void*, DBLibEntryCount> entries_{};
  void* savedErrorHandler_ = nullptr;
  void* savedMessageHandler_ = nullptr;
};

// The program's one loader of the client; kept until the process ends.
TDbDBLibNativeLibraryLoader& DBLibLibraryLoader();

// The store of collected records.
namespace dblib_records {
// Marks a process handle as belonging to an open connection (or no longer).
void RegisterHandle(void* handle);
void UnregisterHandle(void* handle);
// Takes out the records of `handle` and those of no registered handle, in
// the order they came.
void Take(void* handle, std::vector<TDBLibError>& errors, std::vector<TDBLibMessage>& messages);
// Appends a record as the handlers do (for the handlers and the tests).
void AddError(TDBLibError error);
void AddMessage(TDBLibMessage message);
}  // namespace dblib_records
