#pragma once
// The program itself under a window manager on an X display of the test's
// own, logged on to a private server with the demo database that the test
// takes away and gives back: what the cases of a server going away share.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "tests/app/app_support.h"
#include "tests/app/guard/private_server.h"
#include "tests/app/mixtures/program_desktop.h"

class ServerAwayDesktopTest : public ProgramDesktopTest {
 protected:
  static constexpr const char* kMessageCaption = "Tervan05 - mixolvar";
  // Each selection work table with the time it was made, before the last
  // LoadPrices.
  std::string selectionsBeforeLoad_;

  void SetUp() override {
    const char* display = std::getenv("MX_TEST_WM_DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "MX_TEST_WM_DISPLAY names no display";
    if (RunCommand("command -v xdotool && command -v twm && command -v Xvfb && command -v xclip")
            .status != 0)
      GTEST_SKIP() << "no xdotool, twm, Xvfb or xclip";
    if (RunCommand("command -v mariadbd || test -x /usr/sbin/mariadbd").status != 0)
      GTEST_SKIP() << "no MariaDB server";
    desktop_ = std::make_unique<TPrivateDisplay>(true);
    display_ = desktop_->Name();
    ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
    server_ = std::make_unique<PrivateDemoServer>();
    ASSERT_TRUE(server_->Ready());
  }

  // Installs and starts the program as workstation `Pc` with the sale
  // prices writable; false when its window or its selection did not come.
  bool StartProgram(const std::string& Pc) {
    Workstation ws;
    ws.Pc = Pc;
    ws.SaleWrite = true;
    install_ = std::make_unique<ProgramInstall>("mixolvar", ws, server_->LogOn());
    if (watch_) install_->WatchCopies();
    pid_ = install_->Start({"/S"}, display_);
    if (pid_ <= 0) return false;
    window_ = FindWindow();
    if (window_.empty()) return false;
    if (server_->WaitFor("select count(*) > 0 from _" + Pc + "_kvyber2", "1", 120) != "1")
      return false;
    Settle();
    return true;
  }
  bool Alive() { return !install_->WaitExit(pid_, 0.1); }

  // The customer box's item of customer `Ico` chosen by the keyboard.
  void ChooseCustomer(const std::string& Ico) {
    ProgramDesktopTest::ChooseCustomer(
        Ico, [this](const std::string& sql) { return server_->Value(sql); });
  }
  // "načíst ceny". The load makes the selection's work tables anew: the
  // times the selections standing before the click were made tell the new
  // table from the one the last load left (whose priced rows would
  // otherwise pass for the new prices before the load drops them). The
  // click waits for a second later than each of them (the times are whole
  // seconds).
  void LoadPrices() {
    const std::string selections =
        "from information_schema.tables where table_schema = database() and table_name like "
        "'\\_%\\_kvyber2'";
    selectionsBeforeLoad_ =
        server_->Value("select ifnull(group_concat(table_name, ':', create_time), '') " + selections);
    server_->WaitFor("select count(*) " + selections + " and create_time >= now()", "0", 3);
    ClickAt(411 + 266 + 42, 48 + 12);
  }
  // Whether the prices LoadPrices asked for came: the work table of
  // workstation `Pc` made anew with priced rows (within 20 s), and the busy
  // window that the loading shows gone (within 30 s more), so that the next
  // keys reach the main window.
  bool PricesLoaded(const std::string& Pc) {
    const std::string table = "_" + Pc + "_kvyber2";
    if (server_->WaitFor("select if(find_in_set(concat(table_name, ':', create_time), '" +
                             selectionsBeforeLoad_ +
                             "') = 0, 'new', 'old') from information_schema.tables where "
                             "table_schema = database() and table_name = '" + table + "'",
                         "new") != "new")
      return false;
    if (server_->WaitFor("select count(*) > 0 from " + table + " where pc <> 0", "1") != "1")
      return false;
    for (int i = 0; i < 150; ++i) {
      if (WindowNamed("Mixolvar", 1).empty()) {
        Settle();
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
  }
  // A price typed into the pc cell of the selection's row `Row` (from 1, as
  // the grid shows it from its top) and Enter.
  void TypePrice(int Row, const std::string& Keys_) { EditPrice(Row, Keys_ + " Return"); }
  // The pc cell's text replaced by the keys `Keys_`, left in its editor.
  void EditPrice(int Row, const std::string& Keys_) {
    const int pcX = 411 + 8 + 12 + 101 + 76 + 26 + 63 + 35;
    ClickAt(pcX, 82 + 19 + 9 + (Row - 1) * 18);
    Keys("F2 End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
    Keys(Keys_);
  }

  // The price grid's pc cell of row `Row` (from 1, as the grid shows it).
  static constexpr int kPriceCellX = 411 + 8 + 12 + 101 + 76 + 26 + 63 + 35;
  static int PriceRowY(int Row) { return 82 + 19 + 9 + (Row - 1) * 18; }
  // The server drops every session of the program, as a server restarted
  // between two commands leaves them.
  void DropProgramSessions() {
    const CommandResult ids =
        server_->Run("select id from information_schema.processlist where user = 'salesperson'");
    for (const std::string& id : Lines(ids.output))
      if (!id.empty()) server_->Run("kill " + id);
  }

  std::unique_ptr<PrivateDemoServer> server_;
  std::unique_ptr<ProgramInstall> install_;
  pid_t pid_ = -1;
  // The program is started under a debugger's watch (ProgramInstall::WatchCopies).
  bool watch_ = false;
};
