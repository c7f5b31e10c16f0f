/*
 * Sets up the client's two sockets and hidden window, reports events to the caller, and ends or
 * aborts requests. Socket events and the window's messages enter through handlers that capture the
 * object. A finished step comes to Done, which either lets Sequencer run the next one or closes
 * the request and posts its result to the window. Replies, codes and error text are shared state,
 * so failures are recorded with ForceError before anything is closed or reported.
 */
#include "net/ftp_cli.h"

#include <algorithm>

#include "net/ftp_replies.h"
#include "platform/gui/window_system.h"

// --- Life ----------------------------------------------------------------------

TCustomFtpCli::TCustomFtpCli(TComponent* AOwner) : TComponent(AOwner) {
  // The callback captures this, so the window must not outlive the object; the destructor frees it
  // last, after both sockets.
  window_ = AllocateHWnd(
      [this](HWND, UINT m, WPARAM w, LPARAM l) -> LRESULT { return WindowProcedure(m, w, l); });
  control_ = std::make_unique<TAsyncSocket>();
  data_ = std::make_unique<TAsyncSocket>();
  // File blocks go to the network whole.
  data_->SetBufSize(kDataBlock);
  control_->OnDnsLookupDone = [this](TObject*, uint16_t e) { ControlDnsDone(e); };
  control_->OnSessionConnected = [this](TObject*, uint16_t e) { ControlConnectedEvent(e); };
  control_->OnDataAvailable = [this](TObject*, uint16_t) { ControlLine(); };
  control_->OnSessionClosed = [this](TObject*, uint16_t e) { ControlClosed(e); };
  control_->OnSocksError = [this](TObject*, int, const std::string& m) { socksError_ = m; };
  control_->OnLineLimitExceeded = [this](TObject*, int, bool& clear) {
    // A reply line without an end this long is no reply: the session ends.
    clear = true;
    // Set before Close, so that the 500 is already in place when the close is reported; the
    // display line below also reads lastReplyLine_, which this call fills.
    ForceError(500, "500 Reply line longer than " + std::to_string(kFtpMaxReplyLine) + " bytes");
    FireDisplay("! " + lastReplyLine_);
    control_->Close();
  };
}

TCustomFtpCli::~TCustomFtpCli() {
  CloseLocalFile();
  // Handlers are detached before the sockets go, so that a close during their destruction cannot
  // call into a half-destroyed client.
  for (TAsyncSocket* s : {control_.get(), data_.get()}) {
    s->OnDnsLookupDone = nullptr;
    s->OnSessionConnected = nullptr;
    s->OnDataAvailable = nullptr;
    s->OnSessionClosed = nullptr;
    s->OnSessionAvailable = nullptr;
    s->OnDataSent = nullptr;
    s->OnLineLimitExceeded = nullptr;
  }
  data_.reset();
  control_.reset();
  if (window_) DeallocateHWnd(window_);
}

void TCustomFtpCli::SetConnectionType(TFtpConnectionType V) {
  // FireError returns when OnError is assigned, so the return below is what keeps the type
  // unchanged on an open session.
  if (controlConnected_) {
    FireError("FTP component connected");
    return;
  }
  connectionType_ = V;
  socksAuth_ = false;
  switch (V) {
    // Passive mode is forced for each type but ftpDirect, and SetPassive keeps it so. Going back
    // to ftpDirect leaves passive_ as it stands.
    case ftpProxy:
      passive_ = true;
      break;
    case ftpSocks4:
    case ftpSocks4A:
    case ftpSocks5:
      socksLevel_ = V == ftpSocks4 ? "4" : V == ftpSocks4A ? "4A" : "5";
      socksAuth_ = true;
      passive_ = true;
      break;
    default:
      connectionType_ = ftpDirect;
  }
}

void TCustomFtpCli::ApplySocks(TAsyncSocket* Socket) {
  // Relies on the enum order: ftpDirect and ftpProxy come before ftpSocks4. The sockets are
  // reused, so settings of an earlier SOCKS connection have to be cleared here.
  if (connectionType_ < ftpSocks4 || socksServer_.empty()) {
    Socket->SetSocksServer("");
    Socket->SetSocksAuthentication(socksNoAuthentication);
    return;
  }
  Socket->SetSocksServer(socksServer_);
  Socket->SetSocksPort(socksPort_);
  Socket->SetSocksLevel(socksLevel_);
  Socket->SetSocksUsercode(socksUserCode_);
  Socket->SetSocksPassword(socksPassword_);
  // User-name authentication is offered when there is a user code; a proxy
  // that needs none picks "no authentication" anyway.
  Socket->SetSocksAuthentication(socksAuth_ && !socksUserCode_.empty() ? socksAuthenticateUsercode
                                                                       : socksNoAuthentication);
}

// --- Events and reports -----------------------------------------------------------

void TCustomFtpCli::SetState(TFtpState S) {
  state_ = S;
  if (OnStateChange) OnStateChange(this);
}

void TCustomFtpCli::FireDisplay(const std::string& Msg) {
  if (!OnDisplay) return;
  // The handler gets a copy it may change; the caller's text stays as it was.
  std::string m = Msg;
  OnDisplay(this, m);
}

void TCustomFtpCli::FireDisplayFile(const std::string& Msg) {
  if (!OnDisplayFile) return;
  std::string m = Msg;
  OnDisplayFile(this, m);
}

