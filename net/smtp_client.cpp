#include "net/smtp_client.h"

#include <algorithm>
#include <cstring>

#include "net/async_socket.h"
#include "net/base64_stream.h"
#include "net/hmac_md5.h"
#include "net/mail_address.h"
#include "net/mail_date.h"
#include "net/mime_charset.h"
#include "net/mime_headers.h"
#include "net/protocol_line.h"
#include "net/quoted_printable.h"
#include "platform/gui/window_system.h"
#include "platform/net/winsock.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text.h"

namespace {

// The reply buffer: a reply line must fit it with its CR LF.
constexpr int kReceiveBufferSize = 4096;
// The accepted reply codes of one command.
constexpr size_t kMaxOkResponses = 16;
// How much of the message is queued for one send: lines still go out paced
// by the socket's data-sent event, a batch of them at a time.
constexpr size_t kBatchBytes = 16 * 1024;
// What the display and command events show in place of a credential.
constexpr const char* kMask = "********";
constexpr const char* kMailer = "X-Mailer: Orv SMTP Component V2.32";

// The number at the start of a reply line: blanks, tabs and line ends
// skipped, one sign, decimal digits (0 when there are none). `Next` is the
// character behind the number ('\0' at the end of the line).
int SmtpParseInteger(std::string_view Line, char& Next) {
  size_t i = 0;
  while (i < Line.size() &&
         (Line[i] == ' ' || Line[i] == '\t' || Line[i] == '\r' || Line[i] == '\n'))
    ++i;
  bool negative = false;
  if (i < Line.size() && (Line[i] == '+' || Line[i] == '-')) negative = Line[i++] == '-';
  // A reply code has three digits: a longer number reads as 999, which no
  // request accepts, instead of wrapping round to a code that one does.
  int64_t n = 0;
  for (; i < Line.size() && Line[i] >= '0' && Line[i] <= '9'; ++i)
    n = std::min<int64_t>(n * 10 + (Line[i] - '0'), 999);
  Next = i < Line.size() ? Line[i] : '\0';
  return static_cast<int>(negative ? -n : n);
}

// Header values are one line each: a line break in a value would start a
// field of its own (a NUL goes the same way).
std::string OneLine(std::string_view Value) {
  std::string s(Value);
  for (char& c : s)
    if (c == '\r' || c == '\n' || c == '\0') c = ' ';
  return s;
}

// The lines of a field: the first piece on the field's line, the others on
// continuation lines, each folded to a header line's length. False (and
// nothing added) when a word of it is too long for a line.
bool AddField(TStringList& Lines, const std::string& Name, const std::vector<std::string>& Pieces,
              bool AddressList) {
  std::vector<std::string> folded;
  for (size_t i = 0; i < Pieces.size(); ++i)
    if (!FoldHeaderLine(i == 0 ? Name + Pieces[i] : " " + Pieces[i], AddressList, folded))
      return false;
  for (const std::string& line : folded) Lines.Add(line);
  return true;
}

// Which addresses of the mail a check covers.
constexpr int kAddressSender = 1, kAddressRecipients = 2, kAddressHeader = 4;

// An envelope address text: "<" + address + ">", or the text as it stands
// when it holds its own angle brackets (the address is then what they
// enclose).
struct TEnvelopeAddress {
  std::string before, address, after;
};
TEnvelopeAddress SplitEnvelope(const std::string& Text) {
  const std::string a = Trim(Text);
  const size_t open = a.find('<');
  if (open == std::string::npos || a.find('>') == std::string::npos) return {"<", a, ">"};
  const size_t close = a.find('>', open);
  if (close == std::string::npos) return {"", a, ""};
  return {a.substr(0, open + 1), a.substr(open + 1, close - open - 1), a.substr(close)};
}

// The step of a compound request to run next: the first of the set in this
// order; stepNone when the set is empty (RSET is never run by a sequence).
TSmtpStep FirstStep(TSmtpStepSet Steps) {
  for (TSmtpStep s : {stepConnect, stepHelo, stepEhlo, stepAuth, stepVrfy, stepMailFrom, stepRcptTo,
                      stepData, stepQuit})
    if (Steps.Contains(s)) return s;
  return stepNone;
}

}  // namespace

// --- Life ------------------------------------------------------------------------

TCustomSmtpClient::TCustomSmtpClient(TComponent* AOwner)
    : TComponent(AOwner),
      rcptName_(std::make_unique<TStringList>()),
      mailMessage_(std::make_unique<TStringList>()),
      refusedRcpt_(std::make_unique<TStringList>()),
      headerLines_(std::make_unique<TStringList>()),
      receiveBuffer_(std::make_unique<char[]>(kReceiveBufferSize)) {
  socket_ = std::make_unique<TAsyncSocket>(nullptr);
  socket_->OnSessionClosed = [this](TObject*, uint16_t Error) { HandleSessionClosed(Error); };
  window_ = AllocateHWnd(
      [this](HWND, UINT m, WPARAM w, LPARAM l) -> LRESULT { return HandleWindowMessage(m, w, l); });
}

