#pragma once
// The call-interface client library of the "oracle" driver, mapped at run
// time: "oci.dll", which the platform's library loading maps to
// "libclntsh.so", then the versioned file names an installed client
// carries. One loader, mapped on the first connect and kept until the
// program ends. The library is never linked, so the program runs without
// it; a connect then fails naming the files tried.

#include <array>
#include <string>
#include <vector>

#include "db/dbc/native_library_loader.h"

// The 71 entry points bound, in table order.
// clang-format off
#define MX_ORACLE_ENTRY_POINTS(X)                                                              \
  X(OCIInitialize) X(OCIEnvInit) X(OCIEnvCreate) X(OCIHandleAlloc) X(OCIServerAttach)         \
  X(OCIAttrSet) X(OCISessionBegin) X(OCISessionEnd) X(OCIServerDetach) X(OCIHandleFree)       \
  X(OCIErrorGet) X(OCIStmtPrepare) X(OCIStmtExecute) X(OCIParamGet) X(OCIAttrGet)             \
  X(OCIStmtFetch) X(OCIDefineByPos) X(OCIDefineArrayOfStruct) X(OCIBindByPos)                 \
  X(OCIBindByName) X(OCIBindDynamic) X(OCITransStart) X(OCITransRollback) X(OCITransCommit)   \
  X(OCITransDetach) X(OCITransPrepare) X(OCITransForget) X(OCIDescribeAny) X(OCIBreak)        \
  X(OCIReset) X(OCIDescriptorAlloc) X(OCIDescriptorFree) X(OCIDateTimeAssign)                 \
  X(OCIDateTimeCheck) X(OCIDateTimeCompare) X(OCIDateTimeConvert) X(OCIDateTimeFromText)      \
  X(OCIDateTimeGetDate) X(OCIDateTimeGetTime) X(OCIDateTimeGetTimeZoneOffset)                 \
  X(OCIDateTimeSysTimeStamp) X(OCIDateTimeConstruct) X(OCIDateTimeToText)                     \
  X(OCIDateTimeGetTimeZoneName) X(OCILobAppend) X(OCILobAssign) X(OCILobClose) X(OCILobCopy)  \
  X(OCILobEnableBuffering) X(OCILobDisableBuffering) X(OCILobErase) X(OCILobFileExists)       \
  X(OCILobFileGetName) X(OCILobFileSetName) X(OCILobFlushBuffer) X(OCILobGetLength)           \
  X(OCILobIsOpen) X(OCILobLoadFromFile) X(OCILobLocatorIsInit) X(OCILobOpen) X(OCILobRead)    \
  X(OCILobTrim) X(OCILobWrite) X(OCILobCreateTemporary) X(OCILobIsTemporary)                  \
  X(OCILobFreeTemporary) X(OCIStmtGetPieceInfo) X(OCIStmtSetPieceInfo) X(OCIPasswordChange)   \
  X(OCIServerVersion) X(OCIResultSetToStmt)
// clang-format on

enum class TDbOracleEntry {
#define MX_ORACLE_ENTRY_ENUM(name) name,
  MX_ORACLE_ENTRY_POINTS(MX_ORACLE_ENTRY_ENUM)
#undef MX_ORACLE_ENTRY_ENUM
};

inline constexpr int OracleEntryCount = 71;

// The name of an entry point ("OCIStmtExecute").
const char* OracleEntryName(TDbOracleEntry entry);

class TDbOracleNativeLibraryLoader : public TDbNativeLibraryLoader {
 public:
  explicit TDbOracleNativeLibraryLoader(std::vector<std::string> names);

  // Maps the library, then looks up the 71 entry points in table order;
  // one the library lacks stays empty and does not fail the load.
  bool LoadNativeLibrary() override;
  void FreeNativeLibrary() override;

  void* Address(TDbOracleEntry entry) const { return entries_[static_cast<int>(entry)]; }
  // The resolved address; raises Exception "Entry point %s not found in %s"
  // when the library lacks it, so that no call jumps through an empty one.
  void* Require(TDbOracleEntry entry) const {
    void* address = entries_[static_cast<int>(entry)];
    if (!address) RaiseMissing(entry);
    return address;
  }

 private:
  [[noreturn]] void RaiseMissing(TDbOracleEntry entry) const;

  std::array<void*, OracleEntryCount> entries_{};
};

// The program's one loader of the client library; created on first use and
// kept, with the library mapped, until the process ends.
TDbOracleNativeLibraryLoader& OracleLibraryLoader();
