// Messages composed by TMailMsg, sent by the SMTP client to the scripted
// mail server (aiosmtpd) and read back by Python's email package
// (tests/net/mail_roundtrip.py): the cases of the composer's gate and
// encodings, and a generator of random messages.
//
// The generator draws messages (header values over the whole Windows-1250
// alphabet, with quotes, commas, semicolons, "=?" and now and then a CR,
// LF or NUL; display names and addresses with international domains and
// long local parts; subjects of every length; bodies with long lines,
// lone dots, trailing blanks and 8-bit text; attachments with Czech,
// quoted and long names). Each is composed, sent and read back: every
// value read back must equal the value set, no line may be longer than
// 998 bytes, or else the composer must have refused the message with
// nothing sent, which it must for a line break or a NUL in a value and
// for a local part outside ASCII (and may nowhere else). It runs for
// MX_GEN_SECONDS seconds (default 4) from the seed MX_GEN_SEED (else a
// random one; printed as "generator seed: N"). A failing message is shrunk
// and printed as a case for MailRoundTrip.FoundCases below.

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "net/attached_file.h"
#include "net/mail_message.h"
#include "net/mime_error.h"
#include "net/sync_smtp_cli.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/string_list.h"
#include "tests/export/external_tools.h"
#include "tests/net/smtp_test_support.h"

namespace mail_roundtrip_test {

const std::string kOracle = std::string(MX_SOURCE_DIR) + "/tests/net/mail_roundtrip.py";

struct Address {
  std::string name, address;
};
struct Attachment {
  std::string name, bytes;
};

// One message as the test sets it (system text, Windows-1250).
struct MailCase {
  std::string charset = "windows-1250";
  bool base64 = false;
  std::string userName, from = "obchod@firma.cz";
  std::vector<Address> to, cc, replyTo;
  std::string subject;
  std::vector<std::string> text;
  std::vector<Attachment> files;
};

// A C++ string literal for the bytes.
std::string Literal(const std::string& s) {
  std::string out = "\"";
  bool hex = false;
  for (unsigned char c : s) {
    const bool printable = c >= 32 && c < 127;
    if (printable && !(hex && std::isxdigit(c))) {
      if (c == '"' || c == '\\') out += '\\';
      out += static_cast<char>(c);
      hex = false;
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
      hex = true;
    }
  }
  return out + "\"";
}

std::string QuotedName(const std::string& name) {
  std::string q = "\"";
  for (char c : name) {
    if (c == '"' || c == '\\') q += '\\';
    q += c;
  }
  return q + "\"";
}

// An address list as a user writes it: quoted names, bare addresses.
std::string ListText(const std::vector<Address>& list) {
  std::string s;
  for (const Address& a : list) {
    if (!s.empty()) s += ", ";
    s += a.name.empty() ? a.address : QuotedName(a.name) + " <" + a.address + ">";
  }
  return s;
}

bool HasBreak(const std::string& s) { return s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }

bool LocalOutsideAscii(const std::string& address) {
  const size_t at = address.rfind('@');
  for (size_t i = 0; i < (at == std::string::npos ? address.size() : at); ++i)
    if (static_cast<unsigned char>(address[i]) >= 0x80) return true;
  return false;
}

// Whether the composer must refuse the message: a line break or a NUL in
// a value, or a local part that cannot go out in a message without the
// SMTPUTF8 extension.
bool MustRefuse(const MailCase& c) {
  if (HasBreak(c.userName) || HasBreak(c.from) || HasBreak(c.subject)) return true;
  if (LocalOutsideAscii(c.from)) return true;
  for (const auto* list : {&c.to, &c.cc, &c.replyTo})
    for (const Address& a : *list)
      if (HasBreak(a.name) || HasBreak(a.address) || LocalOutsideAscii(a.address)) return true;
  return false;
}

std::string Sha256Bytes(const std::string& bytes, const std::string& folder) {
  const std::string file = folder + "sha.bin";
  std::ofstream(file, std::ios::binary) << bytes;
  return Sha256Of(file);
}

// Composes, sends and reads back messages.
class RoundTrip {
 public:
  RoundTrip() : server_(dir_.Path(), 600) {
    cli_.SetHost("127.0.0.1");
    cli_.SetPort(server_.PortText());
    cli_.SetSignOn("plain");
    cli_.SetFromName("generator@test.invalid");
    cli_.RcptName()->Add("reader@test.invalid");
    cli_.SetOwnHeaders(true);
    cli_.SetTimeout(30);
  }
  // The session ends before the server goes (it ends at once then).
  ~RoundTrip() {
    if (cli_.Connected()) cli_.QuitSync();
  }
  bool Started() const { return server_.Started(); }

