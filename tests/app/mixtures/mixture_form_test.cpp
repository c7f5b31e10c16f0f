// The mixture commands of the main form, started as the program starts it
// against the demo database on the headless screen, with the questions and
// the name prompt answered by the test: seeds added from the price grid, a
// percentage edited, the save's questions (cancel, empty name, another
// mixture's name), saving, loading with "no" and "yes", deleting, and the
// side channel resizing the window. ksmes is checked with the mariadb
// client.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "app/main_form.h"
#include "app/mixture_commands.h"
#include "db/components/query.h"
#include "db/drivers/mysql/mysql_driver.h"
#include "platform/data/field.h"
#include "platform/gui/application.h"
#include "platform/gui/combo_box.h"
#include "platform/gui/custom_panel.h"
#include "platform/gui/db_grid.h"
#include "platform/gui/db_grid_columns.h"
#include "platform/gui/label.h"
#include "platform/gui/menus.h"
#include "platform/gui/window_system.h"
#include "platform/rtl/decimal.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/paths.h"
#include "tests/app/main_form/form_support.h"
#include "tests/db/drivers/mysql/test_server.h"
#include "ui/skin/side_channel.h"
#include "ui/skin/skin_button.h"
#include "ui/skin/skin_panel.h"
#include "util/helpers.h"

namespace {

// A mixture row's value as the server works it out in decimals: the
// price / 100 x the share, rounded to two places, halves away from zero.
std::string RowValueSql(const std::string& Price) {
  return "round(cast(" + Price +
         " as decimal(30, 10)) / 100 * cast(procent as decimal(30, 10)), 2)";
}

// A sum the server gave as the running price panel shows it.
std::string Shown(const std::string& Sum) {
  TDecimal d;
  EXPECT_TRUE(TDecimal::TryFromText(Sum, d)) << Sum;
  return RunningPriceText(d);
}

class MixtureFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MX_REQUIRE_FORM_DEMO();
    const std::string dir = MapFilePath(GetAppDir());
    const TestServer& server = TestServer::Get();
    std::ofstream(MapFilePath(ChangeFileExt(ProgramFileName(), ".ini"))) << "[LogOn]\nIP=" << server.Host << "\nUser=" << server.User
                                    << "\nPassword=" << server.Password
                                    << "\nSQLport=" << server.Port
                                    << "\nDatabase=" << FormDemo().Name() << "\n";
    std::filesystem::remove(dir + "../tervan05.ini");
    std::ofstream(dir + "smesnast.ini")
        << "[TForm2]\ncpc_Text=61\ncst_Text=10\nmj_Text=kg\npovol_Checked=True\n"
           "povol2_Checked=False\npristupc_Checked=True\npristupv_Checked=False\n";
    RegisterMySQLDriver();
    ProgramParams() = {"/S"};
    savedMessage_ = TForm1::MessageProc();
    savedQuestion_ = TForm1::QuestionProc();
    savedName_ = TMixtureCommands::NameProc();
    TForm1::MessageProc() = [this](const std::string& text) { messages_.push_back(text); };
    TForm1::QuestionProc() = [this](const std::string& text, const std::string&, const std::string&,
                                    TQuestionDefault answer) {
      questions_.push_back(text);
      enter_.push_back(answer);
      return answer_;
    };
    TMixtureCommands::NameProc() = [this](const std::string& prompt, std::string& value) {
      questions_.push_back(prompt + value);
      if (!typed_) return false;
      value = *typed_;
      return true;
    };
    app_ = new TApplication(nullptr);
    app_->Initialize();
    app_->CreateForm(form_);
    form_->Show();
    for (int i = 0; i < 3; ++i) app_->ProcessMessages();
    ASSERT_TRUE(form_->Mixtures);
    std::string said;
    for (const std::string& m : messages_) said += m + "\n";
    ASSERT_TRUE(form_->smes->Active()) << said;
  }
  void TearDown() override {
    if (form_) form_->ReleaseWorkstation();
    delete app_;
    TForm1::MessageProc() = savedMessage_;
    TForm1::QuestionProc() = savedQuestion_;
    TMixtureCommands::NameProc() = savedName_;
  }
  TMixtureCommands& M() { return *form_->Mixtures; }
  // Adds the price grid's row of the catalogue number.
  void AddFromGrid(const std::string& nomenkla) {
    ASSERT_TRUE(form_->osivo->Locate("nomenkla", Variant(nomenkla), {})) << nomenkla;
    M().Vloitdosmsi1Click();
  }
  void SetPercent(int row, double value) {
    form_->smes->SetRecNo(row);
    form_->smes->Edit();
    form_->smes->FieldByName("procent")->SetAsFloat(value);
    form_->smes->CheckBrowseMode();
  }
  std::string Label(const char* name) {
    return dynamic_cast<TLabel*>(form_->FindComponent(name))->Caption();
  }

  TApplication* app_ = nullptr;
  TForm1* form_ = nullptr;
  std::vector<std::string> messages_, questions_;
  // Which answer Enter gave to each question of the main form: a question
  // whose first answer gives up edits or data keeps them.
  std::vector<TQuestionDefault> enter_;
  bool answer_ = true;
  std::optional<std::string> typed_;
  std::function<void(const std::string&)> savedMessage_;
  std::function<bool(const std::string&, const std::string&, const std::string&, TQuestionDefault)>
      savedQuestion_;
  std::function<bool(const std::string&, std::string&)> savedName_;
};

