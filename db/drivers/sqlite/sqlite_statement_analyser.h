#pragma once
// The SELECT analyser of the SQLite dialect: LIMIT and OFFSET are sections
// (FOR UPDATE is none), FULL and CROSS joins and USING conditions.

#include "db/core/generic_statement_analyser.h"

class TDbSQLiteStatementAnalyser : public TDbGenericStatementAnalyser {
 public:
  TDbSQLiteStatementAnalyser();
};
