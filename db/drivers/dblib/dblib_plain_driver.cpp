/*
 * Turns the driver's operations into calls of the client functions bound by the loader, casting
 * opaque handles back to the client's types. The wrappers mostly return the client's own code and
 * raise nothing for a failed call; the caller follows up with CheckError, which turns the
 * collected records into an exception. A query runs dbcmd, dbsqlexec, dbresults, then dbnextrow; a
 * procedure runs dbrpcinit, dbrpcparam, dbrpcexec. The two protocol classes at the end differ in
 * login items and option passing. Initialize must have run before other client calls.
 */
#include "db/drivers/dblib/dblib_plain_driver.h"

#include <sybdb.h>
// The header names some calls as macros; the plain driver's operations
// of those names are its own.
#undef dbopen
#undef dbsetlapp
#undef dbsetlhost
#undef dbsetlnatlang
#undef dbsetlpacket
#undef dbsetlpwd
#undef dbsetluser

#include <utility>

#include "platform/rtl/format.h"

namespace {

// The client's own function of that name, as the loader bound it.
#define MX_DBLIB_CALL(name) \
  reinterpret_cast<decltype(&::name)>(DBLibLibraryLoader().Require(TDbDBLibEntry::name))

// "dbopen" is a macro of the header over the exported function of that name.
using TDbOpenFunction = DBPROCESS* (*)(LOGINREC*, const char*);

DBPROCESS* Process(TDBLibHandle handle) { return static_cast<DBPROCESS*>(handle); }
LOGINREC* Login(TDBLibLogin login) { return static_cast<LOGINREC*>(login); }

// A null name from the client comes back as "", so callers cannot tell a missing name from an
// empty one.
std::string TextOrEmpty(const char* text) { return text ? std::string(text) : std::string(); }

}  // namespace

EDbDBLibException::EDbDBLibException(int32_t code, std::string message,
                                     std::vector<TDBLibError> errors,
                                     std::vector<TDBLibMessage> messages)
    : EDbSQLException(code, std::move(message)),
      errors_(std::move(errors)),
      messages_(std::move(messages)) {}

void TDbDBLibPlainDriverBase::Initialize() { DBLibLibraryLoader().LoadIfNeeded(); }

// Taking the records empties them from the store, so one failure is raised once. For example,
// client error 20018 "E" without system text, plus messages 5701 "ctx" of severity 0 and 208 "bad"
// of severity 16, gives code 208 and text "E  \rbad \r".
void TDbDBLibPlainDriverBase::CheckError(TDBLibHandle handle, const char* failedCall) {
  std::vector<TDBLibError> errors;
  std::vector<TDBLibMessage> messages;
  dblib_records::Take(handle, errors, messages);
  std::string text;
  // -1 stands for "no code yet". It survives into the exception when the records hold just
  // messages of severity 2 to 10, which add text but no code.
  int32_t code = -1;
  for (const TDBLibMessage& message : messages) {
    // The first server message above severity 10 wins over client errors, because it names the
    // cause while the client error often reports merely that the server complained.
    if (message.Severity > 10) {
      code = message.MessageNumber;
      break;
    }
  }
  for (const TDBLibError& error : errors) {
    text += error.DbErrorString + " " + error.OsErrorString + " \r";
    if (code == -1) code = error.DbErrorCode;
  }
  for (const TDBLibMessage& message : messages)
    if (message.Severity > 1) text += message.MessageText + " \r";
  // A client error adds its separators even when both its texts are empty, so its presence alone
  // is enough to raise.
  if (!text.empty())
    throw EDbDBLibException(code, std::move(text), std::move(errors), std::move(messages));
  // Also reached when only messages of severity 0 or 1 were taken; those are dropped with the
  // local lists.
  if (failedCall) throw EDbSQLException(Format("DB-Library call %s failed", failedCall));
}

bool TDbDBLibPlainDriverBase::dbdead(TDBLibHandle handle) {
  return MX_DBLIB_CALL(dbdead)(Process(handle)) == 1;
}

