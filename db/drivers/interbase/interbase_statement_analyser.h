#pragma once
// The SELECT analyser of the Interbase/Firebird dialect: the generic
// keyword lists and behaviour.

#include "db/core/generic_statement_analyser.h"

class TDbInterbaseStatementAnalyser : public TDbGenericStatementAnalyser {};
