#pragma once
// TFtpClient: the FTP client with synchronous operations. Each starts the
// asynchronous operation of TCustomFtpCli and runs the message loop until
// the client is ready again, answering true on success. The wait sleeps in
// the loop's poll between messages (no processor time while nothing
// arrives) and ends after Timeout seconds without progress: the limit
// restarts with every data block, so a slow but moving transfer goes on,
// while a silent server ends the operation with ErrorMessage "426 Timeout"
// and both connections closed (the next operation must Open again). An
// operation that keeps moving without end is bounded by ReplyTimeLimit
// seconds as a whole, and a download by ReplySizeLimit bytes.
// An operation that cannot start (not ready, not connected, an empty name)
// answers false and leaves ErrorMessage as it was.
// Thread rule: as TCustomFtpCli.

#include <cstdint>

#include "net/ftp_cli.h"

class TFtpClient : public TCustomFtpCli {
 public:
  explicit TFtpClient(TComponent* AOwner = nullptr);

  // Seconds without progress before an operation gives up; 0: no limit.
  int Timeout() const { return timeout_; }
  void SetTimeout(int V) { timeout_ = V; }
  // Seconds one operation may take as a whole; 0: no limit. An hour, as
  // the other clients' bound of one reply. Past it the operation ends as
  // a Timeout does, with its own text.
  int ReplyTimeLimit() const { return replyTimeLimit_; }
  void SetReplyTimeLimit(int V) { replyTimeLimit_ = V; }
  // Pump the calling thread's own queue instead of the application's.
  bool MultiThreaded() const { return multiThreaded_; }
  void SetMultiThreaded(bool V) { multiThreaded_ = V; }

  bool Open();      // connect, USER, PASS
  bool Cwd();       // CWD HostDirName
  bool Quote();     // LocalFileName as one raw command; below 500 succeeds
  bool Get();       // data port, RETR HostFileName into LocalFileName
  bool RestartGet();  // as Get, resuming behind the local file's bytes
  bool Put();       // data port, STOR LocalFileName as HostFileName
  bool RestartPut();  // as Put, from ResumePosition of both files
  bool List();      // data port, LIST HostFileName into LocalFileName
  bool Size();      // SIZE HostFileName into RemoteFileSize
  bool Quit();      // QUIT; the server closes the connection
  // Closes both connections at once, without QUIT; answers the outcome of
  // the last command.
  bool Abort();

 protected:
  virtual bool RunSync(void (TCustomFtpCli::*Operation)());
  virtual bool WaitForCompletion();
  bool FireProgress() override;

 private:
  void RestartDeadline();

  int timeout_ = 15;
  int replyTimeLimit_ = 3600;
  bool multiThreaded_ = false;
  uint32_t deadline_ = 0, replyDeadline_ = 0;
};
