// Connection URL reading, statement option look-up and the SQL type rules.

#include "db/dbc/dbc_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/dbc/column_info.h"
#include "db/dbc/sql_exception.h"
#include "platform/rtl/string_list.h"

namespace {

// Pins down the helper functions that take connection URLs apart, pick a protocol, judge code
// pages and type conversions, turn exceptions into database errors and copy column descriptions.
// URL splitting is driven by a table: each row holds the input and every expected output, and one
// parameterised test runs the row through ParseConnectionUrl and compares them. Refused URLs are
// tested apart, because there the error itself is the result. The remaining tests call their
// function directly and share no state.
struct UrlCase {
  const char* url;
  const char* info;  // lines separated by "\n", or null for no list
  const char* host;
  int port;
  const char* database;
  const char* user;
  const char* password;
  const char* resultInfo;  // the result lines joined by "|"
};

// The separator goes before each line but the first, so an empty list gives an empty text. An
// empty line would show up as "||", which lets the expected texts prove that empty items were
// dropped.
std::string JoinLines(const TStrings& list) {
  std::string joined;
  for (int i = 0; i < list.Count(); ++i) joined += (i ? "|" : "") + list.Strings(i);
  return joined;
}

class ParseConnectionUrlTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(ParseConnectionUrlTest, SplitsTheUrl) {
  const UrlCase& c = GetParam();
  TStringList info;
  // SetText splits at line breaks, so "UID=info\ncodepage=cp1250" becomes two lines.
  if (c.info) info.SetText(c.info);
  TStringList result;
  // No expected text contains this line, so each case also checks that the result list is emptied
  // before it is filled.
  result.Add("stale=1");
  std::string host, database, user, password;
  // No case expects -1, so a port left unset by the call would be noticed.
  int32_t port = -1;
  // A row without info passes a null pointer, not an empty list, which covers the call without any
  // list.
  ParseConnectionUrl(c.url, c.info ? &info : nullptr, host, port, database, user, password, result);
  EXPECT_EQ(host, c.host);
  EXPECT_EQ(port, c.port);
  EXPECT_EQ(database, c.database);
  EXPECT_EQ(user, c.user);
  EXPECT_EQ(password, c.password);
  EXPECT_EQ(JoinLines(result), c.resultInfo);
}

// Reading a user or password does not take its line out of the result. In the first row UID=jana
// fills the user and still appears in the result list. When the URL and the info list both carry
// UID, both lines stay, the URL's first.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseConnectionUrlTest,
    ::testing::Values(
        UrlCase{"dbc:mysql-4.1://localhost:3306/sales?UID=jana;PWD=tajne", nullptr, "localhost",
                3306, "sales", "jana", "tajne", "UID=jana|PWD=tajne"},
        // Host without port: port 0, the driver takes its default.
        UrlCase{"dbc:mysql://db.example/sales", nullptr, "db.example", 0, "sales", "", "", ""},
        // No "//": host localhost.
        UrlCase{"dbc:sqlite:data.db", nullptr, "localhost", 0, "data.db", "", "", ""},
        // "//" followed directly by "/": an empty host.
        UrlCase{"dbc:mysql:///sales", nullptr, "", 0, "sales", "", "", ""},
        // A value containing ";" is cut there; empty items are dropped.
        UrlCase{"dbc:mysql://h/db?PWD=a;b;;x=1", nullptr, "h", 0, "db", "", "a", "PWD=a|b|x=1"},
        // UID wins over username, PWD over password; names match in any case.
        UrlCase{"dbc:mysql://h/db?username=u2;uid=u1;password=p2;pwd=p1", nullptr, "h", 0, "db",
                "u1", "p1", "username=u2|uid=u1|password=p2|pwd=p1"},
        UrlCase{"dbc:mysql://h/db?username=u2;password=p2", nullptr, "h", 0, "db", "u2", "p2",
                "username=u2|password=p2"},
        // Info lines follow the URL's; the URL's value wins.
        UrlCase{"dbc:mysql://h:1/db?UID=url", "UID=info\ncodepage=cp1250", "h", 1, "db", "url", "",
                "UID=url|UID=info|codepage=cp1250"},
        UrlCase{"dbc:mysql://h/db", "username=info", "h", 0, "db", "info", "", "username=info"}));

