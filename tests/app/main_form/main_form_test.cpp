// The main form started as the program starts it, against the demo
// database, on the headless screen, driven by scripted keys and clicks: the
// customer list and the general prices after start-up, loading a customer,
// storing its prices (seen by the mariadb client), and a workstation
// refused by another one's lock.

#include "app/main_form.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "db/components/connection.h"
#include "db/components/query.h"
#include "db/components/read_only_query.h"
#include "db/drivers/mysql/mysql_driver.h"
#include "platform/data/field.h"
#include "platform/gui/application.h"
#include "platform/gui/bitmap.h"
#include "platform/gui/button.h"
#include "platform/gui/canvas.h"
#include "platform/gui/combo_box.h"
#include "platform/gui/db_grid.h"
#include "platform/gui/headless_backend.h"
#include "platform/gui/label.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/paths.h"
#include "tests/app/main_form/form_support.h"
#include "tests/db/drivers/mysql/test_server.h"
#include "util/helpers.h"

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
    std::ofstream(ProgramFileName().substr(0, ProgramFileName().rfind('.') == std::string::npos
                                                  ? std::string::npos
                                                  : ProgramFileName().rfind('.')) +
                  ".ini")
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
  TForm1::QuestionProc() = [](const std::string& text, const std::string&, const std::string&) {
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

}  // namespace
