// The MySQL client-library binding: the plain drivers of the four client
// generations, their loaders, and the calls against the real test server.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "db/dbc/sql_exception.h"
#include "db/drivers/mysql/mysql_plain_driver.h"
#include "platform/rtl/exceptions.h"
#include "tests/db/dbc/library_loader_checks.h"
#include "tests/db/drivers/mysql/test_server.h"

namespace {

// --- Drivers and loaders (no server needed) --------------------------------

TEST(MySQLPlainDriverTest, ProtocolsAndDescriptions) {
  // Each row holds its driver through a Ref, so the drivers live as long as the table and need no
  // explicit delete.
  struct Case {
    Ref<IDbMySQLPlainDriver> Driver;
    const char* Protocol;
    const char* Description;
  };
  const Case cases[] = {
      {new TDbMySQL320PlainDriver, "mysql-3.20", "Native Plain Driver for MySQL 3.20+"},
      {new TDbMySQL323PlainDriver, "mysql-3.23", "Native Plain Driver for MySQL 3.23+"},
      {new TDbMySQL40PlainDriver, "mysql-4.0", "Native Plain Driver for MySQL 4.0+"},
      {new TDbMySQL41PlainDriver, "mysql-4.1", "Native Plain Driver for MySQL 4.1+"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.Driver->GetProtocol(), c.Protocol);
    EXPECT_EQ(c.Driver->GetDescription(), c.Description);
    // The interface is asked for in two ways, by type through the Ref and by IID through the bare
    // pointer. Both must find it.
    EXPECT_TRUE(Supports<IDbPlainDriver>(c.Driver));
    EXPECT_TRUE(Supports(c.Driver.Get(), IDbMySQLPlainDriver::IID));
  }
}

TEST(MySQLPlainDriverTest, EveryGenerationMapsTheInstalledClient) {
  // Each pass builds its own loader, so nothing loaded for one generation can satisfy the checks
  // for the next.
  for (auto version : {mcv320, mcv323, mcv40, mcv41}) {
    TDbMySQLNativeLibraryLoader loader(version, {MySQLClientLibraryName(version)});
    loader.LoadIfNeeded();
    EXPECT_TRUE(loader.Loaded());
    EXPECT_NE(loader.Address(TDbMySQLEntry::mysql_real_connect), nullptr);
    // The handle is read through calls, whatever the generation.
    EXPECT_NE(loader.Address(TDbMySQLEntry::mysql_errno), nullptr);
    EXPECT_NE(loader.Address(TDbMySQLEntry::mysql_affected_rows), nullptr);
  }
}

TEST(MySQLPlainDriverTest, OnlyTheLaterGenerationsLookUpTheirAdditions) {
  TDbMySQLNativeLibraryLoader old(mcv323, {MySQLClientLibraryName(mcv323)});
  TDbMySQLNativeLibraryLoader current(mcv41, {MySQLClientLibraryName(mcv41)});
  // Both loaders must be loaded before the checks. An unloaded loader gives null for an entry, so
  // the null checks on the old one would otherwise prove nothing.
  old.LoadIfNeeded();
  current.LoadIfNeeded();
  EXPECT_EQ(old.Address(TDbMySQLEntry::mysql_real_escape_string), nullptr);
  EXPECT_EQ(old.Address(TDbMySQLEntry::mysql_sqlstate), nullptr);
  EXPECT_NE(current.Address(TDbMySQLEntry::mysql_real_escape_string), nullptr);
  EXPECT_NE(current.Address(TDbMySQLEntry::mysql_sqlstate), nullptr);
}

TEST(MySQLPlainDriverTest, MissingClientNamesTheFilesTried) {
  TDbMySQLNativeLibraryLoader loader(mcv41, {"libmx_absent_client.so.3", "libmx_absent_client.so"});
  // The error must name the candidates in the order they were given, joined by a comma and a
  // space.
  ExpectNoLibraryFound(loader, "libmx_absent_client.so.3, libmx_absent_client.so");
  EXPECT_FALSE(loader.Loaded());
  // After a failed load an entry reads as null, so a caller can test an address without asking
  // Loaded() first.
  EXPECT_EQ(loader.Address(TDbMySQLEntry::mysql_init), nullptr);
}

TEST(MySQLPlainDriverTest, ReloadAfterFreeResolvesAgain) {
  TDbMySQLNativeLibraryLoader loader(mcv41, {MySQLClientLibraryName(mcv41)});
  loader.LoadIfNeeded();
  // Freeing must also clear the resolved addresses. An address kept from before would point into a
  // library that may no longer be mapped.
  loader.FreeNativeLibrary();
  EXPECT_FALSE(loader.Loaded());
  EXPECT_EQ(loader.Address(TDbMySQLEntry::mysql_init), nullptr);
  loader.LoadIfNeeded();
  EXPECT_TRUE(loader.Loaded());
  EXPECT_NE(loader.Address(TDbMySQLEntry::mysql_init), nullptr);
}

TEST(MySQLPlainDriverTest, InitializeMapsOnceAndKeepsTheLibrary) {
  Ref<IDbMySQLPlainDriver> driver(new TDbMySQL41PlainDriver);
  driver->Initialize();
  // This is the shared loader for the generation, reached by reference, and Initialize on the
  // driver is what loads it. The tests above use loaders of their own and leave this one alone.
  TDbMySQLNativeLibraryLoader& loader = MySQLLibraryLoader(mcv41);
  ASSERT_TRUE(loader.Loaded());
  // The address is kept for comparison at the end: it must be the same after a second Initialize
  // and after the driver is released.
  void* init = loader.Address(TDbMySQLEntry::mysql_init);
  driver->Initialize();
  driver = nullptr;  // the loader outlives its plain drivers
  EXPECT_TRUE(loader.Loaded());
  EXPECT_EQ(loader.Address(TDbMySQLEntry::mysql_init), init);
}

// This holds only with an installed client that no longer exports mysql_connect and the calls that
// create and drop a database. A missing entry must not fail the load. It raises at the call that
// needs it, and here that has to happen before the null handle is used.
TEST(MySQLPlainDriverTest, EntryPointsTheClientLacksRaiseWhenCalled) {
  Ref<IDbMySQLPlainDriver> driver(new TDbMySQL41PlainDriver);
  driver->Initialize();  // the load does not fail over them
  // A try block instead of EXPECT_THROW, because the message has to name the missing entry point.
  try {
    driver->Connect(nullptr, "localhost", "u", "p");
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "The MySQL client library has no entry point mysql_connect");
  }
  EXPECT_THROW(driver->CreateDatabase(nullptr, "x"), Exception);
  EXPECT_THROW(driver->DropDatabase(nullptr, "x"), Exception);
}