  // Composes the message. False (with the composer's words) when it
  // refused; RawMail is then empty.
  bool Compose(const MailCase& c, TMailMsg& msg, std::string& refusal) {
    msg.SetCharSet(c.charset);
    msg.SetTextEncoding(c.base64 ? teBase64 : te8Bit);
    msg.SetUserName(c.userName);
    msg.SetFrom(c.from);
    msg.SetSendTo(ListText(c.to));
    msg.SetCC(ListText(c.cc));
    msg.SetReplyTo(ListText(c.replyTo));
    msg.SetSubject(c.subject);
    msg.Date = "Wed, 16 Dec 2026 10:00:00 +0100";
    for (const std::string& line : c.text) msg.Text()->Add(line);
    for (size_t i = 0; i < c.files.size(); ++i) {
      const std::string folder = dir_.Path() + "files" + std::to_string(++fileFolders_) + "/";
      ForceDirectories(folder);
      const std::string path = folder + c.files[i].name;
      std::ofstream(MapFilePath(path), std::ios::binary) << c.files[i].bytes;
      msg.AttachedFiles()->Add(path);
    }
    try {
      msg.FillRawMail();
      return true;
    } catch (const EMimeError& E) {
      refusal = E.Message();
      return false;
    }
  }

  // Sends the composed lines; the message file the server stored, or ""
  // with why.
  std::string Send(const TMailMsg& msg, std::string& why) {
    TStringList lines;
    for (int i = 0; i < msg.RawMail()->Count(); ++i) {
      std::string line = msg.RawMail()->Strings(i);
      // The composer's lines carry the transfer's extra dots; the client
      // adds its own.
      if (line.size() > 1 && line[0] == '.') line.erase(0, 1);
      lines.Add(line);
    }
    cli_.SetMailMessage(&lines);
    const int before = server_.MessageCount();
    if (!cli_.Connected() && !cli_.OpenSync()) {
      why = "open: " + cli_.ErrorMessage();
      return "";
    }
    if (!cli_.MailSync()) {
      why = "mail: " + cli_.ErrorMessage();
      cli_.AbortSync();
      return "";
    }
    if (server_.MessageCount() != before + 1) {
      why = "the server stored no message";
      return "";
    }
    return server_.MessageFile(before + 1);
  }

  // The expectation file of a message the server stored.
  std::string Expect(const MailCase& c, const std::string& message, int n) {
    std::string e = "message " + message + "\n";
    e += "subject " + HexOrDash(c.subject) + "\n";
    e += "from " + HexOrDash(c.userName) + " " + HexOrDash(c.from) + "\n";
    const std::pair<const char*, const std::vector<Address>*> lists[] = {
        {"to", &c.to}, {"cc", &c.cc}, {"reply-to", &c.replyTo}};
    for (const auto& [key, list] : lists)
      for (const Address& a : *list)
        e += std::string(key) + " " + HexOrDash(a.name) + " " + HexOrDash(a.address) + "\n";
    std::string text;
    for (size_t i = 0; i < c.text.size(); ++i) text += (i ? "\n" : "") + c.text[i];
    // Every line ends with its line break, but for the last of an 8-bit
    // text part before a boundary (that break belongs to the boundary).
    if (!c.text.empty() && (c.files.empty() || c.base64)) text += "\n";
    e += "text " + HexOrDash(text) + "\n";
    for (const Attachment& a : c.files)
      e += "attachment " + HexOrDash(a.name) + " " + Sha256Bytes(a.bytes, dir_.Path()) + "\n";
    const std::string file = dir_.Path() + std::to_string(n) + ".expect";
    std::ofstream(file, std::ios::binary) << e;
    return file;
  }

