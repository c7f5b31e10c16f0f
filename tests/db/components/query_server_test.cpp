// The read-only query dataset against the test server: what it opens, its
// field definitions, navigation and bookmarks, lazy fetching, refreshing,
// parameters, ExecSQL, its errors and the lifetime of its connection.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/components/component_classes.h"
#include "db/components/database_error.h"
#include "db/components/sql_processor.h"
#include "db/core/expression.h"
#include "db/dbc/sql_exception.h"
#include "platform/data/data_source.h"
#include "platform/data/field_defs.h"
#include "platform/rtl/hour_glass.h"
#include "platform/rtl/streams.h"
#include "tests/db/components/query_support.h"

namespace {

// SELECT, SHOW and an empty LIMIT all open; SHOW's TEXT columns read
// through AsString.
TEST_F(QueryServerTest, OpensSelectsShowsAndEmptyResults) {
  struct Case {
    const char* SQL;
    std::vector<std::string> FieldNames;
    int Records;
  };
  const Case cases[] = {
      {"select id, name from q_items where id > 3", {"id", "name"}, 2},
      {"show tables like 'q\\_it%'", {"Tables_in_mxt_components (q\\_it%)"}, 1},
      {"show columns from q_items", {"Field", "Type", "Null", "Key", "Default", "Extra"}, 4},
      {"select * from q_items limit 1,0", {"id", "name", "price", "note"}, 0},
  };
  for (const Case& c : cases) {
    Open(c.SQL);
    std::vector<std::string> names;
    query_.GetFieldNames(names);
    EXPECT_EQ(names, c.FieldNames) << c.SQL;
    EXPECT_EQ(query_.RecordCount(), c.Records) << c.SQL;
    EXPECT_EQ(query_.IsEmpty(), c.Records == 0) << c.SQL;
  }
  Open("show columns from q_items");
  EXPECT_EQ(Column("Type"),
            (std::vector<std::string>{"int(11)", "varchar(20)", "decimal(10,2)", "text"}));
  EXPECT_EQ(query_.FieldByName("Type")->DataType(), ftMemo);
}

// String fields read their record's text as it is: null apart from empty,
// the code page's letters, and the text of the record the dataset is on.
TEST_F(QueryServerTest, StringFieldsReadTheirRecordsText) {
  Open(
      "select 1 k, cast(null as char(5)) n, '' e, 'Žluťoučký kůň' c "
      "union all select 2, 'abc', '', 'x' order by k");
  TField* n = query_.FieldByName("n");
  TField* e = query_.FieldByName("e");
  TField* c = query_.FieldByName("c");
  ASSERT_EQ(c->DataType(), ftString);
  EXPECT_TRUE(n->IsNull());
  EXPECT_EQ(n->AsString(), "");
  EXPECT_FALSE(e->IsNull());
  EXPECT_EQ(e->AsString(), "");
  EXPECT_EQ(c->AsString(), "\x8Elu\x9Dou\xE8k\xFD k\xF9\xF2");  // cp1250
  query_.Next();
  EXPECT_EQ(n->AsString(), "abc");
  EXPECT_EQ(c->AsString(), "x");
  query_.Prior();
  EXPECT_EQ(c->AsString(), "\x8Elu\x9Dou\xE8k\xFD k\xF9\xF2");  // cp1250
}

// A TEXT column reads each record's own text, row after row and back again,
// whatever the lengths of the texts before it: long after short, short
// after long, empty apart from null, zero bytes kept; a stream over the
// value gives the same text.
TEST_F(QueryServerTest, TextColumnsReadEachRecordsOwnText) {
  const std::vector<std::string> texts = {
      std::string(300, 'a'), "", "b", std::string(1000, 'c'), std::string("x\0y", 3),
      std::string(40, 'd')};
  // The text as a hexadecimal literal (NULL for the second).
  auto literal = [](size_t i, const std::string& text) {
    if (i == 1) return std::string("NULL");
    std::string hex = "0x";
    for (const unsigned char c : text)
      hex += "0123456789abcdef"[c >> 4], hex += "0123456789abcdef"[c & 15];
    return text.empty() ? std::string("''") : hex;
  };
  Execute(observer_, "DELETE FROM q_items");
  for (size_t i = 0; i < texts.size(); ++i)
    Execute(observer_, "INSERT INTO q_items VALUES (" + std::to_string(i + 1) + ", 'n', 1, " +
                           literal(i, texts[i]) + ")");
  Execute(observer_, "INSERT INTO q_items VALUES (9, 'n', 1, '')");
  auto expected = texts;
  expected.push_back("");
  for (const bool forwardOnly : {true, false}) {
    query_.Close();
    query_.SetForwardOnly(forwardOnly);
    Open("select id, note from q_items order by id");
    TField* note = query_.FieldByName("note");
    ASSERT_EQ(note->DataType(), ftMemo);
    std::vector<std::string> read;
    for (; !query_.Eof(); query_.Next()) {
      read.push_back(note->AsString());
      const bool isNull = query_.FieldByName("id")->AsInteger() == 2;
      EXPECT_EQ(note->IsNull(), isNull) << read.size();
      std::unique_ptr<TStream> stream(query_.CreateBlobStream(note, bmRead));
      std::string streamed(static_cast<size_t>(stream->Size()), '\0');
      if (!streamed.empty())
        stream->ReadBuffer(streamed.data(), static_cast<int32_t>(streamed.size()));
      EXPECT_EQ(streamed, read.back()) << read.size();
    }
    EXPECT_EQ(read, expected) << forwardOnly;
    if (forwardOnly) continue;
    std::vector<std::string> back;
    for (query_.Last(); !query_.Bof(); query_.Prior()) back.insert(back.begin(), note->AsString());
    EXPECT_EQ(back, expected);
  }
  query_.Close();
  query_.SetForwardOnly(false);
}

TEST_F(QueryServerTest, FieldDefinitionsComeFromTheResultsMetadata) {
  Open("select id, id, id, name, price from q_items");
  std::vector<std::string> names;
  query_.GetFieldNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{"id", "id_1", "id_2", "name", "price"}));
  const TFieldDef* name = query_.FieldDefs()->Find("name");
  EXPECT_EQ(name->DataType(), ftString);
  EXPECT_EQ(name->Size(), 20);
  EXPECT_TRUE(name->Required());
  EXPECT_EQ(name->FieldNo(), 4);
  const TFieldDef* id = query_.FieldDefs()->Find("id_2");
  EXPECT_EQ(id->Size(), 0);
  EXPECT_EQ(id->FieldNo(), 3);
  EXPECT_FALSE(query_.FieldDefs()->Find("price")->Required());
  // Definitions are also read while the dataset is closed.
  query_.Close();
  query_.SQL()->SetText("select name as n, count(*) as c from q_items group by name");
  query_.FieldDefs()->Update();
  ASSERT_EQ(query_.FieldDefs()->Count(), 2);
  EXPECT_EQ(query_.FieldDefs()->Items(1)->DataType(), ftLargeint);
  EXPECT_FALSE(query_.Active());
}

