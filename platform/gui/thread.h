#pragma once
// `TThread`: a worker thread. Execute runs on the new thread; Synchronize
// runs a call on the thread that made the worker (the user-interface
// thread, whose message loop serves it) and waits until it has run, passing
// on an exception it raised. Destroying a thread object asks it to
// terminate and waits for it.
//
// C++ note: a derived destructor runs before ~TThread, so a class whose
// Execute uses its own members stops the thread in its own destructor
// (Terminate, then WaitFor).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/rtl/classes.h"

class TThread : public TObject {
 public:
  explicit TThread(bool CreateSuspended);
  ~TThread() override;

  // Starts a thread made suspended (once). One made running starts when
  // its creating thread next serves its message queue (or waits for it),
  // so that Execute never runs before the constructors are done.
  void Start();
  void Resume() { Start(); }
  // Sets Terminated; Execute is expected to look at it and return.
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }
  bool Finished() const;
  // Waits until Execute returned. On the user-interface thread the calls
  // the worker synchronises meanwhile are served. Returns ReturnValue.
  int WaitFor();
  int ReturnValue() const { return returnValue_; }
  void SetReturnValue(int Value) { returnValue_ = Value; }
  // The exception that ended Execute, if any.
  std::exception_ptr FatalException() const { return fatal_; }

  // Called on the user-interface thread after Execute ended.
  TNotifyEvent OnTerminate;

  // Runs `Method` on the user-interface thread and waits for it.
  void Synchronize(const std::function<void()>& Method);

 protected:
  virtual void Execute() = 0;

 private:
  void Run();
  void StartPending();

  std::thread thread_;
  std::uint64_t mainThread_;
  bool started_ = false;
  std::atomic<bool> terminated_{false};
  mutable std::mutex lock_;
  std::condition_variable finishedCv_;
  bool finished_ = false;
  int returnValue_ = 0;
  std::exception_ptr fatal_;
  std::shared_ptr<TThread*> pendingStart_;  // set while a start is due
};

// Sleeps the calling thread.
void Sleep(unsigned Milliseconds);
