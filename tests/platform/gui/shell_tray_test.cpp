#include "platform/gui/shell_tray.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/canvas.h"
#include "platform/gui/headless_backend.h"
#include "platform/gui/headless_tray.h"
#include "platform/gui/icon.h"
#include "platform/gui/window_system.h"
#include "tests/platform/gui/pump.h"
#include "tests/platform/gui/tray_data.h"

namespace {

// Pixels in `r` darker than mid-grey (text, whatever its smoothing).
int DarkPixels(const TBitmap& b, const TRect& r) {
  int n = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) {
      TColor c = b.GetPixel(x, y);
      if ((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF) < 3 * 128) ++n;
    }
  return n;
}

TIcon SolidIcon(TColor color) {
  TBitmap b(16, 16, pf24bit);
  b.GetCanvas().GetBrush().SetColor(color);
  b.GetCanvas().FillRect(Bounds(0, 0, 16, 16));
  TIcon icon;
  icon.AssignMasked(b, clNone);
  return icon;
}

// The icon's window: a hidden message window that records its callbacks
// (wParam, lParam) and where the cursor was when each arrived.
struct Owner {
  struct Call {
    WPARAM id;
    LPARAM mouse;
    TPoint cursor;
  };
  std::vector<Call> calls;
  HWND wnd = AllocateHWnd([this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == kTrayCallback) calls.push_back({w, l, GetCursorPos()});
    return DefWindowProc(h, m, w, l);
  });
  ~Owner() { DeallocateHWnd(wnd); }
  std::vector<LPARAM> Mouse() const {
    std::vector<LPARAM> out;
    for (const Call& c : calls) out.push_back(c.mouse);
    return out;
  }
};

class ShellTray : public ::testing::Test {
 protected:
  void SetUp() override {
    auto tray = std::make_unique<THeadlessTray>();
    tray_ = tray.get();
    SetTrayHost(std::move(tray));
  }
  void TearDown() override {
    Shell_NotifyIcon(NIM_DELETE, TrayData(owner_.wnd, 0));
    DrainMessages();
  }
  THeadlessTray* tray_ = nullptr;
  Owner owner_;
};

TEST_F(ShellTray, AddModifyDeleteAsTheNotificationAreaShowsThem) {
  TIcon red = SolidIcon(clRed), blue = SolidIcon(clBlue);
  // A tip that fills its whole field without a terminator is read to its
  // 63rd character only.
  NOTIFYICONDATA full = TrayData(owner_.wnd, NIF_TIP);
  std::memset(full.szTip, 'x', sizeof full.szTip);
  struct Step {
    DWORD op;
    NOTIFYICONDATA data;
    bool result;
    int shown;  // icons in the notification area afterwards
    std::string tip;
    TColor color;  // of the shown icon (clNone: empty picture)
  };
  const Step steps[] = {
      {NIM_MODIFY, TrayData(owner_.wnd, NIF_TIP, "A"), false, 0, "", clNone},  // not added yet
      {NIM_ADD, TrayData(owner_.wnd, NIF_MESSAGE | NIF_ICON | NIF_TIP, "Mixolvar", &red), true, 1,
       "Mixolvar", clRed},
      {NIM_ADD, TrayData(owner_.wnd, NIF_TIP, "again"), false, 1, "Mixolvar", clRed},  // duplicate
      {NIM_MODIFY, TrayData(owner_.wnd, NIF_ICON, "ignored", &blue), true, 1, "Mixolvar", clBlue},
      {NIM_MODIFY, TrayData(owner_.wnd, NIF_TIP, "Ceník"), true, 1, "Ceník", clBlue},
      {NIM_MODIFY, full, true, 1, std::string(63, 'x'), clBlue},
      {NIM_MODIFY, TrayData(owner_.wnd, NIF_ICON), true, 1, std::string(63, 'x'), clNone},
      {NIM_DELETE, TrayData(owner_.wnd, 0), true, 0, "", clNone},
      {NIM_DELETE, TrayData(owner_.wnd, 0), false, 0, "", clNone},
      {NIM_ADD, TrayData(0x7FFF0, NIF_TIP, "no such window"), false, 0, "", clNone},
      {7, TrayData(owner_.wnd, NIF_TIP), false, 0, "", clNone},  // no such operation
  };
  int n = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE("step " + std::to_string(n++));
    EXPECT_EQ(Shell_NotifyIcon(s.op, s.data), s.result);
    ASSERT_EQ(tray_->Icons().size(), static_cast<std::size_t>(s.shown));
    if (!s.shown) continue;
    const THeadlessTray::Shown icon = tray_->Icons()[0];
    EXPECT_EQ(icon.owner, owner_.wnd);
    EXPECT_EQ(icon.id, 1u);
    EXPECT_EQ(icon.tip, s.tip);
    if (s.color == clNone)
      EXPECT_EQ(icon.icon.GetWidth(), 0);
    else
      EXPECT_EQ(icon.icon.GetImage().GetPixel(8, 8), s.color);
  }
}

