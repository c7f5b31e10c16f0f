// The skinned edits, memo, combo box and dialogs on an X display of the
// test's own with the Czech keyboard layout: letters typed by xdotool on
// the Czech keys arrive in the edit, the memo and the combo box; Ctrl+C in
// the message dialog puts the dialog's text on the X clipboard, where
// xclip reads it as UTF-8; and a picture of the controls and of both
// dialogs in each look is kept in artifacts/.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/backend/x11_backend.h"
#include "platform/gui/headless_backend.h"
#include "platform/gui/timer.h"
#include "platform/gui/window_system.h"
#include "platform/rtl/code_page.h"
#include "tests/platform/gui/backend/x11_pump.h"
#include "ui/skin/control_helpers.h"
#include "ui/skin/skin_combo_box.h"
#include "ui/skin/skin_dialogs.h"
#include "ui/skin/skin_edit.h"
#include "ui/skin/skin_list_box.h"
#include "ui/skin/skin_memo.h"
#include "ui/skin/skin_scroll_bar.h"
#include "tests/support/x11_test_support.h"

namespace {

// Runs a command to its end; its standard output.
std::string RunCommandOutput(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[256];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

class SkinEditsOnX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TestDisplay()) GTEST_SKIP() << "MX_TEST_DISPLAY names no display";
    for (const char* tool : {"xdotool", "setxkbmap", "xclip", "Xvfb"})
      if (RunCommandOutput(std::string("command -v ") + tool).empty())
        GTEST_SKIP() << "no " << tool;
    display_ = std::make_unique<TPrivateDisplay>(false, "1024x768x24");
    ASSERT_FALSE(display_->Name().empty()) << "Xvfb did not start";
    // xdotool reads the typed text in the locale's encoding.
    env_ = "DISPLAY=" + display_->Name() + " LC_ALL=C.UTF-8 ";
    RunCommandOutput(env_ + "setxkbmap cz");
    ASSERT_NE(RunCommandOutput(env_ + "setxkbmap -query").find("cz"), std::string::npos);
    SetScreenBackend(std::make_unique<TX11Backend>(display_->Name()));
    x11_ = &dynamic_cast<TX11Backend&>(GetScreenBackend());
  }
  void TearDown() override {
    if (x11_) {
      Drain();
      SetScreenBackend(std::make_unique<THeadlessBackend>());
    }
  }

  // Gives the form's X window the focus and runs xdotool's typing
  // commands, while the loop serves the display.
  void TypeInto(TForm* form, TWinControl* control, const std::vector<std::string>& commands) {
    control->SetFocus();
    Settle(*x11_);
    const std::string xid = std::to_string(x11_->NativeWindow(form->Handle()));
    std::string script = env_ + "xdotool windowfocus --sync " + xid;
    for (const std::string& c : commands) script += " && " + env_ + "xdotool " + c;
    // The loop serves the display until the commands end (at most 30 s,
    // for a slow machine), then what they typed is taken.
    std::atomic<bool> done{false};
    std::thread runner([&] {
      RunCommandOutput(script);
      done = true;
    });
    for (int i = 0; i < 3000 && !done; ++i) {
      x11_->ProcessEvents();
      Drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    runner.join();
    Settle(*x11_);
    for (int i = 0; i < 1000 && x11_->HasQueuedEvents(); ++i) {
      x11_->ProcessEvents();
      Drain();
    }
    Settle(*x11_);
  }
  void Save(const TRect& area, const std::string& name) {
    std::filesystem::create_directories("artifacts");
    x11_->CaptureScreen(area).SaveToFile("artifacts/" + name + ".png");
  }

  std::unique_ptr<TPrivateDisplay> display_;
  std::string env_;
  TX11Backend* x11_ = nullptr;
};