TEST(MySQLPlainDriverTest, InitAndDespose) {
  Ref<IDbMySQLPlainDriver> driver(new TDbMySQL40PlainDriver);
  driver->Initialize();
  MYSQL* handle = nullptr;
  // Init takes the handle by reference and fills it in. No server is involved yet, so the error
  // code of the fresh handle must read 0.
  driver->Init(handle);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(driver->GetLastErrorCode(handle), 0);
  driver->Close(handle);
  // Despose also takes the variable by reference and leaves it null, so a stale pointer can't be
  // used afterwards.
  driver->Despose(handle);
  EXPECT_EQ(handle, nullptr);
  EXPECT_NE(std::string(driver->GetClientInfo()), "");
}

// --- Against the server ----------------------------------------------------

constexpr const char* kDatabase = "mxt_mysql_binding";

// Frees a client result when it goes out of scope.
class ResultHolder {
 public:
  // Takes over the result but only borrows the driver, which must therefore outlive the holder. In
  // the tests below the fixture's `driver_` does. The holders are locals of the test body, so
  // their results are freed before TearDown closes the connection.
  ResultHolder(IDbMySQLPlainDriver* driver, MYSQL_RES* result) : driver_(driver), result_(result) {}
  ~ResultHolder() {
    // The result may be null, as StoreResult gives for a statement without rows; then there is
    // nothing to free.
    if (result_) driver_->FreeResult(result_);
  }
  // A copy would free the same result a second time.
  ResultHolder(const ResultHolder&) = delete;
  ResultHolder& operator=(const ResultHolder&) = delete;
  MYSQL_RES* Get() const { return result_; }

