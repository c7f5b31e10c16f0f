/*
 * Drives the socket layer's message-based events with real loopback TCP connections and a real
 * window. The fixture's window procedure stores a posted event in events_ and then passes it to
 * onEvent_, so a test can react while events arrive or check their order afterwards. Messages are
 * dispatched only while a loop runs, so whatever a test starts beforehand stays unanswered until
 * RunUntil or RunFor is called. Sockets are selected for events before they connect, so that the
 * outcome comes as a message. Two tests take the loop host away for a while and must put it back
 * for the fixture.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "platform/gui/application.h"
#include "platform/gui/loop_host.h"
#include "platform/gui/window_system.h"
#include "platform/net/winsock.h"
#include "platform/rtl/loop_host.h"

namespace {

// The window procedure tells socket events and lookup replies apart by these numbers alone, so
// they must differ.
constexpr UINT WM_SOCKET_EVENT = WM_USER + 1;
constexpr UINT WM_HOST_DONE = WM_USER + 2;

// One posted socket message unpacked: the socket comes from wParam, the event and its error from
// the two halves of lParam.
struct Event {
  SOCKET socket;
  int event;
  int error;
};

// A hidden window that records the socket events posted to it, and a
// bounded loop that runs until a condition holds.
class SocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes before any socket is selected: without a loop host WSAAsyncSelect fails with
    // WSANOTINITIALISED.
    InstallLoopHost();
    wnd_ = AllocateHWnd([this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      if (m == WM_SOCKET_EVENT) {
        Event e{static_cast<SOCKET>(w), WSAGETSELECTEVENT(l), WSAGETSELECTERROR(l)};
        // Recorded before the handler runs, so a handler already finds its own event in the
        // record. The handler gets the local copy, which stays valid even if events_ grows or is
        // cleared.
        events_.push_back(e);
        if (onEvent_) onEvent_(e);
        return 0;
      }
      if (m == WM_HOST_DONE) {
        // The request handle identifies the lookup; lParam packs its error code and buffer length,
        // unpacked later by the test.
        lookups_.push_back({static_cast<HANDLE_ASYNC>(w), l});
        return 0;
      }
      return DefWindowProc(h, m, w, l);
    });
  }
  void TearDown() override {
    // Sockets go before the window that receives their events. One that a test closed itself must
    // have left open_ through Forget, or its number would be closed a second time here.
    for (SOCKET s : open_) winsock::closesocket(s);
    DeallocateHWnd(wnd_);
  }

  // Runs the loop until `done` holds or `ms` passed; returns `done()`.
  bool RunUntil(const std::function<bool()>& done, int ms = 5000) {
    // Fixed once at the start, so a steady stream of messages cannot stretch the wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // Tested before the first message and after each one: a condition that already holds returns
    // without dispatching, and messages behind the one that fulfilled it stay queued.
    while (!done()) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                      deadline - std::chrono::steady_clock::now())
                      .count();
      if (left <= 0) return false;
      MSG msg;
      // Sleeps only when the queue is empty, and no longer than the time left; the wait then ends
      // at the deadline even if no message comes.
      if (PeekMessage(msg, PM_REMOVE))
        DispatchMessage(msg);
      else
        WaitMessage(static_cast<int>(left));
    }
    return true;
  }
  void RunFor(int ms) {
    // The condition never holds, so this ends by time alone. Tests use it to give unwanted events
    // a chance to show up.
    RunUntil([] { return false; }, ms);
  }

  // Hands its argument back so that it can wrap the call that makes the socket.
  SOCKET Track(SOCKET s) {
    open_.push_back(s);
    return s;
  }
  void Forget(SOCKET s) { std::erase(open_, s); }

  // A selected listening socket on a free loopback port.
  SOCKET Listener(int backlog, sockaddr_in& addr) {
    SOCKET s = Track(winsock::socket(AF_INET, SOCK_STREAM, 0));
    // Zeroing also sets the port to 0, which lets the system choose a free one. getsockname then
    // writes the chosen port back into addr for the clients to connect to.
    addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(winsock::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    int len = sizeof addr;
    winsock::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    EXPECT_EQ(winsock::listen(s, backlog), 0);
    EXPECT_EQ(winsock::WSAAsyncSelect(s, wnd_, WM_SOCKET_EVENT, FD_ACCEPT | FD_CLOSE), 0);
    return s;
  }
  // A selected client socket whose connect to `addr` is under way.
  SOCKET Client(const sockaddr_in& addr, long events = 59) {
    SOCKET s = Track(winsock::socket(AF_INET, SOCK_STREAM, 0));
    // Selecting first makes the socket non-blocking, so connect returns at once and its result
    // follows as FD_CONNECT.
    EXPECT_EQ(winsock::WSAAsyncSelect(s, wnd_, WM_SOCKET_EVENT, events), 0);
    int r = winsock::connect(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    // Loopback may connect immediately, which is accepted too; the one error allowed here is that
    // the connect is still under way.
    if (r != 0) {
      EXPECT_EQ(winsock::WSAGetLastError(), WSAEWOULDBLOCK);
    }
    return s;
  }
  // Returns copies in order of arrival, so tests can check what came first and last while events_
  // goes on growing.
  std::vector<Event> EventsOf(SOCKET s) const {
    std::vector<Event> out;
    for (const Event& e : events_)
      if (e.socket == s) out.push_back(e);
    return out;
  }
  // Searches the whole record: once an event has come, this stays true for the socket until
  // events_ is cleared.
  bool Has(SOCKET s, int event) const {
    for (const Event& e : events_)
      if (e.socket == s && e.event == event) return true;
    return false;
  }
  // A connected pair: a client and the server's end of it.
  std::pair<SOCKET, SOCKET> Pair() {
    sockaddr_in addr;
    SOCKET listener = Listener(5, addr);
    SOCKET client = Client(addr);
    // Waits for both ends: after FD_ACCEPT a connection is ready for accept, and after FD_CONNECT
    // the client can send.
    EXPECT_TRUE(RunUntil([&] { return Has(listener, FD_ACCEPT) && Has(client, FD_CONNECT); }));
    SOCKET server = Track(winsock::accept(listener, nullptr, nullptr));
    EXPECT_NE(server, INVALID_SOCKET);
    // The accepted socket gets a selection of its own, since the listener asked for accept and
    // close events only.
    EXPECT_EQ(winsock::WSAAsyncSelect(server, wnd_, WM_SOCKET_EVENT, 51), 0);
    return {client, server};
  }

  HWND wnd_ = 0;
  std::vector<Event> events_;
  std::vector<std::pair<HANDLE_ASYNC, LPARAM>> lookups_;
  // Called from inside the window procedure, so it runs while RunUntil dispatches; empty when a
  // test only wants the record.
  std::function<void(const Event&)> onEvent_;
  std::vector<SOCKET> open_;
};

// 5,000 bytes sent in the socket layer's blocks of 1460 and read one block
// of at most 1,024 bytes per FD_READ: every event has data behind it, all
// bytes arrive in order, and the close comes after the last byte.
TEST_F(SocketTest, TransfersThroughTheLoopWithOneReadPerEvent) {
  auto [client, server] = Pair();
  std::string sent;
  // The letter moves on by one with each 1460-byte block, so a lost or swapped block shows up.
  // Byte 1460 is 'F' (65 + 1460 % 26 + 1 = 70), where the plain alphabet cycle would give 'E'.
  for (int i = 0; i < 5000; ++i) sent += static_cast<char>('A' + i % 26 + (i / 1460));
  std::string received;
  int reads = 0;
  bool spurious = false;
  std::size_t offset = 0;
  // Sends until all is out or the socket would block. offset outlives the call, so the next
  // FD_WRITE goes on where this one stopped. Fully taken, the blocks are 1460, 1460, 1460 and 620
  // bytes; a partial send moves offset by just what was taken.
  auto pump = [&] {
    while (offset < sent.size()) {
      int block = static_cast<int>(std::min<std::size_t>(1460, sent.size() - offset));
      int n = winsock::send(client, sent.data() + offset, block, 0);
      if (n == SOCKET_ERROR) {
        ASSERT_EQ(winsock::WSAGetLastError(), WSAEWOULDBLOCK);
        return;  // FD_WRITE brings us back
      }
      offset += static_cast<std::size_t>(n);
    }
    // Ends the client's sending side, which is what brings FD_CLOSE to the server. An FD_WRITE
    // after the last byte skips the loop and lands here again, so the result is not checked.
    winsock::shutdown(client, SHUT_WR);
  };
  onEvent_ = [&](const Event& e) {
    if (e.socket == client && e.event == FD_WRITE) pump();
    if (e.socket == server && e.event == FD_READ) {
      // Smaller than a sent block, so one read can leave data behind; the rest then needs another
      // FD_READ, as the handler reads once per event.
      char buf[1024];
      int n = winsock::recv(server, buf, sizeof buf, 0);
      if (n <= 0) spurious = true;
      if (n > 0) received.append(buf, static_cast<std::size_t>(n)), ++reads;
    }
  };
  pump();  // the FD_WRITE after the connect may have come before the handler
  ASSERT_TRUE(RunUntil([&] { return Has(server, FD_CLOSE); }));
  EXPECT_EQ(received, sent);
  EXPECT_FALSE(spurious);
  // 5000 bytes at no more than 1024 per read take at least five reads.
  EXPECT_GE(reads, 5);
  auto serverEvents = EventsOf(server);
  EXPECT_EQ(serverEvents.back().event, FD_CLOSE);
  EXPECT_EQ(serverEvents.back().error, 0);
  auto clientEvents = EventsOf(client);
  ASSERT_GE(clientEvents.size(), 2u);
  EXPECT_EQ(clientEvents[0].event, FD_CONNECT);
  EXPECT_EQ(clientEvents[0].error, 0);
  EXPECT_EQ(clientEvents[1].event, FD_WRITE);
}

// The client must get exactly one event, an FD_CONNECT carrying the refusal, with no write or
// close event after it.
TEST_F(SocketTest, ARefusedConnectIsReportedThroughTheConnectEventOnly) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Bound to port 0 and closed again just to learn a port number that was free a moment ago.
  SOCKET probe = winsock::socket(AF_INET, SOCK_STREAM, 0);
  winsock::bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  int len = sizeof addr;
  winsock::getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &len);
  winsock::closesocket(probe);  // nobody listens on that port now

  SOCKET client = Client(addr);
  ASSERT_TRUE(RunUntil([&] { return Has(client, FD_CONNECT); }));
  RunFor(100);  // nothing else may follow
  auto events = EventsOf(client);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].error, WSAECONNREFUSED);
  EXPECT_EQ(WinsockErrorText(events[0].error), "Connection refused");
}

TEST_F(SocketTest, APeerClosingMidStreamGivesTheCloseEventWithItsCode) {
  struct Case {
    const char* name;
    bool abortive;
    int error;
  };
  // Both cases send the same 3000 bytes and differ in how the server's end closes. After a
  // graceful close the client must have read them all before FD_CLOSE with error 0; after a reset
  // the amount read is left open, because a reset may drop data still on its way.
  for (const Case& c : {Case{"graceful", false, 0}, Case{"reset", true, WSAECONNRESET}}) {
    // The last round's events must go, or a socket number used again would seem to have its events
    // already.
    events_.clear();
    auto [client, server] = Pair();
    std::string data(3000, 'x');
    ASSERT_EQ(winsock::send(server, data.data(), 3000, 0), 3000);
    if (c.abortive) {
      // Lingering switched on with a time of zero makes closesocket drop the connection with a
      // reset.
      linger l{1, 0};  // a reset instead of the orderly end
      winsock::setsockopt(server, SOL_SOCKET, SO_LINGER, reinterpret_cast<char*>(&l), sizeof l);
    }
    std::size_t got = 0;
    onEvent_ = [&, client = client](const Event& e) {
      if (e.socket != client || e.event != FD_READ) return;
      char buf[1024];
      int n = winsock::recv(client, buf, sizeof buf, 0);
      if (n > 0) got += static_cast<std::size_t>(n);
    };
    if (c.abortive) {
      // The reset comes while the client is still reading.
      ASSERT_TRUE(RunUntil([&] { return got > 0; })) << c.name;
    }
    winsock::closesocket(server);
    Forget(server);
    ASSERT_TRUE(RunUntil([&] { return Has(client, FD_CLOSE); })) << c.name;
    auto events = EventsOf(client);
    int closes = 0;
    for (const Event& e : events) closes += e.event == FD_CLOSE;
    EXPECT_EQ(closes, 1) << c.name;
    EXPECT_EQ(events.back().event, FD_CLOSE) << c.name;
    EXPECT_EQ(events.back().error, c.error) << c.name;
    if (!c.abortive) {
      EXPECT_EQ(got, 3000u) << c.name;
    }
    // The handler refers to this round's got, so it must be gone before the next round's Pair
    // dispatches messages.
    onEvent_ = nullptr;
  }
}

// A hundred clients connect at once to a listener with the small backlog
// the socket layer asks for; each is accepted and heard from.
TEST_F(SocketTest, AcceptsAHundredClientsInOneLoop) {
  sockaddr_in addr;
  SOCKET listener = Listener(5, addr);
  std::vector<SOCKET> clients;
  // All connects start before the loop runs, so none has been accepted yet and they pile up at the
  // listener.
  for (int i = 0; i < 100; ++i) clients.push_back(Client(addr));
  std::set<int> heard;
  std::map<SOCKET, int> index;
  // Gives each client its number. The handler also uses the map to tell the ends apart: a socket
  // not in it is a server's end.
  for (int i = 0; i < 100; ++i) index[clients[static_cast<std::size_t>(i)]] = i;
  int accepted = 0;
  onEvent_ = [&](const Event& e) {
    if (e.socket == listener && e.event == FD_ACCEPT) {
      SOCKET s = winsock::accept(listener, nullptr, nullptr);
      // An accept event without a connection to take is not counted and does no harm to the
      // totals.
      if (s == INVALID_SOCKET) return;
      Track(s);
      ++accepted;
      winsock::WSAAsyncSelect(s, wnd_, WM_SOCKET_EVENT, FD_READ | FD_CLOSE);
    } else if (e.event == FD_CONNECT && index.count(e.socket) && e.error == 0) {
      int i = index[e.socket];
      // The number travels as the raw bytes of an int; both ends are in this process, so byte
      // order does not matter.
      winsock::send(e.socket, reinterpret_cast<char*>(&i), sizeof i, 0);
    } else if (e.event == FD_READ && !index.count(e.socket)) {
      int i = -1;
      if (winsock::recv(e.socket, reinterpret_cast<char*>(&i), sizeof i, 0) == sizeof i)
        heard.insert(i);
    }
  };
  // heard is a set, so a number arriving twice counts once and a size of 100 means a hundred
  // different clients.
  ASSERT_TRUE(RunUntil([&] { return heard.size() == 100; }, 20000))
      << accepted << " accepted, " << heard.size() << " heard, " << [&] {
           // Evaluated only if the assertion fails, to show whether connecting, accepting or
           // reading fell short.
           int ok = 0, failed = 0;
           for (const Event& e : events_)
             if (e.event == FD_CONNECT) (e.error ? failed : ok)++;
           return std::to_string(ok) + " connected, " + std::to_string(failed) + " failed";
         }();
  EXPECT_EQ(accepted, 100);
}

TEST_F(SocketTest, LooksNamesUpThroughTheLoop) {
  // The reply is read in place as a hostent, so the bytes need that type's alignment.
  struct alignas(alignof(hostent)) Buffer {
    char bytes[MAXGETHOSTSTRUCT + 1];
  };
  Buffer local, dotted, small, cancelled;
  HANDLE_ASYNC h1 = winsock::WSAAsyncGetHostByName(wnd_, WM_HOST_DONE, "localhost", local.bytes,
                                                   sizeof local.bytes);
  HANDLE_ASYNC h2 = winsock::WSAAsyncGetHostByName(wnd_, WM_HOST_DONE, "10.1.2.3", dotted.bytes,
                                                   sizeof dotted.bytes);
  // 24 bytes are too few for the answer, so the reply must be WSAENOBUFS with the length required.
  HANDLE_ASYNC h3 =
      winsock::WSAAsyncGetHostByName(wnd_, WM_HOST_DONE, "localhost", small.bytes, 24);
  // A known pattern, to show that the cancelled lookup leaves the start of its buffer untouched.
  std::memset(cancelled.bytes, 0xAB, sizeof cancelled.bytes);
  HANDLE_ASYNC h4 = winsock::WSAAsyncGetHostByName(wnd_, WM_HOST_DONE, "localhost", cancelled.bytes,
                                                   sizeof cancelled.bytes);
  ASSERT_TRUE(h1 && h2 && h3 && h4);
  EXPECT_TRUE(lookups_.empty());  // even the dotted one comes through the loop
  EXPECT_EQ(winsock::WSACancelAsyncRequest(h4), 0);
  ASSERT_TRUE(RunUntil([&] { return lookups_.size() >= 3; }));
  // Three replies are due; the extra time would let a wrongly sent fourth one arrive.
  RunFor(100);
  // Keyed by handle because the replies may come in any order.
  std::map<HANDLE_ASYNC, LPARAM> replies(lookups_.begin(), lookups_.end());
  EXPECT_EQ(replies.size(), 3u);
  EXPECT_FALSE(replies.count(h4));
  EXPECT_EQ(std::string(cancelled.bytes, 4), "\xAB\xAB\xAB\xAB");
  EXPECT_EQ(winsock::WSACancelAsyncRequest(h1), SOCKET_ERROR);  // already answered

  auto firstAddress = [](const Buffer& b) {
    auto* h = reinterpret_cast<const hostent*>(b.bytes);
    // inet_ntoa returns a shared static buffer, so the text is copied before the next call
    // overwrites it.
    return std::string(inet_ntoa(*reinterpret_cast<in_addr*>(h->h_addr_list[0])));
  };
  EXPECT_EQ(WSAGETASYNCERROR(replies[h1]), 0);
  EXPECT_EQ(firstAddress(local), "127.0.0.1");
  EXPECT_EQ(reinterpret_cast<const hostent*>(local.bytes)->h_addrtype, AF_INET);
  EXPECT_EQ(WSAGETASYNCERROR(replies[h2]), 0);
  EXPECT_EQ(firstAddress(dotted), "10.1.2.3");
  EXPECT_EQ(WSAGETASYNCERROR(replies[h3]), WSAENOBUFS);
  EXPECT_GT(WSAGETASYNCBUFLEN(replies[h3]), 24);  // the size it needs
  EXPECT_LE(WSAGETASYNCBUFLEN(replies[h3]), MAXGETHOSTSTRUCT);
}

// Idle: a listener, a quiet connection, and a connection whose peer sent a
// byte and reset the connection while its FD_READ is left unanswered (the
// hang-up must not keep waking the loop).
TEST_F(SocketTest, AnIdleLoopSleeps) {
  auto [client, server] = Pair();
  auto [unread, gone] = Pair();
  sockaddr_in addr;
  Listener(5, addr);
  winsock::send(gone, "x", 1, 0);
  // No onEvent_ is set in this test, so the byte is never read and the event stays unanswered.
  ASSERT_TRUE(RunUntil([&, unread = unread] { return Has(unread, FD_READ); }));
  linger l{1, 0};  // a reset: the connection is gone both ways
  winsock::setsockopt(gone, SOL_SOCKET, SO_LINGER, reinterpret_cast<char*>(&l), sizeof l);
  winsock::closesocket(gone);
  Forget(gone);
  ASSERT_TRUE(RunUntil([&, unread = unread] { return Has(unread, FD_READ); }));
  RunFor(100);  // the connect's events are out of the way
  rusage before{}, after{};
  // Counts the CPU time of the whole process, user and system, so any thread that spins shows up
  // too.
  getrusage(RUSAGE_SELF, &before);
  RunFor(1000);
  getrusage(RUSAGE_SELF, &after);
  auto cpu = [](const rusage& r) {
    return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000000L + r.ru_utime.tv_usec +
           r.ru_stime.tv_usec;
  };
  // 50,000 microseconds are 5% of the measured second; a loop that kept waking would use far more.
  EXPECT_LT(cpu(after) - cpu(before), 50000) << "microseconds of CPU in one idle second";
  (void)client;
  (void)server;
}

TEST_F(SocketTest, ErrorsCarryThePlatformsNumbers) {
  SOCKET s = Track(winsock::socket(AF_INET, SOCK_STREAM, 0));
  EXPECT_EQ(winsock::send(s, "x", 1, 0), SOCKET_ERROR);
  EXPECT_EQ(winsock::WSAGetLastError(), WSAENOTCONN);
  EXPECT_EQ(winsock::closesocket(12345), SOCKET_ERROR);
  EXPECT_EQ(winsock::WSAGetLastError(), WSAENOTSOCK);
  // Too short for the host name with its terminating zero, hence WSAEFAULT.
  char name[2];
  EXPECT_EQ(winsock::gethostname(name, sizeof name), SOCKET_ERROR);
  EXPECT_EQ(winsock::WSAGetLastError(), WSAEFAULT);
  // s_port is in network byte order, so ntohs comes before the comparison.
  EXPECT_EQ(ntohs(static_cast<std::uint16_t>(winsock::getservbyname("smtp", "tcp")->s_port)), 25);
  EXPECT_EQ(ntohs(static_cast<std::uint16_t>(winsock::getservbyname("ftp", "tcp")->s_port)), 21);
  EXPECT_EQ(winsock::getprotobyname("udp")->p_proto, 17);
  EXPECT_EQ(winsock::getservbyname("no-such-service", "tcp"), nullptr);
  EXPECT_EQ(winsock::inet_addr("1.2.3.4"), htonl(0x01020304));
  // 256 does not fit in one byte of the address, so the whole text is rejected.
  EXPECT_EQ(winsock::inet_addr("1.2.3.256"), INADDR_NONE);

  const std::pair<int, const char*> texts[] = {{0, "No Error"},
                                               {WSAEWOULDBLOCK, "Operation would block"},
                                               {WSAECONNRESET, "Connection reset by peer"},
                                               {WSAHOST_NOT_FOUND, "Host not found"},
                                               {12345, "Not a WinSock error"}};
  for (const auto& [n, text] : texts) EXPECT_EQ(WinsockErrorText(n), text);

  // Without a message loop there is nobody to deliver events.
  TLoopHost* host = GetLoopHost();
  SetLoopHost(nullptr);
  int result = 0, error = 0;
  std::thread([&] {
    result = winsock::WSAAsyncSelect(s, wnd_, WM_SOCKET_EVENT, FD_READ);
    // Read in the same thread straight after the call, so that it is that call's error.
    error = winsock::WSAGetLastError();
  }).join();
  // Put back before the checks, because TearDown still closes sockets and the window.
  SetLoopHost(host);
  EXPECT_EQ(result, SOCKET_ERROR);
  EXPECT_EQ(error, WSANOTINITIALISED);
}

// A program with an application object needs nothing more for its sockets.
TEST_F(SocketTest, TheApplicationObjectConnectsSocketsToItsLoop) {
  TLoopHost* host = GetLoopHost();
  // With the fixture's host removed, only the TApplication made in the thread can supply the loop
  // that WSAAsyncSelect needs.
  SetLoopHost(nullptr);
  int result = SOCKET_ERROR;
  bool ended = false;
  std::thread([&] {
    TApplication app(nullptr);
    SOCKET s = winsock::socket(AF_INET, SOCK_STREAM, 0);
    HWND w = AllocateHWnd([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
      // Any FD_CONNECT will do, even one with an error: the test is about delivery, and the
      // connect is expected to be refused.
      if (m == WM_SOCKET_EVENT && WSAGETSELECTEVENT(lp) == FD_CONNECT) ended = true;
      return DefWindowProc(h, m, wp, lp);
    });
    SetTimer(w, 1, 50);  // wakes the loop should the event never come
    result = winsock::WSAAsyncSelect(s, w, WM_SOCKET_EVENT, FD_CONNECT);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(1);  // nothing listens there
    winsock::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    // Limited to 100 passes, so a missing event ends in a failed check instead of an endless loop.
    for (int i = 0; i < 100 && !ended; ++i) app.HandleMessage();
    // Socket and window are released while app, declared before them, still exists.
    winsock::closesocket(s);
    DeallocateHWnd(w);
  }).join();
  SetLoopHost(host);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(ended);
}

}  // namespace
