/*
 * Both reads share one helper, which runs the given server function on a short-lived statement and
 * closes result set and statement on success and failure alike.
 */
#include "db/drivers/postgresql/postgresql_sequence.h"

#include "db/drivers/postgresql/postgresql_connection.h"
#include "db/drivers/postgresql/postgresql_utils.h"

int64_t TDbPostgreSQLSequence::GetCurrentValue() { return ReadValue("CURRVAL"); }

int64_t TDbPostgreSQLSequence::GetNextValue() { return ReadValue("NEXTVAL"); }

int64_t TDbPostgreSQLSequence::ReadValue(const char* function) {
  Ref<IDbConnection> connection = GetConnection();
  // Raises on a closed session, before there is a statement to close.
  const bool escapeStrings =
      RefCast<IDbPostgreSQLConnection>(connection)->GetSession()->KnowsEscapeStrings();
  Ref<IDbStatement> statement = connection->CreateStatement();
  Ref<IDbResultSet> rs;
  int64_t value = 0;
  try {
    rs = statement->ExecuteQuery(std::string("SELECT ") + function + "(" +
                                 QuoteSqlString(GetName(), escapeStrings) + ")");
    if (rs->Next()) value = rs->GetLong(1);
  } catch (...) {
    // Null when ExecuteQuery itself raised; then only the statement needs closing before the error
    // goes on.
    if (rs) rs->Close();
    statement->Close();
    throw;
  }
  rs->Close();
  statement->Close();
  return value;
}
