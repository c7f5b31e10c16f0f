// The salesperson's road to an offer through the program itself, on an X
// display of its own with a window manager (run where MX_TEST_WM_DISPLAY
// says the tests have one), driven by xdotool: the price list's preview
// printed on a machine without printers (said in Czech), a saved mixture
// loaded, "do nabídky" with its questions answered, the offer previewed in
// the output form (its address book behind "…" closing on Esc and on a
// click elsewhere, as a drop-down list does), its PDF saved with "do složky" into a folder "nabídky"
// made with the folder dialog's new-folder button (after a name with "/"
// was refused in Czech), the output form closed and the offer kept. The program is installed in a
// folder whose name holds Czech letters. The offer table is read by the mariadb client, the PDF by
// qpdf; screenshots are kept as artifacts. MX_TEST_ROAD_DISPLAY may name a display with a window
// manager for this test alone; otherwise it starts one of its own.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "platform/rtl/code_page.h"
#include "tests/app/app_support.h"
#include "tests/app/main_form/form_support.h"
#include "tests/db/drivers/mysql/test_server.h"
#include "tests/support/x11_test_support.h"
#include "tests/export/external_tools.h"

// Last: its macros (Bool, None) would meet the names of the headers above.
#include <X11/Xlib.h>

namespace {

// The program's windows' skinned frame: its border on the left and its
// title bar above the controls (the MacOS look).
constexpr int kFrameLeft = 3;
constexpr int kTitleArea = 23;

// A decimal as the client prints a double: no trailing zeros.
std::string Number(std::string text) {
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  return text;
}

class OfferRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("MX_TEST_WM_DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "MX_TEST_WM_DISPLAY names no display";
    if (RunCommand("command -v xdotool && command -v twm && command -v Xvfb").status != 0)
      GTEST_SKIP() << "no xdotool, twm or Xvfb";
    // A display of this test's own: the one MX_TEST_ROAD_DISPLAY names
    // (with a window manager), else one started here.
    const char* own = std::getenv("MX_TEST_ROAD_DISPLAY");
    if (own && *own) {
      display_ = own;
    } else {
      desktop_ = std::make_unique<TPrivateDisplay>(true);
      display_ = desktop_->Name();
    }
    ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
    MX_REQUIRE_FORM_DEMO();
  }

