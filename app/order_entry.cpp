/*
 * Takes a saved mixture from the grid to one inserted row of objnet. OrderEntry runs the whole
 * sequence: it checks the mixture and the customer, asks for confirmation, reads the settings
 * afresh, asks for identification, quantity and price, then builds a TOrderRow and inserts it. The
 * other functions supply its parts: settings and names, dialog items, the note and the SQL text.
 * Questions and messages go through replaceable procedures, and database steps go through the
 * form's guard, where a false result ends the entry. The insert is the last database step, so an
 * exit before it leaves objnet untouched.
 */
#include "app/order_entry.h"

#include <memory>

#include "app/database_guard.h"
#include "app/main_form.h"
#include "app/mixture_commands.h"
#include "app/other_forms.h"
#include "app/plan_entry.h"
#include "app/program_skin.h"
#include "app/sql_helpers.h"
#include "app/sql_text.h"
#include "app/text_width.h"
#include "db/components/query.h"
#include "platform/data/field.h"
#include "platform/gui/application.h"
#include "platform/gui/combo_box.h"
#include "platform/gui/headless_backend.h"
#include "platform/gui/label.h"
#include "platform/rtl/ini_file.h"
#include "ui/skin/skin_button.h"
#include "ui/skin/skin_group_box.h"

TOrderSettings ReadOrderSettings(const std::string& FileName) {
  TOrderSettings s;
  TIniFile ini(FileName);
  const char* section = "TForm2";
  // Passing the field's current value as the default keeps the struct's initial value, such as
  // "kg", when the key is missing.
  s.Unit = ini.ReadString(section, "mj_text", s.Unit);
  const char* species[] = {"ds_text", "ds2_text", "ds3_text"};
  const char* variety[] = {"os_text", "os2_text", "os3_text"};
  for (int i = 0; i < 3; ++i) {
    s.Species[i] = ini.ReadString(section, species[i], "");
    s.Variety[i] = ini.ReadString(section, variety[i], "");
  }
  s.Store = ini.ReadString(section, "so_text", s.Store);
  s.Packaging = ini.ReadString(section, "obl_text", s.Packaging);
  s.Dealer = ini.ReadString(section, "dea_text", s.Dealer);
  s.Season = ini.ReadString(section, "szn_text", s.Season);
  s.Dressing = ini.ReadString(section, "nm_text", s.Dressing);
  return s;
}

void ReadIdentificationNames(TDbConnection* Connection, TOrderSettings& Settings) {
  // From here on an empty name means that the catalogue gave none, not that nobody asked;
  // IdentificationItems depends on that difference.
  Settings.NamesRead = true;
  for (int i = 0; i < 3; ++i) {
    Settings.SpeciesName[i].clear();
    Settings.VarietyName[i].clear();
    const std::string& druh = Settings.Species[i];
    // An empty code, or one with anything but digits, is not looked up. Leaving the loop step here
    // also skips the variety, which is searched only together with its species.
    if (druh.empty() || druh.find_first_not_of("0123456789") != std::string::npos) continue;
    std::vector<std::string> name = FirstColumn(
        Connection, "select naz_dru from cenik where druh = :druh and naz_dru <> '' limit 1",
        {{"druh", druh}});
    if (!name.empty()) Settings.SpeciesName[i] = name[0];
    const std::string& odruda = Settings.Variety[i];
    if (odruda.empty() || odruda.find_first_not_of("0123456789") != std::string::npos) continue;
    // The variety is matched under its species as well, so the same variety number under another
    // species cannot supply the name.
    name = FirstColumn(Connection,
                       "select naz_odru from cenik where druh = :druh and odruda = :odruda and "
                       "naz_odru <> '' limit 1",
                       {{"druh", druh}, {"odruda", odruda}});
    if (!name.empty()) Settings.VarietyName[i] = name[0];
  }
}

std::array<std::string, 3> IdentificationItems(const TOrderSettings& Settings) {
  std::array<std::string, 3> items;
  for (int i = 0; i < 3; ++i) {
    auto named = [](const std::string& code, const std::string& name) {
      return name.empty() ? code : code + " " + name;
    };
    items[i] = "      Druh: " + named(Settings.Species[i], Settings.SpeciesName[i]) +
               ", odrůda: " + named(Settings.Variety[i], Settings.VarietyName[i]);
    // The remark needs a real species code and both names missing. Species "101" and variety "5"
    // without names give "Druh: 101, odrůda: 5 (v ceníku není)" after the indent, while an empty
    // or "0" species gets no remark.
    const bool coded = !Settings.Species[i].empty() && Settings.Species[i] != "0";
    if (Settings.NamesRead && coded && Settings.SpeciesName[i].empty() && Settings.VarietyName[i].empty())
      items[i] += " (v ceníku není)";
  }
  return items;
}