TEST_F(MixtureFormTest, ComposeSaveLoadAndDelete) {
  const std::vector<std::string> priced = Lines(FormDemo().RunCp1250(
      "select distinct nomenkla from _61_kvyber2 where pc > 0 order by nomenkla limit 3"));
  ASSERT_EQ(priced.size(), 3u);
  AddFromGrid(priced[0]);
  SetPercent(1, 50);
  AddFromGrid(priced[1]);
  SetPercent(2, 30);
  // The third through the price grid's menu item.
  ASSERT_TRUE(form_->osivo->Locate("nomenkla", Variant(priced[2]), {}));
  dynamic_cast<TMenuItem*>(form_->FindComponent("Vloitdosmsi1"))->Click();
  EXPECT_EQ(FormDemo().Run("select group_concat(procent order by id) from _61_psmes"), "50,30,20\n");
  EXPECT_TRUE(form_->MixtureUnsaved);
  EXPECT_DOUBLE_EQ(form_->PercentTotal, 100);
  const std::string pc = ClientValue("select sum(" + RowValueSql("pc") + ") from _61_psmes");
  EXPECT_EQ(Shown(pc), RunningPriceText(M().State().Totals.Pc));
  EXPECT_EQ(Label("Label4"), Shown(pc));

  const std::string ksmes = ClientValue("select count(*), max(idents) from ksmes");
  // The name prompt cancelled: nothing saved, still unsaved.
  typed_.reset();
  M().scButton3Click();
  EXPECT_TRUE(form_->MixtureUnsaved);
  // An empty name is refused.
  typed_ = "";
  M().scButton3Click();
  EXPECT_EQ(messages_, std::vector<std::string>{"Nelze ukládat s prázdným názvem!"});
  // Another mixture's name: asked first; "storno" keeps it.
  typed_ = "Parková směs";
  answer_ = false;
  M().scButton3Click();
  EXPECT_EQ(questions_.back(), "Směs Parková směs už je uložena.\r\nPřepsat ji?");
  EXPECT_EQ(enter_.back(), TQuestionDefault::Keep);
  EXPECT_EQ(ClientValue("select count(*), max(idents) from ksmes"), ksmes);
  EXPECT_TRUE(form_->MixtureUnsaved);

  // A name longer than ksmes holds (60) is refused before anything is
  // written; the mixture stays on the screen as it was.
  const std::vector<std::string> said = messages_;
  for (std::size_t length : {61u, 164u}) {
    messages_.clear();
    typed_ = std::string(length, '\x9e');  // "ž"
    M().scButton3Click();
    EXPECT_EQ(messages_, std::vector<std::string>{"Název směsi je příliš dlouhý: má " +
                                                  std::to_string(length) +
                                                  " znaků, databáze jich pojme nejvýše 60.\r\n"
                                                  "Zkraťte ho; nic nebylo uloženo."});
    EXPECT_EQ(ClientValue("select count(*), max(idents) from ksmes"), ksmes);
    EXPECT_TRUE(form_->MixtureUnsaved);
    EXPECT_EQ(FormDemo().Run("select group_concat(procent order by id) from _61_psmes"),
              "50,30,20\n");
    EXPECT_EQ(form_->smes->RecordCount(), 3);
    EXPECT_EQ(Label("Label4"), Shown(pc));
  }
  messages_ = said;

  // Saved under a new name with quotes, a backslash and ";": a new identity.
  const std::string name = "Moje \"směs\"; 'A' \\ ž";
  typed_ = name;
  answer_ = true;
  M().scButton3Click();
  EXPECT_FALSE(form_->MixtureUnsaved);
  EXPECT_EQ(form_->MixtureName, name);
  EXPECT_EQ(form_->Label7->Caption(), "Směs: " + name);
  const std::string idents = std::to_string(std::stoi(ClientValue("select max(idents) from ksmes")));
  EXPECT_EQ(form_->MixtureIdents, idents);
  EXPECT_EQ(ClientValue("select count(*), min(idents) from ksmes where nazevs like 'Moje %'"),
            "3\t" + idents);
  EXPECT_EQ(std::stoi(idents), std::stoi(ksmes.substr(ksmes.find('\t') + 1)) + 1);
  EXPECT_EQ(form_->scComboBox2->GetText(), "");

  // Loading "Parková směs" answered "no": nothing changes.
  form_->scComboBox2->SetText("Parková směs");
  answer_ = false;
  M().scButton2Click();
  EXPECT_EQ(questions_.back(), "Opravdu načíst směs\r\nParková směs?");
  EXPECT_EQ(enter_.back(), TQuestionDefault::Act);
  EXPECT_EQ(form_->MixtureName, name);
  EXPECT_EQ(form_->smes->RecordCount(), 3);
  // "Yes": its rows at the current prices.
  answer_ = true;
  M().scButton2Click();
  EXPECT_EQ(form_->MixtureName, "Parková směs");
  EXPECT_EQ(form_->smes->RecordCount(), 2);
  EXPECT_EQ(form_->MixtureIdents, "2");
  EXPECT_DOUBLE_EQ(form_->PercentTotal, 99.5);

  // Deleting the loaded mixture.
  M().Smazatuloenousms1Click();
  EXPECT_EQ(questions_.back(), "Opravdu smazat směs\r\nParková směs?");
  EXPECT_EQ(enter_.back(), TQuestionDefault::Keep);
  EXPECT_EQ(ClientValue("select count(*) from ksmes where nazevs = 'Parková směs'"), "0");
  EXPECT_EQ(form_->MixtureName, "");
  EXPECT_EQ(form_->smes->RecordCount(), 0);
  M().Smazatuloenousms1Click();
  EXPECT_EQ(messages_.back(), "Není načtena směs pro výmaz!");
}

