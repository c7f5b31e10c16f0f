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
  std::function<sword(IDbOraclePlainDriver&)> Call;
};

// Every operation of the interface, called with empty arguments.
const std::vector<Operation>& Operations() {
  // clang-format off
  static const std::vector<Operation> operations = {
      {"OCIInitialize", [](IDbOraclePlainDriver& d) { return d.OCIInitialize(0, nullptr, nullptr, nullptr, nullptr); }},
      {"OCIEnvInit", [](IDbOraclePlainDriver& d) { return d.OCIEnvInit(nullptr, 0, 0, nullptr); }},
      {"OCIEnvCreate", [](IDbOraclePlainDriver& d) { return d.OCIEnvCreate(nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0, nullptr); }},
      {"OCIHandleAlloc", [](IDbOraclePlainDriver& d) { return d.OCIHandleAlloc(nullptr, nullptr, 0, 0, nullptr); }},
      {"OCIServerAttach", [](IDbOraclePlainDriver& d) { return d.OCIServerAttach(nullptr, nullptr, nullptr, 0, 0); }},
      {"OCIAttrSet", [](IDbOraclePlainDriver& d) { return d.OCIAttrSet(nullptr, 0, nullptr, 0, 0, nullptr); }},
      {"OCISessionBegin", [](IDbOraclePlainDriver& d) { return d.OCISessionBegin(nullptr, nullptr, nullptr, 0, 0); }},
      {"OCISessionEnd", [](IDbOraclePlainDriver& d) { return d.OCISessionEnd(nullptr, nullptr, nullptr, 0); }},
      {"OCIServerDetach", [](IDbOraclePlainDriver& d) { return d.OCIServerDetach(nullptr, nullptr, 0); }},
      {"OCIHandleFree", [](IDbOraclePlainDriver& d) { return d.OCIHandleFree(nullptr, 0); }},
      {"OCIErrorGet", [](IDbOraclePlainDriver& d) { return d.OCIErrorGet(nullptr, 0, nullptr, nullptr, nullptr, 0, 0); }},
      {"OCIStmtPrepare", [](IDbOraclePlainDriver& d) { return d.OCIStmtPrepare(nullptr, nullptr, nullptr, 0, 0, 0); }},
      {"OCIStmtExecute", [](IDbOraclePlainDriver& d) { return d.OCIStmtExecute(nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, 0); }},
      {"OCIParamGet", [](IDbOraclePlainDriver& d) { return d.OCIParamGet(nullptr, 0, nullptr, nullptr, 0); }},
      {"OCIAttrGet", [](IDbOraclePlainDriver& d) { return d.OCIAttrGet(nullptr, 0, nullptr, nullptr, 0, nullptr); }},
      {"OCIStmtFetch", [](IDbOraclePlainDriver& d) { return d.OCIStmtFetch(nullptr, nullptr, 0, 0, 0); }},
      {"OCIDefineByPos", [](IDbOraclePlainDriver& d) { return d.OCIDefineByPos(nullptr, nullptr, nullptr, 0, nullptr, 0, 0, nullptr, nullptr, nullptr, 0); }},
      {"OCIDefineArrayOfStruct", [](IDbOraclePlainDriver& d) { return d.OCIDefineArrayOfStruct(nullptr, nullptr, 0, 0, 0, 0); }},
      {"OCIBindByPos", [](IDbOraclePlainDriver& d) { return d.OCIBindByPos(nullptr, nullptr, nullptr, 0, nullptr, 0, 0, nullptr, nullptr, nullptr, 0, nullptr, 0); }},
      {"OCIBindByName", [](IDbOraclePlainDriver& d) { return d.OCIBindByName(nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0, 0, nullptr, nullptr, nullptr, 0, nullptr, 0); }},
      {"OCIBindDynamic", [](IDbOraclePlainDriver& d) { return d.OCIBindDynamic(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); }},
      {"OCITransStart", [](IDbOraclePlainDriver& d) { return d.OCITransStart(nullptr, nullptr, 0, 0); }},
      {"OCITransRollback", [](IDbOraclePlainDriver& d) { return d.OCITransRollback(nullptr, nullptr, 0); }},
      {"OCITransCommit", [](IDbOraclePlainDriver& d) { return d.OCITransCommit(nullptr, nullptr, 0); }},
      {"OCITransDetach", [](IDbOraclePlainDriver& d) { return d.OCITransDetach(nullptr, nullptr, 0); }},
      {"OCITransPrepare", [](IDbOraclePlainDriver& d) { return d.OCITransPrepare(nullptr, nullptr, 0); }},
      {"OCITransForget", [](IDbOraclePlainDriver& d) { return d.OCITransForget(nullptr, nullptr, 0); }},
      {"OCIDescribeAny", [](IDbOraclePlainDriver& d) { return d.OCIDescribeAny(nullptr, nullptr, nullptr, 0, 0, 0, 0, nullptr); }},
      {"OCIBreak", [](IDbOraclePlainDriver& d) { return d.OCIBreak(nullptr, nullptr); }},
      {"OCIReset", [](IDbOraclePlainDriver& d) { return d.OCIReset(nullptr, nullptr); }},
      {"OCIDescriptorAlloc", [](IDbOraclePlainDriver& d) { return d.OCIDescriptorAlloc(nullptr, nullptr, 0, 0, nullptr); }},
      {"OCIDescriptorFree", [](IDbOraclePlainDriver& d) { return d.OCIDescriptorFree(nullptr, 0); }},
      {"OCIDateTimeAssign", [](IDbOraclePlainDriver& d) { return d.OCIDateTimeAssign(nullptr, nullptr, nullptr, nullptr); }},
      {"OCIDateTimeCheck", [](IDbOraclePlainDriver& d) { return d.OCIDateTimeCheck(nullptr, nullptr, nullptr, nullptr); }},
      {"OCIDateTimeCompare", [](IDbOraclePlainDriver& d) { return d.OCIDateTimeCompare(nullptr, nullptr, nullptr, nullptr, nullptr); }},
      {"OCIDateTimeConvert", [](IDbOraclePlainDriver& d) { return d.OCIDateTimeConvert(nullptr, nullptr, nullptr, nullptr); }},
      {"OCIDateTimeFromText", [](IDbOraclePlainDriver& d) { return d.OCIDateTimeFromText(nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr); }},
      {"OCIDateTimeGetDate", [](IDbOraclePlainDriver& d) { return d.OCIDateTimeGetDate(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); }},
      {"OCIDateTimeGetTime", [](IDbOraclePlainDriver& d) { return d.OCIDateTimeGetTime(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); }},
      {"OCIDateTimeGetTimeZoneOffset", [](IDbOraclePlainDriver& d) { return d.OCIDateTimeGetTimeZoneOffset(nullptr, nullptr, nullptr, nullptr, nullptr); }},
      {"OCIDateTimeSysTimeStamp", [](IDbOraclePlainDriver& d) { return d.OCIDateTimeSysTimeStamp(nullptr, nullptr, nullptr); }},
      {"OCIDateTimeConstruct", [](IDbOraclePlainDriver& d) { return d.OCIDateTimeConstruct(nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, 0, 0, nullptr, 0); }},
      {"OCIDateTimeToText", [](IDbOraclePlainDriver& d) { return d.OCIDateTimeToText(nullptr, nullptr, nullptr, nullptr, 0, 0, nullptr, 0, nullptr, nullptr); }},
      {"OCIDateTimeGetTimeZoneName", [](IDbOraclePlainDriver& d) { return d.OCIDateTimeGetTimeZoneName(nullptr, nullptr, nullptr, nullptr, nullptr); }},
      {"OCILobAppend", [](IDbOraclePlainDriver& d) { return d.OCILobAppend(nullptr, nullptr, nullptr, nullptr); }},
      {"OCILobAssign", [](IDbOraclePlainDriver& d) { return d.OCILobAssign(nullptr, nullptr, nullptr, nullptr); }},
      {"OCILobClose", [](IDbOraclePlainDriver& d) { return d.OCILobClose(nullptr, nullptr, nullptr); }},
      {"OCILobCopy", [](IDbOraclePlainDriver& d) { return d.OCILobCopy(nullptr, nullptr, nullptr, nullptr, 0, 0, 0); }},
      {"OCILobEnableBuffering", [](IDbOraclePlainDriver& d) { return d.OCILobEnableBuffering(nullptr, nullptr, nullptr); }},
      {"OCILobDisableBuffering", [](IDbOraclePlainDriver& d) { return d.OCILobDisableBuffering(nullptr, nullptr, nullptr); }},
      {"OCILobErase", [](IDbOraclePlainDriver& d) { return d.OCILobErase(nullptr, nullptr, nullptr, nullptr, 0); }},
      {"OCILobFileExists", [](IDbOraclePlainDriver& d) { return d.OCILobFileExists(nullptr, nullptr, nullptr, nullptr); }},
      {"OCILobFileGetName", [](IDbOraclePlainDriver& d) { return d.OCILobFileGetName(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); }},
      {"OCILobFileSetName", [](IDbOraclePlainDriver& d) { return d.OCILobFileSetName(nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0); }},
      {"OCILobFlushBuffer", [](IDbOraclePlainDriver& d) { return d.OCILobFlushBuffer(nullptr, nullptr, nullptr, 0); }},
      {"OCILobGetLength", [](IDbOraclePlainDriver& d) { return d.OCILobGetLength(nullptr, nullptr, nullptr, nullptr); }},
      {"OCILobIsOpen", [](IDbOraclePlainDriver& d) { return d.OCILobIsOpen(nullptr, nullptr, nullptr, nullptr); }},
      {"OCILobLoadFromFile", [](IDbOraclePlainDriver& d) { return d.OCILobLoadFromFile(nullptr, nullptr, nullptr, nullptr, 0, 0, 0); }},
      {"OCILobLocatorIsInit", [](IDbOraclePlainDriver& d) { return d.OCILobLocatorIsInit(nullptr, nullptr, nullptr, nullptr); }},
      {"OCILobOpen", [](IDbOraclePlainDriver& d) { return d.OCILobOpen(nullptr, nullptr, nullptr, 0); }},
      {"OCILobRead", [](IDbOraclePlainDriver& d) { return d.OCILobRead(nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr, nullptr, 0, 0); }},
      {"OCILobTrim", [](IDbOraclePlainDriver& d) { return d.OCILobTrim(nullptr, nullptr, nullptr, 0); }},
      {"OCILobWrite", [](IDbOraclePlainDriver& d) { return d.OCILobWrite(nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0, 0, nullptr, nullptr, 0, 0); }},
      {"OCILobCreateTemporary", [](IDbOraclePlainDriver& d) { return d.OCILobCreateTemporary(nullptr, nullptr, nullptr, 0, 0, 0, 0, 0); }},
      {"OCILobIsTemporary", [](IDbOraclePlainDriver& d) { return d.OCILobIsTemporary(nullptr, nullptr, nullptr, nullptr); }},
      {"OCILobFreeTemporary", [](IDbOraclePlainDriver& d) { return d.OCILobFreeTemporary(nullptr, nullptr, nullptr); }},
      {"OCIStmtGetPieceInfo", [](IDbOraclePlainDriver& d) { return d.OCIStmtGetPieceInfo(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); }},
      {"OCIStmtSetPieceInfo", [](IDbOraclePlainDriver& d) { return d.OCIStmtSetPieceInfo(nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr); }},
      {"OCIPasswordChange", [](IDbOraclePlainDriver& d) { return d.OCIPasswordChange(nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr, 0, 0); }},
      {"OCIServerVersion", [](IDbOraclePlainDriver& d) { return d.OCIServerVersion(nullptr, nullptr, nullptr, 0, 0); }},
      {"OCIResultSetToStmt", [](IDbOraclePlainDriver& d) { return d.OCIResultSetToStmt(nullptr, nullptr); }},
  };
  // clang-format on
  return operations;
}

