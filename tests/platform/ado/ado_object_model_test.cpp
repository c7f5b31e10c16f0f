// The data-access object model over ODBC against the private MariaDB server:
// connecting, the static cursor, field types and properties, parameters,
// the explicit transaction, several results and schema rowsets; over a
// SQLite file and PostgreSQL, the column types their drivers describe
// otherwise than the engines keep them.

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ado/ado_command.h"
#include "platform/ado/ado_connection.h"
#include "platform/ado/ado_recordset.h"
#include "platform/ado/ado_types.h"
#include "platform/ado/com_error.h"
#include "platform/rtl/datetime.h"
#include "tests/platform/ado/odbc_sources.h"

namespace {

// "Žluťoučký kůň" in cp1250, the system's text.
const std::string kCzech = "\x8Elu\x9Dou\xE8k\xFD k\xF9\xF2";

// Each test gets a fresh fixture, so a fresh connection, but the database is shared and outlives
// the run. That is why a test drops its am_ tables and procedures before creating them: leftovers
// of an earlier run must not change the rows it counts. Run carries out statements for their
// effect, and Query reads back through a static cursor on the same session.
class AdoObjectModel : public testing::Test {
 protected:
  void SetUp() override {
    // The macro returns from SetUp when the server is absent. GoogleTest does not run a test body
    // after a skip or a fatal failure in SetUp, so no test meets the null Connection this leaves.
    MX_REQUIRE_ODBC_MARIADB();
    Connection = std::make_shared<TAdoConnection>();
    Connection->Open(odbc_sources::MariaDB(odbc_sources::MariaDBDatabase()),
                     odbc_sources::MariaDBUser(), odbc_sources::MariaDBPassword());
  }
  // Drops the affected-row count. A test that needs the count or a result set calls Execute on the
  // connection or on a command itself.
  void Run(const std::string& sql) {
    int64_t affected = 0;
    Connection->Execute(sql, affected, adExecuteNoRecords);
  }
  // The open asks for adAsyncFetch, yet callers read RecordCount and fields straight after it. The
  // tests therefore also require that such an open already answers with the full count.
  std::shared_ptr<TAdoRecordset> Query(const std::string& sql) {
    auto rs = std::make_shared<TAdoRecordset>();
    rs->Open(sql, Connection, adOpenStatic, adLockOptimistic, adAsyncFetch);
    return rs;
  }
  std::shared_ptr<TAdoConnection> Connection;
};

TEST_F(AdoObjectModel, AFailedLoginCarriesTheDriversOwnText) {
  TAdoConnection other;
  try {
    // The server's refusal has to arrive whole in the exception: its text, its own error number
    // 1045 and the SQLSTATE 28000 for a failed authorization. The text is searched for a part
    // only, because the rest names the account and host.
    other.Open(odbc_sources::MariaDB(odbc_sources::MariaDBDatabase()), odbc_sources::MariaDBUser(),
               "surely wrong");
    FAIL() << "logged in with a wrong password";
  } catch (const EComError& e) {
    EXPECT_NE(e.Message().find("Access denied"), std::string::npos) << e.Message();
    EXPECT_EQ(e.NativeError(), 1045);
    EXPECT_EQ(e.SqlState(), "28000");
  }
  // A failed open must leave the object closed, not half connected.
  EXPECT_EQ(other.State(), adStateClosed);
}

TEST_F(AdoObjectModel, TheStaticCursorMovesFreelyAndSorts) {
  Run("DROP TABLE IF EXISTS am_cursor");
  Run("CREATE TABLE am_cursor (n INT, s VARCHAR(5))");
  Run("INSERT INTO am_cursor VALUES (1,'c'),(2,'a'),(3,'e'),(4,'b'),(5,'d')");
  auto rs = Query("SELECT n, s FROM am_cursor ORDER BY n");
  ASSERT_EQ(rs->State(), adStateOpen);
  EXPECT_EQ(rs->RecordCount(), 5);
  EXPECT_FALSE(rs->BOF());
  EXPECT_EQ(rs->AbsolutePosition(), 1);  // an open record set stands on its first row
  struct Step {
    int64_t Count;
    int32_t Start;
    int64_t Position;  // adPosBOF / adPosEOF at the ends
  };
  // The steps run one after another on the same five rows. From the first row, 2 gives 1 + 2 = 3;
  // from the current row, 1 gives 3 + 1 = 4; from the last, -1 gives 5 - 1 = 4. Only the second
  // step depends on where the one before it stopped. The final step must end past the last row,
  // since the checks after the loop expect EOF.
  const Step steps[] = {{2, adBookmarkFirst, 3}, {1, adBookmarkCurrent, 4},
                        {-1, adBookmarkLast, 4}, {0, adBookmarkLast, 5},
                        {1, adBookmarkLast, adPosEOF}, {-1, adBookmarkFirst, adPosBOF},
                        {9, adBookmarkFirst, adPosEOF}};
  for (const Step& s : steps) {
    rs->Move(s.Count, s.Start);
    EXPECT_EQ(rs->AbsolutePosition(), s.Position) << s.Count << " from " << s.Start;
  }
  EXPECT_TRUE(rs->EOF_());
  EXPECT_THROW(rs->Fields().Item(0).Value(), EComError);  // no current record
  // Stepping onto EOF is allowed, but stepping on from it is an error, unlike a long Move that
  // merely stops there.
  EXPECT_THROW(rs->MoveNext(), EComError);
  // The sort is set while the cursor stands at EOF, so the loop starts with MoveFirst. The rows
  // hold c, a, e, b, d and must come out as edcba. The field is asked for as "S" although the
  // column is "s": lookup by name ignores case.
  rs->SetSort("s DESC");
  std::string order;
  for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext()) order += rs->Fields().Item("S").Value().AsString();
  EXPECT_EQ(order, "edcba");