TEST_F(ShellTray, MouseActionsArePostedToTheOwnerWithDoubleClicks) {
  ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, TrayData(owner_.wnd, NIF_MESSAGE | NIF_TIP, "Mixolvar")));
  ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, TrayData(owner_.wnd, NIF_MESSAGE, "", nullptr, 2)));
  const TPoint at{1200, 1010};
  auto click = [&](UINT id, UINT down, TPoint pt) {
    tray_->Mouse(owner_.wnd, id, down, pt);
    tray_->Mouse(owner_.wnd, id, down + 1, pt);
  };

  // A left double click: press, release, double click, release.
  click(1, WM_LBUTTONDOWN, at);
  click(1, WM_LBUTTONDOWN, at);
  // A right press opens menus: the cursor is where it happened.
  tray_->Mouse(owner_.wnd, 1, WM_RBUTTONDOWN, {1201, 1011});
  DrainMessages();
  tray_->Mouse(owner_.wnd, 1, WM_MOUSEMOVE, {1203, 1012});
  DrainMessages();
  EXPECT_EQ(owner_.Mouse(), (std::vector<LPARAM>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
                                                 WM_LBUTTONUP, WM_RBUTTONDOWN, WM_MOUSEMOVE}));
  for (const auto& c : owner_.calls) EXPECT_EQ(c.id, 1u);
  EXPECT_EQ(owner_.calls[4].cursor, (TPoint{1201, 1011}));
  Shell_NotifyIcon(NIM_DELETE, TrayData(owner_.wnd, 0, "", nullptr, 2));
  Shell_NotifyIcon(NIM_ADD, TrayData(owner_.wnd, NIF_MESSAGE, "", nullptr, 2));

  // A second press is no double click on another icon, with another
  // button, too far away, or too late.
  struct Case {
    const char* name;
    UINT secondId;
    UINT secondDown;
    TPoint secondAt;
    int waitMs;
  };
  const Case cases[] = {
      {"another icon", 2, WM_LBUTTONDOWN, at, 0},
      {"another button", 1, WM_RBUTTONDOWN, at, 0},
      {"too far", 1, WM_LBUTTONDOWN, {at.X + 5, at.Y}, 0},
      {"too late", 1, WM_LBUTTONDOWN, at, static_cast<int>(GetDoubleClickTime()) + 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    click(1, WM_LBUTTONDOWN, {at.X - 50, at.Y});  // no double click with the case before
    DrainMessages();
    owner_.calls.clear();
    click(1, WM_LBUTTONDOWN, at);
    if (c.waitMs) std::this_thread::sleep_for(std::chrono::milliseconds(c.waitMs));
    click(c.secondId, c.secondDown, c.secondAt);
    DrainMessages();
    ASSERT_EQ(owner_.calls.size(), 4u);
    EXPECT_EQ(owner_.calls[2].id, c.secondId);
    EXPECT_EQ(owner_.calls[2].mouse, static_cast<LPARAM>(c.secondDown));
  }

  // An icon added without a callback message tells nobody.
  Shell_NotifyIcon(NIM_ADD, TrayData(owner_.wnd, NIF_TIP, "quiet", nullptr, 3));
  owner_.calls.clear();
  click(3, WM_LBUTTONDOWN, at);
  DrainMessages();
  EXPECT_TRUE(owner_.calls.empty());
  Shell_NotifyIcon(NIM_DELETE, TrayData(owner_.wnd, 0, "", nullptr, 2));
  Shell_NotifyIcon(NIM_DELETE, TrayData(owner_.wnd, 0, "", nullptr, 3));
}

TEST_F(ShellTray, AnIconWaitsForANotificationAreaAndGoesWithItsWindow) {
  tray_->SetPresent(false);
  EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, TrayData(owner_.wnd, NIF_MESSAGE | NIF_TIP, "first")));
  EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, TrayData(owner_.wnd, NIF_TIP, "second")));
  EXPECT_TRUE(tray_->Icons().empty());
  tray_->SetPresent(true);
  ASSERT_NE(tray_->Find(owner_.wnd, 1), nullptr);
  EXPECT_EQ(tray_->Find(owner_.wnd, 1)->tip, "second");

  // Gone with the notification area, back when it returns; nothing is
  // reported for it meanwhile.
  tray_->SetPresent(false);
  InputTrayMouse(owner_.wnd, 1, WM_LBUTTONDOWN, {10, 10});
  DrainMessages();
  EXPECT_TRUE(owner_.calls.empty());
  tray_->SetPresent(true);
  EXPECT_EQ(tray_->Icons().size(), 1u);

  // A new screen brings its own notification area: the icon moves there.
  SetScreenBackend(std::make_unique<THeadlessBackend>());
  DrainMessages();
  auto* moved = dynamic_cast<THeadlessTray*>(&GetTrayHost());
  ASSERT_NE(moved, nullptr);
  ASSERT_NE(moved->Find(owner_.wnd, 1), nullptr);
  EXPECT_EQ(moved->Find(owner_.wnd, 1)->tip, "second");

  // The icon goes with its window.
  HWND other = AllocateHWnd(
      [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT { return DefWindowProc(h, m, w, l); });
  ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, TrayData(other, NIF_TIP, "other")));
  EXPECT_EQ(moved->Icons().size(), 2u);
  DeallocateHWnd(other);
  EXPECT_EQ(moved->Icons().size(), 1u);
  EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, TrayData(other, 0)));
}

