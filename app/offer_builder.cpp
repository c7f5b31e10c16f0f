/*
 * Turns the mixture on screen into a group of the workstation's offer table and shows the
 * collected offer as a report. The free functions hold the SQL and the proposed values; the
 * dialogs behind InputProc, ExtraTextProc and ChoiceProc can be replaced through the references
 * they return. scButton7Click asks for everything first, then writes the group and, on request,
 * goes on to PreviewOffer, the XLS export and the question about dropping the table.
 * scButton11Click enters at the preview with the values kept from the last offer. Both close tiskn
 * before the table may be dropped.
 */
#include "app/offer_builder.h"

#include <memory>

#include "app/connect_database.h"
#include "app/database_guard.h"
#include "app/main_form.h"
#include "app/mixture_commands.h"
#include "app/offer_report.h"
#include "app/offer_xls.h"
#include "app/other_forms.h"
#include "app/output_form.h"
#include "app/plan_entry.h"
#include "app/program_dialogs.h"
#include "app/program_skin.h"
#include "app/sql_helpers.h"
#include "app/text_prompt.h"
#include "db/components/query.h"
#include "platform/data/field.h"
#include "platform/gui/application.h"
#include "platform/gui/dialog_form.h"
#include "platform/gui/label.h"
#include "platform/report/band_rep.h"
#include "platform/report/text_printables.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/ini_file.h"
#include "platform/rtl/numbers.h"
#include "platform/rtl/paths.h"
#include "platform/rtl/text.h"
#include "ui/skin/skin_button.h"
#include "ui/skin/skin_memo.h"
#include "util/helpers.h"

namespace {

std::string Table(const std::string& PcNumber, const char* suffix) {
  return QuoteIdentifier("_" + PcNumber + suffix);
}

// No row or an empty text counts as 0, so the numbering of an offer without ids starts at 1. Other
// text that is not a number makes stoi throw.
int FirstInt(const std::vector<std::string>& values) {
  if (values.empty() || values[0].empty()) return 0;
  return std::stoi(values[0]);
}

// "Doplnit text": the memo of at most 360 characters, "doplnit" and
// "storno". The last text is kept in the program's ini file and offered
// again.
class TExtraTextDialog : public TDialogForm {
 public:
  TExtraTextDialog() : TDialogForm(nullptr) {
    SetName("Tdtext");
    SetCaption("Doplnit text");
    const TProgramSkin skin = PutProgramSkin(this, true, 420, 190);
    const int top = skin.TitleArea;
    memo = Make<TscMemo>(10, top + 10, 400, 136, skin.Host);
    memo->SetName("scMemo1");
    memo->SetMaxLength(360);
    auto* ok = Make<TscButton>(250, top + 156, 76, 25, skin.Host);
    ok->SetName("doplnit");
    ok->SetCaption("doplnit");
    ok->SetModalResult(mrOk);
    auto* cancel = Make<TscButton>(334, top + 156, 76, 25, skin.Host);
    cancel->SetCaption("storno");
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
    SetActiveControl(memo);
  }
  // Filled before ShowModal and read after it by ExtraTextProc, so the lines have to be taken
  // while the dialog object still exists.
  TscMemo* memo;
};

constexpr const char* kExtraSection = "Tdtext.scMemo1_Lines";

}  // namespace

std::string OfferTable(const std::string& PcNumber) { return "_" + PcNumber + "_nsmes"; }

bool OfferTableExists(TDbConnection* Connection, const std::string& PcNumber) {
  // The name's "_" are escaped: unescaped they match any character.
  std::string pattern;
  // For the number 07 the pattern is \_07\_nsmes, which matches that one name.
  for (char c : OfferTable(PcNumber)) {
    if (c == '_' || c == '%' || c == '\\') pattern += '\\';
    pattern += c;
  }
  return !FirstColumn(Connection, "show tables like :name", {{"name", pattern}}).empty();
}

