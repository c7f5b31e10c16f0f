// The abstract plain, prepared and callable statements, through the tests'
// driver.

#include <gtest/gtest.h>

#include "db/core/variant_manager.h"
#include "db/dbc/abstract_blob.h"
#include "db/dbc/dbc_utils.h"
#include "db/dbc/sql_exception.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/string_list.h"
#include "test_driver.h"

namespace {

// Each test gets its own log, driver and open connection, created in that order because the driver
// takes the log and the connection comes from the driver. The tests make statements through the
// connection, then check their getters, the exposed parameter arrays or the lines that closing and
// destroying objects leave in the shared log.
class StatementTest : public ::testing::Test {
 protected:
  std::shared_ptr<TTestLog> log = std::make_shared<TTestLog>();
  Ref<TTestDriver> driver{new TTestDriver(log)};
  // The useresult option in the URL is the connection-level setting that the options test reads
  // back through a statement.
  Ref<IDbConnection> connection = driver->Connect("dbc:test://h/db?useresult=conn", nullptr);

  // The cast reaches the test class, whose accessors expose the parameter arrays. The temporary
  // reference from PrepareStatement lives to the end of the full expression, so the new Ref takes
  // its count before that one is released.
  Ref<TTestPreparedStatement> Prepared(const std::string& sql) {
    return Ref<TTestPreparedStatement>(
        dynamic_cast<TTestPreparedStatement*>(connection->PrepareStatement(sql).Get()));
  }
};

TEST_F(StatementTest, NewStatementDefaultsAndKeptSettings) {
  Ref<IDbStatement> statement = connection->CreateStatement();
  EXPECT_EQ(statement->GetUpdateCount(), -1);
  EXPECT_FALSE(statement->GetResultSet());
  EXPECT_EQ(statement->GetMaxRows(), 0);
  EXPECT_EQ(statement->GetResultSetType(), rkForwardOnly);
  EXPECT_EQ(statement->GetResultSetConcurrency(), raReadOnly);
  EXPECT_EQ(statement->GetFetchDirection(), foForward);
  EXPECT_FALSE(statement->GetMoreResults());
  EXPECT_TRUE(statement->GetConnection() == connection);

  statement->SetMaxRows(10);
  statement->SetMaxFieldSize(20);
  statement->SetQueryTimeout(30);
  statement->SetFetchSize(40);
  statement->SetResultSetType(rkScrollInsensitive);
  statement->SetResultSetConcurrency(raUpdatable);
  statement->SetUpdateColumnsMode(1);
  statement->SetUpdateWhereMode(2);
  EXPECT_EQ(statement->GetMaxRows(), 10);
  EXPECT_EQ(statement->GetMaxFieldSize(), 20);
  EXPECT_EQ(statement->GetQueryTimeout(), 30);
  EXPECT_EQ(statement->GetFetchSize(), 40);
  EXPECT_EQ(statement->GetResultSetType(), rkScrollInsensitive);
  EXPECT_EQ(statement->GetResultSetConcurrency(), raUpdatable);
  EXPECT_EQ(statement->GetUpdateColumnsMode(), 1);
  EXPECT_EQ(statement->GetUpdateWhereMode(), 2);
}

TEST_F(StatementTest, OptionsComeFromTheStatementThenTheConnection) {
  TStringList options;
  options.Add("timeout=5");
  Ref<IDbStatement> statement = connection->CreateStatementWithParams(&options);
  // The caller's list is emptied before any lookup, so reading "5" below shows that the statement
  // does not depend on that list after creation.
  options.Clear();
  EXPECT_EQ(GetStatementProperty(statement.Get(), "timeout", "0"), "5");
  // The statement has no such option, so the value comes from the connection's URL. The next
  // lookup finds its name in neither place and returns the default it was given.
  EXPECT_EQ(GetStatementProperty(statement.Get(), "useresult", "false"), "conn");
  EXPECT_EQ(GetStatementProperty(statement.Get(), "compress", "false"), "false");
}

TEST_F(StatementTest, BaseExecutionIsRefused) {
  // The base class is created directly rather than through the driver, so none of the test
  // classes' overrides take part.
  Ref<IDbPreparedStatement> statement(new TDbAbstractPreparedStatement(connection, "x", nullptr));
  // Execute is the exception among the operations here: it answers false and leaves the count at
  // -1 instead of raising.
  EXPECT_FALSE(statement->Execute("anything"));
  EXPECT_EQ(statement->GetUpdateCount(), -1);
  // The unary plus turns each captureless lambda into a plain function pointer. Without it every
  // lambda would have its own type and the braced list could not be deduced.
  for (auto operation : {+[](IDbPreparedStatement* s) { s->ExecuteQuery("q"); },
                         +[](IDbPreparedStatement* s) { s->ExecuteUpdate("q"); },
                         +[](IDbPreparedStatement* s) { s->Cancel(); },
                         +[](IDbPreparedStatement* s) { s->ExecuteQueryPrepared(); },
                         +[](IDbPreparedStatement* s) { s->ExecuteUpdatePrepared(); },
                         +[](IDbPreparedStatement* s) { s->ExecutePrepared(); },
                         +[](IDbPreparedStatement* s) { s->GetMetadata(); }}) {
    // A try block is used because the message is checked as well as the type. A missing exception
    // is recorded without stopping the loop, so the remaining operations still run.
    try {
      operation(statement.Get());
      ADD_FAILURE() << "no exception";
    } catch (const EDbSQLException& e) {
      EXPECT_EQ(e.Message(), "Unsupported operation");
    }
  }
}

TEST_F(StatementTest, BatchRunsInOrderAndEmpties) {
  Ref<IDbStatement> statement = connection->CreateStatement();
  EXPECT_TRUE(statement->ExecuteBatch().empty());
  statement->AddBatch("a");
  statement->AddBatch("bb");
  statement->AddBatch("ccc");
  // With the driver's UpdateCount negative, an update reports the length of its text, so 1, 2, 3
  // also proves the order of execution.
  EXPECT_EQ(statement->ExecuteBatch(), (TDbIntegerDynArray{1, 2, 3}));
  EXPECT_TRUE(statement->ExecuteBatch().empty());

  // A failing text keeps the whole batch.
  statement->AddBatch("x");
  statement->AddBatch("fail");
  EXPECT_THROW(statement->ExecuteBatch(), EDbSQLException);
  // The log is emptied after the failed run, so the final check sees only what happens later. Had
  // a text survived ClearBatch, its run would have logged an "update" line.
  log->clear();
  statement->ClearBatch();
  EXPECT_TRUE(statement->ExecuteBatch().empty());
  EXPECT_TRUE(log->empty());
}

TEST_F(StatementTest, ClosingDropsTheLastResultSet) {
  driver->Tables["select 1"] = TTestTable{{{"A", stInteger}}, {{DbInteger(1)}}};
  Ref<IDbStatement> statement = connection->CreateStatement();
  ASSERT_TRUE(statement->Execute("select 1"));
  // This reference keeps the result set object alive after the statement lets go of it, so calling
  // Next on it afterwards is valid and can report the closed state.
  Ref<IDbResultSet> resultSet = statement->GetResultSet();
  statement->Close();
  EXPECT_FALSE(statement->GetResultSet());
  EXPECT_THROW(resultSet->Next(), EDbSQLException);  // closed
  statement->Close();                                // again: harmless
}

TEST_F(StatementTest, PreparedParametersGrowAsSet) {
  Ref<TTestPreparedStatement> statement = Prepared("select ?");
  // Setters count parameters from 1 while the Param accessors count from 0. Setting number 3 first
  // makes three entries: indexes 0 and 1 are untyped nulls and index 2 holds the 7.
  statement->SetInt(3, 7);
  ASSERT_EQ(statement->ParamCount(), 3);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(statement->ParamValue(i).Kind, vkNull);
    EXPECT_EQ(statement->ParamType(i), stUnknown);
    EXPECT_EQ(statement->ParamDefault(i), "");
  }
  EXPECT_EQ(statement->ParamValue(2).Integer, 7);
  EXPECT_EQ(statement->ParamType(2), stInteger);

