// The provider operations of the query datasets: what a provider component
// asks of a dataset (its SQL, parameters, table and quote character), the
// statements and transactions it runs through it, and the errors it wraps.

#include "db/components/abstract_ro_dataset.h"
#include "db/components/connection.h"
#include "db/components/database_error.h"
#include "db/core/select_schema.h"
#include "db/core/statement_analyser.h"
#include "db/dbc/sql_exception.h"
#include "platform/data/params.h"
#include "platform/rtl/exceptions.h"

// All the conditions must hold: in auto-commit mode, or at isolation level tiNone, the answer is
// false even on a live connection.
bool TDbAbstractRODataset::PSInTransaction() {
  TDbConnection* connection = Connection();
  return connection && connection->Connected() && connection->TransactIsolationLevel() != tiNone &&
         !connection->AutoCommit();
}

// Without a live connection, or in auto-commit mode, there is nothing to end and the call returns
// quietly.
void TDbAbstractRODataset::PSEndTransaction(bool Commit) {
  TDbConnection* connection = Connection();
  if (!connection || !connection->Connected() || connection->AutoCommit()) return;
  if (Commit)
    connection->Commit();
  else
    connection->Rollback();
}

void TDbAbstractRODataset::PSStartTransaction() {
  TDbConnection* connection = Connection();
  if (!connection) return;
  connection->Connect();
  // With auto-commit already off nothing is started, so the provider's work joins what is running
  // on the connection.
  if (connection->AutoCommit()) connection->StartTransaction();
}

int TDbAbstractRODataset::PSExecuteStatement(const std::string& ASQL, TParams* AParams) {
  TDbConnection* connection = Connection();
  if (!connection) return 0;
  connection->Connect();
  TDbHourGlassBracket hourGlass(connection);
  const Ref<IDbPreparedStatement> statement = connection->DbcConnection()->PrepareStatement(ASQL);
  // Parameters go by position, not by name: Items(0) fills placeholder 1, so AParams must follow
  // the order of the placeholders in ASQL.
  if (AParams)
    for (int i = 0; i < AParams->Count(); ++i)
      SetStatementParam(statement.Get(), i + 1, *AParams->Items(i));
  return statement->ExecuteUpdatePrepared();
}

void TDbAbstractRODataset::PSSetParams(TParams* AParams) {
  // A null or empty list leaves the dataset's own parameters as they are.
  if (AParams && AParams->Count() > 0) Params()->Assign(AParams);
}

void TDbAbstractRODataset::PSSetCommandText(const std::string& CommandText) {
  SQL()->SetText(CommandText);
}

std::string TDbAbstractRODataset::PSGetQuoteChar() {
  TDbConnection* connection = Connection();
  if (!connection) return "\"";
  connection->Connect();
  std::string quote = connection->DbcConnection()->GetMetadata()->GetIdentifierQuoteString();
  // Callers get one character at most: a longer quote string is cut to its first, an empty one
  // stays empty.
  if (quote.size() > 1) quote.resize(1);
  return quote;
}

std::string TDbAbstractRODataset::PSGetTableName() {
  TDbConnection* connection = Connection();
  if (!connection) return std::string();
  const Ref<IDbDriver> driver = connection->GetConnectionDriver();
  if (!driver) return std::string();
  const Ref<IDbSelectSchema> schema = driver->GetStatementAnalyser()->SelectSchemaFromSql(
      connection->GetTokenizer(), SQL()->SourceText());
  // Only a select from exactly one table names an update target; a join of two tables gives an
  // empty name.
  if (!schema || schema->TableCount() != 1) return std::string();
  return schema->TableAt(0)->FullName();
}

void TDbAbstractRODataset::PSReset() {
  TDataSet::PSReset();
  // A closed dataset stays closed; an open one is read again and ends on its first record.
  if (!Active()) return;
  Refresh();
  First();
}

EUpdateError TDbAbstractRODataset::PSGetUpdateException(std::exception_ptr E,
                                                        const EUpdateError* Prior) {
  int errorCode = -1;
  int previousError = -1;
  try {
    // Rethrowing is the way to learn the type behind the pointer. A database error with code 7 and
    // no Prior gives 7 and 0; another exception, or a null E, leaves both codes at -1.
    if (E) std::rethrow_exception(E);
  } catch (const EDbSQLException& e) {
    errorCode = e.ErrorCode();
    previousError = Prior ? Prior->ErrorCode() : 0;
  } catch (const EDbDatabaseError& e) {
    errorCode = e.ErrorCode();
    previousError = Prior ? Prior->ErrorCode() : 0;
  } catch (...) {
  }
  return EUpdateError(ExceptionMessage(E), std::string(), errorCode, previousError, E);
}
