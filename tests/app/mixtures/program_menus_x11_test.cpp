// The program itself on an X display of its own with a window manager (run
// where MX_TEST_WM_DISPLAY says the tests have one), driven by xdotool as a
// salesperson drives it: a question shows a typed "&" as it is; the
// mixture grid's menu on the right button acts on the row pointed at; after the server dropped the
// program's session, "načíst ceny" says so, connects anew when pressed again, and the catalogue
// channel lists its seeds again, so that one can be added from it; the search dialog of the price
// grid's title in the program's look. The tables are read by the mariadb client; screenshots are
// kept as artifacts.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "tests/app/app_support.h"
#include "tests/app/main_form/form_support.h"
#include "tests/db/drivers/mysql/test_server.h"
#include "tests/demo/demo_support.h"
#include "tests/export/external_tools.h"
#include "tests/support/x11_test_support.h"

namespace {

// The main window's skinned frame: its border on the left and its title
// bar above the controls (the MacOS look).
constexpr int kMenusFrameLeft = 3;
constexpr int kMenusTitleArea = 23;
// The mixture grid: at 8, its indicator, druh (100), odrůda (90), st. (30)
// and the percentage; rows of 18 pixels under the 19-pixel title row.
constexpr int kMixShareX = 8 + 12 + 101 + 91 + 31 + 25, kMixRow1Y = 26 + 19 + 9, kRowH = 18;
// The price grid on the price panel, right of the mixture channel.
constexpr int kPriceX = 411 + 8 + 12 + 50, kPriceRow1Y = 82 + 19 + 9;

class ProgramMenusRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("MX_TEST_WM_DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "MX_TEST_WM_DISPLAY names no display";
    if (RunCommand("command -v xdotool && command -v twm && command -v Xvfb").status != 0)
      GTEST_SKIP() << "no xdotool, twm or Xvfb";
    desktop_ = std::make_unique<TPrivateDisplay>(true);
    display_ = desktop_->Name();
    ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
    MX_REQUIRE_FORM_DEMO();
  }
  // A program ended by a kill leaves its work tables and its price lock:
  // they go, so that no later case meets workstation 76's lock.
  void TearDown() override {
    if (display_.empty()) return;
    const std::string tables =
        Sql("select group_concat(table_name) from information_schema.tables where table_schema = "
            "database() and table_name like '\\_76\\_%'");
    if (!tables.empty() && tables != "NULL" && tables[0] != '(') Sql("drop table " + tables);
  }

  // The program of workstation 76, its window found.
  pid_t Start(ProgramInstall& Install) {
    const pid_t pid = Install.Start({"/S"}, display_);
    if (pid <= 0) return pid;
    window_ = FindWindow();
    return pid;
  }
  static std::string LogOn() {
    const TestServer& server = TestServer::Get();
    return "[LogOn]\nIP=" + server.Host + "\nUser=" + server.User +
           "\nPassword=" + server.Password + "\nSQLport=" + std::to_string(server.Port) +
           "\nDatabase=" + FormDemo().Name() + "\n";
  }
  static Workstation Pc76() {
    Workstation ws;
    ws.Pc = "76";
    ws.SaleWrite = true;
    return ws;
  }

