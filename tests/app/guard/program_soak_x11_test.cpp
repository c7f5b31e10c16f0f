// The random-input soak: the program itself under a window manager,
// logged on to a private server with the demo database, gets random
// clicks, keys, price edits, customer loads, stores, searches, visits of
// its settings, its previews (the price list's, the offer's output form),
// the window manager's close of any of its windows (messages over a
// preview included), the mail command (the database server away or not),
// a second copy for the same workstation on the same display and on
// another one, keyboard-only roads (a stretch of keys with the mouse at
// rest), resizes of its main window by the window manager, "?" (its
// document in the desktop's viewer) and the catalogue strip opened and
// closed, and answers to its dialogs, while the test stops and starts the
// database server at random. The program must never end but by a
// command of its own that the keys reached (then it is started again),
// never stop answering (a checkpoint closes what is open and makes the
// main window fold its mixture channel and open it again; a program whose
// main window does not answer with no window of its own left to answer is
// frozen), a second copy must end without taking the workstation, the prices
// it stored without a word are those of its selection, read by the mariadb
// client, and at each checkpoint with the server up both running prices
// the mixture panel shows (read off a picture of the window, after a price
// typed into the mixture grid) and the sale price "do nabídky" proposes are
// the decimal sums of the mixture table's rows; the first such check of a
// run, and about every third after it, takes the offer after a price typed
// into the grid with the server away and left with Enter, and holds the
// price proposed, and the offer table's price when the offer is taken,
// against the offer's rows. A
// debugger watches the program: a run that finds an end says how the
// program ended (exit status or signal, its output, the stacks at the end),
// one that finds it not answering says where its threads stand.
//
// The run is seeded; the seed is printed so that a failure can be
// replayed: MX_SOAK_SEED=<seed>. It lasts 75 s, or MX_SOAK_SECONDS.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/gui/colors.h"
#include "platform/gui/font.h"
#include "platform/rtl/code_page.h"
#include "tests/app/guard/drawn_text.h"
#include "tests/app/guard/server_away_desktop.h"
#include "tests/export/external_tools.h"
#include "tests/net/smtp_test_support.h"
#include "tests/support/x11_test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

