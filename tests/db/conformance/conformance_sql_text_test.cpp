// SQL text as the session reads it, on every engine path: parameter names
// and column names of Czech letters under each code page the path takes
// (its texts in cp1250 or in UTF-8, as the driver hands them), the
// session's string rule (MySQL's NO_BACKSLASH_ESCAPES, PostgreSQL's
// standard_conforming_strings off and on, E'' and dollar quotes) for the
// parameters of a dataset's text, line breaks inside literals, and scripts
// with empty statements and a delimiter "//". The engine's own client reads
// what was stored.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/components/connection.h"
#include "db/components/query.h"
#include "db/components/sql_processor.h"
#include "platform/data/params.h"
#include "platform/rtl/code_page.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/string_list.h"
#include "tests/db/conformance/client_judge.h"

namespace sql_text_conformance {

using client_judge::JudgedTest;

class SqlTextTest : public JudgedTest {
 protected:
  void SetUp() override {
    // (The cases of one engine family are skipped before connecting.)
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string family = client_judge::FamilyOf(GetParam());
    if (name.rfind("TextReadByTheSessionsStringRule", 0) == 0 && family != "MariaDB" &&
        family != "PostgreSQL")
      GTEST_SKIP() << "the engine has one string rule";
    if (name.rfind("ScriptWithDelimiterOfTwoSlashes", 0) == 0 && family != "MariaDB")
      GTEST_SKIP() << "a body of statements ended by \";\" is MariaDB's here";
    JudgedTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!GetParam().SetUpComponent) GTEST_SKIP() << "no connection component for the engine";
    MakeTable();
  }
  void TearDown() override {
    if (Judge) Judge->Exec("DROP TABLE cf_sqltext");
  }
  void MakeTable() {
    Judge->Exec("DROP TABLE cf_sqltext");
    Judge->Run(
        "CREATE TABLE cf_sqltext (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(40), "
        "note VARCHAR(40))");
  }
  // Points `connection` at the suite's database: as the profile sets it
  // up, or under a code page of the path.
  void SetUpSession(TDbConnection& connection, const generator::TCodePage* page = nullptr) {
    GetParam().SetUpComponent(connection);
    if (page) SetCodePage(connection, *page);
  }
  // A text of the system (cp1250) as the session's.
  static std::string InSession(const std::string& text, bool utf8) {
    return utf8 ? Cp1250ToUtf8(text) : text;
  }
  // Every row of the table as the engine's client reads it, sorted, as the
  // system's texts (the client speaks UTF-8).
  std::vector<std::string> Judged(const std::string& table, std::vector<std::string> columns) {
    for (std::string& column : columns) column = Cp1250ToUtf8(column);
    std::vector<std::string> rows = Judge->Rows(table, columns);
    for (std::string& row : rows) row = Utf8ToCp1250(row);
    return rows;
  }
  std::vector<std::string> Rows() { return Judged("cf_sqltext", {"id", "name", "note"}); }
  bool Is(const char* family) { return client_judge::FamilyOf(GetParam()) == family; }
};

INSTANTIATE_TEST_SUITE_P(Engines, SqlTextTest, testing::ValuesIn(EngineProfiles()),
                         [](const testing::TestParamInfo<TEngineProfile>& info) {
                           return info.param.Name;
                         });

// A parameter's name is made of the session's letters: Czech letters below
// 0xC0 in cp1250 (s, t, z with a caron), and every byte of a UTF-8 letter.
TEST_P(SqlTextTest, ParameterNamesOfCzechLetters) {
  for (const generator::TCodePage& page : GetParam().Generator.CodePages) {
    SCOPED_TRACE(CodePageText(page));
    const bool utf8 = page.Utf8;
    Judge->Run("DELETE FROM cf_sqltext");
    try {
      TDbConnection connection(nullptr);
      SetUpSession(connection, &page);
      TDbQuery query(nullptr);
      query.SetConnection(&connection);
      query.SQL()->SetText(InSession(
          "INSERT INTO cf_sqltext (id, name, note) VALUES (:id, :hodnota_čž, :Šťáva_ŽÍŘ)", utf8));
      ASSERT_EQ(query.Params()->Count(), 3);
      query.ParamByName("id")->SetAsInteger(1);
      query.ParamByName(InSession("hodnota_čž", utf8))->SetAsString("Dub");
      query.ParamByName(InSession("Šťáva_ŽÍŘ", utf8))->SetAsString(InSession("Šíp", utf8));
      query.ExecSQL();
    } catch (const Exception& e) {
      ADD_FAILURE() << e.Message();
    }
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1|Dub|Šíp"}));
  }
}

