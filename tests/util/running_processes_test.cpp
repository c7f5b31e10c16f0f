/*
 * Checks a process listing against a real child process and the test's own process, and a Windows
 * release classifier against a table of version facts. The first test copies a program, forks,
 * runs the copy in the child and polls the listing until the child's process id appears with the
 * expected text, as full path and as bare name. The second feeds hand-made facts to the
 * classifier, so releases can be tried without running on them, and then looks at the facts of the
 * running system.
 */
#include "util/running_processes.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/rtl/paths.h"
#include "platform/rtl/string_list.h"
#include "tests/util/util_test_support.h"

namespace {

TEST(RunningProcesses, ListsAChildByPathAndByName) {
  TTempFolder dir;
  // A copy of sleep under a name no other process has.
  std::string name = "mxchild" + std::to_string(getpid());
  std::string program = dir.File(name);
  std::filesystem::copy_file("/bin/sleep", program);
  chmod(program.c_str(), 0700);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The path and the bare name are the two texts searched for below. Thirty seconds of sleep
    // outlasts both searches, which pause for about two seconds each at most.
    execl(program.c_str(), name.c_str(), "30", static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit ends the forked copy at once, so it neither goes on
    // with the test nor runs the parent's exit handlers.
    _exit(127);
  }
  auto find = [&](bool fullPath, const std::string& text) {
    // The child may need a moment to become the program.
    for (int attempt = 0; attempt < 200; ++attempt) {
      TStringList list;
      // An entry put in first shows that the listing does not clear the list; the search therefore
      // starts at index 1.
      list.Add("kept");
      EXPECT_TRUE(ListRunningProcesses(&list, fullPath));
      EXPECT_EQ(list[0], "kept");  // entries are appended
      for (int i = 1; i < list.Count(); ++i)
        if (list[i] == text && list.Tags(i) == child) return true;
      usleep(10000);
    }
    return false;
  };
  EXPECT_TRUE(find(true, SystemPath(program)));
  EXPECT_TRUE(find(false, name));
  TStringList own;
  ASSERT_TRUE(ListRunningProcesses(&own, true));
  bool self = false;
  for (int i = 0; i < own.Count(); ++i)
    self |= own.Tags(i) == getpid() && own[i] == ProgramFileName();
  EXPECT_TRUE(self);
  kill(child, SIGKILL);
  // Reaps the killed child so that no zombie stays behind, before the folder holding its program
  // is removed at the end of the scope.
  waitpid(child, nullptr, 0);
}

TEST(RunningProcesses, ReleaseClasses) {
  struct Case {
    std::uint32_t platform, major, minor;
    const char* sp;
    std::uint32_t kernel;
    bool r2;
    std::uint16_t arch;
    std::uint8_t product;
    TWindowsVersion expected;
  };
  constexpr std::uint32_t k9x = VER_PLATFORM_WIN32_WINDOWS, kNT = VER_PLATFORM_WIN32_NT;
  constexpr std::uint16_t x86 = PROCESSOR_ARCHITECTURE_INTEL, x64 = PROCESSOR_ARCHITECTURE_AMD64;
  // The kernel version 0x0004005A holds 4 in its high word and 0x5A = 90 in its low word, so a
  // system reporting 4.10 is still classed as 4.90, wvWinME. Among the 5.2 rows on x64 with
  // product 1, the R2 flag decides between wvWinXP64 and wvWin2003R2.
  const Case cases[] = {
      {k9x, 4, 0, "", 0, false, x86, 1, wvWin95},
      {k9x, 4, 0, " C ", 0, false, x86, 1, wvWin95OSR2},
      {k9x, 4, 10, "", 0, false, x86, 1, wvWin98},
      {k9x, 4, 10, "A", 0, false, x86, 1, wvWin98SE},
      {k9x, 4, 10, "", 0x0004005A, false, x86, 1, wvWinME},
      {k9x, 4, 90, "", 0, false, x86, 1, wvWinME},
      {k9x, 4, 95, "", 0, false, x86, 1, wvUnknown},
      {kNT, 3, 1, "", 0, false, x86, 1, wvWinNT31},
      {kNT, 3, 51, "", 0, false, x86, 1, wvWinNT351},
      {kNT, 4, 0, "Service Pack 6", 0, false, x86, 1, wvWinNT4},
      {kNT, 5, 1, "", 0, false, x86, 1, wvWinXP},
      {kNT, 5, 2, "", 0, false, x86, 3, wvWin2003},
      {kNT, 5, 2, "", 0, false, x64, 1, wvWinXP64},
      {kNT, 5, 2, "", 0, true, x64, 1, wvWin2003R2},
      {kNT, 6, 0, "", 0, false, x64, 1, wvWinVista},
      {kNT, 6, 0, "", 0, false, x64, 3, wvWin2008},
      {kNT, 6, 1, "", 0, false, x64, 1, wvUnknown},
      {0, 3, 1, "", 0, false, x86, 1, wvUnknown},
  };
  for (const Case& c : cases) {
    TWindowsVersionFacts f;
    f.PlatformId = c.platform;
    f.MajorVersion = c.major;
    f.MinorVersion = c.minor;
    f.ServicePack = c.sp;
    f.Kernel32ProductVersion = c.kernel;
    f.ServerR2 = c.r2;
    f.NativeArchitecture = c.arch;
    f.ProductType = c.product;
    EXPECT_EQ(ClassifyVersionFacts(f), c.expected) << c.major << "." << c.minor << " " << c.sp;
  }
  // This system is none of them, whatever its kernel's numbers.
  EXPECT_EQ(ClassifyWindowsVersion(), wvUnknown);
  EXPECT_TRUE(SystemFacts().IsNT);
  EXPECT_GT(SystemFacts().ProcessorCount, 0u);
  EXPECT_GT(SystemFacts().PageSize, 0u);
  // Is answers false for wvUnknown even though the classification just above is exactly that.
  EXPECT_FALSE(SystemFacts().Is(wvUnknown));
  SYSTEM_INFO info;
  EXPECT_TRUE(ReadNativeSystemInfo(info));
  EXPECT_EQ(info.dwNumberOfProcessors, SystemFacts().ProcessorCount);
}

}  // namespace
