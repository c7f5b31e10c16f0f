/*
 * Makes the Oracle call interface usable through one C++ interface whose implementation maps the
 * client library at run time. Initialize has to run first, because it binds the entry points the
 * other operations forward to. Work then flows through handles: an environment yields error,
 * server, session and service context handles, a statement handle is prepared, bound and executed
 * on the service context, and rows arrive in buffers registered by the define calls. Client
 * failures come back as return values, so a caller tests each status and reads the details with
 * OCIErrorGet. The constants are the numbers those calls take and return.
 */
#pragma once
// The call-interface client binding of the "oracle" driver. The client's
// scalar types, handle types and the prototypes of the entry points the
// driver calls are declared here by hand from the interface the client
// publishes (no header of the client is used). IDbOraclePlainDriver offers
// one operation for each of the 71 entry points the loader binds, in the
// loader's order, and forwards it to the entry point of the same name with
// the same arguments, returning its status unchanged; everything above it
// calls the client only through it. An operation whose entry point the
// library lacks raises "Entry point %s not found in %s". Handles and
// descriptors are POCIHandle, the client's callbacks (memory, binds, pieces)
// untyped pointers, its boolean an int, its texts char.

#include <cstddef>
#include <cstdint>
#include <string>

#include "db/core/abstract_object.h"
#include "db/dbc/plain_driver.h"
#include "db/drivers/oracle/oracle_library_loader.h"

// Scalar types of the interface.
using sword = int32_t;
using ub1 = uint8_t;
using ub2 = uint16_t;
using ub4 = uint32_t;
using sb1 = int8_t;
using sb2 = int16_t;
using sb4 = int32_t;

// Handles and descriptors, opaque to the driver.
using POCIHandle = void*;

// Call statuses.
inline constexpr sword OCI_SUCCESS = 0;
// The call did its work but left a warning on the error handle. A test for OCI_SUCCESS alone would
// treat a completed call as failed.
inline constexpr sword OCI_SUCCESS_WITH_INFO = 1;
// Returned during piecewise transfer. The caller asks OCIStmtGetPieceInfo which piece is wanted,
// supplies a buffer with OCIStmtSetPieceInfo and repeats the execute or fetch.
inline constexpr sword OCI_NEED_DATA = 99;
// End of data, not a failure. An array fetch can return it together with a last, partly filled
// batch: fetching 25 rows by 10 gives 10, 10, then this status with 5 rows that still have to be
// processed. OCIErrorGet also returns it once no record is left.
inline constexpr sword OCI_NO_DATA = 100;
inline constexpr sword OCI_ERROR = -1;
// The handle itself was rejected, so there is no usable error record to read for it, unlike after
// OCI_ERROR.
inline constexpr sword OCI_INVALID_HANDLE = -2;
// Seen in non-blocking mode: the call has not finished and has to be repeated with the same
// arguments. It is negative without being a failure, so a plain test for a status below zero
// misreads it.
inline constexpr sword OCI_STILL_EXECUTING = -3123;
// The value a client callback returns to let the operation go on. It is negative too, but means
// neither error nor stop.
inline constexpr sword OCI_CONTINUE = -24200;

// Handle types.
inline constexpr ub4 OCI_HTYPE_ENV = 1;
inline constexpr ub4 OCI_HTYPE_ERROR = 2;
// The service context ties a server, a session and a transaction handle together. They are
// attached to it through OCIAttrSet with OCI_ATTR_SERVER, OCI_ATTR_SESSION and OCI_ATTR_TRANS, and
// most statement and LOB work is then addressed to this one handle.
inline constexpr ub4 OCI_HTYPE_SVCCTX = 3;
inline constexpr ub4 OCI_HTYPE_STMT = 4;
inline constexpr ub4 OCI_HTYPE_SERVER = 8;
inline constexpr ub4 OCI_HTYPE_SESSION = 9;
inline constexpr ub4 OCI_HTYPE_TRANS = 10;
// Descriptor types.
inline constexpr ub4 OCI_DTYPE_LOB = 50;
// Descriptors have their own allocate and free calls. A type numbered here goes with
// OCIDescriptorAlloc and OCIDescriptorFree, not with the OCIHandle pair, although both pairs take
// a plain ub4 and the compiler cannot tell them apart.
inline constexpr ub4 OCI_DTYPE_PARAM = 53;
// Timestamp values travel as descriptors, so one has to be allocated for each row slot before a
// fetch into SQLT_TIMESTAMP can fill it.
inline constexpr ub4 OCI_DTYPE_TIMESTAMP = 68;

