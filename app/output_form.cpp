/*
 * Runs the window that previews an offer report and sends it to a printer, to a PDF in a chosen
 * folder, to the program's own mail or to the desktop's mail client. The constructor builds and
 * wires the controls; showing the window reads the stored settings and closing it writes them
 * back. Printing and exporting both work on the report's own printer object, so each attaches it
 * to the preview afresh and refreshes the page labels. The three PDF paths share ExportOfferPdf,
 * which leaves its reason for a failure in lastExportError_. Messages and questions pass through
 * replaceable functions held in static variables.
 */
#include "app/output_form.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "app/address_book.h"
#include "app/address_book_list.h"
#include "app/failure_texts.h"
#include "app/offer_mail_client.h"
#include "app/program_dialogs.h"
#include "app/program_skin.h"
#include "export/report_export.h"
#include "platform/gui/label.h"
#include "platform/os/printers.h"
#include "platform/report/band_rep.h"
#include "platform/report/preview.h"
#include "platform/report/rp_printer.h"
#include "platform/rtl/ini_file.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/safe_file.h"
#include "platform/rtl/text.h"
#include "ui/skin/skin_button.h"
#include "ui/skin/skin_combo_box.h"
#include "ui/skin/skin_edit.h"
#include "ui/skin/skin_memo.h"
#include "ui/skin/skin_track_bar.h"
#include "ui/visual/vc_dir_dlg.h"
#include "util/helpers.h"

namespace {

constexpr const char* kSection = "TForm6";

// The form's message dialog "chyba" (caption "Tervan05"), in the program's
// look.
// With two buttons, defaultButton (1 or 2) is the one Enter presses.
void RunDialog(const std::string& text, TProgramIcon icon, const std::string& first,
               const std::string& second, bool& yes, int defaultButton = 0) {
  // An empty second text means a dialog with one button, and defaultButton is then ignored. In
  // both forms yes becomes true only for mrOk, so any other result counts as a no.
  if (second.empty())
    yes = ProgramMessageDialog("Tervan05", text, icon, {{first, mrOk}}) == mrOk;
  else
    yes = ProgramMessageDialog("Tervan05", text, icon, {{first, mrOk}, {second, mrCancel}},
                               defaultButton) == mrOk;
}

}  // namespace

std::string OfferPdfBase(const std::string& Folder) {
  std::string base = Folder;
  // The test for an empty string has to come first, because back() on an empty string is
  // undefined. "/data/offers" and "/data/offers/" both give "/data/offers/nabmxv".
  if (base.empty() || base.back() != '/') base += '/';
  return base + kOfferPdfName;
}

std::function<void(const std::string&, bool)>& TForm6::MessageProc() {
  // The function lives in a static variable and is returned by reference, so assigning to
  // MessageProc() replaces it for every TForm6. The callers in this form test it before calling,
  // so an empty function silences the messages.
  static std::function<void(const std::string&, bool)> proc = [](const std::string& text,
                                                                 bool information) {
    bool yes = false;
    RunDialog(text, information ? TProgramIcon::Information : TProgramIcon::Stop, "OK", "", yes);
  };
  return proc;
}

std::function<bool(const std::string&, const std::string&, const std::string&)>&
TForm6::QuestionProc() {
  static std::function<bool(const std::string&, const std::string&, const std::string&)> proc =
      [](const std::string& text, const std::string& first, const std::string& second) {
        // The form's questions ask before replacing a file: Enter keeps it.
        bool yes = false;
        RunDialog(text, TProgramIcon::Question, first, second, yes, 2);
        return yes;
      };
  return proc;
}

std::function<bool(std::string&)>& TForm6::FolderProc() {
  // Starts out empty on purpose: scButton3Click takes an empty function as the sign to open
  // VcDirDlg1 instead.
  static std::function<bool(std::string&)> proc;
  return proc;
}

