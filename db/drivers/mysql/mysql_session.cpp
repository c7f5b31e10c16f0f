// One server session over a client handle, and the client results open on
// it.

#include "db/drivers/mysql/mysql_session.h"

#include <algorithm>
#include <utility>

#include "db/core/messages.h"
#include "db/dbc/driver_manager.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/kit/session_settings.h"
#include "db/drivers/mysql/mysql_utils.h"
#include "platform/rtl/arithmetic.h"

TDbMySQLSession::TDbMySQLSession(const Ref<IDbMySQLPlainDriver>& plainDriver)
    : plainDriver_(plainDriver), protocol_(plainDriver->GetProtocol()) {
  plainDriver_->Init(handle_);
  if (!handle_) throw EDbSQLException(SCanNotConnectToServer);
}

TDbMySQLSession::~TDbMySQLSession() { Close(); }

bool TDbMySQLSession::Run(const std::string& sql) {
  MYSQL* handle = Handle();
  // The text goes with its length: a zero byte inside a literal (a session
  // without backslash escapes sends it as it is) does not end it.
  if (plainDriver_->ExecRealQuery(handle, sql.data(), RangeChecked<int>(sql.size())) != 0)
    RaiseMySqlFailure(plainDriver_.Get(), handle, lgExecute, sql);
  if (MayChangeSessionSetting(sql, "sql_mode")) sqlMode_.reset();
  DriverManager->LogMessage(lgExecute, protocol_, sql);
  return true;
}

bool TDbMySQLSession::AnsiQuotes() {
  if (!sqlMode_ && streamed_ == 0) {
    // Asked apart from the statements the program runs (not logged): a
    // failure leaves the mode to be asked again.
    MYSQL* handle = Handle();
    static constexpr char kQuery[] = "SELECT @@SESSION.sql_mode";
    if (plainDriver_->ExecRealQuery(handle, kQuery, sizeof kQuery - 1) == 0) {
      if (MYSQL_RES* result = plainDriver_->StoreResult(handle)) {
        MYSQL_ROW row = plainDriver_->FetchRow(result);
        unsigned long* lengths = row ? plainDriver_->FetchLengths(result) : nullptr;
        if (row && lengths) sqlMode_ = row[0] ? std::string(row[0], lengths[0]) : std::string();
        plainDriver_->FreeResult(result);
      }
    }
  }
  return sqlMode_ && SqlModeHas(*sqlMode_, "ANSI_QUOTES");
}

bool TDbMySQLSession::TakesBackslashEscapes() {
  char escaped[3] = {};
  return plainDriver_->RealEscapeString(Handle(), escaped, "\\", 1) == 2;
}

int32_t TDbMySQLSession::AffectedRows() {
  const int64_t count = plainDriver_->GetAffectedRows(Handle());
  if (count == -1) return -1;
  return RangeChecked<int32_t>(count);
}

void TDbMySQLSession::Close() {
  if (!handle_) return;
  // The results first: the client reaches the handle from a result.
  results_.FreeAll();
  plainDriver_->Close(handle_);
  plainDriver_->Despose(handle_);
  handle_ = nullptr;
}

// --- Results ----------------------------------------------------------------------

TDbMySQLResult::~TDbMySQLResult() { Free(); }

bool TDbMySQLResult::Take(const Ref<TDbMySQLSession>& session, bool streamed,
                          std::function<void()> onSessionClosing) {
  Free();
  MYSQL* handle = session->Handle();
  IDbMySQLPlainDriver* plainDriver = session->PlainDriver();
  result_ = streamed ? plainDriver->UseResult(handle) : plainDriver->StoreResult(handle);
  if (!result_) return false;
  session_ = session;
  onSessionClosing_ = std::move(onSessionClosing);
  session_->results_.Add(this);
  streamed_ = streamed;
  if (streamed_) ++session_->streamed_;
  return true;
}

void TDbMySQLResult::Free() {
  if (!result_) return;
  session_->results_.Remove(this);
  if (std::exchange(streamed_, false)) --session_->streamed_;
  session_->PlainDriver()->FreeResult(std::exchange(result_, nullptr));
  onSessionClosing_ = nullptr;
  session_ = nullptr;
}
