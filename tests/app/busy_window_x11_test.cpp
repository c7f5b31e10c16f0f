// The built program on an X display with a window manager: the busy window
// stands over the start-up's work tables and over a customer's load from
// 50,000 stock batches with its text drawn, and goes when the load fails
// (the statement it waits in killed on the server) and the customer shown
// is open again.

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <tuple>

#include "platform/rtl/code_page.h"
#include "tests/app/app_support.h"
#include "tests/app/x11_observer.h"
#include "tests/db/drivers/mysql/raw_client.h"
#include "tests/db/drivers/mysql/test_server.h"

namespace {

class BusyWindowX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* wm = std::getenv("MX_TEST_WM_DISPLAY");
    if (!wm || !*wm) GTEST_SKIP() << "MX_TEST_WM_DISPLAY names no display";
    display_ = wm;
    MX_REQUIRE_TEST_SERVER();
  }
  CommandResult Xdo(const std::string& args) {
    return RunCommand("DISPLAY=" + display_ + " timeout 30 xdotool " + args);
  }
  // The visible windows of that exact title that belong to the process
  // `program` (by the process id on them; the desktop is shared with other
  // tests' windows), each once; waits up to `seconds` for one. (--all: the
  // search's conditions are otherwise alternatives, and every window of the
  // process would do.)
  std::vector<std::string> Visible(pid_t program, const std::string& title, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::vector<std::string> ids;
    do {
      ids = Lines(Xdo("search --all --onlyvisible --pid " + std::to_string(program) + " --name " +
                      ShellQuote("^" + Cp1250ToUtf8(title) + "$"))
                      .output);
      // The search walks the window tree while the window manager reparents
      // windows into its frames: a window may be met twice, and one that
      // goes meanwhile makes xdotool print an X error among the ids.
      std::erase_if(ids, [](const std::string& id) {
        return id.empty() || id.find_first_not_of("0123456789") != std::string::npos;
      });
      if (!ids.empty() || seconds <= 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < end);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
  }
  // Shares of the window's pixels that are the busy window's grey (the
  // face of the program's look, light pinstripes) and that are dark (its
  // text and frame), from a picture the X server gives.
  std::pair<double, double> GreyAndDark(const std::string& id, const std::string& file) {
    RunCommand(ScreenReadCommand(display_, id, file));
    const CommandResult grey = RunCommand(
        "convert " + ShellQuote(file) +
        " -fuzz 3% -fill white -opaque '#eaeaea' -fill black +opaque white -format '%[fx:mean]' "
        "info:");
    const CommandResult dark = RunCommand("convert " + ShellQuote(file) +
                                          " -colorspace gray -threshold 25% -negate "
                                          "-format '%[fx:mean]' info:");
    return {std::atof(grey.output.c_str()), std::atof(dark.output.c_str())};
  }
  // Polls the database until `sql` gives `expected` (at most 60 s).
  static std::string WaitForAnswerIn(const DemoDatabase& db, const std::string& sql,
                                     const std::string& expected) {
    std::string answer;
    for (int i = 0; i < 1200; ++i) {
      answer = TestServerClient().TryRun(db.Name(), sql).output;
      if (answer == expected) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return answer;
  }
  std::string display_;
};

TEST_F(BusyWindowX11Test, StandsOverALoadOf50000BatchesWithItsTextAndGoesWhenTheLoadFails) {
  DemoDatabase big;
  ASSERT_TRUE(big.Loaded());
  const TestServer& server = TestServer::Get();
  const std::string logOn =
      "[LogOn]\nIP=" + server.Host + "\nUser=" + server.User + "\nPassword=" + server.Password +
      "\nSQLport=" + std::to_string(server.Port) + "\nOPENport=\nDatabase=" + big.Name() + "\n";
  ProgramInstall install("mixolvar_busy", {.Pc = "47"}, logOn);
  // The stock is locked by another session until the start-up's busy window
  // has been looked at: the start-up's work tables wait for it on the
  // server, however fast the machine.
  auto locker = std::make_unique<TRawClient>(big.Name());
  locker->Exec("LOCK TABLES skarta WRITE");
  const pid_t program = install.Start({"/S"}, display_);

  // The start-up's work tables (on the demo's 2,000 batches).
  std::vector<std::string> busy = Visible(program, "Mixolvar", 30);
  ASSERT_EQ(busy.size(), 1u) << install.Output();
  // Viewable comes before the first painting has reached the server: the
  // window stands while the stock is locked, so it is looked at again (for
  // at most 10 s) until its face is there.
  auto [grey, dark] = GreyAndDark(busy[0], ArtifactDir() + "mixolvar_busy_startup.png");
  for (int i = 0; i < 50 && grey <= 0.5; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::tie(grey, dark) = GreyAndDark(busy[0], ArtifactDir() + "mixolvar_busy_startup.png");
  }
  EXPECT_GT(grey, 0.5) << "the window's face is drawn";
  EXPECT_GT(dark, 0.01) << "its text and frame are drawn";
  locker.reset();
  ASSERT_EQ(WaitForAnswerIn(big, "show tables like '\\_47\\_kvyber2'", "_47_kvyber2\n"),
            "_47_kvyber2\n");
  for (int i = 0; i < 200 && !Visible(program, "Mixolvar", 0).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(Visible(program, "Mixolvar", 0).empty()) << "the busy window goes after the start-up";
  const std::vector<std::string> mains = Visible(program, "Tervan05 - mixolvar - definice cen", 10);
  ASSERT_EQ(mains.size(), 1u) << "the copy has one main window";
  const std::string main = mains[0];

  // The stock grows to 50,000 batches: the demo's 2,000 and 24 copies under
  // other batch numbers.
  std::string copies = "select 1 i";
  for (int i = 2; i <= 24; ++i) copies += " union select " + std::to_string(i);
  big.Run(
      "insert into skarta select concat(char(65 + n.i), char(65 + n.i), substr(partiecela, 3)), "
      "lomeni, nc, zustatek, rezervace, nomenkla, druh, odruda, stupen, mj from skarta, (" +
      copies + ") n");
  ASSERT_EQ(big.Run("select count(*) from skarta"), "50000\n");

  // A customer's prices: the first customer of the box, "načíst ceny" (3
  // and 23 pixels in: the main window's skinned border and title bar). The
  // stock is locked by another session meanwhile, so the load's statement
  // waits on the server for as long as this test needs; the price tables
  // by a second one, so that the load, once past the stock, waits again
  // at its next step until that statement is killed.
  int left = 0, top = 0;
  for (const std::string& line :
       Lines(RunCommand("DISPLAY=" + display_ + " xwininfo -id " + main).output)) {
    if (line.find("Absolute upper-left X:") != std::string::npos)
      left = std::atoi(line.substr(line.find(':') + 1).c_str());
    if (line.find("Absolute upper-left Y:") != std::string::npos)
      top = std::atoi(line.substr(line.find(':') + 1).c_str());
  }
  locker = std::make_unique<TRawClient>(big.Name());
  locker->Exec("LOCK TABLES skarta WRITE");
  TRawClient priceLocker(big.Name());
  const std::string priceLockerId = std::to_string(priceLocker.ThreadId());
  priceLocker.Exec("LOCK TABLES kceny WRITE, kcenyn WRITE");
  Xdo("mousemove --window " + main + " 503 83 click 1");
  Xdo("key Escape Down");
  Xdo("mousemove --window " + main + " 722 83 click 1");
  busy = Visible(program, "Mixolvar", 10);
  ASSERT_EQ(busy.size(), 1u) << install.Output();

  // While the statement waits: the hour-glass over the main window, and a
  // part of it uncovered (the left of its price grid, away from the busy
  // window) is shown again within a generous bound.
  TX11Observer observer(display_);
  ASSERT_TRUE(observer.Open());
  observer.CursorWindow(0, 0, TX11Observer::kHourGlass);
  const std::vector<unsigned long> hourGlass = observer.CursorAt(20, 20);
  // The load's first statements (before the one that waits on the lock)
  // may still be running on a loaded machine: between statements the
  // pointer is the usual one. It turns into the hour-glass and stays so.
  std::vector<unsigned long> overMain;
  for (int i = 0; i < 150 && overMain != hourGlass; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    overMain = observer.CursorAt(left + 60, top + 200);
  }
  EXPECT_EQ(overMain, hourGlass) << "the hour-glass over the main window";
  const int x = left + 20, y = top + 120, w = 200, h = 150;
  const std::vector<unsigned long> before = observer.Pixels(x, y, w, h);
  observer.CoverAndUncover(x, y, w, h);
  const auto uncovered = std::chrono::steady_clock::now();
  bool shown = false;
  while (!shown && std::chrono::steady_clock::now() - uncovered < std::chrono::seconds(3)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    shown = observer.Pixels(x, y, w, h) == before;
  }
  EXPECT_TRUE(shown) << "the uncovered part of the main window was not shown again during the load";
  RunCommand(
      ScreenReadCommand(display_, "root", ArtifactDir() + "mixolvar_busy_uncovered_screen.png"));
  ASSERT_EQ(Visible(program, "Mixolvar", 0).size(), 1u) << "the load waits on the lock";
  // The load goes on past the stock and waits on the price tables: its
  // window is looked at meanwhile.
  locker.reset();
  std::tie(grey, dark) = GreyAndDark(busy[0], ArtifactDir() + "mixolvar_busy_customer.png");
  EXPECT_GT(grey, 0.5);
  EXPECT_GT(dark, 0.01);
  ASSERT_EQ(Visible(program, "Mixolvar", 0).size(), 1u) << "the load is still running";
  RunCommand(
      ScreenReadCommand(display_, "root", ArtifactDir() + "mixolvar_busy_customer_screen.png"));

  // The load fails: the statement the program's session waits in is killed
  // on the server while the busy window stands (a session killed whole
  // would be made again and the load repeated). The window goes; the
  // program says what happened and runs on.
  // The kill waits until the load waits on the price tables: a statement
  // killed between two of the load's statements would leave the next one
  // waiting on the lock for good.
  std::vector<std::string> sessions;
  for (int i = 0; i < 600 && sessions.empty(); ++i) {
    sessions = Lines(big.Run("select id from information_schema.processlist where db = '" +
                             big.Name() + "' and id <> connection_id() and id <> " +
                             priceLockerId + " and state like 'Waiting for table%'"));
    if (sessions.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_FALSE(sessions.empty()) << "the load never waited on the price tables";
  for (const std::string& id : sessions) big.Run("kill query " + id);
  // The failed load opens the customer shown again, which reads the price
  // tables: the other session's lock ends, as another workstation's would.
  priceLocker.Exec("UNLOCK TABLES");
  // The message comes once the customer shown is open again (between the
  // two, the busy window may go and come back).
  const std::vector<std::string> message = Visible(program, "Tervan05 - mixolvar", 120);
  EXPECT_EQ(message.size(), 1u) << "the program's message";
  EXPECT_TRUE(Visible(program, "Mixolvar", 0).empty())
      << "the busy window stayed after the failure";
  if (!message.empty()) {
    EXPECT_TRUE(WaitPainted(display_, message[0])) << "the message is blank";
  }
  RunCommand(ScreenReadCommand(display_, "root", ArtifactDir() + "mixolvar_busy_failed.png"));
  EXPECT_FALSE(install.WaitExit(program, 0.1)) << "the program runs on";
  install.Kill(program);
}

}  // namespace
