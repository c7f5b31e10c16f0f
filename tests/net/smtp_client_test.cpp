#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "net/async_socket.h"
#include "net/base64_stream.h"
#include "net/hmac_md5.h"
#include "net/mail_address.h"
#include "net/mail_date.h"
#include "net/sync_smtp_cli.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/string_list.h"
#include "tests/export/external_tools.h"
#include "tests/net/elapsed.h"
#include "tests/net/smtp_test_support.h"

namespace {

void WriteFile(const std::string& name, const std::string& data) {
  std::ofstream(MapFilePath(name), std::ios::binary) << data;
}

std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng() & 0xFF);
  return s;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A client talking to the aiosmtpd test server of this test, with its
// display and command events recorded.
class SmtpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<PythonSmtpServer>(dir_.Path());
    ASSERT_TRUE(server_->Started()) << "the aiosmtpd test server did not start";
    cli_.SetHost("127.0.0.1");
    cli_.SetPort(server_->PortText());
    cli_.SetSignOn("plain");
    cli_.SetFromName("tervan@test.invalid");
    cli_.SetHdrFrom("tervan@test.invalid");
    cli_.RcptName()->Add("jana@test.invalid");
    cli_.SetHdrTo("jana@test.invalid");
    cli_.SetHdrSubject("Cenova nabidka ");
    cli_.MailMessage()->Add("V priloze cenova nabidka a kalkulace smesi.");
    cli_.OnDisplay = [this](TObject*, const std::string& m) { display_.push_back(m); };
    cli_.OnCommand = [this](TObject*, const std::string& m) { commands_.push_back(m); };
  }
  void TearDown() override {
    if (cli_.Connected()) cli_.AbortSync();
    // Whatever a test sent, Python reads it without defects.
    for (int n = 1; server_ && n <= server_->MessageCount(); ++n) {
      const MailCheck m = CheckMail(server_->MessageFile(n));
      EXPECT_TRUE(m.ok) << m.raw;
      EXPECT_EQ(m.defects, "") << "message " << n;
    }
  }

  // The commands sent, in order, beginning with the word given.
  std::vector<std::string> CommandsStarting(const std::string& word) const {
    std::vector<std::string> out;
    for (const std::string& c : commands_)
      if (c.rfind(word, 0) == 0) out.push_back(c);
    return out;
  }

  ScratchDir dir_;
  std::unique_ptr<PythonSmtpServer> server_;
  TSyncSmtpCli cli_;
  std::vector<std::string> display_, commands_;
};

// A scripted hostile server on a loopback port: it accepts one session and
// runs the script on it in a thread of its own. The script's sends stop by
// themselves once the client goes or the server is destroyed.
class HostileServer {
 public:
  using Script = std::function<void(HostileServer&)>;
  explicit HostileServer(Script script) {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listen_, 1) != 0 ||
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return;
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this, script] {
      pollfd p{listen_, POLLIN, 0};
      if (::poll(&p, 1, 20000) != 1) return;
      peer_ = ::accept(listen_, nullptr, nullptr);
      if (peer_ >= 0) script(*this);
    });
  }
  ~HostileServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (peer_ >= 0) ::close(peer_);
    if (listen_ >= 0) ::close(listen_);
  }
  std::string PortText() const { return std::to_string(port_); }
  // Sends the text; false once the client is gone or the test is over.
  bool Send(const std::string& text) {
    return !stop_ && ::send(peer_, text.data(), text.size(), MSG_NOSIGNAL) ==
                         static_cast<ssize_t>(text.size());
  }
  // One line from the client (up to LF), or "" when it goes.
  std::string ReadLine() {
    std::string line;
    char c;
    while (!stop_) {
      pollfd p{peer_, POLLIN, 0};
      if (::poll(&p, 1, 100) == 0) continue;
      if (::recv(peer_, &c, 1, 0) != 1) break;
      line += c;
      if (c == '\n') break;
    }
    return line;
  }
  // Reads the message to its final "." a block at a time, with a pause
  // between blocks (a slow line); false when the client goes first.
  bool ReadMessageSlowly(int pauseMs) {
    std::string tail;
    char block[16384];
    while (!stop_) {
      pollfd p{peer_, POLLIN, 0};
      if (::poll(&p, 1, 100) == 0) continue;
      const ssize_t n = ::recv(peer_, block, sizeof block, 0);
      if (n <= 0) return false;
      tail.append(block, static_cast<size_t>(n));
      if (tail.size() > 5) tail.erase(0, tail.size() - 5);
      if (tail == "\r\n.\r\n") return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
    return false;
  }
  // Sends the line again and again for at most `seconds`.
  void Flood(const std::string& line, int seconds) {
    std::string block;
    while (block.size() < 4000) block += line;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end && Send(block)) {
    }
  }

 private:
  int listen_ = -1, peer_ = -1, port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace

