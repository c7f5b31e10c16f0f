#include "platform/gui/backend/x11_tray.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/backend/x11_backend.h"
#include "platform/gui/canvas.h"
#include "platform/gui/headless_backend.h"
#include "platform/gui/icon.h"
#include "platform/gui/shell_tray.h"
#include "platform/gui/window_system.h"
#include "tests/platform/gui/backend/tray_probe.h"
#include "tests/platform/gui/pump.h"
#include "tests/platform/gui/tray_data.h"

namespace {

const TColor kHostBackground = RGB(0x33, 0x66, 0x99);

// Runs a command of another program while the loop serves the display.
void RunWhilePumping(const std::string& command) {
  std::atomic<bool> done{false};
  std::thread runner([&] {
    [[maybe_unused]] int rc = std::system(command.c_str());
    done = true;
  });
  PumpFor([&] { return done.load(); }, 10000);
  runner.join();
}

// A 16 by 16 picture of one colour whose top-left 4 by 4 corner is masked.
TIcon CornerCutIcon(TColor color) {
  TBitmap b(16, 16, pf24bit);
  b.GetCanvas().GetBrush().SetColor(color);
  b.GetCanvas().FillRect(Bounds(0, 0, 16, 16));
  b.GetCanvas().GetBrush().SetColor(clFuchsia);
  b.GetCanvas().FillRect(Bounds(0, 0, 4, 4));
  TIcon icon;
  icon.AssignMasked(b, clFuchsia);
  return icon;
}

struct Owner {
  std::vector<LPARAM> mouse;
  std::vector<TPoint> cursor;
  HWND wnd = AllocateHWnd([this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == kTrayCallback) {
      mouse.push_back(l);
      cursor.push_back(GetCursorPos());
    }
    return DefWindowProc(h, m, w, l);
  });
  ~Owner() { DeallocateHWnd(wnd); }
};

const char* Display(const char* variable) {
  const char* name = std::getenv(variable);
  return name && *name ? name : nullptr;
}

// The X11 screen of a test display for the test's length; icons added
// meanwhile go with the owner at its end.
class X11Tray : public ::testing::Test {
 protected:
  void Open(const char* display) {
    display_ = display;
    SetScreenBackend(std::make_unique<TX11Backend>(display));
    x11_ = &dynamic_cast<TX11Backend&>(GetScreenBackend());
    probe_ = std::make_unique<TTrayProbe>(display);
  }
  void TearDown() override {
    Shell_NotifyIcon(NIM_DELETE, TrayData(owner_.wnd, 0));
    DrainMessages();
    probe_.reset();
    if (x11_) SetScreenBackend(std::make_unique<THeadlessBackend>());
    DrainMessages();
  }
  // The one icon docked in the host, once it is there and shown.
  unsigned long DockedIcon(const TTrayHostProcess& host) {
    unsigned long icon = 0;
    PumpFor([&] {
      auto children = probe_->Children(host.Window());
      icon = children.size() == 1 && probe_->Viewable(children[0]) ? children[0] : 0;
      return icon != 0;
    });
    return icon;
  }
  std::string display_;
  TX11Backend* x11_ = nullptr;
  std::unique_ptr<TTrayProbe> probe_;
  Owner owner_;
};