TCustomSmtpClient::~TCustomSmtpClient() {
  // The socket's events must not reach a client that is going away.
  socket_->OnSessionClosed = nullptr;
  socket_->OnDataAvailable = nullptr;
  socket_->OnDataSent = nullptr;
  socket_->OnDnsLookupDone = nullptr;
  socket_->OnSessionConnected = nullptr;
  socket_.reset();
  DeallocateHWnd(window_);
}

// --- Properties ----------------------------------------------------------------------

void TCustomSmtpClient::SetRcptName(const TStrings* Value) {
  rcptName_->Clear();
  if (Value)
    for (int i = 0; i < Value->Count(); ++i) rcptName_->Add(Value->Strings(i));
}

void TCustomSmtpClient::SetMailMessage(const TStrings* Value) {
  mailMessage_->Clear();
  if (Value)
    for (int i = 0; i < Value->Count(); ++i) mailMessage_->Add(Value->Strings(i));
}

void TCustomSmtpClient::SetContentType(TSmtpContentType Value) {
  contentType_ = Value;
  contentTypeText_ = Value == smtpHTML ? "text/html" : "text/plain";
}

std::string TCustomSmtpClient::TextCharSet() const {
  const std::string charset = Trim(charSet_);
  if (charset.empty()) return "utf-8";
  // Every letter the system's text can hold must come back from the
  // charset unchanged.
  std::string letters;
  for (int c = 0x80; c <= 0xFF; ++c) letters += static_cast<char>(c);
  const std::string defined = CharsetToSystem(SystemToCharset(letters, "utf-8"), "utf-8");
  const std::string back = CharsetToSystem(SystemToCharset(letters, charset), charset);
  return back == defined ? charset : std::string("utf-8");
}

// --- Notifications --------------------------------------------------------------------

void TCustomSmtpClient::NotifyDisplay(const std::string& Msg) {
  if (OnDisplay) OnDisplay(this, Msg);
}

void TCustomSmtpClient::NotifyCommand(const std::string& Msg) {
  if (OnCommand) OnCommand(this, Msg);
}

void TCustomSmtpClient::NotifyResponse(const std::string& Msg) {
  if (OnResponse) OnResponse(this, Msg);
}

void TCustomSmtpClient::NotifyStateChange() {
  if (OnStateChanged) OnStateChanged(this);
}

void TCustomSmtpClient::NotifyGetData(int LineNum, std::string& MsgLine, int MaxLen, bool& More) {
  lineIsText_ = true;
  if (!OnGetData) {
    More = false;
    return;
  }
  OnGetData(this, LineNum, MsgLine, MaxLen, More);
}

void TCustomSmtpClient::NotifyHeaderLine(std::string& Msg, int Size) {
  if (OnHeaderLine) OnHeaderLine(this, Msg, Size);
}

void TCustomSmtpClient::NotifyProcessHeader(TStrings* HdrLines) {
  if (OnProcessHeader) OnProcessHeader(this, HdrLines);
}

void TCustomSmtpClient::NotifySessionConnected(uint16_t Error) {
  if (OnSessionConnected) OnSessionConnected(this, Error);
}

void TCustomSmtpClient::NotifySessionClosed(uint16_t Error) {
  if (OnSessionClosed) OnSessionClosed(this, Error);
}

void TCustomSmtpClient::NotifyRequestDone(uint16_t Error) {
  if (requestDone_) return;
  requestDone_ = true;
  if (whenDone_) {
    if (state_ != smtpAbort) SetState(smtpInternalReady);
    TContinuation next = whenDone_;
    next();
    return;
  }
  SetState(smtpReady);
  compound_ = false;
  // The event runs from the message loop, never inside the call that ended
  // the request; it names the request that ended.
  PostMessage(window_, WM_SMTP_REQUEST_DONE, static_cast<WPARAM>(requestType_), Error);
}

LRESULT TCustomSmtpClient::HandleWindowMessage(UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (Msg == WM_SMTP_REQUEST_DONE) {
    if (OnRequestDone)
      OnRequestDone(this, static_cast<TSmtpRequest>(WParam),
                    static_cast<uint16_t>(LParam & 0xFFFF));
    return 0;
  }
  return DefWindowProc(window_, Msg, WParam, LParam);
}

void TCustomSmtpClient::SetState(TSmtpState Value) {
  if (Value == state_) return;
  state_ = Value;
  NotifyStateChange();
}

void TCustomSmtpClient::KeepFirstError() {
  if (errorMessage_.empty()) errorMessage_ = lastResponse_;
}

// --- The command engine ------------------------------------------------------------------

void TCustomSmtpClient::EnsureReady() {
  if (state_ != smtpReady && state_ != smtpInternalReady)
    throw SmtpException("SMTP component not ready");
}

void TCustomSmtpClient::EnsureConnected() {
  EnsureReady();
  if (!connected_) throw SmtpException("SMTP component not connected");
}

