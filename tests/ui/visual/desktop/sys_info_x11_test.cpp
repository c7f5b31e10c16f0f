// The system-information component's desktop answers on an X display,
// against what a second X client sees and sets there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "platform/gui/window_system.h"
#include "tests/ui/visual/desktop/x11_screen_test.h"
#include "ui/visual/sys_info_component.h"

namespace {

using VcSysInfoX11 = TX11ScreenTest;

TEST_F(VcSysInfoX11, DesktopSettingsAreTheDisplays) {
  TVcSysInfo info(nullptr);
  EXPECT_EQ(info.ColorDepth(), other_->Depth());
  other_->SetScreenSaver(90);
  EXPECT_EQ(info.GetIntByIndex(7), 1);  // whole minutes
  EXPECT_TRUE(info.GetBoolByIndex(5));
  other_->SetScreenSaver(0);
  EXPECT_EQ(info.GetIntByIndex(7), 0);
  EXPECT_FALSE(info.GetBoolByIndex(5));
  // The repeat on the platform's scales.
  const int delay = other_->RepeatDelayMs(), rate = other_->RepeatRate();
  ASSERT_GT(delay, 0);
  EXPECT_EQ(info.KeyboardDelay(), std::clamp((delay - 125) / 250, 0, 3));
  EXPECT_NEAR(info.KeyboardSpeed(), (rate - 2.5) * 31 / 27.5, 0.5001);
  EXPECT_EQ(info.GetIntByIndex(10), GetSystemMetrics(SM_CXSCREEN));
}

TEST_F(VcSysInfoX11, LockKeysFollowAndSwitchTheKeyboardsLights) {
  TVcSysInfo info(nullptr);
  for (auto [index, light] : {std::pair{0, "Num Lock"}, std::pair{1, "Caps Lock"}}) {
    const bool was = other_->LockLight(light);
    EXPECT_EQ(info.GetBoolByIndex(index), was) << light;
    info.SetBoolByIndex(index, !was);
    EXPECT_EQ(other_->LockLight(light), !was) << light;
    EXPECT_EQ(info.GetBoolByIndex(index), !was) << light;
    info.SetBoolByIndex(index, !was);  // the value it has: nothing happens
    EXPECT_EQ(other_->LockLight(light), !was) << light;
    info.SetBoolByIndex(index, was);
    EXPECT_EQ(other_->LockLight(light), was) << light;
  }
}

}  // namespace
