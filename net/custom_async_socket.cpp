/*
 * Runs a socket whose network events arrive as messages of a hidden window, so handlers run in the
 * thread that pumps that window. Connect and Listen resolve the address texts, create the handle
 * and ask for events; HandleWindowMessage then routes each message to the reading, sending, lookup
 * or closing code. Send queues copies of the data, and TryToSend drains the queue from Send, from
 * FD_WRITE and from Flush. Handlers may close the socket, so hSocket_ and state_ are tested again
 * after many notifications. A completed CloseSocket resets the address and port, which must be
 * assigned again before the next Connect.
 */
#include "net/custom_async_socket.h"

#include <arpa/inet.h>
#include <netinet/tcp.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "net/buffer.h"
#include "net/message_pump.h"
#include "net/mime_headers.h"
#include "platform/gui/loop_host.h"
#include "platform/gui/window_system.h"
#include "platform/rtl/format.h"
#include "platform/rtl/string_list.h"
#include "platform/rtl/text.h"

namespace {

// The reply buffer of a name lookup.
constexpr int kLookupBufferSize = 1025;
// How often a close that would block is tried again before the handle is
// given up.
constexpr int kMaxCloseRetries = 100;
// What one pass of the receive loop discards when nobody reads.
constexpr int kDiscardSize = 1024;

// Sockets alive in the process: the socket layer is started with the first
// and cleaned up with the last.
std::atomic<int> g_liveSockets{0};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string DottedText(std::uint32_t address) {
  in_addr a{};
  a.s_addr = address;
  return winsock::inet_ntoa(a);
}

}  // namespace

// --- Free routines ------------------------------------------------------------

bool IsDottedAddress(std::string_view Text) { return IsDottedQuad(Trim(Text)); }

// Skips leading blanks and stops at the first character that is not a digit: "80abc" gives 80, and
// a text without digits gives 0. The clamp runs after each digit, so n stays far inside 64 bits;
// "2147483648" gives 2147483647.
int TextToNumber(std::string_view Text) {
  size_t i = 0;
  while (i < Text.size() && IsBlank(Text[i])) ++i;
  int64_t n = 0;
  for (; i < Text.size() && Text[i] >= '0' && Text[i] <= '9'; ++i) {
    n = n * 10 + (Text[i] - '0');
    if (n > INT32_MAX) return INT32_MAX;
  }
  return static_cast<int>(n);
}

// Returns the address in network byte order, ready for s_addr. Dotted text is converted directly;
// a name goes through gethostbyname, which blocks the calling thread until the lookup ends.
std::uint32_t AsyncSocketResolveHost(const std::string& Text) {
  if (Text.empty() || Text.size() > 256)
    throw ESocketException("AsyncSocketResolveHost: '" + Text + "' Invalid Hostname.");
  const std::string host = Trim(Text);
  if (IsDottedAddress(host)) {
    const std::uint32_t a = winsock::inet_addr(host.c_str());
    if (a == INADDR_NONE && host != "255.255.255.255")
      throw ESocketException("AsyncSocketResolveHost: '" + Text + "' Invalid IP address.");
    return a;
  }
  hostent* h = winsock::gethostbyname(host.c_str());
  if (!h || !h->h_addr_list || !h->h_addr_list[0])
    throw ESocketException(
        Format("AsyncSocketResolveHost: Cannot convert host address '%s', Error #%d",
               {host, winsock::WSAGetLastError()}));
  // Only the first address of the host is used. It is copied because h_addr_list holds char
  // pointers, which promise no alignment for a 32-bit read.
  std::uint32_t a;
  std::memcpy(&a, h->h_addr_list[0], sizeof a);
  return a;
}

// Returns the port in host byte order on both paths: digits are taken as they stand, while the
// s_port of a named service is in network order and goes through ntohs. Callers apply htons before
// storing it in an address.
std::uint16_t AsyncSocketResolvePort(const std::string& Port, const std::string& Proto) {
  if (Port.empty() || Port.size() >= 32)
    throw ESocketException("AsyncSocketResolvePort: Invalid Port.");
  if (Proto.empty() || Proto.size() >= 32)
    throw ESocketException("AsyncSocketResolvePort: Invalid Proto.");
  if (Port[0] >= '0' && Port[0] <= '9') return static_cast<std::uint16_t>(TextToNumber(Port));
  const std::string port = Trim(Port);
  servent* s = winsock::getservbyname(port.c_str(), Trim(Proto).c_str());
  if (!s)
    throw ESocketException(Format("AsyncSocketResolvePort: Cannot convert port '%s', Error #%d",
                                  {port, winsock::WSAGetLastError()}));
  return ntohs(static_cast<std::uint16_t>(s->s_port));
}

int AsyncSocketResolveProto(const std::string& Text) {
  if (Text.empty() || Text.size() >= 32)
    throw ESocketException("AsyncSocketResolveProto: Invalid Protocol.");
  const std::string proto = Trim(Text);
  // A text of blanks passes the length test and trims to nothing; proto[0] is then the terminating
  // zero, so it falls through to the name lookup.
  if (proto[0] >= '0' && proto[0] <= '9') return TextToNumber(proto);
  protoent* p = winsock::getprotobyname(proto.c_str());
  if (!p)
    throw ESocketException(
        Format("AsyncSocketResolveProto: Cannot convert protocol '%s', Error #%d",
               {proto, winsock::WSAGetLastError()}));
  return p->p_proto;
}

std::string LocalMachineName() {
  char name[64];
  if (winsock::gethostname(name, sizeof name) != 0)
    throw ESocketException("Winsock.GetHostName failed");
  return name;
}

// --- Life ----------------------------------------------------------------------

TCustomAsyncSocket::TCustomAsyncSocket(TComponent* AOwner)
    : TComponent(AOwner),
      dnsLookupBuffer_(std::make_unique<char[]>(kLookupBufferSize)),
      dnsResultList_(std::make_unique<TStringList>()) {
  // fetch_add returns the count before the addition, so only the constructor that finds 0 starts
  // the socket layer. The matching fetch_sub calls look for 1, the last socket.
  if (g_liveSockets.fetch_add(1) == 0) {
    WSADATA data;
    winsock::WSAStartup(0x0101, &data);
  }
  try {
    CreateHiddenWindow();
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the count taken above
    // has to be given back here.
    if (g_liveSockets.fetch_sub(1) == 1) winsock::WSACleanup();
    throw;
  }
  ResetToDefaults();
}

