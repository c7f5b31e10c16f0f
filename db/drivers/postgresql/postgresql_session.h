#pragma once
// TDbPostgreSQLSession: one server session, the one owner of its client
// connection handle (PGconn*). A PostgreSQL connection makes a new session
// each time it opens and closes it when it closes; its statements, result
// sets, large objects, resolvers and catalog queries hold the session they
// were made on and reach the server only through it. Once closed, a session
// refuses every call with "Connection is not opened yet": whatever outlives
// a close (or a reopen, which makes a new session) fails with the layer's
// error instead of touching a freed handle.
//
// TDbPostgreSQLResult: the owner of one client result (PGresult*) made on a
// session. The session knows the results open on it and frees them when it
// closes, telling each result's user, so that no value pointer into a result
// survives its session.
//
// The session routes the server's notices (warnings such as "there is no
// transaction in progress") to the driver manager's log instead of the
// process's error output.
//
// Thread rule: a session and everything made on it belong to one thread at a
// time (the client handle is not shared between threads).

#include <libpq-fe.h>

#include <functional>
#include <string>
#include <vector>

#include "db/dbc/dbc_types.h"
#include "db/drivers/kit/session_results.h"
#include "db/drivers/postgresql/postgresql_plain_driver.h"
#include "platform/rtl/interfaces.h"

class IDbConnection;
class TDbPostgreSQLResult;

class TDbPostgreSQLSession : public TInterfacedObject {
 public:
  explicit TDbPostgreSQLSession(const Ref<IDbPostgreSQLPlainDriver>& plainDriver);
  // Closes the session when it is still open.
  ~TDbPostgreSQLSession() override;
  TDbPostgreSQLSession(const TDbPostgreSQLSession&) = delete;
  TDbPostgreSQLSession& operator=(const TDbPostgreSQLSession&) = delete;

  // Connects with the client's connection text. A failure is logged
  // (lgConnect, `logMessage`) and raised as EDbSQLException "SQL Error: %s"
  // with the client's message; the session stays closed. A success is
  // logged in the same category.
  void Connect(const std::string& connectionText, const std::string& logMessage);

  bool IsOpen() const { return handle_ != nullptr; }
  // EDbSQLException "Connection is not opened yet" when closed.
  void CheckOpen() const {
    if (!handle_) RaiseClosed();
  }
  // The client handle, for a call made right away (never to be kept);
  // raises as CheckOpen.
  PGconn* Handle() const {
    CheckOpen();
    return handle_;
  }
  IDbPostgreSQLPlainDriver* PlainDriver() const { return plainDriver_.Get(); }
  // The protocol name the session logs with (its plain driver's).
  const std::string& Protocol() const { return protocol_; }

  // Runs one statement and hands its result to `result` (freed there when
  // the caller lets go). A failure is raised as RaisePostgreSqlError does,
  // with `rollbackOn` (may be null) rolled back first when its auto-commit
  // is on; a statement that ran is logged (lgExecute).
  void Execute(const std::string& sql, TDbPostgreSQLResult& result, IDbConnection* rollbackOn);
  // Runs a statement whose result is not needed (transaction control,
  // session settings): raises as Execute with nothing rolled back.
  void Run(const std::string& sql);
  // Ends the running transaction with `sql` ("COMMIT", "END"): true when
  // the server answered that it rolled the transaction back instead (a
  // statement of it had failed), so nothing of it was kept.
  bool EndTransaction(const std::string& sql);

