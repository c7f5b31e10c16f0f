/*
 * Wraps the MySQL client's C calls, reaching them through addresses that the generation's loader
 * looked up at run time. Connecting, sending a query with a length and storing a result can also
 * run without blocking: while the wait service is active, AwaitServer starts the call and
 * alternates between WaitForServer and the client's "cont" call, so the program's pump keeps
 * running. Otherwise the same methods use the blocking calls. Initialize comes first, then Init
 * makes the handle that the connection calls need.
 */
#include "db/drivers/mysql/mysql_plain_driver.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string_view>

#include "db/dbc/database_wait.h"
#include "platform/rtl/arithmetic.h"

// Entry<type>(entry) of a call that the client's header declares.
#define MX_MYSQL_CALL(name) Entry<decltype(&::name)>(TDbMySQLEntry::name)

namespace {

// Calls of older clients that the current header no longer declares.
using TMySQLConnect = MYSQL* (*)(MYSQL*, const char*, const char*, const char*);
using TMySQLCreateDb = int (*)(MYSQL*, const char*);
using TMySQLDropDb = int (*)(MYSQL*, const char*);

// Waits until the server's socket is ready for what the client waits for
// (`status`: MYSQL_WAIT_* flags) or the client's time-out passes, running the
// wait service's pump meanwhile: whenever its descriptor has something to
// read, and every kDbWaitPumpIntervalMs (the first time after a short
// while, so a quick answer costs no pump). Returns the flags of what
// happened, for the client's "cont" call.
int WaitForServer(const TDbMySQLWaitCalls& calls, MYSQL* handle, int status) {
  using Clock = std::chrono::steady_clock;
  using Ms = std::chrono::milliseconds;
  const int socket = static_cast<int>(calls.GetSocket(handle));
  short events = 0;
  if (status & MYSQL_WAIT_READ) events |= POLLIN;
  if (status & MYSQL_WAIT_WRITE) events |= POLLOUT;
  if (status & MYSQL_WAIT_EXCEPT) events |= POLLPRI;
  // Leaves out MYSQL_WAIT_TIMEOUT, so that handing these flags back after a fault never reads as a
  // time-out.
  const int asked = status & (MYSQL_WAIT_READ | MYSQL_WAIT_WRITE | MYSQL_WAIT_EXCEPT);
  const Clock::time_point start = Clock::now();
  // Without a client time-out the deadline is the farthest time point, so the pump time always
  // wins the std::min below.
  const Clock::time_point deadline = status & MYSQL_WAIT_TIMEOUT
                                         ? start + Ms(calls.GetTimeoutValueMs(handle))
                                         : Clock::time_point::max();
  Clock::time_point nextPump = start + Ms(20);
  // A descriptor that stays readable after a pump is not watched again for
  // a moment, and one that fails (a display gone) not at all: the wait
  // never spins.
  Clock::time_point watchFrom = start;
  bool watch = true;
  for (;;) {
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return MYSQL_WAIT_TIMEOUT;
    // The value -1 means the descriptor is not watched in this round, and poll is then given the
    // socket alone.
    const int descriptor = watch && now >= watchFrom ? DbWaitDescriptor() : -1;
    Clock::time_point wake = std::min(nextPump, deadline);
    // Wakes when the watch pause ends, too. After a pump that ended at 100 ms, the sleep lasts
    // until 110 ms at most, and then the descriptor is polled again.
    if (watch && now < watchFrom) wake = std::min(wake, watchFrom);
    // Rounds up, since 0.4 ms cut down to 0 would make the loop spin until the moment came. The
    // lower bound of 0 matters when the wake time has just passed: poll takes a negative time-out
    // as endless.
    const auto timeout = std::max<Ms::rep>(std::chrono::ceil<Ms>(wake - now).count(), 0);
    pollfd fds[2] = {{socket, events, 0}, {descriptor, POLLIN, 0}};
    const int n = poll(fds, descriptor >= 0 ? 2 : 1, static_cast<int>(timeout));
    // An interrupted poll is no fault: both revents are still zero, so the code falls through to
    // the pump check and polls again with a newly computed time-out.
    if (n < 0 && errno != EINTR) return asked;  // the client meets the fault on the socket
    if (n > 0 && fds[0].revents) {
      int ready = 0;
      // A hang-up or socket error counts as readable and writable, so the client carries on and
      // finds the error in its own read or write.
      if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) ready |= MYSQL_WAIT_READ;
      if (fds[0].revents & (POLLOUT | POLLHUP | POLLERR)) ready |= MYSQL_WAIT_WRITE;
      if (fds[0].revents & POLLPRI) ready |= MYSQL_WAIT_EXCEPT;
      // Reports only what the client asked for: a hang-up during a read wait gives READ and WRITE,
      // cut down to READ. If nothing is left, as with POLLNVAL, all asked flags go back, because 0
      // would tell the client that nothing happened.
      ready &= asked;
      return ready ? ready : asked;
    }
    // Holds for the rest of this wait only; the next call of WaitForServer starts watching again.
    if (descriptor >= 0 && (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL))) watch = false;
    const bool signalled = descriptor >= 0 && (fds[1].revents & POLLIN);
    if (signalled || Clock::now() >= nextPump) {
      RunDbWaitPump();
      // The clock is read again because the pump may run long. Counting from its end leaves a full
      // interval before the next timed pump, however slow this one was.
      const Clock::time_point after = Clock::now();
      nextPump = after + Ms(kDbWaitPumpIntervalMs);
      watchFrom = after + Ms(10);
    }
  }
}

