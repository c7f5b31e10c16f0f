#pragma once
// TCustomAsyncSocket: the event-driven TCP and UDP socket every internet
// client of the system is built on. It never blocks the caller on the
// network: each socket owns a hidden window, asks the socket layer
// (platform/net) to post network events and the results of name lookups to
// it, and turns each message into an event of the component. Everything
// runs on the thread that created the socket, through its message loop.
//
// Sending copies the bytes into a queue of 1460-byte blocks (TBuffer) and
// hands them on as fast as the network takes them; OnDataSent fires once
// the queue is empty, always from the message loop. Receiving fires
// OnDataAvailable while bytes wait, in one loop per network event unless
// wsoNoReceiveLoop is set. OnSessionClosed fires once per session.
//
// Failures of socket calls are reported as "Error <n> in function <name>"
// with the error's text (WinsockErrorText); they raise ESocketException
// unless OnError is assigned, in which case the event fires instead and the
// operation goes on.
//
// Thread rule: a socket, its hidden window and all its events belong to the
// thread that created it.

#include <netinet/in.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/gui/messages.h"
#include "platform/net/winsock.h"
#include "platform/rtl/classes.h"
#include "platform/rtl/exceptions.h"

class TBuffer;
class TStringList;

enum TSocketState {
  wsInvalidState,
  wsOpened,
  wsBound,
  wsConnecting,
  wsConnected,
  wsAccepting,
  wsListening,
  wsClosed
};
enum TSocketSendFlags { wsSendNormal, wsSendUrgent };
enum TSocketLingerOnOff { wsLingerOff, wsLingerOn, wsLingerNoSet };
enum TAsyncSocketOption { wsoNoReceiveLoop, wsoTcpNoDelay };
using TAsyncSocketOptions = TSet<TAsyncSocketOption>;

MX_DECLARE_EXCEPTION(ESocketException, Exception);

// Messages of the socket's hidden window.
constexpr UINT WM_SOCKET_EVENT = WM_USER + 1;
constexpr UINT WM_SOCKET_HOST_BY_NAME = WM_USER + 2;
constexpr UINT WM_SOCKET_HOST_BY_ADDR = WM_USER + 3;
constexpr UINT WM_SOCKET_CLOSE_LATER = WM_USER + 4;
constexpr UINT WM_SOCKET_RELEASE = WM_USER + 5;
constexpr UINT WM_SOCKET_TEST_EXCEPTION = WM_USER + 6;

// Event types; Error is a socket error number (0 for success).
using TDataAvailable = std::function<void(TObject* Sender, uint16_t Error)>;
using TDataSent = std::function<void(TObject* Sender, uint16_t Error)>;
using TSendData = std::function<void(TObject* Sender, int BytesSent)>;
using TSessionClosed = std::function<void(TObject* Sender, uint16_t Error)>;
using TSessionAvailable = std::function<void(TObject* Sender, uint16_t Error)>;
using TSessionConnected = std::function<void(TObject* Sender, uint16_t Error)>;
using TChangeState =
    std::function<void(TObject* Sender, TSocketState OldState, TSocketState NewState)>;
using TDnsLookupDone = std::function<void(TObject* Sender, uint16_t Error)>;
using TBgExceptionEvent = std::function<void(TObject* Sender, const Exception& E, bool& CanClose)>;

class TCustomAsyncSocket : public TComponent {
 public:
  explicit TCustomAsyncSocket(TComponent* AOwner);
  ~TCustomAsyncSocket() override;

