#pragma once
// TDbMySQLSession: one server session, the one owner of its client
// connection handle (MYSQL*). A MySQL connection makes a new session each
// time it connects and closes it when it disconnects; its statements, result
// sets, resolvers and catalog queries hold the session they were made on and
// reach the server only through it. Once closed, a session refuses every
// call with "Connection is not opened yet": whatever outlives a disconnect
// (or a reconnect, which makes a new session) fails with the layer's error
// instead of touching a freed handle.
//
// TDbMySQLResult: the owner of one client result (MYSQL_RES*) of a session.
// The session knows the results open on it and frees them before it closes
// the handle (the client reaches the handle from a result), telling each
// result's user so that no row pointer into it survives.
//
// Thread rule: a session and everything made on it belong to one thread at a
// time (the client handle is not shared between threads).

#include <mysql.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "db/drivers/kit/session_results.h"
#include "db/drivers/mysql/mysql_plain_driver.h"
#include "platform/rtl/interfaces.h"

class TDbMySQLResult;

class TDbMySQLSession : public TInterfacedObject {
 public:
  // A new client handle, not connected yet; raises EDbSQLException "Cannot
  // connect to SQL server" when the client cannot make one.
  explicit TDbMySQLSession(const Ref<IDbMySQLPlainDriver>& plainDriver);
  // Closes the session when it is still open.
  ~TDbMySQLSession() override;
  TDbMySQLSession(const TDbMySQLSession&) = delete;
  TDbMySQLSession& operator=(const TDbMySQLSession&) = delete;

  bool IsOpen() const { return handle_ != nullptr; }
  // EDbSQLException "Connection is not opened yet" when closed.
  void CheckOpen() const {
    if (!handle_) RaiseClosed();
  }
  // The client handle, for a call made right away (never to be kept);
  // raises as CheckOpen.
  MYSQL* Handle() const {
    CheckOpen();
    return handle_;
  }
  IDbMySQLPlainDriver* PlainDriver() const { return plainDriver_.Get(); }
  // The protocol name the session logs with (its plain driver's).
  const std::string& Protocol() const { return protocol_; }
  // The character set the server converts the session's texts to (its
  // name as the server knows it; set once the session is open).
  const std::string& CodePage() const { return codePage_; }
  void SetCodePage(const std::string& name) { codePage_ = name; }

  // Sends one statement: true when it ran (logged, lgExecute). A failure is
  // logged and raised as EDbSQLException ("SQL Error: %s" with the client's
  // error number and SQL state; "Unknown error" when the client has no
  // text for it), never answered quietly.
  bool Run(const std::string& sql);
  // The number of columns of the last statement (0: it returned no rows).
  uint32_t FieldCount() { return plainDriver_->GetFieldCount(Handle()); }
  // Whether the session takes a backslash in a string as an escape (its
  // sql_mode lacks NO_BACKSLASH_ESCAPES), as the client's escaping tells.
  bool TakesBackslashEscapes();
  // Whether the session's sql_mode holds ANSI_QUOTES (a text in double
  // quotes is a name). Asked of the server once, and again after a
  // statement that may have changed it (see MayChangeSessionSetting); not
  // while a streamed result holds the connection (false until it can be).
  bool AnsiQuotes();
  // The affected-row count of the last statement as a 32-bit value (-1 for
  // the client's error value; a count beyond the range raises ERangeError).
  int32_t AffectedRows();

  // Frees the results still open on the session, then closes and frees the
  // client handle. Nothing happens for a closed session.
  void Close();

  [[noreturn]] static void RaiseClosed() { RaiseSessionClosed(); }

 private:
  friend class TDbMySQLResult;

  std::string codePage_;
  // The session's sql_mode as last read; empty while it must be read.
  std::optional<std::string> sqlMode_;
  // The streamed results open on the session (their rows still come).
  int streamed_ = 0;
  Ref<IDbMySQLPlainDriver> plainDriver_;
  std::string protocol_;
  MYSQL* handle_ = nullptr;
  // The results open on the session (each removes itself when freed).
  TDbSessionResults results_;
};

class TDbMySQLResult : public TDbSessionResult {
 public:
  TDbMySQLResult() = default;
  // Frees the result.
  ~TDbMySQLResult() override;
  TDbMySQLResult(const TDbMySQLResult&) = delete;
  TDbMySQLResult& operator=(const TDbMySQLResult&) = delete;

  // Takes the result of the statement just run on the session: streamed
  // (the rows are read one by one from the server while the connection
  // stays busy) or stored whole on the client. `onSessionClosing` is called
  // when the session frees the result before closing. False when the client
  // gives no result. A result held before is freed first.
  bool Take(const Ref<TDbMySQLSession>& session, bool streamed,
            std::function<void()> onSessionClosing);
  MYSQL_RES* Get() const { return result_; }
  explicit operator bool() const { return result_ != nullptr; }
  // Frees the result now (a streamed one reads its unread rows first, as the
  // client must); nothing when there is none.
  void Free() override;

 private:
  friend class TDbMySQLSession;

  Ref<TDbMySQLSession> session_;
  MYSQL_RES* result_ = nullptr;
  bool streamed_ = false;
};
