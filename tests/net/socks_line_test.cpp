// The SOCKS layer and line mode of the socket, and its synchronous wait.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "net/async_socket.h"
#include "net/sync_smtp_cli.h"
#include "platform/rtl/string_list.h"
#include "tests/export/external_tools.h"
#include "tests/net/elapsed.h"
#include "tests/net/script_server_support.h"
#include "tests/net/smtp_test_support.h"

namespace {

// What a socket reported, in order.
struct Recorder {
  std::vector<std::string> events;
  std::string data;
  int closed = 0;

  void Attach(TAsyncSocket& s) {
    s.OnSocksError = [this](TObject*, int e, const std::string& m) {
      events.push_back("error " + std::to_string(e) + " " + m);
    };
    s.OnSessionConnected = [this](TObject*, uint16_t e) {
      events.push_back("connected " + std::to_string(e));
    };
    s.OnSessionClosed = [this](TObject*, uint16_t e) {
      events.push_back("closed " + std::to_string(e));
      ++closed;
    };
    s.OnSocksAuthState = [this](TObject*, TSocksAuthState a) {
      events.push_back("auth " + std::to_string(static_cast<int>(a)));
    };
    s.OnDataAvailable = [this, &s](TObject*, uint16_t) {
      char buf[256];
      const int n = s.Receive(buf, sizeof buf);
      if (n > 0) data.append(buf, static_cast<size_t>(n));
    };
  }
};

void ThroughProxy(TAsyncSocket& s, const std::string& proxyPort, const std::string& level) {
  s.SetAddr("127.0.0.1");
  s.SetPort("9");
  s.SetSocksServer("127.0.0.1");
  s.SetSocksPort(proxyPort);
  s.SetSocksLevel(level);
}

}  // namespace

TEST(SocksLayer, PropertiesAndTheirReset) {
  TAsyncSocket s;
  EXPECT_EQ(s.SocksLevel(), "5");
  s.SetSocksLevel("4a");
  EXPECT_EQ(s.SocksLevel(), "4A");
  EXPECT_THROW(s.SetSocksLevel("6"), ESocketException);
  s.SetSocksServer("  127.0.0.1 ");
  s.SetSocksPort(" 1080");
  EXPECT_EQ(s.SocksServer(), "127.0.0.1");
  EXPECT_EQ(s.SocksPort(), "1080");
  s.SetSocksUsercode("u");
  s.SetProto("udp");
  s.SetAddr("127.0.0.1");
  s.SetPort("9");
  EXPECT_THROW(s.Connect(), ESocketException);  // tcp only through a proxy
  s.SetProto("tcp");
  EXPECT_THROW(s.Listen(), ESocketException);

  ScriptServer server({"socks5", "0"});
  ASSERT_TRUE(server.Started());
  Recorder r;
  r.Attach(s);
  ThroughProxy(s, server.Port(), "5");
  s.Connect();
  ASSERT_TRUE(RunLoopUntil([&] { return r.data.size() >= 4; }));
  EXPECT_THROW(s.SetSocksServer("x"), ESocketException);
  s.Close();
  // A close forgets the proxy but keeps the credentials.
  EXPECT_EQ(s.SocksServer(), "");
  EXPECT_EQ(s.SocksPort(), "");
  EXPECT_EQ(s.SocksLevel(), "5");
  EXPECT_EQ(s.SocksUsercode(), "u");
}