// The caller owns the login record and gives it back through dbloginfree; it is needed only until
// dbopen has returned.
TDBLibLogin TDbDBLibPlainDriverBase::dblogin() { return MX_DBLIB_CALL(dblogin)(); }

void TDbDBLibPlainDriverBase::dbloginfree(TDBLibLogin login) {
  MX_DBLIB_CALL(dbloginfree)(Login(login));
}

// Takes neither login nor handle: the timeout applies to the whole client, and so to both
// protocols.
int TDbDBLibPlainDriverBase::dbsetlogintime(int seconds) {
  return MX_DBLIB_CALL(dbsetlogintime)(seconds);
}

// The login setters below go through here, since the client exports this one function and its
// header builds the others as macros that pick the item.
int TDbDBLibPlainDriverBase::dbsetlname(TDBLibLogin login, const char* value, int item) {
  return MX_DBLIB_CALL(dbsetlname)(Login(login), value, item);
}

int TDbDBLibPlainDriverBase::dbsetlhost(TDBLibLogin login, const char* value) {
  return dbsetlname(login, value, DBSETHOST);
}

int TDbDBLibPlainDriverBase::dbsetluser(TDBLibLogin login, const char* value) {
  return dbsetlname(login, value, DBSETUSER);
}

int TDbDBLibPlainDriverBase::dbsetlpwd(TDBLibLogin login, const char* value) {
  return dbsetlname(login, value, DBSETPWD);
}

int TDbDBLibPlainDriverBase::dbsetlapp(TDBLibLogin login, const char* value) {
  return dbsetlname(login, value, DBSETAPP);
}

int TDbDBLibPlainDriverBase::dbsetlnatlang(TDBLibLogin login, const char* value) {
  return dbsetlname(login, value, DBSETNATLANG);
}

int TDbDBLibPlainDriverBase::dbsetmaxprocs(int16_t count) {
  return MX_DBLIB_CALL(dbsetmaxprocs)(count);
}

// Null means the login failed; CheckError(nullptr) then collects the reason. The new handle is not
// registered here, and until RegisterHandle is called with it, another connection's Take may carry
// off its records.
TDBLibHandle TDbDBLibPlainDriverBase::dbopen(TDBLibLogin login, const char* server) {
  auto open = reinterpret_cast<TDbOpenFunction>(DBLibLibraryLoader().Require(TDbDBLibEntry::dbopen));
  return open(Login(login), server);
}

int TDbDBLibPlainDriverBase::dbcancel(TDBLibHandle handle) {
  return MX_DBLIB_CALL(dbcancel)(Process(handle));
}

// Appends to the command buffer without a separator: "select a" followed by "from t" is sent as
// "select afrom t".
int TDbDBLibPlainDriverBase::dbcmd(TDBLibHandle handle, const char* sql) {
  return MX_DBLIB_CALL(dbcmd)(Process(handle), sql);
}

int TDbDBLibPlainDriverBase::dbsqlexec(TDBLibHandle handle) {
  return MX_DBLIB_CALL(dbsqlexec)(Process(handle));
}

// Loop until DBLIB_NO_MORE_RESULTS (2) and treat 0 as failure; a plain nonzero test would take the
// end of the results for another result.
int TDbDBLibPlainDriverBase::dbresults(TDBLibHandle handle) {
  return MX_DBLIB_CALL(dbresults)(Process(handle));
}

// Drops the unread rows of the current result only, whereas dbcancel abandons the whole batch.
int TDbDBLibPlainDriverBase::dbcanquery(TDBLibHandle handle) {
  return MX_DBLIB_CALL(dbcanquery)(Process(handle));
}

int TDbDBLibPlainDriverBase::dbmorecmds(TDBLibHandle handle) {
  return MX_DBLIB_CALL(dbmorecmds)(Process(handle));
}

