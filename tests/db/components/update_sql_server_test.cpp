// The update object, the sequence component and the provider operations of
// the query datasets against the test server; every write is read back
// through a second connection.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/components/component_classes.h"
#include "db/components/sequence.h"
#include "db/components/update_sql.h"
#include "db/dbc/sql_exception.h"
#include "platform/data/params.h"
#include "platform/rtl/datetime.h"
#include "tests/db/components/updatable_query_support.h"

namespace {

class UpdateSQLTest : public UpdatableQueryTest {
 protected:
  void SetUp() override {
    UpdatableQueryTest::SetUp();
    if (IsSkipped()) return;
    Execute(observer_, "DROP TABLE IF EXISTS u_log");
    Execute(observer_,
            "CREATE TABLE u_log (what VARCHAR(10), id INT, who VARCHAR(20), amount DOUBLE, "
            "big BIGINT, money DECIMAL(12,4), at DATETIME)");
  }

  // The log rows as "what id who amount big money at" texts.
  Texts Log() {
    Ref<IDbResultSet> result = observer_.DbcConnection()->CreateStatement()->ExecuteQuery(
        "select concat_ws(' ', what, id, who, amount, big, money, at) from u_log");
    Texts rows;
    while (result->Next()) rows.push_back(result->GetString(1));
    return rows;
  }

  // Values that lose digits when narrowed to a single, 32 bits or a date.
  void SetLogParams(TParams* params) {
    params->ParamByName("who")->SetAsString("Černý");
    params->ParamByName("amount")->SetAsFloat(1234.5678901);
    params->ParamByName("big")->SetDataType(ftLargeint);
    params->ParamByName("big")->SetValue(Variant(int64_t{5000000000}));
    params->ParamByName("money")->SetAsCurrency(12.3456);
    params->ParamByName("at")->SetAsDateTime(EncodeDate(2026, 12, 12) + EncodeTime(18, 45, 30, 0));
  }

