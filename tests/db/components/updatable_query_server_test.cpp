// The updatable query against the test server: each edit operation as a
// second connection sees it, failed posts, cancelling, and cached updates
// with their single transaction.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/streams.h"
#include "tests/db/components/updatable_query_support.h"

namespace {

TEST_F(UpdatableQueryTest, EachEditReachesTheServerAtOnce) {
  Open();
  EXPECT_FALSE(query_.ReadOnly());

  query_.SetRecNo(3);
  query_.Edit();
  query_.FieldByName("odruda")->SetAsString("Žatecký poloraný");
  query_.FieldByName("cena")->SetAsFloat(1234.56);
  query_.Post();
  EXPECT_EQ(Server("odruda")[2], "Žatecký poloraný");
  EXPECT_EQ(Server("cena")[2], "1234.56");

  // Insert puts the new record before the current one; append last.
  query_.SetRecNo(2);
  query_.Insert();
  query_.FieldByName("id")->SetAsInteger(7);
  query_.FieldByName("druh")->SetAsString("žito");
  query_.Post();
  EXPECT_EQ(Id(), "7");
  EXPECT_EQ(query_.RecNo(), 2);
  query_.Append();
  query_.FieldByName("id")->SetAsInteger(8);
  query_.FieldByName("druh")->SetAsString("len");
  query_.Post();
  EXPECT_EQ(Column(), (Texts{"1", "7", "2", "3", "4", "5", "6", "8"}));

  query_.InsertRecord({Variant(9), Variant(std::string("hrách"))});
  query_.AppendRecord({Variant(10), Variant(std::string("bob")), Variant(std::string("Ó'Neil"))});
  EXPECT_EQ(Server(), (Texts{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
  EXPECT_EQ(Server("odruda").back(), "Ó'Neil");

  // Deleting the last visible record leaves the cursor on the new last one.
  query_.Last();
  query_.Delete();
  EXPECT_EQ(Id(), "8");
  query_.First();
  query_.Delete();
  EXPECT_EQ(Server(), (Texts{"2", "3", "4", "5", "6", "7", "8", "9"}));
  EXPECT_EQ(query_.RecordCount(), 8);
}

TEST_F(UpdatableQueryTest, AFailedPostKeepsTheEditAndWritesNothing) {
  Open();
  // A duplicate key: the server's message, the record still in insert state.
  query_.Append();
  query_.FieldByName("id")->SetAsInteger(2);
  query_.FieldByName("druh")->SetAsString("proso");
  try {
    query_.Post();
    ADD_FAILURE() << "a duplicate key was posted";
  } catch (const EDbDatabaseError& e) {
    EXPECT_NE(e.Message().find("Duplicate entry"), std::string::npos) << e.Message();
    EXPECT_NE(e.ErrorCode(), 0);
  }
  EXPECT_EQ(query_.State(), dsInsert);
  EXPECT_EQ(query_.FieldByName("druh")->AsString(), "proso");
  query_.FieldByName("id")->SetAsInteger(11);
  query_.Post();
  EXPECT_EQ(Server("druh").back(), "proso");

  // A row another connection changed since it was read is not overwritten
  // when rows are located by all their values.
  query_.SetWhereMode(wmWhereAll);
  Open();
  Execute(observer_, "UPDATE u_odrudy SET cena = 99 WHERE id = 1");
  query_.Edit();
  query_.FieldByName("odruda")->SetAsString("Bohemia II");
  EXPECT_THROW(query_.Post(), EDbDatabaseError);
  EXPECT_EQ(query_.State(), dsEdit);
  EXPECT_EQ(query_.FieldByName("odruda")->AsString(), "Bohemia II");
  EXPECT_EQ(Server("odruda")[0], "Bohemia");
  EXPECT_EQ(Server("cena")[0], "99");
  query_.Cancel();
  EXPECT_EQ(query_.FieldByName("odruda")->AsString(), "Bohemia");
}

TEST_F(UpdatableQueryTest, CancelRestoresTheValuesShownBefore) {
  Open();
  query_.SetRecNo(4);
  query_.Edit();
  query_.FieldByName("stupen")->SetAsString("E");
  query_.FieldByName("cena")->Clear();
  query_.Cancel();
  EXPECT_TRUE(query_.FieldByName("stupen")->IsNull());
  EXPECT_EQ(query_.FieldByName("cena")->AsFloat(), 8.25);
  query_.Insert();
  query_.Cancel();
  EXPECT_EQ(Id(), "4");
  EXPECT_EQ(query_.RecordCount(), 6);
  EXPECT_EQ(Server("stupen")[3], "NULL");
}

TEST_F(UpdatableQueryTest, CachedUpdatesAreAppliedAsOneTransaction) {
  query_.SetCachedUpdates(true);
  Open();
  query_.SetRecNo(2);
  query_.Edit();
  query_.FieldByName("cena")->SetAsFloat(13.5);
  query_.Post();
  query_.SetRecNo(4);
  query_.Delete();
  query_.AppendRecord({Variant(12), Variant(std::string("lupina"))});
  // A duplicate key among them: the whole apply fails.
  query_.AppendRecord({Variant(1), Variant(std::string("vikev"))});
  EXPECT_EQ(Server(), (Texts{"1", "2", "3", "4", "5", "6"}));
  EXPECT_TRUE(query_.UpdatesPending());

  EXPECT_THROW(query_.ApplyUpdates(), EDbDatabaseError);
  EXPECT_EQ(Server(), (Texts{"1", "2", "3", "4", "5", "6"}));
  EXPECT_EQ(Server("cena")[1], "12");
  EXPECT_TRUE(query_.UpdatesPending());
  EXPECT_EQ(Column(), (Texts{"1", "2", "3", "5", "6", "12", "1"}));
  query_.SetRecNo(2);
  EXPECT_EQ(query_.UpdateStatus(), usModified);
  EXPECT_EQ(query_.FieldByName("cena")->AsFloat(), 13.5);
  EXPECT_TRUE(connection_.AutoCommit());

  // The failing row mended, everything goes in the order it was made.
  query_.Last();
  query_.Edit();
  query_.FieldByName("id")->SetAsInteger(13);
  query_.Post();
  query_.ApplyUpdates();
  EXPECT_FALSE(query_.UpdatesPending());
  EXPECT_EQ(Server(), (Texts{"1", "2", "3", "5", "6", "12", "13"}));
  EXPECT_EQ(Server("cena")[1], "13.5");
  EXPECT_EQ(query_.UpdateStatus(), usUnmodified);
}

TEST_F(UpdatableQueryTest, CancelledCachedUpdatesBringTheRowsBack) {
  query_.SetCachedUpdates(true);
  Open();
  query_.Edit();
  query_.FieldByName("druh")->SetAsString("špalda");
  query_.Post();
  query_.SetRecNo(2);
  query_.Delete();
  query_.AppendRecord({Variant(14), Variant(std::string("mák"))});
  query_.CancelUpdates();
  EXPECT_FALSE(query_.UpdatesPending());
  EXPECT_EQ(Column(), (Texts{"1", "2", "3", "4", "5", "6"}));
  EXPECT_EQ(Column("druh")[0], "pšenice");
  // Switching cached updates off writes what is pending.
  query_.SetRecNo(6);
  query_.Delete();
  query_.SetCachedUpdates(false);
  EXPECT_EQ(Server(), (Texts{"1", "2", "3", "4", "5"}));
}

// Nothing pending is dropped: each way of closing is refused until the
// changes are applied or cancelled.
TEST_F(UpdatableQueryTest, PendingChangesAreNeverDroppedSilently) {
  const struct {
    const char* Name;
    std::function<void()> Act;
  } cases[] = {
      {"Close", [this] { query_.Close(); }},
      {"Refresh", [this] { query_.Refresh(); }},
      {"SQL", [this] { query_.SQL()->SetText("select 1"); }},
      {"Disconnect", [this] { connection_.Disconnect(); }},
      {"WhereMode", [this] { query_.SetWhereMode(wmWhereAll); }},
  };
  query_.SetCachedUpdates(true);
  for (const auto& c : cases) {
    Open();
    query_.Edit();
    query_.FieldByName("odruda")->SetAsString("Nová");
    query_.Post();
    try {
      c.Act();
      ADD_FAILURE() << c.Name << " dropped a pending change";
    } catch (const EDbDatabaseError& e) {
      EXPECT_EQ(e.Message(), "Cached updates are pending; apply or cancel them first") << c.Name;
    }
    EXPECT_TRUE(query_.Active()) << c.Name;
    EXPECT_TRUE(connection_.Connected()) << c.Name;
    EXPECT_TRUE(query_.UpdatesPending()) << c.Name;
    EXPECT_NE(query_.SQL()->Text().find("u_odrudy"), std::string::npos) << c.Name;
    EXPECT_EQ(query_.FieldByName("odruda")->AsString(), "Nová") << c.Name;
    query_.CancelUpdates();
  }
  query_.Close();
  EXPECT_EQ(Server("odruda")[0], "Bohemia");
}

}  // namespace

namespace {

// A memo written through its blob stream shows at once, and reaches the
// server with the post; a stream opened for reading changes nothing.
TEST_F(UpdatableQueryTest, MemosAreWrittenThroughBlobStreams) {
  Execute(observer_, "DROP TABLE IF EXISTS u_notes");
  Execute(observer_, "CREATE TABLE u_notes (id INT PRIMARY KEY, note TEXT)");
  Execute(observer_, "INSERT INTO u_notes VALUES (1, 'stará'), (2, NULL)");
  Open("select * from u_notes order by id");
  TField* note = query_.FieldByName("note");
  query_.Edit();
  std::unique_ptr<TStream>(query_.CreateBlobStream(note, bmRead)).reset();
  EXPECT_EQ(note->AsString(), "stará");
  EXPECT_FALSE(query_.Modified());
  {
    std::unique_ptr<TStream> stream(query_.CreateBlobStream(note, bmWrite));
    const std::string text = "nová poznámka; 'uvozovky'";
    stream->WriteBuffer(text.data(), static_cast<int32_t>(text.size()));
  }
  EXPECT_EQ(note->AsString(), "nová poznámka; 'uvozovky'");
  EXPECT_TRUE(query_.Modified());
  query_.Post();
  EXPECT_EQ(QueryValue(observer_, "select note from u_notes where id = 1"),
            "nová poznámka; 'uvozovky'");
}

// Deleted rows of cached updates show only when asked for.
TEST_F(UpdatableQueryTest, ShowRecordTypesChoosesByUpdateStatus) {
  query_.SetCachedUpdates(true);
  Open();
  query_.SetRecNo(2);
  query_.Delete();
  query_.Edit();
  query_.FieldByName("cena")->SetAsFloat(1);
  query_.Post();
  const struct {
    TUpdateStatusSet Types;
    Texts Ids;
  } cases[] = {
      {{usUnmodified, usModified, usInserted}, {"1", "3", "4", "5", "6"}},
      {{usUnmodified, usModified, usInserted, usDeleted}, {"1", "2", "3", "4", "5", "6"}},
      {{usModified, usDeleted}, {"2", "3"}},
  };
  for (const auto& c : cases) {
    query_.SetShowRecordTypes(c.Types);
    EXPECT_EQ(Column(), c.Ids);
  }
  query_.CancelUpdates();
}

// A text with a zero byte in it (a price note pasted from elsewhere) is kept
// whole: read by the datasets, edited and inserted through one, and read and
// edited through a cached result set, as the server holds it.
TEST_F(UpdatableQueryTest, TextsWithAZeroByteKeepTheirLengthOnEveryPath) {
  using namespace std::string_literals;
  Execute(observer_,
          "UPDATE u_odrudy SET odruda = CONCAT('cena', CHAR(0), ' dohodou'), "
          "stupen = CONCAT(CHAR(0), 'E') WHERE id = 1");
  const std::string note = "cena\0 dohodou"s;

  TDbReadOnlyQuery readOnly(nullptr);
  readOnly.SetConnection(&connection_);
  readOnly.SQL()->SetText("select * from u_odrudy order by id");
  readOnly.Open();
  Open();
  for (TDataSet* dataSet : {static_cast<TDataSet*>(&readOnly), static_cast<TDataSet*>(&query_)}) {
    SCOPED_TRACE(dataSet == &query_ ? "updatable" : "read-only");
    EXPECT_EQ(dataSet->FieldByName("odruda")->AsString(), note);
    EXPECT_EQ(dataSet->FieldByName("stupen")->AsString(), "\0E"s);
    EXPECT_EQ(dataSet->FieldByName("odruda")->Value().AsString(), note);
  }

  query_.Edit();
  query_.FieldByName("odruda")->SetAsString("nová\0poznámka\0"s);
  query_.FieldByName("stupen")->SetAsString("K\0"s);
  EXPECT_EQ(query_.FieldByName("odruda")->AsString(), "nová\0poznámka\0"s);
  query_.Post();
  query_.Append();
  query_.FieldByName("id")->SetAsInteger(7);
  query_.FieldByName("druh")->SetAsString("\0"s);
  query_.Post();
  EXPECT_EQ(Server("odruda")[0], "nová\0poznámka\0"s);
  EXPECT_EQ(Server("HEX(stupen)")[0], "4B00");
  EXPECT_EQ(Server("HEX(druh)")[6], "00");
  // A text longer than the field's column is refused at once, zero bytes
  // counted, and never cut; the record keeps its value.
  query_.First();
  query_.Edit();
  EXPECT_THROW(query_.FieldByName("stupen")->SetAsString("\0\0\0\0"s), EDbDatabaseError);
  EXPECT_EQ(query_.FieldByName("stupen")->AsString(), "K\0"s);
  query_.FieldByName("stupen")->SetAsString("\0\0"s);
  query_.Post();
  EXPECT_EQ(Server("HEX(stupen)")[0], "0000");
  Open();
  EXPECT_EQ(query_.FieldByName("odruda")->AsString(), "nová\0poznámka\0"s);
  query_.Last();
  EXPECT_EQ(query_.FieldByName("druh")->AsString(), "\0"s);

  // The result sets the datasets are made of: a stored one reads the text
  // whole, a cached one writes it whole.
  Ref<IDbStatement> statement = connection_.DbcConnection()->CreateStatement();
  statement->SetResultSetConcurrency(raUpdatable);
  Ref<IDbResultSet> result =
      statement->ExecuteQuery("select id, odruda from u_odrudy where id = 1");
  ASSERT_TRUE(result->Next());
  EXPECT_EQ(result->GetString(2), "nová\0poznámka\0"s);
  result->UpdateString(2, "\0a\0"s);
  result->UpdateRow();
  EXPECT_EQ(Server("HEX(odruda)")[0], "006100");
  EXPECT_EQ(QueryValue(observer_, "select odruda from u_odrudy where id = 1"), "\0a\0"s);
}

}  // namespace
