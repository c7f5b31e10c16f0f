// The FTP client against the private pure-ftpd (scripts/ftp-server) and the
// tests' scripted server for the faults a real one does not make.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "net/ftp_client.h"
#include "tests/export/external_tools.h"
#include "tests/net/script_server_support.h"
#include "tests/net/smtp_test_support.h"

namespace {

std::string RandomFtpBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng() & 0xFF);
  return s;
}

void WriteFile(const std::string& name, const std::string& data) {
  std::ofstream(name, std::ios::binary) << data;
}

std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file in the server's folder, readable and replaceable by its sessions.
void ServerFile(const std::string& name, const std::string& data) {
  const std::string path = EnvText("MX_FTP_HOME") + "/" + name;
  WriteFile(path, data);
  chmod(path.c_str(), 0666);
}

bool Contains(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

class FtpRealServer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (EnvText("MX_FTP_PORT").empty()) {
      if (std::getenv("MX_TEST_REQUIRE_FTP")) FAIL() << "no private FTP server";
      GTEST_SKIP() << "no private FTP server (scripts/ftp-server)";
    }
    Configure(cli_);
  }
  void Configure(TFtpClient& c) {
    c.SetHostName(EnvText("MX_FTP_HOST"));
    c.SetPort(EnvText("MX_FTP_PORT"));
    c.SetUserName(EnvText("MX_FTP_USER"));
    c.SetPassWord(EnvText("MX_FTP_PASS"));
    c.SetTimeout(20);
    c.OnDisplay = [this](TObject*, std::string& m) { display_.push_back(m); };
    c.OnCommand = [this](TObject*, std::string& m) { commands_.push_back(m); };
  }
  std::string Local(const std::string& name) { return dir_.Path() + name; }
  // Logs in and sets the binary type by a raw command, as the program does.
  static bool OpenBinary(TFtpClient& c) {
    if (!c.Open()) return false;
    c.SetLocalFileName("TYPE I");
    return c.Quote();
  }

  ScratchDir dir_;
  TFtpClient cli_;
  std::vector<std::string> display_, commands_;
};

}  // namespace

// Log in, change directory, set the type by a raw command; the password is
// sent but never shown.
TEST_F(FtpRealServer, OpenCwdQuoteAndTheHiddenPassword) {
  std::filesystem::create_directories(EnvText("MX_FTP_HOME") + "/sub");
  ASSERT_TRUE(cli_.Open()) << cli_.ErrorMessage();
  EXPECT_TRUE(cli_.ControlConnected());
  EXPECT_EQ(cli_.ErrorMessage(), "");
  cli_.SetHostDirName("sub");
  EXPECT_TRUE(cli_.Cwd()) << cli_.ErrorMessage();
  cli_.SetHostDirName("no-such-folder");
  EXPECT_FALSE(cli_.Cwd());
  EXPECT_EQ(cli_.ErrorMessage().substr(0, 4), "550 ");
  cli_.SetLocalFileName("TYPE I");
  EXPECT_TRUE(cli_.Quote()) << cli_.ErrorMessage();
  cli_.SetHostDirName("");
  EXPECT_FALSE(cli_.Cwd());  // raises inside: nothing sent
  EXPECT_TRUE(cli_.Abort());
  EXPECT_FALSE(cli_.ControlConnected());
  EXPECT_TRUE(Contains(display_, "> PASS ********"));
  EXPECT_TRUE(Contains(commands_, "PASS ********"));
  EXPECT_FALSE(Contains(display_, EnvText("MX_FTP_PASS")));
  EXPECT_FALSE(Contains(commands_, EnvText("MX_FTP_PASS")));
}

