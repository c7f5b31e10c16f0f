#include "platform/gui/thread.h"

#include <chrono>

#include "platform/gui/window_system.h"

TThread::TThread(bool CreateSuspended) : mainThread_(GetCurrentThreadId()) {
  EnsureMessageQueue();  // Synchronize posts to it
  if (CreateSuspended) return;
  // Starting here would let the new thread call Execute while the derived
  // class is still being constructed (its override not yet in place). The
  // start waits until the creating thread next serves its queue, when the
  // constructor has surely returned, or until WaitFor.
  pendingStart_ = std::make_shared<TThread*>(this);
  std::weak_ptr<TThread*> pending = pendingStart_;
  PostThreadCall(mainThread_, [pending] {
    if (auto p = pending.lock()) (*p)->StartPending();
  });
}

void TThread::StartPending() {
  if (!pendingStart_) return;
  pendingStart_.reset();
  Start();
}

TThread::~TThread() {
  pendingStart_.reset();  // never started: nothing to stop
  if (started_) {
    Terminate();
    WaitFor();
    if (thread_.joinable()) thread_.join();
  }
}

void TThread::Start() {
  pendingStart_.reset();
  if (started_) throw EInvalidOperation("Cannot call Start on a running or finished thread");
  started_ = true;
  thread_ = std::thread([this] { Run(); });
}

void TThread::Run() {
  try {
    Execute();
  } catch (...) {
    fatal_ = std::current_exception();
  }
  if (OnTerminate) {
    try {
      Synchronize([this] { OnTerminate(this); });
    } catch (...) {
    }
  }
  std::uint64_t mainThread = mainThread_;
  {
    std::lock_guard<std::mutex> guard(lock_);
    finished_ = true;
    finishedCv_.notify_all();
  }
  // Wakes a loop that waits for messages, so it sees the thread finished.
  PostThreadCall(mainThread, [] {});
}

bool TThread::Finished() const {
  std::lock_guard<std::mutex> guard(lock_);
  return finished_;
}

int TThread::WaitFor() {
  StartPending();
  if (!started_) return returnValue_;
  if (GetCurrentThreadId() == mainThread_) {
    // Serve the worker's Synchronize calls while waiting for it.
    for (;;) {
      MSG msg;
      PeekMessage(msg, PM_NOREMOVE);
      std::unique_lock<std::mutex> guard(lock_);
      if (finished_) break;
      finishedCv_.wait_for(guard, std::chrono::milliseconds(5));
    }
  } else {
    std::unique_lock<std::mutex> guard(lock_);
    finishedCv_.wait(guard, [&] { return finished_; });
  }
  if (thread_.joinable()) thread_.join();
  return returnValue_;
}

void TThread::Synchronize(const std::function<void()>& Method) {
  if (GetCurrentThreadId() == mainThread_) {
    Method();
    return;
  }
  struct Call {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::exception_ptr error;
  };
  auto call = std::make_shared<Call>();
  bool queued = PostThreadCall(mainThread_, [call, &Method] {
    try {
      Method();
    } catch (...) {
      call->error = std::current_exception();
    }
    std::lock_guard<std::mutex> guard(call->m);
    call->done = true;
    call->cv.notify_all();
  });
  if (!queued) throw EInvalidOperation("The user-interface thread has no message loop");
  std::unique_lock<std::mutex> guard(call->m);
  call->cv.wait(guard, [&] { return call->done; });
  if (call->error) std::rethrow_exception(call->error);
}

void Sleep(unsigned Milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(Milliseconds));
}
