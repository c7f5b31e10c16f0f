// The main form started as the program starts it, against the demo
// database, on the headless screen, driven by scripted keys and clicks: the
// customer list and the general prices after start-up, loading a customer,
// storing its prices (seen by the mariadb client), and a workstation
// refused by another one's lock.

#include "app/main_form.h"
#include "app/price_grid.h"
#include "app/sql_helpers.h"
#include "app/work_tables.h"
#include "app/workstation_lock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "db/components/connection.h"
#include "db/components/query.h"
#include "db/components/read_only_query.h"
#include "db/drivers/mysql/mysql_driver.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"
#include "platform/gui/application.h"
#include "platform/gui/bitmap.h"
#include "platform/gui/button.h"
#include "platform/gui/canvas.h"
#include "platform/gui/combo_box.h"
#include "platform/gui/custom_panel.h"
#include "platform/gui/db_grid.h"
#include "platform/gui/headless_backend.h"
#include "platform/gui/headless_tray.h"
#include "platform/gui/label.h"
#include "platform/gui/menus.h"
#include "platform/gui/shell_tray.h"
#include "platform/gui/window_system.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/paths.h"
#include "tests/app/main_form/form_support.h"
#include "tests/db/drivers/mysql/test_server.h"
#include "ui/skin/side_channel.h"
#include "util/helpers.h"
#include "util/sys_tray_icon.h"

namespace {

constexpr const char* kCustomerX = "26012341";

struct Flags {
  bool saleWrite = true, purchaseWrite = false, saleAccess = true, purchaseAccess = false;
};

class MainFormTest : public ::testing::Test {
 protected:
  void SetUp() override { MX_REQUIRE_FORM_DEMO(); }

  void TearDown() override {
    for (HWND h : answerers_) DeallocateHWnd(h);
    if (form_) form_->ReleaseWorkstation();
    delete app_;
    TForm1::MessageProc() = savedMessage_;
  }

  // Writes the installation's ini files beside the test program and starts
  // the form as the program does.
  void Start(const std::string& pc, Flags flags) {
    const std::string dir = MapFilePath(GetAppDir());
    const TestServer& server = TestServer::Get();
    std::ofstream(MapFilePath(ChangeFileExt(ProgramFileName(), ".ini")))
        << "[LogOn]\nIP=" << server.Host << "\nUser=" << server.User
        << "\nPassword=" << server.Password << "\nSQLport=" << server.Port
        << "\nDatabase=" << FormDemo().Name() << "\n";
    std::filesystem::remove(dir + "../tervan05.ini");
    auto b = [](bool v) { return v ? "True" : "False"; };
    std::ofstream(dir + "smesnast.ini")
        << "[TForm2]\ncpc_Text=" << pc
        << "\ncst_Text=10\nmj_Text=kg\npovol_Checked=" << b(flags.saleWrite)
        << "\npovol2_Checked=" << b(flags.purchaseWrite)
        << "\npristupc_Checked=" << b(flags.saleAccess)
        << "\npristupv_Checked=" << b(flags.purchaseAccess) << "\n";
    RegisterMySQLDriver();
    ProgramParams() = {"/S"};
    savedMessage_ = TForm1::MessageProc();
    TForm1::MessageProc() = [this](const std::string& text) { messages_.push_back(text); };

    app_ = new TApplication(nullptr);
    app_->Initialize();
    app_->CreateForm(form_);
    form_->Show();
    Pump();
  }

