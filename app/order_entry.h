#pragma once
// The order-queue entry ("do objednávky"): the saved mixture becomes one row
// of the shared table objnet for the chosen customer, under one of up to
// three seed identifications of the workstation's settings, with the
// dealer, season, packaging, store and seed dressing of the settings, the
// ordered quantity, a corrected sale price and a note listing the mixture's
// composition. The identification is chosen in the dialog Tidtsm.
//
// Only a customer chosen from the list is ordered for, and the row carries
// that customer's company number: a typed text that names no listed
// customer is refused.
//
// Thread rule: user-interface thread.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/dialog_form.h"

class TDbConnection;
class TForm1;
class TscRadioGroup;

// The order keys of "smesnast.ini", section "TForm2".
struct TOrderSettings {
  std::string Unit = "kg";             // mj_text (the program's one default unit)
  std::array<std::string, 3> Species;  // ds_text, ds2_text, ds3_text
  std::array<std::string, 3> Variety;  // os_text, os2_text, os3_text
  std::string Store;                   // so_text
  std::string Packaging = "pytle";     // obl_text
  std::string Dealer;                  // dea_text
  std::string Season;                  // szn_text
  std::string Dressing;                // nm_text
  // The names of the codes in the catalogue (cenik), "" where it has none:
  // filled by ReadIdentificationNames.
  std::array<std::string, 3> SpeciesName;
  std::array<std::string, 3> VarietyName;
  bool NamesRead = false;
};
TOrderSettings ReadOrderSettings(const std::string& FileName);
// The catalogue's names of the three identifications' species (naz_dru by
// druh) and varieties (naz_odru by druh and odruda).
void ReadIdentificationNames(TDbConnection* Connection, TOrderSettings& Settings);

// The identification dialog's items ("      Druh: 101 Jílek vytrvalý,
// odrůda: 5 Duna"; a code the catalogue does not name stands alone, and
// when the names were read and it names neither, "(v ceníku není)"
// follows) and which are enabled:
// the first always, the second and third unless their species code is
// empty or "0".
std::array<std::string, 3> IdentificationItems(const TOrderSettings& Settings);
std::array<bool, 3> IdentificationEnabled(const TOrderSettings& Settings);

// One mixture component of the composition note.
struct TNoteLine {
  std::string Variety;  // naz_odru
  std::string Percent;  // the text of procent
};
// Name + "(" + identity + ") - " + "variety percent%, " for every row.
std::string CompositionNote(const std::string& Name, const std::string& Idents,
                            const std::vector<TNoteLine>& Lines);

struct TOrderRow {
  std::string Dealer, Season, Ico, Species, Variety, Quantity, Unit, Packaging, Store, Dressing,
      Price, Note;
};
// The insert statement, in fifteen lines (CR LF between them).
std::string OrderInsertStatement(const TOrderRow& Row);

// The identification dialog "Mixolvar - výběr".
class Tidtsm : public TDialogForm {
 public:
  explicit Tidtsm(TComponent* AOwner);
  TscRadioGroup* scRadioGroup1 = nullptr;
};

// How the identification is chosen: the three items, which are enabled,
// and the chosen one in Index (0 to 2; the first is proposed); false when
// cancelled. The default shows Tidtsm modally.
std::function<bool(const std::array<std::string, 3>& Items, const std::array<bool, 3>& Enabled,
                   int& Index)>&
IdentificationProc();

// "do objednávky": the checks, the confirmation, the identification, the
// quantity and price prompts and the insert, with their messages.
void OrderEntry(TForm1& Form);
