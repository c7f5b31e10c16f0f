// One server session over a client connection handle, and the client
// results made on it.

#include "db/drivers/postgresql/postgresql_session.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "db/core/messages.h"
#include "db/dbc/driver_manager.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/postgresql/postgresql_utils.h"
#include "platform/rtl/text.h"

namespace {

// The refusal of a statement while the rows of another are still arriving.
constexpr char SStreamStillOpen[] =
    "A streamed result is still being read on this connection: read it to its end or close it "
    "before running another statement";

// The client calls this with each notice of the server; the text goes to
// the driver manager's log. Nothing may escape into the client.
void LogNotice(void* session, const char* message) noexcept {
  try {
    DriverManager->LogMessage(lgOther, static_cast<TDbPostgreSQLSession*>(session)->Protocol(),
                              Trim(message ? message : ""));
  } catch (...) {
  }
}

}  // namespace

TDbPostgreSQLSession::TDbPostgreSQLSession(const Ref<IDbPostgreSQLPlainDriver>& plainDriver)
    : plainDriver_(plainDriver), protocol_(plainDriver->GetProtocol()) {}

TDbPostgreSQLSession::~TDbPostgreSQLSession() { Close(); }

void TDbPostgreSQLSession::Connect(const std::string& connectionText,
                                   const std::string& logMessage) {
  Close();
  PGconn* handle = plainDriver_->PQconnectdb(connectionText.c_str());
  if (!handle || plainDriver_->PQstatus(handle) == CONNECTION_BAD) {
    const char* text = handle ? plainDriver_->PQerrorMessage(handle) : nullptr;
    std::string errorText = text ? Trim(text) : std::string();
    if (errorText.empty()) errorText = SUnknownError;
    if (handle) plainDriver_->PQfinish(handle);
    RaisePostgreSqlError(nullptr, plainDriver_.Get(), errorText, logMessage, lgConnect);
  }
  handle_ = handle;
  reportedVersion_ = -1;
  rowCalls_ = plainDriver_->RowCalls();
  plainDriver_->PQsetNoticeProcessor(handle_, LogNotice, this);
  // Money is written in the C locale's form ("-$1,234,567.89") whatever the
  // server's own locale, so that its text reads as the exact number.
  if (PGresult* result = plainDriver_->PQexec(handle_, "SET lc_monetary = 'C'"))
    plainDriver_->PQclear(result);
  DriverManager->LogMessage(lgConnect, protocol_, logMessage);
}

void TDbPostgreSQLSession::Execute(const std::string& sql, TDbPostgreSQLResult& result,
                                   IDbConnection* rollbackOn) {
  PGconn* handle = Handle();
  CheckNotStreaming(sql);
  Ref<TDbPostgreSQLSession> self(this);
  result.Take(self, plainDriver_->PQexec(handle, sql.c_str()));
  const std::string errorText = PostgreSqlResultError(plainDriver_.Get(), handle, result.Get());
  if (!errorText.empty()) {
    const std::string state = PostgreSqlResultState(plainDriver_.Get(), result.Get());
    result.Free();
    RaisePostgreSqlError(rollbackOn, plainDriver_.Get(), errorText, sql, lgExecute, state);
  }
  DriverManager->LogMessage(lgExecute, protocol_, sql);
}

void TDbPostgreSQLSession::Run(const std::string& sql) {
  TDbPostgreSQLResult result;
  Execute(sql, result, nullptr);
}

bool TDbPostgreSQLSession::EndTransaction(const std::string& sql) {
  TDbPostgreSQLResult result;
  Execute(sql, result, nullptr);
  // A transaction a failed statement spoiled is ended by the server with a
  // rollback whatever the client asked for; the command tag tells.
  const char* tag = plainDriver_->PQcmdStatus(result.Get());
  return tag && std::string_view(tag) == "ROLLBACK";
}

