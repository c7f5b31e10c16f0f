#pragma once
// The fixture of the conformance cases: one engine's connection and the
// helpers that spell its SQL. Every case file of the suite defines its
// cases on it (TEST_P(ConformanceTest, ...)); conformance_test.cpp runs them
// on every engine of engine_profile.h.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "db/components/connection.h"
#include "db/components/query.h"
#include "db/dbc/dbc_interfaces.h"
#include "platform/data/field.h"
#include "platform/data/fields.h"
#include "tests/db/conformance/engine_profile.h"

inline bool ServersRequired() {
  const char* value = std::getenv("MX_TEST_REQUIRE_DB");
  return value && std::string(value) == "1";
}

// "Příliš žluťoučký kůň úpěl ďábelské ódy" (cp1250 inside the system).
inline const std::string kCzech = "Příliš žluťoučký kůň úpěl ďábelské ódy";

class ConformanceTest : public testing::TestWithParam<TEngineProfile> {
 protected:
  void SetUp() override {
    const TEngineProfile& engine = GetParam();
    if (!engine.Available()) {
      if (ServersRequired()) FAIL() << "no " << engine.Name << " test server";
      GTEST_SKIP() << "no " << engine.Name << " test server";
    }
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    for (const auto& [skipped, reason] : engine.SkippedCases)
      if (name.rfind(skipped + "/", 0) == 0) GTEST_SKIP() << reason;
    Connection = engine.Connect();
    Statement = Connection->CreateStatement();
  }

  // The SQL text with the engine's column types in place of {key}, {bool},
  // {double}, {timestamp}, {binary} and {text}.
  std::string Dialect(std::string sql) {
    const TEngineProfile& engine = GetParam();
    const std::pair<const char*, std::string> words[] = {{"{key}", engine.AutoKeyColumn},
                                                         {"{bool}", engine.BooleanColumn},
                                                         {"{double}", engine.DoubleColumn},
                                                         {"{timestamp}", engine.TimestampColumn},
                                                         {"{binary}", engine.BinaryColumn},
                                                         {"{text}", engine.TextColumn}};
    for (const auto& [word, replacement] : words)
      for (size_t at = sql.find(word); at != std::string::npos; at = sql.find(word))
        sql.replace(at, std::string(word).size(), replacement);
    return sql;
  }
  void Exec(std::initializer_list<std::string> sqls) {
    for (const std::string& sql : sqls) Statement->ExecuteUpdate(Dialect(sql));
  }
  // The engine's statement that drops a table when it exists.
  std::string DropTable(const std::string& table) {
    const TEngineProfile& engine = GetParam();
    return engine.DropTableIfExists ? engine.DropTableIfExists(table)
                                    : "DROP TABLE IF EXISTS " + table;
  }
  // The engine's one statement that inserts the rows (each its values).
  std::string InsertRows(const std::string& table, const std::vector<std::string>& rows) {
    const TEngineProfile& engine = GetParam();
    if (engine.InsertRows) return engine.InsertRows(table, rows);
    std::string sql = "INSERT INTO " + table + " VALUES ";
    for (size_t i = 0; i < rows.size(); ++i) sql += (i ? ", (" : "(") + rows[i] + ")";
    return sql;
  }
  // An unquoted name as the catalog stores it.
  std::string StoredName(const std::string& name) {
    std::string stored = name;
    if (GetParam().CatalogNamesInUpperCase)
      for (char& c : stored) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return stored;
  }
  // One text value of a query on a second connection ("<null>", "<none>").
  std::string Seen(const std::string& sql) {
    if (!Other) Other = GetParam().Connect();
    Ref<IDbResultSet> rs = Other->CreateStatement()->ExecuteQuery(sql);
    return rs->Next() ? (rs->IsNull(1) ? std::string("<null>") : rs->GetString(1))
                      : std::string("<none>");
  }
  // A query's result: read-only (native) or updatable (cached).
  Ref<IDbResultSet> Open(const std::string& sql, bool updatable) {
    Ref<IDbStatement> statement = Connection->CreateStatement();
    if (updatable) statement->SetResultSetConcurrency(raUpdatable);
    return statement->ExecuteQuery(sql);
  }

  // Sets the column "note" of the row-th row (from 1) of the query to "y",
  // or deletes that row: through the cached result set, or through an
  // updatable dataset on a connection component of its own; `meanwhile`
  // (when given) runs once the row is read, before it is changed. The
  // layer's message when the post was refused, else "".
  std::string PostToRow(const std::string& select, int row, bool remove, bool dataset,
                        const std::function<void()>& meanwhile = nullptr) {
    try {
      if (!dataset) {
        Ref<IDbResultSet> rs = Open(select, true);
        for (int i = 0; i < row; ++i)
          if (!rs->Next()) {
            ADD_FAILURE() << "the query has no row " << row;
            return "(no such row)";
          }
        if (meanwhile) meanwhile();
        if (remove) {
          rs->DeleteRow();
        } else {
          rs->UpdateString(rs->FindColumn("note"), "y");
          rs->UpdateRow();
        }
      } else {
        TDbConnection connection(nullptr);
        GetParam().SetUpComponent(connection);
        TDbQuery query(nullptr);
        query.SetConnection(&connection);
        query.SQL()->SetText(select);
        query.Open();
        for (int i = 1; i < row; ++i) query.Next();
        if (meanwhile) meanwhile();
        if (remove) {
          query.Delete();
        } else {
          query.Edit();
          query.FieldByName("note")->SetAsString("y");
          query.Post();
        }
      }
    } catch (const Exception& e) {
      return e.Message().empty() ? "(no message)" : e.Message();
    }
    return "";
  }

  Ref<IDbConnection> Connection;
  Ref<IDbStatement> Statement;
  Ref<IDbConnection> Other;
};
