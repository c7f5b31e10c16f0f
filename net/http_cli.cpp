#include "net/http_cli.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <vector>

#include "net/mail_address.h"
#include "net/message_pump.h"
#include "net/protocol_line.h"
#include "net/url.h"
#include "platform/gui/window_system.h"
#include "platform/net/winsock.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/text.h"

namespace {

constexpr UINT WM_HTTP_REQUEST_DONE = WM_USER + 1;
constexpr UINT WM_HTTP_RELOCATE = WM_USER + 3;
// The longest response header line, and the longest whole header (the
// status line and every header line with their line ends).
constexpr int kMaxLine = 8192;
constexpr int64_t kMaxHeader = 65536;
// The longest chunk-size line or trailer line of a chunked body.
constexpr size_t kMaxChunkLine = 1024;
constexpr int kBlock = 65536;
// Relocations one request follows before it fails.
constexpr int kMaxRelocations = 10;
constexpr int kMaxSleepMs = 1000;
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "HTTP/d.d ddd" and either the end or a space and the reason: exactly
// three digits and one space each, anything else is no status line.
bool WellFormedStatus(const std::string& line) {
  return line.size() >= 12 && line.compare(0, 5, "HTTP/") == 0 && IsDigit(line[5]) &&
         line[6] == '.' && IsDigit(line[7]) && line[8] == ' ' && IsDigit(line[9]) &&
         IsDigit(line[10]) && IsDigit(line[11]) && (line.size() == 12 || line[12] == ' ');
}

// An IPv6 literal as URLs write it ("[::1]"), without its brackets.
std::string Unbracketed(const std::string& host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    return host.substr(1, host.size() - 2);
  return host;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// "scheme://" at the start of a URL (any case): the scheme in lower case,
// or empty.
std::string SchemeOf(const std::string& url) {
  const size_t sep = url.find("://");
  if (sep == std::string::npos || sep == 0) return {};
  std::string scheme = Lower(url.substr(0, sep));
  for (char c : scheme)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))
      return {};
  return scheme;
}

// A host a request may name: letters, digits, "-", "." and "_", or an IPv6
// literal in brackets; a port: digits.
bool PlainAddress(const std::string& host, const std::string& port) {
  if (host.empty() || port.size() > 5) return false;
  for (char c : port)
    if (!IsDigit(c)) return false;
  const bool literal = host.front() == '[' && host.back() == ']' && host.size() > 2;
  for (size_t i = literal ? 1 : 0; i < host.size() - (literal ? 1 : 0); ++i) {
    const char c = host[i];
    const bool ok =
        literal ? std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.'
                : std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// The host of a URL the program gives, as a request names it (in the
// connection, the request line through a proxy and the Host line): an
// international name (system text) in its ASCII form, "xn--..." labels
// (IDNA, as mail domains go out); an IPv6 literal in brackets as it is,
// printable (the lookup checks it). False for anything else: an empty
// host, a blank, a control byte, a name IDNA refuses.
bool RequestHost(const std::string& host, const std::string& port, std::string& out) {
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    for (char c : host)
      if (c <= ' ' || c > '~') return false;
    out = host;
    return true;
  }
  return DomainToAscii(host, out) && PlainAddress(out, port);
}

// The port a scheme's origin has when its URL names none.
std::string DefaultPort(const std::string& scheme) {
  if (scheme == "http") return "80";
  if (scheme == "https") return "443";
  if (scheme == "ftp") return "21";
  return {};
}

// A path and query as a request line carries them: a byte that is no
// character of a URL (a control, a space, one above 126, or one of
// " < > \ ^ ` { | }) is percent-encoded (RFC 3986, 2.1); the rest, "%"
// included, stays as it was.
std::string RequestTarget(const std::string& path) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string out;
  for (char c : path) {
    const auto b = static_cast<unsigned char>(c);
    if (b <= 0x20 || b >= 0x7F ||
        std::string_view("\"<>\\^`{|}").find(c) != std::string_view::npos) {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += c;
    }
  }
  return out;
}

// The path and query of a URL the program gives, as a request line
// carries them: its texts are system text, which servers read as UTF-8
// once percent-decoded (RFC 3987, 3.1), and a query without a path asks
// for "/" (RFC 9112, 3.2.1).
std::string ProgramTarget(const std::string& path) {
  const std::string p = path.empty() || path[0] == '?' ? "/" + path : path;
  return RequestTarget(Cp1250ToUtf8(p));
}

// The Host line's value (RFC 9110, 7.2): the host, and its port unless it
// is the scheme's own.
std::string HostField(const std::string& host, const std::string& port) {
  return port.empty() || port == "80" ? host : host + ":" + port;
}

// A status that sends the client elsewhere (RFC 9110, 15.4): every 3xx but
// 304 (a reply to a condition) and 305 and 306 (deprecated and unused).
bool IsRedirection(int code) {
  return code >= 300 && code < 400 && code != 304 && code != 305 && code != 306;
}

bool ParseCount(const std::string& text, int64_t& value) {
  const std::string t = Trim(text);
  if (t.empty() || t.size() > 18) return false;
  value = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

}  // namespace