  void Pump() {
    for (int round = 0; round < 3; ++round) app_->ProcessMessages();
  }
  TPoint ScreenOf(TWinControl* c, TPoint client) { return ::ClientToScreen(c->Handle(), client); }
  void Click(TWinControl* c) {
    TPoint centre{c->Width() / 2, c->Height() / 2};
    InputMouse(ScreenOf(c, centre), WM_LBUTTONDOWN);
    InputMouse(ScreenOf(c, centre), WM_LBUTTONUP);
    Pump();
  }
  void Key(int vk) {
    InputKey(vk, true);
    InputKey(vk, false);
    Pump();
  }
  // Chooses the customer box's item by the keyboard, as a user does.
  void ChooseCustomer(const std::string& ico) {
    form_->partner->First();
    int item = 0;
    for (int n = 1; !form_->partner->Eof(); form_->partner->Next(), ++n)
      if (form_->partner->FieldByName("ico")->AsString() == ico) item = n;
    ASSERT_GT(item, 0) << ico;
    Click(form_->scComboBox1);
    Key(VK_ESCAPE);  // a click may drop the list down
    Key(VK_HOME);
    for (int i = form_->scComboBox1->ItemIndex(); i < item; ++i) Key(VK_DOWN);
    ASSERT_EQ(form_->scComboBox1->ItemIndex(), item);
  }
  // Presses `vk` 100 ms from now, inside whatever loop then runs (a modal
  // dialog opened meanwhile).
  void AnswerNextDialog(int vk) {
    HWND h = AllocateHWnd([vk](HWND w, UINT m, WPARAM, LPARAM) -> LRESULT {
      if (m == WM_TIMER) {
        KillTimer(w, 1);
        InputKey(vk, true);
        InputKey(vk, false);
      }
      return 0;
    });
    answerers_.push_back(h);
    SetTimer(h, 1, 100);
  }
  // Clicks the grid cell of `field` in the current record's row, types
  // `text` over the cell's text and presses Enter.
  void EditCell(const std::string& field, const std::string& text) {
    TDBGrid* grid = form_->scDBGrid1;
    int col = -1;
    for (int i = 0, shown = 0; i < grid->Columns()->Count(); ++i) {
      if (!grid->Columns()->Items(i)->Visible()) continue;
      ++shown;  // grid columns count from the indicator's
      if (grid->Columns()->Items(i)->FieldName() == field) col = shown;
    }
    ASSERT_GT(col, 0) << field;
    TRect r = grid->CellRect(col, grid->Row());
    TPoint centre{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    InputMouse(ScreenOf(grid, centre), WM_LBUTTONDOWN);
    InputMouse(ScreenOf(grid, centre), WM_LBUTTONUP);
    Pump();
    Key(VK_F2);
    InputKey(VK_END, true);
    InputKey(VK_END, false);
    for (int i = 0; i < 12; ++i) {
      InputKey(VK_BACK, true, '\b');
      InputKey(VK_BACK, false);
    }
    for (char c : text) {
      InputKey(0xE5, true, c);
      InputKey(0xE5, false);
    }
    InputKey(VK_RETURN, true, '\r');
    InputKey(VK_RETURN, false);
    Pump();
  }
  // The program's session id on the server.
  std::string SessionId() {
    TDbQuery q(nullptr);
    q.SetConnection(form_->Zmysqldatabase1);
    q.SQL()->Add("select connection_id()");
    q.Open();
    return q.Fields()->Fields(0)->AsString();
  }
  // The server drops the program's session, as a server restarted between
  // two commands leaves it.
  void DropSession() { FormDemo().Run("kill " + SessionId()); }
  TBitmap Screen() {
    FlushWindows();
    return dynamic_cast<THeadlessBackend&>(GetScreenBackend()).Capture();
  }

  TApplication* app_ = nullptr;
  TForm1* form_ = nullptr;
  std::vector<std::string> messages_;
  std::vector<HWND> answerers_;
  std::function<void(const std::string&)> savedMessage_;
};

TEST_F(MainFormTest, StartsOnTheGeneralPricesAndLoadsAndStoresACustomer) {
  Start("01", Flags{});
  ASSERT_NE(form_->scDBGrid1, nullptr);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  EXPECT_EQ(form_->Label6->Caption(), "Ceny pro: (běžný zákazník)");
  EXPECT_TRUE(form_->scButton8->Enabled());
  // The customers listed, after the empty general item; the selection of
  // the general prices.
  EXPECT_EQ(std::to_string(form_->scComboBox1->Items()->Count() - 1),
            ClientValue("select count(*) from adresar where lic_vnitro <> 'N'"));
  EXPECT_EQ(form_->scComboBox1->ItemIndex(), 0);
  EXPECT_EQ(std::to_string(form_->osivo->RecordCount()),
            ClientValue("select count(*) from _01_kvyber2"));
  // Sale access: nc, pc, sc shown; the bounds and the note hidden.
  EXPECT_TRUE(form_->scDBGrid1->Columns()->Items(4)->Visible());
  EXPECT_FALSE(form_->scDBGrid1->Columns()->Items(6)->Visible());
  // Prices shown with two decimals and blank thousands; typed as plain numbers.
  form_->osivo->First();
  TField* pc = form_->osivo->FieldByName("pc");
  EXPECT_TRUE(std::regex_match(pc->DisplayText(), std::regex(R"(-?\d{1,3}( \d{3})*\.\d\d)")))
      << pc->DisplayText();
  EXPECT_EQ(pc->Text(), pc->AsString());

  // The screen as the user sees it: kept as an artifact.
  std::filesystem::create_directories("artifacts");
  Screen().SaveToFile("artifacts/main_form_headless.png");

  ChooseCustomer(kCustomerX);
  Click(form_->scButton1);
  EXPECT_EQ(form_->CurrentCustomer, kCustomerX);
  EXPECT_EQ(form_->Label6->Caption().rfind("Ceny pro: Zemědělská společnost Vysočina a.s.", 0), 0u)
      << form_->Label6->Caption();
  EXPECT_EQ(ClientValue("select count(*) from _01_kvyber2 where nomenkla = '2070011'"), "1");

  // A price typed into the grid goes to every batch of the seed.
  ASSERT_TRUE(form_->osivo->Locate("nomenkla", Variant("1010011"), {}));
  ASSERT_EQ(ClientValue("select count(*) from _01_kvyber2 where nomenkla = '1010011'"), "3");
  EditCell("pc", "777.5");
  EXPECT_EQ(ClientValue("select group_concat(distinct pc) from _01_kvyber2 where nomenkla = "
                        "'1010011'"),
            "777.5");
  EXPECT_EQ(form_->osivo->FieldByName("nomenkla")->AsString(), "1010011");
  EXPECT_EQ(form_->osivo->FieldByName("pc")->DisplayText(), "777.50");
  // A price beyond what a price column keeps exactly, or with a part of a
  // haléř, is refused in Czech before it is set (as the grid sets its
  // text): the seed's batches keep the price they had.
  const std::pair<const char*, const char*> refused[] = {
      {"1e300", kPriceTooLargeText},
      {"12345678901234567890.12", kPriceTooLargeText},
      {"8.705", kPriceDecimalsText},
      {"777.5050", kPriceDecimalsText}};
  for (const auto& [typed, expected] : refused) {
    std::string refusal = "(none)";
    form_->osivo->Edit();
    try {
      form_->osivo->FieldByName("pc")->SetText(typed);
    } catch (const Exception& e) {
      refusal = e.Message();
    }
    if (form_->osivo->State() == dsEdit) form_->osivo->Cancel();
    EXPECT_EQ(refusal, expected) << typed;
    EXPECT_EQ(ClientValue("select group_concat(distinct pc) from _01_kvyber2 where nomenkla = "
                          "'1010011'"),
              "777.5")
        << typed;
  }
  // A cleared cell becomes 0.00; the sale price is the only one written.
  EditCell("ec", "");
  EXPECT_EQ(ClientValue("select group_concat(distinct ec) from _01_kvyber2 where nomenkla = "
                        "'1010011'"),
            "0");
  std::filesystem::remove("dotaz.txt");
  // "uložit ceny": the click opens the question; Enter, pressed once the
  // dialog is up, answers with its first button, "OK".
  AnswerNextDialog(VK_RETURN);
  Click(form_->scButton8);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  const std::string ofX = std::string("ico = '") + kCustomerX + "'";
  EXPECT_EQ(
      ClientValue("select count(*) - count(distinct druh, odruda, stupen) from kceny where " + ofX),
      "0");
  EXPECT_EQ(ClientValue("select count(*) from kceny where " + ofX + " and nomenkla = '2070011'"),
            "1");
  EXPECT_EQ(ClientValue("select pc from kceny where " + ofX + " and nomenkla = '1010011'"),
            "777.5");
  std::ifstream script("dotaz.txt");
  EXPECT_TRUE(script.good());
}

TEST_F(MainFormTest, PurchaseBoundsAreCheckedAndStoredOnlyWhenChanged) {
  Start("01", Flags{false, true, false, true});
  ASSERT_TRUE(messages_.empty()) << messages_.front();
  // Purchase access: the bounds and the note shown, the sale prices hidden.
  EXPECT_FALSE(form_->scDBGrid1->Columns()->Items(4)->Visible());
  EXPECT_TRUE(form_->scDBGrid1->Columns()->Items(7)->Visible());
  ASSERT_TRUE(form_->osivo->Locate("nomenkla", Variant("1010011"), {}));
  EditCell("ncd", "40");
  EditCell("nch", "35");  // below the lower bound: refused, stored as 0
  EXPECT_EQ(messages_, std::vector<std::string>{"Hranice horní VC < dolní VC!"});
  EXPECT_EQ(ClientValue("select ncd, nch from _01_kvyber2 where nomenkla = '1010011'"), "40\t0");
  EditCell("nch", "55");
  EXPECT_EQ(ClientValue("select ncd, nch from _01_kvyber2 where nomenkla = '1010011'"), "40\t55");
  EXPECT_TRUE(form_->BoundsChanged);
}

TEST_F(MainFormTest, GeneralPricesOverwriteTheLoadedCustomersOnly) {
  Start("01", Flags{});
  TForm1::QuestionProc() = [](const std::string& text, const std::string&, const std::string&,
                              TQuestionDefault) {
    return text == "Opravdu přepsat ceny zákazníka?";
  };
  // The general customer loaded: nothing to overwrite.
  form_->pepsatcenyzkaznkaobecnmi1Click(nullptr);
  EXPECT_EQ(messages_, std::vector<std::string>{"Jen při aktivovaném výběru zákazníka!"});
  ChooseCustomer(kCustomerX);
  Click(form_->scButton1);
  ASSERT_EQ(form_->CurrentCustomer, kCustomerX);
  const std::string ownOnly =
      ClientValue("select pc from _01_kvyber2 where nomenkla = '2070011'");  // no general price
  form_->pepsatcenyzkaznkaobecnmi1Click(nullptr);
  TForm1::QuestionProc() = nullptr;
  // Every row with a general price for its seed has that pc and ec now.
  EXPECT_EQ(ClientValue("select count(*) from _01_kvyber2 as a join kceny as g on g.ico = '' and "
                        "g.druh = a.druh and g.odruda = a.odruda and g.stupen = a.stupen where "
                        "a.pc <> g.pc or a.ec <> g.ec"),
            "0");
  EXPECT_EQ(ClientValue("select pc from _01_kvyber2 where nomenkla = '2070011'"), ownOnly);
  EXPECT_NE(ownOnly, "0");
  // The shared table is untouched until the prices are stored.
  EXPECT_EQ(ClientValue("select count(*) from kceny where ico = '26012341' and nomenkla = "
                        "'2070011'"),
            "1");
}

TEST_F(MainFormTest, AnotherWorkstationsLockRefusesStoring) {
  FormDemo().Apply("scenarios/lock_held_02.sql");
  Start("01", Flags{});
  FormDemo().Run("drop table if exists _02_zsmes, _02_kzmeny");
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].rfind("Nelze ukládat ceny, ceny uzamčeny!\r\nAktivní PC: 02, ", 0), 0u)
      << messages_[0];
  EXPECT_FALSE(form_->scButton8->Enabled());
  // The prices are still shown.
  EXPECT_GT(form_->osivo->RecordCount(), 0);
}