TForm6::TForm6(TComponent* AOwner) : TDialogForm(AOwner) {
  SetName("Form6");
  SetCaption("Tervan05 tisk - náhled výstupu");
  SetBorderStyle(bsDialog);
  SetPosition(poOwnerFormCenter);
  // Button2Click and scButton3Click go no further than their first steps unless Tag is 1, and both
  // mail handlers write a fresh PDF only then.
  SetTag(1);
  // The skinned frame holds every control, under its title bar.
  const TProgramSkin skin = PutProgramSkin(this, false, 760, 604);
  TWinControl* host = skin.Host;
  const int top = skin.TitleArea;
  IniFileName = ChangeFileExt(ProgramFileName(), ".ini");
  AppDir = GetAppDir();

  // Both helpers take y measured from below the title bar and add top themselves. Controls made
  // directly with Make have to add top in their own coordinates, or they slide up under the title
  // bar.
  auto label = [this, host, top](int x, int y, int w, const std::string& caption) {
    auto* l = Make<TLabel>(x, top + y, w, 16, host);
    l->SetCaption(caption);
    return l;
  };
  auto button = [this, host, top](const char* name, int x, int y, int w,
                                  const std::string& caption) {
    auto* b = Make<TscButton>(x, top + y, w, 25, host);
    b->SetName(name);
    b->SetCaption(caption);
    return b;
  };

  label(8, 8, 180, "Výstup na tiskárnu");
  scComboBox1 = Make<TscComboBox>(8, top + 26, 180, 21, host);
  scComboBox1->SetName("scComboBox1");
  scComboBox1->SetStyle(csDropDownList);
  label(8, 54, 110, "Počet výtisků:");
  pocvt = Make<TscSpinEdit>(120, top + 52, 40, 21, host);
  pocvt->SetName("pocvt");
  // These limits do not replace the check in Button2Click, which reads the field's text and not
  // its value.
  pocvt->SetMinValue(1);
  pocvt->SetMaxValue(9);
  pocvt->SetValue(1);
  pocvt->SetMaxLength(1);

  label(8, 84, 60, "Zoom");
  scTrackBar1 = Make<TscTrackBar>(8, top + 100, 180, 24, host);
  scTrackBar1->SetName("scTrackBar1");
  scTrackBar1->SetMin(30);
  scTrackBar1->SetMax(300);
  scTrackBar1->SetPosition(50);
  scTrackBar1->SetPageSize(30);
  scTrackBar1->SetLineSize(2);
  scTrackBar1->SetFrequency(30);
  // The handler is attached after the range and position are set, because it uses RpPreview1,
  // which is still null at this point and is created further down. Moving the slider by code
  // before then must not reach the handler.
  scTrackBar1->OnChange = [this](TObject*) { scTrackBar1Change(); };

  scButton9 = button("scButton9", 8, 130, 40, "<<");
  scButton9->SetHint("první");
  scButton8 = button("scButton8", 50, 130, 40, "<");
  scButton8->SetHint("předešlá");
  scButton7 = button("scButton7", 106, 130, 40, ">");
  scButton7->SetHint("další");
  scButton6 = button("scButton6", 148, 130, 40, ">>");
  scButton6->SetHint("poslední");
  Label4 = label(60, 160, 30, "0");
  Label4->SetName("Label4");
  Label4->SetAlignment(taRightJustify);
  Label5 = label(94, 160, 10, "/");
  Label5->SetName("Label5");
  Label6 = label(106, 160, 40, "0");
  Label6->SetName("Label6");

  label(8, 190, 60, "E-mail");
  scEdit1 = Make<TscEdit>(8, top + 208, 152, 21, host);
  scEdit1->SetName("scEdit1");
  scImageButton1 = Make<TscImageButton>(164, top + 206, 24, 25, host);
  scImageButton1->SetName("scImageButton1");
  PutPictureButtonFaces(scImageButton1, "...", 24, 25);
  scImageButton1->SetHint("historie vepsaných adres");
  scImageButton1->SetShowHint(true);
  VcListBox1 = new TAddressBookList(this);
  VcListBox1->SetParent(host);
  // Drops down under the address field, over the preview where it is wider
  // than the column.
  VcListBox1->SetBounds(8, top + 232, VcListBox1->Width(), VcListBox1->Height());
  VcListBox1->SetVisible(false);
  VcListBox1->OnChoose = [this](const std::string& address) { scEdit1->SetText(address); };
  VcListBox1->Opener = scImageButton1;
  Label7 = label(8, 360, 180, "Doplňující text e-mailu");
  Label7->SetName("Label7");
  Label7->SetVisible(false);
  scMemo1 = Make<TscMemo>(8, top + 378, 180, 80, host);
  scMemo1->SetName("scMemo1");
  scMemo1->SetVisible(false);

  scButton3 = button("scButton3", 8, 466, 180, "do složky");
  scButton2 = button("scButton2", 8, 494, 180, "odeslat e-mail programem");
  scButton4 = button("scButton4", 8, 522, 180, "odeslat e-mail poštovním klientem");
  Button2 = button("Button2", 8, 550, 88, "tisk");
  scButton1 = button("scButton1", 100, 550, 88, "zpět");

  RpPreview1 = new TRpPreview(this);
  RpPreview1->SetName("RpPreview1");
  RpPreview1->SetParent(host);
  RpPreview1->SetBounds(196, top, 564, 604);
  RpPreview1->SetAlign(alRight);
  // This zoom lasts only until the window is shown, when FormShow applies the slider's position.
  RpPreview1->SetZoom(90);
  RpPreview1->OnPageAvailable = [this](TObject*) { RpPreview1PageAvailable(); };
  OnResize = [this, host](TObject*) {
    // The left column takes 196 pixels and the preview gets the rest, but at least 100. A host 760
    // wide gives 564, the width set above; a host 250 wide would leave 54 and so gives 100.
    RpPreview1->SetWidth(std::max(100, host->ClientWidth() - 196));
  };

  ReportExport1 = new TReportExport(this);
  ReportExport1->SetName("ReportExport1");
  VcDirDlg1 = new TVcDirDlg(this);
  VcDirDlg1->SetName("VcDirDlg1");
  VcDirDlg1->AllowNewDir = true;
  VcDirDlg1->SetCaptionTitle("Tervan05 - složka pro doklad");
  VcDirDlg1->PathCaption = "&Cesta:";
  VcDirDlg1->DriveCaption = "&Jednotka:";
  VcDirDlg1->NewFolderCaption = "&Nová složka";
  VcDirDlg1->NamePrompt = "Název:";
  VcDirDlg1->Effect = deExplode;
  VcDirDlg1->RelatePos = brActiveWindow;
  // A new folder that could not be made is said in the program's words.
  VcDirDlg1->OnFolderError = [this](TObject*) {
    if (MessageProc())
      MessageProc()(FolderFailureText(VcDirDlg1->FolderErrorName, VcDirDlg1->FolderErrorCode),
                    false);
  };

  scButton9->OnClick = [this](TObject*) { scButton9Click(); };
  scButton8->OnClick = [this](TObject*) { scButton8Click(); };
  scButton7->OnClick = [this](TObject*) { scButton7Click(); };
  scButton6->OnClick = [this](TObject*) { scButton6Click(); };
  scButton3->OnClick = [this](TObject*) { scButton3Click(); };
  Button2->OnClick = [this](TObject*) { Button2Click(); };
  scButton1->OnClick = [this](TObject*) { Close(); };
  // The click looks up the hook at the moment it happens and does not keep a copy, so a hook
  // replaced after construction takes effect at once. An emptied hook makes the button do nothing.
  // The same holds for the mail client, the address book and the address check.
  scButton2->OnClick = [this](TObject* s) {
    if (OnSendMail) OnSendMail(s);
  };
  scButton4->OnClick = [this](TObject* s) {
    if (OnMailClient) OnMailClient(s);
  };
  scImageButton1->OnClick = [this](TObject* s) {
    if (OnAddressBook) OnAddressBook(s);
  };
  scEdit1->OnChange = [this](TObject* s) {
    if (OnAddressCheck) OnAddressCheck(s);
  };
  scEdit1->OnEnter = [this](TObject*) { scEdit1Enter(); };
  OnSendMail = [this](TObject*) { scButton2Click(); };
  OnMailClient = [this](TObject*) { scButton4Click(); };
  OnAddressBook = [this](TObject*) { scImageButton1Click(); };
  OnAddressCheck = [this](TObject*) { scEdit1Change(); };
  OnShow = [this](TObject*) { FormShow(); };
  OnClose = [this](TObject*, TCloseAction&) { FormClose(); };

  // The installed printers; none chosen until the stored choice is read.
  for (const std::string& name : InstalledPrinters()) scComboBox1->Items()->Add(name);
  scComboBox1->SetItemIndex(-1);
  SetWindowState(wsMaximized);
}

