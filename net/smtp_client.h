#pragma once
// TCustomSmtpClient: the asynchronous SMTP client. It owns one TAsyncSocket
// and a hidden window of its own, speaks the client side of SMTP (HELO or
// EHLO, AUTH PLAIN, LOGIN and CRAM-MD5, VRFY, MAIL FROM, RCPT TO, DATA,
// RSET, QUIT) and reports every finished request through OnRequestDone,
// always from the message loop. No call blocks: a request sends its command
// (or starts a sequence of them) and returns; State is back at smtpReady
// when the request has ended. RequestResult is then 0 for success, else the
// failing reply code or an error number, and ErrorMessage holds the first
// failing reply line since Open or Mail started.
//
// Replies are read into a 4096-byte buffer, cut into lines at CR LF;
// continuation lines ("250-...") are shown and the reply is classified on
// its last line. A reply line that does not fit the buffer ends the session
// ("500 Reply line too long"), so a misbehaving server cannot stall it.
//
// The DATA step sends the message: the header composed from the Hdr...
// properties (unless OwnHeaders), then the body lines that NotifyGetData
// produces (OnGetData here; TSmtpCli adds the message text and attached
// files). Lines go out paced by the socket's data-sent event, a batch at a
// time, dot-stuffed, with "." at the end; the message counts as sent only
// when the reply to that "." is 250. A reply that comes while the message
// goes out answers nothing: it fails the message and drops the session.
// Message text is system text (Windows-1250): it goes out in
// quoted-printable form in TextCharSet, so letters arrive as they were
// typed and long lines are folded, never cut.
// An error while a body line is produced drops the connection before the
// final "." so that no truncated message is delivered.
//
// Credentials never show: the AUTH lines reach OnDisplay and OnCommand with
// their payload replaced by "********".
//
// Header lines go out at most 998 bytes long: fields are folded at their
// white space, address lists between their addresses, and a subject with
// a word too long for a line goes out in encoded words. A header address
// too long for any line refuses the mail as an address that cannot be
// used as written does (below).
//
// Every command line passes one gate before it is sent: a line holding a
// CR, LF or NUL (from a caller's property) is refused with SmtpException
// "SMTP command contains a line break" (or "... a NUL byte").
//
// Addresses go out as written, never as another address: a domain with
// letters outside ASCII in its IDNA form ("xn--..."), in the envelope and
// in the header's address fields alike. A local part with such letters
// goes out only in UTF-8 under the SMTPUTF8 extension: when the server
// offers it in its EHLO reply, MAIL FROM carries "SMTPUTF8" and the
// addresses of the envelope and of the header go in UTF-8. (Open greets
// with EHLO when an address of the mail needs it.) Where the server does
// not offer it, or a domain is no valid name, the mail is refused before
// anything of it is sent: the request (Mail, MailFrom, RcptTo or Data) ends
// with smtpAddressRefused as RequestResult, StatusCode and OnRequestDone's
// code, ErrorMessage "600 Address cannot be used as written: " + the
// address + the reason, and RefusedAddress the address as written.
//
// Thread rule: a client, its socket and its events belong to the thread
// that created it (the user-interface thread).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/messages.h"
#include "platform/rtl/classes.h"
#include "platform/rtl/exceptions.h"

class TAsyncSocket;
class TStringList;
class TStrings;

enum TSmtpState {
  smtpReady,
  smtpDnsLookup,
  smtpConnecting,
  smtpConnected,
  smtpInternalReady,
  smtpWaitingBanner,
  smtpWaitingResponse,
  smtpAbort
};
enum TSmtpAuthType { smtpAuthNone, smtpAuthPlain, smtpAuthLogin, smtpAuthCramMD5 };
enum TSmtpContentType { smtpHTML, smtpPlainText };
enum TSmtpRequest {
  smtpRqConnect,
  smtpRqHelo,
  smtpRqMailFrom,
  smtpRqVrfy,
  smtpRqRcptTo,
  smtpRqData,
  smtpRqQuit,
  smtpRqRset,
  smtpRqOpen,
  smtpRqMail,
  smtpRqEhlo,
  smtpRqAuth
};
enum TSmtpStep {
  stepNone,
  stepHelo,
  stepConnect,
  stepMailFrom,
  stepRcptTo,
  stepData,
  stepVrfy,
  stepQuit,
  stepRset,
  stepEhlo,
  stepAuth
};
using TSmtpStepSet = TSet<TSmtpStep>;

