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
// Thread rule: each acts on the calling thread's messages.

void PumpMessages();
// Whether the program has an application object and the caller runs on its
// thread.
bool HasApplicationLoop();
// Dispatches the messages waiting now; returns false when it met WM_QUIT,
// which is not dispatched but left queued for the loop that owns the
// thread.
bool PumpThreadMessages();
bool ApplicationTerminating();