  // --- Properties -------------------------------------------------------------
  // Remote host (dotted address or name), remote port (number or service
  // name) and protocol ("tcp", "udp" or a number). They are stored trimmed;
  // empty means not assigned. Changing them needs a closed socket
  // (ESocketException "Cannot change Addr if not closed", ...); writing the
  // value they hold is allowed in any state. A close forgets Addr and Port.
  const std::string& Addr() const { return addrStr_; }
  void SetAddr(const std::string& Value);
  const std::string& Port() const { return portStr_; }
  virtual void SetPort(const std::string& Value);
  const std::string& Proto() const { return protoStr_; }
  virtual void SetProto(const std::string& Value);
  // Local address and port to bind ("0.0.0.0" and "0": any); closed socket
  // only.
  const std::string& LocalAddr() const { return localAddr_; }
  void SetLocalAddr(const std::string& Value);
  const std::string& LocalPort() const { return localPortStr_; }
  void SetLocalPort(const std::string& Value);
  // Remote address and port of a connected socket; "error" otherwise.
  std::string PeerAddr();
  std::string PeerPort();
  // The first and all results of the last name lookup.
  const std::string& DnsResult() const { return dnsResult_; }
  TStringList* DnsResultList() const { return dnsResultList_.get(); }
  TSocketState State() const { return state_; }
  // Bytes received since the socket was (re)set.
  int64_t ReadCount() const { return readCount_; }
  // Bytes waiting to be read; -1 after a reported failure.
  virtual int RcvdCount();
  int LastError() const { return lastError_; }
  // The socket layer's handle; INVALID_SOCKET when there is none.
  SOCKET HSocket() const { return hSocket_; }
  // The hidden window that receives the socket's messages.
  HWND Handle() const { return window_; }

  // Waits pump the calling thread's own queue instead of the application's.
  bool MultiThreaded() const { return multiThreaded_; }
  void SetMultiThreaded(bool Value) { multiThreaded_ = Value; }
  bool MultiCast() const { return multiCast_; }
  void SetMultiCast(bool Value) { multiCast_ = Value; }
  const std::string& MultiCastAddrStr() const { return multiCastAddrStr_; }
  void SetMultiCastAddrStr(const std::string& Value) { multiCastAddrStr_ = Value; }
  int MultiCastIpTTL() const { return multiCastIpTTL_; }
  void SetMultiCastIpTTL(int Value) { multiCastIpTTL_ = Value; }
  bool ReuseAddr() const { return reuseAddr_; }
  void SetReuseAddr(bool Value) { reuseAddr_ = Value; }
  TAsyncSocketOptions ComponentOptions() const { return options_; }
  void SetComponentOptions(TAsyncSocketOptions Value) { options_ = Value; }
  // Kept as a property only: nothing uses it.
  int FlushTimeout() const { return flushTimeout_; }
  void SetFlushTimeout(int Value) { flushTimeout_ = Value; }
  TSocketSendFlags SendFlags() const { return sendFlags_; }
  void SetSendFlags(TSocketSendFlags Value);
  // The size of the send queue's blocks, which is what one network send
  // hands on at most (1460 by default).
  int BufSize() const { return blockSize_; }
  void SetBufSize(int Value) { blockSize_ = Value > 0 ? Value : 1460; }
  TSocketLingerOnOff LingerOnOff() const { return lingerOnOff_; }
  void SetLingerOnOff(TSocketLingerOnOff Value) { lingerOnOff_ = Value; }
  int LingerTimeout() const { return lingerTimeout_; }
  void SetLingerTimeout(int Value) { lingerTimeout_ = Value; }
  // Set when the socket's own message pump met WM_QUIT.
  bool Terminated() const { return terminated_; }

  // --- Events -------------------------------------------------------------------
  TDataAvailable OnDataAvailable;
  TDataSent OnDataSent;
  TSendData OnSendData;
  TSessionClosed OnSessionClosed;
  TSessionAvailable OnSessionAvailable;
  TSessionConnected OnSessionConnected;
  TChangeState OnChangeState;
  TDnsLookupDone OnDnsLookupDone;
  // When assigned, replaces raising ESocketException; the handler reads
  // LastError.
  TNotifyEvent OnError;
  // An exception escaped from a handler of a window message; CanClose
  // (true on entry) left true aborts the socket.
  TBgExceptionEvent OnBgException;

