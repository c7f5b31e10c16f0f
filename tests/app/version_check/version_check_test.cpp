// The new-version check against the private FTP (pure-ftpd), HTTP
// (lighttpd) and POP3 (dovecot) servers of the test command: the decision
// for newer, equal and older stamps over each transport, the setup program
// kept only when its SHA-256 (computed here by sha256sum) matches the
// version file, the update mailbox, bounded waits, the log files, and the
// main form's start-up driver with a stand-in setup program that records
// that it ran.

#include "app/version_check.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/main_form.h"
#include "net/http_cli.h"
#include "platform/gui/application.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/paths.h"
#include "tests/net/script_server_support.h"
#include "util/helpers.h"

namespace fs = std::filesystem;

namespace {

// An unset variable reads as "", so callers treat unset and empty alike. The null test must stay,
// because a std::string may not be built from a null pointer.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// A file that can't be opened reads as "", the same as an empty one. Checks for wanted content
// therefore fail on a missing file, while Logs() can join logs that may not exist.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is closed at the end of its statement, so the bytes are on disk before the
// chmod. Setting the mode afterwards gives exactly `mode`, whatever the umask took away at
// creation.
void WriteFile(const std::string& path, const std::string& bytes, int mode = 0644) {
  std::ofstream(path, std::ios::binary) << bytes;
  ::chmod(path.c_str(), mode);
}

// Returns the permission bits without the file type, or -1 when stat fails. As -1 equals no mode,
// comparing with 0600 also demands that the file exists.
int Mode(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

// sha256sum's digest of the bytes.
std::string Sha256Of(const std::string& bytes) {
  // mkstemp writes the chosen name into this buffer, so it has to be a writable array and not a
  // literal.
  char name[] = "/tmp/mx-sha-XXXXXX";
  const int fd = ::mkstemp(name);
  if (fd < 0) return "";
  ::close(fd);
  WriteFile(name, bytes);
  std::string out;
  if (FILE* p = ::popen(("sha256sum " + std::string(name)).c_str(), "r")) {
    char buf[128] = {};
    // The line starts with the digest, 256 bits in 64 hex digits, followed by the file name, which
    // is cut off. If the command gives no line, the result stays "".
    if (std::fgets(buf, sizeof buf, p)) out = std::string(buf).substr(0, 64);
    ::pclose(p);
  }
  ::unlink(name);
  return out;
}

// A temporary folder that lives as long as the object. Path() ends in "/", so callers append names
// directly; it is "" when the folder could not be made.
class Scratch {
 public:
  Scratch() {
    char name[] = "/tmp/mx-update-XXXXXX";
    path_ = ::mkdtemp(name) ? std::string(name) + "/" : "";
  }
  ~Scratch() {
    // The error_code form reports a failed removal without throwing, which a destructor must not
    // do.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The stand-in setup program: a script that appends a line to `marker`.
std::string StandIn(const std::string& marker) {
  // ">>" adds a line at each run, so the marker shows how often the program was started and not
  // merely that it was.
  return "#!/bin/sh\necho ran >> '" + marker + "'\n";
}

// The second line holds tab-separated fields with the stamp third and the hash fourth. An empty
// `hash` leaves the last field empty, which is how the "no hash" case is made.
std::string VersionFile(const std::string& stamp, const std::string& hash) {
  return "Mixolvar\r\nmixolvar\t2.0.0.0\t" + stamp + "\t" + hash + "\r\n";
}

// A mail in the update mailbox with the files attached in Base64.
std::string UpdateMail(const std::string& subject,
                       const std::vector<std::pair<std::string, std::string>>& files) {
  std::string m = "From: vyvoj@example.cz\r\nTo: updates@example.cz\r\nSubject: " + subject +
                  "\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"XYZ\"\r\n\r\n"
                  "--XYZ\r\nContent-Type: text/plain\r\n\r\nNova verze.\r\n";
  for (const auto& [name, bytes] : files) {
    // The name stands in both headers, as the type's `name` and the disposition's `filename`.
    m += "--XYZ\r\nContent-Type: application/octet-stream; name=\"" + name +
         "\"\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; "
         "filename=\"" +
         name + "\"\r\n\r\n";
    const std::string b64 = Base64Text(bytes);
    // MIME allows at most 76 characters in an encoded line, which carry 57 bytes. substr shortens
    // the last piece by itself, and an empty file gives no line at all.
    for (size_t i = 0; i < b64.size(); i += 76) m += b64.substr(i, 76) + "\r\n";
  }
  return m + "--XYZ--\r\n";
}

enum Transport { kFtp, kHttp, kPop3 };
const char* TransportName(Transport t) { return t == kFtp ? "ftp" : t == kHttp ? "http" : "pop3"; }

// The port variable alone decides whether a transport's server counts as present.
bool ServerOf(Transport t) {
  const char* port = t == kFtp ? "MX_FTP_PORT" : t == kHttp ? "MX_HTTP_PORT" : "MX_POP3_PORT";
  return !Env(port).empty();
}

// Fixture for tests that need all three servers. It keeps a program folder with a file of known
// age, and a remote folder and mailbox into which Publish() and Mail() put the offer. Args() then
// describes the same places to CheckNewVersion().
class VersionCheck : public ::testing::Test {
 protected:
  // Tests with several rounds call this again by hand. The scratch folder and its logs stay the
  // same then, while the remote folder is new, the mailbox empty and the date file's time set
  // afresh.
  void SetUp() override {
    for (Transport t : {kFtp, kHttp, kPop3}) {
      if (ServerOf(t)) continue;
      const char* require = t == kFtp    ? "MX_TEST_REQUIRE_FTP"
                            : t == kHttp ? "MX_TEST_REQUIRE_HTTP"
                                         : "MX_TEST_REQUIRE_POP3";
      // Where the variable demands the server, its absence is a failure; elsewhere the test is
      // skipped. Both macros return from SetUp at once.
      if (std::getenv(require)) FAIL() << "no private " << TransportName(t) << " server";
      GTEST_SKIP() << "no private " << TransportName(t) << " server (scripts/*-server)";
    }
    ASSERT_FALSE(Env("MX_POP3_UPDATE_USER").empty())
        << "scripts/pop3-server without the update user";
    // A folder whose name needs the conversion between the program's and
    // the system's spelling.
    program_ = scratch_.Path() + Cp1250ToUtf8("tervan/mixolvar ž/");
    fs::create_directories(program_);
    // The modification time of this file is what the offered stamp is compared with; its content
    // plays no part in the tests.
    dateFile_ = program_ + "mixolvar";
    WriteFile(dateFile_, "program");
    // 15.06.2025 10:00:00 local time.
    struct tm t {};
    // Years count from 1900 and months from 0, so 125 and 5 mean June 2025.
    t.tm_year = 125;
    t.tm_mon = 5;
    t.tm_mday = 15;
    t.tm_hour = 10;
    // -1 leaves it to mktime to find out whether summer time applies, so the local hour is 10 in
    // whatever zone the test runs.
    t.tm_isdst = -1;
    // utimes takes the access time first and the modification time second.
    const struct timeval times[2] = {{::mktime(&t), 0}, {::mktime(&t), 0}};
    ::utimes(dateFile_.c_str(), times);
    // The process number keeps parallel runs apart and the static serial keeps rounds apart, for
    // example "upd4711_1" and then "upd4711_2".
    remote_ = "upd" + std::to_string(::getpid()) + "_" + std::to_string(++serial_);
    std::string maildir = Env("MX_POP3_UPDATE_MAILDIR");
    // A Maildir server moves a mail from "new" to "cur" once it has seen it, so both have to be
    // emptied. With the error_code, a folder that does not exist counts as empty.
    for (const char* sub : {"/new", "/cur"}) {
      std::error_code ec;
      for (const auto& e : fs::directory_iterator(maildir + sub, ec)) fs::remove(e.path(), ec);
    }
  }

  // The version file and setup program on the transport's server.
  void Publish(Transport t, const std::string& version, const std::string& setup,
               const std::string& setupName = "setupmxv.exe") {
    // POP3 has no folders to publish into: both files travel as attachments of one mail, and
    // remote_ is not used.
    if (t == kPop3) {
      Mail("Aktualizace SETUPV08", {{"setupmxv.ver", version}, {setupName, setup}});
      return;
    }
    // The folder is built from remote_, which Args() hands over as RemoteDir. A test that changes
    // remote_ must do so before calling either.
    const std::string dir =
        (t == kFtp ? Env("MX_FTP_HOME") : Env("MX_HTTP_ROOT")) + "/" + remote_ + "/";
    fs::create_directories(dir);
    ::chmod(dir.c_str(), 0755);
    WriteFile(dir + "setupmxv.ver", version);
    WriteFile(dir + setupName, setup);
  }
  void Mail(const std::string& subject,
            const std::vector<std::pair<std::string, std::string>>& files) {
    StoreMail(UpdateMail(subject, files));
  }
  void StoreMail(const std::string& text) {
    // The count goes into the file name, so two mails stored within the same second still differ.
    const int n = ++mails_;
    // Names never used before: the server remembers the ones it expunged.
    const std::string path = Env("MX_POP3_UPDATE_MAILDIR") + "/new/" +
                             std::to_string(::time(nullptr)) + ".M" + std::to_string(n) + "P" +
                             std::to_string(::getpid()) + "R" + std::to_string(::random()) +
                             ".update";
    // Mode 0600 lets only the owner read the mail, hence the change of owner that follows it.
    WriteFile(path, text, 0600);
    (void)!::chown(path.c_str(), 65534, 65534);
  }
  // Counts "new" and "cur" together, as a mail the server has listed but not deleted may lie in
  // either.
  int MailboxSize() {
    int n = 0;
    for (const char* sub : {"/new", "/cur"})
      for (const auto& e : fs::directory_iterator(Env("MX_POP3_UPDATE_MAILDIR") + sub)) {
        (void)e;
        ++n;
      }
    return n;
  }

  // Fills in what one check needs for the given transport. Tests change single fields of the
  // returned copy, such as the port or the password, before the call.
  TVersionCheckArgs Args(Transport t) {
    TVersionCheckArgs a;
    a.RemoteDir = remote_;
    // The fixture keeps real file-system paths, and the arguments take the program's spelling.
    // Results such as SetupPath are compared with the real path again.
    a.DateFile = SystemPath(dateFile_);
    a.ProgramDir = SystemPath(program_);
    a.DownloadDir = SystemPath(program_);
    a.Timeout = 10;
    // FTP is the case without UseTransport; the other two switch it on and name themselves in
    // Transport.
    if (t == kFtp) {
      a.Host = Env("MX_FTP_HOST");
      a.Port = Env("MX_FTP_PORT");
      a.User = Env("MX_FTP_USER");
      a.Password = Env("MX_FTP_PASS");
    } else if (t == kHttp) {
      a.UseTransport = true;
      a.Transport = "http";
      // For HTTP the port is part of the Host address, so a test that redirects the check has to
      // change Host and not just Port.
      a.Host = "http://127.0.0.1:" + Env("MX_HTTP_PORT");
      a.Port = Env("MX_HTTP_PORT");
    } else {
      a.UseTransport = true;
      a.Transport = "pop3";
      // Host and Port name a mail server that is not contacted directly: the private server is
      // given as the proxy, and ProxyPort decides where the connection goes.
      a.Host = "posta.example.cz";
      a.Port = "110";
      a.ProxyHost = Env("MX_POP3_HOST");
      a.ProxyPort = Env("MX_POP3_PORT");
      a.Pop3User = Env("MX_POP3_UPDATE_USER");
      a.Pop3Password = Env("MX_POP3_UPDATE_PASS");
    }
    return a;
  }

  // The two transfer logs lie in "ftplog" beside the program's folder, and "verze.log" inside it.
  std::string Logs() const {
    return ReadFile(scratch_.Path() + "tervan/ftplog/tervan.log") +
           ReadFile(scratch_.Path() + "tervan/ftplog/vtervan.log") +
           ReadFile(program_ + "verze.log");
  }
  // No password in any log, every log the user's alone, no download folder
  // left behind.
  void CheckLogsAndFolder(const TVersionCheckArgs& a, const std::string& what) {
    const std::string logs = Logs();
    for (const std::string& secret : {a.Password, a.Pop3Password})
      if (!secret.empty()) {
        EXPECT_EQ(logs.find(secret), std::string::npos) << what;
      }
    for (const std::string& log : {scratch_.Path() + "tervan/ftplog/tervan.log",
                                   scratch_.Path() + "tervan/ftplog/vtervan.log"})
      EXPECT_EQ(Mode(log), 0600) << what << " " << log;
    // rfind with position 0 tries only the start of the name, so this is a prefix test that
    // doesn't search the rest.
    for (const auto& e : fs::directory_iterator(program_))
      EXPECT_EQ(e.path().filename().string().rfind(".mxupdate", 0), std::string::npos) << what;
  }
  // Removes what an earlier round left, so old files can't satisfy the next round's checks. Names
  // that do not exist are passed over without an error.
  void ClearDownloads() {
    for (const char* name : {"setupmxv.exe", "setupmxv.ver", "verze.log"})
      fs::remove(program_ + name);
  }

  Scratch scratch_;
  std::string program_, dateFile_, remote_;
  int mails_ = 0;
  // Shared by all fixture objects of the process, since googletest makes a new object for each
  // test and a plain member would start at 0 again.
  static inline int serial_ = 0;
};

TEST(VersionCheckPieces, StampsAndHashOfTheVersionFile) {
  const std::string hash(64, 'a');
  EXPECT_EQ(OfferedStamp(VersionFile("2025-06-15 11:00:00", hash)), "2025-06-15 11:00:00");
  // The stamp is the first 19 characters of the third field, and the "xyz" behind it is dropped.
  EXPECT_EQ(OfferedStamp("a\nb\tc\t2025-06-15 11:00:00xyz\n"), "2025-06-15 11:00:00");
  // Too few fields, or no second line, give "" and no exception.
  EXPECT_EQ(OfferedStamp("a\nb\tc\n"), "");
  EXPECT_EQ(OfferedStamp("jen jeden radek"), "");
  // Capital hex digits are accepted and come back in lower case, the form sha256sum prints.
  EXPECT_EQ(OfferedHash(VersionFile("2025-06-15 11:00:00", std::string(64, 'A'))), hash);
  EXPECT_EQ(OfferedHash(VersionFile("2025-06-15 11:00:00", std::string(63, 'a'))), "");
  EXPECT_EQ(OfferedHash(VersionFile("2025-06-15 11:00:00", std::string(64, 'g'))), "");
  EXPECT_EQ(OfferedHash("a\nb\tc\t2025-06-15 11:00:00\n"), "");
  EXPECT_TRUE(StampIsNewer("2025-06-15 11:00:00", "2025-06-15 10:00:00"));
  EXPECT_FALSE(StampIsNewer("2025-06-15 10:00:00", "2025-06-15 10:00:00"));
  // A later time of day does not make up for an earlier day.
  EXPECT_FALSE(StampIsNewer("2025-06-14 23:59:59", "2025-06-15 00:00:00"));
  EXPECT_TRUE(StampIsNewer("2000-01-01 00:00:00", ""));  // the program's date unreadable
  EXPECT_EQ(FileStamp("/nonexistent/file"), "");
}

// Nine rounds, three stamps over each of three transports, must give the same answers. "A" comes
// with a kept setup program, "N" with none, and in neither case is there a refusal.
TEST_F(VersionCheck, EveryTransportDecidesAlikeForNewerEqualAndOlderStamps) {
  EXPECT_EQ(FileStamp(dateFile_), "2025-06-15 10:00:00");
  const std::string setup = StandIn(scratch_.Path() + "ran");
  // The date file is from 10:00, so the stamps are one hour newer, equal and one day older. Only
  // the first may be offered.
  const struct {
    const char* stamp;
    const char* result;
  } stamps[] = {
      {"2025-06-15 11:00:00", "A"}, {"2025-06-15 10:00:00", "N"}, {"2025-06-14 10:00:00", "N"}};
  for (Transport t : {kFtp, kHttp, kPop3})
    for (const auto& s : stamps) {
      const std::string what = std::string(TransportName(t)) + " " + s.stamp;
      SetUp();  // a new remote folder, an empty mailbox
      ClearDownloads();
      Publish(t, VersionFile(s.stamp, Sha256Of(setup)), setup);
      const TVersionCheckArgs a = Args(t);
      const TVersionCheckResult r = CheckNewVersion(a);
      EXPECT_EQ(r.Result, s.result) << what;
      EXPECT_EQ(r.Refusal, "") << what;
      EXPECT_EQ(
          ReadFile(program_ + "verze.log"),
          std::string("Verze programu: 2025-06-15 10:00:00\nVerze internet: ") + s.stamp + "\n")
          << what;
      if (std::string(s.result) == "A") {
        EXPECT_EQ(r.SetupPath, program_ + "setupmxv.exe") << what;  // the real path
        EXPECT_EQ(ReadFile(program_ + "setupmxv.exe"), setup) << what;
        // 0700 makes the file executable, and for its owner alone.
        EXPECT_EQ(Mode(program_ + "setupmxv.exe"), 0700) << what;
      } else {
        // The server offered a setup program with a correct hash here too, so its absence follows
        // from the stamp alone.
        EXPECT_FALSE(fs::exists(program_ + "setupmxv.exe")) << what;
      }
      if (t == kPop3) {
        // This holds for "N" as well: a mail that offers nothing newer is deleted all the same.
        EXPECT_EQ(MailboxSize(), 0) << what;  // the processed mail is gone
      }
      CheckLogsAndFolder(a, what);
    }
  // StandIn() would have created this file had any of the nine rounds started the program.
  EXPECT_FALSE(fs::exists(scratch_.Path() + "ran"));  // the check starts nothing
}

TEST_F(VersionCheck, ASetupProgramThatDoesNotMatchItsHashIsRefused) {
  // The script takes about 50 bytes and the rest is a comment line. Cutting the file in half or
  // changing byte 100 touches only that padding, so both damaged files would still run and only
  // the hash tells them from the real one.
  const std::string setup = StandIn(scratch_.Path() + "ran") + std::string(5000, '#');
  const std::string hash = Sha256Of(setup);
  std::string altered = setup;
  altered[100] = '!';
  const struct {
    const char* what;
    std::string served;
    std::string hash;
    const char* refusal;  // a part of the message
  } cases[] = {{"truncated", setup.substr(0, setup.size() / 2), hash, "kontrolní součet"},
               {"altered", altered, hash, "kontrolní součet"},
               {"no hash", setup, "", "neuvádí kontrolní součet"}};
  for (Transport t : {kFtp, kHttp, kPop3})
    for (const auto& c : cases) {
      const std::string what = std::string(TransportName(t)) + " " + c.what;
      SetUp();
      ClearDownloads();
      // The stamp is far ahead of the date file, so the check gets past the date comparison and
      // the hash decides.
      Publish(t, VersionFile("2030-01-01 00:00:00", c.hash), c.served);
      const TVersionCheckArgs a = Args(t);
      const TVersionCheckResult r = CheckNewVersion(a);
      // A refusal is "E" with a message, unlike the "N" of a check that finds nothing new. The
      // message must name the cause and say that the program goes on.
      EXPECT_EQ(r.Result, "E") << what;
      EXPECT_NE(r.Refusal.find(c.refusal), std::string::npos) << what << ": " << r.Refusal;
      EXPECT_NE(r.Refusal.find("program pokračuje"), std::string::npos) << what;
      EXPECT_EQ(r.SetupPath, "") << what;
      EXPECT_FALSE(fs::exists(program_ + "setupmxv.exe")) << what;
      CheckLogsAndFolder(a, what);
    }
}

TEST_F(VersionCheck, TheUpdateMailGivesOnlyItsTwoFilesAndOnlyItIsDeleted) {
  const std::string setup = StandIn(scratch_.Path() + "ran");
  // Three mails: one with a foreign subject, one complete update, and one with the right subject
  // but only one of the two files. The second also shows that the subject matches in lower case.
  Mail("Faktura 2026/001", {{"faktura.pdf", "%PDF-1.4"}});
  Mail("setupv08 - nova verze",
       {{"setupmxv.ver", VersionFile("2030-01-01 00:00:00", Sha256Of(setup))},
        {"setupmxv.eee", setup},
        {"autorun.sh", "#!/bin/sh\nrm -rf ~\n"}});
  Mail("SETUPV08 jen jeden soubor", {{"setupmxv.ver", "x"}});
  const TVersionCheckArgs a = Args(kPop3);
  const TVersionCheckResult r = CheckNewVersion(a);
  EXPECT_EQ(r.Result, "A");
  EXPECT_EQ(ReadFile(program_ + "setupmxv.exe"), setup);
  // The setup program arrives as "setupmxv.eee" and is kept as "setupmxv.exe"; the attached name
  // must not appear on disk.
  EXPECT_FALSE(fs::exists(program_ + "setupmxv.eee"));
  EXPECT_FALSE(fs::exists(program_ + "autorun.sh"));
  EXPECT_FALSE(fs::exists(scratch_.Path() + "tervan/autorun.sh"));
  // The invoice and the unused one-file mail stay.
  EXPECT_EQ(MailboxSize(), 2);
  const std::string trace = ReadFile(scratch_.Path() + "tervan/ftplog/vtervan.log");
  // The trace may name the mailbox user. The password is looked for in CheckLogsAndFolder().
  EXPECT_NE(trace.find(a.Pop3User), std::string::npos);
  EXPECT_NE(trace.find("setupmxv.ver - ok"), std::string::npos);
  CheckLogsAndFolder(a, "pop3");
}

// A mail the reader cannot take (parts nested 150 deep) fails alone: the
// update mail beside it is still found and used.
TEST_F(VersionCheck, AnUnreadableMailDoesNotHideTheUpdateMail) {
  const std::string setup = StandIn(scratch_.Path() + "ran");
  std::string deep = "From: vyvoj@example.cz\r\nSubject: SETUPV08 hluboka\r\n";
  // Each turn opens a multipart inside the one before, b0 around b1 and so on to b149, and none is
  // closed.
  for (int i = 0; i < 150; ++i)
    deep += "Content-Type: multipart/mixed; boundary=b" + std::to_string(i) + "\r\n\r\n--b" +
            std::to_string(i) + "\r\n";
  StoreMail(deep + "\r\nbottom\r\n");
  Publish(kPop3, VersionFile("2030-01-01 00:00:00", Sha256Of(setup)), setup);
  const TVersionCheckArgs a = Args(kPop3);
  // Declared outside the macro, whose statement has a scope of its own, so the result can be read
  // afterwards.
  TVersionCheckResult r;
  ASSERT_NO_THROW(r = CheckNewVersion(a));
  EXPECT_EQ(r.Result, "A");
  EXPECT_EQ(ReadFile(program_ + "setupmxv.exe"), setup);
  CheckLogsAndFolder(a, "pop3");
}

// A server that takes the connection and never says a word.
class SilentServer {
 public:
  // Binding to port 0 lets the system choose a free port, which getsockname then reads back.
  // accept is never called: the kernel completes connections for a listening socket by itself, so
  // a client connects and then waits for a greeting.
  SilentServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) == 0 && ::listen(fd_, 8) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
      port_ = ntohs(addr.sin_port);
  }
  ~SilentServer() { ::close(fd_); }
  std::string Port() const { return std::to_string(port_); }

 private:
  int fd_ = -1;
  // Stays 0 if the socket could not be set up.
  int port_ = 0;
};

std::string ClosedPort() {
  // The port was free a moment ago and nobody listens on it after the return, so a connection is
  // refused at once instead of waiting for a timeout.
  SilentServer s;
  return s.Port();  // closed again when s goes
}

// A setup program the server sends slowly (lighttpd throttles /slow/ to
// 8 KB/s: bursts up to 2 s apart, 5 s as a whole) is fetched whole under a
// Timeout of 3 s: the wait counts time without progress, and the whole-reply
// limits the check sets leave such a download room.
TEST_F(VersionCheck, ASlowSetupDownloadThatKeepsMovingSucceeds) {
  // Set before Publish() and Args(), which both read remote_, so the files land under the
  // throttled folder and the check asks for them there.
  remote_ = "slow/" + remote_;
  // About 40,050 bytes at 8 KB/s take some 5 s, clearly more than the Timeout of 3 s set below.
  const std::string setup = StandIn(scratch_.Path() + "ran") + std::string(40000, '#');
  Publish(kHttp, VersionFile("2030-01-01 00:00:00", Sha256Of(setup)), setup);
  TVersionCheckArgs a = Args(kHttp);
  a.Timeout = 3;
  const auto start = std::chrono::steady_clock::now();
  const TVersionCheckResult r = CheckNewVersion(a);
  EXPECT_EQ(r.Result, "A") << r.Refusal;
  // Proves that the download outlasted the Timeout; without this, an unthrottled server would let
  // the test pass without testing anything.
  EXPECT_GT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_EQ(ReadFile(program_ + "setupmxv.exe"), setup);
  CheckLogsAndFolder(a, "slow");
}

TEST_F(VersionCheck, RefusedUnreachableAndSilentServersCostLittle) {
  using Clock = std::chrono::steady_clock;
  auto seconds = [](Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
  };
  // A refused log-in: "E", the server's reply in the trace, no password.
  TVersionCheckArgs refused = Args(kFtp);
  // CheckLogsAndFolder() gets these same arguments below, so it looks for this wrong password in
  // the logs.
  refused.Password = "not-the-password";
  EXPECT_EQ(CheckNewVersion(refused).Result, "E");
  const std::string trace = ReadFile(scratch_.Path() + "tervan/ftplog/vtervan.log");
  // 530 is FTP's reply for a log-in that was not accepted.
  EXPECT_NE(trace.find("530"), std::string::npos) << trace;
  CheckLogsAndFolder(refused, "refused");

  const std::string closed = ClosedPort();
  SilentServer silent;
  for (Transport t : {kFtp, kHttp, kPop3}) {
    // FTP reports a failed connection as "E", while HTTP and POP3 report it as "N".
    const char* expected = t == kFtp ? "E" : "N";
    TVersionCheckArgs a = Args(t);
    // Redirects the check by the field each transport really connects through. It captures `a` by
    // reference, so the second call changes the same arguments.
    auto point = [&](const std::string& port) {
      if (t == kFtp) a.Port = port;
      if (t == kHttp) a.Host = "http://127.0.0.1:" + port;
      if (t == kPop3) a.ProxyPort = port;
    };
    // First a port that refuses, which must cost under a second although Timeout is still 10. Then
    // a server that accepts and stays silent, where only the Timeout can end the wait.
    point(closed);
    Clock::time_point start = Clock::now();
    EXPECT_EQ(CheckNewVersion(a).Result, expected) << TransportName(t);
    EXPECT_LT(seconds(start), 1.0) << TransportName(t) << " unreachable";
    point(silent.Port());
    a.Timeout = 1;
    start = Clock::now();
    EXPECT_EQ(CheckNewVersion(a).Result, expected) << TransportName(t);
    // With a Timeout of 1 s, the bound of 4 s leaves room for more than one wait, but not for an
    // unbounded one.
    EXPECT_LT(seconds(start), 4.0) << TransportName(t) << " silent";
    CheckLogsAndFolder(a, TransportName(t));
  }
}

// The version file's limit holds on FTP and HTTP alike: a server that sends
// without end, and one that announces 50 GB, end the check within seconds
// at the 1 MB limit, with the cause in the trace and no file left.
TEST(VersionCheckLimits, AnEndlessVersionFileEndsAtItsSizeLimit) {
  // These tests bring their own scripted servers, so they run without the private ones and without
  // the VersionCheck fixture.
  ScriptServer ftp({"ftp"});
  ScriptServer http({}, "http_server.py");
  ASSERT_TRUE(ftp.Started());
  ASSERT_TRUE(http.Started());
  Scratch scratch;
  const std::string program = scratch.Path() + "tervan/mixolvar/";
  fs::create_directories(program);
  WriteFile(program + "mixolvar", "program");
  for (const bool overHttp : {false, true}) {
    SCOPED_TRACE(overHttp ? "http" : "ftp");
    TVersionCheckArgs a;
    a.DateFile = SystemPath(program + "mixolvar");
    a.ProgramDir = SystemPath(program);
    a.DownloadDir = SystemPath(program);
    a.Timeout = 10;
    if (overHttp) {
      a.UseTransport = true;
      a.Transport = "http";
      a.Host = "http://127.0.0.1:" + http.Port();
      a.RemoteDir = "hostile";
      a.VersionFile = "huge-length";
    } else {
      a.Host = "127.0.0.1";
      a.Port = ftp.Port();
      a.User = "data";
      a.Password = "pw";
      a.VersionFile = "endless";
    }
    const auto start = std::chrono::steady_clock::now();
    const TVersionCheckResult r = CheckNewVersion(a);
    // Half of the Timeout of 10 s, so the check must have been ended by the size limit and not by
    // waiting.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(r.Result, overHttp ? "N" : "E");
    if (!overHttp) {
      const std::string trace = ReadFile(scratch.Path() + "tervan/ftplog/vtervan.log");
      // 1,048,576 bytes are 1024 * 1024, the 1 MB limit. The cause is looked for only on FTP.
      EXPECT_NE(trace.find("426 Transfer longer than ReplySizeLimit (1048576 bytes)"),
                std::string::npos)
          << trace;
    }
    EXPECT_FALSE(fs::exists(program + a.VersionFile));
  }
}

// A redirection that names no place to go is no version file: its note is
// not taken for one, the check finds nothing new and keeps no file.
TEST(VersionCheckLimits, ARedirectionToNowhereIsNoVersionFile) {
  ScriptServer http({}, "http_server.py");
  ASSERT_TRUE(http.Started());
  Scratch scratch;
  const std::string program = scratch.Path() + "tervan/mixolvar/";
  fs::create_directories(program);
  WriteFile(program + "mixolvar", "program");
  TVersionCheckArgs a;
  a.DateFile = SystemPath(program + "mixolvar");
  a.ProgramDir = SystemPath(program);
  a.DownloadDir = SystemPath(program);
  a.Timeout = 10;
  a.UseTransport = true;
  a.Transport = "http";
  a.Host = "http://127.0.0.1:" + http.Port();
  a.RemoteDir = "hostile";
  a.VersionFile = "moved-nowhere";
  const TVersionCheckResult r = CheckNewVersion(a);
  EXPECT_EQ(r.Result, "N");
  const std::string trace = ReadFile(scratch.Path() + "tervan/ftplog/vtervan.log");
  // The trace must record a read error for the file. The next check makes sure it was not also
  // noted as fetched.
  EXPECT_NE(trace.find("moved-nowhere - chyba cteni, pripojeni"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("moved-nowhere - ok"), std::string::npos) << trace;
  EXPECT_FALSE(fs::exists(program + a.VersionFile));
}

// --- The main form's start-up driver --------------------------------------------------

class UpdateDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program's own settings file, as the program finds it (the folders
    // above may hold a "." too).
    ini_ = MapFilePath(ChangeFileExt(ProgramFileName(), ".ini"));
    // MessageProc() gives access to one shared function. The replacement captures this fixture, so
    // TearDown must put the old one back before the fixture goes.
    savedMessage_ = TForm1::MessageProc();
    TForm1::MessageProc() = [this](const std::string& text) { messages_.push_back(text); };
    // Deliberately not the format the driver sets, so the tests can see that it changed to
    // "dd.mm.yyyy".
    FormatSettings.ShortDateFormat = "d.m.yyyy";
    app_ = new TApplication(nullptr);
    app_->Initialize();
    app_->CreateForm(form_);
  }
  void TearDown() override {
    // Only the application is deleted here; form_ was made through it by CreateForm.
    delete app_;
    TForm1::MessageProc() = savedMessage_;
    fs::remove(ini_);
    for (const char* name : {"setupmxv.exe", "setupmxv.ver"}) fs::remove(name);
  }
  // Replaces the whole settings file. The form already exists by then, so the driver has to read
  // the settings when it is called.
  void LogOn(const std::string& keys) { std::ofstream(ini_) << "[LogOn]\n" << keys; }

  std::string ini_;
  std::vector<std::string> messages_;
  std::function<void(const std::string&)> savedMessage_;
  TApplication* app_ = nullptr;
  TForm1* form_ = nullptr;
};

TEST_F(UpdateDriver, WithoutAnUpdateServerNothingIsChecked) {
  // A [LogOn] section without an FTP entry means no update server. The date format is still set,
  // so that must not depend on a check taking place.
  LogOn("User=x\n");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(form_->Aktualizaceprogr());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  EXPECT_EQ(FormatSettings.ShortDateFormat, "dd.mm.yyyy");
  EXPECT_TRUE(messages_.empty());
  EXPECT_FALSE(app_->Terminated());
}

TEST_F(UpdateDriver, AnUnreachableServerCostsTheStartUpLessThanASecond) {
  LogOn("FTP=127.0.0.1\nFTPport=" + ClosedPort() + "\nFTPuser=u\nFTPpassword=tajne-heslo\n");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(form_->Aktualizaceprogr());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_TRUE(messages_.empty());
  EXPECT_FALSE(app_->Terminated());
  EXPECT_EQ(FormatSettings.ShortDateFormat, "dd.mm.yyyy");
  const std::string logs = ReadFile(MapFilePath(GetAppDir() + "../ftplog/tervan.log")) +
                           ReadFile(MapFilePath(GetAppDir() + "../ftplog/vtervan.log"));
  // The host in the log shows that an attempt was recorded, so the missing password below is not
  // just the result of empty logs.
  EXPECT_NE(logs.find("127.0.0.1"), std::string::npos);
  EXPECT_EQ(logs.find("tajne-heslo"), std::string::npos);
}

TEST_F(UpdateDriver, ANewerVerifiedSetupProgramIsLoggedAnnouncedAndStarted) {
  // Only FTP is needed here, so the test asks for that server alone and does not use the
  // VersionCheck fixture.
  if (Env("MX_FTP_PORT").empty()) {
    if (std::getenv("MX_TEST_REQUIRE_FTP")) FAIL() << "no private FTP server";
    GTEST_SKIP() << "no private FTP server";
  }
  Scratch scratch;
  const std::string marker = scratch.Path() + "ran";
  const std::string setup = StandIn(marker);
  // The settings below name no remote folder, so the files must lie where the driver looks on its
  // own.
  const std::string dir = Env("MX_FTP_HOME") + "/plumvik/tervan05/";
  fs::create_directories(dir);
  for (const char* d : {"/plumvik", "/plumvik/tervan05"})
    ::chmod((Env("MX_FTP_HOME") + d).c_str(), 0755);
  WriteFile(dir + "setupmxv.ver", VersionFile("2099-01-01 00:00:00", Sha256Of(setup)));
  WriteFile(dir + "setupmxv.exe", setup);
  LogOn("FTP=" + Env("MX_FTP_HOST") + "\nFTPport=" + Env("MX_FTP_PORT") + "\nFTPuser=" +
        Env("MX_FTP_USER") + "\nFTPpassword=" + Env("MX_FTP_PASS") + "\nFTPpassive=True\n");
  const std::string updateLog = MapFilePath(GetAppDir() + "../updlog/mixolvar.log");
  // A line left by an earlier run would otherwise satisfy the checks on the log.
  fs::remove(updateLog);

  // True goes together with a terminated application: the program has to end for the setup program
  // to replace it.
  EXPECT_TRUE(form_->Aktualizaceprogr());
  EXPECT_TRUE(app_->Terminated());
  EXPECT_EQ(messages_, std::vector<std::string>{
                           "Nyní bude aktualizován program Mixolvar.\r\nNutný restart programu!"});
  // The setup program runs as a process of its own, so its marker may appear late. The loop waits
  // at most 100 * 50 ms = 5 s and ends as soon as the file is there.
  for (int i = 0; i < 100 && !fs::exists(marker); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // One line exactly, so the setup program was started once.
  EXPECT_EQ(ReadFile(marker), "ran\n");
  const std::string log = ReadFile(updateLog);
  // "dd.mm.yyyy h:nn:ss - NOVÁ VERZE programu"
  ASSERT_GE(log.size(), 11u);
  // Dots at positions 2 and 5 mean that day and month have two digits each, as in "dd.mm.yyyy" and
  // not the "d.m.yyyy" set in SetUp.
  EXPECT_EQ(log[2], '.');
  EXPECT_EQ(log[5], '.');
  EXPECT_NE(log.find(" - " + Cp1250ToUtf8("NOVÁ VERZE programu") + "\n"), std::string::npos) << log;
  EXPECT_EQ(Mode(updateLog), 0600);
  fs::remove_all(dir);
}

}  // namespace
