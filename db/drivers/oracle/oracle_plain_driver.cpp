#include "db/drivers/oracle/oracle_plain_driver.h"

namespace {

// The entry point as a function of the given signature; raises when the
// library lacks it.
template <typename F>
F Entry(TDbOracleEntry entry) {
  return reinterpret_cast<F>(OracleLibraryLoader().Require(entry));
}

// Whether this run initialised the client already (once per mapping).
bool clientInitialised = false;

}  // namespace

#define MX_OCI(name, ...) Entry<sword (*)(__VA_ARGS__)>(TDbOracleEntry::name)

std::string TDbOracle9iPlainDriver::GetProtocol() { return "oracle-9i"; }

std::string TDbOracle9iPlainDriver::GetDescription() { return "Native Plain Driver for Oracle 9i"; }

void TDbOracle9iPlainDriver::Initialize() {
  TDbOracleNativeLibraryLoader& loader = OracleLibraryLoader();
  if (loader.Loaded() && clientInitialised) return;
  loader.LoadIfNeeded();
  MX_OCI(OCIInitialize, ub4, void*, void*, void*, void*)
  (OCI_THREADED, nullptr, nullptr, nullptr, nullptr);
  clientInitialised = true;
}

sword TDbOracle9iPlainDriver::OCIEnvInit(POCIHandle* env, ub4 mode, size_t extra,
                                         void** userMemory) {
  return MX_OCI(OCIEnvInit, void**, ub4, size_t, void**)(env, mode, extra, userMemory);
}

sword TDbOracle9iPlainDriver::OCIHandleAlloc(POCIHandle parent, POCIHandle* handle, ub4 type,
                                             size_t extra, void** userMemory) {
  return MX_OCI(OCIHandleAlloc, const void*, void**, ub4, size_t, void**)(parent, handle, type,
                                                                          extra, userMemory);
}

sword TDbOracle9iPlainDriver::OCIServerAttach(POCIHandle server, POCIHandle error, const char* link,
                                              sb4 length, ub4 mode) {
  return MX_OCI(OCIServerAttach, void*, void*, const char*, sb4, ub4)(server, error, link, length,
                                                                      mode);
}

sword TDbOracle9iPlainDriver::OCIAttrSet(POCIHandle target, ub4 targetType, void* value, ub4 size,
                                         ub4 attribute, POCIHandle error) {
  return MX_OCI(OCIAttrSet, void*, ub4, void*, ub4, ub4, void*)(target, targetType, value, size,
                                                                attribute, error);
}

sword TDbOracle9iPlainDriver::OCISessionBegin(POCIHandle service, POCIHandle error,
                                              POCIHandle session, ub4 credentials, ub4 mode) {
  return MX_OCI(OCISessionBegin, void*, void*, void*, ub4, ub4)(service, error, session,
                                                                credentials, mode);
}

sword TDbOracle9iPlainDriver::OCISessionEnd(POCIHandle service, POCIHandle error,
                                            POCIHandle session, ub4 mode) {
  return MX_OCI(OCISessionEnd, void*, void*, void*, ub4)(service, error, session, mode);
}

sword TDbOracle9iPlainDriver::OCIServerDetach(POCIHandle server, POCIHandle error, ub4 mode) {
  return MX_OCI(OCIServerDetach, void*, void*, ub4)(server, error, mode);
}

sword TDbOracle9iPlainDriver::OCIHandleFree(POCIHandle handle, ub4 type) {
  return MX_OCI(OCIHandleFree, void*, ub4)(handle, type);
}

sword TDbOracle9iPlainDriver::OCIErrorGet(POCIHandle handle, ub4 record, char* sqlState, sb4* code,
                                          char* buffer, ub4 size, ub4 type) {
  return MX_OCI(OCIErrorGet, void*, ub4, char*, sb4*, char*, ub4, ub4)(handle, record, sqlState,
                                                                       code, buffer, size, type);
}

sword TDbOracle9iPlainDriver::OCIStmtPrepare(POCIHandle statement, POCIHandle error,
                                             const char* text, ub4 length, ub4 language, ub4 mode) {
  return MX_OCI(OCIStmtPrepare, void*, void*, const char*, ub4, ub4, ub4)(statement, error, text,
                                                                          length, language, mode);
}

