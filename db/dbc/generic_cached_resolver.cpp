// Generated INSERT, UPDATE and DELETE statements for cached result sets, and
// the defaults query of new rows.

#include "db/dbc/generic_cached_resolver.h"

#include <algorithm>
#include <cctype>

#include "db/core/messages.h"
#include "db/core/select_schema.h"
#include "db/core/statement_analyser.h"
#include "db/core/text_utils.h"
#include "db/core/tokenizer.h"
#include "db/dbc/abstract_connection.h"
#include "db/dbc/abstract_result_set_metadata.h"
#include "db/dbc/dbc_utils.h"
#include "db/dbc/default_identifier_convertor.h"
#include "db/dbc/sql_exception.h"
#include "db/dbc/sql_type_dispatch.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text.h"

namespace {

// A generated UPDATE or DELETE that did not reach exactly its one row.
constexpr char SRowNotLocated[] =
    "Cannot post the row: %d rows matched the key of the row instead of 1";
// No key and no searchable column: the row cannot be named in a WHERE.
constexpr char SRowCannotBeLocated[] =
    "Cannot post the row: the table has no key or searchable column to locate it";
// The row's values in those columns name no row (each held otherwise than
// the server holds it).
constexpr char SNoValueLocates[] = "Cannot post the row: none of its values can locate it";
// Nothing of the row could be written: posting would change nothing.
constexpr char SNoWritableColumn[] = "Cannot post the row: no column of it can be written";
// A value the user set or changed in a column the result cannot write (an
// auto-increment column a driver reports read-only, a computed column).
constexpr char SColumnNotWritable[] = "Cannot post the row: its column %s cannot be written";

// The savepoint a post sets inside the caller's transaction.
constexpr char kPostSavepoint[] = "mx_post_row";

// A generated UPDATE or DELETE and its row count as one unit: in
// auto-commit it runs in a transaction of its own, inside the caller's
// transaction under a savepoint; unless Keep is called, what it wrote is
// rolled back (to the savepoint), so a statement that reached other rows
// than its own changes nothing. An engine without savepoints (inside the
// caller's transaction) or without a transaction of its own to begin (in
// auto-commit) cannot undo the write (Undoable is false): the post counts
// its rows before it writes.
class TDbPostUnit {
 public:
  // `ownTransaction`: in auto-commit in a transaction of its own (else the
  // statement commits itself there).
  explicit TDbPostUnit(IDbConnection* connection, bool ownTransaction = true)
      : connection_(dynamic_cast<TDbAbstractConnection*>(connection)) {
    if (!connection_) return;
    if (!connection_->InTransaction()) {
      if (ownTransaction && connection_->BeginOwnTransaction()) kind_ = kOwnTransaction;
    } else if (connection_->SupportsSavepoints()) {
      connection_->SetSavepoint(kPostSavepoint);
      kind_ = kSavepoint;
    }
  }
  ~TDbPostUnit() {
    if (kind_ == kNone) return;
    // The write's own failure is the one that counts.
    try {
      if (kind_ == kOwnTransaction) {
        connection_->EndOwnTransaction(false);
      } else {
        connection_->RollbackToSavepoint(kPostSavepoint);
        connection_->ReleaseSavepoint(kPostSavepoint);
      }
    } catch (...) {
    }
  }
  TDbPostUnit(const TDbPostUnit&) = delete;
  TDbPostUnit& operator=(const TDbPostUnit&) = delete;

  bool Undoable() const { return kind_ != kNone; }
  // The write stays: committed, or its savepoint released.
  void Keep() {
    const Kind kind = kind_;
    kind_ = kNone;
    if (kind == kOwnTransaction)
      connection_->EndOwnTransaction(true);
    else if (kind == kSavepoint)
      connection_->ReleaseSavepoint(kPostSavepoint);
  }

 private:
  enum Kind { kNone, kOwnTransaction, kSavepoint };
  TDbAbstractConnection* connection_;
  Kind kind_ = kNone;
};

// A new row's stored form cannot be known (the engine could not read it
// back): it is not aimed at by a guess.
constexpr char SNewRowNotKnown[] =
    "Cannot post the row: the server did not show how it stored the new row";
constexpr char SNoRowReturned[] = "Cannot post the row: the server returned no row of it";

bool IsNameCharacter(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || c == '$' || u >= 0x80;
}

// Whether a trigger's source assigns or reads "NEW.<column>" (the name
// compared without regard to letter case, plain or quoted).
bool MentionsNewColumn(const std::string& source, const std::string& column) {
  const std::string text = UpperCase(source);
  const std::string name = UpperCase(column);
  for (size_t at = text.find("NEW."); at != std::string::npos; at = text.find("NEW.", at + 1)) {
    if (at > 0 && IsNameCharacter(text[at - 1])) continue;
    size_t from = at + 4;
    if (from < text.size() && (text[from] == '"' || text[from] == '`' || text[from] == '[')) ++from;
    if (text.compare(from, name.size(), name) != 0) continue;
    const size_t end = from + name.size();
    if (end >= text.size() || !IsNameCharacter(text[end])) return true;
  }
  return false;
}

}  // namespace