  Ref<TTestPreparedStatement> defaults = Prepared("select ?");
  // A default text makes the arrays grow just as a value does, but the parameter's value stays
  // null.
  defaults->SetDefaultValue(2, "0");
  ASSERT_EQ(defaults->ParamCount(), 2);
  EXPECT_EQ(defaults->ParamValue(0).Kind, vkNull);
  EXPECT_EQ(defaults->ParamValue(1).Kind, vkNull);
  EXPECT_EQ(defaults->ParamDefault(1), "0");

  // Number 0 is refused before the arrays change, so the count is still 3.
  EXPECT_THROW(statement->SetInt(0, 1), ERangeError);
  EXPECT_EQ(statement->ParamCount(), 3);

  statement->ClearParameters();
  EXPECT_EQ(statement->ParamCount(), 0);
}

TEST_F(StatementTest, TypedSettersStoreKindAndType) {
  Ref<TTestPreparedStatement> statement = Prepared("x");
  TDbVariant integer = DbInteger(5), text = DbString("t");
  statement->SetByte(1, -1);
  statement->SetShort(2, -300);
  statement->SetDouble(3, 1.5);
  statement->SetPChar(4, "abc");
  statement->SetBytes(5, TByteDynArray{0x41, 0x00, 0x42});
  statement->SetTimestamp(6, 2.5);
  // SetValue receives no type and derives one from the variant's kind: an integer becomes stLong,
  // a float stBigDecimal, and both a text and a null stString. SetNull instead keeps the type it
  // is given.
  statement->SetValue(7, integer);
  statement->SetValue(8, text);
  statement->SetValue(9, NullVariant());
  statement->SetNull(10, stDate);
  statement->SetBoolean(11, true);
  statement->SetValue(12, DbFloat(2.25));

  struct Expect {
    TDbVariantKind kind;
    TDbSQLType type;
  };
  const Expect expected[] = {
      {vkInteger, stByte},  {vkInteger, stShort},   {vkFloat, stDouble},
      {vkString, stString}, {vkString, stBytes},    {vkDateTime, stTimestamp},
      {vkInteger, stLong},  {vkString, stString},   {vkNull, stString},
      {vkNull, stDate},     {vkBoolean, stBoolean}, {vkFloat, stBigDecimal}};
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(statement->ParamValue(i).Kind, expected[i].kind) << i + 1;
    EXPECT_EQ(statement->ParamType(i), expected[i].type) << i + 1;
  }
  EXPECT_EQ(statement->ParamValue(0).Integer, -1);
  // The length is passed explicitly because a plain literal would end at the zero byte and lose
  // the "B".
  EXPECT_EQ(statement->ParamValue(4).String, std::string("A\0B", 3));
}