// Attributes.
inline constexpr ub4 OCI_ATTR_DATA_SIZE = 1;
// Attribute values pass through an untyped pointer, so the variable behind it must have the width
// the client writes for that attribute. Type and size of a column are ub2, for instance, while the
// row count is ub4.
inline constexpr ub4 OCI_ATTR_DATA_TYPE = 2;
// Reading a name yields a pointer to text owned by the client plus a length in the size argument.
// The text must be copied by that length, not by searching for a terminating null.
inline constexpr ub4 OCI_ATTR_NAME = 4;
inline constexpr ub4 OCI_ATTR_PRECISION = 5;
inline constexpr ub4 OCI_ATTR_SCALE = 6;
// Equal to OCI_ATTR_SCALE on purpose of the interface: an attribute number has meaning only
// together with the handle type passed beside it. The value 6 is the scale on a column parameter
// and the server on a service context.
inline constexpr ub4 OCI_ATTR_SERVER = 6;
inline constexpr ub4 OCI_ATTR_SESSION = 7;
inline constexpr ub4 OCI_ATTR_TRANS = 8;
// For a query this counts the rows fetched so far over all batches, not those of the last call.
// With totals of 20 before and 25 after a fetch, the last batch holds 25 - 20 = 5 rows.
inline constexpr ub4 OCI_ATTR_ROW_COUNT = 9;
// The number of columns in the select list, and so the upper bound for OCIParamGet, whose
// positions start at 1: a count of 3 means positions 1, 2 and 3.
inline constexpr ub4 OCI_ATTR_PARAM_COUNT = 18;
// User name and password are set on the session handle, and must be there before OCISessionBegin
// is called with OCI_CRED_RDBMS.
inline constexpr ub4 OCI_ATTR_USERNAME = 22;
inline constexpr ub4 OCI_ATTR_PASSWORD = 23;
// Available once the statement is prepared. Comparing it with OCI_STMT_SELECT decides whether the
// execute is followed by defines and fetches.
inline constexpr ub4 OCI_ATTR_STMT_TYPE = 24;

// External data types of defines and binds.
inline constexpr ub2 SQLT_INT = 3;
inline constexpr ub2 SQLT_FLT = 4;
// Null-terminated text. The buffer size has to include the terminator, so a value of 10 bytes
// needs 11.
inline constexpr ub2 SQLT_STR = 5;
// The buffer starts with a four-byte length followed by the characters, so 2000 bytes of data need
// 2004 bytes of buffer and the data begins at offset 4. SQLT_LVB has the same layout for binary
// data.
inline constexpr ub2 SQLT_LVC = 94;
inline constexpr ub2 SQLT_LVB = 95;
// Defines and binds of the two LOB types carry locators, not contents. The buffer holds descriptor
// pointers, and the data is moved separately by the OCILob calls.
inline constexpr ub2 SQLT_CLOB = 112;
inline constexpr ub2 SQLT_BLOB = 113;
inline constexpr ub2 SQLT_TIMESTAMP = 187;

// Modes and flags.
inline constexpr ub4 OCI_DEFAULT = 0;
// Shares the value 1 with OCI_NTV_SYNTAX and OCI_CRED_RDBMS. Each belongs to a different parameter
// (environment mode, statement language, credentials), so a swapped argument would compile and
// even carry the expected number.
inline constexpr ub4 OCI_THREADED = 1;
// An execute in this mode only fills in the description of the select list. No rows are produced,
// and a normal execute is still needed to fetch any.
inline constexpr ub4 OCI_DESCRIBE_ONLY = 16;
inline constexpr ub4 OCI_NTV_SYNTAX = 1;
inline constexpr ub4 OCI_CRED_RDBMS = 1;
// The three transaction flags occupy separate bits of the flags argument of OCITransStart, but
// they name alternatives: one is chosen per transaction.
inline constexpr ub4 OCI_TRANS_READONLY = 0x100;
inline constexpr ub4 OCI_TRANS_READWRITE = 0x200;
inline constexpr ub4 OCI_TRANS_SERIALIZABLE = 0x400;
// OCIStmtFetch moves forward only, so this is the orientation to pass to it.
inline constexpr ub2 OCI_FETCH_NEXT = 2;
// A query may be executed with zero iterations, which leaves the fetching to OCIStmtFetch. Other
// statements need at least 1, or nothing is carried out.
inline constexpr ub2 OCI_STMT_SELECT = 1;
inline constexpr ub1 OCI_LOB_READONLY = 1;
inline constexpr ub1 OCI_LOB_READWRITE = 2;
inline constexpr ub1 OCI_TEMP_BLOB = 1;
inline constexpr ub1 OCI_TEMP_CLOB = 2;
// Selects the database character set for character LOBs, as opposed to the national one. Reads and
// writes have to use the form that matches the locator.
inline constexpr ub1 SQLCS_IMPLICIT = 1;
inline constexpr ub2 OCI_DURATION_DEFAULT = 8;

