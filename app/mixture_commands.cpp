#include "app/mixture_commands.h"

#include "app/catalogue_channel.h"
#include "app/database_guard.h"
#include "app/grid_menu.h"
#include "app/main_form.h"
#include "app/order_entry.h"
#include "app/plan_entry.h"
#include "app/price_list_report.h"
#include "app/saved_mixtures.h"
#include "app/text_prompt.h"
#include "app/text_width.h"
#include "db/components/query.h"
#include "db/components/read_only_query.h"
#include "platform/data/field.h"
#include "platform/gui/application.h"
#include "platform/gui/button.h"
#include "platform/gui/canvas.h"
#include "platform/gui/combo_box.h"
#include "platform/gui/custom_edit.h"
#include "platform/gui/custom_panel.h"
#include "platform/gui/db_grid.h"
#include "platform/gui/dialog_form.h"
#include "platform/gui/label.h"
#include "platform/gui/menus.h"
#include "platform/gui/window_system.h"
#include "platform/report/band_rep.h"
#include "ui/skin/side_channel.h"
#include "ui/skin/skin_button.h"
#include "ui/skin/skin_menu.h"
#include "ui/skin/skin_panel.h"
#include "util/window_utils.h"

namespace {

TMenuItem* Item(TComponent* owner, TMenu* menu, const std::string& name,
                const std::string& caption, std::function<void()> click) {
  auto* item = new TMenuItem(owner);
  if (!name.empty()) item->SetName(name);
  item->SetCaption(caption);
  if (click) item->OnClick = [click](TObject*) { click(); };
  menu->Items()->Add(item);
  return item;
}

}  // namespace

std::function<bool(const std::string&, std::string&)>& TMixtureCommands::NameProc() {
  static std::function<bool(const std::string&, std::string&)> proc =
      [](const std::string& prompt, std::string& value) {
        return PromptForText(prompt, value, "uložit");
      };
  return proc;
}