 private:
  IDbMySQLPlainDriver* driver_;
  MYSQL_RES* result_;
};

// Gives each test a fresh 4.1 driver and a connection with the test database selected. SetUp fills
// `driver_` and `handle_`, the tests work through them, and TearDown releases them.
class MySQLBindingTest : public testing::Test {
 protected:
  void SetUp() override {
    MX_REQUIRE_TEST_SERVER();
    driver_ = new TDbMySQL41PlainDriver;
    driver_->Initialize();
    handle_ = Connect(TestServer::Get().Password);
    // When the connect fails, `handle_` is null and the error can only be read from `failed_`,
    // where Connect has put the handle.
    ASSERT_NE(handle_, nullptr) << driver_->GetLastError(failed_);
    // The connection names no database, so this one can be created first and selected afterwards.
    Exec(std::string("CREATE DATABASE IF NOT EXISTS ") + kDatabase);
    ASSERT_EQ(driver_->SelectDatabase(handle_, kDatabase), 0) << driver_->GetLastError(handle_);
  }

  // Runs even when SetUp stopped at a failed assertion, so either handle may still be null. With
  // both null the driver isn't touched.
  void TearDown() override {
    if (failed_) driver_->Close(failed_);
    if (handle_) {
      driver_->Close(handle_);
      driver_->Despose(handle_);
    }
  }

  // A connection with compression and a connect time-out; on failure the
  // handle is returned as well, for its error, and `handle_` is left alone.
  MYSQL* Connect(const std::string& password) {
    const TestServer& server = TestServer::Get();
    MYSQL* handle = nullptr;
    driver_->Init(handle);
    unsigned int timeout = 10;
    // Options take effect only if set before RealConnect. The time-out is passed by address and
    // counts seconds; compression takes no argument, hence the null.
    EXPECT_EQ(driver_->SetOptions(handle, MYSQL_OPT_CONNECT_TIMEOUT, &timeout), 0);
    EXPECT_EQ(driver_->SetOptions(handle, MYSQL_OPT_COMPRESS, nullptr), 0);
    // The null after the password means no default database, since the test database may not exist
    // yet. An empty socket name is passed as null, which leaves the choice to the client library.
    MYSQL* connected = driver_->RealConnect(
        handle, server.Host.c_str(), server.User.c_str(), password.c_str(), nullptr, server.Port,
        server.Socket.empty() ? nullptr : server.Socket.c_str(), 0);
    // The client returns null on failure, but the error text stays with the handle passed in.
    // Keeping it lets the caller read the error and TearDown close it.
    if (!connected) failed_ = handle;
    return connected;
  }

  // Use it for statements that must succeed. The assertion ends only this helper, not the test
  // that called it, so after a failure the caller runs on with its next step.
  void Exec(const std::string& sql) {
    ASSERT_EQ(driver_->ExecQuery(handle_, sql.c_str()), 0)
        << sql << ": " << driver_->GetLastError(handle_);
  }

  // The values of every row of a stored query result, as texts.
  std::vector<std::vector<std::string>> Rows(const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    Exec(sql);
    ResultHolder result(driver_.Get(), driver_->StoreResult(handle_));
    // A statement without a result set gives no rows rather than an error.
    if (!result.Get()) return rows;
    const uint32_t columns = driver_->GetResultFieldCount(result.Get());
    while (MYSQL_ROW row = driver_->FetchRow(result.Get())) {
      rows.emplace_back();
      for (uint32_t i = 0; i < columns; ++i) {
        const char* value = driver_->GetFieldData(result.Get(), row, i);
        // SQL NULL becomes the text "NULL", so the two can't be told apart here, and a value is
        // cut at its first zero byte. Tests that care about either read the row themselves.
        rows.back().push_back(value ? value : "NULL");
      }
    }
    return rows;
  }