  TDbUpdateSQL update_{nullptr};
};

TEST_F(UpdateSQLTest, ParametersAreTheTextsNamesOnce) {
  update_.ModifySQL()->SetText("update u_odrudy set cena = :cena where id = :OLD_id");
  update_.InsertSQL()->SetText("insert into u_odrudy (id, druh, cena) values (:id, :druh, :cena)");
  std::vector<std::string> names;
  for (int i = 0; i < update_.Params()->Count(); ++i)
    names.push_back(update_.Params()->Items(i)->Name());
  EXPECT_EQ(names, (Texts{"cena", "OLD_id", "id", "druh"}));
}

TEST_F(UpdateSQLTest, RowsAreWrittenThroughTheTextsWithFullTypes) {
  update_.ModifySQL()->SetText(
      "update u_odrudy set id = :id, odruda = :NEW_odruda where id = :OLD_id;\n"
      "insert into u_log values ('modify', :OLD_id, :who, :amount, :big, :money, :at)");
  update_.InsertSQL()->SetText("insert into u_odrudy (id, druh) values (:id, :druh)");
  SetLogParams(update_.Params());
  std::vector<std::string> events;
  update_.BeforeModifySQL = [&](TObject*) { events.push_back("before modify"); };
  update_.AfterModifySQL = [&](TObject*) { events.push_back("after modify"); };
  update_.BeforeDeleteSQL = [&](TObject*) { events.push_back("before delete"); };
  update_.AfterDeleteSQL = [&](TObject*) { events.push_back("after delete"); };
  Open();
  query_.SetUpdateObject(&update_);

  query_.SetRecNo(2);
  query_.Edit();
  query_.FieldByName("id")->SetAsInteger(20);
  query_.FieldByName("odruda")->SetAsString("Éthos II");
  query_.Post();
  EXPECT_EQ(Server(), (Texts{"1", "3", "4", "5", "6", "20"}));
  EXPECT_EQ(Server("odruda").back(), "Éthos II");
  EXPECT_EQ(Log(), (Texts{"modify 2 Černý 1234.5678901 5000000000 12.3456 2026-12-12 18:45:30"}));

  query_.AppendRecord({Variant(21), Variant(std::string("proso"))});
  EXPECT_EQ(Server().back(), "21");
  // An empty delete text writes nothing, and both events still come.
  query_.Delete();
  EXPECT_EQ(Server().back(), "21");
  EXPECT_EQ(events, (Texts{"before modify", "after modify", "before delete", "after delete"}));

  // Without the update object the driver's resolver writes again.
  query_.SetUpdateObject(nullptr);
  query_.First();
  query_.Delete();
  EXPECT_EQ(Server().front(), "3");
  EXPECT_EQ(Log().size(), 1u);
}

TEST_F(UpdateSQLTest, AFailingStatementStopsTheRowAndKeepsTheEdit) {
  update_.ModifySQL()->SetText(
      "update u_odrudy set odruda = :odruda where id = :OLD_id; insert into u_nowhere values (1)");
  update_.DeleteSQL()->SetText("delete from u_odrudy where id = :OLD_id");
  query_.SetCachedUpdates(true);
  query_.SetUpdateObject(&update_);
  Open();
  query_.Edit();
  query_.FieldByName("odruda")->SetAsString("Bohemia II");
  query_.Post();
  // Inserted and deleted again before it was written: nothing is sent.
  query_.AppendRecord({Variant(30), Variant(std::string("len"))});
  query_.Delete();
  query_.SetRecNo(3);
  query_.Delete();
  EXPECT_THROW(query_.ApplyUpdates(), EDbDatabaseError);
  EXPECT_EQ(Server("odruda")[0], "Bohemia");
  EXPECT_EQ(Server().size(), 6u);
  EXPECT_TRUE(query_.UpdatesPending());
  update_.ModifySQL()->SetText("update u_odrudy set odruda = :odruda where id = :OLD_id");
  query_.ApplyUpdates();
  EXPECT_EQ(Server("odruda")[0], "Bohemia II");
  EXPECT_EQ(Server(), (Texts{"1", "2", "4", "5", "6"}));
}

TEST_F(UpdateSQLTest, SequencesNumberNewRecordsWhereTheDriverHasThem) {
  TDbSequence sequence(nullptr);
  EXPECT_EQ(sequence.GetNextValue(), 0);
  sequence.SetConnection(&connection_);
  sequence.SetSequenceName("u_seq");
  EXPECT_EQ(sequence.GetNextValue(), 0);  // not connected yet
  Open();
  query_.SetSequence(&sequence);
  query_.SetSequenceField("id");
  // The MySQL driver has no sequences: the post says so and keeps the
  // record; a key typed in is kept without asking.
  query_.Append();
  query_.FieldByName("druh")->SetAsString("vikev");
  EXPECT_THROW(query_.Post(), EDbSQLException);
  EXPECT_EQ(query_.State(), dsInsert);
  query_.FieldByName("id")->SetAsInteger(40);
  query_.Post();
  EXPECT_EQ(Server().back(), "40");
}

TEST_F(UpdateSQLTest, ProviderStatementsKeepTheirParametersWhole) {
  TParams params(nullptr);
  for (const char* name : {"who", "amount", "big", "money", "at"})
    params.CreateParam(ftUnknown, name, ptInput);
  SetLogParams(&params);
  EXPECT_EQ(
      query_.PSExecuteStatement("insert into u_log values ('provider', 1, ?, ?, ?, ?, ?)", &params),
      1);
  EXPECT_EQ(Log(), (Texts{"provider 1 Černý 1234.5678901 5000000000 12.3456 2026-12-12 18:45:30"}));

  // A provider's transaction: rolled back, the statement leaves nothing.
  query_.PSStartTransaction();
  EXPECT_FALSE(connection_.AutoCommit());
  EXPECT_EQ(query_.PSExecuteStatement("delete from u_log", nullptr), 1);
  query_.PSEndTransaction(false);
  EXPECT_TRUE(connection_.AutoCommit());
  EXPECT_EQ(Log().size(), 1u);

  TDbQuery unconnected(nullptr);
  EXPECT_EQ(unconnected.PSGetQuoteChar(), "\"");
  EXPECT_EQ(unconnected.PSExecuteStatement("delete from u_log", nullptr), 0);
  EXPECT_EQ(query_.PSGetQuoteChar(), "`");
  query_.SQL()->SetText("select * from u_odrudy where id > 2");
  EXPECT_EQ(query_.PSGetTableName(), "u_odrudy");
  query_.PSSetCommandText("select * from u_odrudy a, u_log b");
  EXPECT_EQ(query_.PSGetTableName(), "");

  try {
    Execute(connection_, "insert into u_odrudy (id, druh) values (1, 'x')");
    ADD_FAILURE() << "a duplicate key was inserted";
  } catch (const EDbSQLException&) {
    const EUpdateError error = query_.PSGetUpdateException(std::current_exception(), nullptr);
    EXPECT_EQ(error.ErrorCode(), 1062);
    EXPECT_EQ(error.PreviousError(), 0);
    const EUpdateError next =
        query_.PSGetUpdateException(std::make_exception_ptr(Exception("other")), &error);
    EXPECT_EQ(next.ErrorCode(), -1);
    EXPECT_EQ(next.Message(), "other");
  }
}

TEST_F(UpdateSQLTest, ProviderDeltasAreWrittenAndTheDatasetRestored) {
  // The delta: another dataset whose edits stay pending, so that its old
  // and new values differ.
  TDbQuery delta(nullptr);
  delta.SetConnection(&connection_);
  delta.SetCachedUpdates(true);
  delta.SQL()->SetText("select * from u_odrudy order by id");
  delta.Open();
  delta.Locate("id", Variant(2), {});
  delta.Edit();
  delta.FieldByName("odruda")->SetAsString("Éthos III");
  delta.FieldByName("cena")->SetAsFloat(14.75);
  delta.Post();

  query_.SQL()->SetText("select * from u_odrudy order by id");
  query_.Properties()->Add("KeyFields=id");
  EXPECT_TRUE(query_.PSUpdateRecord(ukModify, &delta));
  EXPECT_FALSE(query_.Active());
  EXPECT_EQ(Server("odruda")[1], "Éthos III");
  EXPECT_EQ(Server("cena")[1], "14.75");

  // A delete whose row went away answers false and leaves the dataset where
  // it was.
  Open();
  query_.SetRecNo(4);
  Execute(observer_, "DELETE FROM u_odrudy WHERE id = 3");
  delta.Locate("id", Variant(3), {});
  query_.Close();
  query_.Open();
  query_.SetRecNo(4);
  EXPECT_FALSE(query_.PSUpdateRecord(ukDelete, &delta));
  EXPECT_TRUE(query_.Active());
  EXPECT_EQ(Id(), "5");
  delta.CancelUpdates();
}

}  // namespace