// Each step builds on the one before: with 5 as the offer's highest id, three mixture rows become
// 6, 7 and 8, are copied, and the closing row gets 9. OfferReportSql relies on this order, since a
// group is the rows up to the next closing id.
bool AddMixtureToOffer(TDbConnection* Connection, const std::string& PcNumber,
                       const TOfferEntry& Entry) {
  const std::string nsmes = Table(PcNumber, "_nsmes");
  const std::string psmes = Table(PcNumber, "_psmes");
  bool created = false;
  if (!OfferTableExists(Connection, PcNumber)) {
    // A limit of zero rows copies the columns and no data. The later insert with select * depends
    // on both tables having the same columns in the same order.
    RunStatement(Connection, "create table " + nsmes + " select * from " + psmes + " limit 1, 0 ");
    created = true;
  }
  RunStatement(Connection, "update " + psmes + " set id = 0");
  const int highest = FirstInt(FirstColumn(Connection, "select max(id) as mident from " + nsmes));
  // The counter @c lives in the server session, so this statement and the update after it must run
  // on the same connection without a reconnect between them.
  RunStatement(Connection, "set @c:=" + std::to_string(highest));
  RunStatement(Connection, "update " + psmes + " set id=(@c:=@c+1)");
  RunStatement(Connection, "insert into " + nsmes + " select * from  " + psmes);
  const int last = FirstInt(FirstColumn(Connection, "select max(id) as mident from " + nsmes));
  RunStatement(Connection,
               "insert into " + nsmes +
                   " set cena = :cena, pc = :pc,\n"
                   "nazevs = :nazevs, naz_odru = \"konec\", \n"
                   "naz_dru = :naz_dru, id = :id",
               {{"cena", ReplaceAllText(Entry.PriceText, ",", ".")},
                {"pc", ReplaceAllText(Entry.QuantityText, ",", ".")},
                {"nazevs", Entry.MixtureName},
                {"naz_dru", Entry.Unit},
                {"id", std::to_string(last + 1)}});
  return created;
}

void DropOffer(TDbConnection* Connection, const std::string& PcNumber) {
  // With "if exists" a second run finds nothing to do and succeeds, which lets the caller pass the
  // drop to the guard as repeatable.
  RunStatement(Connection, "drop table if exists " + Table(PcNumber, "_nsmes"));
}

std::string OfferReportSql(const std::string& PcNumber) {
  const std::string nsmes = Table(PcNumber, "_nsmes");
  // Each row is joined to the nearest closing row at or after its own id. With closing rows 4 and
  // 9, rows 1 to 4 get skupina 4 and rows 5 to 9 get 9. The left join keeps rows that have no
  // closing row after them; their skupina is null.
  return "select n.*, k.id as skupina from " + nsmes + " n left join " + nsmes +
         " k on k.id = (select min(c.id) from " + nsmes +
         " c where c.naz_odru = \"konec\" and c.id >= n.id)\n"
         "order by k.nazevs, skupina, n.id";
}

std::string ProposedOfferQuantity(const std::string& Unit) { return Unit == "kg" ? "1" : "1.000"; }

std::string ProposedPrice(const std::string& Caption) { return ReplaceAllText(Caption, " ", ""); }

// --- TOfferBuilder ------------------------------------------------------------

std::function<bool(const std::string&, std::string&)>& TOfferBuilder::InputProc() {
  // The static lives as long as the program, so a replacement put in through the returned
  // reference holds for each later call and for every builder.
  static std::function<bool(const std::string&, std::string&)> proc =
      [](const std::string& prompt, std::string& value) {
        return PromptForText(prompt, value, "uložit");
      };
  return proc;
}

