/*
 * Carries Winsock-style calls over to the system's socket functions. A wrapper fixes up lengths,
 * forwards the call and, on failure, stores a translated WSA number in a per-thread variable that
 * WSAGetLastError reads. The lookups answer with pointers into per-thread storage, so a later
 * lookup on the same thread can overwrite an earlier answer. The startup count is kept for
 * WSACleanup alone; the other calls here do not consult it.
 */
#include "platform/net/winsock.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

#include "platform/net/host_entry.h"
#include "platform/rtl/text.h"

namespace {

thread_local int t_wsaError = 0;
std::atomic<int> g_startups{0};

// Returns SOCKET_ERROR so that int wrappers can fail in one statement; the lookups ignore that
// value and return null.
int Fail(int error) {
  t_wsaError = error;
  return SOCKET_ERROR;
}

// Call it straight after the failed system call, before anything else can change errno.
int FailErrno() { return Fail(WsaErrorFromErrno(errno)); }

// Without the clamp, a length of -1 would turn into 4294967295 in the unsigned type.
socklen_t Len(int len) { return static_cast<socklen_t>(len < 0 ? 0 : len); }

}  // namespace

int WsaErrorFromErrno(int err) {
  switch (err) {
    case 0:
      return 0;
    case EINTR:
      return WSAEINTR;
    // A bad descriptor and a descriptor that is no socket give the same code, as socket handles
    // are plain descriptors here.
    case EBADF:
    case ENOTSOCK:
      return WSAENOTSOCK;
    case EACCES:
    case EPERM:
      return WSAEACCES;
    case EFAULT:
      return WSAEFAULT;
    case EINVAL:
      return WSAEINVAL;
    case EMFILE:
    case ENFILE:
      return WSAEMFILE;
    // A non-blocking connect under way counts as "would block", which is what Winsock callers test
    // for, not WSAEINPROGRESS.
    case EAGAIN:
    case EINPROGRESS:
      return WSAEWOULDBLOCK;
    case EALREADY:
      return WSAEALREADY;
    case EDESTADDRREQ:
      return WSAEDESTADDRREQ;
    case EMSGSIZE:
      return WSAEMSGSIZE;
    case EPROTOTYPE:
      return WSAEPROTOTYPE;
    case ENOPROTOOPT:
      return WSAENOPROTOOPT;
    case EPROTONOSUPPORT:
      return WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT:
      return WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP:
      return WSAEOPNOTSUPP;
    case EPFNOSUPPORT:
      return WSAEPFNOSUPPORT;
    case EAFNOSUPPORT:
      return WSAEAFNOSUPPORT;
    case EADDRINUSE:
      return WSAEADDRINUSE;
    case EADDRNOTAVAIL:
      return WSAEADDRNOTAVAIL;
    case ENETDOWN:
      return WSAENETDOWN;
    case ENETUNREACH:
      return WSAENETUNREACH;
    case ENETRESET:
      return WSAENETRESET;
    case ECONNABORTED:
      return WSAECONNABORTED;
    case ECONNRESET:
    // Sending on a broken stream gives EPIPE, which has no Winsock number of its own and is
    // reported as a reset.
    case EPIPE:
      return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM:
      return WSAENOBUFS;
    case EISCONN:
      return WSAEISCONN;
    case ENOTCONN:
      return WSAENOTCONN;
    case ESHUTDOWN:
      return WSAESHUTDOWN;
    case ETOOMANYREFS:
      return WSAETOOMANYREFS;
    case ETIMEDOUT:
      return WSAETIMEDOUT;
    case ECONNREFUSED:
      return WSAECONNREFUSED;
    case ELOOP:
      return WSAELOOP;
    case ENAMETOOLONG:
      return WSAENAMETOOLONG;
    case EHOSTDOWN:
      return WSAEHOSTDOWN;
    case EHOSTUNREACH:
      return WSAEHOSTUNREACH;
    case ENOTEMPTY:
      return WSAENOTEMPTY;
    case EUSERS:
      return WSAEUSERS;
    case EDQUOT:
      return WSAEDQUOT;
    case ESTALE:
      return WSAESTALE;
    case EREMOTE:
      return WSAEREMOTE;
    default:
      // An errno without a mapping still becomes a nonzero code, so a failure cannot read as
      // success.
      return WSAEINVAL;
  }
}

