#include "net/ftp_cli.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gui/window_system.h"
#include "platform/net/winsock.h"
#include "platform/rtl/paths.h"

namespace {
// The longest reply line the control connection holds; a longer one ends
// the session.
constexpr int kMaxReplyLine = 4095;
// The most bytes of one reply, all its lines together: a reply that goes
// on for ever ends the session.
constexpr int64_t kMaxReply = 65536;
// Bytes read from or written to the data connection in one go.
constexpr int kDataBlock = 65536;
constexpr const char* kMaskedPass = "PASS ********";

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The number at the start of a reply line after blanks, with its sign, and
// whether digits directly followed by "-" make it a continuation.
int LeadingNumber(const std::string& s, size_t& end) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  int64_t n = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    n = n * 10 + (s[i++] - '0');
    if (n > 100000000) n = 100000000;
  }
  end = i;
  return static_cast<int>(neg ? -n : n);
}

// The number of a SIZE reply ("213 <digits>"): decimal digits only,
// nothing but spaces behind them; false for anything else ("-5", "0x10",
// no number) and for more digits than a file size can hold.
bool ReadSizeReply(const std::string& line, int64_t& size) {
  size_t i = 0;
  LeadingNumber(line, i);
  if (i >= line.size() || line[i] != ' ') return false;
  while (i < line.size() && line[i] == ' ') ++i;
  size = 0;
  const size_t first = i;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    if (size > (INT64_MAX - 9) / 10) return false;
    size = size * 10 + (line[i] - '0');
  }
  if (i == first) return false;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\r' || line[i] == '\n')) ++i;
  return i == line.size();
}

// The six numbers of a passive reply: "227 Entering Passive Mode
// (h1,h2,h3,h4,p1,p2)", or the same without parentheses as some servers
// write it (the numbers start at the first digit behind the code). Each
// number has one to three digits and is at most 255; the list ends at its
// ")" or, without "(", at the end, a space or a full stop.
bool ReadPassiveNumbers(const std::string& reply, int (&nums)[6]) {
  size_t i = reply.find('(');
  const bool paren = i != std::string::npos;
  if (paren) {
    ++i;
  } else {
    i = reply.size() > 3 ? 3 : reply.size();
    while (i < reply.size() && !(reply[i] >= '0' && reply[i] <= '9')) ++i;
  }
  for (int k = 0; k < 6; ++k) {
    if (k > 0) {
      if (i >= reply.size() || reply[i] != ',') return false;
      ++i;
    }
    int v = 0, digits = 0;
    while (i < reply.size() && reply[i] >= '0' && reply[i] <= '9' && digits < 4) {
      v = v * 10 + (reply[i++] - '0');
      ++digits;
    }
    if (digits == 0 || digits > 3 || v > 255) return false;
    nums[k] = v;
  }
  if (paren) return i < reply.size() && reply[i] == ')';
  return i == reply.size() || reply[i] == ' ' || reply[i] == '.' || reply[i] == '\r' ||
         reply[i] == '\n';
}

int ReplyNumber(const std::string& s) {
  size_t end = 0;
  return LeadingNumber(s, end);
}

std::string QuotedText(const std::string& line) {
  const size_t q = line.find('"');
  if (q == std::string::npos) return {};
  std::string out;
  for (size_t i = q + 1; i < line.size(); ++i) {
    if (line[i] == '"') {
      if (i + 1 < line.size() && line[i + 1] == '"') {
        out += '"';
        ++i;
        continue;
      }
      break;
    }
    out += line[i];
  }
  return out;
}

bool WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}
}  // namespace

// --- Life ----------------------------------------------------------------------

TCustomFtpCli::TCustomFtpCli(TComponent* AOwner) : TComponent(AOwner) {
  window_ = AllocateHWnd([this](HWND, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    return WindowProcedure(m, w, l);
  });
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
    ForceError(500, "500 Reply line longer than " + std::to_string(kMaxReplyLine) + " bytes");
    FireDisplay("! " + lastReplyLine_);
    control_->Close();
  };
}

TCustomFtpCli::~TCustomFtpCli() {
  CloseLocalFile();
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
  if (controlConnected_) {
    FireError("FTP component connected");
    return;
  }
  connectionType_ = V;
  socksAuth_ = false;
  switch (V) {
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
  Socket->SetSocksAuthentication(socksAuth_ && !socksUserCode_.empty()
                                     ? socksAuthenticateUsercode
                                     : socksNoAuthentication);
}

// --- Events and reports -----------------------------------------------------------

void TCustomFtpCli::SetState(TFtpState S) {
  state_ = S;
  if (OnStateChange) OnStateChange(this);
}

void TCustomFtpCli::FireDisplay(const std::string& Msg) {
  if (!OnDisplay) return;
  std::string m = Msg;
  OnDisplay(this, m);
}

void TCustomFtpCli::FireDisplayFile(const std::string& Msg) {
  if (!OnDisplayFile) return;
  std::string m = Msg;
  OnDisplayFile(this, m);
}

bool TCustomFtpCli::FireReadyToTransmit() {
  bool cancel = false;
  if (OnReadyToTransmit) OnReadyToTransmit(this, cancel);
  return cancel;
}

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
  if (OnProgress) OnProgress(this, transferredBytes_ + std::max<int64_t>(resumePosition_, 0), abort);
  if (abort) {
    FireDisplay("! Abort requested");
    CloseData();
    return false;
  }
  return true;
}

