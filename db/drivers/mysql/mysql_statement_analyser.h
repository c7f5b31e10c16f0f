#pragma once
// The statement analyser with MySQL's extra keywords (its section names,
// SELECT options, join words and join clauses), and the scan of a
// statement's first words.

#include <string>
#include <string_view>
#include <vector>

#include "db/core/generic_statement_analyser.h"

class TDbMySQLStatementAnalyser : public TDbGenericStatementAnalyser {
 public:
  TDbMySQLStatementAnalyser();
};

// What a MySQL statement does, told from its first words before it is sent:
// whether it can return rows, and which tables a definition statement
// changes (so that the connection's cached catalog of them is dropped).
// The scan skips blanks and comments ("/* */", "# ..." and "-- " to the end
// of the line); quoted names (`a``b`) and qualified names (db.t) are read as
// the server reads them; "SET STATEMENT ... FOR statement" is read as its
// statement. Nothing here raises.

// True for a statement that never returns rows (INSERT, UPDATE, DELETE,
// REPLACE without RETURNING, the definition statements, SET, transaction
// and lock statements, ...). Unknown and row-returning statements give
// false. `backslashEscapes`: the session takes a backslash in a string as
// an escape (without, it doubles a quote).
bool MySqlStatementReturnsNoRows(std::string_view sql, bool backslashEscapes = true);

// A table a statement names: its database (empty: the current one) and its
// name as the server stores it.
struct TDbMySQLTableName {
  std::string Database;
  std::string Table;
};

// How a statement changes the catalog.
enum TDbMySQLCatalogChange {
  ccNone,       // not a definition statement
  ccTables,     // it creates, drops, alters, renames or empties the tables listed
  ccEverything  // a definition statement whose tables the scan cannot tell
};

// The change a statement makes to the catalog; for ccTables the tables
// (both names of a renamed table) are added to `tables`.
TDbMySQLCatalogChange MySqlCatalogChange(std::string_view sql,
                                         std::vector<TDbMySQLTableName>& tables);