std::array<bool, 3> IdentificationEnabled(const TOrderSettings& Settings) {
  std::array<bool, 3> enabled{true, true, true};
  for (int i = 1; i < 3; ++i)
    enabled[i] = !Settings.Species[i].empty() && Settings.Species[i] != "0";
  return enabled;
}

std::string CompositionNote(const std::string& Name, const std::string& Idents,
                            const std::vector<TNoteLine>& Lines) {
  // The separator after the last component stays in the text: name "Louka", identity "7" and one
  // line of Duna with 60 give "Louka(7) - Duna 60%, ".
  std::string note = Name + "(" + Idents + ") - ";
  for (const TNoteLine& line : Lines) note += line.Variety + " " + line.Percent + "%, ";
  return note;
}

// One line of the statement per line of the template.
// clang-format off
std::string OrderInsertStatement(const TOrderRow& Row) {
  // Texts are turned into literals by SqlString, and the two amounts by AmountLiteral, which
  // OrderEntry supplies with text already passed through DecimalPointText.
  return "insert into objnet set dealer = " + SqlString(Row.Dealer) + ",\r\n" +
         "sezona = " + SqlString(Row.Season) + ",\r\n" +
         "ico = " + SqlString(Row.Ico) + ",\r\n" +
         "znakdod = 3,\r\n" +
         "druh = " + SqlString(Row.Species) + ",\r\n" +
         "codruda = " + SqlString(Row.Variety) + ",\r\n" +
         "stupen = \"\",\r\n" +
         "mnozstvi = " + AmountLiteral(Row.Quantity) + ",\r\n" +
         "mj = " + SqlString(Row.Unit) + ",\r\n" +
         "obal = " + SqlString(Row.Packaging) + ",\r\n" +
         "sklad = " + SqlString(Row.Store) + ",\r\n" +
         "moridlo = " + SqlString(Row.Dressing) + ",\r\n" +
         "stav = 0,\r\n" +
         "pc = " + AmountLiteral(Row.Price) + ",\r\n" +
         "pozna1 = " + SqlString(Row.Note) + ";";
}
// clang-format on

Tidtsm::Tidtsm(TComponent* AOwner) : TDialogForm(AOwner) {
  SetName("idtsm");
  SetCaption("Mixolvar - výběr");
  SetPosition(poOwnerFormCenter);
  const TProgramSkin skin = PutProgramSkin(this, true, 300, 170);
  // Every top-level control is placed below the skin's title area, so the layout moves with its
  // height.
  const int top = skin.TitleArea;
  auto* group = Make<TscGroupBox>(8, top + 6, 284, 120, skin.Host);
  group->SetGroupCaption(" Identifikace směsi ");
  // The radio group starts without items; the default IdentificationProc fills it each time before
  // showing the dialog.
  scRadioGroup1 = Make<TscRadioGroup>(10, 20, 264, 90, group);
  scRadioGroup1->SetName("scRadioGroup1");
  scRadioGroup1->SetGroupCaption(" Vyber ");
  scRadioGroup1->SetColumns(1);
  auto* ok = Make<TscButton>(132, top + 136, 76, 25, skin.Host);
  ok->SetCaption("převzít");
  ok->SetDefault(true);
  ok->SetModalResult(mrOk);
  auto* cancel = Make<TscButton>(216, top + 136, 76, 25, skin.Host);
  cancel->SetCaption("storno");
  cancel->SetCancel(true);
  cancel->SetModalResult(mrCancel);
}