// Misuse of the client: a request while another runs, a command without a
// session, a connect while connected, no recipients.
MX_DECLARE_EXCEPTION(SmtpException, Exception);

// The code of a mail refused before anything of it was sent because an
// address cannot go out as written (see the class comment): no reply code
// of a server (those are below 600) and no socket error.
constexpr int smtpAddressRefused = 600;

// The hidden window's message that reports a finished request.
constexpr UINT WM_SMTP_REQUEST_DONE = WM_USER + 1;

using TSmtpDisplay = std::function<void(TObject* Sender, const std::string& Msg)>;
// One body line: the handler writes it into MsgLine and sets More to send
// it; More left false ends its lines. MaxLen (1023) is what a line was
// meant to hold; longer text lines are folded, not cut.
using TSmtpGetDataEvent =
    std::function<void(TObject* Sender, int LineNum, std::string& MsgLine, int MaxLen, bool& More)>;
// A composed header line just before it is sent; the handler may rewrite
// it.
using TSmtpHeaderLineEvent = std::function<void(TObject* Sender, std::string& Msg, int Size)>;
// The composed header lines before the empty line that ends the header.
using TSmtpProcessHeaderEvent = std::function<void(TObject* Sender, TStrings* HdrLines)>;
using TSmtpRequestDone =
    std::function<void(TObject* Sender, TSmtpRequest RqType, uint16_t ErrorCode)>;
using TSmtpSessionEvent = std::function<void(TObject* Sender, uint16_t Error)>;

class TCustomSmtpClient : public TComponent {
 public:
  explicit TCustomSmtpClient(TComponent* AOwner);
  ~TCustomSmtpClient() override;

  // --- Properties -------------------------------------------------------------
  const std::string& Host() const { return host_; }
  void SetHost(const std::string& Value) { host_ = Value; }
  const std::string& LocalAddr() const { return localAddr_; }
  void SetLocalAddr(const std::string& Value) { localAddr_ = Value; }
  // A port number or service name ("smtp").
  const std::string& Port() const { return port_; }
  void SetPort(const std::string& Value) { port_ = Value; }
  // The name sent with HELO and EHLO; empty: this machine's name.
  const std::string& SignOn() const { return signOn_; }
  void SetSignOn(const std::string& Value) { signOn_ = Value; }
  const std::string& Username() const { return username_; }
  void SetUsername(const std::string& Value) { username_ = Value; }
  const std::string& Password() const { return password_; }
  void SetPassword(const std::string& Value) { password_ = Value; }
  TSmtpAuthType AuthType() const { return authType_; }
  void SetAuthType(TSmtpAuthType Value) { authType_ = Value; }
  // The envelope sender (MAIL FROM).
  const std::string& FromName() const { return fromName_; }
  void SetFromName(const std::string& Value) { fromName_ = Value; }
  // Envelope recipients, one per line; setting copies the lines.
  TStringList* RcptName() const { return rcptName_.get(); }
  void SetRcptName(const TStrings* Value);
  // Message text lines (system text); setting copies the lines.
  TStringList* MailMessage() const { return mailMessage_.get(); }
  void SetMailMessage(const TStrings* Value);
  const std::string& HdrFrom() const { return hdrFrom_; }
  void SetHdrFrom(const std::string& Value) { hdrFrom_ = Value; }
  // Also the argument of VRFY.
  const std::string& HdrTo() const { return hdrTo_; }
  void SetHdrTo(const std::string& Value) { hdrTo_ = Value; }
  const std::string& HdrCc() const { return hdrCc_; }
  void SetHdrCc(const std::string& Value) { hdrCc_ = Value; }
  const std::string& HdrReplyTo() const { return hdrReplyTo_; }
  void SetHdrReplyTo(const std::string& Value) { hdrReplyTo_ = Value; }
  const std::string& HdrReturnPath() const { return hdrReturnPath_; }
  void SetHdrReturnPath(const std::string& Value) { hdrReturnPath_ = Value; }
  const std::string& HdrSubject() const { return hdrSubject_; }
  void SetHdrSubject(const std::string& Value) { hdrSubject_ = Value; }
  const std::string& HdrSender() const { return hdrSender_; }
  void SetHdrSender(const std::string& Value) { hdrSender_ = Value; }
  TSmtpState State() const { return state_; }
  // The charset the message text is declared in ("iso-8859-1" by default).
  const std::string& CharSet() const { return charSet_; }
  void SetCharSet(const std::string& Value) { charSet_ = Value; }
  // The charset the text goes out in: CharSet when it holds every letter of
  // the system's text (windows-1250 and its names, utf-8), else utf-8, so
  // that no letter turns into "?" on the way.
  std::string TextCharSet() const;
  TSmtpContentType ContentType() const { return contentType_; }
  void SetContentType(TSmtpContentType Value);
  // "text/plain" or "text/html".
  const std::string& ContentTypeText() const { return contentTypeText_; }
  const std::string& ErrorMessage() const { return errorMessage_; }
  const std::string& LastResponse() const { return lastResponse_; }
  // True: no header is composed; the body lines carry the whole message.
  bool OwnHeaders() const { return ownHeaders_; }
  void SetOwnHeaders(bool Value) { ownHeaders_ = Value; }
  bool Connected() const { return connected_; }
  // The number at the start of the last reply line.
  int StatusCode() const { return statusCode_; }
  // 0 for success, else the failing reply code or an error number.
  int RequestResult() const { return requestResult_; }
  // The recipients the server refused in the last RCPT TO step, as
  // "address=reply line".
  TStringList* RefusedRcpt() const { return refusedRcpt_.get(); }
  // The address (system text, as written) that made the last request end
  // with smtpAddressRefused; empty when none did.
  const std::string& RefusedAddress() const { return refusedAddress_; }
  // The server offered SMTPUTF8 in its reply to the session's EHLO.
  bool Utf8Offered() const { return utf8Offered_; }
  // The socket of the session.
  TAsyncSocket* Socket() const { return socket_.get(); }

