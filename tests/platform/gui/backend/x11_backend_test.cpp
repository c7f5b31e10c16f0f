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

#include "platform/gui/application.h"
#include "platform/gui/canvas.h"
#include "platform/gui/custom_edit.h"
#include "platform/rtl/code_page.h"
#include "platform/gui/headless_backend.h"
#include "platform/gui/menus.h"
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

// The X11 backend on the display with a window manager and another client
// of that display beside it; at the end the messages left are served and
// the headless screen is back.
struct TWmDesktop {
  TOtherClient other{WmDisplay()};
  TX11Backend* x11 = nullptr;
  bool Open() {
    if (!other.Open()) return false;
    SetScreenBackend(std::make_unique<TX11Backend>(WmDisplay()));
    x11 = &dynamic_cast<TX11Backend&>(GetScreenBackend());
    return true;
  }
  ~TWmDesktop() {
    if (!x11) return;
    Drain();
    SetScreenBackend(std::make_unique<THeadlessBackend>());
  }
};

// A window activated as soon as it is shown (a dialog) is not viewable yet:
// its map goes through the window manager first. It takes the keyboard once
// it is, and stays the active window.
TEST(X11Desktop, AWindowActivatedBeforeItIsViewableTakesTheFocusOnceItIs) {
  if (!WmDisplay()) GTEST_SKIP() << "MX_TEST_WM_DISPLAY names no display with a window manager";
  TWmDesktop desktop;
  ASSERT_TRUE(desktop.Open());
  auto& other = desktop.other;
  auto& x11 = *desktop.x11;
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
}

TEST(X11Desktop, UnderAWindowManagerWindowsStayPutMinimizeRestoreAndClose) {
  if (!WmDisplay()) GTEST_SKIP() << "MX_TEST_WM_DISPLAY names no display with a window manager";
  TWmDesktop desktop;
  ASSERT_TRUE(desktop.Open());
  auto& other = desktop.other;
  auto& x11 = *desktop.x11;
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
}

