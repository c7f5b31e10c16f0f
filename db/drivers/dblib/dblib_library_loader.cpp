/*
 * Binds the client's functions by name into a table and gathers what the client reports through
 * callbacks. Loading fills the table, starts the client and installs two handlers; from then on,
 * errors and messages raised during client calls land in one process-wide store. Take later moves
 * the records out for one handle, using the set of registered handles to decide which records
 * belong to someone else. Freeing undoes the loading in reverse while the library is still mapped.
 */
#include "db/drivers/dblib/dblib_library_loader.h"

#include <sybdb.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <utility>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"

namespace {

// Expanded from the same list as TDbDBLibEntry, so a name's position here equals its enum value;
// Require and Address index entries_ on that basis.
constexpr const char* kDBLibEntryNames[] = {
#define MX_DBLIB_ENTRY_NAME(name) #name,
    MX_DBLIB_ENTRY_POINTS(MX_DBLIB_ENTRY_NAME)
#undef MX_DBLIB_ENTRY_NAME
};
// A name added to the list without raising DBLibEntryCount stops the build here, before the
// binding loop or entries_ could disagree with the enum.
static_assert(std::size(kDBLibEntryNames) == DBLibEntryCount);

// The collected records and the handles of open connections. The client
// calls the handlers on the thread that called it; a connection is used by
// one thread at a time, and the lists are touched only inside client calls
// and the checks right after them.
struct TRecordStore {
  std::vector<TDBLibError> errors;
  std::vector<TDBLibMessage> messages;
  std::set<void*> handles;
};

// Allocated once and never deleted, so handles can still be unregistered and records taken while
// the process is exiting.
TRecordStore& Store() {
  static TRecordStore* const store = new TRecordStore;
  return *store;
}

// Constructing a std::string from a null pointer is undefined, so a text the client leaves out
// becomes empty.
std::string Text(const char* text) { return text ? std::string(text) : std::string(); }

int CollectError(DBPROCESS* dbproc, int severity, int dberr, int oserr, char* dberrstr,
                 char* oserrstr) {
  dblib_records::AddError(
      TDBLibError{dbproc, severity, dberr, oserr, Text(dberrstr), Text(oserrstr)});
  // Cancel: the failing call returns its failure code instead of ending
  // the process.
  return INT_CANCEL;
}

// Stores a message of whatever severity and lets the client carry on; severity is judged later,
// when the plain driver's CheckError takes the records.
int CollectMessage(DBPROCESS* dbproc, DBINT msgno, int msgstate, int severity, char* msgtext,
                   char* srvname, char* procname, int line) {
  dblib_records::AddMessage(TDBLibMessage{dbproc, msgno, msgstate, severity, Text(msgtext),
                                          Text(srvname), Text(procname),
                                          static_cast<uint16_t>(line)});
  return 0;
}

}  // namespace

const char* DBLibEntryName(TDbDBLibEntry entry) { return kDBLibEntryNames[static_cast<int>(entry)]; }

TDbDBLibNativeLibraryLoader::TDbDBLibNativeLibraryLoader(std::vector<std::string> names)
    : TDbNativeLibraryLoader(std::move(names)) {}

TDbDBLibNativeLibraryLoader::~TDbDBLibNativeLibraryLoader() {
  // During destruction this call resolves to this class's own override; the base destructor could
  // no longer reach it to restore the handlers.
  if (Loaded()) FreeNativeLibrary();
}

bool TDbDBLibNativeLibraryLoader::LoadNativeLibrary() {
  const bool result = TDbNativeLibraryLoader::LoadNativeLibrary();
  for (int i = 0; i < DBLibEntryCount; ++i) entries_[i] = GetAddress(kDBLibEntryNames[i]);
  // DB-Library wants dbinit before its other calls, so it precedes the handler installation.
  // Require turns a missing entry point into an exception instead of a call through null.
  reinterpret_cast<decltype(&::dbinit)>(Require(TDbDBLibEntry::dbinit))();
  savedErrorHandler_ = reinterpret_cast<void*>(
      reinterpret_cast<decltype(&::dberrhandle)>(Require(TDbDBLibEntry::dberrhandle))(
          &CollectError));
  savedMessageHandler_ = reinterpret_cast<void*>(
      reinterpret_cast<decltype(&::dbmsghandle)>(Require(TDbDBLibEntry::dbmsghandle))(
          &CollectMessage));
  return result;
}

// Uses Address rather than Require, so a missing entry point is skipped and not raised, which
// matters because the destructor comes through here.
void TDbDBLibNativeLibraryLoader::FreeNativeLibrary() {
  if (Loaded()) {
    if (auto errhandle = reinterpret_cast<decltype(&::dberrhandle)>(Address(TDbDBLibEntry::dberrhandle)))
      errhandle(reinterpret_cast<EHANDLEFUNC>(savedErrorHandler_));
    if (auto msghandle = reinterpret_cast<decltype(&::dbmsghandle)>(Address(TDbDBLibEntry::dbmsghandle)))
      msghandle(reinterpret_cast<MHANDLEFUNC>(savedMessageHandler_));
    if (auto exit = reinterpret_cast<decltype(&::dbexit)>(Address(TDbDBLibEntry::dbexit))) exit();
  }
  // Cleared before the library is released, so a later Require raises instead of returning an
  // address in unmapped code.
  entries_.fill(nullptr);
  TDbNativeLibraryLoader::FreeNativeLibrary();
}

// An entry is null both when the library lacks the name and when nothing is loaded. The message
// lists the candidate files for the first configured name, joined as "a.so, b.so"; the name list
// must therefore not be empty.
void* TDbDBLibNativeLibraryLoader::Require(TDbDBLibEntry entry) const {
  void* address = entries_[static_cast<int>(entry)];
  if (!address) {
    std::string files;
    for (const std::string& file : LinuxLibraryNames(Names().front())) {
      if (!files.empty()) files += ", ";
      files += file;
    }
    throw Exception(Format("Entry point %s not found in %s", DBLibEntryName(entry), files));
  }
  return address;
}

TDbDBLibNativeLibraryLoader& DBLibLibraryLoader() {
  // Never destroyed: connections torn down late during exit still call in.
  static TDbDBLibNativeLibraryLoader* const loader =
      new TDbDBLibNativeLibraryLoader({"libsybdb.dll"});
  return *loader;
}

namespace dblib_records {

void RegisterHandle(void* handle) {
  // Null is kept out of the set, so records without a handle remain open to whichever connection
  // takes next.
  if (handle) Store().handles.insert(handle);
}

void UnregisterHandle(void* handle) { Store().handles.erase(handle); }

void Take(void* handle, std::vector<TDBLibError>& errors, std::vector<TDBLibMessage>& messages) {
  TRecordStore& store = Store();
  // With A and B registered, Take(A) gets the records of A, of null and of an unregistered C,
  // while those of B stay stored for B.
  auto mine = [&](void* owner) { return owner == handle || !store.handles.count(owner); };
  for (auto it = store.errors.begin(); it != store.errors.end();) {
    if (mine(it->Handle)) {
      errors.push_back(std::move(*it));
      it = store.errors.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = store.messages.begin(); it != store.messages.end();) {
    if (mine(it->Handle)) {
      messages.push_back(std::move(*it));
      it = store.messages.erase(it);
    } else {
      ++it;
    }
  }
}

void AddError(TDBLibError error) { Store().errors.push_back(std::move(error)); }

void AddMessage(TDBLibMessage message) { Store().messages.push_back(std::move(message)); }

}  // namespace dblib_records