  // Whether the client can hand over the rows of a result one by one, as
  // the server sends them.
  bool CanStream();
  // Sends a statement whose results are then taken with NextResult, its
  // rows one by one; the connection is busy until every result is taken.
  // A failure to send is raised as Execute does.
  void SendQuery(const std::string& sql, IDbConnection* rollbackOn);
  // Whether a statement sent has results not yet taken: until they are,
  // Execute and SendQuery refuse (the client would drop the unread rows
  // without a word, and their reader would see a short result as whole).
  bool Streaming() const { return streaming_; }
  // The next result of the statement sent into `result` (in place of the
  // one it holds, keeping its callback, when that one is of this session):
  // false when every result was taken (`result` then holds none); `status`
  // (when given) is set to the result's status. An error result is raised
  // as Execute does, after the statement's other results were read.
  bool NextResult(TDbPostgreSQLResult& result, IDbConnection* rollbackOn, const std::string& sql,
                  ExecStatusType* status = nullptr);
  // Reads and drops the results of the statement sent that are still
  // unread; nothing on a closed session.
  void DrainResults();

  // Whether a transaction block is open on the server (also a failed one
  // that waits for its rollback).
  bool InTransaction();
  // Whether the server reads E'...' string literals (8.1 and later).
  bool KnowsEscapeStrings();
  // Whether the session reads a backslash in '...' as itself
  // (standard_conforming_strings on, as the server reports it now).
  bool StandardConformingStrings();
  // Whether the server reads binary values written in hexadecimal (9.0 and
  // later).
  bool KnowsHexBytea();
  // Whether every character of the client encoding is one byte (so a text
  // of n characters takes n bytes); false where the session does not say.
  bool SingleByteClientEncoding();
  // The client encoding as the server reports it now ("UTF8", "WIN1250",
  // ...); empty where the session does not say.
  std::string ClientEncoding();

  // Raises the connection's last error text (or "Unknown error") as the
  // layer's failure, logged with `logMessage` in `category`; for client
  // calls that report failure by their return value.
  [[noreturn]] void RaiseLastError(const std::string& logMessage, TDbLogCategory category);

  // Frees the results still open on the session, then ends the client
  // connection. Nothing happens for a closed session.
  void Close();

  [[noreturn]] static void RaiseClosed() { RaiseSessionClosed(); }

 private:
  friend class TDbPostgreSQLResult;

  // The server version the client was told at connect (major * 100 +
  // minor for 9.x and older, major * 100 from 10 on), 0 when unknown.
  int ReportedServerVersion();
  // Raises SStreamStillOpen while a statement sent has results not yet
  // taken.
  void CheckNotStreaming(const std::string& sql);

  Ref<IDbPostgreSQLPlainDriver> plainDriver_;
  std::string protocol_;
  PGconn* handle_ = nullptr;
  int reportedVersion_ = -1;
  // A statement sent has results not yet taken.
  bool streaming_ = false;
  // The client's calls for the rows of a statement sent (taken at connect).
  TDbPostgreSQLRowCalls rowCalls_;
  // The results open on the session (each removes itself when freed).
  TDbSessionResults results_;
};

class TDbPostgreSQLResult : public TDbSessionResult {
 public:
  TDbPostgreSQLResult() = default;
  // Frees the result.
  ~TDbPostgreSQLResult() override;
  TDbPostgreSQLResult(const TDbPostgreSQLResult&) = delete;
  TDbPostgreSQLResult& operator=(const TDbPostgreSQLResult&) = delete;

  // Takes over `result`, made on `session` (a result held before is freed
  // first). `onSessionClosing` is called when the session frees the result
  // before closing.
  void Take(const Ref<TDbPostgreSQLSession>& session, PGresult* result,
            std::function<void()> onSessionClosing = nullptr);
  PGresult* Get() const { return result_; }
  explicit operator bool() const { return result_ != nullptr; }
  // The result's status (PGRES_FATAL_ERROR when there is none).
  ExecStatusType Status() const;
  // Frees the result now; nothing when there is none.
  void Free() override;
  // Hands the result over to `other` (freeing what `other` held), with
  // `onSessionClosing` for its new user; this one holds nothing afterwards.
  void MoveTo(TDbPostgreSQLResult& other, std::function<void()> onSessionClosing);

 private:
  friend class TDbPostgreSQLSession;

  Ref<TDbPostgreSQLSession> session_;
  PGresult* result_ = nullptr;
};
