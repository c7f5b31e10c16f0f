/*
 * Runs a SOCKS client handshake on a TCP socket by overriding the notifications of
 * TCustomAsyncSocket. Connect checks the texts, resolves the proxy and the destination port,
 * points the base class at the proxy and sets phase_. From then on notifications drive the work:
 * HandshakeStep collects each reply in reply_ and sends the next request. phase_ decides who gets
 * arriving data, the base class in phaseData and the handshake otherwise. Granted and SocksFail
 * both return to phaseData before they report the session as connected or failed.
 */
#include "net/socks_async_socket.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

#include "net/protocol_line.h"
#include "platform/rtl/text.h"

namespace {
// Every message is built in a buffer of this size.
constexpr size_t kMessageSize = 128;

// High byte first, as SOCKS sends ports: 1080 is 0x0438 and gives the bytes 4 and 56.
std::string PortBytes(std::uint16_t Port) {
  return std::string{static_cast<char>(Port >> 8), static_cast<char>(Port & 0xFF)};
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}
}  // namespace

TCustomSocksAsyncSocket::TCustomSocksAsyncSocket(TComponent* AOwner)
    : TCustomAsyncSocket(AOwner) {}

// boundAddr_ and boundPort_ are left alone here, so they can still be read after a close; the next
// Connect through a proxy clears them.
void TCustomSocksAsyncSocket::ResetToDefaults() {
  TCustomAsyncSocket::ResetToDefaults();
  socksServer_.clear();
  socksPort_.clear();
  socksLevel_ = "5";
  phase_ = phaseData;
  replyCount_ = 0;
  behind_.clear();
  behindPos_ = 0;
}

void TCustomSocksAsyncSocket::SetSocksServer(const std::string& Value) {
  if (State() != wsClosed) {
    RaiseSocketError("Can't change socks server if not closed");
    // RaiseSocketError can come back when errors are handled by the event, so the explicit return
    // is what keeps the old value.
    return;
  }
  socksServer_ = Trim(Value);
}

void TCustomSocksAsyncSocket::SetSocksPort(const std::string& Value) {
  if (State() != wsClosed) {
    RaiseSocketError("Can't change socks port if not closed");
    return;
  }
  socksPort_ = Trim(Value);
}

void TCustomSocksAsyncSocket::SetSocksLevel(const std::string& Value) {
  if (State() != wsClosed) {
    RaiseSocketError("Can't change socks level if not closed");
    return;
  }
  // Only the case is folded. Blanks are not trimmed as they are for server and port, so "5 " is
  // refused.
  const std::string v = Upper(Value);
  if (v != "4" && v != "4A" && v != "5") {
    RaiseSocketError("Invalid socks level. Must be 4, 4A or 5.");
    return;
  }
  socksLevel_ = v;
}

