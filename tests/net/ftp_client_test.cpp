// The FTP client against the private pure-ftpd (scripts/ftp-server) and the
// tests' scripted server for the faults a real one does not make.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "net/ftp_client.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/paths.h"
#include "tests/export/external_tools.h"
#include "tests/net/elapsed.h"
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

// A local file named in the system's spelling with Czech letters is the
// file of that name on disk (UTF-8): downloaded into, resumed behind its
// bytes, and sent from.
TEST_F(FtpRealServer, LocalFileWithCzechLettersInItsName) {
  const std::string data = RandomFtpBytes(70000, 11);
  ServerFile("czech.get", data);
  ASSERT_TRUE(ForceDirectories(Local("přílohy")));
  const std::string local = Local("přílohy/ceník č. 1.bin");  // cp1250
  const std::string onDisk = dir_.Path() + Cp1250ToUtf8("přílohy/ceník č. 1.bin");
  WriteFile(onDisk, data.substr(0, 1000));
  cli_.SetPassive(true);
  ASSERT_TRUE(OpenBinary(cli_)) << cli_.ErrorMessage();
  cli_.SetHostFileName("czech.get");
  cli_.SetLocalFileName(local);
  ASSERT_TRUE(cli_.RestartGet()) << cli_.ErrorMessage();
  EXPECT_TRUE(Contains(commands_, "REST 1000"));
  EXPECT_TRUE(ReadFile(onDisk) == data);
  cli_.SetHostFileName("czech.put");
  ASSERT_TRUE(cli_.Put()) << cli_.ErrorMessage();
  EXPECT_TRUE(ReadFile(EnvText("MX_FTP_HOME") + "/czech.put") == data);
  EXPECT_TRUE(cli_.Quit()) << cli_.ErrorMessage();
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

namespace {

// The asynchronous requests run one at a time to their end.
class FtpSteps : public TFtpClient {
 public:
  using TFtpClient::RunSync;
};

bool IsDir(const std::string& path) { return std::filesystem::is_directory(path); }

}  // namespace

// The single requests one after another on one connection, each with the
// server's error when it cannot be done: MKD, RNFR and RNTO, DELE, RMD,
// SYST, NLST and APPE.
TEST_F(FtpRealServer, SingleRequestsWithTheirErrors) {
  const std::string home = EnvText("MX_FTP_HOME");
  std::filesystem::remove_all(home + "/made");
  std::filesystem::remove_all(home + "/renamed");
  FtpSteps c;
  Configure(c);
  c.SetPassive(true);
  ASSERT_TRUE(c.RunSync(&TCustomFtpCli::BeginOpen)) << c.ErrorMessage();

  c.SetHostFileName("made");
  ASSERT_TRUE(c.RunSync(&TCustomFtpCli::SendMkd)) << c.ErrorMessage();
  EXPECT_TRUE(IsDir(home + "/made"));
  EXPECT_EQ(c.ReplyCode(), 257);
  EXPECT_FALSE(c.RunSync(&TCustomFtpCli::SendMkd));  // it exists
  EXPECT_EQ(c.ErrorMessage().substr(0, 4), "550 ") << c.ErrorMessage();

  c.SetHostFileName("made");
  c.SetLocalFileName("renamed");
  ASSERT_TRUE(c.RunSync(&TCustomFtpCli::BeginRename)) << c.ErrorMessage();
  EXPECT_TRUE(IsDir(home + "/renamed"));
  EXPECT_FALSE(IsDir(home + "/made"));
  EXPECT_FALSE(c.RunSync(&TCustomFtpCli::BeginRename));  // "made" is gone
  EXPECT_EQ(c.ErrorMessage().substr(0, 4), "550 ") << c.ErrorMessage();
  EXPECT_TRUE(Contains(display_, "> RNFR made"));

  ServerFile("gone.txt", "x");
  c.SetHostFileName("gone.txt");
  ASSERT_TRUE(c.RunSync(&TCustomFtpCli::SendDele)) << c.ErrorMessage();
  EXPECT_FALSE(std::filesystem::exists(home + "/gone.txt"));
  EXPECT_FALSE(c.RunSync(&TCustomFtpCli::SendDele));
  EXPECT_EQ(c.ErrorMessage().substr(0, 4), "550 ") << c.ErrorMessage();

  c.SetHostFileName("renamed");
  ASSERT_TRUE(c.RunSync(&TCustomFtpCli::SendRmd)) << c.ErrorMessage();
  EXPECT_FALSE(IsDir(home + "/renamed"));
  EXPECT_FALSE(c.RunSync(&TCustomFtpCli::SendRmd));
  EXPECT_EQ(c.ErrorMessage().substr(0, 4), "550 ") << c.ErrorMessage();

  ASSERT_TRUE(c.RunSync(&TCustomFtpCli::SendSyst)) << c.ErrorMessage();
  EXPECT_EQ(c.LastReplyLine().substr(0, 4), "215 ");

  ServerFile("listed-1.txt", "1");
  ServerFile("listed-2.txt", "2");
  c.SetHostFileName("");
  c.SetLocalFileName(Local("names.txt"));
  ASSERT_TRUE(c.RunSync(&TCustomFtpCli::BeginNameList)) << c.ErrorMessage();
  const std::string names = ReadFile(Local("names.txt"));
  EXPECT_NE(names.find("listed-1.txt\r\n"), std::string::npos) << names;
  EXPECT_NE(names.find("listed-2.txt\r\n"), std::string::npos) << names;
  // NLST names, LIST lines: no owner or size columns.
  EXPECT_EQ(names.find(" "), std::string::npos) << names;

  ServerFile("appended.txt", "first,");
  WriteFile(Local("more.txt"), "second");
  c.SetHostFileName("appended.txt");
  c.SetLocalFileName(Local("more.txt"));
  ASSERT_TRUE(c.RunSync(&TCustomFtpCli::BeginAppend)) << c.ErrorMessage();
  EXPECT_EQ(ReadFile(home + "/appended.txt"), "first,second");
  c.SetLocalFileName(Local("no-such-local-file"));
  EXPECT_FALSE(c.RunSync(&TCustomFtpCli::BeginAppend));
  EXPECT_FALSE(c.ErrorMessage().empty());
  EXPECT_EQ(ReadFile(home + "/appended.txt"), "first,second");
  c.RunSync(&TCustomFtpCli::SendQuit);
}

// Each session sequence connects, logs in, changes to HostDirName, does
// its work and quits, on its own; and each ends with the error of its
// failing step: a missing file or folder, or a wrong password.
TEST_F(FtpRealServer, SessionSequencesWithTheirErrors) {
  const std::string home = EnvText("MX_FTP_HOME");
  std::filesystem::remove_all(home + "/seq");
  std::filesystem::create_directories(home + "/seq");
  chmod((home + "/seq").c_str(), 0777);
  const auto inSeq = [&](const std::string& name) { return home + "/seq/" + name; };
  const auto seqFile = [&](const std::string& name, const std::string& data) {
    WriteFile(inSeq(name), data);
    chmod(inSeq(name).c_str(), 0666);
  };
  const std::string data = RandomFtpBytes(50000, 3);
  seqFile("get.bin", data);
  seqFile("restart.bin", data);
  seqFile("size.bin", data);
  seqFile("dele.bin", "d");
  seqFile("old.txt", "o");
  seqFile("app.txt", "a");
  seqFile("rput.bin", data.substr(0, 20000));
  WriteFile(Local("put.bin"), data);
  WriteFile(Local("restart.bin"), data.substr(0, 10000));
  WriteFile(Local("tail.txt"), "b");
  struct Case {
    const char* name;
    void (TCustomFtpCli::*begin)();
    std::string hostFile, localFile;
    std::function<void()> check;
  };
  const std::vector<Case> cases = {
      {"SessionGet", &TCustomFtpCli::BeginSessionGet, "get.bin", Local("got.bin"),
       [&] { EXPECT_TRUE(ReadFile(Local("got.bin")) == data); }},
      {"SessionPut", &TCustomFtpCli::BeginSessionPut, "put.bin", Local("put.bin"),
       [&] { EXPECT_TRUE(ReadFile(inSeq("put.bin")) == data); }},
      {"SessionAppend", &TCustomFtpCli::BeginSessionAppend, "app.txt", Local("tail.txt"),
       [&] { EXPECT_EQ(ReadFile(inSeq("app.txt")), "ab"); }},
      {"SessionRestartGet", &TCustomFtpCli::BeginSessionRestartGet, "restart.bin",
       Local("restart.bin"),
       [&] {
         EXPECT_TRUE(ReadFile(Local("restart.bin")) == data);
         EXPECT_TRUE(Contains(commands_, "REST 10000"));
       }},
      {"SessionRestartPut", &TCustomFtpCli::BeginSessionRestartPut, "rput.bin", Local("put.bin"),
       [&] { EXPECT_TRUE(ReadFile(inSeq("rput.bin")) == data); }},
      {"SessionList", &TCustomFtpCli::BeginSessionList, "", Local("list.txt"),
       [&] { EXPECT_NE(ReadFile(Local("list.txt")).find("size.bin"), std::string::npos); }},
      {"SessionNameList", &TCustomFtpCli::BeginSessionNameList, "", Local("nlst.txt"),
       [&] { EXPECT_NE(ReadFile(Local("nlst.txt")).find("dele.bin\r\n"), std::string::npos); }},
      {"SessionSyst", &TCustomFtpCli::BeginSessionSyst, "", "", [] {}},
      {"SessionSize", &TCustomFtpCli::BeginSessionSize, "size.bin", "", [] {}},
      {"SessionDele", &TCustomFtpCli::BeginSessionDele, "dele.bin", "",
       [&] { EXPECT_FALSE(std::filesystem::exists(inSeq("dele.bin"))); }},
      {"SessionMkd", &TCustomFtpCli::BeginSessionMkd, "sub", "",
       [&] { EXPECT_TRUE(IsDir(inSeq("sub"))); }},
      {"SessionRename", &TCustomFtpCli::BeginSessionRename, "old.txt", "new.txt",
       [&] { EXPECT_EQ(ReadFile(inSeq("new.txt")), "o"); }},
      {"SessionRmd", &TCustomFtpCli::BeginSessionRmd, "sub", "",
       [&] { EXPECT_FALSE(IsDir(inSeq("sub"))); }},
      {"SessionQuote", &TCustomFtpCli::BeginSessionQuote, "", "NOOP", [] {}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    commands_.clear();
    FtpSteps c;
    Configure(c);
    c.SetPassive(true);
    c.SetBinary(true);
    c.SetHostDirName("seq");
    c.SetHostFileName(t.hostFile);
    c.SetLocalFileName(t.localFile);
    if (std::string(t.name) == "SessionRestartPut") c.SetResumePosition(20000);
    ASSERT_TRUE(c.RunSync(t.begin)) << c.ErrorMessage();
    EXPECT_EQ(c.ErrorMessage(), "");
    t.check();
    EXPECT_TRUE(Contains(commands_, "CWD seq") || std::string(t.name) == "SessionSyst");
    EXPECT_EQ(commands_.back(), "QUIT");
    EXPECT_FALSE(c.ControlConnected());
    if (std::string(t.name) == "SessionSyst") {
      EXPECT_EQ(c.LastReplyLine().substr(0, 4), "215 ");
    }
    if (std::string(t.name) == "SessionSize") {
      EXPECT_EQ(c.RemoteFileSize(), 50000);
    }
  }

  // The failures: a folder that is not there stops every sequence at its
  // CWD; a missing file at its own step; a wrong password at PASS.
  struct Failure {
    const char* name;
    void (TCustomFtpCli::*begin)();
    std::string dir, hostFile, localFile, password;
  };
  const std::vector<Failure> failures = {
      {"SessionGet", &TCustomFtpCli::BeginSessionGet, "seq", "missing.bin", Local("m.bin"), ""},
      {"SessionPut", &TCustomFtpCli::BeginSessionPut, "no-such-folder", "p.bin", Local("put.bin"), ""},
      {"SessionSize", &TCustomFtpCli::BeginSessionSize, "seq", "missing.bin", "", ""},
      {"SessionDele", &TCustomFtpCli::BeginSessionDele, "seq", "missing.bin", "", ""},
      {"SessionRmd", &TCustomFtpCli::BeginSessionRmd, "seq", "missing", "", ""},
      {"SessionRename", &TCustomFtpCli::BeginSessionRename, "seq", "missing", "x", ""},
      {"SessionMkd", &TCustomFtpCli::BeginSessionMkd, "seq", "new.txt", "", ""},
      {"SessionList", &TCustomFtpCli::BeginSessionList, "no-such-folder", "", Local("l.txt"), ""},
      {"SessionSyst", &TCustomFtpCli::BeginSessionSyst, "", "", "", "wrong-password"},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(std::string(f.name) + " failing");
    FtpSteps c;
    Configure(c);
    c.SetPassive(true);
    c.SetHostDirName(f.dir);
    c.SetHostFileName(f.hostFile);
    c.SetLocalFileName(f.localFile);
    if (!f.password.empty()) c.SetPassWord(f.password);
    EXPECT_FALSE(c.RunSync(f.begin));
    EXPECT_EQ(c.ErrorMessage().substr(0, 1), "5") << c.ErrorMessage();
    EXPECT_EQ(c.CommandResult(), std::stoi(c.ErrorMessage().substr(0, 3))) << c.ErrorMessage();
  }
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

// A throttled user's transfers come in bursts seconds apart and take
// longer than Timeout as a whole: every block restarts the limit, so a
// Get and a Put that keep moving succeed.
TEST_F(FtpRealServer, ThrottledTransfersKeepMovingUnderTimeout) {
  if (EnvText("MX_FTP_SLOW_USER").empty()) GTEST_SKIP() << "no throttled FTP user";
  const std::string data = RandomFtpBytes(128000, 7);
  ServerFile("slow.bin", data);
  cli_.SetUserName(EnvText("MX_FTP_SLOW_USER"));
  cli_.SetTimeout(4);
  cli_.SetPassive(true);
  ASSERT_TRUE(OpenBinary(cli_)) << cli_.ErrorMessage();
  cli_.SetHostFileName("slow.bin");
  cli_.SetLocalFileName(Local("slow.bin"));
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_TRUE(cli_.Get()) << cli_.ErrorMessage();
  EXPECT_TIMED(EXPECT_GT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(4)));
  EXPECT_TRUE(ReadFile(Local("slow.bin")) == data);
  cli_.Quit();
}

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
  EXPECT_TIMED(EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5)));
  EXPECT_EQ(cli_.ErrorMessage(), "500 Reply line longer than 4095 bytes");
  EXPECT_FALSE(cli_.ControlConnected());

  // Continuation lines without end: the whole reply is bounded, not each
  // line.
  cli_.SetUserName("endless");
  const auto t1 = std::chrono::steady_clock::now();
  EXPECT_FALSE(cli_.Open());
  EXPECT_TIMED(EXPECT_LT(std::chrono::steady_clock::now() - t1, std::chrono::seconds(5)));
  EXPECT_EQ(cli_.ErrorMessage(), "500 Reply longer than 65536 bytes");
  EXPECT_FALSE(cli_.ControlConnected());
}

