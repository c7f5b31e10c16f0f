// URL parsing and the HTTP client against the tests' scripted server.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <utime.h>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "net/http_cli.h"
#include "net/message_pump.h"
#include "net/url.h"
#include "tests/net/elapsed.h"
#include "tests/net/script_server_support.h"

TEST(Url, PartsTable) {
  struct Case {
    std::string url, base, proto, user, pass, host, port, path;
  };
  const std::vector<Case> cases = {
      {"http://u:p@host.example:8080/dir/f.zip?x=1", "", "http", "u", "p", "host.example", "8080",
       "/dir/f.zip?x=1"},
      {"http://host.example", "", "http", "", "", "host.example", "", ""},
      {"http://host.example?q=1", "", "http", "", "", "host.example", "", "?q=1"},
      {"ftp://anna@files.example/pub/", "", "ftp", "anna", "", "files.example", "", "/pub/"},
      {"http://[::1]:8080/x", "", "http", "", "", "[::1]", "8080", "/x"},
      {"http://[::1]/x", "", "http", "", "", "[::1]", "", "/x"},
      {"../x", "/a/b/c.htm", "", "", "", "", "", "/a/x"},
      {"../../x", "/a/b/c.htm", "", "", "", "", "", "/x"},
      {"./y", "/a/b/c.htm", "", "", "", "", "", "/a/b/y"},
      {"./y", "nodir", "", "", "", "", "", "/y"},
      {"/abs/p.htm", "", "http", "", "", "", "", "/abs/p.htm"},
      {"//host.example/p", "", "http", "", "", "", "", "/host.example/p"},
      {"HTTP://host.example/p", "", "http", "", "", "host.example", "", "/p"},
      {"Http://u%40x:p%3Aw%2F@host.example/", "", "http", "u@x", "p:w/", "host.example", "", "/"},
      {"http://a%zz%4:b%@h/", "", "http", "a%zz%4", "b%", "h", "", "/"},
      {"host.example:81/p", "", "", "", "", "host.example", "81", "/p"},
      {"mailto:jana@test.invalid", "", "mailto", "jana", "", "test.invalid", "", ""},
      {"", "", "", "", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url + " on " + c.base);
    const TUrlParts p = ParseUrl(c.url, c.base);
    EXPECT_EQ(p.Proto, c.proto);
    EXPECT_EQ(p.User, c.user);
    EXPECT_EQ(p.Pass, c.pass);
    EXPECT_EQ(p.Host, c.host);
    EXPECT_EQ(p.Port, c.port);
    EXPECT_EQ(p.Path, c.path);
  }
  EXPECT_EQ(DirectoryOfPath("/dir/old.htm?a/b"), "/dir/");
  EXPECT_EQ(DirectoryOfPath("name"), "");
  EXPECT_EQ(Base64Text("Aladdin:open sesame"), "QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
}

namespace {

std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i & 0xFF);
  return s;
}

class HttpScripted : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Started());
    cli_.ReceiveStream = &body_;
    cli_.Timeout = 10;
    cli_.OnCommand = [this](TObject*, std::string& s) { commands_.push_back(s); };
  }
  std::string Url(const std::string& path) { return "http://127.0.0.1:" + server_.Port() + path; }
  std::string Body() { return body_.DataString(); }
  void Reset() {
    body_.SetSize(0);
    commands_.clear();
  }

  ScriptServer server_{{}, "http_server.py"};
  THttpCli cli_;
  TStringStream body_;
  std::vector<std::string> commands_;
};

}  // namespace

// Whole documents of 0 bytes, 1 byte and 8 MB; without Content-Length; a
// response without header.
TEST_F(HttpScripted, WholeDocuments) {
  for (const size_t n : {size_t{1}, size_t{8} << 20}) {
    Reset();
    cli_.URL = Url("/size/" + std::to_string(n));
    ASSERT_NO_THROW(cli_.Get());
    EXPECT_EQ(cli_.ResponseCode(), 200);
    EXPECT_EQ(cli_.ContentLength(), static_cast<int64_t>(n));
    EXPECT_TRUE(Body() == Pattern(n));
  }
  Reset();
  cli_.URL = Url("/size/0");
  ASSERT_NO_THROW(cli_.Get());
  EXPECT_EQ(Body(), "");
  Reset();
  cli_.URL = Url("/nolen/3000");
  ASSERT_NO_THROW(cli_.Get());
  EXPECT_TRUE(Body() == Pattern(3000));
  Reset();
  cli_.URL = Url("/noheader");
  ASSERT_NO_THROW(cli_.Get());
  EXPECT_EQ(Body(), "<html>no header\nsecond line</html>");
  EXPECT_EQ(cli_.ContentType(), "text/html");
}

// The request line and header lines in their order; credentials from the
// URL go into a Basic line, masked in OnCommand; a proxy gets the absolute
// URL.
TEST_F(HttpScripted, RequestHeaderOrderCredentialsAndProxy) {
  cli_.URL = "http://anna:tajne@127.0.0.1:" + server_.Port() + "/echo/dir/";
  cli_.Reference = "http://ref.example/";
  cli_.NoCache = true;
  ASSERT_NO_THROW(cli_.Get());
  EXPECT_EQ(cli_.DocumentName(), "document.htm");
  const std::string expected =
      "GET /echo/dir/ HTTP/1.0\r\n"
      "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"
      "Referer: http://ref.example/\r\n"
      "User-Agent: Mozilla/3.0 (compatible)\r\n"
      "Host: 127.0.0.1:" +
      server_.Port() +
      "\r\n"
      "Pragma: no-cache\r\n"
      "Authorization: Basic " +
      Base64Text("anna:tajne") + "\r\n";
  EXPECT_EQ(Body(), expected);
  for (const std::string& c : commands_) EXPECT_EQ(c.find(Base64Text("anna:tajne")), std::string::npos);
  EXPECT_NE(std::find(commands_.begin(), commands_.end(), "Authorization: Basic ********"),
            commands_.end());

  Reset();
  THttpCli viaProxy;
  viaProxy.ReceiveStream = &body_;
  viaProxy.Timeout = 10;
  viaProxy.URL = "http://docs.example/a/b.htm";
  viaProxy.Proxy = "127.0.0.1";
  viaProxy.ProxyPort = server_.Port();
  ASSERT_NO_THROW(viaProxy.Get());
  EXPECT_EQ(Body().substr(0, Body().find("\r\n")), "GET http://docs.example/a/b.htm HTTP/1.0");
  EXPECT_NE(Body().find("Host: docs.example\r\n"), std::string::npos);
  EXPECT_EQ(viaProxy.DocumentName(), "b.htm");
}

// Relocations: absolute path, relative name, full URL with another port,
// and a POST that goes on as a GET.
TEST_F(HttpScripted, RelocationsTable) {
  struct Case {
    std::string start, firstLine;
  };
  const std::string here = "http://127.0.0.1:" + server_.Port();
  const std::vector<Case> cases = {
      {"/redirect?to=/new.htm", "GET /new.htm HTTP/1.0"},
      {"/redirect?to=echo-rel.htm", "GET /echo-rel.htm HTTP/1.0"},
      {"/redirect?code=301&to=" + here + "/echo/full", "GET /echo/full HTTP/1.0"},
      {"/redirect?to=/redirect%3Fto%3D/new2", "GET /new2 HTTP/1.0"},
  };
  int changes = 0;
  cli_.OnLocationChange = [&](TObject*) { ++changes; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    Reset();
    changes = 0;
    cli_.URL = Url(c.start);
    ASSERT_NO_THROW(cli_.Get());
    EXPECT_GE(changes, 1);
    EXPECT_EQ(Body().substr(0, Body().find("\r\n")), c.firstLine);
  }
  Reset();
  TStringStream post("name=value");
  cli_.PostStream = &post;
  cli_.URL = Url("/redirect?code=303&to=/echo/after-post");
  ASSERT_NO_THROW(cli_.Post());
  EXPECT_EQ(Body().substr(0, Body().find("\r\n")), "GET /echo/after-post HTTP/1.0");
  EXPECT_EQ(cli_.CurrentRequest(), httpRqGet);
  cli_.OnLocationChange = nullptr;
}

