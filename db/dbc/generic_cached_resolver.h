#pragma once
// TDbGenericCachedResolver: writes the changes of a cached result set back
// to the database with generated INSERT, UPDATE and DELETE statements, and
// reads server-side default values for new rows. It learns the table, the
// columns and the key of a result from the result-set metadata and the
// connection's catalog, quotes identifiers with the catalog's rules and
// sends its statements as prepared statements on the statement's
// connection. Engine resolvers derive from it.
//
// A generated UPDATE or DELETE always names its row, by values the cache
// holds exactly: without a usable key the post is refused; a WHERE that
// does not hold the table's primary key is first counted, and unless it matches
// exactly one row nothing is changed; a statement that does not match
// exactly one row fails and what it wrote is undone: the statement and its
// row count run as one unit, in a transaction of their own in auto-commit,
// under a savepoint inside the caller's transaction. An engine without
// savepoints cannot undo a write inside the caller's transaction, nor a
// table whose engine keeps no transactions any write: there the rows are
// counted before the write, which then runs only when it matches
// one row (should it still reach others, the error says so and the caller's
// rollback undoes it). Either way the cache keeps the row as it was. A row none of whose columns
// can be written is refused too (a changed row whose values all stayed as
// they were sends nothing). Catalog defaults stand in for null values of
// inserted rows only; a null written by an update stays null.
//
// A column's table is known by its name alone, so no row of a SELECT is
// posted unless that name pins the row: a SELECT that reads a table twice
// (the two instances share its name), a derived table, a WITH query, a
// function's rows or renamed columns, or that combines SELECTs, is refused
// whatever the driver tells of its columns. A WHERE without the primary
// key names a row by all its values that can locate it (not a value the
// cache does not hold exactly, nor a long text or binary value the engine
// does not compare); those are counted first, and the post goes only when
// they single out one row. A key whose values stand for a few stored ones
// each, which the engine names (NamesCandidates), stays in such a WHERE:
// a row changed or deleted since it was read then matches none.
//
// A new row where the engine can tell how it was stored (NewRowReading):
// the INSERT names only the columns the user set (a NULL chosen among
// them), so that the server's DEFAULT, sequence, identity, auto-increment
// or trigger fills the others and computed columns are never written; the
// row the server stored is read back into the cache (RETURNING, or the
// engine's query of the row just inserted; where that query cannot read
// the table, as one without row numbers, the row is read by the primary
// key the user gave it), in auto-commit in one
// transaction with the INSERT where the engine needs one, inside the
// caller's transaction under a savepoint (a refused INSERT leaves the
// transaction as it was). No defaults
// query runs before. A new row whose stored form cannot be read back (the
// engine's query finds it no more) stays read-only: an edit or delete of
// it is refused rather than aimed by a guess. Elsewhere the INSERT writes
// every writable column, with the defaults query's values.
//
// Options (statement, then connection): "defaults" (default true: compute
// defaults), "update" ("ALL": set every writable column, otherwise only
// the changed ones), "where" ("ALL": locate rows by every searchable
// column, otherwise by the primary key when the result holds all of it).

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "db/core/identifier_convertor.h"
#include "db/dbc/abstract_cached_result_set.h"
#include "db/dbc/dbc_interfaces.h"
#include "platform/rtl/interfaces.h"

// One column taking part in a generated statement.
struct TDbResolverParameter {
  int32_t ColumnIndex;
  std::string ColumnName;
  TDbSQLType ColumnType;
  // The value comes from the new row image (else from the old one).
  bool NewValue;
  // The column's default expression (defaults query only).
  std::string DefaultValue;
};

using TDbResolverParameters = std::vector<TDbResolverParameter>;

// Binds statement parameter Index to the value of Column in the accessor's
// row, exactly as the row holds it, with the column's type (null as a null
// of that type; a column of unknown type binds nothing).
void BindRowValue(IDbPreparedStatement* Statement, int32_t Index, TDbRowAccessor* Accessor,
                  int32_t Column, TDbSQLType Type);

class TDbGenericCachedResolver : public TInterfacedObject, public virtual IDbCachedResolver {
 public:
  TDbGenericCachedResolver(const Ref<IDbStatement>& statement,
                           const Ref<IDbResultSetMetadata>& metadata);
  ~TDbGenericCachedResolver() override;

