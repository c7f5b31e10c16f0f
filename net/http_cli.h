#pragma once
// THttpCli: an event-driven HTTP/1.0 client on one TAsyncSocket. A request
// resolves the server (or the proxy), connects, sends the request line and
// the header lines in a fixed order, reads the response header line by
// line (the socket's line mode), skips interim replies (1xx but 101; after
// one only a status line may come), follows the "location" of a redirection
// (3xx but 304, 305 and 306) on a new connection (a POST goes on as a GET
// after 300 to 303, and as the same POST with the same body after 307 and
// 308), and delivers the body to ReceiveStream and OnDocData until the server
// closes the connection. Every other status counts for what it says: its
// own body is the document, a Location line or not. Replies to HEAD, 204
// and 304 have no body, whatever their header says. Response header lines
// never change what a later request sends. The Host line names the port
// when it is not 80.
//
// What the caller sets never becomes another header or request: the URL's
// path and query (system text, taken to UTF-8 first) go into the request
// line percent-encoded where they hold a control, a space or a byte above
// 126 (RFC 3986); a query without a path asks for "/". The URL's host goes
// out (to the name lookup, a SOCKS proxy, the request line through a proxy
// and the Host line) as a name or an address: an international name in
// its ASCII form ("xn--...", IDNA), and a host that is none (empty, with a
// blank or a control byte, a name IDNA refuses) fails the request before
// anything is looked up or sent (code 404, "Bad host name in URL: ..."; a
// CR, LF or NUL in it is the gate's refusal below, code 3).
// Every line of the
// request passes one gate as it goes out (after OnBeforeHeaderSend and
// OnCommand): a CR, LF or NUL in a header value (Agent, Accept, Reference,
// Sender, AcceptLanguage, Cookie, ContentTypePost, the Range bounds, a
// handler's line) or in the host refuses the whole request before a byte
// of it is sent, with EHttpException code 3 "HTTP header User-Agent
// contains a line break" (or "HTTP request line contains ...", "... a NUL
// byte").
//
// Get, Post and Head wait, running the message loop and sleeping in its
// poll, until the request is over; they raise EHttpException for a status
// of 400 or more (its code), for a failure of the client (code 404: no
// such host, no connection, no progress within Timeout seconds, a header
// over 64 KB or not whole within ReplyTimeLimit, a reply without a
// well-formed status line, Content-Length lines that differ, a protocol
// switch, a redirection without a location, a relocation to another scheme
// or to a host that is no plain name or address, a SOCKS refusal in the
// proxy's words), for a request the gate refused (code 3), and for a body
// that is not whole: shorter than its Content-Length, a chunked body
// without its last chunk, empty without a length, a body the receive
// stream could not store, one cut by ReplyTimeLimit or ReplySizeLimit, or
// one announced longer than ReplySizeLimit (code 5). A body ends at its
// Content-Length (bytes behind it are not read); a chunked body is
// decoded. A completed Get therefore always has the whole document.
//
// Time and size: Timeout counts time without progress. It runs from the
// start of the request (and of each relocation's request) through the
// connection and the whole header; once the body flows, every block of
// body data received or of POST data sent restarts it, so a slow download
// that keeps moving is never cut by it. Header lines alone do not restart
// it: a header is bounded by Timeout and by its 64 KB (interim replies
// included). A reply without end is bounded separately: ReplyTimeLimit
// limits the whole request in seconds (relocations included) and
// ReplySizeLimit every body: one whose Content-Length is above it fails
// before a byte of it is read, one without a length (chunked, or ending at
// the close) when it grows past it.
//
// Credentials given in the URL (percent-decoded: "u%40x" is "u@x"; the
// scheme may be written in any case) replace Username and Password and go
// out as a Basic Authorization line, never in the request line; OnCommand
// shows credential lines masked. They go only to the origin (scheme, host
// and port, the scheme's own port when none is named: through a proxy
// ftp://h and http://h are two) of the URL (or of the relocation that
// named them), never to another origin a relocation or a later URL leads
// to; Username and Password set by the caller go to the origin of the URL
// they are used with. The Cookie the caller set goes only to the origin of
// the URL, never to another a relocation leads to. A relocation's path goes into the request line
// percent-encoded where it holds bytes a request line cannot carry, its
// other bytes as they came.
// Thread rule: a client belongs to the thread that created it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/async_socket.h"
#include "platform/rtl/classes.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/string_list.h"

class EHttpException : public Exception {
 public:
  EHttpException(const std::string& Msg, uint16_t Code) : Exception(Msg), errorCode_(Code) {}
  const char* ClassName() const noexcept override { return "EHttpException"; }
  uint16_t ErrorCode() const { return errorCode_; }

 private:
  uint16_t errorCode_;
};

enum THttpRequest { httpRqNone, httpRqGet, httpRqPost, httpRqHead };
enum THttpState {
  httpReady,
  httpNotConnected,
  httpConnected,
  httpDnsLookup,
  httpDnsLookupDone,
  httpWaitingHeader,
  httpWaitingBody,
  httpAborting
};