// A 404 raises with the reason and the code; a body shorter than its
// Content-Length, a server that stalls and a host that refuses are
// failures, never successes.
TEST_F(HttpScripted, FailuresRaise) {
  cli_.URL = Url("/missing");
  try {
    cli_.Get();
    ADD_FAILURE() << "no exception for 404";
  } catch (const EHttpException& E) {
    EXPECT_EQ(E.ErrorCode(), 404);
    EXPECT_EQ(E.Message(), "Not Found");
  }
  Reset();
  cli_.URL = Url("/short");
  try {
    cli_.Get();
    ADD_FAILURE() << "a short body passed";
  } catch (const EHttpException& E) {
    EXPECT_EQ(E.ErrorCode(), 5);
    EXPECT_EQ(E.Message(), "Incomplete document: 500 of 1000 bytes");
  }
  EXPECT_EQ(cli_.ResponseCode(), 200);

  cli_.Timeout = 1;
  cli_.URL = Url("/stall");
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_THROW(cli_.Get(), EHttpException);
  EXPECT_TIMED(EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5)));
  EXPECT_EQ(cli_.ResponseText(), "Timeout");

  ScriptServer gone({"stall"});
  const std::string port = gone.Port();
  cli_.URL = "http://127.0.0.1:1/";
  try {
    cli_.Get();
    ADD_FAILURE() << "a refused connection passed";
  } catch (const EHttpException& E) {
    EXPECT_EQ(E.ErrorCode(), 404);
    EXPECT_NE(E.Message().find("10061"), std::string::npos) << E.Message();
  }
}

// Replies no sound server makes: each ends within seconds (Timeout 2 here;
// bodies without end: WholeReplyLimits) with the document or a clear
// error, and nothing past a Content-Length or a chunked body's end is read.
// Headers without end stop at the header's size bound: 64 KiB of lines
// (some 5000 of interim replies) read as fast as a busy machine reads
// them, which under the sanitizers can take several seconds; their bound
// stays below the 30 s the script server goes on sending.
// Interim (1xx) replies are skipped for the final one, a 204 has no body,
// and Content-Length lines that differ are refused.
TEST_F(HttpScripted, HostileRepliesEndBounded) {
  struct Case {
    std::string name;
    int code;             // 0: success
    std::string message;  // the start of the failure's text, or the body
    int seconds = 5;      // the most it may take
  };
  const std::vector<Case> cases = {
      {"endless-header", 404, "Response header longer than 65536 bytes", 20},
      {"slow-header", 404, "Timeout"},
      {"longer-body", 0, "0123456789"},
      {"chunked", 0, "Wikipedia in\r\n\r\nchunks."},
      {"chunked-cut", 5, "Incomplete chunked document after 4 bytes"},
      {"chunked-huge", 5, "Bad chunked document: chunk size \"ffffffffffffffffffff\""},
      {"gzip", 404, "Unsupported Transfer-Encoding: gzip"},
      {"no-status", 404, "Reply without a status line: Content-Type: text/plain"},
      {"continue", 0, "ok"},
      {"processing-404", 404, "Not Found"},
      {"switching", 404, "Protocol switch not asked for: HTTP/1.1 101 Switching Protocols"},
      {"continue-html", 404, "Reply without a status line: <html>not a reply"},
      {"endless-continue", 404, "Response header longer than 65536 bytes", 20},
      {"no-content", 0, ""},
      {"two-lengths", 404, "Conflicting Content-Length: 100 and 5"},
      {"same-lengths", 0, "five!"},
  };
  cli_.Timeout = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    cli_.URL = Url("/hostile/" + c.name);
    const auto t0 = std::chrono::steady_clock::now();
    if (c.code == 0) {
      ASSERT_NO_THROW(cli_.Get());
      EXPECT_EQ(Body(), c.message);
      EXPECT_EQ(cli_.ReceivedBytes(), static_cast<int64_t>(c.message.size()));
    } else {
      try {
        cli_.Get();
        ADD_FAILURE() << "a hostile reply passed: " << Body().substr(0, 80);
      } catch (const EHttpException& E) {
        EXPECT_EQ(E.ErrorCode(), c.code);
        EXPECT_EQ(E.Message().substr(0, c.message.size()), c.message);
      }
    }
    EXPECT_TIMED(EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(c.seconds)));
  }
}

// A relocation to another scheme is an error, never a path asked for over
// plain HTTP; credentials go only to the host and port they were given
// for: not to another port a relocation leads to, but again to their own.
TEST_F(HttpScripted, RelocationsKeepSchemeAndCredentials) {
  for (const std::string to : {"https://127.0.0.1/secret", "FTP://files.example/x"}) {
    Reset();
    cli_.URL = Url("/redirect?to=" + to);
    try {
      cli_.Get();
      ADD_FAILURE() << "followed " << to << ": " << Body();
    } catch (const EHttpException& E) {
      EXPECT_EQ(E.ErrorCode(), 404);
      EXPECT_EQ(E.Message(), "Relocation that cannot be followed: " + to);
    }
    EXPECT_EQ(Body(), "");
  }
  Reset();
  cli_.URL = Url("/redirect?to=HTTP://127.0.0.1:" + server_.Port() + "/echo/caps");
  ASSERT_NO_THROW(cli_.Get());
  EXPECT_EQ(Body().substr(0, Body().find("\r\n")), "GET /echo/caps HTTP/1.0");

  ScriptServer other{{}, "http_server.py"};
  ASSERT_TRUE(other.Started());
  const std::string auth = "Authorization: Basic " + Base64Text("anna:tajne");
  struct Case {
    std::string to;
    bool sent;
  };
  for (const Case& c : {Case{"http://127.0.0.1:" + other.Port() + "/echo/other", false},
                        Case{"/echo/same", true},
                        Case{"http://127.0.0.1:" + server_.Port() + "/echo/again", true},
                        Case{"http://bob:heslo@127.0.0.1:" + other.Port() + "/echo/own", false}}) {
    SCOPED_TRACE(c.to);
    Reset();
    cli_.Username.clear();
    cli_.Password.clear();
    cli_.URL = "http://anna:tajne@127.0.0.1:" + server_.Port() + "/redirect?to=" + c.to;
    ASSERT_NO_THROW(cli_.Get());
    EXPECT_EQ(Body().find(auth) != std::string::npos, c.sent) << Body();
  }
  // Credentials named in the relocation go to its host.
  EXPECT_NE(Body().find("Authorization: Basic " + Base64Text("bob:heslo")), std::string::npos);
  // Username and Password belong to the URL's host as well.
  Reset();
  cli_.Username = "anna";
  cli_.Password = "tajne";
  cli_.URL = Url("/redirect?to=http://127.0.0.1:" + other.Port() + "/echo/props");
  ASSERT_NO_THROW(cli_.Get());
  EXPECT_EQ(Body().find("Authorization:"), std::string::npos) << Body();
  // Credentials a URL named stay with its host in later requests too.
  Reset();
  cli_.URL = "http://anna:tajne@127.0.0.1:" + server_.Port() + "/echo/first";
  ASSERT_NO_THROW(cli_.Get());
  EXPECT_NE(Body().find(auth), std::string::npos) << Body();
  Reset();
  cli_.URL = "http://127.0.0.1:" + other.Port() + "/echo/next";
  ASSERT_NO_THROW(cli_.Get());
  EXPECT_EQ(Body().find("Authorization:"), std::string::npos) << Body();
  Reset();
  cli_.URL = Url("/echo/back");
  ASSERT_NO_THROW(cli_.Get());
  EXPECT_NE(Body().find(auth), std::string::npos) << Body();
}