TEST_F(QueryServerTest, NavigationMovesThroughTheRows) {
  Open("select id, name from q_items order by id");
  EXPECT_TRUE(query_.Bof());
  EXPECT_EQ(query_.RecNo(), 1);
  EXPECT_EQ(Column("id"), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  EXPECT_TRUE(query_.Eof());
  query_.Last();
  EXPECT_EQ(query_.FieldByName("id")->AsInteger(), 5);
  EXPECT_EQ(query_.RecNo(), 5);
  query_.Prior();
  query_.Prior();
  EXPECT_EQ(query_.FieldByName("name")->AsString(), "oves");
  EXPECT_EQ(query_.RecNo(), 3);
  query_.SetRecNo(2);
  EXPECT_EQ(query_.FieldByName("name")->AsString(), "Žito");
  query_.SetRecNo(99);  // beyond the end: the last record
  EXPECT_EQ(query_.RecNo(), 5);
  query_.SetRecNo(0);  // before the start: the first record
  EXPECT_EQ(query_.RecNo(), 1);
  query_.First();
  query_.Prior();
  EXPECT_TRUE(query_.Bof());
  EXPECT_EQ(query_.RecordCount(), 5);
  // Scroll events frame every move.
  std::vector<std::string> events;
  query_.BeforeScroll = [&](TDataSet*) { events.push_back("before"); };
  query_.AfterScroll = [&](TDataSet*) {
    events.push_back("after " + query_.FieldByName("id")->AsString());
  };
  query_.SetRecNo(4);
  query_.Next();
  EXPECT_EQ(events, (std::vector<std::string>{"before", "after 4", "before", "after 5"}));
}

TEST_F(QueryServerTest, BookmarksFindTheirRowsAlsoAfterARefresh) {
  Open("select id, name from q_items order by id");
  query_.SetRecNo(2);
  const TBookmarkStr second = query_.Bookmark();
  query_.SetRecNo(5);
  const TBookmarkStr fifth = query_.Bookmark();
  EXPECT_EQ(second.size(), 4u);
  EXPECT_EQ(query_.CompareBookmarks(second, fifth), -1);
  EXPECT_EQ(query_.CompareBookmarks(fifth, second), 1);
  EXPECT_EQ(query_.CompareBookmarks(second, TBookmark()), 0);
  query_.SetBookmark(second);
  EXPECT_EQ(query_.FieldByName("id")->AsInteger(), 2);

  // After a refresh from the second record only two rows are fetched; the
  // bookmark of the fifth still finds it.
  Execute(observer_, "UPDATE q_items SET name = 'lnička' WHERE id = 5");
  query_.Refresh();
  EXPECT_EQ(query_.FieldByName("id")->AsInteger(), 2);
  EXPECT_TRUE(query_.BookmarkValid(fifth));
  query_.SetBookmark(fifth);
  EXPECT_EQ(query_.FieldByName("name")->AsString(), "lnička");
  EXPECT_EQ(query_.RecNo(), 5);

  // A bookmark of a row that no longer exists is refused.
  Execute(observer_, "DELETE FROM q_items WHERE id = 5");
  query_.Refresh();
  EXPECT_FALSE(query_.BookmarkValid(fifth));
  try {
    query_.GotoBookmark(fifth);
    ADD_FAILURE() << "a bookmark of a row that went away was found";
  } catch (const EDbDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Bookmark was not found");
  }
}

// Opening fetches what the first record needs; a record number fetches up
// to it; only Last and RecordCount fetch everything.
TEST_F(QueryServerTest, ALargeResultOpensWithoutFetchingEveryRow) {
  Open("select seq, concat('row ', seq) as t from seq_1_to_1000000");
  EXPECT_EQ(query_.Fetched(), 1);
  EXPECT_EQ(query_.FieldByName("t")->AsString(), "row 1");
  query_.SetRecNo(1000);
  EXPECT_EQ(query_.Fetched(), 1000);
  EXPECT_EQ(query_.FieldByName("t")->AsString(), "row 1000");
  query_.Last();
  EXPECT_EQ(query_.Fetched(), 1000000);
  EXPECT_EQ(query_.RecNo(), 1000000);
  EXPECT_EQ(query_.FieldByName("t")->AsString(), "row 1000000");
}

TEST_F(QueryServerTest, RefreshReturnsToTheRowWithTheSameKey) {
  Open("select id, name, price from q_items order by name");
  ASSERT_TRUE(query_.Locate("id", Variant(int32_t{3}), {}));  // jetel, len, oves
  ASSERT_EQ(query_.RecNo(), 3);
  // Another workstation adds a row that sorts first: the row is found by
  // the values of all its fields.
  Execute(observer_, "INSERT INTO q_items VALUES (6, 'brambory', 1.00, NULL)");
  query_.Refresh();
  EXPECT_EQ(query_.FieldByName("id")->AsInteger(), 3);
  EXPECT_EQ(query_.RecNo(), 4);
  // With the key named in Properties it is found also when it changed.
  query_.Properties()->SetValues("KeyFields", "id");
  Execute(observer_, "UPDATE q_items SET price = 9.99 WHERE id = 3");
  query_.Refresh();
  EXPECT_EQ(query_.FieldByName("id")->AsInteger(), 3);
  EXPECT_DOUBLE_EQ(query_.FieldByName("price")->AsFloat(), 9.99);
  query_.Properties()->Clear();

  // The row went away: the cursor stays where reopening put it, and the
  // scroll events still come.
  Execute(observer_, "DELETE FROM q_items WHERE id = 3");
  std::vector<std::string> events;
  query_.BeforeScroll = [&](TDataSet*) { events.push_back("before"); };
  query_.AfterScroll = [&](TDataSet*) { events.push_back("after"); };
  query_.Refresh();
  EXPECT_EQ(query_.RecNo(), 1);
  EXPECT_EQ(query_.FieldByName("name")->AsString(), "brambory");
  EXPECT_EQ(events.back(), "after");

  // Keys of computed columns are named so that they read back.
  Open(
      "select name, count(*), price * 2 as `double price` from q_items group by name "
      "order by name");
  query_.SetRecNo(3);
  const std::string name = query_.FieldByName("name")->AsString();
  query_.Refresh();
  EXPECT_EQ(query_.FieldByName("name")->AsString(), name);
  EXPECT_EQ(query_.RecNo(), 3);
  // The key can be given by the Properties list.
  query_.Properties()->SetValues("KeyFields", "name");
  query_.Refresh();
  EXPECT_EQ(query_.RecNo(), 3);
}

TEST_F(QueryServerTest, LocateFetchesOnlyUntilTheRowIsFound) {
  Open("select seq, concat('Řádek ', seq) as t from seq_1_to_100000");
  EXPECT_TRUE(query_.Locate("seq", Variant(int32_t{750}), {}));
  EXPECT_EQ(query_.Fetched(), 750);
  EXPECT_EQ(query_.RecNo(), 750);
  EXPECT_TRUE(query_.Locate("t", Variant(std::string("řádek 123")),
                            TLocateOptions{loCaseInsensitive, loPartialKey}));
  EXPECT_EQ(query_.FieldByName("seq")->AsInteger(), 123);
  EXPECT_FALSE(query_.Locate("t", Variant(std::string("řádek 123")), {}));
  EXPECT_EQ(query_.FieldByName("seq")->AsInteger(), 123);  // stays
  EXPECT_TRUE(query_.Locate("seq;t", VarArrayOf({Variant(int32_t{9}), Variant("Řádek 9")}), {}));
  EXPECT_EQ(query_.RecNo(), 9);
  try {
    query_.Locate("seq;t", Variant(int32_t{9}), {});
    ADD_FAILURE() << "one value for two fields was taken";
  } catch (const EDbDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Incorrect number of search field values");
  }
}

TEST_F(QueryServerTest, ParametersAreBoundByName) {
  query_.SQL()->SetText("select id, name from q_items where name = :name or id = :id order by id");
  ASSERT_EQ(query_.Params()->Count(), 2);
  query_.ParamByName("name")->SetAsString("ŘEPKA");
  query_.ParamByName("id")->SetAsInteger(1);
  query_.Open();
  EXPECT_EQ(Column("id"), (std::vector<std::string>{"1", "4"}));
  // Values of names that remain survive a change of the text.
  query_.SQL()->SetText("select id from q_items where id = :id or id = :other order by id");
  EXPECT_EQ(query_.ParamByName("id")->AsInteger(), 1);
  EXPECT_TRUE(query_.ParamByName("other")->IsNull());
  query_.Open();
  EXPECT_EQ(Column("id"), std::vector<std::string>{"1"});
  // A small integer outside its range is refused before anything runs.
  query_.Close();
  query_.ParamByName("other")->SetAsSmallInt(40000);
  EXPECT_THROW(query_.Open(), ERangeError);
  EXPECT_FALSE(query_.Active());
  // A user's quote is a value, never SQL.
  query_.Close();
  query_.ParamByName("other")->SetAsString("x' or '1'='1");
  query_.Open();
  EXPECT_EQ(Column("id"), std::vector<std::string>{"1"});

  // A parameter named like a field of the data source's dataset takes that
  // field's value.
  TDbReadOnlyQuery master(nullptr);
  master.SetConnection(&connection_);
  master.SQL()->SetText("select 4 as id");
  TDataSource source(nullptr);
  source.SetDataSet(&master);
  master.Open();
  query_.Close();
  query_.SetDataSource(&source);
  query_.Open();
  EXPECT_EQ(Column("id"), std::vector<std::string>{"4"});
  // A link that would make a circle is refused.
  TDataSource own(nullptr);
  own.SetDataSet(&query_);
  EXPECT_THROW(query_.SetDataSource(&own), EDbDatabaseError);
  query_.SetDataSource(nullptr);
}

TEST_F(QueryServerTest, ExecSQLRunsTheStatementAndCountsRows) {
  query_.SQL()->SetText("update q_items set price = price + :delta where id > :from");
  query_.ParamByName("delta")->SetAsFloat(0.5);
  query_.ParamByName("from")->SetAsInteger(3);
  query_.ExecSQL();
  EXPECT_EQ(query_.RowsAffected(), 2);
  EXPECT_EQ(QueryValue(observer_, "select price from q_items where id = 5"), "5.25");
  query_.ExecSQL();  // the prepared statement runs again
  EXPECT_EQ(QueryValue(observer_, "select price from q_items where id = 5"), "5.75");
  // The dataset's list keeps ";" in its one statement, so a second statement
  // never reaches the server as one.
  query_.SQL()->SetText("delete from q_items where id = 1; delete from q_items");
  EXPECT_THROW(query_.ExecSQL(), EDbSQLException);
  EXPECT_EQ(QueryValue(observer_, "select count(*) from q_items"), "5");
}

// The layer's own errors, and the server's code and message for the
// server's.
TEST_F(QueryServerTest, ErrorsInTheLayersWords) {
  struct Case {
    const char* Name;
    std::function<void(TProbeQuery&)> Act;
    std::string Message;
  };
  const Case cases[] = {
      {"no connection",
       [](TProbeQuery& q) {
         q.SetConnection(nullptr);
         q.SQL()->SetText("select 1");
         q.Open();
       },
       "Database connection component is not assigned"},
      {"ExecSQL without connection",
       [](TProbeQuery& q) {
         q.SetConnection(nullptr);
         q.SQL()->SetText("select 1");
         q.ExecSQL();
       },
       "Database connection component is not assigned"},
      {"empty text",
       [](TProbeQuery& q) {
         q.SQL()->SetText(" \r\n ");
         q.Open();
       },
       "SQL Query is empty"},
      {"no result",
       [](TProbeQuery& q) {
         q.SQL()->SetText("do 1");
         q.Open();
       },
       "Can not open a Resultset"},
      {"field write",
       [](TProbeQuery& q) {
         q.SQL()->SetText("select id from q_items");
         q.Open();
         q.FieldByName("id")->SetAsInteger(3);
       },
       "Operation is not allowed in READ ONLY mode"},
      {"delete",
       [](TProbeQuery& q) {
         q.SQL()->SetText("select id from q_items");
         q.Open();
         q.Delete();
       },
       "Operation is not allowed in READ ONLY mode"},
      {"edit",
       [](TProbeQuery& q) {
         q.SQL()->SetText("select id from q_items");
         q.Open();
         q.Edit();
       },
       "Q: Cannot modify a read-only dataset"},
      {"RecNo of a closed dataset", [](TProbeQuery& q) { q.SetRecNo(3); },
       "Q: Operation is not allowed for closed dataset"},
      {"forward only",
       [](TProbeQuery& q) {
         q.SetForwardOnly(true);
         q.SQL()->SetText("select id from q_items");
         q.Open();
         q.Next();
         q.First();
       },
       "Operation is not allowed in FORWARD ONLY mode"},
  };
  for (const Case& c : cases) {
    TProbeQuery query(nullptr);
    query.SetName("Q");
    query.SetConnection(&connection_);
    try {
      c.Act(query);
      ADD_FAILURE() << c.Name << ": nothing raised";
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.Message(), c.Message) << c.Name;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.Message) << c.Name;
    }
    EXPECT_EQ(SqlHourGlassDepth(), 0) << c.Name;
  }
  // The server's errors keep its code and message; a failed open leaves the
  // dataset closed.
  query_.SQL()->SetText("select nosuch from q_items");
  try {
    query_.Open();
    ADD_FAILURE() << "an unknown column opened";
  } catch (const EDbSQLException& e) {
    EXPECT_EQ(e.ErrorCode(), 1054);
    EXPECT_NE(e.Message().find("Unknown column 'nosuch'"), std::string::npos) << e.Message();
  }
  EXPECT_FALSE(query_.Active());
  EXPECT_EQ(SqlHourGlassDepth(), 0);
}

