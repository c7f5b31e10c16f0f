// The skinned controls on an X display: a form with every button, mark,
// panel, side channel and group box of each look shows exactly what the
// headless screen draws.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/gui/window_system.h"
#include "platform/gui/backend/x11_backend.h"
#include "platform/gui/canvas.h"
#include "platform/gui/headless_backend.h"
#include "tests/platform/gui/backend/x11_pump.h"
#include "tests/platform/gui/pixels.h"
#include "tests/ui/skin/controls_showcase.h"

namespace {

TEST(SkinControlsOnX11, EveryLookShowsWhatTheHeadlessScreenDraws) {
  const char* display = TestDisplay();
  if (!display) GTEST_SKIP() << "MX_TEST_DISPLAY names no display";
  const TRect area = Bounds(kShowcaseLeft, kShowcaseTop, kShowcaseWidth, kShowcaseHeight);
  std::filesystem::create_directories("artifacts");
  for (TscUIStyle look : {MacOS, WinXP, DeepBlue, Protein, BlueGlass}) {
    SCOPED_TRACE(UIStyleNames()[look]);
    SetScreenBackend(std::make_unique<THeadlessBackend>());
    TBitmap expected(area.Width(), area.Height(), pf24bit);
    {
      std::unique_ptr<TForm> form(ShowShowcase(nullptr, look));
      for (int i = 0; i < 3; ++i) {
        Drain();
        FlushWindows();
      }
      TBitmap screen = dynamic_cast<THeadlessBackend&>(GetScreenBackend()).Capture();
      expected.GetCanvas().CopyBitmapRect(Bounds(0, 0, area.Width(), area.Height()), screen, area,
                                          cmSrcCopy);
    }
    Drain();

    SetScreenBackend(std::make_unique<TX11Backend>(display));
    auto& x11 = dynamic_cast<TX11Backend&>(GetScreenBackend());
    {
      std::unique_ptr<TForm> form(ShowShowcase(nullptr, look));
      Settle(x11);
      TBitmap shown = x11.CaptureScreen(area);
      shown.SaveToFile("artifacts/skin_controls_on_x11_" + UIStyleNames()[look] + ".png");
      if (!SamePixels(shown, expected))
        expected.SaveToFile("artifacts/skin_controls_headless_" + UIStyleNames()[look] + ".png");
      // Both sides draw with the same canvas and fonts: no tolerance.
      EXPECT_TRUE(SamePixels(shown, expected));
      EXPECT_EQ(x11.ErrorCount(), 0);
    }
    Drain();
  }
  SetScreenBackend(std::make_unique<THeadlessBackend>());
}

}  // namespace
