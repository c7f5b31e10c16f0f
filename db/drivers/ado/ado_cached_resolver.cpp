// Write-back of ADO results with the identity value read back.

#include "db/drivers/ado/ado_cached_resolver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "db/core/select_schema.h"
#include "db/core/statement_analyser.h"
#include "db/core/tokenizer.h"
#include "db/dbc/abstract_result_set_metadata.h"
#include "db/dbc/dbc_utils.h"
#include "db/dbc/row_accessor.h"
#include "db/dbc/sql_exception.h"
#include "db/drivers/ado/ado_connection.h"
#include "db/drivers/ado/ado_utils.h"
#include "db/drivers/kit/mariadb_tables.h"
#include "db/drivers/kit/postgresql_tables.h"
#include "db/drivers/kit/sqlite_tables.h"
#include "platform/ado/ado_command.h"
#include "platform/ado/ado_connection.h"
#include "platform/ado/ado_recordset.h"
#include "platform/rtl/collation.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text.h"

// Sends a changed row through the generic resolver's statements and bends those steps to the
// engine behind the data source. The constructor reads the engine from the product name once, and
// the flags it sets decide how a new row is read back, which terms find a stored row and which
// catalog queries are asked. PostRowUpdate lets the generic resolver write first and asks for the
// identity value afterwards, where no other way of reading the new row applies. Catalog answers
// are kept after the first question, so later rows cost no further queries for them.
std::string IdentityQueryFor(const std::string& dbmsName) {
  const std::string name = UpperCase(dbmsName);
  if (name.find("POSTGRES") != std::string::npos) return "SELECT lastval()";
  if (name.find("SQLITE") != std::string::npos) return "SELECT last_insert_rowid()";
  return "SELECT @@IDENTITY";
}

// The engine's name may stand anywhere in the product name and in either case: "PostgreSQL"
// becomes "POSTGRESQL", which contains "POSTGRES". A name that holds none of the four answers
// false.
bool ComparesLongTextsFor(const std::string& dbmsName) {
  const std::string name = UpperCase(dbmsName);
  for (const char* engine : {"MYSQL", "MARIADB", "POSTGRES", "SQLITE"})
    if (name.find(engine) != std::string::npos) return true;
  return false;
}

TDbAdoCachedResolver::TDbAdoCachedResolver(const std::shared_ptr<TAdoConnection>& connection,
                                           const Ref<IDbStatement>& statement,
                                           const Ref<IDbResultSetMetadata>& metadata,
                                           std::vector<bool> fractionsRendered,
                                           std::vector<bool> sessionMoments)
    : TDbGenericCachedResolver(statement, metadata),
      identityCommand_(std::make_shared<TAdoCommand>()),
      fractionsRendered_(std::move(fractionsRendered)),
      sessionMoments_(std::move(sessionMoments)) {
  // Without a connection the name is empty: no engine flag is set, newRowReading_ stays kNone and
  // the identity query is the general one.
  const std::string dbmsName = connection ? connection->DbmsName() : "";
  const std::string upperName = UpperCase(dbmsName);
  mariaDb_ = upperName.find("MARIADB") != std::string::npos ||
             upperName.find("MYSQL") != std::string::npos;
  postgreSql_ = upperName.find("POSTGRES") != std::string::npos;
  sqlite_ = upperName.find("SQLITE") != std::string::npos;
  // mariaDb_ stands for MySQL too, so the full product name decides here whether the server can
  // return inserted rows. A server that cannot keeps kNone and gets its number from the identity
  // query in PostRowUpdate.
  if (postgreSql_ || (mariaDb_ && MariaDbReturnsInsertedRows(dbmsName)))
    newRowReading_ = TNewRowReading::kReturning;
  else if (sqlite_)
    newRowReading_ = TNewRowReading::kQuery;
  comparesLongTexts_ = ComparesLongTextsFor(dbmsName);
  // The command is set up once and run again after each insert that needs it. It has to use the
  // connection the inserts run on, because the last identity value belongs to a session.
  identityCommand_->SetActiveConnection(connection);
  identityCommand_->SetCommandText(IdentityQueryFor(dbmsName));
  identityCommand_->SetCommandType(adCmdText);
}

TDbAdoCachedResolver::~TDbAdoCachedResolver() = default;

const std::string& TDbAdoCachedResolver::IdentityQuery() const {
  return identityCommand_->CommandText();
}