// Runs a non-blocking call to its end: `start` begins it, and while the
// client waits for the socket, WaitForServer waits and `cont` carries on.
template <typename Result, typename Start, typename Cont>
Result AwaitServer(const TDbMySQLWaitCalls& calls, MYSQL* handle, Start start, Cont cont) {
  Result result{};
  // A status of 0 means the call has finished and filled the result, so "cont" may never run. Any
  // other value holds the flags to wait for, and "cont" takes the flags that occurred and answers
  // with the next status.
  int status = start(&result);
  while (status) status = cont(&result, WaitForServer(calls, handle, status));
  return result;
}

}  // namespace

// Decided anew for every call, so one handle may send a query without blocking and the next one
// blocking, as the service comes and goes. Null means the blocking path.
const TDbMySQLWaitCalls* TDbMySQLBasePlainDriver::WaitingCalls() {
  const TDbMySQLWaitCalls* calls = Loader().WaitCalls();
  return calls && DbWaitServiceActive() ? calls : nullptr;
}

// Until the library is mapped the loader's table holds only null addresses, so this precedes every
// call made through it.
void TDbMySQLBasePlainDriver::Initialize() { Loader().LoadIfNeeded(); }

void TDbMySQLBasePlainDriver::Debug(const char* debug) { MX_MYSQL_CALL(mysql_debug)(debug); }

int TDbMySQLBasePlainDriver::DumpDebugInfo(MYSQL* handle) {
  return MX_MYSQL_CALL(mysql_dump_debug_info)(handle);
}

// The text is copied because the client keeps it in the handle, where a later call can overwrite
// it.
std::string TDbMySQLBasePlainDriver::GetLastError(MYSQL* handle) {
  const char* text = MX_MYSQL_CALL(mysql_error)(handle);
  return text ? std::string(text) : std::string();
}

int32_t TDbMySQLBasePlainDriver::GetLastErrorCode(MYSQL* handle) {
  return RangeChecked<int32_t>(MX_MYSQL_CALL(mysql_errno)(handle));
}

std::string TDbMySQLBasePlainDriver::GetLastSqlState(MYSQL* handle) {
  // Only the 4.1 generation looks this entry point up; for the older ones an empty string stands
  // for "no state known".
  if (!Loader().Address(TDbMySQLEntry::mysql_sqlstate)) return std::string();
  const char* state = MX_MYSQL_CALL(mysql_sqlstate)(handle);
  // The client's state of "no error" and of an error without one.
  if (!state || std::string_view(state) == "00000" || std::string_view(state) == "HY000")
    return std::string();
  return state;
}

// Allocates a new handle, which Close has to free. On lack of memory the handle is null, and the
// option below is skipped.
void TDbMySQLBasePlainDriver::Init(MYSQL*& handle) {
  handle = MX_MYSQL_CALL(mysql_init)(nullptr);
  // Every handle can wait in the caller's loop; the blocking calls work on
  // it as before.
  if (const TDbMySQLWaitCalls* calls = Loader().WaitCalls(); handle && calls)
    calls->Options(handle, MYSQL_OPT_NONBLOCK, nullptr);
}

