/*
 * Makes the client library's functions callable as methods although the library is not linked. The
 * forwarders share one path: MX_OCI names the entry, Entry takes its address from the loader and
 * casts it to the signature written at the call, and the arguments go on unchanged. Initialize has
 * to come first, because it maps the library; until then the address table is empty and calls
 * raise. The client's status is returned untouched, so checking it is left to the caller.
 */
#include "db/drivers/oracle/oracle_plain_driver.h"

namespace {

// The entry point as a function of the given signature; raises when the
// library lacks it.
template <typename F>
F Entry(TDbOracleEntry entry) {
  // The loader holds plain void pointers, so the signature is attached here and the compiler
  // cannot compare it with the library. A wrong width or a missing argument in F would compile and
  // then corrupt the call. The address is read anew on each call, so no copy outlives the loader's
  // table.
  return reinterpret_cast<F>(OracleLibraryLoader().Require(entry));
}

// Whether this run initialised the client already (once per mapping).
bool clientInitialised = false;

}  // namespace

// Yields a function pointer, which is why each use has two lists, first the types and then the
// values. MX_OCI(OCIBreak, void*, void*)(handle, error) becomes Entry<sword (*)(void*,
// void*)>(TDbOracleEntry::OCIBreak)(handle, error). The qualified name selects the enumerator and
// not the method of the same name, and a name absent from the entry table does not compile.
#define MX_OCI(name, ...) Entry<sword (*)(__VA_ARGS__)>(TDbOracleEntry::name)

// The driver adds this string to its supported protocols, so changing it changes that list.
std::string TDbOracle9iPlainDriver::GetProtocol() { return "oracle-9i"; }

std::string TDbOracle9iPlainDriver::GetDescription() { return "Native Plain Driver for Oracle 9i"; }

void TDbOracle9iPlainDriver::Initialize() {
  TDbOracleNativeLibraryLoader& loader = OracleLibraryLoader();
  // Both tests are needed. The flag is never reset, so once the library has been unmapped it is
  // still true while Loaded() is false, and the client is then loaded and initialised again.
  if (loader.Loaded() && clientInitialised) return;
  // Mapping comes first because the next call is this class's own forwarder, which looks up its
  // address in the loader.
  loader.LoadIfNeeded();
  // Threaded mode lets several threads use the client. The null context and callbacks leave memory
  // management to the client itself.
  OCIInitialize(OCI_THREADED, nullptr, nullptr, nullptr, nullptr);
  // Set after the call has returned. If loading or the address lookup raises, a first attempt
  // leaves the flag false and the next connect tries again.
  clientInitialised = true;
}

// Second step of the older two-step start, after OCIInitialize. The environment written through
// `env` is the parent for the handles allocated later.
sword TDbOracle9iPlainDriver::OCIEnvInit(POCIHandle* env, ub4 mode, size_t extra,
                                         void** userMemory) {
  return MX_OCI(OCIEnvInit, void**, ub4, size_t, void**)(env, mode, extra, userMemory);
}

// The new handle comes back through `handle`. The same `type` has to be given to OCIHandleFree,
// since the pointer itself does not tell what it is.
sword TDbOracle9iPlainDriver::OCIHandleAlloc(POCIHandle parent, POCIHandle* handle, ub4 type,
                                             size_t extra, void** userMemory) {
  return MX_OCI(OCIHandleAlloc, const void*, void**, ub4, size_t, void**)(parent, handle, type,
                                                                          extra, userMemory);
}

// `link` is the connect string and `length` its size, so no terminator is needed. Attaching only
// opens the path to the server; a session still has to begin on it.
sword TDbOracle9iPlainDriver::OCIServerAttach(POCIHandle server, POCIHandle error, const char* link,
                                              sb4 length, ub4 mode) {
  return MX_OCI(OCIServerAttach, void*, void*, const char*, sb4, ub4)(server, error, link, length,
                                                                      mode);
}

// `value` is untyped and read according to `attribute`: for text, `size` is its length, and for a
// handle the handle itself is passed. The error handle comes last here, not near the front as in
// most of the other calls.
sword TDbOracle9iPlainDriver::OCIAttrSet(POCIHandle target, ub4 targetType, void* value, ub4 size,
                                         ub4 attribute, POCIHandle error) {
  return MX_OCI(OCIAttrSet, void*, ub4, void*, ub4, ub4, void*)(target, targetType, value, size,
                                                                attribute, error);
}