// A plain session: the three-line greeting is one greeting, HELO, the
// envelope, the message, QUIT; Python reads the message without defects.
// Czech text goes out in a charset that holds it, quoted-printable, with a
// long line folded and lines beginning with "." kept.
TEST_F(SmtpClientTest, SendsTextThatArrivesLetterForLetter) {
  const std::string czech = "Příliš žluťoučký kůň úpěl ďábelské ódy „v uvozovkách“.";
  std::string longLine;
  while (longLine.size() < 1500) longLine += czech + " ";
  struct Case {
    const char* charset;
    const char* declared;
  } cases[] = {{"iso-8859-1", "utf-8"}, {"windows-1250", "windows-1250"}, {"utf-8", "utf-8"}};
  int message = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charset);
    display_.clear();
    cli_.SetCharSet(c.charset);
    cli_.SetHdrSubject("Cenová nabídka");
    cli_.MailMessage()->Clear();
    for (const std::string& l : {czech, longLine, std::string("."), std::string(".skryto"),
                                 std::string(""), std::string("konec.")})
      cli_.MailMessage()->Add(l);
    int calls = 0;
    cli_.OnGetData = [&](TObject*, int line, std::string& text, int maxLen, bool& more) {
      EXPECT_EQ(line, ++calls);
      EXPECT_EQ(maxLen, 1023);
      more = line <= 2;
      text = "z události " + std::to_string(line);
    };
    ASSERT_TRUE(cli_.OpenSync()) << cli_.ErrorMessage();
    ASSERT_TRUE(cli_.MailSync()) << cli_.ErrorMessage();
    EXPECT_EQ(cli_.ErrorMessage(), "");
    ASSERT_TRUE(cli_.QuitSync()) << cli_.ErrorMessage();
    EXPECT_FALSE(cli_.Connected());
    EXPECT_EQ(cli_.TextCharSet(), c.declared);

    ASSERT_EQ(server_->MessageCount(), ++message);
    const MailCheck m = CheckMail(server_->MessageFile(message));
    ASSERT_TRUE(m.ok) << m.raw;
    EXPECT_EQ(m.defects, "");
    EXPECT_EQ(m.subject, Cp1250ToUtf8("Cenová nabídka"));
    EXPECT_EQ(m.textCharset, c.declared);
    EXPECT_EQ(m.textEncoding, "quoted-printable");
    const std::string expected =
        czech + "\n" + longLine + "\n.\n.skryto\n\nkonec.\n" + "z události 1\nz události 2\n";
    EXPECT_EQ(m.text, Cp1250ToUtf8(expected));
    EXPECT_LE(m.longestLine, 78);
    // Each message is identified by a Message-ID of the sender's domain.
    EXPECT_TRUE(std::regex_search(ReadWholeFile(server_->MessageFile(message)),
                                  std::regex(R"(\nMessage-ID: <SAK\.[^@>\s]+@test\.invalid>\r?\n)")));
  }
  EXPECT_EQ(display_.at(0), "< 220-mail.test.invalid ready");
  EXPECT_EQ(display_.at(1), "< 220-this greeting has three lines");
  EXPECT_EQ(display_.at(2).substr(0, 6), "< 220 ");
  EXPECT_EQ(display_.at(3), "> HELO plain");
  EXPECT_TRUE(Contains(display_, "> MAIL FROM:<tervan@test.invalid>"));
  EXPECT_TRUE(Contains(display_, "> RCPT TO:<jana@test.invalid>"));
  EXPECT_TRUE(Contains(display_, "> QUIT"));
  EXPECT_TRUE(server_->HasEvent({"\"quit\""}));

  // The header as it went out.
  const std::string raw = ReadWholeFile(server_->MessageFile(1));
  EXPECT_TRUE(std::regex_search(
      raw, std::regex("\r\nDate: (Sun|Mon|Tue|Wed|Thu|Fri|Sat), [1-9][0-9]? "
                      "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) 20[0-9][0-9] "
                      "[0-2][0-9]:[0-5][0-9]:[0-5][0-9] GMT\r\n")));
  EXPECT_NE(raw.find("\r\nSender: tervan@test.invalid\r\nMime-Version: 1.0\r\n"),
            std::string::npos);
  EXPECT_NE(raw.find("\r\nX-Mailer: Orv SMTP Component V2.32\r\n"), std::string::npos);
}

// Attached files: the multipart layout, 45 bytes to a line of 60
// characters, an empty file as one empty line, and the bytes Python takes
// out of the message equal the files.
TEST_F(SmtpClientTest, AttachesFilesThatArriveByteForByte) {
  const std::string exact = dir_.Path() + "exact.bin", empty = dir_.Path() + "empty.txt",
                    big = dir_.Path() + "Příloha velká.pdf";
  WriteFile(exact, RandomBytes(45, 1));
  WriteFile(empty, "");
  WriteFile(big, RandomBytes(100000, 2));
  TStringList files;
  for (const std::string& f : {exact, empty, big}) files.Add(f);
  cli_.SetEmailFiles(&files);
  cli_.OnAttachContentType = [](TObject*, int n, std::string&, std::string& type) {
    if (n == 2) type = "application/pdf";
  };
  // A second request started from a handler while the message is sent is
  // refused and leaves the message whole.
  const std::string exactLine = "> " + EncodeBase64Text(RandomBytes(45, 1));
  std::string refusal;
  cli_.OnDisplay = [&](TObject*, const std::string& m) {
    display_.push_back(m);
    if (m == exactLine) try {
        cli_.Data();
      } catch (const SmtpException& e) {
        refusal = e.Message();
      }
  };
  ASSERT_TRUE(cli_.OpenSync()) << cli_.ErrorMessage();
  ASSERT_TRUE(cli_.MailSync()) << cli_.ErrorMessage();
  EXPECT_EQ(refusal, "SMTP component not ready");

  const MailCheck m = CheckMail(server_->MessageFile(1));
  ASSERT_TRUE(m.ok) << m.raw;
  EXPECT_EQ(m.defects, "");
  EXPECT_EQ(m.contentType, "multipart/mixed");
  EXPECT_EQ(m.text, "V priloze cenova nabidka a kalkulace smesi.\n");
  ASSERT_EQ(m.attachments.size(), 3u);
  const std::string names[] = {"exact.bin", "empty.txt", Cp1250ToUtf8("Příloha velká.pdf")};
  const std::string paths[] = {exact, empty, big};
  const long sizes[] = {45, 0, 100000};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(m.attachments[i].name, names[i]);
    EXPECT_EQ(m.attachments[i].size, sizes[i]);
    EXPECT_EQ(m.attachments[i].sha256, Sha256Of(MapFilePath(paths[i])));
  }
  EXPECT_EQ(m.attachments[0].type, "application/octet-stream");
  EXPECT_EQ(m.attachments[2].type, "application/pdf");

  // The lines around the parts, as the display shows them.
  auto at = [&](const std::string& line) {
    return std::find(display_.begin(), display_.end(), line) - display_.begin();
  };
  ASSERT_EQ(exactLine.size(), 62u);
  const auto e = at(exactLine);
  ASSERT_LT(static_cast<size_t>(e), display_.size());
  EXPECT_EQ(display_.at(e + 1), "> ");
  EXPECT_EQ(display_.at(e + 2).substr(0, 25), "> --= Multipart Boundary ");
  const auto emptyName = at("> \tname=\"empty.txt\"");
  EXPECT_EQ(display_.at(emptyName + 5), "> ");  // the header's end, then the empty file's line
  EXPECT_EQ(display_.at(emptyName + 6), "> ");
  EXPECT_EQ(display_.at(emptyName + 7).substr(0, 25), "> --= Multipart Boundary ");
  const std::string closing = display_.at(display_.size() - 3);
  EXPECT_EQ(closing.substr(closing.size() - 2), "--");
  EXPECT_EQ(display_.at(display_.size() - 2), "> .");
}

