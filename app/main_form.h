#pragma once
// TForm1: the program's main window. Its first showing runs the program's
// start-up work: the connection and workstation settings, the connection
// with its history row, the price-writing locks, the workstation's work
// tables and the work-table script for the general prices. Closing the
// window ends the program: the workstation's work tables are dropped (which
// releases its price locks) and the connection is closed.
//
// User-interface thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/price_locks.h"
#include "app/startup_settings.h"
#include "platform/gui/form.h"

class TDbConnection;
class TDbSQLProcessor;
class TVcOneInstance;
class TVcSysInfo;
class TWorkTableScript;

// The program's command-line parameters (without the program name), as
// cp1250 texts; set by the program's entry.
std::vector<std::string>& ProgramParams();

class TForm1 : public TForm {
 public:
  explicit TForm1(TComponent* AOwner);
  ~TForm1() override;

  // How the main form's messages are shown (one "OK" button, stop icon);
  // the default writes "Tervan05 - mixolvar: text" to the standard error
  // stream.
  static std::function<void(const std::string& Text)>& MessageProc();

  // The start-up work of the first showing; false when the program ends.
  bool RunStartup();
  // Drops the workstation's tables and disconnects (the exit command's
  // database work).
  void ReleaseWorkstation();

  TDbConnection* Zmysqldatabase1 = nullptr;
  TDbSQLProcessor* DbSQLProcessor1 = nullptr;
  TDbSQLProcessor* DbSQLProcessor2 = nullptr;
  TVcOneInstance* VcOneInstance1 = nullptr;
  TVcSysInfo* VcSysInfo1 = nullptr;

  // The main form's working state.
  TConnectionSettings Connection;
  TWorkstationSettings Workstation;
  std::string PriceTable;
  bool PriceTableExists = false;
  TPriceLocks Locks;
  bool StoreEnabled = false;  // "uložit ceny"
  std::string CurrentCustomer;
  std::unique_ptr<TWorkTableScript> WorkTableScript;

 private:
  void ShowMainMessage(const std::string& Text);
  bool started_ = false;
  bool connected_ = false;
};