TDbGenericCachedResolver::TDbGenericCachedResolver(const Ref<IDbStatement>& statement,
                                                   const Ref<IDbResultSetMetadata>& metadata)
    : Connection(statement->GetConnection()),
      Metadata(metadata),
      DatabaseMetadata(Connection->GetMetadata()) {
  // The engine's convertor: it knows which names its server needs quoted.
  IdentifierConvertor = DatabaseMetadata
                            ? DatabaseMetadata->GetIdentifierConvertor()
                            : Ref<IDbIdentifierConvertor>(
                                  new TDbDefaultIdentifierConvertor(DatabaseMetadata));
  CalcDefaults = TextToBoolean(GetStatementProperty(statement.Get(), "defaults", "true"));
  UpdateAll = UpperCase(GetStatementProperty(statement.Get(), "update", "changed")) == "ALL";
  WhereAll = UpperCase(GetStatementProperty(statement.Get(), "where", "keyonly")) == "ALL";
}

TDbGenericCachedResolver::~TDbGenericCachedResolver() = default;

bool TDbGenericCachedResolver::HasWritableColumn() {
  for (int32_t i = 1; i <= Metadata->GetColumnCount(); ++i)
    if (HasTableAndColumn(i) && Metadata->IsWritable(i)) return true;
  return false;
}

std::string TDbGenericCachedResolver::ShownName(int32_t columnIndex) {
  const std::string name = Metadata->GetColumnName(columnIndex);
  return name.empty() ? Metadata->GetColumnLabel(columnIndex) : name;
}

bool TDbGenericCachedResolver::HasTableAndColumn(int32_t columnIndex) {
  return !Metadata->GetTableName(columnIndex).empty() &&
         !Metadata->GetColumnName(columnIndex).empty();
}

bool TDbGenericCachedResolver::ColumnsPinned() {
  if (pinned_ < 0) {
    pinned_ = 1;
    auto* described = dynamic_cast<TDbAbstractResultSetMetadata*>(Metadata.Get());
    Ref<IDbDriver> driver = Connection->GetDriver();
    Ref<IDbTokenizer> tokenizer = driver ? Connection->GetTokenizer() : nullptr;
    Ref<IDbStatementAnalyser> analyser = driver ? driver->GetStatementAnalyser() : nullptr;
    if (described && tokenizer && analyser)
      if (Ref<IDbSelectSchema> schema =
              analyser->SelectSchemaFromSql(tokenizer, described->QueryText()))
        pinned_ = schema->PinsColumnsToTables() ? 1 : 0;
  }
  return pinned_ == 1;
}

bool TDbGenericCachedResolver::CheckKeyColumn(int32_t columnIndex) {
  if (!HasTableAndColumn(columnIndex)) return false;
  // Catalogs report long texts and binary values unsearchable (not by
  // every operator); an engine that compares them by "=" says so itself.
  const TDbSQLType type = Metadata->GetColumnType(columnIndex);
  if (!Metadata->IsSearchable(columnIndex) && type != stAsciiStream && type != stUnicodeStream &&
      type != stBinaryStream)
    return false;
  return LocatesExactly(columnIndex);
}

bool TDbGenericCachedResolver::LocatesExactly(int32_t columnIndex) {
  switch (Metadata->GetColumnType(columnIndex)) {
    case stAsciiStream:
    case stUnicodeStream:
      return ComparesLongTexts() && HoldsExactly(columnIndex);
    case stBinaryStream:
      return ComparesBinaries() && HoldsExactly(columnIndex);
    case stUnknown:
      return false;
    default:
      return HoldsExactly(columnIndex);
  }
}

bool TDbGenericCachedResolver::HoldsExactly(int32_t columnIndex) {
  if (!Metadata->IsExact(columnIndex)) return false;
  if (Metadata->GetColumnType(columnIndex) != stFloat) return true;
  // A single float reaches the client as a rounded text unless its column
  // has a fixed number of decimals: its value is not known.
  const int32_t scale = Metadata->GetScale(columnIndex);
  return scale >= 1 && scale <= 30;
}

std::string TDbGenericCachedResolver::ComposeFullTableName(const std::string& catalog,
                                                           const std::string& schema,
                                                           const std::string& table) {
  if (table.empty()) return std::string();
  std::string result = IdentifierConvertor->Quote(table);
  if (!schema.empty()) result = IdentifierConvertor->Quote(schema) + "." + result;
  if (!catalog.empty()) result = IdentifierConvertor->Quote(catalog) + "." + result;
  return result;
}

std::string TDbGenericCachedResolver::DefineTableName() {
  if (!ColumnsPinned()) throw EDbSQLException(SCanNotUpdateComplexQuery);
  std::string result;
  for (int32_t i = 1; i <= Metadata->GetColumnCount(); ++i) {
    const std::string name = ComposeFullTableName(
        Metadata->GetCatalogName(i), Metadata->GetSchemaName(i), Metadata->GetTableName(i));
    if (name.empty()) continue;
    if (result.empty())
      result = name;
    else if (result != name)
      throw EDbSQLException(SCanNotUpdateComplexQuery);
  }
  if (result.empty()) throw EDbSQLException(SCanNotUpdateThisQueryType);
  return result;
}