namespace {

// An updatable query and its update object read from a form description by
// class and property names, then writing through it.
TEST_F(UpdateSQLTest, QueryAndUpdateObjectLoadFromFormProperties) {
  RegisterDbComponentClasses();
  TComponent form(nullptr);
  auto* query = static_cast<TDbQuery*>(CreateComponentByClassName("TDbQuery", &form));
  auto* update = static_cast<TDbUpdateSQL*>(CreateComponentByClassName("TDbUpdateSQL", &form));
  EXPECT_EQ(GetPropText(query, "ShowRecordTypes"), "[usUnmodified,usModified,usInserted]");
  EXPECT_EQ(GetPropText(query, "WhereMode"), "wmWhereKeyOnly");
  EXPECT_EQ(GetPropText(query, "ReadOnly"), "False");
  LoadComponent(&form, [&] {
    static_cast<TStrings*>(GetPropInfo(update, "ModifySQL")->GetObject(update))
        ->SetText("update u_odrudy set druh = :druh where id = :OLD_id");
    GetPropInfo(query, "Connection")->SetObject(query, &connection_);
    GetPropInfo(query, "UpdateObject")->SetObject(query, update);
    static_cast<TStrings*>(GetPropInfo(query, "SQL")->GetObject(query))
        ->SetText("select * from u_odrudy order by id");
    SetPropText(query, "UpdateMode", "umUpdateAll");
    SetPropText(query, "Active", "True");
  });
  ASSERT_TRUE(query->Active());
  EXPECT_EQ(query->UpdateMode(), umUpdateAll);
  query->Edit();
  query->FieldByName("druh")->SetAsString("špalda");
  query->Post();
  EXPECT_EQ(Server("druh")[0], "špalda");
  // The update object going away puts the driver's resolver back; pending
  // changes keep the dataset open and are written by it.
  query->SetCachedUpdates(true);
  query->Edit();
  query->FieldByName("odruda")->SetAsString("Bohemia IV");
  query->Post();
  delete update;
  EXPECT_EQ(query->UpdateObject(), nullptr);
  ASSERT_TRUE(query->Active());
  query->ApplyUpdates();
  EXPECT_EQ(Server("odruda")[0], "Bohemia IV");
}

}  // namespace
