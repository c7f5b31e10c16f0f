// The notification-area icon on the recorded tray: following the
// application's minimising, mouse actions mapped to menu and restore, the
// task-bar button, blinking, the text icon and the icon list.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/application.h"
#include "platform/gui/canvas.h"
#include "platform/gui/form.h"
#include "platform/gui/headless_backend.h"
#include "platform/gui/headless_tray.h"
#include "platform/gui/image_list.h"
#include "platform/gui/menus.h"
#include "platform/gui/shell_tray.h"
#include "platform/gui/window_system.h"
#include "tests/util/util_test_support.h"
#include "util/sys_tray_icon.h"

namespace {

// Serves the loop until `done` holds or two seconds passed.
bool WaitUntil(const std::function<bool()>& done) {
  // A steady clock keeps the limit right when the system time is changed. The deadline is looked
  // at only between two HandleMessage calls.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Application->HandleMessage();
  }
  return true;
}

// Each test gets a fresh recording tray, icon and three-line menu, while the application and its
// main form are shared by the whole run. Handlers write what happened into events_, chosen_ and
// popups_, and the tests compare these logs after playing mouse messages.
class SysTrayIconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto tray = std::make_unique<THeadlessTray>();
    // The plain pointer is taken before ownership moves to the tray host; the tests read the
    // recorded icons through it.
    tray_ = tray.get();
    SetTrayHost(std::move(tray));
    main_ = Application->MainForm();
    main_->Show();
    icon_ = std::make_unique<TSysTrayIcon>(nullptr);
    menu_ = std::make_unique<TPopupMenu>(nullptr);
    for (const char* caption : {"Aktivovat mixolvar", "-", "Ukončit mixolvar"}) {
      auto* item = new TMenuItem(menu_.get());
      item->SetCaption(caption);
      item->OnClick = [this, c = std::string(caption)](TObject*) { chosen_.push_back(c); };
      menu_->Items()->Add(item);
    }
    // The keys are posted to this same thread instead of being entered here, so they come in after
    // this handler has returned and not in the middle of it.
    menu_->OnPopup = [this](TObject*) {
      ++popups_;
      // The user leaves the menu with Escape, or takes the given item.
      PostThreadCall(GetCurrentThreadId(), [this] {
        for (int k : menuKeys_) {
          InputKey(k, true);
          InputKey(k, false);
        }
      });
    };
    icon_->SetHint("Mixolvar");
    icon_->SetPopupMenu(menu_.get());
    // The two arrays run in parallel: a name must stand at the same index as its event, or the log
    // would report the wrong one.
    const char* names[] = {"move", "ldown", "lup", "ldbl", "rdown", "rup", "rdbl"};
    TNotifyEvent* events[] = {&icon_->OnMouseMove,      &icon_->OnMouseLeftDown,
                              &icon_->OnMouseLeftUp,    &icon_->OnMouseLeftDblClick,
                              &icon_->OnMouseRightDown, &icon_->OnMouseRightUp,
                              &icon_->OnMouseRightDblClick};
    for (int i = 0; i < 7; ++i)
      *events[i] = [this, n = std::string(names[i])](TObject*) {
        // The entry records the state at the moment the event fires, which makes the order of
        // action and event visible. "ldbl+restored" means the application was already restored
        // when the double-click handler ran; "+menu" means a menu has opened earlier in this test.
        events_.push_back(n + (popups_ ? "+menu" : "") +
                          (icon_->Minimised() ? "" : "+restored"));
      };
  }
  void TearDown() override {
    // The icon goes before the menu it refers to. Restoring the application and hiding the main
    // form then put the shared objects back for the next test, and pumping clears what these steps
    // queued.
    icon_.reset();
    menu_.reset();
    Application->Restore();
    main_->Hide();
    PumpMessages();
  }
  // Plays one mouse message on the icon and serves the queue, so its handlers have run when the
  // call returns.
  void Mouse(UINT msg) {
    tray_->Mouse(icon_->Handle(), 1, msg);
    PumpMessages();
  }
  bool SkipsTaskbar() {
    // The cast to a reference throws std::bad_cast if the screen backend is not the headless one.
    return dynamic_cast<THeadlessBackend&>(GetScreenBackend()).Traits(main_->Handle()).SkipTaskbar;
  }

  THeadlessTray* tray_ = nullptr;
  TForm* main_ = nullptr;
  std::unique_ptr<TSysTrayIcon> icon_;
  std::unique_ptr<TPopupMenu> menu_;
  std::vector<std::string> chosen_, events_;
  // Escape by default, so a menu that opens closes again without a choice; a test sets other keys
  // before it opens the menu.
  std::vector<int> menuKeys_{VK_ESCAPE};
  int popups_ = 0;
};

}  // namespace