// Translates the results of getaddrinfo and getnameinfo, which have their own number range apart
// from errno.
int WsaErrorFromGai(int gaiError) {
  switch (gaiError) {
    case 0:
      return 0;
    case EAI_NONAME:
#ifdef EAI_NODATA
    case EAI_NODATA:
#endif
      return WSAHOST_NOT_FOUND;
    case EAI_AGAIN:
      return WSATRY_AGAIN;
    case EAI_ADDRFAMILY:
      return WSANO_DATA;
    case EAI_MEMORY:
      return WSAENOBUFS;
    case EAI_SYSTEM:
      // Here the real cause is in errno, so no other call may come between the failed lookup and
      // this function.
      return WsaErrorFromErrno(errno);
    default:
      return WSANO_RECOVERY;
  }
}

std::string WinsockErrorText(int error) {
  // Built once, on the first call. It also lists codes that the two translators above do not
  // produce, such as WSAEBADF.
  static const std::map<int, const char*> texts = {
      {0, "No Error"},
      {WSAEINTR, "Interrupted system call"},
      {WSAEBADF, "Bad file number"},
      {WSAEACCES, "Permission denied"},
      {WSAEFAULT, "Bad address"},
      {WSAEINVAL, "Invalid argument"},
      {WSAEMFILE, "Too many open files"},
      {WSAEWOULDBLOCK, "Operation would block"},
      {WSAEINPROGRESS, "Operation now in progress"},
      {WSAEALREADY, "Operation already in progress"},
      {WSAENOTSOCK, "Socket operation on non-socket"},
      {WSAEDESTADDRREQ, "Destination address required"},
      {WSAEMSGSIZE, "Message too long"},
      {WSAEPROTOTYPE, "Protocol wrong type for socket"},
      {WSAENOPROTOOPT, "Protocol not available"},
      {WSAEPROTONOSUPPORT, "Protocol not supported"},
      {WSAESOCKTNOSUPPORT, "Socket type not supported"},
      {WSAEOPNOTSUPP, "Operation not supported on socket"},
      {WSAEPFNOSUPPORT, "Protocol family not supported"},
      {WSAEAFNOSUPPORT, "Address family not supported by protocol family"},
      {WSAEADDRINUSE, "Address already in use"},
      {WSAEADDRNOTAVAIL, "Address not available"},
      {WSAENETDOWN, "Network is down"},
      {WSAENETUNREACH, "Network is unreachable"},
      {WSAENETRESET, "Network dropped connection on reset"},
      {WSAECONNABORTED, "Connection aborted"},
      {WSAECONNRESET, "Connection reset by peer"},
      {WSAENOBUFS, "No buffer space available"},
      {WSAEISCONN, "Socket is already connected"},
      {WSAENOTCONN, "Socket is not connected"},
      {WSAESHUTDOWN, "Can't send after socket shutdown"},
      {WSAETOOMANYREFS, "Too many references: can't splice"},
      {WSAETIMEDOUT, "Connection timed out"},
      {WSAECONNREFUSED, "Connection refused"},
      {WSAELOOP, "Too many levels of symbolic links"},
      {WSAENAMETOOLONG, "File name too long"},
      {WSAEHOSTDOWN, "Host is down"},
      {WSAEHOSTUNREACH, "No route to host"},
      {WSAENOTEMPTY, "Directory not empty"},
      {WSAEPROCLIM, "Too many processes"},
      {WSAEUSERS, "Too many users"},
      {WSAEDQUOT, "Disc quota exceeded"},
      {WSAESTALE, "Stale NFS file handle"},
      {WSAEREMOTE, "Too many levels of remote in path"},
      {WSASYSNOTREADY, "Network sub-system is unusable"},
      {WSAVERNOTSUPPORTED, "WinSock DLL cannot support this application"},
      {WSANOTINITIALISED, "WinSock not initialized"},
      {WSAHOST_NOT_FOUND, "Host not found"},
      {WSATRY_AGAIN, "Non-authoritative host not found"},
      {WSANO_RECOVERY, "Non-recoverable error"},
      {WSANO_DATA, "No Data"},
  };
  auto it = texts.find(error);
  return it == texts.end() ? "Not a WinSock error" : it->second;
}

