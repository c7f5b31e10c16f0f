#pragma once
// Running the message loop in tests, bounded in messages and time.

#include <chrono>

#include "platform/gui/window_system.h"

// Handles what is queued now (paint included), without waiting.
inline void DrainMessages() {
  MSG msg;
  for (int i = 0; i < 1000 && PeekMessage(msg, PM_REMOVE); ++i) {
    TranslateMessage(msg);
    DispatchMessage(msg);
  }
}

// Runs the loop (timers, the display, the loop's descriptors) until `done`
// holds, at most `ms` milliseconds; returns `done()`.
template <class P>
bool PumpFor(P done, int ms = 5000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done() && std::chrono::steady_clock::now() < end) {
    WaitMessage(10);
    DrainMessages();
  }
  return done();
}
