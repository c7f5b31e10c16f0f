// SQLite files, natively and over ADO: a table of an attached database
// beside one of the same name in the main one, a keyless column without a
// declared type holding the integer 1 in one row and the text '1' in the
// other, and a blob stored in a column declared as text or not at all.
// Each post reaches its own row alone, exactly as edited, or is refused
// with nothing changed; every getter that gives bytes gives the blob's.
// The sqlite3 library judges.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/dbc/sql_exception.h"
#include "platform/rtl/streams.h"
#include "tests/db/conformance/client_judge.h"

namespace sqlite_conformance {

using client_judge::FamilyOf;
using client_judge::JudgedPostTest;
using client_judge::TJudgedCase;

class SQLiteFilesTest : public JudgedPostTest {
 protected:
  // The folder of the suite's database file.
  std::string Folder() {
    Ref<IDbResultSet> rs = Connection->CreateStatement()->ExecuteQuery(
        "SELECT file FROM pragma_database_list WHERE name = 'main'");
    const std::string file = rs->Next() ? rs->GetString(1) : std::string();
    return file.substr(0, file.rfind('/'));
  }
  bool Ado() const { return GetParam().Name.rfind("Ado", 0) == 0; }
};

// `o.w` of an attached database is that table, not the main one's `w`.
// Over ADO the ODBC driver's catalog cannot tell an attached database's
// tables from the main one's: the post is refused there.
TEST_P(SQLiteFilesTest, AnAttachedTableIsTheOneWritten) {
  const std::string attach = "ATTACH '" + Folder() + "/attached.db' AS o";
  TJudgedCase c;
  c.Name = "attached database";
  for (const std::string table : {"o.w", "main.w"})
    for (const std::string& sql :
         {"DROP TABLE IF EXISTS " + table,
          "CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, note VARCHAR(10))",
          "INSERT INTO " + table + " VALUES (1, 'x'), (2, 'x')"})
      c.Setup.push_back(sql);
  c.LayerSetup = {attach};
  c.Select = "SELECT id, note FROM o.w ORDER BY id";
  c.Watched = {"SELECT id, note FROM o.w ORDER BY id", "SELECT id, note FROM main.w ORDER BY id"};
  c.Before = "1|x";
  c.Edited = "1|y";
  c.Outcome = Ado() ? TJudgedCase::kRefused : TJudgedCase::kPosts;
  RunCases({c}, {attach});
}

// A keyless column without a declared type holds the integer 1 in one row
// and the text '1' in the other: an edit or a delete of the text's row
// reaches that row alone, or is refused.
TEST_P(SQLiteFilesTest, AnIntegerAndItsTextAreTwoRows) {
  TJudgedCase c;
  c.Name = "integer and text";
  c.Setup = {"DROP TABLE IF EXISTS cf_untyped", "CREATE TABLE cf_untyped (v, note VARCHAR(10))",
             "INSERT INTO cf_untyped VALUES (1, 'x'), ('1', 'x')"};
  c.Select = "SELECT v, note FROM cf_untyped ORDER BY rowid";
  c.Row = 2;
  c.Watched = {"SELECT typeof(v), v, note FROM cf_untyped ORDER BY rowid"};
  c.Before = "text|1|x";
  c.Edited = "text|1|y";
  c.Outcome = Ado() ? TJudgedCase::kEither : TJudgedCase::kPosts;
  RunCases({c});
}

// A blob stored in a column declared as text, or without a type, reads
// byte for byte with every getter that gives bytes, on the native and on
// the cached result.
TEST_P(SQLiteFilesTest, ABlobInATextColumnGivesItsBytesOnEveryGetter) {
  // The ODBC driver hands such a blob as the text of its literal.
  if (Ado()) GTEST_SKIP() << "the ODBC driver does not hand the bytes";
  Judge->Run("DROP TABLE IF EXISTS cf_blob_text");
  Judge->Run("CREATE TABLE cf_blob_text (id INTEGER PRIMARY KEY, t TEXT, u)");
  Judge->Run("INSERT INTO cf_blob_text VALUES (1, X'41FF0042', X'41FF0042')");
  ASSERT_EQ(Judge->Rows("SELECT typeof(t), typeof(u) FROM cf_blob_text"),
            std::vector<std::string>{"blob|blob"});
  const std::string bytes("A\xFF\0B", 4);
  auto text = [](const TByteDynArray& value) {
    return std::string(reinterpret_cast<const char*>(value.data()), value.size());
  };
  for (bool updatable : {false, true}) {
    for (int column : {2, 3}) {
      SCOPED_TRACE(std::string(updatable ? "cached" : "native") +
                   (column == 2 ? ", TEXT" : ", no type"));
      Ref<IDbResultSet> rs = Open("SELECT id, t, u FROM cf_blob_text", updatable);
      ASSERT_TRUE(rs->Next());
      try {
        EXPECT_EQ(text(rs->GetBytes(column)), bytes);
        std::unique_ptr<TStream> stream = rs->GetBinaryStream(column);
        ASSERT_TRUE(stream);
        std::string streamed(static_cast<size_t>(stream->Size()), '\0');
        stream->Read(streamed.data(), static_cast<int32_t>(streamed.size()));
        EXPECT_EQ(streamed, bytes);
        Ref<IDbBlob> blob = rs->GetBlob(column);
        ASSERT_TRUE(blob);
        EXPECT_EQ(text(blob->GetBytes()), bytes);
      } catch (const EDbSQLException& e) {
        ADD_FAILURE() << e.Message();
      }
    }
  }
}

std::vector<TEngineProfile> SQLiteEngines() {
  std::vector<TEngineProfile> profiles;
  for (const TEngineProfile& profile : EngineProfiles())
    if (FamilyOf(profile) == "SQLite") profiles.push_back(profile);
  return profiles;
}

INSTANTIATE_TEST_SUITE_P(Engines, SQLiteFilesTest, testing::ValuesIn(SQLiteEngines()),
                         [](const testing::TestParamInfo<TEngineProfile>& info) {
                           return info.param.Name;
                         });

}  // namespace sqlite_conformance
