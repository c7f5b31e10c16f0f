/*
 * Runs SQL batches and procedure calls on the connection's DB-Library process and hands out their
 * results. An execution cancels whatever is pending, sends the work and reads all results into
 * queue_ before it returns: row sets as cached copies, the rest as update counts. GetMoreResults
 * then serves the queue in order, and a count of -1 without a row set marks its end. Since the
 * process is shared, the order of the client calls matters: results first, then a procedure's
 * return values, then any extra query for a row count. Queued row sets refer back to their
 * statement, so Release has to break that circle.
 */
#include "db/drivers/dblib/dblib_statement.h"

#include <cstring>

#include "db/core/variant_manager.h"
#include "db/dbc/cached_result_set.h"
#include "db/dbc/driver_manager.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/dblib/dblib_cached_resolver.h"
#include "db/drivers/dblib/dblib_result_set.h"
#include "db/drivers/dblib/dblib_utils.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"

namespace {

// The search goes on at the point of removal, so text that closes up from there is examined again.
// The searched text must not be empty: find would match it at the same place forever.
std::string DeleteAll(std::string text, const std::string& what) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at))
    text.erase(at, what.size());
  return text;
}

// Only a backslash directly before a carriage return is doubled; one before a bare line feed or at
// the end of the text stays as it is. SQL Server takes a backslash before a line break as a line
// continuation.
std::string DoubleContinuations(const std::string& sql) {
  std::string out;
  for (size_t i = 0; i < sql.size(); ++i) {
    out += sql[i];
    if (sql[i] == '\\' && i + 1 < sql.size() && sql[i + 1] == '\r') out += '\\';
  }
  return out;
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

}  // namespace

// There are three outcomes: a row set gives true with a count of 0, an update count gives false
// with that count, and an empty queue gives false with -1. Callers tell the last two apart by the
// count alone.
bool TDbDBLibResultQueue::TakeNext() {
  Retrieved = nullptr;
  RetrievedCount = -1;
  if (entries_.empty()) return false;
  TDbDBLibResult first = std::move(entries_.front());
  entries_.pop_front();
  if (first.ResultSet) {
    Retrieved = first.ResultSet;
    RetrievedCount = 0;
    return true;
  }
  RetrievedCount = first.UpdateCount;
  return false;
}

// Retrieved counts as well, because a set taken from the queue but not yet passed on still refers
// to the statement.
int TDbDBLibResultQueue::HeldResultSets() const {
  int count = Retrieved ? 1 : 0;
  for (const TDbDBLibResult& entry : entries_)
    if (entry.ResultSet) ++count;
  return count;
}

namespace {

// Drops the waiting results of a statement whose other references are gone.
void DropWaitingResults(TDbDBLibResultQueue& queue, int refCount, bool& dropping) {
  const int held = queue.HeldResultSets();
  // The test allows one reference for each held set plus the one being released: with two sets, a
  // count of 3 means nobody else holds the statement. Clearing the queue releases references and
  // so enters Release again, which the flag cuts short.
  if (dropping || held == 0 || refCount != held + 1) return;
  dropping = true;
  queue.Clear();
  queue.Retrieved = nullptr;
  dropping = false;
}

}  // namespace

int TDbDBLibStatement::Release() {
  // This runs while the caller's reference still counts, so the statement cannot be destroyed by
  // the sets that let go of it here.
  DropWaitingResults(queue_, RefCount(), dropping_);
  return TDbAbstractStatement::Release();
}

int TDbDBLibCallableStatement::Release() {
  DropWaitingResults(queue_, RefCount(), dropping_);
  return TDbAbstractCallableStatement::Release();
}

// Copies the process's current result into a scrollable set that outlives it. The forward-only
// reader underneath stays read-only; the requested concurrency applies to the cached set, whose
// changes go through the resolver.
Ref<IDbResultSet> CollectResultSet(IDbStatement* statement, const std::string& sql,
                                   TDbResultSetAccess concurrency) {
  Ref<IDbStatement> owner(statement);
  Ref<TDbDBLibResultSet> native(new TDbDBLibResultSet(owner, sql));
  native->SetConcurrency(raReadOnly);
  Ref<IDbCachedResolver> resolver(new TDbDBLibCachedResolver(owner, native->GetMetadata()));
  Ref<TDbCachedResultSet> cached(new TDbCachedResultSet(Ref<IDbResultSet>(native), sql, resolver));
  cached->SetType(rkScrollInsensitive);
  // All rows must be fetched before the caller moves the process to its next result, which would
  // discard them.
  cached->FetchAll();
  // Fetching left the position at the end; this makes the receiver's first Next return row 1.
  cached->BeforeFirst();
  cached->SetConcurrency(concurrency);
  return Ref<IDbResultSet>(cached);
}