void TDbGenericCachedResolver::DefineInsertColumns(TDbResolverParameters& columns) {
  if (InsertColumns.empty()) {
    for (int32_t i = 1; i <= Metadata->GetColumnCount(); ++i)
      if (HasTableAndColumn(i) && Metadata->IsWritable(i))
        InsertColumns.push_back(
            {i, Metadata->GetColumnName(i), Metadata->GetColumnType(i), true, std::string()});
  }
  for (const TDbResolverParameter& p : InsertColumns)
    columns.push_back({p.ColumnIndex, p.ColumnName, p.ColumnType, p.NewValue, std::string()});
}

void TDbGenericCachedResolver::DefineUpdateColumns(TDbResolverParameters& columns,
                                                   TDbRowAccessor* oldRowAccessor,
                                                   TDbRowAccessor* newRowAccessor) {
  for (int32_t i = 1; i <= Metadata->GetColumnCount(); ++i) {
    // With "update=all" the unchanged columns go back too, except one whose
    // value the cache does not hold exactly: writing it would change it.
    const bool changed =
        !newRowAccessor->SameValue(oldRowAccessor->RowBuffer(), newRowAccessor->RowBuffer(), i);
    if (!HasTableAndColumn(i) || !Metadata->IsWritable(i)) {
      // Left out, the change would be lost while the post reports success
      // (a result with no writable column at all says so below).
      if (changed && HasWritableColumn())
        throw EDbSQLException(Format(SColumnNotWritable, ShownName(i)));
      continue;
    }
    if (changed ||
        (UpdateAll && HoldsExactly(i) && ValueReadExactly(newRowAccessor, i) && !ServerComputes(i)))
      columns.push_back(
          {i, Metadata->GetColumnName(i), Metadata->GetColumnType(i), true, std::string()});
  }
}

std::string TDbGenericCachedResolver::ResultTable(std::string& catalog, std::string& schema) {
  for (int32_t i = 1; i <= Metadata->GetColumnCount(); ++i) {
    if (Metadata->GetTableName(i).empty()) continue;
    catalog = Metadata->GetCatalogName(i);
    schema = Metadata->GetSchemaName(i);
    return Metadata->GetTableName(i);
  }
  return std::string();
}

void TDbGenericCachedResolver::DefineWhereKeyColumns(TDbResolverParameters& columns) {
  if (WhereColumns.empty()) {
    DefineTableName();
    std::string catalog, schema;
    const std::string table = ResultTable(catalog, schema);
    TDbResolverParameters key;
    // The key names its row only among candidates (NamesCandidates).
    bool keyInexact = false;
    candidateKeys_.clear();
    Ref<IDbResultSet> keys =
        DatabaseMetadata ? DatabaseMetadata->GetPrimaryKeys(catalog, schema, table) : nullptr;
    while (keys && keys->Next()) {
      const std::string keyName = keys->GetString(4);
      int32_t found = 0;
      for (int32_t i = 1; i <= Metadata->GetColumnCount() && found == 0; ++i)
        if (Metadata->GetColumnName(i) == keyName && Metadata->GetTableName(i) == table) found = i;
      const bool candidates =
          found != 0 && Metadata->IsSearchable(found) && NamesCandidates(found);
      if (candidates) candidateKeys_.insert(found);
      // A key column the result lacks, or whose value is not known
      // exactly, cannot name the row alone: every column does then (with
      // the key, where its values name their candidates).
      if (found == 0 || !LocatesExactly(found)) {
        if (!candidates) {
          key.clear();
          keyInexact = false;
          candidateKeys_.clear();
          break;
        }
        keyInexact = true;
      }
      key.push_back({found, keyName, stUnknown, false, std::string()});
    }
    if (WhereAll || key.empty() || keyInexact)
      DefineWhereAllColumns(WhereColumns);
    else
      WhereColumns = key;
    // The key names the row in either mode: a searchable key column the
    // WHERE of every column leaves out (one the result cannot write, as a
    // key the server numbers, or one that names its row among candidates)
    // is added to it.
    for (const TDbResolverParameter& k : key)
      if ((CheckKeyColumn(k.ColumnIndex) || candidateKeys_.count(k.ColumnIndex) > 0) &&
          std::none_of(WhereColumns.begin(), WhereColumns.end(),
                       [&](const auto& w) { return w.ColumnIndex == k.ColumnIndex; }))
        WhereColumns.push_back(k);
    // A WHERE that holds the primary key matches one row at most; any
    // other is counted before a row is changed.
    WhereIsKey = !keyInexact && !key.empty() &&
                 std::all_of(key.begin(), key.end(), [&](const auto& k) {
                   return std::any_of(
                       WhereColumns.begin(), WhereColumns.end(),
                       [&](const auto& w) { return w.ColumnIndex == k.ColumnIndex; });
                 });
    if (WhereIsKey)
      for (const TDbResolverParameter& k : key) KeyColumns.push_back(k.ColumnIndex);
  }
  // Never an UPDATE or DELETE that would reach every row of the table.
  // Without the key the columns that locate a row are counted first: the
  // row is written only when they single it out.
  if (WhereColumns.empty()) throw EDbSQLException(SRowCannotBeLocated);
  for (const TDbResolverParameter& p : WhereColumns)
    columns.push_back({p.ColumnIndex, p.ColumnName, p.ColumnType, p.NewValue, std::string()});
}