  // Runs the oracle on expectation files: the failures by file.
  std::map<std::string, std::string> Oracle(const std::vector<std::string>& files) {
    std::map<std::string, std::string> failures;
    if (files.empty()) return failures;
    std::string command = "python3 " + ShellQuote(kOracle);
    for (const std::string& f : files) command += " " + ShellQuote(f);
    const CommandResult r = RunCommand(command);
    std::istringstream in(r.output);
    std::string line;
    size_t seen = 0;
    while (std::getline(in, line)) {
      if (line.rfind("ok ", 0) == 0) {
        ++seen;
      } else if (line.rfind("FAIL ", 0) == 0) {
        ++seen;
        const size_t colon = line.find(": ");
        failures[line.substr(5, colon - 5)] = line.substr(colon + 2);
      }
    }
    if (seen != files.size()) failures[files.front()] = "the oracle did not run: " + r.output;
    return failures;
  }

  // Messages through the whole way, the oracle run once for them all: for
  // each, "" when it holds, else what went wrong.
  std::vector<std::string> CheckAll(const std::vector<MailCase>& cases) {
    std::vector<std::string> result(cases.size());
    std::vector<std::pair<size_t, std::string>> sent;
    for (size_t i = 0; i < cases.size(); ++i) {
      const MailCase& c = cases[i];
      TMailMsg msg;
      std::string refusal;
      const bool composed = Compose(c, msg, refusal);
      const bool must = MustRefuse(c);
      if (!composed) {
        if (msg.RawMail()->Count() != 0)
          result[i] = "refused (" + refusal + ") with lines left";
        else if (!must)
          result[i] = "refused: " + refusal;
        continue;
      }
      if (must) {
        result[i] = "composed though a value must be refused";
        continue;
      }
      std::string why;
      const std::string message = Send(msg, why);
      if (message.empty()) {
        result[i] = "not sent: " + why;
        continue;
      }
      sent.emplace_back(i, Expect(c, message, ++expects_));
    }
    std::vector<std::string> files;
    for (const auto& s : sent) files.push_back(s.second);
    const auto failures = Oracle(files);
    for (const auto& [i, file] : sent)
      if (failures.count(file)) result[i] = failures.at(file);
    return result;
  }
  std::string Check(const MailCase& c) { return CheckAll({c}).front(); }

 private:
  ScratchDir dir_;
  PythonSmtpServer server_;
  TSyncSmtpCli cli_;
  int fileFolders_ = 0;
  int expects_ = 0;
};

// --- Drawing -------------------------------------------------------------------

class Drawer {
 public:
  explicit Drawer(uint32_t seed) : rng_(seed) {}

  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool Chance(int percent) { return Int(0, 99) < percent; }

  // A length: mostly short, at times long.
  int Length(int longest) {
    const int k = Int(0, 9);
    if (k < 6) return Int(0, std::min(12, longest));
    if (k < 9) return Int(0, std::min(80, longest));
    return Int(0, longest);
  }

  // A character of a header value: the whole Windows-1250 alphabet (the
  // five bytes it leaves unused aside), with the characters that mean
  // something in a header drawn often; a CR, LF or NUL when `breaks`.
  std::string HeaderChar(bool breaks) {
    static const char* const kSpecial[] = {"\"", ",", ";", "\\", "(", ")", "<", ">", "=?",
                                           "?=", "'", ":", "@", " ", "\t", "?Q?", "=?utf-8?B?"};
    static const std::string kCzech =
        "\xEC\x9A\xE8\xF8\x9E\xFD\xE1\xED\xE9\xFA\xF9\xEF\x9D\xF2\xCC\x8A\xC8\xD8\x8E\xDD\xC1\xCD"
        "\xC9\xDA\xD9\xCF\x8D\xD2";
    const int k = Int(0, 99);
    if (breaks && k < 2) return std::string(1, "\r\n\0"[Int(0, 2)]);
    if (k < 45) return std::string(1, static_cast<char>(Int(32, 126)));
    if (k < 65) return kSpecial[Int(0, std::size(kSpecial) - 1)];
    if (k < 85) return std::string(1, kCzech[static_cast<size_t>(Int(0, kCzech.size() - 1))]);
    for (;;) {
      const int b = Int(0x80, 0xFF);
      if (b != 0x81 && b != 0x83 && b != 0x88 && b != 0x90 && b != 0x98)
        return std::string(1, static_cast<char>(b));
    }
  }

  std::string HeaderText(int longest, bool breaks) {
    std::string s;
    const int n = Length(longest);
    while (static_cast<int>(s.size()) < n) s += HeaderChar(breaks);
    return s;
  }

