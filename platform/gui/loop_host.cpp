/*
 * Adapts the window system's descriptor watches and message queues to the runtime's TLoopHost
 * interface by forwarding every call to the matching global function.
 */
#include "platform/gui/loop_host.h"

#include "platform/gui/window_system.h"
#include "platform/rtl/loop_host.h"

namespace {

class TWindowSystemLoopHost : public TLoopHost {
 public:
  int AddFd(int fd, short events, std::function<void(short)> handler) override {
    return AddLoopFd(fd, events, std::move(handler));
  }
  void RemoveFd(int id) override { RemoveLoopFd(id); }
  bool PostMessage(std::uintptr_t wnd, unsigned msg, std::uintptr_t wParam,
                   std::intptr_t lParam) override {
    return ::PostMessage(wnd, msg, wParam, lParam);
  }
  bool PostThreadCall(std::uint64_t threadId, std::function<void()> call) override {
    return ::PostThreadCall(threadId, std::move(call));
  }
  std::uint64_t CurrentThreadId() override {
    // Makes the queue before handing out the id that others post to.
    EnsureMessageQueue();
    return GetCurrentThreadId();
  }
};

}  // namespace

void InstallLoopHost() {
  // The static object outlives this call, as SetLoopHost receives its address.
  static TWindowSystemLoopHost host;
  SetLoopHost(&host);
}