// Hostile replies: a SIZE of 30 digits, a passive reply naming another
// host, a data connection reset after the whole file and its 226 (a
// success), and one reset after half of the size its 150 reply announced
// (a failure with its text). Every failure carries its message.
TEST_F(FtpScripted, HostileRepliesEndWithTheirErrors) {
  cli_.SetUserName("data");
  ASSERT_TRUE(cli_.Open());
  cli_.SetHostFileName("huge");
  EXPECT_FALSE(cli_.Size());
  EXPECT_EQ(cli_.ErrorMessage(), "550 Bad SIZE reply: 213 " + std::string(30, '9'));
  cli_.SetHostFileName("plain");
  EXPECT_TRUE(cli_.Size()) << cli_.ErrorMessage();
  EXPECT_EQ(cli_.RemoteFileSize(), 100);

  cli_.SetLocalFileName(dir_.Path() + "file");
  cli_.SetHostFileName("reset");
  EXPECT_TRUE(cli_.Get()) << cli_.ErrorMessage();
  EXPECT_EQ(ReadFile(dir_.Path() + "file"), std::string(100, 'r'));
  cli_.SetHostFileName("reset-short");
  EXPECT_FALSE(cli_.Get());
  EXPECT_EQ(cli_.ErrorMessage().substr(0, 43), "426 Data connection broken after 50 of 100 ")
      << cli_.ErrorMessage();
  cli_.Abort();

  cli_.SetUserName("elsewhere");
  ASSERT_TRUE(cli_.Open());
  cli_.SetHostFileName("file");
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(cli_.Get());
  EXPECT_TIMED(EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5)));
  EXPECT_NE(cli_.ErrorMessage().find("passive reply names 10.255.0.1, not the server 127.0.0.1"),
            std::string::npos)
      << cli_.ErrorMessage();
}

