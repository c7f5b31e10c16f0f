#include "app/main_form.h"

#include <algorithm>
#include <cstdio>

#include "app/busy_window.h"
#include "app/connect_database.h"
#include "app/database_guard.h"
#include "app/failure_texts.h"
#include "app/main_form_description.h"
#include "app/mixture_commands.h"
#include "app/offer_builder.h"
#include "app/price_grid.h"
#include "app/price_store.h"
#include "app/program_dialogs.h"
#include "app/program_skin.h"
#include "app/sql_helpers.h"
#include "app/sql_text.h"
#include "app/work_tables.h"
#include "app/workstation_lock.h"
#include "db/components/component_classes.h"
#include "db/components/connection.h"
#include "db/components/database_error.h"
#include "db/components/query.h"
#include "db/components/read_only_query.h"
#include "db/components/sql_processor.h"
#include "platform/data/data_classes.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"
#include "platform/gui/application.h"
#include "platform/gui/bitmap.h"
#include "platform/gui/button.h"
#include "platform/gui/canvas.h"
#include "platform/gui/combo_box.h"
#include "platform/gui/custom_panel.h"
#include "platform/gui/db_grid.h"
#include "platform/gui/grid_classes.h"
#include "platform/gui/gui_classes.h"
#include "platform/gui/headless_backend.h"
#include "platform/gui/label.h"
#include "platform/gui/std_control_classes.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/text.h"
#include "platform/rtl/variant.h"
#include "ui/skin/side_channel.h"
#include "ui/skin/skin_button.h"
#include "ui/skin/skin_classes.h"
#include "ui/skin/skin_combo_box.h"
#include "ui/skin/skin_panel.h"
#include "ui/visual/one_instance.h"
#include "ui/visual/sys_info_component.h"
#include "util/helpers.h"

namespace {

// The main message dialog: caption "Tervan05 - mixolvar", the stop icon and
// "OK" for a message, the question icon and two buttons for a question (the
// first one meaning yes), in the main form's look.
bool RunMainDialog(const std::string& Text, bool Question, const std::string& First,
                   const std::string& Second, bool Information = false,
                   TQuestionDefault Default = TQuestionDefault::Act) {
  if (!Question)
    return ProgramMessageDialog("Tervan05 - mixolvar", Text,
                                Information ? TProgramIcon::Information : TProgramIcon::Stop,
                                {{"OK", mrOk}}) == mrOk;
  return ProgramMessageDialog("Tervan05 - mixolvar", Text, TProgramIcon::Question,
                              {{First, mrOk}, {Second, mrCancel}},
                              Default == TQuestionDefault::Keep ? 2 : 0) == mrOk;
}

bool MainFormShowing() {
  return Application && Application->MainForm() && Application->MainForm()->Showing();
}

void RegisterMainFormClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterGuiClasses();
  RegisterStdControlClasses();
  RegisterGridClasses();
  RegisterDataClasses();
  RegisterDbComponentClasses();
  RegisterSkinClasses();
  RegisterDbSearchClasses();
  TClassRegistrar<TForm1>("TForm1", "TForm");
  RegisterMainFormDescription();
}

const char* const kPriceFormat = "# ##0.00";
constexpr int kMinClientWidth = 968;
constexpr int kMinClientHeight = 640;

// The open datasets on Connection among the components Owner holds, and
// among the components those hold in turn, each added once to Open.
void CollectOpenDatasets(TComponent* Owner, TDbConnection* Connection,
                         std::vector<TDataSet*>& Open) {
  for (int i = 0; i < Owner->ComponentCount(); ++i) {
    TComponent* c = Owner->Components(i);
    if (auto* d = dynamic_cast<TDbAbstractRODataset*>(c))
      if (d->Connection() == Connection && d->Active() &&
          std::find(Open.begin(), Open.end(), d) == Open.end())
        Open.push_back(d);
    CollectOpenDatasets(c, Connection, Open);
  }
}

// The values of the edited row of `DataSet` that differ from what its
// table held (the data fields the user changed), as texts.
std::vector<std::pair<std::string, std::string>> EditedValues(TDataSet* DataSet) {
  std::vector<std::pair<std::string, std::string>> values;
  for (int i = 0; i < DataSet->FieldCount(); ++i) {
    TField* f = DataSet->Fields()->Fields(i);
    if (f->FieldKind() != fkData || f->ReadOnly() || f->IsNull()) continue;
    if (VarSameValue(f->OldValue(), f->Value())) continue;
    values.emplace_back(f->FieldName(), f->AsString());
  }
  return values;
}

// What a price edit that could not be written says (`What`: the value,
// its field and its seed).
std::string UnwrittenPriceMessage(const std::string& What) {
  return "Spojení s databázovým serverem bylo přerušeno: cena " + What +
         " nebyla zapsána.\r\nProgram ji drží a zapíše ji, jakmile se znovu připojí (při "
         "příštím příkazu, např. \"uložit ceny\").";
}

std::string UnwrittenPricesNote(std::size_t Count) {
  if (Count == 0) return "";
  return "\r\nNezapsané ceny (" + std::to_string(Count) +
         ") program drží a zapíše je po připojení.";
}

}  // namespace

TBitmap DrawProgramIcon() {
  // Three seeds of a mixture, of three kinds, on the green of the field.
  TBitmap icon(48, 48, pf24bit);
  TCanvas& c = icon.GetCanvas();
  c.GetBrush().SetColor(clWhite);
  c.FillRect(Bounds(0, 0, 48, 48));
  c.GetPen().SetColor(TColor(0x1B5E20));
  c.GetBrush().SetColor(TColor(0x327D2E));  // field green (red in the low byte)
  c.RoundRect(0, 0, 48, 48, 12, 12);
  struct Seed {
    TRect r;
    TColor fill;
  };
  const Seed seeds[] = {{Bounds(6, 8, 20, 28), TColor(0x3BC8F5)},     // wheat gold
                        {Bounds(24, 6, 18, 24), TColor(0x2A5A8C)},    // brown
                        {Bounds(13, 25, 22, 17), TColor(0x9CE6C5)}};  // pale clover
  c.GetPen().SetColor(TColor(0x0F2A10));
  for (const Seed& s : seeds) {
    c.GetBrush().SetColor(s.fill);
    c.Ellipse(s.r);
  }
  return icon;
}