// Cookies go out as the Cookie line and every Set-Cookie value reaches
// OnCookie; the events of a GET and of a POST come in their order, and
// OnBeforeHeaderSend may change the lines but sees credentials masked.
TEST_F(HttpScripted, CookiesAndEventOrder) {
  std::vector<std::string> events, cookies;
  auto note = [&](const char* name) { return [&events, name](TObject*) { events.push_back(name); }; };
  cli_.OnStateChange = nullptr;
  cli_.OnSessionConnected = note("connected");
  cli_.OnRequestHeaderBegin = note("reqBegin");
  cli_.OnRequestHeaderEnd = note("reqEnd");
  cli_.OnSendBegin = note("sendBegin");
  cli_.OnSendEnd = note("sendEnd");
  cli_.OnSendData = [&](TObject*, const char*, int) { events.push_back("sendData"); };
  cli_.OnHeaderBegin = note("headerBegin");
  cli_.OnHeaderData = note("headerData");
  cli_.OnHeaderEnd = note("headerEnd");
  cli_.OnDocBegin = note("docBegin");
  cli_.OnDocEnd = note("docEnd");
  cli_.OnDocData = [&](TObject*, const char*, int) {
    if (events.back() != "docData") events.push_back("docData");
  };
  cli_.OnRequestDone = [&](TObject*, THttpRequest, uint16_t) { events.push_back("done"); };
  cli_.OnCookie = [&](TObject*, const std::string& v, bool& accept) {
    EXPECT_TRUE(accept);
    cookies.push_back(v);
    events.push_back("cookie");
  };
  std::vector<std::string> seen;
  cli_.OnBeforeHeaderSend = [&](TObject*, const std::string& method,
                                std::vector<std::string>& lines) {
    events.push_back("beforeSend " + method);
    seen = lines;
    lines.push_back("X-Extra: 1");
  };
  cli_.Cookie = "sid=old; lang=en";
  cli_.URL = "http://anna:tajne@127.0.0.1:" + server_.Port() + "/cookies";
  ASSERT_NO_THROW(cli_.Get());
  for (int i = 0; i < 2000 && std::find(events.begin(), events.end(), "done") == events.end(); ++i) {
    PumpThreadMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  EXPECT_EQ(cookies, (std::vector<std::string>{"sid=abc; Path=/", "lang=cs"}));
  EXPECT_NE(Body().find("Cookie: sid=old; lang=en\r\n"), std::string::npos) << Body();
  EXPECT_NE(Body().find("Authorization: Basic " + Base64Text("anna:tajne") + "\r\nCookie:"),
            std::string::npos);
  EXPECT_NE(Body().find("X-Extra: 1\r\n"), std::string::npos);
  EXPECT_NE(std::find(seen.begin(), seen.end(), "Authorization: Basic ********"), seen.end());
  // Status, Server, Date, Content-Type, two Set-Cookie, Content-Length.
  const std::vector<std::string> expected = {"connected",  "reqBegin",   "beforeSend GET", "reqEnd",    "headerBegin",
              "headerData", "headerData", "headerData",     "headerData", "cookie",
              "headerData", "cookie",     "headerData",     "headerData", "headerEnd",
              "docBegin",   "docData",    "docEnd",         "done"};
  EXPECT_EQ(events, expected);

  events.clear();
  Reset();
  TStringStream post(std::string(20000, 'p'));
  cli_.PostStream = &post;
  cli_.URL = Url("/echo");
  cli_.SetMultiThreaded(true);  // the wait pumps this thread's own queue
  ASSERT_NO_THROW(cli_.Post());
  for (int i = 0; i < 2000 && std::find(events.begin(), events.end(), "done") == events.end(); ++i) {
    PumpThreadMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_GE(events.size(), 9u);
  EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + 4),
            (std::vector<std::string>{"connected", "reqBegin", "beforeSend POST", "reqEnd"}));
  EXPECT_EQ(std::count(events.begin(), events.end(), "sendData"), 3);  // 8193-byte blocks
  const auto at = [&](const char* e) { return std::find(events.begin(), events.end(), e) - events.begin(); };
  EXPECT_EQ(at("sendBegin"), 4);
  EXPECT_LT(at("sendData"), at("sendEnd"));
  EXPECT_LT(at("sendEnd"), at("docBegin"));
  EXPECT_EQ(cli_.SentBytes(), 20000);
  EXPECT_NE(Body().find("BODY ppp"), std::string::npos);
}

// --- The real server and proxy ---------------------------------------------------------

namespace {

class HttpRealServer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (EnvText("MX_HTTP_PORT").empty()) {
      if (std::getenv("MX_TEST_REQUIRE_HTTP")) FAIL() << "no private HTTP server";
      GTEST_SKIP() << "no private HTTP server (scripts/http-server)";
    }
    cli_.ReceiveStream = &body_;
    cli_.Timeout = 20;
  }
  std::string Url(const std::string& file) {
    return "http://127.0.0.1:" + EnvText("MX_HTTP_PORT") + "/" + file;
  }
  static void ServerFile(const std::string& name, const std::string& data) {
    const std::string path = EnvText("MX_HTTP_ROOT") + "/" + name;
    std::ofstream(path, std::ios::binary) << data;
  }
  THttpCli cli_;
  TStringStream body_;
};

}  // namespace

// Files of 0 bytes, 1 byte and 8 MB, directly and through the proxy, the
// bytes compared; a missing file raises 404.
TEST_F(HttpRealServer, FilesDirectAndThroughTheProxy) {
  for (const bool proxy : {false, true}) {
    for (const size_t n : {size_t{0}, size_t{1}, size_t{8} << 20}) {
      SCOPED_TRACE(std::string(proxy ? "proxy, " : "direct, ") + std::to_string(n));
      const std::string data = Pattern(n);
      ServerFile("f" + std::to_string(n), data);
      body_.SetSize(0);
      cli_.URL = Url("f" + std::to_string(n));
      if (proxy) {
        cli_.Proxy = "127.0.0.1";
        cli_.ProxyPort = EnvText("MX_HTTP_PROXY_PORT");
      }
      ASSERT_NO_THROW(cli_.Get()) << cli_.ResponseText();
      EXPECT_EQ(cli_.ResponseCode(), 200);
      EXPECT_TRUE(body_.DataString() == data);
    }
  }
  cli_.Proxy.clear();
  cli_.URL = Url("not-there.bin");
  try {
    cli_.Get();
    ADD_FAILURE() << "no exception for a missing file";
  } catch (const EHttpException& E) {
    EXPECT_EQ(E.ErrorCode(), 404);
  }
}

// A download the server throttles (bursts up to 2 s apart, 5 s as a
// whole) arrives whole under a Timeout of 3 s, directly and through the
// proxy: Timeout counts time without progress.
TEST_F(HttpRealServer, ThrottledDownloadKeepsMovingUnderTimeout) {
  const std::string data = Pattern(40000);
  std::filesystem::create_directories(EnvText("MX_HTTP_ROOT") + "/slow");
  ServerFile("slow/f.bin", data);
  for (const bool proxy : {false, true}) {
    SCOPED_TRACE(proxy ? "proxy" : "direct");
    body_.SetSize(0);
    cli_.Timeout = 3;
    cli_.URL = Url("slow/f.bin");
    cli_.Proxy = proxy ? "127.0.0.1" : "";
    cli_.ProxyPort = EnvText("MX_HTTP_PROXY_PORT");
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_NO_THROW(cli_.Get()) << cli_.ResponseText() << " after " << cli_.ReceivedBytes();
    EXPECT_TIMED(EXPECT_GT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3)));
    EXPECT_TRUE(body_.DataString() == data) << body_.Size();
  }
}

namespace {

// The local date-time of a Unix time, as callers hold file dates.
TDateTime LocalDateTime(std::time_t t) {
  std::tm l{};
  localtime_r(&t, &l);
  return EncodeDate(l.tm_year + 1900, l.tm_mon + 1, l.tm_mday) +
         EncodeTime(l.tm_hour, l.tm_min, l.tm_sec, 0);
}

}  // namespace

// If-Modified-Since goes out in universal time whatever the local zone.
TEST(HttpDate, LocalTimeGoesOutAsUniversal) {
  const std::time_t when = 1623233894;  // 2021-06-09 10:18:14 UTC
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  for (const char* zone : {"UTC0", "CET-1CEST,M3.5.0,M10.5.0/3", "EST5EDT,M3.2.0,M11.1.0"}) {
    SCOPED_TRACE(zone);
    setenv("TZ", zone, 1);
    tzset();
    EXPECT_EQ(HttpDateText(LocalDateTime(when)), "Wed, 09 Jun 2021 10:18:14 GMT");
  }
  if (old) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
  tzset();
}