// SIZE and passive replies are read strictly, in the forms real servers
// send: a size is decimal digits only; a passive reply has six numbers of
// at most 255, with or without parentheses.
TEST_F(FtpScripted, SizeAndPassiveRepliesReadStrictly) {
  cli_.SetUserName("data");
  ASSERT_TRUE(cli_.Open());
  for (const std::string name : {"neg", "hex"}) {
    SCOPED_TRACE(name);
    cli_.SetHostFileName(name);
    EXPECT_FALSE(cli_.Size());
    EXPECT_EQ(cli_.ErrorMessage(), "550 Bad SIZE reply: 213 " + std::string(name == "neg" ? "-5" : "0x10"));
    EXPECT_EQ(cli_.RemoteFileSize(), 0);
  }
  cli_.Abort();

  struct Case {
    std::string user;
    bool ok;
  };
  for (const Case& c : {Case{"pasv-bare", true}, Case{"pasv-octet", false}}) {
    SCOPED_TRACE(c.user);
    cli_.SetUserName(c.user);
    ASSERT_TRUE(cli_.Open());
    cli_.SetHostFileName("whole");
    cli_.SetLocalFileName(dir_.Path() + c.user);
    EXPECT_EQ(cli_.Get(), c.ok) << cli_.ErrorMessage();
    if (c.ok) {
      EXPECT_EQ(ReadFile(dir_.Path() + c.user), std::string(100, 'y'));
    } else {
      EXPECT_NE(cli_.ErrorMessage().find("is no passive reply"), std::string::npos)
          << cli_.ErrorMessage();
    }
    cli_.Abort();
  }
}

