#pragma once
// Letting the program's loop and an X display catch up with each other in
// the backend tests.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/gui/backend/x11_backend.h"
#include "platform/gui/window_system.h"

// Handles what is queued now (painting included).
inline void Drain() {
  MSG msg;
  for (int i = 0; i < 1000 && PeekMessage(msg, PM_REMOVE); ++i) {
    TranslateMessage(msg);
    DispatchMessage(msg);
  }
}

// Lets the display answer and everything it reported be handled.
inline void Settle(TX11Backend& x11) {
  for (int round = 0; round < 3; ++round) {
    FlushWindows();
    x11.Flush();
    Drain();
  }
}

// The display the tests run on (MX_TEST_DISPLAY), or null.
inline const char* TestDisplay() {
  const char* name = std::getenv("MX_TEST_DISPLAY");
  return name && *name ? name : nullptr;
}

// Runs a command of another program while the loop serves the display
// (another program asking for the clipboard waits for our answer);
// returns its output.
inline std::string RunWhilePumping(const std::string& command, TX11Backend& x11) {
  std::string out;
  std::atomic<bool> done{false};
  std::thread runner([&] {
    if (FILE* p = popen(command.c_str(), "r")) {
      char buffer[256];
      std::size_t n;
      while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
      pclose(p);
    }
    done = true;
  });
  for (int i = 0; i < 500 && !done; ++i) {
    x11.ProcessEvents();
    Drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  runner.join();
  return out;
}
