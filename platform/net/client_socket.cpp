/*
 * Opens a TCP connection over IPv4 with a time-limited connect, then sends and receives on it with
 * blocking calls. TClientSocket owns the descriptor and its lifetime, while TCustomWinSocket does
 * the input and output on the same handle and goes back to its owner to disconnect or report a
 * failure. Activation resolves the peer, picks the port, connects and only then stores the handle.
 * Host, address, port and service must be set before that, since their setters throw while the
 * socket is active.
 */
#include "platform/net/client_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/net/host_entry.h"
#include "platform/rtl/text.h"

namespace {

// Any failure gives a zeroed address, so RemotePort and LocalPort return 0 without checking the
// connection themselves.
sockaddr_in SocketName(SOCKET s, bool peer) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  if (s == INVALID_SOCKET || (peer ? ::getpeername(s, reinterpret_cast<sockaddr*>(&a), &len)
                                   : ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len)) != 0)
    return sockaddr_in{};
  return a;
}

std::string AddressText(const sockaddr_in& a) {
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
  return text;
}

}  // namespace

// --- TCustomWinSocket ----------------------------------------------------------------

int TCustomWinSocket::SendBuf(const void* Buf, int Count) {
  // Loops until Count bytes are handed to the kernel, since one send may take only part of them. A
  // short return value means the connection was closed midway.
  if (!Connected()) {
    owner_->Error(eeSend, WSAENOTCONN, "send");
    return 0;
  }
  const char* p = static_cast<const char*>(Buf);
  int sent = 0;
  while (sent < Count) {
    // MSG_NOSIGNAL turns a write to a connection the peer has closed into an EPIPE error instead
    // of a SIGPIPE that would end the process.
    ssize_t n = ::send(handle_, p + sent, static_cast<std::size_t>(Count - sent), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // EAGAIN on this blocking socket means the send time-out ran out. The code is worked out
      // before Disconnect, whose handler and close may overwrite errno.
      int code = n < 0 && errno != EAGAIN ? WsaErrorFromErrno(errno) : WSAETIMEDOUT;
      owner_->Disconnect();
      owner_->Error(eeSend, code, "send");
      return sent;
    }
    sent += static_cast<int>(n);
  }
  return sent;
}

// Returns whatever one recv delivers, which may be less than Count, so callers that need a fixed
// length must loop.
int TCustomWinSocket::ReceiveBuf(void* Buf, int Count) {
  if (!Connected()) {
    owner_->Error(eeReceive, WSAENOTCONN, "recv");
    return 0;
  }
  while (true) {
    ssize_t n = ::recv(handle_, Buf, static_cast<std::size_t>(Count < 0 ? 0 : Count), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n > 0) return static_cast<int>(n);
    // Zero is taken as the peer's orderly close: OnDisconnect fires, but no error is raised.
    if (n == 0) {
      owner_->Disconnect();
      return 0;
    }
    int code = errno == EAGAIN ? WSAETIMEDOUT : WsaErrorFromErrno(errno);
    owner_->Disconnect();
    owner_->Error(eeReceive, code, "recv");
    return 0;
  }
}

int TCustomWinSocket::ReceiveLength() {
  int n = 0;
  if (!Connected() || ioctl(handle_, FIONREAD, &n) != 0) return 0;
  return n;
}

// Takes only what is already queued and does not wait. With 100000 bytes queued, one call returns
// at most 65536 and the rest stays for the next. An empty result leaves the connection state
// untouched.
std::string TCustomWinSocket::ReceiveText() {
  int n = std::min(ReceiveLength(), 65536);
  if (n <= 0) return {};
  std::string text(static_cast<std::size_t>(n), '\0');
  ssize_t got = ::recv(handle_, text.data(), text.size(), MSG_DONTWAIT);
  text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return text;
}

std::string TCustomWinSocket::RemoteAddress() const {
  return Connected() ? AddressText(SocketName(handle_, true)) : std::string();
}
int TCustomWinSocket::RemotePort() const { return ntohs(SocketName(handle_, true).sin_port); }
std::string TCustomWinSocket::LocalAddress() const {
  return Connected() ? AddressText(SocketName(handle_, false)) : std::string();
}
int TCustomWinSocket::LocalPort() const { return ntohs(SocketName(handle_, false).sin_port); }

void TCustomWinSocket::Close() { owner_->Disconnect(); }

// --- TClientSocket ------------------------------------------------------------------------

TClientSocket::TClientSocket(TComponent* AOwner) : TComponent(AOwner) {}