TEST_F(SkinEditsOnX11, CzechLettersTypedOnTheCzechLayoutArrive) {
  auto form = std::make_unique<TForm>(nullptr);
  form->SetBorderStyle(bsNone);
  form->SetBounds(40, 40, 360, 220);
  auto* edit = new TscEdit(form.get());
  edit->SetParent(form.get());
  edit->SetBounds(10, 10, 330, 21);
  auto* memo = new TscMemo(form.get());
  memo->SetParent(form.get());
  memo->SetBounds(10, 40, 330, 80);
  auto* combo = new TscComboBox(form.get());
  combo->SetParent(form.get());
  combo->SetBounds(10, 130, 330, 21);
  combo->Items()->Add("jetel luční");
  form->Show();
  for (int i = 0; i < 3; ++i) Settle(*x11_);

  // "Příliš žluťoučký kůň úpěl ďábelské ódy" as a Czech user types it:
  // ř í š ž č ý ů ú ě á é on their own keys, ť ň ď with the caron dead key
  // and ó with the acute one. (xdotool commands; the text is UTF-8.)
  const std::vector<std::string> keys = {"type 'P\xc5\x99\xc3\xadli\xc5\xa1 \xc5\xbelu'",
                                         "key dead_caron t",
                                         "type 'ou\xc4\x8dk\xc3\xbd k\xc5\xaf'",
                                         "key dead_caron n",
                                         "type ' \xc3\xbap\xc4\x9bl '",
                                         "key dead_caron d",
                                         "type '\xc3\xa1\x62\x65lsk\xc3\xa9 '",
                                         "key dead_acute o",
                                         "type dy"};
  const std::string expected = "Příliš žluťoučký kůň úpěl ďábelské ódy";
  TypeInto(form.get(), edit, keys);
  EXPECT_EQ(edit->GetText(), expected);
  TypeInto(form.get(), memo, keys);
  EXPECT_EQ(memo->GetText(), expected);
  TypeInto(form.get(), combo, keys);
  EXPECT_EQ(combo->GetText(), expected);
  // y and z change places on the Czech layout.
  edit->SetText("");
  TypeInto(form.get(), edit, {"type zy"});
  EXPECT_EQ(edit->GetText(), "zy");
  EXPECT_EQ(RunCommandOutput(env_ + "xdotool getwindowfocus"),
            std::to_string(x11_->NativeWindow(form->Handle())) + "\n");
  EXPECT_EQ(x11_->ErrorCount(), 0);
}

TEST_F(SkinEditsOnX11, CtrlCInTheMessageDialogReachesTheClipboardAsUtf8) {
  TscMessageDialog dialog(nullptr);
  dialog.SetCaption("Tervan05 - mixolvar");
  dialog.SetText("Uložit změny ceníku zákazníka?");
  dialog.SetIconType(scHelp);
  dialog.SetButtonCount(2);
  dialog.SetButton1Caption("ano");
  dialog.SetButton2Caption("storno");
  std::string copied;
  std::thread user;
  std::unique_ptr<TTimer> timer, guard;
  dialog.OnFormBuilt = [&](TForm* form) {
    // Should the keys not come, the dialog is closed after 20 s.
    guard = std::make_unique<TTimer>(nullptr);
    guard->SetInterval(20000);
    guard->OnTimer = [&, form](TObject*) {
      guard->SetEnabled(false);
      form->SetModalResult(mrAbort);
    };
    timer = std::make_unique<TTimer>(nullptr);
    timer->SetInterval(300);
    timer->OnTimer = [&, form](TObject*) {
      timer->SetEnabled(false);
      const std::string xid = std::to_string(x11_->NativeWindow(form->Handle()));
      // Another program's part: the keys, then reading the clipboard while
      // the dialog's loop answers it, then Esc.
      user = std::thread([&, xid] {
        RunCommandOutput(env_ + "xdotool windowfocus --sync " + xid + " key ctrl+c");
        copied = RunCommandOutput(env_ + "timeout 10 xclip -o -selection clipboard -t UTF8_STRING");
        RunCommandOutput(env_ + "xdotool key Escape");
      });
    };
  };
  const TModalResult result = dialog.Execute();
  if (user.joinable()) user.join();
  EXPECT_EQ(result, mrCancel) << "Esc: the cancel button";
  const std::string expected = Cp1250ToUtf8(MessageDialogClipboardText(
      "Tervan05 - mixolvar", "Uložit změny ceníku zákazníka?", {"storno", "ano"}));
  EXPECT_EQ(copied, expected);
}