std::function<bool(std::string&)>& TOfferBuilder::ExtraTextProc() {
  static std::function<bool(std::string&)> proc = [](std::string& text) {
    const std::string iniName = ChangeFileExt(ProgramFileName(), ".ini");
    TExtraTextDialog dialog;
    {
      TIniFile ini(iniName);
      const int count = ini.ReadInteger(kExtraSection, "Count", 0);
      for (int i = 0; i < count; ++i)
        dialog.memo->Lines()->Add(ini.ReadString(kExtraSection, "Item" + std::to_string(i), ""));
    }
    const bool ok = dialog.ShowModal() == mrOk;
    // The text is saved before the answer is looked at, so what was typed is offered again even
    // after storno.
    try {
      TIniFile ini(iniName);
      // A text of two lines after one of five would otherwise leave Item2 to Item4 of the old one
      // behind.
      ini.EraseSection(kExtraSection);
      TStrings* lines = dialog.memo->Lines();
      ini.WriteInteger(kExtraSection, "Count", lines->Count());
      for (int i = 0; i < lines->Count(); ++i)
        ini.WriteString(kExtraSection, "Item" + std::to_string(i), lines->Strings(i));
    } catch (const Exception&) {
      // Only the next offer's proposal is lost.
    }
    if (!ok) return false;
    std::string joined;
    for (int i = 0; i < dialog.memo->Lines()->Count(); ++i) {
      if (i > 0) joined += "\r\n";
      joined += dialog.memo->Lines()->Strings(i);
    }
    text = joined;
    return true;
  };
  return proc;
}

std::function<int(const std::string&, const std::vector<std::string>&)>&
TOfferBuilder::ChoiceProc() {
  static std::function<int(const std::string&, const std::vector<std::string>&)> proc =
      [](const std::string& text, const std::vector<std::string>& buttons) {
        auto caption = [&](std::size_t at) { return at < buttons.size() ? buttons[at] : ""; };
        const TModalResult r =
            ProgramMessageDialog("Mixolvar", text, TProgramIcon::Question,
                                 {{caption(0), mrOk}, {caption(1), mrNo}, {caption(2), mrCancel}});
        return r == mrOk ? 0 : r == mrNo ? 1 : 2;
      };
  return proc;
}

TOfferBuilder::TOfferBuilder(TForm1& Form) : form_(Form) {
  // The report query of the form's description (made here when missing).
  tiskn = dynamic_cast<TDbQuery*>(form_.FindComponent("tiskn"));
  // Owned by the form like a query from its description, so the form frees it and not this class.
  if (!tiskn) {
    tiskn = new TDbQuery(&form_);
    tiskn->SetName("tiskn");
    tiskn->SetConnection(form_.Zmysqldatabase1);
  }
  tiskn->SetParamCheck(false);
  TBandReport1 = new TOfferReport(&form_, tiskn);
  std::vector<std::string>& params = ProgramParams();
  TBandReport1->ServiceDir =
      ServiceFolder(GetAppDir(), params.empty() ? std::string() : params[0]);
  // The report's preview goes into the output form.
  TBandReport1->BandRep1->OnPreview = [this](TObject*) {
    OutputForm()->ShowReport(TBandReport1->BandRep1);
  };
  // "uložit" at the XLS question: the open report query into the sheet
  // file named after the customer, in the font of the mixture box.
  OnExportXls = [this] {
    // Cleared first, so a failed export does not leave the name of an earlier file. The failure is
    // told and not passed on, so scButton7Click still closes the query and asks about the table.
    LastXlsFile.clear();
    try {
      LastXlsFile = ExportOfferXls(tiskn, OfferXlsFileName(Customer),
                                   form_.scComboBox2 ? form_.scComboBox2->Font() : nullptr);
    } catch (const Exception& e) {
      Message("Nabídku se nepodařilo uložit do souboru XLS.\r\n" + e.Message());
    }
  };
  // The handlers hold a pointer to this builder, so it has to live as long as these buttons can be
  // clicked.
  if (auto* b = dynamic_cast<TscButton*>(form_.FindComponent("scButton7")))
    b->OnClick = [this](TObject*) { scButton7Click(); };
  if (auto* b = dynamic_cast<TscButton*>(form_.FindComponent("scButton11")))
    b->OnClick = [this](TObject*) { scButton11Click(); };
}

TOfferBuilder::~TOfferBuilder() = default;