TMixtureCommands::TMixtureCommands(TForm1& Form) : form_(Form) {
  auto find = [&](const char* name) { return form_.FindComponent(name); };
  scDBGrid2 = dynamic_cast<TDBGrid*>(find("scDBGrid2"));
  scDBGrid3 = dynamic_cast<TDBGrid*>(find("scDBGrid3"));
  Label2 = dynamic_cast<TLabel*>(find("Label2"));
  Label4 = dynamic_cast<TLabel*>(find("Label4"));
  MakeEditor("");

  auto click = [&](const char* name, std::function<void()> f) {
    if (auto* b = dynamic_cast<TscButton*>(find(name))) b->OnClick = [f](TObject*) { f(); };
  };
  click("scButton3", [this] { scButton3Click(); });
  click("scButton2", [this] { scButton2Click(); });
  click("scButton9", [this] { ShowPriceList(false); });
  click("scButton5", [this] { PlanEntry(form_); });    // "do plánu"
  click("scButton4", [this] { OrderEntry(form_); });   // "do objednávky"

  // The mixture grid: the percentage column's colours and its menu.
  if (scDBGrid2) {
    scDBGrid2->SetDefaultDrawing(false);
    scDBGrid2->OnDrawColumnCell = [this](TObject*, const TRect& Rect, int DataCol,
                                         TColumn* Column, TGridDrawState State) {
      if (Column && Column->FieldName() == "procent") {
        const TPercentColours c = PercentCellColours(state_.PercentTotal);
        if (!c.Own) {
          scDBGrid2->Canvas()->GetBrush().SetColor(c.Background);
          scDBGrid2->Canvas()->GetFont().SetColor(c.Text);
        }
      }
      scDBGrid2->DefaultDrawColumnCell(Rect, DataCol, Column, State);
    };
    scPopupMenu2 = new TscPopupMenu(&form_);
    scPopupMenu2->SetName("scPopupMenu2");
    Item(&form_, scPopupMenu2, "Smazataktivndek1", "Smazat aktivní řádek",
         [this] { Smazataktivndek1Click(); });
    Item(&form_, scPopupMenu2, "", "-", nullptr);
    Item(&form_, scPopupMenu2, "Smazatuloenousms1", "Smazat uloženou směs",
         [this] { Smazatuloenousms1Click(); });
    scDBGrid2->SetPopupMenu(scPopupMenu2);
    MoveToRowOnRightButton(scDBGrid2);
    // Ctrl+Del asks in the program's words and look, as the menu does, and
    // deletes through the database guard as the menu does; the grid
    // deletes nothing itself.
    scDBGrid2->OnConfirmDelete = [this] {
      if (ConfirmRowDelete()) DeleteRow();
      return false;
    };
  }

  // The price grid's menu.
  if (form_.scDBGrid1) {
    scPopupMenu3 = new TscPopupMenu(&form_);
    scPopupMenu3->SetName("scPopupMenu3");
    Item(&form_, scPopupMenu3, "Vloitdosmsi1", "Vložit osivo do směsi",
         [this] { Vloitdosmsi1Click(); });
    Item(&form_, scPopupMenu3, "", "-", nullptr);
    Filtrnastupe1 = Item(&form_, scPopupMenu3, "Filtrnastupe1", "Filtr na stupeň",
                         [this] { Filtrnastupe1Click(); });
    Filtrnastupe1->SetAutoCheck(true);
    Item(&form_, scPopupMenu3, "pepsatcenyzkaznkaobecnmi1", "Přepsat ceny zákazníka obecnými",
         [this] { form_.pepsatcenyzkaznkaobecnmi1Click(nullptr); });
    Item(&form_, scPopupMenu3, "", "-", nullptr);
    Item(&form_, scPopupMenu3, "Doplnitosivo1", "Doplnit osivo", [this] { Doplnitosivo1Click(); });
    scPopupMenu3->OnPopup = [this](TObject*) { scPopupMenu3Popup(); };
    form_.scDBGrid1->SetPopupMenu(scPopupMenu3);
    MoveToRowOnRightButton(form_.scDBGrid1);
  }

  // "tisk cen" and its menu on the right button.
  Ttisk = new TPriceListReport(&form_, form_.Zmysqldatabase1, false);
  Ttiskjc = new TPriceListReport(&form_, form_.Zmysqldatabase1, true);
  for (TPriceListReport* r : {Ttisk, Ttiskjc})
    r->OwnerCaption = [this] { return form_.Label6 ? form_.Label6->Caption() : std::string(); };
  if (auto* print = dynamic_cast<TscButton*>(find("scButton9"))) {
    scPopupMenu4 = new TscPopupMenu(&form_);
    scPopupMenu4->SetName("scPopupMenu4");
    MenuItem1 = Item(&form_, scPopupMenu4, "MenuItem1", "tisk druh, ordůda, stupeň, cena",
                     [this] { ShowPriceList(true); });
    MenuItem1->SetAutoCheck(true);
    MenuItem3 = Item(&form_, scPopupMenu4, "MenuItem3",
                     "tisk druh, ordůda, stupeň, cena, EUR a výk.cena",
                     [this] { ShowPriceList(false); });
    print->SetPopupMenu(scPopupMenu4);
  }

  // The catalogue channel: its caption pops it out and pushes it in.
  if (scDBGrid3) {
    scDBGrid3->OnDblClick = [this](TObject*) { scDBGrid3DblClick(); };
    // A hand over the title row, else the arrow.
    scDBGrid3->OnMouseMove = [this](TObject*, TShiftState, int X, int Y) {
      scDBGrid3->SetCursor(scDBGrid3->MouseCoord(X, Y).Y == 0 ? crHandPoint : crDefault);
    };
  }
  if (TscSideChannel* catalogue = form_.scSideChannel2) {
    catalogue->OnPop = [this](TObject*) { scSideChannel2Pop(); };
    catalogue->OnPush = [this](TObject*) { scSideChannel2Push(); };
  }

  // The mixture channel: opening and closing it resize the window; a click
  // on its caption closes it, a click on its strip or on a button of the
  // price panel opens it again.
  if (TscSideChannel* mixture = form_.scSideChannel1) {
    mixture->OnPop = [this](TObject*) { scSideChannel1Pop(); };
    mixture->OnPush = [this](TObject*) { scSideChannel1Push(); };
    mixture->OnMouseUp = [mixture](TObject*, TMouseButton, TShiftState, int, int Y) {
      if (mixture->Popped() && Y < mixture->TitleBarPicture().GetHeight()) mixture->Push(true);
    };
  }
  if (form_.scPanel1 && form_.scSideChannel1) {
    openMixture_ = new TscButton(&form_);
    openMixture_->SetName("scSideChannel1Bar");
    openMixture_->SetParent(form_.scPanel1);
    openMixture_->SetBounds(440, 2, 85, 22);
    openMixture_->SetCaption("Složení směsi");
    openMixture_->SetVisible(false);
    openMixture_->OnClick = [this](TObject*) {
      if (!form_.scSideChannel1->Popped()) form_.scSideChannel1->Pop(true);
    };
  }
}

