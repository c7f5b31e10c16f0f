#pragma once
// `TClientSocket`: a TCP client socket used in blocking mode. Open looks
// the host up, connects and returns when the connection stands; sends and
// receives wait for the network. Every wait is bounded by Timeout.
//
// Errors go to OnError (Sender, Socket, ErrorEvent, ErrorCode); when the
// handler leaves ErrorCode not 0 (or there is no handler), ESocketError is
// raised: "Socket error <code>: <text> (<operation>)".
//
// Thread rule: an object is used by one thread at a time.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/net/winsock.h"
#include "platform/rtl/classes.h"
#include "platform/rtl/exceptions.h"

MX_DECLARE_EXCEPTION(ESocketError, Exception);

enum TClientType { ctNonBlocking, ctBlocking };
enum TErrorEvent { eeGeneral, eeSend, eeReceive, eeConnect, eeDisconnect, eeAccept, eeLookup };

class TClientSocket;

// The connection of a client socket.
class TCustomWinSocket : public TObject {
 public:
  SOCKET SocketHandle() const { return handle_; }
  bool Connected() const { return handle_ != INVALID_SOCKET; }
  // Sends all `Count` bytes (waiting as needed); returns the count sent.
  int SendBuf(const void* Buf, int Count);
  int SendText(const std::string& S) { return SendBuf(S.data(), static_cast<int>(S.size())); }
  // One receive of at most `Count` bytes, waiting for data; 0 when the peer
  // closed the connection (the socket is then closed).
  int ReceiveBuf(void* Buf, int Count);
  // What waits now (at most 64 KiB), without waiting; "" when nothing does.
  std::string ReceiveText();
  // The bytes waiting to be read.
  int ReceiveLength();
  std::string RemoteAddress() const;
  int RemotePort() const;
  std::string LocalAddress() const;
  int LocalPort() const;
  void Close();

 private:
  friend class TClientSocket;
  explicit TCustomWinSocket(TClientSocket* owner) : owner_(owner) {}
  TClientSocket* owner_;
  SOCKET handle_ = INVALID_SOCKET;
};

class TClientSocket : public TComponent {
 public:
  using TSocketNotifyEvent = std::function<void(TObject* Sender, TCustomWinSocket* Socket)>;
  using TSocketErrorEvent = std::function<void(TObject* Sender, TCustomWinSocket* Socket,
                                               TErrorEvent ErrorEvent, int& ErrorCode)>;

  explicit TClientSocket(TComponent* AOwner);
  ~TClientSocket() override;

  // The peer: a host name (looked up at Open) or, when Host is empty, a
  // dotted Address; the Port, or the port of the Service name when Port is 0.
  const std::string& Host() const { return host_; }
  void SetHost(const std::string& Value);
  const std::string& Address() const { return address_; }
  void SetAddress(const std::string& Value);
  int Port() const { return port_; }
  void SetPort(int Value);
  const std::string& Service() const { return service_; }
  void SetService(const std::string& Value);
  TClientType ClientType() const { return clientType_; }
  // Only blocking client sockets are offered here; ctNonBlocking raises
  // ESocketError.
  void SetClientType(TClientType Value);
  // The longest wait of a connect, send or receive, in milliseconds
  // (default 60000); a wait that ends by it fails with WSAETIMEDOUT.
  int Timeout() const { return timeout_; }
  void SetTimeout(int Value) { timeout_ = Value > 0 ? Value : 1; }

  bool Active() const { return socket_.Connected(); }
  void SetActive(bool Value);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  TCustomWinSocket* Socket() { return &socket_; }

  TSocketNotifyEvent OnLookup;
  TSocketNotifyEvent OnConnecting;
  TSocketNotifyEvent OnConnect;
  TSocketNotifyEvent OnDisconnect;
  TSocketErrorEvent OnError;

 private:
  friend class TCustomWinSocket;
  void Connect();
  void Disconnect();
  // Reports a failure of `operation` with `code`: OnError, then the
  // exception unless the handler cleared the code.
  void Error(TErrorEvent event, int code, const char* operation);
  void CheckInactive(const char* what);

  std::string host_, address_, service_;
  int port_ = 0;
  TClientType clientType_ = ctBlocking;
  int timeout_ = 60000;
  TCustomWinSocket socket_{this};
};