TEST_F(SysTrayIconTest, MinimisingShowsTheIconAndADoubleClickRestores) {
  EXPECT_TRUE(tray_->Icons().empty()) << "created hidden";
  Application->Minimize();
  ASSERT_EQ(tray_->Icons().size(), 1u);
  EXPECT_EQ(tray_->Icons()[0].tip, "Mixolvar");
  EXPECT_EQ(tray_->Icons()[0].icon.GetWidth(), 16) << "the application's icon";
  EXPECT_TRUE(icon_->Minimised());
  EXPECT_TRUE(WaitUntil([&] { return SkipsTaskbar(); })) << "task-bar button hidden";

  // A left double click: press, release, double click, release; only the
  // double click restores, and then the icon goes (so its last release
  // reaches nobody).
  for (UINT m : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}) Mouse(m);
  // No double-click message is sent: the second press by itself must arrive as "ldbl" and not as
  // another "ldown".
  EXPECT_EQ(events_, (std::vector<std::string>{"ldown", "lup", "ldbl+restored"}));
  EXPECT_FALSE(icon_->Minimised());
  EXPECT_TRUE(tray_->Icons().empty());
  EXPECT_TRUE(WaitUntil([&] { return !SkipsTaskbar(); })) << "task-bar button back";
  EXPECT_EQ(popups_, 0);
}

TEST_F(SysTrayIconTest, RightPressOpensTheMenuBeforeItsEventAndTheMenuChooses) {
  Application->Minimize();
  menuKeys_ = {VK_DOWN, VK_DOWN, VK_RETURN};  // past the separator to the exit item
  Mouse(WM_RBUTTONDOWN);
  Mouse(WM_RBUTTONUP);
  EXPECT_EQ(popups_, 1);
  EXPECT_EQ(menu_->PopupComponent(), icon_.get());
  EXPECT_EQ(chosen_, (std::vector<std::string>{"Ukončit mixolvar"}));
  // "+menu" on the press itself proves that OnPopup ran before OnMouseRightDown.
  EXPECT_EQ(events_, (std::vector<std::string>{"rdown+menu", "rup+menu"}));
  EXPECT_TRUE(icon_->Minimised());

  // No popup action: no menu whatever the mouse does.
  icon_->Action().Popup = paNone;
  for (UINT m : {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_LBUTTONDOWN,
                 WM_LBUTTONUP})
    Mouse(m);
  // Still the one popup from the first right press.
  EXPECT_EQ(popups_, 1);
}

TEST_F(SysTrayIconTest, BlinkingSwapsInTheBlankIconAndStopsVisible) {
  icon_->SetShowIcon(tyAllways);
  ASSERT_EQ(tray_->Icons().size(), 1u);
  std::vector<std::string> phases;
  icon_->OnBlinkVisible = [&](TObject*) { phases.push_back("visible"); };
  icon_->OnBlinkInVisible = [&](TObject*) { phases.push_back("invisible"); };
  icon_->Blink().SetInterval(20);
  icon_->Blink().SetEnabled(true);
  // Two phases are enough to see one full change, and with 20 milliseconds between steps they fit
  // easily into the two seconds.
  ASSERT_TRUE(WaitUntil([&] { return phases.size() >= 2; }));
  EXPECT_EQ(phases[0], "invisible");
  EXPECT_EQ(phases[1], "visible");
  // Switching off may come in either phase; the last event must be "visible" all the same, or the
  // icon could stay blank.
  icon_->Blink().SetEnabled(false);
  EXPECT_EQ(phases.back(), "visible");
  EXPECT_TRUE(icon_->BlinkVisible());
  EXPECT_TRUE(tray_->Icons()[0].icon.IsOpaque(8, 8));
  // The invisible phase shows the blank icon.
  icon_->Blink().SetEnabled(true);
  // Stepping by hand reaches the invisible phase without waiting for the interval. The pixel in
  // the middle, opaque a moment ago, must now be transparent.
  icon_->BlinkStep();
  EXPECT_FALSE(tray_->Icons()[0].icon.IsOpaque(8, 8));
  icon_->Blink().SetEnabled(false);

  // Disabled: the icon goes and the task-bar button comes back.
  icon_->SetEnabled(false);
  EXPECT_TRUE(tray_->Icons().empty());
  EXPECT_FALSE(SkipsTaskbar());
}

