// The script parser: the four ways a statement ends, comments and quoted
// text, cleaned and untouched statements, and the text after the last
// delimiter.

#include "db/components/script_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/core/generic_tokenizer.h"
#include "db/drivers/mysql/mysql_tokenizer.h"
#include "platform/rtl/exceptions.h"

namespace {

struct ParseCase {
  const char* Name;
  TDbDelimiterType Type;
  bool Cleanup;
  std::string Text;
  std::vector<std::string> Statements;
  std::string Uncompleted;
};

std::vector<std::string> StatementsOf(const TDbSQLScriptParser& parser) {
  std::vector<std::string> statements;
  for (int32_t i = 0; i < parser.StatementCount(); ++i) statements.push_back(parser.Statements(i));
  return statements;
}

TEST(ScriptParser, StatementsEndAtTheirDelimiters) {
  const ParseCase cases[] = {
      {"two statements",
       dtDefault,
       false,
       "insert into t values (1); insert into t values (2);",
       {"insert into t values (1)", " insert into t values (2)"},
       ""},
      {"kept as written",
       dtDefault,
       false,
       "select 1 /* a; b */\r\n -- c; d\r\nfrom t;\r\n",
       {"select 1 /* a; b */\r\n -- c; d\r\nfrom t"},
       "\r\n"},
      {"quoted delimiters",
       dtDefault,
       true,
       "select ';', \"a;b\", `c;d` from t; select 2;",
       {"select ';', \"a;b\", `c;d` from t", "select 2"},
       ""},
      {"cleaned",
       dtDefault,
       true,
       "select 1 -- note\r\nfrom t;\r\n  select   2 # x\r\n;",
       {"select 1 from t", "select 2"},
       ""},
      // A comment dropped from a cleaned statement still parts its neighbours.
      {"comment between tokens", dtDefault, true, "select 1/*;*/from t;", {"select 1 from t"}, ""},
      // "#" and "--" comments run to the line feed, past a lone carriage return.
      {"line comment past a carriage return",
       dtDefault,
       true,
       "select 1 # a\r; b\nfrom t; select 2 -- c\r;\n;",
       {"select 1 from t", "select 2"},
       ""},
      // Empty statements are never kept, so never sent: whitespace, a line
      // of only ";", only a comment, in every delimiter mode.
      {"whitespace between delimiters", dtDefault, false, "select 1; ;", {"select 1"}, ""},
      {"empty statements",
       dtDefault,
       false,
       ";;select 1;;\n;\n/* c */;\n-- d\n;select 2;",
       {"select 1", "select 2"},
       ""},
      {"set term after a comment",
       dtSetTerm,
       false,
       "/* a; */\nSET TERM ^ ;\nselect 1; select 2^",
       {"\nselect 1; select 2"},
       ""},
      {"empty statements between terminators",
       dtSetTerm,
       false,
       "SET TERM ^ ;\n^ ^\nselect 1^\n/* c */ ^",
       {"\nselect 1"},
       ""},
      {"empty statements between empty lines",
       dtEmptyLine,
       false,
       "select 1;\n\n;\n\n-- c\n\n\nselect 2",
       {"select 1"},
       "select 2"},
      {"no final delimiter", dtDefault, true, "select 1; select 2", {"select 1"}, "select 2"},
      {"go",
       dtGo,
       true,
       "select 1\r\ngo\r\nselect goto from t\r\nGO\r\nselect 3",
       {"select 1", "select goto from t"},
       "select 3"},
      {"go untouched",
       dtGo,
       false,
       "select 1\r\nGo\r\nselect 2\r\ngo",
       {"select 1\r\n", "\r\nselect 2\r\n"},
       ""},
      {"set term",
       dtSetTerm,
       true,
       "SET TERM ^ ;\r\ncreate procedure p as begin select 1; select 2; end^\r\n"
       "SET TERM ; ^\r\nselect 3;",
       {"create procedure p as begin select 1; select 2; end", "select 3"},
       ""},
      {"empty line",
       dtEmptyLine,
       false,
       "select 1;\r\n\r\nselect\r\n2;\r\n\r\n\r\nselect 3",
       {"select 1", "select 2"},
       "select 3"},
  };
  for (const ParseCase& c : cases) {
    TDbSQLScriptParser parser;
    parser.SetTokenizer(Ref<IDbTokenizer>(new TDbMySQLTokenizer));
    parser.SetDelimiterType(c.Type);
    parser.SetCleanupStatements(c.Cleanup);
    parser.ParseText(c.Text);
    EXPECT_EQ(StatementsOf(parser), c.Statements) << c.Name;
    EXPECT_EQ(parser.UncompletedStatement(), c.Uncompleted) << c.Name;
  }
}

// A delimiter of several characters ends a statement where its first
// character starts a run of tokens: after a blank, not right after a value.
TEST(ScriptParser, LongDelimitersStartAfterABreak) {
  TDbSQLScriptParser parser;
  parser.SetTokenizer(Ref<IDbTokenizer>(new TDbGenericSQLTokenizer));
  parser.SetDelimiterType(dtSetTerm);
  parser.SetDelimiter("^^");
  parser.ParseText("select 1 ^^ select 1^^ select 2 ^^");
  EXPECT_EQ(StatementsOf(parser), (std::vector<std::string>{"select 1", "select 1^^ select 2"}));
  // SET TERM changes the delimiter for what follows; Clear brings ";" back.
  parser.ParseText("SET TERM # ^^ select 4 # ");
  EXPECT_EQ(parser.Delimiter(), "#");
  EXPECT_EQ(StatementsOf(parser), std::vector<std::string>{"select 4"});
  parser.Clear();
  EXPECT_EQ(parser.Delimiter(), ";");
}

// What follows the last delimiter: statement text ends the script as a
// statement; whitespace and comments are no statement.
TEST(ScriptParser, CompletingTheRemainder) {
  struct Case {
    TDbDelimiterType Type;
    std::string Text;
    std::vector<std::string> Statements;
  };
  const Case cases[] = {
      {dtDefault, "select 1;\r\nselect 2", {"select 1", "\r\nselect 2"}},
      {dtDefault, "select 1;\r\n", {"select 1"}},
      {dtDefault, "select 1;\r\n-- done\r\n/* end */ \r\n", {"select 1"}},
      {dtEmptyLine, "select 1;\r\n\r\nselect 2;", {"select 1", "select 2"}},
      {dtSetTerm, "select 1;\r\nSET TERM ^ ", {"select 1"}},
  };
  for (const Case& c : cases) {
    TDbSQLScriptParser parser;
    parser.SetTokenizer(Ref<IDbTokenizer>(new TDbMySQLTokenizer));
    parser.SetDelimiterType(c.Type);
    parser.SetCleanupStatements(false);
    parser.ParseText(c.Text);
    parser.CompleteStatement();
    EXPECT_EQ(StatementsOf(parser), c.Statements) << c.Text;
    EXPECT_EQ(parser.UncompletedStatement(), "") << c.Text;
  }
}

TEST(ScriptParser, ParsingWithoutTokenizerRaises) {
  TDbSQLScriptParser parser;
  try {
    parser.ParseText("select 1;");
    ADD_FAILURE() << "parsed without a tokenizer";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Tokenizer is not defined");
  }
}

}  // namespace
