/*
 * Each public call that reaches the database builds its own query on the stack, has Prepare fill
 * it, then runs or reads it. No query outlives its call, so nothing carries over between
 * statements.
 */
#include "app/sql_helpers.h"

#include "db/components/read_only_query.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"

namespace {

void Prepare(TDbReadOnlyQuery& query, TDbConnection* connection, const std::string& sql,
             const TSqlParams& params) {
  query.SetConnection(connection);
  // This comes before the text and the values: markers count only while the check is on, and
  // ParamByName needs the text in place.
  query.SetParamCheck(!params.empty());
  query.SQL()->SetText(sql);
  for (const auto& [name, value] : params) query.ParamByName(name)->SetAsString(value);
}

}  // namespace

void RunStatement(TDbConnection* Connection, const std::string& SQL, const TSqlParams& Params) {
  TDbReadOnlyQuery query(nullptr);
  Prepare(query, Connection, SQL, Params);
  query.ExecSQL();
}

std::vector<std::string> FirstColumn(TDbConnection* Connection, const std::string& SQL,
                                     const TSqlParams& Params) {
  TDbReadOnlyQuery query(nullptr);
  Prepare(query, Connection, SQL, Params);
  query.Open();
  std::vector<std::string> values;
  // No rows give an empty vector; duplicates and row order are kept.
  for (query.First(); !query.Eof(); query.Next())
    values.push_back(query.Fields()->Fields(0)->AsString());
  query.Close();
  return values;
}

std::string QuoteIdentifier(const std::string& Name) {
  std::string quoted = "`";
  for (char c : Name) {
    quoted += c;
    // For example, a`b becomes `a``b`.
    if (c == '`') quoted += '`';
  }
  return quoted + "`";
}