// Clears the caller's pointer and frees nothing, so Close has to come first or the handle leaks.
void TDbMySQLBasePlainDriver::Despose(MYSQL*& handle) { handle = nullptr; }

MYSQL* TDbMySQLBasePlainDriver::Connect(MYSQL* handle, const char* host, const char* user,
                                        const char* password) {
  // The function type is the hand-written one above, which the compiler cannot check against the
  // library.
  return Entry<TMySQLConnect>(TDbMySQLEntry::mysql_connect)(handle, host, user, password);
}

MYSQL* TDbMySQLBasePlainDriver::RealConnect(MYSQL* handle, const char* host, const char* user,
                                            const char* password, const char* database,
                                            unsigned int port, const char* unixSocket,
                                            unsigned long clientFlag) {
  // Until AwaitServer returns, the handle is in the middle of a call, so code run by the pump must
  // not use it. The lambdas may capture by reference because they do not outlive this statement.
  if (const TDbMySQLWaitCalls* calls = WaitingCalls())
    return AwaitServer<MYSQL*>(
        *calls, handle,
        [&](MYSQL** ret) {
          return calls->RealConnectStart(ret, handle, host, user, password, database, port,
                                         unixSocket, clientFlag);
        },
        [&](MYSQL** ret, int status) { return calls->RealConnectCont(ret, handle, status); });
  return MX_MYSQL_CALL(mysql_real_connect)(handle, host, user, password, database, port, unixSocket,
                                           clientFlag);
}

// Frees the handle itself as well as the connection; the caller's pointer dangles until Despose
// clears it.
void TDbMySQLBasePlainDriver::Close(MYSQL* handle) { MX_MYSQL_CALL(mysql_close)(handle); }

// The text ends at its first zero byte, and this call always blocks; ExecRealQuery takes binary
// data and can wait with the pump.
int TDbMySQLBasePlainDriver::ExecQuery(MYSQL* handle, const char* query) {
  return MX_MYSQL_CALL(mysql_query)(handle, query);
}

int TDbMySQLBasePlainDriver::ExecRealQuery(MYSQL* handle, const char* query, int length) {
  // A negative length would become a huge unsigned one in the casts below: -1 turns into the
  // largest unsigned long.
  if (length < 0) RaiseRangeError();
  if (const TDbMySQLWaitCalls* calls = WaitingCalls())
    return AwaitServer<int>(
        *calls, handle,
        [&](int* ret) {
          return calls->RealQueryStart(ret, handle, query, static_cast<unsigned long>(length));
        },
        [&](int* ret, int status) { return calls->RealQueryCont(ret, handle, status); });
  return MX_MYSQL_CALL(mysql_real_query)(handle, query, static_cast<unsigned long>(length));
}

int TDbMySQLBasePlainDriver::SelectDatabase(MYSQL* handle, const char* database) {
  return MX_MYSQL_CALL(mysql_select_db)(handle, database);
}

int TDbMySQLBasePlainDriver::CreateDatabase(MYSQL* handle, const char* database) {
  return Entry<TMySQLCreateDb>(TDbMySQLEntry::mysql_create_db)(handle, database);
}

int TDbMySQLBasePlainDriver::DropDatabase(MYSQL* handle, const char* database) {
  return Entry<TMySQLDropDb>(TDbMySQLEntry::mysql_drop_db)(handle, database);
}

int TDbMySQLBasePlainDriver::Shutdown(MYSQL* handle) {
  return MX_MYSQL_CALL(mysql_shutdown)(handle, SHUTDOWN_DEFAULT);
}

int TDbMySQLBasePlainDriver::Refresh(MYSQL* handle, unsigned int options) {
  return MX_MYSQL_CALL(mysql_refresh)(handle, options);
}

int TDbMySQLBasePlainDriver::Kill(MYSQL* handle, unsigned long pid) {
  return MX_MYSQL_CALL(mysql_kill)(handle, pid);
}

int TDbMySQLBasePlainDriver::Ping(MYSQL* handle) { return MX_MYSQL_CALL(mysql_ping)(handle); }

const char* TDbMySQLBasePlainDriver::GetStatInfo(MYSQL* handle) {
  return MX_MYSQL_CALL(mysql_stat)(handle);
}

int TDbMySQLBasePlainDriver::SetOptions(MYSQL* handle, mysql_option option, const void* arg) {
  return MX_MYSQL_CALL(mysql_options)(handle, option, arg);
}