void TCustomFtpCli::ReportTransferStats() {
  endTime_ = GetTickCount();
  const int64_t ms = static_cast<int32_t>(endTime_ - startTime_);
  std::string text = std::to_string(transferredBytes_) + " bytes received/sent in " +
                     std::to_string(ms / 1000) + " seconds";
  if (ms > 0) {
    const int64_t rate = transferredBytes_ <= 32767 ? transferredBytes_ * 1000 / ms
                                                    : transferredBytes_ / ms * 1000;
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
  try {
    if (Msg == WM_FTP_REQUEST_DONE) {
      if (OnRequestDone) OnRequestDone(this, currentRequest_, static_cast<uint16_t>(WParam & 0xFFFF));
      return 0;
    }
    if (Msg == WM_FTP_SEND_DATA) {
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

// --- Commands ---------------------------------------------------------------------

void TCustomFtpCli::SendCommand(const std::string& Line) {
  // The password goes out, but is shown to nobody.
  const bool isPass = Line.compare(0, 5, "PASS ") == 0;
  std::string shown = isPass ? std::string(kMaskedPass) : Line;
  if (OnCommand) OnCommand(this, shown);
  const std::string sent = isPass && shown == kMaskedPass ? Line : shown;
  FireDisplay("> " + shown);
  if (control_->State() == wsConnected) control_->SendString(sent + "\r\n");
}

void TCustomFtpCli::CheckReady() {
  if (state_ != ftpReady && state_ != ftpInternalReady) FireError("FTP component not ready");
}

void TCustomFtpCli::ExecuteCommand(TFtpRequest Kind, const std::string& Line,
                                   std::initializer_list<int> Accepted, ReplyFn After,
                                   bool SkipReadyTest) {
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
  if (!multiStep_) currentRequest_ = Kind;
  int i = 0;
  for (int c : Accepted)
    if (i < 15) accepted_[i++] = c;
  accepted_[i] = 0;
  requestDone_ = false;
  next_ = &TCustomFtpCli::StandardReply;
  after_ = After;
  errorMessage_.clear();
  SetState(ftpWaitingResponse);
  replyPending_ = true;
  SendCommand(Line);
}

void TCustomFtpCli::StandardReply() {
  replyCode_ = ReplyNumber(lastReplyLine_);
  bool ok;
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
  if (passive_ && replyCode_ == 227) {
    SetState(ftpPasvReady);
    passiveReply_ = lastReplyLine_;
  }
  if (ok) {
    if (currentStep_ == stCwd || currentStep_ == stMkd || currentStep_ == stPwd ||
        currentStep_ == stCdup)
      quotedDirectory_ = QuotedText(lastReplyLine_);
    if (currentStep_ == stSize) sizeFileName_ = hostFileName_;
    if (currentStep_ == stSize && !ReadSizeReply(lastReplyLine_, remoteFileSize_)) {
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
    const ReplyFn a = after_;
    after_ = nullptr;
    (this->*a)();
    return;
  }
  Done(commandResult_);
}

void TCustomFtpCli::SendUser() {
  currentStep_ = stUser;
  if (userName_.empty()) {
    FireError("UserName emtpy");
    return;
  }
  std::string line = "USER " + userName_;
  if (connectionType_ == ftpProxy) {
    line += "@" + hostName_;
    if (Lower(port_) != "ftp" && port_ != "21") line += ":" + port_;
  }
  ExecuteCommand(ftpRqUser, line, {331, 230});
}

void TCustomFtpCli::SendPass() {
  currentStep_ = stPass;
  if (passWord_.empty()) {
    FireError("Password emtpy");
    return;
  }
  ExecuteCommand(ftpRqPass, "PASS " + passWord_, {230});
}

void TCustomFtpCli::SendCwd() {
  currentStep_ = stCwd;
  if (hostDirName_.empty()) {
    FireError("HostDirName emtpy");
    return;
  }
  ExecuteCommand(ftpRqCwd, "CWD " + hostDirName_, {200, 250, 257});
}

void TCustomFtpCli::SendSize() {
  currentStep_ = stSize;
  remoteFileSize_ = 0;
  sizeFileName_.clear();
  ExecuteCommand(ftpRqSize, "SIZE " + hostFileName_, {213});
}

void TCustomFtpCli::SendMkd() {
  currentStep_ = stMkd;
  ExecuteCommand(ftpRqMkd, "MKD " + hostFileName_, {250, 257});
}

void TCustomFtpCli::SendRmd() {
  currentStep_ = stRmd;
  ExecuteCommand(ftpRqRmd, "RMD " + hostFileName_, {250, 257});
}

void TCustomFtpCli::SendRnfr() {
  currentStep_ = stRnfr;
  ExecuteCommand(ftpRqRnfr, "RNFR " + hostFileName_, {350});
}

void TCustomFtpCli::SendRnto() {
  currentStep_ = stRnto;
  ExecuteCommand(ftpRqRnto, "RNTO " + localFileName_, {200, 250, 257});
}

void TCustomFtpCli::QuitAction() { control_->Close(); }

void TCustomFtpCli::SendQuit() {
  currentStep_ = stQuit;
  CloseLocalFile();
  ExecuteCommand(ftpRqQuit, "QUIT", {221}, &TCustomFtpCli::QuitAction);
}

void TCustomFtpCli::SendSyst() {
  currentStep_ = stSyst;
  ExecuteCommand(ftpRqSyst, "SYST", {215});
}

void TCustomFtpCli::SendDele() {
  currentStep_ = stDele;
  ExecuteCommand(ftpRqDele, "DELE " + hostFileName_, {250, 257});
}

void TCustomFtpCli::SendPwd() {
  currentStep_ = stPwd;
  ExecuteCommand(ftpRqPwd, "PWD", {250, 257});
}

void TCustomFtpCli::SendQuote() {
  currentStep_ = stQuote;
  ExecuteCommand(ftpRqQuote, localFileName_, {});
}

void TCustomFtpCli::SendType() {
  currentStep_ = stType;
  ExecuteCommand(ftpRqType, std::string("TYPE ") + typeChar_, {200});
}

void TCustomFtpCli::SendTypeBinary() {
  SetBinary(true);
  SendType();
}

void TCustomFtpCli::SendTypeAscii() {
  SetBinary(false);
  SendType();
}

void TCustomFtpCli::SendCdup() {
  currentStep_ = stCdup;
  ExecuteCommand(ftpRqCdup, "CDUP", {250, 257});
}

void TCustomFtpCli::SendAbor() {
  currentStep_ = stAbor;
  ExecuteCommand(ftpRqAbor, "ABOR", {});
}

void TCustomFtpCli::SendRest() {
  currentStep_ = stRest;
  if (currentRequest_ != ftpRqRestartPut && currentRequest_ != ftpRqSessionRestartPut &&
      !options_.Contains(ftpNoAutoResumeAt)) {
    struct stat st{};
    resumePosition_ = ::stat(MapFilePath(localFileName_).c_str(), &st) == 0 ? st.st_size : -1;
  }
  if (resumePosition_ <= 0) {
    // Nothing to resume: the step is done.
    if (!multiStep_) currentRequest_ = ftpRqRest;
    requestDone_ = false;
    commandResult_ = 0;
    Done(0);
    return;
  }
  ExecuteCommand(ftpRqRest, "REST " + std::to_string(resumePosition_), {}, nullptr,
                 state_ == ftpPasvReady);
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
  if (state_ != ftpDnsLookup) return;
  if (Error != 0) {
    ForceError(500, "500 " + WinsockErrorText(Error) + " (Winsock error #" +
                        std::to_string(Error) + ")");
    Done(Error);
    return;
  }
  try {
    control_->SetAddr(control_->DnsResult());
    control_->SetLocalAddr(localAddr_);
    control_->SetProto("tcp");
    control_->SetPort(connectionType_ == ftpProxy && !proxyPort_.empty() ? proxyPort_ : port_);
    control_->SetLineEnd(options_.Contains(ftpAcceptLF) ? "\n" : "\r\n");
    control_->SetLineLimit(kMaxReplyLine);
    control_->SetLineMode(true);
    ApplySocks(control_.get());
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
    continuation_ = false;
    Done(Error);
    if (control_->State() != wsClosed) control_->Close();
    SetState(ftpReady);
    return;
  }
  controlConnected_ = true;
}

void TCustomFtpCli::ControlLine() {
  // One whole line (line mode) or the last bytes at a close.
  const int n = control_->RcvdCount();
  std::string line(static_cast<size_t>(std::max(n, 0)), '\0');
  const int got = n > 0 ? control_->Receive(line.data(), n) : 0;
  if (got <= 0) return;
  line.resize(static_cast<size_t>(got));
  replyBytes_ += got;
  if (replyBytes_ > kMaxReply) {
    if (replyBytes_ - got > kMaxReply) return;  // already ended
    ForceError(500, "500 Reply longer than " + std::to_string(kMaxReply) + " bytes");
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
  const int code = LeadingNumber(line, end);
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
      commandResult_ = code;
      control_->Close();
    }
    return;
  }
  if (state_ == ftpWaitingResponse) {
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

// --- Completion and multi-step requests ----------------------------------------------------

void TCustomFtpCli::Done(int Error) {
  if (requestDone_) return;
  requestDone_ = true;
  if (Error == 0 && continuation_) {
    if (state_ != ftpAbort && state_ != ftpPasvReady) SetState(ftpInternalReady);
    Sequencer();
    return;
  }
  SetState(ftpReady);
  CloseData();
  if (multiStep_ && savedReplyCode_ >= 0) {
    lastReplyLine_ = savedReplyLine_;
    replyCode_ = savedReplyCode_;
  }
  multiStep_ = false;
  continuation_ = false;
  PostMessage(window_, WM_FTP_REQUEST_DONE, static_cast<WPARAM>(Error & 0xFFFF), 0);
}

void TCustomFtpCli::StartMulti(TFtpRequest Kind, std::initializer_list<int> Steps) {
  uint32_t set = 0;
  for (int s : Steps) set |= 1u << s;
  if (controlConnected_ && (set & (1u << stConnect))) {
    FireError("FTP component already connected");
    return;
  }
  if (state_ != ftpReady) {
    FireError("FTP component not ready");
    return;
  }
  savedReplyLine_ = lastReplyLine_;
  savedReplyCode_ = -1;
  currentRequest_ = Kind;
  commandResult_ = 0;
  steps_ = set;
  currentStep_ = previousStep_ = 0;
  requestResult_ = 0;
  multiStep_ = true;
  lastReplyLine_.clear();
  errorMessage_.clear();
  continuation_ = false;
  Sequencer();
}

void TCustomFtpCli::Sequencer() {
  static const int kOrder[] = {stConnect, stUser, stPass, stCwd,  stCdup, stType, stPort, stRest,
                               stRetr,    stStor, stAppe, stList, stNlst, stSyst, stMkd,  stRmd,
                               stRnfr,    stRnto, stSize, stDele, stPwd,  stAbor, stQuote, stQuit};
  if (state_ == ftpAbort) {
    steps_ = 0;
    requestResult_ = 426;
    commandResult_ = 426;
    errorMessage_ = "426 Operation aborted.";
  }
  continuation_ = true;
  for (;;) {
    int step = 0;
    for (int s : kOrder)
      if (HasStep(s)) {
        step = s;
        break;
      }
    if (step == 0) {
      continuation_ = false;
      requestDone_ = false;
      Done(requestResult_);
      return;
    }
    steps_ &= ~(1u << step);
    previousStep_ = currentStep_;
    // A 230 to USER logs in without a password.
    if (step == stPass && previousStep_ == stUser && replyCode_ != 331) continue;
    if (step == stCwd && hostDirName_.empty()) continue;
    if (step == stRetr &&
        !(previousStep_ == stRest && replyCode_ == 350 && resumePosition_ >= 0))
      resumePosition_ = 0;
    if (step == stQuit) {
      savedReplyLine_ = lastReplyLine_;
      savedReplyCode_ = replyCode_;
    }
    RunStep(step);
    return;
  }
}

void TCustomFtpCli::RunStep(int Step) {
  try {
    switch (Step) {
      case stConnect: ConnectControl(); break;
      case stUser: SendUser(); break;
      case stPass: SendPass(); break;
      case stCwd: SendCwd(); break;
      case stSize: SendSize(); break;
      case stMkd: SendMkd(); break;
      case stRmd: SendRmd(); break;
      case stRnfr: SendRnfr(); break;
      case stRnto: SendRnto(); break;
      case stRetr: StartRetr(); break;
      case stList: StartList(); break;
      case stQuit: SendQuit(); break;
      case stSyst: SendSyst(); break;
      case stDele: SendDele(); break;
      case stPwd: SendPwd(); break;
      case stQuote: SendQuote(); break;
      case stStor: StartStor(); break;
      case stType: SendType(); break;
      case stRest: SendRest(); break;
      case stCdup: SendCdup(); break;
      case stNlst: StartNlst(); break;
      case stAppe: StartAppe(); break;
      case stPort: SendPort(); break;
      case stAbor: SendAbor(); break;
      default: break;
    }
  } catch (const Exception& E) {
    // A step that cannot start (the connection is gone, a name is empty)
    // ends the request instead of leaving it waiting.
    continuation_ = false;
    steps_ = 0;
    requestDone_ = false;
    ForceError(500, "500 " + E.Message());
    Done(500);
  }
}

void TCustomFtpCli::BeginOpen() { StartMulti(ftpRqOpen, {stConnect, stUser, stPass}); }
void TCustomFtpCli::BeginGet() { StartMulti(ftpRqGet, {stPort, stRetr}); }
void TCustomFtpCli::BeginPut() { StartMulti(ftpRqPut, {stPort, stStor}); }
void TCustomFtpCli::BeginAppend() { StartMulti(ftpRqAppend, {stPort, stAppe}); }
void TCustomFtpCli::BeginList() { StartMulti(ftpRqList, {stPort, stList}); }
void TCustomFtpCli::BeginNameList() { StartMulti(ftpRqNameList, {stPort, stNlst}); }
void TCustomFtpCli::BeginRename() { StartMulti(ftpRqRename, {stRnfr, stRnto}); }
void TCustomFtpCli::BeginRestartGet() { StartMulti(ftpRqRestartGet, {stPort, stRest, stRetr}); }
void TCustomFtpCli::BeginRestartPut() { StartMulti(ftpRqRestartPut, {stPort, stRest, stStor}); }
void TCustomFtpCli::BeginSessionGet() {
  StartMulti(ftpRqSessionGet, {stConnect, stUser, stPass, stCwd, stType, stPort, stRetr, stQuit});
}
void TCustomFtpCli::BeginSessionPut() {
  StartMulti(ftpRqSessionPut, {stConnect, stUser, stPass, stCwd, stType, stPort, stStor, stQuit});
}
void TCustomFtpCli::BeginSessionAppend() {
  StartMulti(ftpRqSessionPut, {stConnect, stUser, stPass, stCwd, stType, stPort, stAppe, stQuit});
}
void TCustomFtpCli::BeginSessionRestartGet() {
  StartMulti(ftpRqSessionRestartGet,
             {stConnect, stUser, stPass, stCwd, stType, stPort, stRest, stRetr, stQuit});
}
void TCustomFtpCli::BeginSessionRestartPut() {
  StartMulti(ftpRqSessionRestartPut,
             {stConnect, stUser, stPass, stCwd, stType, stPort, stRest, stStor, stQuit});
}
void TCustomFtpCli::BeginSessionList() {
  StartMulti(ftpRqSessionList, {stConnect, stUser, stPass, stCwd, stPort, stList, stQuit});
}
void TCustomFtpCli::BeginSessionNameList() {
  StartMulti(ftpRqSessionNameList, {stConnect, stUser, stPass, stCwd, stPort, stNlst, stQuit});
}
void TCustomFtpCli::BeginSessionSyst() {
  StartMulti(ftpRqSessionSyst, {stConnect, stUser, stPass, stSyst, stQuit});
}
void TCustomFtpCli::BeginSessionSize() {
  StartMulti(ftpRqSize, {stConnect, stUser, stPass, stCwd, stSize, stQuit});
}
void TCustomFtpCli::BeginSessionDele() {
  StartMulti(ftpRqSessionDele, {stConnect, stUser, stPass, stCwd, stDele, stQuit});
}
void TCustomFtpCli::BeginSessionMkd() {
  StartMulti(ftpRqSessionMkd, {stConnect, stUser, stPass, stCwd, stMkd, stQuit});
}
void TCustomFtpCli::BeginSessionRmd() {
  StartMulti(ftpRqSessionRmd, {stConnect, stUser, stPass, stCwd, stRmd, stQuit});
}
void TCustomFtpCli::BeginSessionRename() {
  StartMulti(ftpRqSessionRename, {stConnect, stUser, stPass, stCwd, stRnfr, stRnto, stQuit});
}
void TCustomFtpCli::BeginSessionQuote() {
  StartMulti(ftpRqSessionQuote, {stConnect, stUser, stPass, stCwd, stQuote, stQuit});
}

// --- Abort ----------------------------------------------------------------------------

void TCustomFtpCli::AbortRequest() {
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
    Done(multiStep_ ? 0 : commandResult_);
  }
  CloseData();
  CloseLocalFile();
  controlConnected_ = false;
  replyPending_ = false;
  SetState(ftpReady);
}

void TCustomFtpCli::StopTransfer(int Code, const std::string& Line) {
  FireDisplay("! " + Line);
  ForceError(Code, Line);
  next_ = nullptr;
  replyPending_ = false;
  continuation_ = false;
  steps_ = 0;
  resumePosition_ = 0;
  CloseData();
  CloseLocalFile();
  // The close ends the request with the cause kept; one that was not
  // reported (the connection was gone already) ends it here.
  if (control_->State() != wsClosed || control_->HSocket() != INVALID_SOCKET) control_->Abort();
  controlConnected_ = false;
  Done(Code);
}

// --- Local file and data connection --------------------------------------------------------

void TCustomFtpCli::CloseLocalFile() {
  if (localFile_ >= 0) ::close(localFile_);
  localFile_ = -1;
}

void TCustomFtpCli::CloseData() {
  if (data_->State() != wsClosed || data_->HSocket() != INVALID_SOCKET) {
    data_->OnSessionClosed = nullptr;
    data_->OnDataAvailable = nullptr;
    data_->OnDataSent = nullptr;
    data_->Abort();
  }
}

void TCustomFtpCli::SendPort() {
  currentStep_ = stPort;
  CheckReady();
  CloseData();
  data_->SetProto("tcp");
  data_->SetAddr("0.0.0.0");
  data_->SetPort("0");
  data_->OnSessionAvailable = nullptr;
  data_->OnSessionClosed = nullptr;
  data_->OnDataAvailable = nullptr;
  std::string line = "PASV";
  if (!passive_) {
    if (HasStep(stRetr) || HasStep(stList) || HasStep(stNlst))
      data_->OnSessionAvailable = [this](TObject*, uint16_t) { ReceiveAccept(); };
    else
      data_->OnSessionAvailable = [this](TObject*, uint16_t) { SendAccept(); };
    data_->SetLingerOnOff(wsLingerOn);
    data_->SetLingerTimeout(10);
    data_->SetSocksServer("");
    data_->Listen();
    sockaddr_in local{};
    int len = sizeof local;
    data_->LocalSockAddr(local, len);
    const unsigned p = ntohs(local.sin_port);
    sockaddr_in ctl{};
    len = sizeof ctl;
    control_->LocalSockAddr(ctl, len);
    const auto* a = reinterpret_cast<const unsigned char*>(&ctl.sin_addr.s_addr);
    if (control_->Addr() == "127.0.0.1")
      line = "PORT 127,0,0,1," + std::to_string(p / 256) + "," + std::to_string(p % 256);
    else
      line = "PORT " + std::to_string(a[0]) + "," + std::to_string(a[1]) + "," +
             std::to_string(a[2]) + "," + std::to_string(a[3]) + "," + std::to_string(p / 256) +
             "," + std::to_string(p % 256);
  }
  transferredBytes_ = 0;
  ExecuteCommand(ftpRqPort, line, {200, 227});
}

bool TCustomFtpCli::ReadPassiveReply() {
  int nums[6];
  if (!ReadPassiveNumbers(passiveReply_, nums)) return false;
  const std::string addr = std::to_string(nums[0]) + "." + std::to_string(nums[1]) + "." +
                           std::to_string(nums[2]) + "." + std::to_string(nums[3]);
  // The data connection goes only to the server the control connection
  // talks to: a reply naming another host would send the file there (or
  // fetch it from there).
  if (addr != control_->Addr()) {
    passiveElsewhere_ = addr;
    return false;
  }
  const unsigned port = static_cast<unsigned>(nums[4] * 256 + nums[5]);
  data_->SetPort(std::to_string(port));
  data_->SetAddr(addr);
  data_->SetLocalAddr(localAddr_);
  return true;
}

bool TCustomFtpCli::OpenLocalForWriting() {
  CloseLocalFile();
  if (resumePosition_ > 0) {
    localFile_ = ::open(MapFilePath(localFileName_).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (localFile_ >= 0 && ::lseek(localFile_, resumePosition_, SEEK_SET) < 0) CloseLocalFile();
  } else {
    localFile_ =
        ::open(MapFilePath(localFileName_).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  }
  return localFile_ >= 0;
}

void TCustomFtpCli::WireReceiving() {
  data_->OnSessionClosed = [this](TObject*, uint16_t e) { ReceiveClosed(e); };
  data_->OnDataAvailable = [this](TObject*, uint16_t) { ReceiveData(); };
  data_->OnDataSent = nullptr;
  startTime_ = GetTickCount();
}

void TCustomFtpCli::StartReceive(TFtpRequest Kind, const char* Word) {
  if (!controlConnected_) {
    FireError(std::string(Word) + ": not connected");
    return;
  }
  if (localFileName_.empty() && !displayFileFlag_) {
    FireError("LocalFileName empty");
    return;
  }
  if (!multiStep_) currentRequest_ = Kind;
  transferWord_ = Word;
  transferComplete_ = receivingClosed_ = false;
  requestDone_ = false;
  transferredBytes_ = 0;
  dataError_ = 0;
  expectedSize_ = -1;
  data_->OnSessionAvailable = [this](TObject*, uint16_t) { ReceiveAccept(); };
  if (!displayFileFlag_ || !localFileName_.empty()) {
    if (!displayFileFlag_ && !OpenLocalForWriting()) {
      ForceError(550, "Unable to open local file " + localFileName_);
      CloseData();
      Done(550);
      return;
    }
  }
  if (passive_) {
    try {
      ConnectPassiveData([this](uint16_t e) { ReceiveConnected(e); });
    } catch (const Exception& E) {
      ForceError(550, "550 " + std::string(E.ClassName()) + ": " + E.Message());
      CloseData();
      CloseLocalFile();
      Done(550);
      return;
    }
  }
  SetState(ftpWaitingResponse);
  next_ = &TCustomFtpCli::FirstReceiveReply;
  replyPending_ = true;
  SendCommand(transferWord_ + (hostFileName_.empty() ? "" : " " + hostFileName_));
}

// Opens the data connection to the address of the last PASV reply; the
// handler is called when it is made. Raises when the reply holds none.
void TCustomFtpCli::ConnectPassiveData(std::function<void(uint16_t)> OnConnected) {
  passiveElsewhere_.clear();
  if (!ReadPassiveReply()) {
    if (!passiveElsewhere_.empty())
      throw FtpException("passive reply names " + passiveElsewhere_ + ", not the server " +
                         control_->Addr() + ": data connection refused");
    throw EConvertError("'" + passiveReply_ + "' is no passive reply");
  }
  data_->OnSessionConnected = [OnConnected = std::move(OnConnected)](TObject*, uint16_t e) {
    OnConnected(e);
  };
  data_->SetLingerOnOff(wsLingerOff);
  data_->SetLingerTimeout(0);
  data_->SetComponentOptions(TAsyncSocketOptions{wsoNoReceiveLoop});
  ApplySocks(data_.get());
  data_->Connect();
}

void TCustomFtpCli::StartRetr() {
  currentStep_ = stRetr;
  StartReceive(ftpRqGet, "RETR");
}
void TCustomFtpCli::StartList() {
  currentStep_ = stList;
  StartReceive(ftpRqList, "LIST");
}
void TCustomFtpCli::StartNlst() {
  currentStep_ = stNlst;
  StartReceive(ftpRqNameList, "NLST");
}

void TCustomFtpCli::FirstReceiveReply() {
  replyCode_ = ReplyNumber(lastReplyLine_);
  if ((replyCode_ >= 150 && replyCode_ <= 159) || replyCode_ == 125) {
    // The size of a file (a listing has none): a "(N bytes)" in this
    // reply, or the SIZE reply for the same file.
    const bool file = transferWord_ == "RETR";
    expectedSize_ = file && sizeFileName_ == hostFileName_ ? remoteFileSize_ : -1;
    const size_t open = lastReplyLine_.rfind('(');
    if (file && open != std::string::npos) {
      int64_t n = 0;
      size_t i = open + 1;
      for (; i < lastReplyLine_.size() && lastReplyLine_[i] >= '0' && lastReplyLine_[i] <= '9' &&
             n < INT64_MAX / 100;
           ++i)
        n = n * 10 + (lastReplyLine_[i] - '0');
      if (i > open + 1 && lastReplyLine_.compare(i, 7, " bytes)") == 0) expectedSize_ = n;
    }
    if (replySizeLimit_ > 0 && expectedSize_ > replySizeLimit_) {
      StopTransfer(426, "426 File of " + std::to_string(expectedSize_) +
                            " bytes longer than ReplySizeLimit (" +
                            std::to_string(replySizeLimit_) + " bytes)");
      return;
    }
    next_ = &TCustomFtpCli::SecondReceiveReply;
    replyPending_ = true;
    return;
  }
  SetErrorMessage(lastReplyLine_);
  next_ = nullptr;
  CloseData();
  CloseLocalFile();
  resumePosition_ = 0;
  commandResult_ = replyCode_;
  Done(replyCode_);
}

void TCustomFtpCli::SecondReceiveReply() {
  replyCode_ = ReplyNumber(lastReplyLine_);
  next_ = nullptr;
  if (replyCode_ == 125 || replyCode_ == 226 || replyCode_ == 250) {
    transferComplete_ = true;
    EndTest(receivingClosed_);
    return;
  }
  SetErrorMessage(lastReplyLine_);
  CloseLocalFile();
  CloseData();
  FireDisplay("! RETR/LIST/NLST Failed");
  commandResult_ = replyCode_;
  Done(replyCode_);
}

bool TCustomFtpCli::FromServer(SOCKET Handle) {
  sockaddr_in peer{};
  int len = sizeof peer;
  if (winsock::getpeername(Handle, reinterpret_cast<sockaddr*>(&peer), &len) != 0 ||
      peer.sin_family != AF_INET)
    return false;
  // The address the control connection was made to (through a SOCKS proxy,
  // whose own address is the control connection's peer, the address the
  // session was asked for), as the passive reply is checked.
  return peer.sin_addr.s_addr == winsock::inet_addr(control_->Addr().c_str());
}

// An active data connection is taken only from the server the control
// connection talks to (as a passive one goes only there); another host's
// is closed unread and the listening goes on.
bool TCustomFtpCli::AcceptFromServer(SOCKET& Handle) {
  Handle = data_->Accept();
  if (Handle == INVALID_SOCKET) return false;
  if (FromServer(Handle)) return true;
  winsock::closesocket(Handle);
  Handle = INVALID_SOCKET;
  FireDisplay("! Data connection from another host than the server refused");
  return false;
}

void TCustomFtpCli::ReceiveAccept() {
  SOCKET h = INVALID_SOCKET;
  if (!AcceptFromServer(h)) return;
  data_->OnSessionAvailable = nullptr;
  data_->Close();
  WireReceiving();
  data_->SetLingerOnOff(wsLingerOff);
  data_->AdoptHandle(h);
  data_->SetComponentOptions(TAsyncSocketOptions{wsoNoReceiveLoop});
}

void TCustomFtpCli::ReceiveConnected(uint16_t Error) {
  if (Error != 0) {
    ForceError(550, "Unable to establish data connection, error #" + std::to_string(Error));
    next_ = nullptr;
    CloseData();
    CloseLocalFile();
    Done(550);
    return;
  }
  WireReceiving();
}

void TCustomFtpCli::ReceiveData() {
  if (!FireProgress()) return;
  static thread_local std::vector<char> block(kDataBlock);
  const int n = data_->Receive(block.data(), kDataBlock);
  if (n > 0) {
    if (replySizeLimit_ > 0 && transferredBytes_ + n > replySizeLimit_) {
      StopTransfer(426, "426 Transfer longer than ReplySizeLimit (" +
                            std::to_string(replySizeLimit_) + " bytes)");
      return;
    }
    transferredBytes_ += n;
    if (localFile_ >= 0 && !WriteAll(localFile_, block.data(), static_cast<size_t>(n))) {
      StopTransfer(550,
                   "550 Error writing local file " + localFileName_ + ": " + std::strerror(errno));
      return;
    }
    if (displayFileFlag_) {
      int i = 0;
      if (block[0] == '\r' || block[0] == '\n') FireDisplayFile("");
      while (i < n) {
        while (i < n && (block[i] == '\r' || block[i] == '\n')) ++i;
        const int s = i;
        while (i < n && block[i] != '\r' && block[i] != '\n') ++i;
        if (i > s) FireDisplayFile(std::string(block.data() + s, static_cast<size_t>(i - s)));
      }
    }
    return;
  }
  if (n < 0 && data_->State() == wsConnected && data_->LastError() != WSAEWOULDBLOCK) {
    FireDisplay("! Data: Receive error " + std::to_string(data_->LastError()));
    data_->Shutdown(2);
  }
}

void TCustomFtpCli::ReceiveClosed(uint16_t Error) {
  CloseLocalFile();
  receivingClosed_ = true;
  dataError_ = Error;
  EndTest(transferComplete_);
}

void TCustomFtpCli::EndTest(bool Other) {
  if (!Other) return;
  if (!transferComplete_ || !(receivingClosed_ || sendingClosed_)) return;
  ReportTransferStats();
  if (commandResult_ == 0) {
    // The server reported the whole transfer. The bytes read are the file
    // unless they are fewer than a size the server gave, however the data
    // connection ended (closed, or reset after the last byte). More bytes
    // than announced are an ASCII transfer's line ends.
    const int64_t expected = resumePosition_ == 0 ? expectedSize_ : -1;
    if (expected >= 0 && transferredBytes_ < expected) {
      ForceError(426,
                 "426 Data connection broken after " + std::to_string(transferredBytes_) + " of " +
                     std::to_string(expected) + " bytes" +
                     (dataError_ == 0 ? std::string()
                                      : ": " + WinsockErrorText(dataError_) + " (Winsock error #" +
                                            std::to_string(dataError_) + ")"));
    } else if (dataError_ != 0) {
      FireDisplay("! Data connection reset after the transfer (error #" +
                  std::to_string(dataError_) + ")");
    }
  } else if (dataError_ != 0) {
    // A write failure counts even when the server saw the transfer through.
    commandResult_ = dataError_;
  }
  resumePosition_ = 0;
  Done(commandResult_);
}

// --- Sending ------------------------------------------------------------------------------

void TCustomFtpCli::StartSend(TFtpRequest Kind, bool Append) {
  if (!controlConnected_) {
    FireError("STOR/APPE: not connected");
    return;
  }
  if (localFileName_.empty()) {
    FireError("LocalFileName empty");
    return;
  }
  currentRequest_ = Kind;
  append_ = Append;
  transferComplete_ = sendingClosed_ = receivingClosed_ = false;
  requestDone_ = false;
  dataReady_ = storeReplyReceived_ = false;
  startTime_ = 0;
  transferredBytes_ = 0;
  dataError_ = 0;
  expectedSize_ = -1;
  if (FireReadyToTransmit()) {
    errorMessage_ = "426 Transmit cancelled by application";
    replyCode_ = 426;
    FireDisplay("! " + errorMessage_);
    commandResult_ = 426;
    Done(426);
    return;
  }
  data_->OnSessionAvailable = [this](TObject*, uint16_t) { SendAccept(); };
  CloseLocalFile();
  localFile_ = ::open(MapFilePath(localFileName_).c_str(), O_RDONLY | O_CLOEXEC);
  endOfFile_ = false;
  if (localFile_ >= 0 && resumePosition_ > 0 && ::lseek(localFile_, resumePosition_, SEEK_SET) < 0)
    CloseLocalFile();
  if (localFile_ < 0) {
    errorMessage_ = "426 Unable to open local file " + localFileName_;
    replyCode_ = 426;
    FireDisplay("! " + errorMessage_);
    CloseData();
    commandResult_ = 426;
    Done(426);
    return;
  }
  const std::string line = (Append ? "APPE " : "STOR ") + hostFileName_;
  if (passive_) {
    try {
      ConnectPassiveData([this](uint16_t e) { SendConnected(e); });
    } catch (const Exception& E) {
      ForceError(426, "426 " + std::string(E.ClassName()) + ": " + E.Message());
      CloseData();
      CloseLocalFile();
      Done(426);
    }
    return;
  }
  SetState(ftpWaitingResponse);
  next_ = &TCustomFtpCli::FirstSendReply;
  replyPending_ = true;
  SendCommand(line);
}

void TCustomFtpCli::StartStor() {
  currentStep_ = stStor;
  StartSend(ftpRqPut, false);
}
void TCustomFtpCli::StartAppe() {
  currentStep_ = stAppe;
  StartSend(ftpRqAppend, true);
}

void TCustomFtpCli::SendConnected(uint16_t Error) {
  data_->OnSessionClosed = [this](TObject*, uint16_t e) { SendClosed(e); };
  data_->OnDataAvailable = nullptr;
  data_->OnDataSent = nullptr;
  dataReady_ = true;
  startTime_ = GetTickCount();
  if (Error != 0) {
    ForceError(550, "Unable to establish data connection, error #" + std::to_string(Error));
    CloseData();
    CloseLocalFile();
    Done(550);
    return;
  }
  SetState(ftpWaitingResponse);
  next_ = &TCustomFtpCli::FirstSendReply;
  replyPending_ = true;
  SendCommand((append_ ? "APPE " : "STOR ") + hostFileName_);
}

void TCustomFtpCli::SendAccept() {
  SOCKET h = INVALID_SOCKET;
  if (!AcceptFromServer(h)) return;
  data_->OnSessionAvailable = nullptr;
  data_->Close();
  data_->OnSessionClosed = [this](TObject*, uint16_t e) { SendClosed(e); };
  data_->OnDataAvailable = [this](TObject*, uint16_t) {
    char junk[2048];
    data_->Receive(junk, sizeof junk);
  };
  data_->OnDataSent = [this](TObject*, uint16_t e) { SendData(e); };
  // Unsent bytes still go out after the close.
  data_->SetLingerOnOff(wsLingerOff);
  data_->SetLingerTimeout(10);
  data_->AdoptHandle(h);
  data_->SetComponentOptions(TAsyncSocketOptions{wsoNoReceiveLoop});
  dataReady_ = true;
  if (storeReplyReceived_ && startTime_ == 0) PostMessage(window_, WM_FTP_SEND_DATA, 0, 0);
}

void TCustomFtpCli::FirstSendReply() {
  replyCode_ = ReplyNumber(lastReplyLine_);
  if (replyCode_ == 150 || replyCode_ == 125) {
    storeReplyReceived_ = true;
    next_ = &TCustomFtpCli::SecondSendReply;
    replyPending_ = true;
    if (passive_) {
      data_->OnDataSent = [this](TObject*, uint16_t e) { SendData(e); };
      SendData(0);
    } else if (dataReady_ && startTime_ == 0) {
      PostMessage(window_, WM_FTP_SEND_DATA, 0, 0);
    }
    return;
  }
  SetErrorMessage(lastReplyLine_);
  next_ = nullptr;
  CloseData();
  CloseLocalFile();
  resumePosition_ = 0;
  commandResult_ = replyCode_;
  Done(replyCode_);
}

void TCustomFtpCli::SendData(uint16_t Error) {
  if (localFile_ < 0 || !FireProgress()) return;
  if (Error != 0) {
    FireDisplay("! Error #" + std::to_string(Error) + " sending data");
    CloseData();
    return;
  }
  if (endOfFile_ || !storeReplyReceived_ || !dataReady_) return;
  static thread_local std::vector<char> block(kDataBlock);
  ssize_t n;
  do n = ::read(localFile_, block.data(), kDataBlock);
  while (n < 0 && errno == EINTR);
  if (n < 0) {
    FireDisplay("! Error reading file");
    ForceError(426, "426 Error reading local file " + localFileName_);
    CloseData();
    return;
  }
  if (n == 0) {
    // Everything went out: the close tells the server the file is whole.
    endOfFile_ = true;
    data_->CloseLater();
    return;
  }
  transferredBytes_ += n;
  data_->Send(block.data(), static_cast<int>(n));
}

void TCustomFtpCli::SecondSendReply() {
  replyCode_ = ReplyNumber(lastReplyLine_);
  next_ = nullptr;
  if (replyCode_ == 226 || replyCode_ == 250) {
    transferComplete_ = true;
    EndTest(sendingClosed_);
    return;
  }
  SetErrorMessage(lastReplyLine_);
  CloseLocalFile();
  CloseData();
  FireDisplay("! STOR Failed");
  commandResult_ = replyCode_;
  Done(replyCode_);
}

void TCustomFtpCli::SendClosed(uint16_t Error) {
  CloseLocalFile();
  sendingClosed_ = true;
  dataError_ = Error;
  EndTest(transferComplete_);
}
