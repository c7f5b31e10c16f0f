// The global hot key on the headless screen: what it registers with the
// window system (seen through a screen that counts the grabs), presses
// injected as the display would report them, and combinations that are
// taken.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/application.h"
#include "platform/gui/headless_backend.h"
#include "platform/gui/window_system.h"
#include "ui/visual/global_hot_key.h"

namespace {

// A screen that records the grabs asked of it and refuses the
// combinations "another program" holds.
class TCountingScreen : public THeadlessBackend {
 public:
  std::vector<std::string> calls;
  std::set<std::pair<UINT, UINT>> taken;
  bool GrabHotKey(UINT m, UINT vk) override {
    calls.push_back("grab " + std::to_string(m) + "+" + std::to_string(vk));
    return !taken.count({m, vk});
  }
  void UngrabHotKey(UINT m, UINT vk) override {
    calls.push_back("ungrab " + std::to_string(m) + "+" + std::to_string(vk));
  }
};

class VcHotKeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto s = std::make_unique<TCountingScreen>();
    screen_ = s.get();
    SetScreenBackend(std::move(s));
  }
  void TearDown() override { SetScreenBackend(std::make_unique<THeadlessBackend>()); }
  // Handles what is queued now.
  static void Drain() {
    MSG msg;
    for (int i = 0; i < 100 && PeekMessage(msg, PM_REMOVE); ++i) DispatchMessage(msg);
  }
  TCountingScreen* screen_ = nullptr;
};

const TShortCut kCtrlAltF5 = scCtrl | scAlt | VK_F5;
const std::string kGrabCtrlAltF5 = "grab 3+" + std::to_string(VK_F5);

TEST_F(VcHotKeyTest, RegistersWhileActiveAndOnlyOnChanges) {
  TVcGlobalHotKey hk(nullptr);
  EXPECT_TRUE(hk.Active());
  EXPECT_TRUE(screen_->calls.empty());  // nothing registered by construction
  hk.SetActive(false);
  hk.SetActive(false);
  EXPECT_TRUE(screen_->calls.empty());  // HotKey 0: nothing to give up
  hk.SetHotKey(kCtrlAltF5);             // inactive: only stored
  EXPECT_TRUE(screen_->calls.empty());
  hk.SetActive(true);
  hk.SetActive(true);
  EXPECT_EQ(screen_->calls, std::vector<std::string>{kGrabCtrlAltF5});

  // A new key while active replaces the old one under the same id.
  screen_->calls.clear();
  hk.SetHotKey(scShift | 'K');
  EXPECT_EQ(screen_->calls,
            (std::vector<std::string>{"grab 4+75", "ungrab 3+" + std::to_string(VK_F5)}));
  screen_->calls.clear();
  hk.SetActive(false);
  EXPECT_EQ(screen_->calls, std::vector<std::string>{"ungrab 4+75"});
}

TEST_F(VcHotKeyTest, PressFiresOnKeyDownWithTheComponentsKey) {
  TApplication app;
  TVcGlobalHotKey hk(nullptr);
  std::vector<std::pair<std::uint16_t, TShiftState>> presses;
  hk.SetHotKey(kCtrlAltF5);
  InputHotKey(MOD_CONTROL | MOD_ALT, VK_F5);  // unassigned: nothing happens
  Drain();
  hk.OnKeyDown = [&](TObject* sender, std::uint16_t& key, TShiftState shift) {
    EXPECT_EQ(sender, &hk);
    presses.push_back({key, shift});
  };
  InputHotKey(MOD_CONTROL | MOD_ALT | MOD_SHIFT, VK_F5);  // another combination
  InputHotKey(MOD_CONTROL | MOD_ALT, VK_F5);
  Drain();
  ASSERT_EQ(presses.size(), 1u);
  EXPECT_EQ(presses[0].first, VK_F5);
  EXPECT_EQ(presses[0].second, (TShiftState{ssCtrl, ssAlt}));

  // A handler's failure goes to the application's handler.
  std::string reported;
  app.OnException = [&](TObject*, const Exception& e) { reported = e.Message(); };
  hk.OnKeyDown = [](TObject*, std::uint16_t&, TShiftState) { throw Exception("no"); };
  InputHotKey(MOD_CONTROL | MOD_ALT, VK_F5);
  Drain();
  EXPECT_EQ(reported, "no");

  hk.SetActive(false);
  presses.clear();
  hk.OnKeyDown = [&](TObject*, std::uint16_t& key, TShiftState s) { presses.push_back({key, s}); };
  InputHotKey(MOD_CONTROL | MOD_ALT, VK_F5);
  Drain();
  EXPECT_TRUE(presses.empty());
}

TEST_F(VcHotKeyTest, ATakenCombinationLeavesItInactiveAndSaysSo) {
  screen_->taken.insert({MOD_CONTROL | MOD_ALT, static_cast<UINT>(VK_F6)});
  TVcGlobalHotKey hk(nullptr);
  hk.SetHotKey(kCtrlAltF5);
  EXPECT_THROW(hk.SetHotKey(scCtrl | scAlt | VK_F6), EVcHotKeyError);
  EXPECT_FALSE(hk.Active());
  EXPECT_EQ(hk.HotKey(), scCtrl | scAlt | VK_F6);
  // Nothing of it stays registered: the old key is free for others.
  TVcGlobalHotKey other(nullptr);
  other.SetHotKey(kCtrlAltF5);
  EXPECT_TRUE(other.Active());
  // Two components cannot hold one combination.
  TVcGlobalHotKey third(nullptr);
  EXPECT_THROW(third.SetHotKey(kCtrlAltF5), EVcHotKeyError);
  EXPECT_FALSE(third.Active());
  EXPECT_TRUE(other.Active());
}

TEST_F(VcHotKeyTest, LoadedInactiveRegistersNothingAndGoingGivesItUp) {
  {
    TVcGlobalHotKey* hk = nullptr;
    TComponent form(nullptr);
    LoadComponent(&form, [&] {
      hk = new TVcGlobalHotKey(&form);
      SetPropText(hk, "Active", "False");
      SetPropText(hk, "HotKey", std::to_string(kCtrlAltF5));
    });
    EXPECT_TRUE(screen_->calls.empty());
    hk->SetActive(true);
    EXPECT_EQ(screen_->calls, std::vector<std::string>{kGrabCtrlAltF5});
  }
  EXPECT_EQ(screen_->calls.back(), "ungrab 3+" + std::to_string(VK_F5));
  TVcGlobalHotKey again(nullptr);
  again.SetHotKey(kCtrlAltF5);
  EXPECT_TRUE(again.Active());
}

TEST_F(VcHotKeyTest, WindowSystemKeepsEachCombinationForOneWindow) {
  HWND a = AllocateHWnd(
      [](HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(w, m, wp, lp); });
  HWND b = AllocateHWnd(
      [](HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(w, m, wp, lp); });
  EXPECT_FALSE(RegisterHotKey(a, 1, MOD_CONTROL, 0));  // no key
  EXPECT_TRUE(RegisterHotKey(a, 1, MOD_CONTROL, 'Q'));
  EXPECT_FALSE(RegisterHotKey(b, 1, MOD_CONTROL, 'Q'));
  EXPECT_FALSE(UnregisterHotKey(b, 1));
  DeallocateHWnd(a);  // its hot keys go with it
  EXPECT_TRUE(RegisterHotKey(b, 1, MOD_CONTROL, 'Q'));
  DeallocateHWnd(b);
}

}  // namespace