  std::string Address(bool breaks) {
    static const std::string kLocal = "abcdefghijklmnopqrstuvwxyz0123456789";
    static const std::string kDomain = "abcdefghijklmnopqrstuvwxyz0123456789";
    static const std::string kCzechLower = "\xEC\x9A\xE8\xF8\x9E\xFD\xE1\xED\xE9\xFA\xF9\xEF\x9D\xF2";
    static const std::string kCzechUpper = "\xCC\x8A\xC8\xD8\x8E\xDD\xC1\xCD\xC9\xDA\xD9\xCF\x8D\xD2";
    std::string local;
    const int n = Chance(10) ? Int(40, 64) : Int(1, 12);
    for (int i = 0; i < n; ++i) {
      if (i > 0 && i + 1 < n && Chance(8) && std::isalnum(static_cast<unsigned char>(local.back())))
        local += ".-_+"[Int(0, 3)];
      else
        local += kLocal[static_cast<size_t>(Int(0, kLocal.size() - 1))];
    }
    if (breaks && Chance(10)) local.insert(static_cast<size_t>(Int(0, local.size())), 1, kCzechLower[0]);
    std::string domain;
    const int labels = Int(1, 3);
    for (int l = 0; l < labels; ++l) {
      const int m = Int(1, 12);
      for (int i = 0; i < m; ++i) {
        const int k = Int(0, 9);
        if (k < 2)
          domain += kCzechLower[static_cast<size_t>(Int(0, kCzechLower.size() - 1))];
        else if (k < 3)
          domain += kCzechUpper[static_cast<size_t>(Int(0, kCzechUpper.size() - 1))];
        else
          domain += kDomain[static_cast<size_t>(Int(0, kDomain.size() - 1))];
      }
      domain += ".";
    }
    domain += Chance(50) ? "cz" : "example";
    std::string a = local + "@" + domain;
    if (breaks && Chance(3)) a.insert(static_cast<size_t>(Int(0, a.size())), 1, "\r\n\0"[Int(0, 2)]);
    return a;
  }

  std::vector<mail_roundtrip_test::Address> List(bool breaks) {
    std::vector<mail_roundtrip_test::Address> list;
    const int n = Chance(20) ? Int(5, 40) : Int(0, 3);
    for (int i = 0; i < n; ++i)
      list.push_back({Chance(25) ? std::string() : HeaderText(60, breaks), Address(breaks)});
    return list;
  }

  std::string BodyLine() {
    const int k = Int(0, 9);
    if (k == 0) return ".";
    if (k == 1) return "." + HeaderText(20, false);
    if (k == 2) return HeaderText(20, false) + std::string(static_cast<size_t>(Int(1, 3)), ' ');
    if (k == 3) {
      std::string s;
      const int n = Int(900, 3000);
      while (static_cast<int>(s.size()) < n) s += Chance(10) ? " " : HeaderChar(false);
      return s;
    }
    if (k == 4) return "";
    return HeaderText(100, false);
  }

  std::string FileName() {
    static const std::string kCzech =
        "\xEC\x9A\xE8\xF8\x9E\xFD\xE1\xED\xE9\xFA\xF9\xEF\x9D\xF2\xCC\x8A\xC8\xD8\x8E\xDD\xC1\xCD";
    std::string name;
    const int n = Chance(15) ? Int(60, 110) : Int(1, 20);
    for (int i = 0; i < n; ++i) {
      const int k = Int(0, 9);
      if (k < 5)
        name += static_cast<char>('a' + Int(0, 25));
      else if (k < 7)
        name += kCzech[static_cast<size_t>(Int(0, kCzech.size() - 1))];
      else
        name += " \"';,()=?-"[Int(0, 9)];
    }
    return name + (Chance(50) ? ".pdf" : ".bin");
  }