// What a salesperson types and presses in the price grid: a decimal comma,
// Down past the last row, Ctrl+Delete (asked first), Tab out of the grid's
// ends; and the focus the work starts with.
TEST_F(MainFormTest, GridKeysKeepCommasAskBeforeDeletingAndAddNoRows) {
  Start("01", Flags{});
  ASSERT_TRUE(messages_.empty()) << messages_.front();
  EXPECT_EQ(form_->ActiveControl(), form_->scComboBox1);

  // The edited row, scrolled down to the middle of the grid, stays there.
  form_->osivo->Last();
  ASSERT_TRUE(form_->osivo->Locate("nomenkla", Variant("1010011"), {}));
  Pump();
  const int screenRow = form_->scDBGrid1->Row();
  ASSERT_GT(screenRow, 3);
  EditCell("pc", "12,5");
  EXPECT_EQ(form_->scDBGrid1->Row(), screenRow);
  EXPECT_EQ(form_->osivo->FieldByName("nomenkla")->AsString(), "1010011");
  EXPECT_EQ(ClientValue("select group_concat(distinct pc) from _01_kvyber2 where nomenkla = "
                        "'1010011'"),
            "12.5");

  // Down on the last row moves nowhere and adds nothing.
  const int rows = form_->osivo->RecordCount();
  form_->osivo->Last();
  Pump();
  Key(VK_DOWN);
  Key(VK_DOWN);
  EXPECT_EQ(form_->osivo->State(), dsBrowse);
  EXPECT_EQ(form_->osivo->RecordCount(), rows);
  EXPECT_TRUE(messages_.empty()) << messages_.front();

  // Ctrl+Delete asks; "storno" keeps the row, the first button deletes it.
  std::vector<std::string> asked;
  bool answer = false;
  TForm1::QuestionProc() = [&](const std::string& text, const std::string&, const std::string&,
                               TQuestionDefault) {
    asked.push_back(text);
    return answer;
  };
  auto ctrlDelete = [&] {
    InputKey(VK_CONTROL, true);
    InputKey(VK_DELETE, true);
    InputKey(VK_DELETE, false);
    InputKey(VK_CONTROL, false);
    Pump();
  };
  ctrlDelete();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].rfind("Opravdu smazat řádek ", 0), 0u) << asked[0];
  EXPECT_EQ(ClientValue("select count(*) from _01_kvyber2"), std::to_string(rows));
  answer = true;
  ctrlDelete();
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(ClientValue("select count(*) from _01_kvyber2"), std::to_string(rows - 1));
  TForm1::QuestionProc() = nullptr;

  // Tab from the last cell of the last row, Shift+Tab from the first cell
  // of the first row: out of the grid.
  form_->osivo->Last();
  form_->scDBGrid1->SetFocus();
  form_->scDBGrid1->SetCol(form_->scDBGrid1->ColCount() - 1);
  Pump();
  Key(VK_TAB);
  EXPECT_FALSE(form_->scDBGrid1->Focused());
  EXPECT_NE(form_->ActiveControl(), form_->scDBGrid1);
  form_->osivo->First();
  form_->scDBGrid1->SetFocus();
  form_->scDBGrid1->SetCol(1);
  Pump();
  InputKey(VK_SHIFT, true);
  Key(VK_TAB);
  InputKey(VK_SHIFT, false);
  EXPECT_NE(form_->ActiveControl(), form_->scDBGrid1);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