void TDbGenericCachedResolver::DefineWhereAllColumns(TDbResolverParameters& columns) {
  // A column the result cannot write (one the server computes from the
  // others) adds nothing to them, and the cache may hold it as it was
  // before the row's last edit. One the server numbers holds its stored
  // value: it singles out rows alike in the others.
  // A column whose values name their row only among candidates
  // (NamesCandidates) stays as well, naming them all: without it the
  // others alone may single out another row once this one changed.
  const bool writable = HasWritableColumn();
  for (int32_t i = 1; i <= Metadata->GetColumnCount(); ++i) {
    const bool exact = CheckKeyColumn(i);
    const bool candidates =
        !exact && HasTableAndColumn(i) && Metadata->IsSearchable(i) && NamesCandidates(i);
    if ((exact || candidates) &&
        (!writable || (Metadata->IsWritable(i) && !ServerComputes(i)) || ServerNumbers(i))) {
      columns.push_back(
          {i, Metadata->GetColumnName(i), Metadata->GetColumnType(i), false, std::string()});
      if (candidates) candidateKeys_.insert(i);
    }
  }
}

void TDbGenericCachedResolver::DefineCalcColumns(TDbResolverParameters& columns,
                                                 TDbRowAccessor* rowAccessor) {
  for (int32_t i = 1; i <= Metadata->GetColumnCount(); ++i) {
    // Only columns nobody set: a NULL the user chose stays NULL.
    if (!rowAccessor->IsNull(i) || rowAccessor->IsAssignedNull(i) ||
        Metadata->GetTableName(i).empty())
      continue;
    const std::string defaultValue = Metadata->GetDefaultValue(i);
    if (defaultValue.empty()) continue;
    columns.push_back(
        {i, Metadata->GetColumnName(i), Metadata->GetColumnType(i), true, defaultValue});
  }
}

std::string TDbGenericCachedResolver::FormWhereClause(TDbResolverParameters& columns,
                                                      TDbRowAccessor* oldRowAccessor) {
  std::string result;
  size_t position = columns.size() - rowWhere_.size();
  lastWhereFirst_ = position;
  lastWhereSkipped_ = false;
  for (const TDbResolverParameter& key : rowWhere_) {
    const std::string name = IdentifierConvertor->Quote(key.ColumnName);
    std::string noDate, term;
    // The term of the value, which takes the value once for each of its
    // markers (none: the term holds it).
    const auto locate = [&] {
      const int32_t markers = LocatingTerm(key.ColumnIndex, name, oldRowAccessor, term);
      if (markers <= 0) {
        columns.erase(columns.begin() + static_cast<std::ptrdiff_t>(position));
        return;
      }
      const TDbResolverParameter value = columns[position];
      columns.insert(columns.begin() + static_cast<std::ptrdiff_t>(position),
                     static_cast<size_t>(markers - 1), value);
      position += static_cast<size_t>(markers);
    };
    if (oldRowAccessor->IsNull(key.ColumnIndex) &&
        !oldRowAccessor->NoDateText(key.ColumnIndex, noDate) &&
        !BindHeldValue(oldRowAccessor, key.ColumnIndex, nullptr, 0)) {
      term = name + " IS NULL ";
      columns.erase(columns.begin() + static_cast<std::ptrdiff_t>(position));
    } else if (candidateKeys_.count(key.ColumnIndex) > 0 &&
               (!LocatesExactly(key.ColumnIndex) ||
                !ValueLocates(oldRowAccessor, key.ColumnIndex))) {
      // A key value that names its row among candidates: counted first.
      lastWhereSkipped_ = true;
      locate();
    } else if (!ValueLocates(oldRowAccessor, key.ColumnIndex)) {
      // The others name the row, counted first.
      columns.erase(columns.begin() + static_cast<std::ptrdiff_t>(position));
      lastWhereSkipped_ = true;
      continue;
    } else {
      locate();
    }
    result += (result.empty() ? "" : " AND ") + term;
  }
  // Never an UPDATE or DELETE that would reach every row of the table.
  if (result.empty()) throw EDbSQLException(SNoValueLocates);
  result = " WHERE " + result;
  lastWhereClause_ = result;
  return result;
}

std::string TDbGenericCachedResolver::FormInsertStatement(TDbResolverParameters& columns,
                                                          TDbRowAccessor*) {
  const std::string table = DefineTableName();
  DefineInsertColumns(columns);
  // A new row that cannot be written is an error, never a silent success.
  if (columns.empty()) throw EDbSQLException(SNoWritableColumn);
  std::string names, markers;
  for (const TDbResolverParameter& p : columns) {
    if (!names.empty()) {
      names += ",";
      markers += ",";
    }
    names += IdentifierConvertor->Quote(p.ColumnName);
    markers += "?";
  }
  return Format("INSERT INTO %s (%s) VALUES (%s)", table, names, markers);
}

std::string TDbGenericCachedResolver::FormUpdateStatement(TDbResolverParameters& columns,
                                                          TDbRowAccessor* oldRowAccessor,
                                                          TDbRowAccessor* newRowAccessor) {
  const std::string table = DefineTableName();
  DefineUpdateColumns(columns, oldRowAccessor, newRowAccessor);
  if (columns.empty()) {
    // Nothing changed: nothing to send. A result that has no writable
    // column at all cannot take the change, which is an error.
    if (!HasWritableColumn()) throw EDbSQLException(SNoWritableColumn);
    return std::string();
  }
  std::string items;
  for (const TDbResolverParameter& p : columns) {
    if (!items.empty()) items += ",";
    items += IdentifierConvertor->Quote(p.ColumnName) + "=?";
  }
  std::string result = Format("UPDATE %s SET %s", table, items);
  DefineRowWhereColumns(columns, oldRowAccessor);
  return result + FormWhereClause(columns, oldRowAccessor);
}