void TCustomSocksAsyncSocket::Connect() {
  if (socksServer_.empty()) {
    TCustomAsyncSocket::Connect();
    return;
  }
  if (Lower(Trim(Proto())) != "tcp") {
    RaiseSocketError("tcp is the only protocol supported thru socks server");
    return;
  }
  // The texts the handshake carries pass a gate before the proxy is even
  // connected to: a SOCKS 4 user code and host name end at their NUL, so
  // one inside would hand the proxy the rest as tunnelled bytes; a CR or
  // LF is in no user, password or host name, and proxies log and pass them
  // on as lines. ESocketException whatever OnError is: nothing is sent.
  const bool four = socksLevel_ == "4" || socksLevel_ == "4A";
  const bool auth5 = socksLevel_ == "5" && socksAuthentication_ == socksAuthenticateUsercode;
  // A null pointer marks a text that the chosen level does not send. Plain SOCKS 4 sends an
  // address instead of the host name, so the name is not checked there.
  const std::pair<const char*, const std::string*> texts[] = {
      {"user code", four || auth5 ? &socksUsercode_ : nullptr},
      {"password", auth5 ? &socksPassword_ : nullptr},
      {"host name", socksLevel_ != "4" ? &Addr() : nullptr}};
  for (const auto& [what, text] : texts) {
    if (!text) continue;
    const std::string bad = LineBreakOrNul(*text);
    if (!bad.empty())
      throw ESocketException(std::string("SOCKS ") + what + " contains " + bad);
  }
  // What does not fit the message buffer is refused before connecting.
  const size_t userAndHost = socksUsercode_.size() + Addr().size();
  // The constants are the fixed bytes around the texts. A SOCKS 5 request has 4 head bytes, a
  // length byte and 2 port bytes, so 7, and the longest name is 121 bytes. SOCKS 4 has 8 head
  // bytes and the NUL after the user code, so 9; 4A adds a second NUL, so 10. The password message
  // has a version and two length bytes, so 3.
  if ((socksLevel_ == "5" && Addr().size() + 7 > kMessageSize) ||
      (socksLevel_ == "4A" && userAndHost + 10 > kMessageSize) ||
      (socksLevel_ == "4" && socksUsercode_.size() + 9 > kMessageSize) ||
      (socksLevel_ == "5" && socksAuthentication_ == socksAuthenticateUsercode &&
       socksUsercode_.size() + socksPassword_.size() + 3 > kMessageSize)) {
    // Raised whatever OnError is, as the gate above: a caller that handles
    // errors by the event would otherwise wait for a connection never made.
    throw ESocketException("connect: socks request too long");
  }
  try {
    const std::uint16_t proxyPort = AsyncSocketResolvePort(socksPort_, Proto());
    const std::uint32_t proxyAddr = AsyncSocketResolveHost(socksServer_);
    // Resolved now, so that a bad destination port is reported before the proxy is contacted.
    destPort_ = AsyncSocketResolvePort(Port(), Proto());
    // Only the connect target becomes the proxy. Addr() must go on naming the destination, because
    // the requests are built from it later.
    SetConnectTarget(proxyAddr, proxyPort);
  } catch (const ESocketException& E) {
    RaiseSocketError("connect: " + E.Message());
    return;
  }
  // Set before the base class connects, because NotifySessionConnected recognises the connection
  // to the proxy by this phase.
  phase_ = phaseMethods;
  replyCount_ = 0;
  behind_.clear();
  behindPos_ = 0;
  boundAddr_.clear();
  boundPort_.clear();
  try {
    TCustomAsyncSocket::Connect();
  } catch (...) {
    // Without this a failed start would leave SocksHandshakeRunning true with no handshake under
    // way.
    phase_ = phaseData;
    throw;
  }
}

void TCustomSocksAsyncSocket::Listen() {
  if (!socksServer_.empty()) {
    RaiseSocketError("Listening is not supported thru socks server");
    return;
  }
  TCustomAsyncSocket::Listen();
}

int TCustomSocksAsyncSocket::RcvdCount() {
  if (behindPos_ < behind_.size()) return static_cast<int>(behind_.size() - behindPos_);
  return TCustomAsyncSocket::RcvdCount();
}

int TCustomSocksAsyncSocket::ReceiveRaw(void* Buffer, int BufferSize) {
  if (behindPos_ < behind_.size() && BufferSize > 0) {
    const size_t n = std::min(behind_.size() - behindPos_, static_cast<size_t>(BufferSize));
    std::memcpy(Buffer, behind_.data() + behindPos_, n);
    behindPos_ += n;
    if (behindPos_ >= behind_.size()) {
      behind_.clear();
      behindPos_ = 0;
    }
    return static_cast<int>(n);
  }
  return TCustomAsyncSocket::ReceiveRaw(Buffer, BufferSize);
}

void TCustomSocksAsyncSocket::NotifySocksConnected(uint16_t Error) {
  if (OnSocksConnected) OnSocksConnected(this, Error);
}