TForm6::~TForm6() {
  // The printer object is obtained from the report and is not owned by this form, so the preview
  // lets go of it before the form's parts are taken down.
  if (RpPreview1) RpPreview1->SetPrinter(nullptr);
}

void TForm6::RestoreSettings() {
  TIniFile ini(IniFileName);
  const std::string printer = ini.ReadString(kSection, "scComboBox1_Text", "");
  // The stored name decides, since positions shift when printers are added or removed. The stored
  // position is used only if no name was stored and it lies within the list. With the name of a
  // printer that is gone the index stays -1, even if a position was stored too, and Button2Click
  // then asks for a choice.
  int index = scComboBox1->Items()->IndexOf(printer);
  if (index < 0 && printer.empty()) {
    const int stored = ini.ReadInteger(kSection, "scComboBox1_ItemIndex", -1);
    if (stored >= 0 && stored < scComboBox1->Items()->Count()) index = stored;
  }
  scComboBox1->SetItemIndex(index);
  scTrackBar1->SetPosition(ini.ReadInteger(kSection, "scTrackBar1_Position", 50));
  RpPreview1->SetZoom(ini.ReadInteger(kSection, "RpPreview1_Zoom", scTrackBar1->Position()));
  VcDirDlg1->InitialDir = ini.ReadString(kSection, "VcDirDlg1_InitialDir", "");
  VcDirDlg1->Path = ini.ReadString(kSection, "VcDirDlg1_Path", "");
}

