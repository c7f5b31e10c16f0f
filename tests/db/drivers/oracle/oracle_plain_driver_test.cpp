// The plain driver of the "oracle" driver: one operation for each entry
// point the loader binds, in the loader's order, each forwarding to the
// entry point of its own name; some of those the driver does not call,
// tried against the stand-in client.

#include "db/drivers/oracle/oracle_plain_driver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "db/drivers/oracle/oracle_connection.h"
#include "db/drivers/oracle/oracle_library_loader.h"
#include "platform/rtl/exceptions.h"
#include "tests/db/drivers/oracle/oracle_fixture.h"

namespace {

struct Operation {
  const char* Name;
  // One signature for operations whose parameter lists differ, so they fit in a single vector. The
  // refusal test ignores the returned status, since it expects an exception instead.
  std::function<sword(IDbOraclePlainDriver&)> Call;
};

// Every operation of the interface under its own name, called with empty
// arguments.
#define MX_OP(name, ...) \
  Operation { #name, [](IDbOraclePlainDriver& d) { return d.name(__VA_ARGS__); } }
// The table is built on the first call and lives until the program ends, so the reference stays
// valid. Its rows must follow the order of TDbOracleEntry, because the test below uses the row
// number as the entry value: an entry point added to the enumeration needs its row at the same
// position. The macro takes the text and the call from one token, so a row's name cannot drift
// from the operation it calls.
const std::vector<Operation>& Operations() {
  // clang-format off
  static const std::vector<Operation> operations = {
      MX_OP(OCIInitialize, 0, nullptr, nullptr, nullptr, nullptr),
      MX_OP(OCIEnvInit, nullptr, 0, 0, nullptr),
      MX_OP(OCIEnvCreate, nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0, nullptr),
      MX_OP(OCIHandleAlloc, nullptr, nullptr, 0, 0, nullptr),
      MX_OP(OCIServerAttach, nullptr, nullptr, nullptr, 0, 0),
      MX_OP(OCIAttrSet, nullptr, 0, nullptr, 0, 0, nullptr),
      MX_OP(OCISessionBegin, nullptr, nullptr, nullptr, 0, 0),
      MX_OP(OCISessionEnd, nullptr, nullptr, nullptr, 0),
      MX_OP(OCIServerDetach, nullptr, nullptr, 0),
      MX_OP(OCIHandleFree, nullptr, 0),
      MX_OP(OCIErrorGet, nullptr, 0, nullptr, nullptr, nullptr, 0, 0),
      MX_OP(OCIStmtPrepare, nullptr, nullptr, nullptr, 0, 0, 0),
      MX_OP(OCIStmtExecute, nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, 0),
      MX_OP(OCIParamGet, nullptr, 0, nullptr, nullptr, 0),
      MX_OP(OCIAttrGet, nullptr, 0, nullptr, nullptr, 0, nullptr),
      MX_OP(OCIStmtFetch, nullptr, nullptr, 0, 0, 0),
      MX_OP(OCIDefineByPos, nullptr, nullptr, nullptr, 0, nullptr, 0, 0, nullptr, nullptr, nullptr, 0),
      MX_OP(OCIDefineArrayOfStruct, nullptr, nullptr, 0, 0, 0, 0),
      MX_OP(OCIBindByPos, nullptr, nullptr, nullptr, 0, nullptr, 0, 0, nullptr, nullptr, nullptr, 0, nullptr, 0),
      MX_OP(OCIBindByName, nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0, 0, nullptr, nullptr, nullptr, 0, nullptr, 0),
      MX_OP(OCIBindDynamic, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
      MX_OP(OCITransStart, nullptr, nullptr, 0, 0),
      MX_OP(OCITransRollback, nullptr, nullptr, 0),
      MX_OP(OCITransCommit, nullptr, nullptr, 0),
      MX_OP(OCITransDetach, nullptr, nullptr, 0),
      MX_OP(OCITransPrepare, nullptr, nullptr, 0),
      MX_OP(OCITransForget, nullptr, nullptr, 0),
      MX_OP(OCIDescribeAny, nullptr, nullptr, nullptr, 0, 0, 0, 0, nullptr),
      MX_OP(OCIBreak, nullptr, nullptr),
      MX_OP(OCIReset, nullptr, nullptr),
      MX_OP(OCIDescriptorAlloc, nullptr, nullptr, 0, 0, nullptr),
      MX_OP(OCIDescriptorFree, nullptr, 0),
      MX_OP(OCIDateTimeAssign, nullptr, nullptr, nullptr, nullptr),
      MX_OP(OCIDateTimeCheck, nullptr, nullptr, nullptr, nullptr),
      MX_OP(OCIDateTimeCompare, nullptr, nullptr, nullptr, nullptr, nullptr),
      MX_OP(OCIDateTimeConvert, nullptr, nullptr, nullptr, nullptr),
      MX_OP(OCIDateTimeFromText, nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr),
      MX_OP(OCIDateTimeGetDate, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
      MX_OP(OCIDateTimeGetTime, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
      MX_OP(OCIDateTimeGetTimeZoneOffset, nullptr, nullptr, nullptr, nullptr, nullptr),
      MX_OP(OCIDateTimeSysTimeStamp, nullptr, nullptr, nullptr),
      MX_OP(OCIDateTimeConstruct, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, 0, 0, nullptr, 0),
      MX_OP(OCIDateTimeToText, nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr, 0, nullptr, nullptr),
      MX_OP(OCIDateTimeGetTimeZoneName, nullptr, nullptr, nullptr, nullptr, nullptr),
      MX_OP(OCILobAppend, nullptr, nullptr, nullptr, nullptr),
      MX_OP(OCILobAssign, nullptr, nullptr, nullptr, nullptr),
      MX_OP(OCILobClose, nullptr, nullptr, nullptr),
      MX_OP(OCILobCopy, nullptr, nullptr, nullptr, nullptr, 0, 0, 0),
      MX_OP(OCILobEnableBuffering, nullptr, nullptr, nullptr),
      MX_OP(OCILobDisableBuffering, nullptr, nullptr, nullptr),
      MX_OP(OCILobErase, nullptr, nullptr, nullptr, nullptr, 0),
      MX_OP(OCILobFileExists, nullptr, nullptr, nullptr, nullptr),
      MX_OP(OCILobFileGetName, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
      MX_OP(OCILobFileSetName, nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0),
      MX_OP(OCILobFlushBuffer, nullptr, nullptr, nullptr, 0),
      MX_OP(OCILobGetLength, nullptr, nullptr, nullptr, nullptr),
      MX_OP(OCILobIsOpen, nullptr, nullptr, nullptr, nullptr),
      MX_OP(OCILobLoadFromFile, nullptr, nullptr, nullptr, nullptr, 0, 0, 0),
      MX_OP(OCILobLocatorIsInit, nullptr, nullptr, nullptr, nullptr),
      MX_OP(OCILobOpen, nullptr, nullptr, nullptr, 0),
      MX_OP(OCILobRead, nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr, nullptr, 0, 0),
      MX_OP(OCILobTrim, nullptr, nullptr, nullptr, 0),
      MX_OP(OCILobWrite, nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0, 0, nullptr, nullptr, 0, 0),
      MX_OP(OCILobCreateTemporary, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0),
      MX_OP(OCILobIsTemporary, nullptr, nullptr, nullptr, nullptr),
      MX_OP(OCILobFreeTemporary, nullptr, nullptr, nullptr),
      MX_OP(OCIStmtGetPieceInfo, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
      MX_OP(OCIStmtSetPieceInfo, nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr),
      MX_OP(OCIPasswordChange, nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr, 0, 0),
      MX_OP(OCIServerVersion, nullptr, nullptr, nullptr, 0, 0),
      MX_OP(OCIResultSetToStmt, nullptr, nullptr),
  };
  // clang-format on
  return operations;
}
#undef MX_OP

using OraclePlainDriverTest = OracleFixture;

// The interface offers one operation per bound entry point, in the loader's
// order; each that the stand-in lacks is refused naming its own entry
// point, so it reaches for no other. (Those the stand-in serves are tried
// with real handles below and by the driver's other cases.)
TEST_F(OraclePlainDriverTest, OffersEveryBoundEntryPointUnderItsName) {
  // Kept until the test ends, though nothing is asked of it; the calls go to the separate driver
  // created next.
  Ref<IDbConnection> connection = Connect();
  Ref<IDbOraclePlainDriver> driver(new TDbOracle9iPlainDriver);
  driver->Initialize();
  // An assertion rather than an expectation: the loop indexes the table up to OracleEntryCount,
  // and a shorter table would be read past its end.
  ASSERT_EQ(Operations().size(), static_cast<size_t>(OracleEntryCount));
  int missing = 0;
  for (int i = 0; i < OracleEntryCount; ++i) {
    const Operation& operation = Operations()[static_cast<size_t>(i)];
    const auto entry = static_cast<TDbOracleEntry>(i);
    // Checked for served entry points too, before the skip below, so a row out of place is caught
    // wherever it stands.
    EXPECT_STREQ(operation.Name, OracleEntryName(entry));
    if (OracleLibraryLoader().Address(entry)) continue;
    ++missing;
    try {
      // With no address behind it the operation has to throw. Merely returning, whatever the
      // status, is the failure recorded on the next line.
      operation.Call(*driver);
      ADD_FAILURE() << operation.Name << " was called through nothing";
    } catch (const Exception& e) {
      // The expected name comes from the loader, not from the row. An operation that forwarded to
      // some other absent entry point would still throw, but with the wrong name in its message,
      // and fail here.
      EXPECT_EQ(std::string(e.what()),
                std::string("Entry point ") + OracleEntryName(entry) +
                    " not found in libclntsh.so");
    }
  }
  EXPECT_GT(missing, 20) << "the stand-in serves few of the entry points the driver does not call";
}

// Works through one connection's handles in sequence, so a step that leaves the context unusable
// also shows in the steps after it.
TEST_F(OraclePlainDriverTest, OperationsTheDriverDoesNotCallWork) {
  Ref<IDbConnection> connection = Connect();
  // The cast yields null if Connect() hands back another kind of connection, and the assertion
  // then stops the test before the pointer is used. The pointer owns nothing; the Ref above keeps
  // the object alive.
  auto* oracle = dynamic_cast<TDbOracleConnection*>(connection.Get());
  ASSERT_NE(oracle, nullptr);
  Ref<IDbOraclePlainDriver> driver = oracle->GetPlainDriver();
  // These handles belong to the connection, so the test never frees them. It frees just the
  // environment and the descriptors it allocates itself.
  POCIHandle env = oracle->GetEnvironmentHandle(), error = oracle->GetErrorHandle(),
             context = oracle->GetContextHandle();
  // The journal is compared as a whole further down, so whatever connecting left in it has to go
  // first.
  Standin().ClearJournal();

  // A second environment, apart from the connection's own, so that freeing it leaves the handles
  // above usable.
  POCIHandle created = nullptr;
  EXPECT_EQ(driver->OCIEnvCreate(&created, OCI_THREADED, nullptr, nullptr, nullptr, nullptr, 0,
                                 nullptr),
            OCI_SUCCESS);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(driver->OCIHandleFree(created, OCI_HTYPE_ENV), OCI_SUCCESS);

  // Zero-filled, so the text read from it ends properly even if the call writes few bytes.
  char version[128] = {};
  EXPECT_EQ(driver->OCIServerVersion(context, error, version, sizeof version, OCI_HTYPE_SVCCTX),
            OCI_SUCCESS);
  // Searching backwards from position 0 can match at the start alone, which makes this a prefix
  // test. The rest of the text may vary.
  EXPECT_EQ(std::string(version).rfind("Stand-in client over SQLite ", 0), 0u) << version;
  // In OCI a break is followed by a reset before the connection is used again, and the calls below
  // go on with the same context.
  EXPECT_EQ(driver->OCIBreak(context, error), OCI_SUCCESS);
  EXPECT_EQ(driver->OCIReset(context, error), OCI_SUCCESS);
  // Comparing the complete list also catches an extra call, a missing one or a change of order.
  EXPECT_EQ(Standin().Journal(),
            (std::vector<std::string>{"OCIEnvCreate 1", "OCIHandleFree 1", "OCIServerVersion 3",
                                      "OCIBreak", "OCIReset"}));

  // Time stamps: assigned and compared.
  POCIHandle first = nullptr, second = nullptr;
  ASSERT_EQ(driver->OCIDescriptorAlloc(env, &first, OCI_DTYPE_TIMESTAMP, 0, nullptr), OCI_SUCCESS);
  ASSERT_EQ(driver->OCIDescriptorAlloc(env, &second, OCI_DTYPE_TIMESTAMP, 0, nullptr), OCI_SUCCESS);
  // A leap day with a time and a fraction of 500, so that several fields have to survive the copy.
  EXPECT_EQ(driver->OCIDateTimeConstruct(env, error, first, 2024, 2, 29, 13, 5, 9, 500, nullptr, 0),
            OCI_SUCCESS);
  // The source comes before the target: first is copied into second, which has no value until now.
  EXPECT_EQ(driver->OCIDateTimeAssign(env, error, first, second), OCI_SUCCESS);
  // Starts at 7, which neither check below expects, so the 0 must have been written by the call.
  sword order = 7;
  EXPECT_EQ(driver->OCIDateTimeCompare(env, error, first, second, &order), OCI_SUCCESS);
  EXPECT_EQ(order, 0);
  EXPECT_EQ(driver->OCIDateTimeConstruct(env, error, second, 2024, 3, 1, 0, 0, 0, 0, nullptr, 0),
            OCI_SUCCESS);
  EXPECT_EQ(driver->OCIDateTimeCompare(env, error, first, second, &order), OCI_SUCCESS);
  // The first stamp, 29 February 13:05:09, is earlier than 1 March 00:00:00, although its day and
  // hour are the larger numbers.
  EXPECT_EQ(order, -1);
  // The type given here has to match the one the descriptor was allocated with.
  EXPECT_EQ(driver->OCIDescriptorFree(first, OCI_DTYPE_TIMESTAMP), OCI_SUCCESS);
  EXPECT_EQ(driver->OCIDescriptorFree(second, OCI_DTYPE_TIMESTAMP), OCI_SUCCESS);

  // Large objects: one appended to another, its length and state asked.
  POCIHandle head = nullptr, tail = nullptr;
  ASSERT_EQ(driver->OCIDescriptorAlloc(env, &head, OCI_DTYPE_LOB, 0, nullptr), OCI_SUCCESS);
  ASSERT_EQ(driver->OCIDescriptorAlloc(env, &tail, OCI_DTYPE_LOB, 0, nullptr), OCI_SUCCESS);
  // An allocated descriptor is just a locator; it needs a temporary object behind it before it can
  // be written. As BLOBs, both count their lengths in bytes.
  for (POCIHandle lob : {head, tail})
    EXPECT_EQ(driver->OCILobCreateTemporary(context, error, lob, 0, SQLCS_IMPLICIT, OCI_TEMP_BLOB,
                                            0, OCI_DURATION_DEFAULT),
              OCI_SUCCESS);
  // Opens the object, writes the text from the start and leaves the object open, so closing it is
  // up to the caller. The terminating zero is not counted in the amount and so is not written.
  auto write = [&](POCIHandle lob, const char* text) {
    ub4 amount = static_cast<ub4>(std::strlen(text));
    EXPECT_EQ(driver->OCILobOpen(context, error, lob, OCI_LOB_READWRITE), OCI_SUCCESS);
    // Offsets in large objects count from 1. The cast drops const just to suit the parameter's
    // type.
    EXPECT_EQ(driver->OCILobWrite(context, error, lob, &amount, 1, const_cast<char*>(text), amount,
                                  0, nullptr, nullptr, 0, SQLCS_IMPLICIT),
              OCI_SUCCESS);
  };
  write(tail, "de");
  EXPECT_EQ(driver->OCILobClose(context, error, tail), OCI_SUCCESS);
  // Unlike the tail, the head stays open after writing, because the append needs an open target,
  // as the failing one near the end shows.
  write(head, "abc");
  EXPECT_EQ(driver->OCILobAppend(context, error, head, tail), OCI_SUCCESS);
  ub4 length = 0;
  // Neither flag can pass by accident, as -1 is not an answer the calls are expected to give.
  int isOpen = -1, isTemporary = -1;
  EXPECT_EQ(driver->OCILobGetLength(context, error, head, &length), OCI_SUCCESS);
  // Three bytes of "abc" followed by two of "de".
  EXPECT_EQ(length, 5u);
  EXPECT_EQ(driver->OCILobIsOpen(context, error, head, &isOpen), OCI_SUCCESS);
  EXPECT_EQ(isOpen, 1);
  // Takes the environment handle where the neighbouring calls take the service context.
  EXPECT_EQ(driver->OCILobIsTemporary(env, error, head, &isTemporary), OCI_SUCCESS);
  EXPECT_EQ(isTemporary, 1);
  char data[8] = {};
  // Holds the bytes wanted going in and the bytes read coming out; the string below is built from
  // the second.
  ub4 amount = 5;
  EXPECT_EQ(driver->OCILobRead(context, error, head, &amount, 1, data, sizeof data, nullptr,
                               nullptr, 0, SQLCS_IMPLICIT),
            OCI_SUCCESS);
  EXPECT_EQ(std::string(data, amount), "abcde");
  EXPECT_EQ(driver->OCILobClose(context, error, head), OCI_SUCCESS);
  EXPECT_EQ(driver->OCILobIsOpen(context, error, head, &isOpen), OCI_SUCCESS);
  EXPECT_EQ(isOpen, 0);
  // Appending to a closed object fails with the client's error.
  EXPECT_EQ(driver->OCILobAppend(context, error, head, tail), OCI_ERROR);
  for (POCIHandle lob : {head, tail}) {
    // The temporary object goes before its descriptor, since the descriptor is what names it to
    // the client.
    EXPECT_EQ(driver->OCILobFreeTemporary(context, error, lob), OCI_SUCCESS);
    EXPECT_EQ(driver->OCIDescriptorFree(lob, OCI_DTYPE_LOB), OCI_SUCCESS);
  }
}

}  // namespace
