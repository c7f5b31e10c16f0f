#pragma once
// The engine's own C client as "another program" and as the judge of what
// the layer stored: it makes a case's tables, changes rows behind the
// layer's back, counts the parameters of a text as the engine does, and
// reads rows before and after a post. The client library is called directly
// in the same process (looked up in the installed library), on the database
// or file the layer's connection uses; an engine reached over ADO is judged
// by the client of the engine behind the data source. It speaks UTF-8 to
// the engine and hands texts through as they are.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/dbc/dbc_interfaces.h"
#include "tests/db/conformance/conformance_fixture.h"
#include "tests/db/conformance/engine_profile.h"

namespace client_judge {

// A row as the judge reads it: its values joined by "|", a null as
// "<null>". A query reads at most kMostRows rows.
class TClientJudge {
 public:
  static constexpr size_t kMostRows = 100;

  virtual ~TClientJudge() = default;
  // Runs a statement, committed; its rows (when `rows` is given) in the
  // engine's order. False when the engine refuses it (the reason in Error).
  virtual bool Query(const std::string& sql, std::vector<std::string>* rows) = 0;
  // The number of parameters the engine finds in the prepared text, or -1
  // when it refuses to prepare it (the reason in Error).
  virtual int ParamCount(const std::string& sql) = 0;
  // Runs a text written with the engine's own markers, the values (texts)
  // bound to them, committed; false when the engine refuses it.
  virtual bool ExecWith(const std::string& sql, const std::vector<std::string>& values) = 0;

  bool Exec(const std::string& sql) { return Query(sql, nullptr); }
  // Runs a statement; raises std::runtime_error when the engine refuses it.
  void Run(const std::string& sql);
  // Every row of a query in the engine's order; raises std::runtime_error
  // when the engine refuses it.
  std::vector<std::string> Rows(const std::string& sql);
  // Every row of the table, sorted; one "<error: ...>" line when the engine
  // refuses to read it.
  std::vector<std::string> Rows(const std::string& table, const std::vector<std::string>& columns);

  std::string Error;

 protected:
  // The column as a text in a SELECT list.
  virtual std::string AsText(const std::string& column) { return column; }
  // Adds a value (null: NULL) to a row being read.
  static void Append(std::string& row, const char* value, size_t length, bool first);
};

// The engine family of a profile: "MariaDB", "PostgreSQL", "SQLite",
// "Firebird", or "" for one no client judges.
std::string FamilyOf(const TEngineProfile& engine);

// The judge of the database `layer` is connected to (null for an engine of
// no judged family).
std::unique_ptr<TClientJudge> JudgeOf(const TEngineProfile& engine, IDbConnection& layer);

// The conformance fixture with the judge of its engine (Judge) beside the
// layer's connection.
class JudgedTest : public ConformanceTest {
 protected:
  void SetUp() override;
  // Calls `post(dataset, remove)` for an edit and a delete through the
  // cached result set and through the dataset (where the engine sets up
  // connection components), each traced as `name`'s; stops at a fatal
  // failure.
  void ForEachPost(const std::string& name, const std::function<void(bool, bool)>& post);
  // Says that the engine takes no case `what` ("cannot make the table of
  // ...", with the judge's reason) and so skips it.
  void NoCase(const std::string& what);

  std::unique_ptr<TClientJudge> Judge;
};

// One post judged by the engine's client: the client makes the tables
// (Setup), the layer reads Select on a connection of its own (after
// LayerSetup on it) and sets column Column of row Row to "y", or deletes
// that row, through the cached result set or the dataset; the client reads
// every row of every table (Watched, one query each) before and after. The
// texts are the system's (cp1250).
struct TJudgedCase {
  enum TOutcome { kPosts, kRefused, kEither };
  std::string Name;
  std::vector<std::string> Setup;
  std::vector<std::string> LayerSetup;
  std::string Select;
  int Row = 1;
  int Column = 2;
  std::vector<std::string> Watched;
  // The row of Watched[Table] the post aims at, as the client reads it
  // before and after the edit.
  size_t Table = 0;
  std::string Before, Edited;
  TOutcome Outcome = kPosts;
};

class JudgedPostTest : public JudgedTest {
 protected:
  // Runs every case on both paths, edit and delete: each ends with the
  // aimed row alone changed, exactly as edited (or gone), or with a refusal
  // and nothing changed. `judgeSetup` runs once on the client first.
  void RunCases(const std::vector<TJudgedCase>& cases,
                const std::vector<std::string>& judgeSetup = {});

 private:
  std::vector<std::vector<std::string>> Everything(const TJudgedCase& c);
  // The post of the case; the layer's message when it was refused, else "".
  std::string PostToCase(const TJudgedCase& c, bool dataset, bool remove);
};

}  // namespace client_judge