void TForm6::SaveSettings() {
  // Settings that cannot be written are reported and the exception ends here, so FormClose still
  // goes on to detach the preview.
  try {
    TIniFile ini(IniFileName);
    ini.WriteString(kSection, "scComboBox1_Text", scComboBox1->GetText());
    ini.WriteInteger(kSection, "scComboBox1_ItemIndex", scComboBox1->ItemIndex());
    ini.WriteInteger(kSection, "scTrackBar1_Position", scTrackBar1->Position());
    ini.WriteInteger(kSection, "RpPreview1_Zoom", RpPreview1->Zoom());
    ini.WriteString(kSection, "VcDirDlg1_InitialDir", VcDirDlg1->InitialDir);
    ini.WriteString(kSection, "VcDirDlg1_Path", VcDirDlg1->Path);
  } catch (const Exception& e) {
    if (MessageProc()) MessageProc()("Nastavení náhledu se nepodařilo uložit: " + e.Message(), false);
  }
}

void TForm6::ShowReport(TBandRep* Value) {
  Report = Value;
  // A null report is allowed and empties the preview. The labels come last because they read the
  // page number and count back from the preview.
  RpPreview1->SetPrinter(Value ? Value->Printer() : nullptr);
  ShowPageLabels();
}

void TForm6::FormShow() {
  // Shown maximised, as designed: a size given to the hidden window since
  // its creation has set its state back to normal.
  SetWindowState(wsMaximized);
  // The settings are read at every showing and not in the constructor, so a changed IniFileName
  // counts as long as it is set before the window is shown.
  RestoreSettings();
  scMemo1->Clear();
  scMemo1->SetVisible(false);
  Label7->SetVisible(false);
  const std::string stale = AppDir + "dok.pdf";
  if (FileExists(stale)) DeleteFile(stale);
  scEdit1->SetText("");
  // The slider has the last word over the zoom that RestoreSettings has just read, so the slider
  // and the preview agree when the window opens.
  RpPreview1->SetZoom(scTrackBar1->Position());
  // The check is called directly so that the mail button and the extra text match the emptied
  // address, whether or not setting the text raised a change event.
  if (OnAddressCheck) OnAddressCheck(this);
}

void TForm6::FormClose() {
  VcListBox1->CloseList();
  SaveSettings();
  // The preview gives up the printer here, while Report keeps its value. Showing pages again after
  // closing therefore needs a new ShowReport call.
  RpPreview1->SetPrinter(nullptr);
}

void TForm6::ShowPageLabels() {
  Label4->SetCaption(std::to_string(RpPreview1->PageNumber()));
  Label6->SetCaption(std::to_string(RpPreview1->PageCount()));
}

void TForm6::scTrackBar1Change() { RpPreview1->SetZoom(scTrackBar1->Position()); }

void TForm6::scButton9Click() {
  RpPreview1->SetPageNumber(1);
  ShowPageLabels();
}

void TForm6::scButton8Click() {
  // No limit is tested here or in scButton7Click; the requested number goes to the preview as it
  // is. The labels then show the page the preview reports, not the one asked for.
  RpPreview1->SetPageNumber(RpPreview1->PageNumber() - 1);
  ShowPageLabels();
}

