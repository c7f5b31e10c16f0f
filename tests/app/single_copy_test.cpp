// The single-copy test's counting: processes running the same program file,
// however their paths are spelled, and nothing else whose path merely
// contains the program's name. The built program's copies on two X displays:
// one copy per desktop session, and a copy that ends says why.

#include "app/single_copy.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/os/named_mutex.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/string_list.h"
#include "tests/app/app_support.h"
#include "tests/support/x11_test_support.h"

namespace {

TEST(SingleCopyTest, CountsProcessesOfTheSameProgramFile) {
  ScratchDir dir;
  const std::string program = dir.Path() + "bin/mixolvar";
  RunCommand("mkdir -p " + ShellQuote(dir.Path() + "bin") + " " + ShellQuote(dir.Path() + "other") +
             " && touch " + ShellQuote(program) + " " + ShellQuote(dir.Path() + "other/mixolvar") +
             " && ln -s bin " + ShellQuote(dir.Path() + "link"));
  struct Case {
    std::vector<std::string> processes;
    int count;
  } cases[] = {
      {{program}, 1},
      {{program, "/usr/bin/bash", program}, 2},
      {{dir.Path() + "link/mixolvar", dir.Path() + "bin/../bin/mixolvar"}, 2},
      {{program + " (deleted)"}, 1},                    // replaced while running
      {{dir.Path() + "other/mixolvar"}, 0},             // another installation
      {{"/opt/mixolvar-tools/backup", "MIXOLVAR"}, 0},  // the name in a path
      {{"mixolvar"}, 1},                                // a process whose path could not be read
  };
  for (const Case& c : cases) {
    TStringList list;
    for (const std::string& p : c.processes) list.Add(p);
    EXPECT_EQ(CountProgramCopies(&list, program), c.count) << list.Text();
  }
}

TEST(SingleCopyTest, StartsAloneOrAsTheFirstHolderOfTheLock) {
  EXPECT_TRUE(MayStartThisCopy(1, false));
  EXPECT_TRUE(MayStartThisCopy(1, true));
  EXPECT_TRUE(MayStartThisCopy(2, true));
  EXPECT_FALSE(MayStartThisCopy(2, false));
  EXPECT_FALSE(MayStartThisCopy(0, false));
  EXPECT_TRUE(MayStartThisCopy(0, true));
  // This test program finds itself (other cases of it may run beside it).
  EXPECT_GE(CountRunningCopiesOfThisProgram(), 1);
}

}  // namespace

namespace {

// Copies of the program on X displays of the test's own. A copy started
// without /S reads no login: it says so in a message over its main window
// and waits there, a running copy that holds its lock without a database.
class SingleCopyDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveProgram("Xvfb") || !HaveProgram("xdotool")) GTEST_SKIP() << "no Xvfb or xdotool";
  }
  // Whether a window of the program shows on the display within 60 s.
  static bool ShowsOn(const std::string& display) {
    for (int i = 0; i < 300; ++i) {
      const CommandResult r = RunCommand("DISPLAY=" + ShellQuote(display) +
                                         " xdotool search --onlyvisible --name '^Tervan05 - '");
      if (r.status == 0 && !r.output.empty()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
  }
  static std::string Said(const char8_t* text) { return reinterpret_cast<const char*>(text); }
};

TEST_F(SingleCopyDesktopTest, OneCopyRunsPerDisplay) {
  TPrivateDisplay one(false), two(false);
  ASSERT_FALSE(one.Name().empty() || two.Name().empty()) << "Xvfb did not start";
  ProgramInstall install("mixolvar_sessions", {.Pc = "47"});
  const pid_t first = install.Start({}, one.Name());
  ASSERT_TRUE(ShowsOn(one.Name())) << install.Output();

  // The same program file on another display is another session's copy.
  const pid_t second = install.Start({}, two.Name());
  EXPECT_TRUE(ShowsOn(two.Name())) << install.Output();
  EXPECT_FALSE(install.WaitExit(second, 1)) << install.Output();

  // On the first display: a copy of the same file, and one of another
  // installation of the program (the single-instance component ends it),
  // end at once, say why, and leave the first copy running.
  ProgramInstall elsewhere("mixolvar_sessions", {.Pc = "47"});
  struct Case {
    ProgramInstall* install;
    std::string said;
  } cases[] = {
      {&install, Said(u8"Program již běží")},
      {&elsewhere, Said(u8"Program již běží: v tomto sezení (obrazovka ") + one.Name() +
                       Said(u8") běží jeho jiná kopie. Tato kopie končí.")},
  };
  for (const Case& c : cases) {
    int status = -1;
    ASSERT_TRUE(c.install->WaitExit(c.install->Start({}, one.Name()), 30, &status))
        << c.install->Output();
    EXPECT_EQ(status, 0);
    EXPECT_NE(c.install->Output().find(c.said), std::string::npos) << c.install->Output();
  }
  EXPECT_FALSE(install.WaitExit(first, 0.2)) << "the first copy ended";
  EXPECT_FALSE(install.WaitExit(second, 0.2)) << "the second display's copy ended";
}

// A copy the user has open on the desktop holds the program's lock in the
// user's own runtime folder; the copies the tests start keep theirs in a
// folder of the test's own and start all the same.
TEST_F(SingleCopyDesktopTest, TheUsersOwnCopyDoesNotStopTheTestsCopies) {
  TPrivateDisplay display(false);
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  const char* old = std::getenv("DISPLAY");
  const std::string oldDisplay = old ? old : "";
  setenv("DISPLAY", display.Name().c_str(), 1);
  TNamedMutex usersCopy("MIXOLVAR_OWN");
  if (old)
    setenv("DISPLAY", oldDisplay.c_str(), 1);
  else
    unsetenv("DISPLAY");
  ASSERT_TRUE(usersCopy.Valid());

  ProgramInstall install("mixolvar_own", {.Pc = "48"});
  const pid_t copy = install.Start({}, display.Name());
  EXPECT_TRUE(ShowsOn(display.Name())) << install.Output();
  EXPECT_FALSE(install.WaitExit(copy, 1)) << install.Output();
}

}  // namespace