void TCustomSmtpClient::SendRequest(TSmtpRequest Request, const std::string& Cmd,
                                    std::vector<int> OkResponses, TContinuation Done,
                                    const std::string& Shown) {
  EnsureConnected();
  // The gate of every command: a line break would smuggle a command of its
  // own into the session.
  const std::string bad = LineBreakOrNul(Cmd);
  if (!bad.empty()) throw SmtpException("SMTP command contains " + bad);
  if (!compound_) requestType_ = Request;
  if (OkResponses.size() > kMaxOkResponses) OkResponses.resize(kMaxOkResponses);
  okResponses_ = std::move(OkResponses);
  requestDone_ = false;
  next_ = [this] { ProcessReply(); };
  doneAsync_ = std::move(Done);
  SetState(smtpWaitingResponse);
  SendCommandLine(Cmd, Shown);
}

void TCustomSmtpClient::SendCommandLine(const std::string& Cmd, const std::string& Shown) {
  const std::string& shown = Shown.empty() ? Cmd : Shown;
  NotifyCommand(shown);
  NotifyDisplay("> " + shown);
  if (socket_->State() == wsConnected) socket_->SendString(Cmd + "\r\n");
}

void TCustomSmtpClient::HandleDataAvailable(uint16_t Error) {
  char* buffer = receiveBuffer_.get();
  const int room = kReceiveBufferSize - receiveCount_;
  if (room > 0) {
    const int n = socket_->Receive(buffer + receiveCount_, room);
    if (n > 0) receiveCount_ += n;
  }
  while (receiveCount_ > 0) {
    const char* end = nullptr;
    for (int i = 0; i + 1 < receiveCount_; ++i)
      if (buffer[i] == '\r' && buffer[i + 1] == '\n') {
        end = buffer + i;
        break;
      }
    if (!end) {
      if (receiveCount_ >= kReceiveBufferSize) {
        // A line that never ends in the buffer would stall the session for
        // ever: the session fails instead.
        receiveCount_ = 0;
        lastResponse_ =
            "500 Reply line longer than " + std::to_string(kReceiveBufferSize - 2) + " bytes";
        statusCode_ = 500;
        requestResult_ = 500;
        KeepFirstError();
        socket_->Abort();
      }
      return;
    }
    const int length = static_cast<int>(end - buffer);
    lastResponse_.assign(buffer, static_cast<size_t>(length));
    receiveCount_ -= length + 2;
    std::memmove(buffer, end + 2, static_cast<size_t>(receiveCount_));
    NotifyResponse(lastResponse_);

    if (sendingMessage_) {
      // Between the acceptance of DATA and the final "." the server has
      // nothing to answer: a reply now is no reply to the message, and the
      // session is out of step with it.
      NotifyDisplay("< " + lastResponse_);
      AbortTransfer("500 Reply before the end of the message: " + lastResponse_);
      return;
    }
    if (state_ == smtpWaitingBanner) {
      NotifyDisplay("< " + lastResponse_);
      char next;
      const int code = SmtpParseInteger(lastResponse_, next);
      if (next == '-') continue;
      statusCode_ = code;
      if (code != 220) {
        KeepFirstError();
        requestResult_ = code;
        socket_->Close();
        return;
      }
      SetState(smtpConnected);
      NotifySessionConnected(Error);
      NotifyRequestDone(0);
    } else if (state_ == smtpWaitingResponse) {
      if (!next_) throw SmtpException("Program error: FNext is nil");
      TContinuation next = next_;
      next();
    } else {
      NotifyDisplay("< " + lastResponse_);
    }
    if (!connected_) return;
  }
}

void TCustomSmtpClient::ProcessReply() {
  NotifyDisplay("< " + lastResponse_);
  char next;
  statusCode_ = SmtpParseInteger(lastResponse_, next);
  if (currentStep_ == stepEhlo && statusCode_ == 250) {
    // An extension the reply offers: "250-KEYWORD params" or "250 KEYWORD"
    // (EhloDone forgets it when the reply ends refused).
    const std::string keyword =
        UpperCase(Trim(lastResponse_.substr(std::min<size_t>(4, lastResponse_.size()))));
    if (keyword.substr(0, keyword.find(' ')) == "SMTPUTF8") utf8Offered_ = true;
  }
  if (next == '-') return;  // the reply goes on
  if (okResponses_.empty()) {
    requestResult_ = statusCode_ < 500 ? 0 : statusCode_;
  } else {
    requestResult_ = statusCode_;
    for (int ok : okResponses_) {
      if (ok == 0) break;
      if (ok == statusCode_) {
        requestResult_ = 0;
        break;
      }
    }
  }
  if (requestResult_ != 0) KeepFirstError();
  if (doneAsync_) {
    TContinuation done = doneAsync_;
    done();
  } else if (!(requestType_ == smtpRqQuit && connected_)) {
    NotifyRequestDone(static_cast<uint16_t>(requestResult_));
  }
}

// --- The session ---------------------------------------------------------------------------