// autoColumn_ is -1 until the first call and 0 when there is no such column, so a result without
// one is searched only once. The first auto-increment column of an integer type wins; one of
// another type is passed over, since the value is read back as a 64-bit integer.
int32_t TDbAdoCachedResolver::AutoIncrementColumn() {
  if (autoColumn_ >= 0) return autoColumn_;
  autoColumn_ = 0;
  for (int32_t i = 1; i <= Metadata->GetColumnCount(); ++i) {
    if (!Metadata->IsAutoIncrement(i)) continue;
    const TDbSQLType type = Metadata->GetColumnType(i);
    if (type == stByte || type == stShort || type == stInteger || type == stLong) {
      autoColumn_ = i;
      break;
    }
  }
  return autoColumn_;
}

// Columns count from 1 and the flags from 0; a column beyond the end of the list counts as not
// rendered. In a rendered column "12" locates its row, while "12.5" and "1E20" do not. A null
// locates too.
bool TDbAdoCachedResolver::ValueLocates(TDbRowAccessor* accessor, int32_t column) {
  const auto index = static_cast<size_t>(column - 1);
  if (index >= fractionsRendered_.size() || !fractionsRendered_[index]) return true;
  bool isNull = true;
  const std::string text = accessor->GetString(column, isNull);
  return isNull || text.find_first_of(".eE") == std::string::npos;
}

// Exact columns stay out where the type decides, as their value names one stored form. A SQLite
// column with rendered fractions is taken first, whatever type it is reported with.
bool TDbAdoCachedResolver::NamesCandidates(int32_t columnIndex) {
  const TDbSQLType type = Metadata->GetColumnType(columnIndex);
  const auto index = static_cast<size_t>(columnIndex - 1);
  if (postgreSql_) return type == stDate && !Metadata->IsExact(columnIndex);
  if (!sqlite_) return false;
  if (index < fractionsRendered_.size() && fractionsRendered_[index]) return true;
  return (type == stDate || type == stTime || type == stTimestamp) &&
         !Metadata->IsExact(columnIndex);
}

namespace {

// Whether a year's February has a 29th day (years before Christ counted
// astronomically: 1 BC is the year 0).
bool LeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The comparison naming every stored double whose text of 15 significant
// digits is `text`, "" when the text is no finite number.
std::string RenderedDoubleRange(const std::string& quotedName, const std::string& text) {
  // The whole text has to be one number: a text with no digits, one with characters left over or
  // one too large for a double gives "", and LocatingTerm then goes on to its later terms.
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || !std::isfinite(value)) return std::string();
  // Zero has no logarithm, so it is answered before the exponent is taken.
  if (value == 0) return quotedName + "=0";
  // Half a unit of the 15th significant digit, and a little more for the
  // rounding of the bounds themselves.
  const double exponent = std::floor(std::log10(std::fabs(value)));
  // For 12.5 the exponent is 1, the 15th digit counts 10^-13 and half of it is 5*10^-14, so the
  // range runs from about 12.49999999999995 to 12.50000000000005.
  const double half = 0.5 * std::pow(10.0, exponent - 14) * (1 + 1e-9);
  // (The C locale's digits, whatever the program's settings.)
  char bounds[80];
  // Seventeen significant digits are enough to give back the same double when the engine reads the
  // bound. Each bound takes at most 24 characters, so both fit the buffer.
  std::snprintf(bounds, sizeof bounds, "%.17g AND %.17g", value - half, value + half);
  return "(" + quotedName + " BETWEEN " + bounds + ")";
}

}  // namespace

void TDbAdoCachedResolver::PostRowUpdate(IDbCachedResultSet* Sender, TDbRowUpdateType UpdateType,
                                         TDbRowAccessor* OldRowAccessor,
                                         TDbRowAccessor* NewRowAccessor) {
  // The row is written first: the identity query can only answer for an insert that has already
  // run on the connection.
  TDbGenericCachedResolver::PostRowUpdate(Sender, UpdateType, OldRowAccessor, NewRowAccessor);
  // A row read back holds its number already.
  if (UpdateType != utInserted || newRowReading_ != TNewRowReading::kNone) return;
  const int32_t column = AutoIncrementColumn();
  // Column 0 means the result has no column to fill. A number the row already held there is kept.
  if (column == 0 || !OldRowAccessor->IsNull(column)) return;
  try {
    int64_t affected = 0;
    std::shared_ptr<TAdoRecordset> rs = identityCommand_->Execute(affected, 0);
    // A closed or empty answer, like a null in it, leaves the column as it was and raises nothing.
    if (rs && rs->State() == adStateOpen && rs->RecordCount() > 0) {
      rs->MoveFirst();
      const Variant v = rs->Fields().Item(0).Value();
      if (!v.IsNull()) NewRowAccessor->SetLong(column, v.AsInt64());
    }
  } catch (const EComError& e) {
    RaiseAdoError(e);
  }
}

