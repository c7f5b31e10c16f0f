// Values of every kind read through each of the layer's ways of reading a
// result (stored, streamed, a cache filled from a stored or a streamed
// result) against the client library's own reading, and bytes written
// through the layer as the server then holds them, in databases of three
// character sets.

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "db/dbc/sql_exception.h"
#include "platform/rtl/streams.h"
#include "tests/db/drivers/mysql/mysql_driver_fixture.h"
#include "tests/db/drivers/mysql/raw_client.h"
#include "tests/db/drivers/mysql/read_paths.h"

namespace {

const char* const kCharsetDatabases[] = {"mxtest_cp1250", "mxtest_latin2", "mxtest_utf8mb4"};

std::string Hex(const std::string& bytes) {
  std::string text;
  char buffer[4];
  for (unsigned char c : bytes) {
    std::snprintf(buffer, sizeof buffer, "%02X", c);
    text += buffer;
  }
  return text;
}

std::string BytesText(const TByteDynArray& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

class ExactValuesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MX_REQUIRE_TEST_SERVER();
    static bool created = false;
    if (!created) {
      Ref<IDbStatement> server = ConnectTo(TestServer::Get().Database)->CreateStatement();
      for (const char* database : kCharsetDatabases) {
        const std::string name(database);
        server->ExecuteUpdate("CREATE DATABASE IF NOT EXISTS " + name + " CHARACTER SET " +
                              name.substr(name.find('_') + 1));
      }
      created = true;
    }
  }

  void ReadingsAgreeIn(const std::string& database);

  // A connection of the layer with the empty sql_mode of the shared server.
  static Ref<IDbConnection> Connect(const std::string& database) {
    Ref<IDbConnection> connection = ConnectTo(database);
    connection->CreateStatement()->ExecuteUpdate("SET SESSION sql_mode=''");
    return connection;
  }
};