// AUTH PLAIN, LOGIN and CRAM-MD5 with the right and a wrong password; the
// credentials never reach the display and command events.
TEST_F(SmtpClientTest, AuthenticatesAndMasksCredentials) {
  struct Case {
    TSmtpAuthType type;
    const char* name;
  } cases[] = {{smtpAuthPlain, "PLAIN"}, {smtpAuthLogin, "LOGIN"}, {smtpAuthCramMD5, "CRAM-MD5"}};
  cli_.SetUsername("jan");
  for (const Case& c : cases) {
    for (const char* password : {"tajne heslo", "spatne heslo"}) {
      SCOPED_TRACE(std::string(c.name) + " " + password);
      const bool right = std::string(password) == "tajne heslo";
      display_.clear();
      commands_.clear();
      cli_.SetAuthType(c.type);
      cli_.SetPassword(password);
      EXPECT_EQ(cli_.OpenSync(), right) << cli_.ErrorMessage();
      if (!right) {
        EXPECT_EQ(cli_.ErrorMessage().substr(0, 4), "535 ");
      }
      EXPECT_EQ(CommandsStarting("EHLO"), std::vector<std::string>{"EHLO plain"});
      EXPECT_EQ(CommandsStarting("AUTH").at(0).substr(0, 5 + std::string(c.name).size()),
                "AUTH " + std::string(c.name));
      for (const std::vector<std::string>* lines : {&display_, &commands_})
        for (const std::string& l : *lines) {
          EXPECT_EQ(l.find(EncodeBase64Text(password)), std::string::npos) << l;
          EXPECT_EQ(l.find(password), std::string::npos) << l;
          EXPECT_EQ(l.find(EncodeBase64Text("jan")), std::string::npos) << l;
          EXPECT_EQ(l.find(EncodeBase64Text(std::string("jan\0jan", 7))), std::string::npos) << l;
        }
      EXPECT_TRUE(
          Contains(commands_, c.type == smtpAuthPlain ? "AUTH PLAIN ********" : "********"));
      cli_.AbortSync();
    }
  }
  EXPECT_TRUE(server_->HasEvent({"\"auth\"", "\"CRAM-MD5\"", "\"ok\": true"}));
  EXPECT_TRUE(server_->HasEvent({"\"auth\"", "\"LOGIN\"", "\"ok\": true"}));
  EXPECT_TRUE(server_->HasEvent({"\"auth\"", "\"PLAIN\"", "\"ok\": true"}));
}

// A server that refuses EHLO gets HELO; Open still fails, because the
// authentication asked for cannot be done.
TEST_F(SmtpClientTest, RefusedEhloFallsBackToHeloAndOpenFailsWithoutAuthentication) {
  cli_.SetSignOn("noehlo");
  cli_.SetAuthType(smtpAuthLogin);
  cli_.SetUsername("jan");
  cli_.SetPassword("tajne heslo");
  EXPECT_FALSE(cli_.OpenSync());
  EXPECT_EQ(CommandsStarting("EHLO"), std::vector<std::string>{"EHLO noehlo"});
  EXPECT_EQ(CommandsStarting("HELO"), std::vector<std::string>{"HELO noehlo"});
  EXPECT_TRUE(CommandsStarting("AUTH").empty());
  EXPECT_EQ(cli_.ErrorMessage(), "502 5.5.2 EHLO not implemented here");
  EXPECT_NE(cli_.RequestResult(), 0);
  EXPECT_TRUE(cli_.Connected());

  // Called on its own, AUTH without ESMTP fails too.
  EXPECT_FALSE(cli_.AuthSync());
  EXPECT_EQ(cli_.LastResponse(), "500 ESMTP not supported.");
}

// A refused recipient in the middle does not stop the others; the message
// goes to the accepted ones and the result names the refused one. With
// every recipient refused, no message is sent.
TEST_F(SmtpClientTest, ReportsPartialDeliveryNamingRefusedRecipients) {
  cli_.RcptName()->Clear();
  for (const char* r : {"a@test.invalid", "bad@test.invalid", "c@test.invalid"})
    cli_.RcptName()->Add(r);
  ASSERT_TRUE(cli_.OpenSync());
  EXPECT_TRUE(cli_.MailSync()) << cli_.ErrorMessage();
  EXPECT_EQ(CommandsStarting("RCPT").size(), 3u);
  EXPECT_EQ(cli_.ErrorMessage(),
            "550 Message not delivered to bad@test.invalid "
            "(550 5.1.1 <bad@test.invalid>: No such user here)");
  ASSERT_EQ(cli_.RefusedRcpt()->Count(), 1);
  EXPECT_EQ(cli_.RefusedRcpt()->Names(0), "bad@test.invalid");
  ASSERT_EQ(server_->MessageCount(), 1);
  EXPECT_NE(ReadWholeFile(dir_.Path() + "1.json").find("[\"a@test.invalid\", \"c@test.invalid\"]"),
            std::string::npos);

  cli_.RcptName()->Clear();
  for (const char* r : {"bad1@test.invalid", "bad2@test.invalid"}) cli_.RcptName()->Add(r);
  commands_.clear();
  EXPECT_FALSE(cli_.MailSync());
  EXPECT_EQ(cli_.ErrorMessage(), "550 5.1.1 <bad1@test.invalid>: No such user here");
  EXPECT_EQ(cli_.RefusedRcpt()->Count(), 2);
  EXPECT_TRUE(CommandsStarting("DATA").empty());
  EXPECT_EQ(server_->MessageCount(), 1);
}

