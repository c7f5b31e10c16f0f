/*
 * Runs parameterised statements and stored procedures through a short-lived TDbInterbaseRun,
 * created anew for each execution. Each run binds the current input values into the statement
 * object's one Params descriptor, executes, and then either hands its rows to a result set or
 * reads counts and output values. The overloads that take a text store it in SQL and continue in
 * the matching Prepared method. Every run goes through Runner.Guarded, and results are taken from
 * the run before it is finished.
 */
#include "db/drivers/interbase/interbase_prepared_statement.h"

#include "db/core/messages.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/interbase/interbase_run.h"
#include "db/drivers/interbase/interbase_utils.h"

namespace {

Ref<TDbParamsSQLDA> NewParams(const TDbInterbaseRunner& runner) {
  return Ref<TDbParamsSQLDA>(new TDbParamsSQLDA(runner.PlainDriver,
                                                runner.Connection->GetDatabaseHandle(),
                                                runner.Connection->GetTransactionHandle()));
}

}  // namespace

// Runner is declared before Params in the class and is therefore built first; NewParams relies on
// that, as it reads the driver and both handles from Runner.
TDbInterbase6PreparedStatement::TDbInterbase6PreparedStatement(
    const Ref<IDbConnection>& connection, const std::string& sql, TStrings* info)
    : TDbAbstractPreparedStatement(connection, sql, info),
      Runner(static_cast<IDbStatement*>(this), RefCast<IDbInterbase6Connection>(connection)),
      Params(NewParams(Runner)) {
  ResultSetType = rkScrollInsensitive;
}

// The new text stays in SQL, so a later ExecuteQueryPrepared runs it again; the input parameters
// already set are kept and bound to it.
Ref<IDbResultSet> TDbInterbase6PreparedStatement::ExecuteQuery(const std::string& sql) {
  SQL = sql;
  return ExecuteQueryPrepared();
}

int32_t TDbInterbase6PreparedStatement::ExecuteUpdate(const std::string& sql) {
  SQL = sql;
  return ExecuteUpdatePrepared();
}

bool TDbInterbase6PreparedStatement::Execute(const std::string& sql) {
  SQL = sql;
  return ExecutePrepared();
}

Ref<IDbResultSet> TDbInterbase6PreparedStatement::ExecuteQueryPrepared() {
  return Runner.Guarded([&] {
    TDbInterbaseRun run(Runner, SQL);
    // Tested before Bind and Execute, so a statement that yields no rows raises here without
    // having changed any data.
    if (!run.ReturnsRows()) throw EDbSQLException(SCanNotRetrieveResultSetData);
    run.Bind(*Params, InParamValues, InParamTypes, InParamCount, &InParamExactTexts);
    run.Execute(Params.Get());
    // The cursor name goes to the statement after it is executed and before the result set takes
    // over, which is given the same name.
    run.ApplyCursorName(CursorName);
    Ref<IDbResultSet> rows = run.TakeResultSet(CursorName);
    ReplaceLastResultSet(rows);
    run.Log();
    return rows;
  });
}

int32_t TDbInterbase6PreparedStatement::ExecuteUpdatePrepared() {
  return Runner.Guarded([&] {
    TDbInterbaseRun run(Runner, SQL);
    run.Bind(*Params, InParamValues, InParamTypes, InParamCount, &InParamExactTexts);
    run.Execute(Params.Get());
    LastUpdateCount = run.FinishUpdate();
    return LastUpdateCount;
  });
}

bool TDbInterbase6PreparedStatement::ExecutePrepared() {
  return Runner.Guarded([&] {
    TDbInterbaseRun run(Runner, SQL);
    run.Bind(*Params, InParamValues, InParamTypes, InParamCount, &InParamExactTexts);
    run.Execute(Params.Get());
    // The count and the answer are read ahead of TakeResultSet and Finish and kept, so neither
    // step can affect what is reported.
    LastUpdateCount = run.AffectedRows();
    const bool answer = run.Answer();
    if (run.ReturnsRows()) {
      // The cursor gets a generated name here; the caller's CursorName is used by
      // ExecuteQueryPrepared alone.
      ReplaceLastResultSet(run.TakeResultSet(MakeRandomDigits(12)));
    } else {
      // Drops the rows of an earlier run, which would otherwise still pass for the result of this
      // one.
      ReplaceLastResultSet(nullptr);
    }
    run.Finish();
    return answer;
  });
}

// ---------------------------------------------------------------------------

TDbInterbase6CallableStatement::TDbInterbase6CallableStatement(
    const Ref<IDbConnection>& connection, const std::string& sql, TStrings* info)
    : TDbAbstractCallableStatement(connection, sql, info),
      Runner(static_cast<IDbStatement*>(this), RefCast<IDbInterbase6Connection>(connection)),
      Params(NewParams(Runner)) {
  ResultSetType = rkScrollInsensitive;
}

Ref<IDbResultSet> TDbInterbase6CallableStatement::ExecuteQuery(const std::string& sql) {
  SQL = sql;
  return ExecuteQueryPrepared();
}

