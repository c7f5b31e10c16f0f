// MySQL statement analyser: the keyword lists.

#include "db/drivers/mysql/mysql_statement_analyser.h"

#include "platform/rtl/string_list.h"

TDbMySQLStatementAnalyser::TDbMySQLStatementAnalyser() {
  SectionNames = ArrayToStrings({"SELECT", "UPDATE", "DELETE", "INSERT", "FROM", "WHERE", "INTO",
                                 "GROUP*BY", "HAVING", "ORDER*BY", "FOR*UPDATE", "LIMIT", "OFFSET",
                                 "INTO*OUTFILE", "INTO*DUMPFILE", "PROCEDURE", "LOCK*IN*SHARE"});
  SelectOptions =
      ArrayToStrings({"DISTINCT", "ALL", "DISTINCTROW", "STRAIGHT_JOIN", "SQL_SMALL_RESULT",
                      "SQL_BIG_RESULT", "SQL_BUFFER_RESULT", "HIGH_PRIORITY"});
  FromJoins = ArrayToStrings(
      {"NATURAL", "RIGHT", "LEFT", "INNER", "OUTER", "JOIN", "STRAIGHT_JOIN", "CROSS"});
  FromClauses = ArrayToStrings({"ON", "USING", "USE", "IGNORE"});
}