int32_t ReadServerRowCount(IDbStatement* statement, IDbDBLibConnection* connection,
                           IDbDBLibPlainDriver* plainDriver, TDBLibHandle handle) {
  // The count of the batch just read is asked for on the same process and
  // read here (a batch of the connection's own would throw its row away).
  const char* sql = "select @@rowcount";
  // This value stays if the query returns no row.
  int32_t count = -1;
  try {
    // The steps stop at the first failure. Cancelling first is possible because the callers have
    // already read everything they need from the process.
    if (plainDriver->dbcancel(handle) != DBLIB_SUCCEED ||
        plainDriver->dbcmd(handle, sql) != DBLIB_SUCCEED || plainDriver->dbsqlexec(handle) != DBLIB_SUCCEED ||
        plainDriver->dbresults(handle) != DBLIB_SUCCEED) {
      connection->RaiseOnDBLibError(lgOther, "FETCHRESULTS", "select @@rowcount");
    }
    // One row is read directly, so no cached set is built; the reader is closed before the handle
    // is cancelled.
    Ref<TDbDBLibResultSet> rows(new TDbDBLibResultSet(Ref<IDbStatement>(statement), sql));
    try {
      if (rows->Next()) count = rows->GetInt(1);
    } catch (...) {
      rows->Close();
      throw;
    }
    rows->Close();
  } catch (...) {
    // The process is cleared on failure as well as on success, so the next command does not meet
    // leftovers of this query.
    plainDriver->dbcancel(handle);
    throw;
  }
  plainDriver->dbcancel(handle);
  connection->RaiseOnDBLibError(lgOther, "FETCHRESULTS");
  return count;
}

// --- plain statement -------------------------------------------------------

TDbDBLibStatement::TDbDBLibStatement(const Ref<IDbConnection>& connection, TStrings* info)
    : TDbAbstractStatement(connection, info) {
  ResultSetType = rkScrollInsensitive;
  connection_ = RefCast<IDbDBLibConnection>(connection);
  // The cast gives null for a connection of another kind, and the next line would dereference it.
  if (!connection_) throw EIntfCastError("Interface not supported");
  plainDriver_ = connection_->GetPlainDriver();
}

TDbDBLibStatement::~TDbDBLibStatement() { queue_.Clear(); }

void TDbDBLibStatement::SendStatement(const std::string& text) {
  TDBLibHandle handle = connection_->GetConnectionHandle();
  // Results left over from an earlier command would block the new one, so they are discarded
  // before the text is handed over.
  if (plainDriver_->dbcancel(handle) != DBLIB_SUCCEED)
    connection_->RaiseOnDBLibError(lgExecute, text, "dbcancel");
  // On other protocols the phrase is cut wherever it occurs with exactly this case and spacing:
  // "WHERE A = 1 AND NULL IS NULL" is sent as "WHERE A = 1".
  const std::string sql = plainDriver_->GetProtocol() == "mssql"
                              ? DoubleContinuations(text)
                              : DeleteAll(text, " AND NULL IS NULL");
  if (plainDriver_->dbcmd(handle, sql.c_str()) != DBLIB_SUCCEED)
    connection_->RaiseOnDBLibError(lgExecute, sql, "dbcmd");
  if (plainDriver_->dbsqlexec(handle) != DBLIB_SUCCEED)
    connection_->RaiseOnDBLibError(lgExecute, sql, "dbsqlexec");
  DriverManager->LogMessage(lgExecute, plainDriver_->GetProtocol(), sql);
}

