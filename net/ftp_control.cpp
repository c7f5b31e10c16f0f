// The control connection of TCustomFtpCli: connecting and the greeting,
// the command lines sent and the replies read and classified.
#include <algorithm>

#include "net/ftp_cli.h"
#include "net/ftp_replies.h"
#include "net/protocol_line.h"
#include "platform/net/winsock.h"

namespace {
// Serves both as the text shown and as the mark by which SendCommand sees that a handler left the
// password line alone.
constexpr const char* kMaskedPass = "PASS ********";
}  // namespace

// --- Commands and replies ---------------------------------------------------------------------

void TCustomFtpCli::SendCommand(const std::string& Line) {
  // The password goes out, but is shown to nobody.
  const bool isPass = Line.compare(0, 5, "PASS ") == 0;
  std::string shown = isPass ? std::string(kMaskedPass) : Line;
  if (OnCommand) OnCommand(this, shown);
  // The text coming back from OnCommand is what goes out, so a handler can replace a command. Only
  // if the masked line returns unchanged is the real password line put back in its place.
  const std::string sent = isPass && shown == kMaskedPass ? Line : shown;
  // The gate of every command, whatever property or handler its text came
  // from: a line break would send a command of the caller's text, and
  // every reply after it would answer the command before.
  const std::string bad = LineBreakOrNul(sent);
  if (!bad.empty()) {
    RefuseCommand("501 FTP command contains " + bad);
    return;
  }
  FireDisplay("> " + shown);
  // Without a connection nothing is sent and no error is raised. ExecuteCommand lets QUIT and ABOR
  // through unconnected, so this case can occur.
  if (control_->State() == wsConnected) control_->SendString(sent + "\r\n");
}

// Undoes what the callers set up before sending. No reply will come for a line that was not sent,
// so the handler and the pending mark must go, and a transfer may already have its data connection
// and local file open.
void TCustomFtpCli::RefuseCommand(const std::string& Line) {
  ForceError(501, Line);
  FireDisplay("! " + Line);
  next_ = nullptr;
  after_ = nullptr;
  replyPending_ = false;
  resumePosition_ = 0;
  CloseData();
  CloseLocalFile();
  Done(501);
}

void TCustomFtpCli::CheckReady() {
  if (state_ != ftpReady && state_ != ftpInternalReady) FireError("FTP component not ready");
}

// Sets up how the reply will be judged, sends the line and returns before the answer is there. An
// empty Accepted list means that a reply below 500 succeeds. After, if given, runs in place of
// Done and must see to the end of the request itself.
void TCustomFtpCli::ExecuteCommand(TFtpRequest Kind, const std::string& Line,
                                   std::initializer_list<int> Accepted, ReplyFn After,
                                   bool SkipReadyTest) {
  // These three make sense while another command is still running, so they are subject to neither
  // the ready test nor the connection test.
  if (Line != "ABOR" && Line != "STAT" && Line != "QUIT") {
    if (!SkipReadyTest && state_ != ftpReady && state_ != ftpInternalReady) {
      FireError("FTP component not ready");
      return;
    }
    if (!controlConnected_) {
      FireError("FTP component not connected");
      return;
    }
  }
  // Within a series the kind of the whole request stays, as steps such as SendRest decide by it.
  if (!multiStep_) currentRequest_ = Kind;
  // At most 15 codes are kept, which leaves the last slot for the zero that ends the list.
  int i = 0;
  for (int c : Accepted)
    if (i < 15) accepted_[i++] = c;
  accepted_[i] = 0;
  requestDone_ = false;
  // The handler and the state are in place before the line goes out. SendCommand may refuse the
  // line and clear them again, so setting them afterwards would leave the client waiting for a
  // reply that cannot come.
  next_ = &TCustomFtpCli::StandardReply;
  after_ = After;
  errorMessage_.clear();
  SetState(ftpWaitingResponse);
  replyPending_ = true;
  SendCommand(Line);
}

