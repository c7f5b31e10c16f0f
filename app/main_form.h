#pragma once
// TForm1: the program's main window. Its first showing runs the program's
// start-up work: the connection and workstation settings, the connection
// with its history row, the workstation's claim (a second copy for the
// same workstation ends there), the price-writing locks, the workstation's work
// tables and the work-table script for the general prices. Closing the
// window minimises the program to the notification area (tray_menu.cpp);
// the icon's menu restores it or ends it. Ending, like "konec", stores the
// prices where the lock allows, drops the workstation's work tables (which
// releases its price locks) and closes the connection.
//
// User-interface thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/price_locks.h"
#include "app/startup_settings.h"
#include "platform/gui/form.h"
#include "ui/skin/skin_button.h"
#include "ui/skin/skin_combo_box.h"
#include "util/db_search.h"

class TBitmap;
class TDatabaseGuard;
class TDataSet;
class TDataSource;
class TDBGrid;
class TDbConnection;
class TDbQuery;
class TDbReadOnlyQuery;
class TDbSQLProcessor;
class Exception;
class TField;
class TLabel;
class TMixtureCommands;
class TOfferBuilder;
class TscPanel;
class TscSideChannel;
class TPopupMenu;
class TSysTrayIcon;
class TVcOneInstance;
class TVcSysInfo;
class TWorkTableScript;
class TWorkstationLock;

// The program's icon, drawn here: the window manager shows it for the
// program's windows.
TBitmap DrawProgramIcon();

// The program's command-line parameters (without the program name), as
// cp1250 texts; set by the program's entry.
std::vector<std::string>& ProgramParams();

// Which answer of a question Enter gives: the first (the question's
// action), or the second where the first gives up edits or data (the
// second keeps them).
enum class TQuestionDefault { Act, Keep };

class TForm1 : public TForm {
 public:
  explicit TForm1(TComponent* AOwner);
  ~TForm1() override;

  // How the main form's messages are shown: by default in the main message
  // dialog (one "OK" button, stop icon) once the form is shown on a
  // display, else written as "Tervan05 - mixolvar: text" to the standard
  // error stream.
  static std::function<void(const std::string& Text)>& MessageProc();
  // How the main form tells what went well or what happens next (not an
  // error): as MessageProc, with the information icon.
  static std::function<void(const std::string& Text)>& InformationProc();
  // How the main form asks a question: the text, the captions of the two
  // buttons and which of them Enter gives; true for the first one. The
  // default shows the question in a modal dialog (question icon) when the
  // form is shown, else answers no.
  static std::function<bool(const std::string& Text, const std::string& First,
                            const std::string& Second, TQuestionDefault Default)>&
  QuestionProc();

  // The start-up work of the first showing; false when the program ends.
  bool RunStartup();
  // The new-version check of the start-up (version_check.h), made when the
  // "LogOn" settings name an update server: a verified newer setup program
  // is logged, announced and started; true when the program ends for it.
  bool Aktualizaceprogr();
  // The start-up's last steps, after the work tables: the price selection,
  // the customer and mixture lists, display formats, the grid's layout and
  // the captions.
  void ShowStartData();
  // Drops the workstation's tables and disconnects (the exit command's
  // database work).
  void ReleaseWorkstation();
  // The exit command ("konec", the tray menu's exit): stores the loaded
  // customer's prices where storing is allowed, drops the work tables,
  // disconnects and ends the program. An unsaved mixture is asked about
  // first (MayDropUnsavedMixture); a store that fails asks whether to end
  // without it; false when the program goes on.
  bool Ukonitmixolvar1Click(TObject* Sender);

  // --- The notification area (tray_menu.cpp) -------------------------------------
  // The tray icon and its menu ("Aktivovat mixolvar", "Ukončit mixolvar").
  void CreateTrayMenu();
  // Closing the window: the program is minimised to the notification area.
  void FormClose(TObject* Sender, TCloseAction& Action);
  // "Aktivovat mixolvar" (and a double click on the icon): restored.
  void Aktivovatmixolvar1Click(TObject* Sender);
  // The help button: "mixolvar.pdf" of the program's folder opened by the
  // desktop; false when that failed (a missing file is said, with the
  // place it was looked for).
  bool scImageButton1Click(TObject* Sender);
  TSysTrayIcon* SysTrayIcon1 = nullptr;
  TPopupMenu* scPopupMenu1 = nullptr;

