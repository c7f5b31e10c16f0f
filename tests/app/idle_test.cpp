// The built program on an X display with the tests' notification area,
// left alone: with its window shown, and hidden to the notification area
// (its icon there, the busy window hidden, the busy band's thread paused),
// it takes no measurable processor time.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/app/app_support.h"
#include "tests/db/drivers/mysql/test_server.h"
#include "tests/platform/gui/backend/tray_probe.h"

namespace {

// The processor time the process has used (all its threads), in seconds.
double ProcessorSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::stoll(field);
    if (i == 15) {
      stime = std::stoll(field);
      break;
    }
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The processor time per second of `seconds` of idling.
double IdleShare(pid_t pid, double seconds) {
  const double before = ProcessorSeconds(pid);
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  return (ProcessorSeconds(pid) - before) / seconds;
}

// The least processor time per second of up to `windows` successive
// windows of `seconds`, stopping at the first at most `limit`: the
// start-up's last work (the price selection, the busy window's going) may
// still run into the first window on a busy machine; a program that keeps
// working while it idles is over the limit in every window.
double SettledIdleShare(pid_t pid, double seconds, double limit, int windows = 4) {
  double least = IdleShare(pid, seconds);
  for (int i = 1; i < windows && least > limit; ++i)
    least = std::min(least, IdleShare(pid, seconds));
  return least;
}

TEST(ProgramIdleTest, TakesNoProcessorTimeShownOrInTheNotificationArea) {
  const char* display = std::getenv("MX_TEST_DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "MX_TEST_DISPLAY names no display";
  MX_REQUIRE_DEMO();
  TTrayHostProcess tray(display);
  ASSERT_NE(tray.Window(), 0u);
  ProgramInstall install("mixolvar_idle", {.Pc = "48"});
  const pid_t program = install.Start({"/S"}, display);
  ASSERT_EQ(WaitForAnswer("show tables like '\\_48\\_kvyber2'", "_48_kvyber2\n", 60),
            "_48_kvyber2\n")
      << install.Output();
  const std::string find = std::string("DISPLAY=") + display +
                           " timeout 20 xdotool search --sync --onlyvisible --name "
                           "'^Tervan05 - mixolvar - definice cen$'";
  const std::vector<std::string> ids = Lines(RunCommand(find).output);
  ASSERT_EQ(ids.size(), 1u);
  std::this_thread::sleep_for(std::chrono::seconds(1));  // the start-up's last messages
  const double shown = SettledIdleShare(program, 3, 0.02);

  // Closed: hidden to the notification area.
  ASSERT_EQ(RunCommand(std::string("DISPLAY=") + display + " python3 " +
                       ShellQuote(SourceRoot() + "tests/app/close_window.py") + " " + ids[0])
                .status,
            0);
  TTrayProbe probe(display);
  ASSERT_TRUE(probe.Open());
  for (int i = 0; i < 100 && probe.Children(tray.Window()).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(probe.Children(tray.Window()).size(), 1u) << "the icon in the notification area";
  std::this_thread::sleep_for(std::chrono::seconds(1));  // past the task-bar checks of a change
  const double hidden = SettledIdleShare(program, 3, 0.0034);

  std::printf("idle processor time per second: shown %.4f s, in the notification area %.4f s\n",
              shown, hidden);
  RecordProperty("idle_cpu_shown", std::to_string(shown));
  RecordProperty("idle_cpu_tray", std::to_string(hidden));
  // Shown, the focused field's caret blinks: 2 % of a core at most. Hidden,
  // one clock tick (10 ms) in the three seconds at most.
  EXPECT_LE(shown, 0.02);
  EXPECT_LE(hidden, 0.0034);
  EXPECT_FALSE(install.WaitExit(program, 0.1));
  install.Kill(program);
}

}  // namespace