TEST(ParseConnectionUrlErrorsTest, MalformedUrlsAreRefused) {
  // The first two lack the colon that ends the protocol. The other four have a host but no "/"
  // before a database name, and neither a port nor a "?" part makes up for it.
  for (const char* url : {"dbc", "dbc:mysql//h", "dbc:mysql://host", "dbc:mysql://host:3306",
                          "dbc:mysql://host?x=1", "dbc:mysql://host:3306?x=1"}) {
    TStringList result;
    std::string host, database, user, password;
    int32_t port;
    try {
      ParseConnectionUrl(url, nullptr, host, port, database, user, password, result);
      ADD_FAILURE() << url;
    } catch (const EDbSQLException& e) {
      // The message repeats the complete URL as it was passed, not just the part that could not be
      // read.
      EXPECT_EQ(e.Message(), std::string("Incorrect connection URL: ") + url);
    }
  }
}

// The URL has the right shape and only the number "33x" cannot be read, so the error is the
// conversion's own type and not the "Incorrect connection URL" database error.
TEST(ParseConnectionUrlErrorsTest, PortMustBeAnInteger) {
  TStringList result;
  std::string host, database, user, password;
  int32_t port;
  EXPECT_THROW(ParseConnectionUrl("dbc:mysql://h:33x/db", nullptr, host, port, database, user,
                                  password, result),
               EConvertError);
}

