#pragma once
// TForm2 ("Mixolvar - nastavení"): the workstation's settings, kept in
// "smesnast.ini" of the program's folder, section "TForm2", by the form's
// storage: the mixture identifications, the order stock, the workstation,
// cost centre, unit, packaging, dealer, season and dressing texts, and the
// four price switches. The two write switches ("zápis") can be changed only
// after the hot key Ctrl+Alt+F9 was pressed while the form is open; each
// press switches them between enabled and disabled.
//
// The main form's button "nastavení" (TForm1::scButton6Click, defined in
// settings_form.cpp) shows the form: "storno" leaves the file exactly as it
// was (or absent), "uložit" stores the settings and restarts the program
// with its first two parameters so that every part reads them.
//
// User-interface thread only.

#include <functional>
#include <string>
#include <vector>

#include "platform/gui/form.h"

class TFormStorage;
class TscButton;
class TscCheckBox;
class TscEdit;
class TVcGlobalHotKey;

class TForm2 : public TForm {
 public:
  explicit TForm2(TComponent* AOwner);
  ~TForm2() override;

  // How the form's warnings are shown: by default in its message dialog
  // (caption "Mixolvar", warning icon, "OK").
  static std::function<void(const std::string& Text)>& MessageProc();
  // The form shown now (null when none is): the form lives only while the
  // settings button's action runs.
  static TForm2* Current();

  void FormShow(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  // The hot key: switches the two write boxes between enabled and disabled.
  void povolitKeyDown(TObject* Sender, std::uint16_t& Key, TShiftState Shift);
  void povolClick(TObject* Sender);
  void povol2Click(TObject* Sender);
  void pristupcClick(TObject* Sender);
  void pristupvClick(TObject* Sender);
  // The season check when the season field is left: its warnings, once for
  // each leaving; a season that is neither period 1 nor 2 is refused and
  // the field holds its previous value again.
  void sznExit(TObject* Sender);

  TscEdit *ds = nullptr, *os = nullptr, *ds2 = nullptr, *os2 = nullptr, *ds3 = nullptr,
          *os3 = nullptr;
  TscEdit* so = nullptr;
  TscEdit *cpc = nullptr, *cst = nullptr, *mj = nullptr, *obl = nullptr, *dea = nullptr,
          *szn = nullptr, *nm = nullptr;
  TscCheckBox *povol = nullptr, *povol2 = nullptr, *pristupc = nullptr, *pristupv = nullptr;
  TscButton* scButton1 = nullptr;  // "uložit"
  TscButton* scButton2 = nullptr;  // "storno"
  TFormStorage* FormStorage1 = nullptr;
  TVcGlobalHotKey* povolit = nullptr;

 private:
  // Only "uložit" stores what the form holds; "storno" and closing the
  // window keep the file as it was.
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  // A warning's dialog takes the focus and hands it back to the field as it
  // closes: the field is entered and left again meanwhile, which is no new
  // value to check.
  bool seasonChecking_ = false;
  std::string seasonBefore_;  // the season the field held when entered
};

// The season warnings of a season text such as "1/26" in the year `Year`
// (the text with "/" read as the decimal point: its whole part must be 1 or
// 2, its two decimals the year's last two digits). Empty when none.
std::vector<std::string> SeasonWarnings(const std::string& Text, int Year);
// Whether a season text names period 1 or 2 (the first of the warnings).
bool SeasonPeriodValid(const std::string& Text);

// The command line that starts the program again: the program's path in
// double quotes and its first two parameters (a parameter holding a blank
// or a double quote is quoted so that it stays one parameter).
std::string RestartCommandLine(const std::string& ProgramPath,
                               const std::vector<std::string>& Params);