// A copy as new as the file gets "304" and keeps the receive stream
// untouched; an older copy or none gets the document.
TEST_F(HttpRealServer, ModifiedSince) {
  const std::string data = Pattern(5000);
  ServerFile("ims.bin", data);
  const std::time_t mtime = 1623233894;
  utimbuf times{mtime, mtime};
  ASSERT_EQ(utime((EnvText("MX_HTTP_ROOT") + "/ims.bin").c_str(), &times), 0);
  struct Case {
    TDateTime since;
    int code;
    std::string body;
  };
  const std::vector<Case> cases = {
      {LocalDateTime(mtime), 304, "kept"},
      {LocalDateTime(mtime + 86400), 304, "kept"},
      {LocalDateTime(mtime - 1), 200, data},
      {0, 200, data},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    body_.SetSize(0);
    body_.WriteString("kept");
    cli_.URL = Url("ims.bin");
    cli_.ModifiedSince = c.since;
    ASSERT_NO_THROW(cli_.Get()) << cli_.ResponseText();
    EXPECT_EQ(cli_.ResponseCode(), c.code);
    const std::string got = body_.DataString();
    EXPECT_TRUE(got == (c.code == 304 ? c.body : "kept" + c.body)) << got.size();
  }
}

// Files through each of the real SOCKS proxies, twice on one client: the
// socket forgets its proxy at every close, the client gives it again. A
// wrong password fails with the proxy's refusal every time, never going
// direct instead.
TEST_F(HttpRealServer, ThroughSocksProxies) {
  if (EnvText("MX_SOCKS5_PORT").empty()) {
    if (std::getenv("MX_TEST_REQUIRE_SOCKS")) FAIL() << "no private SOCKS proxies";
    GTEST_SKIP() << "no private SOCKS proxies (scripts/socks-server)";
  }
  const std::string data = Pattern(300000);
  ServerFile("socks.bin", data);
  struct Proxy {
    std::string level, port;
    bool auth;
  };
  for (const Proxy& p : {Proxy{"4", EnvText("MX_SOCKS4_PORT"), false},
                         Proxy{"5", EnvText("MX_SOCKS5_PORT"), false},
                         Proxy{"5", EnvText("MX_SOCKS5_AUTH_PORT"), true}}) {
    SCOPED_TRACE("SOCKS " + p.level + " on " + p.port);
    THttpCli c;
    TStringStream body;
    c.ReceiveStream = &body;
    c.Timeout = 20;
    c.URL = Url("socks.bin");
    c.SetSocksServer("127.0.0.1");
    c.SetSocksPort(p.port);
    c.SetSocksLevel(p.level);
    if (p.auth) {
      c.SetSocksUsercode(EnvText("MX_SOCKS_USER"));
      c.SetSocksPassword(EnvText("MX_SOCKS_PASS"));
      c.SetSocksAuthentication(socksAuthenticateUsercode);
    }
    int socksConnected = 0;
    c.OnSocksConnected = [&](TObject*, uint16_t e) { socksConnected += e == 0; };
    for (int round = 0; round < 2; ++round) {
      body.SetSize(0);
      ASSERT_NO_THROW(c.Get()) << c.ResponseText();
      EXPECT_EQ(c.ResponseCode(), 200);
      EXPECT_TRUE(body.DataString() == data) << body.Size();
      EXPECT_EQ(socksConnected, round + 1);
    }
    EXPECT_EQ(c.SocksServer(), "127.0.0.1");
  }

  THttpCli c;
  TStringStream body;
  c.ReceiveStream = &body;
  c.Timeout = 20;
  c.URL = Url("socks.bin");
  c.SetSocksServer("127.0.0.1");
  c.SetSocksPort(EnvText("MX_SOCKS5_AUTH_PORT"));
  c.SetSocksUsercode(EnvText("MX_SOCKS_USER"));
  c.SetSocksPassword("wrong-password");
  c.SetSocksAuthentication(socksAuthenticateUsercode);
  std::vector<int> socksErrors;
  c.OnSocksError = [&](TObject*, int e, const std::string&) { socksErrors.push_back(e); };
  for (int round = 0; round < 2; ++round) {
    try {
      c.Get();
      ADD_FAILURE() << "a refused SOCKS login reported as success";
    } catch (const EHttpException& E) {
      EXPECT_EQ(E.ErrorCode(), 404);
      EXPECT_EQ(c.ResponseCode(), 404);
      EXPECT_NE(c.ResponseText().find("(Error #20015)"), std::string::npos) << c.ResponseText();
      EXPECT_EQ(c.DoneError(), 20015);
    }
    EXPECT_EQ(body.Size(), 0);
  }
  EXPECT_EQ(socksErrors, (std::vector<int>{20015, 20015}));
}

// --- Time, size and replies read strictly -----------------------------------------------

namespace {

double SecondsSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A memory stream that cannot grow past a limit: it raises as a memory
// stream past its largest size does (Throw), or stores nothing and says so.
class LimitedStream : public TMemoryStream {
 public:
  LimitedStream(int64_t Limit, bool Throw) : limit_(Limit), throw_(Throw) {}
  int32_t Write(const void* Buffer, int32_t Count) override {
    if (Position() + Count > limit_) {
      if (throw_) throw EStreamError("Out of memory while expanding memory stream");
      return 0;
    }
    return TMemoryStream::Write(Buffer, Count);
  }

 private:
  int64_t limit_;
  bool throw_;
};

}  // namespace

// Timeout is time without progress: a body whose blocks come 0.4 s apart
// for 3.6 s arrives whole under a Timeout of 2 s, with a length or
// without; a header whose lines trickle in is not progress and ends at
// Timeout.
TEST_F(HttpScripted, TimeoutCountsTimeWithoutProgress) {
  cli_.Timeout = 2;
  for (const std::string path : {"/paced/10/1000/400", "/paced-nolen/10/1000/400"}) {
    SCOPED_TRACE(path);
    Reset();
    cli_.URL = Url(path);
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_NO_THROW(cli_.Get()) << cli_.ResponseText() << " after " << cli_.ReceivedBytes();
    EXPECT_TIMED(EXPECT_GE(SecondsSince(t0), 3.4));
    EXPECT_EQ(cli_.ReceivedBytes(), 10000);
    EXPECT_EQ(Body().size(), 10000u);
    EXPECT_EQ(Body().substr(9990), "0123456789");
  }
  Reset();
  cli_.URL = Url("/hostile/slow-header");
  const auto t0 = std::chrono::steady_clock::now();
  try {
    cli_.Get();
    ADD_FAILURE() << "a header without end passed";
  } catch (const EHttpException& E) {
    EXPECT_EQ(E.Message(), "Timeout");
  }
  EXPECT_TIMED(EXPECT_GE(SecondsSince(t0), 1.9));
  EXPECT_TIMED(EXPECT_LT(SecondsSince(t0), 4.0));
  EXPECT_EQ(Body(), "");
}

