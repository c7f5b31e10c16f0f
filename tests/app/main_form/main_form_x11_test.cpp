// The program itself on an X display (MX_TEST_DISPLAY), driven from outside
// by xdotool as a user would: a customer chosen in the box and loaded, a
// price typed into the grid, the prices stored through the question
// dialog; the shared price table read by the mariadb client, and a picture
// of the main form kept as an artifact.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "tests/app/app_support.h"
#include "tests/app/main_form/form_support.h"
#include "tests/db/drivers/mysql/test_server.h"
#include "tests/support/x11_test_support.h"
#include "tests/export/external_tools.h"

namespace {

// The main window's skinned frame: its border on the left and its title
// bar above the controls (the MacOS look).
constexpr int kFrameLeft = 3;
constexpr int kTitleArea = 23;

class MainFormX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("MX_TEST_DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "MX_TEST_DISPLAY names no display";
    if (RunCommand("command -v xdotool").status != 0) GTEST_SKIP() << "no xdotool";
    ownDisplay_ = std::make_unique<TPrivateDisplay>(false);
    display_ = ownDisplay_->Name();
    ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
    MX_REQUIRE_FORM_DEMO();
  }

  CommandResult X(const std::string& args) {
    return RunCommand("DISPLAY=" + ShellQuote(display_) + " xdotool " + args);
  }
  // Clicks at a point of the main window's controls (as designed, below
  // the skinned title bar). No pause follows a click or a key: what is
  // typed at once must reach where the click put the focus, however busy
  // the program (and the machine) is.
  void ClickAt(int x, int y) {
    X("mousemove --window " + window_ + " " + std::to_string(x + kFrameLeft) + " " +
      std::to_string(y + kTitleArea) + " click 1");
  }
  void Keys(const std::string& keys) { X("key --delay 30 " + keys); }

