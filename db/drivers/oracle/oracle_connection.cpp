/*
 * Keeps one Oracle session going through the OCI client and turns connection calls into OCI handle
 * and transaction calls. Open builds the handles step by step and undoes the finished steps when a
 * later one fails; StartTransaction serves both Open and a change of isolation level. The status
 * of attach, logon, transaction and disconnect calls goes through CheckOracleStatus with the
 * shared error handle, and success is logged afterwards. Creating a statement opens a closed
 * connection on demand. The environment handle outlives the sessions, so a reopened connection
 * uses it again.
 */
#include "db/drivers/oracle/oracle_connection.h"

#include "db/core/messages.h"
#include "db/dbc/driver_manager.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/oracle/oracle_database_metadata.h"
#include "db/drivers/oracle/oracle_prepared_statement.h"
#include "db/drivers/oracle/oracle_statement.h"
#include "db/drivers/oracle/oracle_utils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/string_list.h"

namespace {
// Replaces a port given as 0: 0 becomes 1521, while 1600 stays 1600.
constexpr int32_t kDefaultPort = 1521;
}  // namespace

TDbOracleConnection::TDbOracleConnection(const Ref<IDbDriver>& driver, const std::string& url,
                                         const Ref<IDbOraclePlainDriver>& plainDriver,
                                         const std::string& hostName, int32_t port,
                                         const std::string& database, const std::string& user,
                                         const std::string& password, TStrings* info)
    : TDbAbstractConnection(driver, url, hostName, port == 0 ? kDefaultPort : port, database, user,
                            password, info, nullptr),
      plainDriver_(plainDriver) {
  SetMetadata(new TDbOracleDatabaseMetadata(static_cast<IDbConnection*>(this), url, &Info()));
  // The qualified calls set the base class's values only. No session exists yet, so the level is
  // just recorded here, and StartTransaction reads it once Open runs.
  TDbAbstractConnection::SetAutoCommit(true);
  TDbAbstractConnection::SetTransactionIsolation(tiNone);
}

TDbOracleConnection::~TDbOracleConnection() {
  // Normally closed by the last release; whatever is left is freed.
  FreeSessionHandles();
  // The session handles were allocated from the environment, so it has to go after them.
  if (env_) plainDriver_->OCIHandleFree(env_, OCI_HTYPE_ENV);
  env_ = nullptr;
}

void TDbOracleConnection::FreeSessionHandles() {
  // The handle is taken by reference so that the null reaches the member itself. A second call
  // then does nothing, as when the destructor runs after Close.
  auto free = [&](POCIHandle& handle, ub4 type) {
    if (handle) plainDriver_->OCIHandleFree(handle, type);
    handle = nullptr;
  };
  free(transaction_, OCI_HTYPE_TRANS);
  free(session_, OCI_HTYPE_SESSION);
  free(context_, OCI_HTYPE_SVCCTX);
  free(server_, OCI_HTYPE_SERVER);
  free(error_, OCI_HTYPE_ERROR);
}