using TDocDataEvent = std::function<void(TObject* Sender, const char* Buffer, int Len)>;
using TOnCommand = std::function<void(TObject* Sender, std::string& S)>;
using TCookieRcvdEvent =
    std::function<void(TObject* Sender, const std::string& Data, bool& Accept)>;
// The header lines of a request before they go out; the handler may change,
// add or remove lines. Credential lines are shown masked; a masked line left
// as it was goes out with its real value.
using TBeforeHeaderSendEvent = std::function<void(TObject* Sender, const std::string& Method,
                                                  std::vector<std::string>& Headers)>;
using THttpRequestDone = std::function<void(TObject* Sender, THttpRequest RqType, uint16_t Error)>;

class THttpCli : public TComponent {
 public:
  explicit THttpCli(TComponent* AOwner = nullptr);
  ~THttpCli() override;

  std::string URL,
      LocalAddr = "0.0.0.0", Proxy, ProxyPort = "80", Sender, Agent = "Mozilla/3.0 (compatible)",
      Accept = "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*", AcceptLanguage,
      Reference, Username, Password, ProxyUsername, ProxyPassword, Cookie,
      ContentTypePost = "application/x-www-form-urlencoded", ContentRangeBegin, ContentRangeEnd;
  bool NoCache = false;
  // Local date-time of the copy the caller holds; when not 0 the request
  // asks for the document only if it changed since (If-Modified-Since, sent
  // in universal time). A "304" answer is a success with no body: the
  // receive stream stays untouched and ResponseCode tells the caller.
  TDateTime ModifiedSince = 0;
  // Seconds without progress (see above); 0: no limit.
  int Timeout = 60;
  // Seconds the whole request may take, header, body and relocations;
  // 0: no limit. An hour: longer than any download a desktop user waits
  // for at a slow line, yet a server trickling bytes for ever ends.
  int ReplyTimeLimit = 3600;
  // Bytes a body may have; 0: no limit. 256 MB: far above any page or file
  // such a reply carries, yet bounded where a body kept in memory would
  // hurt.
  int64_t ReplySizeLimit = int64_t{256} << 20;
  // The body goes here (not owned); a POST sends PostStream (not owned).
  TStream* ReceiveStream = nullptr;
  TStream* PostStream = nullptr;

  // Selects how the synchronous requests wait: the calling thread's own
  // message queue (true) or the application's message processing; also
  // the socket's setting.
  bool MultiThreaded() const { return socket_->MultiThreaded(); }
  void SetMultiThreaded(bool Value) { socket_->SetMultiThreaded(Value); }

  // SOCKS settings, written through to the socket (which checks them and
  // refuses a change while connected) and kept here as well: the socket
  // forgets its proxy at every close, so they are given to it again before
  // each connection, and a second request or a relocation goes through the
  // same proxy as the first instead of silently going direct.
  const std::string& SocksServer() const { return socksServer_; }
  void SetSocksServer(const std::string& Value);
  const std::string& SocksPort() const { return socksPort_; }
  void SetSocksPort(const std::string& Value);
  const std::string& SocksLevel() const { return socksLevel_; }
  void SetSocksLevel(const std::string& Value);
  const std::string& SocksUsercode() const { return socket_->SocksUsercode(); }
  void SetSocksUsercode(const std::string& Value) { socket_->SetSocksUsercode(Value); }
  const std::string& SocksPassword() const { return socket_->SocksPassword(); }
  void SetSocksPassword(const std::string& Value) { socket_->SetSocksPassword(Value); }
  TSocksAuthentication SocksAuthentication() const { return socket_->SocksAuthentication(); }
  void SetSocksAuthentication(TSocksAuthentication Value) {
    socket_->SetSocksAuthentication(Value);
  }

  THttpState ClientState() const { return state_; }
  THttpRequest CurrentRequest() const { return currentRequest_; }
  int ResponseCode() const { return responseCode_; }
  const std::string& ResponseText() const { return responseText_; }
  int64_t ContentLength() const { return contentLength_; }
  const std::string& ContentType() const { return contentType_; }
  const std::string& AcceptRanges() const { return acceptRanges_; }
  TStringList* ResponseHeaders() const { return responseHeaders_.get(); }
  const std::string& DocumentName() const { return documentName_; }
  int64_t ReceivedBytes() const { return receivedBytes_; }
  int64_t SentBytes() const { return sentBytes_; }
  uint16_t DoneError() const { return doneError_; }
  // The request target and the Host line's value of the last request.
  const std::string& RequestPath() const { return requestPath_; }
  const std::string& TargetHost() const { return targetHost_; }
  TAsyncSocket* Socket() const { return socket_.get(); }