  MailCase Case() {
    MailCase c;
    // One message in eight holds what the composer must refuse.
    const bool breaks = Chance(12);
    c.charset = Chance(50) ? "windows-1250" : "utf-8";
    c.base64 = Chance(30);
    c.userName = Chance(20) ? std::string() : HeaderText(60, breaks);
    c.from = Address(breaks);
    c.to = List(breaks);
    if (c.to.empty()) c.to.push_back({std::string(), Address(false)});
    c.cc = List(breaks);
    c.replyTo = Chance(50) ? List(breaks) : std::vector<mail_roundtrip_test::Address>{};
    c.subject = HeaderText(Chance(10) ? 2000 : 200, breaks);
    const int lines = Int(0, 8);
    for (int i = 0; i < lines; ++i) c.text.push_back(BodyLine());
    const int files = Chance(60) ? 0 : Int(1, 2);
    for (int i = 0; i < files; ++i) {
      std::string bytes;
      const int n = Int(0, 300);
      for (int b = 0; b < n; ++b) bytes += static_cast<char>(Int(0, 255));
      c.files.push_back({FileName(), bytes});
    }
    return c;
  }

 private:
  std::mt19937 rng_;
};

// --- Shrinking -------------------------------------------------------------------

// Smaller forms of a case: a part left out or a text halved.
std::vector<MailCase> Smaller(const MailCase& c) {
  std::vector<MailCase> out;
  auto add = [&out](const MailCase& m) { out.push_back(m); };
  // Whole parts first, then pieces of them.
  {
    MailCase m = c;
    if (!m.text.empty()) {
      m.text.clear();
      add(m);
    }
    m = c;
    if (!m.files.empty()) {
      m.files.clear();
      add(m);
    }
    m = c;
    if (!m.cc.empty()) {
      m.cc.clear();
      add(m);
    }
    m = c;
    if (!m.replyTo.empty()) {
      m.replyTo.clear();
      add(m);
    }
    m = c;
    if (m.to.size() > 1) {
      m.to.resize(1);
      add(m);
    }
  }
  auto texts = [&](std::string MailCase::*field) {
    const std::string& s = c.*field;
    if (s.empty()) return;
    MailCase m = c;
    (m.*field).clear();
    add(m);
    if (s.size() > 1) {
      m = c;
      (m.*field) = s.substr(0, s.size() / 2);
      add(m);
      m = c;
      (m.*field) = s.substr(s.size() / 2);
      add(m);
      m = c;
      (m.*field) = s.substr(1);
      add(m);
      m = c;
      (m.*field) = s.substr(0, s.size() - 1);
      add(m);
    }
  };
  texts(&MailCase::subject);
  texts(&MailCase::userName);
  for (auto list : {&MailCase::to, &MailCase::cc, &MailCase::replyTo}) {
    const auto& l = c.*list;
    for (size_t i = 0; i < l.size(); ++i) {
      MailCase m = c;
      (m.*list).erase((m.*list).begin() + static_cast<ptrdiff_t>(i));
      if (!(list == &MailCase::to && (m.*list).empty())) add(m);
      const std::string& name = l[i].name;
      if (!name.empty()) {
        m = c;
        (m.*list)[i].name.clear();
        add(m);
        for (const std::string& part : {name.substr(0, name.size() / 2), name.substr(name.size() / 2),
                                        name.substr(1), name.substr(0, name.size() - 1)}) {
          if (part.size() >= name.size()) continue;
          m = c;
          (m.*list)[i].name = part;
          add(m);
        }
      }
    }
  }
  for (size_t i = 0; i < c.text.size(); ++i) {
    MailCase m = c;
    m.text.erase(m.text.begin() + static_cast<ptrdiff_t>(i));
    add(m);
    const std::string& line = c.text[i];
    if (line.size() > 1) {
      for (const std::string& part : {line.substr(0, line.size() / 2), line.substr(line.size() / 2)}) {
        m = c;
        m.text[i] = part;
        add(m);
      }
    }
  }
  for (size_t i = 0; i < c.files.size(); ++i) {
    MailCase m = c;
    m.files.erase(m.files.begin() + static_cast<ptrdiff_t>(i));
    add(m);
    if (!c.files[i].bytes.empty()) {
      m = c;
      m.files[i].bytes.clear();
      add(m);
    }
    const std::string& name = c.files[i].name;
    if (name.size() > 5) {
      m = c;
      m.files[i].name = name.substr(name.size() / 2);
      add(m);
    }
  }
  if (c.base64) {
    MailCase m = c;
    m.base64 = false;
    add(m);
  }
  if (c.charset != "windows-1250") {
    MailCase m = c;
    m.charset = "windows-1250";
    add(m);
  }
  return out;
}

// The case as C++ for the found cases below.
std::string CaseText(const MailCase& c, const std::string& why) {
  std::ostringstream o;
  auto list = [&o](const char* name, const std::vector<Address>& l) {
    o << "  c." << name << " = {";
    for (const Address& a : l) o << "{" << Literal(a.name) << ", " << Literal(a.address) << "}, ";
    o << "};\n";
  };
  o << "  // " << why.substr(0, 300) << "\n";
  o << "  c.charset = " << Literal(c.charset) << ";\n";
  o << "  c.base64 = " << (c.base64 ? "true" : "false") << ";\n";
  o << "  c.userName = " << Literal(c.userName) << ";\n";
  o << "  c.from = " << Literal(c.from) << ";\n";
  list("to", c.to);
  list("cc", c.cc);
  list("replyTo", c.replyTo);
  o << "  c.subject = " << Literal(c.subject) << ";\n";
  o << "  c.text = {";
  for (const std::string& l : c.text) o << Literal(l) << ", ";
  o << "};\n  c.files = {";
  for (const Attachment& a : c.files) o << "{" << Literal(a.name) << ", " << Literal(a.bytes) << "}, ";
  o << "};\n";
  return o.str();
}

MailCase Shrink(RoundTrip& trip, MailCase c, std::string& why) {
  // Bounded in tries and time: each step takes the first smaller form that
  // still fails.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (int steps = 0; steps < 300 && std::chrono::steady_clock::now() < end;) {
    bool smaller = false;
    for (const MailCase& m : Smaller(c)) {
      if (++steps >= 300 || std::chrono::steady_clock::now() >= end) break;
      const std::string w = trip.Check(m);
      if (!w.empty()) {
        c = m;
        why = w;
        smaller = true;
        break;
      }
    }
    if (!smaller) break;
  }
  return c;
}

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

