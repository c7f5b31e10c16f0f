#pragma once
// The wait service: what a thread does while one of its statements waits
// for the server. A driver that can wait on the server's socket itself
// (rather than block inside the client library) watches the service's
// descriptor beside the socket and calls its pump whenever that descriptor
// has something to read, and at least every few hundred milliseconds. The
// program installs a pump that shows its windows again where the display
// asks for it (a part uncovered), from the pictures already drawn: it runs
// no window procedure and takes no input, so nothing the user does reaches
// the program in the middle of a statement. The database layer knows
// nothing of windows; it only calls the functions given.
//
// Thread rule: the service belongs to the thread that installs it; a
// statement on any other thread blocks as without a service. A statement
// run from inside the pump blocks too (the pump is not re-entered).

#include <functional>

struct TDbWaitService {
  // The descriptor to watch beside the server's socket (-1: none).
  std::function<int()> Descriptor;
  // Called while a statement waits; must not run statements.
  std::function<void()> Pump;
};

// Installs the service for the calling thread; an empty one removes it.
void SetDbWaitService(TDbWaitService Service);

// Whether a statement on the calling thread should wait through the
// service: one is installed by this thread and its pump is not running.
bool DbWaitServiceActive();

// The service's descriptor (-1 when there is none or it has none).
int DbWaitDescriptor();

// Runs the pump once (nothing when the service is not active here). What
// the pump raises is dropped: the statement goes on.
void RunDbWaitPump();

// The longest time a waiting statement goes without running the pump.
inline constexpr int kDbWaitPumpIntervalMs = 200;