  // Reads the defaults of the null columns of a new row with one SELECT
  // from the table (only with option "defaults" on).
  void FillDefaultValues(IDbCachedResultSet* Sender, TDbRowAccessor* RowAccessor) override;
  void PostRowUpdate(IDbCachedResultSet* Sender, TDbRowUpdateType UpdateType,
                     TDbRowAccessor* OldRowAccessor, TDbRowAccessor* NewRowAccessor) override;

  // Whether the column may locate a row in a WHERE over all columns: a
  // searchable column (or a long text or binary value, which catalogs
  // report unsearchable) whose values locate exactly. (The drivers of the
  // other engines know this operation as IsWhereColumnUsable and override
  // it here.)
  virtual bool CheckKeyColumn(int32_t columnIndex);
  // Whether the cache holds the column's values exactly as the server does,
  // so that "column = value" finds the row (not so for streams, columns of
  // unknown type and single floats without fixed decimals).
  virtual bool LocatesExactly(int32_t columnIndex);
  // Whether the cache holds the column's values as the server does, so
  // that writing one back leaves it as it was (not so for columns the
  // driver reports inexact, and single floats without fixed decimals,
  // whose text the server rounds).
  virtual bool HoldsExactly(int32_t columnIndex);
  // Whether the engine compares a long text column with a text parameter
  // by "=" as it compares shorter texts, so that such a column (a key
  // among them) may locate a row. Not here.
  virtual bool ComparesLongTexts() { return false; }
  // Whether the engine compares a binary value of any length with a bound
  // one by "=", byte for byte, so that such a column may locate a row. Not
  // here.
  virtual bool ComparesBinaries() { return false; }
  virtual std::string BuildDefaultsQuery(const TDbResolverParameters& columns);
  // Whether the table undoes a write that is rolled back (an engine may
  // keep tables that cannot: a post by the key is then counted before it
  // writes, as without a transaction). Asked by every post that relies on
  // it. Yes here.
  virtual bool TableRollsBack();
  // The comparison that locates the row by the column's value in the
  // accessor's row (not null) into `term`, answering how many parameter
  // markers it has (each takes that value; none where the term holds the
  // value itself): "<name>=?" here. Where the value
  // as read may stand for several stored ones, an engine names them all:
  // the post is then undone or refused as one that reached other rows.
  virtual int32_t LocatingTerm(int32_t column, const std::string& quotedName,
                               TDbRowAccessor* accessor, std::string& term);
  // Whether the accessor's row holds the column's value as the server
  // stores it, so that writing it back unchanged (option "update=all")
  // leaves it as it was. Yes here.
  virtual bool ValueReadExactly(TDbRowAccessor* accessor, int32_t column);
  // A value the row of `accessor` holds for the column beside its row
  // buffer (kept by the driver, the column unset in the buffer): binds it
  // to parameter `index` of `statement` when one is given, and answers
  // whether there is one. A WHERE names such a value (never "IS NULL"), and
  // a write sends it back as it is. None here.
  virtual bool BindHeldValue(TDbRowAccessor* accessor, int32_t column,
                             IDbPreparedStatement* statement, int32_t index);
  // Called once an UPDATE was written, with the statement's parameters
  // (those taken from the new image are the columns written): brings them
  // in the new image to the form the server stored them in, where the
  // engine's own rule changes a value on its way. Nothing here.
  virtual void KeepStoredForm(TDbRowAccessor* newRowAccessor, const TDbResolverParameters& written);
  // Whether the row of `accessor` holds the column's value so that it can
  // locate the row (a value the source hands only rendered may stand for
  // another): a value that cannot takes no part in the WHERE, which is
  // then counted first (refused when no value is left). Yes here.
  virtual bool ValueLocates(TDbRowAccessor* accessor, int32_t column);
  // Whether a column whose values do not locate their row exactly (it
  // fails LocatesExactly, or a value of it ValueLocates) still names the
  // row among the few stored values its value as read may stand for, all
  // of which LocatingTerm names. Such a column (of the key, or of the
  // WHERE of every column) stays in the WHERE, beside every other value
  // that locates the row, and the rows are
  // counted first: a row another program changed or deleted since it was
  // read matches none, and no other row can stand in for it (only one
  // whose key reads alike). Without it the row's other values as read
  // alone would locate it, and may single out another row once it
  // changed. No here.
  virtual bool NamesCandidates(int32_t columnIndex);