  // With no rows both ends are true at once, which is how callers tell an empty result from a
  // cursor that has run off one end.
  auto empty = Query("SELECT n FROM am_cursor WHERE n > 99");
  EXPECT_TRUE(empty->BOF());
  EXPECT_TRUE(empty->EOF_());
  EXPECT_EQ(empty->RecordCount(), 0);
  auto limited = std::make_shared<TAdoRecordset>();
  // The limit is set before the open, so that it governs the fetch.
  limited->SetMaxRecords(2);
  limited->Open("SELECT n FROM am_cursor", Connection, adOpenStatic, adLockOptimistic, 0);
  EXPECT_EQ(limited->RecordCount(), 2);
}

// A forward-only cursor over more rows than one fetch brings (blocks of 256
// rows): every row in order across the block boundaries, positions counted
// on, no record count; going back, to the last row or to the first row
// again is refused, moving forward past the end stands at EOF. A row limit
// inside a later block, a command with a parameter and an empty result
// read so too.
TEST_F(AdoObjectModel, TheForwardOnlyCursorReadsOnAndNeverBack) {
  Run("DROP TABLE IF EXISTS am_forward");
  Run("CREATE TABLE am_forward (n INT, s VARCHAR(8))");
  // seq_1_to_600 is a virtual table of MariaDB's sequence engine. The 600 rows fill two blocks of
  // 256 and part of a third (88), so the loop crosses two boundaries. Each fifth s is NULL: row 10
  // has none, row 11 holds 'r11'.
  Run("INSERT INTO am_forward SELECT seq, IF(seq % 5 = 0, NULL, CONCAT('r', seq)) FROM "
      "seq_1_to_600");
  // Reports with ADD_FAILURE, since a fatal check inside a lambda would only leave the lambda and
  // the test would run on regardless. The code and the message are both checked, so another error
  // raised by the same move does not pass for the refusal.
  auto expectBackwardRefused = [](const std::function<void()>& move, const char* what) {
    try {
      move();
      ADD_FAILURE() << what << " was allowed";
    } catch (const EComError& e) {
      EXPECT_EQ(e.Code(), kComCannotFetchBackward) << what;
      EXPECT_NE(e.Message().find("forward-only"), std::string::npos) << e.Message();
    }
  };
  auto rs = std::make_shared<TAdoRecordset>();
  rs->Open("SELECT n, s FROM am_forward ORDER BY n", Connection, adOpenForwardOnly,
           adLockReadOnly, 0);
  ASSERT_EQ(rs->State(), adStateOpen);
  EXPECT_TRUE(rs->ForwardOnly());
  EXPECT_EQ(rs->RecordCount(), -1);
  EXPECT_FALSE(rs->BOF());
  rs->MoveFirst();  // still on the first row: allowed
  // The refusal must not move the cursor either: the loop below starts counting at 1 and would
  // fail on its first row otherwise.
  expectBackwardRefused([&] { rs->MoveLast(); }, "MoveLast");
  int64_t n = 0;
  for (; !rs->EOF_(); rs->MoveNext()) {
    ++n;
    // n is counted apart from the cursor, so a row lost or repeated at a block boundary shows up
    // both in the position and in the column. The checks are fatal because one slip would make
    // every later row fail too.
    ASSERT_EQ(rs->AbsolutePosition(), n);
    ASSERT_EQ(rs->Fields().Item("n").Value().AsInt64(), n);
    const Variant s = rs->Fields().Item(1).Value();
    if (n % 5 == 0)
      ASSERT_TRUE(s.IsNull()) << n;
    else
      ASSERT_EQ(s.AsString(), "r" + std::to_string(n));
    // Row 300 lies inside the second block (257 to 512), where the first row is no longer in the
    // current block. After four refused moves the cursor must still stand on 300, so Move(2) lands
    // on 302. n is raised by the same 2, and the loop goes on with 303.
    if (n == 300) {
      expectBackwardRefused([&] { rs->MovePrevious(); }, "MovePrevious");
      expectBackwardRefused([&] { rs->MoveFirst(); }, "MoveFirst");
      expectBackwardRefused([&] { rs->Move(-1); }, "Move(-1)");
      // Counted from the first row, 1 means row 2, which is already behind. The target decides,
      // not the sign of the count.
      expectBackwardRefused([&] { rs->Move(1, adBookmarkFirst); }, "Move from the first");
      rs->Move(2);  // forward from the current record
      n += 2;
      ASSERT_EQ(rs->Fields().Item(0).Value().AsInt64(), n);
    }
  }
  EXPECT_EQ(n, 600);
  EXPECT_EQ(rs->AbsolutePosition(), adPosEOF);
  EXPECT_THROW(rs->Fields().Item(0).Value(), EComError);
  // Sorting would need rows the cursor has already passed, so it is refused as going back is.
  EXPECT_THROW(rs->SetSort("n DESC"), EComError);

  auto limited = std::make_shared<TAdoRecordset>();
  // 300 is 256 + 44, so the limit cuts off the second block instead of falling on its edge.
  // Move(299) from row 1 then crosses the boundary in a single call and stops on the last
  // permitted row.
  limited->SetMaxRecords(300);
  limited->Open("SELECT n FROM am_forward ORDER BY n", Connection, adOpenForwardOnly,
                adLockReadOnly, 0);
  limited->Move(299);  // into the second fetch: its last row
  EXPECT_EQ(limited->AbsolutePosition(), 300);
  EXPECT_EQ(limited->Fields().Item(0).Value().AsInt64(), 300);
  // From row 300 a move of 5 overshoots and only reaches EOF without an error. The next Move has
  // no row to count from and throws.
  limited->Move(5);  // beyond the end: stands at EOF
  EXPECT_TRUE(limited->EOF_());
  EXPECT_THROW(limited->Move(1), EComError);  // no current record

  TAdoCommand command;
  command.SetActiveConnection(Connection);
  command.SetCommandText("SELECT n FROM am_forward WHERE n > ? ORDER BY n");
  command.Parameters().Append(
      command.CreateParameter("p", adInteger, adParamInput, 4, Variant(int32_t{590})));
  auto fromCommand = std::make_shared<TAdoRecordset>();
  // No connection is passed here, because the command brings its own along with its bound
  // parameter. With n > 590 the ten rows 591 to 600 remain.
  fromCommand->Open(command, adOpenForwardOnly, adLockReadOnly, 0);
  EXPECT_EQ(fromCommand->RecordCount(), -1);
  std::string seen;
  for (; !fromCommand->EOF_(); fromCommand->MoveNext())
    seen += fromCommand->Fields().Item(0).Value().AsString() + " ";
  EXPECT_EQ(seen, "591 592 593 594 595 596 597 598 599 600 ");

  auto empty = std::make_shared<TAdoRecordset>();
  empty->Open("SELECT n FROM am_forward WHERE n > 999", Connection, adOpenForwardOnly,
              adLockReadOnly, 0);
  EXPECT_TRUE(empty->BOF());
  EXPECT_TRUE(empty->EOF_());
}

