// The POP3 client against the tests' scripted POP3 server.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "net/mail_message.h"
#include "net/mail_message_list.h"
#include "net/mail_pop.h"
#include "platform/rtl/string_list.h"
#include "tests/export/external_tools.h"
#include "tests/net/elapsed.h"
#include "tests/net/heap_in_use.h"
#include "tests/net/script_server_support.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    out.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 2;
  }
  return out;
}

std::string Message(const std::string& subject, const std::vector<std::string>& body) {
  std::string m = "From: update@test.invalid\r\nTo: tervan@test.invalid\r\nSubject: " + subject +
                  "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\n";
  for (const std::string& l : body) m += l + "\r\n";
  return m;
}

// The scripted server serving the mailbox files_ (StartServer).
class Pop3Fixture : public ::testing::Test {
 protected:
  void StartServer() {
    for (size_t i = 0; i < files_.size(); ++i)
      std::ofstream(dir_.Path() + std::to_string(i + 1) + ".eml", std::ios::binary) << files_[i];
    server_ = std::make_unique<ScriptServer>(std::vector<std::string>{dir_.Path()},
                                             "pop3_server.py");
    ASSERT_TRUE(server_->Started());
  }
  void Configure(TMailPOP& pop, const std::string& user) {
    pop.Host = "127.0.0.1";
    pop.Port = server_->Port();
    pop.UserId = user;
    pop.UserPasswd = "tajne-heslo";
    pop.Timeout = 60;  // a reply, and a whole message of 10 MB
    pop.OnSendTextToSocket = [this](TObject*, const std::string& s) { sent_.push_back(s); };
    pop.OnError = [this](TObject*, int code, const std::string& text) {
      errors_.push_back(std::to_string(code) + " " + text);
    };
  }
  // The message as retrieved equals its file, line for line, and parses.
  void ExpectSame(TMailMsg& msg, size_t index, const std::string& subject) {
    const std::vector<std::string> want = Lines(files_[index]);
    std::vector<std::string> got;
    for (int i = 0; i < msg.RawMail()->Count(); ++i) got.push_back(msg.RawMail()->Strings(i));
    EXPECT_TRUE(got == want) << "message " << index + 1 << ": " << got.size() << " lines, "
                             << want.size() << " expected";
    EXPECT_EQ(msg.Subject(), subject);
  }

  ScratchDir dir_;
  std::vector<std::string> files_;
  std::unique_ptr<ScriptServer> server_;
  std::vector<std::string> sent_, errors_;
};

// Three messages: empty, dot-stuffed lines, 10 MB.
class Pop3Scripted : public Pop3Fixture {
 protected:
  void SetUp() override {
    files_.push_back(Message("empty", {}));
    files_.push_back(Message("dots", {"first", ".", "..", ".x", "..y", "", "last line"}));
    std::vector<std::string> big;
    for (int i = 0; big.size() * 100 < (10u << 20); ++i)
      big.push_back((i % 97 == 0 ? "." : "") + std::string(99, static_cast<char>('a' + i % 26)));
    files_.push_back(Message("big", big));
    StartServer();
  }
};

// Three small messages, for what the wire carries.
class Pop3Wire : public Pop3Fixture {
 protected:
  void SetUp() override {
    for (const char* subject : {"empty", "second", "third"}) files_.push_back(Message(subject, {}));
    StartServer();
  }
};

}  // namespace