using OraclePlainDriverTest = OracleFixture;

// The interface offers one operation per bound entry point, in the loader's
// order; each that the stand-in lacks is refused naming its own entry
// point, so it reaches for no other. (Those the stand-in serves are tried
// with real handles below and by the driver's other cases.)
TEST_F(OraclePlainDriverTest, OffersEveryBoundEntryPointUnderItsName) {
  Ref<IDbConnection> connection = Connect();
  Ref<IDbOraclePlainDriver> driver(new TDbOracle9iPlainDriver);
  driver->Initialize();
  ASSERT_EQ(Operations().size(), static_cast<size_t>(OracleEntryCount));
  int missing = 0;
  for (int i = 0; i < OracleEntryCount; ++i) {
    const Operation& operation = Operations()[static_cast<size_t>(i)];
    const auto entry = static_cast<TDbOracleEntry>(i);
    EXPECT_STREQ(operation.Name, OracleEntryName(entry));
    if (OracleLibraryLoader().Address(entry)) continue;
    ++missing;
    try {
      operation.Call(*driver);
      ADD_FAILURE() << operation.Name << " was called through nothing";
    } catch (const Exception& e) {
      EXPECT_EQ(std::string(e.what()),
                std::string("Entry point ") + OracleEntryName(entry) + " not found in libclntsh.so");
    }
  }
  EXPECT_GT(missing, 20) << "the stand-in serves few of the entry points the driver does not call";
}