// Closing the window and "konec" are the exit command: the edited prices
// reach the shared table, the work tables go, the program ends.
TEST_F(MainFormTest, ClosingHidesToTheTrayAndTheTrayExitOrKonecStoreAndDropTheWorkTables) {
  const std::string ownTables =
      "select count(*) from information_schema.tables where table_schema = database() and "
      "table_name like '\\_01\\_%'";
  for (const bool byButton : {false, true}) {
    SCOPED_TRACE(byButton ? "konec" : "the tray menu's exit");
    auto recorded = std::make_unique<THeadlessTray>();
    THeadlessTray* tray = recorded.get();
    SetTrayHost(std::move(recorded));
    Start("01", Flags{});
    ChooseCustomer(kCustomerX);
    Click(form_->scButton1);
    ASSERT_EQ(form_->CurrentCustomer, kCustomerX);
    ASSERT_TRUE(form_->osivo->Locate("nomenkla", Variant("1010011"), {}));
    const std::string price = byButton ? "98,7" : "99,9";
    EditCell("pc", price);
    if (byButton) {
      Click(form_->scButton10);
    } else {
      // Closing the window, twice with a restore between: the program goes
      // on in the notification area, its tables kept.
      for (int round = 0; round < 2; ++round) {
        form_->Close();
        Pump();
        ASSERT_FALSE(app_->Terminated())
            << (messages_.empty() ? std::string("no message") : messages_.back());
        ASSERT_EQ(tray->Icons().size(), 1u) << "the icon shows the hidden program";
        EXPECT_EQ(tray->Icons()[0].tip, "Mixolvar");
        EXPECT_TRUE(IsIconic(form_->Handle()));
        EXPECT_NE(ClientValue(ownTables), "0");
        if (round == 1) break;
        const HWND icon = tray->Icons()[0].owner;
        for (UINT m : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP})
          tray->Mouse(icon, 1, m);
        Pump();
        EXPECT_FALSE(IsIconic(form_->Handle())) << "a double click restores";
        EXPECT_TRUE(tray->Icons().empty());
      }
      // The icon's menu: past "Aktivovat mixolvar" and the separator to
      // "Ukončit mixolvar".
      form_->scPopupMenu1->OnPopup = [](TObject*) {
        PostThreadCall(GetCurrentThreadId(), [] {
          for (int k : {VK_DOWN, VK_DOWN, VK_RETURN}) {
            InputKey(k, true);
            InputKey(k, false);
          }
        });
      };
      tray->Mouse(tray->Icons()[0].owner, 1, WM_RBUTTONDOWN);
      Pump();
    }
    EXPECT_TRUE(app_->Terminated());
    EXPECT_TRUE(messages_.empty()) << messages_.front();
    EXPECT_EQ(ClientValue(std::string("select pc from kceny where ico = '") + kCustomerX +
                          "' and nomenkla = '1010011'"),
              byButton ? "98.7" : "99.9");
    EXPECT_EQ(ClientValue(ownTables), "0");
    delete app_;
    app_ = nullptr;
    form_ = nullptr;
    TForm1::MessageProc() = savedMessage_;
    EXPECT_TRUE(tray->Icons().empty()) << "the icon goes with the program";
  }
}

