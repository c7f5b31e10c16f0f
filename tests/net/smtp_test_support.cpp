/*
 * Bounds the waiting in mail tests and lets them drive and inspect Python helpers as separate
 * processes. The server object forks a child, reads its port from a pipe and keeps the child's
 * stdin open until destruction; what the server has seen is read back from files in its folder,
 * afresh on each call. Message checking instead runs a script to completion and parses its
 * tab-separated output. The folder must end in a separator, since file names are appended to it
 * directly.
 */
#include "tests/net/smtp_test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/gui/window_system.h"
#include "tests/export/external_tools.h"

namespace {

const std::string kServerScript = std::string(MX_SOURCE_DIR) + "/tests/net/smtp_server.py";
const std::string kCheckScript = std::string(MX_SOURCE_DIR) + "/tests/net/mail_check.py";

// Two digits make one byte, so "c3a1" gives C3 A1; an odd last digit is ignored, and a pair that
// does not start with a hex digit makes std::stoi throw.
std::string FromHex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

}  // namespace

bool RunLoopUntil(const std::function<bool()>& done, int ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    // The condition is tested before the time, so one that already holds succeeds even with ms =
    // 0.
    if (left <= 0) return false;
    MSG msg;
    if (PeekMessage(msg, PM_REMOVE))
      DispatchMessage(msg);
    else
      WaitMessage(static_cast<int>(std::min<long long>(left, 50)));  // conditions on files too
  }
  return true;
}

PythonSmtpServer::PythonSmtpServer(const std::string& folder, int lifetime, const std::string& host,
                                   int port)
    : folder_(folder) {
  int in[2], out[2];
  // Close-on-exec keeps the child from holding the write end of its own stdin, which would stop it
  // from ever seeing end of file; the dup2 copies on 0 and 1 do not inherit the flag.
  if (pipe2(in, O_CLOEXEC) != 0) return;
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    return;
  }
  const std::string life = std::to_string(lifetime);
  const std::string portText = std::to_string(port);
  // The parent-death signal follows the forking thread, so that thread must outlive the server.
  pid_ = fork();
  if (pid_ == 0) {
    // The server goes with the test process, however that ends.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    dup2(in[0], 0);
    dup2(out[1], 1);
    if (host.empty())
      execl("/usr/bin/python3", "python3", kServerScript.c_str(), folder.c_str(), life.c_str(),
            static_cast<char*>(nullptr));
    else
      execl("/usr/bin/python3", "python3", kServerScript.c_str(), folder.c_str(), life.c_str(),
            host.c_str(), portText.c_str(), static_cast<char*>(nullptr));
    // Reached only when exec fails; _exit skips the exit handlers and stream buffers copied from
    // the test process.
    _exit(127);
  }
  close(in[0]);
  // With this copy open, a child that died early would never show as end of file in the read
  // below.
  close(out[1]);
  stdin_ = in[1];
  if (pid_ < 0) {
    close(out[0]);
    return;
  }
  // "PORT <n>" within ten seconds.
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (line.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) break;
    pollfd p{out[0], POLLIN, 0};
    // A timeout or an interrupted poll goes back to the deadline check.
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buf[64];
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    line.append(buf, static_cast<size_t>(n));
  }
  close(out[0]);
  // "PORT 2525" gives 2525; any other start leaves port_ at 0, so Started() is false.
  if (line.rfind("PORT ", 0) == 0) port_ = std::atoi(line.c_str() + 5);
}

// Closing stdin gives the server end of file; it then has 50 waits of 100 ms, about five seconds,
// before SIGKILL. Either way waitpid reaps it, and the pid_ test keeps kill from being called with
// -1, which would signal other processes.
PythonSmtpServer::~PythonSmtpServer() {
  if (stdin_ >= 0) close(stdin_);
  if (pid_ <= 0) return;
  for (int i = 0; i < 50; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    usleep(100 * 1000);
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

std::vector<std::string> PythonSmtpServer::Events() const {
  std::vector<std::string> lines;
  std::ifstream in(folder_ + "events.log");
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The texts must all be on the same line, in any order.
bool PythonSmtpServer::HasEvent(const std::vector<std::string>& texts) const {
  for (const std::string& line : Events()) {
    bool all = true;
    for (const std::string& t : texts) all = all && line.find(t) != std::string::npos;
    if (all) return true;
  }
  return false;
}

std::string PythonSmtpServer::Received() const {
  std::ifstream in(folder_ + "received.log", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string PythonSmtpServer::MessageFile(int n) const {
  return folder_ + std::to_string(n) + ".eml";
}

// Counting stops at the first gap: 1.eml and 3.eml give 1.
int PythonSmtpServer::MessageCount() const {
  int n = 0;
  while (std::filesystem::exists(MessageFile(n + 1))) ++n;
  return n;
}

MailCheck CheckMail(const std::string& file) {
  MailCheck m;
  const CommandResult r =
      RunCommand("/usr/bin/python3 " + ShellQuote(kCheckScript) + " " + ShellQuote(file) + " 2>&1");
  m.raw = r.output;
  // On failure ok stays false and raw holds the script's error text, as stderr is merged into the
  // output.
  if (r.status != 0) return m;
  m.ok = true;
  std::istringstream in(r.output);
  for (std::string line; std::getline(in, line);) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    const std::string key = line.substr(0, tab), value = line.substr(tab + 1);
    if (key == "defects") m.defects = value;
    if (key == "subject") m.subject = value;
    if (key == "from") m.from = value;
    if (key == "to") m.to = value;
    if (key == "cc") m.cc = value;
    if (key == "content_type") m.contentType = value;
    if (key == "text_charset") m.textCharset = value;
    if (key == "text_encoding") m.textEncoding = value;
    if (key == "longest_line") m.longestLine = std::atoi(value.c_str());
    if (key == "text") {
      // The body travels as hex so its line breaks and tabs cannot split the record; 0d0a ends up
      // as a single LF.
      for (char c : FromHex(value))
        if (c != '\r') m.text += c;
    }
    if (key == "attachment") {
      // Fields are read by position: name, type, size, digest.
      std::istringstream fields(value);
      MailCheck::Attachment a;
      std::getline(fields, a.name, '\t');
      std::getline(fields, a.type, '\t');
      std::string size;
      std::getline(fields, size, '\t');
      a.size = std::atol(size.c_str());
      std::getline(fields, a.sha256, '\t');
      m.attachments.push_back(a);
    }
  }
  return m;
}

std::string HexOrDash(const std::string& bytes) {
  if (bytes.empty()) return "-";
  static const char* digits = "0123456789abcdef";
  std::string out;
  // Unsigned, so that E1 indexes digits 14 and 1 rather than a negative position.
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string Sha256Of(const std::string& file) {
  const CommandResult r = RunCommand("sha256sum " + ShellQuote(file));
  return r.output.substr(0, 64);
}

// Covers all threads but no child processes; take the difference of two calls to measure a stretch
// of work.
double ProcessCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