// A server that hangs up while the message is sent: the request fails,
// whatever the last reply said.
TEST_F(SmtpClientTest, SessionClosedDuringTheMessageFailsTheRequest) {
  cli_.SetSignOn("hangup");
  for (int i = 0; i < 2000; ++i) cli_.MailMessage()->Add("line " + std::to_string(i));
  ASSERT_TRUE(cli_.OpenSync());
  EXPECT_FALSE(cli_.MailSync());
  EXPECT_EQ(cli_.ErrorMessage(), "500 Connection closed by the server");
  EXPECT_NE(cli_.RequestResult(), 0);
  EXPECT_FALSE(cli_.Connected());
  EXPECT_TRUE(server_->HasEvent({"\"hangup\""}));
  EXPECT_EQ(server_->MessageCount(), 0);
}

// DATA refused: nothing of the message is sent.
TEST_F(SmtpClientTest, RefusedDataSendsNothingOfTheMessage) {
  cli_.SetSignOn("nodata");
  ASSERT_TRUE(cli_.OpenSync());
  EXPECT_FALSE(cli_.MailSync());
  EXPECT_EQ(cli_.ErrorMessage(), "554 5.5.1 Transaction failed");
  EXPECT_EQ(cli_.StatusCode(), 554);
  EXPECT_EQ(display_.back(), "< 554 5.5.1 Transaction failed");
  EXPECT_TRUE(server_->HasEvent({"\"data-refused\""}));
  EXPECT_EQ(server_->MessageCount(), 0);
  EXPECT_TRUE(cli_.Connected());
}

// A server that stalls before its reply to the final ".": the request ends
// with "426 Timeout" the time limit after the last body line, and the wait
// sleeps meanwhile instead of spinning.
TEST_F(SmtpClientTest, StalledServerTimesOutWithoutBusyWaiting) {
  cli_.SetSignOn("stall");
  EXPECT_EQ(cli_.Timeout(), 15);
  ASSERT_TRUE(cli_.OpenSync());
  std::chrono::steady_clock::time_point lastLine;
  cli_.OnDisplay = [&](TObject*, const std::string& m) {
    if (m != "> ." && m.rfind("> ", 0) == 0) lastLine = std::chrono::steady_clock::now();
  };
  const double cpuBefore = ProcessCpuSeconds();
  EXPECT_FALSE(cli_.MailSync());
  const auto end = std::chrono::steady_clock::now();
  const double cpu = ProcessCpuSeconds() - cpuBefore;
  EXPECT_EQ(cli_.ErrorMessage(), "426 Timeout");
  EXPECT_EQ(cli_.StatusCode(), 426);
  EXPECT_FALSE(cli_.Connected());
  const double waited = std::chrono::duration<double>(end - lastLine).count();
  EXPECT_TIMED(EXPECT_GE(waited, 15.0));
  EXPECT_TIMED(EXPECT_LT(waited, 17.0));
  // Sleeping in the loop's poll costs next to nothing; a spinning wait would
  // use the whole 15 seconds.
  EXPECT_TIMED(EXPECT_LT(cpu, 0.75) << "CPU seconds during a 15-second wait");
  EXPECT_TRUE(server_->HasEvent({"\"stall\""}));
}

// Abort drops the session without QUIT; QUIT ends it when the server closes.
TEST_F(SmtpClientTest, AbortDropsTheSessionWithoutQuit) {
  ASSERT_TRUE(cli_.OpenSync());
  ASSERT_TRUE(cli_.MailSync());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(cli_.AbortSync());  // an idle client: at once, with the last result
  EXPECT_TIMED(EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500)));
  EXPECT_FALSE(cli_.Connected());
  ASSERT_TRUE(RunLoopUntil([&] { return server_->HasEvent({"\"session\": 1", "\"lost\""}); }));
  EXPECT_FALSE(server_->HasEvent({"\"session\": 1", "\"quit\""}));

  std::vector<TSmtpRequest> done;
  cli_.OnRequestDone = [&](TObject*, TSmtpRequest rq, uint16_t e) {
    EXPECT_EQ(e, 0);
    done.push_back(rq);
  };
  ASSERT_TRUE(cli_.OpenSync());
  ASSERT_TRUE(cli_.QuitSync());
  EXPECT_FALSE(cli_.Connected());
  ASSERT_TRUE(RunLoopUntil([&] { return done.size() == 2; }));
  EXPECT_EQ(done, (std::vector<TSmtpRequest>{smtpRqOpen, smtpRqQuit}));
  EXPECT_TRUE(server_->HasEvent({"\"session\": 2", "\"quit\""}));
}

// A file that cannot be read while the message is sent: the connection is
// dropped before the final ".", the server delivers nothing, and the
// request fails.
TEST_F(SmtpClientTest, UnreadableAttachmentAbortsTheTransaction) {
  const std::string gone = dir_.Path() + "gone.pdf", folder = dir_.Path() + "folder.pdf";
  std::filesystem::create_directory(folder);
  for (const std::string& file : {gone, folder}) {
    SCOPED_TRACE(file);
    WriteFile(gone, "%PDF-1.4");
    TStringList files;
    files.Add(gone);
    cli_.SetEmailFiles(&files);  // checked: it exists now
    std::filesystem::remove(gone);
    if (file == folder) {
      // Lines added directly are not checked.
      cli_.EmailFiles()->Clear();
      cli_.EmailFiles()->Add(folder);
    }
    commands_.clear();
    ASSERT_TRUE(cli_.OpenSync());
    EXPECT_FALSE(cli_.MailSync());
    EXPECT_EQ(cli_.ErrorMessage().substr(0, 21), "500 Message not sent:") << cli_.ErrorMessage();
    EXPECT_NE(cli_.RequestResult(), 0);
    EXPECT_FALSE(cli_.Connected());
    EXPECT_FALSE(Contains(commands_, "."));
  }
  RunLoopUntil([] { return false; }, 300);
  EXPECT_EQ(server_->MessageCount(), 0);
}