// True means cancel, the reverse of FireProgress, where false means stop.
bool TCustomFtpCli::FireReadyToTransmit() {
  bool cancel = false;
  if (OnReadyToTransmit) OnReadyToTransmit(this, cancel);
  return cancel;
}

// Comes back to the caller only when OnError is assigned, so callers must return by themselves
// after it.
void TCustomFtpCli::FireError(const std::string& Msg) {
  if (OnError) {
    std::string m = Msg;
    OnError(this, m);
    return;
  }
  throw FtpException(Msg);
}

bool TCustomFtpCli::FireProgress() {
  bool abort = false;
  if (OnProgress)
    OnProgress(this, transferredBytes_ + std::max<int64_t>(resumePosition_, 0), abort);
  if (abort) {
    FireDisplay("! Abort requested");
    CloseData();
    return false;
  }
  return true;
}

void TCustomFtpCli::ReportTransferStats() {
  endTime_ = GetTickCount();
  // The unsigned difference survives a wrap of the tick count: start 0xFFFFFF00 and end 0x00000100
  // give 512 ms.
  const int64_t ms = static_cast<int32_t>(endTime_ - startTime_);
  std::string text = std::to_string(transferredBytes_) + " bytes received/sent in " +
                     std::to_string(ms / 1000) + " seconds";
  if (ms > 0) {
    // Small counts multiply first to keep precision: 500 bytes in 2000 ms give 250. Larger ones
    // divide first, which rounds down to whole thousands: 1000000 bytes in 3000 ms give 333000.
    // The test above keeps a zero time out of the division.
    const int64_t rate =
        transferredBytes_ <= 32767 ? transferredBytes_ * 1000 / ms : transferredBytes_ / ms * 1000;
    text += " (" + std::to_string(rate) + " Bytes/sec)";
  }
  FireDisplay("! " + text);
}

void TCustomFtpCli::HandleBackgroundException(const Exception& E) {
  bool canClose = true;
  if (OnBgException) OnBgException(this, E, canClose);
}

void TCustomFtpCli::ForceError(int Code, const std::string& Line, bool Overwrite) {
  lastReplyLine_ = Line;
  replyCode_ = Code;
  commandResult_ = Code;
  if (Overwrite) errorMessage_.clear();
  SetErrorMessage(Line);
}

LRESULT TCustomFtpCli::WindowProcedure(UINT Msg, WPARAM WParam, LPARAM LParam) {
  // Exceptions stop here and go to OnBgException instead of passing through the window system's
  // dispatch.
  try {
    if (Msg == WM_FTP_REQUEST_DONE) {
      if (OnRequestDone)
        OnRequestDone(this, currentRequest_, static_cast<uint16_t>(WParam & 0xFFFF));
      return 0;
    }
    if (Msg == WM_FTP_SEND_DATA) {
      // The clock for the transfer statistics starts when the message is handled, just before the
      // first block is sent.
      startTime_ = GetTickCount();
      SendData(0);
      return 0;
    }
    return DefWindowProc(window_, Msg, WParam, LParam);
  } catch (const Exception& E) {
    HandleBackgroundException(E);
  }
  return 0;
}

// --- Completion ----------------------------------------------------

void TCustomFtpCli::Done(int Error) {
  // A request can be ended from several places, such as a close and an abort; only the first call
  // counts.
  if (requestDone_) return;
  requestDone_ = true;
  if (Error == 0 && continuation_) {
    // ftpAbort and ftpPasvReady stay visible to Sequencer instead of being replaced.
    if (state_ != ftpAbort && state_ != ftpPasvReady) SetState(ftpInternalReady);
    Sequencer();
    return;
  }
  SetState(ftpReady);
  CloseData();
  // A multi-step request reports the reply saved on the way rather than that of its last step; -1
  // means none was saved.
  if (multiStep_ && savedReplyCode_ >= 0) {
    lastReplyLine_ = savedReplyLine_;
    replyCode_ = savedReplyCode_;
  }
  multiStep_ = false;
  continuation_ = false;
  // Posted, not called, so OnRequestDone runs from the message loop after the current socket
  // handler has returned.
  PostMessage(window_, WM_FTP_REQUEST_DONE, static_cast<WPARAM>(Error & 0xFFFF), 0);
}

// --- Abort ----------------------------------------------------------------------------

void TCustomFtpCli::AbortRequest() {
  // Kept because SetState overwrites it, and the DNS test below needs to know whether a lookup was
  // running.
  const TFtpState before = state_;
  // A single command cut off is no success.
  if (!requestDone_ && !multiStep_) ForceError(426, "426 Operation aborted.");
  SetState(ftpAbort);
  CloseLocalFile();
  if (before == ftpDnsLookup) control_->CancelDnsLookup();
  if (control_->State() != wsClosed || control_->HSocket() != INVALID_SOCKET) control_->Abort();
  // A close that was not reported (the connection was still being made)
  // still ends the request.
  if (!requestDone_) {
    controlConnected_ = false;
    replyPending_ = false;
    // With 0, a multi-step request that has continuation_ set goes on into Sequencer under
    // ftpAbort; a single command ends with its failure code.
    Done(multiStep_ ? 0 : commandResult_);
  }
  CloseData();
  CloseLocalFile();
  controlConnected_ = false;
  replyPending_ = false;
  SetState(ftpReady);
}