// Walking a result the client holds whole waits on nothing: no SQL-wait
// cursor per row. A streamed result fetches its rows from the server while
// the walk goes on and shows it for each of them.
TEST_F(QueryServerTest, WaitCursorShowsWhileRowsComeFromTheServer) {
  const struct {
    const char* Property;
    int Rows;
    bool ShownPerRow;
  } cases[] = {{"useresult=false", 5, false}, {"useresult=true", 5, true}};
  int shown = 0;
  TScreenCursorKind current = sckDefault;
  SetScreenCursorService({[&] { return current; },
                          [&](TScreenCursorKind cursor) {
                            if (cursor == sckSQLWait) ++shown;
                            current = cursor;
                          }});
  for (const auto& c : cases) {
    query_.Close();
    query_.Properties()->Clear();
    query_.Properties()->Add(c.Property);
    query_.SetForwardOnly(true);
    Open("select id from q_items order by id");
    shown = 0;
    int rows = 0;
    for (; !query_.Eof() && rows <= c.Rows; query_.Next()) ++rows;
    EXPECT_EQ(rows, c.Rows) << c.Property;
    if (c.ShownPerRow)
      EXPECT_GE(shown, c.Rows - 1) << c.Property;
    else
      EXPECT_EQ(shown, 0) << c.Property;
    EXPECT_EQ(SqlHourGlassDepth(), 0) << c.Property;
    query_.Close();
  }
  SetScreenCursorService({});
}

