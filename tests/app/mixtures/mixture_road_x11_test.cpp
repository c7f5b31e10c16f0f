// The salesperson's road through the program itself on an X display of its
// own with a window manager (run where MX_TEST_WM_DISPLAY says the tests
// have one), driven by xdotool: the mixture side
// channel closed and opened again (the window shrinks and grows), a saved
// mixture loaded by name and a percentage changed in the grid, the mixture
// saved under a new name with quotes and ";", and loaded again after the
// program was started anew; Enter in the customer box loads the
// customer's prices, and "konec" asks before it drops a mixture changed
// since it was saved (Enter keeps it). ksmes and the mixture table
// are read by the mariadb client; screenshots are kept as artifacts.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/app/mixtures/program_desktop.h"

namespace {

class MixtureRoadTest : public ProgramDesktopTest {
 protected:
  // "načíst směs" pressed until its question is up, then pointed at.
  void LoadByName() {
    if (!LoadMixture()) ADD_FAILURE() << "no question";
  }
};

TEST_F(MixtureRoadTest, ComposeSaveAndReloadAfterRestart) {
  const TestServer& server = TestServer::Get();
  const std::string logOn =
      "[LogOn]\nIP=" + server.Host + "\nUser=" + server.User + "\nPassword=" + server.Password +
      "\nSQLport=" + std::to_string(server.Port) + "\nDatabase=" + FormDemo().Name() + "\n";
  Workstation ws;
  ws.Pc = "71";
  ws.SaleWrite = true;
  ProgramInstall install("mixolvar", ws, logOn);
  pid_t pid = install.Start({"/S"}, display_);
  ASSERT_GT(pid, 0);
  window_ = FindWindow();
  ASSERT_FALSE(window_.empty()) << install.Output();
  ASSERT_EQ(WaitFor("select count(*) > 0 from _71_kvyber2", "1"), "1") << install.Output();
  Settle();

  // The mixture channel closed by its caption, opened by its bar: the
  // window shrinks by 410 pixels and grows again.
  const int open = WindowWidth();
  ASSERT_GT(open, 900);
  ClickAt(30, 12);  // "Složení směsi"
  EXPECT_EQ(WindowWidthOnceItIs(open - 410), open - 410);
  Shot("mixture_road_closed.png");
  ClickAt(1 + 440 + 40, 2 + 11);  // the bar on the price panel
  EXPECT_EQ(WindowWidthOnceItIs(open), open);
  window_ = FindWindow();

  // A saved mixture chosen in the mixture box and loaded ("načíst směs",
  // the question answered with Enter), its second share changed in the
  // grid: the running price follows (the panel is in the screenshot).
  // The percentage column: the grid at 8, its indicator, druh (100), odrůda
  // (90) and st. (30) before it; rows under the 19-pixel title row.
  const int shareX = 8 + 12 + 101 + 91 + 31 + 25, mixRow1Y = 26 + 19 + 9, rowH = 18;
  // Chosen from the box's list by the keyboard: the empty item, then the
  // names in order ("Jetelotrávní směs", "Jetelotrávní směs - úprava",
  // "Luční směs Vysočina", ...).
  ClickAt(8 + 100, 520 + 10);
  Keys("Escape Down Down Down");
  Shot("mixture_road_name.png");
  LoadByName();
  Keys("Return");
  ASSERT_EQ(WaitFor("select group_concat(procent order by id) from _71_psmes", "50,30,20"),
            "50,30,20")
      << install.Output();
  ClickAt(shareX, mixRow1Y + rowH);
  Keys("F2 End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
  Type("25");
  Keys("Return Up");
  ASSERT_EQ(WaitFor("select group_concat(procent order by id) from _71_psmes", "50,25,20"),
            "50,25,20")
      << install.Output();
  // A seed added from the price grid through its menu: the menu opened at
  // the pointer by the right button alone (the focus is in the mixture
  // grid), over the tenth row, which it acts on; its first item ("Vložit
  // osivo do směsi") clicked with the window manager's focus following the
  // pointer onto the menu. The seed takes the missing 5 %.
  const int priceX = 411 + 8 + 12 + 50, priceRowY = 82 + 19 + 9 + 9 * rowH;
  const std::string tenth = Sql("select nomenkla from _71_kvyber2 limit 9, 1");
  ClickAt(priceX, priceRowY, 3);
  Shot("mixture_road_menu.png");
  ClickAt(priceX + 30, priceRowY + 10);
  ASSERT_EQ(WaitFor("select group_concat(procent order by id) from _71_psmes", "50,25,20,5"),
            "50,25,20,5")
      << install.Output();
  const std::string seeds = Sql("select group_concat(nomenkla order by id) from _71_psmes");
  EXPECT_EQ(seeds.substr(seeds.rfind(',') + 1), tenth) << "the clicked row's seed";
  Shot("mixture_road_composed.png");
  // The grid keeps the focus and the row: the menu key opens the menu
  // there, and its last item ("Doplnit osivo") opens the catalogue channel
  // beside the price panel: the window grows.
  // (It closes again once the pointer has been outside it for a second.)
  const int composed = WindowWidth();
  X("key --delay 30 Menu Up Return");
  int widest = composed;
  for (int i = 0; i < 40 && widest <= composed + 200; ++i) {
    widest = std::max(widest, WindowWidth());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_GT(widest, composed + 200) << "the catalogue channel opened by the keyboard";
  EXPECT_EQ(WindowWidthOnceItIs(composed), composed) << "closed, the window is as it was";

  // "uložit složení": the name typed into the prompt, Enter saves.
  ClickAt(8 + 38, 556 + 12);
  EXPECT_TRUE(ToDialog()) << "no name prompt";
  Type("Road \"A\"; 1");
  Keys("Return");
  EXPECT_EQ(WaitFor("select count(*), group_concat(procent order by id) from ksmes where nazevs = "
                    "'Road \"A\"; 1'",
                    "4\t50,25,20,5"),
            "4\t50,25,20,5")
      << install.Output();
  Shot("mixture_road_saved.png");

  // The program started anew; the name typed into the mixture box,
  // "načíst směs", and the question answered with Enter.
  install.Kill(pid);
  pid = install.Start({"/S"}, display_);
  window_ = FindWindow();
  ASSERT_FALSE(window_.empty()) << install.Output();
  ASSERT_EQ(WaitFor("select count(*) from _71_psmes", "0"), "0") << install.Output();
  Settle();
  ClickAt(8 + 100, 520 + 10);
  Type("Road \"A\"; 1");
  LoadByName();
  Shot("mixture_road_question.png");
  Keys("Return");
  EXPECT_EQ(WaitFor("select group_concat(nomenkla order by id) from _71_psmes", seeds), seeds)
      << install.Output();
  EXPECT_EQ(WaitFor("select group_concat(procent order by id) from _71_psmes", "50,25,20,5"),
            "50,25,20,5");
  Shot("mixture_road_reloaded.png");

  // Enter in the customer box loads the customer's prices: customer X
  // chosen by the keyboard, as far down the box as the box lists it.
  const std::string ico = "26012341";
  ChooseCustomer(ico, ClientValue);
  Keys("Return");
  const std::string pricedSeeds =
      ClientValue("select count(distinct druh, odruda, stupen) from kceny where ico = '" + ico +
                  "' and (pc <> 0 or ec <> 0)");
  EXPECT_EQ(WaitFor("select count(distinct druh, odruda, stupen) from _71_kvyber2 where pc <> 0 "
                    "or ec <> 0",
                    pricedSeeds),
            pricedSeeds)
      << install.Output();
  Shot("mixture_road_enter_loaded.png");

  // A share changed and not saved: "konec" asks first; Enter and Esc give
  // "storno", which keeps the program and the mixture; "pokračovat",
  // chosen on purpose (Shift+Tab, Enter), ends it.
  ClickAt(shareX, mixRow1Y + rowH);
  Keys("F2 End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
  Type("30");
  Keys("Return Up");
  ASSERT_EQ(WaitFor("select group_concat(procent order by id) from _71_psmes", "50,30,20,5"),
            "50,30,20,5")
      << install.Output();
  // "konec" is anchored to the bottom: 672 pixels down the window, as the
  // settings case clicks "nastavení" beside it.
  auto konec = [&] {
    X("mousemove --window " + window_ + " " + std::to_string(kFrameLeft + 411 + 439 + 43) +
      " 672 click 1");
    Settle();
  };
  konec();
  ASSERT_TRUE(ToDialog()) << "no question at the exit";
  Shot("mixture_road_exit_question.png");
  EXPECT_TRUE(Dismiss("Return")) << "Enter closed the question";
  EXPECT_FALSE(install.WaitExit(pid, 2)) << "Enter keeps the program";
  konec();
  ASSERT_TRUE(ToDialog()) << "no question at the exit";
  ASSERT_TRUE(Dismiss("Escape"));
  EXPECT_FALSE(install.WaitExit(pid, 2)) << "storno keeps the program";
  EXPECT_EQ(WaitFor("select group_concat(procent order by id) from _71_psmes", "50,30,20,5"),
            "50,30,20,5");
  konec();
  ASSERT_TRUE(ToDialog()) << "no question at the exit";
  Keys("shift+Tab Return");
  EXPECT_TRUE(install.WaitExit(pid, 60)) << install.Output();
  EXPECT_EQ(WaitFor("show tables like '\\_71\\_psmes'", ""), "");
}

// A price typed over a component's price in the mixture grid (pc of the
// first row of "Luční směs Vysočina", 50 %): both running prices follow at
// once, and "do nabídky" proposes the new total, worked out in decimals
// (50 % of 80.05 is 40.025, 40.03). The proposal is copied from the price
// prompt, which is then cancelled.
TEST_F(MixtureRoadTest, APriceTypedInTheGridIsThePriceTheOfferProposes) {
  Workstation ws;
  ws.Pc = "73";
  ProgramInstall install("mixolvar", ws, LogOn());
  const pid_t pid = install.Start({"/S"}, display_);
  ASSERT_GT(pid, 0);
  window_ = FindWindow();
  ASSERT_FALSE(window_.empty()) << install.Output();
  ASSERT_EQ(WaitFor("select count(*) > 0 from _73_kvyber2", "1"), "1") << install.Output();
  Settle();
  // A customer's prices loaded, then the mixture.
  const std::string ico = "26012341";
  ChooseCustomer(ico, ClientValue);
  Keys("Return");
  const std::string priced =
      ClientValue("select count(distinct druh, odruda, stupen) from kceny where ico = '" + ico +
                  "' and (pc <> 0 or ec <> 0)");
  ASSERT_EQ(WaitFor("select count(distinct druh, odruda, stupen) from _73_kvyber2 where pc <> 0 "
                    "or ec <> 0",
                    priced),
            priced)
      << install.Output();
  ClickAt(8 + 100, 520 + 10);
  Keys("Escape Down Down Down");
  ASSERT_TRUE(LoadMixture()) << "no question at loading";
  Keys("Return");
  ASSERT_EQ(WaitFor("select group_concat(procent order by id) from _73_psmes", "50,30,20"),
            "50,30,20")
      << install.Output();

  ClickAt(kMixShareX + 43 + 48, kMixRow1Y);  // the first row's pc
  Keys("F2 End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
  Type("80.05");
  Keys("Down");
  ASSERT_EQ(WaitFor("select pc from _73_psmes order by id limit 1", "80.05"), "80.05")
      << install.Output();
  Shot("mixture_road_price_typed.png");
  // The total the rows make, in decimals, as the prompt proposes it.
  const std::string total = Sql(
      "select sum(round(cast(pc as decimal(30, 10)) / 100 * cast(procent as decimal(30, 10)), "
      "2)) from _73_psmes");
  ClickAt(93 + 38, 556 + 12);  // "do nabídky"
  for (const char* step : {"confirmation", "quantity"}) {
    ASSERT_TRUE(ToDialog()) << "no " << step << "\n" << install.Output();
    Keys("Return");
  }
  ASSERT_TRUE(ToDialog()) << "no price prompt";
  ClearClipboard();
  Keys("ctrl+a ctrl+c");
  const std::string proposed = Clipboard();
  Keys("Escape");
  EXPECT_EQ(proposed, total) << "the running price after the typed price";
  EXPECT_FALSE(ToDialog("Tervan05 - mixolvar", 5)) << "the offer was cancelled";
  install.Kill(pid);
  DropWorkTables("73");
}

}  // namespace