  // xdotool reads typed text in the locale's encoding: UTF-8.
  CommandResult X(const std::string& args) {
    return RunCommand("DISPLAY=" + ShellQuote(display_) + " LC_ALL=C.UTF-8 xdotool " + args);
  }
  // The visible window of exactly this caption ("" when none came up). By
  // default it waits about a minute: on a small, busy machine under the
  // sanitizers the program shows a form that long after the click for it.
  std::string Window(const std::string& caption, int tries = 250) {
    // The test's texts are cp1250, the window names UTF-8: a letter
    // outside ASCII matches any one or two bytes.
    std::string pattern;
    for (unsigned char c : caption) pattern += c < 0x80 ? std::string(1, c) : std::string("..?");
    for (int i = 0; i < tries; ++i) {
      CommandResult found = X("search --onlyvisible --name " + ShellQuote("^" + pattern + "$"));
      if (found.status == 0 && !found.output.empty())
        return found.output.substr(0, found.output.find('\n'));
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return "";
  }
  // Clicks at x, y of the window (the pointer stays there, so the window
  // manager gives it the keys).
  void ClickAt(const std::string& window, int x, int y) {
    X("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
      " click 1");
    Settle();
  }
  void PointAt(const std::string& window) {
    X("mousemove --window " + window + " 30 30");
    Settle();
  }
  void Keys(const std::string& keys) {
    X("key --delay 30 " + keys);
    Settle();
  }
  void Type(const std::string& text) {
    KeepKeysFor(text);
    X("type --delay 40 " + ShellQuote(text));
    Settle();
  }
  // xdotool types a letter that no key of the display gives by binding a
  // spare key to it for the moment of the press: a busy program reads the
  // press after the key was given back, and the letter is lost. Every
  // letter beyond ASCII of `text` (UTF-8) is bound here to a spare key of
  // its own for good, so that xdotool finds it on the keyboard.
  void KeepKeysFor(const std::string& text) {
    Display* dpy = XOpenDisplay(display_.c_str());
    if (!dpy) {
      ADD_FAILURE() << "cannot open " << display_;
      return;
    }
    int low = 0, high = 0, width = 0;
    XDisplayKeycodes(dpy, &low, &high);
    KeySym* map = XGetKeyboardMapping(dpy, static_cast<KeyCode>(low), high - low + 1, &width);
    const auto keys = [&](int code) { return map + (code - low) * width; };
    const auto bound = [&](KeySym sym) {
      return std::find(keys(low), keys(high + 1), sym) != keys(high + 1);
    };
    int spare = high;
    for (const char16_t letter : Cp1250ToUtf16(Utf8ToCp1250(text))) {
      if (letter < 0x80) continue;
      // Latin-1 letters are their own key symbols, the others the Unicode ones.
      KeySym sym = letter < 0x100 ? letter : 0x01000000 | letter;
      if (bound(sym)) continue;
      while (spare >= low &&
             std::any_of(keys(spare), keys(spare + 1), [](KeySym k) { return k != NoSymbol; }))
        --spare;
      if (spare < low) {
        ADD_FAILURE() << "no spare key for " << static_cast<int>(letter);
        break;
      }
      XChangeKeyboardMapping(dpy, spare, 1, &sym, 1);
      keys(spare)[0] = sym;
    }
    XSync(dpy, False);
    XFree(map);
    XCloseDisplay(dpy);
  }
  static void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(500)); }
  void Shot(const std::string& name) {
    RunCommand("import -display " + ShellQuote(display_) + " -window root -resize 50% " +
               ShellQuote(ArtifactDir() + name));
  }
  // The text of the message dialog `Caption` up now, copied by Ctrl+C ("" when
  // none came); the dialog stays open.
  std::string MessageText(const std::string& Caption) {
    const std::string dialog = Window(Caption, 50);
    if (dialog.empty()) return "";
    PointAt(dialog);
    RunCommand("DISPLAY=" + ShellQuote(display_) +
               " xclip -selection clipboard -i /dev/null >/dev/null 2>&1");
    Keys("ctrl+c");
    const CommandResult clip =
        RunCommand("DISPLAY=" + ShellQuote(display_) + " xclip -selection clipboard -o");
    return clip.status == 0 ? clip.output : "";
  }
  // The first line of the answer.
  std::string Query(const std::string& sql) {
    CommandResult r =
        TestServerClient().TryRun(FormDemo().Name(), "SET CHARACTER SET cp1250;\n" + sql, "cp1250");
    return r.output.substr(0, r.output.find('\n'));
  }
  // Polls until `sql` gives `expected` (at most 20 s); the last answer.
  std::string WaitFor(const std::string& sql, const std::string& expected) {
    std::string last;
    for (int i = 0; i < 100; ++i) {
      CommandResult r = TestServerClient().TryRun(FormDemo().Name(),
                                                  "SET CHARACTER SET cp1250;\n" + sql, "cp1250");
      last = r.status == 0 ? r.output.substr(0, r.output.find('\n')) : "(" + r.output + ")";
      if (last == expected) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return last;
  }

  std::unique_ptr<TPrivateDisplay> desktop_;
  std::string display_;
};