std::function<bool(const std::array<std::string, 3>&, const std::array<bool, 3>&, int&)>&
IdentificationProc() {
  // The static function object is returned by reference, so assigning to the result replaces the
  // question for all later calls.
  static std::function<bool(const std::array<std::string, 3>&, const std::array<bool, 3>&, int&)>
      proc = [](const std::array<std::string, 3>& items, const std::array<bool, 3>& enabled,
                int& index) {
        // Without a visible main form, or on the headless backend, nobody could answer a modal
        // dialog, so the question counts as cancelled instead of waiting.
        if (!Application || !Application->MainForm() || !Application->MainForm()->Showing() ||
            dynamic_cast<THeadlessBackend*>(&GetScreenBackend()))
          return false;
        // The program's instance, made at its start; a program without one
        // (its tests) gets one for the question.
        std::unique_ptr<Tidtsm> own;
        Tidtsm* dialog = idtsm;
        if (!dialog) {
          own = std::make_unique<Tidtsm>(Application->MainForm());
          dialog = own.get();
        }
        TscRadioGroup* group = dialog->scRadioGroup1;
        // The shared dialog still holds the items of its previous use, so they are cleared first.
        // The items must exist before they can be enabled or selected by index.
        group->Items()->Clear();
        for (const std::string& item : items) group->Items()->Add(item);
        for (int i = 0; i < 3; ++i) group->SetItemEnabled(i, enabled[i]);
        group->SetItemIndex(index);
        if (dialog->ShowModal() != mrOk) return false;
        index = group->ItemIndex();
        // Pressing OK is not enough: no selection (a negative index) or a disabled item also
        // counts as no answer.
        return index >= 0 && index < 3 && enabled[index];
      };
  return proc;
}

namespace {

void Tell(const std::string& Text, bool Info = false) {
  // With no message procedure set, the text is dropped without an error.
  if (TEntryDialogs::MessageProc()) TEntryDialogs::MessageProc()(Text, Info);
}

// The index of the listed customer the box names (from 1), 0 when it names
// none: the chosen item when the box still shows its text, else the one
// item whose text the box holds exactly.
int ListedCustomer(TCustomComboBox* Box) {
  const std::string text = Box->GetText();
  if (text.empty()) return 0;
  TStrings* items = Box->Items();
  const int chosen = Box->ItemIndex();
  // The index alone may be stale after typing, so the text must still match. This test comes
  // before the search because a picked item settles which customer is meant even when two share
  // one text.
  if (chosen >= 1 && chosen < items->Count() && items->Strings(chosen) == text) return chosen;
  int found = 0;
  for (int i = 1; i < items->Count(); ++i)
    if (items->Strings(i) == text) {
      if (found) return 0;  // two customers of one text: the list must choose
      found = i;
    }
  return found;
}

}  // namespace