int32_t TDbInterbase6CallableStatement::ExecuteUpdate(const std::string& sql) {
  SQL = sql;
  return ExecuteUpdatePrepared();
}

bool TDbInterbase6CallableStatement::Execute(const std::string& sql) {
  SQL = sql;
  return ExecutePrepared();
}

// Must run before Bind, because it may shrink InParamCount. With types {stInteger, stUnknown,
// stString} two values remain, so the text ends in "(?,?)" and the former third parameter is the
// second one from then on.
std::string TDbInterbase6CallableStatement::BuildCallText(bool select) {
  TDbVariantDynArray values;
  TDbSQLTypeArray types;
  for (int32_t i = 0; i < InParamCount; ++i) {
    if (InParamTypes[static_cast<size_t>(i)] == stUnknown) continue;
    values.push_back(InParamValues[static_cast<size_t>(i)]);
    types.push_back(InParamTypes[static_cast<size_t>(i)]);
  }
  if (static_cast<int32_t>(values.size()) != InParamCount) {
    // The count is set first and the arrays are replaced afterwards, so the compacted values stand
    // whatever the resizing did to the old ones.
    SetInParamCount(static_cast<int32_t>(values.size()));
    InParamValues = values;
    InParamTypes = types;
  }
  std::string markers;
  for (size_t i = 0; i < values.size(); ++i) markers += i == 0 ? "?" : ",?";
  // A procedure without parameters is named without parentheses, since an empty pair is never
  // added.
  if (!markers.empty()) markers = "(" + markers + ")";
  return (select ? "SELECT * FROM " : "EXECUTE PROCEDURE ") + SQL + markers;
}

void TDbInterbase6CallableStatement::FillOutParams(TDbResultSQLDA& result) {
  const int count = result.DescribedCount();
  // Sizes the output arrays first; the loop below stores by index and does not grow them.
  SetOutParamCount(count);
  for (int i = 0; i < count; ++i) {
    TDbVariant value;
    if (!result.IsNullValue(i)) {
      switch (result.GetColumnSqlType(i)) {
        case stBoolean: value = DbBoolean(result.ReadBoolean(i)); break;
        case stByte: case stShort: case stInteger: value = DbInteger(result.ReadInt(i)); break;
        case stLong: value = DbInteger(result.ReadLong(i)); break;
        case stFloat: case stDouble: case stBigDecimal:
          // All three types are read at the widest precision, so a scaled decimal is not narrowed
          // on its way into the variant.
          value = DbFloat(result.ReadBigDecimal(i));
          break;
        case stDate: case stTime: case stTimestamp:
          value = DbDateTime(result.ReadTimestamp(i));
          break;
        default:
          // Texts, and stream values as their bytes.
          value = DbString(result.ReadString(i));
          break;
      }
    }
    // A null column stores the untouched default variant, which also overwrites the value left by
    // a previous call.
    OutParamValues[static_cast<size_t>(i)] = value;
  }
}

Ref<IDbResultSet> TDbInterbase6CallableStatement::ExecuteQueryPrepared() {
  return Runner.Guarded([&] {
    const std::string text = BuildCallText(true);
    TDbInterbaseRun run(Runner, text);
    run.Bind(*Params, InParamValues, InParamTypes, InParamCount);
    run.Execute(Params.Get());
    // A call without rows gives an empty reference here, where the prepared statement raises an
    // exception.
    if (!run.ReturnsRows()) return Ref<IDbResultSet>();
    run.ApplyCursorName(CursorName);
    Ref<IDbResultSet> rows = run.TakeResultSet(CursorName);
    run.Log();
    return rows;
  });
}

int32_t TDbInterbase6CallableStatement::ExecuteUpdatePrepared() {
  return Runner.Guarded([&] {
    const std::string text = BuildCallText(false);
    TDbInterbaseRun run(Runner, text);
    run.Bind(*Params, InParamValues, InParamTypes, InParamCount);
    run.Execute(Params.Get());
    LastUpdateCount = run.AffectedRows();
    // The output values are read from the run's descriptor before Finish ends the run.
    FillOutParams(run.Output());
    // Committed in auto-commit mode as every other update.
    run.Finish();
    return LastUpdateCount;
  });
}

bool TDbInterbase6CallableStatement::ExecutePrepared() {
  return Runner.Guarded([&] {
    const std::string text = BuildCallText(false);
    TDbInterbaseRun run(Runner, text);
    run.Bind(*Params, InParamValues, InParamTypes, InParamCount);
    run.Execute(Params.Get());
    LastUpdateCount = run.AffectedRows();
    const bool answer = run.Answer();
    // One run delivers either rows or output parameters: when there are rows, the output
    // parameters keep their former contents.
    if (run.ReturnsRows()) {
      ReplaceLastResultSet(run.TakeResultSet(MakeRandomDigits(12)));
    } else {
      FillOutParams(run.Output());
      ReplaceLastResultSet(nullptr);
    }
    run.Finish();
    return answer;
  });
}