// A reply line longer than the reply buffer ends the session at once.
TEST_F(SmtpClientTest, OverlongReplyLineFailsTheSession) {
  cli_.SetSignOn("longline");
  cli_.SetAuthType(smtpAuthLogin);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(cli_.OpenSync());
  EXPECT_TIMED(EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)));
  EXPECT_EQ(cli_.ErrorMessage(), "500 Reply line longer than 4094 bytes");
  EXPECT_FALSE(cli_.Connected());
  EXPECT_EQ(cli_.State(), smtpReady);
}

// Line breaks in what the caller gives cannot smuggle anything: with
// OwnHeaders the caller's lines are the whole message, and a line holding
// line breaks and a lone "." neither ends it early nor sends a command; a
// header value stays one field.
TEST_F(SmtpClientTest, LineBreaksCannotSmuggleCommandsOrFields) {
  cli_.SetOwnHeaders(true);
  cli_.MailMessage()->Clear();
  cli_.MailMessage()->Add("Subject: own");
  cli_.MailMessage()->Add("");
  cli_.MailMessage()->Add("first\r\n.\r\nMAIL FROM:<evil@test.invalid>");
  cli_.MailMessage()->Add(".last");
  ASSERT_TRUE(cli_.OpenSync());
  ASSERT_TRUE(cli_.MailSync()) << cli_.ErrorMessage();
  ASSERT_TRUE(cli_.QuitSync());
  EXPECT_EQ(ReadWholeFile(server_->MessageFile(1)),
            "Subject: own\r\n\r\nfirst\r\n.\r\nMAIL FROM:<evil@test.invalid>\r\n.last\r\n");
  EXPECT_FALSE(server_->HasEvent({"evil@test.invalid"}));

  cli_.SetOwnHeaders(false);
  cli_.SetHdrSubject("offer\r\nBcc: evil@test.invalid");
  ASSERT_TRUE(cli_.OpenSync());
  ASSERT_TRUE(cli_.MailSync()) << cli_.ErrorMessage();
  const std::string raw = ReadWholeFile(server_->MessageFile(2));
  EXPECT_NE(raw.find("\r\nSubject: offer  Bcc: evil@test.invalid\r\n"), std::string::npos);
  EXPECT_EQ(raw.find("\r\nBcc:"), std::string::npos);
}

// Every command passes one gate: a CR, LF or NUL in any property that
// reaches a command line refuses that command before a byte of it is sent.
TEST_F(SmtpClientTest, EveryCommandPassesTheLineGate) {
  using Setter = std::function<void(TSyncSmtpCli&, const std::string&)>;
  struct Case {
    const char* property;
    Setter set;
    void (TCustomSmtpClient::*request)();
  };
  const Case cases[] = {
      {"SignOn (HELO)", [](TSyncSmtpCli& c, const std::string& v) { c.SetSignOn(v); },
       &TCustomSmtpClient::Helo},
      {"SignOn (EHLO)", [](TSyncSmtpCli& c, const std::string& v) { c.SetSignOn(v); },
       &TCustomSmtpClient::Ehlo},
      {"FromName", [](TSyncSmtpCli& c, const std::string& v) { c.SetFromName(v); },
       &TCustomSmtpClient::MailFrom},
      {"RcptName",
       [](TSyncSmtpCli& c, const std::string& v) {
         c.RcptName()->Clear();
         c.RcptName()->Add("jana@test.invalid");
         c.RcptName()->Add(v);
       },
       &TCustomSmtpClient::RcptTo},
      {"HdrTo (VRFY)", [](TSyncSmtpCli& c, const std::string& v) { c.SetHdrTo(v); },
       &TCustomSmtpClient::Vrfy},
  };
  ASSERT_TRUE(cli_.ConnectSync()) << cli_.ErrorMessage();
  for (const Case& c : cases) {
    for (const std::string& injected :
         {std::string("\r\nRSET"), std::string("\nRSET"), std::string("\rRSET"),
          std::string("\0RSET", 5)}) {
      SCOPED_TRACE(std::string(c.property) + " with " + (injected[0] == '\0' ? "NUL" : "line end"));
      c.set(cli_, "jana@test.invalid" + injected);
      try {
        (cli_.*c.request)();
        ADD_FAILURE() << "sent";
      } catch (const SmtpException& E) {
        EXPECT_EQ(E.Message(), injected[0] == '\0' ? "SMTP command contains a NUL byte"
                                                   : "SMTP command contains a line break");
      }
      EXPECT_EQ(cli_.State(), smtpReady);
    }
  }
  // Through the waiting calls the refusal is the error a caller shows.
  cli_.RcptName()->Clear();
  cli_.RcptName()->Add("jana@test.invalid");
  cli_.SetFromName("jana@test.invalid\r\nRSET");
  EXPECT_FALSE(cli_.MailSync());
  EXPECT_EQ(cli_.ErrorMessage(), "500 SMTP command contains a line break");
  ASSERT_TRUE(cli_.QuitSync());
  EXPECT_EQ(server_->Received(), "QUIT\r\n");
}

// The forms of an address on the wire: a domain with Czech letters in its
// IDNA form (the values Python's own IDNA codec gives), the local part
// never changed: in UTF-8 only where that is allowed, else refused.
TEST(MailAddressForms, DomainsInIdnaFormAndLocalPartsAsWritten) {
  struct Domain {
    std::string in, out;  // out empty: no valid name
  } domains[] = {
      {"osiva-žďár.example", "xn--osiva-r-mwa72b30b.example"},
      {"Osiva-ŽĎÁR.example", "xn--osiva-r-mwa72b30b.example"},
      {"žluťoučký-kůň.cz", "xn--luouk-k-z2a6lsyxjlexh.cz"},
      {"dvořák.example", "xn--dvok-7na33e.example"},
      {"bücher.example", "xn--bcher-kva.example"},
      {"agro-brtnice.example", "agro-brtnice.example"},
      {"ex€mple.cz", ""},
      {"dvořák..example", ""},
      {"dvořák .example", ""},
      {"dvořák_x.example", ""},
      {"mikro-µ.example", ""},
      {"-dvořák.example", ""},
  };
  for (const Domain& d : domains) {
    std::string ascii;
    EXPECT_EQ(DomainToAscii(d.in, ascii), !d.out.empty()) << d.in;
    if (!d.out.empty()) {
      EXPECT_EQ(ascii, d.out) << d.in;
    }
  }
  struct Address {
    std::string in;
    bool utf8;
    std::string wire;  // empty: cannot go out
  } addresses[] = {
      {"nákup@agro-brtnice.example", false, ""},
      {"nákup@agro-brtnice.example", true, Cp1250ToUtf8("nákup") + "@agro-brtnice.example"},
      {"info@osiva-žďár.example", false, "info@xn--osiva-r-mwa72b30b.example"},
      {"Nákup@Dvořák.example", true, Cp1250ToUtf8("Nákup") + "@xn--dvok-7na33e.example"},
      {"info@ex€mple.cz", true, ""},
      {"\"a@b\"@dvořák.example", false, "\"a@b\"@xn--dvok-7na33e.example"},
  };
  for (const Address& a : addresses) {
    std::string wire, why;
    EXPECT_EQ(AddressOnWire(a.in, a.utf8, wire, why), !a.wire.empty()) << a.in;
    if (!a.wire.empty()) {
      EXPECT_EQ(wire, a.wire) << a.in;
    }
    EXPECT_EQ(LocalPartNeedsUtf8(a.in), a.in[0] == 'n' || a.in[0] == 'N') << a.in;
  }
}