std::string HttpDateText(TDateTime LocalTime) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, ms = 0;
  DecodeDateTime(LocalTime, y, mo, d, h, mi, sec, ms);
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  t.tm_sec = sec;
  t.tm_isdst = -1;
  // The server compares against universal time; the caller's value is local.
  const std::time_t when = std::mktime(&t);
  std::tm u{};
  if (when == static_cast<std::time_t>(-1) || !gmtime_r(&when, &u)) {
    u = t;
    u.tm_wday = DayOfWeek(LocalTime) - 1;  // 0 Sunday
  }
  static const char* const kDays = "MonTueWedThuFriSatSun";
  static const char* const kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
  const int wd = (u.tm_wday + 6) % 7;
  char text[64];
  std::snprintf(text, sizeof text, "%.3s, %2.2d %.3s %4.4d %2.2d:%2.2d:%2.2d GMT", kDays + 3 * wd,
                u.tm_mday, kMonths + 3 * std::clamp(u.tm_mon, 0, 11), u.tm_year + 1900, u.tm_hour,
                u.tm_min, u.tm_sec);
  return text;
}

std::string Base64Text(const std::string& Bytes) {
  static const char* const kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < Bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(Bytes[i]) << 16) |
                       (static_cast<unsigned char>(Bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(Bytes[i + 2]);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  if (i < Bytes.size()) {
    unsigned v = static_cast<unsigned char>(Bytes[i]) << 16;
    if (i + 1 < Bytes.size()) v |= static_cast<unsigned char>(Bytes[i + 1]) << 8;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < Bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

THttpCli::THttpCli(TComponent* AOwner)
    : TComponent(AOwner), responseHeaders_(std::make_unique<TStringList>()) {
  window_ = AllocateHWnd(
      [this](HWND, UINT m, WPARAM w, LPARAM l) -> LRESULT { return WindowProcedure(m, w, l); });
  socket_ = std::make_unique<TAsyncSocket>();
  socket_->OnDnsLookupDone = [this](TObject*, uint16_t e) { DnsDone(e); };
  socket_->OnSessionConnected = [this](TObject*, uint16_t e) { Connected(e); };
  socket_->OnDataAvailable = [this](TObject*, uint16_t) { DataAvailable(); };
  socket_->OnSessionClosed = [this](TObject*, uint16_t e) { Closed(e); };
  socket_->OnDataSent = [this](TObject*, uint16_t) { SendPostData(); };
  socket_->OnError = [this](TObject*) {
    if (OnSocketError) OnSocketError(this);
  };
  socket_->OnSocksConnected = [this](TObject*, uint16_t e) {
    if (OnSocksConnected) OnSocksConnected(this, e);
  };
  socket_->OnSocksError = [this](TObject*, int e, const std::string& m) {
    socksError_ = m;
    if (OnSocksError) OnSocksError(this, e, m);
  };
  socket_->OnLineLimitExceeded = [this](TObject*, int, bool& clear) {
    clear = true;
    Fail(404, "HTTP line too long");
    Finish();
  };
}

THttpCli::~THttpCli() {
  socket_->OnDnsLookupDone = nullptr;
  socket_->OnSessionConnected = nullptr;
  socket_->OnDataAvailable = nullptr;
  socket_->OnSessionClosed = nullptr;
  socket_->OnDataSent = nullptr;
  socket_->OnLineLimitExceeded = nullptr;
  socket_->OnError = nullptr;
  socket_->OnSocksConnected = nullptr;
  socket_->OnSocksError = nullptr;
  socket_.reset();
  if (window_) DeallocateHWnd(window_);
}

void THttpCli::SetState(THttpState S) {
  if (S == state_) return;
  state_ = S;
  if (OnStateChange) OnStateChange(this);
}

void THttpCli::Fail(int Code, const std::string& Text, uint16_t Error) {
  if (!failure_.empty()) return;
  // A document that is not whole keeps the server's status.
  if (Code != 5) {
    responseCode_ = Code;
    responseText_ = Text;
  }
  failure_ = Text;
  failureCode_ = static_cast<uint16_t>(Code);
  if (Error != 0) doneError_ = Error;
}

LRESULT THttpCli::WindowProcedure(UINT Msg, WPARAM WParam, LPARAM LParam) {
  try {
    if (Msg == WM_HTTP_REQUEST_DONE) {
      if (OnRequestDone) OnRequestDone(this, currentRequest_, doneError_);
      return 0;
    }
    if (Msg == WM_HTTP_RELOCATE) {
      StartLookup();
      return 0;
    }
  } catch (const Exception&) {
    Fail(404, "HTTP request failed");
    Finish();
    return 0;
  }
  return DefWindowProc(window_, Msg, WParam, LParam);
}

// --- Starting ---------------------------------------------------------------------

void THttpCli::ComputeDocumentName() {
  std::string name = documentName_;
  const size_t q = name.find('?');
  if (q != std::string::npos) name.resize(q);
  if (name.empty() || name.back() == '/') {
    documentName_ = "document.htm";
    return;
  }
  const size_t s = name.rfind('/');
  if (s != std::string::npos) name = name.substr(s + 1);
  documentName_ = name.substr(0, 255);
}

void THttpCli::StartRequest(THttpRequest Kind) {
  if (state_ != httpReady) throw EHttpException("HTTP component is busy", 1);
  if (Kind == httpRqPost && !PostStream)
    throw EHttpException("HTTP component has nothing to post", 2);
  SetState(httpNotConnected);
  currentRequest_ = Kind;
  responseHeaders_->Clear();
  doneError_ = 0;
  documentName_.clear();
  responseCode_ = 0;
  responseText_.clear();
  receivedBytes_ = sentBytes_ = 0;
  headerLines_ = 0;
  relocations_ = 0;
  contentLength_ = -1;
  contentType_.clear();
  sending_ = relocating_ = inHeader_ = docBegun_ = false;
  ResetFraming();
  failure_.clear();
  failureCode_ = 0;
  // A fragment names a place in the document for the client alone; it is
  // never sent (RFC 9110, 7.1).
  const std::string url = URL.substr(0, URL.find('#'));
  location_ = url;
  bool urlUser = false;
  // The path and query go into the request line percent-encoded where they
  // hold bytes a request line cannot carry (RFC 3986, 2.1).
  // The host goes out as a name or an address, or the request goes
  // nowhere: nothing is looked up, connected to or sent.
  const TUrlParts u = ParseUrl(url, Proxy.empty() ? requestPath_ : std::string());
  std::string host;
  const std::string bad = LineBreakOrNul(u.Host);
  if (!bad.empty()) {
    // The gate's refusal, as for the line the host would have broken.
    Fail(3, std::string(Proxy.empty() ? "HTTP header Host" : "HTTP request line") + " contains " +
                bad);
    Finish();
    return;
  }
  if (!RequestHost(u.Host, u.Port, host)) {
    Fail(404, "Bad host name in URL: " + u.Host.substr(0, 80));
    Finish();
    return;
  }
  if (Proxy.empty()) {
    urlUser = !u.User.empty();
    requestPath_ = ProgramTarget(u.Path);
    targetHost_ = HostField(host, u.Port);
    documentName_ = u.Path;
    if (!u.User.empty()) Username = u.User;
    if (!u.Pass.empty()) Password = u.Pass;
    connectHost_ = host;
    connectPort_ = u.Port.empty() ? "80" : u.Port;
  } else {
    urlUser = !u.User.empty();
    targetHost_ = HostField(host, u.Port);
    documentName_ = u.Path;
    if (!u.User.empty()) Username = u.User;
    if (!u.Pass.empty()) Password = u.Pass;
    requestPath_ = (u.Proto.empty() ? std::string("http") : u.Proto) + "://" + host +
                   (u.Port.empty() ? "" : ":" + u.Port) + ProgramTarget(u.Path);
    const TUrlParts p = ParseUrl(Proxy);
    connectHost_ = p.Host;
    connectPort_ = p.Port.empty() ? ProxyPort : p.Port;
  }
  if (requestPath_.empty()) requestPath_ = "/";
  // Username and Password belong to the host and port of URL only; those
  // an earlier URL (or relocation) named, and nobody changed since, stay
  // with that host.
  if (urlUser) {
    NoteUrlCredentials();
  } else if (!credentialsFromUrl_.empty() && Username == urlUser_ && Password == urlPass_) {
    credentialsFor_ = credentialsFromUrl_;
  } else {
    credentialsFor_ = TargetKey();
  }
  // The Cookie the caller set belongs to the origin of URL alone: a
  // relocation to another host or port does not carry it there.
  cookieFor_ = TargetKey();
  ComputeDocumentName();
  deadline_ = DeadlineIn(Timeout);
  replyDeadline_ = DeadlineIn(ReplyTimeLimit);
  StartLookup();
}

std::string THttpCli::TargetKey() const {
  if (Proxy.empty()) return "http://" + Lower(connectHost_) + ":" + connectPort_;
  // Through a proxy the URL may name any scheme: the origin is the scheme,
  // host and port (the scheme's own port when none is named), so that
  // ftp://h and http://h, or ftp://h:80 and http://h:80, are two.
  const TUrlParts u = ParseUrl(requestPath_);
  const std::string scheme = u.Proto.empty() ? std::string("http") : u.Proto;
  return scheme + "://" + Lower(u.Host) + ":" + (u.Port.empty() ? DefaultPort(scheme) : u.Port);
}

void THttpCli::NoteUrlCredentials() {
  credentialsFor_ = credentialsFromUrl_ = TargetKey();
  urlUser_ = Username;
  urlPass_ = Password;
}

void THttpCli::ResetFraming() {
  headerBytes_ = 0;
  interim_ = false;
  locationHeader_.clear();
  chunked_ = false;
  chunkState_ = chunkSize;
  chunkLeft_ = 0;
  chunkLine_.clear();
}

void THttpCli::SetSocksServer(const std::string& Value) {
  socket_->SetSocksServer(Value);
  socksServer_ = socket_->SocksServer();
}

void THttpCli::SetSocksPort(const std::string& Value) {
  socket_->SetSocksPort(Value);
  socksPort_ = socket_->SocksPort();
}

void THttpCli::SetSocksLevel(const std::string& Value) {
  socket_->SetSocksLevel(Value);
  socksLevel_ = socket_->SocksLevel();
}

void THttpCli::StartLookup() {
  SetState(httpDnsLookup);
  try {
    socket_->SetLocalAddr(LocalAddr);
    const std::string host = Unbracketed(connectHost_);
    if (host.find(':') != std::string::npos) {
      // An IPv6 literal needs no lookup; one that is no address (a zone
      // name, say) cannot be connected to.
      in6_addr a{};
      if (::inet_pton(AF_INET6, host.c_str(), &a) != 1) {
        Fail(404, "Bad IPv6 address: " + host.substr(0, 80));
        Finish();
        return;
      }
      ConnectTo(host);
      return;
    }
    socket_->DnsLookup(host);
  } catch (const Exception& E) {
    Fail(404, E.Message());
    Finish();
  }
}

void THttpCli::DnsDone(uint16_t Error) {
  if (state_ != httpDnsLookup) return;
  if (Error != 0) {
    Fail(404, "can't resolve hostname to IP address", Error);
    Finish();
    return;
  }
  ConnectTo(socket_->DnsResult());
}

void THttpCli::ConnectTo(const std::string& Address) {
  SetState(httpDnsLookupDone);
  socksError_.clear();
  try {
    socket_->SetAddr(Address);
    socket_->SetPort(connectPort_);
    socket_->SetProto("tcp");
    socket_->SetSocksServer(socksServer_);
    socket_->SetSocksPort(socksPort_);
    socket_->SetSocksLevel(socksLevel_);
    socket_->SetLineEnd("\n");
    socket_->SetLineLimit(kMaxLine);
    socket_->SetLineMode(true);
    socket_->Connect();
  } catch (const Exception& E) {
    const int e = socket_->LastError();
    // A refusal of the socket itself (a SOCKS setting it cannot send, say)
    // is told in its own words.
    if (e == 0)
      Fail(404, "can't connect: " + E.Message());
    else
      Fail(404, "can't connect: " + WinsockErrorText(e) + " (Error #" + std::to_string(e) + ")",
           static_cast<uint16_t>(e));
    Finish();
  }
}

void THttpCli::Connected(uint16_t Error) {
  if (Error != 0) {
    // A proxy's refusal is told in its own words.
    const std::string text =
        socksError_.empty() ? WinsockErrorText(Error) : "SOCKS: " + socksError_;
    Fail(404, text + " (Error #" + std::to_string(Error) + ")", Error);
    Finish();
    return;
  }
  SetState(httpConnected);
  if (OnSessionConnected) OnSessionConnected(this);
  SetState(httpWaitingHeader);
  SendRequest();
  if (state_ != httpWaitingHeader) return;  // refused by the gate
  if (currentRequest_ == httpRqPost) {
    if (OnSendBegin) OnSendBegin(this);
    sending_ = true;
    // A POST relocated by 307 or 308 sends its body again, whole.
    sentBytes_ = 0;
    PostStream->Seek(0, soBeginning);
    SendPostData();
  }
}

void THttpCli::SendRequest() {
  const char* method = currentRequest_ == httpRqPost   ? "POST"
                       : currentRequest_ == httpRqHead ? "HEAD"
                                                       : "GET";
  if (OnRequestHeaderBegin) OnRequestHeaderBegin(this);
  std::vector<std::string> lines;
  lines.push_back(std::string(method) + " " + requestPath_ + " HTTP/1.0");
  if (!Sender.empty()) lines.push_back("From: " + Sender);
  if (!Accept.empty()) lines.push_back("Accept: " + Accept);
  if (!Reference.empty()) lines.push_back("Referer: " + Reference);
  if (!AcceptLanguage.empty()) lines.push_back("Accept-Language: " + AcceptLanguage);
  if (currentRequest_ == httpRqPost && !ContentTypePost.empty())
    lines.push_back("Content-Type: " + ContentTypePost);
  if (!Agent.empty()) lines.push_back("User-Agent: " + Agent);
  lines.push_back("Host: " + targetHost_);
  if (NoCache) lines.push_back("Pragma: no-cache");
  if (currentRequest_ == httpRqPost)
    lines.push_back("Content-Length: " + std::to_string(PostStream->Size()));
  if (ModifiedSince != 0) lines.push_back("If-Modified-Since: " + HttpDateText(ModifiedSince));
  if (!Username.empty() && TargetKey() == credentialsFor_)
    lines.push_back("Authorization: Basic " + Base64Text(Username + ":" + Password));
  if (!Proxy.empty() && !ProxyUsername.empty())
    lines.push_back("Proxy-Authorization: Basic " +
                    Base64Text(ProxyUsername + ":" + ProxyPassword));
  if (!Cookie.empty() && TargetKey() == cookieFor_) lines.push_back("Cookie: " + Cookie);
  if (!ContentRangeBegin.empty() || !ContentRangeEnd.empty()) {
    lines.push_back("Range: bytes=" + ContentRangeBegin + "-" + ContentRangeEnd);
    ContentRangeBegin.clear();
    ContentRangeEnd.clear();
  }
  acceptRanges_.clear();
  // Credentials are shown to nobody: handlers see the Basic lines masked,
  // and a masked line that comes back unchanged goes out with its value.
  std::vector<std::pair<std::string, std::string>> secrets;
  for (std::string& line : lines) {
    const size_t basic = line.find(": Basic ");
    if (basic == std::string::npos ||
        (line.rfind("Authorization", 0) != 0 && line.rfind("Proxy-Authorization", 0) != 0))
      continue;
    std::string shown = line.substr(0, basic) + ": Basic ********";
    secrets.emplace_back(shown, line);
    line = shown;
  }
  if (OnBeforeHeaderSend) OnBeforeHeaderSend(this, method, lines);
  // The gate of the request: every line as it goes out, whatever property
  // or handler it came from, is one line; a request that cannot be sent
  // whole is not sent at all.
  auto gate = [this](const std::string& line, bool first) {
    const std::string bad = LineBreakOrNul(line);
    if (bad.empty()) return true;
    const size_t colon = line.find(':');
    const std::string what = first || colon == std::string::npos
                                 ? std::string("HTTP request line")
                                 : "HTTP header " + line.substr(0, std::min<size_t>(colon, 40));
    Fail(3, what + " contains " + bad);
    Finish();
    return false;
  };
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string sent = lines[i];
    if (OnCommand) OnCommand(this, sent);
    for (const auto& [shown, real] : secrets)
      if (sent == shown) sent = real;
    if (!gate(sent, i == 0)) return;
    if (!sent.empty()) text += sent + "\r\n";
  }
  if (OnRequestHeaderEnd) OnRequestHeaderEnd(this);
  std::string end;
  if (OnCommand) OnCommand(this, end);
  if (!gate(end, false)) return;
  text += end.empty() ? std::string("\r\n") : end + "\r\n\r\n";
  socket_->SendString(text);
}

void THttpCli::SendPostData() {
  if (!sending_ || !PostStream) return;
  std::vector<char> block(8193);
  const int32_t n = PostStream->Read(block.data(), static_cast<int32_t>(block.size()));
  if (n <= 0) {
    sending_ = false;
    if (OnSendEnd) OnSendEnd(this);
    return;
  }
  sentBytes_ += n;
  // The last block went out: progress.
  RestartTimeout();
  if (OnSendData) OnSendData(this, block.data(), n);
  socket_->Send(block.data(), n);
}

// --- Receiving --------------------------------------------------------------------

void THttpCli::RestartTimeout() { deadline_ = DeadlineIn(Timeout); }

bool THttpCli::InTime() {
  if (state_ == httpReady) return true;
  const uint32_t now = GetTickCount();
  if (ReplyTimeLimit > 0 && static_cast<int32_t>(replyDeadline_ - now) < 0) {
    // A body cut here is a document that is not whole.
    Fail(state_ == httpWaitingBody ? 5 : 404,
         "Reply not whole within ReplyTimeLimit (" + std::to_string(ReplyTimeLimit) + " s)" +
             (state_ == httpWaitingBody ? " after " + std::to_string(receivedBytes_) + " bytes"
                                        : std::string()));
    Finish();
    return false;
  }
  if (Timeout > 0 && static_cast<int32_t>(deadline_ - now) < 0) {
    Fail(404, "Timeout");
    Finish();
    return false;
  }
  return true;
}

void THttpCli::DataAvailable() {
  // The socket reads for as long as bytes wait: a server that sends
  // without pause is stopped here, at the request's time.
  if (!InTime()) return;
  if (state_ == httpWaitingHeader) {
    const int n = socket_->RcvdCount();
    if (n <= 0) return;
    std::string line(static_cast<size_t>(n), '\0');
    const int got = socket_->Receive(line.data(), n);
    if (got <= 0) return;
    line.resize(static_cast<size_t>(got));
    headerBytes_ += got;
    if (headerBytes_ > kMaxHeader) {
      Fail(404, "Response header longer than " + std::to_string(kMaxHeader) + " bytes");
      Finish();
      return;
    }
    HeaderLine(line);
    return;
  }
  std::vector<char> block(kBlock);
  const int n = socket_->Receive(block.data(), kBlock);
  if (n <= 0) return;
  if (state_ != httpWaitingBody) return;
  // A block of the body: progress. (Header lines are not: a header is
  // bounded by Timeout and its size.)
  RestartTimeout();
  Body(block.data(), n);
}

void THttpCli::HeaderLine(std::string Raw) {
  if (!inHeader_ && headerLines_ == 0) {
    inHeader_ = true;
    if (OnHeaderBegin) OnHeaderBegin(this);
  }
  ++headerLines_;
  std::string line = Raw;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  // A reply may be a document without a header, but not after an interim
  // reply: only a status line may follow one.
  if (headerLines_ == 1 && !interim_ && Lower(line.substr(0, 6)) == "<html>") {
    // No header at all: the whole response is the document.
    if (contentType_.empty()) contentType_ = "text/html";
    inHeader_ = false;
    SetState(httpWaitingBody);
    socket_->SetLineMode(false);
    if (OnHeaderEnd) OnHeaderEnd(this);
    Body(Raw.data(), static_cast<int>(Raw.size()));
    return;
  }
  if (headerLines_ == 1 && line.rfind("HTTP/", 0) != 0) {
    // Only a document that starts the reply may come without a header.
    Fail(404, "Reply without a status line: " + line.substr(0, 80));
    Finish();
    return;
  }
  if (line.empty()) {
    HeaderEnd();
    return;
  }
  responseHeaders_->Add(line);
  if (line.rfind("HTTP/1.0", 0) == 0 || line.rfind("HTTP/1.1", 0) == 0 ||
      (headerLines_ == 1 && line.rfind("HTTP/", 0) == 0)) {
    if (!WellFormedStatus(line)) {
      Fail(404, "Bad status line: " + line.substr(0, 80));
      Finish();
      return;
    }
    responseCode_ = (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
    responseText_ = line.size() > 13 ? line.substr(13) : std::string();
    if (line.rfind("HTTP/1.", 0) != 0) {
      Fail(404, "Unsupported protocol version: " + line.substr(0, 80));
      Finish();
      return;
    }
    if (OnHeaderData) OnHeaderData(this);
    return;
  }
  const size_t colon = line.find(':');
  if (colon == std::string::npos) {
    if (OnHeaderData) OnHeaderData(this);
    return;
  }
  const std::string name = Lower(line.substr(0, colon));
  size_t v = colon + 1;
  while (v < line.size() && line[v] == ' ') ++v;
  const std::string value = line.substr(v);
  if (name == "location") {
    // Followed once the reply's header is whole and known to be final.
    locationHeader_ = value;
  } else if (name == "content-length") {
    // Lengths that differ leave the body's end unknown (RFC 9112, 6.3).
    int64_t length = 0;
    if (!ParseCount(value, length)) {
      Fail(404, "Bad Content-Length: " + value.substr(0, 80));
      Finish();
      return;
    }
    if (contentLength_ >= 0 && length != contentLength_) {
      Fail(404, "Conflicting Content-Length: " + std::to_string(contentLength_) + " and " +
                    std::to_string(length));
      Finish();
      return;
    }
    contentLength_ = length;
  } else if (name == "transfer-encoding") {
    // The client asks in HTTP/1.0, yet a server may frame the body in
    // chunks all the same: they are decoded. Another coding would leave
    // bytes the caller cannot use.
    const std::string coding = Lower(Trim(value));
    if (coding == "chunked") {
      chunked_ = true;
    } else if (coding != "identity") {
      Fail(404, "Unsupported Transfer-Encoding: " + value.substr(0, 80));
      Finish();
      return;
    }
  } else if (name == "accept-ranges") {
    acceptRanges_ = value;
  } else if (name == "content-type") {
    contentType_ = Lower(value);
  } else if (name == "set-cookie") {
    // The client keeps no cookies: the caller decides what to remember and
    // sends it back through Cookie.
    bool accept = true;
    if (OnCookie) OnCookie(this, value, accept);
  }
  if (OnHeaderData && state_ != httpReady) OnHeaderData(this);
}

void THttpCli::HeaderEnd() {
  if (responseCode_ >= 100 && responseCode_ < 200) {
    if (responseCode_ == 101) {
      // The connection would speak another protocol: nothing this client
      // asked for, and no document.
      Fail(404, "Protocol switch not asked for: " + responseHeaders_->Strings(0).substr(0, 80));
      Finish();
      return;
    }
    // An interim reply announces the final one: its lines are dropped and
    // the next header is read. The header's size bound goes on counting, so
    // interim replies without end meet it.
    interim_ = true;
    responseHeaders_->Clear();
    headerLines_ = 0;
    responseCode_ = 0;
    responseText_.clear();
    contentLength_ = -1;
    contentType_.clear();
    acceptRanges_.clear();
    locationHeader_.clear();
    chunked_ = false;
    return;
  }
  inHeader_ = false;
  // A status counts for what it says: only a redirection is followed, and
  // one that names no place to go is no document (its body is a note).
  // Any other status keeps its own body, a Location line or not.
  if (responseCode_ >= 300 && responseCode_ < 400 && responseCode_ != 304) {
    if (!IsRedirection(responseCode_) || Trim(locationHeader_).empty()) {
      Fail(404,
           "Redirection without a usable location: " + responseHeaders_->Strings(0).substr(0, 80));
      Finish();
      return;
    }
    Relocate(Trim(locationHeader_));
    if (state_ == httpReady) return;
  }
  if (relocating_) {
    if (OnHeaderEnd) OnHeaderEnd(this);
    if (++relocations_ > kMaxRelocations) {
      Fail(404, "Too many relocations");
      Finish();
      return;
    }
    socket_->OnSessionClosed = [this](TObject*, uint16_t) { LocationClosed(); };
    socket_->SetLineMode(false);
    socket_->Close();
    return;
  }
  // Replies to HEAD, 204 and 304 end with their header whatever it says
  // (RFC 9112, 6.3): bytes behind it are no document.
  const bool body = currentRequest_ != httpRqHead && responseCode_ != 204 && responseCode_ != 304 &&
                    (contentLength_ != 0 || chunked_);
  if (body) {
    if (!chunked_ && ReplySizeLimit > 0 && contentLength_ > ReplySizeLimit) {
      // Refused before a byte of it is read.
      Fail(5, "Document longer than ReplySizeLimit (" + std::to_string(ReplySizeLimit) +
                  " bytes): Content-Length " + std::to_string(contentLength_));
      Finish();
      return;
    }
    SetState(httpWaitingBody);
    if (OnHeaderEnd) OnHeaderEnd(this);
    // Bytes that came with the header follow as body data.
    socket_->SetLineMode(false);
    if (responseCode_ >= 400) socket_->Close();
    return;
  }
  if (OnHeaderEnd) OnHeaderEnd(this);
  Finish();
}

void THttpCli::Body(const char* Data, int Len) {
  if (chunked_) {
    Chunks(Data, Len);
    return;
  }
  // A body never goes past its Content-Length: bytes behind it are no part
  // of the document, and the document is whole once it is there.
  if (contentLength_ >= 0)
    Len = static_cast<int>(std::min<int64_t>(Len, contentLength_ - receivedBytes_));
  if (Len > 0 && !Deliver(Data, Len)) return;
  if (contentLength_ >= 0 && receivedBytes_ >= contentLength_) DocComplete();
}

bool THttpCli::Deliver(const char* Data, int Len) {
  if (!docBegun_) {
    docBegun_ = true;
    if (OnDocBegin) OnDocBegin(this);
  }
  // A body that gives no length is bounded by ReplySizeLimit; the bytes
  // past it are not stored.
  if ((contentLength_ < 0 || chunked_) && ReplySizeLimit > 0 &&
      receivedBytes_ + Len > ReplySizeLimit) {
    Fail(5, "Document without a length longer than ReplySizeLimit (" +
                std::to_string(ReplySizeLimit) + " bytes)");
    Finish();
    return false;
  }
  // A byte counts as received once it is stored: a stream that cannot
  // take it (full, or failing) fails the request.
  bool stored = true;
  std::string why;
  if (ReceiveStream) {
    try {
      stored = ReceiveStream->Write(Data, Len) == Len;
    } catch (const Exception& E) {
      stored = false;
      why = ": " + E.Message();
    } catch (const std::exception& E) {
      stored = false;
      why = std::string(": ") + E.what();
    }
  }
  if (!stored) {
    Fail(5, "Error writing the document after " + std::to_string(receivedBytes_) + " bytes" + why);
    Finish();
    return false;
  }
  receivedBytes_ += Len;
  if (OnDocData) OnDocData(this, Data, Len);
  return state_ == httpWaitingBody;
}

void THttpCli::DocComplete() {
  if (state_ == httpReady) return;
  if (docBegun_ && OnDocEnd) OnDocEnd(this);
  Finish();
}

// A chunked body: hexadecimal size lines, each followed by that many bytes
// and a line end, a chunk of size 0, trailer lines and an empty line.
void THttpCli::Chunks(const char* Data, int Len) {
  int i = 0;
  while (i < Len && state_ == httpWaitingBody) {
    if (chunkState_ == chunkData) {
      const int n = static_cast<int>(std::min<int64_t>(Len - i, chunkLeft_));
      if (!Deliver(Data + i, n)) return;
      i += n;
      chunkLeft_ -= n;
      if (chunkLeft_ == 0) chunkState_ = chunkDataEnd;
      continue;
    }
    // The other states read a line.
    const char c = Data[i++];
    if (c != '\n') {
      if (chunkLine_.size() >= kMaxChunkLine) {
        Fail(5,
             "Bad chunked document: line longer than " + std::to_string(kMaxChunkLine) + " bytes");
        Finish();
        return;
      }
      chunkLine_ += c;
      continue;
    }
    std::string line;
    line.swap(chunkLine_);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (chunkState_ == chunkDataEnd) {
      if (!line.empty()) {
        Fail(5, "Bad chunked document: no line end after a chunk");
        Finish();
        return;
      }
      chunkState_ = chunkSize;
    } else if (chunkState_ == chunkSize) {
      // At most 15 hexadecimal digits: no size can overflow.
      size_t d = 0;
      while (d < line.size() && d < 16 && std::isxdigit(static_cast<unsigned char>(line[d]))) ++d;
      int64_t size = 0;
      for (size_t k = 0; k < d && d <= 15; ++k)
        size = size * 16 + (std::isdigit(static_cast<unsigned char>(line[k]))
                                ? line[k] - '0'
                                : (line[k] | 0x20) - 'a' + 10);
      const bool ends = d == line.size() || line[d] == ';' || line[d] == ' ' || line[d] == '\t';
      if (d == 0 || d > 15 || !ends) {
        Fail(5, "Bad chunked document: chunk size \"" + line.substr(0, 40) + "\"");
        Finish();
        return;
      }
      chunkLeft_ = size;
      chunkState_ = size == 0 ? chunkTrailer : chunkData;
    } else {  // trailer lines up to an empty one
      headerBytes_ += static_cast<int64_t>(line.size()) + 2;
      if (headerBytes_ > kMaxHeader) {
        Fail(404, "Response header longer than " + std::to_string(kMaxHeader) + " bytes");
        Finish();
        return;
      }
      if (line.empty()) {
        chunkState_ = chunkDone;
        DocComplete();
        return;
      }
    }
  }
}

void THttpCli::Closed(uint16_t Error) {
  if (state_ == httpReady) return;
  if (Error != 0) doneError_ = Error;
  if (state_ != httpWaitingBody) {
    if (inHeader_ || state_ == httpWaitingHeader)
      Fail(404, "Connection closed before the end of the header", Error);
    else
      Fail(404, "Connection closed", Error);
    Finish();
    return;
  }
  if (docBegun_ && OnDocEnd) OnDocEnd(this);
  if (responseCode_ < 400) {
    // A document is whole or it is a failure.
    if (Error != 0)
      Fail(5, "Connection broken after " + std::to_string(receivedBytes_) + " bytes (Error #" +
                  std::to_string(Error) + ")");
    else if (chunked_)
      Fail(5, "Incomplete chunked document after " + std::to_string(receivedBytes_) + " bytes");
    else if (contentLength_ >= 0 && receivedBytes_ != contentLength_)
      Fail(5, "Incomplete document: " + std::to_string(receivedBytes_) + " of " +
                  std::to_string(contentLength_) + " bytes");
    else if (contentLength_ < 0 && receivedBytes_ == 0 && currentRequest_ != httpRqHead &&
             responseCode_ >= 200 && responseCode_ < 300)
      Fail(5, "Empty document");
  }
  Finish();
}

void THttpCli::Finish() {
  if (state_ == httpReady) return;
  SetState(httpReady);
  if (socket_->State() != wsClosed || socket_->HSocket() != INVALID_SOCKET) {
    socket_->OnSessionClosed = nullptr;
    socket_->Abort();
    socket_->OnSessionClosed = [this](TObject*, uint16_t e) { Closed(e); };
  }
  PostMessage(window_, WM_HTTP_REQUEST_DONE, 0, 0);
}

void THttpCli::Abort() {
  if (state_ == httpReady) return;
  Fail(404, "Aborted");
  Finish();
}

// --- Relocation ---------------------------------------------------------------------

std::string THttpCli::CurrentUrl() const {
  if (!Proxy.empty()) return requestPath_;
  return "http://" + connectHost_ + (connectPort_ == "80" ? std::string() : ":" + connectPort_) +
         (requestPath_.empty() ? std::string("/") : requestPath_);
}

void THttpCli::Relocate(const std::string& Value) {
  relocating_ = true;
  // The new location as RFC 3986 resolves it against the document that
  // named it: a path keeps the host and port, "//host/p" the scheme.
  const std::string resolved = ResolveUrl(CurrentUrl(), Value);
  if (SchemeOf(resolved) != "http") {
    // This client speaks plain HTTP only: a document elsewhere is out of
    // its reach, and asking for it here would send its address as a path.
    Fail(404, "Relocation that cannot be followed: " + Value.substr(0, 200));
    Finish();
    return;
  }
  const TUrlParts u = ParseUrl(resolved);
  if (u.Host.empty()) {
    Fail(404, "Relocation without a host: " + Value.substr(0, 200));
    Finish();
    return;
  }
  // The host goes into the Host line and the request line as it is: one
  // that holds anything else than a name or an address is refused.
  if (!PlainAddress(u.Host, u.Port)) {
    Fail(404, "Relocation to a bad address: " + Value.substr(0, 200));
    Finish();
    return;
  }
  const std::string path = RequestTarget(u.Path.empty() ? std::string("/") : u.Path);
  const std::string port = u.Port.empty() ? std::string("80") : u.Port;
  targetHost_ = HostField(u.Host, u.Port);
  location_ = "http://" + u.Host + (u.Port.empty() ? std::string() : ":" + u.Port) + path;
  if (Proxy.empty()) {
    connectHost_ = u.Host;
    connectPort_ = port;
    requestPath_ = path;
  } else {
    requestPath_ = location_;
  }
  // Credentials named in the new location are for its host; the old ones
  // stay with theirs.
  if (!u.User.empty() && !u.Pass.empty()) {
    Username = u.User;
    Password = u.Pass;
    NoteUrlCredentials();
  }
}

void THttpCli::LocationClosed() {
  const size_t hash = location_.find('#');
  if (hash != std::string::npos) location_.resize(hash);
  documentName_ = ParseUrl(location_).Path;
  ComputeDocumentName();
  relocating_ = false;
  // 301, 302 and 303 (and 300) send a POST on as a GET; 307 and 308 keep
  // the method (RFC 9110, 15.4.8 and 15.4.9): the same body is posted to
  // the new place, never a GET that would pass for the POST's success.
  if (currentRequest_ == httpRqPost && responseCode_ != 307 && responseCode_ != 308)
    currentRequest_ = httpRqGet;
  socket_->OnSessionClosed = [this](TObject*, uint16_t e) { Closed(e); };
  if (OnLocationChange) OnLocationChange(this);
  responseHeaders_->Clear();
  headerLines_ = 0;
  contentLength_ = -1;
  contentType_.clear();
  responseCode_ = 0;
  responseText_.clear();
  ResetFraming();
  // The new request has its own Timeout (ReplyTimeLimit goes on).
  RestartTimeout();
  PostMessage(window_, WM_HTTP_RELOCATE, 0, 0);
}

// --- Waiting --------------------------------------------------------------------------

void THttpCli::RunRequest(THttpRequest Kind) {
  StartRequest(Kind);
  while (state_ != httpReady) {
    if (ApplicationTerminating() || socket_->Terminated()) {
      Fail(404, "Timeout");
      Finish();
      break;
    }
    if (!InTime()) break;
    socket_->PumpMessages();
    if (state_ == httpReady) break;
    int wait = kMaxSleepMs;
    const uint32_t now = GetTickCount();
    if (Timeout > 0) wait = std::min(wait, static_cast<int32_t>(deadline_ - now) + 1);
    if (ReplyTimeLimit > 0) wait = std::min(wait, static_cast<int32_t>(replyDeadline_ - now) + 1);
    WaitMessage(std::max(wait, 0));
  }
  if (responseCode_ > 399)
    throw EHttpException(responseText_, static_cast<uint16_t>(responseCode_));
  if (!failure_.empty()) throw EHttpException(failure_, failureCode_);
}
