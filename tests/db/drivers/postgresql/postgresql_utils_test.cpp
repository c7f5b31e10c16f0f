// The PostgreSQL driver's shared routines: type maps, literals, binary
// text and access-control lists.

#include "db/drivers/postgresql/postgresql_utils.h"

#include <gtest/gtest.h>

#include <string>

#include "db/dbc/sql_exception.h"
#include "db/drivers/postgresql/postgresql_database_metadata.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/string_list.h"

namespace {

// Calls the driver's conversion functions directly, without a connection, on tables of inputs and
// expected results. The type tests look each type up by name and by oid, with the blob switch off
// and on. The literal tests cover both directions, writing SQL text and decoding the server's
// escapes, and one loop feeds the encoder's result back to the decoder. The last tests read a
// leading number and split access-control arrays into items and privilege names.
TEST(PostgreSQLTypeMapTest, NamesAndIdentifiers) {
  struct Case {
    const char* Name;
    Oid TypeOid;  // 0: known by name only
    TDbSQLType ByName;
    TDbSQLType ByOid;
    // Expected when the first argument is true. In this table that changes only two types: bytea
    // becomes stBytes and oid becomes stBinaryStream.
    TDbSQLType ByNameOidAsBlob;
    TDbSQLType ByOidOidAsBlob;
  };
  // "INT4" in capitals shows that the case of a name does not matter. inet and _aclitem are known
  // by name but give stUnknown by oid, and point gives stUnknown both ways: an unmapped type is a
  // result, not an error.
  const Case cases[] = {
      {"bool", 16, stBoolean, stBoolean, stBoolean, stBoolean},
      {"bytea", 17, stBinaryStream, stBinaryStream, stBytes, stBytes},
      {"char", 18, stString, stString, stString, stString},
      {"int8", 20, stLong, stLong, stLong, stLong},
      {"int2", 21, stShort, stShort, stShort, stShort},
      {"int2vector", 22, stAsciiStream, stAsciiStream, stAsciiStream, stAsciiStream},
      {"INT4", 23, stInteger, stInteger, stInteger, stInteger},
      {"text", 25, stAsciiStream, stAsciiStream, stAsciiStream, stAsciiStream},
      // An oid is unsigned 32-bit: a long.
      {"oid", 26, stLong, stLong, stBinaryStream, stBinaryStream},
      {"float4", 700, stFloat, stFloat, stFloat, stFloat},
      {"float8", 701, stDouble, stDouble, stDouble, stDouble},
      // money is a decimal: its number exactly.
      {"money", 790, stBigDecimal, stBigDecimal, stBigDecimal, stBigDecimal},
      {"bpchar", 1042, stString, stString, stString, stString},
      {"date", 1082, stDate, stDate, stDate, stDate},
      {"time", 1083, stTime, stTime, stTime, stTime},
      {"timestamptz", 1184, stTimestamp, stTimestamp, stTimestamp, stTimestamp},
      {"interval", 1186, stString, stString, stString, stString},
      {"numeric", 1700, stDouble, stDouble, stDouble, stDouble},
      {"inet", 869, stString, stUnknown, stString, stUnknown},
      {"_aclitem", 1034, stAsciiStream, stUnknown, stAsciiStream, stUnknown},
      {"decimal", 0, stDouble, stUnknown, stDouble, stUnknown},
      {"point", 600, stUnknown, stUnknown, stUnknown, stUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(TypeNameToSqlType(false, c.Name), c.ByName);
    EXPECT_EQ(TypeNameToSqlType(true, c.Name), c.ByNameOidAsBlob);
    if (c.TypeOid == 0) continue;
    EXPECT_EQ(TypeOidToSqlType(false, c.TypeOid), c.ByOid);
    EXPECT_EQ(TypeOidToSqlType(true, c.TypeOid), c.ByOidOidAsBlob);
  }
}

TEST(PostgreSQLLiteralTest, QuotesAndEscapes) {
  EXPECT_EQ(EscapeQuotes("O'Neil"), "O''Neil");
  // Only quotes are doubled; the backslash stays single, so a\'b becomes a\''b.
  EXPECT_EQ(EscapeQuotes("a\\'b"), "a\\''b");
  struct Case {
    std::string Text;
    std::string Encoded;     // EncodeBinaryText
    std::string Literal;     // QuoteSqlString, server with E'...'
    std::string OldLiteral;  // QuoteSqlString, older server
  };
  // QuoteSqlString doubles backslashes for both kinds of server, but adds the E prefix only when
  // the flag is true and the text holds a backslash: c:\x gets it, a'b does not. The zero-byte row
  // needs explicit lengths, since a plain C string would end at the zero.
  const Case cases[] = {
      {"", "''", "''", "''"},
      {"a'b", "'a\\047b'", "'a''b'", "'a''b'"},
      {"c:\\x", "'c:\\134x'", "E'c:\\\\x'", "'c:\\\\x'"},
      {std::string("z\0z", 3), "'z\\000z'", std::string("'z\0z'", 5), std::string("'z\0z'", 5)},
      {"\\'", "'\\134\\047'", "E'\\\\'''", "'\\\\'''"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeBinaryText(c.Text), c.Encoded) << c.Text;
    EXPECT_EQ(QuoteSqlString(c.Text, true), c.Literal) << c.Text;
    EXPECT_EQ(QuoteSqlString(c.Text, false), c.OldLiteral) << c.Text;
    // The substr drops the outer quotes, which the decoder does not expect. For empty text the
    // literal is just two quotes and leaves an empty string.
    EXPECT_EQ(DecodeBinaryText(c.Encoded.substr(1, c.Encoded.size() - 2)), c.Text);
  }
  // The quote is written as octal \047, so this literal needs the E prefix where the server offers
  // it; "plain" has nothing to escape and gets none.
  EXPECT_EQ(EncodeTextLiteral("it's", true), "E'it\\047s'");
  EXPECT_EQ(EncodeTextLiteral("it's", false), "'it\\047s'");
  EXPECT_EQ(EncodeTextLiteral("plain", true), "'plain'");
}

TEST(PostgreSQLLiteralTest, BinaryText) {
  struct Case {
    std::string Text;
    std::string Decoded;
  };
  // An octal escape needs three octal digits: \101 is "A" and \377 is byte 255, while \1 and \19x
  // stay as they are. A lone backslash at the end is kept too.
  const Case cases[] = {
      {"\\\\", "\\"},    {"\\'", "'"},     {"\\101", "A"},     {"a\\000b", std::string("a\0b", 3)},
      {"\\", "\\"},      {"x\\1", "x\\1"}, {"\\19x", "\\19x"}, {"\\x", "\\x"},
      {"\\377", "\xff"}, {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeBinaryText(c.Text), c.Decoded) << c.Text;
  // The hexadecimal output form.
  EXPECT_EQ(DecodeByteaText("\\x41ff00"), std::string("A\xff\0", 3));
  // The prefix alone means no bytes, whereas DecodeBinaryText above leaves the same text
  // unchanged.
  EXPECT_EQ(DecodeByteaText("\\x"), "");
  // Without the \x prefix the text is read in the older escape form.
  EXPECT_EQ(DecodeByteaText("\\101\\\\"), "A\\");
  // An odd number of digits and a digit that is not hexadecimal both raise.
  for (const char* bad : {"\\x4", "\\xzz"}) EXPECT_THROW(DecodeByteaText(bad), EDbSQLException);

  const std::string bytes("\0'\\a\xe8", 5);
  // The second argument chooses hexadecimal over octal, the third the E prefix. Backslashes are
  // doubled because the server unescapes twice, first the string literal and then the bytea input;
  // byte 0xe8 is e8 here and \350 in octal.
  EXPECT_EQ(EncodeByteaLiteral(bytes, true, true), "E'\\\\x00275c61e8'::bytea");
  EXPECT_EQ(EncodeByteaLiteral(bytes, false, true), "E'\\\\000\\\\047\\\\134a\\\\350'::bytea");
  EXPECT_EQ(EncodeByteaLiteral(bytes, false, false), "'\\\\000\\\\047\\\\134a\\\\350'::bytea");
}

TEST(PostgreSQLLiteralTest, LeadingNumber) {
  EXPECT_EQ(LeadingNumber("4beta1"), 4);
  EXPECT_EQ(LeadingNumber("18 (Debian)"), 18);
  // Text without leading digits gives 0, not an error.
  EXPECT_EQ(LeadingNumber("x1"), 0);
  EXPECT_EQ(LeadingNumber(""), 0);
  EXPECT_EQ(LeadingNumber("65535"), 65535);
  // The largest value accepted is 65535; one more raises.
  EXPECT_THROW(LeadingNumber("65536"), ERangeError);
}

TEST(PostgreSQLAclTest, ItemsAndPrivileges) {
  struct Case {
    const char* Text;
    std::vector<std::string> Items;
  };
  // Commas split items only outside double quotes, so "x,y" stays in one item. A quoted element
  // loses its outer quotes and its backslashes, but the quotes around the role name remain.
  const Case cases[] = {
      {"", {}},
      {"{}", {}},
      {"{=rw/mx}", {"=rw/mx"}},
      {"{mx=arwdDxt/mx,=r/mx}", {"mx=arwdDxt/mx", "=r/mx"}},
      {"{mx=r/mx,\"\\\"a b\\\"=r/mx\",\"\\\"x,y\\\"=w*/mx\"}",
       {"mx=r/mx", "\"a b\"=r/mx", "\"x,y\"=w*/mx"}},
  };
  for (const Case& c : cases) {
    // A new list for each row, so items of an earlier text cannot reach the comparison.
    TStringList items;
    ParseAclArray(c.Text, items);
    std::vector<std::string> got;
    for (int i = 0; i < items.Count(); ++i) got.push_back(items.Strings(i));
    EXPECT_EQ(got, c.Items) << c.Text;
  }
  // Case matters: 'x' is REFERENCES and 'X' is EXECUTE. A letter without a name gives the text
  // "UNKNOWN" instead of raising.
  const std::pair<char, const char*> names[] = {
      {'a', "INSERT"}, {'r', "SELECT"},     {'w', "UPDATE"},      {'d', "DELETE"},
      {'R', "RULE"},   {'x', "REFERENCES"}, {'t', "TRIGGER"},     {'X', "EXECUTE"},
      {'U', "USAGE"},  {'C', "CREATE"},     {'T', "CREATE TEMP"}, {'D', "UNKNOWN"}};
  for (const auto& [letter, name] : names) EXPECT_EQ(PrivilegeName(letter), name) << letter;
}

}  // namespace