TEST_F(AdoObjectModel, FieldsCarryTypesValuesAndProperties) {
  Run("DROP TABLE IF EXISTS am_fields");
  Run("CREATE TABLE am_fields (id INT AUTO_INCREMENT PRIMARY KEY, big BIGINT, ub TINYINT "
      "UNSIGNED, f FLOAT, d DOUBLE, nm DECIMAL(30,10), v VARCHAR(20), c CHAR(4), t TEXT, "
      "b BLOB, vb VARBINARY(10), dt DATE, tm TIME, ts DATETIME, bt BIT(1))");
  // The numbers are chosen to show a detour through a double: -9000000000000000123 and the
  // 30-digit decimal both need more digits than a double holds. The Czech text goes in as raw
  // cp1250 bytes and must come back byte for byte.
  Run("INSERT INTO am_fields (big, ub, f, d, nm, v, c, t, b, vb, dt, tm, ts, bt) VALUES "
      "(-9000000000000000123, 255, 0.5, 0.1, '12345678901234567890.0123456789', '" + kCzech +
      "', 'ab', 'long', 0x00FF41, 0x0102, '2005-03-15', '23:59:58', '2005-03-15 12:30:45', 1)");
  // Every column but the automatic id stays NULL here, which is why the loop over the second row
  // begins at index 1 and stops before the computed column.
  Run("INSERT INTO am_fields (big) VALUES (NULL)");
  auto rs = Query("SELECT am_fields.*, 1 + 1 AS two FROM am_fields ORDER BY id");
  // Stands in the order of the table's columns, because the loop compares by index. It has 15
  // entries for 16 fields: the computed column "two" comes last and its type is not checked. A
  // column added to the table needs its entry at the same place.
  const int32_t types[] = {adInteger,  adBigInt,     adUnsignedTinyInt, adSingle, adDouble,
                           adNumeric,  adVarChar,    adChar,            adLongVarChar,
                           adLongVarBinary, adVarBinary, adDBDate,      adDBTime,
                           adDBTimeStamp,   adBoolean};
  // The reference follows the record set's current row: after MoveNext the same f reads the second
  // record.
  TAdoFields& f = rs->Fields();
  ASSERT_EQ(f.Count(), 16);
  for (int32_t i = 0; i < 15; ++i) EXPECT_EQ(f.Item(i).Type(), types[i]) << f.Item(i).Name();
  EXPECT_TRUE(f.Item("id").Properties().Item("ISAUTOINCREMENT").Value().AsBoolean());
  EXPECT_FALSE(f.Item("v").Properties().Item("ISAUTOINCREMENT").Value().AsBoolean());
  EXPECT_EQ(f.Item("v").Properties().Item("BASECOLUMNNAME").Value().AsString(), "v");
  // A computed column comes from no table column, so its base name is null, not an empty text. An
  // unknown property name, by contrast, throws.
  EXPECT_TRUE(f.Item("two").Properties().Item("BASECOLUMNNAME").Value().IsNull());
  EXPECT_THROW(f.Item("v").Properties().Item("NO SUCH"), EComError);
  // Index 8 is the TEXT column and index 6 the VARCHAR(20): only the first counts as long.
  EXPECT_TRUE(rs->ColumnInfo()[8].Flags & kColumnLong);
  EXPECT_FALSE(rs->ColumnInfo()[6].Flags & kColumnLong);

  EXPECT_EQ(f.Item("big").Value().AsInt64(), -9000000000000000123LL);
  EXPECT_EQ(f.Item("ub").Value().AsInteger(), 255);
  EXPECT_EQ(f.Item("f").Value().VarType(), varSingle);
  EXPECT_DOUBLE_EQ(f.Item("d").Value().AsDouble(), 0.1);
  EXPECT_EQ(f.Item("nm").Value().AsString(), "12345678901234567890.0123456789");
  EXPECT_EQ(f.Item("v").Value().AsString(), kCzech);
  EXPECT_EQ(f.Item("c").Value().AsString(), "ab");
  // The blob starts with a zero byte, so code that took it for a C string would find it empty. The
  // array counts from 0, hence a high bound of 2 for three bytes.
  Variant bytes = f.Item("b").Value();
  ASSERT_TRUE(bytes.IsArray());
  EXPECT_EQ(VarArrayHighBound(bytes, 1), 2);
  EXPECT_EQ(std::memcmp(VarArrayLock(bytes), "\x00\xFF\x41", 3), 0);
  EXPECT_EQ(f.Item("dt").Value().AsDateTime(), EncodeDate(2005, 3, 15));
  // A time is a fraction of a day, so it is compared with a tolerance. 1e-9 of a day is less than
  // a tenth of a millisecond. The plain date above is a whole number of days and can be compared
  // exactly.
  EXPECT_NEAR(f.Item("tm").Value().AsDateTime(), EncodeTime(23, 59, 58, 0), 1e-9);
  EXPECT_NEAR(f.Item("ts").Value().AsDateTime(),
              EncodeDate(2005, 3, 15) + EncodeTime(12, 30, 45, 0), 1e-9);
  EXPECT_TRUE(f.Item("bt").Value().AsBoolean());
  EXPECT_EQ(f.Item("two").Value().AsInteger(), 2);
  rs->MoveNext();
  for (int32_t i = 1; i < 15; ++i) EXPECT_TRUE(f.Item(i).Value().IsNull()) << f.Item(i).Name();
}

