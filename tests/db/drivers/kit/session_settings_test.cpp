// When a connection reads its session's settings again, and how it reads a
// mode list.

#include "db/drivers/kit/session_settings.h"

#include <gtest/gtest.h>

namespace {

TEST(SessionSettings, StatementsThatMayChangeASetting) {
  const struct {
    const char* Sql;
    bool Expected;
  } kCases[] = {
      {"SET sql_mode = 'ANSI_QUOTES'", true},
      {" \t\r\nset names utf8", true},
      {"Reset ALL", true},
      {"execute p", true},
      {"CALL proc()", true},
      {"do 1", true},
      {"SELECT set_config('standard_conforming_strings', 'off', false)", true},
      {"select STANDARD_Conforming_Strings from x", true},
      {"SETTINGS", false},  // a word that only begins like one
      {"SELECT 1", false},
      {"INSERT INTO t VALUES ('set', 'standard_conforming')", false},
      {"", false},
      {"   ", false},
      {"ŠET x", false},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(MayChangeSessionSetting(c.Sql, "standard_conforming_strings"), c.Expected) << c.Sql;
  // With no setting named, only the leading word counts.
  EXPECT_FALSE(MayChangeSessionSetting("SELECT 1", ""));
  EXPECT_TRUE(MayChangeSessionSetting("set x = 1", ""));
}

TEST(SessionSettings, ModeListsHoldWholeModesOnly) {
  const struct {
    const char* Modes;
    bool Expected;
  } kCases[] = {
      {"ANSI_QUOTES", true},
      {"STRICT_TRANS_TABLES,ANSI_QUOTES", true},
      {"ANSI_QUOTES,STRICT_TRANS_TABLES", true},
      {"A,ansi_quotes,B", true},
      {"", false},
      {"ANSI", false},
      {"ANSI_QUOTES_X", false},
      {"X_ANSI_QUOTES", false},
      {"ANSI,QUOTES", false},
      {",", false},
  };
  for (const auto& c : kCases) EXPECT_EQ(SqlModeHas(c.Modes, "ANSI_QUOTES"), c.Expected) << c.Modes;
}

}  // namespace
