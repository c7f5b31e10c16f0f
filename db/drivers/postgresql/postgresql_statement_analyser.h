#pragma once
// The SELECT analyser of the PostgreSQL dialect: the generic keyword lists
// with FULL and CROSS joins and USING join conditions.

#include "db/core/generic_statement_analyser.h"

class TDbPostgreSQLStatementAnalyser : public TDbGenericStatementAnalyser {
 public:
  TDbPostgreSQLStatementAnalyser();
};
