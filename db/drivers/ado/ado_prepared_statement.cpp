// Prepared and callable statements over one command.

#include "db/drivers/ado/ado_prepared_statement.h"

#include "db/core/messages.h"
#include "db/core/variant_manager.h"
#include "db/dbc/dbc_utils.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/ado/ado_connection.h"
#include "db/drivers/ado/ado_utils.h"
#include "platform/ado/ado_command.h"
#include "platform/ado/ado_connection.h"
#include "platform/ado/ado_recordset.h"

// Runs parameterized SQL and stored procedure calls through one ADO command kept by the statement.
// SetInParam turns each value of the layer into a parameter of that command, and SetExactText may
// afterwards put the exact text in its place. ExecutePrepared lets PrepareParameters complete the
// parameter list, runs the command and takes the first result; the query and update forms build on
// it. A callable statement adds its registered outputs in PrepareParameters and reads them from
// the same command after the run, so positions must agree throughout.
TDbAdoPreparedStatement::TDbAdoPreparedStatement(const Ref<IDbPlainDriver>& plainDriver,
                                                 const std::string& sql, TStrings* info,
                                                 const Ref<IDbConnection>& connection)
    : TDbAdoStatement(plainDriver, sql, info, connection),
      command_(std::make_shared<TAdoCommand>()) {
  command_->SetCommandText(sql);
  SQLText = sql;
  command_->SetActiveConnection(AdoConnection->GetAdoConnection());
  command_->SetPrepared(true);
}

void TDbAdoPreparedStatement::Close() { TDbAdoStatement::Close(); }

void TDbAdoPreparedStatement::SetInParamCount(int32_t count) {
  TDbAdoStatement::SetInParamCount(count);
  paramCount_ = count;
}

void TDbAdoPreparedStatement::SetInParam(int32_t parameterIndex, TDbSQLType sqlType,
                                         const TDbVariant& value) {
  // Positions count from 1 while the command's Item counts from 0, so a position of 0 would
  // otherwise reach Item(-1).
  if (parameterIndex < 1) throw ERangeError("Range check error");
  // Parameters already in the command (the stored procedure's too) are
  // changed in place; the others are appended.
  const int32_t count = command_->Parameters().Count();

  // Stream values become plain ones.
  TDbVariant plain = value;
  if (sqlType == stAsciiStream || sqlType == stUnicodeStream || sqlType == stBinaryStream) {
    // A stream value that carries no blob leaves this reference empty and ends as a null below, by
    // which time sqlType already names the plain type, so the null is still typed.
    Ref<IDbBlob> blob =
        value.Kind == vkInterface ? RefCast<IDbBlob>(value.Interface) : Ref<IDbBlob>();
    if (sqlType == stAsciiStream) {
      sqlType = stString;
      if (blob) plain = DbString(blob->GetString());
    } else if (sqlType == stUnicodeStream) {
      sqlType = stUnicodeString;
      if (blob) plain = DbUnicodeString(blob->GetUnicodeString());
    } else {
      sqlType = stBytes;
      if (blob) plain = DbString(BytesToString(blob->GetBytes()));
    }
    if (!blob) plain = NullVariant();
  }

  Variant v;
  switch (plain.Kind) {
    case vkNull: v = Variant::MakeNull(); break;
    case vkBoolean: v = Variant(plain.Boolean); break;
    case vkInteger:
      // Values outside 32 bits travel whole, as 64-bit integers.
      if (plain.Integer >= INT32_MIN && plain.Integer <= INT32_MAX)
        v = Variant(static_cast<int32_t>(plain.Integer));
      else
        v = Variant(static_cast<long long>(plain.Integer));
      break;
    case vkFloat: v = Variant(static_cast<double>(plain.Float)); break;
    case vkString: v = Variant(plain.String); break;
    case vkUnicodeString: v = Variant(plain.UnicodeString); break;
    case vkDateTime: v = Variant::FromDateTime(plain.DateTime); break;
    default: break;
  }

  // An empty text or byte array stays empty (it is no null): its size is
  // the least a parameter has.
  int32_t size = 0;
  // Sizes count characters: "abc" gives 3, while both "" and null give 1. Types other than texts
  // and byte arrays keep size 0.
  if (sqlType == stString) {
    size = std::max<int32_t>(static_cast<int32_t>(v.IsNull() ? 0 : v.AsString().size()), 1);
  } else if (sqlType == stUnicodeString) {
    size = std::max<int32_t>(static_cast<int32_t>(v.IsNull() ? 0 : v.AsWideString().size()), 1);
  } else if (sqlType == stBytes && !v.IsNull()) {
    const std::string bytes = v.AsString();
    // The bytes travel as a byte array rather than a text, so zero bytes and code page conversion
    // cannot alter them. Three bytes give the bounds 0 to 2, and the high bound plus one gives
    // size 3.
    v = VarArrayCreate({0, static_cast<int>(bytes.size()) - 1}, varByte);
    if (!bytes.empty()) std::copy(bytes.begin(), bytes.end(), VarArrayLock(v));
    size = VarArrayHighBound(v, 1) + 1;
  }
  // A null carries no type of its own, so the declared SQL type decides. Otherwise the value's own
  // type wins: the integer 42 set as stString still goes as an integer parameter.
  int32_t type = v.IsNull() ? SqlTypeToAdoType(sqlType) : VariantTypeToAdoType(v.VarType());
  // A date goes as a date, not as the midnight of its day: a source that
  // keeps dates as texts (a SQLite file) compares "yyyy-mm-dd" with what
  // was written.
  if (sqlType == stDate && type == adDate) type = adDBDate;

  // With one parameter in the command, setting position 4 appends P2 and P3 as nulls and then P4.
  // Setting position 2 later finds P2 there and changes it in place.
  if (parameterIndex > count) {
    // Parameters between the last one and this one are appended as nulls.
    for (int32_t i = count + 1; i < parameterIndex; ++i)
      command_->Parameters().Append(command_->CreateParameter(
          "P" + std::to_string(i), adVarChar, adParamInput, 1, Variant::MakeNull()));
    command_->Parameters().Append(command_->CreateParameter(
        "P" + std::to_string(parameterIndex), type, adParamInput, size, v));
  } else {
    TAdoParameter& p = command_->Parameters().Item(parameterIndex - 1);
    p.SetType(type);
    p.SetSize(size);
    p.SetValue(v);
  }
  // The base keeps the value too (for its exact texts and output reads).
  TDbAdoStatement::SetInParam(parameterIndex, sqlType, value);
}