TCustomAsyncSocket::~TCustomAsyncSocket() {
  // Set before anything is torn down: CancelDnsLookup and CloseSocket then leave out
  // OnDnsLookupDone and OnSessionClosed. OnChangeState can still fire, since SetState does not
  // look at this flag.
  destroying_ = true;
  try {
    CancelDnsLookup();
  } catch (const Exception&) {
  }
  try {
    if (state_ != wsClosed || hSocket_ != INVALID_SOCKET) Close();
  } catch (const Exception&) {
  }
  if (hSocket_ != INVALID_SOCKET) winsock::closesocket(hSocket_);
  if (g_liveSockets.fetch_sub(1) == 1) winsock::WSACleanup();
  EmptySendQueue();
  DestroyHiddenWindow();
}

void TCustomAsyncSocket::CreateHiddenWindow() {
  // A program may run message loops without an application object; the
  // socket layer reaches the loop through its host either way.
  InstallLoopHost();
  // The callback captures this, so the object must stay at its address and the window must be
  // released before the object's memory goes away.
  window_ = AllocateHWnd(
      [this](HWND, UINT m, WPARAM w, LPARAM l) -> LRESULT { return HandleWindowMessage(m, w, l); });
  if (!window_) throw ESocketException("Cannot create a hidden window for TAsyncSocket");
  thread_ = GetCurrentThreadId();
}

void TCustomAsyncSocket::DestroyHiddenWindow() {
  if (window_) DeallocateHWnd(window_);
  window_ = 0;
}

// Overwrites hSocket_ without closing it, so a live handle must be closed first. Options, send
// flags, block size and multicast settings are left alone and carry over to the next session; the
// send queue is not emptied here but in Connect and Listen.
void TCustomAsyncSocket::ResetToDefaults() {
  std::memset(&sin_, 0, sizeof sin_);
  sin_.sin_family = AF_INET;
  ipv6_ = false;
  addrAssigned_ = portAssigned_ = false;
  addrResolved_ = portResolved_ = localPortResolved_ = false;
  addrStr_.clear();
  portStr_.clear();
  protoStr_ = "tcp";
  // The protocol counts as resolved because proto_ and type_ are filled in right here; a Connect
  // with the default "tcp" needs no protocol lookup.
  protoAssigned_ = protoResolved_ = true;
  proto_ = IPPROTO_TCP;
  type_ = SOCK_STREAM;
  localPortStr_ = "0";
  localPortNum_ = 0;
  localAddr_ = "0.0.0.0";
  lingerOnOff_ = wsLingerOn;
  lingerTimeout_ = 0;
  hSocket_ = INVALID_SOCKET;
  selectEvent_ = 0;
  state_ = wsClosed;
  allSent_ = true;
  paused_ = false;
  readCount_ = 0;
  closeInvoked_ = false;
  flushTimeout_ = 60;
}

// --- Properties ------------------------------------------------------------------

void TCustomAsyncSocket::SetRemoteText(std::string& Field, bool& Assigned, bool& Resolved,
                                       const std::string& Value, const char* Name) {
  const std::string v = Trim(Value);
  // Assigning the text already held is accepted in every state; only a real change needs a closed
  // socket.
  if (v == Field && Assigned == !v.empty()) return;
  if (state_ != wsClosed) {
    RaiseSocketError(std::string("Cannot change ") + Name + " if not closed");
    return;
  }
  Field = v;
  Assigned = !v.empty();
  // Makes the next Connect or Listen resolve the new text instead of using the value cached in
  // sin_ or proto_.
  Resolved = false;
}

void TCustomAsyncSocket::SetAddr(const std::string& Value) {
  SetRemoteText(addrStr_, addrAssigned_, addrResolved_, Value, "Addr");
}

void TCustomAsyncSocket::SetPort(const std::string& Value) {
  SetRemoteText(portStr_, portAssigned_, portResolved_, Value, "Port");
}

void TCustomAsyncSocket::SetProto(const std::string& Value) {
  SetRemoteText(protoStr_, protoAssigned_, protoResolved_, Value, "Proto");
}

void TCustomAsyncSocket::SetLocalAddr(const std::string& Value) {
  // An empty value stands for all local addresses. There is no resolved flag for this text,
  // because BindLocal resolves it on each call.
  const std::string v = Value.empty() ? std::string("0.0.0.0") : Value;
  if (v == localAddr_) return;
  if (state_ != wsClosed) {
    RaiseSocketError("Cannot change LocalAddr if not closed");
    return;
  }
  localAddr_ = v;
}

void TCustomAsyncSocket::SetLocalPort(const std::string& Value) {
  if (Value == localPortStr_) return;
  if (state_ != wsClosed) {
    RaiseSocketError("Cannot change LocalPort if not closed");
    return;
  }
  localPortStr_ = Value;
  localPortResolved_ = false;
}

void TCustomAsyncSocket::SetSendFlags(TSocketSendFlags Value) {
  if (Value != wsSendNormal && Value != wsSendUrgent) {
    RaiseSocketError("Invalid SendFlags");
    return;
  }
  sendFlags_ = Value;
}