// A session the server dropped (as a server restarted between two commands
// leaves it) is made again by the next command, which then does its work
// without a word: loading a customer, storing, a price edit, Ctrl+Del in the
// price grid, loading the prices shown once more.
// The server dropped the program's session (as a restart does) and another
// copy took the workstation meanwhile: the next command says so in Czech,
// the program ends, and its exit neither stores nor drops anything of the
// work tables, which are the other copy's now.
TEST_F(MainFormTest, AWorkstationTakenOverWhileTheSessionWasGoneIsLeftToTheOtherCopy) {
  Start("64", Flags{});
  auto other = ConnectDemo();
  const TSqlParams lock{{"name", WorkstationLockName(FormDemo().Name(), "64")}};
  ASSERT_EQ(FirstColumn(other.get(), "select get_lock(:name, 0)", lock),
            std::vector<std::string>{"0"})
      << "the program holds its workstation";
  DropSession();
  ASSERT_EQ(FirstColumn(other.get(), "select get_lock(:name, 10)", lock),
            std::vector<std::string>{"1"});
  Click(form_->scButton1);  // "načíst ceny"
  Pump();
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].rfind(WorkstationTakenOverText("64"), 0), 0u) << messages_[0];
  EXPECT_TRUE(app_->Terminated());
  form_->Ukonitmixolvar1Click(nullptr);
  EXPECT_EQ(FormDemo().Run("show tables like '\\_64\\_kvyber2'"), "_64_kvyber2\n");
  RemoveWorkTables(other.get(), "64");
}

