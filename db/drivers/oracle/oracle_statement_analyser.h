#pragma once
// The SELECT analyser of the "oracle" dialect: hierarchical queries (START
// WITH, CONNECT BY, ORDER SIBLINGS BY) and FOR UPDATE are sections, UNIQUE
// is a select option, FULL and CROSS joins and USING conditions.

#include "db/core/generic_statement_analyser.h"

class TDbOracleStatementAnalyser : public TDbGenericStatementAnalyser {
 public:
  TDbOracleStatementAnalyser();
};