// What a field's type cannot hold as it stands is kept exactly beside it: a
// time with its fraction (the data source's text), a moment with its parts
// (and a TDateTime on its own day), an unsigned 64-bit maximum as its
// decimal text.
TEST_F(AdoObjectModel, ExactValuesBesideTheirVariants) {
  Run("DROP TABLE IF EXISTS am_exact");
  Run("CREATE TABLE am_exact (tm TIME(6), ts DATETIME(6), ub BIGINT UNSIGNED)");
  // The first row sits at the edges: a negative time of more than 24 hours, the last microsecond
  // of year 9999 and the largest unsigned 64-bit number. Sorting by ub downwards brings it first,
  // ahead of the ordinary row with 7.
  Run("INSERT INTO am_exact VALUES ('-838:59:58.000001', '9999-12-31 23:59:59.999999', "
      "18446744073709551615), ('10:00:00.5', '2005-03-15 10:00:00.5', 7)");
  auto rs = Query("SELECT tm, ts, ub FROM am_exact ORDER BY ub DESC");
  TAdoFields& f = rs->Fields();
  EXPECT_EQ(f.Item("tm").Type(), adDBTime);
  EXPECT_EQ(f.Item("ub").Type(), adUnsignedBigInt);
  std::string_view text;
  bool isNull = true;
  ASSERT_TRUE(rs->CellBytes(0, text, isNull));
  EXPECT_EQ(text, "-838:59:58.000001");
  TAdoMoment m;
  ASSERT_TRUE(rs->CellMoment(1, m, isNull));
  EXPECT_FALSE(isNull);
  EXPECT_EQ(m.Year, 9999);
  EXPECT_EQ(m.Second, 59);
  // The fraction counts billionths of a second, so .999999 becomes 999999000.
  EXPECT_EQ(m.Fraction, 999999000u);
  // Rounded to whole milliseconds, 23:59:59.999999 would turn into midnight of the next day. The
  // two bounds forbid that: the value must stay below the next day yet above 0.99999 of its own,
  // which is about 23:59:59.136.
  EXPECT_LT(f.Item("ts").Value().AsDateTime(), EncodeDate(9999, 12, 31) + 1);
  EXPECT_GT(f.Item("ts").Value().AsDateTime(), EncodeDate(9999, 12, 31) + 0.99999);
  // This is 2^64 - 1 and does not fit a signed 64-bit integer, so it is read as text. The 7 in the
  // second row fits and is read as a number.
  EXPECT_EQ(f.Item("ub").Value().AsString(), "18446744073709551615");
  EXPECT_EQ(rs->FractionDigits(0), 6);
  rs->MoveNext();
  EXPECT_NEAR(f.Item("tm").Value().AsDateTime(), EncodeTime(10, 0, 0, 500), 1e-9);
  EXPECT_NEAR(f.Item("ts").Value().AsDateTime(),
              EncodeDate(2005, 3, 15) + EncodeTime(10, 0, 0, 500), 1e-9);
  EXPECT_EQ(f.Item("ub").Value().AsInt64(), 7);
}