  Ref<IDbMySQLPlainDriver> driver_;
  MYSQL* handle_ = nullptr;
  MYSQL* failed_ = nullptr;
};

TEST_F(MySQLBindingTest, ConnectionDescribesItself) {
  EXPECT_NE(driver_->GetThreadId(handle_), 0u);
  EXPECT_NE(std::string(driver_->GetServerInfo(handle_)), "");
  EXPECT_NE(std::string(driver_->GetHostInfo(handle_)), "");
  // 10 is the version of the MySQL client/server protocol, not of the server.
  EXPECT_EQ(driver_->GetProtoInfo(handle_), 10u);
  EXPECT_EQ(driver_->Ping(handle_), 0);
  EXPECT_NE(std::string(driver_->GetStatInfo(handle_)), "");
  // The compression asked for before connecting is in force.
  EXPECT_EQ(Rows("SHOW SESSION STATUS LIKE 'Compression'"),
            (std::vector<std::vector<std::string>>{{"Compression", "ON"}}));
}

TEST_F(MySQLBindingTest, StoredResultWithFieldsSeekAndLengths) {
  Exec("DROP TABLE IF EXISTS items");
  Exec(
      "CREATE TABLE items (id INT NOT NULL PRIMARY KEY, name VARCHAR(20), "
      "data VARBINARY(10), price DECIMAL(8,2))");
  Exec(
      "INSERT INTO items VALUES (1, 'one', X'610062', 1.50), (2, NULL, '', 2), "
      "(3, 'three', 'xyz', NULL)");

  const std::string sql = "SELECT id, name, data, price FROM items ORDER BY id";
  // This call is given the length of the statement, unlike ExecQuery, which gets only the pointer.
  ASSERT_EQ(driver_->ExecRealQuery(handle_, sql.c_str(), static_cast<int>(sql.size())), 0);
  EXPECT_EQ(driver_->GetFieldCount(handle_), 4u);
  ResultHolder result(driver_.Get(), driver_->StoreResult(handle_));
  ASSERT_NE(result.Get(), nullptr);
  EXPECT_EQ(driver_->GetRowCount(result.Get()), 3u);
  EXPECT_EQ(driver_->GetResultFieldCount(result.Get()), 4u);

  struct Expected {
    const char* Name;
    uint8_t Type;
    int32_t Decimals;
  };
  // VARCHAR and VARBINARY report the same type code, so the type alone doesn't tell text from
  // bytes. DECIMAL(8,2) brings its scale of 2.
  const Expected fields[] = {{"id", MYSQL_TYPE_LONG, 0},
                             {"name", MYSQL_TYPE_VAR_STRING, 0},
                             {"data", MYSQL_TYPE_VAR_STRING, 0},
                             {"price", MYSQL_TYPE_NEWDECIMAL, 2}};
  // FetchField steps through the columns, one per call, so the table must follow the order of the
  // SELECT list. After the fourth column it gives null until SeekField moves it back.
  for (const Expected& expected : fields) {
    MYSQL_FIELD* field = driver_->FetchField(result.Get());
    ASSERT_NE(field, nullptr);
    EXPECT_STREQ(driver_->GetFieldName(field), expected.Name);
    EXPECT_STREQ(driver_->GetFieldTable(field), "items");
    EXPECT_EQ(driver_->GetFieldType(field), expected.Type) << expected.Name;
    EXPECT_EQ(driver_->GetFieldDecimals(field), expected.Decimals) << expected.Name;
  }
  EXPECT_EQ(driver_->FetchField(result.Get()), nullptr);
  driver_->SeekField(result.Get(), 0);
  MYSQL_FIELD* id = driver_->FetchField(result.Get());
  EXPECT_STREQ(driver_->GetFieldName(id), "id");
  EXPECT_TRUE(driver_->GetFieldFlags(id) & PRI_KEY_FLAG);
  EXPECT_TRUE(driver_->GetFieldFlags(id) & NOT_NULL_FLAG);
  // The length is the display width of a signed INT, ten digits and a sign. The maximum length is
  // that of the longest value in this stored result: the ids 1, 2 and 3 take one character each.
  EXPECT_EQ(driver_->GetFieldLength(id), 11u);
  EXPECT_EQ(driver_->GetFieldMaxLength(id), 1u);

  // Row 2 (0-based) is the third; then back to the first.
  driver_->SeekData(result.Get(), 2);
  MYSQL_ROW row = driver_->FetchRow(result.Get());
  ASSERT_NE(row, nullptr);
  EXPECT_STREQ(driver_->GetFieldData(result.Get(), row, 0), "3");
  EXPECT_EQ(driver_->GetFieldData(result.Get(), row, 3), nullptr);  // NULL
  // The third row is the last, so the next fetch finds the end.
  EXPECT_EQ(driver_->FetchRow(result.Get()), nullptr);

  driver_->SeekData(result.Get(), 0);
  row = driver_->FetchRow(result.Get());
  ASSERT_NE(row, nullptr);
  // A zero byte inside a value survives: its length tells where it ends.
  unsigned long* lengths = driver_->FetchLengths(result.Get());
  ASSERT_NE(lengths, nullptr);
  EXPECT_EQ(lengths[0], 1u);
  EXPECT_EQ(lengths[1], 3u);
  // An assertion that stops the test, because the next line reads that many bytes. X'610062' is
  // the three bytes a, zero, b; read as a C string it would end after the first.
  ASSERT_EQ(lengths[2], 3u);
  EXPECT_EQ(std::string(driver_->GetFieldData(result.Get(), row, 2), lengths[2]),
            std::string("a\0b", 3));
  EXPECT_STREQ(driver_->GetFieldData(result.Get(), row, 3), "1.50");
  // Valid columns are 0 to 3. Index 4 is one past the end and must raise instead of reading beyond
  // the row.
  EXPECT_THROW(driver_->GetFieldData(result.Get(), row, 4), ERangeError);

  // A row offset taken and restored: the next fetch resumes there.
  MYSQL_ROW_OFFSET afterFirst = driver_->SeekRow(result.Get(), nullptr);
  // SeekRow returned the old position and moved the result to the null offset, which counts as its
  // end. So nothing is fetched here, though rows 2 and 3 were still unread.
  EXPECT_EQ(driver_->FetchRow(result.Get()), nullptr);
  driver_->SeekRow(result.Get(), afterFirst);
  row = driver_->FetchRow(result.Get());
  ASSERT_NE(row, nullptr);
  EXPECT_STREQ(driver_->GetFieldData(result.Get(), row, 0), "2");
}

