/*
 * Sets the keyword lists for SQLite's statements, all in the constructor; a two-word clause is one
 * entry, with an asterisk where its space would be.
 */
#include "db/drivers/sqlite/sqlite_statement_analyser.h"

#include "platform/rtl/string_list.h"

TDbSQLiteStatementAnalyser::TDbSQLiteStatementAnalyser() {
  SectionNames = ArrayToStrings({"SELECT", "UPDATE", "DELETE", "INSERT", "FROM", "WHERE", "INTO",
                                 "GROUP*BY", "HAVING", "ORDER*BY", "OFFSET", "LIMIT"});
  SelectOptions = ArrayToStrings({"DISTINCT", "ALL"});
  FromJoins =
      ArrayToStrings({"NATURAL", "RIGHT", "LEFT", "FULL", "INNER", "OUTER", "JOIN", "CROSS"});
  FromClauses = ArrayToStrings({"ON", "USING"});
}