class ProgramSoakTest : public ServerAwayDesktopTest {
 protected:
  // The program ended by a command of its own that the keys reached (Tab
  // to a button, then Return or space): "konec", or the settings stored,
  // after which it starts anew. The debugger's stacks at the end say who
  // asked the application to end. "" for any other end.
  std::string EndAskedFor() {
    if (!install_->Watched(pid_)) return "";
    const std::string how = install_->HowItEnded(pid_);
    if (how.find("ended with exit status 0\n") == std::string::npos) return "";
    if (InStacks(how, "TForm1::Ukonitmixolvar1Click")) return "konec";
    if (InStacks(how, "TForm1::RestartForNewSettings")) return "the settings stored (a restart)";
    return "";
  }
  // Whether a frame of the debugger's stacks is in `Function`: with debug
  // information the debugger writes "in F (this=...)", without it (the
  // plain build) "in F(TObject*) ()".
  static bool InStacks(const std::string& How, const std::string& Function) {
    const std::string frame = " in " + Function;
    for (std::size_t at = How.find(frame); at != std::string::npos; at = How.find(frame, at + 1)) {
      const char next = at + frame.size() < How.size() ? How[at + frame.size()] : '\0';
      if (next == ' ' || next == '(') return true;
    }
    return false;
  }
  // After such an end: the new copy a restart started goes, the server
  // comes up and the program is started again as at the beginning. ""
  // when it runs again, else what went wrong.
  std::string StartAgain(std::vector<std::string>& Log) {
    const std::string asked = EndAskedFor();
    if (asked.empty()) return "the program ended";
    Log.push_back("the program ended by " + asked + "; started again");
    install_->EndCopiesStartedElsewhere();
    if (!server_->Running()) {
      if (!server_->Start()) return "the server did not start";
      Log.push_back("server started");
    }
    return StartSoakCopy() ? "" : "the program did not start again";
  }
  // The program started as the soak runs it, its help document in its
  // folder; its window's size then is the size "restored" gives back.
  bool StartSoakCopy() {
    if (!StartProgram("85")) return false;
    std::ofstream(install_->Folder() + "mixolvar.pdf") << "%PDF-1.1\n%%EOF\n";
    startSize_ = WindowSize();
    return true;
  }
  // The main window's width and height ({-1, -1} when unknown).
  std::pair<int, int> WindowSize() {
    const CommandResult g = X("getwindowgeometry " + window_);
    const std::size_t at = g.output.find("Geometry: ");
    int width = -1, height = -1;
    if (at != std::string::npos) std::sscanf(g.output.c_str() + at + 10, "%dx%d", &width, &height);
    return {width, height};
  }
  // How far the controls anchored to the window's bottom ("nastavení",
  // "?", "konec") moved with a resize since the start.
  int BottomShift() {
    const int height = WindowSize().second;
    return height > 0 && startSize_.second > 0 ? height - startSize_.second : 0;
  }
  // The window manager gives the main window `Width` x `Height` at `Left`,
  // `Top` of the screen.
  void PlaceMainWindow(int Left, int Top, int Width, int Height) {
    X("windowmove " + window_ + " " + std::to_string(Left) + " " + std::to_string(Top));
    X("windowsize " + window_ + " " + std::to_string(Width) + " " + std::to_string(Height));
    Settle();
  }
  std::pair<int, int> startSize_{-1, -1};
  // The viewer the desktop shows the help document in ("?"): the desktop's
  // opener, with no program of its own for the document, hands it to the
  // one BROWSER names, here a window titled after the document.
  static constexpr const char* kViewerCaption = "mixolvar.pdf";
  // The viewer the opener hands documents to (BROWSER) while it lives.
  struct ViewerCommand {
    explicit ViewerCommand(const std::string& Command) { setenv("BROWSER", Command.c_str(), 1); }
    ~ViewerCommand() { unsetenv("BROWSER"); }
    ViewerCommand(const ViewerCommand&) = delete;
    ViewerCommand& operator=(const ViewerCommand&) = delete;
  };
  // Every viewer window shown, closed by the window manager's close, until
  // no more is to come: the opener shows the viewer again once it is
  // closed (a viewer closed so ends with a failure, and the opener tries
  // once more), and an opener the program started late (busy with the one
  // before) shows its viewer late. The closing goes on while an opener the
  // running copy started is at work, for at most about half a minute. How
  // many were closed.
  int CloseViewers() {
    int closed = 0;
    for (int round = 0; round < 40; ++round) {
      const CommandResult r =
          X(std::string("search --onlyvisible --name \"^") + kViewerCaption + "$\"");
      int now = 0;
      for (const std::string& w : Lines(r.output))
        if (!w.empty()) CloseByWindowManager(w), ++now;
      closed += now;
      if (now == 0) {
        if (!OpenerAtWork()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
      }
    }
    return closed;
  }
  // Whether a desktop opener ("?" hands the document to it) that the
  // running copy started has not ended yet.
  bool OpenerAtWork() {
    const CommandResult r = RunCommand("ps -o stat=,comm= --ppid " + std::to_string(pid_));
    for (const std::string& line : Lines(r.output)) {
      const std::size_t state = line.find_first_not_of(' ');
      if (state != std::string::npos && line[state] != 'Z' &&
          line.find("xdg-open", state) != std::string::npos)
        return true;
    }
    return false;
  }
  // (A pattern: the names are UTF-8, the literals cp1250.)
  static constexpr const char* kSettingsCaption = "Mixolvar - nastaven.*";

  // The program's windows shown now besides the main window: its
  // dialogs, forms and previews (every visible window of its process).
  std::vector<std::string> OtherWindows() {
    std::vector<std::string> found;
    for (const std::string& line : ProgramWindows())
      if (line != window_) found.push_back(line);
    return found;
  }
  // Every visible window of the running copy on `Display` ("" : the soak's).
  std::vector<std::string> ProgramWindows(pid_t Pid = -1, const std::string& Display = "") {
    std::vector<std::string> found;
    const CommandResult r =
        RunCommand("DISPLAY=" + ShellQuote(Display.empty() ? display_ : Display) +
                   " xdotool search --onlyvisible --pid " + std::to_string(Pid < 0 ? pid_ : Pid));
    // Windows with a caption: forms, dialogs, previews (not a hint or an
    // open menu's list).
    for (const std::string& line : Lines(r.output))
      if (!line.empty() && !WindowName(line, Display).empty()) found.push_back(line);
    return found;
  }
  std::string WindowName(const std::string& Window, const std::string& Display = "") {
    const CommandResult r =
        RunCommand("DISPLAY=" + ShellQuote(Display.empty() ? display_ : Display) +
                   " xdotool getwindowname " + Window);
    std::string name = r.output;
    while (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
  }
  // The windows' captions, each quoted after a space ("" for none).
  std::string Captions(const std::vector<std::string>& Windows) {
    std::string shown;
    for (const std::string& w : Windows) shown += " \"" + WindowName(w) + "\"";
    return shown;
  }
  // The window manager's close (WM_DELETE_WINDOW) on the window.
  void CloseByWindowManager(const std::string& Window) {
    RunCommand("DISPLAY=" + ShellQuote(display_) + " python3 " +
               ShellQuote(SourceRoot() + "tests/app/close_window.py") + " " + Window);
    Settle();
  }
  // The main window comes back from where its close put it (the program
  // keeps running in the notification area; here, iconified): mapped
  // again, as a user restores it.
  void RestoreMainWindow() {
    const CommandResult r = X("search --name \"^Tervan05 - mixolvar - definice cen$\"");
    for (const std::string& id : Lines(r.output))
      if (!id.empty()) X("windowmap " + id);
    Settle();
  }
  // A second copy of the program for the same workstation, on the soak's
  // display or on another one: it must end by itself (a message it shows is
  // answered with Enter) and never run beside the first. "" when it ended
  // so, else what it did; `Log` gets what it said.
  std::string SecondCopy(bool Elsewhere, std::vector<std::string>& Log) {
    if (Elsewhere && !otherDisplay_) otherDisplay_ = std::make_unique<TPrivateDisplay>(false);
    const std::string display = Elsewhere ? otherDisplay_->Name() : display_;
    if (display.empty()) return "";  // no second display: nothing to try
    const pid_t copy = install_->Start({"/S"}, display);
    if (copy <= 0) return "the second copy did not start";
    int runningLooks = 0;
    for (int i = 0; i < 240; ++i) {
      if (install_->WaitExit(copy, 0.25)) return "";
      for (const std::string& w : ProgramWindows(copy, display)) {
        const std::string name = WindowName(w, display);
        if (name == kMessageCaption) {
          RunCommand("DISPLAY=" + ShellQuote(display) + " xdotool mousemove --window " + w +
                     " 20 20 key --delay 30 ctrl+c");
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
          const CommandResult said = RunCommand("DISPLAY=" + ShellQuote(display) +
                                                " xclip -selection clipboard -o 2>/dev/null");
          Log.push_back("the second copy said: " + said.output);
          RunCommand("DISPLAY=" + ShellQuote(display) + " xdotool key --delay 30 Return");
        } else if (name == "Tervan05 - mixolvar - definice cen" && ++runningLooks > 8) {
          install_->Kill(copy);
          return "a second copy for the same workstation runs beside the first (on " +
                 std::string(Elsewhere ? "another display" : "the same display") + ")";
        }
      }
    }
    install_->Kill(copy);
    return "the second copy did not end within a minute";
  }
  // The offer's output form: a saved mixture loaded for a customer, "do
  // nabídky" with its proposals, "tisk nabídky"; its window, "" when a
  // step did not come (said in `Log`).
  std::string OfferOutputForm(std::vector<std::string>& Log) {
    const std::string caption = Cp1250ToUtf8("Tervan05 tisk - náhled výstupu");
    CloseOthers();
    ClickAt(411 + 8 + 100, 50 + 10);  // a customer
    Keys("Escape Home Down Down Return");
    ClickAt(8 + 100, 520 + 10);  // a saved mixture
    Keys("Escape Down Down Down");
    if (!LoadMixture()) return Log.push_back("no question at loading"), "";
    Keys("Return");
    ClickAt(93 + 38, 556 + 12);  // "do nabídky"
    for (int step = 0; step < 3; ++step) {
      if (!ToDialog(kMessageCaption, 25))
        return Log.push_back("no question " + std::to_string(step) + " of the offer"), "";
      Keys("Return");
    }
    if (!ToDialog("Doplnit text", 25)) return Log.push_back("no extra-text dialog"), "";
    Keys("Escape");
    if (!ToDialog("Mixolvar", 25)) return Log.push_back("no choice"), "";
    Keys("Tab Return");  // "tisk nabídky"
    return WindowNamed(caption, 100);
  }
  // The output form's mail command to a fresh address, the database server
  // taken away first; what the program said ("" when no output form or no
  // message came).
  std::string SendMail(int Number, std::vector<std::string>& Log) {
    const std::string service = install_->Folder() + "../dispo05/";
    RunCommand("mkdir -p " + ShellQuote(service));
    std::ofstream(service + "vtervan.ini")
        << "[TServisni]\nScEdit9_text=" << mailHost_ << "\nScEdit10_text=nabidky@tervan.test\n";
    if (!server_->Running()) {
      if (!server_->Start()) return "";
      Log.push_back("server started");
    }
    const std::string output = OfferOutputForm(Log);
    if (output.empty()) return "";
    Settle();
    if (server_->Running()) {
      server_->Stop();
      Log.push_back("server stopped");
    }
    auto in = [&](int x, int y) {
      return "mousemove --window " + output + " " + std::to_string(kFrameLeft + x) + " " +
             std::to_string(kTitleArea + y);
    };
    const std::string address = "soak" + std::to_string(Number) + "@osiva.example";
    RunCommand("printf %s " + ShellQuote(address) + " | DISPLAY=" + ShellQuote(display_) +
               " xclip -selection clipboard -i >/dev/null 2>&1");
    X(in(8 + 70, 208 + 10) + " click 1");
    Keys("ctrl+a ctrl+v");
    X(in(8 + 90, 494 + 12) + " click 1");
    return MessageText(100, "Tervan05");
  }
  // The keys that type `Haler` haléře into a cell, with the decimal comma.
  static std::string PriceKeys(int Haler) {
    std::string keys;
    for (char c : std::to_string(Haler / 100)) keys += std::string(1, c) + " ";
    keys += "comma ";
    for (char c : std::to_string(100 + Haler % 100).substr(1)) keys += std::string(1, c) + " ";
    return keys;
  }
  // A price typed into the pc cell of the mixture grid's row `Row` (from
  // 1), left with `Leave`.
  void TypeMixturePrice(int Row, int Haler, const std::string& Leave) {
    ClickAt(kMixShareX + 43 + 48, kMixRow1Y + (Row - 1) * kRowH);
    Keys("F2 End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
    Keys(PriceKeys(Haler) + Leave);
  }
  // The text of a message as Ctrl+C copies it (caption, text and buttons
  // between lines of dashes): the text, on one line.
  static std::string MessageBody(const std::string& Copied) {
    const std::string rule = "---------------------------";
    std::size_t at = Copied.find(rule);
    if (at != std::string::npos) at = Copied.find(rule, at + rule.size());
    if (at == std::string::npos) return Copied;
    at += rule.size();
    std::string body = Copied.substr(at, Copied.find(rule, at) - at);
    std::replace(body.begin(), body.end(), '\r', ' ');
    std::replace(body.begin(), body.end(), '\n', ' ');
    const std::size_t first = body.find_first_not_of(' '), last = body.find_last_not_of(' ');
    return first == std::string::npos ? "" : body.substr(first, last - first + 1);
  }
  // A customer named in the box, as the offer asks for one (not loaded:
  // prices typed meanwhile would be asked about first), and a saved
  // mixture loaded (one changed since it was saved dropped on purpose
  // first). "" when the mixture table holds its rows, else where the road
  // stopped.
  std::string MixtureLoadedForAnOffer() {
    CloseOthers();
    ClickAt(411 + 8 + 100, 50 + 10);
    Keys("Escape Home Down Down");
    ClickAt(8 + 100, 520 + 10);  // a saved mixture
    Keys("Escape Home Down Down Down");
    if (!LoadMixture()) return "no question at loading";
    if (MessageText(1).find("Neulo") != std::string::npos) {
      Keys("shift+Tab Return");
      if (!ToDialog(kMessageCaption, 25)) return "no question after the unsaved mixture";
    }
    Keys("Return");
    if (server_->WaitFor("select count(*) > 0 from _85_psmes", "1") != "1")
      return "the mixture did not load";
    return "";
  }
  // The decimal sum of the rows of the mixture table (`Table`, rows
  // `Where`): each row's price (`Price`) / 100 x share rounded to two
  // places, halves away from zero.
  std::string RowsSum(const std::string& Table, const std::string& Price,
                      const std::string& Where = "1") {
    return server_->Value("select cast(ifnull(sum(round(cast(" + Price +
                          " as decimal(30, 10)) / 100 * cast(procent as decimal(30, 10)), 2)), "
                          "0) as decimal(30, 2)) from " +
                          Table + " where " + Where);
  }
  // The money check (with the server up): a customer named and a saved
  // mixture loaded, a price of `Haler` typed over the first row's in the
  // mixture grid, then "do nabídky" as far as its price prompt, whose
  // proposal is the panel's running sale price as shown; it is copied and
  // the offer cancelled. "" when it is the decimal sum of the rows the mixture table
  // holds (each price / 100 x share rounded to two places, halves away
  // from zero), or when the road did not reach the prompt (said in `Log`);
  // else what differs.
  std::string RunningPriceDifference(int Haler, std::vector<std::string>& Log) {
    // A road that did not reach the prompt: said, and the screen kept.
    auto gaveUp = [&](const std::string& Why) {
      Shot("soak_money_check.png");
      Log.push_back("money check: " + Why);
      return std::string();
    };
    if (const std::string stopped = MixtureLoadedForAnOffer(); !stopped.empty())
      return gaveUp(stopped);
    TypeMixturePrice(1, Haler, "Down");
    if (server_->WaitFor("select round(pc * 100) from _85_psmes order by id limit 1",
                         std::to_string(Haler)) != std::to_string(Haler))
      return gaveUp("the typed price was not written");
    // Both running prices as the table's rows give them.
    const std::string totals[2] = {RowsSum("_85_psmes", "cena"), RowsSum("_85_psmes", "pc")};
    const std::string total = totals[1];
    const std::string labels = ShownRunningPricesDifference(totals, Log);
    if (!labels.empty()) return labels;
    ClickAt(93 + 38, 556 + 12);  // "do nabídky"
    const std::string asked = MessageText(25);
    if (asked.find("Opravdu vytvo") == std::string::npos) return gaveUp("the offer said " + asked);
    // Each question gone before the next is looked for: a busy program
    // takes a while to close one, and the keys meant for the price prompt
    // would meet the main window under it.
    if (!Dismiss("Return")) return gaveUp("the confirmation stayed");
    if (!ToDialog(kMessageCaption, 25) || !Dismiss("Return"))
      return gaveUp("no quantity, or it stayed");
    if (!ToDialog(kMessageCaption, 25)) return gaveUp("no price prompt");
    ClearClipboard();
    Keys("ctrl+a ctrl+c");
    const std::string proposed = Clipboard();
    const bool copiedFromThePrompt = ProgramDesktopTest::Shown(dialog_);
    Keys("Escape");
    if (!copiedFromThePrompt) return gaveUp("the price prompt went before its text was copied");
    Log.push_back("money check: proposed " + proposed + ", the rows sum to " + total);
    return proposed == total ? ""
                             : "the running price shown " + proposed +
                                   ", the mixture table's rows sum to " + total;
  }
  // The offer after a price typed into the mixture grid with the server
  // away (started with the server up): a saved mixture loaded for a
  // customer, the pc cell of row `Row` opened by a double click and
  // `Haler` haléře typed, the server stopped, Enter (the program says the
  // server is away), OK; the server started again, Enter (`EnterAgain`;
  // else the edit is left to the command), and "do nabídky". The price it
  // proposes must be the decimal sum of the mixture table's rows with the
  // typed price in them (a refusal said on the way may have dropped it);
  // when the offer is taken (`Accept`: "připojit"), its closing row in the
  // offer table must hold that price, the decimal sum of the offer's rows.
  // "" when so, or when the road did not get that far (said in `Log`);
  // else what differs.
  std::string OfferAfterServerAwayEditDifference(int Row, int Haler, bool EnterAgain, bool Accept,
                                                 std::vector<std::string>& Log) {
    auto gaveUp = [&](const std::string& Why) {
      Shot("soak_offer_check.png");
      Log.push_back("offer check: " + Why);
      return std::string();
    };
    if (const std::string stopped = MixtureLoadedForAnOffer(); !stopped.empty())
      return gaveUp(stopped);
    Row = std::clamp(
        Row, 1, std::max(std::atoi(server_->Value("select count(*) from _85_psmes").c_str()), 1));
    const std::string id = server_->Value("select id from _85_psmes order by id limit " +
                                          std::to_string(Row - 1) + ", 1");
    const std::string typed =
        std::to_string(Haler / 100) + "." + std::to_string(100 + Haler % 100).substr(1);
    X(At(kMixShareX + 43 + 48, kMixRow1Y + (Row - 1) * kRowH) + " click --repeat 2 --delay 80 1");
    Settle();
    Keys("End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace " +
         PriceKeys(Haler));
    server_->Stop();
    Log.push_back("offer check: row " + std::to_string(Row) + " priced " + typed +
                  ", server stopped, Enter");
    Keys("Return");
    const std::string away = MessageText(100);
    if (!away.empty()) Dismiss("Return");
    const bool started = server_->Start();
    if (!started) return "the server did not start";
    Log.push_back("offer check: the program said \"" + MessageBody(away) + "\"; server started" +
                  (EnterAgain ? ", Enter" : ""));
    if (away.empty()) return gaveUp("nothing said of the server away");
    X("mousemove --window " + window_ + " 300 5");
    const std::string kept =
        "round(pc * 100) = " + std::to_string(Haler) + " from _85_psmes where id = " + id;
    if (EnterAgain) {
      Keys("Return");
      Log.push_back(std::string("offer check: the typed price ") +
                    (server_->Value("select " + kept) == "1" ? "written" : "not written") +
                    " after Enter");
    }
    // "do nabídky": a refusal or another message said first is answered
    // and the command given again.
    std::string asked, refusals;
    for (int attempt = 0; attempt < 3; ++attempt) {
      CloseOthers();
      ClickAt(93 + 38, 556 + 12);
      asked = MessageText(100);
      if (asked.find("Opravdu vytvo") != std::string::npos) break;
      refusals += " / " + MessageBody(asked);
      if (!asked.empty()) Dismiss("Return");
    }
    if (!refusals.empty()) Log.push_back("offer check: do nabídky said first" + refusals);
    if (asked.find("Opravdu vytvo") == std::string::npos) return gaveUp("the offer said " + asked);
    if (!Dismiss("Return")) return gaveUp("the confirmation stayed");
    if (!ToDialog(kMessageCaption, 25) || !Dismiss("Return"))
      return gaveUp("no quantity, or it stayed");
    if (!ToDialog(kMessageCaption, 25)) return gaveUp("no price prompt");
    ClearClipboard();
    Keys("ctrl+a ctrl+c");
    const std::string proposed = Clipboard();
    if (!ProgramDesktopTest::Shown(dialog_))
      return gaveUp("the price prompt went before its text was copied");
    const bool written = server_->Value("select " + kept) == "1";
    const std::string total = RowsSum("_85_psmes", "pc");
    Log.push_back("offer check: proposed " + proposed + ", the rows sum to " + total +
                  (written ? " with " : " without ") + "the typed price");
    std::string differs;
    if (!written && refusals.empty())
      differs = "the typed price " + typed + " is not in the mixture table, nothing said; ";
    if (proposed != total)
      differs += "the offer proposed " + proposed + ", the mixture table's rows sum to " + total;
    if (!Accept || !differs.empty()) {
      Keys("Escape");
      return differs;
    }
    // Taken: "uložit", no extra text, "připojit".
    auto closings = [&] {
      const std::string n =
          server_->Value("select count(*) from _85_nsmes where naz_odru = 'konec'");
      return n.empty() || n[0] == '(' ? std::string("0") : n;
    };
    const int before = std::atoi(closings().c_str());
    if (!Dismiss("Return")) return gaveUp("the price prompt stayed");
    if (!ToDialog("Doplnit text", 25) || !Dismiss("Escape"))
      return gaveUp("no extra-text dialog, or it stayed");
    if (!ToDialog("Mixolvar", 25)) return gaveUp("no choice");
    Keys("Return");  // "připojit"
    bool added = false;
    for (int i = 0; i < 60 && !added; ++i) {
      added = std::atoi(closings().c_str()) > before;
      if (!added) std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    if (!added) return gaveUp("the offer table got no closing row");
    const std::string last =
        server_->Value("select max(id) from _85_nsmes where naz_odru = 'konec'");
    const std::string previous = server_->Value(
        "select ifnull(max(id), 0) from _85_nsmes where naz_odru = 'konec' and id < " + last);
    const std::string offered =
        server_->Value("select cast(cena as decimal(30, 2)) from _85_nsmes where id = " + last);
    const std::string offerRows =
        RowsSum("_85_nsmes", "pc", "id > " + previous + " and id < " + last);
    Log.push_back("offer check: the offer table's price " + offered + ", its rows sum to " +
                  offerRows);
    if (offered != offerRows || offered != proposed)
      return "the offer table's price " + offered + ", its rows sum to " + offerRows +
             ", proposed " + proposed;
    return "";
  }
  // The running prices the mixture panel shows (in NC, then in PC), read
  // off a picture of the main window: each label's box holds a line of
  // the label's font that the reader explains pixel by pixel. "" for a
  // label that could not be read (covered, the channel folded, the window
  // cut off by the screen).
  std::array<std::string, 2> ShownRunningPrices() {
    const std::string file = scratch_.Path() + "main.ppm";
    TWindowPicture picture;
    if (RunCommand(ScreenReadCommand(display_, window_, "ppm:" + file)).status != 0 ||
        !ReadPpmPicture(ReadWholeFile(file), picture))
      return {"", ""};
    // The labels' own font (the default face, bold), or the form's.
    std::array<std::string, 2> shown;
    for (const char* face : {"MS Sans Serif", "Tahoma"}) {
      TFont font;
      font.SetName(face);
      font.SetHeight(-11);
      font.SetStyle(fsBold);
      font.SetColor(clWindowText);
      for (int i = 0; i < 2; ++i)  // Label2 and Label4, 20 pixels apart
        if (shown[i].empty())
          shown[i] = ReadDrawnText(picture, kFrameLeft + 250, kTitleArea + 456 + 20 * i - 3, 155,
                                   19, font, "0123456789., -");
    }
    return shown;
  }
  // Both running prices shown against `Totals` (NC, PC: the decimal sums
  // of the mixture table's rows), read until they agree (a busy program
  // paints late), for at most about 15 s. "" when they agree or a label could
  // not be read (said in `Log`, and not counted as read), else what
  // differs.
  std::string ShownRunningPricesDifference(const std::string (&Totals)[2],
                                           std::vector<std::string>& Log) {
    static const char* const kNames[2] = {"NC", "PC"};
    std::array<std::string, 2> shown;
    auto digits = [&](int I) {
      std::string d = shown[I];
      d.erase(std::remove(d.begin(), d.end(), ' '), d.end());
      return d;
    };
    for (int i = 0; i < 20; ++i) {
      shown = ShownRunningPrices();
      if (digits(0) == Totals[0] && digits(1) == Totals[1]) break;
      // A label not read for a while: the window resized so that the
      // screen cuts it off is given its size at the start.
      if (i == 6 && (shown[0].empty() || shown[1].empty()) && WindowSize() != startSize_) {
        Log.push_back("money check: the main window restored to read the running prices");
        PlaceMainWindow(0, 0, startSize_.first, startSize_.second);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    std::string differs;
    for (int i = 0; i < 2; ++i) {
      if (shown[i].empty()) {
        Shot(std::string("soak_label_") + kNames[i] + ".png");
        Log.push_back(std::string("money check: the running price in ") + kNames[i] +
                      " could not be read off the screen");
        continue;
      }
      ++labelsRead_;
      Log.push_back(std::string("money check: the panel shows ") + kNames[i] + " \"" + shown[i] +
                    "\", the rows sum to " + Totals[i]);
      if (digits(i) != Totals[i])
        differs += std::string(differs.empty() ? "" : "; ") + "the running price in " + kNames[i] +
                   " shown \"" + shown[i] + "\", the mixture table's rows sum to " + Totals[i];
    }
    if (!differs.empty()) Shot("soak_running_prices.png");
    return differs;
  }
  int labelsRead_ = 0;
  ScratchDir scratch_;
  std::unique_ptr<TPrivateDisplay> otherDisplay_;
  std::string mailHost_ = "127.0.0.1";
  bool Shown(const std::string& Caption) {
    const CommandResult r = X("search --onlyvisible --name \"^" + Caption + "$\"");
    return r.status == 0 && !r.output.empty();
  }
  // Closes what is open over the main window, at most a few rounds (a
  // question opened by the closing of another is closed too): Escape, and
  // for a window that stays, the window manager's close. The topmost
  // window goes first: a message over a form is modal, the form takes no
  // close while it is up, and a message with "OK" alone has no answer for
  // Escape.
  void CloseOthers() {
    std::string last;
    for (int round = 0; round < 12; ++round) {
      const std::vector<std::string> others = OtherWindows();
      if (others.empty()) return;
      const std::string top = others.back();
      if (top == last)
        RunCommand("DISPLAY=" + ShellQuote(display_) + " python3 " +
                   ShellQuote(SourceRoot() + "tests/app/close_window.py") + " " + last);
      last = top;
      X("mousemove --window " + last + " 20 20");
      Keys("Escape");
    }
  }
  // Waits up to 30 s (a busy program under the sanitizers is slow, not
  // frozen) for the main window to be `Width` wide, or not, with `Wide`.
  bool WaitWidth(int Width, bool Wide) {
    for (int i = 0; i < 120; ++i) {
      if ((WindowWidth() == Width) == Wide) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return false;
  }
  // The main window answers: with nothing open over it, its mixture
  // channel folds by its caption (the window narrows) and opens again by
  // its bar; a channel found folded opens by its bar. The click may instead
  // bring up a message (an edit left in a grid that the field refuses is
  // posted when the focus goes): that is an answer too; it is closed, the
  // edit dropped with Escape as a person drops it, and the fold tried again.
  // How much wider the window grows while the catalogue channel is open.
  static constexpr int kCatalogueGrowth = 258 - 10;
  // The window's width when it last answered (-1: not yet).
  int lastAnsweredWidth_ = -1;
  bool MainWindowAnswers() {
    bool answered = false;
    for (int attempt = 0; attempt < 3; ++attempt) {
      CloseViewers();
      CloseOthers();
      // The window manager's close hides the main window (the program goes
      // on in the notification area); a restore that came before the
      // program hid it left it hidden. It is brought back as a user
      // brings it back.
      if (X("search --onlyvisible --name \"^Tervan05 - mixolvar - definice cen$\"").output.empty())
        RestoreMainWindow();
      window_ = FindWindow();
      X("mousemove --window " + window_ + " 300 5");
      Keys("Escape");
      // A window whose width changed since the last answer may still be
      // changing: the catalogue channel, opened by the soak, closes on
      // its one-second timer now that the pointer is away from it. Its
      // width is taken once it has held for three looks a second apart.
      int open = WindowWidth();
      for (int held = 0, look = 0; open != lastAnsweredWidth_ && held < 2 && look < 20; ++look) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const int now = WindowWidth();
        held = now == open ? held + 1 : 0;
        open = now;
      }
      // The click goes to the window on top at its point: a viewer shown
      // late there is closed first.
      if (WindowAt(30, 12) != window_) CloseViewers();
      ClickAt(30, 12);
      // The fold narrows the window by the channel, more than the
      // catalogue channel's closing does. A width that changes otherwise
      // before it comes from what the program took before the click (a
      // size below its smallest given back, the catalogue channel closing
      // by its timer, late when the program was busy): the fold is
      // measured from there.
      bool folded = false, said = false;
      for (int i = 0; i < 120 && !folded && !said; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        const int now = WindowWidth();
        folded = now > 0 && now < open - kCatalogueGrowth;
        if (!folded && now > 0) open = now;
        said = !OtherWindows().empty();
      }
      if (said) {
        answered = true;
        continue;
      }
      if (!folded) {
        // Folded already (one of the soak's clicks hit the channel's
        // caption): its bar, where the folded window shows it, opens it
        // again, which is an answer too. A click that met no window of
        // the program is tried again.
        const int before = WindowWidth();
        ClickAt(1 + 440 + 40, 2 + 11);
        if (!WaitWidth(before, false)) continue;
        window_ = FindWindow();
        return true;
      }
      // Open again: as wide as before, or narrower by the catalogue
      // channel, which closes by itself once the pointer is away from it
      // (the window narrowing then is the program's doing too).
      auto reopened = [&] {
        const int width = WindowWidth();
        return width == open || width == open - kCatalogueGrowth;
      };
      for (int unfold = 0; unfold < 3 && !reopened(); ++unfold) {
        CloseOthers();
        ClickAt(1 + 440 + 40, 2 + 11);
        for (int i = 0; i < 120 && !reopened(); ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(250));
      }
      window_ = FindWindow();
      if (!reopened()) return false;
      lastAnsweredWidth_ = WindowWidth();
      return true;
    }
    CloseOthers();
    return answered;
  }
  // The top window at the main window's point x, y (as ClickAt names it),
  // as xdotool names windows; the pointer goes there.
  std::string WindowAt(int x, int y) {
    const std::string where = X(At(x, y) + " getmouselocation").output;
    const std::size_t at = where.find("window:");
    if (at == std::string::npos) return "";
    std::string id = where.substr(at + 7);
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    return id;
  }
  // The priced seeds as stored for the customer of the last store (its
  // script, dotaz.txt, names it) and as the selection holds them.
  std::string StoredPrices() {
    const std::string script = ReadWholeFile(install_->Folder() + "dotaz.txt");
    const std::string mark = "where ico = ";
    const std::size_t at = script.find(mark);
    if (at == std::string::npos) return "(no store script)";
    const std::string ico =
        script.substr(at + mark.size(), script.find(';', at) - at - mark.size());
    return server_->Value(PricedSeeds("kceny where ico = " + ico));
  }
  // After a store asked for with the server up all along: once it is
  // through (its script written anew) and the program said nothing, kceny
  // holds the selection's prices. Empty when so, else what differs.
  std::string StoreDifference() {
    std::string stored, selection;
    for (int i = 0; i < 60; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      if (!OtherWindows().empty() || !server_->Running()) return "";
      selection = server_->Value(PricedSeeds("_85_kvyber2"));
      stored = StoredPrices();
      if (stored == selection) return "";
    }
    return "stored: " + stored + "\nselection: " + selection;
  }
  static std::string PricedSeeds(const std::string& From) {
    return "select ifnull(group_concat(distinct concat_ws(':', druh, odruda, stupen, round(pc, 2), "
           "round(ec, 2)) order by druh, odruda, stupen), '') from " +
           From + (From.find(" where ") == std::string::npos ? " where " : " and ") +
           "(ifnull(pc, 0) <> 0 or ifnull(ec, 0) <> 0)";
  }
};

TEST_F(ProgramSoakTest, RandomInputWithTheServerComingAndGoing) {
  const char* seedText = std::getenv("MX_SOAK_SEED");
  const unsigned seed = seedText && *seedText
                            ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10))
                            : std::random_device{}();
  const char* secondsText = std::getenv("MX_SOAK_SECONDS");
  const int seconds = secondsText && std::atoi(secondsText) > 0 ? std::atoi(secondsText) : 75;
  std::cout << "soak seed: " << seed << " (MX_SOAK_SEED=" << seed << "), " << seconds << " s"
            << std::endl;
  RecordProperty("soak_seed", std::to_string(seed));
  watch_ = true;
  std::mt19937 random(seed);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // "?" shows its document in a window of its own on the soak's display.
  const ViewerCommand viewer(std::string("xmessage -title ") + kViewerCaption);
  ASSERT_TRUE(StartSoakCopy()) << install_->Output();
  // The mail server the settings name: a scripted one on port 25 of a
  // loopback address of the soak's own where the soak may take that port,
  // else an address where none answers. It lives as long as the run (the
  // mail goes at a moment drawn within it).
  ScratchDir mailDir;
  std::unique_ptr<PythonSmtpServer> mail;
  if (geteuid() == 0) {
    mailHost_ = "127.0." + std::to_string(getpid() % 200 + 20) + ".25";
    mail = std::make_unique<PythonSmtpServer>(mailDir.Path(), seconds + 600, mailHost_, 25);
  }
  bool mailed = false;
  int closes = 0, previews = 0, roads = 0, resizes = 0, helps = 0, catalogues = 0;
  std::string mailSaid = "not tried";
  bool secondCopyHere = false, secondCopyElsewhere = false;

  const std::vector<std::string> keys = {
      "Down",  "Up",     "Left", "Right", "Tab",         "shift+Tab", "Return", "Escape", "Next",
      "Prior", "Home",   "End",  "F2",    "BackSpace",   "Delete",    "Menu",   "1",      "7",
      "comma", "period", "a",    "space", "ctrl+Delete", "ctrl+Next", "Insert"};
  std::vector<std::string> log;
  int askedEnds = 0;
  auto fail = [&](const std::string& what) {
    std::string last;
    for (std::size_t i = log.size() > 20 ? log.size() - 20 : 0; i < log.size(); ++i)
      last += "  " + log[i] + "\n";
    Shot("soak_failure.png");
    return what + " (MX_SOAK_SEED=" + std::to_string(seed) + ")\nlast steps:\n" + last +
           (Alive() ? install_->Output() : install_->HowItEnded(pid_));
  };
  // Where the program's threads are, for a program that stopped answering.
  auto stacks = [&] { return "\nthe program's threads:\n" + install_->Stacks(pid_); };
  // A program that does not answer: frozen when no window of its own is
  // left to answer (a modal loop whose window went), else which are shown.
  auto frozen = [&] {
    const std::string shown = Captions(ProgramWindows());
    const std::string what =
        shown.empty() || shown == " \"Tervan05 - mixolvar - definice cen\""
            ? std::string(
                  "the program froze: its main window takes no input and no window "
                  "of it is left to answer")
            : "the program stopped answering; its windows shown:" + shown;
    // What the screen shows then, kept for a person to look at.
    RunCommand(
        ScreenReadCommand(display_, "root", ArtifactDir() + "mixolvar_soak_not_answering.png"));
    return what + "\nthe display's windows:\n" +
           RunCommand("DISPLAY=" + ShellQuote(display_) + " xwininfo -root -tree").output;
  };
  // A program that ended by a command of its own goes on as a new copy;
  // "" when it runs.
  auto goOn = [&]() -> std::string {
    if (Alive()) return "";
    ++askedEnds;
    return StartAgain(log);
  };
  // The captions of the program's windows shown besides the main window.
  auto shownOthers = [&] {
    const std::string shown = Captions(OtherWindows());
    return shown.empty() ? std::string(" none") : shown;
  };
  auto checkpoint = [&](const char* when) {
    log.push_back(std::string("checkpoint ") + when + "; shown:" + shownOthers());
    if (const int viewers = CloseViewers())
      log.push_back("help viewers closed: " + std::to_string(viewers));
    CloseOthers();
    bool answers = goOn().empty() && MainWindowAnswers();
    // An end the keys asked for may have been under way (the prices stored
    // before a restart for new settings): once it is over, the copy that
    // goes on is asked instead.
    if (!answers && install_->WaitExit(pid_, 10)) {
      log.push_back("the program ended during the checkpoint");
      answers = goOn().empty() && MainWindowAnswers();
    }
    log.push_back(std::string("after the checkpoint, shown:") + shownOthers());
    return answers;
  };
  // The running price shown against the rows it sums, with the server up.
  int moneyChecks = 0;
  Clock::duration moneyTime{};
  // The first check of a run, and about every third after it, takes the
  // offer after a price typed with the server away instead (`Which`: 0
  // drawn so, 1 the running prices, 2 the offer).
  int offerChecks = 0, offersTaken = 0, moneyRounds = 0;
  auto checkMoney = [&](int Which) {
    if (!server_->Running()) return;
    const auto started = Clock::now();
    const std::size_t said = log.size();
    const bool offer = Which == 0 ? moneyRounds == 0 || pick(3) == 0 : Which == 2;
    ++moneyRounds;
    if (offer) {
      const int row = 1 + pick(3), haler = 1 + pick(999999);
      const bool enterAgain = pick(2) == 0, accept = pick(2) == 0;
      EXPECT_EQ(OfferAfterServerAwayEditDifference(row, haler, enterAgain, accept, log), "")
          << fail("the offer after a price typed with the server away disagrees with its rows");
    } else {
      EXPECT_EQ(RunningPriceDifference(1 + pick(999999), log), "")
          << fail("the running price disagrees with the mixture's rows");
    }
    for (std::size_t i = said; i < log.size(); ++i) {
      moneyChecks += log[i].rfind("money check: proposed", 0) == 0;
      offerChecks += log[i].rfind("offer check: proposed", 0) == 0;
      offersTaken += log[i].rfind("offer check: the offer table's price", 0) == 0;
    }
    CloseOthers();
    moneyTime += Clock::now() - started;
  };

  const auto end = Clock::now() + std::chrono::seconds(seconds);
  auto someMoment = [&] { return Clock::now() + std::chrono::seconds(5 + pick(seconds * 2 / 3)); };
  const auto secondCopyHereAt = someMoment(), secondCopyElsewhereAt = someMoment(),
             mailAt = someMoment();
  auto nextToggle = Clock::now() + std::chrono::seconds(8 + pick(12));
  auto nextCheckpoint = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < end) {
    if (Clock::now() >= nextToggle) {
      if (server_->Running()) {
        server_->Stop();
        log.push_back("server stopped");
      } else {
        ASSERT_TRUE(server_->Start());
        log.push_back("server started");
      }
      nextToggle = Clock::now() + std::chrono::seconds(5 + pick(15));
    }
    // The settings form stores with Enter and restarts the program: what
    // is typed into it is never Enter, and it is closed before other input.
    if (Shown(kSettingsCaption)) Keys("Escape");
    const bool up = server_->Running();
    // Once a run each, at a moment drawn at its start: a second copy on the
    // same display and on another, and the offer's mail command with the
    // server away.
    if (!secondCopyHere && Clock::now() >= secondCopyHereAt) {
      secondCopyHere = true;
      log.push_back("a second copy on the same display");
      const std::string copy = SecondCopy(false, log);
      if (!copy.empty()) FAIL() << fail(copy);
    }
    if (!secondCopyElsewhere && Clock::now() >= secondCopyElsewhereAt) {
      secondCopyElsewhere = true;
      log.push_back("a second copy on another display");
      const std::string copy = SecondCopy(true, log);
      if (!copy.empty()) FAIL() << fail(copy);
    }
    if (!mailed && Clock::now() >= mailAt) {
      mailed = true;
      log.push_back("mail with the server away");
      const std::string said = SendMail(static_cast<int>(seed % 1000), log);
      mailSaid = said.empty() ? log.back() : said;
      std::replace(mailSaid.begin(), mailSaid.end(), '\n', ' ');
      log.push_back("mail said: " + said.substr(0, 200));
      if (!said.empty()) Keys("Return");
    }
    switch (pick(21)) {
      case 0:
      case 1: {  // a click anywhere on the main form but its bottom right
        int x = pick(968), y = 20 + pick(600);
        log.push_back("click " + std::to_string(x) + "," + std::to_string(y));
        ClickAt(x, y, pick(5) == 0 ? 3 : 1);
        break;
      }
      case 2:
      case 3: {  // keys wherever the keyboard is
        std::string typed;
        for (int n = 1 + pick(4); n > 0; --n)
          typed += keys[pick(static_cast<int>(keys.size()))] + " ";
        log.push_back("keys " + typed);
        Keys(typed);
        break;
      }
      case 4:
      case 5: {  // a price typed into a pc cell
        const int row = 1 + pick(15);
        std::string value = std::to_string(1 + pick(400));
        if (pick(2)) value += " comma " + std::to_string(pick(100));
        std::string spaced;
        for (char c : value) spaced += c == ' ' ? std::string() : std::string(1, c) + " ";
        log.push_back("price row " + std::to_string(row) + ": " + value);
        TypePrice(row, value.find("comma") == std::string::npos ? spaced : value);
        break;
      }
      case 6: {  // another customer, Enter in the box
        log.push_back("customer by Enter");
        ClickAt(411 + 8 + 100, 50 + 10);
        Keys("Escape Home");
        X("key --delay 5 --repeat " + std::to_string(pick(12)) + " Down");
        Keys("Return");
        break;
      }
      case 7:  // "načíst ceny"
        log.push_back("load prices");
        LoadPrices();
        break;
      case 8: {  // "uložit ceny", OK: with the server up all along and no
                 // word from the program, the store is checked
        log.push_back(std::string("store prices, server ") + (up ? "up" : "away"));
        CloseOthers();
        ClickAt(411 + 354 + 42, 48 + 12);
        const bool asked = MessageText(10).find("Opravdu zapsat ceny") != std::string::npos;
        Keys("Return");
        if (!up || !asked) break;
        EXPECT_EQ(StoreDifference(), "") << fail("a store said nothing but differs");
        break;
      }
      case 9: {  // the search over the price grid
        log.push_back("search");
        ClickAt(411 + 8 + 12 + 101 + 37, 82 + 9);
        Type(pick(2) ? "Ilo" : "a");
        std::string typed;
        for (int n = 1 + pick(5); n > 0; --n)
          typed +=
              std::vector<std::string>{"Down", "Up", "Next", "Prior", "ctrl+Next"}[pick(5)] + " ";
        Keys(typed + (pick(2) ? "Return" : "Escape"));
        break;
      }
      case 10: {  // the settings, visited and left with Escape
        log.push_back("settings");
        X("mousemove --window " + window_ + " " + std::to_string(kFrameLeft + 460) + " " +
          std::to_string(667 + BottomShift()) + " click 1");
        Settle();
        std::string typed;
        for (int n = 1 + pick(4); n > 0; --n)
          typed +=
              std::vector<std::string>{"Tab", "Down", "Up", "a", "3", "BackSpace"}[pick(6)] + " ";
        Keys(typed + "Escape");
        break;
      }
      case 11: {  // a price typed into the mixture grid's pc cell
        const int row = 1 + pick(3), haler = 1 + pick(999999);
        const std::string leave = pick(2) ? "Down" : "Return";
        log.push_back("mixture price row " + std::to_string(row) + ": " + PriceKeys(haler) + leave +
                      (up ? "" : " (server away)"));
        TypeMixturePrice(row, haler, leave);
        break;
      }
      case 12:  // a preview: the price list's ("tisk cen") or the offer's output form
        ++previews;
        if (pick(2)) {
          log.push_back("price list preview");
          ClickAt(411 + 442 + 42, 48 + 12);
        } else {
          log.push_back("offer output form");
          ClickAt(333 + 37, 556 + 12);
        }
        break;
      case 13: {  // "Tisk" in a preview (no printer: a message over it)
        const std::vector<std::string> others = OtherWindows();
        if (others.empty()) break;
        log.push_back("keys in a preview: Tab Return");
        X("mousemove --window " + others.back() + " 20 20");
        Keys("Tab Return");
        break;
      }
      case 14:
      case 15: {  // the window manager's close on a window of the program,
                  // mostly one over the main window when there is one
        std::vector<std::string> windows = OtherWindows();
        if (windows.empty() || pick(4) == 0) windows = ProgramWindows();
        if (windows.empty()) break;
        const std::string w = windows[pick(static_cast<int>(windows.size()))];
        const bool mainWindow = w == window_;
        log.push_back("window manager's close of " +
                      (mainWindow ? "the main window" : WindowName(w)));
        CloseByWindowManager(w);
        ++closes;
        if (mainWindow) RestoreMainWindow();
        break;
      }
      case 16: {  // a keyboard-only road: no mouse for a stretch (the pointer
                  // rests on the main window, which then has the keys)
        // From the customer box the keys go on to "načíst ceny", "uložit
        // ceny", "tisk cen" and the price grid, where Tab walks the cells.
        static const std::vector<std::string> phrases = {
            "Tab",    "Tab Tab Tab", "shift+Tab", "ctrl+Tab", "Down",    "Down Down Down",
            "Up",     "Next",        "Home",      "End",      "Left",    "Right",
            "Return", "Escape",      "space",     "F2",       "Menu",    "Menu Down Return",
            "alt+k",  "alt+n",       "alt+u",     "alt+s",    "alt+o",   "a",
            "k",      "1",           "comma",     "<price>",  "<share>", "Down Return"};
        X("mousemove --window " + window_ + " 300 5");
        std::string road;
        for (int n = 8 + pick(16); n > 0 && Clock::now() < end; --n) {
          std::string phrase = phrases[pick(static_cast<int>(phrases.size()))];
          if (phrase == "<price>" || phrase == "<share>") {
            std::string value;
            if (phrase == "<price>")
              value = PriceKeys(1 + pick(999999));
            else
              for (char c : std::to_string(1 + pick(100))) value += std::string(1, c) + " ";
            phrase =
                "F2 End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace " +
                value + (pick(2) ? "Return" : "Down");
          }
          Keys(phrase);
          road += phrase + " / ";
          if (Shown(kSettingsCaption)) {
            Keys("Escape");
            road += "(the settings left) ";
          }
          if (!Alive()) break;
        }
        log.push_back(std::string("keyboard road, server ") + (up ? "up" : "away") + ": " + road);
        ++roads;
        nextCheckpoint = Clock::now();  // the invariants at once
        break;
      }
      case 17: {  // the main window resized by the window manager
        const auto [width, height] = WindowSize();
        std::string how;
        int w = startSize_.first, h = startSize_.second, x = 0, y = 0;
        switch (pick(4)) {
          case 0:
            how = "maximised";
            w = 1280, h = 1024;
            break;
          case 1:
            how = "made small";
            w = 300 + pick(500), h = 200 + pick(400);
            break;
          case 2:
            how = "restored";
            break;
          default:
            how = "resized";
            w = 600 + pick(681), h = 400 + pick(625);
            break;
        }
        // On the screen whole (a window cut off by the screen cannot be
        // read back).
        if (w < 1280) x = pick(1280 - w);
        if (h < 1024) y = pick(1024 - h);
        PlaceMainWindow(x, y, w, h);
        ++resizes;
        const auto [nowWidth, nowHeight] = WindowSize();
        log.push_back("main window " + how + ": " + std::to_string(width) + "x" +
                      std::to_string(height) + " asked " + std::to_string(w) + "x" +
                      std::to_string(h) + " at " + std::to_string(x) + "," + std::to_string(y) +
                      ", now " + std::to_string(nowWidth) + "x" + std::to_string(nowHeight));
        nextCheckpoint = Clock::now();  // the window answers at once
        break;
      }
      case 18: {  // "?": the help document in the desktop's viewer, mostly
                  // closed again by the window manager
        log.push_back(std::string("help (\"?\"), server ") + (up ? "up" : "away"));
        ClickAt(411 + 100 + 12, 644 + BottomShift());
        ++helps;
        const bool shown = !WindowNamed(kViewerCaption, 50).empty();
        if (shown && pick(3) != 0)
          log.push_back("help viewer shown; closed: " + std::to_string(CloseViewers()));
        else
          log.push_back(shown ? "help viewer shown, left open" : "no help viewer came");
        break;
      }
      case 19: {  // the catalogue strip at the window's right edge opened,
                  // then closed or left open
        const auto [width, height] = WindowSize();
        ClickAt(width - 11, (height - kTitleArea) / 2);
        const int opened = WindowWidth();
        ++catalogues;
        std::string how;
        switch (pick(4)) {
          case 0:
            how = "left open";
            break;
          case 1:
            how = "Escape";
            Keys("Escape");
            break;
          case 2:
            how = "a click on the price grid";
            ClickAt(411 + 100, 300);
            break;
          default:
            how = "the window manager's close of the main window";
            CloseByWindowManager(window_);
            ++closes;
            RestoreMainWindow();
            break;
        }
        log.push_back(std::string("catalogue strip, server ") + (up ? "up" : "away") + ": width " +
                      std::to_string(width) + ", opened " + std::to_string(opened) + ", then " +
                      how + ": " + std::to_string(WindowWidth()));
        break;
      }
      default:  // a dialog up is answered at random
        if (!OtherWindows().empty()) {
          const std::string answer =
              std::vector<std::string>{"Return", "Escape", "Tab Return"}[pick(3)];
          log.push_back("answer " + answer);
          X("mousemove --window " + OtherWindows().front() + " 20 20");
          Keys(answer);
        }
        break;
    }
    if (const std::string ended = goOn(); !ended.empty()) FAIL() << fail(ended);
    if (Clock::now() >= nextCheckpoint) {
      ASSERT_TRUE(checkpoint("on the way")) << fail(frozen()) << stacks();
      checkMoney(0);
      nextCheckpoint = Clock::now() + std::chrono::seconds(20);
    }
  }

  // The end: the server up, everything closed, the prices stored; what
  // the program stored without a word is its selection.
  if (!server_->Running()) {
    ASSERT_TRUE(server_->Start());
  }
  ASSERT_TRUE(checkpoint("at the end")) << fail(frozen()) << stacks();
  // A session lost while the server was away is found by the first
  // command, which says so and is to be repeated (the program connects
  // again then); a grid edit that the field refuses says so when the
  // button takes the focus, and is dropped with Escape.
  std::string said = "no question";
  for (int attempt = 0; attempt < 5 && !said.empty(); ++attempt) {
    CloseOthers();
    const std::string before = shownOthers();
    ClickAt(411 + 354 + 42, 48 + 12);
    const std::string asked = MessageText(25);
    if (asked.find("Opravdu zapsat ceny") == std::string::npos) {
      log.push_back("before the store (shown:" + before + "): " + asked);
      Keys("Return Escape");
      continue;
    }
    Keys("Return");
    said = ToDialog(kMessageCaption, 15) ? MessageText(1) : "";
    if (said.empty()) break;
    log.push_back("store said: " + said);
    Keys("Return");
  }
  EXPECT_EQ(said, "") << fail("storing with the server up failed") << stacks();
  EXPECT_EQ(StoreDifference(), "") << fail("the stored prices differ from the selection");
  // A run whose checkpoints all found the server away (or read no label)
  // checks the money now, and takes the offer after a price typed with the
  // server away if none was taken; a run that read no running price at
  // all fails.
  for (int attempt = 0; attempt < 3 && (moneyChecks == 0 || labelsRead_ == 0); ++attempt)
    checkMoney(1);
  if (offerChecks == 0) checkMoney(2);
  EXPECT_GT(labelsRead_, 0) << fail("no running price could be read off the screen");
  Shot("soak_end.png");
  ASSERT_TRUE(Alive()) << fail("the program ended");
  std::cout << "soak: the program ended by a command of its own " << askedEnds
            << " times and was started again; " << previews << " previews, " << closes
            << " closes by the window manager; " << roads << " keyboard roads, " << resizes
            << " resizes, " << helps << " helps, " << catalogues << " catalogue strips; "
            << labelsRead_ << " running prices read off the screen; " << moneyChecks
            << " proposed prices read and checked, " << offerChecks
            << " after a price typed with the server away (" << offersTaken << " taken) ("
            << std::chrono::duration_cast<std::chrono::seconds>(moneyTime).count()
            << " s); the mail: " << mailSaid << std::endl;
  // The money checks, or with MX_SOAK_LOG=1 every step of the run.
  const char* whole = std::getenv("MX_SOAK_LOG");
  for (const std::string& line : log)
    if (line.rfind("money check: ", 0) == 0 || line.rfind("offer check: ", 0) == 0 ||
        (whole && *whole == '1'))
      std::cout << "soak: " << line << std::endl;
}

// The end the soak once found (the program gone, nothing said): after a
// checkpoint the keys "Delete shift+Tab F2 Escape", "BackSpace", "Menu
// Return Tab a" reach "konec" (shift+Tab from the first control goes round
// to the last) and press it. The program stores the prices, drops its work
// tables and ends with status 0, as the command says; the debugger's stacks
// tell this end from a fault (the soak then goes on with a new copy).
TEST_F(ProgramSoakTest, KonecReachedByTheKeysIsAnEndAskedFor) {
  watch_ = true;
  ASSERT_TRUE(StartProgram("85")) << install_->Output();
  ASSERT_TRUE(MainWindowAnswers());
  Keys("Delete shift+Tab F2 Escape");
  Keys("BackSpace");
  Keys("Menu Return Tab a");
  int status = -1;
  ASSERT_TRUE(install_->WaitExit(pid_, 60, &status)) << "konec did not end the program";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(install_->Output(), "");
  EXPECT_EQ(server_->Value("show tables like '\\_85\\_%'"), "");
  const std::string how = install_->HowItEnded(pid_);
  EXPECT_NE(how.find("the copy ended with exit status 0"), std::string::npos) << how;
  EXPECT_EQ(EndAskedFor(), "konec") << how;
}

// The shortest road the soak found to a window that no longer answered: a
// price the field refuses left in the grid's editor, then a click on the
// customer box. The focus leaving the grid says the refusal while the
// press is handled; the message takes the release, and the press must not
// keep the mouse afterwards: once the message is closed, the refusal is
// not said again and a click on the mixture channel's caption folds it.
TEST_F(ProgramSoakTest, RefusedPriceLeftInTheGridThenTheCustomerBoxLeavesTheWindowAnswering) {
  ASSERT_TRUE(StartProgram("86")) << install_->Output();
  EditPrice(3, "period");
  ClickAt(411 + 8 + 100, 50 + 10);  // the customer box
  EXPECT_NE(MessageText().find("'.' is not a valid floating point value"), std::string::npos);
  Keys("Return");
  EXPECT_FALSE(ToDialog(kMessageCaption, 15)) << "the refusal is said once";
  CloseOthers();

  const int open = WindowWidth();
  ClickAt(30, 12);
  EXPECT_TRUE(WaitWidth(open, false)) << "the mixture channel did not fold";
  Shot("refused_price_customer_box.png");
  EXPECT_TRUE(OtherWindows().empty());
  ASSERT_TRUE(Alive()) << install_->Output();
}

// What froze the soak twice at the same step: "?" left its viewer open
// over the window's top-left corner, a window made small, and the
// checkpoint that closed the viewers met another one the opener showed
// once the first was closed (a viewer closed by the window manager ends
// with a failure, and the opener tries it once more), by then over the
// mixture channel's caption that the checkpoint clicks. The click went to
// the viewer, the channel did not fold, and the checkpoint took the
// window for one that no longer answers. A checkpoint closes viewers until
// no opener of the program is at work, clicks where no other window
// covers, and a click that met no window of the program is tried again.
// (The viewer here takes a moment to show, as on a busy machine, so that
// the opener's second viewer comes after the closing rounds of old.)
TEST_F(ProgramSoakTest, AViewerTheOpenerShowsAgainDoesNotHideTheWindowsAnswer) {
  const std::string viewer = scratch_.Path() + "viewer";
  std::ofstream(viewer) << "#!/bin/sh\nsleep 2\nexec xmessage -title " << kViewerCaption
                        << " \"$@\"\n";
  RunCommand("chmod +x " + ShellQuote(viewer));
  const ViewerCommand late(viewer);
  ASSERT_TRUE(StartSoakCopy()) << install_->Output();
  PlaceMainWindow(10, 10, startSize_.first, startSize_.second);
  ClickAt(411 + 100 + 12, 644);  // "?"
  ASSERT_FALSE(WindowNamed(kViewerCaption, 50).empty()) << "no viewer came";
  PlaceMainWindow(10, 10, 740, 271);  // below the smallest size: given back
  EXPECT_GE(CloseViewers(), 2) << "the viewer the opener showed again";
  CloseOthers();
  EXPECT_TRUE(MainWindowAnswers());
  Shot("viewer_shown_again.png");
  EXPECT_TRUE(
      X(std::string("search --onlyvisible --name \"^") + kViewerCaption + "$\"").output.empty());
  EXPECT_FALSE(OpenerAtWork());
  ASSERT_TRUE(Alive()) << install_->Output();
}

}  // namespace