TMixtureCommands::~TMixtureCommands() = default;

void TMixtureCommands::MakeEditor(const std::string& WorkPrefix) {
  editor_ = std::make_unique<TMixtureEditor>(form_.Zmysqldatabase1, form_.smes, WorkPrefix, state_);
  editor_->PurchaseWrite = [this] { return form_.Workstation.PurchaseWrite(); };
  editor_->OnTotals = [this](const std::string& nc, const std::string& pc) {
    if (Label2) Label2->SetCaption(nc);
    if (Label4) Label4->SetCaption(pc);
  };
  // An edit or a deletion in the mixture grid reaches the form's state at
  // once: the exit, the offer, the plan and the order read it there.
  editor_->OnChanged = [this] {
    form_.MixtureUnsaved = state_.Unsaved;
    form_.PercentTotal = state_.PercentTotal;
  };
}

void TMixtureCommands::Pull() {
  state_.Name = form_.MixtureName;
  state_.Idents = form_.MixtureIdents;
  state_.LastRowId = form_.LastRowId;
  state_.Unsaved = form_.MixtureUnsaved;
  state_.RecalcEnabled = form_.RecalcEnabled;
  state_.PercentTotal = form_.PercentTotal;
}

void TMixtureCommands::Push() {
  form_.MixtureName = state_.Name;
  form_.MixtureIdents = state_.Idents;
  form_.LastRowId = state_.LastRowId;
  form_.MixtureUnsaved = state_.Unsaved;
  form_.RecalcEnabled = state_.RecalcEnabled;
  form_.PercentTotal = state_.PercentTotal;
}

void TMixtureCommands::StartData() {
  MakeEditor(form_.Workstation.WorkPrefix());
  for (TPriceListReport* r : {Ttisk, Ttiskjc}) r->PcNumber = form_.Workstation.PcNumber;
  Pull();
  if (form_.smes) {
    // The start-up's empty mixture table, made again with its key by seed.
    EmptyMixture(form_.Zmysqldatabase1, form_.Workstation.WorkPrefix());
    editor_->Reopen();
  }
  if (form_.cenosivo) {
    form_.cenosivo->Close();
    form_.cenosivo->SQL()->SetText(CatalogueListSql());
    form_.cenosivo->Open();
  }
  editor_->Recompute();
  Push();
}

void TMixtureCommands::PricesChanged() {
  if (!form_.smes || !form_.smes->Active()) return;
  Pull();
  editor_->Reprice();
  Push();
}

