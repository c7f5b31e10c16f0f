// The price grid's search dialog on the program itself under a window
// manager: a click on the title "odrůda" opens "Hledat" with the value list
// ("zobrazit výběr"); typed text filters it and the arrow and page keys
// move through it, the program answering all the while; Enter takes the
// chosen entry. A text no value holds takes nothing: "převzít" says
// "Record not found" and the dialog stays; a click on the message's OK
// closes it. Screenshots are kept as artifacts.

#include <gtest/gtest.h>

#include "tests/app/mixtures/program_desktop.h"

namespace {

class SearchDialogDesktopTest : public ProgramDesktopTest {
 protected:
  // The visible windows captioned "Hledat": the dialog, and its message.
  std::size_t SearchWindows() {
    const CommandResult found = X("search --onlyvisible --name '^Hledat$'");
    return found.status == 0 ? Lines(found.output).size() : 0;
  }
};

TEST_F(SearchDialogDesktopTest, KeysBrowseTheValueListAndATextWithoutAHitTakesNothing) {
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
  EXPECT_TRUE(Dismiss("Return")) << "Enter took the entry";
  EXPECT_FALSE(install.WaitExit(pid, 1)) << install.Output();

  // "Ilo" finds values on the way; "Iloqqq" none: "převzít" takes
  // nothing, the dialog stays and says so.
  ClickAt(411 + 8 + 12 + 101 + 37, 82 + 9);
  ASSERT_TRUE(ToDialog("Hledat")) << install.Output();
  const std::string dialog = dialog_;
  Type("Iloqqq");
  Shot("search_dialog_no_hit.png");
  // "převzít": in the bottom panel (42 pixels high, over the skinned
  // frame's bottom edge), at 266 of the panel.
  const std::string geometry = X("getwindowgeometry " + dialog).output;
  const std::size_t size = geometry.find("Geometry: ");
  ASSERT_NE(size, std::string::npos) << geometry;
  const int height = std::stoi(geometry.substr(geometry.find('x', size) + 1));
  X("mousemove --window " + dialog + " " + std::to_string(kFrameLeft + 266 + 38) + " " +
    std::to_string(height - 3 - 42 + 8 + 12) + " click 1");
  // Until the message came, or the dialog went (within kPatience).
  const auto end = std::chrono::steady_clock::now() + kPatience;
  while (SearchWindows() < 2 && Shown(dialog) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Shot("search_dialog_no_hit_taken.png");
  EXPECT_EQ(SearchWindows(), 2u) << "the dialog did not stay with its message";
  EXPECT_TRUE(Shown(dialog)) << "the dialog closed";

  // The message's OK takes a click of the mouse (it lies over the dialog,
  // which stays on top of the program's other windows) and the dialog
  // takes the keys again.
  std::string message;
  for (const std::string& w : Lines(X("search --onlyvisible --name '^Hledat$'").output))
    if (!w.empty() && w != dialog) message = w;
  ASSERT_FALSE(message.empty());
  const std::string box = X("getwindowgeometry " + message).output;
  const std::size_t boxSize = box.find("Geometry: ");
  ASSERT_NE(boxSize, std::string::npos) << box;
  const int boxWidth = std::stoi(box.substr(boxSize + 10));
  const int boxHeight = std::stoi(box.substr(box.find('x', boxSize) + 1));
  // OK: in the middle of the bottom row, 16 pixels above the bottom.
  X("mousemove --window " + message + " " + std::to_string(boxWidth / 2) + " " +
    std::to_string(boxHeight - 16 - 12) + " click 1");
  for (int i = 0; i < 50 && Shown(message); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Shot("search_dialog_message_clicked.png");
  EXPECT_FALSE(Shown(message)) << "a click on OK did not close the message";
  EXPECT_TRUE(Shown(dialog)) << "the dialog closed with its message";
  X("mousemove --window " + dialog + " 30 30");
  dialog_ = dialog;
  EXPECT_TRUE(Dismiss("Escape")) << "the dialog takes no keys after its message";
  install.Kill(pid);
}

}  // namespace