TEST_F(X11Tray, IconWaitsForAHostIsDrawnThereAndFollowsTheHostsComings) {
  if (!Display("MX_TEST_DISPLAY")) GTEST_SKIP() << "MX_TEST_DISPLAY names no display";
  Open(Display("MX_TEST_DISPLAY"));
  ASSERT_EQ(probe_->TrayOwner(), 0u) << "another notification area runs on the test display";

  // No host: the call says so at once.
  TIcon red = CornerCutIcon(clRed), blue = CornerCutIcon(clBlue);
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(Shell_NotifyIcon(
      NIM_ADD, TrayData(owner_.wnd, NIF_MESSAGE | NIF_ICON | NIF_TIP, "Ceník", &red)));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));

  // A host starts: the icon docks, with its tip as its name, drawn twice
  // its size in the host's 32-pixel place, the masked corner showing the
  // host's background.
  auto host = std::make_unique<TTrayHostProcess>(display_);
  ASSERT_NE(host->Window(), 0u);
  unsigned long icon = DockedIcon(*host);
  ASSERT_NE(icon, 0u);
  EXPECT_EQ(probe_->Name(icon), "Cen\xC3\xADk");
  TRect place = probe_->RootRect(icon);
  ASSERT_EQ(place.Width(), 32);
  auto pixelsShown = [&](TColor body) {
    TBitmap shown = x11_->CaptureScreen(place);
    return shown.GetPixel(3, 3) == kHostBackground && shown.GetPixel(7, 7) == kHostBackground &&
           shown.GetPixel(8, 8) == body && shown.GetPixel(31, 31) == body &&
           shown.GetPixel(0, 20) == body;
  };
  EXPECT_TRUE(PumpFor([&] { return pixelsShown(clRed); }));
  std::filesystem::create_directories("artifacts");
  x11_->CaptureScreen(Bounds(place.Left - 8, place.Top - 8, 8 * 32, 40))
      .SaveToFile("artifacts/tray_icon.png");
  EXPECT_TRUE(Shell_NotifyIcon(NIM_MODIFY, TrayData(owner_.wnd, NIF_ICON, "", &blue)));
  EXPECT_TRUE(PumpFor([&] { return pixelsShown(clBlue); }));

  // The host dies: the icon window goes (not left on the desktop as a
  // window of its own), and docks again in the next host.
  host->Kill();
  EXPECT_TRUE(PumpFor([&] { return !probe_->Exists(icon); }));
  host = std::make_unique<TTrayHostProcess>(display_);
  ASSERT_NE(host->Window(), 0u);
  EXPECT_NE(DockedIcon(*host), 0u);
  EXPECT_TRUE(PumpFor([&] { return pixelsShown(clBlue); }));
}

TEST_F(X11Tray, HostsArgbVisualMakesTheMaskedPixelsTransparent) {
  if (!Display("MX_TEST_DISPLAY")) GTEST_SKIP() << "MX_TEST_DISPLAY names no display";
  Open(Display("MX_TEST_DISPLAY"));
  TTrayHostProcess host(display_, true);
  ASSERT_NE(host.Window(), 0u);
  TIcon red = CornerCutIcon(clRed);
  EXPECT_TRUE(Shell_NotifyIcon(NIM_ADD, TrayData(owner_.wnd, NIF_ICON, "", &red)));
  unsigned long icon = DockedIcon(host);
  ASSERT_NE(icon, 0u);
  EXPECT_EQ(probe_->Depth(icon), 32);
  // Without a compositor the server shows the colour bits: a transparent
  // pixel is all 0, the others opaque red.
  TRect place = probe_->RootRect(icon);
  EXPECT_TRUE(PumpFor([&] {
    TBitmap shown = x11_->CaptureScreen(place);
    return shown.GetPixel(3, 3) == clBlack && shown.GetPixel(8, 8) == clRed &&
           shown.GetPixel(31, 31) == clRed;
  }));
}