// The controls and the two dialogs in every look, kept as pictures.
TEST_F(SkinEditsOnX11, PicturesOfEveryLook) {
  for (TscUIStyle look : {MacOS, WinXP, DeepBlue, Protein, BlueGlass}) {
    const std::string name = UIStyleNames()[look];
    SCOPED_TRACE(name);
    {
      auto form = std::make_unique<TForm>(nullptr);
      form->SetBorderStyle(bsNone);
      form->SetColor(static_cast<TColor>(15263976));
      form->SetBounds(20, 20, 460, 250);
      auto* edit = new TscEdit(form.get());
      edit->SetParent(form.get());
      edit->SetBounds(12, 12, 200, 21);
      edit->SetText("Směs jarní");
      auto* number = new TscNumberEdit(form.get());
      number->SetParent(form.get());
      number->SetBounds(12, 42, 95, 21);
      number->SetValue(1234.5);
      auto* spin = new TscSpinEdit(form.get());
      spin->SetParent(form.get());
      spin->SetBounds(117, 42, 95, 21);
      spin->SetMaxValue(99);
      spin->SetValue(2);
      auto* combo = new TscComboBox(form.get());
      combo->SetParent(form.get());
      combo->SetBounds(12, 72, 200, 21);
      combo->Items()->Add("Zemědělské družstvo Hrabětice");
      combo->SetItemIndex(0);
      auto* off = new TscComboBox(form.get());
      off->SetParent(form.get());
      off->SetBounds(12, 102, 200, 21);
      off->SetStyle(csDropDownList);
      off->Items()->Add("zakázáno");
      off->SetItemIndex(0);
      off->SetEnabled(false);
      auto* list = new TscListBox(form.get());
      list->SetParent(form.get());
      list->SetBounds(232, 12, 210, 111);
      for (int i = 1; i <= 12; ++i) list->Items()->Add("Kostřava luční " + std::to_string(i));
      list->SetItemIndex(2);
      auto* bar = new TscScrollBar(form.get());
      bar->SetParent(form.get());
      bar->SetWidth(16);
      list->SetVScrollBar(bar);
      auto* memo = new TscMemo(form.get());
      memo->SetParent(form.get());
      memo->SetBounds(12, 135, 430, 100);
      memo->SetWordWrap(false);
      std::string text;
      for (int i = 1; i <= 10; ++i)
        text += "Řádek " + std::to_string(i) + " poznámky k nabídce směsi pro zákazníka\r\n";
      memo->SetText(text);
      auto* vbar = new TscScrollBar(form.get());
      vbar->SetParent(form.get());
      vbar->SetWidth(16);
      auto* hbar = new TscScrollBar(form.get());
      hbar->SetParent(form.get());
      hbar->SetHeight(16);
      memo->SetVScrollBar(vbar);
      memo->SetHScrollBar(hbar);
      SpreadUIStyle(form.get(), look, nullptr);
      form->Show();
      for (int i = 0; i < 4; ++i) Settle(*x11_);
      Save(form->BoundsRect(), "skin_edits_" + name);
      EXPECT_EQ(combo->UIStyle(), look);
      EXPECT_TRUE(bar->Visible());
    }
    Drain();

    // The dialogs, each shown until its picture is taken.
    auto snap = [&](TForm* form, const std::string& file) {
      auto* timer = new TTimer(form);
      timer->SetInterval(400);
      timer->OnTimer = [this, form, timer, file](TObject*) {
        timer->SetEnabled(false);
        Settle(*x11_);
        Save(GetWindowRect(form->Handle()), file);
        form->SetModalResult(mrCancel);
      };
    };
    TscMessageDialog message(nullptr);
    message.SetUIStyle(look);
    message.SetCaption("Mixolvar");
    message.SetText("Směs \"jarní\" není uložena. Uložit ji před zavřením formuláře?");
    message.SetIconType(scHelp);
    message.SetButtonCount(3);
    message.SetButton1Caption("ano");
    message.SetButton2Caption("ne");
    message.SetButton3Caption("storno");
    message.SetButton1ModalResult(mrYes);
    message.SetButton2ModalResult(mrNo);
    message.OnFormBuilt = [&](TForm* f) { snap(f, "skin_message_dialog_" + name); };
    EXPECT_EQ(message.Execute(), mrCancel);
    TscInputDialog input(nullptr);
    input.SetUIStyle(look);
    input.SetCaption("Tervan05 - mixolvar");
    input.SetPromptText("Název směsi:");
    input.SetValueText("jarní 2026");
    input.SetButtonOKCaption("uložit");
    input.SetButtonCancelCaption("storno");
    input.OnFormBuilt = [&](TForm* f) { snap(f, "skin_input_dialog_" + name); };
    EXPECT_EQ(input.Execute(), mrCancel);
    Drain();
  }
  EXPECT_EQ(x11_->ErrorCount(), 0);
}

}  // namespace