void TCustomSmtpClient::Connect() {
  EnsureReady();
  if (connected_) throw SmtpException("SMTP component already connected");
  if (!compound_) requestType_ = smtpRqConnect;
  currentStep_ = stepConnect;
  requestDone_ = false;
  receiveCount_ = 0;
  requestResult_ = 0;
  esmtpSupported_ = false;
  utf8Offered_ = utf8Mail_ = false;
  sendingMessage_ = false;
  SetState(smtpDnsLookup);
  socket_->OnDataSent = nullptr;
  socket_->OnDnsLookupDone = [this](TObject*, uint16_t Error) { HandleDnsLookupDone(Error); };
  try {
    socket_->DnsLookup(host_);
  } catch (const Exception& E) {
    // An empty or impossible host: the request fails like a lookup would.
    lastResponse_ = std::string("500 ") + E.ClassName() + ": " + E.Message();
    statusCode_ = 500;
    requestResult_ = 500;
    KeepFirstError();
    NotifyRequestDone(500);
  }
}

void TCustomSmtpClient::HandleDnsLookupDone(uint16_t Error) {
  if (state_ != smtpDnsLookup && state_ != smtpAbort) return;
  if (Error != 0) {
    lastResponse_ =
        "500 " + WinsockErrorText(Error) + " (Winsock error #" + std::to_string(Error) + ")";
    statusCode_ = 500;
    KeepFirstError();
    requestResult_ = Error;
    NotifyRequestDone(Error);
    return;
  }
  try {
    socket_->SetAddr(socket_->DnsResult());
    socket_->SetLocalAddr(localAddr_);
    socket_->SetProto("tcp");
    socket_->SetPort(port_);
    socket_->OnSessionConnected = [this](TObject*, uint16_t E) { HandleSessionConnected(E); };
    socket_->OnDataAvailable = [this](TObject*, uint16_t E) { HandleDataAvailable(E); };
    SetState(smtpConnecting);
    socket_->Connect();
  } catch (const Exception& E) {
    lastResponse_ = std::string("500 ") + E.ClassName() + ": " + E.Message();
    statusCode_ = 500;
    requestResult_ = 500;
    KeepFirstError();
    NotifyRequestDone(static_cast<uint16_t>(socket_->LastError()));
  }
}

void TCustomSmtpClient::HandleSessionConnected(uint16_t Error) {
  if (Error == 0) {
    connected_ = true;
    SetState(smtpWaitingBanner);
    return;
  }
  lastResponse_ =
      "500 " + WinsockErrorText(Error) + " (Winsock error #" + std::to_string(Error) + ")";
  statusCode_ = 500;
  connected_ = false;
  requestResult_ = 500;
  KeepFirstError();
  NotifyRequestDone(Error);
  socket_->Close();
  SetState(smtpReady);
}

void TCustomSmtpClient::HandleSessionClosed(uint16_t Error) {
  connected_ = false;
  const bool quitting = requestType_ == smtpRqQuit || currentStep_ == stepQuit;
  if (!requestDone_ && !quitting && requestResult_ == 0) {
    // A request cut off by the end of the session has failed, whatever its
    // last reply said.
    lastResponse_ =
        state_ == smtpAbort ? "426 Operation aborted." : "500 Connection closed by the server";
    statusCode_ = state_ == smtpAbort ? 426 : 500;
    requestResult_ = 10004;
    KeepFirstError();
  }
  NotifySessionClosed(Error);
  NotifyRequestDone(quitting ? 0 : 10004);
}

std::string TCustomSmtpClient::MachineName() const {
  return signOn_.empty() ? LocalMachineName() : signOn_;
}

void TCustomSmtpClient::Helo() {
  currentStep_ = stepHelo;
  utf8Offered_ = utf8Mail_ = false;
  SendRequest(smtpRqHelo, "HELO " + MachineName(), {250}, nullptr);
}

void TCustomSmtpClient::Ehlo() {
  currentStep_ = stepEhlo;
  utf8Offered_ = utf8Mail_ = false;
  SendRequest(smtpRqEhlo, "EHLO " + MachineName(), {250}, [this] { EhloDone(); });
}

void TCustomSmtpClient::EhloDone() {
  if (!connected_) return;  // the session-closed path ends the request
  if (requestResult_ == 0)
    esmtpSupported_ = true;
  else
    utf8Offered_ = false;
  NotifyRequestDone(static_cast<uint16_t>(requestResult_));
}

void TCustomSmtpClient::Vrfy() {
  currentStep_ = stepVrfy;
  SendRequest(smtpRqVrfy, "VRFY " + hdrTo_, {250}, nullptr);
}

std::string TCustomSmtpClient::MailAddressLine(const std::string& Verb,
                                               const std::string& Address) const {
  const TEnvelopeAddress e = SplitEnvelope(Address);
  // Checked by RefuseAddresses before anything of the mail goes out.
  std::string wire = e.address, why;
  AddressOnWire(e.address, utf8Mail_, wire, why);
  return Verb + ":" + e.before + wire + e.after;
}

std::vector<std::string> TCustomSmtpClient::MailAddresses(int Scope) const {
  std::vector<std::string> out;
  if (Scope & kAddressSender) out.push_back(SplitEnvelope(fromName_).address);
  if (Scope & kAddressRecipients)
    for (int i = 0; i < rcptName_->Count(); ++i)
      out.push_back(SplitEnvelope(rcptName_->Strings(i)).address);
  if ((Scope & kAddressHeader) && !ownHeaders_)
    for (const std::string* field :
         {&hdrReplyTo_, &hdrReturnPath_, &hdrFrom_, &hdrTo_, &hdrCc_, &hdrSender_}) {
      const std::string value = OneLine(*field);
      for (std::string_view e : SplitAddressList(value)) out.push_back(AddressOf(e, false));
    }
  return out;
}

