#pragma once
// What a MariaDB or MySQL server's catalog tells of the table a result
// writes to, for the drivers that reach such a server (natively and over
// ODBC).

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "db/core/identifier_convertor.h"
#include "db/dbc/dbc_interfaces.h"

// Whether writes to a table can be rolled back: its engine keeps
// transactions (InnoDB does; MyISAM, Aria, MEMORY and CSV do not). A
// connection keeps one of these and learns each table once, as it keeps
// the rest of the catalog it has read.
class TDbMariaDbTableEngines {
 public:
  // For the table of the result's columns: one query of the server's
  // catalog on the connection the first time. A name the catalog does not
  // list as a table of such an engine (a view, a temporary table) cannot
  // be vouched for: false. No table: true (nothing is written).
  bool RollsBack(IDbConnection* connection, IDbResultSetMetadata* metadata);

 private:
  // By the database (as the result names it) and the table.
  std::map<std::pair<std::string, std::string>, bool> known_;
};

// The INSERT of a row whose every column is left to the server: the
// result's first writable column of the table (quoted by `convertor`; else
// its first column of the table) set to DEFAULT, as the server refuses "()
// VALUES ()" on a view; "() VALUES ()" when there is none.
std::string MariaDbInsertOfDefaults(const std::string& table, IDbResultSetMetadata* metadata,
                                    IDbIdentifierConvertor* convertor);

// The comparison that locates a row by a TIMESTAMP column's value as the
// session reads it (in its time zone): every stored moment that reads so,
// two of them an hour apart where the zone turns its clocks back (no zone
// turns them back by more than two hours). The column's index finds the
// moments of the three hours on either side of the value, and each is
// compared as it reads. Three parameter markers, each taking the value.
std::string MariaDbSessionMomentTerm(const std::string& quotedName);

// Whether a server that describes itself by `serverText` (its version
// text, or a product name with it) ends an INSERT with RETURNING and the
// new row's columns: MariaDB from 10.5 on.
bool MariaDbReturnsInsertedRows(const std::string& serverText);

// The statements of the table's triggers that run before an INSERT (the
// database: the connection's own when empty).
std::vector<std::string> MariaDbBeforeInsertTriggers(IDbConnection* connection,
                                                     const std::string& database,
                                                     const std::string& table);

// What the server makes of a table's columns, by their names: those it
// computes (generated) and those it numbers (AUTO_INCREMENT). For a view,
// those of its columns that are such a column of the table below it,
// learnt from the view's definition as the server keeps it.
struct TDbMariaDbServerColumns {
  std::vector<std::string> Computed;
  std::vector<std::string> Numbered;
};
TDbMariaDbServerColumns MariaDbServerColumns(IDbConnection* connection,
                                             const std::string& database,
                                             const std::string& table);
// The same of a view alone: nothing for a table (one query to tell).
TDbMariaDbServerColumns MariaDbViewServerColumns(IDbConnection* connection,
                                                 const std::string& database,
                                                 const std::string& view);

// A text as a MariaDB server without a strict sql_mode stores it in a text
// column of `width` characters, fixed (CHAR) or not: cut to the width (the
// server warns), and a CHAR's trailing blanks dropped as it reads. In
// `utf8` the text is UTF-8 bytes (else one byte a character).
std::string MariaDbStoredText(const std::string& text, int32_t width, bool fixed, bool utf8);