void TCustomSocksAsyncSocket::NotifySocksError(int Error, const std::string& Msg) {
  if (OnSocksError) OnSocksError(this, Error, Msg);
}

void TCustomSocksAsyncSocket::NotifySessionConnected(uint16_t Error) {
  // Only the first connected notification after Connect belongs to the proxy; the application
  // hears of the session when the handshake ends.
  if (phase_ != phaseMethods) {
    TCustomAsyncSocket::NotifySessionConnected(Error);
    return;
  }
  // The connection to the proxy finished.
  NotifySocksConnected(Error);
  if (Error != 0) {
    phase_ = phaseData;
    TCustomAsyncSocket::NotifySessionConnected(Error);
    return;
  }
  if (socksLevel_ == "4" || socksLevel_ == "4A") {
    // Versions 4 and 4A have no method choice. The phase is set before sending, because
    // SendSocks4Connect puts phaseData back when the destination does not resolve, and a later
    // assignment would undo that.
    phase_ = phaseConnect;
    SendSocks4Connect();
    return;
  }
  // With a user code the proxy may choose user-name authentication or
  // none; without one, none alone is offered.
  methodOffered_ = socksAuthentication_ == socksAuthenticateUsercode ? 2 : 0;
  // The bytes are the version, the number of methods and the methods themselves: 5, 2, 0, 2 offers
  // none (0) and user name with password (2).
  SendBytes(methodOffered_ == 2 ? std::string{5, 2, 0, 2} : std::string{5, 1, 0});
}

void TCustomSocksAsyncSocket::NotifySessionClosed(uint16_t Error) {
  // Tested before phase_ is reset below, which would hide that the proxy hung up during
  // authentication.
  if (phase_ == phaseAuth && OnSocksAuthState) OnSocksAuthState(this, socksAuthClosed);
  phase_ = phaseData;
  TCustomAsyncSocket::NotifySessionClosed(Error);
}

bool TCustomSocksAsyncSocket::NotifyDataAvailable(uint16_t Error) {
  if (phase_ == phaseData) return TCustomAsyncSocket::NotifyDataAvailable(Error);
  HandshakeStep(Error);
  return true;
}

// An Exception from Send ends here, so the callers carry on; the handshake next moves when the
// socket reports data or a close.
void TCustomSocksAsyncSocket::SendBytes(const std::string& Bytes) {
  try {
    Send(Bytes.data(), static_cast<int>(Bytes.size()));
  } catch (const Exception&) {
  }
}

void TCustomSocksAsyncSocket::SendSocks5Connect() {
  phase_ = phaseConnect;
  // Address type 3 is a name with a length byte, so the proxy does the lookup. A name of 11 bytes
  // and port 443 give 5, 1, 0, 3, 11, the name, 1, 187: 18 bytes.
  std::string m{5, 1, 0, 3, static_cast<char>(Addr().size())};
  m += Addr();
  m += PortBytes(destPort_);
  SendBytes(m);
}

void TCustomSocksAsyncSocket::SendSocks4Connect() {
  std::string m{4, 1};
  m += PortBytes(destPort_);
  if (socksLevel_ == "4A") {
    // An address of three zero bytes and a non-zero one tells a 4A proxy that the host name
    // follows the user code.
    m += std::string{0, 0, 0, 1};
    m += socksUsercode_;
    m += '\0';
    m += Addr();
    m += '\0';
  } else {
    std::uint32_t a;
    try {
      // Plain SOCKS 4 carries only an IPv4 address, so the lookup happens on this side, after the
      // proxy is already connected.
      a = AsyncSocketResolveHost(Addr());
    } catch (const Exception& E) {
      // The destination cannot be named to a SOCKS 4 proxy. The session is
      // reported as failed too, so that nobody waits for it.
      NotifySocksError(20017, std::string(E.ClassName()) + " " + E.Message());
      phase_ = phaseData;
      TCustomAsyncSocket::NotifySessionConnected(20017);
      CloseSocket(true, 20017);
      return;
    }
    // The bytes are copied in memory order without a swap, so this relies on the resolver
    // returning network byte order.
    m.append(reinterpret_cast<const char*>(&a), 4);
    m += socksUsercode_;
    m += '\0';
  }
  SendBytes(m);
}

