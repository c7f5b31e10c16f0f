#pragma once
// What the program reads before it connects: the connection settings (the
// "/S" and "/D:" switches, the "LogOn" sections of the program's own ini
// file and of "..\tervan05.ini") and the workstation's settings
// ("smesnast.ini", section "TForm2").
//
// The program carries no database login of its own: user and password come
// from the ini files only, and MissingConnectionSettings says what is
// missing when they do not.
//
// Thread rule: any thread.

#include <string>
#include <vector>

struct TConnectionSettings {
  std::string HostName = "localhost";
  std::string User;
  std::string Password;
  std::string PortText = "3306";
  std::string ProbePortText;
  std::string Database = "tervan";
  // Whether "/S" was given (the ini files were read).
  bool FromIniFiles = false;
};

// Applies the command line: for each "/S" (any case) the "LogOn" keys IP,
// Password, User, SQLport, OPENport and Database of `ProgramIni`, then of
// `SharedIni` with the values just read as defaults (OPENport defaulting to
// ""); then each "/D:name" (any case) makes the name (its first 50
// characters as typed) the database, the last one winning. The files are
// system paths; a missing file reads as empty.
TConnectionSettings ReadConnectionSettings(const std::vector<std::string>& Params,
                                           const std::string& ProgramIni,
                                           const std::string& SharedIni);

// The Czech message for settings that cannot connect ("" when the user is
// set): which keys are missing and where they go.
std::string MissingConnectionSettings(const TConnectionSettings& Settings);

struct TWorkstationSettings {
  std::string PcNumber = "99";
  std::string CostCentre = "99";
  std::string UnitOfMeasure = "kg";
  // "True" or anything else, as read.
  std::string SaleWriteFlag = "False";
  std::string PurchaseWriteFlag = "False";
  std::string SaleAccessFlag = "False";
  std::string PurchaseAccessFlag = "False";

  bool SaleWrite() const { return SaleWriteFlag == "True"; }
  bool PurchaseWrite() const { return PurchaseWriteFlag == "True"; }
  bool SaleAccess() const { return SaleAccessFlag == "True"; }
  bool PurchaseAccess() const { return PurchaseAccessFlag == "True"; }
  // "_" + PcNumber.
  std::string WorkPrefix() const { return "_" + PcNumber; }
  // "kceny" with a sale right, "kcenyn" otherwise.
  std::string PriceTable() const { return SaleWrite() || SaleAccess() ? "kceny" : "kcenyn"; }
};

// Reads "smesnast.ini" (a system path; a missing file gives the defaults).
TWorkstationSettings ReadWorkstationSettings(const std::string& FileName);

// Whether a PC number can name work tables: letters and digits only (it
// becomes part of table names and name patterns).
bool IsUsablePcNumber(const std::string& PcNumber);