// Answers with the text "error" instead of an address when there is none to give. If getpeername
// fails, ReportSocketError runs first and throws when no OnError handler is set, so the caller
// then gets an exception rather than the text.
std::string TCustomAsyncSocket::PeerAddr() {
  if (state_ != wsConnected) return "error";
  sockaddr_in a{};
  int len = sizeof a;
  if (winsock::getpeername(hSocket_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    ReportSocketError("GetPeerName");
    return "error";
  }
  return DottedText(a.sin_addr.s_addr);
}

std::string TCustomAsyncSocket::PeerPort() {
  if (state_ != wsConnected) return "error";
  sockaddr_in a{};
  int len = sizeof a;
  if (winsock::getpeername(hSocket_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    ReportSocketError("GetPeerPort");
    return "error";
  }
  return std::to_string(ntohs(a.sin_port));
}

// Returns the bytes that can be read without waiting, or -1 after a failure that an OnError
// handler has taken. Without such a handler the failure throws.
int TCustomAsyncSocket::RcvdCount() {
  std::uint32_t n = 0;
  if (winsock::ioctlsocket(hSocket_, FIONREAD, &n) != 0) {
    ReportSocketError("ioctlSocket");
    return -1;
  }
  return static_cast<int>(std::min<std::uint32_t>(n, INT32_MAX));
}

// --- Errors and notifications ---------------------------------------------------------

void TCustomAsyncSocket::RaiseSocketError(const std::string& Msg) {
  // With OnError set this returns normally, so a caller must return or clean up by itself
  // afterwards. Msg then goes unused; it reaches the program only inside the exception.
  if (OnError) {
    NotifyError();
    return;
  }
  throw ESocketException(Msg);
}

void TCustomAsyncSocket::ReportSocketError(const std::string& FunctionName) {
  // The code is fetched before anything else, since closesocket below or a call made in a handler
  // may replace it.
  const int n = winsock::WSAGetLastError();
  const std::string text =
      "Error " + std::to_string(n) + " in function " + FunctionName + "\r\n" + WinsockErrorText(n);
  if (n == WSAECONNRESET || n == WSAENOTCONN) {
    // The session is gone: end it now rather than on a later call.
    if (hSocket_ != INVALID_SOCKET) winsock::closesocket(hSocket_);
    // Cleared before the handlers run: a handler that calls Close takes the path without a handle
    // in CloseSocket, and the state test below then finds wsClosed and does not change the state
    // again.
    hSocket_ = INVALID_SOCKET;
    if (state_ != wsClosed && !closeInvoked_) {
      closeInvoked_ = true;
      NotifySessionClosed(static_cast<uint16_t>(n));
    }
    if (state_ != wsClosed) SetState(wsClosed);
  }
  lastError_ = n;
  RaiseSocketError(text);
}

void TCustomAsyncSocket::HandleHandlerException(const Exception& E) {
  // Without an OnBgException handler this stays true and Abort ends the connection. Exceptions
  // from the handler or from Abort are swallowed, so they do not travel on into the message loop.
  bool canClose = true;
  if (OnBgException) {
    try {
      OnBgException(this, E, canClose);
    } catch (...) {
    }
  }
  if (canClose) {
    try {
      Abort();
    } catch (...) {
    }
  }
}

// False tells the caller that no handler exists and that it must read the waiting bytes away
// itself; true says nothing about how much the handler read.
bool TCustomAsyncSocket::NotifyDataAvailable(uint16_t Error) {
  if (!OnDataAvailable) return false;
  OnDataAvailable(this, Error);
  return true;
}

void TCustomAsyncSocket::NotifySessionAvailable(uint16_t Error) {
  if (OnSessionAvailable) OnSessionAvailable(this, Error);
}

void TCustomAsyncSocket::NotifySessionConnected(uint16_t Error) {
  if (OnSessionConnected) OnSessionConnected(this, Error);
}

void TCustomAsyncSocket::NotifySessionClosed(uint16_t Error) {
  if (OnSessionClosed) OnSessionClosed(this, Error);
}

void TCustomAsyncSocket::NotifyDataSent(uint16_t Error) {
  if (OnDataSent) OnDataSent(this, Error);
}

void TCustomAsyncSocket::NotifyChangeState(TSocketState OldState, TSocketState NewState) {
  if (OnChangeState) OnChangeState(this, OldState, NewState);
}

void TCustomAsyncSocket::NotifyDnsLookupDone(uint16_t Error) {
  if (OnDnsLookupDone) OnDnsLookupDone(this, Error);
}

void TCustomAsyncSocket::NotifyError() {
  if (OnError) OnError(this);
}

// The new state is stored before the handler is told, so the handler sees it and may change it
// again. Callers that go on afterwards have to look at state_ afresh, as Connect does. Setting the
// same state twice notifies twice.
void TCustomAsyncSocket::SetState(TSocketState NewState) {
  const TSocketState old = state_;
  state_ = NewState;
  NotifyChangeState(old, NewState);
}

// --- Window messages ---------------------------------------------------------------

LRESULT TCustomAsyncSocket::HandleWindowMessage(UINT Msg, WPARAM WParam, LPARAM LParam) {
  try {
    switch (Msg) {
      case WM_SOCKET_EVENT:
        HandleSocketEvent(WParam, LParam);
        return 0;
      case WM_SOCKET_HOST_BY_NAME:
      case WM_SOCKET_HOST_BY_ADDR:
        HandleLookupReply(Msg, WParam, LParam);
        return 0;
      case WM_SOCKET_CLOSE_LATER:
        Close();
        return 0;
      case WM_SOCKET_RELEASE:
        // Destroys the window whose message is being handled; no member may be touched after this,
        // and the return uses none.
        delete this;
        return 0;
      case WM_SOCKET_TEST_EXCEPTION:
        throw ESocketException("Test exception in AsyncSocket");
      default:
        return DefWindowProc(window_, Msg, WParam, LParam);
    }
  } catch (const Exception& E) {
    HandleHandlerException(E);
  }
  return 0;
}

void TCustomAsyncSocket::HandleSocketEvent(WPARAM WParam, LPARAM LParam) {
  // Messages posted for an earlier handle can still be in the queue after a close, so the handle
  // in WParam must match the current one. Events that arrive while paused are dropped here.
  if (static_cast<SOCKET>(WParam) != hSocket_ || hSocket_ == INVALID_SOCKET || paused_) return;
  const int events = WSAGETSELECTEVENT(LParam);
  const auto error = static_cast<uint16_t>(WSAGETSELECTERROR(LParam));
  // A failed connect also passes through wsConnected and OnSessionConnected, with a nonzero code,
  // and is closed afterwards. Handlers have to test the code before they send.
  if ((events & FD_CONNECT) && state_ != wsConnected) {
    SetState(wsConnected);
    NotifySessionConnected(error);
    if (error != 0 && state_ != wsClosed) Close();
  }
  if (events & FD_READ) {
    // Data may be reported before FD_CONNECT was handled. The connection is announced here first,
    // and the state test above keeps a later FD_CONNECT from announcing it again.
    if (state_ != wsConnected) {
      SetState(wsConnected);
      NotifySessionConnected(error);
    }
    ReadPending(error, options_);
  }
  // Winsock also posts FD_WRITE when a connection is made. allSent_ is true at that point, so
  // OnDataSent can fire before the program has sent anything.
  if (events & FD_WRITE) {
    TryToSend();
    if (allSent_) NotifyDataSent(error);
  }
  if (events & FD_ACCEPT) NotifySessionAvailable(error);
  if ((events & FD_CLOSE) && state_ != wsConnecting) {
    // What is still buffered is delivered before the end is told.
    ReadPending(0, options_ - TAsyncSocketOptions{wsoNoReceiveLoop});
    if (!closeInvoked_) {
      // Set before the handler runs, so that neither a Close inside it nor the one below notifies
      // a second time. The handler gets the code of the event rather than the 0 that Close passes.
      closeInvoked_ = true;
      NotifySessionClosed(error);
    }
    if (state_ != wsClosed) Close();
  }
}

// Repeats the data notification until nothing is waiting, an error was recorded or a pass made no
// progress. Progress is seen in readCount_, which Receive and ReceiveFrom advance. With no
// handler, 3000 waiting bytes take three passes of 1024, 1024 and 952.
void TCustomAsyncSocket::ReadPending(uint16_t Error, TAsyncSocketOptions Options) {
  while (hSocket_ != INVALID_SOCKET) {
    lastError_ = 0;
    const int64_t before = readCount_;
    bool handled;
    try {
      handled = NotifyDataAvailable(Error);
    } catch (const Exception&) {
      // An Exception from a data handler ends the reading here and does not reach
      // HandleHandlerException, so OnBgException is not called for it.
      return;
    }
    if (!handled) {
      char junk[kDiscardSize];
      Receive(junk, sizeof junk);
    }
    // With wsoNoReceiveLoop the handler is called once per event; Winsock posts FD_READ again
    // after a recv that leaves data behind.
    if (Options.Contains(wsoNoReceiveLoop) || lastError_ != 0 || hSocket_ == INVALID_SOCKET) return;
    std::uint32_t waiting = 0;
    if (winsock::ioctlsocket(hSocket_, FIONREAD, &waiting) != 0) {
      lastError_ = winsock::WSAGetLastError();
      return;
    }
    // A handler that took nothing would be asked again for ever.
    if (waiting == 0 || readCount_ == before) return;
  }
}

// --- Receiving ---------------------------------------------------------------------

int TCustomAsyncSocket::ReceiveRaw(void* Buffer, int BufferSize) {
  return winsock::recv(hSocket_, static_cast<char*>(Buffer), BufferSize, 0);
}

int TCustomAsyncSocket::ReceiveFromRaw(void* Buffer, int BufferSize, sockaddr_in& From,
                                       int& FromLen) {
  return winsock::recvfrom(hSocket_, static_cast<char*>(Buffer), BufferSize, 0,
                           reinterpret_cast<sockaddr*>(&From), &FromLen);
}

// Failures are recorded and returned as a negative count, not raised. That includes "would block",
// and the nonzero lastError_ is what ends the loop in ReadPending. A result of 0 means the peer
// has closed its side.
int TCustomAsyncSocket::Receive(void* Buffer, int BufferSize) {
  const int n = ReceiveRaw(Buffer, BufferSize);
  if (n < 0)
    lastError_ = winsock::WSAGetLastError();
  else
    readCount_ += n;
  return n;
}

std::string TCustomAsyncSocket::ReceiveString() {
  int n = RcvdCount();
  if (n < 0) return {};
  // A count of 0 still leads to a read, of up to 255 bytes, which picks up data that came in since
  // the count was taken.
  if (n == 0) n = 255;
  std::string s(static_cast<size_t>(n), '\0');
  const int got = Receive(s.data(), n);
  if (got <= 0) return {};
  s.resize(static_cast<size_t>(got));
  return s;
}

int TCustomAsyncSocket::ReceiveFrom(void* Buffer, int BufferSize, sockaddr_in& From, int& FromLen) {
  const int n = ReceiveFromRaw(Buffer, BufferSize, From, FromLen);
  if (n < 0)
    lastError_ = winsock::WSAGetLastError();
  else
    readCount_ += n;
  return n;
}

// --- Sending ----------------------------------------------------------------------

void TCustomAsyncSocket::AppendToSendQueue(const char* Data, int Len) {
  // Bytes always go into the last block, which keeps their order; 2500 bytes in empty blocks of
  // 1000 fill two and leave 500 in a third. TBuffer turns a size of 0 or less into 1514, so a new
  // block takes at least one byte and the loop ends.
  if (sendQueue_.empty()) sendQueue_.push_back(std::make_unique<TBuffer>(blockSize_));
  while (Len > 0) {
    const int32_t n = sendQueue_.back()->Write(Data, Len);
    Data += n;
    Len -= n;
    if (Len > 0) sendQueue_.push_back(std::make_unique<TBuffer>(blockSize_));
  }
}

void TCustomAsyncSocket::EmptySendQueue() {
  sendQueue_.clear();
  allSent_ = true;
}

int TCustomAsyncSocket::SendRaw(const char* Data, int Len) {
  const int flags = sendFlags_ == wsSendUrgent ? MSG_OOB : 0;
  // Connect does not connect datagram sockets at the network layer, so each datagram is addressed
  // to sin_ here.
  if (type_ == SOCK_DGRAM)
    return winsock::sendto(hSocket_, Data, Len, flags, reinterpret_cast<const sockaddr*>(&sin_),
                           sizeof sin_);
  return winsock::send(hSocket_, Data, Len, flags);
}

// Sends from the front block on until the queue is drained, the layer takes less than offered, or
// an error stops it. The early returns leave allSent_ false, as Send set it, so the next FD_WRITE
// or Flush carries on from the first unsent byte.
void TCustomAsyncSocket::TryToSend() {
  if (hSocket_ == INVALID_SOCKET) return;
  while (!sendQueue_.empty()) {
    TBuffer& block = *sendQueue_.front();
    int32_t len = 0;
    const char* data = block.Peek(len);
    if (len > 0) {
      const int n = SendRaw(data, len);
      if (n < 0) {
        const int err = winsock::WSAGetLastError();
        // Not a failure: Winsock posts FD_WRITE when there is room again, and HandleSocketEvent
        // then calls this method once more.
        if (err == WSAEWOULDBLOCK) return;
        if (err == WSAEINVAL || err == WSAENOTSOCK || err == WSAECONNABORTED ||
            err == WSAECONNRESET || err == WSAENOTCONN) {
          // Keeps CloseSocket from notifying with code 0, so that the handler is told once, with
          // err. By then Close has reset the object, and the handler sees a closed socket.
          closeInvoked_ = true;
          Close();
          NotifySessionClosed(static_cast<uint16_t>(err));
          return;
        }
        ReportSocketError("TryToSend failed");
        return;
      }
      if (n == 0) return;
      block.Remove(n);
      if (OnSendData) OnSendData(this, n);
      // A short count means the layer is full for now: if 1000 of 1514 bytes went out, Remove
      // leaves 514 at the front for the next call.
      if (n < len) return;
      if (sendQueue_.empty()) break;  // a handler closed the socket meanwhile
    }
    // The last block stays in the queue even when it is fully sent. Remove has set its counts back
    // to 0, so the next Send can fill it without a new allocation.
    if (sendQueue_.size() > 1) {
      sendQueue_.pop_front();
      continue;
    }
    break;
  }
  // Counted afresh, because a Send made inside OnSendData may have put new bytes into the block
  // that was just emptied.
  allSent_ = true;
  for (const auto& b : sendQueue_)
    if (b->Unsent() > 0) allSent_ = false;
}

// A result of Len means the bytes were copied into the queue, not that they went out; later
// failures show through OnError or OnSessionClosed. The result -1 is seen only with an OnError
// handler, since ReportSocketError throws otherwise.
int TCustomAsyncSocket::Send(const void* Data, int Len) {
  if (state_ != wsConnected) {
    winsock::WSASetLastError(WSAENOTCONN);
    ReportSocketError("Send");
    return -1;
  }
  if (Len <= 0) return 0;
  allSent_ = false;
  AppendToSendQueue(static_cast<const char*>(Data), Len);
  TryToSend();
  // Everything went out at once: the data-sent event still comes from the
  // message loop, never from inside Send.
  if (allSent_ && hSocket_ != INVALID_SOCKET)
    PostMessage(window_, WM_SOCKET_EVENT, static_cast<WPARAM>(hSocket_),
                WSAMAKESELECTREPLY(FD_WRITE, 0));
  return Len;
}

int TCustomAsyncSocket::SendString(const std::string& Str) {
  if (Str.empty()) return 0;
  return Send(Str.data(), static_cast<int>(Str.size()));
}

// Bypasses the send queue, so a datagram sent this way can overtake bytes still waiting there.
// Failures are neither raised nor recorded: the caller gets the raw result and must ask for the
// error code itself.
int TCustomAsyncSocket::SendTo(const sockaddr_in& Dest, const void* Data, int Len) {
  const int flags = sendFlags_ == wsSendUrgent ? MSG_OOB : 0;
  const int n = winsock::sendto(hSocket_, static_cast<const char*>(Data), Len, flags,
                                reinterpret_cast<const sockaddr*>(&Dest), sizeof Dest);
  if (n > 0 && OnSendData) OnSendData(this, n);
  return n;
}

// --- Connecting and closing ---------------------------------------------------------

void TCustomAsyncSocket::SetOption(int Level, int Name, int Value,
                                   const std::string& FunctionName) {
  if (winsock::setsockopt(hSocket_, Level, Name, reinterpret_cast<const char*>(&Value),
                          sizeof Value) != 0)
    ReportSocketError(FunctionName);
}

// Needs a live handle, so it is called after the handle has been created or adopted. wsLingerNoSet
// leaves the handle's own setting as it stands.
void TCustomAsyncSocket::ApplyLinger() {
  if (lingerOnOff_ == wsLingerNoSet) return;
  if (hSocket_ == INVALID_SOCKET) {
    RaiseSocketError("Cannot set linger option at this time");
    return;
  }
  linger l{};
  l.l_onoff = lingerOnOff_ == wsLingerOn ? 1 : 0;
  l.l_linger = lingerTimeout_;
  if (winsock::setsockopt(hSocket_, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&l),
                          sizeof l) != 0)
    ReportSocketError("setsockopt(SO_LINGER)");
}

void TCustomAsyncSocket::SelectEvents(long Mask, const std::string& FunctionName) {
  // The mask is kept so that Resume can restore it; Pause calls WSAAsyncSelect directly with 0 in
  // order not to lose it. WSAAsyncSelect also switches the handle to non-blocking mode, on which
  // sending and connecting rely.
  selectEvent_ = Mask;
  if (winsock::WSAAsyncSelect(hSocket_, window_, WM_SOCKET_EVENT, Mask) != 0)
    ReportSocketError(FunctionName);
}

// Failures here throw straight away without asking OnError. localPortNum_ is already in network
// byte order and is stored without conversion.
void TCustomAsyncSocket::BindLocal() {
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = localPortNum_;
  local.sin_addr.s_addr = AsyncSocketResolveHost(localAddr_);
  if (winsock::bind(hSocket_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
    throw ESocketException(Format("winsock.bind failed, error #%d", {winsock::WSAGetLastError()}));
  int len = sizeof local;
  if (winsock::getsockname(hSocket_, reinterpret_cast<sockaddr*>(&local), &len) != 0)
    throw ESocketException(
        Format("winsock.getsockname failed, error #%d", {winsock::WSAGetLastError()}));
  // Local port 0 lets the system choose; reading the choice back makes localPortStr_ show the real
  // port until the next reset.
  localPortNum_ = local.sin_port;
  localPortStr_ = std::to_string(ntohs(local.sin_port));
}

// Address is in network byte order, PortNumber in host order. Marking both as resolved makes
// Connect skip their lookups, but Connect still insists on assigned Addr and Port texts, and
// changing those texts later clears the flags again.
void TCustomAsyncSocket::SetConnectTarget(std::uint32_t Address, std::uint16_t PortNumber) {
  sin_.sin_family = AF_INET;
  sin_.sin_addr.s_addr = Address;
  sin_.sin_port = htons(PortNumber);
  addrResolved_ = portResolved_ = true;
}

void TCustomAsyncSocket::Connect() {
  if (hSocket_ != INVALID_SOCKET && state_ != wsClosed) {
    RaiseSocketError("Connect: Socket already in use");
    return;
  }
  if (!portAssigned_) {
    RaiseSocketError("Connect: No Port Specified");
    return;
  }
  if (!addrAssigned_) {
    RaiseSocketError("Connect: No IP Address Specified");
    return;
  }
  if (!protoAssigned_) {
    RaiseSocketError("Connect: No Protocol Specified");
    return;
  }
  try {
    // The protocol comes first because the address step depends on type_. Each result is cached
    // under its flag, so a further attempt repeats only the steps whose text changed or which
    // failed.
    if (!protoResolved_) {
      proto_ = AsyncSocketResolveProto(protoStr_);
      type_ = proto_ == IPPROTO_TCP ? SOCK_STREAM : proto_ == IPPROTO_UDP ? SOCK_DGRAM : SOCK_RAW;
      protoResolved_ = true;
    }
    if (!portResolved_) {
      sin_.sin_port = htons(AsyncSocketResolvePort(portStr_, protoStr_));
      portResolved_ = true;
    }
    if (!localPortResolved_) {
      localPortNum_ = htons(AsyncSocketResolvePort(localPortStr_, protoStr_));
      localPortResolved_ = true;
    }
    if (!addrResolved_) {
      ipv6_ = false;
      in6_addr a6{};
      // IPv6 is used only for stream sockets and only for a literal address such as "::1". Host
      // names and all other texts go to the IPv4 resolver.
      if (type_ == SOCK_STREAM && addrStr_.find(':') != std::string::npos &&
          ::inet_pton(AF_INET6, Trim(addrStr_).c_str(), &a6) == 1) {
        ipv6_ = true;
        sin6_ = sockaddr_in6{};
        sin6_.sin6_family = AF_INET6;
        sin6_.sin6_addr = a6;
      } else {
        sin_.sin_family = AF_INET;
        sin_.sin_addr.s_addr = AsyncSocketResolveHost(addrStr_);
      }
      addrResolved_ = true;
    }
    // Copied on every Connect, outside the address step, because a new port may have been resolved
    // while the address was still cached.
    sin6_.sin6_port = sin_.sin_port;
  } catch (const ESocketException& E) {
    RaiseSocketError("connect: " + E.Message());
    return;
  }

  EmptySendQueue();
  hSocket_ = winsock::socket(ipv6_ ? AF_INET6 : AF_INET, type_, proto_);
  if (hSocket_ == INVALID_SOCKET) {
    ReportSocketError("Connect (socket)");
    return;
  }
  SetState(wsOpened);
  // The OnChangeState handler may have closed the socket or changed its state; going on would then
  // work on a handle that is gone.
  if (state_ != wsOpened) {
    // ReportSocketError takes its code from WSAGetLastError, so the reason has to be planted there
    // first.
    winsock::WSASetLastError(WSAEINVAL);
    ReportSocketError("Connect (Invalid operation in OnChangeState)");
    return;
  }
  if (type_ == SOCK_DGRAM) {
    BindLocal();
    // A multicast TTL of 1 is the system's default, so only other values need the call.
    if (multiCast_ && multiCastIpTTL_ != 1)
      SetOption(IPPROTO_IP, IP_MULTICAST_TTL, multiCastIpTTL_, "setsockopt(IP_MULTICAST_TTL)");
    if (sin_.sin_addr.s_addr == INADDR_BROADCAST)
      SetOption(SOL_SOCKET, SO_BROADCAST, 1, "setsockopt(SO_BROADCAST)");
  } else {
    SetOption(SOL_SOCKET, SO_REUSEADDR, 1, "setsockopt(SO_REUSEADDR)");
    if (options_.Contains(wsoTcpNoDelay))
      SetOption(IPPROTO_TCP, TCP_NODELAY, 1, "setsockopt(IPPROTO_TCP, TCP_NODELAY)");
    ApplyLinger();
    SetOption(SOL_SOCKET, SO_KEEPALIVE, 1, "setsockopt(SO_KEEPALIVE)");
    // A stream socket is bound only when a local port or address was chosen; otherwise the system
    // picks both during connect.
    if (localPortNum_ != 0 || localAddr_ != "0.0.0.0") BindLocal();
  }
  // Has to come before connect: it makes the call return at once and lets the outcome arrive as
  // FD_CONNECT.
  SelectEvents(FD_READ | FD_WRITE | FD_ACCEPT | FD_CONNECT | FD_CLOSE, "WSAAsyncSelect");
  if (type_ == SOCK_DGRAM) {
    // Datagrams have no handshake to wait for, so the session counts as connected at once and
    // OnSessionConnected runs inside Connect.
    SetState(wsConnected);
    NotifySessionConnected(0);
    return;
  }
  const bool started =
      ipv6_ ? winsock::connect(hSocket_, reinterpret_cast<const sockaddr*>(&sin6_),
                               sizeof sin6_) == 0
            : winsock::connect(hSocket_, reinterpret_cast<const sockaddr*>(&sin_), sizeof sin_) == 0;
  if (started ||
      winsock::WSAGetLastError() == WSAEWOULDBLOCK) {
    // Even an immediate success only gives wsConnecting; the step to wsConnected is left to the
    // event messages, so handlers see the same order either way.
    SetState(wsConnecting);
    return;
  }
  lastError_ = winsock::WSAGetLastError();
  ReportSocketError("Connect");
}

void TCustomAsyncSocket::Shutdown(int How) {
  if (hSocket_ != INVALID_SOCKET) winsock::shutdown(hSocket_, How);
}

void TCustomAsyncSocket::CloseSocket(bool Shut, uint16_t Error) {
  // Reached with an open state when the handle was already lost, for example inside the
  // session-closed handler called by ReportSocketError. State and properties are brought in line
  // without a further OnSessionClosed.
  if (hSocket_ == INVALID_SOCKET) {
    if (state_ != wsClosed) {
      SetState(wsClosed);
      try {
        ResetToDefaults();
      } catch (const Exception&) {
      }
    }
    return;
  }
  if (state_ != wsClosed) {
    // The value 1 closes only the sending direction, which tells the peer that no more data will
    // come.
    if (Shut) Shutdown(1);
    // Closing is tried again while the layer answers "would block", a
    // bounded number of times, then the handle is given up.
    for (int tries = 0; winsock::closesocket(hSocket_) != 0; ++tries) {
      const int err = winsock::WSAGetLastError();
      // tries is 0 on the first failure, so at most 101 calls are made: the first one and 100
      // repeats.
      if (err != WSAEWOULDBLOCK || tries >= kMaxCloseRetries) {
        hSocket_ = INVALID_SOCKET;
        if (err != WSANOTINITIALISED) {
          lastError_ = err;
          ReportSocketError("Disconnect (closesocket)");
        }
        return;
      }
      // hSocket_ is still valid here, so events handled by this pump can run the program's
      // handlers in the middle of a close.
      PumpMessages();
    }
  } else {
    winsock::closesocket(hSocket_);
  }
  hSocket_ = INVALID_SOCKET;
  SetState(wsClosed);
  if (!destroying_ && !closeInvoked_) {
    closeInvoked_ = true;
    NotifySessionClosed(Error);
  }
  try {
    // Comes after the handlers so that they can still read the address and port of the session
    // that ended. It also clears closeInvoked_, which arms the closing notification for the next
    // session.
    ResetToDefaults();
  } catch (const Exception&) {
  }
}

void TCustomAsyncSocket::Close() { CloseSocket(true, 0); }

// The close runs from the message loop, after the calling handler has had the chance to return.
void TCustomAsyncSocket::CloseLater() { PostMessage(window_, WM_SOCKET_CLOSE_LATER, 0, 0); }

// The object deletes itself when the message is handled, so it must have been created with new,
// and nobody may use or delete it afterwards.
void TCustomAsyncSocket::ReleaseLater() { PostMessage(window_, WM_SOCKET_RELEASE, 0, 0); }

// Unlike Close, this drops the lookup under way and the unsent queue, and skips the shutdown
// before the handle is closed. A failure to set the linger option must not keep the handle open,
// so it is ignored.
void TCustomAsyncSocket::Abort() {
  CancelDnsLookup();
  EmptySendQueue();
  if (hSocket_ != INVALID_SOCKET && state_ == wsConnected && type_ == SOCK_STREAM) {
    lingerOnOff_ = wsLingerOff;
    try {
      ApplyLinger();
    } catch (const ESocketException&) {
    }
  }
  CloseSocket(false, 0);
}

// --- Name lookups ---------------------------------------------------------------------

void TCustomAsyncSocket::CancelPendingLookup() {
  // Silent, unlike CancelDnsLookup: the new lookup replaces the old one, and OnDnsLookupDone is
  // meant to report the new one only.
  if (!dnsLookupHandle_) return;
  winsock::WSACancelAsyncRequest(dnsLookupHandle_);
  dnsLookupHandle_ = 0;
}

void TCustomAsyncSocket::DnsLookup(const std::string& HostName) {
  if (HostName.empty()) {
    RaiseSocketError("DNS lookup: invalid host name.");
    NotifyDnsLookupDone(WSAEINVAL);
    return;
  }
  CancelPendingLookup();
  dnsResult_.clear();
  dnsResultList_->Clear();
  // A dotted address is its own answer, so OnDnsLookupDone fires before DnsLookup returns. Callers
  // must have their handler and state ready before the call.
  if (IsDottedAddress(HostName)) {
    const std::string host = Trim(HostName);
    const std::uint32_t a = winsock::inet_addr(host.c_str());
    if (a != INADDR_NONE || host == "255.255.255.255") {
      dnsResult_ = DottedText(a);
      dnsResultList_->Add(dnsResult_);
      NotifyDnsLookupDone(0);
      return;
    }
  }
  if (!window_) throw ESocketException("DnsLookup: Window not assigned");
  // The layer writes the reply into dnsLookupBuffer_ while the program goes on, so the buffer
  // serves one lookup at a time and must outlive the request.
  dnsLookupHandle_ = winsock::WSAAsyncGetHostByName(
      window_, WM_SOCKET_HOST_BY_NAME, HostName.c_str(), dnsLookupBuffer_.get(), kLookupBufferSize);
  if (!dnsLookupHandle_)
    RaiseSocketError(
        Format("%s: can't start DNS lookup, error #%d", {HostName, winsock::WSAGetLastError()}));
}

void TCustomAsyncSocket::ReverseDnsLookup(const std::string& HostAddr) {
  if (HostAddr.empty() || HostAddr.size() > 256) {
    RaiseSocketError("ReverseDnsLookup: Invalid host name.");
    NotifyDnsLookupDone(WSAEINVAL);
    return;
  }
  CancelPendingLookup();
  dnsResult_.clear();
  dnsResultList_->Clear();
  if (!window_) throw ESocketException("ReverseDnsLookup: Window not assigned");
  const std::uint32_t a = winsock::inet_addr(Trim(HostAddr).c_str());
  dnsLookupHandle_ = winsock::WSAAsyncGetHostByAddr(window_, WM_SOCKET_HOST_BY_ADDR,
                                                    reinterpret_cast<const char*>(&a), 4, AF_INET,
                                                    dnsLookupBuffer_.get(), kLookupBufferSize);
  if (!dnsLookupHandle_)
    RaiseSocketError(
        Format("%s: can't start DNS lookup, error #%d", {HostAddr, winsock::WSAGetLastError()}));
}

void TCustomAsyncSocket::HandleLookupReply(UINT Msg, WPARAM WParam, LPARAM LParam) {
  // A cancelled or replaced lookup may still deliver its message; the handle comparison drops it.
  if (!dnsLookupHandle_ || static_cast<HANDLE_ASYNC>(WParam) != dnsLookupHandle_) return;
  // Cleared before the notification, so that the handler can start another lookup without
  // cancelling this finished one.
  dnsLookupHandle_ = 0;
  const auto error = static_cast<uint16_t>(WSAGETASYNCERROR(LParam));
  if (error == 0) {
    const auto* h = reinterpret_cast<const hostent*>(dnsLookupBuffer_.get());
    if (Msg == WM_SOCKET_HOST_BY_NAME) {
      // The list and its addresses lie inside dnsLookupBuffer_, so they are turned into texts now,
      // before the next lookup writes over them.
      for (char** p = h->h_addr_list; p && *p; ++p) {
        std::uint32_t a;
        std::memcpy(&a, *p, sizeof a);
        dnsResultList_->Add(DottedText(a));
      }
      if (dnsResultList_->Count() > 0) dnsResult_ = dnsResultList_->Strings(0);
    } else if (h->h_name) {
      dnsResult_ = h->h_name;
      dnsResultList_->Add(dnsResult_);
    }
  }
  NotifyDnsLookupDone(error);
}

void TCustomAsyncSocket::CancelDnsLookup() {
  if (!dnsLookupHandle_) return;
  const HANDLE_ASYNC h = dnsLookupHandle_;
  dnsLookupHandle_ = 0;
  // A lookup whose reply is already on its way cannot be cancelled any
  // more; it is as good as cancelled, since its reply no longer matches.
  if (winsock::WSACancelAsyncRequest(h) != 0 && winsock::WSAGetLastError() != WSAEINVAL) {
    ReportSocketError("WSACancelAsyncRequest");
    return;
  }
  // WSAEINTR is how a handler can tell a cancelled lookup from a failed one.
  if (!destroying_) NotifyDnsLookupDone(WSAEINTR);
}

// --- Listening --------------------------------------------------------------------------

void TCustomAsyncSocket::Listen() {
  if (!portAssigned_) {
    winsock::WSASetLastError(WSAEINVAL);
    RaiseSocketError("listen: port not assigned");
    return;
  }
  if (!protoAssigned_) {
    winsock::WSASetLastError(WSAEINVAL);
    RaiseSocketError("listen: protocol not assigned");
    return;
  }
  if (!addrAssigned_) {
    winsock::WSASetLastError(WSAEINVAL);
    RaiseSocketError("listen: address not assigned");
    return;
  }
  try {
    if (!protoResolved_) {
      proto_ = AsyncSocketResolveProto(protoStr_);
      // Differs from Connect: every protocol other than UDP is treated as a stream here, with no
      // raw sockets.
      type_ = proto_ == IPPROTO_UDP ? SOCK_DGRAM : SOCK_STREAM;
      protoResolved_ = true;
    }
    if (!portResolved_) {
      sin_.sin_port = htons(AsyncSocketResolvePort(portStr_, protoStr_));
      portResolved_ = true;
    }
    if (!addrResolved_) {
      // Listening is IPv4 only; sin6_ plays no part in this method.
      sin_.sin_family = AF_INET;
      sin_.sin_addr.s_addr = AsyncSocketResolveHost(addrStr_);
      addrResolved_ = true;
    }
  } catch (const ESocketException& E) {
    RaiseSocketError("listen: " + E.Message());
    return;
  }
  EmptySendQueue();
  hSocket_ = winsock::socket(AF_INET, type_, proto_);
  if (hSocket_ == INVALID_SOCKET) {
    ReportSocketError("socket");
    return;
  }
  if (type_ == SOCK_DGRAM && reuseAddr_)
    SetOption(SOL_SOCKET, SO_REUSEADDR, 1, "setsockopt(SO_REUSEADDR)");
  if (winsock::bind(hSocket_, reinterpret_cast<const sockaddr*>(&sin_), sizeof sin_) != 0) {
    ReportSocketError("Bind");
    Close();
    return;
  }
  // The port the system chose for port 0.
  sockaddr_in bound{};
  int len = sizeof bound;
  if (winsock::getsockname(hSocket_, reinterpret_cast<sockaddr*>(&bound), &len) == 0)
    sin_.sin_port = bound.sin_port;
  SetState(wsBound);
  if (type_ == SOCK_DGRAM && multiCast_) {
    ip_mreq mreq{};
    mreq.imr_multiaddr.s_addr = winsock::inet_addr(multiCastAddrStr_.c_str());
    // INADDR_ANY leaves the choice of the network interface for the group to the system.
    mreq.imr_interface.s_addr = htonl(INADDR_ANY);
    if (winsock::setsockopt(hSocket_, IPPROTO_IP, IP_ADD_MEMBERSHIP,
                            reinterpret_cast<const char*>(&mreq), sizeof mreq) != 0)
      ReportSocketError("setsockopt(IP MULTICAST)");
  }
  if (type_ == SOCK_STREAM) {
    if (winsock::listen(hSocket_, 5) != 0) {
      ReportSocketError("Listen");
      return;
    }
    SetState(wsListening);
  } else if (type_ == SOCK_DGRAM) {
    // Datagrams have nothing to accept, so the socket passes straight on to wsConnected, the state
    // that Send demands.
    SetState(wsListening);
    SetState(wsConnected);
    NotifySessionConnected(0);
  } else {
    RaiseSocketError("Listen: unexpected protocol.");
    return;
  }
  SelectEvents(FD_READ | FD_WRITE | FD_ACCEPT | FD_CLOSE, "WSAASyncSelect");
}

SOCKET TCustomAsyncSocket::Accept() {
  if (state_ != wsListening) {
    winsock::WSASetLastError(WSAEINVAL);
    RaiseSocketError("not a listening socket");
    return INVALID_SOCKET;
  }
  sockaddr_in peer{};
  int len = sizeof peer;
  // The caller takes over the new handle and has to close it or hand it to AdoptHandle;
  // lastAcceptedHandle_ is only a copy of the number.
  lastAcceptedHandle_ = winsock::accept(hSocket_, reinterpret_cast<sockaddr*>(&peer), &len);
  if (lastAcceptedHandle_ == INVALID_SOCKET) ReportSocketError("Accept");
  return lastAcceptedHandle_;
}

// Takes ownership of a connected handle, usually one from Accept on another socket. An old handle
// is closed first, with a state change but without OnSessionClosed.
void TCustomAsyncSocket::AdoptHandle(SOCKET Handle) {
  if (Handle == 0 || Handle == INVALID_SOCKET) {
    winsock::WSASetLastError(WSAEINVAL);
    ReportSocketError("Dup");
    return;
  }
  if (hSocket_ != INVALID_SOCKET) {
    if (winsock::closesocket(hSocket_) != 0) {
      ReportSocketError("Dup (closesocket)");
      return;
    }
    hSocket_ = INVALID_SOCKET;
    SetState(wsClosed);
  }
  hSocket_ = Handle;
  ApplyLinger();
  // An accepted handle inherits the event selection of its listener in Winsock, so it must be
  // pointed at this object's window.
  SelectEvents(FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE, "WSAAsyncSelect");
  // Only OnChangeState announces the adopted connection; OnSessionConnected is not called.
  SetState(wsConnected);
}

// --- Addresses ------------------------------------------------------------------------

int TCustomAsyncSocket::PeerSockAddr(sockaddr_in& Name, int& NameLen) {
  if (state_ != wsConnected) return -1;
  return winsock::getpeername(hSocket_, reinterpret_cast<sockaddr*>(&Name), &NameLen);
}

int TCustomAsyncSocket::LocalSockAddr(sockaddr_in& Name, int& NameLen) {
  return winsock::getsockname(hSocket_, reinterpret_cast<sockaddr*>(&Name), &NameLen);
}

// Asks the handle rather than the LocalPort text, so it shows the port the system chose when 0 was
// requested.
std::string TCustomAsyncSocket::ActualLocalPort() {
  if (state_ != wsBound && state_ != wsConnected && state_ != wsListening) return "error";
  sockaddr_in a{};
  int len = sizeof a;
  if (LocalSockAddr(a, len) != 0) return "error";
  return std::to_string(ntohs(a.sin_port));
}

std::string TCustomAsyncSocket::ActualLocalAddr() {
  if (state_ != wsBound && state_ != wsConnected && state_ != wsListening) return "error";
  sockaddr_in a{};
  int len = sizeof a;
  if (LocalSockAddr(a, len) != 0) return "error";
  return DottedText(a.sin_addr.s_addr);
}

// --- Pausing and waiting ------------------------------------------------------------------

void TCustomAsyncSocket::Pause() {
  if (hSocket_ == INVALID_SOCKET) return;
  // A mask of 0 stops new messages, but those already queued still arrive; this flag makes
  // HandleSocketEvent drop them.
  paused_ = true;
  winsock::WSAAsyncSelect(hSocket_, window_, WM_SOCKET_EVENT, 0);
}

void TCustomAsyncSocket::Resume() {
  if (hSocket_ == INVALID_SOCKET) return;
  // Cleared before events are requested again, because Winsock may at once post messages for data
  // that is already waiting.
  paused_ = false;
  SelectEvents(selectEvent_, "WSAAsyncSelect");
}

void TCustomAsyncSocket::PumpThreadMessages() {
  // A false result means the message loop has ended. terminated_ then stops Flush and
  // DrainUntilClosed, which would otherwise wait for events that no longer come.
  if (!::PumpThreadMessages()) terminated_ = true;
}

void TCustomAsyncSocket::PumpMessages() {
  if (!multiThreaded_ && HasApplicationLoop())
    ::PumpMessages();
  else
    PumpThreadMessages();
}

void TCustomAsyncSocket::WaitForMessages(int Ms) { WaitMessage(Ms); }

// Blocks the caller but keeps handling messages, so handlers run meanwhile and may close the
// socket; hence the tests after each step. Each idle round waits up to 100 ms before it tries to
// send again.
void TCustomAsyncSocket::Flush() {
  while (hSocket_ != INVALID_SOCKET && !allSent_ && !terminated_) {
    TryToSend();
    if (hSocket_ == INVALID_SOCKET || allSent_) break;
    PumpMessages();
    if (hSocket_ == INVALID_SOCKET || allSent_) break;
    WaitForMessages(100);
  }
}

void TCustomAsyncSocket::DrainUntilClosed() {
  while (hSocket_ != INVALID_SOCKET && !terminated_) {
    PumpMessages();
    if (hSocket_ == INVALID_SOCKET) return;
    std::uint32_t waiting = 0;
    if (winsock::ioctlsocket(hSocket_, FIONREAD, &waiting) != 0) return;
    if (waiting > 0) {
      if (!NotifyDataAvailable(0)) {
        char junk[kDiscardSize];
        Receive(junk, sizeof junk);
      }
      continue;
    }
    char c;
    // Peeking leaves the byte in place for the real reader and tells the cases apart: 0 means the
    // peer has closed, a negative result may just mean no data yet. On 0 the method returns with
    // the handle still open.
    const int n = winsock::recv(hSocket_, &c, 1, MSG_PEEK);
    if (n == 0) return;
    if (n < 0 && winsock::WSAGetLastError() != WSAEWOULDBLOCK) return;
    // With n above 0, data came in after the count was taken, so the loop goes round at once
    // without waiting.
    if (n < 0) WaitForMessages(100);
  }
}
