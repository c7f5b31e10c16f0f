#pragma once
// What a driver's session owns beside its client handle: the client results
// open on it. A session frees them before it closes the handle (a client
// reaches the handle from a result), telling each result's user, so that no
// pointer into a freed result survives a disconnect.

#include <functional>
#include <vector>

// One client result held on a session. A driver's result class derives
// from it, registers itself with its session's TDbSessionResults while it
// holds a client result and removes itself when it frees it.
class TDbSessionResult {
 public:
  virtual ~TDbSessionResult() = default;
  // Frees the client result now; nothing when there is none.
  virtual void Free() = 0;

 protected:
  // Called when the session frees the result before closing.
  std::function<void()> onSessionClosing_;

  friend class TDbSessionResults;
};

class TDbSessionResults {
 public:
  void Add(TDbSessionResult* result) { items_.push_back(result); }
  void Remove(TDbSessionResult* result);
  bool Empty() const { return items_.empty(); }
  // Frees every result still open, the last taken first; each result's
  // user is told after its result is freed.
  void FreeAll();

 private:
  std::vector<TDbSessionResult*> items_;  // not owned
};

// EDbSQLException "Connection is not opened yet": a call on a session that
// was closed (by a disconnect or a reconnect).
[[noreturn]] void RaiseSessionClosed();
