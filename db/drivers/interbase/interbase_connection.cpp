#include "db/drivers/interbase/interbase_connection.h"

#include "db/core/messages.h"
#include "db/dbc/driver_manager.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/interbase/interbase_database_metadata.h"
#include "db/drivers/interbase/interbase_sequence.h"
#include "db/drivers/interbase/interbase_prepared_statement.h"
#include "db/drivers/interbase/interbase_utils.h"
#include "platform/rtl/arithmetic.h"
#include "platform/rtl/format.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text.h"

namespace {

constexpr int32_t kDefaultPort = 3050;
// The seconds a transaction that waits for locks waits at most when the
// connection names no "isc_tpb_lock_timeout".
constexpr int kDefaultLockTimeout = 60;

// The transaction of the isc_start_multiple call: one database.
struct TDbTransactionBlock {
  isc_db_handle* Database;
  int Length;
  const char* Block;
};

}  // namespace

TDbInterbase6Connection::TDbInterbase6Connection(
    const Ref<IDbDriver>& driver, const std::string& url,
    const Ref<IDbInterbasePlainDriver>& plainDriver, const std::string& hostName, int32_t port,
    const std::string& database, const std::string& user, const std::string& password,
    TStrings* info)
    : TDbAbstractConnection(driver, url, hostName, port == 0 ? kDefaultPort : port, database, user,
                            password, info, nullptr),
      plainDriver_(plainDriver) {
  SetMetadata(new TDbInterbase6DatabaseMetadata(static_cast<IDbConnection*>(this), url, &Info()));
  dialect_ = plainDriver_->GetProtocol() == "interbase-5" ? 1 : 3;
  const std::string dialect = Trim(Info().Values("dialect"));
  if (!dialect.empty()) {
    const int64_t value = StrToInt64Def(dialect, dialect_);
    if (value < 0 || value > 65535) RaiseRangeError();
    dialect_ = static_cast<uint16_t>(value);
  }
  Info().SetValues("isc_dpb_username", User());
  Info().SetValues("isc_dpb_password", Password());
  const std::string codepage = Trim(Info().Values("codepage"));
  if (!codepage.empty()) Info().SetValues("isc_dpb_lc_ctype", UpperCase(codepage));
  const std::string role = Trim(Info().Values("rolename"));
  if (!role.empty()) Info().SetValues("isc_dpb_sql_role_name", UpperCase(role));
}

TDbInterbase6Connection::~TDbInterbase6Connection() {
  try {
    Close();
  } catch (...) {
    // A connection torn down cannot report; its handles are gone anyway.
  }
}

std::string TDbInterbase6Connection::GetClientCodePage() {
  const std::string charset = UpperCase(Trim(Info().Values("isc_dpb_lc_ctype")));
  if (!charset.empty() && charset != "NONE") return charset;
  if (IsClosed()) return std::string();
  if (databaseCharsetRead_ != attachment_) {
    databaseCharsetRead_ = attachment_;
    databaseCharset_ = "NONE";
    try {
      Ref<IDbResultSet> rows =
          CreateStatement()->ExecuteQuery("SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE");
      if (rows->Next() && !rows->IsNull(1)) {
        const std::string name = UpperCase(Trim(rows->GetString(1)));
        if (!name.empty()) databaseCharset_ = name;
      }
      rows->Close();
    } catch (const Exception&) {
      // A server that does not say keeps NONE: the texts as bytes.
    }
  }
  return databaseCharset_;
}

std::string TDbInterbase6Connection::AttachName() {
  if (HostName().empty()) return Database();
  if (Port() == kDefaultPort) return HostName() + ":" + Database();
  return HostName() + "/" + std::to_string(Port()) + ":" + Database();
}