// Values travel bound, never pasted into the text: an empty text stays
// empty, a zero byte stays, 64-bit values stay whole.
TEST_F(AdoObjectModel, ParametersTravelBound) {
  Run("DROP TABLE IF EXISTS am_params");
  Run("CREATE TABLE am_params (id INT, v VARCHAR(40), w VARCHAR(40), b BLOB, big BIGINT, "
      "ts DATETIME)");
  TAdoCommand insert;
  insert.SetActiveConnection(Connection);
  insert.SetCommandText("INSERT INTO am_params VALUES (?, ?, ?, ?, ?, ?)");
  // Asked before any parameter is appended, so the six come from the markers in the statement, not
  // from the Parameters collection.
  EXPECT_EQ(insert.DescribedParameterCount(), 6);
  Variant bytes = VarArrayCreate({0, 3}, varByte);
  // The length is given because a zero byte stands second and a string copy would stop there. The
  // quote that follows would end a literal if the value were pasted into the statement.
  std::memcpy(VarArrayLock(bytes), "a\0'b", 4);
  const TDateTime moment = EncodeDate(2005, 3, 15) + EncodeTime(12, 30, 45, 0);
  // Values and types are matched by index, and both follow the order of the markers. The third
  // value is UTF-16 text and must come back in cp1250, as the check on w below expects.
  const Variant values[] = {Variant(int32_t{1}), Variant(std::string()),
                            Variant(std::u16string(u"\u017Dlu\u0165ou\u010Dk\u00FD")), bytes,
                            Variant(static_cast<long long>(9000000000000000123LL)),
                            Variant::FromDateTime(moment)};
  const int32_t types[] = {adInteger, adVarChar, adVarWChar, adVarBinary, adBigInt, adDate};
  for (int i = 0; i < 6; ++i)
    insert.Parameters().Append(
        insert.CreateParameter("P" + std::to_string(i + 1), types[i], adParamInput, 0, values[i]));
  int64_t affected = 0;
  insert.Execute(affected, adExecuteNoRecords);
  EXPECT_EQ(affected, 1);
  // The same command again, with a null and a quote.
  insert.Parameters().Item(0).SetValue(Variant(int32_t{2}));
  // Parameters that are not set again keep their earlier values, so this run sends the same bytes,
  // number and moment as the first. Row 1 has an empty text in v and row 2 a null, and the reading
  // below must tell the two apart.
  insert.Parameters().Item(1).SetValue(Variant::MakeNull());
  insert.Parameters().Item(2).SetValue(Variant(std::string("it's")));
  insert.Execute(affected, adExecuteNoRecords);

  auto rs = Query("SELECT v, w, b, big, ts, id FROM am_params ORDER BY id");
  TAdoFields& f = rs->Fields();
  EXPECT_FALSE(f.Item("v").Value().IsNull());
  EXPECT_EQ(f.Item("v").Value().AsString(), "");
  EXPECT_EQ(f.Item("w").Value().AsString(), "\x8Elu\x9Dou\xE8k\xFD");
  Variant read = f.Item("b").Value();
  ASSERT_EQ(VarArrayHighBound(read, 1), 3);
  EXPECT_EQ(std::memcmp(VarArrayLock(read), "a\0'b", 4), 0);
  EXPECT_EQ(f.Item("big").Value().AsInt64(), 9000000000000000123LL);
  EXPECT_NEAR(f.Item("ts").Value().AsDateTime(), moment, 1e-9);
  rs->MoveNext();
  EXPECT_TRUE(f.Item("v").Value().IsNull());
  EXPECT_EQ(f.Item("w").Value().AsString(), "it's");
}

TEST_F(AdoObjectModel, TheExplicitTransactionEndsOnlyOnce) {
  Run("DROP TABLE IF EXISTS am_tx");
  // The engine is named because a rollback needs a transactional one; elsewhere row 1 would
  // survive it.
  Run("CREATE TABLE am_tx (n INT) ENGINE=InnoDB");
  EXPECT_THROW(Connection->CommitTrans(), EComError);
  // BeginTrans returns the nesting level. Only one level exists: a second begin throws and must
  // leave the first transaction open, since the rollback below still has to undo row 1.
  EXPECT_EQ(Connection->BeginTrans(), 1);
  EXPECT_THROW(Connection->BeginTrans(), EComError);
  Run("INSERT INTO am_tx VALUES (1)");
  Connection->RollbackTrans();
  EXPECT_THROW(Connection->RollbackTrans(), EComError);
  Connection->BeginTrans();
  Run("INSERT INTO am_tx VALUES (2)");
  Connection->CommitTrans();
  // After the transaction, auto-commit again: a second session sees it.
  Run("INSERT INTO am_tx VALUES (3)");
  // A session sees its own uncommitted rows, so only another one can prove the commit. Row 1 was
  // rolled back, 2 committed and 3 written on its own, which leaves "2,3".
  auto other = std::make_shared<TAdoConnection>();
  other->Open(odbc_sources::MariaDB(odbc_sources::MariaDBDatabase()), odbc_sources::MariaDBUser(),
              odbc_sources::MariaDBPassword());
  auto rs = std::make_shared<TAdoRecordset>();
  rs->Open("SELECT GROUP_CONCAT(n ORDER BY n) FROM am_tx", other, adOpenStatic, adLockOptimistic, 0);
  EXPECT_EQ(rs->Fields().Item(0).Value().AsString(), "2,3");
  EXPECT_EQ(Connection->DefaultDatabase(), odbc_sources::MariaDBDatabase());
}

