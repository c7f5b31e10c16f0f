// Large objects: written through oid parameters, read lazily through the
// result's blobs, rewritten in place and deleted; a second connection checks
// what the server holds.

#include <gtest/gtest.h>

#include <string>

#include "db/dbc/sql_exception.h"
#include "db/drivers/postgresql/postgresql_blob.h"
#include "platform/rtl/streams.h"
#include "tests/db/drivers/postgresql/postgresql_fixture.h"

namespace {

class PostgreSQLLargeObjectTest : public PostgreSQLServerTest {
 protected:
  void SetUp() override {
    MX_REQUIRE_PG_SERVER();
    Connection = PgConnect({"oidasblob=true"});
    Statement = Connection->CreateStatement();
    Exec({"DROP TABLE IF EXISTS lob", "CREATE TABLE lob (id INT PRIMARY KEY, o OID)"});
  }

  // Stores `content` as a new large object of row `id`; returns its oid.
  std::string Store(int id, const std::string& content) {
    Ref<IDbPreparedStatement> insert =
        Connection->PrepareStatement("INSERT INTO lob VALUES (?, ?)");
    TStringStream stream(content);
    insert->SetInt(1, id);
    insert->SetBinaryStream(2, &stream);
    EXPECT_EQ(insert->ExecuteUpdatePrepared(), 1);
    Ref<IDbResultSet> rs =
        Statement->ExecuteQuery("SELECT o FROM lob WHERE id = " + std::to_string(id));
    return rs->Next() ? std::to_string(RefCast<IDbPostgreSQLBlob>(rs->GetBlob(1))->GetBlobOid())
                      : std::string("<none>");
  }

  // The blob of row `id`, not read yet.
  Ref<IDbPostgreSQLBlob> BlobOf(int id) {
    Ref<IDbResultSet> rs =
        Statement->ExecuteQuery("SELECT o FROM lob WHERE id = " + std::to_string(id));
    EXPECT_TRUE(rs->Next());
    EXPECT_EQ(rs->GetMetadata()->GetColumnType(1), stBinaryStream);
    return RefCast<IDbPostgreSQLBlob>(rs->GetBlob(1));
  }

  // The server's copy of object `oid`: its length and its checksum.
  std::string ServerCopy(const std::string& oid) {
    return Seen("SELECT length(lo_get(" + oid + ")) || ' ' || md5(lo_get(" + oid + "))");
  }
};

TEST_F(PostgreSQLLargeObjectTest, WriteReadRewriteShorterAndDelete) {
  std::string content;
  for (int i = 0; i < 1500000; ++i) content += static_cast<char>((i * 7) % 256);
  const std::string oid = Store(1, content);
  ASSERT_NE(oid, "0");
  const std::string checksum = Seen("SELECT md5(lo_get(" + oid + "))");
  EXPECT_EQ(ServerCopy(oid), std::to_string(content.size()) + " " + checksum);

  // Read back lazily: the object is read on the first look at the content.
  Ref<IDbPostgreSQLBlob> blob = BlobOf(1);
  ASSERT_TRUE(blob);
  EXPECT_EQ(std::to_string(blob->GetBlobOid()), oid);
  EXPECT_EQ(blob->Length(), static_cast<int32_t>(content.size()));
  EXPECT_EQ(blob->GetString(), content);

  // Rewritten shorter: the same object holds exactly the new content.
  blob->SetString("short");
  blob->WriteBlob();
  EXPECT_EQ(std::to_string(blob->GetBlobOid()), oid);
  EXPECT_EQ(Seen("SELECT encode(lo_get(" + oid + "), 'escape')"), "short");
  EXPECT_EQ(BlobOf(1)->GetString(), "short");

  // Deleted: the object is gone from the server.
  Statement->ExecuteUpdate("SELECT lo_unlink(o) FROM lob WHERE id = 1");
  EXPECT_EQ(Seen("SELECT count(*) FROM pg_largeobject_metadata WHERE oid = " + oid), "0");
  // Reading a deleted object raises the server's error; the connection goes
  // on (the failed work's own transaction was rolled back).
  PgLogRecorder log;
  try {
    BlobOf(1)->GetString();
    FAIL();
  } catch (const EDbSQLException& e) {
    EXPECT_NE(e.Message().find("does not exist"), std::string::npos) << e.Message();
  }
  bool logged = false;
  for (const PgRecordedEvent& e : log.Events())
    logged = logged || (e.Message == "Read Large Object" && !e.Error.empty());
  EXPECT_TRUE(logged);
  EXPECT_EQ(Statement->ExecuteUpdate("SELECT 1"), 1);
}

// Large objects work inside the connection's own transactions too: a
// rolled-back one takes the written object with it.
TEST_F(PostgreSQLLargeObjectTest, ObjectsFollowTheConnectionsTransaction) {
  Connection->SetAutoCommit(false);
  const std::string kept = Store(1, "kept");
  Connection->Commit();
  Store(2, "dropped");
  Ref<IDbPostgreSQLBlob> blob = BlobOf(2);
  const std::string dropped = std::to_string(blob->GetBlobOid());
  EXPECT_EQ(blob->GetString(), "dropped");
  Connection->Rollback();
  EXPECT_EQ(Seen("SELECT count(*) FROM pg_largeobject_metadata WHERE oid = " + dropped), "0");
  EXPECT_EQ(Seen("SELECT encode(lo_get(" + kept + "), 'escape')"), "kept");
  Connection->SetAutoCommit(true);
  // Without oid-as-blob the same column is a number (a long: oids are
  // unsigned 32-bit).
  Ref<IDbResultSet> rs = PgConnect()->CreateStatement()->ExecuteQuery("SELECT o FROM lob");
  ASSERT_TRUE(rs->Next());
  EXPECT_EQ(rs->GetMetadata()->GetColumnType(1), stLong);
  EXPECT_EQ(std::to_string(rs->GetLong(1)), kept);
}

TEST_F(PostgreSQLLargeObjectTest, EmptyAndNullBlobs) {
  Ref<IDbPreparedStatement> insert = Connection->PrepareStatement("INSERT INTO lob VALUES (?, ?)");
  insert->SetInt(1, 1);
  insert->SetBinaryStream(2, nullptr);  // an empty blob: no object
  insert->ExecuteUpdatePrepared();
  EXPECT_EQ(Seen("SELECT o IS NULL FROM lob"), "True");
  Ref<IDbPostgreSQLBlob> blob = BlobOf(1);
  EXPECT_EQ(blob->GetBlobOid(), 0u);
  EXPECT_FALSE(blob->IsEmpty());
  EXPECT_EQ(blob->GetString(), "");
  blob->Clear();
  blob->WriteBlob();  // an empty blob writes nothing
  EXPECT_EQ(blob->GetBlobOid(), 0u);
}

// A cached result holds the rows' objects, read when asked for; a changed
// object is written back as a new one that the row then names.
TEST_F(PostgreSQLLargeObjectTest, CachedRowsHoldTheirObjects) {
  Store(1, "first content");
  Ref<IDbStatement> statement = Connection->CreateStatement();
  statement->SetResultSetConcurrency(raUpdatable);
  Ref<IDbResultSet> rs = statement->ExecuteQuery("SELECT id, o FROM lob");
  ASSERT_TRUE(rs->Next());
  EXPECT_EQ(rs->GetBlob(2)->GetString(), "first content");
  TStringStream replacement("second");
  rs->UpdateBinaryStream(2, &replacement);
  rs->UpdateRow();
  EXPECT_EQ(Seen("SELECT encode(lo_get(o), 'escape') FROM lob WHERE id = 1"), "second");
}

}  // namespace