std::string TDbGenericCachedResolver::FormDeleteStatement(TDbResolverParameters& columns,
                                                          TDbRowAccessor* oldRowAccessor) {
  std::string result = Format("DELETE FROM %s", DefineTableName());
  DefineRowWhereColumns(columns, oldRowAccessor);
  return result + FormWhereClause(columns, oldRowAccessor);
}

void TDbGenericCachedResolver::DefineRowWhereColumns(TDbResolverParameters& columns,
                                                     TDbRowAccessor* oldRowAccessor) {
  const size_t first = columns.size();
  DefineWhereKeyColumns(columns);
  rowWhere_ = WhereColumns;
  rowWhereIsKey_ = WhereIsKey;
  // A NULL in the key names no row (a driver may report a UNIQUE index over
  // nullable columns as the key, and it holds NULL in any number of rows):
  // the row's columns locate it then, counted first. (A NULL in another
  // column of the WHERE of every column is matched by IS NULL beside the
  // key.)
  if (WhereIsKey && oldRowAccessor &&
      std::any_of(KeyColumns.begin(), KeyColumns.end(),
                  [&](int32_t column) { return oldRowAccessor->IsNull(column); })) {
    columns.resize(first);
    DefineWhereAllColumns(columns);
    if (columns.size() == first) throw EDbSQLException(SRowCannotBeLocated);
    rowWhere_.assign(columns.begin() + static_cast<std::ptrdiff_t>(first), columns.end());
    rowWhereIsKey_ = false;
  }
}

void TDbGenericCachedResolver::FillStatement(IDbPreparedStatement* statement,
                                             const TDbResolverParameters& columns,
                                             TDbRowAccessor* oldRowAccessor,
                                             TDbRowAccessor* newRowAccessor, bool withDefaults) {
  for (size_t position = 0; position < columns.size(); ++position) {
    const TDbResolverParameter& p = columns[position];
    const int32_t i = static_cast<int32_t>(position) + 1;
    const int32_t column = p.ColumnIndex;
    TDbRowAccessor* accessor = p.NewValue ? newRowAccessor : oldRowAccessor;
    // A NULL the user put into the new row stays NULL; only columns nobody
    // set take the catalog default.
    if (withDefaults && CalcDefaults && !accessor->IsAssignedNull(column))
      statement->SetDefaultValue(i, Metadata->GetDefaultValue(column));
    if (!BindHeldValue(accessor, column, statement, i))
      BindRowValue(statement, i, accessor, column, Metadata->GetColumnType(column));
  }
}

bool TDbGenericCachedResolver::TableRollsBack() { return true; }

int32_t TDbGenericCachedResolver::LocatingTerm(int32_t, const std::string& quotedName,
                                               TDbRowAccessor*, std::string& term) {
  term = quotedName + "=?";
  return 1;
}

bool TDbGenericCachedResolver::ValueReadExactly(TDbRowAccessor*, int32_t) { return true; }

bool TDbGenericCachedResolver::BindHeldValue(TDbRowAccessor*, int32_t, IDbPreparedStatement*,
                                             int32_t) {
  return false;
}

bool TDbGenericCachedResolver::ValueLocates(TDbRowAccessor*, int32_t) { return true; }

bool TDbGenericCachedResolver::NamesCandidates(int32_t) { return false; }

void TDbGenericCachedResolver::KeepStoredForm(TDbRowAccessor*, const TDbResolverParameters&) {}

bool TDbGenericCachedResolver::DeclaredText(int32_t columnIndex, int32_t& width, bool& fixed) {
  if (!DatabaseMetadata || !HasTableAndColumn(columnIndex)) return false;
  // The table's whole catalog, as the result's description read it (kept
  // by the connection's catalog: no query of its own).
  Ref<IDbResultSet> rows = DatabaseMetadata->GetColumns(
      Metadata->GetCatalogName(columnIndex), Metadata->GetSchemaName(columnIndex),
      Metadata->GetTableName(columnIndex), std::string());
  if (!rows) return false;
  rows->BeforeFirst();
  const std::string name = Metadata->GetColumnName(columnIndex);
  while (rows->Next()) {
    if (rows->GetStringByName("COLUMN_NAME") != name) continue;
    width = rows->GetIntByName("COLUMN_SIZE");
    fixed = UpperCase(Trim(rows->GetStringByName("TYPE_NAME"))) == "CHAR";
    return width > 0;
  }
  return false;
}

void TDbGenericCachedResolver::HoldStoredTexts(
    TDbRowAccessor* newRowAccessor, const TDbResolverParameters& written,
    const std::function<std::string(const std::string&, int32_t, bool)>& stored) {
  for (const TDbResolverParameter& p : written) {
    if (!p.NewValue || Metadata->GetColumnType(p.ColumnIndex) != stString) continue;
    bool isNull = true;
    const std::string text = newRowAccessor->GetString(p.ColumnIndex, isNull);
    int32_t width = 0;
    bool fixed = false;
    if (isNull || !DeclaredText(p.ColumnIndex, width, fixed)) continue;
    const std::string held = stored(text, width, fixed);
    if (held != text) newRowAccessor->SetString(p.ColumnIndex, held);
  }
}

