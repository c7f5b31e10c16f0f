// A statement that holds the user-interface thread for seconds, on an X
// display of the test's own: with the program's wait painting, a part of
// the window uncovered meanwhile is shown again within a bound, the pointer
// over the window shows the hour-glass, and the wait costs little processor
// time; without it the part keeps what the covering window left there
// until the statement ends (the fault the wait painting mends).

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/busy_window.h"
#include "db/components/connection.h"
#include "db/components/query.h"
#include "db/dbc/database_wait.h"
#include "db/drivers/mysql/mysql_driver.h"
#include "platform/data/field.h"
#include "platform/gui/application.h"
#include "platform/gui/backend/x11_backend.h"
#include "platform/gui/form.h"
#include "platform/gui/headless_backend.h"
#include "platform/gui/window_system.h"
#include "tests/app/x11_observer.h"
#include "tests/db/drivers/mysql/test_server.h"
#include "tests/support/x11_test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

double ThreadCpuMs() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
         (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// The parameter: whether the program's wait painting is installed.
class DatabaseWaitX11 : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (RunCommandOk("command -v Xvfb") == false) GTEST_SKIP() << "no Xvfb";
    MX_REQUIRE_TEST_SERVER();
    display_ = std::make_unique<TPrivateDisplay>(false, "800x600x24");
    ASSERT_FALSE(display_->Name().empty()) << "Xvfb did not start";
  }
  void TearDown() override {
    SetDbWaitService({});
    SetScreenBackend(std::make_unique<THeadlessBackend>());
  }
  static bool RunCommandOk(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
  }
  std::unique_ptr<TPrivateDisplay> display_;
};

// The statement's length: 2.5 s, or MX_DB_WAIT_SECONDS (a measurement of
// the wait's processor cost runs a longer one).
double StatementSeconds() {
  const char* text = std::getenv("MX_DB_WAIT_SECONDS");
  const double seconds = text ? std::atof(text) : 0;
  return seconds >= 2.5 ? seconds : 2.5;
}

TEST_P(DatabaseWaitX11, UncoveredPartsAndTheHourGlassWhileAStatementHoldsTheThread) {
  const bool painting = GetParam();
  SetScreenBackend(std::make_unique<TX11Backend>(display_->Name()));
  auto& x11 = dynamic_cast<TX11Backend&>(GetScreenBackend());
  TApplication app(nullptr);
  app.Initialize();
  auto form = std::make_unique<TForm>(nullptr);
  form->SetBorderStyle(bsNone);
  form->SetColor(clLime);
  form->SetBounds(100, 100, 300, 200);
  form->Show();
  for (int i = 0; i < 5; ++i) {
    app.ProcessMessages();
    FlushWindows();
    x11.Flush();
  }
  TX11Observer observer(display_->Name());
  ASSERT_TRUE(observer.Open());
  ASSERT_GT(observer.Share(120, 120, 150, 100, 0x00FF00), 0.99) << "the form is on the screen";
  observer.CursorWindow(600, 100, TX11Observer::kHourGlass);
  observer.CursorWindow(600, 200, TX11Observer::kArrow);
  const std::vector<unsigned long> hourGlass = observer.CursorAt(620, 120);
  const std::vector<unsigned long> arrow = observer.CursorAt(620, 220);
  ASSERT_FALSE(hourGlass.empty());
  ASSERT_NE(hourGlass, arrow);
  EXPECT_NE(observer.CursorAt(200, 200), hourGlass) << "the form's cursor before the statement";

  RegisterMySQLDriver();
  TDbConnection connection(nullptr);
  const TestServer& server = TestServer::Get();
  connection.SetProtocol("mysql-4.1");
  connection.SetHostName(server.Host);
  connection.SetPort(static_cast<int32_t>(server.Port));
  connection.SetDatabase(server.Database);
  connection.SetUser(server.User);
  connection.SetPassword(server.Password);
  connection.SetSQLHourGlass(true);
  connection.Connect();
  TDbQuery query(nullptr);
  query.SetConnection(&connection);
  const double seconds = StatementSeconds();
  query.SQL()->SetText("SELECT SLEEP(" + std::to_string(seconds) + ") AS s");

  {
    if (painting)
      InstallDatabaseWaitPainting();
    else
      SetDbWaitService({});
    std::atomic<bool> started{false};
    double shownAfterMs = -1;
    double magentaAtEnd = 0;
    std::vector<unsigned long> during;
    std::thread watcher([&] {
      while (!started) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      // The statement is on the server by now.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      during = observer.CursorAt(200, 200);
      observer.CoverAndUncover(120, 120, 150, 100);
      const Clock::time_point uncovered = Clock::now();
      // A generous bound for a busy machine; the statement runs 2.5 s or more.
      while (Clock::now() - uncovered < std::chrono::milliseconds(1500)) {
        if (observer.Share(120, 120, 150, 100, 0x00FF00) > 0.99) {
          shownAfterMs =
              std::chrono::duration<double, std::milli>(Clock::now() - uncovered).count();
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      magentaAtEnd = observer.Share(120, 120, 150, 100, 0xFF00FF);
    });
    const Clock::time_point start = Clock::now();
    const double cpuBefore = ThreadCpuMs();
    started = true;
    query.Open();
    const double cpuMs = ThreadCpuMs() - cpuBefore;
    const double wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    watcher.join();
    EXPECT_EQ(query.FieldByName("s")->AsInteger(), 0);
    query.Close();
    EXPECT_GE(wallMs, seconds * 1000 - 100);
    std::printf(
        "%s: shown again after %.0f ms; the waiting thread used %.0f ms of processor "
        "time in %.0f ms\n",
        painting ? "with the wait painting" : "without it", shownAfterMs, cpuMs, wallMs);
    if (painting) {
      EXPECT_GE(shownAfterMs, 0.0) << "the uncovered part was not shown again within 1.5 s";
      EXPECT_EQ(during, hourGlass) << "the hour-glass during the statement";
      // The wait wakes a few times a second; the statement's own work is
      // small. Generous for a sanitizer build on a busy machine.
      EXPECT_LT(cpuMs, 0.1 * wallMs) << "processor time of the waiting thread";
    } else {
      EXPECT_LT(shownAfterMs, 0.0) << "without the wait painting nothing is shown again";
      EXPECT_GT(magentaAtEnd, 0.99);
    }
    // After the statement the loop shows everything and the arrow is back.
    for (int i = 0; i < 5; ++i) {
      app.ProcessMessages();
      FlushWindows();
      x11.Flush();
    }
    EXPECT_GT(observer.Share(120, 120, 150, 100, 0x00FF00), 0.99);
    EXPECT_EQ(observer.CursorAt(200, 200), arrow) << "the cursor after the statement";
  }
  connection.Disconnect();
}

INSTANTIATE_TEST_SUITE_P(, DatabaseWaitX11, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "WithTheWaitPainting" : "WithoutIt";
                         });

}  // namespace