// Active mode takes the data connection only from the control
// connection's peer: one from 127.0.0.2 that comes first is refused, and
// the file is what the server sends.
TEST_F(FtpScripted, ActiveDataConnectionOnlyFromTheServer) {
  cli_.SetPassive(false);
  cli_.SetUserName("active-stranger");
  ASSERT_TRUE(cli_.Open());
  cli_.SetHostFileName("whole");
  cli_.SetLocalFileName(dir_.Path() + "active");
  EXPECT_TRUE(cli_.Get()) << cli_.ErrorMessage();
  EXPECT_EQ(ReadFile(dir_.Path() + "active"), std::string(100, 'y'));
  EXPECT_TRUE(Contains(display_, "Data connection from another host than the server refused"));
}

// A download ends as a failure, at once and with the session, when the
// server sends fewer bytes than it announced, when it announces or sends
// more than ReplySizeLimit (nothing past the limit is stored), when it
// goes on past ReplyTimeLimit, and when the local file cannot be written
// (the first cause kept); all but the first end the session, and a new
// one works after each.
TEST_F(FtpScripted, DownloadsEndAtTheirLimitsAndLocalErrors) {
  struct Case {
    std::string file, local;
    int64_t sizeLimit;
    int timeLimit;
    std::string error;
  };
  const std::string mb = "ReplySizeLimit (1048576 bytes)";
  const std::vector<Case> cases = {
      {"short-announced", "", 0, 0, "426 Data connection broken after 100 of 200 bytes"},
      {"endless", "", 1 << 20, 0, "426 Transfer longer than " + mb},
      {"announced-big", "", 1 << 20, 0, "426 File of 999999999999 bytes longer than " + mb},
      {"trickle", "", 0, 1, "426 Operation not over within ReplyTimeLimit (1 s)"},
      {"endless", "/dev/full", 0, 0,
       "550 Error writing local file /dev/full: No space left on device"},
      {"whole", "/dev/full", 0, 0,
       "550 Error writing local file /dev/full: No space left on device"},
  };
  cli_.SetUserName("data");
  // Every row ends by its own cause; Timeout only bounds a client that
  // would wait (generously: a loaded machine may hold a reply for seconds).
  cli_.SetTimeout(60);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " " + c.local);
    ASSERT_TRUE(cli_.Open()) << cli_.ErrorMessage();
    cli_.SetReplySizeLimit(c.sizeLimit);
    cli_.SetReplyTimeLimit(c.timeLimit);
    cli_.SetHostFileName(c.file);
    const std::string local = c.local.empty() ? dir_.Path() + "download" : c.local;
    cli_.SetLocalFileName(local);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(cli_.Get());
    EXPECT_TIMED(EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3)));
    EXPECT_EQ(cli_.ErrorMessage(), c.error);
    // A transfer the client stops leaves a reply owed: the session ends.
    EXPECT_EQ(cli_.ControlConnected(), c.file == "short-announced");
    if (c.local.empty()) {
      EXPECT_LE(std::filesystem::file_size(local), static_cast<uintmax_t>(1 << 20));
    }
    cli_.Abort();
  }
}

