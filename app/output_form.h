#pragma once
// `TForm6` ("Tervan05 tisk - náhled výstupu"): the window in which an offer
// is looked at and sent on. The offer report's pages are shown in a preview
// control; a column of controls on the left chooses the printer and the
// number of copies, the zoom, the e-mail address with its address book,
// and holds the buttons "do složky" (the offer as a PDF in a chosen
// folder), "odeslat e-mail programem", "odeslat e-mail poštovním
// klientem", "tisk" and "zpět". The printer, the zoom and the folder are
// kept in the program's ini file, section "TForm6".
//
// The e-mail buttons, the address book button and the address field call
// the hooks OnSendMail, OnMailClient, OnAddressBook and OnAddressCheck,
// which are the form's own handlers unless replaced: the offer goes out as
// "cennab.PDF" by the program's own mail sending, or as "nabmxv.PDF" to
// the desktop's mail client; the address book list and the address check
// sit on the form.
//
// A success is said only when the file was written whole; a failure is
// said with its reason, and an existing file is replaced only after the
// user agreed.
//
// Thread rule: user-interface thread.

#include <functional>
#include <string>

#include "app/offer_mail.h"
#include "platform/gui/dialog_form.h"

class TAddressBookList;
class TBandRep;
class TDbConnection;
class TLabel;
class TReportExport;
class TRpPreview;
class TscButton;
class TscImageButton;
class TscComboBox;
class TscEdit;
class TscMemo;
class TscSpinEdit;
class TscTrackBar;
class TVcDirDlg;

// The name of the PDF of "do složky", without its extension ".PDF".
constexpr const char* kOfferPdfName = "nabmxv";

// The offer's PDF in `Folder` (a system path, with or without a trailing
// "/"): Folder + "/nabmxv" (the export adds ".PDF").
std::string OfferPdfBase(const std::string& Folder);

class TForm6 : public TDialogForm {
 public:
  explicit TForm6(TComponent* AOwner);
  ~TForm6() override;

  // How the form says a message ("chyba": one "OK"); Information chooses
  // the information icon instead of the stop sign.
  static std::function<void(const std::string& Text, bool Information)>& MessageProc();
  // How it asks a yes/no question: true for the first button. The first
  // button replaces a file, so Enter gives the second (keeps the file).
  static std::function<bool(const std::string& Text, const std::string& First,
                            const std::string& Second)>&
  QuestionProc();
  // How a folder is chosen, when set: starts at Folder; false when
  // cancelled, else the folder in Folder. Unset (the default), the form's
  // own folder dialog VcDirDlg1 asks.
  static std::function<bool(std::string& Folder)>& FolderProc();

  // The report being previewed (the offer report's preview event sets it
  // and attaches its printer object to RpPreview1).
  TBandRep* Report = nullptr;
  // Shows the report's pages in the preview.
  void ShowReport(TBandRep* Value);

  // Writes the previewed offer as a PDF: `FileBase` + ".PDF" (a system
  // path without the extension), one Flate-compressed page image per page
  // of the preview's run; the preview shows page 1 again afterwards. True
  // when the whole file was written; otherwise the export has said why,
  // LastExportError holds the reason and no file of that name is left
  // (an existing one stays as it was).
  bool ExportOfferPdf(const std::string& FileBase);
  const std::string& LastExportError() const { return lastExportError_; }

  // For whom the offer is: the customer box's text, the workstation number
  // and its cost centre at the time of the offer.
  std::string OfferCustomer;
  std::string OfferPcNumber;
  std::string OfferCostCentre;

  // Where the form keeps its settings (the program's ini file) and the
  // program's folder (the folder proposed first, "dok.pdf"); system paths.
  std::string IniFileName;
  std::string AppDir;

  // The settings of a mail sending that are not the form's own: the
  // connection of the protocol row, the address book file, the service ini
  // file, the server's port and the client's time limit (see
  // TOfferMailRequest). The form fills in the addresses, the customer, the
  // extra text, the workstation and the PDF at every sending.
  TOfferMailRequest MailSettings;
  // The result of the last sending by the program ("odeslat e-mail
  // programem") and of the last hand-off to the mail client.
  TOfferMailResult LastMail;
  std::string LastMailClientMessage;

  // The hooks of the buttons (the form's handlers below by default).
  TNotifyEvent OnSendMail;
  TNotifyEvent OnMailClient;
  TNotifyEvent OnAddressBook;
  TNotifyEvent OnAddressCheck;

  // Handlers.
  void FormShow();
  void FormClose();
  void Button2Click();   // "tisk"
  void scButton3Click();  // "do složky"
  void scTrackBar1Change();
  void scButton9Click();  // "<<"
  void scButton8Click();  // "<"
  void scButton7Click();  // ">"
  void scButton6Click();  // ">>"
  void RpPreview1PageAvailable();
  void scButton2Click();        // "odeslat e-mail programem"
  void scButton4Click();        // "odeslat e-mail poštovním klientem"
  void scImageButton1Click();   // the address book shown or hidden
  void scEdit1Change();         // the address check
  void scEdit1Enter();          // the address book hidden

  TRpPreview* RpPreview1 = nullptr;
  TscComboBox* scComboBox1 = nullptr;
  TscTrackBar* scTrackBar1 = nullptr;
  TscEdit* scEdit1 = nullptr;
  TscImageButton* scImageButton1 = nullptr;
  TAddressBookList* VcListBox1 = nullptr;
  TscMemo* scMemo1 = nullptr;
  TLabel* Label7 = nullptr;
  TscSpinEdit* pocvt = nullptr;
  TLabel* Label4 = nullptr;
  TLabel* Label5 = nullptr;
  TLabel* Label6 = nullptr;
  TscButton* scButton9 = nullptr;
  TscButton* scButton8 = nullptr;
  TscButton* scButton7 = nullptr;
  TscButton* scButton6 = nullptr;
  TscButton* scButton3 = nullptr;
  TscButton* scButton2 = nullptr;
  TscButton* scButton4 = nullptr;
  TscButton* Button2 = nullptr;
  TscButton* scButton1 = nullptr;
  TReportExport* ReportExport1 = nullptr;
  // The folder dialog of "do složky" ("Tervan05 - složka pro doklad"): new
  // folders allowed, opened with the explode effect in the middle of the
  // active window. Its InitialDir and Path (the folder chosen last, "" at
  // first) are kept in the ini file with the form's other settings.
  TVcDirDlg* VcDirDlg1 = nullptr;

 private:
  void RestoreSettings();
  void SaveSettings();
  void ShowPageLabels();
  std::string lastExportError_;
};
