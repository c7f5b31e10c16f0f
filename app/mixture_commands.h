#pragma once
// The main form's mixture and catalogue commands: the mixture side channel
// (grid, running price, saving, loading and deleting saved mixtures), the
// price grid's popup menu (adding a seed to the mixture, the grade filter,
// the general prices, the catalogue), the catalogue side channel and the
// price lists behind "tisk cen". Made by the main form once its
// description is loaded; finds the form's controls by name and wires their
// events, and makes the popup menus and the two price-list reports.
//
// Thread rule: user-interface thread.

#include <functional>
#include <memory>
#include <string>

#include "app/mixture_editor.h"

class TForm1;
class TscButton;
class TDBGrid;
class TLabel;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TPriceListReport;

class TMixtureCommands {
 public:
  explicit TMixtureCommands(TForm1& Form);
  ~TMixtureCommands();

  // How the name of a mixture to save is asked: the prompt and the
  // proposed name in Value; false when cancelled. The default shows a
  // modal dialog with "uložit" and "storno".
  static std::function<bool(const std::string& Prompt, std::string& Value)>& NameProc();

  // The start-up's mixture part: the mixture and catalogue lists opened,
  // the running price shown.
  void StartData();
  // The selection's prices changed (a customer loaded, a sale price
  // edited): the mixture takes the new prices in place.
  void PricesChanged();
  // The sale price of the selection's current row was edited: the
  // mixture's rows of that seed take it.
  void SalePriceEdited();
  // The sale price of a seed typed while the server was away was written
  // on reconnection: the mixture's rows of that seed take it.
  void SeedSalePriceWritten(const std::string& Druh, const std::string& Odruda,
                            const std::string& Stupen, double Pc);

  // Before a command takes the running price (the offer, the plan, the
  // order, saving the mixture): an edit of the mixture grid not written yet
  // (a share or a price typed, its row still in edit) is written through
  // the database guard, and the running price is worked out again from the
  // rows as they are. False when the edit could not be written (said): the
  // command goes no further. An edit the table refuses raises its error.
  bool SettleEdit();

  // The commands (the form's handlers).
  void spoctis();                         // running price
  void Vloitdosmsi1Click();               // add the price grid's seed
  void Smazataktivndek1Click();           // delete the mixture's row, when confirmed
  void scButton3Click();                  // "uložit složení"
  void scButton2Click();                  // "načíst směs"
  void Smazatuloenousms1Click();          // "Smazat uloženou směs"
  void scPopupMenu3Popup();               // the price grid's menu opens
  void Filtrnastupe1Click();              // grade filter toggled
  void Doplnitosivo1Click();              // "Doplnit osivo"
  void scDBGrid3DblClick();               // add the catalogue seed
  void scSideChannel1Pop();               // mixture channel opens
  void scSideChannel1Push();              // mixture channel closes
  void scSideChannel2Pop();               // catalogue channel opens
  void scSideChannel2Push();              // catalogue channel closes
  void ShowPriceList(bool Short);         // preview of a price list
  bool MixtureChannelOpen() const { return mixtureOpen_; }

  TMixtureEditor* Editor() { return editor_.get(); }
  TMixtureState& State() { return state_; }
  TPriceListReport* Ttisk = nullptr;
  TPriceListReport* Ttiskjc = nullptr;
  TPopupMenu* scPopupMenu2 = nullptr;  // mixture grid
  TPopupMenu* scPopupMenu3 = nullptr;  // price grid
  TPopupMenu* scPopupMenu4 = nullptr;  // "tisk cen"
  TMenuItem* Filtrnastupe1 = nullptr;
  TMenuItem* MenuItem1 = nullptr;  // short list (checks itself)
  TMenuItem* MenuItem3 = nullptr;  // full list

 private:
  void MakeEditor(const std::string& WorkPrefix);
  void Pull();  // the form's mixture state into state_
  void Push();  // state_ into the form's
  void RefillNames();
  void AfterRebuild();
  void SetMixtureCaption(const std::string& Name);
  // Whether the mixture grid's current row may go: asked as "Opravdu
  // smazat řádek … ze směsi?", Enter keeps it (Ctrl+Del and the menu alike).
  bool ConfirmRowDelete();
  // Deletes the mixture grid's current row through the database guard.
  void DeleteRow();
  TForm1& form_;
  TMixtureState state_;
  std::unique_ptr<TMixtureEditor> editor_;
  TDBGrid* scDBGrid2 = nullptr;
  TDBGrid* scDBGrid3 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label4 = nullptr;
  TscButton* openMixture_ = nullptr;
  bool mixtureOpen_ = true;
  int catalogueGrowth_ = 0;  // what the open catalogue channel added to the window's width
  std::string filterGrade_;
};