  // --- Events -------------------------------------------------------------------
  TSmtpDisplay OnDisplay;
  TSmtpDisplay OnCommand;
  TSmtpDisplay OnResponse;
  TSmtpGetDataEvent OnGetData;
  TSmtpHeaderLineEvent OnHeaderLine;
  TSmtpProcessHeaderEvent OnProcessHeader;
  TSmtpRequestDone OnRequestDone;
  TSmtpSessionEvent OnSessionConnected;
  TSmtpSessionEvent OnSessionClosed;
  TNotifyEvent OnStateChanged;

  // --- Requests -------------------------------------------------------------------
  // Each returns at once; SmtpException for misuse (see the class comment).
  virtual void Connect();
  virtual void Helo();
  virtual void Ehlo();
  virtual void Auth();
  virtual void Vrfy();
  virtual void MailFrom();
  virtual void RcptTo();
  virtual void Data();
  virtual void Quit();
  virtual void Rset();
  // Drops the session at once, without QUIT; a running request ends (a
  // compound one with 426 "426 Operation aborted.").
  virtual void Abort();
  // Connect and HELO, or connect, EHLO and AUTH when AuthType asks for
  // authentication; EHLO instead of HELO when an address of the mail has
  // a local part outside ASCII (a server that refuses it gets HELO).
  virtual void Open();
  // MAIL FROM, RCPT TO for every recipient, DATA with the message.
  virtual void Mail();

 protected:
  virtual void NotifyDisplay(const std::string& Msg);
  virtual void NotifyCommand(const std::string& Msg);
  virtual void NotifyResponse(const std::string& Msg);
  virtual void NotifyRequestDone(uint16_t Error);
  virtual void NotifyStateChange();
  // One body line (see TSmtpGetDataEvent). LineIsText says whether the line
  // is message text (system text, coded for the transfer) or a line ready
  // to go as it is (part headers, coded attachments); OnGetData's lines are
  // text.
  virtual void NotifyGetData(int LineNum, std::string& MsgLine, int MaxLen, bool& More);
  virtual void NotifyHeaderLine(std::string& Msg, int Size);
  virtual void NotifyProcessHeader(TStrings* HdrLines);
  virtual void NotifySessionConnected(uint16_t Error);
  virtual void NotifySessionClosed(uint16_t Error);
  // Shows a command and sends it with CR LF. `Shown` replaces it in the
  // display and command events (for credentials).
  virtual void SendCommandLine(const std::string& Cmd, const std::string& Shown);
  virtual LRESULT HandleWindowMessage(UINT Msg, WPARAM WParam, LPARAM LParam);
  // Whether the body is a multipart one, whose own header declares the
  // text's transfer form.
  virtual bool MultipartBody() const { return false; }

  // SmtpException "SMTP component not ready" unless the client is ready
  // for a request, "SMTP component not connected" without a session.
  void EnsureReady();
  void EnsureConnected();

