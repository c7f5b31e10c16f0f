// The socket calls that take part in asynchronous notification
// (WSAAsyncSelect): the table of selected sockets, the per-thread poller the
// message loop watches, and the wrappers that re-enable events.
//
// Each thread that selects sockets has one epoll set, watched by its message
// loop through the loop host. A socket is in the set only with the readiness
// it still owes an event for, so a level-triggered condition that was
// already reported (data waiting after FD_READ, say) never wakes the loop
// again until the call that re-enables it.

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/net/winsock.h"
#include "platform/rtl/loop_host.h"

namespace {

struct Poller {
  int epfd = -1;
  int loopId = 0;  // the registration with the owning thread's loop
  TLoopHost* host = nullptr;

  ~Poller() {
    if (epfd >= 0) close(epfd);
  }
};

// The thread's poller. Made after the thread's message queue, it goes
// before it when the thread ends, and takes its registration off the loop
// then; sockets still selected keep the set itself alive.
struct PollerHolder {
  std::shared_ptr<Poller> poller;
  ~PollerHolder() {
    if (poller && poller->loopId) poller->host->RemoveFd(poller->loopId);
    if (poller) poller->loopId = 0;
  }
};

struct Sock {
  int fd = -1;
  int type = SOCK_STREAM;
  std::uintptr_t wnd = 0;
  unsigned msg = 0;
  long mask = 0;
  bool listening = false;
  bool connected = false;
  bool connectPending = false;
  bool readArmed = true;
  bool writeArmed = false;
  bool acceptArmed = true;
  bool closePosted = false;  // no further events: closed by the peer or failed
  std::shared_ptr<Poller> poller;
  bool inSet = false;
  std::uint32_t watched = 0;
};

struct Post {
  std::uintptr_t wnd;
  unsigned msg;
  int fd;
  long lParam;
};

std::mutex g_lock;
std::unordered_map<int, Sock> g_socks;
thread_local PollerHolder t_poller;

int Fail(int error) {
  winsock::WSASetLastError(error);
  return SOCKET_ERROR;
}

void Queue(const Sock& s, long event, int error, std::vector<Post>& posts) {
  if (s.mask & event) posts.push_back({s.wnd, s.msg, s.fd, WSAMAKESELECTREPLY(event, error)});
}

void Send(const std::vector<Post>& posts) {
  TLoopHost* host = GetLoopHost();
  if (!host) return;
  for (const Post& p : posts)
    host->PostMessage(p.wnd, p.msg, static_cast<std::uintptr_t>(p.fd), p.lParam);
}

std::uint32_t Wanted(const Sock& s) {
  if (s.mask == 0 || s.closePosted) return 0;
  if (s.connectPending) return EPOLLOUT;
  if (s.listening) return s.acceptArmed ? std::uint32_t{EPOLLIN} : 0;
  std::uint32_t want = 0;
  if (s.connected && s.readArmed) want |= EPOLLIN | EPOLLRDHUP;
  if (s.writeArmed) want |= EPOLLOUT;
  return want;
}

// Brings the socket's entry in its poller's set in line with what it owes.
void Rewatch(Sock& s) {
  if (!s.poller) return;
  std::uint32_t want = Wanted(s);
  if (want == 0) {
    // Out of the set altogether: a hang-up or error is reported by epoll
    // whatever events are asked for, and would wake the loop for ever.
    if (s.inSet) epoll_ctl(s.poller->epfd, EPOLL_CTL_DEL, s.fd, nullptr);
    s.inSet = false;
    s.watched = 0;
    return;
  }
  if (s.inSet && want == s.watched) return;
  epoll_event ev{};
  ev.events = want;
  ev.data.fd = s.fd;
  if (s.inSet && epoll_ctl(s.poller->epfd, EPOLL_CTL_MOD, s.fd, &ev) == 0) {
    s.watched = want;
    return;
  }
  // Not in the set (or dropped by the kernel when an old descriptor of the
  // same number was closed).
  if (epoll_ctl(s.poller->epfd, EPOLL_CTL_ADD, s.fd, &ev) == 0) {
    s.inSet = true;
    s.watched = want;
  }
}

void Unwatch(Sock& s) {
  if (s.poller && s.inSet) epoll_ctl(s.poller->epfd, EPOLL_CTL_DEL, s.fd, nullptr);
  s.inSet = false;
  s.poller.reset();
}

// What the loop found ready for one socket: the events it owes, posted.
void Dispatch(Sock& s, std::uint32_t ev, std::vector<Post>& posts) {
  if (s.connectPending && (ev & (EPOLLOUT | EPOLLERR | EPOLLHUP))) {
    int err = 0;
    socklen_t len = sizeof err;
    getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &err, &len);
    s.connectPending = false;
    if (err != 0) {
      Queue(s, FD_CONNECT, WsaErrorFromErrno(err), posts);
      s.closePosted = true;
      Rewatch(s);
      return;
    }
    s.connected = true;
    s.readArmed = true;
    s.writeArmed = true;
    Queue(s, FD_CONNECT, 0, posts);
  }
  if (s.listening) {
    if ((ev & EPOLLIN) && s.acceptArmed) {
      Queue(s, FD_ACCEPT, 0, posts);
      s.acceptArmed = false;
    }
    Rewatch(s);
    return;
  }
  if (s.connected && !s.closePosted && s.readArmed &&
      (ev & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR))) {
    // Readable without a hang-up means data; otherwise a peek tells data
    // (still to be read before the close is reported) from the end.
    char c;
    ssize_t n = (ev & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)) == 0
                    ? 1
                    : ::recv(s.fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0 || (n == 0 && s.type != SOCK_STREAM)) {
      // Data first; a close that came behind it is reported once it is read.
      Queue(s, FD_READ, 0, posts);
      s.readArmed = false;
    } else if (n == 0) {
      Queue(s, FD_CLOSE, 0, posts);
      s.closePosted = true;
    } else if (errno != EAGAIN && errno != EINTR) {
      Queue(s, FD_CLOSE, WsaErrorFromErrno(errno), posts);
      s.closePosted = true;
    }
  }
  // A hang-up or error also ends the wait for room: the send that follows
  // reports it.
  if (!s.closePosted && (ev & (EPOLLOUT | EPOLLHUP | EPOLLERR)) && s.writeArmed) {
    Queue(s, FD_WRITE, 0, posts);
    s.writeArmed = false;
  }
  Rewatch(s);
}