// Log in, count, retrieve all three messages (empty, dot-stuffed lines,
// 10 MB) and compare them with the files; the password is never shown.
TEST_F(Pop3Scripted, LoginStatAndRetrieveAll) {
  TMailPOP pop;
  Configure(pop, "anna");
  pop.Connect();
  ASSERT_TRUE(pop.IsConnected());
  ASSERT_TRUE(pop.Login());
  ASSERT_TRUE(pop.GetStat());
  EXPECT_EQ(pop.MessageCount(), 3);
  EXPECT_FALSE(pop.LastSupported());
  EXPECT_EQ(pop.NewMessageCount(), 0);
  std::vector<int> progress;
  pop.OnRetrieveProgress = [&](TObject*, uint16_t p) { progress.push_back(p); };
  TMailMsgList list(nullptr);
  ASSERT_EQ(pop.RetrieveAll(&list), 3);
  EXPECT_EQ(list.GetItem(0)->Subject(), "empty");
  EXPECT_EQ(list.GetItem(2)->Subject(), "big");
  EXPECT_EQ(list.GetItem(2)->Text()->Count(), static_cast<int>(Lines(files_[2]).size()) - 6);
  for (int n = 1; n <= 3; ++n) {
    TMailMsg msg(nullptr);
    msg.SetClearRawMailAfterParse(false);
    ASSERT_TRUE(pop.Retrieve(n, &msg));
    ExpectSame(msg, static_cast<size_t>(n - 1), n == 1 ? "empty" : n == 2 ? "dots" : "big");
  }
  EXPECT_EQ(list.GetItem(1)->Text()->Strings(1), ".");
  EXPECT_EQ(list.GetItem(1)->Text()->Strings(2), "..");
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 100);
  EXPECT_EQ(pop.GetUIDL(2), "uid-2");
  EXPECT_TRUE(pop.Delete(1));
  pop.Disconnect();
  EXPECT_FALSE(pop.IsConnected());
  EXPECT_NE(std::find(sent_.begin(), sent_.end(), "PASS ********"), sent_.end());
  for (const std::string& s : sent_) EXPECT_EQ(s.find("tajne-heslo"), std::string::npos);
  EXPECT_TRUE(errors_.empty());
}

// The terminator and the lines before it split at every position between
// two pieces of the reply.
TEST_F(Pop3Scripted, TerminatorSplitAtEveryPosition) {
  for (int k = 1; k <= 12; ++k) {
    SCOPED_TRACE("last piece of " + std::to_string(k) + " bytes");
    TMailPOP pop;
    Configure(pop, "split" + std::to_string(k));
    pop.Connect();
    ASSERT_TRUE(pop.Login());
    TMailMsg msg(nullptr);
    msg.SetClearRawMailAfterParse(false);
    ASSERT_TRUE(pop.Retrieve(2, &msg));
    ExpectSame(msg, 1, "dots");
    TMailMsg head(nullptr);
    ASSERT_TRUE(pop.RetrieveHeader(3, &head));
    EXPECT_EQ(head.Subject(), "big");
    pop.Disconnect();
  }
}

// The socket's lookup and connecting events (the lookup only for a name),
// the progress of a retrieval as RetrievePercent, OnDelete after a DELE the
// server accepted, and the malformed-message text's default.
TEST_F(Pop3Scripted, SocketEventsProgressAndDelete) {
  TMailPOP pop;
  Configure(pop, "anna");
  EXPECT_EQ(pop.StrErrorInFormatOfMsg, "Error en el formato del mensaje.");
  std::vector<std::string> events;
  pop.OnLookup = [&](TObject* sender, TAsyncSocket* socket) {
    EXPECT_EQ(sender, &pop);
    EXPECT_EQ(socket, pop.Socket());
    events.push_back("lookup");
  };
  pop.OnConnecting = [&](TObject*, TAsyncSocket* socket) {
    EXPECT_EQ(socket, pop.Socket());
    events.push_back("connecting");
  };
  pop.OnConnect = [&](TObject*) { events.push_back("connect"); };
  pop.Connect();
  ASSERT_TRUE(pop.IsConnected());
  EXPECT_EQ(events, (std::vector<std::string>{"connecting", "connect"}));
  pop.Disconnect();
  events.clear();
  pop.Host = "localhost";
  pop.Connect();
  ASSERT_TRUE(pop.IsConnected()) << (errors_.empty() ? "" : errors_.back());
  EXPECT_EQ(events, (std::vector<std::string>{"lookup", "connecting", "connect"}));
  ASSERT_TRUE(pop.Login());

  EXPECT_EQ(pop.RetrievePercent(), 0);
  std::vector<int> seen;
  pop.OnRetrieveProgress = [&](TObject*, uint16_t p) {
    EXPECT_EQ(pop.RetrievePercent(), p);
    seen.push_back(p);
  };
  pop.RetrieveProgressStep = 25;
  TMailMsg msg(nullptr);
  ASSERT_TRUE(pop.Retrieve(3, &msg));
  EXPECT_EQ(seen, (std::vector<int>{25, 50, 75, 100}));
  EXPECT_EQ(pop.RetrievePercent(), 100);

  std::vector<int> deleted;
  pop.OnDelete = [&](TObject*, uint16_t n) { deleted.push_back(n); };
  EXPECT_TRUE(pop.Delete(2));
  EXPECT_EQ(deleted, std::vector<int>{2});
  pop.Disconnect();
}

