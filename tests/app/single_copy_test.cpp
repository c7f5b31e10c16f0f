// The single-copy test's counting: processes running the same program file,
// however their paths are spelled, and nothing else whose path merely
// contains the program's name.

#include "app/single_copy.h"

#include <unistd.h>

#include "platform/rtl/string_list.h"
#include "tests/app/app_support.h"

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
