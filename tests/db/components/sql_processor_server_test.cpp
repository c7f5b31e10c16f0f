// The script runner against the test server: statements in order with
// parameters, the error actions, the last statement without its delimiter,
// and a script shaped like the program's work-table script. What ran is
// checked through a second connection.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/components/database_error.h"
#include "db/components/sql_processor.h"
#include "db/components/sql_strings.h"
#include "db/dbc/sql_exception.h"
#include "platform/rtl/hour_glass.h"
#include "tests/db/components/server_support.h"

namespace {

class SqlProcessorTest : public ComponentsServerTest {
 protected:
  void SetUp() override {
    ComponentsServerTest::SetUp();
    if (IsSkipped()) return;
    Execute(observer_, "DROP TABLE IF EXISTS p_t");
    Execute(observer_, "CREATE TABLE p_t (id INT PRIMARY KEY, name VARCHAR(40))");
    processor_.SetConnection(&connection_);
    processor_.BeforeExecute = [this](TDbSQLProcessor*, int32_t i) {
      events_.push_back("before " + std::to_string(i));
    };
    processor_.AfterExecute = [this](TDbSQLProcessor*, int32_t i) {
      events_.push_back("after " + std::to_string(i));
    };
  }

  // The ids of p_t in order, as the second connection sees them.
  std::string Ids() {
    return QueryValue(observer_, "SELECT IFNULL(GROUP_CONCAT(id ORDER BY id), '') FROM p_t");
  }