// Status lines are read strictly: three digits after one space, then a
// space or the end. Anything else is an error, never a success.
TEST_F(HttpScripted, StatusLinesAreReadStrictly) {
  struct Case {
    std::string name, error;  // error empty: success
  };
  const std::vector<Case> cases = {
      {"two-spaces", "Bad status line: HTTP/1.0  404 Not Found"},
      {"four-digits", "Bad status line: HTTP/1.0 2000"},
      {"two-digits", "Bad status line: HTTP/1.0 20 OK"},
      {"letter", "Bad status line: HTTP/1.0 2x0 OK"},
      {"no-reason", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    cli_.URL = Url("/hostile/" + c.name);
    if (c.error.empty()) {
      ASSERT_NO_THROW(cli_.Get());
      EXPECT_EQ(cli_.ResponseCode(), 200);
      EXPECT_EQ(Body(), "body");
      continue;
    }
    try {
      cli_.Get();
      ADD_FAILURE() << "read as " << cli_.ResponseCode() << ", body " << Body();
    } catch (const EHttpException& E) {
      EXPECT_EQ(E.ErrorCode(), 404);
      EXPECT_EQ(E.Message(), c.error);
    }
    EXPECT_EQ(Body(), "");
  }
}

// A receive stream that cannot take a block (it raises, or it stores
// nothing) fails the request; ReceivedBytes counts only what was stored.
TEST_F(HttpScripted, AWriteThatFailsFailsTheRequest) {
  for (const bool raise : {true, false}) {
    SCOPED_TRACE(raise ? "raises" : "short");
    for (const std::string path : {"/size/300000", "/nolen/300000"}) {
      SCOPED_TRACE(path);
      LimitedStream stream(100000, raise);
      cli_.ReceiveStream = &stream;
      cli_.URL = Url(path);
      try {
        cli_.Get();
        ADD_FAILURE() << "a cut document passed: " << stream.Size() << " bytes";
      } catch (const EHttpException& E) {
        EXPECT_EQ(E.ErrorCode(), 5);
        EXPECT_EQ(E.Message().rfind("Error writing the document after ", 0), 0u) << E.Message();
      }
      EXPECT_LE(stream.Size(), 100000);
      EXPECT_EQ(cli_.ReceivedBytes(), stream.Size());
      cli_.ReceiveStream = &body_;
    }
  }
}

// Relocations are resolved against the document that named them, as RFC
// 3986 does: through a proxy a path keeps the host and its port, "//host"
// keeps only the scheme; credentials stay with their host.
TEST_F(HttpScripted, RelocationsResolvedAgainstTheirDocument) {
  struct Case {
    bool proxy;
    std::string url, to, firstLine;
  };
  const std::string here = "127.0.0.1:" + server_.Port();
  const std::vector<Case> cases = {
      {true, "http://docs.example:8123/redirect", "/doc", "GET http://docs.example:8123/doc HTTP/1.0"},
      {true, "http://docs.example:8123/redirect", "sub/./x/../y?q=1",
       "GET http://docs.example:8123/sub/y?q=1 HTTP/1.0"},
      {true, "http://docs.example:8123/redirect", "//otherhost/doc", "GET http://otherhost/doc HTTP/1.0"},
      {true, "http://docs.example:8123/redirect", "//otherhost", "GET http://otherhost/ HTTP/1.0"},
      {false, "http://" + here + "/redirect", "//" + here + "/echo/scheme-relative",
       "GET /echo/scheme-relative HTTP/1.0"},
      {false, "http://" + here + "/redirect", "./echo/./a/../b#part", "GET /echo/b HTTP/1.0"},
      {false, "http://" + here + "/redirect", "http:echo/old-style", "GET /echo/old-style HTTP/1.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url + " -> " + c.to);
    Reset();
    cli_.Proxy = c.proxy ? "127.0.0.1" : "";
    cli_.ProxyPort = server_.Port();
    cli_.URL = c.url + "?to=" + c.to;
    ASSERT_NO_THROW(cli_.Get()) << cli_.ResponseText();
    EXPECT_EQ(Body().substr(0, Body().find("\r\n")), c.firstLine);
  }
  // Credentials for docs.example:8123 go there again, not to otherhost.
  const std::string auth = "Authorization: Basic " + Base64Text("anna:tajne");
  cli_.Proxy = "127.0.0.1";
  for (const auto& [to, sent] : {std::pair<std::string, bool>{"/doc", true},
                                 std::pair<std::string, bool>{"//otherhost:8123/doc", false}}) {
    SCOPED_TRACE(to);
    Reset();
    cli_.Username.clear();
    cli_.Password.clear();
    cli_.URL = "http://anna:tajne@docs.example:8123/redirect?to=" + to;
    ASSERT_NO_THROW(cli_.Get()) << cli_.ResponseText();
    EXPECT_EQ(Body().find(auth) != std::string::npos, sent) << Body();
  }
  cli_.Proxy.clear();
}

TEST(Url, ResolvedAsRfc3986) {
  // RFC 3986, 5.4.1 and 5.4.2, on its base.
  const std::string base = "http://a/b/c/d;p?q";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"g", "http://a/b/c/g"},           {"./g", "http://a/b/c/g"},
      {"g/", "http://a/b/c/g/"},         {"/g", "http://a/g"},
      {"//g", "http://g/"},              {"?y", "http://a/b/c/d;p?y"},
      {"g?y", "http://a/b/c/g?y"},       {"#s", "http://a/b/c/d;p?q"},
      {"", "http://a/b/c/d;p?q"},        {"../g", "http://a/b/g"},
      {"../..", "http://a/"},            {"../../../g", "http://a/g"},
      {"/./g", "http://a/g"},            {"g/../h", "http://a/b/c/h"},
      {"HTTP://X:81/Y", "http://X:81/Y"}, {"http:g", "http://a/b/c/g"},
      {"https://s/p", "https://s/p"},    {"//[::1]:8080", "http://[::1]:8080/"},
  };
  for (const auto& [ref, want] : cases) EXPECT_EQ(ResolveUrl(base, ref), want) << ref;
}

// A URL with an IPv6 literal is parsed and connected to.
TEST(HttpIpv6, LiteralUrlsConnect) {
  ScriptServer server({"ipv6"}, "http_server.py");
  ASSERT_TRUE(server.Started());
  THttpCli cli;
  TStringStream body;
  cli.ReceiveStream = &body;
  cli.Timeout = 10;
  cli.URL = "http://[::1]:" + server.Port() + "/echo/v6";
  ASSERT_NO_THROW(cli.Get()) << cli.ResponseText();
  EXPECT_EQ(body.DataString().substr(0, body.DataString().find("\r\n")), "GET /echo/v6 HTTP/1.0");
  EXPECT_NE(body.DataString().find("Host: [::1]:" + server.Port() + "\r\n"), std::string::npos)
      << body.DataString();
  // A relocation to a path on it stays there.
  body.SetSize(0);
  cli.URL = "http://[::1]:" + server.Port() + "/redirect?to=/echo/again";
  ASSERT_NO_THROW(cli.Get()) << cli.ResponseText();
  EXPECT_EQ(body.DataString().substr(0, body.DataString().find("\r\n")), "GET /echo/again HTTP/1.0");
}

// Whole-reply limits: ReplyTimeLimit ends a body that keeps flowing past
// it, ReplySizeLimit a body without a length (at the close or chunked)
// past it, each as a clear failure with no more bytes kept than the limit;
// a Content-Length above ReplySizeLimit fails before a byte is kept.
TEST_F(HttpScripted, WholeReplyLimits) {
  struct Case {
    std::string path;
    int timeLimit;
    int64_t sizeLimit;
    std::string error;  // empty: success
    int64_t bytes;      // kept: exactly (success) or at most (failure)
  };
  const std::vector<Case> cases = {
      {"/paced/10/1000/300", 1, 0, "Reply not whole within ReplyTimeLimit (1 s) after ", 9000},
      {"/hostile/endless-body", 0, 1 << 20,
       "Document without a length longer than ReplySizeLimit (1048576 bytes)", 1 << 20},
      {"/hostile/endless-chunks", 0, 1 << 20,
       "Document without a length longer than ReplySizeLimit (1048576 bytes)", 1 << 20},
      {"/hostile/slow-header", 1, 0, "Reply not whole within ReplyTimeLimit (1 s)", 0},
      {"/size/2000000", 1, 1 << 20,
       "Document longer than ReplySizeLimit (1048576 bytes): Content-Length 2000000", 0},
      {"/hostile/huge-length", 0, 1 << 20,
       "Document longer than ReplySizeLimit (1048576 bytes): Content-Length 50000000000", 0},
      {"/size/1048576", 1, 1 << 20, "", 1 << 20},
      {"/nolen/3000", 1, 3000, "", 3000},
  };
  cli_.Timeout = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Reset();
    cli_.ReplyTimeLimit = c.timeLimit;
    cli_.ReplySizeLimit = c.sizeLimit;
    cli_.URL = Url(c.path);
    const auto t0 = std::chrono::steady_clock::now();
    if (c.error.empty()) {
      ASSERT_NO_THROW(cli_.Get()) << cli_.ResponseText();
      EXPECT_EQ(static_cast<int64_t>(Body().size()), c.bytes);
    } else {
      try {
        cli_.Get();
        ADD_FAILURE() << "passed with " << Body().size() << " bytes";
      } catch (const EHttpException& E) {
        EXPECT_EQ(E.Message().substr(0, c.error.size()), c.error);
        EXPECT_EQ(E.ErrorCode(), c.path == "/hostile/slow-header" ? 404 : 5);
      }
      EXPECT_LE(static_cast<int64_t>(Body().size()), c.bytes);
    }
    EXPECT_TIMED(EXPECT_LT(SecondsSince(t0), 3.0));
  }
}