bool TCustomSmtpClient::MailNeedsUtf8() const {
  for (const std::string& a : MailAddresses(kAddressSender | kAddressRecipients | kAddressHeader))
    if (LocalPartNeedsUtf8(a)) return true;
  return false;
}

bool TCustomSmtpClient::RefuseAddresses(TSmtpRequest Request, int Scope, bool Utf8) {
  refusedAddress_.clear();
  for (const std::string& a : MailAddresses(Scope)) {
    std::string wire, why;
    if (AddressOnWire(a, Utf8, wire, why)) continue;
    refusedAddress_ = a;
    FailRequest(Request,
                std::to_string(smtpAddressRefused) + " Address cannot be used as written: " + a +
                    " (" + why + ")",
                smtpAddressRefused);
    return true;
  }
  if (!(Scope & kAddressHeader) || ownHeaders_) return false;
  // Every element of an address field fits a header line of its own, after
  // the longest field name: the fields fold between their addresses.
  const std::string charset = TextCharSet();
  for (const std::string* field :
       {&hdrReplyTo_, &hdrReturnPath_, &hdrFrom_, &hdrTo_, &hdrCc_, &hdrSender_}) {
    const std::string value = OneLine(*field);
    for (std::string_view e : SplitAddressList(value)) {
      const std::vector<std::string> pieces =
          EncodeAddressList(e, charset, [Utf8](const std::string& Address) {
            std::string wire = Address, why;
            AddressOnWire(Address, Utf8, wire, why);
            return wire;
          });
      std::vector<std::string> folded;
      if (std::all_of(pieces.begin(), pieces.end(), [&folded](const std::string& p) {
            return FoldHeaderLine("Return-Path: " + p + ",", true, folded);
          }))
        continue;
      refusedAddress_ = Trim(e);
      FailRequest(Request,
                  std::to_string(smtpAddressRefused) +
                      " Address cannot be used as written: " + refusedAddress_.substr(0, 200) +
                      " (too long for a header line)",
                  smtpAddressRefused);
      return true;
    }
  }
  return false;
}

std::vector<std::string> TCustomSmtpClient::HeaderAddresses(const std::string& Value) const {
  return EncodeAddressList(OneLine(Value), textCharSet_, [this](const std::string& Address) {
    std::string wire = Address, why;
    AddressOnWire(Address, utf8Mail_, wire, why);
    return wire;
  });
}

void TCustomSmtpClient::MailFrom() {
  currentStep_ = stepMailFrom;
  EnsureConnected();
  // The transaction runs under SMTPUTF8 when an address needs it and the
  // server offers it; otherwise such an address refuses the mail here.
  const bool utf8 = utf8Offered_ && MailNeedsUtf8();
  if (RefuseAddresses(smtpRqMailFrom, kAddressSender | kAddressRecipients | kAddressHeader, utf8))
    return;
  utf8Mail_ = utf8;
  SendRequest(smtpRqMailFrom, MailAddressLine("MAIL FROM", fromName_) + (utf8 ? " SMTPUTF8" : ""),
              {250}, nullptr);
}

void TCustomSmtpClient::RcptTo() {
  if (rcptName_->Count() == 0) throw SmtpException("RcptName list is empty");
  // Every recipient before the first is sent: none goes out when one
  // cannot.
  for (int i = 0; i < rcptName_->Count(); ++i) {
    const std::string bad = LineBreakOrNul(rcptName_->Strings(i));
    if (!bad.empty()) throw SmtpException("SMTP command contains " + bad);
  }
  EnsureConnected();
  currentStep_ = stepRcptTo;
  if (RefuseAddresses(smtpRqRcptTo, kAddressRecipients, utf8Mail_)) return;
  refusedRcpt_->Clear();
  acceptedRcpt_ = 0;
  itemCount_ = -1;
  SendNextRcptTo();
}

void TCustomSmtpClient::SendNextRcptTo() {
  ++itemCount_;
  SendRequest(smtpRqRcptTo, MailAddressLine("RCPT TO", rcptName_->Strings(itemCount_)), {250, 251},
              [this] { RcptToContinue(); });
}

void TCustomSmtpClient::RcptToContinue() {
  if (requestResult_ == 0)
    ++acceptedRcpt_;
  else
    refusedRcpt_->Add(Trim(rcptName_->Strings(itemCount_)) + "=" + lastResponse_);
  if (itemCount_ + 1 < rcptName_->Count()) {
    // A refused recipient does not stop the others.
    SetStateSilently(smtpInternalReady);
    SendNextRcptTo();
    return;
  }
  // The step succeeds when the server took at least one recipient, and the
  // message then goes to them; the refused ones are in RefusedRcpt.
  if (acceptedRcpt_ > 0) requestResult_ = 0;
  NotifyRequestDone(static_cast<uint16_t>(requestResult_));
}