// Limit counts the bytes already held: with 3 in reply_ and a Limit of 5, at most 2 more are read.
// What lies beyond stays in the socket. Limit must not exceed the size of reply_.
void TCustomSocksAsyncSocket::ReadReply(int Limit) {
  if (replyCount_ >= Limit) return;
  const int n = TCustomAsyncSocket::ReceiveRaw(reply_ + replyCount_, Limit - replyCount_);
  if (n > 0) replyCount_ += n;
}

void TCustomSocksAsyncSocket::SocksFail(int Error, const std::string& Msg) {
  NotifySocksError(Error, Msg);
  // Reset before CloseSocket, so that a close notification it leads to does not report
  // socksAuthClosed for a failure already reported.
  phase_ = phaseData;
  TCustomAsyncSocket::NotifySessionConnected(static_cast<uint16_t>(Error));
  CloseSocket(true, static_cast<uint16_t>(Error));
}

void TCustomSocksAsyncSocket::Granted() {
  // Must come first, or the NotifyDataAvailable below would lead back into HandshakeStep.
  phase_ = phaseData;
  TCustomAsyncSocket::NotifySessionConnected(0);
  // The socket may have been closed while the connected event was handled; then there is nothing
  // to deliver.
  if (HSocket() == INVALID_SOCKET && behind_.empty()) return;
  // Data that waits already (or came behind the reply) is delivered now.
  NotifyDataAvailable(0);
}