TEST_F(MySQLBindingTest, StreamedResult) {
  Exec("SELECT 1 UNION ALL SELECT 2");
  // UseResult fetches rows from the server as they are read, so the connection can't take another
  // statement until the result is finished. The loop below reads up to the null that ends it.
  ResultHolder result(driver_.Get(), driver_->UseResult(handle_));
  ASSERT_NE(result.Get(), nullptr);
  std::vector<std::string> values;
  while (MYSQL_ROW row = driver_->FetchRow(result.Get()))
    values.push_back(driver_->GetFieldData(result.Get(), row, 0));
  EXPECT_EQ(values, (std::vector<std::string>{"1", "2"}));
}

// A result of 256 columns or more is read whole, and its columns are
// addressed up to the last one.
TEST_F(MySQLBindingTest, WideResultKeepsEveryColumn) {
  // 256 is the first count that doesn't fit in eight bits. Cut to a byte, it would become 0, and
  // 300 would become 44.
  for (uint32_t count : {256u, 300u}) {
    std::string sql = "SELECT ";
    // Builds SELECT 'v0','v1','v2' and so on, so each value tells which column it came from.
    for (uint32_t i = 0; i < count; ++i) sql += (i ? ",'v" : "'v") + std::to_string(i) + "'";
    Exec(sql);
    EXPECT_EQ(driver_->GetFieldCount(handle_), count);
    ResultHolder result(driver_.Get(), driver_->StoreResult(handle_));
    ASSERT_NE(result.Get(), nullptr);
    EXPECT_EQ(driver_->GetResultFieldCount(result.Get()), count);
    MYSQL_ROW row = driver_->FetchRow(result.Get());
    ASSERT_NE(row, nullptr);
    // Index 255 is the last column of the first pass and an inner one of the second, where the
    // last is 299.
    EXPECT_STREQ(driver_->GetFieldData(result.Get(), row, 255), "v255");
    EXPECT_EQ(driver_->GetFieldData(result.Get(), row, count - 1), "v" + std::to_string(count - 1));
    EXPECT_THROW(driver_->GetFieldData(result.Get(), row, count), ERangeError);
  }
}