// A change made in the mixture grid itself (a row deleted with Ctrl+Del, a
// percentage typed) recomputes the running price at once and makes the
// mixture unsaved for every command that reads it: the exit asks, the
// plan, the order and the offer refuse. A mixture at 100 % says why no seed
// is inserted.
TEST_F(MixtureFormTest, GridChangesReachTheRunningPriceAndTheCommands) {
  form_->scComboBox2->SetText("Parková směs");
  M().scButton2Click();
  ASSERT_EQ(form_->smes->RecordCount(), 2);
  ASSERT_FALSE(form_->MixtureUnsaved);
  const std::string totals =
      "select sum(" + RowValueSql("cena") + "), sum(" + RowValueSql("pc") + ") from _61_psmes";
  auto expectShown = [&](const char* what) {
    const std::string sums = ClientValue(totals);
    const std::size_t tab = sums.find('\t');
    ASSERT_NE(tab, std::string::npos) << what;
    EXPECT_EQ(Label("Label2"), Shown(sums.substr(0, tab))) << what;
    EXPECT_EQ(Label("Label4"), Shown(sums.substr(tab + 1))) << what;
  };
  expectShown("loaded");

  // A negative share is refused by its field; the data set makes no row of
  // its own (rows come from chosen seeds).
  form_->smes->First();
  form_->smes->Edit();
  EXPECT_THROW(form_->smes->FieldByName("procent")->SetAsFloat(-20), Exception);
  form_->smes->Cancel();
  EXPECT_THROW(form_->smes->Append(), EAbort);
  EXPECT_EQ(form_->smes->State(), dsBrowse);
  EXPECT_EQ(ClientValue("select count(*), min(procent) >= 0 from _61_psmes"), "2\t1");

  // The grid's Ctrl+Del deletes through the data set.
  form_->smes->Last();
  form_->smes->Delete();
  EXPECT_EQ(ClientValue("select count(*) from _61_psmes"), "1");
  expectShown("after the deletion");
  EXPECT_DOUBLE_EQ(form_->PercentTotal, 60);
  EXPECT_TRUE(form_->MixtureUnsaved);

  // The entries refuse the unsaved mixture instead of mixing two recipes.
  const std::string counts =
      "select (select count(*) from kplansmes), (select count(*) from objnet)";
  const std::string before = ClientValue(counts);
  messages_.clear();
  for (const char* button : {"scButton5", "scButton4", "scButton7"}) {
    dynamic_cast<TscButton*>(form_->FindComponent(button))->Click();
    EXPECT_EQ(messages_.back(), "Neuložená směs! Nelze pokračovat!") << button;
  }
  EXPECT_EQ(ClientValue(counts), before);

  // The exit asks, saying what is lost; "storno" keeps the program, its
  // tables and the mixture.
  questions_.clear();
  answer_ = false;
  EXPECT_FALSE(form_->Ukonitmixolvar1Click(nullptr));
  EXPECT_EQ(questions_,
            std::vector<std::string>{"Neuložená směs. Změny směsi budou ztraceny.\r\nPokračovat?"});
  EXPECT_EQ(enter_.back(), TQuestionDefault::Keep);
  EXPECT_FALSE(app_->Terminated());
  EXPECT_EQ(ClientValue("select count(*) from _61_psmes"), "1");

  // A price edited meanwhile concerns no mixture: nothing is asked, and
  // the price is written.
  questions_.clear();
  form_->osivo->First();
  form_->osivo->Edit();
  form_->osivo->FieldByName("pc")->SetAsString("55.5");
  app_->ProcessMessages();
  EXPECT_EQ(questions_, std::vector<std::string>{});
  EXPECT_EQ(ClientValue("select count(*) > 0 from _61_kvyber2 where pc = 55.5"), "1");
  EXPECT_TRUE(form_->MixtureUnsaved);
  answer_ = true;

  // A percentage typed in the grid: saved again, then edited.
  typed_ = "Parková směs";
  M().scButton3Click();
  ASSERT_FALSE(form_->MixtureUnsaved);
  SetPercent(1, 100);
  EXPECT_TRUE(form_->MixtureUnsaved);
  expectShown("after the edit");
  EXPECT_DOUBLE_EQ(form_->PercentTotal, 100);

  // At 100 % nothing is inserted, and the message says why.
  messages_.clear();
  AddFromGrid(ClientValue("select nomenkla from _61_kvyber2 where pc > 0 limit 1"));
  EXPECT_EQ(form_->smes->RecordCount(), 1);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].rfind("Směs má již 100 %! Osivo nebylo vloženo.", 0), 0u)
      << messages_[0];
}

