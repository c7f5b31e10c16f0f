#pragma once
// TDbEmulatedPreparedStatement: a prepared statement for engines without
// server-side parameters. It keeps the SQL text with its "?" markers and, at
// each execution, replaces every marker by the SQL literal of the matching
// input parameter (the k-th marker takes parameter k+1) and runs the text on
// a plain statement of the same driver. A "?" inside a quoted string, a
// quoted identifier or a comment is no marker; everything else of the text
// is sent exactly as written.
//
// A driver supplies CreatePlainStatement (its plain statement on the same
// connection) and RenderParamLiteral (the literal of one parameter).
//
// The results of ExecuteQueryPrepared share what completion learnt about
// their columns (TDbLearnedColumns): the first result's completion analyses
// the SELECT and reads the catalog, later results described alike take it
// over while the catalog is not cleared.

#include <memory>
#include <string>

#include "db/core/tokenizer.h"
#include "db/dbc/abstract_prepared_statement.h"

class TStringList;
struct TDbLearnedColumns;

class TDbEmulatedPreparedStatement : public TDbAbstractPreparedStatement {
 public:
  using TDbAbstractPreparedStatement::TDbAbstractPreparedStatement;
  ~TDbEmulatedPreparedStatement() override;

  // The three run any text unchanged on the plain statement.
  Ref<IDbResultSet> ExecuteQuery(const std::string& sql) override;
  int32_t ExecuteUpdate(const std::string& sql) override;
  bool Execute(const std::string& sql) override;
  // Also closes the plain statement used by the last Execute.
  void Close() override;
  Ref<IDbResultSet> ExecuteQueryPrepared() override;
  int32_t ExecuteUpdatePrepared() override;
  bool ExecutePrepared() override;

 protected:
  // A new plain statement of the driver on the same connection (known to
  // the other engines' drivers as CreateExecStatement).
  virtual Ref<IDbStatement> CreatePlainStatement() = 0;
  // The SQL literal of input parameter `paramIndex` + 1 (0-based index;
  // known to the other engines' drivers as PrepareSQLParam).
  virtual std::string RenderParamLiteral(int32_t paramIndex) = 0;
  // The statement text with every marker replaced by its literal.
  // The tokenizer that finds the markers: the connection's, which reads
  // the text as the session does now (its letters and string rule).
  virtual Ref<IDbTokenizer> MarkerTokenizer();
  virtual std::string SubstituteParams();

  // The plain statement, made on first need with this statement's settings
  // (copied once).
  Ref<IDbStatement> GetPlainStatement();
  // The statement text as fragments and "?" marker items (made once). A
  // text with "?" needs the driver's tokenizer: without one, EDbSQLException
  // "Tokenizer is not defined".
  TStringList& SplitAtMarkers();
  // Closes the statement of the last Execute and keeps `statement` instead.
  void SwitchLastStatement(const Ref<IDbStatement>& statement);

  Ref<IDbStatement> ExecStatement;
  std::unique_ptr<TStringList> CachedQuery;
  // The tokenizer CachedQuery was split by (another one splits again).
  Ref<IDbTokenizer> CachedTokenizer;
  Ref<IDbStatement> LastStatement;

 private:
  // What the results of ExecuteQueryPrepared learnt about their columns.
  std::shared_ptr<TDbLearnedColumns> learnedColumns_;
};