// A 304 writes nothing into the receive stream, whatever its header says;
// a relocation's Content-Range is no Range of the next request: response
// headers never change what the client sends.
TEST_F(HttpScripted, BodilessRepliesAndResponseHeadersChangeNothing) {
  body_.WriteString("kept");
  cli_.ModifiedSince = EncodeDate(2026, 1, 1);
  cli_.URL = Url("/hostile/not-modified");
  ASSERT_NO_THROW(cli_.Get()) << cli_.ResponseText();
  EXPECT_EQ(cli_.ResponseCode(), 304);
  EXPECT_EQ(Body(), "kept");
  EXPECT_EQ(cli_.ReceivedBytes(), 0);
  cli_.ModifiedSince = 0;

  Reset();
  cli_.URL = Url("/hostile/range-relocation");
  ASSERT_NO_THROW(cli_.Get()) << cli_.ResponseText();
  EXPECT_EQ(Body().substr(0, Body().find("\r\n")), "GET /echo/after-range HTTP/1.0");
  EXPECT_EQ(Body().find("Range:"), std::string::npos) << Body();
  EXPECT_EQ(cli_.ContentRangeBegin, "");
  EXPECT_EQ(cli_.ContentRangeEnd, "");
}

// What a request line cannot carry never reaches it from a relocation: a
// CR, a NUL, spaces and other bytes of its path go out percent-encoded;
// a host with such bytes, or with a zone, is refused.
TEST_F(HttpScripted, RelocationBytesNeverReachTheRequestLine) {
  struct Case {
    std::string to;         // URL-encoded into the query of /redirect
    std::string firstLine;  // or the failure's text
  };
  const std::string here = "http://127.0.0.1:" + server_.Port();
  const std::vector<Case> cases = {
      {"/echo/doc%0DX-Evil:%201", "GET /echo/doc%0DX-Evil:%201 HTTP/1.0"},
      {"/echo/a%00b%20c%09d", "GET /echo/a%00b%20c%09d HTTP/1.0"},
      {"/echo/x%7Cy%22z%3C%3E?q=%5E%60", "GET /echo/x%7Cy%22z%3C%3E?q=%5E%60 HTTP/1.0"},
      {here + "%0DX-Evil:%201/echo/host",
       "Relocation to a bad address: " + here + "\rX-Evil: 1/echo/host"},
      {"http://[fe80::1%2525eth0]:" + server_.Port() + "/echo/zone",
       "Relocation to a bad address: http://[fe80::1%25eth0]:" + server_.Port() + "/echo/zone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    Reset();
    cli_.URL = Url("/redirect?to=" + c.to);
    if (c.firstLine.rfind("GET ", 0) == 0) {
      ASSERT_NO_THROW(cli_.Get()) << cli_.ResponseText();
      EXPECT_EQ(Body().substr(0, Body().find("\r\n")), c.firstLine);
      continue;
    }
    try {
      cli_.Get();
      ADD_FAILURE() << "followed: " << Body().substr(0, 80);
    } catch (const EHttpException& E) {
      EXPECT_EQ(E.ErrorCode(), 404);
      EXPECT_EQ(E.Message(), c.firstLine);
    }
  }
}

// Every line of a request passes one gate: a CR, LF or NUL in any header
// value a caller sets (or a handler writes), or in the host a proxy is
// asked for, refuses the whole request before a byte of it is sent. The
// URL's path and query go out percent-encoded instead.
TEST_F(HttpScripted, EveryCallerTextPassesTheRequestGate) {
  using Setter = std::function<void(THttpCli&, const std::string&)>;
  struct Case {
    std::string header;  // the line the refusal names
    Setter set;
  };
  const std::vector<Case> cases = {
      {"User-Agent", [](THttpCli& c, const std::string& v) { c.Agent = v; }},
      {"Accept", [](THttpCli& c, const std::string& v) { c.Accept = v; }},
      {"Referer", [](THttpCli& c, const std::string& v) { c.Reference = v; }},
      {"From", [](THttpCli& c, const std::string& v) { c.Sender = v; }},
      {"Accept-Language", [](THttpCli& c, const std::string& v) { c.AcceptLanguage = v; }},
      {"Cookie", [](THttpCli& c, const std::string& v) { c.Cookie = v; }},
      {"Range", [](THttpCli& c, const std::string& v) { c.ContentRangeBegin = "1" + v; }},
      {"Range", [](THttpCli& c, const std::string& v) { c.ContentRangeEnd = "2" + v; }},
      {"Content-Type", [](THttpCli& c, const std::string& v) { c.ContentTypePost = "a/b" + v; }},
      {"X-Own",
       [](THttpCli& c, const std::string& v) {
         c.OnBeforeHeaderSend = [v](TObject*, const std::string&, std::vector<std::string>& h) {
           h.push_back("X-Own: " + v);
         };
       }},
      {"HTTP request line",
       [this](THttpCli& c, const std::string& v) {
         c.URL = "http://docs.example" + v + "/doc";
         c.Proxy = "127.0.0.1";
         c.ProxyPort = server_.Port();
       }},
  };
  const std::vector<std::pair<std::string, std::string>> injections = {
      {"\r\nX-Injected: 1", "a line break"},
      {"\nX-Injected: 1", "a line break"},
      {"\rX-Injected: 1", "a line break"},
      {std::string("\0X-Injected: 1", 14), "a NUL byte"}};
  TStringStream post("name=value");
  for (const Case& c : cases) {
    for (const auto& [injected, what] : injections) {
      SCOPED_TRACE(c.header + " with " + what);
      THttpCli cli;
      cli.Timeout = 10;
      cli.ReceiveStream = &body_;
      cli.PostStream = &post;
      cli.URL = Url("/echo/gate");
      c.set(cli, "value" + injected);
      const size_t before = server_.Received().size();
      try {
        cli.Post();
        ADD_FAILURE() << "sent: " << Body().substr(0, 200);
      } catch (const EHttpException& E) {
        EXPECT_EQ(E.ErrorCode(), 3);
        const std::string name =
            c.header == "HTTP request line" ? c.header : "HTTP header " + c.header;
        EXPECT_EQ(E.Message(), name + " contains " + what);
      }
      EXPECT_EQ(server_.Received().substr(before), "");
    }
  }
  EXPECT_EQ(server_.Received().find("X-Injected"), std::string::npos);

  struct Path {
    std::string path, requestLine;
  };
  const std::vector<Path> paths = {
      {"/echo/x\r\nX-Injected: 1", "GET /echo/x%0D%0AX-Injected:%201 HTTP/1.0"},
      {"/echo/a b", "GET /echo/a%20b HTTP/1.0"},
      {"/echo/a\rb", "GET /echo/a%0Db HTTP/1.0"},
      {std::string("/echo/a\0b", 9), "GET /echo/a%00b HTTP/1.0"},
      {"/echo/q?x=1 2&y=\n", "GET /echo/q?x=1%202&y=%0A HTTP/1.0"},
      {"/echo/p%20q", "GET /echo/p%20q HTTP/1.0"},
      // A fragment belongs to the client: it never reaches the server.
      {"/echo/f?x=1#part\r\nX-Injected: 1", "GET /echo/f?x=1 HTTP/1.0"},
  };
  for (const Path& p : paths) {
    SCOPED_TRACE(p.requestLine);
    Reset();
    const size_t before = server_.Received().size();
    cli_.URL = Url(p.path);
    ASSERT_NO_THROW(cli_.Get()) << cli_.ResponseText();
    const std::string received = server_.Received().substr(before);
    EXPECT_EQ(received.substr(0, received.find("\r\n")), p.requestLine);
    EXPECT_EQ(received.find("\r\nX-Injected"), std::string::npos) << received;
  }
  // Through a proxy the absolute URL carries the path encoded.
  Reset();
  THttpCli viaProxy;
  viaProxy.ReceiveStream = &body_;
  viaProxy.URL = "http://docs.example/a b?c=\r\nX-Injected: 1";
  viaProxy.Proxy = "127.0.0.1";
  viaProxy.ProxyPort = server_.Port();
  ASSERT_NO_THROW(viaProxy.Get());
  EXPECT_EQ(Body().substr(0, Body().find("\r\n")),
            "GET http://docs.example/a%20b?c=%0D%0AX-Injected:%201 HTTP/1.0");
}

// A status counts for what it says: a Location line is followed on a
// redirection only; any other status keeps its own body (a 4xx or 5xx is
// an error, a 2xx the document) and no request goes to the place it names.
// A redirection without a usable location is no document, whatever its
// body says.
TEST_F(HttpScripted, AStatusCountsForWhatItSays) {
  ScriptServer elsewhere({}, "http_server.py");
  ASSERT_TRUE(elsewhere.Started());
  const std::string there = "http://127.0.0.1:" + elsewhere.Port() + "/echo/doc";
  struct Case {
    std::string path;
    int code;              // of the exception; 0: success
    std::string message;   // the exception's, or the body
    bool followed = false;
  };
  const std::vector<Case> cases = {
      {"/status/404?body=gone&location=" + there, 404, "Not Found"},
      {"/status/500?body=broken&location=" + there, 500, "Internal Server Error"},
      {"/status/403?body=no&location=" + there, 403, "Forbidden"},
      {"/status/401?body=who&location=" + there, 401, "Unauthorized"},
      {"/status/200?body=own&location=" + there, 0, "own"},
      {"/status/201?body=created&location=" + there, 0, "created"},
      {"/status/302?body=moved,%20nowhere.", 404,
       "Redirection without a usable location: HTTP/1.0 302 Found"},
      {"/status/302?body=moved,%20nowhere.&location=", 404,
       "Redirection without a usable location: HTTP/1.0 302 Found"},
      {"/status/300?body=moved,%20nowhere.", 404,
       "Redirection without a usable location: HTTP/1.0 300 Multiple Choices"},
      {"/status/305?body=proxy&location=" + there, 404,
       "Redirection without a usable location: HTTP/1.0 305 Use Proxy"},
      {"/status/307?location=" + there, 0, "GET /echo/doc HTTP/1.0", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Reset();
    const size_t before = elsewhere.Received().size();
    cli_.URL = Url(c.path);
    if (c.code == 0) {
      ASSERT_NO_THROW(cli_.Get()) << cli_.ResponseText();
      EXPECT_EQ(Body().substr(0, c.followed ? Body().find("\r\n") : std::string::npos), c.message);
    } else {
      try {
        cli_.Get();
        ADD_FAILURE() << "a success: " << cli_.ResponseCode() << " " << Body().substr(0, 80);
      } catch (const EHttpException& E) {
        EXPECT_EQ(E.ErrorCode(), c.code);
        EXPECT_EQ(E.Message(), c.message);
      }
    }
    EXPECT_EQ(elsewhere.Received().size() > before, c.followed);
  }
}

// The Host line names the port of the document asked for, unless it is
// 80: directly, through a proxy and after a relocation to another port.
TEST_F(HttpScripted, TheHostLineNamesThePort) {
  ScriptServer other({}, "http_server.py");
  ASSERT_TRUE(other.Started());
  cli_.URL = Url("/redirect?to=http://127.0.0.1:" + other.Port() + "/echo/moved");
  ASSERT_NO_THROW(cli_.Get());
  EXPECT_NE(server_.Received().find("\r\nHost: 127.0.0.1:" + server_.Port() + "\r\n"),
            std::string::npos);
  EXPECT_NE(Body().find("\r\nHost: 127.0.0.1:" + other.Port() + "\r\n"), std::string::npos)
      << Body();
  for (const std::string& port : {std::string(":8080"), std::string(""), std::string(":80")}) {
    Reset();
    THttpCli viaProxy;
    viaProxy.ReceiveStream = &body_;
    viaProxy.URL = "http://docs.example" + port + "/a";
    viaProxy.Proxy = "127.0.0.1";
    viaProxy.ProxyPort = server_.Port();
    ASSERT_NO_THROW(viaProxy.Get());
    EXPECT_NE(Body().find(std::string("\r\nHost: docs.example") + (port == ":8080" ? port : "") +
                          "\r\n"),
              std::string::npos)
        << Body();
  }
}

// An IPv6 literal with a zone is no address to connect to: the request
// fails at once; a SOCKS proxy's refusal is told in its words.
TEST(HttpAddresses, BadLiteralsAndSocksRefusalsFailClearly) {
  THttpCli cli;
  cli.Timeout = 10;
  cli.URL = "http://[fe80::1%25eth0]:8080/doc";
  const auto t0 = std::chrono::steady_clock::now();
  try {
    cli.Get();
    ADD_FAILURE() << "a zone literal passed";
  } catch (const EHttpException& E) {
    EXPECT_EQ(E.Message(), "Bad IPv6 address: fe80::1%25eth0");
  }
  EXPECT_TIMED(EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2)));

  ScriptServer socks({"socks5", "5"});
  ASSERT_TRUE(socks.Started());
  cli.URL = "http://127.0.0.1:9/doc";
  cli.SetSocksServer("127.0.0.1");
  cli.SetSocksPort(socks.Port());
  try {
    cli.Get();
    ADD_FAILURE() << "a refused SOCKS connection passed";
  } catch (const EHttpException& E) {
    EXPECT_EQ(E.Message(), "SOCKS: connection refused (Error #20008)");
  }
}

