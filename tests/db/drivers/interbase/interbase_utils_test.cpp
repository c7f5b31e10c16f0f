// The parts of the driver that need no server: parameter blocks, type maps,
// the tokenizer, attach names and dialects of connections, catalog name
// conditions and generator statements.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/dbc/sql_exception.h"
#include "db/drivers/interbase/interbase_connection.h"
#include "db/drivers/interbase/interbase_database_metadata.h"
#include "db/drivers/interbase/interbase_driver.h"
#include "db/drivers/interbase/interbase_sequence.h"
#include "db/drivers/interbase/interbase_sqlda.h"
#include "db/drivers/interbase/interbase_tokenizer.h"
#include "db/drivers/interbase/interbase_utils.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/string_list.h"
#include "tests/db/core/tokenizer_cases.h"

namespace {

// Appends one char at a time, so a zero byte becomes part of the string instead of ending it, as
// it would in a C literal. Values above 127 keep their bit pattern: 232 becomes the byte 0xE8.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string text;
  for (int b : bytes) text += static_cast<char>(b);
  return text;
}

// One list of property lines and the block it must give. The order of Lines matters, since the
// entries come out in the order the lines went in.
struct DpbCase {
  std::vector<std::string> Lines;
  std::string Expected;  // after the version byte
};

// Each entry is a code, a length and the value. Numbers take one byte (90) or four with the low
// byte first: 1000 = 232 + 3 * 256 gives 232, 3, 0, 0. Two of the options write a fixed byte
// whatever their text says, 0 for the shadow and 2 for the sweep. Names match in any letter case,
// and a blank separates as well as "=". A line with an unknown name, or a text option without a
// value, adds nothing.
TEST(InterbaseParamBlocks, DatabaseBlocks) {
  const DpbCase cases[] = {
      {{}, ""},
      {{"isc_dpb_num_buffers=90", "isc_dpb_force_write=0"}, Bytes({5, 1, 90, 24, 1, 0})},
      {{"isc_dpb_lc_ctype=WIN1250"}, Bytes({48, 7}) + "WIN1250"},
      {{"isc_dpb_sweep_interval=1000"}, Bytes({22, 4, 232, 3, 0, 0})},
      {{"isc_dpb_activate_shadow=anything"}, Bytes({21, 1, 0})},
      {{"isc_dpb_verify=7"}, Bytes({9, 1, 7})},
      {{"isc_dpb_sweep=whatever"}, Bytes({10, 1, 2})},
      // A zero byte does not cut the block: the user name still follows.
      {{"isc_dpb_force_write=0", "isc_dpb_username=SYSDBA"},
       Bytes({24, 1, 0, 28, 6}) + "SYSDBA"},
      {{"ISC_DPB_LC_CTYPE WIN1250"}, Bytes({48, 7}) + "WIN1250"},
      {{"dpb_lc_ctype=WIN1250", "isc_dpb_no_such=1", "isc_dpb_lc_ctype"}, ""},
      // The value is everything after the first separator, blanks included.
      {{"isc_dpb_password=a b"}, Bytes({29, 3}) + "a b"},
  };
  for (const DpbCase& c : cases) {
    TStringList lines;
    for (const std::string& line : c.Lines) lines.Add(line);
    // Set anew for each case, because the builder takes it by reference and may overwrite it.
    uint16_t dialect = 3;
    EXPECT_EQ(BuildDatabaseParamBlock(&lines, dialect), Bytes({1}) + c.Expected)
        << (c.Lines.empty() ? "" : c.Lines[0]);
    // None of these lines names a dialect, so the caller's value must come back untouched.
    EXPECT_EQ(dialect, 3);
  }
}

// The dialect line is an instruction to the caller, not to the server: it changes the variable
// from 3 to 1 and leaves the block with its version byte alone.
TEST(InterbaseParamBlocks, DialectLineAndFaultyValues) {
  TStringList lines;
  lines.Add("isc_dpb_set_db_sql_dialect=1");
  uint16_t dialect = 3;
  EXPECT_EQ(BuildDatabaseParamBlock(&lines, dialect), Bytes({1}));
  EXPECT_EQ(dialect, 1);
  // A value too long for its length byte would spoil the block.
  TStringList longValue;
  // The length byte holds at most 255, so 256 is the first length that must raise and 255, tried
  // next, the last that must pass.
  longValue.Add("isc_dpb_password=" + std::string(256, 'x'));
  EXPECT_THROW(BuildDatabaseParamBlock(&longValue, dialect), EDbSQLException);
  longValue.Clear();
  longValue.Add("isc_dpb_password=" + std::string(255, 'x'));
  // One version byte, then the code and the length, then the 255 characters: 258 bytes in all.
  EXPECT_EQ(BuildDatabaseParamBlock(&longValue, dialect).size(), 1u + 2 + 255);
  TStringList notNumber;
  notNumber.Add("isc_dpb_num_buffers=many");
  // The expected type is the general Exception here, not EDbSQLException as for the long value;
  // EXPECT_THROW also accepts types derived from it.
  EXPECT_THROW(BuildDatabaseParamBlock(&notNumber, dialect), Exception);
}

