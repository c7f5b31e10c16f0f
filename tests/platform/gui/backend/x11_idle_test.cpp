// An idle program on an X display costs no processor time: a shown form,
// a notification-area icon docked in a host, a registered system-wide hot
// key and a slow timer, and the application's own loop waiting for them.
// The loop must sleep until the display, a timer or a posted message wakes
// it; any polling shows up as CPU time used while nothing happens.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "platform/gui/application.h"
#include "platform/gui/backend/x11_backend.h"
#include "platform/gui/canvas.h"
#include "platform/gui/headless_backend.h"
#include "platform/gui/icon.h"
#include "platform/gui/shell_tray.h"
#include "platform/gui/window_system.h"
#include "tests/platform/gui/backend/tray_probe.h"
#include "tests/platform/gui/layout_form.h"
#include "tests/platform/gui/pump.h"
#include "tests/platform/gui/tray_data.h"

namespace {

long CpuMicroseconds() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000000L + r.ru_utime.tv_usec +
         r.ru_stime.tv_usec;
}

TEST(X11Idle, AnIdleProgramSleepsInItsLoop) {
  const char* display = std::getenv("MX_TEST_DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "MX_TEST_DISPLAY names no display";
  SetScreenBackend(std::make_unique<TX11Backend>(display));
  auto& x11 = dynamic_cast<TX11Backend&>(GetScreenBackend());
  {
    TApplication app(nullptr);
    app.Initialize();
    std::unique_ptr<TForm> form(MakeLayoutForm());
    form->Show();

    TTrayHostProcess host(display);
    TTrayProbe probe(display);
    bool timerFired = false;
    HWND wnd = AllocateHWnd([&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      if (m == WM_TIMER) timerFired = true;
      return DefWindowProc(h, m, w, l);
    });
    TBitmap picture(16, 16, pf24bit);
    picture.GetCanvas().GetBrush().SetColor(clRed);
    picture.GetCanvas().FillRect(Bounds(0, 0, 16, 16));
    TIcon icon;
    icon.AssignMasked(picture, clFuchsia);
    NOTIFYICONDATA data = TrayData(wnd, NIF_ICON | NIF_TIP | NIF_MESSAGE, "Idle", &icon);
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, data));
    ASSERT_TRUE(PumpFor([&] { return probe.Children(host.Window()).size() == 1; }))
        << "the icon docked in the host";
    ASSERT_TRUE(RegisterHotKey(wnd, 7, MOD_CONTROL | MOD_ALT, 'Q'));
    PumpFor([] { return false; }, 300);  // what the start-up brought is handled
    x11.Flush();

    // One second of the application's own loop with nothing to do; the
    // timer ends it.
    SetTimer(wnd, 1, 1000);
    auto start = std::chrono::steady_clock::now();
    long before = CpuMicroseconds();
    for (int i = 0; i < 10000 && !timerFired; ++i) app.HandleMessage();
    long used = CpuMicroseconds() - before;
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(timerFired);
    EXPECT_GE(elapsed, std::chrono::milliseconds(900)) << "the loop waited for the timer";
    EXPECT_LT(used, 30000) << "microseconds of CPU in one idle second";
    RecordProperty("IdleCpuMicroseconds", static_cast<int>(used));

    KillTimer(wnd, 1);
    UnregisterHotKey(wnd, 7);
    Shell_NotifyIcon(NIM_DELETE, data);
    DeallocateHWnd(wnd);
    form.reset();
    DrainMessages();
  }
  SetScreenBackend(std::make_unique<THeadlessBackend>());
  DrainMessages();
}

}  // namespace
