#include "tests/support/x11_test_support.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/gui/application.h"
#include "platform/gui/backend/x11_backend.h"
#include "tests/platform/gui/backend/x11_events.h"

namespace {

const char* Named(const char* variable) {
  const char* name = std::getenv(variable);
  return name && *name ? name : nullptr;
}

}  // namespace

const char* WmTestDisplay() { return Named("MX_TEST_WM_DISPLAY"); }

const char* PlainTestDisplay() { return Named("MX_TEST_DISPLAY"); }

bool HaveProgram(const std::string& Name) {
  return std::system(("command -v " + Name + " >/dev/null 2>&1").c_str()) == 0;
}

void PumpDisplay(TApplication& App) {
  for (int i = 0; i < 3; ++i) {
    App.ProcessMessages();
    FlushWindows();
    GetScreenBackend().Flush();
  }
}

bool PumpDisplayUntil(TApplication& App, const std::function<bool()>& Done, int Ms) {
  for (int waited = 0; waited < Ms; waited += 10) {
    PumpDisplay(App);
    if (Done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return Done();
}

void SettleDisplay(TApplication& App, int Ms) {
  PumpDisplayUntil(App, [] { return false; }, Ms);
}

void RunOnDisplay(TApplication& App, const std::string& Display, const std::string& Script) {
  std::atomic<bool> done{false};
  const std::string command = "export DISPLAY=" + Display + "; " + Script;
  std::thread runner([&] {
    [[maybe_unused]] int status = std::system(command.c_str());
    done = true;
  });
  for (int i = 0; i < 1000 && !done; ++i) {
    PumpDisplay(App);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  runner.join();
  PumpDisplay(App);
}

bool WaitForWindow(TApplication& App, TOtherClient& Other, HWND Wnd, int Ms) {
  auto* x11 = dynamic_cast<TX11Backend*>(&GetScreenBackend());
  if (!x11) return false;
  return PumpDisplayUntil(
      App, [&] { return Other.Viewable(x11->NativeWindow(Wnd)); }, Ms);
}
