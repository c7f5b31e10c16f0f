// Windows placed in their area on a real display under a window manager:
// another client of the display sees them where the placement put them.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "platform/gui/form.h"
#include "platform/gui/headless_backend.h"
#include "tests/platform/gui/backend/x11_events.h"
#include "tests/platform/gui/backend/x11_pump.h"
#include "ui/visual/vc_draw.h"

namespace {

template <class P>
bool SettleUntil(TX11Backend& x11, P done) {
  // Each round lets the backend settle and then sleeps 20 ms, so the wait lasts at least 2 seconds
  // before it gives up. The window manager answers in its own time, so one pass is not enough.
  for (int i = 0; i < 100; ++i) {
    Settle(x11);
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // One last look, since the condition may have come true during the final sleep.
  return done();
}

TEST(VcPlaceWindowX11, MovedToItsPlaceUnderAWindowManager) {
  const char* wm = std::getenv("MX_TEST_WM_DISPLAY");
  if (!wm || !*wm) GTEST_SKIP() << "MX_TEST_WM_DISPLAY names no display with a window manager";
  TOtherClient other(wm);
  ASSERT_TRUE(other.Open());
  SetScreenBackend(std::make_unique<TX11Backend>(wm));
  auto& x11 = dynamic_cast<TX11Backend&>(GetScreenBackend());
  {
    TForm form(nullptr);
    form.SetBounds(100, 120, 240, 160);
    form.Show();
    const unsigned long xw = x11.NativeWindow(form.Handle());
    // The window manager moves the window into a frame of its own. Placing it earlier would mix
    // that step with the move under test.
    ASSERT_TRUE(SettleUntil(x11, [&] { return !other.ParentIsRoot(xw) && other.Viewable(xw); }))
        << "the window manager framed the window";
    const TRect screen = PositionArea(brScreen);
    struct Case {
      TVcDlgPosRel relation;
      TVcDlgPosition position;
    };
    for (Case k : {Case{brScreenWorkArea, bpBottomRight}, Case{brScreen, bpCenter}, Case{brScreen, bpTopLeft}}) {
      const TRect area = PositionArea(k.relation);
      // The target comes from the same calculation PlaceWindow is expected to follow, so the test
      // checks that the real window arrives there, not the arithmetic.
      const TPoint at = PlaceWindowPoint(Bounds(0, 0, 240, 160), area, k.position, screen);
      PlaceWindow(form, area, k.position);
      EXPECT_TRUE(SettleUntil(x11, [&] { return other.Position(xw) == at; }))
          << k.position << ": at " << other.Position(xw).X << "," << other.Position(xw).Y;
      EXPECT_EQ(GetWindowRect(form.Handle()), Bounds(at.X, at.Y, 240, 160)) << "moved, not resized";
    }
  }
  // The form's block has ended by now, so its window is destroyed while the backend that created
  // it still exists.
  SetScreenBackend(std::make_unique<THeadlessBackend>());
}

}  // namespace