  TOnCommand OnCommand;
  // Events in the order a request meets them: OnStateChange at each state
  // change; OnSessionConnected; OnRequestHeaderBegin; OnBeforeHeaderSend;
  // OnCommand per header line; OnRequestHeaderEnd; for a POST OnSendBegin,
  // OnSendData per block, OnSendEnd; OnHeaderBegin at the first response
  // line; OnCookie per Set-Cookie line; OnHeaderData after each header line;
  // OnHeaderEnd; OnLocationChange when a relocation starts; OnDocBegin,
  // OnDocData per chunk, OnDocEnd; OnRequestDone last. OnSocketError passes
  // on the socket's OnError, OnSocksConnected and OnSocksError the socket's
  // SOCKS events. OnTrace and OnSocksAuthState are never fired.
  TNotifyEvent OnSessionConnected, OnRequestHeaderBegin, OnRequestHeaderEnd, OnSendBegin, OnSendEnd,
      OnHeaderBegin, OnHeaderData, OnHeaderEnd, OnLocationChange, OnDocBegin, OnDocEnd,
      OnStateChange, OnSocketError, OnTrace;
  TDocDataEvent OnDocData, OnSendData;
  TCookieRcvdEvent OnCookie;
  TBeforeHeaderSendEvent OnBeforeHeaderSend;
  TSessionConnected OnSocksConnected;
  TSocksErrorEvent OnSocksError;
  TSocksAuthStateEvent OnSocksAuthState;  // never fired
  THttpRequestDone OnRequestDone;

  // Starts a request and returns at once; OnRequestDone ends it.
  virtual void StartRequest(THttpRequest Kind);
  // Synchronous requests (see above).
  void Get() { RunRequest(httpRqGet); }
  void Post() { RunRequest(httpRqPost); }
  void Head() { RunRequest(httpRqHead); }
  // Closes the connection; a running request ends as a failure.
  void Abort();

 protected:
  virtual void RunRequest(THttpRequest Kind);

 private:
  void SetState(THttpState S);
  void Fail(int Code, const std::string& Text, uint16_t Error = 0);
  void StartLookup();
  void DnsDone(uint16_t Error);
  void ConnectTo(const std::string& Address);
  void Connected(uint16_t Error);
  void DataAvailable();
  void HeaderLine(std::string Line);
  void HeaderEnd();
  void Body(const char* Data, int Len);
  void Chunks(const char* Data, int Len);
  // Hands body bytes to the stream and OnDocData; false when the request
  // ended meanwhile.
  bool Deliver(const char* Data, int Len);
  // The whole document is there: OnDocEnd, and the request ends.
  void DocComplete();
  void ResetFraming();
  // Username and Password came from a URL: they are for its host.
  void NoteUrlCredentials();
  // The origin ("scheme://host:port") of the document the next request asks for.
  std::string TargetKey() const;
  // The absolute URL of the document the next request asks for.
  std::string CurrentUrl() const;
  void Closed(uint16_t Error);
  void Finish();
  void SendRequest();
  void SendPostData();
  void Relocate(const std::string& Value);
  void LocationClosed();
  void ComputeDocumentName();
  LRESULT WindowProcedure(UINT Msg, WPARAM WParam, LPARAM LParam);

  std::unique_ptr<TAsyncSocket> socket_;
  std::unique_ptr<TStringList> responseHeaders_;
  HWND window_ = 0;
  THttpState state_ = httpReady;
  THttpRequest currentRequest_ = httpRqNone;
  int responseCode_ = 0;
  std::string responseText_;
  int64_t contentLength_ = -1;
  std::string contentType_, acceptRanges_, documentName_;
  int64_t receivedBytes_ = 0, sentBytes_ = 0;
  uint16_t doneError_ = 0;
  std::string socksServer_, socksPort_, socksLevel_ = "5";
  std::string targetHost_, connectHost_, connectPort_, requestPath_, location_;
  // The Location line of the reply being read; the text of the last SOCKS
  // failure.
  std::string locationHeader_, socksError_;
  bool relocating_ = false, inHeader_ = false, sending_ = false, docBegun_ = false;
  // An interim (1xx) reply came: the next line must be a status line.
  bool interim_ = false;
  int headerLines_ = 0, relocations_ = 0;
  // A failure of the client or of the document, reported by the
  // synchronous requests.
  std::string failure_;
  uint16_t failureCode_ = 0;
  // Timeout's deadline (moved by progress) and ReplyTimeLimit's.
  uint32_t deadline_ = 0, replyDeadline_ = 0;
  void RestartTimeout();
  // The deadlines checked: false (and the request failed) when one passed.
  bool InTime();
  // The "host:port" Username and Password are sent to; another host gets
  // no Authorization line.
  std::string credentialsFor_;
  // The host ("host:port") and the credentials a URL or a relocation last
  // named.
  std::string credentialsFromUrl_, urlUser_, urlPass_;
  // The "host:port" of the URL the request started with: the only one the
  // caller's Cookie goes to.
  std::string cookieFor_;
  // Bytes of the response header so far (and of a chunked body's trailer).
  int64_t headerBytes_ = 0;
  bool chunked_ = false;
  enum { chunkSize, chunkData, chunkDataEnd, chunkTrailer, chunkDone } chunkState_ = chunkSize;
  int64_t chunkLeft_ = 0;
  std::string chunkLine_;
};

// The If-Modified-Since date of a local date-time, in universal time:
// "Wed, 09 Jun 2021 10:18:14 GMT".
std::string HttpDateText(TDateTime LocalTime);

// Standard Base64 (RFC 2045 alphabet, "=" fill, no line breaks).
std::string Base64Text(const std::string& Bytes);