// Hostile mailboxes: a message whose lines never end ends at the size
// bound (fast lines), the line limit (one line without end, or a long one
// that came whole) or the retrieval's time (slow lines, each of them
// progress); a status in the wrong case is no status; a STAT that claims
// a billion messages adds only the ones that came, and the first failure
// ends the retrieval.
TEST_F(Pop3Scripted, HostileMailboxesEndBounded) {
  struct Case {
    std::string user;
    int timeout, replyTimeLimit;
    std::string error;
  };
  for (const Case& c :
       {Case{"endless", 20, 20, "2004 message longer than 262144 bytes"},
        Case{"longline", 20, 20, "2009 line longer than 65536 bytes"},
        Case{"trickle", 3, 2, "2008 retrieval not over within ReplyTimeLimit (2 s)"},
        Case{"wideline", 5, 5, "2009 line longer than 65536 bytes"},
        Case{"lowerr", 5, 5, "2010 reply without a status: -err no such message"}}) {
    SCOPED_TRACE(c.user);
    errors_.clear();
    TMailPOP pop;
    Configure(pop, c.user);
    pop.Timeout = c.timeout;
    pop.ReplyTimeLimit = c.replyTimeLimit;
    pop.MaxMessageSize = 256 << 10;
    pop.Connect();
    ASSERT_TRUE(pop.Login());
    const auto t0 = std::chrono::steady_clock::now();
    TMailMsg msg(nullptr);
    EXPECT_FALSE(pop.Retrieve(1, &msg));
    EXPECT_TIMED(EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(c.replyTimeLimit + 3)));
    EXPECT_EQ(errors_, std::vector<std::string>{c.error});
    EXPECT_FALSE(pop.IsConnected());
  }

  {
    // A reply line without end: the line limit ends it, and the session,
    // well before the Timeout would (the error says which of the two did).
    errors_.clear();
    TMailPOP pop;
    Configure(pop, "longline");
    pop.Timeout = 20;
    pop.Connect();
    ASSERT_TRUE(pop.Login());
    EXPECT_FALSE(pop.GetStat());
    EXPECT_EQ(errors_, std::vector<std::string>{"2009 line longer than 65536 bytes"});
    EXPECT_FALSE(pop.IsConnected());
  }

  errors_.clear();
  TMailPOP pop;
  Configure(pop, "liar");
  pop.Connect();
  ASSERT_TRUE(pop.Login());
  ASSERT_TRUE(pop.GetStat());
  EXPECT_EQ(pop.MessageCount(), 999999999);
  TMailMsgList list(nullptr);
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(pop.RetrieveAll(&list), 4);  // three messages and the one refused
  EXPECT_TIMED(EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(60)));
  EXPECT_EQ(list.GetItem(2)->Subject(), "big");
  EXPECT_EQ(list.GetItem(3)->Subject(), "");
  EXPECT_EQ(errors_, std::vector<std::string>{"2004 no such message"});
}