// The target needs 2 * length + 1 bytes, for the case that each byte is escaped, plus the closing
// zero: 7 bytes for a text of 3. The returned length leaves out that zero.
unsigned long TDbMySQLBasePlainDriver::EscapeString(char* to, const char* from,
                                                    unsigned long length) {
  return MX_MYSQL_CALL(mysql_escape_string)(to, from, length);
}

unsigned long TDbMySQLBasePlainDriver::RealEscapeString(MYSQL* handle, char* to, const char* from,
                                                        unsigned long length) {
  // The 3.20 and 3.23 generations do not look this entry point up, so they escape without regard
  // to the connection's character set.
  if (!Loader().Address(TDbMySQLEntry::mysql_real_escape_string))
    return EscapeString(to, from, length);
  return MX_MYSQL_CALL(mysql_real_escape_string)(handle, to, from, length);
}

const char* TDbMySQLBasePlainDriver::GetServerInfo(MYSQL* handle) {
  return MX_MYSQL_CALL(mysql_get_server_info)(handle);
}

const char* TDbMySQLBasePlainDriver::GetCharacterSetName(MYSQL* handle) {
  return MX_MYSQL_CALL(mysql_character_set_name)(handle);
}

const char* TDbMySQLBasePlainDriver::GetClientInfo() {
  return MX_MYSQL_CALL(mysql_get_client_info)();
}

const char* TDbMySQLBasePlainDriver::GetHostInfo(MYSQL* handle) {
  return MX_MYSQL_CALL(mysql_get_host_info)(handle);
}

unsigned int TDbMySQLBasePlainDriver::GetProtoInfo(MYSQL* handle) {
  return MX_MYSQL_CALL(mysql_get_proto_info)(handle);
}

unsigned long TDbMySQLBasePlainDriver::GetThreadId(MYSQL* handle) {
  return MX_MYSQL_CALL(mysql_thread_id)(handle);
}

// The caller owns the returned result and gives it to FreeResult; the same holds for the other
// list calls. A null pattern lists everything.
MYSQL_RES* TDbMySQLBasePlainDriver::GetListDatabases(MYSQL* handle, const char* wild) {
  return MX_MYSQL_CALL(mysql_list_dbs)(handle, wild);
}

MYSQL_RES* TDbMySQLBasePlainDriver::GetListTables(MYSQL* handle, const char* wild) {
  return MX_MYSQL_CALL(mysql_list_tables)(handle, wild);
}

MYSQL_RES* TDbMySQLBasePlainDriver::GetListFields(MYSQL* handle, const char* table,
                                                  const char* wild) {
  return MX_MYSQL_CALL(mysql_list_fields)(handle, table, wild);
}

MYSQL_RES* TDbMySQLBasePlainDriver::GetListProcesses(MYSQL* handle) {
  return MX_MYSQL_CALL(mysql_list_processes)(handle);
}

// Reads the whole result into client memory. Null is also the answer for a statement without a
// result set, so a caller tells that from an error by GetFieldCount being 0 and by the error code.
MYSQL_RES* TDbMySQLBasePlainDriver::StoreResult(MYSQL* handle) {
  if (const TDbMySQLWaitCalls* calls = WaitingCalls())
    return AwaitServer<MYSQL_RES*>(
        *calls, handle, [&](MYSQL_RES** ret) { return calls->StoreResultStart(ret, handle); },
        [&](MYSQL_RES** ret, int status) { return calls->StoreResultCont(ret, handle, status); });
  return MX_MYSQL_CALL(mysql_store_result)(handle);
}

// Leaves the rows to be read from the server one by one, so FetchRow may block, and all rows have
// to be fetched or the result freed before the handle's next query.
MYSQL_RES* TDbMySQLBasePlainDriver::UseResult(MYSQL* handle) {
  return MX_MYSQL_CALL(mysql_use_result)(handle);
}

// Rows, lengths and field descriptions obtained from the result point into it and die here.
void TDbMySQLBasePlainDriver::FreeResult(MYSQL_RES* result) {
  MX_MYSQL_CALL(mysql_free_result)(result);
}

int64_t TDbMySQLBasePlainDriver::GetAffectedRows(MYSQL* handle) {
  // The client reports an error as the all-ones value, which reads as -1.
  return static_cast<int64_t>(MX_MYSQL_CALL(mysql_affected_rows)(handle));
}