  // How the engine tells the row an INSERT stored.
  enum class TNewRowReading {
    kNone,       // it does not: every writable column is written, as read
    kReturning,  // INSERT ... RETURNING <the result's columns>
    kQuery       // NewRowQuery, run right after the INSERT
  };
  // kNone here.
  virtual TNewRowReading NewRowReading();
  // The query that reads the row the INSERT just stored: its columns
  // `columns` (quoted, joined by ",") of `table`. No row: the row cannot
  // be known. Empty here.
  virtual std::string NewRowQuery(const std::string& table, const std::string& columns);
  // The INSERT of a row whose every column is left to the server:
  // "INSERT INTO <table> DEFAULT VALUES" here.
  virtual std::string InsertOfDefaults(const std::string& table);
  // Whether, in auto-commit, the INSERT and the reading of its row need a
  // transaction of their own (an engine whose row-returning statement is
  // not committed by itself, or whose reading is a second statement). Yes
  // here.
  virtual bool InsertNeedsOwnTransaction();
  // Whether the column may be read back from the new row (its type can be
  // read exactly: not stUnknown or stUnicodeStream here).
  virtual bool ReadsBackColumn(int32_t columnIndex);
  // The written table's column that a result column naming no table still
  // is, read back from the new row with the others (an engine's computed
  // column its driver describes so); "" for none (always here).
  virtual std::string UnnamedColumnOfTable(int32_t columnIndex);
  // The sources of the table's triggers that run before an INSERT (or a
  // superset of them), for ServerMayFill; none here.
  virtual std::vector<std::string> BeforeInsertTriggers(const std::string& catalog,
                                                        const std::string& schema,
                                                        const std::string& table);
  // Whether the server computes the column (a generated column the
  // result's metadata reports writable): an edit that writes every column
  // leaves it out, and it locates no row. No here.
  virtual bool ServerComputes(int32_t columnIndex);
  // Whether the server numbers the column (an auto-increment or identity
  // column): its value is the one stored, never one computed from the
  // others, so it locates its row in the WHERE of every column even where
  // the result cannot write it. Here: what the metadata says.
  virtual bool ServerNumbers(int32_t columnIndex);
  // Whether the server may give a new row's column a value the user left
  // unset: an auto-increment or identity column, one with a DEFAULT, one
  // never written (computed), or one a trigger before the INSERT assigns
  // ("NEW.<column>" in its source; the sources read once). A dataset does
  // not require such a column in a new row.
  bool ServerMayFill(int32_t columnIndex);

  // The width (characters) and the kind of a text column of the result as
  // the catalog declares it: fixed (CHAR) or not; false when the catalog
  // tells none.
  bool DeclaredText(int32_t columnIndex, int32_t& width, bool& fixed);
  // After an UPDATE written with the parameters `written`: each text column
  // written from the new image, whose declaration the catalog tells, becomes
  // in it `stored(text, width, fixed)`, the text as the engine stored it.
  void HoldStoredTexts(
      TDbRowAccessor* newRowAccessor, const TDbResolverParameters& written,
      const std::function<std::string(const std::string&, int32_t, bool)>& stored);

  // The statements a post sends (exposed for engine resolvers).
  std::string FormInsertStatement(TDbResolverParameters& columns, TDbRowAccessor* newRowAccessor);
  std::string FormUpdateStatement(TDbResolverParameters& columns, TDbRowAccessor* oldRowAccessor,
                                  TDbRowAccessor* newRowAccessor);
  std::string FormDeleteStatement(TDbResolverParameters& columns, TDbRowAccessor* oldRowAccessor);

