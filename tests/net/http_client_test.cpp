// URL parsing and the HTTP client against the tests' scripted server.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "net/http_cli.h"
#include "net/url.h"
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
      {"HTTP://host.example/p", "", "http", "", "", "", "", "/host.example/p"},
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
      "Host: 127.0.0.1\r\n"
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
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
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
