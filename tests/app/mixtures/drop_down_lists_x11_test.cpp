// The program's drop-down lists on an X display of its own with a window
// manager (run where MX_TEST_WM_DISPLAY says the tests have one), driven by
// xdotool as a salesperson drives them: the customer box's list, longer
// than it shows, scrolls by the mouse wheel and by its scroll bar (the
// address book behind "…" in the offer's output form is met on the offer's
// road). What was chosen is read back from the fields; screenshots are
// kept as artifacts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/code_page.h"
#include "tests/app/mixtures/program_desktop.h"

namespace {

class DropDownListsRoadTest : public ProgramDesktopTest {
 protected:
  void TearDown() override {
    if (!display_.empty()) DropWorkTables("79");
  }
  // The program of workstation 79, its window found and its work tables
  // made.
  pid_t Start(ProgramInstall& Install) {
    const pid_t pid = Install.Start({"/S"}, display_);
    if (pid <= 0) return pid;
    window_ = FindWindow();
    if (WaitFor("select count(*) > 0 from _79_kvyber2", "1") != "1") window_.clear();
    Settle();
    return pid;
  }
  static Workstation Pc79() {
    Workstation ws;
    ws.Pc = "79";
    ws.SaleWrite = true;
    return ws;
  }
  // Where the program's dropped list is on the screen (its popup window):
  // left, top, width, height; empty when none came up.
  std::vector<int> DroppedList() {
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < end) {
      const CommandResult found = X("search --onlyvisible --class '^Mixolvar$'");
      for (const std::string& id : Lines(found.output)) {
        const std::string info =
            RunCommand("DISPLAY=" + ShellQuote(display_) + " xwininfo -id " + id + " 2>/dev/null")
                .output;
        if (info.find("Override Redirect State: yes") == std::string::npos ||
            info.find("IsViewable") == std::string::npos)
          continue;
        std::vector<int> at;
        for (const char* field :
             {"Absolute upper-left X:", "Absolute upper-left Y:", "Width:", "Height:"}) {
          const std::size_t p = info.find(field);
          if (p == std::string::npos) break;
          at.push_back(std::stoi(info.substr(p + std::string(field).size())));
        }
        if (at.size() == 4 && at[3] > 100) return at;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return {};
  }
  // The customer box's item `Index` (0: the general customer's empty one).
  static std::string CustomerItem(int Index) {
    return Index == 0 ? ""
                      : Sql("select concat(nazevpodni, ', ', posta) as nazev from adresar where "
                            "lic_vnitro <> 'N' order by nazev limit " +
                            std::to_string(Index - 1) + ", 1");
  }
  // Moves the pointer to `Left`, `Top` of the screen, then `Then`.
  void PointerTo(int Left, int Top, const std::string& Then) {
    X("mousemove " + std::to_string(Left) + " " + std::to_string(Top) + " " + Then);
    Settle();
  }
};

// The customer box: its list of 20 lines dropped by the button; five turns
// of the wheel over it scroll 15 customers on, and a click on the top line
// takes the 15th. Dropped again, a press on the scroll bar's track below
// the thumb scrolls a page (20) on: the top line is the 20th.
TEST_F(DropDownListsRoadTest, CustomerListScrollsByWheelAndBar) {
  ProgramInstall install("mixolvar", Pc79(), LogOn());
  const pid_t pid = Start(install);
  ASSERT_GT(pid, 0);
  ASSERT_FALSE(window_.empty()) << install.Output();
  const int boxX = 411 + 8, boxY = 50, boxButton = boxX + 252 - 10;

  ClickAt(boxButton, boxY + 10);
  std::vector<int> list = DroppedList();
  ASSERT_EQ(list.size(), 4u) << "the list did not drop";
  Shot("drop_down_customer_list.png");
  PointerTo(list[0] + 40, list[1] + list[3] / 2, "click --repeat 5 --delay 150 5");
  Shot("drop_down_customer_list_wheel.png");
  PointerTo(list[0] + 40, list[1] + 6, "click 1");
  EXPECT_EQ(TextAt(boxX + 100, boxY + 10, false), Cp1250ToUtf8(CustomerItem(15)))
      << "the wheel did not scroll the list";

  ClickAt(boxButton, boxY + 10);
  list = DroppedList();
  ASSERT_EQ(list.size(), 4u) << "the list did not drop again";
  // The bar inside the list's one-pixel frame, its arrows as high as it
  // is wide.
  const int barX = list[0] + list[2] - 1 - 8, trackY = list[1] + list[3] - 1 - 17 - 8;
  PointerTo(barX, trackY, "click 1");
  Shot("drop_down_customer_list_bar.png");
  PointerTo(list[0] + 40, list[1] + 6, "click 1");
  EXPECT_EQ(TextAt(boxX + 100, boxY + 10, false), Cp1250ToUtf8(CustomerItem(20)))
      << "the scroll bar did not scroll the list";
  install.Kill(pid);
}

}  // namespace
