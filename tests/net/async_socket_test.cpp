#include "net/async_socket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "net/buffer.h"
#include "platform/gui/window_system.h"
#include "platform/rtl/string_list.h"
#include "tests/net/smtp_test_support.h"

namespace {

// A listening socket of our own on a free loopback port, whose accepted
// connection is adopted by a second socket that records what arrives.
struct LoopbackServer {
  TAsyncSocket listener;
  TAsyncSocket peer;
  std::string received;
  int closed = 0;

  LoopbackServer() {
    listener.SetAddr("127.0.0.1");
    listener.SetPort("0");
    listener.OnSessionAvailable = [this](TObject*, uint16_t) {
      peer.AdoptHandle(listener.Accept());
    };
    peer.OnDataAvailable = [this](TObject*, uint16_t) {
      char buf[4096];
      const int n = peer.Receive(buf, sizeof buf);
      if (n > 0) received.append(buf, static_cast<size_t>(n));
    };
    peer.OnSessionClosed = [this](TObject*, uint16_t) { ++closed; };
    listener.Listen();
  }
  std::string Port() { return listener.ActualLocalPort(); }
};

}  // namespace

// The blocks of the send queue, by the cases the queue relies on.
TEST(SendBuffer, FillsFromTheFrontAndEmptiesWhenAllIsSent) {
  EXPECT_EQ(TBuffer(0).Size(), 1514);
  EXPECT_EQ(TBuffer(-5).Size(), 1514);
  EXPECT_EQ(TBuffer(1460).Size(), 1460);

  TBuffer b(1460);
  const std::string data(2000, 'x');
  EXPECT_EQ(b.Write(data.data(), 2000), 1460);
  EXPECT_EQ(b.Write(data.data(), 10), 0);  // full

  TBuffer c(1460);
  std::string hundred;
  for (int i = 0; i < 100; ++i) hundred += static_cast<char>('0' + i % 10);
  c.Write(hundred.data(), 100);
  EXPECT_EQ(c.Remove(40), 40);
  int32_t n = 0;
  const char* p = c.Peek(n);
  EXPECT_EQ(n, 60);
  EXPECT_EQ(std::string(p, 60), hundred.substr(40));
  EXPECT_EQ(c.Remove(1000), 60);  // only what is unsent
  EXPECT_EQ(c.Peek(n), nullptr);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(c.WriteCount(), 0);  // the whole area is free again
  EXPECT_EQ(c.Remove(5), 0);

  // A resize keeps what is not yet sent.
  TBuffer d(10);
  d.Write("abcdefgh", 8);
  d.Remove(3);
  d.Resize(4);
  EXPECT_EQ(d.Size(), 8);
  p = d.Peek(n);
  EXPECT_EQ(std::string(p, static_cast<size_t>(n)), "defgh");
}

TEST(AsyncSocket, DottedAddressesAndNumbers) {
  struct Case {
    const char* text;
    bool dotted;
  } cases[] = {{"127.0.0.1", true},  {"  10.1.2.3  ", true}, {"255.255.255.255", true},
               {"256.1.1.1", false}, {"1.2.3", false},       {"1.2.3.4.5", false},
               {".1.2.3", false},    {"1.2.3.", false},      {"1..2.3", false},
               {"a.b.c.d", false},   {"1.2.3.4x", false},    {"", false}};
  for (const Case& c : cases) EXPECT_EQ(IsDottedAddress(c.text), c.dotted) << c.text;
  EXPECT_EQ(TextToNumber("  25abc"), 25);
  EXPECT_EQ(TextToNumber("x"), 0);
  EXPECT_EQ(AsyncSocketResolvePort("smtp", "tcp"), 25);
  EXPECT_EQ(AsyncSocketResolvePort("2525", "tcp"), 2525);
  EXPECT_EQ(AsyncSocketResolveProto("udp"), 17);
  EXPECT_THROW(AsyncSocketResolveHost(""), ESocketException);
  EXPECT_THROW(AsyncSocketResolvePort("", "tcp"), ESocketException);
}

