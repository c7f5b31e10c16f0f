#include "platform/gui/backend/x11_backend.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/canvas.h"
#include "platform/gui/headless_backend.h"
#include "platform/gui/win_control.h"
#include "platform/rtl/paths.h"
#include "tests/platform/gui/backend/x11_events.h"
#include "tests/platform/gui/backend/x11_pump.h"
#include "tests/platform/gui/layout_form.h"
#include "tests/platform/gui/pixels.h"

namespace {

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
  if (saved)
    setenv("DISPLAY", keep.c_str(), 1);
  else
    unsetenv("DISPLAY");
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
  expected.GetCanvas().CopyBitmapRect(Bounds(0, 0, area.Width(), area.Height()), screen, area,
                                      cmSrcCopy);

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
  EXPECT_EQ(log, (std::vector<std::string>{"click 50,30", "key 65", "char a"}))
      << "the click is on the panel below";
  EXPECT_TRUE(closing);

  // The clipboard is exchanged with another program: as UTF-8, and as
  // Latin-1 for the plain STRING target (a letter outside it is "?").
  if (std::system("command -v xclip >/dev/null 2>&1") == 0) {
    std::string display = TestDisplay();
    ASSERT_TRUE(OpenClipboard(0));
    SetClipboardText("Směs");
    CloseClipboard();
    EXPECT_EQ(RunWhilePumping("xclip -display " + display + " -selection clipboard -o", x11),
              "Sm\xc4\x9bs");
    EXPECT_EQ(
        RunWhilePumping("xclip -display " + display + " -selection clipboard -o -t STRING", x11),
        "Sm?s");
    std::thread other([&] {
      std::string cmd = "printf 'P\xc5\x99\xc3\xadli\xc5\xa1' | xclip -display " + display +
                        " -selection clipboard -i -quiet -loops 1 >/dev/null 2>&1";
      [[maybe_unused]] int rc = std::system(cmd.c_str());
    });
    std::optional<std::string> got;
    for (int i = 0; i < 100 && got != std::optional<std::string>("Příliš"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ASSERT_TRUE(OpenClipboard(0));
      got = GetClipboardText();
      CloseClipboard();
    }
    other.join();
    EXPECT_EQ(got, std::optional<std::string>("Příliš"));
  }

  form.reset();
  Drain();
  SetScreenBackend(std::make_unique<THeadlessBackend>());
}

TEST(X11Backend, KeysGiveVirtualKeysByPlaceAndLettersOfTheLayout) {
  if (!TestDisplay()) GTEST_SKIP() << "MX_TEST_DISPLAY names no display";
  TOtherClient other(TestDisplay());
  ASSERT_TRUE(other.Open());
  SetScreenBackend(std::make_unique<TX11Backend>(TestDisplay()));
  auto& x11 = dynamic_cast<TX11Backend&>(GetScreenBackend());
  std::vector<std::string> log;
  HWND w = CreateWindowEx(0, "TTest", "", WS_POPUP | WS_VISIBLE, 10, 10, 50, 50, 0,
                          MakeWndProc([&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                            if (m == WM_KEYDOWN) log.push_back("key " + std::to_string(wp));
                            if (m == WM_CHAR)
                              log.push_back(std::string("char ") + static_cast<char>(wp));
                            return DefWindowProc(h, m, wp, lp);
                          }));
  SetFocus(w);
  struct Layout {
    const char* name;
    std::vector<TOtherClient::KeyLevels> keys;
  };
  const Layout us{
      "us", {{"AE02", "2", "at"}, {"AD06", "y", "Y"}, {"AB01", "z", "Z"}, {"AD03", "e", "E"}}};
  const Layout cz{"cz",
                  {{"AE02", "ecaron", "2"},
                   {"AE03", "scaron", "3"},
                   {"AE04", "ccaron", "4"},
                   {"AE05", "rcaron", "5"},
                   {"AE06", "zcaron", "6"},
                   {"AE07", "yacute", "7"},
                   {"AE08", "aacute", "8"},
                   {"AE09", "iacute", "9"},
                   {"AE10", "eacute", "0"},
                   {"AD06", "z", "Z"},
                   {"AB01", "y", "Y"},
                   {"AD03", "e", "E"},
                   {"AE12", "dead_acute", "dead_caron"}}};
  struct Case {
    const Layout* layout;
    std::vector<std::pair<const char*, bool>> keys;  // key name, with Shift
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {&us, {{"AE02", false}}, {"key 50", "char 2"}},
      {&us, {{"AE02", true}}, {"key 16", "key 50", "char @"}},
      {&us, {{"AD06", false}}, {"key 89", "char y"}},
      {&cz,
       {{"AE02", false}, {"AE03", false}, {"AE04", false}},
       {"key 50", "char ě", "key 51", "char š", "key 52", "char č"}},
      {&cz,
       {{"AE05", false}, {"AE06", false}, {"AE07", false}},
       {"key 53", "char ř", "key 54", "char ž", "key 55", "char ý"}},
      {&cz,
       {{"AE08", false}, {"AE09", false}, {"AE10", false}},
       {"key 56", "char á", "key 57", "char í", "key 48", "char é"}},
      {&cz, {{"AE02", true}}, {"key 16", "key 50", "char 2"}},
      {&cz, {{"AD06", false}, {"AB01", false}}, {"key 89", "char z", "key 90", "char y"}},
      {&cz, {{"AE12", true}, {"AD03", false}}, {"key 16", "key 187", "key 69", "char ě"}},
      {&cz, {{"AE12", false}, {"AD03", false}}, {"key 187", "key 69", "char é"}},
  };
  const Layout* current = nullptr;
  for (const Case& c : cases) {
    if (current != c.layout) {
      other.ChangeKeys(c.layout->keys);
      current = c.layout;
      for (int i = 0; i < 3; ++i) Settle(x11);
    }
    log.clear();
    for (auto [name, shift] : c.keys) {
      if (shift) InputKey(VK_SHIFT, true);
      SendNamedKey(x11, w, name, shift);
      Settle(x11);
      if (shift) InputKey(VK_SHIFT, false);
    }
    Settle(x11);
    EXPECT_EQ(log, c.expected) << c.layout->name << " " << c.keys.front().first;
  }
  DestroyWindow(w);
  Drain();
  SetScreenBackend(std::make_unique<THeadlessBackend>());
}

TEST(X11Backend, ErrorsOfOtherConnectionsReachTheirOwnHandler) {
  if (!TestDisplay()) GTEST_SKIP() << "MX_TEST_DISPLAY names no display";
  InstallCountingErrorHandler();
  {
    TX11Backend x11(TestDisplay());
    CauseBadWindow(std::string(TestDisplay()));
    EXPECT_EQ(CountedErrors(), 1) << "another connection's error is not swallowed";
    CauseBadWindow(x11);
    EXPECT_EQ(x11.ErrorCount(), 1) << "the backend's own error is its own";
    EXPECT_EQ(CountedErrors(), 1);
  }
  CauseBadWindow(std::string(TestDisplay()));
  EXPECT_EQ(CountedErrors(), 2) << "the handler stays the test's after the backend";
}

// A display with a window manager running (twm), as a user's desktop.
const char* WmDisplay() {
  const char* name = std::getenv("MX_TEST_WM_DISPLAY");
  return name && *name ? name : nullptr;
}

// Handles what the display and its window manager report until `done`
// holds (the window manager answers at its own pace), at most ~2 s.
template <class P>
bool SettleUntil(TX11Backend& x11, P done) {
  for (int i = 0; i < 100; ++i) {
    Settle(x11);
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

// A window activated as soon as it is shown (a dialog) is not viewable yet:
// its map goes through the window manager first. It takes the keyboard once
// it is, and stays the active window.
TEST(X11Desktop, AWindowActivatedBeforeItIsViewableTakesTheFocusOnceItIs) {
  if (!WmDisplay()) GTEST_SKIP() << "MX_TEST_WM_DISPLAY names no display with a window manager";
  TOtherClient other(WmDisplay());
  ASSERT_TRUE(other.Open());
  SetScreenBackend(std::make_unique<TX11Backend>(WmDisplay()));
  auto& x11 = dynamic_cast<TX11Backend&>(GetScreenBackend());
  {
    std::unique_ptr<TForm> owner(MakeLayoutForm());
    owner->SetBounds(100, 120, 240, 160);
    owner->Show();
    const unsigned long ox = x11.NativeWindow(owner->Handle());
    ASSERT_TRUE(SettleUntil(x11, [&] { return other.Viewable(ox); }));
    other.Focus(ox);
    ASSERT_TRUE(SettleUntil(x11, [&] { return GetActiveWindow() == owner->Handle(); }));

    std::unique_ptr<TForm> dialog(MakeLayoutForm());
    dialog->SetBounds(160, 180, 200, 100);
    dialog->Show();
    SetActiveWindow(dialog->Handle());
    const unsigned long dx = x11.NativeWindow(dialog->Handle());
    EXPECT_TRUE(SettleUntil(x11, [&] {
      return other.FocusedWindow() == dx && GetActiveWindow() == dialog->Handle();
    })) << "focus on " << other.FocusedWindow() << ", the dialog is " << dx;
    for (int i = 0; i < 5; ++i) Settle(x11);
    EXPECT_EQ(GetActiveWindow(), dialog->Handle()) << "and keeps it";
    EXPECT_EQ(x11.ErrorCount(), 0);
  }
  SetScreenBackend(std::make_unique<THeadlessBackend>());
}

TEST(X11Desktop, UnderAWindowManagerWindowsStayPutMinimizeRestoreAndClose) {
  if (!WmDisplay()) GTEST_SKIP() << "MX_TEST_WM_DISPLAY names no display with a window manager";
  TOtherClient other(WmDisplay());
  ASSERT_TRUE(other.Open());
  SetScreenBackend(std::make_unique<TX11Backend>(WmDisplay()));
  auto& x11 = dynamic_cast<TX11Backend&>(GetScreenBackend());
  ASSERT_TRUE(x11.HasWindowManager());
  {
    std::unique_ptr<TForm> form(MakeLayoutForm());
    form->SetBounds(100, 120, 240, 160);
    form->Show();
    unsigned long xw = x11.NativeWindow(form->Handle());
    ASSERT_TRUE(SettleUntil(x11, [&] { return !other.ParentIsRoot(xw) && other.Viewable(xw); }))
        << "the window manager framed the window";
    for (int i = 0; i < 10; ++i) Settle(x11);  // every configure the frame brings
    EXPECT_EQ(GetWindowRect(form->Handle()), Bounds(100, 120, 240, 160)) << "the window stays put";
    EXPECT_EQ(other.Position(xw), (TPoint{100, 120}));
    EXPECT_GT(GetWindowFrameExtents(form->Handle()).Top, 0) << "the title bar is above the window";
    // What a user sees, the frame of the window manager included, kept as
    // a build artifact.
    std::filesystem::create_directories("artifacts");
    x11.CaptureScreen(Bounds(80, 80, 300, 220))
        .SaveToFile("artifacts/form_under_window_manager.png");

    // Minimised through the window manager: iconic, not withdrawn; restored
    // at the same place.
    form->SetWindowState(wsMinimized);
    EXPECT_TRUE(SettleUntil(x11, [&] { return other.WmState(xw) == std::optional<long>(3); }));
    EXPECT_FALSE(other.Viewable(xw));
    form->SetWindowState(wsNormal);
    EXPECT_TRUE(SettleUntil(
        x11, [&] { return other.WmState(xw) == std::optional<long>(1) && other.Viewable(xw); }));
    EXPECT_EQ(other.Position(xw), (TPoint{100, 120}));

    // The user minimises it: the program hears of it.
    other.Iconify(xw);
    EXPECT_TRUE(SettleUntil(x11, [&] { return IsIconic(form->Handle()); }));
    EXPECT_EQ(form->WindowState(), wsMinimized);
    form->SetWindowState(wsNormal);
    EXPECT_TRUE(SettleUntil(x11, [&] { return other.Viewable(xw); }));

    // The focus given to another window by the desktop deactivates ours.
    HWND popup = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "TTest", "", WS_POPUP | WS_BORDER,
                                400, 400, 60, 60, form->Handle(), nullptr);
    ShowWindow(popup, SW_SHOWNA);
    unsigned long px = x11.NativeWindow(popup);
    EXPECT_TRUE(SettleUntil(x11, [&] { return other.Viewable(px); }));
    EXPECT_TRUE(other.OverrideRedirect(px)) << "a drop-down is not a managed window";
    EXPECT_TRUE(other.ParentIsRoot(px)) << "and gets no frame";
    DestroyWindow(popup);

    // A close asked for by the window manager reaches the form.
    bool closing = false;
    form->OnClose = [&](TObject*, TCloseAction& action) {
      closing = true;
      action = caNone;
    };
    SendCloseRequest(x11, form->Handle());
    EXPECT_TRUE(SettleUntil(x11, [&] { return closing; }));
    EXPECT_EQ(x11.ErrorCount(), 0);
  }
  {
    // A form without a caption (a skinned form draws its own): no frame of
    // the window manager.
    std::unique_ptr<TForm> skinned(MakeLayoutForm());
    skinned->SetBorderStyle(bsNone);
    skinned->Show();
    unsigned long xw = x11.NativeWindow(skinned->Handle());
    EXPECT_EQ(other.MotifDecorations(xw), std::optional<unsigned long>(0));
    // Gone only once the window manager has taken it in: a window destroyed
    // while the manager is still mapping it can leave the manager waiting.
    EXPECT_TRUE(SettleUntil(x11, [&] { return !other.ParentIsRoot(xw); }));
  }
  Drain();
  SetScreenBackend(std::make_unique<THeadlessBackend>());
}

}  // namespace