void TCustomSmtpClient::Quit() {
  EnsureReady();
  currentStep_ = stepQuit;
  if (connected_) {
    SendRequest(smtpRqQuit, "QUIT", {221}, nullptr);
    return;
  }
  requestType_ = smtpRqQuit;
  requestDone_ = false;
  NotifyRequestDone(0);
}

void TCustomSmtpClient::Rset() {
  currentStep_ = stepRset;
  utf8Mail_ = false;
  SendRequest(smtpRqRset, "RSET", {250}, nullptr);
}

void TCustomSmtpClient::Abort() {
  SetState(smtpAbort);
  socket_->CancelDnsLookup();
  socket_->Abort();
  SetState(smtpReady);
}

// --- Authentication -------------------------------------------------------------------------

void TCustomSmtpClient::FailRequest(TSmtpRequest Request, const std::string& Response, int Result) {
  if (!compound_) requestType_ = Request;
  requestDone_ = false;
  lastResponse_ = Response;
  statusCode_ = Result;
  KeepFirstError();
  requestResult_ = Result;
  NotifyRequestDone(static_cast<uint16_t>(Result));
}

void TCustomSmtpClient::Auth() {
  EnsureConnected();
  currentStep_ = stepAuth;
  if (!esmtpSupported_) {
    FailRequest(smtpRqAuth, "500 ESMTP not supported.", 500);
    return;
  }
  switch (authType_) {
    case smtpAuthNone:
      FailRequest(smtpRqAuth, "500 No Authorization Type Selected.", 500);
      return;
    case smtpAuthPlain: {
      // Authorization and authentication identity are both the user name.
      std::string payload = username_;
      payload += '\0';
      payload += username_;
      payload += '\0';
      payload += password_;
      SendRequest(smtpRqAuth, "AUTH PLAIN " + EncodeBase64Text(payload), {235}, nullptr,
                  std::string("AUTH PLAIN ") + kMask);
      return;
    }
    case smtpAuthLogin:
      SendRequest(smtpRqAuth, "AUTH LOGIN", {334}, [this] { AuthLoginUser(); });
      return;
    case smtpAuthCramMD5:
      SendRequest(smtpRqAuth, "AUTH CRAM-MD5", {334}, [this] { AuthCramMd5Answer(); });
      return;
  }
}

void TCustomSmtpClient::AuthLoginUser() {
  if (requestResult_ != 0) {
    NotifyRequestDone(static_cast<uint16_t>(requestResult_));
    return;
  }
  SetStateSilently(smtpInternalReady);
  SendRequest(
      smtpRqAuth, EncodeBase64Text(username_), {334}, [this] { AuthLoginPassword(); }, kMask);
}

void TCustomSmtpClient::AuthLoginPassword() {
  if (requestResult_ != 0) {
    NotifyRequestDone(static_cast<uint16_t>(requestResult_));
    return;
  }
  SetStateSilently(smtpInternalReady);
  SendRequest(smtpRqAuth, EncodeBase64Text(password_), {235}, nullptr, kMask);
}

void TCustomSmtpClient::AuthCramMd5Answer() {
  if (requestResult_ != 0) {
    NotifyRequestDone(static_cast<uint16_t>(requestResult_));
    return;
  }
  if (lastResponse_.size() < 5) {
    FailRequest(smtpRqAuth, "500 Malformed MD5 Challege: " + lastResponse_, 500);
    return;
  }
  const std::string challenge = DecodeBase64Text(std::string_view(lastResponse_).substr(4));
  const std::string answer = username_ + " " + HexDigits(HmacMd5(password_, challenge));
  SetStateSilently(smtpInternalReady);
  SendRequest(smtpRqAuth, EncodeBase64Text(answer), {235}, nullptr, kMask);
}

// --- Compound requests ----------------------------------------------------------------------

void TCustomSmtpClient::Open() {
  // Only EHLO learns whether the server takes addresses in UTF-8.
  const TSmtpStep greeting = MailNeedsUtf8() ? stepEhlo : stepHelo;
  StartSteps(smtpRqOpen, authType_ == smtpAuthNone ? TSmtpStepSet{stepConnect, greeting}
                                                   : TSmtpStepSet{stepConnect, stepEhlo, stepAuth});
}

void TCustomSmtpClient::Mail() {
  // Checked here, before anything is sent, rather than after MAIL FROM.
  if (rcptName_->Count() == 0) throw SmtpException("RcptName list is empty");
  EnsureConnected();
  errorMessage_.clear();
  if (RefuseAddresses(smtpRqMail, kAddressSender | kAddressRecipients | kAddressHeader,
                      utf8Offered_ && MailNeedsUtf8()))
    return;
  StartSteps(smtpRqMail, {stepMailFrom, stepRcptTo, stepData});
}

