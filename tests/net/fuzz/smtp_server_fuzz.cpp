// A hostile mail server: the input is a script of replies that a loopback
// peer sends to the mail client in turn. The client opens a session
// (greeting, EHLO or HELO, authentication) and sends one message; whatever
// the replies say, and however they are cut, it must end each request
// within its time limit with a result or an error, never crash.
//
// Input: the first byte picks the authentication (none, PLAIN, LOGIN,
// CRAM-MD5) and whether the peer waits for a command before each reply;
// the rest is the replies, each ended by a NUL byte. The first reply goes
// out at once (the greeting), each other one after the client's next
// command line, or after 30 ms when the client sends nothing. After the last
// reply the peer closes the session.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "net/sync_smtp_cli.h"
#include "platform/rtl/string_list.h"

namespace {

class ScriptedPeer {
 public:
  explicit ScriptedPeer(std::vector<std::string> replies, bool waitForCommands)
      : replies_(std::move(replies)), wait_(waitForCommands) {
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listen_, 1) != 0 ||
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return;
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~ScriptedPeer() {
    if (thread_.joinable()) thread_.join();
    if (listen_ >= 0) ::close(listen_);
  }
  int Port() const { return port_; }

 private:
  void Run() {
    pollfd p{listen_, POLLIN, 0};
    if (::poll(&p, 1, 5000) != 1) return;
    const int peer = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) return;
    for (std::size_t i = 0; i < replies_.size(); ++i) {
      if (i > 0 && wait_) SkipCommandLine(peer);
      const std::string& r = replies_[i];
      if (::send(peer, r.data(), r.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(r.size())) break;
    }
    ::shutdown(peer, SHUT_WR);
    // What the client still sends is read until it closes (bounded).
    char buffer[4096];
    for (int rounds = 0; rounds < 100; ++rounds) {
      pollfd q{peer, POLLIN, 0};
      if (::poll(&q, 1, 30) != 1 || ::recv(peer, buffer, sizeof buffer, 0) <= 0) break;
    }
    ::close(peer);
  }
  // Reads the client's input up to a line feed, waiting at most 30 ms for
  // each piece.
  static void SkipCommandLine(int peer) {
    char c;
    for (int n = 0; n < 1 << 16; ++n) {
      pollfd q{peer, POLLIN, 0};
      if (::poll(&q, 1, 30) != 1 || ::recv(peer, &c, 1, 0) != 1 || c == '\n') return;
    }
  }

  std::vector<std::string> replies_;
  bool wait_;
  int listen_ = -1, port_ = 0;
  std::thread thread_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::vector<std::string> replies;
  std::string current;
  for (size_t i = 1; i < size; ++i) {
    if (data[i] == 0) {
      replies.push_back(current);
      current.clear();
      if (replies.size() >= 64) break;
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  if (!current.empty() && replies.size() < 64) replies.push_back(current);

  ScriptedPeer peer(std::move(replies), (data[0] & 4) == 0);
  if (!peer.Port()) return 0;
  TSyncSmtpCli cli;
  cli.SetHost("127.0.0.1");
  cli.SetPort(std::to_string(peer.Port()));
  cli.SetTimeout(2);
  cli.SetSignOn("fuzz");
  cli.SetAuthType(static_cast<TSmtpAuthType>(data[0] & 3));
  cli.SetUsername("jan");
  cli.SetPassword("heslo");
  cli.SetFromName("tervan@test.invalid");
  cli.SetHdrFrom("tervan@test.invalid");
  cli.RcptName()->Add("jana@test.invalid");
  cli.RcptName()->Add("petr@test.invalid");
  cli.SetHdrTo("jana@test.invalid");
  cli.SetHdrSubject("Cenová nabídka");
  cli.MailMessage()->Add("Dobrý den,");
  cli.MailMessage()->Add(".tečka na začátku");
  if (cli.OpenSync()) cli.MailSync();
  cli.StatusCode();
  cli.ErrorMessage();
  if (cli.Connected()) cli.AbortSync();
  return 0;
}
