#pragma once
// TDbAdoStatement: runs ad-hoc texts through the data-access objects. A
// text that begins with SELECT opens a record set (static cursor); any
// other runs on the connection, and when it returns rows after all (a
// WITH, a parenthesised SELECT, a procedure call) they become the result
// as well. Results are TDbAdoResultSet, wrapped in a cached result set with
// the ADO resolver when the statement asks for an updatable result.

#include <memory>
#include <string>

#include "db/dbc/abstract_callable_statement.h"
#include "db/dbc/plain_driver.h"

class TAdoRecordset;
class IDbAdoConnection;

// Whether a text, after leading blanks and control characters, begins with
// "SELECT" in any case.
bool StartsWithSelect(const std::string& sql);

class TDbAdoStatement : public TDbAbstractCallableStatement {
 public:
  TDbAdoStatement(const Ref<IDbPlainDriver>& plainDriver, const std::string& sql, TStrings* info,
                  const Ref<IDbConnection>& connection);

  // The text's result set; a text that gives none is refused with "Can not
  // open a Resultset" (after it ran).
  Ref<IDbResultSet> ExecuteQuery(const std::string& sql) override;
  // The count of changed rows; for a text that returns rows, their number.
  int32_t ExecuteUpdate(const std::string& sql) override;
  void Close() override;
  bool Execute(const std::string& sql) override;
  bool GetMoreResults() override;

 protected:
  // Turns the current record set into the last result (true) or takes the
  // count as the last update count (false).
  virtual bool TakeNextResult(int64_t updateCount);
  // The number of rows of the last result, for ExecuteUpdate.
  int32_t RowsOfLastResult();
  // The cursor type of a record set for the statement's rows: forward-only
  // where nothing scrolls the record set, else static.
  int32_t RecordsetCursorType() const;
  // Logs the failure and raises it as the layer's error.
  [[noreturn]] void Fail(const std::string& sql, const std::exception& error);
  // Logs a text that ran, and tells the connection it ran (TextRan).
  void LogSql(const std::string& sql);

  std::shared_ptr<TAdoRecordset> CurrentRecordset;
  Ref<IDbPlainDriver> PlainDriver;
  Ref<IDbAdoConnection> AdoConnection;
  std::string SQLText;
};