TEST_F(MainFormTest, EachCommandMakesASessionTheServerDroppedAgainAndGoesOn) {
  Start("01", Flags{});
  bool answer = true;
  TForm1::QuestionProc() = [&](const std::string&, const std::string&, const std::string&,
                               TQuestionDefault) { return answer; };
  const std::string before = SessionId();

  ChooseCustomer(kCustomerX);
  DropSession();
  Click(form_->scButton1);  // "načíst ceny"
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  EXPECT_EQ(form_->CurrentCustomer, kCustomerX);
  EXPECT_EQ(ClientValue("select count(*) from _01_kvyber2 where nomenkla = '2070011'"), "1");

  DropSession();
  ASSERT_TRUE(form_->osivo->Locate("nomenkla", Variant("1010011"), {}));
  EditCell("pc", "61,5");  // the write finds the session gone; kept, then written
  Pump();
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  EXPECT_EQ(ClientValue("select group_concat(distinct pc) from _01_kvyber2 where nomenkla = "
                        "'1010011'"),
            "61.5");

  DropSession();
  Click(form_->scButton8);  // "uložit ceny"
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  EXPECT_EQ(ClientValue(std::string("select pc from kceny where ico = '") + kCustomerX +
                        "' and nomenkla = '1010011'"),
            "61.5");

  DropSession();
  const std::string rows = ClientValue("select count(*) from _01_kvyber2");
  ASSERT_TRUE(form_->osivo->Locate("nomenkla", Variant("2070011"), {}));
  form_->scDBGrid1->SetFocus();
  InputKey(VK_CONTROL, true);
  Key(VK_DELETE);
  InputKey(VK_CONTROL, false);
  Pump();
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  EXPECT_EQ(ClientValue("select count(*) from _01_kvyber2 where nomenkla = '2070011'"), "0");
  EXPECT_EQ(std::stoi(ClientValue("select count(*) from _01_kvyber2")), std::stoi(rows) - 1);

  // The prices shown asked for again: nothing loaded, the session made anew.
  DropSession();
  Click(form_->scButton1);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  EXPECT_EQ(form_->CurrentCustomer, kCustomerX);
  EXPECT_NE(SessionId(), before);
  TForm1::QuestionProc() = nullptr;
}

