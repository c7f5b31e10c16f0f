// The built program on an X display with a window manager: the settings
// button opens the settings form, a changed workstation number is stored,
// and the program restarts with its first two parameters; the old copy
// releases its workstation and ends, and exactly one copy runs afterwards,
// on the new number.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "platform/rtl/code_page.h"
#include "tests/app/app_support.h"
#include "tests/db/drivers/mysql/test_server.h"

namespace {

// The processes running the program file (not those that have ended).
std::vector<pid_t> CopiesOf(const std::string& program) {
  std::vector<pid_t> pids;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code error;
    const auto exe = std::filesystem::read_symlink(entry.path() / "exe", error);
    if (!error && exe == std::filesystem::path(program)) pids.push_back(std::stoi(name));
  }
  return pids;
}

std::vector<std::string> CommandLineOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::vector<std::string> words;
  for (std::string word; std::getline(in, word, '\0');) words.push_back(word);
  return words;
}

class SettingsRestartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* wm = std::getenv("MX_TEST_WM_DISPLAY");
    if (!wm || !*wm) GTEST_SKIP() << "MX_TEST_WM_DISPLAY names no display";
    display_ = wm;
    MX_REQUIRE_DEMO();
  }
  // A search waits up to a minute for its window: on a small, busy machine
  // under the sanitizers the program takes that long to get through what
  // the clicks and keys before asked of it.
  CommandResult Xdo(const std::string& args) {
    return RunCommand("DISPLAY=" + display_ + " timeout 60 xdotool " + args);
  }
  // The id of the window of that exact title (waits for it); of the copy
  // `pid` when given (a window of an earlier case's copy may still be on
  // the display while that copy ends).
  std::string Window(const std::string& title, pid_t pid = 0) {
    const std::string owner = pid ? "--all --pid " + std::to_string(pid) + " " : "";
    const std::vector<std::string> ids =
        Lines(Xdo("search --sync --onlyvisible " + owner + "--name " +
                  ShellQuote("^" + Cp1250ToUtf8(title) + "$"))
                  .output);
    return ids.empty() ? "" : ids.back();
  }
  // The id of the window of that exact title, once it is painted (waits
  // for it). A window that goes before it is painted is searched for
  // again, a few times: the id found may be one the window system drops
  // and makes anew. `painted` tells whether the last one found was
  // painted.
  std::string PaintedWindow(const std::string& title, pid_t pid, bool* painted) {
    *painted = false;
    std::string id;
    for (int i = 0; i < 3; ++i) {
      id = Window(title, pid);
      if (id.empty()) return id;
      *painted = WaitPainted(display_, id);
      if (*painted || WindowExists(display_, id)) return id;
      std::cerr << "the window \"" << title << "\" (" << id
                << ") went before it was painted; searching again\n";
    }
    return id;
  }
  void Screenshot(const std::string& name) {
    RunCommand(ScreenReadCommand(display_, "root", ArtifactDir() + name));
  }
  std::string display_;
};