// A share typed after the server had dropped the program's session: its
// write (the share's change writes the row) finds the session lost and has
// it made again, as every command does, once the grid's handling is
// through; the new session takes the share without a word, and it is
// saved with the mixture.
TEST_F(MixtureFormTest, AShareTypedWhileTheSessionWasLostIsWrittenByTheReconnection) {
  form_->scComboBox2->SetText("Parková směs");
  M().scButton2Click();
  ASSERT_EQ(form_->smes->RecordCount(), 2);
  const std::string session =
      ClientValue("select id from information_schema.processlist where db = '" + FormDemo().Name() +
                  "' and id <> connection_id() limit 1");
  FormDemo().Run("kill " + session);
  messages_.clear();
  form_->smes->First();
  form_->smes->Edit();
  try {
    form_->smes->FieldByName("procent")->SetAsFloat(55);  // the share's change writes it
  } catch (...) {
    app_->HandleException(form_);  // as a grid's key handling hands it on
  }
  app_->ProcessMessages();  // the grid's handling is through
  EXPECT_TRUE(messages_.empty()) << messages_[0];
  EXPECT_EQ(ClientValue("select group_concat(procent order by id) from _61_psmes"), "55,39.5");
  typed_ = "Parková směs";
  M().scButton3Click();  // "uložit složení"
  EXPECT_TRUE(messages_.empty()) << messages_.back();
  EXPECT_EQ(ClientValue("select group_concat(procent order by id) from ksmes where nazevs = "
                        "'Parková směs'"),
            "55,39.5");
}