// Called for each data notification during a handshake. A reply may come in pieces: replyCount_
// keeps what has arrived, an incomplete reply just returns, and the next call goes on from there.
void TCustomSocksAsyncSocket::HandshakeStep(uint16_t Error) {
  if (Error != 0) {
    SocksFail(Error, "data receive error");
    return;
  }
  switch (phase_) {
    case phaseMethods: {
      ReadReply(127);
      if (socksLevel_ == "4") {
        SocksFail(20001, "TAsyncSocket logic error");
        return;
      }
      if (replyCount_ < 2) return;
      replyCount_ = 0;
      if (reply_[0] != 5) {
        SocksFail(20002, "socks version error");
        return;
      }
      if (reply_[1] == 0) {
        // Reported only if a password was offered and the proxy did not want it.
        if (methodOffered_ == 2 && OnSocksAuthState) OnSocksAuthState(this, socksAuthSkipped);
        SendSocks5Connect();
      } else if (reply_[1] == 2 && methodOffered_ == 2) {
        phase_ = phaseAuth;
        // Version 1 of the password exchange, then each text behind its length byte: a user code
        // of 3 and a password of 4 bytes make 10 bytes.
        std::string m{1, static_cast<char>(socksUsercode_.size())};
        m += socksUsercode_;
        m += static_cast<char>(socksPassword_.size());
        m += socksPassword_;
        if (OnSocksAuthState) OnSocksAuthState(this, socksAuthBegin);
        SendBytes(m);
      } else {
        SocksFail(20003, "authentification method not acceptable");
      }
      return;
    }
    case phaseAuth: {
      ReadReply(127);
      // This reply carries the version of the password exchange, 1, not the SOCKS version 5.
      if (replyCount_ >= 1 && reply_[0] != 1) {
        SocksFail(20002, "socks version error");
        return;
      }
      if (replyCount_ < 2) return;
      // The proxy has nothing more to say until it gets the connect request, so a third byte is an
      // error.
      if (replyCount_ > 2) {
        SocksFail(20001, "too much data availaible");
        return;
      }
      if (reply_[1] != 0) {
        SocksFail(20015, "socks authentication failed");
        return;
      }
      // The connect reply must start at reply_[0] again.
      replyCount_ = 0;
      if (OnSocksAuthState) OnSocksAuthState(this, socksAuthAccepted);
      SendSocks5Connect();
      return;
    }
    case phaseConnect: {
      if (socksLevel_ == "4" || socksLevel_ == "4A") {
        // The reply is exactly 8 bytes; reading no more leaves the first application data in the
        // socket. Its version byte is 0, not 4.
        ReadReply(8);
        if (replyCount_ < 8) return;
        replyCount_ = 0;
        if (reply_[0] != 0) {
          SocksFail(20002, "socks version error");
          return;
        }
        switch (reply_[1]) {
          case 90:
            Granted();
            return;
          case 91:
            SocksFail(20016, "request rejected or failed");
            return;
          case 92:
            SocksFail(20008, "connection refused");
            return;
          case 93:
            SocksFail(20015, "authentification failed");
            return;
          default:
            SocksFail(20012, "unassigned error #" + std::to_string(reply_[1]));
            return;
        }
      }
      // The head of the reply and the first byte of its address first: it
      // tells how long the rest is (a name of up to 255 bytes, an IPv4 or
      // an IPv6 address), and no byte behind the reply is taken as part of
      // it.
      ReadReply(5);
      // Version and result are judged as soon as they are there, so a proxy that refuses and sends
      // no full reply still gives its proper error.
      if (replyCount_ >= 1 && reply_[0] != 5) {
        SocksFail(20002, "socks version error");
        return;
      }
      if (replyCount_ >= 2 && reply_[1] != 0) {
        static const char* const kTexts[] = {
            "",
            "general SOCKS server failure",
            "connection not allowed by ruleset",
            "network unreachable",
            "host unreachable",
            "connection refused",
            "time to live expired",
            "command not supported",
            "address type not supported"};
        // Reply codes 1 to 8 become 20004 to 20011: code 5, connection refused, gives 20008, the
        // same number as code 92 of SOCKS 4.
        const int code = reply_[1];
        if (code <= 8)
          SocksFail(20003 + code, kTexts[code]);
        else
          SocksFail(20012, "unassigned error #" + std::to_string(code));
        return;
      }
      if (replyCount_ <= 4) return;
      const int type = reply_[3];
      if (type != 1 && type != 3 && type != 4) {
        SocksFail(20011, "address type not supported");
        return;
      }
      // Whole length with 4 head bytes and 2 port bytes: IPv4 4+4+2=10, IPv6 4+16+2=22, a name its
      // length byte and text as well, so 11 characters give 18. The largest, 255+7=262, just fills
      // reply_.
      const int needed = type == 1 ? 10 : type == 3 ? reply_[4] + 7 : 22;
      ReadReply(needed);
      // On the next call ReadReply(5) reads nothing, as 5 bytes are already held, and the same
      // length is worked out again.
      if (replyCount_ < needed) return;
      int offset;
      if (type == 4) {
        char text[INET6_ADDRSTRLEN] = {};
        inet_ntop(AF_INET6, reply_ + 4, text, sizeof text);
        boundAddr_ = text;
        offset = 20;
      } else if (type == 1) {
        boundAddr_ = std::to_string(reply_[4]) + "." + std::to_string(reply_[5]) + "." +
                     std::to_string(reply_[6]) + "." + std::to_string(reply_[7]);
        offset = 8;
      } else if (type == 3) {
        boundAddr_.assign(reinterpret_cast<const char*>(reply_ + 5), reply_[4]);
        offset = reply_[4] + 5;
      } else {
        SocksFail(20011, "address type not supported");
        return;
      }
      // The port is the last two bytes, high byte first: 4 and 56 give 1080.
      boundPort_ = std::to_string((reply_[offset] << 8) | reply_[offset + 1]);
      behindPos_ = 0;
      replyCount_ = 0;
      Granted();
      return;
    }
    default:
      SocksFail(20013, "internal error");
  }
}
