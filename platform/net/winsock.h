#pragma once
// Sockets with the platform's socket interface (version 1.1) over the BSD
// sockets of this system: the calls in namespace `winsock` take and return
// what the original's do (SOCKET_ERROR and a per-thread error number,
// WSAGetLastError, with the original's numbers), and add asynchronous
// notification through window messages.
//
// Addresses, option levels and option names are this system's (sockaddr_in,
// SOL_SOCKET, SO_REUSEADDR, TCP_NODELAY, struct linger, ...); ioctlsocket
// takes FIONREAD and FIONBIO. SIGPIPE is never raised by a send.
//
// Asynchronous sockets (WSAAsyncSelect): the socket becomes non-blocking and
// its readiness is watched by the calling thread's message loop (its poll,
// through the loop host of platform/rtl/loop_host.h), so the loop sleeps
// until a socket, a timer, the display or a posted message wakes it. Events
// are posted to the window as the message asked for, with wParam = the
// socket and lParam = WSAMAKESELECTREPLY(event, error), one event per
// message, and each event is posted again only after the call that re-enables
// it, as the original does:
//   FD_READ     data waits; again after recv/recvfrom (at once when data
//               still waits)
//   FD_WRITE    once after a connect completes or a connected socket is
//               selected, then after a send that answered WSAEWOULDBLOCK
//               when room comes again
//   FD_ACCEPT   a connection waits; again after accept
//   FD_CONNECT  a connect finished, with its error (WSAECONNREFUSED, ...);
//               a connect that fails at once is reported this way too
//   FD_CLOSE    once, when the peer closed (error 0, after every byte was
//               read) or reset the connection (WSAECONNRESET, ...)
// A socket accepted from a selected listening socket has the listener's
// window, message and events. The calling thread must run a message loop.
//
// Name lookups (WSAAsyncGetHostByName/Addr) run on a short-lived worker
// thread that only resolves; the reply is written into the caller's buffer
// and posted on the thread that asked, so the buffer is touched only there.
// A dotted address needs no worker. A cancelled lookup writes and posts
// nothing.
//
// Thread rule: a socket is used by one thread at a time; its events arrive
// on the thread that called WSAAsyncSelect. Blocking calls (gethostbyname,
// getservbyname, ...) return pointers to per-thread storage, valid until the
// thread's next call of the same kind.

#include <netdb.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cstdint>
#include <string>

using SOCKET = int;
constexpr SOCKET INVALID_SOCKET = -1;
constexpr int SOCKET_ERROR = -1;
// An asynchronous request; 0 for none.
using HANDLE_ASYNC = std::uintptr_t;

// Network events of WSAAsyncSelect.
constexpr long FD_READ = 0x01;
constexpr long FD_WRITE = 0x02;
constexpr long FD_OOB = 0x04;
constexpr long FD_ACCEPT = 0x08;
constexpr long FD_CONNECT = 0x10;
constexpr long FD_CLOSE = 0x20;

constexpr long WSAMAKESELECTREPLY(long event, int error) {
  return static_cast<long>((event & 0xFFFF) | ((static_cast<long>(error) & 0xFFFF) << 16));
}
constexpr long WSAMAKEASYNCREPLY(int buflen, int error) {
  return static_cast<long>((buflen & 0xFFFF) | ((static_cast<long>(error) & 0xFFFF) << 16));
}
constexpr int WSAGETSELECTEVENT(long lParam) { return static_cast<int>(lParam & 0xFFFF); }
constexpr int WSAGETSELECTERROR(long lParam) { return static_cast<int>((lParam >> 16) & 0xFFFF); }
constexpr int WSAGETASYNCBUFLEN(long lParam) { return static_cast<int>(lParam & 0xFFFF); }
constexpr int WSAGETASYNCERROR(long lParam) { return static_cast<int>((lParam >> 16) & 0xFFFF); }

// The buffer size the original recommends for the asynchronous lookups.
constexpr int MAXGETHOSTSTRUCT = 1024;

// Error numbers.
constexpr int WSAEINTR = 10004;
constexpr int WSAEBADF = 10009;
constexpr int WSAEACCES = 10013;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEMFILE = 10024;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEINPROGRESS = 10036;
constexpr int WSAEALREADY = 10037;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEDESTADDRREQ = 10039;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAEPROTOTYPE = 10041;
constexpr int WSAENOPROTOOPT = 10042;
constexpr int WSAEPROTONOSUPPORT = 10043;
constexpr int WSAESOCKTNOSUPPORT = 10044;
constexpr int WSAEOPNOTSUPP = 10045;
constexpr int WSAEPFNOSUPPORT = 10046;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETDOWN = 10050;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAENETRESET = 10052;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAEISCONN = 10056;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAESHUTDOWN = 10058;
constexpr int WSAETOOMANYREFS = 10059;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAELOOP = 10062;
constexpr int WSAENAMETOOLONG = 10063;
constexpr int WSAEHOSTDOWN = 10064;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSAENOTEMPTY = 10066;
constexpr int WSAEPROCLIM = 10067;
constexpr int WSAEUSERS = 10068;
constexpr int WSAEDQUOT = 10069;
constexpr int WSAESTALE = 10070;
constexpr int WSAEREMOTE = 10071;
constexpr int WSASYSNOTREADY = 10091;
constexpr int WSAVERNOTSUPPORTED = 10092;
constexpr int WSANOTINITIALISED = 10093;
constexpr int WSAHOST_NOT_FOUND = 11001;
constexpr int WSATRY_AGAIN = 11002;
constexpr int WSANO_RECOVERY = 11003;
constexpr int WSANO_DATA = 11004;