// Replaces a bound value by its literal text, so that "1.10" keeps the digits a double would lose.
// SetInParam has to come first: without a parameter at this position only the base records the
// text, and a later SetInParam overwrites type, size and value again.
void TDbAdoPreparedStatement::SetExactText(int32_t parameterIndex, const std::string& text) {
  TDbAdoStatement::SetExactText(parameterIndex, text);
  if (parameterIndex < 1 || parameterIndex > command_->Parameters().Count()) return;
  TAdoParameter& p = command_->Parameters().Item(parameterIndex - 1);
  // A null stays null; a text here would turn it into a value.
  if (p.Value().IsNull()) return;
  const int32_t type = p.Type();
  // Exact numeric types stay declared as they are, so the source still sees a number; the others,
  // such as a double, are declared as text to match the new value.
  if (type != adDecimal && type != adNumeric && type != adCurrency) p.SetType(adVarChar);
  p.SetSize(static_cast<int32_t>(text.size()));
  p.SetValue(Variant(text));
}

bool TDbAdoPreparedStatement::ExecutePrepared() {
  // The previous result set and count are dropped before the run, so a failed execution cannot
  // leave them looking like its own.
  ReplaceLastResultSet(nullptr);
  LastUpdateCount = -1;
  bool result = false;
  try {
    // This must precede both branches, as a callable statement adds its output parameters to the
    // command here.
    PrepareParameters();
    int64_t affected = 0;
    // A select is opened through a recordset because that lets the statement choose cursor type
    // and locking; anything else goes through Execute, which also reports the affected rows.
    // MaxRows limits both ways.
    if (StartsWithSelect(SQLText)) {
      auto rs = std::make_shared<TAdoRecordset>();
      rs->SetMaxRecords(MaxRows);
      rs->SetActiveConnection(command_->ActiveConnection());
      rs->Open(*command_, RecordsetCursorType(), adLockOptimistic, adAsyncFetch);
      CurrentRecordset = rs;
    } else {
      CurrentRecordset = command_->Execute(affected, -1, MaxRows);
    }
    result = TakeNextResult(affected);
    LogSql(SQLText);
  } catch (const EComError& e) {
    Fail(SQLText, e);
  } catch (const EDbSQLException& e) {
    Fail(SQLText, e);
  }
  return result;
}