namespace {

// The process's peak resident memory in bytes (VmHWM).
int64_t PeakMemory() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
  return 0;
}

}  // namespace

// Timeout is time without progress: a message whose lines come 0.5 s
// apart for 3 s arrives whole under a Timeout of 2 s.
TEST_F(Pop3Scripted, TimeoutCountsTimeWithoutProgress) {
  TMailPOP pop;
  Configure(pop, "paced");
  pop.Timeout = 2;
  pop.Connect();
  ASSERT_TRUE(pop.Login());
  TMailMsg msg(nullptr);
  msg.SetClearRawMailAfterParse(false);
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_TRUE(pop.Retrieve(1, &msg)) << (errors_.empty() ? "" : errors_[0]);
  EXPECT_TIMED(EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(2900)));
  ExpectSame(msg, 0, "empty");
  EXPECT_TRUE(errors_.empty());
}

// A STAT that claims a billion messages, every one of them answered:
// RetrieveAll ends at ReplySizeLimit (the messages' bytes together) or at
// ReplyTimeLimit, with a clear error, the memory it keeps bounded.
TEST_F(Pop3Scripted, RetrieveAllBoundedByTheWholeReplyLimits) {
  struct Case {
    std::string user;
    int timeLimit;
    int64_t sizeLimit;
    std::string error;
    int most;  // messages added at most
  };
  for (const Case& c :
       {Case{"liar40000", 0, 200000, "2004 retrieval longer than ReplySizeLimit (200000 bytes)", 5},
        Case{"liar100", 2, 0, "2008 retrieval not over within ReplyTimeLimit (2 s)", 1000000}}) {
    SCOPED_TRACE(c.user);
    errors_.clear();
    TMailPOP pop;
    Configure(pop, c.user);
    pop.Timeout = 5;
    pop.ReplyTimeLimit = c.timeLimit;
    pop.ReplySizeLimit = c.sizeLimit;
    pop.Connect();
    ASSERT_TRUE(pop.Login());
    ASSERT_TRUE(pop.GetStat());
    EXPECT_EQ(pop.MessageCount(), 999999999);
    const int64_t peak0 = PeakMemory();
    const auto t0 = std::chrono::steady_clock::now();
    TMailMsgList list(nullptr);
    const int added = pop.RetrieveAll(&list);
    EXPECT_TIMED(EXPECT_LT(std::chrono::steady_clock::now() - t0,
              std::chrono::seconds(c.timeLimit > 0 ? c.timeLimit + 2 : 3)));
    EXPECT_GE(added, 2);
    EXPECT_LE(added, c.most);
    EXPECT_EQ(list.GetItem(0)->Subject(), "made up");
    EXPECT_EQ(errors_, std::vector<std::string>{c.error});
    EXPECT_FALSE(pop.IsConnected());
    EXPECT_LT(PeakMemory() - peak0, int64_t{200} << 20);
  }
}

// A reply line over the line limit (a UIDL of 200 KB) fails the command and
// the session: what follows it is never read as a reply.
TEST_F(Pop3Scripted, AnOverlongReplyLineFailsTheSession) {
  TMailPOP pop;
  Configure(pop, "longuidl");
  pop.GetUIDLsOnRetrieve = true;
  pop.Connect();
  ASSERT_TRUE(pop.Login());
  TMailMsg msg(nullptr);
  EXPECT_FALSE(pop.Retrieve(1, &msg));
  EXPECT_EQ(errors_, std::vector<std::string>{"2009 line longer than 65536 bytes"});
  EXPECT_FALSE(pop.IsConnected());

  errors_.clear();
  pop.Connect();
  ASSERT_TRUE(pop.Login());
  EXPECT_EQ(pop.GetUIDL(2), "");
  EXPECT_EQ(errors_, std::vector<std::string>{"2009 line longer than 65536 bytes"});
  EXPECT_FALSE(pop.IsConnected());
}