// A reconnect opens again every dataset of the program that the lost
// connection closed: the customers, the saved mixtures, the mixture and the
// catalogue channel, which lists its seeds as before; the price grid stays
// on its row.
TEST_F(MainFormTest, AReconnectOpensEveryDatasetAgain) {
  Start("01", Flags{});
  std::vector<TDataSet*> open;  // every open dataset the form holds, at any depth
  std::function<void(TComponent*)> collect = [&](TComponent* owner) {
    for (int i = 0; i < owner->ComponentCount(); ++i) {
      TComponent* c = owner->Components(i);
      if (auto* d = dynamic_cast<TDataSet*>(c); d && d->Active()) open.push_back(d);
      collect(c);
    }
  };
  collect(form_);
  ASSERT_NE(std::find(open.begin(), open.end(), form_->cenosivo), open.end());
  const int catalogue = form_->cenosivo->RecordCount();
  ASSERT_GT(catalogue, 0);
  form_->osivo->SetRecNo(7);
  DropSession();
  Click(form_->scButton1);  // "načíst ceny" for the prices shown
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  for (TDataSet* d : open) EXPECT_TRUE(d->Active()) << d->Name();
  EXPECT_EQ(form_->cenosivo->RecordCount(), catalogue);
  EXPECT_EQ(form_->osivo->RecNo(), 7);
}