// The service context must already carry an attached server. For a login by name and password, the
// session handle must hold both beforehand, set through OCIAttrSet.
sword TDbOracle9iPlainDriver::OCISessionBegin(POCIHandle service, POCIHandle error,
                                              POCIHandle session, ub4 credentials, ub4 mode) {
  return MX_OCI(OCISessionBegin, void*, void*, void*, ub4, ub4)(service, error, session,
                                                                credentials, mode);
}

// Belongs before OCIServerDetach, as ending the session still needs the server path.
sword TDbOracle9iPlainDriver::OCISessionEnd(POCIHandle service, POCIHandle error,
                                            POCIHandle session, ub4 mode) {
  return MX_OCI(OCISessionEnd, void*, void*, void*, ub4)(service, error, session, mode);
}

sword TDbOracle9iPlainDriver::OCIServerDetach(POCIHandle server, POCIHandle error, ub4 mode) {
  return MX_OCI(OCIServerDetach, void*, void*, ub4)(server, error, mode);
}

// There is no error handle to ask afterwards, so the returned status is all a caller learns.
// Freeing a parent also frees the handles allocated under it, so children must not be freed after
// it.
sword TDbOracle9iPlainDriver::OCIHandleFree(POCIHandle handle, ub4 type) {
  return MX_OCI(OCIHandleFree, void*, ub4)(handle, type);
}

// Records count from 1, and a caller can raise `record` until no more data is reported. `type`
// says whether `handle` is an error handle or an environment; the latter serves when no error
// handle exists yet.
sword TDbOracle9iPlainDriver::OCIErrorGet(POCIHandle handle, ub4 record, char* sqlState, sb4* code,
                                          char* buffer, ub4 size, ub4 type) {
  return MX_OCI(OCIErrorGet, void*, ub4, char*, sb4*, char*, ub4, ub4)(handle, record, sqlState,
                                                                       code, buffer, size, type);
}

// Preparing does not contact the server, so a mistake in the SQL shows up at execution. The client
// keeps using the caller's text, which must therefore stay valid while the statement is executed
// and fetched.
sword TDbOracle9iPlainDriver::OCIStmtPrepare(POCIHandle statement, POCIHandle error,
                                             const char* text, ub4 length, ub4 language, ub4 mode) {
  return MX_OCI(OCIStmtPrepare, void*, void*, const char*, ub4, ub4, ub4)(statement, error, text,
                                                                          length, language, mode);
}

// For a query, `iterations` may be 0, which executes it and leaves the rows to OCIStmtFetch. For
// other statements it is the end of the range of bound array elements and `rowOffset` is its
// start: 10 and 4 run elements 4 to 9, six executions.
sword TDbOracle9iPlainDriver::OCIStmtExecute(POCIHandle service, POCIHandle statement,
                                             POCIHandle error, ub4 iterations, ub4 rowOffset,
                                             const void* snapshotIn, void* snapshotOut, ub4 mode) {
  return MX_OCI(OCIStmtExecute, void*, void*, void*, ub4, ub4, const void*, void*, ub4)(
      service, statement, error, iterations, rowOffset, snapshotIn, snapshotOut, mode);
}

// Positions start at 1, so a loop over the columns of a result runs from 1 to the column count
// inclusive.
sword TDbOracle9iPlainDriver::OCIParamGet(POCIHandle handle, ub4 type, POCIHandle error,
                                          POCIHandle* parameter, ub4 position) {
  return MX_OCI(OCIParamGet, const void*, ub4, void*, void**, ub4)(handle, type, error, parameter,
                                                                   position);
}

// For a text attribute the client writes a pointer to its own memory into `value` and the length
// into `size`. The length must be used, because the text need not be terminated.
sword TDbOracle9iPlainDriver::OCIAttrGet(POCIHandle target, ub4 targetType, void* value, ub4* size,
                                         ub4 attribute, POCIHandle error) {
  return MX_OCI(OCIAttrGet, const void*, ub4, void*, ub4*, ub4, void*)(target, targetType, value,
                                                                       size, attribute, error);
}

// Writes into the buffers registered with OCIDefineByPos, so `rows` must not exceed the number of
// rows they hold. The end of the result is reported as OCI_NO_DATA, a status to be told apart from
// an error.
sword TDbOracle9iPlainDriver::OCIStmtFetch(POCIHandle statement, POCIHandle error, ub4 rows,
                                           ub2 orientation, ub4 mode) {
  return MX_OCI(OCIStmtFetch, void*, void*, ub4, ub2, ub4)(statement, error, rows, orientation,
                                                           mode);
}