  void SetState(TSmtpState Value);
  // Sets the state without OnStateChanged (between the lines of a request).
  void SetStateSilently(TSmtpState Value) { state_ = Value; }
  // Keeps LastResponse as ErrorMessage unless an earlier error is there.
  void KeepFirstError();
  // Replaces the error line and status code (a time-out of a waiting
  // caller, say).
  void SetError(int Code, const std::string& Message) {
    statusCode_ = Code;
    errorMessage_ = Message;
  }

  // Set by NotifyGetData: the line just produced is message text.
  bool lineIsText_ = true;

 private:
  using TContinuation = std::function<void()>;

  void SendRequest(TSmtpRequest Request, const std::string& Cmd, std::vector<int> OkResponses,
                   TContinuation Done, const std::string& Shown = std::string());
  void HandleDnsLookupDone(uint16_t Error);
  void HandleSessionConnected(uint16_t Error);
  void HandleSessionClosed(uint16_t Error);
  void HandleDataAvailable(uint16_t Error);
  void HandleReplyLine();
  void ProcessReply();
  void StartSteps(TSmtpRequest Request, TSmtpStepSet Steps);
  void RunNextStep();
  void StartStep(TSmtpStep Step);
  void EhloDone();
  void AuthLoginUser();
  void AuthLoginPassword();
  void AuthCramMd5Answer();
  void FailRequest(TSmtpRequest Request, const std::string& Response, int Result);
  // The addresses of the mail (system text): the envelope sender, the
  // recipients, the elements of the header's address fields, as Scope
  // (kAddress... bits) selects.
  std::vector<std::string> MailAddresses(int Scope) const;
  // An address of the mail has a local part outside ASCII.
  bool MailNeedsUtf8() const;
  // Ends Request with smtpAddressRefused when an address of Scope cannot go
  // out (in UTF-8 when Utf8); true then.
  bool RefuseAddresses(TSmtpRequest Request, int Scope, bool Utf8);
  void SendNextRcptTo();
  void RcptToContinue();
  void ComposeHeader();
  void StartMessage();
  void SendNextDataLine();
  void DataLineSent();
  void QueueDataLine(std::string_view Line, bool IsText);
  void EndOfData();
  void AbortTransfer(const std::string& Response);
  std::string MachineName() const;
  std::string MailAddressLine(const std::string& Verb, const std::string& Address) const;
  // The address list of a header field with each address in its wire form.
  std::vector<std::string> HeaderAddresses(const std::string& Value) const;

  std::unique_ptr<TAsyncSocket> socket_;
  HWND window_ = 0;
  std::string host_, localAddr_ = "0.0.0.0", port_ = "smtp", signOn_, username_, password_;
  TSmtpAuthType authType_ = smtpAuthNone;
  std::string fromName_;
  std::unique_ptr<TStringList> rcptName_, mailMessage_, refusedRcpt_, headerLines_;
  std::string hdrFrom_, hdrTo_, hdrCc_, hdrReplyTo_, hdrReturnPath_, hdrSubject_, hdrSender_;
  TSmtpState state_ = smtpReady;
  std::string charSet_ = "iso-8859-1";
  TSmtpContentType contentType_ = smtpPlainText;
  std::string contentTypeText_ = "text/plain";
  std::string errorMessage_, lastResponse_;
  bool ownHeaders_ = false;

  bool connected_ = false;
  bool esmtpSupported_ = false;
  // SMTPUTF8 was offered by the last EHLO; the running transaction uses it.
  bool utf8Offered_ = false, utf8Mail_ = false;
  std::string refusedAddress_;
  TSmtpRequest requestType_ = smtpRqConnect;
  bool requestDone_ = true;
  std::unique_ptr<char[]> receiveBuffer_;
  int receiveCount_ = 0;
  int statusCode_ = 0;
  int requestResult_ = 0;
  TContinuation next_;       // called for each reply line while a command waits
  TContinuation doneAsync_;  // called after the reply was classified
  std::vector<int> okResponses_;
  TSmtpStepSet stepSet_;
  TSmtpStep currentStep_ = stepNone;
  int compoundResult_ = 0;
  bool compound_ = false;
  TContinuation whenDone_;  // the sequencer of a compound request
  int itemCount_ = -1;
  int acceptedRcpt_ = 0;
  int headerIndex_ = -1;
  int lineNum_ = 0;
  bool moreLines_ = false;
  std::string textCharSet_;  // the charset of the message being sent
  std::string batch_;        // lines queued for one send
  // The message goes out: DATA was accepted and the final "." not yet sent.
  bool sendingMessage_ = false;
};
