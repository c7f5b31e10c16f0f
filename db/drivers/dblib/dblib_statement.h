#pragma once
// The statements of the DB-Library driver. A batch is sent whole and every
// result it gives is collected before the execute operation returns: each
// row-returning result into a cached result set (all rows read), each
// count into an update count, in the order the server sent them.
// GetMoreResults hands them out one by one. A batch whose last result
// reports no count is followed by "select @@rowcount" for it.
//
// TDbDBLibCallableStatement calls a stored procedure by remote procedure
// call: its SQL text is the procedure name; position 1 receives the
// procedure's return status, positions 2 and on are the procedure's
// parameters (output ones registered with RegisterOutParameter).

#include <deque>
#include <string>

#include "db/dbc/abstract_callable_statement.h"
#include "db/dbc/abstract_statement.h"
#include "db/drivers/dblib/dblib_connection.h"

// One collected result: a result set, or an update count (result set null).
struct TDbDBLibResult {
  Ref<IDbResultSet> ResultSet;
  int32_t UpdateCount = -1;
};

// The queue of collected results and the slot GetMoreResults fills.
class TDbDBLibResultQueue {
 public:
  void Clear() { entries_.clear(); }
  void Add(TDbDBLibResult result) { entries_.push_back(std::move(result)); }
  // Takes the first entry into the slot: true for a result set (count 0);
  // false for a count (the count in the slot) or an empty queue (-1).
  bool TakeNext();
  // The result sets waiting (each holds its statement).
  int HeldResultSets() const;

  Ref<IDbResultSet> Retrieved;
  int32_t RetrievedCount = -1;

 private:
  std::deque<TDbDBLibResult> entries_;
};

class TDbDBLibStatement : public TDbAbstractStatement {
 public:
  TDbDBLibStatement(const Ref<IDbConnection>& connection, TStrings* info);
  ~TDbDBLibStatement() override;
  // When only the waiting result sets still hold the statement, they are
  // dropped so that the statement and they can go.
  int Release() override;

  // The last result set of the batch, or null when it gave none.
  Ref<IDbResultSet> ExecuteQuery(const std::string& sql) override;
  // The first result's count (0 when it is a result set, -1 without any).
  int32_t ExecuteUpdate(const std::string& sql) override;
  // True when the first result is a result set (then GetResultSet), else
  // its count is GetUpdateCount.
  bool Execute(const std::string& sql) override;
  // The next collected result into GetResultSet / GetUpdateCount.
  bool GetMoreResults() override;
  // Also drops the results not taken (each holds the statement).
  void Close() override;

 protected:
  void SendStatement(const std::string& sql);
  void CollectResults();

 private:
  std::string sql_;
  TDbDBLibResultQueue queue_;
  bool dropping_ = false;
  Ref<IDbDBLibConnection> connection_;
  Ref<IDbDBLibPlainDriver> plainDriver_;
};

class TDbDBLibCallableStatement : public TDbAbstractCallableStatement {
 public:
  TDbDBLibCallableStatement(const Ref<IDbConnection>& connection, const std::string& procedure,
                            TStrings* info);
  // When only the waiting result sets still hold the statement, they are
  // dropped so that the statement and they can go.
  int Release() override;

  bool GetMoreResults() override;
  // The first result set of the call, or null.
  Ref<IDbResultSet> ExecuteQueryPrepared() override;
  int32_t ExecuteUpdatePrepared() override;
  bool ExecutePrepared() override;
  // The output count grows to the position (never shrinks).
  void RegisterOutParameter(int32_t parameterIndex, TDbSQLType sqlType) override;
  // Also drops the results not taken (each holds the statement).
  void Close() override;

 protected:
  void SetInParamCount(int32_t count) override;

 private:
  void SendParameter(TDBLibHandle handle, size_t index);
  void ReadReturnValues(TDBLibHandle handle);
  void CollectResults(TDBLibHandle handle);
  void AddRowCountResult(TDBLibHandle handle);

  TDbDBLibResultQueue queue_;
  // The texts and bytes of the parameters, kept until the call is sent.
  std::deque<std::string> paramTexts_;
  int32_t lastRowCount_ = -2;
  bool dropping_ = false;
  Ref<IDbDBLibConnection> connection_;
  Ref<IDbDBLibPlainDriver> plainDriver_;
};

// Runs "select @@rowcount" on the process and returns its value, or -1
// when no row comes back.
int32_t ReadServerRowCount(IDbStatement* statement, IDbDBLibConnection* connection,
                           IDbDBLibPlainDriver* plainDriver, TDBLibHandle handle);

// A cached, scrollable result set over the process's current result with
// every row read.
Ref<IDbResultSet> CollectResultSet(IDbStatement* statement, const std::string& sql,
                                   TDbResultSetAccess concurrency);