TEST_F(AdoObjectModel, AProcedureGivesSeveralResultsAndOutputValues) {
  Run("DROP PROCEDURE IF EXISTS am_proc");
  Run("CREATE PROCEDURE am_proc(IN a BIGINT, OUT doubled BIGINT, OUT label VARCHAR(20)) "
      "BEGIN SET doubled = a * 2; SET label = CONCAT('n=', a); END");
  // With adCmdStoredProc the text is just the procedure's name. The parameters match by position,
  // not by name: "d" and "l" fill doubled and label. The input 5000000000 is beyond 32 bits, so a
  // narrowed value would show in both outputs.
  TAdoCommand call;
  call.SetActiveConnection(Connection);
  call.SetCommandType(adCmdStoredProc);
  call.SetCommandText("am_proc");
  call.Parameters().Append(call.CreateParameter("a", adBigInt, adParamInput, 0,
                                                Variant(static_cast<long long>(5000000000LL))));
  call.Parameters().Append(call.CreateParameter("d", adBigInt, adParamOutput, 0, Variant::MakeNull()));
  // The 20 is the room for the returned text, the same as the procedure's VARCHAR(20). The input
  // and the number pass 0, as their type settles the size.
  call.Parameters().Append(call.CreateParameter("l", adVarChar, adParamOutput, 20, Variant::MakeNull()));
  int64_t affected = 0;
  call.Execute(affected);
  EXPECT_EQ(call.Parameters().Item(1).Value().AsInt64(), 10000000000LL);
  EXPECT_EQ(call.Parameters().Item(2).Value().AsString(), "n=5000000000");

  Run("DROP PROCEDURE IF EXISTS am_two");
  Run("CREATE PROCEDURE am_two() BEGIN SELECT 1 AS a; SELECT 'x' AS b, 2 AS c; END");
  auto first = Connection->Execute("CALL am_two()", affected, adCmdUnspecified);
  ASSERT_EQ(first->State(), adStateOpen);
  EXPECT_EQ(first->Fields().Item("a").Value().AsInteger(), 1);
  // Moving on closes the record set it is called on, so the values of the first are read before
  // this call.
  auto second = first->NextRecordset(affected);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->Fields().Item("b").Value().AsString(), "x");
  EXPECT_EQ(first->State(), adStateClosed);
  // What follows the rows (the call's own status) is no further row set.
  for (auto next = second->NextRecordset(affected); next; next = next->NextRecordset(affected))
    EXPECT_EQ(next->State(), adStateClosed);
}