  TDbSQLProcessor processor_{nullptr};
  std::vector<std::string> events_;
};

TEST_F(SqlProcessorTest, RunsTheStatementsInOrderWithParameters) {
  processor_.Script()->SetText(
      "insert into p_t values (:a, \"first; with a delimiter\");\r\n"
      "-- a comment; with a delimiter\r\n"
      "insert into p_t values (:b, :name); insert into p_t values (:a + 10, 'x');\r\n");
  ASSERT_EQ(processor_.Params()->Count(), 3);
  processor_.ParamByName("a")->SetAsInteger(1);
  processor_.ParamByName("b")->SetAsString("2");
  processor_.ParamByName("name")->SetAsString("Řepka \"ozimá\"");
  processor_.Execute();
  EXPECT_EQ(Ids(), "1,2,11");
  EXPECT_EQ(QueryValue(observer_, "SELECT name FROM p_t WHERE id = 2"), "Řepka \"ozimá\"");
  EXPECT_EQ(QueryValue(observer_, "SELECT name FROM p_t WHERE id = 1"), "first; with a delimiter");
  EXPECT_EQ(events_, (std::vector<std::string>{"before 0", "after 0", "before 1", "after 1",
                                               "before 2", "after 2"}));
  EXPECT_EQ(SqlHourGlassDepth(), 0);
}

// Without a handler the first failing statement raises with the server's
// code and message, and nothing after it runs.
TEST_F(SqlProcessorTest, AFailingStatementStopsTheRun) {
  processor_.Script()->SetText(
      "insert into p_t values (1, 'a');\r\n"
      "insert into p_t values (1, 'duplicate');\r\n"
      "insert into p_t values (3, 'c');\r\n");
  try {
    processor_.Execute();
    ADD_FAILURE() << "the duplicate key ran";
  } catch (const EDbSQLException& e) {
    EXPECT_EQ(e.ErrorCode(), 1062);
    EXPECT_NE(e.Message().find("Duplicate entry '1'"), std::string::npos) << e.Message();
  }
  EXPECT_EQ(Ids(), "1");
  EXPECT_EQ(events_, (std::vector<std::string>{"before 0", "after 0", "before 1"}));
  EXPECT_EQ(SqlHourGlassDepth(), 0);
}

// The error handler's actions: skip goes on (with the after event of the
// failed statement), retry runs the statement again, abort ends quietly,
// fail raises.
TEST_F(SqlProcessorTest, ErrorActions) {
  struct Case {
    const char* Name;
    std::vector<TDbErrorHandleAction> Actions;  // one per failure, in order
    std::string Ids;
    std::vector<std::string> Events;
    bool Raises;
  };
  const Case cases[] = {
      {"skip",
       {ehaSkip},
       "1,3",
       {"before 0", "after 0", "before 1", "error 1", "after 1", "before 2", "after 2"},
       false},
      {"abort", {ehaAbort}, "1", {"before 0", "after 0", "before 1", "error 1"}, false},
      {"fail", {ehaFail}, "1", {"before 0", "after 0", "before 1", "error 1"}, true},
      // The handler makes room and retries: the statement then succeeds.
      {"retry",
       {ehaRetry},
       "1,2,3",
       {"before 0", "after 0", "before 1", "error 1", "after 1", "before 2", "after 2"},
       false},
  };
  for (const Case& c : cases) {
    Execute(observer_, "DELETE FROM p_t");
    Execute(observer_, "INSERT INTO p_t VALUES (2, 'in the way')");
    events_.clear();
    size_t failures = 0;
    processor_.OnError = [&](TDbSQLProcessor*, int32_t index, const std::exception& e,
                             TDbErrorHandleAction& action) {
      events_.push_back("error " + std::to_string(index));
      EXPECT_NE(dynamic_cast<const EDbSQLException*>(&e), nullptr) << c.Name;
      EXPECT_EQ(action, ehaFail) << c.Name;
      action = failures < c.Actions.size() ? c.Actions[failures] : ehaFail;
      ++failures;
      if (action == ehaRetry) Execute(observer_, "DELETE FROM p_t WHERE id = 2");
    };
    processor_.Script()->SetText(
        "insert into p_t values (1, 'a');\r\n"
        "insert into p_t values (2, 'b');\r\n"
        "insert into p_t values (3, 'c');\r\n");
    bool raised = false;
    try {
      processor_.Execute();
    } catch (const EDbSQLException& e) {
      raised = true;
      EXPECT_EQ(e.ErrorCode(), 1062) << c.Name;
    }
    EXPECT_EQ(raised, c.Raises) << c.Name;
    EXPECT_EQ(events_, c.Events) << c.Name;
    const std::string ids = QueryValue(observer_,
                                       "SELECT GROUP_CONCAT(id ORDER BY id) FROM p_t WHERE id <> 2 "
                                       "OR name = 'b'");
    EXPECT_EQ(ids, c.Ids) << c.Name;
    EXPECT_EQ(failures, 1u) << c.Name;
  }
}

// A script whose last statement lacks its ";" runs that statement too;
// whitespace and comments after the last ";" run nothing.
TEST_F(SqlProcessorTest, TheLastStatementWithoutItsDelimiterRuns) {
  const std::string scripts[] = {
      "insert into p_t values (1, 'a'); insert into p_t values (2, 'b')",
      "insert into p_t values (1, 'a'); insert into p_t values (2, 'b');\r\n-- done\r\n",
  };
  for (const std::string& script : scripts) {
    Execute(observer_, "DELETE FROM p_t");
    events_.clear();
    processor_.Script()->SetText(script);
    processor_.Execute();
    EXPECT_EQ(Ids(), "1,2") << script;
    EXPECT_EQ(events_.size(), 4u) << script;
  }
}

// Parameters follow the script: one per distinct name, values kept for
// names that remain; ParamCheck off leaves MySQL's ":=" to the server.
TEST_F(SqlProcessorTest, ParametersFollowTheScript) {
  processor_.Script()->SetText("select :a; select :b, :a;");
  ASSERT_EQ(processor_.Params()->Count(), 2);
  EXPECT_EQ(processor_.Params()->Items(0)->Name(), "a");
  EXPECT_EQ(processor_.Params()->Items(1)->Name(), "b");
  processor_.ParamByName("a")->SetAsInteger(7);
  processor_.Script()->SetText("insert into p_t values (:a, :c);");
  EXPECT_EQ(processor_.ParamByName("a")->AsInteger(), 7);
  EXPECT_TRUE(processor_.ParamByName("c")->IsNull());
  processor_.Execute();
  EXPECT_EQ(QueryValue(observer_, "SELECT IFNULL(name, 'null') FROM p_t WHERE id = 7"), "null");

  EXPECT_THROW(processor_.Script()->SetText("set @n := 40; insert into p_t values (@n + 2, 'x');"),
               EDbDatabaseError);
  processor_.SetParamCheck(false);
  processor_.Script()->SetText("set @n := 40; insert into p_t values (@n + 2, 'x');");
  EXPECT_EQ(processor_.Params()->Count(), 0);
  processor_.Execute();
  EXPECT_EQ(Ids(), "7,42");
}

// A delimiter set before a run changes nothing: every run starts with ";".
TEST_F(SqlProcessorTest, RunsStartWithTheDefaultDelimiter) {
  processor_.SetDelimiter("$$");
  processor_.Script()->SetText("insert into p_t values (1, 'a'); insert into p_t values (2, 'b');");
  processor_.Execute();
  EXPECT_EQ(Ids(), "1,2");
  EXPECT_EQ(processor_.Delimiter(), ";");
  // Without a connection component nothing runs.
  TDbSQLProcessor lonely(nullptr);
  lonely.Script()->SetText("select 1;");
  try {
    lonely.Execute();
    ADD_FAILURE() << "ran without a connection";
  } catch (const EDbDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Database connection component is not assigned");
  }
}

// A script shaped like the program's work-table script: per-workstation
// tables dropped and made, texts in double quotes, numbers unquoted, the
// customer and the unit as parameters; run again for another customer it
// gives that customer's selection.
TEST_F(SqlProcessorTest, AWorkTableScriptRunsForEachCustomer) {
  Execute(observer_, "DROP TABLE IF EXISTS p_prices");
  Execute(observer_, "CREATE TABLE p_prices (ico VARCHAR(12), druh INT, pc DECIMAL(10,2))");
  Execute(observer_,
          "INSERT INTO p_prices VALUES ('', 1, 10.00), ('123', 1, 9.50), ('123', 2, NULL), "
          "('456', 2, 3.25)");
  const std::string prefix = "_07";
  std::string script;
  script += "drop table if exists " + prefix + "_sel;\r\n";
  script += "drop table if exists " + prefix + "_kzmeny;\r\n";
  script += "create table " + prefix + "_kzmeny (kdy datetime not null);\r\n";
  script += "insert into " + prefix + "_kzmeny set kdy = \"2005-03-15 08:30:00\";\r\n";
  script += "create table " + prefix +
            "_sel select druh, pc, cast(\"\" as char(10)) as pozn from p_prices\r\n";
  script += "where ico = :ico and druh <> 0 and \"kg\" = :merj order by druh;\r\n";
  script += "update " + prefix + "_sel set pc = 0 where pc is null;\r\n";
  script += "update " + prefix + "_sel set pozn = \"žádná\" where pc = 0;\r\n";
  processor_.Script()->SetText(script);
  processor_.ParamByName("merj")->SetAsString("kg");
  for (const auto& [ico, expected] :
       {std::pair{"", "1:10.00:"}, std::pair{"123", "1:9.50:,2:0.00:žádná"},
        std::pair{"456", "2:3.25:"}}) {
    processor_.ParamByName("ico")->SetAsString(ico);
    processor_.Execute();
    EXPECT_EQ(QueryValue(observer_,
                         "SELECT GROUP_CONCAT(druh, ':', pc, ':', pozn ORDER BY druh) "
                         "FROM _07_sel"),
              expected)
        << ico;
  }
  EXPECT_EQ(QueryValue(observer_, "SELECT COUNT(*) FROM _07_kzmeny"), "1");
  Execute(observer_, "DROP TABLE _07_sel");
  Execute(observer_, "DROP TABLE _07_kzmeny");
}

}  // namespace