void Drain(int epfd) {
  epoll_event events[64];
  int n = epoll_wait(epfd, events, 64, 0);
  std::vector<Post> posts;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    for (int i = 0; i < n; ++i) {
      auto it = g_socks.find(events[i].data.fd);
      if (it != g_socks.end() && it->second.poller && it->second.poller->epfd == epfd)
        Dispatch(it->second, events[i].events, posts);
    }
  }
  Send(posts);
}

// The calling thread's poller, made and registered with its loop on first
// use; null without a loop host.
std::shared_ptr<Poller> ThreadPoller() {
  TLoopHost* host = GetLoopHost();
  if (!host) return nullptr;
  host->CurrentThreadId();  // the queue first, so that it outlives the poller
  if (t_poller.poller) return t_poller.poller;
  auto p = std::make_shared<Poller>();
  p->epfd = epoll_create1(EPOLL_CLOEXEC);
  if (p->epfd < 0) return nullptr;
  p->host = host;
  int epfd = p->epfd;
  p->loopId = host->AddFd(epfd, POLLIN, [epfd](short) { Drain(epfd); });
  t_poller.poller = p;
  return p;
}

bool SetNonBlocking(int fd, bool on) {
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return false;
  flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  return fcntl(fd, F_SETFL, flags) == 0;
}

// Errors of a connect that the original reports through FD_CONNECT.
bool ReportedByEvent(int err) {
  return err == ECONNREFUSED || err == ENETUNREACH || err == EHOSTUNREACH || err == ETIMEDOUT ||
         err == ECONNRESET;
}

}  // namespace