Ref<IDbResultSet> TDbAdoPreparedStatement::ExecuteQueryPrepared() {
  // Update counts that come before the first result set are skipped. The loop ends at a result set
  // or once the count falls below zero, and in the latter case the missing result set raises the
  // exception.
  if (!ExecutePrepared())
    while (!GetMoreResults() && LastUpdateCount >= 0) {
    }
  Ref<IDbResultSet> result = GetResultSet();
  if (!result) throw EDbSQLException(SCanNotOpenResultSet);
  return result;
}

int32_t TDbAdoPreparedStatement::ExecuteUpdatePrepared() {
  // When the statement yields rows instead of a count, their number becomes the update count. It
  // is taken before the result set is released.
  if (ExecutePrepared()) {
    LastUpdateCount = RowsOfLastResult();
    ReplaceLastResultSet(nullptr);
  }
  return LastUpdateCount;
}

TDbAdoCallableStatement::TDbAdoCallableStatement(const Ref<IDbPlainDriver>& plainDriver,
                                                 const std::string& sql, TStrings* info,
                                                 const Ref<IDbConnection>& connection)
    : TDbAdoPreparedStatement(plainDriver, sql, info, connection) {
  // ADO now reads the command text as the name of a procedure, not as an SQL statement.
  command_->SetCommandType(adCmdStoredProc);
}

void TDbAdoCallableStatement::PrepareParameters() {
  // Every registered output parameter is a parameter of the call: output
  // only when no input value was given for it, else input-output.
  for (int32_t i = 1; i <= OutParamCount; ++i) {
    const TDbSQLType type = OutParamTypes[static_cast<size_t>(i - 1)];
    // Positions never registered as outputs are left alone here. If only position 3 is registered
    // and the command is empty, the loop below fills P1 and P2 with null inputs and appends P3 as
    // the output.
    if (type == stUnknown) continue;
    if (i > command_->Parameters().Count()) {
      for (int32_t k = command_->Parameters().Count() + 1; k < i; ++k)
        command_->Parameters().Append(command_->CreateParameter(
            "P" + std::to_string(k), adVarChar, adParamInput, 1, Variant::MakeNull()));
      command_->Parameters().Append(command_->CreateParameter(
          "P" + std::to_string(i), SqlTypeToAdoType(type), adParamOutput, 0,
          Variant::MakeNull()));
    } else {
      TAdoParameter& p = command_->Parameters().Item(i - 1);
      // A direction changed by an earlier run is kept, so executing again does not reclassify the
      // parameter by the value it received.
      if (p.Direction() != adParamInput) continue;
      // An input explicitly set to null counts as no input value too.
      if (p.Value().IsNull()) {
        // No input value: an output parameter of the registered type.
        p.SetType(SqlTypeToAdoType(type));
        p.SetDirection(adParamOutput);
      } else {
        p.SetDirection(adParamInputOutput);
      }
    }
  }
}

TDbVariant TDbAdoCallableStatement::GetOutParam(int32_t parameterIndex) {
  TDbVariant result;
  // A position outside the registered outputs or the command's parameters reads as null instead of
  // raising an error.
  if (parameterIndex < 1 || parameterIndex > OutParamCount ||
      parameterIndex > command_->Parameters().Count()) {
    LastWasNull = true;
    return result;
  }
  const Variant v = command_->Parameters().Item(parameterIndex - 1).Value();
  switch (v.VarType()) {
    case varSmallint: case varInteger: case varShortInt: case varInt64: case varByte:
    case varWord: case varLongWord:
      // Integers of each listed width widen to 64 bits, so callers meet a single integer kind.
      result = DbInteger(v.AsInt64());
      break;
    case varSingle: case varDouble: case varCurrency: result = DbFloat(v.AsDouble()); break;
    case varDate: result = DbDateTime(v.AsDateTime()); break;
    case varOleStr: case varString: result = DbString(v.AsString()); break;
    case varBoolean: result = DbBoolean(v.AsBoolean()); break;
    default: break;
  }
  LastWasNull = result.Kind == vkNull;
  return result;
}