// The client remembers these addresses and fills them at each fetch, so the buffers must neither
// move nor be released before the last one. An indicator of -1 marks a null, in which case the
// value buffer holds nothing usable. Positions start at 1.
sword TDbOracle9iPlainDriver::OCIDefineByPos(POCIHandle statement, POCIHandle* define,
                                             POCIHandle error, ub4 position, void* value, sb4 size,
                                             ub2 type, void* indicator, ub2* length,
                                             ub2* returnCode, ub4 mode) {
  return MX_OCI(OCIDefineByPos, void*, void**, void*, ub4, void*, sb4, ub2, void*, ub2*, ub2*, ub4)(
      statement, define, error, position, value, size, type, indicator, length, returnCode, mode);
}

// As with defines, the addresses are remembered, but here they are read at execution, so values
// can be changed between executions without binding again. `maxElements` and `currentElements`
// serve PL/SQL arrays; a plain value passes 0 and null.
sword TDbOracle9iPlainDriver::OCIBindByPos(POCIHandle statement, POCIHandle* bind, POCIHandle error,
                                           ub4 position, void* value, sb4 size, ub2 type,
                                           void* indicator, ub2* length, ub2* returnCode,
                                           ub4 maxElements, ub4* currentElements, ub4 mode) {
  return MX_OCI(OCIBindByPos, void*, void**, void*, ub4, void*, sb4, ub2, void*, ub2*, ub2*, ub4,
                ub4*, ub4)(statement, bind, error, position, value, size, type, indicator, length,
                           returnCode, maxElements, currentElements, mode);
}

// An ordinary local transaction begins by itself with the first change. An explicit start is for
// special kinds chosen in `flags`, such as read-only or serializable ones.
sword TDbOracle9iPlainDriver::OCITransStart(POCIHandle service, POCIHandle error, unsigned timeout,
                                            ub4 flags) {
  return MX_OCI(OCITransStart, void*, void*, unsigned, ub4)(service, error, timeout, flags);
}

sword TDbOracle9iPlainDriver::OCITransRollback(POCIHandle service, POCIHandle error, ub4 flags) {
  return MX_OCI(OCITransRollback, void*, void*, ub4)(service, error, flags);
}

// An ordinary commit passes the default flags; the two-phase form for a global transaction is
// chosen through them.
sword TDbOracle9iPlainDriver::OCITransCommit(POCIHandle service, POCIHandle error, ub4 flags) {
  return MX_OCI(OCITransCommit, void*, void*, ub4)(service, error, flags);
}

// Descriptors, such as lob locators and date-time values, are a family apart from handles. One
// made here is released by OCIDescriptorFree with the same `type`, not by OCIHandleFree.
sword TDbOracle9iPlainDriver::OCIDescriptorAlloc(POCIHandle parent, POCIHandle* descriptor,
                                                 ub4 type, size_t extra, void** userMemory) {
  return MX_OCI(OCIDescriptorAlloc, const void*, void**, ub4, size_t, void**)(
      parent, descriptor, type, extra, userMemory);
}

sword TDbOracle9iPlainDriver::OCIDescriptorFree(POCIHandle descriptor, ub4 type) {
  return MX_OCI(OCIDescriptorFree, void*, ub4)(descriptor, type);
}

// The year is signed because years before the common era are negative. The time of day is not
// included, so reading a full timestamp also takes OCIDateTimeGetTime.
sword TDbOracle9iPlainDriver::OCIDateTimeGetDate(POCIHandle handle, POCIHandle error,
                                                 POCIHandle dateTime, sb2* year, ub1* month,
                                                 ub1* day) {
  return MX_OCI(OCIDateTimeGetDate, void*, void*, const void*, sb2*, ub1*, ub1*)(
      handle, error, dateTime, year, month, day);
}

// `fraction` is in nanoseconds, so half a second reads as 500000000.
sword TDbOracle9iPlainDriver::OCIDateTimeGetTime(POCIHandle handle, POCIHandle error,
                                                 POCIHandle dateTime, ub1* hour, ub1* minute,
                                                 ub1* second, ub4* fraction) {
  return MX_OCI(OCIDateTimeGetTime, void*, void*, void*, ub1*, ub1*, ub1*, ub4*)(
      handle, error, dateTime, hour, minute, second, fraction);
}

