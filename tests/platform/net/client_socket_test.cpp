/*
 * Runs TClientSocket against real TCP peers on loopback and checks what the caller sees: events,
 * return values, exceptions and the active state. Each socket test takes its port from a
 * LoopbackServer, whose thread plays the other side while the test body drives the client. The
 * server's destructor joins that thread, so a test ends only once its script has returned. The
 * last test needs no server and checks the local address helpers by binding to the address they
 * report.
 */
#include "platform/net/client_socket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/local_host.h"

namespace {

// A one-connection server on loopback run by a thread with plain blocking
// calls: `script` gets the accepted connection.
class LoopbackServer {
 public:
  explicit LoopbackServer(std::function<void(int)> script) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname then reads back which one.
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Listening starts before the thread does, so a client may connect before accept has been
    // reached and wait in the backlog.
    listen(fd_, 1);
    thread_ = std::thread([this, script] {
      int c = accept(fd_, nullptr, nullptr);
      if (c >= 0) {
        script(c);
        close(c);
      }
    });
  }
  ~LoopbackServer() {
    // Wakes an accept that no client ever reached, without which join would hang. The descriptor
    // is closed only after the join, as the thread may still be using it.
    shutdown(fd_, SHUT_RDWR);
    thread_.join();
    close(fd_);
  }
  int Port() const { return port_; }

 private:
  int fd_;
  int port_ = 0;
  std::thread thread_;
};

// Drops the '\n' but keeps a '\r' before it, so "QUIT\r\n" comes back as "QUIT\r". End of stream
// or a read error returns what has arrived so far.
std::string ReadLine(int fd) {
  std::string line;
  char c;
  while (read(fd, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

TEST(ClientSocket, TalksToAServerWithBlockingCalls) {
  // Declared before the server so that it outlives the thread writing to it.
  std::string heard;
  LoopbackServer server([&](int c) {
    const char greeting[] = "+OK ready\r\n";
    // The -1 leaves out the terminating NUL, so 11 bytes go out.
    write(c, greeting, sizeof greeting - 1);
    heard = ReadLine(c);
  });
  TClientSocket client(nullptr);
  std::vector<std::string> calls;
  client.OnLookup = [&](TObject*, TCustomWinSocket*) { calls.push_back("lookup"); };
  client.OnConnecting = [&](TObject*, TCustomWinSocket*) { calls.push_back("connecting"); };
  client.OnConnect = [&](TObject*, TCustomWinSocket*) { calls.push_back("connect"); };
  client.OnDisconnect = [&](TObject*, TCustomWinSocket*) { calls.push_back("disconnect"); };
  client.SetClientType(ctBlocking);
  client.SetHost("localhost");
  client.SetPort(server.Port());
  client.Open();
  ASSERT_TRUE(client.Active());
  EXPECT_EQ(client.Socket()->RemoteAddress(), "127.0.0.1");
  EXPECT_EQ(client.Socket()->RemotePort(), server.Port());
  EXPECT_THROW(client.SetPort(1), ESocketError);
  char buf[1024];
  int n = client.Socket()->ReceiveBuf(buf, sizeof buf);
  EXPECT_EQ(std::string(buf, static_cast<std::size_t>(n)), "+OK ready\r\n");
  EXPECT_EQ(client.Socket()->SendText("QUIT\r\n"), 6);
  EXPECT_EQ(client.Socket()->ReceiveBuf(buf, sizeof buf), 0);  // the server hung up
  EXPECT_FALSE(client.Active());
  EXPECT_EQ(heard, "QUIT\r");
  EXPECT_EQ(calls, (std::vector<std::string>{"lookup", "connecting", "connect", "disconnect"}));
  // The connection is already closed here, so the refusal concerns the type itself, not a change
  // made while open.
  EXPECT_THROW(client.SetClientType(ctNonBlocking), ESocketError);
}

TEST(ClientSocket, FailuresGoToOnErrorThenRaise) {
  TClientSocket client(nullptr);
  client.SetAddress("127.0.0.1");
  {
    // Borrows a port the kernel has just handed out, then gives it up at the end of the scope.
    LoopbackServer closed([](int) {});
    client.SetPort(closed.Port());
  }  // nobody listens there any more
  std::vector<std::pair<TErrorEvent, int>> errors;
  client.OnError = [&](TObject*, TCustomWinSocket*, TErrorEvent e, int& code) {
    errors.push_back({e, code});
  };
  try {
    client.Open();
    FAIL() << "connected to a closed port";
  } catch (const ESocketError& e) {
    EXPECT_NE(std::string(e.Message()).find("10061"), std::string::npos) << e.Message();
  }
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].first, eeConnect);
  EXPECT_EQ(errors[0].second, WSAECONNREFUSED);
  // A handler that clears the code keeps the exception away.
  client.OnError = [](TObject*, TCustomWinSocket*, TErrorEvent, int& code) { code = 0; };
  // The connection still fails; only the exception is suppressed, hence the check that the client
  // stays inactive.
  EXPECT_NO_THROW(client.Open());
  EXPECT_FALSE(client.Active());
}

TEST(ClientSocket, ASilentServerEndsTheWaitAtTheTimeOut) {
  LoopbackServer silent([](int c) {
    char b;
    read(c, &b, 1);  // until the client goes
  });
  TClientSocket client(nullptr);
  client.SetAddress("127.0.0.1");
  client.SetPort(silent.Port());
  client.SetTimeout(200);
  client.Open();
  char buf[16];
  auto start = std::chrono::steady_clock::now();
  int code = 0;
  // Leaves the code as it is, so the exception still follows.
  client.OnError = [&](TObject*, TCustomWinSocket*, TErrorEvent, int& c) { code = c; };
  EXPECT_THROW(client.Socket()->ReceiveBuf(buf, sizeof buf), ESocketError);
  EXPECT_EQ(code, WSAETIMEDOUT);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_FALSE(client.Active());
}

TEST(LocalHost, TheWorkstationAddressBelongsToThisMachine) {
  EXPECT_FALSE(LocalHostName().empty());
  std::uint32_t a = LocalIPv4Address();
  ASSERT_NE(a, INADDR_NONE);
  // Only an address of this machine can be bound.
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  // Assigned without htonl, because the address is already in network byte order.
  sa.sin_addr.s_addr = a;
  EXPECT_EQ(bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
  close(s);
  EXPECT_TRUE(IsLoopbackAddress(inet_addr("127.0.1.1")));
  EXPECT_FALSE(IsLoopbackAddress(inet_addr("10.0.0.1")));
}

}  // namespace