// --- Cases ---------------------------------------------------------------------------

// A Subject or a sender's name with a line break or a NUL is refused before
// it is encoded (an encoded word would carry the break past every later
// look and out of the reader's decoding), as every other field is; nothing
// is sent.
TEST(MailRoundTrip, ValuesAreGatedBeforeTheyAreEncoded) {
  RoundTrip trip;
  ASSERT_TRUE(trip.Started());
  using Setter = std::function<void(MailCase&, const std::string&)>;
  const std::vector<std::pair<std::string, Setter>> fields = {
      {"Subject", [](MailCase& c, const std::string& v) { c.subject = "s" + v; }},
      {"Subject", [](MailCase& c, const std::string& v) { c.subject = "\xC8" "esk\xFD" + v; }},
      {"From", [](MailCase& c, const std::string& v) { c.userName = "Jana" + v; }},
      {"From", [](MailCase& c, const std::string& v) { c.userName = "Dvo\xF8\xE1k" + v; }},
      {"To", [](MailCase& c, const std::string& v) { c.to = {{"Dvo\xF8\xE1k" + v, "a@b.cz"}}; }},
      {"CC", [](MailCase& c, const std::string& v) { c.cc = {{"\xC8" "ech" + v, "c@d.cz"}}; }},
      {"Reply-To",
       [](MailCase& c, const std::string& v) { c.replyTo = {{"\x8Ao" + v, "e@f.cz"}}; }},
  };
  const std::vector<std::pair<std::string, std::string>> breaks = {
      {"\r\nBcc: evil@test.invalid", "a line break"},
      {"\nBcc: evil@test.invalid", "a line break"},
      {std::string("\0Bcc", 4), "a NUL byte"}};
  for (const auto& [field, set] : fields) {
    for (const auto& [injected, what] : breaks) {
      SCOPED_TRACE(field + " with " + what);
      MailCase c;
      c.to = {{"", "eva@zakaznik.cz"}};
      set(c, injected);
      TMailMsg msg;
      std::string refusal;
      EXPECT_FALSE(trip.Compose(c, msg, refusal));
      EXPECT_EQ(refusal, "Header field " + field + " contains " + what + ".");
      EXPECT_EQ(msg.RawMail()->Count(), 0);
    }
  }
}