// Get and Put of 0 bytes, 1 byte and 8 MB, passive and active, the bytes
// compared both ways; progress counts every byte.
TEST_F(FtpRealServer, GetAndPutInBothModes) {
  for (const bool passive : {true, false}) {
    cli_.SetPassive(passive);
    ASSERT_TRUE(OpenBinary(cli_)) << cli_.ErrorMessage();
    for (const size_t size : {size_t{0}, size_t{1}, size_t{8} << 20}) {
      SCOPED_TRACE(std::string(passive ? "passive, " : "active, ") + std::to_string(size));
      const std::string name = "f" + std::to_string(size) + (passive ? "p" : "a");
      const std::string data = RandomFtpBytes(size, static_cast<unsigned>(size) + passive);
      ServerFile(name + ".get", data);
      int64_t progress = 0;
      cli_.OnProgress = [&](TObject*, int64_t n, bool&) { progress = n; };
      cli_.SetHostFileName(name + ".get");
      cli_.SetLocalFileName(Local(name));
      ASSERT_TRUE(cli_.Get()) << cli_.ErrorMessage();
      EXPECT_TRUE(ReadFile(Local(name)) == data);
      EXPECT_EQ(cli_.TransferredBytes(), static_cast<int64_t>(size));
      EXPECT_EQ(cli_.ResumePosition(), 0);
      if (size > 0) {
        EXPECT_EQ(progress, static_cast<int64_t>(size));
      }

      cli_.SetHostFileName(name + ".put");
      ASSERT_TRUE(cli_.Put()) << cli_.ErrorMessage();
      EXPECT_TRUE(ReadFile(EnvText("MX_FTP_HOME") + "/" + name + ".put") == data);
    }
    EXPECT_TRUE(Contains(commands_, passive ? "PASV" : "PORT 127,0,0,1,"));
    EXPECT_TRUE(cli_.Quit()) << cli_.ErrorMessage();
    EXPECT_FALSE(cli_.ControlConnected());
  }
}

// A download resumes behind the bytes the local file holds; a listing names
// the files; a missing file fails with the server's line and leaves the
// empty local file; a wrong password fails with the 530 line.
TEST_F(FtpRealServer, ResumeListingAndFailures) {
  const std::string data = RandomFtpBytes(300000, 7);
  ServerFile("resume.bin", data);
  WriteFile(Local("resume.bin"), data.substr(0, 100000));
  cli_.SetPassive(true);
  ASSERT_TRUE(OpenBinary(cli_)) << cli_.ErrorMessage();
  cli_.SetHostFileName("resume.bin");
  cli_.SetLocalFileName(Local("resume.bin"));
  ASSERT_TRUE(cli_.RestartGet()) << cli_.ErrorMessage();
  EXPECT_TRUE(Contains(commands_, "REST 100000"));
  EXPECT_EQ(cli_.TransferredBytes(), 200000);
  EXPECT_TRUE(ReadFile(Local("resume.bin")) == data);

  cli_.SetHostFileName("");
  cli_.SetLocalFileName(Local("list.txt"));
  ASSERT_TRUE(cli_.List()) << cli_.ErrorMessage();
  EXPECT_NE(ReadFile(Local("list.txt")).find("resume.bin"), std::string::npos);
  // The listing line by line to OnDisplayFile, no file made.
  std::vector<std::string> listed;
  cli_.OnDisplayFile = [&](TObject*, std::string& line) { listed.push_back(line); };
  cli_.SetDisplayFileFlag(true);
  cli_.SetLocalFileName("");
  ASSERT_TRUE(cli_.List()) << cli_.ErrorMessage();
  EXPECT_TRUE(Contains(listed, "resume.bin"));
  cli_.SetDisplayFileFlag(false);

  cli_.SetHostFileName("missing.bin");
  cli_.SetLocalFileName(Local("missing.bin"));
  EXPECT_FALSE(cli_.Get());
  EXPECT_EQ(cli_.ErrorMessage().substr(0, 4), "550 ");
  EXPECT_TRUE(std::filesystem::exists(Local("missing.bin")));
  EXPECT_EQ(std::filesystem::file_size(Local("missing.bin")), 0u);
  EXPECT_FALSE(cli_.Abort());  // the outcome of the failed Get

  TFtpClient wrong;
  Configure(wrong);
  wrong.SetPassWord("not-the-password");
  EXPECT_FALSE(wrong.Open());
  EXPECT_EQ(wrong.ErrorMessage().substr(0, 4), "530 ");
}