void BindRowValue(IDbPreparedStatement* Statement, int32_t Index, TDbRowAccessor* Accessor,
                  int32_t Column, TDbSQLType Type) {
  // A date that is none goes back as the server's own text of it.
  std::string noDate;
  if (Accessor->NoDateText(Column, noDate)) {
    Statement->SetString(Index, noDate);
    return;
  }
  bool isNull = true;
  VisitSqlType(Type, [&](auto tag) {
    constexpr TDbSQLType T = decltype(tag)::Type;
    if constexpr (T != stUnknown) {
      const TDbSqlValue<T> value = Accessor->Get<T>(Column, isNull);
      if (!isNull) SetSqlValue<T>(*Statement, Index, value);
    } else {
      isNull = false;  // nothing is bound
    }
  });
  if (isNull) Statement->SetNull(Index, Type);
}

void TDbGenericCachedResolver::PostRowUpdate(IDbCachedResultSet*, TDbRowUpdateType UpdateType,
                                             TDbRowAccessor* OldRowAccessor,
                                             TDbRowAccessor* NewRowAccessor) {
  if (UpdateType == utDeleted && OldRowAccessor->RowBuffer()->UpdateType == utInserted) return;
  if (UpdateType == utInserted && NewRowReading() != TNewRowReading::kNone) {
    InsertAndReadBack(NewRowAccessor);
    return;
  }
  // (The index of a packed buffer head, copied.)
  const int32_t row = OldRowAccessor->RowBuffer()->Index;
  if ((UpdateType == utModified || UpdateType == utDeleted) && unknownRows_.count(row) > 0)
    throw EDbSQLException(SNewRowNotKnown);
  TDbResolverParameters columns;
  std::string sql;
  switch (UpdateType) {
    case utModified:
      sql = FormUpdateStatement(columns, OldRowAccessor, NewRowAccessor);
      break;
    case utInserted:
      sql = FormInsertStatement(columns, NewRowAccessor);
      break;
    case utDeleted:
      sql = FormDeleteStatement(columns, OldRowAccessor);
      break;
    default:
      return;
  }
  if (sql.empty()) return;
  if (UpdateType == utInserted) {
    Ref<IDbPreparedStatement> statement = Connection->PrepareStatement(sql);
    // Catalog defaults stand in only for the unset columns of a new row.
    FillStatement(statement.Get(), columns, OldRowAccessor, NewRowAccessor, true);
    statement->ExecuteUpdatePrepared();
    return;
  }
  // The write and its row count are one unit: a statement that reached
  // other rows than the one (a kept catalog naming a key the table no
  // longer has) is undone before the error is raised.
  TDbPostUnit unit(Connection.Get());
  if (!rowWhereIsKey_ || lastWhereSkipped_ || !unit.Undoable() || !TableRollsBack())
    CheckOneRowMatches(columns, OldRowAccessor, NewRowAccessor);
  Ref<IDbPreparedStatement> statement = Connection->PrepareStatement(sql);
  FillStatement(statement.Get(), columns, OldRowAccessor, NewRowAccessor, false);
  const int32_t count = statement->ExecuteUpdatePrepared();
  statement->Close();
  if (count != 1) throw EDbSQLException(Format(SRowNotLocated, count));
  unit.Keep();
  if (UpdateType == utModified) KeepStoredForm(NewRowAccessor, columns);
}

void TDbGenericCachedResolver::CheckOneRowMatches(const TDbResolverParameters& columns,
                                                  TDbRowAccessor* oldRowAccessor,
                                                  TDbRowAccessor* newRowAccessor) {
  // The WHERE of the statement just formed, with its own parameters (the
  // last ones of the statement's).
  const TDbResolverParameters keys(columns.begin() + static_cast<std::ptrdiff_t>(lastWhereFirst_),
                                   columns.end());
  Ref<IDbPreparedStatement> count =
      Connection->PrepareStatement("SELECT COUNT(*) FROM " + DefineTableName() + lastWhereClause_);
  FillStatement(count.Get(), keys, oldRowAccessor, newRowAccessor, false);
  Ref<IDbResultSet> rows = count->ExecuteQueryPrepared();
  const int64_t matched = rows->Next() ? rows->GetLong(1) : 0;
  rows->Close();
  count->Close();
  if (matched != 1) throw EDbSQLException(Format(SRowNotLocated, static_cast<int32_t>(matched)));
}

std::string TDbGenericCachedResolver::DefaultValuesList(const TDbResolverParameters& columns) {
  std::string values;
  for (const TDbResolverParameter& p : columns) {
    if (!values.empty()) values += ",";
    values += p.DefaultValue.empty() ? std::string("NULL") : p.DefaultValue;
  }
  return values;
}

std::string TDbGenericCachedResolver::BuildDefaultsQuery(const TDbResolverParameters& columns) {
  if (columns.empty()) return std::string();
  return "SELECT " + DefaultValuesList(columns) + " FROM " + DefineTableName();
}