namespace winsock {

SOCKET socket(int af, int type, int protocol) {
  int fd = ::socket(af, type | SOCK_CLOEXEC, protocol);
  if (fd < 0) return Fail(WsaErrorFromErrno(errno));
  return fd;
}

int WSAAsyncSelect(SOCKET s, std::uintptr_t wnd, unsigned msg, long events) {
  std::shared_ptr<Poller> poller = ThreadPoller();
  if (!poller) return Fail(WSANOTINITIALISED);
  int type = 0;
  socklen_t len = sizeof type;
  if (::getsockopt(s, SOL_SOCKET, SO_TYPE, &type, &len) != 0) return Fail(WSAENOTSOCK);
  if (!SetNonBlocking(s, true)) return Fail(WsaErrorFromErrno(errno));
  int accepting = 0;
  len = sizeof accepting;
  ::getsockopt(s, SOL_SOCKET, SO_ACCEPTCONN, &accepting, &len);
  sockaddr_storage peer{};
  len = sizeof peer;
  bool hasPeer = ::getpeername(s, reinterpret_cast<sockaddr*>(&peer), &len) == 0;

  std::lock_guard<std::mutex> guard(g_lock);
  Sock& k = g_socks[s];
  if (k.poller && k.poller != poller) Unwatch(k);
  k.fd = s;
  k.type = type;
  k.wnd = wnd;
  k.msg = msg;
  k.mask = wnd ? events : 0;
  k.poller = poller;
  k.listening = accepting != 0;
  if (!k.connectPending) k.connected = type != SOCK_STREAM || hasPeer;
  // Selecting again reports afresh what is true now.
  k.readArmed = true;
  k.acceptArmed = true;
  k.writeArmed = k.connected;
  Rewatch(k);
  return 0;
}

int listen(SOCKET s, int backlog) {
  // The old interface allowed at most 5 waiting connections, so callers ask
  // for 5. Here a full queue lets a client believe it is connected while its
  // connection is never accepted, so the queue is never made shorter than
  // the system's usual length.
  if (::listen(s, std::max(backlog, SOMAXCONN)) != 0) return Fail(WsaErrorFromErrno(errno));
  std::lock_guard<std::mutex> guard(g_lock);
  if (auto it = g_socks.find(s); it != g_socks.end()) {
    it->second.listening = true;
    it->second.acceptArmed = true;
    Rewatch(it->second);
  }
  return 0;
}

SOCKET accept(SOCKET s, sockaddr* addr, int* addrlen) {
  socklen_t l = addrlen ? static_cast<socklen_t>(*addrlen) : 0;
  int fd = ::accept4(s, addr, addrlen ? &l : nullptr, SOCK_CLOEXEC);
  int err = errno;
  std::lock_guard<std::mutex> guard(g_lock);
  auto it = g_socks.find(s);
  if (it != g_socks.end()) {
    it->second.acceptArmed = true;
    Rewatch(it->second);
  }
  if (fd < 0) return Fail(WsaErrorFromErrno(err));
  if (addrlen) *addrlen = static_cast<int>(l);
  if (it != g_socks.end() && it->second.mask && it->second.poller) {
    // The new socket takes over the listener's selection.
    const Sock& listener = it->second;
    SetNonBlocking(fd, true);
    Sock k;
    k.fd = fd;
    k.type = SOCK_STREAM;
    k.wnd = listener.wnd;
    k.msg = listener.msg;
    k.mask = listener.mask;
    k.poller = listener.poller;
    k.connected = true;
    k.writeArmed = true;
    g_socks[fd] = std::move(k);
    Rewatch(g_socks[fd]);
  }
  return fd;
}

int connect(SOCKET s, const sockaddr* addr, int addrlen) {
  int r = ::connect(s, addr, static_cast<socklen_t>(addrlen < 0 ? 0 : addrlen));
  int err = r == 0 ? 0 : errno;
  std::vector<Post> posts;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = g_socks.find(s);
    if (it == g_socks.end() || !it->second.mask) return r == 0 ? 0 : Fail(WsaErrorFromErrno(err));
    Sock& k = it->second;
    if (r == 0 || err == EINPROGRESS) {
      // Done at once or under way: the end is reported as FD_CONNECT either
      // way, from the loop.
      k.connectPending = true;
      k.closePosted = false;
      Rewatch(k);
      if (r != 0) return Fail(WSAEWOULDBLOCK);
      return 0;
    }
    if (!ReportedByEvent(err)) return Fail(WsaErrorFromErrno(err));
    Queue(k, FD_CONNECT, WsaErrorFromErrno(err), posts);
    k.closePosted = true;
    Rewatch(k);
  }
  Send(posts);
  return Fail(WSAEWOULDBLOCK);
}