// A refused password and a missing message: false, the error code with the
// server's text, and the connection closed.
TEST_F(Pop3Scripted, Failures) {
  TMailPOP pop;
  Configure(pop, "anna");
  pop.UserPasswd = "bad";
  pop.Connect();
  EXPECT_FALSE(pop.Login());
  EXPECT_FALSE(pop.IsConnected());
  EXPECT_EQ(errors_, std::vector<std::string>{"2001 [AUTH] Authentication failed."});
  TMailMsg msg(nullptr);
  EXPECT_THROW(pop.Retrieve(1, &msg), Exception);

  errors_.clear();
  pop.UserPasswd = "good";
  pop.Connect();
  ASSERT_TRUE(pop.Login());
  EXPECT_FALSE(pop.Retrieve(9, &msg));
  EXPECT_EQ(errors_, std::vector<std::string>{"2004 no such message"});
  EXPECT_FALSE(pop.IsConnected());
}

// Every command passes one gate: a CR, LF or NUL in UserId or UserPasswd
// refuses the command before it is sent (error 2012), so no command of the
// caller's text reaches the server and the replies stay in step.
TEST_F(Pop3Wire, EveryCommandPassesTheLineGate) {
  struct Case {
    const char* property;
    std::string TMailPOP::*field;
  };
  const std::vector<std::pair<std::string, std::string>> injections = {
      {"\r\nDELE 1", "a line break"},
      {"\nDELE 1", "a line break"},
      {"\rDELE 1", "a line break"},
      {std::string("\0DELE 1", 7), "a NUL byte"}};
  for (const Case& c : {Case{"UserId", &TMailPOP::UserId}, Case{"UserPasswd", &TMailPOP::UserPasswd}}) {
    for (const auto& [injected, what] : injections) {
      SCOPED_TRACE(std::string(c.property) + " with " + what);
      errors_.clear();
      TMailPOP pop;
      Configure(pop, "anna");
      pop.*c.field = "u" + injected;
      pop.Connect();
      ASSERT_TRUE(pop.IsConnected());
      EXPECT_FALSE(pop.Login());
      EXPECT_FALSE(pop.LoggedIn());
      EXPECT_EQ(errors_, std::vector<std::string>{"2012 POP3 command contains " + what});
      // Nothing went out of step: the session goes on with sound values.
      pop.UserId = "anna";
      pop.UserPasswd = "tajne-heslo";
      ASSERT_TRUE(pop.Login());
      ASSERT_TRUE(pop.GetStat());
      EXPECT_EQ(pop.MessageCount(), 3);
      pop.Disconnect();
    }
  }
  EXPECT_EQ(server_->Received().find("DELE"), std::string::npos);
}

// Data that comes before its command was sent is no reply to it: a server
// that sends, behind message 1, an unasked LIST reply and a whole forged
// message fails the session (error 2013) when LIST 2 is to go out; the
// forged message is never taken for message 2.
TEST_F(Pop3Wire, DataBeforeItsCommandIsAProtocolError) {
  TMailPOP pop;
  Configure(pop, "forger");
  pop.Connect();
  ASSERT_TRUE(pop.Login());
  ASSERT_TRUE(pop.GetStat());
  ASSERT_EQ(pop.MessageCount(), 2);
  TMailMsgList list(nullptr);
  EXPECT_EQ(pop.RetrieveAll(&list), 2);
  EXPECT_EQ(list.GetItem(0)->Subject(), "empty");
  EXPECT_EQ(list.GetItem(1)->Subject(), "");
  EXPECT_EQ(errors_, std::vector<std::string>{"2013 data before the command LIST was sent: +OK 2 60"});
  EXPECT_FALSE(pop.IsConnected());
  EXPECT_EQ(server_->Received().find("LIST 2"), std::string::npos);
}

// --- The real server ------------------------------------------------------------------

