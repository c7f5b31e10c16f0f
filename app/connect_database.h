#pragma once
// The program's database connection and the history row that records each
// start of the module, with the small routines that supply the row's values
// (the workstation's address, the program's version) and a few text and
// folder routines the program's handlers share.
//
// Thread rule: user-interface thread (the connection component's).

#include <cstdint>
#include <string>

class TDbConnection;

// What ConnectDatabase is given besides the connection.
struct TConnectRequest {
  std::string PortText;       // "3306"
  std::string ProbePortText;  // "" skips the probe
  std::string PcNumber;
  std::string CostCentre;
  std::string ModuleName;  // "Mixolvar"
  std::string Database;
};

// Opens the connection and writes the history row. Returns true when the
// connection is open and the row was written; false when the probe port
// answered (the connection then stays open on the probe port, with Port set
// back to the port text's number), when a port text is not a whole number,
// when the database or the connection's host name holds a character that
// would change the connection URL ("?", ";", "=", "/", ":", "@", "#", "%",
// "&", "\\", quotes, blanks, control characters; nothing is opened then),
// or when the connection could not be opened. Errors while writing the
// history row propagate (EDbSQLException). Afterwards the session's SQL mode
// is empty. Every value of the row is bound as a parameter.
bool ConnectDatabase(TDbConnection* Connection, const TConnectRequest& Request);

// The history row's layout: true when "SHOW COLUMNS FROM historiem" lists
// exactly 9 columns (the older, positional layout).
bool HistoryHasOlderLayout(TDbConnection* Connection);

// The workstation's IPv4 address in network byte order, all bits set when
// there is none.
std::uint32_t GetLocalIPAddress();
// "a.b.c.d" of an address in network byte order.
std::string IPAddressToText(std::uint32_t Address);

// A program version: major, minor, release, build.
struct TFileVersion {
  int Major = 0, Minor = 0, Release = 0, Build = 0;
};
// The running program's version (compiled in) for an empty name or the
// program's own file; files of this system carry no version information,
// so any other file gives -1.0.0.0. The name is cut at its first NUL and
// trimmed of blanks first.
TFileVersion GetFileVersion(const std::string& FileName);
// "%d.%d.%d.%d".
std::string FormatVersion(const TFileVersion& Version);
// FormatVersion(GetFileVersion("")).
std::string GetExeVersion();

// The text without the character `C` at both ends.
std::string TrimChar(const std::string& Text, char C);
// Whether the whole text converts to a floating-point number ("." decimal
// point).
bool IsNumber(const std::string& Text);
// Makes the folder (a path in the platform's spelling, "\" separators
// allowed) with its missing parents. False for "" and when a folder could
// not be made; true for an existing folder and for a path shorter than 3
// characters once a trailing "\" is removed (a drive root).
bool ForceDirs(const std::string& Path);