// What the mixture shows right after "uložit složení" is what ksmes holds:
// a seed in several stock batches keeps the purchase price of the batch it
// was taken from (the reload after the save does not price it anew).
TEST_F(MixtureFormTest, AStoredMixtureShowsWhatWasStored) {
  const std::string seed = ClientValue(
      "select nomenkla from _61_kvyber2 where pc > 0 group by nomenkla "
      "having count(distinct nc) > 1 order by nomenkla limit 1");
  ASSERT_FALSE(seed.empty()) << "the demo has seeds in batches of several prices";
  const int batches = std::stoi(
      ClientValue("select count(*) from _61_kvyber2 where nomenkla = '" + seed + "'"));
  ASSERT_GT(batches, 1);
  ASSERT_TRUE(form_->osivo->Locate("nomenkla", Variant(seed), {}));
  const int first = form_->osivo->RecNo();
  for (int b = 0; b < batches; ++b) {
    SCOPED_TRACE("batch " + std::to_string(b + 1));
    form_->scComboBox2->SetText("");
    M().scButton2Click();  // an empty mixture
    ASSERT_EQ(form_->smes->RecordCount(), 0);
    form_->osivo->SetRecNo(first + b);
    ASSERT_EQ(form_->osivo->FieldByName("nomenkla")->AsString(), seed);
    const double nc = form_->osivo->FieldByName("nc")->AsFloat();
    M().Vloitdosmsi1Click();
    typed_ = "Dávky jednoho osiva";
    M().scButton3Click();
    ASSERT_FALSE(form_->MixtureUnsaved);
    const std::string stored =
        ClientValue("select cena from ksmes where nazevs = 'Dávky jednoho osiva'");
    EXPECT_DOUBLE_EQ(std::stod(stored), nc);
    EXPECT_DOUBLE_EQ(form_->smes->FieldByName("cena")->AsFloat(), nc);
    EXPECT_EQ(Label("Label2"), RunningPriceText(TDecimal::FromDouble(nc)));
  }
}

TEST_F(MixtureFormTest, SideChannelResizesTheWindow) {
  const int width = form_->Width();
  ASSERT_TRUE(M().MixtureChannelOpen());
  M().scSideChannel1Push();
  EXPECT_EQ(form_->Width(), width - 410);
  EXPECT_FALSE(M().MixtureChannelOpen());
  M().scSideChannel1Pop();
  EXPECT_EQ(form_->Width(), width);
  EXPECT_EQ(form_->scSideChannel1->Width(), 411);
}

// The catalogue channel opens beside the price panel: the window grows by
// the channel's opened part (its smallest width too), the price grid keeps
// its columns up to pc and the panel's buttons their room; closing gives
// the width back.
TEST_F(MixtureFormTest, CatalogueChannelOpensBesideThePricePanel) {
  TscSideChannel* catalogue = form_->scSideChannel2;
  ASSERT_TRUE(catalogue);
  catalogue->SetVisible(true);
  app_->ProcessMessages();
  const int width = form_->Width(), smallest = form_->Constraints().MinWidth;
  const int panel = form_->scPanel1->Width();
  // Opened pinned: it would close on its own once the pointer (here
  // nowhere near) had been outside it at a tick of its timer.
  catalogue->SetStayOn(true);
  app_->ProcessMessages();
  ASSERT_TRUE(catalogue->Popped());
  const int opened = catalogue->Width() - TscSideChannel::kClosedWidth;
  EXPECT_GT(opened, 200);
  EXPECT_EQ(form_->Width(), width + opened);
  EXPECT_EQ(form_->Constraints().MinWidth, smallest + opened);
  EXPECT_EQ(form_->scPanel1->Width(), panel);
  auto* store = dynamic_cast<TControl*>(form_->FindComponent("scButton8"));
  ASSERT_TRUE(store);
  EXPECT_LE(store->Left() + store->Width(), form_->scPanel1->ClientWidth());
  catalogue->SetStayOn(false);
  app_->ProcessMessages();
  EXPECT_FALSE(catalogue->Popped());
  EXPECT_EQ(form_->Width(), width);
  EXPECT_EQ(form_->Constraints().MinWidth, smallest);
}

// The mixture grid shows all its columns, pc the last, with room left for
// a vertical scroll bar.
TEST_F(MixtureFormTest, MixtureGridShowsEveryColumn) {
  auto* grid = dynamic_cast<TDBGrid*>(form_->FindComponent("scDBGrid2"));
  ASSERT_TRUE(grid);
  const int columns = grid->Columns()->Count();
  ASSERT_EQ(grid->Columns()->Items(columns - 1)->FieldName(), "pc");
  // (The grid's client area is without its vertical scroll bar.)
  int used = 12 + 1;  // the indicator and its line
  for (int i = 0; i < columns; ++i) used += grid->Columns()->Items(i)->Width() + 1;
  EXPECT_LE(used, grid->ClientWidth());
}