void TCustomFtpCli::StandardReply() {
  replyCode_ = FtpReplyNumber(lastReplyLine_);
  bool ok;
  // A zero in the first slot is the empty list: 350 or 450 passes, 500 and above fails.
  if (accepted_[0] == 0) {
    ok = replyCode_ < 500;
  } else {
    ok = false;
    for (int i = 0; i < 16 && accepted_[i] != 0; ++i) ok = ok || accepted_[i] == replyCode_;
  }
  if (ok) {
    commandResult_ = 0;
  } else {
    commandResult_ = replyCode_;
    SetErrorMessage(lastReplyLine_);
  }
  // The reply line is kept because the data connection is opened later, when ReadPassiveReply
  // takes the address and port from it.
  if (passive_ && replyCode_ == 227) {
    SetState(ftpPasvReady);
    passiveReply_ = lastReplyLine_;
  }
  if (ok) {
    if (currentStep_ == stCwd || currentStep_ == stMkd || currentStep_ == stPwd ||
        currentStep_ == stCdup)
      quotedDirectory_ = FtpQuotedText(lastReplyLine_);
    // The size is tied to the name it was asked for, so FirstReceiveReply applies it to a RETR of
    // that same file and no other.
    if (currentStep_ == stSize) sizeFileName_ = hostFileName_;
    if (currentStep_ == stSize && !FtpSizeReply(lastReplyLine_, remoteFileSize_)) {
      sizeFileName_.clear();
      // A size no file can have is a reply this client cannot use.
      remoteFileSize_ = 0;
      ok = false;
      commandResult_ = 550;
      SetErrorMessage("550 Bad SIZE reply: " + lastReplyLine_.substr(0, 80));
    }
  }
  next_ = nullptr;
  if (after_) {
    // Copied and cleared before the call, so an action that issues a command of its own can
    // install a new one. Done is not called on this path.
    const ReplyFn a = after_;
    after_ = nullptr;
    (this->*a)();
    return;
  }
  Done(commandResult_);
}

// --- Connecting -------------------------------------------------------------------

void TCustomFtpCli::ConnectControl() {
  currentStep_ = stConnect;
  if (state_ != ftpReady && state_ != ftpInternalReady) {
    FireError("FTP component not ready");
    return;
  }
  if (controlConnected_) {
    FireError("FTP component already connected");
    return;
  }
  if (!multiStep_) currentRequest_ = ftpRqConnect;
  requestDone_ = false;
  commandResult_ = 0;
  replyPending_ = false;
  SetState(ftpDnsLookup);
  socksError_.clear();
  control_->DnsLookup(connectionType_ == ftpProxy ? proxyServer_ : hostName_);
}

void TCustomFtpCli::ControlDnsDone(uint16_t Error) {
  // A lookup that ends after the request was given up finds another state and must not start a
  // connection.
  if (state_ != ftpDnsLookup) return;
  if (Error != 0) {
    ForceError(
        500, "500 " + WinsockErrorText(Error) + " (Winsock error #" + std::to_string(Error) + ")");
    Done(Error);
    return;
  }
  try {
    control_->SetAddr(control_->DnsResult());
    control_->SetLocalAddr(localAddr_);
    control_->SetProto("tcp");
    // A proxy without a port of its own is reached on the port set for the server.
    control_->SetPort(connectionType_ == ftpProxy && !proxyPort_.empty() ? proxyPort_ : port_);
    // With a bare LF as the line end, a CR before it stays in the line; ControlLine strips both.
    control_->SetLineEnd(options_.Contains(ftpAcceptLF) ? "\n" : "\r\n");
    control_->SetLineLimit(kFtpMaxReplyLine);
    control_->SetLineMode(true);
    ApplySocks(control_.get());
    // State and pending mark are set before Connect, because ControlLine recognises the greeting
    // by this state and ControlClosed reports a server that hangs up without one as a failure.
    SetState(ftpWaitingBanner);
    replyPending_ = true;
    replyBytes_ = 0;
    control_->Connect();
  } catch (const Exception& E) {
    ForceError(500, "500 " + std::string(E.ClassName()) + ": " + E.Message());
    replyPending_ = false;
    Done(500);
  }
}