TEST_F(StatementTest, StreamsBecomeBlobs) {
  Ref<TTestPreparedStatement> statement = Prepared("x");
  // A null stream gives an empty blob object, not a null value.
  statement->SetBinaryStream(1, nullptr);
  TMemoryStream stream;
  stream.WriteBuffer("data", 4);
  statement->SetAsciiStream(2, &stream);
  ASSERT_EQ(statement->ParamType(0), stBinaryStream);
  Ref<IDbBlob> empty = RefCast<IDbBlob>(statement->ParamValue(0).Interface);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->IsEmpty());
  Ref<IDbBlob> data = RefCast<IDbBlob>(statement->ParamValue(1).Interface);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->GetString(), "data");

  try {
    // stString is not a blob type, so the call is refused before a third parameter is added.
    statement->SetBlob(3, stString, data);
    ADD_FAILURE() << "no exception";
  } catch (const EDbSQLException& e) {
    EXPECT_EQ(e.Message(), "Wrong type for Blob parameter");
  }
  EXPECT_EQ(statement->ParamCount(), 2);
}

TEST_F(StatementTest, CallableOutputParameters) {
  Ref<TTestCallableStatement> statement(
      dynamic_cast<TTestCallableStatement*>(connection->PrepareCall("call p(?)").Get()));
  EXPECT_TRUE(statement->WasNull());
  statement->RegisterOutParameter(3, stInteger);
  statement->RegisterOutParameter(1, stString);
  // The count follows the latest registration, not the highest index: after 3 and then 1 it is 1.
  ASSERT_EQ(statement->OutCount(), 1);
  EXPECT_EQ(statement->OutType(1), stString);

  // This must precede the SetOutValue calls, which write straight into the output array without
  // enlarging it. Output 4 is left unset to serve as the null case.
  statement->RegisterOutParameter(4, stInteger);
  statement->SetOutValue(1, DbInteger(300));
  statement->SetOutValue(2, DbString("12"));
  statement->SetOutValue(3, DbFloat(2.5));
  // Only the low byte of 300 remains: 300 - 256 = 44.
  EXPECT_EQ(statement->GetByte(1), 44);
  EXPECT_EQ(statement->GetShort(1), 300);
  EXPECT_FALSE(statement->WasNull());
  EXPECT_EQ(statement->GetInt(2), 12);
  EXPECT_EQ(statement->GetString(3), "2.5");
  EXPECT_DOUBLE_EQ(statement->GetDouble(3), 2.5);
  EXPECT_TRUE(statement->IsNull(4));
  // A null reads as 0, and only WasNull tells it from a stored zero.
  EXPECT_EQ(statement->GetLong(4), 0);
  EXPECT_TRUE(statement->WasNull());
  EXPECT_EQ(statement->GetValue(1).Integer, 300);

  const char* first = statement->GetPChar(2);
  // The text is compared before GetPChar is called again, so the test does not rely on the pointer
  // outliving the next call.
  EXPECT_STREQ(first, "12");
  EXPECT_STREQ(statement->GetPChar(1), "300");

  // An input parameter is set as well, so that clearing is checked on both lists.
  statement->SetInt(2, 1);
  statement->ClearParameters();
  EXPECT_EQ(statement->OutCount(), 0);
  EXPECT_EQ(statement->InCount(), 0);
}

// Leaving the inner block drops the only reference. The order of the two lines shows that Close
// runs while the object is still whole, before its destructor writes to the log.
TEST_F(StatementTest, ReleasingAStatementClosesItThroughTheDriver) {
  { Ref<IDbStatement> statement = connection->CreateStatement(); }
  EXPECT_EQ(*log, (TTestLog{"statement closed", "statement destroyed"}));
}

}  // namespace