void TCustomSmtpClient::StartSteps(TSmtpRequest Request, TSmtpStepSet Steps) {
  if (connected_ && Steps.Contains(stepConnect))
    throw SmtpException("SMTP component already connected");
  EnsureReady();
  requestType_ = Request;
  requestResult_ = 0;
  stepSet_ = Steps;
  currentStep_ = stepNone;
  compoundResult_ = 0;
  compound_ = true;
  lastResponse_.clear();
  errorMessage_.clear();
  refusedRcpt_->Clear();
  try {
    // The first step is started here: its misuse errors reach the caller.
    whenDone_ = [this] { RunNextStep(); };
    const TSmtpStep first = FirstStep(stepSet_);
    stepSet_.Exclude(first);
    currentStep_ = first;
    StartStep(first);
  } catch (...) {
    compound_ = false;
    whenDone_ = nullptr;
    stepSet_ = {};
    requestDone_ = true;
    SetState(smtpReady);
    throw;
  }
}

void TCustomSmtpClient::StartStep(TSmtpStep Step) {
  switch (Step) {
    case stepConnect:
      Connect();
      break;
    case stepHelo:
      Helo();
      break;
    case stepEhlo:
      Ehlo();
      break;
    case stepAuth:
      Auth();
      break;
    case stepVrfy:
      Vrfy();
      break;
    case stepMailFrom:
      MailFrom();
      break;
    case stepRcptTo:
      RcptTo();
      break;
    case stepData:
      Data();
      break;
    case stepQuit:
      Quit();
      break;
    default:
      break;
  }
}

void TCustomSmtpClient::RunNextStep() {
  while (true) {
    if (state_ == smtpAbort) {
      stepSet_ = {};
      compoundResult_ = 426;
      requestResult_ = 426;
      errorMessage_ = "426 Operation aborted.";
    }
    whenDone_ = [this] { RunNextStep(); };
    if (requestResult_ != 0) {
      if (currentStep_ == stepEhlo) {
        // The server does not know EHLO: HELO instead. Authentication, when
        // it was asked for, still runs and fails, so that Open does not
        // succeed without it.
        stepSet_ = TSmtpStepSet{stepHelo} + (stepSet_ * TSmtpStepSet{stepAuth});
      } else {
        compoundResult_ = requestResult_;
        stepSet_ = stepSet_.Contains(stepQuit) && currentStep_ != stepQuit ? TSmtpStepSet{stepQuit}
                                                                           : TSmtpStepSet{};
      }
    }
    const TSmtpStep step = FirstStep(stepSet_);
    if (step == stepNone) break;
    stepSet_.Exclude(step);
    currentStep_ = step;
    try {
      StartStep(step);
      return;
    } catch (const Exception& E) {
      // A step that cannot start ends the request rather than leaving it
      // hanging inside a reply handler.
      lastResponse_ = "500 " + E.Message();
      statusCode_ = 500;
      requestResult_ = 500;
      KeepFirstError();
    }
  }
  stepSet_ = {};
  whenDone_ = nullptr;
  if (compoundResult_ == 0 && requestType_ == smtpRqMail && refusedRcpt_->Count() > 0) {
    // Delivered to some recipients only: said as such, naming the others.
    std::string names;
    for (int i = 0; i < refusedRcpt_->Count(); ++i)
      names += (i ? ", " : "") + refusedRcpt_->Names(i);
    const std::string first = refusedRcpt_->ValueFromIndex(0);
    char next;
    const int code = SmtpParseInteger(first, next);
    errorMessage_ =
        std::to_string(code) + " Message not delivered to " + names + " (" + first + ")";
  }
  requestDone_ = false;
  NotifyRequestDone(static_cast<uint16_t>(compoundResult_));
}

// --- The message --------------------------------------------------------------------------

void TCustomSmtpClient::Data() {
  // Checked before anything is prepared: a running message must not lose
  // its lines to a request that cannot start.
  EnsureConnected();
  if (RefuseAddresses(smtpRqData, kAddressHeader, utf8Mail_)) return;
  ComposeHeader();
  currentStep_ = stepData;
  SendRequest(smtpRqData, "DATA", {354}, [this] { StartMessage(); });
}

void TCustomSmtpClient::StartMessage() {
  if (!connected_) return;
  if (requestResult_ != 0) {
    // DATA was refused: nothing of the message goes out.
    NotifyRequestDone(static_cast<uint16_t>(requestResult_));
    return;
  }
  sendingMessage_ = true;
  SendNextDataLine();
}