void TForm6::scButton7Click() {
  RpPreview1->SetPageNumber(RpPreview1->PageNumber() + 1);
  ShowPageLabels();
}

void TForm6::scButton6Click() {
  RpPreview1->SetPageNumber(RpPreview1->PageCount());
  ShowPageLabels();
}

// Pages can arrive after ShowReport has returned, so the count in Label6 is refreshed with each
// notice.
void TForm6::RpPreview1PageAvailable() { ShowPageLabels(); }

void TForm6::Button2Click() {
  if (scComboBox1->ItemIndex() < 0) {
    if (MessageProc()) MessageProc()("Není vybrána tiskárna pro výstup!", false);
    return;
  }
  if (Tag() != 1 || !Report) return;
  const std::string copiesText = Trim(pocvt->GetText());
  // The text must be exactly one digit from 1 to 9 once blanks around it are trimmed. " 3 " gives
  // '3' - '0' = 3, while "", "0", "12" and "x" all give 0, which stands for unusable and is
  // refused below.
  const int copies = copiesText.size() == 1 && copiesText[0] >= '1' && copiesText[0] <= '9'
                         ? copiesText[0] - '0'
                         : 0;
  if (copies == 0) {
    if (MessageProc()) MessageProc()("Počet výtisků musí být číslo od 1 do 9!", false);
    return;
  }
  TRpPrinter* printer = Report->Printer();
  // The position in the combo box goes straight in as the printer index, so the list must stay in
  // the order InstalledPrinters() gave.
  printer->SetPrinterIndex(scComboBox1->ItemIndex());
  printer->SetCopies(copies);
  // The printer object is shared with the preview and later runs, so its copy count must not stay
  // raised. The destructor sets it back to 1 however the function is left, including by an
  // exception that neither handler catches.
  struct Reset {
    TRpPrinter* p;
    ~Reset() { p->SetCopies(1); }
  } reset{printer};
  try {
    Report->Print();
  } catch (const ERpPrintError& e) {
    if (MessageProc()) MessageProc()(PrintFailureText(e.Message()), false);
  } catch (const Exception& e) {
    if (MessageProc())
      MessageProc()(WithDetail("Nabídku se nepodařilo vytisknout.", e.Message()), false);
  }
  // The print ran the report again: the preview shows the new pages.
  RpPreview1->SetPrinter(printer);
  ShowPageLabels();
}

bool TForm6::ExportOfferPdf(const std::string& FileBase) {
  // Cleared at the start so that LastExportError() speaks only of the latest export and is empty
  // after a good one.
  lastExportError_.clear();
  if (!Report) {
    lastExportError_ = "Není připravena žádná nabídka.";
    return false;
  }
  // The pages are exported at zoom 100 whatever the report was set to, and its own value is put
  // back afterwards: a report at 75 goes to 100 for the export and returns to 75.
  const int zoom = Report->Zoom();
  Report->SetZoom(100);
  ReportExport1->SetReport(Report);
  const bool written = ReportExport1->ExportToPDF(FileBase, true, false);
  Report->SetZoom(zoom);
  if (!written) lastExportError_ = ReportExport1->LastError();
  // The printer is attached again after a failed export as well, so the preview does not depend on
  // the outcome.
  RpPreview1->SetPrinter(Report->Printer());
  ShowPageLabels();
  return written;
}