  // --- The settings (settings_form.cpp) ------------------------------------------
  // "nastavení": the settings form; "storno" leaves "smesnast.ini" as it
  // was, "uložit" stores the settings and restarts the program.
  void scButton6Click(TObject* Sender);
  // Stores the loaded prices where allowed, starts the program again and
  // ends this copy (which releases the workstation's tables first). An
  // unsaved mixture is asked about first, as at the exit: kept, the new
  // settings wait for the next start.
  void RestartForNewSettings();
  // Before the program ends (the exit, the restart): true when there is no
  // unsaved mixture or the user gives it up; Enter keeps it.
  bool MayDropUnsavedMixture();

  TDbConnection* Zmysqldatabase1 = nullptr;
  TDbSQLProcessor* DbSQLProcessor1 = nullptr;
  TDbSQLProcessor* DbSQLProcessor2 = nullptr;
  TVcOneInstance* VcOneInstance1 = nullptr;
  TVcSysInfo* VcSysInfo1 = nullptr;

  // --- The price side ---------------------------------------------------------
  // "načíst ceny": loads the prices of the customer chosen in scComboBox1
  // (storing the previous customer's prices first where allowed).
  void scButton1Click(TObject* Sender);
  // "uložit ceny": asks, then stores the selection (zapisceny).
  void scButton8Click(TObject* Sender);
  // Stores the selection of CurrentCustomer into PriceTable; a failure is
  // raised (EPriceStoreError) after the transaction was rolled back.
  void zapisceny();
  // "Přepsat ceny zákazníka obecnými": copies the general pc and ec into
  // the loaded customer's selection.
  void pepsatcenyzkaznkaobecnmi1Click(TObject* Sender);
  // The access-dependent set-up of the price grid and the selection's fields.
  void ApplyAccessLayout();
  // The edit of one price field (pc, ec, ncd, nch, ncd2, nch2): written to
  // every batch of the seed, with the checks of the field.
  void PriceChanged(TField* Field);
  // A price edit that the server could not take (its connection is lost):
  // kept for the reconnection, shown in its cells and said.
  void KeepUnwrittenPrice(const std::string& Statement, TField* Field);
  // Ctrl+Del in the price grid, once confirmed: the current row deleted
  // from the selection through the database guard (found again when a
  // reconnection opened the selection anew).
  void DeleteSelectionRow();
  // The guard every database step of the program's commands runs through
  // (database_guard.h); it acts once the start-up has connected.
  TDatabaseGuard& Guard() { return *guard_; }
  // Reopens the selection on the work table and sets its formats.
  void OpenSelection();
  // Opens the selection where a command finds it closed (a load that failed
  // left it so): a load that did not finish builds the work tables again for
  // the customer shown first. A failure raises EPriceStoreError in Czech,
  // the server's text as its detail (a lost session propagates as it is).
  void ReopenSelection();

  TDbQuery* smes = nullptr;
  TDbQuery* osivo = nullptr;
  TDbQuery* partner = nullptr;
  TDbQuery* ssmesi = nullptr;
  TDbReadOnlyQuery* cenosivo = nullptr;
  TscSideChannel* scSideChannel1 = nullptr;
  TscSideChannel* scSideChannel2 = nullptr;
  TscPanel* scPanel1 = nullptr;
  TLabel* Label6 = nullptr;
  TLabel* Label7 = nullptr;
  TscComboBox* scComboBox1 = nullptr;
  TscComboBox* scComboBox2 = nullptr;
  TscButton* scButton1 = nullptr;
  TscButton* scButton8 = nullptr;
  TscButton* scButton10 = nullptr;
  TDBGrid* scDBGrid1 = nullptr;
  // The grid title searches: fms over the selection, fms2 over the catalogue.
  TDBSearch* fms = nullptr;
  TDBSearch* fms2 = nullptr;