// The Cookie and the credentials the caller set go only to the origin
// (scheme, host and port) of the URL: again on a relocation within it,
// never on one to another port or host name, directly or through a proxy,
// where another scheme is another origin too (ftp://h and http://h, also
// on one port) and a port left out is the scheme's own.
TEST_F(HttpScripted, ACookieStaysWithItsOrigin) {
  ScriptServer other{{}, "http_server.py"};
  ASSERT_TRUE(other.Started());
  const std::string cookie = "Cookie: sid=s3cret\r\n";
  struct Case {
    bool proxy;
    std::string url, to;
    bool sent;
  };
  const std::string here = "127.0.0.1:" + server_.Port();
  const std::vector<Case> cases = {
      {false, "http://" + here + "/redirect", "/echo/same", true},
      {false, "http://" + here + "/redirect", "http://" + here + "/echo/again", true},
      {false, "http://" + here + "/redirect", "http://127.0.0.1:" + other.Port() + "/echo/port",
       false},
      {false, "http://" + here + "/redirect", "http://localhost:" + server_.Port() + "/echo/name",
       false},
      {true, "http://docs.example:8123/redirect", "/doc", true},
      {true, "http://docs.example:8123/redirect", "//otherhost:8123/doc", false},
      {true, "http://docs.example:8123/redirect", "//docs.example:8124/doc", false},
      {true, "ftp://127.0.0.2/redirect", "http://127.0.0.2/doc", false},
      {true, "ftp://h:80/redirect", "http://h:80/doc", false},
      {true, "http://docs.example/redirect", "http://docs.example:80/doc", true},
  };
  const std::string auth = "Authorization: Basic " + Base64Text("anna:tajne") + "\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url + " -> " + c.to);
    Reset();
    THttpCli cli;
    cli.Timeout = 10;
    cli.ReceiveStream = &body_;
    cli.Cookie = "sid=s3cret";
    cli.Username = "anna";
    cli.Password = "tajne";
    if (c.proxy) {
      cli.Proxy = "127.0.0.1";
      cli.ProxyPort = server_.Port();
    }
    const size_t before = server_.Received().size();
    cli.URL = c.url + "?to=" + c.to;
    ASSERT_NO_THROW(cli.Get()) << cli.ResponseText();
    // The first request had it; the echo is the relocated one.
    EXPECT_NE(server_.Received().find(cookie, before), std::string::npos);
    EXPECT_NE(server_.Received().find(auth, before), std::string::npos);
    EXPECT_EQ(Body().find(cookie) != std::string::npos, c.sent) << Body();
    EXPECT_EQ(Body().find(auth) != std::string::npos, c.sent) << Body();
  }
}

