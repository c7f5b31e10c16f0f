/*
 * Turns the event-driven operations into blocking calls that return true on success. RunSync
 * starts an operation and WaitForCompletion then pumps messages until the client is ready again or
 * a limit passes. Two limits run side by side: progress pushes deadline_ forward, while
 * replyDeadline_ stays fixed for the whole operation.
 */
#include "net/ftp_client.h"

#include <algorithm>

#include "net/message_pump.h"
#include "platform/gui/window_system.h"

namespace {
// The longest single sleep of a wait without a limit, so that an ending
// application is noticed.
constexpr int kMaxSleepMs = 1000;
}  // namespace

TFtpClient::TFtpClient(TComponent* AOwner) : TCustomFtpCli(AOwner) {}

void TFtpClient::RestartDeadline() {
  deadline_ = GetTickCount() + static_cast<uint32_t>(timeout_) * 1000u;
}

bool TFtpClient::FireProgress() {
  // The base call runs first, so time spent in the OnProgress handler does not count against the
  // new deadline.
  const bool go = TCustomFtpCli::FireProgress();
  if (timeout_ > 0) RestartDeadline();
  return go;
}

bool TFtpClient::WaitForCompletion() {
  RestartDeadline();
  replyDeadline_ = GetTickCount() + static_cast<uint32_t>(replyTimeLimit_) * 1000u;
  for (;;) {
    if (ClientState() == ftpReady || ClientState() == ftpInternalReady) return CommandResult() == 0;
    // Tick counts compared as signed numbers survive their wrap.
    const int32_t left = static_cast<int32_t>(deadline_ - GetTickCount());
    // With timeout_ 0 the deadline is simply the start time, hence the test for a positive
    // timeout_ before left counts.
    if (ApplicationTerminating() || ControlSocket()->Terminated() || (timeout_ > 0 && left < 0)) {
      AbortRequest();
      // Comes after AbortRequest, which may record its own 426 text; Overwrite puts the timeout in
      // its place.
      ForceError(426, "426 Timeout", true);
      return false;
    }
    if (replyTimeLimit_ > 0 && static_cast<int32_t>(replyDeadline_ - GetTickCount()) < 0) {
      AbortRequest();
      ForceError(426,
                 "426 Operation not over within ReplyTimeLimit (" +
                     std::to_string(replyTimeLimit_) + " s)",
                 true);
      return false;
    }
    if (multiThreaded_ || !HasApplicationLoop())
      ControlSocket()->PumpThreadMessages();
    else
      PumpMessages();
    // Pumping may have finished the operation; sleeping now would delay the return by up to a
    // second.
    if (ClientState() == ftpReady || ClientState() == ftpInternalReady) continue;
    // Nothing to do until a message comes: sleep in the loop's wait.
    int sleep = kMaxSleepMs;
    if (timeout_ > 0) {
      const int32_t now_left = static_cast<int32_t>(deadline_ - GetTickCount());
      // One extra millisecond, because the limit counts as passed only below zero: 250 ms left
      // sleep 251, and a negative rest becomes 0.
      sleep = std::clamp(now_left + 1, 0, sleep);
    }
    if (replyTimeLimit_ > 0) {
      const int32_t now_left = static_cast<int32_t>(replyDeadline_ - GetTickCount());
      // The sleep chosen so far is the upper bound, so the nearer deadline wins.
      sleep = std::clamp(now_left + 1, 0, sleep);
    }
    WaitMessage(sleep);
  }
}

bool TFtpClient::RunSync(void (TCustomFtpCli::*Operation)()) {
  // Exceptions from starting the operation, such as FtpException on misuse, and from the wait
  // become a plain false.
  try {
    (this->*Operation)();
    return WaitForCompletion();
  } catch (const std::exception&) {
    return false;
  }
}

bool TFtpClient::Open() { return RunSync(&TCustomFtpCli::BeginOpen); }
bool TFtpClient::Cwd() { return RunSync(&TCustomFtpCli::SendCwd); }
bool TFtpClient::Quote() { return RunSync(&TCustomFtpCli::SendQuote); }
bool TFtpClient::Get() { return RunSync(&TCustomFtpCli::BeginGet); }
bool TFtpClient::RestartGet() { return RunSync(&TCustomFtpCli::BeginRestartGet); }
bool TFtpClient::Put() { return RunSync(&TCustomFtpCli::BeginPut); }
bool TFtpClient::RestartPut() { return RunSync(&TCustomFtpCli::BeginRestartPut); }
bool TFtpClient::List() { return RunSync(&TCustomFtpCli::BeginList); }
bool TFtpClient::Size() { return RunSync(&TCustomFtpCli::SendSize); }
bool TFtpClient::Quit() { return RunSync(&TCustomFtpCli::SendQuit); }

bool TFtpClient::Abort() {
  // Needs no wait, since AbortRequest ends in ftpReady before it returns.
  AbortRequest();
  return CommandResult() == 0;
}