 protected:
  std::string ComposeFullTableName(const std::string& catalog, const std::string& schema,
                                   const std::string& table);
  std::string DefineTableName();
  // The table of the result's first column that has one (with its catalog
  // and schema); "" when no column has a table.
  std::string ResultTable(std::string& catalog, std::string& schema);
  void DefineInsertColumns(TDbResolverParameters& columns);
  void DefineUpdateColumns(TDbResolverParameters& columns, TDbRowAccessor* oldRowAccessor,
                           TDbRowAccessor* newRowAccessor);
  void DefineWhereKeyColumns(TDbResolverParameters& columns);
  void DefineWhereAllColumns(TDbResolverParameters& columns);
  // DefineWhereKeyColumns for the row of `oldRowAccessor`.
  void DefineRowWhereColumns(TDbResolverParameters& columns, TDbRowAccessor* oldRowAccessor);
  void DefineCalcColumns(TDbResolverParameters& columns, TDbRowAccessor* rowAccessor);
  // Binds the parameters; catalog defaults only when `withDefaults`.
  void FillStatement(IDbPreparedStatement* statement, const TDbResolverParameters& columns,
                     TDbRowAccessor* oldRowAccessor, TDbRowAccessor* newRowAccessor,
                     bool withDefaults);
  std::string FormWhereClause(TDbResolverParameters& columns, TDbRowAccessor* oldRowAccessor);
  // The default texts of the columns joined by "," ("NULL" for none).
  static std::string DefaultValuesList(const TDbResolverParameters& columns);

  Ref<IDbConnection> Connection;
  Ref<IDbResultSetMetadata> Metadata;
  Ref<IDbDatabaseMetadata> DatabaseMetadata;
  Ref<IDbIdentifierConvertor> IdentifierConvertor;
  TDbResolverParameters InsertColumns;
  TDbResolverParameters WhereColumns;
  bool CalcDefaults;
  bool WhereAll;
  bool UpdateAll;
  // WhereColumns hold the table's primary key (one row at most can match).
  bool WhereIsKey = false;
  // The columns of that key (where WhereIsKey).
  std::vector<int32_t> KeyColumns;
  // The WHERE of the row being posted holds the whole key (false where a
  // NULL in the key left it to the row's columns).
  bool rowWhereIsKey_ = false;
  TDbResolverParameters rowWhere_;  // the columns of that WHERE
  // The columns of the WHERE (the key's, or of the WHERE of every column)
  // that locate their row only among candidates (NamesCandidates):
  // LocatingTerm names them all.
  std::set<int32_t> candidateKeys_;

 private:
  // Writes a new row (NewRowReading is not kNone) and reads it back.
  void InsertAndReadBack(TDbRowAccessor* newRowAccessor);
  // The WHERE (" WHERE ...") that names a new row by the table's primary
  // key, each of whose columns the user set to a value that locates it,
  // with its parameters in `key`; "" when the key does not name it so.
  std::string NewRowKeyWhere(TDbRowAccessor* newRowAccessor, TDbResolverParameters& key);
  // The rows (by their buffers' Index) inserted whose stored form is not
  // known: they take no further post.
  std::set<int32_t> unknownRows_;
  // The sources of BeforeInsertTriggers, read once.
  std::vector<std::string> triggers_;
  bool triggersRead_ = false;
  // Counts the rows the WHERE of the statement just formed matches and
  // raises unless it is exactly one: nothing is changed then.
  void CheckOneRowMatches(const TDbResolverParameters& columns, TDbRowAccessor* oldRowAccessor,
                          TDbRowAccessor* newRowAccessor);
  // The WHERE clause last formed and the position of its first parameter;
  // whether a value of WhereColumns took no part in it.
  std::string lastWhereClause_;
  size_t lastWhereFirst_ = 0;
  bool lastWhereSkipped_ = false;
  // The column's name, or its label where it has none (an expression).
  std::string ShownName(int32_t columnIndex);
  bool HasTableAndColumn(int32_t columnIndex);
  // Whether any column of the result can be written to its table.
  bool HasWritableColumn();
  // Whether the table names of the result's columns pin its rows (see
  // IDbSelectSchema::PinsColumnsToTables); a text the driver's analyser
  // reads as no SELECT keeps the driver's description. Read once.
  bool ColumnsPinned();
  int pinned_ = -1;
};