// The same session through each of the real SOCKS proxies.
TEST_F(FtpRealServer, SessionThroughSocksProxies) {
  if (EnvText("MX_SOCKS5_PORT").empty()) {
    if (std::getenv("MX_TEST_REQUIRE_SOCKS")) FAIL() << "no private SOCKS proxies";
    GTEST_SKIP() << "no private SOCKS proxies (scripts/socks-server)";
  }
  const std::string data = RandomFtpBytes(70000, 3);
  ServerFile("socks.bin", data);
  struct Proxy {
    TFtpConnectionType type;
    std::string port;
    bool auth;
  };
  for (const Proxy& p : {Proxy{ftpSocks4, EnvText("MX_SOCKS4_PORT"), false},
                         Proxy{ftpSocks5, EnvText("MX_SOCKS5_PORT"), false},
                         Proxy{ftpSocks5, EnvText("MX_SOCKS5_AUTH_PORT"), true}}) {
    SCOPED_TRACE(p.port);
    TFtpClient c;
    Configure(c);
    c.SetConnectionType(p.type);
    EXPECT_TRUE(c.Passive());
    c.SetSocksServer("127.0.0.1");
    c.SetSocksPort(p.port);
    if (p.auth) {
      c.SetSocksUserCode(EnvText("MX_SOCKS_USER"));
      c.SetSocksPassword(EnvText("MX_SOCKS_PASS"));
    }
    ASSERT_TRUE(OpenBinary(c)) << c.ErrorMessage();
    c.SetHostFileName("socks.bin");
    c.SetLocalFileName(Local("socks.bin"));
    ASSERT_TRUE(c.Get()) << c.ErrorMessage();
    EXPECT_TRUE(ReadFile(Local("socks.bin")) == data);
    c.SetHostFileName("socks-put.bin");
    ASSERT_TRUE(c.Put()) << c.ErrorMessage();
    EXPECT_TRUE(ReadFile(EnvText("MX_FTP_HOME") + "/socks-put.bin") == data);
    EXPECT_TRUE(c.Quit());
  }
  // A proxy that wants a password and gets none refuses the session.
  TFtpClient c;
  Configure(c);
  c.SetConnectionType(ftpSocks5);
  c.SetSocksServer("127.0.0.1");
  c.SetSocksPort(EnvText("MX_SOCKS5_AUTH_PORT"));
  EXPECT_FALSE(c.Open());
  EXPECT_EQ(c.ErrorMessage().substr(0, 11), "500 SOCKS: ") << c.ErrorMessage();
}

// Aborting a running transfer ends it at once, with no QUIT; the client
// then opens a new session.
TEST_F(FtpRealServer, AbortDuringATransfer) {
  ServerFile("abort.bin", RandomFtpBytes(4 << 20, 9));
  cli_.SetPassive(true);
  ASSERT_TRUE(cli_.Open());
  cli_.SetHostFileName("abort.bin");
  cli_.SetLocalFileName(Local("abort.bin"));
  bool aborted = false;
  cli_.OnProgress = [&](TObject*, int64_t n, bool&) {
    if (n > 0 && !aborted) {
      aborted = true;
      cli_.Abort();
    }
  };
  EXPECT_FALSE(cli_.Get());
  EXPECT_TRUE(aborted);
  EXPECT_FALSE(cli_.ControlConnected());
  EXPECT_FALSE(Contains(commands_, "QUIT"));
  cli_.OnProgress = nullptr;
  EXPECT_TRUE(cli_.Open()) << cli_.ErrorMessage();
}

// --- The scripted server ------------------------------------------------------------------