// An unquoted column name of Czech letters is one name to the statement
// analysis: the dataset edits that column of the row it stands on.
TEST_P(SqlTextTest, UnquotedCzechColumnNames) {
  Judge->Exec("DROP TABLE cf_sqlczech");
  if (!Judge->Exec(Cp1250ToUtf8("CREATE TABLE cf_sqlczech (id INTEGER NOT NULL PRIMARY KEY, "
                                "šíře VARCHAR(20), žluť VARCHAR(20))"))) {
    NoCase("unquoted Czech column names");
    return;
  }
  for (const generator::TCodePage& page : GetParam().Generator.CodePages) {
    SCOPED_TRACE(CodePageText(page));
    const bool utf8 = page.Utf8;
    Judge->Run("DELETE FROM cf_sqlczech");
    Judge->Run("INSERT INTO cf_sqlczech VALUES (1, 'a', 'b')");
    Judge->Run("INSERT INTO cf_sqlczech VALUES (2, 'c', 'd')");
    try {
      TDbConnection connection(nullptr);
      SetUpSession(connection, &page);
      TDbQuery query(nullptr);
      query.SetConnection(&connection);
      query.SQL()->SetText(
          InSession("SELECT id, šíře, žluť FROM cf_sqlczech WHERE šíře <> :x ORDER BY id", utf8));
      query.ParamByName("x")->SetAsString("a");
      query.Open();
      query.Edit();
      query.Fields()->Fields(1)->SetAsString("e");
      query.Fields()->Fields(2)->SetAsString("f");
      query.Post();
    } catch (const Exception& e) {
      ADD_FAILURE() << e.Message();
    }
    EXPECT_EQ(Judged("cf_sqlczech", {"id", "šíře", "žluť"}),
              (std::vector<std::string>{"1|a|b", "2|e|f"}));
  }
  Judge->Exec("DROP TABLE cf_sqlczech");
}

// A dataset's text is read by the session's string rule and, on MariaDB, by
// what its double quote stands for (a name in ANSI_QUOTES, where a
// backslash escapes nothing; else a string), set on the session before the
// text is given or after (read again when it opens), natively and over
// ADO alike; the parameter values are escaped right in either rule.
struct TStringRuleCase {
  const char* Family;
  const char* Setting;  // the statement that sets the session's rule
  const char* Sql;      // id, name and note of one row; its parameters :id and :t
  const char* Name;     // what the server stores for name
};

TEST_P(SqlTextTest, TextReadByTheSessionsStringRule) {
  static const TStringRuleCase cases[] = {
      {"MariaDB", "SET SESSION sql_mode = 'NO_BACKSLASH_ESCAPES'",
       "INSERT INTO cf_sqltext (id, name, note) VALUES (:id, 'a\\', :t)", "a\\"},
      {"MariaDB", "SET SESSION sql_mode = 'NO_BACKSLASH_ESCAPES'",
       "INSERT INTO cf_sqltext (id, name, note) VALUES (:id, \"b\\\", :t)", "b\\"},
      {"MariaDB", "SET SESSION sql_mode = ''",
       "INSERT INTO cf_sqltext (id, name, note) VALUES (:id, 'a\\', :s', :t)", "a', :s"},
      {"MariaDB", "SET SESSION sql_mode = ''",
       "INSERT INTO cf_sqltext (id, name, note) VALUES (:id, \"b\\\", :s\", :t)", "b\", :s"},
      {"MariaDB", "SET SESSION sql_mode = 'ANSI_QUOTES'",
       "INSERT INTO cf_sqltext (id, name, note) SELECT :id, \"k\\\", :t FROM "
       "(SELECT 'v:x' AS \"k\\\") AS d",
       "v:x"},
      {"MariaDB", "SET SESSION sql_mode = 'ANSI_QUOTES,NO_BACKSLASH_ESCAPES'",
       "INSERT INTO cf_sqltext (id, name, note) SELECT :id, \"k\\\", :t FROM "
       "(SELECT 'a\\' AS \"k\\\") AS d",
       "a\\"},
      {"PostgreSQL", "SET standard_conforming_strings = off",
       "INSERT INTO cf_sqltext (id, name, note) VALUES (:id, 'it\\'s :s', :t)", "it's :s"},
      {"PostgreSQL", "SET standard_conforming_strings = on",
       "INSERT INTO cf_sqltext (id, name, note) VALUES (:id, 'a\\', :t)", "a\\"},
      {"PostgreSQL", "SET standard_conforming_strings = on",
       "INSERT INTO cf_sqltext (id, name, note) VALUES (:id, E'x\\':y' || $q$ :z' $q$, :t)",
       "x':y :z' "},
  };
  const std::string note = "q'\\\"%_\\";
  int id = 0;
  for (const TStringRuleCase& c : cases) {
    if (!Is(c.Family)) continue;
    for (bool textFirst : {false, true}) {
      SCOPED_TRACE(std::string(c.Sql) + (textFirst ? ", text given first" : ", rule set first"));
      ++id;
      Judge->Run("DELETE FROM cf_sqltext");
      try {
        TDbConnection connection(nullptr);
        SetUpSession(connection);
        TDbQuery query(nullptr);
        query.SetConnection(&connection);
        if (textFirst) query.SQL()->SetText(c.Sql);
        connection.Connect();
        connection.DbcConnection()->CreateStatement()->ExecuteUpdate(c.Setting);
        if (!textFirst) {
          query.SQL()->SetText(c.Sql);
          ASSERT_EQ(query.Params()->Count(), 2);
          query.ParamByName("t")->SetAsString(note);
        } else {
          // Named as read before the session was known; the value is
          // bound by its name once the text is read again.
          query.Params()->CreateParam(ftString, "t", ptInput)->SetAsString(note);
        }
        query.ParamByName("id")->SetAsInteger(id);
        query.ExecSQL();
        EXPECT_EQ(query.Params()->Count(), 2);
      } catch (const Exception& e) {
        ADD_FAILURE() << e.Message();
      }
      EXPECT_EQ(Rows(), (std::vector<std::string>{std::to_string(id) + "|" + c.Name + "|" + note}));
    }
  }
}