// After a lost connection the price lock is rebuilt with the rest: a lock
// table the server lost is taken again; one another workstation took
// meanwhile is said and storing is off.
TEST_F(MainFormTest, AReconnectTakesThePriceLockAgainOrSaysWhoHasIt) {
  for (const bool takenByAnother : {false, true}) {
    SCOPED_TRACE(takenByAnother ? "taken by PC 02" : "lost by the server");
    Start("01", Flags{});
    ASSERT_TRUE(form_->scButton8->Enabled());
    DropSession();
    FormDemo().Run("drop table _01_zsmes");
    if (takenByAnother) FormDemo().Run("create table _02_zsmes select * from ksmes limit 1, 0");
    ChooseCustomer(kCustomerX);
    Click(form_->scButton1);
    EXPECT_EQ(FormDemo().Run("show tables like '\\_01\\_zsmes'"),
              takenByAnother ? "" : "_01_zsmes\n");
    EXPECT_EQ(form_->scButton8->Enabled(), !takenByAnother);
    if (takenByAnother) {
      EXPECT_EQ(messages_.size(), 1u);
      if (!messages_.empty()) {
        EXPECT_EQ(messages_.front().rfind("Nelze ukládat ceny, ceny uzamčeny!\r\nAktivní PC: 02, ", 0),
                  0u)
            << messages_.front();
      }
      FormDemo().Run("drop table _02_zsmes");
    } else {
      EXPECT_TRUE(messages_.empty()) << messages_.front();
    }
    form_->ReleaseWorkstation();
    delete app_;
    app_ = nullptr;
    form_ = nullptr;
    TForm1::MessageProc() = savedMessage_;
  }
}

// The window at its smallest and larger: every button inside the window,
// the price grid taking the room; on a purchase workstation (no mixture
// side) the grid spans the width.
TEST_F(MainFormTest, TheGridGrowsWithTheWindowAndNoControlIsLost) {
  Start("01", Flags{});
  auto inside = [&](TControl* c) {
    TPoint tl = ::ClientToScreen(c->Parent()->Handle(), TPoint{c->Left(), c->Top()});
    TPoint br = ::ClientToScreen(c->Parent()->Handle(), TPoint{c->Left() + c->Width(),
                                                               c->Top() + c->Height()});
    TPoint ftl = ::ClientToScreen(form_->Handle(), TPoint{0, 0});
    return tl.X >= ftl.X && tl.Y >= ftl.Y && br.X <= ftl.X + form_->ClientWidth() &&
           br.Y <= ftl.Y + form_->ClientHeight();
  };
  const char* buttons[] = {"scButton1", "scButton8", "scButton9", "scButton6", "scImageButton1",
                           "scButton10", "scButton2", "scButton3", "scButton4", "scButton11"};
  form_->SetBounds(0, 0, 500, 350);  // below the minimum
  Pump();
  EXPECT_GE(form_->Width(), 968);
  for (const char* name : buttons) {
    auto* c = dynamic_cast<TControl*>(form_->FindComponent(name));
    ASSERT_NE(c, nullptr) << name;
    EXPECT_TRUE(inside(c)) << name;
  }
  const int gridHeight = form_->scDBGrid1->Height();
  form_->SetBounds(0, 0, 1200, 900);
  Pump();
  EXPECT_GT(form_->scDBGrid1->Height(), gridHeight + 150);
  EXPECT_GT(form_->scDBGrid1->Width(), 517 + 150);
  for (const char* name : buttons)
    EXPECT_TRUE(inside(dynamic_cast<TControl*>(form_->FindComponent(name)))) << name;
  // The grid's bottom stays above the bottom buttons.
  EXPECT_LT(form_->scDBGrid1->Top() + form_->scDBGrid1->Height(), form_->scButton10->Top());
}

TEST_F(MainFormTest, APurchaseWorkstationsGridSpansTheWindow) {
  Start("01", Flags{false, true, false, true});
  EXPECT_FALSE(form_->scSideChannel1->Visible());
  // Beside it only the catalogue strip and the margins.
  EXPECT_GT(form_->scDBGrid1->Width(), form_->ClientWidth() - 80);
}

}  // namespace
