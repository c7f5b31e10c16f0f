// The settings form on the headless screen, driven by clicks, keys and the
// hot key: every setting goes through the form into "smesnast.ini" (read
// back by Python's configparser) and comes back into the form; the write
// boxes follow the hot key and the access boxes; the season warnings;
// "storno" leaves the file exactly as it was, or absent.

#include "app/settings_form.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/main_form.h"
#include "platform/gui/application.h"
#include "platform/gui/button.h"
#include "platform/gui/check_box.h"
#include "platform/gui/custom_edit.h"
#include "platform/gui/headless_backend.h"
#include "platform/gui/window_system.h"
#include "platform/os/process.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/paths.h"
#include "tests/export/external_tools.h"
#include "ui/skin/skin_button.h"
#include "ui/skin/skin_check_box.h"
#include "ui/skin/skin_edit.h"
#include "util/form_storage.h"
#include "util/helpers.h"

namespace {

std::string ReadAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class SettingsFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedMessage_ = TForm2::MessageProc();
    TForm2::MessageProc() = [this](const std::string& text) { warnings_.push_back(text); };
    app_ = new TApplication(nullptr);
    app_->Initialize();
    ini_ = MapFilePath(GetAppDir() + "smesnast.ini");
    ori_ = MapFilePath(GetAppDir() + "smesnast.ori");
    std::filesystem::remove(ini_);
    std::filesystem::remove(ori_);
  }
  void TearDown() override {
    delete app_;
    TForm2::MessageProc() = savedMessage_;
    std::filesystem::remove(ini_);
    std::filesystem::remove(ori_);
  }

  void Pump() {
    for (int round = 0; round < 3; ++round) app_->ProcessMessages();
  }
  void Click(TWinControl* c) {
    const TPoint at = ::ClientToScreen(c->Handle(), {c->Width() / 2, c->Height() / 2});
    InputMouse(at, WM_LBUTTONDOWN);
    InputMouse(at, WM_LBUTTONUP);
    Pump();
  }
  // Clicks into the field, empties it and types the text key by key.
  void Type(TscEdit* edit, const std::string& text) {
    Click(edit);
    edit->SelectAll();
    InputKey(VK_DELETE, true);
    InputKey(VK_DELETE, false);
    for (char ch : text) {
      InputKey(0, true, ch);
      InputKey(0, false);
    }
    Pump();
  }
  // A message for the loop that waits: it looks at the modal result again.
  void Wake() {
    PostThreadCall(GetCurrentThreadId(), [] {});
  }
  void HotKey() {
    InputHotKey(MOD_CONTROL | MOD_ALT, VK_F9);
    Pump();
  }
  // Shows a new settings form modally on the file; `work` runs inside its
  // loop and ends it (by a button).
  TModalResult RunForm(const std::function<void(TForm2*)>& work) {
    std::unique_ptr<TForm2> form(new TForm2(nullptr));
    form->FormStorage1->SetIniFileName(ini_);
    PostThreadCall(GetCurrentThreadId(), [&] {
      work(form.get());
      Wake();
    });
    return form->ShowModal();
  }
  // The section as Python's configparser reads it: "key=value" lines.
  std::map<std::string, std::string> ReadWithConfigParser() {
    const std::string script =
        "import configparser,sys\n"
        "c=configparser.ConfigParser(interpolation=None)\n"
        "c.read(sys.argv[1],encoding='utf-8')\n"
        "for k,v in c['TForm2'].items(): print(k+'='+v)\n";
    const CommandResult r = RunCommand("python3 -c " + ShellQuote(script) + " " + ShellQuote(ini_));
    EXPECT_EQ(r.status, 0) << r.output;
    std::map<std::string, std::string> values;
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);) {
      const std::size_t eq = line.find('=');
      if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
  }

  TApplication* app_ = nullptr;
  std::string ini_, ori_;
  std::vector<std::string> warnings_;
  std::function<void(const std::string&)> savedMessage_;
};

struct TextSetting {
  TscEdit* TForm2::*edit;
  const char* key;
  const char* typed;
  const char* stored;
};

const TextSetting kTexts[] = {
    {&TForm2::ds, "ds_text", "12", "12"},       {&TForm2::os, "os_text", "345", "345"},
    {&TForm2::ds2, "ds2_text", "13", "13"},     {&TForm2::os2, "os2_text", "346", "346"},
    {&TForm2::ds3, "ds3_text", "14", "14"},     {&TForm2::os3, "os3_text", "347", "347"},
    {&TForm2::so, "so_text", "20", "20"},       {&TForm2::cpc, "cpc_text", "07", "07"},
    {&TForm2::cst, "cst_text", "210", "210"},   {&TForm2::dea, "dea_text", "5", "5"},
    {&TForm2::mj, "mj_text", "T", "t"},         {&TForm2::obl, "obl_text", "VAKY", "vaky"},
    {&TForm2::szn, "szn_text", "2/26", "2/26"}, {&TForm2::nm, "nm_text", "Mořeno X", "Mořeno X"},
};

