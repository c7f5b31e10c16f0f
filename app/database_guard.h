#pragma once
// The one way the program's commands reach the database. Each database step
// of a command runs through the guard, which first makes sure the session
// is there: a session known to be lost, or one that does not answer a
// probe (a server restarted meanwhile), is made anew before the step runs,
// and the owner's reconnection work opens again what was open. A step that
// loses its session part way is run once more on a new session when
// running it twice leaves what running it once leaves (TStepKind::
// Repeatable: reads, statements that set values, a replacement inside one
// transaction); a step whose second run would write again what the first
// may already have written (an insert, an appended text) is not repeated,
// and the user is told that the write may or may not have reached the
// server. Whatever fails, the user reads it in Czech, with the library's
// own text after it as the detail, and the next step reconnects.
//
// A step run inside another step runs as it is: the outer step's guard
// answers for both.
//
// Thread rule: user-interface thread (the connection component's).

#include <functional>
#include <string>

#include "platform/rtl/exceptions.h"
class TDbConnection;

enum class TStepKind { Repeatable, WritesOnce };

// Raised by the owner's reconnection work when this copy must not go on on
// the new session (its workstation is another copy's now): the guard says
// its text as it is and acts no more.
class EReconnectRefused : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EReconnectRefused"; }
};

// What the user reads when the session was found lost: what happened and
// what to do.
extern const char* const kConnectionLostText;

class TDatabaseGuard {
 public:
  explicit TDatabaseGuard(TDbConnection* Connection) : connection_(Connection) {}

  // Whether an error says that the server or the session is gone (the
  // client library's codes and texts for a lost or refused connection).
  static bool IsConnectionLost(const Exception& E);

  // The guard acts once the program has connected; before that (and after
  // the program let its connection go) a step just runs.
  void SetActive(bool Value) { active_ = Value; }
  bool Active() const { return active_; }
  // Whether the session is known to be lost: the next step reconnects.
  bool Lost() const { return lost_; }
  void MarkLost() { lost_ = true; }

  // The owner's reconnection work: Before runs while the old session's
  // datasets are still open (to note them), After once the new session is
  // made (its settings, the datasets opened again). An exception of After
  // fails the reconnection.
  std::function<void()> BeforeReconnect;
  std::function<void()> AfterReconnect;
  // How a failure is said when the caller does not take its text.
  std::function<void(const std::string& Text)> OnMessage;

  // Whether the session answers a probe now (no reconnection is tried);
  // errors other than a lost connection propagate.
  bool SessionAnswers();
  // Makes sure the session is there (reconnecting when it is lost or does
  // not answer the probe). False when it is not: the failure is said, or
  // put into Failure when that is given.
  bool Ready(std::string* Failure = nullptr);
  // Runs one database step as described above. True when the step ran to
  // its end; false when the session could not be had or was lost in it
  // (said, or put into Failure). Errors that are not a lost connection
  // propagate unchanged.
  bool Run(const std::function<void()>& Step, TStepKind Kind, std::string* Failure = nullptr);
  // For a dataset's write of a row edited in a grid, which the grid starts
  // itself (a cell or row left) outside any step, often from inside a
  // field's change, where the datasets must not be closed: whether the
  // session is there for it. True when the write may run as it is (the
  // session answers the probe, or a step running now answers for it);
  // false when the session is lost (marked so): the write must not run on
  // it, and the caller has it made again (Ready) once the grid's handling is
  // through, which writes the edit the owner's reconnection work kept.
  bool ReadyForOwnWrite();

 private:
  bool Reconnect(std::string* Failure);
  // Runs the step; false, with the error's text in Detail and the session
  // marked lost, when it lost its session. Other errors propagate.
  bool RunOnce(const std::function<void()>& Step, std::string& Detail);
  // Connects to the server with the connection's settings on a connection
  // of its own and lets it go; raises what the connect raises.
  void AskServer();
  void Fail(const std::string& Text, std::string* Failure);
  TDbConnection* connection_;
  bool active_ = false;
  bool lost_ = false;
  int depth_ = 0;
};
