#pragma once
// The plain drivers of DB-Library: one operation per client call, for the
// Sybase protocol "sybase" and the Microsoft protocol "mssql". Both work on
// the one client of dblib_library_loader.h; they differ in the login items
// and options each protocol knows. Handles are the client's own pointers,
// kept opaque here.

#include <cstdint>
#include <string>
#include <vector>

#include "db/core/abstract_object.h"
#include "db/dbc/plain_driver.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/dblib/dblib_library_loader.h"

using TDBLibHandle = void*;  // a DB-Library process

// The client's codes the driver tests and passes.
inline constexpr int DBLIB_SUCCEED = 1;
inline constexpr int DBLIB_NO_MORE_RESULTS = 2;
inline constexpr int DBLIB_TEXTLIMIT = 7;     // the text-limit option
inline constexpr uint8_t DBLIB_RPCRETURN = 1;  // a parameter that returns a value

using TDBLibLogin = void*;   // a login record

// The failure of a client call or a batch: the collected client errors and
// server messages of one connection, with their numbers and severities. The
// message is the errors' texts (error text, " ", operating-system text,
// " \r") then the texts of the messages above severity 1 (text, " \r"); the
// error code is the number of the first server message above severity 10,
// else of the first client error.
class EDbDBLibException : public EDbSQLException {
 public:
  EDbDBLibException(int32_t code, std::string message, std::vector<TDBLibError> errors,
                    std::vector<TDBLibMessage> messages);
  const char* ClassName() const noexcept override { return "EDbDBLibException"; }

  const std::vector<TDBLibError>& Errors() const { return errors_; }
  const std::vector<TDBLibMessage>& Messages() const { return messages_; }

 private:
  std::vector<TDBLibError> errors_;
  std::vector<TDBLibMessage> messages_;
};

class IDbDBLibPlainDriver : public virtual IDbPlainDriver {
 public:
  MX_INTERFACE_ID("{7731C3B4-0608-4B6B-B089-240AC43A3463}")

  // Takes out what was collected for `handle` (and for no open connection)
  // and raises it as one EDbDBLibException; informational messages
  // (severity 0 and 1) alone raise nothing. When nothing was collected and
  // `failedCall` names a call that reported failure, raises
  // EDbSQLException "DB-Library call %s failed".
  virtual void CheckError(TDBLibHandle handle, const char* failedCall = nullptr) = 0;
  virtual bool dbdead(TDBLibHandle handle) = 0;
  virtual TDBLibLogin dblogin() = 0;
  virtual void dbloginfree(TDBLibLogin login) = 0;
  virtual int dbsetlogintime(int seconds) = 0;
  virtual int dbsetlname(TDBLibLogin login, const char* value, int item) = 0;
  virtual int dbsetlhost(TDBLibLogin login, const char* value) = 0;
  virtual int dbsetluser(TDBLibLogin login, const char* value) = 0;
  virtual int dbsetlpwd(TDBLibLogin login, const char* value) = 0;
  virtual int dbsetlapp(TDBLibLogin login, const char* value) = 0;
  virtual int dbsetlnatlang(TDBLibLogin login, const char* value) = 0;
  virtual int dbsetlcharset(TDBLibLogin login, const char* value) = 0;
  // The client has no integrated login: raises on "mssql", 0 on "sybase".
  virtual int dbsetlsecure(TDBLibLogin login) = 0;
  virtual int dbsetmaxprocs(int16_t count) = 0;
  virtual TDBLibHandle dbopen(TDBLibLogin login, const char* server) = 0;
  virtual int dbcancel(TDBLibHandle handle) = 0;
  virtual int dbcmd(TDBLibHandle handle, const char* sql) = 0;
  virtual int dbsqlexec(TDBLibHandle handle) = 0;
  virtual int dbresults(TDBLibHandle handle) = 0;
  virtual int dbcanquery(TDBLibHandle handle) = 0;
  virtual int dbmorecmds(TDBLibHandle handle) = 0;
  virtual int dbuse(TDBLibHandle handle, const char* database) = 0;
  // The text-limit option (the client's DBTEXTLIMIT) and others by number.
  virtual int dbsetopt(TDBLibHandle handle, int option, const char* text, int value) = 0;
  virtual int dbclose(TDBLibHandle handle) = 0;
  virtual std::string dbname(TDBLibHandle handle) = 0;
  virtual int dbcmdrow(TDBLibHandle handle) = 0;
  virtual int dbnumcols(TDBLibHandle handle) = 0;
  virtual std::string dbcolname(TDBLibHandle handle, int column) = 0;
  virtual int dbcoltype(TDBLibHandle handle, int column) = 0;
  virtual int32_t dbcollen(TDBLibHandle handle, int column) = 0;
  virtual const uint8_t* dbdata(TDBLibHandle handle, int column) = 0;
  virtual int32_t dbdatlen(TDBLibHandle handle, int column) = 0;
  virtual int32_t dbconvert(TDBLibHandle handle, int srcType, const uint8_t* src, int32_t srcLen,
                            int destType, uint8_t* dest, int32_t destLen) = 0;
  virtual int dbnextrow(TDBLibHandle handle) = 0;
  virtual int dbgetrow(TDBLibHandle handle, int32_t row) = 0;
  virtual int32_t dbcount(TDBLibHandle handle) = 0;
  virtual int dbrpcinit(TDBLibHandle handle, const char* name, int16_t options) = 0;
  virtual int dbrpcparam(TDBLibHandle handle, const char* name, uint8_t status, int type,
                         int32_t maxLen, int32_t dataLen, const uint8_t* value) = 0;
  virtual int dbrpcsend(TDBLibHandle handle) = 0;
  // Sends the call and waits for its first answer (dbrpcsend, then dbsqlok).
  virtual int dbrpcexec(TDBLibHandle handle) = 0;
  virtual int32_t dbretstatus(TDBLibHandle handle) = 0;
  virtual bool dbhasretstat(TDBLibHandle handle) = 0;
  virtual std::string dbretname(TDBLibHandle handle, int number) = 0;
  virtual const uint8_t* dbretdata(TDBLibHandle handle, int number) = 0;
  virtual int32_t dbretlen(TDBLibHandle handle, int number) = 0;
  virtual int dbrettype(TDBLibHandle handle, int number) = 0;
};
MX_REGISTER_INTERFACE(IDbDBLibPlainDriver);

