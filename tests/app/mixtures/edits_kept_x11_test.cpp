// The program itself on an X display of its own with twm as on a user's
// desktop (a window that names no position waits for a click), run where
// MX_TEST_WM_DISPLAY says the tests have one, driven by xdotool as a
// salesperson drives it: what keeps the salesperson's work and the shared
// tables sound. A negative quantity or price goes neither into the plan nor
// into the order queue, a negative share not into the mixture, a mixture
// whose price is negative not into the plan; a customer's text too long for
// the plan is shortened by the salesperson before anything is asked;
// typing into the empty mixture grid makes no row; "nastavení → uložit"
// over an unsaved mixture asks before the restart, and Enter keeps the
// mixture; the season warning comes once for each value left, in a dialog
// that carries its position, and a refused season does not stay. The
// tables and the settings file are read from outside; screenshots are kept
// as artifacts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/rtl/code_page.h"
#include "platform/rtl/datetime.h"
#include "tests/app/mixtures/program_desktop.h"

namespace {

class EditsKeptRoadTest : public ProgramDesktopTest {
 protected:
  // A customer whose name and address are longer than the plan's column.
  static constexpr const char* kLongCustomer = "99000011";
  EditsKeptRoadTest() { clickPlacement_ = true; }
  // A program ended by a kill leaves its work tables and its price lock.
  void TearDown() override {
    if (display_.empty()) return;
    Sql("delete from adresar where ico = '" + std::string(kLongCustomer) + "'");
    const std::string tables =
        Sql("select group_concat(table_name) from information_schema.tables where table_schema = "
            "database() and table_name like '\\_77\\_%'");
    if (!tables.empty() && tables != "NULL" && tables[0] != '(') Sql("drop table " + tables);
  }
  // The program of workstation 77, its window found and its work tables made.
  pid_t Start(ProgramInstall& Install) {
    const pid_t pid = Install.Start({"/S"}, display_);
    if (pid <= 0) return pid;
    window_ = FindWindow();
    if (WaitFor("select count(*) > 0 from _77_kvyber2", "1") != "1") window_.clear();
    Settle();
    return pid;
  }
  static Workstation Pc77() {
    Workstation ws;
    ws.Pc = "77";
    ws.SaleWrite = true;
    return ws;
  }
  // The saved mixture of shares 50, 30 and 20 loaded (chosen in the mixture
  // box by the keyboard, "načíst směs", the question answered with Enter).
  void LoadSavedMixture() {
    ClickAt(8 + 100, 520 + 10);
    Keys("Escape Down Down Down");
    ASSERT_TRUE(LoadMixture()) << "no question at loading";
    Keys("Return");
    ASSERT_EQ(WaitFor("select group_concat(procent order by id) from _77_psmes", "50,30,20"),
              "50,30,20");
  }
  // The visible windows of that exact title (cp1250).
  std::vector<std::string> Windows(const std::string& Caption) {
    CommandResult found =
        X("search --onlyvisible --name " + ShellQuote("^" + Cp1250ToUtf8(Caption) + "$"));
    return found.status == 0 ? Lines(found.output) : std::vector<std::string>{};
  }
  // "nastavení" at the bottom left of the price panel; the settings form's
  // window, "" when none came.
  std::string OpenSettings() {
    X("mousemove --window " + window_ + " 465 672 click 1");
    if (!ToDialog(Cp1250ToUtf8("Mixolvar - nastavení"))) return "";
    return Windows("Mixolvar - nastavení").at(0);
  }
  // Empties the prompt's field and types `Text`, Enter; false when the
  // prompt stayed.
  bool Answer(const std::string& Text) {
    Keys("End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
    Type(Text);
    return Dismiss("Return");
  }
};

// "do plánu" with -120,5 and "do objednávky" with -250,5, then with 250,5
// at the price -112,4: each refused with its message; no row reaches
// kplansmes or objnet.
TEST_F(EditsKeptRoadTest, NegativeQuantitiesAndPricesAreRefused) {
  ProgramInstall install("mixolvar", Pc77(), LogOn());
  const pid_t pid = Start(install);
  ASSERT_GT(pid, 0);
  ASSERT_FALSE(window_.empty()) << install.Output();
  const std::string counts =
      "select (select count(*) from kplansmes), (select count(*) from objnet)";
  const std::string before = Sql(counts);
  LoadSavedMixture();
  // The first listed customer: chosen by the keyboard, Enter loads it.
  ClickAt(411 + 8 + 100, 50 + 10);
  Keys("Escape Home Down Return");
  Settle();

  // Each dialog is answered and gone before the next is looked for: the
  // confirmation, the prompts and the messages share their caption.
  ClickAt(173 + 38, 556 + 12);  // "do plánu"
  ASSERT_TRUE(ToDialog()) << "no confirmation";
  ASSERT_TRUE(Dismiss());
  ASSERT_TRUE(ToDialog()) << "no quantity prompt";
  ASSERT_TRUE(Answer("-120,5"));
  EXPECT_NE(MessageText().find(Cp1250ToUtf8("Záporné množství!")), std::string::npos);
  Shot("edits_kept_plan_negative.png");
  ASSERT_TRUE(Dismiss());

  ClickAt(253 + 38, 556 + 12);  // "do objednávky"
  ASSERT_TRUE(ToDialog()) << "no confirmation";
  ASSERT_TRUE(Dismiss());
  ASSERT_TRUE(ToDialog(Cp1250ToUtf8("Mixolvar - výběr"))) << "no identification";
  ASSERT_TRUE(Dismiss());
  ASSERT_TRUE(ToDialog()) << "no quantity prompt";
  ASSERT_TRUE(Answer("-250,5"));
  EXPECT_NE(MessageText().find(Cp1250ToUtf8("Záporné množství!")), std::string::npos);
  ASSERT_TRUE(Dismiss());

  ClickAt(253 + 38, 556 + 12);
  ASSERT_TRUE(ToDialog()) << "no confirmation";
  ASSERT_TRUE(Dismiss());
  ASSERT_TRUE(ToDialog(Cp1250ToUtf8("Mixolvar - výběr"))) << "no identification";
  ASSERT_TRUE(Dismiss());
  ASSERT_TRUE(ToDialog()) << "no quantity prompt";
  ASSERT_TRUE(Answer("250,5"));
  ASSERT_TRUE(ToDialog()) << "no price prompt";
  ASSERT_TRUE(Answer("-112,4"));
  EXPECT_NE(MessageText().find(Cp1250ToUtf8("Záporná cena!")), std::string::npos);
  Shot("edits_kept_order_negative_price.png");
  ASSERT_TRUE(Dismiss());
  // The pictures of the focused "do objednávky" (its caption on one line)
  // and of the mixture grid's current percentage cell at 100 %.
  Settle();
  Shot("edits_kept_focused_button.png");
  ClickAt(kMixShareX, kMixRow1Y);
  Shot("edits_kept_mixture_current_cell.png");

  EXPECT_EQ(Sql(counts), before) << "a negative amount was stored";
  EXPECT_EQ(Sql("select count(*) from kplansmes where mnozstvi < 0 or pc < 0"), "0");
  EXPECT_EQ(Sql("select count(*) from objnet where mnozstvi < 0 or pc < 0"), "0");
  install.Kill(pid);
}

// A customer whose name and address (109 characters) are longer than the
// plan's column (100): "do plánu" first asks to shorten the text, in a
// prompt that holds it whole; the confirmation names the shortened text,
// and the plan stores it.
TEST_F(EditsKeptRoadTest, ACustomerTooLongForThePlanIsShortenedBeforeAnythingIsAsked) {
  const std::string name =
      "Žitná pole, zemědělské družstvo a obchod s osivy a semeny pro celou Vysočinu";
  const std::string post = "588 31 Větrný Jeníkov u Jihlavy", shortened = "Zitna pole, Jihlava";
  Sql("delete from adresar where ico = '" + std::string(kLongCustomer) + "'");
  Sql("delete from kplansmes where majitelsmesi = '" + shortened + "'");
  ASSERT_EQ(Sql("insert into adresar (ico, nazevpodni, posta, lic_vnitro) values ('" +
                std::string(kLongCustomer) + "', '" + name + "', '" + post + "', 'A')"),
            "");
  ProgramInstall install("mixolvar", Pc77(), LogOn());
  const pid_t pid = Start(install);
  ASSERT_GT(pid, 0);
  ASSERT_FALSE(window_.empty()) << install.Output();
  LoadSavedMixture();
  ChooseCustomer(kLongCustomer, [](const std::string& sql) { return Sql(sql); });

  ClickAt(173 + 38, 556 + 12);  // "do plánu"
  ASSERT_TRUE(ToDialog()) << "no prompt";
  Shot("edits_kept_plan_customer_prompt.png");
  ClearClipboard();
  Keys("ctrl+a ctrl+c");
  ASSERT_EQ(Clipboard(), Cp1250ToUtf8(name + ", " + post))
      << "the first dialog is not the prompt with the whole text";
  Keys("BackSpace");
  Type(shortened);
  ASSERT_TRUE(Dismiss());
  const std::string asked = MessageText();
  EXPECT_NE(asked.find("Opravdu"), std::string::npos) << asked;
  EXPECT_NE(asked.find(shortened), std::string::npos) << asked;
  ASSERT_TRUE(Dismiss());
  ASSERT_TRUE(ToDialog()) << "no quantity prompt";
  ASSERT_TRUE(Answer("2"));
  const std::string stored = MessageText();
  EXPECT_NE(stored.find(Cp1250ToUtf8("Směs uložena do plánu!")), std::string::npos) << stored;
  ASSERT_TRUE(Dismiss());
  EXPECT_EQ(WaitFor("select count(*) from kplansmes where majitelsmesi = '" + shortened + "'", "1"),
            "1");
  Sql("delete from kplansmes where majitelsmesi = '" + shortened + "'");
  install.Kill(pid);
}

// Typed into the empty mixture grid, "50" makes no row (nothing to save,
// nothing to delete). A share of -20 typed into a loaded mixture is refused
// in Czech and the share stays. A mixture stored with a negative share (by
// an older program), its running price below 0, goes not into the plan.
TEST_F(EditsKeptRoadTest, MixtureRowsComeFromSeedsAndNoShareOrPlanPriceIsNegative) {
  Sql("delete from ksmes where idents = 9077");
  ASSERT_EQ(
      Sql("insert into ksmes (druh, odruda, stupen, naz_dru, naz_odru, procent, cena, pc, nazevs, "
          "idents, nomenkla) select druh, odruda, stupen, naz_dru, naz_odru, -100, 40, 50, "
          "'zz zaporna', 9077, nomenkla from cenik where naz_odru <> '' limit 1"),
      "");
  ProgramInstall install("mixolvar", Pc77(), LogOn());
  const pid_t pid = Start(install);
  ASSERT_GT(pid, 0);
  ASSERT_FALSE(window_.empty()) << install.Output();
  const std::string plans = Sql("select count(*) from kplansmes");

  ClickAt(kMixShareX, kMixRow1Y);
  Type("50");
  Keys("Return");
  Shot("edits_kept_typed_into_empty_mixture.png");
  EXPECT_FALSE(ToDialog("Tervan05 - mixolvar", 10)) << MessageText(1);
  EXPECT_EQ(TextAt(kMixShareX, kMixRow1Y, true), "") << "a row without a seed";
  ClickAt(13 + 38, 556 + 12);  // "uložit složení": nothing to save, nothing asked
  EXPECT_FALSE(ToDialog("Tervan05 - mixolvar", 10)) << MessageText(1);
  EXPECT_EQ(Sql("select count(*) from _77_psmes"), "0");

  LoadSavedMixture();
  ClickAt(kMixShareX, kMixRow1Y + kRowH);
  Keys("F2 End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
  Type("-20");
  Keys("Return");
  const std::string refused = MessageText();
  Shot("edits_kept_negative_share.png");
  EXPECT_NE(refused.find(Cp1250ToUtf8("Záporné procento! Nelze pokračovat!")), std::string::npos)
      << refused;
  Keys("Return");
  Keys("Escape");
  EXPECT_EQ(Sql("select group_concat(procent order by id) from _77_psmes"), "50,30,20");

  // The mixture of the negative share, its name typed into the box.
  ClickAt(8 + 100, 520 + 10);
  Keys("Escape ctrl+a");
  Type("zz zaporna");
  ASSERT_TRUE(LoadMixture()) << "no question at loading";
  Keys("Return");
  ASSERT_EQ(WaitFor("select group_concat(procent) from _77_psmes", "-100"), "-100");
  ClickAt(173 + 38, 556 + 12);  // "do plánu"
  const std::string plan = MessageText();
  Shot("edits_kept_plan_negative_price.png");
  EXPECT_NE(plan.find(Cp1250ToUtf8("Záporná cena! Nelze pokračovat!")), std::string::npos) << plan;
  Keys("Return");
  EXPECT_EQ(Sql("select count(*) from kplansmes"), plans);
  Sql("delete from ksmes where idents = 9077");
  install.Kill(pid);
}

// A share changed and not saved; "nastavení", "uložit": the question comes
// before the restart. Enter keeps the mixture and the program (the new
// settings wait for the next start).
TEST_F(EditsKeptRoadTest, SettingsSavedOverAnUnsavedMixtureAskFirst) {
  ProgramInstall install("mixolvar", Pc77(), LogOn());
  const pid_t pid = Start(install);
  ASSERT_GT(pid, 0);
  ASSERT_FALSE(window_.empty()) << install.Output();
  LoadSavedMixture();
  ClickAt(kMixShareX, kMixRow1Y + kRowH);
  Keys("F2 End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
  Type("25");
  Keys("Return Up");
  ASSERT_EQ(WaitFor("select group_concat(procent order by id) from _77_psmes", "50,25,20"),
            "50,25,20");

  const std::string settings = OpenSettings();
  ASSERT_NE(settings, "") << install.Output();
  X("mousemove --window " + settings + " 343 429 click 1");  // "uložit"
  ASSERT_TRUE(ToDialog()) << "no question before the restart";
  Shot("edits_kept_settings_question.png");
  ASSERT_TRUE(Dismiss());
  // The new settings are for the next start: said, and the program goes on.
  ASSERT_TRUE(ToDialog()) << "no notice";
  Shot("edits_kept_settings_kept.png");
  Keys("Return");
  EXPECT_FALSE(install.WaitExit(pid, 5)) << "the program restarted over the unsaved mixture";
  EXPECT_EQ(Sql("select group_concat(procent order by id) from _77_psmes"), "50,25,20");
  install.Kill(pid);
}

// In the settings, the season "1/<this year>" is left without a warning;
// "ab" gives "POZOR! Období jen 1 nebo 2!" and "POZOR! Období ROK
// neodpovídá aktuelnímu!" once each (the first answered with Tab, X and
// Enter, as a hurried salesperson answers it), in dialogs twm places by
// themselves from the position they name; then no further warning comes,
// and the field holds "1/<this year>" again: "uložit" stores that.
TEST_F(EditsKeptRoadTest, ASeasonWarningComesOnceAndTheRefusedSeasonGoes) {
  ProgramInstall install("mixolvar", Pc77(), LogOn());
  const pid_t pid = Start(install);
  ASSERT_GT(pid, 0);
  ASSERT_FALSE(window_.empty()) << install.Output();
  int year = 0, month = 0, day = 0;
  DecodeDate(Now(), year, month, day);
  const std::string yy = std::to_string(year % 100 + 100).substr(1);

  const std::string settings = OpenSettings();
  ASSERT_NE(settings, "") << install.Output();
  auto season = [&](const std::string& text) {
    X("mousemove --window " + settings + " 371 271 click 1");  // "Sezona:"
    Settle();
    Keys("End BackSpace BackSpace BackSpace BackSpace BackSpace");
    Type(text);
    Keys("Tab");
  };
  season("1/" + yy);
  EXPECT_FALSE(ToDialog("Mixolvar", 10)) << "a valid season warned";
  // A text that is no season: both warnings, each once, each in a dialog
  // that names its position (twm shows it without a click).
  season("ab");
  int shown = 0;
  for (; shown < 6 && ToDialog("Mixolvar", 15); ++shown) {
    const std::vector<std::string> warnings = Windows("Mixolvar");
    ASSERT_EQ(warnings.size(), 1u);
    const std::string hints =
        RunCommand("DISPLAY=" + display_ + " xprop -id " + warnings[0] + " WM_NORMAL_HINTS").output;
    EXPECT_NE(hints.find("specified location"), std::string::npos) << hints;
    EXPECT_NE(RunCommand("DISPLAY=" + display_ + " xwininfo -id " + warnings[0])
                  .output.find("IsViewable"),
              std::string::npos);
    Shot("edits_kept_season_warning_" + std::to_string(shown + 1) + ".png");
    Keys(shown == 0 ? "Tab X Return" : "Return");
  }
  EXPECT_EQ(shown, 2) << "the period and the year, each warned once";
  Shot("edits_kept_season_after.png");

  // "uložit": the form stores what its fields hold, then the restart
  // notice comes; the program is ended before it restarts.
  X("mousemove --window " + settings + " 343 429 click 1");
  ASSERT_TRUE(ToDialog()) << "no restart notice";
  std::ifstream in(install.Folder() + "smesnast.ini");
  std::stringstream text;
  text << in.rdbuf();
  std::string ini = text.str();
  std::transform(ini.begin(), ini.end(), ini.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  EXPECT_NE(ini.find("szn_text=1/" + yy + "\n"), std::string::npos) << ini;
  install.Kill(pid);
}

}  // namespace