TEST_F(MySQLBindingTest, ErrorsAndAffectedRows) {
  // Calls the driver directly, since Exec would report the expected error as a test failure.
  EXPECT_NE(driver_->ExecQuery(handle_, "SELECT * FROM no_such_table"), 0);
  // 1146 is the server's code for a table that doesn't exist.
  EXPECT_EQ(driver_->GetLastErrorCode(handle_), 1146);
  EXPECT_NE(driver_->GetLastError(handle_).find("no_such_table"), std::string::npos);

  Exec("DROP TABLE IF EXISTS counters");
  Exec("CREATE TABLE counters (id INT PRIMARY KEY, n INT)");
  Exec("INSERT INTO counters VALUES (1, 0), (2, 0), (3, 0)");
  EXPECT_EQ(driver_->GetAffectedRows(handle_), 3);
  // The error of the failed SELECT must be gone: a later success resets both code and text.
  EXPECT_EQ(driver_->GetLastErrorCode(handle_), 0);
  EXPECT_EQ(driver_->GetLastError(handle_), "");
  Exec("UPDATE counters SET n = n + 1 WHERE id <= 2");
  EXPECT_EQ(driver_->GetAffectedRows(handle_), 2);
  // No columns and no stored result, yet no error: an UPDATE has nothing to return. The field
  // count of 0 is what tells this from a result that failed to arrive.
  EXPECT_EQ(driver_->GetFieldCount(handle_), 0u);
  EXPECT_EQ(driver_->StoreResult(handle_), nullptr);
  Exec("DELETE FROM counters WHERE id = 99");
  EXPECT_EQ(driver_->GetAffectedRows(handle_), 0);

  // A negative length must be refused before it can turn into a huge unsigned one.
  EXPECT_THROW(driver_->ExecRealQuery(handle_, "SELECT 1", -1), ERangeError);
}

TEST_F(MySQLBindingTest, RefusedLoginReportsTheServerError) {
  // Adding to the configured password makes it wrong whatever it is, even when it is empty.
  // `handle_` stays connected, and TearDown closes both.
  MYSQL* handle = Connect(TestServer::Get().Password + "-wrong");
  EXPECT_EQ(handle, nullptr);
  ASSERT_NE(failed_, nullptr);
  EXPECT_EQ(driver_->GetLastErrorCode(failed_), 1045);
  EXPECT_NE(driver_->GetLastError(failed_), "");
}

TEST_F(MySQLBindingTest, EscapingAndCatalogLists) {
  char buffer[32];
  // Escaping can double each character and adds a closing zero, so four characters need at most 9
  // bytes. Here only the quote gains a backslash, and the returned length is 5.
  const unsigned long length = driver_->EscapeString(buffer, "it's", 4);
  EXPECT_EQ(std::string(buffer, length), "it\\'s");

  // The name serves as a LIKE pattern, in which an underscore matches any single character. A
  // database whose name differs only at those places would be counted too.
  ResultHolder databases(driver_.Get(), driver_->GetListDatabases(handle_, kDatabase));
  ASSERT_NE(databases.Get(), nullptr);
  EXPECT_EQ(driver_->GetRowCount(databases.Get()), 1u);
}

}  // namespace