TEST_F(AdoObjectModel, SchemaRowsetsAnswerUnderTheirOwnColumnNames) {
  // The child goes first: its foreign key would keep the server from dropping am_schema.
  Run("DROP TABLE IF EXISTS am_child");
  Run("DROP TABLE IF EXISTS am_schema");
  // The columns stand as b, a, k while the key lists k, a, so a mix-up of table order and key
  // order would be visible. Being part of the primary key makes a and k not nullable as well.
  Run("CREATE TABLE am_schema (b VARCHAR(10) NOT NULL, a INT, k INT, PRIMARY KEY (k, a), "
      "UNIQUE KEY am_u (b))");
  Run("CREATE TABLE am_child (id INT PRIMARY KEY, k INT, a INT, "
      "CONSTRAINT am_fk FOREIGN KEY (k, a) REFERENCES am_schema (k, a)) ENGINE=InnoDB");
  // Builds the restriction array, in which the position decides what is restricted. A null pointer
  // becomes an unassigned Variant, which leaves that position open. The table name is third for
  // tables, columns and primary keys but fifth for indexes; for foreign keys the third place names
  // the referenced table.
  auto restrict = [](std::initializer_list<const char*> values) {
    std::vector<Variant> items;
    for (const char* v : values) items.push_back(v ? Variant(std::string(v)) : Unassigned());
    return VarArrayOf(items);
  };
  auto tables = Connection->OpenSchema(adSchemaTables, restrict({nullptr, nullptr, "am_schema"}));
  ASSERT_EQ(tables->RecordCount(), 1);
  EXPECT_EQ(tables->Fields().Item("TABLE_NAME").Value().AsString(), "am_schema");
  EXPECT_EQ(tables->Fields().Item("TABLE_TYPE").Value().AsString(), "TABLE");

  auto columns = Connection->OpenSchema(adSchemaColumns, restrict({nullptr, nullptr, "am_schema"}));
  ASSERT_EQ(columns->RecordCount(), 3);
  std::string names;
  for (; !columns->EOF_(); columns->MoveNext()) {
    names += columns->Fields().Item("COLUMN_NAME").Value().AsString();
    names += std::to_string(columns->Fields().Item("ORDINAL_POSITION").Value().AsInteger());
  }
  EXPECT_EQ(names, "b1a2k3");
  // The loop above ended at EOF, so the cursor has to return to the first row, b, which was
  // declared NOT NULL.
  columns->MoveFirst();
  EXPECT_FALSE(columns->Fields().Item("IS_NULLABLE").Value().AsBoolean());
  EXPECT_EQ(columns->Fields().Item("DATA_TYPE").Value().AsInteger(), adVarChar);

  // The key's columns as the server's own catalog lists them (the data
  // source numbers them its own way).
  auto keys = Connection->OpenSchema(adSchemaPrimaryKeys, restrict({nullptr, nullptr, "am_schema"}));
  // Both lists are sorted by column name, so only the set of key columns is compared, not their
  // numbering. The loop puts a comma after each name, hence the extra one on the expected side.
  keys->SetSort("COLUMN_NAME");
  std::string keyColumns;
  for (; !keys->EOF_(); keys->MoveNext())
    keyColumns += keys->Fields().Item("COLUMN_NAME").Value().AsString() + ",";
  auto expected = Query("SELECT GROUP_CONCAT(column_name ORDER BY column_name SEPARATOR ',') "
                        "FROM information_schema.key_column_usage WHERE table_schema = "
                        "DATABASE() AND table_name = 'am_schema' AND constraint_name = 'PRIMARY'");
  EXPECT_EQ(keyColumns, expected->Fields().Item(0).Value().AsString() + ",");

  auto indexes = Connection->OpenSchema(
      adSchemaIndexes, restrict({nullptr, nullptr, nullptr, nullptr, "am_schema"}));
  // In byte order "PRIMARY" would precede "am_u", so finding am_u first also shows that the sort
  // ignores case. At least three rows are expected: two for the primary key's columns and one for
  // am_u.
  indexes->SetSort("INDEX_NAME");
  ASSERT_GE(indexes->RecordCount(), 3);
  EXPECT_EQ(indexes->Fields().Item("INDEX_NAME").Value().AsString(), "am_u");
  EXPECT_TRUE(indexes->Fields().Item("UNIQUE").Value().AsBoolean());

  auto foreign = Connection->OpenSchema(
      adSchemaForeignKeys, restrict({nullptr, nullptr, "am_schema", nullptr, nullptr, nullptr}));
  // One row for each column of the key, and the key has two: k and a.
  ASSERT_EQ(foreign->RecordCount(), 2);
  EXPECT_EQ(foreign->Fields().Item("FK_TABLE_NAME").Value().AsString(), "am_child");

  EXPECT_THROW(Connection->OpenSchema(3, Variant::MakeNull()), EComError);
  EXPECT_EQ(AdoSchemaOfRowsetName("COLUMNS"), adSchemaColumns);
  EXPECT_EQ(AdoSchemaOfRowsetName("NO_SUCH_ROWSET"), -1);
}

}  // namespace