void TCustomFtpCli::ControlConnectedEvent(uint16_t Error) {
  if (Error != 0) {
    // A proxy's refusal is told in its own words.
    if (Error > 20000 && Error <= 20017 && !socksError_.empty())
      ForceError(500, "500 SOCKS: " + socksError_ + " (error #" + std::to_string(Error) + ")");
    else
      ForceError(500, "500 " + WinsockErrorText(Error) + " (Winsock error #" +
                          std::to_string(Error) + ")");
    replyPending_ = false;
    // Cleared before Done so that the series is not carried on without a connection.
    continuation_ = false;
    Done(Error);
    if (control_->State() != wsClosed) control_->Close();
    SetState(ftpReady);
    return;
  }
  // The request is not finished yet: the server has still to send its greeting.
  controlConnected_ = true;
}

void TCustomFtpCli::ControlLine() {
  // One whole line (line mode) or the last bytes at a close.
  const int n = control_->RcvdCount();
  std::string line(static_cast<size_t>(std::max(n, 0)), '\0');
  const int got = n > 0 ? control_->Receive(line.data(), n) : 0;
  if (got <= 0) return;
  line.resize(static_cast<size_t>(got));
  // Counts over the lines of one reply and starts again after its final line, so a server cannot
  // keep a multi-line reply going without end.
  replyBytes_ += got;
  if (replyBytes_ > kFtpMaxReply) {
    // The count was over the limit before this line, so the error is already reported and the rest
    // is dropped silently.
    if (replyBytes_ - got > kFtpMaxReply) return;  // already ended
    ForceError(500, "500 Reply longer than " + std::to_string(kFtpMaxReply) + " bytes");
    FireDisplay("! " + lastReplyLine_);
    control_->Close();
    return;
  }
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  lastReplyLine_ = line;
  if (OnResponse) OnResponse(this);
  FireDisplay("< " + line);
  if (line.empty()) return;
  size_t end = 0;
  const int code = FtpLeadingNumber(line, end);
  // A final line starts with a digit and has no '-' behind its number. In "230-Welcome" followed
  // by "230 Logged in" the second line ends the reply; text lines in between that start with a
  // blank are shown but not acted on.
  const bool final = line[0] >= '0' && line[0] <= '9' && !(end < line.size() && line[end] == '-');
  if (!final) return;
  replyBytes_ = 0;
  if (state_ == ftpWaitingBanner) {
    replyCode_ = code;
    replyPending_ = false;
    if (code == 220) {
      SetState(ftpConnected);
      if (OnSessionConnected) OnSessionConnected(this, 0);
      Done(0);
    } else {
      SetErrorMessage(line);
      // Done is not called here. The close leads to ControlClosed, which ends the request with
      // this code.
      commandResult_ = code;
      control_->Close();
    }
    return;
  }
  if (state_ == ftpWaitingResponse) {
    // Cleared before the handler runs, because a handler such as FirstReceiveReply sets it again
    // to wait for the second reply of a transfer.
    replyPending_ = false;
    if (!next_) {
      FireError("Program error: FNext is nil");
      return;
    }
    const ReplyFn f = next_;
    (this->*f)();
  }
}

void TCustomFtpCli::ControlClosed(uint16_t Error) {
  if (controlConnected_) {
    controlConnected_ = false;
    // ftpAbort must survive the close, since Sequencer recognises an aborted series by it.
    if (state_ != ftpAbort) SetState(ftpNotConnected);
    if (OnSessionClosed) OnSessionClosed(this, Error);
  }
  if (state_ != ftpAbort) SetState(ftpInternalReady);
  if (Error != 0) {
    ForceError(500, "500 Control connection closed. " + WinsockErrorText(Error) +
                        " (Winsock error #" + std::to_string(Error) + ")");
  } else if (replyPending_ && commandResult_ == 0 && state_ != ftpAbort) {
    // The server went away before it answered: that is no success.
    ForceError(500, "500 Control connection closed.");
  }
  replyPending_ = false;
  next_ = nullptr;
  CloseLocalFile();
  // An abort during a series lets the sequencer end it with 426.
  Done(state_ == ftpAbort && continuation_ ? 0 : commandResult_);
}