TEST_F(OraclePlainDriverTest, OperationsTheDriverDoesNotCallWork) {
  Ref<IDbConnection> connection = Connect();
  auto* oracle = dynamic_cast<TDbOracleConnection*>(connection.Get());
  ASSERT_NE(oracle, nullptr);
  Ref<IDbOraclePlainDriver> driver = oracle->GetPlainDriver();
  POCIHandle env = oracle->GetEnvironmentHandle(), error = oracle->GetErrorHandle(),
             context = oracle->GetContextHandle();
  Standin().ClearJournal();

  POCIHandle created = nullptr;
  EXPECT_EQ(driver->OCIEnvCreate(&created, OCI_THREADED, nullptr, nullptr, nullptr, nullptr, 0,
                                 nullptr),
            OCI_SUCCESS);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(driver->OCIHandleFree(created, OCI_HTYPE_ENV), OCI_SUCCESS);

  char version[128] = {};
  EXPECT_EQ(driver->OCIServerVersion(context, error, version, sizeof version, OCI_HTYPE_SVCCTX),
            OCI_SUCCESS);
  EXPECT_EQ(std::string(version).rfind("Stand-in client over SQLite ", 0), 0u) << version;
  EXPECT_EQ(driver->OCIBreak(context, error), OCI_SUCCESS);
  EXPECT_EQ(driver->OCIReset(context, error), OCI_SUCCESS);
  EXPECT_EQ(Standin().Journal(),
            (std::vector<std::string>{"OCIEnvCreate 1", "OCIHandleFree 1", "OCIServerVersion 3",
                                      "OCIBreak", "OCIReset"}));

  // Time stamps: assigned and compared.
  POCIHandle first = nullptr, second = nullptr;
  ASSERT_EQ(driver->OCIDescriptorAlloc(env, &first, OCI_DTYPE_TIMESTAMP, 0, nullptr), OCI_SUCCESS);
  ASSERT_EQ(driver->OCIDescriptorAlloc(env, &second, OCI_DTYPE_TIMESTAMP, 0, nullptr), OCI_SUCCESS);
  EXPECT_EQ(driver->OCIDateTimeConstruct(env, error, first, 2024, 2, 29, 13, 5, 9, 500, nullptr, 0),
            OCI_SUCCESS);
  EXPECT_EQ(driver->OCIDateTimeAssign(env, error, first, second), OCI_SUCCESS);
  sword order = 7;
  EXPECT_EQ(driver->OCIDateTimeCompare(env, error, first, second, &order), OCI_SUCCESS);
  EXPECT_EQ(order, 0);
  EXPECT_EQ(driver->OCIDateTimeConstruct(env, error, second, 2024, 3, 1, 0, 0, 0, 0, nullptr, 0),
            OCI_SUCCESS);
  EXPECT_EQ(driver->OCIDateTimeCompare(env, error, first, second, &order), OCI_SUCCESS);
  EXPECT_EQ(order, -1);
  EXPECT_EQ(driver->OCIDescriptorFree(first, OCI_DTYPE_TIMESTAMP), OCI_SUCCESS);
  EXPECT_EQ(driver->OCIDescriptorFree(second, OCI_DTYPE_TIMESTAMP), OCI_SUCCESS);

  // Large objects: one appended to another, its length and state asked.
  POCIHandle head = nullptr, tail = nullptr;
  ASSERT_EQ(driver->OCIDescriptorAlloc(env, &head, OCI_DTYPE_LOB, 0, nullptr), OCI_SUCCESS);
  ASSERT_EQ(driver->OCIDescriptorAlloc(env, &tail, OCI_DTYPE_LOB, 0, nullptr), OCI_SUCCESS);
  for (POCIHandle lob : {head, tail})
    EXPECT_EQ(driver->OCILobCreateTemporary(context, error, lob, 0, SQLCS_IMPLICIT, OCI_TEMP_BLOB,
                                            0, OCI_DURATION_DEFAULT),
              OCI_SUCCESS);
  auto write = [&](POCIHandle lob, const char* text) {
    ub4 amount = static_cast<ub4>(std::strlen(text));
    EXPECT_EQ(driver->OCILobOpen(context, error, lob, OCI_LOB_READWRITE), OCI_SUCCESS);
    EXPECT_EQ(driver->OCILobWrite(context, error, lob, &amount, 1, const_cast<char*>(text), amount,
                                  0, nullptr, nullptr, 0, SQLCS_IMPLICIT),
              OCI_SUCCESS);
  };
  write(tail, "de");
  EXPECT_EQ(driver->OCILobClose(context, error, tail), OCI_SUCCESS);
  write(head, "abc");
  EXPECT_EQ(driver->OCILobAppend(context, error, head, tail), OCI_SUCCESS);
  ub4 length = 0;
  int isOpen = -1, isTemporary = -1;
  EXPECT_EQ(driver->OCILobGetLength(context, error, head, &length), OCI_SUCCESS);
  EXPECT_EQ(length, 5u);
  EXPECT_EQ(driver->OCILobIsOpen(context, error, head, &isOpen), OCI_SUCCESS);
  EXPECT_EQ(isOpen, 1);
  EXPECT_EQ(driver->OCILobIsTemporary(env, error, head, &isTemporary), OCI_SUCCESS);
  EXPECT_EQ(isTemporary, 1);
  char data[8] = {};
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
    EXPECT_EQ(driver->OCILobFreeTemporary(context, error, lob), OCI_SUCCESS);
    EXPECT_EQ(driver->OCIDescriptorFree(lob, OCI_DTYPE_LOB), OCI_SUCCESS);
  }
}

}  // namespace