void TDbOracleConnection::Open() {
  // Going on with an open session would overwrite its live handles.
  if (!IsClosed()) return;
  const std::string logText = Format("CONNECT TO \"%s\" AS USER \"%s\"", Database(), User());
  // FreeSessionHandles leaves the environment alone, so a retry or a reopening skips this step.
  if (!env_) plainDriver_->OCIEnvInit(&env_, OCI_DEFAULT, 0, nullptr);
  plainDriver_->OCIHandleAlloc(env_, &error_, OCI_HTYPE_ERROR, 0, nullptr);
  plainDriver_->OCIHandleAlloc(env_, &server_, OCI_HTYPE_SERVER, 0, nullptr);
  plainDriver_->OCIHandleAlloc(env_, &context_, OCI_HTYPE_SVCCTX, 0, nullptr);
  try {
    CheckOracleStatus(
        plainDriver_.Get(), error_,
        plainDriver_->OCIServerAttach(server_, error_, Database().c_str(),
                                      static_cast<sb4>(Database().size()), OCI_DEFAULT),
        lgConnect, logText);
    // The context needs its server before OCISessionBegin, which logs on through that context.
    plainDriver_->OCIAttrSet(context_, OCI_HTYPE_SVCCTX, server_, 0, OCI_ATTR_SERVER, error_);
    plainDriver_->OCIHandleAlloc(env_, &session_, OCI_HTYPE_SESSION, 0, nullptr);
    // The local copies keep the bytes in place while the client is given pointer and length.
    std::string user = User(), password = Password();
    plainDriver_->OCIAttrSet(session_, OCI_HTYPE_SESSION, user.data(),
                             static_cast<ub4>(user.size()), OCI_ATTR_USERNAME, error_);
    plainDriver_->OCIAttrSet(session_, OCI_HTYPE_SESSION, password.data(),
                             static_cast<ub4>(password.size()), OCI_ATTR_PASSWORD, error_);
    // The status is kept and checked in a try block of its own, because a failed logon must also
    // detach the server, while a failed attach has nothing to detach. The check comes before the
    // detach, which uses the same error handle.
    const sword begun =
        plainDriver_->OCISessionBegin(context_, error_, session_, OCI_CRED_RDBMS, OCI_DEFAULT);
    try {
      CheckOracleStatus(plainDriver_.Get(), error_, begun, lgConnect, logText);
    } catch (...) {
      // Attached but not logged on: the attachment goes with the handles.
      plainDriver_->OCIServerDetach(server_, error_, OCI_DEFAULT);
      throw;
    }
    // Joined only after the logon has succeeded. StartTransaction works through this context, so
    // the session must be in place before it is called.
    plainDriver_->OCIAttrSet(context_, OCI_HTYPE_SVCCTX, session_, 0, OCI_ATTR_SESSION, error_);
    DriverManager->LogMessage(lgConnect, plainDriver_->GetProtocol(), logText);
    try {
      StartTransaction();
    } catch (...) {
      // Logged on but no transaction at this level: the session ends here.
      plainDriver_->OCISessionEnd(context_, error_, session_, OCI_DEFAULT);
      plainDriver_->OCIServerDetach(server_, error_, OCI_DEFAULT);
      throw;
    }
  } catch (...) {
    // Runs after the inner handlers, which still need the context, server and error handles for
    // their own calls.
    FreeSessionHandles();
    throw;
  }
  // Comes last, so a failed attempt never reaches the base class's Open.
  TDbAbstractConnection::Open();
}

// Picks the OCI flags from the stored isolation level, then starts a transaction on a new handle.
// The context must already hold a logged-on session, and transaction_ must be null, since the
// allocation overwrites it.
void TDbOracleConnection::StartTransaction() {
  const char* logText = nullptr;
  ub4 flags = 0;
  switch (GetTransactionIsolation()) {
    case tiNone:
      logText = "SET TRANSACTION ISOLATION LEVEL DEFAULT";
      flags = OCI_DEFAULT;
      break;
    case tiReadCommitted:
      // The engine's normal transaction: it reads committed data and writes.
      logText = "SET TRANSACTION ISOLATION LEVEL READ COMMITTED";
      flags = OCI_TRANS_READWRITE;
      break;
    case tiRepeatableRead:
      logText = "SET TRANSACTION ISOLATION LEVEL READWRITE";
      flags = OCI_TRANS_READWRITE;
      break;
    case tiSerializable:
      logText = "SET TRANSACTION ISOLATION LEVEL SERIALIZABLE";
      flags = OCI_TRANS_SERIALIZABLE;
      break;
    default:
      // Thrown before the allocation below, so a refused level leaves no new handle behind.
      throw EDbSQLException(SIsolationIsNotSupported);
  }
  plainDriver_->OCIHandleAlloc(env_, &transaction_, OCI_HTYPE_TRANS, 0, nullptr);
  // OCITransStart works on the transaction found in the context, so the handle is set there first.
  plainDriver_->OCIAttrSet(context_, OCI_HTYPE_SVCCTX, transaction_, 0, OCI_ATTR_TRANS, error_);
  CheckOracleStatus(plainDriver_.Get(), error_,
                    plainDriver_->OCITransStart(context_, error_, 0, flags), lgTransaction,
                    logText);
  DriverManager->LogMessage(lgTransaction, plainDriver_->GetProtocol(), logText);
}