TForm6* TOfferBuilder::OutputForm() {
  // The program's single output form, made at start after the main form;
  // a main form without it (as in tests) makes its own.
  if (!Form6) {
    // The member has the same name as the global form, hence the "::". Each mail setting below is
    // filled in when it is still empty, so one that was set elsewhere stays.
    Form6 = ::Form6 ? ::Form6 : new TForm6(&form_);
    // The sending protocol goes through the main form's connection.
    if (!Form6->MailSettings.Connection) Form6->MailSettings.Connection = form_.Zmysqldatabase1;
    // A row appended twice would record the sending twice: not repeated.
    if (!Form6->MailSettings.RunOnDatabase)
      Form6->MailSettings.RunOnDatabase = [this](const std::function<void()>& Write,
                                                 std::string& Failure) {
        return form_.Guard().Run(Write, TStepKind::WritesOnce, &Failure);
      };
    if (!Form6->MailSettings.SessionReady)
      Form6->MailSettings.SessionReady = [this](std::string& Failure) {
        return form_.Guard().Ready(&Failure);
      };
    if (!Form6->MailSettings.Held) Form6->MailSettings.Held = &HeldMailProtocol;
  }
  return Form6;
}

void TOfferBuilder::Message(const std::string& Text) {
  if (TForm1::MessageProc()) TForm1::MessageProc()(Text);
}

void TOfferBuilder::SetOfferButton(bool Enabled) {
  if (auto* b = dynamic_cast<TscButton*>(form_.FindComponent("scButton11"))) b->SetEnabled(Enabled);
}

// The checks and questions come first, so leaving at one of them changes nothing in the offer
// table. The kept values of the last offer also stay as they were until the final choice.
void TOfferBuilder::scButton7Click() {
  TDbQuery* smes = form_.smes;
  // An edit still in the mixture grid is written, and the running price
  // follows the rows, before the price is proposed.
  if (form_.Mixtures && !form_.Mixtures->SettleEdit()) return;
  if (!smes || !smes->Active() || smes->IsEmpty()) {
    Message("Prázdná směs! Nelze pokračovat!");
    return;
  }
  if (form_.MixtureUnsaved) {
    Message("Neuložená směs! Nelze pokračovat!");
    return;
  }
  const std::string customer = form_.scComboBox1 ? form_.scComboBox1->GetText() : "";
  if (customer.empty()) {
    Message("Neznámý zákazník! Nelze pokračovat!");
    return;
  }
  const std::string name = smes->FieldByName("nazevs")->AsString();
  const std::string owner = form_.Label6 ? form_.Label6->Caption() : "";
  if (!TForm1::QuestionProc() ||
      !TForm1::QuestionProc()(
          "Opravdu vytvořit pro\r\n" + customer + "\r\n" + owner + "\r\nnabídku kalkulace směsi?",
          "OK", "storno", TQuestionDefault::Act))
    return;

  // The workstation's unit, number and cost centre as the settings form
  // left them.
  const TWorkstationSettings settings = ReadWorkstationSettings(form_.WorkstationFile);
  form_.Workstation.UnitOfMeasure = settings.UnitOfMeasure;
  form_.Workstation.PcNumber = settings.PcNumber;
  form_.Workstation.CostCentre = settings.CostCentre;
  const std::string unit = settings.UnitOfMeasure;

  std::string quantity = ProposedOfferQuantity(unit);
  if (!InputProc() || !InputProc()("Objednané množství směsi (" + unit + "):", quantity)) return;
  // The Czech decimal comma is a decimal point here as everywhere.
  if (const std::string refusal = QuantityRefusal(quantity); !refusal.empty()) {
    Message(refusal);
    return;
  }
  quantity = DecimalPointText(quantity);
  auto* label4 = dynamic_cast<TLabel*>(form_.FindComponent("Label4"));
  std::string price = ProposedPrice(label4 ? label4->Caption() : "");
  if (!InputProc()("Korekce prodejní ceny:", price)) return;
  if (const std::string refusal = PriceRefusal(price); !refusal.empty()) {
    Message(refusal);
    return;
  }
  price = DecimalPointText(price);
  std::string extra;
  // Here storno means an offer without extra text, not the end of the command.
  if (!ExtraTextProc() || !ExtraTextProc()(extra)) extra.clear();

  const int choice = ChoiceProc() ? ChoiceProc()("Připojit k následujicí nabídce?",
                                                 {"připojit", "tisk nabídky", "storno"})
                                  : 2;
  if (choice != 0 && choice != 1) return;
  // Kept before the write, because the step below reads PcNumber, and so that scButton11Click can
  // show the same offer later.
  Customer = customer;
  PcNumber = settings.PcNumber;
  CostCentre = settings.CostCentre;
  QuantityText = quantity;
  PriceText = price;
  ExtraText = extra;
  // The mixture's rows and its closing row go into the offer once: a
  // session lost on the way is said, not the mixture added again.
  bool created = false;
  if (!form_.Guard().Run(
          [&] {
            created =
                AddMixtureToOffer(form_.Zmysqldatabase1, PcNumber, {name, price, quantity, unit});
            // The mixture grid shows the renumbered ids.
            smes->Refresh();
          },
          TStepKind::WritesOnce))
    return;
  if (created) SetOfferButton(true);
  // With "připojit" the group just waits in the table for further mixtures or a later print.
  if (choice == 0) return;

  if (!PreviewOffer()) return;
  if (TForm1::QuestionProc() &&
      TForm1::QuestionProc()("Uložit nabídku do souboru XLS?", "uložit", "neukládat",
                             TQuestionDefault::Act) &&
      OnExportXls)
    OnExportXls();
  // The export reads tiskn, so the query is closed after it, and before the table under it may be
  // dropped.
  tiskn->Close();
  AskToDropOffer();
}