void TDbDBLibStatement::CollectResults() {
  TDBLibHandle handle = connection_->GetConnectionHandle();
  queue_.Clear();
  // -2 means no count has been seen, -1 that the client does not know it, and zero or more is a
  // real count.
  int32_t lastCount = -2;
  // The loop ends both when there are no more results and when dbresults fails; the error check
  // after it tells the two apart.
  while (plainDriver_->dbresults(handle) == DBLIB_SUCCEED) {
    if (plainDriver_->dbcmdrow(handle) == DBLIB_SUCCEED) {
      queue_.Add({CollectResultSet(this, sql_, GetResultSetConcurrency()), -1});
    } else {
      lastCount = plainDriver_->dbcount(handle);
      if (lastCount >= 0) queue_.Add({nullptr, lastCount});
    }
    // Drops any rows of this result still unread, so that dbresults can move on.
    plainDriver_->dbcanquery(handle);
  }
  connection_->RaiseOnDBLibError(lgOther, "FETCHRESULTS");
  // The server is asked only after the loop, since the query cancels the batch and would lose
  // results still to come. It knows only the count of the latest statement, so earlier unknown
  // counts are not queued.
  if (lastCount == -1) {
    lastCount = ReadServerRowCount(this, connection_.Get(), plainDriver_.Get(), handle);
    queue_.Add({nullptr, lastCount});
  }
}

void TDbDBLibStatement::Close() {
  queue_.Clear();
  queue_.Retrieved = nullptr;
  TDbAbstractStatement::Close();
}

bool TDbDBLibStatement::GetMoreResults() {
  const bool isResultSet = queue_.TakeNext();
  ReplaceLastResultSet(queue_.Retrieved);
  LastUpdateCount = queue_.RetrievedCount;
  // HeldResultSets counts Retrieved, so it is emptied once the set has been passed on; otherwise
  // Release would expect one reference too many.
  queue_.Retrieved = nullptr;
  return isResultSet;
}

// Empties the whole queue and returns the last row set: for set A, count 3 and set B the result is
// B. Without a row set it is null. The loop stops at the count of -1 that TakeNext gives for an
// empty queue.
Ref<IDbResultSet> TDbDBLibStatement::ExecuteQuery(const std::string& sql) {
  sql_ = sql;
  SendStatement(sql);
  CollectResults();
  Ref<IDbResultSet> result;
  for (;;) {
    const bool isResultSet = queue_.TakeNext();
    if (isResultSet) {
      result = queue_.Retrieved;
    } else if (queue_.RetrievedCount == -1) {
      break;
    }
  }
  queue_.Retrieved = nullptr;
  return result;
}

// Only the first result is taken: its count, 0 if it is a row set, or -1 if there is none. The
// others stay queued for GetMoreResults.
int32_t TDbDBLibStatement::ExecuteUpdate(const std::string& sql) {
  sql_ = sql;
  SendStatement(sql);
  CollectResults();
  queue_.TakeNext();
  queue_.Retrieved = nullptr;
  LastUpdateCount = queue_.RetrievedCount;
  return queue_.RetrievedCount;
}

bool TDbDBLibStatement::Execute(const std::string& sql) {
  sql_ = sql;
  SendStatement(sql);
  CollectResults();
  return GetMoreResults();
}

// --- callable statement ----------------------------------------------------

TDbDBLibCallableStatement::TDbDBLibCallableStatement(const Ref<IDbConnection>& connection,
                                                     const std::string& procedure, TStrings* info)
    : TDbAbstractCallableStatement(connection, procedure, info) {
  ResultSetType = rkScrollInsensitive;
  connection_ = RefCast<IDbDBLibConnection>(connection);
  if (!connection_) throw EIntfCastError("Interface not supported");
  plainDriver_ = connection_->GetPlainDriver();
}

// Parameters count from 1, and the first is the procedure's return status, which ReadReturnValues
// stores in slot 0.
void TDbDBLibCallableStatement::RegisterOutParameter(int32_t parameterIndex, TDbSQLType sqlType) {
  if (parameterIndex < 1)
    throw ERangeError(Format("Output parameter index %d is out of range", parameterIndex));
  if (parameterIndex > OutParamCount) SetOutParamCount(parameterIndex);
  OutParamTypes[static_cast<size_t>(parameterIndex - 1)] = sqlType;
  // The outputs already reach this index, so the check in SetInParamCount does not resize them
  // again after the type was stored.
  if (InParamCount < parameterIndex) SetInParamCount(parameterIndex);
}

void TDbDBLibCallableStatement::SetInParamCount(int32_t count) {
  TDbAbstractCallableStatement::SetInParamCount(count);
  // The output arrays are kept at least as long as the inputs, because SendParameter reads
  // OutParamTypes at each input index.
  if (OutParamCount < count) SetOutParamCount(count);
}