namespace winsock {

// The major version is in the low byte and the minor in the high one: 0x0101 asks for 1.1. A
// request for 0x0202 is accepted but answered with 1.1, while 0x0001 (1.0) is refused. The refusal
// is the return value itself and does not set the thread's last error.
int WSAStartup(std::uint16_t versionRequested, WSADATA* data) {
  int major = versionRequested & 0xFF, minor = versionRequested >> 8;
  if (major < 1 || (major == 1 && minor < 1)) return WSAVERNOTSUPPORTED;
  if (data) {
    data->wVersion = 0x0101;
    data->wHighVersion = 0x0101;
    data->szDescription = "BSD sockets";
    data->szSystemStatus = "Running";
    data->iMaxSockets = 0xFFFF;
  }
  ++g_startups;
  return 0;
}

// Pairs with a successful WSAStartup; a call beyond that count fails. It lowers the count and
// closes no sockets.
int WSACleanup() {
  if (g_startups.load() <= 0) return Fail(WSANOTINITIALISED);
  --g_startups;
  return 0;
}

int WSAGetLastError() { return t_wsaError; }
void WSASetLastError(int error) { t_wsaError = error; }

int bind(SOCKET s, const sockaddr* addr, int addrlen) {
  // The leading :: matters in these wrappers: without it the name would find the wrapper itself
  // instead of the system call.
  return ::bind(s, addr, Len(addrlen)) == 0 ? 0 : FailErrno();
}

int sendto(SOCKET s, const char* buf, int len, int flags, const sockaddr* to, int tolen) {
  // MSG_NOSIGNAL turns a write to a broken stream into an EPIPE error; without it SIGPIPE would by
  // default end the process.
  ssize_t n = ::sendto(s, buf, static_cast<std::size_t>(len < 0 ? 0 : len), flags | MSG_NOSIGNAL,
                       to, Len(tolen));
  return n < 0 ? FailErrno() : static_cast<int>(n);
}

int recvfrom(SOCKET s, char* buf, int len, int flags, sockaddr* from, int* fromlen) {
  // The system wants a socklen_t where Winsock callers pass an int, so the length goes through a
  // local copy and is written back only on success.
  socklen_t l = fromlen ? Len(*fromlen) : 0;
  ssize_t n = ::recvfrom(s, buf, static_cast<std::size_t>(len < 0 ? 0 : len), flags, from,
                         fromlen ? &l : nullptr);
  if (n < 0) return FailErrno();
  if (fromlen) *fromlen = static_cast<int>(l);
  return static_cast<int>(n);
}

int shutdown(SOCKET s, int how) { return ::shutdown(s, how) == 0 ? 0 : FailErrno(); }

int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen) {
  return ::setsockopt(s, level, optname, optval, Len(optlen)) == 0 ? 0 : FailErrno();
}

int getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen) {
  socklen_t l = optlen ? Len(*optlen) : 0;
  if (::getsockopt(s, level, optname, optval, &l) != 0) return FailErrno();
  if (optlen) *optlen = static_cast<int>(l);
  return 0;
}

int getsockname(SOCKET s, sockaddr* name, int* namelen) {
  socklen_t l = namelen ? Len(*namelen) : 0;
  if (::getsockname(s, name, &l) != 0) return FailErrno();
  if (namelen) *namelen = static_cast<int>(l);
  return 0;
}

int getpeername(SOCKET s, sockaddr* name, int* namelen) {
  socklen_t l = namelen ? Len(*namelen) : 0;
  if (::getpeername(s, name, &l) != 0) return FailErrno();
  if (namelen) *namelen = static_cast<int>(l);
  return 0;
}

std::uint32_t inet_addr(const char* cp) { return cp ? ::inet_addr(cp) : INADDR_NONE; }

char* inet_ntoa(in_addr in) {
  thread_local char text[INET_ADDRSTRLEN];
  ::inet_ntop(AF_INET, &in, text, sizeof text);
  return text;
}

namespace {

// Per-thread storage of the blocking look-ups.
struct LookupStore {
  // Keep this member first: WriteHostEntry needs a pointer-aligned buffer, and at offset 0 the
  // array shares the alignment that the pointer members give the struct.
  char host[2048];
  servent serv;
  protoent proto;
  char servBuf[1024];
  char protoBuf[1024];
  // Own the texts that the built-in service and protocol answers point to, so these outlive the
  // call.
  std::string name, protoName;
  char* noAliases[1] = {nullptr};
};
thread_local LookupStore t_store;

// Shared end of both host lookups: a failed result becomes the last error and null. With 8-byte
// pointers an address costs 12 bytes, so the 2048-byte buffer takes 164 addresses beside the name
// "localhost"; more give WSAENOBUFS rather than a shortened list.
hostent* Answer(const THostResult& r) {
  if (r.Error) {
    Fail(r.Error);
    return nullptr;
  }
  if (!WriteHostEntry(r, t_store.host, sizeof t_store.host)) {
    Fail(WSAENOBUFS);
    return nullptr;
  }
  return reinterpret_cast<hostent*>(t_store.host);
}

}  // namespace