// Every failure the handshake knows ends the connection with its code.
TEST(SocksLayer, EachFailureCodeEndsTheConnection) {
  struct Case {
    std::vector<std::string> mode;
    std::string level;
    bool auth;
    int code;
    std::string text;
  };
  const std::vector<Case> cases = {
      {{"socks4", "91"}, "4", false, 20016, "request rejected or failed"},
      {{"socks4", "92"}, "4A", false, 20008, "connection refused"},
      {{"socks4", "93"}, "4", false, 20015, "authentification failed"},
      {{"socks4", "99"}, "4", false, 20012, "unassigned error #99"},
      {{"socks5", "1"}, "5", false, 20004, "general SOCKS server failure"},
      {{"socks5", "2"}, "5", false, 20005, "connection not allowed by ruleset"},
      {{"socks5", "3"}, "5", false, 20006, "network unreachable"},
      {{"socks5", "4"}, "5", false, 20007, "host unreachable"},
      {{"socks5", "5"}, "5", false, 20008, "connection refused"},
      {{"socks5", "6"}, "5", false, 20009, "time to live expired"},
      {{"socks5", "7"}, "5", false, 20010, "command not supported"},
      {{"socks5", "8"}, "5", false, 20011, "address type not supported"},
      {{"socks5", "9"}, "5", false, 20012, "unassigned error #9"},
      {{"socks5-method", "255"}, "5", false, 20003, "authentification method not acceptable"},
      {{"socks5-method", "2"}, "5", false, 20003, "authentification method not acceptable"},
      {{"socks5-version"}, "5", false, 20002, "socks version error"},
      {{"socks5-auth", "0"}, "5", true, 20015, "socks authentication failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode[0] + " " + (c.mode.size() > 1 ? c.mode[1] : ""));
    ScriptServer server(c.mode);
    ASSERT_TRUE(server.Started());
    TAsyncSocket s;
    Recorder r;
    r.Attach(s);
    ThroughProxy(s, server.Port(), c.level);
    if (c.auth) {
      s.SetSocksAuthentication(socksAuthenticateUsercode);
      s.SetSocksUsercode("user");
      s.SetSocksPassword("wrong");
    }
    s.Connect();
    ASSERT_TRUE(RunLoopUntil([&] { return r.closed > 0; }));
    const std::string code = std::to_string(c.code);
    std::vector<std::string> expected = {"error " + code + " " + c.text, "connected " + code,
                                         "closed " + code};
    if (c.auth) expected.insert(expected.begin(), "auth 0");
    EXPECT_EQ(r.events, expected);
    EXPECT_EQ(s.State(), wsClosed);
  }
}

// Application bytes behind the SOCKS 5 reply come first; a name as the
// bound address is read; the user-code reply may come a byte at a time.
TEST(SocksLayer, GrantedConnectionsCarryData) {
  {
    ScriptServer server({"socks5", "0", "1"});
    ASSERT_TRUE(server.Started());
    TAsyncSocket s;
    Recorder r;
    r.Attach(s);
    ThroughProxy(s, server.Port(), "5");
    s.Connect();
    ASSERT_TRUE(RunLoopUntil([&] { return r.data.size() >= 4; }));
    EXPECT_EQ(r.events, std::vector<std::string>{"connected 0"});
    EXPECT_EQ(r.data, "DATA");
    EXPECT_EQ(s.SocksBoundAddr(), "127.0.0.1");
    EXPECT_EQ(s.SocksBoundPort(), "4660");
    s.SendString("echo");
    ASSERT_TRUE(RunLoopUntil([&] { return r.data.size() >= 8; }));
    EXPECT_EQ(r.data, "DATAecho");
  }
  // Every form of bound address a SOCKS 5 reply may carry, the longest
  // name (255 bytes) and an IPv6 address among them.
  struct Bound {
    std::string type, addr;
  };
  for (const Bound& b : {Bound{"3", "bound.example"}, Bound{"5", std::string(251, 'b') + ".net"},
                         Bound{"4", "::1"}}) {
    SCOPED_TRACE("address type " + b.type);
    ScriptServer server({"socks5", "0", b.type});
    ASSERT_TRUE(server.Started());
    TAsyncSocket s;
    Recorder r;
    r.Attach(s);
    ThroughProxy(s, server.Port(), "5");
    s.Connect();
    ASSERT_TRUE(RunLoopUntil([&] {
      return r.data.size() >= 4 || (!r.events.empty() && r.events[0] != "connected 0");
    }));
    EXPECT_EQ(r.events, std::vector<std::string>{"connected 0"});
    EXPECT_EQ(r.data, "DATA");
    EXPECT_EQ(s.SocksBoundAddr(), b.addr);
    EXPECT_EQ(s.SocksBoundPort(), "4660");
  }
  {
    ScriptServer server({"socks5-auth", "1"});
    ASSERT_TRUE(server.Started());
    TAsyncSocket s;
    Recorder r;
    r.Attach(s);
    ThroughProxy(s, server.Port(), "5");
    s.SetSocksAuthentication(socksAuthenticateUsercode);
    s.SetSocksUsercode("user");
    s.SetSocksPassword("pass");
    s.Connect();
    ASSERT_TRUE(RunLoopUntil([&] { return r.events.size() >= 3; }));
    EXPECT_EQ(r.events, (std::vector<std::string>{"auth 0", "auth 1", "connected 0"}));
  }
  for (const std::string level : {"4", "4A"}) {
    ScriptServer server({"socks4", "90"});
    ASSERT_TRUE(server.Started());
    TAsyncSocket s;
    Recorder r;
    r.Attach(s);
    ThroughProxy(s, server.Port(), level);
    s.SetSocksUsercode("someone");
    s.Connect();
    ASSERT_TRUE(RunLoopUntil([&] { return !r.events.empty(); }));
    s.SendString("four");
    ASSERT_TRUE(RunLoopUntil([&] { return r.data.size() >= 4; }));
    EXPECT_EQ(r.data, "four");
  }
}

// An SMTP session through each of the real proxies.
TEST(SocksLayer, SmtpSessionThroughRealProxies) {
  if (EnvText("MX_SOCKS5_PORT").empty()) {
    if (std::getenv("MX_TEST_REQUIRE_SOCKS")) FAIL() << "no private SOCKS proxies";
    GTEST_SKIP() << "no private SOCKS proxies (scripts/socks-server)";
  }
  ScratchDir dir;
  PythonSmtpServer server(dir.Path());
  ASSERT_TRUE(server.Started());
  struct Proxy {
    std::string port, level;
    bool auth;
  };
  // The real SOCKS 4 proxy takes no host names: 4A meets the scripted one.
  for (const Proxy& p : {Proxy{EnvText("MX_SOCKS4_PORT"), "4", false},
                         Proxy{EnvText("MX_SOCKS5_PORT"), "5", false},
                         Proxy{EnvText("MX_SOCKS5_AUTH_PORT"), "5", true}}) {
    SCOPED_TRACE(p.level + (p.auth ? " with a password" : ""));
    TSyncSmtpCli cli;
    cli.SetHost("127.0.0.1");
    cli.SetPort(server.PortText());
    TAsyncSocket* s = cli.Socket();
    s->SetSocksServer("127.0.0.1");
    s->SetSocksPort(p.port);
    s->SetSocksLevel(p.level);
    if (p.auth) {
      s->SetSocksAuthentication(socksAuthenticateUsercode);
      s->SetSocksUsercode(EnvText("MX_SOCKS_USER"));
      s->SetSocksPassword(EnvText("MX_SOCKS_PASS"));
    }
    EXPECT_TRUE(cli.ConnectSync()) << cli.ErrorMessage();
    EXPECT_TRUE(cli.HeloSync()) << cli.ErrorMessage();
    EXPECT_TRUE(cli.QuitSync()) << cli.ErrorMessage();
  }
}

// --- Line mode ------------------------------------------------------------------------

namespace {

// A connected pair on loopback: `client` is the socket under test, `peer`
// the far end the test writes through.
struct Pair {
  TAsyncSocket listener, peer, client;
  Pair() {
    listener.SetAddr("127.0.0.1");
    listener.SetPort("0");
    listener.OnSessionAvailable = [this](TObject*, uint16_t) {
      peer.AdoptHandle(listener.Accept());
    };
    listener.Listen();
    client.SetAddr("127.0.0.1");
    client.SetPort(listener.ActualLocalPort());
    client.Connect();
    RunLoopUntil([&] { return peer.State() == wsConnected && client.State() == wsConnected; });
  }
  // Sends and waits until the client has read it all.
  bool Feed(const std::string& bytes) {
    const int64_t want = client.ReadCount() + static_cast<int64_t>(bytes.size());
    peer.SendString(bytes);
    return RunLoopUntil([&] { return client.ReadCount() >= want; });
  }
};

}  // namespace

// Lines cut across two reads at every byte position, with both line ends,
// and a last line without its end delivered at the close.
TEST(LineMode, LinesSplitAtEveryPosition) {
  for (const std::string end : {"\r\n", "\n", "\r\n.\r\n"}) {
    const std::string text = "AB" + end + "C" + end + end + "DEF" + end + "tail";
    const std::vector<std::string> lines = {"AB" + end, "C" + end, end, "DEF" + end, "tail"};
    for (size_t cut = 0; cut <= text.size(); ++cut) {
      SCOPED_TRACE("line end of " + std::to_string(end.size()) + " bytes, cut at " +
                   std::to_string(cut));
      Pair p;
      ASSERT_EQ(p.client.State(), wsConnected);
      std::vector<std::string> got;
      int closed = 0;
      p.client.SetLineMode(true);
      p.client.SetLineEnd(end);
      p.client.OnDataAvailable = [&](TObject*, uint16_t) {
        std::string line = p.client.ReceiveString();
        if (!line.empty()) got.push_back(line);
      };
      p.client.OnSessionClosed = [&](TObject*, uint16_t) { ++closed; };
      if (cut > 0) {
        ASSERT_TRUE(p.Feed(text.substr(0, cut)));
      }
      if (cut < text.size()) {
        ASSERT_TRUE(p.Feed(text.substr(cut)));
      }
      p.peer.Close();
      ASSERT_TRUE(RunLoopUntil([&] { return closed > 0; }));
      EXPECT_EQ(got, lines);
    }
  }
}

// A handler reading a byte at a time is called once per byte; switching
// line mode off hands on the rest unchanged.
TEST(LineMode, PartialReadsAndSwitchingModes) {
  Pair p;
  p.client.SetLineMode(true);
  int calls = 0;
  std::string got;
  p.client.OnDataAvailable = [&](TObject*, uint16_t) {
    ++calls;
    char c;
    if (p.client.Receive(&c, 1) == 1) got += c;
    if (got == "abc\r\n") p.client.SetLineMode(false);
  };
  ASSERT_TRUE(p.Feed("abc\r\nrest\r\nmore"));
  ASSERT_TRUE(RunLoopUntil([&] { return got.size() >= 15; }));
  EXPECT_EQ(calls, 15);
  EXPECT_EQ(got, "abc\r\nrest\r\nmore");
}

// More than LineLimit bytes without a line end: the event, and the bytes
// are dropped; editing turns a tab into blanks up to the next column of 8.
TEST(LineMode, LineLimitAndEditing) {
  {
    Pair p;
    p.client.SetLineMode(true);
    p.client.SetLineLimit(10);
    std::vector<int> limits;
    std::vector<std::string> lines;
    p.client.OnLineLimitExceeded = [&](TObject*, int n, bool& clear) {
      EXPECT_TRUE(clear);
      limits.push_back(n);
    };
    p.client.OnDataAvailable = [&](TObject*, uint16_t) {
      lines.push_back(p.client.ReceiveString());
    };
    ASSERT_TRUE(p.Feed("0123456789x"));
    ASSERT_TRUE(p.Feed("ok\r\n"));
    EXPECT_EQ(limits, std::vector<int>{11});
    EXPECT_EQ(lines, std::vector<std::string>{"ok\r\n"});
  }
  {
    Pair p;
    p.client.SetLineMode(true);
    p.client.SetLineEdit(true);
    std::vector<std::string> lines;
    p.client.OnDataAvailable = [&](TObject*, uint16_t) {
      lines.push_back(p.client.ReceiveString());
    };
    ASSERT_TRUE(p.Feed("a\tb\r\nxy\bz\r\n"));
    EXPECT_EQ(lines, (std::vector<std::string>{"a       b\r\n", "xz\r\n"}));
  }
}

// The wait for a flag sleeps in the loop's poll: while a silent server is
// waited for, the process uses next to no processor time, and the wait
// ends at its limit with 12001 or as soon as the flag is set.
TEST(SyncWait, WaitsWithoutSpinning) {
  ScriptServer server({"stall"});
  ASSERT_TRUE(server.Started());
  TAsyncSocket s;
  s.SetAddr("127.0.0.1");
  s.SetPort(server.Port());
  s.SetWaitTimeout(1500);
  bool connected = false;
  s.OnSessionConnected = [&](TObject*, uint16_t) { connected = true; };
  EXPECT_EQ(s.RunAndWait(connected, [&] { s.Connect(); }), 0);

  bool never = false;
  const double cpu0 = ProcessCpuSeconds();
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(s.WaitForFlag(never), 12001);
  const double waited =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const double cpu = ProcessCpuSeconds() - cpu0;
  EXPECT_TIMED(EXPECT_GE(waited, 1.4));
  EXPECT_TIMED(EXPECT_LT(waited, 5.0));
  EXPECT_TIMED(EXPECT_LT(cpu, 0.15) << "the wait used the processor");
}

// Every text the SOCKS handshake sends passes a gate before the proxy is
// connected to: a NUL ends a SOCKS 4 user code or 4A host name early and
// hands the proxy the rest as tunnelled bytes; a CR or LF is in no user
// code, password or host name. The refusal names the text; nothing
// reaches the proxy.
TEST(SocksLayer, TextsTheHandshakeCannotCarryAreRefused) {
  struct Case {
    std::string level, field;
    bool auth;
  };
  const std::vector<Case> cases = {
      {"4", "user code", false},  {"4A", "user code", false}, {"4A", "host name", false},
      {"5", "user code", true},   {"5", "password", true},    {"5", "host name", false},
  };
  const std::vector<std::pair<std::string, std::string>> injections = {
      {std::string("\0GET /evil HTTP/1.0", 20), "a NUL byte"},
      {"\r\nGET /evil", "a line break"},
      {"\nx", "a line break"}};
  ScriptServer server4({"socks4", "90"}), server5({"socks5-auth", "1"});
  ASSERT_TRUE(server4.Started() && server5.Started());
  for (const Case& c : cases) {
    for (const auto& [injected, what] : injections) {
      SCOPED_TRACE(c.level + " " + c.field + " with " + what);
      TAsyncSocket s;
      Recorder r;
      r.Attach(s);
      ThroughProxy(s, c.level == "5" ? server5.Port() : server4.Port(), c.level);
      if (c.auth) s.SetSocksAuthentication(socksAuthenticateUsercode);
      s.SetSocksUsercode(c.field == "user code" ? "user" + injected : "user");
      s.SetSocksPassword(c.field == "password" ? "pw" + injected : "pw");
      s.SetAddr(c.field == "host name" ? "docs.example" + injected : "127.0.0.1");
      try {
        s.Connect();
        ADD_FAILURE() << "connected";
      } catch (const ESocketException& E) {
        EXPECT_EQ(E.Message(), "SOCKS " + c.field + " contains " + what);
      }
      EXPECT_EQ(s.State(), wsClosed);
      EXPECT_TRUE(r.events.empty());
    }
  }
  // What a proxy accepted before any of this is nothing at all.
  EXPECT_EQ(server4.Received(), "");
  EXPECT_EQ(server5.Received(), "");
}