void TDbDBLibCallableStatement::Close() {
  queue_.Clear();
  queue_.Retrieved = nullptr;
  TDbAbstractCallableStatement::Close();
}

bool TDbDBLibCallableStatement::GetMoreResults() {
  const bool isResultSet = queue_.TakeNext();
  ReplaceLastResultSet(queue_.Retrieved);
  LastUpdateCount = queue_.RetrievedCount;
  queue_.Retrieved = nullptr;
  return isResultSet;
}

// Passes one parameter, indexed from zero, to the pending call. A registered output type marks it
// as returned, and if it has no input type the output type also decides how it is sent.
void TDbDBLibCallableStatement::SendParameter(TDBLibHandle handle, size_t i) {
  const TDbSQLType outType = OutParamTypes[i];
  const uint8_t status = outType != stUnknown ? DBLIB_RPCRETURN : 0;
  const TDbSQLType type = InParamTypes[i] != stUnknown ? InParamTypes[i] : outType;
  const TDbVariant& value = InParamValues[i];
  const auto& manager = LenientVariantManager();
  // The client reads the value when the call is sent: it is kept until then.
  auto send = [&](int dblibType, int32_t maxLen, int32_t dataLen, const void* data,
                  size_t size) {
    const uint8_t* kept = nullptr;
    if (data) {
      // Pointers into earlier entries, and the references named held below, must survive later
      // emplace_back calls, so paramTexts_ needs a container that does not move its elements.
      kept = reinterpret_cast<const uint8_t*>(
          paramTexts_.emplace_back(static_cast<const char*>(data), size).data());
    }
    // No name is given, so the server matches parameters by position and the calls must follow
    // their order.
    if (plainDriver_->dbrpcparam(handle, nullptr, status, dblibType, maxLen, dataLen, kept) !=
        DBLIB_SUCCEED)
      connection_->RaiseOnDBLibError(lgOther, "EXECUTEPREPARED:dbRPCParam", "dbrpcparam");
  };
  // A null with no input type goes past this point, and the switch sends its converted value under
  // the output type.
  if (DefaultVariantManager()->IsNull(value) && InParamTypes[i] != stUnknown) {
    const int32_t nullType = SQLTypeToDBLibType(InParamTypes[i]);
    // A variable-length output needs room for the value coming back.
    const bool variable = nullType == dbtChar || nullType == dbtBinary;
    send(nullType, variable && status ? 8000 : -1, 0, nullptr, 0);
    return;
  }
  // Fixed-size values pass -1 for both lengths. Their locals may go out of scope at once, as send
  // has copied the bytes.
  switch (type) {
    case stBoolean: {
      const uint8_t b = manager->ToBoolean(value) ? 1 : 0;
      send(dbtInt1, -1, -1, &b, sizeof b);
      break;
    }
    case stByte: {
      // Only the low eight bits are kept: -56 is sent as 200.
      const uint8_t b = static_cast<uint8_t>(manager->ToInteger(value));
      send(dbtInt1, -1, -1, &b, sizeof b);
      break;
    }
    case stShort: {
      const int16_t v = static_cast<int16_t>(manager->ToInteger(value));
      send(dbtInt2, -1, -1, &v, sizeof v);
      break;
    }
    case stInteger: {
      const int32_t v = static_cast<int32_t>(manager->ToInteger(value));
      send(dbtInt4, -1, -1, &v, sizeof v);
      break;
    }
    case stLong: {
      // The whole 64-bit value, not its low half.
      const int64_t v = manager->ToInteger(value);
      send(dbtInt8, -1, -1, &v, sizeof v);
      break;
    }
    case stFloat: {
      const float v = static_cast<float>(manager->ToFloat(value));
      send(dbtReal, -1, -1, &v, sizeof v);
      break;
    }
    case stDouble: case stBigDecimal: {
      const double v = static_cast<double>(manager->ToFloat(value));
      send(dbtFloat8, -1, -1, &v, sizeof v);
      break;
    }
    case stString: case stUnicodeString: case stAsciiStream: case stUnicodeStream:
    case stDate: case stTime: case stTimestamp: {
      std::string& held = paramTexts_.emplace_back();
      if (type == stDate) {
        // Dates and times travel as text. This form without separators reads the same under any
        // date order set on the server.
        held = FormatDateTime("yyyymmdd", manager->ToDateTime(value));
      } else if (type == stTime) {
        // The quoted colons are literal, not a regional separator: seven minutes past two in the
        // afternoon gives "14:07:00:000", ending in milliseconds.
        held = FormatDateTime("hh\":\"nn\":\"ss\":\"zzz", manager->ToDateTime(value));
      } else if (type == stTimestamp) {
        held = FormatDateTime("yyyymmdd hh\":\"nn\":\"ss\":\"zzz", manager->ToDateTime(value));
      } else if (type == stAsciiStream || type == stUnicodeStream) {
        Ref<IDbBlob> blob = RefCast<IDbBlob>(manager->ToInterface(value));
        // A missing blob counts as empty text.
        held = blob ? blob->GetString() : std::string();
      } else {
        held = manager->ToString(value);
      }
      // An empty text is sent as its terminating zero byte.
      const int32_t length = held.empty() ? 1 : static_cast<int32_t>(held.size());
      send(dbtChar, status ? 8000 : -1, length, held.c_str(), static_cast<size_t>(length));
      break;
    }
    case stBytes: case stBinaryStream: {
      std::string& held = paramTexts_.emplace_back();
      if (type == stBinaryStream) {
        Ref<IDbBlob> blob = RefCast<IDbBlob>(manager->ToInterface(value));
        held = blob ? blob->GetString() : std::string();
      } else {
        held = manager->ToString(value);
      }
      const int32_t length = static_cast<int32_t>(held.size());
      send(dbtBinary, status ? 8000 : -1, length, held.data(), held.size());
      break;
    }
    default:
      throw EDbSQLException(
          Format("Parameter %d of procedure %s has a type that cannot be sent", static_cast<int>(i) + 1, SQL));
  }
}