void TMixtureCommands::SalePriceEdited() {
  if (form_.osivo->IsEmpty()) return;
  TDataSet* s = form_.osivo;
  SeedSalePriceWritten(s->FieldByName("druh")->AsString(), s->FieldByName("odruda")->AsString(),
                       s->FieldByName("stupen")->AsString(), s->FieldByName("pc")->AsFloat());
}

void TMixtureCommands::SeedSalePriceWritten(const std::string& Druh, const std::string& Odruda,
                                            const std::string& Stupen, double Pc) {
  if (!form_.smes || !form_.smes->Active() || form_.smes->IsEmpty()) return;
  Pull();
  editor_->RepriceSeed(Druh, Odruda, Stupen, Pc);
  Push();
}

bool TMixtureCommands::SettleEdit() {
  TDbQuery* smes = form_.smes;
  if (!smes || !smes->Active()) return true;
  if (!form_.Guard().Run([smes] { smes->CheckBrowseMode(); }, TStepKind::Repeatable)) return false;
  spoctis();
  return true;
}

void TMixtureCommands::spoctis() {
  Pull();
  editor_->Recompute();
  Push();
}

void TMixtureCommands::Vloitdosmsi1Click() {
  // Nothing inserted is always said, with the reason.
  if (form_.Workstation.PurchaseWrite()) {
    TForm1::MessageProc()("Při zápisu výkupních cen se směs neskládá! Osivo nebylo vloženo.");
    return;
  }
  if (!form_.osivo->Active() || form_.osivo->IsEmpty()) {
    TForm1::MessageProc()("Není vybráno osivo! Osivo nebylo vloženo.");
    return;
  }
  // The seed of the row the user chose, read before a reconnection could
  // open the selection anew.
  TDataSet* s = form_.osivo;
  TSeedValues seed;
  seed.Druh = s->FieldByName("druh")->AsString();
  seed.Odruda = s->FieldByName("odruda")->AsString();
  seed.Stupen = s->FieldByName("stupen")->AsString();
  seed.NazDru = s->FieldByName("naz_dru")->AsString();
  seed.NazOdru = s->FieldByName("naz_odru")->AsString();
  seed.Nomenkla = s->FieldByName("nomenkla")->AsString();
  seed.Nc = s->FieldByName("nc")->AsFloat();
  seed.Pc = s->FieldByName("pc")->AsFloat();
  bool added = false;
  const bool ran = form_.Guard().Run(
      [&] {
        Pull();
        added = editor_->AddSeed(seed);
        Push();
      },
      TStepKind::WritesOnce);
  if (!ran) return;
  if (!added)
    TForm1::MessageProc()("Směs má již 100 %! Osivo nebylo vloženo.\r\n"
                          "Nejprve snižte procento některé složky směsi.");
  if (form_.scDBGrid1->CanFocus()) form_.scDBGrid1->SetFocus();
}

bool TMixtureCommands::ConfirmRowDelete() {
  std::string what;
  if (form_.smes && form_.smes->Active() && !form_.smes->IsEmpty())
    what = " " + form_.smes->FieldByName("naz_dru")->AsString() + " " +
           form_.smes->FieldByName("naz_odru")->AsString();
  auto& ask = TForm1::QuestionProc();
  return ask && ask("Opravdu smazat řádek" + what + " ze směsi?", "smazat", "storno",
                    TQuestionDefault::Keep);
}

void TMixtureCommands::Smazataktivndek1Click() {
  if (!form_.smes || !form_.smes->Active() || form_.smes->IsEmpty() || !ConfirmRowDelete()) return;
  DeleteRow();
}

void TMixtureCommands::DeleteRow() {
  TDbQuery* smes = form_.smes;
  if (smes->State() == dsEdit) smes->Cancel();
  // The row the user chose, found again by its id when a reconnection
  // opened the mixture anew.
  const int id = smes->FieldByName("id")->AsInteger();
  form_.Guard().Run(
      [&] {
        if (smes->FieldByName("id")->AsInteger() != id && !smes->Locate("id", Variant(id), {}))
          return;  // gone already
        Pull();
        editor_->DeleteCurrentRow();
        Push();
      },
      TStepKind::WritesOnce);
}

