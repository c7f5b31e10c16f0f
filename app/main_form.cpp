#include "app/main_form.h"

#include <cstdio>

#include "app/connect_database.h"
#include "app/sql_helpers.h"
#include "app/work_tables.h"
#include "db/components/connection.h"
#include "db/components/sql_processor.h"
#include "platform/gui/application.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/paths.h"
#include "ui/visual/one_instance.h"
#include "ui/visual/sys_info_component.h"
#include "util/helpers.h"

std::vector<std::string>& ProgramParams() {
  static std::vector<std::string> params;
  return params;
}

std::function<void(const std::string&)>& TForm1::MessageProc() {
  static std::function<void(const std::string&)> proc = [](const std::string& text) {
    std::fprintf(stderr, "%s\n", Cp1250ToUtf8("Tervan05 - mixolvar: " + text).c_str());
  };
  return proc;
}

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner) {
  SetName("Form1");
  SetCaption("Tervan05 - mixolvar - definice cen");
  SetPosition(poScreenCenter);
  SetClientWidth(968);
  SetClientHeight(695);
  // The components of the form's description; the single-instance
  // component acts while the form is loaded, before OnCreate.
  LoadComponent(this, [this] {
    Zmysqldatabase1 = new TDbConnection(this);
    Zmysqldatabase1->SetName("Zmysqldatabase1");
    Zmysqldatabase1->SetProtocol("mysql-4.1");
    Zmysqldatabase1->SetHostName("localhost");
    Zmysqldatabase1->SetPort(3306);
    Zmysqldatabase1->SetDatabase("tervan");
    Zmysqldatabase1->Properties()->Add("Codepage=cp1250");
    Zmysqldatabase1->Properties()->Add("Compress=yes");
    Zmysqldatabase1->SetSQLHourGlass(true);
    DbSQLProcessor1 = new TDbSQLProcessor(this);
    DbSQLProcessor1->SetName("DbSQLProcessor1");
    DbSQLProcessor1->SetConnection(Zmysqldatabase1);
    DbSQLProcessor1->SetDelimiter(";");
    DbSQLProcessor2 = new TDbSQLProcessor(this);
    DbSQLProcessor2->SetName("DbSQLProcessor2");
    DbSQLProcessor2->SetConnection(Zmysqldatabase1);
    DbSQLProcessor2->SetDelimiter(";");
    DbSQLProcessor2->SetParamCheck(false);
    VcOneInstance1 = new TVcOneInstance(this);
    VcOneInstance1->SetName("VcOneInstance1");
    VcSysInfo1 = new TVcSysInfo(this);
    VcSysInfo1->SetName("VcSysInfo1");
  });
  OnCreate = [](TObject*) {
    // SQL texts and number conversions use "." as the decimal separator.
    FormatSettings.DecimalSeparator = '.';
  };
  OnShow = [this](TObject*) {
    if (started_) return;
    started_ = true;
    try {
      RunStartup();
    } catch (...) {
      Application->HandleException(this);
    }
  };
  OnClose = [this](TObject*, TCloseAction& Action) {
    Action = caHide;
    try {
      ReleaseWorkstation();
    } catch (...) {
      Application->HandleException(this);
    }
    Application->Terminate();
  };
}

TForm1::~TForm1() = default;

void TForm1::ShowMainMessage(const std::string& Text) {
  if (MessageProc()) MessageProc()(Text);
}

bool TForm1::RunStartup() {
  const std::string appDir = GetAppDir();
  Connection = ReadConnectionSettings(ProgramParams(), ChangeFileExt(ProgramFileName(), ".ini"),
                                      MapFilePath(appDir + "..\\tervan05.ini"));
  Zmysqldatabase1->SetHostName(Connection.HostName);
  Zmysqldatabase1->SetUser(Connection.User);
  Zmysqldatabase1->SetPassword(Connection.Password);
  Zmysqldatabase1->SetDatabase(Connection.Database);

  Workstation = ReadWorkstationSettings(MapFilePath(appDir + "smesnast.ini"));
  PriceTable = Workstation.PriceTable();

  const std::string missing = MissingConnectionSettings(Connection);
  if (!missing.empty()) {
    ShowMainMessage(missing);
    Application->Terminate();
    return false;
  }
  if (!IsUsablePcNumber(Workstation.PcNumber)) {
    ShowMainMessage("Neplatné číslo PC \"" + Workstation.PcNumber +
                    "\" v souboru smesnast.ini!\r\nČíslo PC smí obsahovat jen písmena a číslice.");
    Application->Terminate();
    return false;
  }

  TConnectRequest request{Connection.PortText,  Connection.ProbePortText,
                          Workstation.PcNumber, Workstation.CostCentre,
                          "Mixolvar",           Connection.Database};
  if (!ConnectDatabase(Zmysqldatabase1, request)) {
    ShowMainMessage("Chyba připojení k SQL!\r\nSpojení se serverem neúspěšné!");
    // A probe that answered leaves its connection open.
    try {
      Zmysqldatabase1->Disconnect();
    } catch (...) {
    }
    Application->Terminate();
    return false;
  }
  connected_ = true;
  const TDateTime startTime = Now();

  RunStatement(Zmysqldatabase1, "set @@session.sql_mode=\"\"");
  PriceTableExists = TableExists(Zmysqldatabase1, Connection.Database, PriceTable);

  Locks = TakePriceLocks(Zmysqldatabase1, Connection.Database, Workstation.PcNumber,
                         Workstation.SaleWrite(), Workstation.PurchaseWrite());
  if (Locks.SaleChecked) {
    if (Locks.SaleAllowed)
      StoreEnabled = true;
    else
      ShowMainMessage(LockRefusedMessage(Locks.SaleHolder));
  }
  if (Locks.PurchaseChecked) {
    if (Locks.PurchaseAllowed)
      StoreEnabled = true;
    else
      ShowMainMessage(LockRefusedMessage(Locks.PurchaseHolder));
  }

  RunStartupStatements(Zmysqldatabase1, Workstation.WorkPrefix());

  TWorkTableOptions options;
  options.WorkPrefix = Workstation.WorkPrefix();
  options.PriceTable = PriceTable;
  options.PurchaseAccess = Workstation.PurchaseAccess();
  options.RecordLockTime = StoringAllowed(Locks.LastHolder(), Workstation.PcNumber);
  options.StartTime = startTime;
  options.DeduplicateSale = PriceTableExists && Locks.SaleChecked && Locks.SaleAllowed;
  options.DeduplicatePurchase = PriceTableExists && Locks.PurchaseChecked && Locks.PurchaseAllowed;
  WorkTableScript =
      std::make_unique<TWorkTableScript>(DbSQLProcessor1, options, Workstation.UnitOfMeasure);
  WorkTableScript->Run("");
  CurrentCustomer.clear();
  return true;
}

void TForm1::ReleaseWorkstation() {
  if (!connected_) return;
  connected_ = false;
  RemoveWorkTables(Zmysqldatabase1, Workstation.PcNumber);
  Zmysqldatabase1->Disconnect();
}