  // Polls until `sql` (read by the mariadb client) gives `expected`, at most
  // 20 s; returns the last answer.
  std::string WaitFor(const std::string& sql, const std::string& expected) {
    std::string last;
    for (int i = 0; i < 100; ++i) {
      // The program rebuilds its tables meanwhile: a missing one is no answer yet.
      CommandResult r = TestServerClient().TryRun(FormDemo().Name(),
                                                  "SET CHARACTER SET cp1250;\n" + sql, "cp1250");
      last = r.status == 0 ? r.output.substr(0, r.output.find('\n')) : "(" + r.output + ")";
      if (last == expected) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return last;
  }

  std::unique_ptr<TPrivateDisplay> ownDisplay_;
  std::string display_;
  std::string window_;
};

TEST_F(MainFormX11Test, ChooseLoadEditAndStoreByMouseAndKeys) {
  const TestServer& server = TestServer::Get();
  const std::string logOn =
      "[LogOn]\nIP=" + server.Host + "\nUser=" + server.User + "\nPassword=" + server.Password +
      "\nSQLport=" + std::to_string(server.Port) + "\nDatabase=" + FormDemo().Name() + "\n";
  Workstation ws;
  ws.Pc = "03";
  ws.SaleWrite = true;
  ProgramInstall install("mixolvar", ws, logOn);
  const pid_t pid = install.Start({"/S"}, display_);
  ASSERT_GT(pid, 0);
  for (int i = 0; i < 100 && window_.empty(); ++i) {
    CommandResult found =
        X("search --onlyvisible --name \"^Tervan05 - mixolvar - definice cen$\"");
    if (found.status == 0 && !found.output.empty())
      window_ = found.output.substr(0, found.output.find('\n'));
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ASSERT_FALSE(window_.empty()) << install.Output();
  // The program's own icon, for the window manager: 48 x 48, opaque.
  // (xprop told to list the numbers, not to draw the picture.)
  const CommandResult icon = RunCommand("DISPLAY=" + ShellQuote(display_) + " xprop -id " +
                                        window_ + " -f _NET_WM_ICON 32c _NET_WM_ICON");
  EXPECT_EQ(icon.output.rfind("_NET_WM_ICON(CARDINAL) = 48, 48, 4", 0), 0u) << icon.output;
  // The smallest size, for the window manager: every control stays reachable.
  const CommandResult hints = RunCommand("DISPLAY=" + ShellQuote(display_) + " xprop -id " +
                                         window_ + " WM_NORMAL_HINTS");
  EXPECT_NE(hints.output.find("program specified minimum size: 968 by 640"), std::string::npos)
      << hints.output;
  // The start-up's work tables are there once the grid is filled.
  ASSERT_NE(WaitFor("select count(*) > 0 from _03_kvyber2", "1"), "0") << install.Output();

  // Customer X, as far down the box as the box lists it.
  const std::string ico = "26012341";
  const std::string item = ClientValue(
      "select count(*) + 1 from adresar where lic_vnitro <> 'N' and concat(nazevpodni, ', ', "
      "posta) < (select concat(nazevpodni, ', ', posta) from adresar where ico = '" +
      ico + "')");
  // The price side starts at x = 411 (right of the mixture side channel).
  ClickAt(411 + 8 + 100, 50 + 10);  // the customer box's text
  Keys("Escape Home");
  X("key --delay 5 --repeat " + item + " Down");
  ClickAt(411 + 266 + 42, 48 + 12);  // "načíst ceny"
  // The selection now carries this customer's prices: no row priced for
  // another customer only.
  const std::string priced =
      "select count(*) from kceny where ico = '" + ico + "' and (pc <> 0 or ec <> 0)";
  const std::string pricedSeeds =
      ClientValue("select count(distinct druh, odruda, stupen) from kceny where ico = '" + ico +
                  "' and (pc <> 0 or ec <> 0)");
  EXPECT_NE(ClientValue(priced), "0");
  EXPECT_EQ(WaitFor("select count(distinct druh, odruda, stupen) from _03_kvyber2 where pc <> 0 "
                    "or ec <> 0",
                    pricedSeeds),
            pricedSeeds)
      << install.Output();

  // A price typed into the first row's pc cell: the grid starts at
  // (411 + 8, 82); the indicator and the columns druh, odrůda, st., nc come
  // before pc; the title row is above the first row.
  const std::string seed =
      ClientValue("select concat(druh, ' ', odruda, ' ', stupen) from _03_kvyber2 limit 1");
  const int pcX = 411 + 8 + 12 + 101 + 76 + 26 + 63 + 35;
  const int row1Y = 82 + 19 + 9;
  ClickAt(pcX, row1Y);
  Keys("F2 End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
  Keys("8 7 6 period 2 5 Return");
  EXPECT_EQ(WaitFor("select count(*) from _03_kvyber2 where concat(druh, ' ', odruda, ' ', "
                    "stupen) = '" +
                        seed + "' and pc <> 876.25",
                    "0"),
            "0");

  // The picture of the main form with the customer's prices.
  RunCommand(ScreenReadCommand(display_, "root", ArtifactDir() + "main_form_x11.png"));

  // "uložit ceny", answered with Enter (the first button, "OK").
  ClickAt(411 + 354 + 42, 48 + 12);
  Keys("Return");
  EXPECT_EQ(
      WaitFor("select count(*) from kceny where ico = '" + ico +
                  "' and concat(druh, ' ', odruda, ' ', stupen) = '" + seed + "' and pc = 876.25",
              "1"),
      "1")
      << install.Output();
  install.Kill(pid);
  FormDemo().Run("update kceny set pc = 0 where ico = '" + ico + "' and pc = 876.25");
  // The killed copy's price locks stay until PC 03 starts again; the other
  // cases of this program share the database and expect none.
  FormDemo().Run("drop table if exists _03_zsmes, _03_vsmes");
}

}  // namespace