// The error number for an errno value of a socket call.
int WsaErrorFromErrno(int err);
// The error number for a getaddrinfo/getnameinfo result.
int WsaErrorFromGai(int gaiError);
// The text of an error number: "Connection refused" for 10061, "No Error"
// for 0, "Not a WinSock error" for numbers the interface does not have.
std::string WinsockErrorText(int error);

struct WSADATA {
  std::uint16_t wVersion = 0;
  std::uint16_t wHighVersion = 0;
  std::string szDescription;
  std::string szSystemStatus;
  std::uint16_t iMaxSockets = 0;
};

namespace winsock {

// Start-up and clean-up are counted; nothing needs starting here. A version
// below 1.1 gives WSAVERNOTSUPPORTED.
int WSAStartup(std::uint16_t versionRequested, WSADATA* data);
int WSACleanup();
int WSAGetLastError();
void WSASetLastError(int error);

SOCKET socket(int af, int type, int protocol);
int bind(SOCKET s, const sockaddr* addr, int addrlen);
int listen(SOCKET s, int backlog);
SOCKET accept(SOCKET s, sockaddr* addr, int* addrlen);
// On an asynchronous socket a connect that is under way answers
// WSAEWOULDBLOCK and its end comes as FD_CONNECT.
int connect(SOCKET s, const sockaddr* addr, int addrlen);
int send(SOCKET s, const char* buf, int len, int flags);
int recv(SOCKET s, char* buf, int len, int flags);
int sendto(SOCKET s, const char* buf, int len, int flags, const sockaddr* to, int tolen);
int recvfrom(SOCKET s, char* buf, int len, int flags, sockaddr* from, int* fromlen);
int closesocket(SOCKET s);
int shutdown(SOCKET s, int how);
int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen);
int getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen);
int getsockname(SOCKET s, sockaddr* name, int* namelen);
int getpeername(SOCKET s, sockaddr* name, int* namelen);
// FIONREAD: the bytes waiting; FIONBIO: non-blocking on (non-zero) or off
// (refused with WSAEINVAL while the socket is selected).
int ioctlsocket(SOCKET s, unsigned long cmd, std::uint32_t* argp);

// Dotted address text (also the short forms "a.b.c" and "a.b") to an
// address in network order; INADDR_NONE when it is none.
std::uint32_t inet_addr(const char* cp);
// "a.b.c.d" of an address in network order (per-thread storage).
char* inet_ntoa(in_addr in);

// Blocking look-ups. Errors: WSAHOST_NOT_FOUND, WSATRY_AGAIN, WSANO_RECOVERY,
// WSANO_DATA; null is returned then.
hostent* gethostbyname(const char* name);
hostent* gethostbyaddr(const char* addr, int len, int type);
// WSAEFAULT when the name with its terminating zero does not fit.
int gethostname(char* name, int namelen);
// Service and protocol entries from the system's lists, with the common
// ones ("smtp", "ftp", "http", "pop3"; "tcp", "udp") known even without
// them. Ports are in network order, as usual.
servent* getservbyname(const char* name, const char* proto);
protoent* getprotobyname(const char* name);

// Asks for network events of the socket to be posted to `wnd` as `msg`
// (events 0: no more messages). Makes the socket non-blocking. Needs a
// message loop on the calling thread (WSANOTINITIALISED without one).
int WSAAsyncSelect(SOCKET s, std::uintptr_t wnd, unsigned msg, long events);
// Starts a lookup whose reply (a hostent filled into `buf`) is posted to
// `wnd` as `msg` with wParam = the returned handle and lParam =
// WSAMAKEASYNCREPLY(bytes needed, error); WSAENOBUFS when `buf` is too
// small. `buf` holds the hostent at its start, so it must be aligned for
// pointers (WSAEFAULT otherwise, at once). Returns 0 (and sets the error) when it cannot start.
HANDLE_ASYNC WSAAsyncGetHostByName(std::uintptr_t wnd, unsigned msg, const char* name, char* buf,
                                   int buflen);
HANDLE_ASYNC WSAAsyncGetHostByAddr(std::uintptr_t wnd, unsigned msg, const char* addr, int len,
                                   int type, char* buf, int buflen);
// Cancels a lookup whose reply has not been posted; WSAEINVAL otherwise.
int WSACancelAsyncRequest(HANDLE_ASYNC handle);

}  // namespace winsock
