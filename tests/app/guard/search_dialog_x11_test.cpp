// The price grid's search dialog on the program itself under a window
// manager: a click on the title "odrůda" opens "Hledat" with the value list
// ("zobrazit výběr"); typed text filters it and the arrow and page keys
// move through it, the program answering all the while; Enter takes the
// chosen entry. Screenshots are kept as artifacts.

#include <gtest/gtest.h>

#include "tests/app/mixtures/program_desktop.h"

namespace {

class SearchDialogDesktopTest : public ProgramDesktopTest {};

TEST_F(SearchDialogDesktopTest, ArrowAndPageKeysBrowseTheValueList) {
  Workstation ws;
  ws.Pc = "84";
  ws.SaleWrite = true;
  ProgramInstall install("mixolvar", ws, LogOn());
  const pid_t pid = install.Start({"/S"}, display_);
  ASSERT_GT(pid, 0);
  window_ = FindWindow();
  ASSERT_FALSE(window_.empty()) << install.Output();
  ASSERT_EQ(WaitFor("select count(*) > 0 from _84_kvyber2", "1"), "1") << install.Output();
  Settle();
  // The grid's title row: the indicator and "druh" before "odrůda".
  ClickAt(411 + 8 + 12 + 101 + 37, 82 + 9);
  ASSERT_TRUE(ToDialog("Hledat")) << install.Output();
  Type("Ilo");
  Shot("search_dialog_typed.png");
  for (const char* key : {"Down", "Down", "Up", "Next", "Prior", "ctrl+Next", "ctrl+Prior"}) {
    SCOPED_TRACE(key);
    Keys(key);
    ASSERT_FALSE(install.WaitExit(pid, 0.2)) << install.Output();
  }
  Keys("Down");
  Shot("search_dialog_browsed.png");
  EXPECT_TRUE(ToDialog("Hledat", 5)) << "the dialog answers and stays";
  Keys("Return");
  EXPECT_FALSE(ToDialog("Hledat", 5)) << "Enter took the entry";
  EXPECT_FALSE(install.WaitExit(pid, 1)) << install.Output();
  install.Kill(pid);
}

}  // namespace
