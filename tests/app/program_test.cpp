// The built program, started as separate processes without a display
// against the demo database: one copy at a time, the connection failures
// that end it, and the price locks between two workstations. What a copy
// did is seen on the server and in its output.

#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/rtl/code_page.h"
#include "tests/app/app_support.h"
#include "tests/platform/gui/backend/tray_probe.h"
#include "tests/db/drivers/mysql/test_server.h"

namespace {

// A text of the program's output (UTF-8) as written here.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Waits until the history has `rows` rows for the PC.
bool WaitHistoryRows(const std::string& pc, int rows) {
  const std::string expected = std::to_string(rows) + "\n";
  return WaitForAnswer("select count(*) from historiem where pc = '" + pc + "'", expected, 60) ==
         expected;
}

std::string HistoryRows(const std::string& pc) {
  return SuiteDemo().Run("select count(*) from historiem where pc = '" + pc + "'");
}

// Drops the workstation's work tables that an earlier test's copy for the
// same number left: a copy started afterwards makes its own, and the price
// selection's table then shows that its start-up ran.
void ClearStation(const std::string& pc) {
  for (const std::string& table : Lines(SuiteDemo().Run("show tables like '\\_" + pc + "\\_%'")))
    SuiteDemo().Run("drop table if exists `" + table + "`");
}

// Waits until the workstation's price selection exists (its start-up ran,
// with its work tables made anew and the workstation taken).
bool WaitStarted(const std::string& pc) {
  const std::string table = "_" + pc + "_kvyber2";
  return WaitForAnswer("show tables like '" + table + "'", table + "\n", 60) == table + "\n";
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { MX_REQUIRE_DEMO(); }
};

TEST_F(ProgramTest, WithoutADisplayItSaysSoAndTouchesNoDatabase) {
  ProgramInstall install("mixolvar_nodisplay", {.Pc = "43"});
  int status = -1;
  ASSERT_TRUE(install.WaitExit(install.Start({"/S"}, "", false), 30, &status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << status;
  EXPECT_NE(install.Output().find(Cp1250ToUtf8("není k dispozici obrazovka")), std::string::npos)
      << install.Output();
  EXPECT_EQ(HistoryRows("43"), "0\n");
  EXPECT_EQ(WaitForAnswer("show tables like '\\_43\\_%'", "", 0), "");
}

TEST_F(ProgramTest, OneCopyAtATime) {
  ProgramInstall install("mixolvar_single", {.Pc = "41"});
  ClearStation("41");
  const pid_t first = install.Start();
  ASSERT_TRUE(WaitStarted("41")) << install.Output();
  EXPECT_EQ(HistoryRows("41"), "1\n");
  struct stat st {};
  ASSERT_EQ(stat((install.Folder() + "tt.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "files it writes are the user's alone";

  // A second copy ends at once (saying so on its error stream); the first
  // goes on.
  int status = -1;
  const pid_t second = install.Start();
  ASSERT_TRUE(install.WaitExit(second, 20, &status));
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(install.WaitExit(first, 0.2)) << "the first copy ended";
  EXPECT_EQ(HistoryRows("41"), "1\n");

  // After the first is killed, a new copy starts.
  install.Kill(first);
  install.Start();
  EXPECT_EQ(WaitForAnswer("select count(*) from historiem where pc = '41'", "2\n", 60), "2\n");
}

TEST_F(ProgramTest, ShowsItsMainWindowASecondCopyNoneAndHidesToTheTray) {
  const char* display = std::getenv("MX_TEST_DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "MX_TEST_DISPLAY names no display";
  TTrayHostProcess tray(display);
  ASSERT_NE(tray.Window(), 0u) << "the tests' notification area";
  ProgramInstall install("mixolvar_window", {.Pc = "44"});
  ClearStation("44");
  const pid_t first = install.Start({"/S"}, display);
  ASSERT_TRUE(WaitStarted("44")) << install.Output();
  // The X server, asked by other clients: one window of the main form's
  // caption and client size.
  const std::string find = std::string("DISPLAY=") + display +
                           " xdotool search --sync --name '^Tervan05 - mixolvar - definice cen$'";
  const CommandResult window = RunCommand(find + " getwindowgeometry");
  EXPECT_NE(window.output.find("Geometry: 968x695"), std::string::npos) << window.output;
  // The picture once the window is shown (it exists a moment before).
  RunCommand(std::string("DISPLAY=") + display + " timeout 20 xdotool search --sync --onlyvisible " +
             "--name '^Tervan05 - mixolvar - definice cen$'");
  std::this_thread::sleep_for(std::chrono::seconds(2));  // painted
  EXPECT_EQ(
      RunCommand(ScreenReadCommand(display, "root", ArtifactDir() + "mixolvar_main_window.png"))
          .status,
      0);
  // A second copy brings the first one's window forward and ends.
  RunCommand(std::string("DISPLAY=") + display + " xdotool search --sync --name '^Tervan05 - " +
             "mixolvar - definice cen$' windowminimize --sync");
  int status = -1;
  ASSERT_TRUE(install.WaitExit(install.Start({"/S"}, display), 20, &status));
  EXPECT_EQ(Lines(RunCommand(find).output).size(), 1u);
  EXPECT_FALSE(install.WaitExit(first, 0.2));
  EXPECT_NE(install.Output().find(Cp1250ToUtf8("Program již běží; jeho okno je v popředí.")),
            std::string::npos)
      << install.Output();
  EXPECT_NE(RunCommand(find + " --onlyvisible").output, "") << "the first window is shown again";

  // Closing the window hides the program to the notification area: it goes
  // on, its tables kept, its icon docked in the tests' tray.
  const std::string id = Lines(RunCommand(find).output).at(0);
  EXPECT_EQ(RunCommand(std::string("DISPLAY=") + display + " python3 " +
                       ShellQuote(SourceRoot() + "tests/app/close_window.py") + " " + id)
                .status,
            0);
  EXPECT_FALSE(install.WaitExit(first, 1.0)) << "closing ended the program";
  EXPECT_NE(SuiteDemo().Run("show tables like '\\_44\\_%'"), "");
  TTrayProbe probe(display);
  ASSERT_TRUE(probe.Open());
  std::vector<unsigned long> icons;
  for (int i = 0; i < 100 && icons.empty(); ++i) {
    icons = probe.Children(tray.Window());
    if (icons.empty()) install.WaitExit(first, 0.05);
  }
  ASSERT_EQ(icons.size(), 1u) << "the icon in the notification area";
  EXPECT_EQ(
      RunCommand(ScreenReadCommand(display, "root", ArtifactDir() + "mixolvar_in_tray.png")).status,
      0);

  // The icon's menu: a right press opens it at the pointer (above it, at
  // the screen's bottom), and a click on its last item, "Ukončit
  // mixolvar", just above the pointer ends the program: it stores, drops
  // its tables and ends.
  const TRect at = probe.RootRect(icons[0]);
  const std::string xdo = std::string("DISPLAY=") + display + " xdotool ";
  const int x = at.Left + 8, y = at.Top + 8;
  bool ended = false;
  for (int attempt = 0; attempt < 3 && !ended; ++attempt) {  // a menu not open yet: again
    RunCommand(xdo + "mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 3");
    if (attempt == 0)
      RunCommand(ScreenReadCommand(display, "root", ArtifactDir() + "mixolvar_tray_menu.png"));
    RunCommand(xdo + "mousemove " + std::to_string(x + 40) + " " + std::to_string(y - 12) +
               " click 1");
    ended = install.WaitExit(first, 10, &status);
  }
  ASSERT_TRUE(ended) << install.Output();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(SuiteDemo().Run("show tables like '\\_44\\_%'"), "");
}

TEST_F(ProgramTest, CopiesStartedTogetherLeaveExactlyOneRunning) {
  ProgramInstall install("mixolvar_race", {.Pc = "42"});
  ClearStation("42");
  std::vector<pid_t> pids;
  for (int i = 0; i < 3; ++i) pids.push_back(install.Start());
  ASSERT_TRUE(WaitStarted("42")) << install.Output();
  int ended = 0;
  for (pid_t pid : pids) ended += install.WaitExit(pid, 5) ? 1 : 0;
  EXPECT_EQ(ended, 2);
  EXPECT_EQ(HistoryRows("42"), "1\n");
}

TEST_F(ProgramTest, ConnectionFailuresEndTheProgramWithTheirMessage) {
  struct Case {
    const char* name;
    std::string logOn;
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {"wrong password",
       TestLogOn("wrong-password"),
       {"/S"},
       U8(u8"Chyba připojení k SQL!\nSpojení se serverem neúspěšné!")},
      {"unreachable server",
       TestLogOn("", "1"),
       {"/S"},
       U8(u8"Chyba připojení k SQL!\nSpojení se serverem neúspěšné!")},
      {"probe port answers",
       TestLogOn("", "", std::to_string(TestServer::Get().Port)),
       {"/S"},
       U8(u8"Chyba připojení k SQL!")},
      {"no login without /S", TestLogOn(), {}, U8(u8"Chybí nastavení připojení k databázi!")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramInstall install("mixolvar_fail", {.Pc = "43"}, c.logOn);
    int status = -1;
    ASSERT_TRUE(install.WaitExit(install.Start(c.args), 30, &status));
    EXPECT_EQ(status, 0);
    std::string output = install.Output();
    output.erase(std::remove(output.begin(), output.end(), '\r'), output.end());
    EXPECT_NE(output.find(c.message), std::string::npos) << output;
    EXPECT_EQ(HistoryRows("43"), "0\n");
    EXPECT_EQ(SuiteDemo().Run("show tables like '\\_43\\_%'"), "");
  }
}

TEST_F(ProgramTest, PriceLocksBetweenTwoWorkstations) {
  // The locks go with the case, after its copies have ended: a later case
  // of this program would otherwise find the prices locked by workstation 01.
  struct DropLocks {
    DropLocks() { Drop(); }
    ~DropLocks() { Drop(); }
    static void Drop() {
      SuiteDemo().Run("drop table if exists _01_zsmes, _01_kzmeny, _02_zsmes, _02_kzmeny");
    }
  } dropLocks;
  ProgramInstall one("mixolvar_pc01", {.Pc = "01", .SaleWrite = true});
  ProgramInstall two("mixolvar_pc02", {.Pc = "02", .SaleWrite = true});
  const int rows01 = std::stoi(HistoryRows("01")), rows02 = std::stoi(HistoryRows("02"));
  auto refusedBy01 = [](const std::string& time) {
    return U8(u8"Nelze ukládat ceny, ceny uzamčeny!\r\nAktivní PC: 01, Jana Dvořáková, od: ") +
           time + "!";
  };

  // The first takes the free lock, the second is refused and names it.
  pid_t first = one.Start();
  ASSERT_TRUE(WaitStarted("01")) << one.Output();
  pid_t second = two.Start();
  ASSERT_TRUE(WaitHistoryRows("02", rows02 + 1));
  ASSERT_TRUE(WaitStarted("02")) << two.Output();
  const std::string time =
      Lines(SuiteDemo().Run("select date_format(kdy, '%d.%m.%Y %H:%i:%s') from _01_kzmeny")).at(0);
  EXPECT_NE(two.Output().find(refusedBy01(time)), std::string::npos) << two.Output();
  EXPECT_EQ(one.Output(), "");
  EXPECT_EQ(SuiteDemo().Run("show tables like '\\_0_\\_zsmes'"), "_01_zsmes\n");
  EXPECT_EQ(SuiteDemo().Run("show tables like '\\_02\\_kzmeny'"), "");
  two.Kill(second);

  // The first ends without its exit command: its lock stays and still holds
  // the second off, and it is its own at its next start.
  one.Kill(first);
  SuiteDemo().Run("drop table _02_kvyber2");
  second = two.Start();
  ASSERT_TRUE(WaitHistoryRows("02", rows02 + 2));
  ASSERT_TRUE(WaitStarted("02")) << two.Output();
  const std::string output = two.Output();
  EXPECT_NE(output.find(refusedBy01(time), output.find(refusedBy01(time)) + 1), std::string::npos)
      << output;
  SuiteDemo().Run("drop table _01_kvyber2");
  first = one.Start();
  ASSERT_TRUE(WaitHistoryRows("01", rows01 + 2));
  ASSERT_TRUE(WaitStarted("01")) << one.Output();
  EXPECT_EQ(one.Output(), "");
  EXPECT_EQ(SuiteDemo().Run("show tables like '\\_0_\\_zsmes'"), "_01_zsmes\n");
}

// A copy for workstation 47 runs without a display; a second copy of the
// same program for the same workstation, started on a display (another
// desktop session, which the single-copy lock lets through), says in Czech
// that the workstation's program already runs, and ends once that is
// answered, leaving the first one's work tables as they are. Once the
// first copy dies without its exit, the server has freed its workstation
// with its session: a new copy takes it.
TEST_F(ProgramTest, ASecondCopyForTheSameWorkstationIsRefusedOnAnotherDisplay) {
  const char* display = std::getenv("MX_TEST_DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "MX_TEST_DISPLAY names no display";
  ProgramInstall install("mixolvar_station", {.Pc = "47"});
  ClearStation("47");
  const int rows = std::stoi(HistoryRows("47"));
  const pid_t first = install.Start();
  ASSERT_TRUE(WaitStarted("47")) << install.Output();
  ASSERT_TRUE(WaitHistoryRows("47", rows + 1));
  // A row of the first copy's mixture work table, which every start makes
  // anew: bare, then with its key by seed once the windows show their data.
  ASSERT_EQ(WaitForAnswer("select count(*) > 0 from information_schema.statistics where "
                          "table_schema = database() and table_name = '_47_psmes'",
                          "1\n", 60),
            "1\n");
  SuiteDemo().Run("set sql_mode = ''; insert into _47_psmes (nazevs) values ('kopie 47')");
  ASSERT_EQ(SuiteDemo().Run("select count(*) from _47_psmes"), "1\n");

  const pid_t second = install.Start({"/S"}, display);
  // The display is shared with other tests that show messages of the same
  // caption and move the keyboard's focus: the message is the second
  // copy's own window, and Enter is given again until the copy ends.
  const std::string xdo = std::string("DISPLAY=") + display + " xdotool ";
  const CommandResult message =
      RunCommand(std::string("DISPLAY=") + display + " timeout 60 xdotool search --sync --all --pid " +
                 std::to_string(second) + " --name '^Tervan05 - mixolvar$'");
  ASSERT_EQ(message.status, 0)
      << install.Output() << "\nthe second copy: "
      << (install.WaitExit(second, 0) ? install.HowItEnded(second) : install.Stacks(second));
  RunCommand(
      ScreenReadCommand(display, "root", ArtifactDir() + "mixolvar_second_copy_refused.png"));
  EXPECT_EQ(SuiteDemo().Run("select count(*) from _47_psmes"), "1\n");
  int status = -1;
  bool ended = false;
  for (int attempt = 0; attempt < 10 && !ended; ++attempt) {
    // The press closes the message, so xdotool, which sends a key to the
    // focused window through the server's keyboard and to another one as
    // an event, would send the release as an event to a window that is
    // gone: the server's Return would stay down and repeat into every
    // window that takes the focus later. A release through the keyboard
    // follows (the server drops one for a key that is up).
    RunCommand(xdo + "key --window " + Lines(message.output).at(0) + " Return");
    RunCommand(xdo + "keyup Return");
    ended = install.WaitExit(second, 3, &status);
  }
  ASSERT_TRUE(ended) << install.Output();
  EXPECT_EQ(status, 0) << install.Output();
  EXPECT_FALSE(install.WaitExit(first, 0.2)) << "the first copy ended";
  EXPECT_EQ(SuiteDemo().Run("select count(*) from _47_psmes"), "1\n");
  EXPECT_NE(SuiteDemo().Run("show tables like '\\_47\\_kvyber2'"), "");

  install.Kill(first);
  const pid_t third = install.Start();
  ASSERT_TRUE(WaitHistoryRows("47", rows + 3));
  EXPECT_EQ(WaitForAnswer("select count(*) from _47_psmes", "0\n", 60), "0\n") << install.Output();
  EXPECT_FALSE(install.WaitExit(third, 0.2)) << install.Output();
}

}  // namespace