void TCustomSmtpClient::ComposeHeader() {
  textCharSet_ = TextCharSet();
  lineNum_ = 0;
  moreLines_ = true;
  headerIndex_ = -1;
  headerLines_->Clear();
  if (ownHeaders_) return;
  TStringList& h = *headerLines_;
  // Checked by RefuseAddresses: every address fits a line.
  auto addresses = [&](const std::string& Name, const std::string& Value) {
    const std::vector<std::string> pieces = HeaderAddresses(Value);
    if (AddField(h, Name, pieces, true)) return;
    h.Add(Name + pieces.front());
    for (size_t i = 1; i < pieces.size(); ++i) h.Add(" " + pieces[i]);
  };
  if (!Trim(hdrReplyTo_).empty()) addresses("Reply-To: ", hdrReplyTo_);
  if (!Trim(hdrReturnPath_).empty()) addresses("Return-Path: ", hdrReturnPath_);
  if (!hdrFrom_.empty()) addresses("From: ", hdrFrom_);
  if (!hdrTo_.empty()) addresses("To: ", hdrTo_);
  if (!hdrCc_.empty()) addresses("Cc: ", hdrCc_);
  // A word too long for a line goes out in encoded words, which fold.
  const std::string subject = OneLine(hdrSubject_);
  if (!AddField(h, "Subject: ", EncodeHeaderWords(subject, textCharSet_), false))
    AddField(h, "Subject: ", EncodeHeaderWords(subject, textCharSet_, true), false);
  if (!Trim(hdrSender_).empty())
    addresses("Sender: ", hdrSender_);
  else if (!Trim(hdrFrom_).empty())
    addresses("Sender: ", hdrFrom_);
  h.Add("Mime-Version: 1.0");
  h.Add("Content-Type: " + contentTypeText_ + "; charset=\"" + textCharSet_ + "\"");
  if (!MultipartBody()) h.Add("Content-Transfer-Encoding: quoted-printable");
  h.Add("Date: " + MailDateText(Now(), UtcOffset()));
  // Every message is identified; the right side is the sender's domain.
  std::string domain = AddressOf(OneLine(hdrFrom_.empty() ? fromName_ : hdrFrom_), false);
  domain =
      domain.find('@') == std::string::npos ? std::string() : domain.substr(domain.rfind('@') + 1);
  if (!DomainToAscii(std::string(domain), domain)) domain.clear();
  if (domain.empty() || !IsPrintableAscii(domain) ||
      domain.find_first_of(" <>\"()[]\\,;:") != std::string::npos)
    domain = "localhost.localdomain";
  h.Add("Message-ID: " + MakeMessageId(domain));
  h.Add(kMailer);
  NotifyProcessHeader(headerLines_.get());
  h.Add("");
}

void TCustomSmtpClient::QueueDataLine(std::string_view Line, bool IsText) {
  NotifyDisplay("> " + std::string(Line));
  // Every line break inside a line ends a line of the transfer; a line
  // that begins with "." gets another in front, so that nothing but the
  // final "." can end the message.
  auto add = [this](std::string_view piece) {
    if (!piece.empty() && piece.front() == '.') batch_ += '.';
    batch_.append(piece);
    batch_ += "\r\n";
  };
  const bool convert =
      IsText && LowerCase(textCharSet_) != "windows-1250" && LowerCase(textCharSet_) != "cp1250";
  size_t start = 0;
  while (true) {
    size_t end = Line.find_first_of("\r\n", start);
    const std::string_view piece =
        Line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (IsText) {
      const std::string bytes = convert ? SystemToCharset(piece, textCharSet_) : std::string(piece);
      for (const std::string& coded : EncodeQuotedPrintableLine(bytes)) add(coded);
    } else {
      add(piece);
    }
    if (end == std::string_view::npos) break;
    if (Line[end] == '\r' && end + 1 < Line.size() && Line[end + 1] == '\n') ++end;
    start = end + 1;
  }
}

void TCustomSmtpClient::SendNextDataLine() {
  if (!connected_) {
    socket_->OnDataSent = nullptr;
    return;
  }
  batch_.clear();
  const bool codeText = !ownHeaders_ || MultipartBody();
  while (batch_.size() < kBatchBytes) {
    if (headerIndex_ + 1 < headerLines_->Count()) {
      std::string line = headerLines_->Strings(++headerIndex_);
      NotifyHeaderLine(line, 1024);
      QueueDataLine(line, false);
      continue;
    }
    headerIndex_ = headerLines_->Count();
    if (!moreLines_) break;
    std::string line;
    try {
      NotifyGetData(++lineNum_, line, 1023, moreLines_);
    } catch (const Exception& E) {
      AbortTransfer("500 Message not sent: " + E.Message());
      return;
    }
    if (!moreLines_) break;
    QueueDataLine(line, lineIsText_ && codeText);
  }
  if (batch_.empty()) {
    EndOfData();
    return;
  }
  socket_->OnDataSent = [this](TObject*, uint16_t) { DataLineSent(); };
  socket_->SendString(batch_);
  batch_.clear();
}

void TCustomSmtpClient::DataLineSent() {
  SetStateSilently(smtpInternalReady);
  SendNextDataLine();
}

void TCustomSmtpClient::EndOfData() {
  socket_->OnDataSent = nullptr;
  // What the server sent while the message went out is read before the
  // final ".": a reply that came before it must not pass for the reply to
  // it.
  HandleDataAvailable(0);
  if (!sendingMessage_) return;
  if (receiveCount_ > 0) {
    AbortTransfer("500 Reply before the end of the message: " +
                  std::string(receiveBuffer_.get(), static_cast<size_t>(receiveCount_)));
    return;
  }
  sendingMessage_ = false;
  SetStateSilently(smtpInternalReady);
  SendRequest(smtpRqData, ".", {250}, nullptr);
}

void TCustomSmtpClient::AbortTransfer(const std::string& Response) {
  // The message cannot be completed: the connection is dropped before the
  // final ".", so the server delivers nothing.
  sendingMessage_ = false;
  lastResponse_ = Response;
  statusCode_ = 500;
  requestResult_ = 500;
  KeepFirstError();
  socket_->OnDataSent = nullptr;
  socket_->Abort();
}