TEST_F(SettingsRestartTest, AChangedSettingRestartsIntoExactlyOneCopy) {
  ProgramInstall install("mixolvar_restart", {.Pc = "45"});
  const std::string database = "/D:" + SuiteDemo().Name();
  const pid_t first = install.Start({"/S", database, "/lost"}, display_);
  ASSERT_EQ(WaitForAnswer("show tables like '\\_45\\_kvyber2'", "_45_kvyber2\n", 60),
            "_45_kvyber2\n")
      << install.Output();
  // Clicks go by place: the windows are drawn first (a loaded machine
  // maps them well before the program paints them).
  bool painted = false;
  const std::string main = PaintedWindow("Tervan05 - mixolvar - definice cen", first, &painted);
  ASSERT_NE(main, "");
  EXPECT_TRUE(painted) << "the main window was not painted";

  // "nastavení" at the bottom left of the price panel, right of the
  // mixture channel (411 wide) and the skinned frame's left border (3). The
  // settings form's controls lie 3 pixels right of and 23 below where they
  // were designed: its skinned frame's border and title bar.
  Xdo("mousemove --window " + main + " 465 672 click 1");
  const std::string settings = PaintedWindow("Mixolvar - nastavení", first, &painted);
  ASSERT_NE(settings, "") << install.Output();
  EXPECT_TRUE(painted) << "the settings form was not painted";
  Screenshot("mixolvar_settings.png");
  // The hot key Ctrl+Alt+F9 lets the write boxes be changed: with sale
  // access, sale writing is switched on. (X servers keep Ctrl+Alt+F<n> for
  // switching consoles unless their keymap says otherwise.)
  RunCommand("DISPLAY=" + display_ + " setxkbmap -option srvrkeys:none");
  Xdo("key ctrl+alt+F9");
  Xdo("mousemove --window " + settings + " 317 367 click 1");
  // The workstation number: its field emptied and typed anew, then "uložit".
  Xdo("mousemove --window " + settings + " 197 219 click 1");
  Xdo("key --delay 20 End BackSpace BackSpace BackSpace BackSpace");
  Xdo("type --delay 40 46");
  Xdo("mousemove --window " + settings + " 343 429 click 1");
  const std::string message = PaintedWindow("Tervan05 - mixolvar", first, &painted);
  ASSERT_NE(message, "") << install.Output();
  EXPECT_TRUE(painted) << "the notice was not painted";
  Screenshot("mixolvar_settings_restart.png");
  // The notice says what happens next, not that something failed: the
  // information icon, none of the stop icon's red.
  const CommandResult red =
      RunCommand(ScreenReadCommand(display_, message, "png:-") +
                 " | convert png:- -fx '(r>0.7&&g<0.3&&b<0.3)?1:0' -format '%[fx:round(mean*w*h)]' "
                 "info:");
  ASSERT_EQ(red.status, 0) << red.output;
  EXPECT_LT(std::stoi(red.output), 100) << "red pixels in the restart notice";
  // "OK" (the dialog's default button), with the pointer on the dialog so
  // that the window manager gives it the key.
  Xdo("mousemove --window " + message + " 30 30");
  Xdo("key Return");

  // The old copy ends, its workstation released; the new one starts on the
  // new number with the first two parameters.
  int status = -1;
  ASSERT_TRUE(install.WaitExit(first, 60, &status)) << install.Output();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(WaitForAnswer("show tables like '\\_46\\_kvyber2'", "_46_kvyber2\n", 60),
            "_46_kvyber2\n")
      << install.Output();
  EXPECT_EQ(SuiteDemo().Run("show tables like '\\_45\\_%'"), "") << "the old copy's tables";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::vector<pid_t> copies = CopiesOf(install.ProgramPath());
  ASSERT_EQ(copies.size(), 1u) << install.Output();
  EXPECT_EQ(CommandLineOf(copies[0]),
            (std::vector<std::string>{install.ProgramPath(), "/S", database}));
  EXPECT_NE(Window("Tervan05 - mixolvar - definice cen", copies[0]), "");
  EXPECT_FALSE(std::filesystem::exists(install.Folder() + "smesnast.ori"));
  const CommandResult read = RunCommand(
      "python3 -c " +
      ShellQuote(
          "import configparser,sys\n"
          "c=configparser.ConfigParser(interpolation=None)\n"
          "c.read(sys.argv[1],encoding='utf-8')\n"
          "t=c['TForm2']\n"
          "print(t['cpc_text'], t['cst_text'], t['povol_checked'], t['pristupc_checked'])\n") +
      " " + ShellQuote(install.Folder() + "smesnast.ini"));
  EXPECT_EQ(read.output, "46 10 True True\n");
  Screenshot("mixolvar_restarted.png");

  // The new copy is not this test's child: it is ended by its id.
  kill(copies[0], SIGTERM);
  for (int i = 0; i < 200 && !CopiesOf(install.ProgramPath()).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(CopiesOf(install.ProgramPath()).empty());
}

}  // namespace