// Every command passes one gate: a CR, LF or NUL in any property that
// reaches a command line, or in a line an OnCommand handler writes, ends
// the request with 501 before the command is sent. The session stays in
// step (the next command gets its own reply), and no text of the caller's
// reaches the server as a command of its own.
TEST(FtpGate, EveryCommandPassesTheLineGate) {
  ScriptServer server({"ftp"});
  ASSERT_TRUE(server.Started());
  ScratchDir dir;
  WriteFile(dir.Path() + "up", "data");
  using Setter = std::function<void(FtpSteps&, const std::string&)>;
  struct Case {
    const char* property;
    Setter set;
    void (TCustomFtpCli::*request)();
    bool logIn;  // the request runs in a session; else it opens one
  };
  const auto file = [](FtpSteps& c, const std::string& v) { c.SetHostFileName("f" + v); };
  const Case cases[] = {
      {"UserName", [](FtpSteps& c, const std::string& v) { c.SetUserName("data" + v); },
       &TCustomFtpCli::BeginOpen, false},
      {"PassWord", [](FtpSteps& c, const std::string& v) { c.SetPassWord("pw" + v); },
       &TCustomFtpCli::BeginOpen, false},
      {"HostName through a proxy",
       [&](FtpSteps& c, const std::string& v) {
         c.SetConnectionType(ftpProxy);
         c.SetProxyServer("127.0.0.1");
         c.SetProxyPort(server.Port());
         c.SetHostName("files.example" + v);
       },
       &TCustomFtpCli::BeginOpen, false},
      {"HostDirName", [](FtpSteps& c, const std::string& v) { c.SetHostDirName("d" + v); },
       &TCustomFtpCli::SendCwd, true},
      {"HostFileName (SIZE)", file, &TCustomFtpCli::SendSize, true},
      {"HostFileName (RETR)", file, &TCustomFtpCli::BeginGet, true},
      {"HostFileName (STOR)", file, &TCustomFtpCli::BeginPut, true},
      {"HostFileName (LIST)", file, &TCustomFtpCli::BeginList, true},
      {"HostFileName (DELE)", file, &TCustomFtpCli::SendDele, true},
      {"HostFileName (MKD)", file, &TCustomFtpCli::SendMkd, true},
      {"HostFileName (RMD)", file, &TCustomFtpCli::SendRmd, true},
      {"HostFileName (RNFR)", file, &TCustomFtpCli::BeginRename, true},
      {"LocalFileName (RNTO)",
       [](FtpSteps& c, const std::string& v) { c.SetLocalFileName("g" + v); },
       &TCustomFtpCli::BeginRename, true},
      {"LocalFileName (a raw command)",
       [](FtpSteps& c, const std::string& v) { c.SetLocalFileName("NOOP" + v); },
       &TCustomFtpCli::SendQuote, true},
      {"OnCommand",
       [](FtpSteps& c, const std::string& v) {
         c.OnCommand = [v](TObject*, std::string& line) {
           if (line == "SYST") line += v;
         };
       },
       &TCustomFtpCli::SendSyst, true},
  };
  const std::vector<std::pair<std::string, std::string>> injections = {
      {"\r\nDELE victim", "a line break"},
      {"\nDELE victim", "a line break"},
      {"\rDELE victim", "a line break"},
      {std::string("\0DELE victim", 12), "a NUL byte"}};
  for (const Case& c : cases) {
    FtpSteps cli;
    cli.SetHostName("127.0.0.1");
    cli.SetPort(server.Port());
    cli.SetUserName("data");
    cli.SetPassWord("pw");
    cli.SetPassive(true);
    cli.SetTimeout(10);
    cli.SetHostFileName("a");
    cli.SetLocalFileName(dir.Path() + "up");
    if (c.logIn) {
      ASSERT_TRUE(cli.Open()) << cli.ErrorMessage();
    }
    for (const auto& [injected, what] : injections) {
      SCOPED_TRACE(std::string(c.property) + " with " + what);
      c.set(cli, injected);
      EXPECT_FALSE(cli.RunSync(c.request));
      EXPECT_EQ(cli.ErrorMessage(), "501 FTP command contains " + what);
      if (!c.logIn) {
        cli.Abort();
        continue;
      }
      // In step: the next command gets its own reply.
      cli.SetHostFileName("plain");
      ASSERT_TRUE(cli.Size()) << cli.ErrorMessage();
      EXPECT_EQ(cli.RemoteFileSize(), 100);
    }
  }
  EXPECT_EQ(server.Received().find("victim"), std::string::npos) << server.Received();
}

