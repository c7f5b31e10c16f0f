/*
 * Fills four inherited keyword lists (sections, select options, join words, join conditions) on
 * construction; no parsing method is overridden, so this dialect differs by the lists alone.
 */
#include "db/drivers/postgresql/postgresql_statement_analyser.h"

#include "platform/rtl/string_list.h"

TDbPostgreSQLStatementAnalyser::TDbPostgreSQLStatementAnalyser() {
  SectionNames =
      ArrayToStrings({"SELECT", "UPDATE", "DELETE", "INSERT", "FROM", "WHERE", "INTO", "GROUP*BY",
                      "HAVING", "ORDER*BY", "FOR*UPDATE", "LIMIT", "OFFSET"});
  SelectOptions = ArrayToStrings({"DISTINCT", "ALL"});
  FromJoins =
      ArrayToStrings({"NATURAL", "RIGHT", "LEFT", "INNER", "OUTER", "JOIN", "FULL", "CROSS"});
  FromClauses = ArrayToStrings({"ON", "USING"});
}
