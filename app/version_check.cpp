/*
 * Fetches a small version file, compares its stamp with that of the program file and, when the
 * offer is later, fetches and verifies a setup program. CheckNewVersion picks one of RunFtp,
 * RunHttp and RunPop3; they download into a TStagingDir and call Decide before Accept, because
 * Accept reads the version text that Decide stored in the shared TCheck. What stays in the staging
 * folder vanishes with it, so a setup program survives only by passing Accept.
 * TForm1::Aktualizaceprogr reads the settings, runs the check over FTP, starts the accepted
 * program and ends this one.
 */
#include "app/version_check.h"

#include <errno.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "app/busy_window.h"
#include "app/main_form.h"
#include "net/attached_file.h"
#include "net/ftp_client.h"
#include "net/http_cli.h"
#include "net/mail_message.h"
#include "net/mail_message_list.h"
#include "net/mail_pop.h"
#include "platform/gui/application.h"
#include "platform/os/process.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/ini_file.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/string_list.h"
#include "util/helpers.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as "", which has no second line, so Decide ends with "N".
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes a log file (a real path) for the user alone, replacing it whole;
// a link planted under its name is not followed. A log that cannot be
// written costs the check nothing.
void WriteLog(const std::string& path, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += Cp1250ToUtf8(line) + "\n";
  // The mode given to open counts only for a new file, so fchmod sets it on a log that already
  // existed.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  ::fchmod(fd, 0600);
  size_t done = 0;
  // write may take only part of the text: after 4096 of 10000 bytes the next round goes on with
  // the other 5904. EINTR is only an interruption and is retried; another error leaves the log
  // short.
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
}

// Turns "2024-03-05 14:05:07" into "20240305140507".
std::string StripStampSigns(const std::string& stamp) {
  std::string out;
  for (char c : stamp)
    if (c != ' ' && c != '-' && c != ':') out += c;
  return out;
}

