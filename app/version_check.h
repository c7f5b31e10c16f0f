#pragma once
// The new-version check at start-up. The update server keeps, in one
// directory, a small version file ("setupmxv.ver") and the setup program
// ("setupmxv.exe"). The check fetches the version file over FTP (or, through
// CheckNewVersion, over HTTP or from a POP3 mailbox), compares the time
// stamp it offers with the date and time of the running program file and,
// when the offered one is later, fetches the setup program. The main
// form's start-up (TForm1::Aktualizaceprogr) then logs the update, tells the
// user, starts the setup program and ends the program.
//
// Version file: its second line holds TAB-separated fields; the first 19
// characters of the third are the offered stamp "yyyy-mm-dd hh:nn:ss", and
// the fourth is the SHA-256 of the setup program in hexadecimal. A setup
// program is kept and started only when its SHA-256 equals that value: a
// version file without it, or a truncated or altered download, is refused
// with a Czech message and the program goes on. Downloads go first into a
// new folder only the user can enter, and only a verified setup program is
// moved to its place under its own name.
//
// Every wait is bounded: each transfer by Timeout seconds without progress
// (a slow download that keeps moving goes on), and the transfers as a
// whole by the limits below, sized for a setup download at
// a slow line: the version file 120 s and 1 MB, the setup program (or the
// mailbox that carries it) 1800 s and 512 MB; a server that refuses the
// connection ends the check at once. No password reaches any
// log file. The log files are readable by the user alone.
//
// Thread rule: user-interface thread (the clients pump its messages).

#include <cstdint>
#include <string>

// What CheckNewVersion needs besides the Part's arguments.
struct TVersionCheckArgs {
  std::string Host, Port, User, Password;
  std::string Pop3Password, Pop3User;
  // "http" or "pop3" when UseTransport; FTP otherwise.
  std::string Transport;
  bool UseTransport = false;
  std::string ProxyPort, ProxyHost;
  // The file whose date is the program's stamp; "" for the running program.
  std::string DateFile;
  bool Passive = true;
  std::string SetupFile = "setupmxv.exe";
  std::string VersionFile = "setupmxv.ver";
  std::string RemoteDir = "plumvik/tervan05";
  // The folder the log paths count from ("..\ftplog\", "verze.log"); ""
  // for the program's folder. Platform spelling, ending in a separator.
  std::string ProgramDir;
  // Where the version file and the setup program are put; "" for the
  // current folder.
  std::string DownloadDir;
  // Seconds a silent server is waited for.
  int Timeout = 60;
};

struct TVersionCheckResult {
  // "A" a newer version's setup program was fetched and verified; "N"
  // nothing newer (or an HTTP or POP3 failure); "E" an FTP failure or a
  // refused setup program.
  std::string Result = "N";
  // The Czech text for the user when a setup program was refused.
  std::string Refusal;
  // The verified setup program with "A" (a path of the file system).
  std::string SetupPath;
};

TVersionCheckResult CheckNewVersion(const TVersionCheckArgs& Args);
// The same with the arguments one by one; files go to the program's folder
// (logs) and the current folder (downloads).
void CheckNewVersion(const std::string& Host, const std::string& Port, const std::string& User,
                     std::string& Result, const std::string& Pop3Password,
                     const std::string& Pop3User, const std::string& Transport, bool UseTransport,
                     const std::string& ProxyPort, const std::string& ProxyHost,
                     const std::string& DateFile, bool Passive, const std::string& SetupFile,
                     const std::string& VersionFile, const std::string& RemoteDir,
                     const std::string& Password);

// Fetches the URL (through the proxy when one is given) into a new local
// file (system path): true when the whole document arrived; false for an
// HTTP error, a failed connection or an incomplete body (the file is then
// removed). Other exceptions propagate.
// Timeout is the client's time without progress, ReplyTimeLimit and
// ReplySizeLimit its limits of the whole reply (0: none).
bool HttpDownload(const std::string& Url, const std::string& LocalFile, const std::string& Proxy,
                  const std::string& ProxyPort, int Timeout = 60, int ReplyTimeLimit = 1800,
                  int64_t ReplySizeLimit = int64_t{512} << 20);

// The whole-reply limits of the check's transfers.
constexpr int kVersionFileTimeLimit = 120;
constexpr int64_t kVersionFileSizeLimit = int64_t{1} << 20;
constexpr int kSetupTimeLimit = 1800;
constexpr int64_t kSetupSizeLimit = int64_t{512} << 20;

// --- The pieces ----------------------------------------------------------------------

// The offered stamp of a version file's text ("" when its second line has
// fewer than three TAB fields).
std::string OfferedStamp(const std::string& VersionText);
// The setup program's SHA-256 the version file names (64 lower-case hex
// digits), "" when it names none.
std::string OfferedHash(const std::string& VersionText);
// The modification stamp of a file (system path) as "yyyy-mm-dd hh:nn:ss";
// "" when the file cannot be read.
std::string FileStamp(const std::string& FileName);
// Whether the offered stamp is later: both without " ", "-" and ":",
// compared byte by byte.
bool StampIsNewer(const std::string& Offered, const std::string& Program);
// The SHA-256 of a file's bytes in lower-case hex; "" when it cannot be read.
std::string FileSha256(const std::string& FileName);

// The update settings, section "LogOn": the program's own ini file, then
// the shared one with those values as defaults (system paths).
struct TUpdateSettings {
  // "" (the default): no update server, the check is not made.
  std::string Host;
  std::string User, Password;
  std::string Port = "21";
  std::string Passive = "True";
};
TUpdateSettings ReadUpdateSettings(const std::string& ProgramIni, const std::string& SharedIni);
