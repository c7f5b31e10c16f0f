#include "net/sync_smtp_cli.h"

#include <algorithm>
#include <mutex>

#include "net/async_socket.h"
#include "net/message_pump.h"
#include "platform/gui/window_system.h"

namespace {
// The longest single sleep of a wait without a limit, so that an ending
// application is noticed.
constexpr int kMaxSleepMs = 1000;
}  // namespace

TSyncSmtpCli::TSyncSmtpCli(TComponent* AOwner) : TSmtpCli(AOwner) { RegisterSyncSmtpCliClass(); }

void TSyncSmtpCli::RestartDeadline() {
  deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_);
}

void TSyncSmtpCli::NotifyGetData(int LineNum, std::string& MsgLine, int MaxLen, bool& More) {
  TSmtpCli::NotifyGetData(LineNum, MsgLine, MaxLen, More);
  if (timeout_ > 0) RestartDeadline();
}

void TSyncSmtpCli::NotifyResponse(const std::string& Msg) {
  TSmtpCli::NotifyResponse(Msg);
  // A server that keeps sending (endless continuation lines) would keep the
  // socket reading inside one message dispatch: the limit is looked at for
  // every reply line, and an expired one drops the session there.
  if (waiting_ && timeout_ > 0 && std::chrono::steady_clock::now() > deadline_) {
    timedOut_ = true;
    Abort();
    throw SmtpException("426 Timeout");
  }
}

bool TSyncSmtpCli::WaitForReady() {
  RestartDeadline();
  timedOut_ = false;
  waiting_ = true;
  struct Leave {
    bool& waiting;
    ~Leave() { waiting = false; }
  } leave{waiting_};
  while (true) {
    if (State() == smtpReady && !timedOut_) return RequestResult() == 0;
    const auto now = std::chrono::steady_clock::now();
    if (ApplicationTerminating() || Socket()->Terminated() || timedOut_ ||
        (timeout_ > 0 && now > deadline_)) {
      Abort();
      SetError(426, "426 Timeout");
      return false;
    }
    if (multiThreaded_ || !HasApplicationLoop())
      Socket()->PumpThreadMessages();
    else
      PumpMessages();
    if (State() == smtpReady) continue;
    // Nothing more to do until a message comes: sleep in the loop's wait.
    int sleep = kMaxSleepMs;
    if (timeout_ > 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline_ - std::chrono::steady_clock::now())
                            .count();
      sleep = static_cast<int>(std::clamp<long long>(left + 1, 0, kMaxSleepMs));
    }
    WaitMessage(sleep);
  }
}

bool TSyncSmtpCli::RunSync(void (TCustomSmtpClient::*Request)()) {
  try {
    (this->*Request)();
    return WaitForReady();
  } catch (const std::exception& E) {
    // A request refused before it reached the server (a caller's text that
    // would break its command line, say) leaves its reason as the error.
    if (ErrorMessage().empty()) SetError(500, std::string("500 ") + E.what());
    return false;
  }
}

bool TSyncSmtpCli::ConnectSync() { return RunSync(&TCustomSmtpClient::Connect); }
bool TSyncSmtpCli::HeloSync() { return RunSync(&TCustomSmtpClient::Helo); }
bool TSyncSmtpCli::EhloSync() { return RunSync(&TCustomSmtpClient::Ehlo); }
bool TSyncSmtpCli::AuthSync() { return RunSync(&TCustomSmtpClient::Auth); }
bool TSyncSmtpCli::VrfySync() { return RunSync(&TCustomSmtpClient::Vrfy); }
bool TSyncSmtpCli::MailFromSync() { return RunSync(&TCustomSmtpClient::MailFrom); }
bool TSyncSmtpCli::RcptToSync() { return RunSync(&TCustomSmtpClient::RcptTo); }
bool TSyncSmtpCli::DataSync() { return RunSync(&TCustomSmtpClient::Data); }
bool TSyncSmtpCli::QuitSync() { return RunSync(&TCustomSmtpClient::Quit); }
bool TSyncSmtpCli::RsetSync() { return RunSync(&TCustomSmtpClient::Rset); }
bool TSyncSmtpCli::AbortSync() { return RunSync(&TCustomSmtpClient::Abort); }
bool TSyncSmtpCli::OpenSync() { return RunSync(&TCustomSmtpClient::Open); }
bool TSyncSmtpCli::MailSync() { return RunSync(&TCustomSmtpClient::Mail); }

void RegisterSyncSmtpCliClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    using C = TSyncSmtpCli;
    TClassRegistrar<C>("TSyncSmtpCli", "TSmtpCli")
        .Prop("Timeout", &C::Timeout, &C::SetTimeout, 15)
        .Prop("MultiThreaded", &C::MultiThreaded, &C::SetMultiThreaded, false);
  });
}
