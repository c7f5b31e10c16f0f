// Loopback transfer through the socket layer's loop events (WSAAsyncSelect,
// one window message per event, the socket layer's 1460-byte send blocks)
// against the same transfer with raw non-blocking sockets and poll.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <string>

#include "platform/gui/loop_host.h"
#include "platform/gui/window_system.h"
#include "platform/net/winsock.h"

namespace {

// Moves 4 MiB per iteration from one end of a fresh loopback pair to the other, with one thread
// serving both ends. Neither end may therefore block: sending stops when the socket refuses more,
// and reading makes room for the rest. A pass ends on the received count, and both benchmarks time
// the making and closing of the pair too.
constexpr std::size_t kBytes = 4 << 20;
constexpr UINT WM_SOCKET_EVENT = WM_USER + 1;

// A connected loopback pair of stream sockets (blocking).
std::pair<int, int> ConnectedPair() {
  int l = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port; getsockname then reads it back for connect.
  bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(l, reinterpret_cast<sockaddr*>(&a), &len);
  listen(l, 1);
  int c = socket(AF_INET, SOCK_STREAM, 0);
  // The listen backlog completes the handshake before accept runs, so one thread can make both
  // ends.
  connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
  int s = accept(l, nullptr, nullptr);
  close(l);
  return {c, s};
}

void BM_LoopEvents(benchmark::State& state) {
  InstallLoopHost();
  std::string block(1460, 'x');
  char buf[8192];
  for (auto _ : state) {
    auto [c, s] = ConnectedPair();
    std::size_t sent = 0, received = 0;
    HWND wnd = AllocateHWnd([&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      if (m != WM_SOCKET_EVENT) return DefWindowProc(h, m, w, l);
      int event = WSAGETSELECTEVENT(l);
      if (static_cast<int>(w) == c && event == FD_WRITE) {
        // FD_WRITE comes again only after a send has failed for want of room, so the loop runs
        // until a failure or the full count. With full blocks, 2,873 sends make 4,194,580 bytes,
        // 276 over the target.
        while (sent < kBytes) {
          int n = winsock::send(c, block.data(), static_cast<int>(block.size()), 0);
          if (n <= 0) break;
          sent += static_cast<std::size_t>(n);
        }
      } else if (static_cast<int>(w) == s && event == FD_READ) {
        int n = winsock::recv(s, buf, sizeof buf, 0);
        if (n > 0) received += static_cast<std::size_t>(n);
      }
      return 0;
    });
    // WSAAsyncSelect also makes the socket non-blocking, which the handler's send loop relies on.
    winsock::WSAAsyncSelect(s, wnd, WM_SOCKET_EVENT, FD_READ | FD_CLOSE);
    winsock::WSAAsyncSelect(c, wnd, WM_SOCKET_EVENT, FD_WRITE | FD_CLOSE);
    while (received < kBytes) {
      MSG msg;
      if (PeekMessage(msg, PM_REMOVE))
        DispatchMessage(msg);
      else
        WaitMessage(1000);
    }
    winsock::closesocket(c);
    winsock::closesocket(s);
    // The handler refers to this iteration's locals, so the window must go before they do.
    DeallocateHWnd(wnd);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_LoopEvents)->Unit(benchmark::kMillisecond);

void BM_RawPoll(benchmark::State& state) {
  std::string block(1460, 'x');
  char buf[8192];
  for (auto _ : state) {
    auto [c, s] = ConnectedPair();
    fcntl(c, F_SETFL, O_NONBLOCK);
    fcntl(s, F_SETFL, O_NONBLOCK);
    std::size_t sent = 0, received = 0;
    while (received < kBytes) {
      // POLLOUT is dropped once all is sent; a writable socket would otherwise make poll return at
      // once and spin.
      pollfd p[2] = {{c, static_cast<short>(sent < kBytes ? POLLOUT : 0), 0}, {s, POLLIN, 0}};
      poll(p, 2, 1000);
      if (p[0].revents & POLLOUT)
        while (sent < kBytes) {
          ssize_t n = send(c, block.data(), block.size(), MSG_NOSIGNAL);
          if (n <= 0) break;
          sent += static_cast<std::size_t>(n);
        }
      if (p[1].revents & POLLIN) {
        ssize_t n = recv(s, buf, sizeof buf, 0);
        if (n > 0) received += static_cast<std::size_t>(n);
      }
    }
    close(c);
    close(s);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_RawPoll)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
