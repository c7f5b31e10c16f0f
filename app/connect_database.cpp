#include "app/connect_database.h"

#include <cstring>

#include <arpa/inet.h>

#include <memory>

#include "db/components/connection.h"
#include "db/components/read_only_query.h"
#include "platform/net/local_host.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/text.h"
#include "ui/visual/sys_info_component.h"
#include "util/helpers.h"

namespace {

constexpr const char* kTimeFormat = "yyyy-mm-dd hh:nn:ss";

// Opens the connection; false (and the failure swallowed) when it cannot be
// opened or is still closed afterwards.
bool TryConnect(TDbConnection* connection) {
  try {
    connection->Connect();
  } catch (...) {
    return false;
  }
  return connection->Connected();
}

// The version compiled into the program ("0.1.0" and the like; missing
// parts are 0).
TFileVersion CompiledVersion() {
  TFileVersion version;
  int* parts[] = {&version.Major, &version.Minor, &version.Release, &version.Build};
  std::string text = MX_VERSION;
  for (int* part : parts) {
    const std::size_t dot = text.find('.');
    *part = StrToIntDef(text.substr(0, dot), 0);
    if (dot == std::string::npos) break;
    text.erase(0, dot + 1);
  }
  return version;
}

}  // namespace

bool HistoryHasOlderLayout(TDbConnection* Connection) {
  TDbReadOnlyQuery query(nullptr);
  query.SetConnection(Connection);
  query.SQL()->SetText("SHOW COLUMNS FROM historiem");
  query.Open();
  const bool older = query.RecordCount() == 9;
  query.Close();
  return older;
}

namespace {

// Whether a database or host name can go into the connection URL as it is:
// a character the URL reader takes for a separator ("?" starts the
// properties, ";" and "=" make further ones, "/" and ":" split host, port
// and database) would let the name log in as another user or change the
// session's code page. Such names are refused, not escaped: no database or
// host of this system is named so.
bool SafeInUrl(const std::string& Name) {
  for (char c : Name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127 || std::strchr("?;=/:@#%&\\\"' ", c)) return false;
  }
  return true;
}

}  // namespace

bool ConnectDatabase(TDbConnection* Connection, const TConnectRequest& Request) {
  if (!SafeInUrl(Request.Database) || !SafeInUrl(Connection->HostName())) return false;
  int port = 0;
  if (!TryStrToInt(Trim(Request.PortText), port)) return false;
  if (!Request.ProbePortText.empty()) {
    int probePort = 0;
    if (!TryStrToInt(Trim(Request.ProbePortText), probePort)) return false;
    Connection->SetPort(probePort);
    const bool answered = TryConnect(Connection);
    // A server on the probe port means this workstation must not work now.
    if (answered) {
      Connection->SetPort(port);
      return false;
    }
  }
  Connection->SetPort(port);
  Connection->SetDatabase(Request.Database);
  if (!TryConnect(Connection)) return false;

  const std::string address = IPAddressToText(GetLocalIPAddress());
  TVcSysInfo sysInfo(nullptr);
  const std::string user = sysInfo.CurrentUser();
  const std::string computer = sysInfo.Computername();
  const std::string now = FormatDateTime(kTimeFormat, Now());
  const std::string fileDate = FormatDateTime(kTimeFormat, GetFileDate(ProgramFileName()));
  const std::string version = GetExeVersion();

  TDbReadOnlyQuery query(nullptr);
  query.SetConnection(Connection);
  const bool older = HistoryHasOlderLayout(Connection);
  if (older) {
    query.SQL()->SetText(
        "insert into historiem values\r\n"
        "(null, :modul, :pc, :stredisko, \"\", :datumcas, :ipadr, :computeruser, "
        ":computername)");
  } else {
    query.SQL()->SetText(
        "insert into historiem \r\n"
        "set modul = :modul, pc = :pc, stredisko = :stredisko,\r\n"
        "datumcas = :datumcas,\r\n"
        "ipadr = :ipadr, computeruser = :computeruser, computername = :computername,\r\n"
        "mdatumcas = :mdatumcas, mverze = :mverze");
    query.ParamByName("mdatumcas")->SetAsString(fileDate);
    query.ParamByName("mverze")->SetAsString(version);
  }
  query.ParamByName("modul")->SetAsString(Request.ModuleName);
  query.ParamByName("pc")->SetAsString(Request.PcNumber);
  query.ParamByName("stredisko")->SetAsString(Request.CostCentre);
  query.ParamByName("datumcas")->SetAsString(now);
  query.ParamByName("ipadr")->SetAsString(address);
  query.ParamByName("computeruser")->SetAsString(user);
  query.ParamByName("computername")->SetAsString(computer);
  query.ExecSQL();

  query.SQL()->SetText("set sql_mode=\"\"");
  query.ExecSQL();
  return true;
}

std::uint32_t GetLocalIPAddress() { return LocalIPv4Address(); }

std::string IPAddressToText(std::uint32_t Address) {
  const std::uint32_t host = ntohl(Address);
  return std::to_string(host >> 24) + "." + std::to_string((host >> 16) & 0xFF) + "." +
         std::to_string((host >> 8) & 0xFF) + "." + std::to_string(host & 0xFF);
}

TFileVersion GetFileVersion(const std::string& FileName) {
  std::string name = FileName.substr(0, FileName.find('\0'));
  name = Trim(name);
  if (name.empty() || ExpandFileName(name) == ExpandFileName(ProgramFileName()))
    return CompiledVersion();
  TFileVersion none;
  none.Major = -1;
  return none;
}

std::string FormatVersion(const TFileVersion& Version) {
  return std::to_string(Version.Major) + "." + std::to_string(Version.Minor) + "." +
         std::to_string(Version.Release) + "." + std::to_string(Version.Build);
}

std::string GetExeVersion() { return FormatVersion(GetFileVersion("")); }

std::string TrimChar(const std::string& Text, char C) {
  std::size_t end = Text.size();
  while (end > 0 && Text[end - 1] == C) --end;
  std::size_t begin = 0;
  while (begin < end && Text[begin] == C) ++begin;
  return Text.substr(begin, end - begin);
}

bool IsNumber(const std::string& Text) {
  long double value = 0;
  return !Text.empty() && TryStrToFloat(Text, value, TFormatSettings::Invariant());
}

bool ForceDirs(const std::string& Path) {
  if (Path.empty()) return false;
  std::string path = Path;
  if (path.back() == '\\' || path.back() == '/') path.pop_back();
  if (path.size() < 3 || DirectoryExists(path)) return true;
  const std::string parent = ExcludeTrailingPathDelimiter(ExtractFilePath(path));
  if (parent == path || parent.empty()) return true;
  return ForceDirs(parent) && CreateDir(path);
}