void TMixtureCommands::SetMixtureCaption(const std::string& Name) {
  if (form_.Label7) form_.Label7->SetCaption(Name.empty() ? "Směs: (neznámá směs)" : "Směs: " + Name);
}

void TMixtureCommands::RefillNames() {
  if (!form_.scComboBox2) return;
  form_.scComboBox2->Items()->Clear();
  form_.scComboBox2->Items()->Add("");
  for (const std::string& name : SavedMixtureNames(form_.Zmysqldatabase1))
    form_.scComboBox2->Items()->Add(name);
  form_.scComboBox2->SetItemIndex(0);
  form_.scComboBox2->SetText("");
}

// After the mixture table was rebuilt from ksmes: the data set, the last
// id, the identity and the totals.
void TMixtureCommands::AfterRebuild() {
  editor_->Reopen();
  TDbQuery* smes = form_.smes;
  state_.LastRowId = 0;
  for (smes->First(); !smes->Eof(); smes->Next())
    state_.LastRowId = std::max(state_.LastRowId, smes->FieldByName("id")->AsInteger());
  smes->First();
  state_.Idents = smes->IsEmpty() ? std::string() : smes->FieldByName("idents")->AsString();
  editor_->Recompute();
  smes->First();
}

void TMixtureCommands::scButton3Click() {
  if (!form_.smes || !form_.smes->Active()) return;
  TDatabaseGuard& guard = form_.Guard();
  // An edit still in the grid is written first.
  if (!SettleEdit()) return;
  Pull();
  if (form_.smes->IsEmpty()) return;
  std::string name = state_.Name;
  // Cancelled: nothing changes, the mixture stays unsaved if it was.
  if (!NameProc()("Uložit směs pod názvem:", name)) return;
  if (name.empty()) {
    TForm1::MessageProc()("Nelze ukládat s prázdným názvem!");
    return;
  }
  // A name longer than the column would be stored cut, and the mixture
  // then found under no name: refused before anything is written.
  std::string tooLong;
  if (!guard.Run(
          [&] {
            tooLong = TextsTooLong(form_.Zmysqldatabase1, "ksmes", {{"nazevs", name, "Název směsi"}});
          },
          TStepKind::Repeatable))
    return;
  if (!tooLong.empty()) {
    TForm1::MessageProc()(tooLong);
    return;
  }
  int saved = 0;
  if (name != state_.Name &&
      !guard.Run([&] { saved = SavedMixtureIdents(form_.Zmysqldatabase1, name); },
                 TStepKind::Repeatable))
    return;
  if (saved != 0 && !TForm1::QuestionProc()("Směs " + name + " už je uložena.\r\nPřepsat ji?",
                                            "přepsat", "storno", TQuestionDefault::Keep))
    return;
  // The save replaces the mixture of that name in one transaction, and the
  // rest builds the work table again: a repeat on a new session does the
  // same once more.
  guard.Run(
      [&] {
        Pull();
        SaveMixture(form_.Zmysqldatabase1, form_.Workstation.WorkPrefix(), name);
        state_.Name = name;
        SetMixtureCaption(name);
        RefillNames();
        // The stored rows as they are: the screen shows what was stored.
        LoadSavedMixture(form_.Zmysqldatabase1, form_.Workstation.WorkPrefix(), name, false);
        AfterRebuild();
        state_.Unsaved = false;
        Push();
        form_.ApplyAccessLayout();
      },
      TStepKind::Repeatable);
}