// Fills a descriptor that was allocated beforehand, reversing the two getters above. `fraction` is
// again in nanoseconds. The zone text, such as +02:00, matters for the types that carry a time
// zone.
sword TDbOracle9iPlainDriver::OCIDateTimeConstruct(POCIHandle handle, POCIHandle error,
                                                   POCIHandle dateTime, sb2 year, ub1 month,
                                                   ub1 day, ub1 hour, ub1 minute, ub1 second,
                                                   ub4 fraction, const char* timeZone,
                                                   size_t timeZoneLength) {
  return MX_OCI(OCIDateTimeConstruct, void*, void*, void*, sb2, ub1, ub1, ub1, ub1, ub1, ub4,
                const char*, size_t)(handle, error, dateTime, year, month, day, hour, minute,
                                     second, fraction, timeZone, timeZoneLength);
}

// A lob opened here has to be closed with OCILobClose before the transaction commits.
sword TDbOracle9iPlainDriver::OCILobOpen(POCIHandle service, POCIHandle error, POCIHandle locator,
                                         ub1 mode) {
  return MX_OCI(OCILobOpen, void*, void*, void*, ub1)(service, error, locator, mode);
}

// `amount` carries the wanted count in and the count read out, so it must be set again before each
// call. It counts characters for a character lob and bytes for a binary one, while `bufferLength`
// is in bytes: 1000 characters of up to 4 bytes each need 4000. Offsets start at 1.
sword TDbOracle9iPlainDriver::OCILobRead(POCIHandle service, POCIHandle error, POCIHandle locator,
                                         ub4* amount, ub4 offset, void* buffer, ub4 bufferLength,
                                         void* context, void* callback, ub2 charsetId,
                                         ub1 charsetForm) {
  return MX_OCI(OCILobRead, void*, void*, void*, ub4*, ub4, void*, ub4, void*, void*, ub2, ub1)(
      service, error, locator, amount, offset, buffer, bufferLength, context, callback, charsetId,
      charsetForm);
}

// `amount` and `offset` count as in OCILobRead. `piece` tells whether the buffer is the whole
// value or the first, a middle or the last part of it, so a value sent in parts stays unfinished
// until the last part is marked.
sword TDbOracle9iPlainDriver::OCILobWrite(POCIHandle service, POCIHandle error, POCIHandle locator,
                                          ub4* amount, ub4 offset, void* buffer, ub4 bufferLength,
                                          ub1 piece, void* context, void* callback, ub2 charsetId,
                                          ub1 charsetForm) {
  return MX_OCI(OCILobWrite, void*, void*, void*, ub4*, ub4, void*, ub4, ub1, void*, void*, ub2,
                ub1)(service, error, locator, amount, offset, buffer, bufferLength, piece, context,
                     callback, charsetId, charsetForm);
}

// Can only shorten; a `newLength` beyond the current length is an error and does not pad the lob.
sword TDbOracle9iPlainDriver::OCILobTrim(POCIHandle service, POCIHandle error, POCIHandle locator,
                                         ub4 newLength) {
  return MX_OCI(OCILobTrim, void*, void*, void*, ub4)(service, error, locator, newLength);
}

sword TDbOracle9iPlainDriver::OCILobClose(POCIHandle service, POCIHandle error,
                                          POCIHandle locator) {
  return MX_OCI(OCILobClose, void*, void*, void*)(service, error, locator);
}

// `locator` must already be allocated, as this creates the lob's storage and not the descriptor.
// The storage lasts until OCILobFreeTemporary or the end of `duration`.
sword TDbOracle9iPlainDriver::OCILobCreateTemporary(POCIHandle service, POCIHandle error,
                                                    POCIHandle locator, ub2 charsetId,
                                                    ub1 charsetForm, ub1 lobType, int cache,
                                                    ub2 duration) {
  return MX_OCI(OCILobCreateTemporary, void*, void*, void*, ub2, ub1, ub1, int, ub2)(
      service, error, locator, charsetId, charsetForm, lobType, cache, duration);
}

// Releases the lob's storage but not the locator, which still needs OCIDescriptorFree afterwards.
sword TDbOracle9iPlainDriver::OCILobFreeTemporary(POCIHandle service, POCIHandle error,
                                                  POCIHandle locator) {
  return MX_OCI(OCILobFreeTemporary, void*, void*, void*)(service, error, locator);
}

// The entry points the driver itself does not call, forwarded alike.

