/*
 * Fills the word lists of the inherited SELECT analysis: section names, select options, join words
 * and join conditions. Names of several words are written with an asterisk between the words.
 */
#include "db/drivers/oracle/oracle_statement_analyser.h"

#include "platform/rtl/string_list.h"

TDbOracleStatementAnalyser::TDbOracleStatementAnalyser() {
  SectionNames = ArrayToStrings({"SELECT", "UPDATE", "DELETE", "INSERT", "FROM", "WHERE", "INTO",
                                 "GROUP*BY", "HAVING", "ORDER*BY", "ORDER*SIBLINGS*BY",
                                 "FOR*UPDATE", "START*WITH", "CONNECT*BY"});
  SelectOptions = ArrayToStrings({"DISTINCT", "ALL", "UNIQUE"});
  FromJoins =
      ArrayToStrings({"NATURAL", "RIGHT", "LEFT", "FULL", "INNER", "OUTER", "JOIN", "CROSS"});
  FromClauses = ArrayToStrings({"ON", "USING"});
}