  // --- Operations -----------------------------------------------------------------
  // Starts a connection to Addr:Port. TCP: the outcome arrives as
  // OnSessionConnected (Error not 0: failed, and the socket closes); UDP:
  // connected at once.
  virtual void Connect();
  // Graceful close: no more sending, then the handle is closed.
  virtual void Close();
  // Closes or frees the component from the message loop, so that a handler
  // of the socket's own events may ask for it.
  virtual void CloseLater();
  virtual void ReleaseLater();
  // Cancels a lookup, drops the queued data and closes at once (a connected
  // TCP socket without lingering).
  virtual void Abort();
  // Sends the queued data, handling messages, until the queue is empty or
  // the socket is gone.
  virtual void Flush();
  // Handles messages and delivers data until the peer closes the
  // connection or an error other than would-block occurs.
  virtual void DrainUntilClosed();
  // TCP: binds and listens; UDP: binds and receives.
  virtual void Listen();
  // Accepts the connection waiting on a listening socket; the handle goes to
  // another socket's AdoptHandle.
  virtual SOCKET Accept();
  // One read; adds to ReadCount. Negative on error (LastError holds it); 0
  // when the peer closed the connection.
  virtual int Receive(void* Buffer, int BufferSize);
  // What is waiting (up to 255 bytes when the count is not known); empty on
  // error.
  virtual std::string ReceiveString();
  virtual int ReceiveFrom(void* Buffer, int BufferSize, sockaddr_in& From, int& FromLen);
  // Queues the bytes and starts sending; the count given, or -1 when the
  // socket is not connected (error 10057).
  virtual int Send(const void* Data, int Len);
  virtual int SendTo(const sockaddr_in& Dest, const void* Data, int Len);
  virtual int SendString(const std::string& Str);
  // Name to addresses, and address to name, through the message loop;
  // OnDnsLookupDone reports the end. A dotted address is answered before
  // DnsLookup returns.
  virtual void DnsLookup(const std::string& HostName);
  virtual void ReverseDnsLookup(const std::string& HostAddr);
  // Cancels a pending lookup; OnDnsLookupDone(10004) follows.
  virtual void CancelDnsLookup();
  // The local address and port the socket has; "error" unless it is bound,
  // connected or listening.
  virtual std::string ActualLocalPort();
  virtual std::string ActualLocalAddr();
  // The raw peer (only when connected, else -1) and local address.
  virtual int PeerSockAddr(sockaddr_in& Name, int& NameLen);
  virtual int LocalSockAddr(sockaddr_in& Name, int& NameLen);
  // Takes over a connected handle (from another socket's Accept).
  virtual void AdoptHandle(SOCKET Handle);
  // Shuts down receiving (0), sending (1) or both (2) when a handle exists.
  virtual void Shutdown(int How);
  // Stops and restores network notifications.
  virtual void Pause();
  virtual void Resume();
  // One pass of message handling: the socket's thread's own queue when
  // MultiThreaded, else the application's message processing.
  virtual void PumpMessages();
  // Handles every message waiting in the calling thread's queue; WM_QUIT
  // sets Terminated instead of being dispatched.
  virtual void PumpThreadMessages();

 protected:
  virtual LRESULT HandleWindowMessage(UINT Msg, WPARAM WParam, LPARAM LParam);
  virtual void CreateHiddenWindow();
  virtual void DestroyHiddenWindow();
  virtual void ResetToDefaults();
  // Closes the handle (after a shutdown of sending when Shut) and reports
  // the end of the session once, with Error.
  virtual void CloseSocket(bool Shut, uint16_t Error);
  virtual void BindLocal();
  virtual int SendRaw(const char* Data, int Len);
  virtual void RaiseSocketError(const std::string& Msg);
  virtual void HandleHandlerException(const Exception& E);
  // Each fires the event of its name when assigned; NotifyDataAvailable
  // says whether a handler was there.
  virtual bool NotifyDataAvailable(uint16_t Error);
  virtual void NotifySessionAvailable(uint16_t Error);
  virtual void NotifySessionConnected(uint16_t Error);
  virtual void NotifySessionClosed(uint16_t Error);
  virtual void NotifyDataSent(uint16_t Error);
  virtual void NotifyChangeState(TSocketState OldState, TSocketState NewState);
  virtual void NotifyDnsLookupDone(uint16_t Error);
  virtual void NotifyError();
  virtual int ReceiveRaw(void* Buffer, int BufferSize);
  virtual int ReceiveFromRaw(void* Buffer, int BufferSize, sockaddr_in& From, int& FromLen);

  // Stores the state and fires OnChangeState, also when it is unchanged.
  void SetState(TSocketState NewState);
  // "Error <n> in function <name>" with the text of the socket layer's last
  // error; 10054 and 10057 also end the session at once.
  void ReportSocketError(const std::string& FunctionName);
  void ApplyLinger();
  // The next Connect goes to this address and port (network order address,
  // host order port) instead of Addr:Port, which stay as they are: a proxy
  // in between carries the connection on to them.
  void SetConnectTarget(std::uint32_t Address, std::uint16_t PortNumber);

