/*
 * Settings are built in layers: the structs' initial values come first, and each read passes the
 * value held so far as its default, so an absent key changes nothing. For the connection, command
 * line switches decide whether the ini files are read at all and can replace the database name
 * last. The workstation settings come from one file in a single pass. The two checks only inspect
 * values already read and change nothing.
 */
#include "app/startup_settings.h"

#include "platform/rtl/ini_file.h"
#include "platform/rtl/text.h"

namespace {

constexpr const char* kLogOn = "LogOn";

// Reads the LogOn keys of one file over `settings`; the probe port's default
// is `probeDefault`.
void ReadLogOn(const std::string& fileName, TConnectionSettings& settings,
               const std::string& probeDefault) {
  TIniFile ini(fileName);
  settings.HostName = ini.ReadString(kLogOn, "IP", settings.HostName);
  settings.Password = ini.ReadString(kLogOn, "Password", settings.Password);
  settings.User = ini.ReadString(kLogOn, "User", settings.User);
  settings.PortText = ini.ReadString(kLogOn, "SQLport", settings.PortText);
  // The exception among the keys: its default is the argument, not the value held. With "" passed
  // for both files, a port given only in the program's file is cleared again by the second read.
  settings.ProbePortText = ini.ReadString(kLogOn, "OPENport", probeDefault);
  settings.Database = ini.ReadString(kLogOn, "Database", settings.Database);
}

}  // namespace

TConnectionSettings ReadConnectionSettings(const std::vector<std::string>& Params,
                                           const std::string& ProgramIni,
                                           const std::string& SharedIni) {
  TConnectionSettings settings;
  for (const std::string& param : Params) {
    if (UpperCase(param) != "/S") continue;
    settings.FromIniFiles = true;
    settings.PortText = "3306";  // the program file's default of SQLport
    ReadLogOn(ProgramIni, settings, "");
    // Read second, so its keys win. If both files name an IP, this one stays; if only the
    // program's file does, that one is kept.
    ReadLogOn(SharedIni, settings, "");
  }
  // A separate pass after the files, so "/D:" beats their Database key even when it stands before
  // "/S". "/d:test" gives "test", and a bare "/D:" gives an empty name.
  for (const std::string& param : Params)
    if (UpperCase(param.substr(0, 3)) == "/D:") settings.Database = param.substr(3, 50);
  return settings;
}

std::string MissingConnectionSettings(const TConnectionSettings& Settings) {
  // Only the user decides; an empty password is not reported.
  if (!Settings.User.empty()) return "";
  if (!Settings.FromIniFiles)
    return "Chybí nastavení připojení k databázi!\r\n"
           "Spusťte program s přepínačem /S a uveďte uživatele (User) a heslo (Password) "
           "v sekci [LogOn] souboru mixolvar.ini nebo ..\\tervan05.ini.";
  return "Chybí nastavení připojení k databázi!\r\n"
         "Uveďte uživatele (User) a heslo (Password) v sekci [LogOn] souboru mixolvar.ini "
         "nebo ..\\tervan05.ini.";
}

TWorkstationSettings ReadWorkstationSettings(const std::string& FileName) {
  TWorkstationSettings s;
  TIniFile ini(FileName);
  const char* section = "TForm2";
  s.PcNumber = ini.ReadString(section, "cpc_text", s.PcNumber);
  s.CostCentre = ini.ReadString(section, "cst_text", s.CostCentre);
  s.UnitOfMeasure = ini.ReadString(section, "mj_text", s.UnitOfMeasure);
  // The four flags stay text here; the struct's methods compare them with exactly "True", so
  // "true" or "1" counts as off.
  s.SaleWriteFlag = ini.ReadString(section, "povol_checked", s.SaleWriteFlag);
  s.PurchaseWriteFlag = ini.ReadString(section, "povol2_checked", s.PurchaseWriteFlag);
  s.SaleAccessFlag = ini.ReadString(section, "pristupc_checked", s.SaleAccessFlag);
  s.PurchaseAccessFlag = ini.ReadString(section, "pristupv_checked", s.PurchaseAccessFlag);
  return s;
}

// The ranges are plain ASCII whatever the locale: "12a" passes, while accented letters, blanks and
// "_" are refused. Empty is refused too, since the work prefix would be a bare "_".
bool IsUsablePcNumber(const std::string& PcNumber) {
  if (PcNumber.empty()) return false;
  for (char c : PcNumber)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  return true;
}
