#pragma once
// The offer: the mixture open in the mixture editor becomes a group of the
// workstation's offer table <prefix>_nsmes (laid out as ksmes), its rows
// numbered on after the offer's highest id and closed by one row named
// "konec" that carries the price per unit (cena), the ordered quantity
// (pc) and the unit (naz_dru). Several mixtures are collected with
// "připojit"; "tisk nabídky" previews the whole offer in the output form,
// from where it is printed, saved as a PDF or mailed.
//
// `TOfferBuilder` holds the main form's offer commands ("do nabídky",
// "v nabídce"), the offer report, the output form and the report query
// `tiskn`. Every value of a statement is bound as a parameter.
//
// Thread rule: user-interface thread.

#include <functional>
#include <string>
#include <vector>

#include "app/offer_mail.h"

class TDbConnection;
class TDbQuery;
class TForm1;
class TForm6;
class TOfferReport;

// The offer table of the workstation PcNumber ("_NN_nsmes").
std::string OfferTable(const std::string& PcNumber);
bool OfferTableExists(TDbConnection* Connection, const std::string& PcNumber);

// One mixture added to the offer.
struct TOfferEntry {
  std::string MixtureName;
  std::string PriceText;     // passed the number test
  std::string QuantityText;  // passed the number test
  std::string Unit;
};

// Copies the mixture work table's rows into the offer table (made from the
// mixture table's layout when missing), numbered on after its highest id,
// and writes the closing row. The mixture work table keeps the new ids.
// True when the offer table was made now.
bool AddMixtureToOffer(TDbConnection* Connection, const std::string& PcNumber,
                       const TOfferEntry& Entry);
// Drops the offer table.
void DropOffer(TDbConnection* Connection, const std::string& PcNumber);

// The report query's statement: every row of the offer with the id of its
// group's closing row ("skupina"), ordered by the mixture's name (that of
// the closing row), then group by group, then by id. Two mixtures of one
// name stay two groups, each with its own closing row last.
std::string OfferReportSql(const std::string& PcNumber);

// The quantity proposed for the unit: "1" for "kg", else "1.000".
std::string ProposedOfferQuantity(const std::string& Unit);
// The running sale price's caption without its blanks.
std::string ProposedPrice(const std::string& Caption);

class TOfferBuilder {
 public:
  explicit TOfferBuilder(TForm1& Form);
  ~TOfferBuilder();

  // How a value is asked: the prompt and the proposed value in Value; false
  // when cancelled. The default shows a modal dialog with "uložit" and
  // "storno".
  static std::function<bool(const std::string& Prompt, std::string& Value)>& InputProc();
  // How the extra text is asked (the dialog "Doplnit text", the last text
  // offered again); false when cancelled.
  static std::function<bool(std::string& Text)>& ExtraTextProc();
  // How a question with three answers is asked; 0, 1 or 2 for the button
  // chosen, 2 also when the window was closed.
  static std::function<int(const std::string& Text, const std::vector<std::string>& Buttons)>&
  ChoiceProc();

  // "do nabídky": the whole dialogue.
  void scButton7Click();
  // "v nabídce": the offer built so far in the output form, then the
  // question whether to delete it.
  void scButton11Click();

  // Runs the XLS export of the offer (the report query is open on it);
  // asked after the output form closes.
  // By default the sheet goes to the user's documents folder, named after
  // the customer; a failure is said with its reason.
  std::function<void()> OnExportXls;
  // The sheet file the last export wrote ("" when it failed).
  std::string LastXlsFile;

  TOfferReport* TBandReport1 = nullptr;
  // The output form (the program's Form6, made when first needed).
  TForm6* OutputForm();
  TForm6* Form6 = nullptr;
  TDbQuery* tiskn = nullptr;

  // The values of the last offer: the customer box's text, the workstation
  // and its cost centre, the extra text, the typed quantity and price.
  std::string Customer;
  std::string PcNumber;
  std::string CostCentre;
  std::string ExtraText;
  std::string QuantityText;
  std::string PriceText;

  // The protocol lines of mails that went out while the database server
  // was away (offer_mail.h): written by the next reconnection.
  THeldMailProtocol HeldMailProtocol;

 private:
  void Message(const std::string& Text);
  // The offer in the output form until it closes (steps of the preview);
  // false when the offer could not be read (said).
  bool PreviewOffer();
  // "Smazat uloženou aktuelní nabídku?": on "smazat" the offer table goes
  // and "v nabídce" is disabled.
  void AskToDropOffer();
  void SetOfferButton(bool Enabled);
  TForm1& form_;
};