sword TDbOracle9iPlainDriver::OCIInitialize(ub4 mode, void* context, void* allocate,
                                            void* reallocate, void* release) {
  // Initialize above comes through here, so its lookup raises if the mapped library lacks this
  // entry.
  return MX_OCI(OCIInitialize, ub4, void*, void*, void*, void*)(mode, context, allocate, reallocate,
                                                                release);
}

// Does the work of OCIInitialize and OCIEnvInit in one call, which is why it takes the mode and
// callbacks of the first and the handle and memory arguments of the second.
sword TDbOracle9iPlainDriver::OCIEnvCreate(POCIHandle* env, ub4 mode, void* context, void* allocate,
                                           void* reallocate, void* release, size_t extra,
                                           void** userMemory) {
  return MX_OCI(OCIEnvCreate, void**, ub4, void*, void*, void*, void*, size_t, void**)(
      env, mode, context, allocate, reallocate, release, extra, userMemory);
}

// Each skip is the distance in bytes from one row's item to the next row's. With rows kept as
// 48-byte structs that hold the value, indicator, length and return code, all four skips are 48.
// The define must already exist from OCIDefineByPos.
sword TDbOracle9iPlainDriver::OCIDefineArrayOfStruct(POCIHandle define, POCIHandle error,
                                                     ub4 valueSkip, ub4 indicatorSkip,
                                                     ub4 lengthSkip, ub4 returnCodeSkip) {
  return MX_OCI(OCIDefineArrayOfStruct, void*, void*, ub4, ub4, ub4, ub4)(
      define, error, valueSkip, indicatorSkip, lengthSkip, returnCodeSkip);
}

// Follows the same buffer rules as OCIBindByPos. In a SQL statement one call covers every
// placeholder of that name, whereas binding by position counts each occurrence.
sword TDbOracle9iPlainDriver::OCIBindByName(POCIHandle statement, POCIHandle* bind,
                                            POCIHandle error, const char* placeholder,
                                            sb4 placeholderLength, void* value, sb4 size, ub2 type,
                                            void* indicator, ub2* length, ub2* returnCode,
                                            ub4 maxElements, ub4* currentElements, ub4 mode) {
  return MX_OCI(OCIBindByName, void*, void**, void*, const char*, sb4, void*, sb4, ub2, void*, ub2*,
                ub2*, ub4, ub4*, ub4)(statement, bind, error, placeholder, placeholderLength, value,
                                      size, type, indicator, length, returnCode, maxElements,
                                      currentElements, mode);
}

// The callbacks arrive as untyped pointers, so the compiler cannot check their prototypes and the
// caller must pass functions of the shape the client expects.
sword TDbOracle9iPlainDriver::OCIBindDynamic(POCIHandle bind, POCIHandle error, void* inContext,
                                             void* inCallback, void* outContext,
                                             void* outCallback) {
  return MX_OCI(OCIBindDynamic, void*, void*, void*, void*, void*, void*)(
      bind, error, inContext, inCallback, outContext, outCallback);
}

// Parts a global transaction from this service context without ending it, so that it can be
// resumed later through OCITransStart.
sword TDbOracle9iPlainDriver::OCITransDetach(POCIHandle service, POCIHandle error, ub4 flags) {
  return MX_OCI(OCITransDetach, void*, void*, ub4)(service, error, flags);
}

// First phase of a two-phase commit; the outcome is still open until OCITransCommit or
// OCITransRollback follows.
sword TDbOracle9iPlainDriver::OCITransPrepare(POCIHandle service, POCIHandle error, ub4 flags) {
  return MX_OCI(OCITransPrepare, void*, void*, ub4)(service, error, flags);
}

sword TDbOracle9iPlainDriver::OCITransForget(POCIHandle service, POCIHandle error, ub4 flags) {
  return MX_OCI(OCITransForget, void*, void*, ub4)(service, error, flags);
}

// `object` is a name or a pointer, depending on `objectPointerType`, and `objectLength` measures a
// name. The answer is left in the `describe` handle and read from there with OCIAttrGet and
// OCIParamGet.
sword TDbOracle9iPlainDriver::OCIDescribeAny(POCIHandle service, POCIHandle error, void* object,
                                             ub4 objectLength, ub1 objectPointerType, ub1 infoLevel,
                                             ub1 objectType, POCIHandle describe) {
  return MX_OCI(OCIDescribeAny, void*, void*, void*, ub4, ub1, ub1, ub1, void*)(
      service, error, object, objectLength, objectPointerType, infoLevel, objectType, describe);
}

