#include "platform/gui/backend/x11_backend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/canvas.h"
#include "platform/gui/headless_backend.h"
#include "platform/gui/win_control.h"
#include "platform/rtl/paths.h"
#include "tests/platform/gui/layout_form.h"
#include "tests/platform/gui/backend/x11_events.h"
#include "tests/platform/gui/pixels.h"

namespace {

void Drain() {
  MSG msg;
  for (int i = 0; i < 1000 && PeekMessage(msg, PM_REMOVE); ++i) {
    TranslateMessage(msg);
    DispatchMessage(msg);
  }
}

// Lets the display answer and everything it reported be handled.
void Settle(TX11Backend& x11) {
  for (int round = 0; round < 3; ++round) {
    FlushWindows();
    x11.Flush();
    Drain();
  }
}

const char* TestDisplay() {
  const char* name = std::getenv("MX_TEST_DISPLAY");
  return name && *name ? name : nullptr;
}

TEST(X11Backend, IsInstalledOnlyForADisplayThatOpens) {
  const char* saved = std::getenv("DISPLAY");
  std::string keep = saved ? saved : "";
  unsetenv("DISPLAY");
  EXPECT_FALSE(InstallX11BackendIfDisplay());
  setenv("DISPLAY", ":4242", 1);  // nothing listens there
  EXPECT_FALSE(InstallX11BackendIfDisplay());
  EXPECT_NE(dynamic_cast<THeadlessBackend*>(&GetScreenBackend()), nullptr);
  if (TestDisplay()) {
    setenv("DISPLAY", TestDisplay(), 1);
    EXPECT_TRUE(InstallX11BackendIfDisplay());
    EXPECT_NE(dynamic_cast<TX11Backend*>(&GetScreenBackend()), nullptr);
    SetScreenBackend(std::make_unique<THeadlessBackend>());
  }
  if (saved) setenv("DISPLAY", keep.c_str(), 1);
  else unsetenv("DISPLAY");
}

TEST(X11Backend, ShowsTheFormAsTheHeadlessScreenDrawsIt) {
  if (!TestDisplay()) GTEST_SKIP() << "MX_TEST_DISPLAY names no display";
  const TRect area = Bounds(40, 30, 240, 160);

  // First the headless screen, saved as PNG.
  std::string file = GetTempDir() + "wm_x11_expected.png";
  {
    std::unique_ptr<TForm> form(MakeLayoutForm());
    form->Show();
    Drain();
    FlushWindows();
    dynamic_cast<THeadlessBackend&>(GetScreenBackend()).Capture().SaveToFile(file);
  }
  Drain();
  TBitmap screen;
  screen.LoadFromFile(file);
  std::remove(MapFilePath(file).c_str());
  TBitmap expected(area.Width(), area.Height(), pf24bit);
  expected.GetCanvas().CopyBitmapRect(Bounds(0, 0, area.Width(), area.Height()), screen, area, cmSrcCopy);

  // Then the same form on the X display.
  SetScreenBackend(std::make_unique<TX11Backend>(TestDisplay()));
  auto& x11 = dynamic_cast<TX11Backend&>(GetScreenBackend());
  std::unique_ptr<TForm> form(MakeLayoutForm());
  form->Show();
  Drain();
  Settle(x11);
  TBitmap shown = x11.CaptureScreen(area);
  EXPECT_TRUE(SamePixels(shown, expected));

  // Input from the display reaches the form: a click, a key, a close request.
  std::vector<std::string> log;
  TWndMethod inherited = form->WindowProc;
  form->WindowProc = [&](TMessage& m) {
    if (m.Msg == WM_KEYDOWN) log.push_back("key " + std::to_string(m.WParam));
    if (m.Msg == WM_CHAR) log.push_back(std::string("char ") + static_cast<char>(m.WParam));
    inherited(m);
  };
  auto* rest = dynamic_cast<TControl*>(form->FindComponent("Rest"));
  ASSERT_NE(rest, nullptr);
  rest->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
    log.push_back("click " + std::to_string(x) + "," + std::to_string(y));
  };
  bool closing = false;
  form->OnClose = [&](TObject*, TCloseAction& action) {
    closing = true;
    action = caNone;
  };
  ASSERT_NE(x11.NativeWindow(form->Handle()), 0u);
  SendButtonPress(x11, form->Handle(), {50, 100}, {area.Left + 50, area.Top + 100});
  SendKeyPressA(x11, form->Handle());
  SendCloseRequest(x11, form->Handle());
  Settle(x11);
  form->WindowProc = inherited;
  EXPECT_EQ(log, (std::vector<std::string>{"click 50,30", "key 65", "char a"})) << "the click is on the panel below";
  EXPECT_TRUE(closing);

  // The clipboard holds text while the program owns it.
  ASSERT_TRUE(OpenClipboard(0));
  SetClipboardText("Směs");
  EXPECT_EQ(GetClipboardText(), std::optional<std::string>("Směs"));
  CloseClipboard();

  form.reset();
  Drain();
  SetScreenBackend(std::make_unique<THeadlessBackend>());
}

}  // namespace