int TDbDBLibPlainDriverBase::dbuse(TDBLibHandle handle, const char* database) {
  return MX_DBLIB_CALL(dbuse)(Process(handle), database);
}

int TDbDBLibPlainDriverBase::dbsetopt(TDBLibHandle handle, int option, const char* text,
                                      int value) {
  return MX_DBLIB_CALL(dbsetopt)(Process(handle), option, text, value);
}

// The client's dbclose returns nothing, so success is reported unconditionally. The handle is
// invalid afterwards, and unregistering it is left to the caller.
int TDbDBLibPlainDriverBase::dbclose(TDBLibHandle handle) {
  MX_DBLIB_CALL(dbclose)(Process(handle));
  return SUCCEED;
}

std::string TDbDBLibPlainDriverBase::dbname(TDBLibHandle handle) {
  return TextOrEmpty(MX_DBLIB_CALL(dbname)(Process(handle)));
}

int TDbDBLibPlainDriverBase::dbcmdrow(TDBLibHandle handle) {
  return MX_DBLIB_CALL(dbcmdrow)(Process(handle));
}

int TDbDBLibPlainDriverBase::dbnumcols(TDBLibHandle handle) {
  return MX_DBLIB_CALL(dbnumcols)(Process(handle));
}

// Columns count from 1 up to dbnumcols, here and in the other column calls.
std::string TDbDBLibPlainDriverBase::dbcolname(TDBLibHandle handle, int column) {
  return TextOrEmpty(MX_DBLIB_CALL(dbcolname)(Process(handle), column));
}

int TDbDBLibPlainDriverBase::dbcoltype(TDBLibHandle handle, int column) {
  return MX_DBLIB_CALL(dbcoltype)(Process(handle), column);
}

int32_t TDbDBLibPlainDriverBase::dbcollen(TDBLibHandle handle, int column) {
  return MX_DBLIB_CALL(dbcollen)(Process(handle), column);
}

// Points into the client's row buffer, so copy the bytes before fetching the next row. Null stands
// for an SQL NULL, and the data has no terminating zero; take its size from dbdatlen.
const uint8_t* TDbDBLibPlainDriverBase::dbdata(TDBLibHandle handle, int column) {
  return MX_DBLIB_CALL(dbdata)(Process(handle), column);
}

// The length of this row's value, where dbcollen gives the most the column can hold.
int32_t TDbDBLibPlainDriverBase::dbdatlen(TDBLibHandle handle, int column) {
  return MX_DBLIB_CALL(dbdatlen)(Process(handle), column);
}

// Returns the length of the converted value, or -1 when the conversion fails.
int32_t TDbDBLibPlainDriverBase::dbconvert(TDBLibHandle handle, int srcType, const uint8_t* src,
                                           int32_t srcLen, int destType, uint8_t* dest,
                                           int32_t destLen) {
  return MX_DBLIB_CALL(dbconvert)(Process(handle), srcType, src, srcLen, destType, dest, destLen);
}

// Success is not 1 here: the client answers -1 for a regular row, -2 after the last row, a
// positive compute id for a compute row and 0 for failure.
int TDbDBLibPlainDriverBase::dbnextrow(TDBLibHandle handle) {
  return MX_DBLIB_CALL(dbnextrow)(Process(handle));
}

int TDbDBLibPlainDriverBase::dbgetrow(TDBLibHandle handle, int32_t row) {
  return MX_DBLIB_CALL(dbgetrow)(Process(handle), row);
}

int32_t TDbDBLibPlainDriverBase::dbcount(TDBLibHandle handle) {
  return MX_DBLIB_CALL(dbcount)(Process(handle));
}

int TDbDBLibPlainDriverBase::dbrpcinit(TDBLibHandle handle, const char* name, int16_t options) {
  return MX_DBLIB_CALL(dbrpcinit)(Process(handle), name, options);
}