// Names in To, CC and Reply-To outside ASCII go out in encoded words, as
// the sender's does, and international domains as their A-labels: Python
// reads every name and address as set. A local part outside ASCII cannot
// go out in a message: it is refused.
TEST(MailRoundTrip, AddressNamesAndDomainsGoOutEncoded) {
  RoundTrip trip;
  ASSERT_TRUE(trip.Started());
  std::vector<MailCase> cases;
  for (const char* charset : {"windows-1250", "utf-8"}) {
    MailCase c;
    c.charset = charset;
    c.userName = "Obchod \"Osiva\", s.r.o.";
    c.from = "obchod@osiva-\x9E\xEF\xE1r.example";
    c.to = {{"Dvo\xF8\xE1k, Anton\xEDn", "antonin@test.invalid"}, {"", "eva@zakaznik.cz"}};
    c.cc = {{"\x8Akoda \"Petr\"", "petr@p\xF8\xED" "klad.cz"}};
    c.replyTo = {{"Odpov\xEC" "di", "odpovedi@firma.cz"}};
    c.subject = "Nab\xED" "dka";
    c.text = {"Dobr\xFD den."};
    cases.push_back(c);
  }
  EXPECT_EQ(trip.CheckAll(cases), std::vector<std::string>(2));
  MailCase c;
  c.to = {{"Jana", "n\xE1kup@test.invalid"}};
  TMailMsg msg;
  std::string refusal;
  EXPECT_FALSE(trip.Compose(c, msg, refusal));
  EXPECT_EQ(refusal,
            "Header field To holds an address that cannot be used as written: "
            "n\xE1kup@test.invalid (its local part holds letters outside ASCII, and the server "
            "does not offer SMTPUTF8).");
}

// Messages the generator found wrong once, shrunk.
TEST(MailRoundTrip, FoundCases) {
  std::vector<MailCase> cases;
  // Names that hold the start and the end of an encoded word, in one list:
  // a reader that decodes encoded words inside quoted names read the text
  // from the first name to the second as one (seed 3271415980, shrunk). In
  // a list of ASCII alone and in one with a domain to convert.
  for (const char* domain : {"d.cz", "p\xF8\xED" "klad.cz"}) {
    MailCase c;
    c.from = "a@b.cz";
    c.to = {{"", "to@b.cz"}};
    c.cc = {{"=?utf-8?B?", "a@b.cz"}, {"?=", std::string("c@") + domain}};
    cases.push_back(c);
  }
  // A subject of blanks alone (seeds 209150089 and 3531398025, shrunk), and
  // blanks at the ends of one.
  for (const char* subject : {" ", "  ", "\t", " x", "x ", " x\t"}) {
    MailCase c;
    c.from = "a@b.cz";
    c.to = {{"", "to@b.cz"}};
    c.subject = subject;
    cases.push_back(c);
  }
  if (cases.empty()) GTEST_SKIP() << "no found cases";
  RoundTrip trip;
  ASSERT_TRUE(trip.Started());
  const std::vector<std::string> results = trip.CheckAll(cases);
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(results[i], "") << CaseText(cases[i], "");
}

TEST(MailRoundTrip, Generator) {
  const char* seedText = std::getenv("MX_GEN_SEED");
  const uint32_t seed = seedText && *seedText ? static_cast<uint32_t>(std::strtoul(seedText, nullptr, 10))
                                              : std::random_device{}();
  const int seconds = EnvInt("MX_GEN_SECONDS", 4);
  std::printf("generator seed: %u\n", seed);
  std::fflush(stdout);
  RoundTrip trip;
  ASSERT_TRUE(trip.Started());
  Drawer draw(seed);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int messages = 0, refused = 0;
  // Messages go out in batches that the oracle reads in one run; a failing
  // one is shrunk.
  while (std::chrono::steady_clock::now() < end) {
    std::vector<MailCase> batch;
    for (int i = 0; i < 16; ++i) batch.push_back(draw.Case());
    messages += static_cast<int>(batch.size());
    for (const MailCase& c : batch) refused += MustRefuse(c) ? 1 : 0;
    const std::vector<std::string> results = trip.CheckAll(batch);
    for (size_t i = 0; i < batch.size(); ++i) {
      if (results[i].empty()) continue;
      std::string failure = results[i];
      const MailCase small = Shrink(trip, batch[i], failure);
      ADD_FAILURE() << "seed " << seed << ": " << failure
                    << "\nshrunk case for MailRoundTrip.FoundCases:\n"
                    << CaseText(small, failure);
      return;
    }
  }
  std::printf("generator: %d messages, %d refused\n", messages, refused);
}

}  // namespace mail_roundtrip_test
