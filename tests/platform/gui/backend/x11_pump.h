#pragma once
// Letting the program's loop and an X display catch up with each other in
// the backend tests.

#include "platform/gui/backend/x11_backend.h"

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