// Unlike the plain statement, this leaves an unknown count as -1 in lastRowCount_: asking the
// server now would destroy the return values that are still to be read.
void TDbDBLibCallableStatement::CollectResults(TDBLibHandle handle) {
  queue_.Clear();
  lastRowCount_ = -2;
  while (plainDriver_->dbresults(handle) == DBLIB_SUCCEED) {
    if (plainDriver_->dbcmdrow(handle) == DBLIB_SUCCEED) {
      queue_.Add({CollectResultSet(this, std::string(), GetResultSetConcurrency()), -1});
    } else {
      lastRowCount_ = plainDriver_->dbcount(handle);
      if (lastRowCount_ >= 0) queue_.Add({nullptr, lastRowCount_});
    }
  }
  connection_->RaiseOnDBLibError(lgOther, "FETCHRESULTS");
}

// The client has these values only once all results are read, so CollectResults must come first.
// Slot 0 takes the return status and stays null if the procedure gave none.
void TDbDBLibCallableStatement::ReadReturnValues(TDBLibHandle handle) {
  if (OutParamCount < 1) SetOutParamCount(1);
  const auto& manager = DefaultVariantManager();
  TDbVariant status;
  if (plainDriver_->dbhasretstat(handle))
    manager->SetInteger(status, plainDriver_->dbretstatus(handle));
  OutParamValues[0] = status;
  // The client numbers only the returned parameters, from 1, while i runs over all. With outputs
  // registered at 3 and 5, number 1 fills slot 2 and number 2 fills slot 4. Skipping by the same
  // test that SendParameter uses for its flag keeps the two in step.
  int number = 1;
  for (int32_t i = 1; i < OutParamCount; ++i) {
    if (OutParamTypes[static_cast<size_t>(i)] == stUnknown) continue;
    TDbVariant result;
    const uint8_t* data = plainDriver_->dbretdata(handle, number);
    if (data) {
      const int type = plainDriver_->dbrettype(handle, number);
      const int32_t length = plainDriver_->dbretlen(handle, number);
      switch (type) {
        // Binary values come back as strings too; the explicit length keeps zero bytes inside
        // them.
        case dbtChar: case dbtVarChar: case dbtText: case dbtBinary: case dbtVarBinary:
          manager->SetString(result, std::string(reinterpret_cast<const char*>(data),
                                                 static_cast<size_t>(length)));
          break;
        case dbtInt1: case dbtBit:
          manager->SetInteger(result, data[0]);
          break;
        case dbtInt2: {
          int16_t v;
          // Copying avoids relying on the alignment of the client's buffer; the other numeric
          // cases do the same.
          std::memcpy(&v, data, 2);
          manager->SetInteger(result, v);
          break;
        }
        case dbtInt4: {
          int32_t v;
          std::memcpy(&v, data, 4);
          manager->SetInteger(result, v);
          break;
        }
        case dbtInt8: {
          int64_t v;
          std::memcpy(&v, data, 8);
          manager->SetInteger(result, v);
          break;
        }
        case dbtReal: {
          float v;
          std::memcpy(&v, data, 4);
          manager->SetFloat(result, v);
          break;
        }
        case dbtFloat8: {
          double v;
          std::memcpy(&v, data, 8);
          manager->SetFloat(result, v);
          break;
        }
        case dbtDateTime: case dbtDateTime4: {
          // Both date types end in the eight-byte layout that the helper expects; the four-byte
          // one is widened by the client.
          uint8_t moment[8] = {};
          if (type == dbtDateTime)
            std::memcpy(moment, data, 8);
          else
            plainDriver_->dbconvert(handle, type, data, 4, dbtDateTime, moment, 8);
          manager->SetDateTime(result, DBLibDateTimeToDateTime(moment));
          break;
        }
        case dbtMoney: case dbtMoney4: case dbtMoneyN: case dbtDecimal: case dbtNumeric: {
          // The client's money is two 32-bit halves, high half first: its
          // own conversion reads every layout right.
          double v = 0;
          plainDriver_->dbconvert(handle, type, data, length, dbtFloat8,
                                  reinterpret_cast<uint8_t*>(&v), 8);
          manager->SetFloat(result, v);
          break;
        }
        default:
          break;
      }
    }
    OutParamValues[static_cast<size_t>(i)] = result;
    // The number also advances for a null value, since the client counts that one too.
    ++number;
  }
}