// Bytes go to the server as bytes whatever the database's character set:
// all 256 byte values, a megabyte of them, an empty value and a value far
// longer than a short count, through a prepared statement, a new cached row
// and an edited one; every way of reading gives them back unchanged.
TEST_F(ExactValuesTest, BytesReachTheServerUnchangedInEveryCharacterSet) {
  std::string all256, megabyte, long40k, reversed;
  for (int i = 0; i < 256; ++i) all256 += static_cast<char>(i);
  reversed.assign(all256.rbegin(), all256.rend());
  uint32_t seed = 12345;
  for (int i = 0; i < (1 << 20); ++i) {
    seed = seed * 1103515245u + 12345u;
    megabyte += static_cast<char>(seed >> 24);
  }
  long40k = megabyte.substr(1000, 40000);
  const auto bytes = [](const std::string& text) {
    return TByteDynArray(text.begin(), text.end());
  };

  for (const char* database : kCharsetDatabases) {
    SCOPED_TRACE(database);
    Ref<IDbConnection> connection = Connect(database);
    TRawClient raw(database);
    raw.Exec("DROP TABLE IF EXISTS bin");
    raw.Exec(
        "CREATE TABLE bin (id INT PRIMARY KEY, vb VARBINARY(300), bl BLOB, lb LONGBLOB, "
        "bn BINARY(3), wide VARBINARY(40000), note VARCHAR(10))");

    Ref<IDbPreparedStatement> insert =
        connection->PrepareStatement("INSERT INTO bin VALUES (?, ?, ?, ?, ?, ?, ?)");
    insert->SetInt(1, 1);
    insert->SetBytes(2, bytes(all256));
    insert->SetBytes(3, bytes(all256));
    TStringStream stream(megabyte);
    insert->SetBinaryStream(4, &stream);
    insert->SetBytes(5, bytes(std::string("\xFF\x00\x80", 3)));
    insert->SetBytes(6, bytes(long40k));
    insert->SetString(7, "one");
    insert->ExecuteUpdatePrepared();

    Ref<IDbResultSet> cache = OpenReadPath(connection, "SELECT * FROM bin", kCached);
    cache->MoveToInsertRow();
    cache->UpdateInt(1, 2);
    cache->UpdateBytes(2, bytes(reversed));
    cache->UpdateString(3, "");  // an empty value, not null
    cache->UpdateBytes(5, bytes(std::string("\x00\xFF\x00", 3)));
    cache->UpdateBytes(6, bytes(long40k));
    cache->InsertRow();
    // An edit of another column writes the whole row back unchanged.
    TStringList allColumns;
    allColumns.Add("update=all");
    Ref<IDbStatement> editing = connection->CreateStatementWithParams(&allColumns);
    editing->SetResultSetConcurrency(raUpdatable);
    Ref<IDbResultSet> edited = editing->ExecuteQuery("SELECT * FROM bin WHERE id = 1");
    ASSERT_TRUE(edited->Next());
    edited->UpdateString(7, "edited");
    edited->UpdateRow();

    const std::vector<std::vector<TRawValue>> expected = {
        {all256, all256, megabyte, std::string("\xFF\x00\x80", 3), long40k, "edited"},
        {reversed, std::string(), std::nullopt, std::string("\x00\xFF\x00", 3), long40k,
         std::nullopt}};
    const std::string query = "SELECT vb, bl, lb, bn, wide, note FROM bin ORDER BY id";
    const TRawRows held = raw.Rows(query);
    ASSERT_EQ(held.size(), 2u);
    for (size_t r = 0; r < 2; ++r)
      for (size_t c = 0; c < 6; ++c)
        EXPECT_EQ(held[r][c].has_value() ? Hex(*held[r][c]) : "NULL",
                  expected[r][c].has_value() ? Hex(*expected[r][c]) : "NULL")
            << "row " << r + 1 << " column " << c + 1;

    for (TReadPath path : kReadPaths) {
      SCOPED_TRACE(ReadPathName(path));
      Ref<IDbResultSet> rs = OpenReadPath(connection, query, path);
      for (size_t r = 0; r < 2; ++r) {
        ASSERT_TRUE(rs->Next());
        for (int32_t c = 1; c <= 6; ++c) {
          const TRawValue& value = held[r][static_cast<size_t>(c - 1)];
          const std::string text = rs->GetString(c);
          EXPECT_EQ(rs->WasNull(), !value.has_value()) << c;
          EXPECT_EQ(rs->IsNull(c), !value.has_value()) << c;
          if (value) {
            EXPECT_TRUE(text == *value) << "column " << c << " length " << text.size();
            if (c != 3) {
              EXPECT_TRUE(BytesText(rs->GetBytes(c)) == *value) << c;
            }
          }
        }
        if (held[r][2]) {
          EXPECT_TRUE(rs->GetBlob(3)->GetString() == *held[r][2]);
        }
      }
    }
  }
}

