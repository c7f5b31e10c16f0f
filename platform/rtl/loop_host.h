#pragma once
// What the layers beneath the window system need of a thread's message loop:
// descriptors watched by the loop's wait, messages posted to windows, and
// calls run on a thread. The window system implements it and installs its
// implementation when the application object is made (InstallLoopHost in
// platform/gui/loop_host.h); the socket layer reaches the loop only through
// it, so that it need not know the window system.
//
// Thread rule: AddFd and RemoveFd act on the calling thread's loop; PostMessage
// and PostThreadCall may be called from any thread.

#include <cstdint>
#include <functional>

class TLoopHost {
 public:
  virtual ~TLoopHost() = default;
  // Watches `fd` in the calling thread's loop; `handler` runs on that loop
  // with the poll events seen. Returns an id for RemoveFd.
  virtual int AddFd(int fd, short events, std::function<void(short revents)> handler) = 0;
  virtual void RemoveFd(int id) = 0;
  // Queues a message for a window (a window handle of the window system);
  // false when the window is gone.
  virtual bool PostMessage(std::uintptr_t wnd, unsigned msg, std::uintptr_t wParam,
                           std::intptr_t lParam) = 0;
  // Runs `call` on the thread with that id the next time its loop looks for
  // messages; false when that thread has no loop.
  virtual bool PostThreadCall(std::uint64_t threadId, std::function<void()> call) = 0;
  // The loop's id of the calling thread.
  virtual std::uint64_t CurrentThreadId() = 0;
};

// The installed host, or null when no message loop exists in the process.
TLoopHost* GetLoopHost();
// Installs the host (the caller keeps it alive for the process's life);
// null removes it.
void SetLoopHost(TLoopHost* host);