void TForm6::scButton3Click() {
  const std::string last = VcDirDlg1->Path;
  // The dialog starts in the folder chosen last if that still exists, otherwise in the program's
  // folder. A folder that was removed in the meantime is therefore not offered.
  VcDirDlg1->InitialDir = !last.empty() && DirectoryExists(last) ? last : AppDir;
  std::string folder = VcDirDlg1->InitialDir;
  if (FolderProc()) {
    if (!FolderProc()(folder)) return;
    // A folder chosen through the replacement function is stored in Path too, so it is proposed
    // next time and SaveSettings keeps it just like one from the dialog.
    VcDirDlg1->Path = folder;
  } else {
    if (!VcDirDlg1->Execute()) return;
    folder = VcDirDlg1->Path;
  }
  if (Tag() != 1) return;
  const std::string base = OfferPdfBase(folder);
  const std::string file = base + ".PDF";
  // An existing file is kept unless the question is answered with its first button. If no question
  // function is set the answer counts as no, and the handler ends without a message.
  if (FileExists(file) &&
      !(QuestionProc() &&
        QuestionProc()("Soubor " + std::string(kOfferPdfName) + ".PDF ve složce " + folder +
                           " již existuje.\r\nPřepsat ho?",
                       "přepsat", "storno")))
    return;
  // The folder is a system path: the platform's check finds it on disk.
  if (const int error = DirectoryWriteError(folder.empty() ? "." : folder)) {
    const std::string reason = error == EACCES || error == EROFS || error == EPERM
                                   ? std::string("Do složky nemáte právo zapisovat.")
                               : error == ENOENT || error == ENOTDIR
                                   ? std::string("Složka neexistuje.")
                                   : SystemErrorText(error);
    if (MessageProc())
      MessageProc()("Nabídku nelze uložit do složky " + folder + ".\r\n" + reason, false);
    return;
  }
  // The export says its own failures; success only for a whole file.
  if (!ExportOfferPdf(base)) return;
  if (MessageProc())
    MessageProc()("Nabídka úspěšně uložena do " + std::string(kOfferPdfName) + ".PDF!", true);
}

void TForm6::scEdit1Change() {
  // The check has three outcomes. Without a value the controls stay as they are; true enables
  // sending and shows the extra text field with its label, false disables and hides them together.
  const std::optional<bool> valid = CheckAddressField(scEdit1->GetText());
  if (!valid) return;
  scButton2->SetEnabled(*valid);
  scMemo1->SetVisible(*valid);
  Label7->SetVisible(*valid);
}

void TForm6::scEdit1Enter() {
  if (VcListBox1->Visible()) VcListBox1->CloseList();
}

void TForm6::scImageButton1Click() {
  // The file name is passed on at every click, so a changed MailSettings.AddressBookFile is used
  // the next time the list opens.
  VcListBox1->FileName = MailSettings.AddressBookFile;
  VcListBox1->Toggle(OfferCustomer);
}

void TForm6::scButton2Click() {
  // Reset first, so that a return for an empty address does not leave the result of an earlier
  // sending in LastMail.
  LastMail = TOfferMailResult();
  if (scEdit1->GetText().empty()) {
    if (MessageProc()) MessageProc()("Není uvedena e-mail adresa!", false);
    return;
  }
  // A bad address is refused before the offer is written or anything goes
  // out; the sending itself says so in its own words.
  TOfferMailRequest request = MailSettings;
  request.Addresses = scEdit1->GetText();
  request.Customer = OfferCustomer;
  request.PcNumber = OfferPcNumber;
  request.CostCentre = OfferCostCentre;
  request.ExtraText = scMemo1->Lines()->Text();
  // This name must equal the base passed to ExportOfferPdf below plus ".PDF", otherwise the
  // sending would look for a file the export did not write.
  request.PdfFile = AppDir + "cennab.PDF";
  // The conditions run from left to right, so a bad address prevents the export altogether. The
  // deletion matters because a failed export leaves an existing file of that name in place.
  if (Tag() == 1 && FirstBadAddressItem(request.Addresses).empty() &&
      !ExportOfferPdf(AppDir + "cennab")) {
    // The export has said why; the sending names the missing file in the
    // protocol as a failure rather than mailing an older offer.
    DeleteFile(request.PdfFile);
  }
  LastMail = SendOfferMail(request);
  if (!LastMail.Message.empty() && MessageProc())
    MessageProc()(LastMail.Message, LastMail.Information);
}

void TForm6::scButton4Click() {
  LastMailClientMessage.clear();
  const std::string pdf = AppDir + std::string(kOfferPdfName) + ".PDF";
  // In contrast to scButton2Click, a failed export ends the matter here and nothing is handed to
  // the mail client. The reason is kept in LastMailClientMessage for the caller.
  if (Tag() == 1 && !ExportOfferPdf(AppDir + kOfferPdfName)) {
    LastMailClientMessage = "Chyba při odesílání e-mailu!\r" + LastExportError();
    return;  // the export has said why
  }
  const TMailClientResult result =
      HandOfferToMailClient(pdf, scEdit1->GetText(), MailSettings.ServiceIniFile);
  LastMailClientMessage = result.Message;
  if (!result.Message.empty() && MessageProc()) MessageProc()(result.Message, false);
}
