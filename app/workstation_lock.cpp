#include "app/workstation_lock.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/sql_helpers.h"
#include "app/work_tables.h"
#include "db/components/connection.h"

namespace {

constexpr std::size_t kLockNameLimit = 64;
constexpr int kTakeWaitSeconds = 3;

std::string BootId() {
  std::ifstream file("/proc/sys/kernel/random/boot_id");
  std::string id;
  std::getline(file, id);
  return id;
}

// The process's start in clock ticks after the boot ("" when it does not
// run or has ended).
std::string ProcessStart(const std::string& Pid) {
  std::ifstream stat("/proc/" + Pid + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return "";
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return "";
  std::istringstream fields(line.substr(close + 1));
  // After the name: state (field 3) ... starttime (field 22).
  std::string field;
  for (int i = 3; i <= 22; ++i) {
    if (!(fields >> field)) return "";
    if (i == 3 && (field == "Z" || field == "X" || field == "x")) return "";
  }
  return field;
}

std::vector<std::string> Split(const std::string& Text, char Separator) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t at; (at = Text.find(Separator, from)) != std::string::npos; from = at + 1)
    parts.push_back(Text.substr(from, at - from));
  parts.push_back(Text.substr(from));
  return parts;
}

std::string FirstValue(TDbConnection* Connection, const std::string& Sql,
                       const TSqlParams& Params = {}) {
  const std::vector<std::string> values = FirstColumn(Connection, Sql, Params);
  return values.empty() ? std::string() : values.front();
}

// When the server started, in whole seconds of its clock ("" when it does
// not say).
std::string ServerStart(TDbConnection* Connection) {
  try {
    return FirstValue(Connection,
                      "select unix_timestamp() - variable_value from "
                      "information_schema.global_status where variable_name = 'UPTIME'");
  } catch (const std::exception&) {
    return "";
  }
}

bool SameServerRun(const std::string& Then, const std::string& Now) {
  if (Then.empty() || Now.empty()) return false;
  // The two readings round the uptime each their own way.
  return std::llabs(std::atoll(Then.c_str()) - std::atoll(Now.c_str())) <= 2;
}

}  // namespace

std::string WorkstationLockName(const std::string& Database, const std::string& PcNumber) {
  std::string name = "mixolvar/" + Database + "/" + PcNumber;
  if (name.size() <= kLockNameLimit) return name;
  // FNV-1a over the database's name keeps different databases apart.
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : Database) hash = (hash ^ c) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  name = "mixolvar/" + std::string(hex) + "/" + PcNumber;
  return name.substr(0, kLockNameLimit);
}

std::string ThisCopyToken() {
  const std::string pid = std::to_string(getpid());
  return BootId() + "/" + pid + "/" + ProcessStart(pid);
}

bool CopyRunsHere(const std::string& Token) {
  const std::vector<std::string> parts = Split(Token, '/');
  if (parts.size() != 3 || parts[0].empty() || parts[0] != BootId()) return false;
  if (parts[1].empty() || parts[1].find_first_not_of("0123456789") != std::string::npos)
    return false;
  const std::string start = ProcessStart(parts[1]);
  return !start.empty() && start == parts[2];
}

TWorkstationLock::TWorkstationLock(TDbConnection* Connection, const std::string& Database,
                                   const std::string& PcNumber)
    : connection_(Connection),
      database_(Database),
      table_("_" + PcNumber + "_kopie"),
      name_(WorkstationLockName(Database, PcNumber)),
      token_(ThisCopyToken()) {}

bool TWorkstationLock::GetLock(int Seconds) {
  const std::string got = FirstValue(
      connection_, "select get_lock(:name, " + std::to_string(Seconds) + ")", {{"name", name_}});
  if (got != "1") return false;
  sessionId_ = FirstValue(connection_, "select connection_id()");
  serverStart_ = ServerStart(connection_);
  return true;
}

std::string TWorkstationLock::ClaimHolder() {
  if (!TableExists(connection_, database_, table_)) return "";
  return FirstValue(connection_, "select kopie from " + QuoteIdentifier(table_) + " limit 1");
}

void TWorkstationLock::WriteClaim() {
  RunStatement(connection_, "create table if not exists " + QuoteIdentifier(table_) +
                                " (kopie varchar(120) not null)");
  RunStatement(connection_, "delete from " + QuoteIdentifier(table_));
  RunStatement(connection_, "insert into " + QuoteIdentifier(table_) + " (kopie) values (:kopie)",
               {{"kopie", token_}});
}

TClaim TWorkstationLock::Take() {
  held_ = false;
  // A copy that has just ended (killed, or restarting the program) frees
  // the lock once the server has seen its session go: a moment is waited
  // for that.
  if (!GetLock(kTakeWaitSeconds)) return TClaim::HeldElsewhere;
  // A copy on this machine whose session the server dropped holds no lock
  // until it reconnects: its claim row still names it.
  const std::string holder = ClaimHolder();
  if (!holder.empty() && holder != token_ && CopyRunsHere(holder)) {
    Release();
    return TClaim::HeldElsewhere;
  }
  WriteClaim();
  held_ = true;
  return TClaim::Taken;
}

TClaim TWorkstationLock::Retake() {
  held_ = false;
  const std::string oldSession = sessionId_, oldStart = serverStart_;
  if (!GetLock(0)) {
    // The server may not have noticed yet that the old session is gone: a
    // lock held by that very session (of the same server run, so that the
    // number is not another session's since a restart) is freed by ending
    // the session.
    const std::string holder = FirstValue(connection_, "select is_used_lock(:name)", {{"name", name_}});
    if (holder.empty() || holder != oldSession ||
        !SameServerRun(oldStart, ServerStart(connection_)))
      return TClaim::Lost;
    try {
      RunStatement(connection_, "kill connection " + std::to_string(std::atoll(holder.c_str())));
    } catch (const std::exception&) {
      // Ended meanwhile.
    }
    if (!GetLock(5)) return TClaim::Lost;
  }
  const std::string holder = ClaimHolder();
  if (!holder.empty() && holder != token_) {
    Release();
    return TClaim::Lost;
  }
  // No claim row: the server lost the work tables (they are made again by
  // the reconnection).
  if (holder.empty()) WriteClaim();
  held_ = true;
  return TClaim::Taken;
}

void TWorkstationLock::Release() {
  held_ = false;
  try {
    FirstColumn(connection_, "select release_lock(:name)", {{"name", name_}});
  } catch (const std::exception&) {
    // A session gone has released it.
  }
}

std::string WorkstationBusyText(const std::string& PcNumber) {
  return "Program pro stanici PC " + PcNumber +
         " již běží (na jiné obrazovce nebo na jiném počítači se stejným číslem PC).\r\n"
         "Pracovní tabulky stanice patří té kopii programu; tato kopie je nemění a končí. "
         "Ukončete nejprve běžící kopii, nebo nastavte v souboru smesnast.ini jiné číslo PC.";
}

std::string WorkstationTakenOverText(const std::string& PcNumber) {
  return "Pracovní tabulky stanice PC " + PcNumber +
         " převzala jiná kopie programu, spuštěná během přerušení spojení s databázovým "
         "serverem.\r\nTato kopie je nesmí měnit ani odstranit, a proto končí. Úpravy cen a "
         "směsi, které ještě nebyly uloženy, se neuložily.";
}
