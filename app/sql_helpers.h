#pragma once
// Small statements of the program: one statement run for its effect, and
// the first column of a query's rows. Values are bound as parameters
// (":name" markers); nothing of a value is ever pasted into the text.
//
// Thread rule: user-interface thread (the connection component's).

#include <string>
#include <utility>
#include <vector>

class TDbConnection;

using TSqlParams = std::vector<std::pair<std::string, std::string>>;

// Runs one statement. Without parameters a ":" is ordinary text.
void RunStatement(TDbConnection* Connection, const std::string& SQL, const TSqlParams& Params = {});
// The first column of every row, as text (NULL gives "").
std::vector<std::string> FirstColumn(TDbConnection* Connection, const std::string& SQL,
                                     const TSqlParams& Params = {});
// The name as a quoted identifier (`name`, a "`" doubled).
std::string QuoteIdentifier(const std::string& Name);
