#pragma once
// The workstation's claim: the work tables "_NN_*" of a workstation number
// belong to one running copy of the program, wherever it runs (on another
// display, on another computer set to the same number). The claim is a
// named lock the database server holds for the copy's session, so that a
// copy that dies frees it with its session, and a row in the work table
// "_NN_kopie" that names the copy holding it (its machine's boot, its
// process and the process's start), so that a copy whose session the
// server dropped (a server restarted, a network cut) is still known as
// running on its own machine while it is away.
//
// Thread rule: user-interface thread (the connection component's).

#include <string>

class TDbConnection;

// The lock's name for a workstation of a database (at most 64 characters,
// the server's limit: a long database name is shortened to a hash).
std::string WorkstationLockName(const std::string& Database, const std::string& PcNumber);

// This process as the claim row names it: "<boot id>/<process id>/<start>"
// (the start in clock ticks after the boot).
std::string ThisCopyToken();

// Whether the copy a token names still runs on this machine: false for a
// token of another machine or another boot, and for a process that ended
// (or a process id now used by another process).
bool CopyRunsHere(const std::string& Token);

enum class TClaim {
  Taken,        // this copy holds the workstation (now or again)
  HeldElsewhere,  // another running copy holds it
  Lost,         // another copy took it over while this one was away
};

class TWorkstationLock {
 public:
  TWorkstationLock(TDbConnection* Connection, const std::string& Database,
                   const std::string& PcNumber);

  // At the start, before any work table is touched: takes the lock (waiting
  // a few seconds for a session that is just ending) and writes the claim
  // row. HeldElsewhere when another session
  // holds the lock, or when the claim row names a copy that still runs on
  // this machine (it lost its session and has not yet reconnected).
  // Database errors propagate.
  TClaim Take();
  // On a new session of this copy (after a reconnection): takes the lock
  // again. Taken when it is this copy's again and the claim row still
  // names it; Lost when another copy holds the lock or wrote the claim row
  // meanwhile (the work tables are that copy's now). A lock still held by
  // this copy's own old session (not yet ended by the server) is waited
  // for a few seconds after that session is ended. Database errors
  // propagate.
  TClaim Retake();
  // Whether this copy holds the workstation (after Take or Retake gave
  // Taken).
  bool Held() const { return held_; }
  // Gives the lock up on the session (the claim row goes with the work
  // tables).
  void Release();

  const std::string& Name() const { return name_; }

 private:
  bool GetLock(int Seconds);
  std::string ClaimHolder();
  void WriteClaim();

  TDbConnection* connection_;
  std::string database_;
  std::string table_;
  std::string name_;
  std::string token_;
  // The session that took the lock last and the server's start then.
  std::string sessionId_;
  std::string serverStart_;
  bool held_ = false;
};

// What the user of a copy refused at its start reads.
std::string WorkstationBusyText(const std::string& PcNumber);
// What the user of a copy whose workstation another copy took over reads.
std::string WorkstationTakenOverText(const std::string& PcNumber);
