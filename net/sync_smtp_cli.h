#pragma once
// TSyncSmtpCli: TSmtpCli with a synchronous wrapper per request. A wrapper
// starts the request and keeps the message loop running until the client
// is ready again, the time limit expires or the application is ending; the
// forms stay alive meanwhile, and the caller gets true exactly when the
// request ended with RequestResult 0 (ErrorMessage says why otherwise).
//
// The limit (Timeout seconds, 15 by default, 0 or less: none) is counted
// from the start of a request and restarted each time a message body line
// is produced, so a large attachment never times out while it moves. When
// it expires the session is dropped (Abort) and ErrorMessage is
// "426 Timeout". The limit holds whatever the server sends: it is also
// looked at for every reply line, so endless continuation lines end the
// wait too. The wait sleeps in the loop's poll between messages; it does
// not spin.
//
// Thread rule: a client belongs to the thread that created it; with
// MultiThreaded the wait handles that thread's own queue instead of the
// application's.

#include <chrono>

#include "net/smtp_cli.h"

class TSyncSmtpCli : public TSmtpCli {
 public:
  explicit TSyncSmtpCli(TComponent* AOwner = nullptr);

  int Timeout() const { return timeout_; }
  void SetTimeout(int Value) { timeout_ = Value; }
  bool MultiThreaded() const { return multiThreaded_; }
  void SetMultiThreaded(bool Value) { multiThreaded_ = Value; }

  // Waits until the running request has ended; see the class comment.
  virtual bool WaitForReady();

  // Each runs its request and waits; any exception raised in doing so
  // gives false and leaves ErrorMessage as it was.
  virtual bool ConnectSync();
  virtual bool HeloSync();
  virtual bool EhloSync();
  virtual bool AuthSync();
  virtual bool VrfySync();
  virtual bool MailFromSync();
  virtual bool RcptToSync();
  virtual bool DataSync();
  virtual bool QuitSync();
  virtual bool RsetSync();
  virtual bool AbortSync();
  virtual bool OpenSync();
  virtual bool MailSync();

 protected:
  // Restarts the time limit for every body line produced.
  void NotifyGetData(int LineNum, std::string& MsgLine, int MaxLen, bool& More) override;
  // Ends the session at once when the limit expires while the server keeps
  // sending reply lines.
  void NotifyResponse(const std::string& Msg) override;

 private:
  bool RunSync(void (TCustomSmtpClient::*Request)());
  void RestartDeadline();

  int timeout_ = 15;
  bool multiThreaded_ = false;
  std::chrono::steady_clock::time_point deadline_;
  bool waiting_ = false;   // inside WaitForReady
  bool timedOut_ = false;  // the limit expired while reply lines came
};

// Registers TSyncSmtpCli with its published properties (once; the
// constructor calls it).
void RegisterSyncSmtpCliClass();