sword TDbOracle9iPlainDriver::OCIStmtExecute(POCIHandle service, POCIHandle statement,
                                             POCIHandle error, ub4 iterations, ub4 rowOffset,
                                             const void* snapshotIn, void* snapshotOut, ub4 mode) {
  return MX_OCI(OCIStmtExecute, void*, void*, void*, ub4, ub4, const void*, void*, ub4)(
      service, statement, error, iterations, rowOffset, snapshotIn, snapshotOut, mode);
}

sword TDbOracle9iPlainDriver::OCIParamGet(POCIHandle handle, ub4 type, POCIHandle error,
                                          POCIHandle* parameter, ub4 position) {
  return MX_OCI(OCIParamGet, const void*, ub4, void*, void**, ub4)(handle, type, error, parameter,
                                                                   position);
}

sword TDbOracle9iPlainDriver::OCIAttrGet(POCIHandle target, ub4 targetType, void* value, ub4* size,
                                         ub4 attribute, POCIHandle error) {
  return MX_OCI(OCIAttrGet, const void*, ub4, void*, ub4*, ub4, void*)(target, targetType, value,
                                                                       size, attribute, error);
}

sword TDbOracle9iPlainDriver::OCIStmtFetch(POCIHandle statement, POCIHandle error, ub4 rows,
                                           ub2 orientation, ub4 mode) {
  return MX_OCI(OCIStmtFetch, void*, void*, ub4, ub2, ub4)(statement, error, rows, orientation,
                                                           mode);
}

sword TDbOracle9iPlainDriver::OCIDefineByPos(POCIHandle statement, POCIHandle* define,
                                             POCIHandle error, ub4 position, void* value, sb4 size,
                                             ub2 type, void* indicator, ub2* length,
                                             ub2* returnCode, ub4 mode) {
  return MX_OCI(OCIDefineByPos, void*, void**, void*, ub4, void*, sb4, ub2, void*, ub2*, ub2*, ub4)(
      statement, define, error, position, value, size, type, indicator, length, returnCode, mode);
}

sword TDbOracle9iPlainDriver::OCIBindByPos(POCIHandle statement, POCIHandle* bind, POCIHandle error,
                                           ub4 position, void* value, sb4 size, ub2 type,
                                           void* indicator, ub2* length, ub2* returnCode,
                                           ub4 maxElements, ub4* currentElements, ub4 mode) {
  return MX_OCI(OCIBindByPos, void*, void**, void*, ub4, void*, sb4, ub2, void*, ub2*, ub2*, ub4,
                ub4*, ub4)(statement, bind, error, position, value, size, type, indicator, length,
                           returnCode, maxElements, currentElements, mode);
}

sword TDbOracle9iPlainDriver::OCITransStart(POCIHandle service, POCIHandle error, unsigned timeout,
                                            ub4 flags) {
  return MX_OCI(OCITransStart, void*, void*, unsigned, ub4)(service, error, timeout, flags);
}

sword TDbOracle9iPlainDriver::OCITransRollback(POCIHandle service, POCIHandle error, ub4 flags) {
  return MX_OCI(OCITransRollback, void*, void*, ub4)(service, error, flags);
}

sword TDbOracle9iPlainDriver::OCITransCommit(POCIHandle service, POCIHandle error, ub4 flags) {
  return MX_OCI(OCITransCommit, void*, void*, ub4)(service, error, flags);
}

sword TDbOracle9iPlainDriver::OCIDescriptorAlloc(POCIHandle parent, POCIHandle* descriptor,
                                                 ub4 type, size_t extra, void** userMemory) {
  return MX_OCI(OCIDescriptorAlloc, const void*, void**, ub4, size_t, void**)(
      parent, descriptor, type, extra, userMemory);
}

sword TDbOracle9iPlainDriver::OCIDescriptorFree(POCIHandle descriptor, ub4 type) {
  return MX_OCI(OCIDescriptorFree, void*, ub4)(descriptor, type);
}