// Useful from a second thread, because the thread to be interrupted is itself waiting inside a
// client call.
sword TDbOracle9iPlainDriver::OCIBreak(POCIHandle handle, POCIHandle error) {
  return MX_OCI(OCIBreak, void*, void*)(handle, error);
}

// Belongs after OCIBreak on a non-blocking connection, to bring both ends back in step before the
// next call.
sword TDbOracle9iPlainDriver::OCIReset(POCIHandle handle, POCIHandle error) {
  return MX_OCI(OCIReset, void*, void*)(handle, error);
}

// The source comes before the target, and both descriptors must exist already.
sword TDbOracle9iPlainDriver::OCIDateTimeAssign(POCIHandle handle, POCIHandle error,
                                                POCIHandle from, POCIHandle to) {
  return MX_OCI(OCIDateTimeAssign, void*, void*, void*, void*)(handle, error, from, to);
}

// The verdict is in `valid`, where zero means a valid value and set bits name the faulty parts.
// The returned status only says whether the check itself ran.
sword TDbOracle9iPlainDriver::OCIDateTimeCheck(POCIHandle handle, POCIHandle error,
                                               POCIHandle dateTime, ub4* valid) {
  return MX_OCI(OCIDateTimeCheck, void*, void*, void*, ub4*)(handle, error, dateTime, valid);
}

// `result` is -1, 0 or 1 as the first value is earlier than, equal to or later than the second.
sword TDbOracle9iPlainDriver::OCIDateTimeCompare(POCIHandle handle, POCIHandle error,
                                                 POCIHandle first, POCIHandle second,
                                                 sword* result) {
  return MX_OCI(OCIDateTimeCompare, void*, void*, void*, void*, sword*)(handle, error, first,
                                                                        second, result);
}

// The target type is that of the `out` descriptor, so the conversion is chosen when `out` is
// allocated.
sword TDbOracle9iPlainDriver::OCIDateTimeConvert(POCIHandle handle, POCIHandle error, POCIHandle in,
                                                 POCIHandle out) {
  return MX_OCI(OCIDateTimeConvert, void*, void*, void*, void*)(handle, error, in, out);
}

// `formatLength` is a single byte, so a format can have at most 255 bytes; a longer length would
// be cut by the conversion to ub1. The text and language lengths are not limited that way.
sword TDbOracle9iPlainDriver::OCIDateTimeFromText(POCIHandle handle, POCIHandle error,
                                                  const char* text, size_t textLength,
                                                  const char* format, ub1 formatLength,
                                                  const char* language, size_t languageLength,
                                                  POCIHandle dateTime) {
  return MX_OCI(OCIDateTimeFromText, void*, void*, const char*, size_t, const char*, ub1,
                const char*, size_t, void*)(handle, error, text, textLength, format, formatLength,
                                            language, languageLength, dateTime);
}

// Both parts are signed, because zones west of Greenwich have negative offsets.
sword TDbOracle9iPlainDriver::OCIDateTimeGetTimeZoneOffset(POCIHandle handle, POCIHandle error,
                                                           POCIHandle dateTime, sb1* hour,
                                                           sb1* minute) {
  return MX_OCI(OCIDateTimeGetTimeZoneOffset, void*, void*, void*, sb1*, sb1*)(
      handle, error, dateTime, hour, minute);
}

sword TDbOracle9iPlainDriver::OCIDateTimeSysTimeStamp(POCIHandle handle, POCIHandle error,
                                                      POCIHandle dateTime) {
  return MX_OCI(OCIDateTimeSysTimeStamp, void*, void*, void*)(handle, error, dateTime);
}

// `bufferSize` is the room in `buffer` on entry and the length of the text on return, so it must
// be set again before each call. The format length is one byte here too.
sword TDbOracle9iPlainDriver::OCIDateTimeToText(POCIHandle handle, POCIHandle error,
                                                POCIHandle dateTime, const char* format,
                                                ub1 formatLength, ub1 fractionPrecision,
                                                const char* language, size_t languageLength,
                                                ub4* bufferSize, char* buffer) {
  return MX_OCI(OCIDateTimeToText, void*, void*, void*, const char*, ub1, ub1, const char*, size_t,
                ub4*, char*)(handle, error, dateTime, format, formatLength, fractionPrecision,
                             language, languageLength, bufferSize, buffer);
}