TEST_F(X11Tray, ClicksOnTheIconReachItsWindowAndAMenuCanTakeThePointer) {
  if (!Display("MX_TEST_DISPLAY")) GTEST_SKIP() << "MX_TEST_DISPLAY names no display";
  Open(Display("MX_TEST_DISPLAY"));
  TTrayHostProcess host(display_);
  ASSERT_NE(host.Window(), 0u);
  ASSERT_TRUE(PumpFor([&] {
    return Shell_NotifyIcon(NIM_ADD, TrayData(owner_.wnd, NIF_MESSAGE | NIF_TIP, "Mixolvar")) ||
           Shell_NotifyIcon(NIM_MODIFY, TrayData(owner_.wnd, 0));
  }));
  unsigned long icon = DockedIcon(host);
  ASSERT_NE(icon, 0u);
  TRect place = probe_->RootRect(icon);
  TPoint centre{place.Left + 16, place.Top + 16};
  std::string xdotool = "DISPLAY=" + display_ + " xdotool ";

  RunWhilePumping(xdotool + "mousemove " + std::to_string(centre.X) + " " +
                  std::to_string(centre.Y) + " click --repeat 2 --delay 60 1");
  auto clicks = [&] {
    std::vector<LPARAM> out;
    for (LPARAM m : owner_.mouse)
      if (m != WM_MOUSEMOVE) out.push_back(m);
    return out;
  };
  EXPECT_TRUE(PumpFor([&] { return clicks().size() >= 4; }));
  EXPECT_EQ(clicks(),
            (std::vector<LPARAM>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));

  // A right press: the cursor is at the icon, and while the button is
  // still down a menu of the program can grab the pointer.
  owner_.mouse.clear();
  owner_.cursor.clear();
  RunWhilePumping(xdotool + "mousedown 3");
  ASSERT_TRUE(PumpFor([&] { return !clicks().empty(); }));
  EXPECT_EQ(clicks()[0], WM_RBUTTONDOWN);
  EXPECT_EQ(owner_.cursor.back(), centre);
  HWND menu = CreateWindowEx(WS_EX_TOOLWINDOW, "TPopupMenu", "", WS_POPUP | WS_VISIBLE, centre.X,
                             centre.Y - 60, 120, 50, 0, MakeWndProc(DefWindowProc));
  PumpFor([&] { return probe_->Viewable(x11_->NativeWindow(menu)); });
  EXPECT_TRUE(GrabPointerFor(*x11_, menu));
  UngrabPointer(*x11_);
  DestroyWindow(menu);
  RunWhilePumping(xdotool + "mouseup 3");
}

TEST_F(X11Tray, MinimisedWindowLeavesTheTaskBarWhileItsIconShows) {
  if (!Display("MX_TEST_WM_DISPLAY"))
    GTEST_SKIP() << "MX_TEST_WM_DISPLAY names no display with a window manager";
  Open(Display("MX_TEST_WM_DISPLAY"));
  HWND main = CreateWindowEx(0, "TForm1", "Mixolvar", WS_CAPTION | WS_THICKFRAME | WS_VISIBLE, 100,
                             100, 300, 200, 0, MakeWndProc(DefWindowProc));
  PumpFor([&] { return probe_->Viewable(x11_->NativeWindow(main)); });
  unsigned long xmain = x11_->NativeWindow(main);
  auto skipped = [&] { return probe_->HasState(xmain, "_NET_WM_STATE_SKIP_TASKBAR"); };

  // Minimised, its button asked away: it stays while no host shows the
  // icon, goes while one does, and comes back when the host dies.
  ShowWindow(main, SW_MINIMIZE);
  ASSERT_TRUE(ShowTaskbarEntry(main, false));
  EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, TrayData(owner_.wnd, NIF_TIP, "Mixolvar")));
  PumpFor([] { return false; }, 200);
  EXPECT_FALSE(skipped());
  auto host = std::make_unique<TTrayHostProcess>(display_);
  ASSERT_NE(host->Window(), 0u);
  EXPECT_TRUE(PumpFor(skipped));
  EXPECT_TRUE(IsIconic(main));
  host->Kill();
  EXPECT_TRUE(PumpFor([&] { return !skipped(); }));

  // Restored with its button.
  host = std::make_unique<TTrayHostProcess>(display_);
  EXPECT_TRUE(PumpFor(skipped));
  ShowWindow(main, SW_RESTORE);
  ShowTaskbarEntry(main, true);
  EXPECT_TRUE(PumpFor([&] { return !skipped() && probe_->Viewable(xmain); }));
  DestroyWindow(main);
}

}  // namespace