// Most options are a bare code without a length. The lock option is followed by a length and its
// own name, 17 characters long. The timeout carries a four-byte number: 300 = 44 + 1 * 256 gives
// 21, 4, 44, 1, 0, 0. An isolation option written with a value, as in "isc_tpb_concurrency=1",
// does not count as one, so that block stays empty.
TEST(InterbaseParamBlocks, TransactionBlocks) {
  struct Case {
    std::vector<std::string> Options;
    std::string Expected;
  };
  const Case cases[] = {
      {{"isc_tpb_version3", "isc_tpb_read_committed", "isc_tpb_rec_version", "isc_tpb_nowait"},
       Bytes({3, 15, 17, 7})},
      {{"isc_tpb_version3", "isc_tpb_concurrency", "isc_tpb_nowait"}, Bytes({3, 2, 7})},
      {{"isc_tpb_version3", "isc_tpb_consistency"}, Bytes({3, 1})},
      // Without an isolation option: no block at all (the client's default
      // transaction), never a length without its bytes.
      {{"isc_tpb_version3"}, ""},
      {{"isc_tpb_version3", "isc_tpb_concurrency=1"}, ""},
      {{"ISC_TPB_VERSION3", "ISC_TPB_CONSISTENCY", "isc_tpb_lock_read"},
       Bytes({3, 1, 10, 17}) + "isc_tpb_lock_read"},
      // A bounded wait: the seconds as a 4-byte value, low byte first.
      {{"isc_tpb_version3", "isc_tpb_concurrency", "isc_tpb_wait", "isc_tpb_lock_timeout=300"},
       Bytes({3, 2, 6, 21, 4, 44, 1, 0, 0})},
  };
  for (const Case& c : cases) EXPECT_EQ(BuildTransactionBlock(c.Options), c.Expected);
  // Zero, a text and a missing number are all refused. The isolation option is there so that the
  // builder cannot simply answer with the empty block.
  for (const char* faulty : {"isc_tpb_lock_timeout=0", "isc_tpb_lock_timeout=x",
                             "isc_tpb_lock_timeout"})
    EXPECT_THROW(BuildTransactionBlock({"isc_tpb_version3", "isc_tpb_concurrency", faulty}),
                 EDbSQLException)
        << faulty;
  // Both lookups give 0 for the version1 names. The leading 1 of a database block does not hang on
  // such a line: it is there even for an empty list.
  EXPECT_EQ(TransactionParamCode("isc_tpb_version1"), 0);
  EXPECT_EQ(DatabaseParamCode("isc_dpb_version1"), 0);
  EXPECT_EQ(DatabaseParamCode("isc_dpb_gstat_attach"), 67);
}

// The subtype decides as much as the type: 8 is an integer with subtype 0 and a decimal with 2,
// and 261 is binary with 0 and text with 1. An unlisted subtype of a known type (7/9, 261/4) gives
// stUnknown just as an unknown type does, not the type's usual answer.
TEST(InterbaseTypeMaps, FieldTypesAndNames) {
  struct Case {
    int Type, SubType;
    TDbSQLType Expected;
  };
  const Case cases[] = {{7, 0, stShort},     {7, 1, stFloat},         {7, 9, stUnknown},
                        {8, 0, stInteger},   {8, 2, stBigDecimal},    {16, 0, stLong},
                        {16, 1, stDouble},   {9, 0, stLong},          {10, 0, stFloat},
                        {27, 0, stDouble},   {12, 0, stDate},         {13, 0, stTime},
                        {35, 0, stTimestamp}, {14, 0, stString},      {37, 3, stString},
                        {14, 1, stBytes},    {15, 3, stUnicodeString}, {23, 0, stBoolean},
                        {261, 0, stBinaryStream}, {261, 1, stAsciiStream}, {261, 4, stUnknown},
                        {999, 0, stUnknown}};
  for (const Case& c : cases)
    EXPECT_EQ(FieldTypeToSqlType(c.Type, c.SubType), c.Expected) << c.Type << "/" << c.SubType;
  EXPECT_EQ(SqlTypeName(SQL_INT64), "SQL_INT64");
  EXPECT_EQ(SqlTypeName(SQL_BOOLEAN), "SQL_BOOLEAN");
  EXPECT_EQ(SqlTypeName(1234), "Unknown");
}