// Messages put into a private dovecot's mailbox come back line for line and
// parse; a wrong password is refused with 2001.
TEST(Pop3Dovecot, RetrievesTheMailboxAsStored) {
  if (EnvText("MX_POP3_PORT").empty()) {
    if (std::getenv("MX_TEST_REQUIRE_POP3")) FAIL() << "no private POP3 server";
    GTEST_SKIP() << "no private POP3 server (scripts/pop3-server)";
  }
  const std::string maildir = EnvText("MX_POP3_MAILDIR");
  std::filesystem::remove_all(maildir + "/cur");
  std::filesystem::create_directories(maildir + "/cur");
  std::vector<std::string> bodyOf1k;
  for (int i = 0; i < 14; ++i) bodyOf1k.push_back(i % 3 == 0 ? ".dot line " + std::to_string(i) : std::string(70, 'k'));
  std::vector<std::string> big;
  for (int i = 0; big.size() * 100 < (10u << 20); ++i)
    big.push_back((i % 50 == 0 ? ".." : "") + std::string(98, static_cast<char>('a' + i % 26)));
  const std::vector<std::pair<std::string, std::string>> files = {
      {"prazdna", Message("prazdna", {})},
      {"kilo", Message("kilo", bodyOf1k)},
      {"velka", Message("velka", big)}};
  for (size_t i = 0; i < files.size(); ++i)
    std::ofstream(maildir + "/new/" + std::to_string(1700000000 + i) + ".M" + std::to_string(i) +
                      "P1.test",
                  std::ios::binary)
        << files[i].second;
  std::filesystem::path newDir(maildir + "/new");
  for (const auto& e : std::filesystem::directory_iterator(newDir))
    (void)!chown(e.path().c_str(), 65534, 65534);

  TMailPOP pop;
  pop.Host = EnvText("MX_POP3_HOST");
  pop.Port = EnvText("MX_POP3_PORT");
  pop.UserId = EnvText("MX_POP3_USER");
  pop.UserPasswd = EnvText("MX_POP3_PASS");
  pop.Timeout = 20;
  pop.Connect();
  ASSERT_TRUE(pop.IsConnected());
  ASSERT_TRUE(pop.Login()) << pop.ReplyText();
  ASSERT_TRUE(pop.GetStat());
  ASSERT_EQ(pop.MessageCount(), 3);
  for (int n = 1; n <= 3; ++n) {
    TMailMsg msg(nullptr);
    msg.SetClearRawMailAfterParse(false);
    ASSERT_TRUE(pop.Retrieve(n, &msg));
    bool matched = false;
    for (const auto& [subject, text] : files) {
      if (msg.Subject() != subject) continue;
      matched = true;
      std::vector<std::string> got;
      for (int i = 0; i < msg.RawMail()->Count(); ++i) got.push_back(msg.RawMail()->Strings(i));
      EXPECT_TRUE(got == Lines(text)) << subject;
    }
    EXPECT_TRUE(matched) << msg.Subject();
  }
  pop.Disconnect();

  TMailPOP wrong;
  int error = 0;
  wrong.OnError = [&](TObject*, int code, const std::string&) { error = code; };
  wrong.Host = EnvText("MX_POP3_HOST");
  wrong.Port = EnvText("MX_POP3_PORT");
  wrong.UserId = EnvText("MX_POP3_USER");
  wrong.UserPasswd = "not-the-password";
  wrong.Connect();
  EXPECT_FALSE(wrong.Login());
  EXPECT_EQ(error, 2001);
}