// A line break inside a string literal is part of the value: a lone LF, a
// lone CR and CR LF reach the engine as written, through a text with
// parameters, one without and a script.
TEST_P(SqlTextTest, LineBreaksInLiteralsStoredAsWritten) {
  const std::string insert = "INSERT INTO cf_sqltext (id, name, note) VALUES ";
  try {
    TDbConnection connection(nullptr);
    SetUpSession(connection);
    TDbQuery query(nullptr);
    query.SetConnection(&connection);
    query.SQL()->SetText(insert + "(:id, 'a\nb', 'c\rd\r\ne')");
    query.ParamByName("id")->SetAsInteger(1);
    query.ExecSQL();
    query.SQL()->SetText(insert + "(2, 'a\nb',\n'c\rd\r\ne')\n");
    query.ExecSQL();
    TDbSQLProcessor processor(nullptr);
    processor.SetConnection(&connection);
    processor.Script()->SetText(insert + "(3, 'a\nb', 'c\rd\r\ne');\n" + insert +
                                "(4, 'a\nb', 'c\rd\r\ne');\n");
    processor.Execute();
  } catch (const Exception& e) {
    ADD_FAILURE() << e.Message();
  }
  std::vector<std::string> expected;
  for (int id = 1; id <= 4; ++id) expected.push_back(std::to_string(id) + "|a\nb|c\rd\r\ne");
  EXPECT_EQ(Rows(), expected);
}

// Empty statements of a script (";;", "; ;", a line of only ";", a
// statement of only a comment) are skipped: the script's real statements
// run and it ends without an error.
TEST_P(SqlTextTest, ScriptSkipsEmptyStatements) {
  try {
    TDbConnection connection(nullptr);
    SetUpSession(connection);
    TDbSQLProcessor processor(nullptr);
    processor.SetConnection(&connection);
    processor.Script()->SetText(
        ";\n"
        "INSERT INTO cf_sqltext (id, name) VALUES (1, 'a');;\n"
        "; ;\n"
        ";\n"
        "/* nothing */;\n"
        "-- nothing either\n"
        ";\n"
        "INSERT INTO cf_sqltext (id, name) VALUES (2, 'b');\n"
        " ;\n");
    processor.Execute();
    EXPECT_EQ(processor.StatementCount(), 2);
  } catch (const Exception& e) {
    ADD_FAILURE() << e.Message();
  }
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1|a|<null>", "2|b|<null>"}));
}

// "SET TERM // ;" makes "//" the delimiter of the procedure's body: no
// comment, so the body's ";" end no statement.
TEST_P(SqlTextTest, ScriptWithDelimiterOfTwoSlashes) {
  Judge->Exec("DROP PROCEDURE IF EXISTS cf_sqlproc");
  try {
    TDbConnection connection(nullptr);
    SetUpSession(connection);
    TDbSQLProcessor processor(nullptr);
    processor.SetConnection(&connection);
    processor.SetDelimiterType(dtSetTerm);
    processor.Script()->SetText(
        "SET TERM // ;\n"
        "CREATE PROCEDURE cf_sqlproc()\n"
        "BEGIN\n"
        "  INSERT INTO cf_sqltext (id, name) VALUES (1, 'a');\n"
        "  INSERT INTO cf_sqltext (id, name) VALUES (2, 'b');\n"
        "END //\n"
        "SET TERM ; //\n"
        "CALL cf_sqlproc();\n");
    processor.Execute();
    EXPECT_EQ(processor.StatementCount(), 2);
  } catch (const Exception& e) {
    ADD_FAILURE() << e.Message();
  }
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1|a|<null>", "2|b|<null>"}));
  Judge->Exec("DROP PROCEDURE IF EXISTS cf_sqlproc");
}

}  // namespace sql_text_conformance