TEST(ResolveUrlProtocolTest, FindsSupportedProtocolsExactly) {
  // "mysql" stands first and is a prefix of "mysql-4.1". A look-up that compared only the
  // beginning would return "mysql" for the first URL below.
  const std::vector<std::string> protocols{"mysql", "mysql-4.1"};
  EXPECT_EQ(ResolveUrlProtocol("dbc:mysql-4.1://h/db", protocols), "mysql-4.1");
  EXPECT_EQ(ResolveUrlProtocol("dbc:mysql:db", protocols), "mysql");

  struct ErrorCase {
    const char* url;
    const char* message;
  };
  // There are two kinds of failure. A readable but unknown protocol is named alone in the message,
  // while a URL with an empty protocol or no colon after it is quoted whole. "dbc:mysql" names a
  // supported protocol and still fails, because the second colon is missing.
  for (const ErrorCase& c : {ErrorCase{"dbc:MySQL://h/db", "Unsupported protocol: MySQL"},
                             ErrorCase{"dbc:mysql-5.0://h/db", "Unsupported protocol: mysql-5.0"},
                             ErrorCase{"dbc::db", "Incorrect connection URL: dbc::db"},
                             ErrorCase{"dbc:mysql", "Incorrect connection URL: dbc:mysql"},
                             ErrorCase{"nothing", "Incorrect connection URL: nothing"}}) {
    try {
      ResolveUrlProtocol(c.url, protocols);
      ADD_FAILURE() << c.url;
    } catch (const EDbSQLException& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

TEST(IsUtf8CodePageTest, KnowsEachEnginesNames) {
  for (const char* name : {"UTF8", "utf8mb4", "UTF-8", "UNICODE_FSS", "UNICODE", "AL32UTF8"})
    EXPECT_TRUE(IsUtf8CodePage(name)) << name;
  // AL16UTF16 is a Unicode set but not UTF-8, so looking for "UTF" in the name would not be
  // enough. An empty name counts as not UTF-8.
  for (const char* name : {"", "WIN1250", "cp1250", "AL16UTF16", "latin2"})
    EXPECT_FALSE(IsUtf8CodePage(name)) << name;
}

TEST(CanConvertSqlTypeTest, FollowsTheConversionTable) {
  struct Case {
    TDbSQLType from, to;
    bool allowed;
  };
  // The table is not symmetric: a binary stream converts to bytes, but bytes do not convert to a
  // binary stream. Equal types are not allowed by rule either, since stUnknown to itself is
  // refused while stAsciiStream to itself passes.
  const Case cases[] = {
      {stUnknown, stString, true},
      {stBinaryStream, stBytes, true},
      {stUnknown, stUnknown, false},
      {stBytes, stBinaryStream, false},
      {stDate, stTime, false},
      {stUnicodeString, stInteger, true},
      {stBytes, stInteger, false},
      {stTimestamp, stDate, true},
      {stTime, stTimestamp, true},
      {stDate, stDouble, false},
      {stAsciiStream, stAsciiStream, true},
      {stAsciiStream, stBinaryStream, false},
      {stBinaryStream, stUnicodeString, true},
      {stBoolean, stBigDecimal, true},
      {stString, stUnknown, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CanConvertSqlType(c.from, c.to), c.allowed)
        << GetSqlTypeName(c.from) << " -> " << GetSqlTypeName(c.to);
}

TEST(GetSqlTypeNameTest, NamesEveryType) {
  EXPECT_EQ(GetSqlTypeName(stUnknown), "Unknown");
  EXPECT_EQ(GetSqlTypeName(stBoolean), "Boolean");
  EXPECT_EQ(GetSqlTypeName(stBigDecimal), "BigDecimal");
  EXPECT_EQ(GetSqlTypeName(stUnicodeString), "UnicodeString");
  EXPECT_EQ(GetSqlTypeName(stBinaryStream), "BinaryStream");
  // A value outside the named types must fall back to "Unknown".
  EXPECT_EQ(GetSqlTypeName(static_cast<TDbSQLType>(99)), "Unknown");
}

TEST(ReraiseAsSqlExceptionTest, KeepsMessageAndCode) {
  try {
    // An exception that is already a database error keeps its own code.
    ReraiseAsSqlException(EDbSQLException(1062, "Duplicate entry"));
  } catch (const EDbSQLException& e) {
    EXPECT_EQ(e.ErrorCode(), 1062);
    EXPECT_EQ(e.Message(), "Duplicate entry");
  }
  try {
    // Other exceptions carry no database code, so the result gets -1 and only the text is kept.
    ReraiseAsSqlException(EConvertError("bad number"));
  } catch (const EDbSQLException& e) {
    EXPECT_EQ(e.ErrorCode(), -1);
    EXPECT_EQ(e.Message(), "bad number");
  }
}

TEST(CopyColumnInfoListTest, CopiesAllButTheDefaultValue) {
  TDbColumnInfoList from, to;
  auto* column = new TDbColumnInfo;
  column->ColumnLabel = "ID";
  column->TableName = "t";
  column->ColumnType = stInteger;
  column->AutoIncrement = true;
  column->Nullable = nlNoNulls;
  column->Precision = 11;
  column->ReadOnly = false;
  // Set to a non-empty text so that the empty default in the copy shows it was left out.
  column->DefaultValue = "0";
  from.Add(column);
  // The target already holds one column. Copying must append and not replace, which gives 1 + 1 =
  // 2 columns with the copy at index 1.
  to.Add(new TDbColumnInfo);
  CopyColumnInfoList(from, to);
  ASSERT_EQ(to.Count(), 2);
  const TDbColumnInfo* copy = to.Column(1);
  // The copy is a separate object, so the two lists do not share a column.
  EXPECT_NE(copy, column);
  EXPECT_EQ(copy->ColumnLabel, "ID");
  EXPECT_EQ(copy->TableName, "t");
  EXPECT_EQ(copy->ColumnType, stInteger);
  EXPECT_TRUE(copy->AutoIncrement);
  EXPECT_EQ(copy->Nullable, nlNoNulls);
  EXPECT_EQ(copy->Precision, 11);
  EXPECT_FALSE(copy->ReadOnly);
  EXPECT_EQ(copy->DefaultValue, "");
  EXPECT_EQ(copy->GetColumnTypeName(), "Integer");
}

}  // namespace