// The window manager's close of a window a modal form was shown over (a
// preview that frees itself when closed, a message over it) waits for the
// answer: the preview stays, the message's loop ends when it is answered,
// and then the preview closes and the main form takes input again.
TEST(X11Desktop, TheWindowManagersCloseUnderAModalFormWaitsForItsAnswer) {
  if (!WmDisplay()) GTEST_SKIP() << "MX_TEST_WM_DISPLAY names no display with a window manager";
  TWmDesktop desktop;
  ASSERT_TRUE(desktop.Open());
  auto& other = desktop.other;
  auto& x11 = *desktop.x11;
  std::unique_ptr<TForm> mainForm(MakeLayoutForm());
  mainForm->SetBounds(40, 40, 240, 160);
  mainForm->Show();
  TForm* preview = MakeLayoutForm();  // frees itself
  preview->SetBounds(100, 120, 300, 200);
  preview->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
  preview->Show();
  const HWND previewWindow = preview->Handle();
  const unsigned long px = x11.NativeWindow(previewWindow);
  ASSERT_TRUE(SettleUntil(x11, [&] { return other.Viewable(px); }));
  other.Focus(px);
  ASSERT_TRUE(SettleUntil(x11, [&] { return GetActiveWindow() == previewWindow; }));

  std::unique_ptr<TForm> message(MakeLayoutForm());
  message->SetBounds(150, 150, 160, 80);
  bool messageViewable = false, previewThere = false, messageThere = false;
  TWndMethod inherited = message->WindowProc;
  message->WindowProc = [&](TMessage& m) {
    if (m.Msg == WM_TIMER && m.WParam == 9) {
      KillTimer(message->Handle(), 9);
      const unsigned long mx = x11.NativeWindow(message->Handle());
      messageViewable = SettleUntil(x11, [&] { return other.Viewable(mx); });
      SendCloseRequest(x11, previewWindow);
      for (int i = 0; i < 15 && IsWindow(previewWindow); ++i) {  // the close's round trip
        Settle(x11);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      previewThere = IsWindow(previewWindow);
      messageThere = message->HandleAllocated() && other.Viewable(mx);
      message->SetModalResult(mrOk);
      return;
    }
    inherited(m);
  };
  message->OnShow = [&](TObject*) { SetTimer(message->Handle(), 9, 10); };
  EXPECT_EQ(message->ShowModal(), mrOk);
  message->WindowProc = inherited;
  EXPECT_TRUE(messageViewable);
  EXPECT_TRUE(previewThere) << "the preview was closed under the message";
  EXPECT_TRUE(messageThere);
  EXPECT_TRUE(IsWindowEnabled(mainForm->Handle()));
  if (IsWindow(previewWindow)) {
    SendCloseRequest(x11, previewWindow);
    EXPECT_TRUE(SettleUntil(x11, [&] { return !IsWindow(previewWindow); }))
        << "answered, the preview closes";
  }
  EXPECT_EQ(x11.ErrorCount(), 0);
}

// A program minimised whole (its main form and the modal form over it) and
// restored from outside, as a second copy of it brings the first forward:
// the modal form comes back with the main form and stays above it, or the
// main form, disabled under it, would take no input with nothing to answer.
TEST(X11Desktop, AMinimisedProgramRestoredFromOutsideBringsBackItsModalForm) {
  if (!WmDisplay()) GTEST_SKIP() << "MX_TEST_WM_DISPLAY names no display with a window manager";
  TWmDesktop desktop;
  ASSERT_TRUE(desktop.Open());
  auto& other = desktop.other;
  auto& x11 = *desktop.x11;
  std::unique_ptr<TApplication> application;
  if (!Application) application = std::make_unique<TApplication>(nullptr);
  std::unique_ptr<TForm> mainForm(MakeLayoutForm());
  mainForm->SetBounds(40, 40, 300, 220);
  mainForm->Show();
  const unsigned long mainX = x11.NativeWindow(mainForm->Handle());
  ASSERT_TRUE(SettleUntil(x11, [&] { return other.Viewable(mainX); }));

  std::unique_ptr<TForm> settings(MakeLayoutForm());
  settings->SetBounds(80, 80, 160, 100);
  bool minimised = false, mainBack = false, settingsBack = false, settingsEnabled = false;
  TWndMethod inherited = settings->WindowProc;
  settings->WindowProc = [&](TMessage& m) {
    if (m.Msg == WM_TIMER && m.WParam == 9) {
      KillTimer(settings->Handle(), 9);
      const unsigned long settingsX = x11.NativeWindow(settings->Handle());
      ASSERT_TRUE(SettleUntil(x11, [&] { return other.Viewable(settingsX); }));
      Application->Minimize();
      minimised = SettleUntil(x11, [&] {
        return !other.Viewable(mainX) && !other.Viewable(settingsX);
      });
      x11.RestoreOtherWindow(mainX);
      mainBack = SettleUntil(x11, [&] { return other.Viewable(mainX); });
      settingsBack = SettleUntil(x11, [&] { return other.Viewable(settingsX); });
      settingsEnabled = IsWindowVisible(settings->Handle()) && !IsIconic(settings->Handle());
      settings->SetModalResult(mrOk);
      return;
    }
    inherited(m);
  };
  settings->OnShow = [&](TObject*) { SetTimer(settings->Handle(), 9, 10); };
  EXPECT_EQ(settings->ShowModal(), mrOk);
  settings->WindowProc = inherited;
  EXPECT_TRUE(minimised);
  EXPECT_TRUE(mainBack);
  EXPECT_TRUE(settingsBack) << "the modal form stayed minimised under the restored main form";
  EXPECT_TRUE(settingsEnabled);
  EXPECT_TRUE(IsWindowEnabled(mainForm->Handle()));
  EXPECT_EQ(x11.ErrorCount(), 0);
}

// Runs a shell command on the display with a window manager while the loop
// serves the display; its output.
std::string OnWmDisplay(TX11Backend& x11, const std::string& command) {
  return RunWhilePumping("DISPLAY=" + std::string(WmDisplay()) + " timeout 20 " + command, x11);
}

// The Czech layout, as a Czech salesperson's desktop has it: the keys of
// the third level (AltGr, the ISO_Level3_Shift of the layout) type "@" and
// "\" into an edit as the layout makes them, beside plain and shifted keys
// and a dead key; AltGr is no Alt for the program (no menu key, no
// WM_SYSCHAR). The layout the display had comes back afterwards.
TEST(X11Desktop, EveryLevelOfTheCzechLayoutReachesAnEdit) {
  if (!WmDisplay()) GTEST_SKIP() << "MX_TEST_WM_DISPLAY names no display with a window manager";
  if (std::system("command -v setxkbmap >/dev/null && command -v xdotool >/dev/null") != 0)
    GTEST_SKIP() << "no setxkbmap or xdotool";
  TWmDesktop desktop;
  ASSERT_TRUE(desktop.Open());
  auto& other = desktop.other;
  auto& x11 = *desktop.x11;
  const std::string before = OnWmDisplay(x11, "setxkbmap -query");
  auto field = [&](const std::string& name) {
    std::size_t at = before.find(name + ":");
    if (at == std::string::npos) return std::string();
    std::size_t from = before.find_first_not_of(' ', at + name.size() + 1);
    return before.substr(from, before.find('\n', from) - from);
  };
  std::string restore = "setxkbmap -layout " + (field("layout").empty() ? "us" : field("layout"));
  if (!field("variant").empty()) restore += " -variant " + field("variant");
  OnWmDisplay(x11, "setxkbmap -layout cz");
  {
    std::unique_ptr<TForm> form(MakeLayoutForm());
    form->SetBounds(100, 120, 240, 160);
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(10, 10, 200, 24);
    std::vector<UINT> sys;
    TWndMethod inherited = edit->WindowProc;
    edit->WindowProc = [&](TMessage& m) {
      if (m.Msg == WM_SYSKEYDOWN || m.Msg == WM_SYSCHAR) sys.push_back(m.Msg);
      inherited(m);
    };
    form->Show();
    const unsigned long xw = x11.NativeWindow(form->Handle());
    ASSERT_TRUE(SettleUntil(x11, [&] { return other.Viewable(xw); }));
    other.Focus(xw);
    ASSERT_TRUE(SettleUntil(x11, [&] { return GetActiveWindow() == form->Handle(); }));
    edit->SetFocus();
    Settle(x11);
    // Real key presses (XTest): the server's own modifier state goes with
    // them. "v", AltGr+V, AltGr+Q, "z" (the key of "y" on a US keyboard),
    // Shift+2 (the digit), the dead caron then "e".
    OnWmDisplay(x11,
                "xdotool key --delay 20 v keydown ISO_Level3_Shift key --delay 20 v q keyup "
                "ISO_Level3_Shift key --delay 20 z shift+2 dead_caron e");
    EXPECT_TRUE(SettleUntil(x11, [&] { return edit->GetText().size() >= 6; }));
    Settle(x11);
    EXPECT_EQ(edit->GetText(), "v@\\z2\xEC") << "cp1250";
    EXPECT_TRUE(sys.empty()) << "AltGr is no Alt";
    edit->WindowProc = inherited;
  }
  OnWmDisplay(x11, restore);
}

// The title and the icon name as a window manager that reads only the
// legacy names (twm) has them: compound text carrying "ě" and "ž", beside
// the UTF-8 names.
TEST(X11Desktop, LegacyWindowNamesCarryEveryCzechLetter) {
  if (!WmDisplay()) GTEST_SKIP() << "MX_TEST_WM_DISPLAY names no display with a window manager";
  TWmDesktop desktop;
  ASSERT_TRUE(desktop.Open());
  auto& other = desktop.other;
  auto& x11 = *desktop.x11;
  {
    std::unique_ptr<TForm> form(MakeLayoutForm());
    form->SetBounds(100, 120, 240, 160);
    // (The test's literals are cp1250, as the program's text.)
    const std::string title = "Mixolvar - výběr, složka \"Ž\" (ů, ř, ť, ď, ň, é)";
    form->SetCaption(title);
    form->Show();
    const unsigned long xw = x11.NativeWindow(form->Handle());
    ASSERT_TRUE(SettleUntil(x11, [&] { return other.Viewable(xw); }));
    using Text = std::pair<std::string, std::string>;
    const Text expected{"COMPOUND_TEXT", Cp1250ToUtf8(title)};
    EXPECT_EQ(other.LegacyText(xw, "WM_NAME"), std::optional<Text>(expected));
    EXPECT_EQ(other.LegacyText(xw, "WM_ICON_NAME"), std::optional<Text>(expected));
    // Changed while shown; a plain title too.
    form->SetCaption("Tervan05 - mixolvar");
    Settle(x11);
    EXPECT_EQ(other.LegacyText(xw, "WM_NAME"),
              std::optional<Text>(Text{"COMPOUND_TEXT", "Tervan05 - mixolvar"}));
    const std::string net = OnWmDisplay(x11, "xprop -id " + std::to_string(xw) + " _NET_WM_NAME");
    EXPECT_EQ(net, "_NET_WM_NAME(UTF8_STRING) = \"Tervan05 - mixolvar\"\n");
  }
}

// A window hidden soon after it was shown (a busy window over a short
// piece of work) goes from the screen whatever the window manager made of
// the map meanwhile: hidden before the manager took the map request, or
// shown again before the unmap of its last hiding was read.
TEST(X11Desktop, AWindowHiddenRightAfterItsShowGoesFromTheScreen) {
  if (!WmDisplay()) GTEST_SKIP() << "MX_TEST_WM_DISPLAY names no display with a window manager";
  TWmDesktop desktop;
  ASSERT_TRUE(desktop.Open());
  auto& other = desktop.other;
  auto& x11 = *desktop.x11;
  {
    std::unique_ptr<TForm> form(MakeLayoutForm());
    form->SetBorderStyle(bsNone);
    form->SetFormStyle(fsStayOnTop);
    form->SetBounds(300, 300, 200, 60);
    const unsigned long xw = [&] {
      form->Show();
      Settle(x11);
      return x11.NativeWindow(form->Handle());
    }();
    ASSERT_TRUE(SettleUntil(x11, [&] { return other.Viewable(xw); }));
    struct Case {
      const char* what;
      std::string steps;  // s: show, h: hide, f: flush to the display, e: read its events
    };
    const Case cases[] = {
        {"hidden before the manager mapped it", "h e s f h f e"},
        {"shown again before the unmap was read", "h f s f e h f e"},
        {"shown and hidden twice in a row", "h e s h s h f e"},
        {"the manager's map read between", "h e s f e e h f e"},
    };
    for (const Case& c : cases) {
      for (char step : c.steps) {
        if (step == 's') form->Show();
        if (step == 'h') form->Hide();
        if (step == 'f') {
          FlushWindows();
          x11.Flush();
        }
        if (step == 'e') Settle(x11);
      }
      // The window manager answers at its own pace: the window is looked
      // at for a while, not once.
      bool gone = SettleUntil(x11, [&] { return !other.Viewable(xw); });
      for (int i = 0; i < 15 && gone; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Settle(x11);
        gone = !other.Viewable(xw);
      }
      EXPECT_TRUE(gone) << c.what;
      // Shown again, it is there.
      form->Show();
      EXPECT_TRUE(SettleUntil(x11, [&] { return other.Viewable(xw); })) << c.what;
    }
    form->Hide();
    EXPECT_TRUE(SettleUntil(x11, [&] { return !other.Viewable(xw); }));
  }
}

// The smallest size of a resizable window reaches the window manager
// (WM_NORMAL_HINTS); a smaller size set by another program past the
// manager (xdotool) is given back at the smallest size: no control is cut
// off.
TEST(X11Desktop, AWindowKeepsItsSmallestSize) {
  if (!WmDisplay()) GTEST_SKIP() << "MX_TEST_WM_DISPLAY names no display with a window manager";
  if (std::system("command -v xdotool >/dev/null && command -v xprop >/dev/null") != 0)
    GTEST_SKIP() << "no xdotool or xprop";
  TWmDesktop desktop;
  ASSERT_TRUE(desktop.Open());
  auto& other = desktop.other;
  auto& x11 = *desktop.x11;
  {
    std::unique_ptr<TForm> form(MakeLayoutForm());
    form->SetBounds(100, 120, 360, 260);
    form->Constraints().MinWidth = 320;
    form->Constraints().MinHeight = 220;
    form->Show();
    const unsigned long xw = x11.NativeWindow(form->Handle());
    ASSERT_TRUE(SettleUntil(x11, [&] { return other.Viewable(xw); }));
    const std::string id = std::to_string(xw);
    EXPECT_NE(OnWmDisplay(x11, "xprop -id " + id + " WM_NORMAL_HINTS")
                  .find("program specified minimum size: 320 by 220"),
              std::string::npos);
    OnWmDisplay(x11, "xdotool windowsize " + id + " 200 150");
    EXPECT_TRUE(SettleUntil(x11, [&] { return other.Size(xw) == std::make_pair(320, 220); }))
        << other.Size(xw).first << " x " << other.Size(xw).second;
    EXPECT_EQ(form->Width(), 320);
    EXPECT_EQ(form->Height(), 220);
    // Larger sizes are taken as they come.
    OnWmDisplay(x11, "xdotool windowsize " + id + " 500 300");
    EXPECT_TRUE(SettleUntil(x11, [&] { return form->Width() == 500 && form->Height() == 300; }));
    EXPECT_EQ(other.Size(xw), std::make_pair(500, 300));
  }
}

// A menu opened over a window stays open when the window manager lets the
// focus follow the pointer onto it (the focus goes to the pointer's root),
// and its item is chosen with a click; a press outside it ends it.
TEST(X11Desktop, AMenuStaysOpenWhenTheFocusFollowsThePointerOntoIt) {
  if (!WmDisplay()) GTEST_SKIP() << "MX_TEST_WM_DISPLAY names no display with a window manager";
  if (std::system("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "no xdotool";
  TWmDesktop desktop;
  ASSERT_TRUE(desktop.Open());
  auto& other = desktop.other;
  auto& x11 = *desktop.x11;
  {
    std::unique_ptr<TForm> form(MakeLayoutForm());
    form->SetBounds(100, 120, 300, 200);
    form->Show();
    const unsigned long xw = x11.NativeWindow(form->Handle());
    ASSERT_TRUE(SettleUntil(x11, [&] { return other.Viewable(xw); }));
    other.Focus(xw);
    ASSERT_TRUE(SettleUntil(x11, [&] { return GetActiveWindow() == form->Handle(); }));
    auto* menu = new TPopupMenu(form.get());
    std::vector<std::string> chosen;
    for (const char* caption : {"Vložit osivo do směsi", "Doplnit osivo"}) {
      auto* item = new TMenuItem(form.get());
      item->SetCaption(caption);
      item->OnClick = [&chosen, caption](TObject*) { chosen.push_back(caption); };
      menu->Items()->Add(item);
    }
    // While the menu is open: the focus dropped to the pointer's root,
    // the pointer onto the second item, a click there (real input).
    const std::string xdo = "DISPLAY=" + std::string(WmDisplay()) + " timeout 20 xdotool ";
    std::thread user([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      TOtherClient wm(WmDisplay());
      if (wm.Open()) wm.FocusPointerRoot();
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      [[maybe_unused]] int rc =
          std::system((xdo + "mousemove 160 190 sleep 0.3 mousemove 175 193 sleep 0.3 click 1 "
                             "sleep 1.5 key Escape")  // (a menu still open goes)
                          .c_str());
    });
    OnWmDisplay(x11, "xdotool mousemove 150 160");
    menu->Popup(150, 160);
    user.join();
    EXPECT_EQ(chosen, std::vector<std::string>{"Doplnit osivo"});
    EXPECT_EQ(x11.ErrorCount(), 0);
  }
}

}  // namespace