void OrderEntry(TForm1& Form) {
  TDbQuery* smes = Form.smes;
  // A form without an open mixture query, customer box or partner query ends the command without a
  // message.
  if (!smes || !smes->Active() || !Form.scComboBox1 || !Form.partner) return;
  // An edit still in the mixture grid is written, and the running price
  // follows the rows, before the price is taken.
  if (Form.Mixtures ? !Form.Mixtures->SettleEdit()
                    : !Form.Guard().Run([smes] { smes->CheckBrowseMode(); }, TStepKind::Repeatable))
    return;
  if (smes->IsEmpty()) {
    Tell("Prázdná směs! Nelze pokračovat!");
    return;
  }
  // The note is built from both the grid's rows and the form's mixture name and identity, so an
  // unsaved mixture is refused before any question is asked.
  if (Form.MixtureUnsaved) {
    Tell("Neuložená směs! Nelze pokračovat!");
    return;
  }
  const int customer = ListedCustomer(Form.scComboBox1);
  if (customer < 1) {
    Tell("Neznámý zákazník! Nelze pokračovat!");
    return;
  }
  const std::string owner = Form.Label6 ? Form.Label6->Caption() : std::string();
  if (!TEntryDialogs::ConfirmProc()("Opravdu vytvořit pro\r\n" +
                                    Form.scComboBox1->Items()->Strings(customer) + "\r\n" + owner +
                                    "\r\nzáznam v zásobníku objednávek?"))
    return;

  // The file is read on every entry, so changed settings apply to the next order without a
  // restart.
  TOrderSettings settings = ReadOrderSettings(Form.WorkstationFile);
  if (!Form.Guard().Run([&] { ReadIdentificationNames(Form.Zmysqldatabase1, settings); },
                        TStepKind::Repeatable))
    return;
  // The unit is taken over by the form at this point and stays there even if the user cancels a
  // later prompt.
  Form.Workstation.UnitOfMeasure = settings.Unit;
  int ident = 0;
  if (!IdentificationProc()(IdentificationItems(settings), IdentificationEnabled(settings),
                            ident)) {
    Tell("Není výběr identifikace osiva! Nelze pokračovat!");
    return;
  }
  // IdentificationProc can be replaced, so its answer is checked again. The range test must come
  // first, because ident then indexes arrays of three.
  if (ident < 0 || ident > 2 || !IdentificationEnabled(settings)[ident]) {
    Tell("Není výběr identifikace osiva! Nelze pokračovat!");
    return;
  }

  std::string quantity = ProposedQuantity(settings.Unit);
  if (!TEntryDialogs::InputProc()("Objednané množství směsi (" + settings.Unit + "):", quantity))
    return;
  if (const std::string refusal = QuantityRefusal(quantity); !refusal.empty()) {
    Tell(refusal);
    return;
  }
  // The conversion follows the refusal check, so only an accepted quantity is rewritten with a
  // decimal point; the price below goes the same way.
  quantity = DecimalPointText(quantity);
  // A missing Label4, or a component of another class, gives a null pointer, and the price prompt
  // then starts from an empty text.
  const TLabel* priceLabel = dynamic_cast<TLabel*>(Form.FindComponent("Label4"));
  std::string price = PriceWithoutBlanks(priceLabel ? priceLabel->Caption() : std::string());
  if (!TEntryDialogs::InputProc()("Korekce prodejní ceny:", price)) return;
  if (const std::string refusal = PriceRefusal(price); !refusal.empty()) {
    Tell(refusal);
    return;
  }
  price = DecimalPointText(price);

  // The partner query's rows follow the box's items after its empty first
  // one.
  Form.partner->SetRecNo(customer);
  // The box's item index serves directly as the record number: item 3 is record 3, as item 0 is
  // the empty one. The partner query is moved only after the last prompt, so cancelling a prompt
  // leaves its position alone.
  const std::string ico = Form.partner->FieldByName("ico")->AsString();

  std::vector<TNoteLine> lines;
  for (smes->First(); !smes->Eof(); smes->Next())
    lines.push_back(
        {smes->FieldByName("naz_odru")->AsString(), smes->FieldByName("procent")->AsString()});
  // The walk above ends past the last row; this puts the grid on its first row, not on the one
  // selected before.
  smes->First();
  TOrderRow row;
  row.Dealer = settings.Dealer;
  row.Season = settings.Season;
  row.Ico = ico;
  // Species and variety are taken with the same index, as they form one identification.
  row.Species = settings.Species[ident];
  row.Variety = settings.Variety[ident];
  row.Quantity = quantity;
  row.Unit = settings.Unit;
  row.Packaging = settings.Packaging;
  row.Store = settings.Store;
  row.Dressing = settings.Dressing;
  row.Price = price;
  row.Note = CompositionNote(Form.MixtureName, Form.MixtureIdents, lines);
  // Every text fits its column, or nothing is written.
  std::string tooLong;
  if (!Form.Guard().Run(
          [&] {
            // Quantity and price are not in this list, since they are written as numbers. The
            // result is a message for the user, and an empty one means that every listed text
            // fits.
            tooLong = TextsTooLong(Form.Zmysqldatabase1, "objnet",
                                   {{"dealer", row.Dealer, "Číslo dealera"},
                                    {"sezona", row.Season, "Text sezony"},
                                    {"ico", row.Ico, "IČO zákazníka"},
                                    {"druh", row.Species, "Číslo druhu směsi"},
                                    {"codruda", row.Variety, "Číslo odrůdy směsi"},
                                    {"mj", row.Unit, "Text měrné jednotky"},
                                    {"obal", row.Packaging, "Text obalu"},
                                    {"sklad", row.Store, "Číslo skladu"},
                                    {"moridlo", row.Dressing, "Text mořidla"},
                                    {"pozna1", row.Note, "Popis složení směsi"}});
          },
          TStepKind::Repeatable))
    return;
  if (!tooLong.empty()) {
    Tell(tooLong);
    return;
  }
  // The reads above are marked Repeatable, but a second run of this insert could queue the order
  // twice, hence WritesOnce.
  if (!Form.Guard().Run([&] { RunStatement(Form.Zmysqldatabase1, OrderInsertStatement(row)); },
                        TStepKind::WritesOnce))
    return;
  // Reached only when the guard reports success, so the confirmation is not shown for a failed
  // insert.
  Tell("Záznam v zásobníku objednávek uložen!", true);
}
