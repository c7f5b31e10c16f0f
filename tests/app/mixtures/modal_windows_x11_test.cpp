// The program's modal messages over its other windows, on an X display of
// its own under twm, driven by xdotool: a message that the price list's
// print preview brings up ("tisk cen", then Tisk with no printer) is
// transient for the preview, stays above it when the preview is clicked,
// and takes the keys: Escape and Enter reach the message, never the preview
// under it. What the X server says of the windows is read by a
// second client; screenshots are kept as artifacts.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/app/mixtures/program_desktop.h"
#include "tests/support/x11_test_support.h"

namespace {

class ModalWindowsTest : public ProgramDesktopTest {
 protected:
  void TearDown() override {
    if (!display_.empty()) DropWorkTables("88");
  }
  // The shown windows whose name matches the pattern (UTF-8 names; a
  // letter beyond ASCII is matched by "."), as xdotool gives their ids.
  std::vector<std::string> Shown(const std::string& Pattern) {
    const CommandResult r = X("search --onlyvisible --name " + ShellQuote(Pattern));
    return r.status == 0 ? Lines(r.output) : std::vector<std::string>{};
  }
  // The one window of the pattern once it is shown ("" after about a minute).
  std::string WaitShown(const std::string& Pattern) {
    for (int i = 0; i < 300; ++i) {
      const std::vector<std::string> found = Shown(Pattern);
      if (!found.empty() && !found.front().empty()) return found.front();
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return "";
  }
  // Whether the window is gone from the screen within about 30 s.
  bool WaitGone(const std::string& Pattern) {
    for (int i = 0; i < 150; ++i) {
      if (Shown(Pattern).empty()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
  }
  static unsigned long Id(const std::string& Window) { return std::stoul(Window); }
  // "Tisk" on the preview's tool bar.
  void PressPrint(const std::string& Preview) {
    X("mousemove --window " + Preview + " 435 17 click 1");
    Settle();
  }
};

constexpr const char* kPreview = "^N.*hled tisku.*";
constexpr const char* kMessage = "^Tervan05 - mixolvar$";

TEST_F(ModalWindowsTest, AMessageOverThePrintPreviewStaysAboveItAndTakesTheKeys) {
  // No printer: the print scheduler is one that is not there.
  const char* cups = std::getenv("CUPS_SERVER");
  const std::optional<std::string> oldCups = cups ? std::optional<std::string>(cups) : std::nullopt;
  setenv("CUPS_SERVER", "/nonexistent/cups.sock", 1);
  ProgramInstall install("mixolvar", {.Pc = "88"}, LogOn());
  const pid_t pid = install.Start({"/S"}, display_);
  if (oldCups)
    setenv("CUPS_SERVER", oldCups->c_str(), 1);
  else
    unsetenv("CUPS_SERVER");
  ASSERT_GT(pid, 0);
  window_ = FindWindow();
  ASSERT_FALSE(window_.empty()) << install.Output();
  ASSERT_EQ(WaitFor("select count(*) > 0 from _88_kvyber2", "1"), "1") << install.Output();
  Settle();

  ClickAt(411 + 442 + 40, 48 + 12);  // "tisk cen"
  const std::string preview = WaitShown(kPreview);
  ASSERT_FALSE(preview.empty()) << install.Output();
  Shot("modal_preview.png");
  PressPrint(preview);
  std::string message = WaitShown(kMessage);
  ASSERT_FALSE(message.empty()) << install.Output();
  EXPECT_EQ(TransientFor(display_, Id(message)), Id(preview))
      << "the message belongs to the preview it came up over";
  EXPECT_TRUE(StackedAbove(display_, Id(message), Id(preview)));

  // A click on the preview's page beside the message, and one on its
  // "Zavřít": the message comes forward again, the preview stays.
  X("mousemove --window " + preview + " 60 400 click 1");
  Settle();
  Shot("modal_message_after_click_on_preview.png");
  EXPECT_TRUE(StackedAbove(display_, Id(message), Id(preview)))
      << "the message went behind the preview";
  X("mousemove --window " + preview + " 509 17 click 1");
  Settle();
  EXPECT_TRUE(StackedAbove(display_, Id(message), Id(preview)));
  EXPECT_EQ(Shown(kPreview).size(), 1u) << "the preview closed under its message";

  // Escape with the pointer on the preview goes to the message (which has
  // no cancel button and stays), not to the preview, which stays open.
  X("mousemove --window " + preview + " 60 400");
  Keys("Escape");
  EXPECT_EQ(Shown(kPreview).size(), 1u) << "Escape closed the preview under its message";
  EXPECT_EQ(Shown(kMessage).size(), 1u);

  // Enter answers the message, and no button of the preview is pressed by
  // it (no second message comes up).
  Keys("Return");
  EXPECT_TRUE(WaitGone(kMessage)) << "Enter did not answer the message";
  Settle();
  EXPECT_TRUE(Shown(kMessage).empty()) << "Enter pressed a button of the preview";
  EXPECT_EQ(Shown(kPreview).size(), 1u);
  Shot("modal_message_answered.png");

  // The preview takes its keys again once the message is gone.
  X("mousemove --window " + preview + " 60 400");
  Keys("Escape");
  EXPECT_TRUE(WaitGone(kPreview)) << "the preview does not take its keys again";
}

}  // namespace