// Addresses go out as written, never as other addresses: a domain with
// Czech letters in its IDNA form, in the envelope and in the header; a
// local part with them in UTF-8 under SMTPUTF8 where the server offers it
// (Open then greets with EHLO), and nowhere else: without the offer, or
// with a domain that is no name, the mail is refused before anything of
// it is sent, with a code of its own, naming the address.
TEST_F(SmtpClientTest, AddressesGoOutAsWrittenOrNotAtAll) {
  const std::string idna = "xn--osiva-r-mwa72b30b.example";
  const std::string nakup = Cp1250ToUtf8("nákup");
  struct Case {
    std::string signOn, sender, recipient;
    std::string mail, rcpt, fromField, toField;  // as they arrive; mail empty: refused
  };
  const Case cases[] = {
      {"plain", "tervan@test.invalid", "info@osiva-žďár.example",
       "MAIL FROM:<tervan@test.invalid>", "RCPT TO:<info@" + idna + ">",
       "From: tervan@test.invalid", "To: <info@" + idna + ">"},
      {"plain", "prodej@dvořák.example", "jana@test.invalid",
       "MAIL FROM:<prodej@xn--dvok-7na33e.example>", "RCPT TO:<jana@test.invalid>",
       "From: <prodej@xn--dvok-7na33e.example>", "To: jana@test.invalid"},
      {"utf8", "tervan@test.invalid", "nákup@agro-brtnice.example",
       "MAIL FROM:<tervan@test.invalid> SMTPUTF8", "RCPT TO:<" + nakup + "@agro-brtnice.example>",
       "From: tervan@test.invalid", "To: <" + nakup + "@agro-brtnice.example>"},
      {"utf8", "nákup@osiva-žďár.example", "jana@test.invalid",
       "MAIL FROM:<" + nakup + "@" + idna + "> SMTPUTF8", "RCPT TO:<jana@test.invalid>",
       "From: <" + nakup + "@" + idna + ">", "To: jana@test.invalid"},
      {"plain", "tervan@test.invalid", "nákup@agro-brtnice.example", "", "", "", ""},
      {"utf8", "tervan@test.invalid", "info@ex€mple.cz", "", "", "", ""},
  };
  int messages = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signOn + " " + c.sender + " -> " + c.recipient);
    commands_.clear();
    cli_.SetSignOn(c.signOn);
    cli_.SetFromName(c.sender);
    cli_.SetHdrFrom(c.sender);
    cli_.RcptName()->Clear();
    cli_.RcptName()->Add(c.recipient);
    cli_.SetHdrTo(c.recipient);
    const size_t before = server_->Received().size();
    ASSERT_TRUE(cli_.OpenSync()) << cli_.ErrorMessage();
    const bool utf8 = LocalPartNeedsUtf8(c.sender) || LocalPartNeedsUtf8(c.recipient);
    EXPECT_EQ(CommandsStarting(utf8 ? "EHLO" : "HELO").size(), 1u);
    const bool sent = cli_.MailSync();
    const std::string received = server_->Received().substr(before);
    if (c.mail.empty()) {
      EXPECT_FALSE(sent);
      EXPECT_EQ(cli_.StatusCode(), smtpAddressRefused);
      EXPECT_EQ(cli_.RequestResult(), smtpAddressRefused);
      EXPECT_EQ(cli_.RefusedAddress(), c.recipient);
      EXPECT_EQ(cli_.ErrorMessage().rfind("600 Address cannot be used as written: " + c.recipient +
                                              " (",
                                          0),
                0u)
          << cli_.ErrorMessage();
      EXPECT_EQ(received.find("MAIL"), std::string::npos) << received;
      EXPECT_EQ(received.find("RCPT"), std::string::npos) << received;
    } else {
      ASSERT_TRUE(sent) << cli_.ErrorMessage();
      EXPECT_EQ(cli_.RefusedAddress(), "");
      EXPECT_NE(received.find("\r\n" + c.mail + "\r\n"), std::string::npos) << received;
      EXPECT_NE(received.find("\r\n" + c.rcpt + "\r\n"), std::string::npos) << received;
      const std::string raw = "\r\n" + ReadWholeFile(server_->MessageFile(++messages));
      EXPECT_NE(raw.find("\r\n" + c.fromField + "\r\n"), std::string::npos) << raw;
      EXPECT_NE(raw.find("\r\n" + c.toField + "\r\n"), std::string::npos) << raw;
      // Python reads the recipient as it went out.
      const std::string recipient = c.rcpt.substr(9, c.rcpt.size() - 10);
      EXPECT_NE(CheckMail(server_->MessageFile(messages)).to.find(recipient), std::string::npos);
    }
    // Nothing but the bytes the wire allows outside SMTPUTF8.
    if (!utf8 || c.mail.empty()) {
      for (char ch : received) EXPECT_LT(static_cast<unsigned char>(ch), 0x80) << received;
    }
    cli_.AbortSync();
  }
  EXPECT_EQ(server_->MessageCount(), messages);
}