void TDbGenericCachedResolver::FillDefaultValues(IDbCachedResultSet*, TDbRowAccessor* RowAccessor) {
  // A row read back after its INSERT shows the server's defaults itself.
  if (!CalcDefaults || NewRowReading() != TNewRowReading::kNone) return;
  TDbResolverParameters columns;
  DefineCalcColumns(columns, RowAccessor);
  const std::string sql = BuildDefaultsQuery(columns);
  if (sql.empty()) return;
  Ref<IDbStatement> statement = Connection->CreateStatement();
  Ref<IDbResultSet> rs;
  try {
    rs = statement->ExecuteQuery(sql);
    if (rs->Next()) {
      const int32_t count = rs->GetMetadata()->GetColumnCount();
      for (int32_t i = 1; i <= count && i <= static_cast<int32_t>(columns.size()); ++i) {
        const TDbResolverParameter& p = columns[static_cast<size_t>(i - 1)];
        const int32_t column = p.ColumnIndex;
        try {
          // Defaults arrive as the server's values of the expressions, so a
          // stream column takes its default as text.
          const TDbSQLType type = p.ColumnType == stAsciiStream || p.ColumnType == stBinaryStream
                                      ? stString
                                      : p.ColumnType;
          const bool copied = VisitSqlType(type, [&](auto tag) {
            constexpr TDbSQLType T = decltype(tag)::Type;
            if constexpr (T == stUnknown || T == stUnicodeStream) {
              return false;
            } else {
              std::string text;
              RowAccessor->Set<T>(column, GetExactSqlValue<T>(*rs, i, text));
              return true;
            }
          });
          if (!copied) continue;
          if (rs->WasNull()) RowAccessor->SetNull(column);
        } catch (...) {
          // One default that cannot be copied leaves that column as it was.
        }
      }
    }
  } catch (...) {
    if (rs) rs->Close();
    statement->Close();
    throw;
  }
  if (rs) rs->Close();
  statement->Close();
}

TDbGenericCachedResolver::TNewRowReading TDbGenericCachedResolver::NewRowReading() {
  return TNewRowReading::kNone;
}

std::string TDbGenericCachedResolver::NewRowQuery(const std::string&, const std::string&) {
  return std::string();
}

std::string TDbGenericCachedResolver::InsertOfDefaults(const std::string& table) {
  return "INSERT INTO " + table + " DEFAULT VALUES";
}

bool TDbGenericCachedResolver::InsertNeedsOwnTransaction() { return true; }

bool TDbGenericCachedResolver::ReadsBackColumn(int32_t columnIndex) {
  const TDbSQLType type = Metadata->GetColumnType(columnIndex);
  return type != stUnknown && type != stUnicodeStream;
}

std::string TDbGenericCachedResolver::UnnamedColumnOfTable(int32_t) { return {}; }

std::vector<std::string> TDbGenericCachedResolver::BeforeInsertTriggers(const std::string&,
                                                                        const std::string&,
                                                                        const std::string&) {
  return {};
}

bool TDbGenericCachedResolver::ServerComputes(int32_t) { return false; }

bool TDbGenericCachedResolver::ServerNumbers(int32_t columnIndex) {
  return Metadata->IsAutoIncrement(columnIndex);
}

bool TDbGenericCachedResolver::ServerMayFill(int32_t columnIndex) {
  if (Metadata->IsAutoIncrement(columnIndex) || !Metadata->GetDefaultValue(columnIndex).empty() ||
      !Metadata->IsWritable(columnIndex))
    return true;
  if (!HasTableAndColumn(columnIndex)) return false;
  if (!triggersRead_) {
    triggersRead_ = true;
    triggers_ = BeforeInsertTriggers(Metadata->GetCatalogName(columnIndex),
                                     Metadata->GetSchemaName(columnIndex),
                                     Metadata->GetTableName(columnIndex));
  }
  const std::string column = Metadata->GetColumnName(columnIndex);
  return std::any_of(triggers_.begin(), triggers_.end(),
                     [&](const std::string& source) { return MentionsNewColumn(source, column); });
}