TEST_F(OfferRoadTest, SavedMixtureToOfferPreviewAndPdf) {
  const TestServer& server = TestServer::Get();
  const std::string logOn =
      "[LogOn]\nIP=" + server.Host + "\nUser=" + server.User + "\nPassword=" + server.Password +
      "\nSQLport=" + std::to_string(server.Port) + "\nDatabase=" + FormDemo().Name() + "\n";
  Workstation ws;
  ws.Pc = "72";
  ws.SaleWrite = true;
  // Every file of the program is reached through a folder with Czech
  // letters: its ini files, the workstation's, the letterhead's.
  ProgramInstall install("mixolvar", ws, logOn, "Obchod Říčany/prog/");
  std::ofstream(install.Folder() + "emailadr.txt") << "nakup@agro.test;Agro Test;12345678\r\n";
  // The letterhead of the service folder beside the program's folder.
  const std::string service = install.Folder() + "../dispo05/";
  RunCommand("mkdir -p " + ShellQuote(service));
  std::ofstream(service + "vtervan.ini")
      << "[TServisni]\nScEdit2_text=Osiva Vysočina, s.r.o.\n"
         "ScEdit4_text=Havlíčkova 12, 586 01 Jihlava\nScEdit5_text=IČO 25312341\n";
  TestServerClient().TryRun(FormDemo().Name(), "drop table if exists _72_nsmes", "cp1250");
  // A machine without printers: the program's print server is nowhere.
  const char* cups = std::getenv("CUPS_SERVER");
  const std::string cupsBefore = cups ? cups : "";
  setenv("CUPS_SERVER", (install.Folder() + "no-cups.sock").c_str(), 1);
  const pid_t pid = install.Start({"/S"}, display_);
  if (cups)
    setenv("CUPS_SERVER", cupsBefore.c_str(), 1);
  else
    unsetenv("CUPS_SERVER");
  ASSERT_GT(pid, 0);
  // The program starts its work tables first: on a small, busy machine under the
  // sanitizers that takes well over half a minute.
  const std::string main = Window("Tervan05 - mixolvar - definice cen", 600);
  ASSERT_FALSE(main.empty()) << install.Output();
  ASSERT_EQ(WaitFor("select count(*) > 0 from _72_kvyber2", "1"), "1") << install.Output();
  Settle();

  // "tisk cen": the price list's preview; its "Tisk" says in Czech that
  // there is no printer, and in its detail that the print service lists
  // none; "Zavřít".
  ClickAt(main, kFrameLeft + 411 + 442 + 43, kTitleArea + 48 + 12);
  const std::string preview = Window("Náhled tisku - Aktuální ceny zákazníka");
  ASSERT_FALSE(preview.empty()) << install.Output();
  Settle();
  ClickAt(preview, 400 + 35, 5 + 12);  // "Tisk"
  const std::string noPrinter = MessageText("Tervan05 - mixolvar");
  Shot("offer_road_no_printer.png");
  EXPECT_NE(noPrinter.find(
                Cp1250ToUtf8("Tisk se nezdařil: v počítači není nainstalována žádná tiskárna.")),
            std::string::npos)
      << noPrinter;
  EXPECT_NE(noPrinter.find(Cp1250ToUtf8("Podrobnosti: Tisková služba neuvádí žádnou tiskárnu.")),
            std::string::npos)
      << noPrinter;
  Keys("Return");
  ClickAt(preview, 474 + 35, 5 + 12);  // "Zavřít"

  // "Luční směs Vysočina" chosen in the mixture box and loaded.
  ClickAt(main, kFrameLeft + 8 + 100, kTitleArea + 520 + 10);
  Keys("Escape Down Down Down");
  std::string dialog;
  for (int attempt = 0; attempt < 3 && dialog.empty(); ++attempt) {
    ClickAt(main, kFrameLeft + 40, kTitleArea + 505);
    ClickAt(main, kFrameLeft + 306 + 48, kTitleArea + 518 + 12);
    dialog = Window("Tervan05 - mixolvar", 25);
  }
  ASSERT_FALSE(dialog.empty()) << "no question";
  PointAt(dialog);
  Keys("Return");
  ASSERT_EQ(WaitFor("select group_concat(procent order by id) from _72_psmes", "50,30,20"),
            "50,30,20")
      << install.Output();
  Shot("offer_road_mixture.png");
  // The running sale price, proposed as the offer's price.
  const std::string proposed =
      Query("select sum(round(pc / 100 * procent, 2)) from _72_psmes");

  // The customer typed into the customer box.
  ClickAt(main, kFrameLeft + 411 + 8 + 100, kTitleArea + 50 + 10);
  Type("Agro Test a.s.");
  // "do nabídky": confirmed, quantity 2.5, the running price kept, an
  // extra text, "tisk nabídky".
  ClickAt(main, kFrameLeft + 88 + 38, kTitleArea + 556 + 12);
  dialog = Window("Tervan05 - mixolvar");
  ASSERT_FALSE(dialog.empty()) << "no confirmation";
  Shot("offer_road_confirm.png");
  PointAt(dialog);
  Keys("Return");
  dialog = Window("Tervan05 - mixolvar");
  ASSERT_FALSE(dialog.empty()) << "no quantity prompt";
  PointAt(dialog);
  Keys("End BackSpace BackSpace BackSpace BackSpace BackSpace");
  Type("2.5");
  Shot("offer_road_quantity.png");
  Keys("Return");
  dialog = Window("Tervan05 - mixolvar");
  ASSERT_FALSE(dialog.empty()) << "no price prompt";
  PointAt(dialog);
  Keys("Return");
  dialog = Window("Doplnit text");
  ASSERT_FALSE(dialog.empty()) << "no extra-text dialog";
  PointAt(dialog);
  Keys("ctrl+a BackSpace");
  Type("Platnost nabidky 30 dni; ceny bez DPH.");
  Shot("offer_road_extra.png");
  ClickAt(dialog, kFrameLeft + 250 + 38, kTitleArea + 156 + 12);  // "doplnit"
  dialog = Window("Mixolvar");
  ASSERT_FALSE(dialog.empty()) << "no choice";
  Shot("offer_road_choice.png");
  PointAt(dialog);
  Keys("Tab Return");  // the second button: "tisk nabídky"
  EXPECT_EQ(WaitFor("select pc, cena, naz_dru from _72_nsmes where naz_odru = 'konec'",
                    "2.5\t" + Number(proposed) + "\tkg"),
            "2.5\t" + Number(proposed) + "\tkg");

  // The output form with the offer's page.
  const std::string output = Window("Tervan05 tisk - náhled výstupu");
  ASSERT_FALSE(output.empty()) << install.Output();
  Settle();
  Shot("offer_road_preview.png");
  // "…" drops the address book under the e-mail field; a double click on
  // its entry fills the field. Dropped again, Esc closes it, and so does a
  // click elsewhere (on the label above the field): a double click where
  // the entry was then fills nothing.
  const auto at = [&](int x, int y) {
    return "mousemove --window " + output + " " + std::to_string(kFrameLeft + x) + " " +
           std::to_string(kTitleArea + y);
  };
  const auto dropBook = [&] {
    X(at(164 + 12, 206 + 12) + " click 1");  // "…"
    Settle();
  };
  const auto chooseEntry = [&] {
    X(at(8 + 50, 232 + 14 + 7) + " click --repeat 2 --delay 80 1");  // the first entry
    Settle();
  };
  // The e-mail field's text (a click into it closes the list too).
  const auto address = [&] {
    RunCommand("DISPLAY=" + ShellQuote(display_) +
               " xclip -selection clipboard -i /dev/null >/dev/null 2>&1");
    X(at(8 + 70, 208 + 10) + " click 1");
    Settle();
    Keys("ctrl+a ctrl+c");
    const CommandResult clip =
        RunCommand("DISPLAY=" + ShellQuote(display_) + " xclip -selection clipboard -o");
    return clip.status == 0 ? clip.output : "";
  };
  dropBook();
  Settle();
  Shot("offer_road_address_book.png");
  chooseEntry();
  ASSERT_EQ(address(), "nakup@agro.test") << "the entry was not where it was looked for";
  Keys("ctrl+a BackSpace");
  ASSERT_EQ(address(), "");
  dropBook();
  Keys("Escape");
  Shot("offer_road_address_book_escape.png");
  chooseEntry();
  EXPECT_EQ(address(), "") << "Esc did not close the list";
  dropBook();
  X(at(30, 196) + " click 1");  // the label "E-mail"
  Settle();
  Shot("offer_road_address_book_elsewhere.png");
  chooseEntry();
  EXPECT_EQ(address(), "") << "a click elsewhere did not close the list";
  // "do složky": the folder dialog starts in the program's folder; its
  // "Nová složka" makes "nabídky" there, which is opened; OK.
  ClickAt(output, kFrameLeft + 8 + 90, kTitleArea + 466 + 12);
  const std::string folderDialog = Window("Tervan05 - složka pro doklad");
  ASSERT_FALSE(folderDialog.empty()) << "no folder dialog";
  Shot("offer_road_folder.png");
  // "Nová složka", the name typed, Enter.
  auto newFolder = [&](const std::string& name) {
    ClickAt(folderDialog, 302 + 43, 225 + 12);
    dialog = Window("Nová složka");
    ASSERT_FALSE(dialog.empty()) << "no new-folder prompt";
    PointAt(dialog);
    Type(Cp1250ToUtf8(name));
    Shot("offer_road_new_folder.png");
    Keys("Return");
  };
  // A name with "/" would reach into another folder: refused in Czech.
  newFolder("nabídky/2026");
  const std::string slash = MessageText("Tervan05");
  Shot("offer_road_folder_slash.png");
  EXPECT_NE(slash.find(Cp1250ToUtf8("název složky nesmí obsahovat znak \"/\"")), std::string::npos)
      << slash;
  EXPECT_EQ(slash.find("IO-Error"), std::string::npos) << slash;
  Keys("Return");
  PointAt(folderDialog);
  newFolder("nabídky");
  Shot("offer_road_folder_made.png");
  ClickAt(folderDialog, 302 + 43, 20 + 12);  // OK
  dialog = Window("Tervan05");
  ASSERT_FALSE(dialog.empty()) << "no confirmation of the PDF";
  Shot("offer_road_saved.png");
  const std::string pdf = install.Folder() + Cp1250ToUtf8("nabídky/") + "nabmxv.PDF";
  EXPECT_EQ(RunCommand("qpdf --check " + ShellQuote(pdf)).status, 0) << install.Output();
  PointAt(dialog);
  Keys("Return");
  // "zpět": then no XLS, and the offer kept.
  ClickAt(output, kFrameLeft + 100 + 44, kTitleArea + 550 + 12);
  for (int i = 0; i < 2; ++i) {
    dialog = Window("Tervan05 - mixolvar");
    ASSERT_FALSE(dialog.empty()) << "question " << i;
    PointAt(dialog);
    Keys("Escape");
  }
  EXPECT_EQ(WaitFor("select count(*) from _72_nsmes where naz_odru = 'konec'", "1"), "1");
  install.Kill(pid);
}

}  // namespace
