// The global hot key on an X display: a key combination pressed through
// the X server (xdotool, as a keyboard would) reaches OnKeyDown on the
// user-interface thread whichever window has the focus; other clients see
// the combination taken while it is active and free when it is not; one
// another client holds cannot be had. (Ctrl+Alt with a function key is the
// X server's own: it switches consoles, so letters are used here.)
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "platform/gui/window_system.h"
#include "tests/ui/visual/desktop/x11_screen_test.h"
#include "ui/visual/global_hot_key.h"

namespace {

class VcHotKeyX11 : public TX11ScreenTest {
 protected:
  // Presses the keys through the X server, as a keyboard would.
  void Press(const std::string& keys) {
    std::string command = "DISPLAY=" + display_ + " xdotool key --clearmodifiers " + keys;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  // Runs the message loop until `done` or the time is up.
  static bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    MSG msg;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      if (PeekMessage(msg, PM_REMOVE))
        DispatchMessage(msg);
      else
        WaitMessage(20);
    }
    return true;
  }
};

TEST_F(VcHotKeyX11, PressAnywhereFiresOnKeyDown) {
  TVcGlobalHotKey hk(nullptr);
  int presses = 0;
  std::uint16_t lastKey = 0;
  TShiftState lastShift;
  hk.OnKeyDown = [&](TObject*, std::uint16_t& key, TShiftState shift) {
    ++presses;
    lastKey = key;
    lastShift = shift;
  };
  hk.SetHotKey(scCtrl | scAlt | 'J');
  ASSERT_TRUE(hk.Active());
  other_->TakeFocus();  // another program has the focus
  EXPECT_FALSE(other_->GrabKey("j", true, true)) << "taken while active";

  Press("ctrl+alt+j");
  ASSERT_TRUE(PumpUntil([&] { return presses == 1; }));
  EXPECT_EQ(lastKey, 'J');
  EXPECT_EQ(lastShift, (TShiftState{ssCtrl, ssAlt}));
  Press("alt+j");  // not the combination
  Press("ctrl+alt+j");
  ASSERT_TRUE(PumpUntil([&] { return presses == 2; }));
  // Num Lock and Caps Lock on do not break it.
  Press("Num_Lock Caps_Lock");
  Press("ctrl+alt+j");
  Press("Num_Lock Caps_Lock");
  ASSERT_TRUE(PumpUntil([&] { return presses == 3; }));
  PumpUntil([] { return false; }, 200);
  EXPECT_EQ(presses, 3);

  // Switched off: given up, so another program can have it.
  hk.SetActive(false);
  FlushWindows();
  EXPECT_TRUE(other_->GrabKey("j", true, true));
  Press("ctrl+alt+j");
  PumpUntil([] { return false; }, 300);
  EXPECT_EQ(presses, 3);
  other_->UngrabKey("j", true, true);
}

TEST_F(VcHotKeyX11, ACombinationAnotherProgramHoldsIsRefused) {
  ASSERT_TRUE(other_->GrabKey("k", true, true));
  TVcGlobalHotKey hk(nullptr);
  EXPECT_THROW(hk.SetHotKey(scCtrl | scAlt | 'K'), EVcHotKeyError);
  EXPECT_FALSE(hk.Active());
  other_->UngrabKey("k", true, true);
  hk.SetActive(true);  // free now
  EXPECT_TRUE(hk.Active());
  EXPECT_FALSE(other_->GrabKey("k", true, true));
}

}  // namespace
