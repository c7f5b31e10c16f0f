#pragma once
// TDbAbstractStatement: the base of every engine's plain statement. It keeps
// the statement's settings (limits, fetch options, result-set kind and
// access, update options, cursor name), the last result set and update
// count, the batch of queued SQL texts and the option list. The base
// executes nothing: ExecuteQuery, ExecuteUpdate and Cancel raise
// EDbSQLException "Unsupported operation" until a driver overrides them.
//
// A statement lives as long as a reference to it; when the last reference
// goes, the (driver's) Close runs first.
//
// The last result of Execute: while the statement is held, it owns its last
// result (GetResultSet answers it as often as asked) and the result only
// links back to it. When the last reference to the statement goes, the
// result takes the statement over: it holds the statement from then on (as
// every result set holds its statement until it is closed), and the
// statement keeps only the link, which the result clears when it closes or
// goes. So no two objects ever hold each other, whatever order the caller
// lets go of them in: a result still held keeps working, and a statement
// dropped with a result nobody holds frees both. Closing the statement, or
// the next Execute, closes the last result. A last result made by another
// statement (the plain statement behind a prepared one) becomes this
// statement's: it answers to the statement the caller ran.

#include <memory>
#include <string>

#include "db/dbc/dbc_interfaces.h"
#include "platform/rtl/interfaces.h"

class TStringList;

class TDbAbstractStatement : public TInterfacedObject, public virtual IDbStatement {
 public:
  // `info` (may be null) is copied into the statement's own option list.
  TDbAbstractStatement(const Ref<IDbConnection>& connection, TStrings* info);
  ~TDbAbstractStatement() override;

  // Runs the destruction steps (Close, ...) while the whole object exists.
  int Release() override;

  Ref<IDbResultSet> ExecuteQuery(const std::string& sql) override;
  int32_t ExecuteUpdate(const std::string& sql) override;
  // Closes and drops the last result set; may be called any number of times.
  void Close() override;
  int32_t GetMaxFieldSize() override;
  void SetMaxFieldSize(int32_t value) override;
  int32_t GetMaxRows() override;
  void SetMaxRows(int32_t value) override;
  void SetEscapeProcessing(bool value) override;
  int32_t GetQueryTimeout() override;
  void SetQueryTimeout(int32_t value) override;
  void Cancel() override;
  void SetCursorName(const std::string& value) override;
  // The base drops (closing) the last result set, resets the update count to
  // -1 and answers false.
  bool Execute(const std::string& sql) override;
  Ref<IDbResultSet> GetResultSet() override;
  int32_t GetUpdateCount() override;
  bool GetMoreResults() override;
  void SetFetchDirection(TDbFetchOrder value) override;
  TDbFetchOrder GetFetchDirection() override;
  void SetFetchSize(int32_t value) override;
  int32_t GetFetchSize() override;
  void SetResultSetConcurrency(TDbResultSetAccess value) override;
  TDbResultSetAccess GetResultSetConcurrency() override;
  void SetResultSetType(TDbResultSetKind value) override;
  TDbResultSetKind GetResultSetType() override;
  void SetUpdateColumnsMode(uint8_t value) final;
  uint8_t GetUpdateColumnsMode() final;
  void SetUpdateWhereMode(uint8_t value) final;
  uint8_t GetUpdateWhereMode() final;
  void AddBatch(const std::string& sql) override;
  void ClearBatch() override;
  // Runs every queued text through ExecuteUpdate, in order, and empties the
  // batch. When an execution fails the batch keeps all its texts.
  TDbIntegerDynArray ExecuteBatch() override;
  Ref<IDbConnection> GetConnection() final;
  TStrings* GetParameters() final;
  EDbSQLWarning* GetWarnings() override;
  void ClearWarnings() override;

 protected:
  // Closes the current last result set (when there is one) and keeps the
  // new one (may be null).
  virtual void ReplaceLastResultSet(const Ref<IDbResultSet>& resultSet);
  // Called by a result set of this statement that closes or goes: the link
  // to it is cleared when it is the last result.
  void ForgetLastResultSet(IDbResultSet* resultSet);
  // Called by the last result when another statement takes it over: the
  // statement forgets it and hands its own reference to the caller (to
  // drop once the new statement holds the result).
  Ref<IDbResultSet> YieldLastResultSet(IDbResultSet* resultSet);
  // The steps that run when the last reference goes, before the object is
  // destroyed: Close. Subclasses add their own after the inherited ones.
  virtual void BeforeDestruction();

  int32_t MaxFieldSize = 0;
  int32_t MaxRows = 0;
  bool EscapeProcessing = false;
  int32_t QueryTimeout = 0;
  int32_t LastUpdateCount = -1;
  TDbFetchOrder FetchDirection = foForward;
  int32_t FetchSize = 0;
  TDbResultSetAccess ResultSetConcurrency = raReadOnly;
  TDbResultSetKind ResultSetType = rkForwardOnly;
  uint8_t UpdateColumnsMode = 0;
  uint8_t UpdateWhereMode = 0;
  std::string CursorName;
  std::unique_ptr<TStringList> BatchQueries;
  Ref<IDbConnection> Connection;
  std::unique_ptr<TStringList> Info;
  bool Closed = false;

 private:
  friend class TDbAbstractResultSet;
  // Closes the last result and forgets it.
  void CloseLastResultSet();

  // The last result while the statement owns it (until the statement's last
  // reference goes).
  Ref<IDbResultSet> lastOwned_;
  // The last result, owned or handed out; cleared by the result when it
  // closes. Null for a result set of another kind, which is only owned.
  IDbResultSet* lastLink_ = nullptr;
  bool releasing_ = false;
};