std::vector<std::string>& ProgramParams() {
  static std::vector<std::string> params;
  return params;
}

std::function<void(const std::string&)>& TForm1::MessageProc() {
  static std::function<void(const std::string&)> proc = [](const std::string& text) {
    // On a display the message waits for "OK"; a program without one (the
    // headless screen nobody looks at) writes it where it can be read.
    if (MainFormShowing() && !dynamic_cast<THeadlessBackend*>(&GetScreenBackend())) {
      RunMainDialog(text, false, "OK", "");
      return;
    }
    std::fprintf(stderr, "%s\n", Cp1250ToUtf8("Tervan05 - mixolvar: " + text).c_str());
  };
  return proc;
}

std::function<void(const std::string&)>& TForm1::InformationProc() {
  static std::function<void(const std::string&)> proc = [](const std::string& text) {
    if (MainFormShowing() && !dynamic_cast<THeadlessBackend*>(&GetScreenBackend())) {
      RunMainDialog(text, false, "OK", "", true);
      return;
    }
    std::fprintf(stderr, "%s\n", Cp1250ToUtf8("Tervan05 - mixolvar: " + text).c_str());
  };
  return proc;
}

std::function<bool(const std::string&, const std::string&, const std::string&, TQuestionDefault)>&
TForm1::QuestionProc() {
  static std::function<bool(const std::string&, const std::string&, const std::string&,
                            TQuestionDefault)>
      proc = [](const std::string& text, const std::string& first, const std::string& second,
                TQuestionDefault answer) {
        return MainFormShowing() && RunMainDialog(text, true, first, second, false, answer);
      };
  return proc;
}

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner) {
  RegisterMainFormClasses();
  SetName("Form1");
  SetCaption("Tervan05 - mixolvar - definice cen");
  SetApplicationIcon(DrawProgramIcon());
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
  guard_ = std::make_unique<TDatabaseGuard>(Zmysqldatabase1);
  guard_->BeforeReconnect = [this] { NoteBeforeReconnect(); };
  guard_->AfterReconnect = [this] { RestoreAfterReconnect(); };
  guard_->OnMessage = [this](const std::string& Text) {
    ShowMainMessage(Text + UnwrittenPricesNote(unwrittenPrices_.size()));
  };
  OnCreate = [this](TObject*) {
    // SQL texts and number conversions use "." as the decimal separator.
    FormatSettings.DecimalSeparator = '.';
    FormCreate();
  };
  if (Application)
    Application->OnException = [this](TObject*, const Exception& E) { ShowProgramError(E); };
  OnShow = [this](TObject*) {
    if (started_) return;
    started_ = true;
    try {
      if (RunStartup()) ShowStartData();
    } catch (...) {
      Application->HandleException(this);
    }
  };
  OnClose = [this](TObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
  CreateTrayMenu();
}

TForm1::~TForm1() { *alive_ = false; }

void TForm1::ShowProgramError(const Exception& E) {
  if (dynamic_cast<const EAbort*>(&E)) return;
  if (guard_->Active() && TDatabaseGuard::IsConnectionLost(E)) {
    guard_->MarkLost();
    ShowMainMessage(WithDetail(kConnectionLostText, E.Message()) +
                    UnwrittenPricesNote(unwrittenPrices_.size()));
    return;
  }
  ShowMainMessage(ProgramErrorText(E));
}

void TForm1::NoteBeforeReconnect() {
  // Closing the connection closes every dataset on it: those open now (the
  // customers, the saved mixtures, the mixture, the catalogue channel, ...)
  // open again on the new session. An attempt that failed after closing
  // them keeps the list it made.
  CollectOpenDatasets(this, Zmysqldatabase1, reopenAfterReconnect_);
  // The rows the grids stand on stay current on the new session.
  if (osivo && osivo->Active()) selectionRow_ = osivo->RecNo();
  if (smes && smes->Active()) mixtureRow_ = smes->RecNo();
  // A share, a price or another value typed into the mixture grid that the
  // lost session did not take: written again once the mixture is open on
  // the new one. The same for a row of the price grid its dataset writes
  // itself (the prices go by statements of their own and are kept apart).
  if (smes && smes->Active() && smes->State() == dsEdit) {
    pendingMixtureRow_ = smes->FieldByName("id")->AsInteger();
    pendingMixtureValues_ = EditedValues(smes);
  }
  if (osivo && osivo->Active() && osivo->State() == dsEdit)
    pendingSelectionValues_ = EditedValues(osivo);
}

void TForm1::GuardOwnWrite() {
  if (guard_->ReadyForOwnWrite()) return;
  // The session is made again once the grid's own handling is through (a
  // reconnection closes the datasets, which a field's change or the grid's
  // move must not see): it writes the edit, or says that the server is
  // away, the edit staying in the grid.
  PostThreadCall(GetCurrentThreadId(), [this, alive = alive_] {
    if (*alive && guard_->Active()) guard_->Ready();
  });
  Abort();
}

void TForm1::RestoreAfterReconnect() {
  RunStatement(Zmysqldatabase1, "set @@session.sql_mode=\"\"");
  // The workstation first: its work tables are touched only while this
  // copy holds it. Taken over by another copy meanwhile, they are that
  // copy's: this one ends without writing or dropping anything.
  if (workstationLock_ && workstationLock_->Retake() != TClaim::Taken) {
    // The prices kept for the work tables go with this copy; the records
    // of mails that went out belong to the shared protocol and are written.
    unwrittenPrices_.clear();
    try {
      if (Offers) Offers->HeldMailProtocol.WriteAll(Zmysqldatabase1);
    } catch (const Exception&) {
    }
    PostThreadCall(GetCurrentThreadId(), [alive = alive_] {
      if (*alive && Application) Application->Terminate();
    });
    throw EReconnectRefused(WorkstationTakenOverText(Workstation.PcNumber));
  }
  // The price locks this workstation held: kept, taken again where the
  // server lost them, or refused where another workstation took them.
  const TPriceLocks held = Locks;
  Locks = RetakePriceLocks(Zmysqldatabase1, Connection.Database, Workstation.PcNumber, held);
  StoreEnabled =
      (Locks.SaleChecked && Locks.SaleAllowed) || (Locks.PurchaseChecked && Locks.PurchaseAllowed);
  if (scButton8) scButton8->SetEnabled(StoreEnabled);
  if (held.SaleAllowed && !Locks.SaleAllowed) ShowMainMessage(LockRefusedMessage(Locks.SaleHolder));
  if (held.PurchaseAllowed && !Locks.PurchaseAllowed)
    ShowMainMessage(LockRefusedMessage(Locks.PurchaseHolder));
  // The work tables are ordinary tables: they outlive the session, and a
  // server that lost them, or a building that did not finish, gets them
  // built for the loaded customer.
  if (selectionUnfinished_ ||
      !TableExists(Zmysqldatabase1, Connection.Database, Workstation.WorkPrefix() + "_kvyber2")) {
    WorkTableScript->Run(CurrentCustomer);
    selectionUnfinished_ = false;
  }
  // The prices typed while the server was away, in the order typed. The
  // mixture's rows of a seed whose sale price is written take it, as they
  // take one written at once.
  std::vector<TUnwrittenPrice> writtenSalePrices;
  while (!unwrittenPrices_.empty()) {
    RunStatement(Zmysqldatabase1, unwrittenPrices_.front().Statement);
    if (unwrittenPrices_.front().Field == "pc")
      writtenSalePrices.push_back(unwrittenPrices_.front());
    unwrittenPrices_.erase(unwrittenPrices_.begin());
  }
  // The records of mails that went out while the server was away.
  while (Offers && !Offers->HeldMailProtocol.Empty()) {
    try {
      Offers->HeldMailProtocol.WriteAll(Zmysqldatabase1);
    } catch (const Exception& e) {
      if (TDatabaseGuard::IsConnectionLost(e)) throw;
      Offers->HeldMailProtocol.DropFirst();
      ShowMainMessage(WithDetail(
          "Záznam odeslaného e-mailu se do evidence emailů nepodařilo zapsat.", e.Message()));
    }
  }
  // The start-up opened these: open again even when a failed command
  // closed one before the loss was found. The selection and the mixture
  // open with their formats and handlers.
  for (TDataSet* d : {static_cast<TDataSet*>(partner), static_cast<TDataSet*>(ssmesi),
                      static_cast<TDataSet*>(smes), static_cast<TDataSet*>(cenosivo)})
    if (d && std::find(reopenAfterReconnect_.begin(), reopenAfterReconnect_.end(), d) ==
                 reopenAfterReconnect_.end())
      reopenAfterReconnect_.push_back(d);
  for (TDataSet* d : reopenAfterReconnect_) {
    if (d == osivo || d->Active()) continue;
    auto* q = dynamic_cast<TDbAbstractRODataset*>(d);
    if (q && q->SQL()->Text().empty()) continue;
    if (d == smes && Mixtures && Mixtures->Editor())
      Mixtures->Editor()->Reopen();
    else
      d->Open();
  }
  OpenSelection();
  ApplyAccessLayout();
  reopenAfterReconnect_.clear();
  if (selectionRow_ > 0 && selectionRow_ <= osivo->RecordCount()) osivo->SetRecNo(selectionRow_);
  if (mixtureRow_ > 0 && smes && smes->Active() && mixtureRow_ <= smes->RecordCount())
    smes->SetRecNo(mixtureRow_);
  selectionRow_ = mixtureRow_ = 0;
  if (Mixtures && smes && smes->Active())
    for (const TUnwrittenPrice& p : writtenSalePrices)
      Mixtures->SeedSalePriceWritten(p.Druh, p.Odruda, p.Stupen, p.Value);
  if (pendingMixtureRow_ && smes && smes->Active() &&
      smes->Locate("id", Variant(pendingMixtureRow_), {})) {
    smes->Edit();
    for (const auto& [name, value] : pendingMixtureValues_)
      smes->FieldByName(name)->SetAsString(value);
    smes->CheckBrowseMode();
  }
  pendingMixtureRow_ = 0;
  pendingMixtureValues_.clear();
  if (!pendingSelectionValues_.empty() && osivo->Active() && !osivo->IsEmpty()) {
    osivo->Edit();
    for (const auto& [name, value] : pendingSelectionValues_)
      osivo->FieldByName(name)->SetAsString(value);
    osivo->CheckBrowseMode();
  }
  pendingSelectionValues_.clear();
  // The running prices from the rows as the new session reads them.
  if (Mixtures && smes && smes->Active()) Mixtures->spoctis();
}

void TForm1::ShowMainMessage(const std::string& Text) {
  if (MessageProc()) MessageProc()(Text);
}

void TForm1::ShowMainInformation(const std::string& Text) {
  if (InformationProc()) InformationProc()(Text);
}

bool TForm1::Ask(const std::string& Text, const std::string& First, const std::string& Second,
                 TQuestionDefault Default) {
  return QuestionProc() && QuestionProc()(Text, First, Second, Default);
}

bool TForm1::RunStartup() {
  // Before the connection: a newer version ends the program here.
  if (Aktualizaceprogr()) return false;
  const std::string appDir = GetAppDir();
  Connection = ReadConnectionSettings(ProgramParams(), ChangeFileExt(ProgramFileName(), ".ini"),
                                      appDir + "..\\tervan05.ini");
  Zmysqldatabase1->SetHostName(Connection.HostName);
  Zmysqldatabase1->SetUser(Connection.User);
  Zmysqldatabase1->SetPassword(Connection.Password);
  Zmysqldatabase1->SetDatabase(Connection.Database);

  WorkstationFile = appDir + "smesnast.ini";
  Workstation = ReadWorkstationSettings(WorkstationFile);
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
  // The workstation's work tables belong to one running copy: a second
  // copy for the same number (on another display or computer) ends here,
  // before it touches them.
  workstationLock_ =
      std::make_unique<TWorkstationLock>(Zmysqldatabase1, Connection.Database, Workstation.PcNumber);
  if (workstationLock_->Take() != TClaim::Taken) {
    workstationLock_.reset();
    ShowMainMessage(WorkstationBusyText(Workstation.PcNumber));
    try {
      Zmysqldatabase1->Disconnect();
    } catch (...) {
    }
    Application->Terminate();
    return false;
  }
  guard_->SetActive(true);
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
  {
    TBusyWindow busy("Připravuji ceny...");
    WorkTableScript->Run("");
  }
  CurrentCustomer.clear();
  return true;
}

std::string TForm1::StorePricesBeforeEnd() {
  std::string failure;
  try {
    if (!guard_->Run([this] { zapisceny(); }, TStepKind::Repeatable, &failure))
      failure = "Ceny se nepodařilo uložit. " + failure;
  } catch (const Exception& e) {
    failure = e.Message();  // the store's own words, with the server's detail
  }
  // A store that failed closed the selection: it shows again where it can.
  if (!failure.empty() && !osivo->Active()) {
    try {
      OpenSelection();
      ApplyAccessLayout();
    } catch (...) {
    }
  }
  return failure;
}

bool TForm1::Ukonitmixolvar1Click(TObject*) {
  if (!MayDropUnsavedMixture()) return false;
  if (guard_->Active() && osivo && scComboBox1) {
    TWorkstationSettings flags = ReadWorkstationSettings(WorkstationFile);
    Workstation.SaleWriteFlag = flags.SaleWriteFlag;
    Workstation.PurchaseWriteFlag = flags.PurchaseWriteFlag;
    Workstation.SaleAccessFlag = flags.SaleAccessFlag;
    Workstation.PurchaseAccessFlag = flags.PurchaseAccessFlag;
    if ((Workstation.SaleWrite() || Workstation.PurchaseWrite()) && scButton8->Enabled()) {
      const std::string failure = StorePricesBeforeEnd();
      if (!failure.empty() && !Ask(failure + "\r\n\r\nUkončit program bez uložení cen?", "ukončit",
                                   "storno", TQuestionDefault::Keep))
        return false;  // the customer and the prices stay as they were
    }
    // Only now that the program ends: the box is emptied as the exit's
    // first step asks, and nothing on the screen contradicts it.
    scComboBox1->SetItemIndex(0);
    scComboBox1->SetText("");
    osivo->Close();
  }
  try {
    ReleaseWorkstation();
  } catch (const Exception& e) {
    // The server is gone: the tables go with the session or at the next start.
    guard_->SetActive(false);
    ShowMainMessage(
        TDatabaseGuard::IsConnectionLost(e)
            ? WithDetail("Pracovní tabulky stanice se nepodařilo odstranit: databázový "
                         "server není dostupný.\r\nOdstraní je příští spuštění "
                         "programu na této stanici.",
                         e.Message())
            : WithDetail("Pracovní tabulky stanice se nepodařilo odstranit.", e.Message()));
  }
  Application->Terminate();
  return true;
}

bool TForm1::MayDropUnsavedMixture() {
  // Mixture edits not saved are lost with the work tables: asked first, as
  // before loading another mixture, saying so.
  return !MixtureUnsaved || Ask("Neuložená směs. Změny směsi budou ztraceny.\r\nPokračovat?",
                                "pokračovat", "storno", TQuestionDefault::Keep);
}

void TForm1::ReleaseWorkstation() {
  if (!guard_->Active()) return;
  guard_->SetActive(false);
  if (guard_->Lost() || !guard_->SessionAnswers()) {
    // The work tables are ordinary tables that outlive a session: a
    // connection lost meanwhile is made again (nothing else rebuilt) so
    // that they go as at every end.
    try {
      Zmysqldatabase1->Disconnect();
    } catch (...) {
    }
    Zmysqldatabase1->Connect();
    // On the new session the tables are dropped only while they are still
    // this copy's.
    if (workstationLock_ && workstationLock_->Retake() != TClaim::Taken) {
      Zmysqldatabase1->Disconnect();
      return;
    }
  }
  RemoveWorkTables(Zmysqldatabase1, Workstation.PcNumber);
  Zmysqldatabase1->Disconnect();
}

// --- The price side ---------------------------------------------------------------

void TForm1::FormCreate() {
  // The skinned frame gives the form the smallest size its look needs; the
  // form's own is larger: every control of both sides stays in the window.
  Constraints().MinWidth = std::max(Constraints().MinWidth, kMinClientWidth);
  Constraints().MinHeight = std::max(Constraints().MinHeight, kMinClientHeight);
  auto find = [this](const char* name) { return FindComponent(name); };
  smes = dynamic_cast<TDbQuery*>(find("smes"));
  osivo = dynamic_cast<TDbQuery*>(find("osivo"));
  partner = dynamic_cast<TDbQuery*>(find("partner"));
  ssmesi = dynamic_cast<TDbQuery*>(find("ssmesi"));
  cenosivo = dynamic_cast<TDbReadOnlyQuery*>(find("cenosivo"));
  scSideChannel1 = dynamic_cast<TscSideChannel*>(find("scSideChannel1"));
  scSideChannel2 = dynamic_cast<TscSideChannel*>(find("scSideChannel2"));
  scPanel1 = dynamic_cast<TscPanel*>(find("scPanel1"));
  Label6 = dynamic_cast<TLabel*>(find("Label6"));
  Label7 = dynamic_cast<TLabel*>(find("Label7"));
  scComboBox1 = dynamic_cast<TscComboBox*>(find("scComboBox1"));
  scComboBox2 = dynamic_cast<TscComboBox*>(find("scComboBox2"));
  scButton1 = dynamic_cast<TscButton*>(find("scButton1"));
  scButton8 = dynamic_cast<TscButton*>(find("scButton8"));
  scButton10 = dynamic_cast<TscButton*>(find("scButton10"));
  scDBGrid1 = dynamic_cast<TDBGrid*>(find("scDBGrid1"));
  if (!osivo || !partner || !scComboBox1 || !scButton1 || !scButton8 || !scDBGrid1)
    return;  // a form without its description (made bare by a test)

  scButton1->OnClick = [this](TObject* s) { scButton1Click(s); };
  // Enter in the customer box loads the customer's prices, as "načíst ceny"
  // does (once the key's own handling is through). In the open list Enter
  // first chooses the item.
  scComboBox1->OnKeyDown = [this](TObject*, std::uint16_t& Key, TShiftState Shift) {
    if (Key != VK_RETURN || !Shift.Empty() || scComboBox1->DroppedDown()) return;
    Key = 0;
    PostThreadCall(GetCurrentThreadId(), [this, alive = alive_] {
      if (*alive) scButton1Click(scButton1);
    });
  };
  scButton8->OnClick = [this](TObject* s) { scButton8Click(s); };
  if (scButton10) scButton10->OnClick = [this](TObject* s) { Ukonitmixolvar1Click(s); };
  if (auto* settings = dynamic_cast<TscButton*>(find("scButton6")))
    settings->OnClick = [this](TObject* s) { scButton6Click(s); };
  if (auto* help = dynamic_cast<TscImageButton*>(find("scImageButton1"))) {
    PutPictureButtonFaces(help, "?", 25, 25);
    help->OnClick = [this](TObject* s) { scImageButton1Click(s); };
  }
  // The selection holds the seeds the work tables give: the grid adds none
  // (Down on the last row, Insert).
  osivo->BeforeInsert = [](TDataSet*) { Abort(); };
  // A row the grids' datasets write themselves (the mixture grid's values,
  // the purchase note) is written when its cell or row is left, by the
  // grid, outside any command: the guard makes sure of the session first,
  // as for every command, so that a server that is back takes the edit and
  // one that is away is said, instead of the write failing again and again
  // on the session the server dropped.
  osivo->BeforePost = [this](TDataSet*) { GuardOwnWrite(); };
  if (smes) smes->BeforePost = [this](TDataSet*) { GuardOwnWrite(); };
  scDBGrid1->OnConfirmDelete = [this] {
    std::string what;
    if (osivo->Active() && !osivo->IsEmpty())
      what = " " + osivo->FieldByName("naz_dru")->AsString() + " " +
             osivo->FieldByName("naz_odru")->AsString() + " " +
             osivo->FieldByName("stupen")->AsString();
    // Confirmed, the row goes through the database guard here; the grid
    // deletes nothing itself.
    if (Ask("Opravdu smazat řádek" + what + "?", "smazat", "storno", TQuestionDefault::Keep))
      DeleteSelectionRow();
    return false;
  };
  scDBGrid1->OnDrawColumnCell = [this](TObject*, const TRect& Rect, int DataCol, TColumn* Column,
                                       TGridDrawState State) {
    // Alternate rows white and light grey, the selected cell grey.
    TColor colour = (osivo->RecNo() % 2 == 1) ? TColor(16777215) : TColor(12632256);
    if (State.Contains(gdSelected)) colour = TColor(8421504);
    scDBGrid1->Canvas()->GetBrush().SetColor(colour);
    scDBGrid1->DefaultDrawColumnCell(Rect, DataCol, Column, State);
  };
  scDBGrid1->OnMouseMove = [this](TObject*, TShiftState, int X, int Y) {
    scDBGrid1->SetCursor(scDBGrid1->MouseCoord(X, Y).Y == 0 ? crHandPoint : crDefault);
  };
  // A click on a grid title opens the search over its dataset: the price
  // grid's with the clicked column's field, the catalogue's on "nazev".
  fms = new TDBSearch(this);
  fms->SetDataSet(osivo);
  fms->SetSearchKind(skContext);
  fms->Fields()->AddField("nazevosiva");
  scDBGrid1->OnTitleClick = [this](TColumn* Column) {
    if (osivo->Active()) fms->Execute(Column ? Column->Field() : nullptr);
  };
  if (cenosivo)
    if (auto* catalogue = dynamic_cast<TDBGrid*>(find("scDBGrid3"))) {
      fms2 = new TDBSearch(this);
      fms2->SetDataSet(cenosivo);
      fms2->SetSearchKind(skContext);
      fms2->Fields()->AddField("nazevosiva");
      catalogue->OnTitleClick = [this](TColumn*) {
        if (cenosivo->Active()) fms2->Execute(cenosivo->FindField("nazev"));
      };
    }
  if (scSideChannel2) scSideChannel2->SetVisible(false);
  Mixtures = std::make_unique<TMixtureCommands>(*this);
  Offers = std::make_unique<TOfferBuilder>(*this);
}

void TForm1::OpenSelection() {
  osivo->Close();
  osivo->SQL()->Clear();
  osivo->SQL()->Add("select * from " + QuoteIdentifier(Workstation.WorkPrefix() + "_kvyber2"));
  osivo->Open();
  // Fields are made anew by every opening: their display is set again.
  auto format = [this](const char* name, const char* picture) {
    if (TField* f = osivo->FindField(name)) {
      std::string fmt = picture;
      f->OnGetText = [this, fmt](TField* Sender, std::string& Text, bool DisplayText) {
        // A price typed while the server was away shows as typed until
        // the reconnection writes it.
        if (const TUnwrittenPrice* kept = UnwrittenPriceOf(Sender)) {
          Text = DisplayText ? FormatDisplayNumber(fmt, kept->Value) : SqlNumber(kept->Value);
          return;
        }
        if (Sender->IsNull())
          Text.clear();
        else if (DisplayText)
          Text = FormatDisplayNumber(fmt, Sender->AsFloat());
        else
          Text = Sender->AsString();
      };
    }
  };
  format("dzustatek", "### ##0.000");
  for (const char* name : {"nc", "pc", "ec", "ncd", "nch", "ncd2", "nch2"})
    format(name, kPriceFormat);
  // The search over the grid names its fields as the grid's titles do.
  if (scDBGrid1)
    for (int i = 0; i < scDBGrid1->Columns()->Count(); ++i) {
      TColumn* column = scDBGrid1->Columns()->Items(i);
      if (TField* f = osivo->FindField(column->FieldName()))
        f->SetDisplayLabel(column->Title()->Caption());
    }
}

void TForm1::ShowStartData() {
  if (!osivo) return;
  if (scSideChannel2)
    scSideChannel2->SetVisible(Workstation.SaleWrite() || Workstation.PurchaseWrite());
  scButton8->SetEnabled(StoreEnabled);
  if (smes) {
    smes->Close();
    smes->SQL()->Clear();
    smes->SQL()->Add("select * from " + QuoteIdentifier(Workstation.WorkPrefix() + "_psmes"));
    smes->Open();
  }
  OpenSelection();
  CurrentCustomer.clear();

  partner->Close();
  partner->Open();
  scComboBox1->Items()->Clear();
  scComboBox1->Items()->Add("");
  for (partner->First(); !partner->Eof(); partner->Next())
    scComboBox1->Items()->Add(partner->FieldByName("nazev")->AsString());
  scComboBox1->SetItemIndex(0);

  if (ssmesi && scComboBox2) {
    ssmesi->Close();
    ssmesi->Open();
    scComboBox2->Items()->Clear();
    scComboBox2->Items()->Add("");
    for (ssmesi->First(); !ssmesi->Eof(); ssmesi->Next())
      scComboBox2->Items()->Add(ssmesi->FieldByName("nazevs")->AsString());
    scComboBox2->SetItemIndex(0);
  }

  ApplyAccessLayout();
  MixtureName.clear();
  MixtureIdents = "0";
  RecalcEnabled = true;
  MixtureUnsaved = false;
  LastRowId = 0;
  PercentTotal = 100.0;
  BoundsChanged = false;
  Label6->SetCaption("Ceny pro: (běžný zákazník)");
  if (Label7) Label7->SetCaption("Směs: (neznámá směs)");
  if (Mixtures) Mixtures->StartData();
  // The work starts with choosing a customer.
  if (scComboBox1->CanFocus())
    scComboBox1->SetFocus();
  else
    SetActiveControl(scComboBox1);
}

void TForm1::AttachPriceHandlers(bool Sale, bool Purchase) {
  auto attach = [this](const char* name) {
    if (TField* f = osivo->FindField(name)) {
      GuardTypedPrice(f);
      f->OnChange = [this](TField* Sender) { PriceChanged(Sender); };
      f->SetReadOnly(false);
    }
  };
  if (Sale)
    for (const char* name : {"pc", "ec"}) attach(name);
  if (Purchase) {
    for (const char* name : {"ncd", "nch", "ncd2", "nch2"}) attach(name);
    if (TField* f = osivo->FindField("ncpopis")) f->SetReadOnly(false);
  }
}

void TForm1::ApplyAccessLayout() {
  if (!osivo || !osivo->Active()) return;
  for (const char* name : {"pc", "ec", "ncd", "nch", "ncd2", "nch2", "ncpopis"})
    if (TField* f = osivo->FindField(name)) {
      f->OnChange = nullptr;
      f->SetReadOnly(true);
    }
  TDBGridColumns* columns = scDBGrid1->Columns();
  auto show = [columns](int from, int to, bool visible) {
    for (int i = from; i <= to && i < columns->Count(); ++i) columns->Items(i)->SetVisible(visible);
  };
  if (Workstation.SaleAccess()) {
    show(3, 5, true);
    show(6, 10, false);
    if (scSideChannel1) scSideChannel1->SetVisible(true);
    AttachPriceHandlers(Workstation.SaleWrite(), false);
  }
  if (Workstation.PurchaseAccess()) {
    show(3, 5, false);
    show(6, 10, true);
    if (scSideChannel1) scSideChannel1->SetVisible(false);
    AttachPriceHandlers(false, Workstation.PurchaseWrite());
  }
}

void TForm1::scButton1Click(TObject*) {
  // A server that went away meanwhile is said (or met with a new session)
  // now, also when the prices shown are the ones asked for.
  if (!guard_->Ready()) return;
  if (Workstation.PurchaseWrite()) MixtureUnsaved = false;
  const int index = scComboBox1->ItemIndex();
  if (index < 0) {
    // A typed text that names no customer loads nothing (not the general
    // prices in its place).
    ShowMainMessage("Vyberte zákazníka ze seznamu!");
    return;
  }
  std::string ico;
  if (index >= 1) {
    partner->SetRecNo(index);
    ico = partner->FieldByName("ico")->AsString();
  }
  if ((index == 0 && CurrentCustomer.empty()) || (index >= 1 && ico == CurrentCustomer)) return;
  if (MixtureUnsaved &&
      !Ask("Neuložená směs. Pokračovat?", "pokračovat", "storno", TQuestionDefault::Keep))
    return;
  MixtureUnsaved = false;
  TWorkstationSettings flags = ReadWorkstationSettings(WorkstationFile);
  Workstation.SaleWriteFlag = flags.SaleWriteFlag;
  Workstation.PurchaseWriteFlag = flags.PurchaseWriteFlag;
  Workstation.SaleAccessFlag = flags.SaleAccessFlag;
  Workstation.PurchaseAccessFlag = flags.PurchaseAccessFlag;
  const std::string caption = index >= 1 ? "Ceny pro: " + scComboBox1->GetText()
                                         : std::string("Ceny pro: (běžný zákazník)");
  bool stored = !(Workstation.SaleWrite() || Workstation.PurchaseWrite()) || !scButton8->Enabled();
  auto load = [&] {
    // The previous customer's prices are stored once: a repeat on a new
    // session goes on from the load.
    if (!stored) {
      zapisceny();
      stored = true;
    }
    BoundsChanged = false;
    osivo->Close();
    // Until the selection is whole, a reconnection builds it again for the
    // customer shown.
    selectionUnfinished_ = true;
    {
      TBusyWindow busy("Načítám ceny zákazníka...");
      WorkTableScript->Run(ico);
    }
    selectionUnfinished_ = false;
    CurrentCustomer = ico;
    Label6->SetCaption(caption);
    OpenSelection();
    osivo->First();
    ApplyAccessLayout();
    if (Mixtures) Mixtures->PricesChanged();
  };
  try {
    guard_->Run(load, TStepKind::Repeatable);
  } catch (const EPriceStoreError& e) {
    // The edits stay in the selection; nothing else is loaded over them.
    ShowMainMessage(e.Message());
    OpenSelection();
    ApplyAccessLayout();
  } catch (const Exception& e) {
    // A load that failed part way (the server refused a statement of the
    // work tables' script): the customer shown stays, with its selection
    // open again, so that storing and loading go on.
    if (TDatabaseGuard::IsConnectionLost(e)) throw;
    std::string again;
    try {
      ReopenSelection();
    } catch (const Exception& r) {
      if (TDatabaseGuard::IsConnectionLost(r)) {
        guard_->MarkLost();
        again = "\r\n\r\n" + WithDetail(kConnectionLostText, r.Message());
      } else {
        again = "\r\n\r\n" + r.Message();
      }
    }
    if (dynamic_cast<const EAbort*>(&e) && again.empty()) return;
    ShowMainMessage(WithDetail("Ceny zákazníka se nepodařilo načíst.", e.Message()) + again);
  }
}

void TForm1::ReopenSelection() {
  if (osivo->Active()) return;
  try {
    if (selectionUnfinished_) {
      // The customer shown had its prices stored before the load began:
      // built again, its selection holds them.
      TBusyWindow busy("Načítám ceny zákazníka...");
      WorkTableScript->Run(CurrentCustomer);
      selectionUnfinished_ = false;
    }
    OpenSelection();
    ApplyAccessLayout();
  } catch (const Exception& e) {
    if (TDatabaseGuard::IsConnectionLost(e)) throw;
    throw EPriceStoreError(WithDetail("Ceny zákazníka se nepodařilo znovu načíst.", e.Message()));
  }
}

void TForm1::zapisceny() {
  if (Workstation.PurchaseWrite() && !BoundsChanged) return;
  // Only a whole selection is stored: one a failed load left closed is
  // opened (built again) first.
  ReopenSelection();
  TBusyWindow busy("Ukládám ceny...");
  osivo->CheckBrowseMode();
  std::vector<TPriceRow> rows =
      ReadPriceSelection(Zmysqldatabase1, Workstation.WorkPrefix() + "_kvyber2");
  osivo->Close();
  StoreCustomerPrices(Zmysqldatabase1, PriceTable, CurrentCustomer, rows, StoreScriptFile);
  OpenSelection();
}

void TForm1::scButton8Click(TObject*) {
  if (!guard_->Ready()) return;
  if (!Ask("Opravdu zapsat ceny pro\r\n" + Label6->Caption() + "?", "OK", "storno")) return;
  std::string druh, odruda;
  if (!osivo->IsEmpty()) {
    druh = osivo->FieldByName("druh")->AsString();
    odruda = osivo->FieldByName("odruda")->AsString();
  }
  try {
    guard_->Run([this] { zapisceny(); }, TStepKind::Repeatable);
  } catch (const EPriceStoreError& e) {
    ShowMainMessage(e.Message());
  }
  if (!osivo->Active()) {
    // A session lost in the store and not made again: the next step
    // reconnects and opens the selection.
    if (guard_->Lost()) return;
    try {
      ReopenSelection();
    } catch (const Exception& e) {
      // The store said why already; the next command tries again.
      if (TDatabaseGuard::IsConnectionLost(e)) guard_->MarkLost();
      return;
    }
  }
  if (!druh.empty()) osivo->Locate("druh;odruda", VarArrayOf({Variant(druh), Variant(odruda)}), {});
  AttachPriceHandlers(true, true);
  TDBGridColumns* columns = scDBGrid1->Columns();
  for (int i = 3; i <= 10 && i < columns->Count(); ++i) columns->Items(i)->SetVisible(true);
  if (scSideChannel1) scSideChannel1->SetVisible(true);
  if (Workstation.SaleAccess()) {
    for (int i = 3; i <= 10 && i < columns->Count(); ++i) columns->Items(i)->SetVisible(i <= 5);
    if (Workstation.SaleWrite()) AttachPriceHandlers(true, false);
  }
  if (Workstation.PurchaseAccess()) {
    for (int i = 3; i <= 10 && i < columns->Count(); ++i) columns->Items(i)->SetVisible(i >= 6);
    if (scSideChannel1) scSideChannel1->SetVisible(false);
  }
  scDBGrid1->Invalidate();
}

void TForm1::pepsatcenyzkaznkaobecnmi1Click(TObject*) {
  if (CurrentCustomer.empty()) {
    ShowMainMessage("Jen při aktivovaném výběru zákazníka!");
    return;
  }
  if (osivo->Filtered()) {
    ShowMainMessage("Nelze při aktivovaném filtru stupně!");
    return;
  }
  if (!Ask("Opravdu přepsat ceny zákazníka?", "OK", "storno", TQuestionDefault::Keep)) return;
  guard_->Run(
      [this] {
        osivo->CheckBrowseMode();
        const int row = osivo->RecNo();
        RunStatement(Zmysqldatabase1, GeneralPricesStatement(Workstation.WorkPrefix(), PriceTable));
        osivo->Refresh();
        if (row > 0) osivo->SetRecNo(row);
      },
      TStepKind::Repeatable);
}

void TForm1::DeleteSelectionRow() {
  if (!osivo->Active() || osivo->IsEmpty()) return;
  // The row as the user saw it: a reconnection opens the selection anew,
  // and the row is found there again by its values.
  const int row = osivo->RecNo();
  auto values = [this] {
    std::string all;
    for (int i = 0; i < osivo->FieldCount(); ++i)
      all += osivo->Fields()->Fields(i)->AsString() + '\x1F';
    return all;
  };
  const std::string seen = values();
  guard_->Run(
      [&] {
        if (osivo->RecNo() != row || values() != seen) {
          osivo->DisableControls();
          osivo->First();
          while (!osivo->Eof() && values() != seen) osivo->Next();
          const bool found = !osivo->Eof();
          osivo->EnableControls();
          if (!found) return;  // gone already
        }
        osivo->Delete();
      },
      TStepKind::WritesOnce);
}

void TForm1::ShowRecordAtScreenRow(int RecNo, int ScreenRow) {
  // Going to a record by number shows it at the grid's top; steps within
  // the rows shown then move the current row without scrolling.
  const int rows = std::max(1, scDBGrid1->VisibleDataRowCount());
  ScreenRow = std::clamp(ScreenRow, 0, rows - 1);
  const int top = std::max(1, RecNo - ScreenRow);
  osivo->SetRecNo(top);
  osivo->MoveBy(RecNo - top);
}

void TForm1::PriceChanged(TField* Field) {
  // Refreshing the selection posts the edited row, and the grid writes its
  // editor's text into the field once more on the way: that second change
  // is the same edit, already being written.
  if (priceChanging_) return;
  priceChanging_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{priceChanging_};
  const std::string name = Field->FieldName();
  const bool bound = name != "pc" && name != "ec";
  if (bound && Workstation.PurchaseWrite()) MixtureUnsaved = false;
  if (Field->AsString().empty()) {
    priceChanging_ = false;
    Field->SetAsString("0.00");  // runs this handler again with the value
    return;
  }
  std::string value = Field->AsString();
  const std::string lower = LowerBoundOf(name);
  if (!lower.empty() && Field->AsFloat() < osivo->FieldByName(lower)->AsFloat()) {
    auto handler = Field->OnChange;
    Field->OnChange = nullptr;
    Field->SetAsString("0");
    Field->OnChange = handler;
    ShowMainMessage("Hranice horní VC < dolní VC!");
    value = "0";
  }
  // A price edit leaves the mixture as it is: nothing to ask about it.
  const int row = osivo->RecNo();
  const std::string statement = PriceEditStatement(
      Workstation.WorkPrefix(), name, value, osivo->FieldByName("druh")->AsString(),
      osivo->FieldByName("odruda")->AsString(), osivo->FieldByName("stupen")->AsString());
  if (bound) BoundsChanged = true;
  // Inside the field's change the selection cannot be opened anew: a lost
  // session keeps the edit, and the guard writes it once it reconnects.
  if (guard_->Lost()) {
    KeepUnwrittenPrice(statement, Field);
    return;
  }
  osivo->DisableControls();
  try {
    RunStatement(Zmysqldatabase1, statement);
  } catch (const Exception& e) {
    osivo->EnableControls();
    if (!guard_->Active() || !TDatabaseGuard::IsConnectionLost(e)) throw;
    guard_->MarkLost();
    KeepUnwrittenPrice(statement, Field);
    return;
  }
  // The statement wrote the value into this row too: the dataset's own
  // copy of the edit is dropped rather than posted over it (its old values
  // no longer match the table's).
  if (osivo->State() == dsEdit) osivo->Cancel();
  const int screenRow = scDBGrid1->Row() - scDBGrid1->TitleOffset();  // from 0
  osivo->EnableControls();
  osivo->Refresh();
  if (row > 0) {
    osivo->SetRecNo(row);
    // The grid takes up the refreshed selection once the edit is through:
    // the row is put back where it was on the screen after that.
    PostThreadCall(GetCurrentThreadId(), [this, alive = alive_, row, screenRow] {
      if (!*alive || !osivo->Active() || osivo->State() != dsBrowse || osivo->RecNo() != row)
        return;
      ShowRecordAtScreenRow(row, screenRow);
    });
  }
  if (Mixtures && name == "pc") Mixtures->SalePriceEdited();
}

void TForm1::KeepUnwrittenPrice(const std::string& Statement, TField* Field) {
  TUnwrittenPrice kept{Statement,
                       Field->FieldName(),
                       osivo->FieldByName("druh")->AsString(),
                       osivo->FieldByName("odruda")->AsString(),
                       osivo->FieldByName("stupen")->AsString(),
                       Field->AsFloat()};
  unwrittenPrices_.push_back(kept);
  // The value as the user writes it: with the decimal comma.
  const std::string what = ReplaceAllText(Field->AsString(), ".", ",") + " (" + Field->FieldName() +
                           ", " + osivo->FieldByName("naz_dru")->AsString() + " " +
                           osivo->FieldByName("naz_odru")->AsString() + " " +
                           osivo->FieldByName("stupen")->AsString() + ")";
  // The row keeps what the table holds (posting the edit would fail too);
  // its price cells show the kept value (UnwrittenPriceOf).
  if (osivo->State() == dsEdit) osivo->Cancel();
  // Once the key's own handling is through, not from inside the field's
  // change: a server that is back takes the price at once, through the
  // guard's reconnection; else the user is told it is kept.
  PostThreadCall(GetCurrentThreadId(), [this, alive = alive_, what] {
    if (!*alive) return;
    std::string failure;
    if (guard_->Active() && guard_->Ready(&failure)) return;
    ShowMainMessage(UnwrittenPriceMessage(what));
  });
}

const TForm1::TUnwrittenPrice* TForm1::UnwrittenPriceOf(TField* Field) const {
  if (unwrittenPrices_.empty() || !osivo || !osivo->Active()) return nullptr;
  const std::string druh = osivo->FieldByName("druh")->AsString();
  const std::string odruda = osivo->FieldByName("odruda")->AsString();
  const std::string stupen = osivo->FieldByName("stupen")->AsString();
  // The last edit of the seed's price counts, as its statements run in order.
  for (auto it = unwrittenPrices_.rbegin(); it != unwrittenPrices_.rend(); ++it)
    if (it->Field == Field->FieldName() && it->Druh == druh && it->Odruda == odruda &&
        it->Stupen == stupen)
      return &*it;
  return nullptr;
}