// A URL's host goes out as a name: an international one as its A-label in
// the request line and the Host line, and one that is no name (a blank, a
// control byte, nothing, a name IDNA refuses) fails the request before
// anything is looked up or sent, directly and through a proxy.
TEST_F(HttpScripted, AUrlHostGoesOutAsAName) {
  THttpCli viaProxy;
  viaProxy.ReceiveStream = &body_;
  viaProxy.Timeout = 10;
  viaProxy.Proxy = "127.0.0.1";
  viaProxy.ProxyPort = server_.Port();
  viaProxy.URL = "http://P\xD8\xCDklad.cz:8123/x";
  ASSERT_NO_THROW(viaProxy.Get()) << viaProxy.ResponseText();
  EXPECT_EQ(Body().substr(0, Body().find("\r\n")), "GET http://xn--pklad-zsa96e.cz:8123/x HTTP/1.0");
  EXPECT_NE(Body().find("\r\nHost: xn--pklad-zsa96e.cz:8123\r\n"), std::string::npos) << Body();

  for (const std::string& host : {std::string("a b.test"), std::string("a\x01" "b.test"),
                                 std::string("a\tb.test"), std::string(),
                                 std::string("\xE8\x81.cz")}) {
    for (const bool proxy : {false, true}) {
      SCOPED_TRACE(host + (proxy ? " through the proxy" : " directly"));
      Reset();
      const size_t before = server_.Received().size();
      THttpCli cli;
      cli.ReceiveStream = &body_;
      cli.Timeout = 10;
      if (proxy) {
        cli.Proxy = "127.0.0.1";
        cli.ProxyPort = server_.Port();
      }
      cli.URL = "http://" + host + ":8123/x";
      try {
        cli.Get();
        ADD_FAILURE() << Body();
      } catch (const EHttpException& E) {
        EXPECT_EQ(E.ErrorCode(), 404);
        EXPECT_EQ(E.Message(), "Bad host name in URL: " + host);
      }
      EXPECT_EQ(server_.Received().size(), before);
      EXPECT_EQ(Body(), "");
    }
  }
  // A line break in the host is the request gate's refusal, directly too.
  THttpCli direct;
  direct.ReceiveStream = &body_;
  direct.URL = "http://docs.example\r\nX-Injected: 1/x";
  try {
    direct.Get();
    ADD_FAILURE() << Body();
  } catch (const EHttpException& E) {
    EXPECT_EQ(E.ErrorCode(), 3);
    EXPECT_EQ(E.Message(), "HTTP header Host contains a line break");
  }
}

// A POST answered 307 or 308 posts the same body to the new place; 301,
// 302 and 303 go on as a GET without it.
TEST_F(HttpScripted, APostRelocatedBy307Or308StaysAPost) {
  struct Case {
    int code;
    bool post;
  };
  for (const Case& c : {Case{307, true}, Case{308, true}, Case{301, false}, Case{302, false},
                        Case{303, false}}) {
    SCOPED_TRACE(c.code);
    Reset();
    TStringStream post("k=v&x=1");
    cli_.PostStream = &post;
    cli_.URL = Url("/redirect?code=" + std::to_string(c.code) + "&to=/echo/doc");
    ASSERT_NO_THROW(cli_.Post()) << cli_.ResponseText();
    EXPECT_EQ(Body().substr(0, Body().find("\r\n")),
              std::string(c.post ? "POST" : "GET") + " /echo/doc HTTP/1.0");
    EXPECT_EQ(Body().find("\r\nBODY k=v&x=1") != std::string::npos, c.post) << Body();
    EXPECT_EQ(cli_.CurrentRequest(), c.post ? httpRqPost : httpRqGet);
    if (c.post) {
      EXPECT_EQ(cli_.SentBytes(), 7);
    }
  }
  cli_.PostStream = nullptr;
}

// URLs as servers read them: the program's texts (Windows-1250) go out as
// percent-encoded UTF-8, bytes of a server's Location as they came; a
// query without a path asks for "/"; a scheme in any case is a scheme;
// user and password are percent-decoded.
TEST_F(HttpScripted, UrlsGoOutAsServersReadThem) {
  struct Case {
    std::string url;          // after "http://127.0.0.1:P", or a whole URL
    std::string requestLine;  // what the server received first
  };
  const std::string here = "127.0.0.1:" + server_.Port();
  const std::vector<Case> cases = {
      {"http://" + here + "/echo/p\xF8\xEDli\x9A?q=\xE8" "aj",
       "GET /echo/p%C5%99%C3%ADli%C5%A1?q=%C4%8Daj HTTP/1.0"},
      {"http://" + here + "?x=1", "GET /?x=1 HTTP/1.0"},
      {"HTTP://" + here + "/echo/caps", "GET /echo/caps HTTP/1.0"},
      {"hTtP://" + here + "/echo/mixed", "GET /echo/mixed HTTP/1.0"},
      {"http://" + here + "/redirect?to=/echo/%F8%9A",
       "GET /redirect?to=/echo/%F8%9A HTTP/1.0\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    Reset();
    const size_t before = server_.Received().size();
    cli_.URL = c.url;
    try {
      cli_.Get();
    } catch (const EHttpException& E) {
      EXPECT_EQ(E.ErrorCode(), 404) << E.Message();  // "/?x=1" is no document here
    }
    const std::string received = server_.Received().substr(before);
    EXPECT_EQ(received.substr(0, c.requestLine.size()), c.requestLine) << received;
  }
  // The relocation's bytes (the last case) went on as they came, not taken
  // to UTF-8.
  EXPECT_EQ(Body().substr(0, Body().find("\r\n")), "GET /echo/%F8%9A HTTP/1.0");
  // Through a proxy the absolute URL says the same.
  Reset();
  THttpCli viaProxy;
  viaProxy.ReceiveStream = &body_;
  viaProxy.Proxy = "127.0.0.1";
  viaProxy.ProxyPort = server_.Port();
  const std::vector<std::pair<std::string, std::string>> proxied = {
      {"http://docs.example:8123?x=1", "GET http://docs.example:8123/?x=1 HTTP/1.0"},
      {"HTTP://docs.example/\xE8", "GET http://docs.example/%C4%8D HTTP/1.0"}};
  for (const auto& [url, line] : proxied) {
    Reset();
    viaProxy.URL = url;
    ASSERT_NO_THROW(viaProxy.Get()) << viaProxy.ResponseText();
    EXPECT_EQ(Body().substr(0, Body().find("\r\n")), line);
  }
  // "%40" and "%3A" in the credentials are the "@" and ":" they stand for.
  Reset();
  cli_.Username.clear();
  cli_.Password.clear();
  cli_.URL = "http://u%40x:p%3Aw@" + here + "/echo/credentials";
  ASSERT_NO_THROW(cli_.Get()) << cli_.ResponseText();
  EXPECT_NE(Body().find("Authorization: Basic " + Base64Text("u@x:p:w") + "\r\n"),
            std::string::npos)
      << Body();
}

// A NUL in the SOCKS 4 user code would end it there and hand the proxy the
// rest as tunnelled bytes: the request is refused before the proxy is
// connected to, as one too long for the proxy's request is.
TEST(HttpSocks, ATextTheHandshakeCannotCarryIsRefused) {
  ScriptServer socks({"socks4", "90"});
  ASSERT_TRUE(socks.Started());
  THttpCli cli;
  TStringStream body;
  cli.ReceiveStream = &body;
  cli.Timeout = 10;
  cli.URL = "http://127.0.0.1:9/x";
  cli.SetSocksServer("127.0.0.1");
  cli.SetSocksPort(socks.Port());
  cli.SetSocksLevel("4");
  const char user[] = "u\0GET /evil HTTP/1.0";
  cli.SetSocksUsercode(std::string(user, sizeof user - 1));
  const auto t0 = std::chrono::steady_clock::now();
  try {
    cli.Get();
    ADD_FAILURE() << "sent: " << body.DataString().substr(0, 80);
  } catch (const EHttpException& E) {
    EXPECT_EQ(E.ErrorCode(), 404);
    EXPECT_EQ(E.Message(), "can't connect: SOCKS user code contains a NUL byte");
  }
  EXPECT_TIMED(EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2)));
  // A user code too long for the request fails as soon, never at Timeout.
  cli.SetSocksServer("127.0.0.1");
  cli.SetSocksPort(socks.Port());
  cli.SetSocksLevel("4");
  cli.SetSocksUsercode(std::string(300, 'u'));
  const auto t1 = std::chrono::steady_clock::now();
  try {
    cli.Get();
    ADD_FAILURE() << "sent: " << body.DataString().substr(0, 80);
  } catch (const EHttpException& E) {
    EXPECT_EQ(E.Message(), "can't connect: connect: socks request too long");
  }
  EXPECT_TIMED(EXPECT_LT(std::chrono::steady_clock::now() - t1, std::chrono::seconds(2)));
  EXPECT_EQ(socks.Received(), "");
  EXPECT_EQ(body.DataString(), "");
}