void TDbOracleConnection::Close() {
  if (IsClosed()) return;
  const std::string logText = Format("DISCONNECT FROM \"%s\"", Database());
  // Whatever fails, every handle of the session is freed and the
  // connection is closed: a half-closed session could never be used again.
  try {
    if (transaction_) {
      CheckOracleStatus(plainDriver_.Get(), error_,
                        plainDriver_->OCITransRollback(context_, error_, OCI_DEFAULT), lgDisconnect,
                        logText);
      // Freed and nulled at once, so that FreeSessionHandles does not free it a second time.
      plainDriver_->OCIHandleFree(transaction_, OCI_HTYPE_TRANS);
      transaction_ = nullptr;
    }
    CheckOracleStatus(plainDriver_.Get(), error_,
                      plainDriver_->OCISessionEnd(context_, error_, session_, OCI_DEFAULT),
                      lgDisconnect, logText);
    CheckOracleStatus(plainDriver_.Get(), error_,
                      plainDriver_->OCIServerDetach(server_, error_, OCI_DEFAULT), lgDisconnect,
                      logText);
  } catch (...) {
    // The exception still reaches the caller, but only after the handles and the base class's
    // state are dealt with.
    FreeSessionHandles();
    TDbAbstractConnection::Close();
    throw;
  }
  FreeSessionHandles();
  DriverManager->LogMessage(lgDisconnect, plainDriver_->GetProtocol(), logText);
  TDbAbstractConnection::Close();
}

void TDbOracleConnection::Commit() {
  // On a closed connection there is nothing to commit, so the call returns without an error. After
  // a commit the transaction handle stays in the context.
  if (IsClosed()) return;
  CheckOracleStatus(plainDriver_.Get(), error_,
                    plainDriver_->OCITransCommit(context_, error_, OCI_DEFAULT), lgTransaction,
                    "COMMIT");
  DriverManager->LogMessage(lgTransaction, plainDriver_->GetProtocol(), "COMMIT");
}

void TDbOracleConnection::Rollback() {
  if (IsClosed()) return;
  CheckOracleStatus(plainDriver_.Get(), error_,
                    plainDriver_->OCITransRollback(context_, error_, OCI_DEFAULT), lgTransaction,
                    "ROLLBACK");
  DriverManager->LogMessage(lgTransaction, plainDriver_->GetProtocol(), "ROLLBACK");
}

void TDbOracleConnection::SetTransactionIsolation(TDbTransactIsolationLevel level) {
  // Asking for the current level changes nothing and so does not roll back pending work.
  if (level == GetTransactionIsolation()) return;
  // Refused before anything changes, so the connection keeps its working
  // transaction.
  if (level == tiReadUncommitted) throw EDbSQLException(SIsolationIsNotSupported);
  // Stored before the new transaction begins, because StartTransaction reads the level from the
  // base class. On a closed connection this is all that happens, and the next Open applies it.
  TDbAbstractConnection::SetTransactionIsolation(level);
  if (IsClosed()) return;
  const char* logText = "END TRANSACTION";
  CheckOracleStatus(plainDriver_.Get(), error_,
                    plainDriver_->OCITransRollback(context_, error_, OCI_DEFAULT), lgTransaction,
                    logText);
  // The old handle must go before StartTransaction puts a new one into the same member.
  if (transaction_) plainDriver_->OCIHandleFree(transaction_, OCI_HTYPE_TRANS);
  transaction_ = nullptr;
  DriverManager->LogMessage(lgTransaction, plainDriver_->GetProtocol(), logText);
  StartTransaction();
}

// The name is only remembered for GetCatalog; nothing is sent to the server.
void TDbOracleConnection::SetCatalog(const std::string& name) { catalog_ = name; }

std::string TDbOracleConnection::GetCatalog() { return catalog_; }

Ref<IDbStatement> TDbOracleConnection::CreateRegularStatement(TStrings* info) {
  // The new statement is given this connection, so the session must exist first. A failed Open
  // raises here and no statement is made.
  if (IsClosed()) Open();
  return Ref<IDbStatement>(new TDbOracleStatement(plainDriver_, Ref<IDbConnection>(this), info));
}

Ref<IDbPreparedStatement> TDbOracleConnection::CreatePreparedStatement(const std::string& sql,
                                                                       TStrings* info) {
  if (IsClosed()) Open();
  return Ref<IDbPreparedStatement>(
      new TDbOraclePreparedStatement(plainDriver_, Ref<IDbConnection>(this), sql, info));
}