hostent* gethostbyname(const char* name) {
  if (!name || !*name) {
    Fail(WSAHOST_NOT_FOUND);
    return nullptr;
  }
  return Answer(ResolveHostName(name));
}

hostent* gethostbyaddr(const char* addr, int len, int type) {
  if (!addr || len != 4 || type != AF_INET) {
    Fail(WSAEFAULT);
    return nullptr;
  }
  std::uint32_t a;
  // Copied because a char pointer need not be aligned for a 32-bit read. The bytes stay in network
  // order.
  std::memcpy(&a, addr, 4);
  return Answer(ResolveHostAddress(a));
}

int gethostname(char* name, int namelen) {
  char buf[256] = {};
  if (::gethostname(buf, sizeof buf - 1) != 0) return FailErrno();
  std::size_t n = std::strlen(buf);
  // A name that does not fit is refused, not cut: "box" needs a namelen of at least 4, and with 3
  // nothing is written.
  if (!name || namelen < 0 || n + 1 > static_cast<std::size_t>(namelen)) return Fail(WSAEFAULT);
  std::memcpy(name, buf, n + 1);
  return 0;
}

servent* getservbyname(const char* name, const char* proto) {
  if (!name) {
    Fail(WSANO_DATA);
    return nullptr;
  }
  servent* found = nullptr;
  // The call can return 0 with found still null when there is no such service, hence both tests.
  // Either way of missing falls through to the built-in table.
  if (getservbyname_r(name, proto, &t_store.serv, t_store.servBuf, sizeof t_store.servBuf,
                      &found) == 0 &&
      found)
    return found;
  static const std::map<std::string, int> common = {{"FTP-DATA", 20}, {"FTP", 21}, {"SMTP", 25},
                                                    {"HTTP", 80},     {"WWW", 80}, {"POP3", 110}};
  auto it = common.find(UpperCase(name));
  // A null proto counts as tcp, the one protocol the table serves; "HTTP" with "udp" fails unless
  // the system knows it.
  std::string p = proto ? LowerCase(proto) : std::string("tcp");
  if (it == common.end() || p != "tcp") {
    Fail(WSANO_DATA);
    return nullptr;
  }
  t_store.name = LowerCase(name);
  t_store.protoName = p;
  t_store.serv.s_name = t_store.name.data();
  t_store.serv.s_aliases = t_store.noAliases;
  // s_port is in network order, as in the system's own answer: port 80 reads as 20480 on a
  // little-endian machine.
  t_store.serv.s_port = static_cast<int>(htons(static_cast<std::uint16_t>(it->second)));
  t_store.serv.s_proto = t_store.protoName.data();
  return &t_store.serv;
}

// Asks the system first and then a small table, ignoring case in the latter. "IP" has number 0, so
// failure shows as a null pointer and not as a zero number.
protoent* getprotobyname(const char* name) {
  if (!name) {
    Fail(WSANO_DATA);
    return nullptr;
  }
  protoent* found = nullptr;
  if (getprotobyname_r(name, &t_store.proto, t_store.protoBuf, sizeof t_store.protoBuf, &found) ==
          0 &&
      found)
    return found;
  static const std::map<std::string, int> common = {
      {"IP", 0}, {"ICMP", 1}, {"TCP", 6}, {"UDP", 17}};
  auto it = common.find(UpperCase(name));
  if (it == common.end()) {
    Fail(WSANO_DATA);
    return nullptr;
  }
  // This string also backs s_proto of a built-in service answer, so such an answer should be used
  // before the next lookup.
  t_store.protoName = LowerCase(name);
  t_store.proto.p_name = t_store.protoName.data();
  t_store.proto.p_aliases = t_store.noAliases;
  t_store.proto.p_proto = it->second;
  return &t_store.proto;
}

}  // namespace winsock
