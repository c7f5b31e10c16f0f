#pragma once
// TDbDBLibPreparedStatementEmulated: a prepared statement that writes each
// parameter as a literal of the dialect (FormatDBLibLiteral) and runs the
// text through a TDbDBLibStatement. A "?" without a parameter becomes NULL.

#include <string>

#include "db/dbc/emulated_prepared_statement.h"

class TDbDBLibPreparedStatementEmulated : public TDbEmulatedPreparedStatement {
 public:
  TDbDBLibPreparedStatementEmulated(const Ref<IDbConnection>& connection, const std::string& sql,
                                    TStrings* info);

  Ref<IDbResultSetMetadata> GetMetadata() override { return nullptr; }

 protected:
  Ref<IDbStatement> CreatePlainStatement() override;
  std::string RenderParamLiteral(int32_t paramIndex) override;
};