// Dates count days from 17 November 1858, so 30 December 1899, the zero day of TDateTime, is
// 15018. Times count ten-thousandths of a second: 12:30:45.123 is 45045 seconds, hence 450450000 +
// 1230 = 450451230.
TEST(InterbaseTypeMaps, ClientDatesCarryFractions) {
  EXPECT_EQ(EncodeIbDate(EncodeDate(1858, 11, 17)), 0);
  EXPECT_EQ(EncodeIbDate(EncodeDate(1899, 12, 30)), 15018);
  const TDateTime time = EncodeTime(12, 30, 45, 123);
  EXPECT_EQ(EncodeIbTime(time), ((12 * 60 + 30) * 60 + 45) * 10000u + 1230u);
  // A time is a fraction of a day, so 1e-10 is about 9 microseconds, well below the 100
  // microseconds of one encoded unit. A lost unit would fail here.
  EXPECT_NEAR(DecodeIbTime(EncodeIbTime(time)), time, 1e-10);
  EXPECT_EQ(DecodeIbDate(EncodeIbDate(EncodeDate(2024, 2, 29))), EncodeDate(2024, 2, 29));
}

// Tokens are compared by text and by kind, blanks and comments included. A name in double quotes
// is a word, a text in single quotes is tkQuoted, and both keep their quotes. A single "-" or "/"
// stays a symbol; it takes the second character to open a comment.
TEST(InterbaseTokenizer, DialectTokens) {
  struct Case {
    const char* Input;
    TDbTokenDynArray Expected;
  };
  const Case cases[] = {
      {"RDB$RELATIONS", {{"RDB$RELATIONS", tkWord}}},
      {"a!<b", {{"a", tkWord}, {"!<", tkSymbol}, {"b", tkWord}}},
      {"a!=b", {{"a", tkWord}, {"!=", tkSymbol}, {"b", tkWord}}},
      {"1.5e3", {{"1.5e3", tkFloat}}},
      // "--" comments run to the end of the line; a "?" inside is no marker.
      {"x -- why?\ny", {{"x", tkWord}, {" ", tkWhitespace}, {"-- why?", tkComment},
                        {"\n", tkWhitespace}, {"y", tkWord}}},
      {"a-b", {{"a", tkWord}, {"-", tkSymbol}, {"b", tkWord}}},
      {"/* ? */a/b", {{"/* ? */", tkComment}, {"a", tkWord}, {"/", tkSymbol}, {"b", tkWord}}},
      {"'it''s' \"Mixed\"", {{"'it''s'", tkQuoted}, {" ", tkWhitespace}, {"\"Mixed\"", tkWord}}},
      // Accented letters belong to names (a parameter's :k\xF9\x9E is one
      // name); a sign of the code page is a symbol.
      {"k\xF9\x9En\xD7", {{"k\xF9\x9En", tkWord}, {"\xD7", tkSymbol}}},
  };
  // One tokenizer serves every case, so nothing may linger in it from one text to the next.
  TDbInterbaseTokenizer tokenizer;
  for (const Case& c : cases)
    EXPECT_EQ(tokenizer.TokenizeText(c.Input, tzoSkipEndToken), c.Expected) << c.Input;
}

// Markers as the server counts them: a line comment ends at a line feed or
// a carriage return, block comments do not nest, strings in the alternative
// quoting hold quotes and "?".
TEST(InterbaseTokenizer, CountsMarkersAsTheServer) {
  TDbInterbaseTokenizer tokenizer;
  ExpectMarkerCounts(tokenizer, {{"? -- a\r, ?\n, ?", 3},
                                 {"/* a /* ? */ ?", 1},
                                 {"\"a?\" = '?''?' AND ?", 1},
                                 {"q'{it's ?}' = ? AND Q'!?'!' = ? AND q = '?'", 2}});
}