sword TDbOracle9iPlainDriver::OCIDateTimeGetDate(POCIHandle handle, POCIHandle error,
                                                 POCIHandle dateTime, sb2* year, ub1* month,
                                                 ub1* day) {
  return MX_OCI(OCIDateTimeGetDate, void*, void*, const void*, sb2*, ub1*, ub1*)(
      handle, error, dateTime, year, month, day);
}

sword TDbOracle9iPlainDriver::OCIDateTimeGetTime(POCIHandle handle, POCIHandle error,
                                                 POCIHandle dateTime, ub1* hour, ub1* minute,
                                                 ub1* second, ub4* fraction) {
  return MX_OCI(OCIDateTimeGetTime, void*, void*, void*, ub1*, ub1*, ub1*, ub4*)(
      handle, error, dateTime, hour, minute, second, fraction);
}

sword TDbOracle9iPlainDriver::OCIDateTimeConstruct(POCIHandle handle, POCIHandle error,
                                                   POCIHandle dateTime, sb2 year, ub1 month,
                                                   ub1 day, ub1 hour, ub1 minute, ub1 second,
                                                   ub4 fraction, const char* timeZone,
                                                   size_t timeZoneLength) {
  return MX_OCI(OCIDateTimeConstruct, void*, void*, void*, sb2, ub1, ub1, ub1, ub1, ub1, ub4,
                const char*, size_t)(handle, error, dateTime, year, month, day, hour, minute,
                                     second, fraction, timeZone, timeZoneLength);
}

sword TDbOracle9iPlainDriver::OCILobOpen(POCIHandle service, POCIHandle error, POCIHandle locator,
                                         ub1 mode) {
  return MX_OCI(OCILobOpen, void*, void*, void*, ub1)(service, error, locator, mode);
}

sword TDbOracle9iPlainDriver::OCILobRead(POCIHandle service, POCIHandle error, POCIHandle locator,
                                         ub4* amount, ub4 offset, void* buffer, ub4 bufferLength,
                                         void* context, void* callback, ub2 charsetId,
                                         ub1 charsetForm) {
  return MX_OCI(OCILobRead, void*, void*, void*, ub4*, ub4, void*, ub4, void*, void*, ub2, ub1)(
      service, error, locator, amount, offset, buffer, bufferLength, context, callback, charsetId,
      charsetForm);
}

sword TDbOracle9iPlainDriver::OCILobWrite(POCIHandle service, POCIHandle error, POCIHandle locator,
                                          ub4* amount, ub4 offset, void* buffer, ub4 bufferLength,
                                          ub1 piece, void* context, void* callback, ub2 charsetId,
                                          ub1 charsetForm) {
  return MX_OCI(OCILobWrite, void*, void*, void*, ub4*, ub4, void*, ub4, ub1, void*, void*, ub2,
                ub1)(service, error, locator, amount, offset, buffer, bufferLength, piece, context,
                     callback, charsetId, charsetForm);
}

sword TDbOracle9iPlainDriver::OCILobTrim(POCIHandle service, POCIHandle error, POCIHandle locator,
                                         ub4 newLength) {
  return MX_OCI(OCILobTrim, void*, void*, void*, ub4)(service, error, locator, newLength);
}

sword TDbOracle9iPlainDriver::OCILobClose(POCIHandle service, POCIHandle error,
                                          POCIHandle locator) {
  return MX_OCI(OCILobClose, void*, void*, void*)(service, error, locator);
}

sword TDbOracle9iPlainDriver::OCILobCreateTemporary(POCIHandle service, POCIHandle error,
                                                    POCIHandle locator, ub2 charsetId,
                                                    ub1 charsetForm, ub1 lobType, int cache,
                                                    ub2 duration) {
  return MX_OCI(OCILobCreateTemporary, void*, void*, void*, ub2, ub1, ub1, int, ub2)(
      service, error, locator, charsetId, charsetForm, lobType, cache, duration);
}

sword TDbOracle9iPlainDriver::OCILobFreeTemporary(POCIHandle service, POCIHandle error,
                                                  POCIHandle locator) {
  return MX_OCI(OCILobFreeTemporary, void*, void*, void*)(service, error, locator);
}
