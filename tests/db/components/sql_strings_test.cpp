// SQL lists: statements, "?" markers and parameter names, read with the
// shared SQL tokenizer and with the MySQL driver's tokenizer of a query's
// connection component.

#include "db/components/sql_strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/components/connection.h"
#include "db/components/database_error.h"
#include "db/components/read_only_query.h"
#include "platform/rtl/exceptions.h"
#include "tests/db/components/server_support.h"

namespace {

struct StatementsCase {
  const char* Text;
  bool ParamCheck;
  bool MultiStatements;
  std::vector<std::string> Statements;
  std::vector<std::string> Params;
  std::vector<std::vector<std::string>> Markers;  // per statement
};

// The statements of a list as text, and each statement's marker names.
void ExpectStatements(const TDbSQLStrings& list, const StatementsCase& c) {
  std::vector<std::string> statements;
  std::vector<std::vector<std::string>> markers;
  for (int32_t i = 0; i < list.StatementCount(); ++i) {
    statements.push_back(list.Statements(i)->SQL());
    markers.push_back(list.Statements(i)->ParamNamesArray());
  }
  std::vector<std::string> params;
  for (int32_t i = 0; i < list.ParamCount(); ++i) params.push_back(list.ParamNames(i));
  EXPECT_EQ(statements, c.Statements) << c.Text;
  EXPECT_EQ(params, c.Params) << c.Text;
  if (!c.Markers.empty()) {
    EXPECT_EQ(markers, c.Markers) << c.Text;
  }
}

TEST(SqlStrings, StatementsMarkersAndNames) {
  const StatementsCase cases[] = {
      {"select a from t where id = :id and name = :name",
       true,
       true,
       {"select a from t where id = ? and name = ?"},
       {"id", "name"},
       {{"id", "name"}}},
      // One name in two spellings: one parameter, two markers.
      {"update t set a = :v where b = :V",
       true,
       true,
       {"update t set a = ? where b = ?"},
       {"v"},
       {{"v", "v"}}},
      {"select 1; select :x;", true, true, {"select 1", "select ?"}, {"x"}, {{}, {"x"}}},
      {"select 1; select :x;", true, false, {"select 1; select ?;"}, {"x"}, {}},
      // "::" writes one colon; a colon in a string or a comment is text.
      {"select a::text", true, true, {"select a:text"}, {}, {}},
      {"select ':x'", true, true, {"select ':x'"}, {}, {}},
      {"select /* c */ :p", true, true, {"select ?"}, {"p"}, {}},
      {"select :\"my name\"", true, true, {"select ?"}, {"my name"}, {}},
      // Without ParamCheck and ";" the text passes untouched.
      {"select :p\r\nfrom t", false, true, {"select :p\r\nfrom t"}, {}, {}},
      // A line break inside a literal is the value's own: kept as written.
      {"select 'a\nb\rc', :p", true, true, {"select 'a\nb\rc', ?"}, {"p"}, {}},
      {"", true, true, {""}, {}, {}},
      {";", true, true, {}, {}, {}},
      {"  ;; select 2 ;", true, true, {"select 2"}, {}, {}},
  };
  for (const StatementsCase& c : cases) {
    TDbSQLStrings list;
    list.SetParamCheck(c.ParamCheck);
    list.SetMultiStatements(c.MultiStatements);
    list.SetText(c.Text);
    ExpectStatements(list, c);
  }
}

// Whatever the tokenizer takes for a comment, a line end stays a line end:
// a line comment it does not know (the shared tokenizer knows no "#")
// still ends where the engine ends it, and no WHERE after it is swallowed.
TEST(SqlStrings, LineEndsSurviveTheRebuild) {
  TDbSQLStrings list;
  list.SetText("update t set a = :a # note\r\n  where id = :id");
  EXPECT_EQ(list.Statements(0)->SQL(), "update t set a = ? # note\nwhere id = ?");
  list.SetText("select :a,   /* x */\t:b\n\n/* y */ from t");
  EXPECT_EQ(list.Statements(0)->SQL(), "select ?, ?\nfrom t");
  // "-- " is a comment to every engine: a name in it is no parameter, so
  // the markers stay in step with the values bound to them.
  list.SetText("update t set a = :a -- was :b\nwhere id = :id and b = 2--:c\n");
  EXPECT_EQ(list.Statements(0)->SQL(), "update t set a = ?\nwhere id = ? and b = 2--?");
  EXPECT_EQ(list.Statements(0)->ParamNamesArray(), (std::vector<std::string>{"a", "id", "c"}));
}

// The text kept as set gives way to the lines once a line is changed, added
// or removed: the statements always follow the list as it is now.
TEST(SqlStrings, ChangedLinesReplaceTheTextAsSet) {
  TDbSQLStrings list;
  list.SetText("select 'a\nb', :a");
  EXPECT_EQ(list.Statements(0)->SQL(), "select 'a\nb', ?");
  list.SetText("select :a\n");
  list.SetStrings(0, "select :b");
  EXPECT_EQ(list.Statements(0)->ParamNamesArray(), (std::vector<std::string>{"b"}));
  list.Add("from t where c = :c");
  EXPECT_EQ(list.Statements(0)->SQL(), "select ?\nfrom t where c = ?");
  EXPECT_EQ(list.SourceText(), "select :b\r\nfrom t where c = :c\r\n");
  list.Clear();
  EXPECT_EQ(list.SourceText(), "");
}

TEST(SqlStrings, ColonBeforeAnythingButANameRaises) {
  for (const char* text : {"select a : b", "where a = :null", "set @a := 1", "select :1"}) {
    TDbSQLStrings list;
    try {
      list.SetText(text);
      ADD_FAILURE() << text;
    } catch (const EDbDatabaseError& e) {
      EXPECT_EQ(e.Message(), "Incorrect token followed by \":\"") << text;
    }
    // The list keeps the new text.
    EXPECT_EQ(list.Text(), std::string(text) + "\r\n");
    // Without ParamCheck the colon is ordinary text.
    list.SetParamCheck(false);
    EXPECT_EQ(list.StatementCount(), 1);
  }
}

TEST(SqlStrings, ChangeHandlerSeesTheNewStatementsOncePerUpdate) {
  TDbSQLStrings list;
  std::vector<std::string> seen;
  list.OnChange = [&](TObject*) {
    seen.push_back(list.StatementCount() ? list.Statements(0)->SQL() : "(none)");
  };
  list.BeginUpdate();
  list.Add("select :a");
  list.Add("from t where b = :b");
  list.EndUpdate();
  EXPECT_EQ(seen, std::vector<std::string>{"select ?\nfrom t where b = ?"});
  list.SetStrings(1, "from u");
  EXPECT_EQ(seen.back(), "select ?\nfrom u");
  EXPECT_EQ(list.ParamCount(), 1);
}

TEST(SqlStrings, MarkerNamesOutsideTheStatementRaise) {
  TDbSQLStrings list;
  list.SetText("select :a, :b");
  const TDbSQLStatement* statement = list.Statements(0);
  EXPECT_EQ(statement->ParamCount(), 2);
  EXPECT_EQ(statement->ParamNames(1), "b");
  EXPECT_THROW(statement->ParamNames(2), ERangeError);
  list.SetText("select 1");
  EXPECT_EQ(list.Statements(0)->ParamNames(5), "");
}

// A query dataset's list is read with the tokenizer of its connection's
// driver: MySQL's "#" comments and backslash escapes hide colons.
TEST(SqlStrings, QueryListsUseTheDriversTokenizer) {
  RegisterTestDrivers();
  TDbConnection connection(nullptr);
  connection.SetProtocol("mysql-4.1");
  connection.SetHostName("127.0.0.1");
  connection.SetDatabase("x");
  TDbReadOnlyQuery query(nullptr);
  query.SetConnection(&connection);
  query.SQL()->SetText("select 'a\\':b', :c # note: d\r\nfrom t");
  ASSERT_EQ(query.SQL()->StatementCount(), 1);
  EXPECT_EQ(query.SQL()->Statements(0)->SQL(), "select 'a\\':b', ?\nfrom t");
  ASSERT_EQ(query.Params()->Count(), 1);
  EXPECT_EQ(query.Params()->Items(0)->Name(), "c");
  // The dataset's list keeps ";" inside its one statement.
  query.SQL()->SetText("select :c; select 2");
  EXPECT_EQ(query.SQL()->StatementCount(), 1);
}

}  // namespace