// Null marks the end of the rows, but with UseResult it can also mean an error, which the handle's
// error code tells.
MYSQL_ROW TDbMySQLBasePlainDriver::FetchRow(MYSQL_RES* result) {
  return MX_MYSQL_CALL(mysql_fetch_row)(result);
}

// Valid for the row fetched last. Values may contain zero bytes, so their size comes from here;
// SQL NULL and an empty text both have length 0 and differ only by the null pointer in the row.
unsigned long* TDbMySQLBasePlainDriver::FetchLengths(MYSQL_RES* result) {
  return MX_MYSQL_CALL(mysql_fetch_lengths)(result);
}

// Gives out both addresses at once, so a loop over many rows need not look them up for each one.
TDbMySQLRowCalls TDbMySQLBasePlainDriver::RowCalls() {
  return {MX_MYSQL_CALL(mysql_fetch_row), MX_MYSQL_CALL(mysql_fetch_lengths)};
}

MYSQL_FIELD* TDbMySQLBasePlainDriver::FetchField(MYSQL_RES* result) {
  return MX_MYSQL_CALL(mysql_fetch_field)(result);
}

// Needs a result from StoreResult, since one from UseResult cannot be repositioned. Rows count
// from 0.
void TDbMySQLBasePlainDriver::SeekData(MYSQL_RES* result, uint32_t rowNumber) {
  MX_MYSQL_CALL(mysql_data_seek)(result, rowNumber);
}

// The offset is a position that the client handed out earlier, not a row number; the return value
// is the position before the move.
MYSQL_ROW_OFFSET TDbMySQLBasePlainDriver::SeekRow(MYSQL_RES* result, MYSQL_ROW_OFFSET offset) {
  return MX_MYSQL_CALL(mysql_row_seek)(result, offset);
}

MYSQL_FIELD_OFFSET TDbMySQLBasePlainDriver::SeekField(MYSQL_RES* result,
                                                      MYSQL_FIELD_OFFSET fieldNumber) {
  return MX_MYSQL_CALL(mysql_field_seek)(result, fieldNumber);
}

uint8_t TDbMySQLBasePlainDriver::GetFieldType(MYSQL_FIELD* field) {
  return RangeChecked<uint8_t>(static_cast<unsigned>(field->type));
}

int32_t TDbMySQLBasePlainDriver::GetFieldFlags(MYSQL_FIELD* field) {
  return RangeChecked<int32_t>(field->flags);
}

// Asks the handle about its last statement, so it works without a result; GetResultFieldCount asks
// a result.
uint32_t TDbMySQLBasePlainDriver::GetFieldCount(MYSQL* handle) {
  return MX_MYSQL_CALL(mysql_field_count)(handle);
}

// Complete at once after StoreResult; after UseResult it counts only the rows fetched so far.
uint64_t TDbMySQLBasePlainDriver::GetRowCount(MYSQL_RES* result) {
  return MX_MYSQL_CALL(mysql_num_rows)(result);
}

uint32_t TDbMySQLBasePlainDriver::GetResultFieldCount(MYSQL_RES* result) {
  return MX_MYSQL_CALL(mysql_num_fields)(result);
}

const char* TDbMySQLBasePlainDriver::GetFieldName(MYSQL_FIELD* field) { return field->name; }

const char* TDbMySQLBasePlainDriver::GetFieldTable(MYSQL_FIELD* field) { return field->table; }

unsigned long TDbMySQLBasePlainDriver::GetFieldLength(MYSQL_FIELD* field) { return field->length; }

unsigned long TDbMySQLBasePlainDriver::GetFieldMaxLength(MYSQL_FIELD* field) {
  return field->max_length;
}

int32_t TDbMySQLBasePlainDriver::GetFieldDecimals(MYSQL_FIELD* field) {
  return RangeChecked<int32_t>(field->decimals);
}

const char* TDbMySQLBasePlainDriver::GetFieldData(MYSQL_RES* result, MYSQL_ROW row,
                                                  uint32_t index) {
  // Columns count from 0, so with 3 columns index 2 is the last one accepted. The row has to come
  // from this same result, and a null return is an SQL NULL.
  if (index >= GetResultFieldCount(result)) RaiseRangeError();
  return row[index];
}