// In the terms written out below, the number returned equals the count of "?" markers: 0 for a
// range of literals, 1 for a date or moment, 2 for a SQLite text. Whoever changes a term has to
// change its number with it. The tests run from the special cases to the general one, and the
// generic resolver answers for what is left.
int32_t TDbAdoCachedResolver::LocatingTerm(int32_t column, const std::string& quotedName,
                                           TDbRowAccessor* accessor, std::string& term) {
  const auto index = static_cast<size_t>(column - 1);
  std::string noDate;
  // Only the answer of NoDateText counts here, not the text it fills in. A value for which it
  // answers true is no real moment to compare, so it skips this term and the candidate terms
  // below.
  if (index < sessionMoments_.size() && sessionMoments_[index] &&
      !accessor->NoDateText(column, noDate)) {
    term = MariaDbSessionMomentTerm(quotedName);
    return 3;
  }
  // Only a column listed in candidateKeys_ gets a term that may name several stored values;
  // another column goes straight on to the text rule or the generic term.
  if (candidateKeys_.count(column) > 0 && !accessor->NoDateText(column, noDate)) {
    const TDbSQLType type = Metadata->GetColumnType(column);
    if (postgreSql_ && type == stDate) {
      // The date read, or the one of the same digits before Christ where
      // the server has one (a 29th of February only in a leap year of that
      // count; no day before 24 November 4714 BC), or an endless date (the
      // ODBC driver hands both as a day of its own choosing).
      bool isNull = true;
      int year = 0, month = 0, day = 0;
      DecodeDate(accessor->GetDate(column, isNull), year, month, day);
      term = "(" + quotedName + "=?";
      // Month and day are compared as one number: 24 November is 1124, so 4714-11-24 still has a
      // counterpart before Christ and 4714-11-23 has none.
      const bool inRange =
          year >= 1 && (year < 4714 || (year == 4714 && month * 100 + day >= 1124));
      // The year Y before Christ is 1 - Y in the astronomical count. 0005-02-29 gives -4, a leap
      // year, and gets its counterpart; 0004-02-29 gives -3 and gets none, because the server
      // would refuse the whole statement for a date that does not exist.
      if (inRange && (month != 2 || day != 29 || LeapYear(1 - year))) {
        char mirror[32];
        std::snprintf(mirror, sizeof mirror, "%04d-%02d-%02d BC", year, month, day);
        term += " OR " + quotedName + "=DATE '" + mirror + "'";
      }
      // The bracket opened with the first comparison closes here. It keeps the ORs together when
      // the term stands beside those of the row's other columns.
      term += " OR " + quotedName + " IN (DATE 'infinity', DATE '-infinity'))";
      return 1;
    }
    if (sqlite_ && (type == stDate || type == stTime || type == stTimestamp)) {
      // Every stored text of the same value, as the engine's date
      // functions read it (to the millisecond).
      const auto form = [type](const std::string& value) {
        // Both sides go through the same function, so the stored form no longer matters: as a
        // date, '2024-05-01' and '2024-05-01 00:00:00' both become 2024-05-01. The "%f" keeps the
        // seconds with three decimals.
        return type == stDate   ? "date(" + value + ")"
               : type == stTime ? "strftime('%H:%M:%f', " + value + ")"
                                : "strftime('%Y-%m-%d %H:%M:%f', " + value + ")";
      };
      term = form(quotedName) + "=" + form("?");
      return 1;
    }
    if (sqlite_ && index < fractionsRendered_.size() && fractionsRendered_[index]) {
      bool isNull = true;
      const std::string text = accessor->GetString(column, isNull);
      // A whole number is handed with its exact digits and needs no range. It falls through to the
      // later terms, as does a text for which no range could be built.
      if (!isNull && text.find_first_of(".eE") != std::string::npos) {
        const std::string range = RenderedDoubleRange(quotedName, text);
        if (!range.empty()) {
          // The bounds stand in the term as literals, so no value is left to bind.
          term = range;
          return 0;
        }
      }
    }
  }
  // The SQLite ODBC driver hands a text only up to its first zero byte: the
  // value names every stored text it begins and a zero byte follows (the
  // stored texts from it up to it followed by the byte 1).
  const TDbSQLType type = Metadata->GetColumnType(column);
  // For the value 'ab' in byte order, 'ab' itself and 'ab' followed by a zero byte and more lie in
  // the range, while 'abc' lies above it. The "||" binds tighter than "<", so char(1) is joined to
  // the value before the comparison. The value is bound twice.
  if (sqlite_ && (type == stString || type == stAsciiStream || type == stUnicodeString ||
                  type == stUnicodeStream)) {
    term = "(" + quotedName + " >= ? AND " + quotedName + " < ? || char(1))";
    return 2;
  }
  return TDbGenericCachedResolver::LocatingTerm(column, quotedName, accessor, term);
}