namespace {

// The type of a result column by its type code and name: the names change
// it only where a driver's code misdescribes the column.
TEST(AdoObjectModelTypes, TypeNamesOverTypeCodes) {
  // One expectation: what the driver reports (code and type name), whether the source is SQLite,
  // and the type that must result. The same code and name can give different results by source:
  // SQL_DOUBLE with "NUMERIC" is numeric only for SQLite.
  struct Case {
    int Code;
    const char* Name;
    bool SQLite;
    int32_t Type;
  };
  const Case cases[] = {
      {SQL_VARCHAR, "bool", false, adBoolean},      // PostgreSQL, BoolsAsChar=1
      {SQL_BIT, "bool", false, adBoolean},          // PostgreSQL, BoolsAsChar=0
      {SQL_BIT, "BOOLEAN", true, adBoolean},        // SQLite
      {SQL_INTEGER, "INTEGER", true, adBigInt},     // SQLite keeps 64 bits
      {SQL_INTEGER, "INT", true, adInteger},        // (as the native driver)
      {SQL_INTEGER, "integer", false, adInteger},   // MariaDB's INT
      {SQL_DOUBLE, "NUMERIC", true, adNumeric},     // SQLite
      {SQL_DOUBLE, "numeric", true, adNumeric},
      {SQL_DOUBLE, "REAL", true, adDouble},
      {SQL_DOUBLE, "NUMERIC", false, adDouble},
      {SQL_VARCHAR, "DECIMAL", true, adVarChar},    // described as text
      {SQL_NUMERIC, "numeric", false, adNumeric},   // PostgreSQL
  };
  for (const Case& c : cases)
    EXPECT_EQ(AdoTypeOfSourceColumn(c.Code, false, c.Name, c.SQLite), c.Type)
        << c.Name << " " << c.Code << (c.SQLite ? " (SQLite)" : "");
}

// A SQLite file through its ODBC driver: columns are typed by their
// declared names as the engine keeps them (INTEGER in 64 bits, NUMERIC as
// its exact text), a double is marked as rendered, and a date-time column
// keeps every stored text beside the moment read from it, whatever its
// form; a text that is no moment reads as none and is counted.
TEST(AdoObjectModelSQLite, DeclaredTypesAndStoredMomentTexts) {
  // Only the registered drivers are needed here, not a server, so the fixture and its MariaDB
  // check are not used.
  if (!odbc_sources::DriversRegistered()) {
    if (odbc_sources::Required()) FAIL() << "no ODBC drivers registered";
    GTEST_SKIP() << "no ODBC drivers registered";
  }
  // mkdtemp writes the final name over the X characters, so this must be a writable array and not
  // a pointer to a literal.
  char folder[] = "/tmp/mx_ado_model_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string file = std::string(folder) + "/model.db";
  {
    auto connection = std::make_shared<TAdoConnection>();
    connection->Open(odbc_sources::SQLite(file), "", "");
    int64_t affected = 0;
    connection->Execute("CREATE TABLE m (i INTEGER, n NUMERIC, r REAL, d DATETIME)", affected,
                        adExecuteNoRecords);
    // 9223372036854775807 is the largest signed 64-bit number, and 9007199254740993 is 2^53 + 1,
    // the first whole number a double cannot hold. Either would come back changed if read as a
    // double.
    connection->Execute(
        "INSERT INTO m VALUES (9223372036854775807, 9007199254740993, 0.5, "
        "'2024-01-01T10:00:00'), (NULL, NULL, NULL, '2024-01-01 10:00:00.123456789'), "
        "(1, 2, 3, 'no moment'), (2, 3, 4, NULL)",
        affected, adExecuteNoRecords);
    auto rs = std::make_shared<TAdoRecordset>();
    rs->Open("SELECT i, n, r, d FROM m", connection, adOpenStatic, adLockOptimistic, 0);
    const std::vector<TAdoColumnDesc>& columns = rs->ColumnInfo();
    ASSERT_EQ(columns.size(), 4u);
    EXPECT_EQ(columns[0].Type, adBigInt);
    EXPECT_EQ(columns[1].Type, adNumeric);
    EXPECT_NE(columns[1].Flags & kColumnFractionsRendered, 0u);
    EXPECT_EQ(columns[2].Type, adDouble);
    EXPECT_NE(columns[2].Flags & kColumnRendered, 0u);
    EXPECT_EQ(columns[3].Type, adDBTimeStamp);
    EXPECT_NE(columns[3].Flags & kColumnStoredTexts, 0u);
    ASSERT_TRUE(rs->KeepsStoredTexts(3));
    // Only 'no moment' counts as unread; the NULL in the last row does not.
    EXPECT_EQ(rs->UnreadStoredTexts(3), 1u);
    // Cells are addressed by row number from 0 and need no cursor movement.
    const TAdoRecordset::TColumnCells cells = rs->Cells(3);
    EXPECT_EQ(cells.Bytes(0), "2024-01-01T10:00:00");
    EXPECT_EQ(cells.Moments[0].Hour, 10u);
    EXPECT_EQ(cells.Bytes(1), "2024-01-01 10:00:00.123456789");
    EXPECT_EQ(cells.Moments[1].Fraction, 123456789u);
    // Rows 2 and 3 are both null as moments. The stored text alone tells them apart: "no moment"
    // against nothing.
    EXPECT_TRUE(cells.IsNull(2));
    EXPECT_EQ(cells.Bytes(2), "no moment");
    EXPECT_TRUE(cells.IsNull(3));
    EXPECT_EQ(cells.Bytes(3), "");
    rs->MoveFirst();
    EXPECT_EQ(rs->Fields().Item(0).Value().AsInt64(), INT64_MAX);
    EXPECT_EQ(rs->Fields().Item(1).Value().AsString(), "9007199254740993");
    const TDateTime moment = rs->Fields().Item(3).Value().AsDateTime();
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", moment), "2024-01-01 10:00:00");
    // The record set closes before its connection, and both before the file is removed. The folder
    // goes last, because rmdir takes only an empty one.
    rs->Close();
    connection->Close();
  }
  std::remove(file.c_str());
  rmdir(folder);
}

// PostgreSQL's ODBC driver describes a boolean as a character column
// holding "1" and "0" unless told otherwise: the column is a boolean still.
TEST(AdoObjectModelPostgreSQL, ABooleanDescribedAsCharactersIsABoolean) {
  if (!odbc_sources::PostgreSQLAvailable()) {
    if (odbc_sources::Required()) FAIL() << "no PostgreSQL through ODBC";
    GTEST_SKIP() << "no PostgreSQL through ODBC";
  }
  const std::string base = odbc_sources::PostgreSQL(odbc_sources::PostgreSQLDatabase());
  auto connection = std::make_shared<TAdoConnection>();
  // Cuts the connection string at the option so that the driver falls back to its default. This
  // relies on the option standing last: whatever followed it would be lost too.
  connection->Open(base.substr(0, base.find(";BoolsAsChar=0")), odbc_sources::PostgreSQLUser(),
                   odbc_sources::PostgreSQLPassword());
  auto rs = std::make_shared<TAdoRecordset>();
  rs->Open("SELECT true, false, CAST(NULL AS BOOLEAN)", connection, adOpenStatic,
           adLockOptimistic, 0);
  // The third column holds nothing but a null, so its type has to come from the description, not
  // from a value.
  for (const TAdoColumnDesc& column : rs->ColumnInfo()) EXPECT_EQ(column.Type, adBoolean);
  rs->MoveFirst();
  EXPECT_TRUE(rs->Fields().Item(0).Value().AsBoolean());
  EXPECT_FALSE(rs->Fields().Item(1).Value().AsBoolean());
  EXPECT_TRUE(rs->Fields().Item(2).Value().IsNull());
  rs->Close();
  connection->Close();
}

}  // namespace