class TDbDBLibPlainDriverBase : public TDbAbstractObject, public IDbDBLibPlainDriver {
 public:
  // Maps the client on the first call.
  void Initialize() override;
  void CheckError(TDBLibHandle handle, const char* failedCall = nullptr) override;
  bool dbdead(TDBLibHandle handle) override;
  TDBLibLogin dblogin() override;
  void dbloginfree(TDBLibLogin login) override;
  int dbsetlogintime(int seconds) override;
  int dbsetlname(TDBLibLogin login, const char* value, int item) override;
  int dbsetlhost(TDBLibLogin login, const char* value) override;
  int dbsetluser(TDBLibLogin login, const char* value) override;
  int dbsetlpwd(TDBLibLogin login, const char* value) override;
  int dbsetlapp(TDBLibLogin login, const char* value) override;
  int dbsetlnatlang(TDBLibLogin login, const char* value) override;
  int dbsetmaxprocs(int16_t count) override;
  TDBLibHandle dbopen(TDBLibLogin login, const char* server) override;
  int dbcancel(TDBLibHandle handle) override;
  int dbcmd(TDBLibHandle handle, const char* sql) override;
  int dbsqlexec(TDBLibHandle handle) override;
  int dbresults(TDBLibHandle handle) override;
  int dbcanquery(TDBLibHandle handle) override;
  int dbmorecmds(TDBLibHandle handle) override;
  int dbuse(TDBLibHandle handle, const char* database) override;
  int dbsetopt(TDBLibHandle handle, int option, const char* text, int value) override;
  int dbclose(TDBLibHandle handle) override;
  std::string dbname(TDBLibHandle handle) override;
  int dbcmdrow(TDBLibHandle handle) override;
  int dbnumcols(TDBLibHandle handle) override;
  std::string dbcolname(TDBLibHandle handle, int column) override;
  int dbcoltype(TDBLibHandle handle, int column) override;
  int32_t dbcollen(TDBLibHandle handle, int column) override;
  const uint8_t* dbdata(TDBLibHandle handle, int column) override;
  int32_t dbdatlen(TDBLibHandle handle, int column) override;
  int32_t dbconvert(TDBLibHandle handle, int srcType, const uint8_t* src, int32_t srcLen,
                    int destType, uint8_t* dest, int32_t destLen) override;
  int dbnextrow(TDBLibHandle handle) override;
  int dbgetrow(TDBLibHandle handle, int32_t row) override;
  int32_t dbcount(TDBLibHandle handle) override;
  int dbrpcinit(TDBLibHandle handle, const char* name, int16_t options) override;
  int dbrpcparam(TDBLibHandle handle, const char* name, uint8_t status, int type, int32_t maxLen,
                 int32_t dataLen, const uint8_t* value) override;
  int dbrpcsend(TDBLibHandle handle) override;
  int dbrpcexec(TDBLibHandle handle) override;
  int32_t dbretstatus(TDBLibHandle handle) override;
  bool dbhasretstat(TDBLibHandle handle) override;
  std::string dbretname(TDBLibHandle handle, int number) override;
  const uint8_t* dbretdata(TDBLibHandle handle, int number) override;
  int32_t dbretlen(TDBLibHandle handle, int number) override;
  int dbrettype(TDBLibHandle handle, int number) override;
};

class TDbDBLibSybaseASE125PlainDriver : public TDbDBLibPlainDriverBase {
 public:
  std::string GetProtocol() override;     // "sybase"
  std::string GetDescription() override;  // "Native dblib driver for Sybase ASE 12.5"
  int dbsetlcharset(TDBLibLogin login, const char* value) override;
  int dbsetlsecure(TDBLibLogin login) override;  // 0, nothing called
};

class TDbDBLibMSSQL7PlainDriver : public TDbDBLibPlainDriverBase {
 public:
  std::string GetProtocol() override;     // "mssql"
  std::string GetDescription() override;  // "Native dblib driver for MS SQL 7+"
  int dbsetlcharset(TDBLibLogin login, const char* value) override;  // 0, nothing called
  // Raises EDbSQLException: the client offers no integrated login.
  int dbsetlsecure(TDBLibLogin login) override;
  // The integer parameter is not passed on.
  int dbsetopt(TDBLibHandle handle, int option, const char* text, int value) override;
};