// Misuse is refused at the call; a connect that cannot be made is a failed
// request with the socket error in the server's reply form.
TEST_F(SmtpClientTest, MisuseAndConnectFailures) {
  EXPECT_THROW(cli_.Mail(), SmtpException);  // not connected
  cli_.RcptName()->Clear();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(cli_.MailSync());
  EXPECT_TIMED(EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)));
  try {
    TStringList files;
    files.Add(dir_.Path() + "missing.pdf");
    cli_.SetEmailFiles(&files);
    ADD_FAILURE() << "no exception";
  } catch (const SmtpException& e) {
    EXPECT_EQ(e.Message(), "File not found '" + dir_.Path() + "missing.pdf'");
  }

  ASSERT_TRUE(cli_.OpenSync());
  try {
    cli_.Open();
    ADD_FAILURE() << "no exception";
  } catch (const SmtpException& e) {
    EXPECT_EQ(e.Message(), "SMTP component already connected");
  }
  cli_.Helo();
  try {
    cli_.Rset();
    ADD_FAILURE() << "no exception";
  } catch (const SmtpException& e) {
    EXPECT_EQ(e.Message(), "SMTP component not ready");
  }
  EXPECT_TRUE(cli_.WaitForReady());
  cli_.RcptName()->Add("a@test.invalid\r\nDATA");
  EXPECT_FALSE(cli_.RcptToSync());
  EXPECT_FALSE(server_->HasEvent({"\"rcpt\""}));
  cli_.AbortSync();

  std::string port;
  {
    TAsyncSocket probe;
    probe.SetAddr("127.0.0.1");
    probe.SetPort("0");
    probe.Listen();
    port = probe.ActualLocalPort();
  }
  cli_.SetPort(port);
  EXPECT_FALSE(cli_.OpenSync());
  EXPECT_EQ(cli_.ErrorMessage(), "500 Connection refused (Winsock error #10061)");
  EXPECT_EQ(cli_.StatusCode(), 500);
  EXPECT_EQ(cli_.State(), smtpReady);
  cli_.SetHost("");
  EXPECT_FALSE(cli_.OpenSync());
  EXPECT_EQ(cli_.ErrorMessage(), "500 ESocketException: DNS lookup: invalid host name.");
}