void TDbInterbase6Connection::Open() {
  if (!IsClosed()) return;
  if (GetTransactionIsolation() == tiReadUncommitted)
    throw EDbSQLException("Isolation level do not capable");
  const std::string block = BuildDatabaseParamBlock(&Info(), dialect_);
  const std::string name = AttachName();
  const std::string create = Info().Values("createNewDatabase");
  if (!create.empty()) {
    CreateNewDatabase(create);
    DriverManager->LogMessage(lgConnect, plainDriver_->GetProtocol(),
                              Format("CRATE DATABSE \"%s\" AS USER \"%s\"", create, User()));
  }
  if (block.size() > 32767) RaiseRangeError();
  ISC_STATUS_ARRAY status = {};
  database_ = 0;
  plainDriver_->isc_attach_database(status, static_cast<short>(name.size()), name.c_str(),
                                    &database_, static_cast<short>(block.size()), block.data());
  if (StatusFailed(status)) database_ = 0;
  CheckStatusVector(plainDriver_.Get(), status, lgConnect, "");
  openCursors_ = 0;
  DriverManager->LogMessage(lgConnect, plainDriver_->GetProtocol(),
                            Format("CONNECT TO \"%s\" AS USER \"%s\"", Database(), User()));
  try {
    StartTransaction();
  } catch (...) {
    // Not left attached behind a connection that reports itself closed.
    ISC_STATUS_ARRAY ignored = {};
    plainDriver_->isc_detach_database(ignored, &database_);
    database_ = 0;
    throw;
  }
  ++attachment_;
  TDbAbstractConnection::Open();
}

void TDbInterbase6Connection::StartTransaction() {
  std::vector<std::string> options{"isc_tpb_version3"};
  switch (GetTransactionIsolation()) {
    case tiReadCommitted:
      options.insert(options.end(), {"isc_tpb_read_committed", "isc_tpb_rec_version",
                                     "isc_tpb_nowait"});
      break;
    case tiRepeatableRead:
      options.insert(options.end(), {"isc_tpb_concurrency", "isc_tpb_nowait"});
      break;
    case tiSerializable:
      options.push_back("isc_tpb_consistency");
      break;
    default:
      options.clear();
      for (int i = 0; i < Info().Count(); ++i) options.push_back(Info().Strings(i));
      // Without an isolation option, the client's default transaction
      // (a snapshot that writes and waits), spelt out.
      if (BuildTransactionBlock(options).empty())
        options = {"isc_tpb_version3", "isc_tpb_concurrency", "isc_tpb_write", "isc_tpb_wait"};
      break;
  }
  // A transaction that waits for locks waits a bounded time: the
  // connection's "isc_tpb_lock_timeout" line, else kDefaultLockTimeout.
  bool waits = true, timed = false;
  for (const std::string& option : options) {
    const int code = TransactionParamCode(option);
    if (code == isc_tpb_nowait) waits = false;
    if (code == isc_tpb_lock_timeout) timed = true;
  }
  const std::string timeout = Trim(Info().Values("isc_tpb_lock_timeout"));
  if (waits && !timed)
    options.push_back("isc_tpb_lock_timeout=" +
                      (timeout.empty() ? std::to_string(kDefaultLockTimeout) : timeout));
  const std::string block = BuildTransactionBlock(options);
  TDbTransactionBlock teb{&database_, static_cast<int>(block.size()),
                          block.empty() ? nullptr : block.data()};
  ISC_STATUS_ARRAY status = {};
  transaction_ = 0;
  plainDriver_->isc_start_multiple(status, &transaction_, 1, &teb);
  if (StatusFailed(status)) transaction_ = 0;
  Check(status, lgTransaction);
  DriverManager->LogMessage(lgTransaction, plainDriver_->GetProtocol(), "TRANSACTION STARTED.");
}

void TDbInterbase6Connection::Check(const ISC_STATUS* status, TDbLogCategory category) {
  if (!StatusFailed(status)) return;
  if (StatusConnectionLost(status)) {
    ISC_STATUS_ARRAY copy;
    std::copy(status, status + ISC_STATUS_LENGTH, copy);
    Lost();
    CheckStatusVector(plainDriver_.Get(), copy, category, "");
  }
  CheckStatusVector(plainDriver_.Get(), status, category, "");
}

void TDbInterbase6Connection::Lost() {
  if (IsClosed()) return;
  // The server has gone: the client's handles are let go without a word
  // (the calls fail at once on the dead link) and the connection is
  // closed, so that it says "not opened" from now on and opens anew.
  ISC_STATUS_ARRAY ignored = {};
  if (transaction_ != 0) plainDriver_->isc_rollback_transaction(ignored, &transaction_);
  transaction_ = 0;
  if (database_ != 0) plainDriver_->isc_detach_database(ignored, &database_);
  database_ = 0;
  openCursors_ = 0;
  ++attachment_;
  DriverManager->LogMessage(lgDisconnect, plainDriver_->GetProtocol(),
                            Format("CONNECTION LOST \"%s\"", Database()));
  TDbAbstractConnection::Close();
}