// On a MariaDB or MySQL server this depends on the table: InnoDB undoes its writes in a rollback,
// MyISAM does not. A connection of another class cannot tell the table's engine and answers false.
bool TDbAdoCachedResolver::TableRollsBack() {
  if (!mariaDb_) return true;
  auto* connection = dynamic_cast<TDbAdoConnection*>(Connection.Get());
  return connection && connection->TableEngines().RollsBack(Connection.Get(), Metadata.Get());
}

std::string TDbAdoCachedResolver::BuildDefaultsQuery(const TDbResolverParameters& columns) {
  // The caller's list stays as it is; only the copy gets the changed default. Without an
  // auto-increment column the index is 0, which matches no column counted from 1.
  TDbResolverParameters adjusted = columns;
  const int32_t autoColumn = AutoIncrementColumn();
  for (TDbResolverParameter& p : adjusted)
    if (p.ColumnIndex == autoColumn) p.DefaultValue = "NULL";
  return TDbGenericCachedResolver::BuildDefaultsQuery(adjusted);
}

TDbGenericCachedResolver::TNewRowReading TDbAdoCachedResolver::NewRowReading() {
  return newRowReading_;
}

// An empty result means that the column is not known as a computed column of the table. The query
// is analysed at the first column that needs it, and the list found then answers for the others.
std::string TDbAdoCachedResolver::UnnamedColumnOfTable(int32_t columnIndex) {
  if (!sqlite_ || !Metadata->GetTableName(columnIndex).empty()) return {};
  // (The driver describes such a column by its label alone.)
  std::string name = Metadata->GetColumnName(columnIndex);
  if (name.empty()) name = Metadata->GetColumnLabel(columnIndex);
  if (name.empty()) return {};
  if (!unnamedComputedRead_) {
    // Set before the work starts, so a query that does not qualify, or an engine that cannot
    // answer, is not tried again for each column; the list then stays empty.
    unnamedComputedRead_ = true;
    auto* described = dynamic_cast<TDbAbstractResultSetMetadata*>(Metadata.Get());
    Ref<IDbDriver> driver = Connection->GetDriver();
    Ref<IDbTokenizer> tokenizer = driver ? Connection->GetTokenizer() : nullptr;
    Ref<IDbStatementAnalyser> analyser = driver ? driver->GetStatementAnalyser() : nullptr;
    Ref<IDbSelectSchema> schema;
    if (described && tokenizer && analyser)
      schema = analyser->SelectSchemaFromSql(tokenizer, described->QueryText());
    // One stored table, read once.
    if (!schema || schema->TableCount() != 1 || !schema->PinsColumnsToTables()) return {};
    schema->ResolveReferences(IdentifierConvertor);
    const TDbTableRef* table = schema->TableAt(0);
    if (!table || table->Derived || table->Table.empty()) return {};
    try {
      const std::vector<std::string> computed = QueryFirstColumn(
          Connection.Get(),
          "SELECT name FROM pragma_table_xinfo(?" + std::string(table->Schema.empty() ? "" : ", ?") +
              ") WHERE hidden IN (2, 3)",
          table->Schema.empty() ? std::vector<std::string>{table->Table}
                                : std::vector<std::string>{table->Table, table->Schema});
      // A computed column counts where the SELECT list names it as itself
      // (or by "*"); a label of another expression names no column.
      for (const std::string& column : computed) {
        // With a computed column "total", "SELECT total" and "SELECT *" count. "SELECT *, a+b AS
        // total" does not: two result columns carry that label, and it no longer tells which is
        // the stored one.
        bool named = false, other = false, star = false;
        for (int i = 0; i < schema->FieldCount(); ++i) {
          const TDbFieldRef* f = schema->FieldAt(i);
          if (f->IsField && f->Field == "*") star = true;
          // The alias wins over the field, as it does in the result's label: "total AS s" is
          // compared as "s" and so does not name "total".
          const std::string& label = f->Alias.empty() ? f->Field : f->Alias;
          if (!SameText(label, column)) continue;
          if (f->IsField && SameText(f->Field, column))
            named = true;
          else
            other = true;
        }
        if ((named || star) && !other) unnamedComputed_.push_back(column);
      }
    } catch (const EDbSQLException&) {
      // An engine without the pragma's table: nothing is read back so.
    }
  }
  // Case is ignored in the comparison, and the name goes back as the table spells it.
  for (const std::string& column : unnamedComputed_)
    if (SameText(column, name)) return column;
  return {};
}

