#pragma once
// Helpers of the socket and SMTP client tests: a bounded message loop, the
// aiosmtpd test server (tests/net/smtp_server.py) as a child process, and
// Python's reading of a received message (tests/net/mail_check.py).

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// Runs the calling thread's message loop until `done` holds or `ms`
// milliseconds passed; returns done(). The condition is looked at least
// every 50 ms, so it may watch files as well as messages.
bool RunLoopUntil(const std::function<bool()>& done, int ms = 5000);

// The test SMTP server, started in a folder of its own on a free loopback
// port and stopped (with its child process) when the object goes, however
// the test ends.
class PythonSmtpServer {
 public:
  // `folder` receives events.log and the messages; `lifetime` bounds the
  // server's life in seconds. With `host` and `port` it listens there (a
  // loopback address of the test's own, so that a program that always
  // asks port 25 finds it) instead of on a free port.
  explicit PythonSmtpServer(const std::string& folder, int lifetime = 120,
                            const std::string& host = "", int port = 0);
  ~PythonSmtpServer();
  PythonSmtpServer(const PythonSmtpServer&) = delete;
  PythonSmtpServer& operator=(const PythonSmtpServer&) = delete;

  bool Started() const { return port_ > 0; }
  int Port() const { return port_; }
  std::string PortText() const { return std::to_string(port_); }
  // The lines of events.log (JSON objects) so far.
  std::vector<std::string> Events() const;
  // Whether an event line contains every one of the texts.
  bool HasEvent(const std::vector<std::string>& texts) const;
  // The bytes the server received so far, every session's, as they came.
  std::string Received() const;
  // The path of message n (1-based) and how many were stored.
  std::string MessageFile(int n) const;
  int MessageCount() const;

 private:
  std::string folder_;
  pid_t pid_ = -1;
  int stdin_ = -1;
  int port_ = 0;
};

// What Python's email package reads from a message file.
struct MailCheck {
  struct Attachment {
    std::string name, type, sha256;
    long size = 0;
  };
  bool ok = false;      // the reader ran
  std::string defects;  // names joined by ","; empty when none
  std::string subject, from, to, cc, contentType;
  std::string text;  // UTF-8, line ends as LF
  std::string textCharset, textEncoding;
  int longestLine = 0;
  std::vector<Attachment> attachments;
  std::string raw;  // the reader's output, for messages
};
MailCheck CheckMail(const std::string& file);

// Bytes as lower-case hexadecimal digits, "-" for none: how the mail
// readers' scripts take texts on their command line.
std::string HexOrDash(const std::string& bytes);

// SHA-256 of bytes as lower-case hexadecimal digits (through coreutils).
std::string Sha256Of(const std::string& file);
// Process CPU time (user and system) in seconds.
double ProcessCpuSeconds();