int send(SOCKET s, const char* buf, int len, int flags) {
  ssize_t n = ::send(s, buf, static_cast<std::size_t>(len < 0 ? 0 : len), flags | MSG_NOSIGNAL);
  int err = errno;
  if (n < 0 ? err == EAGAIN : n < len) {
    // No room, or room for part only: FD_WRITE comes when there is room again.
    std::lock_guard<std::mutex> guard(g_lock);
    if (auto it = g_socks.find(s); it != g_socks.end() && it->second.connected) {
      it->second.writeArmed = true;
      Rewatch(it->second);
    }
  }
  if (n < 0) {
    // A stream socket that never connected answers EPIPE here.
    sockaddr_storage peer{};
    socklen_t len = sizeof peer;
    if (err == EPIPE && ::getpeername(s, reinterpret_cast<sockaddr*>(&peer), &len) != 0 &&
        errno == ENOTCONN) {
      std::lock_guard<std::mutex> guard(g_lock);
      auto it = g_socks.find(s);
      if (it == g_socks.end() || (!it->second.connected && !it->second.closePosted))
        return Fail(WSAENOTCONN);
    }
    return Fail(WsaErrorFromErrno(err));
  }
  return static_cast<int>(n);
}

int recv(SOCKET s, char* buf, int len, int flags) {
  ssize_t n = ::recv(s, buf, static_cast<std::size_t>(len < 0 ? 0 : len), flags);
  int err = errno;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    if (auto it = g_socks.find(s); it != g_socks.end() && !(flags & MSG_PEEK)) {
      it->second.readArmed = true;
      Rewatch(it->second);
    }
  }
  if (n < 0) return Fail(WsaErrorFromErrno(err));
  return static_cast<int>(n);
}

int closesocket(SOCKET s) {
  {
    std::lock_guard<std::mutex> guard(g_lock);
    if (auto it = g_socks.find(s); it != g_socks.end()) {
      Unwatch(it->second);
      g_socks.erase(it);
    }
  }
  if (::close(s) != 0) return Fail(errno == EBADF ? WSAENOTSOCK : WsaErrorFromErrno(errno));
  return 0;
}

int ioctlsocket(SOCKET s, unsigned long cmd, std::uint32_t* argp) {
  if (!argp) return Fail(WSAEFAULT);
  if (cmd == FIONREAD || cmd == 0x4004667FUL) {
    int n = 0;
    if (ioctl(s, FIONREAD, &n) != 0) return Fail(WsaErrorFromErrno(errno));
    *argp = static_cast<std::uint32_t>(n);
    return 0;
  }
  if (cmd == FIONBIO || cmd == 0x8004667EUL) {
    if (!*argp) {
      std::lock_guard<std::mutex> guard(g_lock);
      if (auto it = g_socks.find(s); it != g_socks.end() && it->second.mask) return Fail(WSAEINVAL);
    }
    return SetNonBlocking(s, *argp != 0) ? 0 : Fail(WsaErrorFromErrno(errno));
  }
  return Fail(WSAEINVAL);
}

}  // namespace winsock