// Connections made (never opened) for the URL's parts and properties.
Ref<TDbInterbase6Connection> MakeConnection(const std::string& protocol, const std::string& host,
                                            int32_t port, std::vector<std::string> lines = {}) {
  Ref<IDbDriver> driver = InterbaseDriver();
  // Only "interbase-5" gets the InterBase 5 client; any other protocol name gets the Firebird 1.5
  // one. The cast gives both branches of the conditional one common pointer type.
  Ref<IDbInterbasePlainDriver> plain(protocol == "interbase-5"
                                         ? static_cast<IDbInterbasePlainDriver*>(
                                               new TDbInterbase5PlainDriver)
                                         : new TDbFirebird15PlainDriver);
  TStringList properties;
  for (const std::string& line : lines) properties.Add(line);
  return Ref<TDbInterbase6Connection>(new TDbInterbase6Connection(
      driver, "dbc:" + protocol + "://x/D", plain, host, port, "D", "u", "p", &properties));
}

// The attach name comes from the host and port arguments, not from the "x" in the URL. Port 0
// means no port is written, and an empty host leaves the bare database name.
TEST(InterbaseConnectionSetup, AttachNamesDialectsAndProperties) {
  EXPECT_EQ(MakeConnection("firebird-1.5", "H", 0)->AttachName(), "H:D");
  EXPECT_EQ(MakeConnection("firebird-1.5", "H", 3051)->AttachName(), "H/3051:D");
  EXPECT_EQ(MakeConnection("firebird-1.5", "", 0)->AttachName(), "D");
  EXPECT_EQ(MakeConnection("interbase-5", "H", 0)->GetDialect(), 1);
  EXPECT_EQ(MakeConnection("firebird-1.5", "H", 0)->GetDialect(), 3);
  EXPECT_EQ(MakeConnection("firebird-1.5", "H", 0, {"dialect=1"})->GetDialect(), 1);
  // A dialect that is no number falls back to the protocol's default, whereas a number out of
  // range, as in the next line, raises.
  EXPECT_EQ(MakeConnection("firebird-1.5", "H", 0, {"dialect=one"})->GetDialect(), 3);
  EXPECT_THROW(MakeConnection("firebird-1.5", "H", 0, {"dialect=70000"}), Exception);
  // The code page and the role turn into connection parameters in upper case; the user name keeps
  // its case.
  Ref<TDbInterbase6Connection> connection =
      MakeConnection("firebird-1.5", "H", 0, {"codepage=win1250", "rolename=clerk"});
  EXPECT_EQ(connection->Info().Values("isc_dpb_lc_ctype"), "WIN1250");
  EXPECT_EQ(connection->Info().Values("isc_dpb_sql_role_name"), "CLERK");
  EXPECT_EQ(connection->Info().Values("isc_dpb_username"), "u");
  // Closed: commit raises, rollback has nothing to undo; read uncommitted
  // is refused.
  EXPECT_THROW(connection->Commit(), EDbSQLException);
  EXPECT_NO_THROW(connection->Rollback());
  EXPECT_THROW(connection->SetTransactionIsolation(tiReadUncommitted), EDbSQLException);
}

TEST(InterbaseConnectionSetup, ProtocolsAndOldClientDates) {
  // Vectors compare element by element, so the order of the protocols is fixed here too.
  EXPECT_EQ(InterbaseDriver()->GetSupportedProtocols(),
            (std::vector<std::string>{"interbase-5", "interbase-6", "firebird-1.0",
                                      "firebird-1.5"}));
  TDbInterbase5PlainDriver old;
  ISC_TIMESTAMP stamp{};
  struct tm moment {};
  try {
    old.isc_encode_timestamp(&moment, &stamp);
    FAIL();
  } catch (const Exception& e) {
    // The text is compared whole, and the function it names is spelled differently from the method
    // called.
    EXPECT_EQ(e.Message(), "This version does not support isc_encode_sql_timestamp");
  }
  // Each generation answers to its own interface name, and to no other.
  const Ref<IDbInterbasePlainDriver> drivers[] = {
      Ref<IDbInterbasePlainDriver>(new TDbInterbase6PlainDriver),
      Ref<IDbInterbasePlainDriver>(new TDbInterbase5PlainDriver),
      Ref<IDbInterbasePlainDriver>(new TDbFirebird10PlainDriver),
      Ref<IDbInterbasePlainDriver>(new TDbFirebird15PlainDriver)};
  // Each pair asks one driver first for its own interface and then for a sibling's. The pairs must
  // stay in the order of the drivers array, since the loop below matches them by index.
  const std::vector<bool> answers[] = {
      {RefCast<IDbInterbase6PlainDriver>(drivers[0]) != nullptr,
       RefCast<IDbInterbase5PlainDriver>(drivers[0]) != nullptr},
      {RefCast<IDbInterbase5PlainDriver>(drivers[1]) != nullptr,
       RefCast<IDbInterbase6PlainDriver>(drivers[1]) != nullptr},
      {RefCast<IDbFirebird10PlainDriver>(drivers[2]) != nullptr,
       RefCast<IDbFirebird15PlainDriver>(drivers[2]) != nullptr},
      {RefCast<IDbFirebird15PlainDriver>(drivers[3]) != nullptr,
       RefCast<IDbFirebird10PlainDriver>(drivers[3]) != nullptr}};
  for (size_t i = 0; i < std::size(drivers); ++i) {
    EXPECT_EQ(answers[i], (std::vector<bool>{true, false})) << drivers[i]->GetProtocol();
    EXPECT_TRUE(RefCast<IDbPlainDriver>(drivers[i])) << drivers[i]->GetProtocol();
  }
}

