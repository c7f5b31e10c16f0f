// The program itself on an X display of its own with a window manager (run
// where MX_TEST_WM_DISPLAY says the tests have one), driven by xdotool as a
// salesperson drives it: a question shows a typed "&" as it is; the
// mixture grid's menu on the right button acts on the row pointed at; after the server dropped the
// program's session, "načíst ceny" connects anew at once, and the catalogue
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

#include "tests/app/mixtures/program_desktop.h"
#include "tests/demo/demo_support.h"

namespace {

// The price grid on the price panel, right of the mixture channel.
constexpr int kPriceX = 411 + 8 + 12 + 50, kPriceRow1Y = 82 + 19 + 9;

class ProgramMenusRoadTest : public ProgramDesktopTest {
 protected:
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
  static Workstation Pc76() {
    Workstation ws;
    ws.Pc = "76";
    ws.SaleWrite = true;
    return ws;
  }
};

// A saved mixture of three rows loaded; row 1 current; the right button on
// row 2 opens the menu there, "Smazat aktivní řádek" asks as Ctrl+Del does:
// Enter keeps the row, "smazat" deletes row 2.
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
  ASSERT_TRUE(ToDialog()) << "no question before the row goes";
  Shot("program_menus_mixture_delete_question.png");
  EXPECT_TRUE(Dismiss("Return")) << "Enter closed the question";
  EXPECT_EQ(Sql("select group_concat(procent order by id) from _76_psmes"), "50,30,20")
      << "Enter keeps the row";
  ClickAt(kMixShareX, kMixRow1Y + kRowH, 3);
  ClickAt(kMixShareX + 30, kMixRow1Y + kRowH + 10);
  ASSERT_TRUE(ToDialog()) << "no question before the row goes";
  Keys("shift+Tab Return");  // "smazat"
  EXPECT_EQ(WaitFor("select group_concat(procent order by id) from _76_psmes", "50,20"), "50,20")
      << install.Output();
  EXPECT_EQ(Sql("select count(*) from _76_psmes where nomenkla = '" + second + "'"), "0");
  Shot("program_menus_mixture_deleted.png");
  install.Kill(pid);
}

// A typed "&" in a question as it is. The server drops the program's
// session; "načíst ceny" connects anew at once; the catalogue channel,
// opened from the price grid's menu, lists its seeds, and a double click
// adds one to the price selection. The search dialog of the price grid's title shows in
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
  ASSERT_TRUE(Dismiss("Escape"));

  // The search dialog of the price grid's title, then closed.
  ClickAt(kPriceX, 82 + 9);
  if (ToDialog("Hledat")) {
    Shot("program_menus_search_dialog.png");
    EXPECT_TRUE(Dismiss("Escape"));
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

  ClickAt(266 + 411 + 42, 48 + 12);  // "načíst ceny": it connects anew, without a word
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
  const int rowX = open - 2 * kFrameLeft - 258 + 13 + 50, rowY = 26 + 19 + 9;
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