TEST_F(SysTrayIconTest, TextIconPlacesTheTextByItsAlignment) {
  struct Case {
    TTrayTextAlign align;
    TPoint expected;  // for a text of 6 by 10 pixels
  } cases[] = {{ttgCenter, {5, 3}},       {ttgCustom, {2, 4}},     {ttgCenterBottom, {5, 6}},
               {ttgCenterTop, {5, 0}},    {ttgCenterLeft, {0, 3}}, {ttgCenterRight, {10, 3}}};
  TSysIconLabel& label = icon_->IconText();
  label.SetPosX(2);
  label.SetPosY(4);
  // The icon is 16 pixels square, so the 6 by 10 text is centred at (16 - 6) / 2 = 5 and (16 - 10)
  // / 2 = 3. Its right-aligned x is 16 - 6 = 10 and its bottom y is 16 - 10 = 6. Only ttgCustom
  // uses the positions 2 and 4 set above.
  for (const Case& c : cases) {
    label.SetAlignment(c.align);
    EXPECT_EQ(label.TextPosition(6, 10), c.expected) << c.align;
  }
  // A 7-pixel text centres by halves rounded toward zero: 8 - 3.
  label.SetAlignment(ttgCenter);
  // Halving the difference instead, (16 - 7) / 2, would give 4, so the order of the divisions
  // matters.
  EXPECT_EQ(label.TextPosition(7, 11).X, 5);

  icon_->SetShowIcon(tyAllways);
  label.SetText("M");
  icon_->SetMode(trmText);
  const TIcon shown = tray_->Icons()[0].icon;
  int drawn = 0, masked = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) (shown.IsOpaque(x, y) ? drawn : masked)++;
  // Of 256 pixels more than 5 must be drawn and more than half left transparent; the loose bounds
  // do not depend on the exact shape of the letter.
  EXPECT_GT(drawn, 5) << "the letter";
  EXPECT_GT(masked, 128) << "the background is transparent";
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if (shown.IsOpaque(x, y)) {
        // An exact match, so blended pixels at the letter's edges would fail here.
        EXPECT_EQ(shown.GetImage().GetPixel(x, y), clBlack);
      }
}

TEST_F(SysTrayIconTest, IconIndexIsClampedToTheList) {
  TImageList list(16, 16);
  for (TColor color : {clRed, clLime, clBlue}) {
    TBitmap b;
    b.SetSize(16, 16);
    b.GetCanvas().GetBrush().SetColor(color);
    b.GetCanvas().FillRect({0, 0, 16, 16});
    list.AddMasked(b, clNone);
  }
  icon_->SetIconList(&list);
  icon_->SetIconIndex(99);
  // The list holds indexes 0 to 2, so 99 becomes 2, the blue image; numbers below zero become -1,
  // which selects no image of the list.
  EXPECT_EQ(icon_->IconIndex(), 2);
  EXPECT_EQ(icon_->Icon().GetImage().GetPixel(3, 3), clBlue);
  icon_->SetIconIndex(-5);
  EXPECT_EQ(icon_->IconIndex(), -1);
  EXPECT_EQ(icon_->Icon().GetWidth(), 0) << "the default icon, empty at run time";
  icon_->SetIconIndex(0);
  icon_->SetShowIcon(tyAllways);
  EXPECT_EQ(tray_->Icons()[0].icon.GetImage().GetPixel(3, 3), clRed);
  // The list is local to this test and dies before the fixture's icon, so it is detached here;
  // this also resets the index.
  icon_->SetIconList(nullptr);
  EXPECT_EQ(icon_->IconIndex(), -1);
}