// A message nested deeper than the reader takes fails alone, through the
// error path: Retrieve answers false, RetrieveAll adds it empty and goes
// on to the next, and the session stays.
TEST(Pop3Messages, AMessageThatCannotBeReadFailsAlone) {
  ScratchDir dir;
  std::string deep = "Subject: deep\r\n";
  for (int i = 0; i < 150; ++i)
    deep += "Content-Type: multipart/mixed; boundary=b" + std::to_string(i) + "\r\n\r\n--b" +
            std::to_string(i) + "\r\n";
  const std::vector<std::string> files = {Message("first", {"one"}), deep + "\r\nbottom\r\n",
                                          Message("third", {"three"})};
  for (size_t i = 0; i < files.size(); ++i)
    std::ofstream(dir.Path() + std::to_string(i + 1) + ".eml", std::ios::binary) << files[i];
  ScriptServer server({dir.Path()}, "pop3_server.py");
  ASSERT_TRUE(server.Started());
  std::vector<std::string> errors;
  TMailPOP pop;
  pop.Host = "127.0.0.1";
  pop.Port = server.Port();
  pop.UserId = "anna";
  pop.UserPasswd = "heslo";
  pop.Timeout = 10;
  pop.OnError = [&](TObject*, int code, const std::string& text) {
    errors.push_back(std::to_string(code) + " " + text);
  };
  pop.Connect();
  ASSERT_TRUE(pop.Login());
  ASSERT_TRUE(pop.GetStat());
  TMailMsgList list(nullptr);
  ASSERT_EQ(pop.RetrieveAll(&list), 3);
  EXPECT_EQ(list.GetItem(0)->Subject(), "first");
  EXPECT_EQ(list.GetItem(1)->Subject(), "");
  EXPECT_EQ(list.GetItem(1)->Text()->Count(), 0);
  EXPECT_EQ(list.GetItem(2)->Subject(), "third");
  const std::string error = "2011 message 2 cannot be read: Message parts are nested too deeply.";
  EXPECT_EQ(errors, std::vector<std::string>{error});
  TMailMsg msg(nullptr);
  EXPECT_FALSE(pop.Retrieve(2, &msg));
  EXPECT_TRUE(pop.IsConnected());
  EXPECT_TRUE(pop.Retrieve(3, &msg));
  EXPECT_EQ(msg.Subject(), "third");
}

// A LAST beyond the mailbox is no LAST: no new messages, none below zero.
TEST_F(Pop3Scripted, ALastBeyondTheMailboxCountsAsNone) {
  TMailPOP pop;
  Configure(pop, "lastbig");
  pop.Connect();
  ASSERT_TRUE(pop.Login());
  ASSERT_TRUE(pop.GetStat());
  EXPECT_EQ(pop.MessageCount(), 3);
  EXPECT_FALSE(pop.LastSupported());
  EXPECT_EQ(pop.NewMessageCount(), 0);
  pop.Disconnect();
  Configure(pop, "last");
  pop.Connect();
  ASSERT_TRUE(pop.Login());
  ASSERT_TRUE(pop.GetStat());
  EXPECT_TRUE(pop.LastSupported());
  EXPECT_EQ(pop.NewMessageCount(), 2);
}

// What RetrieveAll keeps stays within ReplySizeLimit, whatever the
// messages are made of: tiny ones, or ones of many empty lines.
TEST_F(Pop3Scripted, RetrieveAllKeepsNoMoreThanItsLimit) {
  constexpr int64_t kLimit = int64_t{8} << 20;
  for (const std::string user : {"liar100", "lines2000"}) {
    SCOPED_TRACE(user);
    errors_.clear();
    TMailPOP pop;
    Configure(pop, user);
    pop.ReplySizeLimit = kLimit;
    pop.Connect();
    ASSERT_TRUE(pop.Login());
    ASSERT_TRUE(pop.GetStat());
    TMailMsgList list(nullptr);
    const int64_t before = HeapInUse();
    const int added = pop.RetrieveAll(&list);
    const int64_t kept = HeapInUse() - before;
    EXPECT_GT(added, 10);
    EXPECT_EQ(errors_, std::vector<std::string>{
                           "2004 retrieval longer than ReplySizeLimit (8388608 bytes)"});
    EXPECT_LE(kept, kLimit) << added << " messages";
  }
}