void TMixtureCommands::scButton2Click() {
  Pull();
  if (state_.Unsaved && !TForm1::QuestionProc()("Neuložená směs. Pokračovat?", "pokračovat",
                                                "storno", TQuestionDefault::Keep))
    return;
  const std::string name = form_.scComboBox2 ? form_.scComboBox2->GetText() : std::string();
  TDatabaseGuard& guard = form_.Guard();
  // "No" leaves everything as it was: the mixture, its name and state.
  if (name.empty()) {
    if (!TForm1::QuestionProc()("Opravdu načíst prázdnou směs?", "OK", "storno",
                                TQuestionDefault::Act))
      return;
    guard.Run(
        [this] {
          EmptyMixture(form_.Zmysqldatabase1, form_.Workstation.WorkPrefix());
          editor_->Reopen();
          state_.LastRowId = 0;
          SetMixtureCaption("");
          editor_->Recompute();
          state_.Name.clear();
          state_.Idents = "0";
          state_.Unsaved = false;
          Push();
        },
        TStepKind::Repeatable);
    return;
  }
  if (!TForm1::QuestionProc()("Opravdu načíst směs\r\n" + name + "?", "OK", "storno",
                              TQuestionDefault::Act))
    return;
  guard.Run(
      [&] {
        LoadSavedMixture(form_.Zmysqldatabase1, form_.Workstation.WorkPrefix(), name);
        AfterRebuild();
        state_.Name = name;
        SetMixtureCaption(name);
        state_.Unsaved = false;
        Push();
        form_.ApplyAccessLayout();
      },
      TStepKind::Repeatable);
}

void TMixtureCommands::Smazatuloenousms1Click() {
  Pull();
  if (state_.Name.empty()) {
    TForm1::MessageProc()("Není načtena směs pro výmaz!");
    return;
  }
  if (TForm1::QuestionProc()("Opravdu smazat směs\r\n" + state_.Name + "?", "OK", "storno",
                             TQuestionDefault::Keep) &&
      !form_.Guard().Run(
          [this] {
            DeleteSavedMixture(form_.Zmysqldatabase1, state_.Name);
            EmptyMixture(form_.Zmysqldatabase1, form_.Workstation.WorkPrefix());
            editor_->Reopen();
            state_.LastRowId = 0;
            RefillNames();
            state_.Unsaved = false;
          },
          TStepKind::Repeatable))
    return;  // the mixture and its name stay as they were
  editor_->Recompute();
  state_.Name.clear();
  state_.Idents = "0";
  Push();
}

void TMixtureCommands::scPopupMenu3Popup() {
  if (!form_.osivo->Active() || form_.osivo->IsEmpty()) return;
  if (!Filtrnastupe1->Checked())
    Filtrnastupe1->SetCaption(GradeFilterCaption(form_.osivo->FieldByName("stupen")->AsString()));
  TWorkstationSettings flags = ReadWorkstationSettings(form_.WorkstationFile);
  form_.Workstation.SaleWriteFlag = flags.SaleWriteFlag;
  form_.Workstation.PurchaseWriteFlag = flags.PurchaseWriteFlag;
  form_.Workstation.SaleAccessFlag = flags.SaleAccessFlag;
  form_.Workstation.PurchaseAccessFlag = flags.PurchaseAccessFlag;
  if (auto* item = dynamic_cast<TMenuItem*>(form_.FindComponent("pepsatcenyzkaznkaobecnmi1")))
    item->SetVisible(form_.Workstation.SaleWrite());
}

void TMixtureCommands::Filtrnastupe1Click() {
  TDataSet* s = form_.osivo;
  if (Filtrnastupe1->Checked()) {
    filterGrade_ = s->IsEmpty() ? std::string() : s->FieldByName("stupen")->AsString();
    s->SetFilter(GradeFilter(filterGrade_));
    s->SetFiltered(true);
  } else {
    s->SetFiltered(false);
  }
}

void TMixtureCommands::Doplnitosivo1Click() {
  TscSideChannel* catalogue = form_.scSideChannel2;
  if (catalogue && catalogue->Visible() && !catalogue->Popped()) catalogue->Pop(true);
}

