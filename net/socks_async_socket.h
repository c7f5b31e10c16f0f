#pragma once
// TCustomSocksAsyncSocket: a TCP socket that reaches its destination
// through a SOCKS proxy of version 4, 4A or 5 (with user-name/password
// authentication for version 5). With SocksServer set, Connect goes to the
// proxy and runs the handshake on that connection; OnSessionConnected
// fires only once the proxy has connected the socket to Addr:Port, so the
// protocols above work unchanged. Without SocksServer the layer does
// nothing. Version 5 offers "no authentication", and user-name/password
// authentication too when that is chosen; a proxy that picks a method not
// offered is refused (20003).
//
// A failed handshake ends the connection: OnSocksError(code, text), then
// OnSessionConnected(code) and OnSessionClosed(code), with the codes:
//   20001 logic error / too much data   20002 socks version error
//   20003 method not acceptable         20004..20011 the proxy's reply codes
//   20012 unassigned error #n           20013 internal error
//   20015 authentication failed         20016 request rejected or failed
//   20017 the destination of a SOCKS 4 request cannot be resolved
// Connect refuses, with ESocketException "SOCKS user code
// contains a NUL byte" (or "a line break"; "password", "host name") and
// before connecting to the proxy, a user code, password or destination
// name the handshake would send with a CR, LF or NUL in it.
// Every close forgets SocksServer and SocksPort and sets SocksLevel back to
// "5"; the user code, password and authentication choice are kept.
// Thread rule: as TCustomAsyncSocket.

#include <functional>
#include <string>

#include "net/custom_async_socket.h"

enum TSocksAuthentication { socksNoAuthentication, socksAuthenticateUsercode };
enum TSocksAuthState { socksAuthBegin, socksAuthAccepted, socksAuthClosed, socksAuthSkipped };

using TSocksErrorEvent = std::function<void(TObject* Sender, int Error, const std::string& Msg)>;
using TSocksAuthStateEvent = std::function<void(TObject* Sender, TSocksAuthState AuthState)>;

class TCustomSocksAsyncSocket : public TCustomAsyncSocket {
 public:
  explicit TCustomSocksAsyncSocket(TComponent* AOwner);

  // Proxy host and port; empty server: no proxy. Closed socket only.
  const std::string& SocksServer() const { return socksServer_; }
  virtual void SetSocksServer(const std::string& Value);
  const std::string& SocksPort() const { return socksPort_; }
  virtual void SetSocksPort(const std::string& Value);
  // "4", "4A" or "5" ("4a" is stored upper-cased). Closed socket only.
  const std::string& SocksLevel() const { return socksLevel_; }
  void SetSocksLevel(const std::string& Value);
  const std::string& SocksUsercode() const { return socksUsercode_; }
  void SetSocksUsercode(const std::string& Value) { socksUsercode_ = Value; }
  const std::string& SocksPassword() const { return socksPassword_; }
  void SetSocksPassword(const std::string& Value) { socksPassword_ = Value; }
  TSocksAuthentication SocksAuthentication() const { return socksAuthentication_; }
  void SetSocksAuthentication(TSocksAuthentication Value) { socksAuthentication_ = Value; }
  // The address and port the SOCKS 5 proxy reported as bound.
  const std::string& SocksBoundAddr() const { return boundAddr_; }
  const std::string& SocksBoundPort() const { return boundPort_; }

  // The TCP connection to the proxy finished (Error not 0: it failed).
  TSessionConnected OnSocksConnected;
  TSocksErrorEvent OnSocksError;
  TSocksAuthStateEvent OnSocksAuthState;

  void Connect() override;
  void Listen() override;
  int RcvdCount() override;

 protected:
  enum TSocksPhase { phaseData, phaseMethods, phaseAuth, phaseConnect };
  // Whether a handshake is running (no application data yet).
  bool SocksHandshakeRunning() const { return phase_ != phaseData; }

  virtual void NotifySocksConnected(uint16_t Error);
  virtual void NotifySocksError(int Error, const std::string& Msg);
  void ResetToDefaults() override;
  void NotifySessionConnected(uint16_t Error) override;
  void NotifySessionClosed(uint16_t Error) override;
  bool NotifyDataAvailable(uint16_t Error) override;
  int ReceiveRaw(void* Buffer, int BufferSize) override;

 private:
  void SocksFail(int Error, const std::string& Msg);
  void SendBytes(const std::string& Bytes);
  void SendSocks5Connect();
  void SendSocks4Connect();
  // Reads what waits into the reply buffer, up to `Limit` bytes in all.
  void ReadReply(int Limit);
  void HandshakeStep(uint16_t Error);
  void Granted();

  std::string socksServer_, socksPort_, socksLevel_ = "5", socksUsercode_, socksPassword_;
  TSocksAuthentication socksAuthentication_ = socksNoAuthentication;
  TSocksPhase phase_ = phaseData;
  int methodOffered_ = 0;
  // The longest reply: a SOCKS 5 reply with a name of 255 bytes.
  unsigned char reply_[262] = {};
  int replyCount_ = 0;
  std::uint16_t destPort_ = 0;
  std::string boundAddr_, boundPort_;
  // Application bytes that came in the same read as the SOCKS 5 reply.
  std::string behind_;
  size_t behindPos_ = 0;
};
