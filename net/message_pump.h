#pragma once
// Keeps the user interface alive during long work and waits of the internet
// clients.
//   PumpMessages        the application's message processing: the window
//                       messages waiting now, when the program has an
//                       application object and the caller runs on its
//                       thread (elsewhere it does nothing)
//   PumpThreadMessages  every message waiting now in the calling thread's
//                       own queue, with or without an application object
//   ApplicationTerminating  whether the application's loop has been asked
//                       to end
//   DeadlineIn          the tick count a number of seconds from now, for
//                       the clients' time limits
// Thread rule: each acts on the calling thread's messages.

#include <cstdint>

void PumpMessages();
// Whether the program has an application object and the caller runs on its
// thread.
bool HasApplicationLoop();
// Dispatches the messages waiting now; returns false when it met WM_QUIT,
// which is not dispatched but left queued for the loop that owns the
// thread.
bool PumpThreadMessages();
bool ApplicationTerminating();

// Limits in seconds are taken up to this many (23 days), where the tick
// arithmetic still holds.
constexpr int kMaxLimitSeconds = 2000000;
// GetTickCount() `seconds` from now; a negative count is taken as 0, a
// larger one than kMaxLimitSeconds as that many.
uint32_t DeadlineIn(int seconds);