TEST_F(ShellTray, TaskbarButtonIsHiddenOnlyWhileAnIconShows) {
  auto& screen = dynamic_cast<THeadlessBackend&>(GetScreenBackend());
  HWND main = CreateWindowEx(0, "TForm1", "Mixolvar", WS_CAPTION | WS_THICKFRAME | WS_VISIBLE, 10,
                             10, 300, 200, 0, MakeWndProc(DefWindowProc));
  HWND child = CreateWindowEx(0, "TPanel", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, main,
                              MakeWndProc(DefWindowProc));
  auto skipped = [&] { return screen.Traits(main).SkipTaskbar; };
  EXPECT_FALSE(skipped());
  EXPECT_FALSE(ShowTaskbarEntry(child, false));

  // Minimised to the notification area: without an icon there the button
  // stays, so the window can still be reached.
  ShowWindow(main, SW_MINIMIZE);
  ASSERT_TRUE(ShowTaskbarEntry(main, false));
  EXPECT_FALSE(skipped());
  ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, TrayData(owner_.wnd, NIF_TIP, "Mixolvar")));
  EXPECT_TRUE(skipped());
  EXPECT_TRUE(screen.Minimized(main));
  tray_->SetPresent(false);
  EXPECT_FALSE(skipped());
  tray_->SetPresent(true);
  EXPECT_TRUE(skipped());

  // Restored: the button is asked back.
  ShowWindow(main, SW_RESTORE);
  ASSERT_TRUE(ShowTaskbarEntry(main, true));
  EXPECT_FALSE(skipped());
  EXPECT_TRUE(screen.Shown(main));
  DestroyWindow(main);
}

TEST_F(ShellTray, TipShowsBesideTheIconWhileThePointerRestsThere) {
  auto& screen = dynamic_cast<THeadlessBackend&>(GetScreenBackend());
  ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, TrayData(owner_.wnd, NIF_MESSAGE | NIF_TIP, "Mixolvar")));
  auto tip = [] {
    for (HWND h : GetTopLevelWindows())
      if (GetClassName(h) == "TTrayTip" && IsWindowVisible(h)) return h;
    return HWND(0);
  };
  // Near the bottom of the screen the tip goes above the pointer, within
  // the screen.
  const TPoint at{1270, 1015};
  tray_->Mouse(owner_.wnd, 1, WM_MOUSEMOVE, at);
  DrainMessages();
  EXPECT_EQ(tip(), 0u);  // not at once
  ASSERT_TRUE(PumpFor([&] { return tip() != 0; }, 2000));
  HWND shown = tip();
  EXPECT_EQ(GetWindowText(shown), "Mixolvar");
  TRect r = GetWindowRect(shown);
  EXPECT_LE(r.Bottom, at.Y);
  EXPECT_LE(r.Right, 1280);
  EXPECT_GT(r.Width(), 40);
  DrainMessages();
  FlushWindows();
  TBitmap captured = screen.Capture();
  {
    // Kept with the test's output: the tip and the corner of the screen.
    TRect corner{r.Left - 40, r.Top - 20, 1280, 1024};
    TBitmap seen(corner.Width(), corner.Height(), pf24bit);
    seen.GetCanvas().CopyBitmapRect(Bounds(0, 0, corner.Width(), corner.Height()), captured, corner,
                                    cmSrcCopy);
    std::filesystem::create_directories("artifacts");
    seen.SaveToFile("artifacts/tray_tip.png");
  }
  EXPECT_EQ(captured.GetPixel(r.Left + 1, r.Top + 1), ColorToRGB(clInfoBk));
  EXPECT_EQ(captured.GetPixel(r.Left, r.Top), ColorToRGB(clBlack));
  TRect inside{r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2};
  EXPECT_GT(DarkPixels(captured, inside), 20);

  // Gone when the pointer leaves, and not shown for a press.
  tray_->MouseLeave(owner_.wnd, 1);
  EXPECT_EQ(tip(), 0u);
  tray_->Mouse(owner_.wnd, 1, WM_MOUSEMOVE, at);
  tray_->Mouse(owner_.wnd, 1, WM_LBUTTONDOWN, at);
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  DrainMessages();
  EXPECT_EQ(tip(), 0u);
}

}  // namespace
