#pragma once
// The statement analyser with MySQL's extra keywords: its section names,
// SELECT options, join words and join clauses.

#include "db/core/generic_statement_analyser.h"

class TDbMySQLStatementAnalyser : public TDbGenericStatementAnalyser {
 public:
  TDbMySQLStatementAnalyser();
};