// A local file that cannot be written ends a download from the real
// server at once, with that cause.
TEST_F(FtpRealServer, ALocalWriteErrorEndsTheDownloadAtOnce) {
  ServerFile("full.get", RandomFtpBytes(size_t{8} << 20, 7));
  ASSERT_TRUE(OpenBinary(cli_)) << cli_.ErrorMessage();
  cli_.SetHostFileName("full.get");
  cli_.SetLocalFileName("/dev/full");
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(cli_.Get());
  EXPECT_TIMED(EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3)));
  EXPECT_EQ(cli_.ErrorMessage(), "550 Error writing local file /dev/full: No space left on device");
  cli_.Abort();
  ASSERT_TRUE(OpenBinary(cli_)) << cli_.ErrorMessage();
  cli_.SetLocalFileName(Local("full"));
  EXPECT_TRUE(cli_.Get()) << cli_.ErrorMessage();
}

// The size SIZE gave for a file bounds a download of it, never a listing
// of the same name.
TEST_F(FtpRealServer, AListingIsNoFileOfTheSizeGiven) {
  ServerFile("sized.get", RandomFtpBytes(100000, 8));
  ASSERT_TRUE(OpenBinary(cli_)) << cli_.ErrorMessage();
  cli_.SetHostFileName("sized.get");
  ASSERT_TRUE(cli_.Size()) << cli_.ErrorMessage();
  EXPECT_EQ(cli_.RemoteFileSize(), 100000);
  cli_.SetLocalFileName(Local("listing"));
  EXPECT_TRUE(cli_.List()) << cli_.ErrorMessage();
  EXPECT_NE(ReadFile(Local("listing")).find("sized.get"), std::string::npos);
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
    EXPECT_TIMED(EXPECT_GE(waited, 1.9));
    EXPECT_TIMED(EXPECT_LT(waited, 6.0));
    EXPECT_TIMED(EXPECT_LT(ProcessCpuSeconds() - cpu0, 0.2) << "the wait used the processor");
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
