// Asynchronous name lookups: a worker thread resolves, the reply is written
// and posted on the thread that asked.

#include <arpa/inet.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/net/host_entry.h"
#include "platform/net/winsock.h"
#include "platform/rtl/loop_host.h"

namespace {

struct Lookup {
  HANDLE_ASYNC id = 0;
  std::uintptr_t wnd = 0;
  unsigned msg = 0;
  char* buf = nullptr;
  int buflen = 0;
  std::uint64_t thread = 0;
};

std::mutex g_lock;
std::map<HANDLE_ASYNC, std::shared_ptr<Lookup>> g_pending;
HANDLE_ASYNC g_next = 1;

// Set while the process is running its exit code: a worker that finishes
// then posts nothing, because the loop it would post to is going away.
struct Lifetime {
  std::mutex lock;
  bool alive = true;
  ~Lifetime() {
    std::lock_guard<std::mutex> guard(lock);
    alive = false;
  }
};
Lifetime& Life() {
  static Lifetime life;
  return life;
}

// Runs on the asking thread: fills the buffer and posts the reply, unless the
// lookup was cancelled meanwhile.
void Complete(const std::shared_ptr<Lookup>& l, const THostResult& result) {
  {
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = g_pending.find(l->id);
    if (it == g_pending.end() || it->second != l) return;  // cancelled
    g_pending.erase(it);
  }
  int error = result.Error;
  int needed = HostEntrySize(result);
  if (!error && !WriteHostEntry(result, l->buf, l->buflen)) error = WSAENOBUFS;
  if (TLoopHost* host = GetLoopHost())
    host->PostMessage(l->wnd, l->msg, l->id,
                      WSAMAKEASYNCREPLY(!error || error == WSAENOBUFS ? needed : 0, error));
}

template <class Resolve>
HANDLE_ASYNC Start(std::uintptr_t wnd, unsigned msg, char* buf, int buflen, bool atOnce,
                   Resolve resolve) {
  TLoopHost* host = GetLoopHost();
  if (!host) {
    winsock::WSASetLastError(WSANOTINITIALISED);
    return 0;
  }
  if (!buf || buflen <= 0 || reinterpret_cast<std::uintptr_t>(buf) % alignof(hostent) != 0) {
    winsock::WSASetLastError(WSAEFAULT);
    return 0;
  }
  auto l = std::make_shared<Lookup>();
  l->wnd = wnd;
  l->msg = msg;
  l->buf = buf;
  l->buflen = buflen;
  l->thread = host->CurrentThreadId();
  {
    std::lock_guard<std::mutex> guard(g_lock);
    l->id = g_next++;
    g_pending[l->id] = l;
  }
  Life();
  if (atOnce) {
    // Nothing to wait for: the reply still comes through the loop, after
    // the handle was returned.
    THostResult result = resolve();
    host->PostThreadCall(l->thread, [l, result] { Complete(l, result); });
    return l->id;
  }
  try {
    std::thread([l, resolve] {
      THostResult result = resolve();
      Lifetime& life = Life();
      std::lock_guard<std::mutex> guard(life.lock);
      if (!life.alive) return;
      if (TLoopHost* h = GetLoopHost())
        h->PostThreadCall(l->thread, [l, result] { Complete(l, result); });
    }).detach();
  } catch (const std::system_error&) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_pending.erase(l->id);
    winsock::WSASetLastError(WSAENOBUFS);
    return 0;
  }
  return l->id;
}

}  // namespace

namespace winsock {

HANDLE_ASYNC WSAAsyncGetHostByName(std::uintptr_t wnd, unsigned msg, const char* name, char* buf,
                                   int buflen) {
  std::string host = name ? name : "";
  in_addr dotted{};
  bool atOnce = inet_pton(AF_INET, host.c_str(), &dotted) == 1;
  return Start(wnd, msg, buf, buflen, atOnce, [host] {
    if (host.empty()) {
      THostResult r;
      r.Error = WSAHOST_NOT_FOUND;
      return r;
    }
    return ResolveHostName(host);
  });
}

HANDLE_ASYNC WSAAsyncGetHostByAddr(std::uintptr_t wnd, unsigned msg, const char* addr, int len,
                                   int type, char* buf, int buflen) {
  if (!addr || len != 4 || type != AF_INET) {
    WSASetLastError(WSAEFAULT);
    return 0;
  }
  std::uint32_t a;
  std::memcpy(&a, addr, 4);
  return Start(wnd, msg, buf, buflen, false, [a] { return ResolveHostAddress(a); });
}

int WSACancelAsyncRequest(HANDLE_ASYNC handle) {
  std::lock_guard<std::mutex> guard(g_lock);
  if (g_pending.erase(handle) == 0) {
    WSASetLastError(WSAEINVAL);
    return SOCKET_ERROR;
  }
  return 0;
}

}  // namespace winsock
