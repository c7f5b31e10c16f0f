// The binding to the system's client library, the error check over the
// collected records, the type maps and the literals of parameters. No
// server is needed here.

#include <gtest/gtest.h>

#include "db/core/variant_manager.h"
#include "db/dbc/abstract_blob.h"
#include "db/drivers/dblib/dblib_library_loader.h"
#include "db/drivers/dblib/dblib_plain_driver.h"
#include "db/drivers/dblib/dblib_utils.h"
#include "platform/rtl/datetime.h"

namespace {

// The driver is initialized, but the addresses are read from the loader that DBLibLibraryLoader()
// returns, so both must use the same loader. The list is kept by hand: a new entry in
// TDbDBLibEntry is checked only once it is added here. The client library has to be installed for
// this test to pass.
TEST(DBLibBindingTest, TheClientLibraryIsMappedWithEveryCallTheDriverMakes) {
  Ref<IDbDBLibPlainDriver> driver(new TDbDBLibMSSQL7PlainDriver);
  driver->Initialize();
  TDbDBLibNativeLibraryLoader& loader = DBLibLibraryLoader();
  EXPECT_TRUE(loader.Loaded());
  for (TDbDBLibEntry entry :
       {TDbDBLibEntry::dbinit, TDbDBLibEntry::dberrhandle, TDbDBLibEntry::dbmsghandle,
        TDbDBLibEntry::dbexit, TDbDBLibEntry::dblogin, TDbDBLibEntry::dbloginfree,
        TDbDBLibEntry::dbsetlogintime, TDbDBLibEntry::dbsetlname, TDbDBLibEntry::dbopen,
        TDbDBLibEntry::dbdead, TDbDBLibEntry::dbcancel, TDbDBLibEntry::dbcmd,
        TDbDBLibEntry::dbsqlexec, TDbDBLibEntry::dbresults, TDbDBLibEntry::dbcanquery,
        TDbDBLibEntry::dbmorecmds, TDbDBLibEntry::dbuse, TDbDBLibEntry::dbsetopt,
        TDbDBLibEntry::dbclose, TDbDBLibEntry::dbname, TDbDBLibEntry::dbcmdrow,
        TDbDBLibEntry::dbnumcols, TDbDBLibEntry::dbcolname, TDbDBLibEntry::dbcoltype,
        TDbDBLibEntry::dbcollen, TDbDBLibEntry::dbdata, TDbDBLibEntry::dbdatlen,
        TDbDBLibEntry::dbconvert, TDbDBLibEntry::dbnextrow, TDbDBLibEntry::dbcount,
        TDbDBLibEntry::dbrpcinit, TDbDBLibEntry::dbrpcparam, TDbDBLibEntry::dbrpcsend,
        TDbDBLibEntry::dbsqlok, TDbDBLibEntry::dbretstatus, TDbDBLibEntry::dbhasretstat,
        TDbDBLibEntry::dbretdata, TDbDBLibEntry::dbretlen, TDbDBLibEntry::dbrettype})
    EXPECT_NE(loader.Address(entry), nullptr) << DBLibEntryName(entry);
  // The Microsoft-only items need no client call.
  EXPECT_EQ(driver->dbsetlcharset(nullptr, "cp1250"), 0);
  // This driver is never initialized, so its 0 comes back without its own Initialize(). The same
  // call on the MSSQL driver throws, although that one is initialized.
  Ref<IDbDBLibPlainDriver> sybase(new TDbDBLibSybaseASE125PlainDriver);
  EXPECT_EQ(sybase->dbsetlsecure(nullptr), 0);
  EXPECT_THROW(driver->dbsetlsecure(nullptr), EDbSQLException);
}

// CheckError() works on the records in dblib_records, which are shared state outside the driver,
// so no Initialize() is needed. The blocks depend on their order: each one has to leave nothing
// behind that a later check with a null handle would raise.
TEST(DBLibBindingTest, TheErrorCheckAssemblesWhatWasCollected) {
  Ref<IDbDBLibPlainDriver> driver(new TDbDBLibSybaseASE125PlainDriver);
  // An error with empty texts still counts.
  dblib_records::AddError(TDBLibError{});
  try {
    // With empty texts only the separators are left, two spaces and a carriage return. That a
    // blank record raises at all shows that the presence of an error decides, not its wording.
    driver->CheckError(nullptr);
    FAIL() << "no exception";
  } catch (const EDbDBLibException& e) {
    EXPECT_STREQ(e.what(), "  \r");
  }
  // Informational messages alone raise nothing and are forgotten.
  dblib_records::AddMessage(TDBLibMessage{nullptr, 5701, 1, 0, "context", "", "", 1});
  // The fourth field is the severity: 0 and 1 in these two messages raise nothing, while 16 in the
  // message further down does.
  dblib_records::AddMessage(TDBLibMessage{nullptr, 0, 1, 1, "print", "", "", 1});
  EXPECT_NO_THROW(driver->CheckError(nullptr));
  EXPECT_NO_THROW(driver->CheckError(nullptr));
  // A failed call with nothing collected is named.
  try {
    // The second argument is the name of the client call that failed. It makes the check raise
    // even when no record explains the failure, so a failed return code is not lost.
    driver->CheckError(nullptr, "dbopen");
    FAIL() << "no exception";
  } catch (const EDbSQLException& e) {
    EXPECT_STREQ(e.what(), "DB-Library call dbopen failed");
  }
  // Another open connection's records stay with it.
  int other = 0;
  // The address of a local int is enough as a handle because records are told apart by the
  // pointer. It is registered before its message is added, so that the check for the null handle
  // treats the message as another connection's.
  dblib_records::RegisterHandle(&other);
  dblib_records::AddMessage(TDBLibMessage{&other, 208, 1, 16, "Invalid object name", "", "", 1});
  EXPECT_NO_THROW(driver->CheckError(nullptr));
  try {
    driver->CheckError(&other);
    FAIL() << "no exception";
  } catch (const EDbDBLibException& e) {
    // A message gives its text, one space and a carriage return, and the error code is the
    // message's own number, 208.
    EXPECT_STREQ(e.what(), "Invalid object name \r");
    EXPECT_EQ(e.ErrorCode(), 208);
  }
  // The registry outlives this function while the int does not. A handle left registered would
  // point to a dead local whose address may be used again.
  dblib_records::UnregisterHandle(&other);
}

// The two maps read different number spaces: stInteger is 56 in the first and 4 in the second.
// Several codes share one result, such as 59, 60, 62 and 122 for stDouble, so the maps cannot
// simply be inverted. A code without a mapping gives stUnknown instead of an exception.
TEST(DBLibBindingTest, TypeMaps) {
  const struct {
    int16_t dblib;
    TDbSQLType type;
  } dblibCases[] = {{34, stBinaryStream}, {45, stBinaryStream}, {35, stAsciiStream},
                    {47, stString},       {48, stShort},        {52, stShort},
                    {50, stBoolean},      {56, stInteger},      {58, stTimestamp},
                    {61, stTimestamp},    {59, stDouble},       {60, stDouble},
                    {62, stDouble},       {122, stDouble},      {106, stBigDecimal},
                    {127, stLong},        {99, stUnknown}};
  for (const auto& c : dblibCases) EXPECT_EQ(DBLibTypeToSQLType(c.dblib), c.type) << c.dblib;
  const struct {
    int16_t odbc;
    TDbSQLType type;
  } odbcCases[] = {{1, stString},      {-9, stString},         {3, stDouble},
                   {4, stInteger},     {-6, stShort},          {93, stTimestamp},
                   {-1, stAsciiStream}, {-4, stBinaryStream},  {-2, stBytes},
                   {-7, stBoolean},    {0, stUnknown}};
  for (const auto& c : odbcCases) EXPECT_EQ(ODBCTypeToSQLType(c.odbc), c.type) << c.odbc;
  // The way back does not round-trip: stBytes gives 45, which reads back as stBinaryStream, and
  // stTime gives 61, which reads back as stTimestamp. A type with no counterpart gives -1.
  EXPECT_EQ(SQLTypeToDBLibType(stBytes), 45);
  EXPECT_EQ(SQLTypeToDBLibType(stTime), 61);
  EXPECT_EQ(SQLTypeToDBLibType(stUnicodeString), -1);
  // Eight zero bytes are the server's day zero, 1 January 1900. TDateTime counts days from 30
  // December 1899, so the same day is 2.0 there.
  const uint8_t firstOf1900[8] = {};
  EXPECT_DOUBLE_EQ(DBLibDateTimeToDateTime(firstOf1900), 2.0);
}

// The requested SQL type picks the form of the literal, not the type held in the variant: the same
// moment is written in three ways below.
TEST(DBLibBindingTest, Literals) {
  const auto& manager = DefaultVariantManager();
  auto text = [&](const std::string& value) {
    TDbVariant v;
    manager->SetString(v, value);
    return v;
  };
  auto moment = [&](TDateTime value) {
    TDbVariant v;
    manager->SetDateTime(v, value);
    return v;
  };
  // A TDateTime holds the day in its whole part and the time in its fraction, so the two encoded
  // values can be added.
  const TDateTime when = EncodeDate(2004, 2, 29) + EncodeTime(13, 45, 7, 123);
  // The value becomes part of the SQL text, so a quote inside it is doubled; otherwise it would
  // end the literal early.
  EXPECT_EQ(FormatDBLibLiteral(text("O'Brien"), stString), "'O''Brien'");
  EXPECT_EQ(FormatDBLibLiteral(text(""), stBytes), "NULL");
  // Each byte becomes two uppercase hex digits, 0x01 giving 01 and 0xAB giving AB. The second byte
  // is negative where char is signed, so the conversion must not extend its sign.
  EXPECT_EQ(FormatDBLibLiteral(text(std::string("\x01\xAB", 2)), stBytes), "0x01AB");
  EXPECT_EQ(FormatDBLibLiteral(text("yes"), stBoolean), "1");
  // A date without separators is read the same way under any date order set on the server. In the
  // times, the part after the last colon is milliseconds, 123 here.
  EXPECT_EQ(FormatDBLibLiteral(moment(when), stDate), "'20040229'");
  EXPECT_EQ(FormatDBLibLiteral(moment(when), stTime), "'13:45:07:123'");
  EXPECT_EQ(FormatDBLibLiteral(moment(when), stTimestamp), "'20040229 13:45:07:123'");
  EXPECT_EQ(FormatDBLibLiteral(NullVariant(), stString), "NULL");
  EXPECT_EQ(FormatDBLibLiteral(text("x"), stUnicodeString), "NULL");
  TDbVariant number;
  manager->SetFloat(number, 2.5);
  EXPECT_EQ(FormatDBLibLiteral(number, stDouble), "2.5");
  manager->SetInteger(number, -7);
  EXPECT_EQ(FormatDBLibLiteral(number, stInteger), "-7");
  TDbVariant blob;
  const uint8_t bytes[] = {0x01, 0xAB};
  // A blob travels in the variant as a plain interface, so the formatter has to get from
  // IInterface back to the blob before it can read the bytes.
  manager->SetInterface(blob, Ref<IInterface>(Ref<IDbBlob>(TDbAbstractBlob::CreateFromBuffer(bytes, 2))));
  EXPECT_EQ(FormatDBLibLiteral(blob, stBinaryStream), "0x01AB");
  // The array has no terminator, so the length 4 covers exactly these characters. The quote is
  // doubled and the zero byte left out: a, ', 0, b becomes 'a''b'.
  const char quoted[] = {'a', '\'', '\0', 'b'};
  manager->SetInterface(blob, Ref<IInterface>(Ref<IDbBlob>(TDbAbstractBlob::CreateFromBuffer(quoted, 4))));
  EXPECT_EQ(FormatDBLibLiteral(blob, stAsciiStream), "'a''b'");
}

}  // namespace