  // The main form's working state.
  TConnectionSettings Connection;
  TWorkstationSettings Workstation;
  std::string PriceTable;
  bool PriceTableExists = false;
  TPriceLocks Locks;
  bool StoreEnabled = false;  // "uložit ceny"
  std::string CurrentCustomer;
  std::unique_ptr<TWorkTableScript> WorkTableScript;
  std::string MixtureName;
  std::string MixtureIdents = "0";
  int LastRowId = 0;
  bool MixtureUnsaved = false;
  bool RecalcEnabled = true;
  double PercentTotal = 100.0;
  bool BoundsChanged = false;
  // The mixture and catalogue commands (mixture_commands.h).
  std::unique_ptr<TMixtureCommands> Mixtures;
  // The offer commands, the offer report and the output form (offer_builder.h).
  std::unique_ptr<TOfferBuilder> Offers;
  // The workstation settings file ("smesnast.ini" in the program's folder).
  std::string WorkstationFile;
  // The script copy of the last store ("dotaz.txt" in the current folder).
  std::string StoreScriptFile = "dotaz.txt";

 private:
  // Errors that escape a handler: said in the main message dialog in
  // Czech, with the library's text as the detail; a lost connection with
  // what to do, and the next database step reconnects.
  void ShowProgramError(const Exception& E);
  // The guard's reconnection work: the datasets open on the old session
  // (and an edit of the mixture not yet written) are noted; on the new
  // session the settings, the price locks, the work tables, the kept price
  // edits and every noted dataset are made again.
  void NoteBeforeReconnect();
  // Before a grid's write of its dataset's edited row (the dataset's
  // BeforePost): a lost session stops it quietly and is made again right
  // after (see TDatabaseGuard::ReadyForOwnWrite).
  void GuardOwnWrite();
  void RestoreAfterReconnect();
  // Stores the loaded customer's prices before the program ends (the exit,
  // the settings restart): "" when stored, else what the user reads about
  // the failure.
  std::string StorePricesBeforeEnd();
  void ShowMainMessage(const std::string& Text);
  void ShowMainInformation(const std::string& Text);
  // Makes record RecNo current at the grid's data row ScreenRow (from 0),
  // where the user saw it before the selection was read again.
  void ShowRecordAtScreenRow(int RecNo, int ScreenRow);
  bool Ask(const std::string& Text, const std::string& First, const std::string& Second,
           TQuestionDefault Default = TQuestionDefault::Act);
  void FormCreate();
  void AttachPriceHandlers(bool Sale, bool Purchase);
  void StorePricesCommand();
  bool started_ = false;
  bool priceChanging_ = false;
  std::unique_ptr<TDatabaseGuard> guard_;
  // The workstation's claim (workstation_lock.h), held from the start-up
  // on and taken again by every reconnection.
  std::unique_ptr<TWorkstationLock> workstationLock_;
  // The datasets open on the connection when it was found lost: a
  // reconnect opens each again (kept until one succeeds).
  std::vector<TDataSet*> reopenAfterReconnect_;
  // A mixture row edited in its grid whose writing failed with the
  // session: its id and the values typed, written again on the new session.
  int pendingMixtureRow_ = 0;
  // The values typed into a row of the price grid that its dataset writes
  // itself (the purchase note), written again at selectionRow_ on the new
  // session.
  std::vector<std::pair<std::string, std::string>> pendingSelectionValues_;
  // The rows of the price grid and the mixture grid (from 1) when the
  // session was let go.
  int selectionRow_ = 0;
  int mixtureRow_ = 0;
  std::vector<std::pair<std::string, std::string>> pendingMixtureValues_;
  // The work tables hold a selection whose building did not finish: the
  // next reconnection builds it again for CurrentCustomer.
  bool selectionUnfinished_ = false;
  // The price edits typed while the server was away, written by the next
  // reconnection before the selection opens; until then their cells show
  // them.
  struct TUnwrittenPrice {
    std::string Statement, Field, Druh, Odruda, Stupen;
    double Value = 0;
  };
  std::vector<TUnwrittenPrice> unwrittenPrices_;
  // The kept price of `Field` in the selection's current row, if any.
  const TUnwrittenPrice* UnwrittenPriceOf(TField* Field) const;
  // False once the form is gone (for calls queued to run later).
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