sword TDbOracle9iPlainDriver::OCIDateTimeGetTimeZoneName(POCIHandle handle, POCIHandle error,
                                                         POCIHandle dateTime, ub1* buffer,
                                                         ub4* bufferLength) {
  return MX_OCI(OCIDateTimeGetTimeZoneName, void*, void*, void*, ub1*, ub4*)(
      handle, error, dateTime, buffer, bufferLength);
}

// The destination comes first and is the lob that grows; the source is only read.
sword TDbOracle9iPlainDriver::OCILobAppend(POCIHandle service, POCIHandle error,
                                           POCIHandle destination, POCIHandle source) {
  return MX_OCI(OCILobAppend, void*, void*, void*, void*)(service, error, destination, source);
}

// Takes the address of the target locator, unlike OCILobAppend. For a lob stored in a table it is
// the locator that is copied, so both then refer to the same data.
sword TDbOracle9iPlainDriver::OCILobAssign(POCIHandle env, POCIHandle error, POCIHandle source,
                                           POCIHandle* destination) {
  return MX_OCI(OCILobAssign, void*, void*, void*, void**)(env, error, source, destination);
}

// The destination precedes the source in the locators and in the offsets alike. Offsets start at
// 1, so copying from the beginning passes 1 and not 0.
sword TDbOracle9iPlainDriver::OCILobCopy(POCIHandle service, POCIHandle error,
                                         POCIHandle destination, POCIHandle source, ub4 amount,
                                         ub4 destinationOffset, ub4 sourceOffset) {
  return MX_OCI(OCILobCopy, void*, void*, void*, void*, ub4, ub4, ub4)(
      service, error, destination, source, amount, destinationOffset, sourceOffset);
}

// From here on, writes through this locator may stay in client memory until OCILobFlushBuffer
// sends them.
sword TDbOracle9iPlainDriver::OCILobEnableBuffering(POCIHandle service, POCIHandle error,
                                                    POCIHandle locator) {
  return MX_OCI(OCILobEnableBuffering, void*, void*, void*)(service, error, locator);
}

// Does not send pending writes by itself, so OCILobFlushBuffer has to come first.
sword TDbOracle9iPlainDriver::OCILobDisableBuffering(POCIHandle service, POCIHandle error,
                                                     POCIHandle locator) {
  return MX_OCI(OCILobDisableBuffering, void*, void*, void*)(service, error, locator);
}

// Blanks a range without shortening the lob, which is the work of OCILobTrim. `amount` returns how
// much was really erased, less than asked when the range runs past the end.
sword TDbOracle9iPlainDriver::OCILobErase(POCIHandle service, POCIHandle error, POCIHandle locator,
                                          ub4* amount, ub4 offset) {
  return MX_OCI(OCILobErase, void*, void*, void*, ub4*, ub4)(service, error, locator, amount,
                                                             offset);
}

// A missing file is reported through `exists` and not as a failed call, so the status has to be
// checked first.
sword TDbOracle9iPlainDriver::OCILobFileExists(POCIHandle service, POCIHandle error,
                                               POCIHandle file, int* exists) {
  return MX_OCI(OCILobFileExists, void*, void*, void*, int*)(service, error, file, exists);
}

// Each length is the size of its buffer on entry and the length of the name on return.
sword TDbOracle9iPlainDriver::OCILobFileGetName(POCIHandle env, POCIHandle error, POCIHandle file,
                                                char* directory, ub2* directoryLength,
                                                char* fileName, ub2* fileNameLength) {
  return MX_OCI(OCILobFileGetName, void*, void*, void*, char*, ub2*, char*, ub2*)(
      env, error, file, directory, directoryLength, fileName, fileNameLength);
}

// Takes the address of the locator, where the getter takes the locator itself. It stores names
// only, so whether the file is there has to be asked with OCILobFileExists.
sword TDbOracle9iPlainDriver::OCILobFileSetName(POCIHandle env, POCIHandle error, POCIHandle* file,
                                                const char* directory, ub2 directoryLength,
                                                const char* fileName, ub2 fileNameLength) {
  return MX_OCI(OCILobFileSetName, void*, void*, void**, const char*, ub2, const char*, ub2)(
      env, error, file, directory, directoryLength, fileName, fileNameLength);
}

sword TDbOracle9iPlainDriver::OCILobFlushBuffer(POCIHandle service, POCIHandle error,
                                                POCIHandle locator, ub4 flag) {
  return MX_OCI(OCILobFlushBuffer, void*, void*, void*, ub4)(service, error, locator, flag);
}