void TDbInterbase6Connection::NoteFailure(const EDbSQLException& error) {
  if (error.SqlState() == kConnectionLostState) {
    Lost();
    return;
  }
  // In auto-commit a failed statement ends its transaction at once, as a
  // statement that ran ends it with its commit: rolled back, so that the
  // connection holds none of the tables the statement touched (another
  // connection's DROP TABLE would wait for them).
  if (IsClosed() || !GetAutoCommit() || transaction_ == 0) return;
  try {
    EndTransaction(false);
  } catch (...) {
    // The statement's own failure is the one the caller hears.
  }
}

void TDbInterbase6Connection::CheckUsable() {
  if (IsClosed()) throw EDbSQLException(SConnectionIsNotOpened);
  // A transaction that could not be started again (its start failed) is
  // started now rather than running without one.
  if (transaction_ == 0) StartTransaction();
}

void TDbInterbase6Connection::EndTransaction(bool commit) {
  if (IsClosed()) throw EDbSQLException(SConnectionIsNotOpened);
  if (transaction_ == 0) {
    StartTransaction();
    return;
  }
  ISC_STATUS_ARRAY status = {};
  if (openCursors_ > 0) {
    // A cursor is open in the transaction: it is kept (retained), so that
    // the rows still to be read stay readable.
    if (commit)
      plainDriver_->isc_commit_retaining(status, &transaction_);
    else
      plainDriver_->isc_rollback_retaining(status, &transaction_);
    Check(status, commit ? lgTransaction : lgOther);
  } else {
    // Else it ends, and with it the locks it holds on the tables it read
    // (another connection may drop them now); the next one starts.
    if (commit)
      plainDriver_->isc_commit_transaction(status, &transaction_);
    else
      plainDriver_->isc_rollback_transaction(status, &transaction_);
    Check(status, commit ? lgTransaction : lgOther);
    transaction_ = 0;
    StartTransaction();
  }
  DriverManager->LogMessage(lgTransaction, plainDriver_->GetProtocol(),
                            commit ? "TRANSACTION COMMIT" : "TRANSACTION ROLLBACK");
}

void TDbInterbase6Connection::Commit() { EndTransaction(true); }

void TDbInterbase6Connection::Rollback() {
  // Nothing is pending on a closed connection: a caller's cleanup goes on.
  if (IsClosed()) return;
  EndTransaction(false);
}

bool TDbInterbase6Connection::BeginOwnTransaction() {
  TDbAbstractConnection::SetAutoCommit(false);
  return true;
}

void TDbInterbase6Connection::EndOwnTransaction(bool commit) {
  TDbAbstractConnection::SetAutoCommit(true);
  EndUnitOfWrites(commit, [this](bool end) { EndTransaction(end); });
}

void TDbInterbase6Connection::CommitIfAutoCommit() {
  if (GetAutoCommit()) Commit();
}

void TDbInterbase6Connection::ResumeTransaction() {
  if (!IsClosed() && transaction_ == 0) StartTransaction();
}

void TDbInterbase6Connection::CursorOpened() { ++openCursors_; }

void TDbInterbase6Connection::CursorClosed() {
  if (openCursors_ == 0 || --openCursors_ > 0) return;
  // In auto-commit mode the transaction that read the rows ends with its
  // last cursor: an idle connection holds no table.
  if (!IsClosed() && GetAutoCommit()) Commit();
}

void TDbInterbase6Connection::RestartTransaction() {
  if (IsClosed() || transaction_ == 0) return;
  ISC_STATUS_ARRAY status = {};
  plainDriver_->isc_commit_transaction(status, &transaction_);
  Check(status, lgTransaction);
  transaction_ = 0;
  DriverManager->LogMessage(lgTransaction, plainDriver_->GetProtocol(),
                            Format("COMMITT TRANSACTION \"%s\"", Database()));
  StartTransaction();
}

