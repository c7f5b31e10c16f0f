#pragma once
// The program itself on an X display of its own with a window manager (run
// where MX_TEST_WM_DISPLAY says the tests have one), driven by xdotool as
// a salesperson drives it: what the desktop cases of the program share.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "tests/app/app_support.h"
#include "tests/app/main_form/form_support.h"
#include "tests/db/drivers/mysql/test_server.h"
#include "tests/export/external_tools.h"
#include "tests/support/x11_test_support.h"

class ProgramDesktopTest : public ::testing::Test {
 protected:
  // The main window's skinned frame: its border on the left and its title
  // bar above the controls (the MacOS look).
  static constexpr int kFrameLeft = 3;
  static constexpr int kTitleArea = 23;
  // The mixture grid: at 8, its indicator, druh (100), odrůda (90), st.
  // (30) and the percentage; rows of 18 pixels under the 19-pixel title row.
  static constexpr int kMixShareX = 8 + 12 + 101 + 91 + 31 + 25, kMixRow1Y = 26 + 19 + 9,
                       kRowH = 18;

  void SetUp() override {
    const char* display = std::getenv("MX_TEST_WM_DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "MX_TEST_WM_DISPLAY names no display";
    if (RunCommand("command -v xdotool && command -v twm && command -v Xvfb").status != 0)
      GTEST_SKIP() << "no xdotool, twm or Xvfb";
    desktop_ = std::make_unique<TPrivateDisplay>(true, "1280x1024x24", clickPlacement_);
    display_ = desktop_->Name();
    ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
    MX_REQUIRE_FORM_DEMO();
  }

  // The settings section that logs a copy on to the demo database.
  static std::string LogOn() {
    const TestServer& server = TestServer::Get();
    return "[LogOn]\nIP=" + server.Host + "\nUser=" + server.User +
           "\nPassword=" + server.Password + "\nSQLport=" + std::to_string(server.Port) +
           "\nDatabase=" + FormDemo().Name() + "\n";
  }

  CommandResult X(const std::string& args) {
    return RunCommand("DISPLAY=" + ShellQuote(display_) + " xdotool " + args);
  }
  // The program makes its work tables before it shows its window: on a small,
  // busy machine under the sanitizers that takes well over half a minute.
  std::string FindWindow() {
    for (int i = 0; i < 600; ++i) {
      CommandResult found =
          X("search --onlyvisible --name \"^Tervan05 - mixolvar - definice cen$\"");
      if (found.status == 0 && !found.output.empty())
        return found.output.substr(0, found.output.find('\n'));
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return "";
  }
  int WindowWidth() {
    CommandResult g = X("getwindowgeometry " + window_);
    const std::size_t at = g.output.find("Geometry: ");
    return at == std::string::npos ? -1 : std::stoi(g.output.substr(at + 10));
  }
  // The window's width once it is `expected` (a busy program resizes its
  // window well after the click that asked for it), or the width it has
  // after half a minute.
  int WindowWidthOnceItIs(int expected) {
    int width = WindowWidth();
    for (int i = 0; i < 60 && width != expected; ++i) {
      Settle();
      width = WindowWidth();
    }
    return width;
  }
  // At a point of the main window's controls (as designed, below the
  // skinned title bar).
  std::string At(int x, int y) {
    return "mousemove --window " + window_ + " " + std::to_string(x + kFrameLeft) + " " +
           std::to_string(y + kTitleArea);
  }
  void ClickAt(int x, int y, int button = 1) {
    X(At(x, y) + " click " + std::to_string(button));
    Settle();
  }
  void Keys(const std::string& keys) {
    X("key --delay 30 " + keys);
    Settle();
  }
  void Type(const std::string& text) {
    X("type --delay 40 -- " + ShellQuote(text));  // a text may begin with "-"
    Settle();
  }
  // How long a case waits for what the program is to show or do: on a
  // small machine that other work shares, the program under the
  // sanitizers may answer a key half a minute or more after it was
  // pressed. A wait ends as soon as what it waits for is there.
  static constexpr auto kPatience = std::chrono::seconds(150);
  // `tries` of the waits below: until what is waited for comes, within
  // kPatience. (A number of looks instead makes a short wait, for what is
  // not to come.)
  static constexpr int kUntilItComes = 0;

  // The visible window captioned `Caption` (UTF-8) once it is up, "" when
  // none came within `tries` looks.
  std::string WindowNamed(const std::string& Caption, int tries = kUntilItComes) {
    const auto end = std::chrono::steady_clock::now() + kPatience;
    for (int i = 0; tries == kUntilItComes ? std::chrono::steady_clock::now() < end : i < tries;
         ++i) {
      CommandResult found = X("search --onlyvisible --name \"^" + Caption + "$\"");
      if (found.status == 0 && !found.output.empty())
        return found.output.substr(0, found.output.find('\n'));
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return "";
  }
  // Whether the X window `window` is shown (mapped) now.
  bool Shown(const std::string& window) {
    return RunCommand("DISPLAY=" + ShellQuote(display_) + " xwininfo -id " + window +
                      " 2>/dev/null")
               .output.find("IsViewable") != std::string::npos;
  }
  // Points at a dialog captioned `Caption` once it is up (the window
  // manager gives it the keys); false when none came.
  bool ToDialog(const std::string& Caption = "Tervan05 - mixolvar", int tries = kUntilItComes) {
    const std::string window = WindowNamed(Caption, tries);
    if (window.empty()) return false;
    X("mousemove --window " + window + " 30 30");
    Settle();
    dialog_ = window;
    return true;
  }
  // Presses `keys` in the dialog ToDialog pointed at last and waits until
  // that dialog is gone: the next dialog of the same caption (a message
  // after a prompt) is then the next one, not this one still up, and a
  // click meant for the main window does not meet this one. False when it
  // stayed (within kPatience).
  bool Dismiss(const std::string& keys = "Return") {
    Keys(keys);
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (!dialog_.empty() && Shown(dialog_)) {
      if (std::chrono::steady_clock::now() >= end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return true;
  }
  // What the display's clipboard holds ("" when xclip cannot read it).
  std::string Clipboard() {
    const CommandResult clip =
        RunCommand("DISPLAY=" + ShellQuote(display_) + " xclip -selection clipboard -o");
    return clip.status == 0 ? clip.output : "";
  }
  // Empties the clipboard. (xclip stays to serve what it put there: its
  // streams go nowhere.)
  void ClearClipboard() {
    RunCommand("DISPLAY=" + ShellQuote(display_) +
               " xclip -selection clipboard -i /dev/null >/dev/null 2>&1");
  }
  // The text of the message dialog captioned `Caption` up now, copied by
  // Ctrl+C ("" when no dialog came within `tries` looks); the dialog stays
  // open.
  std::string MessageText(int tries = kUntilItComes,
                          const std::string& Caption = "Tervan05 - mixolvar") {
    if (!ToDialog(Caption, tries)) return "";
    ClearClipboard();
    Keys("ctrl+c");
    return Clipboard();
  }
  // The text of the main window's control at x, y that takes the keys when
  // clicked (a grid cell opened by F2, an edit), all of it copied; the
  // grid's editor is closed again without a change. "" when nothing gave a
  // text.
  std::string TextAt(int x, int y, bool GridCell) {
    ClearClipboard();
    ClickAt(x, y);
    Keys(GridCell ? "F2 ctrl+a ctrl+c Escape" : "ctrl+a ctrl+c");
    return Clipboard();
  }
  // "do nabídky" for the mixture shown: confirmed, the quantity and the
  // price proposed taken, no extra text; the last question answered with
  // `ChoiceKeys` ("Return": "připojit", "Tab Return": "tisk nabídky").
  // False (after a failure) when a dialog did not come.
  bool OfferMixture(const std::string& ChoiceKeys) {
    ClickAt(93 + 38, 556 + 12);
    for (const char* step : {"confirmation", "quantity", "price"}) {
      if (!ToDialog() || !Dismiss("Return")) {
        ADD_FAILURE() << "no " << step << ", or it stayed";
        return false;
      }
    }
    if (!ToDialog("Doplnit text") || !Dismiss("Escape")) {
      ADD_FAILURE() << "no extra-text dialog, or it stayed";
      return false;
    }
    if (!ToDialog("Mixolvar")) {
      ADD_FAILURE() << "no choice";
      return false;
    }
    Keys(ChoiceKeys);
    return true;
  }
  // "načíst směs" pressed until its question is up (a busy machine may lose
  // the first click to the box's list), then pointed at; false when none came.
  bool LoadMixture() {
    for (int attempt = 0; attempt < 3; ++attempt) {
      ClickAt(40, 505);  // beside the box: a list it dropped down closes
      ClickAt(306 + 48, 518 + 12);
      if (ToDialog("Tervan05 - mixolvar", 25)) return true;
    }
    return false;
  }
  // The customer box's item of customer `Ico` chosen by the keyboard, as far
  // down the box as the box lists it; `value` answers a query on the
  // database the program uses.
  void ChooseCustomer(const std::string& Ico,
                      const std::function<std::string(const std::string&)>& value) {
    const std::string item = value(
        "select count(*) + 1 from adresar where lic_vnitro <> 'N' and concat(nazevpodni, ', ', "
        "posta) < (select concat(nazevpodni, ', ', posta) from adresar where ico = '" +
        Ico + "')");
    ClickAt(411 + 8 + 100, 50 + 10);
    Keys("Escape Home");
    X("key --delay 5 --repeat " + item + " Down");
    Settle();
  }
  static void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(500)); }
  void Shot(const std::string& name) {
    RunCommand(ScreenReadCommand(display_, "root", ArtifactDir() + name));
  }
  // The first line of what the mariadb client answers (its error in
  // parentheses).
  static std::string Sql(const std::string& sql) {
    CommandResult r =
        TestServerClient().TryRun(FormDemo().Name(), "SET CHARACTER SET cp1250;\n" + sql, "cp1250");
    return r.status == 0 ? r.output.substr(0, r.output.find('\n')) : "(" + r.output + ")";
  }
  // Drops the work tables of workstation `Pc`: a program ended by a kill
  // leaves them, and its price lock, to the next case.
  static void DropWorkTables(const std::string& Pc) {
    const std::string tables =
        Sql("select group_concat(table_name) from information_schema.tables where table_schema = "
            "database() and table_name like '\\_" +
            Pc + "\\_%'");
    if (!tables.empty() && tables != "NULL" && tables[0] != '(') Sql("drop table " + tables);
  }
  // Polls until `sql` gives `expected` (at most 20 s); the last answer.
  static std::string WaitFor(const std::string& sql, const std::string& expected) {
    std::string last;
    for (int i = 0; i < 100; ++i) {
      last = Sql(sql);
      if (last == expected) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return last;
  }

  // twm as on a user's desktop: a window that names no position waits for
  // a click (it never shows by itself).
  bool clickPlacement_ = false;
  std::unique_ptr<TPrivateDisplay> desktop_;
  std::string display_;
  std::string window_;
  std::string dialog_;  // the dialog ToDialog pointed at last
};