// The contract the rest of the driver programs against. The base is virtual so that a class
// reaching IDbPlainDriver by several interfaces holds it once. Parameter order follows the client,
// and because every handle is the same void pointer type, exchanging two handles is not caught by
// the compiler.
class IDbOraclePlainDriver : public virtual IDbPlainDriver {
 public:
  MX_INTERFACE_ID("{22404660-C95F-4346-A3DB-7C6DFE15F115}")

  virtual sword OCIInitialize(ub4 mode, void* context, void* allocate, void* reallocate,
                              void* release) = 0;
  // Second half of the two-step start: OCIInitialize sets up the process, then this creates an
  // environment. OCIEnvCreate does both in one call.
  virtual sword OCIEnvInit(POCIHandle* env, ub4 mode, size_t extra, void** userMemory) = 0;
  virtual sword OCIEnvCreate(POCIHandle* env, ub4 mode, void* context, void* allocate,
                             void* reallocate, void* release, size_t extra, void** userMemory) = 0;
  // The parent is the environment handle. Freeing the environment releases the handles below it as
  // well, so a child must not be freed after its parent.
  virtual sword OCIHandleAlloc(POCIHandle parent, POCIHandle* handle, ub4 type, size_t extra,
                               void** userMemory) = 0;
  virtual sword OCIServerAttach(POCIHandle server, POCIHandle error, const char* link, sb4 length,
                                ub4 mode) = 0;
  // The value is a pointer whose meaning depends on the attribute: for a handle attribute the
  // handle itself is passed, for a text the address of its characters, with the length in size.
  virtual sword OCIAttrSet(POCIHandle target, ub4 targetType, void* value, ub4 size, ub4 attribute,
                           POCIHandle error) = 0;
  virtual sword OCISessionBegin(POCIHandle service, POCIHandle error, POCIHandle session,
                                ub4 credentials, ub4 mode) = 0;
  virtual sword OCISessionEnd(POCIHandle service, POCIHandle error, POCIHandle session,
                              ub4 mode) = 0;
  virtual sword OCIServerDetach(POCIHandle server, POCIHandle error, ub4 mode) = 0;
  virtual sword OCIHandleFree(POCIHandle handle, ub4 type) = 0;
  // Records are numbered from 1. A caller raises the number until OCI_NO_DATA comes back to
  // collect the whole chain. The type tells whether the handle is an error or an environment
  // handle; the latter serves when no error handle exists yet.
  virtual sword OCIErrorGet(POCIHandle handle, ub4 record, char* sqlState, sb4* code, char* buffer,
                            ub4 size, ub4 type) = 0;
  // The client keeps using the text after this call returns, so the caller's buffer has to stay
  // alive until the statement has been executed and its rows fetched.
  virtual sword OCIStmtPrepare(POCIHandle statement, POCIHandle error, const char* text, ub4 length,
                               ub4 language, ub4 mode) = 0;
  // The first argument decides the connection and transaction the statement runs in. For a
  // non-query, iterations is the number of bound array rows to process, starting at rowOffset.
  virtual sword OCIStmtExecute(POCIHandle service, POCIHandle statement, POCIHandle error,
                               ub4 iterations, ub4 rowOffset, const void* snapshotIn,
                               void* snapshotOut, ub4 mode) = 0;
  virtual sword OCIParamGet(POCIHandle handle, ub4 type, POCIHandle error, POCIHandle* parameter,
                            ub4 position) = 0;
  virtual sword OCIAttrGet(POCIHandle target, ub4 targetType, void* value, ub4* size, ub4 attribute,
                           POCIHandle error) = 0;
  virtual sword OCIStmtFetch(POCIHandle statement, POCIHandle error, ub4 rows, ub2 orientation,
                             ub4 mode) = 0;
  // Only registers addresses. The client writes to the value, indicator, length and return code
  // arrays during later fetches, so they must not move or be released while the statement is in
  // use. An indicator of -1 marks a null.
  virtual sword OCIDefineByPos(POCIHandle statement, POCIHandle* define, POCIHandle error,
                               ub4 position, void* value, sb4 size, ub2 type, void* indicator,
                               ub2* length, ub2* returnCode, ub4 mode) = 0;
  // Sets the distance between consecutive rows, which lets one row record hold its values side by
  // side. With a valueSkip of 32, the values of rows 0, 1 and 2 lie at offsets 0, 32 and 64 from
  // the defined address.
  virtual sword OCIDefineArrayOfStruct(POCIHandle define, POCIHandle error, ub4 valueSkip,
                                       ub4 indicatorSkip, ub4 lengthSkip, ub4 returnCodeSkip) = 0;
  virtual sword OCIBindByPos(POCIHandle statement, POCIHandle* bind, POCIHandle error, ub4 position,
                             void* value, sb4 size, ub2 type, void* indicator, ub2* length,
                             ub2* returnCode, ub4 maxElements, ub4* currentElements, ub4 mode) = 0;
  virtual sword OCIBindByName(POCIHandle statement, POCIHandle* bind, POCIHandle error,
                              const char* placeholder, sb4 placeholderLength, void* value, sb4 size,
                              ub2 type, void* indicator, ub2* length, ub2* returnCode,
                              ub4 maxElements, ub4* currentElements, ub4 mode) = 0;
  // Adds callbacks to a bind that already exists, so OCIBindByPos or OCIBindByName has to produce
  // the bind handle first.
  virtual sword OCIBindDynamic(POCIHandle bind, POCIHandle error, void* inContext, void* inCallback,
                               void* outContext, void* outCallback) = 0;
  virtual sword OCITransStart(POCIHandle service, POCIHandle error, unsigned timeout,
                              ub4 flags) = 0;
  virtual sword OCITransRollback(POCIHandle service, POCIHandle error, ub4 flags) = 0;
  virtual sword OCITransCommit(POCIHandle service, POCIHandle error, ub4 flags) = 0;
  virtual sword OCITransDetach(POCIHandle service, POCIHandle error, ub4 flags) = 0;
  // First phase of a two-phase commit. OCI_SUCCESS_WITH_INFO here says that the branch changed
  // nothing and needs no commit, so it must not be handled as an ordinary warning.
  virtual sword OCITransPrepare(POCIHandle service, POCIHandle error, ub4 flags) = 0;
  virtual sword OCITransForget(POCIHandle service, POCIHandle error, ub4 flags) = 0;
  virtual sword OCIDescribeAny(POCIHandle service, POCIHandle error, void* object, ub4 objectLength,
                               ub1 objectPointerType, ub1 infoLevel, ub1 objectType,
                               POCIHandle describe) = 0;
  virtual sword OCIBreak(POCIHandle handle, POCIHandle error) = 0;
  // Follows OCIBreak on a non-blocking connection, to bring the protocol back in step before the
  // next call is made.
  virtual sword OCIReset(POCIHandle handle, POCIHandle error) = 0;
  virtual sword OCIDescriptorAlloc(POCIHandle parent, POCIHandle* descriptor, ub4 type,
                                   size_t extra, void** userMemory) = 0;
  virtual sword OCIDescriptorFree(POCIHandle descriptor, ub4 type) = 0;
  virtual sword OCIDateTimeAssign(POCIHandle handle, POCIHandle error, POCIHandle from,
                                  POCIHandle to) = 0;
  // The status says only whether the check could run. The verdict is in valid, where 0 means a
  // valid value and set bits name the faulty fields.
  virtual sword OCIDateTimeCheck(POCIHandle handle, POCIHandle error, POCIHandle dateTime,
                                 ub4* valid) = 0;
  virtual sword OCIDateTimeCompare(POCIHandle handle, POCIHandle error, POCIHandle first,
                                   POCIHandle second, sword* result) = 0;
  virtual sword OCIDateTimeConvert(POCIHandle handle, POCIHandle error, POCIHandle in,
                                   POCIHandle out) = 0;
  virtual sword OCIDateTimeFromText(POCIHandle handle, POCIHandle error, const char* text,
                                    size_t textLength, const char* format, ub1 formatLength,
                                    const char* language, size_t languageLength,
                                    POCIHandle dateTime) = 0;
  virtual sword OCIDateTimeGetDate(POCIHandle handle, POCIHandle error, POCIHandle dateTime,
                                   sb2* year, ub1* month, ub1* day) = 0;
  // The fraction is in nanoseconds: half a second is 500000000. The largest value, 999999999, fits
  // in a ub4.
  virtual sword OCIDateTimeGetTime(POCIHandle handle, POCIHandle error, POCIHandle dateTime,
                                   ub1* hour, ub1* minute, ub1* second, ub4* fraction) = 0;
  virtual sword OCIDateTimeGetTimeZoneOffset(POCIHandle handle, POCIHandle error,
                                             POCIHandle dateTime, sb1* hour, sb1* minute) = 0;
  virtual sword OCIDateTimeSysTimeStamp(POCIHandle handle, POCIHandle error,
                                        POCIHandle dateTime) = 0;
  virtual sword OCIDateTimeConstruct(POCIHandle handle, POCIHandle error, POCIHandle dateTime,
                                     sb2 year, ub1 month, ub1 day, ub1 hour, ub1 minute, ub1 second,
                                     ub4 fraction, const char* timeZone, size_t timeZoneLength) = 0;
  virtual sword OCIDateTimeToText(POCIHandle handle, POCIHandle error, POCIHandle dateTime,
                                  const char* format, ub1 formatLength, ub1 fractionPrecision,
                                  const char* language, size_t languageLength, ub4* bufferSize,
                                  char* buffer) = 0;
  virtual sword OCIDateTimeGetTimeZoneName(POCIHandle handle, POCIHandle error, POCIHandle dateTime,
                                           ub1* buffer, ub4* bufferLength) = 0;
  virtual sword OCILobAppend(POCIHandle service, POCIHandle error, POCIHandle destination,
                             POCIHandle source) = 0;
  // Source comes before destination here, the reverse of OCILobAppend and OCILobCopy, and the
  // first handle is the environment instead of the service context.
  virtual sword OCILobAssign(POCIHandle env, POCIHandle error, POCIHandle source,
                             POCIHandle* destination) = 0;
  virtual sword OCILobClose(POCIHandle service, POCIHandle error, POCIHandle locator) = 0;
  // Offsets start at 1, and the destination offset precedes the source offset. Amount and offsets
  // count characters for a CLOB and bytes for a BLOB.
  virtual sword OCILobCopy(POCIHandle service, POCIHandle error, POCIHandle destination,
                           POCIHandle source, ub4 amount, ub4 destinationOffset,
                           ub4 sourceOffset) = 0;
  virtual sword OCILobEnableBuffering(POCIHandle service, POCIHandle error, POCIHandle locator) = 0;
  // Does not write out pending changes. OCILobFlushBuffer has to come first, or buffered writes
  // are lost.
  virtual sword OCILobDisableBuffering(POCIHandle service, POCIHandle error,
                                       POCIHandle locator) = 0;
  virtual sword OCILobErase(POCIHandle service, POCIHandle error, POCIHandle locator, ub4* amount,
                            ub4 offset) = 0;
  virtual sword OCILobFileExists(POCIHandle service, POCIHandle error, POCIHandle file,
                                 int* exists) = 0;
  virtual sword OCILobFileGetName(POCIHandle env, POCIHandle error, POCIHandle file,
                                  char* directory, ub2* directoryLength, char* fileName,
                                  ub2* fileNameLength) = 0;
  virtual sword OCILobFileSetName(POCIHandle env, POCIHandle error, POCIHandle* file,
                                  const char* directory, ub2 directoryLength, const char* fileName,
                                  ub2 fileNameLength) = 0;
  virtual sword OCILobFlushBuffer(POCIHandle service, POCIHandle error, POCIHandle locator,
                                  ub4 flag) = 0;
  virtual sword OCILobGetLength(POCIHandle service, POCIHandle error, POCIHandle locator,
                                ub4* length) = 0;
  virtual sword OCILobIsOpen(POCIHandle service, POCIHandle error, POCIHandle locator,
                             int* isOpen) = 0;
  virtual sword OCILobLoadFromFile(POCIHandle service, POCIHandle error, POCIHandle destination,
                                   POCIHandle sourceFile, ub4 amount, ub4 destinationOffset,
                                   ub4 sourceOffset) = 0;
  virtual sword OCILobLocatorIsInit(POCIHandle env, POCIHandle error, POCIHandle locator,
                                    int* isInitialized) = 0;
  // An explicit open has to be matched by OCILobClose before the transaction is committed.
  virtual sword OCILobOpen(POCIHandle service, POCIHandle error, POCIHandle locator, ub1 mode) = 0;
  // The amount goes in as the quantity wanted and comes out as the quantity read, so it must be
  // set again before each call. For a CLOB it counts characters, while bufferLength is in bytes:
  // 1000 characters of up to 4 bytes each need a buffer of 4000.
  virtual sword OCILobRead(POCIHandle service, POCIHandle error, POCIHandle locator, ub4* amount,
                           ub4 offset, void* buffer, ub4 bufferLength, void* context,
                           void* callback, ub2 charsetId, ub1 charsetForm) = 0;
  virtual sword OCILobTrim(POCIHandle service, POCIHandle error, POCIHandle locator,
                           ub4 newLength) = 0;
  virtual sword OCILobWrite(POCIHandle service, POCIHandle error, POCIHandle locator, ub4* amount,
                            ub4 offset, void* buffer, ub4 bufferLength, ub1 piece, void* context,
                            void* callback, ub2 charsetId, ub1 charsetForm) = 0;
  virtual sword OCILobCreateTemporary(POCIHandle service, POCIHandle error, POCIHandle locator,
                                      ub2 charsetId, ub1 charsetForm, ub1 lobType, int cache,
                                      ub2 duration) = 0;
  virtual sword OCILobIsTemporary(POCIHandle env, POCIHandle error, POCIHandle locator,
                                  int* isTemporary) = 0;
  virtual sword OCILobFreeTemporary(POCIHandle service, POCIHandle error, POCIHandle locator) = 0;
  virtual sword OCIStmtGetPieceInfo(POCIHandle statement, POCIHandle error, POCIHandle* handle,
                                    ub4* type, ub1* inOut, ub4* iteration, ub4* index,
                                    ub1* piece) = 0;
  virtual sword OCIStmtSetPieceInfo(POCIHandle handle, ub4 type, POCIHandle error,
                                    const void* buffer, ub4* length, ub1 piece,
                                    const void* indicator, ub2* returnCode) = 0;
  virtual sword OCIPasswordChange(POCIHandle service, POCIHandle error, const char* user,
                                  ub4 userLength, const char* oldPassword, ub4 oldLength,
                                  const char* newPassword, ub4 newLength, ub4 mode) = 0;
  virtual sword OCIServerVersion(POCIHandle handle, POCIHandle error, char* buffer, ub4 bufferSize,
                                 ub1 handleType) = 0;
  virtual sword OCIResultSetToStmt(POCIHandle resultSet, POCIHandle error) = 0;
};
MX_REGISTER_INTERFACE(IDbOraclePlainDriver);