bool TDbPostgreSQLSession::CanStream() {
  return plainDriver_->HasEntry(TDbPostgreSQLEntry::PQsetSingleRowMode) &&
         plainDriver_->HasEntry(TDbPostgreSQLEntry::PQcopyResult) &&
         plainDriver_->HasEntry(TDbPostgreSQLEntry::PQsetvalue);
}

void TDbPostgreSQLSession::CheckNotStreaming(const std::string& sql) {
  if (!streaming_) return;
  DriverManager->LogError(lgExecute, protocol_, sql, 0, SStreamStillOpen);
  throw EDbSQLException(SStreamStillOpen);
}

void TDbPostgreSQLSession::SendQuery(const std::string& sql, IDbConnection* rollbackOn) {
  PGconn* handle = Handle();
  CheckNotStreaming(sql);
  if (!plainDriver_->PQsendQuery(handle, sql.c_str())) {
    const std::string errorText = PostgreSqlResultError(plainDriver_.Get(), handle, nullptr);
    RaisePostgreSqlError(rollbackOn, plainDriver_.Get(), errorText, sql, lgExecute);
  }
  streaming_ = true;
  plainDriver_->PQsetSingleRowMode(handle);
  DriverManager->LogMessage(lgExecute, protocol_, sql);
}

// Hot, as the result set's row step that calls it.
[[gnu::hot]] bool TDbPostgreSQLSession::NextResult(TDbPostgreSQLResult& result,
                                                   IDbConnection* rollbackOn,
                                                   const std::string& sql,
                                                   ExecStatusType* status) {
  PGconn* handle = Handle();
  PGresult* next = rowCalls_.GetResult(handle);
  if (result.session_.Get() == this && next) {
    // The next row of a stream in place of the one before: the result stays
    // registered with its user's callback (one call per row, kept cheap).
    rowCalls_.Clear(std::exchange(result.result_, next));
  } else {
    result.Take(Ref<TDbPostgreSQLSession>(this), next);
  }
  if (!next) {
    streaming_ = false;
    return false;
  }
  // Only an error result has an error text (asked once per row of a stream,
  // so the status is looked at first).
  const ExecStatusType nextStatus = rowCalls_.ResultStatus(next);
  if (status) *status = nextStatus;
  if (nextStatus == PGRES_BAD_RESPONSE || nextStatus == PGRES_NONFATAL_ERROR ||
      nextStatus == PGRES_FATAL_ERROR) {
    const std::string errorText = PostgreSqlResultError(plainDriver_.Get(), handle, next);
    const std::string state = PostgreSqlResultState(plainDriver_.Get(), result.Get());
    result.Free();
    DrainResults();
    RaisePostgreSqlError(rollbackOn, plainDriver_.Get(), errorText, sql, lgExecute, state);
  }
  return true;
}

void TDbPostgreSQLSession::DrainResults() {
  streaming_ = false;
  if (!handle_) return;
  while (PGresult* result = plainDriver_->PQgetResult(handle_)) plainDriver_->PQclear(result);
}