// 5000 bytes go out in the queue's blocks, and the data-sent event comes
// once, from the loop, after the last byte left; the peer gets every byte.
TEST(AsyncSocket, SendsInBlocksAndReportsDataSentOnce) {
  LoopbackServer server;
  TAsyncSocket client;
  std::vector<std::string> log;
  client.OnSessionConnected = [&](TObject*, uint16_t e) {
    log.push_back("connected " + std::to_string(e));
  };
  client.SetAddr("127.0.0.1");
  client.SetPort(server.Port());
  client.Connect();
  EXPECT_EQ(client.State(), wsConnecting);
  ASSERT_TRUE(RunLoopUntil([&] { return client.State() == wsConnected; }));
  RunLoopUntil([] { return false; }, 50);  // the write event of the connect goes by

  std::vector<int> sends;
  int dataSent = 0;
  client.OnSendData = [&](TObject*, int n) { sends.push_back(n); };
  client.OnDataSent = [&](TObject*, uint16_t e) {
    EXPECT_EQ(e, 0);
    ++dataSent;
  };
  std::string data(5000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  EXPECT_EQ(client.Send(data.data(), 5000), 5000);
  EXPECT_EQ(dataSent, 0) << "data-sent must come from the loop";
  ASSERT_TRUE(RunLoopUntil([&] { return server.received.size() == 5000 && dataSent > 0; }));
  RunLoopUntil([] { return false; }, 50);
  EXPECT_EQ(sends, (std::vector<int>{1460, 1460, 1460, 620}));
  EXPECT_EQ(dataSent, 1);
  EXPECT_EQ(server.received, data);
  EXPECT_EQ(log, (std::vector<std::string>{"connected 0"}));

  // The peer's end: data first, then one closed event.
  server.peer.SendString("bye");
  server.peer.Close();
  std::string got;
  int closed = 0;
  client.OnDataAvailable = [&](TObject*, uint16_t) {
    char buf[16];
    const int n = client.Receive(buf, sizeof buf);
    if (n > 0) got.append(buf, static_cast<size_t>(n));
  };
  client.OnSessionClosed = [&](TObject*, uint16_t e) {
    EXPECT_EQ(got, "bye") << "data is delivered before the close";
    EXPECT_EQ(e, 0);
    ++closed;
  };
  ASSERT_TRUE(RunLoopUntil([&] { return client.State() == wsClosed; }));
  RunLoopUntil([] { return false; }, 50);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(client.ReadCount(), 0);  // reset with the close
}

// A refused connect: connected with the error, then closed with 0, and the
// socket is back to its defaults.
TEST(AsyncSocket, RefusedConnectReportsTheErrorThenTheClose) {
  std::string port;
  {
    LoopbackServer gone;  // a port that was just free
    port = gone.Port();
  }
  TAsyncSocket client;
  std::vector<std::string> log;
  client.OnSessionConnected = [&](TObject*, uint16_t e) {
    log.push_back("connected " + std::to_string(e));
  };
  client.OnSessionClosed = [&](TObject*, uint16_t e) {
    log.push_back("closed " + std::to_string(e));
  };
  client.SetAddr("127.0.0.1");
  client.SetPort(port);
  client.Connect();
  ASSERT_TRUE(RunLoopUntil([&] { return log.size() == 2; }));
  EXPECT_EQ(log, (std::vector<std::string>{"connected 10061", "closed 0"}));
  EXPECT_EQ(client.State(), wsClosed);
  EXPECT_EQ(client.Addr(), "");
  EXPECT_EQ(client.Port(), "");
  EXPECT_EQ(WinsockErrorText(10061), "Connection refused");
}

// A dotted address is answered before DnsLookup returns; a name goes
// through the loop.
TEST(AsyncSocket, NameLookups) {
  TAsyncSocket s;
  std::vector<int> done;
  s.OnDnsLookupDone = [&](TObject*, uint16_t e) { done.push_back(e); };
  s.DnsLookup("  127.0.0.1");
  EXPECT_EQ(done, std::vector<int>{0});
  EXPECT_EQ(s.DnsResult(), "127.0.0.1");
  EXPECT_EQ(s.DnsResultList()->Count(), 1);

  s.DnsLookup("localhost");
  EXPECT_EQ(done.size(), 1u);
  ASSERT_TRUE(RunLoopUntil([&] { return done.size() == 2; }));
  EXPECT_EQ(done[1], 0);
  EXPECT_EQ(s.DnsResult(), "127.0.0.1");

  // A cancelled lookup ends with 10004; its late reply is ignored.
  s.DnsLookup("localhost");
  s.CancelDnsLookup();
  EXPECT_EQ(done.back(), 10004);
  RunLoopUntil([] { return false; }, 200);
  EXPECT_EQ(done.size(), 3u);

  EXPECT_THROW(s.DnsLookup(""), ESocketException);
}

// Misuse: changing the port of an open socket, sending on a closed one, with
// and without an error handler; exceptions from event handlers.
TEST(AsyncSocket, MisuseAndHandlerExceptions) {
  LoopbackServer server;
  TAsyncSocket client;
  client.SetAddr("127.0.0.1");
  client.SetPort(server.Port());
  client.Connect();
  ASSERT_TRUE(RunLoopUntil([&] { return client.State() == wsConnected; }));
  try {
    client.SetPort("1");
    ADD_FAILURE() << "no exception";
  } catch (const ESocketException& e) {
    EXPECT_EQ(e.Message(), "Cannot change Port if not closed");
  }
  EXPECT_NO_THROW(client.SetPort(server.Port()));  // the same value

  // An exception from the data-sent handler goes to OnBgException and, by
  // default, aborts the socket.
  std::string seen;
  client.OnBgException = [&](TObject*, const Exception& E, bool&) { seen = E.Message(); };
  client.OnDataSent = [](TObject*, uint16_t) { throw ESocketException("boom"); };
  client.SendString("x");
  ASSERT_TRUE(RunLoopUntil([&] { return client.State() == wsClosed; }));
  EXPECT_EQ(seen, "boom");

  TAsyncSocket closed;
  try {
    closed.SendString("x");
    ADD_FAILURE() << "no exception";
  } catch (const ESocketException& e) {
    EXPECT_EQ(e.Message(), "Error 10057 in function Send\r\nSocket is not connected");
  }
  int errors = 0;
  closed.OnError = [&](TObject*) { ++errors; };
  EXPECT_EQ(closed.SendString("x"), -1);
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(closed.LastError(), 10057);
}

// A wait on the thread's own queue that meets WM_QUIT marks the socket
// terminated and leaves the message for the loop that owns the thread.
TEST(AsyncSocket, QuitMetByAWaitStaysForTheThreadsLoop) {
  TAsyncSocket s;
  s.SetMultiThreaded(true);
  PostQuitMessage(3);
  s.PumpMessages();
  EXPECT_TRUE(s.Terminated());
  MSG m;
  ASSERT_TRUE(PeekMessage(m, PM_REMOVE));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 3u);
}