 private:
  // Stores a trimmed remote address, port or protocol text; a closed
  // socket only, unless the value is the one held.
  void SetRemoteText(std::string& Field, bool& Assigned, bool& Resolved, const std::string& Value,
                     const char* Name);
  void HandleSocketEvent(WPARAM WParam, LPARAM LParam);
  void HandleLookupReply(UINT Msg, WPARAM WParam, LPARAM LParam);
  void ReadPending(uint16_t Error, TAsyncSocketOptions Options);
  void TryToSend();
  void AppendToSendQueue(const char* Data, int Len);
  void EmptySendQueue();
  void SelectEvents(long Mask, const std::string& FunctionName);
  void CancelPendingLookup();
  void SetOption(int Level, int Name, int Value, const std::string& FunctionName);
  // Blocks in the loop's wait for at most `Ms` milliseconds.
  void WaitForMessages(int Ms);

  SOCKET hSocket_ = INVALID_SOCKET;
  HWND window_ = 0;
  std::uint64_t thread_ = 0;
  std::deque<std::unique_ptr<TBuffer>> sendQueue_;
  int32_t blockSize_ = 1460;
  bool allSent_ = true;
  bool closeInvoked_ = false;  // OnSessionClosed fired for this session
  bool paused_ = false;
  bool terminated_ = false;
  bool destroying_ = false;
  long selectEvent_ = 0;
  HANDLE_ASYNC dnsLookupHandle_ = 0;
  std::unique_ptr<char[]> dnsLookupBuffer_;  // the lookup's reply, aligned for hostent

  std::string addrStr_, portStr_, protoStr_ = "tcp", localPortStr_ = "0", localAddr_ = "0.0.0.0";
  bool addrAssigned_ = false, portAssigned_ = false, protoAssigned_ = true;
  bool addrResolved_ = false, portResolved_ = false, protoResolved_ = false,
       localPortResolved_ = false;
  sockaddr_in sin_{};               // resolved remote address, port in network order
  // An IPv6 literal as Addr (a TCP connection only): its address, and
  // the port of sin_.
  bool ipv6_ = false;
  sockaddr_in6 sin6_{};
  std::uint16_t localPortNum_ = 0;  // network order
  int proto_ = IPPROTO_TCP;
  int type_ = SOCK_STREAM;
  SOCKET lastAcceptedHandle_ = INVALID_SOCKET;

  std::string dnsResult_;
  std::unique_ptr<TStringList> dnsResultList_;
  TSocketState state_ = wsClosed;
  int64_t readCount_ = 0;
  int lastError_ = 0;
  bool multiThreaded_ = false;
  bool multiCast_ = false;
  std::string multiCastAddrStr_;
  int multiCastIpTTL_ = 1;
  bool reuseAddr_ = false;
  TAsyncSocketOptions options_;
  int flushTimeout_ = 60;
  TSocketSendFlags sendFlags_ = wsSendNormal;
  TSocketLingerOnOff lingerOnOff_ = wsLingerOn;
  int lingerTimeout_ = 0;
};

// --- Free routines ------------------------------------------------------------

// A host name or dotted address to an IPv4 address in network order
// (blocking). ESocketException "AsyncSocketResolveHost: '<text>' Invalid
// Hostname." for an empty text or one over 256 characters, "... Invalid IP
// address." for a dotted text that is none, "AsyncSocketResolveHost: Cannot
// convert host address '%s', Error #%d" when the name is not found.
std::uint32_t AsyncSocketResolveHost(const std::string& Text);
// A port number or service name to the port number (host order).
std::uint16_t AsyncSocketResolvePort(const std::string& Port, const std::string& Proto);
// A protocol number or name ("tcp", "udp") to the protocol number.
int AsyncSocketResolveProto(const std::string& Text);
// Four decimal numbers of at most 255 joined by three dots, with blanks
// before and after.
bool IsDottedAddress(std::string_view Text);
// The decimal number at the start of the text after blanks; it stops at
// anything else.
int TextToNumber(std::string_view Text);
// The host name of this machine; ESocketException "Winsock.GetHostName
// failed" when it cannot be read.
std::string LocalMachineName();