bool TOfferBuilder::PreviewOffer() {
  // The offer is read through the database guard; the preview that follows
  // stays open until its window closes and reads nothing more.
  const bool read = form_.Guard().Run(
      [this] {
        // Starting with Close and a cleared statement makes the step the same on each run, so the
        // guard may repeat it after a lost session.
        tiskn->Close();
        tiskn->SQL()->Clear();
        tiskn->SQL()->Add(OfferReportSql(PcNumber));
        tiskn->Open();
      },
      TStepKind::Repeatable);
  if (!read) return false;
  TForm6* form = OutputForm();
  form->SetTag(1);
  form->SetPosition(poOwnerFormCenter);
  form->OfferCustomer = Customer;
  form->OfferPcNumber = PcNumber;
  form->OfferCostCentre = CostCentre;
  form->Show();
  // The extra text has to be in the report before Preview runs; an empty one clears what an
  // earlier offer left.
  TBandReport1->RpMemo1->Lines()->SetText(ExtraText);
  TBandReport1->BandRep1->Preview();
  if (Application) Application->ProcessMessages();
  return true;
}

void TOfferBuilder::AskToDropOffer() {
  // The order of the conditions matters: the table is dropped after a clear yes, and the button is
  // disabled when the drop went through. Without a question handler the offer is kept.
  if (TForm1::QuestionProc() &&
      TForm1::QuestionProc()("Smazat uloženou aktuelní nabídku?", "smazat", "ponechat",
                             TQuestionDefault::Keep) &&
      form_.Guard().Run([this] { DropOffer(form_.Zmysqldatabase1, PcNumber); },
                        TStepKind::Repeatable))
    SetOfferButton(false);
}

void TOfferBuilder::scButton11Click() {
  // Empty values mean no offer was made since the program started, while a table from an earlier
  // run may still be there. They are then taken from the form and stay for later clicks; values
  // already kept win over what the customer box shows now.
  if (PcNumber.empty()) PcNumber = form_.Workstation.PcNumber;
  if (CostCentre.empty()) CostCentre = form_.Workstation.CostCentre;
  if (Customer.empty() && form_.scComboBox1) Customer = form_.scComboBox1->GetText();
  if (!PreviewOffer()) return;
  tiskn->Close();
  AskToDropOffer();
}