// The length is in characters for a character lob and in bytes for a binary one, the same units as
// `amount` in OCILobRead.
sword TDbOracle9iPlainDriver::OCILobGetLength(POCIHandle service, POCIHandle error,
                                              POCIHandle locator, ub4* length) {
  return MX_OCI(OCILobGetLength, void*, void*, void*, ub4*)(service, error, locator, length);
}

sword TDbOracle9iPlainDriver::OCILobIsOpen(POCIHandle service, POCIHandle error, POCIHandle locator,
                                           int* isOpen) {
  return MX_OCI(OCILobIsOpen, void*, void*, void*, int*)(service, error, locator, isOpen);
}

// The source is a file locator, and its file must be open before the load. The amount and both
// offsets refer to the data copied, with offsets starting at 1.
sword TDbOracle9iPlainDriver::OCILobLoadFromFile(POCIHandle service, POCIHandle error,
                                                 POCIHandle destination, POCIHandle sourceFile,
                                                 ub4 amount, ub4 destinationOffset,
                                                 ub4 sourceOffset) {
  return MX_OCI(OCILobLoadFromFile, void*, void*, void*, void*, ub4, ub4, ub4)(
      service, error, destination, sourceFile, amount, destinationOffset, sourceOffset);
}

// Works on the environment and not on a service context, as the question concerns the locator in
// client memory.
sword TDbOracle9iPlainDriver::OCILobLocatorIsInit(POCIHandle env, POCIHandle error,
                                                  POCIHandle locator, int* isInitialized) {
  return MX_OCI(OCILobLocatorIsInit, void*, void*, void*, int*)(env, error, locator, isInitialized);
}

sword TDbOracle9iPlainDriver::OCILobIsTemporary(POCIHandle env, POCIHandle error,
                                                POCIHandle locator, int* isTemporary) {
  return MX_OCI(OCILobIsTemporary, void*, void*, void*, int*)(env, error, locator, isTemporary);
}

// Used when an execution or a fetch reports that it needs data: it tells which bind or define is
// waiting, for which row, and in which direction.
sword TDbOracle9iPlainDriver::OCIStmtGetPieceInfo(POCIHandle statement, POCIHandle error,
                                                  POCIHandle* handle, ub4* type, ub1* inOut,
                                                  ub4* iteration, ub4* index, ub1* piece) {
  return MX_OCI(OCIStmtGetPieceInfo, void*, void*, void**, ub4*, ub1*, ub4*, ub4*, ub1*)(
      statement, error, handle, type, inOut, iteration, index, piece);
}

// Answers OCIStmtGetPieceInfo with the buffer for the next piece. The interrupted execute or fetch
// is then called again, and the cycle repeats until the last piece.
sword TDbOracle9iPlainDriver::OCIStmtSetPieceInfo(POCIHandle handle, ub4 type, POCIHandle error,
                                                  const void* buffer, ub4* length, ub1 piece,
                                                  const void* indicator, ub2* returnCode) {
  return MX_OCI(OCIStmtSetPieceInfo, void*, ub4, void*, const void*, ub4*, ub1, const void*, ub2*)(
      handle, type, error, buffer, length, piece, indicator, returnCode);
}

// Each of the three texts is followed by its own length, so none needs a terminator.
sword TDbOracle9iPlainDriver::OCIPasswordChange(POCIHandle service, POCIHandle error,
                                                const char* user, ub4 userLength,
                                                const char* oldPassword, ub4 oldLength,
                                                const char* newPassword, ub4 newLength, ub4 mode) {
  return MX_OCI(OCIPasswordChange, void*, void*, const char*, ub4, const char*, ub4, const char*,
                ub4, ub4)(service, error, user, userLength, oldPassword, oldLength, newPassword,
                          newLength, mode);
}

// `handleType` must match the handle passed, since the client cannot tell a server handle from a
// service context by the pointer.
sword TDbOracle9iPlainDriver::OCIServerVersion(POCIHandle handle, POCIHandle error, char* buffer,
                                               ub4 bufferSize, ub1 handleType) {
  return MX_OCI(OCIServerVersion, void*, void*, char*, ub4, ub1)(handle, error, buffer, bufferSize,
                                                                 handleType);
}

sword TDbOracle9iPlainDriver::OCIResultSetToStmt(POCIHandle resultSet, POCIHandle error) {
  return MX_OCI(OCIResultSetToStmt, void*, void*)(resultSet, error);
}