// Closes the descriptor directly rather than through Disconnect, so OnDisconnect does not run
// during destruction.
TClientSocket::~TClientSocket() {
  if (socket_.handle_ != INVALID_SOCKET) ::close(socket_.handle_);
}

void TClientSocket::CheckInactive(const char* what) {
  if (Active()) throw ESocketError(std::string("Cannot change ") + what + " while connected");
}

void TClientSocket::SetHost(const std::string& Value) {
  CheckInactive("Host");
  host_ = Trim(Value);
}
void TClientSocket::SetAddress(const std::string& Value) {
  CheckInactive("Address");
  address_ = Trim(Value);
}
void TClientSocket::SetPort(int Value) {
  CheckInactive("Port");
  port_ = Value;
}
void TClientSocket::SetService(const std::string& Value) {
  CheckInactive("Service");
  service_ = Trim(Value);
}

void TClientSocket::SetClientType(TClientType Value) {
  if (Value != ctBlocking) throw ESocketError("Only blocking client sockets are available");
  clientType_ = Value;
}

void TClientSocket::SetActive(bool Value) {
  if (Value == Active()) return;
  if (Value)
    Connect();
  else
    Disconnect();
}

// Throws only if the code is still non-zero after OnError has run. It can therefore return
// normally, and callers must leave right after it.
void TClientSocket::Error(TErrorEvent event, int code, const char* operation) {
  int errorCode = code;
  if (OnError) OnError(this, &socket_, event, errorCode);
  if (errorCode != 0)
    throw ESocketError("Socket error " + IntToStr(errorCode) + ": " + WinsockErrorText(errorCode) +
                       " (" + operation + ")");
}

void TClientSocket::Connect() {
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  if (!host_.empty()) {
    if (OnLookup) OnLookup(this, &socket_);
    THostResult r = ResolveHostName(Cp1250ToUtf8(host_));
    if (r.Error) return Error(eeLookup, r.Error, "lookup");
    // Only the first resolved address is tried.
    peer.sin_addr.s_addr = r.Addresses.front();
  } else if (inet_pton(AF_INET, address_.c_str(), &peer.sin_addr) != 1) {
    return Error(eeLookup, WSAHOST_NOT_FOUND, "lookup");
  }
  // A non-zero port wins over the service name, which is looked up only when the port is 0.
  int port = port_;
  if (port == 0 && !service_.empty()) {
    servent* s = winsock::getservbyname(service_.c_str(), "tcp");
    if (!s) return Error(eeLookup, WSANO_DATA, "getservbyname");
    port = ntohs(static_cast<std::uint16_t>(s->s_port));
  }
  if (port <= 0 || port > 65535) return Error(eeConnect, WSAEINVAL, "connect");
  peer.sin_port = htons(static_cast<std::uint16_t>(port));

  // Non-blocking so that connect returns at once and the wait can be limited by poll.
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return Error(eeConnect, WsaErrorFromErrno(errno), "socket");
  if (OnConnecting) OnConnecting(this, &socket_);
  int code = 0;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) {
    if (errno != EINPROGRESS) {
      code = WsaErrorFromErrno(errno);
    } else {
      pollfd p{fd, POLLOUT, 0};
      int ready;
      // A fixed deadline keeps interrupted polls from extending the wait: with a time-out of 5000
      // ms and a signal after 2000, the next poll gets about 3000.
      auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_);
      do {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        ready = left > 0 ? poll(&p, 1, static_cast<int>(left)) : 0;
      } while (ready < 0 && errno == EINTR);
      if (ready <= 0) {
        code = WSAETIMEDOUT;
      } else {
        // The socket also becomes writable when the connect fails, so SO_ERROR decides; 0 there
        // means it succeeded.
        int err = 0;
        socklen_t len = sizeof err;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
        code = WsaErrorFromErrno(err);
      }
    }
  }
  if (code) {
    ::close(fd);
    return Error(eeConnect, code, "connect");
  }
  // Blocking from here on, each wait bounded by the time-out.
  int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  // Splits milliseconds into seconds and microseconds: 2500 gives 2 and 500000.
  timeval tv{timeout_ / 1000, (timeout_ % 1000) * 1000};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  // Stored before OnConnect so that the handler can already use the socket.
  socket_.handle_ = fd;
  if (OnConnect) OnConnect(this, &socket_);
}

void TClientSocket::Disconnect() {
  if (socket_.handle_ == INVALID_SOCKET) return;
  // Runs while the handle is still open, so the handler can still read the addresses and ports.
  if (OnDisconnect) OnDisconnect(this, &socket_);
  ::close(socket_.handle_);
  socket_.handle_ = INVALID_SOCKET;
}