// Implements the interface by forwarding and declares no fields of its own. Every pure operation
// above has its override here; an operation added to the interface without one leaves this class
// abstract, and a signature that drifts apart is rejected through override. A new entry point
// therefore needs a matching change in the interface, in this class and in the loader.
class TDbOracle9iPlainDriver : public TDbAbstractObject, public IDbOraclePlainDriver {
 public:
  // "oracle-9i"
  std::string GetProtocol() override;
  // "Native Plain Driver for Oracle 9i"
  std::string GetDescription() override;
  // Maps the library, binds its entry points and initialises the client
  // (threaded mode), once per run; a failed mapping is tried again at the
  // next call.
  void Initialize() override;

  // Not to be confused with Initialize: this passes the caller's mode and memory callbacks to the
  // client and does not map the library.
  sword OCIInitialize(ub4 mode, void* context, void* allocate, void* reallocate,
                      void* release) override;
  sword OCIEnvInit(POCIHandle* env, ub4 mode, size_t extra, void** userMemory) override;
  sword OCIEnvCreate(POCIHandle* env, ub4 mode, void* context, void* allocate, void* reallocate,
                     void* release, size_t extra, void** userMemory) override;
  sword OCIHandleAlloc(POCIHandle parent, POCIHandle* handle, ub4 type, size_t extra,
                       void** userMemory) override;
  sword OCIServerAttach(POCIHandle server, POCIHandle error, const char* link, sb4 length,
                        ub4 mode) override;
  sword OCIAttrSet(POCIHandle target, ub4 targetType, void* value, ub4 size, ub4 attribute,
                   POCIHandle error) override;
  sword OCISessionBegin(POCIHandle service, POCIHandle error, POCIHandle session, ub4 credentials,
                        ub4 mode) override;
  sword OCISessionEnd(POCIHandle service, POCIHandle error, POCIHandle session, ub4 mode) override;
  sword OCIServerDetach(POCIHandle server, POCIHandle error, ub4 mode) override;
  sword OCIHandleFree(POCIHandle handle, ub4 type) override;
  sword OCIErrorGet(POCIHandle handle, ub4 record, char* sqlState, sb4* code, char* buffer,
                    ub4 size, ub4 type) override;
  sword OCIStmtPrepare(POCIHandle statement, POCIHandle error, const char* text, ub4 length,
                       ub4 language, ub4 mode) override;
  sword OCIStmtExecute(POCIHandle service, POCIHandle statement, POCIHandle error, ub4 iterations,
                       ub4 rowOffset, const void* snapshotIn, void* snapshotOut, ub4 mode) override;
  sword OCIParamGet(POCIHandle handle, ub4 type, POCIHandle error, POCIHandle* parameter,
                    ub4 position) override;
  // On return, size matters only for attributes of variable length, such as names. For fixed-width
  // ones the caller has to know the type already.
  sword OCIAttrGet(POCIHandle target, ub4 targetType, void* value, ub4* size, ub4 attribute,
                   POCIHandle error) override;
  sword OCIStmtFetch(POCIHandle statement, POCIHandle error, ub4 rows, ub2 orientation,
                     ub4 mode) override;
  sword OCIDefineByPos(POCIHandle statement, POCIHandle* define, POCIHandle error, ub4 position,
                       void* value, sb4 size, ub2 type, void* indicator, ub2* length,
                       ub2* returnCode, ub4 mode) override;
  sword OCIDefineArrayOfStruct(POCIHandle define, POCIHandle error, ub4 valueSkip,
                               ub4 indicatorSkip, ub4 lengthSkip, ub4 returnCodeSkip) override;
  // The value, indicator and length arrays are read at execute time, not here, so they may be
  // refilled between executes without binding again, as long as they keep their addresses.
  sword OCIBindByPos(POCIHandle statement, POCIHandle* bind, POCIHandle error, ub4 position,
                     void* value, sb4 size, ub2 type, void* indicator, ub2* length, ub2* returnCode,
                     ub4 maxElements, ub4* currentElements, ub4 mode) override;
  sword OCIBindByName(POCIHandle statement, POCIHandle* bind, POCIHandle error,
                      const char* placeholder, sb4 placeholderLength, void* value, sb4 size,
                      ub2 type, void* indicator, ub2* length, ub2* returnCode, ub4 maxElements,
                      ub4* currentElements, ub4 mode) override;
  sword OCIBindDynamic(POCIHandle bind, POCIHandle error, void* inContext, void* inCallback,
                       void* outContext, void* outCallback) override;
  sword OCITransStart(POCIHandle service, POCIHandle error, unsigned timeout, ub4 flags) override;
  sword OCITransRollback(POCIHandle service, POCIHandle error, ub4 flags) override;
  sword OCITransCommit(POCIHandle service, POCIHandle error, ub4 flags) override;
  sword OCITransDetach(POCIHandle service, POCIHandle error, ub4 flags) override;
  sword OCITransPrepare(POCIHandle service, POCIHandle error, ub4 flags) override;
  sword OCITransForget(POCIHandle service, POCIHandle error, ub4 flags) override;
  sword OCIDescribeAny(POCIHandle service, POCIHandle error, void* object, ub4 objectLength,
                       ub1 objectPointerType, ub1 infoLevel, ub1 objectType,
                       POCIHandle describe) override;
  sword OCIBreak(POCIHandle handle, POCIHandle error) override;
  sword OCIReset(POCIHandle handle, POCIHandle error) override;
  sword OCIDescriptorAlloc(POCIHandle parent, POCIHandle* descriptor, ub4 type, size_t extra,
                           void** userMemory) override;
  sword OCIDescriptorFree(POCIHandle descriptor, ub4 type) override;
  sword OCIDateTimeAssign(POCIHandle handle, POCIHandle error, POCIHandle from,
                          POCIHandle to) override;
  sword OCIDateTimeCheck(POCIHandle handle, POCIHandle error, POCIHandle dateTime,
                         ub4* valid) override;
  sword OCIDateTimeCompare(POCIHandle handle, POCIHandle error, POCIHandle first, POCIHandle second,
                           sword* result) override;
  sword OCIDateTimeConvert(POCIHandle handle, POCIHandle error, POCIHandle in,
                           POCIHandle out) override;
  // The format length is a ub1, so a format can have at most 255 bytes; a length of 300 would be
  // narrowed to 300 - 256 = 44. The text and language lengths are size_t and have no such limit.
  sword OCIDateTimeFromText(POCIHandle handle, POCIHandle error, const char* text,
                            size_t textLength, const char* format, ub1 formatLength,
                            const char* language, size_t languageLength,
                            POCIHandle dateTime) override;
  sword OCIDateTimeGetDate(POCIHandle handle, POCIHandle error, POCIHandle dateTime, sb2* year,
                           ub1* month, ub1* day) override;
  sword OCIDateTimeGetTime(POCIHandle handle, POCIHandle error, POCIHandle dateTime, ub1* hour,
                           ub1* minute, ub1* second, ub4* fraction) override;
  // Hour and minute are both signed, because zones west of UTC have negative offsets.
  sword OCIDateTimeGetTimeZoneOffset(POCIHandle handle, POCIHandle error, POCIHandle dateTime,
                                     sb1* hour, sb1* minute) override;
  sword OCIDateTimeSysTimeStamp(POCIHandle handle, POCIHandle error, POCIHandle dateTime) override;
  sword OCIDateTimeConstruct(POCIHandle handle, POCIHandle error, POCIHandle dateTime, sb2 year,
                             ub1 month, ub1 day, ub1 hour, ub1 minute, ub1 second, ub4 fraction,
                             const char* timeZone, size_t timeZoneLength) override;
  // The buffer size is passed in as the capacity and returned as the length of the text, so it has
  // to be reset before the variable is used for another call.
  sword OCIDateTimeToText(POCIHandle handle, POCIHandle error, POCIHandle dateTime,
                          const char* format, ub1 formatLength, ub1 fractionPrecision,
                          const char* language, size_t languageLength, ub4* bufferSize,
                          char* buffer) override;
  sword OCIDateTimeGetTimeZoneName(POCIHandle handle, POCIHandle error, POCIHandle dateTime,
                                   ub1* buffer, ub4* bufferLength) override;
  sword OCILobAppend(POCIHandle service, POCIHandle error, POCIHandle destination,
                     POCIHandle source) override;
  sword OCILobAssign(POCIHandle env, POCIHandle error, POCIHandle source,
                     POCIHandle* destination) override;
  sword OCILobClose(POCIHandle service, POCIHandle error, POCIHandle locator) override;
  sword OCILobCopy(POCIHandle service, POCIHandle error, POCIHandle destination, POCIHandle source,
                   ub4 amount, ub4 destinationOffset, ub4 sourceOffset) override;
  sword OCILobEnableBuffering(POCIHandle service, POCIHandle error, POCIHandle locator) override;
  sword OCILobDisableBuffering(POCIHandle service, POCIHandle error, POCIHandle locator) override;
  // The amount is updated to what was really erased, which is less than requested when the LOB
  // ends earlier. Erasing blanks the range and does not shorten the LOB; OCILobTrim does that.
  sword OCILobErase(POCIHandle service, POCIHandle error, POCIHandle locator, ub4* amount,
                    ub4 offset) override;
  sword OCILobFileExists(POCIHandle service, POCIHandle error, POCIHandle file,
                         int* exists) override;
  sword OCILobFileGetName(POCIHandle env, POCIHandle error, POCIHandle file, char* directory,
                          ub2* directoryLength, char* fileName, ub2* fileNameLength) override;
  // Takes the address of the locator, whereas OCILobFileGetName takes the locator itself. Passing
  // the wrong level compiles, since a pointer to a handle converts to void pointer.
  sword OCILobFileSetName(POCIHandle env, POCIHandle error, POCIHandle* file, const char* directory,
                          ub2 directoryLength, const char* fileName, ub2 fileNameLength) override;
  sword OCILobFlushBuffer(POCIHandle service, POCIHandle error, POCIHandle locator,
                          ub4 flag) override;
  sword OCILobGetLength(POCIHandle service, POCIHandle error, POCIHandle locator,
                        ub4* length) override;
  sword OCILobIsOpen(POCIHandle service, POCIHandle error, POCIHandle locator,
                     int* isOpen) override;
  sword OCILobLoadFromFile(POCIHandle service, POCIHandle error, POCIHandle destination,
                           POCIHandle sourceFile, ub4 amount, ub4 destinationOffset,
                           ub4 sourceOffset) override;
  sword OCILobLocatorIsInit(POCIHandle env, POCIHandle error, POCIHandle locator,
                            int* isInitialized) override;
  sword OCILobOpen(POCIHandle service, POCIHandle error, POCIHandle locator, ub1 mode) override;
  sword OCILobRead(POCIHandle service, POCIHandle error, POCIHandle locator, ub4* amount,
                   ub4 offset, void* buffer, ub4 bufferLength, void* context, void* callback,
                   ub2 charsetId, ub1 charsetForm) override;
  sword OCILobTrim(POCIHandle service, POCIHandle error, POCIHandle locator,
                   ub4 newLength) override;
  sword OCILobWrite(POCIHandle service, POCIHandle error, POCIHandle locator, ub4* amount,
                    ub4 offset, void* buffer, ub4 bufferLength, ub1 piece, void* context,
                    void* callback, ub2 charsetId, ub1 charsetForm) override;
  // The locator must already be allocated as a LOB descriptor. The LOB type is OCI_TEMP_BLOB or
  // OCI_TEMP_CLOB, not the SQLT number of the column type.
  sword OCILobCreateTemporary(POCIHandle service, POCIHandle error, POCIHandle locator,
                              ub2 charsetId, ub1 charsetForm, ub1 lobType, int cache,
                              ub2 duration) override;
  sword OCILobIsTemporary(POCIHandle env, POCIHandle error, POCIHandle locator,
                          int* isTemporary) override;
  // Releases the temporary LOB's storage only. The locator remains a descriptor that still has to
  // go through OCIDescriptorFree.
  sword OCILobFreeTemporary(POCIHandle service, POCIHandle error, POCIHandle locator) override;
  // The handle returned is the bind or define that wants data, and its type, together with the
  // iteration and index, tells the caller which value the next piece belongs to.
  sword OCIStmtGetPieceInfo(POCIHandle statement, POCIHandle error, POCIHandle* handle, ub4* type,
                            ub1* inOut, ub4* iteration, ub4* index, ub1* piece) override;
  sword OCIStmtSetPieceInfo(POCIHandle handle, ub4 type, POCIHandle error, const void* buffer,
                            ub4* length, ub1 piece, const void* indicator,
                            ub2* returnCode) override;
  // Every text comes with its own byte length, so the strings need no terminator, but each length
  // must belong to the pointer before it.
  sword OCIPasswordChange(POCIHandle service, POCIHandle error, const char* user, ub4 userLength,
                          const char* oldPassword, ub4 oldLength, const char* newPassword,
                          ub4 newLength, ub4 mode) override;
  // The handle type is a ub1 here, while the OCI_HTYPE constants are ub4. The values in use, 3 for
  // a service context and 8 for a server, fit.
  sword OCIServerVersion(POCIHandle handle, POCIHandle error, char* buffer, ub4 bufferSize,
                         ub1 handleType) override;
  // There is no output argument: the conversion works in place, and the handle passed in is the
  // one to define and fetch from afterwards.
  sword OCIResultSetToStmt(POCIHandle resultSet, POCIHandle error) override;
};
