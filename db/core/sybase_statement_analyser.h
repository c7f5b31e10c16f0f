#pragma once
// The SELECT analyser of the Sybase and Microsoft SQL Server dialect: the
// generic keyword lists as they are.

#include "db/core/generic_statement_analyser.h"

class TDbSybaseStatementAnalyser : public TDbGenericStatementAnalyser {};