TEST_F(SettingsFormTest, EverySettingGoesThroughTheFormIntoTheFileAndBack) {
  // The access boxes: purchase access; with the hot key, purchase writing.
  ASSERT_EQ(RunForm([&](TForm2* f) {
              for (const TextSetting& s : kTexts) Type(f->*s.edit, s.stored);
              Type(f->mj, "T");
              Type(f->obl, "VAKY");
              Click(f->pristupv);
              HotKey();
              Click(f->povol2);
              Click(f->scButton1);
            }),
            mrOk);
  std::map<std::string, std::string> values = ReadWithConfigParser();
  for (const TextSetting& s : kTexts) EXPECT_EQ(values[s.key], Cp1250ToUtf8(s.stored)) << s.key;
  EXPECT_EQ(values["pristupc_checked"], "False");
  EXPECT_EQ(values["pristupv_checked"], "True");
  EXPECT_EQ(values["povol_checked"], "False");
  EXPECT_EQ(values["povol2_checked"], "True");
  // The keys the program reads at start-up.
  const TWorkstationSettings read = ReadWorkstationSettings(ini_);
  EXPECT_EQ(read.PcNumber + "|" + read.CostCentre + "|" + read.UnitOfMeasure, "07|210|t");
  EXPECT_TRUE(read.PurchaseWrite() && read.PurchaseAccess() && !read.SaleWrite());

  // The next showing holds what was stored, the write boxes disabled again;
  // the other access and write boxes are set the other way round.
  ASSERT_EQ(RunForm([&](TForm2* f) {
              for (const TextSetting& s : kTexts)
                EXPECT_EQ((f->*s.edit)->GetText(), s.stored) << s.key;
              EXPECT_TRUE(f->pristupv->Checked() && f->povol2->Checked());
              EXPECT_FALSE(f->povol->Enabled() || f->povol2->Enabled());
              Click(f->pristupc);
              HotKey();
              Click(f->povol);
              Type(f->cpc, "12");
              Click(f->scButton1);
            }),
            mrOk);
  values = ReadWithConfigParser();
  EXPECT_EQ(values["cpc_text"], "12");
  EXPECT_EQ(values["pristupc_checked"], "True");
  EXPECT_EQ(values["pristupv_checked"], "False");
  EXPECT_EQ(values["povol_checked"], "True");
  EXPECT_EQ(values["povol2_checked"], "False");
  EXPECT_EQ(values["formversion"], "0");
}

TEST_F(SettingsFormTest, WriteBoxesFollowTheHotKeyAndTheAccessBoxes) {
  RunForm([&](TForm2* f) {
    // Disabled until the hot key; a click does nothing then.
    Click(f->povol);
    EXPECT_FALSE(f->povol->Checked());
    HotKey();
    EXPECT_TRUE(f->povol->Enabled() && f->povol2->Enabled());
    HotKey();
    EXPECT_FALSE(f->povol->Enabled() || f->povol2->Enabled()) << "a second press disables";
    HotKey();
    // Without sale access the sale write box cannot be checked.
    Click(f->povol);
    EXPECT_FALSE(f->povol->Checked());
    // The access boxes exclude each other.
    Click(f->pristupc);
    EXPECT_TRUE(f->pristupc->Checked());
    EXPECT_FALSE(f->pristupv->Checked());
    // With sale access: sale writing on and off; purchase writing stays off.
    Click(f->povol);
    EXPECT_TRUE(f->povol->Checked());
    EXPECT_FALSE(f->povol2->Checked());
    Click(f->povol);
    EXPECT_FALSE(f->povol->Checked());
    EXPECT_FALSE(f->povol2->Checked()) << "no purchase writing without purchase access";
    Click(f->povol2);
    EXPECT_FALSE(f->povol2->Checked());
    // Purchase access takes sale writing away.
    Click(f->povol);
    ASSERT_TRUE(f->povol->Checked());
    Click(f->pristupv);
    EXPECT_TRUE(f->pristupv->Checked());
    EXPECT_FALSE(f->pristupc->Checked());
    EXPECT_FALSE(f->povol->Checked());
    Click(f->povol2);
    EXPECT_TRUE(f->povol2->Checked());
    // Sale access takes purchase writing away.
    Click(f->pristupc);
    EXPECT_FALSE(f->povol2->Checked());
    Click(f->scButton2);
  });
  EXPECT_FALSE(FileExists(ini_)) << "storno on a first configuration writes nothing";
}