namespace {

class FtpScripted : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Started());
    cli_.SetHostName("127.0.0.1");
    cli_.SetPort(server_.Port());
    cli_.SetPassWord("pw");
    cli_.SetPassive(true);
    cli_.SetTimeout(10);
    cli_.OnDisplay = [this](TObject*, std::string& m) { display_.push_back(m); };
  }
  ScriptServer server_{{"ftp"}};
  ScratchDir dir_;
  TFtpClient cli_;
  std::vector<std::string> display_;
};

}  // namespace

// A multi-line greeting is read to its end; a 230 to USER skips PASS.
TEST_F(FtpScripted, GreetingAndLoginWithoutPassword) {
  cli_.SetUserName("skip");
  ASSERT_TRUE(cli_.Open()) << cli_.ErrorMessage();
  EXPECT_TRUE(Contains(display_, "< 220-second line"));
  EXPECT_FALSE(Contains(display_, "> PASS"));
  cli_.SetUserName("x");
  cli_.SetPassWord("bad");
  EXPECT_TRUE(cli_.Abort());
  EXPECT_FALSE(cli_.Open());
  EXPECT_EQ(cli_.ErrorMessage(), "530 Login incorrect.");
}

// A data connection that is refused, one that closes early, and a reply
// line with no end: each a failure with its text, never a success.
TEST_F(FtpScripted, DataAndReplyFaults) {
  cli_.SetUserName("x");
  ASSERT_TRUE(cli_.Open());
  cli_.SetHostFileName("file");
  cli_.SetLocalFileName(dir_.Path() + "file");
  EXPECT_FALSE(cli_.Get());
  EXPECT_EQ(cli_.ErrorMessage(), "Unable to establish data connection, error #10061");
  cli_.Abort();

  cli_.SetUserName("data");
  ASSERT_TRUE(cli_.Open());
  cli_.SetHostFileName("short");
  EXPECT_FALSE(cli_.Get());
  EXPECT_EQ(cli_.ErrorMessage(), "426 Connection closed; transfer aborted.");
  cli_.SetHostFileName("whole");
  EXPECT_TRUE(cli_.Get()) << cli_.ErrorMessage();
  EXPECT_EQ(ReadFile(dir_.Path() + "file"), std::string(100, 'y'));
  cli_.Abort();

  cli_.SetUserName("long");
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(cli_.Open());
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
  EXPECT_EQ(cli_.ErrorMessage(), "500 Reply line longer than 4095 bytes");
  EXPECT_FALSE(cli_.ControlConnected());
}

// A silent server: the operation ends after Timeout seconds with "426
// Timeout" and closed connections, and the wait costs next to no processor
// time.
TEST(FtpTimeout, SilentServersEndTheWait) {
  {
    ScriptServer stall({"stall"});
    ASSERT_TRUE(stall.Started());
    TFtpClient c;
    c.SetHostName("127.0.0.1");
    c.SetPort(stall.Port());
    c.SetUserName("u");
    c.SetPassWord("p");
    c.SetTimeout(2);
    const double cpu0 = ProcessCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(c.Open());
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ(c.ErrorMessage(), "426 Timeout");
    EXPECT_EQ(c.ReplyCode(), 426);
    EXPECT_FALSE(c.ControlConnected());
    EXPECT_GE(waited, 1.9);
    EXPECT_LT(waited, 6.0);
    EXPECT_LT(ProcessCpuSeconds() - cpu0, 0.2) << "the wait used the processor";
  }
  {
    ScriptServer ftp({"ftp"});
    ASSERT_TRUE(ftp.Started());
    ScratchDir dir;
    TFtpClient c;
    c.SetHostName("127.0.0.1");
    c.SetPort(ftp.Port());
    c.SetUserName("data");
    c.SetPassWord("p");
    c.SetPassive(true);
    c.SetTimeout(1);
    ASSERT_TRUE(c.Open());
    c.SetHostFileName("stall");
    c.SetLocalFileName(dir.Path() + "stall");
    EXPECT_FALSE(c.Get());
    EXPECT_EQ(c.ErrorMessage(), "426 Timeout");
    EXPECT_TRUE(c.Open()) << c.ErrorMessage();  // a new session after the abort
  }
}
