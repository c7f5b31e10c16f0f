// Two copies of a program with the single-instance component: the second
// finds the first, brings it forward (restoring it when minimised) and
// ends without showing anything; once the first is gone, a new copy starts
// as usual. Headless (no display: the mutex alone) and on X displays with
// and without a window manager, checked through a second X client.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/gui/backend/x11_backend.h"
#include "tests/platform/gui/backend/x11_events.h"
#include "tests/ui/visual/desktop/desktop_client.h"
#include "tests/ui/visual/desktop/probe_process.h"

namespace {

std::string UniqueTitle() {
  static int n = 0;
  return "VcProbe" + std::to_string(getpid()) + "-" + std::to_string(++n);
}

bool Eventually(const std::function<bool()>& done, int timeoutMs = 8000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

TEST(SingleInstance, SecondCopyEndsUntilTheFirstIsGone) {
  TProbeCopy program(MX_INSTANCE_PROBE);
  const std::string title = UniqueTitle();
  auto first = std::make_unique<TProbeProcess>(program.Path(), title, "");
  ASSERT_TRUE(first->WaitFor("shown"));
  {
    TProbeProcess second(program.Path(), title, "");
    EXPECT_EQ(second.WaitExit(), 0);
    EXPECT_TRUE(second.Said("ended"));
    EXPECT_FALSE(second.Said("shown"));
  }
  // The other modes: a message first, or the program's own handler
  // instead of the activation; either way the copy ends unseen.
  {
    TProbeProcess second(program.Path(), title, "", "message");
    EXPECT_EQ(second.WaitExit(), 0);
    EXPECT_TRUE(second.Said("box: " + title + "|\"" + title + "\" was already started..."));
    EXPECT_FALSE(second.Said("shown"));
    TProbeProcess third(program.Path(), title, "", "custom");
    EXPECT_EQ(third.WaitExit(), 0);
    EXPECT_TRUE(third.Said("custom"));
    EXPECT_FALSE(third.Said("shown"));
  }
  // However the first copy ends, the next one starts as the first.
  first.reset();
  TProbeProcess third(program.Path(), title, "");
  EXPECT_TRUE(third.WaitFor("shown"));
  third.Send("quit");
  EXPECT_EQ(third.WaitExit(), 0);
}

class SingleInstanceOnDisplay : public ::testing::TestWithParam<const char*> {};

TEST_P(SingleInstanceOnDisplay, SecondCopyRestoresOrActivatesTheFirst) {
  const char* display = std::getenv(GetParam());
  if (!display || !*display) GTEST_SKIP() << GetParam() << " names no display";
  TDesktopClient other(display);
  TOtherClient states(display);  // the window manager's view of the window
  ASSERT_TRUE(other.Open());
  bool managed = false;
  {
    TX11Backend probe(display);
    managed = probe.HasWindowManager();
  }

  TProbeCopy program(MX_INSTANCE_PROBE);
  const std::string title = UniqueTitle();
  TProbeProcess first(program.Path(), title, display);
  ASSERT_TRUE(first.WaitFor("shown"));
  unsigned long w = 0;
  ASSERT_TRUE(Eventually([&] { return (w = other.FindByTitle(title)) && other.Viewable(w); }))
      << "the first copy's window carries its application title";

  // Minimised: the second copy restores it and gives it the focus.
  first.Send("minimize");
  ASSERT_TRUE(first.WaitFor("minimized"));
  ASSERT_TRUE(Eventually([&] { return !other.Viewable(w); }));
  if (managed) {
    EXPECT_TRUE(Eventually([&] { return states.WmState(w) == std::optional<long>(3); }));
  }
  {
    TProbeProcess second(program.Path(), title, display);
    EXPECT_EQ(second.WaitExit(), 0);
    EXPECT_TRUE(second.Said("ended"));
    EXPECT_FALSE(second.Said("shown"));
  }
  EXPECT_TRUE(Eventually([&] { return other.Viewable(w) && other.HasFocus(w); }));
  if (managed) {
    EXPECT_EQ(states.WmState(w), std::optional<long>(1));
  }
  EXPECT_TRUE(first.WaitFor("restored"));
  if (managed) {
    // What a user sees: the first copy back on the screen, in its frame.
    TX11Backend shot(display);
    std::filesystem::create_directories("artifacts");
    shot.CaptureScreen(Bounds(60, 60, 420, 300)).SaveToFile("artifacts/first_copy_restored.png");
  }

  // Shown but in the background: the second copy gives it the focus.
  other.TakeFocus();
  ASSERT_TRUE(Eventually([&] { return !other.HasFocus(w); }));
  {
    TProbeProcess third(program.Path(), title, display);
    EXPECT_EQ(third.WaitExit(), 0);
    EXPECT_FALSE(third.Said("shown"));
  }
  EXPECT_TRUE(Eventually([&] { return other.HasFocus(w); }));
  first.Send("quit");
  EXPECT_EQ(first.WaitExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Displays, SingleInstanceOnDisplay,
                         ::testing::Values("MX_TEST_DISPLAY", "MX_TEST_WM_DISPLAY"));

}  // namespace