bool TDbPostgreSQLSession::InTransaction() {
  PGconn* handle = Handle();
  if (!plainDriver_->HasEntry(TDbPostgreSQLEntry::PQtransactionStatus)) return false;
  const PGTransactionStatusType status = plainDriver_->PQtransactionStatus(handle);
  return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

int TDbPostgreSQLSession::ReportedServerVersion() {
  if (reportedVersion_ >= 0) return reportedVersion_;
  reportedVersion_ = 0;
  PGconn* handle = Handle();
  if (!plainDriver_->HasEntry(TDbPostgreSQLEntry::PQparameterStatus)) return reportedVersion_;
  const char* text = plainDriver_->PQparameterStatus(handle, "server_version");
  if (!text) return reportedVersion_;
  const std::string_view version(text);
  const size_t point = version.find('.');
  const int32_t major = LeadingNumber(version);
  const int32_t minor =
      point == std::string_view::npos ? 0 : LeadingNumber(version.substr(point + 1));
  reportedVersion_ = major * 100 + (major >= 10 ? 0 : minor);
  return reportedVersion_;
}

bool TDbPostgreSQLSession::KnowsEscapeStrings() {
  PGconn* handle = Handle();
  if (plainDriver_->HasEntry(TDbPostgreSQLEntry::PQparameterStatus) &&
      plainDriver_->PQparameterStatus(handle, "standard_conforming_strings"))
    return true;
  return ReportedServerVersion() >= 801;
}

bool TDbPostgreSQLSession::StandardConformingStrings() {
  PGconn* handle = Handle();
  const char* setting =
      plainDriver_->HasEntry(TDbPostgreSQLEntry::PQparameterStatus)
          ? plainDriver_->PQparameterStatus(handle, "standard_conforming_strings")
          : nullptr;
  // Servers that do not report it escape with backslashes before 8.1.
  if (!setting) return ReportedServerVersion() >= 801;
  return std::string_view(setting) == "on";
}

bool TDbPostgreSQLSession::KnowsHexBytea() { return ReportedServerVersion() >= 900; }

std::string TDbPostgreSQLSession::ClientEncoding() {
  PGconn* handle = Handle();
  if (!plainDriver_->HasEntry(TDbPostgreSQLEntry::PQparameterStatus)) return std::string();
  const char* text = plainDriver_->PQparameterStatus(handle, "client_encoding");
  return text ? std::string(text) : std::string();
}

bool TDbPostgreSQLSession::SingleByteClientEncoding() {
  const std::string encoding = ClientEncoding();
  if (encoding.empty()) return false;
  // The server names its encodings canonically: the Windows, Latin, ISO
  // 8859 and KOI8 ones are single-byte; the Windows names of the Asian
  // double-byte sets are reported by their own names (UHC, BIG5, GBK).
  for (std::string_view prefix : {"WIN", "LATIN", "ISO_8859", "KOI8"})
    if (encoding.substr(0, prefix.size()) == prefix) return true;
  return false;
}

void TDbPostgreSQLSession::RaiseLastError(const std::string& logMessage, TDbLogCategory category) {
  const char* text = handle_ ? plainDriver_->PQerrorMessage(handle_) : nullptr;
  std::string errorText = text ? Trim(text) : std::string();
  if (errorText.empty()) errorText = SUnknownError;
  RaisePostgreSqlError(nullptr, plainDriver_.Get(), errorText, logMessage, category);
}

void TDbPostgreSQLSession::Close() {
  streaming_ = false;
  if (!handle_) return;
  results_.FreeAll();
  plainDriver_->PQfinish(std::exchange(handle_, nullptr));
}

// --- Results ----------------------------------------------------------------------

TDbPostgreSQLResult::~TDbPostgreSQLResult() { Free(); }

void TDbPostgreSQLResult::Take(const Ref<TDbPostgreSQLSession>& session, PGresult* result,
                               std::function<void()> onSessionClosing) {
  Free();
  if (!result) return;
  result_ = result;
  session_ = session;
  onSessionClosing_ = std::move(onSessionClosing);
  session_->results_.Add(this);
}

void TDbPostgreSQLResult::MoveTo(TDbPostgreSQLResult& other,
                                 std::function<void()> onSessionClosing) {
  if (&other == this) return;
  other.Free();
  if (!result_) return;
  Ref<TDbPostgreSQLSession> session = session_;
  session->results_.Remove(this);
  other.result_ = std::exchange(result_, nullptr);
  other.session_ = session;
  other.onSessionClosing_ = std::move(onSessionClosing);
  session->results_.Add(&other);
  onSessionClosing_ = nullptr;
  session_ = nullptr;
}

ExecStatusType TDbPostgreSQLResult::Status() const {
  return result_ ? session_->PlainDriver()->PQresultStatus(result_) : PGRES_FATAL_ERROR;
}

void TDbPostgreSQLResult::Free() {
  if (!result_) return;
  session_->results_.Remove(this);
  session_->PlainDriver()->PQclear(std::exchange(result_, nullptr));
  onSessionClosing_ = nullptr;
  session_ = nullptr;
}