// A name without a live wildcard becomes an equality, one with a wildcard becomes a LIKE that
// gains one more "%" at its end. An empty name or a lone "%" gives no condition at all.
TEST(InterbaseCatalog, NameConditionsAndGeneratorStatements) {
  using M = TDbInterbase6DatabaseMetadata;
  EXPECT_EQ(M::NameCondition("EMP%", "a.N"), "a.N || '' like 'EMP%%'");
  EXPECT_EQ(M::NameCondition("EMPLOYEE", "a.N"), "a.N = 'EMPLOYEE'");
  EXPECT_EQ(M::NameCondition("", "a.N"), "");
  EXPECT_EQ(M::NameCondition("%", "a.N"), "");
  // Quotes are doubled; an escaped wildcard is a literal character.
  EXPECT_EQ(M::NameCondition("O'BRIEN", "a.N"), "a.N = 'O''BRIEN'");
  EXPECT_EQ(M::NameCondition("A\\_B", "a.N"), "a.N = 'A_B'");
  // The open "%" makes this a LIKE, so the escaped "_" must keep its backslash and the ESCAPE
  // clause must declare it. In the equality above the backslash is dropped instead.
  EXPECT_EQ(M::NameCondition("A\\_B%", "a.N"), "a.N || '' like 'A\\_B%%' ESCAPE '\\'");
  // A backslash of the name's own, escaped or before another character.
  EXPECT_EQ(M::NameCondition("A\\\\B", "a.N"), "a.N = 'A\\B'");
  // The pattern is A\B%: its backslash stands before an ordinary letter, so it is taken as part of
  // the name and doubled, or ESCAPE would misread it.
  EXPECT_EQ(M::NameCondition("A\\B%", "a.N"), "a.N || '' like 'A\\\\B%%' ESCAPE '\\'");
  // A table's name is no pattern.
  EXPECT_EQ(M::ExactNameCondition("E_1", "a.N"), "a.N = 'E_1'");
  EXPECT_EQ(M::ExactNameCondition("", "a.N"), "");
  // The limit lies between 62 and 63 characters: the longer name is refused, not cut short.
  EXPECT_THROW(M::NameCondition(std::string(63, 'A'), "a.N"), EDbSQLException);
  EXPECT_NO_THROW(M::NameCondition(std::string(62, 'A'), "a.N"));

  // Building the text needs no connection, hence the null. The step comes from the argument and
  // not from the block size, as the second sequence shows with a block of 1 and a step of 0.
  // GEN_ID with 0 reads the value without moving it.
  TDbInterbase6Sequence plain(nullptr, "G", 10);
  EXPECT_EQ(plain.BuildQuery(10),
            "SELECT GEN_ID(\"G\", 10) FROM rdb$generators WHERE "
            "rdb$generators.rdb$generator_name = 'G'");
  // A name already in quotes goes into GEN_ID as it is, but the catalog holds it bare, so the
  // comparison drops the double quotes and doubles the apostrophe.
  TDbInterbase6Sequence odd(nullptr, "\"it's\"", 1);
  EXPECT_EQ(odd.BuildQuery(0),
            "SELECT GEN_ID(\"it's\", 0) FROM rdb$generators WHERE "
            "rdb$generators.rdb$generator_name = 'it''s'");
}

}  // namespace