// Disconnecting closes the dataset; a connection component that goes away
// lets the dataset go; a dataset moves to another component.
TEST_F(QueryServerTest, ConnectionComponentLifetimes) {
  Open("select id from q_items");
  connection_.Disconnect();
  EXPECT_FALSE(query_.Active());
  query_.Open();  // connects again
  EXPECT_TRUE(connection_.Connected());

  auto other = std::make_unique<TDbConnection>(nullptr);
  SetUpForTestServer(*other);
  query_.SetConnection(other.get());
  EXPECT_FALSE(query_.Active());
  query_.Open();
  connection_.Disconnect();  // no longer this dataset's component
  EXPECT_TRUE(query_.Active());
  other.reset();
  EXPECT_FALSE(query_.Active());
  EXPECT_EQ(query_.Connection(), nullptr);
  EXPECT_THROW(query_.Open(), EDbDatabaseError);
}

}  // namespace

namespace {

// A filter expression's variables take the current row's values of the
// fields they name; a name that is no field stays unbound.
TEST_F(QueryServerTest, FilterVariablesTakeTheRowsValues) {
  Open("select id, name, price from q_items order by id");
  Ref<IDbExpression> expression(new TDbExpression());
  expression->SetTokenizer(SharedSqlTokenizer());
  expression->SetExpression("name = 'Žito' and price > 7 or nosuch = 1");
  const std::vector<TField*> bound = BindFilterFields(&query_, expression.Get());
  ASSERT_EQ(bound.size(), 3u);
  EXPECT_EQ(bound[0], query_.FieldByName("name"));
  EXPECT_EQ(bound[2], nullptr);
  std::vector<std::string> accepted;
  while (!query_.Eof()) {
    LoadFilterVariables(bound, query_.ResultSet().Get(), expression->GetDefaultVariables().Get(),
                        false);
    if (expression->GetVariantManager()->ToBoolean(expression->Evaluate()))
      accepted.push_back(query_.FieldByName("id")->AsString());
    query_.Next();
  }
  EXPECT_EQ(accepted, std::vector<std::string>{"2"});
}

// A detail row matches its master's key: floating-point keys are compared
// in double precision (a single-precision reading of 1234.56 is off by more
// than the tolerance), 64-bit keys in full.
TEST_F(QueryServerTest, DetailRowsMatchTheirMastersKeys) {
  TDbReadOnlyQuery master(nullptr);
  master.SetConnection(&connection_);
  master.SQL()->SetText(
      "select 1234.56e0 as k, 5000000000 as big, 7 as i, 'Řepka' as t, 1234.57e0 as other");
  master.Open();
  Open("select 1234.56e0 as k, 5000000000 as big, 7 as i, 'Řepka' as t");
  struct Case {
    const char* Detail;
    const char* Master;
    bool Matches;
  };
  const Case cases[] = {
      {"k", "k", true}, {"k", "other", false}, {"big", "big", true},
      {"i", "i", true}, {"t", "t", true},      {"i", "big", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchMasterField(query_.FieldByName(c.Detail), query_.ResultSet().Get(),
                               master.FieldByName(c.Master)),
              c.Matches)
        << c.Detail << " / " << c.Master;
}

}  // namespace

namespace {

// Calculated fields live in the record buffers beside the data fields:
// computed for every record, found by Locate; old and new values of a
// read-only record are its values.
TEST_F(QueryServerTest, CalculatedFieldsAndValueStates) {
  query_.SQL()->SetText("select id, name, price from q_items order by id");
  query_.FieldDefs()->Update();
  for (const char* name : {"id", "name", "price"})
    query_.FieldDefs()->Find(name)->CreateField(&query_);
  TField* label = CreateFieldOfType(ftString, &query_);
  label->SetFieldName("label");
  label->SetSize(30);
  label->SetFieldKind(fkCalculated);
  label->SetDataSet(&query_);
  int calculations = 0;
  query_.OnCalcFields = [&](TDataSet* dataset) {
    ++calculations;
    dataset->FieldByName("label")->SetAsString(dataset->FieldByName("name")->AsString() + " #" +
                                               dataset->FieldByName("id")->AsString());
  };
  query_.Open();
  EXPECT_EQ(label->AsString(), "jetel #1");
  EXPECT_EQ(Column("label"),
            (std::vector<std::string>{"jetel #1", "Žito #2", "oves #3", "ŘEPKA #4", "len #5"}));
  EXPECT_GE(calculations, 5);
  EXPECT_TRUE(query_.Locate("label", Variant("oves #3"), {}));
  EXPECT_EQ(query_.FieldByName("id")->AsInteger(), 3);
  EXPECT_TRUE(
      query_.Locate("label", Variant("řepka"), TLocateOptions{loCaseInsensitive, loPartialKey}));
  EXPECT_EQ(query_.FieldByName("id")->AsInteger(), 4);
  EXPECT_EQ(query_.FieldByName("price")->OldValue(), Variant(31.0));
  EXPECT_EQ(query_.FieldByName("name")->NewValue(), Variant(std::string("ŘEPKA")));
}

// A persistent field must fit its column: another base type raises; a
// string field may stand for a wide-string column and the other way round.
TEST_F(QueryServerTest, PersistentFieldsMustFitTheirColumns) {
  query_.SQL()->SetText("select id, name from q_items");
  TField* name = CreateFieldOfType(ftInteger, &query_);
  name->SetFieldName("name");
  name->SetDataSet(&query_);
  try {
    query_.Open();
    ADD_FAILURE() << "an integer field was bound to a text column";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Type mismatch for field 'name', expecting: Integer actual: String");
  }
  EXPECT_FALSE(query_.Active());
  delete name;
  TField* wide = CreateFieldOfType(ftWideString, &query_);
  wide->SetFieldName("name");
  wide->SetDataSet(&query_);
  query_.Open();
  EXPECT_EQ(wide->AsString(), "jetel");
}

// With doSmartOpen a statement without a result set runs on Open and leaves
// the dataset open without rows; a query opens as usual.
TEST_F(QueryServerTest, SmartOpenRunsStatementsWithoutResult) {
  query_.SetOptions(TDbDatasetOptions{doCalcDefaults, doSmartOpen});
  Open("update q_items set price = 1 where id = 1");
  EXPECT_TRUE(query_.Active());
  EXPECT_TRUE(query_.IsEmpty());
  EXPECT_EQ(QueryValue(observer_, "select price from q_items where id = 1"), "1.00");
  EXPECT_THROW(query_.First(), EDbDatabaseError);
  EXPECT_EQ(query_.RecordCount(), 0);
  Open("select id from q_items where id = 2");
  EXPECT_EQ(query_.FieldByName("id")->AsInteger(), 2);
}

}  // namespace

namespace {

// A query and a script runner read from a form description: created by
// class name, their properties set by name (the SQL lines, options, stored
// parameters, the connection), opened after loading.
TEST_F(QueryServerTest, ComponentsLoadFromFormProperties) {
  RegisterDbComponentClasses();
  TParams stored;
  stored.CreateParam(ftInteger, "id", ptInput)->SetAsInteger(4);
  const std::string paramData = stored.WriteData();

  TComponent form(nullptr);
  auto* query =
      static_cast<TDbReadOnlyQuery*>(CreateComponentByClassName("TDbReadOnlyQuery", &form));
  auto* processor =
      static_cast<TDbSQLProcessor*>(CreateComponentByClassName("TDbSQLProcessor", &form));
  EXPECT_EQ(GetPropText(query, "Options"), "[doCalcDefaults]");
  EXPECT_FALSE(GetPropInfo(query, "ParamData")->IsStored(query));
  EXPECT_EQ(GetPropText(processor, "DelimiterType"), "dtDefault");
  LoadComponent(&form, [&] {
    GetPropInfo(query, "Connection")->SetObject(query, &connection_);
    static_cast<TStrings*>(GetPropInfo(query, "SQL")->GetObject(query))
        ->SetText("select name from q_items where id = :id");
    SetPropText(query, "ParamData", paramData);
    SetPropText(query, "Options", "[doCalcDefaults,doSmartOpen]");
    SetPropText(query, "Active", "True");
    EXPECT_FALSE(query->Active());  // not while reading
    GetPropInfo(processor, "Connection")->SetObject(processor, &connection_);
    SetPropText(processor, "ParamCheck", "False");
    SetPropText(processor, "DelimiterType", "dtGo");
  });
  ASSERT_TRUE(query->Active());
  EXPECT_EQ(query->FieldByName("name")->AsString(), "ŘEPKA");
  EXPECT_EQ(GetPropText(query, "Options"), "[doCalcDefaults,doSmartOpen]");
  EXPECT_TRUE(GetPropInfo(query, "ParamData")->IsStored(query));
  EXPECT_EQ(GetPropText(query, "ParamData"), paramData);
  EXPECT_FALSE(processor->ParamCheck());
  EXPECT_EQ(processor->DelimiterType(), dtGo);
  processor->Script()->SetText("update q_items set name = 'x:y' where id = 5\r\ngo\r\n");
  processor->Execute();
  EXPECT_EQ(QueryValue(observer_, "select name from q_items where id = 5"), "x:y");
}

}  // namespace