// The client keeps the pointer rather than the bytes, so `value` must stay alive until the call is
// sent. The cast only satisfies its non-const signature.
int TDbDBLibPlainDriverBase::dbrpcparam(TDBLibHandle handle, const char* name, uint8_t status,
                                        int type, int32_t maxLen, int32_t dataLen,
                                        const uint8_t* value) {
  return MX_DBLIB_CALL(dbrpcparam)(Process(handle), name, status, type, maxLen, dataLen,
                                   const_cast<uint8_t*>(value));
}

int TDbDBLibPlainDriverBase::dbrpcsend(TDBLibHandle handle) {
  return MX_DBLIB_CALL(dbrpcsend)(Process(handle));
}

int TDbDBLibPlainDriverBase::dbrpcexec(TDBLibHandle handle) {
  const int code = dbrpcsend(handle);
  // After a failed send there is no answer to wait for, so dbsqlok is skipped and the send's code
  // returned.
  if (code != SUCCEED) return code;
  return MX_DBLIB_CALL(dbsqlok)(Process(handle));
}

int32_t TDbDBLibPlainDriverBase::dbretstatus(TDBLibHandle handle) {
  return MX_DBLIB_CALL(dbretstatus)(Process(handle));
}

// Ask this before dbretstatus, since a status of 0 is a normal procedure result and cannot signal
// absence. The status arrives after the procedure's result rows have been read.
bool TDbDBLibPlainDriverBase::dbhasretstat(TDBLibHandle handle) {
  return MX_DBLIB_CALL(dbhasretstat)(Process(handle)) == 1;
}

std::string TDbDBLibPlainDriverBase::dbretname(TDBLibHandle handle, int number) {
  return TextOrEmpty(MX_DBLIB_CALL(dbretname)(Process(handle), number));
}

// Return parameters count from 1, and null stands for an SQL NULL; dbretlen and dbrettype describe
// the same parameter.
const uint8_t* TDbDBLibPlainDriverBase::dbretdata(TDBLibHandle handle, int number) {
  return MX_DBLIB_CALL(dbretdata)(Process(handle), number);
}

int32_t TDbDBLibPlainDriverBase::dbretlen(TDBLibHandle handle, int number) {
  return MX_DBLIB_CALL(dbretlen)(Process(handle), number);
}

int TDbDBLibPlainDriverBase::dbrettype(TDBLibHandle handle, int number) {
  return MX_DBLIB_CALL(dbrettype)(Process(handle), number);
}

std::string TDbDBLibSybaseASE125PlainDriver::GetProtocol() { return "sybase"; }

std::string TDbDBLibSybaseASE125PlainDriver::GetDescription() {
  return "Native dblib driver for Sybase ASE 12.5";
}

int TDbDBLibSybaseASE125PlainDriver::dbsetlcharset(TDBLibLogin login, const char* value) {
  return dbsetlname(login, value, DBSETCHARSET);
}

// Returns 0 rather than the client's SUCCEED (1) although nothing failed, so do not test this
// result as a client code.
int TDbDBLibSybaseASE125PlainDriver::dbsetlsecure(TDBLibLogin) { return 0; }

std::string TDbDBLibMSSQL7PlainDriver::GetProtocol() { return "mssql"; }

std::string TDbDBLibMSSQL7PlainDriver::GetDescription() {
  return "Native dblib driver for MS SQL 7+";
}

// The character set is ignored for this protocol, and the 0 does not signal a failed call.
int TDbDBLibMSSQL7PlainDriver::dbsetlcharset(TDBLibLogin, const char*) { return 0; }

int TDbDBLibMSSQL7PlainDriver::dbsetlsecure(TDBLibLogin) {
  throw EDbSQLException("Windows authentication is not available in this client library");
}

// A call with option 7, text "1000" and value 50 reaches the client as 7, "1000", 0, so the
// setting has to travel in `text`.
int TDbDBLibMSSQL7PlainDriver::dbsetopt(TDBLibHandle handle, int option, const char* text, int) {
  return MX_DBLIB_CALL(dbsetopt)(Process(handle), option, text, 0);
}
