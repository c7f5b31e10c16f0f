// The skinned message dialog on a desktop with a window manager (the test X
// server with twm, MX_TEST_WM_DISPLAY), answered with xdotool's keys as a
// user answers it: a question whose first answer gives up edits keeps them
// on Enter, and a customer's "&" in the text is drawn as it is, not read as
// a mnemonic. Pictures of both are kept as artifacts.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/gui/application.h"
#include "platform/gui/backend/x11_backend.h"
#include "platform/gui/canvas.h"
#include "platform/gui/headless_backend.h"
#include "platform/gui/label.h"
#include "platform/gui/timer.h"
#include "platform/gui/window_system.h"
#include "tests/support/x11_test_support.h"
#include "ui/skin/skin_dialogs.h"

namespace {

class SkinDialogsOnDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!WmTestDisplay()) GTEST_SKIP() << "MX_TEST_WM_DISPLAY names no display with a window manager";
    if (!HaveProgram("xdotool")) GTEST_SKIP() << "no xdotool";
    display_ = WmTestDisplay();
    SetScreenBackend(std::make_unique<TX11Backend>(display_));
    x11_ = &dynamic_cast<TX11Backend&>(GetScreenBackend());
    app_ = new TApplication(nullptr);
    app_->Initialize();
    std::filesystem::create_directories("artifacts");
  }
  void TearDown() override {
    if (!app_) return;
    delete app_;
    MSG msg;
    for (int i = 0; i < 1000 && PeekMessage(msg, PM_REMOVE); ++i) DispatchMessage(msg);
    SetScreenBackend(std::make_unique<THeadlessBackend>());
  }

  // Runs the dialog; once its window is on the desktop, `OnScreen` runs on
  // the dialog's loop (with the dialog's form) and then xdotool presses
  // `Keys` on the window, as the user would. The modal result.
  TModalResult Answer(TscMessageDialog& Dialog, const std::string& Keys,
                      const std::function<void(TForm*)>& OnScreen) {
    std::atomic<bool> up{false}, seen{false};
    TForm* form = nullptr;
    Dialog.OnFormBuilt = [&](TForm* f) {
      form = f;
      auto* timer = new TTimer(f);
      timer->SetInterval(50);
      timer->OnTimer = [&, timer](TObject*) {
        if (!up || seen) return;
        timer->SetEnabled(false);
        OnScreen(form);
        seen = true;
      };
      timer->SetEnabled(true);
    };
    const std::string display = display_;
    const std::string caption = Dialog.Caption();
    std::thread user([&, display, caption] {
      const std::string x = "DISPLAY=" + display + " xdotool ";
      // The window, once the window manager has mapped it.
      std::system((x + "search --sync --onlyvisible --name '^" + caption +
                   "$' >/dev/null 2>&1; sleep 0.8").c_str());
      up = true;
      for (int i = 0; i < 200 && !seen; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
      // Pointed at (twm gives the keys to the window under the pointer) and
      // focused, then the keys.
      std::system((x + "search --onlyvisible --name '^" + caption +
                   "$' mousemove --window %1 30 30 sleep 0.3 windowfocus --sync %1 sleep 0.2 "
                   "key --delay 60 " +
                   Keys + " >/dev/null 2>&1")
                      .c_str());
    });
    const TModalResult result = Dialog.Execute();
    user.join();
    EXPECT_TRUE(seen) << "the dialog was not seen on the desktop";
    return result;
  }
  void Picture(TForm* Form, const std::string& Name) {
    x11_->CaptureScreen(GetWindowRect(Form->Handle())).SaveToFile("artifacts/" + Name);
  }

  std::string display_;
  TX11Backend* x11_ = nullptr;
  TApplication* app_ = nullptr;
};

// "Neuložená směs. Pokračovat?": Enter keeps the mixture ("storno"), Esc
// too; going on takes the first button chosen on purpose.
TEST_F(SkinDialogsOnDesktop, EnterKeepsTheEditsOfAQuestionThatWouldLoseThem) {
  struct Case {
    const char* keys;
    TModalResult expected;
  };
  for (const Case& c : {Case{"Return", mrCancel}, Case{"Escape", mrCancel},
                        Case{"shift+Tab Return", mrOk}}) {
    SCOPED_TRACE(c.keys);
    TscMessageDialog d(nullptr);
    d.SetCaption("Tervan05 - mixolvar");
    d.SetUIStyle(MacOS);
    d.SetText("Neuložená směs. Pokračovat?");
    d.SetIconType(scHelp);
    d.SetButtonCount(2);
    d.SetButton1Caption("pokračovat");
    d.SetButton2Caption("storno");
    d.SetDefaultButton(2);
    EXPECT_EQ(Answer(d, c.keys,
                     [&](TForm* f) {
                       if (std::string(c.keys) == "Return")
                         Picture(f, "skin_dialog_keeps_on_enter.png");
                     }),
              c.expected);
  }
  EXPECT_EQ(x11_->ErrorCount(), 0);
}

// A customer "Dvořák & syn" in a question: the "&" is on the screen and
// the text is as wide as the whole name; nothing is underlined for it.
TEST_F(SkinDialogsOnDesktop, AnAmpersandOfACustomerIsDrawn) {
  TscMessageDialog d(nullptr);
  d.SetCaption("Tervan05 - mixolvar");
  d.SetUIStyle(MacOS);
  d.SetText("Dvořák & syn");
  d.SetIconType(scHelp);
  d.SetButtonCount(2);
  d.SetButton1Caption("OK");
  d.SetButton2Caption("storno");
  int inkRight = -1, textWidth = 0;
  EXPECT_EQ(Answer(d, "Escape",
                   [&](TForm* f) {
                     Picture(f, "skin_dialog_ampersand.png");
                     TLabel* label = static_cast<TfrmMsg*>(f)->lbl;
                     TBitmap probe(8, 8, pf24bit);
                     probe.GetCanvas().GetFont().Assign(*label->Font());
                     textWidth = probe.GetCanvas().TextWidth(d.Text());
                     const TPoint at = label->ClientToScreen({0, 0});
                     const TBitmap shot = x11_->CaptureScreen(
                         Bounds(at.X, at.Y, label->Width(), label->Height()));
                     for (int x = 0; x < shot.GetWidth(); ++x)
                       for (int y = 0; y < shot.GetHeight(); ++y) {
                         const TColor p = shot.GetPixel(x, y);
                         if ((p & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 &&
                             ((p >> 16) & 0xFF) < 0x60)
                           inkRight = x;
                       }
                   }),
            mrCancel);
  ASSERT_GT(textWidth, 40);
  // Read for a mnemonic, the text would lose the width of its "&".
  EXPECT_NEAR(inkRight + 1, textWidth, 2);
}

}  // namespace