// Must run after ReadReturnValues, because the query cancels the call and starts a new batch on
// the same handle. Known counts, and -2 for none at all, add nothing.
void TDbDBLibCallableStatement::AddRowCountResult(TDBLibHandle handle) {
  if (lastRowCount_ != -1) return;
  lastRowCount_ = ReadServerRowCount(this, connection_.Get(), plainDriver_.Get(), handle);
  queue_.Add({nullptr, lastRowCount_});
}

bool TDbDBLibCallableStatement::ExecutePrepared() {
  TDBLibHandle handle = connection_->GetConnectionHandle();
  if (plainDriver_->dbcancel(handle) != DBLIB_SUCCEED)
    connection_->RaiseOnDBLibError(lgOther, "EXECUTEPREPARED:dbcancel", "dbcancel");
  // The name goes to the server as a procedure name, not as SQL to be parsed, so blanks around it
  // have to go.
  if (plainDriver_->dbrpcinit(handle, Trimmed(SQL).c_str(), 0) != DBLIB_SUCCEED)
    connection_->RaiseOnDBLibError(lgOther, "EXECUTEPREPARED:dbRPCInit", "dbrpcinit");
  // Clears what an earlier call may have left behind if it ended in an exception.
  paramTexts_.clear();
  // Starts at 1 because slot 0 stands for the return status, which is not sent.
  for (int32_t i = 1; i < InParamCount; ++i) SendParameter(handle, static_cast<size_t>(i));
  if (plainDriver_->dbrpcexec(handle) != DBLIB_SUCCEED)
    connection_->RaiseOnDBLibError(lgOther, "EXECUTEPREPARED:dbRPCExec", "dbrpcexec");
  // The client has read the values by now, so the copies can go.
  paramTexts_.clear();
  CollectResults(handle);
  const bool result = GetMoreResults();
  ReadReturnValues(handle);
  AddRowCountResult(handle);
  DriverManager->LogMessage(lgExecute, plainDriver_->GetProtocol(), Format("EXEC %s", SQL));
  return result;
}

// Passes over update counts to the first row set: for count 3, set A and set B the result is A,
// with B still queued. ExecuteQuery of the plain statement returns the last set instead.
Ref<IDbResultSet> TDbDBLibCallableStatement::ExecuteQueryPrepared() {
  bool isResultSet = ExecutePrepared();
  while (!isResultSet && LastUpdateCount != -1) isResultSet = GetMoreResults();
  return GetResultSet();
}

int32_t TDbDBLibCallableStatement::ExecuteUpdatePrepared() {
  // Steps over one leading row set at most: a set followed by count 4 gives 4, but two sets in
  // front give 0.
  if (ExecutePrepared()) GetMoreResults();
  return LastUpdateCount;
}