void TDbInterbase6Connection::SetAutoCommit(bool value) {
  if (value == GetAutoCommit()) return;
  TDbAbstractConnection::SetAutoCommit(value);
  // Work done before the switch is kept, as with auto-commit.
  if (value) Commit();
}

void TDbInterbase6Connection::SetTransactionIsolation(TDbTransactIsolationLevel level) {
  if (level == GetTransactionIsolation()) return;
  if (level == tiReadUncommitted) throw EDbSQLException("Isolation level do not capable");
  TDbAbstractConnection::SetTransactionIsolation(level);
  RestartTransaction();
}

void TDbInterbase6Connection::Close() {
  if (IsClosed()) return;
  ISC_STATUS_ARRAY failure = {};
  bool failed = false;
  if (transaction_ != 0) {
    ISC_STATUS_ARRAY status = {};
    if (GetAutoCommit()) {
      plainDriver_->isc_commit_transaction(status, &transaction_);
      DriverManager->LogMessage(lgTransaction, plainDriver_->GetProtocol(),
                                Format("COMMITT TRANSACTION \"%s\"", Database()));
    } else {
      plainDriver_->isc_rollback_transaction(status, &transaction_);
      DriverManager->LogMessage(lgTransaction, plainDriver_->GetProtocol(),
                                Format("ROLLBACK TRANSACTION \"%s\"", Database()));
    }
    if (StatusFailed(status)) {
      // The transaction could not end as asked: it is rolled back, so
      // that the detach below is not refused for an active transaction.
      std::copy(status, status + ISC_STATUS_LENGTH, failure);
      failed = true;
      ISC_STATUS_ARRAY ignored = {};
      plainDriver_->isc_rollback_transaction(ignored, &transaction_);
    }
    transaction_ = 0;
  }
  if (database_ != 0) {
    ISC_STATUS_ARRAY status = {};
    plainDriver_->isc_detach_database(status, &database_);
    if (StatusFailed(status) && !failed) {
      std::copy(status, status + ISC_STATUS_LENGTH, failure);
      failed = true;
    }
    database_ = 0;
  }
  DriverManager->LogMessage(lgConnect, plainDriver_->GetProtocol(),
                            Format("DISCONNECT FROM \"%s\"", Database()));
  openCursors_ = 0;
  ++attachment_;
  TDbAbstractConnection::Close();
  if (failed) CheckStatusVector(plainDriver_.Get(), failure, lgDisconnect, "");
}

void TDbInterbase6Connection::CreateNewDatabase(const std::string& sql) {
  Close();
  isc_db_handle database = 0;
  isc_tr_handle transaction = 0;
  ISC_STATUS_ARRAY status = {};
  plainDriver_->isc_dsql_execute_immediate(status, &database, &transaction, 0, sql.c_str(),
                                           dialect_, nullptr);
  CheckStatusVector(plainDriver_.Get(), status, lgExecute, sql);
  plainDriver_->isc_detach_database(status, &database);
  CheckStatusVector(plainDriver_.Get(), status, lgExecute, sql);
}

Ref<IDbSequence> TDbInterbase6Connection::CreateSequence(const std::string& name,
                                                         int32_t blockSize) {
  return Ref<IDbSequence>(new TDbInterbase6Sequence(Ref<IDbConnection>(this), name, blockSize));
}

Ref<IDbStatement> TDbInterbase6Connection::CreateRegularStatement(TStrings* info) {
  if (IsClosed()) Open();
  return Ref<IDbStatement>(new TDbInterbase6Statement(Ref<IDbConnection>(this), info));
}

Ref<IDbPreparedStatement> TDbInterbase6Connection::CreatePreparedStatement(const std::string& sql,
                                                                           TStrings* info) {
  if (IsClosed()) Open();
  return Ref<IDbPreparedStatement>(
      new TDbInterbase6PreparedStatement(Ref<IDbConnection>(this), sql, info));
}

Ref<IDbCallableStatement> TDbInterbase6Connection::CreateCallableStatement(const std::string& sql,
                                                                           TStrings* info) {
  if (IsClosed()) Open();
  return Ref<IDbCallableStatement>(
      new TDbInterbase6CallableStatement(Ref<IDbConnection>(this), sql, info));
}