TEST_F(SettingsFormTest, NumberFieldsTakeDigitsOnlyAndSeasonWarns) {
  int year = 0, month = 0, day = 0;
  DecodeDate(Now(), year, month, day);
  const std::string yy = std::to_string(year % 100 + 100).substr(1);
  RunForm([&](TForm2* f) {
    Type(f->cst, "1a2-,3");
    EXPECT_EQ(f->cst->GetText(), "123");
    Type(f->cst, "");
    Click(f->dea);
    EXPECT_EQ(f->cst->GetText(), "0") << "left empty";
    // Leaving the season field warns; a season of another year stays as
    // typed, one that is neither period 1 nor 2 gives the field back the
    // season it held when entered.
    const std::string nextYear = "2/" + std::to_string((year + 1) % 100 + 100).substr(1);
    struct Case {
      std::string text;
      std::vector<std::string> warnings;
      std::string kept;
    } cases[] = {
        {"1/" + yy, {}, "1/" + yy},
        {"3/" + yy, {"POZOR! Období jen 1 nebo 2!"}, "1/" + yy},
        {nextYear, {"POZOR! Období ROK neodpovídá aktuelnímu!"}, nextYear},
        {"x",
         {"POZOR! Období jen 1 nebo 2!", "POZOR! Období ROK neodpovídá aktuelnímu!"},
         nextYear},
    };
    for (const Case& c : cases) {
      warnings_.clear();
      Type(f->szn, c.text);
      Click(f->nm);
      EXPECT_EQ(warnings_, c.warnings) << c.text;
      EXPECT_EQ(f->szn->GetText(), c.kept) << c.text;
    }
    Click(f->scButton2);
  });
  // The rules by the year.
  EXPECT_TRUE(SeasonWarnings("1/26", 2026).empty());
  EXPECT_EQ(SeasonWarnings("3/26", 2026).size(), 1u);
  EXPECT_EQ(SeasonWarnings("1/25", 2026),
            std::vector<std::string>{"POZOR! Období ROK neodpovídá aktuelnímu!"});
  EXPECT_EQ(SeasonWarnings("", 2026).size(), 2u);
  EXPECT_TRUE(SeasonWarnings("2/00", 2100).empty());
}

TEST_F(SettingsFormTest, StornoLeavesTheFileExactlyAsItWasOrAbsent) {
  TForm1* main = nullptr;
  app_->CreateForm(main);
  auto editAndCancel = [&](bool byButton) {
    PostThreadCall(GetCurrentThreadId(), [&, byButton] {
      TForm2* f = TForm2::Current();
      ASSERT_NE(f, nullptr);
      Type(f->cpc, "55");
      Click(f->pristupv);
      if (byButton)
        Click(f->scButton2);
      else
        InputClose(f->Handle());  // the window's close button
      Wake();
    });
    main->scButton6Click(nullptr);
    Pump();
  };

  // None before: none after.
  editAndCancel(true);
  EXPECT_FALSE(FileExists(ini_));
  EXPECT_FALSE(FileExists(ori_));

  // A file of another writer's layout: byte for byte and its date kept.
  const std::string before = "; hand-written\r\n[TForm2]\r\ncpc_text=07\r\nmj_Text = kg\r\n";
  std::ofstream(ini_, std::ios::binary) << before;
  struct timespec old[2] = {{1600000000, 0}, {1600000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, ini_.c_str(), old, 0), 0);
  for (bool byButton : {true, false}) {
    editAndCancel(byButton);
    EXPECT_EQ(ReadAll(ini_), before);
    struct stat st {};
    ASSERT_EQ(stat(ini_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1600000000);
    EXPECT_FALSE(FileExists(ori_)) << "the backup lives only during the dialogue";
  }
}

}  // namespace

namespace {

TEST(RestartCommandLineTest, TheProgramAndItsFirstTwoParametersAsTheyWere) {
  struct Case {
    std::vector<std::string> params, expected;
  } cases[] = {
      {{}, {}},
      {{"/S"}, {"/S"}},
      {{"/S", "/D:sklad", "/lost"}, {"/S", "/D:sklad"}},
      {{"/D:dva sklady", "/S"}, {"/D:dva sklady", "/S"}},
      {{"", "a\"b"}, {"", "a\"b"}},
  };
  for (const Case& c : cases) {
    const std::string line = RestartCommandLine("/opt/tervan/prog x/mixolvar", c.params);
    std::vector<std::string> expected{"/opt/tervan/prog x/mixolvar"};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(SplitCommandLine(line), expected) << line;
  }
  EXPECT_EQ(RestartCommandLine("/p/mixolvar", {"/S", "/D:a"}), "\"/p/mixolvar\" /S /D:a");
}

}  // namespace