// Texts of every byte go to the server as the client library's own sending
// of them in the connection's code page does, whatever the database's
// character set and whether the session takes backslashes as escapes: through
// a parameter, a new cached row and an edited one located by every column.
// Doubles go as the very value, also into a decimal column (as the
// shortest text of the double, not its binary expansion).
TEST_F(ExactValuesTest, TextsReachTheServerAsTheClientSendsThem) {
  std::string text;
  for (int i = 0; i < 256; ++i) text += static_cast<char>(i);
  text += "' OR 1=1 -- \\'";
  const double sum = 0.1 + 0.2;
  for (const char* database : kCharsetDatabases)
    for (const char* mode : {"''", "'NO_BACKSLASH_ESCAPES'"}) {
      SCOPED_TRACE(std::string(database) + " " + mode);
      Ref<IDbConnection> connection = Connect(database);
      connection->CreateStatement()->ExecuteUpdate(std::string("SET SESSION sql_mode=") + mode);
      TRawClient raw(database);
      raw.Exec("DROP TABLE IF EXISTS txt");
      raw.Exec(
          "CREATE TABLE txt (id INT, vc VARCHAR(300), tx TEXT, dbl DOUBLE, dc DECIMAL(30,25))");
      // The reference: the text as the client sends it, bytes of its code page.
      raw.Exec("INSERT INTO txt VALUES (1, _cp1250 X'" + Hex(text) + "', _cp1250 X'" + Hex(text) +
               "', 0.30000000000000004e0, 0.30000000000000004), (4, 'x', 'x', 0, 0)");

      Ref<IDbPreparedStatement> insert =
          connection->PrepareStatement("INSERT INTO txt VALUES (2, ?, ?, ?, ?)");
      insert->SetString(1, text);
      insert->SetString(2, text);
      insert->SetDouble(3, sum);
      insert->SetDouble(4, sum);
      insert->ExecuteUpdatePrepared();
      TStringList options;
      options.Add("where=all");
      Ref<IDbStatement> editing = connection->CreateStatementWithParams(&options);
      editing->SetResultSetConcurrency(raUpdatable);
      Ref<IDbResultSet> cache = editing->ExecuteQuery("SELECT * FROM txt WHERE id = 4");
      cache->MoveToInsertRow();
      cache->UpdateInt(1, 3);
      cache->UpdateString(2, text);
      cache->UpdateString(3, text);
      cache->UpdateDouble(4, sum);
      cache->UpdateDouble(5, sum);
      cache->InsertRow();
      ASSERT_TRUE(cache->First());
      cache->UpdateString(2, text);
      cache->UpdateString(3, text);
      cache->UpdateDouble(4, sum);
      cache->UpdateDouble(5, sum);
      cache->UpdateRow();
      // Located again by its text, which is now every byte.
      cache->UpdateString(3, "edited");
      cache->UpdateRow();

      const TRawRows rows = raw.Rows("SELECT id, HEX(vc), HEX(tx), dbl, dc FROM txt ORDER BY id");
      ASSERT_EQ(rows.size(), 4u);
      for (size_t r = 1; r < 4; ++r) {
        EXPECT_EQ(rows[r][1], rows[0][1]) << "row " << r + 1;
        EXPECT_EQ(rows[r][2], r == 3 ? TRawValue(Hex("edited")) : rows[0][2]) << "row " << r + 1;
        EXPECT_EQ(rows[r][3], rows[0][3]) << "row " << r + 1;
        EXPECT_EQ(rows[r][4], rows[0][4]) << "row " << r + 1;
      }
    }
}

// The answer of one getter: the value, or the error it raised, and whether
// it reported null.
std::string Answer(IDbResultSet& rs, const std::function<std::string()>& read) {
  std::string answer;
  try {
    answer = read();
  } catch (const EDbSQLException& e) {
    return "error: " + e.Message();
  }
  return rs.WasNull() ? answer + " (null)" : answer;
}

std::string Number(long double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.21Lg", value);
  return buffer;
}

// What every typed getter answers for a column of the current row.
std::vector<std::string> TypedAnswers(IDbResultSet& rs, int32_t column) {
  return {
      Answer(rs, [&] { return std::to_string(rs.GetInt(column)); }),
      Answer(rs, [&] { return std::to_string(rs.GetLong(column)); }),
      Answer(rs, [&] { return std::to_string(rs.GetShort(column)); }),
      Answer(rs, [&] { return Number(rs.GetDouble(column)); }),
      Answer(rs, [&] { return Number(rs.GetFloat(column)); }),
      Answer(rs, [&] { return Number(rs.GetBigDecimal(column)); }),
      Answer(rs, [&] { return rs.GetBoolean(column) ? "true" : "false"; }),
      Answer(rs, [&] { return Number(rs.GetDate(column)); }),
      Answer(rs, [&] { return Number(rs.GetTime(column)); }),
      Answer(rs, [&] { return Number(rs.GetTimestamp(column)); }),
      Answer(rs, [&] { return Hex(BytesText(rs.GetBytes(column))); }),
  };
}