void TMixtureCommands::scDBGrid3DblClick() {
  TDataSet* c = form_.cenosivo;
  if (!c || !c->Active() || c->IsEmpty()) return;
  TCatalogueSeed seed{c->FieldByName("nomenkla")->AsString(), c->FieldByName("druh")->AsString(),
                      c->FieldByName("odruda")->AsString(),   c->FieldByName("stupen")->AsString(),
                      c->FieldByName("naz_dru")->AsString(),  c->FieldByName("naz_odru")->AsString()};
  // The selection stays open until the seed is in its table: a server that
  // is away leaves the price grid as it was.
  const bool added = form_.Guard().Run(
      [&] {
        AddCatalogueSeed(form_.Zmysqldatabase1, form_.Workstation.WorkPrefix(), seed);
        form_.OpenSelection();
        Pull();
        if (form_.smes && form_.smes->Active()) editor_->Reopen();
        form_.ApplyAccessLayout();
        form_.osivo->Locate("nomenkla", Variant(seed.Nomenkla), {});
      },
      TStepKind::WritesOnce);
  if (added && form_.scSideChannel2 && form_.scSideChannel2->Popped())
    form_.scSideChannel2->Push(true);
}

void TMixtureCommands::scSideChannel1Pop() {
  TscSideChannel* mixture = form_.scSideChannel1;
  if (mixtureOpen_ || !mixture) return;
  mixtureOpen_ = true;
  // Open, it stays: pinned until its caption closes it or the pin is lifted.
  if (!mixture->StayOn()) mixture->SetStayOn(true);
  if (openMixture_) openMixture_->SetVisible(false);
  // The smallest width that keeps every control reachable follows the
  // channel: it grows with it.
  if (form_.Constraints().MinWidth > 0) form_.Constraints().MinWidth += 410;
  form_.SetWidth(form_.Width() + 410);
  CenterWindow(form_.Handle());
}

void TMixtureCommands::scSideChannel1Push() {
  if (!mixtureOpen_ || !form_.scSideChannel1) return;
  mixtureOpen_ = false;
  if (openMixture_) openMixture_->SetVisible(true);
  if (form_.Constraints().MinWidth > 410) form_.Constraints().MinWidth -= 410;
  form_.SetWidth(form_.Width() - 410);
  CenterWindow(form_.Handle());
}

// The catalogue channel opens beside the price panel, not over it: the
// window grows by the channel's opened part (and so does its smallest
// width), so that the price grid's columns and the panel's buttons keep
// their room; closing gives it back.
void TMixtureCommands::scSideChannel2Pop() {
  TscSideChannel* catalogue = form_.scSideChannel2;
  if (catalogueGrowth_ || !catalogue) return;
  catalogueGrowth_ = std::max(catalogue->Width() - TscSideChannel::kClosedWidth, 0);
  if (form_.Constraints().MinWidth > 0) form_.Constraints().MinWidth += catalogueGrowth_;
  form_.SetWidth(form_.Width() + catalogueGrowth_);
  // Grown past the screen's right edge: moved left as far as needed (the
  // channel stays under the pointer that opened it).
  const TRect work = GetWorkArea();
  if (form_.Left() + form_.Width() > work.Right)
    form_.SetLeft(std::max(work.Left, work.Right - form_.Width()));
}

void TMixtureCommands::scSideChannel2Push() {
  if (!catalogueGrowth_) return;
  if (form_.Constraints().MinWidth > catalogueGrowth_)
    form_.Constraints().MinWidth -= catalogueGrowth_;
  form_.SetWidth(form_.Width() - catalogueGrowth_);
  catalogueGrowth_ = 0;
}

void TMixtureCommands::ShowPriceList(bool Short) {
  TPriceListReport* report = Short ? Ttiskjc : Ttisk;
  report->PcNumber = form_.Workstation.PcNumber;
  // The preview reads the selection when it runs the report; it stays open
  // until its window closes, so only its start is a step of the guard.
  if (!form_.Guard().Ready()) return;
  report->BandRep1->Preview();
}