  CommandResult X(const std::string& args) {
    return RunCommand("DISPLAY=" + ShellQuote(display_) + " xdotool " + args);
  }
  std::string FindWindow() {
    for (int i = 0; i < 600; ++i) {
      CommandResult found =
          X("search --onlyvisible --name \"^Tervan05 - mixolvar - definice cen$\"");
      if (found.status == 0 && !found.output.empty())
        return found.output.substr(0, found.output.find('\n'));
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return "";
  }
  int WindowWidth() {
    CommandResult g = X("getwindowgeometry " + window_);
    const std::size_t at = g.output.find("Geometry: ");
    return at == std::string::npos ? -1 : std::stoi(g.output.substr(at + 10));
  }
  // At a point of the main window's controls (as designed, below the
  // skinned title bar).
  std::string At(int x, int y) {
    return "mousemove --window " + window_ + " " + std::to_string(x + kMenusFrameLeft) + " " +
           std::to_string(y + kMenusTitleArea);
  }
  void ClickAt(int x, int y, int button = 1) {
    X(At(x, y) + " click " + std::to_string(button));
    Settle();
  }
  void Keys(const std::string& keys) {
    X("key --delay 30 " + keys);
    Settle();
  }
  // Points at a dialog captioned `Caption` once it is up (the window
  // manager gives it the keys); false when none came.
  bool ToDialog(const std::string& Caption, int tries = 50) {
    for (int i = 0; i < tries; ++i) {
      CommandResult found = X("search --onlyvisible --name \"^" + Caption + "$\"");
      if (found.status == 0 && !found.output.empty()) {
        X("mousemove --window " + found.output.substr(0, found.output.find('\n')) + " 30 30");
        Settle();
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
  }
  // "načíst směs" until its question is up (a busy machine may lose the
  // first click to the box's list).
  bool LoadMixture() {
    for (int attempt = 0; attempt < 3; ++attempt) {
      ClickAt(40, 505);  // beside the box: a list it dropped down closes
      ClickAt(306 + 48, 518 + 12);
      if (ToDialog("Tervan05 - mixolvar", 25)) return true;
    }
    return false;
  }
  static void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(500)); }
  void Shot(const std::string& name) {
    RunCommand("import -display " + ShellQuote(display_) + " -window root " +
               ShellQuote(ArtifactDir() + name));
  }
  static std::string Sql(const std::string& sql) {
    CommandResult r =
        TestServerClient().TryRun(FormDemo().Name(), "SET CHARACTER SET cp1250;\n" + sql, "cp1250");
    return r.status == 0 ? r.output.substr(0, r.output.find('\n')) : "(" + r.output + ")";
  }
  // Polls until `sql` gives `expected` (at most 20 s); the last answer.
  static std::string WaitFor(const std::string& sql, const std::string& expected) {
    std::string last;
    for (int i = 0; i < 100; ++i) {
      last = Sql(sql);
      if (last == expected) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return last;
  }

  std::unique_ptr<TPrivateDisplay> desktop_;
  std::string display_;
  std::string window_;
};

// A saved mixture of three rows loaded; row 1 current; the right button on
// row 2 opens the menu there, "Smazat aktivní řádek" deletes row 2.
TEST_F(ProgramMenusRoadTest, TheMixtureMenuDeletesTheRowRightClicked) {
  ProgramInstall install("mixolvar", Pc76(), LogOn());
  const pid_t pid = Start(install);
  ASSERT_GT(pid, 0);
  ASSERT_FALSE(window_.empty()) << install.Output();
  ASSERT_EQ(WaitFor("select count(*) > 0 from _76_kvyber2", "1"), "1") << install.Output();
  Settle();

  // The saved mixture of shares 50, 30 and 20: chosen in the mixture box
  // by the keyboard (the empty item, then the names in order), "načíst směs", the question answered
  // with Enter.
  ClickAt(8 + 100, 520 + 10);
  Keys("Escape Down Down Down");
  ASSERT_TRUE(LoadMixture()) << "no question at loading";
  Keys("Return");
  ASSERT_EQ(WaitFor("select group_concat(procent order by id) from _76_psmes", "50,30,20"),
            "50,30,20")
      << install.Output();
  const std::string second = Sql("select nomenkla from _76_psmes order by id limit 1, 1");

  ClickAt(kMixShareX, kMixRow1Y);  // row 1 current
  ClickAt(kMixShareX, kMixRow1Y + kRowH, 3);
  Shot("program_menus_mixture_menu.png");
  ClickAt(kMixShareX + 30, kMixRow1Y + kRowH + 10);  // "Smazat aktivní řádek"
  EXPECT_EQ(WaitFor("select group_concat(procent order by id) from _76_psmes", "50,20"), "50,20")
      << install.Output();
  EXPECT_EQ(Sql("select count(*) from _76_psmes where nomenkla = '" + second + "'"), "0");
  Shot("program_menus_mixture_deleted.png");
  install.Kill(pid);
}

// A typed "&" in a question as it is. The server drops the program's
// session; "načíst ceny" says it in Czech,
// pressed again it connects anew; the catalogue channel, opened from the
// price grid's menu, lists its seeds, and a double click adds one to the
// price selection. The search dialog of the price grid's title shows in
// the program's look (the picture).
TEST_F(ProgramMenusRoadTest, TheCatalogueChannelListsAgainAfterAReconnect) {
  ProgramInstall install("mixolvar", Pc76(), LogOn());
  const pid_t pid = Start(install);
  ASSERT_GT(pid, 0);
  ASSERT_FALSE(window_.empty()) << install.Output();
  ASSERT_EQ(WaitFor("select count(*) > 0 from _76_kvyber2", "1"), "1") << install.Output();
  Settle();

  // A name with "&" typed into the mixture box: the question shows it as
  // typed, "&" and all (the picture); Esc answers "storno".
  ClickAt(8 + 100, 520 + 10);
  X("type --delay 40 'Dvorak & syn'");
  ASSERT_TRUE(LoadMixture()) << "no question at loading";
  Shot("program_menus_ampersand_question.png");
  Keys("Escape");

  // The search dialog of the price grid's title, then closed.
  ClickAt(kPriceX, 82 + 9);
  if (ToDialog("Hledat", 25)) {
    Shot("program_menus_search_dialog.png");
    Keys("Escape");
  } else {
    ADD_FAILURE() << "no search dialog";
  }

  // Every session of the program dropped by the server.
  const std::string ids = Sql(
      "select group_concat(id) from information_schema.processlist where db = '" +
      FormDemo().Name() + "' and id <> connection_id()");
  ASSERT_FALSE(ids.empty());
  std::stringstream list(ids);
  for (std::string id; std::getline(list, id, ',');) Sql("kill " + id);

  ClickAt(266 + 411 + 42, 48 + 12);  // "načíst ceny"
  ASSERT_TRUE(ToDialog("Tervan05 - mixolvar")) << "the loss is not said";
  Shot("program_menus_connection_lost.png");
  Keys("Return");
  ClickAt(266 + 411 + 42, 48 + 12);
  EXPECT_FALSE(ToDialog("Tervan05 - mixolvar", 10)) << "connecting anew failed";

  // "Doplnit osivo" from the price grid's menu, by the keyboard: the
  // channel opens at the window's right edge (the window grows); the
  // pointer goes into it at once (it closes when left for a second).
  ClickAt(kPriceX, kPriceRow1Y);
  const std::string before = Sql("select count(*) from _76_kvyber2");
  const int closed = WindowWidth();
  X("key --delay 30 Menu Up Return");
  int open = closed;
  for (int i = 0; i < 40 && open <= closed + 200; ++i) {
    open = WindowWidth();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_GT(open, closed + 200) << "the catalogue channel did not open";
  // Its grid at 13 in the channel of 258 at the right edge; the first row
  // under the title row.
  const int rowX = open - 2 * kMenusFrameLeft - 258 + 13 + 50, rowY = 26 + 19 + 9;
  X(At(rowX, rowY));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Shot("program_menus_catalogue_after_reconnect.png");
  X(At(rowX, rowY) + " click --repeat 2 --delay 80 1");
  EXPECT_EQ(WaitFor("select count(*) from _76_kvyber2", std::to_string(std::stoi(before) + 1)),
            std::to_string(std::stoi(before) + 1))
      << "no seed added from the catalogue channel\n"
      << install.Output();
  Shot("program_menus_catalogue_added.png");
  install.Kill(pid);
}

}  // namespace