void TDbGenericCachedResolver::InsertAndReadBack(TDbRowAccessor* newRowAccessor) {
  const std::string table = DefineTableName();
  // A value the user gave a column the result cannot write is refused, not
  // dropped.
  // A column of no table (an expression) is no more writable.
  for (int32_t i = 1; i <= Metadata->GetColumnCount(); ++i)
    if ((!HasTableAndColumn(i) || !Metadata->IsWritable(i)) && !newRowAccessor->IsUnset(i))
      throw EDbSQLException(Format(SColumnNotWritable, ShownName(i)));
  TDbResolverParameters all;
  DefineInsertColumns(all);
  // The columns the row was given: a NULL the user chose is written, a
  // column nobody set is the server's (every one of them: the row is the
  // server's defaults).
  TDbResolverParameters columns;
  for (const TDbResolverParameter& p : all)
    if (!newRowAccessor->IsUnset(p.ColumnIndex)) columns.push_back(p);
  // The result's columns of the table, read back as the server stored them.
  std::vector<int32_t> returned;
  std::string list;
  for (int32_t i = 1; i <= Metadata->GetColumnCount(); ++i) {
    const std::string name =
        HasTableAndColumn(i) ? Metadata->GetColumnName(i) : UnnamedColumnOfTable(i);
    if (name.empty() || !ReadsBackColumn(i)) continue;
    list += (list.empty() ? "" : ",") + IdentifierConvertor->Quote(name);
    returned.push_back(i);
  }
  std::string sql;
  if (columns.empty()) {
    sql = InsertOfDefaults(table);
  } else {
    std::string names, markers;
    for (const TDbResolverParameter& p : columns) {
      names += (names.empty() ? "" : ",") + IdentifierConvertor->Quote(p.ColumnName);
      markers += markers.empty() ? "?" : ",?";
    }
    sql = Format("INSERT INTO %s (%s) VALUES (%s)", table, names, markers);
  }
  const bool returning = NewRowReading() == TNewRowReading::kReturning && !list.empty();
  if (returning) sql += " RETURNING " + list;
  // In auto-commit the INSERT and the reading of its row are one
  // transaction where the engine needs one. Inside the caller's
  // transaction they run under a savepoint: a refused INSERT leaves the
  // transaction as it was (an engine that spoils a transaction on an
  // error would otherwise take every earlier post of it with it).
  TDbPostUnit unit(Connection.Get(), InsertNeedsOwnTransaction());
  Ref<IDbPreparedStatement> statement = Connection->PrepareStatement(sql);
  FillStatement(statement.Get(), columns, nullptr, newRowAccessor, false);
  Ref<IDbStatement> query;
  Ref<IDbPreparedStatement> byKey;
  Ref<IDbResultSet> rs;
  if (returning) {
    rs = statement->ExecuteQueryPrepared();
  } else {
    statement->ExecuteUpdatePrepared();
    if (!list.empty() && NewRowReading() == TNewRowReading::kQuery) {
      query = Connection->CreateStatement();
      // A table the query cannot read so (one without row numbers) is read
      // by the primary key the row was given; one without such a key keeps
      // the row as written.
      try {
        rs = query->ExecuteQuery(NewRowQuery(table, list));
      } catch (const EDbSQLException&) {
        rs = nullptr;
      }
      if (!rs) {
        TDbResolverParameters key;
        const std::string where = NewRowKeyWhere(newRowAccessor, key);
        if (!where.empty()) {
          byKey = Connection->PrepareStatement("SELECT " + list + " FROM " + table + where);
          FillStatement(byKey.Get(), key, newRowAccessor, newRowAccessor, false);
          rs = byKey->ExecuteQueryPrepared();
        }
      }
    }
  }
  if (rs) {
    if (rs->Next()) {
      for (size_t position = 0; position < returned.size(); ++position) {
        const int32_t column = returned[position];
        const auto from = static_cast<int32_t>(position) + 1;
        // Streams arrive as the server's texts (or bytes).
        TDbSQLType type = Metadata->GetColumnType(column);
        if (type == stAsciiStream || type == stBinaryStream) type = stString;
        VisitSqlType(type, [&](auto tag) {
          constexpr TDbSQLType T = decltype(tag)::Type;
          if constexpr (T != stUnknown && T != stUnicodeStream) {
            std::string text;
            const auto value = GetExactSqlValue<T>(*rs, from, text);
            if (rs->WasNull())
              newRowAccessor->SetNull(column);
            else
              newRowAccessor->Set<T>(column, value);
          }
        });
      }
    } else if (returning) {
      throw EDbSQLException(SNoRowReturned);
    } else {
      const int32_t row = newRowAccessor->RowBuffer()->Index;
      unknownRows_.insert(row);
    }
    rs->Close();
  }
  if (query) query->Close();
  if (byKey) byKey->Close();
  statement->Close();
  unit.Keep();
}

std::string TDbGenericCachedResolver::NewRowKeyWhere(TDbRowAccessor* newRowAccessor,
                                                     TDbResolverParameters& key) {
  std::string catalog, schema;
  const std::string table = ResultTable(catalog, schema);
  Ref<IDbResultSet> keys =
      DatabaseMetadata ? DatabaseMetadata->GetPrimaryKeys(catalog, schema, table) : nullptr;
  std::string where;
  while (keys && keys->Next()) {
    const std::string keyName = keys->GetString(4);
    int32_t found = 0;
    for (int32_t i = 1; i <= Metadata->GetColumnCount() && found == 0; ++i)
      if (Metadata->GetColumnName(i) == keyName && Metadata->GetTableName(i) == table) found = i;
    // Every key column must hold a value the user set: bound as the
    // INSERT bound it, it compares with the stored one as the INSERT's
    // did (a float too), and the key matches one row at most. A type the
    // engine does not compare by "=" names no row.
    const TDbSQLType type = found == 0 ? stUnknown : Metadata->GetColumnType(found);
    const bool compares = type == stAsciiStream || type == stUnicodeStream ? ComparesLongTexts()
                          : type == stBinaryStream                         ? ComparesBinaries()
                                                                           : type != stUnknown;
    if (!compares || newRowAccessor->IsUnset(found) || newRowAccessor->IsNull(found)) {
      where.clear();
      break;
    }
    // (The value is the user's own, not one the source read: "=" locates
    // it as it is.)
    key.push_back({found, keyName, type, true, std::string()});
    where += (where.empty() ? " WHERE " : " AND ") + IdentifierConvertor->Quote(keyName) + "=?";
  }
  if (keys) keys->Close();
  if (where.empty()) key.clear();
  return where;
}
