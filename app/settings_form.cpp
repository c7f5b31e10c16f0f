/*
 * Builds the settings dialog in code, checks what is typed into it, and restarts the program once
 * new settings are stored. The constructor makes the controls and registers their properties with
 * a form storage, which keeps them in an ini file. The main form's button handler backs that file
 * up, gives its name to the storage and shows the dialog; closing with OK activates the storage so
 * that it saves. After that RestartForNewSettings settles unsaved work, starts a new copy and ends
 * this one, so the order of its steps matters.
 */
#include "app/settings_form.h"

#include <cmath>
#include <memory>

#include "app/main_form.h"
#include "app/program_dialogs.h"
#include "app/program_skin.h"
#include "app/single_copy.h"
#include "db/components/query.h"
#include "platform/gui/application.h"
#include "platform/gui/label.h"
#include "platform/gui/window_system.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/paths.h"
#include "ui/skin/skin_button.h"
#include "ui/skin/skin_check_box.h"
#include "ui/skin/skin_edit.h"
#include "ui/skin/skin_group_box.h"
#include "ui/visual/global_hot_key.h"
#include "util/form_storage.h"
#include "util/helpers.h"

namespace {

// The form made last, for TForm2::Current(). It is not owned here, and the destructor clears it
// only if it still points to the form being destroyed.
TForm2* current = nullptr;

// Ctrl+Alt+F9.
constexpr TShortCut kWriteBoxesHotKey = 49272;

// The keys the stored properties are written under, in this order.
const char* const kStoredProps[] = {
    "ds.Text",       "os.Text",        "so.Text",          "cpc.Text",         "cst.Text",
    "mj.Text",       "obl.Text",       "dea.Text",         "szn.Text",         "nm.Text",
    "povol.Checked", "povol2.Checked", "pristupc.Checked", "pristupv.Checked", "ds2.Text",
    "ds3.Text",      "os2.Text",       "os3.Text"};

// A number field: digits and Backspace only (anything else is refused with
// a beep); left empty it holds "0". The digits stay as typed: the
// workstation's number names its work tables and locks, so "07" is never
// turned into "7".
void MakeNumberEdit(TscEdit* Edit) {
  // Key code 8 is Backspace. Setting Key to 0 swallows the keystroke.
  Edit->OnKeyPress = [](TObject*, char& Key) {
    if ((Key >= '0' && Key <= '9') || Key == 8) return;
    MessageBeep(0);
    Key = 0;
  };
  Edit->OnExit = [Edit](TObject*) {
    const std::string text = Edit->GetText();
    if (text.empty() || text == "-") Edit->SetText("0");
  };
}

// False also when either file cannot be read. The cancel path relies on this: a settings file that
// has gone missing counts as changed and is restored from the backup.
bool SameFileContents(const std::string& A, const std::string& B) {
  auto read = [](const std::string& name, std::string& out) {
    std::FILE* f = std::fopen(MapFilePath(name).c_str(), "rb");
    if (!f) return false;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    // fread returns 0 both at the end of the file and on an error, so ferror has to tell a
    // complete read from a broken one.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
  };
  std::string a, b;
  return read(A, a) && read(B, b) && a == b;
}

}  // namespace

// Returns a reference to the one shared function object, so a caller can put another function in
// place of the dialog. It may also be set empty, which is why its users test it before calling.
std::function<void(const std::string&)>& TForm2::MessageProc() {
  static std::function<void(const std::string&)> proc = [](const std::string& text) {
    ProgramMessageDialog("Mixolvar", text, TProgramIcon::Warning, {{"OK", mrOk}});
  };
  return proc;
}

TForm2* TForm2::Current() { return current; }