// Every value reads on every way of reading as the client library reads
// it (the exact text; a zero date, the server's "no date", as null), and a
// cache answers every typed getter as the result it was filled from:
// numbers cut toward zero, a value beyond the getter's range refused.
TEST_F(ExactValuesTest, ReadingsAgreeWithTheClientOnEveryPath) {
  for (const char* database : kCharsetDatabases) {
    SCOPED_TRACE(database);
    ReadingsAgreeIn(database);
  }
}

void ExactValuesTest::ReadingsAgreeIn(const std::string& database) {
  Ref<IDbConnection> connection = Connect(database);
  TRawClient raw(database);
  raw.Exec("DROP TABLE IF EXISTS vals");
  raw.Exec(
      "CREATE TABLE vals (id INT PRIMARY KEY, ub BIGINT UNSIGNED, d65 DECIMAL(65,30), "
      "d20 DECIMAL(20,0), d102 DECIMAL(10,2), dbl DOUBLE, flt FLOAT, dt6 DATETIME(6), "
      "ts3 TIMESTAMP(3) NULL, t6 TIME(6), t0 TIME, d DATE, b64 BIT(64), bn BINARY(4), "
      "vb VARBINARY(10), vc VARCHAR(12), tx TEXT, bl BLOB, ui INT UNSIGNED, y YEAR, "
      "ti TINYINT)");
  raw.Exec(
      "INSERT INTO vals VALUES "
      "(1, 18446744073709551615, "
      "-12345678901234567890123456789012345.123456789012345678901234567890, "
      "-99999999999999999999, 12.50, 0.30000000000000004e0, 0.1, "
      "'9999-12-31 23:59:59.999999', '2030-01-01 00:00:00.125', '-838:59:59.000000', "
      "'24:00:00', '0000-00-00', 18446744073709551615, 'a', '', 'a\\0b', 'x\\0y', "
      "REPEAT(X'00FF', 20000), 4294967295, 2155, -128),"
      "(2, 9223372036854775808, 0.000000000000000000000000000001, 12345678901234567890, "
      "-0.01, 1e20, 3.40282e38, '2004-05-06 07:08:09.000001', NULL, '838:59:59.999999', "
      "'00:00:00', '1899-12-30', 1, '', 'a\\0b', '', '', '', 0, 1901, 127),"
      "(3, 0, 1, 1, 99999999.99, 5e-324, 16777217, '0000-00-00 00:00:00', "
      "'1970-01-02 00:00:00', '-00:00:00.000001', '-01:00:00', '9999-12-31', b'1', "
      "X'FF00FF00', X'FF', 'Žluťoučký', NULL, X'00', 1, NULL, 0),"
      "(4, NULL, NULL, NULL, NULL, -1.7976931348623157e308, NULL, NULL, NULL, NULL, NULL, "
      "'2004-02-29', NULL, NULL, NULL, NULL, NULL, NULL, NULL, 2000, NULL)");
  const std::string query = "SELECT * FROM vals ORDER BY id";
  const TRawRows reference = raw.Rows(query);
  ASSERT_EQ(reference.size(), 4u);
  const std::vector<std::string> zeroDates = {"0000-00-00", "0000-00-00 00:00:00.000000"};

  std::vector<std::vector<std::vector<std::string>>> answers[4];
  for (TReadPath path : kReadPaths) {
    SCOPED_TRACE(ReadPathName(path));
    Ref<IDbResultSet> rs = OpenReadPath(connection, query, path);
    const int32_t count = rs->GetMetadata()->GetColumnCount();
    for (size_t r = 0; r < reference.size(); ++r) {
      ASSERT_TRUE(rs->Next());
      answers[path].emplace_back();
      for (int32_t c = 1; c <= count; ++c) {
        SCOPED_TRACE("row " + std::to_string(r + 1) + " column " +
                     rs->GetMetadata()->GetColumnLabel(c));
        TRawValue value = reference[r][static_cast<size_t>(c - 1)];
        for (const std::string& zero : zeroDates)
          if (value == zero) value.reset();
        const std::string text = rs->GetString(c);
        EXPECT_EQ(rs->WasNull(), !value.has_value());
        EXPECT_EQ(rs->IsNull(c), !value.has_value());
        if (value) {
          EXPECT_EQ(Hex(text), Hex(*value)) << text << " / " << *value;
        }
        answers[path].back().push_back(TypedAnswers(*rs, c));
      }
    }
    EXPECT_FALSE(rs->Next());
  }
  // A cache answers as the result it was read from (a streamed result has
  // its columns' types from the client alone, so it pairs with its own
  // cache).
  for (size_t r = 0; r < reference.size(); ++r)
    for (size_t c = 0; c < answers[kStored][r].size(); ++c) {
      EXPECT_EQ(answers[kCached][r][c], answers[kStored][r][c])
          << "row " << r + 1 << " col " << c + 1;
      EXPECT_EQ(answers[kStreamedCache][r][c], answers[kStreamed][r][c])
          << "row " << r + 1 << " col " << c + 1;
    }

  // The getters' own answers, the same on every path.
  for (TReadPath path : kReadPaths) {
    SCOPED_TRACE(ReadPathName(path));
    Ref<IDbResultSet> rs = OpenReadPath(connection, query, path);
    ASSERT_TRUE(rs->Next());
    EXPECT_EQ(rs->GetInt(5), 12);  // DECIMAL 12.50
    EXPECT_EQ(rs->GetBigDecimal(2), 18446744073709551615.0L);
    EXPECT_EQ(Answer(*rs, [&] { return std::to_string(rs->GetLong(2)); }),
              "error: Value 18446744073709551615 of column 2 is out of range for Long");
    EXPECT_EQ(Answer(*rs, [&] { return std::to_string(rs->GetInt(19)); }),
              "error: Value 4294967295 of column 19 is out of range for Integer");
    EXPECT_DOUBLE_EQ(rs->GetTime(11), 1.0);  // 24:00:00 is a day, not midnight
    EXPECT_EQ(rs->GetDate(12), 0);           // the zero date
    EXPECT_TRUE(rs->WasNull());
    ASSERT_TRUE(rs->Next());
    EXPECT_EQ(rs->GetTime(11), 0);  // 00:00:00 is a time, not null
    EXPECT_FALSE(rs->WasNull());
    EXPECT_EQ(rs->GetDate(12), 0);  // 1899-12-30 is a date
    EXPECT_FALSE(rs->WasNull());
    EXPECT_EQ(rs->GetString(16), "");  // an empty text, not null
    EXPECT_FALSE(rs->WasNull());
  }

  // What a single float holds exactly (its text is rounded).
  const std::string floats = "SELECT flt + 0e0 FROM vals ORDER BY id";
  const TRawRows floatsBefore = raw.Rows(floats);

  // Every row written back whole, located by its key and then by every
  // column it can be located by: the server still holds what it held, zero
  // dates (read as null) and single floats (read rounded) among them.
  for (const char* where : {"where=keyonly", "where=all"}) {
    SCOPED_TRACE(where);
    TStringList options;
    options.Add("update=all");
    options.Add(where);
    Ref<IDbStatement> editing = connection->CreateStatementWithParams(&options);
    editing->SetResultSetConcurrency(raUpdatable);
    Ref<IDbResultSet> rs = editing->ExecuteQuery(query);
    for (int32_t tag = 1; rs->Next(); ++tag) {
      rs->UpdateInt(21, tag);
      try {
        rs->UpdateRow();
      } catch (const EDbSQLException& e) {
        ADD_FAILURE() << "row " << tag << ": " << e.Message();
      }
    }
  }
  const TRawRows after = raw.Rows(query);
  ASSERT_EQ(after.size(), reference.size());
  for (size_t r = 0; r < reference.size(); ++r)
    for (size_t c = 0; c + 1 < reference[r].size(); ++c)
      EXPECT_EQ(after[r][c], reference[r][c]) << "row " << r + 1 << " column " << c + 1;
  EXPECT_EQ(raw.Rows(floats), floatsBefore);
}

}  // namespace
