#pragma once
// The engine's own C client as "another program" and as the judge of what
// a post stored: it makes the case tables, changes rows behind the layer's
// back, and reads every row of a table as the engine holds it. The client
// library is called directly in the same process (looked up in the
// installed library). An engine reached over ADO is judged by the client of
// the engine behind the data source, on the same database or file.

#include <memory>
#include <string>
#include <vector>

#include "db/dbc/dbc_interfaces.h"

namespace client_judge {

class TClientJudge {
 public:
  virtual ~TClientJudge() = default;
  // Runs a statement that returns no rows, committed; false when the
  // engine refuses it (the reason in Error).
  virtual bool Exec(const std::string& sql) = 0;
  // Every row of the table, each its columns' texts joined by "|" ("<null>"
  // for NULL), sorted; one "<error: ...>" line when the engine refuses.
  std::vector<std::string> Rows(const std::string& table, const std::vector<std::string>& columns);

  // The texts of the query's rows, each its columns joined by "|"; false
  // when the engine refuses it.
  virtual bool Query(const std::string& sql, std::vector<std::string>& rows) = 0;

  std::string Error;

 protected:
  // The column as a text in a SELECT list.
  virtual std::string AsText(const std::string& column) { return column; }
};

// The judge of the conformance engine `engine` whose connection is
// `connection`; null for an engine without one.
std::unique_ptr<TClientJudge> ClientJudgeOf(const std::string& engine, IDbConnection& connection);

}  // namespace client_judge