std::string TDbAdoCachedResolver::NewRowQuery(const std::string& table,
                                              const std::string& columns) {
  return sqlite_ ? SQLiteNewRowQuery(table, columns) : std::string();
}

std::string TDbAdoCachedResolver::InsertOfDefaults(const std::string& table) {
  return mariaDb_ ? MariaDbInsertOfDefaults(table, Metadata.Get(), IdentifierConvertor.Get())
                  : TDbGenericCachedResolver::InsertOfDefaults(table);
}

// On MariaDB and MySQL a database is what others call a catalog; where the driver reports it as
// the schema, that name is used instead. Engines other than these and PostgreSQL report no
// triggers.
std::vector<std::string> TDbAdoCachedResolver::BeforeInsertTriggers(const std::string& catalog,
                                                                    const std::string& schema,
                                                                    const std::string& table) {
  if (mariaDb_)
    return MariaDbBeforeInsertTriggers(Connection.Get(), catalog.empty() ? schema : catalog, table);
  if (postgreSql_) return PostgreSqlBeforeInsertTriggers(Connection.Get(), schema, table);
  return {};
}

// Both lists come from the table of the first column asked about and serve later calls as well.
// The flag is set before the queries, so they are not repeated even when one of them fails.
void TDbAdoCachedResolver::ReadServerColumns(int32_t columnIndex) {
  if (generatedRead_) return;
  generatedRead_ = true;
  const std::string schema = Metadata->GetSchemaName(columnIndex);
  const std::string table = Metadata->GetTableName(columnIndex);
  if (postgreSql_) {
    generated_ = PostgreSqlGeneratedColumns(Connection.Get(), schema, table);
    // A view's catalog tells neither (the driver reports its columns
    // writable). One its table numbers always takes no value but DEFAULT:
    // an edit that writes every column leaves it out too.
    const TDbPostgreSqlServerColumns view =
        PostgreSqlViewServerColumns(Connection.Get(), schema, table);
    generated_.insert(generated_.end(), view.Computed.begin(), view.Computed.end());
    generated_.insert(generated_.end(), view.NumberedAlways.begin(), view.NumberedAlways.end());
    numbered_ = view.Numbered;
  } else {
    const std::string catalog = Metadata->GetCatalogName(columnIndex);
    const TDbMariaDbServerColumns server =
        MariaDbServerColumns(Connection.Get(), catalog.empty() ? schema : catalog, table);
    generated_ = server.Computed;
    numbered_ = server.Numbered;
  }
}

// A column without a table name, such as an expression, has nothing to look up in a catalog. Names
// are compared exactly, with their case.
bool TDbAdoCachedResolver::ServerComputes(int32_t columnIndex) {
  if ((!postgreSql_ && !mariaDb_) || Metadata->GetTableName(columnIndex).empty()) return false;
  ReadServerColumns(columnIndex);
  const std::string name = Metadata->GetColumnName(columnIndex);
  return std::find(generated_.begin(), generated_.end(), name) != generated_.end();
}

bool TDbAdoCachedResolver::ServerNumbers(int32_t columnIndex) {
  // The generic answer comes first, so a column it already recognises costs no catalog query.
  if (TDbGenericCachedResolver::ServerNumbers(columnIndex)) return true;
  if ((!postgreSql_ && !mariaDb_) || Metadata->GetTableName(columnIndex).empty()) return false;
  ReadServerColumns(columnIndex);
  const std::string name = Metadata->GetColumnName(columnIndex);
  return std::find(numbered_.begin(), numbered_.end(), name) != numbered_.end();
}

// Only these two engines need it here; with another one the new row is left untouched. The MariaDB
// form also depends on whether the column has a fixed width, the PostgreSQL form on the width
// alone.
void TDbAdoCachedResolver::KeepStoredForm(TDbRowAccessor* newRowAccessor,
                                          const TDbResolverParameters& written) {
  // The data source's texts reach the layer in the system's code page.
  if (mariaDb_)
    HoldStoredTexts(newRowAccessor, written, [](const std::string& text, int32_t width, bool fixed) {
      return MariaDbStoredText(text, width, fixed, false);
    });
  if (postgreSql_)
    HoldStoredTexts(newRowAccessor, written, [](const std::string& text, int32_t width, bool) {
      return PostgreSqlStoredText(text, width, false);
    });
}