// Hostile servers: whatever a server sends, a request ends within its time
// limit, and a reply code that does not fit is not read as another one.
TEST(SmtpHostileServer, EveryWaitEndsAndOddCodesFail) {
  struct Case {
    const char* name;
    HostileServer::Script script;
    const char* error;  // ErrorMessage afterwards
  };
  const Case cases[] = {
      {"endless greeting",
       [](HostileServer& s) { s.Flood("220-still greeting\r\n", 30); }, "426 Timeout"},
      {"endless reply to HELO",
       [](HostileServer& s) {
         s.Send("220 ready\r\n");
         s.ReadLine();
         s.Flood("250-and more\r\n", 30);
       },
       "426 Timeout"},
      {"a code that wraps round to 220",
       [](HostileServer& s) {
         s.Send("4294967516 ready\r\n");
         s.ReadLine();
       },
       "4294967516 ready"},
      {"a code that wraps round to 250",
       [](HostileServer& s) {
         s.Send("220 ready\r\n");
         s.ReadLine();
         s.Send("4294967546 ok\r\n");
         s.ReadLine();
       },
       "4294967546 ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostileServer server(c.script);
    TSyncSmtpCli cli;
    cli.SetHost("127.0.0.1");
    cli.SetPort(server.PortText());
    cli.SetTimeout(2);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(cli.OpenSync());
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TIMED(EXPECT_LT(took, 4.0) << "seconds for a 2-second limit");
    EXPECT_EQ(cli.ErrorMessage().substr(0, std::string(c.error).size()), c.error)
        << cli.ErrorMessage();
    EXPECT_NE(cli.StatusCode(), 220);
    EXPECT_NE(cli.StatusCode(), 250);
    cli.AbortSync();
  }
}

// The keyed digest of CRAM-MD5: the test vectors of RFC 2104 and RFC 2202
// (a key longer than a block is digested first).
TEST(SmtpParts, HmacMd5TestVectors) {
  struct Case {
    std::string key, text, digest;
  } cases[] = {
      {std::string(16, '\x0b'), "Hi There", "9294727a3638bb1c13f48ef8158bfc9d"},
      {"Jefe", "what do ya want for nothing?", "750c783e6ab0b503eaa86e310a5db738"},
      {std::string(16, '\xAA'), std::string(50, '\xDD'), "56be34521d144c88dbb8c733f0e8b3f6"},
      {std::string(80, '\xAA'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd"},
  };
  for (const Case& c : cases) EXPECT_EQ(HexDigits(HmacMd5(c.key, c.text)), c.digest) << c.text;
  // 64 bytes are used as they are; 65 are digested first.
  EXPECT_NE(HmacMd5(std::string(64, 'k'), "x"), HmacMd5(Md5Digest(std::string(64, 'k')), "x"));
  EXPECT_EQ(HmacMd5(std::string(65, 'k'), "x"), HmacMd5(Md5Digest(std::string(65, 'k')), "x"));
}

// The header date: local time moved to UTC, English names, no leading zero
// on the day.
TEST(SmtpParts, MailDateText) {
  const TDateTime local = EncodeDate(2026, 12, 8) + EncodeTime(18, 5, 9, 0);
  EXPECT_EQ(MailDateText(local, -60), "Tue, 8 Dec 2026 17:05:09 GMT");
  EXPECT_EQ(MailDateText(EncodeDate(2027, 1, 1) + EncodeTime(0, 30, 0, 0), -60),
            "Thu, 31 Dec 2026 23:30:00 GMT");
  EXPECT_EQ(MailDateText(EncodeDate(2026, 7, 14) + EncodeTime(9, 0, 0, 0), 120),
            "Tue, 14 Jul 2026 11:00:00 GMT");
}

// A server that says "250" after the second line of the message, reads on
// to the final "." and closes without a reply. The message is still going
// out when the reply comes (the client waits before its last lines), so
// the reply answers nothing: the message fails and the session is dropped.
TEST(SmtpHostileServer, AReplyBeforeTheFinalDotIsNoReplyToTheMessage) {
  HostileServer server([](HostileServer& s) {
    s.Send("220 ready\r\n");
    for (const char* reply : {"250 hello\r\n", "250 ok\r\n", "250 ok\r\n", "354 go on\r\n"}) {
      s.ReadLine();
      s.Send(reply);
    }
    s.ReadLine();
    s.ReadLine();
    s.Send("250 queued early\r\n");
    for (std::string l = s.ReadLine(); !l.empty() && l != ".\r\n"; l = s.ReadLine()) {
    }
  });
  TSyncSmtpCli cli;
  cli.SetHost("127.0.0.1");
  cli.SetPort(server.PortText());
  cli.SetTimeout(5);
  cli.SetFromName("tervan@test.invalid");
  cli.RcptName()->Add("jana@test.invalid");
  // Two batches: the last line is queued well after the server replied.
  for (int i = 0; i < 3000; ++i) cli.MailMessage()->Add("line " + std::to_string(i));
  cli.OnDisplay = [](TObject*, const std::string& m) {
    if (m == "> line 2999") std::this_thread::sleep_for(std::chrono::milliseconds(300));
  };
  ASSERT_TRUE(cli.OpenSync()) << cli.ErrorMessage();
  EXPECT_FALSE(cli.MailSync());
  EXPECT_EQ(cli.ErrorMessage(), "500 Reply before the end of the message: 250 queued early");
  EXPECT_FALSE(cli.Connected());
}

// An honest server on a slow line: it takes the message a block at a time
// for longer than Timeout, then accepts it. Every block that goes out is
// progress, so the message is sent.
TEST(SmtpHostileServer, ASlowButMovingTransferSucceeds) {
  HostileServer server([](HostileServer& s) {
    s.Send("220 ready\r\n");
    for (const char* reply : {"250 hello\r\n", "250 ok\r\n", "250 ok\r\n", "354 go on\r\n"}) {
      s.ReadLine();
      s.Send(reply);
    }
    if (s.ReadMessageSlowly(30)) s.Send("250 queued\r\n");
  });
  TSyncSmtpCli cli;
  cli.SetHost("127.0.0.1");
  cli.SetPort(server.PortText());
  cli.SetTimeout(1);
  cli.SetFromName("tervan@test.invalid");
  cli.RcptName()->Add("jana@test.invalid");
  for (int i = 0; i < 80000; ++i) cli.MailMessage()->Add("line " + std::to_string(i));
  ASSERT_TRUE(cli.OpenSync()) << cli.ErrorMessage();
  // The line is slow only when the client's own buffer cannot hide it.
  const int buffer = 65536;
  ::setsockopt(cli.Socket()->HSocket(), SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_TRUE(cli.MailSync()) << cli.ErrorMessage();
  EXPECT_TIMED(EXPECT_GT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1500)));
}

// Header lines are at most 998 bytes: a long subject folds at its blanks,
// a word too long for a line goes out in encoded words, a Czech subject in
// encoded words of its own, a To of 60 addresses folds between them; the
// server takes every line and Python reads each field back whole. A
// display name too long for any line refuses the mail before anything of
// it is sent.
TEST_F(SmtpClientTest, LongHeaderLinesFoldAndReadBackWhole) {
  std::string words, czech, to;
  while (words.size() < 1500) words += "nabidka smesi " + std::to_string(words.size()) + " ";
  words.pop_back();
  while (czech.size() < 1500) czech += "Cenová nabídka směsí ";
  czech.pop_back();
  for (int i = 1; i <= 60; ++i)
    to += (i > 1 ? ", " : "") + ("odberatel" + std::to_string(i) + "@test.invalid");
  struct Case {
    std::string subject, to;
  };
  const Case cases[] = {{words, "jana@test.invalid"},
                        {std::string(1200, 'x'), "jana@test.invalid"},
                        {czech, "jana@test.invalid"},
                        {"Cenova nabidka", to}};
  int message = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subject.substr(0, 20) + " to " + c.to.substr(0, 20));
    cli_.SetHdrSubject(c.subject);
    cli_.SetHdrTo(c.to);
    ASSERT_TRUE(cli_.OpenSync()) << cli_.ErrorMessage();
    ASSERT_TRUE(cli_.MailSync()) << cli_.ErrorMessage();
    ASSERT_TRUE(cli_.QuitSync()) << cli_.ErrorMessage();
    const MailCheck m = CheckMail(server_->MessageFile(++message));
    ASSERT_TRUE(m.ok) << m.raw;
    EXPECT_LE(m.longestLine, 998);
    EXPECT_EQ(m.subject, Cp1250ToUtf8(c.subject));
    EXPECT_EQ(m.to, c.to);
  }
  // The To field broke between addresses, each line ending with a comma.
  const std::string raw = ReadWholeFile(server_->MessageFile(message));
  const size_t field = raw.find("\r\nTo: odberatel1@");
  ASSERT_NE(field, std::string::npos);
  const size_t end = raw.find("\r\nSubject:", field);
  EXPECT_NE(raw.substr(field, end - field).find(",\r\n odberatel"), std::string::npos);

  const std::string name = "\"" + std::string(1000, 'n') + "\" <jana@test.invalid>";
  cli_.SetHdrSubject("Cenova nabidka");
  cli_.SetHdrTo(name);
  const size_t before = server_->Received().size();
  ASSERT_TRUE(cli_.OpenSync()) << cli_.ErrorMessage();
  EXPECT_FALSE(cli_.MailSync());
  EXPECT_EQ(cli_.RequestResult(), smtpAddressRefused);
  EXPECT_EQ(cli_.RefusedAddress(), name);
  EXPECT_EQ(cli_.ErrorMessage().rfind("600 Address cannot be used as written: ", 0), 0u)
      << cli_.ErrorMessage();
  EXPECT_EQ(server_->Received().find("MAIL", before), std::string::npos);
  EXPECT_EQ(server_->MessageCount(), message);
}