// Blank lines count: "a\r\n\r\nb" gives "a", "" and "b". A last line without a line feed is kept,
// while a closing line feed adds no empty line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Empty fields keep their place, so positions stay fixed: "x\t\ty" gives "x", "" and "y". A text
// of fewer than two lines gives no fields at all.
std::vector<std::string> SecondLineFields(const std::string& text) {
  const std::vector<std::string> lines = SplitLines(text);
  std::vector<std::string> fields;
  if (lines.size() < 2) return fields;
  std::string field;
  for (char c : lines[1]) {
    if (c == '\t') {
      fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  // The last field has no TAB behind it that would push it.
  fields.push_back(field);
  return fields;
}

// Ignores case, since an attachment's name may be spelled in other case than the configured one.
bool SameName(const std::string& a, const std::string& b) { return UpperText(a) == UpperText(b); }

// A folder that only the user can enter, inside `parent` (a real path),
// removed with what it holds when the check ends.
class TStagingDir {
 public:
  // The parent must end in a slash, as the name is appended directly. mkdtemp writes over the six
  // X, so it needs a writable buffer with a closing zero byte. On failure path_ stays empty, which
  // Ok reports.
  explicit TStagingDir(const std::string& parent) {
    std::string pattern = parent + ".mxupdate-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data())) path_ = std::string(buf.data()) + "/";
  }
  ~TStagingDir() {
    if (path_.empty()) return;
    // With an error_code a failed removal does not throw out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  bool Ok() const { return !path_.empty(); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

const char* const kRefusedText =
    "Stažený instalační program nové verze je poškozený nebo neúplný (nesouhlasí jeho kontrolní "
    "součet).\r\nAktualizace nebyla spuštěna, program pokračuje ve stávající verzi.";
const char* const kNoHashText =
    "Soubor verze na serveru neuvádí kontrolní součet instalačního programu.\r\nAktualizace "
    "nebyla spuštěna, program pokračuje ve stávající verzi.";

// The check's state: paths, the trace and the outcome.
class TCheck {
 public:
  // Keeps a reference to the arguments, so they must outlive the check. The local programDir stays
  // in platform spelling for the "..\" join below; programDir_ and downloadDir_ are mapped and get
  // a closing slash, because file names are simply appended to them.
  explicit TCheck(const TVersionCheckArgs& a) : args(a) {
    const std::string programDir = a.ProgramDir.empty() ? GetAppDir() : a.ProgramDir;
    programDir_ = MapFilePath(programDir);
    if (!programDir_.empty() && programDir_.back() != '/') programDir_ += '/';
    std::string download =
        a.DownloadDir.empty() ? fs::current_path().string() : MapFilePath(a.DownloadDir);
    if (download.empty() || download.back() != '/') download += '/';
    downloadDir_ = download;
    ftpLogDir_ = MapFilePath(programDir + "..\\ftplog\\");
    // A folder made here is the user's alone; one that exists keeps its
    // rights (other programs of the installation log there too).
    std::error_code ec;
    if (fs::create_directories(ftpLogDir_, ec)) ::chmod(ftpLogDir_.c_str(), 0700);
  }

  const TVersionCheckArgs& args;
  // Accept fills either Refusal or SetupPath, never both.
  TVersionCheckResult out;
  std::vector<std::string> trace;

  std::string ParamsLog() const { return ftpLogDir_ + "tervan.log"; }
  std::string TraceLog() const { return ftpLogDir_ + "vtervan.log"; }
  std::string VersionLog() const { return programDir_ + "verze.log"; }
  const std::string& DownloadDir() const { return downloadDir_; }

  // The password is not among these lines, since they go straight into a log file.
  std::vector<std::string> Parameters() const {
    return {args.Host,
            args.Port,
            args.User,
            args.RemoteDir,
            args.VersionFile,
            args.SetupFile,
            args.Passive ? "true" : "false"};
  }

  // Steps 3.5 and 3.6: the stamps compared; "A" or "N".
  std::string Decide(const std::string& versionPath) {
    // Kept for Accept, which takes the expected hash from it.
    versionText_ = ReadWholeFile(versionPath);
    const std::string offered = OfferedStamp(versionText_);
    const std::string dateFile =
        MapFilePath(args.DateFile.empty() ? ProgramFileName() : args.DateFile);
    const std::string program = FileStamp(dateFile);
    WriteLog(VersionLog(), {"Verze programu: " + program, "Verze internet: " + offered});
    if (offered.empty()) return "N";
    // A program file whose stamp cannot be read gives "", and a normal offered stamp sorts after
    // that, so the answer is then "A".
    return StampIsNewer(offered, program) ? "A" : "N";
  }

  // The downloaded setup program checked against the version file's hash
  // and, when it matches, moved with the version file to their places;
  // false (with the refusal's text) otherwise.
  bool Accept(const std::string& stagedVersion, const std::string& stagedSetup) {
    const std::string expected = OfferedHash(versionText_);
    if (expected.empty()) {
      out.Refusal = kNoHashText;
      trace.push_back(args.SetupFile + " - chybi kontrolni soucet");
      return false;
    }
    const std::string actual = FileSha256(stagedSetup);
    // Both sides are lower-case hex, so a plain comparison is enough. An unreadable file hashes to
    // "", which cannot equal the 64 digits expected, and is refused here too.
    if (actual != expected) {
      out.Refusal = kRefusedText;
      trace.push_back(args.SetupFile + " - kontrolni soucet nesouhlasi");
      return false;
    }
    // The right to execute is set before the move, so that the file arrives under its final name
    // ready to start. The staging folder lies inside the download folder, so the rename normally
    // stays within one file system; it replaces an older file of that name.
    const std::string target = downloadDir_ + MapFileName(args.SetupFile);
    ::chmod(stagedSetup.c_str(), 0700);
    std::error_code ec;
    fs::rename(stagedSetup, target, ec);
    if (ec) {
      out.Refusal = kRefusedText;
      trace.push_back(args.SetupFile + " - nelze ulozit");
      return false;
    }
    // The setup program is already in place, so this move does not change the outcome.
    fs::rename(stagedVersion, downloadDir_ + MapFileName(args.VersionFile), ec);
    trace.push_back(args.SetupFile + " - kontrolni soucet ok");
    out.SetupPath = target;
    return true;
  }

  static std::string MapFileName(const std::string& name) { return Cp1250ToUtf8(name); }

 private:
  std::string programDir_, downloadDir_, ftpLogDir_, versionText_;
};

// A failed Open or Get, or a refusal by Accept, ends as "E"; "N" is left for a server with nothing
// newer. The client's message after each step goes to the trace, whether the step succeeded or
// not.
void RunFtp(TCheck& c, const TStagingDir& staging) {
  const TVersionCheckArgs& a = c.args;
  c.out.Result = "N";
  TFtpClient ftp;
  ftp.SetHostName(a.Host);
  ftp.SetPort(a.Port);
  ftp.SetUserName(a.User);
  ftp.SetPassWord(a.Password);
  // An empty proxy port means 21, the standard FTP port.
  if (!a.ProxyHost.empty()) {
    ftp.SetConnectionType(ftpProxy);
    ftp.SetProxyServer(a.ProxyHost);
    ftp.SetProxyPort(a.ProxyPort.empty() ? "21" : a.ProxyPort);
  }
  ftp.SetPassive(a.Passive);
  ftp.SetTimeout(a.Timeout);
  // Written before Open and again with its answer, so the log already names the server while the
  // connection is being made.
  c.trace = c.Parameters();
  WriteLog(c.ParamsLog(), c.trace);

  const bool opened = ftp.Open();
  c.trace.push_back(ftp.ErrorMessage());
  WriteLog(c.ParamsLog(), c.trace);
  if (!opened) {
    c.out.Result = "E";
  } else {
    ftp.SetHostDirName(a.RemoteDir);
    ftp.Cwd();
    c.trace.push_back(ftp.ErrorMessage());
    ftp.SetLocalFileName("TYPE I");
    ftp.Quote();
    c.trace.push_back(ftp.ErrorMessage());
    const std::string version = staging.Path() + "version";
    ftp.SetHostFileName(a.VersionFile);
    ftp.SetLocalFileName(SystemPath(version));
    ftp.SetReplyTimeLimit(kVersionFileTimeLimit);
    ftp.SetReplySizeLimit(kVersionFileSizeLimit);
    const bool got = ftp.Get();
    c.trace.push_back(ftp.ErrorMessage());
    if (!got) {
      c.out.Result = "E";
    } else {
      // "N" is final here; "A" can still turn into "E" when the setup program fails to arrive or
      // is refused.
      c.out.Result = c.Decide(version);
      if (c.out.Result == "A") {
        const std::string setup = staging.Path() + "setup";
        ftp.SetHostFileName(a.SetupFile);
        ftp.SetLocalFileName(SystemPath(setup));
        // Set anew for this Get: under the version file's 120 s and 1 MB a larger setup program
        // could not come through.
        ftp.SetReplyTimeLimit(kSetupTimeLimit);
        ftp.SetReplySizeLimit(kSetupSizeLimit);
        const bool gotSetup = ftp.Get();
        c.trace.push_back(ftp.ErrorMessage());
        if (!gotSetup)
          c.out.Result = "E";
        else if (!c.Accept(version, setup))
          c.out.Result = "E";
      }
    }
  }
  // The branches above meet here, so the session is ended and the trace written after a failure
  // too.
  ftp.Abort();
  c.trace.push_back(ftp.ErrorMessage());
  WriteLog(c.TraceLog(), c.trace);
}

// Unlike in RunFtp, a failed transfer leaves "N", so an unreachable server looks like one with
// nothing newer; only a refusal by Accept gives "E".
void RunHttp(TCheck& c, const TStagingDir& staging) {
  const TVersionCheckArgs& a = c.args;
  c.out.Result = "N";
  c.trace = {a.Host, a.Port, a.RemoteDir, a.VersionFile, a.SetupFile};
  // Host enters the URL as it stands, so a port other than the default has to be part of it; Port
  // itself only reaches the trace.
  const std::string base = a.Host + "/" + a.RemoteDir + "/";
  const std::string version = staging.Path() + "version";
  if (HttpDownload(base + a.VersionFile, SystemPath(version), a.ProxyHost, a.ProxyPort,
                   a.Timeout, kVersionFileTimeLimit, kVersionFileSizeLimit)) {
    c.trace.push_back(a.VersionFile + " - ok");
    c.out.Result = c.Decide(version);
    if (c.out.Result == "A") {
      const std::string setup = staging.Path() + "setup";
      if (HttpDownload(base + a.SetupFile, SystemPath(setup), a.ProxyHost, a.ProxyPort,
                       a.Timeout, kSetupTimeLimit, kSetupSizeLimit)) {
        c.trace.push_back(a.SetupFile + " - ok");
        if (!c.Accept(version, setup)) c.out.Result = "E";
      } else {
        c.trace.push_back(a.SetupFile + " - chyba cteni, pripojeni");
        // Decide had set "A", which may stand only with a verified setup program, so it is taken
        // back.
        c.out.Result = "N";
      }
    }
  } else {
    c.trace.push_back(a.VersionFile + " - chyba cteni, pripojeni");
  }
  WriteLog(c.TraceLog(), c.trace);
}

// The update mail: its subject holds "SETUPV08" and it carries two or three
// files. Only the version file and the setup program (also under ".eee"
// for ".exe") are taken from it; the last such mail with both counts, and
// only it is deleted.
bool Pop3DownloadSetup(TCheck& c, const std::string& version, const std::string& setup) {
  const TVersionCheckArgs& a = c.args;
  TMailPOP pop;
  // The mail server is given by the proxy fields, not by Host and Port; an empty port means 110,
  // the standard one for POP3.
  pop.Host = a.ProxyHost;
  pop.Port = a.ProxyPort.empty() ? "110" : a.ProxyPort;
  pop.UserId = a.Pop3User;
  pop.UserPasswd = a.Pop3Password;
  pop.Timeout = a.Timeout;
  // The mailbox carries the setup program, Base64 a third larger.
  pop.ReplyTimeLimit = kSetupTimeLimit;
  pop.ReplySizeLimit = kSetupSizeLimit;
  pop.Connect();
  if (!pop.IsConnected()) return false;
  // POP3 gives the mailbox figures only after a login, and MessageCount below relies on them.
  if (!pop.Login() || !pop.GetStat()) {
    pop.Disconnect();
    return false;
  }
  // "setupmxv.exe" gives "setupmxv.eee": 12 characters less the last 4, plus the new ending. A
  // name with another ending stays its own alias.
  std::string setupAlias = a.SetupFile;
  if (setupAlias.size() >= 4 && SameName(setupAlias.substr(setupAlias.size() - 4), ".exe"))
    setupAlias = setupAlias.substr(0, setupAlias.size() - 4) + ".eee";
  TMailMsgList list(nullptr);
  if (pop.MessageCount() > 0) pop.RetrieveAll(&list);
  // 0 can mean "none" because POP3 numbers messages from 1. The two pointers lead into the list's
  // mails, so the list must live until the files are saved.
  int chosen = 0;
  TAttachedFile* versionPart = nullptr;
  TAttachedFile* setupPart = nullptr;
  // Runs on after a match, so that a later mail overwrites an earlier choice.
  for (int i = 0; i < list.Count(); ++i) {
    TMailMsg* msg = list.GetItem(i);
    if (UpperText(msg->Subject()).find("SETUPV08") == std::string::npos) continue;
    TAttachedFiles* files = msg->AttachedFiles();
    if (files->Count() < 2 || files->Count() > 3) continue;
    // Emptied for each mail, so that a version file is never paired with the setup program of
    // another mail, whose hash it would not name.
    TAttachedFile *v = nullptr, *s = nullptr;
    for (int k = 0; k < files->Count(); ++k) {
      TAttachedFile* f = files->GetItem(k);
      if (SameName(f->FileName, a.VersionFile))
        v = f;
      else if (SameName(f->FileName, a.SetupFile) || SameName(f->FileName, setupAlias))
        s = f;
    }
    if (v && s && v->Body() && s->Body()) {
      chosen = i + 1;
      versionPart = v;
      setupPart = s;
    }
  }
  bool saved = false;
  if (chosen) {
    // Both files must be saved to count as a download; a half-finished pair goes away with the
    // staging folder.
    try {
      versionPart->SaveToFile(SystemPath(version));
      setupPart->SaveToFile(SystemPath(setup));
      saved = true;
    } catch (const Exception&) {
      saved = false;
    }
    pop.Delete(chosen);
  }
  pop.Disconnect();
  return saved;
}

// The mail brings both files at once, so the setup program already lies in the staging folder when
// Decide compares the stamps. On "N" it is removed with the folder.
void RunPop3(TCheck& c, const TStagingDir& staging) {
  const TVersionCheckArgs& a = c.args;
  c.out.Result = "N";
  // Shows only whether a password was given: eight asterisks whatever its length, or "" for none.
  c.trace = {a.Host,        a.Port,     a.Pop3User, a.Pop3Password.empty() ? "" : "********",
             a.VersionFile, a.SetupFile};
  const std::string version = staging.Path() + "version";
  const std::string setup = staging.Path() + "setup";
  if (Pop3DownloadSetup(c, version, setup)) {
    c.trace.push_back(a.VersionFile + " - ok");
    c.out.Result = c.Decide(version);
    if (c.out.Result == "A" && !c.Accept(version, setup)) c.out.Result = "E";
  } else {
    c.trace.push_back(a.VersionFile + " - chyba cteni, pripojeni");
  }
  WriteLog(c.TraceLog(), c.trace);
}

}  // namespace

// 19 characters are the 10 of the date, a space and the 8 of the time; anything behind them is
// dropped, and a shorter field is taken whole.
std::string OfferedStamp(const std::string& VersionText) {
  const std::vector<std::string> fields = SecondLineFields(VersionText);
  return fields.size() < 3 ? std::string() : fields[2].substr(0, 19);
}

// Spaces are dropped and letters lowered before the test. SHA-256 has 32 bytes, hence exactly 64
// digits: 63 of them, or one letter "g", give "", and Accept then refuses the setup program.
std::string OfferedHash(const std::string& VersionText) {
  const std::vector<std::string> fields = SecondLineFields(VersionText);
  if (fields.size() < 4) return "";
  std::string hash;
  // tolower and isxdigit are undefined for most negative values, which a char above 127 can have;
  // hence the casts.
  for (char ch : fields[3])
    if (ch != ' ') hash += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (hash.size() != 64) return "";
  for (char ch : hash)
    if (!std::isxdigit(static_cast<unsigned char>(ch))) return "";
  return hash;
}

// The stamp is in local time, so the offered one is in effect read as local time of this computer.
// tm counts years from 1900 and months from 0: 124 and 2 stand for 2024-03.
std::string FileStamp(const std::string& FileName) {
  struct stat st {};
  if (FileName.empty() || ::stat(FileName.c_str(), &st) != 0) return "";
  struct tm t {};
  if (!::localtime_r(&st.st_mtime, &t)) return "";
  char date[64], time[64];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
  // The long time has no leading zero in the hour: one is put in front and
  // the text cut to its last 8 characters.
  std::snprintf(time, sizeof time, "0%d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
  std::string longTime = time;
  // Hour 9 prints as "09:05:07", already 8 characters; hour 14 prints as "014:05:07", 9
  // characters, and loses the extra zero.
  return std::string(date) + " " + longTime.substr(longTime.size() - 8);
}

// Byte order is time order here because the parts are zero-padded and run from year to second:
// "20240305140507" is greater than "20240305090000". Equal stamps are not newer.
bool StampIsNewer(const std::string& Offered, const std::string& Program) {
  return StripStampSigns(Offered) > StripStampSigns(Program);
}

// Reads in pieces of 64 KB, so a large setup program never sits in memory whole. An empty file
// still has a hash; "" stands for failure alone.
std::string FileSha256(const std::string& FileName) {
  const int fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  bool ok = ctx && EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) == 1;
  char buf[65536];
  // End of file and a read error both leave the loop through n <= 0; only the error clears ok,
  // which tells them apart afterwards.
  while (ok) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    ok = EVP_DigestUpdate(ctx.get(), buf, static_cast<size_t>(n)) == 1;
  }
  ::close(fd);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (!ok || EVP_DigestFinal_ex(ctx.get(), digest, &size) != 1) return "";
  static const char* hex = "0123456789abcdef";
  std::string out;
  // Two digits for each byte, high half first: 0x3f becomes "3" and "f".
  for (unsigned int i = 0; i < size; ++i) {
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

bool HttpDownload(const std::string& Url, const std::string& LocalFile, const std::string& Proxy,
                  const std::string& ProxyPort, int Timeout, int ReplyTimeLimit,
                  int64_t ReplySizeLimit) {
  THttpCli http;
  http.URL = Url;
  // Without a proxy port the client keeps its own default.
  if (!Proxy.empty()) {
    http.Proxy = Proxy;
    if (!ProxyPort.empty()) http.ProxyPort = ProxyPort;
  }
  http.Timeout = Timeout;
  http.ReplyTimeLimit = ReplyTimeLimit;
  http.ReplySizeLimit = ReplySizeLimit;
  bool ok = false;
  {
    // The inner block closes the file before it is unlinked below or read by the caller.
    TFileStream file(LocalFile, fmCreate);
    http.ReceiveStream = &file;
    try {
      http.Get();
      ok = true;
    } catch (const EHttpException&) {
      ok = false;
    }
    // The client outlives the stream, so it must not keep a pointer to it.
    http.ReceiveStream = nullptr;
  }
  // An incomplete body must not pass for a whole file. LocalFile is a system path, while unlink
  // takes one of the file system.
  if (!ok) ::unlink(MapFilePath(LocalFile).c_str());
  return ok;
}

TVersionCheckResult CheckNewVersion(const TVersionCheckArgs& Args) {
  TCheck check(Args);
  WriteLog(check.ParamsLog(), check.Parameters());
  // Lives until this function returns, by which time Accept has moved a verified setup program out
  // of it.
  TStagingDir staging(check.DownloadDir());
  if (!staging.Ok()) {
    // The same answers as for a failed transfer: "E" with FTP, "N" with the others.
    check.out.Result = Args.UseTransport ? "N" : "E";
    WriteLog(check.TraceLog(), {"nelze vytvorit docasnou slozku v " + check.DownloadDir()});
    return check.out;
  }
  // An unknown Transport gives an empty Result, none of the three letters, so a caller that tests
  // for "A" starts nothing.
  if (!Args.UseTransport)
    RunFtp(check, staging);
  else if (Args.Transport == "http")
    RunHttp(check, staging);
  else if (Args.Transport == "pop3")
    RunPop3(check, staging);
  else
    check.out.Result.clear();
  return check.out;
}

// Neighbouring strings look alike to the compiler, so a swapped pair goes unnoticed: mind the
// order. Only Result comes back, without the refusal text or the setup program's path.
void CheckNewVersion(const std::string& Host, const std::string& Port, const std::string& User,
                     std::string& Result, const std::string& Pop3Password,
                     const std::string& Pop3User, const std::string& Transport, bool UseTransport,
                     const std::string& ProxyPort, const std::string& ProxyHost,
                     const std::string& DateFile, bool Passive, const std::string& SetupFile,
                     const std::string& VersionFile, const std::string& RemoteDir,
                     const std::string& Password) {
  TVersionCheckArgs a;
  a.Host = Host;
  a.Port = Port;
  a.User = User;
  a.Pop3Password = Pop3Password;
  a.Pop3User = Pop3User;
  a.Transport = Transport;
  a.UseTransport = UseTransport;
  a.ProxyPort = ProxyPort;
  a.ProxyHost = ProxyHost;
  a.DateFile = DateFile;
  a.Passive = Passive;
  a.SetupFile = SetupFile;
  a.VersionFile = VersionFile;
  a.RemoteDir = RemoteDir;
  a.Password = Password;
  Result = CheckNewVersion(a).Result;
}

TUpdateSettings ReadUpdateSettings(const std::string& ProgramIni, const std::string& SharedIni) {
  TUpdateSettings s;
  // Each value read becomes the default for the next file, so the shared file wins where it has a
  // key. With port 2121 in the program's file and none in the shared one, 2121 stays; with
  // neither, 21.
  for (const std::string& file : {ProgramIni, SharedIni}) {
    TIniFile ini(file);
    s.Host = ini.ReadString("LogOn", "FTP", s.Host);
    s.User = ini.ReadString("LogOn", "FTPuser", s.User);
    s.Password = ini.ReadString("LogOn", "FTPpassword", s.Password);
    s.Port = ini.ReadString("LogOn", "FTPport", s.Port);
    s.Passive = ini.ReadString("LogOn", "FTPpassive", s.Passive);
  }
  return s;
}

namespace {

// Appends one line to the update log (a real path), made for the user alone.
void AppendUpdateLog(const std::string& path, const std::string& line) {
  // O_APPEND keeps the earlier updates' lines and puts each write at the end of the file.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const std::string text = Cp1250ToUtf8(line) + "\n";
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
}

}  // namespace

// True only when the setup program was started and this program is ending; on false the start-up
// goes on.
bool TForm1::Aktualizaceprogr() {
  const std::string appDir = GetAppDir();
  const TUpdateSettings settings =
      ReadUpdateSettings(ChangeFileExt(ProgramFileName(), ".ini"), appDir + "..\\tervan05.ini");
  // Dates are shown day first from here on, whatever the check finds.
  struct ShortDate {
    ~ShortDate() { FormatSettings.ShortDateFormat = "dd.mm.yyyy"; }
  } shortDate;
  if (settings.Host.empty()) return false;  // no update server configured

  TVersionCheckArgs args;
  args.Host = settings.Host;
  args.Port = settings.Port;
  args.User = settings.User;
  args.Password = settings.Password;
  // Compared exactly, case included: "True" alone turns passive mode on.
  args.Passive = settings.Passive == "True";
  TVersionCheckResult result;
  try {
    // The busy window goes away with the try block, before a message is shown.
    TBusyWindow busy("Tervan05 - kontrola nové verze");
    result = CheckNewVersion(args);
  } catch (const Exception& e) {
    // The update never stops the start-up: a check that fails in any way
    // counts as a failed one, noted in its trace.
    WriteLog(MapFilePath(appDir + "..\\ftplog\\vtervan.log"), {"chyba kontroly: " + e.Message()});
    return false;
  }
  if (!result.Refusal.empty()) ShowMainMessage(result.Refusal);
  if (result.Result != "A" || result.SetupPath.empty()) return false;

  const std::string logDir = MapFilePath(appDir + "..\\updlog\\");
  std::error_code ec;
  fs::create_directories(logDir, ec);
  // Needed here as well: shortDate sets the format only on return, while DateToStr below uses it
  // now.
  FormatSettings.ShortDateFormat = "dd.mm.yyyy";
  const TDateTime now = Now();
  AppendUpdateLog(logDir + "mixolvar.log",
                  DateToStr(now) + " " + TimeToStr(now) + " - NOVÁ VERZE programu");
  ShowMainMessage("Nyní bude aktualizován program Mixolvar.\r\nNutný restart programu!");
  Application->ProcessMessages();
  // Started by its own path as one word: nothing of it is split or looked up.
  // The setup program's path is the file system's: the start takes system
  // paths.
  if (!StartProgram({SystemPath(result.SetupPath)}, false,
                    SystemPath(fs::path(result.SetupPath).parent_path().string()))) {
    ShowMainMessage("Instalační program nové verze se nepodařilo spustit!\r\n" +
                    Utf8ToCp1250(result.SetupPath));
    return false;
  }
  // Close alone would not end the program, since FormClose minimises it and answers caNone;
  // Terminate does.
  Application->Terminate();
  Application->ProcessMessages();
  Close();
  return true;
}
