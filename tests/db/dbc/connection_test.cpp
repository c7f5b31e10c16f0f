// The abstract driver, connection and sequence, through the tests' driver.

#include <gtest/gtest.h>

#include "db/core/select_schema.h"
#include "db/dbc/abstract_sequence.h"
#include "db/dbc/sql_exception.h"
#include "platform/rtl/string_list.h"
#include "test_driver.h"

namespace {

// Checks which URLs the driver accepts, what a new connection reports, which settings outlive a
// close, and what the base classes refuse. Each test gets its own driver and log from the fixture.
// The log is shared with the driver, so events written while a connection is destroyed can still
// be read after it is gone. Some tests build a connection directly to see its state before it is
// opened, while others go through the driver's Connect, which hands it over already open.
class ConnectionTest : public ::testing::Test {
 protected:
  // Must stay above the driver: members are initialised in declaration order, and the driver's
  // initialiser reads the log.
  std::shared_ptr<TTestLog> log = std::make_shared<TTestLog>();
  Ref<TTestDriver> driver{new TTestDriver(log)};
};

TEST_F(ConnectionTest, AcceptsUrlsByProtocolPrefix) {
  struct Case {
    const char* url;
    bool accepted;
  };
  // The protocol has to match whole and in exact case. "testing" begins with "test" but is
  // refused, while both "test:" and "test-1.0:" are followed directly by the colon and pass. The
  // "//" part is not needed for acceptance.
  for (const Case& c : {Case{"dbc:test://h/db", true}, Case{"dbc:test-1.0://h/db", true},
                        Case{"dbc:test:db", true}, Case{"dbc:test-2.0://h/db", false},
                        Case{"DBC:test://h/db", false}, Case{"dbc:testing://h/db", false},
                        Case{"dbc:Test://h/db", false}, Case{"test://h/db", false}})
    EXPECT_EQ(driver->AcceptsURL(c.url), c.accepted) << c.url;
}

TEST_F(ConnectionTest, DriverDefaults) {
  EXPECT_EQ(driver->GetMajorVersion(), 1);
  EXPECT_EQ(driver->GetMinorVersion(), 0);
  EXPECT_EQ(driver->GetPropertyInfo("dbc:test:db", nullptr), nullptr);
  Ref<IDbTokenizer> tokenizer = driver->GetTokenizer();
  EXPECT_TRUE(tokenizer);
  // The first reference is still held, so a newly made tokenizer could not have the same address;
  // equality proves that the object is reused.
  EXPECT_TRUE(driver->GetTokenizer() == tokenizer);
  // The generic analyser, made once.
  Ref<IDbStatementAnalyser> analyser = driver->GetStatementAnalyser();
  ASSERT_TRUE(analyser);
  EXPECT_TRUE(driver->GetStatementAnalyser() == analyser);
  // It knows no engine's own SELECT options: this one reads as a field.
  Ref<IDbSelectSchema> schema =
      analyser->SelectSchemaFromSql(tokenizer, "select SQL_BIG_RESULT a from t");
  ASSERT_TRUE(schema);
  ASSERT_EQ(schema->FieldCount(), 1);
  // With the option unknown, the word takes the place of the field and the "a" after it becomes
  // its alias, so the result is one field and not a field "a" with an option.
  EXPECT_EQ(schema->FieldAt(0)->Field, "SQL_BIG_RESULT");
  EXPECT_EQ(schema->FieldAt(0)->Alias, "a");
  EXPECT_EQ(schema->TableCount(), 1);
}

TEST_F(ConnectionTest, NewConnectionDefaults) {
  TStringList info;
  info.Add("username=fromlist");
  info.Add("password=secret");
  // User and password are passed empty so that the values must come from the list. Nothing opens
  // the connection, hence the closed state below.
  Ref<TTestConnection> connection(
      new TTestConnection(driver, "dbc:test://h/db", "h", 0, "db", "", "", &info));
  EXPECT_TRUE(connection->IsClosed());
  EXPECT_TRUE(connection->GetAutoCommit());
  EXPECT_TRUE(connection->IsReadOnly());
  EXPECT_EQ(connection->GetTransactionIsolation(), tiNone);
  EXPECT_EQ(connection->User(), "fromlist");
  EXPECT_EQ(connection->Password(), "secret");
  EXPECT_TRUE(connection->GetDriver() == driver);
  EXPECT_FALSE(connection->GetMetadata());
  // The properties are a copy of the list.
  info.Clear();
  // Clearing the caller's list leaves both lines in the connection, so the caller may change or
  // free the list after construction.
  EXPECT_EQ(connection->GetParameters()->Count(), 2);

  // A null list is accepted, and a user and password given as arguments are taken as they are.
  Ref<TTestConnection> given(
      new TTestConnection(driver, "dbc:test://h/db", "h", 0, "db", "jana", "pw", nullptr));
  EXPECT_EQ(given->User(), "jana");
  EXPECT_EQ(given->Password(), "pw");
}

TEST_F(ConnectionTest, SettingsSurviveCloseAndOpen) {
  Ref<IDbConnection> connection = driver->Connect("dbc:test://h:5/db?UID=u", nullptr);
  EXPECT_FALSE(connection->IsClosed());
  // The three values set here differ from the defaults checked in NewConnectionDefaults, so a
  // Close or Open that reset them would be noticed.
  connection->SetAutoCommit(false);
  connection->SetReadOnly(false);
  connection->SetTransactionIsolation(tiSerializable);
  connection->Close();
  EXPECT_TRUE(connection->IsClosed());
  connection->Open();
  EXPECT_FALSE(connection->GetAutoCommit());
  EXPECT_FALSE(connection->IsReadOnly());
  EXPECT_EQ(connection->GetTransactionIsolation(), tiSerializable);
}

TEST_F(ConnectionTest, BaseOperations) {
  Ref<IDbConnection> connection = driver->Connect("dbc:test:db", nullptr);
  EXPECT_EQ(connection->NativeSQL("select 1"), "select 1");
  connection->SetCatalog("other");
  // The base connection accepts a catalog name without error but does not keep it.
  EXPECT_EQ(connection->GetCatalog(), "");
  EXPECT_EQ(connection->GetWarnings(), nullptr);
  // The unary plus turns each lambda into a plain function pointer. Without it every lambda has
  // its own type, and the braced list has no common element type to deduce.
  for (auto operation :
       {+[](IDbConnection* c) { c->Commit(); }, +[](IDbConnection* c) { c->Rollback(); },
        +[](IDbConnection* c) { c->CreateSequence("s", 1); },
        +[](IDbConnection* c) { c->CreateNotification("e"); }}) {
    try {
      operation(connection.Get());
      // Records the failure without leaving the test, so the remaining operations are still tried.
      ADD_FAILURE() << "no exception";
    } catch (const EDbSQLException& e) {
      EXPECT_EQ(e.Message(), "Unsupported operation");
      EXPECT_EQ(e.ErrorCode(), -1);
    }
  }
}

TEST_F(ConnectionTest, StatementFactoriesServeAllSixOperations) {
  Ref<IDbConnection> connection = driver->Connect("dbc:test:db", nullptr);
  TStringList options;
  options.Add("useresult=true");
  EXPECT_TRUE(connection->CreateStatement());
  EXPECT_EQ(connection->CreateStatementWithParams(&options)->GetParameters()->Values("useresult"),
            "true");
  EXPECT_TRUE(connection->PrepareStatement("select 1"));
  // A count of one shows that the statement carries the caller's single option and adds none of
  // its own.
  EXPECT_EQ(connection->PrepareStatementWithParams("select 1", &options)->GetParameters()->Count(),
            1);
  EXPECT_TRUE(connection->PrepareCall("call p()"));
  EXPECT_TRUE(connection->PrepareCallWithParams("call p()", &options));
}

TEST_F(ConnectionTest, ReleasingAnOpenConnectionClosesItThroughTheDriver) {
  { Ref<IDbConnection> connection = driver->Connect("dbc:test:db", nullptr); }
  // The block above dropped the last reference. The whole log is compared, so closing must come
  // before destruction and must happen just once.
  EXPECT_EQ(*log, (TTestLog{"connection closed", "connection destroyed"}));
}

TEST_F(ConnectionTest, BaseSequenceKeepsItsSettingsAndHasNoValues) {
  Ref<IDbConnection> connection = driver->Connect("dbc:test:db", nullptr);
  Ref<IDbSequence> sequence(new TDbAbstractSequence(connection, "seq", 10));
  EXPECT_EQ(sequence->GetName(), "seq");
  EXPECT_EQ(sequence->GetBlockSize(), 10);
  sequence->SetName("other");
  sequence->SetBlockSize(5);
  EXPECT_EQ(sequence->GetName(), "other");
  EXPECT_EQ(sequence->GetBlockSize(), 5);
  // The base class reports zero for both values, and asking for the next one does not advance by
  // the block size.
  EXPECT_EQ(sequence->GetCurrentValue(), 0);
  EXPECT_EQ(sequence->GetNextValue(), 0);
  EXPECT_TRUE(sequence->GetConnection() == connection);
}

}  // namespace