TForm2::TForm2(TComponent* AOwner) : TForm(AOwner) {
  SetName("Form2");
  SetCaption("Mixolvar - nastavení");
  SetBorderStyle(bsDialog);
  SetBorderIcons({biSystemMenu});
  SetPosition(poMainFormCenter);
  // The skinned frame holds every control, under its title bar.
  const TProgramSkin skin = PutProgramSkin(this, true, 482, 430);
  OnShow = [this](TObject* s) { FormShow(s); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  OnCloseQuery = [this](TObject* s, bool& c) { FormCloseQuery(s, c); };

  // The storage takes over the form's show, close and destroy events when
  // it is read with the form: the controls are made as the form is loaded.
  LoadComponent(this, [this, &skin] {
    // The helpers below keep the layout in design coordinates. Only controls placed directly on
    // the skinned frame add the title area; those inside a group box are positioned relative to
    // the box.
    auto group = [this, &skin](const char* name, const char* caption, int top, int height) {
      auto* g = new TscGroupBox(this);
      g->SetName(name);
      g->SetParent(skin.Host);
      g->SetGroupCaption(caption);
      g->SetBounds(8, skin.TitleArea + top, 466, height);
      return g;
    };
    auto label = [this](TWinControl* parent, const char* caption, int left, int top) {
      auto* l = new TLabel(this);
      l->SetParent(parent);
      l->SetCaption(caption);
      l->SetLeft(left);
      // Three pixels lower than the top passed in, which lines the text up with the 21 pixel high
      // edit of the same row.
      l->SetTop(top + 3);
      return l;
    };
    auto edit = [this, &label](TWinControl* parent, const char* name, const char* caption,
                               int labelLeft, int left, int top, int width, const char* text) {
      auto* e = new TscEdit(this);
      // The name is part of the stored key: "ds.Text" in kStoredProps refers to the control named
      // here, so renaming one without the other loses the setting.
      e->SetName(name);
      e->SetParent(parent);
      e->SetBounds(left, top, width, 21);
      e->SetText(text);
      label(parent, caption, labelLeft, top)->SetFocusControl(e);
      return e;
    };
    auto number = [&edit](TWinControl* parent, const char* name, const char* caption, int labelLeft,
                          int left, int top) {
      TscEdit* e = edit(parent, name, caption, labelLeft, left, top, 56, "0");
      MakeNumberEdit(e);
      return e;
    };

    TscGroupBox* mixtures = group("scGroupBox1", " Identifikace směsi ", 8, 100);
    ds = number(mixtures, "ds", "1. Číslo druhu směsi:", 10, 158, 18);
    os = number(mixtures, "os", "1. Číslo odrůdy směsi:", 236, 392, 18);
    ds2 = number(mixtures, "ds2", "2. Číslo druhu směsi:", 10, 158, 44);
    os2 = number(mixtures, "os2", "2. Číslo odrůdy směsi:", 236, 392, 44);
    ds3 = number(mixtures, "ds3", "3. Číslo druhu směsi:", 10, 158, 70);
    os3 = number(mixtures, "os3", "3. Číslo odrůdy směsi:", 236, 392, 70);

    TscGroupBox* stock = group("scGroupBox2", " Sklad pro objednávky ", 114, 48);
    so = number(stock, "so", "Číslo vykrývacího střediska - sklad:", 10, 250, 18);

    TscGroupBox* other = group("scGroupBox3", " Ostatní nastavení ", 168, 126);
    cpc = number(other, "cpc", "Číslo PC mixolvar:", 10, 158, 18);
    cst = number(other, "cst", "Číslo střediska mixolvar:", 10, 158, 44);
    dea = number(other, "dea", "Číslo dealera mixolvar:", 10, 158, 70);
    // The numbers are written into text columns of the shared tables (the
    // history's pc and stredisko, the order queue's dealer and sklad): no
    // more characters than those hold.
    cpc->SetMaxLength(2);
    cst->SetMaxLength(4);
    dea->SetMaxLength(6);
    so->SetMaxLength(6);
    mj = edit(other, "mj", "Měrná jednotka:", 236, 340, 18, 40, "kg");
    mj->SetCharCase(ecLowerCase);
    mj->SetMaxLength(2);
    obl = edit(other, "obl", "Obal:", 236, 340, 44, 108, "pytle");
    obl->SetCharCase(ecLowerCase);
    obl->SetMaxLength(10);
    szn = edit(other, "szn", "Sezona:", 236, 340, 70, 56, "1/07");
    szn->SetCharCase(ecLowerCase);
    szn->SetMaxLength(4);
    // Remembers the text to go back to if the new one is refused. While a check is running the
    // entry is ignored, because focus returning from a warning would otherwise save the refused
    // text as the good one.
    szn->OnEnter = [this](TObject*) {
      if (!seasonChecking_) seasonBefore_ = szn->GetText();
    };
    szn->OnExit = [this](TObject* s) { sznExit(s); };
    nm = edit(other, "nm", "Ident.mořidla:", 236, 340, 96, 108, " nemořeno");
    nm->SetMaxLength(15);

    TscGroupBox* access = group("scGroupBox4", " Přístupy ", 300, 82);
    label(access, "přístup", 200, 14);
    label(access, "zápis", 290, 14);
    auto box = [this](TWinControl* parent, const char* name, int left, int top) {
      auto* b = new TscCheckBox(this);
      b->SetName(name);
      b->SetParent(parent);
      b->SetCaption("");
      b->SetBounds(left, top, 17, 17);
      return b;
    };
    label(access, "Prodejní ceny", 10, 34);
    pristupc = box(access, "pristupc", 210, 36);
    povol = box(access, "povol", 298, 36);
    label(access, "Výkupní ceny", 10, 56);
    pristupv = box(access, "pristupv", 210, 58);
    povol2 = box(access, "povol2", 298, 58);
    // Both write boxes start locked; only the hot key handler enables them.
    povol->SetEnabled(false);
    povol2->SetEnabled(false);
    povol->OnClick = [this](TObject* s) { povolClick(s); };
    povol2->OnClick = [this](TObject* s) { povol2Click(s); };
    pristupc->OnClick = [this](TObject* s) { pristupcClick(s); };
    pristupv->OnClick = [this](TObject* s) { pristupvClick(s); };

    scButton1 = new TscButton(this);
    scButton1->SetName("scButton1");
    scButton1->SetParent(skin.Host);
    scButton1->SetCaption("uložit");
    scButton1->SetBounds(300, skin.TitleArea + 394, 80, 25);
    scButton1->SetModalResult(mrOk);
    scButton1->SetDefault(true);
    scButton2 = new TscButton(this);
    scButton2->SetName("scButton2");
    scButton2->SetParent(skin.Host);
    scButton2->SetCaption("storno");
    scButton2->SetBounds(392, skin.TitleArea + 394, 80, 25);
    scButton2->SetModalResult(mrCancel);
    scButton2->SetCancel(true);

    povolit = new TVcGlobalHotKey(this);
    povolit->SetName("povolit");
    // Kept inactive until FormShow, so the system-wide key is claimed only while the dialog is
    // open.
    povolit->SetActive(false);
    povolit->SetHotKey(kWriteBoxesHotKey);
    povolit->OnKeyDown = [this](TObject* s, std::uint16_t& k, TShiftState sh) {
      povolitKeyDown(s, k, sh);
    };

    FormStorage1 = new TFormStorage(this);
    FormStorage1->BeginLoading();  // read with the form, as from its description
    FormStorage1->SetName("FormStorage1");
    FormStorage1->SetOptions({});
    for (const char* line : kStoredProps) FormStorage1->StoredProps()->Add(line);
  });
  current = this;
}

TForm2::~TForm2() {
  if (current == this) current = nullptr;
}

// Claiming the key can fail when another program holds it. The exception is caught so that the
// dialog still opens.
void TForm2::FormShow(TObject*) {
  try {
    povolit->SetActive(true);
  } catch (const EVcHotKeyError&) {
    // The write boxes stay disabled; everything else can be set.
    if (MessageProc())
      MessageProc()(
          "Klávesovou zkratku Ctrl+Alt+F9 používá jiný program: zápis cen nelze nyní změnit.");
  }
}

void TForm2::FormCloseQuery(TObject*, bool&) {
  // The storage saves after this handler when it is active.
  FormStorage1->SetActive(ModalResult() == mrOk);
}

// Gives the key back to other programs and locks the write boxes again, so the next showing starts
// as the first did.
void TForm2::FormClose(TObject*, TCloseAction&) {
  povolit->SetActive(false);
  povol2->SetEnabled(false);
  povol->SetEnabled(false);
}

// Each press flips both boxes. They start and close disabled, so they stay in step: the first
// press unlocks them and the second locks them again.
void TForm2::povolitKeyDown(TObject*, std::uint16_t&, TShiftState) {
  povol->SetEnabled(!povol->Enabled());
  povol2->SetEnabled(!povol2->Enabled());
}

// Ties sale write access to sale access. With pristupc ticked, povol2 is set to the opposite of
// povol, so ticking povol passes false to povol2. Without pristupc the tick is taken back at once.
void TForm2::povolClick(TObject*) {
  if (!povol->Enabled()) return;
  if (pristupc->Checked())
    povol2->SetChecked(!povol->Checked());
  else
    povol->SetChecked(false);
}

// The mirror of povolClick for purchase prices: pristupv must be ticked for povol2 to stay, and
// povol then gets the opposite value.
void TForm2::povol2Click(TObject*) {
  if (!povol2->Enabled()) return;
  if (pristupv->Checked())
    povol->SetChecked(!povol2->Checked());
  else
    povol2->SetChecked(false);
}

// The two access boxes are kept opposite, so clearing one ticks the other. Ticking sale access
// also withdraws the right to write purchase prices, which would have no access behind it.
void TForm2::pristupcClick(TObject*) {
  if (!pristupc->Enabled()) return;
  pristupv->SetChecked(!pristupc->Checked());
  if (pristupc->Checked()) povol2->SetChecked(false);
}

// The same rule from the other side: ticking purchase access clears sale access and with it the
// right to write sale prices.
void TForm2::pristupvClick(TObject*) {
  if (!pristupv->Enabled()) return;
  pristupc->SetChecked(!pristupv->Checked());
  if (pristupv->Checked()) povol->SetChecked(false);
}

void TForm2::sznExit(TObject*) {
  // A warning shown below can take the focus and so set off this handler again; the flag ends such
  // a nested call at once.
  if (seasonChecking_) return;
  seasonChecking_ = true;
  // Clears the flag on each way out, also when a message or the date code throws. Left set, it
  // would turn off the season check for good.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{seasonChecking_};
  const std::string text = szn->GetText();
  int year = 0, month = 0, day = 0;
  DecodeDate(Now(), year, month, day);
  for (const std::string& warning : SeasonWarnings(text, year))
    if (MessageProc()) MessageProc()(warning);
  // Only a wrong period puts the old text back; a wrong year is merely warned about. In 2007
  // "3/07" is replaced by the remembered text, while "1/06" stays and becomes the text to return
  // to.
  if (SeasonPeriodValid(text))
    seasonBefore_ = text;
  else
    szn->SetText(seasonBefore_);
}

namespace {

// A season text read as a number: "/" (or ",") is the decimal point; a
// text that is no number gives 0.
long double SeasonValue(const std::string& Text) {
  // Works on a copy with a fixed decimal point, so the result does not depend on the user's
  // regional settings and the global settings stay unchanged. "1/07" becomes "1.07" and reads as
  // 1.07.
  TFormatSettings point = FormatSettings;
  point.DecimalSeparator = '.';
  return StrToFloatDef(ReplaceAllText(ReplaceAllText(Text, "/", "."), ",", "."), 0, point);
}

}  // namespace

bool SeasonPeriodValid(const std::string& Text) {
  // The part before the slash is the period: "2/07" gives 2 and passes. "-1/07" gives -1 and a
  // text that is no number gives 0, so both fail.
  const long double whole = std::trunc(SeasonValue(Text));
  return whole == 1 || whole == 2;
}

std::vector<std::string> SeasonWarnings(const std::string& Text, int Year) {
  const long double value = SeasonValue(Text);
  // The two decimals are the year. For "1/07" the fraction is about 0.07, and rounding after the
  // multiplication gives exactly 7, equal to 2007 % 100. "1/7" reads as 1.7 and gives 70, so the
  // year needs its leading zero.
  const long long decimals = std::llround(std::fabs(value - std::trunc(value)) * 100);
  std::vector<std::string> warnings;
  if (!SeasonPeriodValid(Text)) warnings.push_back("POZOR! Období jen 1 nebo 2!");
  if (decimals != Year % 100) warnings.push_back("POZOR! Období ROK neodpovídá aktuelnímu!");
  return warnings;
}

// Builds the line for the new copy from the quoted program path and at most the first two
// parameters.
std::string RestartCommandLine(const std::string& ProgramPath,
                               const std::vector<std::string>& Params) {
  std::string line = "\"" + ProgramPath + "\"";
  for (std::size_t i = 0; i < Params.size() && i < 2; ++i) {
    const std::string& p = Params[i];
    // An empty parameter must be quoted too, or it would vanish from the line and the next one
    // would take its place.
    if (!p.empty() && p.find_first_of(" \t\"") == std::string::npos) {
      line += " " + p;
      continue;
    }
    // Quoted by the rules the command line is split by: a quote doubled.
    std::string quoted = "\"";
    // Doubles each quote inside the parameter: a"b becomes "a""b", and a text with a blank is only
    // wrapped in quotes.
    for (char c : p) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    line += " " + quoted + "\"";
  }
  return line;
}

// --- The main form's settings button ------------------------------------------------

void TForm1::scButton6Click(TObject*) {
  const std::string ini = GetAppDir() + "smesnast.ini";
  const std::string backup = GetAppDir() + "smesnast.ori";
  TModalResult result = mrCancel;
  {
    // The block limits the form's life: it is destroyed, with its storage and hot key, before the
    // restart below begins.
    std::unique_ptr<TForm2> form(new TForm2(this));
    // The copy is taken before the storage learns the file name, so it holds the settings from
    // before the dialog. Without a settings file backedUp is false, and the cancel path then
    // neither restores nor deletes anything.
    const bool backedUp = FileExists(ini) && CopyFileKeepDate(ini, backup);
    form->FormStorage1->SetIniFileName(ini);
    // When the dialog is closed with OK, the storage has been activated during the close query,
    // before this call returns.
    result = form->ShowModal();
    if (result == mrCancel) {
      // Nothing was stored; a file changed meanwhile all the same gets the
      // previous settings back, its date included.
      if (backedUp && !SameFileContents(ini, backup)) CopyFileKeepDate(backup, ini);
      if (backedUp) DeleteFile(backup);
      return;
    }
    // Reached for every result except cancel. The backup has served its purpose, also one left
    // behind by an earlier run.
    if (FileExists(backup)) DeleteFile(backup);
  }
  RestartForNewSettings();
}

void TForm1::RestartForNewSettings() {
  // Each early return from here on leaves this copy running with its old settings, while the new
  // ones already lie in the file. The messages therefore speak of the next start.
  if (!MayDropUnsavedMixture()) {
    ShowMainInformation("Nové nastavení platí od příštího spuštění programu.");
    return;
  }
  // The prices of the loaded customer are stored under the settings in
  // force until now, as the exit command stores them.
  if (osivo && osivo->Active() && (Workstation.SaleWrite() || Workstation.PurchaseWrite()) &&
      scButton8 && scButton8->Enabled()) {
    // An empty text means the prices were stored. On a failure the user decides whether to restart
    // without them, and refusing ends the restart before anything is closed.
    const std::string failure = StorePricesBeforeEnd();
    if (!failure.empty() && !Ask(failure + "\r\n\r\nRestartovat program bez uložení cen?",
                                 "restartovat", "storno", TQuestionDefault::Keep)) {
      ShowMainMessage("Nové nastavení platí od příštího spuštění programu.");
      return;
    }
  }
  ShowMainInformation("Změna nastavení! Program bude restartován!");
  // The new copy waits until this one has ended before it looks for
  // running copies.
  if (!StartSuccessor(RestartCommandLine(ProgramFileName(), ProgramParams()))) {
    ShowMainMessage(
        "Program se nepodařilo znovu spustit. Nové nastavení platí od příštího spuštění "
        "programu.");
    return;
  }
  try {
    // The selection is closed before ReleaseWorkstation gives up the workstation's tables. An
    // Exception from either step is swallowed, so the program still reaches Terminate and the
    // waiting copy can go on.
    if (osivo) osivo->Close();
    ReleaseWorkstation();
  } catch (const Exception&) {
    // The server is gone: the tables go with the session or at the next start.
  }
  Application->Terminate();
}