// Ctrl+Del in the mixture grid asks in the program's words (and its
// dialog); "storno" keeps the row. Labels that show data (a customer's
// name, a mixture's) take "&" as a letter.
// The right button makes the row under the pointer current in both grids
// with a menu (and gives the grid the focus) before the menu opens on its
// release: the mixture grid's "Smazat aktivní řádek" deletes the row
// pointed at, not the one that was current.
TEST_F(MixtureFormTest, TheRightButtonMakesTheRowUnderThePointerCurrent) {
  form_->scComboBox2->SetText("Parková směs");
  M().scButton2Click();
  ASSERT_EQ(form_->smes->RecordCount(), 2);
  const std::vector<std::string> seeds =
      Lines(FormDemo().RunCp1250("select nomenkla from _61_psmes order by id"));
  ASSERT_EQ(seeds.size(), 2u);
  auto* mixture = dynamic_cast<TDBGrid*>(form_->FindComponent("scDBGrid2"));
  ASSERT_TRUE(mixture);
  const std::pair<TDBGrid*, TDataSet*> grids[] = {{form_->scDBGrid1, form_->osivo},
                                                  {mixture, form_->smes}};
  for (const auto& [grid, data] : grids) {
    SCOPED_TRACE(grid->Name());
    ASSERT_TRUE(grid->PopupMenu());
    data->First();
    app_->ProcessMessages();
    // The middle of the second data row's first column.
    const TRect cell = grid->CellRect(1, grid->FixedRows() + 1);
    const TPoint at = ClientToScreen(grid->Handle(),
                                     {(cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2});
    // The menu itself is left out here: the road on the desktop opens it.
    TPopupMenu* menu = grid->PopupMenu();
    grid->SetPopupMenu(nullptr);
    InputMouse(at, WM_RBUTTONDOWN);
    InputMouse(at, WM_RBUTTONUP);
    for (int i = 0; i < 3; ++i) app_->ProcessMessages();
    grid->SetPopupMenu(menu);
    EXPECT_EQ(data->RecNo(), 2);
    EXPECT_TRUE(grid->Focused());
  }
  M().Smazataktivndek1Click();
  EXPECT_EQ(ClientValue("select group_concat(nomenkla order by id) from _61_psmes"), seeds[0]);
}

TEST_F(MixtureFormTest, DeleteQuestionIsCzechAndDataLabelsKeepAmpersands) {
  const std::vector<std::string> priced = Lines(FormDemo().RunCp1250(
      "select distinct nomenkla from _61_kvyber2 where pc > 0 order by nomenkla limit 1"));
  ASSERT_EQ(priced.size(), 1u);
  AddFromGrid(priced[0]);
  ASSERT_EQ(form_->smes->RecordCount(), 1);
  auto* grid = dynamic_cast<TDBGrid*>(form_->FindComponent("scDBGrid2"));
  ASSERT_TRUE(grid);
  grid->SetFocus();
  app_->ProcessMessages();
  const std::string seed = form_->smes->FieldByName("naz_dru")->AsString() + " " +
                           form_->smes->FieldByName("naz_odru")->AsString();
  answer_ = false;
  InputKey(VK_CONTROL, true);
  InputKey(VK_DELETE, true);
  InputKey(VK_DELETE, false);
  InputKey(VK_CONTROL, false);
  for (int i = 0; i < 3; ++i) app_->ProcessMessages();
  ASSERT_FALSE(questions_.empty());
  EXPECT_EQ(questions_.back(), "Opravdu smazat řádek " + seed + " ze směsi?");
  EXPECT_EQ(enter_.back(), TQuestionDefault::Keep);
  EXPECT_EQ(form_->smes->RecordCount(), 1);
  // The menu's "Smazat aktivní řádek" asks the same question.
  questions_.clear();
  enter_.clear();
  M().Smazataktivndek1Click();
  EXPECT_EQ(questions_, std::vector<std::string>{"Opravdu smazat řádek " + seed + " ze směsi?"});
  EXPECT_EQ(enter_, std::vector<TQuestionDefault>{TQuestionDefault::Keep});
  EXPECT_EQ(form_->smes->RecordCount(), 1);
  EXPECT_EQ(ClientValue("select count(*) from _61_psmes"), "1");

  for (const char* name : {"Label6", "Label7"}) {
    auto* label = dynamic_cast<TLabel*>(form_->FindComponent(name));
    ASSERT_TRUE(label) << name;
    EXPECT_FALSE(label->ShowAccelChar()) << name;
  }
}

}  // namespace
